/*
 * Checks filling, stroking and mask painting of paths, from raw coverage up to blended pixels.
 * Expected results come from the exact area of a shape, from sums worked out by hand, or from a
 * second way of drawing the same thing. Coordinates are 16.16 fixed point, made from pixels by P
 * and R. Cells runs a path through a scan converter of its own and keeps the coverage, while
 * TPixels gives the drawing functions a real target. Every use of a converter goes in the order
 * Begin, add edges, Render.
 */
#include "QRException.h"
#include "QRMemMgr.h"
#include "QRPathDrawing.h"
#include "QRPixelMapWindow.h"
#include "QRPngWriter.h"
#include "QRStroker.h"
#include "QRString.h"
#include "RasterOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

using namespace raster_oracle;

namespace {

constexpr TQRFixed kOne = 0x10000;
TQRFixedPoint P(double x, double y) { return {ToFixed(x), ToFixed(y)}; }
TQRFixedRect R(double l, double t, double r, double b) { return {ToFixed(l), ToFixed(t), ToFixed(r), ToFixed(b)}; }
// The first and fourth entries scale and the last two move.
const TQRFixedMatrix kIdentity = {kOne, 0, 0, kOne, 0, 0};

// Coverage per pixel, where 0x10000 is a pixel covered completely.
struct TCells {
    int width, height;
    std::vector<int32> cells;
    int32 At(int x, int y) const { return cells[size_t(y) * width + x]; }
    double Total() const
    {
        double t = 0;
        // Coverage above one whole pixel counts as one, so the total is the area painted, in
        // pixels.
        for (int32 c : cells)
            t += std::min(c, 0x10000);
        return t / 65536;
    }
    // The callback for Render, which hands over one stretch of a row at a time. Row and x index
    // the grid directly, so it must be as large as the size given to Begin. Cells that are not
    // reported keep their 0.
    static void Collect(void* context, int row, int x, int count, int32* coverage)
    {
        auto* t = static_cast<TCells*>(context);
        std::copy(coverage, coverage + count, t->cells.begin() + size_t(row) * t->width + x);
    }
};

// Cells of a stroke, or of a fill with the path's rule, on a grid at the origin.
TCells Cells(const TQRPath& path, int width, int height, bool stroke)
{
    TCells out{width, height, std::vector<int32>(size_t(width) * height, 0)};
    TQRScanConverter sc;
    // Strokes use the non-zero rule whatever the path's flags say: segments and joins overlap, and
    // with even-odd the overlaps would become holes.
    EXPECT_TRUE(sc.Begin(stroke || !(path.flags & TQRPath::kEvenOdd) ? kQRFillNonZero : kQRFillEvenOdd, int16(width),
                         int16(height)));
    if (stroke)
        TQRStroker(sc, QRFlattenerInstance(), path, kIdentity).Stroke();
    else
        QRAddPathEdges(sc, QRFlattenerInstance(), path, kIdentity, {0, 0, width, height});
    sc.Render(&out, TCells::Collect);
    return out;
}

// Builds an open or closed contour from points in pixels and sets its stroke. The bounds are
// computed last, when all points are in.
void Polyline(TQRPath& path, std::initializer_list<Pt> points, bool close, TQRFixed width, uint8 style)
{
    path.BeginPoints();
    bool first = true;
    for (const Pt& p : points) {
        if (first)
            path.MoveTo(P(p.x, p.y));
        else
            path.LineTo(P(p.x, p.y));
        first = false;
    }
    if (close)
        path.Close();
    path.ComputeBounds();
    path.strokeWidth = width;
    path.lineStyle = style;
}

// Each pixel within two 16.16 units per edge near it of the exact area of the shape.
void ExpectCellsMatch(const TCells& got, const Shape& shape, int32 tolerance)
{
    const std::vector<double> exact = ExactCoverage(shape, got.width, got.height);
    int failures = 0;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x) {
            // The sign of an exact area depends on which way the contour runs, so only its size is
            // compared.
            const double want = std::fabs(exact[size_t(y) * got.width + x]) * 65536;
            // Only the first five pixels that miss the tolerance are reported, which keeps a
            // failure readable.
            if (std::fabs(std::min(got.At(x, y), 0x10000) - want) > tolerance && ++failures < 6)
                ADD_FAILURE() << "(" << x << ", " << y << ") cell " << got.At(x, y) << " exact " << want;
        }
}

// The map points into data, so the vector must keep its size as long as the map is in use.
struct TPixels {
    std::vector<uint32> data;
    TQRPixelMap map;
    TPixels(int w, int h, uint32 fill) : data(size_t(w) * h, fill)
    {
        map.Set(data.data(), w * 4, w, h, 32, 32, 4, true, kQRPixelFormatPlain);
    }
    uint32 At(int x, int y) const { return data[size_t(y) * map.width + x]; }
};

} // namespace

