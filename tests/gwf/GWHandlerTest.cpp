// The handler chain: messages, keys and commands climbing it, listeners, targets, detaching
// and the idle throttle on the virtual clock.
#include "GWHandler.h"
#include "GWMessages.h"

#include "GWTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace GWTest;

// Runs a chain of three recording handlers, inner to middle to outer, and checks what reached each
// of them. Calls mostly go in at inner, and the tests then read the handlers' own lists of
// messages, senders and commands. TearDown cuts the links before it drops the references and then
// compares the live count with zero; a test's local handlers are gone by then, so a reference left
// behind fails the test.
class GWHandlerTest : public TFrameworkTest {
protected:
    // inner -> middle -> outer.
    void SetUp() override
    {
        TFrameworkTest::SetUp();
        inner->SetNextHandler(middle.Get());
        middle->SetNextHandler(outer.Get());
    }
    void TearDown() override
    {
        for (THandler* handler : {inner.Get(), middle.Get(), outer.Get()})
            handler->SetNextHandler(nullptr);
        inner.ReleaseAndClear();
        middle.ReleaseAndClear();
        outer.ReleaseAndClear();
        TFrameworkTest::TearDown();
        EXPECT_EQ(gLiveHandlers, 0);
    }

    // Made while gtest constructs the fixture, before any SetUp has run. Each test gets a new
    // fixture object and so a chain with empty records.
    TQRCountedPtr<THandler> inner = NewHandler("inner");
    TQRCountedPtr<THandler> middle = NewHandler("middle");
    TQRCountedPtr<THandler> outer = NewHandler("outer");
};

TEST_F(GWHandlerTest, MessagesClimbUntilAHandlerTakesThem)
{
    middle->takes = {kGWMsgActivated};
    EXPECT_TRUE(inner->HandleOrPass(kGWMsgActivated, inner.Get(), nullptr));
    EXPECT_EQ(inner->messages, std::vector<int32>{kGWMsgActivated});
    EXPECT_EQ(middle->messages, std::vector<int32>{kGWMsgActivated});
    EXPECT_TRUE(outer->messages.empty());
    EXPECT_EQ(middle->senders[0], static_cast<IGWHandler*>(inner.Get()));

    // Nobody takes it: every handler sees it once and the answer is false.
    EXPECT_FALSE(inner->HandleOrPass(kGWMsgClick, inner.Get(), nullptr));
    EXPECT_EQ(outer->messages, std::vector<int32>{kGWMsgClick});
    // Passed on from the top, a message is dropped.
    EXPECT_FALSE(outer->SendToNext(kGWMsgClick, outer.Get(), nullptr));
    EXPECT_EQ(outer->messages.size(), 1u);

    // Without a sender the current target sends.
    SetCurrentTarget(outer.Get());
    // SendToNext starts above inner, so middle sees this first. The sender it records is outer,
    // the current target, though outer stands above it in the chain.
    inner->SendToNext(kGWMsgRemoved, nullptr, nullptr);
    EXPECT_EQ(middle->senders.back(), static_cast<IGWHandler*>(outer.Get()));
}

TEST_F(GWHandlerTest, CommandsKeysAndQueriesClimbToTheTop)
{
    TQREvent key;
    EXPECT_FALSE(inner->DispatchKeyDown(key));
    EXPECT_EQ(inner->keyDowns, 1);
    EXPECT_EQ(outer->keyDowns, 1);
    EXPECT_FALSE(inner->DispatchCommand(2000));
    EXPECT_EQ(outer->commands, std::vector<int32>{2000});
    EXPECT_FALSE(inner->DispatchKeyUp(key));
    EXPECT_FALSE(inner->DispatchCommandKey(key));
    // At the top a command is not handled, but everything is enabled and wanted.
    EXPECT_TRUE(inner->DispatchIsCommandEnabled(0, 2000));
    EXPECT_TRUE(inner->WantsCommand(1));

    void* interface = nullptr;
    // A successful query adds a reference, which the Release below gives back; without it inner
    // would outlive TearDown and fail the live count there.
    ASSERT_EQ(inner->QueryInterface(kGWHandlerInterfaceID, &interface), kQRNoError);
    EXPECT_EQ(interface, static_cast<IGWHandler*>(inner.Get()));
    inner->Release();
    EXPECT_EQ(inner->QueryInterface(TQRInterfaceID{}, &interface), kQRErrNoInterface);
}

TEST_F(GWHandlerTest, MenuSetUpRunsEveryHandlerUpTheChain)
{
    // The handlers write to their own lists, so this shows that each ran once, but not in which
    // order.
    inner->UpdateMenus();
    EXPECT_EQ(inner->menuSetups, std::vector<std::string>{"inner"});
    EXPECT_EQ(middle->menuSetups, std::vector<std::string>{"middle"});
    EXPECT_EQ(outer->menuSetups, std::vector<std::string>{"outer"});
}

