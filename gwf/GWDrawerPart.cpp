/*
 * Docks a windoid against a side of the layer window and slides it in and out from there.
 * GetStateRect gathers the layer, frame and neighbour geometry, GWDrawerStateRect turns it into a
 * frame, and PlaceFrame applies that with fPlacing set, so that SetBounds does not work the state
 * out from the size again. The handle on the free edge asks for a resize, HandleMessage posts a
 * tracker for it, and ReleaseAt picks the state when the drag ends. A state asked for while
 * undocked waits in fPendingState until Dock applies it.
 */
#include "GWDrawerPart.h"

#include "GWApplication.h"
#include "GWDesktopWindow.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWTypedValue.h"
#include "GWWindoidAdornments.h"
#include "QRCountedPtrHelper.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRStream.h"
#include "QRToken.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr const char* kSource = "gwf\\GWDrawerPart";
// A filling left or right drawer starts this far below the top of the usable rectangle.
constexpr int32 kSideFillInset = 10;
// A filling neighbour's edge is kept this far from a filling top or bottom drawer.
constexpr int32 kFillingNeighbourGap = 4;
// A type-2 drawer released this close to the open or extended depth snaps to it.
constexpr int32 kSnapDistance = 50;
// A type-2 drawer released shallower than this closes.
constexpr int32 kCloseExtent = 20;
// The undock button moves the frame this far off the side; switching fill off, and undocking
// a filling drawer, take this much off both ends along the side.
constexpr int32 kButtonStep = 50;
// A left or right drawer's handle drag keeps this much of the drawer.
constexpr int32 kSideDragKeep = 5;

[[noreturn]] void ThrowInternal(int32 line)
{
    QRThrow(kQRErrInternal, kSource, line);
}

// Sides 1 to 4 are top, left, bottom and right, and 0 means undocked. A top or bottom drawer runs
// along x and opens along y.
bool Horizontal(int32 side) noexcept
{
    return side == 1 || side == 3;
}

// The depth of the drawer, measured away from its docked side. Side 0 is not horizontal and so
// gives the width.
int32 ExtentAcross(int32 side, const TQRRect& rect) noexcept
{
    return Horizontal(side) ? rect.Height() : rect.Width();
}

// With no application there are no preferences to ask, and the drawer animates.
bool Animates()
{
    TGWApplication* application = GetApplication();
    return !application || application->GetPreferences().uiFlags.interfaceAnimation;
}

// Called from the trackers' initialiser lists, so that a null drawer is caught before the base
// class or a later initialiser uses it.
TGWDrawerPart* RequiredDrawer(TGWDrawerPart* drawer, int32 line)
{
    if (!drawer)
        ThrowInternal(line);
    return drawer;
}

// A rectangle from a range along the side and one across it, the latter in either order.
TQRRect Oriented(int32 side, int32 along0, int32 along1, int32 across0, int32 across1) noexcept
{
    // The across values may come reversed because a bottom or right drawer's handle grows towards
    // smaller coordinates: side 3 with 500 and 488 gives top 488 and bottom 500.
    const int32 low = std::min(across0, across1);
    const int32 high = std::max(across0, across1);
    return Horizontal(side) ? TQRRect{along0, low, along1, high} : TQRRect{low, along0, high, along1};
}

// Takes the amount off both ends of the rectangle along the side.
void InsetAlong(TQRRect& rect, int32 side, int32 amount) noexcept
{
    if (Horizontal(side)) {
        rect.left += amount;
        rect.right -= amount;
    } else {
        rect.top += amount;
        rect.bottom -= amount;
    }
}

bool BoolValue(TGWLeafPart& part)
{
    // Starts at zero, so a part that writes nothing reads as false.
    uint8 value = 0;
    part.GetValue(&value, kGWTypeBoolean);
    return value != 0;
}

void SetBoolValue(TGWLeafPart* part, bool value)
{
    if (!part)
        return;
    const uint8 byte = value ? 1 : 0;
    part->SetValue(&byte, kGWTypeBoolean, true, false);
}

TQRPoint ClampedSize(const TQRPoint& size, const TQRRect& limits) noexcept
{
    // The limits hold the smallest size in left and top and the largest in right and bottom.
    // std::clamp needs its bounds in order, so an upper limit below the lower one is raised to it:
    // limits of 200 and 0 give 200.
    return {std::clamp(size.x, limits.left, std::max(limits.left, limits.right)),
            std::clamp(size.y, limits.top, std::max(limits.top, limits.bottom))};
}

int32 QuarterWay(int32 from, int32 to) noexcept
{
    // The subtraction is done in double, where it cannot overflow, and the quarter is cut towards
    // zero: 0 to 10 gives 2, and 10 to 0 gives 8.
    return from + static_cast<int32>((static_cast<double>(to) - from) * 0.25);
}

} // namespace

