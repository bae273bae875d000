/*
 * Checks timers, the deferred queue, the event loop and the mouse waits against a test back end
 * whose clock and input the tests control. Timer tests set the clock to a tick, call QRRunTimers
 * by hand and then read run counters and the global next due time. Loop tests go through a
 * recorder that notes the number of each event and lets the test react, for example by starting a
 * nested loop. Mouse tests play scripted input while a wait is in progress. The timer list,
 * deferred queue, pump mode and frame window are globals, so a test must not leave its changes
 * behind.
 */
#include "ShimTestSupport.h"

#include "QRFrameWindow.h"
#include "QRPlatformEvent.h"
#include "QRRunLoop.h"
#include "QRSystemServices.h"
#include "QRTimer.h"

#include <memory>
#include <string>

namespace {

using namespace ShimTest;

// A message the tests post into the deferred queue.
class TNote final : public TQRMessage {
public:
    explicit TNote(int32 n) : TQRMessage(n) {}
};

// Records what a loop hands out and owns the quit flag that ends it. The loop gets pointers to
// this object and to its flag, so the object must stay in place until Run returns; onEvent may set
// quit from inside the callback.
struct TLoop {
    std::vector<int32> kinds;
    bool quit = false;
    std::function<void(TQRMessage*)> onEvent;

    static void Callback(TQRMessage* event, void* userData)
    {
        auto* loop = static_cast<TLoop*>(userData);
        // The number is recorded before onEvent runs, so a handler that looks at kinds already
        // finds its own event there.
        loop->kinds.push_back(event->number);
        if (loop->onEvent)
            loop->onEvent(event);
    }
    void Run(TQRPlatformWindow* modal = nullptr) { QRRunEventLoop(Callback, this, &quit, modal); }
};

class QRRunLoopTest : public TShimTest {
protected:
    void SetUp() override
    {
        TShimTest::SetUp();
        QRFrameWindow = TopLevel({0, 0, 400, 300}, "Events");
        Settle();
    }

    void TearDown() override
    {
        // Clears notes a failed test may have left queued, and puts the pump mode back to 10, the
        // value the tests treat as block mode.
        QRFreeDeferredQueue();
        QRFrameWindow = nullptr;
        QRPumpMode = 10;
        TShimTest::TearDown();
    }

