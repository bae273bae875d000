// Pictures as PNG files, for screenshots and test output: uncompressed (stored) deflate
// blocks with their CRC-32 and Adler-32 checks, so that any viewer reads them.
#pragma once

#include "QRPixelMap.h"
#include "QRTypes.h"

class TQRStream;
class TQRString;

// 32-bit maps become RGBA, or RGB with every pixel opaque when withAlpha is false; 8-bit maps
// become grey. False for other depths or a stream error.
bool QRWritePNG(TQRStream& stream, const TQRPixelMap& map, bool withAlpha);
// The same into a file, replaced when it exists; answers 0 or the error code.
int32 QRSavePNG(const TQRString& path, const TQRPixelMap& map, bool withAlpha);

// The checks of the format, exposed for the tests.
uint32 QRCRC32(const uint8* bytes, size_t count, uint32 crc = 0);
uint32 QRAdler32(const uint8* bytes, size_t count, uint32 adler = 1);
