#include "QRGlyphCache.h"

#include "QRBlockOps.h"
#include "QRComposite.h"
#include "QRException.h"
#include "QRFontSpec.h"
#include "QRPathDrawing.h"
#include "QRSpecFontLookup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

int32 QRGlyphPhaseShift(TQRFixed size) noexcept
{
    if (size <= (10 << 16))
        return 3;
    if (size <= (16 << 16))
        return 2;
    if (size <= (22 << 16))
        return 1;
    return 0;
}

void TQRGlyphBitmap::GetPixelMap(TQRPixelMap& out)
{
    out.Set(Bytes(), rowBytes, bounds.Width(), bounds.Height(), 8, 8, 1, true, kQRPixelFormatCoverage);
}

namespace {

// Device coordinates stay within this many pixels, so that 16.16 values never wrap.
constexpr double kDeviceLimit = 32767;

// The glyph bounds through the matrix, in pixels; false when they leave the device range.
bool DeviceBounds(const TQRFixedRect& bounds, const TQRFixedMatrix& m, TQRRect& out)
{
    if (bounds.IsVoid())
        return false;
    double left = kDeviceLimit + 1, top = left, right = -left, bottom = -left;
    for (const TQRFixed x : {bounds.left, bounds.right}) {
        for (const TQRFixed y : {bounds.top, bounds.bottom}) {
            const double dx = (double(m.a) * x + double(m.c) * y) / 65536.0 + m.tx;
            const double dy = (double(m.b) * x + double(m.d) * y) / 65536.0 + m.ty;
            left = std::min(left, dx / 65536.0);
            right = std::max(right, dx / 65536.0);
            top = std::min(top, dy / 65536.0);
            bottom = std::max(bottom, dy / 65536.0);
        }
    }
    if (left < -kDeviceLimit || top < -kDeviceLimit || right > kDeviceLimit || bottom > kDeviceLimit)
        return false;
    out = {int32(std::floor(left)), int32(std::floor(top)), int32(std::ceil(right)), int32(std::ceil(bottom))};
    return true;
}

// Plain and alpha-accumulating normal blending at full opacity, the way text is drawn: the
// per-pixel result of QRCompositeMaskSpan, eight pixels at a time in vector code (in 16-bit
// lanes where the processor has AVX2).
using TLanes = int32 __attribute__((vector_size(32)));
using TUnsignedLanes = uint32 __attribute__((vector_size(32)));

template <class T>
[[gnu::always_inline]] inline void BlendPixels(T& d, const T& c, const T& sr, const T& sg, const T& sb, const T& gain)
{
    const T w = (c * 257) >> 1;
    const T dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
    const T r = dr + (((sr - dr) * w + 0x4000) >> 15);
    const T g = dg + (((sg - dg) * w + 0x4000) >> 15);
    const T b = db + (((sb - db) * w + 0x4000) >> 15);
    T a = ((d >> 24) & 0xFF) + (c & gain);
    a = a > 255 ? 255 : a;
    d = a << 24 | r << 16 | g << 8 | b;
}

// One glyph bitmap over its visible rows: where the bitmap's rows and columns start, where
// the target pixel under the bitmap's first column is, and which columns may be written.
struct TGlyphBlend {
    const uint8* coverage;
    int32 rowBytes;
    uint8* pixels;
    ptrdiff_t stride;
    int32 rows;
    int32 left, right;  // visible columns of the bitmap
    int32 widest;       // target columns that may be written, counted from the bitmap's first
    uint32 colour;
    bool accumulate;
};

// Eight pixels under eight coverage bytes, in plain vector code for any processor.
struct TPortableBlock {
    explicit TPortableBlock(const TGlyphBlend& job)
        : r(TLanes{} + int32(job.colour >> 16 & 0xFF)), g(TLanes{} + int32(job.colour >> 8 & 0xFF)),
          b(TLanes{} + int32(job.colour & 0xFF)), gain(TLanes{} + (job.accumulate ? -1 : 0))
    {
    }
    void operator()(uint32* pixels, uint64 block) const
    {
        TLanes d;
        std::memcpy(&d, pixels, sizeof d);
        // Byte n of the block into lane n: each half of it into four lanes, shifted.
        const int32 low = int32(uint32(block)), high = int32(uint32(block >> 32));
        const TLanes halves = {low, low, low, low, high, high, high, high};
        const TLanes c = TLanes(TUnsignedLanes(halves) >> TUnsignedLanes{0, 8, 16, 24, 0, 8, 16, 24}) & 0xFF;
        BlendPixels(d, c, r, g, b, gain);
        std::memcpy(pixels, &d, sizeof d);
    }
    // The last n pixels of a row, fewer than a block.
    void Tail(uint32* pixels, const uint8* coverage, int32 n) const
    {
        for (int32 i = 0; i < n; ++i) {
            int32 d = int32(pixels[i]);
            BlendPixels<int32>(d, coverage[i], r[0], g[0], b[0], gain[0]);
            pixels[i] = uint32(d);
        }
    }
    TLanes r, g, b, gain;
};

// Every row over the visible columns in blocks of eight, the last block widened over empty
// bytes where the target allows, so that nearly every pixel goes through the vector code. No
// coverage leaves a pixel as it is, so empty blocks are skipped and the columns are the same
// for every row: the loop does no work per row beyond its blocks. The job comes by value, so
// that its fields stay in registers while the pixels are written.
template <class TBlock>
[[gnu::always_inline]] inline void BlendRows(const TGlyphBlend job, const TBlock& blend)
{
    const uint32 covered = 0xFF000000 | (job.colour & 0x00FFFFFF);
    constexpr int32 kBlock = TQRGlyphBitmap::kRowAlign;
    const int32 count = job.right - job.left;
    int32 blocks = (count + kBlock - 1) / kBlock;
    if (job.left + blocks * kBlock > job.widest)
        blocks = count / kBlock;
    const int32 tail = job.left + blocks * kBlock;
    const uint8* coverage = job.coverage + job.left;
    uint8* row = job.pixels + 4 * ptrdiff_t(job.left);
    for (int32 y = 0; y < job.rows; ++y, coverage += job.rowBytes, row += job.stride) {
        uint32* pixels = reinterpret_cast<uint32*>(row);
        for (int32 i = 0; i < blocks * kBlock; i += kBlock) {
            // Blocks wholly empty or wholly covered, common inside glyphs, take a short way.
            uint64 block;
            std::memcpy(&block, coverage + i, sizeof block);
            if (block == 0)
                continue;
            if (block == ~uint64(0) && job.accumulate) {
                std::fill_n(pixels + i, kBlock, covered);
                continue;
            }
            blend(pixels + i, block);
        }
        if (tail - job.left < count)
            blend.Tail(pixels + (tail - job.left), coverage + (tail - job.left), count - (tail - job.left));
    }
}

#if defined(__x86_64__)
// The same eight pixels in 16-bit lanes, all four channels of two pixels per half: the rounding
// multiply gives ((s - d) * w + 0x4000) >> 15 exactly, as s - d fits in 9 bits and w in 15.
// The alpha lanes weigh nothing and keep the pixel's alpha, to which accumulating blending
// adds the coverage, saturated.
template <bool kAccumulate>
struct TAvx2Block {
    __attribute__((target("avx2"))) explicit TAvx2Block(const TGlyphBlend& job)
    {
        const auto sr = int16(job.colour >> 16 & 0xFF), sg = int16(job.colour >> 8 & 0xFF);
        const auto sb = int16(job.colour & 0xFF);
        colour = _mm256_setr_epi16(sb, sg, sr, 0, sb, sg, sr, 0, sb, sg, sr, 0, sb, sg, sr, 0);
    }
    __attribute__((target("avx2"))) void operator()(uint32* pixels, uint64 block) const
    {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), Blend(d, block));
    }
    // The last n pixels of a row, fewer than a block, loaded and stored under a lane mask: the
    // clip may end right after them. The bytes past them, in the row's padding or cut off by
    // the clip, weigh nothing.
    __attribute__((target("avx2"))) void Tail(uint32* pixels, const uint8* coverage, int32 n) const
    {
        uint64 block;
        std::memcpy(&block, coverage, sizeof block);
        block &= (uint64(1) << (8 * n)) - 1;
        if (block == 0)
            return;
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        int* at = reinterpret_cast<int*>(pixels);
        _mm256_maskstore_epi32(at, lanes, Blend(_mm256_maskload_epi32(at, lanes), block));
    }
    __attribute__((target("avx2"))) __m256i Blend(__m256i d, uint64 block) const
    {
        // Each pixel's coverage twice, c * 257, in the 16-bit lanes of its colour channels and
        // none in its alpha lane, which so keeps the pixel's alpha: pixels 0, 1 | 4, 5 and 2,
        // 3 | 6, 7, the order in which the bytes unpack to 16 bits.
        constexpr char z = char(0x80);
        const __m256i lowSpread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, z, z, 1, 1, 1, 1, 1, 1, z, z, 4, 4, 4, 4, 4, 4, z,
                                                   z, 5, 5, 5, 5, 5, 5, z, z);
        const __m256i highSpread = _mm256_setr_epi8(2, 2, 2, 2, 2, 2, z, z, 3, 3, 3, 3, 3, 3, z, z, 6, 6, 6, 6, 6, 6,
                                                    z, z, 7, 7, 7, 7, 7, 7, z, z);
        const __m256i c = _mm256_set1_epi64x(int64(block));
        const __m256i zero = _mm256_setzero_si256();
        const __m256i dLow = _mm256_unpacklo_epi8(d, zero);
        const __m256i dHigh = _mm256_unpackhi_epi8(d, zero);
        const __m256i low = _mm256_add_epi16(
            dLow, _mm256_mulhrs_epi16(_mm256_sub_epi16(colour, dLow),
                                      _mm256_srli_epi16(_mm256_shuffle_epi8(c, lowSpread), 1)));
        const __m256i high = _mm256_add_epi16(
            dHigh, _mm256_mulhrs_epi16(_mm256_sub_epi16(colour, dHigh),
                                       _mm256_srli_epi16(_mm256_shuffle_epi8(c, highSpread), 1)));
        const __m256i blended = _mm256_packus_epi16(low, high);
        if constexpr (!kAccumulate)
            return blended;
        // The coverage added to the alpha byte alone, saturated.
        const __m256i alphaSpread = _mm256_setr_epi8(z, z, z, 0, z, z, z, 1, z, z, z, 2, z, z, z, 3, z, z, z, 4, z, z,
                                                     z, 5, z, z, z, 6, z, z, z, 7);
        return _mm256_adds_epu8(blended, _mm256_shuffle_epi8(c, alphaSpread));
    }
    __m256i colour;
};

