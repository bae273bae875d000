#include "QRCursorDevice.h"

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
    gDevice = device ? device : &gPlainDevice;
}
