/*
 * Edits a dialog's ids, standard-button flag and own buttons through copies, so the dialog changes
 * only when a command runs. LoadFromPart fills the controls and the two parallel vectors,
 * HandleMessage edits them as controls are used, and MakePropertyCommand packs them into a
 * command. The command's SwapValues trades its values with the dialog's, so running it again
 * restores the former state. The list control holds only a row count; its text is drawn from the
 * vectors, which must therefore stay in step with it. The dialog button's panel follows the same
 * load, make and swap path for a single number.
 */
#include "VLDialogPEP.h"

#include "GWCheckboxPart.h"
#include "GWDialogoidPart.h"
#include "GWEditTextPart.h"
#include "GWListPart.h"
#include "GWMessages.h"
#include "GWTextButtonPart.h"
#include "GWTextPopupPart.h"
#include "QRPort.h"

#include <algorithm>

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

} // namespace

// ---- Dialog ----------------------------------------------------------------------------------------

TVLDialogPEP::TVLDialogPEP() = default;

TVLDialogPEP::~TVLDialogPEP() = default;

const char* TVLDialogPEP::GetClassName() const
{
    return "TVLDialogPEP";
}

void TVLDialogPEP::AddGroups()
{
    using VLPanel::Control;
    TVLWindowPEP::AddGroups();
    TGWLeafPart& group = AddPanel(kVLDialogGroupID, "Dialog");
    fOKID = Control<TGWEditTextPart>(group, 'OkID', kSource, __LINE__);
    fCancelID = Control<TGWEditTextPart>(group, 'CnID', kSource, __LINE__);
    fUseDefault = Control<TGWCheckboxPart>(group, 'DefB', kSource, __LINE__);
    fList = Control<TGWListPart>(group, 'BtnL', kSource, __LINE__);
    fNewTitle = Control<TGWEditTextPart>(group, 'BTtl', kSource, __LINE__);
    fNewID = Control<TGWEditTextPart>(group, 'BtID', kSource, __LINE__);
    fAdd = Control<TGWLeafPart>(group, 'AddB', kSource, __LINE__);
    fDelete = Control<TGWLeafPart>(group, 'DelB', kSource, __LINE__);
}

void TVLDialogPEP::LoadFromPart(TGWLeafPart& part)
{
    // The type check comes first, so a part that is no dialog is refused before the panel shows
    // anything of it.
    auto& dialog = VLPanel::PartAs<TGWDialogoidPart>(part, kSource, __LINE__);
    TVLWindowPEP::LoadFromPart(part);
    // Code fields: the code-aware accessors read "'OkBt'" as the code.
    fOKID->SetIntValue(dialog.GetWrittenOKID());
    fCancelID->SetIntValue(dialog.GetWrittenCancelID());
    // A dialog lives in the dialog layer.
    LayerPopup().SetEnabled(false);
    // These are the panel's own copies: adding and deleting buttons works on them and leaves the
    // dialog alone until the command is carried out.
    fTitles = dialog.GetButtonTitles();
    fIDs = dialog.GetButtonIDs();
    // One index serves both vectors from here on, so the ids are padded with 0 or cut to the
    // number of titles: three titles with two ids give the third button id 0.
    fIDs.resize(fTitles.size(), 0);
    // Only the number of rows is given to the list. DrawRow supplies their content, so the list is
    // invalidated to redraw even when the count is the same as before.
    fList->RemoveRows(0, fList->GetRowCount(), false);
    fList->InsertRows(0, int32(fTitles.size()), false);
    fList->Invalidate();
    VLPanel::ShowBool(fUseDefault.Get(), dialog.UsesDefault());
    ApplyEnabling();
    fAdd->SetEnabled(!dialog.UsesDefault());
    fDelete->SetEnabled(!dialog.UsesDefault());
    // Taken after ApplyEnabling, because that may overwrite the ids just loaded. A dialog with no
    // buttons and a written OK id of 5 shows 0; with 0 recorded here, an untouched group still
    // compares equal and MakePropertyCommand keeps the 5.
    fLoaded = Shown();
}

bool TVLDialogPEP::TShown::Same(const TShown& other) const
{
    // The four-iterator form of std::equal also compares lengths, so an added or deleted title
    // counts as a difference.
    return okID == other.okID && cancelID == other.cancelID && useDefault == other.useDefault && ids == other.ids &&
           std::equal(titles.begin(), titles.end(), other.titles.begin(), other.titles.end(),
                      [](const TQRString255& a, const TQRString255& b) { return a.Equals(b); });
}

TVLDialogPEP::TShown TVLDialogPEP::Shown()
{
    return {fOKID->GetIntValue(), fCancelID->GetIntValue(), VLPanel::BoolOf(fUseDefault.Get()), fTitles, fIDs};
}

