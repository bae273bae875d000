// The drawer's handle, trackers and buttons on the headless layer window: the handle along the
// free edge of each side, its clicks and cursors, the resize and move trackers a docked drawer
// makes, the shadow after a resize, the maximize and undock buttons, the docked and undocked
// size limits and the menus marked dirty when an undocked drawer shows.
#include "GWDrawerTestSupport.h"
#include "GWMessages.h"
#include "GWTestQueue.h"
#include "GWTypedValue.h"
#include "GWWindoidAdornments.h"
#include "QRCursor.h"
#include "QRException.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace GWTest;

// A part that answers a 'bool' value, as the maximize and undock buttons do.
class TBoolPart final : public TGWLeafPart {
public:
    // Writes one byte, as the drawer's buttons do for a boolean; for another type the caller's
    // storage stays as it was.
    void GetValue(void* out, TQRFourCC type) override
    {
        if (type == kGWTypeBoolean)
            *static_cast<uint8*>(out) = value ? 1 : 0;
    }
    // Ignores both flags and reports nothing, so a drawer can set the value without starting
    // another round of messages.
    void SetValue(const void* in, TQRFourCC type, bool, bool) override
    {
        if (type == kGWTypeBoolean)
            value = *static_cast<const uint8*>(in) != 0;
    }
    bool value = false;
};

// The layer window's next handler is a test queue. Trackers that a drawer posts wait there to be
// looked at and do not run.
class GWDrawerHandleTest : public TDrawerTest {
protected:
    void SetUp() override
    {
        TDrawerTest::SetUp();
        fQueue.Adopt(new TTestQueue);
        fLayer->SetNextHandler(fQueue.Get());
    }
    // Queued trackers may point at drawers, so they go first. The layer is then unhooked from the
    // queue before the queue is let go.
    void TearDown() override
    {
        fQueue->queued.clear();
        fLayer->SetNextHandler(nullptr);
        fQueue = nullptr;
        TDrawerTest::TearDown();
    }

    // A docked type-2 drawer in the state.
    TGWDrawerPart& Docked(int32 side, int32 state)
    {
        // Drawers on sides 1 and 3 are 200 wide and 150 high, those on 2 and 4 are 150 wide and
        // 250 high, so the extent out from the side starts at 150 for each.
        const TQRRect bounds = side == 1 || side == 3 ? TQRRect{200, 150, 400, 300} : TQRRect{200, 150, 350, 400};
        TGWDrawerPart& drawer = Drawer(kGWDrawerTypeExtended, bounds);
        EXPECT_TRUE(drawer.Dock(side));
        // The state is set after docking, since it describes how far a docked drawer stands out
        // from its side.
        drawer.SetState(state);
        return drawer;
    }
    // A rectangle of the handle on the screen.
    static TQRRect OnScreen(TGWDrawerHandlePart& handle, TQRRect rect)
    {
        handle.LocalToScreenRect(rect);
        return rect;
    }
    static TQRPoint Centre(const TQRRect& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }
    // What the drawer posted, taken off the queue.
    std::vector<std::unique_ptr<TQRMessage>> Posted() { return std::move(fQueue->queued); }
    // The drawer learns of a button only through FindButtons, which a test calls after this. The
    // list keeps a reference, so the button returned stays valid until the fixture goes.
    TBoolPart& Button(TGWDrawerPart& drawer, TQRFourCC id)
    {
        TQRCountedPtr<TBoolPart> button;
        button.Adopt(new TBoolPart);
        button->SetID(id);
        drawer.AddChild(button.Get());
        fButtons.push_back(button);
        return *button.Get();
    }

    TQRCountedPtr<TTestQueue> fQueue;
    std::vector<TQRCountedPtr<TBoolPart>> fButtons;
};