TEST(PathDrawing, FillWritesOnlyInsideTheClip)
{
    TPixels target(20, 12, 0xFF000000);
    TQRPath path;
    QRBuildRectPath(path, R(2, 2, 18, 10));
    path.fillColor = 0xFFFFFFFF;
    QRFillPath(*QRScanConverterInstance(), path, kQRBlendNormal, kIdentity, target.map, {5, 0, 12, 6});
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) {
            // The rectangle from (2, 2) to (18, 10) and the clip from (5, 0) to (12, 6) share
            // columns 5 to 11 and rows 2 to 5; right and bottom are exclusive.
            const bool inside = x >= 5 && x < 12 && y >= 2 && y < 6;
            EXPECT_EQ(target.At(x, y), inside ? 0xFFFFFFFFu : 0xFF000000u) << x << ", " << y;
        }
}

TEST(PathDrawing, FillUsesTheMatrixAndTheFillRule)
{
    // A square with a same-orientation hole, scaled by 2 and moved by (1, 1).
    auto* hole = new TQRPath;
    QRBuildRectPath(*hole, R(2, 2, 3, 3));
    TQRPath path;
    QRBuildRectPath(path, R(0, 0, 5, 5));
    path.AddChild(hole);
    path.ComputeBounds();
    path.fillColor = 0xFF00FF00;
    // The square from 0 to 5 lands on 1 to 11 and the hole from 2 to 3 on 5 to 7. So (10, 10) is
    // the last pixel inside, (11, 11) the first outside, and (5, 5) lies in the hole.
    const TQRFixedMatrix scale = {2 * kOne, 0, 0, 2 * kOne, kOne, kOne};
    for (const bool evenOdd : {false, true}) {
        path.flags = evenOdd ? path.flags | TQRPath::kEvenOdd : path.flags & ~TQRPath::kEvenOdd;
        TPixels target(12, 12, 0xFF000000);
        QRFillPath(*QRScanConverterInstance(), path, kQRBlendNormal, scale, target.map, {0, 0, 12, 12});
        EXPECT_EQ(target.At(1, 1), 0xFF00FF00u);
        EXPECT_EQ(target.At(10, 10), 0xFF00FF00u);
        EXPECT_EQ(target.At(11, 11), 0xFF000000u);
        // The hole runs the same way as the square, so the winding in it is 2: filled by the
        // non-zero rule, empty by even-odd.
        EXPECT_EQ(target.At(5, 5), evenOdd ? 0xFF000000u : 0xFF00FF00u);
    }
}

TEST(PathDrawing, ShapesWiderThanTheGridLimitDrawTheirVisiblePart)
{
    TPixels target(16, 8, 0xFF000000);
    TQRPath path;
    QRBuildRectPath(path, R(-30000, 2, 30000, 5));
    path.fillColor = 0xFFFFFFFF;
    QRFillPath(*QRScanConverterInstance(), path, kQRBlendNormal, kIdentity, target.map, {0, 0, 16, 8});
    // The left side lies 30000 pixels before the target, yet it must still count here, or the row
    // would start uncovered.
    EXPECT_EQ(target.At(0, 3), 0xFFFFFFFFu);
    EXPECT_EQ(target.At(15, 4), 0xFFFFFFFFu);
    EXPECT_EQ(target.At(7, 6), 0xFF000000u);
}

