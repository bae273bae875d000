#include "QRCurve.h"

#include <algorithm>
#include <cmath>

namespace {

// Splitting stops at this flatness or below it, and after this depth.
constexpr double kFlatEnough = 0.005;
constexpr int kMaxDepth = 10;
// Vectors shorter than this have no usable direction.
constexpr double kTiny = 1.0 / 16384.0;
// Evaluate's bisection stops this close to x, or after this many halvings.
constexpr float kXTolerance = 0.001f;
constexpr int kMaxHalvings = 60;

TQRVec3 Lerp(const TQRVec3& a, const TQRVec3& b, float t) { return a + (b - a) * t; }

double LengthOf(const TQRVec3& v) { return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z); }

// The unit vector along v, or the fallback when v has no direction at all.
TQRVec3 DirectionOr(const TQRVec3& v, const TQRVec3& fallback)
{
    const double length = LengthOf(v);
    if (!(length > 0))
        return fallback;
    return {float(v.x / length), float(v.y / length), float(v.z / length)};
}

// The unit vector along v, or v itself when it is too short to have a direction.
TQRVec3 UnitOrSelf(const TQRVec3& v) { return LengthOf(v) < kTiny ? v : DirectionOr(v, v); }

// The cubic of one segment: its key, the two handles and the next key.
struct TCubic {
    TQRVec3 p0, p1, p2, p3;

    static TCubic Between(const TQRCurvePoint& key, const TQRCurvePoint& next)
    {
        return {key.position, key.GetOutHandle(), next.GetInHandle(), next.position};
    }

    TQRVec3 At(float t) const
    {
        const float s = 1 - t;
        return p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
    }
    TQRVec3 Derivative(float t) const
    {
        const float s = 1 - t;
        return (p1 - p0) * (3 * s * s) + (p2 - p1) * (6 * s * t) + (p3 - p2) * (3 * t * t);
    }
    // De Casteljau at t; left ends and right starts at the split point.
    void Split(float t, TCubic& left, TCubic& right) const
    {
        const TQRVec3 q0 = Lerp(p0, p1, t), q1 = Lerp(p1, p2, t), q2 = Lerp(p2, p3, t);
        const TQRVec3 r0 = Lerp(q0, q1, t), r1 = Lerp(q1, q2, t);
        const TQRVec3 s = Lerp(r0, r1, t);
        left = {p0, q0, r0, s};
        right = {s, r1, q2, p3};
    }
    // 0 when both handles point along the chord; a handle too short to have a direction
    // counts as flat.
    double Flatness() const
    {
        const TQRVec3 chord = UnitOrSelf(p3 - p0);
        const auto term = [&chord](const TQRVec3& handle) {
            const double length = LengthOf(handle);
            return length < kTiny ? 0.0 : 1.0 - QRVec3Dot(handle, chord) / length;
        };
        return term(p1 - p0) + term(p3 - p2);
    }
    // The tangent turned a quarter about the z axis; zero where the curve has no tangent.
    TQRVec3 FrameAt(float t) const
    {
        const TQRVec3 tangent = Derivative(t);
        return LengthOf(tangent) < kTiny ? kQRVec3Zero : QRVec3Cross(DirectionOr(tangent, tangent), kQRVec3AxisZ);
    }
};

void Flatten(const TCubic& piece, int depth, TQRArray<TQRVec3>& points)
{
    if (depth <= kMaxDepth && piece.Flatness() >= kFlatEnough) {
        TCubic left, right;
        piece.Split(0.5f, left, right);
        Flatten(left, depth + 1, points);
        Flatten(right, depth + 1, points);
    } else {
        points.Append(piece.p0);
    }
}

// The parameter at which the segment's x comes within the tolerance of x; the segment's x
// is taken to grow with t.
float ParameterAt(const TCubic& cubic, float x)
{
    float lo = 0, hi = 1, t = 0.5f;
    for (int i = 0; i < kMaxHalvings; ++i) {
        t = (lo + hi) / 2;
        const float at = cubic.At(t).x;
        if (std::fabs(at - x) <= kXTolerance)
            break;
        if (at < x)
            lo = t;
        else
            hi = t;
    }
    return t;
}

} // namespace

float QRVec3Length(const TQRVec3& a) { return float(LengthOf(a)); }

TQRCurvePoint::TQRCurvePoint()
{
    points.SetGrowByPercent();
    pointLengths.SetGrowByPercent();
    frames.SetGrowByPercent();
}

