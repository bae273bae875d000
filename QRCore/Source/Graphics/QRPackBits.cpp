/*
 * Packs and unpacks byte runs in the PackBits scheme: a header byte followed either by literal
 * bytes or by one byte to repeat. Packing feeds every step-th source byte to a state machine that
 * sends each finished packet through the token coding to the stream; Finish must come last to
 * write the packet still pending. Unpacking reads packets until count bytes are stored. Both
 * directions start with a cleared codec state on each call, so calls share nothing but the stream.
 */
#include "QRPackBits.h"

#include "QRStream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32 kLongestLiteral = 127;
constexpr int32 kLongestRepeat = 128;
constexpr int32 kSixBitLineLength = 400;
constexpr uint8 kLineFeed = 10;

// The packing state machine: a pending byte, the run length n counting it, and the literal
// bytes before it.
class TPackBitsWriter {
public:
    TPackBitsWriter(TQRStream& stream, TQRTokenCoding coding) : fStream(stream), fCoding(coding)
    {
        TokenClearCodecState(fCodec);
    }

    void Put(uint8 byte)
    {
        switch (fState) {
        case kStart:
            fCurrent = byte;
            fCount = 1;
            fState = kOne;
            break;
        case kOne:
            fCount = 2;
            if (byte == fCurrent) {
                fState = kRepeat;
            } else {
                fLiteral[0] = fCurrent;
                fLiteralCount = 1;
                fCurrent = byte;
                fState = kLiteral;
            }
            break;
        // fLiteral already holds the first of the three equal bytes, so it is left off: A B B B
        // writes the literal A, then counts three Bs. At least two bytes are stored in this state,
        // so that literal is never empty.
        case kLiteralPair:
            if (byte == fCurrent) {
                // Three equal bytes: the literal ends before them and they start a repeat.
                WriteLiteral(fLiteralCount - 1);
                fCount = 3;
                fState = kRepeat;
                break;
            }
            [[fallthrough]];
        case kLiteral:
            // Compared before fCurrent is overwritten. A mere pair stays inside the literal: A B B
            // C becomes one packet with header 3 and four bytes.
            fState = byte == fCurrent ? kLiteralPair : kLiteral;
            fLiteral[fLiteralCount++] = fCurrent;
            fCurrent = byte;
            // fCount is one more than fLiteralCount here, because fCurrent is not stored yet;
            // adding it fills fLiteral exactly to 127.
            if (++fCount == kLongestLiteral) {
                fLiteral[fLiteralCount++] = fCurrent;
                WriteLiteral(fLiteralCount);
                fState = kStart;
            }
            break;
        case kRepeat:
            if (byte == fCurrent) {
                if (++fCount == kLongestRepeat) {
                    WriteRepeat();
                    fState = kStart;
                }
            } else {
                WriteRepeat();
                fCurrent = byte;
                fCount = 1;
                fState = kOne;
            }
            break;
        }
    }

    void Finish()
    {
        switch (fState) {
        case kStart:
            break;
        case kOne:
            // The count may be left over from an earlier packet; a lone byte goes out as a literal
            // of one.
            fLiteralCount = 0;
            [[fallthrough]];
        case kLiteral:
        case kLiteralPair:
            fLiteral[fLiteralCount++] = fCurrent;
            WriteLiteral(fLiteralCount);
            break;
        case kRepeat:
            WriteRepeat();
            break;
        }
        fState = kStart;
        if (fCoding == TQRTokenCoding::kSixBit) {
            TokenFlushSixBit(fStream, fCodec);
            LineFeed();
        }
    }

    // Goes straight to the stream, past the token coding.
    void LineFeed() { fStream.WriteBytes(&kLineFeed, 1); }

private:
    enum TState { kStart, kOne, kLiteral, kRepeat, kLiteralPair };

    void Write(const uint8* bytes, int32 n) { TokenWriteData(fStream, bytes, n, fCoding, fCodec); }
    void WriteLiteral(int32 n)
    {
        uint8 packet[1 + kLongestLiteral];
        packet[0] = uint8(n - 1);
        std::memcpy(packet + 1, fLiteral, size_t(n));
        Write(packet, n + 1);
    }
    void WriteRepeat()
    {
        // A run of 2 gives header 255 and a run of 128 gives 129, so repeat headers stay above the
        // literals' 0 to 126.
        const uint8 packet[2] = {uint8(257 - fCount), fCurrent};
        Write(packet, 2);
    }

    TQRStream& fStream;
    TQRTokenCoding fCoding;
    TQRTokenCodecState fCodec;
    TState fState = kStart;
    uint8 fCurrent = 0;
    int32 fCount = 0;
    uint8 fLiteral[kLongestLiteral];
    int32 fLiteralCount = 0;
};

} // namespace

void QRWritePackBits(const uint8* source, TQRStream& stream, int32 count, int32 step,
                     TQRTokenCoding coding)
{
    if (count <= 0)
        return;
    TPackBitsWriter writer(stream, coding);
    const bool sixBit = coding == TQRTokenCoding::kSixBit;
    for (int32 i = 0; i < count; ++i) {
        // Breaks are counted in source bytes, not in characters written: the first comes before
        // byte 399.
        if (sixBit && (i + 1) % kSixBitLineLength == 0)
            writer.LineFeed();
        writer.Put(source[size_t(i) * size_t(step)]);
    }
    writer.Finish();
}

int32 QRReadPackBits(uint8* destination, TQRStream& stream, int32 count, int32 step,
                     TQRTokenCoding coding)
{
    TQRTokenCodecState codec;
    TokenClearCodecState(codec);
    // The bytes obtained; only raw data can run short without throwing.
    auto read = [&](uint8* bytes, int32 n) {
        if (coding == TQRTokenCoding::kRaw)
            return stream.ReadBytes(bytes, n);
        TokenReadData(stream, bytes, n, coding, codec);
        return n;
    };
    int32 done = 0;
    // Room for a header and 128 literal bytes, one more than the writer puts in a packet.
    uint8 packet[2 + kLongestLiteral];
    while (done < count) {
        // The header and the byte after it belong to every packet.
        const int32 got = read(packet, 2);
        if (got < 2)
            break;
        const int32 length = QRPackBitsCount(packet[0]);
        int32 available = length;
        if (!QRPackBitsIsRepeat(packet[0]) && length > 1)
            available = 1 + read(packet + 2, length - 1);
        // A packet running past count is read whole but its surplus is dropped: with 3 of 5 bytes
        // done, a repeat of 4 stores 2.
        const int32 keep = std::min({length, available, count - done});
        for (int32 k = 0; k < keep; ++k)
            destination[size_t(done + k) * size_t(step)] =
                QRPackBitsIsRepeat(packet[0]) ? packet[1] : packet[1 + k];
        done += keep;
        if (available < length)
            break;
    }
    // Reached short only when raw data ran out; the bytes already stored remain and are counted in
    // the result.
    if (done < count)
        stream.RaiseFlags(kQRStreamError);
    return done;
}
