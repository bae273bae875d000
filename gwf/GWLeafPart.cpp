/*
 * Implements the basic element of a window: a rectangle placed in a parent, with drawing,
 * invalidation, input, messages and stream handling for subclasses to extend. Positions are
 * relative to the parent, and conversions add them up along the parent chain. The visible rect is
 * cached in root coordinates and the window's regions are built from it, so a move or a change of
 * visibility must drop the cache and mark the regions. Mouse input passes enabled and visible
 * checks before it reaches the overridable hooks, and Notify sends messages up the handler chain
 * and then broadcasts them.
 */
#include "GWLeafPart.h"

#include "GWBehavior.h"
#include "GWContextMenu.h"
#include "GWMessages.h"
#include "GWNodePart.h"
#include "GWPartSupport.h"
#include "GWTracker.h"
#include "GWTypedValue.h"
#include "GWWindow.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRResourceChain.h"
#include "QRRunLoop.h"
#include "QRStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWLeafPart";
constexpr TQRFourCC kTagID = 'PIDT';
constexpr TQRFourCC kTagPosition = 'PPsT';
constexpr TQRFourCC kTagSize = 'PSzT';
constexpr TQRFourCC kTagAlternatePosition = 'SwpP';
constexpr TQRFourCC kTagAlternateSize = 'SwpS';
constexpr TQRFourCC kTagTargetable = 'Targ';
constexpr TQRFourCC kTagVersion = 'PVrs';

// The part the cursor was last found over. The reference is counted, so the part stays alive until
// TrackCursor moves on, SetCursorPart replaces it or Detach clears it.
TQRCountedPtr<TGWLeafPart> gCursorPart;

// An inverted rect means "not known" for the visible cache and "no area given" for
// InvalidateRectUpward. The comparison is strict, so a rect of zero size is merely empty, not
// inverted.
bool IsInverted(const TQRRect& r) noexcept
{
    return r.left > r.right || r.top > r.bottom;
}

std::unique_ptr<TQRRegion> NewRegion(const char* source, int32 line)
{
    std::unique_ptr<TQRRegion> region(new (std::nothrow) TQRRegion);
    if (!region)
        QRThrow(kQRErrInternal, source, line);
    return region;
}

// The corner rule of RectVisibility: the top-left corner, or the bottom-right one, inside.
bool HasCornerInside(const TQRRect& bounds, const TQRRect& r) noexcept
{
    bool topLeft = bounds.Contains({r.left, r.top});
    bool bottomRight = r.right > bounds.left && r.right <= bounds.right && r.bottom > bounds.top
                       && r.bottom <= bounds.bottom;
    return topLeft || bottomRight;
}

