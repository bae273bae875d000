#include "QRComposite.h"
#include "QRFontSpec.h"
#include "QRGlyphCache.h"
#include "QRMemMgr.h"

#include "FontTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr TQRFixed Fixed(double v)
{
    return TQRFixed(v * 65536.0 + (v >= 0 ? 0.5 : -0.5));
}

// A 32-bit buffer of one colour.
struct TCanvas {
    std::vector<uint32> pixels;
    TQRPixelMap map;

    TCanvas(int32 width, int32 height, uint32 fill = 0xFFFFFFFF) : pixels(size_t(width) * size_t(height), fill)
    {
        map.Set(pixels.data(), width * 4, width, height, 32, 32, 4, true, kQRPixelFormatPlain);
    }
    int32 Changed(uint32 fill = 0xFFFFFFFF) const
    {
        int32 n = 0;
        for (uint32 p : pixels)
            n += p != fill;
        return n;
    }
};

// Pixels and colours of every value, the same on each run.
struct TRandom {
    uint32 seed;
    uint32 operator()()
    {
        seed = seed * 1103515245 + 12345;
        return seed;
    }
};

class QRGlyphCacheTest : public TQRFontListFixture {
protected:
    void SetUp() override
    {
        TQRFontListFixture::SetUp();
        fFont = LoadFont(kSansPath);
        ASSERT_TRUE(fFont);
    }
    void TearDown() override
    {
        QRGlyphCacheList::Free();
        TQRFontListFixture::TearDown();
    }

    TQRFontPtr fFont;
};

// FreeType's rendering of an outline already loaded in the face's glyph slot, scaled by
// scale, with the pen at (penX, baseline) of a width x height coverage buffer (rows top-down).
std::vector<uint8> FreeTypeCoverage(FT_Library library, FT_Face face, double scale, int32 penX, int32 baseline,
                                    int32 width, int32 height)
{
    std::vector<uint8> coverage(size_t(width) * size_t(height), 0);
    FT_Outline& outline = face->glyph->outline;
    const FT_Matrix m = {FT_Fixed(scale * 65536), 0, 0, FT_Fixed(scale * 65536)};
    FT_Outline_Transform(&outline, &m);
    FT_Outline_Translate(&outline, penX * 64, (height - baseline) * 64);
    FT_Bitmap bitmap{};
    bitmap.rows = unsigned(height);
    bitmap.width = unsigned(width);
    bitmap.pitch = width;
    bitmap.buffer = coverage.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    EXPECT_EQ(FT_Outline_Get_Bitmap(library, &outline, &bitmap), 0);
    return coverage;
}

// Our glyph bitmap placed in the same kind of buffer.
std::vector<uint8> CacheCoverage(TQRGlyphCache& cache, uint16 code, TQRFixed size, int32 penX, int32 baseline,
                                 int32 width, int32 height)
{
    std::vector<uint8> coverage(size_t(width) * size_t(height), 0);
    int32 pixelX = 0;
    TQRGlyphBitmap* bitmap = cache.Bitmap(code, size, penX << 16, pixelX);
    if (!bitmap)
        return coverage;
    for (int32 y = bitmap->bounds.top; y < bitmap->bounds.bottom; ++y)
        for (int32 x = bitmap->bounds.left; x < bitmap->bounds.right; ++x) {
            const int32 cx = pixelX + x, cy = baseline + y;
            if (cx >= 0 && cy >= 0 && cx < width && cy < height)
                coverage[size_t(cy * width + cx)] =
                    bitmap->Bytes()[(y - bitmap->bounds.top) * bitmap->rowBytes + (x - bitmap->bounds.left)];
        }
    return coverage;
}

} // namespace

TEST(QRGlyphPhases, FinerPhasesAtSmallerSizesWithInclusiveBounds)
{
    const std::pair<double, int32> cases[] = {{1, 3},  {10, 3}, {10.0001, 2}, {16, 2},
                                              {16.0001, 1}, {22, 1}, {22.0001, 0}, {300, 0}};
    for (const auto& [size, shift] : cases)
        EXPECT_EQ(QRGlyphPhaseShift(Fixed(size)), shift) << size;
}

