/*
 * Runs the cooperative scheduler on a clock set by hand, so that deadlines come out as exact
 * numbers. The fixture installs the clock for one test at a time, but the scheduler, once made,
 * stays for the tests that follow. They therefore call QRInitThreads again, which keeps the
 * existing one, and measure from the deadline the program thread has by then. Two recording
 * subclasses make a worker's turns and handled errors visible to the tests.
 */
#include "QRSystemServices.h"
#include "QRThread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TTickClock : public TQRSystemServices {
public:
    uint64 milliseconds = 0;
    uint64 GetMilliseconds() override { return milliseconds; }
    // A tick is 16 milliseconds, so tick 10 is stored as 160. Widening before the shift keeps the
    // top four bits of a large tick.
    void SetTick(uint32 tick) { milliseconds = uint64(tick) << 4; }
};

class QRThreadTest : public testing::Test {
protected:
    void SetUp() override { QRSetSystemServices(&fClock); }
    // fClock is a member of the fixture, so its address must be withdrawn before the fixture is
    // destroyed.
    void TearDown() override { QRSetSystemServices(nullptr); }
    TTickClock fClock;
};

// Kept first in this file, the only one that makes threads: nothing has made the scheduler yet.
TEST_F(QRThreadTest, CallsBeforeTheSchedulerExistsReturnAtOnce)
{
    // Asserted, because with a scheduler already made, as in a shuffled or repeated run, the calls
    // below would test something else.
    ASSERT_EQ(QRGetMainThread(), nullptr);
    EXPECT_FALSE(QRAnyThreadsReady());
    QRYieldThread();
    QRRunThreads(15);
    EXPECT_EQ(QRGetMainThread(), nullptr);
}

TEST_F(QRThreadTest, InitMakesMainAndTheProgramThread)
{
    QRInitThreads();
    TQRMainThread* scheduler = QRGetMainThread();
    ASSERT_NE(scheduler, nullptr);
    TQRWorkerThread* program = scheduler->GetProgramThread();
    EXPECT_FALSE(QRAnyThreadsReady());
    EXPECT_EQ(scheduler->GetCurrent(), program);
    EXPECT_EQ(scheduler->GetOthersDeadline(), 0u);
    EXPECT_STREQ(scheduler->GetName(), "main");
    EXPECT_EQ(scheduler->GetID(), 2);
    EXPECT_EQ(scheduler->GetStackSize(), 0xC000);
    EXPECT_STREQ(program->GetName(), "pr");
    EXPECT_EQ(program->GetID(), 3);
    EXPECT_EQ(program->GetStackSize(), 0);
    QRInitThreads();
    EXPECT_EQ(QRGetMainThread(), scheduler);
}

TEST_F(QRThreadTest, RunThreadsWaitsUntilTheDeadlineHasPassed)
{
    QRInitThreads();
    TQRMainThread* scheduler = QRGetMainThread();
    TQRWorkerThread* program = scheduler->GetProgramThread();
    uint32 start = program->GetDeadline() + 100;
    fClock.SetTick(start);
    QRRunThreads(15);
    EXPECT_EQ(scheduler->GetOthersDeadline(), start + 1);
    EXPECT_EQ(program->GetDeadline(), start + 15);

    // An equal tick has not passed: no turn for the others.
    fClock.SetTick(start + 15);
    QRRunThreads(15);
    EXPECT_EQ(scheduler->GetOthersDeadline(), start + 1);
    EXPECT_EQ(program->GetDeadline(), start + 15);

    // One tick later the turn is given. The others get until start + 16 + 1, and the program's new
    // deadline is start + 16 + 15, counted from now and not from the old deadline.
    fClock.SetTick(start + 16);
    QRRunThreads(15);
    EXPECT_EQ(scheduler->GetOthersDeadline(), start + 17);
    EXPECT_EQ(program->GetDeadline(), start + 31);
    EXPECT_EQ(scheduler->GetCurrent(), program);
}

TEST_F(QRThreadTest, YieldGivesTheOthersOneTickAndKeepsTheDeadline)
{
    QRInitThreads();
    TQRMainThread* scheduler = QRGetMainThread();
    TQRWorkerThread* program = scheduler->GetProgramThread();
    uint32 deadline = program->GetDeadline();
    // The deadline is 500 ticks past, yet yielding leaves it alone and moves only the others'
    // deadline, to now + 1.
    fClock.SetTick(deadline + 500);
    QRYieldThread();
    EXPECT_EQ(scheduler->GetOthersDeadline(), deadline + 501);
    EXPECT_EQ(program->GetDeadline(), deadline);
    EXPECT_EQ(scheduler->GetCurrent(), program);
}

