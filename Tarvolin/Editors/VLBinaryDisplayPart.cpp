/*
 * Shows a byte buffer as rows of hex pairs or of characters and edits it in place. The first Draw
 * measures the font, which gives the bytes per row; from then on offsets and points convert into
 * each other and the height follows the data. Keys and paste first call BeginEdit, which posts a
 * command holding a copy of the bytes, then change the buffer, lay out again and set the
 * selection. Select is the one place where the selection changes, and it also ends a half-typed
 * hex byte and, when asked, the typing run. Undo and redo swap the command's bytes and selection
 * with the part's.
 */
#include "VLBinaryDisplayPart.h"

#include "GWEditTextPart.h"
#include "GWMessages.h"
#include "GWNodePart.h"
#include "GWScrollPart.h"
#include "QRClipboard.h"
#include "QRException.h"
#include "QRFontList.h"
#include "QRMemMgr.h"
#include "QRMenuBase.h"
#include "QRPlatformEvent.h"
#include "QRPort.h"
#include "QRSystemServices.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

constexpr int32 kGrowthStep = 20;
constexpr int32 kDisplaySize = 10;
constexpr int32 kIdleTicks = 10;
constexpr uint32 kBlinkPeriod = 64;
constexpr uint32 kBlinkShown = 32;
// Row numbers are right-aligned in this width from the left edge.
constexpr int32 kRowNumberWidth = 16;

constexpr int16 kKeyBackspace = 8;
constexpr int16 kKeyLineFeed = 10;
constexpr int16 kKeyReturn = 13;
constexpr int16 kKeyLeft = 28;
constexpr int16 kKeyRight = 29;
constexpr int16 kKeyUp = 30;
constexpr int16 kKeyDown = 31;
constexpr int16 kKeyDelete = 127;

constexpr TQRRGB48 kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr TQRRGB48 kBlack = {0, 0, 0};

// The monospace faces asked for in turn; the build ships the last one.
constexpr const char* kDisplayFonts[] = {"Courier", "Monaco", "Courier New", "DejaVu Sans Mono"};

// The name stays empty when none of the faces is found, and the list's default font then supplies
// it; the size is the same in either case.
void ChooseDisplayFont(TQRFontSpec& spec)
{
    TQRFontList* list = QRGetFontList();
    TQRHeapString name;
    for (const char* candidate : kDisplayFonts) {
        TQRFontPtr font;
        if (list && list->FindFont(TQRHeapString(candidate), kQRAnyFontKind, 0, kQRAnyPitchAndFamily, font) >= 0 &&
            font) {
            font->GetName(name);
            break;
        }
    }
    if (name.GetByteLength() == 0 && list && list->DefaultFont())
        list->DefaultFont()->GetName(name);
    spec.InitNamed(name, kDisplaySize, 0);
}

int32 HexDigit(int16 key)
{
    if (key >= '0' && key <= '9')
        return key - '0';
    if (key >= 'a' && key <= 'f')
        return key - 'a' + 10;
    if (key >= 'A' && key <= 'F')
        return key - 'A' + 10;
    return -1;
}

// The low end is fixed at 0 because callers pass offsets that may have gone negative, such as a
// caret at 0 moved left.
int64 Clamp(int64 value, int64 high)
{
    return std::clamp<int64>(value, 0, high);
}

} // namespace

// ---- The row model ---------------------------------------------------------------------------------

int32 VLBinaryBytesPerRow(int32 mode, int32 width, float charWidth)
{
    // Written as a negated comparison so that a NaN width is caught as well. The 0 returned means
    // "not measured yet", which Draw takes as its cue to measure.
    if (!(charWidth > 0))
        return 0;
    // Two bytes take five characters, four digits and a space. With characters 6 wide and 300
    // pixels right of the hex margin that is 2 * 300 / 30 = 20 bytes; in text mode a width of 300
    // gives 50.
    const double w = mode == kVLBinaryHex ? 2.0 * (double(width) - kVLBinaryHexTextLeft) / (5.0 * charWidth)
                                          : double(width) / charWidth;
    const int32 cap = mode == kVLBinaryHex ? kVLBinaryMaxHexRow : kVLBinaryMaxTextRow;
    // At least one byte even in a very narrow part, since this result is used as a divisor and as
    // the step from row to row.
    return int32(std::clamp(std::trunc(w), 1.0, double(cap)));
}

