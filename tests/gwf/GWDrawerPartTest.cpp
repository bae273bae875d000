// Drawers on the headless layer window: the state rectangles of every side, toggling and the
// release of a handle drag, the slide step, one drawer per side (also after a drawer is
// destroyed), the state asked for while undocked, and undocking.
#include "GWApplication.h"
#include "GWDrawerPart.h"
#include "GWDrawerTestSupport.h"
#include "GWPartRegistry.h"
#include "GWPartStreamSupport.h"
#include "QRStream.h"
#include "QRToken.h"
#include "support/QRTokenText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace GWTest;

// ---- State rectangles ------------------------------------------------------------------------------

constexpr TQRRect kUsable = {0, 20, 800, 600};

// One row gives the side and the drawer's current frame, and the rectangle wanted for that state.
// The depths are left out because the test uses the same two for each row. Rectangles are left,
// top, right, bottom, so a closed drawer shows as two equal edges, for example top 20 and bottom
// 20.
struct TStateRectCase {
    int32 side;
    TQRRect frame;
    bool fill;
    bool centred;
    int32 state;
    TQRRect expected;
};

TEST(GWDrawerStateRectTest, EverySideByPlacementAndState)
{
    // Each frame already touches its own side of the usable area. Its thickness is what states 3
    // and -1 must keep: 60 for top and bottom, 80 for left and right.
    const TQRRect top = {100, 20, 300, 80};
    const TQRRect left = {0, 100, 80, 300};
    const TQRRect bottom = {100, 540, 300, 600};
    const TQRRect right = {720, 100, 800, 300};
    // Open depth 100, extra depth 50.
    const TStateRectCase cases[] = {
        {1, top, false, false, 0, {100, 20, 300, 20}},
        {1, top, false, false, 1, {100, 20, 300, 120}},
        {1, top, false, false, 2, {100, 20, 300, 170}},
        {1, top, false, false, 3, {100, 20, 300, 80}},
        {1, top, false, true, 1, {300, 20, 500, 120}},
        {1, top, true, false, 2, {0, 20, 800, 170}},
        {1, top, true, true, 0, {0, 20, 800, 20}},
        {2, left, false, false, 1, {0, 100, 100, 300}},
        {2, left, false, true, 3, {0, 210, 80, 410}},
        {2, left, true, false, 0, {0, 30, 0, 600}},
        {2, left, true, false, 2, {0, 30, 150, 600}},
        {3, bottom, false, false, 1, {100, 500, 300, 600}},
        {3, bottom, true, false, 2, {0, 450, 800, 600}},
        {3, bottom, false, true, 0, {300, 600, 500, 600}},
        {3, bottom, false, false, 3, {100, 540, 300, 600}},
        {4, right, false, false, 2, {650, 100, 800, 300}},
        {4, right, true, false, 3, {720, 30, 800, 600}},
        {4, right, false, true, 1, {700, 210, 800, 410}},
        // During a slide the current extent holds.
        {4, right, false, false, -1, {720, 100, 800, 300}},
    };
    // The depth grows from the docked edge: 0 for state 0, 100 for state 1, 100 + 50 = 150 for
    // state 2. So the right drawer in state 2 starts at 800 - 150 = 650. Centring keeps the
    // length: a left drawer 200 high starts at 20 + (580 - 200) / 2 = 210. Fill wins when both
    // flags are set, and a filling side drawer starts 10 below the usable top.
    for (const TStateRectCase& c : cases) {
        TGWDrawerPlacement placement;
        placement.side = c.side;
        placement.usable = kUsable;
        placement.frame = c.frame;
        placement.openDepth = 100;
        placement.extraDepth = 50;
        placement.fill = c.fill;
        placement.centred = c.centred;
        EXPECT_EQ(GWDrawerStateRect(placement, c.state), c.expected)
            << "side " << c.side << " fill " << c.fill << " centred " << c.centred << " state " << c.state;
    }
}

