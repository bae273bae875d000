// The 'COMP' component record: 432 big-endian bytes, texts in fixed length-prefixed fields.
#pragma once

#include "QRStream.h"
#include "QRString.h"
#include "QRTypes.h"

constexpr TQRFourCC kQRTypeComponent = 'COMP';

struct TQRComponentRecord {
    static constexpr int32 kSize = 432;

    int32 family = 0;
    int32 componentClass = 0;
    TQRString63 name;
    TQRString63 subFamilyName;
    int32 version = 0;
    TQRString31 versionText;
    TQRString255 description;
    int32 interfaceVersion = 0;
};

// Field by field. Data that ends early shows in the stream's flags (end of data).
TQRBinaryStream& QRReadComponentRecord(TQRBinaryStream& stream, TQRComponentRecord& record);
TQRBinaryStream& QRWriteComponentRecord(TQRBinaryStream& stream, const TQRComponentRecord& record);
