/*
 * Reads and writes pictures as a header of four numbers (flags, width, height, channels) followed
 * by whole colour planes or, for a mask, one plane of coverage. In memory a pixel is 32 bits with
 * alpha on top; in the stream, alpha and coverage are stored as 255 minus their value.
 * QRReadImageHeader comes first: it refuses sizes the data cannot fill and leaves the stream at
 * the planes, from which QRReadImagePlanes or QRReadImageMask fills a map of the header's size.
 */
#include "QRImageData.h"

#include "QRException.h"
#include "QRMemMgr.h"
#include "QROwnedPtr.h"
#include "QRPackBits.h"
#include "QRStream.h"

#include <vector>

namespace {

// No PackBits packet unpacks to more than 129 bytes, and every packet takes at least two.
constexpr int64 kMostUnpackedPerTwoBytes = 129;

int64 BytesLeft(TQRMemoryStream& stream)
{
    return std::max<int64>(0, int64(stream.GetLength()) - stream.GetPosition());
}

uint8 Channel(uint32 pixel, int32 shift)
{
    return uint8(pixel >> shift);
}

bool IsOpaque(const TQRPixelMap& map)
{
    for (int32 y = 0; y < map.height; ++y) {
        const uint32* row = map.Row32(y);
        for (int32 x = 0; x < map.width; ++x)
            if ((row[x] & kQRAlphaMask) != kQRAlphaMask)
                return false;
    }
    return true;
}

// R, G, B and optionally 255 - alpha, one plane after the other.
std::vector<uint8> Planes(const TQRPixelMap& map, int32 channels)
{
    const size_t count = size_t(map.width) * size_t(map.height);
    std::vector<uint8> planes(count * size_t(channels));
    // Runs on across rows, so padding between the map's rows stays out. In a map of two pixels,
    // pixel 1 goes to bytes 1, 3, 5 and, with four channels, 7.
    size_t i = 0;
    for (int32 y = 0; y < map.height; ++y) {
        const uint32* row = map.Row32(y);
        for (int32 x = 0; x < map.width; ++x, ++i) {
            planes[i] = Channel(row[x], 16);
            planes[count + i] = Channel(row[x], 8);
            planes[2 * count + i] = Channel(row[x], 0);
            if (channels > 3)
                planes[3 * count + i] = uint8(255 - Channel(row[x], 24));
        }
    }
    return planes;
}

// The order must match the reads in QRReadImageHeader.
void WriteHeader(TQRBinaryStream& stream, int32 flags, int32 width, int32 height, int32 channels)
{
    stream.Write(flags);
    stream.Write(width);
    stream.Write(height);
    stream.Write(channels);
}

} // namespace

int32 QRReadImageHeader(TQRBinaryStream& stream, TQRImageHeader& header)
{
    stream.Read(header.flags);
    stream.Read(header.width);
    stream.Read(header.height);
    stream.Read(header.channels);
    // A quarter of the limit, so that a map of four bytes a pixel stays within it.
    if (!stream.IsGood() || header.width < 1 || header.height < 1 ||
        header.PixelCount() > kQRImageMaxBytes / 4)
        return kQRErrIO;
    // Refused before anything is allocated: planes the data cannot hold.
    if (header.IsMask())
        return QRPackedDataYields(stream.GetData() + stream.GetPosition(), int32(BytesLeft(stream)),
                                  header.PixelCount())
                   ? kQRNoError
                   : kQRErrIO;
    // QRReadImagePlanes takes red, green and blue in any case, so with fewer planes it would read
    // past its block.
    if (header.channels < 3)
        return kQRErrIO;
    const int64 planeBytes = header.PixelCount() * header.channels;
    const int64 left = BytesLeft(stream);
    if (planeBytes > kQRImageMaxBytes)
        return kQRErrIO;
    // Doubling one side avoids a division: 1000 packed plane bytes are refused with 15 bytes left
    // (2000 > 1935) and let through with 16 (2000 < 2064). This is only an upper bound; data that
    // still falls short fails in the read itself.
    if (header.IsPacked() ? planeBytes * 2 > left * kMostUnpackedPerTwoBytes : planeBytes > left)
        return kQRErrIO;
    return kQRNoError;
}

