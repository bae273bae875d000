/*
 * Implements a dialog that runs modally as a part within the desktop window's layer, with its
 * buttons on a bar. The buttons come from the standard strings or from the dialogoid's own titles
 * and ids, and EnsureButtons builds them once, guarded by fButtonsBuilt. RunModal makes the
 * dialogoid the modal part, moves the key target into it and starts the application's loop. A
 * button's activation reaches HandleMessage, which calls Accept, Cancel or Dismiss to record the
 * result and set fDone. EndModalState then gives the earlier modal part and target their places
 * back.
 */
#include "GWDialogoidPart.h"

#include "GWApplicationInterface.h"
#include "GWBehavior.h"
#include "GWDesktopWindow.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWTabBehavior.h"
#include "GWTextButtonPart.h"
#include "GWTypedValue.h"
#include "GWWindoidAdornments.h"
#include "QRCountedPtrHelper.h"
#include "QRException.h"
#include "QRPlatformEvent.h"
#include "QRResourceChain.h"
#include "QRStream.h"
#include "QRToken.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "gwf\\GWDialogoidPart";

constexpr TQRFourCC kTagOKID = 'OkID';
constexpr TQRFourCC kTagCancelID = 'CnID';
constexpr TQRFourCC kTagUseDefault = 'UDft';
constexpr TQRFourCC kTagSkipRow = 'SkpD';
constexpr TQRFourCC kTagButtonTitle = 'BtnS';
constexpr TQRFourCC kTagButtonID = 'BtnI';

constexpr int16 kCharEnter = 3;
constexpr int16 kCharReturn = 13;
constexpr int16 kCharEscape = 27;
constexpr int16 kCharPeriod = '.';

// Appends on the bar: the first button added stands rightmost.
constexpr int32 kAppendButton = 100;

} // namespace

TGWDialogoidPart::TGWDialogoidPart() : TGWWindoidPart(kGWLayerDialog)
{
    ConstructDialogoid();
}

TGWDialogoidPart::TGWDialogoidPart(const TQRWindowInfo& info) : TGWWindoidPart(info, kGWLayerDialog)
{
    ConstructDialogoid();
}

TGWDialogoidPart::~TGWDialogoidPart() = default;

void TGWDialogoidPart::ConstructDialogoid()
{
    // The bar joins the frame when the dialogoid is laid out or its buttons are built: in the
    // constructor it would be fitted around before a stream gives the dialogoid its size.
    TGWButtonBarAdornment::Create(fButtonBar);
    SetTargetable(true);
}

void TGWDialogoidPart::Create(TQRCountedPtr<TGWDialogoidPart>& out)
{
    QRNewCounted<TGWDialogoidPart>(out);
}

void TGWDialogoidPart::CreateFromRecord(const TQRWindowInfo& info, TQRCountedPtr<TGWDialogoidPart>& out)
{
    QRNewCounted<TGWDialogoidPart>(out, info);
}

const char* TGWDialogoidPart::GetClassName() const
{
    return kGWDialogoidPartClassName;
}

// ---- Buttons ------------------------------------------------------------------------------------

void TGWDialogoidPart::SetButtons(const std::vector<TQRString255>& titles, const std::vector<int32>& ids)
{
    // EnsureButtons fills these ids just where they are 0, so ids left from an earlier set of
    // buttons would otherwise stay in force.
    fOKID = 0;
    fCancelID = 0;
    // A caller may hand in the dialogoid's own lists, and then there is nothing to copy.
    if (&titles != &fButtonTitles)
        fButtonTitles = titles;
    if (&ids != &fButtonIDs)
        fButtonIDs = ids;
    RebuildButtonBar();
    // The listed buttons, whatever 'UDft' says: the next run's EnsureButtons keeps them.
    const bool useDefault = fUseDefault;
    fUseDefault = false;
    EnsureButtons();
    fUseDefault = useDefault;
}

