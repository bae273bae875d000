/*
 * Implements the windows of the framework: their settings in the part stream, their place on the
 * screen, their saved state, activation, closing and drawing. On opening, PlaceOnOpen restores the
 * saved state and then applies placement, centring, staggering and the screen check in that order.
 * A close command passes through CanClose and RequestClose to a posted command, whose Close saves
 * the state and whose Destroy ends in Detach. The window list, the work area and the stagger
 * position are shared by all windows. Frame rectangles are in screen coordinates and bounds in the
 * parent's, so much of the code converts between them.
 */
#include "GWBaseWindow.h"

#include "GWApplication.h"
#include "GWApplicationInterface.h"
#include "GWFrameworkServices.h"
#include "GWMenuBar.h"
#include "GWOwner.h"
#include "GWMessages.h"
#include "GWPortState.h"
#include "GWTabBehavior.h"
#include "GWToolTipWindow.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRMenu.h"
#include "QRMenuBase.h"
#include "QRPlatformEvent.h"
#include "QRScreenList.h"
#include "QRStream.h"
#include "QRToken.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr const char* kSource = "gwf\\GWBaseWindow";

// The first command number of the menus a window installs.
constexpr int32 kMenuBarBase = 10000;
// The wash over inactive document windows.
constexpr TQRRGB48 kDocumentWash = {0xDDDD, 0xDDDD, 0xDDDD};
constexpr float kDocumentWashTransparency = 0.4f;

// Front window first.
std::vector<TGWBaseWindow*>& BaseWindows()
{
    // The list holds plain pointers and owns nothing; a window has to be taken off before it dies,
    // which Detach and the destructor both see to.
    static std::vector<TGWBaseWindow*> windows;
    return windows;
}

void Unlist(TGWBaseWindow* window)
{
    std::vector<TGWBaseWindow*>& windows = BaseWindows();
    // A window that is not listed changes nothing, so a second call for the same window does no
    // harm.
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

bool IsInverted(const TQRRect& rect)
{
    // Inverted stands for "no rectangle": a work area not yet worked out, or a point that lies on
    // no monitor. A merely empty rectangle, with equal edges, does not count.
    return rect.left > rect.right || rect.top > rect.bottom;
}

TQRRect InvertedRect()
{
    TQRRect rect;
    rect.SetInverted();
    return rect;
}

TQRRect& WorkArea()
{
    static TQRRect area = InvertedRect();
    return area;
}

// While this is false, ReadState still reads saved bounds but does not apply them.
bool gRestorePositions = true;

// The origin is where the present diagonal of windows began, and next is the position to hand out.
// Both are empty until the first request, and the origin stays empty if there is no layer window
// then.
struct TStagger {
    std::optional<TQRPoint> origin;
    std::optional<TQRPoint> next;
};

TStagger& StaggerState()
{
    static TStagger stagger;
    return stagger;
}

std::vector<int32>& DrawErrors()
{
    static std::vector<int32> errors;
    return errors;
}

// The layer window's usable rectangle in its coordinates, else the whole platform desktop.
void UsableRect(TQRRect& out)
{
    if (!GWFrameworkServices().GetLayerUsableRect(out))
        QRGetDesktopRect(out, true);
}

void LayerLocalToScreenRect(TQRRect& rect)
{
    TQRPoint topLeft = {rect.left, rect.top};
    TQRPoint bottomRight = {rect.right, rect.bottom};
    GWFrameworkServices().LayerLocalToScreen(topLeft);
    GWFrameworkServices().LayerLocalToScreen(bottomRight);
    rect.SetFromPoints(topLeft, bottomRight);
}

void MonitorRectAt(const TQRPoint& screenPoint, TQRRect& out)
{
    GWFrameworkServices().GetLayerMonitorRect(screenPoint, out);
}

// Where the strip rules put an edge: a window smaller than the strip is centred in it.
int32 StripStart(int32 workEdge, int32 strip, int32 extent)
{
    // With the work edge at 100 and a strip of 75, an extent of 55 starts at 25 + 10 = 35 and so
    // has 10 free on either side. An extent of 200 starts at -100 and ends exactly at the work
    // edge.
    return extent < strip ? workEdge - strip + (strip - extent) / 2 : workEdge - extent;
}

// Hands every field of the state block to the window.
class TStateBlockReader final : public TQRTokenHandler {
public:
    explicit TStateBlockReader(TGWBaseWindow& window) : fWindow(window) {}
    void ReadTag(TQRFourCC tag, TQRStream& stream) override { fWindow.ReadState(tag, stream); }

private:
    TGWBaseWindow& fWindow;
};

bool ReadFlag(TQRStream& stream)
{
    bool value = TokenReadBoolean(stream);
    TokenCheckValue(stream);
    return value;
}

bool IsInside(TGWLeafPart* part, TGWLeafPart* ancestor, TGWLeafPart* stop)
{
    // A part counts as inside itself. A null part gives false, and the walk ends before it looks
    // at the stop part.
    for (TGWLeafPart* p = part; p && p != stop; p = p->GetParent())
        if (p == ancestor)
            return true;
    return false;
}

} // namespace

TGWBaseWindow::TGWBaseWindow() : fOwner(GetCurrentOwner())
{
    AddBehavior(std::make_unique<TGWTabBehavior>(true));
    // AfterRead registers again; the second call finds the window listed and does nothing.
    GWRegisterBaseWindow(this);
    if (fOwner)
        SetNextHandler(fOwner.Get());
}

TGWBaseWindow::~TGWBaseWindow()
{
    Unlist(this);
}

void TGWBaseWindow::SetWindowInfo(const TQRWindowInfo& info)
{
    fInfo = info;
    // SetTitle later changes only the title, so the base title goes on holding the one the window
    // started with.
    if (fInfo.baseTitle.GetByteLength() == 0)
        fInfo.baseTitle.Assign(fInfo.title);
    fPlaced = false;
    WindowInfoChanged();
}

