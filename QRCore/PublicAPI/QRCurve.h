// Key-point curves: keys joined by cubic Bezier segments in three-dimensional float space,
// with each segment's flattened points, arc length and frame vectors kept beside its key.
//
// A curve maps an abscissa x to y (transfer curves); its keys are sorted by x. Flattening
// happens only when keys change (RebuildSegment, Update); Evaluate works on the cubics.
#pragma once

#include "QRArray.h"
#include "QROwnedPtr.h"
#include "QRTypes.h"

struct TQRVec3 {
    float x;
    float y;
    float z;

    constexpr bool operator==(const TQRVec3&) const = default;
};

constexpr TQRVec3 operator+(const TQRVec3& a, const TQRVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr TQRVec3 operator-(const TQRVec3& a, const TQRVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr TQRVec3 operator-(const TQRVec3& a) { return {-a.x, -a.y, -a.z}; }
constexpr TQRVec3 operator*(const TQRVec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr float QRVec3Dot(const TQRVec3& a, const TQRVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr TQRVec3 QRVec3Cross(const TQRVec3& a, const TQRVec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float QRVec3Length(const TQRVec3& a);

inline constexpr TQRVec3 kQRVec3Zero = {0, 0, 0};
inline constexpr TQRVec3 kQRVec3AxisX = {1, 0, 0};
inline constexpr TQRVec3 kQRVec3AxisZ = {0, 0, 1};

// Tangent modes of a key. Any other mode (3 among them) is a corner: handles independent.
inline constexpr int32 kQRTangentCorner = 0;
// The in direction is always the opposite of the out direction.
inline constexpr int32 kQRTangentSmooth = 1;
// Smooth, and both handles equally long.
inline constexpr int32 kQRTangentSmoothEqual = 2;

// A curve's kind code as made.
inline constexpr TQRFourCC kQRCurveKindAlign = 'algn';

class TQRCurve;

// A key, with the flattened segment from it to the next key.
class TQRCurvePoint {
public:
    // Smooth, with handles one unit to the left and to the right.
    TQRCurvePoint();
    TQRCurvePoint(const TQRCurvePoint& other);
    TQRCurvePoint& operator=(const TQRCurvePoint&) = delete;
    TQROwnedPtr<TQRCurvePoint> Clone() const { return std::make_unique<TQRCurvePoint>(*this); }

    TQRVec3 GetOutHandle() const { return position + outDirection * outLength; }
    TQRVec3 GetInHandle() const { return position + inDirection * inLength; }
    // A handle on the key itself keeps its direction and gets length 0. The smooth modes
    // turn the other direction opposite, the equal mode also copies the length.
    void SetOutHandle(const TQRVec3& point);
    void SetInHandle(const TQRVec3& point);
    // The smooth modes turn the other direction opposite.
    void SetOutTangent(const TQRVec3& direction);
    void SetInTangent(const TQRVec3& direction);
    // The equal mode copies the length to the other side.
    void SetOutTangentLength(float length);
    void SetInTangentLength(float length);
    // Corner becomes smooth, either smooth mode becomes corner.
    void ToggleSmooth();
    // Smooth, with the out direction opposite the in direction.
    void MakeSmooth();

    // Flattens, measures and frames the segment to next. Given the key after next, it also
    // evens out the frame at the start of next's segment so frames do not flip at the join.
    // The curve argument is accepted for callers that pass it and is not needed.
    void RebuildSegment(TQRCurvePoint& next, const TQRCurvePoint* afterNext = nullptr, const TQRCurve* = nullptr);
    // The point of the segment to next at parameter t.
    void PointAt(float t, TQRVec3& out, const TQRCurvePoint& next) const;

    TQRVec3 position = kQRVec3Zero;
    float segmentLength = 0;
    int32 tangentMode = kQRTangentSmooth;
    // Of the segment to the next key: the start points of its flat pieces, the arc length
    // from this key to each, and the frame vector at each.
    TQRArray<TQRVec3> points;
    TQRArray<float> pointLengths;
    TQRArray<TQRVec3> frames;
    TQRVec3 inDirection = -kQRVec3AxisX;
    TQRVec3 outDirection = kQRVec3AxisX;
    float inLength = 1;
    float outLength = 1;

private:
    bool IsSmooth() const { return tangentMode == kQRTangentSmooth || tangentMode == kQRTangentSmoothEqual; }
    void SetHandle(const TQRVec3& point, bool out);
    // The other side follows the given one as the mode asks.
    void MirrorDirection(bool fromOut);
    void MirrorLength(bool fromOut);
};

class TQRCurve {
public:
    TQRCurve();
    TQRCurve(const TQRCurve&) = delete;
    TQRCurve& operator=(const TQRCurve&) = delete;

    // A deep copy: every key cloned.
    void Assign(const TQRCurve& other);
    // Rebuilds every segment.
    void Update();
    // y at x: the first or last key's y outside the keys, 0 without keys.
    float Evaluate(float x) const;
    // Splits the segment strictly containing x at x, leaving the traced curve as it was,
    // and answers the new key's index; -1 when x lies on a key or outside the keys.
    int32 InsertKey(float x);

    // Sorted by x; destroying the curve destroys its keys.
    TQRArray<TQROwnedPtr<TQRCurvePoint>> keys;
    TQRFourCC kind = kQRCurveKindAlign;
    // Straight interpolation between keys instead of the Bezier segments.
    bool linear = false;
};

// Visits the flattened points of every segment in order, then the last key, with the arc
// length walked so far:  for (TQRCurveWalker w(curve); w.More(); w.Next()) w.Current(p, len);
class TQRCurveWalker {
public:
    explicit TQRCurveWalker(const TQRCurve& curve);

    bool More() const { return fKey < fCurve.keys.GetCount(); }
    void Current(TQRVec3& point, float& length) const;
    void Next();

private:
    const TQRVec3& Point() const;
    void SkipEmptySegments();

    const TQRCurve& fCurve;
    uint32 fKey = 0;
    uint32 fPoint = 0;
    float fLength = 0;
};
