#include "QRImageFilters.h"

#include "QRBlitter.h"
#include "QRException.h"
#include "QRImageData.h"
#include "QROffscreen.h"
#include "QRPixelBlend.h"
#include "QRPort.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

bool IsEightBit(const TQRPixelMap& map)
{
    return map.valid && map.data && map.depth == 8 && map.bytesPerPixel == 1 && map.width >= 0 && map.height >= 0;
}

// Lines of n pixels, each forward and back, kLines at a time: each line's steps wait on the
// one before, so lines side by side keep the processor busy. The forward pass reads the source
// and writes the destination up to its last pixel; the backward pass runs in the destination
// from its last pixel, which therefore starts as the source's.
constexpr int32 kLines = 4;

void BlurLines(int32 n, int32 k, const uint8* const (&source)[kLines], uint8* const (&destination)[kLines])
{
    if (n <= 0)
        return;
    int32 acc[kLines];
    for (int32 l = 0; l < kLines; ++l)
        acc[l] = source[l][0] * 256;
    for (int32 x = 0; x + 1 < n; ++x) {
        for (int32 l = 0; l < kLines; ++l) {
            destination[l][x] = uint8(acc[l] >> 8);
            acc[l] += ((source[l][x + 1] * 256 - acc[l]) * k) >> 15;
        }
    }
    for (int32 l = 0; l < kLines; ++l) {
        destination[l][n - 1] = source[l][n - 1];
        acc[l] = destination[l][n - 1] * 256;
    }
    for (int32 x = n - 1; x >= 1; --x) {
        for (int32 l = 0; l < kLines; ++l) {
            destination[l][x] = uint8(acc[l] >> 8);
            acc[l] += ((destination[l][x - 1] * 256 - acc[l]) * k) >> 15;
        }
    }
}

// Each row on its own. A row equal to the one above gets that row's result: a shape's rows
// mostly repeat, and the line filter is the costly part. The other rows go to blur in groups of
// up to kGroup (their indices and count), which reads them aside before writing any, as the
// source may be the destination.
template <int32 kGroup, class Blur>
void ForEachRowGroup(const TQRPixelMap& from, TQRPixelMap& destination, Blur blur)
{
    const size_t width = size_t(destination.width);
    const int32 height = destination.height;
    if (width == 0 || height <= 0)
        return;
    std::vector<uint8> repeats(static_cast<size_t>(height));
    for (int32 y = 1; y < height; ++y)
        repeats[size_t(y)] = std::memcmp(from.Row(y), from.Row(y - 1), width) == 0;
    int32 rows[kGroup];
    int32 held = 0;
    for (int32 y = 0; y < height; ++y) {
        if (repeats[size_t(y)])
            continue;
        rows[held++] = y;
        if (held == kGroup) {
            blur(rows, held);
            held = 0;
        }
    }
    if (held > 0)
        blur(rows, held);
    for (int32 y = 1; y < height; ++y)
        if (repeats[size_t(y)])
            std::memcpy(destination.Row(y), destination.Row(y - 1), width);
}

// The rows kLines at a time, copied aside; a last group short of rows fills up with a copy of
// its first, blurred into a spare row.
void BlurRows(const TQRPixelMap& from, TQRPixelMap& destination, int32 k)
{
    const size_t width = size_t(destination.width);
    std::vector<uint8> copies(width * (kLines + 1));
    uint8* const spare = &copies[width * kLines];
    ForEachRowGroup<kLines>(from, destination, [&](const int32* rows, int32 held) {
        for (int32 l = 0; l < held; ++l)
            std::memcpy(&copies[size_t(l) * width], from.Row(rows[l]), width);
        const uint8* sources[kLines];
        uint8* targets[kLines];
        for (int32 l = 0; l < kLines; ++l) {
            sources[l] = &copies[size_t(l < held ? l : 0) * width];
            targets[l] = l < held ? destination.Row(rows[l]) : spare;
        }
        BlurLines(destination.width, k, sources, targets);
    });
}