void Swap(TQRPoint& a, TQRPoint& b) noexcept
{
    TQRPoint t = a;
    a = b;
    b = t;
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------

TGWLeafPart::TGWLeafPart()
{
    InitDefaults({0, 0}, {0, 0});
}

TGWLeafPart::TGWLeafPart(TQRFourCC id, const TGWPartInfo& info, const TQRPoint& position, const TQRPoint& size)
    : fInfo(info)
{
    InitDefaults(position, size);
    SetID(id);
}

void TGWLeafPart::InitDefaults(const TQRPoint& position, const TQRPoint& size)
{
    fPosition = position;
    fSize = size;
    // Marks the visible rect as not yet worked out; GetVisibleRect fills it once there is a
    // parent.
    fVisibleCache.SetInverted();
    fReferrers.SetGrowth(4);
    SetHandlerID(0);
}

TGWLeafPart::~TGWLeafPart()
{
    // References forgotten by their holders must not dangle.
    for (uint32 i = 0; i < fReferrers.GetCount(); ++i)
        fReferrers[i]->ForgetPart();
    if (gCursorPart.Get() == this)
        gCursorPart.Adopt(nullptr);
}

void TGWLeafPart::Create(TQRCountedPtr<TGWLeafPart>& out)
{
    TGWLeafPart* part = new (std::nothrow) TGWLeafPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

int32 TGWLeafPart::QueryInterface(const TQRInterfaceID& id, void** out)
{
    return TGWCommandHandler::QueryInterface(id, out);
}

int32 TGWLeafPart::AddRef()
{
    return TGWCommandHandler::AddRef();
}

int32 TGWLeafPart::Release()
{
    // While the guard is set the count does not go down, so a release cannot destroy the part.
    if (fReleaseGuard)
        return 1;
    return TGWCommandHandler::Release();
}

// ---- Own operations ----------------------------------------------------------------------------

const char* TGWLeafPart::GetClassName() const
{
    return kGWLeafPartClassName;
}

void TGWLeafPart::Draw(TQRPort&, const TQRRect&) {}

// A mismatch leaves out as it was, so the caller must clear it beforehand.
void TGWLeafPart::CopyPartByID(TQRFourCC id, TQRCountedPtr<IGWPart>& out)
{
    if (GetID() == id)
        out = static_cast<IGWPart*>(this);
}

void TGWLeafPart::GetWindowBounds(TQRRect& out)
{
    GetBounds(out);
    LocalToWindowRect(out);
}

// One disabled ancestor disables everything below it. Without a parent the own flag decides alone,
// whereas IsVisible then answers false.
bool TGWLeafPart::IsEnabled()
{
    return fInfo.enabled && (!fParent || fParent->IsEnabled());
}

bool TGWLeafPart::ClipsToParent()
{
    return fInfo.clipsToParent != 0;
}

bool TGWLeafPart::GetToolTipText(const TQRPoint&, TQRString& out, TQRPoint&)
{
    if (fInfo.toolTipList == kGWNoStringList || !IsVisible())
        return false;
    // A source file of -1 means the part belongs to no particular file, and the string is looked
    // up in the current resource chain.
    if (fSourceFile == -1)
        return QRGetIndString(out, fInfo.toolTipList, fInfo.toolTipIndex) == 0 && !out.IsEmpty();
    bool wasOpen = true;
    TQRResourceFile* file = QRGetResourceFileByIndex(fSourceFile, &wasOpen);
    if (!file)
        return false;
    bool found;
    {
        // The block ends the guard's life before the file may be closed below, so the chain is
        // restored while the file is still open.
        RestoreResourceChainTop head(file);
        found = QRGetIndString(out, fInfo.toolTipList, fInfo.toolTipIndex) == 0 && !out.IsEmpty();
    }
    // Only a file that this lookup opened is closed again.
    if (!wasOpen)
        file->Close();
    return found;
}

// The question goes up the parents; a part without a parent answers null, and the callers here
// treat that as not being in a window.
TGWWindow* TGWLeafPart::GetWindow()
{
    return fParent ? fParent->GetWindow() : nullptr;
}

void TGWLeafPart::CopyWindow(TQRCountedPtr<TGWWindow>& out)
{
    out = GetWindow();
}

TGWWindow* TGWLeafPart::GetRootWindow()
{
    return fParent ? fParent->GetBaseWindow() : nullptr;
}

TGWWindow* TGWLeafPart::GetBaseWindow()
{
    return fParent ? fParent->GetBaseWindow() : nullptr;
}

void TGWLeafPart::CopyBaseWindow(TQRCountedPtr<TGWWindow>& out)
{
    out = GetBaseWindow();
}

void TGWLeafPart::CopyScrollPart(TQRCountedPtr<TGWLeafPart>& out, bool flag)
{
    if (fParent)
        fParent->CopyScrollPart(out, flag);
    else
        out = nullptr;
}

TQRPlatformWindowBase* TGWLeafPart::GetPlatformWindow()
{
    TGWWindow* window = GetWindow();
    return window ? window->GetPlatformWindow() : nullptr;
}

void TGWLeafPart::CopyDrawingPort(TQRPortPtr& out)
{
    if (fParent)
        fParent->CopyDrawingPort(out);
    else
        out = nullptr;
}

bool TGWLeafPart::IsShown()
{
    return fInfo.shown != 0;
}

bool TGWLeafPart::GetPErB()
{
    return fInfo.erasesBackground != 0;
}

void TGWLeafPart::SetTextStyle(const TQRFontSpec& style)
{
    fInfo.textStyle.Assign(style);
}

void TGWLeafPart::SetEdgeBinding(const TGWEdgeBinding& binding)
{
    fInfo.edgeBinding.fLeft = binding.fLeft;
    fInfo.edgeBinding.fTop = binding.fTop;
    fInfo.edgeBinding.fRight = binding.fRight;
    fInfo.edgeBinding.fBottom = binding.fBottom;
}

void TGWLeafPart::MoveTo(const TQRPoint& point, bool invalidate, bool notify)
{
    SetBounds({point.x, point.y, QRWrapAdd(point.x, fSize.x), QRWrapAdd(point.y, fSize.y)}, invalidate, notify);
}

void TGWLeafPart::MoveToRoot(const TQRPoint& point, bool invalidate, bool notify)
{
    TQRPoint p = point;
    if (fParent)
        fParent->RootToLocalPoint(p);
    MoveTo(p, invalidate, notify);
}

// The rect comes in local coordinates, but SetBounds stores positions relative to the parent, so
// it is converted first.
void TGWLeafPart::SetBoundsLocal(const TQRRect& rect, bool invalidate, bool notify)
{
    TQRRect r = rect;
    LocalToParentRect(r);
    SetBounds(r, invalidate, notify);
}

void TGWLeafPart::SetBoundsRoot(const TQRRect& rect, bool invalidate, bool notify)
{
    TQRRect r = rect;
    if (fParent)
        fParent->RootToLocalRect(r);
    SetBounds(r, invalidate, notify);
}

int32 TGWLeafPart::RectVisibility(const TQRRect& rect)
{
    if (!IsVisible())
        return kGWRectHidden;
    TQRRect bounds;
    GetBounds(bounds);
    int32 answer = kGWRectHidden;
    if (rect.left >= bounds.left && rect.top >= bounds.top && rect.right <= bounds.right && rect.bottom <= bounds.bottom)
        answer = kGWRectInside;
    else if (HasCornerInside(bounds, rect))
        answer = kGWRectCornerInside;
    if (fParent) {
        TQRRect inParent = rect;
        LocalToParentRect(inParent);
        int32 parentAnswer = fParent->RectVisibility(inParent);
        // The parent's answer wins unless the rect lies wholly inside it, so the result is never
        // better than what the parent reports.
        if (parentAnswer != kGWRectInside)
            return parentAnswer;
    }
    return answer;
}

bool TGWLeafPart::TabsIntoChildren()
{
    return false;
}

// ---- Regions -----------------------------------------------------------------------------------

void TGWLeafPart::AddToRegions(TQRRegion& opaque, TQRRegion& exposure)
{
    TQRRect visible;
    GetVisibleRect(visible);
    // Every part added here counts as exposure, but only an opaque one goes into the opaque
    // region. Parts behind a see-through one thus still draw beneath it.
    if (fRegionMode == kGWRegionOpaque)
        opaque.UnionRect(visible);
    exposure.UnionRect(visible);
}

void TGWLeafPart::ForEachVisibleRect(TGWVisibleRectReceiver& receiver)
{
    if (!IsVisibleSubWindow())
        return;
    // The regions must be current before they are walked, since the receiver is given rects
    // straight from the exposed region.
    UpdateWindowRegions();
    TQRRect visible;
    GetVisibleRect(visible);
    TQRRegionIterator it(fExposed.get(), &visible);
    for (const TQRRect* r = it.First(); it.More(); r = it.Next())
        receiver.TakeVisibleRect(*this, *r);
}

void TGWLeafPart::InvalidateRegions()
{
    ForgetVisibleRects();
    MarkWindowRegionsDirty();
}

void TGWLeafPart::ForgetVisibleRects() noexcept
{
    fVisibleCache.SetInverted();
}

bool TGWLeafPart::KeepsRegionsOutside(const TQRRegion* changed)
{
    if (!changed)
        return false;
    TQRRect visible;
    GetVisibleRect(visible);
    // An empty visible rect says nothing about where the part's old regions were.
    return !visible.IsEmpty() && changed->RectInRegion(visible) == kQRRectOutside;
}

// Builds the part's regions from what has been collected so far, then adds the part to the
// collection for those handled after it. The two regions passed in must therefore already hold
// whatever covers this part. A null changed asks for a full computation.
void TGWLeafPart::ComputeRegions(TQRRegion& opaque, TQRRegion& exposure, const TQRRegion* changed)
{
    // A part outside the change keeps its regions and adds nothing: the others are recomputed only
    // inside the changed area, where it covers nothing.
    if (KeepsRegionsOutside(changed))
        return;
    if (!IsVisible()) {
        FreeRegions();
        return;
    }
    if (fKeepsRegions)
        MakeRegions(opaque, exposure, changed, kSource, 2228, 2229);
    else
        FreeRegions();
    // This must follow MakeRegions. A part added earlier would be subtracted from its own regions
    // and left with nothing to draw.
    if (fRegionMode != kGWRegionNone && IsShown())
        AddToRegions(opaque, exposure);
}

namespace {

// The part's region becomes the one made; over a changed area the made one covers the area only,
// and joins what the part's region held outside it. A part that moved lies inside the area:
// what it held where it no longer is falls away.
void ReplaceRegion(std::unique_ptr<TQRRegion>& region, TQRRegion& made, const TQRRegion* changed,
                   const TQRRect& visible, const char* source, int32 line)
{
    if (changed && region) {
        TQRRect held;
        region->GetBounds(held);
        if (!visible.ContainsRect(held))
            region->IntersectRect(visible);
        // Along one axis, a region of 0 to 100 with a change over 40 to 60 and a new piece of 50
        // to 60 ends as 0 to 40 and 50 to 100.
        region->Subtract(*changed);
        region->Union(made);
        return;
    }
    if (!region)
        region = NewRegion(source, line);
    *region = std::move(made);
}

} // namespace

void TGWLeafPart::MakeRegions(const TQRRegion& opaque, const TQRRegion& exposure, const TQRRegion* changed,
                              const char* source, int32 exposedLine, int32 drawingLine)
{
    TQRRect visible;
    GetVisibleRect(visible);
    // A change over all of the part leaves nothing of what it held: its regions are made as a
    // whole recomputation makes them, without copying the change and cutting it down.
    if (changed && !visible.IsEmpty() && changed->RectInRegion(visible) == kQRRectInside)
        changed = nullptr;
    TQRRegion exposed;
    if (changed) {
        exposed = *changed;
        exposed.IntersectRect(visible);
    } else {
        exposed.SetRect(visible);
    }
    // Both regions start from the same area, so the copy is made before anything is cut out. The
    // exposed one loses all that covers the part; the drawing one loses just the opaque cover.
    TQRRegion drawing(exposed);
    exposed.Subtract(exposure);
    drawing.Subtract(opaque);
    ReplaceRegion(fExposed, exposed, changed, visible, source, exposedLine);
    ReplaceRegion(fDrawing, drawing, changed, visible, source, drawingLine);
}

void TGWLeafPart::FreeRegions() noexcept
{
    fExposed.reset();
    fDrawing.reset();
}

// The parent is also the next handler, so unhandled messages go up the same chain. The cached
// visible rect was worked out under the old parent and must go.
void TGWLeafPart::SetParent(TGWNodePart* parent)
{
    fParent = parent;
    SetNextHandler(parent);
    fVisibleCache.SetInverted();
}

// Unlike InvalidateRect, this does not ask whether the part is visible, and it reports to the
// window's InvalidateArea.
void TGWLeafPart::InvalidateArea(const TQRRect& rect)
{
    TGWWindow* window = GetWindow();
    if (!window)
        return;
    TQRRect r = rect;
    LocalToRootRect(r);
    TQRRect visible;
    GetVisibleRect(visible);
    if (r.Intersect(visible))
        window->InvalidateArea(r);
}

void TGWLeafPart::InvalidateAll()
{
    TQRRect bounds;
    GetBounds(bounds);
    InvalidateArea(bounds);
}

void TGWLeafPart::InvalidateMargins(const TQRRect& oldRect, const TQRRect& newRect, int32 dx, int32 dy)
{
    if (oldRect.right != newRect.right) {
        const TQRRect& narrower = oldRect.right < newRect.right ? oldRect : newRect;
        // The band lies just inside the right edge of the narrower rect. With dx = 8, going from
        // 100 to 120 wide and going back both redraw 92 to 100, where an edge frame stood or will
        // stand.
        TQRRect band = {QRWrapSub(narrower.right, dx), narrower.top, narrower.right, narrower.bottom};
        ParentToLocalRect(band);
        InvalidateRect(band);
    }
    if (oldRect.bottom != newRect.bottom) {
        const TQRRect& shorter = oldRect.bottom < newRect.bottom ? oldRect : newRect;
        TQRRect band = {shorter.left, QRWrapSub(shorter.bottom, dy), shorter.right, shorter.bottom};
        ParentToLocalRect(band);
        InvalidateRect(band);
    }
}

void TGWLeafPart::WindowShown(bool) {}

// ---- Points, resizing, searches ----------------------------------------------------------------

bool TGWLeafPart::ContainsPoint(const TQRPoint& point)
{
    TQRRect visible;
    GetLocalVisibleRect(visible);
    return visible.Contains(point);
}

bool TGWLeafPart::ContainsRootPoint(const TQRPoint& point)
{
    TQRPoint p = point;
    RootToLocalPoint(p);
    return ContainsPoint(p);
}

// Returns whether the part moved or changed size. Its parent hears of it through ChildResized, as
// SetBounds is called with notify set.
bool TGWLeafPart::ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate)
{
    if (oldParent == newParent)
        return false;
    TQRRect old;
    GetBoundsToParent(old);
    TQRRect bounds = old;
    ApplyEdgeBinding(bounds, oldParent, newParent);
    if (bounds == old)
        return false;
    SetBounds(bounds, invalidate, true);
    if (invalidate) {
        // Frames along the edges move with a resize: both areas are drawn again whole.
        InvalidateInParent(old);
        InvalidateInParent(bounds);
    }
    InvalidateRegions();
    return true;
}

void TGWLeafPart::ChildResized(const TQRRect&, const TQRRect&, bool) {}

IGWPart* TGWLeafPart::FindPartByID(TQRFourCC id)
{
    return GetID() == id ? this : nullptr;
}

void TGWLeafPart::FindPartAt(const TQRPoint& point, TQRCountedPtr<IGWPart>& out)
{
    if (ContainsPoint(point))
        out = static_cast<IGWPart*>(this);
}

void TGWLeafPart::ApplyEdgeBinding(TQRRect& rect, const TQRRect& oldParent, const TQRRect& newParent)
{
    // A negative shortfall kept from the last resize is applied first: with -20 kept, a right edge
    // at 100 enters ResizeRect as 80. The new resize thus starts from where the edge would have
    // been.
    if (fShortfall.horizontal < 0)
        rect.right = QRWrapAdd(rect.right, fShortfall.horizontal);
    if (fShortfall.vertical < 0)
        rect.bottom = QRWrapAdd(rect.bottom, fShortfall.vertical);
    TGWShortfall fresh;
    fInfo.edgeBinding.ResizeRect(rect, oldParent, newParent, &fresh);
    // Only negative shortfalls are kept. Storing zero otherwise keeps an old correction from being
    // applied twice.
    fShortfall.horizontal = fresh.horizontal < 0 ? fresh.horizontal : 0;
    fShortfall.vertical = fresh.vertical < 0 ? fresh.vertical : 0;
}

void TGWLeafPart::FindDropTarget(const TQRPoint& point, void* dragValues, TQRCountedPtr<TGWPartRef>& out)
{
    if (WantsCommand(0))
        CheckDropTarget(point, dragValues, out);
    else
        out = nullptr;
}

void TGWLeafPart::CheckDropTarget(const TQRPoint&, void*, TQRCountedPtr<TGWPartRef>&) {}

bool TGWLeafPart::DragHover(const TQRPoint&, const TQRArray<TQRFourCC>&)
{
    return false;
}

// ---- Activation, clicks, cursor ----------------------------------------------------------------

void TGWLeafPart::Activate(bool flag)
{
    SetActive(flag);
}

void TGWLeafPart::SetActive(bool) {}

void TGWLeafPart::MouseDown(const TQRPoint& point, uint32 modifiers, int32 clickValue)
{
    if (IsEnabled() && IsVisible())
        Click(point, modifiers, clickValue);
}

void TGWLeafPart::Click(const TQRPoint&, uint32, int32 clickValue)
{
    // The click value is cut to 16 bits before it is sent as a long, so 65537 arrives as 1.
    TGWTypedValue value = TGWTypedValue::Long(int16(clickValue));
    Notify(kGWMsgClick, &value);
}

// Sets out only when it returns true.
bool TGWLeafPart::FindCursorPart(const TQRPoint& point, uint32 modifiers, TQRCountedPtr<TGWLeafPart>& out)
{
    if (!IsEnabled() || !IsVisible() || !HasCursorAt(point, modifiers))
        return false;
    out = this;
    return true;
}

bool TGWLeafPart::HasCursorAt(const TQRPoint&, uint32)
{
    return fInfo.cursorID != 0;
}

void TGWLeafPart::CursorEntered(const TQRPoint& point, uint32 modifiers)
{
    CursorEnter(point, modifiers);
}

void TGWLeafPart::CursorMoved(const TQRPoint& point, uint32 modifiers)
{
    CursorWithin(point, modifiers);
}

void TGWLeafPart::CursorLeft(uint32 modifiers)
{
    CursorLeave(modifiers);
}

void TGWLeafPart::HitTest(int32& result, const TQRPoint& point, uint32 modifiers)
{
    result = kGWClickNotTaken;
    if (!IsEnabled() || !IsVisible())
        return;
    // A targetable part that cannot become the target uses up the click without acting on it.
    if (IsTargetable() && !BecomeTarget()) {
        result = kGWClickTaken;
        return;
    }
    // Gives the port the part's origin and clip, so that drawing done while TakeClick tracks the
    // mouse can use local coordinates.
    FocusPort(nullptr);
    result = TakeClick(point, modifiers);
}

bool TGWLeafPart::ShowContextMenu(const TQRPoint&, uint32)
{
    return PopUpContextMenu();
}

// True means the request was dealt with, not that a menu appeared: it is also the answer when the
// mouse is outside the part or no menu could be built. False comes only from a part without a
// menu.
bool TGWLeafPart::PopUpContextMenu()
{
    if (fInfo.contextMenu == kGWNoContextMenu)
        return false;
    TQRPoint point;
    // The mouse is read again here, so the menu opens where the cursor is now, not where the click
    // was reported.
    QRGetMousePosition(point);
    ScreenToLocalPoint(point);
    TQRRect bounds;
    GetBounds(bounds);
    if (!bounds.Contains(point))
        return true;
    if (IGWWindowClient* host = GetBaseWindowHost())
        host->ClientSelect();
    TQRCountedPtr<TQRMenuBase> menu;
    {
        // The part's own file answers first while its menu loads.
        bool wasOpen = true;
        TQRResourceFile* file = fSourceFile != -1 ? QRGetResourceFileByIndex(fSourceFile, &wasOpen) : nullptr;
        // The part's file is used only if it was open already. One opened just by the lookup is
        // closed again and the current chain answers instead.
        if (file && !wasOpen) {
            file->Close();
            file = nullptr;
        }
        RestoreResourceChainTop head(file ? file : QRGetResourceChainHead());
        GWBuildContextMenu(int16(fInfo.contextMenu), fGhostContextMenu, menu);
    }
    if (!menu)
        return true;
    LocalToScreenPoint(point);
    // The menu is posted as a command, with the point in screen coordinates, and is not run inside
    // this call.
    PostCommand(std::make_unique<TGWContextMenuCommand>(*menu.Get(), *this, point));
    return true;
}

void TGWLeafPart::DrawClipped(TQRPort& port, const TQRRect& area)
{
    if (IsVisible())
        DrawVisibleClipped(port, area);
}

// Draws the part inside an area given in local coordinates. The area is cut in root coordinates by
// the visible rect and then by the drawing region, if one is kept, and nothing is drawn when
// either leaves it empty.
void TGWLeafPart::DrawVisibleClipped(TQRPort& port, const TQRRect& area)
{
    TQRRect visible;
    GetVisibleRect(visible);
    TQRRect rootArea = area;
    LocalToRootRect(rootArea);
    if (!rootArea.Intersect(visible))
        return;
    TQRRect regionBounds = kQRZeroRect;
    if (fDrawing) {
        fDrawing->GetBounds(regionBounds);
        if (!rootArea.Intersect(regionBounds) || fDrawing->RectInRegion(rootArea) == kQRRectOutside)
            return;
    }
    // Comes before the narrower clips, because it sets the port's origin and clips only to the
    // visible rect.
    FocusPort(&port);
    port.ClipRect(rootArea);
    if (fDrawing) {
        // Drawn whole (the common first draw), the region is the clip as it stands.
        if (rootArea == regionBounds) {
            port.SetClipRegion(fDrawing.get());
        } else {
            TQRRegion clip(*fDrawing);
            clip.IntersectRect(rootArea);
            port.SetClipRegion(&clip);
        }
    }
    // The port's origin now stands at the part's corner, so erasing and drawing take local
    // coordinates again.
    TQRRect localArea = rootArea;
    RootToLocalRect(localArea);
    if (GetPErB())
        port.EraseRect(localArea);
    Draw(port, localArea);
}

bool TGWLeafPart::FindClickTarget(const TQRPoint&, uint32, int32)
{
    return false;
}

bool TGWLeafPart::IdleInWindow(int32, TQRPlatformWindowBase*)
{
    return false;
}

void TGWLeafPart::NotifyActivated()
{
    Notify(kGWMsgActivated, nullptr);
}

// Asks for all parts of the group to be enabled or disabled. The handler chain is asked first, and
// a handler that sets handled ends it there; then the base window gets the request. Both records
// live on the stack, so receivers must not keep their addresses.
void TGWLeafPart::SendEnable(bool enable)
{
    if (!fInfo.sendEnable)
        return;
    TGWEnableGroup group = {fInfo.enableGroup, uint8(enable)};
    TGWEnableRequest request = {kGWMsgEnableGroup, &group, 0};
    HandleOrPass(kGWMsgEnableRequest, this, &request);
    if (request.handled)
        return;
    if (TGWWindow* window = GetBaseWindow()) {
        window->HandleMessage(kGWMsgEnableRequest, this, &request);
        return;
    }
    // No window: the top of the chain spreads the group itself.
    TQRCountedPtr<TGWHandler> last(this);
    // Each step holds a counted reference, so the handlers stay alive during the walk.
    for (TQRCountedPtr<TGWHandler> next; (next = last->GetNextHandler());)
        last = next;
    last->BroadcastToChildren(kGWMsgEnableGroup, this, &group);
}

bool TGWLeafPart::HasChildren()
{
    return false;
}

bool TGWLeafPart::IsContainer()
{
    return false;
}

// The name is made from the class name on first use, so parts that are never asked do not carry a
// string.
const TQRString& TGWLeafPart::GetRegistryName()
{
    if (!fRegistryName) {
        fRegistryName.reset(new (std::nothrow) TQRHeapString(GetClassName()));
        if (!fRegistryName)
            QRThrow(kQRErrNoMemory, kSource, 1070);
    }
    return *fRegistryName;
}

void TGWLeafPart::SetRegistryName(const TQRString& name)
{
    if (!fRegistryName) {
        // The usual name, the class's own, is what the getter makes when asked.
        const char* own = GetClassName();
        // The length is compared first, so memcmp does not read past the shorter text. The
        // shortcut applies only while no name is stored; a stored one is overwritten even by the
        // class name.
        if (size_t(name.GetByteLength()) == std::strlen(own) &&
            std::memcmp(name.Buffer(), own, size_t(name.GetByteLength())) == 0)
            return;
        fRegistryName.reset(new (std::nothrow) TQRHeapString);
        if (!fRegistryName)
            QRThrow(kQRErrNoMemory, kSource, 1080);
    }
    fRegistryName->Assign(name);
}

bool TGWLeafPart::IsVisibleSubWindow()
{
    return fSubWindow && IsVisible();
}

void TGWLeafPart::SetSourceResourceFile(int32 index)
{
    fSourceFile = index;
}

void TGWLeafPart::FinishLoading() {}

// With alternates stored, the current and the alternate values change places, so a second call
// brings the first ones back. Without them the axes are exchanged: a size of 200 by 40 becomes 40
// by 200.
void TGWLeafPart::SwapBounds()
{
    if (!fInfo.swapOrientation)
        return;
    if (fAlternateSize)
        Swap(fSize, *fAlternateSize);
    else
        fSize = {fSize.y, fSize.x};
    if (fAlternatePosition)
        Swap(fPosition, *fAlternatePosition);
    else
        fPosition = {fPosition.y, fPosition.x};
    InvalidateRegions();
}

void TGWLeafPart::AfterRead(TQRStream&) {}

void TGWLeafPart::AfterWrite(TQRStream&) {}

// ---- IGWPart -----------------------------------------------------------------------------------

int32 TGWLeafPart::TakeClick(const TQRPoint&, uint32)
{
    return kGWClickNotTaken;
}

void TGWLeafPart::SetEnabled(bool enabled)
{
    if (bool(fInfo.enabled) == enabled)
        return;
    fInfo.enabled = enabled;
    Invalidate();
}

// Takes a local rect, converts it to root coordinates and passes on only what lies within the
// visible rect.
void TGWLeafPart::InvalidateRect(const TQRRect& rect)
{
    TGWWindow* window = GetWindow();
    if (!window || !IsVisible())
        return;
    TQRRect r = rect;
    LocalToRootRect(r);
    TQRRect visible;
    GetVisibleRect(visible);
    if (r.Intersect(visible))
        window->InvalidateRect(r);
}

void TGWLeafPart::Invalidate()
{
    if (!IsShown())
        return;
    TQRRect bounds;
    GetBounds(bounds);
    InvalidateRect(bounds);
}

void TGWLeafPart::InvalidateRectUpward(const TQRRect& rect)
{
    if (!fParent)
        return;
    // The inverted rect goes up as it is: offsetting it would be meaningless, and the empty test
    // below must not swallow it.
    if (IsInverted(rect)) {
        fParent->InvalidateRectUpward(rect);
        return;
    }
    if (rect.IsEmpty())
        return;
    TQRRect r = rect;
    LocalToParentRect(r);
    fParent->InvalidateRectUpward(r);
}

void TGWLeafPart::InvalidateBoundsUpward()
{
    if (!IsVisible())
        return;
    TQRRect bounds;
    GetBounds(bounds);
    InvalidateRectUpward(bounds);
}

void TGWLeafPart::ActivationChanged(bool) {}

void TGWLeafPart::RemoveFromParent()
{
    // The counted copy keeps the parent alive through RemoveChild, which may clear this part's own
    // reference to it.
    if (TQRCountedPtr<TGWNodePart> parent = fParent)
        parent->RemoveChild(this);
}

QRShim::HWND TGWLeafPart::GetNativeWindowHandle()
{
    TQRPlatformWindowBase* window = GetPlatformWindow();
    return window ? window->GetHandle() : nullptr;
}

void TGWLeafPart::CopyPlatformPort(TQRPortPtr& out)
{
    out = nullptr;
    if (TQRPlatformWindowBase* window = GetPlatformWindow())
        window->CopyPort(out);
}

void TGWLeafPart::CopyParent(TQRCountedPtr<IGWPart>& out)
{
    out = fParent ? static_cast<IGWPart*>(fParent.Get()) : nullptr;
}

void TGWLeafPart::CopyWindow(TQRCountedPtr<IGWPart>& out)
{
    TGWWindow* window = GetWindow();
    out = window ? static_cast<IGWPart*>(window) : nullptr;
}

void TGWLeafPart::CopyBaseWindowIface(TQRCountedPtr<IGWPart>& out)
{
    TGWWindow* window = GetBaseWindow();
    out = window ? static_cast<IGWPart*>(window) : nullptr;
}

IGWWindowClient* TGWLeafPart::GetBaseWindowHost()
{
    TGWWindow* window = GetBaseWindow();
    return window ? window->GetBaseWindowHost() : nullptr;
}

void TGWLeafPart::GetSize(TQRPoint& out)
{
    out = fSize;
}

TQRFourCC TGWLeafPart::GetID()
{
    return GetHandlerID();
}

bool TGWLeafPart::IsActive()
{
    TGWWindow* window = GetRootWindow();
    return window && window->IsActive();
}

void TGWLeafPart::GetRootOrigin(TQRPoint& out)
{
    GetLocalOrigin(out);
    LocalToRootPoint(out);
}

void TGWLeafPart::GetPosition(TQRPoint& out)
{
    out = fPosition;
}

// For a part with a parent the position is added and taken off again, giving zero. Without a
// parent the conversion does nothing, and the origin is the position itself.
void TGWLeafPart::GetLocalOrigin(TQRPoint& out)
{
    out = fPosition;
    ParentToLocalPoint(out);
}

void TGWLeafPart::GetBoundsToParent(TQRRect& out)
{
    out = {fPosition.x, fPosition.y, QRWrapAdd(fPosition.x, fSize.x), QRWrapAdd(fPosition.y, fSize.y)};
}

void TGWLeafPart::GetBoundsInRoot(TQRRect& out)
{
    GetBounds(out);
    LocalToRootRect(out);
}

void TGWLeafPart::GetBounds(TQRRect& out)
{
    TQRPoint origin;
    GetLocalOrigin(origin);
    out = {origin.x, origin.y, QRWrapAdd(origin.x, fSize.x), QRWrapAdd(origin.y, fSize.y)};
}

void TGWLeafPart::GetLocalVisibleRect(TQRRect& out)
{
    GetVisibleRect(out);
    // An inverted rect stands for "not known" and is passed on without conversion, so callers must
    // test for it.
    if (!IsInverted(out))
        RootToLocalRect(out);
}

void TGWLeafPart::GetVisibleRectInParent(TQRRect& out)
{
    GetLocalVisibleRect(out);
    if (!IsInverted(out))
        LocalToParentRect(out);
}

// Works the rect out on first use from the parent's, cut by the own bounds if the part clips to
// its parent. With the parent visible from 0 to 100 and the part at 80 to 130, 80 to 100 remains.
// Without a parent the result stays inverted. Whatever moves the part must drop the cache.
void TGWLeafPart::GetVisibleRect(TQRRect& out)
{
    if (IsInverted(fVisibleCache) && fParent) {
        fParent->GetVisibleRect(fVisibleCache);
        if (ClipsToParent() && !IsInverted(fVisibleCache)) {
            TQRRect bounds;
            GetBoundsInRoot(bounds);
            fVisibleCache.Intersect(bounds);
        }
    }
    out = fVisibleCache;
}

void TGWLeafPart::GetChildrenBounds(TQRRect& out)
{
    out = kQRZeroRect;
}

void TGWLeafPart::SetSize(const TQRPoint& size, bool invalidate, bool notify)
{
    SetBounds({fPosition.x, fPosition.y, QRWrapAdd(fPosition.x, size.x), QRWrapAdd(fPosition.y, size.y)}, invalidate, notify);
}

void TGWLeafPart::SetPosition(const TQRPoint& position, bool invalidate, bool notify)
{
    MoveTo(position, invalidate, notify);
}

// The common path for moving and resizing: MoveTo, SetSize and the other bounds setters end here.
// The rect is relative to the parent.
void TGWLeafPart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    TQRRect old;
    GetBoundsToParent(old);
    // If the top-left corner stays and the content does not depend on the size, only the strips
    // gained or lost need redrawing.
    bool strips = !fInfo.wholeInvalidation && bounds.left == old.left && bounds.top == old.top;
    // The old area can be invalidated only before the fields change; the matching call further
    // down covers the new area.
    if (invalidate && !strips)
        Invalidate();
    // The rect the part left is kept only for a window's regions: a part read or laid out
    // before it is in one does not work it out.
    TQRRect visibleBefore = kQRZeroRect;
    if (GetWindow())
        GetVisibleRect(visibleBefore);
    fPosition = {bounds.left, bounds.top};
    fSize = {bounds.Width(), bounds.Height()};
    // Must come after the new fields are stored, since it works out the visible rect again and
    // reports both the old and the new one.
    MarkWindowRegionsMoved(visibleBefore);
    if (invalidate) {
        if (!strips) {
            Invalidate();
        } else {
            if (bounds.right != old.right) {
                // Growing from 100 to 120 wide invalidates 100 to 120, and shrinking back
                // invalidates the same strip. It goes through the parent because a lost strip lies
                // outside the part's new bounds.
                InvalidateInParent({std::min(old.right, bounds.right), old.top, std::max(old.right, bounds.right),
                                    std::max(old.bottom, bounds.bottom)});
            }
            if (bounds.bottom != old.bottom) {
                InvalidateInParent({old.left, std::min(old.bottom, bounds.bottom), std::max(old.right, bounds.right),
                                    std::max(old.bottom, bounds.bottom)});
            }
        }
    }
    if (notify && fParent)
        fParent->ChildResized(old, bounds, invalidate);
}

