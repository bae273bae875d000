/*
 * Checks one-pixel line drawing on small test maps, mostly by comparing pixels with a black or
 * copied background. Draw forwards to QRDrawPixelLine with white, full opacity and no clip as
 * defaults. Sloped lines are judged by how coverage is shared between neighbouring pixels, while
 * rows, columns and diagonals are compared with exact pixel sets. Clip rectangles passed to the
 * drawing call include their right and bottom edges.
 */
#include "PixelTestSupport.h"

#include "QRPixelLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace PixelTest;

namespace {

constexpr uint32 kBlack = 0xFF000000;
constexpr uint32 kWhite = 0xFFFFFFFF;

TTestMap Black(int32 w, int32 h)
{
    TTestMap m(w, h);
    m.Each([](int32, int32) { return kBlack; });
    return m;
}

// The result tells whether the map could be drawn on, not whether any pixel changed: a line wholly
// outside the clip still returns true.
bool Draw(TTestMap& m, TQRPoint a, TQRPoint b, int32 opacity = 255, const TQRRect* clip = nullptr,
          uint32 color = kWhite)
{
    return QRDrawPixelLine(m.map, a, b, color, clip, opacity);
}

// Compares values, so a pixel rewritten with its old colour goes unnoticed. Both maps must have
// the same size.
std::set<std::pair<int32, int32>> Changed(const TTestMap& m, const TTestMap& before)
{
    std::set<std::pair<int32, int32>> out;
    for (int32 y = 0; y < m.Height(); ++y)
        for (int32 x = 0; x < m.Width(); ++x)
            if (m.Get(x, y) != before.Get(x, y))
                out.insert({x, y});
    return out;
}

} // namespace

TEST(QRPixelLine, NeverWritesOutsideTheClip)
{
    // A fixed seed makes every run use the same random sequence. The end ranges reach well past
    // the 40 by 30 map, so many lines cross its edges.
    std::mt19937 random(31);
    std::uniform_int_distribution<int32> x(-60, 100), y(-60, 90);
    for (int round = 0; round < 3000; ++round) {
        TTestMap m = Black(40, 30);
        const TQRRect clip = RandomRect(random, 40, 30, 6);
        // RandomRect's result is used with exclusive right and bottom edges, as Contains below
        // needs, while the drawing call wants inclusive ones, hence the - 1.
        const TQRRect inclusive = {clip.left, clip.top, clip.right - 1, clip.bottom - 1};
        // The opacity runs from -20 to 279, covering values below 0 and above 255.
        EXPECT_TRUE(Draw(m, {x(random), y(random)}, {x(random), y(random)}, int32(random() % 300) - 20, &inclusive));
        for (int32 py = 0; py < 30; ++py)
            for (int32 px = 0; px < 40; ++px)
                if (!clip.Contains({px, py}) && m.Get(px, py) != kBlack)
                    FAIL() << "round " << round << " wrote (" << px << ", " << py << ")";
        ASSERT_TRUE(m.PaddingIntact());
    }
    TTestMap m = Black(8, 8);
    // Here dx is 3,000,000,000, more than a 32-bit signed integer holds, and the next line spans
    // the full 32-bit range. Without a clip, the map's own edges must bound the writing.
    EXPECT_TRUE(Draw(m, {-1000000000, 3}, {2000000000, 5}));
    EXPECT_TRUE(Draw(m, {-2147483647 - 1, -2147483647 - 1}, {2147483647, 2147483647}));
    EXPECT_TRUE(m.PaddingIntact());
}

