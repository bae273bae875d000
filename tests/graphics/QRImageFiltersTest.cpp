#include "QRBlitter.h"
#include "QRImageFilters.h"
#include "QRMemMgr.h"
#include "QROffscreen.h"
#include "QRPort.h"

#include "PixelTestSupport.h"
#include "support/QRGuardedBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using PixelTest::TTestMap;

namespace {

TTestMap Dot(int32 size, bool topDown = true)
{
    TTestMap map(size, size, 8, topDown);
    map.Each([size](int32 x, int32 y) { return x == size / 2 && y == size / 2 ? 255u : 0u; });
    return map;
}

} // namespace

TEST(QRBlurMask, WeightDecaysAStepToATenthOverTwiceTheRadius)
{
    EXPECT_EQ(QRBlurWeight(1), 22405);
    EXPECT_EQ(QRBlurWeight(2), 14341);
    EXPECT_GT(QRBlurWeight(40), 0);
}

TEST(QRBlurMask, ACentredDotSpreadsEvenlyInBothDirections)
{
    for (bool topDown : {true, false}) {
        TTestMap map = Dot(21, topDown);
        QRBlurMask(map.map, nullptr, 3, true, true);
        const uint32 centre = map.Get(10, 10);
        EXPECT_GT(centre, 0u);
        EXPECT_LT(centre, 255u);
        for (int32 d = 1; d <= 10; ++d) {
            // Falling off away from the centre, the same on both sides and in both directions,
            // within the rounding of the integer passes.
            EXPECT_LE(map.Get(10 + d, 10), map.Get(10 + d - 1, 10));
            EXPECT_NEAR(int32(map.Get(10 - d, 10)), int32(map.Get(10 + d, 10)), 1) << d;
            EXPECT_NEAR(int32(map.Get(10, 10 - d)), int32(map.Get(10, 10 + d)), 1) << d;
            EXPECT_NEAR(int32(map.Get(10, 10 + d)), int32(map.Get(10 + d, 10)), 1) << d;
        }
        EXPECT_TRUE(map.PaddingIntact());
    }
}

TEST(QRBlurMask, ASeparateSourceGivesTheInPlaceResult)
{
    std::mt19937 random(5);
    for (int32 radius : {1, 2, 5}) {
        for (int32 passes = 1; passes <= 3; ++passes) {
            for (int32 width : {17, 40, 121}) {
                const TTestMap source = PixelTest::RandomCoverage(random, width, 9);
                TTestMap inPlace = source;
                QRBlurMask(inPlace.map, nullptr, radius, passes & 1, passes & 2);
                TTestMap separate(width, 9, 8, false);
                separate.Each([](int32, int32) { return 0x77u; });
                QRBlurMask(separate.map, &source.map, radius, passes & 1, passes & 2);
                EXPECT_EQ(PixelTest::FirstDifference(inPlace, separate), "") << radius << " " << passes << " " << width;
            }
        }
    }
}