#endif

bool IsPlainBlend(TQRFixed opacity, int32 blendKind)
{
    return opacity == kQRFixedOne && (blendKind == kQRBlendNormal || blendKind == kQRBlendNormalAlpha);
}

// The plain blending of the bitmap placed at placed, over the visible part of the target
// within area.
TGlyphBlend BlendJob(TQRGlyphBitmap& bitmap, const TQRRect& placed, const TQRRect& visible, const TQRRect& area,
                     TQRPixelMap& target, uint32 colour, int32 blendKind)
{
    return {bitmap.Bytes() + ptrdiff_t(visible.top - placed.top) * bitmap.rowBytes,
            bitmap.rowBytes,
            reinterpret_cast<uint8*>(target.Row32(visible.top) + placed.left),
            target.topDown ? ptrdiff_t(target.rowBytes) : -ptrdiff_t(target.rowBytes),
            visible.Height(),
            visible.left - placed.left,
            visible.right - placed.left,
            std::min(bitmap.rowBytes, area.right - placed.left),
            colour,
            blendKind == kQRBlendNormalAlpha};
}

// Any other blending or opacity, row by row.
void CompositeCoverage(TQRGlyphBitmap& bitmap, const TQRRect& placed, const TQRRect& visible, TQRPixelMap& target,
                       uint32 colour, TQRFixed opacity, int32 blendKind)
{
    const int32 left = visible.left - placed.left;
    const uint8* coverage = bitmap.Bytes() + ptrdiff_t(visible.top - placed.top) * bitmap.rowBytes;
    for (int32 y = visible.top; y < visible.bottom; ++y, coverage += bitmap.rowBytes)
        QRCompositeMaskSpan(blendKind, opacity, target.Row32(y) + visible.left, colour, coverage + left,
                            visible.Width());
}

