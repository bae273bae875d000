#include "VLStringEditor.h"

#include "VLCodecSupport.h"

#include <algorithm>

void VLDecodeStringList(const uint8* data, int32 size, TQRStringArray& list)
{
    TVLByteReader reader(data, size);
    uint16 count = 0;
    if (!reader.Read16(count) || count > kVLMaxStringListCount)
        return;
    TQRString255 text;
    for (uint16 i = 0; i < count && reader.ReadCounted(text); ++i) {
        text.ExternalToNative();
        VLAppend(list, TQRHeapString(text));
    }
}

void VLEncodeStringList(const TQRStringArray& list, TQRBinaryStream& stream)
{
    const uint32 count = std::min<uint32>(list.GetCount(), kVLMaxStringListCount);
    stream.Write(uint16(count));
    TQRHeapString external;
    for (uint32 i = 0; i < count; ++i) {
        VLToExternalCounted(list[i], external);
        VLWriteCounted(stream, external);
    }
}