TEST(GWDrawerStateRectTest, FillingTopOrBottomStopsAtOpenSideDrawers)
{
    // The limits for the filling drawer are the inner edges of these two, 150 and 650. A side
    // drawer that fills as well adds a gap of 4, which moves the limits to 154 and 646. The third
    // row mixes both cases, so each edge has to look at its own neighbour's flag.
    const TQRRect leftDrawer = {0, 30, 150, 600};
    const TQRRect rightDrawer = {650, 30, 800, 600};
    struct TCase {
        int32 side;
        bool leftFills;
        bool rightFills;
        TQRRect expected;
    } cases[] = {
        {1, false, false, {150, 20, 650, 120}},
        {1, true, true, {154, 20, 646, 120}},
        {3, true, false, {154, 500, 650, 600}},
    };
    for (const TCase& c : cases) {
        TGWDrawerPlacement placement;
        placement.side = c.side;
        placement.usable = kUsable;
        placement.frame = {100, 20, 300, 80};
        placement.openDepth = 100;
        placement.fill = true;
        // The placement holds plain pointers to the neighbours' rectangles, so these must stay
        // alive until the state rectangle has been computed.
        placement.left = &leftDrawer;
        placement.leftFills = c.leftFills;
        placement.right = &rightDrawer;
        placement.rightFills = c.rightFills;
        EXPECT_EQ(GWDrawerStateRect(placement, 1), c.expected) << "side " << c.side;
    }
}

// A title bar above the frame stays on the usable rectangle: a filling side drawer starts lower
// when the bar is taller than the side's inset, and a drawer docked at the top moves down by it.
TEST(GWDrawerStateRectTest, ATitleBarAboveTheFrameStaysOnTheUsableRectangle)
{
    // All rows use state 3, which takes the thickness from the frame, so no depths are set. A
    // filling side drawer starts at the larger of the inset 10 and the bar: 20 + 22 = 42, but 20 +
    // 10 = 30 for a bar of 6. The top drawer moves from 20..80 to 42..102 and stays 60 thick. A
    // side drawer that does not fill keeps its place.
    struct TCase {
        int32 side;
        bool fill;
        int32 above;
        TQRRect frame;
        TQRRect expected;
    } cases[] = {
        {4, true, 22, {720, 100, 800, 300}, {720, 42, 800, 600}},
        {2, true, 22, {0, 100, 80, 300}, {0, 42, 80, 600}},
        {4, true, 6, {720, 100, 800, 300}, {720, 30, 800, 600}},
        {4, false, 22, {720, 100, 800, 300}, {720, 100, 800, 300}},
        {1, false, 22, {100, 20, 300, 80}, {100, 42, 300, 102}},
        {3, true, 22, {100, 540, 300, 600}, {0, 540, 800, 600}},
    };
    for (const TCase& c : cases) {
        TGWDrawerPlacement placement;
        placement.side = c.side;
        placement.usable = kUsable;
        placement.frame = c.frame;
        placement.fill = c.fill;
        placement.above = c.above;
        EXPECT_EQ(GWDrawerStateRect(placement, 3), c.expected) << "side " << c.side << " above " << c.above;
    }
}

TEST(GWDrawerStateRectTest, NeverInverted)
{
    // Side drawers that overlap, and a negative open depth.
    const TQRRect leftDrawer = {0, 30, 500, 600};
    const TQRRect rightDrawer = {400, 30, 800, 600};
    TGWDrawerPlacement placement;
    placement.side = 1;
    placement.usable = kUsable;
    placement.frame = {100, 20, 300, 80};
    placement.openDepth = 100;
    placement.fill = true;
    placement.left = &leftDrawer;
    placement.right = &rightDrawer;
    // The left limit 500 lies beyond the right limit 400. The result collapses to zero width at
    // the left limit instead of having its right edge before its left one.
    EXPECT_EQ(GWDrawerStateRect(placement, 1), (TQRRect{500, 20, 500, 120}));
    placement.fill = false;
    // Without neighbours or fill, the negative depth is the only unusual input left. It counts as
    // 0, so top and bottom are both 20.
    placement.left = placement.right = nullptr;
    placement.openDepth = -10;
    EXPECT_EQ(GWDrawerStateRect(placement, 1), (TQRRect{100, 20, 300, 20}));
}

// ---- Toggling and release -----------------------------------------------------------------------------

