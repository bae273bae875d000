// The windoid trackers on the headless layer window: the size limits, the resize limit on the
// monitors, the plain move, scripted drags that move, slide along a dock side, dock and undock
// with Control, the undock hint (also the framework's own alert, answered mid-drag), points off
// every monitor, and the outline and picture modes.
#include "GWApplication.h"
#include "GWDialogoidPart.h"
#include "GWLayerWindowFixture.h"
#include "GWPartRegistry.h"
#include "GWSolidColorPart.h"
#include "GWSkippableAlertFake.h"
#include "GWTypedValue.h"
#include "GWWindoidPart.h"
#include "GWWindoidTrackers.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRScript.h"
#include "QRShimMessages.h"
#include "QRShimTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace GWTest;

// Records the move and resize broadcasts, and whether the cursor was hidden at each.
class TBroadcastWindoid final : public TGWWindoidPart {
public:
    TBroadcastWindoid(const TQRWindowInfo& info, int32 layer) : TGWWindoidPart(info, layer) {}
    void WillMove() override { Note("will move"); }
    void Moved() override { Note("moved"); }
    void WillResize() override { Note("will resize"); }
    void Resized() override { Note("resized"); }
    std::vector<std::string> broadcasts;

private:
    void Note(const char* what) { broadcasts.push_back(what); }
};

// A move tracker whose picture cannot be made.
class TNoPictureMoveTracker final : public TGWWindoidMoveTracker {
public:
    using TGWWindoidMoveTracker::TGWWindoidMoveTracker;

protected:
    void MakeSnapshot(TQRCountedPtr<TQROffscreen>&) override { QRThrow(kQRErrInternal, "test", __LINE__); }
};

class GWWindoidTrackerTest : public TLayerWindowTest {
protected:
    void SetUp() override
    {
        // A plain desktop, so that every spot of it has the same colour.
        fBackgroundFlags = 0;
        TLayerWindowTest::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        // The preferences the trackers read.
        fApplication.Adopt(new TGWApplication);
    }
    void TearDown() override
    {
        fWindoids.clear();
        fApplication = nullptr;
        TLayerWindowTest::TearDown();
        TGWPartRegistry::Reset();
    }

    TGWAppUIFlags& UIFlags() { return fApplication->GetPreferences().uiFlags; }
    TGWAppSettings& Settings() { return fApplication->GetPreferences().settings; }

    // A shown windoid of the layer on the layer window, without adornments.
    template <class T = TGWWindoidPart>
    T& Windoid(int32 layer, const TQRRect& bounds = {200, 150, 400, 300})
    {
        TQRWindowInfo info;
        info.bounds = bounds;
        info.resizable = 1;
        TQRCountedPtr<T> windoid;
        windoid.Adopt(new T(info, kGWLayerNone));
        windoid->SetForceOnScreen(false);
        windoid->SetLayer(layer);
        RemoveFrameParts(*windoid.Get());
        windoid->Show(true, true);
        windoid->SetBounds(bounds, true, true);
        // A content that shows: an opaque block bound to every edge.
        TQRCountedPtr<TGWSolidColorPart> fill;
        TGWSolidColorPart::Create(fill);
        fill->SetColor({{0x2020, 0xA0A0, 0x5050}, 0});
        fill->SetBounds({0, 0, bounds.Width(), bounds.Height()}, false, false);
        fill->SetEdgeBinding(TGWEdgeBinding(true, true, true, true));
        windoid->AddChild(fill.Get());
        fWindoids.push_back(windoid);
        return *windoid.Get();
    }
    // A floating windoid that may dock at the top and the left.
    TGWWindoidPart& Dockable()
    {
        TGWWindoidPart& windoid = Windoid(kGWLayerFloating);
        TQRWindowInfo info = windoid.GetWindowInfo();
        info.dockable = 1;
        windoid.SetWindowInfo(info);
        windoid.AllowDockAt(1);
        windoid.AllowDockAt(2);
        return windoid;
    }

