/*
 * Keeps the layout of a pixel buffer and derives from it the figures for stepping between rows,
 * without touching the pixels.
 */
#include "QRPixelMap.h"

#include <limits>

void TQRPixelMap::Set(void* buffer, int32 rowBytes, int32 width, int32 height, int32 depth,
                      int32 pixelSize, int32 bytesPerPixel, bool topDown, int32 format)
{
    valid = false;
    data = static_cast<uint8*>(buffer);
    this->rowBytes = rowBytes;
    this->width = width;
    // Bottom-up bitmaps describe themselves with a negative height.
    this->height = height >= 0 ? height
                 : height == std::numeric_limits<int32>::min() ? std::numeric_limits<int32>::max()
                                                               : -height;
    this->depth = depth;
    this->pixelSize = pixelSize;
    this->bytesPerPixel = bytesPerPixel;
    this->topDown = topDown ? 1 : 0;
    this->format = format;
    // Set before Recompute, which leaves the derived fields alone while the map is not valid.
    valid = true;
    Recompute();
}

void TQRPixelMap::Recompute()
{
    if (!valid)
        return;
    rowUsed = width * bytesPerPixel;
    rowPadding = rowBytes - rowUsed;
    // Bottom-up rows run backward in memory: with rowBytes 400 and 400 used, rowStep is -400 and
    // stepPadding -800.
    rowStep = pixelSize == 0 ? 0 : topDown ? rowBytes : -rowBytes;
    stepPadding = pixelSize == 0 ? 0 : rowStep - rowUsed;
}

TQRRect TQRPixelMap::Bounds() const { return {0, 0, width, height}; }
