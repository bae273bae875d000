#include "QRBlitter.h"

#include "QRPackBits.h"
#include "QRPixelBlend.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

using namespace QRPixelBlend;

namespace {

constexpr int32 kFullWeight = 256;
constexpr int64 kOne = 0x10000; // 1.0 in 16.16

// ---------------------------------------------------------------------------------------------
// Transfer functions. s is the source pixel or fill colour, d the destination pixel.

template <class Op>
uint32 PerChannel(uint32 s, uint32 d, Op op)
{
    uint32 result = s & kQRAlphaMask;
    for (int shift = 0; shift < 24; shift += 8)
        result |= uint32(op(int32((s >> shift) & 0xFF), int32((d >> shift) & 0xFF))) << shift;
    return result;
}

uint32 InvertAll(uint32 s, uint32) { return ~s; }
uint32 InvertColorBits(uint32 s, uint32) { return s ^ kQRColorMask; }
uint32 InvertAlphaBits(uint32 s, uint32) { return s ^ kQRAlphaMask; }
uint32 AddChannels(uint32 s, uint32 d)
{
    return PerChannel(s, d, [](int32 a, int32 b) { return std::min(a + b, 255); });
}
uint32 SubtractChannels(uint32 s, uint32 d)
{
    return PerChannel(s, d, [](int32 a, int32 b) { return std::max(a - b, 0); });
}
uint32 MultiplyChannels(uint32 s, uint32 d)
{
    return PerChannel(s, d, [](int32 a, int32 b) { return (a * b) >> 8; });
}
uint32 ScreenChannels(uint32 s, uint32 d)
{
    return PerChannel(s, d, [](int32 a, int32 b) { return 255 - (((255 - a) * (255 - b)) >> 8); });
}
uint32 DestinationColor(uint32 s, uint32 d) { return WithAlphaOf(d, s); }
uint32 DestinationAlpha(uint32 s, uint32 d) { return WithAlphaOf(s, d); }
uint32 OverlayChannels(uint32 s, uint32 d)
{
    return PerChannel(s, d, [](int32 a, int32 b) {
        const int32 scaled = a + (a >> 7);
        return b < 128 ? (scaled * b) >> 7 : ((scaled * (255 - b)) >> 7) + 2 * b - 255;
    });
}

constexpr TQRTransferFunction kTransferFunctions[] = {
    nullptr,          InvertAll,        InvertColorBits,  InvertAlphaBits,
    AddChannels,      SubtractChannels, MultiplyChannels, ScreenChannels,
    DestinationColor, DestinationAlpha, OverlayChannels,
};

// ---------------------------------------------------------------------------------------------
// Rects and maps.

int32 Saturate(int64 v)
{
    return int32(std::clamp<int64>(v, std::numeric_limits<int32>::min(),
                                   std::numeric_limits<int32>::max()));
}

int64 Width(const TQRRect& r) { return int64(r.right) - r.left; }
int64 Height(const TQRRect& r) { return int64(r.bottom) - r.top; }
bool SameSize(const TQRRect& a, const TQRRect& b)
{
    return Width(a) == Width(b) && Height(a) == Height(b);
}

// A description the transfers can walk without leaving its buffer.
bool Usable(const TQRPixelMap& map)
{
    if (!map.valid || !map.data || map.width < 0 || map.height < 0)
        return false;
    const int32 expected = map.depth == 32 ? 4 : map.depth == 24 ? 3 : map.depth == 16 ? 2 : 0;
    if (map.depth == 8 ? map.bytesPerPixel < 1 : map.bytesPerPixel != expected)
        return false;
    return int64(map.rowBytes) >= int64(map.width) * map.bytesPerPixel;
}

// The pixel at x of an 8-bit row whose pixels may be wider than a byte.
template <class T>
inline T& Byte(T* row, int32 x, int32 bytesPerPixel)
{
    return row[ptrdiff_t(x) * bytesPerPixel];
}

template <class Op>
void ForEachPixel32(const TQRPixelMap& map, const TQRRect& r, Op op)
{
    const int32 w = r.right - r.left;
    for (int32 y = r.top; y < r.bottom; ++y) {
        uint32* p = map.Row32(y) + r.left;
        for (int32 x = 0; x < w; ++x)
            p[x] = op(p[x]);
    }
}

// d = op(s, d) over two rects of the same size.
template <class Op>
void ForEachPair32(const TQRPixelMap& dst, const TQRRect& d, const TQRPixelMap& src,
                   const TQRRect& s, Op op)
{
    const int32 w = d.right - d.left;
    for (int32 y = 0; y < d.bottom - d.top; ++y) {
        uint32* dp = dst.Row32(d.top + y) + d.left;
        const uint32* sp = src.Row32(s.top + y) + s.left;
        for (int32 x = 0; x < w; ++x)
            dp[x] = op(sp[x], dp[x]);
    }
}

// Byte-exact copy of equal-sized rects. When both lie in one buffer, rows are taken in the
// memory order that reads every source row before it is overwritten.
void CopyRows(const TQRPixelMap& dst, const TQRRect& d, const TQRPixelMap& src, const TQRRect& s)
{
    const size_t bytes = size_t(d.right - d.left) * size_t(dst.bytesPerPixel);
    const int32 h = d.bottom - d.top;
    if (h <= 0)
        return;
    auto span = [&](const TQRPixelMap& m, const TQRRect& r, uint8*& low, uint8*& high) {
        low = std::min(m.PixelAddress(r.left, r.top), m.PixelAddress(r.left, r.bottom - 1));
        high = std::max(m.PixelAddress(r.left, r.top), m.PixelAddress(r.left, r.bottom - 1)) + bytes;
    };
    uint8 *dLow, *dHigh, *sLow, *sHigh;
    span(dst, d, dLow, dHigh);
    span(src, s, sLow, sHigh);
    // Rows that follow each other without gaps in both maps, in the same order, are one block.
    const ptrdiff_t dStep = dst.topDown ? dst.rowBytes : -ptrdiff_t(dst.rowBytes);
    const ptrdiff_t sStep = src.topDown ? src.rowBytes : -ptrdiff_t(src.rowBytes);
    if (dStep == sStep && size_t(std::abs(dStep)) == bytes) {
        std::memmove(dLow, sLow, bytes * size_t(h));
        return;
    }
    bool reverse = false;
    if (dLow < sHigh && sLow < dHigh) {
        const bool upward = dst.PixelAddress(d.left, d.top) > src.PixelAddress(s.left, s.top);
        reverse = upward == (dStep > 0);
    }
    uint8* const dp = dst.PixelAddress(d.left, d.top);
    const uint8* const sp = src.PixelAddress(s.left, s.top);
    for (int32 i = 0; i < h; ++i) {
        const int32 y = reverse ? h - 1 - i : i;
        std::memmove(dp + y * dStep, sp + y * sStep, bytes);
    }
}

// Maps destination pixels to source pixels nearest-sampled from the unclipped rects, so that
// clipping never changes which source pixel lands where. Samples stay inside `limit`.
class TNearestAxis {
public:
    TNearestAxis(int32 sourceStart, int64 sourceSize, int32 destinationStart, int64 destinationSize,
                 int32 limitStart, int32 limitEnd)
        : fSourceStart(sourceStart), fStep(destinationSize > 0 ? (sourceSize << 16) / destinationSize : 0),
          fDestinationStart(destinationStart), fLow(limitStart), fHigh(limitEnd - 1)
    {
    }
    int64 Position(int32 d) const { return (int64(d) - fDestinationStart) * fStep; }
    int64 Step() const { return fStep; }
    int32 Clamp(int64 s) const { return int32(std::clamp<int64>(s, fLow, fHigh)); }
    int64 Unclamped(int64 position) const { return fSourceStart + (position >> 16); }
    int32 Sample(int64 position) const { return Clamp(Unclamped(position)); }
    int32 End() const { return fHigh + 1; }
    // Whether the destination's [from, to) reads one source pixel each, side by side and all
    // within the limit; first is the source of from. Such rows can be copied without sampling.
    bool Unit(int32 from, int32 to, int32& first) const
    {
        if (fStep != (int64(1) << 16) || from >= to)
            return false;
        const int64 start = Unclamped(Position(from)), end = Unclamped(Position(to - 1));
        if (start < fLow || end > fHigh)
            return false;
        first = int32(start);
        return true;
    }

private:
    int32 fSourceStart;
    int64 fStep;
    int32 fDestinationStart;
    int32 fLow;
    int32 fHigh;
};

struct TNearestSampler {
    TNearestSampler(const TQRRect& source, const TQRRect& destination, const TQRRect& limit)
        : x(source.left, Width(source), destination.left, Width(destination), limit.left, limit.right),
          y(source.top, Height(source), destination.top, Height(destination), limit.top, limit.bottom)
    {
    }
    TNearestAxis x;
    TNearestAxis y;
};

// Where a mask lands in the destination, clipped, and how each destination pixel samples it.
// Answers 0 with the placement when there is something to paint; otherwise what the painter
// reports: 1 (done, all clipped away) or -1 (the areas do not meet).
struct TMaskPlacement {
    TQRRect d;
    TNearestSampler sampler;
};

int32 PlaceMask(const TQRRect& clip, const TQRPixelMap& destination,
                const TQRRect* destinationArea, const TQRPixelMap& mask, const TQRRect* maskArea,
                std::optional<TMaskPlacement>& place)
{
    const TQRRect S = maskArea ? *maskArea : mask.Bounds();
    const TQRRect D = destinationArea ? *destinationArea : destination.Bounds();
    TQRRect area = destination.Bounds();
    if (!area.Intersect(clip, true))
        return 1;
    TQRRect s = S, d = D, limit = S;
    if (!TQRBlitter::ClipRects(mask.Bounds(), area, s, d) ||
        !limit.Intersect(mask.Bounds(), true))
        return -1;
    place.emplace(TMaskPlacement{d, TNearestSampler(S, D, limit)});
    return 0;
}

// Runs op(sourceColumn, destinationPixel&) over the clipped destination rect, the source row
// chosen per destination row.
template <class Op>
void ForEachSample32(const TQRPixelMap& dst, const TQRRect& d, const TQRPixelMap& src,
                     const TNearestSampler& sampler, Op op)
{
    for (int32 y = d.top; y < d.bottom; ++y) {
        const uint32* sp = src.Row32(sampler.y.Sample(sampler.y.Position(y)));
        uint32* dp = dst.Row32(y);
        int64 position = sampler.x.Position(d.left);
        for (int32 x = d.left; x < d.right; ++x, position += sampler.x.Step())
            dp[x] = op(sp[sampler.x.Sample(position)], dp[x]);
    }
}

// How scaled copies combine their sample n with the destination pixel d.
struct TScaledCombine {
    TQRTransferFunction function;
    int32 weight;
    bool hasAlpha;

