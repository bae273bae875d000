/*
 * Checks the pixel compositors, which blend one colour into a row of 0xAARRGGBB pixels under
 * per-pixel coverage, either 16.16 cells or mask bytes. Blend kinds are compared with
 * floating-point models within a small tolerance, while the opaque paths, long spans and runs must
 * match integer formulas or each other exactly. Other tests hold general rules: no opacity or
 * coverage changes nothing, and excess coverage counts as full. The random sequence behind
 * dissolve, mask accumulation and the HSV and HSL conversions are covered as well.
 */
#include "QRComposite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

int Ch(uint32 p, int shift) { return int((p >> shift) & 0xFF); }
// Components must already lie in 0 to 255; a larger or negative one would spill into the
// neighbouring channels.
uint32 Pix(int a, int r, int g, int b) { return uint32(a) << 24 | uint32(r) << 16 | uint32(g) << 8 | uint32(b); }

// Composites a single pixel and returns it. The destination is a by-value copy, so tests can reuse
// their inputs. A cell of 0x10000 is one fully covered pixel, and opacity 0x10000 is 1.0.
uint32 Span(int32 kind, TQRFixed opacity, uint32 d, uint32 s, int32 cell)
{
    QRCompositeSpan(kind, opacity, &d, s, &cell, 1);
    return d;
}
// The same for the mask compositor, whose coverage is a byte with 255 as full.
uint32 Mask(int32 kind, TQRFixed opacity, uint32 d, uint32 s, uint8 byte)
{
    QRCompositeMaskSpan(kind, opacity, &d, s, &byte, 1);
    return d;
}

// Floating-point models of the per-channel targets.
double Clamp255(double v) { return std::clamp(v, 0.0, 255.0); }
using TChannelModel = std::function<double(double d, double s)>;

// The target gives a channel's value at full coverage and opacity, before clamping. Partial
// coverage and alpha are left to the test that uses it.
struct TModel {
    int32 kind;
    const char* name;
    TChannelModel target;
};

// The HSL of the rotated circle (0 blue, 1/3 red, 2/3 green) in floating point, each
// component kept as the byte it is packed into.
struct THSL {
    double h, s, l;
};
// Converts to HSL and rounds each component to the byte step of the packed form, so that the
// models carry the same quantisation as the integer code.
THSL ToHSL(uint32 p)
{
    const double r = Ch(p, 16) / 255.0, g = Ch(p, 8) / 255.0, b = Ch(p, 0) / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo, l = (hi + lo) / 2;
    double h = 0, s = 0;
    // Greys have no spread between channels. Skipping them avoids dividing by zero and leaves hue
    // and saturation at 0.
    if (d > 0) {
        s = l > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
        const double hs = hi == r ? (g - b) / d : hi == g ? 2 + (b - r) / d : 4 + (r - g) / d;
        // The usual hue puts red at 0; adding a third moves red to 1/3 and green to 2/3. Blue
        // gives 4/6 + 1/3 + 1 = 2, which wraps to 0.
        h = std::fmod(hs / 6 + 1.0 / 3 + 1, 1.0);
    }
    // Hue has 256 steps around a circle, so a rounded 256 wraps to 0, while saturation and
    // lightness run from 0 to 255 inclusive. Red's 85.33 becomes 85.
    return {std::fmod(std::round(h * 256), 256) / 256, std::round(s * 255) / 255, std::round(l * 255) / 255};
}
uint32 FromHSL(const THSL& c, int alpha)
{
    const double q = c.l <= 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s, p = 2 * c.l - q;
    const auto f = [&](double t) {
        // Brings the channel's position back into 0 to 1, since the offsets passed below can make
        // it negative.
        t -= std::floor(t);
        const double v = t < 1.0 / 6 ? p + (q - p) * 6 * t : t < 0.5 ? q : t < 2.0 / 3 ? p + (q - p) * (2.0 / 3 - t) * 6 : p;
        return int(std::lround(std::min(v, 1.0) * 255));
    };
    // The offsets follow the rotated circle. For red, hue 1/3, the red channel reads position 1/3
    // and gets q, the high value, while green reads 0 and gets p, the low one.
    return Pix(alpha, f(c.h), f(c.h - 1.0 / 3), f(c.h - 2.0 / 3));
}