    // Runs the tracker through the script: press at the screen point, the moves, release.
    void Run(TGWTracker& tracker, const TQRScript& script)
    {
        // The last drag's mouse messages would end this one at once.
        QRShim::MSG message;
        while (QRShim::PeekMessage(message, nullptr, QRShim::WM_MOUSEFIRST, QRShim::WM_MOUSELAST, QRShim::PM_REMOVE)) {
        }
        fBackEnd->SetScript(script);
        tracker.Process();
        EXPECT_TRUE(fBackEnd->Finish());
        for (const std::string& failure : fBackEnd->GetFailures())
            ADD_FAILURE() << failure;
    }
    // A drag from the point through the moves, each some ticks apart (drawing reads the
    // virtual clock, which moves it on).
    static TQRScript DragThrough(const TQRPoint& from, const std::vector<TQRPoint>& moves, int32 ticks = 1)
    {
        TQRScript script;
        script.Move(from.x, from.y).Down();
        for (const TQRPoint& p : moves)
            script.Wait(ticks).Move(p.x, p.y);
        script.Wait(ticks).Up();
        return script;
    }

    TQRCountedPtr<TGWApplication> fApplication;
    std::vector<TQRCountedPtr<TGWWindoidPart>> fWindoids;
};

// ---- Size limits ---------------------------------------------------------------------------------

// The moving edges follow the mouse; below the minimum or above the maximum the moving edge is
// put back (left and top first), so that the opposite corner stays. A maximum of (0, 0) is no
// maximum; a maximum below the minimum switches both limits off.
TEST_F(GWWindoidTrackerTest, TheSizeTrackerMovesTheEdgesWithinTheLimits)
{
    struct TCase {
        int32 edges;
        TQRPoint delta;
        TQRPoint minimum;
        TQRPoint maximum;
        TQRRect expected;
    };
    // The windoid is {200, 150, 400, 300}: 200 x 150.
    const TCase cases[] = {
        {kGWEdgeRight | kGWEdgeBottom, {30, 20}, {50, 50}, {500, 500}, {200, 150, 430, 320}},
        {kGWEdgeRight | kGWEdgeBottom, {-180, -140}, {50, 50}, {500, 500}, {200, 150, 250, 200}},
        {kGWEdgeRight | kGWEdgeBottom, {400, 400}, {50, 50}, {300, 250}, {200, 150, 500, 400}},
        {kGWEdgeTop | kGWEdgeLeft, {190, 140}, {50, 50}, {500, 500}, {350, 250, 400, 300}},
        {kGWEdgeTop | kGWEdgeLeft, {-150, -120}, {50, 50}, {300, 250}, {100, 50, 400, 300}},
        {kGWEdgeLeft, {190, 0}, {50, 50}, {0, 0}, {350, 150, 400, 300}},
        {kGWEdgeRight, {500, 0}, {50, 50}, {0, 0}, {200, 150, 900, 300}},
        {kGWEdgeRight, {-190, 0}, {50, 50}, {40, 500}, {200, 150, 210, 300}},
        {kGWEdgeBottom, {0, 400}, {50, 50}, {500, 40}, {200, 150, 400, 700}},
        {kGWEdgeTop, {0, 10}, {50, 50}, {500, 500}, {200, 160, 400, 300}},
    };
    for (const TCase& c : cases) {
        TGWWindoidPart& windoid = Windoid(kGWLayerFloating);
        TGWWindoidSizeTracker tracker(&windoid, {10, 10}, c.edges, false, c.minimum, c.maximum);
        const TQRPoint start = {210, 160};
        tracker.TrackPhase(kGWTrackBegin, start);
        EXPECT_TRUE(tracker.TrackPhase(kGWTrackMove, {start.x + c.delta.x, start.y + c.delta.y}));
        EXPECT_EQ(tracker.GetNewBounds(), c.expected)
            << c.edges << " by " << c.delta.x << "," << c.delta.y << " max " << c.maximum.x << "," << c.maximum.y;
    }
}

// ---- The plain move ------------------------------------------------------------------------------

