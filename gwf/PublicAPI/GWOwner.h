// The command handler that owns windows: the application and every document. An owner lists
// its windows, holding each, and keeps a table of saved window placements by state key, which
// the application writes into the preferences file as the 'wind' block so that windows reopen
// where they were.
#pragma once

#include "GWBaseWindow.h"
#include "GWCommandHandler.h"
#include "QRArray.h"
#include "QROwnedPtr.h"
#include "QRToken.h"

// A window that closed, as a message up its chain; the data is the window.
constexpr TQRFourCC kGWMsgWindowClosed = 'CWin';
// The preferences block of the saved placements.
constexpr TQRFourCC kGWTagWindowStates = 'wind';

// One saved placement: the bytes a window wrote, braces and all.
struct TGWWindowState {
    TQRFourCC key = 0;
    TQROwnedBlock data;
    int32 size = 0;
};

class TGWOwner : public TGWCommandHandler {
public:
    using TWindowState = TGWWindowState;

    TGWOwner();
    // Frees the saved states and releases the windows.
    ~TGWOwner() override;

    // Null throws 0x80010005. A window is listed once, with a reference; its owner becomes
    // this owner every time, also when the list cannot grow and the window stays unlisted.
    virtual void AddWindow(TGWBaseWindow* window);
    virtual bool CanClose();
    // Whether the owner lets the window close: true.
    virtual bool LetsWindowClose(TGWBaseWindow* window);
    virtual void WindowClosed(TGWBaseWindow* window);
    // Whether closing goes through a posted close command: true.
    virtual bool ClosesThroughCommand();
    // Through the application first (unless this is it); an unlisted window is ignored.
    virtual void RemoveWindow(TGWBaseWindow* window);
    // 'CWin': WindowClosed with the window in the data.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    uint32 GetWindowCount() const noexcept { return fWindows.GetCount(); }
    TGWBaseWindow* GetWindowAt(uint32 index) const noexcept { return fWindows[index].Get(); }
    bool HasWindow(const TGWBaseWindow* window) const noexcept;

    // The window writes its placement into the entry of its state key (found or made, its
    // old bytes freed); a write that failed leaves the entry empty. Null, or no entry to be
    // had, throws 0x80010005.
    void SaveWindowState(TGWBaseWindow* window);
    // The window reads the entry of its key; nothing without one. Null throws 0x80010005.
    void RestoreWindowState(TGWBaseWindow* window);
    // Found with create: emptied. Not found with create: appended (none when the table cannot
    // grow). Not found without create: none.
    TWindowState* FindWindowState(TQRFourCC key, bool create);
    uint32 GetWindowStateCount() const noexcept { return fStates.GetCount(); }
    const TWindowState& GetWindowStateAt(uint32 index) const noexcept { return fStates[index]; }

    // The saved placements as the 'wind' block of a tagged-text file. Writing first saves every
    // open window whose state this owner keeps, so that they are written as they are now.
    void WriteWindowStates(TQRStream& stream);
    // A 'wind' tag read by a file's reader: its block, item by item. Other tags are not taken
    // (false), so the caller handles them.
    bool ReadWindowStateTag(TQRFourCC tag, TQRStream& stream);

private:
    class TStateReader;

    TQRArray<TWindowState> fStates;
    TQRPtrArray<TGWBaseWindow> fWindows;
};

// The owner that new windows and documents take. Setting keeps a reference to the new owner
// and releases the old; null releases it (process end).
void SetCurrentOwner(TGWOwner* owner);
TGWOwner* GetCurrentOwner() noexcept;