TEST_F(QRThreadTest, StacksAndNames)
{
    // A supplied stack below 0xC000 bytes is refused. With a null stack, a smaller size such as
    // 0x2000 is raised to 0xC000 and a larger one is kept.
    static char stack[0xC000];
    TQRThread accepted("given", stack, 0xC000);
    EXPECT_EQ(accepted.GetStackSize(), 0xC000);
    try {
        TQRThread refused("small", stack, 0xBFFF);
        FAIL() << "a stack of 0xBFFF bytes was accepted";
    } catch (const TQRException& error) {
        EXPECT_EQ(error.GetCode(), -6);
        EXPECT_EQ(error.GetData(), 0u);
        EXPECT_EQ(error.GetLine(), 0);
    }
    // The refused thread took no id.
    TQRThread grown("grown", nullptr, 0x2000);
    EXPECT_EQ(grown.GetID(), accepted.GetID() + 1);
    EXPECT_EQ(grown.GetStackSize(), 0xC000);
    TQRThread large("large", nullptr, 0x20000);
    EXPECT_EQ(large.GetStackSize(), 0x20000);

    // 66 characters is the longest name kept; the 69-character one loses its last three.
    std::string name66(66, 'n');
    TQRThread fits(name66.c_str(), nullptr, 0);
    EXPECT_EQ(fits.GetName(), name66);
    TQRThread cut((name66 + "xyz").c_str(), nullptr, 0);
    EXPECT_EQ(cut.GetName(), name66);
    EXPECT_THROW(accepted.Run(), TQRException);
}

// Writes to a log the test owns, even from its destructor, so the log must outlive it. The 42 from
// Save has to come back in Restore.
class TRecordingKeeper : public TQRThreadStateKeeper {
public:
    explicit TRecordingKeeper(std::vector<std::string>& log) : fLog(log) {}
    ~TRecordingKeeper() override { fLog.push_back("deleted"); }
    int32 Save() override
    {
        fLog.push_back("save");
        return 42;
    }
    void Restore(int32 word) override { fLog.push_back("restore " + std::to_string(word)); }

private:
    std::vector<std::string>& fLog;
};

class TErrorRecordingThread : public TQRWorkerThread {
public:
    using TQRWorkerThread::TQRWorkerThread;
    std::vector<int32> errors;

protected:
    void HandleError(const TQRException& error) override { errors.push_back(error.GetCode()); }
};

TEST_F(QRThreadTest, WorkerRunsItsEntryAndKeepsItsExceptions)
{
    static int32 seenID;
    static uintptr_t seenData;
    struct TCase {
        int32 code;
        bool reported;
    };
    // Codes 0 and 0x666 end the worker silently and kQRErrIO reaches HandleError. None of them
    // leaves Run.
    for (TCase c : {TCase{0, false}, TCase{0x666, false}, TCase{kQRErrIO, true}}) {
        TErrorRecordingThread thread("worker", nullptr, 0,
                                     [](int32 id, uintptr_t data) {
                                         seenID = id;
                                         seenData = data;
                                         // The code went in through uint32, so a negative one was
                                         // not sign-extended to 64 bits and narrows back to the
                                         // same value here.
                                         throw TQRException(int32(data));
                                     },
                                     uintptr_t(uint32(c.code)), nullptr);
        EXPECT_FALSE(thread.HasStarted());
        EXPECT_NO_THROW(thread.Run());
        EXPECT_TRUE(thread.HasStarted());
        EXPECT_EQ(seenID, thread.GetID());
        EXPECT_EQ(seenData, uintptr_t(uint32(c.code)));
        EXPECT_EQ(thread.errors, c.reported ? std::vector<int32>{c.code} : std::vector<int32>{}) << c.code;
    }
    TQRWorkerThread idle("idle", nullptr, 0, nullptr, 0, nullptr);
    idle.Run();
    EXPECT_FALSE(idle.HasStarted());
}

TEST_F(QRThreadTest, StateKeeperIsSavedAroundEveryTurn)
{
    QRInitThreads();
    std::vector<std::string> log;
    {
        // The thread deletes its keeper, and the scope makes that happen before the log is
        // compared.
        TQRWorkerThread thread("keeper", nullptr, 0, nullptr, 0, new TRecordingKeeper(log));
        fClock.SetTick(10);
        thread.Yield();
        // At tick 10 this turn is due and sets the deadline to 10 + 5 = 15. The next call finds 15
        // not yet passed and gives no turn, hence two save and restore pairs for three calls.
        thread.YieldIfDue(5);
        EXPECT_EQ(thread.GetDeadline(), 15u);
        thread.YieldIfDue(5);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"save", "restore 42", "save", "restore 42", "deleted"}));
}

} // namespace
