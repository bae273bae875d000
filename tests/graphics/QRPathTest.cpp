/*
 * Exercises 16.16 fixed-point paths: closing, direction, curve geometry, containment, nesting,
 * bounds and running out of memory. Small helpers turn pixel values into fixed-point points and
 * rectangles, so the expected numbers read as pixels. Paths come either from the shape builders or
 * from BeginPoints, MoveTo, LineTo and then Finish or Close, which stores a copy of the start
 * behind the counted points. Nested paths are heap-allocated because a parent deletes the children
 * it still holds.
 */
#include "QRMemMgr.h"
#include "QRPath.h"
#include "QRPolygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr TQRFixed kOne = 0x10000;
// Rounds to the nearest 1/65536 pixel, so 3.5 becomes 229376. Comparing builder output exactly
// with Px values therefore relies on both sides rounding alike.
TQRFixed Px(double v) { return TQRFixed(std::llround(v * 65536)); }
TQRFixedPoint P(double x, double y) { return {Px(x), Px(y)}; }
TQRFixedRect R(double l, double t, double r, double b) { return {Px(l), Px(t), Px(r), Px(b)}; }

void Square(TQRPath& path, double l, double t, double r, double b, bool clockwise = true)
{
    path.BeginPoints();
    path.MoveTo(P(l, t));
    if (clockwise) {
        path.LineTo(P(r, t));
        path.LineTo(P(r, b));
        path.LineTo(P(l, b));
    } else {
        path.LineTo(P(l, b));
        path.LineTo(P(r, b));
        path.LineTo(P(r, t));
    }
    path.Finish();
}

} // namespace

TEST(Path, CloseStoresTheFirstPointBehindTheLast)
{
    TQRPath rect;
    QRBuildRectPath(rect, R(1, 2, 5, 7));
    EXPECT_TRUE(rect.IsClosed());
    EXPECT_EQ(rect.count, 4);
    // Index 4 equals count: the closing copy is readable but not counted, so loops up to count
    // visit each corner once.
    EXPECT_EQ(rect.points[4].Position(), P(1, 2));
    // The last segment belongs to point 3 and has to end on the start, so its second control point
    // is the start too. Even straight edges carry the cubic kind.
    EXPECT_EQ(rect.points[3].Control2(), P(1, 2));
    EXPECT_EQ((rect.points[3].flags & kQRSegmentKindMask) >> kQRSegmentKindShift, kQRSegmentCubic);

    // A contour whose last point repeats the first loses the repeat.
    TQRPath triangle;
    triangle.BeginPoints();
    triangle.MoveTo(P(0, 0));
    triangle.LineTo(P(4, 0));
    triangle.LineTo(P(0, 3));
    triangle.LineTo(P(0, 0));
    triangle.Close();
    // Four points went in; the repeated start is dropped from the count, and index 3 now serves as
    // the closing copy. The area is 4 * 3 / 2 = 6.
    EXPECT_EQ(triangle.count, 3);
    EXPECT_EQ(triangle.points[3].Position(), P(0, 0));
    EXPECT_EQ(triangle.points[2].Control2(), P(0, 0));
    EXPECT_DOUBLE_EQ(triangle.Area(), 6);
}

TEST(Path, BuildersRunClockwiseAndReverseTurnsThem)
{
    TQRPath rect, oval, round;
    QRBuildRectPath(rect, R(0, 0, 10, 4));
    // Large enough that the quarter-pixel flattening stays below a thousandth of the area.
    QRBuildOvalPath(oval, R(0, 0, 300, 200));
    QRBuildRoundRectPath(round, R(0, 0, 40, 30), 5);
    // Orientation 0 is clockwise and 1 is the reverse. Area stays positive either way, so it can't
    // be used to tell the direction.
    for (TQRPath* path : {&rect, &oval, &round}) {
        EXPECT_EQ(path->Orientation(), 0);
        const double area = path->Area();
        path->Reverse();
        EXPECT_EQ(path->Orientation(), 1);
        EXPECT_NEAR(path->Area(), area, 1e-6 * area);
        path->Reverse();
        EXPECT_EQ(path->Orientation(), 0);
    }
    EXPECT_DOUBLE_EQ(rect.Area(), 40);
    EXPECT_NEAR(oval.Area(), std::numbers::pi * 150 * 100, 0.001 * std::numbers::pi * 150 * 100);
}

