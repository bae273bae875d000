#include "QRStroker.h"

#include "QRPathWalk.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

double ToPixels(TQRFixed v) { return v / 65536.0; }

} // namespace

TQRMiter QRMiterJoin(double dpx, double dpy, double dcx, double dcy, double halfWidth)
{
    const double lp = std::hypot(dpx, dpy);
    const double lc = std::hypot(dcx, dcy);
    const double cross = dpx * dcy - dpy * dcx;
    const double k = (dpx * dcx + dpy * dcy - lp * lc) / cross;
    // m = k s_prev - n_prev, with s_prev = d_prev h / |d_prev| and n_prev = (s.y, -s.x).
    const double sx = dpx * halfWidth / lp;
    const double sy = dpy * halfWidth / lp;
    return {k * sx - sy, k * sy + sx, std::sqrt(k * k + 1), std::fabs(k) * halfWidth, k > 0};
}

int32 QRRoundStepCount(TQRFixed strokeWidth)
{
    const double half = ToPixels(strokeWidth) / 2;
    const double steps = half > 0 ? std::trunc(kTwoPi / std::sqrt(1 / half)) : 0;
    return int32(std::clamp(steps, 8.0, 100.0));
}

TQRStroker::TQRStroker(TQREdgeSink& sink, TQRBezierFlattener* flattener, const TQRPath& path,
                       const TQRFixedMatrix& matrix)
    : fSink(sink)
    , fFlattener(flattener)
    , fPath(path)
    , fMatrix(matrix)
    , fHalfWidth(ToPixels(path.strokeWidth) / 2)
    , fRoundStep(kTwoPi / QRRoundStepCount(path.strokeWidth))
    , fCap(path.lineStyle & TQRPath::kCapMask)
    , fJoin(path.lineStyle & TQRPath::kJoinMask)
    , fMiterLimit(path.miterLimit)
{
}

void TQRStroker::Stroke()
{
    StrokeContour(fPath);
}

void TQRStroker::StrokeContour(const TQRPath& contour)
{
    fClosed = contour.IsClosed();
    fVertices = 0;
    fRight = {};
    fLeft = {};
    QRForEachVertex(contour, &fMatrix, false, fFlattener, [this](const TQRFixedPoint& v) { Feed(v); });
    EndContour();
    for (const TQRPath* child = contour.FirstChild(); child; child = contour.NextChild(child))
        StrokeContour(*child);
}

TQRStroker::TSegment TQRStroker::MakeSegment(const TVec& from, const TVec& to) const
{
    TSegment segment;
    segment.d = {to.x - from.x, to.y - from.y};
    segment.length = std::hypot(segment.d.x, segment.d.y);
    segment.s = {segment.d.x * fHalfWidth / segment.length, segment.d.y * fHalfWidth / segment.length};
    segment.n = {segment.s.y, -segment.s.x};
    return segment;
}

// A vertex equal to the one before adds no segment: zero-length segments have no direction.
void TQRStroker::Feed(const TQRFixedPoint& vertex)
{
    if (fVertices > 0 && vertex == fPreviousVertex)
        return;
    if (fVertices == 0) {
        fFirstVertex = fPreviousVertex = vertex;
        fVertices = 1;
        return;
    }
    const TVec p = {ToPixels(fPreviousVertex.x), ToPixels(fPreviousVertex.y)};
    const TSegment segment = MakeSegment(p, {ToPixels(vertex.x), ToPixels(vertex.y)});
    if (fVertices == 1) {
        fFirstSegment = segment;
        if (fClosed) {
            Emit(true, {p.x + segment.n.x, p.y + segment.n.y});
            Emit(false, {p.x - segment.n.x, p.y - segment.n.y});
        } else {
            Cap(p, segment, true);
        }
    } else {
        Join(p, fPreviousSegment, segment);
    }
    fPreviousSegment = segment;
    fPreviousVertex = vertex;
    ++fVertices;
}

// A contour that collapses to a single point draws nothing.
void TQRStroker::EndContour()
{
    if (fVertices < 2)
        return;
    const TVec last = {ToPixels(fPreviousVertex.x), ToPixels(fPreviousVertex.y)};
    if (!fClosed) {
        Cap(last, fPreviousSegment, false);
        return;
    }
    if (!(fPreviousVertex == fFirstVertex)) {
        Feed(fFirstVertex);
        if (!(fPreviousVertex == fFirstVertex))
            return;
    }
    Join({ToPixels(fFirstVertex.x), ToPixels(fFirstVertex.y)}, fPreviousSegment, fFirstSegment);
    Edge(fRight.last, fRight.first);
    Edge(fLeft.first, fLeft.last);
}

