/*
 * Turns values into text on a byte stream and back, on top of ReadBytes and WriteBytes. The text
 * readers skip leading blanks, scan through a TQRStreamCursor, commit it and only then set fFlags
 * from what the scan raised; ReadDecimal walks the bytes itself when PeekUnread offers them in
 * memory. Numbers are written without regard to the locale, and strings in quotes with backslash
 * escapes that ReadQuoted undoes. The stream also owns a list of tagged memory blocks, which is
 * freed with it.
 */
#include "QRStream.h"

#include "QRCodePage.h"
#include "QRMemMgr.h"
#include "QRStreamCursor.h"
#include "QRString.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

bool IsDelimiter(int32 c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool IsDigit(int32 c)
{
    return c >= '0' && c <= '9';
}

// A quoted string stores at most this many characters.
constexpr int32 kQuotedLimit = 256;

// The decimal form of a double: full integer part in fixed notation below 1e15, an exponent
// form above; the fraction rounded to precision digits without trailing zeros, a fraction that
// rounds up to 1 carrying into the integer part. NaN is "0", the infinities +-2147483647.
int32 FormatDecimal(double value, int32 precision, char* out)
{
    char* p = out;
    if (std::isnan(value)) {
        *p++ = '0';
        return 1;
    }
    if (std::isinf(value)) {
        const char* text = value < 0 ? "-2147483647" : "2147483647";
        std::strcpy(out, text);
        return int32(std::strlen(text));
    }
    // With 17 digits at most, scale and the scaled fraction stay within 64 bits and the digits fit
    // their buffer.
    precision = std::clamp(precision, 0, 17);
    double magnitude = std::fabs(value);
    if (magnitude >= 1e15) {
        if (value < 0)
            *p++ = '-';
        char text[64];
        auto result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific,
                                    precision);
        char* e = std::find(text, result.ptr, 'e');
        char* mantissaEnd = e;
        // 1.5e15 at precision 6 arrives as 1.500000e+15; dropping the zeros here and the plus sign
        // below leaves 1.5e15.
        if (std::find(text, e, '.') != e) {
            while (mantissaEnd[-1] == '0')
                --mantissaEnd;
            if (mantissaEnd[-1] == '.')
                --mantissaEnd;
        }
        p = std::copy(text, mantissaEnd, p);
        *p++ = 'e';
        const char* exponent = e + 1;
        if (*exponent == '+')
            ++exponent;
        while (*exponent == '0' && exponent + 1 < result.ptr)
            ++exponent;
        p = std::copy(exponent, static_cast<const char*>(result.ptr), p);
        return int32(p - out);
    }
    uint64 scale = 1;
    for (int32 i = 0; i < precision; ++i)
        scale *= 10;
    uint64 integer = uint64(magnitude);
    uint64 fraction = uint64(std::llround((magnitude - double(integer)) * double(scale)));
    // 2.999 at precision 2 has the scaled fraction 99.9, which rounds to 100 and carries, so 3 is
    // printed.
    if (fraction >= scale) {
        integer += 1;
        fraction = 0;
    }
    // Tested after the rounding, so -0.001 at precision 2 prints as 0 and not as -0.
    if (value < 0 && (integer != 0 || fraction != 0))
        *p++ = '-';
    p = std::to_chars(p, p + 24, integer).ptr;
    if (fraction != 0) {
        *p++ = '.';
        char digits[24];
        // Filling from the right keeps leading zeros: 0.05 at precision 3 has the fraction 50,
        // hence the digits 050, and prints as 0.05. A fraction other than 0 also guarantees that
        // the trimming loop below stops.
        for (int32 i = precision - 1; i >= 0; --i) {
            digits[i] = char('0' + fraction % 10);
            fraction /= 10;
        }
        int32 n = precision;
        while (digits[n - 1] == '0')
            --n;
        p = std::copy(digits, digits + n, p);
    }
    return int32(p - out);
}

} // namespace

// Gives the absolute position of a seek without checking it against the length. The sums are made
// in 64 bits, so they cannot overflow; an unknown origin gives -1.
int64 TQRStream::SeekTarget(int32 position, int32 length, int32 offset, int32 origin) noexcept
{
    switch (origin) {
    case kQRSeekFromStart:
        return offset;
    case kQRSeekFromCurrent:
        return int64(position) + offset;
    case kQRSeekFromEnd:
        // Offsets from the end count backwards: length 100 and offset 10 give 90.
        return int64(length) - offset;
    default:
        return -1;
    }
}

