/*
 * Draws a list whose rows each show one string from fNames, and lets callers read or write those
 * strings as the part's value. Row inserts and removals pass fNames along, so that names and rows
 * shift together. The string value type works on the selection; other types go to TGWListPart.
 */
#include "GWNameListPart.h"

#include "QRColorScheme.h"
#include "QRException.h"

#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWNameListPart";

constexpr int32 kRowFillScheme = 3;
constexpr int32 kTextScheme = 23;
constexpr int32 kTopLineScheme = 2;
constexpr int32 kBottomLineScheme = 4;
constexpr int32 kFrameScheme = 5;

const TQRRGB48& Scheme(int32 index)
{
    return QRGlobalColorScheme.GetColor(index);
}

} // namespace

TGWNameListPart::TGWNameListPart() = default;

TGWNameListPart::~TGWNameListPart() = default;

void TGWNameListPart::Create(TQRCountedPtr<TGWNameListPart>& out)
{
    TGWNameListPart* part = new (std::nothrow) TGWNameListPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWNameListPart::GetClassName() const
{
    return kGWNameListPartClassName;
}

void TGWNameListPart::GetTextRect(const TQRRect& cell, TQRRect& out) noexcept
{
    out = cell;
    out.left += kGWNameListInset;
    out.right -= kGWNameListInset;
}

void TGWNameListPart::DrawRow(TQRPort& port, const TQRRect& cell, int32 row, bool selected)
{
    TQRRect text;
    GetTextRect(cell, text);
    // The base draws first because the fill below covers the same inset rect; the name and edge
    // lines then go on top.
    TGWListPart::DrawRow(port, text, row, selected);
    TQRPortState state(port);
    TQRTextState textState(port);
    TQRPenState pen(port);
    port.FillRect(text, Scheme(kRowFillScheme));
    port.SetTextColor(Scheme(kTextScheme));
    // A row without an entry in fNames still gets its fill and lines, just no text.
    if (row < fNames.GetCount())
        port.DrawText(text, fNames.At(row), kQRAlignLeft, kQRTextCenteredLine);
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, Scheme(kTopLineScheme));
    // Right and bottom lie one past the last pixel: for a bottom of 20 the lower line runs at 19.
    port.DrawLine(text.left, text.top, text.right - 1, text.top);
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, Scheme(kBottomLineScheme));
    port.DrawLine(text.left, text.bottom - 1, text.right - 1, text.bottom - 1);
}

void TGWNameListPart::Draw(TQRPort& port, const TQRRect& area)
{
    TGWListPart::Draw(port, area);
    TQRPenState pen(port);
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, Scheme(kFrameScheme));
    TQRRect visible;
    GetLocalVisibleRect(visible);
    port.FrameRect(visible);
}

void TGWNameListPart::GetValue(void* out, TQRFourCC type)
{
    if (type != kGWTypeString) {
        TGWListPart::GetValue(out, type);
        return;
    }
    // The caller's out must point to a TQRString. With nothing selected it keeps its former text.
    int32 first = 0;
    if (FindNextSelected(first))
        static_cast<TQRString*>(out)->Assign(fNames.At(first));
}

void TGWNameListPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    if (type != kGWTypeString) {
        TGWListPart::SetValue(value, type, redraw, notify);
        return;
    }
    int32 first = -1, last = -1;
    GetSelectionRange(first, last);
    // No selection means no change, so neither a redraw nor a notification follows.
    if (first < 0)
        return;
    const auto& name = *static_cast<const TQRString*>(value);
    // Both ends are included: a range of 2 to 5 renames four rows.
    for (int32 row = first; row <= last; ++row)
        fNames.At(row).Assign(name);
    if (redraw)
        Invalidate();
    if (notify)
        NotifyActivated();
}

void TGWNameListPart::SetName(int32 row, const TQRString& name)
{
    if (row < 0 || row >= fNames.GetCount())
        return;
    fNames.At(row).Assign(name);
    InvalidateRow(row);
}

int32 TGWNameListPart::InsertRows(int32 position, int32 n, bool redraw)
{
    return InsertRowsWithStrings(fNames, position, n, redraw);
}

int32 TGWNameListPart::RemoveRows(int32 position, int32 n, bool redraw)
{
    return RemoveRowsWithStrings(fNames, position, n, redraw);
}
