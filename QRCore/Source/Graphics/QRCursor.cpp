/*
 * Turns 16 x 16 cursor resources into device cursors, caches them by id and passes the current
 * shape, visibility and position to the cursor device. QRSetCursor sends the standard kinds
 * straight to the device; other kinds go through QRGetCursor, which builds a TQRCursor on first
 * use and keeps it. The cache owns its cursors, so callers must not delete them or hold them past
 * QRFreeCursorCache.
 */
#include "QRCursor.h"

#include "QRArray.h"
#include "QRException.h"
#include "QRResource.h"
#include "QRResourceChain.h"

#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr int32 kSourceSize = 16;
constexpr int32 kSourceRowBytes = kSourceSize / 8;
constexpr int32 kPlaneRowBytes = kQRSystemCursorSize / 8;
// The 16 rows of 2 bytes make 32 bytes of image, then 32 of mask, so the hot spot starts at byte
// 64.
constexpr int32 kMaskOffset = kSourceSize * kSourceRowBytes;
constexpr int32 kHotSpotOffset = 2 * kMaskOffset;

TQRArray<TQRCursor*>* gCursorCache = nullptr;
int32 gHideCount = 0;

int16 ReadInt16(const uint8* p)
{
    return int16(uint16(p[0] << 8 | p[1]));
}

} // namespace

bool QRConvertCursor(const uint8* data, int32 size, TQRCursorPlanes& planes)
{
    if (!data || size < kQRCursorResourceSize)
        return false;
    // Everything outside the 16 x 16 area is transparent: AND 1, XOR 0.
    std::memset(planes.andPlane, 0xFF, sizeof planes.andPlane);
    std::memset(planes.xorPlane, 0, sizeof planes.xorPlane);
    for (int32 row = 0; row < kSourceSize; ++row) {
        for (int32 b = 0; b < kSourceRowBytes; ++b) {
            const uint8 image = data[row * kSourceRowBytes + b];
            const uint8 mask = data[kMaskOffset + row * kSourceRowBytes + b];
            // Mask 1 gives AND 0 and the inverse of the image as XOR; mask 0 gives AND 1 and the
            // image itself as XOR. Image 0xC0 with mask 0xF0 yields AND 0x0F and XOR 0x30.
            planes.andPlane[row * kPlaneRowBytes + b] = uint8(~mask);
            planes.xorPlane[row * kPlaneRowBytes + b] = uint8(image ^ mask);
        }
    }
    // The resource stores y before x.
    planes.hotSpot.y = ReadInt16(data + kHotSpotOffset);
    planes.hotSpot.x = ReadInt16(data + kHotSpotOffset + 2);
    return true;
}

TQRCursorBase::~TQRCursorBase() = default;

TQRCursor::TQRCursor(int32 id) : TQRCursorBase(id)
{
    // Ids that do not fit a resource id name no resource.
    if (id < std::numeric_limits<int16>::min() || id > std::numeric_limits<int16>::max())
        return;
    TQRResource* resource = nullptr;
    if (QRGetResource(kQRTypeCursor, int16(id), &resource, true) != kQRNoError || !resource)
        return;
    TQRCursorPlanes planes;
    if (QRConvertCursor(resource->data, resource->size, planes)) {
        fDevice = &QRCursorDevice();
        fHandle = fDevice->CreateCursor(planes.andPlane, planes.xorPlane, planes.hotSpot);
    }
    resource->Release();
}

TQRCursor::~TQRCursor()
{
    // The handle goes back to the device that made it, which must still be alive.
    if (fHandle)
        fDevice->DestroyCursor(fHandle);
}

void TQRCursor::SetCurrent()
{
    if (fHandle)
        QRCursorDevice().SetCursor(fHandle);
}

void QRInitCursorCache()
{
    if (gCursorCache)
        return;
    auto* cache = new TQRArray<TQRCursor*>;
    cache->SetGrowByPercent();
    gCursorCache = cache;
}

void QRFreeCursorCache() noexcept
{
    if (!gCursorCache)
        return;
    for (uint32 i = 0; i < gCursorCache->GetCount(); ++i)
        delete (*gCursorCache)[i];
    delete gCursorCache;
    gCursorCache = nullptr;
}

TQRCursor* QRGetCursor(int32 id)
{
    if (id == 0)
        return nullptr;
    try {
        QRInitCursorCache();
        for (uint32 i = 0; i < gCursorCache->GetCount(); ++i) {
            if ((*gCursorCache)[i]->GetID() == id)
                return (*gCursorCache)[i];
        }
        // The cursor is cached even if it got no handle, so a missing resource is not looked up
        // again until the cache is freed. The unique_ptr deletes the cursor if Append fails or
        // throws.
        std::unique_ptr<TQRCursor> cursor(new TQRCursor(id));
        if (!gCursorCache->Append(cursor.get()))
            return nullptr;
        return cursor.release();
    } catch (const TQRException&) {
        return nullptr;
    }
}

void QRSetCursor(int32 kind)
{
    switch (kind) {
    case kQRCursorNoChange: return;
    case kQRCursorIBeam: QRCursorDevice().SetStandardCursor(TQRStandardCursor::kIBeam); return;
    case kQRCursorCross:
    case kQRCursorPlus: QRCursorDevice().SetStandardCursor(TQRStandardCursor::kCross); return;
    case kQRCursorWait: QRCursorDevice().SetStandardCursor(TQRStandardCursor::kWait); return;
    case kQRCursorArrow: QRCursorDevice().SetStandardCursor(TQRStandardCursor::kArrow); return;
    default:
        if (TQRCursor* cursor = QRGetCursor(kind))
            cursor->SetCurrent();
        return;
    }
}

void QRHideCursor()
{
    // Each hide counts down: from 0, two hides give -2 but reach the device once, and it takes two
    // shows to come back to 0 and reveal the cursor.
    if (gHideCount == 0)
        QRCursorDevice().ShowCursor(false);
    --gHideCount;
}

void QRShowCursor()
{
    ++gHideCount;
    if (gHideCount == 0)
        QRCursorDevice().ShowCursor(true);
}

int32 QRGetCursorHideCount() noexcept
{
    return gHideCount;
}

void QRSetCursorPos(const TQRPoint& point)
{
    QRCursorDevice().SetCursorPosition(point);
}

TQRPoint QRGetCursorPos()
{
    return QRCursorDevice().GetCursorPosition();
}
