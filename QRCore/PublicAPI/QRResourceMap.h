// The map of a resource file, held as structured data: the types in file order, each
// with its references. Every offset, count and length read from a file is checked
// before use, and a whole-file write is laid out (and checked against the format's
// field widths) before a single byte is written.
#pragma once

#include "QRTypes.h"

#include <memory>
#include <string>
#include <vector>

class TQRResource;

// Big-endian fields of the file.
namespace QRResourceBytes {
inline uint16 Get16(const uint8* p) noexcept
{
    return uint16(p[0] << 8 | p[1]);
}
inline uint32 Get24(const uint8* p) noexcept
{
    return uint32(p[0]) << 16 | uint32(p[1]) << 8 | p[2];
}
inline uint32 Get32(const uint8* p) noexcept
{
    return uint32(Get16(p)) << 16 | Get16(p + 2);
}
inline void Put16(uint8* p, uint32 v) noexcept
{
    p[0] = uint8(v >> 8);
    p[1] = uint8(v);
}
inline void Put32(uint8* p, uint32 v) noexcept
{
    Put16(p, v >> 16);
    Put16(p + 2, v);
}
} // namespace QRResourceBytes

// Attribute bits the system tests; every other bit is kept as read or set.
constexpr uint8 kQRResChanged = 0x02;    // data in memory differs from the file; never stored
constexpr uint8 kQRResPreload = 0x04;    // read with the map when the file is opened with preload
constexpr uint8 kQRResProtected = 0x08;  // the entry refuses to be changed or removed

constexpr uint32 kQRResHeaderSize = 256;
constexpr uint32 kQRResMapHeaderSize = 28;
constexpr uint32 kQRResMaxDataLength = 0xFFFFFF;  // 24-bit data offsets, 0xFFFFFF reserved
constexpr uint32 kQRResMaxMapOffset = 32767;      // map offsets are signed 16-bit
constexpr uint32 kQRResMaxNameLength = 255;

// The four values at the start of the file (and again at the start of the map).
struct TQRResourceFileHeader {
    uint32 dataOffset = 0;
    uint32 mapOffset = 0;
    uint32 dataLength = 0;
    uint32 mapLength = 0;
};

struct TQRResourceRef {
    int16 id = 0;
    uint8 attributes = 0;
    bool named = false;       // a name is stored for it (possibly of zero length)
    bool hasBlock = false;    // the file holds a block for it at dataOffset
    uint32 dataOffset = 0;  // from the start of the data area
    int64 blockLength = -1; // the block's length word once read or written
    std::string name;         // raw bytes, never translated
    TQRResource* handle = nullptr;
};

struct TQRResourceType {
    int32 code = 0;
    // Each reference lives at a fixed address, so a handle can point at its own entry.
    std::vector<std::unique_ptr<TQRResourceRef>> refs;
};

// Where a whole-file write puts every block and name.
struct TQRResourceLayout {
    TQRResourceFileHeader header;
    uint32 nameListOffset = 0;
    std::vector<uint32> dataOffsets;  // one per reference, in map order
};

class TQRResourceMap {
public:
    TQRResourceFileHeader header;  // as read from the file's header
    uint32 nextMap = 0;          // map words 16-23, kept from the map that was read
    uint16 fileRef = 0;
    uint16 fileAttributes = 0;
    std::vector<TQRResourceType> types;

    // The header's four values; a map shorter than its own header is bad data.
    static int32 ReadHeader(const uint8* bytes, TQRResourceFileHeader& out);
    // Does the map block lie inside the file? A map running past the end is end of data.
    static int32 CheckMapPlace(const TQRResourceFileHeader& header, uint64 fileSize);

    // Builds the map from header.mapLength bytes; the map is left empty on failure.
    int32 Parse(const TQRResourceFileHeader& fileHeader, const uint8* map, uint64 fileSize);

    uint32 CountRefs() const;

    // Places blocks of the given lengths (one per reference, in map order) and the names
    // behind them; 0x80010024 when a field of the format could not hold the result.
    int32 Layout(const std::vector<uint32>& blockLengths, TQRResourceLayout& out) const;
    // The 256-byte header and the map block of a laid-out write.
    void WriteHeader(const TQRResourceLayout& layout, uint8* bytes) const;
    std::vector<uint8> WriteMap(const TQRResourceLayout& layout) const;
    // After the written file replaced the old one: the map describes the new file.
    void Apply(const TQRResourceLayout& layout, const std::vector<uint32>& blockLengths);
};