// The same line filter down every column, a row of columns at a time, so that memory is read
// in its order and the columns' steps can run side by side; acc holds a step per column. It
// allocates nothing and so cannot throw: GCC takes a call through the target_clones dispatcher
// for one that never throws, and an exception out of it would end the program.
QR_VECTOR_CLONES void BlurColumns(const TQRPixelMap& from, TQRPixelMap& destination, int32 k, int32* acc)
{
    const int32 width = destination.width, n = destination.height;
    if (n <= 0 || width <= 0)
        return;
    const uint8* first = from.Row(0);
    for (int32 x = 0; x < width; ++x)
        acc[x] = first[x] * 256;
    for (int32 y = 0; y + 1 < n; ++y) {
        uint8* target = destination.Row(y);
        const uint8* next = from.Row(y + 1);
        for (int32 x = 0; x < width; ++x) {
            target[x] = uint8(acc[x] >> 8);
            acc[x] += ((next[x] * 256 - acc[x]) * k) >> 15;
        }
    }
    uint8* last = destination.Row(n - 1);
    if (last != from.Row(n - 1))
        std::memcpy(last, from.Row(n - 1), size_t(width));
    for (int32 x = 0; x < width; ++x)
        acc[x] = last[x] * 256;
    for (int32 y = n - 1; y >= 1; --y) {
        uint8* target = destination.Row(y);
        const uint8* above = destination.Row(y - 1);
        for (int32 x = 0; x < width; ++x) {
            target[x] = uint8(acc[x] >> 8);
            acc[x] += ((above[x] * 256 - acc[x]) * k) >> 15;
        }
    }
}

#if defined(__x86_64__)
// The column filter in 32-bit lanes, the same steps as above, down a strip of columns at a time
// with the strip's steps held in registers: each row's step waits on the one above only, and
// a strip of a few vectors keeps the processor busy. A shape that changed in a few rows is
// filtered down only the columns it changed, a count seldom of whole vectors: the last few
// columns take a vector of their own, their bytes gathered and spread in a register (bytes
// stored through memory and read back wider would wait on the stores).
template <int32 kVectors>
struct TColumnStripAvx2 {
    int32 x, rest;  // kVectors 0: the last rest columns
    __m256i k;

    __attribute__((target("avx2"))) __m256i Load(const uint8* row, int32 v) const
    {
        if constexpr (kVectors == 0) {
            uint64 bytes = 0;
            for (int32 i = 0; i < rest; ++i)
                bytes |= uint64(row[x + i]) << (8 * i);
            return _mm256_slli_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64(bytes))), 8);
        } else {
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x + 8 * v));
            return _mm256_slli_epi32(_mm256_cvtepu8_epi32(bytes), 8);
        }
    }
    __attribute__((target("avx2"))) void Store(uint8* row, int32 v, __m256i acc) const
    {
        const __m256i high = _mm256_srli_epi32(acc, 8);
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(high), _mm256_extracti128_si256(high, 1));
        const __m128i bytes = _mm_packus_epi16(words, words);
        if constexpr (kVectors == 0) {
            uint64 values = uint64(_mm_cvtsi128_si64(bytes));
            for (int32 i = 0; i < rest; ++i, values >>= 8)
                row[x + i] = uint8(values);
        } else {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x + 8 * v), bytes);
        }
    }
    __attribute__((target("avx2"))) __m256i Step(__m256i acc, __m256i toward) const
    {
        return _mm256_add_epi32(acc, _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(toward, acc), k), 15));
    }
    // The destination's last row already holds the source's.
    __attribute__((target("avx2"))) void Filter(const TQRPixelMap& from, TQRPixelMap& destination, int32 n) const
    {
        constexpr int32 kCount = kVectors == 0 ? 1 : kVectors;
        __m256i acc[kCount];
        for (int32 v = 0; v < kCount; ++v)
            acc[v] = Load(from.Row(0), v);
        for (int32 y = 0; y + 1 < n; ++y) {
            uint8* target = destination.Row(y);
            const uint8* next = from.Row(y + 1);
            for (int32 v = 0; v < kCount; ++v) {
                Store(target, v, acc[v]);
                acc[v] = Step(acc[v], Load(next, v));
            }
        }
        for (int32 v = 0; v < kCount; ++v)
            acc[v] = Load(destination.Row(n - 1), v);
        for (int32 y = n - 1; y >= 1; --y) {
            uint8* target = destination.Row(y);
            const uint8* above = destination.Row(y - 1);
            for (int32 v = 0; v < kCount; ++v) {
                Store(target, v, acc[v]);
                acc[v] = Step(acc[v], Load(above, v));
            }
        }
    }
};

