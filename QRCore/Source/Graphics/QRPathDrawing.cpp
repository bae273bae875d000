#include "QRPathDrawing.h"

#include "QRPathWalk.h"
#include "QRPixelMapWindow.h"
#include "QRStroker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int32 kMaxGrid = 0x7FFF;

void AddEdgesOfPath(TQREdgeSink& sink, const TQRFixedMatrix& matrix, const TQRRect& window, void* path)
{
    QRAddPathEdges(sink, QRFlattenerInstance(), *static_cast<const TQRPath*>(path), matrix, window);
}

void AddEdgesOfStroke(TQREdgeSink& sink, const TQRFixedMatrix& matrix, const TQRRect&, void* path)
{
    TQRStroker(sink, QRFlattenerInstance(), *static_cast<const TQRPath*>(path), matrix).Stroke();
}

bool HasOpenContour(const TQRPath& path)
{
    if (!path.IsClosed())
        return true;
    for (const TQRPath* child = path.FirstChild(); child; child = path.NextChild(child))
        if (HasOpenContour(*child))
            return true;
    return false;
}

// How far the stroke reaches beyond the path's points: half the width, square caps reach
// their corners at sqrt(2) times that, and miters up to the limit.
TQRFixed StrokeReach(const TQRPath& path)
{
    double factor = 1;
    if ((path.lineStyle & TQRPath::kCapMask) == TQRPath::kCapSquare && HasOpenContour(path))
        factor = std::numbers::sqrt2;
    if ((path.lineStyle & TQRPath::kJoinMask) == TQRPath::kJoinMiter)
        factor = std::max(factor, path.miterLimit / 65536.0);
    return QRFloatToFixed(path.strokeWidth / 65536.0 / 2 * factor);
}

TQRFixedRect DeviceBounds(const TQRPath& path, const TQRFixedMatrix& matrix, TQRFixed grow)
{
    TQRFixedRect bounds = path.bounds;
    matrix.TransformRect(bounds);
    const auto move = [](TQRFixed v, int64 by) {
        return TQRFixed(std::clamp<int64>(int64(v) + by, -0x7FFFFFFF - 1, 0x7FFFFFFF));
    };
    return {move(bounds.left, -grow), move(bounds.top, -grow), move(bounds.right, grow), move(bounds.bottom, grow)};
}

void DrawPath(TQREdgeSink& sink, TQRPath& path, int32 blendKind, uint32 colour, TQRFixed opacity, bool stroke,
              const TQRFixedMatrix& matrix, TQRPixelMap& target, const TQRRect& clip, const TQRBlendArgs* extra)
{
    if (path.bounds.IsVoid() || opacity == 0)
        return;
    TQRSpanContext context = {nullptr, colour, opacity, blendKind, extra ? *extra : TQRBlendArgs{}, {0, 0}};
    const uint8 rule = !stroke && (path.flags & TQRPath::kEvenOdd) ? kQRFillEvenOdd : kQRFillNonZero;
    QRRenderEdges(sink, DeviceBounds(path, matrix, stroke ? StrokeReach(path) : 0), rule, matrix, target, clip,
                  QRSpanToPixels, context, stroke ? AddEdgesOfStroke : AddEdgesOfPath, &path);
}

} // namespace

void QRAddPathEdges(TQREdgeSink& sink, TQRBezierFlattener* flattener, const TQRPath& path,
                    const TQRFixedMatrix& matrix, const TQRRect& clip)
{
    QRForEachSegment(path, &matrix, true,
                     [&](const TQRFixedPoint& p0, const TQRFixedPoint& c1, const TQRFixedPoint& c2,
                         const TQRFixedPoint& p1) {
                         if (QRIsStraight(p0, c1, c2, p1) || !flattener) {
                             sink.AddEdge(p0.x, p0.y, p1.x, p1.y);
                             return;
                         }
                         const TQRFixedRect hull = {std::min({p0.x, c1.x, c2.x, p1.x}), std::min({p0.y, c1.y, c2.y, p1.y}),
                                                    std::max({p0.x, c1.x, c2.x, p1.x}), std::max({p0.y, c1.y, c2.y, p1.y})};
                         TQRRect rows;
                         hull.ToRect(rows);
                         if (rows.top >= clip.bottom || rows.bottom < clip.top)
                             return;
                         const int32 n = flattener->Flatten(p0, c1, c2, p1, kQRFlattenTolerance);
                         const TQRFixedPoint* points = flattener->Points();
                         for (int32 k = 0; k + 1 < n; ++k)
                             sink.AddEdge(points[k].x, points[k].y, points[k + 1].x, points[k + 1].y);
                     });
    for (const TQRPath* child = path.FirstChild(); child; child = path.NextChild(child))
        QRAddPathEdges(sink, flattener, *child, matrix, clip);
}

