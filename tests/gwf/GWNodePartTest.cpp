/*
 * Checks how a node keeps, searches, draws, lays out and releases its children, by building small
 * trees of parts under a test window and comparing what happens with exact lists, rectangles and
 * pixels. The parts are mostly probes: they pass messages and drawing on to the real node or leaf
 * class, but note what reached them, so a test can ask who was told and how often. Children are
 * listed from bottom to top, and many checks depend on that order. Failures are provoked inside a
 * wrapper that turns a thrown error into its code. One counter of live probes is shared by the
 * tests, so it is compared with an earlier reading.
 */
#include "GWMessages.h"
#include "GWNodePart.h"
#include "GWTabBehavior.h"
#include "GWTestWindow.h"
#include "QRException.h"
#include "QRMemMgr.h"
#include "QRPlatformEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace GWTest;

namespace {

// Stands outside the template because a static member would exist once for each base class, and
// nodes and leaves must be counted together.
int32 gLiveParts = 0;

// A node or leaf that records the messages it gets, the clicks offered to it, its focus and
// how often it is drawn, and fills its bounds with its colour.
template <class TBase>
class TProbe : public TBase {
public:
    TProbe() { ++gLiveParts; }
    ~TProbe() override { --gLiveParts; }

    // The type is noted before the base class runs, so the log holds a message whatever the base
    // class answers.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        messages.push_back(type);
        return TBase::HandleMessage(type, sender, data);
    }
    // Claims the click without asking the base class, so the counters of two overlapping probes
    // show which of them the search reached first.
    int32 TakeClick(const TQRPoint&, uint32) override
    {
        ++clicks;
        return kGWClickTaken;
    }
    // Notes the change instead of passing it on; the list then reads as a history, true for each
    // gain and false for each loss.
    void ShowFocus(bool show) override { focus.push_back(show); }
    void Draw(TQRPort& port, const TQRRect& area) override
    {
        // Counted even without a colour, so a test can tell an undrawn part from one that merely
        // left no pixels.
        ++draws;
        TQRRect bounds;
        // The base class depends on the template parameter, so without "this->" the compiler would
        // not look for the name there.
        this->GetBounds(bounds);
        if (color)
            port.FillRect(bounds, *color);
        // Comes after the fill; the other way round, the fill would cover what the base class
        // draws.
        TBase::Draw(port, area);
    }

    std::vector<int32> messages;
    std::vector<bool> focus;
    int32 clicks = 0;
    int32 draws = 0;
    // Not owned: it must point to something that outlives the part, such as the constants below.
    // Null means no fill.
    const TQRRGB48* color = nullptr;
};
using TLeaf = TProbe<TGWLeafPart>;
using TNode = TProbe<TGWNodePart>;

// Channels have 16 bits here, while the pixels read back have 8: this red is compared as 0xFF0000
// and the blue as 0x0000FF.
constexpr TQRRGB48 kRed = {0xFFFF, 0, 0};
constexpr TQRRGB48 kBlue = {0, 0, 0xFFFF};

// Gives a count and not a yes or no, so a part that is told twice fails a check for 1.
int32 Removed(const std::vector<int32>& messages)
{
    return int32(std::count(messages.begin(), messages.end(), int32(kGWMsgRemoved)));
}

// Returns 0 when nothing is thrown, so comparing with an error code also fails if the call wrongly
// succeeds. Exceptions of other types pass through to the test framework.
int32 Code(const std::function<void()>& f)
{
    try {
        f();
    } catch (const TQRException& e) {
        return e.GetCode();
    }
    return 0;
}

// Index 0 is the bottom child. The pointers hold no reference, so the list is good only while the
// parts live.
std::vector<TGWLeafPart*> Children(const TGWNodePart& node)
{
    std::vector<TGWLeafPart*> out;
    for (uint32 i = 0; i < node.GetChildCount(); ++i)
        out.push_back(node.GetChildAt(i));
    return out;
}

