// A text field's geometry and painting: lines, line boxes, the caret, hit-testing, fitting to
// the text, keeping the caret in view, and drawing.
#include "GWEditTextPart.h"

#include "GWMessages.h"
#include "GWNodePart.h"
#include "GWScrollPart.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRPort.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kSource = "gwf\\GWEditTextPart";

constexpr uint8 kCR = 13;
constexpr int32 kTextInset = 2;
constexpr int32 kTextColor = 23;
constexpr int32 kSelectionColor = 16;
constexpr int32 kFrameColor = 4;
constexpr int32 kCaretColor = 23;
constexpr float kDisabledTransparency = 0.4f;

const TQRRGB48& Scheme(int32 index) noexcept
{
    return QRGlobalColorScheme.GetColor(index);
}

} // namespace

// ---- Lines -------------------------------------------------------------------------------------

void TGWEditTextPart::RebuildLines(uint32 firstLine)
{
    // Line numbers start at 1, and 0 counts as 1. With five lines and firstLine 3, the first two
    // entries are kept with their measured widths, so the text they cover must not have changed.
    const size_t keep = firstLine <= 1 ? 0 : std::min(size_t(firstLine - 1), fLines.size());
    // Read before the resize below drops the entry. The first dropped line still starts where it
    // did, because the text before it is unchanged; if no line is dropped, scanning goes on one
    // past the carriage return that closed the last kept line.
    uint32 s = keep < fLines.size() ? fLines[keep].start : (keep == 0 ? 0 : fLines[keep - 1].end + 1);
    fLines.resize(keep);
    const char* text = fText.Buffer();
    const uint32 length = uint32(fText.GetByteLength());
    for (;;) {
        const void* cr = s < length ? std::memchr(text + s, kCR, length - s) : nullptr;
        if (!cr) {
            // A width of -1 marks the line as not yet measured, which FitToText looks for.
            fLines.push_back({s, length, -1});
            return;
        }
        const uint32 e = uint32(static_cast<const char*>(cr) - text);
        fLines.push_back({s, e, -1});
        s = e + 1;
    }
}

// Lines are numbered from 1, and end leaves out the carriage return. On false, start and end keep
// what the caller put in them.
bool TGWEditTextPart::GetLine(uint32 n, uint32& start, uint32& end) const noexcept
{
    if (n == 0 || n > fLines.size())
        return false;
    start = fLines[n - 1].start;
    end = fLines[n - 1].end;
    return true;
}

uint32 TGWEditTextPart::FindLine(uint32 position, uint32& start, uint32& end) const noexcept
{
    position = std::min(position, uint32(fText.GetByteLength()));
    // The last line that starts at or before the position.
    auto at = std::upper_bound(fLines.begin(), fLines.end(), position,
                               [](uint32 p, const TGWTextLine& line) { return p < line.start; });
    const size_t index = at == fLines.begin() ? 0 : size_t(at - fLines.begin()) - 1;
    start = fLines[index].start;
    end = fLines[index].end;
    return uint32(index + 1);
}

// ---- Measuring ---------------------------------------------------------------------------------

TQRPort* TGWEditTextPart::MeasurePort(TQRPortPtr& holder)
{
    // A port copied here belongs to the caller's holder, which has to stay in scope as long as the
    // returned pointer is used. Without a window the shared measuring port serves instead.
    if (GetPlatformWindow())
        CopyDrawingPort(holder);
    return holder ? holder.Get() : QRMeasuringPort();
}

// Line boxes, hit-testing and the fitted height all take their row height from here, so they stay
// in step. Ascent 9, descent 3 and leading 1 give 15.
int32 TGWEditTextPart::GetLineHeight(TQRPort& port)
{
    TQRFontInfo info;
    port.GetFontInfoWithFont(GetPartInfo().textStyle, info);
    return info.ascent + info.descent + info.leading + 2;
}

// Empty and reversed ranges measure 0. The text goes through fScratch, so a caller that has its
// own slice there must take it again afterwards.
float TGWEditTextPart::MeasureRange(TQRPort& port, uint32 a, uint32 b)
{
    if (b <= a)
        return 0.0f;
    Slice(a, b, fScratch);
    return port.TextWidthFloatWithFont(fScratch, GetPartInfo().textStyle);
}