    uint32 operator()(uint32 n, uint32 d) const
    {
        if (!hasAlpha) {
            if (weight == kFullWeight)
                return function ? function(n, d) : n;
            return Blend(function ? function(n, d) : d, n, uint32(weight));
        }
        const uint32 under = function ? function(n, d) : d;
        uint32 w = Alpha(n);
        if (weight < kFullWeight)
            w = (w * uint32(weight)) >> 8;
        return Blend(under, n, FullAt255(w));
    }
};

// Whether n pixels from a and from b share memory.
bool Overlap(const uint32* a, const uint32* b, int32 n) { return a < b + n && b < a + n; }

#if defined(__x86_64__)
bool UseAvx2Kernels() noexcept;

// The blends below work on pixels as they are, blue and red in the even bytes' 16-bit lanes,
// green and alpha in the odd ones', each pixel's weights in its own 32 bits.
//
// Eight weights FullAt255((x * I) >> 8) of 32-bit lanes x (at most 255) and scale I.
__attribute__((target("avx2"))) inline __m256i Avx2Weights(__m256i x, __m256i scale)
{
    const __m256i w = _mm256_srli_epi32(_mm256_mullo_epi16(x, scale), 8);
    return _mm256_sub_epi32(w, _mm256_cmpeq_epi32(w, _mm256_set1_epi32(255)));
}

// Each pixel's weight into both of its 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i Avx2SpreadWeights(__m256i w)
{
    const __m256i both = _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1, 0, 1, 4, 5, 4, 5,
                                          8, 9, 8, 9, 12, 13, 12, 13);
    return _mm256_shuffle_epi8(w, both);
}

// The pixels from the lanes' sums (at most 65280): each shifted down by 8 into its byte.
__attribute__((target("avx2"))) inline __m256i Avx2PackSums(__m256i even, __m256i odd)
{
    return _mm256_or_si256(_mm256_srli_epi16(even, 8), _mm256_andnot_si256(_mm256_set1_epi32(0x00FF00FF), odd));
}

// Blend(d, s, w) eight pixels at a time: each channel's p * keep + q * w in a 16-bit lane. The
// weight is FullAt255((a * I) >> 8) of the source's alpha a or, without alpha, I itself.
// Sources of alpha 0 leave their pixels; a row's last few pixels are loaded and stored under a
// lane mask.
template <bool kAlpha>
struct TAvx2RowBlend {
    __attribute__((target("avx2"))) explicit TAvx2RowBlend(uint32 I) : scale(_mm256_set1_epi32(int32(I))) {}
    __attribute__((target("avx2"))) __m256i operator()(__m256i sv, __m256i dv) const
    {
        const __m256i lowBytes = _mm256_set1_epi32(0x00FF00FF);
        __m256i w = scale;
        if constexpr (kAlpha)
            w = Avx2Weights(_mm256_srli_epi32(sv, 24), scale);
        const __m256i keep = Avx2SpreadWeights(_mm256_sub_epi32(_mm256_set1_epi32(256), w));
        w = Avx2SpreadWeights(w);
        const __m256i even = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(dv, lowBytes), keep),
                                              _mm256_mullo_epi16(_mm256_and_si256(sv, lowBytes), w));
        const __m256i odd = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(dv, 8), keep),
                                             _mm256_mullo_epi16(_mm256_srli_epi16(sv, 8), w));
        return Avx2PackSums(even, odd);
    }
    __m256i scale;
};

template <bool kAlpha>
__attribute__((target("avx2"))) void BlendRowAvx2(uint32* d, const uint32* s, int32 n, uint32 I)
{
    const TAvx2RowBlend<kAlpha> blend(I);
    const __m256i alphas = _mm256_set1_epi32(int32(0xFF000000));
    // At full strength opaque sources are their own result: the pixels below are not read.
    const bool copyOpaque = kAlpha && I == kFullWeight;
    int32 x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        __m256i* at = reinterpret_cast<__m256i*>(d + x);
        if (kAlpha && _mm256_testz_si256(sv, alphas))
            continue;
        if (copyOpaque && _mm256_testc_si256(sv, alphas))
            _mm256_storeu_si256(at, sv);
        else
            _mm256_storeu_si256(at, blend(sv, _mm256_loadu_si256(at)));
    }
    if (x == n)
        return;
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    int* at = reinterpret_cast<int*>(d + x);
    const __m256i sv = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + x), lanes);
    _mm256_maskstore_epi32(at, lanes, blend(sv, _mm256_maskload_epi32(at, lanes)));
}
#endif

