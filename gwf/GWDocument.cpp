/*
 * Manages a document's name, change count, windows and place in the shared list of open documents.
 * CountChange and SetChangeCount track whether there is unsaved work, which decides the menu items
 * offered and whether CanClose asks the user. Save, revert and window-driven close requests are
 * posted as commands; the save and revert commands then call back into DoFileCommand and Revert.
 * The open list holds a counted reference to each registered document until Close unregisters it
 * or the list is cleared. The last functions put names into window titles by replacing a
 * placeholder.
 */
#include "GWDocument.h"

#include "GWAlertService.h"
#include "GWApplication.h"
#include "GWFrameworkCommands.h"
#include "QRException.h"
#include "QRMenuBase.h"
#include "QRResourceChain.h"

#include <memory>

namespace {

constexpr const char* kSource = "gwf\\GWDocument";

struct TOpenDocuments : TQRPtrArray<TGWDocument> {
    TOpenDocuments() { SetGrowth(8); }
};

TQRPtrArray<TGWDocument>& OpenDocuments()
{
    // A static inside the function is built at the first call, so the list is ready whenever
    // another file's start-up code asks for it.
    static TOpenDocuments documents;
    return documents;
}

// One number series serves all untitled documents; MakeUntitledName moves it on.
uint16 gUntitledCounter = 1;

// An entry of a string list that is there and not empty.
bool GetListText(int16 listID, int32 index, TQRString& out)
{
    return QRGetIndString(out, listID, index) == kQRNoError && !out.IsEmpty();
}

void InvalidateApplicationMenus()
{
    if (IGWApplication* application = GWGetCurrentApplication())
        application->InvalidateMenus();
}

// A save that the user called off ends the question without a report.
bool IsCancellation(const TQRException& exception) noexcept
{
    // CanClose swallows exceptions with these codes and lets others through. Code 0 is treated as
    // a cancellation too.
    return exception.GetCode() == 0 || exception.GetCode() == kQRErrUserCancelled;
}

} // namespace

// The owner current at construction becomes the parent, which CountChange informs when this
// document turns modified or clean.
TGWDocument::TGWDocument() : fParent(GetCurrentOwner()) {}

TGWDocument::~TGWDocument() = default;

int32 TGWDocument::QueryInterface(const TQRInterfaceID& id, void** out)
{
    if (id == kGWDocumentInterfaceID) {
        *out = static_cast<IGWDocument*>(this);
        AddRef();
        return kQRNoError;
    }
    return TGWOwner::QueryInterface(id, out);
}

int32 TGWDocument::AddRef()
{
    return TGWOwner::AddRef();
}

int32 TGWDocument::Release()
{
    return TGWOwner::Release();
}

void TGWDocument::GetName(TQRString& out)
{
    out.Assign(fName);
}

void TGWDocument::SetName(const TQRString& name)
{
    fName.Assign(name);
    for (uint32 i = 0; i < GetWindowCount(); ++i)
        GWSetWindowTitleName(*GetWindowAt(i), fName);
}

int32 TGWDocument::GetChangeCount()
{
    return fChangeCount;
}

void TGWDocument::SetChangeCount(int32 count)
{
    bool wasModified = fChangeCount > 0;
    fChangeCount = count;
    // The menus are refreshed when the modified state flips, as from 0 to 1, but not for a step
    // such as 3 to 4.
    if (wasModified != (count > 0))
        InvalidateApplicationMenus();
}

bool TGWDocument::IsTemporary()
{
    return fTemporary;
}

void TGWDocument::SetTemporary(bool temporary)
{
    fTemporary = temporary;
}

void TGWDocument::Close()
{
    if (fClosed)
        return;
    // The flag is set before the windows close, so a Close that comes back in from one of them
    // returns at once.
    fClosed = true;
    // Unregistering can give up the last other reference, so one is held until the method ends.
    TQRCountedPtr<TGWDocument> keep(this);
    CloseAllWindows();
    UnregisterOpenDocument();
}

