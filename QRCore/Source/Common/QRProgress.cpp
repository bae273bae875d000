/*
 * Tracks how much of a total is done and passes each step to Show, whose answer goes back to the
 * caller; the first live object becomes sCurrent.
 */
#include "QRProgress.h"

#include <algorithm>

TQRProgress::TQRProgress()
{
    if (sCurrent == nullptr)
        sCurrent = this;
}

TQRProgress::~TQRProgress()
{
    if (sCurrent == this)
        sCurrent = nullptr;
}

int32 TQRProgress::Begin(const char* newText, uint32 newTotal)
{
    text.AssignCString(newText);
    total = newTotal;
    done = 0;
    return Show(0);
}

int32 TQRProgress::Advance(uint32 delta)
{
    return SetDone(done + delta);
}

int32 TQRProgress::SetDone(uint32 n)
{
    n = std::min(n, total);
    // During Show, done still holds the previous value.
    const int32 answer = Show(n);
    done = n;
    return answer;
}

int32 TQRProgress::Finish()
{
    return SetDone(total);
}

int32 TQRProgress::Show(uint32)
{
    return 0;
}