    // One tick is 16 units of the back end's clock, so tick 100 is time 1600.
    void SetTick(uint32 tick) { fBackEnd->SetNow(uint64(tick) * 16); }
};

// Timer callbacks that count their runs through the data pointer; the answer decides whether the
// timer stays in the list (true) or goes (false).
bool Keep(TQRTimer*, void* count)
{
    ++*static_cast<int32*>(count);
    return true;
}

bool Drop(TQRTimer*, void* count)
{
    ++*static_cast<int32*>(count);
    return false;
}

// A timer is due only when the tick is past nextDue, not when it is equal. Made at tick 100 with
// interval 5 it is due at 105, stays quiet at 105 and runs at 106. It is re-armed from the tick of
// the run, 106 + 5 = 111, so 111 is again too early.
TEST_F(QRRunLoopTest, TimersRunAfterTheirTickAndOnlyWhenDue)
{
    SetTick(100);
    int32 runs = 0;
    auto timer = std::make_unique<TQRTimer>(5, Keep, &runs);
    EXPECT_EQ(timer->nextDue, 105u);
    EXPECT_EQ(QRTimerNextDue, 105u);
    SetTick(105);
    QRRunTimers();
    EXPECT_EQ(runs, 0);
    SetTick(106);
    QRRunTimers();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(timer->nextDue, 111u);
    EXPECT_EQ(QRTimerNextDue, 111u);
    SetTick(111);
    QRRunTimers();
    EXPECT_EQ(runs, 1);
    // Destroying the last timer also gives up the list itself, so QRTimerList goes back to null.
    timer.reset();
    EXPECT_FALSE(QRHasTimers());
    EXPECT_EQ(QRTimerList, nullptr);
}

TEST_F(QRRunLoopTest, ATimerAnsweringFalseGoesAfterThePassWhileTheOthersRun)
{
    SetTick(10);
    int32 kept = 0, dropped = 0, later = 0;
    TQRTimer first(1, Keep, &kept);
    // No pointer is kept here: the false answer alone takes this timer off the list. It stands in
    // the middle so that a removal during the pass would show up as a skipped neighbour.
    new TQRTimer(1, Drop, &dropped);
    TQRTimer last(1, Keep, &later);
    ASSERT_EQ(QRTimerList->GetCount(), 3u);
    SetTick(12);
    QRRunTimers();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(later, 1);
    ASSERT_EQ(QRTimerList->GetCount(), 2u);
    SetTick(14);
    QRRunTimers();
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(later, 2);
}

TEST_F(QRRunLoopTest, TheTimerListMayChangeDuringAPass)
{
    SetTick(10);
    struct TState {
        std::unique_ptr<TQRTimer> victim;
        std::unique_ptr<TQRTimer> added;
        int32 victimRuns = 0;
        int32 addedRuns = 0;
    } state;
    auto destroyer = [](TQRTimer*, void* data) {
        auto* s = static_cast<TState*>(data);
        s->victim.reset();
        // Interval 0 makes the new timer due at tick 12, the tick of the running pass. The guard
        // keeps the second pass from replacing it.
        if (!s->added)
            s->added = std::make_unique<TQRTimer>(0, Keep, &s->addedRuns);
        return true;
    };
    TQRTimer first(1, destroyer, &state);
    state.victim = std::make_unique<TQRTimer>(1, Keep, &state.victimRuns);
    SetTick(12);
    QRRunTimers();
    // The destroyed timer was skipped, the new one waits for the next pass.
    EXPECT_EQ(state.victimRuns, 0);
    EXPECT_EQ(state.addedRuns, 0);
    // Two are left: the destroyer and the timer it added.
    EXPECT_EQ(QRTimerList->GetCount(), 2u);
    SetTick(14);
    QRRunTimers();
    EXPECT_EQ(state.addedRuns, 1);
}

TEST_F(QRRunLoopTest, ATimerMayDestroyItselfInItsCallback)
{
    SetTick(10);
    struct TState {
        TQRTimer* self = nullptr;
        int32 runs = 0;
    } state;
    auto suicide = [](TQRTimer*, void* data) {
        auto* s = static_cast<TState*>(data);
        ++s->runs;
        // The callback still answers true after the delete, so the pass must notice that the timer
        // is gone before using it again.
        delete s->self;
        s->self = nullptr;
        return true;
    };
    int32 slowRuns = 0;
    TQRTimer slow(1, Keep, &slowRuns);
    // The timer is already armed for tick 11 with its old interval; the new one counts from the
    // run on, which gives 12 + 40 = 52.
    slow.interval = 40;
    state.self = new TQRTimer(1, suicide, &state);
    SetTick(12);
    QRRunTimers();
    EXPECT_EQ(state.runs, 1);
    EXPECT_EQ(slowRuns, 1);
    ASSERT_EQ(QRTimerList->GetCount(), 1u);
    // The next due time is the survivor's, not the one the destroyed timer was re-armed to.
    EXPECT_EQ(QRTimerNextDue, 52u);
}

TEST_F(QRRunLoopTest, ANestedPassInsideACallbackDoesNotRunTheSameTimerAgain)
{
    SetTick(10);
    struct TState {
        std::unique_ptr<TQRTimer> other;
        int32 runs = 0;
        int32 otherRuns = 0;
    } state;
    // Destroying a timer makes the next due time come from the timers not yet checked, so
    // the nested pass does run, at the same tick as the outer one.
    auto nesting = [](TQRTimer*, void* data) {
        auto* s = static_cast<TState*>(data);
        if (++s->runs == 1) {
            s->other.reset();
            QRRunTimers();
        }
        return true;
    };
    TQRTimer first(1, nesting, &state);
    // This timer and the one destroyed below share a counter, so a final count of 1 also shows
    // that the destroyed one did not run.
    TQRTimer second(1, Keep, &state.otherRuns);
    SetTick(12);
    // Made at tick 12, so due at 13 and not in this pass; it exists to be destroyed by the first
    // callback.
    state.other = std::make_unique<TQRTimer>(1, Keep, &state.otherRuns);
    QRRunTimers();
    EXPECT_EQ(state.runs, 1);
    // The nested pass ran the second timer; the outer pass then found it no longer due.
    EXPECT_EQ(state.otherRuns, 1);
    // Re-armed before its callback ran, 12 + 1 = 13, which is why the nested pass at tick 12 left
    // it alone.
    EXPECT_EQ(first.nextDue, 13u);
    EXPECT_EQ(QRTimerNextDue, 13u);
}

// The shortest interval has a ceiling of 10: a timer of 25 leaves it at 10, one of 3 lowers it,
// and removals raise it to 6 and then back to 10. The changed flag is set only when the value
// moves, so the test clears it by hand between steps.
TEST_F(QRRunLoopTest, TheShortestIntervalIsWatched)
{
    QRTimerIntervalChanged = 0;
    auto wide = std::make_unique<TQRTimer>(25, nullptr, nullptr);
    EXPECT_EQ(QRTimerShortestInterval, 10u);
    EXPECT_EQ(QRTimerIntervalChanged, 0);
    auto fast = std::make_unique<TQRTimer>(3, nullptr, nullptr);
    EXPECT_EQ(QRTimerShortestInterval, 3u);
    EXPECT_EQ(QRTimerIntervalChanged, 1);
    QRTimerIntervalChanged = 0;
    auto middle = std::make_unique<TQRTimer>(6, nullptr, nullptr);
    EXPECT_EQ(QRTimerIntervalChanged, 0);
    fast.reset();
    EXPECT_EQ(QRTimerShortestInterval, 6u);
    EXPECT_EQ(QRTimerIntervalChanged, 1);
    QRTimerIntervalChanged = 0;
    middle.reset();
    EXPECT_EQ(QRTimerShortestInterval, 10u);
    EXPECT_EQ(QRTimerIntervalChanged, 1);
    // A timer without a callback is kept.
    EXPECT_TRUE(wide->Check(wide->nextDue + 1));
}

// The window message is posted first, yet the notes come before it. The outer loop gets 101 and
// starts the inner one, which takes 102 and 103 and then 104, queued behind 103. The window
// message is left for the outer loop.
TEST_F(QRRunLoopTest, DeferredObjectsComeFirstInOrderAndNestedLoopsDrainTheSameQueue)
{
    PostMessage(QRFrameWindow, WM_APP, 0, 0);
    for (int32 n : {101, 102, 103})
        QRPostDeferred(new TNote(n));
    TLoop outer;
    TLoop inner;
    outer.onEvent = [&](TQRMessage* event) {
        if (event->number == 101) {
            // Queued while the nested loop runs: it goes to the nested loop's callback.
            inner.onEvent = [&](TQRMessage* e) {
                if (e->number == 102)
                    QRPostDeferred(new TNote(104));
                if (e->number == 104)
                    inner.quit = true;
            };
            inner.Run();
        }
        if (event->number == kQREventOther)
            outer.quit = true;
    };
    outer.Run();
    EXPECT_EQ(outer.kinds, (std::vector<int32>{101, kQREventOther}));
    EXPECT_EQ(inner.kinds, (std::vector<int32>{102, 103, 104}));
    EXPECT_EQ(QRDeferredQueue.GetCount(), 0u);
    EXPECT_EQ(QRLoopDepth, 0);
}

TEST_F(QRRunLoopTest, APresetQuitFlagTakesNothingButStillRunsTheTimer)
{
    PostMessage(QRFrameWindow, WM_APP, 0, 0);
    // Any value other than 10 would do here; running the loop must set the mode to 10 even when it
    // takes no event.
    QRPumpMode = 5;
    TLoop loop;
    loop.quit = true;
    loop.Run();
    EXPECT_TRUE(loop.kinds.empty());
    EXPECT_EQ(QRPumpMode, 10);
    EXPECT_EQ(QRTimerRunning, 0);
    MSG msg;
    // The posted message must still be in the queue, since the loop saw its quit flag before
    // taking anything.
    ASSERT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_APP);
    // Timer 1 was killed again: nothing else comes.
    fBackEnd->SetNow(fBackEnd->Now() + 100);
    EXPECT_FALSE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QRRunLoopTest, TimerOneKeepsTheLoopTurningAndQuitEndsOnlyTheInnermostLoop)
{
    TLoop outer;
    TLoop inner;
    int32 outerIdles = 0;
    outer.onEvent = [&](TQRMessage* event) {
        if (event->number != kQREventNull)
            return;
        if (++outerIdles == 1) {
            inner.onEvent = [&](TQRMessage* e) {
                // The third idle event of the inner loop posts the quit. Had it reached the outer
                // loop too, outerIdles would stop at 1 instead of 3.
                if (e->number == kQREventNull && inner.kinds.size() == 3)
                    PostQuitMessage(0);
            };
            inner.Run();
            EXPECT_TRUE(inner.quit);
            EXPECT_EQ(QRLoopDepth, 1);
            // The inner loop must leave the timer on, because the outer loop still needs it to get
            // idle events.
            EXPECT_EQ(QRTimerRunning, 1);
        }
        if (outerIdles == 3)
            outer.quit = true;
    };
    uint64 start = fBackEnd->Now();
    outer.Run();
    EXPECT_EQ(outerIdles, 3);
    EXPECT_EQ(inner.kinds, (std::vector<int32>{kQREventNull, kQREventNull, kQREventNull}));
    // Timer 1 asks for 1 ms and runs at 10: six idle rounds took about 60 ms.
    EXPECT_GE(fBackEnd->Now() - start, 60u);
    EXPECT_LE(fBackEnd->Now() - start, 70u);
    EXPECT_EQ(QRTimerRunning, 0);
}