void TGWBaseWindow::SetGrowStyle(int32 style)
{
    fInfo.growStyle = style;
    WindowInfoChanged();
}

void TGWBaseWindow::SetClkS(bool clickThrough)
{
    fInfo.clickFlag = clickThrough;
    WindowInfoChanged();
}

void TGWBaseWindow::SetWindowType(int32 type)
{
    fInfo.windowType = type;
    WindowInfoChanged();
}

int32 TGWBaseWindow::GetSizeState()
{
    return fInfo.sizeState;
}

void TGWBaseWindow::SetSizeState(int32 state, bool invalidate)
{
    fInfo.sizeState = state;
    WindowInfoChanged();
    if (invalidate)
        Invalidate();
}

// The setters call this after they change fInfo; at this level there is nothing to do. SetBounds
// updates fInfo.bounds without calling it.
void TGWBaseWindow::WindowInfoChanged() {}

bool TGWBaseWindow::FitsToWorkArea()
{
    return IsDocumentWindow();
}

void TGWBaseWindow::CopyOwner(TQRCountedPtr<TGWOwner>& out) const
{
    out = fOwner;
}

void TGWBaseWindow::SetOwner(TGWOwner* owner)
{
    fOwner = owner;
    SetNextHandler(owner);
}

TGWOwner* TGWBaseWindow::GetStateOwner()
{
    // The state can be kept by the application's owner in place of the window's own. Either may be
    // missing, so callers must check for null.
    if (fStateKeptByApplication) {
        IGWApplication* application = GWGetCurrentApplication();
        return application ? application->GetApplicationOwner() : nullptr;
    }
    return fOwner.Get();
}

int32 TGWBaseWindow::KeepsState()
{
    // The key doubles as the answer: 0 means that no state is saved or restored.
    return fStateKey;
}

// ---- Saved state ---------------------------------------------------------------------------

void TGWBaseWindow::WriteStateBlock(TQRStream& stream)
{
    TokenBeginBlock(stream, kGWTagStateBlock);
    WriteState(stream);
    TokenEndBlock(stream);
}

void TGWBaseWindow::ReadStateBlock(TQRStream& stream)
{
    // The reader sends each field of the block back to ReadState, which handles the tags one at a
    // time.
    TStateBlockReader(*this).ReadBlock(stream);
}

void TGWBaseWindow::ParentToScreenRect(TQRRect& rect)
{
    if (!GetParent())
        return;
    TQRRect bounds;
    GetBoundsToParent(bounds);
    // Taking off the window's own corner turns parent coordinates into local ones, which can then
    // go to the screen: for a window at 50,40 the parent point 60,60 becomes 10,20.
    // ScreenToParentRect runs the same steps backwards.
    rect.Offset(-bounds.left, -bounds.top);
    LocalToScreenRect(rect);
}

void TGWBaseWindow::ScreenToParentRect(TQRRect& rect)
{
    if (!GetParent())
        return;
    ScreenToLocalRect(rect);
    TQRRect bounds;
    GetBoundsToParent(bounds);
    rect.Offset(bounds.left, bounds.top);
}

void TGWBaseWindow::WriteState(TQRStream& stream)
{
    TQRRect frame;
    GetFrameRect(frame);
    ScreenToParentRect(frame);
    // The bounds go out ahead of the placement flags, so on reading they are restored first and
    // the flags no longer cause a placement.
    TokenWriteRect(stream, kGWTagStateBounds, frame);
    if (fPlacementFlags != 0)
        TokenWriteLong(stream, kGWTagPlacementFlags, fPlacementFlags);
    if (fPlacementOffset.x != 0 || fPlacementOffset.y != 0)
        TokenWritePoint(stream, kGWTagPlacementOffset, fPlacementOffset);
}

void TGWBaseWindow::ReadState(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kGWTagStateBounds: {
        TQRRect saved;
        // The rectangle is read even if it will not be used, so that the stream moves past it.
        TokenReadRect(stream, saved);
        if (!gRestorePositions || fSavedBoundsRestored)
            break;
        TQRRect frame;
        GetFrameRect(frame);
        // The window is turned before the saved frame is set if one shape is wide and the other is
        // not: saved bounds of 300 by 200 turn a frame of 200 by 300. A square counts as not wide.
        bool savedLandscape = saved.Height() < saved.Width();
        if (GetPartInfo().swapOrientation && savedLandscape != (frame.Height() < frame.Width()))
            SwapBounds();
        ParentToScreenRect(saved);
        SetFrameRect(saved, true, true);
        fSavedBoundsRestored = true;
        // Flags that came earlier in the block may have asked for a placement, which would move
        // the window off its restored bounds.
        fPendingPlacement = 0;
        break;
    }
    case kGWTagPlacementFlags:
        // The flags are kept even when the bounds win, so that WriteState can write them again.
        fPlacementFlags = TokenReadLong(stream);
        TokenCheckValue(stream);
        if (!fSavedBoundsRestored)
            fPendingPlacement = fPlacementFlags;
        break;
    case kGWTagPlacementOffset: TokenReadPoint(stream, fPlacementOffset); break;
    // Skipping a field with an unknown tag leaves the stream at the next one.
    default: TokenSkipBlock(stream); break;
    }
}

// ---- Placement -----------------------------------------------------------------------------

void TGWBaseWindow::PlaceOnOpen()
{
    // The steps build on each other, and a later one can override an earlier one. Restored bounds
    // cancel the pending placement but not centring or staggering, which depend on their own
    // flags.
    if (KeepsState() != 0) {
        if (TGWOwner* owner = GetStateOwner())
            owner->RestoreWindowState(this);
    }
    if (fPendingPlacement != 0)
        ApplyPlacement();
    if (fCentreH || fCentreV)
        Centre(fCentreH, fCentreV);
    if (fStagger)
        Stagger();
    // This comes last because it has to judge the position that the other steps arrived at.
    if (fForceOnScreen)
        FitToScreen(true, fFitSize, FitsToWorkArea());
}