TQRCurvePoint::TQRCurvePoint(const TQRCurvePoint& other)
    : TQRCurvePoint()
{
    position = other.position;
    segmentLength = other.segmentLength;
    tangentMode = other.tangentMode;
    points.Assign(other.points);
    pointLengths.Assign(other.pointLengths);
    frames.Assign(other.frames);
    inDirection = other.inDirection;
    outDirection = other.outDirection;
    inLength = other.inLength;
    outLength = other.outLength;
}

void TQRCurvePoint::MirrorDirection(bool fromOut)
{
    if (!IsSmooth())
        return;
    if (fromOut)
        inDirection = -outDirection;
    else
        outDirection = -inDirection;
}

void TQRCurvePoint::MirrorLength(bool fromOut)
{
    if (tangentMode != kQRTangentSmoothEqual)
        return;
    if (fromOut)
        inLength = outLength;
    else
        outLength = inLength;
}

void TQRCurvePoint::SetHandle(const TQRVec3& point, bool out)
{
    TQRVec3& direction = out ? outDirection : inDirection;
    float& length = out ? outLength : inLength;
    const TQRVec3 d = point - position;
    length = QRVec3Length(d);
    direction = DirectionOr(d, direction);
    MirrorDirection(out);
    MirrorLength(out);
}

void TQRCurvePoint::SetOutHandle(const TQRVec3& point) { SetHandle(point, true); }
void TQRCurvePoint::SetInHandle(const TQRVec3& point) { SetHandle(point, false); }

void TQRCurvePoint::SetOutTangent(const TQRVec3& direction)
{
    outDirection = direction;
    MirrorDirection(true);
}

void TQRCurvePoint::SetInTangent(const TQRVec3& direction)
{
    inDirection = direction;
    MirrorDirection(false);
}

void TQRCurvePoint::SetOutTangentLength(float length)
{
    outLength = length;
    MirrorLength(true);
}

void TQRCurvePoint::SetInTangentLength(float length)
{
    inLength = length;
    MirrorLength(false);
}

void TQRCurvePoint::ToggleSmooth() { tangentMode = IsSmooth() ? kQRTangentCorner : kQRTangentSmooth; }

void TQRCurvePoint::MakeSmooth()
{
    tangentMode = kQRTangentSmooth;
    outDirection = -inDirection;
}

void TQRCurvePoint::PointAt(float t, TQRVec3& out, const TQRCurvePoint& next) const
{
    out = TCubic::Between(*this, next).At(t);
}

void TQRCurvePoint::RebuildSegment(TQRCurvePoint& next, const TQRCurvePoint* afterNext, const TQRCurve*)
{
    const TCubic cubic = TCubic::Between(*this, next);
    points.SetCount(0);
    pointLengths.SetCount(0);
    frames.SetCount(0);
    Flatten(cubic, 0, points);

    float length = 0;
    for (uint32 i = 0; i < points.GetCount(); ++i) {
        if (i > 0)
            length += QRVec3Length(points[i] - points[i - 1]);
        pointLengths.Append(length);
    }
    segmentLength = length + QRVec3Length(next.position - points[points.GetCount() - 1]);

    const uint32 count = points.GetCount();
    for (uint32 i = 0; i < count; ++i) {
        // The arc-length fraction stands in for the parameter; a segment of length 0 is
        // framed at its start.
        const float t = count >= 2 && segmentLength > 0 ? pointLengths[i] / segmentLength : 0;
        frames.Append(count >= 2 ? cubic.FrameAt(t) : kQRVec3Zero);
    }

    if (afterNext && next.frames.GetCount() >= 2) {
        TQRVec3 end = cubic.FrameAt(1);
        if (QRVec3Dot(end, frames[count - 1]) < 0)
            end = -end;
        next.frames[0] = (end + TCubic::Between(next, *afterNext).FrameAt(0)) * 0.5f;
    }
}

TQRCurve::TQRCurve() { keys.SetGrowByPercent(); }

void TQRCurve::Assign(const TQRCurve& other)
{
    if (&other == this)
        return;
    // Every clone is made before anything here changes.
    TQRArray<TQROwnedPtr<TQRCurvePoint>> copies;
    copies.SetCapacity(other.keys.GetCount());
    for (uint32 i = 0; i < other.keys.GetCount(); ++i)
        copies.Append(other.keys[i]->Clone());
    keys.SetCapacity(std::max(keys.GetCount(), copies.GetCount()));
    keys.SetCount(0);
    for (uint32 i = 0; i < copies.GetCount(); ++i)
        keys.Append(std::move(copies[i]));
    kind = other.kind;
    linear = other.linear;
}

