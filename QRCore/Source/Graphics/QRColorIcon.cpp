/*
 * Decodes an icon from a resource or stream into 32-bit pixels that it owns, and draws it at its
 * own size. Decode reads a header in the plain or the packed form, allocates the pixels and has
 * the image readers fill them; the size and flags are set after that succeeds. Draw composes the
 * icon in an offscreen over a copy of the port's content and then copies the result back. An icon
 * that failed to load has no pixels, and drawing it does nothing.
 */
#include "QRColorIcon.h"

#include "QRException.h"
#include "QRImageData.h"
#include "QRMemMgr.h"
#include "QROffscreen.h"
#include "QRPort.h"
#include "QRResource.h"
#include "QRResourceChain.h"

// Errors are not reported from here: a missing or unreadable resource leaves the icon empty, with
// fLoaded false.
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

// Starts by emptying the icon, so it may be called again on a loaded one. After any error the icon
// is empty and the old image is gone.
int32 TQRColorIcon::Decode(TQRBinaryStream& stream)
{
    Empty();
    const int32 start = stream.GetPosition();
    TQRImageHeader header;
    stream.Read(header.flags);
    stream.Read(header.width);
    stream.Read(header.height);
    stream.Read(header.channels);
    if (!stream.IsGood())
        return kQRErrIO;
    if (header.flags & (kPackedPlanes | kOnePlaneForm)) {
        // Both of these forms have their own header layout, so the four fields read above are
        // discarded and the header is read again from the start.
        stream.Seek(start, kQRSeekFromStart);
        if (QRReadImageHeader(stream, header) != kQRNoError)
            return kQRErrIO;
    } else {
        // The plain form: sizes come from resource data, which user documents supply too, so
        // the planes must lie within the bytes present before anything is allocated. A fourth
        // plane beyond three channels is not read.
        header.channels = header.channels > 3 ? 4 : 3;
        // Dividing the bytes left, rather than multiplying the pixel count, keeps the check from
        // overflowing. A 32 x 32 icon in three planes needs 3072 bytes: with 3071 left, 3071 / 3
        // is 1023, less than 1024 pixels, and the icon is refused.
        const int64 left = int64(stream.GetLength()) - stream.GetPosition();
        if (header.width <= 0 || header.height <= 0 || header.PixelCount() > left / header.channels)
            return kQRErrIO;
    }
    const int64 pixelCount = header.PixelCount();
    try {
        // If this throws, fPixels keeps the null that Empty gave it.
        fPixels = static_cast<uint32*>(QRMemMgr::Allocate(size_t(pixelCount) * sizeof(uint32)));
    } catch (const TQRException&) {
        return kQRErrNoMemory;
    }
    TQRPixelMap map;
    // The map writes straight into fPixels, with rows of 4 x width bytes and no padding, which is
    // the layout Draw steps through.
    map.Set(fPixels, 4 * header.width, header.width, header.height, 32, 32, 4, true, kQRPixelFormatPlain);
    const int32 result =
        header.IsMask() ? QRReadImageMask(stream, header, map) : QRReadImagePlanes(stream, header, map);
    if (result != kQRNoError) {
        Empty();
        return result;
    }
    fWidth = header.width;
    fHeight = header.height;
    fHasAlpha = header.IsMask() || header.HasAlpha();
    fLoaded = true;
    return kQRNoError;
}

void TQRColorIcon::Draw(TQRPort& port, const TQRRect& destination, bool dimmed)
{
    // There is no scaling: a destination of any other size draws nothing.
    if (!fPixels || destination.Width() != fWidth || destination.Height() != fHeight)
        return;
    TQRCountedPtr<TQROffscreen> offscreen;
    offscreen.Adopt(QRNewOffscreen(fWidth, fHeight, 32, 0, 0, true, true));
    if (!offscreen || !offscreen->IsCreated())
        return;
    TQRPortState saved(port);
    const TQRRect whole = {0, 0, fWidth, fHeight};
    // Transparent pixels show what the port already holds.
    if (fHasAlpha)
        port.CopyToOffscreen(*offscreen.Get(), destination, whole);
    const TQRPixelMap& map = *offscreen->GetPixelMap();
    for (int32 y = 0; y < fHeight; ++y) {
        uint32* row = map.Row32(y);
        const uint32* source = fPixels + ptrdiff_t(y) * fWidth;
        for (int32 x = 0; x < fWidth; ++x) {
            const uint32 p = source[x];
            // Alpha works as a switch here: zero leaves the background, anything else replaces the
            // pixel whole without blending.
            if (fHasAlpha && (p & kQRAlphaMask) == 0)
                continue;
            if (!dimmed) {
                row[x] = p;
                continue;
            }
            // Dimming moves a channel halfway to white: 0 becomes 127, 100 becomes 177 and 255
            // stays. The alpha byte is the one already in the offscreen.
            uint32 faded = row[x] & kQRAlphaMask;
            for (int32 shift = 0; shift < 24; shift += 8) {
                const uint32 c = (p >> shift) & 0xFF;
                faded |= (c + (255 - c) / 2) << shift;
            }
            row[x] = faded;
        }
    }
    offscreen->SetDrawMode(kQRDrawModeVideo);
    port.DrawOffscreen(*offscreen.Get(), whole, destination, kQRZeroRect, nullptr, false, false);
}

void TQRColorIcon::DrawAtPoint(TQRPort& port, int32 x, int32 y, bool dimmed)
{
    // Builds the rectangle from the icon's own size, which satisfies the size check in Draw.
    Draw(port, {x, y, x + fWidth, y + fHeight}, dimmed);
}
