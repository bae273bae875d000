/*
 * Runs leaf and node parts in a test window and checks their geometry, visible regions, messages,
 * enable groups, cursor, context menus and drawing. Add places a part under a parent and returns a
 * counted pointer, while the window logs the rects it is asked to invalidate, so a test clears
 * that log before the step it measures. The recording parts log each message and then pass it to
 * their base class, which keeps the normal handling in play. For context menus a scripted service
 * and a queue that is run by hand split building, popping up, choosing and dispatching into
 * separate steps.
 */
#include "GWContextMenu.h"
#include "GWMessages.h"
#include "GWPartSupport.h"
#include "GWTestWindow.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRMenuBase.h"
#include "QRResourceChain.h"
#include "QRStream.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace GWTest;

// Records the messages a part receives.
class TRecordingPart final : public TGWLeafPart {
public:
    // Logs first and calls the base last, so onValue runs in the middle of a delivery and can
    // change the sender's state there. The data pointer is read as a TGWTypedValue for
    // kGWMsgValueUpdate only, because other messages may carry something else or nothing.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        received.push_back(type);
        if (type == kGWMsgValueUpdate) {
            values.push_back(static_cast<const TGWTypedValue*>(data)->longValue);
            if (onValue)
                onValue();
        }
        return TGWLeafPart::HandleMessage(type, sender, data);
    }
    void Draw(TQRPort& port, const TQRRect& area) override { port.FillRect(area, color); }
    // Reports the command as handled without asking the base class, so a command that arrives here
    // goes no further.
    bool DoCommand(int32 command) override
    {
        commands.push_back(command);
        return true;
    }

    TQRRGB48 color = kQRRed;
    // Optional. It is tested before the call because calling an empty std::function throws.
    std::function<void()> onValue;
    std::vector<int32> received;
    std::vector<int32> values;
    std::vector<int32> commands;
};

// Serves as a parent whose log shows what came up from a child, and as a filled background in the
// picture test.
class TRecordingNode final : public TGWNodePart {
public:
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        received.push_back(type);
        return TGWNodePart::HandleMessage(type, sender, data);
    }
    void Draw(TQRPort& port, const TQRRect& area) override { port.FillRect(area, color); }

    TQRRGB48 color = kQRBlue;
    std::vector<int32> received;
};

using GWLeafPartTest = TWindowTest;

TEST_F(GWLeafPartTest, CoordinatesConvertThroughEveryParentAndBack)
{
    TQRCountedPtr<TGWNodePart> parent = Add<TGWNodePart>(*fWindow.Get(), {5, 5, 205, 155});
    TQRCountedPtr<TGWLeafPart> part = Add(*parent.Get(), {10, 10, 40, 30});
    TQRPoint p = {0, 0};
    part->LocalToParentPoint(p);
    EXPECT_EQ(p, (TQRPoint{10, 10}));
    p = {0, 0};
    part->LocalToRootPoint(p);
    // The offsets add up level by level: 10 in the parent plus 5 for the parent in the window
    // gives 15 on both axes. The screen point further down adds the window's own corner to that.
    EXPECT_EQ(p, (TQRPoint{15, 15}));
    p = {0, 0};
    part->LocalToWindowPoint(p);
    EXPECT_EQ(p, (TQRPoint{15, 15}));
    p = {0, 0};
    part->LocalToScreenPoint(p);
    EXPECT_EQ(p, (TQRPoint{kWindowRect.left + 15, kWindowRect.top + 15}));

    using TPointPair = std::pair<void (TGWLeafPart::*)(TQRPoint&), void (TGWLeafPart::*)(TQRPoint&)>;
    // Each pair holds a conversion and its inverse as member pointers. Going out and back has to
    // restore 3,4, which fails if one direction skips a level or uses the wrong sign.
    for (TPointPair pair : {TPointPair{&TGWLeafPart::LocalToParentPoint, &TGWLeafPart::ParentToLocalPoint},
                            TPointPair{&TGWLeafPart::LocalToRootPoint, &TGWLeafPart::RootToLocalPoint},
                            TPointPair{&TGWLeafPart::LocalToWindowPoint, &TGWLeafPart::WindowToLocalPoint},
                            TPointPair{&TGWLeafPart::LocalToScreenPoint, &TGWLeafPart::ScreenToLocalPoint}}) {
        TQRPoint q = {3, 4};
        (part.Get()->*pair.first)(q);
        (part.Get()->*pair.second)(q);
        EXPECT_EQ(q, (TQRPoint{3, 4}));
        TQRRect r = {1, 2, 3, 4};
        TQRRect copy = r;
        part->LocalToScreenRect(copy);
        part->ScreenToLocalRect(copy);
        EXPECT_EQ(copy, r);
    }
    TQRRect bounds;
    part->GetBoundsInRoot(bounds);
    // Only the corner moves. The size stays 30 by 20, so 15 + 30 = 45 and 15 + 20 = 35.
    EXPECT_EQ(bounds, (TQRRect{15, 15, 45, 35}));

    // A part without a parent converts nothing.
    TQRCountedPtr<TGWLeafPart> loose;
    TGWLeafPart::Create(loose);
    // With bounds that start at 10,10, any offset applied by mistake would move the point 1,1.
    loose->SetBounds({10, 10, 40, 30}, false, false);
    p = {1, 1};
    loose->LocalToRootPoint(p);
    loose->LocalToScreenPoint(p);
    EXPECT_EQ(p, (TQRPoint{1, 1}));
    EXPECT_EQ(loose->GetWindow(), nullptr);
    EXPECT_EQ(loose->GetNativeWindowHandle(), nullptr);
}