// The pen moves as size x advance / 65536 worked out in a double and truncated, then held to
// the 32-bit range, on both sides of where the 64-bit form takes over.
TEST(QRGlyphAdvance, PenMovesAsTheTruncatedProductHeldToTheRange)
{
    constexpr int32 kMin = std::numeric_limits<int32>::min(), kMax = std::numeric_limits<int32>::max();
    constexpr int64 kEdge = int64(1) << 22;
    const int32 pens[] = {0, 5 << 16, -7, kMin, kMax};
    const int32 sizes[] = {10 << 16, 0x7FFF0000, kMin, 3, -(12 << 16)};
    const int64 advances[] = {0, 40000, -40001, kEdge - 1, 1 - kEdge, kEdge, -kEdge, int64(1) << 40, kMax};
    for (const int32 pen : pens)
        for (const int32 size : sizes)
            for (const int64 advance : advances) {
                const double exact = double(pen) + std::trunc(double(size) * double(advance) / 65536.0);
                const int32 expected = exact >= kMax ? kMax : exact <= kMin ? kMin : int32(exact);
                EXPECT_EQ(QRAdvancedPen(pen, size, advance), expected) << pen << " " << size << " " << advance;
            }
}

TEST_F(QRGlyphCacheTest, PenPositionsGivePixelAndPhase)
{
    TQRGlyphCache cache(*fFont.Get());
    struct TCase {
        double size;
        double pen;
        int32 pixel;
        int32 phase;
    };
    // 5.3 x 8 = 42.4 -> 42: pixel 5, phase 2 of 8; 5.3 x 4 = 21.2 -> 21: phase 1 of 4.
    const TCase cases[] = {{10, 5.3, 5, 2}, {10.0001, 5.3, 5, 1}, {30, 5.3, 5, 0}, {30, 5.6, 6, 0}, {10, -0.3, -1, 6}};
    for (const TCase& c : cases) {
        int32 pixelX = 0;
        TQRGlyphBitmap* bitmap = cache.Bitmap('o', Fixed(c.size), Fixed(c.pen), pixelX);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(pixelX, c.pixel) << c.size << " " << c.pen;
        EXPECT_EQ(bitmap->phase, c.phase) << c.size << " " << c.pen;
        // A hit hands out the same bitmap.
        EXPECT_EQ(cache.Bitmap('o', Fixed(c.size), Fixed(c.pen), pixelX), bitmap);
    }
}

TEST_F(QRGlyphCacheTest, AFullPoolHandsOnTheOldestNodeThatIsLargeEnough)
{
    TQRGlyphCache cache(*fFont.Get(), 4);
    int32 pixelX;
    const TQRFixed size = Fixed(30);
    // 'W' needs the most bytes, '.' the fewest.
    TQRGlyphBitmap* w = cache.Bitmap('W', size, 0, pixelX);
    TQRGlyphBitmap* dot = cache.Bitmap('.', size, 0, pixelX);
    cache.Bitmap('i', size, 0, pixelX);
    cache.Bitmap('l', size, 0, pixelX);
    ASSERT_TRUE(w && dot);
    EXPECT_EQ(cache.PoolCount(), 4);
    // The oldest node ('W') is large enough for 'M': it changes hands.
    TQRGlyphBitmap* m = cache.Bitmap('M', size, 0, pixelX);
    EXPECT_EQ(m, w);
    EXPECT_EQ(cache.PoolCount(), 4);
    // 'W' is rendered again on its next use; '.' is too small to take it, so the oldest node
    // that fits is taken from further on ('i' here, rendered before 'l').
    TQRGlyphBitmap* again = cache.Bitmap('W', size, 0, pixelX);
    ASSERT_TRUE(again);
    EXPECT_NE(again, dot);
    EXPECT_EQ(cache.PoolCount(), 4);
    EXPECT_EQ(cache.Bitmap('.', size, 0, pixelX), dot);

    // When no node is large enough the oldest is freed for a new one.
    TQRGlyphCache small(*fFont.Get(), 2);
    small.Bitmap('.', size, 0, pixelX);
    small.Bitmap(',', size, 0, pixelX);
    EXPECT_TRUE(small.Bitmap('W', size, 0, pixelX));
    EXPECT_EQ(small.PoolCount(), 2);
}

