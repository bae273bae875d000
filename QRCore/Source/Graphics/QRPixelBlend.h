// Per-pixel arithmetic shared by the blitters, the gradient spans and the pixel lines.
#pragma once

#include "QRTypes.h"

#include <cstring>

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

// The pair kernels take four pixels at a time as sixteen 16-bit lanes, a channel in each, so
// that no lane needs masks and the shuffles stay within the vector halves. Their weights come
// once per channel (four copies of each pixel's weight), ready to load as they stand. They take
// vectors by reference, so that no vector is passed by value between differently built clones.
using TPairBytes = uint8 __attribute__((vector_size(32)));
using TChannels = uint16 __attribute__((vector_size(32)));

// Blend on every channel lane, with keep = 256 - w: p * keep + q * w is exact modulo 2^16, as
// in Blend.
[[gnu::always_inline]] inline void MixChannels(TChannels& p, const TChannels& q, const TChannels& w,
                                               const TChannels& keep)
{
    p = (p * keep + q * w) >> 8;
}

// Where the pair kernels find their pairs of pixels: side by side in an array (TPairArray), or
// straight in a source row, the pixel at each column with its right neighbour (TRowPairs).
// Reading the row itself saves copying the pairs out first, whose narrow stores the kernels'
// wide loads would have to wait for.
struct TPairArray {
    const uint32* pairs;
    [[gnu::always_inline]] void Four(int32 i, TPairBytes& bytes) const
    {
        std::memcpy(&bytes, pairs + 2 * i, sizeof bytes);
    }
    uint32 Left(int32 i) const { return pairs[2 * i]; }
    uint32 Right(int32 i) const { return pairs[2 * i + 1]; }
};
struct TRowPairs {
    const uint32* row;
    const int32* column;
    [[gnu::always_inline]] void Four(int32 i, TPairBytes& bytes) const
    {
        using TPairWords = uint64 __attribute__((vector_size(32)));
        uint64 words[4];
        for (int32 k = 0; k < 4; ++k)
            std::memcpy(&words[k], row + column[i + k], sizeof words[k]);
        bytes = TPairBytes(TPairWords{words[0], words[1], words[2], words[3]});
    }
    uint32 Left(int32 i) const { return row[column[i]]; }
    uint32 Right(int32 i) const { return row[column[i] + 1]; }
};

// The left and right pixels of four pairs, channel by channel, in order.
[[gnu::always_inline]] inline void SplitPairs(const TPairBytes& bytes, TChannels& left, TChannels& right)
{
    const TPairBytes zero = {};
    // Each half of the vector holds two pairs: their bytes into lanes, then lefts from rights.
    const TChannels first = TChannels(__builtin_shufflevector(bytes, zero, 0, 32, 1, 32, 2, 32, 3, 32, 4, 32, 5, 32, 6,
                                                              32, 7, 32, 16, 32, 17, 32, 18, 32, 19, 32, 20, 32, 21,
                                                              32, 22, 32, 23, 32));
    const TChannels second = TChannels(__builtin_shufflevector(bytes, zero, 8, 32, 9, 32, 10, 32, 11, 32, 12, 32, 13,
                                                               32, 14, 32, 15, 32, 24, 32, 25, 32, 26, 32, 27, 32, 28,
                                                               32, 29, 32, 30, 32, 31, 32));
    left = __builtin_shufflevector(first, second, 0, 1, 2, 3, 16, 17, 18, 19, 8, 9, 10, 11, 24, 25, 26, 27);
    right = __builtin_shufflevector(first, second, 4, 5, 6, 7, 20, 21, 22, 23, 12, 13, 14, 15, 28, 29, 30, 31);
}

// The left pixels of four pairs moved toward the right ones by weights.
template <class Pairs>
[[gnu::always_inline]] inline void BlendFourPairs(const Pairs& pairs, int32 i, const uint16* weights, TChannels& out)
{
    TPairBytes bytes;
    pairs.Four(i, bytes);
    TChannels right, w;
    SplitPairs(bytes, out, right);
    std::memcpy(&w, weights, sizeof w);
    MixChannels(out, right, w, 256 - w);
}

// Eight pixels from two vectors of four whose channels hold no more than 255.
[[gnu::always_inline]] inline void StoreEight(uint32* out, const TChannels& low, const TChannels& high)
{
    const TPairBytes bytes = __builtin_shufflevector(TPairBytes(low), TPairBytes(high), 0, 2, 4, 6, 8, 10, 12, 14, 16, 18,
                                                     20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48, 50,
                                                     52, 54, 56, 58, 60, 62);
    std::memcpy(out, &bytes, sizeof bytes);
}

// out[i] = Blend(left of pair i, right of pair i, weights[4 i]) for n pixels, the pairs a
// TPairArray or TRowPairs.
template <class Pairs>
inline void BlendPairs(uint32* __restrict out, const Pairs& pairs, int32 n, const uint16* __restrict weights)
{
    int32 i = 0;
    for (; i + 8 <= n; i += 8) {
        TChannels low, high;
        BlendFourPairs(pairs, i, weights + 4 * i, low);
        BlendFourPairs(pairs, i + 4, weights + 4 * i + 16, high);
        StoreEight(out + i, low, high);
    }
    for (; i < n; ++i)
        out[i] = Blend(pairs.Left(i), pairs.Right(i), weights[4 * i]);
}

// out[i] = Blend(BlendPairs of a at i, BlendPairs of b at i, w): two rows of pairs (TPairArray
// or TRowPairs) interpolated across and then mixed down, in one pass.
template <class Pairs>
inline void BlendPairRows(uint32* __restrict out, const Pairs& a, const Pairs& b, int32 n,
                          const uint16* __restrict weights, uint32 w)
{
    const TChannels down = TChannels{} + uint16(w), stay = 256 - down;
    int32 i = 0;
    for (; i + 8 <= n; i += 8) {
        TChannels halves[2];
        for (int32 h = 0; h < 2; ++h) {
            TChannels lower;
            BlendFourPairs(a, i + 4 * h, weights + 4 * i + 16 * h, halves[h]);
            BlendFourPairs(b, i + 4 * h, weights + 4 * i + 16 * h, lower);
            MixChannels(halves[h], lower, down, stay);
        }
        StoreEight(out + i, halves[0], halves[1]);
    }
    for (; i < n; ++i)
        out[i] = Blend(Blend(a.Left(i), a.Right(i), weights[4 * i]), Blend(b.Left(i), b.Right(i), weights[4 * i]), w);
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
