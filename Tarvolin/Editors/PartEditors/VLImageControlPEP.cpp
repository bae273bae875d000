/*
 * Shows an image control's two flags and its state images in a property panel, and turns what the
 * panel holds into a command. AddGroups has to fill the control fields and the rows before
 * LoadFromPart or MakePropertyCommand can use them. One table ties each row to a state index, and
 * loading, reading back and swapping all go through it. The command exchanges its values with the
 * part's, so running it a second time brings the former ones back.
 */
#include "VLImageControlPEP.h"

#include "GWCheckboxPart.h"
#include "GWImageControlPart.h"
#include "GWPartRegistry.h"
#include "GWScrollPart.h"
#include "QRException.h"
#include "VLImageInfoNode.h"
#include "VLPanelPartOf.h"
#include "VLPartEditorClasses.h"

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

TGWImageControlPart& ControlOf(TGWLeafPart& part)
{
    return VLPanelPartOf<TGWImageControlPart>(part, kSource, __LINE__);
}

} // namespace

// The state numbers do not follow the row order: the second row, 'UPMO', edits state 2, and the
// fourth, 'Prsd', edits state 1. They index the command's images array, so each has to stay within
// 0 to 6 and occur once.
const TVLStateImageRow kVLStateImageRows[kVLStateImageCount] = {
    {'UPrs', "Unpressed", 0},         {'UPMO', "Unpressed Mouse Over", 2}, {'UPHi', "Unpressed Hilite", 3},
    {'Prsd', "Pressed", 1},           {'PRMO', "Pressed Mouse Over", 4},   {'PRHi', "Pressed Hilite", 5},
    {'Disa', "Disabled", 6},
};

TVLImageControlPEP::TVLImageControlPEP() = default;

TVLImageControlPEP::~TVLImageControlPEP() = default;

const char* TVLImageControlPEP::GetClassName() const
{
    return "TVLImageControlPEP";
}

void TVLImageControlPEP::AddGroups()
{
    using VLPanel::Control;
    TVLPartEditorPlugin::AddGroups();
    TGWLeafPart& group = AddPanel(kVLImageControlGroupID, "Image Control");
    fSticky = Control<TGWCheckboxPart>(group, 'Stik', kSource, __LINE__);
    fToggles = Control<TGWCheckboxPart>(group, 'Tggl', kSource, __LINE__);
    fRowList = Control<TGWScrollPart>(group, 'ImgL', kSource, __LINE__);
    int32 top = 0;
    for (int32 i = 0; i < kVLStateImageCount; ++i) {
        TQRCountedPtr<TVLImageInfoNode>& row = fRows[i];
        VLLoadOwnPart(kVLImageInfoNodeClassName, kGWTypeNode, kVLImageInfoRowID, row, kSource, __LINE__);
        row->SetID(kVLStateImageRows[i].id);
        row->SetTitle(TQRString63(kVLStateImageRows[i].title));
        fRowList->AddChild(row.Get());
        TQRPoint position, size;
        row->GetPosition(position);
        row->GetSize(size);
        if (i > 0)
            row->SetPosition({0, top}, false, false);
        // The first row keeps the position it was loaded with, and each later one goes directly
        // below the row before it. With a first row at y 4 and rows 40 high, the tops are 4, 44
        // and 84.
        top = (i > 0 ? top : position.y) + size.y;
    }
    fRowList->UpdateContentBounds(false);
}

void TVLImageControlPEP::LoadFromPart(TGWLeafPart& part)
{
    using namespace VLPanel;
    TGWImageControlPart& control = ControlOf(part);
    TVLPartEditorPlugin::LoadFromPart(part);
    ShowBool(fSticky.Get(), control.IsSticky());
    ShowBool(fToggles.Get(), control.Toggles());
    for (int32 i = 0; i < kVLStateImageCount; ++i)
        fRows[i]->ShowImage(control.GetStateImage(kVLStateImageRows[i].state));
    fRowList->UpdateContentBounds(true);
}

void TVLImageControlPEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                             std::unique_ptr<TVLPropertyCommand>& command)
{
    using namespace VLPanel;
    TGWImageControlPart& control = ControlOf(part);
    auto& made =
        VLPropertyCommandOf<TVLImageControlPropertyCommand>(command, kVLCmdImageControlProperties, handler, part);
    made.sticky = BoolOf(fSticky.Get());
    made.toggles = BoolOf(fToggles.Get());
    for (int32 i = 0; i < kVLStateImageCount; ++i) {
        const int32 state = kVLStateImageRows[i].state;
        // From the part's own reference, so that what a row does not show stays.
        made.images[state] = control.GetStateImage(state);
        fRows[i]->ReadImage(made.images[state]);
    }
    TVLPartEditorPlugin::MakePropertyCommand(part, handler, command);
}

void TVLImageControlPropertyCommand::SwapValues()
{
    TVLPropertyCommand::SwapValues();
    TGWImageControlPart& control = ControlOf(GetPart());
    // Both former flags are read before either is set, so setting one cannot affect what is saved
    // of the other.
    const uint8 formerSticky = control.IsSticky();
    const uint8 formerToggles = control.Toggles();
    control.SetSticky(sticky != 0);
    control.SetToggles(toggles != 0);
    sticky = formerSticky;
    toggles = formerToggles;
    for (const TVLStateImageRow& row : kVLStateImageRows) {
        // Held by value, because the set that follows replaces what the getter reports.
        const TQRImageRef former = control.GetStateImage(row.state);
        control.SetStateImage(row.state, images[row.state]);
        images[row.state] = former;
    }
}
