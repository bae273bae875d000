// Plain descriptions of pixel buffers: the pixel map every image ends up in, and a coverage
// mask kept PackBits-packed.
#pragma once

#include "QRRect.h"
#include "QRTypes.h"

class TQROffscreenBase;

// Pixel formats of TQRPixelMap::format.
constexpr int32 kQRPixelFormatPlain = 0;
constexpr int32 kQRPixelFormat555 = 9;
constexpr int32 kQRPixelFormat655 = 10;
constexpr int32 kQRPixelFormat556 = 11;
constexpr int32 kQRPixelFormat565 = 12;
constexpr int32 kQRPixelFormatCoverage = 16;

// A 32-bit pixel is the little-endian word 0xAARRGGBB; alpha 0 is transparent.
constexpr uint32 kQRAlphaMask = 0xFF000000;
constexpr uint32 kQRColorMask = 0x00FFFFFF;

struct TQRPixelMap {
    uint8* data = nullptr; // first byte of the buffer: the bottom row of a bottom-up map
    int32 rowBytes = 0;
    int32 width = 0;
    int32 height = 0;
    int32 depth = 0;     // bits of meaning per pixel: 8, 16 or 32 (24 is only copied)
    int32 pixelSize = 0; // bits of storage per pixel; 0 marks a map without row stepping
    int32 bytesPerPixel = 0;
    int32 topDown = 0;
    int32 rowPadding = 0;
    int32 rowUsed = 0;
    int32 rowStep = 0;
    int32 stepPadding = 0;
    int32 format = kQRPixelFormatPlain;
    bool valid = false;
    TQROffscreenBase* owner = nullptr;

    void Set(void* buffer, int32 rowBytes, int32 width, int32 height, int32 depth,
             int32 pixelSize, int32 bytesPerPixel, bool topDown, int32 format);
    // Derives the row fields again from the stored ones, when the description is valid.
    void Recompute();

    TQRRect Bounds() const;
    // Row y in logical top-down order, whatever the memory order.
    uint8* Row(int32 y) const
    {
        const int32 r = topDown ? y : height - 1 - y;
        return data + ptrdiff_t(r) * rowBytes;
    }
    uint8* PixelAddress(int32 x, int32 y) const { return Row(y) + ptrdiff_t(x) * bytesPerPixel; }
    uint32* Row32(int32 y) const { return reinterpret_cast<uint32*>(Row(y)); }
};

// A coverage mask as one PackBits stream of inverted coverage (255 - coverage), row after row.
struct TQRPackedMask {
    int32 width = 0;
    int32 height = 0;
    uint8* data = nullptr; // owned by the holder of the record
    int32 length = 0;      // bytes of data
};
