/*
 * A bar that the user drags to share a parent's space between two sibling parts, which are looked
 * up by ID. Layout places all three from the mode and a stored ratio or fixed size, while MoveBy
 * shifts them by a distance and then renews those stored values, so that a later layout keeps the
 * dragged position. TakeClick works out the limits and posts a tracker, whose TrackMouse holds the
 * pointer inside them and calls MoveBy. These steps need a parent, or RequireParent throws; if
 * either sibling is not found, they leave everything in place.
 */
#include "GWSplitBarPart.h"

#include "GWMessages.h"
#include "GWNodePart.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRPort.h"
#include "QRToken.h"
#include "QRUIImage.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWSplitBarPart";
constexpr TQRFourCC kTagFirst = 'spl1';
constexpr TQRFourCC kTagSecond = 'spl2';
constexpr TQRFourCC kTagMinimumFirst = 'minS';
// Despite its letters, this tag carries the minimum size of the second part and not a maximum.
constexpr TQRFourCC kTagMinimumSecond = 'maxS';
constexpr TQRFourCC kTagMode = 'SptM';
constexpr TQRFourCC kTagDirection = 'SptD';
constexpr TQRRGB48 kBarColor = {0, 0, 0};

// A rect's edges along the axis the bar moves on, and the rect with that span replaced.
int32 Near(const TQRRect& r, int32 direction) noexcept
{
    return direction == kGWSplitVertical ? r.top : r.left;
}
int32 Far(const TQRRect& r, int32 direction) noexcept
{
    return direction == kGWSplitVertical ? r.bottom : r.right;
}
TQRRect WithSpan(const TQRRect& r, int32 direction, int32 nearEdge, int32 farEdge) noexcept
{
    if (direction == kGWSplitVertical)
        return {r.left, nearEdge, r.right, farEdge};
    return {nearEdge, r.top, farEdge, r.bottom};
}

} // namespace

TGWSplitBarPart::TGWSplitBarPart() = default;

TGWSplitBarPart::~TGWSplitBarPart() = default;

