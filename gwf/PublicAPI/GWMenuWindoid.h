// What menus and their item parts ask of the popup windoid that shows a menu, and of the
// layer window's menu host that keeps the open popups. The popup windoid implements the first,
// the layer window the second; until the host is installed, menus build no popups.
#pragma once

#include "QRCountedPtr.h"
#include "QRRGB48.h"
#include "QRRect.h"
#include "QRTypes.h"

class TGWHandler;
class TGWMenu;
class TGWMenuItemPart;
class TGWNodePart;
class TQREvent;

// Two colours and a transparency: style 1 disabled text and separators, style 2 hilited text
// and the hilite bar, style 3 normal text.
struct TGWMenuColorStyle {
    TQRRGB48 colorA = {0, 0, 0};
    TQRRGB48 colorB = {0, 0, 0};
    float transparency = 0;
};
constexpr int32 kGWMenuStyleDisabled = 1;
constexpr int32 kGWMenuStyleHilited = 2;
constexpr int32 kGWMenuStyleNormal = 3;

class IGWMenuWindoid {
public:
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;

    // ---- What the menu does with its popup ----------------------------------------------------
    // One item part per item, in order; then the minimum row width and the layout.
    virtual void AddItem(TGWMenu& item) = 0;
    virtual void FinishBuilding(int32 minimumWidth) = 0;
    virtual TGWHandler* GetAnchor() = 0;
    // Held counted.
    virtual void SetAnchor(TGWHandler* anchor) = 0;
    virtual void SetDecorated(bool decorated) = 0;
    // Placed at the screen point (kept on screen), shown and invalidated.
    virtual void PopUpAt(const TQRPoint& screenPoint) = 0;
    // The menu bar shown, moved down by the offset.
    virtual void ShowMenuBar(int32 offset) = 0;
    // Notifies the anchor, hides, un-hilites; the popup stays built.
    virtual void CloseMenu() = 0;
    // Its menu link cleared, closed, taken from the menu host and detached.
    virtual void Discard() = 0;
    virtual void Invalidate() = 0;

    // ---- What the item parts ask --------------------------------------------------------------
    virtual bool IsMenuBar() = 0;
    virtual bool IsShown() = 0;
    virtual const TGWMenuColorStyle& GetColorStyle(int32 style) = 0;
    virtual bool GetNotify() = 0;
    virtual bool GetPost() = 0;
    // The menu shown; null once the menu let it go.
    virtual TGWMenu* GetMenu() = 0;
    // Null hilites none; false when the part is the hilited one already.
    virtual bool Hilite(TGWMenuItemPart* part, bool open) = 0;
    virtual TGWMenu* GetHilitedItem() = 0;
    // Shown again, with its first row hilited.
    virtual void ShowWithFirstRow() = 0;
    // The part that holds the titles of a bar.
    virtual TGWNodePart* GetTitleParent() = 0;
    // Arrows, Return, Enter and Escape while the menu is open.
    virtual bool HandleKeyDown(TQREvent& event) = 0;
    // A mouse release offered by the menu host: true when a row of the popup took it.
    virtual bool MouseUp(TQREvent&) { return false; }
    // A row's item was chosen, by the mouse or a key: the anchor hears of it.
    virtual void TellChoice(TGWMenu&) {}
    // After a release chose: the popup and its whole cascade close.
    virtual void CloseCascade() { CloseMenu(); }

protected:
    ~IGWMenuWindoid() = default;
};

class TGWMenuHost {
public:
    virtual ~TGWMenuHost();
    // A new popup windoid for the menu, registered with the host.
    virtual void CreatePopup(bool menuBar, TGWMenu& menu, TGWHandler* anchor, bool notify, bool post,
                             TQRCountedPtr<IGWMenuWindoid>& out) = 0;
    // The menu tracker, from a screen point, to the application's queue.
    virtual void PostTracker(const TQRPoint& screenPoint) = 0;
    // Where an open title is drawn, above the open menus.
    virtual TGWNodePart* GetHostPart() = 0;
    // Every open popup but the windoid's cascade closes.
    virtual void CloseAllBut(IGWMenuWindoid& windoid) = 0;
    // The click was a menu item's: the host does not close the popups after it.
    virtual void MarkClickTaken() = 0;
};

// Not owned; null: none.
void GWSetMenuHost(TGWMenuHost* host) noexcept;
TGWMenuHost* GWGetMenuHost() noexcept;