void TQRCurve::Update()
{
    const uint32 count = keys.GetCount();
    if (count == 0)
        return;
    // From the last segment back, so that each join is evened out after both its sides.
    for (uint32 i = count - 1; i-- > 0;)
        keys[i]->RebuildSegment(*keys[i + 1], i + 2 < count ? keys[i + 2].get() : nullptr);
    TQRCurvePoint& last = *keys[count - 1];
    last.points.SetCount(0);
    last.pointLengths.SetCount(0);
    last.frames.SetCount(0);
    last.segmentLength = 0;
}

float TQRCurve::Evaluate(float x) const
{
    const uint32 count = keys.GetCount();
    if (count == 0)
        return 0;
    if (count == 1 || x <= keys[0]->position.x)
        return keys[0]->position.y;
    for (uint32 i = 0; i + 1 < count; ++i) {
        const TQRCurvePoint& k0 = *keys[i];
        const TQRCurvePoint& k1 = *keys[i + 1];
        if (!(x <= k1.position.x))
            continue;
        if (k1.position.x == k0.position.x)
            return k0.position.y;
        if (linear) {
            const float t = (x - k0.position.x) / (k1.position.x - k0.position.x);
            return (1 - t) * k0.position.y + t * k1.position.y;
        }
        const TCubic cubic = TCubic::Between(k0, k1);
        return cubic.At(ParameterAt(cubic, x)).y;
    }
    // Beyond the last key, or x is not a number.
    return keys[count - 1]->position.y;
}

int32 TQRCurve::InsertKey(float x)
{
    const uint32 count = keys.GetCount();
    uint32 i = 0;
    while (i + 1 < count && !(x < keys[i + 1]->position.x))
        ++i;
    if (i + 1 >= count || !(x > keys[i]->position.x))
        return -1;
    TQRCurvePoint& k0 = *keys[i];
    TQRCurvePoint& k1 = *keys[i + 1];
    const TCubic cubic = TCubic::Between(k0, k1);
    const float t = ParameterAt(cubic, x);
    TCubic left, right;
    cubic.Split(t, left, right);

    // The split's handles are collinear through the new key, so it is smooth.
    TQROwnedPtr<TQRCurvePoint> key = std::make_unique<TQRCurvePoint>();
    key->position = right.p0;
    key->outLength = QRVec3Length(right.p1 - right.p0);
    key->outDirection = DirectionOr(right.p1 - right.p0, DirectionOr(right.p0 - left.p2, kQRVec3AxisX));
    key->inLength = QRVec3Length(left.p2 - left.p3);
    key->inDirection = DirectionOr(left.p2 - left.p3, -key->outDirection);
    // A straight curve keeps its straight pieces: the key goes onto the line.
    if (linear)
        key->position = {x, Evaluate(x), key->position.z};
    TQRCurvePoint& inserted = *key;
    keys.InsertAt(i + 1, std::move(key));

    // The neighbours keep their directions; their handles shrink to the split's. Set
    // directly: the equal mode's coupling would change the segments beyond them.
    k0.outLength = QRVec3Length(left.p1 - left.p0);
    k1.inLength = QRVec3Length(right.p2 - right.p3);

    inserted.RebuildSegment(k1, i + 3 < keys.GetCount() ? keys[i + 3].get() : nullptr);
    k0.RebuildSegment(inserted, &k1);
    if (i > 0)
        keys[i - 1]->RebuildSegment(k0, &inserted);
    return int32(i + 1);
}

TQRCurveWalker::TQRCurveWalker(const TQRCurve& curve)
    : fCurve(curve)
{
    SkipEmptySegments();
}

const TQRVec3& TQRCurveWalker::Point() const
{
    const TQRCurvePoint& key = *fCurve.keys[fKey];
    return fKey + 1 < fCurve.keys.GetCount() ? key.points[fPoint] : key.position;
}

// Moves past segments with no points left; the last key stands for its own position.
void TQRCurveWalker::SkipEmptySegments()
{
    const uint32 count = fCurve.keys.GetCount();
    while (fKey + 1 < count && fPoint >= fCurve.keys[fKey]->points.GetCount()) {
        ++fKey;
        fPoint = 0;
    }
    if (fKey + 1 == count && fPoint > 0)
        fKey = count;
}

void TQRCurveWalker::Current(TQRVec3& point, float& length) const
{
    point = Point();
    length = fLength;
}

void TQRCurveWalker::Next()
{
    if (!More())
        return;
    const TQRVec3 previous = Point();
    ++fPoint;
    SkipEmptySegments();
    if (More())
        fLength += QRVec3Length(Point() - previous);
}