void TGWBaseWindow::GetScreenRect(TQRRect& out)
{
    // Both branches give screen coordinates: the layer's rectangle is converted, and the desktop's
    // is used as it comes.
    if (GWFrameworkServices().GetLayerUsableRect(out))
        LayerLocalToScreenRect(out);
    else
        QRGetDesktopRect(out, true);
}

void TGWBaseWindow::ApplyPlacement()
{
    const int32 flags = fPendingPlacement;
    TQRRect work;
    GWGetWorkArea(work);
    // Compared as a whole value, so another flag beside it turns this case off. SetFrameRect wants
    // screen coordinates, hence the conversion; the placement offset is not applied here.
    if (flags == kGWPlaceFillWorkArea) {
        LayerLocalToScreenRect(work);
        SetFrameRect(work, true, true);
        return;
    }
    TQRRect r;
    GetBoundsToParent(r);
    const int32 w = r.Width();
    const int32 h = r.Height();
    // Opposite flags together stretch the window, since the second one then leaves the first edge
    // alone. With a work area from 75 to 800 and a width of 200, left gives 75 to 275, right gives
    // 600 to 800, and both give 75 to 800.
    if (flags & kGWPlaceLeft) {
        r.left = work.left;
        r.right = work.left + w;
    }
    if (flags & kGWPlaceTop) {
        r.top = work.top;
        r.bottom = work.top + h;
    }
    if (flags & kGWPlaceBottom) {
        r.bottom = work.bottom;
        if (!(flags & kGWPlaceTop))
            r.top = work.bottom - h;
    }
    if (flags & kGWPlaceRight) {
        r.right = work.right;
        if (!(flags & kGWPlaceLeft))
            r.left = work.right - w;
    }
    // The strip rules come after the edge rules and use the original width and height, so they
    // undo a stretch in their own direction.
    if (flags & kGWPlaceLeftStrip) {
        r.left = StripStart(work.left, 75, w);
        r.right = r.left + w;
    }
    if (flags & kGWPlaceTopStrip) {
        r.top = StripStart(work.top, 85, h);
        r.bottom = r.top + h;
    }
    if (flags & kGWPlaceBottomStrip) {
        // A height of 20 gives a bottom at 30 and a top at 10 below the work area, centred in a
        // strip of 40. From 40 upwards the window simply starts 24 below it.
        if (h < 40) {
            r.bottom = work.bottom + 40 - (40 - h) / 2;
            r.top = r.bottom - h;
        } else {
            r.top = work.bottom + 24;
            r.bottom = r.top + h;
        }
    }
    if (flags & kGWPlaceRightSide) {
        r.left = work.right + 24;
        r.right = r.left + w;
    }
    // Added after every rule, so the offset shifts the finished rectangle without changing its
    // size.
    r.OffsetBy(fPlacementOffset);
    SetBounds(r, true, true);
}

void TGWBaseWindow::Centre(bool horizontally, bool vertically)
{
    TQRRect screen;
    GetScreenRect(screen);
    TQRRect frame;
    GetFrameRect(frame);
    // A direction that was not asked for keeps its present coordinate. On a screen from 0 to 1000
    // a frame 300 wide goes to 350; one wider than the screen sticks out equally on both sides.
    TQRPoint position = {frame.left, frame.top};
    if (horizontally)
        position.x = screen.left + (screen.Width() - frame.Width()) / 2;
    if (vertically)
        position.y = screen.top + (screen.Height() - frame.Height()) / 2;
    SetFramePosition(position);
}

void TGWBaseWindow::Stagger()
{
    auto moveTo = [this](TQRPoint point) {
        // Stagger positions are screen points, while MoveTo is given a point in the layer's
        // coordinates.
        GWFrameworkServices().LayerScreenToLocal(point);
        MoveTo(point, true, false);
    };
    TQRPoint point;
    GWNextStaggerPosition(point);
    moveTo(point);
    if (!GWFrameworkServices().HasLayerWindow())
        return;
    TQRRect frame;
    GetFrameRect(frame);
    TQRRect monitor;
    MonitorRectAt({frame.right, frame.bottom}, monitor);
    // No monitor lies under the bottom right corner, so the diagonal has run off the screen. The
    // new position is taken without a further check.
    if (IsInverted(monitor)) {
        GWRestartStagger(point);
        moveTo(point);
    }
}

