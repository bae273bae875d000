/*
 * Checks the integer rectangle's operations against worked results, partly as tables of inputs and
 * expected rects. Right and bottom edges are exclusive, and several operations treat empty or
 * inverted rects in their own way, which the tests pin down one by one. Operations that change a
 * rect in place run on a copy, since the tables are const. The last tests cover wrapping at the
 * int32 limits and the order of the setters' arguments.
 */
#include "GeometryPrinters.h"
#include "QRRect.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// What SetInverted stores, and what Intersect leaves for an empty result when it isn't asked to
// clear. Right and bottom stop at INT32_MIN + 1, one short of the lowest value.
constexpr TQRRect kInvertedBySet = {INT32_MAX, INT32_MAX, INT32_MIN + 1, INT32_MIN + 1};

TEST(QRRect, EmptinessAndContainment)
{
    EXPECT_TRUE((TQRRect{0, 0, 0, 10}.IsEmpty()));
    EXPECT_TRUE((TQRRect{5, 5, 5, 5}.IsEmpty()));
    EXPECT_TRUE(kQRInvertedRect.IsEmpty());
    EXPECT_FALSE((TQRRect{0, 0, 1, 1}.IsEmpty()));
    EXPECT_FALSE(kQRHugeRect.IsEmpty());
    EXPECT_TRUE((TQRRect{0, 0, 1, 1}.Contains({0, 0})));
    EXPECT_FALSE((TQRRect{0, 0, 1, 1}.Contains({1, 0})));
    EXPECT_FALSE((TQRRect{0, 0, 1, 1}.Contains({0, 1})));
    EXPECT_TRUE(kQRHugeRect.Contains({INT32_MIN, INT32_MIN}));
}

TEST(QRRect, IntersectClearsOrInvertsAnEmptyResult)
{
    struct Case {
        TQRRect a, b;
        // Picks what an empty result becomes: the zero rect if true, the inverted rect if false.
        bool clear;
        TQRRect result;
        bool nonEmpty;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, -5, 20, 8}, true, {5, 0, 10, 8}, true},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, true, kQRZeroRect, false},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, false, kInvertedBySet, false},
        // Touching edges share no pixel.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, true, kQRZeroRect, false},
        // An already empty rect is replaced whatever the other rect is.
        {{5, 5, 5, 50}, {0, 0, 100, 100}, true, kQRZeroRect, false},
        {{5, 5, 5, 50}, kQRHugeRect, false, kInvertedBySet, false},
        {{0, 0, 10, 10}, kQRHugeRect, true, {0, 0, 10, 10}, true},
    };
    for (const Case& c : cases) {
        TQRRect r = c.a;
        EXPECT_EQ(r.Intersect(c.b, c.clear), c.nonEmpty);
        EXPECT_EQ(r, c.result);
    }
    TQRRect r;
    r.SetInverted();
    EXPECT_EQ(r, kInvertedBySet);
}

TEST(QRRect, UnionHasNoEmptinessTest)
{
    TQRRect r = {0, 0, 10, 10};
    // The union takes the least left and top and the greatest right and bottom, so an empty rect
    // at (50, 50) still stretches the result to it.
    r.Union({50, 50, 50, 50});
    EXPECT_EQ(r, (TQRRect{0, 0, 50, 50}));

    // Being inverted, this start value gives way to the first rect's edges on all four sides,
    // which makes it the seed for accumulating bounds.
    TQRRect acc = kQRInvertedRect;
    acc.Union({-3, 4, 7, 9});
    EXPECT_EQ(acc, (TQRRect{-3, 4, 7, 9}));
    acc.Union({10, -2, 12, 5});
    EXPECT_EQ(acc, (TQRRect{-3, -2, 12, 9}));

    // The zero rect takes part: the origin is pulled in.
    TQRRect fromZero = kQRZeroRect;
    fromZero.Union({5, 5, 8, 8});
    EXPECT_EQ(fromZero, (TQRRect{0, 0, 8, 8}));
}

TEST(QRRect, UnionNonEmptyIgnoresEmptySides)
{
    TQRRect r = kQRZeroRect;
    r.UnionNonEmpty({5, 5, 8, 8});
    EXPECT_EQ(r, (TQRRect{5, 5, 8, 8}));
    r.UnionNonEmpty({50, 50, 50, 60});
    EXPECT_EQ(r, (TQRRect{5, 5, 8, 8}));
    r.UnionNonEmpty({-1, 6, 2, 7});
    EXPECT_EQ(r, (TQRRect{-1, 5, 8, 8}));
}

TEST(QRRect, IncludePointMakesThePointTheEdge)
{
    TQRRect r = kQRInvertedRect;
    r.IncludePoint({3, 4});
    EXPECT_EQ(r, (TQRRect{3, 4, 3, 4}));
    r.IncludePoint({-1, 10});
    EXPECT_EQ(r, (TQRRect{-1, 4, 3, 10}));
    // The point's own x becomes right, not x + 1, so with exclusive edges column 3 stays outside
    // although the point (3, 4) was included.
    EXPECT_FALSE(r.Contains({3, 5}));
}

