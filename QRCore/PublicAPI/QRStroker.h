// Strokes: a path's flattened contours turned into the edges of their outline, for the
// scan converter under the non-zero rule.
#pragma once

#include "QRBezierFlattener.h"
#include "QRPath.h"
#include "QRScanConverter.h"

// The join of two segments meeting at a vertex, in pixels: where the offset lines on the two
// sides meet, as an offset m from the vertex (vertex + m on the left, vertex - m on the right),
// and the miter ratio 1 / sin(theta / 2) of the corner. Only for directions that are neither
// collinear nor reversed.
struct TQRMiter {
    double mx, my;
    double ratio;
    double reach;    // how far the meeting point lies along each segment from the vertex
    bool leftOuter;  // the left side (the -n offsets) is outside the turn
};
TQRMiter QRMiterJoin(double dpx, double dpy, double dcx, double dcy, double halfWidth);

// Steps of a full circle for round caps and joins: 2 pi sqrt(half width), 8 to 100.
int32 QRRoundStepCount(TQRFixed strokeWidth);

class TQRStroker {
public:
    // The matrix maps the path into the sink's grid.
    TQRStroker(TQREdgeSink& sink, TQRBezierFlattener* flattener, const TQRPath& path, const TQRFixedMatrix& matrix);

    // The path and its children.
    void Stroke();

private:
    struct TVec {
        double x, y;
    };
    struct TSegment {
        TVec d;  // direction, the segment's own length
        TVec s;  // d scaled to the half width
        TVec n;  // (s.y, -s.x): the right side's offset
        double length;
    };
    // Each side is a chain of points; the right side's edges run forward, the left side's
    // backward, so that both close into one outline through the caps.
    struct TSide {
        TVec first;
        TVec last;
        int32 count;
    };

    void StrokeContour(const TQRPath& contour);
    void Feed(const TQRFixedPoint& vertex);
    void EndContour();
    TSegment MakeSegment(const TVec& from, const TVec& to) const;
    void Cap(const TVec& p, const TSegment& segment, bool start);
    void Join(const TVec& p, const TSegment& previous, const TSegment& current);
    // Points of the circle around p from angle a0 over sweep (radians), ends excluded.
    void Arc(bool right, const TVec& p, double a0, double sweep);
    void Emit(bool right, const TVec& p);
    void Edge(const TVec& from, const TVec& to);

    TQREdgeSink& fSink;
    TQRBezierFlattener* fFlattener;
    const TQRPath& fPath;
    TQRFixedMatrix fMatrix;
    double fHalfWidth;
    double fRoundStep;
    uint8 fCap;
    uint8 fJoin;
    TQRFixed fMiterLimit;

    bool fClosed = false;
    int32 fVertices = 0;
    TQRFixedPoint fFirstVertex = {0, 0};
    TQRFixedPoint fPreviousVertex = {0, 0};
    TSegment fFirstSegment = {};
    TSegment fPreviousSegment = {};
    TSide fRight = {};
    TSide fLeft = {};
};
