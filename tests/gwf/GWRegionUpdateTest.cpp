// A window recomputes its parts' regions only over the area that a move, an addition, a removal,
// a restacking, a show or a hide changed; every part's regions must then be what a recomputation
// of the whole tree makes.
#include "GWNodePart.h"
#include "GWTestWindow.h"
#include "QRRegion.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace GWTest;

namespace {

// A part drawn over its parent's whole visible rect, wherever its bounds are.
class TUnclippedLeaf final : public TGWLeafPart {
public:
    // The leaf's regions can reach beyond its node, so a change there can't be confined to the
    // node's own rect.
    bool ClipsToParent() override { return false; }
};

// Each part's exposed and drawing boxes in tree order; "none" for a region not made.
using TRegionList = std::vector<std::vector<TQRRect>>;

void AddBoxes(const TQRRegion* region, TRegionList& out)
{
    if (!region) {
        // The box of -1s keeps a missing region apart from an empty one, which gives a list with
        // no boxes.
        out.push_back({{-1, -1, -1, -1}});
        return;
    }
    // The boxes are copied, because the next update may replace the region they belong to.
    out.emplace_back(region->Boxes(), region->Boxes() + region->BoxCount());
}

// Each part adds two entries, exposed and then drawing, before its children add theirs. In a
// failure message, region 5 is therefore the drawing region of the third part in tree order.
void CollectRegions(TGWLeafPart& part, TRegionList& out)
{
    AddBoxes(part.GetExposedRegion(), out);
    AddBoxes(part.GetDrawingRegion(), out);
    if (TGWNodePart* node = dynamic_cast<TGWNodePart*>(&part))
        for (uint32 i = 0; i < node->GetChildCount(); ++i)
            CollectRegions(*node->GetChildAt(i), out);
}

class GWRegionUpdateTest : public TWindowTest {
protected:
    // Nested nodes, opaque and exposure-only parts, a node that makes its own regions before its
    // children's, a part that does not clip to its node, and a part on top of everything; the
    // regions made once for the whole tree.
    void BuildScene()
    {
        // Bounds are relative to the parent. The overlaps give changes something to disturb: right
        // covers left from 100 to 150 both ways, top covers part of left and inner, and corner
        // touches nothing.
        left = Add<TGWNodePart>(*fWindow.Get(), {10, 10, 150, 150});
        opaqueLeaf = Add(*left.Get(), {0, 0, 60, 60});
        opaqueLeaf->SetOpaque(true);
        exposureLeaf = Add(*left.Get(), {40, 40, 100, 100});
        exposureLeaf->SetRegionMode(kGWRegionExposure);
        inner = Add<TGWNodePart>(*left.Get(), {70, 0, 140, 70});
        innerLeaf = Add(*inner.Get(), {5, 5, 30, 30});
        innerLeaf->SetOpaque(true);
        right = Add<TGWNodePart>(*fWindow.Get(), {100, 100, 300, 220});
        // This node makes its own regions before its children's, unlike left and inner, which keep
        // the default.
        right->SetChildrenFirst(false);
        right->SetOpaque(true);
        rightLeaf = Add(*right.Get(), {0, 0, 50, 50});
        rightLeaf->SetOpaque(true);
        unclipped = Add<TUnclippedLeaf>(*right.Get(), {20, 20, 40, 40});
        sibling = Add(*fWindow.Get(), {200, 20, 260, 80});
        sibling->SetOpaque(true);
        corner = Add(*fWindow.Get(), {0, 200, 40, 240});
        // Added last, so it lies in front of everything added before it.
        top = Add(*fWindow.Get(), {120, 60, 160, 100});
        top->SetOpaque(true);
        // All regions are made afresh here, so the only thing pending at the next update is the
        // change under test.
        fWindow->SetRegionsDirty();
        fWindow->UpdateRegions();
    }

    // The regions as the update that follows the changes leaves them, and as a recomputation of
    // the whole tree makes them.
    void ExpectRegionsOfAWholeRecomputation(const std::string& name)
    {
        SCOPED_TRACE(name);
        // Handles just what the change left pending. It must come before SetRegionsDirty, which
        // would turn it into a whole recomputation and leave nothing to compare.
        fWindow->UpdateRegions();
        TRegionList updated;
        CollectRegions(*fWindow.Get(), updated);
        fWindow->SetRegionsDirty();
        fWindow->UpdateRegions();
        TRegionList whole;
        CollectRegions(*fWindow.Get(), whole);
        // The loop indexes both lists by one counter, so their sizes must agree. A failure here
        // leaves only this helper, and the caller still takes the scene apart.
        ASSERT_EQ(updated.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i)
            EXPECT_EQ(updated[i], whole[i]) << "region " << i;
    }