// The mix of d toward x by weight a (0 to 1), channel by channel.
uint32 FloatMix(uint32 d, uint32 x, double a)
{
    // The difference is signed, so a channel can move down as well as up. The destination's alpha
    // is kept.
    const auto m = [&](int shift) { return int(std::lround(Ch(d, shift) + (Ch(x, shift) - Ch(d, shift)) * a)); };
    return Pix(Ch(d, 24), m(16), m(8), m(0));
}

void ExpectNear(uint32 got, uint32 want, int tolerance, const std::string& what)
{
    // Alpha is compared too, under the same tolerance as the colours.
    for (int shift : {24, 16, 8, 0})
        EXPECT_LE(std::abs(Ch(got, shift) - Ch(want, shift)), tolerance)
            << what << std::hex << " got 0x" << got << " want 0x" << want;
}

// Includes partly transparent pixels, and channels of 7F, 80 and 81 that straddle the threshold of
// 128 where overlay changes formula.
const uint32 kDestinations[] = {0xFF000000, 0xFFFFFFFF, 0x80336699, 0xFF7F8081, 0x10F01020, 0xFFC0C0C0};
const uint32 kColours[] = {0xFF000000, 0xFFFFFFFF, 0xFF1E90FF, 0xFFB22222, 0xFF808080, 0xFF20F040};
// Coverage of 1/8, 1/2, 3/4 and a full pixel. Empty and negative cells have tests of their own.
const int32 kCells[] = {0x2000, 0x8000, 0xC000, 0x10000};

} // namespace

TEST(Composite, PerChannelKindsMatchTheirFloatModels)
{
    // Multiply divides by 256, so white on white gives 255 x 255 / 256 = 254 and not 255. The 511
    // in overlay and hard light makes their halves meet: overlay at d = 128 gives 255 - (255 - s)
    // = s, and at 127 it gives 254 x s / 255.
    const TModel models[] = {
        {kQRBlendNormal, "normal", [](double, double s) { return s; }},
        {kQRBlendMultiply, "multiply", [](double d, double s) { return d * s / 256; }},
        {kQRBlendScreen, "screen", [](double d, double s) { return 255 - (255 - d) * (255 - s) / 255; }},
        {kQRBlendOverlay, "overlay",
         [](double d, double s) { return d >= 128 ? 255 - (511 - 2 * d) * (255 - s) / 255 : 2 * d * s / 255; }},
        {kQRBlendSoftLight, "soft light",
         [](double d, double s) {
             // A source channel of 128 is neutral because p becomes 0. With d = 128 and s = 255, p
             // is 127 x 127 = 16129 and the pixel rises by about 32.
             const double p = s >= 128 ? (255 - d) * (s - 128) : d * (s - 128);
             return d + p * 128 / 255 * (1.0 / 256 + 1.0 / 32768);
         }},
        {kQRBlendHardLight, "hard light",
         [](double d, double s) { return s >= 128 ? 255 - (511 - 2 * s) * (255 - d) / 255 : 2 * d * s / 255; }},
        {kQRBlendDarken, "darken", [](double d, double s) { return std::min(d, s); }},
        {kQRBlendLighten, "lighten", [](double d, double s) { return std::max(d, s); }},
    };
    for (const TModel& model : models)
        for (uint32 d : kDestinations)
            for (uint32 s : kColours)
                for (int32 cell : kCells)
                    for (TQRFixed opacity : {0x10000, 0xA000}) {
                        // Coverage and opacity multiply into one weight: half a pixel at 0xA000,
                        // or 0.625, gives 0.3125.
                        const double a = std::min(1.0, cell / 65536.0 * opacity / 65536.0);
                        // The blended target starts from the destination's alpha, since these
                        // kinds leave it alone.
                        uint32 x = Pix(Ch(d, 24), 0, 0, 0);
                        for (int shift : {16, 8, 0})
                            x |= uint32(std::lround(Clamp255(model.target(Ch(d, shift), Ch(s, shift))))) << shift;
                        const uint32 want = a >= 1 ? x : FloatMix(d, x, a);
                        // The opaque normal kind writes the colour whole, alpha included.
                        const uint32 expected =
                            model.kind == kQRBlendNormal && a >= 1 && opacity == 0x10000 ? s : want;
                        // Soft light's two truncated shifts may each lose a step.
                        const int tolerance = model.kind == kQRBlendSoftLight ? 2 : 1;
                        ExpectNear(Span(model.kind, opacity, d, s, cell), expected, tolerance, model.name);
                    }
}

