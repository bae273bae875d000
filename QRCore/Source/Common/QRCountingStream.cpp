/*
 * Measures output without keeping it: a write only advances the position and stretches the length
 * to match. Seeking past the end also extends the length, but raises the end-of-data flag, while
 * reading or pushing back a character is an error.
 */
#include "QRStream.h"

#include <algorithm>

int32 TQRCountingStream::GetPosition()
{
    return fPosition;
}

void TQRCountingStream::Seek(int32 offset, int32 origin)
{
    ClearFlags();
    int64 target = SeekTarget(fPosition, fLength, offset, origin);
    if (target < 0 || target > INT32_MAX) {
        RaiseFlags(kQRStreamError);
        return;
    }
    fPosition = int32(target);
    if (fPosition > fLength) {
        fLength = fPosition;
        RaiseFlags(kQRStreamEndOfData);
    }
}

int32 TQRCountingStream::ReadBytes(void*, int32)
{
    ClearFlags();
    RaiseFlags(kQRStreamError);
    SetLastCount(0);
    return 0;
}

void TQRCountingStream::UnreadChar(char)
{
    RaiseFlags(kQRStreamError);
}

void TQRCountingStream::WriteBytes(const void*, int32 n)
{
    ClearFlags();
    // The sum is formed in 64 bits so that it cannot wrap before the test.
    if (n < 0 || int64(fPosition) + n > INT32_MAX) {
        RaiseFlags(kQRStreamError);
        return;
    }
    fPosition += n;
    fLength = std::max(fLength, fPosition);
}