TEST_F(GWHandlerTest, ListenersAreListedOnceAndEachHearsABroadcastOnce)
{
    inner->AddListener(middle.Get());
    inner->AddListener(middle.Get());
    inner->AddListener(outer.Get());
    inner->AddListener(nullptr);
    EXPECT_EQ(inner->GetListeners().GetCount(), 2u);

    // A listener that changes the list while it hears the message.
    struct TRemover final : THandler {
        TGWHandler* speaker = nullptr;
        IGWHandler* other = nullptr;
        bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
        {
            speaker->RemoveListener(this);
            speaker->RemoveListener(other);
            return THandler::HandleMessage(type, sender, data);
        }
    };
    TQRCountedPtr<TRemover> remover;
    remover.Adopt(new TRemover);
    remover->speaker = inner.Get();
    remover->other = outer.Get();
    // Outer is taken off and added again after remover, so the listener dropped during the
    // broadcast is one added later than remover. It is still expected to hear that message.
    inner->RemoveListener(outer.Get());
    inner->AddListener(remover.Get());
    inner->AddListener(outer.Get());

    inner->Broadcast(kGWMsgValueChanged, inner.Get(), nullptr);
    EXPECT_EQ(middle->messages, std::vector<int32>{kGWMsgValueChanged});
    EXPECT_EQ(remover->messages, std::vector<int32>{kGWMsgValueChanged});
    EXPECT_EQ(outer->messages, std::vector<int32>{kGWMsgValueChanged});
    EXPECT_EQ(inner->GetListeners().GetCount(), 1u);
    // Broadcasting does not climb the chain.
    EXPECT_TRUE(inner->messages.empty());
}

TEST_F(GWHandlerTest, HandlersListeningToEachOtherAreFreedOnceTheyStop)
{
    TQRCountedPtr<THandler> a = NewHandler();
    TQRCountedPtr<THandler> b = NewHandler();
    a->AddListener(b.Get());
    b->AddListener(a.Get());
    // Five handlers live here, the chain's three and these two, so the count is compared as a
    // difference.
    int32 live = gLiveHandlers;
    a->RemoveListener(b.Get());
    b->RemoveListener(a.Get());
    a.ReleaseAndClear();
    b.ReleaseAndClear();
    EXPECT_EQ(gLiveHandlers, live - 2);
}

TEST_F(GWHandlerTest, TargetChangesTellBothTargetsAndTheNewTargetsParent)
{
    SetDefaultTarget(outer.Get());
    EXPECT_EQ(GetCurrentTarget(), outer.Get());
    // Null while the default target is current changes nothing.
    SetCurrentTarget(nullptr);
    EXPECT_TRUE(outer->targetChanges.empty());

    // Outer loses the target, inner gains it, and the message about it goes to middle, inner's
    // next handler, with inner as its sender.
    SetCurrentTarget(inner.Get());
    EXPECT_EQ(outer->targetChanges, std::vector<bool>{false});
    EXPECT_EQ(inner->targetChanges, std::vector<bool>{true});
    EXPECT_EQ(middle->messages, std::vector<int32>{kGWMsgBecameTarget});
    EXPECT_EQ(middle->senders[0], static_cast<IGWHandler*>(inner.Get()));
    EXPECT_TRUE(inner->IsCurrentTarget());
    SetCurrentTarget(inner.Get());
    EXPECT_EQ(inner->targetChanges.size(), 1u);

    // A refusal keeps the target where it is.
    inner->refusal = 1;
    EXPECT_FALSE(inner->CanResignTarget());
    // BecomeTarget needs the consent of the current target: inner refuses, so middle gets false
    // and nothing moves.
    EXPECT_FALSE(middle->BecomeTarget());
    EXPECT_TRUE(inner->IsCurrentTarget());
    // A handler that is not the target has nothing to resign.
    EXPECT_TRUE(middle->ResignTarget());
    EXPECT_TRUE(inner->IsCurrentTarget());

    inner->refusal = 0;
    EXPECT_TRUE(middle->BecomeTarget());
    EXPECT_TRUE(middle->IsCurrentTarget());
    // Middle already is the target, so this adds no change. Outer's three entries come from losing
    // the target to inner, getting it back when inner resigns, and losing it to middle.
    EXPECT_TRUE(middle->BecomeTarget());
    // The target went back to the default target on its way.
    EXPECT_EQ(outer->targetChanges, (std::vector<bool>{false, true, false}));
}

