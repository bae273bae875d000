// Ground truth for the rasteriser tests: exact areas of polygons inside pixel squares, and the
// random shapes they are checked on.
#pragma once

#include "QRFixed.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace raster_oracle {

struct Pt {
    double x, y;
};
using Contour = std::vector<Pt>;
using Shape = std::vector<Contour>;

// The signed area, positive for a contour running clockwise on the screen (y down).
inline double SignedArea(const Contour& c)
{
    double sum = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const Pt& a = c[i];
        const Pt& b = c[(i + 1) % c.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

// Sutherland-Hodgman against one half plane: keep points where inside(p) holds.
template <class Inside, class Cut>
Contour ClipHalf(const Contour& in, Inside inside, Cut cut)
{
    Contour out;
    for (size_t i = 0; i < in.size(); ++i) {
        const Pt& a = in[i];
        const Pt& b = in[(i + 1) % in.size()];
        const bool ia = inside(a), ib = inside(b);
        if (ia)
            out.push_back(a);
        if (ia != ib)
            out.push_back(cut(a, b));
    }
    return out;
}

inline Contour ClipToBox(const Contour& c, double x0, double y0, double x1, double y1)
{
    const auto atX = [](double x) {
        return [x](const Pt& a, const Pt& b) { return Pt{x, a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x)}; };
    };
    const auto atY = [](double y) {
        return [y](const Pt& a, const Pt& b) { return Pt{a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), y}; };
    };
    Contour r = ClipHalf(c, [&](const Pt& p) { return p.x >= x0; }, atX(x0));
    r = ClipHalf(r, [&](const Pt& p) { return p.x <= x1; }, atX(x1));
    r = ClipHalf(r, [&](const Pt& p) { return p.y >= y0; }, atY(y0));
    return ClipHalf(r, [&](const Pt& p) { return p.y <= y1; }, atY(y1));
}

// Per pixel of a width x height grid, the signed area of the shape inside it (contours
// summed), in pixels.
inline std::vector<double> ExactCoverage(const Shape& shape, int width, int height)
{
    std::vector<double> cover(size_t(width) * height, 0.0);
    for (const Contour& c : shape) {
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (const Pt& p : c) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        const int r0 = std::max(0, int(std::floor(minY))), r1 = std::min(height - 1, int(std::floor(maxY)));
        for (int row = r0; row <= r1; ++row) {
            const Contour band = ClipToBox(c, -1e9, row, 1e9, row + 1);
            if (band.size() < 3)
                continue;
            // Columns left of the shape's extent hold nothing; the ones right of it neither.
            const int c0 = std::max(0, int(std::floor(minX))), c1 = std::min(width - 1, int(std::floor(maxX)));
            for (int col = c0; col <= c1; ++col) {
                const Contour piece = ClipToBox(band, col, row, col + 1, row + 1);
                if (piece.size() >= 3)
                    cover[size_t(row) * width + col] += SignedArea(piece);
            }
        }
    }
    return cover;
}

// Vertices on a 1/64-pixel grid, exact in 26.6, 16.16 and 17.15.
inline double Snap(double v) { return std::round(v * 64) / 64; }

inline TQRFixed ToFixed(double v) { return TQRFixed(std::llround(v * 65536)); }

// A star-shaped simple polygon around (cx, cy) with at least four vertices, radii in
// [rMin, rMax], clockwise on the screen; reversed it runs counter-clockwise. Consecutive angles
// stay less than a half turn apart, so no edge crosses another.
inline Contour Star(std::mt19937& rng, double cx, double cy, double rMin, double rMax, int n, bool clockwise = true)
{
    std::uniform_real_distribution<double> unit(0, 1);
    n = std::max(n, 4);
    std::vector<double> angles;
    for (int k = 0; k < n; ++k)
        angles.push_back((k + 0.9 * unit(rng)) * 2 * M_PI / n);
    Contour c;
    for (double a : angles) {
        const double r = rMin + (rMax - rMin) * unit(rng);
        const Pt p{Snap(cx + r * std::cos(a)), Snap(cy + r * std::sin(a))};
        if (c.empty() || p.x != c.back().x || p.y != c.back().y)
            c.push_back(p);
    }
    if (!clockwise)
        std::reverse(c.begin(), c.end());
    return c;
}

} // namespace raster_oracle