// Hex digits are grouped by two bytes with no space after the last group: 01 2F A0 becomes "012F
// A0". In text mode bytes outside 32 to 217 become a dot, and the row is then converted to the
// native encoding.
void VLFormatBinaryRow(int32 mode, const uint8* bytes, int32 count, TQRString255& out)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char text[256] = {};
    int32 n = 0;
    const int32 cap = mode == kVLBinaryHex ? kVLBinaryMaxHexRow : kVLBinaryMaxTextRow;
    count = std::clamp(count, 0, cap);
    for (int32 i = 0; i < count; ++i) {
        const uint8 b = bytes[i];
        if (mode == kVLBinaryHex) {
            text[n++] = kDigits[b >> 4];
            text[n++] = kDigits[b & 15];
            if (i % 2 == 1 && i + 1 < count)
                text[n++] = ' ';
        } else {
            text[n++] = b >= 32 && b <= 217 ? char(b) : '.';
        }
    }
    out.AssignBytes(text, n);
    if (mode != kVLBinaryHex)
        out.ExternalToNative();
}

// The left edge of a column, relative to the start of the text. In hex, column 5 with characters 6
// wide is two groups of 30 plus one byte of 12, so 72. Truncating only the final sum keeps
// fractional widths from adding up an error along the row.
int32 VLBinaryColumnX(int32 mode, int64 column, float charWidth)
{
    if (mode != kVLBinaryHex)
        return int32(std::trunc(double(column) * charWidth));
    const int64 pairs = column / 2;
    const int32 odd = column % 2 != 0 ? 1 : 0;
    return int32(std::trunc(5.0 * charWidth * double(pairs) + odd * 2.0 * charWidth));
}

int64 VLBinaryOffsetAt(int32 mode, const TQRPoint& point, int32 bytesPerRow, float charWidth, int32 rowHeight)
{
    if (bytesPerRow <= 0 || rowHeight <= 0 || !(charWidth > 0))
        return 0;
    const int64 row = point.y / rowHeight;
    if (mode != kVLBinaryHex)
        return int64(std::trunc(double(point.x) / charWidth + double(row) * bytesPerRow));
    // The position in groups of five characters; its whole part counts byte pairs. The second byte
    // of a group starts after two of the five characters, hence the 0.4. With characters 6 wide,
    // 75 pixels into the text give 2.5: two pairs, and 0.5 is past 0.4, so column 5.
    const double t = (double(point.x) - kVLBinaryHexTextLeft) / (5.0 * charWidth);
    const double n = std::trunc(t);
    // The result is not limited to the data; Select clamps it.
    return row * bytesPerRow + 2 * int64(n) + (t - n > 0.4 ? 1 : 0);
}

// Returns false with the buffer untouched when the size would overflow or memory runs out. An
// offset past the end appends.
bool VLInsertBytes(TVLByteBuffer& buffer, int64 offset, const uint8* bytes, uint32 count)
{
    if (count == 0)
        return true;
    const uint64 needed = uint64(buffer.length) + count;
    // The margin of one growth step leaves room for rounding the capacity up without passing 32
    // bits.
    if (needed > std::numeric_limits<uint32>::max() - kGrowthStep)
        return false;
    if (needed > buffer.capacity) {
        // Rounds the shortfall up to whole steps of 20: capacity 40 with 45 bytes needed gives (5
        // + 19) / 20 = 1 step, so 60.
        const uint64 steps = (needed - buffer.capacity + kGrowthStep - 1) / kGrowthStep;
        const uint32 capacity = uint32(buffer.capacity + steps * kGrowthStep);
        try {
            buffer.bytes = static_cast<uint8*>(QRMemMgr::Reallocate(buffer.bytes, capacity));
        } catch (const TQRException&) {
            return false;
        }
        // Set only after the reallocation succeeded, so that capacity and block still belong
        // together when it throws.
        buffer.capacity = capacity;
    }
    const uint32 at = uint32(Clamp(offset, buffer.length));
    // The tail overlaps its new place, which memmove allows and memcpy does not.
    std::memmove(buffer.bytes + at + count, buffer.bytes + at, buffer.length - at);
    std::memcpy(buffer.bytes + at, bytes, count);
    buffer.length += count;
    return true;
}