// Brings the id fields in line with the buttons. Standard buttons force both standard ids and lock
// the editing controls. Otherwise a cancel id needs at least two buttons and an OK id at least
// one: with a single button the OK id stays and the cancel id becomes 0. Typed ids are
// overwritten, which is why callers run it only after the buttons or the flag may have changed.
void TVLDialogPEP::ApplyEnabling()
{
    const bool standard = VLPanel::BoolOf(fUseDefault.Get());
    if (standard) {
        fOKID->SetIntValue(kGWOKButtonID);
        fCancelID->SetIntValue(kGWCancelButtonID);
    } else {
        if (fTitles.size() <= 1)
            fCancelID->SetIntValue(0);
        if (fTitles.empty())
            fOKID->SetIntValue(0);
    }
    for (TGWLeafPart* control : {static_cast<TGWLeafPart*>(fOKID.Get()), static_cast<TGWLeafPart*>(fCancelID.Get()),
                                 static_cast<TGWLeafPart*>(fList.Get()), static_cast<TGWLeafPart*>(fNewTitle.Get()),
                                 static_cast<TGWLeafPart*>(fNewID.Get())})
        control->SetEnabled(!standard);
}

bool TVLDialogPEP::Sent(IGWHandler* sender, TGWLeafPart* control) const noexcept
{
    // The control is converted to its handler base before comparing, since that base may sit at
    // another address within the object. A null sender matches nothing, not even a control that is
    // null.
    return sender && sender == static_cast<IGWHandler*>(control);
}

// Inserts the new button before the selected row, or at the end when none is selected: with A, B,
// C and row 1 selected, it becomes row 1 and B moves to row 2. An empty title or an id of 0 adds
// nothing and moves the focus to the field that needs filling.
void TVLDialogPEP::AddButton()
{
    TQRString255 title;
    VLPanel::TextOf(fNewTitle.Get(), title);
    const int32 id = fNewID->GetIntValue();
    if (title.GetByteLength() == 0) {
        fNewTitle->BecomeTarget();
        return;
    }
    if (id == 0) {
        fNewID->BecomeTarget();
        return;
    }
    int32 row = 0;
    const bool selected = fList->FindNextSelected(row);
    const size_t at = selected ? std::min(size_t(row), fTitles.size()) : fTitles.size();
    fTitles.insert(fTitles.begin() + std::ptrdiff_t(at), title);
    fIDs.insert(fIDs.begin() + std::ptrdiff_t(at), id);
    // The row is added after the data, so that any drawing this sets off finds a title and an id
    // for every row.
    fList->InsertRows(int32(at), 1, true);
}

// Deletes the selected button, or the last one when none is selected. There must be at least one
// button, since the size minus one would wrap around on an empty vector; HandleMessage checks this
// before calling.
void TVLDialogPEP::DeleteButton()
{
    int32 row = 0;
    size_t at = fTitles.size() - 1;
    if (fList->FindNextSelected(row) && size_t(row) < fTitles.size())
        at = size_t(row);
    fTitles.erase(fTitles.begin() + std::ptrdiff_t(at));
    fIDs.erase(fIDs.begin() + std::ptrdiff_t(at));
    fList->RemoveRows(int32(at), 1, true);
}

void TVLDialogPEP::DrawRow(const TGWListNotification& row)
{
    // The row number comes from the list and is checked against the vectors before it is used as
    // an index.
    if (row.kind != kGWListDrawRow || !row.port || row.row < 0 || size_t(row.row) >= fTitles.size())
        return;
    const int32 flags = kQRTextSingleLine | kQRTextCenteredLine;
    TQRRect inset = row.rect;
    inset.left += 4;
    inset.right -= 4;
    row.port->DrawText(inset, fTitles[size_t(row.row)], kQRAlignLeft | kQRTruncateEnd, flags);
    TQRString15 id;
    id.AssignType(fIDs[size_t(row.row)]);
    row.port->DrawText(inset, id, kQRAlignRight, flags);
}

bool TVLDialogPEP::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    // Until AddGroups has found the list there is nothing here to act on, so messages go straight
    // to the window panel.
    if (!fList)
        return TVLWindowPEP::HandleMessage(type, sender, data);
    if (type == kGWMsgListRow && Sent(sender, fList.Get())) {
        if (data)
            DrawRow(*static_cast<const TGWListNotification*>(data));
        return true;
    }
    if (type != kGWMsgActivated)
        return TVLWindowPEP::HandleMessage(type, sender, data);
    // Editing the new button's fields or choosing a row applies nothing.
    if (Sent(sender, fNewTitle.Get()) || Sent(sender, fNewID.Get()) || Sent(sender, fList.Get()))
        return true;
    // Holds a reference until the method returns, so the panel outlives whatever the handling
    // below releases.
    TQRCountedPtr<TVLDialogPEP> keep(this);
    if (Sent(sender, fAdd.Get())) {
        AddButton();
    } else if (Sent(sender, fDelete.Get())) {
        if (fTitles.empty())
            return true;
        DeleteButton();
    } else if (Sent(sender, fUseDefault.Get())) {
        const bool standard = VLPanel::BoolOf(fUseDefault.Get());
        fAdd->SetEnabled(!standard);
        fDelete->SetEnabled(!standard);
        if (!standard) {
            fOKID->SetEnabled(true);
            fCancelID->SetEnabled(true);
        }
    } else {
        // The remaining controls, the OK and cancel ids among them, skip ApplyEnabling, so typing
        // an id does not trigger the rule that could replace it.
        return TVLWindowPEP::HandleMessage(type, sender, data);
    }
    // Runs before the message is passed on, so whoever reads the controls in response sees ids
    // that already fit the new buttons.
    ApplyEnabling();
    return TVLWindowPEP::HandleMessage(type, sender, data);
}

void TVLDialogPEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                       std::unique_ptr<TVLPropertyCommand>& command)
{
    auto& dialog = VLPanel::PartAs<TGWDialogoidPart>(part, kSource, __LINE__);
    auto& made = VLPropertyCommandOf<TVLDialogPropertyCommand>(command, kVLCmdDialogProperties, handler, part);
    // The enabling rule shows the standard ids, or 0 for a button the dialog lacks, over the
    // ones read; they are applied once the user changes the group.
    const bool asRead = Shown().Same(fLoaded);
    made.okID = asRead ? dialog.GetWrittenOKID() : fOKID->GetIntValue();
    made.cancelID = asRead ? dialog.GetWrittenCancelID() : fCancelID->GetIntValue();
    made.useDefault = VLPanel::BoolOf(fUseDefault.Get());
    made.titles = fTitles;
    made.ids = fIDs;
    TVLWindowPEP::MakePropertyCommand(part, handler, command);
}

void TVLDialogPropertyCommand::SwapValues()
{
    TVLWindowPropertyCommand::SwapValues();
    auto& dialog = VLPanel::PartAs<TGWDialogoidPart>(GetPart(), kSource, __LINE__);
    // All former values are read before the first setter runs, because the setters affect one
    // another: ids read after the flag or the buttons had changed could already be cleared.
    const int32 formerOK = dialog.GetWrittenOKID();
    const int32 formerCancel = dialog.GetWrittenCancelID();
    const uint8 formerUseDefault = dialog.UsesDefault();
    std::vector<TQRString255> formerTitles = dialog.GetButtonTitles();
    std::vector<int32> formerIDs = dialog.GetButtonIDs();
    // Turning the standard buttons off empties the bar, and the buttons clear both ids: the
    // buttons go in after the flag and before the ids.
    dialog.SetUseDefault(useDefault != 0);
    ids.resize(titles.size(), 0);
    dialog.SetButtons(titles, ids);
    dialog.SetButtonIDs(okID, cancelID);
    okID = formerOK;
    cancelID = formerCancel;
    useDefault = formerUseDefault;
    // The vectors can be overwritten only now that SetButtons has used them. From here the command
    // holds the dialog's former state, ready for the next swap.
    titles = std::move(formerTitles);
    ids = std::move(formerIDs);
}

// ---- Dialog button -----------------------------------------------------------------------------------

TVLDialogButtonPEP::TVLDialogButtonPEP() = default;

TVLDialogButtonPEP::~TVLDialogButtonPEP() = default;

const char* TVLDialogButtonPEP::GetClassName() const
{
    return "TVLDialogButtonPEP";
}

void TVLDialogButtonPEP::AddGroups()
{
    TVLTextButtonPEP::AddGroups();
    TGWLeafPart& group = AddPanel(kVLDialogButtonGroupID, "DialogButton");
    fResultID = VLPanel::Control<TGWEditTextPart>(group, 'RsID', kSource, __LINE__);
}

void TVLDialogButtonPEP::LoadFromPart(TGWLeafPart& part)
{
    auto& button = VLPanel::PartAs<TGWDialogButtonPart>(part, kSource, __LINE__);
    TVLTextButtonPEP::LoadFromPart(part);
    VLPanel::ShowInt(fResultID.Get(), button.GetDialogButtonID());
}

void TVLDialogButtonPEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                             std::unique_ptr<TVLPropertyCommand>& command)
{
    // Called for its type check alone; the command is not made for a part that is no dialog
    // button.
    VLPanel::PartAs<TGWDialogButtonPart>(part, kSource, __LINE__);
    auto& made =
        VLPropertyCommandOf<TVLDialogButtonPropertyCommand>(command, kVLCmdDialogButtonProperties, handler, part);
    made.resultID = VLPanel::IntOf(fResultID.Get());
    TVLTextButtonPEP::MakePropertyCommand(part, handler, command);
}

void TVLDialogButtonPropertyCommand::SwapValues()
{
    TVLTextButtonPropertyCommand::SwapValues();
    auto& button = VLPanel::PartAs<TGWDialogButtonPart>(GetPart(), kSource, __LINE__);
    // The command keeps the number as an int32 while the button takes an int16, so the two
    // functions convert on the way out and in.
    VLPanel::Exchange(
        resultID, [&] { return int32(button.GetDialogButtonID()); },
        [&](int32 id) { button.SetDialogButtonID(int16(id)); });
}
