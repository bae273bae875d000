#include "GWDrawerPart.h"

#include "GWApplication.h"
#include "GWDesktopWindow.h"
#include "GWPartRegistry.h"
#include "QRCountedPtrHelper.h"
#include "QRException.h"
#include "QRStream.h"
#include "QRToken.h"

#include <algorithm>
#include <cstdlib>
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

[[noreturn]] void ThrowInternal(int32 line)
{
    QRThrow(kQRErrInternal, kSource, line);
}

bool Horizontal(int32 side) noexcept
{
    return side == 1 || side == 3;
}

int32 ExtentAcross(int32 side, const TQRRect& rect) noexcept
{
    return Horizontal(side) ? rect.Height() : rect.Width();
}

bool Animates()
{
    TGWApplication* application = GetApplication();
    return !application || application->GetPreferences().uiFlags.interfaceAnimation;
}

TQRPoint ClampedSize(const TQRPoint& size, const TQRRect& limits) noexcept
{
    return {std::clamp(size.x, limits.left, std::max(limits.left, limits.right)),
            std::clamp(size.y, limits.top, std::max(limits.top, limits.bottom))};
}

int32 QuarterWay(int32 from, int32 to) noexcept
{
    return from + static_cast<int32>((static_cast<double>(to) - from) * 0.25);
}

} // namespace

TQRRect GWDrawerStateRect(const TGWDrawerPlacement& p, int32 state)
{
    const TQRRect& s = p.usable;
    const TQRRect& f = p.frame;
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
        r.left = (p.fill || p.centred) ? s.left + (s.Width() - span) / 2 : f.left;
        r.right = r.left + span;
    } else {
        const int32 span = p.fill ? s.Height() - kSideFillInset : f.Height();
        if (p.fill)
            r.top = s.top + kSideFillInset;
        else
            r.top = p.centred ? s.top + (s.Height() - span) / 2 : f.top;
        r.bottom = r.top + span;
    }
    switch (p.side) {
    case 1: r.top = s.top; r.bottom = s.top + extent; break;
    case 2: r.left = s.left; r.right = s.left + extent; break;
    case 3: r.bottom = s.bottom; r.top = s.bottom - extent; break;
    case 4: r.right = s.right; r.left = s.right - extent; break;
    default: break;
    }
    if (p.fill && Horizontal(p.side)) {
        if (p.left)
            r.left = p.left->right + (p.leftFills ? kFillingNeighbourGap : 0);
        if (p.right)
            r.right = p.right->left - (p.rightFills ? kFillingNeighbourGap : 0);
    }
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

