// Cubic curves to polylines by halving, for the fill and stroke drivers.
#pragma once

#include "QRFixed.h"

class TQRBezierFlattener {
public:
    // The deepest split is depth - 1 halvings below the whole curve; each leaf emits two
    // points, so the output never passes 2^(depth - 1) x 2 + 1 points.
    static constexpr int32 kDefaultDepth = 9;

    TQRBezierFlattener() = default;
    ~TQRBezierFlattener();
    TQRBezierFlattener(const TQRBezierFlattener&) = delete;
    TQRBezierFlattener& operator=(const TQRBezierFlattener&) = delete;

    // Makes the blocks for the depth; on failure the old blocks (or none) stay and the answer
    // is false.
    bool Init(int32 depth) noexcept;

    // The curve as points from p0 to p1, both exact: each leaf adds its midpoint and its end.
    // A piece is split while its midpoint lies tolerance or more from its chord (the whole
    // curve is always split once). Control points on the end points give just the two ends.
    // Answers the point count; 0 when the flattener has no blocks.
    int32 Flatten(const TQRFixedPoint& p0, const TQRFixedPoint& c1, const TQRFixedPoint& c2, const TQRFixedPoint& p1,
                  TQRFixed tolerance) noexcept;

    const TQRFixedPoint* Points() const { return fPoints; }
    int32 Count() const { return fCount; }
    int32 Depth() const { return fDepth; }

private:
    struct TPiece {
        TQRFixedPoint p[4];
        int32 level;
    };

    TQRFixedPoint* fPoints = nullptr;  // a sized block
    TPiece* fStack = nullptr;          // a sized block of depth entries
    int32 fCount = 0;
    int32 fDepth = 0;
};

// The process-wide flattener, made with the default depth on first use; null when it cannot
// be made.
TQRBezierFlattener* QRFlattenerInstance() noexcept;
void QRFreeFlattenerInstance() noexcept;