// The base tracker moves the windoid by the mouse; one bound to an edge of its parent stays. A
// point that equals the start, or that lies on no monitor, is not taken.
TEST_F(GWWindoidTrackerTest, ThePlainMoveFollowsTheMouseUnlessTheWindoidIsBoundOrTheMouseLeavesTheMonitors)
{
    TGWWindoidPart& windoid = Windoid(kGWLayerFloating);
    TGWWindoidTracker tracker(&windoid, {10, 10}, true);
    tracker.TrackPhase(kGWTrackBegin, {210, 160});
    EXPECT_FALSE(tracker.TrackPhase(kGWTrackMove, {210, 160})) << "the start point";
    EXPECT_TRUE(tracker.TrackPhase(kGWTrackMove, {250, 140}));
    EXPECT_EQ(tracker.GetNewBounds(), (TQRRect{240, 130, 440, 280}));
    EXPECT_FALSE(tracker.TrackPhase(kGWTrackMove, {900, 140})) << "off the screen";
    EXPECT_EQ(tracker.GetNewBounds(), (TQRRect{240, 130, 440, 280}));

    TGWWindoidPart& bound = Windoid(kGWLayerFloating);
    bound.SetEdgeBinding(TGWEdgeBinding(true, false, false, false));
    TGWWindoidTracker held(&bound, {10, 10}, true);
    held.TrackPhase(kGWTrackBegin, {210, 160});
    EXPECT_TRUE(held.TrackPhase(kGWTrackMove, {250, 140}));
    EXPECT_EQ(held.GetNewBounds(), BoundsOf(bound));

    EXPECT_THROW(TGWWindoidTracker(nullptr, {0, 0}, true), TQRException);
}

// ---- The resize tracker ----------------------------------------------------------------------------

// The resize limit: on the main screen the usable rectangle inset by 5; on a monitor that does
// not overlap it, the monitor with its left, right and bottom edges moved in by 5. Without
// constrain-to-screen nothing limits. The content keeps its insets in the frame, and the end
// of the drag tells the windoid it was resized.
class GWWindoidResizeTest : public GWWindoidTrackerTest {
protected:
    void SetUp() override
    {
        const TQRRect main = {0, 0, 800, 600};
        const TQRRect second = {800, 0, 1400, 400};
        fScreens = {{main, main, true}, {second, second, false}};
        fScreenMask = 0x3;
        GWWindoidTrackerTest::SetUp();
    }
};

TEST_F(GWWindoidResizeTest, TheResizeTrackerKeepsTheWindoidOnItsMonitor)
{
    struct TCase {
        const char* name;
        TQRRect bounds;
        bool constrain;
        // Where the content's bottom-right corner ends.
        TQRPoint corner;
    };
    // The mouse goes 108 pixels right and down, staying on the monitor; the content's corner
    // would go 1 pixel short of the monitor's.
    const TCase cases[] = {
        {"main screen", {600, 400, 700, 500}, true, {795, 595}},
        {"second monitor", {1200, 200, 1300, 300}, true, {1395, 395}},
        {"no constraint", {600, 400, 700, 500}, false, {799, 599}},
    };
    for (const TCase& c : cases) {
        auto& windoid = Windoid<TBroadcastWindoid>(kGWLayerFloating, c.bounds);
        windoid.SetConstrainToScreen(c.constrain);
        windoid.SetKeepWholeOnScreen(true);
        windoid.SetSizeLimits({20, 20, 2000, 2000});
        // The content ends where the frame does, less the resizer's strip.
        const TQRRect content = FrameOf(windoid);
        const TQRPoint start = {c.bounds.left + 90, c.bounds.top + 90};
        const TQRPoint end = {start.x + 108, start.y + 108};
        ASSERT_EQ(content.right + 108, c.corner.x + (c.constrain ? 4 : 0)) << c.name;
        TGWWindoidResizeTracker tracker(&windoid, {90, 90}, kGWEdgeRight | kGWEdgeBottom, false);
        Run(tracker, DragThrough(start, {{start.x + 54, start.y + 54}, end}));
        const TQRRect frame = FrameOf(windoid);
        EXPECT_EQ((TQRPoint{frame.right, frame.bottom}), c.corner) << c.name;
        EXPECT_EQ(frame.left, content.left) << c.name;
        EXPECT_EQ(BoundsOf(windoid).right - frame.right, c.bounds.right - content.right) << "the inset stays";
        EXPECT_EQ(windoid.broadcasts, (std::vector<std::string>{"will resize", "resized"})) << c.name;
    }
}

