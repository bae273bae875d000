/*
 * Scrolls its children by shifting the mapping between local and parent coordinates by fPosition,
 * in pixels, while the children keep their own bounds. The content rectangle is the union of the
 * shown children and is worked out again when children come, go or change size, or when the part
 * itself is resized. Linked bars, the wheel, reveal requests and the hand tracker all move the
 * view through ScrollBy, which limits the step to the content. PublishScrollInfo then tells the
 * linked parts the position, range and page in units of fIncrement. The four coordinate mappings
 * and FocusPort must apply the same shift, or clicks and drawing drift apart.
 */
#include "GWScrollPart.h"

#include "GWMessages.h"
#include "GWTypedValue.h"
#include "QRColorRecord.h"
#include "QRColorScheme.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRShimTypes.h"
#include "QRSystemServices.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWScrollPart";
constexpr TQRFourCC kTagIncrement = 'SInc';
constexpr TQRFourCC kTagFixedHorizontally = 'CHrz';
constexpr TQRFourCC kTagFixedVertically = 'CVrt';
constexpr TQRFourCC kTagEraseUnused = 'ErUn';
constexpr TQRFourCC kTagEraseColor = 'EClr';
constexpr TQRFourCC kTagLinkedParts = 'AUMb';
// A wheel notch is 120; a third of it in pixels.
constexpr int32 kWheelDivisor = 3;

// Clamps a scroll step so that the position stays within [low, high] where it can: a step
// towards an end never passes it, and never turns round.
int32 LimitStep(int32 delta, int64 low, int64 high, int32 position) noexcept
{
    // At position 30 with low 0, a step of -50 becomes -30. At position -10, already beyond low,
    // the inner maximum is +10 and the outer minimum turns it into 0.
    if (delta < 0)
        return int32(std::min<int64>(0, std::max<int64>(delta, low - position)));
    if (delta > 0)
        return int32(std::max<int64>(0, std::min<int64>(delta, high - position)));
    return 0;
}

// The auto-scroll step for a distance d beyond the bounds: d rounded to the nearest multiple
// of the increment, at least one increment, else no more than the limit.
int32 Step(int64 d, int32 increment, int64 limit) noexcept
{
    // With an increment of 10, a distance of 14 gives 10 and one of 15 gives 20. A distance of 3
    // rounds to 0 and is raised to 10, and this smallest step is not cut by the limit.
    int64 rounded = (d + increment / 2) / increment * increment;
    if (rounded < increment)
        return increment;
    return int32(std::clamp<int64>(rounded, INT32_MIN, std::min<int64>(limit, INT32_MAX)));
}

// The largest position in units: none when fixed or when the content ends within the view.
int32 MaximumUnits(bool fixed, int32 contentEnd, int32 extent, int32 increment) noexcept
{
    if (fixed || contentEnd <= extent)
        return 0;
    // Rounded up, so that a last partial unit can be reached: a content end of 205, an extent of
    // 100 and an increment of 10 give (105 + 9) / 10 = 11. ScrollBy cuts the resulting 110 pixels
    // back to 105.
    return int32((int64(contentEnd) - extent + increment - 1) / increment);
}

// The new position on one axis that brings [near, far) into the view at position with the
// extent; the position itself when it already lies within.
int32 RevealAxis(int32 position, int32 extent, int32 nearEdge, int32 farEdge, bool endFirst) noexcept
{
    const int64 viewFar = int64(position) + extent;
    if (nearEdge >= position && farEdge <= viewFar)
        return position;
    // The position at which the far edge just touches the end of the view. At position 0 with
    // extent 100, the range 150 to 180 gives 80, which shows all of it after the shortest move.
    const int32 e = int32(int64(farEdge) - extent);
    // A range larger than the view cannot be shown whole, so endFirst decides which end is seen:
    // for 150 to 300 with extent 100 the position becomes 200 with it and 150 without.
    const bool big = int64(farEdge) - nearEdge > extent;
    if (nearEdge > position)
        return endFirst || !big ? e : nearEdge;
    return endFirst && big ? e : nearEdge;
}

} // namespace