TEST(Composite, SpecialKindsMatchTheirFloatModels)
{
    for (uint32 d : kDestinations)
        for (uint32 s : kColours)
            for (int32 cell : kCells) {
                const double a = cell / 65536.0;
                // At full coverage the whole word is inverted, alpha included; a partial cell
                // moves the colour and keeps the alpha.
                ExpectNear(Span(kQRBlendInvert, 0x10000, d, s, cell), a >= 1 ? ~d : FloatMix(d, ~d, a), 1, "invert");
                // Luminance is weighted 30, 59 and 11 in 100. The comparison is strict, so equally
                // bright pixels are left as they are.
                const bool darker = 30 * Ch(d, 16) + 59 * Ch(d, 8) + 11 * Ch(d, 0) < 30 * Ch(s, 16) + 59 * Ch(s, 8) + 11 * Ch(s, 0);
                // Opacity is one step under 1.0, and the expected pixel keeps the destination's
                // alpha even at a full cell. The missing 1/65536 disappears in the tolerance.
                ExpectNear(Span(kQRBlendIfDarker, 0xFFFF, d, s, cell), darker ? FloatMix(d, s, a) : d, 1, "if darker");
                uint32 diff = d & 0xFF000000;
                // Coverage scales the source before the subtraction, not the result after it: d =
                // 192 and s = 128 at half coverage give 192 - 64 = 128.
                for (int shift : {16, 8, 0})
                    diff |= uint32(std::lround(std::fabs(Ch(d, shift) - Ch(s, shift) * a))) << shift;
                ExpectNear(Span(kQRBlendDifference, 0x10000, d, s, cell), diff, 1, "difference");
                // Coverage is added to the alpha and capped: 0x80 plus half a pixel is 128 + 127 =
                // 255.
                const int alpha = std::min(255, Ch(d, 24) + int(a * 255));
                ExpectNear(Span(kQRBlendAlphaOnly, 0x10000, d, s, cell), (d & 0xFFFFFF) | uint32(alpha) << 24, 1,
                           "alpha only");
                ExpectNear(Span(kQRBlendNormalAlpha, 0x10000, d, s, cell),
                           (FloatMix(d, s, a) & 0xFFFFFF) | uint32(alpha) << 24, 1, "normal with alpha");
                const THSL dc = ToHSL(d), sc = ToHSL(s);
                // Hue and saturation come from the colour, lightness from the destination.
                const uint32 colour = FromHSL({sc.h, sc.s, dc.l}, Ch(d, 24));
                ExpectNear(Span(kQRBlendColorHSL, 0x10000, d, s, cell), a >= 1 ? colour : FloatMix(d, colour, a), 1,
                           "colour (HSL)");
                // The colour's lightness byte is reused as a hue byte. Lightness counts in 255ths
                // and hue in 256ths, hence the factor: white becomes hue 255/256.
                const uint32 swapped = FromHSL({sc.l * 255 / 256, dc.s, dc.l}, Ch(d, 24));
                ExpectNear(Span(kQRBlendLightnessHue, 0x10000, d, s, cell), a >= 1 ? swapped : FloatMix(d, swapped, a),
                           1, "lightness as hue");
            }
}