// Rows run a few at a time (a row like the one above reuses its result), columns side by side:
// both must give the one line filter, so blurring only across a map is blurring only down its
// transpose. The maps mix random rows, runs of equal rows and rows differing in one pixel, in
// numbers that leave the last few rows short of a group or not, and the transposes' widths
// fill strips of columns and blocks of rows whole, in part and with a few left over.
TEST(QRBlurMask, EachDirectionFiltersItsLinesAlike)
{
    std::mt19937 random(11);
    for (int32 radius : {1, 3, 8}) {
        for (const auto& [topDown, width, height] :
             {std::tuple{true, 23, 14}, std::tuple{false, 23, 14}, std::tuple{true, 37, 29}, std::tuple{false, 1, 9},
              std::tuple{true, 12, 1}, std::tuple{true, 19, 7}, std::tuple{false, 19, 8}, std::tuple{true, 9, 24},
              std::tuple{false, 9, 31}, std::tuple{true, 9, 32}, std::tuple{false, 9, 33}, std::tuple{true, 9, 57},
              std::tuple{false, 9, 70}, std::tuple{true, 9, 121}, std::tuple{true, 40, 70}, std::tuple{false, 41, 121}}) {
            std::vector<uint32> rows(static_cast<size_t>(height));
            for (int32 y = 0; y < height; ++y)
                rows[size_t(y)] = y % 4 == 0 ? uint32(random()) : rows[size_t(y - 1)] + (y % 3 == 0);
            const auto value = [&](int32 x, int32 y) {
                const uint32 seed = rows[size_t(y)];
                return (seed >> (x % 24)) & 1 ? 255u : (x == int32(seed % 23) ? 90u : 0u);
            };
            TTestMap across(width, height, 8, topDown);
            across.Each(value);
            TTestMap down(height, width, 8, !topDown);
            down.Each([&](int32 x, int32 y) { return value(y, x); });
            // The plain row filter is the reference for both kernels in both directions.
            TTestMap reference = across;
            QRUsePlainBlitterKernels(true);
            QRBlurMask(reference.map, nullptr, radius, true, false);
            QRUsePlainBlitterKernels(false);
            for (bool plain : {false, true}) {
                TTestMap lines = across, columns = down;
                QRUsePlainBlitterKernels(plain);
                QRBlurMask(lines.map, nullptr, radius, true, false);
                QRBlurMask(columns.map, nullptr, radius, false, true);
                QRUsePlainBlitterKernels(false);
                for (int32 y = 0; y < height; ++y)
                    for (int32 x = 0; x < width; ++x) {
                        ASSERT_EQ(reference.Get(x, y), lines.Get(x, y))
                            << radius << " " << topDown << " " << plain << " " << x << "," << y;
                        ASSERT_EQ(reference.Get(x, y), columns.Get(y, x))
                            << radius << " " << topDown << " " << plain << " " << x << "," << y;
                    }
                EXPECT_TRUE(lines.PaddingIntact());
                EXPECT_TRUE(columns.PaddingIntact());
            }
        }
    }
}

// Maps whose rows are exactly their width, the last byte of the map (top-down or bottom-up)
// followed by an unreadable page: neither kernel reads or writes past it, a vector short of its
// width or a block of rows cut at the map's edge included, and both give the plain filter's bytes.
TEST(QRBlurMask, TouchesNoByteBeyondATightMap)
{
    std::mt19937 random(23);
    for (int32 width : {1, 2, 7, 9, 15, 16, 17, 31, 33, 40}) {
        for (int32 height : {1, 2, 17, 33}) {
            for (bool topDown : {true, false}) {
                std::string bytes(size_t(width) * size_t(height), '\0');
                for (char& byte : bytes)
                    byte = char(random());
                for (int32 passes = 1; passes <= 3; ++passes) {
                    std::vector<uint8> results[2];
                    for (bool plain : {true, false}) {
                        // The guarded pages are writable up to the unreadable one.
                        TQRGuardedBytes source(bytes), destination(bytes);
                        TQRPixelMap from, to;
                        from.Set(const_cast<uint8*>(source.Get()), width, width, topDown ? height : -height, 8, 8, 1,
                                 topDown, kQRPixelFormatCoverage);
                        to = from;
                        to.data = const_cast<uint8*>(destination.Get());
                        QRUsePlainBlitterKernels(plain);
                        QRBlurMask(to, passes == 3 ? &from : nullptr, 2, passes & 1, passes & 2);
                        QRUsePlainBlitterKernels(false);
                        results[plain].assign(to.data, to.data + bytes.size());
                    }
                    EXPECT_EQ(results[0], results[1]) << width << " x " << height << " " << topDown << " " << passes;
                }
            }
        }
    }
}

TEST(QRBlurMask, LeavesMapsItCannotUse)
{
    TTestMap wide(4, 4, 32);
    wide.Each([](int32 x, int32) { return x == 0 ? 0xFFFFFFFFu : 0u; });
    const TTestMap before = wide;
    QRBlurMask(wide.map, nullptr, 1, true, true);
    EXPECT_EQ(PixelTest::FirstDifference(wide, before), "");

    TTestMap dot = Dot(5);
    const TTestMap original = dot;
    const TTestMap other(6, 5, 8);
    QRBlurMask(dot.map, &other.map, 1, true, true);
    QRBlurMask(dot.map, &wide.map, 1, true, true);
    QRBlurMask(dot.map, nullptr, 0, true, true);
    EXPECT_EQ(PixelTest::FirstDifference(dot, original), "");
}

