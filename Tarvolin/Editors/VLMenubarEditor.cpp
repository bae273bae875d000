#include "VLMenubarEditor.h"

#include "VLCodecSupport.h"

#include <algorithm>

void VLDecodeMenuBar(const uint8* data, int32 size, TQRArray<int16>& ids)
{
    ids.Clear();
    TVLByteReader reader(data, size);
    uint16 count = 0;
    if (!reader.Read16(count) || count > kVLMaxMenuBarCount)
        return;
    uint16 id = 0;
    for (uint16 i = 0; i < count && reader.Read16(id); ++i)
        VLAppend(ids, int16(id));
}

void VLEncodeMenuBar(const TQRArray<int16>& ids, TQRBinaryStream& stream)
{
    const uint32 count = std::min<uint32>(ids.GetCount(), kVLMaxMenuBarCount);
    stream.Write(int16(count));
    for (uint32 i = 0; i < count; ++i)
        stream.Write(ids[i]);
}