__attribute__((target("avx2"))) void BlurColumnsAvx2(const TQRPixelMap& from, TQRPixelMap& destination, int32 k)
{
    const int32 width = destination.width, n = destination.height;
    if (n <= 0 || width <= 0)
        return;
    uint8* last = destination.Row(n - 1);
    if (last != from.Row(n - 1))
        std::memcpy(last, from.Row(n - 1), size_t(width));
    const __m256i weight = _mm256_set1_epi32(k);
    int32 x = 0;
    for (; x + 32 <= width; x += 32)
        TColumnStripAvx2<4>{x, 0, weight}.Filter(from, destination, n);
    switch ((width - x) / 8) {
    case 3: TColumnStripAvx2<3>{x, 0, weight}.Filter(from, destination, n); break;
    case 2: TColumnStripAvx2<2>{x, 0, weight}.Filter(from, destination, n); break;
    case 1: TColumnStripAvx2<1>{x, 0, weight}.Filter(from, destination, n); break;
    default: break;
    }
    x += (width - x) & ~7;
    if (x < width)
        TColumnStripAvx2<0>{x, width - x, weight}.Filter(from, destination, n);
}

// A 16 x 16 block of bytes turned about its diagonal: four rounds of interleaving each vector
// with the one eight on.
inline void Transpose16(__m128i (&v)[16])
{
    for (int32 round = 0; round < 4; ++round) {
        __m128i mixed[16];
        for (int32 i = 0; i < 8; ++i) {
            mixed[2 * i] = _mm_unpacklo_epi8(v[i], v[i + 8]);
            mixed[2 * i + 1] = _mm_unpackhi_epi8(v[i], v[i + 8]);
        }
        std::copy(std::begin(mixed), std::end(mixed), std::begin(v));
    }
}

// Byte x of each of count lines (lines[l]) to byte l of row x of side (count bytes a row), or
// back (kBack), in 16 x 16 blocks where they fit.
template <bool kBack>
void TransposeLines(uint8* const* lines, int32 count, int32 width, uint8* side)
{
    const int32 blockLines = count & ~15, blockColumns = width & ~15;
    const auto at = [&](int32 x, int32 l) { return side + size_t(x) * size_t(count) + size_t(l); };
    for (int32 l = 0; l < blockLines; l += 16) {
        for (int32 x = 0; x < blockColumns; x += 16) {
            __m128i v[16];
            for (int32 i = 0; i < 16; ++i)
                v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kBack ? at(x + i, l) : lines[l + i] + x));
            Transpose16(v);
            for (int32 i = 0; i < 16; ++i)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(kBack ? lines[l + i] + x : at(x + i, l)), v[i]);
        }
    }
    for (int32 l = 0; l < count; ++l)
        for (int32 x = l < blockLines ? blockColumns : 0; x < width; ++x) {
            if constexpr (kBack)
                lines[l][x] = *at(x, l);
            else
                *at(x, l) = lines[l][x];
        }
}

