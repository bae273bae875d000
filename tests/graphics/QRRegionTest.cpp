/*
 * Drives TQRRegion and its iterator and compares them with a bitmap that holds the same pixels.
 * TModel is updated beside the region, CanonicalBoxes derives from it the one box list the region
 * must have, and ExpectMatchesModel compares the two along with bounds, iterator output and random
 * RectInRegion probes. Random sequences run this at several origins, and further tests aim at one
 * rect less another region, at box counts around the small array size and at coordinates near the
 * int32 limits. The last two tests depend on QRMemMgr and the failures it can be told to produce.
 */
#include "GeometryPrinters.h"
#include "QRException.h"
#include "QRMemMgr.h"
#include "QRRegion.h"

#include <gtest/gtest.h>

#include <bitset>
#include <climits>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

std::vector<TQRRect> BoxesOf(const TQRRegion& region)
{
    return {region.Boxes(), region.Boxes() + region.BoxCount()};
}

TQRRegion RegionOf(std::initializer_list<TQRRect> rects)
{
    TQRRegion region;
    for (const TQRRect& r : rects)
        region.UnionRect(r);
    return region;
}

std::vector<TQRRect> IteratedRects(const TQRRegion* region, const TQRRect* fallback)
{
    std::vector<TQRRect> rects;
    // More is called once per rect, before the rect is used: without a region it answers true just
    // once for the fallback, so an extra call would lose it.
    TQRRegionIterator it(region, fallback);
    for (const TQRRect* r = it.First(); it.More(); r = it.Next())
        rects.push_back(*r);
    return rects;
}

// The bitmap model: a 64 x 64 window of pixels whose top-left corner may lie anywhere.
constexpr int kSize = 64;

// origin is the absolute position of the window's corner. At and bits use window-relative
// coordinates, Fill takes absolute ones and Clip turns absolute into relative.
struct TModel {
    TQRPoint origin;
    std::bitset<kSize * kSize> bits;

    bool At(int x, int y) const { return bits[size_t(y * kSize + x)]; }
    // r must lie within the window: the index isn't checked, and a column beyond the right side
    // would land in the next row. Callers clip first where a rect may stick out.
    void Fill(const TQRRect& r, bool on)
    {
        for (int y = r.top - origin.y; y < r.bottom - origin.y; ++y)
            for (int x = r.left - origin.x; x < r.right - origin.x; ++x)
                bits[size_t(y * kSize + x)] = on;
    }
    // The part of r inside the window, window-relative.
    TQRRect Clip(const TQRRect& r) const
    {
        // Widened to 64 bits because kQRHugeRect comes through here: INT32_MIN - 40000 would
        // overflow int32.
        const auto rel = [](int64 v, int32 o) { return int32(std::clamp<int64>(v - o, 0, kSize)); };
        return {rel(r.left, origin.x), rel(r.top, origin.y), rel(r.right, origin.x), rel(r.bottom, origin.y)};
    }
};

// The one canonical box list of a pixel set: each row's runs, rows with equal runs that
// follow each other merged into one band.
std::vector<TQRRect> CanonicalBoxes(const TModel& m)
{
    std::vector<TQRRect> boxes;
    std::vector<std::pair<int, int>> previous;
    size_t bandStart = 0;
    for (int y = 0; y < kSize; ++y) {
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < kSize; ++x) {
            if (!m.At(x, y))
                continue;
            int end = x;
            while (end < kSize && m.At(end, y))
                ++end;
            runs.emplace_back(x, end);
            // The loop's ++x then skips end itself, which is known to be off or past the window.
            x = end;
        }
        if (!runs.empty() && runs == previous) {
            for (size_t i = bandStart; i < boxes.size(); ++i)
                ++boxes[i].bottom;
        } else {
            bandStart = boxes.size();
            for (const auto& [x1, x2] : runs)
                boxes.push_back({m.origin.x + x1, m.origin.y + y, m.origin.x + x2, m.origin.y + y + 1});
        }
        // Blank rows are remembered too, so equal rows on either side of a gap stay in separate
        // bands.
        previous = std::move(runs);
    }
    return boxes;
}

