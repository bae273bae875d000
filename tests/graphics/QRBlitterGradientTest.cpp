/*
 * Checks the blitter's gradient spans and its blended colour ramp pixel by pixel against reference
 * arithmetic written out here. Paint feeds a gradient to the blitter piece by piece, while RefAt
 * and Combine work out what a pixel should become from its distance to the gradient's start edge.
 * Further tests compare results with each other: neighbouring pixels along the axis, a vertical
 * span with a turned horizontal one, and many pieces with a single span. The ramp has its own
 * reference, SteppedWeights, because its weights come from integer stepping instead of a formula.
 * Random maps serve as backgrounds, so a stray write is likely to show.
 */
#include "PixelTestSupport.h"

#include "QRBlitter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PixelTest;

namespace {

// The weights belong to the existing pixel: 0 gives the pure gradient colour, and 255 or more
// leaves the pixel as it is.
struct TGradient {
    TQRRect destination;
    int32 startWeight;
    int32 endWeight;
    uint32 startColor;
    uint32 endColor;
};

// Paints the gradient through the given pieces, as a port walks its clip region.
void Paint(TTestMap& m, const TGradient& g, bool vertical, const std::vector<TQRRect>& pieces)
{
    TQRBlitter b;
    // Every record carries the whole destination along with its piece, so the ramp is placed by
    // the destination and doesn't restart at each piece.
    for (const TQRRect& piece : pieces) {
        TQRGradientRecord r;
        r.map = &m.map;
        r.piece = &piece;
        r.destination = &g.destination;
        r.startWeight = g.startWeight;
        r.endWeight = g.endWeight;
        r.startColor = g.startColor;
        r.endColor = g.endColor;
        if (vertical)
            b.VerticalGradientSpan(r);
        else
            b.HorizontalGradientSpan(r);
    }
}

// The colour and weight of the row (column) at distance k from the start edge of a span of n.
void RefAt(const TGradient& g, bool vertical, int64 k, int64 n, uint32& color, int32& weight)
{
    const float inverse = 1.0f / float(n);
    // The vertical form multiplies by a reciprocal rounded to single precision, the horizontal one
    // divides in long double, so the two may differ by one after the cast. The cast drops the
    // fraction: from 0 to 10 over 4 steps, k = 1 gives 2.5 and so 2. As k ends at n - 1, the end
    // value itself is not reached unless both ends are equal.
    auto value = [&](int64 a, int64 b) {
        if (vertical)
            return int32(double(a) + double(b - a) * double(k) * double(inverse));
        return int32((long double)a + (long double)(b - a) * k / (long double)n);
    };
    weight = value(g.startWeight, g.endWeight);
    color = 0xFF000000;
    for (int c = 0; c < 3; ++c)
        color |= uint32(g.startColor == g.endColor ? Channel(g.startColor, c)
                                                   : value(Channel(g.startColor, c), Channel(g.endColor, c)))
                 << (8 * c);
}

uint32 Combine(uint32 color, uint32 pixel, int32 w)
{
    // Weights 255 and 256 act alike; the shortcuts keep both ends exact, without blend rounding.
    return w == 0 ? color : w >= 255 ? pixel : RefBlend(color, pixel, w);
}

} // namespace