// The row filter as the column filter of the rows laid side by side, up to 32 at a time, so
// that the lines' steps run in vector lanes rather than four lines side by side.
void BlurRowsAvx2(const TQRPixelMap& from, TQRPixelMap& destination, int32 k)
{
    const int32 width = destination.width;
    constexpr int32 kGroup = 32;
    std::vector<uint8> lines(size_t(width) * kGroup);
    ForEachRowGroup<kGroup>(from, destination, [&](const int32* rows, int32 held) {
        uint8* pointers[kGroup];
        for (int32 l = 0; l < held; ++l)
            pointers[l] = from.Row(rows[l]);
        TransposeLines<false>(pointers, held, width, lines.data());
        TQRPixelMap side = destination;
        side.data = lines.data();
        side.rowBytes = held;
        side.width = held;
        side.height = width;
        side.topDown = 1;
        BlurColumnsAvx2(side, side, k);
        for (int32 l = 0; l < held; ++l)
            pointers[l] = destination.Row(rows[l]);
        TransposeLines<true>(pointers, held, width, lines.data());
    });
}
#endif

// The rows (across) or the columns filtered by the AVX2 kernels where they are taken; only the
// plain column filter needs room for its steps.
void FilterLines(const TQRPixelMap& from, TQRPixelMap& destination, int32 k, bool across)
{
#if defined(__x86_64__)
    if (QRUsesAvx2Kernels()) {
        if (across)
            BlurRowsAvx2(from, destination, k);
        else
            BlurColumnsAvx2(from, destination, k);
        return;
    }
#endif
    if (across) {
        BlurRows(from, destination, k);
        return;
    }
    std::vector<int32> accumulators(static_cast<size_t>(destination.width));
    BlurColumns(from, destination, k, accumulators.data());
}

} // namespace

int32 QRBlurWeight(int32 radius)
{
    return int32((1.0 - std::pow(0.1, 1.0 / (2.0 * radius))) * 32768);
}

void QRBlurMask(TQRPixelMap& destination, const TQRPixelMap* source, int32 radius, bool horizontal,
                bool vertical)
{
    if (!IsEightBit(destination) || radius < 1)
        return;
    if (source && (!IsEightBit(*source) || source->width != destination.width ||
                   source->height != destination.height))
        return;
    const int32 k = QRBlurWeight(radius);
    const TQRPixelMap* from = source ? source : &destination;
    if (horizontal) {
        FilterLines(*from, destination, k, true);
        from = &destination;
    }
    if (vertical && destination.width > 0 && destination.height > 0) {
        FilterLines(*from, destination, k, false);
    }
}

namespace {

// A new offscreen that exists, or null.
TQROffscreen* NewOffscreen(int64 width, int64 height, int32 depth, bool topDown, bool dibSection = true)
{
    TQROffscreen* offscreen = QRNewOffscreen(int32(width), int32(height), depth, 0, 0, topDown, dibSection);
    if (offscreen && !offscreen->IsCreated()) {
        offscreen->Release();
        return nullptr;
    }
    return offscreen;
}

} // namespace

