// The run loop, the only place where the program waits, with its deferred queue and the
// polling functions that trackers use while a button is held. Times are ticks of 16 ms.
#pragma once

#include "QRArray.h"
#include "QRShimTypes.h"

class TQRMessage;
class TQRPlatformWindow;
struct TQRKeyModifiers;

// The event is a platform event or another message.
using TQREventCallbackProc = void (*)(TQRMessage* event, void* userData);

struct TQREventCallbackRecord {
    TQREventCallbackProc callback = nullptr;
    void* userData = nullptr;
};

// Loop state.
extern TQREventCallbackRecord QREventCallback;
// The window a loop runs modally for: clicks into other windows are refused.
extern TQRPlatformWindow* QRModalWindow;
extern uint8 QRLoopDepth;
// Timer 1 is set on the frame window.
extern uint8 QRTimerRunning;
// 0 polls for messages; anything else blocks in the system wait.
extern int32 QRPumpMode;
// Milliseconds of the last message taken from the queue.
extern uint32 QRLastMessageTime;
// Owned objects, first in first out; each is deleted right after a callback had it.
extern TQRArray<TQRMessage*> QRDeferredQueue;

// Runs until the flag is true; nests. The outermost loop keeps timer 1 running.
void QRRunEventLoop(TQREventCallbackProc callback, void* userData, bool* quit, TQRPlatformWindow* modalWindow);
// Takes one message and dispatches it; in poll mode hands an idle event to the callback
// when none waits.
void QRPumpMessage(TQREventCallbackProc callback, void* userData, bool* quit);
// (Re)starts timer 1 at 1 ms on the frame window.
void QRStartTimer(int32 pumpMode);
int32 QRGetPumpMode();
// The queue takes ownership; on exhaustion the object is deleted unqueued.
void QRPostDeferred(TQRMessage* object);
// Hands one waiting key message, else one mouse message, straight to the current callback,
// past the window procedures: long operations let the user interrupt them with it.
void QRDispatchPendingInput();
void QRFreeDeferredQueue() noexcept;

// The right, else the left button by the asynchronous key state.
bool QRMouseButtonDown();
// A button is down and no left button-up waits in the queue.
bool QRStillDown();
// Screen coordinates.
void QRGetMousePosition(TQRPoint& out);
// While a button is down: true when the position moved beyond the tolerance (any move
// without one), a modifier other than the buttons changed, or the time-out passed; the
// position and the modifiers are updated. False once the button is up.
bool QRWaitMouseMoved(TQRPoint* position, TQRKeyModifiers* modifiers, uint32 timeout, const TQRPoint* tolerance);
// Waits without handling messages; pending drawing is presented.
void QRDelayTicks(uint32 ticks);
