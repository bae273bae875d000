/*
 * Moves and resizes a windoid while the mouse button is down. A mouse phase goes through
 * TrackPhase, where ComputeNewBounds turns the travel since the press into new bounds, and then
 * through Feedback, which sets those bounds and shows them. Travel is measured from the press and
 * not from the last step, so the start values and the start point must belong to the same moment.
 * The move tracker shows its steps live, as a translucent picture or as an inverted outline, and
 * falls back from picture to outline when drawing fails; the size tracker limits the extent and
 * the resize tracker also keeps to the screen.
 */
#include "GWWindoidTrackers.h"

#include "GWAlert.h"
#include "GWApplication.h"
#include "GWDesktopWindow.h"
#include "GWWindoidPart.h"
#include "GWWindow.h"
#include "QRBlitter.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QROffscreen.h"
#include "QRPixelMap.h"
#include "QRPlatformWindow.h"
#include "QRString.h"
#include "QRSystemServices.h"

#include <cstdlib>

namespace {

constexpr const char* kSource = "gwf\\GWWindoidPart";

// The drag keeps this far inside the usable rectangle and the monitors.
constexpr int32 kScreenMargin = 5;
// A docked windoid dragged this far without Control shows the undock hint.
constexpr int32 kUndockHintDistance = 20;
// The image mode's picture is drawn this transparent.
constexpr float kImageTransparency = 0.4f;

[[noreturn]] void ThrowInternal(int32 line)
{
    QRThrow(kQRErrInternal, kSource, line);
}

// Called inside constructor argument lists, so that a null windoid raises the internal error
// before a constructor body runs. The line handed in is the caller's, which makes the error point
// there.
TGWWindoidPart* Required(TGWWindoidPart* windoid, int32 line)
{
    if (!windoid)
        ThrowInternal(line);
    return windoid;
}

TGWLeafPart* TrackerView(TGWWindoidPart* windoid, bool inRoot)
{
    // C++ fixes no order for evaluating constructor arguments, so this may run before Required has
    // thrown. A null windoid must therefore get through here without being touched.
    if (!windoid)
        return nullptr;
    if (inRoot)
        return windoid->GetWindow();
    return windoid->GetParent();
}

// The result has to be in the coordinates of the view that TrackerView picks, so both must be
// given the same inRoot. Null is let through for the same reason as there.
TQRPoint TrackerPoint(TGWWindoidPart* windoid, const TQRPoint& point, bool inRoot)
{
    TQRPoint converted = point;
    if (!windoid)
        return converted;
    if (inRoot)
        windoid->LocalToRootPoint(converted);
    else
        windoid->LocalToParentPoint(converted);
    return converted;
}

// Hidden or shown again for the time of an outline drag by its shown flag alone: the activation
// of its layer stays with it, and a drawer does not toggle.
void ShowForOutline(TGWWindoidPart& windoid, bool shown)
{
    // Invalidated on both sides of the flag change: when hiding, the first call runs while the
    // windoid still counts as shown, and when showing, the second one does.
    windoid.Invalidate();
    windoid.GetPartInfo().shown = shown ? 1 : 0;
    if (TGWWindow* window = windoid.GetWindow())
        window->SetRegionsDirty();
    windoid.Invalidate();
}

bool LiveDrag()
{
    // Without an application there are no preferences to ask, and the drag counts as live.
    TGWApplication* application = GetApplication();
    return !application || application->GetPreferences().uiFlags.liveDrag;
}

bool ControlHeld()
{
    return QRKeyModifiers().control != 0;
}

// The windoid's window draws what is invalid.
void RedrawWindoid(TGWWindoidPart& windoid)
{
    if (TGWWindow* window = windoid.GetWindow())
        window->DrawPending();
}

IGWSkippableAlert*& SkippableAlert()
{
    // Handed out by reference so that GWSetSkippableAlert can assign through it. The pointer is
    // only borrowed: whoever sets it keeps the object alive until it is replaced.
    static IGWSkippableAlert* alert = nullptr;
    return alert;
}

} // namespace

int32 GWResizeCursorID(int32 edges) noexcept
{
    const bool vertical = (edges & (kGWEdgeTop | kGWEdgeBottom)) != 0;
    const bool horizontal = (edges & (kGWEdgeLeft | kGWEdgeRight)) != 0;
    if (vertical && horizontal) {
        // With a top edge the left edge decides, otherwise the right one, so opposite corners
        // share a cursor: top with left and bottom with right both give the diagonal, top with
        // right and bottom with left the anti-diagonal.
        const bool topLeft = (edges & kGWEdgeTop) ? (edges & kGWEdgeLeft) != 0 : (edges & kGWEdgeRight) != 0;
        return topLeft ? kGWCursorResizeDiagonal : kGWCursorResizeAntiDiagonal;
    }
    if (vertical)
        return kGWCursorResizeVertical;
    if (horizontal)
        return kGWCursorResizeHorizontal;
    return kQRCursorNoChange;
}

