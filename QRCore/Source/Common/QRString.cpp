/*
 * Strings of single-byte characters over a buffer that the derived class supplies. fLength counts
 * the stored bytes and fCount those before the first NUL, so fCount never exceeds fLength;
 * searching and indexing go by fCount, copying by fLength. Inserting, deleting and appending runs
 * of bytes go through Splice, which asks Grow for room and cuts the text if it gets too little:
 * the base Grow does nothing, while the heap and compact forms move to a larger buffer. Number
 * conversion, character set tables and the substitution of caret parameters build on these
 * methods.
 */
#include "QRString.h"

#include "QRCodePage.h"
#include "QRException.h"
#include "QRMemMgr.h"
#include "QRSystemServices.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// A substituted byte: the first text of its key in the list, or null.
const uint8* FindListText(const uint8* list, uint8 key, int32& n)
{
    // list[0] counts the bytes that follow, and an entry is a key, its text and a NUL. The list 4,
    // k, a, b, 0 holds one entry, found for k with n = 2. The inner loop also stops at end, so a
    // last text without its NUL stays within the list.
    int32 end = 1 + list[0];
    for (int32 i = 1; i < end;) {
        const uint8* text = list + i + 1;
        int32 length = 0;
        while (i + 1 + length < end && text[length] != 0)
            ++length;
        if (list[i] == key) {
            n = length;
            return text;
        }
        i += length + 2;
    }
    return nullptr;
}

// Owned here and replaced by QRLoadCharsetTable; while it is null, TranslateCharset changes
// nothing.
TQRCharsetTable* gCharsetTable = nullptr;

// While this is false, gSeparator is not valid and the next cached request asks the system.
bool gSeparatorKnown = false;
char gSeparator = '.';

// Numbers are printed into this much room, whatever the precision asked for.
constexpr int32 kNumberRoom = 1024;

} // namespace

// constinit makes it ready before any constructor of a static object runs, so those may use it
// too.
constinit const TQRString15 QREmptyString{};

// ---------------------------------------------------------------------------------------------
// Building

void TQRString::Grow(int32)
{
}

namespace {

// The index of the first zero byte of the word at text, or -1.
template <typename Word>
int32 FirstZeroByte(const char* text) noexcept
{
    // The lowest marked bit belongs to the first byte in memory only in little-endian order.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    constexpr Word kOnes = Word(~Word(0)) / 0xFF;
    Word word;
    // Copied because text may lie at any address, not just one aligned for Word.
    std::memcpy(&word, text, sizeof word);
    // A borrow only starts at a zero byte, so the lowest marked byte is the first zero.
    const Word zeros = (word - kOnes) & ~word & (kOnes << 7);
    // For the hex bytes 61 62 00 63 the lowest mark is bit 23, and 23 / 8 gives index 2.
    return zeros ? int32(__builtin_ctzll(zeros) / 8) : -1;
}

// The characters before the first NUL, or length when there is none.
int32 CountChars(const char* text, int32 length) noexcept
{
    // Most texts are short names, for which the call costs more than a few words. A byte loop
    // over them mispredicts its end, which varies by name.
    constexpr int32 kWordLimit = 32;
    if (length > kWordLimit)
        return int32(::strnlen(text, size_t(length)));
    if (length >= 8) {
        // Whole words, then the last eight bytes, which may overlap bytes already seen (none
        // of them zero).
        for (int32 at = 0;; at += 8) {
            const int32 last = length - 8;
            // A length of 13 is read at 0 and then at 5 instead of 8, so nothing behind the text
            // is touched.
            const int32 from = std::min(at, last);
            const int32 zero = FirstZeroByte<uint64>(text + from);
            if (zero >= 0)
                return from + zero;
            if (from == last)
                return length;
        }
    }
    if (length >= 4) {
        int32 zero = FirstZeroByte<uint32>(text);
        if (zero >= 0)
            return zero;
        // These four bytes may overlap the first four, which held no zero, so a hit here is still
        // the first one.
        zero = FirstZeroByte<uint32>(text + length - 4);
        return zero >= 0 ? length - 4 + zero : length;
    }
    int32 count = 0;
    while (count < length && text[count] != 0)
        ++count;
    return count;
}

} // namespace