// A range that is not wholly inside the data is ignored, not cut to fit. The capacity stays, so
// later insertions can use the room.
void VLRemoveBytes(TVLByteBuffer& buffer, int64 offset, int64 count)
{
    if (offset < 0 || count <= 0 || offset + count > int64(buffer.length))
        return;
    const uint32 at = uint32(offset);
    const uint32 n = uint32(count);
    std::memmove(buffer.bytes + at, buffer.bytes + at + n, buffer.length - at - n);
    buffer.length -= n;
}

// ---- The part ------------------------------------------------------------------------------------

TVLBinaryDisplayPart::TVLBinaryDisplayPart()
{
    ChooseDisplayFont(fFont);
    SetIdleFrequency(kIdleTicks);
    SetTargetable(true);
    // Every pixel of the part is filled white before the rows are drawn: what lies behind it
    // (the window's background) need not be painted first.
    SetOpaque(true);
}

TVLBinaryDisplayPart::~TVLBinaryDisplayPart() = default;

void TVLBinaryDisplayPart::New(TQRCountedPtr<TVLBinaryDisplayPart>& out)
{
    out.Adopt(new TVLBinaryDisplayPart);
}

const char* TVLBinaryDisplayPart::GetClassName() const
{
    return kVLBinaryDisplayPartClassName;
}

void TVLBinaryDisplayPart::SetMode(int32 mode)
{
    // Any value other than text mode selects hex.
    fMode = mode == kVLBinaryText ? kVLBinaryText : kVLBinaryHex;
    ComputeBytesPerRow();
    Invalidate();
}

void TVLBinaryDisplayPart::SetData(TVLByteBuffer* buffer)
{
    // The part works on the caller's buffer directly, so edits show up there at once.
    fBuffer = buffer;
    Invalidate();
    // The extra pixel of height stays only while there are no rows to count; otherwise SetBounds
    // replaces the bottom with one worked out from the data.
    Relayout(1);
    Select(0, 0, true, true);
}

void TVLBinaryDisplayPart::GetSelection(uint32& start, uint32& end) const noexcept
{
    start = fStart;
    end = fEnd;
}

void TVLBinaryDisplayPart::Select(int64 start, int64 end, bool endTypingRun, bool notify)
{
    const int64 length = fBuffer ? fBuffer->length : 0;
    start = Clamp(start, length);
    // The end is raised to the start if it lies before it, so the stored range is never reversed.
    end = std::max(Clamp(end, length), start);
    if (start != fStart || end != fEnd) {
        const int64 grow = start != fStart && end != fEnd ? 1 : 0;
        // Old and new ranges are both marked while the old one is still stored. When both ends
        // moved, each range is widened by a byte on either side; InvalidateRange clamps what this
        // pushes out of the data.
        InvalidateRange(int64(fStart) - grow, int64(fEnd) + grow);
        InvalidateRange(start - grow, end + grow);
    }
    fStart = uint32(start);
    fEnd = uint32(end);
    // Any selection change abandons a half-typed hex byte. HandleHexDigit therefore sets the phase
    // after its own call of Select.
    fNibblePhase = 0;
    // Edits pass false here so that successive keys share one undo step; clicks and arrow keys
    // pass true and close it.
    if (endTypingRun)
        fTypingRun = false;
    if (notify)
        SendToNext(kVLMsgBinarySelected, this, nullptr);
}

void TVLBinaryDisplayPart::GetBytes(uint8*& bytes, uint32& length, uint32& capacity) const noexcept
{
    bytes = fBuffer ? fBuffer->bytes : nullptr;
    length = fBuffer ? fBuffer->length : 0;
    capacity = fBuffer ? fBuffer->capacity : 0;
}

// The previous block is neither freed nor copied. A caller has to fetch it with GetBytes first and
// take it over, as TVLBinaryEditCommand::Exchange does.
void TVLBinaryDisplayPart::SetBytes(uint8* bytes, uint32 length, uint32 capacity)
{
    if (!fBuffer)
        return;
    fBuffer->bytes = bytes;
    fBuffer->length = length;
    fBuffer->capacity = capacity;
    Invalidate();
}

void TVLBinaryDisplayPart::SetEditHistory(TGWCommandHandler* history)
{
    // DoCommand forwards undo and redo to this handler, so the part itself as its history would
    // call itself without end.
    fHistory = history == this ? nullptr : history;
}