namespace {

// The cleared coverage offscreen for a source of the size, and where the source lies in it;
// null where the sizes are out of range or no offscreen can be made.
TQROffscreen* NewShadowMask(int32 width, int32 height, int32 radius, bool topDown, TQRRect& inside,
                            bool dibSection = true)
{
    const int64 margin = 4 * int64(radius);
    const int64 maskWidth = margin + width, maskHeight = margin + height;
    if (width <= 0 || height <= 0 || maskWidth > kQRImageMaxBytes || maskHeight > kQRImageMaxBytes ||
        4 * maskWidth * maskHeight > kQRImageMaxBytes)
        return nullptr;
    // A new offscreen's pixels start cleared.
    TQROffscreen* mask = NewOffscreen(maskWidth, maskHeight, 8, topDown, dibSection);
    if (!mask)
        return nullptr;
    TQRPixelMap& coverage = *mask->GetPixelMap();
    coverage.format = kQRPixelFormatCoverage;
    inside = {2 * radius, 2 * radius, 2 * radius + width, 2 * radius + height};
    return mask;
}

// The blurred masks of the last few shapes. Windows of one kind share a shape, and the blur is
// the costly step of a window's first draw. An entry serves the very same coverage as it is, and a
// shape of its size and radius that differs from it in a few rows as the blur to start from.
class TShadowCache {
public:
    // Throws without memory only before the coverage is blurred.
    void Blur(TQRPixelMap& coverage, int32 radius)
    {
        const size_t width = size_t(coverage.width), height = size_t(coverage.height);
        if (width * height > kMaxBytes) {
            QRBlurMask(coverage, nullptr, radius, true, true);
            return;
        }
        std::lock_guard<std::mutex> lock(fMutex);
        fEntries.reserve(kEntries);
        // The buffers of the entry that leaves serve the next shape: a new shape is the first
        // draw of a window, and fresh buffers of a window's size cost their pages each time.
        fPlain.resize(width * height);
        for (size_t y = 0; y < height; ++y)
            std::memcpy(&fPlain[y * width], coverage.Row(int32(y)), width);
        // The latest shape of this size is the likeliest to differ from this one in a few rows.
        size_t near = fEntries.size();
        for (auto it = fEntries.begin(); it != fEntries.end(); ++it) {
            if (it->radius != radius || it->width != width || it->plain.size() != fPlain.size())
                continue;
            if (near == fEntries.size())
                near = size_t(it - fEntries.begin());
            if (it->plain != fPlain)
                continue;
            for (size_t y = 0; y < height; ++y)
                std::memcpy(coverage.Row(int32(y)), &it->blurred[y * width], width);
            std::rotate(fEntries.begin(), it, it + 1);
            return;
        }
        // A blur that fails half way leaves the coverage as it came, to be blurred once by the
        // caller or not at all.
        const TEntry* from = nullptr;
        TEntry entry;
        bool keep = true;
        const auto blurOnce = [&] {
            try {
                if (!keep) {
                    QRBlurMask(coverage, nullptr, radius, true, true);
                } else if (!from || !BlurNear(coverage, radius, *from, entry.rows)) {
                    // The rows filtered across are kept for the next shape that differs in a few.
                    QRBlurMask(coverage, nullptr, radius, true, false);
                    for (size_t y = 0; y < height; ++y)
                        std::memcpy(&entry.rows[y * width], coverage.Row(int32(y)), width);
                    QRBlurMask(coverage, nullptr, radius, false, true);
                }
            } catch (...) {
                for (size_t y = 0; y < height; ++y)
                    std::memcpy(coverage.Row(int32(y)), &fPlain[y * width], width);
                throw;
            }
        };
        if (near < fEntries.size())
            from = &fEntries[near];
        if (fEntries.size() == kEntries) {
            entry = std::move(fEntries.back());
            fEntries.pop_back();
            // The entry that leaves keeps its bytes until the new blur is written into them.
            if (near == kEntries - 1)
                from = &entry;
        }
        try {
            entry.blurred.resize(width * height);
            entry.rows.resize(width * height);
        } catch (const TQRException&) {
            keep = false;
        }
        blurOnce();
        if (!keep)
            return;
        for (size_t y = 0; y < height; ++y)
            std::memcpy(&entry.blurred[y * width], coverage.Row(int32(y)), width);
        entry.radius = radius;
        entry.width = width;
        entry.plain.swap(fPlain);
        fEntries.insert(fEntries.begin(), std::move(entry));
    }

private:
    static constexpr size_t kEntries = 4;
    static constexpr size_t kMaxBytes = 4 << 20;
    struct TEntry {
        int32 radius = 0;
        size_t width = 0;
        std::vector<uint8> plain;
        std::vector<uint8> rows; // plain filtered across
        std::vector<uint8> blurred;
    };

