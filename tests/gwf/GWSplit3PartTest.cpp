// The three-band split: the bands of both orientations, their edge bindings, and where added
// children go.
#include "GWDocumentTestSupport.h"
#include "GWEdgeBinding.h"
#include "GWLeafPart.h"
#include "GWSplit3Part.h"

#include <gtest/gtest.h>

namespace {

using GWTest::NewCounted;

// Tests the band arithmetic first on its own and then through a laid-out part. The first test
// hands GWSplit3Bands an orientation, an area and a middle thickness and compares the three
// rectangles it fills in. The second builds a parent, a split and three band nodes, sets
// orientation, thickness and bands before calling Layout, then reads the results back from the
// bands. The same tree then takes leaves through the split's own child methods.
TEST(GWSplit3PartTest, BandsByOrientationAndThickness)
{
    struct TCase {
        int32 orientation;
        TQRRect area;
        int32 middle;
        TQRRect first, centre, last;
    } cases[] = {
        {kGWSplit3Horizontal, {0, 0, 200, 100}, 20, {0, 0, 200, 40}, {0, 40, 200, 60}, {0, 60, 200, 100}},
        // An odd remainder goes to the middle.
        {kGWSplit3Horizontal, {10, 5, 110, 106}, 20, {10, 5, 110, 45}, {10, 45, 110, 66}, {10, 66, 110, 106}},
        {kGWSplit3Vertical, {0, 0, 300, 80}, 100, {0, 0, 100, 80}, {100, 0, 200, 80}, {200, 0, 300, 80}},
        {kGWSplit3Vertical, {0, 0, 300, 80}, 0, {0, 0, 150, 80}, {150, 0, 150, 80}, {150, 0, 300, 80}},
        // A middle thicker than the area takes it all.
        {kGWSplit3Horizontal, {0, 0, 50, 30}, 90, {0, 0, 50, 0}, {0, 0, 50, 30}, {0, 30, 50, 30}},
    };
    for (const TCase& c : cases) {
        TQRRect bands[3];
        // The outer bands share equally what the middle leaves: a height of 101 with a middle of
        // 20 leaves 81, so each outer band gets 40 and the middle grows to 21, from 45 to 66.
        GWSplit3Bands(c.orientation, c.area, c.middle, bands);
        EXPECT_EQ(bands[0], c.first) << "orientation " << c.orientation << " middle " << c.middle;
        EXPECT_EQ(bands[1], c.centre) << "orientation " << c.orientation << " middle " << c.middle;
        EXPECT_EQ(bands[2], c.last) << "orientation " << c.orientation << " middle " << c.middle;
    }
}

TEST(GWSplit3PartTest, LayoutTakesTheParentAndBindsTheBands)
{
    TQRCountedPtr<TGWNodePart> parent = NewCounted<TGWNodePart>();
    parent->SetBounds({0, 0, 120, 90}, false, false);
    TQRCountedPtr<TGWSplit3Part> split = NewCounted<TGWSplit3Part>();
    parent->AddChild(split.Get());
    split->SetOrientation(kGWSplit3Horizontal);
    split->SetMiddleThickness(30);
    TQRCountedPtr<TGWNodePart> bands[3];
    for (int32 i = 0; i < 3; ++i) {
        bands[i] = NewCounted<TGWNodePart>();
        split->SetBand(i, bands[i].Get());
    }
    // The split was given no bounds of its own, so the 120 by 90 expected below can only come from
    // the parent.
    split->Layout();
    TQRRect bounds;
    split->GetBoundsToParent(bounds);
    EXPECT_EQ(bounds, (TQRRect{0, 0, 120, 90}));
    const TQRRect expected[3] = {{0, 0, 120, 30}, {0, 30, 120, 60}, {0, 60, 120, 90}};
    // Read as left, top, right, bottom, each band is bound to just the outer edges it touches; the
    // middle one has only left and right.
    const TGWEdgeBinding bindings[3] = {{true, true, true, false}, {true, false, true, false}, {true, false, true, true}};
    for (int32 i = 0; i < 3; ++i) {
        bands[i]->GetBoundsToParent(bounds);
        EXPECT_EQ(bounds, expected[i]) << "band " << i;
        EXPECT_TRUE(bands[i]->GetEdgeBinding() == bindings[i]) << "band " << i;
    }

    TQRCountedPtr<TGWLeafPart> child = NewCounted<TGWLeafPart>();
    split->AddChild(child.Get());
    EXPECT_EQ(child->GetParent(), bands[1].Get()) << "added children go to the middle";
    TQRCountedPtr<TGWLeafPart> inserted = NewCounted<TGWLeafPart>();
    // The reference child sits in the middle band, not directly under the split.
    split->InsertChild(inserted.Get(), child.Get());
    EXPECT_EQ(inserted->GetParent(), bands[1].Get());
    TQRCountedPtr<TGWLeafPart> last = NewCounted<TGWLeafPart>();
    EXPECT_TRUE(split->AddChildTo(2, last.Get()));
    EXPECT_EQ(last->GetParent(), bands[2].Get());
    // Band indexes run from 0 to 2, so 3 is refused.
    EXPECT_FALSE(split->AddChildTo(3, last.Get()));
    // Only the bands count as the split's children; the three leaves are one level deeper.
    EXPECT_EQ(split->GetChildCount(), 3u);
    parent->Detach();
}

} // namespace