TEST_F(QRGlyphCacheTest, AFailedLoadIsTriedAgain)
{
    TQRGlyphCache cache(*fFont.Get());
    QRMemMgr::FailAllocation(1, true);
    TQRGlyph* failed = cache.Glyph('A');
    QRMemMgr::FailAllocation(0);
    EXPECT_EQ(failed, nullptr);
    TQRGlyphMetrics metrics;
    TQRGlyph* glyph = cache.Glyph('A');
    ASSERT_TRUE(glyph);
    cache.Metrics('A', metrics);
    EXPECT_EQ(metrics.contours, &glyph->contours);
    EXPECT_NE(metrics.contours->FirstChild(), nullptr);

    // The advance too: none while the load fails, the glyph's once it is loaded.
    QRMemMgr::FailAllocation(1, true);
    const TQRFixed failedAdvance = cache.AdvanceX('B');
    QRMemMgr::FailAllocation(0);
    EXPECT_EQ(failedAdvance, 0);
    const TQRFixed advance = cache.AdvanceX('B');
    ASSERT_TRUE(cache.Glyph('B'));
    EXPECT_EQ(advance, cache.Glyph('B')->advanceX);
    EXPECT_NE(advance, 0);
}

// Glyphs with holes nest their contours: an allocation failing at any step of the load leaves
// nothing half-built behind (the sanitizer runs see a contour lost), and the next load gives
// what a cache that never failed gives.
TEST_F(QRGlyphCacheTest, ALoadFailingAtEveryStepLosesNothingAndLoadsAsNew)
{
    TQRGlyphCache fresh(*fFont.Get());
    for (const uint16 code : {uint16('B'), uint16('8'), uint16('@')}) {
        const TQRGlyph* expected = fresh.Glyph(code);
        ASSERT_TRUE(expected) << code;
        for (uint32 nth = 1; nth < 200; ++nth) {
            TQRGlyphCache cache(*fFont.Get());
            QRMemMgr::FailAllocation(nth);
            const TQRGlyph* first = cache.Glyph(code);
            QRMemMgr::FailAllocation(0);
            const TQRGlyph* glyph = first ? first : cache.Glyph(code);
            ASSERT_TRUE(glyph) << code << " failing at " << nth;
            EXPECT_EQ(glyph->advanceX, expected->advanceX) << code << " failing at " << nth;
            EXPECT_EQ(glyph->bounds.left, expected->bounds.left) << code << " failing at " << nth;
            EXPECT_EQ(glyph->bounds.bottom, expected->bounds.bottom) << code << " failing at " << nth;
        }
    }
}

// Runs take advances from a table of their own: every code gives its record's, before its glyph
// is loaded and after, and codes without a glyph give none.
TEST_F(QRGlyphCacheTest, AdvancesAreTheGlyphRecordsOwn)
{
    TQRGlyphCache cache(*fFont.Get());
    for (uint16 code = 0; code <= 0x100; ++code) {
        const TQRFixed first = cache.AdvanceX(code);
        const TQRGlyph* glyph = cache.Glyph(code);
        const TQRFixed expected = glyph ? glyph->advanceX : 0;
        EXPECT_EQ(first, expected) << code;
        EXPECT_EQ(cache.AdvanceX(code), expected) << code << ", asked again";
    }
}