TEST_F(QRRunLoopTest, PollModeHandsOutIdleEvents)
{
    QRPumpMode = 0;
    TLoop loop;
    bool quit = false;
    // With mode 0 and an empty queue the call returns at once with a null event instead of
    // waiting.
    QRPumpMessage(TLoop::Callback, &loop, &quit);
    EXPECT_EQ(loop.kinds, std::vector<int32>{kQREventNull});
    EXPECT_FALSE(quit);
    // In block mode a failed wait ends the loop.
    QRPumpMode = 10;
    fBackEnd->Fail("test");
    QRPumpMessage(TLoop::Callback, &loop, &quit);
    EXPECT_TRUE(quit);
}

TEST_F(QRRunLoopTest, PendingInputGoesStraightToTheCallbackKeysFirst)
{
    TLoop loop;
    QREventCallback = {TLoop::Callback, &loop};
    fBackEnd->MoveMouse({20, 20});
    fBackEnd->Key('A', true, "a");
    // Three calls for two events: the spare one must add nothing.
    QRDispatchPendingInput();
    QRDispatchPendingInput();
    QRDispatchPendingInput();
    // The global points at a local recorder, so it has to be cleared before the test returns.
    QREventCallback = {};
    // The key-down, then the move; no character, since nothing translated the key.
    EXPECT_EQ(loop.kinds, (std::vector<int32>{kQREventOther, kQREventMouseMoved}));
    EXPECT_TRUE(Log().empty());
}