namespace {

// An opaque 6 x 4 block in a 10 x 8 map with transparent surroundings.
TTestMap Block(int32 depth)
{
    TTestMap map(10, 8, depth);
    map.Each([depth](int32 x, int32 y) {
        const bool inside = x >= 2 && x < 8 && y >= 2 && y < 6;
        return depth == 32 ? (inside ? 0xFF336699u : 0x00FFFFFFu) : (inside ? 255u : 0u);
    });
    return map;
}

uint8 Coverage(const TQROffscreen& mask, int32 x, int32 y)
{
    return *const_cast<TQROffscreen&>(mask).GetPixelMap()->PixelAddress(x, y);
}

} // namespace

TEST(QRShadowMask, IsFourRadiiLargerAndHoldsTheBlurredAlpha)
{
    for (int32 depth : {32, 8}) {
        const TTestMap source = Block(depth);
        const TQRRect rect = {1, 1, 9, 7};
        TQROffscreen* mask = QRCreateShadowMask(&source.map, &rect, 2);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->GetWidth(), 8 + 8);
        EXPECT_EQ(mask->GetHeight(), 6 + 8);
        EXPECT_EQ(mask->GetPixelMap()->depth, 8);
        EXPECT_EQ(mask->GetPixelMap()->format, kQRPixelFormatCoverage);
        // The block sits at (1, 1) of the rect, 2 x radius in: its centre is solid, the far
        // corners stay nearly empty, and the mask is symmetric about the block.
        EXPECT_GT(Coverage(*mask, 8, 7), 120);
        EXPECT_GT(Coverage(*mask, 8, 7), Coverage(*mask, 4, 7));
        EXPECT_LT(Coverage(*mask, 0, 0), 8);
        EXPECT_NEAR(Coverage(*mask, 5, 7), Coverage(*mask, 10, 7), 2);
        mask->Release();

        TQROffscreen* whole = QRCreateShadowMask(&source.map, nullptr, 1);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(whole->GetWidth(), 14);
        EXPECT_EQ(whole->GetHeight(), 12);
        whole->Release();
    }
    const TTestMap source = Block(32);
    EXPECT_EQ(QRCreateShadowMask(&source.map, nullptr, 0), nullptr);
    EXPECT_EQ(QRCreateShadowMask(nullptr, nullptr, 2), nullptr);
    const TTestMap deep(4, 4, 16);
    EXPECT_EQ(QRCreateShadowMask(&deep.map, nullptr, 2), nullptr);
    EXPECT_EQ(QRCreateShadowMask(&source.map, nullptr, 0x40000000), nullptr);
}

// A block's mask made from its outline is the mask of the picture holding the block, to the
// byte: blocks inside, at the edges, past them, of one pixel and empty, in both row orders.
TEST(QRShadowMask, ABlocksOutlineGivesTheMaskOfItsPicture)
{
    struct TCase {
        int32 width, height;
        TQRRect block;
        int32 radius;
    };
    const TCase cases[] = {
        {30, 20, {5, 4, 25, 16}, 2},   {30, 20, {0, 0, 30, 20}, 1},  {30, 20, {0, 0, 30, 20}, 6},
        {31, 17, {-4, 3, 12, 40}, 3},  {12, 9, {6, 4, 7, 5}, 4},      {12, 9, {3, 3, 3, 8}, 2},
        {1, 1, {0, 0, 1, 1}, 1},       {210, 130, {5, 4, 200, 122}, 4}, {40, 3, {10, 0, 30, 3}, 12},
    };
    for (const TCase& c : cases) {
        for (bool topDown : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " radius " << c.radius << " top down "
                                            << topDown);
            TTestMap picture(c.width, c.height, 32, topDown);
            picture.Each([&](int32 x, int32 y) {
                // Colour outside the block carries no alpha and must not count.
                return c.block.Contains({x, y}) ? 0xFF000000u | uint32(x * 7 + y) : 0x00FFFFFFu;
            });
            TQROffscreen* fromPicture = QRCreateShadowMask(&picture.map, nullptr, c.radius);
            TQROffscreen* fromOutline = QRCreateRectShadowMask(c.width, c.height, c.block, c.radius, topDown);
            ASSERT_NE(fromPicture, nullptr);
            ASSERT_NE(fromOutline, nullptr);
            const TQRPixelMap& expected = *fromPicture->GetPixelMap();
            const TQRPixelMap& made = *fromOutline->GetPixelMap();
            ASSERT_EQ(made.width, expected.width);
            ASSERT_EQ(made.height, expected.height);
            EXPECT_EQ(made.topDown, expected.topDown);
            EXPECT_EQ(made.format, kQRPixelFormatCoverage);
            for (int32 y = 0; y < made.height; ++y)
                ASSERT_EQ(std::memcmp(made.Row(y), expected.Row(y), size_t(made.width)), 0) << "row " << y;
            fromPicture->Release();
            fromOutline->Release();
        }
    }
    EXPECT_EQ(QRCreateRectShadowMask(10, 10, {0, 0, 10, 10}, 0, true), nullptr);
    EXPECT_EQ(QRCreateRectShadowMask(0, 10, {0, 0, 10, 10}, 2, true), nullptr);
    EXPECT_EQ(QRCreateRectShadowMask(10, 10, {0, 0, 10, 10}, 0x40000000, true), nullptr);
}