// Works only on the placement it is given, in one coordinate system. It first sets the range along
// the side, then the depth from the docked edge, and lastly shortens a filling top or bottom
// drawer to make room for its neighbours.
TQRRect GWDrawerStateRect(const TGWDrawerPlacement& p, int32 state)
{
    const TQRRect& s = p.usable;
    const TQRRect& f = p.frame;
    // The frame's own depth stands for the states not named below, among them free and moving.
    int32 extent = ExtentAcross(p.side, f);
    if (state == kGWDrawerClosed)
        extent = 0;
    else if (state == kGWDrawerOpen)
        extent = p.openDepth;
    else if (state == kGWDrawerExtended)
        extent = p.openDepth + p.extraDepth;

    TQRRect r = f;
    if (Horizontal(p.side)) {
        const int32 span = p.fill ? s.Width() : f.Width();
        // A filling drawer has the usable width as its span, so the centring formula puts it at
        // the usable left. A centred frame of 300 in a width of 1000 runs from 350 to 650.
        r.left = (p.fill || p.centred) ? s.left + (s.Width() - span) / 2 : f.left;
        r.right = r.left + span;
    } else {
        // Side drawers that fill start below the top by the larger of the fixed inset and the
        // height above the content, and still end at the usable bottom.
        const int32 inset = std::max(kSideFillInset, p.above);
        const int32 span = p.fill ? s.Height() - inset : f.Height();
        if (p.fill)
            r.top = s.top + inset;
        else
            r.top = p.centred ? s.top + (s.Height() - span) / 2 : f.top;
        r.bottom = r.top + span;
    }
    // The docked edge is pinned to the usable rectangle and the free edge follows from the depth:
    // a bottom drawer 150 deep in an area ending at 800 has its top at 650. A top drawer also
    // leaves room for what lies above its content.
    switch (p.side) {
    case 1: r.top = s.top + p.above; r.bottom = r.top + extent; break;
    case 2: r.left = s.left; r.right = s.left + extent; break;
    case 3: r.bottom = s.bottom; r.top = s.bottom - extent; break;
    case 4: r.right = s.right; r.left = s.right - extent; break;
    default: break;
    }
    // This replaces the ends set above. A filling left drawer whose right edge is at 200 makes
    // this one start at 204; one that does not fill makes it start at 200.
    if (p.fill && Horizontal(p.side)) {
        if (p.left)
            r.left = p.left->right + (p.leftFills ? kFillingNeighbourGap : 0);
        if (p.right)
            r.right = p.right->left - (p.rightFills ? kFillingNeighbourGap : 0);
    }
    // Neighbours from both sides can leave no room between them; the result is then empty, not
    // inverted.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// Gives the state that a toggle leads to, and whether to slide there. Extended and free drawers
// close without a slide, and ToggleOpen relies on that branch to remember a free drawer's frame.
TGWDrawerMove GWDrawerToggleMove(int32 state, int32 type) noexcept
{
    switch (state) {
    case kGWDrawerClosed:
        if (type == kGWDrawerTypeFree)
            return {kGWDrawerFree, true};
        if (type == kGWDrawerTypeOpenClosed || type == kGWDrawerTypeExtended)
            return {kGWDrawerOpen, true};
        // A closed drawer of another type has no state to open to and stays closed.
        return {kGWDrawerClosed, true};
    case kGWDrawerExtended:
    case kGWDrawerFree:
        return {kGWDrawerClosed, false};
    default:
        return {kGWDrawerClosed, true};
    }
}

TGWDrawerMove GWDrawerReleaseMove(int32 type, int32 extent, int32 openDepth, int32 extraDepth) noexcept
{
    if (type == kGWDrawerTypeExtended) {
        // The tests run from shallow to deep and the first match wins. With an open depth of 200
        // and 150 extra, a release at 15 closes, 240 opens, 310 extends, and 275 is 75 from both
        // depths and stays free.
        if (extent < kCloseExtent)
            return {kGWDrawerClosed, true};
        if (std::abs(extent - openDepth) <= kSnapDistance)
            return {kGWDrawerOpen, true};
        if (std::abs(extent - (openDepth + extraDepth)) <= kSnapDistance)
            return {kGWDrawerExtended, true};
        return {kGWDrawerFree, false};
    }
    if (type == kGWDrawerTypeOpenClosed)
        return {extent < openDepth / 2 ? kGWDrawerClosed : kGWDrawerFree, true};
    return {kGWDrawerFree, false};
}

// The free edge lies opposite the docked side; an undocked drawer has none and gives 0.
int32 GWDrawerFreeEdge(int32 side) noexcept
{
    switch (side) {
    case 1: return kGWEdgeBottom;
    case 2: return kGWEdgeRight;
    case 3: return kGWEdgeTop;
    case 4: return kGWEdgeLeft;
    default: return 0;
    }
}

int32 GWDrawerResizeEdges(int32 edges) noexcept
{
    // Top and right pass through unchanged, bottom and left each bring one more bit with them, and
    // bits other than these four edges are dropped.
    return (edges & kGWEdgeTop) | ((edges & kGWEdgeBottom) ? 0x40000 | kGWEdgeBottom : 0) |
           ((edges & kGWEdgeLeft) ? 0x80000 | kGWEdgeLeft : 0) | (edges & kGWEdgeRight);
}

// ---- TGWDrawerHandlePart ----------------------------------------------------------------------------

TGWDrawerHandlePart::TGWDrawerHandlePart(TGWDrawerPart& drawer) : fDrawer(&drawer)
{
    SetPersistent(false);
}

TGWDrawerHandlePart::~TGWDrawerHandlePart() = default;

int32 TGWDrawerHandlePart::CursorForSide(int32 side) noexcept
{
    return Horizontal(side) ? kGWCursorResizeVertical : kGWCursorResizeHorizontal;
}

// Takes the drawer's content in the drawer's own coordinates, builds the pieces there, and then
// moves them into the handle's coordinates. An open drawer shows two edge skins and a closed one a
// tab; the grip sits in the middle of either.
void TGWDrawerHandlePart::Layout(int32 side, bool open, const TQRRect& content)
{
    // The side less one indexes the image tables below, so an undocked drawer must not get past
    // this test.
    if (side < 1 || side > 4)
        return;
    fSide = side;
    fOpen = open;
    const int32 index = side - 1;
    fGrip.SetImage(kGWDrawerGripImages[index]);
    const int32 along0 = Horizontal(side) ? content.left : content.top;
    const int32 along1 = Horizontal(side) ? content.right : content.bottom;
    const int32 middle = along0 + (along1 - along0) / 2;
    // The free edge, and the way out of the content.
    const int32 edge = side == 1 ? content.bottom : side == 2 ? content.right : side == 3 ? content.top : content.left;
    // Away from the content means larger coordinates for top and left drawers, smaller ones for
    // bottom and right.
    const int32 out = side <= 2 ? 1 : -1;
    TQRRect band;
    TQRRect image;
    if (open) {
        // The tab is let go and its rectangle emptied, so that nothing stale from the closed
        // layout is hit or drawn.
        fTab = TQRImageRef();
        fTabRect = {0, 0, 0, 0};
        int32 thickness = 0;
        for (int32 i = 0; i < 2; ++i) {
            if (!fSkins[i])
                TGWBody::Create(fSkins[i]);
            fSkins[i]->Load(kGWDrawerEdgeSkins[index][i]);
            fSkins[i]->GetImage(fSkins[i]->GetCurrentImage()).GetBounds(image);
            // The two halves share the larger thickness and so form one even band.
            thickness = std::max(thickness, Horizontal(side) ? image.Height() : image.Width());
        }
        // The band overlaps the content by the inset, but by no more than the content's depth, so
        // on a shallow drawer it does not start beyond the docked edge.
        const int32 start = edge - out * std::min(kGWDrawerSkinInset, std::max(0, ExtentAcross(side, content)));
        fSkinRects[0] = Oriented(side, along0, middle, start, start + out * thickness);
        fSkinRects[1] = Oriented(side, middle, along1, start, start + out * thickness);
        band = fSkinRects[0];
        band.Union(fSkinRects[1]);
    } else {
        fSkins[0] = nullptr;
        fSkins[1] = nullptr;
        fSkinRects[0] = fSkinRects[1] = {0, 0, 0, 0};
        fTab.SetImage(kGWDrawerTabImages[index]);
        fTab.GetBounds(image);
        const int32 length = Horizontal(side) ? image.Width() : image.Height();
        const int32 depth = Horizontal(side) ? image.Height() : image.Width();
        // The end is the start plus the full length, so an odd length loses nothing to the
        // halving: 15 around a middle of 100 runs from 93 to 108.
        fTabRect = Oriented(side, middle - length / 2, middle - length / 2 + length, edge, edge + out * depth);
        band = fTabRect;
    }
    fGrip.GetBounds(image);
    const int32 length = Horizontal(side) ? image.Width() : image.Height();
    const int32 depth = Horizontal(side) ? image.Height() : image.Width();
    const int32 centre = Horizontal(side) ? (band.top + band.bottom) / 2 : (band.left + band.right) / 2;
    fGripRect = Oriented(side, middle - length / 2, middle - length / 2 + length, centre - depth / 2,
                         centre - depth / 2 + depth);
    // The whole edge along, so that the edge bindings keep it there.
    TQRRect bounds = Horizontal(side) ? Oriented(side, along0, along1, band.top, band.bottom)
                                      : Oriented(side, along0, along1, band.left, band.right);
    bounds.Union(band);
    bounds.Union(fGripRect);
    // Empty rectangles are skipped, so that the pieces not in use stay at zero.
    for (TQRRect* rect : {&fGripRect, &fTabRect, &fSkinRects[0], &fSkinRects[1]})
        if (!rect->IsEmpty())
            rect->Offset(-bounds.left, -bounds.top);
    // For each side just one flag is false, the docked edge's, so the handle follows the free edge
    // when the drawer is resized.
    SetEdgeBinding(TGWEdgeBinding(side != 2, side != 1, side != 4, side != 3));
    SetBounds(bounds, true, false);
    Invalidate();
}

void TGWDrawerHandlePart::Draw(TQRPort& port, const TQRRect& area)
{
    for (int32 i = 0; i < 2; ++i) {
        if (!fSkins[i] || !fSkinRects[i].Overlaps(area))
            continue;
        fSkins[i]->Layout(fSkinRects[i]);
        fSkins[i]->Draw(port, area);
    }
    if (!fOpen && fTabRect.Overlaps(area))
        fTab.Draw(port, fTabRect, &area);
    // Drawn last because the grip lies over the tab or skins; AreaAt tests it first for the same
    // reason.
    if (fGripRect.Overlaps(area))
        fGrip.Draw(port, fGripRect, &area);
}

// The one hit test behind clicks, cursor and ContainsPoint, in the handle's coordinates. The
// bounds span the whole edge, so a point beside a closed drawer's tab and grip is inside them and
// still gives none.
TGWDrawerHandlePart::TArea TGWDrawerHandlePart::AreaAt(const TQRPoint& point) const noexcept
{
    if (fGripRect.Contains(point))
        return TArea::grip;
    if (!fOpen && fTabRect.Contains(point))
        return TArea::tab;
    if (fOpen && (fSkinRects[0].Contains(point) || fSkinRects[1].Contains(point)))
        return TArea::skin;
    return TArea::none;
}

bool TGWDrawerHandlePart::ContainsPoint(const TQRPoint& point)
{
    return AreaAt(point) != TArea::none;
}

int32 TGWDrawerHandlePart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    const TArea area = AreaAt(point);
    if (!fDrawer || fDrawer->GetDockSideValue() == 0 || area == TArea::none)
        return kGWClickNotTaken;
    // A double click toggles only on the grip or tab; on an open drawer's skin it starts a resize,
    // as a single click does.
    if (GWClickCount(modifiers) == 2 && area != TArea::skin) {
        // Holds the drawer through the toggle, even if its other references are released
        // meanwhile.
        TQRCountedPtr<TGWDrawerPart> keep(fDrawer);
        fDrawer->ToggleOpen();
        return kGWClickTaken;
    }
    GWSendAdornmentRequest(*this, kGWAdornResize, GWDrawerFreeEdge(fSide), point, modifiers);
    return kGWClickTaken;
}