void TGWLeafPart::InvalidateInParent(const TQRRect& rect)
{
    if (fParent && !rect.IsEmpty())
        fParent->InvalidateRect(rect);
}

void TGWLeafPart::GetValue(void*, TQRFourCC) {}

void TGWLeafPart::SetValue(const void*, TQRFourCC, bool, bool) {}

void TGWLeafPart::SetShown(bool shown, bool)
{
    if (bool(fInfo.shown) == shown)
        return;
    // Hiding marks and invalidates while the part still counts as shown, and showing sets the flag
    // first. In the other order Invalidate would see a hidden part and do nothing.
    if (!shown) {
        MarkWindowRegionsChanged();
        Invalidate();
        fInfo.shown = 0;
    } else {
        fInfo.shown = 1;
        MarkWindowRegionsChanged();
        Invalidate();
    }
}

// A part without a parent counts as hidden, as does one below a hidden ancestor.
bool TGWLeafPart::IsVisible()
{
    return fInfo.shown && fParent && fParent->IsVisible();
}

void TGWLeafPart::SetID(TQRFourCC id)
{
    SetHandlerID(id);
}

void TGWLeafPart::SetCursorID(int32 id)
{
    fInfo.cursorID = id;
}

void TGWLeafPart::SetCursorNow(int32 id)
{
    fInfo.cursorID = id;
    QRSetCursor(id);
}

