/*
 * Joins a tree of parts to a platform window: platform events become clicks, bounds changes,
 * activation and drawing. With deferred updates, invalid areas collect in the pending region until
 * Update takes it, brings the parts' regions up to date, draws box by box into the back buffer or
 * the window's port and then presents the result; otherwise the platform window keeps the invalid
 * area and HandleUpdateEvent draws it. A list shared by the windows holds them from Attach to the
 * destructor, uncounted. Drawing errors are held back until the pending region is in order again,
 * and then thrown.
 */
#include "GWWindow.h"

#include "GWDesktopWindow.h"
#include "GWDialog.h"
#include "GWFrameworkCommands.h"
#include "GWFrameworkServices.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWPortState.h"
#include "QRException.h"
#include "QRPlatformEvent.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr const char* kSource = "gwf\\GWWindow";

// Plain pointers, not references: being on the list keeps no window alive.
std::vector<TGWWindow*>& Windows()
{
    static std::vector<TGWWindow*> windows;
    return windows;
}

// An inverted rectangle stands for everything when passed to Update, unlike an empty one: {0, 0,
// 0, 0} is not inverted and limits the drawing to nothing.
bool IsInverted(const TQRRect& rect)
{
    return rect.left > rect.right || rect.top > rect.bottom;
}

// Ends the platform's paint cycle however the drawing ends.
class TPaintCycle {
public:
    // The area is filled in by BeginUpdate, so the caller reads it only after this object is made.
    TPaintCycle(TQRPlatformWindow& window, TQRRect& area) : fWindow(window) { window.BeginUpdate(area); }
    ~TPaintCycle() { fWindow.EndUpdate(); }
    TPaintCycle(const TPaintCycle&) = delete;
    TPaintCycle& operator=(const TPaintCycle&) = delete;

private:
    TQRPlatformWindow& fWindow;
};

// Holds the platform window's visibility for the window while its parts draw; after them, or
// after a show or hide, it is asked again.
class TDrawingVisibility {
public:
    // The held value is 1 or 0 while this object lives and -1 outside it, which sends IsVisible
    // back to the platform window.
    TDrawingVisibility(int8& held, bool visible) : fHeld(held) { fHeld = visible ? 1 : 0; }
    ~TDrawingVisibility() { fHeld = -1; }
    TDrawingVisibility(const TDrawingVisibility&) = delete;
    TDrawingVisibility& operator=(const TDrawingVisibility&) = delete;

private:
    int8& fHeld;
};

} // namespace

TGWWindow::TGWWindow(const TQRWindowInfo& info)
    : fOwnedPlatformWindow(QRNewPlatformWindow(info)), fPlatformWindow(fOwnedPlatformWindow.get())
{
    Attach();
    SetWindowInfo(info);
    TQRRect content;
    fPlatformWindow->GetContentRect(content);
    SetSize({content.Width(), content.Height()}, false, false);
}

TGWWindow::TGWWindow() : TGWWindow(TQRWindowInfo()) {}

// Works on a platform window that belongs to someone else; only the other constructor fills the
// owning pointer.
TGWWindow::TGWWindow(TQRPlatformWindow* platformWindow) : fPlatformWindow(platformWindow)
{
    if (!platformWindow)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    Attach();
    SetWindowInfo(platformWindow->GetInfo());
    TQRRect content;
    platformWindow->GetContentRect(content);
    SetSize({content.Width(), content.Height()}, false, false);
}

void TGWWindow::Create(TQRCountedPtr<TGWWindow>& out)
{
    TGWWindow* window = new (std::nothrow) TGWWindow;
    // The nothrow form covers only the allocation; exceptions from the constructor itself still
    // pass through.
    if (!window)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(window);
}

void TGWWindow::Attach()
{
    // Checked before the window is listed: a constructor that throws here gets no destructor run,
    // and its pointer would stay on the list.
    if (!fPlatformWindow || !fPlatformWindow->IsCreated())
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    fPlatformWindow->SetClient(this);
    Windows().push_back(this);
}

TGWWindow::~TGWWindow()
{
    std::vector<TGWWindow*>& windows = Windows();
    // Finding nothing is fine, as after GWFreeWindowList. The client is cleared next because a
    // borrowed platform window can outlive this one.
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    if (fPlatformWindow)
        fPlatformWindow->SetClient(nullptr);
}