// Finds where line n stands and, with from and to, narrows the box to that part of it. It
// overwrites fScratch, which is why callers slice their text after this call.
void TGWEditTextPart::GetLineRect(TQRPort& port, uint32 n, TQRRect& out, const uint32* from, const uint32* to)
{
    TQRRect bounds;
    GetBounds(bounds);
    const int32 lineHeight = GetLineHeight(port);
    out.left = bounds.left + kTextInset;
    out.right = bounds.right - kTextInset;
    if (fInfo.multiLine)
        out.top = bounds.top + int32(std::max<uint32>(n, 1) - 1) * lineHeight + kTextInset;
    else
        out.top = bounds.top + (bounds.Height() / 2 - lineHeight / 2);
    out.bottom = out.top + lineHeight;
    uint32 start = 0, end = 0;
    // A line number outside the table is laid out as an empty line at the end of the text.
    if (!GetLine(n, start, end))
        start = end = uint32(fText.GetByteLength());
    Slice(start, end, fScratch);
    const int32 width = port.TextWidthWithFont(fScratch, GetPartInfo().textStyle);
    const int32 boxWidth = out.Width();
    // The box is made one pixel wide so that it can still be filled and can place the caret; from
    // and to play no part here.
    if (width == 0) {
        // An empty line still shows where the caret stands.
        if (fInfo.justification == kGWTextJustifyCenter)
            out.left += boxWidth / 2;
        else if (fInfo.justification == kGWTextJustifyRight)
            out.left = out.right - 1;
        out.right = out.left + 1;
        return;
    }
    // Text wider than the field makes the offset negative when centred, so it overhangs both
    // sides: 140 in a box of 100 starts 20 to the left.
    if (fInfo.justification == kGWTextJustifyCenter)
        out.left += (boxWidth - width) / 2;
    else if (fInfo.justification == kGWTextJustifyRight)
        out.left = out.right - width;
    out.right = out.left + width;
    if (from && *from > start)
        out.left += int32(MeasureRange(port, start, std::min(*from, end)));
    if (to && *to < end)
        out.right -= int32(MeasureRange(port, std::max(*to, start), end));
}

void TGWEditTextPart::GetCaretLine(TQRPort& port, TQRPoint& top, TQRPoint& bottom)
{
    uint32 start = 0, end = 0;
    const uint32 n = FindLine(fCaret, start, end);
    TQRRect box;
    GetLineRect(port, n, box);
    // The caret stands one pixel left of the character that follows it.
    int32 x = box.left - 1;
    // Adding 0.99 before the cast rounds a fractional width up, so 12.3 becomes 13 while an exact
    // 12 stays 12.
    if (fCaret > start)
        x += int32(MeasureRange(port, start, fCaret) + 0.99f);
    top = {x, box.top};
    // Rectangles leave out their bottom edge but DrawLine is given its end point, hence the step
    // back by one.
    bottom = {x, box.bottom - 1};
}

// Maps a point to a byte offset in the text. In a single-line field the height of the point is
// ignored; in a multi-line one, points above the lines give 0 and points below them the text's
// length.
uint32 TGWEditTextPart::PositionAt(TQRPort& port, const TQRPoint& point)
{
    TQRRect bounds;
    GetBounds(bounds);
    const uint32 length = uint32(fText.GetByteLength());
    uint32 n = 1;
    if (fInfo.multiLine) {
        const int32 top = bounds.top + kTextInset;
        if (point.y < top)
            return 0;
        if (point.y >= bounds.bottom)
            return length;
        n = uint32((point.y - top) / std::max(1, GetLineHeight(port))) + 1;
    }
    uint32 start = 0, end = 0;
    if (!GetLine(n, start, end))
        return length;
    TQRRect box;
    GetLineRect(port, n, box);
    // Beside the text the nearer end of the line is taken, so a click in the margin stays on its
    // own line.
    if (point.x >= box.right)
        return end;
    if (point.x < box.left)
        return start;
    Slice(start, end, fScratch);
    const int32 index = port.CharIndexAtWithFont(point.x - box.left + 1, fScratch, GetPartInfo().textStyle);
    // The result is held within the line, so a hit cannot land past its carriage return.
    return std::min(end, start + uint32(std::max(0, index)));
}

// ---- Fitting and bounds ------------------------------------------------------------------------