TEST(GWDrawerMoveTest, ToggleByStateAndType)
{
    // From closed, the type picks the target: type 0 goes to state 3, types 1 and 2 go to state 1,
    // and the unknown type 7 stays closed. From the other states the drawer closes. It slides out
    // of 1 and -1 but jumps out of 2 and 3.
    struct TCase {
        int32 state;
        int32 type;
        TGWDrawerMove expected;
    } cases[] = {
        {0, 0, {3, true}},  {0, 1, {1, true}},  {0, 2, {1, true}},  {0, 7, {0, true}},
        {1, 1, {0, true}},  {1, 2, {0, true}},  {2, 2, {0, false}}, {3, 0, {0, false}},
        {3, 1, {0, false}}, {-1, 2, {0, true}},
    };
    for (const TCase& c : cases) {
        const TGWDrawerMove move = GWDrawerToggleMove(c.state, c.type);
        EXPECT_EQ(move.state, c.expected.state) << "state " << c.state << " type " << c.type;
        EXPECT_EQ(move.slide, c.expected.slide) << "state " << c.state << " type " << c.type;
    }
}

TEST(GWDrawerMoveTest, ReleaseOfHandleDrag)
{
    // A type 2 drawer snaps to a depth within 50 of the release: 150 still goes to the open depth
    // 100, 151 stays where it was let go, and 250 is near enough to 300. Beyond that range, as at
    // 370, it is free again. Type 1 closes below half the open depth, so 49 closes it and 50 does
    // not. Type 0 stays at the released extent without a slide.
    struct TCase {
        int32 type;
        int32 extent;
        TGWDrawerMove expected;
    } cases[] = {
        // Open depth 100, extra depth 200: extended at 300.
        {2, 0, {0, true}},    {2, 19, {0, true}},   {2, 70, {1, true}},   {2, 130, {1, true}},
        {2, 150, {1, true}},  {2, 151, {3, false}}, {2, 170, {3, false}}, {2, 250, {2, true}},
        {2, 330, {2, true}},  {2, 370, {3, false}}, {1, 0, {0, true}},    {1, 49, {0, true}},
        {1, 50, {3, true}},   {1, 400, {3, true}},  {0, 10, {3, false}},
    };
    for (const TCase& c : cases) {
        const TGWDrawerMove move = GWDrawerReleaseMove(c.type, c.extent, 100, 200);
        EXPECT_EQ(move.state, c.expected.state) << "type " << c.type << " extent " << c.extent;
        EXPECT_EQ(move.slide, c.expected.slide) << "type " << c.type << " extent " << c.extent;
    }
}

TEST(GWDrawerNoLayerTest, StateRectWithoutLayerWindowThrows)
{
    // This drawer is never added to a layer, so it has no window whose usable area could be
    // measured. Asking for a state rectangle must then fail with an internal error rather than
    // return an arbitrary one.
    TQRCountedPtr<TGWDrawerPart> drawer;
    drawer.Adopt(new TGWDrawerPart);
    TQRRect rect;
    try {
        drawer->GetStateRect(1, rect);
        ADD_FAILURE() << "no exception";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrInternal);
    }
    drawer->Detach();
}

// ---- Drawers on the layer window ---------------------------------------------------------------------

using GWDrawerPartTest = TDrawerTest;

TEST_F(GWDrawerPartTest, OneDrawerPerSide)
{
    TGWDrawerPart& first = Drawer(1);
    TGWDrawerPart& second = Drawer(1);
    ASSERT_TRUE(first.Dock(1));
    // The rectangle starts 5 below the usable top, close enough to be offered side 1. The answer
    // still depends on who asks: 0 for the second drawer while the side is occupied, and 1 for the
    // drawer that holds it.
    const TQRRect nearTop = {300, fUsable.top + 5, 500, fUsable.top + 100};
    EXPECT_EQ(second.GetDockSide(nearTop), 0);
    EXPECT_FALSE(second.Dock(1)) << "the top is taken";
    EXPECT_EQ(second.GetDockSideValue(), 0);
    std::vector<TGWWindoidPart*> top;
    // The refused docking must leave no trace in the layer's list either, so the first drawer has
    // to be its only entry.
    fLayer->CopyDockList(1, top);
    EXPECT_EQ(top, std::vector<TGWWindoidPart*>{&first});
    EXPECT_TRUE(second.Dock(3));
    EXPECT_EQ(first.GetDockSide(nearTop), 1) << "its own side";
}