class GWNodePartTest : public TWindowTest {};

} // namespace

TEST_F(GWNodePartTest, AddingInsertingAndMovingChildren)
{
    auto node = Add<TNode>(*fWindow.Get(), {0, 0, 200, 200});
    auto a = Add<TLeaf>(*node.Get(), {0, 0, 10, 10}, 'a');
    auto b = Add<TLeaf>(*node.Get(), {0, 0, 10, 10}, 'b');
    auto c = Add<TLeaf>(*node.Get(), {0, 0, 10, 10}, 'c');
    // A child added again stays where it is.
    node->AddChild(a.Get());
    // Had the repeated add moved the part to the top, the order would be b, c, a.
    EXPECT_EQ(Children(*node.Get()), (std::vector<TGWLeafPart*>{a.Get(), b.Get(), c.Get()}));

    auto other = Add<TNode>(*fWindow.Get(), {0, 0, 50, 50});
    auto d = Add<TLeaf>(*other.Get(), {0, 0, 10, 10}, 'd');
    // Above the sibling at index 2, at the bottom for the node itself, on top for a non-child.
    node->InsertChild(d.Get(), c.Get());
    EXPECT_EQ(other->GetChildCount(), 0u);
    EXPECT_EQ(d->GetParent(), node.Get());
    node->InsertChild(c.Get(), node.Get());
    // From a, b, c, d, naming the node as the sibling sends c to the bottom; the next call names a
    // part that is no child and sends c to the top.
    EXPECT_EQ(Children(*node.Get()), (std::vector<TGWLeafPart*>{c.Get(), a.Get(), b.Get(), d.Get()}));
    node->InsertChild(c.Get(), other.Get());
    EXPECT_EQ(Children(*node.Get()), (std::vector<TGWLeafPart*>{a.Get(), b.Get(), d.Get(), c.Get()}));
    // AddChild from another node moves the part.
    other->AddChild(a.Get());
    EXPECT_EQ(node->GetChildCount(), 3u);
    EXPECT_EQ(a->GetParent(), other.Get());

    // Refused because c is on top already, and the next call because a now belongs to the other
    // node. Moving b turns b, d, c into d, c, b.
    EXPECT_FALSE(node->MoveChild(c.Get(), true));
    EXPECT_FALSE(node->MoveChild(a.Get(), true));
    EXPECT_TRUE(node->MoveChild(b.Get(), true));
    EXPECT_EQ(Children(*node.Get()), (std::vector<TGWLeafPart*>{d.Get(), c.Get(), b.Get()}));
    EXPECT_EQ(node->GetLastChild(), b.Get());
    TQRCountedPtr<TGWLeafPart> last;
    node->CopyLastChild(last);
    EXPECT_EQ(last.Get(), b.Get());
    // An only child is at the bottom already, so nothing moves.
    EXPECT_FALSE(other->MoveChild(a.Get(), false));

    // The node itself or an ancestor would make the tree a cycle: refused before any change.
    auto inner = Add<TNode>(*node.Get(), {0, 0, 5, 5});
    for (TGWLeafPart* part : std::initializer_list<TGWLeafPart*>{node.Get(), inner.Get()}) {
        // Each round tries both ways in, as either could close the cycle: first with the parent of
        // the inner node, then with the inner node itself.
        EXPECT_EQ(Code([&] { inner->AddChild(part); }), kQRErrInternal);
        EXPECT_EQ(Code([&] { inner->InsertChild(part, inner.Get()); }), kQRErrInternal);
    }
    EXPECT_EQ(inner->GetParent(), node.Get());
    EXPECT_EQ(node->GetParent(), fWindow.Get());
    // The four are d, c, b and the inner node; a refused call must leave neither a lost nor a
    // doubled entry.
    EXPECT_EQ(node->GetChildCount(), 4u);
}