TEST(PathDrawing, CurvesAreNeverCutAtTheirEndPoints)
{
    // A circle of four cubic quarters whose end points sit on the diagonals, so that every
    // quarter bulges past the box of its end points; a polygon of many points on the same
    // cubics is the exact shape.
    constexpr int kSize = 48;
    constexpr double kCentre = 24, kRadius = 20;
    // The usual handle length for a quarter circle, about 0.5523 of the radius, here 11.05 pixels.
    const double k = 4.0 / 3.0 * std::tan(std::numbers::pi / 8) * kRadius;
    const auto at = [&](int quarter) {
        const double a = std::numbers::pi / 4 + quarter * std::numbers::pi / 2;
        return Pt{kCentre + kRadius * std::cos(a), kCentre + kRadius * std::sin(a)};
    };
    TQRPath path;
    path.BeginPoints();
    path.MoveTo(P(at(0).x, at(0).y));
    Contour exact;
    for (int q = 0; q < 4; ++q) {
        const Pt p0 = at(q), p3 = at(q + 1);
        // The tangents run clockwise on the screen, perpendicular to the radius.
        const Pt c1 = {p0.x - k * (p0.y - kCentre) / kRadius, p0.y + k * (p0.x - kCentre) / kRadius};
        const Pt c2 = {p3.x + k * (p3.y - kCentre) / kRadius, p3.y - k * (p3.x - kCentre) / kRadius};
        path.CurveTo(P(c1.x, c1.y), P(c2.x, c2.y), P(p3.x, p3.y));
        // t stops short of 1, since the end of a quarter is added as the start of the next.
        for (int i = 0; i < 256; ++i) {
            const double t = i / 256.0, u = 1 - t;
            exact.push_back({u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x,
                             u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y});
        }
    }
    path.Finish();
    // The bounds take in the control points, which hold the whole curve.
    EXPECT_LE(path.bounds.left, ToFixed(kCentre - kRadius));
    EXPECT_GE(path.bounds.bottom, ToFixed(kCentre + kRadius));
    path.fillColor = 0xFFFFFFFF;
    TPixels target(kSize, kSize, 0xFF000000);
    QRFillPath(*QRScanConverterInstance(), path, kQRBlendNormal, kIdentity, target.map, {0, 0, kSize, kSize});
    std::filesystem::create_directories("path-drawing");
    // Leaves the picture in a folder below the working directory, where it can be looked at; only
    // the error code is checked.
    EXPECT_EQ(QRSavePNG(TQRHeapString("path-drawing/circle-of-cubics.png"), target.map, false), kQRNoError);
    const std::vector<double> cover = ExactCoverage({exact}, kSize, kSize);
    double drawn = 0, area = 0;
    int failures = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // White on black makes the blue byte the coverage itself.
            const double got = (target.At(x, y) & 0xFF) / 255.0;
            const double want = cover[size_t(y) * kSize + x];
            drawn += got;
            area += want;
            if (std::fabs(got - want) > 0.1 && ++failures < 6)
                ADD_FAILURE() << "(" << x << ", " << y << ") covered " << got << " exact " << want;
        }
    EXPECT_EQ(failures, 0);
    // Catches a small error in the same direction all over, which the 0.1 allowed for a single
    // pixel would let pass.
    EXPECT_NEAR(drawn, area, area * 0.005);
}

TEST(PathDrawing, MaskFillAccumulatesAtFullOpacity)
{
    std::vector<uint8> bytes(8 * 4, 0);
    TQRPixelMap mask;
    mask.Set(bytes.data(), 8, 8, 4, 8, 8, 1, true, kQRPixelFormatCoverage);
    TQRPath path;
    QRBuildRectPath(path, R(1, 1, 6.5, 3));
    // A quarter opacity, which the mask fill has to ignore and leave as it was.
    path.fillOpacity = 0x4000;
    QRFillPathMask(*QRScanConverterInstance(), path, kIdentity, mask, {0, 0, 8, 4});
    EXPECT_EQ(bytes[1 * 8 + 1], 255);
    // The rectangle ends at 6.5, so column 6 is half covered: 128 of 255.
    EXPECT_EQ(bytes[1 * 8 + 6], 128);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(path.fillOpacity, 0x4000);
    // A second pass over the half-covered column goes on accumulating.
    QRFillPathMask(*QRScanConverterInstance(), path, kIdentity, mask, {0, 0, 8, 4});
    // The second pass covers half of what was still open: 128 + 127 / 2 is about 192.
    EXPECT_EQ(bytes[1 * 8 + 6], 192);
}

TEST(PathDrawing, WindowsOfBottomUpMaps)
{
    // Row 0 of a bottom-up map is the last row in memory.
    std::vector<uint32> data(6 * 4, 0);
    TQRPixelMap map;
    map.Set(data.data(), 24, 6, 4, 32, 32, 4, false, kQRPixelFormatPlain);
    TQRPixelMap window;
    // The map stands for the area starting at (10, 20) and the window for a part of it starting at
    // (12, 21), so window pixel (0, 0) is map pixel (2, 1), and (2, 1) is (4, 2).
    QRPixelMapWindow(map, {10, 20, 16, 24}, {12, 21, 15, 23}, window);
    EXPECT_EQ(window.width, 3);
    EXPECT_EQ(window.height, 2);
    window.Row32(0)[0] = 7;
    window.Row32(1)[2] = 9;
    EXPECT_EQ(map.Row32(1)[2], 7u);
    EXPECT_EQ(map.Row32(2)[4], 9u);
    // Sample positions are cut to whole pixels: (4.7, 2.2) reads (4, 2).
    EXPECT_EQ(QRPixelMapSampleAt(map, 4.7f, 2.2f), 9u);
    QRPixelMapFillBytes(window, 0);
    EXPECT_EQ(map.Row32(1)[2], 0u);
}

