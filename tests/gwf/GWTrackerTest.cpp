/*
 * Checks mouse trackers by feeding them scripted mouse input. A test either steps a tracker by
 * hand with Start, Continue and Finish, or sets up a press with Drag and leaves the loop to
 * GWRunTracking or the command queue. The recording tracker logs its hooks and lets a test decide,
 * through its answer callback, which command follows each phase. Ownership is checked through live
 * counts, so a tracker on the stack must still be counted afterwards and a replaced or queued one
 * must be gone. The tests at the end drive the mouse source directly, without a tracker.
 */
#include "GWAlertRecorder.h"
#include "GWLayerWindowFixture.h"
#include "GWMouseSource.h"
#include "GWTestSupport.h"
#include "GWScrollTestSupport.h"
#include "GWTrackerFakes.h"
#include "QRCursor.h"
#include "QRRunLoop.h"
#include "QRShimMessages.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace GWTest;
using QRShim::TQRMouseButton;

// Gives each test a window with one view of 100 x 80 at (20, 20), and fails a test that leaves a
// tracker alive or the cursor hidden.
class GWTrackerTest : public TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        fView = Add(*fWindow.Get(), {20, 20, 120, 100});
    }
    void TearDown() override
    {
        // Let go before the base class takes the window down, so that the fixture does not keep a
        // view alive beyond its window.
        fView = nullptr;
        TWindowTest::TearDown();
        // Counted only after the base teardown, so that whatever the teardown itself destroys is
        // already off the count.
        EXPECT_EQ(gLiveTrackers, 0) << "trackers leaked";
        EXPECT_EQ(QRGetCursorHideCount(), 0);
    }

    // The point comes by value because LocalToScreenPoint changes its argument in place; the
    // caller's local point stays as it was.
    static TQRPoint Screen(TGWLeafPart& part, TQRPoint point)
    {
        part.LocalToScreenPoint(point);
        return point;
    }
    void MouseAt(TGWLeafPart& part, const TQRPoint& local) { fBackEnd->MoveMouse(Screen(part, local)); }
    void Press() { fBackEnd->Button(TQRMouseButton::kLeft, true); }
    // A drag in screen coordinates, begun before the loop runs: the press is taken at once.
    // The mouse messages of an earlier drag go first, as the event loop would take them.
    void Drag(const TQRPoint& from, const TQRPoint& to, int32 steps = 4)
    {
        // The range takes out mouse messages only and leaves other kinds queued. PM_REMOVE does
        // the work, so the loop body is empty.
        QRShim::MSG message;
        while (QRShim::PeekMessage(message, nullptr, QRShim::WM_MOUSEFIRST, QRShim::WM_MOUSELAST, QRShim::PM_REMOVE)) {
        }
        fBackEnd->SetScript(Script().Drag(from.x, from.y, to.x, to.y, steps));
        // Asking for the button is what takes the press. A failed ASSERT returns from Drag alone:
        // the calling test goes on, with the failure recorded.
        ASSERT_TRUE(QRStillDown());
    }
    // A new tracker whose ownership passes to whoever the test hands it to.
    static TRecordingTracker* NewTracker(TGWLeafPart* view, const TQRPoint& start, TGWCommandHandler* owner = nullptr)
    {
        // The false is the pin-to-view flag. The tracker counts in gLiveTrackers until its new
        // owner deletes it, so a test that keeps it nowhere fails in TearDown.
        return new TRecordingTracker(view, nullptr, start, false, owner);
    }

    TQRCountedPtr<TGWLeafPart> fView;
};