void TGWWindow::FromPlatformWindow(TQRPlatformWindowBase* platformWindow, TQRCountedPtr<TGWWindow>& out)
{
    out = nullptr;
    if (!platformWindow)
        return;
    std::vector<TGWWindow*>& windows = Windows();
    // Both directions must agree: the window points at the platform window, and that one names the
    // window as its client. Without a match the result is null.
    auto found = std::find_if(windows.begin(), windows.end(), [platformWindow](TGWWindow* window) {
        return window->GetPlatformWindow() == platformWindow && platformWindow->GetClient() == window;
    });
    if (found != windows.end())
        out = *found;
}

const char* TGWWindow::GetClassName() const
{
    return "TGWWindow";
}

void TGWWindow::Open()
{
    if (fPlatformWindow->IsVisible())
        return;
    TQRPoint size;
    GetSize(size);
    SetSize(size, true, false);
    if (TGWHandler* target = GetTargetHandler())
        target->ShowFocus(false);
    ShowFrame(true, false);
}

void TGWWindow::GetFrameRect(TQRRect& out)
{
    fPlatformWindow->GetBounds(out);
}

// Only the platform window is moved and the two flags go unused; the moved and resized events in
// HandlePlatformEvent bring the parts' bounds along.
void TGWWindow::SetFrameRect(const TQRRect& frame, bool, bool)
{
    fPlatformWindow->SetBounds(frame);
}

void TGWWindow::ShowFrame(bool show, bool activate)
{
    if (show && !IsPlaced()) {
        // Marked before placing, so that a show from inside PlaceOnOpen does not place the window
        // a second time.
        SetPlaced(true);
        PlaceOnOpen();
    }
    fDrawingVisibility = -1;
    fPlatformWindow->Show(show, activate);
}

int32 TGWWindow::GetSizeState()
{
    return fPlatformWindow->GetSizeState();
}

void TGWWindow::WindowInfoChanged()
{
    // The platform window may be made anew, hidden.
    fDrawingVisibility = -1;
    fPlatformWindow->ApplySpec(GetWindowInfo());
}

void TGWWindow::CopyDrawingPort(TQRPortPtr& out)
{
    if (fWantsBackBuffer && !fBackBuffer) {
        TQRRect bounds;
        GetBounds(bounds);
        fBackBuffer.reset(new (std::nothrow) TGWBackBuffer(bounds));
        if (!fBackBuffer)
            QRThrow(kQRErrInternal, kSource, __LINE__);
        // Cleared only after the buffer exists, so a failed allocation is tried again at the next
        // call.
        fWantsBackBuffer = false;
    }
    if (fBackBuffer)
        fBackBuffer->CopyPort(out);
    else
        fPlatformWindow->CopyPort(out);
}

void TGWWindow::InvalidateRect(const TQRRect& rect)
{
    if (rect.IsEmpty())
        return;
    if (!fDeferredUpdate) {
        fPlatformWindow->InvalidateRect(rect);
        return;
    }
    TQRRect bounds;
    GetBounds(bounds);
    // Intersect leaves the common part in bounds, and only that becomes pending: {250, 150, 400,
    // 400} in a window of 300 by 200 adds {250, 150, 300, 200}.
    if (!bounds.Intersect(rect))
        return;
    if (!fPending)
        fPending = std::make_unique<TQRRegion>();
    fPending->UnionRect(bounds);
}

void TGWWindow::ValidateArea(const TQRRect& rect)
{
    if (!fDeferredUpdate) {
        fPlatformWindow->ValidateRect(rect);
        return;
    }
    if (fPending) {
        TQRRegion area;
        area.SetRect(rect);
        fPending->Subtract(area);
    }
}

void TGWWindow::AddInvalidRegion(const TQRRegion* region)
{
    if (!fDeferredUpdate || !region)
        return;
    if (!fPending)
        fPending = std::make_unique<TQRRegion>();
    // Joined without clipping to the window; Update cuts the boxes to the bounds when it draws.
    fPending->Union(*region);
}

void TGWWindow::CopyPendingRegion(TQRRegion& out) const
{
    out.SetEmpty();
    if (fPending)
        out.Union(*fPending);
}

void TGWWindow::ReplacePendingRegion(const TQRRegion& region)
{
    if (region.IsEmpty()) {
        fPending.reset();
        return;
    }
    // The region is copied, and a command is posted so that it gets drawn without a platform
    // event. An empty region above only clears what was pending.
    fPending = std::make_unique<TQRRegion>(region);
    PostCommand(std::make_unique<TGWUpdateWindowsCommand>());
}