TEST(PathDrawing, OvalEdgeCounts)
{
    // The counts fit 2 pi times the root of the size, cut to a whole number: 198.69 for 1000 and
    // 299.95 for 2279. They stay between 8 and 300, which is why 0 gives 8 and 2400 gives 300
    // rather than 307.
    EXPECT_EQ(QROvalEdgeCount(2), 8);
    EXPECT_EQ(QROvalEdgeCount(1000), 198);
    EXPECT_EQ(QROvalEdgeCount(2279), 299);
    EXPECT_EQ(QROvalEdgeCount(2400), 300);
    EXPECT_EQ(QROvalEdgeCount(0), 8);
    // This count takes its size in 16.16, not in pixels as the one above, and its results here run
    // from 8 to 100.
    EXPECT_EQ(QRRoundStepCount(kOne), 8);
    EXPECT_EQ(QRRoundStepCount(200 * kOne), 62);
    EXPECT_EQ(QRRoundStepCount(30000 * kOne), 100);
}

TEST(PathDrawing, OvalsAreInscribedPolygons)
{
    for (const double w : {3.0, 11.5, 40.0}) {
        const double h = w * 0.7, l = 1.25, t = 2.5;
        TCells got{48, 40, std::vector<int32>(48 * 40, 0)};
        TQRScanConverter sc;
        ASSERT_TRUE(sc.Begin(kQRFillNonZero, 48, 40));
        QRAddOvalEdges(sc, R(l, t, l + w, t + h), kIdentity, {0, 0, 48, 40});
        sc.Render(&got, TCells::Collect);
        // The same vertices, angles accumulated in single precision.
        const int n = QROvalEdgeCount(w);
        Contour polygon;
        float angle = 0;
        // The angle has to be added up as a float, step by step; computing k * step in double
        // would give slightly different vertices from those drawn.
        for (int k = 0; k < n; ++k, angle += float(2 * std::numbers::pi / n))
            polygon.push_back({QRFloatToFixed(l + w / 2 + w / 2 * std::cos(angle)) / 65536.0,
                               QRFloatToFixed(t + h / 2 + h / 2 * std::sin(angle)) / 65536.0});
        ExpectCellsMatch(got, {polygon}, 64);
        // The area of a polygon with n corners inscribed in an ellipse, a little less than the
        // ellipse's own.
        const double area = n / 2.0 * (w / 2) * (h / 2) * std::sin(2 * std::numbers::pi / n);
        EXPECT_NEAR(got.Total(), area, 0.0005 * area + 0.01);
    }
}

TEST(PathDrawing, ButtAndSquareCapsOfASegment)
{
    TQRPath line;
    Polyline(line, {{4, 10}, {24, 10}}, false, 6 * kOne, TQRPath::kCapButt);
    // Half the pen is 3, so the body runs from 7 to 13 across, and butt caps end it exactly at 4
    // and 24.
    ExpectCellsMatch(Cells(line, 32, 20, true), {{{4, 7}, {24, 7}, {24, 13}, {4, 13}}}, 8);
    line.lineStyle = TQRPath::kCapSquare;
    // Square caps lengthen the stroke by half the pen at each end, to 1 and 27.
    ExpectCellsMatch(Cells(line, 32, 20, true), {{{1, 7}, {27, 7}, {27, 13}, {1, 13}}}, 8);
    // A diagonal segment is a rotated rectangle.
    TQRPath diagonal;
    Polyline(diagonal, {{5, 5}, {25, 20}}, false, 4 * kOne, TQRPath::kCapButt);
    // The segment (20, 15) is 25 long, so its direction is (0.8, 0.6). Turned by a right angle and
    // scaled by half the pen, 2, that gives offsets of 1.2 and 1.6 for the corners.
    const double ux = 0.8 * 2, uy = 0.6 * 2;  // the normal's half width
    ExpectCellsMatch(Cells(diagonal, 32, 26, true),
                     {{{5 + uy, 5 - ux}, {25 + uy, 20 - ux}, {25 - uy, 20 + ux}, {5 - uy, 5 + ux}}}, 16);
}

TEST(PathDrawing, BevelledRectangleOutline)
{
    const double w = 20, hgt = 12, half = 2;
    TQRPath rect;
    Polyline(rect, {{6, 5}, {6 + w, 5}, {6 + w, 5 + hgt}, {6, 5 + hgt}}, true, 2 * half * kOne,
             TQRPath::kCapButt | TQRPath::kJoinBevel);
    const TCells got = Cells(rect, 36, 24, true);
    // The outer 24 x 16 is 384, less four cut corners of 2 each and the inner 16 x 8 of 128, which
    // leaves 248.
    const double outline = (w + 2 * half) * (hgt + 2 * half) - 4 * half * half / 2 - (w - 2 * half) * (hgt - 2 * half);
    EXPECT_NEAR(got.Total(), outline, 0.01);
    const Contour outer = {{6 - half, 5}, {6, 5 - half}, {6 + w, 5 - half}, {6 + w + half, 5}, {6 + w + half, 5 + hgt},
                           {6 + w, 5 + hgt + half}, {6, 5 + hgt + half}, {6 - half, 5 + hgt}};
    // Runs the opposite way to the outer contour, so that its area is taken off the exact
    // coverage.
    const Contour inner = {{6 + half, 5 + half}, {6 + half, 5 + hgt - half}, {6 + w - half, 5 + hgt - half},
                           {6 + w - half, 5 + half}};
    ExpectCellsMatch(got, {outer, inner}, 16);
    // The default miter limit of 1.0 bevels every corner: the miter style draws the same.
    rect.lineStyle = TQRPath::kCapButt | TQRPath::kJoinMiter;
    EXPECT_EQ(Cells(rect, 36, 24, true).cells, got.cells);
    // A generous limit gives the sharp corners back.
    rect.miterLimit = 2 * kOne;
    // A right angle needs a limit of about 1.414, so 2 keeps all four corners and adds back the 8
    // that the bevels cut off.
    EXPECT_NEAR(Cells(rect, 36, 24, true).Total(), outline + 4 * half * half / 2, 0.01);
}