// Null takes the replacement away again, and GWShowAlertSkippable goes back to
// GWShowEntryAlertSkippable.
void GWSetSkippableAlert(IGWSkippableAlert* alert) noexcept
{
    SkippableAlert() = alert;
}

// The skip flag works both ways: set on entry, it suppresses the alert and the result is 0;
// otherwise it is passed on by reference, so the alert can set it for the next time.
int32 GWShowAlertSkippable(int32 kind, int16 listID, int32 index, bool& skip)
{
    if (skip)
        return 0;
    if (IGWSkippableAlert* alert = SkippableAlert())
        return alert->ShowAlertSkippable(kind, listID, index, skip);
    return GWShowEntryAlertSkippable(kind, listID, index, skip);
}

// ---- The base: the plain move ------------------------------------------------------------------

TGWWindoidTracker::TGWWindoidTracker(TGWWindoidPart* windoid, const TQRPoint& point, bool inRoot)
    : TGWTracker(kGWWindoidTrackerNumber, Required(windoid, __LINE__), false, false, nullptr,
                 TrackerView(windoid, inRoot), nullptr, TrackerPoint(windoid, point, inRoot), false),
      fWindoid(windoid)
{
    fOutlineRect.SetInverted();
    fStartBounds = WindoidBounds();
    // New bounds equal to the start bounds mean that a press and release without a move sets the
    // bounds the windoid already has.
    fNewBounds = fStartBounds;
    // Shown again however the drag ends.
    SetHidesCursor(true);
}

TGWWindoidTracker::~TGWWindoidTracker()
{
    // A drag outside outline mode needs nothing put back here. In outline mode the windoid is
    // marked as shown and drawn again even when the drag was broken off.
    if (!fOutlineMode || !fWindoid)
        return;
    try {
        ShowForOutline(*fWindoid.Get(), true);
        RedrawWindoid(*fWindoid.Get());
    } catch (...) {
        // A destructor cannot report; the next update draws the windoid.
    }
}

TQRRect TGWWindoidTracker::WindoidBounds() const
{
    TQRRect bounds;
    fWindoid->GetBoundsToParent(bounds);
    return bounds;
}

// Built from the size at the origin and then mapped, so the parent's coordinates play no part: 200
// by 100 starts as {0, 0, 200, 100}. Since it asks the windoid anew, calls before and after a
// bounds change can be compared.
TQRRect TGWWindoidTracker::WindoidScreenRect() const
{
    TQRPoint size;
    fWindoid->GetSize(size);
    TQRRect rect = {0, 0, size.x, size.y};
    fWindoid->LocalToScreenRect(rect);
    return rect;
}

TQRPoint TGWWindoidTracker::ViewToScreen(const TQRPoint& point) const
{
    TQRPoint screen = point;
    if (TGWLeafPart* view = GetView())
        view->LocalToScreenPoint(screen);
    return screen;
}

TGWCommand* TGWWindoidTracker::TrackMouse(int32 phase, TQRPoint&, TQRPoint&, TQRPoint& current, bool changed)
{
    const bool moved = TrackPhase(phase, current);
    // The begin and end phases count as changed even with the mouse at rest, because Feedback has
    // to run for them whatever the mouse did.
    Feedback(phase, moved, changed || phase != kGWTrackMove);
    return this;
}

// The result tells Feedback whether there is something to show. A refused move leaves the mouse
// point and the bounds of the last accepted step in place.
bool TGWWindoidTracker::TrackPhase(int32 phase, const TQRPoint& point)
{
    switch (phase) {
    case kGWTrackBegin:
        fStartMouse = point;
        fCurrentMouse = point;
        fNewBounds = fStartBounds;
        // Takes effect only if outline mode is already on when the begin phase gets here. The
        // resize tracker switches it on first and so hides the windoid; the move tracker does so
        // afterwards and leaves it on screen until the first step.
        if (fOutlineMode)
            ShowForOutline(*fWindoid.Get(), false);
        return true;
    case kGWTrackMove: {
        if (point == fStartMouse)
            return false;
        // Monitors are looked up in screen coordinates, while the point is in those of the view.
        // With the mouse on no monitor the step is refused.
        const TQRPoint screen = ViewToScreen(point);
        if (TGWDesktopWindow* layer = GWGetLayerWindow()) {
            TQRRect monitor;
            layer->GetMonitorRect(monitor, screen);
            if (monitor.IsEmpty())
                return false;
        }
        fCurrentMouse = point;
        ComputeNewBounds();
        return true;
    }
    // The end phase computes nothing from the release point: the last accepted move decides where
    // the windoid stays.
    default: return true;
    }
}

// Adds the whole travel to the start bounds, so skipped steps leave no error behind: pressed at x
// 40 and now at 55, a left of 100 becomes 115. A windoid with a bound edge keeps its start bounds.
void TGWWindoidTracker::ComputeNewBounds()
{
    fNewBounds = fStartBounds;
    if (fWindoid->GetEdgeBinding().IsAnyBound())
        return;
    fNewBounds.Offset(fCurrentMouse.x - fStartMouse.x, fCurrentMouse.y - fStartMouse.y);
}