void TGWBaseWindow::FitToScreen(bool wholeWindow, bool fitSize, bool useWorkArea)
{
    TQRRect target;
    if (!GWFrameworkServices().HasLayerWindow()) {
        GetScreenRect(target);
    } else {
        TQRRect frame;
        GetFrameRect(frame);
        TQRRect m1, m2;
        // Only two opposite corners are looked up, and an inverted result means that the corner
        // lies on no monitor.
        MonitorRectAt({frame.left, frame.top}, m1);
        MonitorRectAt({frame.right, frame.bottom}, m2);
        // The work area is kept in the layer's coordinates; monitors are on the screen.
        TQRRect work;
        GWGetWorkAreaOnScreen(work);
        if (useWorkArea) {
            // The work area replaces a monitor that it overlaps but does not contain, so that a
            // window is brought back into the work area and not just onto the monitor.
            for (TQRRect* m : {&m1, &m2})
                if (!IsInverted(*m) && work.Overlaps(*m) && !work.ContainsRect(*m))
                    *m = work;
        }
        // With both corners on some monitor nothing is moved or resized, even if the monitors
        // differ.
        if (!IsInverted(m1) && !IsInverted(m2))
            return;
        if (!IsInverted(m1)) {
            target = m1;
        } else if (!IsInverted(m2)) {
            target = m2;
        } else if (useWorkArea) {
            target = work;
        } else {
            UsableRect(target);
            LayerLocalToScreenRect(target);
        }
    }
    target.Inset(10, 10);
    const TQRPoint position = GetFramePosition();
    const TQRPoint size = GetFrameSize();
    TQRPoint moved = position;
    // For a target from 10 to 790, a window 200 wide at 700 would end at 900 and moves to 590.
    // Without wholeWindow only the top left corner has to lie inside.
    if ((wholeWindow ? position.x + size.x : position.x) > target.right)
        moved.x = wholeWindow ? target.right - size.x : target.right;
    // Checked after the right edge, so the left edge wins for a window that is too wide: at 1000
    // wide the step above gives -210, and this one makes it 10.
    if (moved.x < target.left)
        moved.x = target.left;
    if ((wholeWindow ? position.y + size.y : position.y) > target.bottom)
        moved.y = wholeWindow ? target.bottom - size.y : target.bottom;
    if (moved.y < target.top)
        moved.y = target.top;
    if (!(moved == position))
        SetFramePosition(moved);
    if (fitSize) {
        // Size is only ever reduced here, and from the moved position: a width of 1000 at 10 in a
        // target ending at 790 becomes 780.
        int32 width = moved.x + size.x > target.right ? target.right - moved.x : size.x;
        int32 height = moved.y + size.y > target.bottom ? target.bottom - moved.y : size.y;
        if (width != size.x || height != size.y)
            SetFrameRect({moved.x, moved.y, moved.x + width, moved.y + height}, true, true);
    }
}

void TGWBaseWindow::Zoom(int32 state)
{
    if (state == 1) {
        TQRRect target;
        GetScreenRect(target);
        target.Inset(10, 10);
        // Size and position must be saved before the window changes, since state 0 goes back to
        // them.
        GetSize(fUnzoomedSize);
        GetPosition(fUnzoomedPosition);
        // The right and bottom of sizeLimits are the greatest width and height, not coordinates.
        TQRPoint size = {std::min(target.Width(), fInfo.sizeLimits.right),
                         std::min(target.Height(), fInfo.sizeLimits.bottom)};
        SetSize(size, true, false);
        FitToScreen(true, false, false);
        GetSize(fZoomedSize);
        GetPosition(fZoomedPosition);
    } else if (state == 0 && !(fUnzoomedSize == TQRPoint{0, 0})) {
        // Reached only with a saved size; 0 by 0 means that there is nothing to go back to.
        SetBounds({fUnzoomedPosition.x, fUnzoomedPosition.y, fUnzoomedPosition.x + fUnzoomedSize.x,
                   fUnzoomedPosition.y + fUnzoomedSize.y},
                  true, false);
    }
}

void TGWBaseWindow::ConstrainSize(const TQRRect& oldRect, TQRRect& newRect) const
{
    // The rectangle serves as four numbers: left and top are the least width and height, right and
    // bottom the greatest.
    const TQRRect& limits = fInfo.sizeLimits;
    auto clampWidth = [&](int32 width) {
        // An unchanged right edge means that the left one is being moved, so the left one gives
        // way. Going from 100..300 to 250..300 with a least width of 80 yields 220..300.
        if (newRect.right == oldRect.right)
            newRect.left = newRect.right - width;
        else
            newRect.right = newRect.left + width;
    };
    auto clampHeight = [&](int32 height) {
        if (newRect.bottom == oldRect.bottom)
            newRect.top = newRect.bottom - height;
        else
            newRect.bottom = newRect.top + height;
    };
    if (newRect.Width() < limits.left)
        clampWidth(limits.left);
    if (newRect.Height() < limits.top)
        clampHeight(limits.top);
    // The upper limits are applied last and therefore win if they contradict the lower ones.
    if (newRect.Width() > limits.right)
        clampWidth(limits.right);
    if (newRect.Height() > limits.bottom)
        clampHeight(limits.bottom);
}

TQRPoint TGWBaseWindow::GetFramePosition()
{
    TQRRect frame;
    GetFrameRect(frame);
    return {frame.left, frame.top};
}

TQRPoint TGWBaseWindow::GetFrameSize()
{
    TQRRect frame;
    GetFrameRect(frame);
    return {frame.Width(), frame.Height()};
}

void TGWBaseWindow::SetFramePosition(const TQRPoint& position)
{
    const TQRPoint size = GetFrameSize();
    SetFrameRect({position.x, position.y, position.x + size.x, position.y + size.y}, true, true);
}

void TGWBaseWindow::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    TQRRect current;
    GetBoundsToParent(current);
    TQRRect constrained = bounds;
    // A plain move skips the limits, so a window whose size already lies outside them is not
    // resized by being moved.
    if (!constrained.IsSameSize(current))
        ConstrainSize(current, constrained);
    TGWNodePart::SetBounds(constrained, invalidate, notify);
    TQRRect screen;
    // Read back after the base class has set the bounds, so fInfo.bounds holds the resulting place
    // in screen coordinates for WriteBody.
    GetBounds(screen);
    LocalToScreenRect(screen);
    fInfo.bounds = screen;
}

void TGWBaseWindow::SetShown(bool shown, bool withChildren)
{
    TGWNodePart::SetShown(shown, withChildren);
    // The frame follows the flag as the base class left it, not the argument.
    ShowFrame(IsShownFlag(), false);
}

void TGWBaseWindow::SwapBounds()
{
    // The corner is saved around the base class's swap, so the window turns about its top left
    // corner.
    TQRPoint position;
    GetPosition(position);
    TGWNodePart::SwapBounds();
    SetPosition(position, false, false);
}

int32 TGWBaseWindow::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    if (fClosing || !(modifiers & (1u << kQRModifierControl)) || !GetPartInfo().swapOrientation)
        return kGWClickNotTaken;
    TQRPoint screen = point;
    // The tracker gets a screen point, because local coordinates would shift as the window turns
    // under the mouse.
    LocalToScreenPoint(screen);
    PostCommand(std::make_unique<TGWFlipTracker>(this, screen));
    return kGWClickTaken;
}

