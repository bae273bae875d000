// Per-pixel arithmetic shared by the blitters, the gradient spans and the pixel lines.
#pragma once

#include "QRTypes.h"

namespace QRPixelBlend {

constexpr uint32 kRedBlue = 0x00FF00FF;
constexpr uint32 kAlphaGreen = 0xFF00FF00;

inline uint32 Alpha(uint32 pixel) { return pixel >> 24; }

// p + ((q - p) * w) >> 8 in each channel (the shift rounding toward minus infinity), for w
// from 0 to 256. Written as (p * (256 - w) + q * w) >> 8, which is the same number and never
// goes below zero, so red/blue and alpha/green are done two at a time without borrows.
inline uint32 Blend(uint32 p, uint32 q, uint32 w)
{
    const uint32 keep = 256 - w;
    const uint32 rb = (((p & kRedBlue) * keep + (q & kRedBlue) * w) >> 8) & kRedBlue;
    const uint32 ag = (((p >> 8) & kRedBlue) * keep + ((q >> 8) & kRedBlue) * w) & kAlphaGreen;
    return rb | ag;
}

// For the operations that replace p by q once a weight of 0 to 255 reaches 255.
inline uint32 FullAt255(uint32 w) { return w == 255 ? 256 : w; }

// p + (q - p) * w / 256 in each channel, the division truncating toward zero.
inline uint32 BlendTruncated(uint32 p, uint32 q, uint32 w)
{
    uint32 result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32 a = int32((p >> shift) & 0xFF);
        const int32 b = int32((q >> shift) & 0xFF);
        result |= uint32(a + (b - a) * int32(w) / 256) << shift;
    }
    return result;
}

// The colour channels of value with the alpha of keep.
inline uint32 WithAlphaOf(uint32 value, uint32 keep)
{
    return (value & 0x00FFFFFF) | (keep & 0xFF000000);
}

} // namespace QRPixelBlend
