/*
 * Numbers and strings are stored high byte first over a byte stream, and a resource stream reads a
 * block in memory or builds a new one for a handle. The numeric overloads all go through
 * ReadBigEndian and WriteBigEndian, so byte order is settled in one place. A string's count takes
 * one or four bytes depending on the kind of string object, not on its text, so data must be read
 * back into a string of the same count width. Text is converted to the external character set on
 * writing and back on reading.
 */
#include "QRException.h"
#include "QRMemMgr.h"
#include "QRStream.h"
#include "QRString.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Strings below this capacity (every fixed form but TQRString1023) take a one-byte count.
constexpr int32 kWideCountCapacity = 256;
constexpr int32 kScratchSize = 4096;
constexpr int32 kMaxFieldLength = 255;

bool HasWideCount(const TQRString& s)
{
    return s.IsGrowable() || s.GetCapacity() >= kWideCountCapacity;
}

} // namespace

uint64 TQRBinaryStream::ReadBigEndian(int32 size)
{
    uint8 bytes[8];
    // A short read answers 0 and drops the partial bytes; only the stream's flags tell it from a
    // stored zero.
    if (ReadBytes(bytes, size) < size)
        return 0;
    uint64 value = 0;
    for (int32 i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

void TQRBinaryStream::WriteBigEndian(uint64 value, int32 size)
{
    uint8 bytes[8];
    // Filled from the end, so the low byte lands last: 0x1234 in two bytes becomes 0x12, 0x34.
    for (int32 i = size - 1; i >= 0; --i) {
        bytes[i] = uint8(value);
        value >>= 8;
    }
    WriteBytes(bytes, size);
}

TQRStream& TQRBinaryStream::Read(TQRString& s)
{
    bool wide = HasWideCount(s);
    // The wide count passes through int32 so that 0xFFFFFFFF becomes -1 and is refused below, not
    // taken as four billion bytes. A one-byte count cannot be negative.
    int64 count = wide ? int64(int32(ReadBigEndian(4))) : int64(ReadBigEndian(1));
    s.AssignBytes(nullptr, 0);
    if (!IsGood() || count == 0)
        return *this;
    if (count < 0) {
        RaiseFlags(kQRStreamError);
        return *this;
    }
    // In chunks, so that a count larger than the data costs only the bytes that are there.
    uint8 scratch[kScratchSize];
    int32 flags = 0;
    while (count > 0) {
        // A count of 10000 is read as 4096, 4096 and 1808 bytes.
        int32 chunk = int32(std::min<int64>(count, kScratchSize));
        int32 n = ReadBytes(scratch, chunk);
        flags |= GetFlags();
        s.AppendBytes(scratch, n);
        count -= n;
        // A short chunk ends the loop, and the bytes already appended stay in the string.
        if (n < chunk)
            break;
    }
    // The flags gathered over all chunks replace those of the last one, so the caller sees the
    // union.
    ClearFlags();
    RaiseFlags(flags);
    s.TranslateToNative();
    return *this;
}

TQRStream& TQRBinaryStream::Read(double& value)
{
    value = std::bit_cast<double>(ReadBigEndian(8));
    return *this;
}

TQRStream& TQRBinaryStream::Read(float& value)
{
    value = std::bit_cast<float>(uint32(ReadBigEndian(4)));
    return *this;
}

TQRStream& TQRBinaryStream::Read(uint32& value)
{
    value = uint32(ReadBigEndian(4));
    return *this;
}

TQRStream& TQRBinaryStream::Read(int32& value)
{
    value = int32(uint32(ReadBigEndian(4)));
    return *this;
}

TQRStream& TQRBinaryStream::Read(uint16& value)
{
    value = uint16(ReadBigEndian(2));
    return *this;
}

TQRStream& TQRBinaryStream::Read(int16& value)
{
    value = int16(uint16(ReadBigEndian(2)));
    return *this;
}

TQRStream& TQRBinaryStream::Read(char& c)
{
    c = char(ReadBigEndian(1));
    return *this;
}

TQRStream& TQRBinaryStream::Read(uint8& c)
{
    c = uint8(ReadBigEndian(1));
    return *this;
}

TQRStream& TQRBinaryStream::Write(const TQRString& s)
{
    const TQRString* text = &s;
    TQRHeapString external;
    if (QRGetCharsetTable()) {
        s.NativeToExternal(external);
        text = &external;
    }
    int32 n = text->GetByteLength();
    // The width is chosen from s and not from text, which may by now be the growable heap copy and
    // would always ask for four bytes.
    if (HasWideCount(s)) {
        WriteBigEndian(uint32(n), 4);
    } else {
        // A one-byte count cannot express more than 255, so longer converted text is cut there.
        n = std::min(n, kMaxFieldLength);
        WriteBigEndian(uint32(n), 1);
    }
    if (IsGood() && n > 0)
        WriteBytes(text->Buffer(), n);
    return *this;
}

TQRStream& TQRBinaryStream::Write(double value)
{
    WriteBigEndian(std::bit_cast<uint64>(value), 8);
    return *this;
}

TQRStream& TQRBinaryStream::Write(float value)
{
    WriteBigEndian(std::bit_cast<uint32>(value), 4);
    return *this;
}

TQRStream& TQRBinaryStream::Write(uint32 value)
{
    WriteBigEndian(value, 4);
    return *this;
}

TQRStream& TQRBinaryStream::Write(int32 value)
{
    WriteBigEndian(uint32(value), 4);
    return *this;
}

TQRStream& TQRBinaryStream::Write(uint16 value)
{
    WriteBigEndian(value, 2);
    return *this;
}

TQRStream& TQRBinaryStream::Write(int16 value)
{
    WriteBigEndian(uint16(value), 2);
    return *this;
}

TQRStream& TQRBinaryStream::Write(char c)
{
    WriteBigEndian(uint8(c), 1);
    return *this;
}

TQRStream& TQRBinaryStream::Write(uint8 c)
{
    WriteBigEndian(c, 1);
    return *this;
}

// The field has a fixed width of max + 1 bytes, a count byte and then the text, and is consumed
// whole however short the text is. A max outside 0 to 255 reads nothing and leaves s unchanged.
void TQRBinaryStream::ReadCountedField(int32 max, TQRString& s)
{
    if (max < 0 || max > kMaxFieldLength)
        return;
    uint8 field[kMaxFieldLength + 1];
    int32 got = ReadBytes(field, max + 1);
    // The count byte is not relied on alone: with max 31, a count of 40 yields 31 bytes, and if
    // only 11 bytes arrive, at most 10.
    int32 n = got > 0 ? std::min({int32(field[0]), max, got - 1}) : 0;
    s.AssignBytes(field + 1, n);
    s.ExternalToNative();
}

void TQRBinaryStream::WriteCountedField(int32 max, const TQRString& s)
{
    if (max < 0 || max > kMaxFieldLength)
        return;
    TQRHeapString external;
    s.NativeToExternal(external);
    // Zeroed because the full width is written, padding after the text included.
    uint8 field[kMaxFieldLength + 1] = {};
    int32 n = std::min(external.GetByteLength(), max);
    field[0] = uint8(n);
    std::memcpy(field + 1, external.Buffer(), size_t(n));
    WriteBytes(field, max + 1);
}

TQRResourceStream::TQRResourceStream(const void* bytes, int32 size)
{
    ReadOver(bytes, size);
}

TQRResourceStream::TQRResourceStream(uint8** data, int32* size, int32 mode)
{
    if (!data || !size) {
        // A missing handle reads like missing bytes.
        ReadOver(nullptr, 1);
    } else if (mode & kQRStreamWrite) {
        // Write mode only remembers the handle; its block and size stay as they are until Commit.
        ClearFlags();
        fHandleData = data;
        fHandleSize = size;
    } else {
        ReadOver(*data, *size);
    }
}

void TQRResourceStream::ReadOver(const void* bytes, int32 size)
{
    // Null bytes are accepted only with a size of zero or less, which reads as an empty block;
    // with a positive size the stream is empty and carries the error flag.
    bool valid = bytes || size <= 0;
    ReplaceBlock(valid ? static_cast<uint8*>(const_cast<void*>(bytes)) : nullptr, valid ? std::max(size, 0) : 0,
                 false, kQRStreamRead);
    if (!valid)
        RaiseFlags(kQRStreamError);
}

int32 TQRResourceStream::Commit() noexcept
{
    // Works once and only in write mode: the handle pointers are cleared at the end, so a second
    // call answers kQRErrIO.
    if (!fHandleData || !OwnsBlock())
        return kQRErrIO;
    // The length is taken while the stream still has its block, before DetachData passes ownership
    // to the handle.
    int32 written = GetWrittenEnd();
    uint8* block = DetachData();
    // The handle's old block is released through QRMemMgr, so it must have been allocated there.
    QRMemMgr::Free(*fHandleData);
    *fHandleData = block;
    *fHandleSize = written;
    fHandleData = nullptr;
    fHandleSize = nullptr;
    return kQRNoError;
}
