/*
 * Runs the event loop, which may be nested, and offers polling helpers for mouse, keys and time.
 * Each turn of QRRunEventLoop hands one deferred message to the callback or, when none waits, lets
 * QRPumpMessage handle a native one. TQRLoopScope installs the callback and modal window for the
 * loop's duration and restores the outer ones after it.
 */
#include "QRRunLoop.h"

#include "QRException.h"
#include "QRFrameWindow.h"
#include "QRPlatformEvent.h"
#include "QRShimInput.h"
#include "QRShimMessages.h"
#include "QRSystemServices.h"

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace QRShim;

TQREventCallbackRecord QREventCallback;
TQRPlatformWindow* QRModalWindow = nullptr;
uint8 QRLoopDepth = 0;
uint8 QRTimerRunning = 0;
// Zero makes QRPumpMessage poll and report idle time; another value makes it wait for a message.
int32 QRPumpMode = 10;
uint32 QRLastMessageTime = 0;
// Owns the messages in it until QRRunEventLoop takes them out.
TQRArray<TQRMessage*> QRDeferredQueue;

namespace {

constexpr uintptr_t kLoopTimer = 1;

// Puts the loop state back however the loop ends.
class TQRLoopScope {
public:
    TQRLoopScope(TQREventCallbackProc callback, void* userData, TQRPlatformWindow* modalWindow)
        : fModalWindow(QRModalWindow), fCallback(QREventCallback)
    {
        ++QRLoopDepth;
        // Only the outermost loop starts the timer. Its messages wake a waiting GetMessage, so the
        // loop gets to look at quit and the deferred queue again.
        if (QRLoopDepth == 1 && !QRTimerRunning)
            QRStartTimer(10);
        QRModalWindow = modalWindow;
        QREventCallback = {callback, userData};
    }
    TQRLoopScope(const TQRLoopScope&) = delete;
    TQRLoopScope& operator=(const TQRLoopScope&) = delete;
    ~TQRLoopScope()
    {
        // Tested before the depth goes down, so a nested loop at depth 2 leaves the timer running
        // for the outer one.
        if (QRLoopDepth == 1) {
            KillTimer(QRFrameWindow, kLoopTimer);
            QRTimerRunning = 0;
        }
        QRModalWindow = fModalWindow;
        QREventCallback = fCallback;
        --QRLoopDepth;
    }

private:
    TQRPlatformWindow* fModalWindow;
    TQREventCallbackRecord fCallback;
};

} // namespace

void QRRunEventLoop(TQREventCallbackProc callback, void* userData, bool* quit, TQRPlatformWindow* modalWindow)
{
    TQRLoopScope scope(callback, userData, modalWindow);
    while (!*quit) {
        if (QRDeferredQueue.GetCount() > 0) {
            // Owned here and off the queue before the callback runs: a loop nested in the callback
            // can't deliver it twice, and it is deleted even if the callback throws.
            std::unique_ptr<TQRMessage> object(QRDeferredQueue[0]);
            QRDeferredQueue.RemoveRange(0, 1);
            callback(object.get(), userData);
        } else {
            QRPumpMessage(callback, userData, quit);
        }
    }
}

void QRPumpMessage(TQREventCallbackProc callback, void* userData, bool* quit)
{
    MSG msg = {};
    if (QRPumpMode != 0) {
        // Zero means WM_QUIT and a negative result an error; both end the loop.
        if (GetMessage(msg, nullptr, 0, 0) <= 0) {
            *quit = true;
            return;
        }
    } else if (!PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
        TQRPlatformEvent idle(MSG{});
        idle.number = kQREventNull;
        callback(&idle, userData);
        return;
    }
    // Set before dispatch, so handlers see the time of their own message.
    QRLastMessageTime = msg.time;
    TranslateMessage(msg);
    DispatchMessage(msg);
}

void QRStartTimer(int32 pumpMode)
{
    if (QRTimerRunning)
        KillTimer(QRFrameWindow, kLoopTimer);
    SetTimer(QRFrameWindow, kLoopTimer, 1);
    QRTimerRunning = 1;
    QRPumpMode = pumpMode;
}

int32 QRGetPumpMode()
{
    return QRPumpMode;
}

// Takes ownership in either case: if the queue can't grow, the object is deleted, so the caller
// must not use it afterwards.
void QRPostDeferred(TQRMessage* object)
{
    try {
        if (QRDeferredQueue.GrowthAmount() == 0)
            QRDeferredQueue.SetGrowByPercent();
        QRDeferredQueue.Append(object);
    } catch (const TQRException&) {
        delete object;
    }
}

// Takes at most one message, keys before mouse, and gives it straight to the current callback
// without dispatching it to a window.
void QRDispatchPendingInput()
{
    MSG msg = {};
    if (!PeekMessage(msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)
        && !PeekMessage(msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
        return;
    TQRPlatformEvent event(msg);
    if (QREventCallback.callback)
        QREventCallback.callback(&event, QREventCallback.userData);
}

void QRFreeDeferredQueue() noexcept
{
    for (uint32 i = 0; i < QRDeferredQueue.GetCount(); ++i)
        delete QRDeferredQueue[i];
    QRDeferredQueue.Free();
}

bool QRMouseButtonDown()
{
    return GetAsyncKeyState(VK_RBUTTON) < 0 || GetAsyncKeyState(VK_LBUTTON) < 0;
}

bool QRStillDown()
{
    MSG msg = {};
    // A left button release still in the queue counts as up, even if a button is down again by
    // now. It stays queued for normal handling.
    return QRMouseButtonDown() && !PeekMessage(msg, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE | PM_NOYIELD);
}

void QRGetMousePosition(TQRPoint& out)
{
    GetCursorPos(out);
}

// Returns true on a change or when the timeout has passed, and false once the buttons are up.
// Position and modifiers are both the values to compare with and the place for new ones; either
// may be null. A timeout of 0 sets no limit.
bool QRWaitMouseMoved(TQRPoint* position, TQRKeyModifiers* modifiers, uint32 timeout, const TQRPoint* tolerance)
{
    uint32 deadline = QRTickCount() + timeout;
    while (QRMouseButtonDown()) {
        bool changed = false;
        if (position) {
            TQRPoint now;
            QRGetMousePosition(now);
            // The tolerance itself is still no movement: with 3, a shift of 3 is ignored and 4
            // counts.
            if (tolerance)
                changed = std::abs(now.x - position->x) > tolerance->x || std::abs(now.y - position->y) > tolerance->y;
            else
                changed = now != *position;
            if (changed)
                *position = now;
        }
        if (modifiers) {
            // The two button bytes are not compared.
            const TQRKeyModifiers& snapshot = QRKeyModifiers();
            const uint8* from = reinterpret_cast<const uint8*>(&snapshot) + 2;
            uint8* to = reinterpret_cast<uint8*>(modifiers) + 2;
            if (std::memcmp(from, to, sizeof(TQRKeyModifiers) - 2) != 0) {
                *modifiers = snapshot;
                changed = true;
            }
        }
        // The signed difference holds when the tick count wraps: with deadline 0x10 and count
        // 0xFFFFFFF8 it is -24, so time remains.
        if (timeout && int32(QRTickCount() - deadline) > 0)
            return true;
        if (changed)
            return true;
    }
    return false;
}

void QRDelayTicks(uint32 ticks)
{
    uint32 start = QRTickCount();
    // Unsigned subtraction survives a wrap: from 0xFFFFFFFE to 3 is 5 ticks.
    while (QRTickCount() - start < ticks)
        Sleep(1);
}
