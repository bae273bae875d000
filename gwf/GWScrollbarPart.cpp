/*
 * Keeps a value between a minimum and a maximum and shows it as a thumb on a track with two
 * arrows, drawn from skin bodies that are loaded on demand for the bar's orientation. A click is
 * matched to a part of the bar and handed to a tracker, which changes the value through
 * SetValueClamped, and PublishRange passes it to the linked parts. Values also come in by message
 * and by key, and scroll info received is passed on to the linked parts except its sender. Thumb
 * length and arrow length are cached, so RecomputeThumbLength must follow a change of range, page
 * or size, and needs the arrow length that LoadBodies sets.
 */
#include "GWScrollbarPart.h"

#include "GWMessages.h"
#include "GWWindow.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRPlatformEvent.h"
#include "QRSystemServices.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWScrollbarPart";
constexpr TQRFourCC kTagValue = 'CurV';
constexpr TQRFourCC kTagMinimum = 'MinV';
constexpr TQRFourCC kTagMaximum = 'MaxV';
constexpr TQRFourCC kTagArrowDelta = 'ArwD';
constexpr TQRFourCC kTagPageDelta = 'PagD';
constexpr TQRFourCC kTagFixed = 'Fixd';
constexpr TQRFourCC kTagLinkedParts = 'AUMb';
constexpr TQRFourCC kTagAcceptsKeys = 'AcpK';
constexpr TQRFourCC kTagDeactivates = 'Deac';
// The stored skin ids, in the order of the bar's slots.
constexpr TQRFourCC kSkinTags[] = {'VThm', 'HThm', 'VTrk', 'HTrk'};
// Arrows and page clicks repeat this often while held.
constexpr uint32 kRepeatTicks = 10;
// The thumb's tracking rectangle: the track grown by these.
constexpr int32 kThumbSlackX = 10;
constexpr int32 kThumbSlackY = 50;
// The slice function whose extent gives the arrow length.
constexpr uint16 kArrowLengthFunction = 6;

enum : int16 { kKeyHome = 1, kKeyEnd = 4, kKeyPageUp = 11, kKeyPageDown = 12 };

int32 Clamp(int64 value, int32 low, int32 high) noexcept
{
    // The lower bound wins if the range is inverted: a value of 5 with low 10 and high 3 gives 10.
    return int32(std::max<int64>(low, std::min<int64>(value, std::max(low, high))));
}

} // namespace

TGWScrollbarPart::TGWScrollbarPart()
    : fSkinIDs{kGWSkinCodeThumbVertical, kGWSkinCodeThumbHorizontal, kGWSkinCodeTrackVertical,
               kGWSkinCodeTrackHorizontal, kGWSkinArrowsVertical, kGWSkinArrowsHorizontal}
{
    SetMInv(true);
    GetPartInfo().cursorID = kQRCursorArrow;
}

TGWScrollbarPart::~TGWScrollbarPart() = default;