TEST_F(GWDrawerPartTest, DestroyedDrawerLeavesItsSide)
{
    TGWDrawerPart& top = Drawer(1);
    top.SetFill(true);
    ASSERT_TRUE(top.Dock(1));
    {
        // Built by hand rather than with the fixture's helper, so that this test decides when the
        // drawer is destroyed while the top drawer lives on.
        TQRCountedPtr<TGWDrawerPart> left;
        left.Adopt(new TGWDrawerPart);
        left->SetForceOnScreen(false);
        fLayer->AddToLayer(kGWLayerFloating, left.Get());
        left->AllowDockAt(2);
        left->SetOpenDepth(150);
        ASSERT_TRUE(left->Dock(2));
        left->SetState(kGWDrawerOpen);
        top.SetState(kGWDrawerOpen);
        // The edges meet without the gap of 4, because the left drawer does not fill its side.
        EXPECT_EQ(Frame(top).left, Frame(*left.Get()).right) << "clipped by the open left drawer";
        // Destroyed while still docked and open, with no Undock first. The destruction itself has
        // to take it off the list of side 2, which the checks below rely on.
        left->Destroy();
    }
    std::vector<TGWWindoidPart*> list;
    fLayer->CopyDockList(2, list);
    EXPECT_TRUE(list.empty());
    // The fill clipping must not read the destroyed drawer.
    top.ReapplyState();
    EXPECT_EQ(Frame(top).left, fUsable.left);
    TGWDrawerPart& next = Drawer(1);
    EXPECT_TRUE(next.Dock(2));
}

TEST_F(GWDrawerPartTest, StateAskedWhileUndockedAppliesAtDocking)
{
    TGWDrawerPart& drawer = Drawer(2);
    // With no side there is no rectangle to compute, so the request is only kept as pending and
    // the current state reads as moving. Dock then applies it.
    drawer.SetState(kGWDrawerExtended);
    EXPECT_EQ(drawer.GetState(), kGWDrawerMoving);
    EXPECT_EQ(drawer.GetPendingState(), kGWDrawerExtended);
    ASSERT_TRUE(drawer.Dock(1));
    EXPECT_EQ(drawer.GetState(), kGWDrawerExtended);
    const TQRRect frame = Frame(drawer);
    EXPECT_EQ(frame.top, fUsable.top);
    // The extended thickness is the open depth plus the extra depth, 100 + 50.
    EXPECT_EQ(frame.Height(), 150);
    EXPECT_TRUE(drawer.IsOpen());
    drawer.SetState(kGWDrawerClosed);
    EXPECT_FALSE(drawer.IsOpen());
    EXPECT_EQ(Frame(drawer).Height(), 0);
}

TEST_F(GWDrawerPartTest, UndockKeepsLimitsAndLastSide)
{
    TGWDrawerPart& drawer = Drawer(1);
    const TQRRect docked = {0, 0, 500, 400};
    const TQRRect undocked = {50, 40, 600, 500};
    // The flag selects the set of limits: true for docked, false for undocked. The window's size
    // limits follow whichever set applies, so they change at Dock and again at Undock with no
    // further call.
    drawer.SetLimits(docked, true);
    drawer.SetLimits(undocked, false);
    EXPECT_EQ(drawer.GetWindowInfo().sizeLimits, undocked);
    ASSERT_TRUE(drawer.Dock(4));
    EXPECT_EQ(drawer.GetWindowInfo().sizeLimits, docked);
    drawer.SetState(kGWDrawerOpen);
    ASSERT_TRUE(drawer.Undock());
    EXPECT_FALSE(drawer.Undock()) << "not docked any more";
    EXPECT_EQ(drawer.GetLastSide(), 4);
    EXPECT_EQ(drawer.GetWindowInfo().sizeLimits, undocked);
    // An undocked drawer has no depth to judge by, so being open means the same as being shown.
    EXPECT_EQ(drawer.IsOpen(), drawer.IsShownFlag());
    TQRRect limits;
    // The docked limits can still be read while the undocked ones are in force.
    drawer.GetLimits(limits, true);
    EXPECT_EQ(limits, docked);
    // Docked again, it comes back in the state it left.
    ASSERT_TRUE(drawer.Dock(2));
    EXPECT_EQ(drawer.GetState(), kGWDrawerOpen);
}