TEST_F(GWTrackerTest, PressAndReleaseWithoutMovingNeverMoveAndFinishAnswersTheTrackerInsideItsView)
{
    struct TCase {
        TQRPoint start;
        bool inside;
    };
    // The view is 100 wide, so x = 150 presses to the right of it: the same still press and
    // release, once inside and once outside.
    for (const TCase& c : {TCase{{10, 10}, true}, TCase{{150, 10}, false}}) {
        TRecordingTracker tracker(fView.Get(), nullptr, c.start, false);
        MouseAt(*fView.Get(), c.start);
        Press();
        // The threshold is 1 pixel each way. The mouse never leaves the start point, so even this
        // smallest threshold is not passed and HasMoved stays false.
        EXPECT_EQ(tracker.Start(c.start, 1, 1), &tracker);
        EXPECT_EQ(tracker.Continue(), &tracker);
        EXPECT_FALSE(tracker.HasMoved());
        fBackEnd->Button(TQRMouseButton::kLeft, false);
        EXPECT_TRUE(tracker.MouseReleased());
        // A press that never moved counts only when it ends over the view: outside, Finish answers
        // null and no command follows.
        EXPECT_EQ(tracker.Finish(), c.inside ? &tracker : nullptr) << c.start.x;
        EXPECT_EQ(tracker.GetCurrent(), c.start);
        EXPECT_EQ(tracker.GetPrevious(), c.start);
        EXPECT_EQ(tracker.GetPhase(), kGWTrackEnd);
    }
}

TEST_F(GWTrackerTest, PinToViewKeepsEveryPointInsideTheView)
{
    // The view is 100 x 80.
    struct TCase {
        TQRPoint mouse, pinned;
    };
    // Right and bottom are exclusive: in a view of 100 x 80 the last point is (99, 79). So (100,
    // 80) is pulled back by one while (99, 79) stays, and each axis is pinned by itself, as (500,
    // 40) giving (99, 40) shows.
    const TCase cases[] = {{{-50, -40}, {0, 0}},  {{500, 40}, {99, 40}}, {{40, 300}, {40, 79}},
                           {{100, 80}, {99, 79}}, {{99, 79}, {99, 79}},  {{30, 30}, {30, 30}}};
    for (const TCase& c : cases) {
        TRecordingTracker tracker(fView.Get(), nullptr, {10, 10}, true);
        MouseAt(*fView.Get(), {10, 10});
        Press();
        tracker.Start({10, 10}, 1, 1);
        MouseAt(*fView.Get(), c.mouse);
        tracker.Continue();
        EXPECT_EQ(tracker.GetCurrent(), c.pinned) << c.mouse.x << "," << c.mouse.y;
        // The recorded point must be the pinned one as well, not only the position the tracker
        // keeps for itself.
        EXPECT_EQ(tracker.points.back(), c.pinned);
        fBackEnd->Button(TQRMouseButton::kLeft, false);
    }
}

TEST_F(GWTrackerTest, BeforeTheThresholdOnlyTrackingBeforeItConstrainsTwiceAndScrolls)
{
    // The content is 1000 high in a scroll part of 150, which leaves 850 to travel, so the 260
    // expected below is not cut short by the end of the content.
    TQRCountedPtr<TGWScrollPart> scroll = Add<TGWScrollPart>(*fWindow.Get(), {0, 0, 200, 150});
    Add(*scroll.Get(), {0, 0, 200, 1000});
    TQRCountedPtr<TGWLeafPart> view = Add(*scroll.Get(), {10, 10, 110, 90});
    struct TCase {
        bool trackBefore;
        std::vector<std::string> log;
        int32 scrolled;
    };
    // In both logs hide comes before track1 and show after it, so the feedback is off the screen
    // while the step is handled. The 260 follows from the places: the view starts at y = 10 in the
    // scroll part, so its local 400 is 410 there, and the part ends at 150.
    const TCase cases[] = {
        {false, {"mouse", "constrain", "hide", "track1", "show"}, 0},
        // 260 below the scroll part: scrolled by as much (increment 1).
        {true, {"mouse", "constrain", "constrain", "constrain", "hide", "autoscroll", "track1", "show", "constrain"}, 260},
    };
    for (const TCase& c : cases) {
        // Further than the content can travel, so the position ends at 0 whatever the case before
        // left; the first case expects exactly that 0.
        scroll->ScrollBy({0, -1000}, false);
        TRecordingTracker tracker(view.Get(), scroll.Get(), {10, 10}, false);
        tracker.SetConstrain(true);
        tracker.SetTrackBeforeThreshold(c.trackBefore);
        MouseAt(*view.Get(), {10, 10});
        Press();
        // The mouse will move 390 pixels, so a threshold of 1000 keeps the whole step below it.
        tracker.Start({10, 10}, 1000, 1000);
        // Drops what Start logged, so that the comparison covers the one Continue alone.
        tracker.log.clear();
        // Far below the scroll part, yet within the threshold.
        MouseAt(*view.Get(), {10, 400});
        tracker.Continue();
        EXPECT_FALSE(tracker.HasMoved());
        EXPECT_EQ(tracker.log, c.log) << c.trackBefore;
        EXPECT_EQ(scroll->GetScrollPosition().y, c.scrolled);
        fBackEnd->Button(TQRMouseButton::kLeft, false);
    }
}

