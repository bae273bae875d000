/*
 * Runs a list of equally high rows whose contents are drawn by whoever handles its notifications.
 * The list itself keeps one byte of flags per row, and the number of those bytes is the number of
 * rows. Geometry, drawing, clicks and keys all go through GetPitch, so turning on the list cursor,
 * which adds a gap above each row, moves every row. Selection changes go through SetRowBit, which
 * invalidates the row on request. Mouse tracking polls the button in loops of its own and repaints
 * with DrawAtOnce during the drag. Inserting or removing rows refits the height.
 */
#include "GWListPart.h"

#include "GWFeedbackPort.h"
#include "GWNodePart.h"
#include "GWScrollPart.h"
#include "QRColorRecord.h"
#include "QRColorScheme.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRGraphicsPort.h"
#include "QRPlatformEvent.h"
#include "QRRunLoop.h"
#include "QRShimPaint.h"
#include "QRSystemServices.h"
#include "QRToken.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWListPart";

constexpr TQRFourCC kTagBackColor = 'BClr';
constexpr TQRFourCC kTagSelectionColor = 'SClr';
constexpr TQRFourCC kTagCellHeight = 'CelH';
constexpr TQRFourCC kTagSingle = 'Sngl';
constexpr TQRFourCC kTagMultiple = 'Mult';
constexpr TQRFourCC kTagDisjoint = 'Disj';
constexpr TQRFourCC kTagCustom = 'Cust';
constexpr TQRFourCC kTagDragChange = 'DrgC';
constexpr TQRFourCC kTagDragDrop = 'DDrp';
constexpr TQRFourCC kTagFillParent = 'FilP';
constexpr TQRFourCC kTagListCursor = 'LCrs';

// WriteBody leaves out a cell height equal to this one, so a change here alters what older streams
// without the tag mean.
constexpr int32 kDefaultCellHeight = 16;
constexpr int32 kBackScheme = 1;
constexpr int32 kSelectionScheme = 16;

constexpr int16 kKeyHome = 1;
constexpr int16 kKeyEnd = 4;
constexpr int16 kKeyUp = 30;
constexpr int16 kKeyDown = 31;

// A zero or negative pitch would divide by zero and send the ruled list's rules running away;
// a huge one would overflow the row arithmetic.
int32 ClampCellHeight(int32 height) noexcept
{
    return std::clamp(height, 1, kGWListMaxCellHeight);
}

bool HasModifier(uint32 modifiers, int32 which) noexcept
{
    // The modifiers are a bit mask and which is a bit number, not a mask.
    return (modifiers & (1u << which)) != 0;
}

} // namespace

TGWListPart::TGWListPart()
    : fBackColor(QRGlobalColorScheme.GetColor(kBackScheme)),
      fSelectionColor(QRGlobalColorScheme.GetColor(kSelectionScheme)),
      fBlinkStart(QRTickCount())
{
    fFlags.SetGrowth(32);
    SetTargetable(true);
    SetCursorID(-1);
    // Draw paints every pixel of its area (the rows their cells, the list's colour the rest):
    // what lies under the list need not be drawn first.
    SetOpaque(true);
}

TGWListPart::~TGWListPart() = default;

