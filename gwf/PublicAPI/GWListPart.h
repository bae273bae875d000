// The row list: a leaf that shows equally tall rows, keeps a selection bit per row and lets the
// user select rows with the mouse and the arrow keys, drag a row to a new place, start a drag
// of a row out of the list and see a blinking insertion cursor between rows. The list owns no
// row content: whoever handles the 'list' message it sends up its handler chain draws the rows
// and moves them.
//
// Rows are numbered from 0; a row outside 0 ... count - 1, negative ones included, is no row.
#pragma once

#include "GWLeafPart.h"
#include "GWMessages.h"
#include "QRArray.h"
#include "QRPort.h"


class TGWListPart;

constexpr TQRFourCC kGWTagListPart = 'List';
constexpr const char* kGWListPartClassName = "TGWListPart";

// The cursor over a visible row.
constexpr int32 kGWListRowCursor = 10016;
// The fill the program's row drawers give selected rows.
inline constexpr TQRRGB48 GWListHiliteColor = {0x3535, 0x3535, 0x9B9B};

// Cell heights are kept within these.
constexpr int32 kGWListMaxCellHeight = 0x7FFF;
// With the insertion cursor on, each row has a gap of this height above its cell.
constexpr int32 kGWListCursorGap = 3;
// Ticks of one blink cycle (shown for the first half), and the idle frequency while it runs.
constexpr uint32 kGWListBlinkTicks = 64;
constexpr int32 kGWListBlinkIdle = 10;
// A held press starts a drag out of the list after this many ticks, or once the mouse leaves
// the box of this half-size round the press.
constexpr uint32 kGWListDragDelayTicks = 30;
constexpr int32 kGWListDragSlop = 8;

// The kinds of the 'list' message.
enum : int32 {
    kGWListDrawRow = 0,
    kGWListDrawHilite = 1,
    kGWListMoveRow = 2,
    kGWListDoubleClick = 3,
    kGWListDragBegins = 4,
};

// The data of the 'list' message; the fields after row depend on the kind.
struct TGWListNotification {
    int32 partID = 0;
    TGWListPart* list = nullptr;
    int32 kind = kGWListDrawRow;
    // The row's cell (draw, highlight, drag); the name list passes its inset text rect.
    TQRRect rect = {0, 0, 0, 0};
    // Draw and highlight only.
    TQRPortPtr port;
    bool windowActive = false;
    bool focused = false;
    // The source row of a move.
    int32 row = 0;
    // Draw and highlight.
    bool selected = false;
    // Move.
    int32 destination = 0;
    // Drag: the mouse, local.
    TQRPoint point = {0, 0};
};

constexpr TQRInterfaceID kGWListRowsInterfaceID = {
    0x3f6a9e12, 0x7c41, 0x4d0b, {0xa5, 0x19, 0x62, 0xe8, 0x0d, 0x4b, 0x93, 0x7c}};

// How the program fills and reads a list's rows.
class IGWListRows {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;

    // The cell of any row number, in local coordinates.
    virtual void GetRowRect(int32 row, TQRRect& out) = 0;
    // The first selected row from the position on into the position; a negative position is
    // no row and finds nothing.
    virtual bool FindNextSelected(int32& position) = 0;
    // Both -1 when nothing is selected.
    virtual void GetSelectionRange(int32& first, int32& last) = 0;
    virtual int32 GetRowCount() = 0;
    // n new rows, unselected and selectable, before the position (0 ... count, n >= 0);
    // anything else answers 0x80010001, a failed growth 0x80010002, and nothing changes.
    virtual int32 InsertRows(int32 position, int32 n, bool redraw) = 0;
    // n = -1, or n not less than the count, empties the list; otherwise the position must be
    // a row and n >= 0 (cut to the rows there are), else 0x80010001 and nothing changes.
    virtual int32 RemoveRows(int32 position, int32 n, bool redraw) = 0;
    // Nothing for an unselectable row or a bit that already has the state. Selecting in single
    // mode deselects the others; the row becomes the cursor row and message 5 goes out.
    virtual void SetRowSelected(int32 row, bool selected, bool redraw) = 0;

protected:
    ~IGWListRows() = default;
};

// One string per row, for the lists that draw their rows themselves.
class TGWListStrings {
public:
    TGWListStrings() { fStrings.SetGrowth(32); }

