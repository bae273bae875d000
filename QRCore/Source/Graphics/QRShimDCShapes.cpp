// Aliased lines and shapes of the software device context. A pixel belongs to a shape when its
// centre lies inside, so shapes on integer edges exclude their right and bottom edges, and
// every pixel of one operation is painted once (raster operations such as the inverting ones
// stay exact).
#include "QRArcGeometry.h"
#include "QRShimDCObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace QRShim {

namespace {

struct TVec {
    double x, y;
};

// The first pixel whose centre is at or right of x, and one past the last at or left of x.
int32 FirstPixelFrom(double x) { return int32(std::clamp(std::ceil(x - 0.5), -2e9, 2e9)); }
int32 PixelEndAt(double x) { return int32(std::clamp(std::floor(x - 0.5) + 1, -2e9, 2e9)); }

// What one shape operation paints with.
struct TPainter {
    TShimDC& dc;
    TQRPixelMap& surface;
    TShimPen& pen;
    TShimBrush& brush;

    bool HasPen() const { return pen.style != PS_NULL; }
    int32 PenWidth() const { return std::max(pen.width, 1); }
    // Styled pens wider than one pixel draw solid.
    bool Styled() const { return PenWidth() == 1 && (pen.style == PS_DASH || pen.style == PS_DOT); }
    TPaint PenPaint() const { return {PixelOf(pen.color), dc.rop2}; }
    TPaint BrushPaint() const { return {PixelOf(brush.color), dc.rop2}; }
    void Span(int32 y, int32 x0, int32 x1, const TPaint& paint) const { PaintSpan(dc, surface, y, x0, x1, paint); }
    // The rows worth walking: those of the clip.
    void RowRange(double top, double bottom, int32& y0, int32& y1) const
    {
        TQRRect bounds;
        EffectiveClip(dc).GetBounds(bounds);
        y0 = std::max(FirstPixelFrom(top), bounds.top);
        y1 = std::min(PixelEndAt(bottom), bounds.bottom);
    }
};

// Builds a painter when the context has a drawable surface.
template <class F>
BOOL WithPainter(HDC handle, F f)
{
    TShimDC* dc = FindDC(handle);
    if (!dc)
        return FALSE;
    TQRPixelMap* surface = DrawableSurface(*dc);
    TShimPen* pen = FindPen(dc->pen);
    TShimBrush* brush = FindBrush(dc->brush);
    if (!surface || !pen || !brush)
        return FALSE;
    f(TPainter{*dc, *surface, *pen, *brush});
    return TRUE;
}

// The on-off pattern of styled pens, carried from one segment to the next.
class TLineStyle {
public:
    explicit TLineStyle(int32 style) : fStyle(style) {}
    bool NextOn()
    {
        const int32 step = fStep++;
        switch (fStyle) {
        case PS_DASH:
            return step % 8 < 6;
        case PS_DOT:
            return step % 2 == 0;
        default:
            return true;
        }
    }

private:
    int32 fStyle;
    int32 fStep = 0;
};

// Cuts the segment a-b to the box (Liang-Barsky); false when nothing of it is inside.
bool CutSegment(TVec& a, TVec& b, const TQRRect& box)
{
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.left, box.right - a.x, a.y - box.top, box.bottom - a.y};
    for (int32 i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1)
        return false;
    b = {a.x + t1 * dx, a.y + t1 * dy};
    a = {a.x + t0 * dx, a.y + t0 * dy};
    return true;
}

