/*
 * Checks curves made of keys with Bezier handles, from the single key up to the whole curve. A
 * key's tangent mode decides how moving one handle affects the other, and RebuildSegment()
 * flattens the piece up to the next key into points, lengths and frames. On top of that the tests
 * evaluate y for a given x, split a piece with InsertKey(), walk the flattened points and copy
 * curves. Build() turns a short plan into a ready curve and ends with Update(), because a segment
 * can be flattened once the key after it exists.
 */
#include "QRCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// GoogleTest finds this by argument-dependent lookup, so it stands outside the unnamed namespace.
// A failed comparison then prints coordinates.
inline void PrintTo(const TQRVec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }

namespace {

struct TKeyPlan {
    float x, y;
    // Direction of the out handle (the in handle is opposite unless corner).
    float dx, dy;
    int32 mode = kQRTangentSmooth;
    TQRVec3 inDirection = kQRVec3Zero; // for corners
};

// Keys with handles a third of the way to their neighbours, then flattened.
void Build(TQRCurve& curve, const std::vector<TKeyPlan>& plan)
{
    for (size_t i = 0; i < plan.size(); ++i) {
        auto key = std::make_unique<TQRCurvePoint>();
        key->position = {plan[i].x, plan[i].y, 0};
        // The mode has to be set before the tangents. In the default smooth mode, SetInTangent()
        // would turn the out direction that a corner has just been given.
        key->tangentMode = plan[i].mode;
        const float norm = std::hypot(plan[i].dx, plan[i].dy);
        key->SetOutTangent({plan[i].dx / norm, plan[i].dy / norm, 0});
        if (plan[i].mode == kQRTangentCorner)
            key->SetInTangent(plan[i].inDirection * (1 / QRVec3Length(plan[i].inDirection)));
        // The lengths are written straight to the fields, so no mode can couple them. Between x =
        // 0.3 and 0.7 both facing handles get 0.4 / 3. The outer handles of the end keys have no
        // neighbour to measure against and get 1.
        key->outLength = i + 1 < plan.size() ? (plan[i + 1].x - plan[i].x) / 3 : 1;
        key->inLength = i > 0 ? (plan[i].x - plan[i - 1].x) / 3 : 1;
        curve.keys.Append(std::move(key));
    }
    curve.Update();
}

// A monotone transfer curve: horizontal tangents at every key.
const std::vector<TKeyPlan> kMonotone = {{0, 0, 1, 0}, {0.3f, 0.2f, 1, 0}, {0.7f, 0.9f, 1, 0}, {1, 1, 1, 0}};
// Slanted smooth tangents and one corner.
const std::vector<TKeyPlan> kMixed = {{0, 0.1f, 1, 1},
                                      {0.25f, 0.6f, 1, 0.2f},
                                      {0.5f, 0.3f, 1, -1, kQRTangentCorner, {-1, -1, 0}},
                                      {1, 0.8f, 1, 0.5f}};

TEST(QRCurvePoint, ConstructionDefaults)
{
    const TQRCurvePoint key;
    EXPECT_EQ(key.tangentMode, kQRTangentSmooth);
    // A handle is an absolute position: the key's position plus direction times length. With the
    // key at the origin and length 1, it equals the direction.
    EXPECT_EQ(key.GetOutHandle(), (TQRVec3{1, 0, 0}));
    EXPECT_EQ(key.GetInHandle(), (TQRVec3{-1, 0, 0}));
    EXPECT_EQ(key.segmentLength, 0);
    EXPECT_EQ(key.points.GetCount(), 0u);

    TQRCurve curve;
    EXPECT_EQ(curve.kind, kQRCurveKindAlign);
    EXPECT_FALSE(curve.linear);
    EXPECT_EQ(curve.keys.GetCount(), 0u);
}

TEST(QRCurvePoint, HandleOnTheKeyKeepsTheDirection)
{
    for (int32 mode : {kQRTangentCorner, kQRTangentSmooth, kQRTangentSmoothEqual}) {
        TQRCurvePoint key;
        key.position = {2, 3, 0};
        key.tangentMode = mode;
        // The handle lies on the key itself, so the offset is zero and has no direction to
        // normalise. The length becomes 0 while the old direction stays, and the equal mode passes
        // the 0 on to the other side.
        key.SetOutHandle({2, 3, 0});
        EXPECT_EQ(key.outLength, 0);
        EXPECT_EQ(key.outDirection, kQRVec3AxisX);
        EXPECT_EQ(key.inDirection, -kQRVec3AxisX);
        EXPECT_EQ(key.inLength, mode == kQRTangentSmoothEqual ? 0 : 1);
    }
}

TEST(QRCurvePoint, ModesCoupleTheHandles)
{
    struct Case {
        int32 mode;
        TQRVec3 inDirection;
        float inLength;
    };
    const Case cases[] = {
        {kQRTangentCorner, -kQRVec3AxisX, 1},
        {3, -kQRVec3AxisX, 1},
        {kQRTangentSmooth, {0, -1, 0}, 1},
        {kQRTangentSmoothEqual, {0, -1, 0}, 2},
    };
    // The out handle moves to (0, 2, 0), direction (0, 1, 0) and length 2. The corner leaves the
    // in side alone, smooth turns its direction, and smooth-equal takes over the length as well.
    // Mode 3 has to act like a corner.
    for (const Case& c : cases) {
        TQRCurvePoint key;
        key.tangentMode = c.mode;
        key.SetOutHandle({0, 2, 0});
        EXPECT_EQ(key.outDirection, (TQRVec3{0, 1, 0})) << c.mode;
        EXPECT_EQ(key.outLength, 2);
        EXPECT_EQ(key.inDirection, c.inDirection) << c.mode;
        EXPECT_EQ(key.inLength, c.inLength) << c.mode;
    }

    TQRCurvePoint key;
    key.tangentMode = kQRTangentSmoothEqual;
    // The offset (-3, 0, 4) has length 5, hence the direction (-0.6, 0, 0.8). Coupling works from
    // the in side to the out side too.
    key.SetInHandle({-3, 0, 4});
    EXPECT_EQ(key.inDirection, (TQRVec3{-0.6f, 0, 0.8f}));
    EXPECT_EQ(key.outDirection, (TQRVec3{0.6f, 0, -0.8f}));
    EXPECT_EQ(key.outLength, 5);
    // Directions alone leave the lengths; lengths alone leave the directions.
    key.SetOutTangent({0, 1, 0});
    EXPECT_EQ(key.inDirection, (TQRVec3{0, -1, 0}));
    EXPECT_EQ(key.inLength, 5);
    key.SetInTangentLength(0.5f);
    EXPECT_EQ(key.outLength, 0.5f);
    EXPECT_EQ(key.outDirection, (TQRVec3{0, 1, 0}));

    // Changing the mode field alone moves no handle. From here on the lengths are independent, so
    // the in length stays at 0.5.
    key.tangentMode = kQRTangentSmooth;
    key.SetOutTangentLength(7);
    EXPECT_EQ(key.inLength, 0.5f);
}

TEST(QRCurvePoint, ToggleAndMakeSmooth)
{
    // 0 and 3 go to 1, while 1 and 2 go to 0. Toggling twice therefore brings back 0 and 1, but
    // not 2 or 3.
    const std::pair<int32, int32> toggles[] = {{0, 1}, {3, 1}, {1, 0}, {2, 0}};
    for (const auto& [from, to] : toggles) {
        TQRCurvePoint key;
        key.tangentMode = from;
        key.ToggleSmooth();
        EXPECT_EQ(key.tangentMode, to);
    }
    TQRCurvePoint key;
    key.tangentMode = kQRTangentCorner;
    key.SetInTangent({0, 1, 0});
    key.SetOutTangent({1, 0, 0});
    // The in direction wins and the out direction is turned to oppose it.
    key.MakeSmooth();
    EXPECT_EQ(key.tangentMode, kQRTangentSmooth);
    EXPECT_EQ(key.outDirection, (TQRVec3{0, -1, 0}));
    EXPECT_EQ(key.inDirection, (TQRVec3{0, 1, 0}));
}

TEST(QRCurvePoint, FlatteningAndMeasuring)
{
    // Handles on the chord: flat, one point.
    TQRCurvePoint a, b;
    b.position = {3, 4, 0};
    a.SetOutHandle({0.6f, 0.8f, 0});
    b.SetInHandle({2.4f, 3.2f, 0});
    a.RebuildSegment(b);
    // The points hold the segment's start but not its end, which is the next key's position. A
    // flat segment has no bend to take a normal from, so its frame is zero.
    ASSERT_EQ(a.points.GetCount(), 1u);
    EXPECT_EQ(a.points[0], a.position);
    EXPECT_FLOAT_EQ(a.segmentLength, 5);
    EXPECT_EQ(a.frames[0], kQRVec3Zero);

    // Both keys on one spot with no handles: flat too, not split to the last depth.
    TQRCurvePoint c, d;
    c.outLength = 0;
    d.inLength = 0;
    c.RebuildSegment(d);
    EXPECT_EQ(c.points.GetCount(), 1u);
    EXPECT_EQ(c.segmentLength, 0);

    // A bent segment: points lie on the cubic in order, lengths add up, frames are unit
    // normals of the plane curve.
    TQRCurvePoint e, f;
    f.position = {1, 1, 0};
    e.SetOutHandle({0, 1, 0});
    f.SetInHandle({0, 1, 0});
    e.RebuildSegment(f);
    const uint32 n = e.points.GetCount();
    ASSERT_GT(n, 4u);
    ASSERT_EQ(e.pointLengths.GetCount(), n);
    ASSERT_EQ(e.frames.GetCount(), n);
    float walked = 0;
    for (uint32 i = 0; i < n; ++i) {
        if (i > 0)
            walked += QRVec3Length(e.points[i] - e.points[i - 1]);
        EXPECT_FLOAT_EQ(e.pointLengths[i], walked);
        EXPECT_NEAR(QRVec3Length(e.frames[i]), 1, 1e-5);
        EXPECT_EQ(e.frames[i].z, 0);
    }
    // The last piece, from the final stored point to the next key, is part of segmentLength but
    // not of pointLengths.
    EXPECT_FLOAT_EQ(e.segmentLength, walked + QRVec3Length(f.position - e.points[n - 1]));
    // The quarter-circle-like arc is longer than its chord and shorter than its handle path.
    EXPECT_GT(e.segmentLength, std::sqrt(2.0f));
    EXPECT_LT(e.segmentLength, 3.0f);
    TQRVec3 mid;
    e.PointAt(0.5f, mid, f);
    // At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8. Both handles are at (0, 1), so x = 1/8 and y
    // = 3/8 + 3/8 + 1/8 = 0.875.
    EXPECT_EQ(mid, (TQRVec3{0.125f, 0.875f, 0}));
}

TEST(QRCurve, EvaluateHitsTheKeysAndStaysMonotone)
{
    for (const auto* plan : {&kMonotone, &kMixed}) {
        TQRCurve curve;
        Build(curve, *plan);
        for (uint32 i = 0; i < curve.keys.GetCount(); ++i) {
            const TQRCurvePoint& key = *curve.keys[i];
            EXPECT_NEAR(curve.Evaluate(key.position.x), key.position.y, 0.005) << i;
        }
    }
    TQRCurve curve;
    Build(curve, kMonotone);
    float previous = curve.Evaluate(0);
    for (int i = 1; i <= 1000; ++i) {
        const float y = curve.Evaluate(i / 1000.0f);
        // The slack of 1e-6 allows for rounding between neighbouring samples.
        EXPECT_GE(y, previous - 1e-6f) << i;
        previous = y;
    }
}

TEST(QRCurve, LinearFlagInterpolatesStraight)
{
    TQRCurve curve;
    Build(curve, kMixed);
    // The flag is set after Update() and takes effect without another one. Halfway between (0,
    // 0.1) and (0.25, 0.6), y is 0.35.
    curve.linear = true;
    EXPECT_FLOAT_EQ(curve.Evaluate(0.125f), 0.35f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.75f), 0.55f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.3f);
}