TEST_F(QRGlyphCacheTest, GlyphsAreInEmUnitsWithHolesNested)
{
    TQRGlyphCache cache(*fFont.Get());
    TQRGlyph* h = cache.Glyph('H');
    ASSERT_TRUE(h);
    // Cap height 1493 / 2048 above the baseline, y growing downward.
    EXPECT_NEAR(h->bounds.top / 65536.0, -0.729, 0.01);
    EXPECT_NEAR(h->bounds.bottom / 65536.0, 0, 0.001);
    EXPECT_NEAR(h->advanceX / 65536.0, 1540.0 / 2048, 0.5 / 68);
    EXPECT_EQ(h->advanceY, 0);

    // 'B' has one outer contour holding two holes, turned the other way.
    TQRGlyph* b = cache.Glyph('B');
    ASSERT_TRUE(b);
    const TQRPath* outer = b->contours.FirstChild();
    ASSERT_TRUE(outer);
    EXPECT_EQ(b->contours.NextChild(outer), nullptr);
    int32 holes = 0;
    for (const TQRPath* hole = outer->FirstChild(); hole; hole = outer->NextChild(hole)) {
        ++holes;
        EXPECT_NE(hole->Orientation(), outer->Orientation());
        EXPECT_EQ(hole->FirstChild(), nullptr);
    }
    EXPECT_EQ(holes, 2);

    // Codes beyond a byte have no glyph.
    TQRGlyphMetrics metrics{&h->contours, 1, 1};
    cache.Metrics(0x100, metrics);
    EXPECT_EQ(metrics.contours, nullptr);
    EXPECT_EQ(metrics.advanceX, 0);
}

TEST_F(QRGlyphCacheTest, DrawingAGlyphMovesThePenByItsAdvance)
{
    TQRGlyphCache cache(*fFont.Get());
    const TQRFixed size = Fixed(16);
    struct TCase {
        uint16 code;
        bool draws;
    };
    // Space only moves the pen; a carriage return has no glyph in this font, so it neither
    // draws nor moves, and a byte without a code point is the same.
    const TCase cases[] = {{'A', true}, {' ', false}, {13, false}, {0x81, false}, {0x85, true}};
    for (const TCase& c : cases) {
        TCanvas canvas(40, 30);
        TQRFixedPoint pen = {Fixed(4.25), Fixed(20)};
        cache.DrawGlyph(canvas.map, c.code, size, pen, 0x000000, 0x10000, kQRBlendNormal, nullptr);
        EXPECT_EQ(canvas.Changed() > 0, c.draws) << c.code;
        const TQRGlyph* glyph = cache.Glyph(c.code);
        ASSERT_TRUE(glyph);
        EXPECT_EQ(pen.x - Fixed(4.25), TQRFixed(std::trunc(double(size) * glyph->advanceX / 65536.0))) << c.code;
        EXPECT_EQ(pen.y, Fixed(20));
    }
}

// Plain text takes a path of its own; it gives what the compositing of a coverage span gives,
// for every pixel value under every coverage.
TEST_F(QRGlyphCacheTest, PlainTextBlendsAsMaskCompositingDoes)
{
    TQRGlyphCache cache(*fFont.Get());
    TRandom random{12345};
    for (int32 kind : {kQRBlendNormal, kQRBlendNormalAlpha}) {
        for (const char* text : {"Wg@", "il.", "MH#"}) {
            TCanvas drawn(64, 40), expected(64, 40);
            for (size_t i = 0; i < drawn.pixels.size(); ++i)
                drawn.pixels[i] = expected.pixels[i] = random();
            const uint32 colour = random() & 0xFFFFFF;
            TQRFixedPoint pen = {Fixed(3.3), Fixed(28)};
            for (const char* c = text; *c; ++c) {
                // The expected pixels: the same bitmap, each row through the span compositing.
                int32 pixelX = 0;
                TQRGlyphBitmap* bitmap = cache.Bitmap(uint8(*c), Fixed(18), pen.x, pixelX);
                ASSERT_TRUE(bitmap);
                for (int32 y = 0; y < bitmap->bounds.Height(); ++y)
                    QRCompositeMaskSpan(kind, 0x10000,
                                        expected.map.Row32(28 + bitmap->bounds.top + y) + pixelX + bitmap->bounds.left,
                                        colour, bitmap->Bytes() + y * bitmap->rowBytes, bitmap->bounds.Width());
                cache.DrawGlyph(drawn.map, uint8(*c), Fixed(18), pen, colour, 0x10000, kind, nullptr);
            }
            EXPECT_EQ(drawn.pixels, expected.pixels) << text << " kind " << kind;
        }
    }
}

