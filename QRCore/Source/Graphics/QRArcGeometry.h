// Elliptic arcs as the device context and the software port both draw them: a point at angle
// t lies at (cx + rx cos t, cy + ry sin t) with y growing downward, so growing angles turn
// clockwise on the screen, and arcs run counter-clockwise, toward smaller angles.
#pragma once

#include "QRTypes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

struct TQREllipse {
    double cx, cy, rx, ry;

    void PointAt(double t, double& x, double& y) const
    {
        x = cx + rx * std::cos(t);
        y = cy + ry * std::sin(t);
    }
    // The angle of the ray from the centre through (x, y), measured on the ellipse.
    double AngleOf(double x, double y) const
    {
        return std::atan2(ry > 0 ? (y - cy) / ry : 0, rx > 0 ? (x - cx) / rx : 0);
    }
    // Straight pieces for a sweep: about one per two pixels of arc, at least 8 per circle.
    int32 PieceCount(double sweep) const
    {
        const double perimeter = std::numbers::pi * (std::max(rx, 0.0) + std::max(ry, 0.0));
        const double n = std::max(8.0, std::min(720.0, perimeter / 2)) * sweep / (2 * std::numbers::pi);
        return std::max(1, int32(std::ceil(n)));
    }
};

// The counter-clockwise sweep from start to end, in (0, 2 pi]: equal angles give a whole turn.
inline double QRArcSweep(double start, double end)
{
    constexpr double kTurn = 2 * std::numbers::pi;
    double sweep = std::fmod(start - end, kTurn);
    if (sweep <= 1e-9)
        sweep += kTurn;
    return std::min(sweep, kTurn);
}