TGWScrollPart::TGWScrollPart() : fEraseColor(QRGlobalColorScheme.GetColor(TQRColorScheme::kEmboss))
{
    SetChildrenFirst(false);
}

TGWScrollPart::~TGWScrollPart() = default;

void TGWScrollPart::Create(TQRCountedPtr<TGWScrollPart>& out)
{
    TGWScrollPart* part = new (std::nothrow) TGWScrollPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWScrollPart::GetClassName() const
{
    return kGWScrollPartClassName;
}

void TGWScrollPart::Draw(TQRPort& port, const TQRRect& area)
{
    TGWNodePart::Draw(port, area);
    if (!fEraseUnused)
        return;
    TQRRect bounds;
    GetBounds(bounds);
    // Content and bounds are both in local coordinates, where the bounds start at the scroll
    // position, so they can be compared directly.
    const TQRRect& c = fContent;
    struct TStrip {
        bool uncovered;
        TQRRect rect;
        TQRPoint from, to;
    };
    // One strip for each side on which the view reaches beyond the content. The left and right
    // strips take the full height and the others the full width, so they overlap in the corners,
    // which does not show as they share one colour. The two points are the ends of the content
    // edge facing the strip.
    const TStrip strips[] = {
        {c.right < bounds.right, {c.right, bounds.top, bounds.right, bounds.bottom}, {c.right, c.top}, {c.right, c.bottom}},
        {c.bottom < bounds.bottom, {bounds.left, c.bottom, bounds.right, bounds.bottom}, {c.left, c.bottom}, {c.right, c.bottom}},
        {c.left > bounds.left, {bounds.left, bounds.top, c.left, bounds.bottom}, {c.left, c.top}, {c.left, c.bottom}},
        {c.top > bounds.top, {bounds.left, bounds.top, bounds.right, c.top}, {c.left, c.top}, {c.right, c.top}},
    };
    TQRPenState pen(port);
    port.SetPenColor(fEraseColor);
    for (const TStrip& strip : strips) {
        // A copy is clipped to the area being drawn; the line along the content edge still needs
        // its unclipped end points.
        TQRRect fill = strip.rect;
        if (!strip.uncovered || !fill.Intersect(area))
            continue;
        port.FillRect(fill, fEraseColor);
        port.MoveTo(strip.from.x, strip.from.y);
        port.LineTo(strip.to.x, strip.to.y);
    }
}

void TGWScrollPart::CopyScrollPart(TQRCountedPtr<TGWLeafPart>& out, bool)
{
    out = this;
}

void TGWScrollPart::ChildResized(const TQRRect& oldBounds, const TQRRect& newBounds, bool invalidate)
{
    TGWNodePart::ChildResized(oldBounds, newBounds, invalidate);
    // Forced to publish, because a linked bar depends on the view's size as well as on the
    // content.
    UpdateContentBounds(true);
}

bool TGWScrollPart::SpaceBarDown()
{
    return QRIsKeyDown(QRShim::VK_SPACE);
}

bool TGWScrollPart::FindClickTarget(const TQRPoint& point, uint32 modifiers, int32 clickValue)
{
    // While the space bar is held the node version, which deals with the children, is passed over.
    // HitTest makes the same choice, so that the two agree on what lies under the pointer.
    if (SpaceBarDown())
        return TGWLeafPart::FindClickTarget(point, modifiers, clickValue);
    return TGWNodePart::FindClickTarget(point, modifiers, clickValue);
}

void TGWScrollPart::HitTest(int32& result, const TQRPoint& point, uint32 modifiers)
{
    if (SpaceBarDown())
        TGWLeafPart::HitTest(result, point, modifiers);
    else
        TGWNodePart::HitTest(result, point, modifiers);
}

bool TGWScrollPart::HasCursorAt(const TQRPoint&, uint32)
{
    return true;
}

void TGWScrollPart::AdjustCursor(const TQRPoint&, uint32)
{
    QRSetCursor(GetCursorID());
}

void TGWScrollPart::AddChild(TGWLeafPart* child)
{
    TGWNodePart::AddChild(child);
    UpdateContentBounds(true);
}

void TGWScrollPart::InsertChild(TGWLeafPart* child, TGWLeafPart* sibling)
{
    TGWNodePart::InsertChild(child, sibling);
    UpdateContentBounds(true);
}

bool TGWScrollPart::RemoveChild(TGWLeafPart* child)
{
    bool result = TGWNodePart::RemoveChild(child);
    // Has to follow the base call, since the content is gathered from the current list of
    // children.
    UpdateContentBounds(true);
    return result;
}

int32 TGWScrollPart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    int32 result = TGWNodePart::TakeClick(point, modifiers);
    // A result with bit 0 set goes back unchanged and starts no hand scrolling.
    if (result & 1)
        return result;
    // The tracker is given screen coordinates, because local ones shift with fPosition during the
    // very drag that changes it.
    TQRPoint screen = point;
    LocalToScreenPoint(screen);
    PostCommand(std::make_unique<TGWScrollTracker>(*this, screen));
    return kGWClickTaken;
}

