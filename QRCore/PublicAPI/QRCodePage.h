// The native code page: Windows-1252, fixed. Its case tables, and its conversion to and from
// UTF-8 at the operating system's boundary.
#pragma once

#include "QRTypes.h"

class TQRString;

// Always true: one byte is one character, and the double-byte walk never finds a lead byte.
constexpr bool QRIsCodePage1252() noexcept
{
    return true;
}

// Windows-1252 casing: a-z, the accented letters 0xE0-0xFE (but 0xF7) and the four letters of
// the 0x80 row. 0xDF, 0xB5 and 0x83 have no other case and stay.
uint8 QRCharUpper(uint8 c) noexcept;
uint8 QRCharLower(uint8 c) noexcept;
// In place, up to the NUL.
void QRCharUpperText(char* text) noexcept;
void QRCharLowerText(char* text) noexcept;

// Case-insensitive order of two NUL-terminated texts: the lower-cased bytes compared as
// unsigned values. Answers below 0, 0 or above 0.
int32 QRCompareIgnoreCase(const char* a, const char* b) noexcept;

// The Unicode code point of a native byte; -1 for the five bytes that have none
// (0x81, 0x8D, 0x8F, 0x90, 0x9D).
int32 QRNativeToUnicode(uint8 c) noexcept;
// The native byte of a code point; false when Windows-1252 cannot hold it.
bool QRUnicodeToNative(uint32 codePoint, uint8& out) noexcept;

// Whole texts across the boundary. Nothing is ever substituted: a byte without a code point,
// bytes that are not UTF-8, or a character Windows-1252 cannot hold make the conversion answer
// false and leave out empty.
bool QRNativeToUTF8(const TQRString& native, TQRString& utf8);
bool QRUTF8ToNative(const char* utf8, int32 length, TQRString& native);
// Typed and pasted text: bytes that are not UTF-8 and characters that Windows-1252 cannot hold
// (NUL included) are left out. False only when the string cannot hold the result.
bool QRUTF8ToNativeDropping(const char* utf8, int32 length, TQRString& native);
