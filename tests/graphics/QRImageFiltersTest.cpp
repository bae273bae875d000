#include "QRImageFilters.h"

#include "PixelTestSupport.h"

#include <gtest/gtest.h>

#include <random>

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
            const TTestMap source = PixelTest::RandomCoverage(random, 17, 9);
            TTestMap inPlace = source;
            QRBlurMask(inPlace.map, nullptr, radius, passes & 1, passes & 2);
            TTestMap separate(17, 9, 8, false);
            separate.Each([](int32, int32) { return 0x77u; });
            QRBlurMask(separate.map, &source.map, radius, passes & 1, passes & 2);
            EXPECT_EQ(PixelTest::FirstDifference(inPlace, separate), "") << radius << " " << passes;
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
