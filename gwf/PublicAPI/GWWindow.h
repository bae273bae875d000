// The framework window: the root node of a part tree over a platform window. It keeps the
// tree's invalid area in its platform window, computes the parts' regions when asked, gives
// its parts their drawing port and spreads enable groups and part look-ups.
#pragma once

#include "GWBaseWindow.h"
#include "QRPlatformWindow.h"
#include "QRRegion.h"

#include <memory>

class TQREvent;

// A window's drawing buffer: parts draw into its port (the layer window's screen snapshot),
// and updated rectangles are copied from it to the platform window's port.
class TGWBackBuffer {
public:
    explicit TGWBackBuffer(const TQRRect& bounds) : fBounds(bounds) {}
    TGWBackBuffer(const TGWBackBuffer&) = delete;
    TGWBackBuffer& operator=(const TGWBackBuffer&) = delete;

    // The layer window's snapshot port, taken at the first use; 0x80010005 without a layer
    // window. A failure leaves no port behind.
    void CopyPort(TQRPortPtr& out);
    // The port without making one.
    void CopyCurrentPort(TQRPortPtr& out) const { out = fPort; }
    // Lets the port go when asked to after every update.
    void EndUpdate();
    void SetReleaseAfterUpdate(bool release) noexcept { fReleaseAfterUpdate = release; }
    // The rect, from the buffer's origin (0, 0), into the same rect of the target.
    void CopyToScreen(const TQRRect& rect, TQRPort& target);
    const TQRRect& GetBounds() const noexcept { return fBounds; }

private:
    TQRPortPtr fPort;
    TQRRect fBounds;
    bool fReleaseAfterUpdate = false;
};

// The event that brings a window to the front (posted by a closing window to the next one).
constexpr int32 kGWEventBringToFront = 15;

class TGWWindow : public TGWBaseWindow {
public:
    // Makes the platform window of the record and becomes its client; 0x80010002 when the
    // platform window could not be made.
    explicit TGWWindow(const TQRWindowInfo& info);
    // The default window-info record.
    TGWWindow();
    // Wraps a platform window made elsewhere (the frame's client), which the caller keeps and
    // which outlives the window; the record is the platform window's own. None: 0x80010005.
    explicit TGWWindow(TQRPlatformWindow* platformWindow);
    ~TGWWindow() override;
    // A window with the default record and its platform window; 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWWindow>& out);

    // The framework window whose platform window this is; none for others.
    static void FromPlatformWindow(TQRPlatformWindowBase* platformWindow, TQRCountedPtr<TGWWindow>& out);

    const char* GetClassName() const override;

    // Unless visible: centred, fitted on screen, shown (placed at the first show).
    void Open() override;
    // The platform window's.
    int32 GetSizeState() override;

    TGWWindow* GetWindow() override { return this; }
    TGWWindow* GetRootWindow() override { return this; }
    TGWWindow* GetBaseWindow() override { return this; }
    void CopyWindow(TQRCountedPtr<TGWWindow>& out) override { out = this; }
    void CopyBaseWindow(TQRCountedPtr<TGWWindow>& out) override { out = this; }
    using TGWLeafPart::CopyWindow;
    TQRPlatformWindowBase* GetPlatformWindow() override { return fPlatformWindow; }
    void CopyDrawingPort(TQRPortPtr& out) override;
    IGWWindowClient* GetBaseWindowHost() override { return this; }