TEST(QRBlitterGradient, SpansFollowTheirFormula)
{
    std::mt19937 random(8);
    for (int round = 0; round < 60; ++round) {
        const bool vertical = round % 2;
        const TTestMap m0 = RandomMap(random, 40, 36);
        const TGradient g = {RandomRect(random, 40, 36, 8), int32(random() % 257), int32(random() % 257),
                             uint32(random() & 0xFFFFFF), round % 7 == 0 ? 0x445566u : uint32(random() & 0xFFFFFF)};
        const TQRRect piece = RandomRect(random, 40, 36, 4);
        TTestMap got = m0;
        Paint(got, g, vertical, {piece});
        // Only pixels inside the piece, the destination and the map may change. The loop below
        // visits the whole map, so a write elsewhere fails as well.
        TQRRect area = piece;
        area.Intersect(g.destination);
        area.Intersect(m0.map.Bounds());
        const int64 n = vertical ? H(g.destination) : W(g.destination);
        for (int32 y = 0; y < 36; ++y)
            for (int32 x = 0; x < 40; ++x) {
                uint32 expected = m0.Get(x, y);
                if (area.Contains({x, y})) {
                    uint32 color;
                    int32 w;
                    // The distance is taken from the destination's edge, not the piece's, which is
                    // what lets a clipped piece carry on the same ramp.
                    RefAt(g, vertical, vertical ? y - g.destination.top : x - g.destination.left, n, color, w);
                    expected = Combine(color, expected, w);
                }
                ASSERT_EQ(got.Get(x, y), expected) << "round " << round << " at " << x << "," << y;
            }
        EXPECT_TRUE(got.PaddingIntact());
    }
}

TEST(QRBlitterGradient, ColourIsMonotoneAlongTheAxis)
{
    for (const bool vertical : {false, true})
        for (const bool rising : {false, true}) {
            TTestMap m(37, 29);
            m.Each([](int32, int32) { return 0u; });
            // Every channel of low is below its counterpart in high, so all three must move in the
            // same direction.
            const uint32 low = 0x08103F, high = 0xF0E0C8;
            const TGradient g = {{2, 3, 35, 27}, 0, 0, rising ? low : high, rising ? high : low};
            Paint(m, g, vertical, {g.destination});
            // The rect is 33 wide and 24 high; these are the steps along the axis, and each pixel
            // is compared with the one before it.
            for (int32 i = 1; i < (vertical ? 24 : 33); ++i) {
                const uint32 a = vertical ? m.Get(10, 3 + i - 1) : m.Get(2 + i - 1, 10);
                const uint32 b = vertical ? m.Get(10, 3 + i) : m.Get(2 + i, 10);
                for (int c = 0; c < 3; ++c)
                    EXPECT_TRUE(rising ? Channel(b, c) >= Channel(a, c) : Channel(b, c) <= Channel(a, c))
                        << (vertical ? "vertical " : "horizontal ") << i << " channel " << c;
            }
            // The transparency also varies along the axis: from the colour to the pixel.
            TTestMap fade(37, 29);
            fade.Each([](int32, int32) { return 0xFFFFFFFFu; });
            // Both colours are black and the map is white, so the weight alone sets the
            // brightness: 0 gives black and 256 leaves white.
            const TGradient h = {{2, 3, 35, 27}, rising ? 0 : 256, rising ? 256 : 0, 0, 0};
            Paint(fade, h, vertical, {h.destination});
            for (int32 i = 1; i < 24; ++i) {
                const int32 a = Channel(vertical ? fade.Get(10, 3 + i - 1) : fade.Get(2 + i - 1, 10), 0);
                const int32 b = Channel(vertical ? fade.Get(10, 3 + i) : fade.Get(2 + i, 10), 0);
                EXPECT_TRUE(rising ? b >= a : b <= a);
            }
        }
}

// Equal colours at weight 0 replace every pixel with that colour, made opaque.
TEST(QRBlitterGradient, EqualColoursFillEvenly)
{
    std::mt19937 random(1);
    for (const bool vertical : {false, true}) {
        TTestMap m = RandomMap(random, 20, 15);
        const TGradient g = {{0, 0, 20, 15}, 0, 0, 0x3C5A7E, 0x3C5A7E};
        Paint(m, g, vertical, {g.destination});
        for (int32 y = 0; y < 15; ++y)
            for (int32 x = 0; x < 20; ++x)
                ASSERT_EQ(m.Get(x, y), 0xFF3C5A7Eu);
    }
    TTestMap m = RandomMap(random, 5, 5);
    const TTestMap m0 = m;
    // Top and bottom are both 2, so the span length is 0. The piece covers the whole map, so only
    // the empty destination keeps the pixels from being painted.
    const TGradient flat = {{0, 2, 5, 2}, 0, 0, 1, 2};
    Paint(m, flat, true, {{0, 0, 5, 5}});
    EXPECT_EQ(FirstDifference(m, m0), "") << "a span of no height draws nothing";
}