TEST_F(GWLeafPartTest, SetBoundsInvalidatesStripsOrWholeAreas)
{
    TQRCountedPtr<TGWLeafPart> part = Add(*fWindow.Get(), {0, 0, 30, 20});
    // Adding the part may have invalidated something already, so the log is emptied before each
    // measured step.
    fWindow->invalidated.clear();
    part->SetBounds({0, 0, 50, 20}, true, false);
    // The corner and the height stay and the width grows from 30 to 50, so only the new strip from
    // x 30 to 50 needs drawing.
    EXPECT_EQ(fWindow->invalidated, (std::vector<TQRRect>{{30, 0, 50, 20}}));

    fWindow->invalidated.clear();
    part->SetBounds({5, 0, 55, 20}, true, false);
    // A moved corner shifts all the content, so the whole old area and the whole new one are
    // logged, in that order and not merged.
    EXPECT_EQ(fWindow->invalidated, (std::vector<TQRRect>{{0, 0, 50, 20}, {5, 0, 55, 20}})) << "the corner moved";

    fWindow->invalidated.clear();
    // Just the height grows here, from 20 to 30, with the corner fixed. SetMInv still makes both
    // areas go in whole instead of a strip.
    part->SetMInv(true);
    part->SetBounds({5, 0, 55, 30}, true, false);
    EXPECT_EQ(fWindow->invalidated, (std::vector<TQRRect>{{5, 0, 55, 20}, {5, 0, 55, 30}}));

    fWindow->invalidated.clear();
    // The second argument asks for invalidation and the third for telling the parent. With the
    // second false, nothing is logged even though SetMInv is still on.
    part->SetBounds({5, 0, 60, 40}, false, false);
    EXPECT_TRUE(fWindow->invalidated.empty());

    // Without a parent nothing is invalidated, and nothing fails.
    TQRCountedPtr<TGWLeafPart> loose;
    TGWLeafPart::Create(loose);
    loose->SetBounds({0, 0, 50, 50}, true, true);
}

TEST_F(GWLeafPartTest, NotifyingSetBoundsTellsTheParent)
{
    class TFollowing final : public TGWNodePart {
    public:
        // Logs the pair without calling the base class, so the parent's own reaction stays out of
        // the check. Both rects are in the parent's coordinates, the old one first.
        void ChildResized(const TQRRect& oldBounds, const TQRRect& newBounds, bool) override
        {
            resized.push_back(oldBounds);
            resized.push_back(newBounds);
        }
        std::vector<TQRRect> resized;
    };
    TQRCountedPtr<TFollowing> parent = Add<TFollowing>(*fWindow.Get(), {0, 0, 100, 100});
    TQRCountedPtr<TGWLeafPart> part = Add(*parent.Get(), {1, 2, 3, 4});
    part->SetBounds({1, 2, 13, 14}, false, true);
    EXPECT_EQ(parent->resized, (std::vector<TQRRect>{{1, 2, 3, 4}, {1, 2, 13, 14}}));
}

// A tree laid out before it joins a window shows, once in it, the visible rects of the same
// tree laid out inside it.
TEST_F(GWLeafPartTest, ATreeLaidOutBeforeJoiningAWindowSeesWhatOneLaidOutInItSees)
{
    struct TTree {
        TQRCountedPtr<TGWNodePart> outer, inner;
        TQRCountedPtr<TGWLeafPart> leaf;
    };
    // Builds the same tree by the same calls. The only difference is whether the outer node joins
    // the window before the layout or after it.
    auto make = [this](bool joinFirst) {
        TTree tree;
        tree.outer.Adopt(new TGWNodePart);
        tree.inner.Adopt(new TGWNodePart);
        tree.leaf.Adopt(new TGWLeafPart);
        tree.outer->AddChild(tree.inner.Get());
        tree.inner->AddChild(tree.leaf.Get());
        if (joinFirst)
            fWindow->AddChild(tree.outer.Get());
        TQRRect visible;
        // Asks for the rect before any bounds are set. An answer cached now is out of date after
        // the layout below, so the later checks fail if it is kept.
        tree.leaf->GetVisibleRect(visible);
        tree.outer->SetBounds({10, 10, 70, 70}, false, true);
        tree.inner->SetBounds({5, 5, 40, 40}, false, true);
        tree.leaf->SetBounds({20, 20, 60, 60}, false, true);
        // Moves the middle node after the leaf has been placed, so the leaf's visible rect has to
        // follow a change made one level above it.
        tree.inner->SetBounds({0, 0, 45, 45}, false, true);
        if (!joinFirst)
            fWindow->AddChild(tree.outer.Get());
        return tree;
    };
    TTree in = make(true);
    TTree before = make(false);
    for (auto part : {&TTree::outer, &TTree::inner}) {
        TQRRect a, b;
        (in.*part)->GetVisibleRect(a);
        (before.*part)->GetVisibleRect(b);
        EXPECT_EQ(a, b);
    }
    TQRRect a, b;
    in.leaf->GetVisibleRect(a);
    before.leaf->GetVisibleRect(b);
    EXPECT_EQ(a, b);
    // The inner node starts at 10 + 0 and ends at 10 + 45 = 55 in the window. The leaf would span
    // 30 to 70 there and is cut at 55.
    EXPECT_EQ(a, (TQRRect{30, 30, 55, 55}));
    for (TTree* tree : {&in, &before}) {
        fWindow->RemoveChild(tree->outer.Get());
        tree->outer->Detach();
    }
}