void TGWListPart::Create(TQRCountedPtr<TGWListPart>& out)
{
    TGWListPart* part = new (std::nothrow) TGWListPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

int32 TGWListPart::QueryInterface(const TQRInterfaceID& id, void** out)
{
    // The cast matters: the rows interface may lie at another address within the object than the
    // part itself. The caller receives a reference of its own and has to release it.
    if (id == kGWListRowsInterfaceID) {
        *out = static_cast<IGWListRows*>(this);
        AddRef();
        return kQRNoError;
    }
    return TGWLeafPart::QueryInterface(id, out);
}

const char* TGWListPart::GetClassName() const
{
    return kGWListPartClassName;
}

// ---- Geometry ----------------------------------------------------------------------------------

int32 TGWListPart::GetPitch() const noexcept
{
    // The distance from the top of one row to the top of the next, which is more than the cell
    // height while the cursor is on.
    return fCellHeight + (fListCursor ? kGWListCursorGap : 0);
}

void TGWListPart::GetRowRect(int32 row, TQRRect& out)
{
    TQRPoint size;
    GetSize(size);
    // The gap belongs to the row below it. If cells were 16 high and the gap 2, row 3 would start
    // at 54, with its gap from 54 to 56 and its cell from 56 to 72.
    const int32 top = row * GetPitch();
    out = {0, top + (fListCursor ? kGWListCursorGap : 0), size.x, top + GetPitch()};
}

void TGWListPart::GetCursorGapRect(int32 row, TQRRect& out)
{
    TQRPoint size;
    GetSize(size);
    // The row may equal the row count, because the cursor can stand after the last row.
    const int32 top = row * GetPitch();
    out = {0, top, size.x, top + kGWListCursorGap};
}

int32 TGWListPart::RowAt(int32 y, bool& upperHalf) const noexcept
{
    // The result is not checked against the row count, so callers test it with IsRowVisible or
    // compare it themselves. With a pitch of 16, y = 40 gives row 2 and the lower half, as 40 % 16
    // is 8. Division rounds towards zero, so y = -5 gives row 0 rather than -1.
    const int32 pitch = GetPitch();
    upperHalf = y % pitch < pitch / 2;
    return y / pitch;
}

bool TGWListPart::IsRowVisible(int32 row)
{
    // The range test comes first, so a raw result of RowAt can be passed in.
    if (row < 0 || row >= GetRowCount())
        return false;
    TQRRect cell;
    GetRowRect(row, cell);
    return RectVisibility(cell) != kGWRectHidden;
}

bool TGWListPart::IsClickable(const TQRPoint& point)
{
    // A list that allows neither single nor multiple selection takes no clicks.
    if (!fSingle && !fMultiple)
        return false;
    TQRPoint size;
    GetSize(size);
    return TQRRect{0, 0, size.x, size.y}.Contains(point);
}

bool TGWListPart::HasCursorAt(const TQRPoint& point, uint32)
{
    return IsClickable(point);
}

bool TGWListPart::IsRowSelected(int32 row) const noexcept
{
    // The sign is tested before the cast; a negative row would otherwise become a huge index.
    return row >= 0 && uint32(row) < fFlags.GetCount() && (fFlags[uint32(row)] & kRowSelected) != 0;
}

bool TGWListPart::IsRowSelectable(int32 row) const noexcept
{
    return row >= 0 && uint32(row) < fFlags.GetCount() && (fFlags[uint32(row)] & kRowSelectable) != 0;
}

// ---- Height ------------------------------------------------------------------------------------

void TGWListPart::FitHeight()
{
    TQRPoint size;
    GetSize(size);
    const int32 wanted = GetPitch() * GetRowCount();
    // A list that fills its parent may be higher than its rows, so its present height does not
    // tell whether it still fits. It is therefore set again each time, and SetBounds works out the
    // final height.
    if (fFillParent || size.y != wanted)
        SetBoundsLocal({0, 0, size.x, wanted}, true, true);
}

void TGWListPart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    // The bottom asked for gives way to the height of the rows: 5 rows with a pitch of 16 end at
    // top + 80. Only an empty list keeps the given bottom.
    TQRRect r = bounds;
    const int32 rows = GetPitch() * GetRowCount();
    if (rows != 0)
        r.bottom = r.top + rows;
    if (fFillParent) {
        if (TGWNodePart* parent = GetParent()) {
            TQRPoint size;
            parent->GetSize(size);
            const TGWEdgeBinding& binding = GetEdgeBinding();
            // The parent's width is taken only if neither side edge is bound. The height grows to
            // the parent's but never shrinks below the rows: 80 pixels of rows in a parent 200
            // high give 200.
            if (!binding.fLeft && !binding.fRight)
                r.right = r.left + size.x;
            r.bottom = std::max(r.bottom, r.top + size.y);
        } else {
            r.bottom = std::max(r.bottom, bounds.bottom);
        }
    }
    TGWLeafPart::SetBounds(r, invalidate, notify);
}

bool TGWListPart::ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate)
{
    FitHeight();
    return TGWLeafPart::ParentResized(oldParent, newParent, invalidate);
}

void TGWListPart::SetCellHeight(int32 height)
{
    // Clamping comes before the comparison, so a value beyond a limit already in force changes
    // nothing.
    height = ClampCellHeight(height);
    if (height == fCellHeight)
        return;
    fCellHeight = height;
    FitHeight();
}

void TGWListPart::SetIdleEnabled(bool on)
{
    // The flag also enters GetPitch, so it decides where the rows lie as well as whether the
    // cursor blinks.
    fListCursor = on;
    SetIdleFrequency(on ? kGWListBlinkIdle : kGWNoIdle);
}

// ---- Drawing -----------------------------------------------------------------------------------

void TGWListPart::SendNotification(TGWListNotification& notification)
{
    // Each kind of row event travels under the one message, told apart by the kind its sender has
    // set. The record is a local variable of the sender, so a handler must not keep its address.
    notification.partID = int32(GetID());
    notification.list = this;
    notification.windowActive = IsActive();
    notification.focused = IsCurrentTarget();
    HandleOrPass(kGWMsgListRow, this, &notification);
}

