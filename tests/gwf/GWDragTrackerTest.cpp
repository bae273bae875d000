/*
 * Drives a drag tracker over a layer window with two windoids and checks what the dragged item,
 * the windoids, the cursor and the screen show of it. Some tests step the tracker directly through
 * TrackMouse with a clock they set themselves; others play a scripted mouse and let GWRunTracking
 * or the command queue run the drag. The item and both windoids write to one log, so the order of
 * calls between them can be checked as well as the calls themselves. The last tests check the
 * outline that slides back after a drop on no target, first as a list of rectangles and ticks,
 * then as pixels.
 */
#include "GWLayerWindowFixture.h"
#include "GWPartRegistry.h"
#include "GWTrackerFakes.h"
#include "QRCursor.h"
#include "QRGraphicsPort.h"
#include "QRRunLoop.h"
#include "QRShimMessages.h"
#include "QRShimPaint.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace GWTest;
using QRShim::TQRMouseButton;

// A screen left of and above the main one puts the layer window's (0, 0) at (-100, -80) on the
// screen. Windoid A lies at (110, 90)-(250, 200) on the screen, B at (270, 90)-(410, 200); the
// gap between them and the strip below them are no windoid. The item starts at
// (120, 100)-(160, 130), over A.
class GWDragTrackerTest : public TLayerWindowTest {
protected:
    // All of these are screen coordinates. The pointer starts 5 right of and 5 below the item's
    // corner, and the start zone reaches 3 to each side of it: 122 to 128 and 102 to 108.
    static constexpr TQRPoint kStart = {125, 105};
    static constexpr TQRRect kItemBounds = {120, 100, 160, 130};
    static constexpr TQRRect kStartZone = {122, 102, 128, 108};
    static constexpr TQRPoint kOnA = {200, 150};
    static constexpr TQRPoint kOnB = {330, 150};
    static constexpr TQRPoint kNowhere = {260, 150};

    // Set in the constructor so that the screens are known before the base class's SetUp runs.
    GWDragTrackerTest() { fScreens = ScreensOf({{0, 0, 640, 480}, {-100, -80, 0, 400}}); }

    void SetUp() override
    {
        TLayerWindowTest::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        fQueue.Adopt(new TTestQueue);
        // Windoid bounds are in the layer window's coordinates, which are the screen's plus (100,
        // 80): 370, 170 here is 270, 90 on the screen. B is added first and A is then shown, which
        // leaves A active.
        fB = AddWindoid({370, 170, 510, 280}, "B", {0x4000, 0xA000, 0x5000});
        fA = AddWindoid({210, 170, 350, 280}, "A", {0x4000, 0x8000, 0xC000});
        fA->Show(true, true);
        ASSERT_TRUE(fA->IsActive());
        ASSERT_FALSE(fB->IsActive());
        // Cleared after the set-up's own Show, so that a test counts only what the tracker brings
        // forward.
        fA->forwards = 0;
        fItem.Adopt(new TDragItem(fLog));
    }
    // Queued commands may be trackers that point at the item, so they go before it. The item and
    // the windoids are then let go before the base takes the layer window down. The last check
    // holds for each test in the fixture: no drag may leave the cursor hidden.
    void TearDown() override
    {
        fQueue->queued.clear();
        fQueue = nullptr;
        fItem = nullptr;
        fA = fB = nullptr;
        TLayerWindowTest::TearDown();
        TGWPartRegistry::Reset();
        EXPECT_EQ(QRGetCursorHideCount(), 0);
    }

