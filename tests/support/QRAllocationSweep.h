// Runs an operation once for every allocation it makes, with that allocation failing (and,
// when asked, every one after it), until a run makes no more allocations than the failing one.
#pragma once

#include "QRException.h"
#include "QRMemMgr.h"

#include <gtest/gtest.h>

// prepare() runs before each attempt with allocations working; run() with allocation n
// failing, and may throw only the out-of-memory exception; check(complete) after it, again
// with allocations working, complete telling that no allocation failed. Answers the number of
// attempts.
template <class TPrepare, class TRun, class TCheck>
uint32 QRSweepAllocationFailures(bool alsoEveryLater, TPrepare prepare, TRun run, TCheck check)
{
    uint32 attempts = 0;
    for (bool every : {false, true}) {
        if (every && !alsoEveryLater)
            break;
        for (uint32 n = 1;; ++n, ++attempts) {
            SCOPED_TRACE(testing::Message() << "allocation " << n << (every ? " and every one after it" : ""));
            prepare();
            int32 thrown = 0;
            QRMemMgr::FailAllocation(n, every);
            try {
                run();
            } catch (const TQRException& e) {
                thrown = e.GetCode();
            }
            const bool complete = !QRMemMgr::AllocationFailed();
            QRMemMgr::FailAllocation(0);
            EXPECT_TRUE(thrown == kQRNoError || thrown == kQRErrNoMemory) << thrown;
            check(complete);
            if (complete || testing::Test::HasFailure())
                break;
        }
    }
    return attempts;
}