void TGWWindoidTracker::ApplyNewBounds()
{
    TQRRect bounds = WindoidBounds();
    // The edge binding sees the present bounds beside the wanted ones and settles what is set.
    fWindoid->GetEdgeBinding().ApplyFixedEdges(bounds, fNewBounds);
    fWindoid->SetBounds(bounds, true, true);
}

void TGWWindoidTracker::Feedback(int32 phase, bool moved, bool changed)
{
    if (!moved || !changed)
        return;
    const TQRRect before = WindoidScreenRect();
    ApplyNewBounds();
    const TQRRect after = WindoidScreenRect();
    if (fOutlineMode && GWGetLayerWindow()) {
        TQRRect outline = fOutlineRect;
        // The outline follows what the windoid's edges really did on the screen, not the mouse, so
        // a limit met while setting the bounds shows in it too. If only the right edge went from
        // 400 to 412, only the outline's right grows by 12.
        outline.left += after.left - before.left;
        outline.top += after.top - before.top;
        outline.right += after.right - before.right;
        outline.bottom += after.bottom - before.bottom;
        // Nothing has been drawn yet at the begin phase, so nothing is erased there. At the end
        // phase an empty rectangle stands for the new outline, which leaves just the erasing.
        DrawOutline(phase == kGWTrackEnd ? TQRRect{0, 0, -1, -1} : outline, fOutlineRect, phase != kGWTrackBegin);
        fOutlineRect = outline;
        return;
    }
    RedrawWindoid(*fWindoid.Get());
}

// The pen inverts, so framing the same rectangle a second time brings the old pixels back. That
// works only if the old outline is exactly the one last drawn and nothing has painted over it
// since; callers must therefore record what they draw.
void TGWWindoidTracker::DrawOutline(const TQRRect& newOutline, const TQRRect& oldOutline, bool erase)
{
    TQRPortPtr port;
    GWGetScreenDrawingPort(port);
    if (!port)
        return;
    TQRPoint origin;
    port->GetOrigin(origin);
    // Outlines are drawn with the port's origin at zero; the origin found here is put back before
    // the flush.
    port->SetOrigin({0, 0});
    port->PenNormal();
    port->SetPen(kQRPenModeInvert, kQRPenDashed, 2, kQRBlack);
    if (!newOutline.IsEmpty())
        port->FrameRect(newOutline);
    if (erase && !oldOutline.IsEmpty())
        port->FrameRect(oldOutline);
    port->PenNormal();
    port->SetOrigin(origin);
    port->Flush(false);
}

// Needed after the windoid was placed outside the normal step: its bounds already include the
// travel so far, and without a new start point the next step would add that travel a second time.
void TGWWindoidTracker::RestartFromHere()
{
    fStartBounds = WindoidBounds();
    fNewBounds = fStartBounds;
    fStartMouse = fCurrentMouse;
}

// Gives the usable area in screen coordinates, 5 in from each side: {0, 0, 1000, 700} becomes {5,
// 5, 995, 695}. Without a layer window it is the zero rectangle.
TQRRect TGWWindoidTracker::UsableLimit()
{
    TGWDesktopWindow* layer = GWGetLayerWindow();
    if (!layer)
        return kQRZeroRect;
    TQRRect usable;
    layer->GetUsableRect(usable);
    layer->LocalToScreenRect(usable);
    usable.Inset(kScreenMargin, kScreenMargin);
    return usable;
}

TQRRect TGWWindoidTracker::FindLimit(const TQRRect& content, const TQRRect& startContent, const TQRRect& usableLimit,
                                     bool& usable)
{
    // Tells the caller which kind of limit it gets: true for the usable rectangle, false for a
    // plain monitor.
    usable = false;
    TGWDesktopWindow* layer = GWGetLayerWindow();
    if (!layer)
        return usableLimit;
    TQRRect monitor;
    // Three tries in order: the monitor under the new top left corner, the one under the corner at
    // the press, and at last the best monitor for the start rectangle, which is passed in and
    // overwritten with the answer.
    layer->GetMonitorRect(monitor, {content.left, content.top});
    if (monitor.IsEmpty())
        layer->GetMonitorRect(monitor, {startContent.left, startContent.top});
    if (monitor.IsEmpty()) {
        monitor = startContent;
        layer->GetBestMonitorRect(monitor);
    }
    // Intersect changes the rectangle it is called on, so it works on a copy; the whole monitor is
    // still needed below if the two do not meet.
    TQRRect overlap = monitor;
    if (overlap.Intersect(usableLimit)) {
        usable = true;
        return usableLimit;
    }
    // The top gets no margin here: a monitor of {1000, 0, 1800, 600} gives {1005, 0, 1795, 595}.
    monitor.left += kScreenMargin;
    monitor.right -= kScreenMargin;
    monitor.bottom -= kScreenMargin;
    return monitor;
}