// Sloped lines write both ends in the colour and split full coverage over each pair between.
TEST(QRPixelLine, SlopedLinesKeepTheirEndsAndShareCoverage)
{
    // The slopes include both directions of travel, a steep line, one barely wider than tall (17
    // against 16) and one that climbs a single row over 30 columns.
    const std::pair<TQRPoint, TQRPoint> lines[] = {
        {{2, 3}, {30, 11}}, {{30, 11}, {2, 3}}, {{5, 2}, {12, 27}}, {{20, 1}, {3, 17}}, {{1, 20}, {31, 19}}};
    for (const auto& [a, b] : lines) {
        TTestMap m = Black(34, 30);
        EXPECT_TRUE(Draw(m, a, b));
        EXPECT_EQ(m.Get(a.x, a.y), kWhite);
        EXPECT_EQ(m.Get(b.x, b.y), kWhite);
        // The longer axis is the one stepped along; at each step the coverage is split across the
        // other axis.
        const bool xMajor = std::abs(b.x - a.x) > std::abs(b.y - a.y);
        const int32 from = xMajor ? std::min(a.x, b.x) : std::min(a.y, b.y);
        const int32 to = xMajor ? std::max(a.x, b.x) : std::max(a.y, b.y);
        // The ends are skipped because they hold the full colour on their own and are checked
        // above.
        for (int32 i = from + 1; i < to; ++i) {
            int32 sum = 0, written = 0;
            for (int32 j = 0; j < (xMajor ? 30 : 34); ++j) {
                // Black and white are both grey, so one colour channel is enough to measure
                // coverage.
                const int32 c = Channel(xMajor ? m.Get(i, j) : m.Get(j, i), 1);
                sum += c;
                written += c != 0;
            }
            // The two shares may lose a little to rounding, so the sum is allowed to miss 255 by
            // 2.
            EXPECT_NEAR(sum, 255, 2) << "step " << i;
            EXPECT_LE(written, 2);
        }
    }
    // |dx| = dy is a plain diagonal of dy pixels from the upper end.
    TTestMap m = Black(10, 10);
    const TTestMap before = m;
    // Passed lower end first, yet the result still starts at (2, 3) and leaves (7, 8) out: five
    // pixels for dy = 5.
    EXPECT_TRUE(Draw(m, {7, 8}, {2, 3}));
    const std::set<std::pair<int32, int32>> diagonal = {{2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}};
    EXPECT_EQ(Changed(m, before), diagonal);
    for (const auto& [x, y] : diagonal)
        EXPECT_EQ(m.Get(x, y), kWhite);
}

TEST(QRPixelLine, LinesBesideTheClipDrawNothing)
{
    const TQRRect clip = {5, 5, 14, 14};
    // The first four lines pass left, right, above and below the clip. The last has a bounding box
    // that overlaps it, but its points satisfy x + y = 4 while the clip's nearest corner sums to
    // 10, so rejecting by box alone isn't enough.
    const std::pair<TQRPoint, TQRPoint> lines[] = {
        {{0, 2}, {4, 16}}, {{16, 0}, {20, 19}}, {{2, 1}, {18, 4}}, {{1, 15}, {19, 18}}, {{-5, 9}, {9, -5}}};
    for (const auto& [a, b] : lines) {
        TTestMap m = Black(20, 20);
        const TTestMap before = m;
        EXPECT_TRUE(Draw(m, a, b, 255, &clip));
        EXPECT_EQ(FirstDifference(m, before), "");
    }
    TTestMap m(4, 4, 8);
    // An 8-bit map is refused with false, unlike a line that merely misses the clip.
    EXPECT_FALSE(QRDrawPixelLine(m.map, {0, 0}, {3, 2}, kWhite, nullptr, 255));
}

// Horizontal and vertical runs go from p1 up to, not including, p2 in the direction of travel,
// so a closed outline covers every one of its pixels exactly once.
TEST(QRPixelLine, ChainedSegmentsCoverAFrameOnce)
{
    for (const bool clockwise : {true, false}) {
        TTestMap m = Black(12, 10);
        const TTestMap before = m;
        const TQRPoint corners[] = {{2, 1}, {9, 1}, {9, 7}, {2, 7}};
        for (int i = 0; i < 4; ++i) {
            const int a = clockwise ? i : 3 - i;
            // Counter-clockwise, the pairs are 3 to 2, 2 to 1, 1 to 0 and 0 to 3, so each segment
            // starts where the previous one stopped and supplies the corner that one left out.
            const int b = clockwise ? (i + 1) % 4 : (6 - i) % 4;
            EXPECT_TRUE(Draw(m, corners[a], corners[b], 128));
        }
        for (int32 y = 0; y < 10; ++y)
            for (int32 x = 0; x < 12; ++x) {
                const bool onFrame = (x >= 2 && x <= 9 && (y == 1 || y == 7)) || (y >= 1 && y <= 7 && (x == 2 || x == 9));
                // Once at opacity 128 gives 0x7F over black; twice would give 0xBF.
                EXPECT_EQ(m.Get(x, y), onFrame ? 0xFF7F7F7Fu : kBlack) << x << "," << y;
            }
    }
}

