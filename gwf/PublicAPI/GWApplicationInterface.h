// What the framework's handlers and commands ask of the application, and the interface of a
// document that they handle. The application object implements the first and makes itself the
// current application when it is made.
#pragma once

#include "QRCountedPtr.h"
#include "QRRefCounted.h"
#include "QRTypes.h"

class TGWCommand;
class TGWCommandHandler;
class TGWHandler;
class TGWOwner;
class TQRFileBase;
class TQRString;

class IGWDocument {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;

    virtual void GetName(TQRString& out) = 0;
    virtual void SetName(const TQRString& name) = 0;
    virtual int32 GetChangeCount() = 0;
    virtual void SetChangeCount(int32 count) = 0;
    virtual bool IsTemporary() = 0;
    virtual void SetTemporary(bool temporary) = 0;
    virtual void Close() = 0;

protected:
    ~IGWDocument() = default;
};

class TQRPlatformWindow;

class IGWApplication {
public:
    // The application's own command handler: the owner of the framework's commands and the
    // top of every chain.
    virtual TGWCommandHandler* GetApplicationHandler() = 0;

    // The undo and redo item texts; a number of 0 leaves its item alone.
    virtual void SetUndoRedoText(int32 undoNumber, int32 redoNumber, TGWCommand* undo, TGWCommand* redo) = 0;
    // Takes the queued commands whose owner or context is the handler out of the queue.
    virtual void RemoveQueuedCommands(TGWHandler* handler) = 0;

    // What the framework's commands perform.
    virtual void NewDocument(TQRCountedPtr<IGWDocument>& out, int32 command) = 0;
    virtual void OpenDocument(TQRCountedPtr<IGWDocument>& out, int32 command, TQRFileBase* file, TQRFourCC fileType,
                              bool show, bool asCopy) = 0;
    virtual void SetLastOpenFolder(TQRFileBase& folder) = 0;
    virtual void SetQuitFlag(bool quit) = 0;
    // The program is the active application: tracking stops when it is not.
    virtual bool IsActive() = 0;
    // True when every document agrees to close.
    virtual bool Quit() = 0;
    // The about box.
    virtual void LoadDialog() = 0;
    virtual void MakeMenuBarWindoid() = 0;
    virtual void UpdateAllWindows() = 0;
    // Nests the event loop, events going through the application's callback, until done is
    // set; the modal window (or none) keeps the others from input.
    virtual void RunModalLoop(bool* done, TQRPlatformWindow* modalWindow) = 0;

    // What owners and documents ask of it.
    // The application as the owner of windows; it keeps the states of most of them.
    virtual TGWOwner* GetApplicationOwner() = 0;
    // The menus are brought up to date before they are next used.
    virtual void InvalidateMenus() = 0;
    // The quit flag: documents are being asked because the program is quitting.
    virtual bool IsQuitting() = 0;
    // The application's name for a selector (1: the name that questions to the user show);
    // empty in the framework's own application.
    virtual void GetApplicationText(int32 selector, TQRString& out) = 0;
    // The folder the last file was opened from or saved into, with its separator.
    virtual void GetLastOpenFolder(TQRString& out) = 0;
    // The type documents are saved as unless they choose another.
    virtual TQRFourCC GetDefaultDocumentType() = 0;
    virtual void AddRecentFile(TQRFileBase& file, TQRFourCC type) = 0;
    virtual void RemoveRecentFile(TQRFileBase& file) = 0;

protected:
    ~IGWApplication() = default;
};

// Null while there is none. The caller keeps ownership.
void GWSetCurrentApplication(IGWApplication* application) noexcept;
IGWApplication* GWGetCurrentApplication() noexcept;