// 32 to 32 bits between rects of the same size.
QR_VECTOR_CLONES void CopySameSize32(const TQRPixelMap& dst, const TQRRect& d,
                                     const TQRPixelMap& src, const TQRRect& s,
                                     TQRTransferFunction function, int32 weight, bool hasAlpha)
{
    const uint32 I = uint32(weight);
    if (!function) {
        // d is blended toward s by a weight per pixel, whole rows at a time.
        const int32 w = d.right - d.left;
        void (*vectorRow)(uint32*, const uint32*, int32, uint32) = nullptr;
#if defined(__x86_64__)
        if (UseAvx2Kernels())
            vectorRow = hasAlpha ? BlendRowAvx2<true> : BlendRowAvx2<false>;
#endif
        auto rows = [&](auto weightOf) {
            for (int32 y = 0; y < d.bottom - d.top; ++y) {
                uint32* dp = dst.Row32(d.top + y) + d.left;
                const uint32* sp = src.Row32(s.top + y) + s.left;
                if (Overlap(dp, sp, w))
                    for (int32 x = 0; x < w; ++x)
                        dp[x] = Blend(dp[x], sp[x], weightOf(x, Alpha(sp[x])));
                else if (vectorRow)
                    vectorRow(dp, sp, w, I);
                else
                    BlendRow(dp, sp, w, weightOf);
            }
        };
        if (!hasAlpha)
            rows([I](int32, uint32) { return I; });
        else if (weight == kFullWeight)
            rows([](int32, uint32 a) { return FullAt255(a); });
        else
            rows([I](int32, uint32 a) { return FullAt255((a * I) >> 8); });
        return;
    }
    if (!hasAlpha) {
        if (weight == kFullWeight)
            ForEachPair32(dst, d, src, s, [function](uint32 v, uint32 p) { return function(v, p); });
        else
            ForEachPair32(dst, d, src, s,
                          [function, I](uint32 v, uint32 p) { return Blend(p, function(v, p), I); });
        return;
    }
    ForEachPair32(dst, d, src, s, [function, I, weight](uint32 sp, uint32 p) {
        const uint32 v = function(sp, p);
        uint32 w = Alpha(v);
        if (weight < kFullWeight)
            w = (w * I) >> 8;
        return Blend(p, v, FullAt255(w));
    });
}

// Bilinear copy of an opaque source: steps ((sw - 1) << 16) / (dw - 1) - 2 keep the right
// and bottom neighbours inside the source rect; positions count from the unclipped corners.
class TBilinearAxis {
public:
    TBilinearAxis(int32 sourceStart, int64 sourceSize, int32 destinationStart, int64 destinationSize,
                  int32 limitStart, int32 limitEnd)
        : fSourceStart(sourceStart), fDestinationStart(destinationStart), fLow(limitStart),
          fHigh(limitEnd - 1)
    {
        if (destinationSize > 1)
            fStep = std::max<int64>(((sourceSize - 1) << 16) / (destinationSize - 1) - 2, 0);
    }
    int64 Position(int32 d) const { return (int64(d) - fDestinationStart) * fStep; }
    int64 Step() const { return fStep; }
    int32 First(int64 position) const { return Clamp(fSourceStart + (position >> 16)); }
    int32 Next(int32 first) const { return Clamp(int64(first) + 1); }
    static uint32 Fraction(int64 position) { return uint32(position >> 8) & 0xFF; }

private:
    int32 Clamp(int64 s) const { return int32(std::clamp<int64>(s, fLow, fHigh)); }

    int32 fSourceStart;
    int32 fDestinationStart;
    int32 fLow;
    int32 fHigh;
    int64 fStep = 0;
};

// Works through the destination in column chunks: the source columns and fractions of a chunk
// are found once, and each source row is interpolated across once and kept while the
// destination rows that need it pass. Across first, then down, as the rounding requires. Rows
// that no other destination row shares (in reductions) are interpolated and mixed in one pass
// straight into the destination.
QR_VECTOR_CLONES void CopyBilinear32(const TQRPixelMap& dst, const TQRRect& d,
                                     const TQRPixelMap& src, const TQRRect& S, const TQRRect& D,
                                     const TQRRect& limit)
{
    const TBilinearAxis ax(S.left, Width(S), D.left, Width(D), limit.left, limit.right);
    const TBilinearAxis ay(S.top, Height(S), D.top, Height(D), limit.top, limit.bottom);
    constexpr int32 kChunk = 2048;
    // Column i of a chunk reads source column column[i] and the one step[i] (1, or 0 at the
    // source's last column) to its right. Its fraction stands in fraction[4 i] to
    // fraction[4 i + 3], once per channel.
    int32 column[kChunk];
    uint8 step[kChunk];
    uint16 fraction[4 * kChunk];
    uint32 pairs[2 * kChunk], lowerPairs[2 * kChunk], rowA[kChunk], rowB[kChunk];
    for (int32 left = d.left; left < d.right; left += kChunk) {
        const int32 n = std::min(kChunk, d.right - left);
        int64 px = ax.Position(left);
        for (int32 i = 0; i < n; ++i, px += ax.Step()) {
            column[i] = ax.First(px);
            step[i] = uint8(ax.Next(column[i]) - column[i]);
            for (int32 c = 0; c < 4; ++c)
                fraction[4 * i + c] = uint16(TBilinearAxis::Fraction(px));
        }
        const bool atEdge = step[n - 1] == 0;
        // The source bytes a row of the chunk reads, from its first pixel's column to the last
        // one's neighbour.
        const int64 spanBytes = 4 * (int64(column[n - 1]) + step[n - 1] + 1 - column[0]);
        // Away from the source's last column, the kernels read each pixel and its neighbour
        // straight from the source row. At the edge the pairs of columns [begin, end) are copied
        // out first, a row at a time into out.
        const auto gather = [&](const uint32* row, int32 begin, int32 end, uint32* out) {
            for (int32 i = begin; i < end; ++i) {
                out[2 * (i - begin)] = row[column[i]];
                out[2 * (i - begin) + 1] = row[column[i] + step[i]];
            }
        };
        auto across = [&](int32 row, uint32* out) {
            if (atEdge) {
                gather(src.Row32(row), 0, n, pairs);
                BlendPairs(out, TPairArray{pairs}, n, fraction);
            } else {
                BlendPairs(out, TRowPairs{src.Row32(row), column}, n, fraction);
            }
        };
        uint32* upper = rowA;
        uint32* lower = rowB;
        int64 upperRow = -1, lowerRow = -1; // source rows held, none yet
        for (int32 y = d.top; y < d.bottom; ++y) {
            const int64 py = ay.Position(y);
            const int32 y0 = ay.First(py);
            const int32 y1 = ay.Next(y0);
            const auto held = [&](int32 row) { return row == upperRow || row == lowerRow; };
            // Rows that neither this destination row nor the next shares go straight through.
            const int32 next = ay.First(ay.Position(y + 1));
            if (!held(y0) && !held(y1) && next > y1) {
                // A short block at a time, read and mixed, while the next row's source rows
                // are fetched into the cache in step: memory stays busy while the block is mixed,
                // and the next row finds what it reads.
                constexpr int32 kBlock = 32;
                const uint32* rows[2] = {src.Row32(y0), src.Row32(y1)};
                const uint8* ahead[2] = {reinterpret_cast<const uint8*>(src.Row32(next) + column[0]),
                                         reinterpret_cast<const uint8*>(src.Row32(ay.Next(next)) + column[0])};
                const int64 fetch = y + 1 < d.bottom ? spanBytes : 0;
                uint32* out = dst.Row32(y) + left;
                for (int32 begin = 0; begin < n; begin += kBlock) {
                    const int32 end = std::min(n, begin + kBlock);
                    for (int64 at = fetch * begin / n; at < fetch * end / n; at += 64)
                        for (const uint8* row : ahead)
                            __builtin_prefetch(row + at);
                    const uint16* weights = fraction + 4 * begin;
                    if (atEdge) {
                        gather(rows[0], begin, end, pairs);
                        gather(rows[1], begin, end, lowerPairs);
                        BlendPairRows(out + begin, TPairArray{pairs}, TPairArray{lowerPairs}, end - begin, weights,
                                      TBilinearAxis::Fraction(py));
                    } else {
                        BlendPairRows(out + begin, TRowPairs{rows[0], column + begin},
                                      TRowPairs{rows[1], column + begin}, end - begin, weights,
                                      TBilinearAxis::Fraction(py));
                    }
                }
                upperRow = lowerRow = -1;
                continue;
            }
            if (y0 != upperRow) {
                if (y0 == lowerRow) {
                    std::swap(upper, lower);
                    std::swap(upperRow, lowerRow);
                } else {
                    across(y0, upper);
                    upperRow = y0;
                }
            }
            if (y1 != lowerRow) {
                across(y1, lower);
                lowerRow = y1;
            }
            MixRow(dst.Row32(y) + left, upper, lower, n, TBilinearAxis::Fraction(py));
        }
    }
}