TQRPoint TVLBinaryDisplayPart::PointOf(int64 offset) const
{
    if (fBytesPerRow <= 0)
        return {TextLeft(), 0};
    // With 20 bytes per row, offset 45 is row 2, column 5; offset 20, just after a full row, is
    // the start of row 1.
    const int64 row = offset / fBytesPerRow;
    const int64 column = offset % fBytesPerRow;
    return {VLBinaryColumnX(fMode, column, fCharWidth) + TextLeft(), int32(row * fRowHeight)};
}

int64 TVLBinaryDisplayPart::OffsetAt(const TQRPoint& point) const
{
    return VLBinaryOffsetAt(fMode, point, fBytesPerRow, fCharWidth, fRowHeight);
}

void TVLBinaryDisplayPart::ComputeBytesPerRow()
{
    fCellWidth = fMode == kVLBinaryHex ? 2 * fCharWidth : fCharWidth;
    TQRPoint size;
    GetSize(size);
    fBytesPerRow = VLBinaryBytesPerRow(fMode, size.x, fCharWidth);
}

void TVLBinaryDisplayPart::Measure(TQRPort& port)
{
    // One character stands for all, which holds because the faces asked for are monospaced.
    fCharWidth = port.TextWidthFloatWithFont(TQRHeapString("a"), fFont);
    TQRFontInfo info;
    port.GetFontInfoWithFont(fFont, info);
    fRowHeight = info.ascent + info.descent + 1;
    ComputeBytesPerRow();
    // Measure is called from within Draw, so the change of bounds is posted as a command instead
    // of being made in the middle of drawing.
    PostCommand(std::make_unique<TVLBinaryLayoutCommand>(this));
}

void TVLBinaryDisplayPart::Relayout(int32 extraHeight)
{
    TQRRect bounds;
    GetBoundsToParent(bounds);
    bounds.bottom += extraHeight;
    // The scroll part hears of it, so that the rows can be scrolled to.
    SetBounds(bounds, true, true);
}

// The given bottom counts only while there are no rows or nothing has been measured. Otherwise the
// height comes from the data and is at least the parent's, so a short buffer still fills the view.
void TVLBinaryDisplayPart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    TQRRect rect = bounds;
    if (fBuffer && fBytesPerRow > 0) {
        // Rounded up: 45 bytes at 20 per row are 3 rows.
        const int64 rows = (int64(fBuffer->length) + fBytesPerRow - 1) / fBytesPerRow;
        if (rows > 0) {
            int32 parentHeight = 0;
            if (TGWNodePart* parent = GetParent()) {
                TQRRect parentBounds;
                parent->GetBounds(parentBounds);
                parentHeight = parentBounds.Height();
            }
            // Half the 32-bit range leaves room for adding the top to the height.
            const int64 height = std::min<int64>(rows * fRowHeight, std::numeric_limits<int32>::max() / 2);
            rect.bottom = rect.top + int32(std::max<int64>(height, parentHeight));
        }
    }
    TGWLeafPart::SetBounds(rect, invalidate, notify);
    // The width may have changed, and with it the number of bytes that fit in a row.
    ComputeBytesPerRow();
}

// ---- Drawing ---------------------------------------------------------------------------------------

void TVLBinaryDisplayPart::Draw(TQRPort& port, const TQRRect& area)
{
    port.FillRect(area, kWhite);
    TQRRect bounds;
    GetBounds(bounds);
    if (fMode == kVLBinaryHex)
        port.DrawLine(bounds.left + kVLBinaryDividerX, bounds.top, bounds.left + kVLBinaryDividerX, bounds.bottom - 1);
    if (!fBuffer)
        return;
    TQRTextState saved(port);
    port.SetFont(fFont);
    port.SetTextColor(kBlack);
    // The font can only be measured with a port, so this waits for the first drawing with a
    // buffer.
    if (fBytesPerRow == 0)
        Measure(port);
    if (fBytesPerRow <= 0 || fRowHeight <= 0)
        return;
    const int64 length = fBuffer->length;
    // Starts at the first row that reaches into the area. The loop ends below the area, at the end
    // of the data, or after a row that is not full, which must be the last.
    for (int64 row = std::max(0, area.top - bounds.top) / fRowHeight;; ++row) {
        const int64 start = row * fBytesPerRow;
        const int32 top = bounds.top + int32(row * fRowHeight);
        if (start >= length || top >= area.bottom)
            break;
        DrawRow(port, row, {bounds.left, top, bounds.right, top + fRowHeight});
        if (length - start < fBytesPerRow)
            break;
    }
}

