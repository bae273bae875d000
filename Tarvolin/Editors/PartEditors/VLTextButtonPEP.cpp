/*
 * Edits a text button's title and style flags through one edit field and a row of checkboxes. A
 * single index runs through the control, the checkbox pointer and the member pointer in kFlags, so
 * loading and reading back are the same loop in opposite directions. The command made from the
 * controls trades title and style with the part on each SwapValues, which makes a second call the
 * undo of the first. AddGroups must have filled the control pointers before either loop runs.
 */
#include "VLTextButtonPEP.h"

#include "GWCheckboxPart.h"
#include "GWEditTextPart.h"

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

// The flags in the order of controls 2 to 6.
constexpr bool TGWTextButtonPart::TStyle::*kFlags[TVLTextButtonPEP::kFlagCount] = {
    &TGWTextButtonPart::TStyle::outline, &TGWTextButtonPart::TStyle::isReturn, &TGWTextButtonPart::TStyle::isEscape,
    &TGWTextButtonPart::TStyle::first, &TGWTextButtonPart::TStyle::bold};

} // namespace

TVLTextButtonPEP::TVLTextButtonPEP() = default;

TVLTextButtonPEP::~TVLTextButtonPEP() = default;

const char* TVLTextButtonPEP::GetClassName() const
{
    return "TVLTextButtonPEP";
}

void TVLTextButtonPEP::AddGroups()
{
    TVLPartEditorPlugin::AddGroups();
    TGWLeafPart& group = AddPanel(kVLTextButtonGroupID, "Text Button");
    fTitle = VLPanel::Control<TGWEditTextPart>(group, 1, kSource, __LINE__);
    // Index i stands for control i + 2 and for kFlags[i]: i = 3 is control 5 and the flag first. A
    // new flag needs a control with the next number, an entry in kFlags and a higher kFlagCount.
    for (int32 i = 0; i < kFlagCount; ++i)
        fFlags[i] = VLPanel::Control<TGWCheckboxPart>(group, TQRFourCC(i + 2), kSource, __LINE__);
}

void TVLTextButtonPEP::LoadFromPart(TGWLeafPart& part)
{
    auto& button = VLPanel::PartAs<TGWTextButtonPart>(part, kSource, __LINE__);
    TVLPartEditorPlugin::LoadFromPart(part);
    VLPanel::ShowText(fTitle.Get(), button.GetTitle());
    for (int32 i = 0; i < kFlagCount; ++i)
        VLPanel::ShowBool(fFlags[i].Get(), button.GetStyle().*kFlags[i]);
}

void TVLTextButtonPEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                           std::unique_ptr<TVLPropertyCommand>& command)
{
    VLPanel::PartAs<TGWTextButtonPart>(part, kSource, __LINE__);
    auto& made = VLPropertyCommandOf<TVLTextButtonPropertyCommand>(command, kVLCmdTextButtonProperties, handler, part);
    VLPanel::TextOf(fTitle.Get(), made.title);
    for (int32 i = 0; i < kFlagCount; ++i)
        made.style.*kFlags[i] = VLPanel::BoolOf(fFlags[i].Get());
    TVLPartEditorPlugin::MakePropertyCommand(part, handler, command);
}

void TVLTextButtonPropertyCommand::SwapValues()
{
    TVLPropertyCommand::SwapValues();
    auto& part = VLPanel::PartAs<TGWTextButtonPart>(GetPart(), kSource, __LINE__);
    VLPanel::Exchange(
        title, [&] { return TQRHeapString(part.GetTitle()); }, [&](const TQRString& t) { part.SetTitle(t); });
    // The style is traded as one value, so the five flags change and come back together.
    VLPanel::Exchange(
        style, [&] { return part.GetStyle(); }, [&](const TGWTextButtonPart::TStyle& s) { part.SetStyle(s); });
}
