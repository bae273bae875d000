/*
 * Edits a list's six flags and its row height. One table of getters and setters serves the flags
 * both when the panel is loaded and when the command swaps values, so a flag is described in one
 * place. MakePropertyCommand checks the row height before it makes a command, and the command then
 * trades flags and height with the list, keeping the former values for the next swap.
 */
#include "VLListPEP.h"

#include "GWAlertService.h"
#include "GWCheckboxPart.h"
#include "GWEditTextPart.h"
#include "GWListPart.h"

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);
constexpr TQRFourCC kRowHeightControl = 7;
constexpr const char* kRowHeightAlert = "The row height must be at least 1. Nothing was applied.";

// The list's flags in the order of controls 1 to 6.
struct TFlag {
    bool (TGWListPart::*get)() const noexcept;
    void (TGWListPart::*set)(bool) noexcept;
};
// The index is shared with the panel's fFlags and the command's flags, and the control id is one
// higher: entry 3, drag change, is control 4. An entry that moves here needs its control id moved
// as well.
constexpr TFlag kFlags[TVLListPEP::kFlagCount] = {
    {&TGWListPart::IsSingleSelection, &TGWListPart::SetSingleSelection},
    {&TGWListPart::IsMultipleSelection, &TGWListPart::SetMultipleSelection},
    {&TGWListPart::IsDisjointSelection, &TGWListPart::SetDisjointSelection},
    {&TGWListPart::IsDragChange, &TGWListPart::SetDragChange},
    {&TGWListPart::IsCustom, &TGWListPart::SetCustom},
    {&TGWListPart::IsDragDrop, &TGWListPart::SetDragDrop},
};

} // namespace

TVLListPEP::TVLListPEP() = default;

TVLListPEP::~TVLListPEP() = default;

const char* TVLListPEP::GetClassName() const
{
    return "TVLListPEP";
}

void TVLListPEP::AddGroups()
{
    TVLPartEditorPlugin::AddGroups();
    TGWLeafPart& group = AddPanel(135, "List");
    for (int32 i = 0; i < kFlagCount; ++i)
        fFlags[i] = VLPanel::Control<TGWCheckboxPart>(group, TQRFourCC(i + 1), kSource, __LINE__);
    fRowHeight = VLPanel::Control<TGWEditTextPart>(group, kRowHeightControl, kSource, __LINE__);
}

void TVLListPEP::LoadFromPart(TGWLeafPart& part)
{
    auto& list = VLPanel::PartAs<TGWListPart>(part, kSource, __LINE__);
    TVLPartEditorPlugin::LoadFromPart(part);
    for (int32 i = 0; i < kFlagCount; ++i)
        VLPanel::ShowBool(fFlags[i].Get(), (list.*kFlags[i].get)());
    VLPanel::ShowInt(fRowHeight.Get(), list.GetCellHeight());
}

void TVLListPEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                     std::unique_ptr<TVLPropertyCommand>& command)
{
    VLPanel::PartAs<TGWListPart>(part, kSource, __LINE__);
    const int32 rowHeight = VLPanel::IntOf(fRowHeight.Get());
    // Refused before anything is made, so a height of 0 or less leaves no half-filled command. The
    // reset also drops a command that the caller passed in, and an empty pointer is how the caller
    // learns that there is nothing to apply.
    if (rowHeight < 1) {
        command.reset();
        GWShowAlert(TQRHeapString(kRowHeightAlert));
        return;
    }
    auto& made = VLPropertyCommandOf<TVLListPropertyCommand>(command, kVLCmdListProperties, handler, part);
    for (int32 i = 0; i < kFlagCount; ++i)
        made.flags[i] = VLPanel::BoolOf(fFlags[i].Get());
    made.rowHeight = rowHeight;
    TVLPartEditorPlugin::MakePropertyCommand(part, handler, command);
}

void TVLListPropertyCommand::SwapValues()
{
    TVLPropertyCommand::SwapValues();
    auto& list = VLPanel::PartAs<TGWListPart>(GetPart(), kSource, __LINE__);
    for (int32 i = 0; i < TVLListPEP::kFlagCount; ++i) {
        const TFlag& flag = kFlags[i];
        // Each flag is read, set and kept before the next one is touched, so the setters run in
        // table order.
        const uint8 former = (list.*flag.get)() ? 1 : 0;
        (list.*flag.set)(flags[i] != 0);
        flags[i] = former;
    }
    VLPanel::Exchange(
        rowHeight, [&] { return list.GetCellHeight(); }, [&](int32 height) { list.SetCellHeight(height); });
}