// A clip that ends inside a glyph leaves the last few pixels of each row short of a block of
// eight: they blend as the span compositing does, and nothing right of the clip changes, at
// every column the clip may end in and at either edge of the target.
TEST_F(QRGlyphCacheTest, RowsCutShortByTheClipBlendAsMaskCompositingDoes)
{
    TQRGlyphCache cache(*fFont.Get());
    TRandom random{977};
    struct TCase {
        char code;
        double size;
        double penX;
    };
    const TCase cases[] = {{'W', 10, 4.6}, {'m', 13, 3.25}, {'@', 18, 2.0}, {'W', 26, 1.5}};
    for (const TCase& c : cases) {
        int32 pixelX = 0;
        TQRGlyphBitmap* bitmap = cache.Bitmap(uint8(c.code), Fixed(c.size), Fixed(c.penX), pixelX);
        ASSERT_TRUE(bitmap);
        const int32 left = pixelX + bitmap->bounds.left, width = bitmap->bounds.Width();
        const int32 baseline = 30;
        for (int32 kind : {kQRBlendNormal, kQRBlendNormalAlpha}) {
            for (int32 right = left + 1; right <= left + width; ++right) {
                for (const bool targetEdge : {false, true}) {
                    SCOPED_TRACE(testing::Message() << c.code << " at " << c.size << ", kind " << kind << ", clip to "
                                                    << right << (targetEdge ? ", the target's edge" : ""));
                    const int32 targetWidth = targetEdge ? right : 48;
                    TCanvas drawn(targetWidth, 40), expected(targetWidth, 40);
                    for (size_t i = 0; i < drawn.pixels.size(); ++i)
                        drawn.pixels[i] = expected.pixels[i] = random();
                    const uint32 colour = random() & 0xFFFFFF;
                    for (int32 y = 0; y < bitmap->bounds.Height(); ++y)
                        QRCompositeMaskSpan(kind, 0x10000, expected.map.Row32(baseline + bitmap->bounds.top + y) + left,
                                            colour, bitmap->Bytes() + y * bitmap->rowBytes, right - left);
                    const TQRRect clip = {0, 0, right, 40};
                    TQRFixedPoint pen = {Fixed(c.penX), Fixed(baseline)};
                    cache.DrawGlyph(drawn.map, uint8(c.code), Fixed(c.size), pen, colour, 0x10000, kind, &clip);
                    ASSERT_EQ(drawn.pixels, expected.pixels);
                }
            }
        }
    }
}

// A cache keeps its glyphs' records of the last sizes drawn at hand: runs that go from size to
// size, back to ones it let go, draw what a cache drawing only that size draws.
TEST_F(QRGlyphCacheTest, RunsAtChangingSizesDrawAsAtOneSize)
{
    TQRGlyphCache changing(*fFont.Get());
    const char* const text = "Wg@il";
    for (double size : {10.0, 13.0, 10.0, 18.0, 13.0, 26.0, 10.0, 18.0}) {
        SCOPED_TRACE(size);
        TQRGlyphCache alone(*fFont.Get());
        TCanvas drawn(96, 40), expected(96, 40);
        TQRFixedPoint pen = {Fixed(2.5), Fixed(30)}, expectedPen = pen;
        for (const char* c = text; *c; ++c) {
            changing.DrawGlyph(drawn.map, uint8(*c), Fixed(size), pen, 0x203040, 0x10000, kQRBlendNormal, nullptr);
            alone.DrawGlyph(expected.map, uint8(*c), Fixed(size), expectedPen, 0x203040, 0x10000, kQRBlendNormal,
                            nullptr);
        }
        EXPECT_GT(drawn.Changed(), 0);
        EXPECT_EQ(drawn.pixels, expected.pixels);
    }
}