TEST(QRShadowMask, TheShadowImageIsTheColourWithTheMasksAlpha)
{
    const TTestMap source = Block(32);
    TQROffscreen* mask = QRCreateShadowMask(&source.map, nullptr, 3);
    TQROffscreen* shadow = QRCreateShadowImage(&source.map, nullptr, 3, {0x1111, 0x2222, 0xFFFF});
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(shadow, nullptr);
    ASSERT_EQ(shadow->GetWidth(), mask->GetWidth());
    ASSERT_EQ(shadow->GetHeight(), mask->GetHeight());
    for (int32 y = 0; y < shadow->GetHeight(); ++y)
        for (int32 x = 0; x < shadow->GetWidth(); ++x) {
            const uint32 p = shadow->GetPixelMap()->Row32(y)[x];
            ASSERT_EQ(p & 0xFFFFFF, 0x1122FFu) << x << "," << y;
            // The mask painted as coverage, within the blend's rounding.
            ASSERT_NEAR(int32(p >> 24), int32(Coverage(*mask, x, y)), 1) << x << "," << y;
        }
    mask->Release();
    shadow->Release();
    EXPECT_EQ(QRCreateShadowImage(&source.map, nullptr, -1, {0, 0, 0}), nullptr);
}

// The shadow image is made in one pass from the mask: it must hold what painting the mask in
// the colour over clear white pixels and then setting their colour leaves, each alpha then
// mapped through the table where one is given. Every mask byte occurs in the random pictures.
TEST(QRShadowMask, TheShadowImageIsTheMaskPaintedOverClearPixels)
{
    std::mt19937 random(5);
    const TTestMap block = Block(32);
    const TTestMap noise = PixelTest::RandomMap(random, 37, 23);
    TTestMap bottomUp(29, 31, 8, false);
    bottomUp.Each([&](int32, int32) { return uint32(random() & 0xFF); });
    // Two dots far apart in a clear field: the mask has blank runs between and around them,
    // of every length and at every place in a row.
    TTestMap dots(45, 9, 8);
    dots.Each([](int32 x, int32 y) { return (x == 3 && y == 4) || (x == 38 && y == 1) ? 255u : 0u; });
    uint8 strengthened[256], reversed[256];
    for (int32 a = 0; a < 256; ++a) {
        strengthened[a] = uint8(a <= 5 ? a : std::min(255, a + (250 - a) * 7 / 10));
        reversed[a] = uint8(255 - a);
    }
    const struct {
        const char* what;
        const TTestMap& source;
    } sources[] = {{"a block", block}, {"noise", noise}, {"bottom-up coverage", bottomUp}, {"dots", dots}};
    const TQRRGB48 colors[] = {{0, 0, 0}, {0x1111, 0x2222, 0xFFFF}};
    const uint8* const tables[] = {nullptr, strengthened, reversed};
    for (const auto& source : sources)
        for (const int32 radius : {1, 3})
            for (const TQRRGB48& color : colors)
                for (const uint8* alphas : tables) {
                    SCOPED_TRACE(std::string(source.what) + " radius " + std::to_string(radius));
                    TQROffscreen* mask = QRCreateShadowMask(&source.source.map, nullptr, radius);
                    TQROffscreen* shadow = QRCreateShadowImage(&source.source.map, nullptr, radius, color, alphas);
                    ASSERT_NE(mask, nullptr);
                    ASSERT_NE(shadow, nullptr);
                    TQROffscreen* painted = QRNewOffscreen(mask->GetWidth(), mask->GetHeight(), 32, 0, 0, true, true);
                    ASSERT_NE(painted, nullptr);
                    const uint32 rgb = QRPixelOfRGB48(color, 0);
                    TQRBlitter blitter;
                    TQRPixelMap& want = *painted->GetPixelMap();
                    blitter.FillRect(want, nullptr, kQRColorMask);
                    blitter.PaintMask(want, nullptr, *mask->GetPixelMap(), nullptr, kQRAlphaMask | rgb);
                    blitter.FillColor(want, nullptr, rgb);
                    ASSERT_EQ(shadow->GetWidth(), want.width);
                    ASSERT_EQ(shadow->GetHeight(), want.height);
                    int32 differing = 0;
                    for (int32 y = 0; y < want.height; ++y)
                        for (int32 x = 0; x < want.width; ++x) {
                            uint32 expected = want.Row32(y)[x];
                            if (alphas)
                                expected = uint32(alphas[expected >> 24]) << 24 | (expected & 0xFFFFFF);
                            differing += shadow->GetPixelMap()->Row32(y)[x] != expected ? 1 : 0;
                        }
                    EXPECT_EQ(differing, 0);
                    painted->Release();
                    shadow->Release();
                    mask->Release();
                }
}