// Starts each test with the left button held at (100, 100). The queue is drained and the log
// cleared, so a log that is empty later shows that the waits dispatched nothing.
class QRRunLoopMouseTest : public QRRunLoopTest {
protected:
    void SetUp() override
    {
        QRRunLoopTest::SetUp();
        fBackEnd->MoveMouse({100, 100});
        fBackEnd->Button(TQRMouseButton::kLeft, true);
        Drain();
        Log().clear();
    }
};

TEST_F(QRRunLoopMouseTest, WaitingForTheMouseSeesMovesBeyondTheTolerance)
{
    // The first move is off by 2 in both directions, just within the tolerance, and is passed
    // over; the second is off by 3 and ends the wait after 2 + 2 ticks.
    fBackEnd->SetScript(Script().Wait(2).Move(102, 98).Wait(2).Move(103, 100));
    TQRPoint position = {100, 100};
    TQRPoint tolerance = {2, 2};
    uint32 start = QRTickCount();
    EXPECT_TRUE(QRWaitMouseMoved(&position, nullptr, 0, &tolerance));
    // The wait writes the new place back, and the next call measures from it.
    EXPECT_EQ(position, (TQRPoint{103, 100}));
    EXPECT_GE(QRTickCount() - start, 4u);
    // Without a tolerance any move counts.
    fBackEnd->SetScript(Script().Wait(1).Move(104, 100));
    EXPECT_TRUE(QRWaitMouseMoved(&position, nullptr, 0, nullptr));
    EXPECT_EQ(position, (TQRPoint{104, 100}));
    EXPECT_TRUE(Log().empty());
}