void TGWListPart::DrawRow(TQRPort& port, const TQRRect& cell, int32 row, bool selected)
{
    TGWListNotification notification;
    notification.kind = kGWListDrawRow;
    notification.rect = cell;
    notification.port = &port;
    notification.row = row;
    notification.selected = selected;
    SendNotification(notification);
}

void TGWListPart::DrawRowHilite(TQRPort& port, const TQRRect& cell, int32 row, bool selected)
{
    TGWListNotification notification;
    notification.kind = kGWListDrawHilite;
    notification.rect = cell;
    notification.port = &port;
    notification.row = row;
    notification.selected = selected;
    SendNotification(notification);
}

void TGWListPart::Draw(TQRPort& port, const TQRRect& area)
{
    TQRPortState state(port);
    port.SetBackColor(fBackColor);
    bool upper = false;
    const int32 count = GetRowCount();
    // Rows above the area are skipped by arithmetic, not by testing them one by one.
    const int32 first = std::max(RowAt(area.top, upper), 0);
    // Each row erases its cell, and the cells follow one another across the list's width from
    // the one at the area's top: the list's own colour goes only below them. Cells apart (the
    // cursor's gaps) or a translucent port, which would blend twice, take it everywhere.
    if (fListCursor || port.GetTransparency() > 0.0f || first >= count) {
        port.EraseRect(area);
    } else {
        TQRRect last;
        GetRowRect(count - 1, last);
        if (last.bottom < area.bottom)
            port.EraseRect({area.left, std::max(last.bottom, area.top), area.right, area.bottom});
    }
    // Each row narrows the list's clip to its cell and puts it back; the clip is saved once.
    // Should a row throw, the state above puts it back.
    TQRPoint origin;
    port.GetOrigin(origin);
    TQRSavedClip listClip;
    port.SaveClip(listClip);
    for (int32 row = first; row < count; ++row) {
        TQRRect cell;
        GetRowRect(row, cell);
        TQRRect meets = cell;
        // Rows run downwards, so once one misses the area no later one can meet it.
        if (!meets.Intersect(area))
            break;
        TQRRect rootCell = cell;
        // The clip is set in root coordinates, while erasing and row drawing use the list's own,
        // so both rectangles are needed.
        LocalToRootRect(rootCell);
        const bool selected = IsRowSelected(row);
        port.ClipRect(rootCell);
        // In custom mode a selected row keeps the plain colour here and is marked later by
        // DrawRowHilite.
        const TQRRGB48& fill = selected && !fCustom ? fSelectionColor : fBackColor;
        port.SetBackColor(fill);
        port.SetFillColor(fill);
        port.EraseRect(cell);
        DrawRow(port, cell, row, selected);
        // The handler has drawn in this same port, so the origin and clip are put back before the
        // next row relies on them.
        port.SetOrigin(origin);
        port.RestoreClip(listClip);
        // The highlight is a second notification over the finished row, with clip and colours set
        // up again and restored at the end of the block.
        if (selected && fCustom && IsShown()) {
            TQRClipState clip(port);
            TQRPortState colours(port);
            port.ClipRect(rootCell);
            port.SetBackColor(fBackColor);
            DrawRowHilite(port, cell, row, selected);
        }
    }
    if (fListCursor && fCursorShown) {
        TQRRect gap;
        GetCursorGapRect(fCursorRow, gap);
        port.FillRect(gap, kQRBlack);
    }
}

void TGWListPart::DrawAtOnce()
{
    // The rectangle is inverted and so has no area of its own. Callers invalidate what has changed
    // before they call this.
    TQRRect pending;
    pending.SetInverted();
    InvalidateRectUpward(pending);
}

void TGWListPart::InvalidateRow(int32 row)
{
    TQRRect cell;
    GetRowRect(row, cell);
    InvalidateRect(cell);
}

void TGWListPart::InvalidateCursorGap()
{
    TQRRect gap;
    GetCursorGapRect(fCursorRow, gap);
    InvalidateRect(gap);
}

// ---- Selection ---------------------------------------------------------------------------------

bool TGWListPart::SetRowBit(int32 row, bool selected, bool invalidate)
{
    // A row that is not selectable refuses both setting and clearing. The result tells whether the
    // bit changed, and only a changed row is invalidated.
    if (!IsRowSelectable(row) || IsRowSelected(row) == selected)
        return false;
    uint8& flags = fFlags[uint32(row)];
    flags = uint8(selected ? flags | kRowSelected : flags & ~kRowSelected);
    if (invalidate)
        InvalidateRow(row);
    return true;
}