TEST_F(GWTrackerTest, DraggingOutOfTheScrollPartScrollsByItsStepOnEveryChangedStep)
{
    TQRCountedPtr<TGWScrollPart> scroll = Add<TGWScrollPart>(*fWindow.Get(), {0, 0, 200, 150});
    // The step of 16 is what the expected positions below are built on. The content of 240 in a
    // part of 150 leaves 90 pixels of travel.
    scroll->SetScrollSettings({16, 16}, false, false);
    Add(*scroll.Get(), {0, 0, 200, 240});
    TQRCountedPtr<TGWLeafPart> view = Add(*scroll.Get(), {10, 10, 110, 90});
    TQRCountedPtr<TScrollRecorder> bar = Add<TScrollRecorder>(*fWindow.Get(), {300, 0, 301, 1}, 'recd');
    TQRArray<TQRFourCC> ids;
    ids.SetGrowth(1);
    ids.Append('recd');
    // The recorder is linked by its ID, not by pointer, so the 'recd' here must be the ID it was
    // added with.
    scroll->GetLinkedParts().Assign(ids);
    TRecordingTracker tracker(view.Get(), scroll.Get(), {10, 10}, false);
    MouseAt(*view.Get(), {10, 10});
    Press();
    tracker.Start({10, 10}, 1, 1);

    // Inside the scroll part: no scrolling.
    MouseAt(*view.Get(), {20, 100});
    // The view starts at y = 10 in the scroll part, so the local 100 is 110 there, still above the
    // bottom at 150.
    tracker.Continue();
    EXPECT_EQ(scroll->GetScrollPosition().y, 0);
    // 20 below it (its bottom is at 140 in the view): a step of 16, added to the point, and the
    // bars are told.
    MouseAt(*view.Get(), {20, 160});
    // Emptied just before the step, so that exactly one report can be expected from it.
    bar->infos.clear();
    tracker.Continue();
    EXPECT_EQ(scroll->GetScrollPosition().y, 16);
    // The view moved up by 16 under a mouse that stood still, so the same place on the screen is
    // now 160 + 16 = 176 in the view.
    EXPECT_EQ(tracker.points.back(), (TQRPoint{20, 176}));
    ASSERT_EQ(bar->infos.size(), 1u);
    // After 16 pixels at a step of 16 the bar is told 1, not 16.
    EXPECT_EQ(bar->infos.back().value[1], 1);
    // The point holds still: nothing scrolls.
    tracker.Continue();
    EXPECT_EQ(scroll->GetScrollPosition().y, 16);
    // Moving on outside scrolls on, up to the end of the content (90 pixels of travel).
    for (int32 y : {170, 180, 190, 200, 210, 220}) {
        // The y values count in the view as it is scrolled at that moment. The part's bottom lies
        // at 140 plus the scrolled distance there, so the values have to grow for the mouse to get
        // out below it again.
        MouseAt(*view.Get(), {20, y});
        tracker.Continue();
    }
    // The limit is 240 - 150 = 90, which is no multiple of 16: the last scroll is cut to what is
    // left.
    EXPECT_EQ(scroll->GetScrollPosition().y, 90);

    // Auto-scroll off: the point leaves the part and stays where the mouse is.
    tracker.SetAutoScroll(false);
    scroll->ScrollBy({0, -90}, false);
    MouseAt(*view.Get(), {20, 200});
    tracker.Continue();
    EXPECT_EQ(scroll->GetScrollPosition().y, 0);
    EXPECT_EQ(tracker.points.back(), (TQRPoint{20, 200}));
    fBackEnd->Button(TQRMouseButton::kLeft, false);
}