void TGWScrollbarPart::Create(TQRCountedPtr<TGWScrollbarPart>& out)
{
    TGWScrollbarPart* part = new (std::nothrow) TGWScrollbarPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWScrollbarPart::GetClassName() const
{
    return kGWScrollbarPartClassName;
}

// ---- Bodies ------------------------------------------------------------------------------------

void TGWScrollbarPart::LoadBody(int16 id, TQRCountedPtr<TGWBody>& out)
{
    // Cleared first, so that an ID of 0 leaves the caller without a body.
    out = nullptr;
    if (id == 0)
        return;
    // Just the creation is covered here; an exception from Load reaches the caller as it is.
    try {
        TGWBody::Create(out);
    } catch (const TQRException&) {
        QRThrow(kQRErrInternal, kSource, __LINE__);
    }
    out->Load(id);
}

void TGWScrollbarPart::LoadBodies()
{
    // The slots come in pairs, vertical before horizontal, so adding 0 or 1 to the vertical slot
    // picks the right one.
    const int32 axis = fVertical ? 0 : 1;
    // A body already held is kept, so repeated calls from Draw and PartAt load nothing twice. The
    // layout below is still redone on each call.
    if (!fTrack)
        LoadBody(fSkinIDs[kTrackV + axis], fTrack);
    if (!fArrows)
        LoadBody(fSkinIDs[kArrowsV + axis], fArrows);
    if (!fThumb)
        LoadBody(fSkinIDs[kThumbV + axis], fThumb);
    // Laid out for the local bounds, which change when the bar joins a parent.
    TQRRect bounds;
    GetBounds(bounds);
    if (fTrack) {
        fTrack->Layout(bounds);
        fBreadth = fVertical ? bounds.Width() : bounds.Height();
    }
    if (fArrows) {
        fArrows->Layout(bounds);
        // Used when no slice carries exactly the function searched for. The comparison is for
        // equality, not for a bit, and if several slices match, the last one decides.
        fArrowLength = 16;
        for (uint32 i = 0; i < fArrows->GetSliceCount(); ++i) {
            const TGWBodySlice& slice = fArrows->GetSlice(i);
            if (slice.fFunctions == kArrowLengthFunction)
                fArrowLength = fVertical ? slice.fLaidOut.Height() : slice.fLaidOut.Width();
        }
    }
}

void TGWScrollbarPart::ReleaseBodies() noexcept
{
    // Dropping the references is enough to change skins: the next LoadBodies fetches whatever
    // fSkinIDs and the orientation then call for.
    fThumb = nullptr;
    fTrack = nullptr;
    fArrows = nullptr;
}

// ---- Geometry ----------------------------------------------------------------------------------

int32 TGWScrollbarPart::Length()
{
    TQRPoint size;
    GetSize(size);
    return fVertical ? size.y : size.x;
}

int32 TGWScrollbarPart::NearEdge()
{
    TQRRect bounds;
    GetBounds(bounds);
    return fVertical ? bounds.top : bounds.left;
}

// Makes the thumb's share of the inner length equal to the page's share of the whole. A bar of 232
// with arrows of 16 has an inner length of 200; a page of 50 and a range of 0 to 150 give 200 * 50
// / 200 = 50. The result is kept between the minimum thumb and the inner length, and the minimum
// wins on a very short bar.
void TGWScrollbarPart::RecomputeThumbLength()
{
    const int64 inner = int64(Length()) - 2 * int64(fArrowLength);
    const int64 divisor = int64(fPageDelta) + fMaximum - fMinimum;
    int64 length = kGWMinimumThumb;
    // A page or a divisor of 0 or less, read from a stream, would divide by zero.
    if (!fFixed && fMinimum < fMaximum && fPageDelta > 0 && divisor > 0)
        length = inner * fPageDelta / divisor;
    fThumbLength = int32(std::clamp<int64>(length, kGWMinimumThumb, std::max<int64>(kGWMinimumThumb, inner)));
}

int32 TGWScrollbarPart::ThumbPosition()
{
    const int32 nearEdge = NearEdge();
    // An empty or inverted range has no proportion to work out and would divide by 0 or less.
    if (fMinimum >= fMaximum)
        return nearEdge;
    // The distance that the thumb can move. Bar 232, arrows 16 and thumb 50 leave 150, so in a
    // range of 0 to 150 the value 75 puts the thumb at 16 + 75 = 91 from the near edge.
    const int64 travel = std::max<int64>(1, int64(Length()) - 2 * int64(fArrowLength) - fThumbLength);
    // Worked out in floating point, so that neither a wide range nor its product with the travel
    // can overflow.
    const double offset = double(travel) * (double(fValue) - fMinimum) / (double(fMaximum) - fMinimum);
    return int32(int64(nearEdge) + fArrowLength + int64(std::trunc(offset)));
}

void TGWScrollbarPart::GetThumbRect(TQRRect& out)
{
    TQRRect bounds;
    GetBounds(bounds);
    const int64 position = ThumbPosition();
    out = bounds;
    // Kept within the bar, also on a bar shorter than its arrows and thumb.
    int32& nearEdge = fVertical ? out.top : out.left;
    int32& farEdge = fVertical ? out.bottom : out.right;
    const int64 low = nearEdge;
    const int64 high = farEdge;
    nearEdge = int32(std::max(low, std::min(position, high - fThumbLength)));
    farEdge = int32(std::min(high, int64(nearEdge) + fThumbLength));
}

// Both arrows are squares with a side of fArrowLength. The first lies at the top left in either
// orientation, so only the second depends on it.
void TGWScrollbarPart::GetArrowRect(bool second, TQRRect& out)
{
    TQRRect bounds;
    GetBounds(bounds);
    const int32 a = fArrowLength;
    if (!second)
        out = {bounds.left, bounds.top, QRWrapAdd(bounds.left, a), QRWrapAdd(bounds.top, a)};
    else if (fVertical)
        out = {bounds.left, QRWrapSub(bounds.bottom, a), QRWrapAdd(bounds.left, a), bounds.bottom};
    else
        out = {QRWrapSub(bounds.right, a), bounds.top, bounds.right, QRWrapAdd(bounds.top, a)};
}

// The reverse of ThumbPosition, for a coordinate at which the middle of the thumb is to lie. With
// bar 232, arrows 16, thumb 50 and range 0 to 150, a point 116 from the near edge gives 116 - 25 -
// 16 = 75, and 75 * 150 / 150 = 75. Points beyond the ends are clamped.
int32 TGWScrollbarPart::ValueAt(int32 coordinate)
{
    const int64 travel = std::max<int64>(1, int64(Length()) - fThumbLength - 2 * int64(fArrowLength));
    const int64 range = int64(fMaximum) - fMinimum;
    const int64 offset = int64(coordinate) - fThumbLength / 2 - fArrowLength - NearEdge();
    return Clamp(offset * range / travel + fMinimum, fMinimum, fMaximum);
}

// Finds the part under a point, trying the thumb before the arrows, so that the thumb wins where
// they overlap on a short bar. With equal minimum and maximum there is nothing to scroll and no
// part is found.
int32 TGWScrollbarPart::PartAt(const TQRPoint& point)
{
    TQRRect bounds;
    GetBounds(bounds);
    if (!bounds.Contains(point) || fMinimum == fMaximum)
        return kGWBarNone;
    LoadBodies();
    TQRRect thumb;
    GetThumbRect(thumb);
    if (fThumb) {
        // LoadBodies does not lay out the thumb, whose place depends on the value, so this must be
        // done before its hit test.
        fThumb->Layout(thumb);
        if (fThumb->HitTest(point) != 0)
            return kGWBarThumb;
    }
    if (fArrows) {
        uint16 functions = fArrows->HitTest(point);
        if (functions & kGWArrowFirstMask)
            return kGWBarFirstArrow;
        if (functions & kGWArrowSecondMask)
            return kGWBarSecondArrow;
    }
    // What remains is track, and the thumb's near edge divides it into the two page areas.
    const int32 along = fVertical ? point.y : point.x;
    const int32 thumbNear = fVertical ? thumb.top : thumb.left;
    return along > thumbNear ? kGWBarPageAfter : kGWBarPageBefore;
}

void TGWScrollbarPart::SetPressed(int32 part, bool pressed)
{
    switch (part) {
    case kGWBarThumb: fThumbPressed = pressed; break;
    case kGWBarFirstArrow: fFirstPressed = pressed; break;
    case kGWBarSecondArrow: fSecondPressed = pressed; break;
    // The page areas have no pressed state, and IsPressed reports false for them.
    default: break;
    }
}

bool TGWScrollbarPart::IsPressed(int32 part) const noexcept
{
    switch (part) {
    case kGWBarThumb: return fThumbPressed;
    case kGWBarFirstArrow: return fFirstPressed;
    case kGWBarSecondArrow: return fSecondPressed;
    default: return false;
    }
}

// ---- Drawing -----------------------------------------------------------------------------------

void TGWScrollbarPart::Draw(TQRPort& port, const TQRRect& area)
{
    LoadBodies();
    // With an empty range or on an inactive bar, the track and arrows use image 0 and the thumb is
    // left out.
    const bool active = fMinimum != fMaximum && IsActive();
    TQRRect bounds;
    GetBounds(bounds);
    // Intersect changes its rectangle, so copies are tested here and for the thumb below, and the
    // full bounds survive for the layout.
    TQRRect track = bounds;
    if (fTrack && fArrows && track.Intersect(area)) {
        const int32 state = active ? 1 : 0;
        fTrack->SetCurrentImage(state);
        fArrows->SetCurrentImage(state);
        // The pressed arrow alone gets image 3. The other is set back to the current image, which
        // also undoes an earlier press.
        fArrows->SetSliceValue(kGWArrowFirstMask, active && fFirstPressed ? 3 : kGWCurrentImage);
        fArrows->SetSliceValue(kGWArrowSecondMask, active && fSecondPressed ? 3 : kGWCurrentImage);
        fTrack->Draw(port, area);
        fArrows->Draw(port, area);
    }
    TQRRect thumb;
    GetThumbRect(thumb);
    TQRRect clip = thumb;
    if (active && fThumb && clip.Intersect(area)) {
        fThumb->SetCurrentImage(fThumbPressed ? 3 : 1);
        fThumb->Layout(thumb);
        fThumb->Draw(port, area);
    }
}

void TGWScrollbarPart::DrawNowAll()
{
    Invalidate();
    TQRRect now;
    now.SetInverted();
    InvalidateRectUpward(now);
}

bool TGWScrollbarPart::HasCursorAt(const TQRPoint& point, uint32)
{
    return PartAt(point) != kGWBarNone;
}

void TGWScrollbarPart::AdjustCursor(const TQRPoint& point, uint32)
{
    QRSetCursor(PartAt(point) == kGWBarThumb ? kGWCursorHandScroll : kQRCursorArrow);
}

void TGWScrollbarPart::AfterRead(TQRStream& stream)
{
    TGWLeafPart::AfterRead(stream);
    // The ids read by ReadTag are replaced with this fixed set, so the bodies must be released
    // before loading, or those of the earlier ids would remain.
    const int16 ids[kSkinCount] = {kGWSkinThumbVertical, kGWSkinThumbHorizontal, kGWSkinTrackVertical,
                                   kGWSkinTrackHorizontal, kGWSkinArrowsVertical, kGWSkinArrowsHorizontal};
    std::copy(ids, ids + kSkinCount, fSkinIDs);
    ReleaseBodies();
    LoadBodies();
    RecomputeThumbLength();
}

// ---- Clicks and tracking -----------------------------------------------------------------------

int32 TGWScrollbarPart::TakeClick(const TQRPoint& point, uint32)
{
    const int32 part = PartAt(point);
    if (part == kGWBarNone)
        return 1;
    // The rectangle within which the tracker reacts: the grown bar for the thumb, the arrow's own
    // square for an arrow, and the whole bar for a page click.
    TQRRect rect;
    switch (part) {
    case kGWBarThumb:
        GetBounds(rect);
        // A negative inset enlarges the rectangle, so a slightly unsteady drag keeps hold of the
        // thumb.
        rect.Inset(-kThumbSlackX, -kThumbSlackY);
        break;
    case kGWBarFirstArrow:
    case kGWBarSecondArrow: GetArrowRect(part == kGWBarSecondArrow, rect); break;
    default: GetBounds(rect); break;
    }
    // Set before the tracker starts, so that its first drawing shows the pressed state; the
    // tracker clears it at the end.
    SetPressed(part, true);
    PostCommand(std::make_unique<TGWScrollbarTracker>(*this, rect, point, fVertical, GetPartInfo().delayed != 0, part));
    return kGWClickTaken;
}

TGWScrollbarTracker::TGWScrollbarTracker(TGWScrollbarPart& bar, const TQRRect& trackingRect, const TQRPoint& point,
                                         bool vertical, bool delayed, int32 part)
    : TGWTracker(kGWCommandScrollbarTrack, &bar, false, false, nullptr, &bar, nullptr, point, false), fBar(&bar),
      fRect(trackingRect), fVertical(vertical), fDelayed(delayed), fPart(part)
{
}

// Works out one step for the pointer's place. The thumb follows the pointer and returns to the
// value at the start of the drag when the pointer leaves the rectangle; arrows and page clicks
// pause outside it.
void TGWScrollbarTracker::StepAt(const TQRPoint& point)
{
    TGWScrollbarPart& bar = *fBar.Get();
    const int32 value = bar.GetCurrentValue();
    // Kept in 64 bits, so that adding or subtracting a delta near the limits of int32 cannot
    // overflow before the clamp.
    int64 next = value;
    const bool inside = fRect.Contains(point);
    if (fPart == kGWBarThumb) {
        next = inside ? bar.ValueAt(Along(point) + fGrabOffset) : fStartValue;
    } else if (inside) {
        TQRRect thumb;
        bar.GetThumbRect(thumb);
        const int32 thumbNear = fVertical ? thumb.top : thumb.left;
        const int32 thumbFar = fVertical ? thumb.bottom : thumb.right;
        switch (fPart) {
        case kGWBarFirstArrow: next = int64(value) - bar.GetArrowDelta(); break;
        case kGWBarSecondArrow: next = int64(value) + bar.GetArrowDelta(); break;
        case kGWBarPageBefore:
            // Paging stops once the thumb has reached the pointer; otherwise a held button would
            // run on to the end of the range.
            if (Along(point) < thumbNear)
                next = int64(value) - bar.GetPageDelta();
            break;
        default:
            if (Along(point) >= thumbFar)
                next = int64(value) + bar.GetPageDelta();
            break;
        }
    }
    next = std::clamp<int64>(next, bar.GetMinimum(), std::max(bar.GetMinimum(), bar.GetMaximum()));
    // At the end of the range a held arrow yields the same value, and then neither drawing nor
    // notification takes place. In delayed mode the bar is redrawn but the linked parts hear
    // nothing yet.
    if (next != value)
        bar.SetValueClamped(next, true, !fDelayed);
}

TGWCommand* TGWScrollbarTracker::TrackMouse(int32 phase, TQRPoint&, TQRPoint&, TQRPoint& current, bool changed)
{
    TGWScrollbarPart& bar = *fBar.Get();
    switch (phase) {
    case kGWTrackBegin: {
        fStartValue = bar.GetCurrentValue();
        // The distance from the pointer to the middle of the thumb, plus one pixel. Added to later
        // points, it lets the thumb be dragged from where it was grabbed, without its middle
        // jumping to the pointer.
        if (fPart == kGWBarThumb)
            fGrabOffset = bar.ThumbPosition() + bar.GetThumbLength() / 2 + 1 - Along(current);
        else
            StepAt(current);
        // The first step was made at once by the press; repeats are counted from here.
        fLastTick = QRTickCount();
        break;
    }
    case kGWTrackMove:
        // The thumb answers to movement, while arrows and page clicks answer to time, so they go
        // on repeating under a pointer held still.
        if (fPart == kGWBarThumb) {
            if (changed)
                StepAt(current);
        } else if (QRTickCount() - fLastTick >= kRepeatTicks) {
            fLastTick = QRTickCount();
            StepAt(current);
        }
        break;
    default: {
        // Read before SetPressed clears it; a page click was not shown as pressed and needs no
        // redraw for it.
        bool wasPressed = bar.IsPressed(fPart);
        bar.SetPressed(fPart, false);
        if (wasPressed)
            bar.Invalidate();
        // In delayed mode the linked parts learn the final value here, once, and only if the drag
        // really changed it.
        if (fDelayed && bar.GetCurrentValue() != fStartValue) {
            bar.SetValueClamped(bar.GetCurrentValue(), false, true);
            bar.NotifyActivated();
        }
        break;
    }
    }
    TQRRect now;
    now.SetInverted();
    bar.InvalidateRectUpward(now);
    return phase == kGWTrackEnd ? nullptr : this;
}

// ---- Values ------------------------------------------------------------------------------------

void TGWScrollbarPart::SetValueClamped(int64 value, bool redraw, bool notify)
{
    // Publishes when asked even if the value is unchanged, which the delayed end of a drag relies
    // on; callers that want silence must compare first.
    fValue = Clamp(value, fMinimum, fMaximum);
    if (redraw)
        Invalidate();
    if (notify)
        PublishRange();
}

void TGWScrollbarPart::GetValue(void* out, TQRFourCC type)
{
    if (type == kGWTypeLong)
        *static_cast<int32*>(out) = fValue;
    else
        TGWLeafPart::GetValue(out, type);
}

void TGWScrollbarPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    if (type == kGWTypeLong)
        SetValueClamped(*static_cast<const int32*>(value), redraw, notify);
    else
        TGWLeafPart::SetValue(value, type, redraw, notify);
}