int32 TGWListPart::SelectAll(bool selected, bool redraw)
{
    // Unselectable rows are left as they are. The result is the number of rows, not of changes.
    const int32 count = GetRowCount();
    for (int32 row = 0; row < count; ++row)
        SetRowBit(row, selected, redraw);
    return count;
}

void TGWListPart::SetRowSelected(int32 row, bool selected, bool redraw)
{
    // Without a change there is no notification and the cursor stays where it is.
    if (!IsRowSelectable(row) || IsRowSelected(row) == selected)
        return;
    // Only a purely single list drops its other rows here. Where multiple selection is allowed,
    // the row is added to what is selected.
    if (selected && fSingle && !fMultiple)
        SelectAll(false, redraw);
    SetRowBit(row, selected, false);
    // The gap is invalidated at the old cursor row and again at the new one, because
    // InvalidateCursorGap works from fCursorRow.
    InvalidateCursorGap();
    fCursorRow = row;
    NotifyActivated();
    InvalidateCursorGap();
    if (redraw)
        InvalidateRow(row);
}

bool TGWListPart::FindNextSelected(int32& position)
{
    const int32 count = GetRowCount();
    // The search includes the starting row, so to find a further one the caller passes the last
    // result plus 1. When nothing is found, position is unchanged.
    if (position < 0)
        return false;
    for (int32 row = position; row < count; ++row)
        if (IsRowSelected(row)) {
            position = row;
            return true;
        }
    return false;
}

void TGWListPart::GetSelectionRange(int32& first, int32& last)
{
    // Both stay -1 when nothing is selected. In a disjoint selection, rows between the two may be
    // unselected.
    first = last = -1;
    for (int32 row = 0; row < GetRowCount(); ++row)
        if (IsRowSelected(row)) {
            if (first < 0)
                first = row;
            last = row;
        }
}

int32 TGWListPart::GetRowCount()
{
    return int32(fFlags.GetCount());
}

void TGWListPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    if (type != kGWTypeLong) {
        TGWLeafPart::SetValue(value, type, redraw, notify);
        return;
    }
    const int32 row = *static_cast<const int32*>(value);
    if (row < 0 || row >= GetRowCount())
        return;
    // The two paths differ in more than the notice. With notify, SetRowSelected moves the cursor
    // and, in a multiple list, keeps the other rows selected. Without it, the row becomes the only
    // selection and the cursor stays.
    if (notify) {
        SetRowSelected(row, true, redraw);
        return;
    }
    SelectAll(false, redraw);
    SetRowBit(row, true, false);
    if (redraw)
        Invalidate();
}

void TGWListPart::RevealRow(int32 row, bool redraw)
{
    if (row < 0 || row >= GetRowCount())
        return;
    if (!IsRowVisible(row) && row != 0) {
        FitHeight();
        if (redraw)
            Invalidate();
    }
    TQRRect cell;
    GetRowRect(row, cell);
    RevealRect(cell, true, true);
}

void TGWListPart::RevealRect(const TQRRect& rect, bool first, bool second)
{
    // The request is handled further along the chain, by a part that does not share the list's
    // coordinates, so it goes out in root coordinates. Its flags are the reverse of the arguments:
    // true becomes 0.
    TQRRect root = rect;
    LocalToRootRect(root);
    TGWRevealRequest request;
    request.rect = &root;
    request.endFirstHorizontal = first ? 0 : 1;
    request.endFirstVertical = second ? 0 : 1;
    SendToNext(kGWMsgRevealRect, this, &request);
}

// ---- Rows --------------------------------------------------------------------------------------

bool TGWListPart::IsInsertion(int32 position, int32 n, int32 count) noexcept
{
    // A position equal to the count is valid and appends; n = 0 is valid too.
    return position >= 0 && position <= count && n >= 0;
}

bool TGWListPart::RemovalRange(int32& position, int32& n, int32 count) noexcept
{
    // Either -1 or a number that reaches the count means all rows, whatever the position. With 5
    // rows, position 3 and n = 5 clear the list, while position 3 and n = 4 are cut to the last 2
    // rows. The caller's variables are changed to the real range.
    if (n == -1 || (n >= 0 && n >= count)) {
        position = 0;
        n = count;
        return true;
    }
    if (position < 0 || position >= count || n < 0)
        return false;
    n = std::min(n, count - position);
    return true;
}

