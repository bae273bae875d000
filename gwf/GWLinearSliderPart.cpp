/*
 * Lays out and draws a horizontal slider: a rail of skinned pieces with thumbs along it, and a
 * mapping between values and pixels that is linear or exponential. LayoutSlider places the title,
 * the track and the areas beside them, ComputeRail derives the usable rail from the track, and
 * ValueToOffset and OffsetToValue convert along that rail in opposite directions. LayoutRails
 * depends on ComputeRail having run, because the pieces end at the thumb centres. The setters
 * store their values and mark the layout dirty, and Draw then recomputes the rail before painting.
 */
#include "GWLinearSliderPart.h"

#include "QRException.h"
#include "QRPlatformEvent.h"
#include "QRPort.h"
#include "QRStream.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWLinearSliderPart";

constexpr TQRFourCC kTagRails[3] = {'RlI1', 'RlI2', 'RlI3'};
constexpr TQRFourCC kTagScale = 'ScDi';
constexpr TQRFourCC kTagSubRange = 'CstR';
constexpr TQRFourCC kTagSubMinimum = 'MnDp';
constexpr TQRFourCC kTagSubMaximum = 'MxDp';
constexpr TQRFourCC kTagTitleSplit = 'TDRa';
// Older streams: linear or falling.
constexpr TQRFourCC kTagLinear = 'LinD';

enum : int16 { kKeyHome = 1, kKeyEnd = 4, kKeyPageUp = 11, kKeyPageDown = 12 };

// e^-2 and e^2 - e^-2: the exponential scales run over t in [-2, 2].
const double kF = std::exp(-2.0);
// kF is about 0.135 and kG about 7.254, so (exp(t) - kF) / kG runs from exactly 0 at t = -2 to 1
// at t = 2.
const double kG = std::exp(2.0) - std::exp(-2.0);

} // namespace

TGWLinearSliderPart::TGWLinearSliderPart()
{
    // The sub-range starts as the whole range. The skin IDs must be set before the loading calls,
    // since LoadBodies reads them.
    fSubMinimum = GetMinimum();
    fSubMaximum = GetMaximum();
    ResetSkinIDs();
    LoadThumbImages();
    LoadBodies();
}

TGWLinearSliderPart::~TGWLinearSliderPart() = default;