TEST_F(GWDrawerPartTest, SlideDrawsOneQuarterStepWhenAnimating)
{
    for (bool animate : {true, false}) {
        fApplication->GetPreferences().uiFlags.interfaceAnimation = animate;
        TGWDrawerPart& drawer = Drawer(1, {200, 150, 400, 300});
        TAnimationRecorder& recorder = Recorder(drawer);
        ASSERT_TRUE(drawer.Dock(animate ? 1 : 3));
        // Closing first gives the slide a known start, and the target is read before toggling so
        // that the final frame is compared with an independent value.
        drawer.SetState(kGWDrawerClosed);
        const TQRRect closed = Frame(drawer);
        TQRRect target;
        drawer.GetStateRect(kGWDrawerOpen, target);
        drawer.ToggleOpen();
        EXPECT_EQ(drawer.GetState(), kGWDrawerOpen);
        EXPECT_EQ(Frame(drawer), target);
        if (!animate) {
            EXPECT_TRUE(recorder.seen.empty()) << "jumps straight to the target";
            continue;
        }
        // The first message arrives before the frame has changed. The second arrives after the
        // single intermediate step, while the state still reads as moving. The move to the final
        // rectangle adds no further record.
        ASSERT_EQ(recorder.seen.size(), 2u);
        EXPECT_EQ(recorder.seen[0].type, kGWMsgDrawerWillAnimate);
        EXPECT_EQ(recorder.seen[0].frame, closed);
        EXPECT_EQ(recorder.seen[1].type, kGWMsgDrawerAnimated);
        EXPECT_EQ(recorder.seen[1].state, kGWDrawerMoving);
        // Only the bottom edge moves for a drawer docked at the top. With an open depth of 100 the
        // step is 25 high; the division is in whole numbers.
        const TQRRect quarter = {closed.left, closed.top, closed.right, closed.bottom + (target.bottom - closed.bottom) / 4};
        EXPECT_EQ(recorder.seen[1].frame, quarter);
        // Already there: nothing happens.
        recorder.seen.clear();
        drawer.SlideTo(kGWDrawerOpen);
        EXPECT_TRUE(recorder.seen.empty());
        EXPECT_EQ(drawer.GetState(), kGWDrawerOpen);
        // Gives the side back, since a side takes one drawer at a time.
        drawer.Undock();
    }
}

TEST_F(GWDrawerPartTest, FreeDrawerClosesAtOnceAndReopensToItsFrame)
{
    TGWDrawerPart& drawer = Drawer(kGWDrawerTypeFree, {0, 150, 120, 300});
    TAnimationRecorder& recorder = Recorder(drawer);
    ASSERT_TRUE(drawer.Dock(2));
    // A free drawer docks with its own thickness, here 120, instead of an open depth. That
    // thickness would be lost on closing, so the frame is remembered and used when the drawer is
    // toggled again.
    EXPECT_EQ(drawer.GetState(), kGWDrawerFree);
    const TQRRect free = Frame(drawer);
    EXPECT_EQ(free.Width(), 120);
    drawer.ToggleOpen();
    EXPECT_EQ(drawer.GetState(), kGWDrawerClosed);
    EXPECT_EQ(Frame(drawer).Width(), 0);
    EXPECT_EQ(drawer.GetRememberedRect(), free);
    EXPECT_TRUE(recorder.seen.empty()) << "closing does not slide";
    drawer.ToggleOpen();
    EXPECT_EQ(drawer.GetState(), kGWDrawerFree);
    EXPECT_EQ(Frame(drawer), free);
    // Reopening does slide, which gives the same two messages as any animated move: one before it
    // and one for the step.
    EXPECT_EQ(recorder.seen.size(), 2u);
}

TEST_F(GWDrawerPartTest, ReleaseGoesToItsState)
{
    TGWDrawerPart& drawer = Drawer(kGWDrawerTypeExtended);
    ASSERT_TRUE(drawer.Dock(3));
    // 120 is within the snapping range of the open depth 100, so the drawer ends 100 high and not
    // at the released extent. 10 is near enough to 0 to close it.
    drawer.ReleaseAt(120);
    EXPECT_EQ(drawer.GetState(), kGWDrawerOpen);
    EXPECT_EQ(Frame(drawer).Height(), 100);
    drawer.ReleaseAt(10);
    EXPECT_EQ(drawer.GetState(), kGWDrawerClosed);
    EXPECT_EQ(Frame(drawer).Height(), 0);
}