TQRFourCC TGWDocument::GetKind()
{
    return kGWDocumentKind;
}

bool TGWDocument::GetRecentFileType(int32, TQRFourCC&)
{
    return false;
}

void TGWDocument::BeforeRevert() {}

bool TGWDocument::IsForFile(TQRFileBase&)
{
    return false;
}

void TGWDocument::MakeWindows() {}

void TGWDocument::ShowWindows()
{
    OpenInitialWindows();
}

void TGWDocument::Reactivate(int32, TQRFileBase*)
{
    if (fReactivationAlert)
        GWListAlert(kGWAlertStrings, kGWAlertReactivate, fName);
    for (uint32 i = 0; i < GetWindowCount(); ++i) {
        TGWBaseWindow* window = GetWindowAt(i);
        if (window->IsShownFlag())
            window->ClientSelect();
    }
}

int32 TGWDocument::AskSaveChanges()
{
    if (fChangeCount == 0)
        return kGWSaveAnswerDiscard;
    IGWApplication* application = GWGetCurrentApplication();
    TQRString255 verb;
    QRGetIndString(verb, kGWFrameworkStrings,
                   application && application->IsQuitting() ? kGWStringQuitting : kGWStringClosing);
    TQRString255 program;
    if (application)
        application->GetApplicationText(1, program);
    // Without its labels the question is still asked: unsaved work is never dropped unasked.
    static const char* const kBuiltInLabels[] = {"Save", "Don't Save", "Cancel"};
    TQRString255 labels[3];
    for (int32 i = 0; i < 3; ++i)
        if (!GetListText(kGWSaveButtonStrings, i + 1, labels[i]))
            labels[i].AssignCString(kBuiltInLabels[i]);
    // The alert gets the buttons in the order save, cancel, don't save, so answer 2 is the third
    // button and means discard. Answers other than 0 and 2 count as cancel, which keeps the
    // changes.
    const TQRString* const buttons[] = {&labels[0], &labels[2], &labels[1]};
    switch (GWListAlertButtons(kGWAlertThreeButtons, 0, buttons, kGWSaveQuestionStrings, kGWSaveQuestion, fName,
                               verb, program)) {
    case 0: return kGWSaveAnswerSave;
    case 2: return kGWSaveAnswerDiscard;
    default: return kGWSaveAnswerCancel;
    }
}

void TGWDocument::OpenFile(int32, bool) {}

void TGWDocument::OpenInitialWindows()
{
    for (uint32 i = 0; i < GetWindowCount(); ++i) {
        TGWBaseWindow* window = GetWindowAt(i);
        if (window->GetWindowInfo().initiallyVisible)
            window->Open();
    }
}

void TGWDocument::MakeUntitledName(TQRString& out)
{
    // An empty text has no placeholder, so the name then stays empty and no number is used up.
    if (QRGetIndString(out, kGWFrameworkStrings, kGWStringUntitled) != kQRNoError)
        out.AssignBytes(nullptr, 0);
    TQRString15 number;
    number.AssignNumber(gUntitledCounter);
    // The counter moves on just when its number went into the text: at 3 this name gets 3 and the
    // next one 4.
    if (GWReplaceTitlePlaceholder(out, number))
        ++gUntitledCounter;
}

void TGWDocument::DoFileCommand(int32) {}

void TGWDocument::CheckDocument(int32, TGWDocument* document)
{
    if (document != this)
        QRThrow(kQRErrDocWrongDocument, kSource, __LINE__);
}

