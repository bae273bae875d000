// The colour records of the tagged text format. The plain one is an RGB48 colour as a block of
// its three channels, written under the tag of the field that owns it ('Colr' and the like).
// The indexed one adds a scheme colour index after the channels ('CInd'): index n from 1 to 23
// draws scheme colour n, anything else the record's own colour.
#pragma once

#include "QRRGB48.h"
#include "QRTypes.h"

class TQRStream;

struct TQRIndexedColor {
    TQRRGB48 color = {0, 0, 0};
    int32 index = 0;

    // The colour to draw with: the scheme colour of the index, else the own colour. An index
    // past the scheme's colours (a hand-edited file) falls back to the own colour.
    TQRRGB48 Resolve() const noexcept;

    constexpr bool operator==(const TQRIndexedColor&) const = default;
};

void TokenWriteColor(TQRStream& stream, TQRFourCC tag, const TQRRGB48& color);
// One block; a missing channel keeps its value. A malformed number throws 0x80010024.
void TokenReadColor(TQRStream& stream, TQRRGB48& color);

// The three channels unsigned as TokenWriteColor writes them, then 'CInd' as a short.
void TokenWriteIndexedColor(TQRStream& stream, TQRFourCC tag, const TQRIndexedColor& color);
// Over the current record: a missing channel or a missing 'CInd' keeps its value; 'CInd' is
// read as a short and widened.
void TokenReadIndexedColor(TQRStream& stream, TQRIndexedColor& color);
