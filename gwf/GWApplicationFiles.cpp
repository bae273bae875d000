// The application's file and window services: the file types offered per command, the open and
// save dialogs with the choice among matching types, the framework's windows it asks about and
// the screen-size change that rearranges them.
#include "GWApplication.h"

#include "GWFrameworkServices.h"
#include "GWMessages.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRFileTypeList.h"
#include "QRPlatformWindow.h"

namespace {

// Passed to QRThrow with a number that differs from call to call, so the two together tell which
// check failed.
constexpr const char* kSource = "gwf/GWApplication";
constexpr int16 kDefaultOpenTypes = 1000;
// Stands for no particular type: dialogs start from it, and a cancelled choice is reset to it.
constexpr TQRFourCC kAnyFileType = '****';

// What the open dialog's options callback carries to the application's hook.
struct TDialogHookData {
    // Not owned. ShowOpenDialog keeps the whole struct on its stack, so it is valid only while
    // that call runs.
    TGWApplication* application;
    int32 command;
    bool final;
    // Set by the hook through the reference it gets, and read by ShowOpenDialog once the dialog
    // has closed.
    bool wantFinal;
};

// Each of the count, from the last, is asked whether it may close and closed; false at the
// first that refuses, which stays open with every one before it.
template <class TAt>
bool CloseFromTheLast(uint32 count, TAt at)
{
    // Going down keeps the lower indexes valid when closing takes an item out of its list. With a
    // count of 0 the body never runs and the result is true.
    for (uint32 i = count; i-- > 0;) {
        // The callers' functions return counted pointers, so the item stays alive until its Close
        // has returned.
        auto item = at(i);
        if (!item->CanClose())
            return false;
        item->Close();
    }
    return true;
}

int32 ForwardDialogHook(int32 code, TQRFileTypeList* list, TQRFourCC type, void* userData)
{
    auto* data = static_cast<TDialogHookData*>(userData);
    // While the dialog runs, final is still false; ShowOpenDialog makes the final call itself,
    // without going through here.
    return data->application->FileDialogHook(code, data->command, list, type, data->final, data->wantFinal);
}

} // namespace

void TGWApplication::GetOpenFileTypes(int32, TQRFileTypeList* list)
{
    if (!list)
        QRThrow(kQRErrInternal, kSource, 3470);
    // The command plays no part here: each one is offered the same list.
    QRLoadFileTypes(kDefaultOpenTypes, *list);
}

void TGWApplication::GetFileTypeFor(int32 command, TQRFileTypeList& list, TQRFourCC& type)
{
    type = GetDefaultFileType(command);
    GetOpenFileTypes(command, &list);
    // The remembered type may not be in the list just loaded, so the list has to be filled before
    // this test. Types that belong to the dialog itself are kept although the list doesn't hold
    // them.
    if (type != kAnyFileType && !QRIsDialogFileType(type) && !list.FindByType(type))
        type = kAnyFileType;
}

void TGWApplication::SetDefaultFileType(int32 command, TQRFourCC type)
{
    fDefaultFileTypes.Set(command, type);
}

TQRFourCC TGWApplication::GetDefaultFileType(int32 command)
{
    return fDefaultFileTypes.Get(command);
}

void TGWApplication::NewFileObject(int32, TQRCountedPtr<TQRFileBase>& out)
{
    // The new file object starts as a copy of the last open folder, which is where the dialog gets
    // its starting place.
    TQRCountedPtr<TQRFileBase> folder;
    GetLastOpenFolder(folder);
    QRNewFile(out);
    if (!out)
        QRThrow(kQRErrInternal, kSource, 3744);
    out->SetFrom(*folder.Get());
}

void TGWApplication::ShowOpenDialog(int32 command, TQRCountedPtr<TQRFileBase>& file, TQRFourCC& type,
                                    const TQRString& title)
{
    CloseSplash();
    // Both results are cleared first. A null file is how the caller learns of a cancel: DoCommand
    // posts its open command only when there is a file.
    type = kAnyFileType;
    file = nullptr;
    try {
        TQRFileTypeList list;
        TQRFourCC dialogType = kAnyFileType;
        GetFileTypeFor(command, list, dialogType);
        NewFileObject(command, file);
        TDialogHookData hook{this, command, false, false};
        TQRFileTypeList matching;
        bool chosen =
            QROpenFileDialogMatching(title, file.Get(), &list, dialogType, matching, ForwardDialogHook, &hook);
        if (chosen) {
            // Several listed types can match one file; ChooseFileType settles which is meant, and
            // a false from it counts as a cancel.
            chosen = ChooseFileType(command, matching, type);
            // The hook asked to see the type that was chosen.
            if (chosen && hook.wantFinal) {
                hook.final = true;
                // The hook can still turn the file down here: an answer other than
                // kQROptionsAccepted is handled like a cancel.
                chosen = FileDialogHook(kQROptionsAccept, command, &list, type, true, hook.wantFinal) ==
                         kQROptionsAccepted;
            }
        }
        // Done before the cancel is looked at, so the dialog's type is remembered for this command
        // even when no file was chosen.
        SetDefaultFileType(command, dialogType);
        if (!chosen) {
            // NewFileObject filled this in before the dialog ran, so it has to be cleared again
            // after a cancel.
            file = nullptr;
            type = kAnyFileType;
        }
    } catch (...) {
        file = nullptr;
        throw;
    }
}

