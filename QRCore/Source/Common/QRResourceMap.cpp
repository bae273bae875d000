/*
 * Converts a resource file's map between its packed byte form and a list of types, each owning its
 * references. Reading takes the file header first, then the map's place in the file, then the map
 * itself. Writing starts with Layout, which turns block lengths into offsets and sizes; the header
 * and map bytes are then produced from that layout, and Apply copies it into memory. Layout,
 * WriteMap and Apply pair blocks with references purely by position, so types and references must
 * not be added, removed or reordered between these calls.
 */
#include "QRResourceMap.h"

#include "QRException.h"

#include <cstring>

using namespace QRResourceBytes;

namespace {

// The file stores the type count less one, so an empty list is written as minus one in 16 bits.
constexpr uint16 kNoTypes = 0xFFFF;
// Marks a reference with no name, which differs from a name of length zero.
constexpr int16 kNoName = -1;
constexpr uint32 kTypeListOffset = kQRResMapHeaderSize;
constexpr uint32 kTypeEntrySize = 8;
constexpr uint32 kRefSize = 12;

void PutHeaderWords(uint8* p, const TQRResourceFileHeader& h)
{
    Put32(p, h.dataOffset);
    Put32(p + 4, h.mapOffset);
    Put32(p + 8, h.dataLength);
    Put32(p + 12, h.mapLength);
}

} // namespace

int32 TQRResourceMap::ReadHeader(const uint8* bytes, TQRResourceFileHeader& out)
{
    out.dataOffset = Get32(bytes);
    out.mapOffset = Get32(bytes + 4);
    out.dataLength = Get32(bytes + 8);
    out.mapLength = Get32(bytes + 12);
    // Parse reads the fixed map fields without checking the length itself, so a header must pass
    // this test first. The output is filled in even on failure.
    return out.mapLength < kQRResMapHeaderSize ? kQRErrIO : 0;
}

int32 TQRResourceMap::CheckMapPlace(const TQRResourceFileHeader& h, uint64 fileSize)
{
    // Widening to 64 bits keeps the sum from wrapping. A map that ends exactly at the end of the
    // file passes.
    return uint64(h.mapOffset) + h.mapLength > fileSize ? kQRErrEndOfData : 0;
}

int32 TQRResourceMap::Parse(const TQRResourceFileHeader& fileHeader, const uint8* map, uint64 fileSize)
{
    // Any failure below leaves the type list empty, while the header and the other map fields keep
    // their earlier values.
    types.clear();
    const uint64 length = fileHeader.mapLength;
    const int16 typeList = int16(Get16(map + 24));
    const int16 nameList = int16(Get16(map + 26));
    if (typeList < 0 || nameList < 0 || uint64(typeList) + 2 > length ||
        uint64(nameList) > length)
        return kQRErrIO;

    const uint8* typeBase = map + typeList;
    const uint16 typeWord = Get16(typeBase);
    const uint64 typeCount = typeWord == kNoTypes ? 0 : uint64(typeWord) + 1;
    if (typeList + 2 + kTypeEntrySize * typeCount > length)
        return kQRErrIO;

    // Reference lists of a well-formed map never overlap, so their sum is bounded by the
    // map's size; a crafted map cannot make the reader build more entries than that.
    uint64 refTotal = 0;
    for (uint64 t = 0; t < typeCount; ++t)
        refTotal += uint64(Get16(typeBase + 2 + kTypeEntrySize * t + 4)) + 1;
    if (refTotal * kRefSize + kTypeEntrySize * typeCount > length)
        return kQRErrIO;

    std::vector<TQRResourceType> parsed(typeCount);
    for (uint64 t = 0; t < typeCount; ++t) {
        const uint8* entry = typeBase + 2 + kTypeEntrySize * t;
        const uint64 count = uint64(Get16(entry + 4)) + 1;
        const int16 refList = int16(Get16(entry + 6));
        // Reference list offsets count from the start of the type list, not from the start of the
        // map.
        if (refList < 0 || typeList + uint64(refList) + kRefSize * count > length)
            return kQRErrIO;
        TQRResourceType& type = parsed[t];
        type.code = int32(Get32(entry));
        type.refs.reserve(count);
        for (uint64 r = 0; r < count; ++r) {
            const uint8* p = typeBase + refList + kRefSize * r;
            auto ref = std::make_unique<TQRResourceRef>();
            ref->id = int16(Get16(p));
            const int16 nameOffset = int16(Get16(p + 2));
            // The changed bit describes memory, never a file: a stored one means nothing.
            ref->attributes = p[4] & uint8(~kQRResChanged);
            ref->dataOffset = Get24(p + 5);
            ref->hasBlock = true;
            // Leaves room for the four-byte length in front of the block; the block's own extent
            // is not checked here.
            if (uint64(fileHeader.dataOffset) + ref->dataOffset + 4 > fileSize)
                return kQRErrIO;
            if (nameOffset != kNoName) {
                if (nameOffset < 0)
                    return kQRErrIO;
                const uint64 at = uint64(nameList) + uint64(nameOffset);
                // The first test makes sure the length byte lies inside the map before the second
                // one reads it.
                if (at + 1 > length || at + 1 + map[at] > length)
                    return kQRErrIO;
                ref->named = true;
                ref->name.assign(reinterpret_cast<const char*>(map + at + 1), map[at]);
            }
            type.refs.push_back(std::move(ref));
        }
    }
    // Members are set only after every entry has passed, so a half-read map is never kept.
    header = fileHeader;
    nextMap = Get32(map + 16);
    fileRef = Get16(map + 20);
    fileAttributes = Get16(map + 22);
    types = std::move(parsed);
    return 0;
}