TEST_F(GWTrackerTest, AHandOverKeepsTheAnchorOnTheScreenAndTheReplacementIsDeleted)
{
    TQRCountedPtr<TGWLeafPart> other = Add(*fWindow.Get(), {150, 120, 250, 200});
    // On the stack, so the loop must not delete it after the hand-over; the replacement is on the
    // heap and the loop must.
    TRecordingTracker first(fView.Get(), nullptr, {10, 10}, false);
    TRecordingTracker* second = nullptr;
    size_t firstLogAtHandOver = 0;
    // (-1, -1) stands for nothing seen yet, so only the anchor of the replacement's first call is
    // kept.
    TQRPoint secondAnchor = {-1, -1};
    first.answer = [&](int32 phase, TQRPoint&, TQRPoint&, TQRPoint&, bool) -> TGWCommand* {
        // Answers itself for the press and hands over at the first move.
        if (phase != kGWTrackMove)
            return &first;
        second = NewTracker(other.Get(), {0, 0});
        second->answer = [&](int32 p, TQRPoint& anchor, TQRPoint&, TQRPoint&, bool) -> TGWCommand* {
            if (secondAnchor == TQRPoint{-1, -1})
                secondAnchor = anchor;
            return p == kGWTrackEnd ? nullptr : second;
        };
        // Taken at the moment of the hand-over; an equal size after the loop shows that the first
        // tracker was not called again, not even to end.
        firstLogAtHandOver = first.log.size();
        return second;
    };
    Drag(Screen(*fView.Get(), {10, 10}), Screen(*fView.Get(), {60, 40}));
    // Null because the replacement answers null at the end: the result is the last answer, not the
    // tracker the loop began with.
    EXPECT_EQ(GWRunTracking(first, {10, 10}, {1, 1}), nullptr);
    EXPECT_EQ(first.log.size(), firstLogAtHandOver);
    EXPECT_EQ(Screen(*other.Get(), secondAnchor), Screen(*fView.Get(), first.GetAnchor()));
    // The views start at (20, 20) and (150, 120). The anchor (10, 10) is (30, 30) in the window,
    // and 30 - 150 = -120 and 30 - 120 = -90 in the other view, so an anchor may well lie outside
    // the view it is given for.
    EXPECT_EQ(secondAnchor, (TQRPoint{-120, -90}));
    EXPECT_EQ(gLiveTrackers, 1);
}

TEST_F(GWTrackerTest, FeedbackIsHiddenWhereItWasLastShownAndNeverTwiceInARow)
{
    TRecordingTracker tracker(fView.Get(), nullptr, {10, 10}, false);
    // Changes the points it is given, so that the drawn points differ from the mouse's.
    tracker.answer = [&](int32 phase, TQRPoint&, TQRPoint&, TQRPoint& current, bool) -> TGWCommand* {
        // Without this change the mouse's points and the drawn ones would be equal, and a hide
        // given the wrong ones would pass unnoticed.
        current.x += 3;
        return phase == kGWTrackEnd ? nullptr : &tracker;
    };
    Drag(Screen(*fView.Get(), {10, 10}), Screen(*fView.Get(), {90, 50}), 6);
    GWRunTracking(tracker, {10, 10}, {1, 1});
    // At least four pairs of show and hide, so that the comparison below has something to compare.
    ASSERT_GE(tracker.feedback.size(), 8u);
    EXPECT_EQ(tracker.feedback.size() % 2, 0u);
    for (size_t i = 0; i < tracker.feedback.size(); i += 2) {
        const auto& shown = tracker.feedback[i];
        const auto& hidden = tracker.feedback[i + 1];
        ASSERT_TRUE(shown.show) << i;
        ASSERT_FALSE(hidden.show) << i;
        EXPECT_EQ(hidden.anchor, shown.anchor) << i;
        EXPECT_EQ(hidden.previous, shown.previous) << i;
        EXPECT_EQ(hidden.current, shown.current) << i;
    }
    EXPECT_FALSE(tracker.IsFeedbackShown());
}