void TGWLeafPart::SetPErB(bool erases)
{
    fInfo.erasesBackground = erases;
}

void TGWLeafPart::SetMInv(bool whole)
{
    fInfo.wholeInvalidation = whole;
}

void TGWLeafPart::SetSubWindow(bool subWindow)
{
    fSubWindow = subWindow;
}

void TGWLeafPart::SetKeepsRegions(bool keeps)
{
    if (fKeepsRegions == keeps)
        return;
    fKeepsRegions = keeps;
    // The window's next region update then makes or frees this part's regions.
    MarkWindowRegionsDirty();
}

void TGWLeafPart::AdjustCursor(const TQRPoint&, uint32)
{
    QRSetCursor(fInfo.cursorID != 0 ? fInfo.cursorID : kQRCursorArrow);
}

void TGWLeafPart::CursorEnter(const TQRPoint& point, uint32 modifiers)
{
    AdjustCursor(point, modifiers);
}

void TGWLeafPart::CursorWithin(const TQRPoint& point, uint32 modifiers)
{
    AdjustCursor(point, modifiers);
}

void TGWLeafPart::CursorLeave(uint32) {}

void TGWLeafPart::FocusPort(TQRPort* port)
{
    // Holds the port for the length of the call, as the raw pointer taken from it would otherwise
    // be the only link to it.
    TQRPortPtr held;
    if (!port) {
        CopyDrawingPort(held);
        port = held.Get();
        if (!port)
            return;
    }
    TQRPoint origin;
    GetRootOrigin(origin);
    // With the origin at the part's place in the root, what is drawn next can use local
    // coordinates.
    port->SetOrigin(origin);
    ClipPortToVisible(port);
}