    int32 GetCount() const noexcept { return int32(fStrings.GetCount()); }
    TQRHeapString& At(int32 row) noexcept { return fStrings[uint32(row)]; }
    const TQRHeapString& At(int32 row) const noexcept { return fStrings[uint32(row)]; }
    // Room for n more; 0x80010002 and nothing changed without memory.
    int32 Reserve(int32 n);
    // n empty strings before the position, in the room reserved for them.
    void Insert(int32 position, int32 n);
    // A range the list has checked.
    void Remove(int32 position, int32 n) noexcept { fStrings.RemoveRange(uint32(position), uint32(n)); }

private:
    TQRArray<TQRHeapString> fStrings;
};

class TGWListPart : public TGWLeafPart, public IGWListRows {
public:
    // Targetable, no cursor of its own; the colours are the current scheme's.
    TGWListPart();
    ~TGWListPart() override;

    static void Create(TQRCountedPtr<TGWListPart>& out);

    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override { return TGWLeafPart::AddRef(); }
    int32 Release() override { return TGWLeafPart::Release(); }

    const char* GetClassName() const override;
    void Draw(TQRPort& port, const TQRRect& area) override;
    // The height is refitted first.
    bool ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate) override;
    bool HasCursorAt(const TQRPoint& point, uint32 modifiers) override;
    // The insertion cursor's blink; always true.
    bool IdleInWindow(int32 phase, TQRPlatformWindowBase* window) override;

    // ---- IGWPart ------------------------------------------------------------------------------
    // Always taken (see GWListPart.cpp).
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // The height follows the rows and, with 'FilP', the parent.
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;
    // 'in32' selects the row.
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;
    // Cursor 10016 over a visible row, the arrow elsewhere.
    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;

    // ---- Handler side -------------------------------------------------------------------------
    bool HandleKeyDown(TQREvent& event) override;
    void TargetChanged(bool becameTarget) override;

    // ---- IGWListRows --------------------------------------------------------------------------
    void GetRowRect(int32 row, TQRRect& out) override;
    bool FindNextSelected(int32& position) override;
    void GetSelectionRange(int32& first, int32& last) override;
    int32 GetRowCount() override;
    int32 InsertRows(int32 position, int32 n, bool redraw) override;
    int32 RemoveRows(int32 position, int32 n, bool redraw) override;
    void SetRowSelected(int32 row, bool selected, bool redraw) override;

    // ---- The list's own operations ------------------------------------------------------------
    // Kind 1: the receiver draws a selected row's highlight ('Cust').
    virtual void DrawRowHilite(TQRPort& port, const TQRRect& cell, int32 row, bool selected);
    // Kind 0.
    virtual void DrawRow(TQRPort& port, const TQRRect& cell, int32 row, bool selected);
    // Follows a plain click on a selectable row until the button is released.
    virtual void TrackClick(const TQRPoint& point, int32 row);
    // Kind 3: a double click.
    virtual void EditRow(const TQRPoint& point, int32 row);
    // Kind 4: a drag of the row out of the list begins.
    virtual void ClickRow(const TQRRect& cell, int32 row, const TQRPoint& point);
    // Kind 2: the list moves no row itself.
    virtual void MoveRow(int32 from, int32 to);

    // Clamped to 1 ... kGWListMaxCellHeight; the height is refitted when it changed.
    void SetCellHeight(int32 height);
    void SetSingleSelection(bool on) noexcept { fSingle = on; }
    void SetMultipleSelection(bool on) noexcept { fMultiple = on; }
    void SetDisjointSelection(bool on) noexcept { fDisjoint = on; }
    void SetCustom(bool on) noexcept { fCustom = on; }
    void SetDragChange(bool on) noexcept { fDragChange = on; }
    void SetDragDrop(bool on) noexcept { fDragDrop = on; }
    void SetFillParent(bool on) noexcept { fFillParent = on; }
    // 'LCrs': the cursor gaps, and the blink idle.
    void SetIdleEnabled(bool on);
    // Every selectable row gets the state, the changed cells invalidated with redraw; no
    // message. Answers the row count.
    int32 SelectAll(bool selected, bool redraw);
    // A row out of sight makes the list refit its height; then the enclosing scroll part is
    // asked to show it (message 8).
    void RevealRow(int32 row, bool redraw);
    // Message 8 with the local rectangle in root coordinates and the flags inverted.
    void RevealRect(const TQRRect& rect, bool first, bool second);
    void FitHeight();

    // ---- Geometry -----------------------------------------------------------------------------
    // The cell height, plus the gap with the insertion cursor.
    int32 GetPitch() const noexcept;
    // The 3 pixels above the row's cell; row = count is the gap after the last row.
    void GetCursorGapRect(int32 row, TQRRect& out);
    // The row at a local y, and whether y lies in its upper half.
    int32 RowAt(int32 y, bool& upperHalf) const noexcept;
    bool IsRowVisible(int32 row);
    bool IsClickable(const TQRPoint& point);

    bool IsRowSelected(int32 row) const noexcept;
    bool IsRowSelectable(int32 row) const noexcept;
    const TQRRGB48& GetBackColor() const noexcept { return fBackColor; }
    void SetBackColor(const TQRRGB48& color) noexcept { fBackColor = color; }
    const TQRRGB48& GetSelectionColor() const noexcept { return fSelectionColor; }
    void SetSelectionColor(const TQRRGB48& color) noexcept { fSelectionColor = color; }
    int32 GetCellHeight() const noexcept { return fCellHeight; }
    bool IsSingleSelection() const noexcept { return fSingle; }
    bool IsMultipleSelection() const noexcept { return fMultiple; }
    bool IsDisjointSelection() const noexcept { return fDisjoint; }
    bool IsCustom() const noexcept { return fCustom; }
    bool IsDragChange() const noexcept { return fDragChange; }
    bool IsDragDrop() const noexcept { return fDragDrop; }
    bool IsFillParent() const noexcept { return fFillParent; }
    bool IsIdleEnabled() const noexcept { return fListCursor; }
    int32 GetCursorRow() const noexcept { return fCursorRow; }
    bool IsCursorShown() const noexcept { return fCursorShown; }

    // ---- Token handler: the 'List' block ------------------------------------------------------
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The leaf's fields, then each of the list's that differs from its default.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagListPart; }

