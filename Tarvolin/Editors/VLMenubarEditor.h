// The 'MBAR' codec of the menubar editor: a 16-bit count, then that many 16-bit menu ids in
// bar order.
#pragma once

#include "QRArray.h"
#include "QRStream.h"
#include "QRTypes.h"

constexpr TQRFourCC kVLTypeMenuBar = 'MBAR';
constexpr int32 kVLMaxMenuBarCount = 0x7FFF;

// Replaces the ids by the resource's. The count is signed (0 or below: none); ids are read
// while whole ones remain, so short data keeps the ids read.
void VLDecodeMenuBar(const uint8* data, int32 size, TQRArray<int16>& ids);
// The count and the ids, at most kVLMaxMenuBarCount of them.
void VLEncodeMenuBar(const TQRArray<int16>& ids, TQRBinaryStream& stream);