// The content's free edge, its middle along the side, and the way out of the content.
struct TFreeEdge {
    int32 edge;
    int32 middle;
    int32 out;
};
// Side 1 is the top, 2 the left, 3 the bottom and 4 the right; the free edge is the opposite one.
// A drawer on side 1 with the frame (200, 0)-(400, 150) gives edge 150, middle 300 and out 1, and
// on side 3 edge 0 and out -1.
TFreeEdge FreeEdgeOf(int32 side, const TQRRect& frame)
{
    switch (side) {
    case 1: return {frame.bottom, (frame.left + frame.right) / 2, 1};
    case 2: return {frame.right, (frame.top + frame.bottom) / 2, 1};
    case 3: return {frame.top, (frame.left + frame.right) / 2, -1};
    default: return {frame.left, (frame.top + frame.bottom) / 2, -1};
    }
}

// Open, the handle is two skins along the free edge with the grip at its middle; closed, it is a
// tab outside the content. Signs and axes come from FreeEdgeOf, so one set of checks serves all
// four sides.
TEST_F(GWDrawerHandleTest, LiesAlongTheFreeEdgeOfEverySide)
{
    for (int32 side = 1; side <= 4; ++side) {
        const bool horizontal = side == 1 || side == 3;
        for (int32 state : {kGWDrawerOpen, kGWDrawerClosed}) {
            TGWDrawerPart& drawer = Docked(side, state);
            TGWDrawerHandlePart& handle = *drawer.GetHandle();
            ASSERT_EQ(handle.GetParent(), &drawer) << "side " << side;
            EXPECT_EQ(drawer.GetChildAt(drawer.GetChildCount() - 1), &handle) << "the top frame part";
            // One flag is off for each side: side 2 turns off the first and leaves the other three
            // on.
            EXPECT_EQ(handle.GetEdgeBinding(), TGWEdgeBinding(side != 2, side != 1, side != 4, side != 3));
            const TQRRect frame = Frame(drawer);
            const TFreeEdge free = FreeEdgeOf(side, frame);
            const TQRRect grip = OnScreen(handle, handle.GetGripRect());
            const TQRPoint gripCentre = Centre(grip);
            // Halving an odd length can put the middle one pixel off, hence the tolerance.
            EXPECT_NEAR(horizontal ? gripCentre.x : gripCentre.y, free.middle, 1) << "side " << side;
            if (state == kGWDrawerOpen) {
                EXPECT_TRUE(handle.GetTabRect().IsEmpty());
                const TQRRect first = OnScreen(handle, handle.GetSkinRect(0));
                const TQRRect second = OnScreen(handle, handle.GetSkinRect(1));
                // Along: the first half and the second half of the edge; across: 5 pixels in.
                EXPECT_EQ(horizontal ? first.left : first.top, horizontal ? frame.left : frame.top);
                EXPECT_EQ(horizontal ? first.right : first.bottom, horizontal ? second.left : second.top);
                EXPECT_EQ(horizontal ? second.right : second.bottom, horizontal ? frame.right : frame.bottom);
                // The skin's border that faces the docked side: its top or left when the way out
                // is positive, its bottom or right when it is negative.
                const int32 inner = free.out > 0 ? (horizontal ? first.top : first.left)
                                                 : (horizontal ? first.bottom : first.right);
                // Multiplying by the way out turns the inset towards the content on every side:
                // the edge minus the inset for sides 1 and 2, plus the inset for 3 and 4.
                EXPECT_EQ(inner, free.edge - free.out * kGWDrawerSkinInset) << "side " << side;
            } else {
                EXPECT_TRUE(handle.GetSkinRect(0).IsEmpty());
                const TQRRect tab = OnScreen(handle, handle.GetTabRect());
                const TQRPoint tabCentre = Centre(tab);
                EXPECT_NEAR(horizontal ? tabCentre.x : tabCentre.y, free.middle, 1);
                // Outside the content, against its edge.
                const int32 near = free.out > 0 ? (horizontal ? tab.top : tab.left) : (horizontal ? tab.bottom : tab.right);
                EXPECT_EQ(near, free.edge) << "side " << side;
                EXPECT_TRUE(tab.Contains(gripCentre)) << "the grip on the tab";
            }
            // The side has to be free again before the next round docks a new drawer there.
            drawer.Undock();
            // The handle is still used through its reference here: undocking takes it out of the
            // drawer but does not destroy it.
            EXPECT_EQ(handle.GetParent(), nullptr) << "undocked drawers have no handle";
        }
    }
}