// ---- Size trackers -----------------------------------------------------------------------------

TGWWindoidSizeTracker::TGWWindoidSizeTracker(TGWWindoidPart* windoid, const TQRPoint& point, int32 edges,
                                             bool inRoot, const TQRPoint& minimum, const TQRPoint& maximum)
    : TGWWindoidTracker(windoid, point, inRoot), fEdges(edges), fMinimum(minimum), fMaximum(maximum)
{
}

namespace {

// One axis of the size limits: the moving edge is put back so that the extent fits.
void LimitExtent(int32& low, int32& high, int32 extent, bool lowMoves, bool highMoves)
{
    // The edge that is not dragged stays put: low 100, high 130 and extent 50 give low 80 if the
    // low edge moves, or high 150 if the high one does. If neither moves, the extent stays as it
    // is.
    if (lowMoves)
        low = high - extent;
    else if (highMoves)
        high = low + extent;
}

} // namespace

void TGWWindoidSizeTracker::ComputeNewBounds()
{
    TQRRect bounds = GetStartBounds();
    const int32 dh = GetCurrentMouse().x - GetStartMouse().x;
    const int32 dv = GetCurrentMouse().y - GetStartMouse().y;
    // Only the dragged edges take the travel; a corner has two of them, and the opposite edges
    // stay as anchors.
    if (fEdges & kGWEdgeTop)
        bounds.top += dv;
    if (fEdges & kGWEdgeBottom)
        bounds.bottom += dv;
    if (fEdges & kGWEdgeLeft)
        bounds.left += dh;
    if (fEdges & kGWEdgeRight)
        bounds.right += dh;
    const bool left = (fEdges & kGWEdgeLeft) != 0;
    const bool right = (fEdges & kGWEdgeRight) != 0;
    const bool top = (fEdges & kGWEdgeTop) != 0;
    const bool bottom = (fEdges & kGWEdgeBottom) != 0;
    // No maximum is written (0, 0); one below the minimum switches both limits off.
    const bool noMaximum = fMaximum.x == 0 && fMaximum.y == 0;
    if (!noMaximum && (fMaximum.x < fMinimum.x || fMaximum.y < fMinimum.y)) {
        SetNewBounds(bounds);
        return;
    }
    // The minimum can go first because a maximum that is in force is no smaller. With a minimum
    // width of 100, dragging the left edge of 0 to 300 as far as 250 leaves 50, so left goes back
    // to 200.
    if (bounds.Width() < fMinimum.x)
        LimitExtent(bounds.left, bounds.right, fMinimum.x, left, right);
    if (bounds.Height() < fMinimum.y)
        LimitExtent(bounds.top, bounds.bottom, fMinimum.y, top, bottom);
    if (!noMaximum) {
        if (bounds.Width() > fMaximum.x)
            LimitExtent(bounds.left, bounds.right, fMaximum.x, left, right);
        if (bounds.Height() > fMaximum.y)
            LimitExtent(bounds.top, bounds.bottom, fMaximum.y, top, bottom);
    }
    SetNewBounds(bounds);
}

namespace {

TQRPoint MinimumOf(TGWWindoidPart* windoid)
{
    // One rectangle carries both limits: left and top are the smallest width and height, right and
    // bottom the largest. A null windoid may reach this before the base constructor, hence the
    // check.
    const TQRRect& limits = Required(windoid, __LINE__)->GetWindowInfo().sizeLimits;
    return {limits.left, limits.top};
}

TQRPoint MaximumOf(TGWWindoidPart* windoid)
{
    const TQRRect& limits = Required(windoid, __LINE__)->GetWindowInfo().sizeLimits;
    return {limits.right, limits.bottom};
}

} // namespace

TGWWindoidResizeTracker::TGWWindoidResizeTracker(TGWWindoidPart* windoid, const TQRPoint& point, int32 edges,
                                                 bool inRoot)
    : TGWWindoidSizeTracker(windoid, point, edges, inRoot, MinimumOf(windoid), MaximumOf(windoid))
{
}

void TGWWindoidResizeTracker::MarkFinal()
{
    TGWWindoidSizeTracker::MarkFinal();
    // Closes what WillResize opened at the begin phase, once the base has marked the command
    // final.
    if (TGWWindoidPart* windoid = GetWindoid())
        windoid->Resized();
}