// Masks of one size are remembered for the next window of that shape: each one made must still
// be the blur of its own picture, whatever was made before it, also once more shapes came than
// are kept.
TEST(QRShadowMask, EachMaskIsTheBlurOfItsOwnPictureWhateverCameBefore)
{
    const int32 width = 40, height = 30, radius = 3, margin = 2 * radius;
    const TQRRect blocks[] = {{2, 2, 38, 28}, {2, 2, 38, 27}, {0, 0, 40, 30}, {5, 9, 6, 10}, {2, 2, 38, 28},
                              {10, 0, 30, 30}, {0, 10, 40, 20}, {2, 2, 38, 27}, {0, 0, 40, 30}};
    for (const TQRRect& block : blocks) {
        SCOPED_TRACE(testing::Message() << block.left << "," << block.top << "," << block.right << ","
                                        << block.bottom);
        TTestMap picture(width, height, 32);
        picture.Each([&](int32 x, int32 y) { return block.Contains({x, y}) ? 0xFF336699u : 0u; });
        TTestMap expected(width + 2 * margin, height + 2 * margin, 8);
        expected.Each([&](int32 x, int32 y) { return block.Contains({x - margin, y - margin}) ? 255u : 0u; });
        QRBlurMask(expected.map, nullptr, radius, true, true);
        for (int pass = 0; pass < 2; ++pass) {
            TQROffscreen* mask = QRCreateShadowMask(&picture.map, nullptr, radius);
            ASSERT_NE(mask, nullptr);
            const TQRPixelMap& made = *mask->GetPixelMap();
            for (int32 y = 0; y < made.height; ++y)
                ASSERT_EQ(std::memcmp(made.Row(y), expected.map.Row(y), size_t(made.width)), 0)
                    << "row " << y << ", pass " << pass;
            mask->Release();
        }
    }
}

namespace {

// The mask of a 32-bit picture made by hand: its alpha 2 x radius in, blurred whole.
TTestMap WholeBlur(const TTestMap& picture, int32 radius)
{
    const int32 margin = 2 * radius;
    TTestMap expected(picture.Width() + 2 * margin, picture.Height() + 2 * margin, 8, picture.map.topDown != 0);
    expected.Each([&](int32 x, int32 y) {
        const bool inside = x >= margin && x < margin + picture.Width() && y >= margin && y < margin + picture.Height();
        return inside ? picture.Get(x - margin, y - margin) >> 24 : 0u;
    });
    QRBlurMask(expected.map, nullptr, radius, true, true);
    return expected;
}

// Makes the picture's mask with the nth allocation failing: a mask made must be the expected
// one. True once no allocation failed.
bool MakesTheMaskFailingAt(uint32 nth, const TTestMap& picture, const TTestMap& expected, int32 radius)
{
    QRMemMgr::FailAllocation(nth);
    TQROffscreen* mask = QRCreateShadowMask(&picture.map, nullptr, radius);
    const bool passed = !QRMemMgr::AllocationFailed();
    QRMemMgr::FailAllocation(0);
    if (!mask)
        return passed;
    const TQRPixelMap& made = *mask->GetPixelMap();
    for (int32 y = 0; y < made.height; ++y) {
        if (std::memcmp(made.Row(y), expected.map.Row(y), size_t(made.width)) != 0) {
            ADD_FAILURE() << "row " << y;
            break;
        }
    }
    mask->Release();
    return passed;
}

} // namespace