// The pen's pixel column and sub-pixel phase at a phase shift: the pen in 1 / 2^shift pixels,
// rounded.
struct TPenColumn {
    int32 pixel;
    int32 phase;
};

TPenColumn PenColumn(TQRFixed penX, int32 shift)
{
    const int64 h = ((int64(penX) << shift) + 0x8000) >> 16;
    return {int32(h >> shift), int32(h & ((1 << shift) - 1))};
}

// The bitmap's rect with the pen at pixelX and penY, and its part inside area; false when no
// part is.
[[gnu::always_inline]] inline bool PlaceBitmap(const TQRGlyphBitmap& bitmap, int32 pixelX, TQRFixed penY,
                                               const TQRRect& area, TQRRect& placed, TQRRect& visible)
{
    placed = bitmap.bounds;
    placed.Offset(pixelX, int32((int64(penY) + 0x8000) >> 16));
    visible = placed;
    return visible.Intersect(area);
}

// A run of upright glyphs blended plainly: the size's records, the drawing area and the paint,
// and what gives a bitmap the records lack.
struct TPlainRun {
    TQRGlyphSize* const* records;
    int32 shift;
    TQRRect area;
    TQRPixelMap* target;
    uint32 colour;
    int32 blendKind;
    TQRGlyphBitmap* (*missing)(void* cache, uint16 code, int32 phase);
    void* cache;
};