int32 TGWListPart::InsertRows(int32 position, int32 n, bool redraw)
{
    const int32 count = GetRowCount();
    // The second test keeps count + n within an int32.
    if (!IsInsertion(position, n, count) || n > INT32_MAX - count)
        return kQRErrFailed;
    try {
        // Growing comes first because it can fail; the error is then returned before anything else
        // has changed.
        fFlags.SetCount(uint32(count + n));
    } catch (const TQRException& e) {
        return e.GetCode();
    }
    if (n > 0) {
        // The storage is fetched after SetCount, which may have moved it. Inserting 3 rows at 2 in
        // a list of 5 moves bytes 2 to 4 to 5 to 7, then marks 2 to 4 as selectable and
        // unselected. The ranges can overlap, hence memmove.
        uint8* flags = fFlags.GetStorage();
        std::memmove(flags + position + n, flags + position, size_t(count - position));
        std::memset(flags + position, kRowSelectable, size_t(n));
    }
    if (fCursorRow > count)
        fCursorRow = count;
    FitHeight();
    if (redraw)
        Invalidate();
    return 0;
}

int32 TGWListPart::RemoveRows(int32 position, int32 n, bool redraw)
{
    if (!RemovalRange(position, n, GetRowCount()))
        return kQRErrFailed;
    fFlags.RemoveRange(uint32(position), uint32(n));
    // The storage shrinks with the rows; a refused shrink keeps the larger block.
    try {
        fFlags.SetCapacity(fFlags.GetCount());
    } catch (const TQRException&) {
    }
    // The cursor may equal the new count, which places it after the last row.
    fCursorRow = std::min(fCursorRow, GetRowCount());
    FitHeight();
    if (redraw)
        InvalidateBoundsUpward();
    return 0;
}

int32 TGWListPart::InsertRowsWithStrings(TGWListStrings& strings, int32 position, int32 n, bool redraw)
{
    if (!IsInsertion(position, n, strings.GetCount()))
        return kQRErrFailed;
    // The room for the strings is reserved before the rows are touched. If either step fails, the
    // function returns before any string is added, so rows and strings keep the same count.
    if (int32 error = strings.Reserve(n))
        return error;
    // The qualified name calls this class's own version even if a derived class overrides
    // InsertRows; an override that uses this helper would otherwise call itself without end.
    if (int32 error = TGWListPart::InsertRows(position, n, redraw))
        return error;
    strings.Insert(position, n);
    return 0;
}

int32 TGWListPart::RemoveRowsWithStrings(TGWListStrings& strings, int32& position, int32& n, bool redraw)
{
    // Position and n are references, so the caller learns which rows really went, for instance to
    // drop data of its own.
    if (!RemovalRange(position, n, strings.GetCount()))
        return kQRErrFailed;
    if (int32 error = TGWListPart::RemoveRows(position, n, redraw))
        return error;
    strings.Remove(position, n);
    return 0;
}

int32 TGWListStrings::Reserve(int32 n)
{
    const uint32 need = fStrings.GetCount() + uint32(n);
    try {
        // Capacity is only raised here and never lowered.
        if (fStrings.GetCapacity() < need)
            fStrings.SetCapacity(need);
    } catch (const TQRException& e) {
        return e.GetCode();
    }
    return 0;
}

void TGWListStrings::Insert(int32 position, int32 n)
{
    for (int32 i = 0; i < n; ++i)
        fStrings.InsertAt(uint32(position + i), TQRHeapString());
}

// ---- Clicks ------------------------------------------------------------------------------------

void TGWListPart::MouseLocal(TQRPoint& out)
{
    QRGetMousePosition(out);
    ScreenToLocalPoint(out);
}

void TGWListPart::MoveCursorTo(int32 row)
{
    // Called before and after the change, so that both the old place and the new one are
    // repainted.
    InvalidateCursorGap();
    fCursorRow = row;
    InvalidateCursorGap();
}

int32 TGWListPart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    if (GetRowCount() == 0 || !IsClickable(point))
        return kGWClickTaken;
    bool upper = false;
    const int32 row = RowAt(point.y, upper);
    // Shift wins if Control is held as well. Control toggles only in a disjoint list; elsewhere
    // such a click counts as a plain one.
    if (HasModifier(modifiers, kQRModifierShift) && fMultiple) {
        ShiftClick(row);
    } else if (HasModifier(modifiers, kQRModifierControl) && fMultiple && fDisjoint) {
        ToggleClick(row);
    } else if (IsRowVisible(row) && IsRowSelectable(row)) {
        // A double click reports the row and leaves the selection alone. A single one clears the
        // selection first and then follows the mouse.
        if (GWClickCount(modifiers) >= 2) {
            EditRow(point, row);
            NotifyActivated();
        } else {
            SelectAll(false, true);
            TrackClick(point, row);
        }
    } else if (fListCursor) {
        // Reached by a click below the rows or on a row that cannot be selected: the cursor goes
        // to the end of the list.
        MoveCursorTo(GetRowCount());
    }
    return kGWClickTaken;
}