TEST_F(GWLeafPartTest, VisibleRectsAreClippedCachedAndHiddenPartsSeeNothing)
{
    TQRCountedPtr<TGWNodePart> parent = Add<TGWNodePart>(*fWindow.Get(), {10, 10, 60, 60});
    TQRCountedPtr<TGWLeafPart> part = Add(*parent.Get(), {40, 40, 80, 80});
    TQRRect visible;
    part->GetVisibleRect(visible);
    // In the window the part spans 50 to 90 on both axes, and its parent ends at 60, which leaves
    // 50 to 60.
    EXPECT_EQ(visible, (TQRRect{50, 50, 60, 60}));
    part->GetPartInfo().clipsToParent = 0;
    // The flag was written straight into the info record, past any setter, so the cached rect has
    // to be dropped by hand before it is asked for again.
    part->InvalidateRegions();
    part->GetVisibleRect(visible);
    EXPECT_EQ(visible, (TQRRect{10, 10, 60, 60})) << "the parent's visible rect";
    part->GetPartInfo().clipsToParent = 1;
    part->SetBounds({0, 0, 20, 20}, false, false);
    part->GetVisibleRect(visible);
    EXPECT_EQ(visible, (TQRRect{10, 10, 30, 30})) << "the cache went with the bounds";

    // Re-parenting drops the cache.
    fWindow->AddChild(part.Get());
    part->GetVisibleRect(visible);
    // The bounds are unchanged, but they now count from the window's corner and no longer from the
    // old parent's at 10,10.
    EXPECT_EQ(visible, (TQRRect{0, 0, 20, 20}));

    // Measured against the visible 20 by 20: 2 to 10 lies inside, 15 to 30 has only its top left
    // corner inside, and 25 to 30 misses it.
    EXPECT_EQ(part->RectVisibility({2, 2, 10, 10}), kGWRectInside);
    EXPECT_EQ(part->RectVisibility({15, 15, 30, 30}), kGWRectCornerInside);
    EXPECT_EQ(part->RectVisibility({25, 25, 30, 30}), kGWRectHidden);
    part->SetShown(false, false);
    EXPECT_EQ(part->RectVisibility({2, 2, 10, 10}), kGWRectHidden);
    fWindow->UpdateRegions();
    // A hidden part has no region at all. Both calls answer null and not an empty region, so
    // callers have to test for it.
    EXPECT_EQ(part->GetExposedRegion(), nullptr);
    EXPECT_EQ(part->GetRegionRects(true), nullptr);
}

TEST_F(GWLeafPartTest, OpaquePartsCutBothRegionsAndExposureOnlyPartsTheExposedOne)
{
    // Parts added later lie above earlier ones, so the first one is covered by the other two.
    TQRCountedPtr<TGWLeafPart> below = Add(*fWindow.Get(), {0, 0, 100, 100});
    TQRCountedPtr<TGWLeafPart> opaque = Add(*fWindow.Get(), {0, 0, 50, 100});
    TQRCountedPtr<TGWLeafPart> exposure = Add(*fWindow.Get(), {50, 0, 100, 50});
    opaque->SetOpaque(true);
    exposure->SetRegionMode(kGWRegionExposure);
    // Opacity and region mode were changed after the parts joined the window, so the regions are
    // marked for recomputing before they are read.
    fWindow->SetRegionsDirty();
    std::unique_ptr<TQRArray<TQRRect>> exposed = below->GetRegionRects(true);
    std::unique_ptr<TQRArray<TQRRect>> drawing = below->GetRegionRects(false);
    ASSERT_TRUE(exposed && drawing);
    ASSERT_EQ(exposed->GetCount(), 1u);
    // The opaque part takes the left half from both regions. The exposure part takes the upper
    // right quarter from the exposed one only, so that keeps the lower right quarter while the
    // drawing region keeps the whole right half.
    EXPECT_EQ((*exposed)[0], (TQRRect{50, 50, 100, 100}));
    ASSERT_EQ(drawing->GetCount(), 1u);
    EXPECT_EQ((*drawing)[0], (TQRRect{50, 0, 100, 100}));
}

TEST_F(GWLeafPartTest, HiddenAndShownInvalidateWhileTheyShow)
{
    TQRCountedPtr<TGWLeafPart> part = Add(*fWindow.Get(), {10, 10, 20, 20});
    fWindow->invalidated.clear();
    part->SetShown(true, false);
    EXPECT_TRUE(fWindow->invalidated.empty()) << "unchanged";
    part->SetShown(false, false);
    part->SetShown(true, false);
    // Hiding and showing add the full bounds once each. The first call, which changed nothing,
    // added none.
    EXPECT_EQ(fWindow->invalidated, (std::vector<TQRRect>{{10, 10, 20, 20}, {10, 10, 20, 20}}));
}

