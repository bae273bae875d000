// Tick timers: the program's own timers, run from the application's idle step. Intervals and
// due times are ticks (QRTickCount).
#pragma once

#include "QRArray.h"

class TQRTimer;

// Answers true to keep the timer; false hands it to the run, which deletes it after the pass.
using TQRTimerCallback = bool (*)(TQRTimer* timer, void* userData);

class TQRTimer {
public:
    // Registers the timer, first due an interval from now.
    TQRTimer(uint32 interval, TQRTimerCallback callback, void* userData);
    TQRTimer(const TQRTimer&) = delete;
    TQRTimer& operator=(const TQRTimer&) = delete;
    // Unregisters it.
    ~TQRTimer();

    // Due when now is past nextDue: the timer is made due an interval later, then the callback
    // runs (its answer is the result; true without one). The callback may destroy the timer.
    bool Check(uint32 now);

    uint32 interval;
    uint32 nextDue;
    TQRTimerCallback callback;
    void* userData;
};

// The live timers; made with the first, destroyed with the last.
extern TQRArray<TQRTimer*>* QRTimerList;
// The smallest interval of the live timers, never more than 10.
extern uint32 QRTimerShortestInterval;
// The smallest nextDue of the live timers; 0xFFFFFFFF without one due.
extern uint32 QRTimerNextDue;
// Set when QRTimerShortestInterval changed; the idle step clears it.
extern uint8 QRTimerIntervalChanged;

bool QRHasTimers();
// Runs the timers that are due, over the list as the pass starts: a timer made meanwhile
// waits for the next pass, one destroyed meanwhile is skipped.
void QRRunTimers();