bool TGWDrawerHandlePart::HasCursorAt(const TQRPoint& point, uint32)
{
    return AreaAt(point) != TArea::none;
}

void TGWDrawerHandlePart::AdjustCursor(const TQRPoint& point, uint32 modifiers)
{
    if (AreaAt(point) != TArea::none)
        QRSetCursor(CursorForSide(fSide));
    else
        TGWImagePart::AdjustCursor(point, modifiers);
}

// ---- Trackers ---------------------------------------------------------------------------------------

TGWDrawerResizeTracker::TGWDrawerResizeTracker(TGWDrawerPart* drawer, const TQRPoint& point, int32 edges)
    : TGWWindoidResizeTracker(RequiredDrawer(drawer, __LINE__), point, edges, false),
      fSide(drawer->GetDockSideValue())
{
    SetConstrain(true);
    TQRRect frame;
    drawer->GetFrameRect(frame);
    // The limit is the start point moved back by the frame's depth, less what must remain. A top
    // drawer 200 high grabbed at y 300 stops at 101 and keeps a height of 1; a left one as wide,
    // grabbed at x 300, stops at 105 and keeps 5. The depth thus stays above zero during the drag,
    // and closing is left to ReleaseAt.
    const TQRPoint& s = GetStartPoint();
    // The pointer may take the free edge back to the docked one, but not past it.
    switch (fSide) {
    case 1: fLimit.y = s.y - frame.Height() + 1; break;
    case 2: fLimit.x = s.x - frame.Width() + kSideDragKeep; break;
    case 3: fLimit.y = s.y + frame.Height() - 1; break;
    case 4: fLimit.x = s.x + frame.Width() - kSideDragKeep; break;
    default: break;
    }
}