TEST(Path, ReverseTracesTheSameCurvesBackward)
{
    TQRPath oval;
    QRBuildOvalPath(oval, R(2, 3, 12, 9));
    // Five entries, because the closing copy is needed as well. The snapshot must precede Reverse,
    // which rewrites the points in place.
    TQRPathPoint before[5];
    std::copy(oval.points, oval.points + 5, before);
    oval.Reverse();
    for (int j = 0; j < 4; ++j) {
        // New segment j runs from old point 3 - j to the one before it, which is old segment 2, 1,
        // 0, 3 for j = 0 to 3. The added 4 keeps the index from going negative at j = 3. Walking a
        // cubic backward swaps its two control points.
        const TQRPathPoint& segment = before[(4 - 2 - j + 4) % 4];
        EXPECT_EQ(oval.points[j].Position(), before[3 - j].Position());
        EXPECT_EQ(oval.points[j].Control1(), segment.Control2());
        EXPECT_EQ(oval.points[j].Control2(), segment.Control1());
    }
    EXPECT_EQ(oval.points[4].Position(), oval.points[0].Position());
}

TEST(Path, RoundRectAndOvalGeometry)
{
    TQRPath round;
    QRBuildRoundRectPath(round, R(0, 0, 20, 10), 3);
    // The radius sits at the pixel centre: 3.5 pixels.
    EXPECT_EQ(round.points[0].Position(), P(3.5, 0));
    // The top edge ends one radius before the right side, 20 - 3.5 = 16.5. Four edges and four
    // corner arcs make the eight points.
    EXPECT_EQ(round.points[1].Position(), P(16.5, 0));
    EXPECT_EQ(round.points[2].Position(), P(20, 3.5));
    EXPECT_EQ(round.count, 8);
    TQRPath oval;
    QRBuildOvalPath(oval, R(0, 0, 20, 10));
    ASSERT_EQ(oval.count, 4);
    // The oval starts at the top and goes right, bottom, left. Its radii are 10 and 5, and each
    // control point lies kQRArcFactor of the matching radius from its end of the arc.
    EXPECT_EQ(oval.points[0].Position(), P(10, 0));
    EXPECT_EQ(oval.points[1].Position(), P(20, 5));
    EXPECT_EQ(oval.points[2].Position(), P(10, 10));
    EXPECT_EQ(oval.points[3].Position(), P(0, 5));
    EXPECT_EQ(oval.points[0].Control1(), P(10 + 10 * kQRArcFactor, 0));
    EXPECT_EQ(oval.points[0].Control2(), P(20, 5 - 5 * kQRArcFactor));
}

TEST(Path, PolygonVerticesSitAtPixelCentres)
{
    const TQRPoint vertices[] = {{1, 1}, {9, 1}, {5, 6}};
    TQRPath path;
    // Each vertex is moved by the offset (2, -1) and then by half a pixel: (1, 1) becomes (3.5,
    // 0.5), and x = 9 gives the right bound 11.5.
    QRBuildPolygonPath(path, vertices, 3, 2, -1);
    ASSERT_EQ(path.count, 3);
    EXPECT_EQ(path.points[0].Position(), P(3.5, 0.5));
    EXPECT_EQ(path.points[2].Position(), P(7.5, 5.5));
    EXPECT_EQ(path.bounds, R(3.5, 0.5, 11.5, 5.5));
    TQRPolygon polygon(3);
    polygon.MoveTo(1, 1);
    polygon.LineTo(9, 1);
    polygon.LineTo(5, 6);
    TQRPath same;
    QRBuildPolygonPath(same, polygon, 2, -1);
    ASSERT_EQ(same.count, 3);
    EXPECT_EQ(same.points[1].Position(), path.points[1].Position());
    // A vertex beyond the 16.16 range gives no shape at all rather than a wrapped one.
    const TQRPoint far[] = {{0, 0}, {40000, 0}, {0, 10}};
    QRBuildPolygonPath(path, far, 3, 0, 0);
    EXPECT_EQ(path.count, 0);
    // An empty path is marked by inverted bounds, right less than left, so test for that before
    // using its width.
    EXPECT_LT(path.bounds.right, path.bounds.left);
}