TEST(PathDrawing, ThickStrokesOfTightCurvesHaveNoHoles)
{
    // Ovals much smaller than the stroke: the whole disc of radius r + h is covered.
    for (const double r : {1.5, 3.0, 5.0})
        for (const uint8 join : {TQRPath::kJoinBevel, TQRPath::kJoinRound, TQRPath::kJoinMiter}) {
            TQRPath oval;
            QRBuildOvalPath(oval, R(20 - r, 20 - r, 20 + r, 20 + r));
            // Half the pen is 8, more than each radius, so the inner side of the stroke passes
            // over the centre and comes out reversed. A wrong winding there would show as a hole.
            oval.strokeWidth = 16 * kOne;
            oval.lineStyle = join;
            const TCells got = Cells(oval, 40, 40, true);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) {
                    // Pixels within 1.5 of the rim are left out, as they may be covered only in
                    // part.
                    if (std::hypot(x + 0.5 - 20, y + 0.5 - 20) < r + 8 - 1.5) {
                        ASSERT_GE(got.At(x, y), 0x10000 - 8) << r << " join " << int(join) << " at " << x << ", " << y;
                    }
                }
        }
    // Short zig-zags: every pixel well inside one segment's body is covered.
    TQRPath zigzag;
    Polyline(zigzag, {{4, 20}, {6, 12}, {8, 20}, {9, 13}, {11, 21}, {12, 12}, {30, 14}}, false, 7 * kOne,
             TQRPath::kCapButt | TQRPath::kJoinBevel);
    // The same points as in the path above; the two lists have to be changed together.
    const Pt pts[] = {{4, 20}, {6, 12}, {8, 20}, {9, 13}, {11, 21}, {12, 12}, {30, 14}};
    const TCells got = Cells(zigzag, 40, 32, true);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 40; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            bool inside = false;
            for (int i = 0; i + 1 < 7; ++i) {
                const double dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y, len = std::hypot(dx, dy);
                // The dot product gives the distance along the segment and the cross product the
                // distance from its line.
                const double along = ((px - pts[i].x) * dx + (py - pts[i].y) * dy) / len;
                const double across = std::fabs((px - pts[i].x) * dy - (py - pts[i].y) * dx) / len;
                // A pixel counts when it is more than 1 from both ends and less than 2.5 from the
                // line, the half pen of 3.5 less 1, so joins and edges do not matter.
                inside = inside || (along > 1 && along < len - 1 && across < 3.5 - 1);
            }
            if (inside) {
                ASSERT_GE(got.At(x, y), 0x10000 - 8) << x << ", " << y;
            }
        }
}

TEST(PathDrawing, DegenerateStrokes)
{
    // A contour collapsing to one point draws nothing; repeated points are skipped.
    TQRPath dot;
    // Even round caps draw nothing here, since no segment of any length is left.
    Polyline(dot, {{5, 5}, {5, 5}, {5, 5}}, false, 4 * kOne, TQRPath::kCapRound);
    EXPECT_EQ(Cells(dot, 12, 12, true).Total(), 0);
    TQRPath repeated;
    // The repeats sit at the start, in the middle and at the end; the result must equal the plain
    // segment from 4 to 24.
    Polyline(repeated, {{4, 10}, {4, 10}, {14, 10}, {14, 10}, {24, 10}}, false, 6 * kOne, TQRPath::kCapButt);
    ExpectCellsMatch(Cells(repeated, 32, 20, true), {{{4, 7}, {24, 7}, {24, 13}, {4, 13}}}, 8);
    // Turning straight back doubles over itself without leaving the segment.
    TQRPath back;
    Polyline(back, {{4, 10}, {24, 10}, {4, 10}}, false, 6 * kOne, TQRPath::kCapButt);
    ExpectCellsMatch(Cells(back, 32, 20, true), {{{4, 7}, {24, 7}, {24, 13}, {4, 13}}}, 8);
}