TGWDrawerPart& TGWDrawerResizeTracker::Drawer() const
{
    // The cast holds because the constructor takes nothing but a drawer.
    return static_cast<TGWDrawerPart&>(*GetWindoid());
}

bool TGWDrawerResizeTracker::ConstrainPoint(int32, const TQRPoint&, const TQRPoint&, TQRPoint& point, bool)
{
    int32& coordinate = Horizontal(fSide) ? point.y : point.x;
    const int32 limit = Horizontal(fSide) ? fLimit.y : fLimit.x;
    // For top and left drawers the limit is the smallest coordinate allowed, for bottom and right
    // ones the largest. The result is true only when the point was changed.
    const bool atLeast = fSide == 1 || fSide == 2;
    if (fSide == 0 || (atLeast ? coordinate >= limit : coordinate <= limit))
        return false;
    coordinate = limit;
    return true;
}

void TGWDrawerResizeTracker::MarkFinal()
{
    // The base class finishes the resize first, so the frame measured next has its final depth.
    TGWWindoidResizeTracker::MarkFinal();
    TGWDrawerPart& drawer = Drawer();
    const int32 side = drawer.GetDockSideValue();
    if (side != 0) {
        TQRRect frame;
        drawer.GetFrameRect(frame);
        drawer.ReleaseAt(ExtentAcross(side, frame));
    }
    // Checked after ReleaseAt, which may have closed the drawer; a closed one shows no shadow.
    if (drawer.HasShadow())
        if (TGWShadowAdornment* shadow = drawer.GetShadow())
            shadow->SetShown(drawer.GetState() != kGWDrawerClosed, true);
}

TGWDrawerMoveTracker::TGWDrawerMoveTracker(TGWDrawerPart* drawer, const TQRPoint& point)
    : TGWWindoidMoveTracker(RequiredDrawer(drawer, __LINE__), point), fDrawer(*drawer)
{
}

bool TGWDrawerMoveTracker::ConstrainPoint(int32 phase, const TQRPoint& anchor, const TQRPoint& previous,
                                          TQRPoint& point, bool changed)
{
    const bool constrained = TGWWindoidMoveTracker::ConstrainPoint(phase, anchor, previous, point, changed);
    const int32 side = fDrawer.GetDockSideValue();
    if (side == 0 || !fDrawer.GetFill())
        return constrained;
    // A filling drawer spans its side already: it moves only away from it and back.
    int32& along = Horizontal(side) ? point.x : point.y;
    // The coordinate along the side is held at the anchor, after the base class has applied its
    // own limits to the point.
    const int32 kept = Horizontal(side) ? anchor.x : anchor.y;
    if (along == kept)
        return constrained;
    along = kept;
    return true;
}

// ---- TGWDrawerPart ------------------------------------------------------------------------------------

TGWDrawerPart::TGWDrawerPart() : TGWWindoidPart(kGWLayerFloating)
{
    // The handle is only made here; LayoutFrameParts adds it as a child once the drawer is docked.
    fHandle.Adopt(new TGWDrawerHandlePart(*this));
}

TGWDrawerPart::TGWDrawerPart(const TQRWindowInfo& info) : TGWWindoidPart(info, kGWLayerFloating)
{
    fHandle.Adopt(new TGWDrawerHandlePart(*this));
}

TGWDrawerPart::~TGWDrawerPart()
{
    // The handle is counted and may outlive the drawer it points to, so it has to be told; its
    // clicks are declined once it has no drawer.
    if (fHandle)
        fHandle->DropDrawer();
}

void TGWDrawerPart::Create(TQRCountedPtr<TGWDrawerPart>& out)
{
    QRNewCounted<TGWDrawerPart>(out);
}

const char* TGWDrawerPart::GetClassName() const
{
    return kGWDrawerPartClassName;
}