TEST(QRCurve, EvaluateIsBoundedOnBadInput)
{
    TQRCurve empty;
    EXPECT_EQ(empty.Evaluate(0.5f), 0);

    TQRCurve single;
    Build(single, {{0.5f, 0.7f, 1, 0}});
    EXPECT_EQ(single.Evaluate(-3), 0.7f);
    EXPECT_EQ(single.Evaluate(3), 0.7f);

    TQRCurve curve;
    Build(curve, kMonotone);
    // Outside the keys the nearest end key's y is returned. NaN compares false with everything and
    // has to come out as the last key's y, not hang the search.
    EXPECT_EQ(curve.Evaluate(-1), 0);
    EXPECT_EQ(curve.Evaluate(2), 1);
    EXPECT_EQ(curve.Evaluate(NAN), 1);

    // Two keys on one x, with both the Bezier and the straight path.
    for (bool linear : {false, true}) {
        TQRCurve twin;
        Build(twin, {{0, 0, 1, 0}, {0.5f, 0.2f, 1, 0}, {0.5f, 0.8f, 1, 0}, {1, 1, 1, 0}});
        twin.linear = linear;
        // On the shared x the first of the two keys answers. Past it the second one starts the
        // piece, so 0.75 lies halfway between 0.8 and 1.
        EXPECT_NEAR(twin.Evaluate(0.5f), 0.2f, 0.005);
        EXPECT_NEAR(twin.Evaluate(0.75f), 0.9f, 0.005);
    }

    // So wide that neighbouring values of t are further apart in x than the tolerance.
    TQRCurve wide;
    Build(wide, {{0, 0, 1, 0}, {100000, 1, 1, 0}});
    // With handles at thirds, x is 100000 * t. A float t just above one half steps by about 6e-8,
    // or 0.006 in x, so a search must also end when t can get no finer.
    EXPECT_NEAR(wide.Evaluate(50000), 0.5f, 0.001);
    EXPECT_NEAR(wide.Evaluate(99999.99f), 1, 0.001);
}