void TGWSplitBarPart::New(TQRCountedPtr<TGWSplitBarPart>& out)
{
    TGWSplitBarPart* part = new (std::nothrow) TGWSplitBarPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

int32 TGWSplitBarPart::QueryInterface(const TQRInterfaceID& id, void** out)
{
    if (id != kGWSplitBarInterfaceID)
        return TGWLeafPart::QueryInterface(id, out);
    *out = static_cast<IGWSplitBar*>(this);
    // The pointer goes out with a reference of its own, which the caller has to release.
    AddRef();
    return kQRNoError;
}

const char* TGWSplitBarPart::GetClassName() const
{
    return kGWSplitBarPartClassName;
}

int32 TGWSplitBarPart::EffectiveDirection()
{
    if (fDirection != kGWSplitFromShape)
        return fDirection;
    TQRPoint size;
    GetSize(size);
    // The direction is the axis the bar moves on, not the way it lies: a bar 200 wide and 6 high
    // moves vertically, one 6 wide and 200 high horizontally. A square one counts as vertical.
    return size.x < size.y ? kGWSplitHorizontal : kGWSplitVertical;
}

int32 TGWSplitBarPart::CursorForDirection()
{
    return EffectiveDirection() == kGWSplitVertical ? kGWCursorResizeVertical : kGWCursorResizeHorizontal;
}

// The caller passes its own line, so the error points to the place that needed the parent.
TGWNodePart& TGWSplitBarPart::RequireParent(int32 line)
{
    TGWNodePart* parent = GetParent();
    if (!parent)
        QRThrow(kQRErrInternal, kSource, line);
    return *parent;
}

bool TGWSplitBarPart::FindParts(TQRCountedPtr<IGWPart>& first, TQRCountedPtr<IGWPart>& second)
{
    TGWNodePart& parent = RequireParent(__LINE__);
    first = parent.FindPartByID(fFirstID);
    second = parent.FindPartByID(fSecondID);
    // On false one of the two may still have been found, so callers must not go by a single
    // pointer.
    return first && second;
}

// Checks no limits itself: the tracker has already held the pointer inside them. A negative delta
// moves the bar toward the near edge.
void TGWSplitBarPart::MoveBy(int32 delta)
{
    TQRCountedPtr<TGWNodePart> parent(&RequireParent(__LINE__));
    TQRCountedPtr<IGWPart> first;
    TQRCountedPtr<IGWPart> second;
    if (!FindParts(first, second))
        return;
    const int32 d = EffectiveDirection();
    // With a delta of 5 the first part grows by 5, the bar moves by 5 and the second part's near
    // edge moves by 5 while its far edge stays. The three therefore still fill the same span.
    TQRPoint size;
    first->GetSize(size);
    (d == kGWSplitVertical ? size.y : size.x) += delta;
    first->SetSize(size, true, true);
    TQRPoint position;
    GetPosition(position);
    (d == kGWSplitVertical ? position.y : position.x) += delta;
    SetPosition(position, true, false);
    TQRRect secondBounds;
    second->GetBoundsToParent(secondBounds);
    (d == kGWSplitVertical ? secondBounds.top : secondBounds.left) += delta;
    second->SetBounds(secondBounds, true, true);

    TQRRect firstBounds;
    first->GetBoundsToParent(firstBounds);
    second->GetBoundsToParent(secondBounds);
    // Measured from the parts after the move, so it holds the size they really have. An fFixedID
    // that is not the first part's counts as the second's.
    fFixedSize = fFixedID == fFirstID ? Far(firstBounds, d) - Near(firstBounds, d)
                                      : Far(secondBounds, d) - Near(secondBounds, d);
    TQRRect parentRect;
    parent->GetBounds(parentRect);
    TQRRect bar;
    GetBoundsToParent(bar);
    const int32 free = Far(parentRect, d) - Near(parentRect, d) - (Far(bar, d) - Near(bar, d));
    // The ratio is the bar's place within the span it can travel. In a parent from 0 to 206 a bar
    // 6 thick at 50 gives 50 / 200 = 0.25, from which Layout gets 50 again. When the bar fills the
    // parent there is nothing to divide by, and the old ratio stays.
    if (free != 0)
        fRatio = float(Near(bar, d) - Near(parentRect, d)) / float(free);
    parent->Invalidate();
    parent->InvalidateRectUpward(kQRInvertedRect);
}

void TGWSplitBarPart::Layout(const TQRRect& parentRect)
{
    TQRCountedPtr<IGWPart> first;
    TQRCountedPtr<IGWPart> second;
    if (!FindParts(first, second))
        return;
    const int32 d = EffectiveDirection();
    TQRRect bar;
    GetBoundsToParent(bar);
    const int32 t = Far(bar, d) - Near(bar, d);
    const int32 n = Near(parentRect, d);
    const int32 f = Far(parentRect, d);
    // Take a parent from 0 to 206 and a bar 6 thick. Proportional with ratio 0.25 puts the near
    // edge at 50. A first part fixed at 80 puts it at 80, and at most at 200. A second part fixed
    // at 80 puts it at 120, leaving 126 to 206 for that part. The minimums play no part here; they
    // only bound a drag.
    int32 nearEdge;
    if (fMode == kGWSplitProportional)
        nearEdge = n + int32(float(f - n - t) * fRatio);
    else if (fFixedID == fFirstID)
        nearEdge = std::min(n + fFixedSize, f - t);
    else
        nearEdge = std::max(n + t, f - fFixedSize) - t;
    // In a parent smaller than the bar, the max and min keep both spans from turning inside out.
    // With a parent from 0 to 4, a bar 6 thick and the first part fixed, the near edge is -2, so
    // the first part gets 0 to 0 and the second 4 to 4.
    first->SetBounds(WithSpan(parentRect, d, n, std::max(n, nearEdge)), true, true);
    SetBounds(WithSpan(parentRect, d, nearEdge, nearEdge + t), true, true);
    second->SetBounds(WithSpan(parentRect, d, std::min(f, nearEdge + t), f), true, true);
}

void TGWSplitBarPart::Relayout()
{
    TQRRect parentRect;
    RequireParent(__LINE__).GetBounds(parentRect);
    Layout(parentRect);
}

bool TGWSplitBarPart::ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate)
{
    // In this mode the bar is resized like an ordinary part by the base class, and the siblings
    // are not touched from here.
    if (fMode == kGWSplitBound)
        return TGWLeafPart::ParentResized(oldParent, newParent, invalidate);
    // Only a change of size calls for a new layout; a parent that merely moved is reported as
    // unhandled.
    if (oldParent.Width() == newParent.Width() && oldParent.Height() == newParent.Height())
        return false;
    Layout(newParent);
    return true;
}