TEST(Path, ContainsPointByFillRule)
{
    auto* outer = new TQRPath;
    Square(*outer, 0, 0, 10, 10);
    auto* hole = new TQRPath;
    Square(*hole, 3, 3, 7, 7);
    for (const bool evenOdd : {false, true}) {
        // Clears the bit before setting it, leaving the other flags alone. The hole isn't a child
        // yet, so a lone square must give the same answers under both rules.
        outer->flags = (outer->flags & ~TQRPath::kEvenOdd) | (evenOdd ? TQRPath::kEvenOdd : 0);
        EXPECT_TRUE(outer->ContainsPoint(P(1, 1)));
        EXPECT_TRUE(outer->ContainsPoint(P(5, 5)));
        EXPECT_FALSE(outer->ContainsPoint(P(11, 5)));
        EXPECT_FALSE(outer->ContainsPoint(P(-1, 5)));
    }
    EXPECT_TRUE(hole->InsidePath(*outer));
    EXPECT_FALSE(outer->InsidePath(*hole));
    // A circle and its hole: the contours of a glyph, the hole nested as a child.
    outer->AddChild(hole);
    // Both squares were built clockwise. Orienting the parent has to leave its child the opposite
    // way round, so the hole ends at 1.
    outer->SetOrientation(0);
    EXPECT_EQ(outer->Orientation(), 0);
    EXPECT_EQ(hole->Orientation(), 1);
    TQRPath circle;
    QRBuildOvalPath(circle, R(0, 0, 10, 10));
    circle.flags |= TQRPath::kEvenOdd;
    EXPECT_TRUE(circle.ContainsPoint(P(5, 5)));
    // (0.5, 0.5) lies inside the bounding box but about 6.4 from the centre, beyond the radius of
    // 5, so a bounds check alone would get it wrong.
    EXPECT_FALSE(circle.ContainsPoint(P(0.5, 0.5)));
    delete outer;
}

TEST(Path, ChildrenFormACircularList)
{
    TQRPath parent;
    TQRPath* kids[3];
    for (TQRPath*& kid : kids) {
        kid = new TQRPath;
        parent.AddChild(kid);
    }
    std::vector<TQRPath*> seen;
    // Although the list is circular, NextChild returns null after the last child, which is what
    // ends this loop.
    for (TQRPath* c = parent.FirstChild(); c; c = parent.NextChild(c))
        seen.push_back(c);
    EXPECT_EQ(seen, std::vector<TQRPath*>(kids, kids + 3));
    // Removing the first child moves the head on to the next one. A removed child belongs to the
    // caller again, hence the deletes below.
    parent.RemoveChild(kids[0]);
    EXPECT_EQ(parent.FirstChild(), kids[1]);
    parent.RemoveChild(kids[2]);
    EXPECT_EQ(parent.NextChild(kids[1]), nullptr);
    delete kids[0];
    delete kids[2];
    // kids[1] goes with the parent.
}

TEST(Path, BoundsUnionTheChildren)
{
    TQRPath parent;
    Square(parent, 0, 0, 4, 4);
    auto* child = new TQRPath;
    Square(*child, 10, -2, 12, 1);
    parent.AddChild(child);
    // Needed after AddChild to take in the child, which reaches above the parent to -2 and right
    // to 12.
    parent.ComputeBounds();
    EXPECT_EQ(parent.bounds, R(0, -2, 12, 4));
}