void TGWScrollPart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    TGWNodePart::SetBounds(bounds, invalidate, notify);
    // The base must have set the new size first: it decides how far the position may go, and the
    // page and maximum sent to the bars.
    UpdateContentBounds(true);
}

int32 TGWScrollPart::GetCursorID()
{
    int32 id = TGWNodePart::GetCursorID();
    // An ID of 0 or less from the base counts as no choice, and the hand is used instead.
    return id > 0 ? id : kGWCursorHandScroll;
}

// With a position of 40, a point at local y 100 comes out 40 pixels higher than the base would
// place it. The ParentToLocal methods add the position back and must remain the exact inverse.
// Without a parent no shift is applied.
void TGWScrollPart::LocalToParentPoint(TQRPoint& point)
{
    TGWNodePart::LocalToParentPoint(point);
    if (GetParent()) {
        point.OffsetByNegative(fPosition);
    }
}

void TGWScrollPart::LocalToParentRect(TQRRect& rect)
{
    TGWNodePart::LocalToParentRect(rect);
    if (GetParent())
        rect.OffsetByNegative(fPosition);
}

void TGWScrollPart::ParentToLocalPoint(TQRPoint& point)
{
    TGWNodePart::ParentToLocalPoint(point);
    if (GetParent()) {
        point.x = QRWrapAdd(point.x, fPosition.x);
        point.y = QRWrapAdd(point.y, fPosition.y);
    }
}

void TGWScrollPart::ParentToLocalRect(TQRRect& rect)
{
    TGWNodePart::ParentToLocalRect(rect);
    if (GetParent())
        rect.OffsetBy(fPosition);
}

void TGWScrollPart::FocusPort(TQRPort* port)
{
    // Keeps the part's own drawing port referenced until the method returns, as port is then just
    // a plain pointer to it.
    TQRPortPtr held;
    if (!port) {
        CopyDrawingPort(held);
        port = held.Get();
        if (!port)
            return;
    }
    TGWNodePart::FocusPort(port);
    // The port's origin puts the part's top-left corner, which is the scroll position in
    // local coordinates, where the part lies.
    TQRPoint origin;
    port->GetOrigin(origin);
    port->SetOrigin({QRWrapSub(origin.x, fPosition.x), QRWrapSub(origin.y, fPosition.y)});
}