bool TGWWindow::Update(bool copyToScreen, const TQRRect& area)
{
    if (!fDeferredUpdate)
        return true;
    // Taken out before drawing, so that what parts invalidate while they draw collects in a new
    // pending region instead of vanishing with this one.
    std::unique_ptr<TQRRegion> drawn = std::move(fPending);
    // Emptied here so that errors found in the list at the end belong to this update.
    GWClearDrawErrors();
    const bool limited = !IsInverted(area);
    if (!drawn || drawn->IsEmpty())
        return true;
    std::optional<int32> failure;
    try {
        TQRPortPtr port;
        CopyDrawingPort(port);
        if (!port)
            QRThrow(kQRErrInternal, kSource, __LINE__);
        TGWPortStateScope keep(*port.Get());
        TQRRect bounds;
        GetBounds(bounds);
        if (limited)
            bounds.Intersect(area);
        std::vector<TQRRect> rects;
        {
            // Every part asks whether the window is visible as the regions are made and as it
            // draws: the platform window is asked once.
            const TDrawingVisibility visibility(fDrawingVisibility, fPlatformWindow->IsVisible());
            // Regions must be current before the first box is drawn, since the parts draw by them.
            UpdateRegions();
            for (int32 i = 0; i < drawn->BoxCount(); ++i) {
                TQRRect rect = drawn->Boxes()[i];
                if (!rect.Intersect(bounds))
                    continue;
                // Noted before the drawing, so a box that fails halfway is still shown. The first
                // error is kept and the remaining boxes are drawn all the same.
                rects.push_back(rect);
                try {
                    DrawClipped(*port.Get(), rect);
                } catch (const TQRException& e) {
                    if (!failure)
                        failure = e.GetCode();
                }
            }
        }
        TQRPortPtr screen;
        fPlatformWindow->CopyPort(screen);
        if (!screen)
            QRThrow(kQRErrInternal, kSource, __LINE__);
        if (copyToScreen && fBackBuffer) {
            TGWPortStateScope keepScreen(*screen.Get());
            for (const TQRRect& rect : rects)
                fBackBuffer->CopyToScreen(rect, *screen.Get());
        }
        // Only the drawn rects are shown: a big window seldom changes whole.
        TQRRect shown;
        shown.SetInverted();
        for (const TQRRect& rect : rects)
            shown.Union(rect);
        // If PresentArea returns false, the port is flushed instead. With no box drawn, neither
        // happens.
        if (!IsInverted(shown) && !fPlatformWindow->PresentArea(shown))
            screen->Flush(false);
        if (fBackBuffer)
            fBackBuffer->EndUpdate();
    } catch (const TQRException& e) {
        // Failures outside the single boxes drop what was invalidated during this update.
        fPending.reset();
        if (!failure)
            failure = e.GetCode();
    }
    if (limited) {
        TQRRegion inside;
        inside.SetRect(area);
        // What lay outside the limit goes back to pending, joined with anything added meanwhile:
        // {0, 0, 100, 100} drawn with {0, 0, 100, 40} leaves {0, 40, 100, 100}.
        drawn->Subtract(inside);
        if (!drawn->IsEmpty()) {
            if (fPending)
                fPending->Union(*drawn);
            else
                fPending = std::move(drawn);
        }
    }
    const std::vector<int32>& recorded = GWGetDrawErrors();
    // Parts can also record an error without throwing. The last one recorded counts, and only if
    // no exception was caught before.
    if (!failure && !recorded.empty() && recorded.back() != 0)
        failure = recorded.back();
    if (failure)
        throw TQRException(*failure);
    return true;
}

void TGWWindow::HandleUpdateEvent()
{
    TQRPortPtr screen;
    fPlatformWindow->CopyPort(screen);
    if (!screen)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    TGWPortStateScope keep(*screen.Get());
    TQRRect area;
    // From here on the paint cycle is ended on all ways out, also for an empty area or a throw.
    TPaintCycle cycle(*fPlatformWindow, area);
    if (area.IsEmpty())
        return;
    if (fDeferredUpdate) {
        // A buffer already holds what the area shows: only what is pending is drawn into it.
        if (!fBackBuffer)
            InvalidateRect(area);
        Update(true, area);
    } else {
        TQRPortPtr port;
        CopyDrawingPort(port);
        UpdateRegions();
        DrawClipped(*port.Get(), area);
        port->Flush(false);
    }
    if (fBackBuffer) {
        // Update copies only the boxes that were pending, but the platform asks for the whole
        // area, so it is copied from the buffer once more.
        fBackBuffer->CopyToScreen(area, *screen.Get());
        screen->Flush(false);
    }
}

