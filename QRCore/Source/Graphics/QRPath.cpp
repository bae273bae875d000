#include "QRPath.h"

#include "QRBlockOps.h"
#include "QRPathWalk.h"
#include "QRPolygon.h"
#include "QRStroker.h"

#include <algorithm>
#include <cmath>

namespace {

double ToPixels(TQRFixed v) { return v / 65536.0; }

// A 64-bit coordinate that fits 16.16.
bool FitsFixed(int64 v) { return v >= -0x7FFFFFFF - 1 && v <= 0x7FFFFFFF; }

// The shoelace sum over the flattened contour, each factor in pixels: negative for a contour
// running clockwise on the screen.
double ShoelaceSum(const TQRPath& path)
{
    double sum = 0;
    bool first = true;
    double firstY = 0, prevX = 0, prevY = 0;
    QRForEachVertex(path, nullptr, true, QRFlattenerInstance(), [&](const TQRFixedPoint& v) {
        const double x = ToPixels(v.x), y = ToPixels(v.y);
        if (first) {
            firstY = y;
            first = false;
        } else {
            sum += (prevY + y - 2 * firstY) * (x - prevX);
        }
        prevX = x;
        prevY = y;
    });
    return sum;
}

void IncludePoint(TQRFixedRect& r, const TQRFixedPoint& p) { r.Union({p.x, p.y, p.x, p.y}); }

// A segment leaves the point, with these control points.
void SetSegment(TQRPathPoint& point, const TQRFixedPoint& c1, const TQRFixedPoint& c2)
{
    point.flags = (point.flags & ~kQRSegmentKindMask) | kQRSegmentCubic << kQRSegmentKindShift;
    point.c1x = c1.x;
    point.c1y = c1.y;
    point.c2x = c2.x;
    point.c2y = c2.y;
}

TQRFixed Grow(TQRFixed v, int64 by) { return int32(std::clamp<int64>(v + by, -0x7FFFFFFF - 1, 0x7FFFFFFF)); }

} // namespace

TQRPath::TQRPath() : fPrev(this), fNext(this)
{
    Reset();
}

TQRPath::~TQRPath()
{
    while (fChildren) {
        TQRPath* child = fChildren;
        RemoveChild(child);
        delete child;
    }
    QRFreeSized(points);
}

void TQRPath::Reset()
{
    flags = kResetFlags;
    finishedContour = 0;
    lineStyle = 0;
    fillColor = 0;
    strokeColor = 0;
    strokeWidth = 0x10000;
    miterLimit = 0x10000;
    bounds = {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF - 1, -0x7FFFFFFF - 1};
    fillOpacity = 0x10000;
    strokeOpacity = 0x10000;
}

bool TQRPath::Resize(int32 newCapacity)
{
    void* block = QRReallocSized(points, newCapacity * int32(sizeof(TQRPathPoint)));
    if (!block) {
        flags |= kOutOfMemory;
        return false;
    }
    points = static_cast<TQRPathPoint*>(block);
    capacity = newCapacity;
    return true;
}

void TQRPath::BeginPoints()
{
    flags &= kOutOfMemory;
    count = 0;
    if (flags & kOutOfMemory)
        return;
    if (capacity < kPointStep)
        Resize(kPointStep);
}

bool TQRPath::Append(const TQRFixedPoint& p)
{
    if (flags & kOutOfMemory)
        return false;
    // The block stays below 2 GB of points.
    if (count == capacity && (capacity > 0x7FFFFFFF / int32(sizeof(TQRPathPoint)) - kPointStep || !Resize(capacity + kPointStep))) {
        flags |= kOutOfMemory;
        return false;
    }
    points[count++] = {0, p.x, p.y, p.x, p.y, p.x, p.y};
    return true;
}

void TQRPath::MoveTo(const TQRFixedPoint& p)
{
    if (flags & kOutOfMemory)
        return;
    flags |= kOpen;
    Append(p);
}

void TQRPath::LineTo(const TQRFixedPoint& p)
{
    if (count > 0)
        CurveTo(points[count - 1].Position(), p, p);
}

void TQRPath::CurveTo(const TQRFixedPoint& c1, const TQRFixedPoint& c2, const TQRFixedPoint& p)
{
    if ((flags & kOutOfMemory) || count == 0)
        return;
    // The segment only once its end point is stored: a point that memory refused leaves no
    // control points behind to widen the bounds.
    if (Append(p))
        SetSegment(points[count - 2], c1, c2);
}

void TQRPath::Close()
{
    if (!(flags & kOpen) || count == 0 || (flags & kOutOfMemory))
        return;
    const TQRPathPoint& first = points[0];
    TQRPathPoint& last = points[count - 1];
    if (count > 1 && last.x == first.x && last.y == first.y) {
        --count;
    } else {
        SetSegment(last, last.Control1(), first.Position());
    }
    // Without room for the copy the path stays open, and is filled through its closing edge.
    if (capacity != count + 1 && !Resize(count + 1))
        return;
    points[count] = points[0];
    flags &= ~kOpen;
}