TEST(QRRect, ContainsRectRules)
{
    const TQRRect outer = {0, 0, 10, 10};
    struct Case {
        TQRRect inner;
        bool contained;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, true},
        {{2, 2, 5, 5}, true},
        {{2, 2, 2, 2}, true},    // empty, but starting inside
        {{10, 2, 10, 5}, false}, // empty, starting on the right edge
        {{2, 10, 5, 10}, false}, // empty, starting on the bottom edge
        {{5, 2, 4, 5}, false},   // left > right
        {{2, 5, 5, 4}, false},   // top > bottom
        {{-1, 2, 5, 5}, false},
        {{2, 2, 11, 5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outer.ContainsRect(c.inner), c.contained) << testing::PrintToString(c.inner);
    // An empty outer rect does not contain even an empty rect at its own corner: 0 isn't left of
    // the right edge 0.
    EXPECT_FALSE((TQRRect{0, 0, 0, 10}.ContainsRect({0, 0, 0, 0})));
}

TEST(QRRect, OverlapTests)
{
    const TQRRect r = {0, 0, 10, 10};
    EXPECT_TRUE(r.Overlaps({9, 9, 20, 20}));
    EXPECT_EQ(r.Intersects({9, 9, 20, 20}), 1);
    EXPECT_FALSE(r.Overlaps({10, 0, 20, 10}));
    EXPECT_EQ(r.Intersects({10, 0, 20, 10}), 0);
    EXPECT_TRUE(r.IsDisjoint({0, 10, 10, 20}));
    // No emptiness test: an empty rect strictly inside overlaps, one on the edge does not.
    EXPECT_TRUE(r.Overlaps({5, 5, 5, 5}));
    EXPECT_FALSE(r.Overlaps({0, 5, 0, 5}));
}

TEST(QRRect, ClampPoint)
{
    const TQRRect r = {0, 0, 10, 10};
    struct Case {
        TQRPoint in, out;
    };
    const Case cases[] = {
        {{100, -5}, {9, 0}},
        {{-7, 20}, {0, 9}},
        {{4, 5}, {4, 5}},
        {{10, 10}, {9, 9}},
    };
    for (const Case& c : cases) {
        TQRPoint out;
        r.ClampPoint(c.in, out);
        EXPECT_EQ(out, c.out);
    }
    // In an empty rect the right and bottom edges win.
    TQRPoint out;
    // right - 1 = 4 is applied after the left edge 5, so the point ends up outside, left of and
    // above the rect.
    TQRRect{5, 5, 5, 5}.ClampPoint({0, 0}, out);
    EXPECT_EQ(out, (TQRPoint{4, 4}));
}

// GetCenter rounds down, while the edge centres truncate toward zero, and the two differ when a
// sum is odd and negative. For edges -3 and 0 the sum -3 halves to -1.5, which gives -2 in
// GetCenter and -1 in LeftCenter.
TEST(QRRect, CentresRoundDifferently)
{
    struct Case {
        TQRRect r;
        TQRPoint center, leftCenter, rightCenter, bottomCenter;
    };
    const Case cases[] = {
        {{-3, -3, 0, 0}, {-2, -2}, {-3, -1}, {0, -1}, {-1, 0}},
        {{0, 0, 3, 3}, {1, 1}, {0, 1}, {3, 1}, {1, 3}},
        {{-4, -6, 0, 0}, {-2, -3}, {-4, -3}, {0, -3}, {-2, 0}},
        // Sums beyond int32 are exact.
        {{INT32_MAX - 1, INT32_MAX - 3, INT32_MAX, INT32_MAX},
         {INT32_MAX - 1, INT32_MAX - 2},
         {INT32_MAX - 1, INT32_MAX - 2},
         {INT32_MAX, INT32_MAX - 2},
         {INT32_MAX - 1, INT32_MAX}},
        {kQRHugeRect, {-1, -1}, {INT32_MIN, 0}, {INT32_MAX, 0}, {0, INT32_MAX}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.r.GetCenter(), c.center) << testing::PrintToString(c.r);
        EXPECT_EQ(c.r.LeftCenter(), c.leftCenter);
        EXPECT_EQ(c.r.RightCenter(), c.rightCenter);
        EXPECT_EQ(c.r.BottomCenter(), c.bottomCenter);
    }
}

// Horizontally the left edge is placed first and the width added; vertically the bottom is placed
// and the height taken off. For a height of 2 in 0 to 10, bottom is 5 + 1 = 6 and top 6 - 2 = 4.
TEST(QRRect, CenterInAnchorsTheBottomEdge)
{
    struct Case {
        TQRRect r, in, result;
    };
    const Case cases[] = {
        {{0, 0, 4, 2}, {0, 0, 10, 10}, {3, 4, 7, 6}},
        {{0, 0, 3, 3}, {0, 0, 10, 10}, {3, 3, 6, 6}},
        // A centre straddling zero: bottom = trunc(-0.5 + 2) = 1, so top is -3, where
        // placing the top first would give trunc(-0.5 - 2) = -2.
        {{0, 0, 4, 4}, {-5, -5, 4, 4}, {-2, -3, 2, 1}},
        {{7, 7, 9, 9}, {-5, -5, 4, 4}, {-1, -2, 1, 0}},
    };
    for (const Case& c : cases) {
        TQRRect r = c.r;
        r.CenterIn(c.in);
        EXPECT_EQ(r, c.result) << testing::PrintToString(c.r) << " in " << testing::PrintToString(c.in);
    }
}

// The size gives only the proportions, and the smaller of the two scales wins: 2 x 1 in 100 x 100
// has scales 50 and 100, so the result is 100 x 50. A side of zero or less counts as 1, which is
// why {0, 0} gives a square.
TEST(QRRect, FitCentered)
{
    struct Case {
        TQRPoint size;
        TQRRect in, result;
    };
    const Case cases[] = {
        {{2, 1}, {0, 0, 100, 100}, {0, 25, 100, 75}},
        {{1, 2}, {10, 10, 110, 110}, {35, 10, 85, 110}},
        {{0, 0}, {0, 0, 100, 50}, {25, 0, 75, 50}},
        {{-4, 0}, {0, 0, 10, 10}, {0, 0, 10, 10}},
        // 100 / 3 in single precision is 33.3333321, so 3 x s falls just short of 100.
        {{1, 3}, {0, 0, 100, 100}, {33, 0, 66, 99}},
    };
    for (const Case& c : cases) {
        TQRRect r;
        r.FitCentered(c.size, c.in);
        EXPECT_EQ(r, c.result) << testing::PrintToString(c.size);
    }
}

// Each edge becomes floor(v x s + 0.5), so halves go up for negative values too: -0.5 gives 0 and
// -1.5 gives -1. Products above INT32_MAX saturate.
TEST(QRRect, ScaleRoundsHalfUp)
{
    struct Case {
        TQRRect r;
        float s;
        TQRRect result;
    };
    const Case cases[] = {
        {{1, 1, 3, 3}, 0.5f, {1, 1, 2, 2}},
        {{-1, -3, 5, 7}, 0.5f, {0, -1, 3, 4}},
        {{10, 20, 30, 40}, 1.5f, {15, 30, 45, 60}},
        {{1, 1, 2, 2}, 3e9f, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}},
    };
    for (const Case& c : cases) {
        TQRRect r = c.r;
        r.Scale(c.s);
        EXPECT_EQ(r, c.result);
    }
}