void TGWLinearSliderPart::Create(TQRCountedPtr<TGWLinearSliderPart>& out)
{
    TGWLinearSliderPart* part = new (std::nothrow) TGWLinearSliderPart;
    // The nothrow form returns null when memory runs out, which is turned into the framework's own
    // exception here.
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWLinearSliderPart::GetClassName() const
{
    return kGWLinearSliderPartClassName;
}

void TGWLinearSliderPart::ResetSkinIDs() noexcept
{
    fRailIDs[kGroove] = kGWSkinRailGroove;
    fRailIDs[kLower] = kGWSkinRailOuter;
    fRailIDs[kMiddle] = kGWSkinRailMiddle;
    fRailIDs[kUpper] = kGWSkinRailOuter;
    for (int32 kind = 0; kind < 3; ++kind)
        SetSkinID(kind, kGWSkinSliderThumb);
}

void TGWLinearSliderPart::SetScaleKind(int32 kind) noexcept
{
    fScaleKind = kind;
    SetLayoutDirty(true);
}

void TGWLinearSliderPart::SetSubRange(bool on, float minimum, float maximum) noexcept
{
    fSubRangeOn = on;
    fSubMinimum = minimum;
    fSubMaximum = maximum;
    SetLayoutDirty(true);
}

void TGWLinearSliderPart::SetTitleSplit(bool given, float start, float end) noexcept
{
    fSplit[0] = start;
    fSplit[1] = end;
    fSplitGiven = given;
    SetLayoutDirty(true);
}

// ---- Geometry ------------------------------------------------------------------------------------

int32 TGWLinearSliderPart::HalfWidth(int32 kind) const noexcept
{
    // Kinds above 2 share the measure of kind 2, and a negative kind takes no room.
    return kind < 0 ? 0 : GetHalfSize(std::min(kind, 2)).x;
}

void TGWLinearSliderPart::Span(float& lo, float& hi) const noexcept
{
    lo = fSubRangeOn ? fSubMinimum : GetMinimum();
    hi = fSubRangeOn ? fSubMaximum : GetMaximum();
}

void TGWLinearSliderPart::ComputeRail()
{
    const TQRRect& track = GetTrackRect();
    const int32 n = GetThumbCount();
    fTrackSize = {track.Width(), track.Height()};
    int32 x0 = 8;
    int32 x1 = fTrackSize.x - 10;
    const int32 y = fTrackSize.y / 2;
    // Thumbs that may not overlap need room at both ends even when all have the same value, so
    // their half widths are taken off the rail. One thumb costs its half width at each end. Two
    // thumbs cost both halves of the first at the left and both halves of the second at the right:
    // with half widths 5 and 6, x0 goes from 8 to 18 and x1 loses 12.
    if (!AllowsOverlap()) {
        for (int32 i = 1; i <= n; ++i)
            x0 += HalfWidth(std::min((i - 1) / 2, 2));
        for (int32 m = n + 2; m <= 2 * n + 1; ++m)
            x1 -= HalfWidth(std::min({m / 2, 2, n - 1}));
    }
    fRailStart = {track.left + x0, track.top + y};
    fRailEnd = {track.left + x1, track.top + y};
}

TQRPoint TGWLinearSliderPart::GetThumbOrigin(int32 index)
{
    const int32 n = GetThumbCount();
    // The middle thumb of an odd count has no shift, and neither has a single thumb: with n = 1
    // and index 1, both sides are 2.
    if (index < 0 || AllowsOverlap() || 2 * index == n + 1)
        return {0, 0};
    int32 x = 0;
    // Thumbs are pushed away from the middle of the row so that equal values stand side by side.
    // With two thumbs of half widths 5 and 6, the first moves by -5 and the second by +6, so their
    // edges just touch.
    if (index <= (n + 1) / 2) {
        for (int32 m = 2 * index + 1; m <= n + 1; ++m)
            x -= HalfWidth(std::min(m / 2, 3) - 1);
    } else {
        for (int32 m = 2 * index - 2; m >= n; --m)
            x += HalfWidth(std::min(m / 2, 2));
    }
    return {x, 0};
}

TQRPoint TGWLinearSliderPart::ValueToOffset(float value)
{
    float lo = 0;
    float hi = 0;
    Span(lo, hi);
    const double x0 = fRailStart.x;
    const double x1 = fRailEnd.x;
    const int32 y = fRailStart.y;
    // An empty range or rail, or a value outside the sub-range, sits at an end.
    if (hi == lo || x1 == x0 || std::isnan(value) || (fSubRangeOn && value < lo))
        return {fRailStart.x, y};
    if (fSubRangeOn && value > hi)
        return {fRailEnd.x, y};
    const double v = value;
    // t runs from -2 at lo to 2 at hi. On a rail from 0 to 100, the middle value has t = 0, which
    // the rising scale puts at about 12, the falling one at about 88 and the two-sided one at 50.
    // The difference is taken in double because hi and lo are floats.
    const double t = 4 * (v - lo) / (double(hi) - lo) - 2;
    double x = 0;
    switch (fScaleKind) {
    case kGWSliderScaleFalling: x = x1 + (x0 - x1) * (std::exp(-t) - kF) / kG; break;
    case kGWSliderScaleRising: x = x0 + (x1 - x0) * (std::exp(t) - kF) / kG; break;
    case kGWSliderScaleTwoSided: {
        // The middle of the rail itself, wherever the track starts.
        const double m = std::trunc((x0 + x1) / 2);
        // The two halves meet at m, where t is 0 and both exponentials are 1. Each half starts
        // from its own end of the rail, so values near the ends lie close together and those near
        // the middle are spread out.
        x = t <= 0 ? x0 + (m - x0) * (std::exp(t) - kF) / (1 - kF) : x1 + (m - x1) * (std::exp(-t) - kF) / (1 - kF);
        break;
    }
    default: x = x0 + std::trunc((v - lo) / (double(hi) - lo) * (x1 - x0)); break;
    }
    return {GWSliderTruncate(x), y};
}

float TGWLinearSliderPart::OffsetToValue(const TQRPoint& offset)
{
    float lo = 0;
    float hi = 0;
    Span(lo, hi);
    const double x0 = fRailStart.x;
    const double x1 = fRailEnd.x;
    const double px = offset.x;
    // Positions off the rail give the end values, and a rail without length gives lo; this keeps
    // the divisions and logarithms below within their range.
    if (px > x1)
        return hi;
    if (px < x0 || x1 == x0)
        return lo;
    // u is the t of ValueToOffset, found by solving the same formula for it. A rising scale on a
    // rail from 0 to 100 gives u of about 1.33 at position 50, which is 83% of the range. Since
    // ValueToOffset works in whole pixels, a value sent through both methods need not come back
    // exactly. A change to one formula needs the matching change in the other.
    double u = 0;
    switch (fScaleKind) {
    case kGWSliderScaleFalling: u = -std::log(kF + kG * (px - x1) / (x0 - x1)); break;
    case kGWSliderScaleRising: u = std::log(kF + kG * (px - x0) / (x1 - x0)); break;
    case kGWSliderScaleTwoSided: {
        const double m = std::trunc((x0 + x1) / 2);
        // On a rail one pixel long, m can fall on an end. The test then avoids dividing by zero
        // and gives the middle of the range.
        if (px <= m)
            u = m == x0 ? 0 : std::log(kF + (1 - kF) * (px - x0) / (m - x0));
        else
            u = m == x1 ? 0 : -std::log(kF + (1 - kF) * (px - x1) / (m - x1));
        break;
    }
    default: return float(lo + (px - x0) / (x1 - x0) * (double(hi) - lo));
    }
    return float(lo + (double(hi) - lo) * (u + 2) * 0.25);
}

void TGWLinearSliderPart::LayoutSlider()
{
    // In the slider's own coordinates, which a part has only once it is in a parent: laid out
    // by its bounds, a slider read from a stream (which lays out before it joins its parent)
    // drew its rail and thumbs at its offset in the parent, outside itself.
    TQRPoint size;
    GetSize(size);
    const int32 L = 0;
    const int32 T = 0;
    const int32 R = size.x;
    const int32 B = size.y;
    const int32 H = B - T;
    TQRRect none;
    none.SetInverted();
    switch (GetDisplayMode()) {
    case 0: {
        // Two rows of 15 pixels, with the track in the lower one. A part 20 high keeps the full
        // upper row and leaves 5 pixels for the track.
        const int32 h15 = std::min(H, 15);
        const int32 h30 = std::min(H, 30);
        SetRects({L, T, R, T + h15}, {L, T + h15, R, T + h30}, {L, T, R - 5, T + h15},
                 {std::max(L, R - 45), T, R - 5, T + h15});
        break;
    }
    case 2: {
        const TQRFontSpec& font = GetPartInfo().textStyle;
        const int32 titleWidth = QRMeasureText(GetTitle(), font);
        TQRFontInfo metrics;
        QRGetTextMetrics(font, metrics);
        const int32 line = metrics.ascent + metrics.descent;
        const int32 twoLines = metrics.leading + 2 * line;
        int32 vt = T + (H - line) / 2;
        int32 vb = vt + line;
        int32 tt = vt;
        int32 tb = vb;
        int32 ts = 0;
        int32 te = 0;
        if (!fSplitGiven) {
            // The least track length: 18 for the fixed margins of 8 and 10 in ComputeRail, plus an
            // allowance for the thumbs.
            int32 least = 18;
            for (int32 i = 0; i < 2 * GetThumbCount(); ++i)
                least += 2 * HalfWidth(std::min(i, 2));
            ts = L + titleWidth;
            te = std::max(R - 40, L);
            // The title stays on one line only if the track is at least one and a half times as
            // long as it. With a title of 60 in a width of 200, the track runs from 60 to 160 and
            // 100 is enough. In a width of 180 only 80 is left, so the track starts at 31 and the
            // title area becomes two lines high if the part has the height.
            if (te - ts < 1.5 * titleWidth || te <= ts + least) {
                ts = L + titleWidth / 2 + 1;
                if (twoLines <= H) {
                    tt = T + (H - twoLines) / 2;
                    tb = tt + twoLines;
                }
                // If even half the title leaves too little room, the track takes nearly the whole
                // width.
                if (te <= ts + least) {
                    te = R - 1;
                    ts = L + 1;
                }
            }
        } else {
            // The split is given in percent of the width: 30 and 80 in a width of 200 put the
            // track from 60 to 160.
            ts = GWSliderTruncate(L + double(R - L) * fSplit[0] * 0.01);
            te = GWSliderTruncate(L + double(R - L) * fSplit[1] * 0.01);
            if (ts - L < titleWidth && twoLines <= H) {
                tt = T + (H - twoLines) / 2;
                tb = tt + twoLines;
            }
        }
        // Two thumbs get an area two lines high at the right, where the part is high enough.
        if (GetThumbCount() == 2 && twoLines <= H) {
            vt = T + (H - twoLines) / 2;
            vb = vt + twoLines;
        }
        SetRects({L, tt, ts, tb}, {ts, T, te, B}, {te + 2, vt - 1, R, vb - 1}, {te, vt - 1, R, vb});
        break;
    }
    default: SetRects(none, {L, T, R, B}, none, none); break;
    }
    // ComputeRail reads the track rectangle, so it has to come after SetRects.
    ComputeRail();
}

// ---- Rail skins ----------------------------------------------------------------------------------

void TGWLinearSliderPart::LoadBodies()
{
    for (int32 i = 0; i < kRailCount; ++i) {
        // An ID of 0 means no piece in this slot. The null pointer is what LayoutRails and Draw
        // test for.
        if (fRailIDs[i] == 0) {
            fRails[i] = nullptr;
            fRailHalfHeights[i] = 0;
            continue;
        }
        TQRCountedPtr<TGWBody> body;
        // A failure to create the body is reported as an internal error whatever its first code
        // was. An exception from Load below passes through unchanged.
        try {
            TGWBody::Create(body);
        } catch (const TQRException&) {
            QRThrow(kQRErrInternal, kSource, __LINE__);
        }
        body->Load(fRailIDs[i]);
        TQRRect skin;
        body->GetLayoutRect(skin);
        fRails[i] = body;
        fRailHalfHeights[i] = skin.Height() / 2;
    }
    LayoutRails();
}

void TGWLinearSliderPart::LayoutRails()
{
    const TQRRect& track = GetTrackRect();
    const int32 n = GetThumbCount();
    if (track.IsEmpty() || n < 1)
        return;
    auto centre = [&](int32 index) {
        // A thumb's centre is its value's place on the rail plus the shift that keeps it clear of
        // its neighbours.
        const TQRPoint origin = GetThumbOrigin(index);
        const TQRPoint offset = ValueToOffset(GetValueAt(index));
        return TQRPoint{origin.x + offset.x, origin.y + offset.y};
    };
    const int32 d = fTrackSize.y / 2;
    const int32 lowerStart = track.left + 8 + HalfWidth(0);
    const int32 upperEnd = track.right - HalfWidth(std::min(GetLastThumbIndex() - 1, 2)) - 10;
    const TQRPoint first = centre(1);
    const int32* h = fRailHalfHeights;
    auto lay = [&](int32 which, const TQRRect& rect) {
        if (fRails[which])
            fRails[which]->Layout(rect);
    };
    lay(kGroove, {track.left, track.top + d - h[kGroove], track.left + fTrackSize.x, track.top + d + h[kGroove]});
    lay(kLower, {lowerStart, track.top + d - h[kLower], first.x, track.top + d + h[kLower]});
    if (!fRails[kMiddle])
        return;
    // With one thumb, the middle piece fills the rail from the thumb to the right end. With more,
    // it joins the first thumb to the last and the upper piece covers the rest.
    if (n == 1) {
        lay(kMiddle, {first.x, first.y - h[kMiddle], upperEnd, first.y + h[kMiddle]});
    } else if (fRails[kUpper]) {
        const TQRPoint last = centre(n);
        lay(kMiddle, {first.x, first.y - h[kMiddle], last.x, last.y + h[kMiddle]});
        lay(kUpper, {last.x, last.y - h[kUpper], upperEnd, last.y + h[kUpper]});
    }
}

// ---- Part ----------------------------------------------------------------------------------------

void TGWLinearSliderPart::Draw(TQRPort& port, const TQRRect& area)
{
    TGWBasicSliderPart::Draw(port, area);
    // The order matters: LayoutRails asks ValueToOffset for the thumb centres, and that reads the
    // rail ends set by ComputeRail.
    if (IsLayoutDirty()) {
        ComputeRail();
        LayoutRails();
        SetLayoutDirty(false);
    }
    const int32 state = IsEnabled() ? 1 : 0;
    auto draw = [&](int32 which) {
        fRails[which]->SetCurrentImage(state);
        fRails[which]->Draw(port, area);
    };
    if (fRails[kGroove])
        draw(kGroove);
    // The lower and middle pieces are drawn only as a pair, and the upper one only when there is a
    // second thumb.
    if (fRails[kLower] && fRails[kMiddle]) {
        draw(kLower);
        draw(kMiddle);
    }
    if (fRails[kUpper] && GetThumbCount() >= 2)
        draw(kUpper);
    DrawThumbs(port, area);
}

void TGWLinearSliderPart::AfterRead(TQRStream& stream)
{
    ResetSkinIDs();
    TGWBasicSliderPart::AfterRead(stream);
    // Loading waits until the base class has finished, so the pieces match the IDs as they stand
    // then.
    LoadBodies();
    // A sub-range read as -5 to 120 over a range of 0 to 100 is cut to 0 to 100. SetSubRange and
    // SetProperty make no such cut.
    fSubMinimum = std::max(fSubMinimum, GetMinimum());
    fSubMaximum = std::min(fSubMaximum, GetMaximum());
}

void TGWLinearSliderPart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    TQRRect present;
    GetBoundsToParent(present);
    // Unchanged bounds end the call before the base class is reached, even if invalidate or notify
    // is true.
    if (present == bounds)
        return;
    TGWBasicSliderPart::SetBounds(bounds, invalidate, notify);
    LayoutRails();
}