bool TGWWindoidResizeTracker::TrackPhase(int32 phase, const TQRPoint& point)
{
    if (phase == kGWTrackBegin) {
        TGWWindoidPart& windoid = *GetWindoid();
        // Comes before the measuring below, so that the start values include whatever this call
        // changes on the windoid.
        windoid.WillResize();
        windoid.GetFrameRect(fStartContent);
        if (!LiveDrag() && GWGetLayerWindow()) {
            // Must be on before the base handles the begin phase, which hides the windoid only in
            // outline mode.
            SetOutlineMode(true);
            TQRRect outline = fStartContent;
            if (TGWWindow* window = windoid.GetWindow()) {
                window->ScreenToLocalRect(outline);
                SetOutlineRect(outline);
            }
        }
        // The windoid's own rectangle and its frame rectangle differ by these four insets, kept
        // for the whole drag. With {100, 100, 400, 300} around {104, 120, 396, 296} they are 4,
        // 20, 4 and 4.
        const TQRRect frame = WindoidScreenRect();
        fInsetLeft = fStartContent.left - frame.left;
        fInsetTop = fStartContent.top - frame.top;
        fInsetRight = frame.right - fStartContent.right;
        fInsetBottom = frame.bottom - fStartContent.bottom;
        fLimit = UsableLimit();
    }
    return TGWWindoidSizeTracker::TrackPhase(phase, point);
}

void TGWWindoidResizeTracker::ComputeNewBounds()
{
    TGWWindoidSizeTracker::ComputeNewBounds();
    TGWWindoidPart& windoid = *GetWindoid();
    // Without a layer window there are no monitors to keep to.
    if (!windoid.GetConstrainToScreen() || !GWGetLayerWindow())
        return;
    // The new bounds are in the parent; the content and the limit on the screen.
    TQRRect bounds = GetNewBounds();
    const TQRRect start = GetStartBounds();
    // Rebuilds the windoid's screen rectangle as it was at the press; by now the windoid itself
    // may have moved. Less the start bounds it gives the shift from parent to screen: 460 on the
    // screen and 60 in the parent make dx 400, so a new left of 80 with an inset of 4 puts the
    // content at 484.
    const TQRRect startScreen = {fStartContent.left - fInsetLeft, fStartContent.top - fInsetTop,
                                 fStartContent.right + fInsetRight, fStartContent.bottom + fInsetBottom};
    const int32 dx = startScreen.left - start.left;
    const int32 dy = startScreen.top - start.top;
    TQRRect content = {bounds.left + dx + fInsetLeft, bounds.top + dy + fInsetTop, bounds.right + dx - fInsetRight,
                       bounds.bottom + dy - fInsetBottom};
    bool usable = false;
    const TQRRect limit = FindLimit(content, fStartContent, fLimit, usable);
    windoid.ConstrainMove(content, limit, usable);
    // The constraint may shift the whole rectangle, but only dragged edges take its result, so the
    // anchored ones cannot creep. The sum is the one above in reverse: 484 less 4 less 400 is 80.
    const int32 edges = GetEdges();
    if (edges & kGWEdgeTop)
        bounds.top = content.top - fInsetTop - dy;
    if (edges & kGWEdgeLeft)
        bounds.left = content.left - fInsetLeft - dx;
    if (edges & kGWEdgeBottom)
        bounds.bottom = content.bottom + fInsetBottom - dy;
    if (edges & kGWEdgeRight)
        bounds.right = content.right + fInsetRight - dx;
    SetNewBounds(bounds);
}

// ---- The move tracker --------------------------------------------------------------------------

TGWWindoidMoveTracker::TGWWindoidMoveTracker(TGWWindoidPart* windoid, const TQRPoint& point)
    : TGWWindoidTracker(windoid, point, true)
{
    fImageRect.SetInverted();
    // Nothing in the tree asks to be drawn live: the picture may stand in for it.
    fImageMode = true;
    SetConstrain(true);
    // The base constructor has already thrown for a null windoid, so it can be used directly here.
    windoid->GetFrameRect(fStartContent);
    fNewContent = fStartContent;
}

TGWWindoidMoveTracker::~TGWWindoidMoveTracker()
{
    DropImage();
}

// Both go together: a missing snapshot makes the next picture step start afresh, and a missing
// background makes SaveBackground allocate one to the window's size at that time.
void TGWWindoidMoveTracker::DropImage() noexcept
{
    fSnapshot = nullptr;
    fBackground = nullptr;
}

// Keeps a docked windoid sliding along its side: 1 and 3 hold y, 2 and 4 hold x, and Control lifts
// the hold. On side 1 with the anchor at (50, 20), the point (90, 35) becomes (90, 20). The result
// is true only if the point was changed.
bool TGWWindoidMoveTracker::ConstrainPoint(int32, const TQRPoint& anchor, const TQRPoint&, TQRPoint& point, bool)
{
    TGWWindoidPart* windoid = Required(GetWindoid(), __LINE__);
    if (ControlHeld())
        return false;
    switch (windoid->GetDockSideValue()) {
    case 1:
    case 3:
        if (point.y == anchor.y)
            return false;
        point.y = anchor.y;
        return true;
    case 2:
    case 4:
        if (point.x == anchor.x)
            return false;
        point.x = anchor.x;
        return true;
    default: return false;
    }
}