void TGWLeafPart::ClipPortToVisible(TQRPort* port)
{
    if (!port)
        return;
    if (TGWWindow* window = GetWindow())
        window->ClipPortToVisible(port);
    TQRRect visible;
    GetVisibleRect(visible);
    // A visible rect that could not be worked out clips everything away instead of leaving the
    // port unclipped.
    port->ClipRect(IsInverted(visible) ? kQRZeroRect : visible);
}

std::unique_ptr<TQRArray<TQRRect>> TGWLeafPart::GetRegionRects(bool exposed)
{
    UpdateWindowRegions();
    const TQRRegion* region = exposed ? fExposed.get() : fDrawing.get();
    // There is no region when the part was not told to keep them or is hidden, so callers must
    // expect null. The rects are in root coordinates.
    if (!region)
        return nullptr;
    std::unique_ptr<TQRArray<TQRRect>> rects(new (std::nothrow) TQRArray<TQRRect>);
    if (!rects)
        QRThrow(kQRErrInternal, kSource, 2182);
    rects->SetGrowth(8);
    TQRRegionIterator it(region, nullptr);
    for (const TQRRect* r = it.First(); it.More(); r = it.Next())
        if (!rects->Append(*r))
            QRThrow(kQRErrInternal, kSource, 2182);
    return rects;
}