TEST_F(GWDrawerPartTest, HidingADockedDrawerNeverToggles)
{
    TGWDrawerPart& drawer = Drawer(kGWDrawerTypeOpenClosed);
    drawer.Show(true, false);
    ASSERT_TRUE(drawer.Dock(1));
    drawer.SetState(kGWDrawerOpen);
    const TQRRect open = Frame(drawer);
    // The steps run in order on the same drawer, so each starts from the visibility the previous
    // one left. The lambdas capture nothing, which lets them convert to plain function pointers.
    struct TStep {
        const char* what;
        void (*act)(TGWDrawerPart&);
        bool shown;
    } steps[] = {
        {"hidden as a part", [](TGWDrawerPart& d) { d.SetShown(false, true); }, false},
        {"visibility synced", [](TGWDrawerPart& d) { d.SyncVisibility(); }, false},
        {"shown as a part", [](TGWDrawerPart& d) { d.SetShown(true, true); }, true},
        {"visibility synced", [](TGWDrawerPart& d) { d.SyncVisibility(); }, true},
        {"hidden as a window", [](TGWDrawerPart& d) { d.Show(false, false); }, false},
    };
    for (const TStep& step : steps) {
        step.act(drawer);
        EXPECT_EQ(drawer.IsShownFlag(), step.shown) << step.what;
        // State and frame are checked after each step because hiding must touch only the shown
        // flag. If it toggled as well, the drawer would come back closed.
        EXPECT_EQ(drawer.GetState(), kGWDrawerOpen) << step.what;
        EXPECT_EQ(Frame(drawer), open) << step.what;
    }
    // An explicit show of the window still shows and toggles it.
    drawer.Show(true, true);
    EXPECT_TRUE(drawer.IsShownFlag());
    EXPECT_EQ(drawer.GetState(), kGWDrawerClosed);
    // Showing through ShowFrame toggles in the same way, so the drawer closed by the call above
    // opens again.
    drawer.ShowFrame(true, false);
    EXPECT_EQ(drawer.GetState(), kGWDrawerOpen);
}

TEST_F(GWDrawerPartTest, DestroyingADockedDrawerDoesNotToggleIt)
{
    // The counted pointer keeps the object readable after Destroy, which the checks at the end
    // need.
    TQRCountedPtr<TGWDrawerPart> drawer;
    drawer.Adopt(new TGWDrawerPart);
    drawer->SetForceOnScreen(false);
    fLayer->AddToLayer(kGWLayerFloating, drawer.Get());
    drawer->AllowDockAt(3);
    drawer->SetOpenDepth(80);
    drawer->SetType(kGWDrawerTypeOpenClosed);
    drawer->Show(true, false);
    ASSERT_TRUE(drawer->Dock(3));
    drawer->SetState(kGWDrawerOpen);
    // Attached only after the drawer has been opened, so anything recorded comes from Destroy.
    TAnimationRecorder& recorder = Recorder(*drawer.Get());
    drawer->Destroy();
    EXPECT_EQ(drawer->GetState(), kGWDrawerOpen);
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(drawer->GetDockSideValue(), 0);
}

