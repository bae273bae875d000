#include "VLFileTypeEditor.h"

#include "QRException.h"
#include "VLCodecSupport.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32 kMaxCount = 0x7FFF;
constexpr TQRFourCC kAnyCode = '****';
constexpr int32 kExtensionTxt = 0x74787400;
constexpr int32 kExtensionMask = int32(0xFFFFFF00u);

bool ReadCodes(TVLByteReader& reader, TQRArray<int32>& codes)
{
    uint16 count = 0;
    if (!reader.Read16(count))
        return false;
    // Signed, as the core reads it; refused before anything is taken when the data is short.
    const int32 n = int16(count) < 0 ? 0 : int16(count);
    if (!reader.Has(int64(n) * 4))
        return false;
    codes.Clear();
    for (int32 i = 0; i < n; ++i) {
        uint32 code = 0;
        reader.Read32(code);
        VLAppend(codes, int32(code));
    }
    return true;
}

bool ReadName(TVLByteReader& reader, TQRString& name)
{
    const uint8* start = reader.Here();
    const void* end = std::memchr(start, 0, size_t(reader.GetLeft()));
    if (!end)
        return false;
    const int32 n = int32(static_cast<const uint8*>(end) - start);
    name.AssignBytes(start, n);
    reader.Skip(n + 1);
    return true;
}

void WriteCodes(TQRBinaryStream& stream, const TQRArray<int32>& codes, int32 mask)
{
    const uint32 count = std::min<uint32>(codes.GetCount(), kMaxCount);
    stream.Write(int16(count));
    for (uint32 i = 0; i < count; ++i)
        stream.Write(int32(codes[i] & mask));
}

} // namespace

TVLFileTypeRecord::TVLFileTypeRecord()
{
    typeCodes.SetGrowByPercent();
    extensions.SetGrowByPercent();
}

void VLNewFileTypes(TVLFileTypeList& types)
{
    types.Clear();
    auto type = std::make_unique<TVLFileTypeRecord>();
    type->key = kAnyCode;
    type->name.AssignCString("Empty file type");
    VLAppend(type->typeCodes, kAnyCode);
    VLAppend(type->extensions, kExtensionTxt);
    VLAppend(types, std::move(type));
}

int32 VLDecodeFileTypes(const uint8* data, int32 size, TVLFileTypeList& types)
{
    types.Clear();
    TVLByteReader reader(data, size);
    uint16 count = 0;
    if (!reader.Read16(count))
        return kQRErrIO;
    for (int32 i = 0; i < int16(count); ++i) {
        auto type = std::make_unique<TVLFileTypeRecord>();
        uint32 key = 0;
        if (!reader.Read32(key) || !ReadName(reader, type->name) || !ReadCodes(reader, type->typeCodes) ||
            !ReadCodes(reader, type->extensions)) {
            types.Clear();
            return kQRErrIO;
        }
        type->key = TQRFourCC(key);
        VLAppend(types, std::move(type));
    }
    return kQRNoError;
}

void VLEncodeFileTypes(const TVLFileTypeList& types, TQRBinaryStream& stream)
{
    const uint32 count = std::min<uint32>(types.GetCount(), kMaxCount);
    stream.Write(int16(count));
    for (uint32 i = 0; i < count; ++i) {
        const TVLFileTypeRecord& type = *types[i];
        stream.Write(int32(type.key));
        const int32 n = std::min(type.name.GetByteLength(), kVLMaxFileTypeName);
        if (n > 0)
            stream.WriteBytes(type.name.Buffer(), n);
        stream.Write(uint8(0));
        WriteCodes(stream, type.typeCodes, -1);
        WriteCodes(stream, type.extensions, kExtensionMask);
    }
}