TQRStream::~TQRStream()
{
    for (int32 i = 0; i < fItemCount; ++i)
        QRMemMgr::Free(fItems[i].block);
    QRMemMgr::Free(fItems);
}

bool TQRStream::ReadChar(char& out)
{
    return ReadBytes(&out, 1) == 1;
}

// Null tells TQRStreamCursor and ReadDecimal that there are no bytes in memory, so they use
// ReadChar and UnreadChar. A stream that overrides this must override SkipUnread too, as the base
// version only stores the flags and moves nothing.
const uint8* TQRStream::PeekUnread(int32& count) noexcept
{
    count = 0;
    return nullptr;
}

void TQRStream::SkipUnread(int32, int32 flags) noexcept
{
    fFlags = flags;
}

namespace {

// Reads past delimiters; answers the first other character (consumed) or -1.
template <class TNext>
int32 NextNonDelimiter(TNext next)
{
    int32 c;
    do {
        c = next();
    } while (IsDelimiter(c));
    return c;
}

} // namespace

void TQRStream::SkipDelimiters()
{
    int32 flags = 0;
    TQRStreamCursor cursor(*this);
    int32 c = NextNonDelimiter([&] { return cursor.Next(flags); });
    if (c >= 0)
        cursor.Unread(char(c));
    // Commit may store flags of its own through SkipUnread, so the scan's flags follow it. They
    // are added here, while the value readers replace fFlags.
    cursor.Commit();
    fFlags |= flags;
}

namespace {

// The decimal's text, the next byte through next() (-1 at the end); the byte after the digits
// is given back through putBack unless it is a delimiter that ends a good number.
template <class TNext, class TPutBack>
bool ScanDecimal(bool isSigned, int64& value, TNext next, TPutBack putBack)
{
    int32 c = NextNonDelimiter(next);
    bool negative = c == '-';
    // A minus is accepted for unsigned numbers too and wraps, so "-1" gives 4294967295. A plus is
    // accepted for signed ones only.
    if (c == '-' || (c == '+' && isSigned))
        c = next();
    bool ok = IsDigit(c);
    uint32 accumulated = 0;
    // The value wraps at 2^32 instead of stopping: 4294967297 gives 1.
    for (; IsDigit(c); c = next())
        accumulated = accumulated * 10 + uint32(c - '0');
    // "12 x" leaves the stream at the x, with the blank consumed, and "12,5" leaves it at the
    // comma. Without digits the stopping byte is given back, but a sign before it stays consumed.
    if (!(ok && IsDelimiter(c)))
        putBack(c);
    uint32 bits = negative ? 0u - accumulated : accumulated;
    value = isSigned ? int64(int32(bits)) : int64(bits);
    return ok;
}

} // namespace

bool TQRStream::ReadDecimal(bool isSigned, int64& value)
{
    int32 flags = 0;
    bool ok;
    int32 available = 0;
    if (const uint8* start = PeekUnread(available)) {
        // In place, as the cursor reads it: the last read's end flag goes to SkipUnread.
        const uint8* p = start;
        const uint8* end = start + available;
        // last holds the flag of the latest read alone, as the cursor's fLastFlags does, while
        // flags gathers what the whole scan raised.
        int32 last = 0;
        auto next = [&]() -> int32 {
            if (p == end) {
                last = kQRStreamEndOfData;
                flags |= kQRStreamEndOfData;
                return -1;
            }
            last = 0;
            return *p++;
        };
        ok = ScanDecimal(isSigned, value, next, [&](int32 c) {
            if (c >= 0)
                --p;
        });
        SkipUnread(int32(p - start), last);
    } else {
        TQRStreamCursor cursor(*this);
        ok = ScanDecimal(isSigned, value, [&] { return cursor.Next(flags); },
                         [&](int32 c) { cursor.PutBack(c, flags); });
        cursor.Commit();
    }
    // Set last, because SkipUnread and Commit store flags themselves.
    fFlags = flags | (ok ? 0 : kQRStreamError);
    return ok;
}