// Draws the exposed pieces at once instead of waiting for an update, either straight to the screen
// or to the drawing port followed by a copy. The area, if given, is local.
void TGWLeafPart::DrawNow(bool backBuffer, const TQRRect* area)
{
    // The exposed region exists only for parts that keep regions, so this is switched on before
    // the update that makes it. It stays on afterwards.
    SetKeepsRegions(true);
    UpdateWindowRegions();
    if (!fExposed)
        return;
    TQRPortPtr port;
    TQRPortPtr screen;
    CopyPlatformPort(screen);
    if (backBuffer)
        CopyDrawingPort(port);
    else
        port = screen;
    if (!port)
        return;
    // Each DrawClipped call moves the origin and changes the clip of a port shared with others, so
    // both are saved here and put back after the loop.
    TQRPoint savedOrigin;
    port->GetOrigin(savedOrigin);
    TQRSavedClip savedClip;
    port->SaveClip(savedClip);
    TQRRect limit = kQRHugeRect;
    if (area) {
        limit = *area;
        LocalToRootRect(limit);
    }
    TQRRect drawn = kQRZeroRect;
    // Drawing may compute the window's regions again (a shadow renders the windoid aside), which
    // replaces this part's own: the walk goes over a copy.
    const TQRRegion exposed(*fExposed);
    TQRRegionIterator it(&exposed, nullptr);
    for (const TQRRect* r = it.First(); it.More(); r = it.Next()) {
        TQRRect piece = *r;
        if (!piece.Intersect(limit))
            continue;
        drawn.UnionNonEmpty(piece);
        // DrawClipped takes local coordinates, while the region and the collected drawn rect stay
        // in root coordinates.
        RootToLocalRect(piece);
        DrawClipped(*port.Get(), piece);
    }
    port->SetOrigin(savedOrigin);
    port->RestoreClip(savedClip);
    // The origin is back before this copy. Nothing is copied if the drawing port is the screen
    // itself or no piece met the limit.
    if (backBuffer && screen && screen.Get() != port.Get() && !drawn.IsEmpty())
        port->CopyBits(*screen.Get(), drawn, drawn, nullptr, false, false);
    if (screen)
        screen->Flush(false);
}

void TGWLeafPart::DrawWindowNow()
{
    if (TGWWindow* window = GetWindow())
        window->DrawPending();
}

void TGWLeafPart::DetachThunk()
{
    Detach();
}

// Conversions: the position of every part on the way is added or taken off.
void TGWLeafPart::LocalToParentPoint(TQRPoint& point)
{
    // The top part's own position is not counted, so root coordinates start at its corner.
    if (fParent) {
        point.x = QRWrapAdd(point.x, fPosition.x);
        point.y = QRWrapAdd(point.y, fPosition.y);
    }
}

void TGWLeafPart::LocalToParentRect(TQRRect& rect)
{
    if (fParent)
        rect.OffsetBy(fPosition);
}

void TGWLeafPart::ParentToLocalPoint(TQRPoint& point)
{
    if (fParent) {
        point.OffsetByNegative(fPosition);
    }
}

void TGWLeafPart::ParentToLocalRect(TQRRect& rect)
{
    if (fParent)
        rect.OffsetByNegative(fPosition);
}

void TGWLeafPart::LocalToRootPoint(TQRPoint& point)
{
    for (TGWLeafPart* part = this; part->fParent; part = part->fParent.Get())
        part->LocalToParentPoint(point);
}

void TGWLeafPart::LocalToRootRect(TQRRect& rect)
{
    for (TGWLeafPart* part = this; part->fParent; part = part->fParent.Get())
        part->LocalToParentRect(rect);
}

