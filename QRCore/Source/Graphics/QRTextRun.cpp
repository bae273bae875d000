#include "QRTextRun.h"

#include "QRFontSpec.h"
#include "QRGlyphCache.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A whole value held to the int32 range: what QRSaturateIntegral<int32> gives for it as a
// double, without going through one. Boxes and line steps are whole pixels.
TQRFixed Saturated(int64 v)
{
    return TQRFixed(std::clamp<int64>(v, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()));
}

TQRFixed PixelsToFixed(int64 pixels)
{
    return Saturated(pixels * 65536);
}

} // namespace

TQRFixed TQRTextFace::FixedSize() const noexcept
{
    return PixelsToFixed(size);
}

namespace {

constexpr uint8 kSkippedA = 2;
constexpr uint8 kSkippedB = 3;
constexpr uint8 kMoveOnly = 10;

bool Skipped(uint8 c)
{
    return c == kSkippedA || c == kSkippedB;
}

// The em advance of a character (16.16 em units); skipped characters take none.
int64 EmAdvance(const TQRTextFace& face, uint8 c)
{
    if (Skipped(c) || !face.cache)
        return 0;
    return face.cache->AdvanceX(c);
}

// A sum of em advances at the face's size, 16.16 pixels.
TQRFixed Scaled(TQRFixed size, int64 em) { return QRAdvancedPen(0, size, em); }
TQRFixed Scaled(const TQRTextFace& face, int64 em) { return Scaled(face.FixedSize(), em); }

const uint8* Bytes(const TQRString& text)
{
    return reinterpret_cast<const uint8*>(text.Buffer());
}

class TLineBreaker {
public:
    TLineBreaker(const TQRTextFace& face, const TQRString& text, int32 width, bool wrap,
                 std::vector<TQRTextLine>& lines)
        : fFace(face), fText(Bytes(text)), fLimit(PixelsToFixed(width)), fWrap(wrap),
          fLines(lines)
    {
    }

    void Paragraph(int32 start, int32 end)
    {
        fLineStart = fContentEnd = start;
        fLineEm = fContentEm = 0;
        int32 i = start;
        while (i < end) {
            if (fText[i] == ' ') {
                fLineEm += EmAdvance(fFace, ' ');
                ++i;
                continue;
            }
            int32 j = i;
            int64 wordEm = 0;
            for (; j < end && fText[j] != ' '; ++j)
                wordEm += EmAdvance(fFace, fText[j]);
            if (!fWrap || Scaled(fFace, fLineEm + wordEm) <= fLimit) {
                fLineEm += wordEm;
                Place(j);
                i = j;
                continue;
            }
            const bool lineEmpty = fContentEnd == fLineStart;
            if (!lineEmpty && Scaled(fFace, wordEm) <= fLimit / 2) {
                EndLine(i);
                continue;
            }
            // Broken where it reaches the edge; alone on a line, at least one character.
            int32 k = i;
            while (k < j && Scaled(fFace, fLineEm + EmAdvance(fFace, fText[k])) <= fLimit)
                fLineEm += EmAdvance(fFace, fText[k++]);
            if (k == i && lineEmpty)
                fLineEm += EmAdvance(fFace, fText[k++]);
            if (k > i)
                Place(k);
            EndLine(k);
            i = k;
        }
        // Unwrapped lines keep their blanks in the width.
        if (!fWrap) {
            fContentEnd = end;
            fContentEm = fLineEm;
        }
        // After a wrap, blanks alone do not make another line.
        if (fContentEnd > fLineStart || fLineStart == start)
            fLines.push_back({fLineStart, fContentEnd - fLineStart, Scaled(fFace, fContentEm)});
    }

private:
    void Place(int32 end)
    {
        fContentEnd = end;
        fContentEm = fLineEm;
    }
    // The line ends after its last placed word; the next begins at next.
    void EndLine(int32 next)
    {
        fLines.push_back({fLineStart, fContentEnd - fLineStart, Scaled(fFace, fContentEm)});
        fLineStart = fContentEnd = next;
        fLineEm = fContentEm = 0;
    }

    const TQRTextFace& fFace;
    const uint8* fText;
    TQRFixed fLimit;
    bool fWrap;
    std::vector<TQRTextLine>& fLines;
    int32 fLineStart = 0;
    int32 fContentEnd = 0;
    int64 fLineEm = 0;
    int64 fContentEm = 0;
};

// Local run coordinates (u along the baseline, v across it, growing toward the glyphs'
// bottoms) placed in the target, turned or not.
struct TFrame {
    TQRFixedPoint origin;
    int32 turn;  // 0, 1 downward, -1 upward