TEST_F(GWWindoidResizeTest, TheContentKeepsItsInsetsAndTheLimitIsTheUsableRectangle)
{
    TGWWindoidPart& windoid = Windoid(kGWLayerFloating, {300, 200, 500, 400});
    windoid.SetHasFrame(true);
    windoid.LayoutFrameParts();
    windoid.SetKeepWholeOnScreen(true);
    windoid.SetSizeLimits({20, 20, 2000, 2000});
    const TQRRect frame = FrameOf(windoid);
    const TQRRect outer = BoundsOf(windoid);
    ASSERT_NE(frame, outer) << "the frame adornment puts the content inside";
    TGWWindoidResizeTracker tracker(&windoid, {5, 5}, kGWEdgeRight | kGWEdgeBottom, false);
    const TQRPoint start = {outer.left + 5, outer.top + 5};
    tracker.TrackPhase(kGWTrackBegin, start);
    EXPECT_EQ(tracker.GetLimitRect(), (TQRRect{5, 5, 795, 595}));
    tracker.TrackPhase(kGWTrackMove, {790, 590});
    const TQRRect bounds = tracker.GetNewBounds();
    EXPECT_EQ(bounds.right - (outer.right - frame.right), 795) << "the content's right edge at the limit";
    EXPECT_EQ(bounds.bottom - (outer.bottom - frame.bottom), 595);
    EXPECT_EQ(bounds.left, outer.left);
    EXPECT_EQ(bounds.top, outer.top);
}

// Without live drag a resize is an outline of the content: the windoid is hidden while it
// lasts, the outline grows with the mouse, and at the end the outline is gone and the windoid
// is shown at its new size. It stays the active one of its layer throughout.
TEST_F(GWWindoidResizeTest, AnOutlineResizeHidesTheWindoidUntilTheEnd)
{
    UIFlags().liveDrag = false;
    TGWWindoidPart& behind = Windoid(kGWLayerFloating, {100, 100, 200, 200});
    TGWWindoidPart& windoid = Windoid(kGWLayerFloating, {300, 200, 500, 400});
    ASSERT_TRUE(windoid.IsActive());
    windoid.SetSizeLimits({20, 20, 2000, 2000});
    Redraw();
    const uint32 desktop = ScreenPixel({250, 250});
    const TQRRect content = FrameOf(windoid);
    TQRRect grown;
    {
        TGWWindoidResizeTracker tracker(&windoid, {150, 150}, kGWEdgeRight | kGWEdgeBottom, false);
        TQRPoint anchor = {450, 350}, previous = anchor, current = anchor;
        tracker.Start(anchor, 1, 1);
        EXPECT_TRUE(tracker.IsOutlineMode());
        EXPECT_FALSE(windoid.IsShownFlag()) << "hidden for the drag";
        EXPECT_TRUE(windoid.IsActive());
        EXPECT_FALSE(behind.IsActive());
        EXPECT_EQ(tracker.GetOutlineRect(), content) << "the outline starts as the content";
        current = {500, 380};
        tracker.TrackMouse(kGWTrackMove, anchor, previous, current, true);
        grown = tracker.GetOutlineRect();
        EXPECT_EQ(grown, (TQRRect{content.left, content.top, content.right + 50, content.bottom + 30}));
        EXPECT_FALSE(NearColor(ScreenPixel({grown.right - 1, grown.top + 40}), desktop, 2)) << "the outline shows";
        tracker.TrackMouse(kGWTrackEnd, anchor, previous, current, true);
        EXPECT_EQ(ScreenPixel({grown.right - 1, grown.top + 40}), desktop) << "erased at the end";
        tracker.MarkFinal();
    }
    EXPECT_TRUE(windoid.IsShownFlag()) << "shown again";
    EXPECT_TRUE(windoid.IsActive());
    EXPECT_FALSE(behind.IsActive());
    EXPECT_EQ(FrameOf(windoid), grown);
    Draw();
    EXPECT_EQ(ScreenPixel({grown.right - 2, grown.bottom - 2}), ScreenPixel({content.left + 2, content.top + 2}))
        << "drawn at its new size";
}

// ---- Scripted moves ------------------------------------------------------------------------------------

// A live drag moves the windoid with the mouse and keeps its content inside the usable
// rectangle; points off every monitor are ignored. The cursor is hidden during the drag.
class GWWindoidMoveTest : public GWWindoidTrackerTest {
protected:
    void SetUp() override
    {
        // A second screen beside the top half of the first: below it no monitor.
        const TQRRect main = {0, 0, 800, 600};
        const TQRRect second = {800, 0, 1200, 300};
        fScreens = {{main, main, true}, {second, second, false}};
        fScreenMask = 0x3;
        GWWindoidTrackerTest::SetUp();
    }
};