    // The coverage (held in fPlain too) blurred from a kept shape of its size and radius that
    // differs from it in a few rows, with its rows filtered across (which may be the kept
    // entry's), or false to blur it whole. Every row and every column is filtered on its own:
    // a column whose row-filtered pixels are those of the kept shape comes out as the kept
    // blur's column, to the byte. So the changed rows are filtered across and set against the
    // kept ones to find the columns they change, and only those are filtered down.
    bool BlurNear(TQRPixelMap& coverage, int32 radius, const TEntry& kept, std::vector<uint8>& rowsOut)
    {
        const size_t width = size_t(coverage.width);
        const int32 height = coverage.height;
        std::vector<int32> changed;
        for (int32 y = 0; y < height; ++y)
            if (std::memcmp(&fPlain[size_t(y) * width], &kept.plain[size_t(y) * width], width) != 0)
                changed.push_back(y);
        if (changed.empty() || changed.size() > size_t(height) / 2)
            return false;
        const int32 rows = int32(changed.size());
        std::vector<uint8> lines(size_t(rows) * width);
        for (int32 i = 0; i < rows; ++i)
            std::memcpy(&lines[size_t(i) * width], &fPlain[size_t(changed[size_t(i)]) * width], width);
        TQRPixelMap fresh = coverage;
        fresh.data = lines.data();
        fresh.rowBytes = int32(width);
        fresh.height = rows;
        fresh.topDown = 1;
        QRBlurMask(fresh, nullptr, radius, true, false);
        size_t left = width, right = 0;
        for (int32 i = 0; i < rows; ++i) {
            const uint8* old = &kept.rows[size_t(changed[size_t(i)]) * width];
            const uint8* now = fresh.Row(i);
            size_t x = 0;
            while (x < left && old[x] == now[x])
                ++x;
            left = std::min(left, x);
            size_t end = width;
            while (end > right && old[end - 1] == now[end - 1])
                --end;
            right = std::max(right, end);
        }
        if (left < right && 4 * (right - left) > 3 * width)
            return false;
        if (&rowsOut != &kept.rows)
            std::memcpy(rowsOut.data(), kept.rows.data(), rowsOut.size());
        for (int32 i = 0; i < rows; ++i)
            std::memcpy(&rowsOut[size_t(changed[size_t(i)]) * width], fresh.Row(i), width);
        if (left >= right) {
            for (int32 y = 0; y < height; ++y)
                std::memcpy(coverage.Row(y), &kept.blurred[size_t(y) * width], width);
            return true;
        }
        TQRPixelMap across = fresh;
        across.data = rowsOut.data() + left;
        across.width = int32(right - left);
        across.height = height;
        TQRPixelMap columns = coverage;
        columns.data += left;
        columns.width = across.width;
        QRBlurMask(columns, &across, radius, false, true);
        for (int32 y = 0; y < height; ++y) {
            uint8* row = coverage.Row(y);
            const uint8* blurred = &kept.blurred[size_t(y) * width];
            std::memcpy(row, blurred, left);
            std::memcpy(row + right, blurred + right, width - right);
        }
        return true;
    }
    std::mutex fMutex;
    std::vector<TEntry> fEntries;
    std::vector<uint8> fPlain;
};

// False, the coverage not blurred, without memory for the blur itself.
bool BlurShadow(TQRPixelMap& coverage, int32 radius) noexcept
{
    static TShadowCache cache;
    try {
        cache.Blur(coverage, radius);
        return true;
    } catch (const TQRException&) {
    }
    // Without memory for the cache the mask is blurred as it is.
    try {
        QRBlurMask(coverage, nullptr, radius, true, true);
        return true;
    } catch (const TQRException&) {
        return false;
    }
}

// The mask blurred, or released and null.
TQROffscreen* Blurred(TQROffscreen* mask, int32 radius) noexcept
{
    if (BlurShadow(*mask->GetPixelMap(), radius))
        return mask;
    mask->Release();
    return nullptr;
}

// A mask only read by the filter that made it needs no bitmap of the system's.
TQROffscreen* ShadowMaskOf(const TQRPixelMap* map, const TQRRect* rect, int32 radius, bool dibSection)
{
    if (radius < 1 || !map || !map->valid || !map->data || (map->depth != 32 && map->depth != 8))
        return nullptr;
    const TQRRect source = rect ? *rect : map->Bounds();
    TQRRect inside;
    TQROffscreen* mask = NewShadowMask(source.Width(), source.Height(), radius, map->topDown != 0, inside, dibSection);
    if (!mask)
        return nullptr;
    TQRPixelMap& coverage = *mask->GetPixelMap();
    TQRBlitter blitter;
    if (map->depth == 32)
        blitter.ExtractAlpha(coverage, &inside, *map, &source);
    else
        blitter.PaintMask8(coverage, &inside, *map, &source, 255);
    return Blurred(mask, radius);
}

} // namespace

