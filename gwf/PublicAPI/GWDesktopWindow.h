// The layer window: the one platform-backed window the windoids live on. It wraps the
// full-screen frame's client, paints the desktop (a gradient over a tiled texture or a plain
// scheme colour, with optional side pictures), stacks six layers of windoids above it, dims
// what lies below a modal dialogoid, and answers the geometry questions of the framework
// (desktop, usable area below the menu bar, monitors).
#pragma once

#include "GWWindow.h"
#include "QRArray.h"

#include <vector>

class TGWGradientPart;
class TGWImagePart;
class TGWSolidColorPart;
class TGWWindoidPart;
class TQREvent;

// The layers, lowest first.
constexpr int32 kGWLayerDeco = 0;
constexpr int32 kGWLayerTool = 1;
constexpr int32 kGWLayerDocument = 2;
constexpr int32 kGWLayerFloating = 3;
constexpr int32 kGWLayerDialog = 4;
constexpr int32 kGWLayerMenu = 5;
constexpr int32 kGWLayerCount = 6;

// The background flags of the layer window.
constexpr int32 kGWBackgroundGradient = 1;
constexpr int32 kGWBackgroundPictures = 2;
constexpr int32 kGWBackgroundDimModal = 4;

// The desktop's images and its plain colour.
constexpr int16 kGWDesktopTextureID = 13101;
constexpr int16 kGWDesktopTextureFallbackID = 13100;
constexpr int16 kGWDesktopLeftPictureID = 13102;
constexpr int16 kGWDesktopRightPictureID = 13103;
constexpr int32 kGWDesktopColorIndex = 17;

// Dock sides 1 top, 2 left, 3 bottom, 4 right to list indexes 0..3; -1 for anything else.
int32 GWDockSideIndex(int32 side) noexcept;

// A node holding the windoids of one layer. It claims no point of its own, so a click that
// hits none of its windoids falls through to the layers and the background below.
class TGWLayerPart : public TGWNodePart {
public:
    TGWLayerPart(int32 layerIndex, const TGWPartInfo& info, const TQRPoint& position, const TQRPoint& size);

    int32 GetLayerIndex() const noexcept { return fLayerIndex; }
    // At the back, or on top with front.
    virtual void InsertWindoid(TGWLeafPart* windoid, bool front);
    bool ContainsPoint(const TQRPoint& point) override;

private:
    int32 fLayerIndex;
};

// Layers 0 to 4: each keeps one active windoid, its frontmost shown one; a layer without one
// hands activation to its fallback ('flot' to 'docu', 'dlog' to 'flot').
class TGWWindoidLayer : public TGWLayerPart {
public:
    TGWWindoidLayer(int32 layerIndex, TGWWindoidLayer* fallback, const TGWPartInfo& info, const TQRPoint& position,
                    const TQRPoint& size);

    TGWWindoidLayer* GetFallback() const noexcept { return fFallback.Get(); }
    // At the back, activation untouched; or to the front, the old front made inactive and the
    // windoid active.
    void InsertWindoid(TGWLeafPart* windoid, bool front) override;
    // Windoids enter through InsertWindoid only.
    void AddChild(TGWLeafPart* child) override;
    // The activation pass: whatever the flag, the frontmost shown windoid is told it is
    // active, else the fallback layer runs the pass.
    void Activate(bool flag) override;
    // An active windoid is made inactive first; the next one (or the fallback's) takes over.
    bool RemoveChild(TGWLeafPart* child) override;
    // To the front: the old front made inactive, the windoid active.
    bool MoveChild(TGWLeafPart* child, bool redraw) override;
    void Detach() override;

private:
    TQRCountedPtr<TGWWindoidLayer> fFallback;
};

// Layer 4: while the layer window has a modal part (and dims), everything below it stays
// dimmed when it is redrawn, and the cursor belongs to this layer.
class TGWDialogLayer final : public TGWWindoidLayer {
public:
    TGWDialogLayer(TGWWindoidLayer* fallback, const TGWPartInfo& info, const TQRPoint& position,
                   const TQRPoint& size);

    void Draw(TQRPort& port, const TQRRect& area) override;
    bool HasCursorAt(const TQRPoint& point, uint32 modifiers) override;
};

// Layer 5, the menu host: the open popup menus and the other windoids of the layer, which
// stay in front of the open menus.
class TGWMenuLayer final : public TGWLayerPart {
public:
    TGWMenuLayer(const TGWPartInfo& info, const TQRPoint& position, const TQRPoint& size);