void TGWScrollbarPart::SetCurrentValue(int32 value)
{
    // No redraw is asked for here because DrawNowAll invalidates the bar itself.
    SetValueClamped(value, false, true);
    DrawNowAll();
}

void TGWScrollbarPart::SetMinimum(int32 value)
{
    fMinimum = value;
    // A value below the new minimum is pulled up to it. The maximum stays as it is, so the range
    // may be inverted until SetMaximum follows; Clamp and ThumbPosition allow for that.
    fValue = std::max(fValue, value);
    RecomputeThumbLength();
    Invalidate();
    PublishRange();
}

void TGWScrollbarPart::SetMaximum(int32 value)
{
    fMaximum = value;
    fValue = std::min(fValue, value);
    RecomputeThumbLength();
    if (fMinimum != fMaximum)
        Invalidate();
    PublishRange();
}

void TGWScrollbarPart::SetFixed(bool fixed)
{
    fFixed = fixed;
    RecomputeThumbLength();
}

void TGWScrollbarPart::SetPageDelta(int32 delta)
{
    fPageDelta = delta;
    RecomputeThumbLength();
}

// Changes the value without telling the linked parts, which is left to the caller; just the
// broadcast goes out. An unchanged value causes neither drawing nor broadcast.
void TGWScrollbarPart::SetValueQuiet(int64 value)
{
    const int32 clamped = Clamp(value, fMinimum, fMaximum);
    if (clamped == fValue)
        return;
    fValue = clamped;
    DrawNowAll();
    Broadcast(kGWMsgScrollInfoTaken, this, this);
}