int32 BruteRectInRegion(const TModel& m, const TQRRect& r)
{
    const TQRRect c = m.Clip(r);
    int64 in = 0;
    for (int y = c.top; y < c.bottom; ++y)
        for (int x = c.left; x < c.right; ++x)
            in += m.At(x, y);
    // The area is that of the whole rect, not of its part in the window. A 10 x 10 rect with 40
    // pixels in the window, all set, counts 40 of 100 and is partly inside. An empty rect would
    // come out as outside, so the caller skips those.
    const int64 area = (int64(r.right) - r.left) * (int64(r.bottom) - r.top);
    return in == 0 ? kQRRectOutside : in == area ? kQRRectInside : kQRRectPartlyInside;
}

// The ASSERT macros return from this helper only, so callers have to test HasFatalFailure and stop
// themselves. rng is consumed by the probes, so the number of calls also shapes the random input
// that follows.
void ExpectMatchesModel(const TQRRegion& region, const TModel& m, std::mt19937& rng)
{
    const std::vector<TQRRect> expected = CanonicalBoxes(m);
    ASSERT_EQ(BoxesOf(region), expected);

    TQRRect extents = kQRZeroRect;
    if (!expected.empty()) {
        extents = kQRInvertedRect;
        for (const TQRRect& box : expected)
            extents.Union(box);
    }
    TQRRect bounds;
    region.GetBounds(bounds);
    ASSERT_EQ(bounds, extents);
    ASSERT_EQ(region.IsEmpty(), expected.empty());

    // The iterator tiles the set exactly, with no rect left stacked on an equal one.
    const std::vector<TQRRect> rects = IteratedRects(&region, nullptr);
    TModel tiled = {m.origin, {}};
    for (const TQRRect& r : rects) {
        const TQRRect c = m.Clip(r);
        TQRRect relative = r;
        relative.OffsetByNegative(m.origin);
        // Clipping changes nothing only if the rect lies wholly in the window, so this also keeps
        // the loop below within the bitmap.
        ASSERT_EQ(c, relative);
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x) {
                // A pixel already set means two rects overlap; the comparison of the bitmaps after
                // the loops finds missing ones.
                ASSERT_FALSE(tiled.At(x, y));
                tiled.bits[size_t(y * kSize + x)] = true;
            }
        for (const TQRRect& s : rects)
            ASSERT_FALSE(s.top == r.bottom && s.left == r.left && s.right == r.right);
    }
    ASSERT_EQ(tiled.bits, m.bits);

    std::uniform_int_distribution<int32> coord(-8, kSize + 8);
    for (int i = 0; i < 12; ++i) {
        TQRRect r = {coord(rng), coord(rng), coord(rng), coord(rng)};
        if (r.left > r.right)
            std::swap(r.left, r.right);
        if (r.top > r.bottom)
            std::swap(r.top, r.bottom);
        if (r.IsEmpty())
            continue;
        r.OffsetBy(m.origin);
        ASSERT_EQ(region.RectInRegion(r), BruteRectInRegion(m, r)) << testing::PrintToString(r);
    }
}

// A rect inside the window, empty now and then.
TQRRect RandomRect(std::mt19937& rng, const TQRPoint& origin)
{
    std::uniform_int_distribution<int32> coord(0, kSize);
    std::uniform_int_distribution<int32> extent(0, 24);
    TQRRect r;
    r.left = coord(rng);
    r.top = coord(rng);
    // Cut at the window's edge because Fill needs it; a left of 64 leaves a width of zero.
    r.right = std::min(kSize, r.left + extent(rng));
    r.bottom = std::min(kSize, r.top + extent(rng));
    r.OffsetBy(origin);
    return r;
}

struct TRegionAndModel {
    TQRRegion region;
    TModel model;
};