// Short of memory at any step, a mask is still blurred once: the blurred masks kept for shapes
// seen before take their buffers from the one that leaves, and a failure to keep one never
// blurs it again.
TEST(QRShadowMask, EveryFailedAllocationStillGivesTheMaskBlurredOnce)
{
    const int32 radius = 2, margin = 2 * radius;
    bool passedTheLast = false;
    for (uint32 nth = 1; nth < 64 && !passedTheLast; ++nth) {
        SCOPED_TRACE(nth);
        // A shape of its own each time, so that none is found kept.
        const int32 width = 20 + int32(nth), height = 12;
        const TQRRect block = {2, 2, width - 3, height - 2};
        TTestMap picture(width, height, 32);
        picture.Each([&](int32 x, int32 y) { return block.Contains({x, y}) ? 0xFF000000u : 0u; });
        TTestMap expected(width + 2 * margin, height + 2 * margin, 8);
        expected.Each([&](int32 x, int32 y) { return block.Contains({x - margin, y - margin}) ? 255u : 0u; });
        QRBlurMask(expected.map, nullptr, radius, true, true);
        passedTheLast = MakesTheMaskFailingAt(nth, picture, expected, radius);
    }
    EXPECT_TRUE(passedTheLast);
}

// A shape that differs from the last one of its size only in some rects (a window's new title)
// is blurred from that one's mask; it must still be its own whole blur to the byte: changes that
// are tiny, empty, overlapping, at each edge, inside the opaque body, as wide or as tall as the
// picture, or the whole of it, in both row orders.
TEST(QRShadowMask, AShapeChangedInAFewRectsIsStillItsOwnWholeBlur)
{
    const int32 width = 90, height = 60;
    const TQRRect body = {4, 14, 86, 58};
    const struct {
        const char* name;
        std::vector<TQRRect> rects;
    } cases[] = {
        {"title", {{20, 2, 70, 12}}},
        {"tiny", {{30, 5, 31, 6}}},
        {"empty", {{30, 5, 30, 9}}},
        {"overlapping", {{20, 2, 50, 10}, {40, 6, 70, 12}}},
        {"left top", {{0, 0, 10, 8}}},
        {"right", {{80, 20, 90, 30}}},
        {"bottom", {{10, 50, 40, 60}}},
        {"in the body", {{30, 30, 40, 35}}},
        {"apart", {{2, 2, 6, 4}, {84, 40, 88, 44}}},
        {"full width", {{0, 3, 90, 6}}},
        {"full height", {{45, 0, 46, 60}}},
        {"whole", {{0, 0, 90, 60}}},
    };
    std::mt19937 random(23);
    const auto draw = [&](TTestMap& picture, const std::vector<TQRRect>& rects, bool glyphs) {
        picture.Each([&](int32 x, int32 y) {
            bool changed = false;
            for (const TQRRect& rect : rects)
                changed = changed || rect.Contains({x, y});
            uint32 alpha = body.Contains({x, y}) ? 255u : 0u;
            if (glyphs && changed)
                alpha = random() % 3 == 0 ? 0u : uint32(random() % 256);
            else if (x >= 20 && x < 70 && y >= 2 && y < 12)
                alpha = (x + y) % 5 == 0 ? 200u : 0u;
            return alpha << 24 | 0x336699u;
        });
    };
    for (bool topDown : {true, false}) {
        for (int32 radius : {1, 3, 8}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << c.name << ", radius " << radius << ", top down " << topDown);
                TTestMap before(width, height, 32, topDown), after(width, height, 32, topDown);
                draw(before, c.rects, false);
                draw(after, c.rects, true);
                TQROffscreen* first = QRCreateShadowMask(&before.map, nullptr, radius);
                ASSERT_NE(first, nullptr);
                first->Release();
                const TTestMap expected = WholeBlur(after, radius);
                TQROffscreen* mask = QRCreateShadowMask(&after.map, nullptr, radius);
                ASSERT_NE(mask, nullptr);
                const TQRPixelMap& made = *mask->GetPixelMap();
                for (int32 y = 0; y < made.height; ++y)
                    ASSERT_EQ(std::memcmp(made.Row(y), expected.map.Row(y), size_t(made.width)), 0) << "row " << y;
                mask->Release();
            }
        }
    }
}