// Each glyph is blended as soon as it is placed, its job held in registers: a bitmap made on
// the way may take over the node of one drawn before it, never of one still to draw.
template <class TBlock>
[[gnu::always_inline]] inline void BlendRun(const TPlainRun& run, const TQRGlyphPlace* places, int32 count)
{
    TGlyphBlend paint{};
    paint.colour = run.colour;
    paint.accumulate = run.blendKind == kQRBlendNormalAlpha;
    const TBlock block(paint);
    // The records, slots and bitmaps are mostly out of the caches by the time a window draws
    // again: their loads are issued for every glyph first, where they overlap, instead of one
    // chain after another in the blend loop.
    for (int32 i = 0; i < count; ++i) {
        const TQRGlyphPlace& place = places[i];
        if (place.code > 0xFF)
            continue;
        if (const TQRGlyphSize* record = run.records[place.code]) {
            if (const TQRGlyphBitmap* bitmap = record->slots[PenColumn(place.pen.x, run.shift).phase]) {
                const char* bytes = reinterpret_cast<const char*>(bitmap);
                __builtin_prefetch(bytes);
                __builtin_prefetch(bytes + 64);
                __builtin_prefetch(bytes + 128);
            }
        }
    }
    for (int32 i = 0; i < count; ++i) {
        const TQRGlyphPlace& place = places[i];
        if (place.code == ' ' || place.code > 0xFF)
            continue;
        const TPenColumn column = PenColumn(place.pen.x, run.shift);
        const TQRGlyphSize* record = run.records[place.code];
        TQRGlyphBitmap* bitmap = record ? record->slots[column.phase] : nullptr;
        if (!bitmap) [[unlikely]] {
            bitmap = run.missing(run.cache, place.code, column.phase);
            if (!bitmap)
                continue;
        }
        TQRRect placed, visible;
        if (!PlaceBitmap(*bitmap, column.pixel, place.pen.y, run.area, placed, visible))
            continue;
        BlendRows(BlendJob(*bitmap, placed, visible, run.area, *run.target, run.colour, run.blendKind), block);
    }
}

#if defined(__x86_64__)
__attribute__((target("avx2"), flatten)) void BlendRunAvx2(const TPlainRun& run, const TQRGlyphPlace* places,
                                                             int32 count)
{
    if (run.blendKind == kQRBlendNormalAlpha)
        BlendRun<TAvx2Block<true>>(run, places, count);
    else
        BlendRun<TAvx2Block<false>>(run, places, count);
}
#endif

void BlendRunPortable(const TPlainRun& run, const TQRGlyphPlace* places, int32 count)
{
    BlendRun<TPortableBlock>(run, places, count);
}

void BlendPlainRun(const TPlainRun& run, const TQRGlyphPlace* places, int32 count)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        BlendRunAvx2(run, places, count);
        return;
    }
#endif
    BlendRunPortable(run, places, count);
}

// Builds a glyph's contours from the outline callbacks: points at the font's size scaled to
// em units, y turned downward.
struct TOutlineBuilder {
    TQRGlyph& glyph;
    double scale;
    TQRPath* open = nullptr;
    double lastX = 0;
    double lastY = 0;

