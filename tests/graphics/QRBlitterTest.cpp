#include "PixelTestSupport.h"

#include "QRBlitter.h"
#include "QRPixelLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace PixelTest;

namespace {

// ---------------------------------------------------------------------------------------------
// Reference versions: one pixel at a time, one channel at a time, straight from the rules.

int32 RefOpacity(float t)
{
    const double c = std::isnan(t) ? 0.0 : std::clamp(double(t), 0.0, 1.0);
    return 256 - int32(std::floor(c * 256.0));
}

TQRRect Visible(TQRRect r, const TTestMap& m, const TQRRect& clip)
{
    r.Intersect(m.map.Bounds());
    r.Intersect(clip);
    return r;
}

void RefFill(TTestMap& m, const TQRRect* rect, const TQRRect& clip, uint32 color, bool keepAlpha,
             float t, TQRTransferFunction f)
{
    const TQRRect area = rect ? Visible(*rect, m, clip) : m.map.Bounds();
    const int32 I = RefOpacity(t);
    if (I == 0)
        return;
    for (int32 y = area.top; y < area.bottom; ++y)
        for (int32 x = area.left; x < area.right; ++x) {
            const uint32 p = m.Get(x, y);
            const uint32 v = f ? f(color, p) : color;
            uint32 r = I >= 255 ? v : RefBlend(p, v, I);
            if (keepAlpha)
                r = (r & 0x00FFFFFF) | (p & 0xFF000000);
            m.Put(x, y, r);
        }
}

struct TCopy {
    float transparency = 0;
    TQRTransferFunction function = nullptr;
    bool smooth = false;
    bool hasAlpha = false;
};

// The source pixel a scaled copy uses for destination pixel (x, y); S lies inside the source.
uint32 RefSample(const TTestMap& src, const TQRRect& S, const TQRRect& D, int32 x, int32 y,
                 const TCopy& c, bool bilinear)
{
    auto at = [&](int64 sx, int64 sy) {
        return src.Get(int32(std::clamp<int64>(sx, S.left, S.right - 1)),
                       int32(std::clamp<int64>(sy, S.top, S.bottom - 1)));
    };
    if (bilinear) {
        const int64 X = W(D) > 1 ? std::max<int64>(((W(S) - 1) << 16) / (W(D) - 1) - 2, 0) : 0;
        const int64 Y = H(D) > 1 ? std::max<int64>(((H(S) - 1) << 16) / (H(D) - 1) - 2, 0) : 0;
        const int64 px = (x - D.left) * X, py = (y - D.top) * Y;
        const int64 x0 = S.left + (px >> 16), y0 = S.top + (py >> 16);
        const int32 fx = int32(px >> 8) & 0xFF, fy = int32(py >> 8) & 0xFF;
        return RefBlend(RefBlend(at(x0, y0), at(x0 + 1, y0), fx),
                        RefBlend(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
    }
    const int64 hs = (W(S) << 16) / W(D), vs = (H(S) << 16) / H(D);
    const int64 px = (x - D.left) * hs, py = (y - D.top) * vs;
    const int64 sx = S.left + (px >> 16), sy = S.top + (py >> 16);
    if (!c.smooth)
        return at(sx, sy);
    if (hs > 0x10000) {
        const int64 end = std::max(std::min<int64>(S.left + ((px + hs) >> 16), S.right), sx + 1);
        return EachChannel([&](int ch) {
            int64 sum = 0;
            for (int64 i = sx; i < end; ++i)
                sum += Channel(at(i, sy), ch);
            return int32(sum / (end - sx));
        });
    }
    const int32 fx = int32(px >> 8) & 0xFF, fy = int32(py >> 8) & 0xFF;
    return RefBlend(RefBlend(at(sx, sy), at(sx + 1, sy), fx), RefBlend(at(sx, sy + 1), at(sx + 1, sy + 1), fx), fy);
}

// A 32 to 32 bit copy with the source rect inside the source map.
void RefCopy32(TTestMap& dst, const TQRRect& D, const TTestMap& src, const TQRRect& S,
               const TQRRect& clip, const TCopy& c)
{
    const int32 I = RefOpacity(c.transparency);
    if (I == 0)
        return;
    const TQRRect area = Visible(D, dst, clip);
    const bool same = W(S) == W(D) && H(S) == H(D);
    const bool bilinear = !c.smooth && !c.hasAlpha && I == 256 && !c.function && W(S) >= 3 && H(S) >= 3;
    const auto f = c.function;
    for (int32 y = area.top; y < area.bottom; ++y)
        for (int32 x = area.left; x < area.right; ++x) {
            const uint32 d = dst.Get(x, y);
            uint32 r;
            if (same) {
                const uint32 s = src.Get(S.left + x - D.left, S.top + y - D.top);
                const uint32 v = f ? f(s, d) : s;
                if (!c.hasAlpha) {
                    r = I == 256 ? v : RefBlend(d, v, I);
                } else {
                    int32 w = int32(v >> 24);
                    if (I < 256)
                        w = w * I >> 8;
                    r = RefBlendOrReplace(d, v, w);
                }
            } else {
                const uint32 n = RefSample(src, S, D, x, y, c, bilinear);
                if (!c.hasAlpha) {
                    r = I == 256 ? (f ? f(n, d) : n) : RefBlend(f ? f(n, d) : d, n, I);
                } else {
                    int32 w = int32(n >> 24);
                    if (I < 256)
                        w = w * I >> 8;
                    r = RefBlendOrReplace(f ? f(n, d) : d, n, w);
                }
            }
            dst.Put(x, y, r);
        }
}

// Nearest mask sample for destination pixel (x, y), measured on the unclipped rects.
uint32 RefMaskSample(const TTestMap& mask, const TQRRect& M, const TQRRect& D, int32 x, int32 y)
{
    const int64 hs = (W(M) << 16) / W(D), vs = (H(M) << 16) / H(D);
    return mask.Get(int32(M.left + (((x - D.left) * hs) >> 16)), int32(M.top + (((y - D.top) * vs) >> 16)));
}

void RefPaintMask(TTestMap& dst, const TQRRect& D, const TTestMap& mask, const TQRRect& M,
                  const TQRRect& clip, float t, TQRTransferFunction f, uint32 color)
{
    if (RefOpacity(t) == 0)
        return;
    const int32 I = RefOpacity(t);
    const TQRRect area = Visible(D, dst, clip);
    for (int32 y = area.top; y < area.bottom; ++y)
        for (int32 x = area.left; x < area.right; ++x) {
            const int32 k = int32(RefMaskSample(mask, M, D, x, y)) * I >> 8;
            const uint32 d = dst.Get(x, y);
            dst.Put(x, y, RefBlendOrReplace(d, f ? f(color, d) : color, k));
        }
}

void RefPaintMask8(TTestMap& dst, const TQRRect& D, const TTestMap& mask, const TQRRect& M,
                   const TQRRect& clip, float t, uint8 value)
{
    const int32 I = RefOpacity(t);
    const TQRRect area = Visible(D, dst, clip);
    for (int32 y = area.top; y < area.bottom; ++y)
        for (int32 x = area.left; x < area.right; ++x) {
            const int32 k = int32(RefMaskSample(mask, M, D, x, y)) * I >> 8;
            const int32 b = int32(dst.Get(x, y));
            dst.Put(x, y, uint32(b + (value - b) * k / 256));
        }
}

// Greedy packer: runs of two or more equal bytes repeat, anything else is literal.
std::vector<uint8> Pack(const std::vector<uint8>& bytes)
{
    std::vector<uint8> out;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t run = 1;
        while (i + run < bytes.size() && run < 128 && bytes[i + run] == bytes[i])
            ++run;
        if (run >= 2) {
            out.push_back(uint8(257 - run));
            out.push_back(bytes[i]);
            i += run;
            continue;
        }
        size_t n = 1;
        while (i + n < bytes.size() && n < 128 && !(i + n + 1 < bytes.size() && bytes[i + n] == bytes[i + n + 1]))
            ++n;
        out.push_back(uint8(n - 1));
        out.insert(out.end(), bytes.begin() + ptrdiff_t(i), bytes.begin() + ptrdiff_t(i + n));
        i += n;
    }
    return out;
}

// Unpacks as far as the data goes; -1 marks bytes the data never reached.
std::vector<int32> Unpack(const std::vector<uint8>& data, size_t count)
{
    std::vector<int32> out;
    size_t i = 0;
    while (out.size() < count && i < data.size()) {
        const uint8 h = data[i++];
        if (h >= 0x80) {
            if (i >= data.size())
                break;
            out.insert(out.end(), size_t(257 - h), data[i++]);
        } else {
            for (size_t n = 0; n <= h && i < data.size(); ++n)
                out.push_back(data[i++]);
        }
    }
    out.resize(count, -1);
    return out;
}

void RefPaintPacked(TTestMap& dst, const TQRRect& D, const std::vector<int32>& inverted, int32 maskWidth,
                    const TQRRect& M, const TQRRect& clip, float t, uint32 color)
{
    if (RefOpacity(t) == 0)
        return;
    const double strength = 1.0 - (std::isnan(t) ? 0.0 : std::clamp(double(t), 0.0, 1.0));
    const TQRRect area = Visible(D, dst, clip);
    for (int32 y = area.top; y < area.bottom; ++y)
        for (int32 x = area.left; x < area.right; ++x) {
            const int32 mx = M.left + x - D.left, my = M.top + y - D.top;
            const int32 inv = inverted[size_t(my) * size_t(maskWidth) + size_t(mx)];
            if (inv < 0)
                continue;
            const int32 k = int32(std::trunc(strength * (255 - inv)));
            const uint32 target = color | 0xFF000000;
            const uint32 p = dst.Get(x, y);
            dst.Put(x, y, k == 0 ? p : k == 255 ? target : RefBlendTruncated(p, target, k));
        }
}

void ExpectSame(const TTestMap& actual, const TTestMap& expected, const std::string& what)
{
    EXPECT_EQ(FirstDifference(actual, expected), "") << what;
    EXPECT_TRUE(actual.PaddingIntact()) << what;
}

const TQRRect kBigClip = kQRHugeRect;

} // namespace

// -------------------------------------------------------------------------------------------------

TEST(QRPixelMap, SetDerivesRowFields)
{
    uint8 buffer[120];
    TQRPixelMap m;
    EXPECT_FALSE(m.valid);
    m.Set(buffer, 40, 9, -3, 32, 32, 4, false, kQRPixelFormatPlain);
    EXPECT_TRUE(m.valid);
    EXPECT_EQ(m.height, 3);
    EXPECT_EQ(m.rowUsed, 36);
    EXPECT_EQ(m.rowPadding, 4);
    EXPECT_EQ(m.rowStep, -40);
    EXPECT_EQ(m.stepPadding, -76);
    EXPECT_EQ(m.Row(0), buffer + 80); // row 0 of a bottom-up map is the last in memory

    m.Set(buffer, 16, 4, 2, 8, 0, 1, true, kQRPixelFormatCoverage);
    EXPECT_EQ(m.rowStep, 0);
    EXPECT_EQ(m.stepPadding, 0);
    EXPECT_EQ(m.rowPadding, 12);
    m.width = 2;
    m.Recompute();
    EXPECT_EQ(m.rowUsed, 2);
    m.valid = false;
    m.width = 3;
    m.Recompute();
    EXPECT_EQ(m.rowUsed, 2);
}

// s = A 0x80 R 0xC0 G 0x40 B 0x10 over d = A 0x40 R 0x20 G 0xF0 B 0x80, worked by hand.
TEST(QRBlitter, TransferFunctionsByKind)
{
    const uint32 s = 0x80C04010, d = 0x4020F080;
    struct {
        int32 kind;
        uint32 expected;
    } const cases[] = {
        {1, 0x7F3FBFEF},  // everything inverted
        {2, 0x803FBFEF},  // colour inverted
        {3, 0x7FC04010},  // alpha inverted
        {4, 0x80E0FF90},  // 0xC0 + 0x20, 0x40 + 0xF0 capped, 0x10 + 0x80
        {5, 0x80A00000},  // 0xC0 - 0x20, the others below zero
        {6, 0x80183C08},  // 192 * 32 >> 8 = 24, 64 * 240 >> 8 = 60, 16 * 128 >> 8 = 8
        {7, 0x80C9F489},  // 255 - (63 * 223 >> 8) = 201, 255 - (191 * 15 >> 8) = 244, 255 - 118
        {8, 0x8020F080},  // d's colour, s's alpha
        {9, 0x40C04010},  // s's colour, d's alpha
        {10, 0x8030E810}, // 193 * 32 >> 7 = 48; (64 * 15 >> 7) + 225 = 232; (16 * 127 >> 7) + 1 = 16
    };
    for (const auto& c : cases)
        EXPECT_EQ(QRGetTransferFunction(c.kind)(s, d), c.expected) << "kind " << c.kind;
    EXPECT_EQ(QRGetTransferFunction(0), nullptr);
    EXPECT_EQ(QRGetTransferFunction(11), nullptr);
    EXPECT_EQ(QRGetTransferFunction(-1), nullptr);
}

TEST(QRBlitter, TransparencyIsClamped)
{
    EXPECT_EQ(QRTransparencyWeight(0.0f), 0);
    EXPECT_EQ(QRTransparencyWeight(0.5f), 128);
    EXPECT_EQ(QRTransparencyWeight(0.996f), 254);
    EXPECT_EQ(QRTransparencyWeight(255.0f / 256.0f), 255);
    EXPECT_EQ(QRTransparencyWeight(1.0f), 256);
    EXPECT_EQ(QRTransparencyWeight(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(QRTransparencyWeight(-3.0f), 0);
    EXPECT_EQ(QRTransparencyWeight(7.0f), 256);
    EXPECT_EQ(QRTransparencyWeight(std::numeric_limits<float>::infinity()), 256);
    EXPECT_EQ(QRTransparencyWeight(-std::numeric_limits<float>::infinity()), 0);
}

// Every (p, q, w) of one channel pair through the blending copy, with the neighbouring channel
// of each pair moving the other way so that a borrow between channels shows.
TEST(QRBlitter, PairedChannelBlendIsExact)
{
    TTestMap dst(256, 256), src(256, 256), original(256, 256);
    auto pixel = [](uint32 v) { return (v << 16) | (255 - v) | ((255 - v) << 24) | (v << 8); };
    original.Each([&](int32 x, int32) { return pixel(uint32(x)); });
    src.Each([&](int32, int32 y) { return pixel(uint32(y)); });
    TQRBlitter blitter;
    for (int32 w = 1; w <= 256; ++w) {
        dst = original;
        blitter.transparency = float(256 - w) / 256.0f;
        ASSERT_TRUE(blitter.CopyPixels(dst.map, nullptr, src.map, nullptr, false, false));
        for (int32 y = 0; y < 256; ++y)
            for (int32 x = 0; x < 256; ++x) {
                const uint32 got = dst.Get(x, y), p = original.Get(x, y), q = src.Get(x, y);
                for (int c = 0; c < 4; ++c) {
                    const int32 expected = Channel(p, c) + ((Channel(q, c) - Channel(p, c)) * w >> 8);
                    if (Channel(got, c) != expected)
                        FAIL() << "p " << x << " q " << y << " w " << w << " channel " << c;
                }
            }
    }
}

TEST(QRBlitter, ClipRects)
{
    struct {
        TQRRect bounds, clip, source, destination;
        bool answer;
        TQRRect wantSource, wantDestination;
    } const cases[] = {
        // Same size: the other rect moves by the same amounts.
        {{0, 0, 10, 10}, kQRHugeRect, {-2, -3, 8, 7}, {10, 10, 20, 20}, true, {0, 0, 8, 7}, {12, 13, 20, 20}},
        {{0, 0, 10, 10}, {0, 0, 12, 12}, {0, 0, 10, 10}, {5, 5, 15, 15}, true, {0, 0, 7, 7}, {5, 5, 12, 12}},
        // Scaled: the destination follows the source in proportion, the source follows the
        // destination by the 16.16 ratio a hair below the true one.
        {{0, 0, 10, 10}, kQRHugeRect, {-10, 0, 10, 10}, {0, 0, 40, 20}, true, {0, 0, 10, 10}, {20, 0, 40, 20}},
        {{0, 0, 10, 10}, {5, 0, 20, 20}, {0, 0, 10, 10}, {0, 0, 20, 20}, true, {2, 0, 10, 10}, {5, 0, 20, 20}},
        // 90000 * 32767 does not fit 32 bits.
        {{0, 0, 50000, 1}, {90000, 0, 100000, 1}, {0, 0, 50000, 1}, {0, 0, 100000, 1}, true, {44998, 0, 50000, 1}, {90000, 0, 100000, 1}},
        // Nothing left.
        {{0, 0, 10, 10}, kQRHugeRect, {20, 0, 30, 10}, {0, 0, 10, 10}, false, {}, {}},
        {{0, 0, 10, 10}, {50, 50, 60, 60}, {0, 0, 10, 10}, {0, 0, 10, 10}, false, {}, {}},
    };
    for (const auto& c : cases) {
        TQRRect source = c.source, destination = c.destination;
        EXPECT_EQ(TQRBlitter::ClipRects(c.bounds, c.clip, source, destination), c.answer);
        if (!c.answer)
            continue;
        EXPECT_TRUE(source == c.wantSource) << source.left << "," << source.top << "," << source.right << "," << source.bottom;
        EXPECT_TRUE(destination == c.wantDestination)
            << destination.left << "," << destination.top << "," << destination.right << "," << destination.bottom;
    }
}

// Each transfer against its reference at the transparencies where the weights change
// behaviour; out-of-range and NaN values act as their clamped values.
TEST(QRBlitter, OpacityTableAcrossTransfers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float transparencies[] = {0.0f,         1.0f / 256, 1.5f / 256, 0.5f, 255.0f / 256,
                                    1.0f,         nan,        -2.0f,      4.0f, std::numeric_limits<float>::infinity()};
    std::mt19937 random(7);
    const TTestMap dst0 = RandomMap(random, 23, 17), src = RandomMap(random, 19, 13);
    const TTestMap mask = RandomCoverage(random, 19, 13);
    TTestMap dst8(23, 17, 8);
    dst8.Randomize(random);
    std::vector<uint8> coverage;
    for (int32 y = 0; y < 13; ++y)
        for (int32 x = 0; x < 19; ++x)
            coverage.push_back(uint8(255 - mask.Get(x, y)));
    const std::vector<uint8> packedBytes = Pack(coverage);
    const TQRPackedMask packed{19, 13, const_cast<uint8*>(packedBytes.data()), int32(packedBytes.size())};
    const std::vector<int32> unpacked = Unpack(packedBytes, coverage.size());

    const TQRRect clip = {2, 1, 21, 15};
    const TQRRect fillRect = {-3, 3, 18, 30};
    const TQRRect same = {4, 2, 23, 15}, scaled = {1, 1, 22, 16};
    // A reduction, whose destination rows share no source rows.
    const TQRRect reduced = {3, 2, 8, 5};
    const TQRRect S = {0, 0, 19, 13};
    const uint32 color = 0x9C3A77E1;
    const TQRTransferFunction functions[] = {nullptr, QRGetTransferFunction(6)};

    for (const float t : transparencies) {
        for (const TQRTransferFunction f : functions) {
            const std::string what = "t " + std::to_string(t) + (f ? " with function" : "");
            TQRBlitter b;
            b.clip = clip;
            b.transparency = t;
            b.transferFunction = f;
            const bool invisible = RefOpacity(t) == 0;
            for (const bool keepAlpha : {false, true}) {
                TTestMap got = dst0, want = dst0;
                EXPECT_TRUE(keepAlpha ? b.FillColor(got.map, &fillRect, color) : b.FillRect(got.map, &fillRect, color));
                RefFill(want, &fillRect, clip, color, keepAlpha, t, f);
                ExpectSame(got, want, what + (keepAlpha ? " FillColor" : " FillRect"));
                if (RefOpacity(t) == 255) { // I = 255 fills like I = 256
                    TTestMap opaque = dst0;
                    RefFill(opaque, &fillRect, clip, color, keepAlpha, 0.0f, f);
                    ExpectSame(got, opaque, what + " fill acts opaque");
                }
            }
            for (const TQRRect& D : {same, scaled, reduced})
                for (const bool smooth : {false, true})
                    for (const bool hasAlpha : {false, true}) {
                        TTestMap got = dst0, want = dst0;
                        EXPECT_EQ(b.CopyPixels(got.map, &D, src.map, &S, smooth, hasAlpha), !invisible);
                        RefCopy32(want, D, src, S, clip, {t, f, smooth, hasAlpha});
                        const char* size = D == same ? "same" : D == scaled ? "scaled" : "reduced";
                        ExpectSame(got, want, what + " CopyPixels " + size + (smooth ? " smooth" : "") +
                                                  (hasAlpha ? " alpha" : ""));
                    }
            for (const TQRRect& D : {same, scaled}) {
                TTestMap got = dst0, want = dst0;
                EXPECT_EQ(b.PaintMask(got.map, &D, mask.map, &S, color), !invisible);
                RefPaintMask(want, D, mask, S, clip, t, f, color);
                ExpectSame(got, want, what + " PaintMask");

                TTestMap got8 = dst8, want8 = dst8;
                EXPECT_EQ(b.PaintMask8(got8.map, &D, mask.map, &S, 0xC3), !invisible);
                if (!invisible)
                    RefPaintMask8(want8, D, mask, S, clip, t, 0xC3);
                ExpectSame(got8, want8, what + " PaintMask8");
            }
            TTestMap got = dst0, want = dst0;
            EXPECT_TRUE(b.PaintPackedMask(got.map, same, packed, S, color & 0xFFFFFF));
            RefPaintPacked(want, same, unpacked, 19, S, clip, t, color & 0xFFFFFF);
            ExpectSame(got, want, what + " PaintPackedMask");
        }
    }
}

// A mask painted at its own size goes through the row kernels, which take the pixels several
// at a time (a vector or two, the row's end by an overlapping one) and do the rest under a lane
// mask: every width around the vector widths and their pairs, each
// start within a vector, masks of no, full and mixed coverage (with blank runs the kernels may
// skip), at several transparencies.
// Both the kernel the processor allows and the plain one are run.
TEST(QRBlitter, SameSizeMaskRowsMatchTheReference)
{
    std::mt19937 random(11);
    const TTestMap dst0 = RandomMap(random, 48, 6);
    const auto filled = [](int32 w, int32 h, auto value) {
        TTestMap m(w, h, 8);
        m.Each(value);
        return m;
    };
    struct TMask {
        const char* what;
        TTestMap map;
    };
    const TMask masks[] = {
        {"none", filled(44, 6, [](int32, int32) { return 0u; })},
        {"full", filled(44, 6, [](int32, int32) { return 255u; })},
        {"mixed", RandomCoverage(random, 44, 6)},
        {"every byte", filled(44, 6, [](int32 x, int32 y) { return uint32(x * 6 + y * 44) & 0xFF; })},
        {"blank runs", filled(44, 6, [](int32 x, int32 y) { return (x / 8 + y) % 2 ? uint32(x * 29 + y) & 0xFF : 0u; })},
    };
    const float transparencies[] = {0.0f, 1.0f / 256, 0.2f, 0.5f, 255.0f / 256};
    const uint32 colors[] = {0xFF000000, 0x9C3A77E1, 0x00FFFFFF};
    for (const bool plain : {false, true})
        for (const TMask& mask : masks)
            for (const float t : transparencies)
                for (const int32 width : {1, 3, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 40, 44})
                    for (const int32 start : {0, 1, 3})
                        for (const uint32 color : colors) {
                            QRUsePlainBlitterKernels(plain);
                            TQRBlitter b;
                            b.transparency = t;
                            // The clip trims the first column where it can, so that the mask row
                            // starts inside the row too.
                            b.clip = {start + (width > 1 ? 1 : 0), 0, 48, 6};
                            const TQRRect D = {start, 0, start + width, 6};
                            const TQRRect S = {0, 0, width, 6};
                            TTestMap got = dst0, want = dst0;
                            EXPECT_TRUE(b.PaintMask(got.map, &D, mask.map.map, &S, color));
                            QRUsePlainBlitterKernels(false);
                            RefPaintMask(want, D, mask.map, S, b.clip, t, nullptr, color);
                            ExpectSame(got, want,
                                       std::string(plain ? "plain " : "") + mask.what + " t " + std::to_string(t) +
                                           " width " + std::to_string(width) + " at " + std::to_string(start));
                        }
}

// The kernel the processor allows gives the plain kernel's pixels for every mask byte over a
// table of destination pixels, at every opacity, for opaque black (which the vector kernel
// folds into its arithmetic) and another colour; maps stored either way up, so that rows are
// stepped backwards too. A row is a little longer than the bytes, so that its end goes through
// the last, overlapping vector.
TEST(QRBlitter, MaskKernelsAgreeOnEveryByteAndOpacity)
{
    const uint32 pixels[] = {0x00000000, 0xFFFFFFFF, 0xFF000000, 0x00FFFFFF, 0xFF808080, 0x80FF0001,
                             0x01020304, 0xFE7F01FF, 0x7F80FE01, 0xC0406020, 0x10E0A0F0, 0xFFFF00FF};
    constexpr int32 kWidth = 256 + 5;
    constexpr int32 kRows = int32(std::size(pixels));
    for (const bool topDown : {true, false}) {
        TTestMap mask(kWidth, kRows, 8, !topDown);
        mask.Each([](int32 x, int32 y) { return uint32(x + 37 * y) & 0xFF; });
        mask.map.format = kQRPixelFormatCoverage;
        TTestMap dst0(kWidth, kRows, 32, topDown);
        dst0.Each([&](int32, int32 y) { return pixels[y]; });
        for (const uint32 color : {0xFF000000u, 0xC8336699u})
            for (int32 k = 0; k < 256; ++k) {
                TQRBlitter b;
                b.transparency = float(k) / 256;
                TTestMap got = dst0, want = dst0;
                EXPECT_TRUE(b.PaintMask(got.map, nullptr, mask.map, nullptr, color));
                QRUsePlainBlitterKernels(true);
                EXPECT_TRUE(b.PaintMask(want.map, nullptr, mask.map, nullptr, color));
                QRUsePlainBlitterKernels(false);
                ExpectSame(got, want, std::string(topDown ? "top down" : "bottom up") + " colour " +
                                          std::to_string(color) + " opacity " + std::to_string(256 - k));
            }
    }
}

// Same-size 32-bit copies blend through a row kernel: the one the processor allows gives the
// plain kernel's pixels for every source alpha (with colour channels on either side of it)
// over a table of destination pixels, at every opacity, with and without the source's alpha,
// and for every width around the vector width, each start within a vector. Two rows are
// mostly opaque and mostly clear, with runs the kernel may copy or skip.
TEST(QRBlitter, SameSizeCopyKernelsAgreeOnEveryAlphaAndOpacity)
{
    const uint32 pixels[] = {0x00000000, 0xFFFFFFFF, 0xFF000000, 0x00FFFFFF, 0xFF808080, 0x80FF0001,
                             0x01020304, 0xFE7F01FF, 0x7F80FE01, 0xC0406020, 0x10E0A0F0, 0xFFFF00FF};
    constexpr int32 kRows = int32(std::size(pixels));
    for (const int32 width : {1, 3, 7, 8, 9, 17, 256 + 5}) {
        TTestMap source(width + 3, kRows);
        source.Each([](int32 x, int32 y) {
            const uint32 a = y == 10   ? (x % 13 == 5 ? 0x80 : 0xFF)
                             : y == 11 ? (x % 9 == 0 ? 0x40 : 0)
                                       : uint32(x * 11 + y * 37) & 0xFF;
            return a << 24 | (uint32(x * 97 + y * 13) & 0xFF) << 16 | (255 - a) << 8 | uint32(x + y);
        });
        TTestMap dst0(width + 3, kRows);
        dst0.Each([&](int32, int32 y) { return pixels[y]; });
        for (const bool hasAlpha : {true, false})
            for (int32 k = 0; k < 256; ++k)
                for (const int32 start : {0, 3}) {
                    TQRBlitter b;
                    b.transparency = float(k) / 256;
                    const TQRRect D = {start, 0, start + width, kRows};
                    const TQRRect S = {3 - start, 0, 3 - start + width, kRows};
                    TTestMap got = dst0, want = dst0;
                    EXPECT_TRUE(b.CopyPixels(got.map, &D, source.map, &S, false, hasAlpha));
                    QRUsePlainBlitterKernels(true);
                    EXPECT_TRUE(b.CopyPixels(want.map, &D, source.map, &S, false, hasAlpha));
                    QRUsePlainBlitterKernels(false);
                    ExpectSame(got, want, std::string(hasAlpha ? "alpha" : "no alpha") + " width " +
                                              std::to_string(width) + " at " + std::to_string(start) +
                                              " opacity " + std::to_string(256 - k));
                }
    }
}

// Opaque 32-bit fills go through a row kernel that stores several pixels at a time and ends a
// row with an overlapping store: every width around the vector width, each start within a
// vector, rows that end inside the map so that a store past a row's end shows, and a clip that
// trims the rect. Both the kernel the processor allows and the plain one are run.
TEST(QRBlitter, OpaqueFillRowsMatchTheReference)
{
    std::mt19937 random(5);
    const TTestMap dst0 = RandomMap(random, 56, 3);
    for (const bool plain : {false, true})
        for (const int32 width : {1, 3, 7, 8, 9, 15, 16, 17, 24, 31, 33, 44})
            for (const int32 start : {0, 1, 3, 5})
                for (const bool clipped : {false, true}) {
                    QRUsePlainBlitterKernels(plain);
                    TQRBlitter b;
                    const TQRRect rect = {start, 0, start + width, 3};
                    b.clip = clipped ? TQRRect{start + 1, 1, start + width - 1, 3} : kQRHugeRect;
                    TTestMap got = dst0, want = dst0;
                    EXPECT_TRUE(b.FillRect(got.map, &rect, 0x8E2C5D13));
                    QRUsePlainBlitterKernels(false);
                    TQRRect filled = rect;
                    if (filled.Intersect(b.clip))
                        for (int32 y = filled.top; y < filled.bottom; ++y)
                            for (int32 x = filled.left; x < filled.right; ++x)
                                want.Put(x, y, 0x8E2C5D13);
                    ExpectSame(got, want,
                               std::string(plain ? "plain " : "") + "width " + std::to_string(width) + " at " +
                                   std::to_string(start) + (clipped ? " clipped" : ""));
                }
}

// A scaled copy under a clip paints exactly the unclipped copy's pixels inside the clip: the
// sample positions come from the unclipped rects.
TEST(QRBlitter, ClippedScaledCopiesMatchTheUnclippedCopy)
{
    std::mt19937 random(11);
    struct Mode {
        const char* name;
        TCopy copy;
    } const modes[] = {
        {"bilinear", {}},
        {"nearest", {0.25f, nullptr, false, false}},
        {"nearest with function", {0.0f, QRGetTransferFunction(4), false, false}},
        {"nearest alpha", {0.0f, nullptr, false, true}},
        {"smooth", {0.0f, nullptr, true, false}},
        {"smooth alpha", {0.3f, nullptr, true, true}},
    };
    for (const Mode& mode : modes)
        for (int round = 0; round < 40; ++round) {
            const TTestMap src = RandomMap(random, 1 + int32(random() % 40), 1 + int32(random() % 40));
            const TTestMap dst0 = RandomMap(random, 50, 45);
            TQRRect S = RandomRect(random, src.Width(), src.Height());
            S.Intersect(src.map.Bounds());
            const TQRRect D = RandomRect(random, 50, 45, 10);
            if (S.IsEmpty() || S.IsSameSize(D))
                continue;
            TQRBlitter b;
            b.transparency = mode.copy.transparency;
            b.transferFunction = mode.copy.function;
            TTestMap whole = dst0;
            b.CopyPixels(whole.map, &D, src.map, &S, mode.copy.smooth, mode.copy.hasAlpha);
            TTestMap want = dst0;
            RefCopy32(want, D, src, S, kBigClip, mode.copy);
            ExpectSame(whole, want, std::string(mode.name) + " against its reference");

            b.clip = RandomRect(random, 50, 45, 5);
            TTestMap clipped = dst0;
            b.CopyPixels(clipped.map, &D, src.map, &S, mode.copy.smooth, mode.copy.hasAlpha);
            for (int32 y = 0; y < 45; ++y)
                for (int32 x = 0; x < 50; ++x) {
                    const bool inside = b.clip.Contains({x, y});
                    const uint32 expected = inside ? whole.Get(x, y) : dst0.Get(x, y);
                    if (clipped.Get(x, y) != expected)
                        FAIL() << mode.name << " round " << round << " at (" << x << ", " << y << ")";
                }
            EXPECT_TRUE(b.sourceRect == S && b.destRect == D);
        }
}

// Reductions wide enough for several blocks of the row kernels, with and without the source's
// last column in reach, match the reference pixel for pixel; so do wide enlargements, whose
// rows are interpolated across once and kept.
TEST(QRBlitter, WideBilinearReductionsMatchTheReference)
{
    std::mt19937 random(3);
    const TTestMap src = RandomMap(random, 331, 37);
    for (const TQRRect& S : {TQRRect{0, 0, 331, 37}, TQRRect{5, 2, 300, 35}})
        for (const TQRRect& D : {TQRRect{0, 0, 83, 9}, TQRRect{3, 1, 140, 12}}) {
            TTestMap got = RandomMap(random, 150, 14), want = got;
            TQRBlitter b;
            b.CopyPixels(got.map, &D, src.map, &S, false, false);
            RefCopy32(want, D, src, S, kBigClip, {});
            ExpectSame(got, want, "reduction to width " + std::to_string(D.right - D.left));
        }
    for (const TQRRect& S : {TQRRect{0, 0, 331, 37}, TQRRect{250, 30, 331, 37}, TQRRect{7, 3, 90, 20}})
        for (const TQRRect& D : {TQRRect{0, 0, 400, 60}, TQRRect{2, 5, 397, 51}}) {
            TTestMap got = RandomMap(random, 410, 64), want = got;
            TQRBlitter b;
            b.CopyPixels(got.map, &D, src.map, &S, false, false);
            RefCopy32(want, D, src, S, kBigClip, {});
            ExpectSame(got, want, "enlargement to width " + std::to_string(D.right - D.left));
        }
}

// A source rect reaching outside the source map still reads only inside it.
TEST(QRBlitter, ScaledCopiesStayInsideTheSource)
{
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        const TTestMap src = RandomMap(random, 1 + int32(random() % 12), 1 + int32(random() % 12));
        TTestMap dst = RandomMap(random, 30, 30);
        const TQRRect S = RandomRect(random, src.Width(), src.Height(), 20);
        const TQRRect D = RandomRect(random, 30, 30, 20);
        TQRBlitter b;
        b.clip = RandomRect(random, 30, 30, 5);
        b.transparency = random() % 2 ? 0.0f : 0.5f;
        b.CopyPixels(dst.map, &D, src.map, &S, random() % 2, random() % 2);
        b.PaintMask(dst.map, &D, RandomCoverage(random, src.Width(), src.Height()).map, &S, 0xFF102030);
        EXPECT_TRUE(dst.PaddingIntact());
    }
}

TEST(QRBlitter, SameSizeCopyPaths)
{
    std::mt19937 random(3);
    const TTestMap src = RandomMap(random, 20, 10), dst0 = RandomMap(random, 20, 10);
    TQRBlitter b;

    // No function, fully opaque, no alpha: the bytes themselves, alpha included.
    TTestMap copy = dst0;
    EXPECT_TRUE(b.CopyPixels(copy.map, nullptr, src.map, nullptr, false, false));
    ExpectSame(copy, src, "byte-exact copy");

    // With alpha, a source pixel of alpha 0 leaves the destination as it was.
    TTestMap clear = src;
    clear.Each([&](int32 x, int32 y) { return (x + y) % 3 ? src.Get(x, y) & 0x00FFFFFF : src.Get(x, y) | 0xFF000000; });
    TTestMap blended = dst0;
    EXPECT_TRUE(b.CopyPixels(blended.map, nullptr, clear.map, nullptr, false, true));
    for (int32 y = 0; y < 10; ++y)
        for (int32 x = 0; x < 20; ++x)
            EXPECT_EQ(blended.Get(x, y), (x + y) % 3 ? dst0.Get(x, y) : clear.Get(x, y));

    // Equal sizes blend the function's result over the destination; scaled copies blend the
    // sample over the function's result.
    TTestMap one(1, 1), two(2, 1), under(1, 1);
    one.Put(0, 0, 0xFF804020);
    two.Put(0, 0, 0xFF804020);
    two.Put(1, 0, 0xFF804020);
    under.Put(0, 0, 0xFF102040);
    b.transferFunction = QRGetTransferFunction(4); // adds: 0xFF906060
    b.transparency = 0.5f;
    TTestMap equal = under;
    b.CopyPixels(equal.map, nullptr, one.map, nullptr, false, false);
    EXPECT_EQ(equal.Get(0, 0), RefBlend(0xFF102040, 0xFF906060, 128));
    TTestMap scaledDown = under;
    b.CopyPixels(scaledDown.map, nullptr, two.map, nullptr, false, false);
    EXPECT_EQ(scaledDown.Get(0, 0), RefBlend(0xFF906060, 0xFF804020, 128));
}

TEST(QRBlitter, DepthConversionsAndFills)
{
    std::mt19937 random(9);
    TQRBlitter b;
    const TTestMap grey = RandomMap(random, 6, 4, 8);
    TTestMap dst = RandomMap(random, 6, 4);
    const TTestMap before = dst;
    EXPECT_TRUE(b.CopyPixels(dst.map, nullptr, grey.map, nullptr, false, false));
    for (int32 y = 0; y < 4; ++y)
        for (int32 x = 0; x < 6; ++x)
            EXPECT_EQ(dst.Get(x, y), grey.Get(x, y) * 0x010101 | (before.Get(x, y) & 0xFF000000));

    const TQRRect small = {0, 0, 3, 2};
    TTestMap d32 = before;
    EXPECT_FALSE(b.CopyPixels(d32.map, &small, grey.map, nullptr, false, false));
    const TTestMap src16 = RandomMap(random, 6, 4, 16);
    TTestMap d16 = RandomMap(random, 6, 4, 16);
    const TTestMap d16Before = d16;
    EXPECT_TRUE(b.CopyPixels(d16.map, &small, src16.map, nullptr, false, false));
    ExpectSame(d16, d16Before, "16-bit source of another size draws nothing");
    EXPECT_TRUE(b.CopyPixels(d16.map, nullptr, src16.map, nullptr, false, false));
    ExpectSame(d16, src16, "16 to 16");

    // 8 to 16 and 16 to 8 go through the conversion table, or draw nothing without one.
    EXPECT_TRUE(b.CopyPixels(d16.map, nullptr, grey.map, nullptr, false, false));
    ExpectSame(d16, src16, "8 to 16 without a table");
    uint16 widen[256];
    for (int i = 0; i < 256; ++i)
        widen[i] = uint16(i * 257);
    b.conversionTable = widen;
    EXPECT_TRUE(b.CopyPixels(d16.map, nullptr, grey.map, nullptr, false, false));
    std::vector<uint8> narrow(65536);
    for (size_t i = 0; i < narrow.size(); ++i)
        narrow[i] = uint8(i >> 8);
    TTestMap back(6, 4, 8, false, 2); // 8 bits of meaning in 16-bit pixels
    b.conversionTable = narrow.data();
    EXPECT_TRUE(b.CopyPixels(back.map, nullptr, d16.map, nullptr, false, false));
    b.conversionTable = nullptr;
    for (int32 y = 0; y < 4; ++y)
        for (int32 x = 0; x < 6; ++x) {
            EXPECT_EQ(d16.Get(x, y), grey.Get(x, y) * 257);
            EXPECT_EQ(back.Get(x, y), grey.Get(x, y));
        }
    TTestMap grey2(6, 4, 8);
    EXPECT_TRUE(b.CopyPixels(grey2.map, nullptr, back.map, nullptr, false, false));
    ExpectSame(grey2, grey, "8 to 8 across pixel sizes");
    EXPECT_FALSE(b.CopyPixels(grey2.map, nullptr, dst.map, nullptr, false, false)) << "32 to 8";

    // Fills: without a rect the clip does not apply; a rect clipped away answers true, one
    // outside the map false.
    TTestMap fill = before;
    b.clip = {1, 1, 2, 2};
    EXPECT_TRUE(b.FillRect(fill.map, nullptr, 0x11223344));
    for (int32 y = 0; y < 4; ++y)
        for (int32 x = 0; x < 6; ++x)
            EXPECT_EQ(fill.Get(x, y), 0x11223344u) << "the whole map";
    const TQRRect away = {3, 3, 5, 5}, outside = {10, 0, 12, 2};
    EXPECT_TRUE(b.FillRect(dst.map, &away, 0));
    b.clip = kQRHugeRect;
    EXPECT_FALSE(b.FillRect(dst.map, &outside, 0));
    TTestMap g8 = grey;
    const TQRRect part = {1, 1, 3, 3};
    EXPECT_TRUE(b.FillRect(g8.map, &part, 0x1234567F));
    EXPECT_EQ(g8.Get(2, 2), 0x7Fu);
    EXPECT_EQ(g8.Get(0, 0), grey.Get(0, 0));
    TTestMap invalid = before;
    invalid.map.valid = false;
    EXPECT_FALSE(b.FillRect(invalid.map, nullptr, 0));
    EXPECT_FALSE(b.CopyPixels(dst.map, nullptr, invalid.map, nullptr, false, false));
}

TEST(QRBlitter, InvertPixels)
{
    std::mt19937 random(2);
    const TTestMap m0 = RandomMap(random, 5, 5);
    const TQRRect r = {1, 1, 4, 3};
    struct {
        bool color, alpha;
        uint32 mask;
    } const cases[] = {{true, true, 0xFFFFFFFF}, {true, false, 0x00FFFFFF}, {false, true, 0xFF000000}};
    for (const auto& c : cases) {
        TTestMap m = m0;
        TQRBlitter b;
        EXPECT_TRUE(b.InvertPixels(m.map, &r, c.color, c.alpha));
        for (int32 y = 0; y < 5; ++y)
            for (int32 x = 0; x < 5; ++x)
                EXPECT_EQ(m.Get(x, y), m0.Get(x, y) ^ (r.Contains({x, y}) ? c.mask : 0));
    }
    TTestMap m = m0;
    TQRBlitter b;
    EXPECT_FALSE(b.InvertPixels(m.map, &r, false, false));
    const TQRRect outside = {6, 0, 8, 2};
    EXPECT_FALSE(b.InvertPixels(m.map, &outside, true, true));
    b.clip = {4, 4, 5, 5};
    EXPECT_TRUE(b.InvertPixels(m.map, &r, true, true));
    ExpectSame(m, m0, "clipped away");
    TTestMap g = RandomMap(random, 4, 4, 8);
    const TTestMap g0 = g;
    b.clip = kQRHugeRect;
    EXPECT_TRUE(b.InvertPixels(g.map, nullptr, false, false));
    EXPECT_EQ(g.Get(3, 3), g0.Get(3, 3) ^ 0xFF);
    // 16-bit pixels have no alpha: the colour is every bit.
    TTestMap h = RandomMap(random, 4, 4, 16);
    const TTestMap h0 = h;
    EXPECT_TRUE(b.InvertPixels(h.map, &r, true, false));
    EXPECT_EQ(h.Get(2, 2), h0.Get(2, 2) ^ 0xFFFF);
    EXPECT_EQ(h.Get(0, 0), h0.Get(0, 0));
    EXPECT_FALSE(b.InvertPixels(h.map, &r, false, true));
}

TEST(QRBlitter, ExtractAlpha)
{
    std::mt19937 random(4);
    const TTestMap src = RandomMap(random, 8, 6);
    TTestMap alpha(8, 6, 8);
    TQRBlitter b;
    EXPECT_TRUE(b.ExtractAlpha(alpha.map, nullptr, src.map, nullptr));
    for (int32 y = 0; y < 6; ++y)
        for (int32 x = 0; x < 8; ++x)
            EXPECT_EQ(alpha.Get(x, y), src.Get(x, y) >> 24);
    b.transferFunction = QRGetTransferFunction(3);
    EXPECT_TRUE(b.ExtractAlpha(alpha.map, nullptr, src.map, nullptr));
    EXPECT_EQ(alpha.Get(2, 3), 255 - (src.Get(2, 3) >> 24));
    b.transferFunction = nullptr;

    // Scaled: nearest samples measured on the rects given, the destination cut to its map.
    TTestMap half(4, 3, 8);
    const TQRRect big = {-2, -1, 6, 5};
    EXPECT_TRUE(b.ExtractAlpha(half.map, &big, src.map, nullptr));
    for (int32 y = 0; y < 3; ++y)
        for (int32 x = 0; x < 4; ++x)
            EXPECT_EQ(half.Get(x, y), src.Get(x + 2, ((y + 1) * 6 << 16) / 6 >> 16) >> 24) << x << "," << y;
    EXPECT_TRUE(half.PaddingIntact());
    EXPECT_FALSE(b.ExtractAlpha(half.map, nullptr, half.map, nullptr));
}

// Every operation on a bottom-up map gives the same logical image as on a top-down one.
TEST(QRBlitter, BottomUpMapsMatchTopDownMaps)
{
    std::mt19937 random(21);
    const TTestMap src = RandomMap(random, 14, 9), dst = RandomMap(random, 17, 12);
    const TTestMap mask = RandomCoverage(random, 14, 9), grey = RandomMap(random, 17, 12, 8);
    auto flipped = [](const TTestMap& m) {
        TTestMap f(m.Width(), m.Height(), m.map.depth, false);
        f.Each([&](int32 x, int32 y) { return m.Get(x, y); });
        return f;
    };
    std::vector<uint8> coverage;
    for (int32 y = 0; y < 9; ++y)
        for (int32 x = 0; x < 14; ++x)
            coverage.push_back(uint8(255 - mask.Get(x, y)));
    std::vector<uint8> packedBytes = Pack(coverage);
    const TQRPackedMask packed{14, 9, packedBytes.data(), int32(packedBytes.size())};

    auto run = [&](TTestMap& d, TTestMap& g, const TTestMap& s, const TTestMap& m) {
        TQRBlitter b;
        b.clip = {1, 2, 16, 11};
        const TQRRect r1 = {0, 0, 9, 7}, r2 = {2, 1, 16, 12}, s1 = {1, 1, 10, 8};
        b.FillRect(d.map, &r1, 0x80FF0000);
        b.InvertPixels(d.map, &r2, true, false);
        b.transparency = 0.25f;
        b.CopyPixels(d.map, &r2, s.map, &s1, false, true);
        b.CopyPixels(d.map, &r1, s.map, nullptr, true, false);
        b.transparency = 0;
        b.CopyPixels(d.map, &r2, s.map, nullptr, false, false);
        b.PaintMask(d.map, &r2, m.map, nullptr, 0xFF00FF00);
        b.PaintMask8(g.map, &r1, m.map, &s1, 0x40);
        b.ExtractAlpha(g.map, &r2, s.map, &s1);
        b.PaintPackedMask(d.map, {3, 2, 17, 11}, packed, {0, 0, 14, 9}, 0x0000FF);
        TQRGradientRecord record;
        record.map = &d.map;
        record.piece = &r2;
        record.destination = &r1;
        record.startWeight = 10;
        record.endWeight = 200;
        record.startColor = 0x102030;
        record.endColor = 0xF0E0D0;
        b.VerticalGradientSpan(record);
        b.HorizontalGradientSpan(record);
        b.BlendColorRamp(d.map, r2, s.map, {1, 0}, 255, 0, 0x00FF8040);
        const TQRRect lineClip = {1, 1, 15, 10};
        QRDrawPixelLine(d.map, {-3, 2}, {20, 9}, 0xFFFFFFFF, &lineClip, 200);
        QRDrawPixelLine(d.map, {4, 11}, {4, 0}, 0xFF0000FF, nullptr, 255);
    };
    TTestMap d1 = dst, g1 = grey, d2 = flipped(dst), g2 = flipped(grey);
    run(d1, g1, src, mask);
    run(d2, g2, flipped(src), flipped(mask));
    ExpectSame(d2, d1, "32-bit destination");
    ExpectSame(g2, g1, "8-bit destination");
    EXPECT_NE(FirstDifference(d1, dst), "");
}

// Painting straight from the packed bytes equals unpacking first, for any sub-rect, with runs
// crossing row ends; short or corrupt data stops where the data ends.
TEST(QRBlitter, PackedMaskMatchesUnpackedPainting)
{
    std::mt19937 random(17);
    for (int round = 0; round < 300; ++round) {
        const int32 w = 1 + int32(random() % 30), h = 1 + int32(random() % 20);
        const TTestMap cover = RandomCoverage(random, w, h);
        std::vector<uint8> inverted;
        for (int32 y = 0; y < h; ++y)
            for (int32 x = 0; x < w; ++x)
                inverted.push_back(uint8(255 - cover.Get(x, y)));
        std::vector<uint8> data = Pack(inverted);
        switch (round % 3) {
        case 1: // cut short
            data.resize(random() % (data.size() + 1));
            break;
        case 2: // arbitrary bytes
            for (uint8& byte : data)
                if (random() % 4 == 0)
                    byte = uint8(random());
            break;
        }
        const TQRPackedMask packed{w, h, data.empty() ? nullptr : data.data(), int32(data.size())};
        const std::vector<int32> unpacked = Unpack(data, inverted.size());

        TQRRect M = RandomRect(random, w, h);
        M.Intersect(cover.map.Bounds());
        if (M.IsEmpty())
            continue;
        const int32 ox = int32(random() % 20) - 5, oy = int32(random() % 20) - 5;
        const TQRRect D = {M.left + ox, M.top + oy, M.right + ox, M.bottom + oy};
        const TTestMap dst0 = RandomMap(random, 30, 25);
        TQRBlitter b;
        b.clip = RandomRect(random, 30, 25, 3);
        b.transparency = round % 5 == 0 ? 0.4f : 0.0f;
        TTestMap got = dst0, want = dst0;
        b.PaintPackedMask(got.map, D, packed, M, 0x123456);
        RefPaintPacked(want, D, unpacked, w, M, b.clip, b.transparency, 0x123456);
        ExpectSame(got, want, "round " + std::to_string(round));
    }
    TTestMap dst(4, 4);
    TQRBlitter b;
    const TQRPackedMask empty{4, 4, nullptr, 0};
    EXPECT_FALSE(b.PaintPackedMask(dst.map, {0, 0, 4, 4}, empty, {0, 0, 3, 4}, 0)) << "sizes differ";
    EXPECT_TRUE(b.PaintPackedMask(dst.map, {0, 0, 4, 4}, empty, {0, 0, 4, 4}, 0));
    EXPECT_TRUE(dst.PaddingIntact());
}

// Scrolling inside one map copies from the picture as it was, whichever way rows lie in memory,
// for part rows and for whole rows that lie back to back.
TEST(QRBlitter, OverlappingCopiesInOneMap)
{
    std::mt19937 random(13);
    const TQRPoint shifts[] = {{0, 3}, {0, -3}, {2, 1}, {-2, -1}, {3, 0}};
    for (const bool topDown : {true, false})
        for (const int32 depth : {32, 8})
            for (const TQRPoint shift : shifts)
                for (const TQRRect S : {TQRRect{3, 3, 13, 9}, TQRRect{0, 3, 16, 9}}) {
                    if (S.left == 0 && shift.x != 0)
                        continue;
                    TTestMap m = RandomMap(random, 16, 12, depth, topDown);
                    m.map.rowBytes = m.map.rowUsed;
                    m.map.Recompute();
                    const TTestMap before = m;
                    const TQRRect D = {S.left + shift.x, S.top + shift.y, S.right + shift.x, S.bottom + shift.y};
                    TQRBlitter b;
                    EXPECT_TRUE(b.CopyPixels(m.map, &D, m.map, &S, false, false));
                    TTestMap want = before;
                    for (int32 y = 0; y < H(S); ++y)
                        for (int32 x = 0; x < W(S); ++x)
                            want.Put(D.left + x, D.top + y, before.Get(S.left + x, S.top + y));
                    EXPECT_EQ(FirstDifference(m, want), "")
                        << (topDown ? "top-down" : "bottom-up") << " depth " << depth << " width " << W(S);
                }
}
