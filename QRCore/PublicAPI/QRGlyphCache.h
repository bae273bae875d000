// Glyph caches: per font object, each character's outline as a tree of contours with its
// advance and bounds, and antialiased coverage bitmaps of glyphs per size and sub-pixel phase
// in a bounded least-recently-used pool. The native code page is single-byte, so a cache holds
// one record per byte value.
#pragma once

#include "QRFixed.h"
#include "QRFont.h"
#include "QRPath.h"
#include "QRPixelMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

class TQRFontSpec;
class TQRGlyphCache;
struct TQRGlyphSize;

// One coverage bitmap of the pool: a byte per pixel, rows top-down, each row padded with
// empty bytes to a multiple of 8 that leaves room for 8 bytes from any column.
struct TQRGlyphBitmap {
    static constexpr int32 kRowAlign = 8;

    TQRGlyphBitmap* older;   // pool links, least recently used first
    TQRGlyphBitmap* newer;
    TQRGlyphSize* owner;     // the size record whose slot holds it
    int32 phase;
    TQRRect bounds;          // pixels, relative to the pen
    int32 rowBytes;
    int32 capacity;          // bytes, a multiple of 16
    uint8* Bytes() { return reinterpret_cast<uint8*>(this + 1); }
    // The bitmap as an 8-bit coverage map.
    void GetPixelMap(TQRPixelMap& out);
};

// The bitmaps of one glyph at one size, a slot per sub-pixel phase.
struct TQRGlyphSize {
    TQRGlyphSize* next;
    TQRFixed size;
    TQRGlyphBitmap* slots[8];
};

struct TQRGlyph {
    bool loaded = false;
    // Its children are the glyph's top-level contours (holes and islands nested below them),
    // in em units with y growing downward.
    TQRPath contours;
    TQRFixed advanceX = 0;  // em units: the size multiplies them
    TQRFixed advanceY = 0;
    TQRFixedRect bounds = {0, 0, -1, -1};
    TQRGlyphSize* sizes = nullptr;
};

// A glyph of a run: its code and its pen (16.16, the target's pixels, at the baseline origin).
struct TQRGlyphPlace {
    uint16 code;
    TQRFixedPoint pen;
};

// {contour list, advance x, advance y}; all zero for a missing glyph.
struct TQRGlyphMetrics {
    const TQRPath* contours = nullptr;
    TQRFixed advanceX = 0;
    TQRFixed advanceY = 0;
};

// The pen moved by size x advance (16.16 each, truncated toward zero), held to the int32 range.
// While the product is exact in a double as well, which takes in every glyph advance and any
// short run of them, the sum is done in 64 bits; beyond that in a double, as always.
inline TQRFixed QRAdvancedPen(TQRFixed pen, TQRFixed size, int64 advance)
{
    constexpr int64 kExact = int64(1) << 22;
    if (advance > -kExact && advance < kExact)
        return TQRFixed(std::clamp<int64>(int64(pen) + int64(size) * advance / 65536, std::numeric_limits<int32>::min(),
                                          std::numeric_limits<int32>::max()));
    return QRSaturateIntegral<int32>(double(pen) + std::trunc(double(size) * double(advance) / 65536.0));
}

// The sub-pixel positions of glyph bitmaps at a size (16.16): 8 up to 10 points, 4 up to 16, 2
// up to 22, then 1; answered as the shift (log2 of the count).
int32 QRGlyphPhaseShift(TQRFixed size) noexcept;

// Above this many pixels to the em glyphs are filled from their outlines, not cached.
constexpr TQRFixed kQRLargestCachedGlyphSize = 256 << 16;

class TQRGlyphCache {
public:
    static constexpr int32 kDefaultPoolLimit = 1000;
    // Bytes the pool may hold besides its count limit, and the largest single bitmap.
    static constexpr int64 kPoolByteLimit = 32 << 20;
    static constexpr int32 kBitmapByteLimit = 1 << 20;

    explicit TQRGlyphCache(TQRFont& font, int32 poolLimit = kDefaultPoolLimit);
    ~TQRGlyphCache();
    TQRGlyphCache(const TQRGlyphCache&) = delete;
    TQRGlyphCache& operator=(const TQRGlyphCache&) = delete;

    TQRFont& Font() const noexcept { return *fFont.Get(); }

