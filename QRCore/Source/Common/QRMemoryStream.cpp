/*
 * Implements a stream over a single block of memory, either a growable block the stream owns or a
 * caller's buffer it borrows. Both constructors install their block through ReplaceBlock, and
 * fOwned then decides whether the block is freed, may be reallocated and may be written without
 * the write mode. Reads, writes and seeks share fPosition; they clear the status flags first and
 * then raise end-of-data or error, so the flags describe the last such call.
 */
#include "QRMemMgr.h"
#include "QRStream.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int32 kOwnBlockSize = 4096;
constexpr int32 kGrowthSlack = 4096;
} // namespace

TQRMemoryStream::TQRMemoryStream()
{
    ReplaceBlock(static_cast<uint8*>(QRMemMgr::Allocate(kOwnBlockSize)), kOwnBlockSize, true,
                 kQRStreamRead | kQRStreamWrite);
    RaiseFlags(kQRStreamEndOfData);
}

TQRMemoryStream::TQRMemoryStream(const void* bytes, int32 length, int32 mode)
{
    InitOnBuffer(bytes, length, mode);
}

TQRMemoryStream::~TQRMemoryStream()
{
    FreeBlock();
}

void TQRMemoryStream::FreeBlock() noexcept
{
    if (fOwned)
        QRMemMgr::Free(fStart);
    fOwned = false;
}

void TQRMemoryStream::ReplaceBlock(uint8* start, int32 length, bool owned, int32 mode) noexcept
{
    // This must come first, because FreeBlock needs the old fOwned and fStart to know what to
    // free.
    FreeBlock();
    fStart = start;
    fLength = length;
    fPosition = 0;
    fWrittenEnd = 0;
    fOwned = owned;
    SetMode(mode);
    ClearFlags();
}

void TQRMemoryStream::InitOnBuffer(const void* bytes, int32 length, int32 mode)
{
    // A write buffer needs an explicit positive length. The error flag is raised after
    // ReplaceBlock, which clears the flags.
    if (!bytes || (length <= 0 && (mode & kQRStreamWrite))) {
        ReplaceBlock(nullptr, 0, false, mode);
        RaiseFlags(kQRStreamError);
        return;
    }
    // Length zero on a read-only buffer means zero-ended text: "abc" gives a length of 3, without
    // the terminator.
    if (length == 0)
        length = int32(std::strlen(static_cast<const char*>(bytes)));
    // Read-only blocks are never written (see WriteBytes and UnreadChar), so dropping const is safe.
    ReplaceBlock(static_cast<uint8*>(const_cast<void*>(bytes)), length, false, mode);
}

void TQRMemoryStream::MoveBlock(uint8* start, int32 length) noexcept
{
    // Nothing is freed here and the ownership stays as it was. A position of 10 in a block cut to
    // 6 becomes 6.
    fStart = start;
    fLength = length;
    fPosition = std::min(fPosition, length);
    fWrittenEnd = std::min(fWrittenEnd, length);
}

uint8* TQRMemoryStream::DetachData() noexcept
{
    if (fOwned) {
        fOwned = false;
        // The caller now has to free the block. A length of -1 makes later seeks and writes fail
        // and leaves reads nothing to take, although fStart still points at the data.
        fLength = -1;
    }
    return fStart;
}

int32 TQRMemoryStream::GetPosition()
{
    return fPosition;
}

void TQRMemoryStream::Seek(int32 offset, int32 origin)
{
    ClearFlags();
    int64 target = SeekTarget(fPosition, fLength, offset, origin);
    if (fLength < 0 || target < 0 || target > fLength) {
        RaiseFlags(kQRStreamError);
        return;
    }
    fPosition = int32(target);
    if (fPosition == fLength)
        RaiseFlags(kQRStreamEndOfData);
}

int32 TQRMemoryStream::ReadBytes(void* buffer, int32 n)
{
    ClearFlags();
    int32 available = std::max(fLength - fPosition, 0);
    // With 4 bytes left, a request for 10 copies 4 and raises end-of-data, while a request for
    // exactly 4 raises nothing.
    int32 count = std::clamp(n, 0, available);
    if (count > 0)
        std::memcpy(buffer, fStart + fPosition, size_t(count));
    fPosition += count;
    SetLastCount(count);
    if (count < n || fLength <= 0)
        RaiseFlags(kQRStreamEndOfData);
    return count;
}

bool TQRMemoryStream::ReadChar(char& out)
{
    ClearFlags();
    if (fPosition >= fLength) {
        RaiseFlags(kQRStreamEndOfData);
        return false;
    }
    out = char(fStart[fPosition++]);
    return true;
}

const uint8* TQRMemoryStream::PeekUnread(int32& count) noexcept
{
    count = std::max(fLength - fPosition, 0);
    return fStart ? fStart + fPosition : nullptr;
}

void TQRMemoryStream::SkipUnread(int32 count, int32 flags) noexcept
{
    // Completes PeekUnread: the caller uses bytes straight from that pointer, then reports here
    // how many it took.
    fPosition += std::clamp(count, 0, std::max(fLength - fPosition, 0));
    ClearFlags();
    RaiseFlags(flags);
}

void TQRMemoryStream::UnreadChar(char c)
{
    if (fPosition <= 0) {
        RaiseFlags(kQRStreamError);
        return;
    }
    uint8& slot = fStart[fPosition - 1];
    // Pushing back the byte that is already there changes nothing, so it works on read-only blocks
    // too.
    if (slot != uint8(c)) {
        if (!fOwned && !(GetMode() & kQRStreamWrite)) {
            RaiseFlags(kQRStreamError);
            return;
        }
        slot = uint8(c);
    }
    --fPosition;
}

void TQRMemoryStream::WriteBytes(const void* bytes, int32 n)
{
    ClearFlags();
    if (fLength < 0 || n < 0 || (!fOwned && !(GetMode() & kQRStreamWrite))) {
        RaiseFlags(kQRStreamError);
        return;
    }
    if (int64(fPosition) + n > fLength) {
        if (fOwned) {
            if (int64(fLength) + n + kGrowthSlack > INT32_MAX) {
                RaiseFlags(kQRStreamError);
                return;
            }
            // Growth starts from the full length, not the position: writing 200 bytes at 4000 in a
            // block of 4096 gives 4096 + 200 + 4096 = 8392.
            int32 size = fLength + n + kGrowthSlack;
            fStart = static_cast<uint8*>(QRMemMgr::Reallocate(fStart, size_t(size)));
            fLength = size;
        } else {
            Overflow(fPosition + n);
            ClearFlags();
            // The new length decides, not the flags Overflow left, so an Overflow that installs a
            // larger block lets the write go on.
            if (int64(fPosition) + n > fLength) {
                RaiseFlags(kQRStreamError);
                return;
            }
        }
    }
    if (n > 0)
        std::memcpy(fStart + fPosition, bytes, size_t(n));
    fPosition += n;
    fWrittenEnd = std::max(fWrittenEnd, fPosition);
}

void TQRMemoryStream::Overflow(int32)
{
    RaiseFlags(kQRStreamError);
}
