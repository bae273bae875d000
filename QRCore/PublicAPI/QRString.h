// The one string type of the system: NUL-terminated bytes in the native code page that know
// their byte length and character count. The fixed forms keep an inline buffer, never allocate
// and silently cut what does not fit; TQRHeapString grows its buffer from QRMemMgr.
#pragma once

#include "QRArray.h"
#include "QRTypes.h"

#include <algorithm>
#include <type_traits>

class TQRString {
public:
    TQRString(const TQRString&) = delete;
    virtual ~TQRString() = default;

    TQRString& operator=(const TQRString& other)
    {
        Assign(other);
        return *this;
    }

    // Building. Fixed forms keep what fits and cut at a byte; the heap form grows.
    // No bytes keeps the buffer's contents and only sets the length, the NUL and the count.
    void AssignBytes(const void* bytes, int32 n);
    // Null leaves the string alone.
    void AssignCString(const char* text);
    // A length byte and that many bytes behind it; null does nothing.
    void AssignCounted(const uint8* counted);
    void Assign(const TQRString& other);
    void Append(const TQRString& other);
    void AppendBytes(const void* bytes, int32 n);
    // One byte in the native code page (the low byte of code); nothing when it does not fit.
    void AppendChar(uint16 code);
    // Nothing when other is empty or index lies outside 0 to the character count. A fixed
    // form keeps the first capacity bytes of prefix + other + rest.
    void Insert(const TQRString& other, int32 index);
    // Fixed forms: min(n, capacity); the heap form reserves n first. Writes no NUL, no recount.
    void SetByteLength(int32 n);
    void AssignNumber(int32 value);
    // Without force, a code at or below 0x21212121 (unsigned) gives its decimal text, and the
    // text ends at the first zero byte; with force all four bytes stay.
    void AssignType(int32 code, bool force = false);

    // Reading.
    char* Buffer() noexcept { return fText; }
    const char* Buffer() const noexcept { return fText; }
    int32 GetByteLength() const noexcept { return fLength; }
    int32 GetCharCount() const noexcept { return fCount; }
    int32 GetCapacity() const noexcept { return fCapacity; }
    bool IsEmpty() const noexcept { return fLength == 0; }
    // 0 at or past the end; a negative index reads character 0.
    uint16 CharAt(int32 index) const noexcept;
    // From the low bytes of characters 0 to 3, high byte first; missing ones give 0 bytes.
    int32 ToType() const noexcept;
    void CopyToCString(char* buffer) const noexcept;
    // A length byte and the bytes; a longer string gives its first 255 bytes.
    void CopyToCounted(uint8* buffer) const noexcept;
    int32 CharsToBytes(int32 start, int32 count) const noexcept;

    // Changing in place.
    void SetLength(int32 chars);
    void Delete(int32 start, int32 count);
    void Mid(int32 start, int32 count);
    void SetCharAt(uint16 code, int32 index);
    void ToUpper() noexcept;
    void ToLower() noexcept;

    // Searching: character indexes, -1 when not found.
    int32 FindString(const TQRString& other, int32 start) const noexcept;
    int32 Find(uint16 code, int32 start) const noexcept;
    int32 ReverseFind(uint16 code, int32 start) const noexcept;

    // Ordering ignores case (QRCompareIgnoreCase); Equals and Compare are byte-wise.
    bool IsLess(const TQRString& other) const noexcept;
    bool IsGreater(const TQRString& other) const noexcept;
    bool IsLessOrEqual(const TQRString& other) const noexcept;
    bool IsGreaterOrEqual(const TQRString& other) const noexcept;
    bool Equals(const TQRString& other) const noexcept;
    // -1, 0 or 1, comparing unsigned bytes.
    int32 Compare(const TQRString& other) const noexcept;
    // Both upper-cased, each cut to 1023 bytes.
    bool EqualsIgnoreCase(const TQRString& other) const noexcept;