bool TGWWindoidMoveTracker::TrackPhase(int32 phase, const TQRPoint& point)
{
    const bool moved = TGWWindoidTracker::TrackPhase(phase, point);
    // Only accepted moves count, not the begin phase, which also returns true. EndFeedback uses
    // this to tell a drag from a click.
    if (phase == kGWTrackMove && moved)
        fMouseMoved = true;
    if (phase == kGWTrackBegin && !LiveDrag()) {
        // Switched on after the base has handled the press, so the windoid is not hidden yet.
        SetOutlineMode(true);
        fImageMode = false;
    }
    return moved;
}

void TGWWindoidMoveTracker::ComputeNewBounds()
{
    const int32 dx = GetCurrentMouse().x - GetStartMouse().x;
    const int32 dy = GetCurrentMouse().y - GetStartMouse().y;
    // Two rectangles travel together: the content on the screen, which the constraint works on,
    // and the bounds in the parent.
    fNewContent = fStartContent;
    fNewContent.Offset(dx, dy);
    TQRRect bounds = GetStartBounds();
    bounds.Offset(dx, dy);
    SetNewBounds(bounds);
    TGWWindoidPart& windoid = *GetWindoid();
    // Without a layer window there are no monitors to keep to.
    if (!windoid.GetConstrainToScreen() || !GWGetLayerWindow())
        return;
    bool usable = false;
    const TQRRect limit = FindLimit(fNewContent, fStartContent, fLimit, usable);
    windoid.ConstrainMove(fNewContent, limit, usable);
    // The bounds repeat the travel the content was left with: if the mouse went 300 to the right
    // but the limit allowed 220, they move 220.
    bounds = GetStartBounds();
    bounds.Offset(fNewContent.left - fStartContent.left, fNewContent.top - fStartContent.top);
    SetNewBounds(bounds);
}

void TGWWindoidMoveTracker::Feedback(int32 phase, bool moved, bool changed)
{
    switch (phase) {
    case kGWTrackBegin: BeginFeedback(); break;
    case kGWTrackMove:
        if (moved && changed)
            StepFeedback();
        break;
    default: EndFeedback(fMouseMoved); break;
    }
}

void TGWWindoidMoveTracker::MakeSnapshot(TQRCountedPtr<TQROffscreen>& out)
{
    GetWindoid()->RenderToOffscreen(false, out);
}

void TGWWindoidMoveTracker::RedrawWithoutWindoid(const TQRRect& screenArea)
{
    TGWDesktopWindow* layer = GWGetLayerWindow();
    if (!layer)
        ThrowInternal(__LINE__);
    TQRPortPtr port;
    layer->CopyDrawingPort(port);
    if (!port)
        ThrowInternal(__LINE__);
    TGWWindoidPart& windoid = *GetWindoid();
    TQRRect area = screenArea;
    layer->ScreenToLocalRect(area);
    // The shown flag itself, so that the layer's activation stays as it is.
    TGWPartInfo& info = windoid.GetPartInfo();
    // The old value is kept and put back, rather than a plain 1, so a windoid that was hidden
    // stays hidden.
    const uint8 shown = info.shown;
    info.shown = 0;
    // A guard, so that the flag comes back even if the update throws. It marks the regions dirty
    // but invalidates nothing, and so does not itself ask for the windoid to be drawn again.
    struct TShowAgain {
        TGWDesktopWindow& layer;
        TGWWindoidPart& windoid;
        uint8 shown;
        ~TShowAgain()
        {
            windoid.GetPartInfo().shown = shown;
            layer.SetRegionsDirty();
        }
    } showAgain{*layer, windoid, shown};
    layer->SetRegionsDirty();
    layer->InvalidateRect(area);
    // Set before the update, since one that fails halfway may already have wiped the windoid;
    // EndFeedback then still redraws it.
    fDrawnWithout = true;
    layer->Update(true, area);
}

void TGWWindoidMoveTracker::StartImage()
{
    try {
        // The order matters: the background may be saved only once the windoid is gone from the
        // pixels, or DrawImage would bring it back at the old place on each step.
        RedrawWithoutWindoid(fStartScreen);
        SaveBackground();
        MakeSnapshot(fSnapshot);
        if (!fSnapshot || !fSnapshot->GetPixelMap())
            ThrowInternal(__LINE__);
    } catch (const TQRException&) {
        FallBackToOutline();
    }
}

// The picture's last rectangle is kept on purpose: with fFirstStep set, DrawMoveOutline has the
// layer redrawn there too, which removes the picture from the screen.
void TGWWindoidMoveTracker::FallBackToOutline() noexcept
{
    DropImage();
    fImageMode = false;
    SetOutlineMode(true);
    SetOutlineRect(TQRRect{0, 0, -1, -1});
    fFirstStep = true;
}

