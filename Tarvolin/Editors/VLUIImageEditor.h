// The 'UImg' codec of the UI image editor, on the core's one image rule (the loader reads what
// the editor writes), and the reader of device-independent bitmaps taken from the clipboard.
#pragma once

#include "QRCountedPtr.h"
#include "QRImageData.h"
#include "QROffscreen.h"
#include "QRStream.h"
#include "QRTypes.h"

#include <cstddef>

// The bytes of a new resource: a white, opaque 32 x 32 image in three packed planes.
void VLNewUIImageData(TQRBinaryStream& stream);
// A 32-bit top-down offscreen of the image's pixels; onePlane tells whether the resource was in
// the one-plane form (black pixels whose alpha is the plane's 255 - value). Whatever the core's
// header check or plane readers refuse, and an offscreen that cannot be made, throw 0x80010005.
void VLDecodeUIImage(const uint8* bytes, int32 length, bool& onePlane, TQRCountedPtr<TQROffscreen>& out);
// Packed: the one-plane form (flags 6) holds 255 - alpha only; the colour form three planes
// when every pixel is opaque, else four.
void VLEncodeUIImage(const TQRPixelMap& pixels, bool onePlane, TQRBinaryStream& stream);

// A clipboard bitmap {header, colour table, rows} of size bytes as a 32-bit top-down offscreen.
// Taken: one plane, no compression, 8, 24 or 32 bits a pixel, a header of at least 40 bytes
// (the table and the rows start after it), a width of at least 1 and a height of 1 to 32767
// either way, an image within the image limit, and header, table and rows all within the
// size. Rows of 24 and 32 bits copy blue, green and red, and with 32 bits the fourth byte too
// (24 bits give it 255); 8-bit rows go through their table of biClrUsed entries (256 for 0)
// and come out opaque. False for anything else: the bitmap is not used.
bool VLReadClipboardDIB(const uint8* bytes, size_t size, TQRCountedPtr<TQROffscreen>& out);