    TQRCountedPtr<TTargetWindoid> AddWindoid(const TQRRect& bounds, const char* name, const TQRRGB48& color)
    {
        TQRCountedPtr<TTargetWindoid> windoid;
        windoid.Adopt(new TTargetWindoid);
        windoid->Enter(bounds);
        windoid->log = &fLog;
        windoid->name = name;
        windoid->color = color;
        return windoid;
    }
    // A plain part of the bounds in the windoid's content.
    static TQRCountedPtr<TGWLeafPart> AddPart(TGWWindoidPart& windoid, const TQRRect& bounds)
    {
        TQRCountedPtr<TGWLeafPart> part;
        part.Adopt(new TGWLeafPart);
        part->SetBounds(bounds, false, false);
        windoid.AddChild(part.Get());
        return part;
    }
    // B at the back of its layer and inactive, A in front of it and active.
    void BringAForward()
    {
        fA->Show(true, true);
        fA->forwards = 0;
        fB->forwards = 0;
        ASSERT_FALSE(fB->IsActive());
    }
    // The back end's clock runs at 16 units to a tick, so tick 1000 is set as 16000.
    void SetTick(uint64 tick) { fBackEnd->SetNow(tick * 16); }
    std::unique_ptr<TGWDragTracker> NewTracker(bool showAtOnce = false)
    {
        return std::make_unique<TGWDragTracker>(fItem.Get(), kStart, kItemBounds, kStartZone, showAtOnce);
    }
    // One step of the pointer, straight into the tracker.
    static void MoveTo(TGWDragTracker& tracker, TQRPoint point, bool changed = true)
    {
        // Both the anchor and the previous point are the start at each step, so only the new point
        // tells the tracker where the pointer is. Passing changed as false stands for a pointer
        // that rests.
        TQRPoint anchor = kStart, previous = kStart;
        tracker.TrackMouse(kGWTrackMove, anchor, previous, point, changed);
    }
    // Ends the drag at the point. The null answer means that no other tracker takes over from this
    // one.
    static void Release(TGWDragTracker& tracker, TQRPoint point)
    {
        TQRPoint anchor = kStart, previous = point;
        EXPECT_EQ(tracker.TrackMouse(kGWTrackEnd, anchor, previous, point, true), nullptr);
    }
    // The log without the flavour look-ups of every step.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        std::copy_if(fLog.begin(), fLog.end(), std::back_inserter(calls),
                     [](const std::string& call) { return call != "flavors"; });
        return calls;
    }
    // The mouse messages of earlier drags go, as the event loop takes them.
    static void DropMouseMessages()
    {
        QRShim::MSG message;
        // The body is empty because PM_REMOVE takes each message off as it is found; the loop ends
        // when no mouse message is left.
        while (QRShim::PeekMessage(message, nullptr, QRShim::WM_MOUSEFIRST, QRShim::WM_MOUSELAST,
                                   QRShim::PM_REMOVE)) {
        }
    }
    // Left-over messages go first, or the new drag could start with the moves of an earlier one.
    // The button must then read as down, since tracking is meant to begin in the middle of a
    // press.
    void Play(const TQRScript& script)
    {
        DropMouseMessages();
        fBackEnd->SetScript(script);
        ASSERT_TRUE(QRStillDown());
    }
    TQRPoint ItemPosition()
    {
        TQRPoint position;
        fItem->GetPosition(position);
        return position;
    }

    // Declared before the item and the windoids, so it is destroyed after them; the windoids keep
    // a pointer to it.
    std::vector<std::string> fLog;
    TQRCountedPtr<TTestQueue> fQueue;
    TQRCountedPtr<TTargetWindoid> fA;
    TQRCountedPtr<TTargetWindoid> fB;
    TQRCountedPtr<TDragItem> fItem;
};

// A tracker accepts only a drag item, and only while there is a layer window. A refusal must leave
// the item without a parent, so a failed construction has nothing to undo.
TEST_F(GWDragTrackerTest, ConstructionNeedsADragItemAndALayerWindow)
{
    // A part of the right base type that is no drag item, so the refusal comes from the tracker's
    // own check and not from a null pointer.
    TQRCountedPtr<TGWLeafPart> plain = AddPart(*fA.Get(), {0, 0, 5, 5});
    auto refused = [this](TGWLeafPart* item) {
        try {
            TGWDragTracker tracker(item, kStart, kItemBounds, kStartZone, false);
            ADD_FAILURE() << "made without an item or a layer window";
        } catch (const TQRException& e) {
            EXPECT_EQ(e.GetCode(), kQRErrInternal);
        }
        EXPECT_EQ(fItem->GetParent(), nullptr);
    };
    refused(nullptr);
    refused(plain.Get());

    for (bool showAtOnce : {false, true}) {
        fLog.clear();
        {
            std::unique_ptr<TGWDragTracker> tracker = NewTracker(showAtOnce);
            EXPECT_EQ(fItem->GetParent(), fLayer.Get());
            // The last child, which puts the item above both windoids.
            EXPECT_EQ(fLayer->GetChildAt(fLayer->GetChildCount() - 1), fItem.Get());
            TQRRect bounds;
            fItem->GetBoundsToParent(bounds);
            // The item's screen rectangle (120, 100)-(160, 130) moved by (100, 80) into the layer
            // window's coordinates.
            EXPECT_EQ(bounds, (TQRRect{220, 180, 260, 210}));
            // An item shown at once counts as a started drag; otherwise the drag starts only when
            // the pointer leaves the start zone.
            EXPECT_EQ(fItem->IsShownFlag(), showAtOnce);
            EXPECT_EQ(tracker->HasStarted(), showAtOnce);
            EXPECT_EQ(tracker->GetFlavor(), kGWAnyFlavor);
        }
        // The tracker was destroyed without an end step. Its destructor alone takes the item out
        // of the layer and restores it, once.
        EXPECT_EQ(fItem->GetParent(), nullptr);
        EXPECT_EQ(fLog, (std::vector<std::string>{"restore"}));
    }

    // Last, since the layer window goes for good.
    GWDestroyLayerWindow();
    refused(fItem.Get());
}