TEST(PathDrawing, StrokeDriverReachesSquareCapCorners)
{
    // A diagonal open stroke with square caps: its corners lie sqrt(2) h beyond the ends.
    TPixels target(40, 40, 0xFF000000);
    TQRPath line;
    // Half the pen is 5, and the cap's corner lies 5 along and 5 across from (30, 30), at about
    // (37.07, 30). Drawing bounds widened by only 5 would stop at 35 and cut off the pixel at x =
    // 36.
    Polyline(line, {{10, 10}, {30, 30}}, false, 10 * kOne, TQRPath::kCapSquare);
    line.strokeColor = 0xFFFFFFFF;
    QRStrokePath(*QRScanConverterInstance(), line, kQRBlendNormal, kIdentity, target.map, {0, 0, 40, 40});
    // Near the cap's far corners, the end (30, 30) moved by h along and h across, beyond the
    // end by more than h.
    EXPECT_NE(target.At(36, 29), 0xFF000000u);
    EXPECT_NE(target.At(29, 36), 0xFF000000u);
}

TEST(PathDrawing, CompositeMaskPaintsRowByRow)
{
    // A 3 x 2 mask onto a bottom-up target window: logical rows match whatever the memory order.
    const uint8 bytes[] = {255, 128, 0, 0, 255, 64};
    TQRPixelMap mask;
    // Set takes a pointer to writable bytes, hence the cast; the mask is only the source here.
    mask.Set(const_cast<uint8*>(bytes), 3, 3, 2, 8, 8, 1, true, kQRPixelFormatCoverage);
    std::vector<uint32> data(3 * 2, 0x40000000);
    TQRPixelMap target;
    // The target is stored bottom-up, so its logical row 0 starts at data[3].
    target.Set(data.data(), 12, 3, 2, 32, 32, 4, false, kQRPixelFormatPlain);
    QRCompositeMask(mask, target, kQRBlendNormalAlpha, 0x10000, 0xFFFFFFFF);
    EXPECT_EQ(target.Row32(0)[0], 0xFFFFFFFFu);
    EXPECT_EQ(target.Row32(0)[2], 0x40000000u);
    EXPECT_EQ(target.Row32(1)[1], 0xFFFFFFFFu);
    EXPECT_EQ(target.Row32(1)[0], 0x40000000u);
    // Here alpha is the sum of the old 0x40 and the coverage of 128, that is 192.
    EXPECT_EQ(target.Row32(0)[1] >> 24, 0x40u + 128);
    // Row 0 of a bottom-up map is its last row in memory.
    EXPECT_EQ(data[3], 0xFFFFFFFFu);
}

TEST(PathDrawing, ScanConverterSurvivesShortMemory)
{
    QRMemMgr::FailAllocation(1);
    EXPECT_EQ(QRNewScanConverter(), nullptr);
    QRMemMgr::FailAllocation(0);
    TQRScanConverter sc;
    // A grid that needs its arrays to grow fails to begin, and nothing is drawn.
    QRMemMgr::FailAllocation(1, true);
    EXPECT_FALSE(sc.Begin(kQRFillNonZero, 5000, 5000));
    QRMemMgr::FailAllocation(0);
    // A failed Begin must not spoil the converter: a small grid works on the same object right
    // after.
    ASSERT_TRUE(sc.Begin(kQRFillNonZero, 8, 8));
    // Edges that cannot be stored are dropped, not written out of bounds.
    QRMemMgr::FailAllocation(1, true);
    int stored = 0;
    for (int i = 0; i < 40; ++i)
        stored += sc.AddEdge(ToFixed(1), ToFixed(1), ToFixed(2 + i % 5), ToFixed(7)) ? 1 : 0;
    QRMemMgr::FailAllocation(0);
    EXPECT_LT(stored, 40);
    // Counts only the edges for which AddEdge answered true, so a refused edge must not be half
    // recorded.
    EXPECT_EQ(sc.EdgeCount(), stored);
    TCells out{8, 8, std::vector<int32>(64, 0)};
    // The edges stored so far do not close a shape, so the cells are not checked; rendering them
    // only has to stay within the grid.
    sc.Render(&out, TCells::Collect);
    // The same converter draws normally afterwards.
    TQRPath square;
    QRBuildRectPath(square, R(2, 2, 6, 6));
    // Begin has to drop the edges left over from the failed round, or they would add to the
    // square's area of 4 x 4 = 16.
    ASSERT_TRUE(sc.Begin(kQRFillNonZero, 8, 8));
    QRAddPathEdges(sc, QRFlattenerInstance(), square, kIdentity, {0, 0, 8, 8});
    TCells again{8, 8, std::vector<int32>(64, 0)};
    sc.Render(&again, TCells::Collect);
    EXPECT_DOUBLE_EQ(again.Total(), 16);
}