TEST(Path, StrokedBoundsGrowByTheStroke)
{
    // Leaves the contour open. BeginPoints has to reset the count, since a path may be passed in
    // twice and a count of 0 selects MoveTo. The stroke settings must be in place before
    // ComputeBounds reads them.
    const auto stroked = [](TQRPath& path, std::initializer_list<TQRFixedPoint> points, double width, uint8 style,
                            TQRFixed limit) {
        path.BeginPoints();
        for (const TQRFixedPoint& p : points)
            path.count == 0 ? path.MoveTo(p) : path.LineTo(p);
        path.flags |= TQRPath::kStroked;
        path.strokeWidth = Px(width);
        path.lineStyle = style;
        path.miterLimit = limit;
        path.ComputeBounds();
    };
    TQRPath line;
    stroked(line, {P(0, 0), P(10, 0)}, 4, TQRPath::kCapButt | TQRPath::kJoinBevel, kOne);
    // Half the width, 2, is added on all four sides, even past the butt ends. With square caps it
    // becomes 2 + 1 = 3.
    EXPECT_EQ(line.bounds, R(-2, -2, 12, 2));
    // Square caps on an open path reach a quarter of the width further.
    stroked(line, {P(0, 0), P(10, 0)}, 4, TQRPath::kCapSquare | TQRPath::kJoinBevel, kOne);
    EXPECT_EQ(line.bounds, R(-3, -3, 13, 3));
    // An acute corner's miter tip lies far beyond half the width: included within a generous
    // limit; the default limit of 1.0 bevels every corner, so then there is no tip.
    TQRPath acute;
    // The corner at (20, 0) is about 14 degrees, so with half width 1 the tip reaches 1 / sin(7
    // degrees), roughly 8.2, to about x = 28.
    stroked(acute, {P(0, 0), P(20, 0), P(0, 5)}, 2, TQRPath::kCapButt | TQRPath::kJoinMiter, 20 * kOne);
    EXPECT_GT(acute.bounds.right, Px(24));
    stroked(acute, {P(0, 0), P(20, 0), P(0, 5)}, 2, TQRPath::kCapButt | TQRPath::kJoinMiter, kOne);
    EXPECT_EQ(acute.bounds, R(-1, -1, 21, 6));
    // A closed contour also turns at its first point.
    TQRPath closed;
    stroked(closed, {P(0, 0), P(20, 5), P(20, -5)}, 2, TQRPath::kCapButt | TQRPath::kJoinMiter, 20 * kOne);
    // Closing adds the join at (0, 0), whose tip lies near x = -4.1. Left open, that point has no
    // corner and no tip.
    closed.Finish();
    EXPECT_LT(closed.bounds.left, Px(-2));
}

TEST(Path, OutOfMemoryStopsGrowth)
{
    TQRPath path;
    path.BeginPoints();
    path.MoveTo(P(0, 0));
    for (int i = 1; i < TQRPath::kPointStep; ++i)
        path.LineTo(P(i, i % 2));
    // Armed only once the first block is full, so the failure hits the growth that the next LineTo
    // needs.
    QRMemMgr::FailAllocation(1);
    path.LineTo(P(100, 100));
    QRMemMgr::FailAllocation(0);
    EXPECT_TRUE(path.flags & TQRPath::kOutOfMemory);
    EXPECT_EQ(path.count, TQRPath::kPointStep);
    // Allocation works again here, yet the point is still refused: the flag sticks and stops later
    // additions.
    path.LineTo(P(200, 100));
    EXPECT_EQ(path.count, TQRPath::kPointStep);
    // Unable to close, it stays open; bounds still come from its points.
    path.Finish();
    EXPECT_FALSE(path.IsClosed());
    // The last accepted point has x = kPointStep - 1 = 29; the refused points at 100 and 200 must
    // not widen the bounds.
    EXPECT_EQ(path.bounds.right, Px(29));
}