// A single click posts a resize tracker for the free edge. A double click on the grip or the tab
// opens or closes the drawer directly and posts nothing.
TEST_F(GWDrawerHandleTest, DoubleClickTogglesAndSingleClickDragsTheFreeEdge)
{
    // Indexed by side - 1.
    const int32 freeEdges[4] = {kGWEdgeBottom, kGWEdgeRight, kGWEdgeTop, kGWEdgeLeft};
    // Eight zero bytes stand for no modifier key; the second argument of GWPackModifiers below
    // carries the number of clicks.
    const uint8 none[8] = {};
    for (int32 side = 1; side <= 4; ++side) {
        TGWDrawerPart& drawer = Docked(side, kGWDrawerOpen);
        TGWDrawerHandlePart& handle = *drawer.GetHandle();
        const TQRPoint grip = Centre(handle.GetGripRect());
        // Two pixels in from the corner of the first skin, well away from the grip at the middle,
        // so it tests the skin alone.
        const TQRPoint skin = {handle.GetSkinRect(0).left + 2, handle.GetSkinRect(0).top + 2};
        // A single click on the grip or the skins asks the drawer to resize its free edge.
        for (const TQRPoint& point : {grip, skin}) {
            EXPECT_EQ(handle.TakeClick(point, GWPackModifiers(none, 1)), kGWClickTaken);
            std::vector<std::unique_ptr<TQRMessage>> posted = Posted();
            ASSERT_EQ(posted.size(), 1u) << "side " << side;
            auto* tracker = dynamic_cast<TGWDrawerResizeTracker*>(posted[0].get());
            ASSERT_NE(tracker, nullptr) << "side " << side;
            // The mask keeps the four edge bits and drops the flags that GWDrawerResizeEdges adds
            // above them.
            EXPECT_EQ(tracker->GetEdges() & 0xF, freeEdges[side - 1]);
        }
        // A double click on the skins drags too; on the grip it toggles.
        EXPECT_EQ(handle.TakeClick(skin, GWPackModifiers(none, 2)), kGWClickTaken);
        // This also empties the queue, which the later check for no posted message relies on.
        EXPECT_EQ(Posted().size(), 1u);
        EXPECT_EQ(drawer.GetState(), kGWDrawerOpen);
        EXPECT_EQ(handle.TakeClick(grip, GWPackModifiers(none, 2)), kGWClickTaken);
        EXPECT_EQ(drawer.GetState(), kGWDrawerClosed) << "side " << side;
        EXPECT_TRUE(Posted().empty());
        // Closed, the tab beside the grip toggles it open again.
        const TQRRect tab = handle.GetTabRect();
        const TQRPoint tabEnd = {tab.left + 1, tab.top + 1};
        // Guards the test point: if the grip covered this corner, the click would say nothing
        // about the tab.
        ASSERT_FALSE(handle.GetGripRect().Contains(tabEnd));
        EXPECT_EQ(handle.TakeClick(tabEnd, GWPackModifiers(none, 2)), kGWClickTaken);
        EXPECT_EQ(drawer.GetState(), kGWDrawerOpen);
        drawer.Undock();
    }
}