int32 TGWSplitBarPart::TakeClick(const TQRPoint& point, uint32)
{
    TQRCountedPtr<TGWNodePart> parent(&RequireParent(__LINE__));
    TQRCountedPtr<IGWPart> first;
    TQRCountedPtr<IGWPart> second;
    if (!FindParts(first, second))
        return kGWClickTaken;
    const int32 d = EffectiveDirection();
    TQRPoint start = point;
    LocalToParentPoint(start);
    TQRRect parentRect;
    parent->GetBounds(parentRect);
    TQRRect bar;
    GetBounds(bar);
    // Where inside the bar it was grabbed. The limits apply to the pointer, not to the bar's edge,
    // so both include this offset.
    const int64 offset = d == kGWSplitVertical ? point.y : point.x;
    // The minimums come from files: the limits are summed in 64 bits and cut to the range.
    const auto clamp = [](int64 v) { return int32(std::max<int64>(INT32_MIN, std::min<int64>(INT32_MAX, v))); };
    // With a parent from 0 to 206, a bar 6 thick grabbed at 2 and minimums of 20 and 30, the
    // pointer may go from 22 to 2 - 30 - 6 + 206 = 172. At 172 the bar covers 170 to 176, which
    // leaves the second part exactly 30.
    const int32 lowest = clamp(offset + Near(parentRect, d) + fMinimumFirst);
    // A parent too small for both minimums leaves the highest limit below the lowest: the
    // lowest holds then.
    const int32 highest =
        std::max(lowest, clamp(offset - fMinimumSecond - (int64(Far(bar, d)) - Near(bar, d)) + Far(parentRect, d)));
    PostCommand(std::make_unique<TGWSplitBarTracker>(this, parent.Get(), start, d, lowest, highest));
    return kGWClickTaken;
}

// ---- Grip and drawing ----------------------------------------------------------------------------

void TGWSplitBarPart::ReleaseGrip() noexcept
{
    fGripBody = nullptr;
    fGripImage = nullptr;
}

void TGWSplitBarPart::MakeGrip()
{
    if (!fGripBody) {
        TQRCountedPtr<TGWBody> body;
        TGWBody::Create(body);
        body->Load(kGWSplitGripBody);
        TQRRect imageBounds;
        body->GetImage(0).GetBounds(imageBounds);
        // Checked before the body is stored, so after a throw fGripBody is still null and the next
        // call loads it again.
        if (body->GetSliceCount() == 0 || imageBounds.IsEmpty())
            QRThrow(kQRErrInternal, kSource, __LINE__);
        fGripHeight = imageBounds.Height();
        fGripBody = body;
    }
    if (!fGripImage) {
        QRGetUIImage(kGWSplitGripImage, fGripImage);
        if (!fGripImage)
            QRThrow(kQRErrInternal, kSource, __LINE__);
        fGripImageBounds = fGripImage->GetBounds();
    }
    TQRPoint size;
    GetSize(size);
    // A bar 20 high with a grip 8 high places it from 6 to 14. In a bar lower than the grip it
    // starts at 0 and reaches past the lower edge.
    const int32 top = size.y > fGripHeight ? (size.y - fGripHeight) / 2 : 0;
    fGripBody->Layout({0, top, size.x, top + fGripHeight});
    const int32 left = (size.x - fGripImageBounds.Width()) / 2;
    const int32 imageTop = (size.y - fGripImageBounds.Height()) / 2;
    fGripImagePlace = {left, imageTop, left + fGripImageBounds.Width(), imageTop + fGripImageBounds.Height()};
}

void TGWSplitBarPart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    TQRRect old;
    GetBoundsToParent(old);
    // Unchanged bounds still go through when a wide or square bar has no grip yet, as after
    // Detach; otherwise it would stay plain. A tall bar needs none.
    if (old == bounds && (fGripBody || bounds.Width() < bounds.Height()))
        return;
    // Must come before MakeGrip, which reads the new size back through GetSize.
    TGWLeafPart::SetBounds(bounds, invalidate, notify);
    if (bounds.Width() < bounds.Height())
        ReleaseGrip();
    else
        MakeGrip();
}