// Rows and columns are written straight: the same pixels as plotting each point of the run
// from the first up to the last before the end, inside the clip, weighted by the opacity, in
// maps stored top-down and bottom-up.
TEST(QRPixelLine, RowsAndColumnsWriteEachPixelOfTheirRunOnce)
{
    struct TCase {
        const char* what;
        TQRPoint a, b;
    };
    const TCase cases[] = {
        {"rightward", {2, 3}, {17, 3}},        {"leftward", {17, 3}, {2, 3}},
        {"downward", {5, 1}, {5, 14}},         {"upward", {5, 14}, {5, 1}},
        {"one pixel", {4, 4}, {5, 4}},         {"no length", {4, 4}, {4, 4}},
        {"past both sides", {-50, 6}, {90, 6}}, {"past top and bottom", {11, -30}, {11, 70}},
        {"beside the map", {3, -1}, {12, -1}}, {"far ends", {-2147483647 - 1, 8}, {2147483647, 8}},
    };
    // Whole map, a part of it, a single pixel, and a rectangle with left greater than right, which
    // is empty and must let nothing through.
    const TQRRect clips[] = {{0, 0, 19, 15}, {3, 2, 9, 11}, {6, 6, 6, 6}, {8, 0, 3, 15}};
    std::mt19937 random(7);
    for (const bool topDown : {true, false})
        for (const TCase& c : cases)
            for (const TQRRect& clip : clips)
                for (const int32 opacity : {255, 400, 128, 1, 0, -3}) {
                    TTestMap m(20, 16, 32, topDown);
                    // Random old pixels make a blend with the wrong background show up, which a
                    // uniform map would hide.
                    m.Randomize(random);
                    const TTestMap before = m;
                    EXPECT_TRUE(Draw(m, c.a, c.b, opacity, &clip, 0xFF3366CC));
                    // The zero-length case also counts as across. With from equal to to, the test
                    // below takes its second branch, where no position is both at most from and
                    // greater than to, so nothing is expected.
                    const bool across = c.a.y == c.b.y;
                    const int64 from = across ? c.a.x : c.a.y, to = across ? c.b.x : c.b.y;
                    const int32 weight = std::clamp(opacity, 0, 255);
                    for (int32 y = 0; y < 16; ++y)
                        for (int32 x = 0; x < 20; ++x) {
                            const int64 along = across ? x : y, fixed = across ? y : x;
                            // The start is included and the end is not, whichever way the run
                            // goes: 2 to 17 covers 2..16, and 17 to 2 covers 17..3.
                            const bool onRun = fixed == (across ? c.a.y : c.a.x) &&
                                               (from < to ? along >= from && along < to : along <= from && along > to);
                            const bool shown = onRun && weight > 0 && x >= clip.left && x <= clip.right &&
                                               y >= clip.top && y <= clip.bottom;
                            const uint32 old = before.Get(x, y);
                            // At full weight the colour must replace the old pixel exactly; below
                            // that, the truncating reference blend decides, and the match has no
                            // tolerance.
                            const uint32 expected =
                                !shown ? old : weight >= 255 ? 0xFF3366CCu : RefBlendTruncated(old, 0xFF3366CC, weight);
                            ASSERT_EQ(m.Get(x, y), expected)
                                << c.what << (topDown ? "" : " bottom-up") << " opacity " << opacity << " clip "
                                << clip.left << "," << clip.top << " at " << x << "," << y;
                        }
                    ASSERT_TRUE(m.PaddingIntact());
                }
}

// Opacity weights every pixel a line writes, ends included; 0 draws nothing.
TEST(QRPixelLine, OpacityScalesEverythingDrawn)
{
    const std::pair<TQRPoint, TQRPoint> lines[] = {{{1, 1}, {25, 9}}, {{3, 20}, {9, 2}}, {{4, 4}, {14, 14}}, {{0, 5}, {20, 5}}};
    for (const auto& [a, b] : lines) {
        // The full-opacity drawing is the reference. Over black, its pixels already hold colour
        // times coverage, so blending them onto black at the given opacity gives the expected
        // result.
        TTestMap full = Black(28, 24);
        Draw(full, a, b, 255);
        // 254 is the highest opacity that must still blend rather than overwrite.
        for (const int32 opacity : {0, 1, 77, 128, 254}) {
            TTestMap m = Black(28, 24);
            EXPECT_TRUE(Draw(m, a, b, opacity));
            for (int32 y = 0; y < 24; ++y)
                for (int32 x = 0; x < 28; ++x)
                    EXPECT_EQ(m.Get(x, y), RefBlendTruncated(kBlack, full.Get(x, y), opacity))
                        << "opacity " << opacity << " at " << x << "," << y;
        }
    }
}