uint32 TQRResourceMap::CountRefs() const
{
    uint32 n = 0;
    for (const TQRResourceType& type : types) n += uint32(type.refs.size());
    return n;
}

int32 TQRResourceMap::Layout(const std::vector<uint32>& blockLengths, TQRResourceLayout& out) const
{
    const uint64 refCount = CountRefs();
    // Expects one length per reference, in the order of types and then of references within each
    // type.
    if (blockLengths.size() != refCount)
        return kQRErrIO;
    const uint64 nameListOffset =
        kTypeListOffset + 2 + kTypeEntrySize * types.size() + kRefSize * refCount;
    // Parse reads this offset back as a signed 16-bit value and refuses negatives, so the limit
    // must not exceed 32767.
    if (nameListOffset > kQRResMaxMapOffset)
        return kQRErrIO;

    std::vector<uint32> offsets(refCount);
    uint64 dataLength = 0;
    for (uint64 k = 0; k < refCount; ++k) {
        offsets[k] = uint32(dataLength);
        // Each block takes four extra bytes for its length. Blocks of 10 and 6 bytes get offsets 0
        // and 14, and the data length is 24.
        dataLength += 4 + uint64(blockLengths[k]);
        if (dataLength > kQRResMaxDataLength)
            return kQRErrIO;
    }
    uint64 nameBytes = 0;
    for (const TQRResourceType& type : types)
        for (const auto& ref : type.refs)
            if (ref->named) {
                // Tests where this name starts, not where it ends, because only the start is
                // stored in the reference; the last name may run past the limit.
                if (nameBytes > kQRResMaxMapOffset)
                    return kQRErrIO;
                nameBytes += 1 + ref->name.size();
            }

    out.nameListOffset = uint32(nameListOffset);
    out.header.dataOffset = kQRResHeaderSize;
    out.header.dataLength = uint32(dataLength);
    out.header.mapOffset = kQRResHeaderSize + uint32(dataLength);
    out.header.mapLength = uint32(nameListOffset + nameBytes);
    out.dataOffsets = std::move(offsets);
    return 0;
}

void TQRResourceMap::WriteHeader(const TQRResourceLayout& layout, uint8* bytes) const
{
    // Clears the whole header area, so the bytes after the four words are zero; the buffer must
    // hold kQRResHeaderSize bytes.
    std::memset(bytes, 0, kQRResHeaderSize);
    PutHeaderWords(bytes, layout.header);
}

std::vector<uint8> TQRResourceMap::WriteMap(const TQRResourceLayout& layout) const
{
    std::vector<uint8> map(layout.header.mapLength);
    uint8* p = map.data();
    PutHeaderWords(p, layout.header);
    Put32(p + 16, nextMap);
    Put16(p + 20, fileRef);
    Put16(p + 22, fileAttributes);
    Put16(p + 24, kTypeListOffset);
    Put16(p + 26, layout.nameListOffset);

    uint8* typeBase = p + kTypeListOffset;
    Put16(typeBase, types.empty() ? kNoTypes : uint32(types.size() - 1));
    // The first reference list follows the type entries. With two types it starts at 2 + 16 = 18,
    // and if the first type has three references the next list starts at 18 + 36 = 54.
    uint32 refList = 2 + kTypeEntrySize * uint32(types.size());
    uint8* names = p + layout.nameListOffset;
    uint32 nameOffset = 0;
    size_t k = 0;
    for (size_t t = 0; t < types.size(); ++t) {
        const TQRResourceType& type = types[t];
        uint8* entry = typeBase + 2 + kTypeEntrySize * t;
        Put32(entry, uint32(type.code));
        // Stored less one, as Parse expects, so a type must have at least one reference.
        Put16(entry + 4, uint32(type.refs.size() - 1));
        Put16(entry + 6, refList);
        for (size_t r = 0; r < type.refs.size(); ++r, ++k) {
            const TQRResourceRef& ref = *type.refs[r];
            uint8* q = typeBase + refList + kRefSize * r;
            Put16(q, uint16(ref.id));
            if (ref.named) {
                Put16(q + 2, nameOffset);
                names[nameOffset] = uint8(ref.name.size());
                std::memcpy(names + nameOffset + 1, ref.name.data(), ref.name.size());
                nameOffset += 1 + uint32(ref.name.size());
            } else {
                Put16(q + 2, uint16(kNoName));
            }
            // Packs the attributes into the top byte and the data offset into the lower 24 bits,
            // so the offset must fit there. Masked attributes of 0x20 and offset 14 give
            // 0x2000000E.
            Put32(q + 4, uint32(ref.attributes & ~kQRResChanged) << 24 | layout.dataOffsets[k]);
            Put32(q + 8, 0);
        }
        refList += kRefSize * uint32(type.refs.size());
    }
    return map;
}

// Brings the references in line with a written file: new lengths and offsets, and no changed bits.
// Pass the same block lengths that Layout was given, since their count is not checked again.
void TQRResourceMap::Apply(const TQRResourceLayout& layout, const std::vector<uint32>& blockLengths)
{
    header = layout.header;
    size_t k = 0;
    for (TQRResourceType& type : types)
        for (auto& ref : type.refs) {
            ref->blockLength = blockLengths[k];
            ref->dataOffset = layout.dataOffsets[k++];
            ref->hasBlock = true;
            ref->attributes &= uint8(~kQRResChanged);
        }
}