TEST_F(GWTrackerTest, WhenStartAnswersAnotherTrackerTheOriginalIsLeftAlone)
{
    TRecordingTracker first(fView.Get(), nullptr, {10, 10}, false);
    TRecordingTracker* second = nullptr;
    // Hands over already at the press, so the first tracker never comes to show feedback.
    first.answer = [&](int32, TQRPoint&, TQRPoint&, TQRPoint&, bool) -> TGWCommand* {
        second = NewTracker(fView.Get(), {0, 0});
        second->answer = [&](int32 phase, TQRPoint&, TQRPoint&, TQRPoint&, bool) -> TGWCommand* {
            return phase == kGWTrackEnd ? nullptr : second;
        };
        return second;
    };
    Drag(Screen(*fView.Get(), {10, 10}), Screen(*fView.Get(), {30, 30}));
    EXPECT_EQ(GWRunTracking(first, {10, 10}, {1, 1}), nullptr);
    // The single entry shows that neither feedback, moves nor the end reached the first tracker
    // after its answer.
    EXPECT_EQ(first.log, (std::vector<std::string>{"track0"}));
    EXPECT_EQ(gLiveTrackers, 1);
}

TEST_F(GWTrackerTest, TheFinalCommandIsPerformedOnceAndDeletedUnlessAHistoryAdoptedIt)
{
    for (bool canUndo : {false, true}) {
        TQRCountedPtr<THandler> owner = NewHandler("owner");
        std::vector<std::string> log;
        // The queue takes this tracker over when it is posted, so the pointer is good only until
        // the queue has run it; the answer callback uses it in between.
        TRecordingTracker* tracker = NewTracker(fView.Get(), {10, 10});
        tracker->answer = [&](int32 phase, TQRPoint&, TQRPoint&, TQRPoint&, bool) -> TGWCommand* {
            if (phase != kGWTrackEnd)
                return tracker;
            auto* command = new TCommand(7, owner.Get(), canUndo);
            // The command keeps a pointer to the log, which ends with this round. The history is
            // therefore emptied before the round is over.
            command->log = &log;
            return command;
        };
        fQueue->PostCommand(std::unique_ptr<TQRMessage>(tracker));
        Drag(Screen(*fView.Get(), {10, 10}), Screen(*fView.Get(), {30, 30}));
        fQueue->RunQueue();
        EXPECT_EQ(log, (std::vector<std::string>{"do 7"}));
        EXPECT_EQ(owner->GetHistoryCount(), canUndo ? 1u : 0u);
        // One command may stay alive only where the owner's history took it; otherwise it must be
        // deleted right after it was performed.
        EXPECT_EQ(gLiveCommands, canUndo ? 1 : 0);
        owner->ClearHistory();
        EXPECT_EQ(gLiveCommands, 0);
    }
}

TEST_F(GWTrackerTest, ATrackerThatEndsWithItselfIsPerformedByItsOwnerAndDeletedByTheQueue)
{
    TQRCountedPtr<THandler> owner = NewHandler("owner");
    // With no answer callback set, the tracker goes on answering itself to the end, so it is its
    // own final command.
    fQueue->PostCommand(std::unique_ptr<TQRMessage>(NewTracker(fView.Get(), {10, 10}, owner.Get())));
    Drag(Screen(*fView.Get(), {10, 10}), Screen(*fView.Get(), {30, 30}));
    fQueue->RunQueue();
    // The owner notes the number of the command it performed, which here is the tracker's own.
    EXPECT_EQ(owner->performed, (std::vector<int32>{4242}));
    EXPECT_EQ(gLiveTrackers, 0);
}