TEST(QRCurve, InsertKeyKeepsTheTracedCurve)
{
    TQRCurve curve;
    Build(curve, kMixed);
    std::vector<float> before;
    for (int i = 0; i <= 400; ++i)
        before.push_back(curve.Evaluate(i / 400.0f));
    // Splitting a cubic keeps the directions at its ends, so these must survive. Key 2 is at index
    // 3 afterwards.
    const TQRVec3 outDirection = curve.keys[1]->outDirection;
    const TQRVec3 inDirection = curve.keys[2]->inDirection;

    // 0.4 lies between the keys at 0.25 and 0.5, so the new key takes index 2.
    EXPECT_EQ(curve.InsertKey(0.4f), 2);
    ASSERT_EQ(curve.keys.GetCount(), 5u);
    const TQRCurvePoint& key = *curve.keys[2];
    EXPECT_NEAR(key.position.x, 0.4f, 0.001);
    EXPECT_EQ(key.tangentMode, kQRTangentSmooth);
    EXPECT_NEAR(QRVec3Dot(key.inDirection, key.outDirection), -1, 1e-5);
    EXPECT_EQ(curve.keys[1]->outDirection, outDirection);
    EXPECT_EQ(curve.keys[3]->inDirection, inDirection);
    for (int i = 0; i <= 400; ++i)
        EXPECT_NEAR(curve.Evaluate(i / 400.0f), before[size_t(i)], 0.006) << i;

    // On a key or outside the keys nothing is split.
    EXPECT_EQ(curve.InsertKey(0.5f), -1);
    EXPECT_EQ(curve.InsertKey(0), -1);
    EXPECT_EQ(curve.InsertKey(1.5f), -1);
    EXPECT_EQ(curve.keys.GetCount(), 5u);
    TQRCurve single;
    Build(single, {{0.5f, 0.5f, 1, 0}});
    EXPECT_EQ(single.InsertKey(0.5f), -1);

    // A straight curve keeps its straight pieces.
    TQRCurve straight;
    Build(straight, kMixed);
    straight.linear = true;
    // The new key sits on the straight line from (0.5, 0.3) to (1, 0.8). At 0.875, halfway from
    // (0.75, 0.55) to (1, 0.8), y is 0.675.
    EXPECT_EQ(straight.InsertKey(0.75f), 3);
    EXPECT_FLOAT_EQ(straight.keys[3]->position.y, 0.55f);
    EXPECT_FLOAT_EQ(straight.Evaluate(0.875f), 0.675f);
}

