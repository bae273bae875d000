// Character reading for the text scanners (numbers, words, tagged-text tokens): over a stream
// that holds its bytes in memory it reads them in place, without a call per character, and
// leaves the stream as the ReadChar and UnreadChar calls it stands for would have left it;
// over any other stream it makes those calls.
#pragma once

#include "QRStream.h"

class TQRStreamCursor {
public:
    explicit TQRStreamCursor(TQRStream& stream) noexcept : fStream(stream)
    {
        int32 count = 0;
        fStart = fNext = stream.PeekUnread(count);
        fEnd = fStart ? fStart + count : nullptr;
    }
    ~TQRStreamCursor() { Commit(); }
    TQRStreamCursor(const TQRStreamCursor&) = delete;
    TQRStreamCursor& operator=(const TQRStreamCursor&) = delete;

    // As TQRStream::ReadChar.
    bool Read(char& c)
    {
        if (!fStart)
            return fStream.ReadChar(c);
        if (fNext == fEnd) {
            fLastFlags = kQRStreamEndOfData;
            return false;
        }
        fLastFlags = 0;
        c = char(*fNext++);
        return true;
    }

    // Reads up to and including the first byte that stops accepts, given in c; the bytes
    // before it go to take(bytes, count) in runs. False at the end of the data.
    template <class TStops, class TTake>
    bool ReadUntil(TStops stops, TTake take, char& c)
    {
        if (!fStart) {
            for (;;) {
                if (!fStream.ReadChar(c))
                    return false;
                if (stops(c))
                    return true;
                take(&c, 1);
            }
        }
        const uint8* p = fNext;
        while (p != fEnd && !stops(char(*p)))
            ++p;
        if (p != fNext)
            take(reinterpret_cast<const char*>(fNext), int32(p - fNext));
        if (p == fEnd) {
            fNext = p;
            fLastFlags = kQRStreamEndOfData;
            return false;
        }
        c = char(*p);
        fNext = p + 1;
        fLastFlags = 0;
        return true;
    }

    // The next byte, or -1 at the end; flags take what the stream raised then.
    int32 Next(int32& flags)
    {
        char c;
        if (Read(c))
            return uint8(c);
        flags |= fStart ? kQRStreamEndOfData : fStream.GetFlags();
        return -1;
    }

    // Gives back the byte the last Read delivered.
    void Unread(char c)
    {
        if (fStart)
            --fNext;
        else
            fStream.UnreadChar(c);
    }

    // Gives back a byte Next delivered (nothing for the end); flags take what that raises.
    void PutBack(int32 c, int32& flags)
    {
        if (c < 0)
            return;
        Unread(char(c));
        if (!fStart)
            flags |= fStream.GetFlags();
    }

    // Moves the stream past what was read in place so far, with the flags of the last read.
    void Commit() noexcept
    {
        if (!fStart || fLastFlags < 0)
            return;
        fStream.SkipUnread(int32(fNext - fStart), fLastFlags);
        fStart = fNext;
        fLastFlags = -1;
    }

private:
    TQRStream& fStream;
    const uint8* fStart;
    const uint8* fNext;
    const uint8* fEnd;
    // -1 while nothing was read in place since the last commit.
    int32 fLastFlags = -1;
};
