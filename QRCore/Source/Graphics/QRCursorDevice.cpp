#include "QRCursorDevice.h"

#include "QRCursor.h"
#include "QRSystemServices.h"

namespace {

TQRCursorDevice gPlainDevice;
TQRCursorDevice* gDevice = &gPlainDevice;

} // namespace

TQRCursorDevice::~TQRCursorDevice() = default;

TQRCursorHandle TQRCursorDevice::CreateCursor(const uint8*, const uint8*, TQRPoint)
{
    return nullptr;
}

void TQRCursorDevice::DestroyCursor(TQRCursorHandle) {}

void TQRCursorDevice::SetStandardCursor(TQRStandardCursor) {}

void TQRCursorDevice::SetCursor(TQRCursorHandle) {}

void TQRCursorDevice::ShowCursor(bool) {}

void TQRCursorDevice::SetCursorPosition(TQRPoint) {}

TQRPoint TQRCursorDevice::GetCursorPosition()
{
    TQRPoint point = {0, 0};
    QRSystemServices().GetCursorPosition(point.x, point.y);
    return point;
}

TQRCursorDevice& QRCursorDevice() noexcept
{
    return *gDevice;
}

void QRSetCursorDevice(TQRCursorDevice* device) noexcept
{
    TQRCursorDevice* next = device ? device : &gPlainDevice;
    // Cached cursors hold handles of the device that made them (or none, made while no device
    // could): they go with it, while it is still alive, and the next device makes its own.
    if (next != gDevice)
        QRFreeCursorCache();
    gDevice = next;
}