TQRStream& TQRStream::Read(TQRStreamManipulator manipulator)
{
    return manipulator(*this);
}

TQRStream& TQRStream::Read(TQRString& s)
{
    // Room for the 256 characters ReadQuoted stores and a NUL. The rest of a longer string is read
    // and dropped, so the stream still ends up behind it.
    char text[kQuotedLimit + 1];
    ReadQuoted(text, sizeof text);
    s.AssignCString(text);
    return *this;
}

TQRStream& TQRStream::Read(double& value)
{
    int32 flags = 0;
    TQRStreamCursor cursor(*this);
    auto next = [&] { return cursor.Next(flags); };
    int32 c = NextNonDelimiter(next);
    bool negative = c == '-';
    if (c == '-' || c == '+')
        c = next();
    value = 0.0;
    if (!IsDigit(c) && c != '.') {
        cursor.PutBack(c, flags);
        cursor.Commit();
        fFlags = flags | kQRStreamError;
        return *this;
    }
    // The significant digits and a decimal exponent; from_chars then rounds correctly.
    constexpr int32 kDigits = 40;
    char digits[kDigits + 24];
    int32 count = 0;
    int64 exponent = 0;
    auto take = [&](int32 digit, bool fractional) {
        // Leading zeros are not stored, a stored fraction digit lowers the exponent, and beyond 40
        // digits only those before the point still count, by raising it. "12.5" gives 125 with
        // exponent -1, and "0.05" gives 5 with exponent -2.
        if (count == 0 && digit == '0') {
            exponent -= fractional ? 1 : 0;
        } else if (count < kDigits) {
            digits[count++] = char(digit);
            exponent -= fractional ? 1 : 0;
        } else if (!fractional) {
            ++exponent;
        }
    };
    for (; IsDigit(c); c = next())
        take(c, false);
    if (c == '.') {
        for (c = next(); IsDigit(c); c = next())
            take(c, true);
    }
    if (c == 'e' || c == 'E') {
        c = next();
        bool negativeExponent = c == '-';
        if (c == '-' || c == '+')
            c = next();
        int64 e = 0;
        // The cap keeps a long exponent from overflowing e and still lies far outside the range of
        // a double.
        for (; IsDigit(c); c = next())
            e = std::min<int64>(e * 10 + (c - '0'), 1000000);
        exponent += negativeExponent ? -e : e;
    }
    // These count as part of the number's end, so "12:30" can be read as 12 and then 30.
    while (c == ':' || c == '/')
        c = next();
    if (!IsDelimiter(c))
        cursor.PutBack(c, flags);
    cursor.Commit();
    fFlags = flags;
    // Only zeros or a lone point came in, so there is no digit to hand to from_chars; the sign is
    // kept.
    if (count == 0) {
        value = negative ? -0.0 : 0.0;
        return *this;
    }
    char* end = digits + count;
    *end++ = 'e';
    // The clamped exponent takes at most seven characters, which fit with the 'e' into the 24
    // bytes kept behind the digits.
    end = std::to_chars(end, digits + sizeof digits, std::clamp<int64>(exponent, -100000, 100000)).ptr;
    double magnitude = 0.0;
    auto result = std::from_chars(digits, end, magnitude);
    // from_chars leaves magnitude alone when the number is out of range. The exponent's sign then
    // tells a too large value, held at DBL_MAX, from a too small one, which becomes 0.
    if (result.ec == std::errc::result_out_of_range)
        magnitude = exponent > 0 ? DBL_MAX : 0.0;
    value = negative ? -magnitude : magnitude;
    return *this;
}

TQRStream& TQRStream::Read(float& value)
{
    double wide = 0.0;
    Read(wide);
    // Clamped before the conversion, which is undefined for a double beyond the range of float.
    value = float(std::clamp(wide, double(-FLT_MAX), double(FLT_MAX)));
    return *this;
}

// The unsigned forms leave the value alone without a number; the signed ones store 0.
template <class T>
TQRStream& TQRStream::ReadInteger(T& value)
{
    constexpr bool isSigned = std::is_signed_v<T>;
    int64 v = 0;
    // T(v) keeps the low bits only: 70000 read into a uint16 gives 4464.
    if (ReadDecimal(isSigned, v) || isSigned)
        value = T(v);
    return *this;
}