void TGWBaseWindow::SetDocumentLook(bool look)
{
    if (look == fDocumentLook)
        return;
    fDocumentLook = look;
    Invalidate();
}

// ---- Part stream ---------------------------------------------------------------------------

void TGWBaseWindow::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kWindowInfoTag: {
        TQRWindowInfo info;
        TokenReadWindowState(stream, info);
        // Going through SetWindowInfo also fills an empty base title and reports the change.
        SetWindowInfo(info);
        return;
    }
    case kGWTagHSpd: fHSpd = ReadFlag(stream); return;
    case kGWTagHasMenuBar: fHasMenuBar = ReadFlag(stream); return;
    case kGWTagMenuBarID:
        fMenuBarID = TokenReadShort(stream);
        TokenCheckValue(stream);
        return;
    case kGWTagWindowMenu: fWindowMenu = ReadFlag(stream); return;
    case kGWTagUnzoomedSize: TokenReadPoint(stream, fUnzoomedSize); return;
    case kGWTagUnzoomedPosition: TokenReadPoint(stream, fUnzoomedPosition); return;
    case kGWTagZoomedSize: TokenReadPoint(stream, fZoomedSize); return;
    case kGWTagZoomedPosition: TokenReadPoint(stream, fZoomedPosition); return;
    case kGWTagCentreH: fCentreH = ReadFlag(stream); return;
    case kGWTagCentreV: fCentreV = ReadFlag(stream); return;
    case kGWTagForceOnScreen: fForceOnScreen = ReadFlag(stream); return;
    case kGWTagFitSize: fFitSize = ReadFlag(stream); return;
    case kGWTagStagger: fStagger = ReadFlag(stream); return;
    case kGWTagFirstResponder:
        // Only the number is stored, as the part is looked up in AfterRead. The separate flag lets
        // WriteBody tell a number of 0 from none at all.
        fFRsp = TokenReadLong(stream);
        TokenCheckValue(stream);
        fHasFRsp = true;
        return;
    case kGWTagStateKey:
        fStateKey = TokenReadLong(stream);
        TokenCheckValue(stream);
        return;
    case kGWTagHidesOnClose: fHidesOnClose = ReadFlag(stream); return;
    case kGWTagClosesDocument: fClosesDocument = ReadFlag(stream); return;
    default: TGWNodePart::ReadTag(tag, stream); return;
    }
}

void TGWBaseWindow::WriteBody(TQRStream& stream)
{
    TGWNodePart::WriteBody(stream);
    TokenWriteWindowState(stream, kWindowInfoTag, fInfo);
    // A flag is written only when it equals the last argument. A missing tag leaves the member as
    // it was, so the member's starting value must be the opposite: fForceOnScreen, for instance,
    // is written only when false.
    auto flag = [&stream](TQRFourCC tag, bool value, bool written) {
        if (value == written)
            TokenWriteBoolean(stream, tag, value);
    };
    auto point = [&stream](TQRFourCC tag, const TQRPoint& value) {
        if (!(value == TQRPoint{0, 0}))
            TokenWritePoint(stream, tag, value);
    };
    flag(kGWTagHSpd, fHSpd, true);
    if (fHasMenuBar) {
        TokenWriteBoolean(stream, kGWTagHasMenuBar, true);
        TokenWriteShort(stream, kGWTagMenuBarID, fMenuBarID);
    }
    flag(kGWTagWindowMenu, fWindowMenu, true);
    point(kGWTagUnzoomedSize, fUnzoomedSize);
    point(kGWTagUnzoomedPosition, fUnzoomedPosition);
    point(kGWTagZoomedSize, fZoomedSize);
    point(kGWTagZoomedPosition, fZoomedPosition);
    flag(kGWTagCentreH, fCentreH, true);
    flag(kGWTagCentreV, fCentreV, true);
    flag(kGWTagForceOnScreen, fForceOnScreen, false);
    flag(kGWTagFitSize, fFitSize, true);
    flag(kGWTagStagger, fStagger, true);
    if (fHasFRsp)
        TokenWriteLong(stream, kGWTagFirstResponder, fFRsp);
    if (fStateKey != 0)
        TokenWriteLong(stream, kGWTagStateKey, fStateKey);
    flag(kGWTagHidesOnClose, fHidesOnClose, true);
    flag(kGWTagClosesDocument, fClosesDocument, false);
}

void TGWBaseWindow::AfterRead(TQRStream& stream)
{
    TGWNodePart::AfterRead(stream);
    GWRegisterBaseWindow(this);
    if (fHasFRsp) {
        // A number that matches no leaf part leaves the target as it is.
        if (TGWLeafPart* part = dynamic_cast<TGWLeafPart*>(FindPartByID(TQRFourCC(fFRsp))))
            SetTargetHandler(part);
    }
}

bool TGWBaseWindow::ClosesDocument()
{
    return fClosesDocument;
}

void TGWBaseWindow::CopyBaseTitle(TQRString& out) const
{
    out.Assign(fInfo.baseTitle);
}

void TGWBaseWindow::CopyTitle(TQRString& out) const
{
    out.Assign(fInfo.title);
}

void TGWBaseWindow::SetTitle(const TQRString& title)
{
    fInfo.title.Assign(title);
    WindowInfoChanged();
}

bool TGWBaseWindow::InstallMenuBar()
{
    // False tells the caller that the window brings no menu bar and that nothing was installed.
    if (!fHasMenuBar)
        return false;
    TQRCountedPtr<TQRMenuBase> bar;
    GWCreateMenuBar(true, bar);
    InstallMenus(*bar.Get());
    QRSetMenuBar(bar.Get());
    return true;
}