TEST_F(GWDrawerHandleTest, ClicksElsewhereAndOnUndockedDrawersAreNotTaken)
{
    // Closed, so that the tab takes up only part of the edge and there is room beside it.
    TGWDrawerPart& drawer = Docked(1, kGWDrawerClosed);
    TGWDrawerHandlePart& handle = *drawer.GetHandle();
    const uint8 none[8] = {};
    TQRPoint size;
    handle.GetSize(size);
    // The handle spans the edge; beside the tab it is no handle.
    const TQRPoint beside = {1, size.y / 2};
    ASSERT_FALSE(handle.GetTabRect().Contains(beside));
    // A double click, because that is the one that would toggle the drawer if the point counted as
    // part of the handle.
    EXPECT_EQ(handle.TakeClick(beside, GWPackModifiers(none, 2)), kGWClickNotTaken);
    EXPECT_FALSE(handle.ContainsPoint(beside));
    EXPECT_FALSE(handle.HasCursorAt(beside, 0));
    const TQRPoint grip = Centre(handle.GetGripRect());
    EXPECT_TRUE(handle.HasCursorAt(grip, 0));
    drawer.Undock();
    // The same grip point had a cursor a moment ago; undocking alone makes the handle refuse it.
    EXPECT_EQ(handle.TakeClick(grip, GWPackModifiers(none, 2)), kGWClickNotTaken);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(GWDrawerHandleTest, CursorOverTheHandleBySide)
{
    // The back end tells which cursor is set only by its image, so the two images are fetched
    // first and compared later.
    const auto planeOf = [this](int32 id) {
        QRSetCursor(id);
        return fBackEnd->GetCursor().xorPlane;
    };
    const std::vector<uint8> vertical = planeOf(10022);
    const std::vector<uint8> horizontal = planeOf(10023);
    // With equal images the loop below could not tell the two cursors apart.
    ASSERT_NE(vertical, horizontal);
    for (int32 side = 1; side <= 4; ++side) {
        const int32 expected = side == 1 || side == 3 ? 10022 : 10023;
        EXPECT_EQ(TGWDrawerHandlePart::CursorForSide(side), expected);
        TGWDrawerPart& drawer = Docked(side, kGWDrawerOpen);
        TGWDrawerHandlePart& handle = *drawer.GetHandle();
        // Back to the arrow each time, so a cursor left over from the side before cannot satisfy
        // the check.
        QRSetCursor(kQRCursorArrow);
        handle.AdjustCursor(Centre(handle.GetSkinRect(1)), 0);
        EXPECT_EQ(fBackEnd->GetCursor().xorPlane, expected == 10022 ? vertical : horizontal) << "side " << side;
        drawer.Undock();
    }
}

TEST(GWDrawerEdgesTest, FreeEdgesAndTheResizeRequestsEdges)
{
    EXPECT_EQ(GWDrawerFreeEdge(1), kGWEdgeBottom);
    EXPECT_EQ(GWDrawerFreeEdge(2), kGWEdgeRight);
    EXPECT_EQ(GWDrawerFreeEdge(3), kGWEdgeTop);
    EXPECT_EQ(GWDrawerFreeEdge(4), kGWEdgeLeft);
    // Zero stands for a drawer that is not docked, which has no free edge.
    EXPECT_EQ(GWDrawerFreeEdge(0), 0);
    // Edge 2 gains the flag 0x40000 and edge 4 the flag 0x80000, while 1 and 8 stay as they are.
    // The edges combine freely: 2 | 8 is 0xA and becomes 0x4000A.
    const struct {
        int32 edges;
        int32 mapped;
    } cases[] = {{1, 1}, {2, 0x40002}, {4, 0x80004}, {8, 8}, {2 | 8, 0x4000A}, {1 | 4, 0x80005}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GWDrawerResizeEdges(c.edges), c.mapped) << c.edges;
}

// A docked drawer answers resize and move requests from its adornments with its own trackers; once
// undocked, the same resize request gives the plain windoid tracker.
TEST_F(GWDrawerHandleTest, AdornmentRequestsWhileDockedUseTheDrawersTrackers)
{
    TGWDrawerPart& drawer = Docked(2, kGWDrawerOpen);
    const TQRRect frame = Frame(drawer);
    TGWAdornmentRequest resize = {kGWAdornResize, kGWEdgeBottom | kGWEdgeLeft, frame.right, frame.top + 20, 0};
    EXPECT_TRUE(drawer.HandleMessage(kGWMsgAdornmentAction, nullptr, &resize));
    TGWAdornmentRequest move = {kGWAdornMove, 0, frame.right - 5, frame.top + 20, 0};
    EXPECT_TRUE(drawer.HandleMessage(kGWMsgAdornmentAction, nullptr, &move));
    std::vector<std::unique_ptr<TQRMessage>> posted = Posted();
    ASSERT_EQ(posted.size(), 2u);
    auto* resizer = dynamic_cast<TGWDrawerResizeTracker*>(posted[0].get());
    ASSERT_NE(resizer, nullptr);
    // The drawer resizes the edges the request names, not its free edge, which is the right one on
    // side 2. Bottom and left together are 6, and both flags are added.
    EXPECT_EQ(resizer->GetEdges(), 0xC0006) << "the bottom and left bits with their flags";
    EXPECT_NE(dynamic_cast<TGWDrawerMoveTracker*>(posted[1].get()), nullptr);
    // Undocked, the windoid's own resize tracker.
    drawer.Undock();
    // The window info is a copy, so the change counts only once it is set again.
    TQRWindowInfo info = drawer.GetWindowInfo();
    info.resizable = 1;
    drawer.SetWindowInfo(info);
    EXPECT_TRUE(drawer.HandleMessage(kGWMsgAdornmentAction, nullptr, &resize));
    posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(dynamic_cast<TGWDrawerResizeTracker*>(posted[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<TGWWindoidResizeTracker*>(posted[0].get()), nullptr);
}

// ConstrainPoint moves the pointer only when it has gone past the limit, and returns true only
// then.
TEST_F(GWDrawerHandleTest, ResizeTrackerKeepsThePointerOnTheDrawersSide)
{
    // From a press at the middle of the free edge, the pointer stops short of the docked edge.
    for (int32 side = 1; side <= 4; ++side) {
        TGWDrawerPart& drawer = Docked(side, kGWDrawerOpen);
        const TQRRect frame = Frame(drawer);
        const TFreeEdge free = FreeEdgeOf(side, frame);
        const bool horizontal = side == 1 || side == 3;
        TQRPoint press = horizontal ? TQRPoint{free.middle, free.edge} : TQRPoint{free.edge, free.middle};
        drawer.ScreenToLocalPoint(press);
        TGWDrawerResizeTracker tracker(&drawer, press, GWDrawerFreeEdge(side));
        const TQRPoint start = tracker.GetStartPoint();
        // What must remain of the drawer: 1 pixel of height on sides 1 and 3, 5 pixels of width on
        // sides 2 and 4.
        const int32 keep = horizontal ? 1 : 5;
        // Far past the docked edge, and just inside the limit.
        const int32 limit = (horizontal ? start.y : start.x) - free.out * ((horizontal ? frame.Height() : frame.Width()) - keep);
        // Far past the limit, exactly on it, and 3 pixels short of it. Only the first is pulled
        // back, so the limit itself is still allowed.
        for (const int32 beyond : {200, 0, -3}) {
            TQRPoint point = start;
            (horizontal ? point.y : point.x) = limit - free.out * beyond;
            const bool clamped = tracker.ConstrainPoint(kGWTrackMove, start, start, point, true);
            EXPECT_EQ(clamped, beyond > 0) << "side " << side << " beyond " << beyond;
            EXPECT_EQ(horizontal ? point.y : point.x, beyond > 0 ? limit : limit - free.out * beyond);
        }
        drawer.Undock();
    }
    EXPECT_THROW(TGWDrawerResizeTracker(nullptr, {0, 0}, kGWEdgeBottom), TQRException);
}

// When a resize ends, the state follows from the extent the drawer was left at. The shadow is
// hidden for the closed state and shown for the others.
TEST_F(GWDrawerHandleTest, ResizeEndSettlesTheStateAndTheShadow)
{
    TGWDrawerPart& drawer = Docked(3, kGWDrawerOpen);
    drawer.SetHasShadow(true);
    TGWShadowAdornment* shadow = drawer.GetShadow();
    ASSERT_NE(shadow, nullptr);
    // Extents in pixels out from the side. An extent that fits none of the fixed states, such as
    // 300, leaves the drawer in the free state.
    const struct {
        int32 extent;
        int32 state;
    } cases[] = {{10, kGWDrawerClosed}, {130, kGWDrawerOpen}, {190, kGWDrawerExtended}, {300, kGWDrawerFree}};
    for (const auto& c : cases) {
        TQRRect frame = Frame(drawer);
        // The drawer is docked at the bottom, so its bottom stays and the top moves to give the
        // extent.
        frame.top = frame.bottom - c.extent;
        drawer.SetFrameRect(frame, true, true);
        TGWDrawerResizeTracker tracker(&drawer, {0, 0}, kGWEdgeTop);
        // Ends the resize without any tracking, which is why the press point given to the tracker
        // does not matter.
        tracker.MarkFinal();
        EXPECT_EQ(drawer.GetState(), c.state) << c.extent;
        EXPECT_EQ(shadow->IsShownFlag(), c.state != kGWDrawerClosed) << c.extent;
    }
}

TEST_F(GWDrawerHandleTest, OutlineDragsShowTheDrawerAgainWithoutToggling)
{
    // With live dragging off, the tracker draws an outline in place of moving the drawer itself.
    fApplication->GetPreferences().uiFlags.liveDrag = false;
    TGWDrawerPart& drawer = Docked(1, kGWDrawerOpen);
    // Showing a docked drawer toggles it, so the open one closes. The test opens it again before
    // the drags.
    drawer.Show(true, false);
    ASSERT_EQ(drawer.GetState(), kGWDrawerClosed) << "shown by the window client: toggled";
    drawer.SetState(kGWDrawerOpen);
    for (bool resize : {true, false}) {
        {
            // The inner scope ends the tracker's life before the checks, so they see the drawer
            // after its destructor has run.
            std::unique_ptr<TGWWindoidTracker> tracker;
            if (resize)
                tracker = std::make_unique<TGWDrawerResizeTracker>(&drawer, TQRPoint{10, 10}, kGWEdgeBottom);
            else
                tracker = std::make_unique<TGWDrawerMoveTracker>(&drawer, TQRPoint{10, 10});
            TQRPoint point = tracker->GetStartPoint();
            TQRPoint anchor = point;
            TQRPoint previous = point;
            tracker->TrackMouse(kGWTrackBegin, anchor, previous, point, true);
            EXPECT_EQ(drawer.IsShownFlag(), !resize) << "the resize outline stands for it";
            tracker->TrackMouse(kGWTrackEnd, anchor, previous, point, true);
        }
        EXPECT_TRUE(drawer.IsShownFlag()) << (resize ? "resize" : "move");
        // A tracker that brought the drawer back with the toggling Show would leave it closed, so
        // the state is checked as well as the shown flag.
        EXPECT_EQ(drawer.GetState(), kGWDrawerOpen) << (resize ? "resize" : "move");
    }
}

// A drawer that fills its side cannot slide along it, so the pointer is held in both directions.
// One that does not fill may slide along the side but not leave it.
TEST_F(GWDrawerHandleTest, MoveTrackerKeepsAFillingDrawerAgainstItsSide)
{
    EXPECT_THROW(TGWDrawerMoveTracker(nullptr, {0, 0}), TQRException);
    for (bool fill : {false, true}) {
        TGWDrawerPart& drawer = Docked(4, kGWDrawerOpen);
        drawer.SetFill(fill);
        // Setting fill comes first; applying the state again then gives the drawer the frame that
        // goes with it.
        drawer.ReapplyState();
        TGWDrawerMoveTracker tracker(&drawer, {10, 10});
        const TQRPoint anchor = tracker.GetStartPoint();
        // Along the side (down) and away from it (left).
        TQRPoint along = {anchor.x, anchor.y + 40};
        // The answer tells whether the point was changed: true with fill, where y goes back to the
        // anchor, and false without it, where the 40 pixels stay.
        EXPECT_EQ(tracker.ConstrainPoint(kGWTrackMove, anchor, anchor, along, true), fill);
        EXPECT_EQ(along.y, fill ? anchor.y : anchor.y + 40);
        TQRPoint away = {anchor.x - 40, anchor.y};
        tracker.ConstrainPoint(kGWTrackMove, anchor, anchor, away, true);
        EXPECT_EQ(away.x, anchor.x) << "without Control a docked drawer stays at its side";
        drawer.Undock();
    }
}

TEST_F(GWDrawerHandleTest, ConstrainMoveKeepsADockedDrawerAtItsSide)
{
    TGWDrawerPart& drawer = Docked(1, kGWDrawerOpen);
    const TQRRect frame = Frame(drawer);
    const TQRRect limit = {5, fUsable.top + 5, 795, fUsable.bottom - 5};
    TQRRect moved = frame;
    // Too far right and 30 pixels off the top. The two are put right separately: the top goes back
    // to the side and the right edge stops at the limit.
    moved.Offset(700, 30);
    drawer.ConstrainMove(moved, limit, true);
    EXPECT_EQ(moved.top, frame.top) << "still against the top";
    EXPECT_EQ(moved.right, limit.right) << "along the side within the limit";
    // The rectangle is shifted to fit, not cut off at the limit.
    EXPECT_EQ(moved.Width(), frame.Width());
}

// Fill works only for a docked drawer, and the drawer keeps the button's enabled state and value
// in step with that.
TEST_F(GWDrawerHandleTest, MaximizeButtonTogglesFillWhileDocked)
{
    TGWDrawerPart& drawer = Drawer(kGWDrawerTypeExtended);
    TBoolPart& maximize = Button(drawer, kGWDrawerMaximizeID);
    drawer.FindButtons();
    EXPECT_EQ(drawer.GetMaximizeButton(), &maximize);
    EXPECT_FALSE(maximize.IsEnabled()) << "undocked";
    // The message counts as handled even while undocked, though it changes nothing.
    EXPECT_TRUE(drawer.HandleMessage(kGWMsgActivated, &maximize, nullptr));
    EXPECT_FALSE(drawer.GetFill()) << "no fill while undocked";
    ASSERT_TRUE(drawer.Dock(1));
    drawer.SetState(kGWDrawerOpen);
    EXPECT_TRUE(maximize.IsEnabled());
    const TQRRect before = Frame(drawer);
    EXPECT_TRUE(drawer.HandleMessage(kGWMsgActivated, &maximize, nullptr));
    EXPECT_TRUE(drawer.GetFill());
    EXPECT_TRUE(maximize.value);
    EXPECT_EQ(Frame(drawer), (TQRRect{fUsable.left, fUsable.top, fUsable.right, fUsable.top + 100}));
    drawer.HandleMessage(kGWMsgActivated, &maximize, nullptr);
    EXPECT_FALSE(drawer.GetFill());
    EXPECT_FALSE(maximize.value);
    // Turning fill off does not bring back the earlier frame. The drawer gets the side's length
    // less 50 pixels at each end and keeps the extent of 100.
    EXPECT_EQ(Frame(drawer), (TQRRect{fUsable.left + 50, fUsable.top, fUsable.right - 50, fUsable.top + 100}));
    EXPECT_NE(Frame(drawer), before);
    drawer.Undock();
    EXPECT_FALSE(maximize.IsEnabled());
}

// The button undocks a docked drawer and docks an undocked one at the side it was last on. Its
// value is true while the drawer is docked.
TEST_F(GWDrawerHandleTest, UndockButtonUndocksAwayFromTheSideAndDocksAgain)
{
    for (bool fill : {false, true}) {
        TGWDrawerPart& drawer = Drawer(kGWDrawerTypeExtended, {200, 150, 350, 400});
        TBoolPart& undock = Button(drawer, kGWDrawerUndockID);
        drawer.FindButtons();
        EXPECT_EQ(drawer.GetUndockButton(), &undock);
        EXPECT_FALSE(undock.value);
        ASSERT_TRUE(drawer.Dock(2));
        drawer.SetFill(fill);
        drawer.SetState(kGWDrawerOpen);
        EXPECT_TRUE(undock.value);
        const TQRRect docked = Frame(drawer);
        // The test part does not change its own value on a click, so the test sets the value that
        // goes with the click before it sends the message.
        undock.value = false;
        drawer.HandleMessage(kGWMsgActivated, &undock, nullptr);
        EXPECT_EQ(drawer.GetDockSideValue(), 0);
        EXPECT_FALSE(undock.value);
        // Undocking moves the drawer 50 pixels away from side 2, to the right. A drawer that
        // filled its side also loses 50 at the top and 50 at the bottom, so one 500 high becomes
        // 400.
        TQRRect expected = docked;
        expected.Offset(50, 0);
        if (fill) {
            expected.top += 50;
            expected.bottom -= 50;
        }
        EXPECT_EQ(Frame(drawer), expected) << "fill " << fill;
        // Again at its last side; refused, only the button shows it, while another docks there.
        TGWDrawerPart& other = Drawer(kGWDrawerTypeExtended);
        ASSERT_TRUE(other.Dock(2));
        undock.value = true;
        drawer.HandleMessage(kGWMsgActivated, &undock, nullptr);
        EXPECT_EQ(drawer.GetDockSideValue(), 0);
        // Docking was refused, so the drawer puts the button back to false to match where it
        // really is.
        EXPECT_FALSE(undock.value);
        other.Undock();
        undock.value = true;
        drawer.HandleMessage(kGWMsgActivated, &undock, nullptr);
        EXPECT_EQ(drawer.GetDockSideValue(), 2);
        EXPECT_TRUE(undock.value);
        drawer.Undock();
    }
}

// A drawer keeps two sets of limits. SetSizeLimits writes the set for where the drawer is now, and
// GetLimits reads either one, true for docked.
TEST_F(GWDrawerHandleTest, SizeLimitsAreKeptForTheCurrentPlacement)
{
    TGWDrawerPart& drawer = Drawer(kGWDrawerTypeExtended);
    const TQRRect undocked = {40, 40, 500, 500};
    const TQRRect docked = {0, 0, 300, 300};
    drawer.SetSizeLimits(undocked);
    ASSERT_TRUE(drawer.Dock(3));
    drawer.SetSizeLimits(docked);
    TQRRect limits;
    drawer.GetLimits(limits, true);
    EXPECT_EQ(limits, docked);
    drawer.GetLimits(limits, false);
    EXPECT_EQ(limits, undocked);
    drawer.Undock();
    // Undocking puts the undocked set back into the window info, so limits set while docked do not
    // carry over.
    EXPECT_EQ(drawer.GetWindowInfo().sizeLimits, undocked);
}

TEST_F(GWDrawerHandleTest, ShowingAnUndockedDrawerMarksTheMenusDirty)
{
    TGWDrawerPart& drawer = Drawer(kGWDrawerTypeExtended);
    // The counter belongs to the application and may already have moved, so the test compares with
    // its value just before Show.
    const int32 before = fApplication->menuInvalidations;
    drawer.Show(true, false);
    EXPECT_EQ(fApplication->menuInvalidations, before + 1);
    ASSERT_TRUE(drawer.Dock(1));
    drawer.Show(true, false);
    EXPECT_EQ(fApplication->menuInvalidations, before + 1) << "a docked drawer toggles instead";
}

// The state depends on the extent out from the side. Moving 60 pixels along the top leaves the
// extent alone, so the drawer must not fall into the free state.
TEST_F(GWDrawerHandleTest, MovingAlongTheSideKeepsTheState)
{
    TGWDrawerPart& drawer = Docked(1, kGWDrawerExtended);
    TQRRect frame = Frame(drawer);
    frame.Offset(60, 0);
    drawer.SetFrameRect(frame, true, true);
    EXPECT_EQ(drawer.GetState(), kGWDrawerExtended);
}

} // namespace
