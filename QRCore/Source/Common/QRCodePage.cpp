/*
 * Case mapping, caseless comparison and UTF-8 conversion for single-byte Windows-1252 text. The
 * case functions and the comparison share kCase, a pair of tables built at compile time, so they
 * need no locale or set-up. The converters work one character at a time by way of its Unicode code
 * point, using kRow80 by index in one direction and by search in the other. When a conversion
 * fails, its output is emptied, so no partial text is left behind.
 */
#include "QRCodePage.h"

#include "QRString.h"

#include <array>

namespace {

// Code points of 0x80-0x9F; 0 marks the bytes without one. Every other byte is its own code point.
constexpr uint16 kRow80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

struct TCaseTables {
    std::array<uint8, 256> upper;
    std::array<uint8, 256> lower;
};

constexpr TCaseTables MakeCaseTables()
{
    TCaseTables t{};
    // Every byte starts as its own upper and lower case, so those without a partner pass through
    // unchanged.
    for (int c = 0; c < 256; ++c) {
        t.upper[c] = uint8(c);
        t.lower[c] = uint8(c);
    }
    auto pair = [&t](int lowerCase, int upperCase) {
        t.upper[lowerCase] = uint8(upperCase);
        t.lower[upperCase] = uint8(lowerCase);
    };
    for (int c = 'a'; c <= 'z'; ++c)
        pair(c, c - 0x20);
    for (int c = 0xE0; c <= 0xFE; ++c) {
        // 0xF7 and 0xD7 are the division and multiplication signs, which are not a case pair.
        if (c != 0xF7)
            pair(c, c - 0x20);
    }
    // These letters do not follow the 0x20 distance of the loops; 0xFF in particular pairs with
    // 0x9F, while 0xDF, the sharp s, keeps mapping to itself.
    pair(0x9A, 0x8A);
    pair(0x9C, 0x8C);
    pair(0x9E, 0x8E);
    pair(0xFF, 0x9F);
    return t;
}

constexpr TCaseTables kCase = MakeCaseTables();

// Appends one code point as UTF-8 (at most 3 bytes for Windows-1252's characters).
int32 EncodeUTF8(uint32 cp, char* out)
{
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    // The euro sign, 0x20AC, becomes 0xE2 0x82 0xAC.
    out[0] = char(0xE0 | (cp >> 12));
    out[1] = char(0x80 | ((cp >> 6) & 0x3F));
    out[2] = char(0x80 | (cp & 0x3F));
    return 3;
}

// Decodes one code point at p (n bytes left); answers its length, 0 for a malformed sequence
// (overlong forms, surrogates and values above 0x10FFFF included).
int32 DecodeUTF8(const uint8* p, int32 n, uint32& cp)
{
    uint8 b = p[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    int32 length;
    uint32 minimum;
    if ((b & 0xE0) == 0xC0) {
        length = 2;
        cp = b & 0x1F;
        minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3;
        cp = b & 0x0F;
        minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4;
        cp = b & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // Checked before the continuation bytes are touched, so a sequence cut off by the end of the
    // text is not read past it.
    if (length > n)
        return 0;
    for (int32 i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // The minimum catches overlong forms: 0xC1 0x81 decodes to 0x41, which is below 0x80 and
    // belongs in one byte. cp has been written by then, so callers must test the length before
    // using it.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

uint8 QRCharUpper(uint8 c) noexcept
{
    return kCase.upper[c];
}

uint8 QRCharLower(uint8 c) noexcept
{
    return kCase.lower[c];
}

void QRCharUpperText(char* text) noexcept
{
    for (; *text; ++text)
        *text = char(kCase.upper[uint8(*text)]);
}

void QRCharLowerText(char* text) noexcept
{
    for (; *text; ++text)
        *text = char(kCase.lower[uint8(*text)]);
}

int32 QRCompareIgnoreCase(const char* a, const char* b) noexcept
{
    const auto* p = reinterpret_cast<const uint8*>(a);
    const auto* q = reinterpret_cast<const uint8*>(b);
    for (;; ++p, ++q) {
        int32 d = int32(kCase.lower[*p]) - int32(kCase.lower[*q]);
        // Only 0 maps to 0, so equal values with *p at its terminator mean that both texts ended
        // together; a shorter text differs at its terminator and sorts first.
        if (d != 0 || *p == 0)
            return d;
    }
}

int32 QRNativeToUnicode(uint8 c) noexcept
{
    if (c < 0x80 || c > 0x9F)
        return c;
    uint16 cp = kRow80[c - 0x80];
    // The bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character and answer -1.
    return cp ? cp : -1;
}

bool QRUnicodeToNative(uint32 codePoint, uint8& out) noexcept
{
    // Code points 0x80 to 0x9F are not taken directly, since those bytes stand for other
    // characters; they go on to the search and fail, the smallest entry there being 0x0152.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        out = uint8(codePoint);
        return true;
    }
    for (int32 i = 0; i < 32; ++i) {
        if (kRow80[i] != 0 && kRow80[i] == codePoint) {
            out = uint8(0x80 + i);
            return true;
        }
    }
    return false;
}

// Both conversions size the output once (a heap string would otherwise grow by every byte).
bool QRNativeToUTF8(const TQRString& native, TQRString& utf8)
{
    // Three bytes per character is the worst case, so 10 characters ask for 30 before the text is
    // emptied and appended to.
    utf8.SetByteLength(3 * native.GetByteLength());
    utf8.AssignBytes(nullptr, 0);
    const auto* text = reinterpret_cast<const uint8*>(native.Buffer());
    char encoded[3];
    for (int32 i = 0; i < native.GetByteLength(); ++i) {
        int32 cp = QRNativeToUnicode(text[i]);
        // Catches a zero byte inside the text as well as the bytes without a character.
        if (cp <= 0) {
            utf8.AssignBytes(nullptr, 0);
            return false;
        }
        int32 n = EncodeUTF8(uint32(cp), encoded);
        int32 before = utf8.GetByteLength();
        utf8.AppendBytes(encoded, n);
        // A string of fixed capacity may take fewer bytes than offered; comparing lengths turns
        // that into a failure instead of a cut sequence.
        if (utf8.GetByteLength() != before + n) {
            utf8.AssignBytes(nullptr, 0);
            return false;
        }
    }
    return true;
}

namespace {

// Strict: any byte that is not UTF-8, and any character Windows-1252 cannot hold, fails the
// whole text. Otherwise they are left out.
bool ConvertUTF8(const char* utf8, int32 length, TQRString& native, bool strict)
{
    // Each character takes at least one UTF-8 byte and gives at most one native byte, so the input
    // length is enough.
    native.SetByteLength(length);
    native.AssignBytes(nullptr, 0);
    const auto* p = reinterpret_cast<const uint8*>(utf8);
    for (int32 i = 0; i < length;) {
        uint32 cp = 0;
        uint8 c = 0;
        int32 n = DecodeUTF8(p + i, length - i, cp);
        bool mapped = n != 0 && cp != 0 && QRUnicodeToNative(cp, c);
        int32 before = native.GetByteLength();
        if (mapped)
            native.AppendChar(c);
        // Running out of room fails in both modes; only unmappable input depends on strict.
        if ((strict && !mapped) || (mapped && native.GetByteLength() != before + 1)) {
            native.AssignBytes(nullptr, 0);
            return false;
        }
        // A valid character with no native byte is skipped whole, such as the three bytes of
        // U+4E2D, while a malformed sequence is skipped one byte at a time so decoding can pick up
        // at the next lead byte.
        i += n ? n : 1;
    }
    return true;
}

} // namespace

bool QRUTF8ToNative(const char* utf8, int32 length, TQRString& native)
{
    return ConvertUTF8(utf8, length, native, true);
}

// Answers false only when native cannot hold the text, so true does not mean that nothing was left
// out.
bool QRUTF8ToNativeDropping(const char* utf8, int32 length, TQRString& native)
{
    return ConvertUTF8(utf8, length, native, false);
}