// Has to follow each change that can bring in or remove a NUL, or fCount no longer marks the first
// one.
void TQRString::Recount() noexcept
{
    fCount = CountChars(fText, fLength);
}

// Moves the text, cut to fit, into a buffer that must have capacity + 1 bytes. The old buffer is
// returned and not freed, since only the derived class can tell whether it came from the heap.
char* TQRString::MoveToBuffer(char* buffer, int32 capacity) noexcept
{
    const int32 keep = std::min(fLength, capacity);
    std::memcpy(buffer, fText, size_t(keep));
    buffer[keep] = 0;
    char* old = fText;
    SetStorage(buffer, capacity);
    fLength = keep;
    Recount();
    return old;
}

// Replaces the n bytes from at on with count new ones; null bytes only delete. The range must lie
// within fLength, which the callers ensure.
void TQRString::Splice(int32 at, int32 n, const char* bytes, int32 count)
{
    if (!bytes || count <= 0) {
        bytes = nullptr;
        count = 0;
    }
    if (bytes && bytes >= fText && bytes <= fText + fCapacity) {
        // The bytes are our own, and growing or moving could change them first.
        TQRHeapString copy(bytes, count);
        Splice(at, n, copy.Buffer(), count);
        return;
    }
    int32 restStart = at + n;
    int32 restLength = fLength - restStart;
    int32 total = at + count + restLength;
    // Grow may leave the capacity as it was, so the room is measured again below.
    if (total > fCapacity)
        Grow(total);
    // What does not fit is lost from the end: "abcdef" with room for 6, where "XYZ" replaces the
    // two bytes at 1, becomes "aXYZde".
    int32 keepBytes = std::min(count, fCapacity - at);
    int32 keepRest = std::min(restLength, fCapacity - at - keepBytes);
    // The rest moves out of the way first, as the new bytes may be written over its old place. The
    // two ranges can overlap, hence memmove.
    std::memmove(fText + at + keepBytes, fText + restStart, size_t(keepRest));
    if (bytes && keepBytes > 0)
        std::memcpy(fText + at, bytes, size_t(keepBytes));
    fLength = at + keepBytes + keepRest;
    fText[fLength] = 0;
    Recount();
}

void TQRString::AssignBytes(const void* bytes, int32 n)
{
    n = std::max(n, 0);
    // With null only the length is set and the bytes stay what they were; n = 0 empties the
    // string.
    if (!bytes) {
        if (n > fCapacity)
            Grow(n);
        fLength = std::min(n, fCapacity);
        fText[fLength] = 0;
        Recount();
        return;
    }
    const char* from = static_cast<const char*>(bytes);
    // Bytes that are too many or lie in this very buffer need the growing, cutting or copying that
    // Splice does.
    if (n > fCapacity || (from >= fText && from <= fText + fCapacity)) {
        Splice(0, fLength, from, n);
        return;
    }
    // Another text's bytes that fit, as most assignments are: the splice without its steps,
    // counted in the source, which is more often at hand than the bytes just written.
    fCount = CountChars(from, n);
    std::memcpy(fText, from, size_t(n));
    fLength = n;
    fText[n] = 0;
}

void TQRString::AssignCString(const char* text)
{
    // A null text leaves the string unchanged, unlike null bytes in AssignBytes.
    if (text)
        AssignBytes(text, int32(std::strlen(text)));
}

void TQRString::AssignCounted(const uint8* counted)
{
    // The first byte is the length, so at most 255 bytes follow.
    if (counted)
        AssignBytes(counted + 1, counted[0]);
}

void TQRString::Assign(const TQRString& other)
{
    if (&other != this)
        AssignBytes(other.fText, other.fLength);
}

void TQRString::Append(const TQRString& other)
{
    AppendBytes(other.fText, other.fLength);
}