TQROffscreen* QRCreateShadowMask(const TQRPixelMap* map, const TQRRect* rect, int32 radius)
{
    return ShadowMaskOf(map, rect, radius, true);
}

TQROffscreen* QRCreateRectShadowMask(int32 width, int32 height, const TQRRect& opaque, int32 radius, bool topDown,
                                     const std::vector<TQRPictureBand>& bands)
{
    TQRRect inside;
    TQROffscreen* mask = radius < 1 ? nullptr : NewShadowMask(width, height, radius, topDown, inside);
    if (!mask)
        return nullptr;
    TQRPixelMap& coverage = *mask->GetPixelMap();
    const TQRRect picture = {0, 0, width, height};
    TQRRect block = opaque;
    if (block.Intersect(picture)) {
        block.Offset(inside.left, inside.top);
        for (int32 y = block.top; y < block.bottom; ++y)
            std::memset(coverage.Row(y) + block.left, 0xFF, size_t(block.Width()));
    }
    TQRBlitter blitter;
    for (const TQRPictureBand& band : bands) {
        const TQRPixelMap* pixels = band.pixels;
        if (!pixels || !pixels->valid || pixels->depth != 32 || pixels->width != band.rect.Width() ||
            pixels->height != band.rect.Height() || !picture.ContainsRect(band.rect))
            continue;
        TQRRect target = band.rect;
        target.Offset(inside.left, inside.top);
        blitter.ExtractAlpha(coverage, &target, *pixels, nullptr);
    }
    return Blurred(mask, radius);
}

TQROffscreen* QRCreateShadowImage(const TQRPixelMap* map, const TQRRect* rect, int32 radius, const TQRRGB48& color,
                                  const uint8* alphas)
{
    TQROffscreen* mask = ShadowMaskOf(map, rect, radius, false);
    if (!mask)
        return nullptr;
    TQROffscreen* shadow = NewOffscreen(mask->GetWidth(), mask->GetHeight(), 32, true);
    if (shadow) {
        // The colour painted through the mask over clear pixels: a byte m weighs m, but 255
        // weighs 256, so that over alpha 0 it leaves 255 m >> 8 below 255 and 255 at 255.
        const uint32 rgb = QRPixelOfRGB48(color, 0);
        uint32 pixelOf[256];
        for (uint32 m = 0; m < 256; ++m) {
            const uint32 alpha = m == 255 ? 255 : (255 * m) >> 8;
            pixelOf[m] = uint32(alphas ? alphas[alpha] : alpha) << 24 | rgb;
        }
        const TQRPixelMap& coverage = *mask->GetPixelMap();
        TQRPixelMap& pixels = *shadow->GetPixelMap();
        // A blurred mask is blank a few pixels away from its shape: blank runs are filled.
        const int32 width = pixels.width;
        for (int32 y = 0; y < pixels.height; ++y) {
            const uint8* from = coverage.Row(y);
            uint32* to = pixels.Row32(y);
            int32 x = 0;
            for (; x + 8 <= width; x += 8) {
                uint64 bytes;
                std::memcpy(&bytes, from + x, sizeof bytes);
                if (bytes == 0)
                    std::fill_n(to + x, 8, pixelOf[0]);
                else
                    for (int32 k = x; k < x + 8; ++k)
                        to[k] = pixelOf[from[k]];
            }
            for (; x < width; ++x)
                to[x] = pixelOf[from[x]];
        }
    }
    mask->Release();
    return shadow;
}

TQROffscreen* QRCreateShadowImage(TQROffscreenBase& offscreen, const TQRRect* rect, int32 radius,
                                  const TQRRGB48& color, const uint8* alphas)
{
    return QRCreateShadowImage(offscreen.GetPixelMap(), rect, radius, color, alphas);
}
