/*
 * Decodes a colour icon from a resource into one block of 32-bit pixels. The constructor fetches
 * the resource and passes a stream over it to Decode, which empties the icon, checks the header
 * against the bytes present, reads the colour planes and interleaves them. The icon is marked
 * loaded only as the last step, so a decode that fails leaves it empty.
 */
#include "QRColorIcon.h"

#include "QRException.h"
#include "QRMemMgr.h"
#include "QROwnedPtr.h"
#include "QRResource.h"
#include "QRResourceChain.h"

TQRColorIcon::TQRColorIcon(int16 id)
{
    TQRResource* resource = nullptr;
    if (QRGetResource(kQRTypeColorIcon, id, &resource, true) != kQRNoError || !resource)
        return;
    TQRResourceStream stream(resource, kQRStreamRead);
    Decode(stream);
    resource->Release();
}

TQRColorIcon::~TQRColorIcon()
{
    Empty();
}

void TQRColorIcon::Empty() noexcept
{
    QRMemMgr::Free(fPixels);
    fPixels = nullptr;
    fWidth = fHeight = 0;
    fHasAlpha = fLoaded = false;
}

int32 TQRColorIcon::Decode(TQRBinaryStream& stream)
{
    Empty();
    int32 flags = 0, width = 0, height = 0, channels = 0;
    stream.Read(flags);
    stream.Read(width);
    stream.Read(height);
    stream.Read(channels);
    if (!stream.IsGood() || (flags & (kPackedPlanes | kOnePlaneForm)) || width <= 0 || height <= 0)
        return kQRErrIO;
    // Sizes come from resource data, which user documents supply too: the planes must lie
    // within the bytes present before anything is allocated. A fourth plane beyond three
    // channels is not read.
    bool hasAlpha = channels > 3;
    int32 planeCount = hasAlpha ? 4 : 3;
    int64 pixelCount = int64(width) * height;
    // Dividing the remaining bytes avoids a large product: 32 by 32 with four planes is 1024
    // pixels and needs 4096 bytes left. Passing the test also bounds planeBytes, on which the
    // narrowing to int32 below relies.
    if (pixelCount > (int64(stream.GetLength()) - stream.GetPosition()) / planeCount)
        return kQRErrIO;
    int64 planeBytes = pixelCount * planeCount;
    try {
        TQROwnedBlock planes(QRMemMgr::Allocate(size_t(planeBytes)));
        const uint8* red = static_cast<const uint8*>(planes.get());
        if (stream.ReadBytes(planes.get(), int32(planeBytes)) != int32(planeBytes))
            return kQRErrIO;
        fPixels = static_cast<uint32*>(QRMemMgr::Allocate(size_t(pixelCount) * sizeof(uint32)));
        const uint8* green = red + pixelCount;
        const uint8* blue = green + pixelCount;
        // With three planes this points just past the block, so it may be read only when hasAlpha
        // is set.
        const uint8* transparency = blue + pixelCount;
        for (int64 i = 0; i < pixelCount; ++i) {
            // The stored plane holds transparency, so it is inverted: 0 becomes alpha 255.
            uint32 alpha = hasAlpha ? 255u - transparency[i] : 255u;
            fPixels[i] = alpha << 24 | uint32(red[i]) << 16 | uint32(green[i]) << 8 | blue[i];
        }
    } catch (const TQRException&) {
        Empty();
        return kQRErrNoMemory;
    }
    fWidth = width;
    fHeight = height;
    fHasAlpha = hasAlpha;
    fLoaded = true;
    return kQRNoError;
}
