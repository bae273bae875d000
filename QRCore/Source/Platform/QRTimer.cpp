/*
 * Runs callbacks at intervals whenever QRRunTimers is called. A timer enters a shared list in its
 * constructor; QRRunTimers checks a copy of that list and deletes the timers whose callback
 * returned false. The shared earliest due time lets a call with nothing due return at once.
 * RunningPasses lets a destructor blank its pointer in the passes still under way, nested ones
 * included.
 */
#include "QRTimer.h"

#include "QRException.h"
#include "QRSystemServices.h"

#include <vector>

TQRArray<TQRTimer*>* QRTimerList = nullptr;
// The shortest interval in the list, but at most 10: timers of 4 and 50 give 4, a single one of 50
// gives 10.
uint32 QRTimerShortestInterval = 10;
uint32 QRTimerNextDue = 0xFFFFFFFFu;
uint8 QRTimerIntervalChanged = 0;

namespace {

constexpr uint32 kLongestShortestInterval = 10;

// The lists of the passes running now, innermost last: a timer destroyed by a callback
// leaves them all.
std::vector<std::vector<TQRTimer*>*>& RunningPasses()
{
    static std::vector<std::vector<TQRTimer*>*> passes;
    return passes;
}

// Registers both lists of a pass for its lifetime. Passes nest strictly, so the last two entries
// are its own when it ends, also when a callback throws.
class TQRRunningPass {
public:
    TQRRunningPass(std::vector<TQRTimer*>& timers, std::vector<TQRTimer*>& done)
    {
        RunningPasses().push_back(&timers);
        RunningPasses().push_back(&done);
    }
    TQRRunningPass(const TQRRunningPass&) = delete;
    TQRRunningPass& operator=(const TQRRunningPass&) = delete;
    ~TQRRunningPass() { RunningPasses().resize(RunningPasses().size() - 2); }
};

} // namespace

TQRTimer::TQRTimer(uint32 intervalTicks, TQRTimerCallback callbackProc, void* data)
    : interval(intervalTicks), nextDue(QRTickCount() + intervalTicks), callback(callbackProc), userData(data)
{
    // Without memory the timer stays unregistered.
    try {
        if (!QRTimerList) {
            QRTimerList = new TQRArray<TQRTimer*>;
            QRTimerList->SetGrowByPercent();
        }
        QRTimerList->Append(this);
    } catch (const TQRException&) {
        return;
    }
    if (nextDue < QRTimerNextDue)
        QRTimerNextDue = nextDue;
    if (interval < QRTimerShortestInterval) {
        QRTimerShortestInterval = interval;
        QRTimerIntervalChanged = 1;
    }
}

TQRTimer::~TQRTimer()
{
    for (std::vector<TQRTimer*>* pass : RunningPasses())
        for (TQRTimer*& t : *pass)
            if (t == this)
                t = nullptr;
    if (!QRTimerList)
        return;
    bool found = false;
    uint32 shortest = kLongestShortestInterval;
    uint32 nextDueOfRest = 0xFFFFFFFFu;
    for (uint32 i = 0; i < QRTimerList->GetCount();) {
        TQRTimer* t = (*QRTimerList)[i];
        if (t == this && !found) {
            found = true;
            QRTimerList->RemoveRange(i, 1);
            continue;
        }
        if (t->interval < shortest)
            shortest = t->interval;
        if (t->nextDue < nextDueOfRest)
            nextDueOfRest = t->nextDue;
        ++i;
    }
    // A timer that never got into the list leaves the shared times alone.
    if (!found)
        return;
    if (shortest != QRTimerShortestInterval) {
        QRTimerShortestInterval = shortest;
        QRTimerIntervalChanged = 1;
    }
    if (QRTimerList->GetCount() == 0) {
        delete QRTimerList;
        QRTimerList = nullptr;
    } else if (nextDue == QRTimerNextDue) {
        QRTimerNextDue = nextDueOfRest;
    }
}

bool TQRTimer::Check(uint32 now)
{
    // Due again before the callback runs, so that a nested pass does not run it twice. The
    // callback may destroy the timer: nothing of it is read afterwards.
    const bool due = now > nextDue;
    // Counted from now and not from the old due time: with interval 10, due at 100 and checked at
    // 125, the next is 135, so missed turns are not made up.
    if (due)
        nextDue = now + interval;
    if (nextDue < QRTimerNextDue)
        QRTimerNextDue = nextDue;
    if (due && callback)
        return callback(this, userData);
    return true;
}

bool QRHasTimers()
{
    return QRTimerList && QRTimerList->GetCount() > 0;
}

void QRRunTimers()
{
    if (!QRTimerList)
        return;
    uint32 now = QRTickCount();
    // Due means strictly later, here as in Check: a timer due at 100 runs from tick 101 on.
    if (now <= QRTimerNextDue)
        return;
    // Starts at the highest value, so the checks below, and timers made by callbacks, lower it to
    // the earliest due time.
    QRTimerNextDue = 0xFFFFFFFFu;
    // A copy, because callbacks may add or destroy timers and so change or free the list. Timers
    // added now wait for a later pass.
    std::vector<TQRTimer*> pass(QRTimerList->GetStorage(), QRTimerList->GetStorage() + QRTimerList->GetCount());
    std::vector<TQRTimer*> done;
    {
        TQRRunningPass running(pass, done);
        for (size_t i = 0; i < pass.size(); ++i) {
            if (!pass[i])
                continue;
            const bool keep = pass[i]->Check(now);
            // A timer destroyed by its callback has left its slot; a living one may have been
            // re-armed by it.
            if (!pass[i])
                continue;
            if (pass[i]->nextDue < QRTimerNextDue)
                QRTimerNextDue = pass[i]->nextDue;
            if (!keep)
                done.push_back(pass[i]);
        }
    }
    // A callback that returns false gives its timer up to this delete, so such a timer must have
    // come from new.
    for (TQRTimer* t : done)
        delete t;
}