namespace {

// A background of every colour and alpha, so that any blend of a wrong coverage shows.
struct TSpeckled : TPixels {
    // The base class sets up a top-down map over cleared pixels; the body sets it again with the
    // wanted row order.
    TSpeckled(int w, int h, bool topDown) : TPixels(w, h, 0)
    {
        map.Set(data.data(), w * 4, w, h, 32, 32, 4, topDown, kQRPixelFormatPlain);
        // The fixed start gives two objects of the same size identical pixels, which the
        // comparison of the two ways of drawing relies on.
        uint32 state = 12345;
        for (uint32& p : data) {
            state = state * 1664525u + 1013904223u;
            p = state;
        }
    }
};

// Gives the path the stroke settings on which the direct way depends. The square cap makes no
// difference, as a rectangle's contour is closed.
void RectStroke(TQRPath& path, const TQRFixedRect& rect, TQRFixed width, uint8 join, TQRFixed miterLimit,
                TQRFixed opacity, uint32 colour = 0xFF2080C0)
{
    QRBuildRectPath(path, rect);
    path.strokeWidth = width;
    path.lineStyle = TQRPath::kCapSquare | join;
    path.miterLimit = miterLimit;
    path.strokeColor = colour;
    path.strokeOpacity = opacity;
}

} // namespace

TEST(PathDrawing, DirectRectStrokesEqualTheStrokerPixelForPixel)
{
    constexpr int kW = 40, kH = 34;
    struct TPaint {
        int32 kind;
        TQRFixed opacity;
        uint32 colour;
    };
    // Opaque and translucent colours (their alpha is what a normal fill leaves).
    constexpr uint32 kOpaque = 0xFF2080C0, kTranslucent = 0x60C04020;
    const TPaint paints[] = {{kQRBlendNormalAlpha, kOne, kOpaque},     {kQRBlendNormalAlpha, 0x5A3C, kOpaque},
                             {kQRBlendNormal, kOne, kOpaque},          {kQRBlendNormal, kOne, kTranslucent},
                             {kQRBlendNormal, 0x8000, kTranslucent},   {kQRBlendNormalAlpha, kOne, kTranslucent},
                             {kQRBlendAlphaOnly, 0xC000, kOpaque},     {kQRBlendInvert, kOne, kOpaque},
                             {kQRBlendMultiply, 0x9000, kTranslucent}, {kQRBlendDifference, kOne, kOpaque},
                             {kQRBlendAlphaProduct, kOne, kOpaque},    {kQRBlendNormalAlpha, 0, kOpaque}};
    // Clips: everything, one cutting through a corner, one through a side band and the hole,
    // a single row, and one outside the stroke.
    const TQRRect clips[] = {{0, 0, kW, kH}, {0, 0, 7, 8}, {9, 5, 22, 30}, {0, 6, kW, 7}, {30, 28, kW, kH}};
    int compared = 0;
    for (const int32 pen : {1, 2, 3, 4, 5, 8}) {
        const double w = pen;
        // Left, top, width, height: pixel centres and whole pixels, a rect exactly the pen's size
        // and one a pixel larger, and a rect reaching past the target's sides.
        const double shapes[][4] = {{3.5, 4.5, w, w},     {3.5, 4.5, w + 1, w},   {3, 4, 7 + w, 9 + w},
                                    {2.5, 5, 12, w + 3},  {4.5, 3.5, 20, 16},     {-6.5, -3, 60, 22.5}};
        for (const auto& s : shapes)
            for (const TQRRect& clip : clips)
                for (const TPaint& paint : paints)
                    for (const bool topDown : {true, false}) {
                        // The shapes hold a corner and a size, while R wants left, top, right and
                        // bottom. All values are multiples of a half, as the direct way requires.
                        const TQRFixedRect rect = R(s[0], s[1], s[0] + s[2], s[1] + s[3]);
                        TQRPath path;
                        RectStroke(path, rect, pen * kOne, TQRPath::kJoinMiter, kOne, paint.opacity, paint.colour);
                        // Asked first, because the direct way promises equal pixels only for
                        // strokes that this check accepts.
                        ASSERT_TRUE(QRCanStrokeRectDirect(rect, path, paint.kind, kIdentity, TSpeckled(1, 1, true).map))
                            << pen << " at " << s[0] << ", " << s[1];
                        TSpeckled stroked(kW, kH, topDown), direct(kW, kH, topDown);
                        QRStrokePath(*QRScanConverterInstance(), path, paint.kind, kIdentity, stroked.map, clip);
                        QRStrokeRectDirect(rect, path, paint.kind, direct.map, clip);
                        // Compares the whole buffers, so a pixel written outside the clip shows as
                        // well as a wrong one inside.
                        ASSERT_EQ(direct.data, stroked.data)
                            << "pen " << pen << " rect " << s[0] << ", " << s[1] << " " << s[2] << " x " << s[3]
                            << " clip " << clip.left << ", " << clip.top << " kind " << paint.kind << " opacity "
                            << paint.opacity << " colour " << paint.colour << (topDown ? "" : " bottom-up");
                        ++compared;
                    }
    }
    // Pens, shapes, clips, paints and row orders: 4320 comparisons. Adding to one of the lists
    // means changing this product.
    EXPECT_EQ(compared, 6 * 6 * 5 * 12 * 2);
    // A bevel join draws the same corners.
    const TQRFixedRect rect = R(5.5, 6.5, 25.5, 20.5);
    TQRPath path;
    RectStroke(path, rect, 4 * kOne, TQRPath::kJoinBevel, kOne, kOne);
    TSpeckled stroked(kW, kH, true), direct(kW, kH, true);
    QRStrokePath(*QRScanConverterInstance(), path, kQRBlendNormal, kIdentity, stroked.map, {0, 0, kW, kH});
    QRStrokeRectDirect(rect, path, kQRBlendNormal, direct.map, {0, 0, kW, kH});
    EXPECT_EQ(direct.data, stroked.data);
}

