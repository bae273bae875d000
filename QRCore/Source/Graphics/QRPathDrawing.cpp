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

// The stroke of a rect's contour with bevelled corners, the pen no wider than the rect: the
// rect grown by half the pen with each corner cut off along a 45-degree line through the
// grown sides' ends, less the rect shrunk by half the pen. Coordinates are 16.16 in int64.
// With the corners and the half pen on the half-pixel grid every pixel's share of this shape
// is a multiple of 1/8, which the scan converter's exact-area sums give without rounding, and
// so does Coverage.
class TRectFrame {
public:
    TRectFrame(const TQRFixedRect& rect, TQRFixed strokeWidth)
        : fLeft(rect.left), fTop(rect.top), fRight(rect.right), fBottom(rect.bottom), fHalf(strokeWidth / 2)
    {
    }

    // The pixels the outer outline touches.
    TQRRect Reach() const
    {
        return {int32((fLeft - fHalf) >> 16), int32((fTop - fHalf) >> 16), int32((fRight + fHalf + 0xFFFF) >> 16),
                int32((fBottom + fHalf + 0xFFFF) >> 16)};
    }

    // Each row in three pieces: the left side, the columns wholly inside the hole's sides (one
    // coverage across them: what the row's outer band holds less what its hole holds) and the
    // right side. Rows wholly beside the hole are alike, so their sides are worked out once.
    void Draw(int32 blendKind, uint32 colour, TQRFixed opacity, TQRPixelMap& target, const TQRRect& area) const
    {
        const int32 holeFrom = int32((fLeft + fHalf + 0xFFFF) >> 16), holeTo = int32((fRight - fHalf) >> 16);
        int32 middleFrom = std::max(area.left, holeFrom), middleTo = std::min(area.right, holeTo);
        if (middleFrom >= middleTo)
            middleFrom = middleTo = area.right;
        // The sides of the first such row, kept when they fit one chunk.
        TSide beside[2] = {{area.left, middleFrom}, {middleTo, area.right}};
        for (int32 y = area.top; y < area.bottom; ++y) {
            uint32* row = target.Row32(y);
            const int64 outerRows = Overlap(y, fTop - fHalf, fBottom + fHalf);
            const int64 holeRows = Overlap(y, fTop + fHalf, fBottom - fHalf);
            const bool plain = outerRows == kQRFixedOne && holeRows == kQRFixedOne;
            for (TSide& side : beside) {
                if (plain && side.kept) {
                    side.Emit(blendKind, opacity, row, colour);
                    continue;
                }
                for (int32 x = side.from; x < side.to; x += kChunk) {
                    side.Fill(*this, x, y, outerRows, holeRows);
                    side.Emit(blendKind, opacity, row, colour);
                }
                side.kept = plain && side.to - side.from <= kChunk;
            }
            if (middleFrom < middleTo && outerRows > holeRows)
                QRCompositeRun(blendKind, opacity, row + middleFrom, colour, int32(outerRows - holeRows),
                               middleTo - middleFrom);
        }
    }

private:
    static constexpr int32 kChunk = 64;

    // Cells of columns [from, to), kChunk at most at a time.
    struct TSide {
        TSide(int32 sideFrom, int32 sideTo) : from(sideFrom), to(sideTo) {}

        int32 from, to;
        int32 first = 0, count = 0;
        bool full = false;
        // The cells hold the whole side for a row wholly beside the hole.
        bool kept = false;
        int32 cells[kChunk];

        // The cells of row y from column x on.
        void Fill(const TRectFrame& frame, int32 x, int32 y, int64 outerRows, int64 holeRows)
        {
            first = x;
            count = std::min(kChunk, to - x);
            full = true;
            for (int32 i = 0; i < count; ++i) {
                cells[i] = frame.Coverage(x + i, y, outerRows, holeRows);
                full = full && cells[i] == kQRFixedOne;
            }
        }
        void Emit(int32 blendKind, TQRFixed opacity, uint32* row, uint32 colour) const
        {
            if (count <= 0)
                return;
            if (full)
                QRCompositeRun(blendKind, opacity, row + first, colour, kQRFixedOne, count);
            else
                QRCompositeSpan(blendKind, opacity, row + first, colour, cells, count);
        }
    };