protected:
    // Row flags.
    static constexpr uint8 kRowSelected = 0x01;
    static constexpr uint8 kRowSelectable = 0x02;

    // Fills the record's list fields and offers it up the handler chain.
    void SendNotification(TGWListNotification& notification);
    // The part's pending area drawn now, through the inverted rect passed upward.
    void DrawAtOnce();
    void InvalidateRow(int32 row);
    void InvalidateCursorGap();
    // The bit of a selectable row, the cell invalidated when asked; answers whether it changed.
    bool SetRowBit(int32 row, bool selected, bool invalidate);
    // The checks both row operations share, for lists that keep something per row.
    static bool IsInsertion(int32 position, int32 n, int32 count) noexcept;
    // The rows a removal takes (first, n), or false when it is refused.
    static bool RemovalRange(int32& position, int32& n, int32 count) noexcept;
    // The list's insertion and removal for a list with a string per row: the strings are checked
    // by the same rule first, and their room is made before any row changes. The removal answers
    // the rows it took in position and n.
    int32 InsertRowsWithStrings(TGWListStrings& strings, int32 position, int32 n, bool redraw);
    int32 RemoveRowsWithStrings(TGWListStrings& strings, int32& position, int32& n, bool redraw);
    // Clearing a flag, for subclasses that refuse rows.
    void SetRowFlags(int32 row, uint8 flags) noexcept { fFlags[uint32(row)] = flags; }

private:
    // The mouse in local coordinates, pumping input.
    void MouseLocal(TQRPoint& out);
    void MoveCursorTo(int32 row);
    void ShiftClick(int32 row);
    void ToggleClick(int32 row);
    // The rows of the span between lo and hi, inclusive, get whether they lie in [from, to].
    void SelectSpan(int32 lo, int32 hi, int32 from, int32 to);
    void MoveSelection(int32 step);
    // The held press of a list that drags rows out: kind 4 once it starts.
    void TrackDragOut(const TQRPoint& point, int32 row);
    // The inverting line at the target's edge; drawn twice it is gone.
    void DrawDragLine(TQRPort& port, int32 from, int32 to);

    TQRRGB48 fBackColor;
    TQRRGB48 fSelectionColor;
    int32 fCellHeight = 16;
    bool fSingle = true;
    bool fMultiple = false;
    bool fDisjoint = false;
    bool fCustom = false;
    bool fDragChange = false;
    bool fDragDrop = false;
    bool fFillParent = true;
    bool fListCursor = false;
    TQRArray<uint8> fFlags;
    int32 fCursorRow = 0;
    bool fCursorShown = false;
    uint32 fBlinkStart = 0;
};