void TQRPath::Finish()
{
    if (flags & kOpen)
        Close();
    ComputeBounds();
}

int32 TQRPath::SegmentCount() const
{
    if (count == 0)
        return 0;
    return IsClosed() ? count : count - 1;
}

void TQRPath::ComputeBounds()
{
    bounds = {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF - 1, -0x7FFFFFFF - 1};
    // A cubic lies inside the hull of its end and control points, so with the control points
    // in, nothing drawn is cut off by the path's own bounds.
    for (int32 i = 0; i < count; ++i) {
        IncludePoint(bounds, points[i].Position());
        IncludePoint(bounds, points[i].Control1());
        IncludePoint(bounds, points[i].Control2());
    }
    if ((flags & kStroked) && count > 0)
        GrowForStroke();
    for (TQRPath* child = fChildren; child; child = NextChild(child)) {
        child->ComputeBounds();
        bounds.Union(child->bounds);
    }
}

void TQRPath::GrowForStroke()
{
    const TQRFixedRect ends = bounds;
    int64 grow = strokeWidth / 2;
    if ((flags & kOpen) && (lineStyle & kCapMask) == kCapSquare)
        grow += strokeWidth / 4;
    bounds = {Grow(ends.left, -grow), Grow(ends.top, -grow), Grow(ends.right, grow), Grow(ends.bottom, grow)};
    if ((lineStyle & kJoinMask) != kJoinMiter)
        return;
    // The tips of the corners whose miter stays within the limit. A closed contour also
    // turns at its first point, seen by feeding its second vertex once more.
    const double half = ToPixels(strokeWidth) / 2;
    TQRFixedPoint a = {0, 0}, b = {0, 0}, second = {0, 0};
    int32 seen = 0;
    const auto corner = [&](const TQRFixedPoint& c) {
        if (seen > 0 && c == b)
            return;
        if (++seen == 2)
            second = c;
        if (seen >= 3) {
            const double dpx = ToPixels(b.x) - ToPixels(a.x), dpy = ToPixels(b.y) - ToPixels(a.y);
            const double dcx = ToPixels(c.x) - ToPixels(b.x), dcy = ToPixels(c.y) - ToPixels(b.y);
            if (dpx * dcy - dpy * dcx != 0) {
                const TQRMiter miter = QRMiterJoin(dpx, dpy, dcx, dcy, half);
                if (QRFloatToFixed(miter.ratio) <= miterLimit)
                    for (const double sign : {1.0, -1.0})
                        IncludePoint(bounds, {QRFloatToFixed(ToPixels(b.x) + sign * miter.mx),
                                              QRFloatToFixed(ToPixels(b.y) + sign * miter.my)});
            }
        }
        a = b;
        b = c;
    };
    QRForEachVertex(*this, nullptr, false, QRFlattenerInstance(), corner);
    if (IsClosed() && seen >= 3)
        corner(second);
}

int32 TQRPath::Orientation() const
{
    return ShoelaceSum(*this) >= 0 ? 1 : 0;
}

double TQRPath::Area() const
{
    return std::fabs(ShoelaceSum(*this)) / 2;
}

void TQRPath::Reverse()
{
    const int32 n = count;
    if (n < 2)
        return;
    const bool closed = IsClosed();
    TQRPathPoint* old = static_cast<TQRPathPoint*>(QRAllocSized(n * int32(sizeof(TQRPathPoint))));
    if (!old) {
        flags |= kOutOfMemory;
        return;
    }
    QRMoveBytes(old, points, n * int32(sizeof(TQRPathPoint)));
    // New point j is old point n - 1 - j; the segment leaving it is the old segment that
    // arrived there, traced backward with its control points swapped. An open path's last
    // point has no segment.
    for (int32 j = 0; j < n; ++j) {
        const TQRPathPoint& at = old[n - 1 - j];
        TQRPathPoint& out = points[j];
        out = {0, at.x, at.y, at.x, at.y, at.x, at.y};
        if (!closed && j == n - 1)
            continue;
        const TQRPathPoint& segment = old[(n - 2 - j + n) % n];
        out.flags = segment.flags;
        out.c1x = segment.c2x;
        out.c1y = segment.c2y;
        out.c2x = segment.c1x;
        out.c2y = segment.c1y;
    }
    QRFreeSized(old);
    if (closed)
        points[n] = points[0];
}

void TQRPath::SetOrientation(int32 o)
{
    if (!IsClosed())
        return;
    if (Orientation() != o)
        Reverse();
    for (TQRPath* child = fChildren; child; child = NextChild(child))
        child->SetOrientation(1 - o);
}

bool TQRPath::ContainsPoint(const TQRFixedPoint& p) const
{
    int32 crossings = 0;
    int32 winding = 0;
    bool first = true;
    TQRFixedPoint previous = {0, 0};
    const double px = p.x, py = p.y;
    QRForEachVertex(*this, nullptr, true, QRFlattenerInstance(), [&](const TQRFixedPoint& v) {
        if (first) {
            first = false;
        } else if ((previous.y <= p.y) != (v.y <= p.y)) {
            const double x = previous.x + (py - previous.y) * (double(v.x) - previous.x) / (double(v.y) - previous.y);
            if (x > px) {
                ++crossings;
                winding += v.y > previous.y ? 1 : -1;
            }
        }
        previous = v;
    });
    return (flags & kEvenOdd) ? (crossings & 1) != 0 : winding != 0;
}

