// Text runs over the glyph caches: measuring widths and wrapped heights, breaking text into
// lines, drawing a string from a baseline point and drawing text in a box with alignment,
// wrapping and quarter turns. Ports and device contexts draw their text through these.
#pragma once

#include "QRFixed.h"
#include "QRPixelMap.h"
#include "QRString.h"

#include <vector>

class TQRGlyphCache;

// The font a run is measured and drawn in: a cache, a whole point size and the line metrics.
struct TQRTextFace {
    TQRGlyphCache* cache = nullptr;
    int32 size = 0;
    int32 ascent = 0;
    int32 descent = 0;
    int32 leading = 0;

    int32 LineHeight() const noexcept { return ascent + descent + leading; }
    TQRFixed FixedSize() const noexcept;
};

// Where a run is drawn: a 32-bit target, the pieces of its clip (target coordinates), the
// transform that turned text goes through, and the paint.
struct TQRTextCanvas {
    TQRPixelMap* target = nullptr;
    const TQRRect* clips = nullptr;
    int32 clipCount = 0;
    TQRFixedMatrix transform = {kQRFixedOne, 0, 0, kQRFixedOne, 0, 0};
    uint32 colour = 0;
    TQRFixed opacity = kQRFixedOne;
    int32 blendKind = 0;
};

// Text flags the runs read (the rest belong to the ports).
constexpr int32 kQRRunSingleLine = 0x02;
constexpr int32 kQRRunCenteredLine = 0x04;
constexpr int32 kQRRunUpward = 0x10;
constexpr int32 kQRRunDownward = 0x20;
// Lines only at line-break characters (device-context text without word breaks).
constexpr int32 kQRRunReturnsOnly = 0x100;
// Alignment: the low bits; the centre bit is tested before the right one.
constexpr int32 kQRRunAlignCenter = 0x02;
constexpr int32 kQRRunAlignRight = 0x04;

// One line of a broken text: characters [start, start + length) and their width (16.16
// pixels, trailing blanks of a wrapped line not counted).
struct TQRTextLine {
    int32 start;
    int32 length;
    TQRFixed width;
};

enum class TQRLineBreaks {
    kSingleLine,  // one line, whatever the text holds
    kReturns,     // a new line at each line-break character
    kWrap,        // at line-break characters and at the width
};

// Lines of a text. Wrapping fills a line word by word (blanks between words hang past the
// edge); a word that does not fit moves to the next line, unless it is wider than half the
// width or starts the line, in which case it is broken where it reaches the edge; a character
// wider than the width stands alone. Characters 2 and 3 take no room. There is always a line.
void QRBreakLines(const TQRTextFace& face, const TQRString& text, int32 width, TQRLineBreaks breaks,
                  std::vector<TQRTextLine>& lines);

// The sum of the glyph advances at the size, in pixels.
float QRTextWidth(const TQRTextFace& face, const TQRString& text);
// The width of the first count characters from start, 16.16.
TQRFixed QRTextRangeWidth(const TQRTextFace& face, const TQRString& text, int32 start, int32 count);
// The height of the text broken to the width (one line height with the single-line flags).
int32 QRWrappedTextHeight(const TQRTextFace& face, const TQRString& text, int32 width, int32 flags);

// One line per line-break character, the first with its baseline at the point (16.16, target
// coordinates); 10 moves the pen without drawing, 2 and 3 are skipped. Flags: the quarter
// turns.
void QRDrawString(const TQRTextFace& face, const TQRTextCanvas& canvas, const TQRFixedPoint& start,
                  const TQRString& text, int32 flags);
// In a box (target coordinates), clipped to it: aligned line by line, wrapped unless a
// single-line flag is given, centred vertically with kQRRunCenteredLine. Turned text runs
// down or up the box, its lines stacked from the side the glyphs' tops face; left alignment
// then places it at the box's top and right alignment at its bottom. Characters listed in
// underlined (indexes, upright text only) get a line a pixel high below the baseline, as wide
// as their advance. Answers the height of the lines. A single line's width (QRTextRangeWidth
// of the whole text) may be given when the caller has measured it already.
int32 QRDrawTextBox(const TQRTextFace& face, const TQRTextCanvas& canvas, const TQRRect& box, const TQRString& text,
                    int32 align, int32 flags, const std::vector<int32>* underlined = nullptr,
                    const TQRFixed* lineWidth = nullptr);