void TVLBinaryDisplayPart::DrawRow(TQRPort& port, int64 row, const TQRRect& rect)
{
    const int64 start = row * fBytesPerRow;
    const int32 count = int32(std::min<int64>(fBytesPerRow, int64(fBuffer->length) - start));
    if (fMode == kVLBinaryHex) {
        char digits[24];
        // Rows are numbered from 1 on screen.
        const auto written = std::to_chars(digits, digits + sizeof digits, row + 1);
        TQRString15 number;
        number.AssignBytes(digits, int32(written.ptr - digits));
        port.DrawText({rect.left, rect.top, rect.left + kRowNumberWidth, rect.bottom}, number, kQRAlignRight,
                      kQRTextSingleLine);
    }
    TQRString255 text;
    VLFormatBinaryRow(fMode, fBuffer->bytes + start, count, text);
    const int32 origin = rect.left + TextLeft();

    // Both comparisons include the row's ends, so that a caret standing behind the last byte still
    // belongs to that row.
    const bool inRow = fStart <= start + count && fEnd >= start;
    TQRRect selection = rect;
    if (inRow) {
        if (fStart >= start)
            selection.left = origin + VLBinaryColumnX(fMode, fStart - start, fCharWidth);
        else
            selection.left = origin;
        // When the selection runs past this row, the right edge stays at the part's edge, taken
        // over from rect.
        if (fEnd <= start + count)
            selection.right = origin + VLBinaryColumnX(fMode, fEnd - start, fCharWidth);
    }
    // A selection of 10 to 20 with 20 bytes per row touches row 1 only at its left edge; the width
    // there is zero and nothing is painted.
    const bool range = fStart != fEnd && inRow && selection.right > selection.left;
    const bool target = IsCurrentTarget();
    // Filled before the text so that the characters stay readable on top. Without the keyboard
    // target the selection is only framed, after the text.
    if (range && target)
        port.FillRect(selection, fSelectionColor);
    // A row is one line.
    port.DrawText({origin, rect.top, rect.right, rect.bottom}, text, kQRAlignLeft, kQRTextSingleLine);
    if (range && !target) {
        TQRPenState pen(port);
        port.SetPenColor(fSelectionColor);
        port.FrameRect(selection);
    }
    if (fStart == fEnd && inRow && target && fCaretOn)
        port.DrawLine(selection.left, rect.top, selection.left, rect.bottom - 1);
}

void TVLBinaryDisplayPart::InvalidateRange(int64 start, int64 end)
{
    if (fBytesPerRow <= 0) {
        Invalidate();
        return;
    }
    const int64 length = fBuffer ? fBuffer->length : 0;
    start = Clamp(start, length);
    end = Clamp(end, length);
    // An empty range is the caret: a strip two pixels wide and one row high around its line.
    if (start >= end) {
        const TQRPoint p = PointOf(start);
        InvalidateRect({p.x - 1, p.y, p.x + 1, p.y + fRowHeight});
        return;
    }
    TQRRect bounds;
    GetBounds(bounds);
    const int32 left = bounds.left + TextLeft();
    const int64 firstRow = start / fBytesPerRow;
    // The end is exclusive: a range of 10 to 20 with 20 bytes per row stays in row 0, and its
    // right edge is that of column 20.
    const int64 lastRow = (end - 1) / fBytesPerRow;
    // Only the rows in view can need drawing: a range over a large buffer has a million more.
    TQRRect visible;
    GetLocalVisibleRect(visible);
    // One row of margin on each side makes up for rows that are partly in view.
    const int64 fromRow = std::max<int64>(firstRow, (int64(visible.top) - bounds.top) / fRowHeight - 1);
    const int64 toRow = std::min<int64>(lastRow, (int64(visible.bottom) - bounds.top) / fRowHeight + 1);
    for (int64 row = fromRow; row <= toRow; ++row) {
        const int64 rowStart = row * fBytesPerRow;
        const int32 top = bounds.top + int32(row * fRowHeight);
        const int32 from = row == firstRow ? left + VLBinaryColumnX(fMode, start - rowStart, fCharWidth) : left;
        const int32 to =
            row == lastRow ? left + VLBinaryColumnX(fMode, end - rowStart, fCharWidth) : bounds.right;
        InvalidateRect({from - 1, top - 1, to + 1, top + fRowHeight + 1});
    }
}

