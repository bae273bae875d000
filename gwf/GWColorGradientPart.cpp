/*
 * Paints a horizontal colour gradient into an offscreen pixel map and copies that to the port. The
 * gradient is a list of stops that callers read and replace as a whole through the typed value
 * methods, with other value types passed on to the base class. Drawing evaluates the stops afresh
 * each time, so a new list takes effect at the next redraw.
 */
#include "GWColorGradientPart.h"

#include "QRException.h"

#include <algorithm>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWColorGradientPart";

// Replaces the target's stops one by one. The target is cleared first, so the two arrays must be
// different objects, and if memory runs out it is left with the stops copied so far.
void CopyStops(const TQRArray<TQRGradientStop>& from, TQRArray<TQRGradientStop>& to)
{
    to.Clear();
    for (uint32 i = 0; i < from.GetCount(); ++i)
        if (!to.Append(from[i]))
            QRThrow(kQRErrNoMemory, kSource, __LINE__);
}

// A component of 0..1 as a byte; outside it, or NaN, clamped first.
uint32 ByteOf(float c) noexcept
{
    // Written as a negated comparison because NaN fails every ordered comparison and so lands here
    // too. The conversion below truncates: 0.5 gives 127.
    if (!(c > 0.0f))
        return 0;
    return uint32(std::min(c, 1.0f) * 255.0f);
}

} // namespace

TGWColorGradientPart::TGWColorGradientPart()
{
    // A new part has a stop at each end of the range, so it can be drawn before a gradient is set.
    const TQRGradientStop first = {{0.0f, 0.0f, 0.6f, 0.0f}, 0.0f};
    const TQRGradientStop last = {{0.4f, 1.0f, 1.0f, 0.0f}, 1.0f};
    if (!fStops.Append(first) || !fStops.Append(last))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
}

TGWColorGradientPart::~TGWColorGradientPart() = default;

void TGWColorGradientPart::New(TQRCountedPtr<TGWColorGradientPart>& out)
{
    TGWColorGradientPart* part = new (std::nothrow) TGWColorGradientPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWColorGradientPart::GetClassName() const
{
    return kGWColorGradientPartClassName;
}

void TGWColorGradientPart::DrawContent(TQRPort& port, const TQRRect& area)
{
    TQROffscreen* offscreen = GetOffscreen();
    TQRPixelMap* map = offscreen ? offscreen->GetPixelMap() : nullptr;
    // The loop below writes whole 32-bit pixels through Row32, so a map of another depth is not
    // touched and nothing is drawn.
    if (!map || map->depth != 32)
        return;
    const int32 w = map->width;
    for (int32 x = 0; x < w; ++x) {
        TQRGradientColor c;
        // The position runs from 0 up to just below 1: in a map 100 pixels wide the last column is
        // evaluated at 0.99. A width of 0 never reaches the division.
        fStops.ColorAt(float(x) / float(w), c);
        // The fourth byte is alpha in this pixel format: opaque.
        const uint32 pixel = 0xFF000000u | ByteOf(c.red) << 16 | ByteOf(c.green) << 8 | ByteOf(c.blue);
        for (int32 y = 0; y < map->height; ++y)
            map->Row32(y)[x] = pixel;
    }
    TQRPoint origin;
    GetLocalOrigin(origin);
    const TQRRect whole = {0, 0, w, map->height};
    TQRRect destination = whole;
    // The source rectangle stays in the map's own coordinates; only the destination moves to the
    // part's local origin.
    destination.OffsetBy(origin);
    port.DrawPixelMap(*map, whole, destination, area, nullptr, false, false);
}

void TGWColorGradientPart::GetValue(void* out, TQRFourCC type)
{
    // For this type out must point to an existing array of stops, whose former contents are
    // replaced.
    if (type == kGWTypeGradient)
        CopyStops(fStops, *static_cast<TQRArray<TQRGradientStop>*>(out));
    else
        TGWEditButtonPart::GetValue(out, type);
}

void TGWColorGradientPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    if (type != kGWTypeGradient) {
        TGWEditButtonPart::SetValue(value, type, redraw, notify);
        return;
    }
    CopyStops(*static_cast<const TQRArray<TQRGradientStop>*>(value), fStops);
    if (redraw)
        Invalidate();
}