void TGWDocument::CloseAllWindows()
{
    if (fWindowsClosed)
        return;
    fWindowsClosed = true;
    // The list shrinks as windows leave it, so the window at index 0 is taken on each pass. The
    // starting count limits the passes, and the second test covers windows that close others along
    // with themselves.
    for (uint32 n = GetWindowCount(); n > 0 && GetWindowCount() > 0; --n) {
        // The reference keeps the window valid after Close, when its presence in the list is still
        // to be checked.
        TQRCountedPtr<TGWBaseWindow> window(GetWindowAt(0));
        window->Close();
        // A window that does not leave the list by closing is taken out, so the loop ends
        // with no window left.
        if (HasWindow(window.Get()))
            RemoveWindow(window.Get());
    }
    Detach();
}

void TGWDocument::Revert() {}

void TGWDocument::MarkUnmodified()
{
    SetChangeCount(0);
}

void TGWDocument::AddToWindowMenu(int16 menuID)
{
    if (GetWindowCount() == 0)
        return;
    TQRHeapString item;
    QREscapeMenuItemText(fName, item);
    QRInsertMenuItem(menuID, item, -1, -1, true);
    // The count is read after the insertion, so the new item is taken as the last one: in a menu
    // that had 5 items, its index is 5. The first window stands for the whole document.
    GetWindowAt(0)->SetWindowMenuIndex(int16(QRCountMenuItems(menuID) - 1));
}

void TGWDocument::RegisterOpenDocument()
{
    // There is no check for duplicates, and UnregisterOpenDocument removes a single entry, so the
    // two calls have to be paired.
    OpenDocuments().Append(TQRCountedPtr<TGWDocument>(this));
}

void TGWDocument::UnregisterOpenDocument()
{
    TQRPtrArray<TGWDocument>& documents = OpenDocuments();
    for (uint32 i = 0; i < documents.GetCount(); ++i) {
        if (documents[i].Get() == this) {
            // Removing the entry can release the last reference to this document, so the method
            // returns without touching it again.
            documents.RemoveRange(i, 1);
            return;
        }
    }
}

bool TGWDocument::DoCommand(int32 command)
{
    switch (command) {
    case kGWCmdSave:
    case kGWCmdSaveAs:
    case kGWCmdSaveCopy: PostCommand(std::make_unique<TGWSaveCommand>(command, this)); return true;
    case kGWCmdRevert: PostCommand(std::make_unique<TGWRevertCommand>(this)); return true;
    default: return TGWOwner::DoCommand(command);
    }
}

void TGWDocument::SetupMenus()
{
    TGWOwner::SetupMenus();
    QREnableMenuCommand(kGWCmdSaveAs, true);
    QREnableMenuCommand(kGWCmdSaveCopy, true);
    // Save and Revert need changes to work on, while the two items above are offered for an
    // unchanged document as well.
    if (fChangeCount != 0) {
        QREnableMenuCommand(kGWCmdSave, true);
        QREnableMenuCommand(kGWCmdRevert, true);
    }
}

void TGWDocument::CountChange(int32 command)
{
    int32 old = fChangeCount;
    bool undo = command == kGWCmdUndo;
    // Undo lowers the count but not below 0; other commands raise it by one.
    int32 count = undo ? (old > 0 ? old - 1 : 0) : old + 1;
    SetChangeCount(count);
    bool turnedModified = old == 0 && count == 1;
    bool turnedClean = undo && old == 1 && count == 0;
    // The parent hears just about the first change and the undo that clears it. Counts 0, 1, 2 and
    // back to 1 and 0 give it two calls, so a modified document weighs as one change there.
    if ((turnedModified || turnedClean) && fParent)
        fParent->CountChange(command);
}

void TGWDocument::AddWindow(TGWBaseWindow* window)
{
    TGWOwner::AddWindow(window);
    GWSetWindowTitleName(*window, fName);
    // With the document as the window's next handler, what the window leaves unhandled can go on
    // to the document.
    window->SetNextHandler(this);
}

