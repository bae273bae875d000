/*
 * Edits a text popup's title, menu ID and two options, one of which puts the menu's title in place
 * of the popup's own. That option runs through the whole code: it turns the title field off on
 * load and on a click, and it decides in SwapValues whether the title is exchanged at all. The
 * control pointers come from AddGroups, and the command record is filled from them before
 * SwapValues trades it with the part.
 */
#include "VLTextPopupPEP.h"

#include "GWCheckboxPart.h"
#include "GWEditTextPart.h"
#include "GWMessages.h"
#include "GWTextPopupPart.h"

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

} // namespace

TVLTextPopupPEP::TVLTextPopupPEP() = default;

TVLTextPopupPEP::~TVLTextPopupPEP() = default;

const char* TVLTextPopupPEP::GetClassName() const
{
    return "TVLTextPopupPEP";
}

void TVLTextPopupPEP::AddGroups()
{
    using VLPanel::Control;
    TVLPartEditorPlugin::AddGroups();
    TGWLeafPart& group = AddPanel(138, "Text Popup");
    fTitle = Control<TGWEditTextPart>(group, 'PopT', kSource, __LINE__);
    fMenuID = Control<TGWEditTextPart>(group, 'MnID', kSource, __LINE__);
    fUseMenuTitle = Control<TGWCheckboxPart>(group, 'MnuT', kSource, __LINE__);
    fDrawChosen = Control<TGWCheckboxPart>(group, 'DrwS', kSource, __LINE__);
}

void TVLTextPopupPEP::LoadFromPart(TGWLeafPart& part)
{
    auto& popup = VLPanel::PartAs<TGWTextPopupPart>(part, kSource, __LINE__);
    TVLPartEditorPlugin::LoadFromPart(part);
    VLPanel::ShowText(fTitle.Get(), popup.GetTitle());
    // Sets the field to match the option at the start; from then on HandleMessage keeps the two in
    // step.
    fTitle->SetEnabled(!popup.UsesMenuTitle());
    VLPanel::ShowInt(fMenuID.Get(), popup.GetMenuID());
    VLPanel::ShowBool(fUseMenuTitle.Get(), popup.UsesMenuTitle());
    VLPanel::ShowBool(fDrawChosen.Get(), popup.DrawsChosen());
}

bool TVLTextPopupPEP::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    // The pointer is tested first because a message may come before AddGroups has looked the
    // checkbox up. The sender is compared as an IGWHandler, the type it arrives as.
    if (type == kGWMsgActivated && fUseMenuTitle && sender == static_cast<IGWHandler*>(fUseMenuTitle.Get()))
        fTitle->SetEnabled(!VLPanel::BoolOf(fUseMenuTitle.Get()));
    return TVLPartEditorPlugin::HandleMessage(type, sender, data);
}

void TVLTextPopupPEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                          std::unique_ptr<TVLPropertyCommand>& command)
{
    VLPanel::PartAs<TGWTextPopupPart>(part, kSource, __LINE__);
    auto& made = VLPropertyCommandOf<TVLTextPopupPropertyCommand>(command, kVLCmdTextPopupProperties, handler, part);
    made.menuID = VLPanel::IntOf(fMenuID.Get());
    made.useMenuTitle = VLPanel::BoolOf(fUseMenuTitle.Get());
    made.drawChosen = VLPanel::BoolOf(fDrawChosen.Get());
    // Read even while the field is off; whether the title is used is settled in SwapValues.
    VLPanel::TextOf(fTitle.Get(), made.title);
    TVLPartEditorPlugin::MakePropertyCommand(part, handler, command);
}

void TVLTextPopupPropertyCommand::SwapValues()
{
    TVLPropertyCommand::SwapValues();
    auto& part = VLPanel::PartAs<TGWTextPopupPart>(GetPart(), kSource, __LINE__);
    // The record holds the int32 the field gives, while the part takes an int16, so usable IDs run
    // from -32768 to 32767.
    VLPanel::Exchange(
        menuID, [&] { return int32(part.GetMenuID()); }, [&](int32 id) { part.SetMenuID(int16(id)); });
    // Taken before the exchange, which leaves the part's former flag in useMenuTitle. With 1 in
    // the record and 0 in the part, useMenuTitle is 0 afterwards, yet the title still has to be
    // skipped.
    const bool applyingMenuTitle = useMenuTitle != 0;
    VLPanel::Exchange(
        useMenuTitle, [&] { return uint8(part.UsesMenuTitle()); }, [&](uint8 on) { part.SetUseMenuTitle(on != 0); });
    // With the menu's title on, the title is the menu's, and the record keeps the popup's own.
    if (!applyingMenuTitle)
        VLPanel::Exchange(
            title, [&] { return TQRHeapString(part.GetTitle()); }, [&](const TQRString& t) { part.SetTitle(t); });
    VLPanel::Exchange(
        drawChosen, [&] { return uint8(part.DrawsChosen()); }, [&](uint8 on) { part.SetDrwSFlag(on != 0); });
}
