// The filters of drop shadows: an 8-bit mask blurred by a recursive exponential filter.
#pragma once

#include "QRPixelMap.h"
#include "QRRGB48.h"
#include "QRRect.h"
#include "QRTypes.h"

#include <vector>

class TQROffscreen;
class TQROffscreenBase;

// The blur's weight in 1/32768: the fraction of the remaining distance the accumulator covers
// per pixel, so that a step decays to a tenth over 2 x radius pixels.
int32 QRBlurWeight(int32 radius);

// Blurs an 8-bit map in place, or from an 8-bit source of the same size; each direction runs
// forward and back. Nothing happens for another depth, a source that differs, or a radius
// below 1.
void QRBlurMask(TQRPixelMap& destination, const TQRPixelMap* source, int32 radius, bool horizontal,
                bool vertical);

// An 8-bit coverage offscreen 4 x radius larger than the rect (the whole map without one) in
// each direction, with the map's row order: the rect's alpha (from a 32-bit map) or coverage
// (from an 8-bit one) 2 x radius in from every edge, blurred in both directions. Null for a
// radius below 1, a map that is missing, invalid or of another depth, or an offscreen that
// cannot be made. The caller releases the offscreen.
TQROffscreen* QRCreateShadowMask(const TQRPixelMap* map, const TQRRect* rect, int32 radius);
// A rect of a picture (in the picture's coordinates) and a 32-bit map of the rect's size holding
// the picture's pixels there.
struct TQRPictureBand {
    TQRRect rect;
    const TQRPixelMap* pixels;
};
// The mask QRCreateShadowMask makes of a width x height map (in the row order given) whose
// alpha is 255 within the opaque rect and 0 everywhere else, made without such a map. Where
// bands are given, their alpha replaces that within their rects (a band that is missing, of
// another depth or size is left out).
TQROffscreen* QRCreateRectShadowMask(int32 width, int32 height, const TQRRect& opaque, int32 radius, bool topDown,
                                     const std::vector<TQRPictureBand>& bands = {});
// A 32-bit offscreen of the mask's size holding the colour with the mask's coverage as alpha,
// or null; the caller releases it. Where alphas are given (256 of them), each alpha a becomes
// alphas[a].
TQROffscreen* QRCreateShadowImage(const TQRPixelMap* map, const TQRRect* rect, int32 radius, const TQRRGB48& color,
                                  const uint8* alphas = nullptr);
TQROffscreen* QRCreateShadowImage(TQROffscreenBase& offscreen, const TQRRect* rect, int32 radius,
                                  const TQRRGB48& color, const uint8* alphas = nullptr);
