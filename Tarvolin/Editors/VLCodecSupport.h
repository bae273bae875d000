// What the editors' codecs share: a bounded big-endian reader over a caller's block and the
// counted-string writer.
#pragma once

#include "QRArray.h"
#include "QRException.h"
#include "QRStream.h"
#include "QRString.h"
#include "QRTypes.h"

#include <utility>

// The longest text a counted string holds.
constexpr int32 kVLCountedMax = 255;

// Every read is checked against the bytes left: a read that does not fit takes nothing,
// answers false and leaves the position where it was, so a decoder can end a list at the last
// whole element.

class TVLByteReader {
public:
    TVLByteReader(const uint8* data, int32 size) noexcept : fData(data), fSize(data && size > 0 ? size : 0) {}

    int32 GetPosition() const noexcept { return fPosition; }
    int32 GetLeft() const noexcept { return fSize - fPosition; }
    bool Has(int64 n) const noexcept { return n >= 0 && n <= GetLeft(); }
    // The bytes from the position on.
    const uint8* Here() const noexcept { return fData + fPosition; }

    bool Skip(int32 n) noexcept
    {
        if (!Has(n))
            return false;
        fPosition += n;
        return true;
    }
    bool Read8(uint8& out) noexcept { return ReadWord(1, out); }
    bool Read16(uint16& out) noexcept { return ReadWord(2, out); }
    bool Read32(uint32& out) noexcept { return ReadWord(4, out); }
    // A length byte and that many bytes, as stored (no character-set conversion).
    bool ReadCounted(TQRString& out)
    {
        if (!Has(1) || !Has(1 + int64(fData[fPosition])))
            return false;
        const int32 n = fData[fPosition];
        out.AssignBytes(fData + fPosition + 1, n);
        fPosition += 1 + n;
        return true;
    }

private:
    template <class T>
    bool ReadWord(int32 n, T& out) noexcept
    {
        if (!Has(n))
            return false;
        uint32 value = 0;
        for (int32 i = 0; i < n; ++i)
            value = value << 8 | fData[fPosition + i];
        out = T(value);
        fPosition += n;
        return true;
    }

    const uint8* fData;
    int32 fSize;
    int32 fPosition = 0;
};

// The text in the file character set, cut to what a counted string holds.
inline void VLToExternalCounted(const TQRString& native, TQRString& external)
{
    native.NativeToExternal(external);
    if (external.GetByteLength() > kVLCountedMax)
        external.SetLength(kVLCountedMax);
}

// A length byte and the bytes, as given (the caller converts); cut to 255 bytes.
inline void VLWriteCounted(TQRBinaryStream& stream, const TQRString& text)
{
    const int32 n = text.GetByteLength() < kVLCountedMax ? text.GetByteLength() : kVLCountedMax;
    stream.Write(uint8(n));
    if (n > 0)
        stream.WriteBytes(text.Buffer(), n);
}

// Appends to a caller's list whatever growth step it was given: one without a step grows by a
// fifth. Out of memory throws 0x80010002.
template <class T, class U>
void VLAppend(TQRArray<T>& list, U&& value)
{
    if (list.GrowthAmount() == 0)
        list.SetGrowByPercent();
    if (!list.Append(std::forward<U>(value)))
        QR_THROW(kQRErrNoMemory);
}