TEST_F(GWLeafPartTest, HitTestingLetsDisabledPartsThroughAndRefusedTargetsTakeTheClick)
{
    TQRCountedPtr<TGWLeafPart> part = Add(*fWindow.Get(), {0, 0, 50, 50});
    int32 result = -1;
    part->HitTest(result, {5, 5}, 0);
    EXPECT_EQ(result, kGWClickNotTaken);
    part->SetEnabled(false);
    part->HitTest(result, {5, 5}, 0);
    EXPECT_EQ(result, kGWClickNotTaken);
    part->SetEnabled(true);

    class TStubborn final : public TGWCommandHandler {
    public:
        // Any answer other than 0 means the current target will not step down.
        int32 GetResignRefusal() override { return 1; }
    };
    TQRCountedPtr<TStubborn> stubborn;
    stubborn.Adopt(new TStubborn);
    stubborn->SetTargetable(true);
    SetCurrentTarget(stubborn.Get());
    part->SetTargetable(true);
    // The part is targetable but cannot take over from the stubborn target, so it keeps the click
    // and the click does nothing further. Once the current target is cleared, the same click makes
    // the part the target and is reported as not taken.
    part->HitTest(result, {5, 5}, 0);
    EXPECT_EQ(result, kGWClickTaken);
    SetCurrentTarget(nullptr);
    part->HitTest(result, {5, 5}, 0);
    EXPECT_EQ(result, kGWClickNotTaken);
    EXPECT_TRUE(part->IsCurrentTarget());
}

TEST_F(GWLeafPartTest, TheCursorFollowsThePartUnderThePointer)
{
    TQRCountedPtr<TGWLeafPart> plain = Add(*fWindow.Get(), {0, 0, 50, 50});
    TQRCountedPtr<TGWLeafPart> ibeam = Add(*fWindow.Get(), {60, 0, 110, 50});
    ibeam->SetCursorID(kQRCursorIBeam);
    EXPECT_FALSE(plain->HasCursorAt({1, 1}, 0));
    plain->AdjustCursor({1, 1}, 0);
    EXPECT_EQ(fBackEnd->GetCursor().kind, TQRStandardCursor::kArrow);

    // The cursor part is static state shared by all parts, and TrackCursor finds it anew from the
    // root and the point. Moving within the same part keeps it. Over a part with no cursor of its
    // own it becomes null and the arrow returns.
    TGWLeafPart::TrackCursor(fWindow.Get(), {70, 10}, 0);
    EXPECT_EQ(TGWLeafPart::GetCursorPart(), ibeam.Get());
    EXPECT_EQ(fBackEnd->GetCursor().kind, TQRStandardCursor::kIBeam);
    TGWLeafPart::TrackCursor(fWindow.Get(), {75, 12}, 0);
    EXPECT_EQ(TGWLeafPart::GetCursorPart(), ibeam.Get());
    TGWLeafPart::TrackCursor(fWindow.Get(), {10, 10}, 0);
    EXPECT_EQ(TGWLeafPart::GetCursorPart(), nullptr);
    EXPECT_EQ(fBackEnd->GetCursor().kind, TQRStandardCursor::kArrow);

    // Disabling takes the part out of the running: the same point that found it above now finds
    // nothing.
    ibeam->SetEnabled(false);
    TGWLeafPart::TrackCursor(fWindow.Get(), {70, 10}, 0);
    EXPECT_EQ(TGWLeafPart::GetCursorPart(), nullptr);
}

TEST_F(GWLeafPartTest, NotificationsGoUpThenToListenersAndDelayHoldsChangesBack)
{
    TQRCountedPtr<TRecordingNode> parent = Add<TRecordingNode>(*fWindow.Get(), {0, 0, 100, 100});
    TQRCountedPtr<TGWLeafPart> part = Add(*parent.Get(), {0, 0, 10, 10});
    TQRCountedPtr<TRecordingPart> listener;
    listener.Adopt(new TRecordingPart);
    part->AddListener(listener.Get());
    TGWTypedValue value = TGWTypedValue::Long(7);
    part->NotifyChangeBegin(value);
    part->NotifyValueChanged(value);
    part->NotifyChangeEnd(value);
    part->NotifyActivated();
    part->Click({1, 1}, 0, 2);
    // The order of the calls above. The parent and the listener must each receive all five
    // messages in exactly this sequence.
    const std::vector<int32> sent = {kGWMsgValueChangeBegin, kGWMsgValueChanged, kGWMsgValueChangeEnd,
                                     kGWMsgActivated, kGWMsgClick};
    EXPECT_EQ(parent->received, sent);
    EXPECT_EQ(listener->received, sent);

    parent->received.clear();
    // With delayed set, the change in between is held back and only the end message goes out, so
    // receivers hear once per change and not at each step.
    part->GetPartInfo().delayed = 1;
    part->NotifyValueChanged(value);
    part->NotifyChangeEnd(value);
    EXPECT_EQ(parent->received, (std::vector<int32>{kGWMsgValueChangeEnd}));
    // Locals are destroyed in reverse order, so the listener would be released before the part
    // that lists it. It is taken off first.
    part->RemoveListener(listener.Get());
}