void TGWWindoidMoveTracker::BeginFeedback()
{
    TGWWindoidPart& windoid = *GetWindoid();
    windoid.WillMove();
    // Measured again after WillMove, replacing the constructor's values, so that the drag starts
    // from what that call leaves.
    fStartScreen = WindoidScreenRect();
    windoid.GetFrameRect(fStartContent);
    fNewContent = fStartContent;
    fLimit = UsableLimit();
    const TQRWindowInfo& info = windoid.GetWindowInfo();
    const bool dockedWithDocking = info.dockable != 0 && info.docked != 0;
    // The layer is drawn without the windoid at the first step, not at the press: a click
    // that does not drag leaves the screen alone.
    if (!LiveDrag()) {
        SetOutlineRect(TQRRect{0, 0, -1, -1});
        fFirstStep = true;
        return;
    }
    // The picture needs a layer window to be drawn on, and a windoid that starts out docked is
    // redrawn live instead.
    fImageMode = fImageMode && !dockedWithDocking && GWGetLayerWindow();
}

// True lets the step go on to move the windoid; false ends it, because docking or undocking took
// its place.
bool TGWWindoidMoveTracker::Dock()
{
    TGWWindoidPart& windoid = *GetWindoid();
    if (!windoid.GetWindowInfo().dockable || !GWGetLayerWindow())
        return true;
    TQRRect candidate = fStartContent;
    // Uses the bare mouse travel and not the constrained content, so the limit at the screen edge
    // cannot keep the windoid from reaching a dock side.
    candidate.Offset(GetCurrentMouse().x - GetStartMouse().x, GetCurrentMouse().y - GetStartMouse().y);
    const int32 side = windoid.GetDockSide(candidate);
    const bool docked = windoid.GetDockSideValue() != 0;
    if (ControlHeld()) {
        if (side != 0 && !docked) {
            const bool ok = windoid.Dock(side);
                    if (ok) {
                DropImage();
                fImageMode = false;
            }
            return false;
        }
        if (side == 0 && docked && windoid.Undock()) {
            // Undocking leaves the windoid off the mouse, so the bounds are computed and set at
            // once for the present point.
            ComputeNewBounds();
            windoid.SetFrameRect(fNewContent, false, true);
            if (!IsOutlineMode())
                RedrawWindoid(windoid);
            // Start point, start bounds and start content are all taken anew at this position,
            // since ComputeNewBounds applies one travel to both rectangles.
            RestartFromHere();
            windoid.GetFrameRect(fStartContent);
            fNewContent = fStartContent;
            fStartScreen = WindoidScreenRect();
            // The next step takes a new picture.
            fImageMode = !IsOutlineMode() && LiveDrag();
            return false;
        }
        return true;
    }
    if (docked) {
        const TQRPoint& start = GetStartMouse();
        const TQRPoint& now = GetCurrentMouse();
        // Either axis is enough, in either direction: 20 stays silent, 21 asks.
        if (std::abs(now.x - start.x) > kUndockHintDistance || std::abs(now.y - start.y) > kUndockHintDistance)
            ShowUndockHint();
    }
    return true;
}

void TGWWindoidMoveTracker::ShowUndockHint()
{
    TGWApplication* application = GetApplication();
    bool skip = application && application->GetPreferences().settings.dockingHintSkipped;
    // Once a drag: every further step would ask again.
    if (skip || fHintShown)
        return;
    // Set before the alert runs, so that steps arriving while it is open, or after it failed, do
    // not ask again.
    fHintShown = true;
    QRShowCursor();
    // The drag hides the cursor, but the alert needs it; the guard hides it again even if the
    // alert throws.
    struct THideAgain {
        ~THideAgain() { QRHideCursor(); }
    } hideAgain;
    GWShowAlertSkippable(0, kGWDockingStrings, kGWDockingHint, skip);
    if (application)
        application->GetPreferences().settings.dockingHintSkipped = skip;
}

void TGWWindoidMoveTracker::StepFeedback()
{
    if (!Dock())
        return;
    // The picture is made at the first real step. It must come before the modes are read below,
    // because a failure in it turns picture mode into outline mode.
    if (fImageMode && !fSnapshot)
        StartImage();
    TGWWindoidPart& windoid = *GetWindoid();
    // A live drag redraws the windoid where it goes; the picture and the outline leave the
    // layer window's buffer as it is, except along a dock side.
    const bool live = !fImageMode && !IsOutlineMode();
    windoid.SetFrameRect(fNewContent, live || windoid.GetDockSideValue() != 0, true);
    if (fImageMode) {
        // Drawing reads the windoid's new place, so the frame is set first. If it fails, control
        // falls through to the outline branch and this step is shown all the same.
        try {
            DrawImage();
            return;
        } catch (const TQRException&) {
            FallBackToOutline();
        }
    }
    if (IsOutlineMode()) {
        DrawMoveOutline();
        return;
    }
    RedrawWindoid(windoid);
}

namespace {

// The pixels the layer window shows: its platform window's own port.
TQRPixelMap& WindowPixels(TGWDesktopWindow& layer, TQRPortPtr& port)
{
    // The caller supplies the port pointer and so holds the port for as long as it uses the
    // pixels.
    TQRPixelMap* pixels = nullptr;
    if (TQRPlatformWindowBase* window = layer.GetPlatformWindow())
        window->CopyPort(port);
    if (port)
        port->GetPixelMap(pixels);
    if (!pixels)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    return *pixels;
}

} // namespace

