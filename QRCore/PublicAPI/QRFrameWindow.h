// The program's one real main window, and the hand-over of an event to the current callback.
#pragma once

#include "QRShimTypes.h"

class TQRMessage;

// Null until the frame is made; exactly one is made per process.
extern QRShim::HWND QRFrameWindow;

// Calls the current event callback with the event and the callback's data; nothing when no
// callback is installed.
void QRDeliverEvent(TQRMessage* event);