TEST(Composite, HSVKindsOnPureHues)
{
    // Colours whose hue, saturation and value are exact bytes, so that the float model is
    // exact: primaries and secondaries at full saturation, and greys.
    const uint32 red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, yellow = 0xFFFFFF00;
    const uint32 darkRed = 0xFF800000, grey = 0xFF808080, black = 0xFF000000;
    struct TRow {
        int32 kind;
        uint32 d, s, want;
    };
    // In the two rows without a remark of their own, blue over dark red keeps value 0x80 and gives
    // 000080, and red's value lifts dark red to full red.
    const TRow rows[] = {
        {kQRBlendHue, darkRed, green, 0xFF008000},     // green's hue at dark red's value
        {kQRBlendHue, grey, blue, grey},               // no saturation to carry a hue
        {kQRBlendSaturation, darkRed, grey, darkRed},  // grey colour: nothing drawn
        {kQRBlendSaturation, darkRed, black, darkRed},
        {kQRBlendColorHSV, darkRed, blue, 0xFF000080},
        {kQRBlendColorHSV, black, yellow, black},      // black keeps value 0
        {kQRBlendValue, darkRed, red, red},
        {kQRBlendValue, red, black, black},
        {kQRBlendValue, black, red, 0xFFFFFFFF},       // black has no saturation: grey at red's value
    };
    for (const TRow& row : rows)
        ExpectNear(Span(row.kind, 0x10000, row.d, row.s, 0x10000), row.want, 1, "kind " + std::to_string(row.kind));
}

TEST(Composite, OpaqueDirectPathsAreExact)
{
    // Span compositor, kinds 0 and 19 at opacity 1.0: (s - d) x (c >> 1) >> 15, no rounding.
    const uint32 d = 0x40102030, s = 0xFFF0E0D0;
    const int32 c = 0x6000;
    // With c = 0x6000 the weight is 3/8, so red moves from 16 to 240 by 224 x 3/8 = 84 and lands
    // on 100.
    const auto lerp = [&](int shift) { return Ch(d, shift) + (((Ch(s, shift) - Ch(d, shift)) * (c >> 1)) >> 15); };
    EXPECT_EQ(Span(kQRBlendNormal, 0x10000, d, s, c), Pix(0x40, lerp(16), lerp(8), lerp(0)));
    // The colour is the same as above, and the alpha grows by 0x6000 x 255 >> 16 = 95, from 64 to
    // 159.
    EXPECT_EQ(Span(kQRBlendNormalAlpha, 0x10000, d, s, c), Pix(0x40 + ((c * 255) >> 16), lerp(16), lerp(8), lerp(0)));
    EXPECT_EQ(Span(kQRBlendNormal, 0x10000, d, 0x7F010203, 0x10000), 0x7F010203u);
    // The accumulating kind ignores the colour's own alpha of 7F and ends at 255.
    EXPECT_EQ(Span(kQRBlendNormalAlpha, 0x10000, d, 0x7F010203, 0x10000), 0xFF010203u);
    EXPECT_EQ(Span(kQRBlendNormalAlpha, 0x10000, d, s, 0), d);
    // A negative cell counts as empty and is not treated as negative weight.
    EXPECT_EQ(Span(kQRBlendNormalAlpha, 0x10000, d, s, -5000), d);
    // Mask compositor: a full byte gives the colour's RGB; kind 0 keeps the alpha, kind 19
    // adds the raw byte.
    EXPECT_EQ(Mask(kQRBlendNormal, 0x10000, d, s, 255), 0x40F0E0D0u);
    EXPECT_EQ(Mask(kQRBlendNormalAlpha, 0x10000, d, s, 255), 0xFFF0E0D0u);
    EXPECT_EQ(Mask(kQRBlendNormalAlpha, 0x10000, d, s, 100) >> 24, 0x40u + 100);
    EXPECT_EQ(Mask(kQRBlendNormal, 0x10000, d, s, 0), d);
}

// Long spans, taken eight pixels at a time where they can be, give what each pixel gives alone:
// runs of full, empty and partial cells, stacked and negative ones, mixed within a block.
// The opaque kinds for one pixel, as written out: a full cell gives the colour (with alpha 255
// when accumulating), an empty one the pixel, a partial one moves each colour channel by
// (s - d) x (c >> 1) >> 15 and keeps the alpha, accumulating adding c x 255 >> 16 to it.
uint32 OpaqueReference(bool accumulate, uint32 d, uint32 s, int32 cell)
{
    // Tested with >=, so stacked coverage above one pixel takes this branch and never reaches the
    // partial formula.
    if (cell >= 0x10000)
        return accumulate ? s | 0xFF000000 : s;
    if (cell <= 0)
        return d;
    const int32 w = cell >> 1;
    uint32 out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32 dc = int32((d >> shift) & 0xFF), sc = int32((s >> shift) & 0xFF);
        // The shift rounds downwards, so the two directions differ: at half coverage 10 toward 9
        // gives -1 and lands on 9, while 9 toward 10 gives 0 and stays.
        out |= uint32(dc + (((sc - dc) * w) >> 15)) << shift;
    }
    const int32 a = int32(d >> 24) + (accumulate ? (cell * 255) >> 16 : 0);
    return out | uint32(std::min(a, 255)) << 24;
}

