// The windoid that shows a framework menu on the layer window's menu layer: a popup (a column
// of rows that scrolls with two arrows when it is taller than its monitor) or the menu bar (a
// row of titles that wraps). It holds one item part per item, keeps one of them hilited, places
// itself on the screen, takes the keys while its menu is open and tells its anchor what was
// chosen (41), that it closed (42) and, through the menu host, that a choice ended it (28).
//
// The mouse is followed by TGWMenuTracker while the button is down. TGWPopupMenuHost is the
// menu host the menus and item parts talk to while a layer window exists.
#pragma once

#include "GWContextMenu.h"
#include "GWDesktopWindow.h"
#include "GWImagePart.h"
#include "GWMenu.h"
#include "GWMenuItemPart.h"
#include "GWTracker.h"
#include "GWWindoidPart.h"
#include "QRCountedPtrHelper.h"

#include <utility>
#include <vector>

class TGWMenuLayer;
class TGWPopupMenuWindoid;
class TGWScrollPart;

constexpr int32 kGWMenuTrackerNumber = 1234;
constexpr int16 kGWPopupFrameBody = 2005;
constexpr int16 kGWMenuArrowUpImage = 1050;
constexpr int16 kGWMenuArrowDownImage = 1051;
constexpr int32 kGWMinimumMenuBarHeight = 30;
// Position modes: 0 keeps a popup below the menu bar, 1 lets it cover the bar.
constexpr int32 kGWPositionBelowBar = 0;
constexpr int32 kGWPositionOverBar = 1;

// A scroll arrow of a popup: while the mouse rests on it the popup scrolls a row at a time.
class TGWMenuScrollArrowPart final : public TGWImagePart {
public:
    TGWMenuScrollArrowPart(bool up, TGWPopupMenuWindoid& windoid);
    ~TGWMenuScrollArrowPart() override;

    bool IsUp() const noexcept { return fUp; }
    // The arrow image, centred in the part.
    void GetImageBounds(TQRRect& out) override;
    // Scrolls while the mouse stays on the arrow.
    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;
    void CursorWithin(const TQRPoint& point, uint32 modifiers) override;
    bool HasCursorAt(const TQRPoint&, uint32) override { return true; }
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // The popup goes first: the arrow no longer refers to it.
    void ForgetWindoid() noexcept { fWindoid = nullptr; }

private:
    void ScrollWhileOver();

    bool fUp;
    TGWPopupMenuWindoid* fWindoid;
};

class TGWPopupMenuWindoid : public TGWWindoidPart, public IGWMenuWindoid {
public:
    // The menu is not counted; the anchor is.
    TGWPopupMenuWindoid(bool menuBar, TGWMenu& menu, TGWHandler* anchor, bool notify, bool post);
    ~TGWPopupMenuWindoid() override;

    // "TGWWindoidPart": popups are not registered.
    const char* GetClassName() const override;
    int32 AddRef() override { return TGWWindoidPart::AddRef(); }
    int32 Release() override { return TGWWindoidPart::Release(); }

    // ---- Building -----------------------------------------------------------------------------
    // The part of the item's class name through the registry, else a plain item part.
    void AddItem(TGWMenu& item) override;
    // Into the content (popups), linked to this windoid, appended to the rows.
    virtual void AddItemPart(TGWMenuItemPart* part);
    // The minimum width stored and the rows laid out.
    void FinishBuilding(int32 minimumWidth) override;
    // Measures and places the rows (or the bar's titles) and sizes the windoid; answers how
    // many children were laid out.
    virtual uint32 LayoutItems();
    // Placed at the screen point, kept on the point's monitor: flipped upward when it does not
    // fit below, scrolled when it does not fit at all.
    virtual void Position(const TQRPoint& screenPoint, int32 mode);