bool TGWApplication::SaveFileDialog(TQRFileBase* file, TQRFileTypeList* list, TQRFourCC& type,
                                    TQRFileDialogOptionsProc options, void* optionsData,
                                    TQRFileDialogConfirmProc confirm, void* confirmData)
{
    // A cancel returns before the last save folder is touched.
    if (!QRSaveFileDialog(QREmptyString, TQRString255("Save file..."), file, list, type, options, optionsData,
                          confirm, confirmData))
        return false;
    if (file) {
        int32 own = kAnyFileType;
        // A type picked in the dialog wins. Only when none was picked is the file's own type
        // taken, and then only if it can be read.
        if (type == kAnyFileType && file->GetFileType(own) == kQRNoError)
            type = own;
        SetLastSaveFolder(*file);
    }
    return true;
}

int32 TGWApplication::FileDialogHook(int32 code, int32, TQRFileTypeList*, TQRFourCC, bool final, bool& wantFinal)
{
    // The command, list and type are ignored here; the answer depends on the code and the final
    // flag alone.
    return GWFileDialogHook(code, final, wantFinal);
}

void TGWApplication::InvalidateWindows(bool all)
{
    GWFrameworkServices().InvalidateWindows(all);
}

void TGWApplication::GetFrontWindow(TQRCountedPtr<TGWLeafPart>& out, bool documentWindow)
{
    out = nullptr;
    TQRCountedPtr<TGWHandler> target(GetCurrentTarget());
    // With no target, the application itself is asked.
    if (!target)
        target = this;
    int32 question = documentWindow ? kGWMsgFindTargetDocumentWindow : kGWMsgFindTargetWindow;
    // A handler may have filled the result before the question went unanswered, so it is cleared
    // again.
    if (!target->HandleOrPass(question, nullptr, &out))
        out = nullptr;
}

void TGWApplication::GetFirstWindow(TQRCountedPtr<TGWLeafPart>& out)
{
    GWFrameworkServices().GetFirstWindow(out);
}

void TGWApplication::ArrangeWindows(TQREvent& event)
{
    TQRRect oldRect, newRect;
    // The event's screen point carries the new width and height. Change gives back the rectangles
    // before and after, and the framework needs both to move its windows.
    fScreenSize.Change(event.screenPoint.x, event.screenPoint.y, oldRect, newRect);
    GWFrameworkServices().ScreenResized(oldRect, newRect);
}

void TGWApplication::DocumentActivated()
{
    // Posted rather than done at once, so the menu bar is not rebuilt in the middle of an
    // activation.
    PostMenuBarCommand();
}

void TGWApplication::OpenFile(TQRCountedPtr<TGWDocument>& out, int32, TQRFileBase*, TQRFourCC)
{
    // Makes no document, and callers treat null as a failure: NewDocument throws kQRErrInternal
    // and OpenDocument kQRErrDocNoKind.
    out = nullptr;
}

void TGWApplication::NewDocument(TQRCountedPtr<IGWDocument>& out, int32 command)
{
    out = nullptr;
    QRSetCursor(kQRCursorWait);
    TQRCountedPtr<TGWDocument> document;
    try {
        // A null file asks for a new, empty document.
        OpenFile(document, command, nullptr, kAnyFileType);
        if (!document)
            QRThrow(kQRErrInternal, kSource, 3320);
        // The handler link and the kind are set before the windows are made, and the name before
        // they are shown, so no window appears untitled.
        document->SetNextHandler(this);
        document->SetDocumentKind(command);
        document->MakeWindows();
        TQRString255 name;
        document->MakeUntitledName(name);
        document->SetName(name);
        document->ShowWindows();
        document->RegisterOpenDocument();
        InvalidateWindowMenu();
    } catch (const TQRException&) {
        // Nothing half made stays open: the document goes without asking to be saved.
        if (document) {
            document->SetChangeCount(0);
            document->Close();
        }
        throw;
    }
    QRSetCursor(kQRCursorArrow);
    // Set only at the very end: when an exception leaves this method, the caller's pointer is
    // still null.
    out = static_cast<IGWDocument*>(document.Get());
}