TQRStream& TQRStream::Read(uint32& value)
{
    return ReadInteger(value);
}

TQRStream& TQRStream::Read(int32& value)
{
    return ReadInteger(value);
}

TQRStream& TQRStream::Read(uint16& value)
{
    return ReadInteger(value);
}

TQRStream& TQRStream::Read(int16& value)
{
    return ReadInteger(value);
}

TQRStream& TQRStream::Read(char& c)
{
    int32 flags = 0;
    TQRStreamCursor cursor(*this);
    int32 next = NextNonDelimiter([&] { return cursor.Next(flags); });
    cursor.Commit();
    fFlags = flags;
    // A NUL byte in the data gives 0 as well as the end does; fFlags tells the two apart.
    c = next >= 0 ? char(next) : 0;
    return *this;
}

TQRStream& TQRStream::Read(uint8& c)
{
    char value = 0;
    Read(value);
    c = uint8(value);
    return *this;
}

TQRStream& TQRStream::Read(char* word, int32 size)
{
    ReadWord(word, size);
    return *this;
}

void TQRStream::ReadWord(char* buffer, int32 size)
{
    // One byte is kept for the NUL. A size of 0 makes the limit -1, so nothing is stored.
    ReadText(buffer, size, size - 1, false);
}

void TQRStream::ReadQuoted(char* buffer, int32 size)
{
    ReadText(buffer, size, std::min(kQuotedLimit, size - 1), true);
}

void TQRStream::ReadText(char* buffer, int32 size, int32 limit, bool quotes)
{
    int32 flags = 0;
    TQRStreamCursor cursor(*this);
    auto next = [&] { return cursor.Next(flags); };
    int32 stored = 0;
    auto store = [&](int32 c) {
        // Characters past the limit are still consumed, so the next read starts behind the whole
        // word and not inside it.
        if (stored < limit)
            buffer[stored++] = char(c);
    };
    int32 c = NextNonDelimiter(next);
    if (quotes && c == '"') {
        for (c = next(); c >= 0 && c != '"'; c = next()) {
            // The byte after a backslash is stored as it is and skips the loop's test, so an
            // escaped quote does not end the string.
            if (c == '\\')
                c = next();
            if (c >= 0)
                store(c);
        }
    } else {
        for (; c >= 0 && !IsDelimiter(c); c = next())
            store(c);
        // The delimiter behind a word stays in the stream, whereas ReadDecimal consumes the one
        // behind a good number. The closing quote of the other branch is consumed as well.
        cursor.PutBack(c, flags);
    }
    if (size > 0)
        buffer[stored] = 0;
    cursor.Commit();
    fFlags = flags;
}

TQRStream& TQRStream::Write(TQRStreamManipulator manipulator)
{
    return manipulator(*this);
}

TQRStream& TQRStream::Write(const TQRString& s)
{
    // Quoted, so that Read(TQRString&) gets blanks and quotes back; Write(const char*) puts out
    // the bare text.
    WriteQuoted(s.Buffer());
    return *this;
}

TQRStream& TQRStream::Write(double value)
{
    char text[64];
    WriteBytes(text, FormatDecimal(value, fPrecision, text));
    return *this;
}

TQRStream& TQRStream::Write(float value)
{
    double wide = value;
    // 0.1f widened to double is about 0.1000000015, and rounding to six decimals brings back 0.1.
    // Below 1e9 the scaled value stays under 1e15, where a double still holds whole numbers
    // exactly.
    if (std::fabs(wide) < 1e9)
        wide = std::round(wide * 1e6) / 1e6;
    return Write(wide);
}

namespace {

template <class T>
TQRStream& WriteInteger(TQRStream& stream, T value)
{
    char text[24];
    auto result = std::to_chars(text, text + sizeof text, value);
    stream.WriteBytes(text, int32(result.ptr - text));
    return stream;
}

} // namespace

TQRStream& TQRStream::Write(uint32 value)
{
    return WriteInteger(*this, value);
}

TQRStream& TQRStream::Write(int32 value)
{
    return WriteInteger(*this, value);
}

TQRStream& TQRStream::Write(uint16 value)
{
    return WriteInteger(*this, value);
}

