/*
 * Flattens cubic curves into polylines and measures them against the same curves evaluated in
 * double precision. TCubic supplies points and tangents of the reference curve and sorts out the
 * simple arcs, for which Hausdorff gives the largest gap between curve and chords. Curves with
 * inflections or loops get a weaker check, that the emitted points lie on the curve. The other
 * tests cover coinciding control points, coordinates at the ends of the 16.16 range and a
 * flattener that was never initialised. Most of the work goes through one shared flattener, which
 * Flattener() sets up on first use.
 */
#include "QRBezierFlattener.h"
#include "RasterOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct TCubic {
    double x[4], y[4];
    void At(double t, double& px, double& py) const
    {
        const double u = 1 - t;
        const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        px = b0 * x[0] + b1 * x[1] + b2 * x[2] + b3 * x[3];
        py = b0 * y[0] + b1 * y[1] + b2 * y[2] + b3 * y[3];
    }
    void Tangent(double t, double& dx, double& dy) const
    {
        const double u = 1 - t;
        dx = 3 * (u * u * (x[1] - x[0]) + 2 * u * t * (x[2] - x[1]) + t * t * (x[3] - x[2]));
        dy = 3 * (u * u * (y[1] - y[0]) + 2 * u * t * (y[2] - y[1]) + t * t * (y[3] - y[2]));
    }
    // Curvature keeps its sign and the tangent turns by less than a half turn: no inflection,
    // no loop.
    bool IsSimpleArc() const
    {
        double previous = 0, turning = 0, lastAngle = 0;
        for (int i = 0; i <= 400; ++i) {
            double dx, dy;
            Tangent(i / 400.0, dx, dy);
            // A tangent this short has no dependable direction, so atan2 would return noise; such
            // curves are not treated as simple.
            if (std::hypot(dx, dy) < 1e-6)
                return false;
            const double angle = std::atan2(dy, dx);
            if (i > 0) {
                double step = angle - lastAngle;
                // atan2 jumps by a full turn at the negative x axis. From 3.1 to -3.1 the raw step
                // is -6.2; adding 2 pi gives the true turn of about 0.08.
                if (step > M_PI)
                    step -= 2 * M_PI;
                if (step < -M_PI)
                    step += 2 * M_PI;
                if (step * previous < 0)
                    return false;
                // A step of zero keeps the earlier sign, so a straight stretch can't hide a change
                // of direction across it.
                if (step != 0)
                    previous = step;
                turning += std::fabs(step);
            }
            lastAngle = angle;
        }
        // Stops short of a half turn to leave a margin for the sampling.
        return turning < 0.9 * M_PI;
    }
};

TQRFixedPoint Fx(double x, double y) { return {raster_oracle::ToFixed(x), raster_oracle::ToFixed(y)}; }

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    // Clamping keeps the nearest point on the segment; a segment of no length is measured as the
    // point a.
    const double t = len2 == 0 ? 0 : std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// The Hausdorff distance between the curve, sampled densely, and the polyline, in pixels.
// The polyline's points lie on the curve in order, so each chord is measured against its own
// arc: the samples between the points nearest its two ends.
double Hausdorff(const TCubic& c, const TQRFixedPoint* pts, int n)
{
    constexpr int kSamples = 4000;
    std::vector<std::pair<double, double>> curve;
    for (int i = 0; i <= kSamples; ++i) {
        double x, y;
        c.At(double(i) / kSamples, x, y);
        curve.emplace_back(x, y);
    }
    const auto px = [&](int k) { return pts[k].x / 65536.0; };
    const auto py = [&](int k) { return pts[k].y / 65536.0; };
    std::vector<size_t> nearest(size_t(n), 0);
    for (int k = 0; k < n; ++k) {
        double best = 1e300;
        // The search starts at the previous point's sample, which keeps the indices in order.
        // Where a curve comes close to itself, a later point therefore can't match an earlier
        // stretch.
        for (size_t i = k > 0 ? nearest[size_t(k - 1)] : 0; i < curve.size(); ++i) {
            const double d = std::hypot(curve[i].first - px(k), curve[i].second - py(k));
            if (d < best) {
                best = d;
                nearest[size_t(k)] = i;
            }
        }
    }
    // Takes the distance from each curve sample to its own chord. Neighbouring arcs share the
    // sample at their common point, and fewer than two points give 0.
    double worst = 0;
    for (int k = 0; k + 1 < n; ++k)
        for (size_t i = nearest[size_t(k)]; i <= nearest[size_t(k + 1)]; ++i)
            worst = std::max(worst, SegmentDistance(curve[i].first, curve[i].second, px(k), py(k), px(k + 1), py(k + 1)));
    return worst;
}

TQRBezierFlattener& Flattener()
{
    static TQRBezierFlattener flattener;
    // A depth of 0 marks a flattener that has no blocks yet, so later calls skip Init.
    if (flattener.Depth() == 0) {
        EXPECT_TRUE(flattener.Init(TQRBezierFlattener::kDefaultDepth));
    }
    return flattener;
}

} // namespace