    TQRFixedPoint Fixed(double x, double y) const { return {QRFloatToFixed(x * scale), QRFloatToFixed(-y * scale)}; }
    TQRFixedPoint Last() const { return Fixed(lastX, lastY); }
    void Remember(const TQRFloatPoint& p)
    {
        lastX = p.x;
        lastY = p.y;
    }
};

TOutlineBuilder& Of(void* context)
{
    return *static_cast<TOutlineBuilder*>(context);
}

// A contour goes below the first one of the list that holds it, or at the list's end taking
// in every contour of the list that it holds; outer contours and holes alternate orientation
// by their depth. The list takes the contour over once it holds it: a failure before that
// leaves it with the caller.
void InsertContour(TQRPath& list, std::unique_ptr<TQRPath>& contour, int32 depth)
{
    for (TQRPath* c = list.FirstChild(); c; c = list.NextChild(c)) {
        if (contour->InsidePath(*c)) {
            InsertContour(*c, contour, 1 - depth);
            c->SetOrientation(depth);
            return;
        }
    }
    std::vector<TQRPath*> held;
    for (TQRPath* c = list.FirstChild(); c; c = list.NextChild(c))
        if (c->InsidePath(*contour))
            held.push_back(c);
    for (TQRPath* c : held) {
        list.RemoveChild(c);
        contour->AddChild(c);
    }
    TQRPath* added = contour.release();
    list.AddChild(added);
    added->SetOrientation(depth);
}

int32 MoveProc(const TQRFloatPoint& p, int32, void* context)
{
    TOutlineBuilder& b = Of(context);
    // A contour left open is dropped.
    delete b.open;
    b.open = nullptr;
    // Held by the builder at once, so that a failure below does not lose it.
    b.open = new TQRPath;
    b.open->flags |= TQRPath::kEvenOdd;
    b.open->BeginPoints();
    b.Remember(p);
    b.open->MoveTo(b.Last());
    return 0;
}

int32 CubicProc(const TQRFloatPoint& c1, const TQRFloatPoint& c2, const TQRFloatPoint& p, void* context)
{
    TOutlineBuilder& b = Of(context);
    if (b.open)
        b.open->CurveTo(b.Fixed(c1.x, c1.y), b.Fixed(c2.x, c2.y), b.Fixed(p.x, p.y));
    b.Remember(p);
    return 0;
}

int32 LineProc(const TQRFloatPoint& p, void* context)
{
    TOutlineBuilder& b = Of(context);
    if (b.open)
        b.open->CurveTo(b.Last(), b.Fixed(p.x, p.y), b.Fixed(p.x, p.y));
    b.Remember(p);
    return 0;
}

// The quadratic raised to the cubic through the same points.
int32 ConicProc(const TQRFloatPoint& q, const TQRFloatPoint& p, void* context)
{
    const TOutlineBuilder& b = Of(context);
    const TQRFloatPoint c1 = {float(b.lastX + 2.0 / 3.0 * (q.x - b.lastX)), float(b.lastY + 2.0 / 3.0 * (q.y - b.lastY))};
    const TQRFloatPoint c2 = {float(p.x + 2.0 / 3.0 * (q.x - p.x)), float(p.y + 2.0 / 3.0 * (q.y - p.y))};
    return CubicProc(c1, c2, p, context);
}

int32 CloseProc(void* context)
{
    TOutlineBuilder& b = Of(context);
    if (!b.open)
        return 0;
    b.open->Finish();
    b.open->finishedContour = 1;
    std::unique_ptr<TQRPath> contour(b.open);
    b.open = nullptr;
    InsertContour(b.glyph.contours, contour, 0);
    return 0;
}

// A path that ran short of memory ignores its later points: a glyph with one is not loaded.
bool AnyShortOfMemory(const TQRPath& list)
{
    for (const TQRPath* c = list.FirstChild(); c; c = list.NextChild(c))
        if ((c->flags & TQRPath::kOutOfMemory) || AnyShortOfMemory(*c))
            return true;
    return false;
}

void FreeContours(TQRPath& list)
{
    while (TQRPath* c = list.FirstChild()) {
        list.RemoveChild(c);
        delete c;
    }
}

} // namespace

// ---- Loading ----

TQRGlyphCache::TQRGlyphCache(TQRFont& font, int32 poolLimit) : fFont(&font), fPoolLimit(poolLimit)
{
    std::fill(std::begin(fAdvancesX), std::end(fAdvancesX), kUnknownAdvance);
}