TEST_F(GWDrawerPartTest, PartStreamRoundTrips)
{
    TGWDrawerPart& drawer = Drawer(kGWDrawerTypeOpenClosed);
    drawer.SetFill(true);
    drawer.SetCentred(true);
    drawer.SetOpenDepth(140);
    drawer.SetExtraDepth(60);
    // The drawer is not docked, so this is a pending state. The stream has to store that one, and
    // the drawer read back reports it as pending too.
    drawer.SetState(kGWDrawerOpen);
    drawer.SetDockedSize({90, 300});
    drawer.SetUndockedSize({250, 200});
    TQRWindowInfo info = drawer.GetWindowInfo();
    info.sizeLimits = {40, 30, 700, 500};
    drawer.SetWindowInfo(info);
    const std::string written = WrittenPart(drawer);
    // Each search starts where the previous field was found, so the loop checks the order of the
    // fields as well as their values.
    size_t at = 0;
    for (const char* field : {"Fill 1", "DrwT 1", "DrwS 1", "TDep 140", "MDep 60", "DSiz 90,300", "USiz 250,200",
                              "Cent 1"}) {
        const size_t found = written.find(field, at);
        ASSERT_NE(found, std::string::npos) << field << " after " << at << " in\n" << written;
        at = found;
    }

    TTree tree = ReadPartText(written);
    auto* read = dynamic_cast<TGWDrawerPart*>(tree.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetLayer(), kGWLayerFloating);
    EXPECT_EQ(read->GetType(), kGWDrawerTypeOpenClosed);
    EXPECT_EQ(read->GetPendingState(), kGWDrawerOpen);
    EXPECT_TRUE(read->GetFill());
    EXPECT_TRUE(read->GetCentred());
    EXPECT_EQ(read->GetOpenDepth(), 140);
    EXPECT_EQ(read->GetExtraDepth(), 60);
    EXPECT_EQ(read->GetDockedSize(), (TQRPoint{90, 300}));
    EXPECT_EQ(read->GetUndockedSize(), (TQRPoint{250, 200}));
    EXPECT_TRUE(read->HasFrame());
    TQRRect limits;
    read->GetLimits(limits, false);
    EXPECT_EQ(limits, (TQRRect{40, 30, 700, 500}));
    // Limits hold the smallest width and height, then the largest. The docked set keeps the
    // maximum 700 by 500 but lowers the minimum 40 by 30 to zero, as a closed drawer has no
    // thickness.
    read->GetLimits(limits, true);
    EXPECT_EQ(limits, (TQRRect{0, 0, 700, 500})) << "a type-1 drawer docks down to nothing";
    // The drawer's own fields come back as they were written.
    const std::string again = WrittenPart(*read);
    // Only the text from the first drawer field onwards is compared; whatever is written before it
    // is left out.
    EXPECT_EQ(again.substr(again.find("Fill ")), written.substr(written.find("Fill ")));
}

TEST_F(GWDrawerPartTest, ResizeFromOutsideClassifiesTheState)
{
    // A thickness of 0 counts as closed and one equal to the open depth as open, while others such
    // as 1 or 160 make the drawer free. A drawer of the free type is free even at 100.
    struct TCase {
        int32 type;
        int32 extent;
        int32 expected;
    } cases[] = {
        {kGWDrawerTypeExtended, 0, kGWDrawerClosed}, {kGWDrawerTypeExtended, 100, kGWDrawerOpen},
        {kGWDrawerTypeOpenClosed, 100, kGWDrawerOpen}, {kGWDrawerTypeExtended, 160, kGWDrawerFree},
        {kGWDrawerTypeFree, 100, kGWDrawerFree},      {kGWDrawerTypeOpenClosed, 1, kGWDrawerFree},
    };
    for (const TCase& c : cases) {
        TGWDrawerPart& drawer = Drawer(c.type);
        ASSERT_TRUE(drawer.Dock(1));
        // Asks for a state that no row expects, so a resize that failed to classify could not pass
        // by leaving the old state in place.
        drawer.SetState(kGWDrawerExtended);
        TQRRect frame = Frame(drawer);
        frame.bottom = frame.top + c.extent;
        drawer.SetFrameRect(frame, true, true);
        EXPECT_EQ(drawer.GetState(), c.expected) << "type " << c.type << " extent " << c.extent;
        // The next row docks a new drawer at the same side, which would be refused while this one
        // holds it.
        drawer.Undock();
    }
}

TEST_F(GWDrawerPartTest, FillingSideDrawerReclipsTopAndBottom)
{
    TGWDrawerPart& top = Drawer(kGWDrawerTypeOpenClosed);
    top.SetFill(true);
    ASSERT_TRUE(top.Dock(1));
    top.SetState(kGWDrawerOpen);
    EXPECT_EQ(Frame(top).left, fUsable.left);
    TGWDrawerPart& left = Drawer(kGWDrawerTypeOpenClosed, {0, 100, 80, 300});
    left.SetFill(true);
    ASSERT_TRUE(left.Dock(2));
    left.SetState(kGWDrawerOpen);
    // Nothing is called on the top drawer after it opens. Its frame has to follow each change of
    // the left one: opening, closing and undocking.
    EXPECT_EQ(Frame(top).left, Frame(left).right + 4);
    left.SetState(kGWDrawerClosed);
    EXPECT_EQ(Frame(top).left, fUsable.left) << "a closed drawer is no limit";
    left.SetState(kGWDrawerOpen);
    left.Undock();
    EXPECT_EQ(Frame(top).left, fUsable.left) << "nor is an undocked one";
}