TEST_F(QRGlyphCacheTest, DrawingIsClippedToTheClipAndTheTarget)
{
    TQRGlyphCache cache(*fFont.Get());
    TCanvas whole(40, 30);
    TQRFixedPoint pen = {Fixed(2), Fixed(24)};
    cache.DrawGlyph(whole.map, 'M', Fixed(24), pen, 0, 0x10000, kQRBlendNormal, nullptr);
    TCanvas clipped(40, 30);
    pen = {Fixed(2), Fixed(24)};
    const TQRRect clip = {0, 0, 10, 30};
    cache.DrawGlyph(clipped.map, 'M', Fixed(24), pen, 0, 0x10000, kQRBlendNormal, &clip);
    for (int32 y = 0; y < 30; ++y)
        for (int32 x = 0; x < 40; ++x)
            EXPECT_EQ(clipped.pixels[size_t(y * 40 + x)], x < 10 ? whole.pixels[size_t(y * 40 + x)] : 0xFFFFFFFFu);
    // Half off the target's edges.
    for (const TQRFixedPoint start : {TQRFixedPoint{Fixed(-10), Fixed(10)}, TQRFixedPoint{Fixed(30), Fixed(40)}}) {
        TCanvas edge(40, 30);
        pen = start;
        cache.DrawGlyph(edge.map, 'M', Fixed(24), pen, 0, 0x10000, kQRBlendNormal, nullptr);
    }
}

// A target whose rows run bottom-up gets the rows a top-down one gets, in its own order, for
// runs of both plain kinds and the composited one, cut by a clip and by the target's edges.
TEST_F(QRGlyphCacheTest, BottomUpTargetsGetTheRowsOfTopDownOnes)
{
    const char* const text = "Wg@ il._Mj";
    constexpr int32 kWidth = 70, kHeight = 30;
    const TQRRect clips[] = {{0, 0, kWidth, kHeight}, {5, 9, 51, 26}};
    for (int32 kind : {kQRBlendNormal, kQRBlendNormalAlpha, kQRBlendMultiply}) {
        for (const TQRRect& clip : clips) {
            for (int32 top : {24, 12, 33}) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " clip left " << clip.left << " top " << top);
                TQRGlyphCache cache(*fFont.Get());
                std::vector<TQRGlyphPlace> places;
                TQRFixed x = Fixed(-2.4);
                for (const char* c = text; *c; ++c, x += Fixed(6.3))
                    places.push_back({uint16(uint8(*c)), {x, Fixed(top) + Fixed(0.4)}});
                TRandom random{uint32(kind * 31 + top)};
                TCanvas downward(kWidth, kHeight), upward(kWidth, kHeight);
                for (int32 y = 0; y < kHeight; ++y)
                    for (int32 px = 0; px < kWidth; ++px)
                        downward.pixels[size_t(y * kWidth + px)] =
                            upward.pixels[size_t((kHeight - 1 - y) * kWidth + px)] = random();
                upward.map.Set(upward.pixels.data(), kWidth * 4, kWidth, kHeight, 32, 32, 4, false,
                               kQRPixelFormatPlain);
                const uint32 colour = random() & 0xFFFFFF;
                const std::vector<uint32> before = downward.pixels;
                for (TCanvas* target : {&downward, &upward})
                    cache.DrawGlyphs(target->map, places.data(), int32(places.size()), Fixed(13), colour, 0x10000,
                                     kind, &clip);
                EXPECT_NE(downward.pixels, before);
                for (int32 y = 0; y < kHeight; ++y)
                    for (int32 px = 0; px < kWidth; ++px)
                        ASSERT_EQ(upward.pixels[size_t((kHeight - 1 - y) * kWidth + px)],
                                  downward.pixels[size_t(y * kWidth + px)])
                            << px << "," << y;
            }
        }
    }
}

