// Operations on pixel map descriptions used by the antialiased pipeline: windows over a part
// of a map, byte fills, sampling and copying the description.
#pragma once

#include "QRPixelMap.h"

// A map of the same format over the part of `map` under rect, whose top-left becomes the
// window's origin. Both rects are in one coordinate space, mapBounds being where `map` lies in
// it; rect is clipped to the map.
void QRPixelMapWindow(const TQRPixelMap& map, const TQRRect& mapBounds, const TQRRect& rect, TQRPixelMap& out);
// Every row's used bytes.
void QRPixelMapFillBytes(TQRPixelMap& map, uint8 byte);
// The 32-bit pixel at (floor x, floor y); positions outside the map are clamped to its edge.
uint32 QRPixelMapSampleAt(const TQRPixelMap& map, float x, float y);
// The description, with its derived steps recomputed.
void QRPixelMapCopyFrom(TQRPixelMap& map, const TQRPixelMap& from);
