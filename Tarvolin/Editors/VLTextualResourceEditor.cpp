#include "VLTextualResourceEditor.h"

#include <cstring>

void VLDecodeText(const uint8* data, int32 size, TQRHeapString& text)
{
    if (!data || size <= 0) {
        text.AssignBytes(nullptr, 0);
        return;
    }
    const void* zero = std::memchr(data, 0, size_t(size));
    text.AssignBytes(data, zero ? int32(static_cast<const uint8*>(zero) - data) : size);
}

void VLEncodeText(const TQRString& text, TQRBinaryStream& stream)
{
    if (text.GetByteLength() > 0)
        stream.WriteBytes(text.Buffer(), text.GetByteLength());
    stream.Write(uint8(0));
}