// Conversions here are pure offsets, so the part's origin in root coordinates can simply be taken
// off. With positions of 10 and 30 on the way up the origin is 40, and a root x of 45 becomes 5.
void TGWLeafPart::RootToLocalPoint(TQRPoint& point)
{
    TQRPoint origin = {0, 0};
    LocalToRootPoint(origin);
    point.OffsetByNegative(origin);
}

void TGWLeafPart::RootToLocalRect(TQRRect& rect)
{
    TQRPoint origin = {0, 0};
    LocalToRootPoint(origin);
    rect.OffsetByNegative(origin);
}

void TGWLeafPart::LocalToWindowPoint(TQRPoint& point)
{
    TGWWindow* window = GetWindow();
    // Stops at the nearest window, which may itself have a parent. Without a window it runs to the
    // top, like the root conversion.
    for (TGWLeafPart* part = this; part != window && part->fParent; part = part->fParent.Get())
        part->LocalToParentPoint(point);
}

void TGWLeafPart::LocalToWindowRect(TQRRect& rect)
{
    TGWWindow* window = GetWindow();
    for (TGWLeafPart* part = this; part != window && part->fParent; part = part->fParent.Get())
        part->LocalToParentRect(rect);
}

void TGWLeafPart::WindowToLocalPoint(TQRPoint& point)
{
    TQRPoint origin = {0, 0};
    LocalToWindowPoint(origin);
    point.OffsetByNegative(origin);
}

void TGWLeafPart::WindowToLocalRect(TQRRect& rect)
{
    TQRPoint origin = {0, 0};
    LocalToWindowPoint(origin);
    rect.OffsetByNegative(origin);
}

void TGWLeafPart::LocalToScreenPoint(TQRPoint& point)
{
    if (!fParent)
        return;
    // Only the root window is asked for screen positions, so the point must be in root coordinates
    // first; the reverse conversion takes the steps in opposite order.
    LocalToRootPoint(point);
    if (TGWWindow* root = GetRootWindow())
        root->LocalToScreenPoint(point);
}

void TGWLeafPart::LocalToScreenRect(TQRRect& rect)
{
    if (!fParent)
        return;
    LocalToRootRect(rect);
    if (TGWWindow* root = GetRootWindow())
        root->LocalToScreenRect(rect);
}

void TGWLeafPart::ScreenToLocalPoint(TQRPoint& point)
{
    if (!fParent)
        return;
    if (TGWWindow* root = GetRootWindow())
        root->ScreenToLocalPoint(point);
    RootToLocalPoint(point);
}

void TGWLeafPart::ScreenToLocalRect(TQRRect& rect)
{
    if (!fParent)
        return;
    if (TGWWindow* root = GetRootWindow())
        root->ScreenToLocalRect(rect);
    RootToLocalRect(rect);
}

void TGWLeafPart::SetOpaque(bool opaque)
{
    SetRegionMode(opaque ? kGWRegionOpaque : kGWRegionNone);
}

void TGWLeafPart::SetTextStyleByParts(int32 standardIndex, const TQRString& name, int16 size, int16 style)
{
    TQRFontSpec spec;
    // A standard font index takes precedence; name, size and style then play no part.
    if (standardIndex != kQRNoStandardFont)
        spec.SetStandardIndex(standardIndex);
    else
        spec.InitNamed(name, size, style);
    SetTextStyle(spec);
}

void TGWLeafPart::GetTextStyleParts(TQRString& name, int16& size, int16& style)
{
    fInfo.textStyle.GetName(name);
    size = fInfo.textStyle.GetSize();
    style = fInfo.textStyle.GetStyle();
}

void TGWLeafPart::SetIDAlias(TQRFourCC id)
{
    SetID(id);
}

bool TGWLeafPart::SetProperty(const TGWPropertyRecord&)
{
    return false;
}

bool TGWLeafPart::GetProperty(TGWPropertyRecord&)
{
    return false;
}

void TGWLeafPart::ResignFocus()
{
    GiveTargetToBaseWindow();
    TGWWindow* window = GetBaseWindow();
    // The host is asked to take the focus only if this part has it, so another part's focus is not
    // disturbed.
    if (window && window->GetFocusPart() == this) {
        if (IGWWindowClient* host = window->GetBaseWindowHost())
            host->ClientTakeFocus();
    }
}

int32 TGWLeafPart::QueryPlatform()
{
    TQRPlatformWindowBase* window = GetPlatformWindow();
    if (!window)
        return 0;
    int32 a = 0;
    int32 b = 0;
    window->GetOffsets(a, b);
    return a;
}

// Starts at the parent, so the part itself is not found, and the nearest match wins.
IGWPart* TGWLeafPart::FindAncestorByID(TQRFourCC id)
{
    for (TGWLeafPart* part = fParent.Get(); part; part = part->fParent.Get())
        if (part->GetID() == id)
            return part;
    return nullptr;
}

int32 TGWLeafPart::GetCursorID()
{
    return fInfo.cursorID;
}

IGWHandler* TGWLeafPart::GetHandlerInterface()
{
    return this;
}

void TGWLeafPart::SetRegionMode(int32 mode)
{
    if (fRegionMode == mode)
        return;
    fRegionMode = mode;
    MarkWindowRegionsDirty();
}

bool TGWLeafPart::IsDescendantOf(IGWPart* part)
{
    if (!part)
        return false;
    for (TGWLeafPart* p = fParent.Get(); p; p = p->fParent.Get())
        if (p == part->GetLeafPart())
            return true;
    return false;
}

// ---- Handler side ------------------------------------------------------------------------------

bool TGWLeafPart::HandleMessage(int32 type, IGWHandler*, void* data)
{
    switch (type) {
    case kGWMsgEnableGroup: {
        const TGWEnableGroup& group = *static_cast<const TGWEnableGroup*>(data);
        // Acts only if the part listens for enable messages and belongs to the named group. It
        // returns false even then, leaving the message open for other receivers.
        if (fInfo.receiveEnable && fInfo.enableGroup == group.group)
            SetEnabled(group.enable != 0);
        return false;
    }
    case kGWMsgRemoved: GiveTargetToBaseWindow(); return false;
    default: return false;
    }
}

void TGWLeafPart::GiveTargetToBaseWindow()
{
    if (!IsCurrentTarget())
        return;
    TGWWindow* window = GetBaseWindow();
    // A window that is the target itself cannot hand it to itself, so the target is cleared.
    SetCurrentTarget(window != this ? window : nullptr);
}

void TGWLeafPart::Detach()
{
    // Clearing the other references below could release the last one while this method is still
    // running.
    TQRCountedPtr<TGWLeafPart> keep(this);
    GiveTargetToBaseWindow();
    TGWCommandHandler::Detach();
    // A tracker that follows the mouse over this part stops using it.
    if (TGWTracker* tracker = GWGetRunningTracker())
        tracker->ViewRemoved(this);
    if (gCursorPart.Get() == this)
        gCursorPart = nullptr;
    if (TGWWindow* window = GetBaseWindow(); window && window->GetFocusPart() == this)
        window->SetFocusPart(nullptr);
    // Target and focus had to be handed back first, because the base window is found through the
    // parent.
    fParent = nullptr;
    SetNextHandler(nullptr);
    // Takes the first behavior until none is left, so RemoveBehavior must really unlink it or the
    // loop would not end.
    while (TGWBehavior* behavior = GetBehaviors())
        RemoveBehavior(behavior);
}

bool TGWLeafPart::DoIdle(int32 phase)
{
    return IdleInWindow(phase, GetPlatformWindow());
}

// A leaf has no children, so the message goes to the part itself unless it is the sender.
void TGWLeafPart::BroadcastToChildren(int32 type, IGWHandler* sender, void* data)
{
    if (sender != static_cast<IGWHandler*>(this))
        HandleMessage(type, sender, data);
}