// A one-pixel line from a to b (device pixels), b itself only when asked. A line far longer
// than the clip is first cut to it, so that walking it stays cheap.
void ThinLine(const TPainter& p, TQRPoint a, TQRPoint b, bool withEnd, TLineStyle& style)
{
    TQRRect bounds;
    EffectiveClip(p.dc).GetBounds(bounds);
    const int64 reach = 2 * (int64(bounds.Width()) + bounds.Height()) + 4;
    if (std::llabs(int64(b.x) - a.x) > reach || std::llabs(int64(b.y) - a.y) > reach) {
        TVec ca = {double(a.x), double(a.y)}, cb = {double(b.x), double(b.y)};
        const TQRRect box = {bounds.left - 1, bounds.top - 1, bounds.right + 1, bounds.bottom + 1};
        if (!CutSegment(ca, cb, box))
            return;
        a = {int32(std::floor(ca.x)), int32(std::floor(ca.y))};
        b = {int32(std::floor(cb.x)), int32(std::floor(cb.y))};
        withEnd = true;
    }
    const TPaint paint = p.PenPaint();
    const int64 dx = std::llabs(int64(b.x) - a.x), dy = std::llabs(int64(b.y) - a.y);
    const int32 sx = b.x >= a.x ? 1 : -1, sy = b.y >= a.y ? 1 : -1;
    const int64 steps = std::max(dx, dy) + (withEnd ? 1 : 0);
    int64 x = a.x, y = a.y, error = dx - dy;
    for (int64 i = 0; i < steps; ++i) {
        if (style.NextOn())
            p.Span(int32(y), int32(x), int32(x) + 1, paint);
        const int64 e2 = 2 * error;
        if (e2 > -dy) {
            error -= dy;
            x += sx;
        }
        if (e2 < dx) {
            error += dx;
            y += sy;
        }
    }
}

// The pixels whose centres lie within half the width of the segment from a to b, both ends
// rounded; a and b are pixel centres.
void WideLine(const TPainter& p, TVec a, TVec b)
{
    const double r = p.PenWidth() / 2.0;
    const TPaint paint = p.PenPaint();
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    int32 y0, y1;
    p.RowRange(std::min(a.y, b.y) - r, std::max(a.y, b.y) + r, y0, y1);
    for (int32 y = y0; y < y1; ++y) {
        const double yc = y + 0.5;
        double lo = 1e300, hi = -1e300;
        for (const TVec& c : {a, b}) {
            const double h = r * r - (yc - c.y) * (yc - c.y);
            if (h >= 0) {
                lo = std::min(lo, c.x - std::sqrt(h));
                hi = std::max(hi, c.x + std::sqrt(h));
            }
        }
        if (length > 0) {
            // The band between the end caps: |n . (q - a)| <= r and 0 <= d . (q - a) <= length,
            // each a linear bound on x along the row.
            const double ux = dx / length, uy = dy / length;
            double bandLo = -1e300, bandHi = 1e300;
            const auto bound = [&](double coefficient, double constant, double low, double high) {
                // low <= coefficient * x + constant <= high
                if (std::abs(coefficient) < 1e-12) {
                    if (constant < low || constant > high)
                        bandLo = 1e300;
                    return;
                }
                double x0 = (low - constant) / coefficient, x1 = (high - constant) / coefficient;
                if (x0 > x1)
                    std::swap(x0, x1);
                bandLo = std::max(bandLo, x0);
                bandHi = std::min(bandHi, x1);
            };
            bound(-uy, uy * a.x + ux * (yc - a.y), -r, r);
            bound(ux, -ux * a.x + uy * (yc - a.y), 0, length);
            if (bandLo <= bandHi) {
                lo = std::min(lo, bandLo);
                hi = std::max(hi, bandHi);
            }
        }
        if (lo <= hi)
            p.Span(y, FirstPixelFrom(lo), PixelEndAt(hi), paint);
    }
}

// A segment between two pixels with the context's pen.
void PenSegment(const TPainter& p, TQRPoint a, TQRPoint b, bool withEnd, TLineStyle& style)
{
    if (!p.HasPen())
        return;
    if (p.PenWidth() == 1)
        ThinLine(p, a, b, withEnd, style);
    else
        WideLine(p, {a.x + 0.5, a.y + 0.5}, {b.x + 0.5, b.y + 0.5});
}