TEST_F(GWWindoidMoveTest, ALiveDragMovesTheWindoidAndIgnoresPointsOffTheMonitors)
{
    auto& windoid = Windoid<TBroadcastWindoid>(kGWLayerFloating);
    const TQRRect frame = FrameOf(windoid);
    const int32 hidden = QRGetCursorHideCount();
    TGWWindoidMoveTracker tracker(&windoid, {10, 10});
    // Into the corner no monitor covers: the windoid stays where the last good point put it.
    Run(tracker, DragThrough({210, 160}, {{260, 200}, {1000, 500}}));
    TQRRect moved = frame;
    moved.Offset(50, 40);
    EXPECT_EQ(FrameOf(windoid), moved);
    EXPECT_EQ(QRGetCursorHideCount(), hidden) << "the cursor is back";
    EXPECT_EQ(windoid.broadcasts, (std::vector<std::string>{"will move", "moved"}));

    TGWWindoidMoveTracker past(&windoid, {10, 10});
    Run(past, DragThrough({260, 200}, {{10, 10}}));
    EXPECT_EQ(FrameOf(windoid).left, 5) << "held inside the usable rectangle";
    EXPECT_EQ(FrameOf(windoid).top, 5);
}

// With the live-drag preference off the drag is an outline: every outline is drawn once and
// framed again to erase it, so the screen is the desktop again where it was, and the windoid
// only comes to its new place at the end.
TEST_F(GWWindoidMoveTest, AnOutlineDragLeavesTheScreenAsItWasWhereverTheOutlineWent)
{
    UIFlags().liveDrag = false;
    TGWWindoidPart& windoid = Windoid(kGWLayerFloating);
    Redraw();
    const TQRPoint desktopProbe = {400, 450};
    const uint32 desktop = ScreenPixel(desktopProbe);
    const TQRRect start = FrameOf(windoid);

    TGWWindoidMoveTracker tracker(&windoid, {10, 10});
    TQRPoint anchor = {210, 160}, previous = anchor, current = anchor;
    tracker.Start(anchor, 1, 1);
    EXPECT_TRUE(tracker.IsOutlineMode());
    EXPECT_FALSE(tracker.IsImageMode());

    const TQRPoint steps[] = {{300, 300}, {350, 310}};
    for (const TQRPoint& step : steps) {
        previous = current;
        current = step;
        tracker.TrackMouse(kGWTrackMove, anchor, previous, current, true);
        EXPECT_EQ(ScreenPixel({start.left + 20, start.top + 20}), desktop) << "the windoid's pixels went";
        const TQRRect outline = tracker.GetOutlineRect();
        EXPECT_FALSE(NearColor(ScreenPixel({outline.left, outline.top + 30}), desktop, 2)) << "the outline shows";
        if (step.x == 350) {
            // The first outline's left edge is off the screen again.
            EXPECT_EQ(ScreenPixel({290, 320}), ScreenPixel({desktopProbe.x, 320}));
        }
    }
    const TQRRect last = tracker.GetOutlineRect();
    tracker.TrackMouse(kGWTrackEnd, anchor, previous, current, true);
    EXPECT_TRUE(windoid.IsShownFlag());
    TQRRect moved = start;
    moved.Offset(140, 150);
    EXPECT_EQ(FrameOf(windoid), moved);
    Draw();
    WriteShot("windoid-outline-dragged");
    EXPECT_EQ(ScreenPixel({last.left - 1, last.top - 1}), ScreenPixel({last.left - 20, last.top - 1}))
        << "nothing of the outline is left";
}

// The drawn outline is the content's rectangle; drawn and framed again it is gone, pixel for pixel.
TEST_F(GWWindoidMoveTest, AnOutlineDrawnAndErasedLeavesEveryPixelAsItWas)
{
    UIFlags().liveDrag = false;
    TGWWindoidPart& windoid = Windoid(kGWLayerFloating);
    Redraw();
    std::vector<uint32> before;
    const TQRRect area = {180, 130, 520, 420};
    for (int32 y = area.top; y < area.bottom; y += 3)
        for (int32 x = area.left; x < area.right; x += 3)
            before.push_back(ScreenPixel({x, y}));
    TGWWindoidMoveTracker tracker(&windoid, {10, 10});
    TQRPoint anchor = {210, 160}, previous = anchor, current = {290, 250};
    tracker.Start(anchor, 1, 1);
    tracker.TrackMouse(kGWTrackMove, anchor, previous, current, true);
    // Put the windoid back where it was, so that only the outline differs.
    windoid.SetBounds({200, 150, 400, 300}, false, true);
    tracker.TrackMouse(kGWTrackEnd, anchor, previous, current, true);
    windoid.SetBounds({200, 150, 400, 300}, true, true);
    Draw();
    size_t i = 0;
    int32 changed = 0;
    for (int32 y = area.top; y < area.bottom; y += 3)
        for (int32 x = area.left; x < area.right; x += 3)
            changed += ScreenPixel({x, y}) != before[i++] ? 1 : 0;
    EXPECT_EQ(changed, 0);
}