TQRStream& TQRStream::Write(int16 value)
{
    return WriteInteger(*this, value);
}

TQRStream& TQRStream::Write(char c)
{
    // A character goes out as its raw byte, not as a decimal number like the wider integer types.
    WriteBytes(&c, 1);
    return *this;
}

TQRStream& TQRStream::Write(uint8 c)
{
    WriteBytes(&c, 1);
    return *this;
}

TQRStream& TQRStream::Write(const char* text)
{
    WriteBytes(text, int32(std::strlen(text)));
    return *this;
}

void TQRStream::WriteQuoted(const char* text)
{
    int32 flags = 0;
    auto put = [&](const char* bytes, int32 n) {
        // WriteBytes may set fFlags anew for each piece, so they are gathered here and an earlier
        // piece's error is not lost.
        if (n > 0) {
            WriteBytes(bytes, n);
            flags |= fFlags;
        }
    };
    put("\"", 1);
    const char* run = text;
    for (const char* p = text; *p; ++p) {
        // The escaped character starts the next run instead of being written alone: for a"b the
        // pieces are a, the backslash, then "b, between the outer quotes.
        if (*p == '\\' || *p == '"') {
            put(run, int32(p - run));
            put("\\", 1);
            run = p;
        }
    }
    put(run, int32(std::strlen(run)));
    put("\"", 1);
    fFlags = flags;
}

void TQRStream::WriteText(const TQRString& s)
{
    // Without a table NativeToExternal would only copy the text, so that copy is spared.
    if (!QRGetCharsetTable()) {
        WriteBytes(s.Buffer(), s.GetByteLength());
        return;
    }
    TQRHeapString external;
    s.NativeToExternal(external);
    WriteBytes(external.Buffer(), external.GetByteLength());
}

// Keeps its own copy of the n bytes under tag. A second call with the same tag frees the earlier
// block, so a pointer that FindItem gave for it is no longer valid. The copy is made before that,
// so bytes may even point into the old block.
void TQRStream::SetItem(int32 tag, const void* bytes, int32 n)
{
    n = std::max(n, 0);
    // Never a null block, so that FindItem tells an empty block from a missing tag.
    void* block = QRMemMgr::Allocate(size_t(std::max(n, 1)));
    if (n > 0)
        std::memcpy(block, bytes, size_t(n));
    for (int32 i = 0; i < fItemCount; ++i) {
        if (fItems[i].tag == tag) {
            QRMemMgr::Free(fItems[i].block);
            fItems[i].block = block;
            return;
        }
    }
    try {
        // fItems changes only when the call succeeds. If it throws, the new block is in no list
        // yet and has to be freed here.
        fItems = static_cast<TItem*>(QRMemMgr::Reallocate(fItems, sizeof(TItem) * size_t(fItemCount + 1)));
    } catch (...) {
        QRMemMgr::Free(block);
        throw;
    }
    fItems[fItemCount++] = {tag, block};
}

// The block stays the stream's own and must not be freed by the caller, who also has to know its
// size.
void* TQRStream::FindItem(int32 tag) noexcept
{
    for (int32 i = 0; i < fItemCount; ++i) {
        if (fItems[i].tag == tag)
            return fItems[i].block;
    }
    return nullptr;
}

TQRStream& QRWriteLineEnd(TQRStream& stream)
{
    stream.WriteBytes("\r\n", 2);
    return stream;
}

int32 QRStrLen(const char* text) noexcept
{
    return int32(std::strlen(text));
}

char* QRStrCopy(char* destination, const char* source) noexcept
{
    while ((*destination = *source++) != 0)
        ++destination;
    // This is the address of the NUL just written, so a further QRStrCopy can go on from there.
    return destination;
}

// The comparison ends with the shorter text: "ab" and "abc" give 0, and an empty text gives 0 with
// any other. Through uint8, bytes above 127 sort after ASCII.
int32 QRStrComparePrefix(const char* a, const char* b) noexcept
{
    for (; *a && *b; ++a, ++b) {
        if (*a != *b)
            return int32(uint8(*a)) - int32(uint8(*b));
    }
    return 0;
}

bool QRCharsEqualIgnoreCase(char a, char b) noexcept
{
    return QRCharUpper(uint8(a)) == QRCharUpper(uint8(b));
}