bool TGWScrollPart::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    // Reveal requests and scroll info are acted on and still go on to the base; a click message
    // with a long value is taken as a wheel turn and ends here. The value's type is checked before
    // its object is cast.
    switch (type) {
    case kGWMsgRevealRect: {
        auto* request = static_cast<const TGWRevealRequest*>(data);
        if (request && request->rect)
            RevealRect(*request->rect, request->endFirstHorizontal != 0, request->endFirstVertical != 0);
        break;
    }
    case kGWMsgValueUpdate: {
        auto* value = static_cast<const TGWTypedValue*>(data);
        if (value && value->type == kGWTypeScrollInfo && value->object)
            FollowBar(*static_cast<const TGWScrollInfo*>(value->object));
        break;
    }
    case kGWMsgClick: {
        auto* value = static_cast<const TGWTypedValue*>(data);
        if (value && value->type == kGWTypeLong) {
            Wheel(value->longValue);
            return true;
        }
        break;
    }
    default: break;
    }
    return TGWNodePart::HandleMessage(type, sender, data);
}

void TGWScrollPart::Detach()
{
    fLinked.Clear();
    TGWNodePart::Detach();
}

void TGWScrollPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagIncrement: {
        TQRPoint increment;
        TokenReadPoint(stream, increment);
        // Goes through the setter so that each component becomes at least 1. The current fixed
        // flags are passed back in, which keeps them whatever the order of the tags.
        SetScrollSettings(increment, fFixedHorizontally, fFixedVertically);
        return;
    }
    case kTagFixedHorizontally:
        fFixedHorizontally = TokenReadBoolean(stream);
        TokenCheckValue(stream);
        return;
    case kTagFixedVertically:
        fFixedVertically = TokenReadBoolean(stream);
        TokenCheckValue(stream);
        return;
    case kTagEraseUnused:
        fEraseUnused = TokenReadBoolean(stream);
        TokenCheckValue(stream);
        return;
    case kTagEraseColor: TokenReadColor(stream, fEraseColor); return;
    case kTagLinkedParts: fLinked.ReadTag(stream); return;
    default: TGWNodePart::ReadTag(tag, stream); return;
    }
}

void TGWScrollPart::WriteBody(TQRStream& stream)
{
    TGWNodePart::WriteBody(stream);
    TokenWritePoint(stream, kTagIncrement, fIncrement);
    TokenWriteBoolean(stream, kTagFixedHorizontally, fFixedHorizontally);
    TokenWriteBoolean(stream, kTagFixedVertically, fFixedVertically);
    TokenWriteBoolean(stream, kTagEraseUnused, fEraseUnused);
    TokenWriteColor(stream, kTagEraseColor, fEraseColor);
    fLinked.WriteBody(kTagLinkedParts, stream);
}

// ---- Scrolling ---------------------------------------------------------------------------------

void TGWScrollPart::UpdateContentBounds(bool notify)
{
    // With no shown child the content stays empty at the origin, and SetContentRect then returns
    // the position to 0.
    TQRRect content = {0, 0, 0, 0};
    bool first = true;
    for (uint32 i = 0; i < GetChildCount(); ++i) {
        TGWLeafPart* child = GetChildAt(i);
        if (!child->IsShownFlag())
            continue;
        TQRRect bounds;
        child->GetBoundsToParent(bounds);
        // The first rectangle is copied, not united with the empty start value, so that a single
        // child from 50 to 80 gives a content of 50 to 80 and not 0 to 80.
        if (first)
            content = bounds;
        else
            content.Union(bounds);
        first = false;
    }
    // Remembered before SetContentRect changes both, so that a caller who does not force a
    // notification still gets one after a real change.
    const TQRRect oldContent = fContent;
    const TQRPoint oldPosition = fPosition;
    SetContentRect(content);
    if (notify || fContent != oldContent || fPosition != oldPosition)
        PublishScrollInfo();
}