void TQRString::AppendBytes(const void* bytes, int32 n)
{
    // A string can be appended to itself, since Splice first copies bytes that lie in its own
    // buffer.
    if (bytes && n > 0)
        Splice(fLength, 0, static_cast<const char*>(bytes), n);
}

void TQRString::AppendChar(uint16 code)
{
    if (fLength >= fCapacity)
        Grow(fLength + 1);
    // A string that cannot grow drops the character without a sign.
    if (fLength >= fCapacity)
        return;
    char c = char(code & 0xFF);
    // fCount moves along only while no NUL is stored: after a, NUL and b the length is 3 and the
    // count 1.
    if (c != 0 && fCount == fLength)
        ++fCount;
    fText[fLength++] = c;
    fText[fLength] = 0;
}

void TQRString::Insert(const TQRString& other, int32 index)
{
    // An index equal to fCount is allowed and inserts behind the last character; one beyond it
    // changes nothing.
    if (other.fLength == 0 || index < 0 || index > fCount)
        return;
    Splice(index, 0, other.fText, other.fLength);
}

// Sets the length alone, for bytes already in the buffer. No NUL is written and fCount can only
// fall, so code that lengthens the text this way must see to both.
void TQRString::SetByteLength(int32 n)
{
    n = std::max(n, 0);
    if (n > fCapacity)
        Grow(n);
    fLength = std::min(n, fCapacity);
    fCount = std::min(fCount, fLength);
}

void TQRString::AssignNumber(int32 value)
{
    char text[16];
    auto result = std::to_chars(text, text + sizeof text, value);
    AssignBytes(text, int32(result.ptr - text));
}

void TQRString::AssignType(int32 code, bool force)
{
    // Codes up to 0x21212121, which is four times '!', are shown as decimal numbers. The unsigned
    // comparison sends negative codes to the byte form.
    if (!force && uint32(code) <= 0x21212121u) {
        AssignNumber(code);
        return;
    }
    // The high byte comes first: 0x54455854 gives "TEXT".
    char bytes[4] = {char(uint32(code) >> 24), char(uint32(code) >> 16), char(uint32(code) >> 8),
                     char(code)};
    int32 n = 4;
    // Unforced, the text ends at the first zero byte, so 0x41420000 gives "AB"; forced, all four
    // bytes are stored.
    if (!force)
        n = int32(::strnlen(bytes, 4));
    AssignBytes(bytes, n);
}

void AssignRange(TQRString& target, const TQRString& source, int32 start, int32 count)
{
    int32 chars = source.GetCharCount();
    start = std::max(start, 0);
    if (start >= chars) {
        target.AssignBytes(nullptr, 0);
        return;
    }
    // A count of 0 or less means the rest. From "hello", start 1 and count 3 give "ell", and start
    // 3 and count 0 give "lo".
    if (count <= 0 || count > chars - start)
        count = chars - start;
    target.AssignBytes(source.Buffer() + start, source.CharsToBytes(start, count));
}

// ---------------------------------------------------------------------------------------------
// Reading

uint16 TQRString::CharAt(int32 index) const noexcept
{
    index = std::max(index, 0);
    // An index past the end reads as 0, which ToType and QRHashName rely on. The cast keeps bytes
    // above 127 positive.
    return index < fCount ? uint8(fText[index]) : 0;
}

int32 TQRString::ToType() const noexcept
{
    // Undoes the byte form of AssignType: "AB" is filled up with zeros to 0x41420000.
    uint32 code = 0;
    for (int32 i = 0; i < 4; ++i)
        code = (code << 8) | (CharAt(i) & 0xFF);
    return int32(code);
}

void TQRString::CopyToCString(char* buffer) const noexcept
{
    // Nothing is cut here, so buffer needs GetByteLength() + 1 bytes.
    std::memcpy(buffer, fText, size_t(fLength));
    buffer[fLength] = 0;
}