TEST_F(GWHandlerTest, DetachingClosesTheGapOrGivesUpTheTarget)
{
    TQRCountedPtr<THandler> target = NewHandler("target");
    target->SetNextHandler(inner.Get());
    SetCurrentTarget(target.Get());
    // Making target current has sent a message to its next handler; the lists are cleared so that
    // the comparisons below find the click alone.
    for (THandler* handler : {inner.Get(), middle.Get(), outer.Get()})
        handler->messages.clear();

    middle->Detach();
    EXPECT_EQ(inner->GetNextHandler(), outer.Get());
    EXPECT_EQ(middle->GetNextHandler(), nullptr);
    target->HandleOrPass(kGWMsgClick, target.Get(), nullptr);
    EXPECT_TRUE(middle->messages.empty());
    EXPECT_EQ(outer->messages, std::vector<int32>{kGWMsgClick});

    SetDefaultTarget(outer.Get());
    // Target heads the chain, so there is no gap to close. As the current target it gives that up,
    // and the default target set just before takes its place.
    target->Detach();
    EXPECT_EQ(GetCurrentTarget(), outer.Get());
    EXPECT_EQ(target->GetNextHandler(), nullptr);
    target->SetNextHandler(nullptr);
}

TEST_F(GWHandlerTest, AnOverrideStandsBetweenAHandlerAndItsNext)
{
    TQRCountedPtr<THandler> stand = NewHandler("override");
    inner->SetNextHandlerOverride(stand.Get());
    EXPECT_EQ(inner->GetNextHandler(), stand.Get());
    // With an override in place the new next handler goes to the override, so a message runs
    // inner, override, middle, outer.
    inner->SetNextHandler(middle.Get());
    EXPECT_EQ(stand->GetNextHandler(), middle.Get());
    inner->HandleOrPass(kGWMsgClick, inner.Get(), nullptr);
    EXPECT_EQ(stand->messages, std::vector<int32>{kGWMsgClick});
    EXPECT_EQ(outer->messages, std::vector<int32>{kGWMsgClick});

    // Detaching detaches the override first.
    inner->Detach();
    EXPECT_EQ(stand->GetNextHandler(), nullptr);
    EXPECT_EQ(inner->GetNextHandler(), nullptr);
}

TEST_F(GWHandlerTest, PostedCommandsAreDisposedOfAtTheTopOfAChain)
{
    auto deleted = std::make_unique<TCommand>(2000, nullptr);
    // Ownership goes with the call. No handler takes the command, so it is deleted at the top of
    // the chain.
    inner->PostCommand(std::move(deleted));
    EXPECT_EQ(gLiveCommands, 0);

    auto kept = std::make_unique<TCommand>(2001, nullptr);
    // The plain pointer is taken before the move empties kept. With deletion switched off the
    // chain leaves the command alive, and the test has to delete it.
    TCommand* keeper = kept.get();
    keeper->SetDeleteWhenDone(false);
    inner->PostCommand(std::move(kept));
    EXPECT_EQ(gLiveCommands, 1);
    delete keeper;
}

// Idle calls at ticks (relative to the start) with the phase, and whether DoIdle runs.
struct TIdleStep {
    uint64 tick;
    int32 phase;
    bool runs;
};

struct TIdleCase {
    const char* name;
    int32 frequency;
    bool enabled;
    // What DoIdle returns; true asks for the next call without waiting for the frequency.
    bool answer;
    uint64 start;
    std::vector<TIdleStep> steps;
};

TEST_F(GWHandlerTest, IdleIsThrottledByTheFrequencyInTheThrottledPhase)
{
    constexpr uint64 kWrap = uint64(1) << 32;
    // With frequency 30, phase 1 runs at +0, is held back at +10 and +29 and runs again at +30,
    // while phases 0 and 2 run at +31 and +32 regardless. In the last case the clock passes 2^32
    // between the steps: +25 is 20 past the wrap, yet 25 ticks have gone by and not 30, so it must
    // still wait.
    const TIdleCase cases[] = {
        {"frequency 30", 30, true, false, 1000,
         {{0, 1, true}, {10, 1, false}, {29, 1, false}, {30, 1, true}, {31, 0, true}, {32, 2, true}, {40, 1, false}}},
        {"asks again", 30, true, true, 1000, {{0, 1, true}, {10, 1, true}, {11, 1, true}}},
        {"never", kGWNoIdle, true, false, 1000, {{0, 1, false}, {5000, 0, false}}},
        {"disabled", 30, false, false, 1000, {{0, 1, false}, {100, 0, false}}},
        {"clock wraps", 30, true, false, kWrap - 5, {{0, 1, true}, {25, 1, false}, {30, 1, true}}},
    };
    for (const TIdleCase& c : cases) {
        // A new handler for each case, so that no earlier idle time holds back the first step.
        TQRCountedPtr<THandler> handler = NewHandler();
        handler->SetIdleFrequency(c.frequency);
        handler->SetEnabled(c.enabled);
        handler->idleAnswer = c.answer;
        for (const TIdleStep& step : c.steps) {
            SetTick(c.start + step.tick);
            size_t before = handler->idles.size();
            handler->Idle(step.phase);
            EXPECT_EQ(handler->idles.size() > before, step.runs) << c.name << " at +" << step.tick;
        }
    }
}

} // namespace
