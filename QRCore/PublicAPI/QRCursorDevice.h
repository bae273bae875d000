// What the cursor functions need of the platform: making monochrome cursors, the standard
// cursors, showing and hiding, and the mouse position. The platform layer installs its own;
// without one no cursor is ever made and the position comes from the system services.
#pragma once

#include "QRRect.h"
#include "QRTypes.h"

// A cursor made by the device; null is none.
using TQRCursorHandle = void*;

enum class TQRStandardCursor : int32 {
    kArrow,
    kIBeam,
    kCross,
    kWait,
};

// The system cursor's size, and the bytes of one of its planes (4 bytes a row, leftmost
// pixel in the high bit of the first byte).
constexpr int32 kQRSystemCursorSize = 32;
constexpr int32 kQRCursorPlaneBytes = kQRSystemCursorSize * kQRSystemCursorSize / 8;

class TQRCursorDevice {
public:
    TQRCursorDevice() = default;
    TQRCursorDevice(const TQRCursorDevice&) = delete;
    TQRCursorDevice& operator=(const TQRCursorDevice&) = delete;
    virtual ~TQRCursorDevice();

    // A 32 x 32 cursor from its planes: AND 1 keeps the screen pixel, then XOR 1 inverts it
    // (AND 0 and XOR 0 black, AND 0 and XOR 1 white). The hot spot is the resource's; a
    // device that cannot place it outside its bitmap clamps it. Null when none can be made.
    virtual TQRCursorHandle CreateCursor(const uint8* andPlane, const uint8* xorPlane, TQRPoint hotSpot);
    virtual void DestroyCursor(TQRCursorHandle cursor);
    virtual void SetStandardCursor(TQRStandardCursor kind);
    virtual void SetCursor(TQRCursorHandle cursor);
    virtual void ShowCursor(bool visible);
    // Screen coordinates.
    virtual void SetCursorPosition(TQRPoint point);
    virtual TQRPoint GetCursorPosition();
};

// The installed device, the plain one until the platform layer installs its own.
TQRCursorDevice& QRCursorDevice() noexcept;
// The caller keeps ownership; null puts the plain device back. A change of device empties the
// cursor cache, while the old device is still there to destroy its handles.
void QRSetCursorDevice(TQRCursorDevice* device) noexcept;