// The picture mode: a translucent picture of the windoid goes with the mouse over the desktop.
// When the picture cannot be made, the drag goes on as an outline.
TEST_F(GWWindoidMoveTest, ThePictureFollowsTheMouseAndAFailedPictureFallsBackToTheOutline)
{
    TGWWindoidPart& windoid = Windoid(kGWLayerFloating);
    Redraw();
    const uint32 desktop = ScreenPixel({460, 400});
    {
        TGWWindoidMoveTracker tracker(&windoid, {10, 10});
        TQRPoint anchor = {210, 160}, previous = anchor, current = {410, 310};
        tracker.Start(anchor, 1, 1);
        EXPECT_TRUE(tracker.IsImageMode());
        tracker.TrackMouse(kGWTrackMove, anchor, previous, current, true);
        WriteShot("windoid-picture-drag");
        // 60 % of the windoid's green over 40 % of the desktop.
        EXPECT_TRUE(NearColor(ScreenPixel({460, 400}), 0x43906A, 4)) << std::hex << ScreenPixel({460, 400});
        EXPECT_EQ(ScreenPixel({250, 200}), desktop) << "the windoid left its old place";
        tracker.TrackMouse(kGWTrackEnd, anchor, previous, current, true);
    }
    EXPECT_EQ(FrameOf(windoid).left, 400 + (FrameOf(windoid).left - BoundsOf(windoid).left));

    TNoPictureMoveTracker failing(&windoid, {10, 10});
    TQRPoint anchor = {410, 310}, previous = anchor, current = {420, 320};
    failing.Start(anchor, 1, 1);
    failing.TrackMouse(kGWTrackMove, anchor, previous, current, true);
    EXPECT_FALSE(failing.IsImageMode());
    EXPECT_TRUE(failing.IsOutlineMode());
    EXPECT_FALSE(failing.GetOutlineRect().IsEmpty()) << "the first step drew the outline";
    failing.TrackMouse(kGWTrackEnd, anchor, previous, current, true);
}

// A press and release without a move leaves the windoid drawn where it is, in every mode.
TEST_F(GWWindoidMoveTest, AClickWithoutAMoveLeavesTheWindoidOnTheScreen)
{
    for (bool live : {true, false}) {
        UIFlags().liveDrag = live;
        TGWWindoidPart& windoid = Windoid(kGWLayerFloating);
        Redraw();
        const uint32 fill = ScreenPixel({250, 200});
        TGWWindoidMoveTracker tracker(&windoid, {10, 10});
        TQRPoint anchor = {210, 160}, previous = anchor, current = anchor;
        tracker.Start(anchor, 1, 1);
        EXPECT_EQ(ScreenPixel({250, 200}), fill) << "pressed, live " << live;
        tracker.TrackMouse(kGWTrackEnd, anchor, previous, current, true);
        Draw();
        EXPECT_EQ(ScreenPixel({250, 200}), fill) << "released, live " << live;
        EXPECT_TRUE(windoid.IsShownFlag());
    }
}

// ---- Docking during the drag -------------------------------------------------------------------------------

class GWWindoidDockDragTest : public GWWindoidTrackerTest {
protected:
    // Runs the drag with Control held from before the press to after the release.
    void ControlDrag(TGWTracker& tracker, const TQRPoint& from, const std::vector<TQRPoint>& moves)
    {
        fBackEnd->Key(QRShim::VK_CONTROL, true);
        Run(tracker, DragThrough(from, moves, 10));
        fBackEnd->Key(QRShim::VK_CONTROL, false);
    }

    TRecordingSkippableAlert fAlert;
};