void TGWScrollbarPart::PublishRange(const TQRArray<IGWPart*>* excluded)
{
    TGWScrollInfo info;
    // Index 0 is horizontal and 1 vertical. Marking one axis as valid keeps a linked scroll part
    // from moving the other.
    const int32 axis = fVertical ? 1 : 0;
    info.valid[axis] = 1;
    info.value[axis] = fValue;
    info.minimum[axis] = fMinimum;
    info.maximum[axis] = fMaximum;
    info.page[axis] = fPageDelta;
    TGWTypedValue value;
    value.type = kGWTypeScrollInfo;
    value.object = &info;
    fLinked.NotifyListeners(*this, value, excluded);
}

// ---- Messages and keys -------------------------------------------------------------------------

bool TGWScrollbarPart::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    auto* value = static_cast<const TGWTypedValue*>(data);
    if (type != kGWMsgValueUpdate || !value)
        return TGWLeafPart::HandleMessage(type, sender, data);
    const double scale = GetPartInfo().dataScale;
    switch (value->type) {
    case kGWTypeScrollInfo: {
        const auto* info = static_cast<const TGWScrollInfo*>(value->object);
        const int32 axis = fVertical ? 1 : 0;
        if (!info || !info->valid[axis])
            return false;
        // The range has to be in place before the value, which is clamped to it.
        fMinimum = info->minimum[axis];
        fMaximum = info->maximum[axis];
        fValue = Clamp(info->value[axis], fMinimum, fMaximum);
        fPageDelta = info->page[axis];
        RecomputeThumbLength();
        if (IsVisible())
            Invalidate();
        Broadcast(kGWMsgScrollInfoTaken, this, this);
        // The sender is left out when the info is passed on, since two linked parts would
        // otherwise send it back and forth. A sender that is no leaf part excludes nothing.
        TQRArray<IGWPart*> excluded;
        if (auto* part = dynamic_cast<TGWLeafPart*>(sender))
            excluded.Append(part);
        PublishRange(&excluded);
        return false;
    }
    case kGWTypeLong: {
        // Rounded half away from zero, and clamped before it becomes an integer.
        const double scaled = std::round(double(value->longValue) * scale);
        SetValueQuiet(int64(std::clamp(scaled, double(fMinimum), double(std::max(fMinimum, fMaximum)))));
        return false;
    }
    case kGWTypeFloat: {
        // Unlike long values, these are cut towards zero: 2.9 at scale 1 gives 2.
        const double scaled = std::trunc(double(value->floatValue) * scale);
        const double low = fMinimum;
        const double high = std::max(fMinimum, fMaximum);
        // A value that is not a number becomes the minimum, as it cannot be clamped or converted
        // to an integer.
        SetValueQuiet(int64(std::isnan(scaled) ? low : std::clamp(scaled, low, high)));
        return false;
    }
    default: return TGWLeafPart::HandleMessage(type, sender, data);
    }
}

