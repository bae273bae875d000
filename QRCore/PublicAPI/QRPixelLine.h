// The antialiased one-pixel line of the software port.
#pragma once

#include "QRPixelMap.h"
#include "QRRect.h"

// Draws from p1 to p2 in a 32-bit map. The clip is inclusive on all four sides; without one
// it is the whole map, and nothing outside the map is ever written. Horizontal and vertical
// lines run from p1 up to, not including, p2 in the direction of travel, so chained segments
// meet without gaps or overlaps; sloped lines include both ends and blend antialiased pixel
// pairs. Opacity 0 to 255 weights every written pixel (0 draws nothing). False when the map
// is not a usable 32-bit map.
bool QRDrawPixelLine(TQRPixelMap& map, TQRPoint p1, TQRPoint p2, uint32 color, const TQRRect* clip,
                     int32 opacity);
