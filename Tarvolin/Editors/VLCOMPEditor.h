// The 'COMP' codec of the component record editor: the core's fixed 432-byte record, and
// whatever follows it, which the editor does not show but writes back as it was.
#pragma once

#include "QRArray.h"
#include "QRComponentRecord.h"
#include "QRStream.h"
#include "QRTypes.h"

struct TVLComponentData {
    TQRComponentRecord record;
    // The bytes after the record.
    TQRArray<uint8> tail;
};

// Answers 0, or 0x80010024 for fewer than 432 bytes (the record is not made up from less; the
// data is left as it was). Texts are read converted to native and cut to their fields; a length
// byte beyond its field is clamped to it.
int32 VLDecodeComponent(const uint8* data, int32 size, TVLComponentData& component);
// The record, then the kept tail. A new resource is the encoding of an empty record: 432 zero
// bytes.
void VLEncodeComponent(const TVLComponentData& component, TQRBinaryStream& stream);