// Control held near an allowed side docks the windoid there; Control held away from every side
// undocks it and the drag goes on from that point.
TEST_F(GWWindoidDockDragTest, ControlDocksNearASideAndUndocksAwayFromEverySide)
{
    TGWWindoidPart& windoid = Dockable();
    const TQRRect frame = FrameOf(windoid);
    TGWWindoidMoveTracker docking(&windoid, {10, 10});
    // The content's top comes within 40 pixels of the top.
    ControlDrag(docking, {210, 160}, {{215, 40}});
    EXPECT_EQ(windoid.GetDockSideValue(), 1);
    EXPECT_EQ(windoid.GetZoomState(), kGWZoomDocked);
    EXPECT_EQ(FrameOf(windoid).top, 0) << "against the top";
    std::vector<TGWWindoidPart*> list;
    fLayer->CopyDockList(1, list);
    EXPECT_EQ(list, std::vector<TGWWindoidPart*>{&windoid});

    TGWWindoidMoveTracker undocking(&windoid, {10, 10});
    const TQRPoint grip = {FrameOf(windoid).left + 10, 10};
    ControlDrag(undocking, grip, {{grip.x + 100, 300}, {grip.x + 120, 320}});
    EXPECT_EQ(windoid.GetDockSideValue(), 0);
    EXPECT_EQ(windoid.GetZoomState(), kGWZoomNormal);
    fLayer->CopyDockList(1, list);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(windoid.IsShownFlag());
    // Undocked where the mouse put the content at (grip + 100, 300), then moved on by (20, 20).
    EXPECT_EQ(FrameOf(windoid), (TQRRect{frame.left + 120, 310, frame.right + 120, 310 + frame.Height()}));
    EXPECT_EQ(FrameOf(windoid).Width(), frame.Width());
}

// Without Control a docked windoid slides along its side; past 20 pixels the hint tells how to
// undock, once in a drag, with the cursor shown; a ticked box stores the skip preference, and
// with it set the hint is not shown.
TEST_F(GWWindoidDockDragTest, ADockedWindoidSlidesAlongItsSideAndTheHintShowsOncePerDrag)
{
    TGWWindoidPart& windoid = Dockable();
    ASSERT_TRUE(windoid.Dock(1));
    const TQRRect docked = FrameOf(windoid);
    const TQRPoint grip = {docked.left + 10, docked.top + 10};

    TGWWindoidMoveTracker small(&windoid, {10, 10});
    Run(small, DragThrough(grip, {{grip.x + 20, grip.y + 20}}));
    EXPECT_TRUE(fAlert.shown.empty()) << "20 pixels are not more than 20";
    EXPECT_EQ(FrameOf(windoid).top, docked.top) << "the side holds it";
    EXPECT_EQ(FrameOf(windoid).left, docked.left + 20);

    TGWWindoidMoveTracker slide(&windoid, {10, 10});
    const TQRPoint from = {grip.x + 20, grip.y};
    Run(slide, DragThrough(from, {{from.x + 30, from.y + 90}, {from.x + 60, from.y + 120}}));
    ASSERT_EQ(fAlert.shown.size(), 1u) << "once in a drag";
    EXPECT_EQ(fAlert.shown[0].listID, kGWDockingStrings);
    EXPECT_EQ(fAlert.shown[0].index, kGWDockingHint);
    EXPECT_EQ(fAlert.shown[0].kind, 0);
    EXPECT_EQ(fAlert.shown[0].cursorHideCount, 0) << "the cursor shows while the alert is up";
    EXPECT_EQ(FrameOf(windoid).top, docked.top);
    EXPECT_EQ(FrameOf(windoid).left, docked.left + 80);
    EXPECT_EQ(windoid.GetDockSideValue(), 1);
    EXPECT_FALSE(Settings().dockingHintSkipped);

    fAlert.tickBox = true;
    TGWWindoidMoveTracker ticked(&windoid, {10, 10});
    const TQRPoint again = {docked.left + 90, grip.y};
    Run(ticked, DragThrough(again, {{again.x + 40, again.y}}));
    EXPECT_EQ(fAlert.shown.size(), 2u);
    EXPECT_TRUE(Settings().dockingHintSkipped) << "the box is stored";

    TGWWindoidMoveTracker skipped(&windoid, {10, 10});
    const TQRPoint last = {docked.left + 130, grip.y};
    Run(skipped, DragThrough(last, {{last.x - 40, last.y}}));
    EXPECT_EQ(fAlert.shown.size(), 2u) << "skipped";
}