bool TQRPath::InsidePath(const TQRPath& other) const
{
    for (int32 i = 0; i < count; ++i)
        if (!other.ContainsPoint(points[i].Position()))
            return false;
    return true;
}

void TQRPath::AddChild(TQRPath* child)
{
    if (!fChildren) {
        fChildren = child;
        child->fPrev = child->fNext = child;
        return;
    }
    TQRPath* last = fChildren->fPrev;
    child->fPrev = last;
    child->fNext = fChildren;
    last->fNext = child;
    fChildren->fPrev = child;
}

void TQRPath::RemoveChild(TQRPath* child)
{
    if (child->fNext == child) {
        fChildren = nullptr;
    } else {
        child->fPrev->fNext = child->fNext;
        child->fNext->fPrev = child->fPrev;
        if (fChildren == child)
            fChildren = child->fNext;
    }
    child->fPrev = child->fNext = child;
}

void QRBuildRectPath(TQRPath& path, const TQRFixedRect& r)
{
    path.BeginPoints();
    path.MoveTo({r.left, r.top});
    path.LineTo({r.right, r.top});
    path.LineTo({r.right, r.bottom});
    path.LineTo({r.left, r.bottom});
    path.Finish();
}

namespace {

// A quarter arc from the current point to `to`, its control points kQRArcFactor of the way
// from each end toward the corner.
void QuarterArc(TQRPath& path, int64 fromX, int64 fromY, int64 cornerX, int64 cornerY, int64 toX, int64 toY)
{
    const auto toward = [](int64 from, int64 corner) {
        return int32(std::nearbyint(double(from) + kQRArcFactor * double(corner - from)));
    };
    path.CurveTo({toward(fromX, cornerX), toward(fromY, cornerY)}, {toward(toX, cornerX), toward(toY, cornerY)},
                 {int32(toX), int32(toY)});
}

// One closed contour, clockwise from the top edge: straight edges between the inner
// coordinates x1 <= x2 and y1 <= y2 (left out where they coincide) and quarter arcs out to the
// rect's sides. A coordinate that leaves the 16.16 range leaves the path empty.
void BuildRounded(TQRPath& path, const TQRFixedRect& r, int64 x1, int64 x2, int64 y1, int64 y2)
{
    path.BeginPoints();
    const int64 l = r.left, t = r.top, rt = r.right, b = r.bottom;
    if (!FitsFixed(x1) || !FitsFixed(x2) || !FitsFixed(y1) || !FitsFixed(y2)) {
        path.Finish();
        return;
    }
    path.MoveTo({int32(x1), int32(t)});
    if (x2 != x1)
        path.LineTo({int32(x2), int32(t)});
    QuarterArc(path, x2, t, rt, t, rt, y1);
    if (y2 != y1)
        path.LineTo({int32(rt), int32(y2)});
    QuarterArc(path, rt, y2, rt, b, x2, b);
    if (x2 != x1)
        path.LineTo({int32(x1), int32(b)});
    QuarterArc(path, x1, b, l, b, l, y2);
    if (y2 != y1)
        path.LineTo({int32(l), int32(y1)});
    QuarterArc(path, l, y1, l, t, x1, t);
    path.Finish();
}

} // namespace

void QRBuildOvalPath(TQRPath& path, const TQRFixedRect& r)
{
    // The centre in 64 bits: the sum of far coordinates leaves 32.
    const int64 cx = (int64(r.left) + r.right) / 2;
    const int64 cy = (int64(r.top) + r.bottom) / 2;
    BuildRounded(path, r, cx, cx, cy, cy);
}

void QRBuildRoundRectPath(TQRPath& path, const TQRFixedRect& r, int32 radius)
{
    const int64 rad = (int64(radius) << 16) + 0x8000;
    BuildRounded(path, r, r.left + rad, r.right - rad, r.top + rad, r.bottom - rad);
}

void QRBuildPolygonPath(TQRPath& path, const TQRPoint* vertices, int32 count, int32 dx, int32 dy)
{
    path.BeginPoints();
    for (int32 i = 0; i < count; ++i) {
        const int64 x = ((int64(vertices[i].x) + dx) << 16) + 0x8000;
        const int64 y = ((int64(vertices[i].y) + dy) << 16) + 0x8000;
        if (!FitsFixed(x) || !FitsFixed(y)) {
            path.BeginPoints();
            break;
        }
        if (i == 0)
            path.MoveTo({int32(x), int32(y)});
        else
            path.LineTo({int32(x), int32(y)});
    }
    path.Finish();
}

void QRBuildPolygonPath(TQRPath& path, const TQRPolygon& polygon, int32 dx, int32 dy)
{
    QRBuildPolygonPath(path, polygon.GetPoints(), polygon.CountPoints(), dx, dy);
}