bool QRRenderEdges(TQREdgeSink& sink, const TQRFixedRect& deviceBounds, uint8 fillRule, const TQRFixedMatrix& matrix,
                   TQRPixelMap& target, const TQRRect& clip, TQRSpanProc span, TQRSpanContext& context,
                   TQRAddEdgesProc addEdges, void* data)
{
    if (deviceBounds.IsVoid())
        return false;
    TQRRect r;
    deviceBounds.ToRect(r);
    // Clipped first, so that a shape larger than the grid limit still draws its visible part.
    if (!r.Intersect(clip) || !r.Intersect({0, 0, target.width, target.height}))
        return false;
    if (r.Width() > kMaxGrid || r.Height() > kMaxGrid)
        return false;
    TQRPixelMap window;
    QRPixelMapWindow(target, target.Bounds(), r, window);
    TQRFixedMatrix moved = matrix;
    moved.Translate({QRWrapNegate(r.left << 16), QRWrapNegate(r.top << 16)});
    if (!sink.Begin(fillRule, int16(r.Width()), int16(r.Height())))
        return false;
    addEdges(sink, moved, {0, 0, r.Width(), r.Height()}, data);
    context.window = &window;
    context.origin = {r.left, r.top};
    return sink.Render(&context, span);
}

void QRFillPath(TQREdgeSink& sink, TQRPath& path, int32 blendKind, const TQRFixedMatrix& matrix, TQRPixelMap& target,
                const TQRRect& clip, const TQRBlendArgs* extra)
{
    DrawPath(sink, path, blendKind, path.fillColor, path.fillOpacity, false, matrix, target, clip, extra);
}

void QRStrokePath(TQREdgeSink& sink, TQRPath& path, int32 blendKind, const TQRFixedMatrix& matrix,
                  TQRPixelMap& target, const TQRRect& clip, const TQRBlendArgs* extra)
{
    DrawPath(sink, path, blendKind, path.strokeColor, path.strokeOpacity, true, matrix, target, clip, extra);
}

void QRFillPathMask(TQREdgeSink& sink, TQRPath& path, const TQRFixedMatrix& matrix, TQRPixelMap& mask,
                    const TQRRect& clip)
{
    if (path.bounds.IsVoid())
        return;
    const TQRFixed fillOpacity = path.fillOpacity, strokeOpacity = path.strokeOpacity;
    path.fillOpacity = path.strokeOpacity = 0x10000;
    TQRSpanContext context = {nullptr, 0, 0x10000, kQRBlendNormal, {}, {0, 0}};
    const uint8 rule = (path.flags & TQRPath::kEvenOdd) ? kQRFillEvenOdd : kQRFillNonZero;
    QRRenderEdges(sink, DeviceBounds(path, matrix, 0), rule, matrix, mask, clip, QRSpanToMask, context, AddEdgesOfPath,
                  &path);
    path.fillOpacity = fillOpacity;
    path.strokeOpacity = strokeOpacity;
}

int32 QROvalEdgeCount(double widthPixels)
{
    const double r = widthPixels / 2;
    const double n = r > 0 ? std::trunc(2 * std::numbers::pi / std::sqrt(0.5 / r)) : 0;
    return int32(std::clamp(n, 8.0, 300.0));
}

void QRAddOvalEdges(TQREdgeSink& sink, const TQRFixedRect& rect, const TQRFixedMatrix& matrix, const TQRRect& window)
{
    if (rect.IsVoid())
        return;
    TQRFixedRect device = rect;
    matrix.TransformRect(device);
    TQRRect rows;
    device.ToRect(rows);
    if (rows.top >= window.bottom || rows.bottom < window.top)
        return;
    const double left = rect.left / 65536.0, right = rect.right / 65536.0;
    const double top = rect.top / 65536.0, bottom = rect.bottom / 65536.0;
    const double cx = (left + right) / 2, cy = (top + bottom) / 2, rx = (right - left) / 2, ry = (bottom - top) / 2;
    const int32 n = QROvalEdgeCount(right - left);
    const float step = float(2 * std::numbers::pi / n);
    const auto vertex = [&](float angle) {
        TQRFixedPoint p = {QRFloatToFixed(cx + rx * std::cos(angle)), QRFloatToFixed(cy + ry * std::sin(angle))};
        matrix.Apply(p);
        return p;
    };
    const TQRFixedPoint first = vertex(0);
    TQRFixedPoint previous = first;
    // Angles accumulate in single precision, so the last vertex need not meet angle 0: the
    // closing edge goes back to the first vertex explicitly.
    float angle = 0;
    for (int32 k = 1; k < n; ++k) {
        angle += step;
        const TQRFixedPoint p = vertex(angle);
        sink.AddEdge(previous.x, previous.y, p.x, p.y);
        previous = p;
    }
    sink.AddEdge(previous.x, previous.y, first.x, first.y);
}
