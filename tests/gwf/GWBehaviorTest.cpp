// Behaviours: offered input before their handler in chain order, falling through to the
// handler's own operations, chain edits, and the idle throttle on the virtual clock.
#include "GWBehavior.h"
#include "GWMessages.h"
#include "GWToolTipWindow.h"

#include "GWTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace GWTest;

// Counts the TBehavior objects alive, which lets the tests check who deletes a behaviour and when.
int32 gLiveBehaviors = 0;

// Records what reaches it in a log shared by the chain, and lets everything fall through
// unless told to take it.
class TBehavior final : public TGWBehavior {
public:
    // The log is borrowed and may be null, in which case nothing is recorded; otherwise it must
    // outlive the behaviour.
    TBehavior(const char* name, std::vector<std::string>* log, TQRFourCC id = kGWNoHandlerID)
        : fName(name), fLog(log)
    {
        SetID(id);
        ++gLiveBehaviors;
    }
    ~TBehavior() override { --gLiveBehaviors; }

    bool HandleKeyDown(TQREvent& event) override
    {
        Note("key");
        // The base class call is what passes the key on, so taking it here keeps it from the later
        // behaviours and the handler.
        return takesKeys || TGWBehavior::HandleKeyDown(event);
    }
    bool DoCommand(int32 command) override
    {
        Note("command");
        return TGWBehavior::DoCommand(command);
    }
    // Only answers whether the message is taken and does not pass it on itself. The later
    // behaviours are still reached when it returns false, so the walk along the chain is done by
    // the caller.
    bool HandleOwnMessage(int32 type, IGWHandler*, void*) override
    {
        Note("message");
        return type == takesMessage;
    }
    void UpdateMenus() override
    {
        Note("menus");
        TGWBehavior::UpdateMenus();
    }
    bool HandleEvent(TQREvent& event) override
    {
        Note("event");
        return TGWBehavior::HandleEvent(event);
    }
    // Like HandleOwnMessage(), this does not forward. Its answer matters for the throttle: after
    // true, the behaviour is still due at the same tick.
    bool DoIdle(int32 phase) override
    {
        Note("idle " + std::to_string(phase));
        return idleAnswer;
    }

    bool takesKeys = false;
    int32 takesMessage = -1;
    bool idleAnswer = false;

private:
    void Note(const std::string& what)
    {
        if (fLog)
            fLog->push_back(fName + " " + what);
    }

    std::string fName;
    std::vector<std::string>* fLog;
};

class GWBehaviorTest : public TFrameworkTest {
protected:
    void TearDown() override
    {
        // Fixture members are destroyed only after TearDown(), so the handler has to be released
        // here for its behaviours to be gone when the count is checked.
        handler.ReleaseAndClear();
        TFrameworkTest::TearDown();
        EXPECT_EQ(gLiveBehaviors, 0);
    }

    // Appends a behaviour, which the handler then owns. The returned pointer is valid only while
    // the behaviour stays alive in the chain or with whoever removed it.
    TBehavior* Add(const char* name, TQRFourCC id = kGWNoHandlerID)
    {
        auto behavior = std::make_unique<TBehavior>(name, &log, id);
        TBehavior* raw = behavior.get();
        handler->AddBehavior(std::move(behavior));
        return raw;
    }

    // The behaviours of the handler, head first.
    std::vector<TGWBehavior*> Chain()
    {
        std::vector<TGWBehavior*> chain;
        TGWBehavior* previous = nullptr;
        for (TGWBehavior* b = handler->GetBehaviors(); b; b = b->GetNext()) {
            // The walk follows the forward links and checks the backward link and the owner of
            // each behaviour on the way, so comparing the result of Chain() also tests a chain
            // edit for half-updated links.
            EXPECT_EQ(b->GetPrevious(), previous);
            EXPECT_EQ(b->GetOwner(), handler.Get());
            chain.push_back(b);
            previous = b;
        }
        return chain;
    }

    // Declared before the handler and therefore destroyed after it, so behaviours still in the
    // chain never point to a dead log.
    std::vector<std::string> log;
    TQRCountedPtr<THandler> handler = NewHandler("handler");
};

