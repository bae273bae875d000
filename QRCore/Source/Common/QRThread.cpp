/*
 * Runs the program as a single worker, "pr", under a scheduler that hands each turn straight back
 * to it. QRInitThreads builds the scheduler and its Run makes "pr" current; QRYieldThread and
 * QRRunThreads reach that worker through gScheduler and do nothing while it is null. A yield saves
 * the keeper's state, goes through TakeTurn and restores the state before returning to its caller.
 */
#include "QRThread.h"

#include "QRSystemServices.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32 kSchedulerStackSize = 0x2000;

// Incremented before use, so the first thread constructed gets ID 2.
constinit int32 gLastThreadID = 1;
constinit TQRMainThread* gScheduler = nullptr;

} // namespace

TQRThread::TQRThread(const char* name, const void* stack, int32 size) : fStackSize(size)
{
    // A caller's stack cannot be enlarged, so a short one is refused. Without one, a nonzero size
    // is raised to the minimum and 0 is kept as given.
    if (stack && size < kMinStackSize)
        throw TQRException(kErrStackTooSmall);
    if (!stack && size != 0)
        fStackSize = std::max(size, kMinStackSize);
    size_t length = name ? std::min(std::strlen(name), size_t(kMaxNameLength)) : 0;
    std::memcpy(fName, name, length);
    fName[length] = 0;
    fID = ++gLastThreadID;
}

TQRThread::~TQRThread() = default;

void TQRThread::Run()
{
    QRAbstractCall();
}

TQRThreadStateKeeper::~TQRThreadStateKeeper() = default;

TQRWorkerThread::TQRWorkerThread(const char* name, const void* stack, int32 size, TQRThreadEntry entry,
                                 uintptr_t userData, TQRThreadStateKeeper* stateKeeper)
    : TQRThread(name, stack, size), fEntry(entry), fUserData(userData), fStateKeeper(stateKeeper)
{
}

TQRWorkerThread::~TQRWorkerThread()
{
    delete fStateKeeper;
}

void TQRWorkerThread::Run()
{
    if (!fEntry)
        return;
    fStarted = true;
    try {
        fEntry(GetID(), fUserData);
    } catch (const TQRException& error) {
        // These two codes end the thread quietly; an exception of another type leaves Run.
        if (error.GetCode() != kQRNoError && error.GetCode() != kStopCode)
            HandleError(error);
    }
}

void TQRWorkerThread::HandleError(const TQRException&) {}

void TQRWorkerThread::YieldIfDue(uint32 slice)
{
    // An equal tick has not passed yet.
    if (QRTickCount() <= fDeadline)
        return;
    Yield();
    // Counted from after the yield: at tick 100 with a slice of 5 the deadline is 105, so the next
    // yield comes at 106 or later.
    fDeadline = QRTickCount() + slice;
}

void TQRWorkerThread::Yield()
{
    if (fStateKeeper)
        fKeptState = fStateKeeper->Save();
    if (gScheduler)
        gScheduler->TakeTurn();
    if (fStateKeeper) {
        fStateKeeper->Restore(fKeptState);
        fKeptState = 0;
    }
}

TQRMainThread::TQRMainThread() : TQRThread("main", nullptr, kSchedulerStackSize)
{
    gScheduler = nullptr;
    fProgramThread = new TQRWorkerThread("pr", nullptr, 0, nullptr, 0, nullptr);
    // Registered last, so nobody reaches the scheduler through the global before fProgramThread
    // exists.
    gScheduler = this;
}

TQRMainThread::~TQRMainThread()
{
    if (gScheduler == this)
        gScheduler = nullptr;
    delete fProgramThread;
}

void TQRMainThread::Run()
{
    fCurrent = fProgramThread;
}

void TQRMainThread::TakeTurn()
{
    fOthersDeadline = QRTickCount() + 1;
    // Nothing else is ready, so the turn goes straight back to "pr".
    fCurrent = fProgramThread;
}

void QRInitThreads()
{
    if (gScheduler)
        return;
    TQRMainThread* scheduler = new TQRMainThread;
    scheduler->Run();
}

TQRMainThread* QRGetMainThread() noexcept
{
    return gScheduler;
}

bool QRAnyThreadsReady() noexcept
{
    return gScheduler && gScheduler->AnyReady();
}

void QRYieldThread()
{
    if (gScheduler && gScheduler->GetCurrent())
        gScheduler->GetCurrent()->Yield();
}

void QRRunThreads(uint32 slice)
{
    if (gScheduler && gScheduler->GetCurrent())
        gScheduler->GetCurrent()->YieldIfDue(slice);
}