TEST_F(GWNodePartTest, AListThatCannotGrowLeavesTheChildWhereItWas)
{
    auto node = Add<TNode>(*fWindow.Get(), {0, 0, 100, 100});
    auto other = Add<TNode>(*fWindow.Get(), {0, 0, 100, 100});
    // A full list: the next child needs new storage.
    do
        Add<TLeaf>(*node.Get(), {0, 0, 1, 1});
    while (node->GetChildCount() < node->GetChildren().GetCapacity());
    // The loop above runs at least once, since a list without any storage would also have a count
    // equal to its capacity.
    const uint32 full = node->GetChildCount();
    // Starts out with a parent of its own, so a move that unlinks it before the new storage is
    // secured would show up as a lost child.
    auto moved = Add<TLeaf>(*other.Get(), {0, 0, 1, 1});
    for (bool insert : {false, true}) {
        int32 code = Code([&] {
            // Set up inside the wrapped call, right before the move, so that the allocation that
            // fails is the one for the longer list.
            QRMemMgr::FailAllocation(1, true);
            try {
                insert ? node->InsertChild(moved.Get(), node.Get()) : node->AddChild(moved.Get());
            } catch (...) {
                // Switched off on the throwing path as well as the normal one; otherwise the
                // failure could hit the checks or the next round.
                QRMemMgr::FailAllocation(0);
                throw;
            }
            QRMemMgr::FailAllocation(0);
        });
        EXPECT_EQ(code, kQRErrNoMemory) << insert;
        EXPECT_EQ(moved->GetParent(), other.Get()) << insert;
        EXPECT_EQ(other->GetChildCount(), 1u) << insert;
        EXPECT_EQ(node->GetChildCount(), full) << insert;
    }
}

TEST_F(GWNodePartTest, ADynamicNodeSizesItselfToItsChildren)
{
    // Starts at 1 by 1, so the size checked below can come only from the children.
    auto node = Add<TNode>(*fWindow.Get(), {5, 5, 6, 6});
    node->SetDynamicallySized(true);
    Add<TLeaf>(*node.Get(), {10, 10, 50, 30});
    auto low = Add<TLeaf>(*node.Get(), {0, 40, 20, 60});
    TQRPoint size;
    node->GetSize(size);
    // The size reaches from the node's origin to the farthest right and bottom edges: 50 from the
    // first child, 60 from the second. The position is not touched.
    EXPECT_EQ(size, (TQRPoint{50, 60}));
    TQRPoint position;
    node->GetPosition(position);
    EXPECT_EQ(position, (TQRPoint{5, 5}));
    // A child that grows takes the node with it; one that goes shrinks it.
    low->SetSize({80, 20}, false, true);
    // The lower child now spans 0 to 80 across and 40 to 60 down, so the width grows to 80 and the
    // height stays 60.
    node->GetSize(size);
    EXPECT_EQ(size, (TQRPoint{80, 60}));
    EXPECT_TRUE(node->RemoveChild(low.Get()));
    node->GetSize(size);
    // Not 40 by 20: the empty 10 units left of and above the remaining child still count, whereas
    // the children's bounds below leave them out.
    EXPECT_EQ(size, (TQRPoint{50, 30}));
    TQRRect children;
    node->GetChildrenBounds(children);
    EXPECT_EQ(children, (TQRRect{10, 10, 50, 30}));
}