void TVLBinaryDisplayPart::InvalidateCaret()
{
    InvalidateRange(fStart, fStart);
}

// The caret shows for the first 32 ticks of a 64 tick period and is hidden for the rest. It blinks
// only without a selected range and while the part is enabled, shown and active.
bool TVLBinaryDisplayPart::DoIdle(int32 phase)
{
    TGWLeafPart::DoIdle(phase);
    if (phase == kGWIdleEnd || fStart != fEnd || !IsEnabled() || !IsShown() || !IsActive())
        return false;
    const uint32 now = QRTickCount();
    // The unsigned difference stays right when the tick counter wraps around.
    const uint32 elapsed = now - fBlinkStart;
    if (elapsed >= kBlinkPeriod) {
        fBlinkStart = now;
    } else {
        fCaretOn = elapsed < kBlinkShown;
        InvalidateCaret();
    }
    return false;
}

// ---- Mouse -----------------------------------------------------------------------------------------

int32 TVLBinaryDisplayPart::TakeClick(const TQRPoint& point, uint32)
{
    // In hex mode a click on the row numbers is taken but changes nothing.
    if (fMode == kVLBinaryText || point.x > kVLBinaryHexTextLeft) {
        if (!IsCurrentTarget())
            BecomeTarget();
        TQRCountedPtr<TGWLeafPart> scrollPart;
        CopyScrollPart(scrollPart, false);
        PostCommand(std::make_unique<TVLBinarySelectTracker>(this, scrollPart.Get(), point));
    }
    return kGWClickTaken;
}

TVLBinarySelectTracker::TVLBinarySelectTracker(TVLBinaryDisplayPart* part, TGWLeafPart* scrollPart,
                                               const TQRPoint& point)
    : TGWTracker(kVLCmdBinarySelect, part, false, false, part, part, scrollPart, point, false), fPart(part)
{
    if (!part)
        QRThrow(kQRErrInternal, kSource, __LINE__);
}

TGWCommand* TVLBinarySelectTracker::TrackMouse(int32 phase, TQRPoint&, TQRPoint&, TQRPoint& current, bool changed)
{
    TVLBinaryDisplayPart& part = *fPart.Get();
    if (phase == kGWTrackBegin) {
        // The press sets a caret; the offset is remembered unclamped, and Select limits it to the
        // data.
        fAnchor = part.OffsetAt(current);
        part.Select(fAnchor, fAnchor, true, true);
    } else if (changed) {
        const int64 at = part.OffsetAt(current);
        // The byte under the pointer is included, hence the 1. From anchor 5, dragging to 8
        // selects 5 to 9 and dragging back to 2 selects 2 to 6.
        part.Select(std::min(fAnchor, at), std::max(fAnchor, at) + 1, true, true);
    }
    part.DrawNow(false, nullptr);
    return phase == kGWTrackEnd ? nullptr : this;
}

// ---- Keys, paste and edits ---------------------------------------------------------------------------

void TVLBinaryDisplayPart::BeginEdit()
{
    // While a typing run is open, its first command already holds the bytes from before the run,
    // so further keys add no step.
    if (fTypingRun)
        return;
    // This must come before any change to the buffer, because the command copies the bytes when it
    // is constructed. The flag follows it, so that a copy that throws does not leave a run marked
    // as open.
    PostCommand(std::make_unique<TVLBinaryEditCommand>(this, fStart));
    fTypingRun = true;
}

void TVLBinaryDisplayPart::ReplaceSelection(const uint8* bytes, uint32 count)
{
    const int64 start = fStart;
    // With an empty selection the count is 0 and nothing is removed, so the same path serves plain
    // typing.
    VLRemoveBytes(*fBuffer, start, int64(fEnd) - start);
    const bool inserted = VLInsertBytes(*fBuffer, start, bytes, count);
    Invalidate();
    Relayout(0);
    // If the insertion fails, the selected bytes are gone all the same and the caret stays where
    // they began.
    const int64 caret = inserted ? start + count : start;
    Select(caret, caret, false, true);
}