// Gives the first windoid docked on the side other than the given one. Null means the side is
// free, or that there is no layer window.
TGWWindoidPart* TGWDrawerPart::DockedAt(int32 side, const TGWWindoidPart* self)
{
    TGWDesktopWindow* layer = GWGetLayerWindow();
    if (!layer)
        return nullptr;
    std::vector<TGWWindoidPart*> list;
    layer->CopyDockList(side, list);
    for (TGWWindoidPart* windoid : list)
        if (windoid != self)
            return windoid;
    return nullptr;
}

void TGWDrawerPart::GetStateRect(int32 state, TQRRect& out)
{
    TGWDesktopWindow* layer = GWGetLayerWindow();
    if (!layer)
        ThrowInternal(__LINE__);
    TGWDrawerPlacement placement;
    placement.side = GetDockSideValue();
    layer->GetUsableRect(placement.usable);
    // The layer's usable area is brought to screen coordinates, which the frame and neighbour
    // rectangles use too.
    layer->LocalToScreenRect(placement.usable);
    GetFrameRect(placement.frame);
    TQRRect whole;
    GetBounds(whole);
    LocalToScreenRect(whole);
    // The height of the frame parts above the content, found from the whole bounds and the content
    // frame.
    placement.above = std::max(0, placement.frame.top - whole.top);
    // A free drawer opens again to the frame it had when it was closed.
    if (state == kGWDrawerFree && ExtentAcross(placement.side, placement.frame) < 1 && !fRememberedRect.IsEmpty())
        placement.frame = fRememberedRect;
    placement.openDepth = fOpenDepth;
    placement.extraDepth = fExtraDepth;
    placement.fill = fFill;
    placement.centred = fCentred;
    // The placement points into this array, so it has to last until GWDrawerStateRect has run.
    TQRRect neighbours[2];
    const int32 sides[2] = {2, 4};
    for (int32 i = 0; i < 2; ++i) {
        auto* drawer = dynamic_cast<TGWDrawerPart*>(DockedAt(sides[i], this));
        // Other kinds of windoid and closed drawers take no room from a filling drawer.
        if (!drawer || !drawer->IsOpen())
            continue;
        drawer->GetFrameRect(neighbours[i]);
        (i == 0 ? placement.left : placement.right) = &neighbours[i];
        (i == 0 ? placement.leftFills : placement.rightFills) = drawer->GetFill();
    }
    out = GWDrawerStateRect(placement, state);
}

void TGWDrawerPart::SetState(int32 state)
{
    // Undocked, there is no side to measure from, so the state is kept for Dock.
    if (GetDockSideValue() == 0) {
        fPendingState = state;
        return;
    }
    if (state == fState)
        return;
    TQRRect rect;
    GetStateRect(state, rect);
    // Set before placing, because SetBounds lays out the handle by the state in force.
    fState = state;
    PlaceFrame(rect);
}

void TGWDrawerPart::PlaceFrame(const TQRRect& rect)
{
    // The old value is put back rather than false, so that a nested call leaves an outer placement
    // still marked.
    const bool wasPlacing = std::exchange(fPlacing, true);
    try {
        SetFrameRect(rect, true, true);
    } catch (...) {
        fPlacing = wasPlacing;
        throw;
    }
    fPlacing = wasPlacing;
}

void TGWDrawerPart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    TQRRect current;
    GetBoundsToParent(current);
    // Unchanged bounds end here, before any handle layout or refitting of neighbours can start.
    if (bounds == current)
        return;
    TQRRect before;
    GetFrameRect(before);
    TGWWindoidPart::SetBounds(bounds, invalidate, notify);
    const int32 side = GetDockSideValue();
    if (side == 0)
        return;
    TQRRect frame;
    GetFrameRect(frame);
    // Only a depth changed from outside, as by a resize drag, picks the state. With an open depth
    // of 200, a depth of 0 is closed, 200 is open for the two types that have that state, and 137
    // is free.
    const int32 extent = ExtentAcross(side, frame);
    // Moved along the side, or fitted around its frame parts, the drawer keeps its state.
    if (!fPlacing && extent != ExtentAcross(side, before)) {
        if (extent < 1)
            fState = kGWDrawerClosed;
        else if (extent == fOpenDepth && (fType == kGWDrawerTypeOpenClosed || fType == kGWDrawerTypeExtended))
            fState = kGWDrawerOpen;
        else
            fState = kGWDrawerFree;
    }
    // While LayoutFrameParts has the handle taken out, this is skipped and the handle is placed
    // there instead.
    if (fHandle && fHandle->GetParent() == this) {
        PlaceHandle();
        FitToFrameParts(false);
    }
    if (fFill && !Horizontal(side))
        RefitNeighbours();
}

void TGWDrawerPart::PlaceHandle()
{
    const int32 side = GetDockSideValue();
    if (side == 0 || !fHandle)
        return;
    TQRRect content;
    GetFrameRect(content);
    ScreenToLocalRect(content);
    // A moving drawer counts as open here, so the edge skins show during the slide.
    fHandle->Layout(side, fState != kGWDrawerClosed, content);
}

void TGWDrawerPart::LayoutFrameParts()
{
    // Taken out first, so that the base class lays out its own parts without the handle. Docked,
    // it is placed and added again below; undocked, it stays out.
    if (fHandle && fHandle->GetParent() == this)
        TGWWindoidPart::RemoveChild(fHandle.Get());
    TGWWindoidPart::LayoutFrameParts();
    if (GetDockSideValue() == 0 || !fHandle)
        return;
    PlaceHandle();
    AddFramePart(fHandle.Get(), true);
}

void TGWDrawerPart::SetFill(bool fill)
{
    // Changes the flag and the buttons but not the frame; placing the drawer anew is left to
    // ReapplyState.
    fFill = fill;
    UpdateButtons();
}