bool TGWScrollbarPart::KeyAction(const TQREvent& event)
{
    int64 next = fValue;
    switch (event.charCode) {
    case kKeyHome: next = fMinimum; break;
    case kKeyEnd: next = fMaximum; break;
    case kKeyPageUp: next = int64(fValue) - fPageDelta; break;
    case kKeyPageDown: next = int64(fValue) + fPageDelta; break;
    default: return false;
    }
    // The value is published only if it changes, but the key counts as handled either way, so Home
    // at the top does not go on to another handler.
    if (Clamp(next, fMinimum, fMaximum) != fValue) {
        SetValueQuiet(next);
        PublishRange();
    }
    return true;
}

bool TGWScrollbarPart::HandleKeyDown(TQREvent& event)
{
    const bool command = event.modifiers[kQRModifierControl] != 0;
    // Without Control the keys drive a vertical bar and with Control a horizontal one, so two bars
    // in one window do not both react.
    if (command != fVertical && KeyAction(event))
        return true;
    return TGWLeafPart::HandleKeyDown(event);
}

bool TGWScrollbarPart::HandleCommandKey(TQREvent& event)
{
    return KeyAction(event) || TGWLeafPart::HandleCommandKey(event);
}

void TGWScrollbarPart::Detach()
{
    fLinked.Clear();
    TGWLeafPart::Detach();
}