TEST_F(GWDragTrackerTest, AReleaseInsideTheStartZoneClicksAndNeverMovesTheItem)
{
    std::unique_ptr<TGWDragTracker> tracker = NewTracker();
    TQRPoint before = ItemPosition();
    // Ends at (127, 103), which is still inside the zone of 122 to 128 by 102 to 108.
    Play(Script().Drag(kStart.x, kStart.y, kStart.x + 2, kStart.y - 2, 3));
    EXPECT_EQ(GWRunTracking(*tracker, kStart, {1, 1}), nullptr);
    EXPECT_EQ(ItemPosition(), before);
    EXPECT_FALSE(fItem->IsShownFlag());
    // This compares the full log, not Calls(), so it also shows that no flavours are looked up
    // before the drag has started, although the pointer is over A.
    EXPECT_EQ(fLog, (std::vector<std::string>{"prepare", "click", "restore"}));
    EXPECT_TRUE(tracker->HasEnded());
    tracker.reset();
    // The end step has already restored the item, so the destructor must not do it again.
    EXPECT_EQ(fItem->restores, 1);
}

// A window comes forward when the pointer has rested on it for more than ninety ticks. Small moves
// keep the clock running and larger ones start it afresh; in both cases the window comes forward
// only once.
TEST_F(GWDragTrackerTest, RestingOnAnInactiveWindowBringsItForwardOnceWithinTheHoverZone)
{
    struct TCase {
        TQRPoint move;
        bool keepsWaiting;
    };
    // The zone reaches from 2 before the resting point up to, but not including, 2 after it.
    // Around x = 330 that is 328 to 331, so -2 and 1 keep waiting while 2 and -3 do not.
    const TCase cases[] = {{{-2, 0}, true},  {{0, -2}, true},  {{-2, -2}, true}, {{1, 1}, true},
                           {{2, 0}, false},  {{0, 2}, false},  {{-3, 0}, false}, {{0, -3}, false}};
    for (const TCase& c : cases) {
        // Each case ends with B in front and active, so the starting order has to be set up again.
        BringAForward();
        // Shown at once, the drag counts as started, and the first step needs no move out of the
        // start zone.
        std::unique_ptr<TGWDragTracker> tracker = NewTracker(true);
        SetTick(1000);
        MoveTo(*tracker, kOnB);
        SetTick(1050);
        TQRPoint moved = {kOnB.x + c.move.x, kOnB.y + c.move.y};
        MoveTo(*tracker, moved);
        // 91 ticks after the first rest.
        SetTick(1091);
        // A move that stayed in the zone has waited 91 ticks since 1000, so B is forward. A move
        // that left it has waited only 41 ticks since 1050, and B is not.
        MoveTo(*tracker, moved, false);
        EXPECT_EQ(fB->forwards, c.keepsWaiting ? 1 : 0) << c.move.x << "," << c.move.y;
        // By now the restarted clock has run for 150 ticks and B comes forward there too. For the
        // other cases the count stays at 1.
        SetTick(1200);
        MoveTo(*tracker, moved, false);
        EXPECT_EQ(fB->forwards, 1) << c.move.x << "," << c.move.y;
        EXPECT_TRUE(fB->IsFrontmost());
        EXPECT_TRUE(fB->IsActive());
        EXPECT_FALSE(fA->IsActive());
    }
    // The active window never comes forward; ninety ticks are not more than ninety.
    BringAForward();
    std::unique_ptr<TGWDragTracker> tracker = NewTracker(true);
    SetTick(2000);
    MoveTo(*tracker, kOnA);
    SetTick(2200);
    MoveTo(*tracker, kOnA, false);
    SetTick(3000);
    MoveTo(*tracker, kOnB);
    SetTick(3090);
    MoveTo(*tracker, kOnB, false);
    EXPECT_EQ(fA->forwards, 0);
    EXPECT_EQ(fB->forwards, 0);
    EXPECT_TRUE(fA->IsActive());
}