void TGWDrawerPart::FindButtons()
{
    const auto find = [this](TQRFourCC id) -> TGWLeafPart* {
        IGWPart* part = FindPartByID(id);
        return part ? part->GetLeafPart() : nullptr;
    };
    fMaximizeButton = find(kGWDrawerMaximizeID);
    fUndockButton = find(kGWDrawerUndockID);
    UpdateButtons();
}

void TGWDrawerPart::UpdateButtons()
{
    const bool docked = GetDockSideValue() != 0;
    SetBoolValue(fMaximizeButton.Get(), fFill);
    // Filling needs a side to fill, so the button is off while the drawer floats.
    if (fMaximizeButton)
        fMaximizeButton->SetEnabled(docked);
    SetBoolValue(fUndockButton.Get(), docked);
}

void TGWDrawerPart::UndockButtonChanged()
{
    const int32 side = GetDockSideValue();
    // The button already has its new value when this runs: off asks to undock, on asks to dock
    // again at the last side.
    if (!BoolValue(*fUndockButton.Get())) {
        TQRRect frame;
        GetFrameRect(frame);
        // A closed drawer has nothing to show there: it goes back where it was before docking.
        const bool away = ExtentAcross(side, frame) > 0;
        // Undock comes before the test for depth, so a closed drawer is undocked as well but not
        // moved afterwards.
        if (side != 0 && Undock() && away) {
            const int32 dx = side == 2 ? kButtonStep : side == 4 ? -kButtonStep : 0;
            const int32 dy = side == 1 ? kButtonStep : side == 3 ? -kButtonStep : 0;
            frame.Offset(dx, dy);
            if (fFill)
                InsetAlong(frame, side, kButtonStep);
            SetFrameRect(frame, true, true);
        }
    } else if (side == 0 && fLastSide != 0 && CanDockAt(fLastSide)) {
        Dock(fLastSide);
    }
    // Docking or undocking may have been refused; the button is then set back to match the drawer.
    UpdateButtons();
}

void TGWDrawerPart::MaximizeButtonChanged()
{
    const int32 side = GetDockSideValue();
    if (side != 0) {
        fFill = !fFill;
        // The frame still has its full length when filling ends, and ReapplyState would keep it.
        // Taking 50 off both ends first turns a length of 1000 into 900.
        if (!fFill) {
            TQRRect frame;
            GetFrameRect(frame);
            InsetAlong(frame, side, kButtonStep);
            PlaceFrame(frame);
        }
        ReapplyState();
        if (!Horizontal(side))
            RefitNeighbours();
    }
    UpdateButtons();
}

bool TGWDrawerPart::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (type == kGWMsgAdornmentAction && data && GetDockSideValue() != 0) {
        const auto& request = *static_cast<const TGWAdornmentRequest*>(data);
        if (request.kind == kGWAdornResize || request.kind == kGWAdornMove) {
            // The request gives a screen point, and the trackers take one in the drawer's
            // coordinates.
            TQRPoint point = {request.x, request.y};
            ScreenToLocalPoint(point);
            std::unique_ptr<TGWTracker> tracker;
            if (request.kind == kGWAdornMove)
                tracker = NewMoveTracker(point);
            else
                tracker.reset(new (std::nothrow)
                                  TGWDrawerResizeTracker(this, point, GWDrawerResizeEdges(request.edges)));
            // An allocation that failed left a null tracker; the request still counts as handled,
            // with no drag started.
            if (tracker)
                PostCommand(std::move(tracker));
            return true;
        }
    }
    if (type == kGWMsgActivated && sender) {
        // The button is converted to the sender's type before comparing, since an object's base
        // classes can lie at different addresses.
        if (fUndockButton && sender == static_cast<IGWHandler*>(fUndockButton.Get())) {
            UndockButtonChanged();
            return true;
        }
        if (fMaximizeButton && sender == static_cast<IGWHandler*>(fMaximizeButton.Get())) {
            MaximizeButtonChanged();
            return true;
        }
    }
    return TGWWindoidPart::HandleMessage(type, sender, data);
}

std::unique_ptr<TGWTracker> TGWDrawerPart::NewMoveTracker(const TQRPoint& point)
{
    return std::unique_ptr<TGWTracker>(new (std::nothrow) TGWDrawerMoveTracker(this, point));
}

void TGWDrawerPart::ConstrainMove(TQRRect& rect, const TQRRect& limit, bool usable)
{
    TGWWindoidPart::ConstrainMove(rect, limit, usable);
    const int32 side = GetDockSideValue();
    if (side == 0)
        return;
    TQRRect docked;
    GetStateRect(fState, docked);
    if (Horizontal(side)) {
        // Docked, the drawer keeps its distance from the side and moves only along it.
        rect.Offset(0, docked.top - rect.top);
        // The right edge is corrected first and the left last, so the left wins for a drawer too
        // long for the limit: 100 to 700 within 0 to 500 ends at 0 to 600.
        if (rect.right > limit.right)
            rect.Offset(limit.right - rect.right, 0);
        if (rect.left < limit.left)
            rect.Offset(limit.left - rect.left, 0);
    } else {
        rect.Offset(docked.left - rect.left, 0);
        if (rect.bottom > limit.bottom)
            rect.Offset(0, limit.bottom - rect.bottom);
        if (rect.top < limit.top)
            rect.Offset(0, limit.top - rect.top);
    }
}

void TGWDrawerPart::SetSizeLimits(const TQRRect& limits)
{
    (GetDockSideValue() != 0 ? fDockedLimits : fUndockedLimits) = limits;
    TGWWindoidPart::SetSizeLimits(limits);
}

void TGWDrawerPart::Detach()
{
    // The references to the buttons are dropped before the base class detaches the drawer.
    fMaximizeButton = nullptr;
    fUndockButton = nullptr;
    TGWWindoidPart::Detach();
}

void TGWDrawerPart::SetOpenDepth(int32 depth)
{
    fOpenDepth = depth;
    if (fState == kGWDrawerOpen)
        ReapplyState();
}