void TGWListPart::SelectSpan(int32 lo, int32 hi, int32 from, int32 to)
{
    // Rows from lo to hi are visited; those within from to to are selected and the others cleared.
    // The pair 0, -1 contains no row and so clears the whole span.
    for (int32 row = lo; row <= hi; ++row)
        SetRowBit(row, row >= from && row <= to, true);
}

void TGWListPart::ShiftClick(int32 row)
{
    // A Shift click beyond the rows or on a selected row clears the selection.
    if (row >= GetRowCount() || !IsRowVisible(row) || IsRowSelected(row)) {
        SelectAll(false, true);
        NotifyActivated();
        return;
    }
    int32 first = -1, last = -1;
    GetSelectionRange(first, last);
    // The anchor is the far end of the old selection. With rows 3 to 6 selected, a click on 9
    // keeps 3 and gives 3 to 9, while a click on 1 keeps 6 and gives 1 to 6.
    const int32 anchor = first < 0 ? row : (row < first ? last : first);
    SetRowBit(anchor, true, true);
    int32 current = row;
    bool firstPass = true;
    while (QRMouseButtonDown()) {
        if (firstPass) {
            firstPass = false;
            SelectSpan(std::min(anchor, row), std::max(anchor, row), std::min(anchor, row), std::max(anchor, row));
            // What the old selection held beyond the click, away from the anchor, goes.
            if (first >= 0 && row > anchor)
                SelectSpan(row + 1, last, 0, -1);
            else if (first >= 0 && row < anchor)
                SelectSpan(first, row - 1, 0, -1);
        } else {
            TQRPoint mouse;
            MouseLocal(mouse);
            bool upper = false;
            const int32 next = RowAt(mouse.y, upper);
            if (next == current || !IsRowVisible(next))
                continue;
            // The span takes in the previous row as well, so that rows are released when the mouse
            // turns back. With the anchor at 3 and a move from 9 to 5, rows 3 to 9 are visited, 3
            // to 5 stay and 6 to 9 are cleared.
            const int32 lo = std::min({current, next, anchor});
            const int32 hi = std::max({current, next, anchor});
            SelectSpan(lo, hi, std::min(anchor, next), std::max(anchor, next));
            current = next;
        }
        DrawAtOnce();
    }
    NotifyActivated();
}

void TGWListPart::ToggleClick(int32 row)
{
    if (IsRowVisible(row) && IsRowSelectable(row)) {
        // The first row decides whether the drag selects or clears, and each row the mouse is then
        // found over gets that same state instead of being flipped.
        const bool state = !IsRowSelected(row);
        SetRowBit(row, state, true);
        DrawAtOnce();
        int32 last = row;
        while (QRMouseButtonDown()) {
            TQRPoint mouse;
            MouseLocal(mouse);
            bool upper = false;
            const int32 next = RowAt(mouse.y, upper);
            if (next == last || !IsRowVisible(next) || !IsRowSelectable(next))
                continue;
            SetRowBit(next, state, true);
            DrawAtOnce();
            last = next;
        }
    }
    NotifyActivated();
}

void TGWListPart::TrackDragOut(const TQRPoint& point, int32 row)
{
    const TQRRect box = {point.x - kGWListDragSlop, point.y - kGWListDragSlop, point.x + kGWListDragSlop,
                         point.y + kGWListDragSlop};
    const uint32 deadline = QRTickCount() + kGWListDragDelayTicks;
    while (QRMouseButtonDown()) {
        TQRPoint mouse;
        MouseLocal(mouse);
        // A drag begins when the mouse leaves the box or is held past the deadline. The signed
        // difference stays right when the tick counter wraps round, which a plain comparison would
        // not. If the button comes up first, nothing is sent.
        if (int32(QRTickCount() - deadline) > 0 || !box.Contains(mouse)) {
            TQRRect cell;
            GetRowRect(row, cell);
            ClickRow(cell, row, mouse);
            return;
        }
    }
}

void TGWListPart::DrawDragLine(TQRPort& port, int32 from, int32 to)
{
    if (!fDragChange || to == from)
        return;
    TQRRect cell;
    GetRowRect(to, cell);
    cell.right -= 2;
    cell.bottom -= 2;
    // The line marks where the row would land: above the target when moving up, below it when
    // moving down.
    const int32 y = to < from ? cell.top : cell.bottom;
    port.DrawLine(cell.left, y, cell.right, y);
}

