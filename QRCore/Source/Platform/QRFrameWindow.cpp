#include "QRFrameWindow.h"

#include "QRRunLoop.h"

QRShim::HWND QRFrameWindow = nullptr;

void QRDeliverEvent(TQRMessage* event)
{
    if (QREventCallback.callback)
        QREventCallback.callback(event, QREventCallback.userData);
}