TEST_F(QRRunLoopMouseTest, WaitingForTheMouseSeesModifiersAndTheTimeOut)
{
    TQRKeyModifiers modifiers = QRKeyModifiers();
    fBackEnd->SetScript(Script().Wait(1).KeyDown("shift"));
    EXPECT_TRUE(QRWaitMouseMoved(nullptr, &modifiers, 0, nullptr));
    EXPECT_EQ(modifiers.shift, 1);
    uint32 start = QRTickCount();
    // With no input at all the wait ends after its time-out, here more than 3 ticks, and still
    // answers true, because the button is down. A time-out of 0 sets no limit.
    EXPECT_TRUE(QRWaitMouseMoved(nullptr, &modifiers, 3, nullptr));
    EXPECT_GT(QRTickCount() - start, 3u);
    // The button coming up ends the wait with false.
    fBackEnd->SetScript(Script().Wait(2).Up());
    TQRPoint position = {100, 100};
    EXPECT_FALSE(QRWaitMouseMoved(&position, &modifiers, 0, nullptr));
    EXPECT_FALSE(QRWaitMouseMoved(&position, &modifiers, 0, nullptr));
    EXPECT_TRUE(Log().empty());
}

TEST_F(QRRunLoopMouseTest, StillDownLooksForAQueuedButtonUp)
{
    EXPECT_TRUE(QRStillDown());
    // Up and down again without handling either: the button state reads as down, but the queued
    // button-up means the press being tracked is over.
    fBackEnd->Button(TQRMouseButton::kLeft, false);
    fBackEnd->Button(TQRMouseButton::kLeft, true);
    EXPECT_TRUE(QRMouseButtonDown());
    EXPECT_FALSE(QRStillDown());
    // A polling loop ends when the script lets go, and dispatches nothing meanwhile.
    Drain();
    Log().clear();
    fBackEnd->SetScript(Script().Wait(5).Up());
    uint32 start = QRTickCount();
    while (QRStillDown()) {
    }
    EXPECT_GE(QRTickCount() - start, 5u);
    EXPECT_TRUE(Log().empty());
}

TEST_F(QRRunLoopTest, DelaysWaitWithoutHandlingMessages)
{
    PostMessage(QRFrameWindow, WM_APP, 0, 0);
    uint32 start = QRTickCount();
    QRDelayTicks(4);
    // The WM_APP message already waiting must neither cut the delay short nor be dispatched by it.
    EXPECT_EQ(QRTickCount() - start, 4u);
    EXPECT_TRUE(Log().empty());
    MSG msg;
    EXPECT_TRUE(PeekMessage(msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
}

} // namespace