// The truncated per-channel mean of row[first, end).
uint32 AverageRun(const uint32* row, int32 first, int32 end)
{
    uint64 sum[4] = {};
    for (int32 x = first; x < end; ++x)
        for (int c = 0; c < 4; ++c)
            sum[c] += (row[x] >> (8 * c)) & 0xFF;
    const uint64 n = uint64(end - first);
    uint32 result = 0;
    for (int c = 0; c < 4; ++c)
        result |= uint32(sum[c] / n) << (8 * c);
    return result;
}

void CopySmooth32(const TQRPixelMap& dst, const TQRRect& d, const TQRPixelMap& src,
                  const TNearestSampler& sampler, const TScaledCombine& combine)
{
    const int64 stepX = sampler.x.Step();
    for (int32 y = d.top; y < d.bottom; ++y) {
        const int64 py = sampler.y.Position(y);
        const int32 y0 = sampler.y.Sample(py);
        const uint32* r0 = src.Row32(y0);
        const uint32* r1 = src.Row32(sampler.y.Clamp(int64(y0) + 1));
        const uint32 fy = uint32(py >> 8) & 0xFF;
        uint32* dp = dst.Row32(y);
        int64 px = sampler.x.Position(d.left);
        for (int32 x = d.left; x < d.right; ++x, px += stepX) {
            const int32 x0 = sampler.x.Sample(px);
            uint32 n;
            if (stepX > kOne) {
                const int64 end = std::min<int64>(sampler.x.Unclamped(px + stepX), sampler.x.End());
                n = AverageRun(r0, x0, int32(std::max<int64>(end, x0 + 1)));
            } else {
                const int32 x1 = sampler.x.Clamp(int64(x0) + 1);
                const uint32 fx = uint32(px >> 8) & 0xFF;
                n = Blend(Blend(r0[x0], r0[x1], fx), Blend(r1[x0], r1[x1], fx), fy);
            }
            dp[x] = combine(n, dp[x]);
        }
    }
}

// Copies between depths other than 32 to 32; both rects have the same size.
bool ConvertDepth(const TQRPixelMap& dst, const TQRRect& d, const TQRPixelMap& src,
                  const TQRRect& s, const void* table)
{
    const int32 w = d.right - d.left;
    const int32 h = d.bottom - d.top;
    auto rows = [&](auto op) {
        for (int32 y = 0; y < h; ++y)
            op(dst.PixelAddress(d.left, d.top + y), src.PixelAddress(s.left, s.top + y));
    };
    const int32 sbpp = src.bytesPerPixel;
    const int32 dbpp = dst.bytesPerPixel;
    switch (src.depth * 100 + dst.depth) {
    case 808:
        if (sbpp == dbpp)
            CopyRows(dst, d, src, s);
        else
            rows([&](uint8* dp, const uint8* sp) {
                for (int32 x = 0; x < w; ++x)
                    Byte(dp, x, dbpp) = Byte(sp, x, sbpp);
            });
        return true;
    case 816:
        if (table)
            rows([&](uint8* dp, const uint8* sp) {
                const uint16* t = static_cast<const uint16*>(table);
                uint16* out = reinterpret_cast<uint16*>(dp);
                for (int32 x = 0; x < w; ++x)
                    out[x] = t[sp[ptrdiff_t(x) * sbpp]];
            });
        return true;
    case 832:
        rows([&](uint8* dp, const uint8* sp) {
            uint32* out = reinterpret_cast<uint32*>(dp);
            for (int32 x = 0; x < w; ++x)
                out[x] = uint32(sp[ptrdiff_t(x) * sbpp]) * 0x010101 | (out[x] & kQRAlphaMask);
        });
        return true;
    case 1616:
        CopyRows(dst, d, src, s);
        return true;
    case 1608:
        if (table)
            rows([&](uint8* dp, const uint8* sp) {
                const uint8* t = static_cast<const uint8*>(table);
                const uint16* in = reinterpret_cast<const uint16*>(sp);
                for (int32 x = 0; x < w; ++x)
                    Byte(dp, x, dbpp) = t[in[x]];
            });
        return true;
    default:
        return false;
    }
}

// The weight of the existing pixel clamped to what the blend formulas take.
uint32 ClampWeight(int64 w) { return uint32(std::clamp<int64>(w, 0, kFullWeight)); }

// Combining by the weight of the existing pixel: 0 writes the colour, 255 and more keep it.
inline uint32 KeepByWeight(uint32 color, uint32 pixel, uint32 w)
{
    return Blend(color, pixel, w >= 255 ? kFullWeight : w);
}

} // namespace

// -------------------------------------------------------------------------------------------------

TQRTransferFunction QRGetTransferFunction(int32 kind)
{
    if (kind < 0 || kind >= int32(std::size(kTransferFunctions)))
        return nullptr;
    return kTransferFunctions[kind];
}

float QRClampTransparency(float transparency)
{
    if (!(transparency > 0.0f))
        return 0.0f;
    return std::min(transparency, 1.0f);
}

int32 QRTransparencyWeight(float transparency)
{
    return int32(std::floor(double(QRClampTransparency(transparency)) * 256.0));
}

TQRBlitter::TQRBlitter()
{
    const TQRRect initial = {-0x8000, -0x8000, 0x7FFF, 0x7FFF};
    sourceRect = initial;
    destRect = initial;
    clip = initial;
}

TQRBlitter::~TQRBlitter() = default;

int32 TQRBlitter::Opacity() const { return kFullWeight - QRTransparencyWeight(transparency); }

bool TQRBlitter::FillRect(TQRPixelMap& map, const TQRRect* rect, uint32 color)
{
    return Fill(map, rect, color, false);
}

bool TQRBlitter::FillColor(TQRPixelMap& map, const TQRRect* rect, uint32 color)
{
    return Fill(map, rect, color, true);
}

namespace {

void FillRows32(const TQRPixelMap& map, const TQRRect& area, uint32 color);

} // namespace

bool TQRBlitter::Fill(TQRPixelMap& map, const TQRRect* rect, uint32 color, bool keepAlpha)
{
    if (!Usable(map))
        return false;
    TQRRect area = map.Bounds();
    if (rect) {
        TQRRect r = *rect;
        if (!r.Intersect(clip, true))
            return true;
        if (!r.Intersect(area, true))
            return false;
        area = r;
    } else if (area.IsEmpty()) {
        return true;
    }
    const int32 weight = Opacity();
    switch (map.depth) {
    case 8:
        if (weight > 0)
            for (int32 y = area.top; y < area.bottom; ++y)
                std::memset(map.PixelAddress(area.left, y), int(color & 0xFF),
                            size_t(area.right - area.left) * size_t(map.bytesPerPixel));
        return true;
    case 16:
        if (weight > 0)
            for (int32 y = area.top; y < area.bottom; ++y)
                std::fill_n(reinterpret_cast<uint16*>(map.PixelAddress(area.left, y)),
                            area.right - area.left, uint16(color));
        return true;
    case 32:
        break;
    default:
        return false;
    }
    if (weight == 0)
        return true;

    if (weight >= 255 && !keepAlpha && !transferFunction) {
        FillRows32(map, area, color);
        return true;
    }
    const uint32 I = uint32(weight);
    auto apply = [&](auto target) {
        if (weight >= 255) {
            if (keepAlpha)
                ForEachPixel32(map, area, [&](uint32 p) { return WithAlphaOf(target(p), p); });
            else
                ForEachPixel32(map, area, target);
        } else if (keepAlpha) {
            ForEachPixel32(map, area, [&](uint32 p) { return WithAlphaOf(Blend(p, target(p), I), p); });
        } else {
            ForEachPixel32(map, area, [&](uint32 p) { return Blend(p, target(p), I); });
        }
    };
    if (const TQRTransferFunction f = transferFunction)
        apply([f, color](uint32 p) { return f(color, p); });
    else
        apply([color](uint32) { return color; });
    return true;
}