    // ---- The menu's side ----------------------------------------------------------------------
    TGWHandler* GetAnchor() override { return fAnchor.Get(); }
    void SetAnchor(TGWHandler* anchor) override { fAnchor = anchor; }
    void SetDecorated(bool decorated) override;
    bool IsDecorated() const noexcept { return fDecorated; }
    // Position in mode 1, shown, to the front, invalidated.
    void PopUpAt(const TQRPoint& screenPoint) override;
    void ShowMenuBar(int32 offset) override;
    // While shown: 42 to the anchor (with notify), a popup hides; the hilite goes.
    void CloseMenu() override;
    void Discard() override;
    // A popup whole, the bar only over its titles.
    void Invalidate() override;

    // ---- The item parts' side -----------------------------------------------------------------
    bool IsMenuBar() override { return fMenuBar; }
    bool IsShown() override { return IsShownFlag(); }
    const TGWMenuColorStyle& GetColorStyle(int32 style) override;
    bool GetNotify() override { return fNotify; }
    bool GetPost() override { return fPost; }
    TGWMenu* GetMenu() override { return fMenu; }
    bool Hilite(TGWMenuItemPart* part, bool open) override;
    // An index outside the rows hilites none.
    bool HiliteAt(int32 index, bool open);
    TGWMenu* GetHilitedItem() override;
    TGWMenuItemPart* GetHilitedPart() const noexcept { return fHilited.Get(); }
    void ShowWithFirstRow() override;
    TGWNodePart* GetTitleParent() override;
    bool HandleKeyDown(TQREvent& event) override;
    // False for the bar and outside the popup; else the first visible row that takes the
    // release answers, and a chosen leaf row sends 41 to the anchor.
    bool MouseUp(TQREvent& event) override;
    // A leaf item of this popup's menu: 41 with its row and command to the anchor.
    void TellChoice(TGWMenu& item) override;
    // The popups of the menu and of every parent menu close.
    void CloseCascade() override;

    // ---- Scrolling ----------------------------------------------------------------------------
    void ShowScrollArrows(bool up, bool down);
    // One row up or down; false when it cannot go further (the arrows updated).
    bool ScrollRows(bool up);
    int32 GetFirstVisible() const noexcept { return fFirstVisible; }
    int32 GetLastVisible() const noexcept { return fLastVisible; }
    TGWMenuScrollArrowPart* GetUpArrow() const noexcept { return fUpArrow.Get(); }
    TGWMenuScrollArrowPart* GetDownArrow() const noexcept { return fDownArrow.Get(); }

    // ---- Layout -------------------------------------------------------------------------------
    const std::vector<TQRCountedPtr<TGWMenuItemPart>>& GetRows() const noexcept { return fRows; }
    // Popups: the scroll part holding the rows; the bar: none.
    TGWScrollPart* GetScroller() const noexcept { return fScroller.Get(); }
    // The margins in use (top and bottom exchanged while the popup opens upward).
    const TGWMenuPopupStyle& GetUsedPopupStyle() const noexcept { return fStyle; }
    int32 GetMinimumWidth() const noexcept { return fMinimumWidth; }
    void SetMinimumBarHeight(int32 height) noexcept { fMinimumBarHeight = height; }

    // ---- Part ---------------------------------------------------------------------------------
    void Draw(TQRPort& port, const TQRRect& area) override;
    void DrawClipped(TQRPort& port, const TQRRect& area) override;
    void HitTest(int32& result, const TQRPoint& point, uint32 modifiers) override;
    void Close() override;
    void Maximize() override;
    void AddChild(TGWLeafPart* child) override;
    void InsertChild(TGWLeafPart* child, TGWLeafPart* sibling) override;
    void Detach() override;

protected:
    bool DrawsContentBlockOnlyOffscreen() override;
    // The scroll arrows blend their images over the block, leaving it opaque.
    bool AddsNothingToBlock(TGWLeafPart& part, const TQRRect& block) override;

private:
    // The popup style of the menu, top and bottom exchanged when flipped.
    void ReadPopupStyle(bool flipped);
    void LayoutPopup();
    void LayoutBar();
    // The arrow, made on first need: the first row's size, a hidden frame part.
    TGWMenuScrollArrowPart* Arrow(bool up);
    // The next (or previous) row from the index that is no separator, wrapping; -1 none.
    int32 NextSelectable(int32 from, int32 step) const;
    int32 IndexOfHilited() const;
    // The content's top (or bottom) edge moved to the frame's edge plus the given room.
    void SetContentEdge(bool top, int32 room);
    // The windoid's content node, at the origin.
    TQRRect LocalBoundsOfContent();