void TGWDialogoidPart::SetUseDefault(bool useDefault)
{
    const bool was = fUseDefault;
    fUseDefault = useDefault;
    // Leaving the standard buttons empties the bar, and the next EnsureButtons fills it from the
    // lists. Switching to them does not touch a bar that is already built.
    if (was && !useDefault)
        RebuildButtonBar();
}

void TGWDialogoidPart::EnsureButtons()
{
    // Both AfterRead and RunModal come through here, and a second pass would add the same buttons
    // again.
    if (fButtonsBuilt)
        return;
    if (!fButtonBar->GetParent())
        InsertButtonBar();
    if (fUseDefault) {
        TQRString255 title;
        // Without the first title nothing is built and fButtonsBuilt stays false, so a later call
        // tries again. If just the second title is missing, the bar gets the OK button alone.
        if (QRGetIndString(title, kGWDefaultButtonStrings, 1) != kQRNoError)
            return;
        fOKID = kGWOKButtonID;
        fButtonBar->AddButton(title, kGWOKButtonID, kAppendButton);
        if (QRGetIndString(title, kGWDefaultButtonStrings, 2) == kQRNoError) {
            fCancelID = kGWCancelButtonID;
            fButtonBar->AddButton(title, kGWCancelButtonID, kAppendButton);
        }
    } else if (!fButtonTitles.empty()) {
        for (size_t i = 0; i < fButtonTitles.size(); ++i) {
            // Titles beyond the end of the id list get id 0, which takes no role. With both roles
            // unset, ids 10, 20 and 30 make 10 the OK button and 20 the cancel button, while 30
            // ends the run through Dismiss. A role already set, for example by the stream, is
            // kept.
            const int32 id = i < fButtonIDs.size() ? fButtonIDs[i] : 0;
            if (id != 0 && fOKID == 0)
                fOKID = id;
            else if (id != 0 && fCancelID == 0)
                fCancelID = id;
            fButtonBar->AddButton(fButtonTitles[i], TQRFourCC(id), kAppendButton);
        }
    } else {
        // With no titles the bar stays unbuilt, so titles supplied later can still be used.
        return;
    }
    // The bar is laid out with its buttons in place before the frame is fitted to its parts.
    fButtonBar->LayoutBar(true);
    FitToFrameParts(true);
    fButtonsBuilt = true;
}

void TGWDialogoidPart::InsertButtonBar()
{
    if (GetLayer() != kGWLayerDialog)
        return;
    fButtonBar->LayoutBar(false);
    TQRCountedPtr<TGWLeafPart> shadow;
    CopyShadowIfEnabled(shadow);
    // The shadow serves as the reference for placing the bar just when it is a child of this
    // dialogoid; otherwise the dialogoid itself does.
    if (shadow && shadow->GetParent() == this)
        InsertFramePart(fButtonBar.Get(), shadow.Get(), true);
    else
        InsertFramePart(fButtonBar.Get(), this, true);
}

void TGWDialogoidPart::RebuildButtonBar()
{
    // The local reference keeps the old bar alive while it is taken out and detached. A fresh bar
    // then replaces it, which is how the old buttons are removed.
    if (TQRCountedPtr<TGWButtonBarAdornment> old = fButtonBar) {
        old->RemoveFromParent();
        old->Detach();
    }
    TGWButtonBarAdornment::Create(fButtonBar);
    InsertButtonBar();
    // The new bar has no buttons yet; clearing the flag lets EnsureButtons fill it.
    fButtonsBuilt = false;
}

void TGWDialogoidPart::GetFrameParts(std::vector<TGWLeafPart*>& out)
{
    TGWWindoidPart::GetFrameParts(out);
    if (fButtonBar)
        out.push_back(fButtonBar.Get());
}