TEST_F(GWLeafPartTest, EnableGroupsReachTheReceiversOfTheirGroup)
{
    TQRCountedPtr<TGWLeafPart> sender = Add(*fWindow.Get(), {0, 0, 10, 10});
    TQRCountedPtr<TGWLeafPart> same = Add(*fWindow.Get(), {0, 0, 10, 10});
    TQRCountedPtr<TGWLeafPart> other = Add(*fWindow.Get(), {0, 0, 10, 10});
    TQRCountedPtr<TGWLeafPart> deaf = Add(*fWindow.Get(), {0, 0, 10, 10});
    // Group and receive flag are varied one at a time: same matches on both, other listens to
    // group 5 and not 4, and deaf is in group 4 but does not receive. Only same may follow the
    // sender.
    sender->GetPartInfo().enableGroup = 4;
    same->GetPartInfo().enableGroup = 4;
    same->GetPartInfo().receiveEnable = 1;
    other->GetPartInfo().enableGroup = 5;
    other->GetPartInfo().receiveEnable = 1;
    deaf->GetPartInfo().enableGroup = 4;

    sender->SendEnable(false);
    EXPECT_TRUE(same->IsEnabled()) << "SndE clear: nothing is sent";
    sender->GetPartInfo().sendEnable = 1;
    sender->SendEnable(false);
    EXPECT_FALSE(same->IsEnabled());
    EXPECT_TRUE(other->IsEnabled());
    EXPECT_TRUE(deaf->IsEnabled());
    sender->SendEnable(true);
    EXPECT_TRUE(same->IsEnabled());

    // Without a window the top of the chain spreads the group to its children.
    TQRCountedPtr<TGWNodePart> top;
    TGWNodePart::Create(top);
    TQRCountedPtr<TGWLeafPart> loose = Add(*top.Get(), {0, 0, 1, 1});
    TQRCountedPtr<TGWLeafPart> follower = Add(*top.Get(), {0, 0, 1, 1});
    // Neither part sets enableGroup, so both stay in the default group, and that matches like any
    // other.
    loose->GetPartInfo().sendEnable = 1;
    follower->GetPartInfo().receiveEnable = 1;
    loose->SendEnable(false);
    EXPECT_FALSE(follower->GetPartInfo().enabled);
    top->Detach();
}

TEST_F(GWLeafPartTest, EdgeBindingFollowsTheParentWithItsShortfalls)
{
    struct Case {
        TGWEdgeBinding binding;
        int32 dw;
        TQRRect expected;
    };
    const TQRRect start = {10, 10, 40, 30};
    // The binding arguments run left, top, right, bottom, and the parent grows by 50 both ways.
    // Bound to the right alone, the part moves from 10..40 to 60..90. Bound left and right, it
    // stretches to 10..90. The vertical cases do the same with 10..30, giving 60..80 when moved
    // and 10..80 when stretched. With nothing bound it stays put, just as with left alone.
    const Case cases[] = {
        {TGWEdgeBinding(), 50, start},
        {TGWEdgeBinding(true, false, false, false), 50, start},
        {TGWEdgeBinding(false, false, true, false), 50, {60, 10, 90, 30}},
        {TGWEdgeBinding(true, false, true, false), 50, {10, 10, 90, 30}},
        {TGWEdgeBinding(false, true, false, true), 50, {10, 10, 40, 80}},
        {TGWEdgeBinding(false, false, false, true), 50, {10, 60, 40, 80}},
    };
    for (const Case& c : cases) {
        TQRCountedPtr<TGWNodePart> parent = Add<TGWNodePart>(*fWindow.Get(), {0, 0, 100, 100});
        TQRCountedPtr<TGWLeafPart> part = Add(*parent.Get(), start);
        part->SetEdgeBinding(c.binding);
        // The call is made directly and the parent keeps its real bounds. The part works from the
        // two rects passed in, and a new parent per case keeps one result from leaking into the
        // next.
        part->ParentResized({0, 0, 100, 100}, {0, 0, 100 + c.dw, 100 + c.dw}, false);
        TQRRect bounds;
        part->GetBoundsToParent(bounds);
        EXPECT_EQ(bounds, c.expected);
        fWindow->RemoveChild(parent.Get());
        parent->Detach();
    }

    TQRCountedPtr<TGWLeafPart> part = Add(*fWindow.Get(), start);
    part->SetEdgeBinding(TGWEdgeBinding(true, true, true, true));
    // An unchanged parent size gives false, as there is nothing to adjust.
    EXPECT_FALSE(part->ParentResized({0, 0, 100, 100}, {0, 0, 100, 100}, true));
    EXPECT_TRUE(part->ParentResized({0, 0, 100, 100}, {0, 0, 50, 50}, false));
    TQRRect bounds;
    part->GetBoundsToParent(bounds);
    // Shrinking by 50 would leave a width of 30 - 50 = -20 and a height of 20 - 50 = -30. The
    // bounds stop at zero size and the missing amounts are kept as the shortfall.
    EXPECT_EQ(bounds, (TQRRect{10, 10, 10, 10}));
    EXPECT_EQ(part->GetShortfall().horizontal, -20);
    EXPECT_EQ(part->GetShortfall().vertical, -30);
    // Growth pays off the shortfall first: -20 + 50 = 30 wide and -30 + 50 = 20 high, which is the
    // starting rect again. Without the stored shortfall the part would come back as 50 by 50.
    part->ParentResized({0, 0, 50, 50}, {0, 0, 100, 100}, false);
    part->GetBoundsToParent(bounds);
    EXPECT_EQ(bounds, start);
    EXPECT_EQ(part->GetShortfall().horizontal, 0);

    // The fixed edges: those not bound come from the new rect.
    TQRRect current = {1, 2, 3, 4};
    // Left and bottom are bound, so they keep 1 and 4, while top and right take 20 and 30 from the
    // new rect.
    TGWEdgeBinding(true, false, false, true).ApplyFixedEdges(current, {10, 20, 30, 40});
    EXPECT_EQ(current, (TQRRect{1, 20, 30, 4}));
}

