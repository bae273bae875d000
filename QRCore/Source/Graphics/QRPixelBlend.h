// Per-pixel arithmetic shared by the blitters, the gradient spans and the pixel lines.
#pragma once

#include "QRTypes.h"

// The compiler builds the hottest loops once more for AVX2, picked when the processor has it;
// the arithmetic, and so every result, is the same in both.
#if defined(__x86_64__) && !defined(__clang__)
#define QR_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QR_VECTOR_CLONES
#endif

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

// The row kernels below see a pixel as two 16-bit lanes, each holding two channels (blue and
// green, red and alpha), so that the compiler can blend eight channels per vector with 16-bit
// multiplies. The lane type may alias the pixel words it is read from.
using TLane = uint16 __attribute__((__may_alias__));

// Blend on the two channels of a lane, w from 0 to 256. The true value
// p * 256 + (q - p) * w of each channel lies in [0, 65280], so arithmetic modulo 2^16 is exact.
inline uint16 BlendLane(uint16 p, uint16 q, uint32 w)
{
    const uint32 pl = p & 0xFF, ph = p >> 8;
    const uint16 lo = uint16((pl << 8) + uint16((q & 0xFF) - pl) * w);
    const uint16 hi = uint16((ph << 8) + uint16((q >> 8) - ph) * w);
    return uint16((lo >> 8) | (hi & 0xFF00));
}

// d[x] = Blend(d[x], s[x], weight(x, alpha of s[x])) for n pixels; d and s must not overlap.
template <class Weight>
inline void BlendRow(uint32* __restrict d, const uint32* __restrict s, int32 n, Weight weight)
{
    TLane* __restrict dl = reinterpret_cast<TLane*>(d);
    const TLane* __restrict sl = reinterpret_cast<const TLane*>(s);
    for (int32 x = 0; x < n; ++x) {
        const uint32 w = weight(x, uint32(sl[2 * x + 1] >> 8));
        dl[2 * x] = BlendLane(dl[2 * x], sl[2 * x], w);
        dl[2 * x + 1] = BlendLane(dl[2 * x + 1], sl[2 * x + 1], w);
    }
}

// out[x] = Blend(a[x], b[x], w) for n pixels, none of the three overlapping.
inline void MixRow(uint32* __restrict out, const uint32* __restrict a, const uint32* __restrict b,
                   int32 n, uint32 w)
{
    TLane* __restrict ol = reinterpret_cast<TLane*>(out);
    const TLane* __restrict al = reinterpret_cast<const TLane*>(a);
    const TLane* __restrict bl = reinterpret_cast<const TLane*>(b);
    for (int32 i = 0; i < 2 * n; ++i)
        ol[i] = BlendLane(al[i], bl[i], w);
}

// out[i] = Blend(pairs[2 i], pairs[2 i + 1], weights[i]) for n pixels.
inline void BlendPairs(uint32* __restrict out, const uint32* __restrict pairs, int32 n,
                       const uint16* __restrict weights)
{
    TLane* __restrict ol = reinterpret_cast<TLane*>(out);
    const TLane* __restrict pl = reinterpret_cast<const TLane*>(pairs);
    for (int32 i = 0; i < n; ++i) {
        ol[2 * i] = BlendLane(pl[4 * i], pl[4 * i + 2], weights[i]);
        ol[2 * i + 1] = BlendLane(pl[4 * i + 1], pl[4 * i + 3], weights[i]);
    }
}

// out[i] = Blend(BlendPairs of a at i, BlendPairs of b at i, w): two rows of pairs interpolated
// across and then mixed down, in one pass.
inline void BlendPairRows(uint32* __restrict out, const uint32* __restrict a, const uint32* __restrict b, int32 n,
                          const uint16* __restrict weights, uint32 w)
{
    TLane* __restrict ol = reinterpret_cast<TLane*>(out);
    const TLane* __restrict al = reinterpret_cast<const TLane*>(a);
    const TLane* __restrict bl = reinterpret_cast<const TLane*>(b);
    for (int32 i = 0; i < n; ++i)
        for (int32 h = 0; h < 2; ++h)
            ol[2 * i + h] = BlendLane(BlendLane(al[4 * i + h], al[4 * i + 2 + h], weights[i]),
                                      BlendLane(bl[4 * i + h], bl[4 * i + 2 + h], weights[i]), w);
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