void TGWApplication::OpenDocument(TQRCountedPtr<IGWDocument>& out, int32 command, TQRFileBase* file,
                                  TQRFourCC fileType, bool show, bool asCopy)
{
    out = nullptr;
    if (!file)
        throw TQRException(kQRErrInternal);
    if (!file->Exists()) {
        // A file that is gone also leaves the recent files, so its menu item isn't offered again.
        RemoveRecentFile(*file);
        throw TQRException(kQRErrNotFound);
    }
    if (show) {
        TQRCountedPtr<TGWDocument> open;
        // A file that is already open is brought forward instead of being opened twice. This holds
        // only for documents to be shown; with show false a second document is made.
        TGWDocument::FindOpenDocument(*file, open);
        if (open) {
            open->Reactivate(command, file);
            open->ShowWindows();
            out = static_cast<IGWDocument*>(open.Get());
            return;
        }
    }
    TQRCountedPtr<TGWDocument> document;
    TQRCountedPtr<TQRFileBase> recent;
    try {
        if (!CanOpen(command, file))
            throw TQRException(kQRErrDocNoKind);
        OpenFile(document, command, file, fileType);
        if (!document)
            throw TQRException(kQRErrDocNoKind);
        document->SetNextHandler(this);
        TQRFourCC recentType = fileType;
        // A copy is not listed, since the new document doesn't stand for the file it was read
        // from.
        if (document->GetRecentFileType(command, recentType) && !asCopy) {
            QRNewFile(recent);
            recent->SetFrom(*file);
            // A file listed already only took the new type: it stays listed whatever happens.
            if (!fPreferences.recentFiles.Add(*recent.Get(), recentType))
                recent = nullptr;
        }
        document->SetDocumentKind(command);
        document->OpenFile(command, asCopy);
        if (show) {
            document->MakeWindows();
            document->ShowWindows();
        }
        document->RegisterOpenDocument();
        if (show)
            InvalidateWindowMenu();
    } catch (const TQRException&) {
        if (document)
            document->Close();
        // Takes back the entry added above. The pointer is null if nothing was added, so an older
        // entry for the same file survives a failed open.
        if (recent)
            RemoveRecentFile(*recent.Get());
        throw;
    }
    out = static_cast<IGWDocument*>(document.Get());
}

bool TGWApplication::Quit()
{
    bool closed = false;
    try {
        // Windows are asked only after every document has closed, and they are counted only then,
        // so those that went with their documents are left out. If the second of three documents
        // refuses, the third is already closed and the first was never asked.
        closed = CloseFromTheLast(GWCountOpenDocuments(),
                                  [](uint32 i) { return TQRCountedPtr<TGWDocument>(GWGetOpenDocumentAt(i)); }) &&
                 CloseFromTheLast(GetWindowCount(),
                                  [this](uint32 i) { return TQRCountedPtr<TGWBaseWindow>(GetWindowAt(i)); });
    } catch (...) {
        SavePreferencesFile();
        throw;
    }
    // Saved whether or not the quit went through, and on an exception too.
    SavePreferencesFile();
    return closed;
}

void TGWApplication::AddWindow(TGWBaseWindow* window)
{
    TGWOwner::AddWindow(window);
    InvalidateWindowMenu();
}

void TGWApplication::RemoveWindow(TGWBaseWindow* window)
{
    TGWOwner::RemoveWindow(window);
    InvalidateWindowMenu();
    TQRPlatformWindowBase* platform = window ? window->GetPlatformWindow() : nullptr;
    // Commands carry no platform window: a window without one takes nothing with it.
    if (!platform)
        return;
    // The tracked window must not outlast the window it points to.
    if (static_cast<TQRPlatformWindowBase*>(fTrackedWindow) == platform)
        fTrackedWindow = nullptr;
    // Queued messages aimed at this window would reach a target that is gone. The walk runs
    // backwards so that erasing an entry doesn't shift those still to be looked at.
    for (size_t i = fQueue.size(); i-- > 0;) {
        if (!fQueue[i]->target || static_cast<TQRPlatformWindowBase*>(fQueue[i]->target) != platform)
            continue;
        // The message is moved out and its slot erased first, so the queue holds no empty entry
        // while DisposeQueued runs.
        std::unique_ptr<TQRMessage> taken = std::move(fQueue[i]);
        fQueue.erase(fQueue.begin() + std::ptrdiff_t(i));
        DisposeQueued(std::move(taken));
    }
}