TEST(BezierFlattener, StaysWithinAQuarterPixelOfSimpleArcs)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> coord(-150, 150);
    int checked = 0;
    // Only simple arcs count towards the 60; the other curves are checked in the else branch and
    // the loop goes on.
    while (checked < 60) {
        TCubic c;
        for (int i = 0; i < 4; ++i) {
            // The snapped values feed both the reference curve and the fixed-point input, so the
            // two start from the same numbers.
            c.x[i] = raster_oracle::Snap(coord(rng));
            c.y[i] = raster_oracle::Snap(coord(rng));
        }
        TQRBezierFlattener& f = Flattener();
        const int n = f.Flatten(Fx(c.x[0], c.y[0]), Fx(c.x[1], c.y[1]), Fx(c.x[2], c.y[2]), Fx(c.x[3], c.y[3]), 0x4000);
        // Fatal, because the checks below index the points with n.
        ASSERT_GE(n, 5);
        EXPECT_EQ(f.Points()[0], Fx(c.x[0], c.y[0]));
        EXPECT_EQ(f.Points()[n - 1], Fx(c.x[3], c.y[3]));
        if (c.IsSimpleArc()) {
            // 0x4000 is a quarter pixel in 16.16; the extra unit allows for rounding.
            EXPECT_LE(Hausdorff(c, f.Points(), n), (0x4000 + 1) / 65536.0) << checked;
            ++checked;
        } else {
            // Inflections and loops: every emitted point still lies on the curve. Eight halvings
            // at most, so each point's parameter is a multiple of 1/256.
            std::vector<std::pair<double, double>> curve;
            for (int i = 0; i <= 256; ++i) {
                double x, y;
                c.At(i / 256.0, x, y);
                curve.emplace_back(x, y);
            }
            for (int k = 0; k < n; ++k) {
                double best = 1e300;
                for (const auto& [x, y] : curve)
                    best = std::min(best, std::hypot(x - f.Points()[k].x / 65536.0, y - f.Points()[k].y / 65536.0));
                // The points are rounded to fixed point, so they can't match the double samples
                // exactly.
                EXPECT_LT(best, 0.01);
            }
        }
    }
}

TEST(BezierFlattener, DegenerateControlPointsGiveTheEnds)
{
    TQRBezierFlattener& f = Flattener();
    const TQRFixedPoint a = Fx(1, 2), b = Fx(30, -4);
    // Each inner control point coincides with an end of the curve, and just the two ends come out,
    // whichever way round they are paired.
    EXPECT_EQ(f.Flatten(a, a, b, b, 0x4000), 2);
    EXPECT_EQ(f.Points()[0], a);
    EXPECT_EQ(f.Points()[1], b);
    EXPECT_EQ(f.Flatten(a, b, a, b, 0x4000), 2);
    // A straight but not degenerate curve is still split once: midpoints and ends.
    EXPECT_EQ(f.Flatten(a, Fx(10, 0), Fx(20, -2), b, 0x4000) % 2, 1);
}

TEST(BezierFlattener, HugeCurvesStayInTheBuffer)
{
    TQRBezierFlattener& f = Flattener();
    const double far = 30000;
    const int n = f.Flatten(Fx(-far, -far), Fx(far, -far), Fx(-far, far), Fx(far, far), 0x4000);
    // 256 pieces, each adding a midpoint and an end to the starting point, make 513 points.
    EXPECT_LE(n, 2 * 256 + 1);
    EXPECT_EQ(f.Points()[n - 1], Fx(far, far));
    // Coordinates near both 16.16 limits: halving must not wrap.
    const TQRFixedPoint lo = {-0x7FFFFFFF, -0x7FFFFFFF}, hi = {0x7FFFFFFF, 0x7FFFFFFF};
    // The x and y differences here reach 0xFFFFFFFE, and the sum of two high coordinates is as
    // large; neither fits in a signed 32-bit integer.
    const int m = f.Flatten(lo, {0x7FFFFFFF, -0x7FFFFFFF}, {-0x7FFFFFFF, 0x7FFFFFFF}, hi, 0x4000);
    for (int k = 0; k < m; ++k) {
        EXPECT_GE(f.Points()[k].x, -0x7FFFFFFF);
        EXPECT_GE(f.Points()[k].y, -0x7FFFFFFF);
    }
    EXPECT_EQ(f.Points()[m - 1], hi);
}

TEST(BezierFlattener, WithoutBlocksFlattensNothing)
{
    TQRBezierFlattener f;
    EXPECT_EQ(f.Flatten(Fx(0, 0), Fx(1, 5), Fx(2, 5), Fx(3, 0), 0x4000), 0);
    // A depth of 1 is refused, whereas the shared instance comes ready with the default depth.
    EXPECT_FALSE(f.Init(1));
    EXPECT_NE(QRFlattenerInstance(), nullptr);
    EXPECT_EQ(QRFlattenerInstance()->Depth(), TQRBezierFlattener::kDefaultDepth);
}