void TGWDrawerPart::SetExtraDepth(int32 depth)
{
    fExtraDepth = depth;
    if (fState == kGWDrawerExtended)
        ReapplyState();
}

// SetState does nothing for the state in force; this measures and places it again after the
// geometry around it has changed.
void TGWDrawerPart::ReapplyState()
{
    if (GetDockSideValue() == 0)
        return;
    TQRRect rect;
    GetStateRect(fState, rect);
    PlaceFrame(rect);
}

void TGWDrawerPart::SetLimits(const TQRRect& limits, bool docked)
{
    (docked ? fDockedLimits : fUndockedLimits) = limits;
    // Limits for the other mode are only stored; Dock and Undock put them in force on the change.
    if (docked == (GetDockSideValue() != 0))
        TGWWindoidPart::SetSizeLimits(limits);
}

void TGWDrawerPart::GetLimits(TQRRect& out, bool docked)
{
    out = docked ? fDockedLimits : fUndockedLimits;
}

bool TGWDrawerPart::IsOpen()
{
    if (GetDockSideValue() != 0)
        return fState != kGWDrawerClosed;
    return IsShownFlag();
}

void TGWDrawerPart::ToggleOpen()
{
    const TGWDrawerMove move = GWDrawerToggleMove(fState, fType);
    if (move.slide) {
        SlideTo(move.state);
        return;
    }
    // A closed frame has no depth left to measure, so the open one is saved for GetStateRect to
    // use at the next opening.
    if (fType == kGWDrawerTypeFree)
        GetFrameRect(fRememberedRect);
    SetState(move.state);
}

void TGWDrawerPart::SlideTo(int32 state)
{
    if (GetDockSideValue() == 0) {
        SetState(state);
        return;
    }
    TQRRect target;
    GetStateRect(state, target);
    TQRRect frame;
    GetFrameRect(frame);
    // A drawer already in place returns without a change of state.
    if (target == frame)
        return;
    if (Animates()) {
        BroadcastToChildren(kGWMsgDrawerWillAnimate, nullptr, nullptr);
        // Marks the step between two states. It is set before the frame parts are laid out, so a
        // drawer opening from closed gets its edge skins at once.
        fState = kGWDrawerMoving;
        LayoutFrameParts();
        const TQRRect step = {QuarterWay(frame.left, target.left), QuarterWay(frame.top, target.top),
                              QuarterWay(frame.right, target.right), QuarterWay(frame.bottom, target.bottom)};
        PlaceFrame(step);
        // Draws the quarter step now; otherwise the final placement would replace it unseen.
        // Opening to a depth of 200, the drawer shows at 50 and then at 200.
        if (TGWWindow* window = GetWindow())
            window->DrawPending();
        BroadcastToChildren(kGWMsgDrawerAnimated, nullptr, nullptr);
    }
    // The target was measured before the step: a free extent must not shrink with it.
    fState = state;
    PlaceFrame(target);
}

void TGWDrawerPart::ReleaseAt(int32 extent)
{
    const TGWDrawerMove move = GWDrawerReleaseMove(fType, extent, fOpenDepth, fExtraDepth);
    if (move.slide)
        SlideTo(move.state);
    else
        SetState(move.state);
}

bool TGWDrawerPart::Dock(int32 side)
{
    // The layer window's lists take a second windoid on a side; a drawer must not overlap one.
    if (DockedAt(side, this))
        return false;
    if (!TGWWindoidPart::Dock(side))
        return false;
    TGWWindoidPart::SetSizeLimits(fDockedLimits);
    const int32 pending = fPendingState;
    // The old state may equal the pending one, as after undocking an open drawer, and SetState
    // would then return without placing the frame.
    fState = kGWDrawerMoving;
    SetState(pending);
    UpdateButtons();
    return true;
}

bool TGWDrawerPart::Undock()
{
    const int32 side = GetDockSideValue();
    if (side == 0)
        return false;
    // Only a settled state is kept for the next docking; moving lies below closed and is passed
    // over.
    if (fState >= kGWDrawerClosed)
        fPendingState = fState;
    if (!TGWWindoidPart::Undock())
        return false;
    fLastSide = side;
    TGWWindoidPart::SetSizeLimits(fUndockedLimits);
    if (!Horizontal(side))
        RefitNeighbours();
    UpdateButtons();
    return true;
}

// Top and bottom drawers are placed again because left and right ones bound their length. The
// chain ends there, since SetBounds calls this only for a left or right drawer.
void TGWDrawerPart::RefitNeighbours()
{
    for (int32 side : {1, 3})
        if (auto* drawer = dynamic_cast<TGWDrawerPart*>(DockedAt(side, this)))
            drawer->ReapplyState();
}

int32 TGWDrawerPart::GetDockSide(const TQRRect& rect)
{
    const int32 side = TGWWindoidPart::GetDockSide(rect);
    // A side with another windoid on it is reported as no side.
    return side != 0 && DockedAt(side, this) ? 0 : side;
}

void TGWDrawerPart::GetDockedRect(TQRRect& out)
{
    if (GetDockSideValue() == 0) {
        TGWWindoidPart::GetDockedRect(out);
        return;
    }
    GetStateRect(fState, out);
}

void TGWDrawerPart::Show(bool show, bool activate)
{
    if (GetDockSideValue() == 0) {
        if (TGWApplication* application = GetApplication())
            application->InvalidateMenus();
        TGWWindoidPart::Show(show, activate);
        return;
    }
    // Hiding a docked drawer leaves its open or closed state alone. Showing one goes through
    // ToggleOpen, so one that is already open closes.
    if (!show) {
        TGWWindoidPart::Show(false, activate);
        return;
    }
    if (!IsShownFlag())
        TGWWindoidPart::Show(true, false);
    ToggleOpen();
    if (activate)
        BringToFront();
}