bool TVLBinaryDisplayPart::HandleHexDigit(int32 digit)
{
    BeginEdit();
    // The second digit of a byte. The first one stored its value with the low half zero, so an OR
    // completes it: 4 then 1 gives 0x40, then 0x41, and the caret moves on.
    if (fNibblePhase == 1 && fStart == fEnd && fStart < fBuffer->length) {
        fBuffer->bytes[fStart] = uint8(fBuffer->bytes[fStart] | digit);
        InvalidateRange(int64(fStart) - 1, int64(fStart) + 2);
        Select(int64(fStart) + 1, int64(fStart) + 1, false, true);
        ScrollIntoView(false);
        return true;
    }
    const uint8 high = uint8(digit << 4);
    const int64 start = fStart;
    ReplaceSelection(&high, 1);
    // ReplaceSelection left the caret behind the new byte; it goes back onto it so that the next
    // digit finds it. The phase has to be set after this call, which clears it.
    Select(start, start, false, true);
    fNibblePhase = 1;
    return true;
}

bool TVLBinaryDisplayPart::HandleKeyDown(TQREvent& event)
{
    if (!fBuffer)
        return TGWLeafPart::HandleKeyDown(event);
    // Selecting and editing send messages to other handlers, so the part is held until the key is
    // dealt with.
    TQRCountedPtr<TVLBinaryDisplayPart> keep(this);
    const int16 key = event.charCode;
    const bool shift = event.modifiers[kQRModifierShift] != 0;
    const int64 start = fStart;
    const int64 end = fEnd;
    int64 step = 0;
    switch (key) {
    case kKeyLeft: step = -1; break;
    case kKeyRight: step = 1; break;
    case kKeyUp: step = -fBytesPerRow; break;
    case kKeyDown: step = fBytesPerRow; break;
    default: break;
    }
    // Up and down are named as well because their step is 0 until the rows have been measured; the
    // key is still used up here.
    if (step != 0 || key == kKeyUp || key == kKeyDown) {
        // Shift moves only the end, and Select keeps it from passing the start. Without Shift the
        // range collapses to a caret one step from its start.
        if (shift)
            Select(start, end + step, true, true);
        else
            Select(start + step, start + step, true, true);
        ScrollIntoView(key == kKeyRight || key == kKeyDown);
        return true;
    }
    if (key == kKeyBackspace || key == kKeyDelete) {
        int64 from = start;
        int64 count = end - start;
        // Without a selection, backspace takes the byte before the caret and delete the one after
        // it. At the matching end of the data the count stays 0, and no step is posted.
        if (count == 0) {
            if (key == kKeyBackspace && start > 0)
                from = start - 1;
            count = (key == kKeyBackspace ? start > 0 : start < int64(fBuffer->length)) ? 1 : 0;
        }
        if (count > 0) {
            BeginEdit();
            VLRemoveBytes(*fBuffer, from, count);
            Invalidate();
            Relayout(0);
        }
        // Ends the typing run: a deletion right after typing still belongs to that run's step,
        // while the next one gets its own.
        Select(from, from, true, true);
        ScrollIntoView(false);
        return true;
    }
    if (fMode == kVLBinaryHex) {
        const int32 digit = HexDigit(key);
        // Keys that are not hex digits go on to the base class.
        if (digit >= 0)
            return HandleHexDigit(digit);
    } else if ((key >= 32 && key <= 126) || key == kKeyReturn || key == kKeyLineFeed) {
        BeginEdit();
        const uint8 byte = uint8(key);
        // Return and line feed are stored as the bytes 13 and 10 and drawn as dots.
        ReplaceSelection(&byte, 1);
        ScrollIntoView(false);
        return true;
    }
    return TGWLeafPart::HandleKeyDown(event);
}

bool TVLBinaryDisplayPart::Paste()
{
    TQRHeapString native;
    QRShim::HWND owner{};
    if (!fBuffer || QRGetClipboardText(native, owner) != kQRNoError)
        return false;
    TQRHeapString external;
    // The buffer holds text in the external encoding, the one VLFormatBinaryRow converts from. The
    // text goes in as characters in hex mode too: pasting "4A" adds the two bytes 0x34 and 0x41.
    native.NativeToExternal(external);
    // Returning here avoids an undo step that would change nothing. With a range selected, empty
    // text still replaces it.
    if (external.GetByteLength() == 0 && fStart == fEnd)
        return true;
    BeginEdit();
    ReplaceSelection(reinterpret_cast<const uint8*>(external.Buffer()), uint32(external.GetByteLength()));
    ScrollIntoView(false);
    return true;
}