// Short of memory at any step of blurring a shape from a kept one it differs from in a few
// rows, the mask is still its whole blur, or none.
TEST(QRShadowMask, AFailedAllocationBlurringFromAKeptShapeStillGivesTheWholeBlur)
{
    const int32 width = 48, height = 30, radius = 2;
    bool passedTheLast = false;
    for (uint32 nth = 1; nth < 64 && !passedTheLast; ++nth) {
        SCOPED_TRACE(nth);
        // A title of its own each time over the same body.
        const auto alpha = [&](int32 x, int32 y) -> uint32 {
            if (y >= 2 && y < 8 && x >= 10 && x < 30)
                return (x * 7 + y * 3 + int32(nth)) % 4 == 0 ? 255u : 0u;
            return x >= 2 && x < width - 2 && y >= 10 && y < height - 2 ? 255u : 0u;
        };
        TTestMap picture(width, height, 32);
        picture.Each([&](int32 x, int32 y) { return alpha(x, y) << 24; });
        if (nth == 1) {
            TQROffscreen* first = QRCreateShadowMask(&picture.map, nullptr, radius);
            ASSERT_NE(first, nullptr);
            first->Release();
            continue;
        }
        passedTheLast = MakesTheMaskFailingAt(nth - 1, picture, WholeBlur(picture, radius), radius);
    }
    EXPECT_TRUE(passedTheLast);
}

// A run of shapes of a few sizes and radii, each a few rows' change from one before it, so that
// kept entries are blurred from, moved to the front and evicted (the one blurred from among
// them): every mask is its own whole blur.
TEST(QRShadowMask, ARunOfShapesChangedInAFewRowsAreEachTheirOwnWholeBlur)
{
    std::mt19937 random(5);
    const struct {
        int32 width, height, radius;
        bool topDown;
    } kinds[] = {{40, 30, 2, true}, {40, 30, 3, true}, {40, 30, 2, false}, {33, 24, 1, true}, {40, 31, 2, true}, {60, 20, 5, false}};
    std::vector<std::vector<uint32>> last(std::size(kinds));
    for (int32 step = 0; step < 300; ++step) {
        const size_t kind = random() % std::size(kinds);
        const auto& k = kinds[kind];
        std::vector<uint32>& alphas = last[kind];
        if (alphas.empty()) {
            alphas.resize(size_t(k.width * k.height));
            for (uint32& a : alphas)
                a = random() % 2 ? 255u : 0u;
        }
        const int32 rows = int32(random() % 4);
        for (int32 r = 0; r < rows; ++r) {
            const int32 y = int32(random() % uint32(k.height));
            const int32 x0 = int32(random() % uint32(k.width)), x1 = x0 + int32(random() % 6);
            for (int32 x = x0; x < std::min(x1, k.width); ++x)
                alphas[size_t(y * k.width + x)] = random() % 4 == 0 ? 0u : uint32(random() % 256);
        }
        SCOPED_TRACE(testing::Message() << "step " << step << ", kind " << kind);
        TTestMap picture(k.width, k.height, 32, k.topDown);
        picture.Each([&](int32 x, int32 y) { return alphas[size_t(y * k.width + x)] << 24; });
        const TTestMap expected = WholeBlur(picture, k.radius);
        TQROffscreen* mask = QRCreateShadowMask(&picture.map, nullptr, k.radius);
        ASSERT_NE(mask, nullptr);
        const TQRPixelMap& made = *mask->GetPixelMap();
        for (int32 y = 0; y < made.height; ++y)
            ASSERT_EQ(std::memcmp(made.Row(y), expected.map.Row(y), size_t(made.width)), 0) << "row " << y;
        mask->Release();
    }
}