TEST_F(GWNodePartTest, RemovingAChildTellsItsSubtreeAndHandsBackTheTarget)
{
    auto node = Add<TNode>(*fWindow.Get(), {0, 0, 100, 100});
    auto child = Add<TNode>(*node.Get(), {0, 0, 50, 50});
    auto grandchild = Add<TLeaf>(*child.Get(), {0, 0, 10, 10});
    auto leaf = Add<TLeaf>(*node.Get(), {0, 0, 10, 10});
    grandchild->SetTargetable(true);
    ASSERT_TRUE(grandchild->BecomeTarget());

    // False although the child does leave, as its null parent shows below, so this answer alone
    // does not tell whether a child was removed.
    EXPECT_FALSE(node->RemoveChild(child.Get()));
    EXPECT_EQ(Removed(child->messages), 1);
    EXPECT_EQ(Removed(grandchild->messages), 1);
    // The old parent and the sibling stay in the window, so they must not hear of the removal.
    EXPECT_EQ(Removed(node->messages), 0);
    EXPECT_EQ(Removed(leaf->messages), 0);
    EXPECT_EQ(child->GetParent(), nullptr);
    // The target went back to the window before the subtree lost its way there.
    EXPECT_EQ(GetCurrentTarget(), fWindow.Get());

    // A leaf child hears it itself.
    node->RemoveChild(leaf.Get());
    EXPECT_EQ(Removed(leaf->messages), 1);
    // A part that is no child changes nothing.
    EXPECT_FALSE(node->RemoveChild(leaf.Get()));
    EXPECT_EQ(Removed(leaf->messages), 1);
    // The removed node still holds the grandchild and has no parent to detach it, so the test does
    // so itself.
    child->Detach();
}

TEST_F(GWNodePartTest, AnInsertedChildDropsRegionsOfItsOldPlace)
{
    auto left = Add<TNode>(*fWindow.Get(), {0, 0, 100, 100});
    auto right = Add<TNode>(*fWindow.Get(), {150, 0, 250, 100});
    auto part = Add<TLeaf>(*left.Get(), {10, 10, 30, 30});
    TQRRect visible;
    // Asked before the move so that there is an old result which could wrongly survive it.
    part->GetVisibleRect(visible);
    EXPECT_EQ(visible, (TQRRect{10, 10, 30, 30}));
    right->InsertChild(part.Get(), right.Get());
    part->GetVisibleRect(visible);
    // The bounds within the parent stay 10 to 30; the new parent starts at 150, which gives 160 to
    // 180 in the window.
    EXPECT_EQ(visible, (TQRRect{160, 10, 180, 30}));
    EXPECT_TRUE(part->ContainsRootPoint({165, 15}));
    EXPECT_FALSE(part->ContainsRootPoint({15, 15}));
}

TEST_F(GWNodePartTest, SearchesAndDrawingGoInTheirOwnOrder)
{
    auto node = Add<TNode>(*fWindow.Get(), {0, 0, 200, 200});
    auto bottom = Add<TLeaf>(*node.Get(), {10, 10, 60, 60}, 'bot ');
    auto top = Add<TLeaf>(*node.Get(), {30, 30, 80, 80}, 'top ');
    bottom->color = &kRed;
    top->color = &kBlue;

    // Hit testing from the top; a hidden child is passed by.
    int32 result = 0;
    // The point 40, 40 lies in both children, 70, 70 only in the top one, 15, 15 only in the
    // bottom one, and 150, 150 in neither.
    node->HitTest(result, {40, 40}, 0);
    EXPECT_EQ(result, kGWClickTaken);
    EXPECT_EQ(top->clicks, 1);
    EXPECT_EQ(bottom->clicks, 0);
    top->SetShown(false, false);
    node->HitTest(result, {40, 40}, 0);
    EXPECT_EQ(bottom->clicks, 1);
    top->SetShown(true, false);

    // FindPartAt and the drop search start at the bottom child, as the layer window does not.
    TQRCountedPtr<IGWPart> found;
    node->FindPartAt({40, 40}, found);
    EXPECT_EQ(found.Get(), static_cast<IGWPart*>(bottom.Get()));
    // Cleared between searches, so that one which finds nothing cannot pass with the previous
    // answer.
    found = nullptr;
    node->FindPartAt({70, 70}, found);
    EXPECT_EQ(found.Get(), static_cast<IGWPart*>(top.Get()));
    found = nullptr;
    node->FindPartAt({150, 150}, found);
    EXPECT_EQ(found.Get(), static_cast<IGWPart*>(node.Get()));

    // The cursor search from the top.
    top->SetCursorID(5);
    bottom->SetCursorID(6);
    TQRCountedPtr<TGWLeafPart> cursor;
    EXPECT_TRUE(node->FindCursorPart({40, 40}, 0, cursor));
    EXPECT_EQ(cursor.Get(), top.Get());

    // Drawing from the bottom: the top child covers the overlap; a hidden one is not drawn.
    DrawWindow();
    EXPECT_EQ(PixelAt({40, 40}), 0x0000FFu);
    EXPECT_EQ(PixelAt({15, 15}), 0xFF0000u);
    top->SetShown(false, false);
    // Earlier drawing has raised the counter, so the check is that it stays the same and not that
    // it is zero.
    int32 drawn = top->draws;
    DrawWindow();
    EXPECT_EQ(top->draws, drawn);
    EXPECT_EQ(PixelAt({40, 40}), 0xFF0000u);
}