    // These references keep a part alive while a case has it out of the tree. BuildScene replaces
    // them for each case.
    TQRCountedPtr<TGWNodePart> left;
    TQRCountedPtr<TGWLeafPart> opaqueLeaf;
    TQRCountedPtr<TGWLeafPart> exposureLeaf;
    TQRCountedPtr<TGWNodePart> inner;
    TQRCountedPtr<TGWLeafPart> innerLeaf;
    TQRCountedPtr<TGWNodePart> right;
    TQRCountedPtr<TGWLeafPart> rightLeaf;
    TQRCountedPtr<TUnclippedLeaf> unclipped;
    TQRCountedPtr<TGWLeafPart> sibling;
    TQRCountedPtr<TGWLeafPart> corner;
    TQRCountedPtr<TGWLeafPart> top;
};

} // namespace

// Each case starts from a new scene, makes one change and compares the partial update with a whole
// one. A change may leave its last step without an update, since the comparison begins with one.
TEST_F(GWRegionUpdateTest, KeptRegionsAreThoseOfAWholeRecomputation)
{
    struct TCase {
        const char* name;
        std::function<void()> change;
    };
    // The lambdas capture the fixture and not the parts, because the table is built before the
    // first scene exists and the part pointers change with each scene.
    const TCase cases[] = {
        {"a leaf moved within its node", [this] { exposureLeaf->MoveTo({50, 30}, true, false); }},
        {"a node moved with its children", [this] { left->MoveTo({30, 20}, true, false); }},
        {"a node narrowed, clipping its children",
         [this] { left->SetBounds({10, 10, 80, 80}, true, false); }},
        {"the part on top moved in steps over the others",
         [this] {
             // Step 0 is the place where top already stands; the last step is at (20, 135).
             // Updating after each move makes every step build on regions that were themselves
             // partly kept, so an error would carry on to the end.
             for (int32 step = 0; step < 6; ++step) {
                 top->MoveTo({120 - 20 * step, 60 + 15 * step}, true, false);
                 fWindow->UpdateRegions();
             }
         }},
        {"a sibling above moved off the parts it covered",
         [this] { sibling->MoveTo({200, 150}, true, false); }},
        {"two moves before one update",
         [this] {
             // The two parts lie in different places and no update runs between the moves, so one
             // update has to cover both changed areas.
             innerLeaf->MoveTo({30, 30}, true, false);
             top->MoveTo({0, 0}, true, false);
         }},
        {"many scattered parts moved before one update",
         [this] {
             // Forty parts of 4 by 4 pixels in ten columns and four rows, 19 and 29 pixels apart;
             // number 23 stands at (57, 58). The last one ends at (175, 91), inside the 200 by 120
             // of right.
             std::vector<TQRCountedPtr<TGWLeafPart>> dots;
             for (int32 i = 0; i < 40; ++i)
                 dots.push_back(Add(*right.Get(), {(i % 10) * 19, (i / 10) * 29, (i % 10) * 19 + 4, (i / 10) * 29 + 4}));
             // Settles the additions first, so the next update sees only the moves.
             fWindow->UpdateRegions();
             for (int32 i = 0; i < 40; ++i)
                 dots[size_t(i)]->MoveTo({(i % 10) * 19 + 2, (i / 10) * 29 + 2}, true, false);
         }},
        {"a part hidden, moved while hidden, shown again",
         [this] {
             // The updates in between matter: the part's old place is given up while it is hidden,
             // and showing it must claim the new place, not the one it was hidden at.
             opaqueLeaf->SetShown(false, false);
             fWindow->UpdateRegions();
             opaqueLeaf->MoveTo({20, 70}, true, false);
             fWindow->UpdateRegions();
             opaqueLeaf->SetShown(true, false);
         }},
        {"a node hidden, moved while hidden, shown again",
         [this] {
             // The same with a child inside. At (0, 80) the node's last 10 rows fall below the 140
             // of left, so it comes back clipped.
             inner->SetShown(false, false);
             fWindow->UpdateRegions();
             inner->MoveTo({0, 80}, true, false);
             fWindow->UpdateRegions();
             inner->SetShown(true, false);
         }},
        {"a part re-parented under another node",
         [this] {
             // The leaf is still a child of left at this point, so the change concerns both the
             // node it leaves and the one it joins.
             right->AddChild(exposureLeaf.Get());
             fWindow->UpdateRegions();
             exposureLeaf->MoveTo({100, 10}, true, false);
         }},
        {"a part taken out and put back below its siblings",
         [this] {
             left->RemoveChild(opaqueLeaf.Get());
             fWindow->UpdateRegions();
             // The second argument is the node itself and not one of its children, which puts the
             // leaf below its siblings.
             left->InsertChild(opaqueLeaf.Get(), left.Get());
         }},
        {"a part brought to the front of its node",
         [this] { left->MoveChild(opaqueLeaf.Get(), true); }},
        {"a node moved partly, then wholly, out of the window and back",
         [this] {
             // At -100 a corner of 40 by 40 is still in the window, at -400 nothing is. Coming
             // back, the node and its children have to regain regions they had lost entirely.
             left->MoveTo({-100, -100}, true, false);
             fWindow->UpdateRegions();
             left->MoveTo({-400, -400}, true, false);
             fWindow->UpdateRegions();
             left->MoveTo({15, 15}, true, false);
         }},
        {"a part that does not clip moved within its node",
         [this] { unclipped->MoveTo({60, 60}, true, false); }},
        {"a region mode changed, then a part far from it moved",
         [this] {
             // The mode changes what the leaf claims without moving anything. An update confined
             // to the area of corner's move would miss it.
             opaqueLeaf->SetRegionMode(kGWRegionNone);
             corner->MoveTo({0, 190}, true, false);
         }},
        {"a node's order of claims changed, then a part far from it moved",
         [this] {
             // Swapping the order between the node and its children also moves nothing, so it too
             // must reach beyond corner's area.
             right->SetChildrenFirst(true);
             corner->MoveTo({0, 190}, true, false);
         }},
        {"the window hidden and shown, then a part moved",
         [this] {
             // The regions are remade while the platform window is hidden, and nothing marks them
             // dirty after it is shown. The update after top's move must still end with the
             // regions of a visible window.
             fWindow->GetPlatformWindow()->Show(false, false);
             fWindow->SetRegionsDirty();
             fWindow->UpdateRegions();
             fWindow->GetPlatformWindow()->Show(true, false);
             top->MoveTo({0, 0}, true, false);
         }},
    };
    for (const TCase& c : cases) {
        BuildScene();
        c.change();
        ExpectRegionsOfAWholeRecomputation(c.name);
        // The list type is spelled out because the pointers are of two types, node and leaf, from
        // which none could be deduced. The remaining parts go with left and right.
        for (TGWLeafPart* part :
             std::initializer_list<TGWLeafPart*>{left.Get(), right.Get(), sibling.Get(), corner.Get(), top.Get()}) {
            fWindow->RemoveChild(part);
            // Nodes and their children hold each other.
            part->Detach();
        }
    }
}