TQRPoint ToDevice(const TShimDC& dc, int32 x, int32 y) { return {QRWrapAdd(x, dc.viewport.x), QRWrapAdd(y, dc.viewport.y)}; }

// A box with elliptic corners, on pixel edges: a rect when the radii are 0, an ellipse when
// they are half the sides.
struct TRoundBox {
    double left, top, right, bottom, rx, ry;

    TRoundBox Inset(double w) const
    {
        return {left + w, top + w, right - w, bottom - w, std::max(rx - w, 0.0), std::max(ry - w, 0.0)};
    }
    // The pixels of row y whose centres lie inside, as [x0, x1).
    bool Row(int32 y, int32& x0, int32& x1) const
    {
        const double yc = y + 0.5;
        if (right <= left || yc < top || yc > bottom)
            return false;
        double inset = 0;
        if (rx > 0 && ry > 0) {
            double dy = 0;
            if (yc < top + ry)
                dy = top + ry - yc;
            else if (yc > bottom - ry)
                dy = yc - (bottom - ry);
            const double f = dy / ry;
            inset = rx * (1 - std::sqrt(std::max(0.0, 1 - f * f)));
        }
        x0 = FirstPixelFrom(left + inset);
        x1 = PixelEndAt(right - inset);
        return x0 < x1;
    }
};

// Rectangles, rounded rectangles and ellipses: the outline is the figure less the figure
// inset by the pen width, the inside is filled with the brush.
void DrawRoundFigure(const TPainter& p, TQRRect box, double cornerWidth, double cornerHeight)
{
    if (box.left > box.right)
        std::swap(box.left, box.right);
    if (box.top > box.bottom)
        std::swap(box.top, box.bottom);
    if (!p.HasPen()) {
        box.right = QRWrapSub(box.right, 1);
        box.bottom = QRWrapSub(box.bottom, 1);
    }
    const double w = double(box.right) - box.left, h = double(box.bottom) - box.top;
    const TRoundBox outer = {double(box.left), double(box.top), double(box.right), double(box.bottom),
                             std::min(cornerWidth / 2, w / 2), std::min(cornerHeight / 2, h / 2)};
    const bool styledRect = p.HasPen() && p.Styled() && (outer.rx == 0 || outer.ry == 0);
    const TRoundBox inner = p.HasPen() ? outer.Inset(p.PenWidth()) : outer;
    const bool fill = !p.brush.hollow;
    int32 y0, y1;
    p.RowRange(outer.top, outer.bottom, y0, y1);
    for (int32 y = y0; y < y1; ++y) {
        int32 a0, a1, b0, b1;
        if (!outer.Row(y, a0, a1))
            continue;
        if (!inner.Row(y, b0, b1))
            b0 = b1 = a1;
        b0 = std::max(b0, a0);
        b1 = std::min(b1, a1);
        if (p.HasPen() && !styledRect) {
            p.Span(y, a0, b0, p.PenPaint());
            p.Span(y, std::max(b1, b0), a1, p.PenPaint());
        }
        if (fill)
            p.Span(y, b0, b1, p.BrushPaint());
    }
    if (styledRect && box.right > box.left && box.bottom > box.top) {
        const int32 r = box.right - 1, b = box.bottom - 1;
        const TQRPoint corners[] = {{box.left, box.top}, {r, box.top}, {r, b}, {box.left, b}, {box.left, box.top}};
        TLineStyle style(p.pen.style);
        for (int32 i = 0; i < 4; ++i)
            ThinLine(p, corners[i], corners[i + 1], false, style);
    }
}