TEST(PathDrawing, RectStrokesTheDirectWayCannotMatchAreLeftToTheStroker)
{
    const TSpeckled small(8, 8, true);
    // One pixel wider than the limit, and one row high to keep it small.
    const TSpeckled wide(kQRDirectStrokeLimit + 1, 1, true);
    const TQRFixedRect rect = R(3.5, 4.5, 13.5, 12.5);
    const TQRFixedMatrix scaled = {2 * kOne, 0, 0, 2 * kOne, 0, 0};
    // The matrix and the target are references to objects declared before the table, which have to
    // outlive it.
    struct TCase {
        const char* what;
        TQRFixedRect rect;
        TQRFixed width;
        uint8 join;
        TQRFixed miterLimit;
        int32 kind;
        const TQRFixedMatrix& matrix;
        const TQRPixelMap& target;
    };
    // Most rows start from a stroke that would be accepted, rect with a pen of 2 under the
    // identity matrix, and change a single property. The refusal then comes from the property
    // named in the text.
    const TCase cases[] = {
        {"a pen wider than the rect", R(3.5, 4.5, 6.5, 12.5), 4 * kOne, TQRPath::kJoinMiter, kOne, kQRBlendNormal,
         kIdentity, small.map},
        {"an empty rect", R(3.5, 4.5, 3.5, 12.5), 2 * kOne, TQRPath::kJoinMiter, kOne, kQRBlendNormal, kIdentity,
         small.map},
        {"a corner off the half-pixel grid", R(3.25, 4.5, 13.5, 12.5), 2 * kOne, TQRPath::kJoinMiter, kOne,
         kQRBlendNormal, kIdentity, small.map},
        {"a fractional pen", rect, 5 * kOne / 2, TQRPath::kJoinMiter, kOne, kQRBlendNormal, kIdentity, small.map},
        {"sharp miters", rect, 2 * kOne, TQRPath::kJoinMiter, 2 * kOne, kQRBlendNormal, kIdentity, small.map},
        {"round joins", rect, 2 * kOne, TQRPath::kJoinRound, kOne, kQRBlendNormal, kIdentity, small.map},
        {"dissolve, which draws by the run", rect, 2 * kOne, TQRPath::kJoinMiter, kOne, kQRBlendDissolve,
         kIdentity, small.map},
        {"a scaling matrix", rect, 2 * kOne, TQRPath::kJoinMiter, kOne, kQRBlendNormal, scaled, small.map},
        {"a target beyond the limit", rect, 2 * kOne, TQRPath::kJoinMiter, kOne, kQRBlendNormal, kIdentity, wide.map},
        {"a stroke beyond the limit", R(-kQRDirectStrokeLimit + 0.5, 4.5, 13.5, 12.5), 2 * kOne,
         TQRPath::kJoinMiter, kOne, kQRBlendNormal, kIdentity, small.map},
    };
    for (const TCase& c : cases) {
        TQRPath path;
        RectStroke(path, c.rect, c.width, c.join, c.miterLimit, kOne);
        EXPECT_FALSE(QRCanStrokeRectDirect(c.rect, path, c.kind, c.matrix, c.target)) << c.what;
    }
    // The limit of a miter that only just bevels a right angle.
    TQRPath justBevelled;
    // The miter of a right angle is the root of 2 times the pen, so a limit one 16.16 unit below
    // that still bevels and the direct way can draw it. The row with a limit of 2 is refused
    // because its corners would stay sharp.
    RectStroke(justBevelled, rect, 2 * kOne, TQRPath::kJoinMiter, QRFloatToFixed(std::sqrt(2.0)) - 1, kOne);
    EXPECT_TRUE(QRCanStrokeRectDirect(rect, justBevelled, kQRBlendNormal, kIdentity, small.map));
}