TEST_F(GWDragTrackerTest, TargetsAreHighlightedInTurnAndLeavingThemShowsTheNoDropCursor)
{
    std::unique_ptr<TGWDragTracker> tracker = NewTracker();
    TQRPoint anchor = kStart, previous = kStart, point = kStart;
    // Steps are given by hand here, beginning with the begin step, which is where the item is
    // prepared.
    tracker->TrackMouse(kGWTrackBegin, anchor, previous, point, true);
    // Over A but inside the start zone: not started, nothing highlighted.
    MoveTo(*tracker, {kStart.x + 1, kStart.y + 1});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"prepare"}));
    EXPECT_FALSE(fItem->IsShownFlag());

    MoveTo(*tracker, kOnA);
    EXPECT_TRUE(fItem->IsShownFlag());
    // The item follows: its corner keeps its distance from the pointer.
    TQRRect bounds;
    fItem->GetBoundsToParent(bounds);
    // The pointer at (200, 150) puts the corner 5 less each way at (195, 145), which is (295, 225)
    // in the layer window. The size stays 40 by 30.
    EXPECT_EQ(bounds, (TQRRect{295, 225, 335, 255}));
    MoveTo(*tracker, {kOnA.x + 5, kOnA.y});
    // A second step over the same window adds no second highlight.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"prepare", "highlight A"}));
    EXPECT_TRUE(fBackEnd->GetCursor().system);
    // Hover points are in the windoid's own coordinates: (205, 150) on the screen less A's corner
    // at (110, 90).
    EXPECT_EQ(fA->hovers.back(), (TQRPoint{95, 60}));
    EXPECT_EQ(fA->hoverFlavors, 2u);
    EXPECT_EQ(tracker->GetFlavor(), 'PDrg');

    MoveTo(*tracker, kOnB);
    // The old target loses its highlight before the new one gets it, so two windows are never
    // highlighted together.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"prepare", "highlight A", "unhighlight A", "highlight B"}));
    MoveTo(*tracker, kNowhere);
    EXPECT_EQ(Calls().back(), "unhighlight B");
    EXPECT_EQ(tracker->GetDropTarget(), nullptr);
    // Cursor 10025, with its hot spot at the arrow's tip.
    EXPECT_FALSE(fBackEnd->GetCursor().system);
    EXPECT_EQ(fBackEnd->GetCursor().hotSpot, (TQRPoint{0, 0}));
    MoveTo(*tracker, kOnA);
    EXPECT_EQ(Calls().back(), "highlight A");
    EXPECT_TRUE(fBackEnd->GetCursor().system);
    EXPECT_EQ(fBackEnd->GetCursor().kind, TQRStandardCursor::kArrow);

    Release(*tracker, kOnA);
    // The highlight is taken off before the drop is delivered, and the item is restored last, told
    // that it was dropped.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"prepare", "highlight A", "unhighlight A", "highlight B", "unhighlight B",
                                                 "highlight A", "unhighlight A", "drop A", "restore dropped"}));
}

// The drop says "move" unless Control is down, in which case the flag is off. The flavour and the
// point are the same either way.
TEST_F(GWDragTrackerTest, ControlAtTheReleaseDropsWithoutTheMoveFlag)
{
    for (bool control : {false, true}) {
        fLog.clear();
        std::unique_ptr<TGWDragTracker> tracker = NewTracker();
        fBackEnd->Key(uint8(kQRKeyControl), control);
        Play(Script().Drag(kStart.x, kStart.y, kOnB.x, kOnB.y, 6));
        EXPECT_EQ(GWRunTracking(*tracker, kStart, {1, 1}), nullptr);
        EXPECT_EQ(fB->dropped.drops, 1);
        EXPECT_EQ(fB->dropped.move, !control);
        EXPECT_EQ(fB->dropped.flavor, 'PDrg');
        // In B's coordinates.
        EXPECT_EQ(fB->dropped.point, (TQRPoint{60, 60}));
        fB->dropped = {};
        EXPECT_FALSE(fItem->IsShownFlag());
        // Only the last three calls are compared, because what is highlighted on the way depends
        // on where the scripted steps fall.
        std::vector<std::string> calls = Calls();
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
                  (std::vector<std::string>{"unhighlight B", "drop B", "restore dropped"}));
        // The key is part of the shared back end and would otherwise stay down after the test.
        fBackEnd->Key(uint8(kQRKeyControl), false);
    }
}