TEST_F(GWNodePartTest, RegionsLetTheChildrenClaimTheirAreaFirst)
{
    auto node = Add<TNode>(*fWindow.Get(), {0, 0, 100, 100});
    auto child = Add<TLeaf>(*node.Get(), {0, 0, 50, 100});
    child->SetOpaque(true);
    auto drawingArea = [&] {
        // Forces the regions to be worked out anew, so the second call sees the changed order and
        // not the result of the first.
        fWindow->SetRegionsDirty();
        // The list may be null, which the loop takes as no area, leaving the zero rectangle.
        std::unique_ptr<TQRArray<TQRRect>> rects = node->GetRegionRects(false);
        TQRRect all = kQRZeroRect;
        for (uint32 i = 0; rects && i < rects->GetCount(); ++i)
            all.UnionNonEmpty((*rects)[i]);
        return all;
    };
    // The opaque child takes the left half, 0 to 50, and the node keeps the rest. With the order
    // reversed the node claims its full bounds before the child is considered.
    EXPECT_EQ(drawingArea(), (TQRRect{50, 0, 100, 100}));
    // As scroll parts do: the node's regions first, its children's after.
    node->SetChildrenFirst(false);
    EXPECT_EQ(drawingArea(), (TQRRect{0, 0, 100, 100}));
}

TEST_F(GWNodePartTest, ResizingANodeLaysOutItsChildren)
{
    auto node = Add<TNode>(*fWindow.Get(), {0, 0, 100, 100});
    auto bound = Add<TLeaf>(*node.Get(), {10, 10, 90, 20});
    TGWEdgeBinding binding;
    // Bound on both sides, the child keeps its margins of 10: when the node widens from 100 to
    // 150, its right edge goes from 90 to 140.
    binding.fLeft = 1;
    binding.fRight = 1;
    bound->SetEdgeBinding(binding);
    node->SetBounds({0, 0, 150, 100}, false, true);
    TQRRect bounds;
    bound->GetBoundsToParent(bounds);
    EXPECT_EQ(bounds, (TQRRect{10, 10, 140, 20}));
    // Without notification the children stay.
    node->SetBounds({0, 0, 100, 100}, false, false);
    bound->GetBoundsToParent(bounds);
    // The child now reaches past the node's right edge at 100, since nothing told it to lay itself
    // out again.
    EXPECT_EQ(bounds, (TQRRect{10, 10, 140, 20}));
}

