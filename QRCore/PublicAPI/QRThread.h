// Cooperative threads. The whole program runs on one operating-system thread: the scheduler
// "main" hands out turns and the program's own code runs as the thread "pr". No operation
// ever makes another thread ready, so only "pr" runs and no stack is ever switched: a yield
// is the scheduler's bookkeeping for one turn, and it returns to "pr" at once.
#pragma once

#include "QRException.h"
#include "QRTypes.h"

class TQRThread {
public:
    static constexpr int32 kMinStackSize = 0xC000;
    static constexpr int32 kMaxNameLength = 66;
    // Thrown when a given stack is smaller than kMinStackSize.
    static constexpr int32 kErrStackTooSmall = -6;

    // With a stack of the caller's, size must be at least kMinStackSize. Without one, size 0
    // means the running stack and any other size asks for at least kMinStackSize bytes. Only
    // the size is kept: no thread but the running one ever runs. The name is cut to
    // kMaxNameLength characters.
    TQRThread(const char* name, const void* stack, int32 size);
    TQRThread(const TQRThread&) = delete;
    TQRThread& operator=(const TQRThread&) = delete;
    virtual ~TQRThread();

    // The thread's body; the base has none (throws 0x80010003).
    virtual void Run();

    // Process-wide, from 2 up in the order the threads were made.
    int32 GetID() const noexcept { return fID; }
    const char* GetName() const noexcept { return fName; }
    int32 GetStackSize() const noexcept { return fStackSize; }

private:
    int32 fID;
    int32 fStackSize;
    char fName[kMaxNameLength + 1];
};

// Per-thread state of the thread's own, saved before a switch and restored after it.
class TQRThreadStateKeeper {
public:
    TQRThreadStateKeeper() = default;
    TQRThreadStateKeeper(const TQRThreadStateKeeper&) = delete;
    TQRThreadStateKeeper& operator=(const TQRThreadStateKeeper&) = delete;
    virtual ~TQRThreadStateKeeper();
    virtual int32 Save() = 0;
    virtual void Restore(int32 word) = 0;
};

using TQRThreadEntry = void (*)(int32 threadID, uintptr_t userData);

// A thread that runs an entry function.
class TQRWorkerThread : public TQRThread {
public:
    // The thread takes ownership of the state keeper; entry and keeper may be null.
    TQRWorkerThread(const char* name, const void* stack, int32 size, TQRThreadEntry entry, uintptr_t userData,
                    TQRThreadStateKeeper* stateKeeper);
    ~TQRWorkerThread() override;

    // Calls the entry function, if any. An exception never leaves it: codes 0 and 0x666 (a
    // stop) end the body quietly, any other goes to HandleError.
    void Run() override;

    // Gives the other threads a turn unless the deadline has not yet passed; afterwards the
    // deadline is slice ticks ahead.
    void YieldIfDue(uint32 slice);
    // Gives the other threads a turn now; the deadline stays.
    void Yield();

    uint32 GetDeadline() const noexcept { return fDeadline; }
    bool HasStarted() const noexcept { return fStarted; }

protected:
    // Errors of the entry function other than a stop; nothing is done with them here.
    virtual void HandleError(const TQRException& error);

private:
    static constexpr int32 kStopCode = 0x666;

    uint32 fDeadline = 0;
    TQRThreadEntry fEntry;
    uintptr_t fUserData;
    TQRThreadStateKeeper* fStateKeeper;
    int32 fKeptState = 0;
    bool fStarted = false;
};

// The scheduler.
class TQRMainThread final : public TQRThread {
public:
    // Makes the program's thread "pr" on the running stack; then becomes the scheduler.
    TQRMainThread();
    ~TQRMainThread() override;

    // Starts scheduling: the first turn goes to "pr".
    void Run() override;
    // No operation makes a thread ready, so none ever is.
    bool AnyReady() const noexcept { return false; }
    // The scheduler's turn when the running thread yields: the ready threads may run until
    // one tick has passed, then "pr" runs again.
    void TakeTurn();

    // The thread the scheduler last handed the turn to; null while the scheduler runs.
    TQRWorkerThread* GetCurrent() const noexcept { return fCurrent; }
    TQRWorkerThread* GetProgramThread() const noexcept { return fProgramThread; }
    uint32 GetOthersDeadline() const noexcept { return fOthersDeadline; }

private:
    uint32 fOthersDeadline = 0;
    TQRWorkerThread* fCurrent = nullptr;
    TQRWorkerThread* fProgramThread;
};

// Once, early in the program's start: makes the scheduler and starts it.
void QRInitThreads();
// The scheduler; null before QRInitThreads.
TQRMainThread* QRGetMainThread() noexcept;
// Before QRInitThreads these answer false and return at once.
bool QRAnyThreadsReady() noexcept;
void QRYieldThread();
void QRRunThreads(uint32 slice);