void TGWDialogoidPart::LayoutFrameParts()
{
    TGWWindoidPart::LayoutFrameParts();
    // Called by the windoid's constructor before the bar exists.
    if (!fButtonBar || GetLayer() != kGWLayerDialog)
        return;
    // InsertButtonBar inserts the bar anew, so it has to leave its parent first. Its place is then
    // worked out from the shadow as it is after the base class's layout.
    fButtonBar->RemoveFromParent();
    InsertButtonBar();
}

// ---- Ending the run -----------------------------------------------------------------------------

bool TGWDialogoidPart::CanAccept()
{
    return true;
}

bool TGWDialogoidPart::Accept()
{
    // A refusal changes nothing, so the run continues with the earlier result fields.
    if (!CanAccept())
        return false;
    fResultID = fOKID;
    fAccepted = true;
    fDone = true;
    return true;
}

void TGWDialogoidPart::Cancel()
{
    fResultID = fCancelID;
    fAccepted = false;
    fDone = true;
}

// Ends the run for a button that is neither OK nor cancel. RunModal returns false here as it does
// for Cancel, so the caller has to look at the result id to tell the two apart.
void TGWDialogoidPart::Dismiss(int32 id)
{
    fResultID = id;
    fAccepted = false;
    fDone = true;
}

bool TGWDialogoidPart::CanClose()
{
    // Closing ends a run without choosing a result id. fClosed keeps CloseDialog from calling
    // Close a second time.
    fDone = true;
    fClosed = true;
    return true;
}

void TGWDialogoidPart::CloseDialog()
{
    if (!fClosed)
        Close();
}

void TGWDialogoidPart::ActivatePart(int32 id)
{
    if (id == 0)
        return;
    IGWPart* found = FindPartByID(TQRFourCC(id));
    if (!found)
        return;
    // The reference holds the part while its handler runs, since that handler may end the dialog.
    TQRCountedPtr<TGWLeafPart> part(found->GetLeafPart());
    part->HandleMessage(kGWMsgActivated, this, nullptr);
}

bool TGWDialogoidPart::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (type == kGWMsgActivated && sender) {
        const int32 id = int32(sender->GetHandlerID());
        // The OK and cancel ids can also stand in fButtonIDs, so they are tested before the list.
        // Otherwise Dismiss would take the OK button and the run would count as not accepted.
        if (id != 0 && id == fOKID) {
            // The message counts as handled even when Accept refuses, so it goes no further.
            Accept();
            return true;
        }
        if (id != 0 && id == fCancelID) {
            Cancel();
            return true;
        }
        if (id != 0 && std::find(fButtonIDs.begin(), fButtonIDs.end(), id) != fButtonIDs.end()) {
            Dismiss(id);
            return true;
        }
    }
    return TGWWindoidPart::HandleMessage(type, sender, data);
}

bool TGWDialogoidPart::HandleKeyDown(TQREvent& event)
{
    switch (event.charCode) {
    case kCharEnter:
    case kCharReturn: ActivatePart(fOKID); return true;
    case kCharEscape: ActivatePart(fCancelID); return true;
    default: return TGWWindoidPart::HandleKeyDown(event);
    }
}

bool TGWDialogoidPart::HandleCommandKey(TQREvent& event)
{
    if (event.charCode != kCharPeriod)
        return TGWWindoidPart::HandleCommandKey(event);
    ActivatePart(fCancelID);
    return true;
}

void TGWDialogoidPart::SetupMenus()
{
    if (IGWApplication* application = GWGetCurrentApplication())
        application->GetApplicationHandler()->SetupMenus();
}

// ---- Modal run ----------------------------------------------------------------------------------