void TGWWindoidMoveTracker::SaveBackground()
{
    TGWDesktopWindow* layer = GWGetLayerWindow();
    if (!layer)
        ThrowInternal(__LINE__);
    TQRPortPtr port;
    const TQRPixelMap& pixels = WindowPixels(*layer, port);
    // Allocated once and reused until DropImage. It is as large as the window's pixels, so one
    // rectangle fits both and DrawImage can pass the same one as source and target.
    if (!fBackground) {
        fBackground.Adopt(QRNewOffscreen(pixels.width, pixels.height, 32, 0, 0, true, false));
        if (!fBackground || !fBackground->IsCreated() || !fBackground->GetPixelMap())
            ThrowInternal(__LINE__);
    }
    if (!TQRBlitter().CopyPixels(*fBackground->GetPixelMap(), nullptr, pixels, nullptr, false, false))
        ThrowInternal(__LINE__);
}

void TGWWindoidMoveTracker::DrawImage()
{
    TGWDesktopWindow* layer = GWGetLayerWindow();
    if (!layer || !fSnapshot || !fSnapshot->GetPixelMap() || !fBackground)
        ThrowInternal(__LINE__);
    TQRPortPtr port;
    TQRPixelMap& pixels = WindowPixels(*layer, port);
    // The desktop comes back where the picture was, then the picture goes where the windoid is.
    if (!fImageRect.IsEmpty())
        TQRBlitter().CopyPixels(pixels, &fImageRect, *fBackground->GetPixelMap(), &fImageRect, false, false);
    TQRRect image = WindoidScreenRect();
    layer->ScreenToLocalRect(image);
    TQRBlitter translucent;
    translucent.transparency = kImageTransparency;
    const TQRPixelMap& picture = *fSnapshot->GetPixelMap();
    translucent.CopyPixels(pixels, &image, picture, nullptr, false, true);
    port->Flush(false);
    // Remembered in the layer window's coordinates: the next step restores the background here,
    // and EndFeedback invalidates it.
    fImageRect = image;
}

void TGWWindoidMoveTracker::DrawMoveOutline()
{
    TGWWindoidPart& windoid = *GetWindoid();
    TGWDesktopWindow* layer = GWGetLayerWindow();
    TQRRect outline;
    windoid.GetFrameRect(outline);
    if (TGWWindow* window = windoid.GetWindow())
        window->ScreenToLocalRect(outline);
    if (fFirstStep && layer) {
        // The windoid's pixels, or the picture that stood for it, go first.
        TQRRect area = fStartScreen;
        if (!fImageRect.IsEmpty()) {
            TQRRect image = fImageRect;
            layer->LocalToScreenRect(image);
            area.Union(image);
        }
        // The layer is redrawn before the outline goes on; painting over an inverted outline would
        // make its later erasing invert fresh pixels.
        RedrawWithoutWindoid(area);
        fFirstStep = false;
    }
    // Erasing can be asked for even at the first step, because DrawOutline passes over an empty
    // old outline.
    DrawOutline(outline, GetOutlineRect(), true);
    SetOutlineRect(outline);
}

void TGWWindoidMoveTracker::EndFeedback(bool moved)
{
    TGWWindoidPart& windoid = *GetWindoid();
    // The outline goes first, while the pixels under it are still the ones it inverted.
    if (IsOutlineMode() && !GetOutlineRect().IsEmpty()) {
        DrawOutline(TQRRect{0, 0, -1, -1}, GetOutlineRect(), true);
        SetOutlineRect(TQRRect{0, 0, -1, -1});
    }
    windoid.Moved();
    if (moved || fDrawnWithout) {
        TQRCountedPtr<TGWLeafPart> shadow;
        windoid.CopyShadowIfEnabled(shadow);
        if (shadow) {
            TQRPoint size;
            windoid.GetSize(size);
            const TQRRect local = {0, 0, size.x, size.y};
            shadow->ParentResized(local, local, true);
        }
        if (IsOutlineMode()) {
            TQRPoint size;
            windoid.GetSize(size);
            // One pixel more on all sides than the windoid: 200 by 100 gives {-1, -1, 201, 101}.
            TQRRect grown = {-1, -1, size.x + 1, size.y + 1};
            windoid.InvalidateRect(grown);
        } else {
            windoid.Invalidate();
        }
        // The picture was put straight into the window's pixels, so its last place has to be
        // invalidated before the redraw to be painted over.
        if (TGWDesktopWindow* layer = GWGetLayerWindow())
            if (!fImageRect.IsEmpty())
                layer->InvalidateRect(fImageRect);
        RedrawWindoid(windoid);
    }
    if (!LiveDrag())
        windoid.SetShown(true, true);
}
