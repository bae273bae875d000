// The colour record of the tagged text format: an RGB48 colour as a block of its three
// channels, written under the tag of the field that owns it ('Colr' and the like).
#pragma once

#include "QRRGB48.h"
#include "QRTypes.h"

class TQRStream;

void TokenWriteColor(TQRStream& stream, TQRFourCC tag, const TQRRGB48& color);
// One block; a missing channel keeps its value. A malformed number throws 0x80010024.
void TokenReadColor(TQRStream& stream, TQRRGB48& color);