void TGWListPart::TrackClick(const TQRPoint& point, int32 row)
{
    SetRowSelected(row, true, true);
    bool upper = false;
    RowAt(point.y, upper);
    // This has to follow SetRowSelected, which puts the cursor at the row itself. A click in the
    // lower half of row 4 moves it on to 5.
    if (fListCursor)
        MoveCursorTo(std::min(upper ? row : row + 1, GetRowCount()));
    DrawAtOnce();
    if (fDragDrop)
        TrackDragOut(point, row);

    TGWFeedbackPort port(*this);
    const int32 start = row;
    int32 target = row;
    int32 previous = row;
    bool lastUpper = upper;
    while (QRMouseButtonDown()) {
        TQRPoint mouse;
        MouseLocal(mouse);
        // lastUpper is refreshed on each pass, even when the row is the same, because the cursor's
        // final place depends on it.
        const int32 next = RowAt(mouse.y, lastUpper);
        if (next == previous || !IsRowVisible(next) || !IsRowSelectable(next))
            continue;
        if (fDragChange) {
            if (port.Get()) {
                // While the target is still the start, DrawDragLine draws nothing, so the first
                // call has no effect until a line has been drawn.
                DrawDragLine(*port.Get(), start, target);
                DrawDragLine(*port.Get(), start, next);
                port.Get()->Flush(false);
            }
            target = next;
        } else {
            // The old row is cleared explicitly, since SetRowSelected does not clear others in a
            // list that allows multiple selection.
            SetRowSelected(previous, false, true);
            SetRowSelected(next, true, true);
            DrawAtOnce();
        }
        previous = next;
    }
    if (fListCursor)
        MoveCursorTo(std::min(lastUpper ? previous : previous + 1, GetRowCount()));
    if (fDragChange) {
        if (port.Get()) {
            DrawDragLine(*port.Get(), start, target);
            port.Get()->Flush(false);
        }
        // The move is only announced; the list does not reorder its flags here.
        if (target != start)
            MoveRow(start, target);
    }
}

void TGWListPart::EditRow(const TQRPoint&, int32 row)
{
    TGWListNotification notification;
    notification.kind = kGWListDoubleClick;
    notification.row = row;
    SendNotification(notification);
}

void TGWListPart::ClickRow(const TQRRect& cell, int32 row, const TQRPoint& point)
{
    TGWListNotification notification;
    notification.kind = kGWListDragBegins;
    notification.rect = cell;
    notification.row = row;
    notification.point = point;
    SendNotification(notification);
}

void TGWListPart::MoveRow(int32 from, int32 to)
{
    TGWListNotification notification;
    notification.kind = kGWListMoveRow;
    notification.row = from;
    notification.destination = to;
    SendNotification(notification);
}

// ---- Keys, target and blink --------------------------------------------------------------------

void TGWListPart::MoveSelection(int32 step)
{
    const int32 count = GetRowCount();
    int32 old = 0;
    int32 found = -1;
    if (FindNextSelected(old)) {
        // The step starts from the first selected row in either direction and passes over rows
        // that cannot be selected.
        for (int32 row = old + step; row >= 0 && row < count; row += step)
            if (IsRowSelectable(row)) {
                found = row;
                break;
            }
    } else {
        // The first press selects the first selectable row, whatever its direction.
        old = 0;
        for (int32 row = 0; row < count && found < 0; ++row)
            if (IsRowSelectable(row))
                found = row;
    }
    // There is no row left to select, but the cursor can still take its last step to the very top
    // or the very end.
    if (found < 0) {
        if (step < 0 && fCursorRow == 1)
            fCursorRow = 0;
        else if (step > 0 && fCursorRow == count - 1)
            fCursorRow = count;
        return;
    }
    SelectAll(false, true);
    SetRowBit(found, true, false);
    InvalidateRow(old);
    InvalidateRow(found);
    NotifyActivated();
    TQRRect cell;
    GetRowRect(found, cell);
    RevealRect(cell, true, true);
    // The gaps are not invalidated here because HandleKeyDown, which calls this method, does it
    // before and after.
    fCursorRow = std::clamp(fCursorRow + step, 0, count);
}

bool TGWListPart::HandleKeyDown(TQREvent& event)
{
    if (fListCursor)
        InvalidateCursorGap();
    if (GetRowCount() == 0 || event.modifiers[kQRModifierControl])
        return TGWLeafPart::HandleKeyDown(event);
    switch (event.charCode) {
    case kKeyHome:
    case kKeyEnd: break;
    case kKeyUp:
    case kKeyDown:
        if (fSingle || fMultiple)
            MoveSelection(event.charCode == kKeyUp ? -1 : 1);
        break;
    default: return TGWLeafPart::HandleKeyDown(event);
    }
    if (fListCursor) {
        // The cursor is shown at once after a key, whichever half of its blink it was in.
        fCursorShown = true;
        InvalidateCursorGap();
        DrawAtOnce();
    }
    return true;
}