TEST_F(GWBehaviorTest, InputPassesEnabledBehavioursInOrderThenTheHandlerItself)
{
    TBehavior* a = Add("a");
    TBehavior* b = Add("b");
    TBehavior* c = Add("c");
    a->SetEnabled(false);
    EXPECT_EQ(handler->GetActiveBehavior(), b);
    EXPECT_EQ(b->GetNextEnabled(), c);

    TQREvent key;
    EXPECT_FALSE(handler->DispatchKeyDown(key));
    EXPECT_EQ(log, (std::vector<std::string>{"b key", "c key"}));
    // The handler's own operation, once: not its dispatch again.
    EXPECT_EQ(handler->keyDowns, 1);

    log.clear();
    // Once b takes the key, c logs nothing and the handler's own count stays at 1 from the first
    // dispatch.
    b->takesKeys = true;
    EXPECT_TRUE(handler->DispatchKeyDown(key));
    EXPECT_EQ(log, std::vector<std::string>{"b key"});
    EXPECT_EQ(handler->keyDowns, 1);

    log.clear();
    handler->DispatchCommand(2000);
    EXPECT_EQ(log, (std::vector<std::string>{"b command", "c command"}));
    EXPECT_EQ(handler->commands, std::vector<int32>{2000});

    log.clear();
    handler->UpdateMenus();
    EXPECT_EQ(log, (std::vector<std::string>{"b menus", "c menus"}));
    EXPECT_EQ(handler->menuSetups, std::vector<std::string>{"handler"});

    // Events only travel the chain.
    log.clear();
    EXPECT_FALSE(b->HandleEvent(key));
    EXPECT_EQ(log, (std::vector<std::string>{"b event", "c event"}));
}