// Even-odd fill of a closed polygon (device coordinates on pixel edges).
void FillPolygon(const TPainter& p, const std::vector<TVec>& points, const TPaint& paint)
{
    if (points.size() < 3)
        return;
    double top = points[0].y, bottom = points[0].y;
    for (const TVec& v : points) {
        top = std::min(top, v.y);
        bottom = std::max(bottom, v.y);
    }
    int32 y0, y1;
    p.RowRange(top, bottom, y0, y1);
    std::vector<double> crossings;
    for (int32 y = y0; y < y1; ++y) {
        const double yc = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const TVec& a = points[i];
            const TVec& b = points[(i + 1) % points.size()];
            if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y))
                crossings.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            p.Span(y, FirstPixelFrom(crossings[i]), FirstPixelFrom(crossings[i + 1]), paint);
    }
}

// A closed or open chain of pixels with the pen; every pixel of a thin chain once.
void PenChain(const TPainter& p, const std::vector<TQRPoint>& points, bool closed)
{
    TLineStyle style(p.pen.style);
    for (size_t i = 0; i + 1 < points.size(); ++i)
        PenSegment(p, points[i], points[i + 1], false, style);
    if (closed && points.size() > 1)
        PenSegment(p, points.back(), points.front(), false, style);
}

struct TArc {
    TQREllipse ellipse;
    double start;
    double sweep;
};

// The ellipse of a box (pixel edges) and the sweep between the rays through two points.
TArc ArcOf(const TShimDC& dc, TQRRect box, int32 xs, int32 ys, int32 xe, int32 ye)
{
    const TQRPoint s = ToDevice(dc, xs, ys), e = ToDevice(dc, xe, ye);
    TArc arc;
    arc.ellipse = {(double(box.left) + box.right) / 2, (double(box.top) + box.bottom) / 2,
                   std::abs(double(box.right) - box.left) / 2, std::abs(double(box.bottom) - box.top) / 2};
    arc.start = arc.ellipse.AngleOf(s.x, s.y);
    arc.sweep = s == e ? 2 * std::numbers::pi : QRArcSweep(arc.start, arc.ellipse.AngleOf(e.x, e.y));
    return arc;
}

// Points along the arc, from the start toward smaller angles.
template <class F>
void WalkArc(const TQREllipse& ellipse, double start, double sweep, F f)
{
    const int32 n = ellipse.PieceCount(sweep);
    for (int32 i = 0; i <= n; ++i) {
        double x, y;
        ellipse.PointAt(start - sweep * i / n, x, y);
        f(x, y);
    }
}

TQRRect DeviceBox(const TShimDC& dc, int32 left, int32 top, int32 right, int32 bottom)
{
    TQRRect box = {left, top, right, bottom};
    box.OffsetBy(dc.viewport);
    return box;
}

} // namespace

BOOL MoveToEx(HDC dc, int32 x, int32 y, POINT* previous)
{
    return ExchangePoint(dc, &TShimDC::position, {x, y}, previous);
}

BOOL GetCurrentPositionEx(HDC dc, POINT* position) { return ReadPoint(dc, &TShimDC::position, position); }

BOOL LineTo(HDC handle, int32 x, int32 y)
{
    TShimDC* dc = FindDC(handle);
    if (!dc)
        return FALSE;
    const TQRPoint from = dc->position;
    dc->position = {x, y};
    return WithPainter(handle, [&](const TPainter& p) {
        TLineStyle style(p.pen.style);
        PenSegment(p, ToDevice(p.dc, from.x, from.y), ToDevice(p.dc, x, y), false, style);
    });
}

BOOL Polyline(HDC handle, const POINT* points, int32 count)
{
    if (!points || count < 2)
        return FALSE;
    return WithPainter(handle, [&](const TPainter& p) {
        std::vector<TQRPoint> chain;
        for (int32 i = 0; i < count; ++i)
            chain.push_back(ToDevice(p.dc, points[i].x, points[i].y));
        PenChain(p, chain, false);
    });
}