TEST(Composite, OpaqueSpansMatchTheirPixelsOneByOne)
{
    std::vector<int32> cells;
    // Three whole blocks of eight full cells, followed by one block of empty cells that alternates
    // zero and negative.
    for (int32 i = 0; i < 24; ++i)
        cells.push_back(0x10000);
    for (int32 i = 0; i < 8; ++i)
        cells.push_back(i % 2 ? 0 : -0x4000);
    uint32 seed = 7;
    // The generator wraps in 32 bits and starts from a fixed seed, so a failure repeats with the
    // same data.
    const auto random = [&] { return seed = seed * 1103515245 + 12345; };
    // Values on and next to the limits 0 and 0x10000, plus far outliers on both sides. They take
    // every third place among the random cells.
    const int32 specials[] = {0, -1, 1, 0xFFFF, 0x10000, 0x10001, 0x30000, -0x20000};
    for (int32 i = 0; i < 75; ++i)
        cells.push_back(i % 3 ? int32(random() % 0x10001) : specials[random() % 8]);
    std::vector<uint32> base;
    for (size_t i = 0; i < cells.size(); ++i)
        base.push_back(random());
    for (const int32 kind : {kQRBlendNormal, kQRBlendNormalAlpha})
        for (const uint32 colour : {0xFFF0E0D0u, 0x7F010203u}) {
            std::vector<uint32> span = base;
            QRCompositeSpan(kind, 0x10000, span.data(), colour, cells.data(), int32(cells.size()));
            for (size_t i = 0; i < cells.size(); ++i) {
                // Two comparisons on purpose: this one finds a block path that disagrees with the
                // single-pixel path, the next one finds an error both share.
                ASSERT_EQ(span[i], Span(kind, 0x10000, base[i], colour, cells[i])) << kind << " at " << i;
                ASSERT_EQ(span[i], OpaqueReference(kind == kQRBlendNormalAlpha, base[i], colour, cells[i]))
                    << kind << " at " << i;
            }
            // Every length of a span's last, partial block, from mixed cells; nothing past the
            // span changes.
            for (int32 count = 1; count <= 17; ++count) {
                // The start moves along with the length, so the pointers' alignment varies too.
                // The furthest end is 49 + 17 = 66, well inside the 107 cells.
                const size_t first = 32 + size_t(count);
                span = base;
                QRCompositeSpan(kind, 0x10000, span.data() + first, colour, cells.data() + first, count);
                for (size_t i = 0; i < cells.size(); ++i) {
                    const bool inside = i >= first && i < first + size_t(count);
                    ASSERT_EQ(span[i], inside ? OpaqueReference(kind == kQRBlendNormalAlpha, base[i], colour, cells[i])
                                              : base[i])
                        << kind << " length " << count << " at " << i;
                }
            }
        }
}

TEST(Composite, RunsOfOneCellEqualTheirSpans)
{
    uint32 seed = 9;
    const auto random = [&] { return seed = seed * 1103515245 + 12345; };
    // Writes begin at index 10 and end at 140 at most. Comparing whole vectors therefore also
    // shows when one of the two functions writes outside its count.
    std::vector<uint32> base(150);
    for (uint32& p : base)
        p = random();
    for (const int32 kind : {kQRBlendNormal, kQRBlendNormalAlpha, kQRBlendAlphaOnly, kQRBlendMultiply})
        for (const TQRFixed opacity : {0x10000, 0x9000, 0})
            for (const int32 cell : {0, -0x4000, 0x2000, 0x8000, 0xFFFF, 0x10000, 0x18000})
                for (const int32 count : {0, 1, 7, 64, 65, 130}) {
                    // A count of 0 makes this vector empty, so the span call must accept a length
                    // of 0 without reading a cell.
                    const std::vector<int32> cells(size_t(count), cell);
                    std::vector<uint32> run = base, span = base;
                    QRCompositeRun(kind, opacity, run.data() + 10, 0x80F0E0D0u, cell, count);
                    QRCompositeSpan(kind, opacity, span.data() + 10, 0x80F0E0D0u, cells.data(), count);
                    ASSERT_EQ(run, span) << kind << " opacity " << opacity << " cell " << cell << " count " << count;
                }
}