// The members are held for the notification: a first member that empties the list does not
// keep the value from the others, however many there are.
TEST_F(GWLeafPartTest, EveryMemberGetsTheValueWhenTheFirstEmptiesTheList)
{
    for (int32 count : {1, 4, 5, 9}) {
        TQRCountedPtr<TRecordingPart> sender = Add<TRecordingPart>(*fWindow.Get(), {0, 0, 1, 1}, 'send');
        std::vector<TQRCountedPtr<TRecordingPart>> members;
        TQRArray<TQRFourCC> ids;
        ids.SetGrowth(8);
        for (int32 i = 0; i < count; ++i) {
            // Adding to the code changes its last character, so the ids run from m000 up to m008
            // in the largest round.
            members.push_back(Add<TRecordingPart>(*fWindow.Get(), {0, 0, 1, 1}, TQRFourCC('m000' + i)));
            ids.Append(TQRFourCC('m000' + i));
        }
        TGWPartSupport support;
        support.Assign(ids);
        // Runs inside the first member's HandleMessage, while NotifyListeners is still going
        // through the members.
        members[0]->onValue = [&support] { support.Clear(); };
        support.NotifyListeners(*sender.Get(), TGWTypedValue::Long(count), nullptr);
        for (const TQRCountedPtr<TRecordingPart>& member : members) {
            EXPECT_EQ(member->values, (std::vector<int32>{count})) << count;
            // Every round uses the same ids again. A member left in the window could be found by
            // the next round's lookup in place of the new one.
            fWindow->RemoveChild(member.Get());
        }
        EXPECT_EQ(support.GetMembers().GetCount(), 0u);
        fWindow->RemoveChild(sender.Get());
    }
}

TEST_F(GWLeafPartTest, UpdateMembersAreLookedUpOnceAndEachGetsTheValue)
{
    TQRCountedPtr<TRecordingPart> sender = Add<TRecordingPart>(*fWindow.Get(), {0, 0, 1, 1}, 'send');
    TQRCountedPtr<TRecordingPart> a = Add<TRecordingPart>(*fWindow.Get(), {0, 0, 1, 1}, 'memA');
    TQRCountedPtr<TRecordingPart> b = Add<TRecordingPart>(*fWindow.Get(), {0, 0, 1, 1}, 'memB');
    TQRArray<TQRFourCC> ids;
    ids.SetGrowth(8);
    // The list holds an id no part has, a repeated id and the sender's own. Five ids therefore
    // resolve to three members: memA, memB and the sender.
    for (TQRFourCC id : {'memA', 'gone', 'memB', 'memA', 'send'})
        ids.Append(id);
    TGWPartSupport support;
    support.Assign(ids);
    // Assign only stores the ids. The lookup waits for the first notification, so the parts need
    // not exist before that.
    EXPECT_FALSE(support.IsResolved());
    TQRArray<IGWPart*> excluded;
    excluded.SetGrowth(1);
    // An excluded part stays among the resolved members but is passed over for this one
    // notification, which keeps a sender from receiving its own value.
    excluded.Append(static_cast<IGWPart*>(sender.Get()));
    support.NotifyListeners(*sender.Get(), TGWTypedValue::Long(9), &excluded);
    EXPECT_TRUE(support.IsResolved());
    EXPECT_EQ(support.GetMembers().GetCount(), 3u) << "each member once, the missing id skipped";
    EXPECT_EQ(a->values, (std::vector<int32>{9}));
    EXPECT_EQ(b->values, (std::vector<int32>{9}));
    EXPECT_TRUE(sender->values.empty());

    // Resolved: no second lookup reaches the window.
    fWindow->RemoveChild(b.Get());
    support.NotifyListeners(*sender.Get(), TGWTypedValue::Long(10), nullptr);
    EXPECT_EQ(b->values, (std::vector<int32>{9, 10}));
    // Clear drops the resolved members but keeps the ids, so the next notification looks them up
    // again. It finds memA, no longer finds memB, and 11 reaches only a.
    support.Clear();
    support.NotifyListeners(*sender.Get(), TGWTypedValue::Long(11), nullptr);
    EXPECT_EQ(b->values, (std::vector<int32>{9, 10}));
    EXPECT_EQ(a->values, (std::vector<int32>{9, 10, 11}));
    b->Detach();

    TQRMemoryStream stream;
    TokenSetDefaultState(stream);
    // The ids are written and not the resolved members, so the missing and the repeated one
    // survive as well.
    support.WriteBody('AUMb', stream);
    std::string text(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetPosition()));
    TQRMemoryStream in;
    in.InitOnBuffer(text.data(), int32(text.size()), kQRStreamRead);
    // The caller reads the tag and decides by it. ReadTag then takes only what follows, so the
    // order of these two calls matters.
    EXPECT_EQ(TokenReadTag(in), 'AUMb');
    TGWPartSupport read;
    read.ReadTag(in);
    EXPECT_EQ(read.GetMemberIDs().GetCount(), 5u);
    EXPECT_EQ(read.GetMemberIDs()[1], 'gone');
}

TEST_F(GWLeafPartTest, PartReferencesAreClearedWhenThePartGoes)
{
    TQRCountedPtr<TGWPartRef> ref;
    {
        TQRCountedPtr<TGWLeafPart> part;
        TGWLeafPart::Create(part);
        ref.Adopt(new TGWPartRef(part.Get()));
        TGWPartRef same(part.Get());
        EXPECT_TRUE(ref->Equals(same));
        EXPECT_EQ(ref->GetPart(), static_cast<IGWPart*>(part.Get()));
    }
    // The reference does not keep the part alive. Its last counted pointer ended with the scope,
    // and the reference then gives null and not a stale pointer.
    EXPECT_EQ(ref->GetPart(), nullptr);
}