TEST(QRRect, ArithmeticWrapsAtTheLimits)
{
    TQRRect r = kQRHugeRect;
    r.Offset(1, -1);
    EXPECT_EQ(r, (TQRRect{INT32_MIN + 1, INT32_MAX, INT32_MIN, INT32_MAX - 1}));
    r = kQRHugeRect;
    r.Inset(-1, 1);
    EXPECT_EQ(r, (TQRRect{INT32_MAX, INT32_MIN + 1, INT32_MIN, INT32_MAX - 1}));
    // The width 2^32 - 1 wraps to -1, as does the height, and -1 x -1 is 1.
    EXPECT_EQ(kQRHugeRect.Area(), 1);
    EXPECT_EQ((TQRRect{0, 0, 70000, 70000}.Area()), int32(70000u * 70000u));
    r = {0, 0, 2, 2};
    r.OffsetByNegative({INT32_MIN, 0});
    EXPECT_EQ(r, (TQRRect{INT32_MIN, 0, INT32_MIN + 2, 2}));
}

TEST(QRRect, SettersAndOffsets)
{
    TQRRect r;
    r.SetTLBR(1, 2, 3, 4);
    EXPECT_EQ(r, (TQRRect{2, 1, 4, 3}));
    r.SetFromPoints({-1, -2}, {5, 6});
    EXPECT_EQ(r, (TQRRect{-1, -2, 5, 6}));
    EXPECT_TRUE(r.IsSameSize({0, 0, 6, 8}));
    EXPECT_EQ(r.Area(), 48);
    r.OffsetBy({1, 2});
    EXPECT_EQ(r, (TQRRect{0, 0, 6, 8}));
    r.Inset(2, 3);
    EXPECT_EQ(r, (TQRRect{2, 3, 4, 5}));

    // A zero-size rect moves, an inverted one stays.
    TQRRect point = {3, 3, 3, 3};
    // The test is for inverted edges, not IsEmpty, which holds for a zero-size rect too.
    point.OffsetIfNotEmpty({1, 1});
    EXPECT_EQ(point, (TQRRect{4, 4, 4, 4}));
    TQRRect inverted = kQRInvertedRect;
    inverted.OffsetIfNotEmpty({1, 1});
    EXPECT_EQ(inverted, kQRInvertedRect);
}

} // namespace