void TQRStroker::Cap(const TVec& vertex, const TSegment& segment, bool start)
{
    const TVec& n = segment.n;
    const TVec& s = segment.s;
    if (fCap == TQRPath::kCapRound) {
        const TVec plus = {vertex.x + n.x, vertex.y + n.y};
        const TVec minus = {vertex.x - n.x, vertex.y - n.y};
        const double angle = std::atan2(n.y, n.x);
        if (start) {
            // Round the back, from the right side's offset to the left side's.
            Emit(true, plus);
            Emit(false, plus);
            Arc(false, vertex, angle, -std::numbers::pi);
            Emit(false, minus);
        } else {
            Emit(true, plus);
            Arc(true, vertex, angle, std::numbers::pi);
            Emit(true, minus);
            Emit(false, minus);
        }
        return;
    }
    // Square caps reach half the width beyond the end.
    const double reach = fCap == TQRPath::kCapSquare ? (start ? -1 : 1) : 0;
    const TVec p = {vertex.x + reach * s.x, vertex.y + reach * s.y};
    const TVec plus = {p.x + n.x, p.y + n.y};
    const TVec minus = {p.x - n.x, p.y - n.y};
    if (start) {
        Emit(true, plus);
        Emit(false, plus);
        Emit(false, minus);
    } else {
        Emit(true, plus);
        Emit(true, minus);
        Emit(false, minus);
    }
}

void TQRStroker::Join(const TVec& p, const TSegment& previous, const TSegment& current)
{
    const TVec& np = previous.n;
    const TVec& nc = current.n;
    const double cross = previous.d.x * current.d.y - previous.d.y * current.d.x;
    const double dot = previous.d.x * current.d.x + previous.d.y * current.d.y;
    if (cross == 0 && dot > 0) {
        Emit(false, {p.x - nc.x, p.y - nc.y});
        Emit(true, {p.x + nc.x, p.y + nc.y});
        return;
    }
    if (cross == 0) {
        // Turning back: both sides keep their offset points, and a round join rounds the
        // turn on the right.
        Emit(false, {p.x - np.x, p.y - np.y});
        Emit(false, {p.x - nc.x, p.y - nc.y});
        Emit(true, {p.x + np.x, p.y + np.y});
        if (fJoin == TQRPath::kJoinRound)
            Arc(true, p, std::atan2(np.y, np.x), std::numbers::pi);
        Emit(true, {p.x + nc.x, p.y + nc.y});
        return;
    }
    const TQRMiter miter = QRMiterJoin(previous.d.x, previous.d.y, current.d.x, current.d.y, fHalfWidth);
    // o is the sign of the outer side's offsets: + on the right, - on the left.
    const bool right = !miter.leftOuter;
    const double o = right ? 1 : -1;
    // The inner side takes the point where its offset lines meet while that lies within the
    // first half of each segment, so that the meeting points of a segment's two joins stay in
    // order along it. Otherwise the inner side would run backward and make a loop whose winding
    // cancels the stroke's; there it goes through the vertex instead, and the outline stays the
    // union of the segments' bodies and the join.
    if (2 * miter.reach <= std::min(previous.length, current.length)) {
        Emit(!right, {p.x + o * miter.mx, p.y + o * miter.my});
    } else {
        Emit(!right, {p.x - o * np.x, p.y - o * np.y});
        Emit(!right, p);
        Emit(!right, {p.x - o * nc.x, p.y - o * nc.y});
    }
    if (fJoin == TQRPath::kJoinMiter && QRFloatToFixed(miter.ratio) <= fMiterLimit) {
        Emit(right, {p.x - o * miter.mx, p.y - o * miter.my});
        return;
    }
    // A bevel (also a miter beyond its limit) joins the outer offset points of both segments;
    // a round join puts an arc between them.
    const TVec from = {p.x + o * np.x, p.y + o * np.y};
    const TVec to = {p.x + o * nc.x, p.y + o * nc.y};
    Emit(right, from);
    if (fJoin == TQRPath::kJoinRound) {
        const double a0 = std::atan2(from.y - p.y, from.x - p.x);
        double sweep = std::atan2(to.y - p.y, to.x - p.x) - a0;
        if (sweep > std::numbers::pi)
            sweep -= kTwoPi;
        else if (sweep < -std::numbers::pi)
            sweep += kTwoPi;
        Arc(right, p, a0, sweep);
    }
    Emit(right, to);
}

void TQRStroker::Arc(bool right, const TVec& p, double a0, double sweep)
{
    const int32 steps = std::max(1, int32(std::lround(std::fabs(sweep) / fRoundStep)));
    for (int32 j = 1; j < steps; ++j) {
        const double a = a0 + sweep * j / steps;
        Emit(right, {p.x + fHalfWidth * std::cos(a), p.y + fHalfWidth * std::sin(a)});
    }
}

void TQRStroker::Emit(bool right, const TVec& p)
{
    TSide& side = right ? fRight : fLeft;
    if (side.count == 0)
        side.first = p;
    else if (right)
        Edge(side.last, p);
    else
        Edge(p, side.last);
    side.last = p;
    ++side.count;
}

void TQRStroker::Edge(const TVec& from, const TVec& to)
{
    const TQRFixed x0 = QRFloatToFixed(from.x), y0 = QRFloatToFixed(from.y);
    const TQRFixed x1 = QRFloatToFixed(to.x), y1 = QRFloatToFixed(to.y);
    if (x0 != x1 || y0 != y1)
        fSink.AddEdge(x0, y0, x1, y1);
}