    // Numbers, with the decimal separator kept by QRGetCachedDecimalSeparator.
    void AssignFloat(float value, int32 decimals);
    void AssignDouble(double value, int32 digits);
    void AssignTwoDecimals(double value);
    // Reads the separator each time (QRGetDecimalSeparator); ',' is skipped unless it is the
    // separator, and at most 9 fraction digits count.
    double ToFloat() const;
    // 0 when nothing can be read.
    double ToDouble() const;
    // Every ',' ignored; leading blanks, a sign and digits; 0 when there are none.
    int32 ToInteger() const noexcept;
    // Every character a digit, '-', '+' or the separator (an empty string is a number).
    bool IsNumber() const;

    // Character-set translation of text that goes to or comes from files and resources.
    // out receives this string in the file character set; out may be this string.
    void NativeToExternal(TQRString& out) const;
    void ExternalToNative();
    void TranslateToNative();
    // Direction 0 file to native, 1 native to file; nothing without a loaded table.
    void TranslateCharset(int32 direction);

    // True for the heap form: its capacity follows its contents.
    virtual bool IsGrowable() const noexcept { return false; }

protected:
    constexpr TQRString(char* buffer, int32 capacity) noexcept : fText(buffer), fCapacity(capacity) {}

    // Makes room for needed bytes where the form can grow; fixed forms cannot.
    virtual void Grow(int32 needed);

    // Only the heap form swaps its buffer.
    void SetStorage(char* buffer, int32 capacity) noexcept
    {
        fText = buffer;
        fCapacity = capacity;
    }
    void Recount() noexcept;
    // The contents (cut to capacity) move into a buffer of capacity + 1 bytes, which becomes
    // the storage; the old buffer is answered for the form to free.
    char* MoveToBuffer(char* buffer, int32 capacity) noexcept;

private:
    // Replaces n bytes at byte position at by the given bytes, keeping what fits.
    void Splice(int32 at, int32 n, const char* bytes, int32 count);

    char* fText;
    int32 fCount = 0;
    int32 fLength = 0;
    int32 fCapacity;
};

// Shared by the range constructors of every form: count characters from start; count 0, or a
// range past the end, takes the rest; a start at or past the end gives an empty string.
void AssignRange(TQRString& target, const TQRString& source, int32 start, int32 count);

// The fixed forms, named after their capacity in bytes.
template <int32 N>
class TQRFixedString : public TQRString {
public:
    // Only the NUL: every edit writes the bytes up to its new end, and nothing reads past it.
    // A constant (the empty string) must be initialised whole.
    constexpr TQRFixedString() noexcept : TQRString(fStorage, N)
    {
        if (std::is_constant_evaluated())
            std::fill_n(fStorage, N + 1, char(0));
        else
            fStorage[0] = 0;
    }
    TQRFixedString(const char* text) : TQRFixedString() { AssignCString(text); }
    TQRFixedString(const void* bytes, int32 n) : TQRFixedString() { AssignBytes(bytes, n); }
    TQRFixedString(const TQRString& other) : TQRFixedString() { Assign(other); }
    TQRFixedString(const TQRFixedString& other) : TQRFixedString() { Assign(other); }
    TQRFixedString(const TQRString& other, int32 start, int32 count) : TQRFixedString()
    {
        AssignRange(*this, other, start, count);
    }

    TQRFixedString& operator=(const TQRFixedString& other)
    {
        Assign(other);
        return *this;
    }
    using TQRString::operator=;

private:
    char fStorage[N + 1];
};

class TQRString15 final : public TQRFixedString<15> {
public:
    using TQRFixedString::TQRFixedString;
    using TQRFixedString::operator=;
};
class TQRString31 final : public TQRFixedString<31> {
public:
    using TQRFixedString::TQRFixedString;
    using TQRFixedString::operator=;
};
class TQRString63 final : public TQRFixedString<63> {
public:
    using TQRFixedString::TQRFixedString;
    using TQRFixedString::operator=;
};
class TQRString255 final : public TQRFixedString<255> {
public:
    using TQRFixedString::TQRFixedString;
    using TQRFixedString::operator=;
};
class TQRString1023 final : public TQRFixedString<1023> {
public:
    using TQRFixedString::TQRFixedString;
    using TQRFixedString::operator=;
};