void TGWScrollPart::SetContentRect(const TQRRect& content)
{
    TQRPoint size;
    GetSize(size);
    // Pulls the position back when the content shrinks: at 120 with content 0 to 150 and extent
    // 100 it becomes 50, and with content 0 to 60 it becomes 0. The low end is checked last and
    // therefore wins when the content is smaller than the view.
    auto clamp = [](int32 position, int32 low, int32 high, int32 extent) {
        if (position > int64(high) - extent)
            position = high > extent ? int32(int64(high) - extent) : 0;
        return position < low ? low : position;
    };
    TQRPoint position = {clamp(fPosition.x, content.left, content.right, size.x),
                         clamp(fPosition.y, content.top, content.bottom, size.y)};
    fContent = content;
    if (position != fPosition) {
        // Moves the view directly and does not publish; UpdateContentBounds compares the old state
        // and does so.
        fPosition = position;
        InvalidateRegions();
        Invalidate();
    }
}

// Moves the view by as much of the delta as the content allows. False means that nothing moved and
// nothing was invalidated. Telling the linked parts is left to the caller, since FollowBar must
// not do it.
bool TGWScrollPart::ScrollBy(const TQRPoint& delta, bool updateNow)
{
    TQRPoint size;
    GetSize(size);
    const TQRPoint step = {LimitStep(delta.x, fContent.left, int64(fContent.right) - size.x, fPosition.x),
                           LimitStep(delta.y, fContent.top, int64(fContent.bottom) - size.y, fPosition.y)};
    if (step == kQRZeroPoint)
        return false;
    Invalidate();
    fPosition.x = QRWrapAdd(fPosition.x, step.x);
    fPosition.y = QRWrapAdd(fPosition.y, step.y);
    // Regions worked out for the old position no longer match the shifted children.
    InvalidateRegions();
    if (updateNow) {
        TQRRect now;
        now.SetInverted();
        InvalidateRectUpward(now);
    }
    return true;
}

void TGWScrollPart::PublishScrollInfo()
{
    TQRPoint size;
    GetSize(size);
    TGWScrollInfo info;
    // Both axes are filled in; a bar picks the one of its own orientation.
    info.valid[0] = info.valid[1] = 1;
    // The divisions rely on SetScrollSettings keeping both increments at 1 or more.
    info.value[0] = fPosition.x / fIncrement.x;
    info.value[1] = fPosition.y / fIncrement.y;
    info.minimum[0] = fContent.left / fIncrement.x;
    info.minimum[1] = fContent.top / fIncrement.y;
    info.maximum[0] = MaximumUnits(fFixedHorizontally, fContent.right, size.x, fIncrement.x);
    info.maximum[1] = MaximumUnits(fFixedVertically, fContent.bottom, size.y, fIncrement.y);
    info.page[0] = size.x / fIncrement.x;
    info.page[1] = size.y / fIncrement.y;
    TGWTypedValue value;
    value.type = kGWTypeScrollInfo;
    // Points to a local variable, so listeners must copy what they need before NotifyListeners
    // returns.
    value.object = &info;
    fLinked.NotifyListeners(*this, value, nullptr);
}

void TGWScrollPart::AutoScrollDelta(const TQRPoint& point, TQRPoint& delta)
{
    TQRRect bounds;
    GetBounds(bounds);
    // Gives a negative step before the near edge, a positive one from the far edge on, and 0 in
    // between. The far edge is exclusive: a point exactly on it has distance 0 and already yields
    // one increment. Before the near edge the current position is the limit, so that a long step
    // does not pass 0.
    auto axis = [](int64 p, int64 nearEdge, int64 farEdge, int32 increment, int64 contentFar, int64 position) {
        if (p < nearEdge)
            return -Step(nearEdge - p, increment, position);
        if (p >= farEdge)
            return Step(p - farEdge, increment, contentFar - position);
        return 0;
    };
    delta = {axis(point.x, bounds.left, bounds.right, fIncrement.x, fContent.right, fPosition.x),
             axis(point.y, bounds.top, bounds.bottom, fIncrement.y, fContent.bottom, fPosition.y)};
}