TQRGlyphCache::~TQRGlyphCache()
{
    for (TQRGlyph& glyph : fGlyphs)
        FreeSizes(glyph);
}

TQRGlyph* TQRGlyphCache::LoadedGlyph(uint16 code)
{
    if (code > 0xFF)
        return nullptr;
    TQRGlyph& glyph = fGlyphs[code];
    if (glyph.loaded || LoadGlyph(glyph, code))
        return &glyph;
    return nullptr;
}

bool TQRGlyphCache::LoadGlyph(TQRGlyph& glyph, uint16 code)
{
    // Outlines come in points at the font's size: one over it gives em units.
    const double size = fFont->GetSize();
    TOutlineBuilder builder{glyph, size != 0 ? 1.0 / size : 0.0};
    TQRGlyphAdvance advance;
    int32 result;
    try {
        result = fFont->GetGlyphOutline(MoveProc, LineProc, ConicProc, CubicProc, CloseProc, code, advance, &builder);
    } catch (const TQRException& e) {
        result = e.GetCode();
    }
    delete builder.open;
    if (result == kQRErrNoMemory || AnyShortOfMemory(glyph.contours)) {
        FreeContours(glyph.contours);
        return false;
    }
    TQRFixedRect bounds = {0, 0, -1, -1};
    bool first = true;
    for (const TQRPath* c = glyph.contours.FirstChild(); c; c = glyph.contours.NextChild(c)) {
        if (c->bounds.IsVoid())
            continue;
        if (first)
            bounds = c->bounds;
        else
            bounds.Union(c->bounds);
        first = false;
    }
    glyph.bounds = bounds;
    glyph.advanceX = QRFloatToFixed(advance.advanceX * builder.scale);
    glyph.advanceY = QRFloatToFixed(-advance.advanceY * builder.scale);
    glyph.loaded = true;
    fAdvancesX[code] = glyph.advanceX;
    return true;
}

// ---- The bitmap pool ----

void TQRGlyphCache::Unlink(TQRGlyphBitmap* node)
{
    (node->older ? node->older->newer : fOldest) = node->newer;
    (node->newer ? node->newer->older : fNewest) = node->older;
    node->older = node->newer = nullptr;
}

void TQRGlyphCache::AppendNewest(TQRGlyphBitmap* node)
{
    node->older = fNewest;
    node->newer = nullptr;
    (fNewest ? fNewest->newer : fOldest) = node;
    fNewest = node;
}

void TQRGlyphCache::FreeNode(TQRGlyphBitmap* node)
{
    node->owner->slots[node->phase] = nullptr;
    Unlink(node);
    --fPoolCount;
    fPoolBytes -= node->capacity;
    QRFreeSized(node);
}

TQRGlyphBitmap* TQRGlyphCache::TakeNode(int32 need)
{
    const auto full = [&] { return fPoolCount >= fPoolLimit || fPoolBytes + need > kPoolByteLimit; };
    if (full()) {
        // The least recently used node that is large enough changes hands.
        for (TQRGlyphBitmap* node = fOldest; node; node = node->newer) {
            if (node->capacity >= need) {
                node->owner->slots[node->phase] = nullptr;
                Unlink(node);
                AppendNewest(node);
                return node;
            }
        }
        while (fOldest && full())
            FreeNode(fOldest);
    }
    auto* node = static_cast<TQRGlyphBitmap*>(QRAllocSized(int32(sizeof(TQRGlyphBitmap)) + need));
    if (!node)
        return nullptr;
    node->capacity = need;
    ++fPoolCount;
    fPoolBytes += need;
    AppendNewest(node);
    return node;
}