void TGWEditTextPart::FitToText()
{
    if (!fFitToText)
        return;
    fFitted = true;
    // Nothing is measured before there is a window. Clearing fFitted makes WindowShown try again.
    if (!GetPlatformWindow()) {
        fFitted = false;
        return;
    }
    TQRPortPtr holder;
    TQRPort* port = MeasurePort(holder);
    if (!port)
        return;
    const TQRFontSpec& style = GetPartInfo().textStyle;
    const uint32 length = uint32(fText.GetByteLength());
    int32 widest = 0;
    // Only lines whose text changed are measured again.
    for (TGWTextLine& line : fLines) {
        if (line.width < 0) {
            // Each line with its closing carriage return.
            Slice(line.start, std::min(line.end + 1, length), fScratch);
            line.width = port->TextWidthWithFont(fScratch, style);
        }
        widest = std::max(widest, line.width);
    }
    const bool endsInCR = length > 0 && uint8(fText.Buffer()[length - 1]) == kCR;
    const int32 width = widest + 2 * kTextInset;
    // A text that ends in a carriage return gets a row beyond its empty last line: "ab\r" has two
    // lines in the table and three rows here, 3 * 15 + 4 = 49 high with rows of 15.
    const int32 height = int32(fLines.size() + (endsInCR ? 1 : 0)) * GetLineHeight(*port) + 2 * kTextInset;
    // An unchanged size ends here, so typing that does not alter the extent causes no new bounds.
    if (width == fFittedWidth && height == fFittedHeight)
        return;
    // Stored before SetBounds is called, because SetBounds uses both as its lower limits.
    fFittedWidth = width;
    fFittedHeight = height;
    TQRRect bounds;
    GetBoundsToParent(bounds);
    SetBounds({bounds.left, bounds.top, bounds.left + width, bounds.top + height}, true, true);
}

void TGWEditTextPart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    TQRRect r = bounds;
    // A fitted field covers at least its parent's size and its own text; the top left corner stays
    // and the other two edges move out. Asked for 50 in a parent 200 wide with text 320 wide, it
    // becomes 320.
    if (fFitToText) {
        if (TGWNodePart* parent = GetParent()) {
            TQRPoint size;
            parent->GetSize(size);
            r.right = std::max(r.right, r.left + size.x);
            r.bottom = std::max(r.bottom, r.top + size.y);
        }
        r.right = std::max(r.right, r.left + fFittedWidth);
        r.bottom = std::max(r.bottom, r.top + fFittedHeight);
    }
    TGWLeafPart::SetBounds(r, invalidate, notify);
}

void TGWEditTextPart::SetTextStyle(const TQRFontSpec& style)
{
    // The base class takes the style first, since the measuring below reads it back through
    // GetPartInfo.
    TGWLeafPart::SetTextStyle(style);
    // Every width is measured again in the new style.
    RebuildLines(1);
    FitToText();
}

void TGWEditTextPart::WindowShown(bool shown)
{
    TGWLeafPart::WindowShown(shown);
    // Makes up for a fit that FitToText had to put off while there was no window.
    if (shown && !fFitted)
        FitToText();
}

void TGWEditTextPart::RevealCaret()
{
    if (!fFitToText || !GetPlatformWindow())
        return;
    TGWNodePart* parent = GetParent();
    // A fitted field is scrolled by what encloses it, so one with a window but no parent is
    // treated as an internal error.
    if (!parent)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    TQRPortPtr holder;
    TQRPort* port = MeasurePort(holder);
    if (!port)
        return;
    // Follows the end of the selection where the caret is; if the caret is at neither end, the
    // selection's end is used.
    const uint32 position = fCaret == fStart ? fStart : fEnd;
    uint32 start = 0, end = 0;
    const uint32 n = FindLine(position, start, end);
    TQRRect box;
    // The box runs from the start of the line up to the position, so the test below asks for that
    // whole stretch to be in view.
    GetLineRect(*port, n, box, nullptr, &position);
    // At the start of a line the trimmed box has no width, so it is given one pixel.
    if (position == start)
        box.right = box.left + 1;
    TQRRect visible;
    parent->GetBounds(visible);
    ParentToLocalRect(visible);
    visible.left += kTextInset;
    visible.right -= kTextInset;
    if (visible.ContainsRect(box))
        return;
    const int32 c = (box.left + box.right) / 2;
    const int32 w = visible.Width();
    TQRRect reveal = box;
    // The rectangle asked for is as wide as the visible part and puts the box's middle two thirds
    // across when it lies right of centre, otherwise one third. With 0..300 visible and the middle
    // at 400, it is 200..500.
    if (c >= (visible.left + visible.right) / 2) {
        reveal.left = c - 2 * w / 3;
        reveal.right = c + w / 3;
    } else {
        reveal.left = c - w / 3;
        reveal.right = c + 2 * w / 3;
    }
    LocalToRootRect(reveal);
    TGWRevealRequest request;
    // The request points at a local, so a receiver may use the rectangle only while the message is
    // being handled.
    request.rect = &reveal;
    request.endFirstVertical = fCaret == fEnd && fEnd > end;
    SendToNext(kGWMsgRevealRect, this, &request);
}