bool TGWWindow::HandlePlatformEvent(TQREvent& event)
{
    TQRPoint local = event.screenPoint;
    ScreenToLocalPoint(local);
    switch (event.number) {
    case kQREventMouseDown:
    case kQREventRightMouseDown: {
        // Draws what is outstanding before the click is handled, so that the user's click meets an
        // up-to-date window.
        HandleUpdateEvent();
        GWFrameworkServices().UpdateToolTip(event.screenPoint, false);
        if (event.number == kQREventMouseDown && !WantsCommand(1))
            return true;
        if (GWCountBaseWindows() != 0 && GWGetBaseWindowAt(0) != this) {
            fPlatformWindow->BringToFront();
            MoveToFrontOfList();
        }
        // The click count rides in the modifier word: a double click arrives as one click of
        // count 2.
        const uint32 modifiers = GWPackModifiers(event.modifiers, event.clickCount);
        if (event.number == kQREventRightMouseDown)
            return ShowContextMenu(local, modifiers);
        int32 result = kGWClickNotTaken;
        HitTest(result, local, modifiers);
        // The lowest bit of the hit test's result says whether the click was taken.
        return (result & 1) != 0;
    }
    case kQREventWindowMoved: {
        // The frame moved on the screen: 'Bnds' follows.
        TQRRect bounds;
        GetBoundsToParent(bounds);
        // The platform window already stands at its new place, so the base class's version is
        // called by name.
        TGWBaseWindow::SetBounds(bounds, false, true);
        return true;
    }
    case kQREventWindowResized: {
        TQRRect bounds;
        GetBoundsToParent(bounds);
        // In this event the point carries the new width and height, not a position: left 10 and x
        // 640 give right 650.
        bounds.right = bounds.left + event.screenPoint.x;
        bounds.bottom = bounds.top + event.screenPoint.y;
        TGWBaseWindow::SetBounds(bounds, true, true);
        return true;
    }
    case kQREventClose:
        // The event counts as handled even if closing is refused.
        if (CanClose())
            Close();
        return true;
    case kGWEventBringToFront: fPlatformWindow->BringToFront(); return true;
    case kQREventUpdate: HandleUpdateEvent(); return true;
    case kQREventActivate:
        Activate(true);
        MoveToFrontOfList();
        return true;
    case kQREventDeactivate: Activate(false); return true;
    case kQREventMouseMoved: return true;
    default: return false;
    }
}

void TGWWindow::InvalidateArea(const TQRRect& rect)
{
    InvalidateRect(rect);
}

void TGWWindow::InvalidateRectUpward(const TQRRect& rect)
{
    // An inverted rectangle is a request to draw what is pending now, not an area to invalidate.
    if (rect.left > rect.right || rect.top > rect.bottom)
        DrawPending();
    else
        InvalidateRect(rect);
}

void TGWWindow::ClipPortToVisible(TQRPort* port)
{
    if (!port)
        return;
    port->ResetClip();
    TQRRect content;
    fPlatformWindow->GetContentRect(content);
    port->ClipRect(content);
}

void TGWWindow::GetVisibleRect(TQRRect& out)
{
    GetBounds(out);
}

bool TGWWindow::IsVisible()
{
    // The window's own flag comes first; then the answer held during an update, if there is one,
    // saves asking the platform window.
    return IsShown() && (fDrawingVisibility >= 0 ? fDrawingVisibility == 1 : fPlatformWindow->IsVisible());
}

void TGWWindow::LocalToScreenRect(TQRRect& rect)
{
    fPlatformWindow->LocalToScreenRect(rect);
}

void TGWWindow::LocalToScreenPoint(TQRPoint& point)
{
    fPlatformWindow->LocalToScreenPoint(point);
}

void TGWWindow::ScreenToLocalRect(TQRRect& rect)
{
    fPlatformWindow->ScreenToLocalRect(rect);
}

void TGWWindow::ScreenToLocalPoint(TQRPoint& point)
{
    fPlatformWindow->ScreenToLocalPoint(point);
}

bool TGWWindow::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    switch (type) {
    case kGWMsgEnableRequest: {
        // The message type alone tells what data points to, so a sender must pass the structure
        // that belongs to it.
        TGWEnableRequest& request = *static_cast<TGWEnableRequest*>(data);
        BroadcastToChildren(request.message, sender, request.group);
        request.handled = 1;
        return true;
    }
    case kGWMsgCollectPartsByID: {
        TGWPartCollection& collection = *static_cast<TGWPartCollection*>(data);
        for (uint32 i = 0; i < collection.ids->GetCount(); ++i)
            if (IGWPart* part = FindPartByID((*collection.ids)[i]))
                collection.parts->Append(TQRCountedPtr<IGWPart>(part));
        collection.done = 1;
        return true;
    }
    default: return TGWBaseWindow::HandleMessage(type, sender, data);
    }
}