void TGWScrollPart::RevealRect(const TQRRect& rootRect, bool endFirstHorizontal, bool endFirstVertical)
{
    TQRRect rect = rootRect;
    // The request comes in root coordinates, while fPosition, the bounds and the edges passed to
    // RevealAxis are local.
    RootToLocalRect(rect);
    TQRRect bounds;
    GetBounds(bounds);
    if (rect.left >= bounds.left && rect.top >= bounds.top && rect.right <= bounds.right && rect.bottom <= bounds.bottom)
        return;
    TQRPoint size;
    GetSize(size);
    // An axis that is fixed keeps its current position as its target.
    TQRPoint target = fPosition;
    if (!fFixedHorizontally)
        target.x = RevealAxis(fPosition.x, size.x, rect.left, rect.right, endFirstHorizontal);
    if (!fFixedVertically)
        target.y = RevealAxis(fPosition.y, size.y, rect.top, rect.bottom, endFirstVertical);
    if (target == fPosition)
        return;
    ScrollBy({QRWrapSub(target.x, fPosition.x), QRWrapSub(target.y, fPosition.y)}, true);
    PublishScrollInfo();
}

// A value of 120 moves the view 40 pixels towards the top, as the position falls when the value is
// positive. The division drops fractions, so values from -2 to 2 do nothing.
void TGWScrollPart::Wheel(int32 value)
{
    if (fFixedVertically)
        return;
    if (ScrollBy({0, -(value / kWheelDivisor)}, false))
        PublishScrollInfo();
}

void TGWScrollPart::FollowBar(const TGWScrollInfo& info)
{
    // An axis not marked valid keeps its position, so a vertical bar cannot disturb the horizontal
    // one. A value of 5 with an increment of 10 asks for pixel 50, and ScrollBy limits it to the
    // content. Nothing is published, since the linked part that sent this already has the value.
    TQRPoint target = fPosition;
    if (info.valid[0])
        target.x = int32(int64(info.value[0]) * fIncrement.x);
    if (info.valid[1])
        target.y = int32(int64(info.value[1]) * fIncrement.y);
    if (target == fPosition)
        return;
    ScrollBy({QRWrapSub(target.x, fPosition.x), QRWrapSub(target.y, fPosition.y)}, false);
}

void TGWScrollPart::SetScrollSettings(const TQRPoint& increment, bool fixedHorizontally, bool fixedVertically)
{
    // Increments below 1 are raised to 1, because they serve as divisors.
    fIncrement = {std::max(increment.x, 1), std::max(increment.y, 1)};
    fFixedHorizontally = fixedHorizontally;
    fFixedVertically = fixedVertically;
}

void TGWScrollPart::GetScrollSettings(TQRPoint& increment, bool& fixedHorizontally, bool& fixedVertically) const
{
    increment = fIncrement;
    fixedHorizontally = fFixedHorizontally;
    fixedVertically = fFixedVertically;
}

// ---- Hand scrolling ----------------------------------------------------------------------------

TGWScrollTracker::TGWScrollTracker(TGWScrollPart& part, const TQRPoint& screenPoint)
    : TGWTracker(kGWCommandHandScroll, &part, false, false, nullptr, nullptr, &part, screenPoint, false)
{
    // The drag itself scrolls the view, so automatic scrolling at the edges would add a second
    // movement.
    SetAutoScroll(false);
}

TGWCommand* TGWScrollTracker::TrackMouse(int32 phase, TQRPoint&, TQRPoint& previous, TQRPoint& current, bool changed)
{
    // Returning null ends the tracking; returning this keeps it going.
    if (phase == kGWTrackEnd)
        return nullptr;
    auto* part = static_cast<TGWScrollPart*>(GetScrollPart());
    if (phase == kGWTrackMove && changed && part) {
        // Previous minus current, so that the content follows the pointer: a drag 10 pixels down
        // lowers the position by 10. At the end of the content ScrollBy returns false and the bars
        // are not told.
        if (part->ScrollBy({QRWrapSub(previous.x, current.x), QRWrapSub(previous.y, current.y)}, true))
            part->PublishScrollInfo();
    }
    return this;
}
