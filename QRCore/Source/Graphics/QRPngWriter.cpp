/*
 * Writes a pixel map as a PNG without compressing it. QRSavePNG opens the file and hands the
 * stream to QRWritePNG, which emits the signature, header, data and end chunks in that order. The
 * pixels pass through Scanlines, which lays them out as filtered rows, and Deflated, which wraps
 * those in stored blocks. Both build the whole image in memory before WriteChunk frames it with
 * its length and checksum.
 */
#include "QRPngWriter.h"

#include "QRException.h"
#include "QRFileStream.h"
#include "QRStream.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr uint8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32 kChunkHeader = 'IHDR';
constexpr uint32 kChunkData = 'IDAT';
constexpr uint32 kChunkEnd = 'IEND';
constexpr uint8 kColorGrey = 0;
constexpr uint8 kColorRGB = 2;
constexpr uint8 kColorRGBA = 6;
// The largest stored deflate block.
constexpr size_t kStoredBlock = 65535;

const std::array<uint32, 256>& CRCTable()
{
    // Built on the first call, one entry per byte value, by eight shift steps of the reflected
    // polynomial.
    static const std::array<uint32, 256> table = [] {
        std::array<uint32, 256> t{};
        for (uint32 n = 0; n < 256; ++n) {
            uint32 c = n;
            for (int32 k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void PutBig32(std::vector<uint8>& out, uint32 v)
{
    for (int32 shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8(v >> shift));
}

bool WriteChunk(TQRStream& stream, uint32 type, const std::vector<uint8>& data)
{
    std::vector<uint8> chunk;
    chunk.reserve(data.size() + 12);
    PutBig32(chunk, uint32(data.size()));
    PutBig32(chunk, type);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The checksum covers type and data but not the length, so it skips the first four bytes.
    PutBig32(chunk, QRCRC32(chunk.data() + 4, chunk.size() - 4));
    stream.WriteBytes(chunk.data(), int32(chunk.size()));
    return !stream.HasError();
}

// The image rows, each behind filter byte 0.
std::vector<uint8> Scanlines(const TQRPixelMap& map, bool withAlpha)
{
    const int32 channels = map.depth == 8 ? 1 : withAlpha ? 4 : 3;
    std::vector<uint8> raw;
    // One extra byte per row for the filter: a 2 by 2 RGB image takes (2 * 3 + 1) * 2 = 14 bytes.
    raw.reserve((size_t(map.width) * size_t(channels) + 1) * size_t(map.height));
    for (int32 y = 0; y < map.height; ++y) {
        raw.push_back(0);
        const uint8* row = map.Row(y);
        for (int32 x = 0; x < map.width; ++x) {
            if (map.depth == 8) {
                raw.push_back(row[x]);
                continue;
            }
            // Pixels are B, G, R, A in memory.
            const uint8* p = row + 4 * x;
            raw.insert(raw.end(), {p[2], p[1], p[0]});
            if (withAlpha)
                raw.push_back(p[3]);
        }
    }
    return raw;
}

// A zlib stream of stored blocks.
std::vector<uint8> Deflated(const std::vector<uint8>& raw)
{
    std::vector<uint8> out = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t n = std::min(kStoredBlock, raw.size() - at);
        const bool last = at + n == raw.size();
        // The final-block flag, then the length and its complement, low byte first. 70000 raw
        // bytes make a block of 65535 and a final one of 4465.
        out.insert(out.end(), {uint8(last ? 1 : 0), uint8(n), uint8(n >> 8), uint8(~n), uint8(~n >> 8)});
        out.insert(out.end(), raw.begin() + ptrdiff_t(at), raw.begin() + ptrdiff_t(at + n));
        at += n;
    } while (at < raw.size());
    PutBig32(out, QRAdler32(raw.data(), raw.size()));
    return out;
}

} // namespace

uint32 QRCRC32(const uint8* bytes, size_t count, uint32 crc)
{
    const auto& table = CRCTable();
    // Inverting here undoes the inversion on return, so passing an earlier result as crc continues
    // over the next piece of data.
    uint32 c = ~crc;
    for (size_t i = 0; i < count; ++i)
        c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

uint32 QRAdler32(const uint8* bytes, size_t count, uint32 adler)
{
    constexpr uint32 kModulus = 65521;
    uint32 a = adler & 0xFFFF, b = adler >> 16;
    for (size_t i = 0; i < count; ++i) {
        // Reducing at each byte keeps both sums below 65521, so they cannot overflow and fit the
        // 16 bits each is packed into.
        a = (a + bytes[i]) % kModulus;
        b = (b + a) % kModulus;
    }
    return b << 16 | a;
}

bool QRWritePNG(TQRStream& stream, const TQRPixelMap& map, bool withAlpha)
{
    if (!map.valid || map.width <= 0 || map.height <= 0 || (map.depth != 32 && map.depth != 8))
        return false;
    stream.WriteBytes(kSignature, int32(sizeof kSignature));
    std::vector<uint8> header;
    PutBig32(header, uint32(map.width));
    PutBig32(header, uint32(map.height));
    // Has to agree with the channels Scanlines emits, so 8-bit maps are grey whatever withAlpha
    // says.
    const uint8 color = map.depth == 8 ? kColorGrey : withAlpha ? kColorRGBA : kColorRGB;
    // Bit depth 8, compression 0, filter 0, no interlace.
    header.insert(header.end(), {8, color, 0, 0, 0});
    return !stream.HasError() && WriteChunk(stream, kChunkHeader, header) &&
           WriteChunk(stream, kChunkData, Deflated(Scanlines(map, withAlpha && map.depth == 32))) &&
           WriteChunk(stream, kChunkEnd, {});
}

int32 QRSavePNG(const TQRString& path, const TQRPixelMap& map, bool withAlpha)
{
    TQRFileStream stream(path, kQRFileWrite);
    if (stream.GetResult() != kQRNoError)
        return stream.GetResult();
    const bool written = QRWritePNG(stream, map, withAlpha);
    const int32 closed = stream.Close();
    // A failed close outranks a failed write; otherwise a map that QRWritePNG refuses comes back
    // as kQRErrIO.
    if (closed != kQRNoError)
        return closed;
    return written ? kQRNoError : kQRErrIO;
}