TQRGlyphBitmap* TQRGlyphCache::Render(TQRGlyph& glyph, TQRGlyphSize& sizeRecord, int32 phase, int32 shift)
{
    TQRFixedMatrix matrix = {sizeRecord.size, 0, 0, sizeRecord.size, (phase << 16) >> shift, 0};
    TQRRect bounds;
    if (!DeviceBounds(glyph.bounds, matrix, bounds) || bounds.IsEmpty())
        return nullptr;
    const int32 width = bounds.Width(), height = bounds.Height();
    // Room for a block of eight from any column.
    const int64 rowBytes = (int64(width) + 2 * TQRGlyphBitmap::kRowAlign - 2) & ~int64(TQRGlyphBitmap::kRowAlign - 1);
    const int64 bytes = rowBytes * height;
    if (bytes > kBitmapByteLimit)
        return nullptr;
    TQREdgeSink* sink = QRScanConverterInstance();
    if (!sink)
        return nullptr;
    TQRGlyphBitmap* node = TakeNode(int32((bytes + 15) & ~int64(15)));
    if (!node)
        return nullptr;
    node->owner = &sizeRecord;
    node->phase = phase;
    node->bounds = bounds;
    node->rowBytes = int32(rowBytes);
    sizeRecord.slots[phase] = node;
    std::memset(node->Bytes(), 0, size_t(bytes));

    TQRPixelMap mask;
    node->GetPixelMap(mask);
    matrix.Translate({QRWrapNegate(bounds.left << 16), QRWrapNegate(bounds.top << 16)});
    const TQRRect clip = {0, 0, width, height};
    for (TQRPath* c = glyph.contours.FirstChild(); c; c = glyph.contours.NextChild(c))
        QRFillPathMask(*sink, *c, matrix, mask, clip);

    return node;
}

TQRGlyphBitmap* TQRGlyphCache::Bitmap(uint16 code, TQRFixed size, TQRFixed penX, int32& pixelX)
{
    TQRGlyph* glyph = Glyph(code);
    return glyph ? Bitmap(*glyph, size, penX, pixelX) : nullptr;
}

TQRGlyphSize* TQRGlyphCache::SizeRecord(TQRGlyph& glyph, TQRFixed size)
{
    TQRGlyphSize* record = glyph.sizes;
    while (record && record->size != size)
        record = record->next;
    if (!record) {
        record = static_cast<TQRGlyphSize*>(QRAllocSized(int32(sizeof(TQRGlyphSize))));
        if (!record)
            return nullptr;
        *record = {glyph.sizes, size, {}};
        glyph.sizes = record;
    }
    return record;
}

TQRGlyphCache::TSizeTable& TQRGlyphCache::SizeTable(TQRFixed size) noexcept
{
    for (TSizeTable& table : fSizeTables)
        if (table.size == size)
            return table;
    TSizeTable& table = fSizeTables[fNextSizeTable];
    fNextSizeTable = (fNextSizeTable + 1) % int32(std::size(fSizeTables));
    table.size = size;
    std::fill(std::begin(table.records), std::end(table.records), nullptr);
    return table;
}

TQRGlyphBitmap* TQRGlyphCache::Bitmap(TQRGlyph& glyph, TQRFixed size, TQRFixed penX, int32& pixelX)
{
    if (size <= 0 || size > kQRLargestCachedGlyphSize)
        return nullptr;
    const int32 shift = QRGlyphPhaseShift(size);
    const TPenColumn column = PenColumn(penX, shift);
    pixelX = column.pixel;
    TQRGlyphSize* record = SizeRecord(glyph, size);
    if (!record)
        return nullptr;
    if (TQRGlyphBitmap* hit = record->slots[column.phase])
        return hit;
    return Render(glyph, *record, column.phase, shift);
}

void TQRGlyphCache::FreeSizes(TQRGlyph& glyph)
{
    while (TQRGlyphSize* s = glyph.sizes) {
        for (TQRGlyphBitmap* node : s->slots)
            if (node)
                FreeNode(node);
        glyph.sizes = s->next;
        QRFreeSized(s);
    }
}

// ---- Drawing ----

void TQRGlyphCache::FillGlyph(TQRPixelMap& target, uint16 code, const TQRFixedMatrix& matrix, uint32 colour,
                              TQRFixed opacity, int32 blendKind, const TQRRect& clip)
{
    TQRGlyph* glyph = Glyph(code);
    TQRRect bounds;
    TQREdgeSink* sink = QRScanConverterInstance();
    if (!glyph || !sink || !DeviceBounds(glyph->bounds, matrix, bounds))
        return;
    for (TQRPath* c = glyph->contours.FirstChild(); c; c = glyph->contours.NextChild(c)) {
        c->fillColor = colour;
        c->fillOpacity = opacity;
        QRFillPath(*sink, *c, blendKind, matrix, target, clip);
    }
}