class TQRHeapString final : public TQRString {
public:
    TQRHeapString() noexcept;
    TQRHeapString(const char* text);
    TQRHeapString(const void* bytes, int32 n);
    TQRHeapString(const TQRString& other);
    TQRHeapString(const TQRHeapString& other);
    TQRHeapString(const TQRString& other, int32 start, int32 count);
    TQRHeapString(TQRHeapString&& other) noexcept;
    ~TQRHeapString() override;

    TQRHeapString& operator=(const TQRHeapString& other)
    {
        Assign(other);
        return *this;
    }
    TQRHeapString& operator=(TQRHeapString&& other) noexcept;
    using TQRString::operator=;

    // The buffer becomes n + 1 bytes, contents kept (cut when shorter), capacity n.
    void Reserve(int32 n);

    bool IsGrowable() const noexcept override { return true; }

protected:
    void Grow(int32 needed) override;

private:
    void ReleaseBuffer() noexcept;
};

// Texts of up to 23 bytes in place, longer ones on the heap: for the thousands of short names
// a big list holds, where an allocation each costs more than the bytes.
class TQRCompactString final : public TQRString {
public:
    TQRCompactString() noexcept : TQRString(fInline, kInlineCapacity), fInline{} {}
    TQRCompactString(const TQRCompactString&) = delete;
    ~TQRCompactString() override;
    using TQRString::operator=;

    bool IsGrowable() const noexcept override { return true; }

protected:
    void Grow(int32 needed) override;

private:
    static constexpr int32 kInlineCapacity = 23;
    char fInline[kInlineCapacity + 1];
};

// Passed wherever a string argument is required but not used.
extern const TQRString15 QREmptyString;

TQRString1023 QRConcatStrings(const TQRString& a, const TQRString& b);

// Every "^" followed by the decimal text of i is replaced by item i (null items are skipped).
// The text is scanned once, so text that a replacement brings in is never searched again; at a
// "^" the lowest index whose key matches wins ("^10" with two items is item 1 and a "0").
// Fixed strings are cut at their capacity as each insertion is made.
void QRSubstituteParams(TQRString& text, const TQRString* const* items, int32 count);
template <class TStringPtr>
void QRSubstituteParams(TQRString& text, const TQRArray<TStringPtr>& items)
{
    QRSubstituteParams(text, items.GetStorage(), int32(items.GetCount()));
}
void QRSubstituteParam(TQRString& text, const TQRString& replacement, int32 n);

// 8-bit hash for the 256 buckets of the part registry.
uint8 QRHashName(const TQRString& name) noexcept;
// Every byte equal to from becomes to; nothing for null or equal characters.
void QRReplaceChar(char* text, char from, char to) noexcept;

// The double-byte walk, in single-byte form: one byte is one character.
int32 QRCountChars(const char* text) noexcept;
inline int32 QRCharSize(uint8) noexcept
{
    return 1;
}
inline uint16 QRCharCodeAt(const char* position) noexcept
{
    return uint8(*position);
}
inline const char* QRNextChars(const char* position, int32 n) noexcept
{
    return position + n;
}
inline const char* QRPrevChars(const char* start, const char* position, int32 n) noexcept
{
    return position - start < n ? start : position - n;
}

// The decimal separator of the user's settings. The first form asks each time; the second asks
// once and keeps the answer until QRForgetDecimalSeparator.
char QRGetDecimalSeparator();
char QRGetCachedDecimalSeparator();
void QRForgetDecimalSeparator() noexcept;

// Character translation between the file character set and the native one, from the 'TRSL'
// resource. Without a table, translation changes nothing.
struct TQRCharsetTable {
    // [0] file to native, [1] native to file; 0 drops a byte, 27 substitutes its list text.
    uint8 table[2][256];
    // Each list as stored: a length byte, then entries of key byte, text and NUL. Length 0: none.
    uint8 list[2][256];
};

constexpr int32 kQRCharsetTableID = 10000;

// Answers 0, or 0x80010024 for data under 514 bytes or a list running past the end, which
// loads no table. A loaded table replaces the one before.
int32 QRLoadCharsetTable(const uint8* bytes, int32 size);
void QRFreeCharsetTable() noexcept;
const TQRCharsetTable* QRGetCharsetTable() noexcept;
