/*
 * Checks 16.16 fixed-point arithmetic in two ways: random inputs are compared with a slow model,
 * and hand-picked inputs with worked results. The model puts a matrix in 3 x 3 form, multiplies in
 * double and converts back, so it calls none of the matrix methods it judges. Two truncation rules
 * must stay apart: Concat cuts every product by itself, while Apply sums its products first and
 * cuts once. Later tests pin rounding, saturation and the treatment of inverted rects.
 */
#include "GeometryPrinters.h"
#include "QRFixed.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

namespace {

// The rounding rule as stated: a product of two 16.16 values is formed in double and
// truncated toward zero.
int32 ModelProduct(int32 p, int32 q) { return int32(std::trunc(double(p) * double(q) / 65536.0)); }

// A matrix as its 3 x 3 form [[a c tx] [b d ty] [0 0 1]]: the model of Concat multiplies
// these, truncating every product of two 16.16 entries and adding the translation column's
// unit entries exactly.
struct Model3 {
    int64 m[3][3];
};
Model3 ToModel(const TQRFixedMatrix& x) { return {{{x.a, x.c, x.tx}, {x.b, x.d, x.ty}, {0, 0, 0x10000}}}; }
TQRFixedMatrix FromModel(const Model3& x)
{
    return {int32(x.m[0][0]), int32(x.m[1][0]), int32(x.m[0][1]), int32(x.m[1][1]), int32(x.m[0][2]), int32(x.m[1][2])};
}
Model3 ModelConcat(const Model3& l, const Model3& r)
{
    // The loops fill rows 0 and 1. The bottom row stays zero, which is enough for FromModel but
    // not for passing the result to another ModelConcat.
    Model3 out = {};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                out.m[i][j] += ModelProduct(int32(l.m[i][k]), int32(r.m[k][j]));
    return out;
}

TQRFixedMatrix RandomMatrix(std::mt19937& rng)
{
    // Coefficients within 4.0 and shifts within 256.0 of zero keep results in range: a
    // concatenated translation is at most 2 * 4 * 256 + 256 = 2304.0, far below 32768.
    std::uniform_int_distribution<int32> coeff(-0x40000, 0x40000);
    std::uniform_int_distribution<int32> shift(-0x1000000, 0x1000000);
    return {coeff(rng), coeff(rng), coeff(rng), coeff(rng), shift(rng), shift(rng)};
}

TEST(QRFixed, ProductsAndApplyFollowTheTruncationRule)
{
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int32> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int32> coord(-0x4000000, 0x4000000);
    for (int i = 0; i < 2000; ++i) {
        // Shifting by i % 16 and i % 15 mixes large and tiny operands; 16 and 15 share no factor,
        // so 240 rounds meet every pair of shifts.
        const int32 p = any(rng) >> (i % 16);
        const int32 q = any(rng) >> (i % 15);
        const double exact = double(p) * double(q) / 65536.0;
        // Larger products are left out because the model's cast from double to int32 is undefined
        // for them; ConversionsSaturate covers that range with fixed cases.
        if (std::fabs(exact) < 2147483647.0) {
            ASSERT_EQ(QRFixedMultiply(p, q), ModelProduct(p, q)) << p << " * " << q;
        }

        const TQRFixedMatrix m = RandomMatrix(rng);
        const TQRFixedPoint pt = {coord(rng), coord(rng)};
        TQRFixedPoint out = pt;
        m.Apply(out);
        // Both products are summed before the single truncation. The sum is at most 2^45 in size,
        // so double holds it exactly.
        const int32 x = int32(std::trunc((double(m.a) * pt.x + double(m.c) * pt.y) / 65536.0)) + m.tx;
        const int32 y = int32(std::trunc((double(m.b) * pt.x + double(m.d) * pt.y) / 65536.0)) + m.ty;
        ASSERT_EQ(out, (TQRFixedPoint{x, y}));
    }
}

TEST(QRFixed, ConcatMatchesTheMatrixModel)
{
    std::mt19937 rng(99);
    for (int i = 0; i < 2000; ++i) {
        TQRFixedMatrix l = RandomMatrix(rng);
        const TQRFixedMatrix r = RandomMatrix(rng);
        const TQRFixedMatrix expected = FromModel(ModelConcat(ToModel(l), ToModel(r)));
        l.Concat(r);
        ASSERT_EQ(l, expected) << i;
    }
    // The result maps p to this(m(p)).
    const TQRFixedMatrix scale = {0x20000, 0, 0, 0x20000, 0, 0};
    const TQRFixedMatrix move = {0x10000, 0, 0, 0x10000, 0x30000, 0};
    TQRFixedMatrix m = scale;
    m.Concat(move);
    // (1, 1) moves to (4, 1) and then doubles to (8, 2); the opposite order would give (5, 2).
    TQRFixedPoint p = {0x10000, 0x10000};
    m.Apply(p);
    EXPECT_EQ(p, (TQRFixedPoint{0x80000, 0x20000}));
}

TEST(QRFixed, ConcatWithItself)
{
    const TQRFixedMatrix m = {0x8000, 0x4000, -0x2000, 0x18000, 0x30000, -0x10000};
    TQRFixedMatrix squared = m;
    // Here the argument is also the object being written, so Concat must read its inputs before
    // storing over them. The new a is 0.25 - 0.03125 = 0x3800; using it for b in place of the old
    // 0x8000 would spoil the result.
    squared.Concat(squared);
    const TQRFixedMatrix copy = m;
    TQRFixedMatrix expected = m;
    expected.Concat(copy);
    EXPECT_EQ(squared, expected);
    EXPECT_EQ(squared, FromModel(ModelConcat(ToModel(m), ToModel(m))));
}

TEST(QRFixed, ApplyIdentityIsExactAndScaleTruncates)
{
    const TQRFixedMatrix identity = {0x10000, 0, 0, 0x10000, 0, 0};
    const TQRFixedPoint points[] = {{-3, 3}, {INT32_MAX, INT32_MIN}, {0x12345, -0x54321}};
    for (const TQRFixedPoint& pt : points) {
        TQRFixedPoint p = pt;
        identity.Apply(p);
        EXPECT_EQ(p, pt);
    }
    const TQRFixedMatrix half = {0x8000, 0, 0, 0x8000, 0, 0};
    TQRFixedPoint p = {-3, 3};
    half.Apply(p);
    EXPECT_EQ(p, (TQRFixedPoint{-1, 1}));

    // Translation is added after truncation.
    const TQRFixedMatrix halfMoved = {0x8000, 0, 0, 0x8000, 0x10, -0x10};
    TQRFixedPoint q;
    // Half of -3 truncates to -1, and -1 + 0x10 is 0xF. Adding first would give 14.5 and so 0xE.
    halfMoved.ApplyTo({-3, 3}, q);
    EXPECT_EQ(q, (TQRFixedPoint{0xF, -0xF}));
}

TEST(QRFixed, TransformRect)
{
    const TQRFixedMatrix rotate = {0, 0x10000, -0x10000, 0, 0, 0}; // (x, y) -> (-y, x)
    TQRFixedRect r = {0, 0, 0x20000, 0x10000};
    rotate.TransformRect(r);
    EXPECT_EQ(r, (TQRFixedRect{-0x10000, 0, 0, 0x20000}));

    // A rect whose right is less than its left, or bottom less than its top, must come back
    // untouched rather than be sorted into a valid one.
    const TQRFixedRect voidRects[] = {{5, 0, 4, 10}, {0, 5, 10, 4}};
    for (const TQRFixedRect& v : voidRects) {
        TQRFixedRect same = v;
        rotate.TransformRect(same);
        EXPECT_EQ(same, v);
    }
    // A zero-width rect is still transformed.
    TQRFixedRect line = {0x10000, 0, 0x10000, 0x30000};
    rotate.TransformRect(line);
    EXPECT_EQ(line, (TQRFixedRect{-0x30000, 0x10000, 0, 0x10000}));
}

TEST(QRFixed, NormalizeAxesAndDiagonals)
{
    struct Case {
        TQRFixedPoint in, out;
    };
    // Results are rounded to nearest: 0.6 * 65536 = 39321.6 becomes 0x999A. A zero vector has no
    // direction and stays zero.
    const Case cases[] = {
        {{0, -7}, {0, -0x10000}},
        {{0, 5}, {0, 0x10000}},
        {{-1, 0}, {-0x10000, 0}},
        {{0x70000, 0}, {0x10000, 0}},
        {{0, 0}, {0, 0}},
        {{3, 4}, {0x999A, 0xCCCD}},
        {{-3, 4}, {-0x999A, 0xCCCD}},
    };
    for (const Case& c : cases) {
        TQRFixedPoint p = c.in;
        p.Normalize();
        EXPECT_EQ(p, c.out) << testing::PrintToString(c.in);
    }
}

TEST(QRFixed, FloatToFixedRoundsTiesToEven)
{
    const double unit = 1.0 / 65536.0;
    struct Case {
        double v;
        int32 fixed;
    };
    const Case cases[] = {
        {0.5 * unit, 0},   {1.5 * unit, 2},   {2.5 * unit, 2},   {-0.5 * unit, 0},
        {-1.5 * unit, -2}, {-2.5 * unit, -2}, {0.6, 39322},      {-1.0, -0x10000},
        {32767.99999, 0x7FFFFFFF}, {1e10, INT32_MAX}, {-1e10, INT32_MIN}, {NAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QRFloatToFixed(c.v), c.fixed) << c.v;
}

TEST(QRFixed, ConversionsSaturate)
{
    EXPECT_EQ(QRFixedDivide(0x10000, 0x30000), 0x5555);
    EXPECT_EQ(QRFixedDivide(0x20000, 0x30000), 0xAAAB);
    EXPECT_EQ(QRFixedDivide(-0x20000, 0x30000), -0xAAAB);
    EXPECT_EQ(QRFixedDivide(1, 0), INT32_MAX);
    EXPECT_EQ(QRFixedDivide(-1, 0), INT32_MIN);
    EXPECT_EQ(QRFixedDivide(0, 0), 0);
    EXPECT_EQ(QRFixedDivide(0x7FFFFFFF, 1), INT32_MAX);

    // Ties go upward, as floor(v + 0.5) does, so -2.5 gives -2. QRFloatToFixed differs: it sends
    // ties to the even value.
    EXPECT_EQ(QRRoundToShort(2.5), 3);
    EXPECT_EQ(QRRoundToShort(-2.5), -2);
    EXPECT_EQ(QRRoundToShort(-2.6), -3);
    EXPECT_EQ(QRRoundToShort(40000.0), INT16_MAX);
    EXPECT_EQ(QRRoundToShort(-40000.0), INT16_MIN);
    EXPECT_EQ(QRRoundToShort(NAN), 0);

    EXPECT_EQ(QRFixedMultiply(INT32_MAX, INT32_MAX), INT32_MAX);
    EXPECT_EQ(QRFixedMultiply(INT32_MIN, INT32_MAX), INT32_MIN);
    EXPECT_EQ(QRTruncToInt32(INFINITY), INT32_MAX);
    EXPECT_EQ(QRTruncToInt32(-2.9), -2);

    // A transform that overflows saturates rather than wrapping into the other sign.
    const TQRFixedMatrix big = {0x7FFFFFFF, 0, 0, 0x7FFFFFFF, 0, 0};
    TQRFixedPoint p = {0x7FFFFFFF, -0x7FFFFFFF};
    big.Apply(p);
    EXPECT_EQ(p, (TQRFixedPoint{INT32_MAX, INT32_MIN}));
}

TEST(QRFixed, CrossTruncatesTowardZero)
{
    struct Case {
        TQRFixedPoint p, q;
        int32 cross;
    };
    const Case cases[] = {
        {{0x10000, 0}, {0, 0x10000}, 0x10000},
        {{0, 0x10000}, {0x10000, 0}, -0x10000},
        {{3, 0}, {0, -1}, 0},                          // -3 / 65536, not -1
        {{0x18000, 0}, {0, -0x18001}, -147457},        // -147457.5
        {{0x18000, 0}, {0, 0x18001}, 147457},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QRFixedCross(c.p, c.q), c.cross);
}

TEST(QRFixed, PointAndRectOperations)
{
    TQRFixedPoint p = {0x10000, -0x20000};
    p.Add({0x8000, 0x8000});
    EXPECT_EQ(p, (TQRFixedPoint{0x18000, -0x18000}));
    TQRFixedPoint n;
    p.Negated(n);
    EXPECT_EQ(n, (TQRFixedPoint{-0x18000, 0x18000}));
    TQRFixedPoint sum, diff;
    QRFixedPointAdd(sum, p, n);
    QRFixedPointSub(diff, p, n);
    EXPECT_EQ(sum, (TQRFixedPoint{0, 0}));
    EXPECT_EQ(diff, (TQRFixedPoint{0x30000, -0x30000}));

    TQRFixedRect r = {0, 0, 0x40000, 0x20000};
    r.Inset(0x10000, 0x8000);
    EXPECT_EQ(r, (TQRFixedRect{0x10000, 0x8000, 0x30000, 0x18000}));
    EXPECT_EQ(r.Width(), 0x20000);
    EXPECT_EQ(r.Height(), 0x10000);
    // Right is less than left, so Inset leaves the rect alone and Width answers 0 instead of -5;
    // Height is still the plain difference.
    TQRFixedRect inverted = {10, 10, 5, 20};
    inverted.Inset(1, 1);
    EXPECT_EQ(inverted, (TQRFixedRect{10, 10, 5, 20}));
    EXPECT_EQ(inverted.Width(), 0);
    EXPECT_EQ(inverted.Height(), 10);
    r.Union({-0x10000, 0x10000, 0x10000, 0x50000});
    EXPECT_EQ(r, (TQRFixedRect{-0x10000, 0x8000, 0x30000, 0x50000}));
    // The corner is stored as given, with no ordering enforced: bottom 8 is now less than top
    // 0x8000.
    r.SetBottomRight({7, 8});
    EXPECT_EQ(r, (TQRFixedRect{-0x10000, 0x8000, 7, 8}));

    TQRFixedMatrix m;
    m.Set(1, 2, 3, 4, 5, 6);
    m.Translate({10, -10});
    EXPECT_EQ(m, (TQRFixedMatrix{1, 2, 3, 4, 15, -4}));
}

TEST(QRFixed, ToRectCoversTheFixedRect)
{
    struct Case {
        TQRFixedRect in;
        TQRRect out;
    };
    // Left and top round down, right and bottom round up: 1.5 gives 1, and 0x20001, just over 2,
    // gives 3. The last row needs 32768, so a TQRRect edge must hold more than 16 bits, and
    // rounding up must not overflow near INT32_MAX.
    const Case cases[] = {
        {{0x18000, -0x8000, 0x20000, 0x20001}, {1, -1, 2, 3}},
        {{-0x10000, -0x10001, -0x8000, -0x10000}, {-1, -2, 0, -1}},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {-32768, -32768, 32768, 32768}},
    };
    for (const Case& c : cases) {
        TQRRect out;
        c.in.ToRect(out);
        EXPECT_EQ(out, c.out) << testing::PrintToString(c.in);
    }
}

} // namespace