bool TQRBlitter::InvertPixels(TQRPixelMap& map, const TQRRect* rect, bool invertColor, bool invertAlpha)
{
    if (!Usable(map))
        return false;
    uint32 mask = 0;
    if (map.depth == 32)
        mask = (invertColor ? kQRColorMask : 0) | (invertAlpha ? kQRAlphaMask : 0);
    else if (map.depth == 16)
        mask = invertColor ? 0xFFFF : 0;
    else if (map.depth == 8)
        mask = 0xFF;
    if (mask == 0)
        return false;
    TQRRect area = rect ? *rect : map.Bounds();
    if (!area.Intersect(map.Bounds(), true))
        return false;
    if (!area.Intersect(clip, true))
        return true;
    const int32 w = area.right - area.left;
    for (int32 y = area.top; y < area.bottom; ++y) {
        uint8* row = map.PixelAddress(area.left, y);
        if (map.depth == 32) {
            uint32* p = reinterpret_cast<uint32*>(row);
            for (int32 x = 0; x < w; ++x)
                p[x] ^= mask;
        } else if (map.depth == 16) {
            uint16* p = reinterpret_cast<uint16*>(row);
            for (int32 x = 0; x < w; ++x)
                p[x] ^= uint16(mask);
        } else {
            for (int32 x = 0; x < w * map.bytesPerPixel; ++x)
                row[x] ^= 0xFF;
        }
    }
    return true;
}

bool TQRBlitter::ClipRects(const TQRRect& sourceBounds, const TQRRect& destinationClip,
                           TQRRect& source, TQRRect& destination)
{
    const int64 sw = Width(source), sh = Height(source);
    const int64 dw = Width(destination), dh = Height(destination);
    const bool sameSize = sw == dw && sh == dh;

    TQRRect s = source;
    if (!s.Intersect(sourceBounds, true))
        return false;
    if (!s.Equals(source)) {
        if (sameSize) {
            destination.left = Saturate(int64(destination.left) + s.left - source.left);
            destination.top = Saturate(int64(destination.top) + s.top - source.top);
            destination.right = Saturate(int64(destination.right) - (int64(source.right) - s.right));
            destination.bottom = Saturate(int64(destination.bottom) - (int64(source.bottom) - s.bottom));
        } else {
            const double rx = double(dw) / double(sw);
            const double ry = double(dh) / double(sh);
            auto moved = [](int64 edge, int64 by, double ratio) {
                return Saturate(edge + int64(std::trunc(double(by) * ratio)));
            };
            destination.left = moved(destination.left, int64(s.left) - source.left, rx);
            destination.top = moved(destination.top, int64(s.top) - source.top, ry);
            destination.right = moved(destination.right, -(int64(source.right) - s.right), rx);
            destination.bottom = moved(destination.bottom, -(int64(source.bottom) - s.bottom), ry);
        }
        source = s;
    }

    TQRRect v = destination;
    if (!v.Intersect(destinationClip, true))
        return false;
    if (v.Equals(destination))
        return true;
    if (sameSize) {
        source.left = Saturate(int64(source.left) + v.left - destination.left);
        source.top = Saturate(int64(source.top) + v.top - destination.top);
        source.right = Saturate(int64(source.right) - (int64(destination.right) - v.right));
        source.bottom = Saturate(int64(source.bottom) - (int64(destination.bottom) - v.bottom));
    } else {
        // 16.16 ratios a hair below the true ones, so that the source never grows.
        const int64 e = std::max<int64>((sw << 16) / dw, 1) - 1;
        const int64 f = std::max<int64>((sh << 16) / dh, 1) - 1;
        source.left = Saturate(source.left + (((int64(v.left) - destination.left) * e) >> 16));
        source.right = Saturate(source.right - (((int64(destination.right) - v.right) * e) >> 16));
        source.top = Saturate(source.top + (((int64(v.top) - destination.top) * f) >> 16));
        source.bottom = Saturate(source.bottom - (((int64(destination.bottom) - v.bottom) * f) >> 16));
    }
    TQRRect check = source;
    if (!check.Intersect(sourceBounds, true))
        return false;
    source = check;
    destination = v;
    return true;
}

bool TQRBlitter::CopyPixels(TQRPixelMap& destination, const TQRRect* destinationArea,
                            const TQRPixelMap& source, const TQRRect* sourceArea, bool smooth,
                            bool hasAlpha)
{
    if (!Usable(destination) || !Usable(source))
        return false;
    sourceRect = sourceArea ? *sourceArea : source.Bounds();
    destRect = destinationArea ? *destinationArea : destination.Bounds();

    TQRRect area = destination.Bounds();
    if (!area.Intersect(clip, true))
        return true;
    const int32 weight = Opacity();
    if (weight == 0)
        return false;
    TQRRect s = sourceRect;
    TQRRect d = destRect;
    if (!ClipRects(source.Bounds(), area, s, d))
        return false;

    const bool sameSize = SameSize(sourceRect, destRect);
    const TQRTransferFunction function = transferFunction;
    if (sameSize && source.bytesPerPixel == destination.bytesPerPixel &&
        source.depth == destination.depth && weight == kFullWeight && !function && !hasAlpha) {
        CopyRows(destination, d, source, s);
        return true;
    }
    if (source.depth != 32 || destination.depth != 32) {
        if (!sameSize)
            return source.depth == 16;
        return ConvertDepth(destination, d, source, s, conversionTable);
    }
    if (sameSize) {
        CopySameSize32(destination, d, source, s, function, weight, hasAlpha);
        return true;
    }

    TQRRect limit = sourceRect;
    if (!limit.Intersect(source.Bounds(), true))
        return false;
    const TScaledCombine combine{function, weight, hasAlpha};
    const TNearestSampler sampler(sourceRect, destRect, limit);
    if (smooth)
        CopySmooth32(destination, d, source, sampler, combine);
    else if (!hasAlpha && weight == kFullWeight && !function && Width(sourceRect) >= 3 &&
             Height(sourceRect) >= 3)
        CopyBilinear32(destination, d, source, sourceRect, destRect, limit);
    else
        ForEachSample32(destination, d, source, sampler, combine);
    return true;
}

namespace {

// A shadow's mask is painted at its own size: no sampling per pixel, and no branch either (a
// weight of 0 keeps the pixel exactly), so that the row vectorises on 16-bit lanes.
QR_VECTOR_CLONES void PaintMaskRow(uint32* pixels, const uint8* mask, int32 n, uint32 opacity,
                                   const TLane (&colorLanes)[2])
{
    TLane* lanes = reinterpret_cast<TLane*>(pixels);
    for (int32 x = 0; x < n; ++x) {
        const uint32 w = FullAt255((uint32(mask[x]) * opacity) >> 8);
        lanes[2 * x] = BlendLane(lanes[2 * x], colorLanes[0], w);
        lanes[2 * x + 1] = BlendLane(lanes[2 * x + 1], colorLanes[1], w);
    }
}

// The rows of a same-size mask over its pixels: the first row of each and the byte step from
// a row to the next (negative for maps stored bottom up).
struct TMaskRows {
    uint8* pixels;
    ptrdiff_t pixelStep;
    const uint8* mask;
    ptrdiff_t maskStep;
    int32 width;
    int32 rows;
};

void PaintMaskRows(const TMaskRows& r, uint32 opacity, uint32 color)
{
    const TLane colorLanes[2] = {TLane(color & 0xFFFF), TLane(color >> 16)};
    for (int32 y = 0; y < r.rows; ++y)
        PaintMaskRow(reinterpret_cast<uint32*>(r.pixels + y * r.pixelStep), r.mask + y * r.maskStep, r.width,
                     opacity, colorLanes);
}

#if defined(__x86_64__)
// The same blend eight pixels at a time, a channel in each 16-bit lane: (p << 8) + (q - p) * w
// modulo 2^16, shifted down, as BlendLane does it. m * opacity fits in 16 bits (opacity is at
// most 256), so the weights are made in 16-bit lanes too.
struct TAvx2MaskBlend {
    __attribute__((target("avx2"))) TAvx2MaskBlend(uint32 opacity, uint32 color)
        : q(_mm256_cvtepu8_epi16(_mm_set1_epi32(int32(color)))), scale(_mm_set1_epi16(int16(opacity)))
    {
    }
    // Eight pixels d under eight mask bytes.
    __attribute__((target("avx2"))) __m256i operator()(__m128i bytes, __m256i d) const
    {
        // Each pixel's weight into its four channels, in the order the bytes unpack to 16
        // bits: pixels 0, 1 | 4, 5 and 2, 3 | 6, 7.
        const __m256i lowSpread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 8, 9, 8, 9, 8, 9, 8,
                                                   9, 10, 11, 10, 11, 10, 11, 10, 11);
        const __m256i highSpread = _mm256_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7, 12, 13, 12, 13, 12,
                                                    13, 12, 13, 14, 15, 14, 15, 14, 15, 14, 15);
        __m128i w = _mm_srli_epi16(_mm_mullo_epi16(_mm_cvtepu8_epi16(bytes), scale), 8);
        w = _mm_sub_epi16(w, _mm_cmpeq_epi16(w, _mm_set1_epi16(255)));
        const __m256i weights = _mm256_broadcastsi128_si256(w);
        const __m256i zero = _mm256_setzero_si256();
        const __m256i dLow = _mm256_unpacklo_epi8(d, zero);
        const __m256i dHigh = _mm256_unpackhi_epi8(d, zero);
        const __m256i low = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_slli_epi16(dLow, 8),
                             _mm256_mullo_epi16(_mm256_sub_epi16(q, dLow), _mm256_shuffle_epi8(weights, lowSpread))),
            8);
        const __m256i high = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_slli_epi16(dHigh, 8),
                             _mm256_mullo_epi16(_mm256_sub_epi16(q, dHigh), _mm256_shuffle_epi8(weights, highSpread))),
            8);
        return _mm256_packus_epi16(low, high);
    }
    __m256i q;
    __m128i scale;
};