int32 QRReadImagePlanes(TQRStream& stream, const TQRImageHeader& header, TQRPixelMap& map)
{
    const int64 count = header.PixelCount();
    const int64 planeBytes = count * header.channels;
    TQROwnedBlock block;
    try {
        block.reset(QRMemMgr::Allocate(size_t(planeBytes)));
    } catch (const TQRException&) {
        return kQRErrNoMemory;
    }
    uint8* planes = static_cast<uint8*>(block.get());
    const int32 read = header.IsPacked()
                           ? QRReadPackBits(planes, stream, int32(planeBytes), 1, TQRTokenCoding::kRaw)
                           : stream.ReadBytes(planes, int32(planeBytes));
    // Nothing has been written to the map yet, so a short read leaves it as it came.
    if (read != planeBytes)
        return kQRErrIO;
    const uint8* red = planes;
    const uint8* green = red + count;
    const uint8* blue = green + count;
    const uint8* transparency = header.HasAlpha() ? blue + count : nullptr;
    for (int32 y = 0; y < header.height; ++y) {
        uint32* row = map.Row32(y);
        const int64 start = int64(y) * header.width;
        for (int32 x = 0; x < header.width; ++x) {
            const int64 i = start + x;
            // A stored 0 is opaque, and so is every pixel without the plane; a stored 55 gives
            // alpha 200.
            const uint32 alpha = transparency ? 255u - transparency[i] : 255u;
            row[x] = alpha << 24 | uint32(red[i]) << 16 | uint32(green[i]) << 8 | blue[i];
        }
    }
    return kQRNoError;
}

// Coverage ends up in the alpha byte with the colour bits zero: a stored 0 gives 0xFF000000, a
// stored 255 gives 0.
int32 QRReadImageMask(TQRStream& stream, const TQRImageHeader& header, TQRPixelMap& map)
{
    std::vector<uint8> inverted(size_t(header.PixelCount()));
    if (QRReadPackBits(inverted.data(), stream, int32(inverted.size()), 1, TQRTokenCoding::kRaw) !=
        int32(inverted.size()))
        return kQRErrIO;
    for (int32 y = 0; y < header.height; ++y) {
        uint32* row = map.Row32(y);
        const uint8* source = inverted.data() + ptrdiff_t(y) * header.width;
        for (int32 x = 0; x < header.width; ++x)
            row[x] = uint32(255 - source[x]) << 24;
    }
    return kQRNoError;
}

bool QRPackedDataYields(const uint8* data, int32 length, int64 count) noexcept
{
    const uint8* p = data;
    const uint8* const end = data ? data + std::max(length, 0) : data;
    int64 produced = 0;
    // Adds up the packets without unpacking them. A repeat takes two bytes, n literal bytes take 1
    // + n: a repeat of 3 and then two literals yield 5 from five bytes. A packet cut off by the
    // end fails, and null data counts as empty.
    while (produced < count && end - p >= 2) {
        const uint8 header = *p;
        const int32 n = QRPackBitsCount(header);
        const int32 size = QRPackBitsIsRepeat(header) ? 2 : 1 + n;
        if (end - p < size)
            return false;
        p += size;
        produced += n;
    }
    return produced >= count;
}

void QRWriteImage(TQRBinaryStream& stream, const TQRPixelMap& map, bool packed)
{
    const int32 channels = IsOpaque(map) ? 3 : 4;
    WriteHeader(stream, packed ? kQRImagePacked : 0, map.width, map.height, channels);
    const std::vector<uint8> planes = Planes(map, channels);
    if (packed)
        QRWritePackBits(planes.data(), stream, int32(planes.size()), 1, TQRTokenCoding::kRaw);
    else
        stream.WriteBytes(planes.data(), int32(planes.size()));
}

// coverage holds width x height bytes with no gaps between rows. The plane is always packed, as
// QRReadImageMask unpacks without looking at the flag.
void QRWriteImageMask(TQRBinaryStream& stream, const uint8* coverage, int32 width, int32 height)
{
    WriteHeader(stream, kQRImageMask | kQRImagePacked, width, height, 1);
    std::vector<uint8> inverted(size_t(width) * size_t(height));
    for (size_t i = 0; i < inverted.size(); ++i)
        inverted[i] = uint8(255 - coverage[i]);
    QRWritePackBits(inverted.data(), stream, int32(inverted.size()), 1, TQRTokenCoding::kRaw);
}

void QRWriteColorIconData(TQRBinaryStream& stream, const TQRPixelMap& map)
{
    WriteHeader(stream, 0, map.width, map.height, IsOpaque(map) ? 3 : 4);
    // Four planes follow even where the header says 3; the fourth is then all zeros, as every
    // alpha is 255.
    const std::vector<uint8> planes = Planes(map, 4);
    stream.WriteBytes(planes.data(), int32(planes.size()));
}