bool TGWLinearSliderPart::HandleKeyDown(TQREvent& event)
{
    // These keys act on the sub-range only. Without one, or with Shift held, the base class
    // handles them.
    if (!fSubRangeOn || event.modifiers[kQRModifierShift])
        return TGWBasicSliderPart::HandleKeyDown(event);
    const float v = GetValueAt(GetCurrentThumb());
    // One page is a tenth of the sub-range: 5 for 20 to 70.
    const float page = 0.1f * (fSubMaximum - fSubMinimum);
    float next = v;
    switch (event.charCode) {
    case kKeyHome: next = fSubMinimum; break;
    case kKeyEnd: next = fSubMaximum; break;
    case kKeyPageUp: next = v + page; break;
    case kKeyPageDown: next = v - page; break;
    default: return TGWBasicSliderPart::HandleKeyDown(event);
    }
    SetThumbValues(GetCurrentThumb(), &next, 1, true, true, false);
    return true;
}

bool TGWLinearSliderPart::SetProperty(const TGWPropertyRecord& record)
{
    const void* v = record.value;
    if (!v)
        return TGWBasicSliderPart::SetProperty(record);
    // The value pointer has no type of its own, so the caller must point at what the tag expects:
    // an int32 for the scale, a uint8 for the switch, floats for the limits, two floats for the
    // split and an int16 for a rail skin.
    switch (record.tag) {
    case kTagScale: SetScaleKind(*static_cast<const int32*>(v)); return true;
    case kTagSubRange: fSubRangeOn = *static_cast<const uint8*>(v) != 0; break;
    case kTagSubMinimum: fSubMinimum = *static_cast<const float*>(v); break;
    case kTagSubMaximum: fSubMaximum = *static_cast<const float*>(v); break;
    case kTagTitleSplit: {
        const auto* split = static_cast<const float*>(v);
        SetTitleSplit(true, split[0], split[1]);
        break;
    }
    default:
        // The three tags stand for slots 1 to 3 of fRailIDs; slot 0 has no tag here.
        for (int32 i = 0; i < 3; ++i) {
            if (record.tag == kTagRails[i]) {
                fRailIDs[i + 1] = *static_cast<const int16*>(v);
                return true;
            }
        }
        return TGWBasicSliderPart::SetProperty(record);
    }
    SetLayoutDirty(true);
    return true;
}

