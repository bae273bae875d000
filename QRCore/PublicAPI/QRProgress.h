// The base of every progress reporter: a text, a total and the part of it done so far.
// Subclasses show it; the base shows nothing. A non-zero answer from Show means the user
// cancelled, and it comes back from Begin, Advance, SetDone and Finish.
#pragma once

#include "QRString.h"
#include "QRTypes.h"

class TQRProgress {
public:
    // The first reporter made while none is current becomes the process's current one,
    // until it is destroyed.
    TQRProgress();
    TQRProgress(const TQRProgress&) = delete;
    TQRProgress& operator=(const TQRProgress&) = delete;
    virtual ~TQRProgress();

    // Starts over: the text and total are taken and nothing is done yet.
    virtual int32 Begin(const char* text, uint32 total);
    virtual int32 Advance(uint32 delta);
    // Shows n, never more than the total, and then counts it as done.
    virtual int32 SetDone(uint32 n);
    virtual int32 Finish();
    // The subclass's display of n out of the total; its answer is passed back to the caller.
    virtual int32 Show(uint32 n);

    // The current reporter, or null.
    static TQRProgress* Current() noexcept { return sCurrent; }

    TQRHeapString text;
    uint32 total = 0;
    uint32 done = 0;

private:
    static inline TQRProgress* sCurrent = nullptr;
};
