/*
 * Paints a two-colour gradient through a blitter, and computes the colour of a gradient with
 * several stops at one position. The painter packs both end colours and transparency weights into
 * one record and passes it to the port with the span step to run. ColorAt works separately,
 * straight on the array of stops.
 */
#include "QRGradient.h"

#include "QRBlitter.h"
#include "QRPort.h"

void QRPaintGradient(TQRPort& port, const TQRRect& area, const TQRRect& gradientRect, const TQRRGB48& startColor,
                     const TQRRGB48& endColor, float startTransparency, float endTransparency, bool vertical)
{
    TQRGradientRecord record;
    record.startWeight = QRTransparencyWeight(startTransparency);
    record.endWeight = QRTransparencyWeight(endTransparency);
    record.startColor = QRPixelOfRGB48(startColor, 0);
    record.endColor = QRPixelOfRGB48(endColor, 0);
    TQRBlitter blitter;
    // Both directions use the same record; only the step passed to the port differs.
    port.ApplyBlitter(blitter, area, gradientRect,
                      vertical ? QRBlitterStep<TQRGradientRecord, &TQRBlitter::VerticalGradientSpan>
                               : QRBlitterStep<TQRGradientRecord, &TQRBlitter::HorizontalGradientSpan>,
                      record);
}

void TQRGradient::ColorAt(float x, TQRGradientColor& color) const
{
    const uint32 count = GetCount();
    // A gradient without stops yields opaque black.
    if (count == 0) {
        color = {0, 0, 0, 1};
        return;
    }
    // Indexes of the nearest stop at or below x and at or above it, and of the outermost
    // stops for positions beyond them; ">=" and "<=" let the later of equal stops win.
    int32 below = -1, above = -1, lowest = 0, highest = 0;
    const TQRArray<TQRGradientStop>& stops = *this;
    // One pass over all stops finds the neighbours, so the stops need not be sorted by position.
    for (uint32 i = 0; i < count; ++i) {
        const float p = stops[i].position;
        if (p <= x && (below < 0 || p >= stops[uint32(below)].position))
            below = int32(i);
        if (p >= x && (above < 0 || p <= stops[uint32(above)].position))
            above = int32(i);
        if (p <= stops[uint32(lowest)].position)
            lowest = int32(i);
        if (p >= stops[uint32(highest)].position)
            highest = int32(i);
    }
    const TQRGradientStop& from = stops[uint32(below < 0 ? lowest : below)];
    const TQRGradientStop& to = stops[uint32(above < 0 ? highest : above)];
    // This holds exactly on a stop and anywhere beyond the outermost stops. Returning here also
    // keeps the divisor below from being zero.
    if (from.position == to.position) {
        color = from.color;
        return;
    }
    // With stops at 0.2 and 0.6, x = 0.3 gives t = 0.25, a quarter of the way to the second
    // colour.
    const float t = (x - from.position) / (to.position - from.position);
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    color = {mix(from.color.red, to.color.red), mix(from.color.green, to.color.green),
             mix(from.color.blue, to.color.blue), mix(from.color.alpha, to.color.alpha)};
}