bool TGWLinearSliderPart::GetProperty(TGWPropertyRecord& record)
{
    void* out = record.out;
    if (!out)
        return TGWBasicSliderPart::GetProperty(record);
    // The caller's buffer must have room for the type written, which is two floats for the title
    // split. The types match those SetProperty reads.
    switch (record.tag) {
    case kTagScale: *static_cast<int32*>(out) = fScaleKind; return true;
    case kTagSubRange: *static_cast<uint8*>(out) = fSubRangeOn ? 1 : 0; return true;
    case kTagSubMinimum: *static_cast<float*>(out) = fSubMinimum; return true;
    case kTagSubMaximum: *static_cast<float*>(out) = fSubMaximum; return true;
    case kTagTitleSplit: std::copy(fSplit, fSplit + 2, static_cast<float*>(out)); return true;
    default:
        for (int32 i = 0; i < 3; ++i) {
            if (record.tag == kTagRails[i]) {
                *static_cast<int16*>(out) = fRailIDs[i + 1];
                return true;
            }
        }
        return TGWBasicSliderPart::GetProperty(record);
    }
}

// ---- Stream --------------------------------------------------------------------------------------

void TGWLinearSliderPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    auto readFloat = [&] {
        const float value = TokenReadFloat(stream);
        TokenCheckValue(stream);
        return value;
    };
    switch (tag) {
    case kTagScale:
        fScaleKind = TokenReadLong(stream);
        TokenCheckValue(stream);
        return;
    case kTagSubRange:
        fSubRangeOn = TokenReadBoolean(stream);
        TokenCheckValue(stream);
        return;
    // Only two of the scales can be told by this tag. WriteBody never writes it and stores the
    // scale kind instead.
    case kTagLinear: {
        const bool linear = TokenReadBoolean(stream);
        TokenCheckValue(stream);
        fScaleKind = linear ? kGWSliderScaleLinear : kGWSliderScaleFalling;
        return;
    }
    case kTagSubMinimum: fSubMinimum = readFloat(); return;
    case kTagSubMaximum: fSubMaximum = readFloat(); return;
    case kTagTitleSplit:
        TokenReadFloatArray(stream, 2, fSplit);
        TokenCheckValue(stream);
        fSplitGiven = true;
        return;
    default: break;
    }
    for (int32 i = 0; i < 3; ++i) {
        if (tag == kTagRails[i]) {
            fRailIDs[i + 1] = TokenReadShort(stream);
            TokenCheckValue(stream);
            return;
        }
    }
    TGWBasicSliderPart::ReadTag(tag, stream);
}

void TGWLinearSliderPart::WriteBody(TQRStream& stream)
{
    TGWBasicSliderPart::WriteBody(stream);
    for (int32 i = 0; i < 3; ++i)
        TokenWriteShort(stream, kTagRails[i], fRailIDs[i + 1]);
    TokenWriteLong(stream, kTagScale, fScaleKind);
    TokenWriteBoolean(stream, kTagSubRange, fSubRangeOn);
    TokenWriteFloat(stream, kTagSubMinimum, fSubMinimum);
    TokenWriteFloat(stream, kTagSubMaximum, fSubMaximum);
    // Reading this tag marks the split as given, so it is written only when it was; otherwise a
    // reloaded slider would stop working out its own split.
    if (fSplitGiven)
        TokenWriteFloatArray(stream, kTagTitleSplit, 2, fSplit);
}
