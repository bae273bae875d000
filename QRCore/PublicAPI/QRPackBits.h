// PackBits: packets of a header byte h followed by data. h from 0 to 127 is a literal of
// h + 1 bytes; h from 128 to 255 is one byte repeated 257 - h times (0x80, 129 times, is read
// but never written). Image planes are kept this way, as raw bytes in resources or as hex or
// six-bit text in tagged text.
#pragma once

#include "QRToken.h"
#include "QRTypes.h"

class TQRStream;

constexpr bool QRPackBitsIsRepeat(uint8 header) { return header >= 0x80; }
// The bytes a packet unpacks to.
constexpr int32 QRPackBitsCount(uint8 header) { return header >= 0x80 ? 257 - header : header + 1; }

// Packs count bytes taken step bytes apart (step 1 or more). Repeats of 2 start only at a run
// boundary, so literals run 1 to 127 bytes and repeats 2 to 128. The six-bit coding puts a line
// feed before every 400th byte and one after its final flush. A count of 0 writes nothing.
void QRWritePackBits(const uint8* source, TQRStream& stream, int32 count, int32 step,
                     TQRTokenCoding coding);

// Unpacks count bytes into destination, step bytes apart; the bytes of the last packet beyond
// count are read and dropped. Raw data that ends early leaves the rest of destination untouched
// and raises the stream's error flag; hex and six-bit text that ends early throws 0x80010027 as
// the tagged-text readers do. Answers the bytes written.
int32 QRReadPackBits(uint8* destination, TQRStream& stream, int32 count, int32 step,
                     TQRTokenCoding coding);