TEST_F(GWTrackerTest, AFailureInAnyHookBringsTheCursorBackEndsTheMouseSourceAndIsReported)
{
    TGWAlertRecorder alerts;
    // The names are those the recording tracker logs. Together they reach the press, the feedback,
    // the steps and the end, so a failure strikes at each stage of a drag.
    const char* hooks[] = {"track0", "show", "mouse", "constrain", "hide", "track1", "track2"};
    for (const char* hook : hooks) {
        for (bool reports : {true, false}) {
            alerts.alerts.clear();
            fBackEnd->SetScript(Script());
            TRecordingTracker* tracker = NewTracker(fView.Get(), {10, 10});
            tracker->failIn = hook;
            // These options are on in each round, so that the constrain hook is called at all and
            // both the hidden cursor and the mouse source have something to undo.
            tracker->SetHidesCursor(true);
            tracker->SetUsesMouseSource(true);
            tracker->SetConstrain(true);
            tracker->SetReportsFailure(reports);
            fQueue->PostCommand(std::unique_ptr<TQRMessage>(tracker));
            TQRPoint start = Screen(*fView.Get(), {10, 10});
            Drag(start, Screen(*fView.Get(), {40, 30}));
            if (reports) {
                // The failure must not leave the queue when the tracker reports it: one alert
                // takes its place.
                fQueue->RunQueue();
                ASSERT_EQ(alerts.alerts.size(), 1u) << hook;
                EXPECT_EQ(alerts.alerts[0].listID, kGWAlertStrings);
                EXPECT_EQ(alerts.alerts[0].index, kGWAlertCommandFailed);
                EXPECT_EQ(alerts.alerts[0].texts[1], "Drag");
            } else {
                EXPECT_THROW(fQueue->RunQueue(), TQRException) << hook;
                // Drops what the throw may have left queued, so that it is not run in the next
                // round and does not hold a tracker that the count below would find.
                fQueue->queued.clear();
                EXPECT_TRUE(alerts.alerts.empty());
            }
            EXPECT_EQ(QRGetCursorHideCount(), 0) << hook;
            // The mouse source put the cursor back where the drag began.
            ASSERT_FALSE(fBackEnd->GetCursor().warps.empty()) << hook;
            EXPECT_EQ(fBackEnd->GetCursor().warps.back(), start) << hook;
            EXPECT_EQ(gLiveTrackers, 0) << hook;
            fBackEnd->Button(TQRMouseButton::kLeft, false);
        }
    }
}

TEST_F(GWTrackerTest, AFailureOfAReplacementDeletesItAndMarksTheQueuedTrackerFinal)
{
    TGWAlertRecorder alerts;
    TRecordingTracker* first = NewTracker(fView.Get(), {10, 10});
    first->SetHidesCursor(true);
    first->answer = [&](int32, TQRPoint&, TQRPoint&, TQRPoint&, bool) -> TGWCommand* {
        TRecordingTracker* second = NewTracker(fView.Get(), {0, 0});
        // The replacement takes over at the press and fails at the first move, so the failure
        // comes from a tracker the queue does not hold.
        second->failIn = "track1";
        return second;
    };
    fQueue->PostCommand(std::unique_ptr<TQRMessage>(first));
    Drag(Screen(*fView.Get(), {10, 10}), Screen(*fView.Get(), {40, 30}));
    // Run as the queue runs it, but kept, so that the queued tracker can be looked at.
    std::unique_ptr<TQRMessage> held = std::move(fQueue->queued.front());
    // Takes out the empty pointer that the move above left behind.
    fQueue->queued.clear();
    held->Process();
    EXPECT_TRUE(first->IsFinal());
    EXPECT_EQ(QRGetCursorHideCount(), 0);
    // The one left is the first tracker, still owned by held; the replacement that failed is gone.
    EXPECT_EQ(gLiveTrackers, 1);
    EXPECT_EQ(alerts.alerts.size(), 1u);
}

// Counts its destruction, to show that the tracker let it go.
class TGoingPart final : public TGWLeafPart {
public:
    // The flag is kept by reference and written by the destructor, so it must outlive the part.
    explicit TGoingPart(bool& gone) : fGone(gone) {}
    ~TGoingPart() override { fGone = true; }

private:
    bool& fGone;
};