void TQRString::CopyToCounted(uint8* buffer) const noexcept
{
    // The length has to fit into one byte, so a longer text is cut to 255. No NUL is added.
    int32 n = std::min(fLength, 255);
    buffer[0] = uint8(n);
    std::memcpy(buffer + 1, fText, size_t(n));
}

int32 TQRString::CharsToBytes(int32 start, int32 count) const noexcept
{
    start = std::max(start, 0);
    if (start >= fCount || count <= 0)
        return 0;
    // A character is one byte, so this is only a clamp: start 3 and count 10 in a text of 5
    // characters give 2.
    return std::min(count, fCount - start);
}

// ---------------------------------------------------------------------------------------------
// Changing in place

void TQRString::SetLength(int32 chars)
{
    if (chars == fCount)
        return;
    // This can shorten but not lengthen: "abc" set to 10 characters stays "abc". Bytes stored
    // behind an inner NUL are dropped.
    fLength = CharsToBytes(0, std::max(chars, 0));
    fText[fLength] = 0;
    Recount();
}

void TQRString::Delete(int32 start, int32 count)
{
    if (start < 0 || count < 1 || start >= fCount)
        return;
    Splice(start, CharsToBytes(start, count), nullptr, 0);
}

void TQRString::Mid(int32 start, int32 count)
{
    // "abcdef" with start 2 and count 3 becomes "cdef" and then "cde". A count of 0 or less
    // empties the string here, while AssignRange takes it as the rest.
    Delete(0, start);
    SetLength(count);
}

void TQRString::SetCharAt(uint16 code, int32 index)
{
    index = std::max(index, 0);
    if (index >= fCount)
        return;
    fText[index] = char(code & 0xFF);
    // A NUL written into the text lowers fCount, but fLength and the bytes behind it stay.
    if (fText[index] == 0)
        Recount();
}

void TQRString::ToUpper() noexcept
{
    QRCharUpperText(fText);
}

void TQRString::ToLower() noexcept
{
    QRCharLowerText(fText);
}

// ---------------------------------------------------------------------------------------------
// Searching

int32 TQRString::FindString(const TQRString& other, int32 start) const noexcept
{
    if (start < 0 || start >= fCount)
        return -1;
    int32 n = other.fLength;
    // An empty other matches at once, at start.
    for (int32 p = start; p + n <= fCount; ++p) {
        if (std::memcmp(fText + p, other.fText, size_t(n)) == 0)
            return p;
    }
    return -1;
}

int32 TQRString::Find(uint16 code, int32 start) const noexcept
{
    // memchr looks at the low byte only, so without the test on code 0x141 would be found as 'A'.
    if (start < 0 || start >= fCount || code > 0xFF)
        return -1;
    const void* hit = std::memchr(fText + start, code, size_t(fCount - start));
    return hit ? int32(static_cast<const char*>(hit) - fText) : -1;
}