// Opaque black, the shadows' colour, folded into the blend: with keep = 256 - w a colour
// channel becomes p * keep >> 8 and alpha (p * keep + 255 * w) >> 8, the numbers BlendLane
// gives for q = 0 and q = 255, in the lanes the row blend uses: the pixels are not unpacked.
struct TAvx2BlackMaskBlend {
    __attribute__((target("avx2"))) explicit TAvx2BlackMaskBlend(uint32 opacity)
        : scale(_mm256_set1_epi32(int32(opacity))), scale16(_mm256_set1_epi16(int16(opacity)))
    {
    }
    __attribute__((target("avx2"))) __m256i operator()(__m128i bytes, __m256i d) const
    {
        const __m256i w = Avx2Weights(_mm256_cvtepu8_epi32(bytes), scale);
        const __m256i keep = Avx2SpreadWeights(_mm256_sub_epi32(_mm256_set1_epi32(256), w));
        const __m256i alpha = _mm256_slli_epi32(_mm256_mullo_epi16(w, _mm256_set1_epi32(255)), 16);
        return Apply(d, keep, alpha);
    }
    // Sixteen pixels, the weights made once for both vectors in 16-bit lanes (each m * opacity
    // fits): the multiplies bound the kernel, and this spares two of every six.
    __attribute__((target("avx2"))) void Pair(__m128i bytes, __m256i& first, __m256i& second) const
    {
        __m256i w = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(bytes), scale16), 8);
        w = _mm256_sub_epi16(w, _mm256_cmpeq_epi16(w, _mm256_set1_epi16(255)));
        // Pixels 0-3, 8-11 | 4-7, 12-15, so that unpacking within the halves puts 0-7 in the
        // low words and 8-15 in the high ones.
        w = _mm256_permute4x64_epi64(w, _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(256), w);
        const __m256i alpha = _mm256_mullo_epi16(w, _mm256_set1_epi16(255));
        const __m256i zero = _mm256_setzero_si256();
        first = Apply(first, _mm256_unpacklo_epi16(keep, keep), _mm256_unpacklo_epi16(zero, alpha));
        second = Apply(second, _mm256_unpackhi_epi16(keep, keep), _mm256_unpackhi_epi16(zero, alpha));
    }
    // keep in both lanes of each pixel, 255 w in its high lane.
    __attribute__((target("avx2"))) static __m256i Apply(__m256i d, __m256i keep, __m256i alpha)
    {
        const __m256i even = _mm256_mullo_epi16(_mm256_and_si256(d, _mm256_set1_epi32(0x00FF00FF)), keep);
        const __m256i odd = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(d, 8), keep), alpha);
        return Avx2PackSums(even, odd);
    }
    __m256i scale;
    __m256i scale16;
};

// Runs of no coverage are left alone, as a weight of 0 keeps the pixel. A row's last few
// pixels are blended with the vector that ends at its end, the pixels of the last whole vector
// under weight 0: both vectors are loaded before either is stored, and the whole one is stored
// last, so that no load waits on a store it overlaps. Rows shorter than a vector are loaded
// and stored under a lane mask.
template <class Blend>
__attribute__((target("avx2"))) inline void PaintMaskRowsAvx2(const TMaskRows& r, const Blend& blend)
{
    constexpr bool kPairs = requires(__m256i v) { blend.Pair(__m128i(), v, v); };
    const int32 n = r.width;
    const int32 whole = n & ~7;
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const auto load = [](const uint8* at) {
        uint64 bytes;
        std::memcpy(&bytes, at, sizeof bytes);
        return bytes;
    };
    for (int32 y = 0; y < r.rows; ++y) {
        uint32* const pixels = reinterpret_cast<uint32*>(r.pixels + y * r.pixelStep);
        const uint8* const mask = r.mask + y * r.maskStep;
        if (n < 8) {
            uint64 rest = 0;
            std::memcpy(&rest, mask, size_t(n));
            if (rest == 0)
                continue;
            int* at = reinterpret_cast<int*>(pixels);
            _mm256_maskstore_epi32(at, lanes, blend(_mm_cvtsi64_si128(int64(rest)), _mm256_maskload_epi32(at, lanes)));
            continue;
        }
        const int32 end = whole == n ? n : whole - 8;
        int32 x = 0;
        if constexpr (kPairs) {
            // A blank half is blended too: weight 0 gives its pixels back as they were.
            for (; x + 16 <= end; x += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + x));
                if (_mm_testz_si128(bytes, bytes))
                    continue;
                __m256i* at = reinterpret_cast<__m256i*>(pixels + x);
                __m256i first = _mm256_loadu_si256(at), second = _mm256_loadu_si256(at + 1);
                blend.Pair(bytes, first, second);
                _mm256_storeu_si256(at, first);
                _mm256_storeu_si256(at + 1, second);
            }
        }
        for (; x < end; x += 8) {
            const uint64 bytes = load(mask + x);
            if (bytes == 0)
                continue;
            __m256i* at = reinterpret_cast<__m256i*>(pixels + x);
            _mm256_storeu_si256(at, blend(_mm_cvtsi64_si128(int64(bytes)), _mm256_loadu_si256(at)));
        }
        if (end == n)
            continue;
        const uint64 lastWhole = load(mask + end);
        const uint64 tail = load(mask + n - 8) & ~uint64(0) << (8 * (whole - (n - 8)));
        __m256i* const wholeAt = reinterpret_cast<__m256i*>(pixels + end);
        __m256i* const tailAt = reinterpret_cast<__m256i*>(pixels + n - 8);
        const __m256i wholePixels = _mm256_loadu_si256(wholeAt);
        if constexpr (kPairs) {
            if (lastWhole != 0 && tail != 0) {
                __m256i first = wholePixels, second = _mm256_loadu_si256(tailAt);
                blend.Pair(_mm_set_epi64x(int64(tail), int64(lastWhole)), first, second);
                _mm256_storeu_si256(tailAt, second);
                _mm256_storeu_si256(wholeAt, first);
                continue;
            }
        }
        if (tail != 0)
            _mm256_storeu_si256(tailAt, blend(_mm_cvtsi64_si128(int64(tail)), _mm256_loadu_si256(tailAt)));
        if (lastWhole != 0 || tail != 0)
            _mm256_storeu_si256(wholeAt, lastWhole ? blend(_mm_cvtsi64_si128(int64(lastWhole)), wholePixels) : wholePixels);
    }
}

