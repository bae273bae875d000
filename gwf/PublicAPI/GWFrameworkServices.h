// What the application asks of the framework's windows, windoids, menus and toolbars: one
// narrow interface, so that the application runs before those classes exist. The window
// list and layer-window operations reach the framework windows and the layer window here
// (answering "none" while there is no layer window); the others answer "none", and the menus
// of the framework install their own.
#pragma once

#include "QRCountedPtr.h"
#include "QRPort.h"
#include "QRRect.h"
#include "QRTypes.h"

#include <memory>
#include <vector>

class TGWBaseWindow;
class TGWBehavior;
class TGWLeafPart;
class TQREvent;
class TQRFileTypeList;
class TQRMenuBase;
class TQRPlatformWindow;
class TQRString;

// A window of the Window menu: its shortcut character (0 for none) and whether its item is
// checked.
struct TGWWindowMenuEntry {
    TGWBaseWindow* window = nullptr;
    char shortcut = 0;
    bool checked = false;
};

class TGWFrameworkServices {
public:
    TGWFrameworkServices() = default;
    TGWFrameworkServices(const TGWFrameworkServices&) = delete;
    TGWFrameworkServices& operator=(const TGWFrameworkServices&) = delete;
    virtual ~TGWFrameworkServices();

    // The windoid layer window over the frame's client, made once in full-screen mode with the
    // background flags of the preferences. An exception ends the start-up.
    virtual void CreateLayerWindow(TQRPlatformWindow* client, int32 backgroundFlags);
    virtual void DestroyLayerWindow();
    virtual bool HasLayerWindow();
    // A modal windoid is up in the layer window.
    virtual bool HasModalWindoid();
    // The part becomes the layer window's top child, drawn above every layer (a drag item).
    virtual void AddLayerTopChild(TGWLeafPart& part);
    // Between screen coordinates and the layer window's own; unchanged without one.
    virtual void LayerScreenToLocal(TQRPoint& point);
    virtual void LayerLocalToScreen(TQRPoint& point);
    // The layer window's content rectangle on the screen; false without one.
    virtual bool GetLayerContentRect(TQRRect& out);
    // The layer window's usable rectangle (below the menu bar), in its own coordinates;
    // false without one.
    virtual bool GetLayerUsableRect(TQRRect& out);
    // Screen coordinates: the monitor rectangle holding the screen point, inverted when the
    // point lies on none (and without a layer window).
    virtual void GetLayerMonitorRect(const TQRPoint& screenPoint, TQRRect& out);
    // The topmost shown window of the layer window containing the screen point, searching the
    // layers from the top down; none here.
    virtual void FindLayerWindowAt(const TQRPoint& screenPoint, TQRCountedPtr<TGWLeafPart>& out);
    // Shows and activates the window, in front of the others of its layer.
    virtual void BringWindowForward(TGWLeafPart& window);
    // The port tracking feedback is drawn on across the whole screen: the layer window's
    // platform port, here the screen's own port.
    virtual void CopyScreenDrawingPort(TQRPortPtr& out);

    // Every framework window draws its pending invalid area.
    virtual void UpdateAllWindows();
    // The framework window of the event's platform window handles the event; false when the
    // platform window has none.
    virtual bool HandleWindowEvent(TQREvent& event);
    // Frees the window list and releases the base-window list (shut-down).
    virtual void FreeWindowLists();
    // The framework window list: every window invalidated (with all false, only those that do
    // not float), the first window or none, and every shown window's edge binding applied to
    // a change of the screen from oldRect to newRect.
    virtual void InvalidateWindows(bool all);
    virtual void GetFirstWindow(TQRCountedPtr<TGWLeafPart>& out);
    virtual void ScreenResized(const TQRRect& oldRect, const TQRRect& newRect);
    // The windows the Window menu lists, in order; none here. A window chosen there comes
    // forward (a document windoid is shown and activated).
    virtual void GetWindowMenuWindows(std::vector<TGWWindowMenuEntry>& out);
    virtual void SyncWindowVisibility(TGWBaseWindow& window);