void TGWWindow::ClientSelect()
{
    fPlatformWindow->BringToFront();
}

void TGWWindow::ClientTakeFocus()
{
    fFocusPart = nullptr;
}

void TGWWindow::AddRegionsChange(const TQRRect& area) noexcept
{
    // A whole recomputation is already due and covers this change too.
    if (fRegionsDirty)
        return;
    // Many scattered changes (a layout of many parts) cost more to join and to test each part
    // against than the whole tree does; without memory the whole tree is made again too.
    try {
        fRegionsChanged.UnionRect(area);
    } catch (...) {
        SetRegionsDirty();
        return;
    }
    if (fRegionsChanged.BoxCount() > kMaxChangedBoxes)
        SetRegionsDirty();
}

void TGWWindow::UpdateRegions()
{
    if (!fRegionsDirty && fRegionsChanged.IsEmpty())
        return;
    // Kept regions are sound only where the last whole recomputation saw the parts as visible
    // as they are now; a window shown since then freed them all.
    const bool visible = IsVisible();
    const bool whole = fRegionsDirty || !visible || !fRegionsVisible;
    TQRRegion changed;
    // Both marks are taken off before the computing starts, so that a change reported during it
    // stays for the next call.
    std::swap(changed, fRegionsChanged);
    fRegionsDirty = false;
    if (whole)
        fRegionsVisible = visible;
    TQRRegion opaque;
    TQRRegion exposure;
    try {
        // A null change region asks for the whole tree. If it throws, the changes taken above are
        // lost, hence the full recomputation next time.
        ComputeRegions(opaque, exposure, whole ? nullptr : &changed);
    } catch (...) {
        fRegionsDirty = true;
        throw;
    }
}

void TGWWindow::DrawPending()
{
    TQRRect everything;
    everything.SetInverted();
    Update(true, everything);
    // Covers what the platform window itself still has to paint. Without deferred updates the call
    // above returns at once and all the drawing happens here.
    if (fPlatformWindow->NeedsUpdate())
        HandleUpdateEvent();
}

void TGWWindow::RecordDrawnPart(TGWLeafPart&, const TQRRect&) {}

void TGWBackBuffer::CopyPort(TQRPortPtr& out)
{
    if (!fPort) {
        TGWDesktopWindow* layer = GWGetLayerWindow();
        if (!layer)
            QRThrow(kQRErrInternal, kSource, __LINE__);
        try {
            // Fetched from the layer window at the first use and then kept; a failure leaves no
            // port behind, so the next call tries again.
            layer->CopyScreenSnapshotPort(fPort);
        } catch (...) {
            fPort = nullptr;
            throw;
        }
    }
    out = fPort;
}

void TGWBackBuffer::EndUpdate()
{
    // After the release the next CopyPort fetches a new port from the layer window.
    if (fReleaseAfterUpdate)
        fPort = nullptr;
}

void TGWBackBuffer::CopyToScreen(const TQRRect& rect, TQRPort& target)
{
    if (!fPort)
        return;
    TGWPortStateScope keep(*fPort.Get());
    // One rectangle serves as source and target, so origin and clip must not shift or cut it; the
    // scope above puts the port's own settings back.
    fPort->SetOrigin({0, 0});
    fPort->ResetClip();
    fPort->CopyBits(target, rect, rect, nullptr, false, false);
}

uint32 GWCountWindows() noexcept
{
    return uint32(Windows().size());
}

TGWWindow* GWGetWindowAt(uint32 index) noexcept
{
    // The index must be below GWCountWindows, and it holds only until a window is made or
    // destroyed.
    return Windows()[index];
}

void GWUpdateAllWindows()
{
    TQRRect everything;
    everything.SetInverted();
    // A window may close while another draws: walk a counted copy.
    std::vector<TQRCountedPtr<TGWWindow>> windows(Windows().begin(), Windows().end());
    for (TQRCountedPtr<TGWWindow>& window : windows)
        window->Update(true, everything);
}

void GWFreeWindowList() noexcept
{
    // Only the list is emptied: the windows live on, but can no longer be found through it.
    Windows().clear();
}

void GWRegisterWindowParts()
{
    GWRegisterPart<TGWWindow>("TGWWindow");
    GWRegisterPart<TGWDialog>("TGWDialog");
}