__attribute__((target("avx2"))) void PaintMaskRowsAvx2(const TMaskRows& r, uint32 opacity, uint32 color)
{
    if (color == 0xFF000000)
        PaintMaskRowsAvx2(r, TAvx2BlackMaskBlend(opacity));
    else
        PaintMaskRowsAvx2(r, TAvx2MaskBlend(opacity, color));
}
#endif

using TPaintMaskRows = void (*)(const TMaskRows&, uint32, uint32);

std::atomic<bool> gPlainKernels{false};

#if defined(__x86_64__)
// The processor offers AVX2 and the test hook does not ask for the plain kernels.
bool UseAvx2Kernels() noexcept
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && !gPlainKernels.load(std::memory_order_relaxed);
}
#endif

TPaintMaskRows PaintMaskRowsKernel()
{
#if defined(__x86_64__)
    if (UseAvx2Kernels())
        return PaintMaskRowsAvx2;
#endif
    return PaintMaskRows;
}

} // namespace

namespace {

// Opaque fills (backgrounds, list cells) are bound by the stores, so the AVX2 kernel stores
// eight pixels at once; a row's last few pixels are stored again by an overlapping vector.
void FillRow32(uint32* pixels, int32 n, uint32 color)
{
    std::fill_n(pixels, n, color);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void FillRow32Avx2(uint32* pixels, int32 n, uint32 color)
{
    if (n < 8) {
        std::fill_n(pixels, n, color);
        return;
    }
    const __m256i v = _mm256_set1_epi32(int32(color));
    int32 x = 0;
    for (; x + 8 <= n; x += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + x), v);
    if (x < n)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + n - 8), v);
}
#endif

void FillRows32(const TQRPixelMap& map, const TQRRect& area, uint32 color)
{
    void (*fillRow)(uint32*, int32, uint32) = FillRow32;
#if defined(__x86_64__)
    if (UseAvx2Kernels())
        fillRow = FillRow32Avx2;
#endif
    const int32 w = area.right - area.left;
    for (int32 y = area.top; y < area.bottom; ++y)
        fillRow(map.Row32(y) + area.left, w, color);
}

} // namespace

void QRUsePlainBlitterKernels(bool plain) noexcept
{
    gPlainKernels.store(plain, std::memory_order_relaxed);
}

bool QRUsesAvx2Kernels() noexcept
{
#if defined(__x86_64__)
    return UseAvx2Kernels();
#else
    return false;
#endif
}

bool TQRBlitter::PaintMask(TQRPixelMap& destination, const TQRRect* destinationArea,
                           const TQRPixelMap& mask, const TQRRect* maskArea, uint32 color)
{
    if (QRClampTransparency(transparency) >= 1.0f)
        return false;
    if (!Usable(destination) || !Usable(mask) || destination.depth != 32 || mask.depth != 8)
        return false;
    std::optional<TMaskPlacement> place;
    if (const int32 answer = PlaceMask(clip, destination, destinationArea, mask, maskArea, place))
        return answer > 0;
    const TQRRect& d = place->d;
    const TNearestSampler& sampler = place->sampler;

    const uint32 I = uint32(Opacity());
    const int32 bpp = mask.bytesPerPixel;
    const TQRTransferFunction function = transferFunction;
    int32 first = 0;
    const bool unit = !function && bpp == 1 && sampler.x.Unit(d.left, d.right, first);
    // A mask at its own size in both directions goes to the kernel whole.
    int32 firstRow = 0;
    if (unit && sampler.y.Unit(d.top, d.bottom, firstRow)) {
        const auto step = [](const TQRPixelMap& map) {
            return map.topDown ? ptrdiff_t(map.rowBytes) : -ptrdiff_t(map.rowBytes);
        };
        const TMaskRows rows = {reinterpret_cast<uint8*>(destination.Row32(d.top) + d.left), step(destination),
                                mask.Row(firstRow) + first, step(mask), d.right - d.left, d.bottom - d.top};
        PaintMaskRowsKernel()(rows, I, color);
        return true;
    }
    uint8 coverage[256];
    for (uint32 m = 0; m < 256; ++m)
        coverage[m] = uint8((m * I) >> 8);
    const TPaintMaskRows paintRows = PaintMaskRowsKernel();
    for (int32 y = d.top; y < d.bottom; ++y) {
        uint8* mp = mask.Row(sampler.y.Sample(sampler.y.Position(y)));
        uint32* dp = destination.Row32(y);
        if (unit) {
            paintRows({reinterpret_cast<uint8*>(dp + d.left), 0, mp + first, 0, d.right - d.left, 1}, I, color);
            continue;
        }
        int64 position = sampler.x.Position(d.left);
        for (int32 x = d.left; x < d.right; ++x, position += sampler.x.Step()) {
            const uint32 k = coverage[Byte(mp, sampler.x.Sample(position), bpp)];
            if (k == 0)
                continue;
            const uint32 target = function ? function(color, dp[x]) : color;
            dp[x] = Blend(dp[x], target, FullAt255(k));
        }
    }
    return true;
}

bool TQRBlitter::PaintMask8(TQRPixelMap& destination, const TQRRect* destinationArea,
                            const TQRPixelMap& mask, const TQRRect* maskArea, uint8 value)
{
    const int32 weight = Opacity();
    if (weight == 0)
        return false;
    if (!Usable(destination) || !Usable(mask) || destination.depth != 8 || mask.depth != 8)
        return false;
    std::optional<TMaskPlacement> place;
    if (const int32 answer = PlaceMask(clip, destination, destinationArea, mask, maskArea, place))
        return answer > 0;
    const TQRRect& d = place->d;
    const TNearestSampler& sampler = place->sampler;

    const int32 mbpp = mask.bytesPerPixel;
    const int32 dbpp = destination.bytesPerPixel;
    for (int32 y = d.top; y < d.bottom; ++y) {
        uint8* mp = mask.Row(sampler.y.Sample(sampler.y.Position(y)));
        uint8* dp = destination.Row(y);
        int64 position = sampler.x.Position(d.left);
        for (int32 x = d.left; x < d.right; ++x, position += sampler.x.Step()) {
            const int32 k = (int32(Byte(mp, sampler.x.Sample(position), mbpp)) * weight) >> 8;
            uint8& b = Byte(dp, x, dbpp);
            b = uint8(b + (int32(value) - b) * k / 256);
        }
    }
    return true;
}

bool TQRBlitter::ExtractAlpha(TQRPixelMap& destination, const TQRRect* destinationArea,
                              const TQRPixelMap& source, const TQRRect* sourceArea)
{
    if (!Usable(destination) || !Usable(source) || destination.depth != 8 || source.depth != 32)
        return false;
    const TQRRect S = sourceArea ? *sourceArea : source.Bounds();
    const TQRRect D = destinationArea ? *destinationArea : destination.Bounds();
    TQRRect d = D, limit = S;
    if (SameSize(S, D)) {
        TQRRect area = destination.Bounds();
        if (!area.Intersect(clip, true))
            return true;
        TQRRect s = S;
        if (!ClipRects(source.Bounds(), area, s, d))
            return false;
    } else if (!d.Intersect(destination.Bounds(), true)) {
        return true;
    }
    if (!limit.Intersect(source.Bounds(), true))
        return false;

    const TNearestSampler sampler(S, D, limit);
    const int32 bpp = destination.bytesPerPixel;
    const TQRTransferFunction function = transferFunction;
    int32 first = 0;
    const bool unit = !function && bpp == 1 && sampler.x.Unit(d.left, d.right, first);
    for (int32 y = d.top; y < d.bottom; ++y) {
        const uint32* sp = source.Row32(sampler.y.Sample(sampler.y.Position(y)));
        uint8* dp = destination.Row(y);
        if (unit) {
            const uint32* from = sp + first - d.left;
            for (int32 x = d.left; x < d.right; ++x)
                dp[x] = uint8(Alpha(from[x]));
            continue;
        }
        int64 position = sampler.x.Position(d.left);
        for (int32 x = d.left; x < d.right; ++x, position += sampler.x.Step()) {
            const uint32 p = sp[sampler.x.Sample(position)];
            Byte(dp, x, bpp) = uint8(Alpha(function ? function(p, p) : p));
        }
    }
    return true;
}