void TGWLeafPart::Notify(int32 type, void* data)
{
    HandleOrPass(type, this, data);
    Broadcast(type, this, data);
}

void TGWLeafPart::NotifyChangeBegin(const TGWTypedValue& value)
{
    Notify(kGWMsgValueChangeBegin, const_cast<TGWTypedValue*>(&value));
}

void TGWLeafPart::NotifyValueChanged(const TGWTypedValue& value)
{
    // A delayed part leaves out the changes in between; begin and end are still sent.
    if (!fInfo.delayed)
        Notify(kGWMsgValueChanged, const_cast<TGWTypedValue*>(&value));
}

void TGWLeafPart::NotifyChangeEnd(const TGWTypedValue& value)
{
    Notify(kGWMsgValueChangeEnd, const_cast<TGWTypedValue*>(&value));
}

void TGWLeafPart::MarkWindowRegionsDirty()
{
    if (TGWWindow* window = GetWindow())
        window->SetRegionsDirty();
}

// The cache is dropped first, so the rect reported to the window is worked out from the current
// position.
void TGWLeafPart::MarkWindowRegionsChanged()
{
    ForgetVisibleRects();
    if (TGWWindow* window = GetWindow()) {
        TQRRect visible;
        GetVisibleRect(visible);
        window->AddRegionsChange(visible);
    }
}

void TGWLeafPart::MarkWindowRegionsMoved(const TQRRect& visibleBefore)
{
    // Only the part and what it holds moved, inside its old and new visible rects.
    if (TGWWindow* window = GetWindow())
        window->AddRegionsChange(visibleBefore);
    MarkWindowRegionsChanged();
}

void TGWLeafPart::UpdateWindowRegions()
{
    if (TGWWindow* window = GetWindow())
        window->UpdateRegions();
}

// ---- Cursor part -------------------------------------------------------------------------------

TGWLeafPart* TGWLeafPart::GetCursorPart() noexcept
{
    return gCursorPart.Get();
}

void TGWLeafPart::SetCursorPart(TGWLeafPart* part)
{
    gCursorPart = part;
}

// Moves the cursor state on for one mouse position. The part found gets CursorMoved if it is still
// the same; otherwise the old one is told of leaving before the new one is told of entering.
void TGWLeafPart::TrackCursor(TGWLeafPart* root, const TQRPoint& windowPoint, uint32 modifiers)
{
    TQRCountedPtr<TGWLeafPart> found;
    if (root)
        root->FindCursorPart(windowPoint, modifiers, found);
    // The counted copy keeps the old part alive for CursorLeft after the global reference is
    // cleared.
    TQRCountedPtr<TGWLeafPart> previous = gCursorPart;
    if (!found) {
        gCursorPart = nullptr;
        if (previous)
            previous->CursorLeft(modifiers);
        QRSetCursor(kQRCursorArrow);
        return;
    }
    TQRPoint local = windowPoint;
    found->WindowToLocalPoint(local);
    if (found.Get() == previous.Get()) {
        found->CursorMoved(local, modifiers);
        return;
    }
    if (previous)
        previous->CursorLeft(modifiers);
    gCursorPart = found;
    found->CursorEntered(local, modifiers);
}

// ---- Part references ---------------------------------------------------------------------------

void TGWLeafPart::AddReferrer(TGWPartRef* ref)
{
    if (!fReferrers.Append(ref))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
}

void TGWLeafPart::RemoveReferrer(TGWPartRef* ref) noexcept
{
    for (uint32 i = 0; i < fReferrers.GetCount(); ++i) {
        if (fReferrers[i] == ref) {
            fReferrers.RemoveRange(i, 1);
            return;
        }
    }
}

// ---- The part stream ---------------------------------------------------------------------------

void TGWLeafPart::ReadFrom(TQRStream& stream)
{
    ReadTaggedBlock(stream);
    AfterRead(stream);
    // Set after AfterRead, which can thus still see the version from the stream. A part written
    // again carries version 1.
    fFormatVersion = 1;
}

void TGWLeafPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagID: SetID(TokenReadLong(stream)); break;
    case kGWTagPartInfo:
        fInfo.ReadBlock(stream);
        SetPErB(fInfo.erasesBackground != 0);
        return;
    case kTagPosition: {
        TQRPoint p;
        TokenReadPoint(stream, p);
        // Position and size may come in either order, as each call keeps the other value. Nothing
        // is invalidated or announced while reading.
        SetPosition(p, false, false);
        break;
    }
    case kTagSize: {
        TQRPoint p;
        TokenReadPoint(stream, p);
        SetSize(p, false, false);
        break;
    }
    case kTagAlternatePosition:
    case kTagAlternateSize: {
        std::unique_ptr<TQRPoint>& slot = tag == kTagAlternatePosition ? fAlternatePosition : fAlternateSize;
        TQRPoint p;
        TokenReadPoint(stream, p);
        if (!slot)
            slot = std::make_unique<TQRPoint>();
        *slot = p;
        break;
    }
    case kTagTargetable: SetTargetable(TokenReadBoolean(stream)); break;
    case kTagVersion: fFormatVersion = TokenReadLong(stream); break;
    // Tags that no class knows end up here and are kept for writing back. The block reader has
    // dealt with the whole value by then, so the value check below is skipped.
    default: KeepForeignTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

bool GWTagWritesBack(TQRFourCC code)
{
    // The writer's own test, without writing into a scratch stream.
    return TokenIsWritableTagValue(code);
}

void TGWLeafPart::KeepForeignTag(TQRFourCC tag, TQRStream& stream)
{
    // A tag that would not read back as itself (an empty or quoted one) is skipped.
    if (!GWTagWritesBack(tag)) {
        TQRTokenHandler::ReadTag(tag, stream);
        return;
    }
    // The block is copied to allocated memory and must be freed here once its text is in the line.
    uint8* bytes = nullptr;
    int32 size = 0;
    TokenCopyBlock(stream, bytes, size);
    // The tag in its written form, so that a zero byte survives as "'".
    TQRMemoryStream line;
    TokenWriteTag(line, tag, true);
    line.Write(' ');
    line.WriteBytes(bytes, size);
    QRMemMgr::Free(bytes);
    line.Write(QRWriteLineEnd);
    // Each kept entry becomes one line of tag, space, value and line end, in the order of reading,
    // so WriteBody can append them all unchanged.
    fUnknownChunks.AppendBytes(line.GetData(), line.GetPosition());
}

// Subclasses call this first and add their own tags after it. An id of zero and alternates that
// were not set are left out.
void TGWLeafPart::WriteBody(TQRStream& stream)
{
    if (GetID() != 0)
        TokenWriteLong(stream, kTagID, GetID());
    fInfo.Write(stream);
    TokenWritePoint(stream, kTagPosition, fPosition);
    TokenWritePoint(stream, kTagSize, fSize);
    if (fAlternatePosition)
        TokenWritePoint(stream, kTagAlternatePosition, *fAlternatePosition);
    if (fAlternateSize)
        TokenWritePoint(stream, kTagAlternateSize, *fAlternateSize);
    if (IsTargetable())
        TokenWriteBoolean(stream, kTagTargetable, true);
    TokenWriteLong(stream, kTagVersion, fFormatVersion);
    // The kept text is already in the file's character set.
    stream.WriteBytes(fUnknownChunks.Buffer(), fUnknownChunks.GetByteLength());
}

void TGWLeafPart::Write(TQRStream& stream)
{
    TQRTokenHandler::Write(stream);
    AfterWrite(stream);
}