    // The record, loaded on first use; null when loading failed (it is tried again next time).
    // Inline: runs of text ask for every character's record more than once.
    TQRGlyph* Glyph(uint16 code)
    {
        if (code <= 0xFF && fGlyphs[code].loaded)
            return &fGlyphs[code];
        return LoadedGlyph(code);
    }
    // The advance along x (em units) of a loaded glyph from a packed table, else through its
    // record; 0 for a missing glyph. Runs measure and place every character, and the records
    // lie two cache lines apart each.
    TQRFixed AdvanceX(uint16 code)
    {
        if (code <= 0xFF && fAdvancesX[code] != kUnknownAdvance)
            return fAdvancesX[code];
        const TQRGlyph* glyph = Glyph(code);
        return glyph ? glyph->advanceX : 0;
    }
    void Metrics(uint16 code, TQRGlyphMetrics& out)
    {
        const TQRGlyph* glyph = Glyph(code);
        out = glyph ? TQRGlyphMetrics{&glyph->contours, glyph->advanceX, glyph->advanceY} : TQRGlyphMetrics{};
    }
    // The coverage bitmap of a glyph at a size for a 16.16 pen x, and the pixel column the
    // bitmap's bounds are relative to. Null for a missing glyph, a size above the cached range
    // or a bitmap that cannot be had.
    TQRGlyphBitmap* Bitmap(uint16 code, TQRFixed size, TQRFixed penX, int32& pixelX);

    // Draws one glyph with the pen (16.16, in the target's pixels) at its baseline origin and
    // moves the pen by the advance. Space only moves the pen; a missing glyph draws nothing
    // and does not move it. Clipped to clip (when given) and the target.
    void DrawGlyph(TQRPixelMap& target, uint16 code, TQRFixed size, TQRFixedPoint& pen, uint32 colour, TQRFixed opacity,
                   int32 blendKind, const TQRRect* clip);
    // Upright glyphs at their pens, in order, as DrawGlyph draws each (the pens stay): the
    // clip, the size's bitmaps and the blending are set up once for them all.
    void DrawGlyphs(TQRPixelMap& target, const TQRGlyphPlace* places, int32 count, TQRFixed size, uint32 colour,
                    TQRFixed opacity, int32 blendKind, const TQRRect* clip);
    // The glyph's outline filled through a matrix that maps em units to the target's pixels.
    void FillGlyph(TQRPixelMap& target, uint16 code, const TQRFixedMatrix& matrix, uint32 colour, TQRFixed opacity,
                   int32 blendKind, const TQRRect& clip);

    int32 PoolCount() const noexcept { return fPoolCount; }

    // The cache list's links.
    TQRGlyphCache* next = nullptr;

private:
    TQRGlyph* LoadedGlyph(uint16 code);
    bool LoadGlyph(TQRGlyph& glyph, uint16 code);
    TQRGlyphBitmap* Bitmap(TQRGlyph& glyph, TQRFixed size, TQRFixed penX, int32& pixelX);
    // The glyph's record of a size, made on first use; null when it cannot be had.
    TQRGlyphSize* SizeRecord(TQRGlyph& glyph, TQRFixed size);
    TQRGlyphBitmap* Render(TQRGlyph& glyph, TQRGlyphSize& sizeRecord, int32 phase, int32 shift);
    TQRGlyphBitmap* TakeNode(int32 need);
    void Unlink(TQRGlyphBitmap* node);
    void AppendNewest(TQRGlyphBitmap* node);
    void FreeNode(TQRGlyphBitmap* node);
    void FreeSizes(TQRGlyph& glyph);

    // The size records of every glyph at one size, filled as they are asked for: a run finds
    // each glyph's record without going through the glyph. Records live as long as the cache.
    struct TSizeTable {
        TQRFixed size = 0;
        TQRGlyphSize* records[256] = {};
    };
    TSizeTable& SizeTable(TQRFixed size) noexcept;
    // The bitmap of a glyph at the table's size and a phase, its size record made and the
    // bitmap rendered where the table lacks them.
    TQRGlyphBitmap* FirstBitmap(TSizeTable& table, uint16 code, TQRFixed size, int32 phase, int32 shift);

    TQRFontPtr fFont;
    int32 fPoolLimit;
    TQRGlyph fGlyphs[256];
    // Each loaded glyph's advanceX; this value until then (a glyph whose advance is this value
    // is always read from its record).
    static constexpr TQRFixed kUnknownAdvance = std::numeric_limits<TQRFixed>::min();
    TQRFixed fAdvancesX[256];
    // Text is drawn in a size or two at a time.
    TSizeTable fSizeTables[2];
    int32 fNextSizeTable = 0;
    TQRGlyphBitmap* fOldest = nullptr;
    TQRGlyphBitmap* fNewest = nullptr;
    int32 fPoolCount = 0;
    int64 fPoolBytes = 0;
};

// The caches of the process.
namespace QRGlyphCacheList {
// The cache of the font object the font list hands out for the spec (name, any kind, style),
// made on first use; null when the list hands out none. Caches live until Free.
TQRGlyphCache* CacheFor(const TQRFontSpec& spec);
void Free();
// Counts the frees: a cache handed out before the count moved is gone.
uint32 Frees() noexcept;
} // namespace QRGlyphCacheList
