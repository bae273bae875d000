// The vector shape of the antialiased pipeline: a contour of straight and cubic segments in
// 16.16 coordinates with its fill and stroke attributes, and a list of child contours (holes
// nested in an outer contour, or contours nested in holes).
#pragma once

#include "QRFixed.h"

class TQRPolygon;

// Bits 16 to 19 of flags: the kind of the segment leaving this point (1: a segment exists).
// (c1, c2) are its control points; a straight segment has them on its end points.
struct TQRPathPoint {
    int32 flags;
    TQRFixed x, y;
    TQRFixed c1x, c1y;
    TQRFixed c2x, c2y;

    TQRFixedPoint Position() const { return {x, y}; }
    TQRFixedPoint Control1() const { return {c1x, c1y}; }
    TQRFixedPoint Control2() const { return {c2x, c2y}; }
};

constexpr int32 kQRSegmentKindShift = 16;
constexpr int32 kQRSegmentKindMask = 0xF << kQRSegmentKindShift;
constexpr int32 kQRSegmentCubic = 1;

class TQRPath {
public:
    // flags
    static constexpr int32 kOpen = 0x01;         // set by MoveTo, cleared by Close
    static constexpr int32 kStroked = 0x04;      // bounds include the stroke
    static constexpr int32 kEvenOdd = 0x08;      // otherwise non-zero
    static constexpr int32 kOutOfMemory = 0x10;  // every later point is ignored
    static constexpr int32 kResetFlags = 0x03;
    // lineStyle: cap in the low four bits, join in the high four.
    static constexpr uint8 kCapMask = 0x0F;
    static constexpr uint8 kCapButt = 0;
    static constexpr uint8 kCapRound = 1;
    static constexpr uint8 kCapSquare = 2;
    static constexpr uint8 kJoinMask = 0xF0;
    static constexpr uint8 kJoinMiter = 0x00;
    static constexpr uint8 kJoinRound = 0x10;
    static constexpr uint8 kJoinBevel = 0x20;
    // Points are added in blocks of this many.
    static constexpr int32 kPointStep = 30;

    TQRPath();
    // Frees every child, recursively, and the points.
    ~TQRPath();
    TQRPath(const TQRPath&) = delete;
    TQRPath& operator=(const TQRPath&) = delete;

    // Flags, style, colours, widths, opacities and bounds to their reset values; points and
    // children stay.
    void Reset();

    // Building; every call is ignored once kOutOfMemory is set.
    void BeginPoints();
    void MoveTo(const TQRFixedPoint& p);
    void LineTo(const TQRFixedPoint& p);
    void CurveTo(const TQRFixedPoint& c1, const TQRFixedPoint& c2, const TQRFixedPoint& p);
    // Drops a last point equal to the first and stores a copy of the first behind the last,
    // so that the closing segment is an ordinary one.
    void Close();
    void Finish();

    // Bounds of the end and control points, with the children's unioned in; with kStroked
    // grown by the stroke as well.
    void ComputeBounds();
    bool IsClosed() const { return (flags & kOpen) == 0 && count > 0; }
    // The number of segments: count when closed, else count - 1 (the closing edge that fills
    // add is not counted).
    int32 SegmentCount() const;

    // 0 when the flattened contour runs clockwise on the screen (y down), else 1.
    int32 Orientation() const;
    // Square pixels inside the flattened contour.
    double Area() const;
    // The same curves traced backward.
    void Reverse();
    // Closed paths only: this contour to o, its children to 1 - o, and so on down the tree.
    void SetOrientation(int32 o);
    // Against the flattened contour, by this path's fill rule.
    bool ContainsPoint(const TQRFixedPoint& p) const;
    // Every point of this path lies inside the other.
    bool InsidePath(const TQRPath& other) const;

    // The children: a circular list through the sibling links.
    void AddChild(TQRPath* child);
    void RemoveChild(TQRPath* child);
    TQRPath* FirstChild() const { return fChildren; }
    // Null after the last.
    TQRPath* NextChild(const TQRPath* child) const { return child->fNext == fChildren ? nullptr : child->fNext; }

    TQRPathPoint* points = nullptr;  // a sized block
    int32 capacity = 0;
    int32 count = 0;
    int32 flags = kResetFlags;
    uint8 finishedContour = 0;  // set by the glyph outline builder
    uint8 lineStyle = 0;
    uint32 fillColor = 0;
    uint32 strokeColor = 0;
    TQRFixed strokeWidth = 0x10000;
    TQRFixed miterLimit = 0x10000;
    TQRFixedRect bounds = {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF - 1, -0x7FFFFFFF - 1};
    TQRFixed fillOpacity = 0x10000;
    TQRFixed strokeOpacity = 0x10000;

private:
    bool Append(const TQRFixedPoint& p);
    bool Resize(int32 newCapacity);
    // The stroke's reach beyond the end points, for ComputeBounds.
    void GrowForStroke();

    TQRPath* fPrev;
    TQRPath* fNext;
    TQRPath* fChildren = nullptr;
};

// Shape builders: each makes one closed contour running clockwise on the screen.
void QRBuildRectPath(TQRPath& path, const TQRFixedRect& r);
// Four cubic quarter arcs from the top centre.
void QRBuildOvalPath(TQRPath& path, const TQRFixedRect& r);
// The radius is a whole pixel count, placed at the pixel centre ((radius << 16) + 0x8000).
void QRBuildRoundRectPath(TQRPath& path, const TQRFixedRect& r, int32 radius);
// Integer vertices moved by (dx, dy), each at its pixel centre. A vertex that leaves the
// 16.16 range leaves the path empty rather than wrapped.
void QRBuildPolygonPath(TQRPath& path, const TQRPoint* vertices, int32 count, int32 dx, int32 dy);
void QRBuildPolygonPath(TQRPath& path, const TQRPolygon& polygon, int32 dx, int32 dy);

// The magic factor of the quarter-arc cubics.
constexpr double kQRArcFactor = 0.5522847498307935;