bool TGWBaseWindow::InstallMenus(TQRMenuBase& menuBar)
{
    if (!fHasMenuBar)
        return false;
    menuBar.LoadMenuBar(fMenuBarID, kMenuBarBase);
    return true;
}

// ---- Tooltips ------------------------------------------------------------------------------

bool TGWBaseWindow::GetToolTipAt(const TQRPoint& screenPoint, TQRString& text, TQRCountedPtr<TGWLeafPart>& part,
                                 TQRRect& rect, TQRPoint& tipPoint)
{
    // Set before the search so that the caller can tell whether a part supplied a point of its
    // own.
    tipPoint = {kGWNoToolTipPoint, kGWNoToolTipPoint};
    return FindToolTipPart(screenPoint, *this, part, text, rect, tipPoint);
}

bool TGWBaseWindow::FindToolTipPart(const TQRPoint& screenPoint, TGWLeafPart& part,
                                    TQRCountedPtr<TGWLeafPart>& found, TQRString& text, TQRRect& rect,
                                    TQRPoint& tipPoint)
{
    // A part is taken only if it has a text for this point; its rectangle is then handed out in
    // screen coordinates.
    auto take = [&](TGWLeafPart& candidate) {
        if (!candidate.GetToolTipText(screenPoint, text, tipPoint))
            return false;
        found = &candidate;
        candidate.GetBounds(rect);
        candidate.LocalToScreenRect(rect);
        return true;
    };
    TQRPoint local = screenPoint;
    part.ScreenToLocalPoint(local);
    TQRRect bounds;
    part.GetBounds(bounds);
    if (!bounds.Contains(local))
        return false;
    if (auto* node = dynamic_cast<TGWNodePart*>(&part)) {
        // Children are tried before the part itself, so the innermost part with a text wins and
        // its containers serve as a fallback.
        for (uint32 i = 0; i < node->GetChildCount(); ++i) {
            TQRCountedPtr<TGWLeafPart> child(node->GetChildAt(i));
            TQRRect childBounds;
            child->GetBoundsToParent(childBounds);
            if (!childBounds.Contains(local))
                continue;
            if (dynamic_cast<TGWNodePart*>(child.Get())) {
                if (FindToolTipPart(screenPoint, *child.Get(), found, text, rect, tipPoint))
                    return true;
            } else if (child->IsShown() && take(*child.Get())) {
                return true;
            }
        }
    }
    return take(part);
}

// ---- Target and activation -----------------------------------------------------------------

void TGWBaseWindow::SetTargetHandler(TGWHandler* handler)
{
    // The window itself is stored as null, so this setter does not make the window refer to
    // itself.
    fTarget = handler == this ? nullptr : handler;
}

void TGWBaseWindow::SetActive(bool active)
{
    // Redrawing and the menu bar depend on a real change, but the target is dealt with on each
    // call: activating an active window again lets its target take the focus back if it has lost
    // it.
    const bool changed = active != fActive;
    if (changed)
        Invalidate();
    fActive = active;
    if (changed)
        RebuildOwnMenuBar();
    TQRCountedPtr<TGWHandler> target(GetTargetHandler());
    if (active) {
        if (!target->IsCurrentTarget() && target->IsTargetable()) {
            target->BecomeTarget();
            target->ShowFocus(true);
        }
    } else if (target->IsCurrentTarget()) {
        target->ResignTarget();
    }
}

void TGWBaseWindow::RebuildOwnMenuBar()
{
    // A window with a bar of its own brings it when it comes to the front and takes it away
    // when it leaves: the bar is rebuilt for whichever window is in front then.
    if (fHasMenuBar)
        if (TGWApplication* application = GetApplication())
            application->PostMenuBarCommand();
}

void TGWBaseWindow::ActivationChanged(bool active)
{
    // Only the loss of activation is acted on here. The menus below are invalidated in both
    // directions.
    if (!active)
        SetActive(false);
    if (fWindowMenu) {
        if (IGWApplication* application = GWGetCurrentApplication())
            application->InvalidateMenus();
    }
}

void TGWBaseWindow::MoveToFrontOfList()
{
    std::vector<TGWBaseWindow*>& windows = BaseWindows();
    auto found = std::find(windows.begin(), windows.end(), this);
    // The rotation keeps the order of the others: with A, B, C listed, moving C gives C, A, B.
    if (found != windows.end())
        std::rotate(windows.begin(), found, found + 1);
}

// ---- Closing -------------------------------------------------------------------------------

bool TGWBaseWindow::CanClose()
{
    TQRCountedPtr<TGWHandler> target(GetTargetHandler());
    // A target that will not give up the focus stops the close, and showing its focus points the
    // user to it.
    if (target->IsCurrentTarget() && !target->CanResignTarget()) {
        target->ShowFocus(true);
        return false;
    }
    // The owner has a say only if closing this window closes the document too.
    if (fOwner && ClosesDocument())
        return fOwner->CanClose();
    return true;
}

bool TGWBaseWindow::CanCloseNow()
{
    return true;
}

bool TGWBaseWindow::RequestClose()
{
    // True means that a close command is on its way, false that the window was merely hidden. A
    // hidden window stays in the list and keeps its owner.
    if (!fHidesOnClose && fOwner) {
        PostCommand(std::make_unique<TGWCloseWindowCommand>(*this));
        return true;
    }
    ShowFrame(false, false);
    return false;
}

void TGWBaseWindow::Close()
{
    if (fClosing)
        return;
    // Set before anything else happens: from here on a repeated Close returns at once, and drawing
    // and turning the window are refused.
    fClosing = true;
    // The state has to be saved before Destroy, which hides the window and lets go of its owner.
    if (KeepsState() != 0) {
        if (TGWOwner* owner = GetStateOwner())
            owner->SaveWindowState(this);
    }
    Destroy();
}