// A menu service that the tests script.
class TFakeMenus final : public TGWContextMenuService {
public:
    // Has three outcomes: it throws when fail is set, leaves out empty when available is false,
    // and otherwise hands over a new menu. The log entries are made before any of these, so a
    // failed build is counted too.
    void BuildMenu(int16 menuID, bool ghost, TQRCountedPtr<TQRMenuBase>& out) override
    {
        built.push_back(menuID);
        ghosts.push_back(ghost);
        headDuringBuild = QRGetResourceChainHead();
        if (fail)
            QR_THROW(kQRErrResourceNotFound);
        if (available)
            out.Adopt(new TQRMenuBase);
    }
    // Shows nothing and returns at once. It keeps the target so that a test can send the choice
    // and the closing message later, and it looks for the menu by address in the global list,
    // because a menu must be registered by the time it pops up.
    void PopUp(TQRMenuBase& menu, const TQRPoint& point, TGWHandler& target) override
    {
        popped.push_back(point);
        menuListed = false;
        for (uint32 i = 0; i < QRCountMenus(); ++i)
            menuListed = menuListed || QRGetMenuAt(i) == &menu;
        this->target = &target;
    }

    bool available = true;
    bool fail = false;
    std::vector<int16> built;
    std::vector<bool> ghosts;
    std::vector<TQRPoint> popped;
    bool menuListed = false;
    TQRResourceFile* headDuringBuild = nullptr;
    // Counted, so the handler stays alive between popping up and closing. Choose and TearDown let
    // go of it.
    TQRCountedPtr<TGWHandler> target;
};

class GWContextMenuTest : public TWindowTest {
protected:
    // The base class goes first because the part needs its window. The service is a global pointer
    // to a member of this fixture. The mouse is put at 20,20 in the window, inside the part's
    // 10..110 by 10..60.
    void SetUp() override
    {
        TWindowTest::SetUp();
        GWSetContextMenuService(&fMenus);
        fPart = Add<TRecordingPart>(*fWindow.Get(), {10, 10, 110, 60});
        fBackEnd->MoveMouse({kWindowRect.left + 20, kWindowRect.top + 20});
    }
    // Undoes SetUp in reverse: the handler and the part are released and the global pointer is
    // cleared while the window still exists, and only then does the base class take it down.
    void TearDown() override
    {
        fMenus.target = nullptr;
        GWSetContextMenuService(nullptr);
        fPart = nullptr;
        TWindowTest::TearDown();
    }

    // Plays the user's side of an open menu: an optional choice, then the closing message, always
    // in that order. The command -1 stands for closing without a choice.
    void Choose(int32 command)
    {
        ASSERT_TRUE(fMenus.target);
        if (command != -1) {
            TGWMenuChoice choice = {1, command, {}};
            fMenus.target->HandleMessage(kGWMsgMenuItemChosen, nullptr, &choice);
        }
        fMenus.target->HandleMessage(kGWMsgMenuClosed, nullptr, nullptr);
        fMenus.target = nullptr;
    }

    TFakeMenus fMenus;
    TQRCountedPtr<TRecordingPart> fPart;
};

TEST_F(GWContextMenuTest, WithoutAMenuIdOrAMenuNothingIsPosted)
{
    EXPECT_FALSE(fPart->ShowContextMenu({0, 0}, 0));
    EXPECT_TRUE(fMenus.built.empty());
    fPart->GetPartInfo().contextMenu = 400;
    fMenus.available = false;
    // True says that the part has a menu id, not that a menu came up. The service was asked once
    // and had none, so nothing is queued.
    EXPECT_TRUE(fPart->ShowContextMenu({0, 0}, 0));
    EXPECT_EQ(fMenus.built, (std::vector<int16>{400}));
    EXPECT_TRUE(fQueue->queued.empty());
}

TEST_F(GWContextMenuTest, TheChosenCommandIsDispatchedWhenTheMenuCloses)
{
    fPart->GetPartInfo().contextMenu = 400;
    fPart->SetGhostContextMenu(false);
    // The menu is built within this call, but it pops up only when the queue is run, so the ghost
    // flag is logged already while popped is still empty.
    ASSERT_TRUE(fPart->PopUpContextMenu());
    EXPECT_EQ(fMenus.ghosts, (std::vector<bool>{false}));
    ASSERT_EQ(fQueue->RunQueue(), 1);
    EXPECT_EQ(fQueue->numbers, (std::vector<int32>{kGWContextMenuCommand}));
    ASSERT_EQ(fMenus.popped.size(), 1u);
    EXPECT_EQ(fMenus.popped[0], (TQRPoint{kWindowRect.left + 20, kWindowRect.top + 20}));
    EXPECT_TRUE(fMenus.menuListed);
    // Counted while the menu is open and listed, so the value is at least 1 and the subtraction
    // below cannot wrap around.
    uint32 listed = QRCountMenus();
    Choose(1234);
    EXPECT_EQ(QRCountMenus(), listed - 1) << "out of the menu list once closed";
    // Choosing and closing dispatch nothing themselves. The command reaches the part on the next
    // run of the queue, after the menu is gone from the list.
    EXPECT_TRUE(fPart->commands.empty());
    EXPECT_EQ(fQueue->RunQueue(), 1);
    EXPECT_EQ(fPart->commands, (std::vector<int32>{1234}));

    // Closed without a choice: nothing is dispatched.
    fPart->PopUpContextMenu();
    fQueue->RunQueue();
    Choose(-1);
    fQueue->RunQueue();
    EXPECT_EQ(fPart->commands, (std::vector<int32>{1234}));
}