// The framework's own hint alert: it comes once in a drag while the mouse button stays down,
// Return answers it, and the drag goes on along the side to where the mouse ends. A ticked box
// is stored, and then no hint comes.
class GWWindoidHintAlertTest : public GWWindoidTrackerTest {
protected:
    // Counts each hint as it comes up, ticks its box as told and answers it with Return, as
    // the user would with the button still held. True once no hint is up.
    bool Watch(bool tick)
    {
        TGWLeafPart* hint = fLayer->GetModalPart();
        if (hint == fUp)
            return !hint;
        fUp = hint;
        if (!hint)
            return true;
        ++fHints;
        fCursorHideCount = QRGetCursorHideCount();
        IGWPart* box = hint->FindPartByID(kGWSkipBoxID);
        EXPECT_NE(box, nullptr) << "the hint has the don't-show-again row";
        if (box && tick) {
            const uint8 on = 1;
            box->SetValue(&on, kGWTypeBoolean, true, false);
        }
        fBackEnd->Key(QRShim::VK_RETURN, true, "\r");
        fBackEnd->Key(QRShim::VK_RETURN, false);
        return false;
    }
    // A drag of the docked windoid from the point, 30, 45 and 60 pixels along its side and away
    // from it; after each move the windoid has followed before the mouse goes on, and the button
    // stays down until the last.
    void DragAlong(TGWWindoidPart& windoid, const TQRPoint& from, bool tick = false)
    {
        const int32 left = FrameOf(windoid).left;
        TGWWindoidMoveTracker tracker(&windoid, {10, 10});
        TQRScript script;
        script.Move(from.x, from.y).Down();
        for (const TQRPoint& by : {TQRPoint{30, 90}, TQRPoint{45, 100}, TQRPoint{60, 120}}) {
            script.Wait(1).Move(from.x + by.x, from.y + by.y);
            Holds(*fBackEnd, script,
                  [this, tick, &windoid, to = left + by.x] { return Watch(tick) && FrameOf(windoid).left == to; });
        }
        script.Up();
        Run(tracker, script);
        EXPECT_EQ(FrameOf(windoid).left, left + 60) << "the drag ends where the mouse went";
        EXPECT_EQ(FrameOf(windoid).top, 0) << "still on its side";
        EXPECT_EQ(fLayer->GetModalPart(), nullptr);
    }

    // The hint up at the last look, and how many came up.
    TGWLeafPart* fUp = nullptr;
    int32 fHints = 0;
    int32 fCursorHideCount = -1;
};

TEST_F(GWWindoidHintAlertTest, TheHintIsAnsweredWhileTheButtonIsHeldAndTheDragGoesOn)
{
    TGWWindoidPart& windoid = Dockable();
    ASSERT_TRUE(windoid.Dock(1));
    const TQRPoint grip = {FrameOf(windoid).left + 10, 10};

    DragAlong(windoid, grip);
    EXPECT_EQ(fHints, 1) << "once in a drag";
    EXPECT_EQ(fCursorHideCount, 0) << "the cursor shows while the alert is up";
    EXPECT_EQ(windoid.GetDockSideValue(), 1);
    EXPECT_FALSE(Settings().dockingHintSkipped);

    DragAlong(windoid, {grip.x + 60, grip.y}, true);
    EXPECT_EQ(fHints, 2);
    EXPECT_TRUE(Settings().dockingHintSkipped) << "the ticked box is stored";

    DragAlong(windoid, {grip.x + 120, grip.y});
    EXPECT_EQ(fHints, 2) << "skipped";
}

// The resize cursors of edge sets.
TEST(GWWindoidTrackerCursorTest, EdgeSetsChooseTheResizeCursors)
{
    const std::pair<int32, int32> cases[] = {
        {kGWEdgeTop | kGWEdgeLeft, kGWCursorResizeDiagonal},
        {kGWEdgeBottom | kGWEdgeRight, kGWCursorResizeDiagonal},
        {kGWEdgeTop | kGWEdgeRight, kGWCursorResizeAntiDiagonal},
        {kGWEdgeBottom | kGWEdgeLeft, kGWCursorResizeAntiDiagonal},
        {kGWEdgeTop, kGWCursorResizeVertical},
        {kGWEdgeBottom, kGWCursorResizeVertical},
        {kGWEdgeLeft, kGWCursorResizeHorizontal},
        {kGWEdgeRight, kGWCursorResizeHorizontal},
        {0, kQRCursorNoChange},
    };
    for (const auto& [edges, cursor] : cases)
        EXPECT_EQ(GWResizeCursorID(edges), cursor) << edges;
}

} // namespace