// ---- Bounds and stream -------------------------------------------------------------------------

void TGWScrollbarPart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    // The shape decides the orientation, and a square counts as vertical.
    const bool vertical = bounds.Height() >= bounds.Width();
    // Skins are drawn for one orientation: a turned bar takes those of the other.
    if (vertical != fVertical)
        ReleaseBodies();
    fVertical = vertical;
    TGWLeafPart::SetBounds(bounds, invalidate, notify);
    // Both calls below depend on the final size, so they are put off while the fields are being
    // read.
    if (fReadingFields)
        return;
    LoadBodies();
    RecomputeThumbLength();
}

void TGWScrollbarPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    auto readLong = [&](int32& field) {
        field = TokenReadLong(stream);
        TokenCheckValue(stream);
    };
    switch (tag) {
    case kTagValue: readLong(fValue); return;
    case kTagMinimum: readLong(fMinimum); return;
    case kTagMaximum: readLong(fMaximum); return;
    case kTagArrowDelta: readLong(fArrowDelta); return;
    case kTagPageDelta: readLong(fPageDelta); return;
    case kTagFixed:
        fFixed = TokenReadBoolean(stream);
        TokenCheckValue(stream);
        return;
    case kTagAcceptsKeys:
    case kTagDeactivates:
        // Read and discarded, so that the stream stands at the next tag.
        TokenReadBoolean(stream);
        TokenCheckValue(stream);
        return;
    case kTagLinkedParts: fLinked.ReadTag(stream); return;
    default: break;
    }
    // The arrow slots have no tag of their own, which is why four of the six ids are read here and
    // written by WriteBody.
    for (int32 i = 0; i < 4; ++i) {
        if (tag == kSkinTags[i]) {
            fSkinIDs[i] = TokenReadShort(stream);
            TokenCheckValue(stream);
            ReleaseBodies();
            return;
        }
    }
    // The bounds read here are laid out once, by AfterRead.
    fReadingFields = true;
    // The destructor clears the flag even when the base throws; otherwise later SetBounds calls
    // would stop short of loading the bodies.
    struct TReset {
        bool& flag;
        ~TReset() { flag = false; }
    } reset{fReadingFields};
    TGWLeafPart::ReadTag(tag, stream);
}

void TGWScrollbarPart::WriteBody(TQRStream& stream)
{
    TGWLeafPart::WriteBody(stream);
    TokenWriteLong(stream, kTagValue, fValue);
    TokenWriteLong(stream, kTagMinimum, fMinimum);
    TokenWriteLong(stream, kTagMaximum, fMaximum);
    TokenWriteLong(stream, kTagArrowDelta, fArrowDelta);
    TokenWriteLong(stream, kTagPageDelta, fPageDelta);
    TokenWriteBoolean(stream, kTagFixed, fFixed);
    fLinked.WriteBody(kTagLinkedParts, stream);
    for (int32 i = 0; i < 4; ++i)
        TokenWriteShort(stream, kSkinTags[i], fSkinIDs[i]);
}