// Runs the whole path through the event loop in place of hand-made steps. The long wait over B is
// enough to bring it forward, and the move by one pixel after it stays in the hover zone.
TEST_F(GWDragTrackerTest, ADragAcrossTheLayerHighlightsHoversAndDropsOnTheOtherWindow)
{
    std::unique_ptr<TGWDragTracker> tracker = NewTracker();
    Play(Script()
             .Move(kStart.x, kStart.y)
             .Down()
             .Wait(2)
             .Move(kOnA.x, kOnA.y)
             .Wait(2)
             .Move(kNowhere.x, kNowhere.y)
             .Wait(2)
             .Move(kOnB.x, kOnB.y)
             .Wait(100)
             .Move(kOnB.x + 1, kOnB.y)
             .Wait(2)
             .Up());
    EXPECT_EQ(GWRunTracking(*tracker, kStart, {1, 1}), nullptr);
    // B keeps its highlight while it comes forward: it is highlighted once and unhighlighted once,
    // just before the drop.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"prepare", "highlight A", "unhighlight A", "highlight B",
                                                 "unhighlight B", "drop B", "restore dropped"}));
    EXPECT_EQ(fB->forwards, 1);
    EXPECT_EQ(fA->forwards, 0);
    EXPECT_TRUE(fB->IsFrontmost());
    EXPECT_TRUE(fB->IsActive());
    EXPECT_TRUE(fBackEnd->GetCursor().system);
}

// Makes each stage of a drag throw in turn: preparing, looking up flavours, clicking and dropping.
// Whatever the stage, the item is restored once, loses its parent, and the cursor is visible and
// back to a system one.
TEST_F(GWDragTrackerTest, AFailureAnywhereEndsTheDragOnceAndPutsThePartsBack)
{
    struct TCase {
        const char* itemFails;
        bool dropFails;
        TQRPoint end;
    };
    // The click case ends where it began, since a release outside the start zone would never reach
    // the click.
    const TCase cases[] = {{"prepare", false, kOnB}, {"flavors", false, kOnB}, {"click", false, kStart},
                           {"", true, kOnB}};
    for (const TCase& c : cases) {
        fLog.clear();
        fItem->restores = 0;
        fItem->failIn = c.itemFails;
        fB->dropped.fails = c.dropFails;
        std::unique_ptr<TGWDragTracker> tracker = NewTracker();
        // With the cursor hidden by the drag, a failure that skipped showing it again would leave
        // a hide count above 0.
        tracker->SetHidesCursor(true);
        // The queue owns the tracker from here on, so the test can no longer ask it anything and
        // looks at the item instead.
        fQueue->PostCommand(std::move(tracker));
        Play(Script().Drag(kStart.x, kStart.y, c.end.x, c.end.y, 6));
        // A drag tracker has no name to report under: the failure passes on.
        EXPECT_THROW(fQueue->RunQueue(), TQRException) << c.itemFails;
        // Clearing the queue first lets go of any tracker it still holds, so a second restore from
        // a destructor would show in the count below.
        fQueue->queued.clear();
        EXPECT_EQ(fItem->restores, 1) << c.itemFails;
        // A plain "restore" and not "restore dropped": a drop that throws counts as no drop.
        EXPECT_EQ(fLog.back(), "restore") << c.itemFails;
        EXPECT_EQ(fItem->GetParent(), nullptr) << c.itemFails;
        EXPECT_EQ(QRGetCursorHideCount(), 0) << c.itemFails;
        EXPECT_TRUE(fBackEnd->GetCursor().system) << c.itemFails;
        // The failure can stop the drag before the script reaches its release, so the button is
        // lifted by hand for the next case.
        fBackEnd->Button(TQRMouseButton::kLeft, false);
    }
    fItem->failIn.clear();
}