TEST_F(GWTrackerTest, AViewRemovedAndReleasedDuringTrackingIsNoLongerUsed)
{
    bool gone = false;
    TQRCountedPtr<TGoingPart> view;
    // Adopt takes over the reference that comes with a new part, so view and the window are its
    // holders apart from the tracker.
    view.Adopt(new TGoingPart(gone));
    view->SetBounds({20, 20, 120, 100}, false, false);
    fWindow->AddChild(view.Get());
    TRecordingTracker tracker(view.Get(), nullptr, {10, 10}, true);
    TQRPoint afterRemoval = {0, 0};
    tracker.answer = [&](int32 phase, TQRPoint&, TQRPoint&, TQRPoint& current, bool) -> TGWCommand* {
        // The tracker has a view only until the first move takes it away, so the later moves go to
        // the branch that records the point.
        if (phase == kGWTrackMove && tracker.GetView()) {
            // A list rebuilding its rows: the view goes and its last reference with it.
            TQRCountedPtr<TGoingPart> going = std::move(view);
            // The moved reference lives to the end of this block. The part is destroyed there only
            // if neither the window nor the tracker holds on to it.
            going->RemoveFromParent();
            going->Detach();
        } else if (phase == kGWTrackMove) {
            afterRemoval = current;
        }
        return phase == kGWTrackEnd ? nullptr : &tracker;
    };
    TQRPoint start = Screen(*view.Get(), {10, 10});
    // Far outside the 100 x 80 view, so that a point still pinned could not be equal to it.
    TQRPoint end = {start.x + 300, start.y + 200};
    Drag(start, end);
    EXPECT_EQ(GWRunTracking(tracker, {10, 10}, {1, 1}), nullptr);
    EXPECT_TRUE(gone);
    EXPECT_EQ(tracker.GetView(), nullptr);
    // Without a view the points are the screen's, and nothing pins them.
    EXPECT_EQ(afterRemoval, end);
}

TEST_F(GWTrackerTest, TheLoopStopsWhenTheApplicationIsNoLongerActive)
{
    TApplication application;
    application.active = false;
    TRecordingTracker tracker(fView.Get(), nullptr, {10, 10}, false);
    Drag(Screen(*fView.Get(), {10, 10}), Screen(*fView.Get(), {60, 40}));
    // The tracker ends as itself, although the script still had moves and a release to come.
    EXPECT_EQ(GWRunTracking(tracker, {10, 10}, {1, 1}), &tracker);
    // No mouse and no track1 entry: the loop stops before the first step, yet the feedback is
    // taken away and the end phase still runs.
    EXPECT_EQ(tracker.log, (std::vector<std::string>{"track0", "show", "hide", "track2"}));
    fBackEnd->Button(TQRMouseButton::kLeft, false);
}

TEST_F(GWTrackerTest, AMoveThatComesWithTheReleaseEndsTheDragWhereTheButtonWentUp)
{
    // While the loop asks for the button a second time, the mouse moves and the button goes up
    // in one go, as when both reach the program in one batch of events.
    struct TBatchedRelease : TRecordingTracker {
        using TRecordingTracker::TRecordingTracker;
        bool MouseReleased() override
        {
            // The batch runs before the base class is asked. The release is thus seen at once,
            // while the move that came with it has not been tracked yet.
            if (++asked == 2)
                batch();
            return TRecordingTracker::MouseReleased();
        }
        std::function<void()> batch;
        int32 asked = 0;
    };
    TBatchedRelease tracker(fView.Get(), nullptr, {10, 10}, false);
    tracker.batch = [this] {
        MouseAt(*fView.Get(), {70, 50});
        fBackEnd->Button(TQRMouseButton::kLeft, false);
    };
    MouseAt(*fView.Get(), {10, 10});
    Press();
    GWRunTracking(tracker, {10, 10}, {1, 1});
    // The batch belongs to the second question; any other count would mean that the loop no longer
    // runs in the order this test is built on.
    ASSERT_EQ(tracker.asked, 2);
    EXPECT_EQ(tracker.GetPhase(), kGWTrackEnd);
    EXPECT_EQ(tracker.points.back(), (TQRPoint{70, 50}));
}