    // Counted, in registration order; a part that is no popup menu is not taken.
    void AddOpenMenu(TGWLeafPart* popup);
    void RemoveOpenMenu(TGWLeafPart* popup);
    bool IsOpenMenu(const TGWLeafPart* popup) const noexcept;
    uint32 CountOpenMenus() const noexcept { return uint32(fOpenMenus.size()); }
    // Not counted; null outside the list.
    TGWLeafPart* GetOpenMenuAt(uint32 index) const noexcept
    {
        return index < fOpenMenus.size() ? fOpenMenus[index].Get() : nullptr;
    }
    // Every other open popup (none: every one) is asked to close.
    void CloseOpenMenusExcept(TGWLeafPart* popup);
    // A mouse release offered to the open popups, last registered first: the first shown one
    // that takes it closes its cascade, its anchor gets message 28, and the offer ends.
    bool MouseUp(TQREvent& event);
    // A key-down offered to each open popup's handler in registration order, else to the
    // layer's own handler.
    virtual bool DispatchKeyDown(TQREvent& event);

    // A click no open menu took closes every open popup.
    void HitTest(int32& result, const TQRPoint& point, uint32 modifiers) override;
    // A right click nothing took closes every open popup.
    bool ShowContextMenu(const TQRPoint& point, uint32 modifiers) override;
    // The other windoids are moved in front of the open menus again.
    bool MoveChild(TGWLeafPart* child, bool redraw) override;
    void Detach() override;

private:
    std::vector<TQRCountedPtr<TGWLeafPart>> fOpenMenus;
};

// Set by a popup menu that took a click while the menu layer hit-tests.
void GWSetMenuTookClick(bool took) noexcept;
bool GWMenuTookClick() noexcept;

class TGWDesktopWindow : public TGWWindow {
public:
    // Wraps the frame's client (the caller keeps it and outlives the window); the background
    // of the flags and the six layers. None: 0x80010005.
    TGWDesktopWindow(TQRPlatformWindow* platformWindow, int32 flags);
    ~TGWDesktopWindow() override;
    // 0x80010002 without memory.
    static void Create(TQRPlatformWindow* platformWindow, TQRCountedPtr<TGWDesktopWindow>& out, int32 flags);

    const char* GetClassName() const override;

    // ---- Background ---------------------------------------------------------------------------
    // Builds or updates the background parts; a part that goes stays and comes back.
    void SetupBackground(int32 flags);
    bool DimsWhenModal() const noexcept { return fDimWhenModal; }
    void SetDimsWhenModal(bool dims) noexcept { fDimWhenModal = dims; }
    // The whole desktop invalidated; failures swallowed.
    virtual void InvalidateDesktop();
    TGWGradientPart* GetGradientBackground() const noexcept;
    TGWSolidColorPart* GetSolidBackground() const noexcept;
    TGWImagePart* GetLeftPicture() const noexcept;
    TGWImagePart* GetRightPicture() const noexcept;

    // ---- Layers -------------------------------------------------------------------------------
    TGWLayerPart* GetLayer(int32 index) const noexcept;
    // Nothing for -1; at the back of the layer, told its layer node. A missing layer:
    // 0x80010005.
    virtual void AddToLayer(int32 index, TGWWindoidPart* windoid);
    // Nothing for -1; out of the layer (and of any other parent), its layer node cleared.
    virtual void RemoveFromLayer(int32 index, TGWWindoidPart* windoid);
    // From the first layer that holds it.
    virtual void RemoveWindoid(TGWWindoidPart* windoid);
    // The layer holding the windoid; -1 for none.
    virtual int32 FindLayer(TGWLeafPart* windoid);
    // The layer's frontmost windoid; none for an empty or missing layer.
    virtual TGWLeafPart* GetTopWindoid(int32 index);
    virtual void CopyTopWindoid(int32 index, TQRCountedPtr<TGWLeafPart>& out);
    // Screen point: the topmost shown windoid (layers from the top, windoids from the front)
    // whose part search finds a part; with insideOnly a windoid must contain the point.
    void FindPartAt(const TQRPoint& screenPoint, TQRCountedPtr<IGWPart>& out, bool insideOnly);
    using TGWWindow::FindPartAt;
    // Screen point: the topmost shown windoid that contains it; none when no windoid does.
    void FindWindoidAt(const TQRPoint& screenPoint, TQRCountedPtr<TGWLeafPart>& out);
    TGWMenuLayer* GetMenuHost() const noexcept;
    void CopyMenuHost(TQRCountedPtr<TGWMenuLayer>& out) const;
    // The part becomes the window's top child, above every layer (a drag item).
    void AddTopChild(TGWLeafPart* part);

