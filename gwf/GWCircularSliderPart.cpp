/*
 * A slider bent into a circle: its values are angles in radians, turned into thumb positions on a
 * dial image and back again. The layout derives title, dial and value rects, centre and radius
 * from the size of the dial image, and both conversions rely on the centre it leaves behind.
 * Turning a mouse position into a value also looks at the current thumb's value, so that dragging
 * can go on past a full turn.
 */
#include "GWCircularSliderPart.h"

#include "QRException.h"
#include "QRStream.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace {

constexpr const char* kSource = "gwf\\GWCircularSliderPart";
constexpr TQRFourCC kTagZero = 'Zero';
constexpr double kTurn = 2 * std::numbers::pi;
// The title's height above the dial, the value strip's below it and half its width.
constexpr int32 kTitleHeight = 16;
constexpr int32 kDialTop = 25;
constexpr int32 kValueHeight = 16;
constexpr int32 kValueHalfWidth = 20;

} // namespace

TGWCircularSliderPart::TGWCircularSliderPart()
{
    // The order matters: the layout needs the dial image for its size and the thumb images for
    // their width.
    ResetSkins();
    LoadThumbImages();
    LayoutSlider();
}

TGWCircularSliderPart::~TGWCircularSliderPart() = default;

void TGWCircularSliderPart::Create(TQRCountedPtr<TGWCircularSliderPart>& out)
{
    TGWCircularSliderPart* part = new (std::nothrow) TGWCircularSliderPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWCircularSliderPart::GetClassName() const
{
    return kGWCircularSliderPartClassName;
}

void TGWCircularSliderPart::ResetSkins()
{
    SetSkinID(0, kGWSkinRoundThumb);
    SetSkinID(1, kGWSkinSliderThumb);
    SetSkinID(2, kGWSkinRoundThumb);
    fDial.SetImage(kGWDialImage);
}

TQRPoint TGWCircularSliderPart::ValueToOffset(float value)
{
    // Angles grow counterclockwise, hence the negated sine, as y grows downward on the screen.
    // With centre (50, 50), radius 40 and zero angle 0, a value of pi / 2 gives (50, 10). A value
    // that isn't finite lands on the centre instead of reaching the rounding.
    const double a = double(value) + fZeroAngle;
    if (!std::isfinite(a))
        return fCentre;
    return {fCentre.x + GWRoundToInt32(fRadius * std::cos(a)), fCentre.y + GWRoundToInt32(-fRadius * std::sin(a))};
}

TQRPoint TGWCircularSliderPart::GetThumbOrigin(int32)
{
    return {0, 0};
}

float TGWCircularSliderPart::OffsetToValue(const TQRPoint& offset)
{
    // The angle needs no radius: atan2 of the plain differences is the same for any r > 0.
    double a = std::atan2(-double(offset.y - fCentre.y), double(offset.x - fCentre.x)) - fZeroAngle;
    const double c = GetValueAt(GetCurrentThumb());
    if (!std::isfinite(c))
        return float(a);
    // Whole turns in one step: added one at a time in floats, a turn far from 0 is lost.
    if (a < c)
        a += kTurn * std::ceil((c - a) / kTurn);
    if (a > c)
        a -= kTurn * std::ceil((a - c) / kTurn);
    // By now a lies at most one turn below c, and this picks the nearer of a and the same angle
    // one turn up; a tie goes up. With c = 6.2 and a pointer at 0.1, a goes to 6.383, back to 0.1,
    // and ends at 6.383, so the value runs on past the full turn instead of jumping back.
    if (std::abs(a + kTurn - c) <= std::abs(a - c))
        a += kTurn;
    return float(a);
}

void TGWCircularSliderPart::LayoutSlider()
{
    TQRRect image;
    fDial.GetBounds(image);
    const int32 w = image.Width();
    const int32 h = image.Height();
    TQRRect track;
    // In mode 1 the dial stands alone at the origin, and the title, value and entry rects are
    // empty.
    if (GetDisplayMode() == 1) {
        const TQRRect zero{0, 0, 0, 0};
        track = {0, 0, w, h};
        SetRects(zero, track, zero, zero);
    } else {
        track = {0, kDialTop, w, kDialTop + h};
        const TQRRect value{w / 2 - kValueHalfWidth, kDialTop + h, w / 2 + kValueHalfWidth, kDialTop + h + kValueHeight};
        // The value and its entry field share one rect below the dial.
        SetRects({0, 0, w, kTitleHeight}, track, value, value);
    }
    TQRRect all = GetTitleRect();
    for (const TQRRect* rect : {&GetTrackRect(), &GetValueRect(), &GetEntryRect()}) {
        all.left = std::min(all.left, rect->left);
        all.top = std::min(all.top, rect->top);
        all.right = std::max(all.right, rect->right);
        all.bottom = std::max(all.bottom, rect->bottom);
    }
    fCentre = {(track.left + track.right) / 2 - 1, (track.top + track.bottom) / 2 - 2};
    // Half the shorter side, less room for the widest thumb and a margin of 2, keeps thumbs inside
    // the dial. A 64 by 64 dial with a half width of 6 gives 32 - 6 - 2 = 24; thumbs narrower than
    // 4 count as 4.
    fRadius = GWSliderTruncate(std::min(track.Width(), track.Height()) * 0.5) - std::max(GetWidestHalfWidth(), 4) - 2;
    SetLayoutDirty(false);
    SetSize({all.Width(), all.Height()}, true, false);
}

void TGWCircularSliderPart::Draw(TQRPort& port, const TQRRect& area)
{
    TGWBasicSliderPart::Draw(port, area);
    fDial.Draw(port, GetTrackRect(), &area);
    // Thumbs go last, as the dial image would cover them.
    DrawThumbs(port, area);
}

void TGWCircularSliderPart::AfterRead(TQRStream& stream)
{
    // The fixed skins are put back after reading, so they replace any skin IDs set until then.
    ResetSkins();
    TGWBasicSliderPart::AfterRead(stream);
}

void TGWCircularSliderPart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    TQRRect present;
    GetBoundsToParent(present);
    // Equal bounds stop here. Should SetSize in LayoutSlider come back through this method, this
    // test is what ends the round trip.
    if (present == bounds)
        return;
    TGWBasicSliderPart::SetBounds(bounds, invalidate, notify);
    LayoutSlider();
}

void TGWCircularSliderPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    if (tag != kTagZero) {
        TGWBasicSliderPart::ReadTag(tag, stream);
        return;
    }
    fZeroAngle = TokenReadFloat(stream);
    TokenCheckValue(stream);
}

void TGWCircularSliderPart::WriteBody(TQRStream& stream)
{
    TokenWriteFloat(stream, kTagZero, fZeroAngle);
    TGWBasicSliderPart::WriteBody(stream);
}