    // A framework menu when the layer window exists, else a platform menu; with the flag it
    // is a menu bar.
    virtual void CreateMenuBar(bool menuBar, TQRCountedPtr<TQRMenuBase>& out);
    // The menu bar's key equivalents, mnemonics and open menus; true when one took the key.
    virtual bool MenuBarKeyDown(TQREvent& event);
    // Brackets of a menu update of the framework's menus and of the global toolbars.
    virtual void BeginMenuUpdate();
    virtual void EndMenuUpdate();
    virtual void BeginToolbarUpdate();
    virtual void EndToolbarUpdate();
    // Closes the open popups of the bar and of all its sub-menus.
    virtual void CloseMenuPopups(TQRMenuBase* menuBar);
    // The minimize button 'MnzW' of the menu bar: made on first use, then added to the bar.
    // False when it could not be made or there is no bar windoid.
    virtual bool AddMinimizeButton();
    // Takes it off the bar; with release it is also let go.
    virtual void RemoveMinimizeButton(bool release);
    // The objects that every menu item part shares (shut-down).
    virtual void FreeMenuItemGlobals();

    // The splash window, loaded and given its texts by the application, shown and drawn; and
    // closed again.
    virtual void ShowSplash(TGWLeafPart& window);
    virtual void CloseSplash(TGWLeafPart& window);

    // The application's tooltip ('ttip') and toolbar-key ('tlbk') behaviours.
    virtual std::unique_ptr<TGWBehavior> NewToolTipBehavior();
    virtual std::unique_ptr<TGWBehavior> NewToolbarKeysBehavior();

    // The part under a screen point in the window (null: the layer window) follows the mouse:
    // enter, within and leave. Here only a framework window's own tree follows it.
    virtual void TrackHover(TQRPlatformWindow* window, const TQRPoint& screenPoint, uint32 modifiers);
    // The tooltip of the part of the layer window at the point, shown or hidden; at once
    // starts the tip 30 ticks early.
    virtual void UpdateToolTip(const TQRPoint& screenPoint, bool atOnce);
    // The part under the mouse in the event's window, the topmost as for a click, gets the
    // wheel: its mouse-down, the delta in the click value's place (a leaf part sends it up as a
    // click message).
    virtual void DeliverWheel(TQRPlatformWindow* window, const TQRPoint& screenPoint, uint32 modifiers,
                              int32 delta);
    // The event's platform window belongs to a framework window.
    virtual bool HasFrameworkWindow(TQRPlatformWindow* window);

    // A dialog the application loaded, run modally and let go: kGWDialogConfirmed,
    // kGWDialogCancelled, or kGWDialogMissing when it has no dialog interface.
    virtual int32 RunModalDialog(TGWLeafPart& dialog);
    // The choice among file types, 'Dlog' id: its popup 'popu' gets one item per type, named
    // after it. Answers the index chosen, kGWChoiceCancelled, or kGWChoiceUnavailable when the
    // dialog or its popup is missing.
    virtual int32 RunTypeChoiceDialog(int16 id, const TQRFileTypeList& types);
    // The corner windoid 'Wind' id: made on the first showing while the layer window exists
    // and placed at the desktop's lower right (GWCornerWindowBounds); shown or hidden without
    // activating.
    virtual void ShowCornerWindow(int16 id, bool show);
    // The maximized-documents flag ('Maxd'), and whether windows reopen where they were.
    virtual bool AreDocumentsMaximized();
    virtual void SetDocumentsMaximized(bool maximized);
    virtual void SetRestoreWindowPositions(bool restore);
    // The layer window's background flags (TGWAppUIFlags::GetBackgroundFlags).
    virtual void SetLayerBackgroundFlags(int32 flags);

private:
    TQRCountedPtr<TGWLeafPart> fMinimizeButton;
};

// The application's own dialogs and windoids.
constexpr int16 kGWFileTypeChoiceID = 10050;
// The text popup of the file-type choice.
constexpr TQRFourCC kGWTypeChoicePopupID = 'popu';
// What a modal dialog answers.
constexpr int32 kGWDialogMissing = -1;
constexpr int32 kGWDialogCancelled = 0;
constexpr int32 kGWDialogConfirmed = 1;

// The caller keeps ownership; null puts the default ("none") back.
void GWSetFrameworkServices(TGWFrameworkServices* services) noexcept;
TGWFrameworkServices& GWFrameworkServices() noexcept;

// A rectangle between screen coordinates and the layer window's, through its corners.
void GWLayerScreenToLocalRect(TQRRect& rect);

// The part the user sees under a local point of the part: searched as clicks are, from the top
// child down, the deepest shown part whose bounds hold it; null when the part itself misses.
TGWLeafPart* GWTopmostPartAt(TGWLeafPart& part, const TQRPoint& point);