// ---- Invalidation ------------------------------------------------------------------------------

void TGWEditTextPart::InvalidateCaret()
{
    TQRPortPtr holder;
    TQRPort* port = MeasurePort(holder);
    if (!port)
        return;
    TQRPoint top, bottom;
    GetCaretLine(*port, top, bottom);
    // One pixel is added around the caret. A caret at x 40 from 10 to 24 invalidates 39..43 by
    // 9..26.
    InvalidateRect({top.x - 1, top.y - 1, top.x + 3, bottom.y + 2});
}

void TGWEditTextPart::InvalidateRange(uint32 from, uint32 to)
{
    if (from == to)
        return;
    TQRPortPtr holder;
    TQRPort* port = MeasurePort(holder);
    if (!port)
        return;
    if (from > to)
        std::swap(from, to);
    uint32 s = 0, e = 0;
    const uint32 first = FindLine(from, s, e);
    const uint32 last = FindLine(to, s, e);
    TQRRect a;
    // The ends may reach beyond the first line, as GetLineRect trims only what falls inside it.
    GetLineRect(*port, first, a, &from, &to);
    if (first == last) {
        InvalidateRect({a.left - 1, a.top, a.right + 2, a.bottom});
        return;
    }
    TQRRect b;
    GetLineRect(*port, last, b);
    TQRRect bounds;
    GetBounds(bounds);
    // A range over several lines takes the full width of the field from the first line's top to
    // the last line's bottom.
    InvalidateRect({bounds.left, a.top, bounds.right, b.bottom});
}

// ---- Drawing -----------------------------------------------------------------------------------

TQRRGB48 TGWEditTextPart::BackgroundColor() const noexcept
{
    return fBackground.Resolve();
}

void TGWEditTextPart::Draw(TQRPort& port, const TQRRect& area)
{
    if (!IsShown())
        return;
    TQRTextState text(port);
    TQRPenState pen(port);
    // DrawString is given no font, so the port must carry the same style that the measuring calls
    // name.
    port.SetFont(GetPartInfo().textStyle);
    port.SetTransparency(IsEnabled() ? 0.0f : kDisabledTransparency);
    TQRRect bounds;
    GetBounds(bounds);
    TQRRect inner = bounds;
    // Leaves the outermost pixel to the frame.
    inner.Inset(1, 1);
    TQRRect update = area;
    if (update.Intersect(inner))
        DrawText(port, update);
    // The strips above and below the lines.
    TQRRect firstBox, lastBox;
    GetLineRect(port, 1, firstBox);
    GetLineRect(port, uint32(fLines.size()), lastBox);
    const TQRRGB48 background = BackgroundColor();
    if (firstBox.top > inner.top)
        port.FillRect({inner.left, inner.top, inner.right, std::min(firstBox.top, inner.bottom)}, background);
    if (lastBox.bottom < inner.bottom)
        port.FillRect({inner.left, std::max(lastBox.bottom, inner.top), inner.right, inner.bottom}, background);
    // The caret comes after DrawText, whose fills would otherwise cover it.
    if (IsCaretShown()) {
        TQRPoint top, bottom;
        GetCaretLine(port, top, bottom);
        port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, Scheme(kCaretColor));
        port.DrawLine(top.x, top.y, bottom.x, bottom.y);
    }
    // The frame, cut to the parent; a field outside a tree frames its own bounds.
    TQRRect frame = bounds;
    if (TGWNodePart* parent = GetParent()) {
        TQRRect outer;
        parent->GetBounds(outer);
        ParentToLocalRect(outer);
        frame.Intersect(outer);
    }
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, Scheme(kFrameColor));
    port.FrameRect(frame);
    // The port is handed back opaque, so what is drawn on it next is not faded by a disabled
    // field.
    port.SetTransparency(0.0f);
}