TEST(Composite, OpacityZeroChangesNothing)
{
    for (int32 kind = 0; kind <= 22; ++kind)
        for (uint32 d : kDestinations) {
            // Opacity 0 has to win even over a full cell, where the normal kind would otherwise
            // write the colour outright.
            EXPECT_EQ(Span(kind, 0, d, 0xFF123456, 0x10000), d) << kind;
            EXPECT_EQ(Mask(kind, 0, d, 0xFF123456, 255), d) << kind;
        }
}

TEST(Composite, UncoveredPixelsAndEmptyKindsStayUntouched)
{
    for (int32 kind = 0; kind <= 22; ++kind) {
        // Dissolve picks its pixels through the random sequence and is tested separately.
        if (kind == kQRBlendDissolve)
            continue;
        for (uint32 d : kDestinations) {
            EXPECT_EQ(Span(kind, 0x10000, d, 0xFF123456, 0), d) << kind;
            EXPECT_EQ(Span(kind, 0x10000, d, 0xFF123456, -0x8000), d) << kind;
            EXPECT_EQ(Mask(kind, 0x10000, d, 0xFF123456, 0), d) << kind;
        }
    }
    // These kinds draw nothing even at full coverage and opacity. 40 lies outside the range of 0
    // to 22 looped over above, so an unknown kind must leave the pixel alone too.
    for (int32 kind : {18, 22, 40})
        EXPECT_EQ(Span(kind, 0x10000, 0xFF102030, 0xFFFFFFFF, 0x10000), 0xFF102030u);
}

TEST(Composite, InvertTwiceRestores)
{
    for (uint32 d : kDestinations)
        EXPECT_EQ(Span(kQRBlendInvert, 0x10000, Span(kQRBlendInvert, 0x10000, d, 0, 0x10000), 0, 0x10000), d);
}

TEST(Composite, AlphaOnlyKeepsTheColourAndSaturates)
{
    uint32 d = 0x00336699;
    // Half a pixel adds about 127, so alpha goes from 0 to roughly 127, then 254, then the cap of
    // 255. The fourth pass shows that it stays there and does not wrap.
    for (int i = 0; i < 4; ++i)
        d = Span(kQRBlendAlphaOnly, 0x10000, d, 0xFFFFFFFF, 0x8000);
    EXPECT_EQ(d, 0xFF336699u);
    EXPECT_EQ(Mask(kQRBlendAlphaOnly, 0x10000, 0x00336699, 0xFFFFFFFF, 128) & 0xFFFFFF, 0x336699u);
}

TEST(Composite, CellsAboveAFullPixelCountAsFull)
{
    // Stacked contours: 2, 8 and 20 pixels' worth of coverage.
    for (int32 cell : {0x20000, 0x80000, 0x140000}) {
        EXPECT_EQ(Span(kQRBlendNormal, 0x10000, 0xFF000000, 0xFFFFFFFF, cell), 0xFFFFFFFFu);
        // Coverage is limited to one pixel before opacity is applied. In the other order, two
        // pixels at half opacity would come out as fully opaque.
        EXPECT_EQ(Span(kQRBlendNormal, 0x8000, 0xFF000000, 0xFFFFFFFF, cell),
                  Span(kQRBlendNormal, 0x8000, 0xFF000000, 0xFFFFFFFF, 0x10000));
        EXPECT_EQ(Span(kQRBlendAlphaOnly, 0x10000, 0x00000000, 0, cell) >> 24, 255u);
    }
    EXPECT_EQ(Span(kQRBlendAlphaOnly, 0x10000, 0x00000000, 0, 0x10100) >> 24, 255u);
    uint8 byte = 0;
    const int32 cells[] = {0x30000};
    // The mask follows the same order: three pixels count as one, and half of 255 rounds to 128.
    QRAccumulateMask(0x8000, &byte, cells, 1);
    EXPECT_EQ(byte, 128);
}