    // Pixel p's span [p, p + 1] within [lo, hi].
    static int64 Overlap(int64 p, int64 lo, int64 hi)
    {
        const int64 from = std::max(lo, p << 16), to = std::min(hi, (p + 1) << 16);
        return to > from ? to - from : 0;
    }

    // The part of a pixel, its span [a0, a1] by [b0, b1] measured from a cut corner's tip into
    // the shape, that the cut takes away: the points with a, b >= 0 and a + b < half. By
    // inclusion and exclusion over the pixel's corners, each term the triangle s^2 / 2 left
    // below the line.
    int64 Cut(int64 a0, int64 a1, int64 b0, int64 b1) const
    {
        a0 = std::max<int64>(a0, 0);
        b0 = std::max<int64>(b0, 0);
        if (a1 <= a0 || b1 <= b0)
            return 0;
        const auto below = [&](int64 a, int64 b) {
            const int64 s = fHalf - a - b;
            return s > 0 ? (s * s) >> 17 : 0;
        };
        return below(a0, b0) - below(a1, b0) - below(a0, b1) + below(a1, b1);
    }

    int32 Coverage(int32 x, int32 y, int64 outerRows, int64 holeRows) const
    {
        int64 area = (Overlap(x, fLeft - fHalf, fRight + fHalf) * outerRows
                      - Overlap(x, fLeft + fHalf, fRight - fHalf) * holeRows) >> 16;
        if (area <= 0)
            return 0;
        // Measured from the cut corners' tips, into the shape.
        const int64 px = int64(x) << 16, py = int64(y) << 16;
        const int64 fromLeft = px - (fLeft - fHalf), fromRight = (fRight + fHalf) - px - kQRFixedOne;
        const int64 fromTop = py - (fTop - fHalf), fromBottom = (fBottom + fHalf) - py - kQRFixedOne;
        for (const int64 a : {fromLeft, fromRight})
            for (const int64 b : {fromTop, fromBottom})
                if (a < fHalf && b < fHalf)
                    area -= Cut(a, a + kQRFixedOne, b, b + kQRFixedOne);
        return int32(area);
    }

    int64 fLeft, fTop, fRight, fBottom;
    int64 fHalf;
};

} // namespace

bool QRCanStrokeRectDirect(const TQRFixedRect& rect, const TQRPath& stroke, int32 blendKind,
                           const TQRFixedMatrix& matrix, const TQRPixelMap& target)
{
    constexpr TQRFixedMatrix kIdentity = {kQRFixedOne, 0, 0, kQRFixedOne, 0, 0};
    constexpr int64 kHalfPixel = 0x8000;
    constexpr int64 kLimit = int64(kQRDirectStrokeLimit) << 16;
    // The stroker mitres a right angle when the limit reaches its ratio, sqrt(2).
    static const TQRFixed kRightAngleMiter = QRFloatToFixed(std::sqrt(2.0));
    const uint8 join = stroke.lineStyle & TQRPath::kJoinMask;
    const bool bevelled =
        join == TQRPath::kJoinBevel || (join == TQRPath::kJoinMiter && stroke.miterLimit < kRightAngleMiter);
    const int64 width = stroke.strokeWidth, half = width / 2;
    const auto onGrid = [](int64 v) { return v % kHalfPixel == 0; };
    return matrix == kIdentity && blendKind != kQRBlendDissolve && bevelled && target.depth == 32
           && target.width <= kQRDirectStrokeLimit && target.height <= kQRDirectStrokeLimit && width > 0
           && width % kQRFixedOne == 0 && !rect.IsVoid() && onGrid(rect.left) && onGrid(rect.top)
           && onGrid(rect.right) && onGrid(rect.bottom) && int64(rect.right) - rect.left >= width
           && int64(rect.bottom) - rect.top >= width && rect.left - half >= -kLimit && rect.top - half >= -kLimit
           && rect.right + half <= kLimit && rect.bottom + half <= kLimit;
}

void QRStrokeRectDirect(const TQRFixedRect& rect, const TQRPath& stroke, int32 blendKind, TQRPixelMap& target,
                        const TQRRect& clip)
{
    const TRectFrame frame(rect, stroke.strokeWidth);
    TQRRect area = frame.Reach();
    if (stroke.strokeOpacity == 0 || !area.Intersect(clip) || !area.Intersect(target.Bounds()))
        return;
    frame.Draw(blendKind, stroke.strokeColor, stroke.strokeOpacity, target, area);
}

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