    // A rect in root coordinates joins the pending region (within the bounds); without
    // deferred update the platform window's invalid area.
    void InvalidateRect(const TQRRect& rect) override;
    // Out of the pending region (or the platform window's invalid area).
    void ValidateArea(const TQRRect& rect);
    bool HasDeferredUpdate() const noexcept { return fDeferredUpdate; }
    void SetDeferredUpdate(bool deferred) noexcept { fDeferredUpdate = deferred; }
    // Draws the pending region, rectangle by rectangle, within the area unless it is
    // inverted; what lies outside stays pending. Every rectangle is drawn; then the first
    // escaped code, or the last recorded drawing failure, is thrown.
    bool Update(bool copyToScreen, const TQRRect& area);
    // The platform's paint request: its area drawn (through Update with deferred update).
    void HandleUpdateEvent();
    // A platform event addressed to the window; false when the kind is not one of its own.
    virtual bool HandlePlatformEvent(TQREvent& event);
    // With deferred update, the region joins the pending region.
    virtual void AddInvalidRegion(const TQRRegion* region);
    // Emptied, then the pending region.
    void CopyPendingRegion(TQRRegion& out) const;
    // An empty region empties the pending region; any other becomes it, and an update of the
    // windows is posted.
    void ReplacePendingRegion(const TQRRegion& region);
    bool HasPendingArea() const noexcept { return fPending && !fPending->IsEmpty(); }
    void InvalidateArea(const TQRRect& rect) override;
    // Ends the upward walk; an inverted rect draws the pending area at once.
    void InvalidateRectUpward(const TQRRect& rect) override;
    void ClipPortToVisible(TQRPort* port) override;
    // The whole content.
    void GetVisibleRect(TQRRect& out) override;
    bool IsVisible() override;
    void LocalToScreenRect(TQRRect& rect) override;
    void LocalToScreenPoint(TQRPoint& point) override;
    void ScreenToLocalRect(TQRRect& rect) override;
    void ScreenToLocalPoint(TQRPoint& point) override;

    // 6: spreads the enable group to the parts; 16: looks the ids up.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    void ClientSelect() override;
    void ClientTakeFocus() override;
    // The platform window's bounds on the screen.
    void GetFrameRect(TQRRect& out) override;
    void SetFrameRect(const TQRRect& frame, bool invalidate, bool notify) override;
    // The first show places the window.
    void ShowFrame(bool show, bool activate) override;

    // Everything is made again at the next update.
    void SetRegionsDirty() noexcept
    {
        fRegionsDirty = true;
        fRegionsChanged.SetEmpty();
    }
    // Only the area (root coordinates) changed: the next update makes the regions inside it again.
    void AddRegionsChange(const TQRRect& area) noexcept;
    bool AreRegionsDirty() const noexcept { return fRegionsDirty || !fRegionsChanged.IsEmpty(); }
    // When marked: the regions of the whole tree, or of the changed area, from two empty ones.
    void UpdateRegions();
    // Draws the pending region now.
    virtual void DrawPending();
    // A sub-window part that the tree does not draw itself, with its area in local
    // coordinates; windows that draw such parts record them here.
    virtual void RecordDrawnPart(TGWLeafPart& part, const TQRRect& area);

    // The part that holds the window's focus; none: the window itself.
    TGWLeafPart* GetFocusPart() const noexcept { return fFocusPart.Get(); }
    void SetFocusPart(TGWLeafPart* part) { fFocusPart = part; }
    // The next drawing makes a back buffer for the window's bounds, and drawing goes through it.
    void SetUsesBackBuffer(bool uses) noexcept { fWantsBackBuffer = uses; }
    TGWBackBuffer* GetBackBuffer() const noexcept { return fBackBuffer.get(); }

protected:
    // The platform window updates itself from the whole record.
    void WindowInfoChanged() override;

private:
    void Attach();

    std::unique_ptr<TQRPlatformWindow> fOwnedPlatformWindow;
    TQRPlatformWindow* fPlatformWindow = nullptr;
    std::unique_ptr<TQRRegion> fPending;
    std::unique_ptr<TGWBackBuffer> fBackBuffer;
    TQRCountedPtr<TGWLeafPart> fFocusPart;
    static constexpr int32 kMaxChangedBoxes = 32;
    bool fRegionsDirty = true;
    TQRRegion fRegionsChanged;
    // The window was visible at the last whole recomputation.
    bool fRegionsVisible = false;
    bool fDeferredUpdate = true;
    bool fWantsBackBuffer = false;
    // While the parts draw, whether the platform window is visible (1 or 0), asked once;
    // -1 asks it each time.
    int8 fDrawingVisibility = -1;
};

// Every TGWWindow, in creation order; not counted.
uint32 GWCountWindows() noexcept;
TGWWindow* GWGetWindowAt(uint32 index) noexcept;
// Update over the whole of every window, copying to the screen.
void GWUpdateAllWindows();
// Empties the window list (shut-down).
void GWFreeWindowList() noexcept;
// The window classes' registrations ("TGWWindow", "TGWDialog").
void GWRegisterWindowParts();
