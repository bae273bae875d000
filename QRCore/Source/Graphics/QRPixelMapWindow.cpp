/*
 * Cuts a window out of a pixel map by pointing into the same memory, and fills or samples the
 * pixels of such maps.
 */
#include "QRPixelMapWindow.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

void QRPixelMapWindow(const TQRPixelMap& map, const TQRRect& mapBounds, const TQRRect& rect, TQRPixelMap& out)
{
    TQRRect r = rect;
    r.Offset(-mapBounds.left, -mapBounds.top);
    r.Intersect({0, 0, map.width, map.height});
    out = map;
    out.width = r.Width();
    out.height = r.Height();
    // A bottom-up map's data is its bottom row.
    out.data = out.height > 0 ? map.PixelAddress(r.left, map.topDown ? r.top : r.bottom - 1) : map.data;
    // The width may have shrunk while rowBytes did not: a 10-pixel window in a 400-byte row of
    // 4-byte pixels gets rowPadding 360.
    out.Recompute();
}

void QRPixelMapFillBytes(TQRPixelMap& map, uint8 byte)
{
    // Row padding stays untouched, since in a window it can hold neighbouring pixels of the larger
    // map.
    for (int32 y = 0; y < map.height; ++y)
        std::memset(map.Row(y), byte, size_t(map.width) * size_t(map.bytesPerPixel));
}

uint32 QRPixelMapSampleAt(const TQRPixelMap& map, float x, float y)
{
    const int32 px = int32(std::floor(x)), py = int32(std::floor(y));
    assert(px >= 0 && py >= 0 && px < map.width && py < map.height);
    return map.Row32(std::clamp(py, 0, map.height - 1))[std::clamp(px, 0, map.width - 1)];
}

void QRPixelMapCopyFrom(TQRPixelMap& map, const TQRPixelMap& from)
{
    map = from;
    map.Recompute();
}