    TQRFixedPoint ToTarget(TQRFixed u, TQRFixed v) const
    {
        switch (turn) {
        case 1:
            return {QRWrapSub(origin.x, v), QRWrapAdd(origin.y, u)};
        case -1:
            return {QRWrapAdd(origin.x, v), QRWrapSub(origin.y, u)};
        default:
            return {QRWrapAdd(origin.x, u), QRWrapAdd(origin.y, v)};
        }
    }
};

int32 TurnOf(int32 flags)
{
    if (flags & kQRRunDownward)
        return 1;
    if (flags & kQRRunUpward)
        return -1;
    return 0;
}

// A line a pixel high under an upright character: opaque, in the canvas colour.
void Underline(const TQRTextCanvas& canvas, const TQRFixedPoint& pen, TQRFixed advance, const TQRRect& clip)
{
    TQRRect r = {pen.x >> 16, (pen.y >> 16) + 1, int32((int64(pen.x) + advance + 0xFFFF) >> 16), (pen.y >> 16) + 2};
    if (!r.Intersect(clip) || !r.Intersect(canvas.target->Bounds()))
        return;
    for (int32 y = r.top; y < r.bottom; ++y)
        std::fill_n(canvas.target->Row32(y) + r.left, r.Width(), 0xFF000000 | (canvas.colour & 0x00FFFFFF));
}

// One line of characters from the pen at (u, v), clipped to clip. Upright glyphs go to the
// cache in runs; an underline is drawn between the glyphs before and after it. Upright text
// without underlines, nearly all, is placed without the tests for either.
template <bool kUprightOnly>
void DrawLineAs(const TQRTextFace& face, const TQRTextCanvas& canvas, const TFrame& frame, const uint8* text,
                const TQRTextLine& line, TQRFixed u, TQRFixed v, const TQRRect& clip,
                const std::vector<int32>* underlined)
{
    TQRGlyphCache& cache = *face.cache;
    const TQRFixed size = face.FixedSize();
    constexpr int32 kRun = 64;
    TQRGlyphPlace run[kRun];
    int32 queued = 0;
    const auto drawQueued = [&] {
        if (queued > 0)
            cache.DrawGlyphs(*canvas.target, run, queued, size, canvas.colour, canvas.opacity, canvas.blendKind, &clip);
        queued = 0;
    };
    for (int32 i = line.start; i < line.start + line.length; ++i) {
        const uint8 c = text[i];
        if (Skipped(c))
            continue;
        const TQRFixed advance = Scaled(size, cache.AdvanceX(c));
        if constexpr (!kUprightOnly) {
            const bool underline = underlined && frame.turn == 0 &&
                                   std::find(underlined->begin(), underlined->end(), i) != underlined->end();
            if (underline) {
                drawQueued();
                Underline(canvas, frame.ToTarget(u, v), advance, clip);
            }
        }
        if (c != kMoveOnly && c != ' ') {
            const TQRFixedPoint pen =
                kUprightOnly ? TQRFixedPoint{QRWrapAdd(frame.origin.x, u), QRWrapAdd(frame.origin.y, v)}
                             : frame.ToTarget(u, v);
            if (kUprightOnly || frame.turn == 0) {
                run[queued++] = {c, pen};
                if (queued == kRun)
                    drawQueued();
            } else {
                const TQRFixed s = frame.turn * size;
                TQRFixedMatrix matrix = canvas.transform;
                matrix.Concat({0, s, QRWrapNegate(s), 0, pen.x, pen.y});
                cache.FillGlyph(*canvas.target, c, matrix, canvas.colour, canvas.opacity, canvas.blendKind, clip);
            }
        }
        u = Saturated(int64(u) + advance);
    }
    drawQueued();
}

void DrawLine(const TQRTextFace& face, const TQRTextCanvas& canvas, const TFrame& frame, const uint8* text,
              const TQRTextLine& line, TQRFixed u, TQRFixed v, const TQRRect& clip,
              const std::vector<int32>* underlined)
{
    if (frame.turn == 0 && !underlined)
        DrawLineAs<true>(face, canvas, frame, text, line, u, v, clip, underlined);
    else
        DrawLineAs<false>(face, canvas, frame, text, line, u, v, clip, underlined);
}

// Every line, each from its start along the baseline, through every clip piece that meets
// the bound.
void DrawLines(const TQRTextFace& face, const TQRTextCanvas& canvas, const TFrame& frame, const TQRString& text,
               const TQRTextLine* lines, const TQRFixed* starts, size_t count, TQRFixed firstBaseline,
               const TQRRect* bound, const std::vector<int32>* underlined)
{
    if (!face.cache || !canvas.target)
        return;
    const TQRFixed lineStep = PixelsToFixed(face.LineHeight());
    for (int32 p = 0; p < canvas.clipCount; ++p) {
        TQRRect clip = canvas.clips[p];
        if (bound && !clip.Intersect(*bound))
            continue;
        TQRFixed v = firstBaseline;
        for (size_t k = 0; k < count; ++k) {
            DrawLine(face, canvas, frame, Bytes(text), lines[k], starts[k], v, clip, underlined);
            v = Saturated(int64(v) + lineStep);
        }
    }
}

// The text as one line, whatever it holds.
TQRTextLine WholeLine(const TQRTextFace& face, const TQRString& text)
{
    const int32 n = text.GetByteLength();
    return {0, n, QRTextRangeWidth(face, text, 0, n)};
}

} // namespace