void TGWDialogoidPart::AddSkipRow()
{
    // A dialogoid that is run several times gets one row, not another with each run.
    if (fSkipRow)
        return;
    TQRCountedPtr<TGWLeafPart> row;
    TGWPartRegistry::LoadPart(kGWTypeNode, kGWSkipRowID, &row, false);
    // If the row cannot be loaded, the dialog runs without it.
    if (!row)
        return;
    TGWNodePart* content = GetContentPart();
    TQRPoint contentSize = {0, 0};
    if (content)
        content->GetSize(contentSize);
    TQRPoint size;
    GetSize(size);
    TQRPoint rowSize;
    row->GetSize(rowSize);
    // The dialogoid grows by the extra width and by the row's height. With content of 300 by 120,
    // a row of 340 by 24 and a dialogoid of 320 by 160, width is 340 and the new size is 360 by
    // 184.
    const int32 width = std::max(contentSize.x, rowSize.x);
    SetSize({size.x + width - contentSize.x, size.y + rowSize.y}, true, true);
    AddChild(row.Get());
    // The row goes directly under the content, using the height measured before the dialogoid
    // grew.
    row->SetBounds({0, contentSize.y, width, contentSize.y + rowSize.y}, true, false);
    fSkipRow = row;
}

// Undoes what RunModal set up, both after a normal end and after an exception. previousModal is
// the part that was modal before this run, or null if there was none.
void TGWDialogoidPart::EndModalState(TGWLeafPart* previousModal)
{
    Show(false, false);
    if (fSavedTarget)
        SetCurrentTarget(fSavedTarget.Get());
    if (TGWDesktopWindow* layer = GWGetLayerWindow()) {
        // In a nested run the outer dialog becomes modal again and its window host, if it has one,
        // is shown.
        if (previousModal) {
            layer->SetModalPart(previousModal);
            if (IGWWindowClient* client = previousModal->GetBaseWindowHost())
                client->ShowFrame(true, true);
        } else {
            layer->ClearModalPart();
        }
    }
    if (IGWApplication* application = GWGetCurrentApplication())
        application->InvalidateMenus();
}

bool TGWDialogoidPart::RunModal(int32& resultID)
{
    // The skip row and the buttons can change the dialogoid's size, so both come before Centre.
    if (fSkipRowWanted)
        AddSkipRow();
    EnsureButtons();
    IGWApplication* application = GWGetCurrentApplication();
    TGWDesktopWindow* layer = GWGetLayerWindow();
    // This is checked before the modal part or the target changes, so there is no modal state to
    // undo when it throws.
    if (!application || !layer)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    // The loop keeps using fDone and the layer's window, so both objects are held for the whole
    // run even if their other owners let go.
    TQRCountedPtr<TGWDialogoidPart> keep(this);
    TQRCountedPtr<TGWDesktopWindow> keepLayer(layer);
    // A flag left set by an earlier run would end this one at once.
    fDone = false;
    Centre(true, true);
    if (!HasFRsp())
        if (auto* tabs = dynamic_cast<TGWTabBehavior*>(FindBehavior(kGWTabBehaviorID)))
            tabs->MoveFocus(false);
    application->InvalidateMenus();
    // The earlier modal part has to be fetched before SetModalPart replaces it, or a nested run
    // could not restore it.
    TQRCountedPtr<TGWLeafPart> previousModal(layer->GetModalPart());
    layer->SetModalPart(this);
    try {
        Show(true, true);
        // Keys go to the current target: it moves into the dialogoid for the run.
        if (!fSavedTarget && GetCurrentTarget() != GetTargetHandler())
            fSavedTarget = GetCurrentTarget();
        SetCurrentTarget(GetTargetHandler());
        application->RunModalLoop(&fDone, static_cast<TQRPlatformWindow*>(layer->GetPlatformWindow()));
    } catch (...) {
        EndModalState(previousModal.Get());
        fSavedTarget = nullptr;
        throw;
    }
    EndModalState(previousModal.Get());
    // EndModalState needs the saved target, so it is dropped after that call. Left in place, it
    // would stop the next run from saving the target current at that time.
    fSavedTarget = nullptr;
    resultID = fResultID;
    return fAccepted;
}

bool TGWDialogoidPart::RunModalDiscard()
{
    int32 scratch = 0;
    return RunModal(scratch);
}

