#include "VLCOMPEditor.h"

#include "QRException.h"

#include <cstring>

int32 VLDecodeComponent(const uint8* data, int32 size, TVLComponentData& component)
{
    if (!data || size < TQRComponentRecord::kSize)
        return kQRErrIO;
    TQRResourceStream stream(static_cast<const void*>(data), TQRComponentRecord::kSize);
    TQRComponentRecord record;
    QRReadComponentRecord(stream, record);
    if (!stream.IsGood())
        return kQRErrIO;
    const uint32 tail = uint32(size - TQRComponentRecord::kSize);
    if (!component.tail.SetCount(tail))
        return kQRErrNoMemory;
    if (tail > 0)
        std::memcpy(&component.tail[0], data + TQRComponentRecord::kSize, tail);
    component.record = record;
    return kQRNoError;
}

void VLEncodeComponent(const TVLComponentData& component, TQRBinaryStream& stream)
{
    QRWriteComponentRecord(stream, component.record);
    if (component.tail.GetCount() > 0)
        stream.WriteBytes(&component.tail[0], int32(component.tail.GetCount()));
}
