/*
 * Checks how a gradient turns a position into a colour: stops are appended in whatever order, the
 * gradient is sampled through a small helper, and the results are compared exactly. Between two
 * stops each component is mixed linearly; beyond them the nearest end stop holds.
 */
#include "QRGradient.h"

#include "ColorPrinters.h"

#include <gtest/gtest.h>

namespace {

TQRGradientColor At(const TQRGradient& gradient, float x)
{
    // Starts from a colour that no stop here has, so a ColorAt that wrote nothing would fail the
    // comparison.
    TQRGradientColor color = {-1, -1, -1, -1};
    gradient.ColorAt(x, color);
    return color;
}

} // namespace

TEST(QRGradient, InterpolatesBetweenTheNearestStopsAndClampsAtTheEnds)
{
    TQRGradient gradient;
    EXPECT_EQ(At(gradient, 0.5f), (TQRGradientColor{0, 0, 0, 1}));

    // Stops in any order.
    gradient.Append(TQRGradientStop{{0, 0, 1, 0}, 1.0f});
    gradient.Append(TQRGradientStop{{1, 0, 0, 1}, 0.0f});
    // A quarter of the way from red to blue takes 0.75 of the first and 0.25 of the second; the
    // last component goes from 1 towards 0, giving 0.75.
    EXPECT_EQ(At(gradient, 0.25f), (TQRGradientColor{0.75f, 0, 0.25f, 0.75f}));
    EXPECT_EQ(At(gradient, -1.0f), (TQRGradientColor{1, 0, 0, 1}));
    EXPECT_EQ(At(gradient, 2.0f), (TQRGradientColor{0, 0, 1, 0}));
    EXPECT_EQ(At(gradient, 1.0f), (TQRGradientColor{0, 0, 1, 0}));

    TQRGradient single;
    single.Append(TQRGradientStop{{0.5f, 0.5f, 0.5f, 1}, 0.3f});
    EXPECT_EQ(At(single, 0.0f), (TQRGradientColor{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(At(single, 0.9f), (TQRGradientColor{0.5f, 0.5f, 0.5f, 1}));
}

TEST(QRGradient, AmongStopsAtOnePositionTheLaterWins)
{
    TQRGradient gradient;
    gradient.Append(TQRGradientStop{{1, 0, 0, 1}, 0.5f});
    gradient.Append(TQRGradientStop{{0, 1, 0, 1}, 0.5f});
    gradient.Append(TQRGradientStop{{0, 0, 1, 1}, 1.0f});
    EXPECT_EQ(At(gradient, 0.5f), (TQRGradientColor{0, 1, 0, 1}));
    EXPECT_EQ(At(gradient, 0.0f), (TQRGradientColor{0, 1, 0, 1}));
    EXPECT_EQ(At(gradient, 0.75f), (TQRGradientColor{0, 0.5f, 0.5f, 1}));
}
