// The 'FTYP' codec of the file-type editor. Per file type: a four-character key, a name ended
// by a zero byte (stored unconverted, at most 31 characters), a counted list of type codes and
// a counted list of extensions (three characters in the high bytes, the low byte 0).
#pragma once

#include "QRArray.h"
#include "QROwnedPtr.h"
#include "QRStream.h"
#include "QRString.h"
#include "QRTypes.h"

constexpr TQRFourCC kVLTypeFileTypes = 'FTYP';
// The core's reader keeps a name of up to 31 characters and reads on as counts after that.
constexpr int32 kVLMaxFileTypeName = 31;

struct TVLFileTypeRecord {
    TVLFileTypeRecord();

    TQRFourCC key = 0;
    TQRHeapString name;
    TQRArray<int32> typeCodes;
    TQRArray<int32> extensions;
};

using TVLFileTypeList = TQRArray<TQROwnedPtr<TVLFileTypeRecord>>;

// The contents of a new resource: key '****', "Empty file type", type code '****', extension
// txt.
void VLNewFileTypes(TVLFileTypeList& types);
// Replaces the list by the resource's types. A count below 1 is none. Answers 0, or 0x80010024
// when a name has no zero byte within the data or a count needs more bytes than remain; the
// list is then empty.
int32 VLDecodeFileTypes(const uint8* data, int32 size, TVLFileTypeList& types);
// Names cut to 31 characters, extensions with their low byte cleared; counts at most 32767.
void VLEncodeFileTypes(const TVLFileTypeList& types, TQRBinaryStream& stream);