// The vertical span is the horizontal one turned by a quarter, up to the one-step difference of
// its single-precision factor.
TEST(QRBlitterGradient, VerticalIsTheTransposeOfHorizontal)
{
    std::mt19937 random(6);
    TTestMap a = RandomMap(random, 31, 23), t(23, 31);
    t.Each([&](int32 x, int32 y) { return a.Get(y, x); });
    const TGradient h = {{1, 2, 30, 21}, 17, 230, 0x10F020, 0xE01090};
    // The same rect with x and y swapped: the 29 columns of h become the 29 rows of v, so both
    // ramps have equal length.
    const TGradient v = {{2, 1, 21, 30}, 17, 230, 0x10F020, 0xE01090};
    Paint(a, h, false, {h.destination});
    Paint(t, v, true, {v.destination});
    for (int32 y = 0; y < 23; ++y)
        for (int32 x = 0; x < 31; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_LE(std::abs(Channel(a.Get(x, y), c) - Channel(t.Get(y, x), c)), 1) << x << "," << y;
}

TEST(QRBlitterGradient, PiecesPaintLikeOneSpan)
{
    std::mt19937 random(12);
    for (int round = 0; round < 40; ++round) {
        const bool vertical = round % 2;
        const TTestMap m0 = RandomMap(random, 45, 38);
        // The weights run from -20 to 279, so ramps that start or end outside 0 to 255 are cut up
        // too.
        const TGradient g = {RandomRect(random, 45, 38, 6), int32(random() % 300) - 20, int32(random() % 300) - 20,
                             uint32(random() & 0xFFFFFF), uint32(random() & 0xFFFFFF)};
        TTestMap whole = m0, pieces = m0;
        Paint(whole, g, vertical, {g.destination});
        // A grid of random cuts, as the bands of a clip region.
        std::vector<int32> xs = {-10, 60}, ys = {-10, 50};
        for (int i = 0; i < 4; ++i) {
            xs.push_back(int32(random() % 50) - 3);
            ys.push_back(int32(random() % 44) - 3);
        }
        std::sort(xs.begin(), xs.end());
        std::sort(ys.begin(), ys.end());
        std::vector<TQRRect> grid;
        for (size_t i = 0; i + 1 < xs.size(); ++i)
            for (size_t j = 0; j + 1 < ys.size(); ++j)
                grid.push_back({xs[i], ys[j], xs[i + 1], ys[j + 1]});
        Paint(pieces, g, vertical, grid);
        // The pieces touch but don't overlap. A pixel blended twice, or a ramp restarted at a cut,
        // would differ from the single span.
        ASSERT_EQ(FirstDifference(pieces, whole), "") << "round " << round;
    }
}

namespace {

// The row weights of a ramp as the integer stepping produces them, error term and all.
std::vector<int32> SteppedWeights(int32 from, int32 to, int32 n)
{
    std::vector<int32> out;
    // Each row adds the whole quotient, and the error term spreads the remainder over the rows.
    // From 0 to 10 over 4 rows, q is 2 and r is 2: the weights are 0, 3, 5, 8 and the value ends
    // on 10. The sign sits in unit because r is taken as positive, which makes falling ramps work
    // the same way.
    const int32 delta = to - from, q = delta / n, r = std::abs(delta % n), unit = delta < 0 ? -1 : 1;
    int32 value = from, error = 2 * r - n;
    for (int32 k = 0; k < n; ++k) {
        out.push_back(value);
        value += q;
        if (error >= 0) {
            value += unit;
            error -= 2 * n;
        }
        error += 2 * r;
    }
    EXPECT_EQ(value, to);
    return out;
}

} // namespace

TEST(QRBlitterGradient, ColorRampStepsItsRowWeights)
{
    std::mt19937 random(10);
    const TTestMap src = RandomMap(random, 30, 40);
    const uint32 color = 0x00336699;
    // Rising and falling ramps, one with a single step over all its rows, a steep fall, a constant
    // one, and one that ends at 256.
    for (const auto& [from, to] : std::vector<std::pair<int32, int32>>{{0, 255}, {255, 0}, {40, 41}, {200, 3}, {7, 7}, {0, 256}}) {
        const TTestMap dst0 = RandomMap(random, 25, 30);
        const TQRRect D = {2, 1, 22, 28};
        const TQRPoint at = {5, 7};
        TQRBlitter b;
        TTestMap whole = dst0;
        EXPECT_TRUE(b.BlendColorRamp(whole.map, D, src.map, at, from, to, color));
        // 27 is the height of D, from row 1 up to but not including row 28.
        const std::vector<int32> weights = SteppedWeights(from, to, 27);
        for (int32 y = 0; y < 30; ++y)
            for (int32 x = 0; x < 25; ++x) {
                uint32 expected = dst0.Get(x, y);
                if (D.Contains({x, y})) {
                    const int32 w = weights[size_t(y - D.top)];
                    // The source offset follows the position within D, so (2, 1) reads (5, 7) and
                    // the last pixel (21, 27) reads (24, 33), still inside the 30 x 40 source.
                    const uint32 s = src.Get(at.x + x - D.left, at.y + y - D.top);
                    const uint32 opaque = color | 0xFF000000;
                    expected = w == 0 ? opaque : w >= 255 ? s : RefBlend(opaque, s, w);
                }
                ASSERT_EQ(whole.Get(x, y), expected) << from << "->" << to << " at " << x << "," << y;
            }

        // Clipping leaves the ramp where it was and writes nothing outside the clip.
        b.clip = {0, 9, 15, 20};
        // The clip starts at row 9, eight rows below the top of D, so the first row drawn must use
        // weights[8] and not weights[0].
        TTestMap clipped = dst0;
        EXPECT_TRUE(b.BlendColorRamp(clipped.map, D, src.map, at, from, to, color));
        for (int32 y = 0; y < 30; ++y)
            for (int32 x = 0; x < 25; ++x)
                ASSERT_EQ(clipped.Get(x, y), b.clip.Contains({x, y}) ? whole.Get(x, y) : dst0.Get(x, y));
    }
    // Pixels whose source lies outside the source map, and destination pixels outside their
    // map, are skipped.
    TTestMap dst = RandomMap(random, 10, 10);
    const TTestMap dst0 = dst;
    TQRBlitter b;
    // Both weights are 0, so a drawn pixel becomes the opaque colour whatever its source holds.
    // Pixel (4, 4) reads (29, 39), the source's last one; at x = 5 or y = 5 the source has ended
    // and the destination must stay.
    EXPECT_TRUE(b.BlendColorRamp(dst.map, {-5, -5, 20, 20}, src.map, {20, 30}, 0, 0, color));
    for (int32 y = 0; y < 10; ++y)
        for (int32 x = 0; x < 10; ++x) // source (x + 25, y + 35) of a 30 x 40 map
            ASSERT_EQ(dst.Get(x, y), x < 5 && y < 5 ? color | 0xFF000000 : dst0.Get(x, y)) << x << "," << y;
    EXPECT_TRUE(dst.PaddingIntact());
    const TTestMap grey = RandomMap(random, 10, 10, 8);
    // The blend refuses an 8-bit source and reports it by returning false.
    EXPECT_FALSE(b.BlendColorRamp(dst.map, {0, 0, 5, 5}, grey.map, {0, 0}, 0, 0, color));
}