int32 TQRString::ReverseFind(uint16 code, int32 start) const noexcept
{
    // GetCharCount() - 1 is -1 for an empty text, so callers can pass it without a check and get
    // -1 back.
    if (start < 0 || start >= fCount)
        return -1;
    for (int32 p = start; p >= 0; --p) {
        // Without the cast a byte above 127 could be negative as a char and would never equal
        // code.
        if (uint8(fText[p]) == code)
            return p;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Comparing

bool TQRString::IsLess(const TQRString& other) const noexcept
{
    // The ordering tests ignore case, whereas Equals and Compare are exact, so two texts can be
    // neither less nor greater and still not be equal.
    return QRCompareIgnoreCase(fText, other.fText) < 0;
}

bool TQRString::IsGreater(const TQRString& other) const noexcept
{
    return QRCompareIgnoreCase(fText, other.fText) > 0;
}

bool TQRString::IsLessOrEqual(const TQRString& other) const noexcept
{
    return QRCompareIgnoreCase(fText, other.fText) <= 0;
}

bool TQRString::IsGreaterOrEqual(const TQRString& other) const noexcept
{
    return QRCompareIgnoreCase(fText, other.fText) >= 0;
}

bool TQRString::Equals(const TQRString& other) const noexcept
{
    return std::strcmp(fText, other.fText) == 0;
}

int32 TQRString::Compare(const TQRString& other) const noexcept
{
    int d = std::strcmp(fText, other.fText);
    // strcmp promises no more than a sign, which is brought to -1, 0 or 1.
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

bool TQRString::EqualsIgnoreCase(const TQRString& other) const noexcept
{
    // Texts that agree this far count as equal, whatever follows.
    constexpr int32 kLimit = 1023;
    const auto* a = reinterpret_cast<const uint8*>(fText);
    const auto* b = reinterpret_cast<const uint8*>(other.fText);
    for (int32 i = 0; i < kLimit; ++i) {
        if (QRCharUpper(a[i]) != QRCharUpper(b[i]))
            return false;
        if (a[i] == 0)
            return true;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Numbers

char QRGetDecimalSeparator()
{
    return QRSystemServices().GetDecimalSeparator();
}

char QRGetCachedDecimalSeparator()
{
    // The system is asked once, and again only after QRForgetDecimalSeparator.
    if (!gSeparatorKnown) {
        gSeparator = QRGetDecimalSeparator();
        gSeparatorKnown = true;
    }
    return gSeparator;
}

void QRForgetDecimalSeparator() noexcept
{
    gSeparatorKnown = false;
}

namespace {

// Prints with to_chars, which never looks at the process locale, then puts in the separator.
void AssignPrinted(TQRString& s, double value, std::chars_format format, int32 precision)
{
    char text[kNumberRoom];
    // One byte is held back for the NUL. DBL_MAX with 255 decimals takes 565 characters, so the
    // forms used here fit.
    auto result = std::to_chars(text, text + sizeof text - 1, value, format, precision);
    if (result.ec != std::errc()) {
        s.AssignBytes(nullptr, 0);
        return;
    }
    *result.ptr = 0;
    // to_chars writes a point in any case. With ',' as separator, 1234.5 at two decimals goes from
    // 1234.50 to 1234,50.
    QRReplaceChar(text, '.', QRGetCachedDecimalSeparator());
    s.AssignBytes(text, int32(result.ptr - text));
}

} // namespace

void TQRString::AssignFloat(float value, int32 decimals)
{
    AssignPrinted(*this, double(value), std::chars_format::fixed, std::clamp(decimals, 0, 255));
}

void TQRString::AssignDouble(double value, int32 digits)
{
    // Here digits counts significant digits, not decimals as in AssignFloat, and large or tiny
    // values get an exponent.
    AssignPrinted(*this, value, std::chars_format::general, std::clamp(digits, 0, 255));
    // Raises the letter of the exponent: 1e+20 becomes 1E+20.
    QRCharUpperText(fText);
}

void TQRString::AssignTwoDecimals(double value)
{
    AssignPrinted(*this, value, std::chars_format::fixed, 2);
}

double TQRString::ToFloat() const
{
    const char separator = QRGetDecimalSeparator();
    const char* p = fText;
    if (!p || !*p)
        return 0.0;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    double value = 0.0;
    for (;; ++p) {
        // Commas are skipped as group marks unless they are the separator. "1,234.5" gives 1234.5
        // with '.' as separator, but 1.234 with ',', where the scan ends at the point.
        if (*p >= '0' && *p <= '9')
            value = value * 10.0 + (*p - '0');
        else if (*p != ',' || *p == separator)
            break;
    }
    if (*p == separator && *p != 0) {
        ++p;
        double scale = 1.0;
        double fraction = 0.0;
        // At most nine fraction digits are used, and the rest is ignored.
        for (int32 digits = 0; digits < 9 && *p; ++p) {
            if (*p >= '0' && *p <= '9') {
                fraction = fraction * 10.0 + (*p - '0');
                scale *= 10.0;
                ++digits;
            } else if (*p != ',' || *p == separator) {
                break;
            }
        }
        value += fraction / scale;
    }
    return negative ? -value : value;
}

double TQRString::ToDouble() const
{
    // Made on the first call and kept from then on. With it strtod_l expects a point, whatever
    // locale the process has set.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char copy[64];
    // At most 63 characters take part; the copy also lets the separator be exchanged without
    // touching the string.
    int32 n = std::min(fCount, int32(sizeof copy) - 1);
    std::memcpy(copy, fText, size_t(n));
    copy[n] = 0;
    char separator = QRGetCachedDecimalSeparator();
    if (separator != '.')
        QRReplaceChar(copy, separator, '.');
    char* end = nullptr;
    double value = strtod_l(copy, &end, cLocale);
    // end is still at copy when the text does not start with a number.
    return end == copy ? 0.0 : value;
}

int32 TQRString::ToInteger() const noexcept
{
    const char* p = fText;
    // Commas are passed over wherever they stand, so "1,234" gives 1234.
    auto next = [&p] {
        while (*p == ',')
            ++p;
    };
    next();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
        ++p;
        next();
    }
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
        next();
    }
    int64 value = 0;
    for (; *p >= '0' && *p <= '9'; next()) {
        // Holding the value at 2^31 stops long digit runs from overflowing, yet lets the negated
        // value reach INT32_MIN. "3000000000" ends as 2147483647 after the clamp below.
        value = std::min<int64>(value * 10 + (*p++ - '0'), int64(1) << 31);
    }
    value = negative ? -value : value;
    return int32(std::clamp<int64>(value, INT32_MIN, INT32_MAX));
}

bool TQRString::IsNumber() const
{
    char separator = QRGetCachedDecimalSeparator();
    // Tests which characters occur, not their order: "1-2" and the empty string pass, "1e5" does
    // not.
    for (const char* p = fText; *p; ++p) {
        if (!((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == separator))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Character sets

void TQRString::TranslateCharset(int32 direction)
{
    const TQRCharsetTable* table = gCharsetTable;
    // Direction 0 goes from external to native, 1 from native to external.
    if (!table || direction < 0 || direction > 1)
        return;
    const uint8* map = table->table[direction];
    const uint8* list = table->list[direction];
    for (int32 i = 0; i < fLength;) {
        uint8 b = uint8(fText[i]);
        uint8 c = map[b];
        // A map entry of 27 asks for a text from the list, found under the original byte; an entry
        // of 0 drops the byte.
        if (c == 27) {
            int32 n = 0;
            const uint8* text = FindListText(list, b, n);
            if (text && fLength + n >= fCapacity)
                Grow(fLength + n + 1);
            if (text && fLength + n < fCapacity) {
                // The tail moves to make n bytes out of one, and i jumps over them so that the
                // inserted text is not translated again. An empty text removes the byte.
                std::memmove(fText + i + n, fText + i + 1, size_t(fLength - i - 1));
                std::memcpy(fText + i, text, size_t(n));
                fLength += n - 1;
                i += n;
                continue;
            }
            // Without a text in the list, or without room for it, the byte is dropped.
            c = 0;
        }
        if (c == 0) {
            std::memmove(fText + i, fText + i + 1, size_t(fLength - i - 1));
            --fLength;
            continue;
        }
        fText[i++] = char(c);
    }
    fText[fLength] = 0;
    Recount();
}

void TQRString::NativeToExternal(TQRString& out) const
{
    out.Assign(*this);
    if (QRIsCodePage1252())
        out.TranslateCharset(1);
}

void TQRString::ExternalToNative()
{
    // Translates under code page 1252 only, whereas TranslateToNative does so whenever a table is
    // loaded.
    if (QRIsCodePage1252())
        TranslateCharset(0);
}

void TQRString::TranslateToNative()
{
    TranslateCharset(0);
}

int32 QRLoadCharsetTable(const uint8* bytes, int32 size)
{
    constexpr int32 kTables = 512;
    if (!bytes || size < kTables + 2)
        return kQRErrIO;
    int32 length1 = bytes[kTables];
    // The data is two maps of 256 bytes and then two lists, each led by its length byte. With
    // length1 = 10 the second list starts at 523.
    int32 second = kTables + 1 + length1;
    // Checked before anything is allocated or freed, so malformed data leaves the loaded table in
    // use.
    if (second >= size || second + 1 + bytes[second] > size)
        return kQRErrIO;
    auto* table = new TQRCharsetTable{};
    for (int32 d = 0; d < 2; ++d) {
        // Stored transposed: the entry for 16h + l lies at 16l + h.
        for (int32 h = 0; h < 16; ++h) {
            for (int32 l = 0; l < 16; ++l)
                table->table[d][16 * h + l] = bytes[256 * d + 16 * l + h];
        }
    }
    std::memcpy(table->list[0], bytes + kTables, size_t(1 + length1));
    std::memcpy(table->list[1], bytes + second, size_t(1 + bytes[second]));
    // The old table goes only once the new one is filled. Pointers obtained from QRGetCharsetTable
    // before this are no longer valid.
    QRFreeCharsetTable();
    gCharsetTable = table;
    return kQRNoError;
}

void QRFreeCharsetTable() noexcept
{
    delete gCharsetTable;
    gCharsetTable = nullptr;
}

const TQRCharsetTable* QRGetCharsetTable() noexcept
{
    return gCharsetTable;
}

// ---------------------------------------------------------------------------------------------
// The heap form

namespace {
// The buffer of every heap string without one of its own: only its NUL is ever written.
char gNoHeapText[1] = {0};
} // namespace

// Starts on the shared buffer with a capacity of 0, so no memory is needed. The other constructors
// delegate to this one; after that the object counts as constructed, and its destructor runs even
// if their assignment throws.
TQRHeapString::TQRHeapString() noexcept : TQRString(gNoHeapText, 0)
{
}

TQRHeapString::TQRHeapString(const char* text) : TQRHeapString()
{
    AssignCString(text);
}

TQRHeapString::TQRHeapString(const void* bytes, int32 n) : TQRHeapString()
{
    AssignBytes(bytes, n);
}

TQRHeapString::TQRHeapString(const TQRString& other) : TQRHeapString()
{
    Assign(other);
}

TQRHeapString::TQRHeapString(const TQRHeapString& other) : TQRHeapString()
{
    Assign(other);
}

TQRHeapString::TQRHeapString(const TQRString& other, int32 start, int32 count) : TQRHeapString()
{
    AssignRange(*this, other, start, count);
}

TQRHeapString::TQRHeapString(TQRHeapString&& other) noexcept : TQRHeapString()
{
    *this = static_cast<TQRHeapString&&>(other);
}

TQRHeapString& TQRHeapString::operator=(TQRHeapString&& other) noexcept
{
    // Moving a string onto itself would otherwise free the very buffer it is about to take.
    if (&other == this)
        return *this;
    ReleaseBuffer();
    SetStorage(other.Buffer(), other.GetCapacity());
    SetByteLength(other.GetByteLength());
    // SetByteLength can only lower the count left over from the old text, so the new text is
    // counted afresh.
    Recount();
    // Back on the shared buffer, the other string stays usable and its destructor frees nothing.
    other.SetStorage(gNoHeapText, 0);
    other.SetByteLength(0);
    return *this;
}

TQRHeapString::~TQRHeapString()
{
    ReleaseBuffer();
}

void TQRHeapString::ReleaseBuffer() noexcept
{
    if (Buffer() != gNoHeapText)
        QRMemMgr::Free(Buffer());
    // Length and count still describe the old text here; Reserve and the move assignment set them
    // next.
    SetStorage(gNoHeapText, 0);
}

void TQRHeapString::Reserve(int32 n)
{
    n = std::max(n, 0);
    if (n == 0) {
        ReleaseBuffer();
        SetByteLength(0);
        return;
    }
    // The capacity becomes exactly n, even if that is less than before and cuts the text. The
    // extra byte is for the NUL.
    char* old = MoveToBuffer(static_cast<char*>(QRMemMgr::Allocate(size_t(n) + 1)), n);
    if (old != gNoHeapText)
        QRMemMgr::Free(old);
}

void TQRHeapString::Grow(int32 needed)
{
    // Growth adds no spare room, so a row of AppendChar calls on a full string allocates each time
    // unless Reserve was called first.
    if (needed > GetCapacity())
        Reserve(needed);
}

TQRCompactString::~TQRCompactString()
{
    // fInline is part of the object, so only a buffer that Grow allocated is freed.
    if (Buffer() != fInline)
        QRMemMgr::Free(Buffer());
}

void TQRCompactString::Grow(int32 needed)
{
    if (needed <= GetCapacity())
        return;
    char* old = MoveToBuffer(static_cast<char*>(QRMemMgr::Allocate(size_t(needed) + 1)), needed);
    if (old != fInline)
        QRMemMgr::Free(old);
}

// ---------------------------------------------------------------------------------------------
// Other

TQRString1023 QRConcatStrings(const TQRString& a, const TQRString& b)
{
    TQRString1023 result(a);
    result.Append(b);
    return result;
}

namespace {

// The one scan behind both substitutions: items[k] replaces "^" and the decimal text of
// first + k.
void SubstituteKeys(TQRString& text, const TQRString* const* items, int32 count, int32 first)
{
    for (int32 pos = text.Find('^', 0); pos >= 0; pos = text.Find('^', pos)) {
        int32 matched = -1;
        int32 keyLength = 0;
        for (int32 k = 0; k < count && matched < 0; ++k) {
            // A null item leaves its key in the text as it stands.
            if (!items[k])
                continue;
            char key[16];
            auto end = std::to_chars(key, key + sizeof key, first + k).ptr;
            int32 n = int32(end - key);
            if (pos + 1 + n <= text.GetCharCount() &&
                std::memcmp(text.Buffer() + pos + 1, key, size_t(n)) == 0) {
                matched = k;
                keyLength = n + 1;
            }
        }
        if (matched < 0) {
            // A caret without a matching key is ordinary text; stepping over it keeps Find from
            // returning it forever.
            ++pos;
            continue;
        }
        // The key goes first, which makes room for the item in a string that cannot grow.
        text.Delete(pos, keyLength);
        int32 before = text.GetByteLength();
        text.Insert(*items[matched], pos);
        // With "Bob" for "Hi ^0!" the caret is at 3 and pos goes on to 6, so a caret inside the
        // inserted text is not taken for a key.
        pos += text.GetByteLength() - before;
    }
}

} // namespace

void QRSubstituteParams(TQRString& text, const TQRString* const* items, int32 count)
{
    SubstituteKeys(text, items, count, 0);
}

void QRSubstituteParam(TQRString& text, const TQRString& replacement, int32 n)
{
    // A list of one item whose numbering starts at n, so only the caret followed by n is replaced.
    const TQRString* item = &replacement;
    SubstituteKeys(text, &item, 1, n);
}

uint8 QRHashName(const TQRString& name) noexcept
{
    uint8 h = 0;
    for (int32 i = 0; i < name.GetByteLength(); ++i) {
        // Together with the next line this turns the byte left by i % 8 bits, so the order of
        // characters matters: in hex, "ab" gives 61 xor C4 = A5, but "ba" gives 62 xor C2 = A0.
        uint16 shifted = uint16(name.CharAt(i) << (i % 8));
        h ^= uint8(shifted | uint16(int16(shifted) >> 8));
    }
    return h;
}

void QRReplaceChar(char* text, char from, char to) noexcept
{
    // Equal characters need no pass over the text, which is the usual case when the separator is a
    // point.
    if (!text || from == to)
        return;
    for (; *text; ++text) {
        if (*text == from)
            *text = to;
    }
}

int32 QRCountChars(const char* text) noexcept
{
    return int32(std::strlen(text));
}