std::string WrittenState(TGWDrawerPart& drawer)
{
    // The default token state is set before writing, so that two written blocks can be compared as
    // text.
    TQRMemoryStream stream;
    TokenSetDefaultState(stream);
    drawer.WriteStateBlock(stream);
    return QRWrittenText(stream);
}

void ReadState(TGWDrawerPart& drawer, const std::string& text)
{
    TQRTextReader reader(text);
    drawer.ReadStateBlock(reader.stream);
}

TEST_F(GWDrawerPartTest, SavedStateRoundTrips)
{
    TGWDrawerPart& saved = Drawer(kGWDrawerTypeExtended);
    // Docking at 4 and then at 2 makes the last side differ from the current one, so the test
    // would notice if the two were mixed up.
    ASSERT_TRUE(saved.Dock(4));
    saved.Undock();
    ASSERT_TRUE(saved.Dock(2));
    saved.SetFill(true);
    saved.SetState(kGWDrawerExtended);
    saved.SetDockedSize({120, 300});
    saved.SetUndockedSize({200, 250});
    const std::string text = WrittenState(saved);
    // The text is taken before this call because undocking changes what would be written. The call
    // also frees side 2 for the drawer that reads the block.
    saved.Undock();

    TGWDrawerPart& read = Drawer(kGWDrawerTypeExtended);
    ReadState(read, text);
    EXPECT_EQ(read.GetDockSideValue(), 2);
    EXPECT_EQ(read.GetState(), kGWDrawerExtended);
    EXPECT_TRUE(read.GetFill());
    EXPECT_EQ(read.GetDockedSize(), (TQRPoint{120, 300}));
    EXPECT_EQ(read.GetUndockedSize(), (TQRPoint{200, 250}));
    EXPECT_EQ(read.GetLastSide(), 4);
    // The width of 150 shows that reading applied the extended state to the frame and did not
    // merely store it.
    EXPECT_EQ(Frame(read).Width(), 150);
    EXPECT_EQ(WrittenState(read), text);
}

TEST_F(GWDrawerPartTest, SavedStateOutOfRangeIsIgnored)
{
    TGWDrawerPart& occupant = Drawer(1);
    ASSERT_TRUE(occupant.Dock(1));
    // Each value is judged on its own: with side 3 and state 7 the drawer still docks, and only
    // the state is ignored. Sizes are clamped rather than dropped, so 5000,-7 becomes 400,20.
    struct TCase {
        const char* fields;
        int32 side;
        int32 state;
        int32 lastSide;
        TQRPoint dockedSize;
    } cases[] = {
        {" dock 9\r\n drst 1\r\n", 0, kGWDrawerMoving, 0, {0, 0}},
        {" dock -2\r\n lstS 12\r\n", 0, kGWDrawerMoving, 0, {0, 0}},
        // The top is taken: the drawer stays where it was.
        {" dock 1\r\n", 0, kGWDrawerMoving, 0, {0, 0}},
        {" dock 3\r\n drst 7\r\n", 3, kGWDrawerFree, 0, {0, 0}},
        {" dock 3\r\n drst -1\r\n lstS 2\r\n", 3, kGWDrawerFree, 2, {0, 0}},
        // Sizes kept within the docked limits {10, 20, 400, 300}.
        {" drs1 5000,-7\r\n", 0, kGWDrawerMoving, 0, {400, 20}},
    };
    for (const TCase& c : cases) {
        TGWDrawerPart& drawer = Drawer(1);
        // The limits must be in place before reading, as they are what the saved docked size is
        // clamped to.
        drawer.SetLimits({10, 20, 400, 300}, true);
        ReadState(drawer, std::string("{\r\n") + c.fields + " }\r\n");
        EXPECT_EQ(drawer.GetDockSideValue(), c.side) << c.fields;
        EXPECT_EQ(drawer.GetState(), c.state) << c.fields;
        EXPECT_EQ(drawer.GetLastSide(), c.lastSide) << c.fields;
        EXPECT_EQ(drawer.GetDockedSize(), c.dockedSize) << c.fields;
        std::vector<TGWWindoidPart*> top;
        fLayer->CopyDockList(1, top);
        // Only the occupant may be listed at the top, including after the row that asks for that
        // side.
        EXPECT_EQ(top.size(), 1u) << c.fields;
        if (drawer.GetDockSideValue() != 0)
            drawer.Undock();
    }
}

} // namespace