bool TGWDialogoidPart::ShouldSkip(int32& resultID, bool& skip)
{
    // A skip flag that is set on entry answers as if OK had been pressed, without showing the
    // dialog.
    if (skip) {
        resultID = kGWOKButtonID;
        return true;
    }
    fSkipRowWanted = true;
    const bool accepted = RunModal(resultID);
    // The box is read after the run whatever button ended it, so a cancelled dialog can also set
    // skip. If the row was not loaded and no box is found, skip stays false.
    if (IGWPart* box = FindPartByID(kGWSkipBoxID)) {
        uint8 value = 0;
        box->GetValue(&value, kGWTypeBoolean);
        skip = value != 0;
    }
    return accepted;
}

// ---- Windoid ------------------------------------------------------------------------------------

void TGWDialogoidPart::SetActive(bool active)
{
    if (active && !fSavedTarget) {
        TGWHandler* target = GetCurrentTarget();
        // The dialogoid is not saved as its own earlier target, as the keys would then return to
        // it after it is hidden.
        if (target != this)
            fSavedTarget = target;
    }
    TGWWindoidPart::SetActive(active);
}

void TGWDialogoidPart::HitTest(int32& result, const TQRPoint& point, uint32 modifiers)
{
    TQRRect bounds;
    GetBounds(bounds);
    if (!bounds.Contains(point)) {
        result = 1;
        return;
    }
    TGWWindoidPart::HitTest(result, point, modifiers);
}

void TGWDialogoidPart::AfterRead(TQRStream& stream)
{
    TGWWindoidPart::AfterRead(stream);
    // EnsureButtons can set both ids itself, so the values from the stream are copied before it
    // runs.
    fStoredOKID = fOKID;
    fStoredCancelID = fCancelID;
    EnsureButtons();
}

void TGWDialogoidPart::Detach()
{
    if (TQRCountedPtr<TGWButtonBarAdornment> bar = fButtonBar) {
        bar->RemoveFromParent();
        bar->Detach();
    }
    // The saved target can be a handler outside the dialogoid, so the reference to it is given up
    // here.
    fSavedTarget = nullptr;
    fSkipRow = nullptr;
    TGWWindoidPart::Detach();
}

// ---- Part stream --------------------------------------------------------------------------------

void TGWDialogoidPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagOKID: fOKID = TokenReadLong(stream); break;
    case kTagCancelID: fCancelID = TokenReadLong(stream); break;
    case kTagUseDefault: fUseDefault = TokenReadBoolean(stream); break;
    case kTagSkipRow: fSkipRowWanted = TokenReadBoolean(stream); break;
    // Titles and ids come as separate repeated tags and are matched by position: the second title
    // belongs to the second id.
    case kTagButtonTitle: {
        TQRString255 title;
        TokenReadString(stream, title);
        fButtonTitles.push_back(title);
        return;
    }
    case kTagButtonID: fButtonIDs.push_back(TokenReadLong(stream)); break;
    default: TGWWindoidPart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWDialogoidPart::WriteBody(TQRStream& stream)
{
    TGWWindoidPart::WriteBody(stream);
    // The ids as read: the standard buttons set their own at run time.
    TokenWriteLong(stream, kTagOKID, GetWrittenOKID());
    TokenWriteLong(stream, kTagCancelID, GetWrittenCancelID());
    TokenWriteBoolean(stream, kTagUseDefault, fUseDefault);
    TokenWriteBoolean(stream, kTagSkipRow, fSkipRowWanted);
    // The order within each list must be kept, because reading pairs titles and ids by position.
    for (const TQRString255& title : fButtonTitles)
        TokenWriteString(stream, kTagButtonTitle, title);
    for (int32 id : fButtonIDs)
        TokenWriteLong(stream, kTagButtonID, id);
}

void GWRegisterDialogoidParts()
{
    GWRegisterPart<TGWDialogoidPart>(kGWDialogoidPartClassName);
}