bool TQRBlitter::PaintPackedMask(TQRPixelMap& destination, const TQRRect& destinationArea,
                                 const TQRPackedMask& mask, const TQRRect& maskArea, uint32 color)
{
    if (!SameSize(destinationArea, maskArea))
        return false;
    if (Opacity() == 0)
        return true;
    if (!Usable(destination) || destination.depth != 32)
        return false;
    TQRRect area = destination.Bounds();
    if (!area.Intersect(clip, true))
        return true;
    TQRRect s = maskArea, d = destinationArea;
    if (!ClipRects(TQRRect{0, 0, mask.width, mask.height}, area, s, d))
        return false;

    // Coverage of each inverted byte; the painted pixels become opaque as they take the colour.
    const double strength = 1.0 - double(QRClampTransparency(transparency));
    uint8 coverage[256];
    for (int32 x = 0; x < 256; ++x)
        coverage[x] = uint8(std::trunc(strength * (255 - x)));
    const uint32 target = color | kQRAlphaMask;

    const int64 width = mask.width;
    const int64 first = int64(s.top) * width;
    const int64 end = int64(s.bottom) * width;
    const uint8* p = mask.data;
    const uint8* const dataEnd = p ? p + std::max(mask.length, 0) : p;
    int64 index = 0; // of the next unpacked byte in the mask
    while (index < end && p < dataEnd) {
        const uint8 header = *p++;
        const bool repeat = QRPackBitsIsRepeat(header);
        const int64 available = repeat ? (p < dataEnd ? 1 : 0) : dataEnd - p;
        const int64 count = repeat ? (available ? QRPackBitsCount(header) : 0)
                                   : std::min<int64>(QRPackBitsCount(header), available);
        const uint8* literal = p;
        p += repeat ? available : std::min<int64>(QRPackBitsCount(header), available);
        // The part of [index, index + count) inside the mask rect, one row piece at a time.
        int64 i = std::max(index, first);
        const int64 runEnd = std::min(index + count, end);
        while (i < runEnd) {
            const int64 row = i / width;
            const int64 column = i - row * width;
            const int64 rowStart = row * width;
            if (column < s.left) {
                i = rowStart + s.left;
                continue;
            }
            const int64 pieceEnd = std::min(runEnd, rowStart + s.right);
            if (i >= pieceEnd) {
                i = rowStart + width + s.left;
                continue;
            }
            uint32* dp = destination.Row32(int32(d.top + (row - s.top))) + d.left;
            for (int64 j = i; j < pieceEnd; ++j) {
                const uint32 k = coverage[repeat ? literal[0] : literal[j - index]];
                uint32& pixel = dp[j - rowStart - s.left];
                if (k != 0)
                    pixel = k == 255 ? target : BlendTruncated(pixel, target, k);
            }
            i = pieceEnd;
        }
        index += count;
    }
    return true;
}

void TQRBlitter::VerticalGradientSpan(TQRGradientRecord& record) { GradientSpan(record, true); }

void TQRBlitter::HorizontalGradientSpan(TQRGradientRecord& record) { GradientSpan(record, false); }

void TQRBlitter::GradientSpan(TQRGradientRecord& record, bool vertical)
{
    if (!record.map || !record.piece || !record.destination)
        return;
    const TQRPixelMap& map = *record.map;
    if (!Usable(map) || map.depth != 32)
        return;
    const TQRRect& whole = *record.destination;
    const int64 start = vertical ? whole.top : whole.left;
    const int64 span = (vertical ? int64(whole.bottom) : int64(whole.right)) - start;
    if (span <= 0)
        return;
    TQRRect area = *record.piece;
    if (!area.Intersect(whole, true) || !area.Intersect(map.Bounds(), true))
        return;

    // Each row (column) is computed from its own distance to the start edge, so that any
    // split of the area into pieces paints the same pixels. The vertical factor is single
    // precision, the horizontal division extended.
    const float verticalFactor = 1.0f / float(span);
    const long double horizontalFactor = 1.0L / (long double)span;
    const int64 startWeight = ClampWeight(record.startWeight);
    const int64 weightChange = int64(ClampWeight(record.endWeight)) - startWeight;
    const uint32 c0 = record.startColor, c1 = record.endColor;
    auto at = [&](int64 p, uint32& color, uint32& weight) {
        const int64 distance = p - start;
        // Every value lies between its two ends, never below zero, so truncation is floor.
        if (vertical)
            weight = ClampWeight(int64(double(startWeight) + double(weightChange) * double(distance) *
                                                                 double(verticalFactor)));
        else
            weight = ClampWeight(int64((long double)startWeight +
                                       (long double)weightChange * distance / span));
        color = kQRAlphaMask;
        if (c0 == c1) {
            color |= c0;
            return;
        }
        for (int shift = 0; shift < 24; shift += 8) {
            const int64 a = (c0 >> shift) & 0xFF;
            const int64 change = int64((c1 >> shift) & 0xFF) - a;
            const int64 c = vertical
                ? int64(double(a) + double(change) * double(distance) * double(verticalFactor))
                : int64((long double)a + (long double)change * distance * horizontalFactor);
            color |= uint32(std::clamp<int64>(c, 0, 255)) << shift;
        }
    };

    if (vertical) {
        for (int32 y = area.top; y < area.bottom; ++y) {
            uint32 color, weight;
            at(y, color, weight);
            uint32* p = map.Row32(y);
            for (int32 x = area.left; x < area.right; ++x)
                p[x] = KeepByWeight(color, p[x], weight);
        }
        return;
    }
    constexpr int32 kChunk = 256;
    uint32 colors[kChunk], weights[kChunk];
    for (int32 x0 = area.left; x0 < area.right; x0 += kChunk) {
        const int32 n = int32(std::min<int64>(kChunk, int64(area.right) - x0));
        for (int32 i = 0; i < n; ++i)
            at(int64(x0) + i, colors[i], weights[i]);
        for (int32 y = area.top; y < area.bottom; ++y) {
            uint32* p = map.Row32(y) + x0;
            for (int32 i = 0; i < n; ++i)
                p[i] = KeepByWeight(colors[i], p[i], weights[i]);
        }
    }
}

bool TQRBlitter::BlendColorRamp(TQRPixelMap& destination, const TQRRect& destinationArea,
                                const TQRPixelMap& source, const TQRPoint& sourcePoint,
                                int32 startWeight, int32 endWeight, uint32 color)
{
    if (!Usable(source) || source.depth != 32 || !Usable(destination) || destination.depth != 32)
        return false;
    const int64 rows = Height(destinationArea);
    TQRRect area = destinationArea;
    if (!area.Intersect(destination.Bounds(), true) || !area.Intersect(clip, true))
        return true;
    // Destination pixels whose source pixel lies in the source map.
    const int64 dx = int64(sourcePoint.x) - destinationArea.left;
    const int64 dy = int64(sourcePoint.y) - destinationArea.top;
    const TQRRect reach = {Saturate(-dx), Saturate(-dy), Saturate(source.width - dx),
                           Saturate(source.height - dy)};
    if (!area.Intersect(reach, true))
        return true;

    // Row k's weight is where the integer stepping from start to end over all rows puts it:
    // start + q k + round-half-up(|r| k / n) toward the end, q and r the quotient and remainder.
    const int64 from = ClampWeight(startWeight);
    const int64 change = int64(ClampWeight(endWeight)) - from;
    const int64 q = change / rows;
    const int64 r = change % rows;
    const int64 unit = change < 0 ? -1 : 1;
    // As with gradients, pixels that take the colour become opaque.
    const uint32 target = color | kQRAlphaMask;
    for (int32 y = area.top; y < area.bottom; ++y) {
        const int64 k = int64(y) - destinationArea.top;
        const uint32 weight = ClampWeight(from + q * k + unit * ((2 * std::abs(r) * k + rows) / (2 * rows)));
        const uint32* sp = source.Row32(int32(y + dy));
        uint32* dp = destination.Row32(y);
        for (int32 x = area.left; x < area.right; ++x)
            dp[x] = KeepByWeight(target, sp[x + dx], weight);
    }
    return true;
}