void TGWBaseWindow::Destroy()
{
    // The owner and the parent may drop their references below; this one keeps the window alive
    // until the function returns.
    TQRCountedPtr<TGWBaseWindow> keep(this);
    SetShown(false, false);
    // The next window is found through the list, so this must happen before Detach takes the
    // window off it.
    ActivateNextWindow();
    // Hidden, it may never hear that it is no longer active.
    RebuildOwnMenuBar();
    // The owner hears of the closing while the window still belongs to it, as Detach clears
    // fOwner. The local pointer holds the owner during the call.
    if (TQRCountedPtr<TGWOwner> owner = fOwner)
        owner->WindowClosed(this);
    Detach();
}

void TGWBaseWindow::ActivateNextWindow()
{
    const std::vector<TGWBaseWindow*>& windows = BaseWindows();
    // Only the front window passes activation on. Closing one further back leaves the active
    // window alone.
    if (windows.size() >= 2 && windows.front() == this)
        windows[1]->ClientSelect();
}

bool TGWBaseWindow::HandleCloseCommand(int32 command)
{
    if (command != kGWCmdClose)
        return TGWNodePart::DoCommand(command);
    // The window's own rule is asked first, so a plain refusal does not disturb the target or the
    // owner. The command counts as handled even when the close is refused.
    if (CanCloseNow() && CanClose())
        RequestClose();
    return true;
}

void TGWBaseWindow::EnableCloseCommand()
{
    // A window without an owner needs only its close box and its own consent.
    if (fInfo.hasCloseBox && CanCloseNow() && (!fOwner || fOwner->LetsWindowClose(this)))
        QREnableMenuCommand(kGWCmdClose, true);
    TGWNodePart::SetupMenus();
}

bool TGWBaseWindow::DoCommand(int32 command)
{
    return HandleCloseCommand(command);
}

void TGWBaseWindow::SetupMenus()
{
    EnableCloseCommand();
}

void TGWBaseWindow::CountChange(int32 command)
{
    if (fOwner)
        fOwner->CountChange(command);
}

// ---- Drawing, messages, removal ------------------------------------------------------------

void TGWBaseWindow::DrawClipped(TQRPort& port, const TQRRect& area)
{
    if (fClosing)
        return;
    port.SetBackColor(QRGlobalColorScheme.GetColor(1));
    try {
        TGWNodePart::DrawClipped(port, area);
        // A clean pass resets the count, so later failures are recorded again.
        fDrawErrors = 0;
    } catch (const TQRException& e) {
        // Only two failures in a row are recorded and erased. Further ones are dropped without a
        // trace, which keeps the error list from growing with each redraw of a broken part.
        if (fDrawErrors < 2) {
            GWRecordDrawError(e.GetCode());
            // A part that failed after making the platform window anew leaves the port on the
            // old window's pixels: the new window, hidden until shown, is drawn whole then.
            if (IsVisible())
                port.EraseRect(area);
            ++fDrawErrors;
        }
    }
    if (fDocumentLook && !IsActive() && IsVisible())
        DrawDocumentWash(port, area);
}

void TGWBaseWindow::DrawDocumentWash(TQRPort& port, const TQRRect& area)
{
    TQRRect frame;
    GetFrameRect(frame);
    ScreenToLocalRect(frame);
    // This also trims the frame to the area being redrawn, so the transparent wash is not laid
    // over pixels that were not drawn anew.
    if (!frame.Intersect(area))
        return;
    TGWPortStateScope keep(port);
    FocusPort(&port);
    TQRRect rootArea = area;
    // The clip is set in the root's coordinates, while the fill below uses the window's own, so
    // the area is converted in a copy.
    LocalToRootRect(rootArea);
    port.ClipRect(rootArea);
    port.FillRectTransparent(frame, kDocumentWash, kDocumentWashTransparency);
}

bool TGWBaseWindow::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    switch (type) {
    case kGWMsgActivated:
        // Relayed out of the window as 9, to the window itself first.
        if (!HandleMessage(kGWMsgActivationRelayed, sender, data))
            SendToNext(kGWMsgActivationRelayed, sender, data);
        return true;
    // For both find messages data points to the sender's counted pointer, which receives this
    // window.
    case kGWMsgFindTargetWindow:
        *static_cast<TQRCountedPtr<TGWLeafPart>*>(data) = this;
        return true;
    case kGWMsgFindTargetDocumentWindow:
        // A window that is not a document window passes the question on to the base class.
        if (!IsDocumentWindow())
            break;
        *static_cast<TQRCountedPtr<TGWLeafPart>*>(data) = this;
        return true;
    // Answered without doing anything, so the message goes no further than the window.
    case kGWMsgRevealRect: return true;
    case 'BFRe':
        // The sender becomes the target first, so handlers further along that react to the message
        // find it already set.
        SetTargetHandler(dynamic_cast<TGWHandler*>(sender));
        SendToNext(kGWMsgWindowBecameTarget, this, this);
        return true;
    default: break;
    }
    return TGWNodePart::HandleMessage(type, sender, data);
}

void TGWBaseWindow::WillRemoveDescendant(TGWLeafPart* part)
{
    // References into the branch are dropped before it goes, or the window would keep a target or
    // a tab position in parts no longer in its tree. Removing a container covers the parts inside
    // it.
    if (TGWLeafPart* target = dynamic_cast<TGWLeafPart*>(fTarget.Get()))
        if (IsInside(target, part, this))
            SetTargetHandler(nullptr);
    if (auto* tab = dynamic_cast<TGWTabBehavior*>(FindBehavior(kGWTabBehaviorID))) {
        if (IsInside(tab->GetStartPart(), part, this))
            tab->ReleaseStartPart();
        if (IsInside(tab->GetCurrentPart(), part, this))
            tab->ReleaseCurrentPart();
    }
    TGWNodePart::WillRemoveDescendant(part);
}

void TGWBaseWindow::Detach()
{
    TGWNodePart::Detach();
    fOwner = nullptr;
    fTarget = nullptr;
    // From here on the window can no longer be found through the list, even if something still
    // holds a reference to it.
    Unlist(this);
}