TEST_F(GWBehaviorTest, MessagesReachTheNextHandlersBehavioursThenClimb)
{
    TQRCountedPtr<THandler> child = NewHandler("child");
    child->SetNextHandler(handler.Get());
    TQRCountedPtr<THandler> top = NewHandler("top");
    handler->SetNextHandler(top.Get());
    TBehavior* a = Add("a");
    Add("b");

    child->SendToNext(kGWMsgClick, child.Get(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a message", "b message"}));
    // The handler's HandleOrPass: it sees the message, then the chain above it.
    EXPECT_EQ(handler->messages, std::vector<int32>{kGWMsgClick});
    EXPECT_EQ(top->messages, std::vector<int32>{kGWMsgClick});

    log.clear();
    // When a takes the message, b, the handler and the handlers above it are all passed over, so
    // the handler's list keeps the single entry from the first send.
    a->takesMessage = kGWMsgClick;
    EXPECT_TRUE(child->SendToNext(kGWMsgClick, child.Get(), nullptr));
    EXPECT_EQ(log, std::vector<std::string>{"a message"});
    EXPECT_EQ(handler->messages.size(), 1u);

    // The local handlers go away before the fixture's handler does, so the links are cleared while
    // all three still exist.
    child->SetNextHandler(nullptr);
    handler->SetNextHandler(nullptr);
}

TEST_F(GWBehaviorTest, WithoutAnOwnerABehaviourAnswersByItself)
{
    // With no owner and no next behaviour there is nothing to fall through to. Key-downs, command
    // keys and commands then count as taken, although takesKeys is off, while key-ups, messages
    // and events do not.
    TBehavior alone("alone", nullptr);
    TQREvent key;
    EXPECT_TRUE(alone.HandleKeyDown(key));
    EXPECT_TRUE(alone.HandleCommandKey(key));
    EXPECT_TRUE(alone.DoCommand(2000));
    EXPECT_FALSE(alone.HandleKeyUp(key));
    EXPECT_FALSE(alone.HandleMessage(kGWMsgClick, nullptr, nullptr));
    EXPECT_FALSE(alone.HandleEvent(key));
    alone.UpdateMenus();
}

TEST_F(GWBehaviorTest, ChainEditsKeepTheLinksAndTheOwner)
{
    TBehavior* a = Add("a", 'aaaa');
    TBehavior* c = Add("c", 'cccc');
    auto b = std::make_unique<TBehavior>("b", &log, 'bbbb');
    TBehavior* rawB = b.get();
    // The new behaviour goes in front of the target: b lands between a and c, and an insertion
    // before a makes a new head.
    handler->InsertBehavior(std::move(b), c);
    auto head = std::make_unique<TBehavior>("head", &log);
    TBehavior* rawHead = head.get();
    handler->InsertBehavior(std::move(head), a);
    EXPECT_EQ(Chain(), (std::vector<TGWBehavior*>{rawHead, a, rawB, c}));
    EXPECT_EQ(handler->FindBehavior('bbbb'), rawB);
    EXPECT_EQ(handler->FindBehavior('zzzz'), nullptr);

    // Behind a target, through the behaviours' own edit.
    auto d = std::make_unique<TBehavior>("d", &log);
    TBehavior* rawD = d.get();
    // This edit goes through a behaviour and not through the handler, so the owner is set by hand;
    // Chain() expects it on every link. A null result means the behaviour was taken into the
    // chain.
    d->SetOwner(handler.Get());
    EXPECT_EQ(rawHead->InsertAfter(std::move(d), a), nullptr);
    EXPECT_EQ(Chain(), (std::vector<TGWBehavior*>{rawHead, a, rawD, rawB, c}));

    // Removing from the middle and the head hands the behaviour back unlinked.
    std::unique_ptr<TGWBehavior> removed = handler->RemoveBehavior(rawB);
    ASSERT_EQ(removed.get(), rawB);
    EXPECT_EQ(removed->GetOwner(), nullptr);
    EXPECT_EQ(removed->GetNext(), nullptr);
    EXPECT_EQ(removed->GetPrevious(), nullptr);
    // Assigning to removed deletes b, which it held until now, so b no longer counts among the
    // live ones below.
    removed = handler->RemoveBehavior(rawHead);
    ASSERT_EQ(removed.get(), rawHead);
    EXPECT_EQ(Chain(), (std::vector<TGWBehavior*>{a, rawD, c}));

    // One that is not in the chain changes nothing.
    TBehavior stranger("stranger", &log);
    EXPECT_EQ(handler->RemoveBehavior(&stranger), nullptr);
    EXPECT_EQ(a->Remove(&stranger), nullptr);
    // An unknown target makes the insertion hand the behaviour back, and the temporary is deleted
    // at the end of this statement.
    EXPECT_EQ(a->InsertBefore(std::make_unique<TBehavior>("lost", &log), &stranger)->GetID(), kGWNoHandlerID);
    EXPECT_EQ(Chain(), (std::vector<TGWBehavior*>{a, rawD, c}));
    // The handler deletes the rest with itself; the removed ones are the caller's.
    EXPECT_EQ(gLiveBehaviors, 5);
    // The five alive are a, d and c in the chain, head in removed, and stranger. Releasing the
    // handler deletes the first three and leaves two.
    handler.ReleaseAndClear();
    EXPECT_EQ(gLiveBehaviors, 2);
}

TEST_F(GWBehaviorTest, IdleRunsBehavioursBeforeTheHandlerThrottledByEachFrequency)
{
    // Idle passes a behaviour that never idles.
    TBehavior* never = Add("never");
    TBehavior* fast = Add("fast");
    TBehavior* off = Add("off");
    fast->SetIdleFrequency(10);
    off->SetIdleFrequency(10);
    off->SetEnabled(false);
    handler->SetIdleFrequency(30);
    // Due at once before its first idle, then every 10 ticks.
    EXPECT_EQ(fast->GetNextIdleTick(), 1000u);
    EXPECT_EQ(never->GetNextIdleTick(), uint32(kGWNoIdle));
    // A disabled behaviour reports no idle tick even though its frequency is 10.
    EXPECT_EQ(off->GetNextIdleTick(), uint32(kGWNoIdle));

    handler->Idle(kGWIdleThrottled);
    EXPECT_EQ(log, std::vector<std::string>{"fast idle 1"});
    EXPECT_EQ(handler->idles, std::vector<int32>{1});
    EXPECT_EQ(fast->GetNextIdleTick(), 1010u);

    log.clear();
    SetTick(1005);
    handler->Idle(kGWIdleThrottled);
    EXPECT_TRUE(log.empty());
    // The begin phase ignores the throttle and runs at 1005, before the due tick of 1010. It does
    // not push that tick back either, since the throttled call at 1010 still runs.
    handler->Idle(kGWIdleBegin);
    EXPECT_EQ(log, std::vector<std::string>{"fast idle 0"});

    log.clear();
    SetTick(1010);
    // A true answer leaves the due tick where it is, so two throttled calls at 1010 both reach the
    // behaviour. The handler last ran throttled at 1000 with a frequency of 30, so it adds nothing
    // here.
    fast->idleAnswer = true;
    handler->Idle(kGWIdleThrottled);
    handler->Idle(kGWIdleThrottled);
    EXPECT_EQ(log, (std::vector<std::string>{"fast idle 1", "fast idle 1"}));
    EXPECT_EQ(handler->idles, (std::vector<int32>{1, 0}));
}

TEST_F(GWBehaviorTest, ShowToolTipNowHidesTheApplicationsToolTip)
{
    // There is no application yet, and further down there is one without a tool tip task; both
    // calls must simply return.
    handler->ShowToolTipNow(true);
    TQRCountedPtr<TApplication> application;
    application.Adopt(new TApplication);
    handler->ShowToolTipNow(true);
    auto task = std::make_unique<TGWToolTipTask>();
    TGWToolTipTask* tip = task.get();
    // The task belongs to the application, yet the call is made on a handler that was never linked
    // to it, so the task has to be found through the application.
    application->AddBehavior(std::move(task));
    ASSERT_EQ(tip->GetStartTick(), 0u);
    // Hidden with the tick recorded, then without: the tick stays.
    handler->ShowToolTipNow(true);
    const uint32 recorded = tip->GetStartTick();
    EXPECT_NE(recorded, 0u);
    handler->ShowToolTipNow(false);
    EXPECT_EQ(tip->GetStartTick(), recorded);
}

} // namespace
