// PackBits: packets of a header byte h followed by data. h from 0 to 127 is a literal of
// h + 1 bytes; h from 128 to 255 is one byte repeated 257 - h times (0x80, 129 times, is read
// but never written).
#pragma once

#include "QRTypes.h"

constexpr bool QRPackBitsIsRepeat(uint8 header) { return header >= 0x80; }
// The bytes a packet unpacks to.
constexpr int32 QRPackBitsCount(uint8 header) { return header >= 0x80 ? 257 - header : header + 1; }