TEST_F(GWNodePartTest, TabMovesTheTargetThroughTheTreeAndWraps)
{
    auto first = Add<TLeaf>(*fWindow.Get(), {0, 0, 10, 10}, 'one ');
    auto group = Add<TNode>(*fWindow.Get(), {0, 20, 100, 100}, 'grp ');
    auto inner = Add<TLeaf>(*group.Get(), {0, 0, 10, 10}, 'in  ');
    auto disabled = Add<TLeaf>(*fWindow.Get(), {0, 0, 10, 10}, 'dis ');
    auto hidden = Add<TLeaf>(*fWindow.Get(), {0, 0, 10, 10}, 'hid ');
    auto plain = Add<TLeaf>(*fWindow.Get(), {0, 0, 10, 10}, 'pln ');
    auto last = Add<TLeaf>(*fWindow.Get(), {0, 0, 10, 10}, 'last');
    // The plain part is left out on purpose. It, the disabled one and the hidden one each give the
    // walk a different reason to pass a part by.
    for (TGWLeafPart* part : std::initializer_list<TGWLeafPart*>{first.Get(), group.Get(), inner.Get(), disabled.Get(),
                                                                 hidden.Get(), last.Get()})
        part->SetTargetable(true);
    disabled->SetEnabled(false);
    hidden->SetShown(false, false);
    // Every window carries its Tab behaviour, descending into nodes.
    ASSERT_NE(dynamic_cast<TGWTabBehavior*>(fWindow->FindBehavior(kGWTabBehaviorID)), nullptr);

    // Sends a Tab key press, character code 9, through the window and answers the ID of the new
    // target, or 0 when there is none.
    auto press = [&](bool shift) {
        TQREvent event;
        event.charCode = 9;
        event.modifiers[kQRModifierShift] = shift;
        EXPECT_TRUE(fWindow->DispatchKeyDown(event));
        return GetCurrentTarget() ? GetCurrentTarget()->GetHandlerID() : 0;
    };
    // Without a target the first eligible part of the walk; a container before its children.
    EXPECT_EQ(press(false), 'one ');
    EXPECT_EQ(first->focus, std::vector<bool>{true});
    EXPECT_EQ(press(false), 'grp ');
    EXPECT_EQ(press(false), 'in  ');
    EXPECT_EQ(press(false), 'last');
    EXPECT_EQ(press(false), 'one ');
    EXPECT_EQ(press(true), 'last');
    // Going backwards reverses the siblings, but a container still comes before its own child:
    // last, group, inner.
    EXPECT_EQ(press(true), 'grp ');
    EXPECT_EQ(press(true), 'in  ');

    // A node that keeps Tab out of its children is still a stop itself.
    group->SetTabsIntoChildren(false);
    SetCurrentTarget(first.Get());
    EXPECT_EQ(press(false), 'grp ');
    EXPECT_EQ(press(false), 'last');

    // Other keys pass by.
    TQREvent other;
    other.charCode = 'a';
    fWindow->DispatchKeyDown(other);
    EXPECT_EQ(GetCurrentTarget()->GetHandlerID(), 'last');

    // Without descending only the window's own children take part.
    fWindow->RemoveBehavior(fWindow->FindBehavior(kGWTabBehaviorID));
    fWindow->AddBehavior(std::make_unique<TGWTabBehavior>(false));
    // Allowed again, so that what keeps the inner part out below is the behaviour's own setting
    // and not the group's.
    group->SetTabsIntoChildren(true);
    SetCurrentTarget(nullptr);
    // With no target, going backwards starts at the end of the walk.
    EXPECT_EQ(press(true), 'last');
    EXPECT_EQ(press(true), 'grp ');
    EXPECT_EQ(press(true), 'one ');
}

TEST_F(GWNodePartTest, DetachingTheRootFreesTheWholeTree)
{
    int32 before = gLiveParts;
    {
        TQRCountedPtr<TNode> root;
        root.Adopt(new TNode);
        for (int32 i = 0; i < 3; ++i) {
            auto child = Add<TNode>(*root.Get(), {0, 0, 10, 10});
            Add<TLeaf>(*child.Get(), {0, 0, 5, 5});
        }
        // One root, three nodes and three leaves. The pointers made in the loop are gone by now,
        // so the children are held by the tree alone.
        EXPECT_EQ(gLiveParts, before + 7);
        root->Detach();
    }
    // Read after the block, because the root pointer itself keeps the root alive until then.
    EXPECT_EQ(gLiveParts, before);
}