BOOL Polygon(HDC handle, const POINT* points, int32 count)
{
    if (!points || count < 2)
        return FALSE;
    return WithPainter(handle, [&](const TPainter& p) {
        std::vector<TQRPoint> chain;
        std::vector<TVec> outline;
        for (int32 i = 0; i < count; ++i) {
            chain.push_back(ToDevice(p.dc, points[i].x, points[i].y));
            outline.push_back({double(chain.back().x), double(chain.back().y)});
        }
        if (!p.brush.hollow)
            FillPolygon(p, outline, p.BrushPaint());
        PenChain(p, chain, true);
    });
}

BOOL Rectangle(HDC handle, int32 left, int32 top, int32 right, int32 bottom)
{
    return WithPainter(handle,
                       [&](const TPainter& p) { DrawRoundFigure(p, DeviceBox(p.dc, left, top, right, bottom), 0, 0); });
}

BOOL RoundRect(HDC handle, int32 left, int32 top, int32 right, int32 bottom, int32 ellipseWidth, int32 ellipseHeight)
{
    return WithPainter(handle, [&](const TPainter& p) {
        DrawRoundFigure(p, DeviceBox(p.dc, left, top, right, bottom), std::max(ellipseWidth, 0),
                        std::max(ellipseHeight, 0));
    });
}

BOOL Ellipse(HDC handle, int32 left, int32 top, int32 right, int32 bottom)
{
    return WithPainter(handle, [&](const TPainter& p) {
        DrawRoundFigure(p, DeviceBox(p.dc, left, top, right, bottom), 1e300, 1e300);
    });
}

BOOL Arc(HDC handle, int32 left, int32 top, int32 right, int32 bottom, int32 xStart, int32 yStart, int32 xEnd,
         int32 yEnd)
{
    return WithPainter(handle, [&](const TPainter& p) {
        TArc arc = ArcOf(p.dc, DeviceBox(p.dc, left, top, right, bottom), xStart, yStart, xEnd, yEnd);
        // The outline runs through the centres of the figure's edge pixels.
        arc.ellipse.rx = std::max(arc.ellipse.rx - 0.5, 0.0);
        arc.ellipse.ry = std::max(arc.ellipse.ry - 0.5, 0.0);
        std::vector<TQRPoint> chain;
        WalkArc(arc.ellipse, arc.start, arc.sweep, [&](double x, double y) {
            const TQRPoint pixel = {int32(std::floor(x)), int32(std::floor(y))};
            if (chain.empty() || !(chain.back() == pixel))
                chain.push_back(pixel);
        });
        PenChain(p, chain, false);
        if (!chain.empty() && p.PenWidth() == 1 && p.HasPen())
            p.Span(chain.back().y, chain.back().x, chain.back().x + 1, p.PenPaint());
    });
}

BOOL Pie(HDC handle, int32 left, int32 top, int32 right, int32 bottom, int32 xStart, int32 yStart, int32 xEnd,
         int32 yEnd)
{
    return WithPainter(handle, [&](const TPainter& p) {
        TQRRect box = DeviceBox(p.dc, left, top, right, bottom);
        if (!p.HasPen()) {
            box.right = QRWrapSub(box.right, 1);
            box.bottom = QRWrapSub(box.bottom, 1);
        }
        const TArc arc = ArcOf(p.dc, box, xStart, yStart, xEnd, yEnd);
        std::vector<TVec> outline = {{arc.ellipse.cx, arc.ellipse.cy}};
        WalkArc(arc.ellipse, arc.start, arc.sweep, [&](double x, double y) { outline.push_back({x, y}); });
        if (!p.brush.hollow)
            FillPolygon(p, outline, p.BrushPaint());
        if (p.HasPen()) {
            std::vector<TQRPoint> chain;
            for (const TVec& v : outline) {
                const TQRPoint pixel = {int32(std::floor(std::min(v.x, box.right - 0.5))),
                                        int32(std::floor(std::min(v.y, box.bottom - 0.5)))};
                if (chain.empty() || !(chain.back() == pixel))
                    chain.push_back(pixel);
            }
            PenChain(p, chain, true);
        }
    });
}

} // namespace QRShim