TEST_F(GWContextMenuTest, ThePartsFileHeadsTheChainOnlyWhileTheMenuLoads)
{
    TQRResourceFile* before = QRGetResourceChainHead();
    fPart->GetPartInfo().contextMenu = 400;
    fMenus.fail = true;
    EXPECT_THROW(fPart->PopUpContextMenu(), TQRException);
    // The chain head must be put back on the way out of an exception as well, or later resource
    // lookups would start in the wrong file.
    EXPECT_EQ(QRGetResourceChainHead(), before);
    fMenus.fail = false;
    fPart->PopUpContextMenu();
    EXPECT_EQ(QRGetResourceChainHead(), before);
    // Two entries, because the failed build was logged too. Both are true, as this test never
    // calls SetGhostContextMenu.
    EXPECT_EQ(fMenus.ghosts, (std::vector<bool>{true, true}));
}

TEST_F(GWLeafPartTest, DetachGivesUpTargetFocusCursorAndParent)
{
    TQRCountedPtr<TGWLeafPart> part = Add(*fWindow.Get(), {0, 0, 10, 10});
    // The part is made targetable first so that BecomeTarget can succeed. It then holds the
    // target, the focus and the cursor at once, and Detach has to release all three.
    part->SetTargetable(true);
    ASSERT_TRUE(part->BecomeTarget());
    fWindow->SetFocusPart(part.Get());
    TGWLeafPart::SetCursorPart(part.Get());
    part->Detach();
    // The target passes to the window and does not become null, so commands still have a receiver.
    // Focus and cursor simply become empty.
    EXPECT_EQ(GetCurrentTarget(), static_cast<TGWHandler*>(fWindow.Get()));
    EXPECT_EQ(fWindow->GetFocusPart(), nullptr);
    EXPECT_EQ(TGWLeafPart::GetCursorPart(), nullptr);
    EXPECT_EQ(part->GetParent(), nullptr);
    EXPECT_EQ(part->GetNextHandler(), nullptr);
}

// Three parts drawn into the test window: the window's grey, a node with its background
// erased, a red part clipped by the node and a green part standing out of its parent unclipped.
TEST_F(GWLeafPartTest, APictureOfPartsInTheWindow)
{
    TQRCountedPtr<TRecordingNode> node = Add<TRecordingNode>(*fWindow.Get(), {20, 20, 220, 160});
    node->color = kQRBlue;
    TQRCountedPtr<TRecordingPart> red = Add<TRecordingPart>(*node.Get(), {150, 20, 260, 80});
    TQRCountedPtr<TRecordingPart> green = Add<TRecordingPart>(*node.Get(), {20, 100, 120, 170});
    green->color = kQRGreen;
    green->GetPartInfo().clipsToParent = 1;
    TQRCountedPtr<TRecordingPart> erased = Add<TRecordingPart>(*fWindow.Get(), {240, 20, 300, 80});
    // Colour components have 16 bits and PixelAt gives 8 per channel, so 0x8000 is read back as
    // 0x80.
    erased->color = {0x8000, 0x8000, 0x0000};
    erased->SetPErB(true);
    DrawWindow();
    std::string path = WriteShot("leaf-parts");
    std::cout << "[ shot ] " << path << "\n";
    // The node covers 20..220 by 20..160 in the window. The red part would reach from x 170 to 280
    // and is cut at 220, so x 200 is red and 230 is not. The green part would reach down to y 190
    // and is cut at 160, so y 130 is green and 175 is not.
    EXPECT_EQ(PixelAt({30, 30}), 0x0000FFu);
    EXPECT_EQ(PixelAt({200, 60}), 0xFF0000u) << "red inside the node";
    EXPECT_NE(PixelAt({230, 60}), 0xFF0000u) << "red clipped at the node's edge";
    EXPECT_EQ(PixelAt({60, 130}), 0x00FF00u);
    EXPECT_NE(PixelAt({60, 175}), 0x00FF00u) << "green clipped at the node's bottom";
    EXPECT_EQ(PixelAt({250, 30}), 0x808000u);
}

// A plain node leaves what lies below it unless it erases; its children draw either way.
TEST_F(GWLeafPartTest, PlainNodesDrawOnlyWhenTheyErase)
{
    // Filled with the default red, it spans both nodes added below, so red showing through a node
    // means that the node drew nothing there.
    TQRCountedPtr<TRecordingPart> below = Add<TRecordingPart>(*fWindow.Get(), {20, 20, 220, 120});
    for (const bool erases : {false, true}) {
        // The plain node takes the left half, x 20 to 120, and the erasing one the right half, x
        // 120 to 220.
        const int32 left = erases ? 120 : 20;
        // These pointers end with each turn of the loop. The parts live on as children of the
        // window until DrawWindow.
        TQRCountedPtr<TGWNodePart> node = Add<TGWNodePart>(*fWindow.Get(), {left, 20, left + 100, 120});
        node->SetPErB(erases);
        TQRCountedPtr<TRecordingPart> child = Add<TRecordingPart>(*node.Get(), {10, 10, 30, 30});
        child->color = kQRGreen;
    }
    DrawWindow();
    // Both test points lie in their node but outside its child, which covers only 30..50 or
    // 130..150 across and 30..50 down.
    EXPECT_EQ(PixelAt({60, 80}), 0xFF0000u) << "below the plain node";
    EXPECT_NE(PixelAt({160, 80}), 0xFF0000u) << "below the erasing node";
    EXPECT_EQ(PixelAt({40, 40}), 0x00FF00u);
    EXPECT_EQ(PixelAt({140, 40}), 0x00FF00u);
}

} // namespace