TEST_F(GWTrackerTest, ARunningLoopIsKnownAndForgottenAfterwards)
{
    TRecordingTracker tracker(fView.Get(), nullptr, {10, 10}, false);
    TGWTracker* seen = nullptr;
    tracker.answer = [&](int32 phase, TQRPoint&, TQRPoint&, TQRPoint&, bool) -> TGWCommand* {
        // Written again at each phase, so the value checked afterwards is the one seen at the end
        // of the drag.
        seen = GWGetRunningTracker();
        return phase == kGWTrackEnd ? nullptr : &tracker;
    };
    Drag(Screen(*fView.Get(), {10, 10}), Screen(*fView.Get(), {60, 40}));
    GWRunTracking(tracker, {10, 10}, {1, 1});
    EXPECT_EQ(seen, &tracker);
    EXPECT_EQ(GWGetRunningTracker(), nullptr);
}

// ---- The mouse source --------------------------------------------------------------------------

using GWMouseSourceTest = TWindowTest;

TEST_F(GWMouseSourceTest, TheCursorStaysInsideTheRectangleWhileTheMovementAddsUp)
{
    TQRCountedPtr<IGWMouseSource> source;
    TGWMouseSource::New(source);
    // Without a layer window the rectangle is (50, 50, 750, 550): a start outside it puts the
    // cursor at its centre.
    fBackEnd->MoveMouse({10, 10});
    // The true hides the cursor, hence the count of -1. The centre is ((50 + 750) / 2, (50 + 550)
    // / 2) = (400, 300).
    source->Begin({10, 10}, true);
    EXPECT_EQ(QRGetCursorPos(), (TQRPoint{400, 300}));
    EXPECT_EQ(QRGetCursorHideCount(), -1);
    TQRPoint total;
    // The sum starts from the point given to Begin, not from the centre the cursor was put at. The
    // totals run 310, 610 and so on to 1510, well past the rectangle.
    int32 lastX = 10;
    for (int32 i = 0; i < 5; ++i) {
        // 300 pixels to the right each time: past the edge from the second time on.
        TQRPoint at = QRGetCursorPos();
        fBackEnd->MoveMouse({at.x + 300, at.y});
        source->GetMovement(total);
        EXPECT_EQ(total.x, lastX + 300) << i;
        lastX = total.x;
        TQRPoint cursor = QRGetCursorPos();
        EXPECT_TRUE(TQRRect({50, 50, 750, 550}).Contains(cursor)) << cursor.x;
    }
    source->End();
    // End puts the cursor back at the start point, not where the added movement would have led.
    EXPECT_EQ(QRGetCursorPos(), (TQRPoint{10, 10}));
    EXPECT_EQ(QRGetCursorHideCount(), 0);
}

// A screen left of and above the main one: the layer window covers (-200, -100, 640, 480).
class GWMouseSourceLayerTest : public TLayerWindowTest {
protected:
    // Set in the constructor because it runs before SetUp, so the screens are in place when the
    // base class prepares its window.
    GWMouseSourceLayerTest() { fScreens = ScreensOf({{0, 0, 640, 480}, {-200, -100, 0, 300}}); }
};

TEST_F(GWMouseSourceLayerTest, TheLayerWindowGivesTheRectangleAndTheSourceEndsWhenReleased)
{
    {
        TQRCountedPtr<IGWMouseSource> source;
        TGWMouseSource::New(source);
        // Held within (-150, -50, 590, 430): a start outside it puts the cursor at its centre.
        fBackEnd->MoveMouse({-180, 0});
        // The rectangle is the layer window's less 50 on each side, and x = -180 lies left of its
        // -150. The centre is ((-150 + 590) / 2, (-50 + 430) / 2) = (220, 190).
        source->Begin({-180, 0}, false);
        EXPECT_EQ(QRGetCursorPos(), (TQRPoint{220, 190}));
        fBackEnd->MoveMouse({589, 429});
        TQRPoint total;
        source->GetMovement(total);
        // The movement counts from the centre: 589 - 220 = 369 and 429 - 190 = 239, added to the
        // start point.
        EXPECT_EQ(total, (TQRPoint{-180 + 369, 0 + 239}));
        // (589, 429) is the last point inside the rectangle, so the cursor is left where it is.
        EXPECT_EQ(QRGetCursorPos(), (TQRPoint{589, 429}));
    }
    // End is not called here: giving up the last reference must restore the cursor just as well.
    EXPECT_EQ(QRGetCursorPos(), (TQRPoint{-180, 0}));
}

} // namespace