void QRBreakLines(const TQRTextFace& face, const TQRString& text, int32 width, TQRLineBreaks breaks,
                  std::vector<TQRTextLine>& lines)
{
    lines.clear();
    if (breaks == TQRLineBreaks::kSingleLine) {
        lines.push_back(WholeLine(face, text));
        return;
    }
    TLineBreaker breaker(face, text, width, breaks == TQRLineBreaks::kWrap, lines);
    const int32 n = text.GetByteLength();
    int32 start = 0;
    for (;;) {
        int32 end = start;
        while (end < n && Bytes(text)[end] != kQRLineBreakChar)
            ++end;
        breaker.Paragraph(start, end);
        if (end == n)
            return;
        start = end + 1;
    }
}

TQRFixed QRTextRangeWidth(const TQRTextFace& face, const TQRString& text, int32 start, int32 count)
{
    const int32 end = std::min(text.GetByteLength(), start + count);
    int64 em = 0;
    for (int32 i = std::max(0, start); i < end; ++i)
        em += EmAdvance(face, Bytes(text)[i]);
    return Scaled(face, em);
}

float QRTextWidth(const TQRTextFace& face, const TQRString& text)
{
    return float(double(QRTextRangeWidth(face, text, 0, text.GetByteLength())) / 65536.0);
}

int32 QRWrappedTextHeight(const TQRTextFace& face, const TQRString& text, int32 width, int32 flags)
{
    if (flags & (kQRRunSingleLine | kQRRunCenteredLine))
        return face.LineHeight();
    std::vector<TQRTextLine> lines;
    QRBreakLines(face, text, width, TQRLineBreaks::kWrap, lines);
    return Saturated(int64(lines.size()) * face.LineHeight());
}

void QRDrawString(const TQRTextFace& face, const TQRTextCanvas& canvas, const TQRFixedPoint& start,
                  const TQRString& text, int32 flags)
{
    std::vector<TQRTextLine> lines;
    QRBreakLines(face, text, 0, TQRLineBreaks::kReturns, lines);
    const std::vector<TQRFixed> starts(lines.size(), 0);
    DrawLines(face, canvas, {start, TurnOf(flags)}, text, lines.data(), starts.data(), lines.size(), 0, nullptr,
              nullptr);
}

int32 QRDrawTextBox(const TQRTextFace& face, const TQRTextCanvas& canvas, const TQRRect& box, const TQRString& text,
                    int32 align, int32 flags, const std::vector<int32>* underlined, const TQRFixed* lineWidth)
{
    const int32 turn = TurnOf(flags);
    // Along the lines and across them, in the turned box.
    const int32 along = turn ? box.Height() : box.Width();
    const int32 across = turn ? box.Width() : box.Height();
    int32 position = 0;  // 0 start, 1 centre, 2 end of the lines
    if (align & kQRRunAlignCenter)
        position = 1;
    else if (align & kQRRunAlignRight)
        position = 2;
    // Upward text starts at the box's bottom: its left is the top's opposite.
    if (turn == -1 && position != 1)
        position = 2 - position;
    // A single line, the text of nearly every box, takes no list; it is measured only to be
    // placed away from the start.
    TQRTextLine single = {0, text.GetByteLength(), 0};
    std::vector<TQRTextLine> broken;
    const TQRTextLine* lines = &single;
    size_t count = 1;
    if (flags & (kQRRunSingleLine | kQRRunCenteredLine)) {
        if (position != 0)
            single = lineWidth ? TQRTextLine{0, text.GetByteLength(), *lineWidth} : WholeLine(face, text);
    } else {
        QRBreakLines(face, text, along, (flags & kQRRunReturnsOnly) ? TQRLineBreaks::kReturns : TQRLineBreaks::kWrap,
                     broken);
        lines = broken.data();
        count = broken.size();
    }
    const int32 height = Saturated(int64(count) * face.LineHeight());
    if (box.IsEmpty())
        return height;

    const int64 room = int64(along) * 65536;
    TQRFixed singleStart = 0;
    std::vector<TQRFixed> brokenStarts(count > 1 ? count : 0);
    TQRFixed* starts = count == 1 ? &singleStart : brokenStarts.data();
    for (size_t k = 0; k < count; ++k) {
        int64 u = 0;
        if (position == 1)
            u = std::max<int64>(0, (room - lines[k].width) / 2);
        else if (position == 2)
            u = room - lines[k].width;
        starts[k] = Saturated(u);
    }
    int64 top = 0;
    if (flags & kQRRunCenteredLine)
        top = (int64(across) - int64(count) * face.LineHeight()) / 2;
    const TQRFixed firstBaseline = PixelsToFixed(top + face.ascent);

    TQRPoint corner = {box.left, box.top};
    if (turn == 1)
        corner = {box.right, box.top};
    else if (turn == -1)
        corner = {box.left, box.bottom};
    const TFrame frame = {{PixelsToFixed(corner.x), PixelsToFixed(corner.y)}, turn};
    DrawLines(face, canvas, frame, text, lines, starts, count, firstBaseline, &box, underlined);
    return height;
}