bool TGWDocument::CanClose()
{
    if (fChangeCount == 0)
        return true;
    switch (AskSaveChanges()) {
    case kGWSaveAnswerSave:
        try {
            DoFileCommand(kGWCmdClose);
        } catch (const TQRException& exception) {
            if (!IsCancellation(exception))
                throw;
        }
        // Whether the document may close depends on the count, not on the call returning: a
        // cancelled save leaves changes behind and keeps the document open.
        return fChangeCount == 0;
    // Clearing the count keeps a later CanClose from asking the same question again.
    case kGWSaveAnswerDiscard: MarkUnmodified(); return true;
    default: return false;
    }
}

void TGWDocument::WindowClosed(TGWBaseWindow* window)
{
    if (!HasWindow(window) || !window->ClosesDocument()) {
        TGWOwner::WindowClosed(window);
        return;
    }
    RemoveWindow(window);
    // The window leaves the list at once, but the document's own closing is posted as a command
    // instead of being done inside the window's close.
    if (GetNextHandler())
        PostCommand(std::make_unique<TGWCloseCommand>(kGWCmdClose, this));
}

bool TGWDocument::IsRegistered() const noexcept
{
    const TQRPtrArray<TGWDocument>& documents = OpenDocuments();
    for (uint32 i = 0; i < documents.GetCount(); ++i)
        if (documents[i].Get() == this)
            return true;
    return false;
}

void TGWDocument::FindOpenDocument(TQRFileBase& file, TQRCountedPtr<TGWDocument>& out)
{
    // Clearing out first means that null tells the caller no open document matched. Otherwise the
    // first match in list order is returned.
    out = nullptr;
    TQRPtrArray<TGWDocument>& documents = OpenDocuments();
    for (uint32 i = 0; i < documents.GetCount(); ++i) {
        if (documents[i]->IsForFile(file)) {
            out = documents[i];
            return;
        }
    }
}

TGWSaveCommand::TGWSaveCommand(int32 number, TGWDocument* document)
    : TGWCommand(number, document, false, false, document), fDocument(document)
{
}

void TGWSaveCommand::Do()
{
    // One class serves save, save as and save a copy; the command number tells the document which
    // one is meant.
    fDocument->DoFileCommand(number);
}

TGWRevertCommand::TGWRevertCommand(TGWDocument* document)
    : TGWCommand(kGWCmdRevert, document, false, false, document), fDocument(document)
{
}

void TGWRevertCommand::Do()
{
    // Answer 0 confirms the revert; another answer leaves the document as it is.
    if (GWListAlert(kGWAlertStrings, kGWAlertRevert, fDocument->GetNameText()) == 0)
        fDocument->Revert();
}

uint32 GWCountOpenDocuments() noexcept
{
    return OpenDocuments().GetCount();
}

TGWDocument* GWGetOpenDocumentAt(uint32 index) noexcept
{
    // The caller gets a plain pointer with no reference of its own, so it must take one to keep
    // the document beyond its time in the list.
    return OpenDocuments()[index].Get();
}

void GWReleaseOpenDocuments() noexcept
{
    // This gives up the list's references without calling Close on the documents.
    OpenDocuments().Clear();
}

bool GWReplaceTitlePlaceholder(TQRString& text, const TQRString& replacement)
{
    // An empty text would count as all placeholder; a title or name without "<<<" has none.
    // Without "<<<" the finder leaves the text as it is.
    if (text.IsEmpty())
        return false;
    int32 start = -1;
    int32 rest = 0;
    if (!GWFindTitlePlaceholder(text, start, rest))
        return false;
    return GWReplaceTitlePlaceholder(text, replacement, start, rest);
}

void GWSetWindowTitleName(TGWBaseWindow& window, const TQRString& name)
{
    TQRString255 title;
    // The work starts from the base title, not the one on display, because a placeholder already
    // replaced could not be found again at the next renaming. A title without one is left
    // unchanged.
    window.CopyBaseTitle(title);
    if (GWReplaceTitlePlaceholder(title, name))
        window.SetTitle(title);
}
