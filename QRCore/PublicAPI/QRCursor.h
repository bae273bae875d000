// Mouse cursors chosen by number: a few numbers name the standard cursors, any other a 'CURS'
// resource (16 x 16 image and mask, and a hot spot), converted once into a system cursor and
// kept in a process-wide cache. Also the nesting hide and show of the cursor.
#pragma once

#include "QRCursorDevice.h"
#include "QRRect.h"
#include "QRTypes.h"

constexpr TQRFourCC kQRTypeCursor = 'CURS';

// Image (16 rows of 2 bytes, leftmost pixel in the high bit), mask in the same layout, then
// int16 hot spot y and int16 hot spot x.
constexpr int32 kQRCursorResourceSize = 68;

// Kinds of QRSetCursor; any other kind is a 'CURS' id.
constexpr int32 kQRCursorNoChange = 0;
constexpr int32 kQRCursorIBeam = 1;
constexpr int32 kQRCursorCross = 2;
constexpr int32 kQRCursorPlus = 3;
constexpr int32 kQRCursorWait = 4;
constexpr int32 kQRCursorArrow = -1;

struct TQRCursorPlanes {
    uint8 andPlane[kQRCursorPlaneBytes];
    uint8 xorPlane[kQRCursorPlaneBytes];
    TQRPoint hotSpot;
};

// The system cursor of 'CURS' data: image bit d and mask bit m give AND = !m and XOR = d ^ m
// (black, white, transparent, and inverting where d is set outside the mask); the area beyond
// the 16 x 16 pixels is transparent. False for data shorter than a 'CURS'.
bool QRConvertCursor(const uint8* data, int32 size, TQRCursorPlanes& planes);

class TQRCursorBase {
public:
    explicit TQRCursorBase(int32 id) noexcept : fID(id) {}
    TQRCursorBase(const TQRCursorBase&) = delete;
    TQRCursorBase& operator=(const TQRCursorBase&) = delete;
    virtual ~TQRCursorBase();

    // Makes this the cursor shown.
    virtual void SetCurrent() = 0;
    virtual bool IsValid() const = 0;

    int32 GetID() const noexcept { return fID; }

private:
    int32 fID;
};

class TQRCursor : public TQRCursorBase {
public:
    // Made from 'CURS' id through the resource chain. Without the resource (or with data too
    // short to be one) the cursor has no handle: it is kept, but never shows.
    explicit TQRCursor(int32 id);
    ~TQRCursor() override;

    void SetCurrent() override;
    bool IsValid() const override { return fHandle != nullptr; }

    TQRCursorHandle GetHandle() const noexcept { return fHandle; }

private:
    TQRCursorHandle fHandle = nullptr;
    TQRCursorDevice* fDevice = nullptr; // the device that made the handle
};

void QRInitCursorCache();
// Deletes every cached cursor and the cache.
void QRFreeCursorCache() noexcept;
// None for id 0; otherwise the cached cursor of the id, made and cached on first use (also
// when its resource is missing, so the lookup is not repeated). None when no cursor object
// can be had.
TQRCursor* QRGetCursor(int32 id);
// Kind 0 changes nothing; 1 to 4 and -1 are the standard cursors; any other kind shows the
// cursor QRGetCursor gives, if it has a handle.
void QRSetCursor(int32 kind);

// Only the outermost hide and show reach the device: the cursor is hidden while the counter
// is negative.
void QRHideCursor();
void QRShowCursor();
int32 QRGetCursorHideCount() noexcept;

// Screen coordinates.
void QRSetCursorPos(const TQRPoint& point);
TQRPoint QRGetCursorPos();