void TGWSplitBarPart::Draw(TQRPort& port, const TQRRect& area)
{
    // Met by a tall bar, and by a wide one whose bounds have not been set since its grip was
    // released.
    if (!fGripBody) {
        port.FillRect(area, kBarColor);
        return;
    }
    fGripBody->Draw(port, area);
    if (fGripImage)
        fGripImage->DrawToPort(port, fGripImagePlace, fGripImageBounds, 0, 0.0f, &area, nullptr);
}

void TGWSplitBarPart::AdjustCursor(const TQRPoint&, uint32)
{
    QRSetCursor(CursorForDirection());
}

void TGWSplitBarPart::Detach()
{
    ReleaseGrip();
    TGWLeafPart::Detach();
}

// ---- Stream --------------------------------------------------------------------------------------

void TGWSplitBarPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagFirst: fFirstID = TokenReadTag(stream); break;
    case kTagSecond: fSecondID = TokenReadTag(stream); break;
    case kTagMinimumFirst: fMinimumFirst = int32(TokenReadInt(stream)); break;
    case kTagMinimumSecond: fMinimumSecond = int32(TokenReadInt(stream)); break;
    case kTagMode: fMode = int32(TokenReadInt(stream)); break;
    case kTagDirection: fDirection = int32(TokenReadInt(stream)); break;
    // Returns past the check below, which is meant for the values read in this switch.
    default: TGWLeafPart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWSplitBarPart::WriteBody(TQRStream& stream)
{
    TokenWriteTagValue(stream, kTagFirst, fFirstID);
    TokenWriteTagValue(stream, kTagSecond, fSecondID);
    TokenWriteUnsigned(stream, kTagMinimumFirst, uint32(fMinimumFirst));
    TokenWriteUnsigned(stream, kTagMinimumSecond, uint32(fMinimumSecond));
    TokenWriteUnsigned(stream, kTagMode, uint32(fMode));
    TokenWriteUnsigned(stream, kTagDirection, uint32(fDirection));
    TGWLeafPart::WriteBody(stream);
}

// ---- TGWSplitBarTracker --------------------------------------------------------------------------

TGWSplitBarTracker::TGWSplitBarTracker(TGWSplitBarPart* bar, TGWNodePart* parent, const TQRPoint& start,
                                       int32 direction, int32 lowest, int32 highest)
    : TGWTracker(0, nullptr, false, false, nullptr, parent, nullptr, start, false),
      fBar(bar),
      fParent(parent),
      fDirection(direction),
      fLowest(lowest),
      fHighest(highest),
      fLast(Along(start))
{
    // The start point is in the parent's coordinates, like the limits. As fLast begins there, the
    // first move covers just the distance from the press.
    SetConstrain(true);
}

bool TGWSplitBarTracker::ConstrainPoint(int32, const TQRPoint&, const TQRPoint&, TQRPoint& point, bool)
{
    // Both limits at zero stand for no constraint at all, so the point passes unchanged.
    if (fLowest == 0 && fHighest == 0)
        return false;
    int32& along = fDirection == kGWSplitVertical ? point.y : point.x;
    // Not std::clamp: the limits are only ordered as long as the parent holds both minimums.
    const int32 constrained = std::max(fLowest, std::min(fHighest, along));
    // Tells the caller whether the point was altered: with limits 22 and 172, a pointer at 10
    // becomes 22 and gives true.
    const bool moved = constrained != along;
    along = constrained;
    return moved;
}

TGWCommand* TGWSplitBarTracker::TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                                           bool changed)
{
    if (phase == kGWTrackBegin)
        fParent->BroadcastToChildren(kGWMsgAnimationBegins, fBar.Get(), nullptr);
    // The loop leaves the point of a drag that never passed its threshold unconstrained.
    ConstrainPoint(phase, anchor, previous, current, changed);
    // Moves are differences between constrained points. From 52 to 60 the bar moves by 8; a
    // pointer at 500 is held at 172 and moves it by 112, and going on to 600 moves nothing.
    const int32 now = Along(current);
    if (now != fLast) {
        fBar->MoveBy(now - fLast);
        fLast = now;
    }
    // Sent after the last move, so the children hear of the end when the bar is already in its
    // final place.
    if (phase == kGWTrackEnd)
        fParent->BroadcastToChildren(kGWMsgAnimationEnds, fBar.Get(), nullptr);
    return TGWTracker::TrackMouse(phase, anchor, previous, current, changed);
}
