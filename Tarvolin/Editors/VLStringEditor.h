// The 'STR#' codec of the string-list editor: a 16-bit count, then each string as a length
// byte and its bytes, in the file character set. The core's string look-up reads the same
// layout.
#pragma once

#include "QRStream.h"
#include "QRStringArray.h"
#include "QRTypes.h"

constexpr TQRFourCC kVLTypeStringList = 'STR#';
// The count is signed: more strings read back as none.
constexpr int32 kVLMaxStringListCount = 0x7FFF;

// Appends the strings, converted to native and each at most 255 characters, to the list. A
// count of 0 or 0x8000 and above gives none; a length byte or string that would run past the
// end ends the list, keeping the complete strings before it. Serves the editor and the strings
// export alike.
void VLDecodeStringList(const uint8* data, int32 size, TQRStringArray& list);
// The count and the strings, converted to the file character set and cut to 255 bytes; at
// most kVLMaxStringListCount of them.
void VLEncodeStringList(const TQRStringArray& list, TQRBinaryStream& stream);