// The item carries a real part of A. After a drop on B the part stays in the item; after a release
// over nothing it is back in A's content at its old place.
TEST_F(GWDragTrackerTest, ADraggedPartGoesBackUnlessTheDropKeepsIt)
{
    for (bool onTarget : {false, true}) {
        SCOPED_TRACE(onTarget);
        TQRCountedPtr<TGWLeafPart> part = AddPart(*fA.Get(), {10, 20, 40, 50});
        TQRRect before;
        part->GetBoundsInRoot(before);
        TQRPtrArray<TGWLeafPart> parts;
        parts.SetGrowth(1);
        parts.Append(part);
        TQRCountedPtr<TDragItem> item;
        item.Adopt(new TDragItem(fLog, parts, fA.Get()));
        {
            TGWDragTracker tracker(item.Get(), kStart, kItemBounds, kStartZone, false);
            const TQRPoint end = onTarget ? kOnB : kNowhere;
            Play(Script().Drag(kStart.x, kStart.y, end.x, end.y, 6));
            EXPECT_EQ(GWRunTracking(tracker, kStart, {1, 1}), nullptr);
            // While it was dragged the part rode in the item.
            EXPECT_EQ(part->GetParent(), onTarget ? static_cast<TGWNodePart*>(item.Get()) : fA->GetContentPart());
        }
        // Read after the tracker is gone, so the comparison also covers what its destructor does
        // to the part.
        TQRRect after;
        part->GetBoundsInRoot(after);
        if (!onTarget) {
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(fB->dropped.drops, onTarget ? 1 : 0);
        fB->dropped = {};
        // Undoes either outcome, so the next round starts with no part left in A and no item left
        // in a parent.
        part->RemoveFromParent();
        item->Detach();
    }
}

// ---- Slide-back --------------------------------------------------------------------------------

TEST_F(GWDragTrackerTest, TheOutlinesSlideBackInOrderThreeTicksApart)
{
    TQRCountedPtr<TOutlinePort> port;
    port.Adopt(new TOutlinePort);
    // The bottoms differ by 51, which four does not divide: 181 - 51 / 4 is 181 - 12 = 169. This
    // pins down division that drops the remainder.
    const TQRRect current = {200, 150, 240, 181};
    const TQRRect start = {100, 100, 140, 130};
    SetTick(500);
    GWSlideBack(*port.Get(), current, start);
    // R(f) = current + f (start - current), the product divided by the denominator.
    auto r = [&](int32 n, int32 d) {
        return TQRRect{current.left + n * (start.left - current.left) / d,
                       current.top + n * (start.top - current.top) / d,
                       current.right + n * (start.right - current.right) / d,
                       current.bottom + n * (start.bottom - current.bottom) / d};
    };
    EXPECT_EQ(r(1, 4), (TQRRect{175, 138, 215, 169}));
    // The pen inverts, so drawing an outline a second time removes it. Each new outline is drawn
    // before the one before it is removed: 1/10 appears, then 1/4 appears and 1/10 goes, and so
    // on, until 9/10 is removed at the end.
    const std::vector<TQRRect> expected = {r(1, 10), r(1, 4), r(1, 10), r(1, 2), r(1, 4),
                                           r(3, 4),  r(1, 2), r(9, 10), r(3, 4), r(9, 10)};
    EXPECT_EQ(port->outlines, expected);
    // Each of the five outlines stands for three ticks: the next one is drawn and the old one
    // removed on the same tick, so 500 to 515 covers the whole slide.
    const std::vector<uint32> ticks = {500, 503, 503, 506, 506, 509, 509, 512, 512, 515};
    EXPECT_EQ(port->ticks, ticks);
    ASSERT_FALSE(port->pens.empty());
    EXPECT_EQ(port->pens[0].mode, kQRPenModeInvert);
    EXPECT_EQ(port->pens[0].kind, kQRPenDotted);
    EXPECT_EQ(port->pens[0].width, 1);
    EXPECT_EQ(port->normals, 1);

    TQRCountedPtr<TOutlinePort> idle;
    idle.Adopt(new TOutlinePort);
    // A start rectangle whose right lies left of its left is empty. The slide is skipped entirely,
    // before a pen is even set.
    GWSlideBack(*idle.Get(), current, {140, 130, 100, 100});
    EXPECT_TRUE(idle->outlines.empty());
    EXPECT_TRUE(idle->pens.empty());
}

// The layer window's own services, but drawing on the screen through the test's port when
// it sets one.
class TScreenPortServices final : public TGWFrameworkServices {
public:
    // Installs itself for as long as it lives, so a test needs it only as a local variable,
    // declared before the tracker that will ask for a port.
    TScreenPortServices() { GWSetFrameworkServices(this); }
    ~TScreenPortServices() override { GWSetFrameworkServices(nullptr); }

    void CopyScreenDrawingPort(TQRPortPtr& out) override
    {
        // Until the test sets a port, callers get the same port as without this class.
        if (port)
            out = port;
        else
            TGWFrameworkServices::CopyScreenDrawingPort(out);
    }

    TQRPortPtr port;
};

// A GDI port on the layer window that photographs the screen after its third outline: one
// outline is then on the screen, half-way back.
class TShotPort final : public TQRGraphicsPort {
public:
    TShotPort(QRShim::HWND window, std::function<void()> shot)
        : TQRGraphicsPort(QRShim::GetDC(window), window), fShot(std::move(shot))
    {
    }
    void FrameRect(const TQRRect& rect) override
    {
        TQRGraphicsPort::FrameRect(rect);
        // The third call draws the 1/10 outline for the second time and so removes it, which
        // leaves the 1/4 outline alone on the screen.
        if (++fCount == 3) {
            // What has been drawn so far must reach the screen before the picture is taken.
            Flush(false);
            fShot();
        }
    }

private:
    std::function<void()> fShot;
    int32 fCount = 0;
};

TEST_F(GWDragTrackerTest, ADropOnNoTargetSlidesTheOutlineBackAndLeavesTheScreenAsItWas)
{
    TScreenPortServices services;
    std::unique_ptr<TGWDragTracker> tracker = NewTracker();
    TQRPoint anchor = kStart, previous = kStart, point = kStart;
    tracker->TrackMouse(kGWTrackBegin, anchor, previous, point, true);
    // Windoids end at 200 on the screen, so this point has no target below it.
    const TQRPoint below = {240, 290};
    MoveTo(*tracker, below);
    Redraw();
    // The main screen, at the screen's origin.
    std::vector<uint32> before;
    int32 width = 0, height = 0;
    ASSERT_TRUE(fBackEnd->ComposeScreen(0, before, width, height));
    // The slide-back runs from the item's rectangle under the pointer to where it began, in
    // the layer window's coordinates; R(1/4) is then on the screen.
    const TQRRect from = {335, 365, 375, 395}, to = {220, 180, 260, 210};
    // Dividing towards zero as the slide does: left 335 - 115 / 4 = 307 and top 365 - 185 / 4 =
    // 319. On the screen that is (207, 239), 40 wide and 30 high.
    TQRRect quarter = {from.left + (to.left - from.left) / 4, from.top + (to.top - from.top) / 4,
                       from.right + (to.right - from.right) / 4, from.bottom + (to.bottom - from.bottom) / 4};
    quarter.Offset(-100, -80);
    // Stays -1 if the picture is never taken, so the count below cannot pass by accident.
    int32 changed = -1;
    bool shot = false;
    // Set only now, after the first picture, so that the port draws nothing but the slide-back.
    services.port.Adopt(new TShotPort(fLayer->GetNativeWindowHandle(), [&]() {
        WriteShot("drag-outline");
        shot = true;
        changed = 0;
        // Compares the outline's top row with the same row of the first picture, looking at the 24
        // colour bits only.
        for (int32 x = quarter.left; x < quarter.right; ++x)
            if (ScreenPixel({x, quarter.top}) != (before[size_t(quarter.top) * size_t(width) + size_t(x)] & 0xFFFFFF))
                ++changed;
    }));
    Release(*tracker, below);
    EXPECT_TRUE(shot);
    // A dotted line: every other pixel inverted.
    EXPECT_GE(changed, quarter.Width() / 3);
    EXPECT_EQ(fLog.back(), "restore");
    services.port->Flush(false);
    std::vector<uint32> after;
    ASSERT_TRUE(fBackEnd->ComposeScreen(0, after, width, height));
    // Inverting twice gives back the old pixels, so a single outline drawn an odd number of times
    // would show here.
    EXPECT_EQ(after, before);
}

} // namespace
