// The filters of drop shadows: an 8-bit mask blurred by a recursive exponential filter.
#pragma once

#include "QRPixelMap.h"
#include "QRTypes.h"

// The blur's weight in 1/32768: the fraction of the remaining distance the accumulator covers
// per pixel, so that a step decays to a tenth over 2 x radius pixels.
int32 QRBlurWeight(int32 radius);

// Blurs an 8-bit map in place, or from an 8-bit source of the same size; each direction runs
// forward and back. Nothing happens for another depth, a source that differs, or a radius
// below 1.
void QRBlurMask(TQRPixelMap& destination, const TQRPixelMap* source, int32 radius, bool horizontal,
                bool vertical);
