// The byte layout of 'UImg' images, which 'CICN' icons share: a big-endian header {flags,
// width, height, channels}, then the pixel planes R, G, B and, with more than three channels,
// a transparency plane (255 - alpha), each width x height bytes from the top row. With flag
// 0x2 the planes together form one PackBits stream; with flag 0x4 (written as 6) the rest of
// the data is one packed plane of 255 - coverage, a mask drawn in a colour.
#pragma once

#include "QRPixelMap.h"
#include "QRTypes.h"

class TQRStream;
class TQRBinaryStream;

constexpr TQRFourCC kQRTypeUIImage = 'UImg';

constexpr int32 kQRImagePacked = 0x2;
constexpr int32 kQRImageMask = 0x4;
constexpr int32 kQRImageHeaderSize = 16;
// Every image, and every set of planes, stays within this many bytes.
constexpr int64 kQRImageMaxBytes = int64(1) << 28;

struct TQRImageHeader {
    int32 flags = 0;
    int32 width = 0;
    int32 height = 0;
    int32 channels = 0;

    bool IsMask() const noexcept { return (flags & kQRImageMask) != 0; }
    bool IsPacked() const noexcept { return (flags & kQRImagePacked) != 0; }
    bool HasAlpha() const noexcept { return channels > 3; }
    int64 PixelCount() const noexcept { return int64(width) * height; }
};

// Reads the header and checks it against the bytes left: width and height of at least 1
// with 4 x width x height within kQRImageMaxBytes; a pixel image needs three channels or more,
// and its planes must fit the bytes left (stored plainly) or could (packed); the packed plane
// of a mask must unpack from the bytes left. Answers 0, or 0x80010024 for anything else.
int32 QRReadImageHeader(TQRBinaryStream& stream, TQRImageHeader& header);

// Fills a 32-bit map of the header's size (rows in its own order) from the planes that follow
// the header; planes beyond the fourth are read and dropped. Answers 0, 0x80010024 when the
// data runs short, 0x80010002 without memory (the map is then left as it was).
int32 QRReadImagePlanes(TQRStream& stream, const TQRImageHeader& header, TQRPixelMap& map);

// Fills a 32-bit map of the header's size with black pixels whose alpha is the coverage of the
// packed plane that follows the header. Answers 0, or 0x80010024 when the data runs short.
int32 QRReadImageMask(TQRStream& stream, const TQRImageHeader& header, TQRPixelMap& map);

// Whether packed data of the given length unpacks to at least count bytes.
bool QRPackedDataYields(const uint8* data, int32 length, int64 count) noexcept;

// The writers of the image editor and the resource compiler. A pixel image gets three planes
// when every pixel is opaque, else four; packed planes use raw PackBits.
void QRWriteImage(TQRBinaryStream& stream, const TQRPixelMap& map, bool packed);
// Coverage 0 to 255 per pixel, width x height bytes from the top row.
void QRWriteImageMask(TQRBinaryStream& stream, const uint8* coverage, int32 width, int32 height);
// The 'CICN' form: first word 0, unpacked, always four planes; the channel count (3 when every
// pixel is opaque, else 4) says whether the fourth counts.
void QRWriteColorIconData(TQRBinaryStream& stream, const TQRPixelMap& map);