void TGWEditTextPart::DrawText(TQRPort& port, const TQRRect& area)
{
    port.SetTextColor(Scheme(kTextColor));
    uint32 first = 1;
    uint32 last = 1;
    // Limits the work to rows the area touches: its corners become text positions, and those
    // become line numbers.
    if (fInfo.multiLine) {
        uint32 s = 0, e = 0;
        first = std::max<uint32>(1, FindLine(PositionAt(port, {area.left, area.top}), s, e));
        last = FindLine(PositionAt(port, {area.right, area.bottom}), s, e);
    }
    TQRRect bounds;
    GetBounds(bounds);
    for (uint32 n = first; n <= last && n <= fLines.size(); ++n) {
        TQRRect box;
        GetLineRect(port, n, box);
        // The strips beside the line's text.
        const TQRRGB48 background = BackgroundColor();
        TQRRect left = {bounds.left + 1, box.top, box.left, box.bottom};
        TQRRect right = {box.right, box.top, bounds.right - 1, box.bottom};
        if (!left.IsEmpty())
            port.FillRect(left, background);
        if (!right.IsEmpty())
            port.FillRect(right, background);
        DrawLineSegments(port, n);
    }
    // An inactive field shows its selection as an outline, drawn last because the fills of
    // neighbouring lines would overwrite it.
    if (fStart != fEnd && !IsActive())
        OutlineSelection(port);
}

void TGWEditTextPart::DrawLineSegments(TQRPort& port, uint32 n)
{
    const TGWTextLine& line = fLines[n - 1];
    const uint32 a = std::clamp(fStart, line.start, line.end);
    const uint32 b = std::clamp(fEnd, line.start, line.end);
    if (a > line.start)
        DrawSegment(port, n, line.start, a, false);
    if (b > a)
        DrawSegment(port, n, a, b, true);
    // An empty line passes too, so that its one-pixel box gets its background.
    if (line.end > b || line.end == line.start)
        DrawSegment(port, n, b, line.end, false);
}

void TGWEditTextPart::DrawSegment(TQRPort& port, uint32 n, uint32 from, uint32 to, bool selected)
{
    TQRRect box;
    GetLineRect(port, n, box, &from, &to);
    const bool highlight = selected && IsActive();
    const TQRRGB48 back = highlight ? Scheme(kSelectionColor) : BackgroundColor();
    port.FillRect(box, back);
    if (to <= from)
        return;
    TQRFontInfo info;
    port.GetFontInfoWithFont(GetPartInfo().textStyle, info);
    // Centres ascent plus descent in the box. Top 10, height 15, ascent 9 and descent 3 give 20.5,
    // leaving 1.5 pixels above and below the glyphs.
    const float baseline = float(box.top) + float(box.Height() + info.ascent - info.descent) / 2.0f;
    Slice(from, to, fScratch);
    port.DrawString(float(box.left), baseline, fScratch, 0);
}

void TGWEditTextPart::OutlineSelection(TQRPort& port)
{
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, Scheme(kSelectionColor));
    uint32 s = 0, e = 0;
    const uint32 first = FindLine(fStart, s, e);
    const uint32 last = FindLine(fEnd, s, e);
    for (uint32 n = first; n <= last; ++n) {
        const TGWTextLine& line = fLines[n - 1];
        const uint32 a = std::clamp(fStart, line.start, line.end);
        const uint32 b = std::clamp(fEnd, line.start, line.end);
        TQRRect box;
        GetLineRect(port, n, box, &a, &b);
        // Empty lines in the middle of the selection get no outline; the first and last lines do
        // even when their part is empty.
        if (b == a && n != first && n != last)
            continue;
        const int32 right = box.right - 1;
        const int32 bottom = box.bottom - 1;
        port.DrawLine(box.left, box.top, right, box.top);
        port.DrawLine(box.left, bottom, right, bottom);
        // Open where the selection runs on from the line before or onto the next.
        if (n == first)
            port.DrawLine(box.left, box.top, box.left, bottom);
        if (n == last)
            port.DrawLine(right, box.top, right, bottom);
    }
}