    TGWMenuColorStyle fStyles[3];
    int32 fFirstVisible = 0;
    int32 fLastVisible = 0;
    TQRCountedPtr<TGWScrollPart> fScroller;
    bool fDecorated = true;
    bool fMenuBar;
    int32 fMinimumWidth = 0;
    int32 fMinimumBarHeight = kGWMinimumMenuBarHeight;
    TGWMenuPopupStyle fStyle;
    bool fFlipped = false;
    bool fScrolling = false;
    std::vector<TQRCountedPtr<TGWMenuItemPart>> fRows;
    TQRCountedPtr<TGWMenuItemPart> fHilited;
    TGWMenu* fMenu;
    TQRCountedPtr<TGWHandler> fAnchor;
    bool fNotify;
    bool fPost;
    TQRCountedPtr<TGWBody> fFrameSkin;
    TQRCountedPtr<TGWMenuScrollArrowPart> fUpArrow;
    TQRCountedPtr<TGWMenuScrollArrowPart> fDownArrow;
};

// Follows the mouse over the open menus while the button is down: the part under it hilites
// itself; the release goes to the menu host. Destroyed without a release, it closes every open
// popup.
class TGWMenuTracker final : public TGWTracker {
public:
    explicit TGWMenuTracker(const TQRPoint& screenPoint);
    ~TGWMenuTracker() override;

    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;
    void Feedback(int32 phase, const TQRPoint& screenPoint);
    bool IsReleased() const noexcept { return fReleased; }

private:
    TQRCountedPtr<TGWMenuLayer> fHost;
    bool fReleased = false;
};

// The menu host of the layer window: popups made on its menu layer and registered there,
// trackers posted to the application.
class TGWPopupMenuHost final : public TGWMenuHost {
public:
    void CreatePopup(bool menuBar, TGWMenu& menu, TGWHandler* anchor, bool notify, bool post,
                     TQRCountedPtr<IGWMenuWindoid>& out) override;
    void PostTracker(const TQRPoint& screenPoint) override;
    TGWNodePart* GetHostPart() override;
    void CloseAllBut(IGWMenuWindoid& windoid) override;
    void MarkClickTaken() override;
};

// Installed while a layer window exists (GWCreateLayerWindow, GWDestroyLayerWindow).
void GWInstallPopupMenuHost(bool install) noexcept;

// The windoid on the layer window's menu layer, among its open menus, handed out.
void GWEnterMenuLayer(TGWDesktopWindow& layer, TGWPopupMenuWindoid& windoid, TQRCountedPtr<IGWMenuWindoid>& out);

// A popup windoid of the class made with the arguments and entered on the menu layer; none
// without a layer window.
template <class TWindoid, class... TArgs>
void GWNewMenuWindoid(TQRCountedPtr<IGWMenuWindoid>& out, TArgs&&... args)
{
    out = nullptr;
    TGWDesktopWindow* layer = GWGetLayerWindow();
    if (!layer)
        return;
    TQRCountedPtr<TWindoid> windoid;
    QRNewCounted<TWindoid>(windoid, std::forward<TArgs>(args)...);
    GWEnterMenuLayer(*layer, *windoid.Get(), out);
}

// ---- Context menus ------------------------------------------------------------------------------

// The framework's context menus: 'CMNU' (or 'MENU') menus, or their ghost form ('ghmn' of the
// chain head; the plain menu stands in when none reads), popped up with the target as anchor.
class TGWPopupContextMenus final : public TGWContextMenuService {
public:
    void BuildMenu(int16 menuID, bool ghost, TQRCountedPtr<TQRMenuBase>& out) override;
    void PopUp(TQRMenuBase& menu, const TQRPoint& screenPoint, TGWHandler& target) override;
};