// As coverage grows, no channel may move back toward the destination's value. This catches
// rounding that steps the wrong way between neighbouring coverages.
TEST(Composite, MonotoneInCoverage)
{
    for (int32 kind : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 19, 21})
        for (uint32 d : kDestinations)
            for (uint32 s : kColours) {
                // Starting from the untouched pixel makes the first distance 0.
                uint32 previous = d;
                // Steps of 1/32 pixel, ending exactly on a full one. The opacity of 0.75 keeps the
                // weight below 1 throughout.
                for (int32 cell = 0x800; cell <= 0x10000; cell += 0x800) {
                    const uint32 now = Span(kind, 0xC000, d, s, cell);
                    for (int shift : {24, 16, 8, 0})
                        ASSERT_GE(std::abs(Ch(now, shift) - Ch(d, shift)), std::abs(Ch(previous, shift) - Ch(d, shift)))
                            << "kind " << kind;
                    previous = now;
                }
            }
}

TEST(Composite, DissolveIsSeededAndSetsItsFraction)
{
    std::vector<uint32> a(100000, 0xFF000000), b(100000, 0xFF000000);
    std::vector<int32> cells(100000, 0x4000);
    QRRandomSeed(12345);
    QRCompositeSpan(kQRBlendDissolve, 0x10000, a.data(), 0xFFFFFFFF, cells.data(), int32(cells.size()));
    // Seeding again with the same number must repeat the same choice of pixels.
    QRRandomSeed(12345);
    QRCompositeSpan(kQRBlendDissolve, 0x10000, b.data(), 0xFFFFFFFF, cells.data(), int32(cells.size()));
    EXPECT_EQ(a, b);
    // Counts pixels replaced outright by the colour. Coverage of 0x4000 is a quarter, and over
    // 100000 pixels chance alone moves the fraction by only about 0.0014, far inside the 0.01
    // allowed.
    const double fraction = double(std::count(a.begin(), a.end(), 0xFFFFFFFFu)) / double(a.size());
    EXPECT_NEAR(fraction, 0.25, 0.01);
    // The mask form keeps the pixel's alpha.
    std::vector<uint32> m(1000, 0x20000000);
    std::vector<uint8> bytes(1000, 255);
    QRCompositeMaskSpan(kQRBlendDissolve, 0x10000, m.data(), 0xFFFFFFFF, bytes.data(), 1000);
    // A full mask byte sets all 1000 pixels, with alpha 0x20 left in place.
    EXPECT_EQ(std::count(m.begin(), m.end(), 0x20FFFFFFu), 1000);
}

TEST(Composite, ParkMillerSequence)
{
    QRRandomSeed(1);
    EXPECT_EQ(QRRandomNext(), 16807);
    // Each value is the last times 16807 modulo 2147483647. 16807 squared is still below the
    // modulus, so the next value is the first to test the reduction.
    EXPECT_EQ(QRRandomNext(), 282475249);
    EXPECT_EQ(QRRandomNext(), 1622650073);
}

TEST(Composite, AlphaProductKind)
{
    // Zero for any coverage up to four pixels: a covered pixel's alpha byte becomes 0.
    EXPECT_EQ(Span(kQRBlendAlphaProduct, 0x10000, 0xFF123456, 0xFFFFFFFF, 0x10000), 0x00123456u);
    EXPECT_EQ(Span(kQRBlendAlphaProduct, 0x10000, 0xFF123456, 0xFFFFFFFF, 0), 0xFF123456u);
    // Unlike the span form, the mask form leaves the pixel unchanged even at full coverage.
    EXPECT_EQ(Mask(kQRBlendAlphaProduct, 0x10000, 0xFF123456, 0xFFFFFFFF, 255), 0xFF123456u);
}