TEST(QRCurve, WalkerAndFrames)
{
    TQRCurve curve;
    Build(curve, kMixed);
    // No Update() follows, so the walk uses the segments as InsertKey() leaves them.
    curve.InsertKey(0.75f);

    float segments = 0;
    for (uint32 i = 0; i < curve.keys.GetCount(); ++i)
        segments += curve.keys[i]->segmentLength;
    TQRVec3 point, last = kQRVec3Zero;
    // Starting below zero lets the first point, at length 0, pass the check for rising lengths.
    float length = -1;
    uint32 visited = 0;
    for (TQRCurveWalker walker(curve); walker.More(); walker.Next()) {
        const float before = length;
        walker.Current(point, length);
        EXPECT_GE(length, before);
        last = point;
        ++visited;
    }
    EXPECT_NEAR(length, segments, 1e-4 * segments);
    EXPECT_EQ(last, curve.keys[curve.keys.GetCount() - 1]->position);
    // The count starts at 1 for the final key's position, which no segment stores.
    uint32 points = 1;
    for (uint32 i = 0; i < curve.keys.GetCount(); ++i)
        points += curve.keys[i]->points.GetCount();
    EXPECT_EQ(visited, points);

    // Frames do not flip where one segment meets the next, the corner included.
    for (uint32 i = 0; i + 2 < curve.keys.GetCount(); ++i) {
        const TQRCurvePoint& a = *curve.keys[i];
        const TQRCurvePoint& b = *curve.keys[i + 1];
        // A segment of one point may be flat with a zero frame, which has no side to compare.
        if (a.frames.GetCount() < 2 || b.frames.GetCount() < 2)
            continue;
        EXPECT_GE(QRVec3Dot(a.frames[a.frames.GetCount() - 1], b.frames[0]), 0) << i;
    }

    TQRCurve empty;
    EXPECT_FALSE(TQRCurveWalker(empty).More());
}

TEST(QRCurve, AssignCopiesDeeply)
{
    TQRCurve curve;
    Build(curve, kMixed);
    curve.linear = true;
    TQRCurve copy;
    Build(copy, kMonotone);
    copy.Assign(curve);
    ASSERT_EQ(copy.keys.GetCount(), curve.keys.GetCount());
    EXPECT_TRUE(copy.linear);
    for (uint32 i = 0; i < curve.keys.GetCount(); ++i) {
        EXPECT_NE(copy.keys[i].get(), curve.keys[i].get());
        EXPECT_EQ(copy.keys[i]->position, curve.keys[i]->position);
        EXPECT_EQ(copy.keys[i]->points.GetCount(), curve.keys[i]->points.GetCount());
        EXPECT_EQ(copy.keys[i]->tangentMode, curve.keys[i]->tangentMode);
    }
    // Changing the copy must not reach the source, whose key keeps y = 0.6.
    copy.keys[1]->position.y = 5;
    EXPECT_FLOAT_EQ(curve.keys[1]->position.y, 0.6f);
    // Assigning a curve to itself must not clear the keys it is about to read.
    copy.Assign(copy);
    EXPECT_EQ(copy.keys.GetCount(), curve.keys.GetCount());
}

} // namespace