    // ---- Docking ------------------------------------------------------------------------------
    // A missing windoid: 0x80010005. False when docked already, not allowed there or the side
    // is outside 1..4.
    bool Dock(TGWWindoidPart* windoid, int32 side);
    // False when not docked; else out of its side's list (true when it was there).
    bool Undock(TGWWindoidPart* windoid);
    // A copy of the side's list; empty for a side outside 1..4.
    void CopyDockList(int32 side, std::vector<TGWWindoidPart*>& out) const;

    // ---- Geometry -----------------------------------------------------------------------------
    // The main screen in the window's coordinates.
    void GetDesktopRect(TQRRect& out) const noexcept { out = fDesktopRect; }
    // The desktop below the menu bar's windoid; the same answer under both names.
    void GetRectBelowMenuBar(TQRRect& out);
    void GetUsableRect(TQRRect& out);
    // The menu bar's windoid (counted; none clears it), which the usable rectangle starts below.
    void SetMenuBarWindoid(TGWLeafPart* windoid) { fMenuBarWindoid = windoid; }
    // Screen coordinates: the last monitor holding the point, inverted when none does.
    void GetMonitorRect(TQRRect& out, const TQRPoint& screenPoint);
    // Screen coordinates: the monitor overlapping the rect most (the first on a tie), else the
    // desktop.
    void GetBestMonitorRect(TQRRect& rect);
    // The monitors the screen mask selects, screen coordinates, in the platform's order.
    void GetMonitorRects(TQRArray<TQRRect>& out) const;
    // The buffer's colour under a screen point inside the window; false (out untouched)
    // elsewhere.
    bool GetScreenPixel(const TQRPoint& screenPoint, TQRRGB48& out);
    // The back-buffer port: one soft port on one offscreen, or a group port over one per
    // monitor placed at the monitors in the window's coordinates. Made once.
    void CopyScreenSnapshotPort(TQRPortPtr& out);

    // ---- Modal run ----------------------------------------------------------------------------
    // The first modal part dims the desktop once (when it dims); invalid areas pending at that
    // moment survive on every path.
    void SetModalPart(TGWLeafPart* part);
    void ClearModalPart();
    TGWLeafPart* GetModalPart() const noexcept { return fModalPart.Get(); }

    // ---- Overrides ----------------------------------------------------------------------------
    // With a modal part: the menu layer first, then the modal part alone.
    void HitTest(int32& result, const TQRPoint& point, uint32 modifiers) override;
    // The close command never applies.
    bool CanCloseNow() override;
    // Modal part, port and background let go, the window's detach, the layers detached.
    void Detach() override;

private:
    void CreateLayers();
    // The shown windows of the layers, topmost first, each with the screen point in its own
    // coordinates, until the visitor answers true.
    template <class F>
    void VisitWindoidsFromTop(const TQRPoint& screenPoint, F visit);

    TQRCountedPtr<TGWLayerPart> fLayers[kGWLayerCount];
    std::vector<TGWWindoidPart*> fDockLists[4];
    TQRCountedPtr<TGWLeafPart> fModalPart;
    TQRPortPtr fSnapshotPort;
    // The window point at the buffer's first pixel.
    TQRPoint fSnapshotCorner = {0, 0};
    TQRCountedPtr<TGWSolidColorPart> fSolidBackground;
    TQRCountedPtr<TGWGradientPart> fGradientBackground;
    TQRCountedPtr<TGWImagePart> fLeftPicture;
    TQRCountedPtr<TGWImagePart> fRightPicture;
    TQRCountedPtr<TGWLeafPart> fMenuBarWindoid;
    TQRRect fDesktopRect = kQRZeroRect;
    bool fDimWhenModal = false;
};

// The process's one layer window. Created on the frame's client with the background flags
// of the application's preferences ('DPGr' gives 3, 'DMod' 4); 0x80010005 when none was
// made; the application becomes its next handler. Then the desktop is invalidated, the back buffer switched on and the frame shown.
void GWCreateLayerWindow(TQRPlatformWindow* host, int32 flags, TQRCountedPtr<TGWDesktopWindow>& out);
// Closed, released and forgotten; the cached work area freed.
void GWDestroyLayerWindow();
TGWDesktopWindow* GWGetLayerWindow() noexcept;
void GWCopyLayerWindow(TQRCountedPtr<TGWDesktopWindow>& out);
