// Reading back the PNG files the writer makes (stored deflate blocks, filter 0), checking every
// length and checksum on the way.
#pragma once

#include "QRPngWriter.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace PngTest {

// Decode fills the fields as it goes, so after an error it may hold a partly read image; check the
// returned string before using any of them.
struct TImage {
    uint32 width = 0;
    uint32 height = 0;
    uint8 colorType = 0;
    int32 channels = 0;
    std::vector<uint8> pixels;  // rows of width x channels bytes
};

// PNG stores integers with the most significant byte first, so 00 00 01 02 reads as 258. The casts
// come before the shifts, which keeps a first byte of 0x80 or more out of a signed int's sign bit.
inline uint32 Big32(const uint8* p) { return uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | p[3]; }

// An empty string on success, else what is wrong.
inline std::string Decode(const std::vector<uint8>& file, TImage& image)
{
    static const uint8 signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0)
        return "signature";
    std::vector<uint8> zlib;
    bool ended = false;
    for (size_t at = 8; at < file.size();) {
        if (file.size() - at < 12)
            return "truncated chunk";
        const uint32 length = Big32(&file[at]);
        // The test above guarantees at least 12 bytes for length, type and CRC, so this
        // subtraction can't wrap, and a huge length fails here before data is read.
        if (file.size() - at - 12 < length)
            return "chunk length";
        const uint8* type = &file[at + 4];
        const uint8* data = type + 4;
        // The CRC covers the type and the data but not the length field, hence length + 4.
        if (QRCRC32(type, length + 4) != Big32(data + length))
            return "chunk CRC";
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (name == "IHDR") {
            image.width = Big32(data);
            image.height = Big32(data + 4);
            image.colorType = data[9];
            if (data[8] != 8 || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return "header fields";
        } else if (name == "IDAT") {
            // Image data may be split over several chunks; joined in file order they form a single
            // zlib stream.
            zlib.insert(zlib.end(), data, data + length);
        } else if (name == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    if (!ended)
        return "no end chunk";
    image.channels = image.colorType == 6 ? 4 : image.colorType == 2 ? 3 : image.colorType == 0 ? 1 : 0;
    if (image.channels == 0)
        return "colour type";
    // The two header bytes, read as a big-endian number, must be a multiple of 31: 0x78 0x01 is
    // 30721, or 31 x 991. Six bytes is the header plus the closing checksum.
    if (zlib.size() < 6 || zlib[0] != 0x78 || (zlib[0] * 256 + zlib[1]) % 31 != 0)
        return "zlib header";
    std::vector<uint8> raw;
    size_t at = 2;
    for (bool last = false; !last;) {
        if (zlib.size() - at < 5)
            return "block header";
        last = zlib[at] & 1;
        if ((zlib[at] >> 1) != 0)
            return "not a stored block";
        const uint32 n = zlib[at + 1] | uint32(zlib[at + 2]) << 8;
        const uint32 check = zlib[at + 3] | uint32(zlib[at + 4]) << 8;
        // The length is followed by its complement, so 5 comes with 0xFFFA.
        if ((n ^ 0xFFFF) != check || zlib.size() - at - 5 < n)
            return "block length";
        raw.insert(raw.end(), zlib.begin() + ptrdiff_t(at + 5), zlib.begin() + ptrdiff_t(at + 5 + n));
        at += 5 + n;
    }
    // The size test runs first, so Big32 finds its four bytes.
    if (zlib.size() - at != 4 || QRAdler32(raw.data(), raw.size()) != Big32(&zlib[at]))
        return "Adler-32";
    // A filter byte precedes each row: 2 x 3 pixels in RGB take (6 + 1) x 3 = 21 bytes.
    const size_t row = size_t(image.width) * size_t(image.channels);
    if (raw.size() != (row + 1) * image.height)
        return "image size";
    for (uint32 y = 0; y < image.height; ++y) {
        if (raw[y * (row + 1)] != 0)
            return "filter";
        image.pixels.insert(image.pixels.end(), raw.begin() + ptrdiff_t(y * (row + 1) + 1),
                            raw.begin() + ptrdiff_t((y + 1) * (row + 1)));
    }
    return "";
}

inline std::vector<uint8> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8>(std::istreambuf_iterator<char>(in), {});
}

} // namespace PngTest