TGWDrawerMove GWDrawerToggleMove(int32 state, int32 type) noexcept
{
    switch (state) {
    case kGWDrawerClosed:
        if (type == kGWDrawerTypeFree)
            return {kGWDrawerFree, true};
        if (type == kGWDrawerTypeOpenClosed || type == kGWDrawerTypeExtended)
            return {kGWDrawerOpen, true};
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

// ---- TGWDrawerPart ------------------------------------------------------------------------------------

TGWDrawerPart::TGWDrawerPart() : TGWWindoidPart(kGWLayerFloating) {}

TGWDrawerPart::TGWDrawerPart(const TQRWindowInfo& info) : TGWWindoidPart(info, kGWLayerFloating) {}

TGWDrawerPart::~TGWDrawerPart() = default;

void TGWDrawerPart::Create(TQRCountedPtr<TGWDrawerPart>& out)
{
    QRNewCounted<TGWDrawerPart>(out);
}

const char* TGWDrawerPart::GetClassName() const
{
    return kGWDrawerPartClassName;
}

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
    layer->LocalToScreenRect(placement.usable);
    GetFrameRect(placement.frame);
    // A free drawer opens again to the frame it had when it was closed.
    if (state == kGWDrawerFree && ExtentAcross(placement.side, placement.frame) < 1 && !fRememberedRect.IsEmpty())
        placement.frame = fRememberedRect;
    placement.openDepth = fOpenDepth;
    placement.extraDepth = fExtraDepth;
    placement.fill = fFill;
    placement.centred = fCentred;
    TQRRect neighbours[2];
    const int32 sides[2] = {2, 4};
    for (int32 i = 0; i < 2; ++i) {
        auto* drawer = dynamic_cast<TGWDrawerPart*>(DockedAt(sides[i], this));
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
    if (GetDockSideValue() == 0) {
        fPendingState = state;
        return;
    }
    if (state == fState)
        return;
    TQRRect rect;
    GetStateRect(state, rect);
    fState = state;
    PlaceFrame(rect);
}

void TGWDrawerPart::PlaceFrame(const TQRRect& rect)
{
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
    if (bounds == current)
        return;
    TGWWindoidPart::SetBounds(bounds, invalidate, notify);
    const int32 side = GetDockSideValue();
    if (side == 0)
        return;
    if (!fPlacing) {
        TQRRect frame;
        GetFrameRect(frame);
        const int32 extent = ExtentAcross(side, frame);
        if (extent < 1)
            fState = kGWDrawerClosed;
        else if (extent == fOpenDepth && (fType == kGWDrawerTypeOpenClosed || fType == kGWDrawerTypeExtended))
            fState = kGWDrawerOpen;
        else
            fState = kGWDrawerFree;
    }
    if (fFill && !Horizontal(side))
        RefitNeighbours();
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
    if (docked == (GetDockSideValue() != 0))
        SetSizeLimits(limits);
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
    if (target == frame)
        return;
    if (Animates()) {
        BroadcastToChildren(kGWMsgDrawerWillAnimate, nullptr, nullptr);
        fState = kGWDrawerMoving;
        LayoutFrameParts();
        const TQRRect step = {QuarterWay(frame.left, target.left), QuarterWay(frame.top, target.top),
                              QuarterWay(frame.right, target.right), QuarterWay(frame.bottom, target.bottom)};
        PlaceFrame(step);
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
    SetSizeLimits(fDockedLimits);
    const int32 pending = fPendingState;
    fState = kGWDrawerMoving;
    SetState(pending);
    return true;
}

bool TGWDrawerPart::Undock()
{
    const int32 side = GetDockSideValue();
    if (side == 0)
        return false;
    if (fState >= kGWDrawerClosed)
        fPendingState = fState;
    if (!TGWWindoidPart::Undock())
        return false;
    fLastSide = side;
    SetSizeLimits(fUndockedLimits);
    if (!Horizontal(side))
        RefitNeighbours();
    return true;
}

void TGWDrawerPart::RefitNeighbours()
{
    for (int32 side : {1, 3})
        if (auto* drawer = dynamic_cast<TGWDrawerPart*>(DockedAt(side, this)))
            drawer->ReapplyState();
}

int32 TGWDrawerPart::GetDockSide(const TQRRect& rect)
{
    const int32 side = TGWWindoidPart::GetDockSide(rect);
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
    if (GetDockSideValue() == 0 || !show) {
        TGWWindoidPart::Show(show, activate);
        return;
    }
    if (!IsShownFlag())
        TGWWindoidPart::Show(true, false);
    ToggleOpen();
    if (activate)
        BringToFront();
}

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
    case kGWTagDrawerStartState: SetState(TokenReadShort(stream)); break;
    case kGWTagDrawerOpenDepth: fOpenDepth = TokenReadLong(stream); break;
    case kGWTagDrawerExtraDepth: fExtraDepth = TokenReadLong(stream); break;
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
    if (fType == kGWDrawerTypeOpenClosed)
        fDockedLimits = {0, 0, fUndockedLimits.right, fUndockedLimits.bottom};
    SetHasFrame(true);
    TGWWindoidPart::AfterRead(stream);
}

void TGWDrawerPart::WriteState(TQRStream& stream)
{
    TGWWindoidPart::WriteState(stream);
    const bool docked = GetDockSideValue() != 0;
    TokenWriteBoolean(stream, kGWTagDrawerFill, fFill);
    TokenWriteLong(stream, kGWTagDrawerDockSide, GetDockSideValue());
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
        if (side < 0 || side > 4 || side == GetDockSideValue())
            break;
        if (GetDockSideValue() != 0)
            Undock();
        if (side != 0)
            Dock(side);
        break;
    }
    case kGWTagDrawerState: {
        const int32 state = TokenReadLong(stream);
        TokenCheckValue(stream);
        if (state >= kGWDrawerClosed && state <= kGWDrawerFree)
            SetState(state);
        break;
    }
    case kGWTagDrawerDockedSize:
        TokenReadPoint(stream, fDockedSize);
        fDockedSize = ClampedSize(fDockedSize, fDockedLimits);
        break;
    case kGWTagDrawerUndockedSize:
        TokenReadPoint(stream, fUndockedSize);
        fUndockedSize = ClampedSize(fUndockedSize, fUndockedLimits);
        break;
    case kGWTagDrawerLastSide: {
        const int32 side = TokenReadLong(stream);
        TokenCheckValue(stream);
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
