// Walking a path's contour, shared by the path's own measures, the fill drivers and the
// stroker.
#pragma once

#include "QRBezierFlattener.h"
#include "QRPath.h"

// Every caller flattens to a quarter pixel.
constexpr TQRFixed kQRFlattenTolerance = 0x4000;

// A segment whose control points each lie on one of its ends is a straight line.
inline bool QRIsStraight(const TQRFixedPoint& p0, const TQRFixedPoint& c1, const TQRFixedPoint& c2,
                         const TQRFixedPoint& p1)
{
    return (c1 == p0 || c1 == p1) && (c2 == p0 || c2 == p1);
}

// Every segment as (p0, c1, c2, p1), through the matrix when there is one; a straight segment
// comes as (p0, p0, p1, p1). Each point is transformed once. With closeOpen an open contour
// gets a straight closing edge from its last point to its first.
template <class Visit>
void QRForEachSegment(const TQRPath& path, const TQRFixedMatrix* matrix, bool closeOpen, Visit visit)
{
    const auto at = [&](const TQRFixedPoint& p) {
        TQRFixedPoint out = p;
        if (matrix)
            matrix->ApplyTo(p, out);
        return out;
    };
    if (path.count == 0)
        return;
    const TQRFixedPoint first = at(path.points[0].Position());
    TQRFixedPoint start = first;
    const int32 segments = path.SegmentCount();
    for (int32 i = 0; i < segments; ++i) {
        const TQRPathPoint& a = path.points[i];
        const TQRPathPoint& b = path.points[i + 1];
        const TQRFixedPoint end = at(b.Position());
        if (QRIsStraight(a.Position(), a.Control1(), a.Control2(), b.Position()))
            visit(start, start, end, end);
        else
            visit(start, at(a.Control1()), at(a.Control2()), end);
        start = end;
    }
    if (closeOpen && !path.IsClosed() && path.count > 1)
        visit(start, start, first, first);
}

// Every vertex of the flattened contour in order, starting with the first point. Without a
// flattener curves become their chords.
template <class Visit>
void QRForEachVertex(const TQRPath& path, const TQRFixedMatrix* matrix, bool closeOpen, TQRBezierFlattener* flattener,
                     Visit visit)
{
    bool first = true;
    QRForEachSegment(path, matrix, closeOpen,
                     [&](const TQRFixedPoint& p0, const TQRFixedPoint& c1, const TQRFixedPoint& c2,
                         const TQRFixedPoint& p1) {
                         if (first) {
                             visit(p0);
                             first = false;
                         }
                         if (!flattener || QRIsStraight(p0, c1, c2, p1)) {
                             visit(p1);
                             return;
                         }
                         const int32 n = flattener->Flatten(p0, c1, c2, p1, kQRFlattenTolerance);
                         for (int32 k = 1; k < n; ++k)
                             visit(flattener->Points()[k]);
                     });
}