TRegionAndModel RandomRegion(std::mt19937& rng, const TQRPoint& origin)
{
    TRegionAndModel out = {{}, {origin, {}}};
    const int n = std::uniform_int_distribution<int>(0, 6)(rng);
    for (int i = 0; i < n; ++i) {
        const TQRRect r = RandomRect(rng, origin);
        out.region.UnionRect(r);
        out.model.Fill(r, true);
    }
    return out;
}

class QRRegionModel : public testing::TestWithParam<TQRPoint> {};

// Each step applies one random operation to the region and its equivalent to the bitmap, then
// compares the two in full. State carries over from step to step within a sequence, so an
// operation works on whatever band structure the earlier ones left. The seed comes from the
// origin, so a failing sequence repeats.
TEST_P(QRRegionModel, RandomSequencesMatchTheBitmap)
{
    std::mt19937 rng(uint32(GetParam().x) ^ uint32(GetParam().y));
    for (int sequence = 0; sequence < 40; ++sequence) {
        TQRRegion region;
        TModel m = {GetParam(), {}};
        for (int step = 0; step < 40; ++step) {
            const int op = std::uniform_int_distribution<int>(0, 10)(rng);
            SCOPED_TRACE(testing::Message() << "sequence " << sequence << " step " << step << " op " << op);
            switch (op) {
            case 0: {
                const TQRRect r = RandomRect(rng, m.origin);
                region.SetRect(r);
                m.bits.reset();
                m.Fill(r, true);
                break;
            }
            case 1:
            case 2: {
                const TQRRect r = RandomRect(rng, m.origin);
                region.UnionRect(r);
                m.Fill(r, true);
                break;
            }
            case 3:
            case 4: {
                const TRegionAndModel other = RandomRegion(rng, m.origin);
                region.Union(other.region);
                m.bits |= other.model.bits;
                break;
            }
            case 5:
            case 6: {
                const TRegionAndModel other = RandomRegion(rng, m.origin);
                region.Subtract(other.region);
                m.bits &= ~other.model.bits;
                break;
            }
            case 7: {
                // Reaching beyond the window on any side, or not at all.
                std::uniform_int_distribution<int32> coord(-20, kSize + 20);
                // The corners are not sorted, so left may exceed right. Such a rect has to empty
                // the region, and the clip mask stays all zero for it.
                TQRRect r = {coord(rng), coord(rng), coord(rng), coord(rng)};
                if (step % 5 == 0)
                    r = kQRHugeRect;
                else
                    r.OffsetBy(m.origin);
                region.IntersectRect(r);
                TModel clip = {m.origin, {}};
                if (!r.IsEmpty()) {
                    TQRRect inside = m.Clip(r);
                    inside.OffsetBy(m.origin);
                    clip.Fill(inside, true);
                }
                m.bits &= clip.bits;
                break;
            }
            case 8: {
                std::uniform_int_distribution<int32> d(-16, 16);
                const TQRPoint delta = {d(rng), d(rng)};
                region.Offset(delta.x, delta.y);
                // The window moves with the region, so the bits stay as they are. In 40 steps of
                // at most 16 the drift is at most 640, well short of the 10000 left to the int32
                // limits, so no pixel is cut off.
                m.origin = {m.origin.x + delta.x, m.origin.y + delta.y};
                break;
            }
            case 9:
                // Operations that must not change the set: a union with itself, where source and
                // target are one object, and a copy of a clone.
                if (step % 2)
                    region.Union(region);
                else
                    region = *region.Clone();
                break;
            case 10:
                if (step % 7 == 0) {
                    region.Subtract(region);
                    m.bits.reset();
                } else {
                    TQRRegion copy(region);
                    region = std::move(copy);
                }
                break;
            }
            ExpectMatchesModel(region, m, rng);
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

// 40000 and -70000 lie beyond 16 bits, and the last origin sits 10000 from two int32 limits.
INSTANTIATE_TEST_SUITE_P(Origins, QRRegionModel,
                         testing::Values(TQRPoint{0, 0}, TQRPoint{-40, -100}, TQRPoint{40000, -70000},
                                         TQRPoint{INT32_MAX - 10000, INT32_MIN + 10000}));

TEST(QRRegion, WorkedCases)
{
    EXPECT_EQ(BoxesOf(RegionOf({{0, 0, 10, 10}, {10, 0, 20, 10}})), (std::vector<TQRRect>{{0, 0, 20, 10}}));
    EXPECT_EQ(BoxesOf(RegionOf({{0, 0, 10, 10}, {0, 10, 10, 20}})), (std::vector<TQRRect>{{0, 0, 10, 20}}));

    TQRRegion holed = RegionOf({{0, 0, 20, 20}});
    holed.Subtract(RegionOf({{5, 5, 10, 10}}));
    // The hole's top and bottom split the square into bands 0 to 5, 5 to 10 and 10 to 20, and only
    // the middle one has two boxes.
    const std::vector<TQRRect> fourBoxes = {{0, 0, 20, 5}, {0, 5, 5, 10}, {10, 5, 20, 10}, {0, 10, 20, 20}};
    EXPECT_EQ(BoxesOf(holed), fourBoxes);
    EXPECT_EQ(holed.RectInRegion({0, 0, 5, 5}), kQRRectInside);
    EXPECT_EQ(holed.RectInRegion({4, 4, 6, 6}), kQRRectPartlyInside);
    EXPECT_EQ(holed.RectInRegion({6, 6, 9, 9}), kQRRectOutside);
    EXPECT_EQ(IteratedRects(&holed, nullptr), fourBoxes);

    const TQRRegion tall = RegionOf({{0, 0, 10, 10}, {20, 0, 30, 20}});
    // The right column ends at 20 but is cut at 10, where the left one stops, which makes three
    // boxes; the iterator joins its two pieces again.
    EXPECT_EQ(tall.BoxCount(), 3);
    EXPECT_EQ(IteratedRects(&tall, nullptr), (std::vector<TQRRect>{{0, 0, 10, 10}, {20, 0, 30, 20}}));

    TQRRegion unchanged = tall;
    unchanged.UnionRect({5, 5, 5, 50});
    EXPECT_EQ(BoxesOf(unchanged), BoxesOf(tall));
    unchanged.SetRect({5, 5, 5, 50});
    EXPECT_TRUE(unchanged.IsEmpty());
    TQRRect bounds;
    unchanged.GetBounds(bounds);
    EXPECT_EQ(bounds, kQRZeroRect);
}

// A part's rect less the one region in front of it: the cut's edges each before, on, inside,
// on or beyond the rect's edges, alone and with boxes of its own band and below it elsewhere.
TEST(QRRegion, OneRectLessEveryPlacementOfACut)
{
    std::mt19937 rng(7);
    const TQRRect part = {10, 10, 20, 20};
    const int32 edges[] = {5, 10, 15, 20, 25};
    for (int32 left : edges)
        for (int32 right : edges)
            for (int32 top : edges)
                for (int32 bottom : edges) {
                    if (left >= right || top >= bottom)
                        continue;
                    const TQRRect cut = {left, top, right, bottom};
                    for (bool others : {false, true}) {
                        SCOPED_TRACE(testing::Message() << testing::PrintToString(cut) << " others " << others);
                        TQRRegion front = RegionOf({cut});
                        TModel m = {{0, 0}, {}};
                        m.Fill(part, true);
                        m.Fill(cut, false);
                        if (others) {
                            // Neither rect touches the part: one shares the cut's band farther
                            // right, the other lies below. The expected result stays the same, but
                            // the subtraction has to step over them.
                            for (const TQRRect& r : {TQRRect{40, top, 50, bottom}, TQRRect{0, 30, 60, 40}}) {
                                front.UnionRect(r);
                                m.Fill(r, false);
                            }
                        }
                        TQRRegion region = RegionOf({part});
                        region.Subtract(front);
                        ExpectMatchesModel(region, m, rng);
                        if (testing::Test::HasFatalFailure())
                            return;
                    }
                }
}

// One rect less regions of many boxes in many bands, some beside the rect or above it.
TEST(QRRegion, OneRectLessRandomRegions)
{
    std::mt19937 rng(11);
    for (int i = 0; i < 3000; ++i) {
        const TQRPoint origin = {0, 0};
        TQRRect part = RandomRect(rng, origin);
        // The subject here is a minuend of exactly one box, so an empty rect gives way to a fixed
        // one.
        if (part.IsEmpty())
            part = {8, 8, 40, 40};
        TRegionAndModel front = RandomRegion(rng, origin);
        for (int extra = i % 4; extra > 0; --extra) {
            const TQRRect r = RandomRect(rng, origin);
            front.region.UnionRect(r);
            front.model.Fill(r, true);
        }
        SCOPED_TRACE(testing::Message() << "case " << i << " " << testing::PrintToString(part));
        TModel m = {origin, {}};
        m.Fill(part, true);
        m.bits &= ~front.model.bits;
        TQRRegion region = RegionOf({part});
        region.Subtract(front.region);
        ExpectMatchesModel(region, m, rng);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

// One rect less rows of one-pixel holes, each row a band of the other's: results of about as
// many boxes as fit without an allocation, one more, and bands that fit only once they merge
// (the second row's extra hole lies beside the rect).
TEST(QRRegion, OneRectLessRowsOfHoles)
{
    struct TCase {
        TQRRect part;
        std::vector<int> holesPerRow; // row i spans y 4i to 4i + 4
        bool besideInSecondRow;
        int boxes;
    };
    // n holes inside the part leave n + 1 boxes in a band, and equal neighbouring bands merge. In
    // the last case the part starts at y 2 and ends at 14, so its bands are 2 to 4 with 7 boxes, 4
    // to 8 with 1, 8 to 12 with 7 and 12 to 14 with 1, which makes 16.
    const TCase cases[] = {
        {{0, 0, 60, 4}, {14}, false, 15},
        {{0, 0, 60, 4}, {15}, false, 16},
        {{0, 0, 60, 4}, {16}, false, 17},
        {{0, 0, 60, 8}, {7, 7}, true, 8},
        {{0, 0, 60, 8}, {15, 15}, true, 16},
        {{0, 0, 60, 8}, {16, 16}, true, 17},
        {{0, 0, 60, 8}, {7, 8}, false, 8 + 9},
        {{0, 0, 60, 12}, {0, 14}, false, 1 + 15 + 1},
        {{0, 0, 60, 12}, {0, 13}, false, 1 + 14 + 1},
        {{0, 2, 60, 14}, {6, 0, 6}, false, 7 + 1 + 7 + 1},
    };
    std::mt19937 rng(5);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.part) << " rows " << c.holesPerRow.size()
                                        << " first " << c.holesPerRow[0]);
        TQRRegion front;
        TModel m = {{0, 0}, {}};
        m.Fill(c.part, true);
        for (size_t row = 0; row < c.holesPerRow.size(); ++row) {
            const int32 top = int32(row) * 4;
            for (int32 i = 0; i < c.holesPerRow[row]; ++i) {
                const TQRRect hole = {1 + 3 * i, top, 2 + 3 * i, top + 4};
                front.UnionRect(hole);
                m.Fill(hole, false);
            }
            // Without this hole, equal first and second rows would already be one band in front.
            // It keeps them apart there, and since x 62 lies beyond the part, the result's bands
            // come out equal and have to merge.
            if (row == 1 && c.besideInSecondRow)
                front.UnionRect({62, top, 63, top + 4});
        }
        TQRRegion region = RegionOf({c.part});
        region.Subtract(front);
        EXPECT_EQ(region.BoxCount(), c.boxes);
        ExpectMatchesModel(region, m, rng);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

// More boxes than the iterator holds without an allocation: a column that runs through every
// band comes out once, merged, and each band's own box after it.
TEST(QRRegion, IteratorOverManyBoxes)
{
    constexpr int32 kBands = 12;
    TQRRegion comb;
    std::vector<TQRRect> expected = {{0, 0, 2, 2 * kBands}};
    for (int32 i = 0; i < kBands; ++i) {
        comb.UnionRect({0, 2 * i, 2, 2 * i + 2});
        comb.UnionRect({10 + i, 2 * i, 11 + i, 2 * i + 2});
        expected.push_back({10 + i, 2 * i, 11 + i, 2 * i + 2});
    }
    ASSERT_EQ(comb.BoxCount(), 2 * kBands);
    EXPECT_EQ(IteratedRects(&comb, nullptr), expected);
    // Walked again from the start, over the flags the first walk set.
    TQRRegionIterator it(&comb, nullptr);
    for (int32 pass = 0; pass < 2; ++pass) {
        std::vector<TQRRect> rects;
        for (const TQRRect* r = it.First(); it.More(); r = it.Next())
            rects.push_back(*r);
        EXPECT_EQ(rects, expected) << "pass " << pass;
    }
}

TEST(QRRegion, IteratorWithoutARegion)
{
    const TQRRect fallback = {1, 2, 3, 4};
    EXPECT_EQ(IteratedRects(nullptr, &fallback), (std::vector<TQRRect>{fallback}));
    EXPECT_TRUE(IteratedRects(nullptr, nullptr).empty());
    // The fallback stands in for a missing region only, not for an empty one.
    const TQRRegion empty;
    EXPECT_TRUE(IteratedRects(&empty, &fallback).empty());

    TQRRegionIterator it(nullptr, &fallback);
    EXPECT_TRUE(it.More());
    // More is not a plain query here: the first call uses up the fallback, and Reset brings it
    // back.
    EXPECT_FALSE(it.More());
    EXPECT_EQ(it.Next(), nullptr);
    it.Reset();
    EXPECT_TRUE(it.More());
}

TEST(QRRegion, ExtremeCoordinates)
{
    TQRRegion huge;
    huge.SetRect(kQRHugeRect);
    huge.Subtract(RegionOf({{-5, -5, 5, 5}}));
    EXPECT_EQ(BoxesOf(huge), (std::vector<TQRRect>{{INT32_MIN, INT32_MIN, INT32_MAX, -5},
                                                   {INT32_MIN, -5, -5, 5},
                                                   {5, -5, INT32_MAX, 5},
                                                   {INT32_MIN, 5, INT32_MAX, INT32_MAX}}));
    EXPECT_EQ(huge.RectInRegion({100000, 100000, 200000, 200000}), kQRRectInside);
    EXPECT_EQ(huge.RectInRegion({-6, -6, 0, 0}), kQRRectPartlyInside);

    // The software port's clip without a target meets an ordinary rect.
    TQRRegion clip;
    clip.SetRect({INT32_MIN + 1, INT32_MIN + 1, INT32_MAX, INT32_MAX});
    clip.IntersectRect({-70000, 40000, 70000, 90000});
    EXPECT_EQ(BoxesOf(clip), (std::vector<TQRRect>{{-70000, 40000, 70000, 90000}}));
}

TEST(QRRegion, OffsetCutsWhatLeavesTheRange)
{
    TQRRegion region = RegionOf({{0, 0, 10, 10}, {20, 5, 30, 15}});
    // The right edge 30 would land at INT32_MAX + 5 and is cut to INT32_MAX, while the edges from
    // 0 to 20 still fit. The box that started at 20 keeps 5 of its 10 columns.
    region.Offset(INT32_MAX - 25, 0);
    EXPECT_EQ(BoxesOf(region), (std::vector<TQRRect>{{INT32_MAX - 25, 0, INT32_MAX - 15, 5},
                                                     {INT32_MAX - 25, 5, INT32_MAX - 15, 10},
                                                     {INT32_MAX - 5, 5, INT32_MAX, 10},
                                                     {INT32_MAX - 5, 10, INT32_MAX, 15}}));
    // The second box leaves, and the two bands of what is left become one.
    region.Offset(20, 0);
    EXPECT_EQ(BoxesOf(region), (std::vector<TQRRect>{{INT32_MAX - 5, 0, INT32_MAX, 10}}));
    TQRRect bounds;
    region.GetBounds(bounds);
    EXPECT_EQ(bounds, (TQRRect{INT32_MAX - 5, 0, INT32_MAX, 10}));

    // y 0 moves exactly onto INT32_MIN, so nothing is lost yet; 20 rows further up, all 10 rows
    // are out of range.
    region.Offset(0, INT32_MIN);
    EXPECT_EQ(BoxesOf(region), (std::vector<TQRRect>{{INT32_MAX - 5, INT32_MIN, INT32_MAX, INT32_MIN + 10}}));
    region.Offset(0, -20);
    EXPECT_TRUE(region.IsEmpty());
}

// Small box arrays that regions drop are handed to the regions made next: however a region
// got its array (a copy, a rect, a band walk, a result that outgrew a small array or shrank
// back into one), no two regions ever share one.
TEST(QRRegion, RegionsMadeFromDroppedArraysKeepTheirOwnBoxes)
{
    {
        // The scope drops 40 two-box arrays before the regions below are made, so that there are
        // arrays to reuse.
        std::vector<TQRRegion> dropped;
        for (int32 i = 0; i < 40; ++i)
            dropped.push_back(RegionOf({{i, 0, i + 5, 5}, {i, 10, i + 3, 12}}));
    }
    const TQRRegion frame = [] {
        TQRRegion r = RegionOf({{0, 0, 20, 20}});
        r.Subtract(RegionOf({{5, 5, 15, 15}}));
        return r;
    }();
    std::vector<TQRRegion> made;
    for (int32 i = 0; i < 8; ++i) {
        made.push_back(RegionOf({{i, i, i + 10, i + 10}}));
        made.push_back(frame);
        TQRRegion cut = frame;
        cut.IntersectRect({0, 0, 20, 5 + i});
        made.push_back(std::move(cut));
        // Grows to six separate boxes on a diagonal, then is cut back to between two and four: at
        // i = 0 the clip to 7 keeps those at 0 and 4, at i = 7 the clip to 14 keeps those at 0, 4,
        // 8 and 12.
        TQRRegion grown = RegionOf({{0, 0, 2, 2}});
        for (int32 k = 1; k < 6; ++k)
            grown.UnionRect({4 * k, 4 * k, 4 * k + 2, 4 * k + 2});
        grown.IntersectRect({0, 0, 7 + i, 7 + i});
        made.push_back(std::move(grown));
        TQRRegion set;
        set.SetRect({-i, -i, 1, 1});
        made.push_back(std::move(set));
    }
    // Taken before the first change, so a later difference points to another region writing to the
    // same array.
    std::vector<std::vector<TQRRect>> expected;
    for (const TQRRegion& r : made)
        expected.push_back(BoxesOf(r));
    for (size_t changed = 0; changed < made.size(); ++changed) {
        made[changed].Offset(100, 100);
        made[changed].UnionRect({500, 500, 501, 501});
        // Only later regions are compared, as the earlier ones have been changed and emptied by
        // now. The arrays those dropped may be taken up by the next UnionRect.
        for (size_t other = changed + 1; other < made.size(); ++other)
            ASSERT_EQ(BoxesOf(made[other]), expected[other]) << changed << " changed " << other;
        made[changed].SetEmpty();
    }
}

// Arrays that regions drop are kept for reuse, yet count as freed for the memory manager:
// freeing one again is reported and frees nothing, and a thread's kept arrays are freed as
// it ends.
TEST(QRRegion, DroppedArraysCountAsFreed)
{
    if (QRMemMgr::kDirect)
        GTEST_SKIP() << "the memory manager goes straight to malloc";
    TQRRegion dropped = RegionOf({{0, 0, 4, 4}});
    // Kept past SetEmpty on purpose, to pass Free an array that has already been dropped.
    auto* boxes = const_cast<TQRRect*>(dropped.Boxes());
    dropped.SetEmpty();
    QRMemMgr::FailAllocation(1);
    EXPECT_THROW(QRMemMgr::Allocate(8), TQRException);
    QRMemMgr::Free(boxes);
    EXPECT_EQ(QRMemMgr::GetLastError(), kQRErrAlreadyFree);
    // Had the second Free put the array up for reuse once more, these two regions could end up
    // with the same one.
    const TQRRegion first = RegionOf({{1, 1, 2, 2}});
    const TQRRegion second = RegionOf({{5, 5, 6, 6}});
    EXPECT_NE(first.Boxes(), second.Boxes());
    EXPECT_EQ(BoxesOf(first), (std::vector<TQRRect>{{1, 1, 2, 2}}));
    EXPECT_EQ(BoxesOf(second), (std::vector<TQRRect>{{5, 5, 6, 6}}));

    // Quarantined once its thread has ended, the array reads the freed pattern.
    const TQRRect* kept = nullptr;
    // The region is a temporary that dies inside the thread, and join makes sure the thread's kept
    // arrays have been freed before the pointer is read.
    std::thread([&] { kept = RegionOf({{0, 0, 4, 4}}).Boxes(); }).join();
    uint32 word = 0;
    std::memcpy(&word, kept, sizeof(word));
    EXPECT_EQ(word, QRMemMgr::kFreedPattern);
}

TEST(QRRegion, FailedAllocationLeavesTheRegionAsItWas)
{
    // Each box of the subtrahend sits in its own band and splits the minuend in two, so
    // the result outgrows its first array.
    TQRRegion holes;
    for (int32 i = 0; i < 8; ++i)
        holes.UnionRect({10, i * 4, 12, i * 4 + 2});
    const TQRRegion original = RegionOf({{0, 0, 20, 40}});
    for (uint32 nth : {1u, 2u}) {
        // Copied before the failure is armed, so the count starts with the allocations Subtract
        // makes itself.
        TQRRegion region = original;
        QRMemMgr::FailAllocation(nth);
        try {
            region.Subtract(holes);
            ADD_FAILURE() << "no exception at allocation " << nth;
        } catch (const TQRException& e) {
            EXPECT_EQ(e.GetCode(), kQRErrNoMemory);
        }
        QRMemMgr::FailAllocation(0);
        EXPECT_EQ(BoxesOf(region), BoxesOf(original));
        region.Subtract(holes);
        // Eight bands with a hole give two boxes each, the seven gaps between holes one each, and
        // the rows from 30 to 40 the last one; the first hole starts at y 0, so nothing lies above
        // it.
        EXPECT_EQ(region.BoxCount(), 1 + 8 * 2 + 7);
    }

    // One rect less a few holes: a result of more boxes than the rect's array holds.
    const TQRRegion few = RegionOf({{10, 0, 12, 2}, {10, 4, 12, 6}, {10, 8, 12, 10}});
    TQRRegion cut = RegionOf({{0, 0, 20, 40}});
    QRMemMgr::FailAllocation(1);
    EXPECT_THROW(cut.Subtract(few), TQRException);
    QRMemMgr::FailAllocation(0);
    EXPECT_EQ(BoxesOf(cut), BoxesOf(original));
    cut.Subtract(few);
    // Three bands with a hole give two boxes each, and the rows 2 to 4, 6 to 8 and 10 to 40 one
    // each, 9 in all.
    EXPECT_EQ(cut.BoxCount(), 3 * 2 + 3);

    // A copy into a region whose array is too small.
    TQRRegion small = original;
    // The assignment has to get room for eight boxes before it lets go of the one it has.
    QRMemMgr::FailAllocation(1);
    EXPECT_THROW(small = holes, TQRException);
    QRMemMgr::FailAllocation(0);
    EXPECT_EQ(BoxesOf(small), BoxesOf(original));
}

} // namespace
