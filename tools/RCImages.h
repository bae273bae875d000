// Image sources of the resource compiler. The image form makes 'UImg' images and 'CICN' icons
// from pixel art (a palette of one-character colours and rows of those characters) or from a
// generator drawn by code; the cursor form makes 'CURS' cursors from 16 rows of 16 marks.
#pragma once

#include "RCForms.h"

#include <string>
#include <vector>

// Lines, one of each kind a line:
//     color C VALUE        C is one character; VALUE is none, #RRGGBB or #RRGGBBAA
//     row CHARACTERS       one row of pixels, top row first, every row as wide
//     generate NAME W H    instead of rows: the generator's drawing at that size
//     mask                 'UImg' only: a mask, each colour's alpha giving the coverage
//     unpacked             'UImg' only: planes stored plainly
// C may also be two characters, in every colour of the image. A 'UImg' is packed unless
// unpacked, with three planes when every pixel is opaque; a 'CICN' is unpacked with four
// planes.
bool RCEncodeImage(const TRCBody& body, TQRFourCC type, TRCDiagnostics& diagnostics, std::vector<uint8>& bytes);
// Pixel art of the image's pixels; false when the bytes are no image this form reads.
bool RCRenderImage(TQRFourCC type, const std::vector<uint8>& bytes, std::string& lines);

// Sixteen lines of 16 marks: B black, W white, . transparent, I inverting; the hot spot is the
// one pixel written in lower case (b, w, i) or as ',' when transparent.
bool RCEncodeCursor(const TRCBody& body, TRCDiagnostics& diagnostics, std::vector<uint8>& bytes);
// False for bytes of another size or a hot spot outside the 16 x 16 pixels.
bool RCRenderCursor(const std::vector<uint8>& bytes, std::string& lines);