TEST_F(QRGlyphCacheTest, HugeAndNonsenseSizesDrawWithinBounds)
{
    TQRGlyphCache cache(*fFont.Get());
    for (double size : {0.0, -10.0, 255.0, 257.0, 2000.0, 32767.0}) {
        TCanvas canvas(64, 64);
        TQRFixedPoint pen = {Fixed(-3), Fixed(60)};
        cache.DrawGlyph(canvas.map, 'W', Fixed(size), pen, 0, 0x10000, kQRBlendNormal, nullptr);
        if (size > 0 && size < 1000) {
            EXPECT_GT(canvas.Changed(), 0) << size;
        }
        pen = {0x7FFF0000, 0x7FFF0000};
        cache.DrawGlyph(canvas.map, 'W', Fixed(size), pen, 0, 0x10000, kQRBlendNormal, nullptr);
    }
}

// The same hinted outline through FreeType's rasteriser and through the cache's scan
// converter: every glyph at two sizes and both whole-pixel positions agree closely.
TEST_F(QRGlyphCacheTest, BitmapsMatchFreeTypesRasteriser)
{
    FT_Library library;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, kSansPath.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Set_Char_Size(face, 0, 68 * 64, 72, 72), 0);
    TQRGlyphCache cache(*fFont.Get());
    constexpr int32 kWidth = 48, kHeight = 48, kPen = 8, kBaseline = 36;
    for (double size : {10.0, 16.0, 24.0}) {
        for (uint16 c = 33; c < 127; ++c) {
            ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_NO_BITMAP), 0);
            const std::vector<uint8> theirs =
                FreeTypeCoverage(library, face, size / 68, kPen, kBaseline, kWidth, kHeight);
            const std::vector<uint8> ours = CacheCoverage(cache, c, Fixed(size), kPen, kBaseline, kWidth, kHeight);
            int64 sumTheirs = 0, sumOurs = 0;
            int32 worst = 0;
            for (size_t i = 0; i < ours.size(); ++i) {
                sumTheirs += theirs[i];
                sumOurs += ours[i];
                worst = std::max(worst, std::abs(int32(theirs[i]) - int32(ours[i])));
            }
            EXPECT_GT(sumTheirs, 0) << char(c);
            EXPECT_LE(worst, 24) << char(c) << " at " << size;
            EXPECT_NEAR(double(sumOurs), double(sumTheirs), 0.02 * double(sumTheirs) + 255) << char(c) << " at " << size;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST_F(QRGlyphCacheTest, CachesFollowTheFontTheListHandsOut)
{
    TQRFontSpec plain, italic, unknown, bold;
    plain.InitNamed(TQRString63("DejaVu Sans"), 12, 0);
    italic.InitNamed(TQRString63("DejaVu Sans"), 12, kQRStyleItalic);
    unknown.InitNamed(TQRString63("No Such Font"), 12, 0);
    bold.InitNamed(TQRString63("dejavu sans"), 72, kQRStyleBold);
    TQRGlyphCache* a = QRGlyphCacheList::CacheFor(plain);
    TQRGlyphCache* b = QRGlyphCacheList::CacheFor(italic);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->Font().GetStyle(), kQRStyleItalic);
    // Another size of the same font shares its cache.
    plain.SetSize(30);
    EXPECT_EQ(QRGlyphCacheList::CacheFor(plain), a);
    // Unknown names and styles draw in the default font.
    EXPECT_EQ(QRGlyphCacheList::CacheFor(unknown), a);
    EXPECT_EQ(QRGlyphCacheList::CacheFor(bold), a);
}

TEST_F(QRGlyphCacheTest, NoFontNoCache)
{
    class TEmpty : public TQRSystemFontCatalog {
        void ListFaces(TQRArray<TQRSystemFontFace>&) override {}
        void GetGUIFamily(TQRString& out) override { out.AssignCString(""); }
    } empty;
    QRFreeFontList();
    QRSetSystemFontCatalog(&empty);
    EXPECT_EQ(QRGlyphCacheList::CacheFor(TQRFontSpec()), nullptr);
}