// Goes straight to the base class's Show, because the drawer's own would toggle a docked drawer.
// SyncVisibility does the same.
void TGWDrawerPart::SetShown(bool shown, bool)
{
    TGWWindoidPart::Show(shown, false);
}

void TGWDrawerPart::SyncVisibility()
{
    TGWWindoidPart::Show(IsShownFlag(), false);
}

void TGWDrawerPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kGWTagDrawerFill: fFill = TokenReadBoolean(stream); break;
    case kGWTagDrawerType: fType = TokenReadShort(stream); break;
    // Read while undocked, the state only goes to fPendingState, to be used at docking.
    case kGWTagDrawerStartState: SetState(TokenReadShort(stream)); break;
    case kGWTagDrawerOpenDepth: fOpenDepth = TokenReadLong(stream); break;
    case kGWTagDrawerExtraDepth: fExtraDepth = TokenReadLong(stream); break;
    // Points and the base class's tags return at once; the value check after the switch is for the
    // single values.
    case kGWTagDrawerDockedSizeField: TokenReadPoint(stream, fDockedSize); return;
    case kGWTagDrawerUndockedSizeField: TokenReadPoint(stream, fUndockedSize); return;
    case kGWTagDrawerCentred: fCentred = TokenReadBoolean(stream); break;
    default: TGWWindoidPart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWDrawerPart::WriteBody(TQRStream& stream)
{
    TGWWindoidPart::WriteBody(stream);
    TokenWriteBoolean(stream, kGWTagDrawerFill, fFill);
    TokenWriteShort(stream, kGWTagDrawerType, int16(fType));
    // A moving drawer is not saved as such; the pending state is written in its place.
    TokenWriteShort(stream, kGWTagDrawerStartState, int16(fState >= kGWDrawerClosed ? fState : fPendingState));
    TokenWriteLong(stream, kGWTagDrawerOpenDepth, fOpenDepth);
    TokenWriteLong(stream, kGWTagDrawerExtraDepth, fExtraDepth);
    TokenWritePoint(stream, kGWTagDrawerDockedSizeField, fDockedSize);
    TokenWritePoint(stream, kGWTagDrawerUndockedSizeField, fUndockedSize);
    TokenWriteBoolean(stream, kGWTagDrawerCentred, fCentred);
}

void TGWDrawerPart::AfterRead(TQRStream& stream)
{
    fUndockedLimits = GetWindowInfo().sizeLimits;
    // With lower limits of zero, a docked drawer of this type can shrink until it is closed.
    if (fType == kGWDrawerTypeOpenClosed)
        fDockedLimits = {0, 0, fUndockedLimits.right, fUndockedLimits.bottom};
    FindButtons();
    SetHasFrame(true);
    TGWWindoidPart::AfterRead(stream);
}

void TGWDrawerPart::WriteState(TQRStream& stream)
{
    TGWWindoidPart::WriteState(stream);
    const bool docked = GetDockSideValue() != 0;
    TokenWriteBoolean(stream, kGWTagDrawerFill, fFill);
    TokenWriteLong(stream, kGWTagDrawerDockSide, GetDockSideValue());
    // Undocked, fState is left over from the last docking, so the pending state is written. The
    // side goes out before the state, so that reading in this order docks first and then sets the
    // state on a docked drawer.
    TokenWriteLong(stream, kGWTagDrawerState, docked && fState >= kGWDrawerClosed ? fState : fPendingState);
    TokenWritePoint(stream, kGWTagDrawerDockedSize, fDockedSize);
    TokenWritePoint(stream, kGWTagDrawerUndockedSize, fUndockedSize);
    TokenWriteLong(stream, kGWTagDrawerLastSide, fLastSide);
}

void TGWDrawerPart::ReadState(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kGWTagDrawerFill:
        fFill = TokenReadBoolean(stream);
        TokenCheckValue(stream);
        break;
    case kGWTagDrawerDockSide: {
        const int32 side = TokenReadLong(stream);
        TokenCheckValue(stream);
        // The value has been consumed by now, so a side out of range or unchanged can be ignored
        // without upsetting the stream.
        if (side < 0 || side > 4 || side == GetDockSideValue())
            break;
        // A docked drawer leaves its old side before it is docked at the new one.
        if (GetDockSideValue() != 0)
            Undock();
        if (side != 0)
            Dock(side);
        break;
    }
    case kGWTagDrawerState: {
        const int32 state = TokenReadLong(stream);
        TokenCheckValue(stream);
        // The range keeps out the moving state and unknown numbers.
        if (state >= kGWDrawerClosed && state <= kGWDrawerFree)
            SetState(state);
        break;
    }
    case kGWTagDrawerDockedSize:
        TokenReadPoint(stream, fDockedSize);
        // A saved size may not fit the limits now in force, so it is brought within them.
        fDockedSize = ClampedSize(fDockedSize, fDockedLimits);
        break;
    case kGWTagDrawerUndockedSize:
        TokenReadPoint(stream, fUndockedSize);
        fUndockedSize = ClampedSize(fUndockedSize, fUndockedLimits);
        break;
    case kGWTagDrawerLastSide: {
        const int32 side = TokenReadLong(stream);
        TokenCheckValue(stream);
        // Zero is accepted and means no earlier side, in which case the undock button has nowhere
        // to dock the drawer.
        if (side >= 0 && side <= 4)
            fLastSide = side;
        break;
    }
    default: TGWWindoidPart::ReadState(tag, stream); break;
    }
}

void GWRegisterDrawerParts()
{
    GWRegisterPart<TGWDrawerPart>(kGWDrawerPartClassName);
}