TEST_F(GWRegionUpdateTest, AMoveLeavesTheRegionsOfPartsAwayFromItAsTheyWere)
{
    BuildScene();
    // The addresses of the boxes are compared, not their contents: the same address means that the
    // region was kept. After an update they may point to freed boxes, so they must not be read
    // through.
    const TQRRect* cornerBoxes = corner->GetExposedRegion()->Boxes();
    const TQRRect* rightBoxes = rightLeaf->GetDrawingRegion()->Boxes();
    const TQRRect* leftBoxes = left->GetExposedRegion()->Boxes();
    // Old and new place together span 120 to 164 across and 60 to 100 down. That meets left, which
    // reaches to 150, but only touches rightLeaf, which starts at 100 down.
    top->MoveTo({124, 60}, true, false);
    fWindow->UpdateRegions();
    EXPECT_EQ(corner->GetExposedRegion()->Boxes(), cornerBoxes);
    EXPECT_EQ(rightLeaf->GetDrawingRegion()->Boxes(), rightBoxes);
    // Under the part on top, before and after the move: made again.
    EXPECT_NE(left->GetExposedRegion()->Boxes(), leftBoxes);
    // A change of what a part claims reaches every par
    opaqueLeaf->SetRegionMode(kGWRegionNone);
    fWindow->UpdateRegions();
    // The leaf whose mode changed is nowhere near corner, so a new address here shows that the
    // update was not confined to an area.
    EXPECT_NE(corner->GetExposedRegion()->Boxes(), cornerBoxes);
}