TEST(Composite, AccumulateMask)
{
    uint8 byte = 0;
    const int32 half[] = {0x8000};
    QRAccumulateMask(0x10000, &byte, half, 1);
    EXPECT_EQ(byte, 128);
    // Coverage fills a share of what is left: 128 + (255 - 128) / 2 = 191.5, rounded to 192.
    // Repeated coverage so approaches 255 without passing it.
    QRAccumulateMask(0x10000, &byte, half, 1);
    EXPECT_EQ(byte, 192);
    // Empty and negative cells keep the 10, one pixel or more gives 255, and a quarter gives 10 +
    // 245 / 4 = 71.25, stored as 71.
    const int32 cells[] = {0, -100, 0x10000, 0x28000, 0x4000};
    uint8 bytes[] = {10, 10, 10, 10, 10};
    QRAccumulateMask(0x10000, bytes, cells, 5);
    EXPECT_EQ(std::vector<uint8>(bytes, bytes + 5), (std::vector<uint8>{10, 10, 255, 255, 71}));
    uint8 faint[] = {0, 0};
    const int32 two[] = {0x10000, 0x8000};
    QRAccumulateMask(0x8000, faint, two, 2);
    EXPECT_EQ(faint[0], 128);
    // Half coverage at half opacity is a quarter of 255, 63.75, which rounds to 64.
    EXPECT_EQ(faint[1], 64);
}

TEST(Composite, ColourSpacesOfBlackAndWhite)
{
    // The packed form holds hue in the top byte, value or lightness in the second lowest and alpha
    // in the lowest, so black with alpha FF becomes 000000FF.
    EXPECT_EQ(QRRGBToHSV(0xFF000000), 0x000000FFu);
    EXPECT_EQ(QRRGBToHSV(0x7FFFFFFF), 0x0000FF7Fu);
    EXPECT_EQ(QRRGBToHSL(0xFF000000), 0x000000FFu);
    EXPECT_EQ(QRRGBToHSL(0xFFFFFFFF), 0x0000FFFFu);
    EXPECT_EQ(QRHSVToRGB(QRRGBToHSV(0xFF000000)), 0xFF000000u);
    EXPECT_EQ(QRHSLToRGB(QRRGBToHSL(0xFFFFFFFF)), 0xFFFFFFFFu);
    // Red sits at one third of the circle.
    EXPECT_EQ(QRRGBToHSV(0xFFFF0000) >> 24, 85u);
    EXPECT_EQ(QRRGBToHSL(0xFFFF0000) >> 24, 85u);
    // Green is two thirds of 256, 170.67, rounded up to 171, while blue sits at the start of the
    // circle.
    EXPECT_EQ(QRRGBToHSV(0xFF00FF00) >> 24, 171u);
    EXPECT_EQ(QRRGBToHSV(0xFF0000FF) >> 24, 0u);
}

TEST(Composite, ColourSpaceRoundTrips)
{
    // Greys, black and white, and every primary and secondary at many values and saturations.
    std::vector<uint32> colours;
    for (int v = 0; v <= 255; v += 15)
        for (int low = 0; low <= v; low += 15) {
            colours.push_back(Pix(0x80, v, v, v));
            // The pattern's bits choose which of red, green and blue take the high value. 0 and 7
            // are left out because they would only give greys.
            for (int pattern = 1; pattern < 7; ++pattern)
                colours.push_back(Pix(0x80, pattern & 4 ? v : low, pattern & 2 ? v : low, pattern & 1 ? v : low));
        }
    for (uint32 c : colours) {
        // The alpha of 0x80 must survive the trip as well, since it is compared along with the
        // colours.
        ExpectNear(QRHSVToRGB(QRRGBToHSV(c)), c, 1, "HSV");
        // The HSL hue byte cannot hold the thirds of the circle where red and green sit: half a
        // hue step moves the middle channel by up to 3/256 of the colour's range.
        const int range = std::max({Ch(c, 16), Ch(c, 8), Ch(c, 0)}) - std::min({Ch(c, 16), Ch(c, 8), Ch(c, 0)});
        // The allowance grows with the spread between channels: a grey may be off by 1, a fully
        // saturated colour by 1 + 3 = 4.
        ExpectNear(QRHSLToRGB(QRRGBToHSL(c)), c, 1 + int(std::ceil(3.0 * range / 256)), "HSL");
    }
}