// ---- Free functions ------------------------------------------------------------------------

uint32 GWCountBaseWindows() noexcept
{
    return uint32(BaseWindows().size());
}

TGWBaseWindow* GWGetBaseWindowAt(uint32 index) noexcept
{
    // The index is not checked, so it must be below GWCountBaseWindows. Opening, closing or
    // activating a window can change what an index refers to.
    return BaseWindows()[index];
}

void GWRegisterBaseWindow(TGWBaseWindow* window)
{
    std::vector<TGWBaseWindow*>& windows = BaseWindows();
    // A new window goes to the end of the list and gets to the front only through
    // MoveToFrontOfList. One already listed keeps its place.
    if (std::find(windows.begin(), windows.end(), window) == windows.end())
        windows.push_back(window);
}

void GWReleaseBaseWindowList() noexcept
{
    // Only the pointers are forgotten; the windows themselves are not touched. The next stagger
    // request begins afresh.
    BaseWindows().clear();
    StaggerState() = TStagger();
}

void GWGetWorkArea(TQRRect& out)
{
    TQRRect& area = WorkArea();
    // Worked out once and then kept until it is set anew. A usable rectangle of 0,0,1920,1080
    // becomes 75,70,1635,950 and, after the two size limits, 75,70,1099,838.
    if (IsInverted(area)) {
        UsableRect(area);
        area.left += 75;
        area.top += 70;
        area.right -= 285;
        area.bottom -= 130;
        if (area.Height() > 768)
            area.bottom = area.top + 768;
        if (area.Width() > 1024)
            area.right = area.left + 1024;
    }
    out = area;
}

void GWSetWorkArea(const TQRRect& area)
{
    WorkArea() = area;
    TQRRect usable;
    // An area whose top left corner is off the layer's usable rectangle is discarded and worked
    // out again at once. Without a layer window there is nothing to compare with, and it is kept.
    if (GWFrameworkServices().GetLayerUsableRect(usable) && !usable.Contains({area.left, area.top})) {
        WorkArea() = InvertedRect();
        TQRRect recomputed;
        GWGetWorkArea(recomputed);
    }
}

void GWGetWorkAreaOnScreen(TQRRect& out)
{
    GWGetWorkArea(out);
    LayerLocalToScreenRect(out);
}

void GWSetRestoreWindowPositions(bool restore) noexcept
{
    gRestorePositions = restore;
}

bool GWRestoresWindowPositions() noexcept
{
    return gRestorePositions;
}

void GWNextStaggerPosition(TQRPoint& out)
{
    TStagger& stagger = StaggerState();
    // The first request sets the start: the work area's corner on the screen, or 0,0 without a
    // layer window.
    if (!stagger.next) {
        stagger.next = TQRPoint{0, 0};
        if (GWFrameworkServices().HasLayerWindow()) {
            TQRRect work;
            GWGetWorkAreaOnScreen(work);
            stagger.origin = TQRPoint{work.left, work.top};
            stagger.next = stagger.origin;
        }
    }
    out = *stagger.next;
    // Each position lies 10 right of and 10 below the last, so 75,70 is followed by 85,80.
    stagger.next = TQRPoint{out.x + 10, out.y + 10};
}

void GWRestartStagger(TQRPoint& out)
{
    TQRPoint discarded;
    // The discarded request makes sure that the stagger state has been set up before its origin is
    // used.
    GWNextStaggerPosition(discarded);
    TStagger& stagger = StaggerState();
    TQRPoint origin = stagger.origin.value_or(TQRPoint{0, 0});
    // Each new diagonal starts 10 further right, so its windows do not cover the last one exactly:
    // after an origin of 75,70 it begins at 85,70 and goes on to 95,80.
    origin.x += 10;
    stagger.origin = origin;
    stagger.next = origin;
    GWNextStaggerPosition(out);
}

void GWRecordDrawError(int32 code)
{
    DrawErrors().push_back(code);
}

const std::vector<int32>& GWGetDrawErrors() noexcept
{
    return DrawErrors();
}

void GWClearDrawErrors() noexcept
{
    DrawErrors().clear();
}

void GWGetScreenDrawingPort(TQRPortPtr& out)
{
    GWFrameworkServices().CopyScreenDrawingPort(out);
}

TGWCloseWindowCommand::TGWCloseWindowCommand(TGWBaseWindow& window)
    : TGWCommand(kGWCmdClose, &window, false, false, nullptr), fWindow(&window)
{
}

void TGWCloseWindowCommand::Do()
{
    // The local pointer holds the window throughout Close, which detaches it.
    if (TQRCountedPtr<TGWBaseWindow> window = std::move(fWindow))
        window->Close();
}

TGWFlipTracker::TGWFlipTracker(TGWBaseWindow* window, const TQRPoint& screenStart)
    : TGWTracker(0, window, false, false, nullptr, nullptr, nullptr, screenStart, false), fWindow(window)
{
}

TGWCommand* TGWFlipTracker::TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                                       bool changed)
{
    if (!fWindow)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    const int32 dx = current.x - anchor.x;
    const int32 dy = current.y - anchor.y;
    // Only a drag to the right of and below the starting point can turn the window.
    if (dx > 0 && dy > 0) {
        TQRRect frame;
        fWindow->GetFrameRect(frame);
        // The window turns when the drag and the frame differ in shape: 50 across and 20 down
        // turns a frame of 200 by 300. Afterwards the shapes agree, so it stays put until the drag
        // crosses the diagonal.
        if ((dy < dx) != (frame.Height() < frame.Width())) {
            // Invalidated before and after the swap, because the old and the new shape cover
            // different areas.
            fWindow->Invalidate();
            fWindow->SwapBounds();
            fWindow->Invalidate();
        }
    }
    return TGWTracker::TrackMouse(phase, anchor, previous, current, changed);
}
