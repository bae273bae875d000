/*
 * Checks a polygon that keeps its points in a buffer of fixed room, together with a byte size and
 * a bounding rectangle. Points go in through MoveTo, which starts over, and LineTo, which appends.
 * The tests read count, size, points and bounds back side by side, since an edit has to keep them
 * in step.
 */
#include "QRPolygon.h"

#include "graphics/GeometryPrinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<TQRPoint> PointsOf(const TQRPolygon& polygon)
{
    return {polygon.GetPoints(), polygon.GetPoints() + polygon.CountPoints()};
}

TQRRect BoundsOf(const TQRPolygon& polygon)
{
    TQRRect bounds;
    polygon.GetBounds(bounds);
    return bounds;
}

TEST(QRPolygon, GrowsWithCountSizeAndBounds)
{
    TQRPolygon polygon;
    EXPECT_EQ(polygon.GetRoom(), 8000);
    EXPECT_EQ(polygon.GetSize(), 10);
    EXPECT_EQ(polygon.CountPoints(), 0);
    EXPECT_EQ(BoundsOf(polygon), (TQRRect{0, 0, 0, 0}));

    polygon.MoveTo(5, 7);
    // The size is 10 bytes when empty plus 4 for each point: 14 after one point, 18 after two.
    EXPECT_EQ(polygon.GetSize(), 14);
    EXPECT_EQ(BoundsOf(polygon), (TQRRect{5, 7, 5, 7}));
    polygon.LineTo(1, 9);
    EXPECT_EQ(polygon.CountPoints(), 2);
    EXPECT_EQ(polygon.GetSize(), 18);
    EXPECT_EQ(BoundsOf(polygon), (TQRRect{1, 7, 5, 9}));

    polygon.Offset(10, 20);
    EXPECT_EQ(PointsOf(polygon), (std::vector<TQRPoint>{{15, 27}, {11, 29}}));
    EXPECT_EQ(BoundsOf(polygon), (TQRRect{11, 27, 15, 29}));

    polygon.LineTo(30, 0);
    polygon.MoveTo(-3, -4);
    EXPECT_EQ(polygon.CountPoints(), 1);
    EXPECT_EQ(PointsOf(polygon), (std::vector<TQRPoint>{{-3, -4}}));
    EXPECT_EQ(BoundsOf(polygon), (TQRRect{-3, -4, -3, -4}));
}

TEST(QRPolygon, FullRoomDropsFurtherPoints)
{
    TQRPolygon polygon(4);
    polygon.MoveTo(0, 0);
    for (int32 i = 1; i <= 4; ++i)
        polygon.LineTo(i * 10, i);
    // Five points are offered to a room of 4, so (40, 4) is dropped: the size stops at 10 + 4 * 4
    // = 26 and the right edge at 30.
    EXPECT_EQ(polygon.CountPoints(), 4);
    EXPECT_EQ(polygon.GetSize(), 26);
    EXPECT_EQ(PointsOf(polygon), (std::vector<TQRPoint>{{0, 0}, {10, 1}, {20, 2}, {30, 3}}));
    EXPECT_EQ(BoundsOf(polygon), (TQRRect{0, 0, 30, 3}));
}

TEST(QRPolygon, NoRoomKeepsNothing)
{
    TQRPolygon polygon(0);
    polygon.MoveTo(5, 7);
    polygon.LineTo(1, 9);
    EXPECT_EQ(polygon.GetSize(), 10);
    EXPECT_EQ(polygon.CountPoints(), 0);
    EXPECT_EQ(BoundsOf(polygon), (TQRRect{0, 0, 0, 0}));
}

TEST(QRPolygon, FirstLineToOfAnEmptyPolygonSetsTheBounds)
{
    TQRPolygon polygon(8);
    polygon.LineTo(40, 50);
    polygon.LineTo(45, 60);
    // Merging the first point with the empty rectangle would leave left and top at 0.
    EXPECT_EQ(BoundsOf(polygon), (TQRRect{40, 50, 45, 60}));
}

} // namespace