void TQRGlyphCache::DrawGlyph(TQRPixelMap& target, uint16 code, TQRFixed size, TQRFixedPoint& pen, uint32 colour,
                              TQRFixed opacity, int32 blendKind, const TQRRect* clip)
{
    const TQRGlyph* glyph = Glyph(code);
    if (!glyph)
        return;
    const TQRGlyphPlace place = {code, pen};
    DrawGlyphs(target, &place, 1, size, colour, opacity, blendKind, clip);
    pen.x = QRAdvancedPen(pen.x, size, glyph->advanceX);
    // Upright glyphs, nearly all, leave the baseline where it is.
    if (glyph->advanceY != 0)
        pen.y = QRAdvancedPen(pen.y, size, glyph->advanceY);
}

TQRGlyphBitmap* TQRGlyphCache::FirstBitmap(TSizeTable& table, uint16 code, TQRFixed size, int32 phase, int32 shift)
{
    TQRGlyphSize*& record = table.records[code];
    if (!record) {
        TQRGlyph* glyph = Glyph(code);
        record = glyph ? SizeRecord(*glyph, size) : nullptr;
        if (!record)
            return nullptr;
    }
    if (TQRGlyphBitmap* kept = record->slots[phase])
        return kept;
    // A glyph with a size record is loaded.
    return Render(fGlyphs[code], *record, phase, shift);
}

void TQRGlyphCache::DrawGlyphs(TQRPixelMap& target, const TQRGlyphPlace* places, int32 count, TQRFixed size,
                               uint32 colour, TQRFixed opacity, int32 blendKind, const TQRRect* clip)
{
    TQRRect area = {0, 0, target.width, target.height};
    if (clip)
        area.Intersect(*clip);
    if (size > kQRLargestCachedGlyphSize) {
        for (int32 i = 0; i < count; ++i)
            if (places[i].code != ' ')
                FillGlyph(target, places[i].code, {size, 0, 0, size, places[i].pen.x, places[i].pen.y}, colour,
                          opacity, blendKind, area);
        return;
    }
    if (size <= 0 || area.IsEmpty())
        return;
    const int32 shift = QRGlyphPhaseShift(size);
    TSizeTable& table = SizeTable(size);
    if (IsPlainBlend(opacity, blendKind)) {
        struct TMissing {
            TQRGlyphCache& cache;
            TSizeTable& table;
            TQRFixed size;
            int32 shift;
        } missing = {*this, table, size, shift};
        const auto bitmapOf = [](void* context, uint16 code, int32 phase) {
            auto& m = *static_cast<TMissing*>(context);
            return m.cache.FirstBitmap(m.table, code, m.size, phase, m.shift);
        };
        BlendPlainRun({table.records, shift, area, &target, colour, blendKind, bitmapOf, &missing}, places, count);
        return;
    }
    for (int32 i = 0; i < count; ++i) {
        const TQRGlyphPlace& place = places[i];
        if (place.code == ' ' || place.code > 0xFF)
            continue;
        const TPenColumn column = PenColumn(place.pen.x, shift);
        TQRGlyphBitmap* bitmap = FirstBitmap(table, place.code, size, column.phase, shift);
        if (!bitmap)
            continue;
        TQRRect placed, visible;
        if (PlaceBitmap(*bitmap, column.pixel, place.pen.y, area, placed, visible))
            CompositeCoverage(*bitmap, placed, visible, target, colour, opacity, blendKind);
    }
}

// ---- The cache list ----

namespace {

TQRGlyphCache* gCaches = nullptr;
uint32 gCacheFrees = 0;

} // namespace

TQRGlyphCache* QRGlyphCacheList::CacheFor(const TQRFontSpec& spec)
{
    // Held by the list while the look-up stands; a new cache takes its own reference.
    TQRFont* font = QRFindSpecFontHeld(spec);
    if (!font)
        return nullptr;
    TQRGlyphCache** link = &gCaches;
    for (; *link; link = &(*link)->next)
        if (&(*link)->Font() == font)
            return *link;
    *link = new TQRGlyphCache(*font);
    return *link;
}

void QRGlyphCacheList::Free()
{
    ++gCacheFrees;
    while (TQRGlyphCache* cache = gCaches) {
        gCaches = cache->next;
        delete cache;
    }
}

uint32 QRGlyphCacheList::Frees() noexcept
{
    return gCacheFrees;
}