bool TVLBinaryDisplayPart::DoCommand(int32 command)
{
    if (command == kGWCmdPaste)
        return Paste();
    // Edit commands are posted to the separate history when there is one, so undo and redo have to
    // go there too.
    if ((command == kGWCmdUndo || command == kGWCmdRedo) && fHistory)
        return fHistory->DoCommand(command);
    return TGWLeafPart::DoCommand(command);
}

void TVLBinaryDisplayPart::SetupMenus()
{
    TGWLeafPart::SetupMenus();
    if (fHistory)
        fHistory->UpdateUndoMenuItems();
    QREnableMenuCommand(kGWCmdPaste, fBuffer && QRClipboardHasText());
}

void TVLBinaryDisplayPart::CountChange(int32 command)
{
    if (command == kVLCmdBinaryEdit)
        SendToNext(kVLMsgBinaryEdited, this, nullptr);
    else if (command == kGWCmdUndo)
        SendToNext(kVLMsgBinaryUndone, this, nullptr);
}

void TVLBinaryDisplayPart::Detach()
{
    fHistory = nullptr;
    TGWLeafPart::Detach();
}

void TVLBinaryDisplayPart::ScrollIntoView(bool keepFar)
{
    TQRPoint a = PointOf(fStart);
    TQRPoint b = PointOf(fEnd);
    // Only the row of the selection's start is asked for, even if the range goes on below it.
    TQRRect rect = {std::min(a.x, b.x), a.y, std::max(a.x, b.x), a.y + fRowHeight};
    // A caret has no width, so it is widened by a pixel on each side to give a rectangle that is
    // not empty.
    if (a.x == b.x && a.y == b.y) {
        --rect.left;
        ++rect.right;
    }
    LocalToRootRect(rect);
    TGWRevealRequest request;
    request.rect = &rect;
    request.endFirstHorizontal = keepFar;
    request.endFirstVertical = keepFar;
    SendToNext(kGWMsgRevealRect, this, &request);
}

// ---- Commands ------------------------------------------------------------------------------------------

TVLBinaryEditCommand::TVLBinaryEditCommand(TVLBinaryDisplayPart* part, uint32 start)
    : TGWCommand(kVLCmdBinaryEdit, part ? part->GetEditHistory() : nullptr, true, true, part), fPart(part),
      fStart(start), fEnd(start)
{
    if (!part)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    uint8* bytes = nullptr;
    uint32 capacity = 0;
    part->GetBytes(bytes, fLength, capacity);
    // The copy is exactly as long as the data; after an undo the first insertion has to grow the
    // block.
    fCapacity = fLength;
    fBytes = static_cast<uint8*>(QRMemMgr::Allocate(fLength));
    // An empty buffer may have no block at all, so nothing is read from it.
    if (fLength > 0)
        std::memcpy(fBytes, bytes, fLength);
}

TVLBinaryEditCommand::~TVLBinaryEditCommand()
{
    // After an undo this is the block that used to be the buffer's, so the buffer's memory has to
    // come from QRMemMgr as well.
    QRMemMgr::Free(fBytes);
}

// Undo and redo are the same swap: the blocks change owner without being copied. The part's
// current bytes and selection are read before they are overwritten and stored here at the end,
// ready for the opposite direction.
void TVLBinaryEditCommand::Exchange()
{
    TVLBinaryDisplayPart& part = *fPart.Get();
    uint8* bytes = nullptr;
    uint32 length = 0;
    uint32 capacity = 0;
    part.GetBytes(bytes, length, capacity);
    uint32 start = 0;
    uint32 end = 0;
    part.GetSelection(start, end);
    part.SetBytes(fBytes, fLength, fCapacity);
    // The next key must post a new step; otherwise it would change the restored bytes without a
    // copy of them.
    part.EndTypingRun();
    part.Relayout(0);
    // Comes after SetBytes because Select clamps to the length of the buffer in place.
    part.Select(fStart, fEnd, true, false);
    fBytes = bytes;
    fLength = length;
    fCapacity = capacity;
    fStart = start;
    fEnd = end;
}

void TVLBinaryEditCommand::Undo()
{
    Exchange();
}

void TVLBinaryEditCommand::Redo()
{
    Exchange();
}

TVLBinaryLayoutCommand::TVLBinaryLayoutCommand(TVLBinaryDisplayPart* part)
    : TGWCommand(0, part, false, false, nullptr), fPart(part)
{
}

void TVLBinaryLayoutCommand::Do()
{
    // By now the bytes per row are known, so SetBounds can work out the height from the data.
    fPart->Relayout(1);
}