void TGWListPart::TargetChanged(bool becameTarget)
{
    TGWLeafPart::TargetChanged(becameTarget);
    if (becameTarget) {
        // Rows are told whether the list has the focus, so their look may change and all are
        // repainted.
        Invalidate();
        SetIdleFrequency(fListCursor ? kGWListBlinkIdle : kGWNoIdle);
        return;
    }
    int32 first = 0;
    if (FindNextSelected(first)) {
        if (fSingle)
            InvalidateRow(first);
        else
            Invalidate();
    }
    if (fListCursor)
        InvalidateCursorGap();
    fCursorShown = false;
}

bool TGWListPart::IdleInWindow(int32 phase, TQRPlatformWindowBase*)
{
    if (phase == kGWIdleEnd || !fListCursor || !IsEnabled() || !IsShown() || !IsActive())
        return true;
    const uint32 now = QRTickCount();
    // The unsigned difference stays right when the tick counter wraps round.
    const uint32 elapsed = now - fBlinkStart;
    if (elapsed >= kGWListBlinkTicks) {
        fBlinkStart = now;
        return true;
    }
    // The cursor shows in the first half of the period and hides in the second. With a period of
    // 60 ticks, it would show from 0 to 29 and hide from 30 to 59.
    fCursorShown = elapsed < kGWListBlinkTicks / 2;
    InvalidateCursorGap();
    DrawAtOnce();
    return true;
}

void TGWListPart::AdjustCursor(const TQRPoint& point, uint32)
{
    bool upper = false;
    // RowAt would give row 0 for a point just above the list, so a negative y is caught first.
    const int32 row = point.y < 0 ? -1 : RowAt(point.y, upper);
    QRSetCursor(IsRowVisible(row) ? kGWListRowCursor : kQRCursorArrow);
}

// ---- Stream ------------------------------------------------------------------------------------

void TGWListPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagBackColor: TokenReadColor(stream, fBackColor); return;
    case kTagSelectionColor: TokenReadColor(stream, fSelectionColor); return;
    // Heights from a stream get the same limits as those given to SetCellHeight, which keeps the
    // pitch above zero for RowAt's division.
    case kTagCellHeight: fCellHeight = ClampCellHeight(TokenReadLong(stream)); break;
    case kTagSingle: fSingle = TokenReadBoolean(stream); break;
    case kTagMultiple: fMultiple = TokenReadBoolean(stream); break;
    case kTagDisjoint: fDisjoint = TokenReadBoolean(stream); break;
    case kTagCustom: fCustom = TokenReadBoolean(stream); break;
    case kTagDragChange: fDragChange = TokenReadBoolean(stream); break;
    case kTagDragDrop: fDragDrop = TokenReadBoolean(stream); break;
    case kTagFillParent: fFillParent = TokenReadBoolean(stream); break;
    case kTagListCursor: fListCursor = TokenReadBoolean(stream); break;
    default: TGWLeafPart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWListPart::WriteBody(TQRStream& stream)
{
    TGWLeafPart::WriteBody(stream);
    // A colour equal to the scheme's is not stored, so on reading the list keeps the scheme colour
    // its constructor took.
    if (!(fBackColor == QRGlobalColorScheme.GetColor(kBackScheme)))
        TokenWriteColor(stream, kTagBackColor, fBackColor);
    if (!(fSelectionColor == QRGlobalColorScheme.GetColor(kSelectionScheme)))
        TokenWriteColor(stream, kTagSelectionColor, fSelectionColor);
    if (fCellHeight != kDefaultCellHeight)
        TokenWriteLong(stream, kTagCellHeight, fCellHeight);
    // Only flags that differ from byDefault are written. That column must agree with the state of
    // a newly made list, or a missing tag would come back as the wrong value.
    const struct {
        TQRFourCC tag;
        bool value;
        bool byDefault;
    } flags[] = {{kTagSingle, fSingle, true},         {kTagMultiple, fMultiple, false},
                 {kTagDisjoint, fDisjoint, false},    {kTagCustom, fCustom, false},
                 {kTagDragChange, fDragChange, false}, {kTagDragDrop, fDragDrop, false},
                 {kTagFillParent, fFillParent, true}, {kTagListCursor, fListCursor, false}};
    for (const auto& flag : flags)
        if (flag.value != flag.byDefault)
            TokenWriteBoolean(stream, flag.tag, flag.value);
}
