/*
 * Shows a tree of parts as an indented outline of equally high rows and turns presses into
 * selection, folding, column moves and drags of rows. No row list is kept: drawing, hit testing
 * and counting walk the tree from the root, so row numbers hold only until the tree or the
 * collapsed list changes. A press posts a tracker that calls back into the outline. For a drag,
 * the item carries the selected parts, the outline checks the drop point, and the acceptor draws
 * the insertion line and passes a reorder request to the handlers; the tree is not rearranged
 * here.
 */
#include "VLPartHierarchyPart.h"

#include "GWBaseWindow.h"
#include "GWFrameworkServices.h"
#include "GWNodePart.h"
#include "GWPartDragItem.h"
#include "GWPartRegistry.h"
#include "GWWindoidPart.h"
#include "QRException.h"
#include "QRPlatformEvent.h"
#include "QRPort.h"
#include "QRRunLoop.h"
#include "QRStream.h"
#include "QRToken.h"
#include "VLPartEditorPlugin.h"
#include "VLPartSelection.h"
#include "VLWindowPartEditor.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr const char* kSource = "Editors\\Support\\VLPartHierarchyPart";

// In a stream the count must come before the positions, because it sizes the array they are read
// into.
constexpr TQRFourCC kTagColumnCount = 'NClm';
constexpr TQRFourCC kTagColumnPositions = 'CSrt';
constexpr TQRFourCC kTagDrawLines = 'DrwL';

constexpr int32 kRow = kVLHierarchyRowHeight;
// The disclosure zone: a press between these x lies on the triangle's column.
constexpr int32 kDisclosureRight = kVLHierarchyNameX;
// Without given positions the columns are 0, half the width and this much right of it.
constexpr int32 kDefaultColumnGap = 20;
// Also the fewest positions a stream may give; with fewer the defaults are used.
constexpr int32 kDefaultColumnCount = 3;
// Columns: 1 the id, 2 the plug-in's text.
constexpr uint32 kIDColumn = 1;
constexpr uint32 kTextColumn = 2;
// A separator takes presses from 3 left of its position to 1 right of it.
constexpr int32 kSeparatorLeft = 3;
constexpr int32 kSeparatorRight = 1;
// The insertion line lies 3 above the bottom of its row; its band is 2 high.
constexpr int32 kInsertionLineUp = 3;
// A dragged name's frame is its text's height and this much more.
constexpr int32 kDragNamePadding = 6;

constexpr int32 kTextFlags = kQRTextErase | kQRTextCenteredLine;
constexpr int32 kTextAlign = kQRAlignLeft | kQRTruncateEnd;

// The arrow keys, 28 to 31.
constexpr int16 kFirstArrowKey = 28;
constexpr int16 kLastArrowKey = 31;

constexpr TQRRGB48 kDragFrameColor = {65535, 0, 0};
constexpr TQRRGB48 kSelectedTextColor = {65535, 65535, 65535};

// The disclosure images: collapsed, collapsed pressed, expanded, expanded pressed.
constexpr int16 kTriangleIDs[4] = {12100, 12101, 12102, 12103};

bool IsNode(const TGWLeafPart* part) noexcept
{
    return dynamic_cast<const TGWNodePart*>(part) != nullptr;
}

// The node whose children hang under the part's row: a windoid's are its content's, as for
// writing, so that its frame parts never show.
const TGWNodePart* RowChildren(const TGWLeafPart* part) noexcept
{
    // Tested before the plain node cast, which would accept the windoid itself and give its frame
    // parts. A null part fails both casts and gives null, which TriangleRect relies on for a row
    // that does not exist.
    if (const auto* windoid = dynamic_cast<const TGWWindoidPart*>(part))
        return windoid->GetContentPart();
    return dynamic_cast<const TGWNodePart*>(part);
}

// A part that shows a triangle: one whose row has rows under it.
const TGWNodePart* ParentOfRows(const TGWLeafPart* part) noexcept
{
    const TGWNodePart* node = RowChildren(part);
    return node && node->GetChildCount() > 0 ? node : nullptr;
}

// The part whose row the part's row hangs under: a windoid's content is passed over.
TGWLeafPart* RowParent(const TGWLeafPart* part) noexcept
{
    TGWNodePart* parent = part->GetParent();
    if (!parent)
        return nullptr;
    // For a part P in the content C of a windoid W, the parent is C and C's parent is W, so the
    // answer is W. Only the content is skipped: a child of another part of the windoid gets its
    // real parent. This must stay the reverse of RowChildren, or levels counted upward would not
    // match the depths of the rows.
    auto* windoid = dynamic_cast<TGWWindoidPart*>(parent->GetParent());
    return windoid && windoid->GetContentPart() == parent ? windoid : parent;
}

uint32 IndexIn(const TQRPtrArray<TGWLeafPart>& list, const TGWLeafPart* part) noexcept
{
    // Compares by identity. A part that is not there gives the count, so callers must test the
    // result against it before using it as an index.
    for (uint32 i = 0; i < list.GetCount(); ++i)
        if (list[i].Get() == part)
            return i;
    return list.GetCount();
}

bool Holds(const TQRPtrArray<TGWLeafPart>& list, const TGWLeafPart* part) noexcept
{
    return IndexIn(list, part) < list.GetCount();
}

// Out of the list when it is there, else appended.
void ToggleIn(TQRPtrArray<TGWLeafPart>& list, TGWLeafPart& part)
{
    const uint32 at = IndexIn(list, &part);
    if (at < list.GetCount())
        list.RemoveRange(at, 1);
    else
        VLAppend(list, TQRCountedPtr<TGWLeafPart>(&part));
}

// The part or one of its ancestors is in the list.
bool WithinAny(const TQRPtrArray<TGWLeafPart>& list, const TGWLeafPart* part) noexcept
{
    // Climbs by row parents, so a windoid counts as the ancestor of what its content holds. The
    // drop check uses this to refuse a target that lies inside a dragged part.
    for (const TGWLeafPart* up = part; up; up = RowParent(up))
        if (Holds(list, up))
            return true;
    return false;
}

// The part's ancestor that many levels up; null above the top.
TGWLeafPart* AncestorUp(TGWLeafPart* part, int32 levels) noexcept
{
    // Zero levels give the part itself.
    for (; part && levels > 0; --levels)
        part = RowParent(part);
    return part;
}

// The window that holds the part: the nearest base window above it.
TGWLeafPart* HoldingWindow(TGWLeafPart& part) noexcept
{
    // Starts at the parent, so a part that is itself a base window gets the window around it, not
    // itself.
    for (TGWLeafPart* up = part.GetParent(); up; up = up->GetParent())
        if (dynamic_cast<TGWBaseWindow*>(up))
            return up;
    return nullptr;
}

// What a token stream still holds after its position.
int32 BytesLeft(TQRStream& stream)
{
    // Measures by seeking to the end and then puts the position back, so that reading goes on
    // where it was.
    const int32 at = stream.GetPosition();
    stream.Seek(0, kQRSeekFromEnd);
    const int32 end = stream.GetPosition();
    stream.Seek(at, kQRSeekFromStart);
    return std::max(end - at, 0);
}

} // namespace

// ---- Id texts ---------------------------------------------------------------------------------

void VLHierarchyIDText(TQRFourCC id, TQRString& out)
{
    // One byte outside 0x20 to 0x7E decides for the whole id: 'Name' passes with all four bytes,
    // while an id of 5 fails, its bytes being 5, 0, 0 and 0.
    bool printable = true;
    for (int32 shift = 0; shift < 32; shift += 8) {
        const uint8 c = uint8(uint32(id) >> shift);
        printable = printable && c >= 0x20 && c < 0x7F;
    }
    VLPartIDText(id, printable ? uint32('AAAA') : UINT32_MAX, out);
}

// ---- The part ----------------------------------------------------------------------------------

TVLPartHierarchyPart::TVLPartHierarchyPart()
{
    fColumns.SetGrowth(4);
    fCollapsed.SetGrowth(8);
    fSelected.SetGrowth(8);
    for (int32 i = 0; i < 4; ++i)
        fTriangles[i].SetImage(kTriangleIDs[i]);
}

TVLPartHierarchyPart::~TVLPartHierarchyPart() = default;

void TVLPartHierarchyPart::Create(TQRCountedPtr<TVLPartHierarchyPart>& out)
{
    // The nothrow form gives null when memory is short, so that the failure leaves as the
    // framework's own error and not as std::bad_alloc.
    auto* part = new (std::nothrow) TVLPartHierarchyPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TVLPartHierarchyPart::GetClassName() const
{
    return kVLPartHierarchyPartClassName;
}

void TVLPartHierarchyPart::Detach()
{
    // The root and both lists hold counted references into the shown tree; dropping them here
    // keeps a detached outline from holding those parts alive.
    fRoot = nullptr;
    fCollapsed.SetCount(0);
    fSelected.SetCount(0);
    TGWLeafPart::Detach();
}

// Visits the shown rows from top to bottom, with row numbers from 0 and the root at depth 0, until
// visit returns false. A root with the children A and B, A having the child A1, gives root 0, A 1,
// A1 2, B 3; with A collapsed, B becomes row 2. The waiting parts are held by plain pointers, so
// visit must not change the tree.
template <class Visit>
void TVLPartHierarchyPart::ForEachRow(Visit&& visit) const
{
    if (!fRoot)
        return;
    std::vector<std::pair<TGWLeafPart*, int32>> pending = {{fRoot.Get(), 0}};
    int32 row = 0;
    while (!pending.empty()) {
        const auto [part, depth] = pending.back();
        pending.pop_back();
        if (!visit(*part, row++, depth))
            return;
        const TGWNodePart* node = ParentOfRows(part);
        if (!node || IsCollapsed(part))
            continue;
        // Pushed from last to first, because the stack gives back the latest entry first: the
        // first child comes next, and its whole subtree before its sibling.
        for (uint32 i = node->GetChildCount(); i-- > 0;)
            pending.emplace_back(node->GetChildAt(i), depth + 1);
    }
}

void TVLPartHierarchyPart::SetRoot(TGWLeafPart* root)
{
    // Another root drops the selection and the collapsed list, whose parts belong to the old tree.
    // With the same root both stay and only the height is counted again, which is how to refresh
    // the outline after its tree has changed.
    if (root != fRoot.Get()) {
        fRoot = root;
        fCollapsed.SetCount(0);
        fSelected.SetCount(0);
    }
    RecountRows();
    Invalidate();
}

// ---- Selection ---------------------------------------------------------------------------------

void TVLPartHierarchyPart::ToggleSelected(TGWLeafPart* part)
{
    // Changes the list and asks for a redraw, but does not announce the change; TakeClick does
    // that itself with NotifyActivated.
    if (!part)
        return;
    ToggleIn(fSelected, *part);
    Invalidate();
}

void TVLPartHierarchyPart::AddSelected(TGWLeafPart* part)
{
    // A part must be in the list only once: ToggleIn removes just the first entry it finds, so a
    // second one would leave the part selected.
    if (!part || Holds(fSelected, part))
        return;
    VLAppend(fSelected, TQRCountedPtr<TGWLeafPart>(part));
    Invalidate();
}

void TVLPartHierarchyPart::ClearSelected()
{
    fSelected.SetCount(0);
    Invalidate();
}

void TVLPartHierarchyPart::GetSelected(TQRPtrArray<TGWLeafPart>& out) const
{
    // The order is that in which the parts were selected, not that of the rows. Parts under a
    // collapsed node stay in the list although they have no row.
    if (!out.Assign(fSelected))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
}

bool TVLPartHierarchyPart::IsSelected(const TGWLeafPart* part) const noexcept
{
    return Holds(fSelected, part);
}

// ---- Collapsed nodes ---------------------------------------------------------------------------

void TVLPartHierarchyPart::ToggleCollapsed(TGWLeafPart* node)
{
    if (!node)
        return;
    // Folding changes the number of rows, so the height has to be counted again, not just the rows
    // redrawn.
    ToggleIn(fCollapsed, *node);
    RecountRows();
    Invalidate();
}

void TVLPartHierarchyPart::GetCollapsed(TQRPtrArray<TGWLeafPart>& out) const
{
    if (!out.Assign(fCollapsed))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
}

void TVLPartHierarchyPart::SetCollapsed(const TQRPtrArray<TGWLeafPart>& list)
{
    // When the root changes too, this must come after SetRoot, which empties the list.
    if (!fCollapsed.Assign(list))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    RecountRows();
    Invalidate();
}

bool TVLPartHierarchyPart::IsCollapsed(const TGWLeafPart* node) const noexcept
{
    return Holds(fCollapsed, node);
}

// ---- Columns and rows --------------------------------------------------------------------------

void TVLPartHierarchyPart::SetColumns(const TQRArray<int32>& positions)
{
    if (!fColumns.Assign(positions))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    // From here on RecountRows leaves the columns alone, so they no longer follow the width.
    fColumnsGiven = true;
    Invalidate();
}

TGWLeafPart* TVLPartHierarchyPart::PartAtRow(int32 row, int32& depth) const
{
    // Null for a row past the last one or without a root. The depth is written only when the row
    // is found, so callers set it beforehand.
    TGWLeafPart* found = nullptr;
    ForEachRow([&](TGWLeafPart& part, int32 r, int32 d) {
        if (r != row)
            return true;
        found = &part;
        depth = d;
        return false;
    });
    return found;
}

bool TVLPartHierarchyPart::RowOfPart(const TGWLeafPart* part, int32& row, int32& depth) const
{
    // A part under a collapsed node has no row and gives false, with row and depth left as they
    // were.
    bool found = false;
    ForEachRow([&](TGWLeafPart& shown, int32 r, int32 d) {
        if (&shown != part)
            return true;
        found = true;
        row = r;
        depth = d;
        return false;
    });
    return found;
}

int32 TVLPartHierarchyPart::CountRows() const
{
    int32 rows = 0;
    ForEachRow([&](TGWLeafPart&, int32, int32) {
        ++rows;
        return true;
    });
    return rows;
}

void TVLPartHierarchyPart::RecountRows()
{
    // Without a root there are no rows and the height becomes 0; the width is kept as it is.
    TQRPoint size;
    GetSize(size);
    // The parent learns the height too, so that a scroll part around the rows follows them.
    SetSize({size.x, CountRows() * kRow}, true, true);
    if (fColumnsGiven)
        return;
    // A width of 300 gives the columns 0, 150 and 170.
    const int32 half = size.x / 2;
    TQRArray<int32> columns;
    if (!columns.SetCount(kDefaultColumnCount))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    columns[0] = 0;
    columns[1] = half;
    columns[2] = half + kDefaultColumnGap;
    if (!fColumns.Assign(columns))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
}

int32 TVLPartHierarchyPart::ColumnAt(uint32 column)
{
    // Positions set short of the id and text columns put those at the right edge.
    if (column < fColumns.GetCount())
        return fColumns[column];
    TQRPoint size;
    GetSize(size);
    return size.x;
}

// The image's frame at its place in the row; the zero rectangle when the row does not exist or has
// no rows under it.
TQRRect TVLPartHierarchyPart::TriangleRect(int32 row)
{
    int32 depth = 0;
    TGWLeafPart* part = PartAtRow(row, depth);
    TQRRect bounds = kQRZeroRect;
    if (!ParentOfRows(part))
        return bounds;
    Triangle(IsCollapsed(part), false).GetBounds(bounds);
    // Subtracting the image's own left and top cancels its origin. If rows were 20 high, an image
    // 12 high in row 2 would get the top 2 * 20 + (20 - 12) / 2 = 44.
    bounds.Offset(kVLHierarchyDisclosureX - bounds.left, row * kRow + (kRow - bounds.Height()) / 2 - bounds.top);
    return bounds;
}

TQRImageRef& TVLPartHierarchyPart::Triangle(bool collapsed, bool pressed)
{
    // Follows the order of kTriangleIDs: expanded and pressed is 2 + 1 = 3, the image 12103.
    const int32 index = (collapsed ? 0 : 2) + (pressed ? 1 : 0);
    // An image that could not load when the part was made is tried again.
    if (!fTriangles[index].GetImage())
        fTriangles[index].SetImage(kTriangleIDs[index]);
    return fTriangles[index];
}

// ---- Feedback ----------------------------------------------------------------------------------

void TVLPartHierarchyPart::RedrawNow()
{
    // An outline in no window has nothing to show yet.
    if (GetParent())
        DrawWindowNow();
}

void TVLPartHierarchyPart::InvalidateRow(int32 row, int32 left, int32 right)
{
    // Row -1 means no row, so callers can pass the old and the new row without testing them.
    if (row >= 0)
        InvalidateRect({left, row * kRow, right, row * kRow + kRow});
}

void TVLPartHierarchyPart::SetPressedRow(int32 row, bool redrawNow)
{
    // The old row is marked before the field changes and the new one after it; without the first,
    // the old triangle would stay drawn as pressed.
    InvalidateRow(fPressedRow, kVLHierarchyDisclosureX, kDisclosureRight);
    fPressedRow = row;
    InvalidateRow(fPressedRow, kVLHierarchyDisclosureX, kDisclosureRight);
    if (redrawNow)
        RedrawNow();
}

void TVLPartHierarchyPart::InvalidateInsertionBand(int32 row)
{
    if (row < 0)
        return;
    TQRPoint size;
    GetSize(size);
    // Draw puts the line at this bottom less 3, and the band covers that y and the one above it.
    // The two formulas must change together, or parts of an old line would stay on the screen.
    const int32 bottom = kRow * (row + 1);
    InvalidateRect({0, bottom - kInsertionLineUp - 1, size.x, bottom - kInsertionLineUp + 1});
}

void TVLPartHierarchyPart::SetInsertionLine(int32 row, int32 depth)
{
    // The old band has to be marked while fInsertionRow still holds its row. A negative row takes
    // the line away, and the redraw at once lets the line follow the pointer during a drag.
    InvalidateInsertionBand(fInsertionRow);
    fInsertionRow = row;
    fInsertionDepth = row < 0 ? -1 : depth;
    InvalidateInsertionBand(fInsertionRow);
    RedrawNow();
}

// ---- Drawing -----------------------------------------------------------------------------------

void TVLPartHierarchyPart::DrawRowTexts(TQRPort& port, TGWLeafPart& part, const TQRRect& nameRect)
{
    // The port must already have the part's text style, as Draw sets it: widths are measured with
    // that style, but the texts are drawn with the port's font.
    port.EraseRect(nameRect);
    const TQRFontSpec& style = GetPartInfo().textStyle;
    const TQRString& name = part.GetRegistryName();
    const TQRRect nameBox = {nameRect.left, nameRect.top, nameRect.left + port.TextWidthWithFont(name, style) + 2,
                             nameRect.bottom};
    if (IsSelected(&part)) {
        TQRRGB48 ink;
        port.GetTextColor(ink);
        port.FillRect(nameBox, fSelectionColor);
        port.SetTextColor(kSelectedTextColor);
        // Drawn without the erase flag, which would wipe out the selection colour just filled in.
        // The ink is put back afterwards for the id, the plug-in's text and the rows that follow.
        port.DrawText(nameBox, name, kTextAlign, kQRTextCenteredLine);
        port.SetTextColor(ink);
    } else {
        port.DrawText(nameBox, name, kTextAlign, kTextFlags);
    }
    TQRHeapString id;
    VLHierarchyIDText(part.GetID(), id);
    // Drawn after the name, whose box is not cut at the id column, so that erasing here clears
    // what a long name left under the id.
    port.DrawText({ColumnAt(kIDColumn), nameRect.top, ColumnAt(kTextColumn), nameRect.bottom}, id, kTextAlign,
                  kTextFlags);
    TQRHeapString text;
    // A class without a plug-in leaves the text empty, and the drawing below then only clears the
    // column.
    if (TVLPluginDescriptor* plugin = VLFindPluginDescriptor(part.GetClassName()))
        plugin->GetPartText(part, text);
    port.DrawText({ColumnAt(kTextColumn), nameRect.top, nameRect.right, nameRect.bottom}, text, kTextAlign,
                  kTextFlags);
}

void TVLPartHierarchyPart::Draw(TQRPort& port, const TQRRect& area)
{
    TQRPoint size;
    GetSize(size);
    port.SetFont(GetPartInfo().textStyle);
    ForEachRow([&](TGWLeafPart& part, int32 row, int32 depth) {
        const TQRRect rowRect = {0, row * kRow, size.x, row * kRow + kRow};
        // A row outside the area is skipped, but the walk goes on, as a later row may still meet
        // the area.
        if (!rowRect.Intersects(area))
            return true;
        port.EraseRect(rowRect);
        const TQRRect nameRect = {kVLHierarchyNameX + kVLHierarchyIndent * depth, rowRect.top, size.x,
                                  rowRect.bottom};
        if (nameRect.Intersects(area))
            DrawRowTexts(port, part, nameRect);
        if (ParentOfRows(&part)) {
            const TQRRect triangle = TriangleRect(row);
            Triangle(IsCollapsed(&part), row == fPressedRow).Draw(port, triangle, nullptr);
        }
        return true;
    });
    // The separators and the insertion line come after the rows, because each row drawn erases its
    // full width and would cut them.
    TQRPenState pen(port);
    port.PenNormal();
    // Column 0 has no separator. A position of 170 draws its line at 168, inside the zone from 167
    // to 170 that takes presses.
    if (fDrawLines)
        for (uint32 i = 1; i < fColumns.GetCount(); ++i)
            port.DrawLine(fColumns[i] - 2, 0, fColumns[i] - 2, size.y);
    if (fInsertionRow >= 0) {
        const int32 y = kRow * (fInsertionRow + 1) - kInsertionLineUp;
        const int32 left = kVLHierarchyNameX + kVLHierarchyIndent * std::max(fInsertionDepth, 0);
        port.DrawLine(left, y, size.x, y);
    }
}

// ---- Clicks and keys ---------------------------------------------------------------------------

int32 TVLPartHierarchyPart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    // Handlers called by NotifyActivated may let go of this part; the reference keeps it alive
    // until the click is done.
    TQRCountedPtr<TVLPartHierarchyPart> keep(this);
    // Separators are tested before rows, so a press on one does not touch the selection, and they
    // can be taken below the last row too.
    for (uint32 i = 1; i < fColumns.GetCount(); ++i) {
        if (point.x >= fColumns[i] - kSeparatorLeft && point.x < fColumns[i] + kSeparatorRight) {
            PostCommand(std::make_unique<TVLColumnTracker>(this, i, point));
            return kGWClickTaken;
        }
    }
    // Division rounds toward zero, so a y just above the part would also give row 0; the test of
    // point.y below keeps such a press from hitting the root.
    const int32 row = point.y / kRow;
    int32 depth = 0;
    TGWLeafPart* part = point.y >= 0 ? PartAtRow(row, depth) : nullptr;
    if (!part)
        return kGWClickTaken;
    // The whole disclosure column starts the tracker, but only the triangle's frame counts as
    // inside: a press beside the image folds nothing unless the pointer is on the image at
    // release.
    if (point.x > kVLHierarchyDisclosureX && point.x < kDisclosureRight && ParentOfRows(part)) {
        PostCommand(std::make_unique<TVLDisclosureTracker>(this, part, TriangleRect(row), row, point));
        return kGWClickTaken;
    }
    // Shift adds or removes the one row. A plain press on a row that is already selected leaves
    // the selection as it is, so that several selected rows can be dragged together.
    if ((modifiers & (1u << kQRModifierShift)) != 0) {
        ToggleSelected(part);
        NotifyActivated();
    } else if (!IsSelected(part)) {
        fSelected.SetCount(0);
        AddSelected(part);
        NotifyActivated();
    }
    TQRPoint start = point;
    LocalToScreenPoint(start);
    // The wait gets its own copy of the point, since the drag needs the place of the press.
    TQRPoint moved = start;
    if (QRWaitMouseMoved(&moved, nullptr, 0, nullptr))
        DragSelectedRows(start, *part, row, depth);
    return kGWClickTaken;
}

void TVLPartHierarchyPart::DragSelectedRows(const TQRPoint& start, TGWLeafPart& pressed, int32 pressedRow,
                                            int32 pressedDepth)
{
    // The window becomes the item's source, by which CheckDropTarget recognizes a drag from its
    // own window.
    TGWLeafPart* window = HoldingWindow(*this);
    TQRPortPtr port;
    CopyPlatformPort(port);
    if (!window || !port || !GWFrameworkServices().HasLayerWindow())
        return;
    // Shows the selection made by this press before the drag starts.
    DrawWindowNow();
    const TQRFontSpec& style = GetPartInfo().textStyle;
    TQRFontInfo font;
    port->GetFontInfoWithFont(style, font);
    const int32 height = font.ascent + font.descent + kDragNamePadding;
    // The edited root stays where it is: its row is never dragged.
    TQRPtrArray<TGWLeafPart> dragged;
    TQRArray<TQRRect> rects;
    TQRRect bounds = kQRInvertedRect;
    // Collects in row order, whatever the order of selecting. Selected parts without a row, such
    // as those under a collapsed node, are not dragged.
    ForEachRow([&](TGWLeafPart& part, int32 row, int32 depth) {
        if (row == 0 || !IsSelected(&part))
            return true;
        const int32 left = kVLHierarchyNameX + kVLHierarchyIndent * depth;
        const int32 top = row * kRow + (kRow - height) / 2;
        TQRRect rect = {left, top, left + port->TextWidthWithFont(part.GetRegistryName(), style), top + height};
        LocalToScreenRect(rect);
        VLAppend(dragged, TQRCountedPtr<TGWLeafPart>(&part));
        VLAppend(rects, rect);
        bounds.Union(rect);
        return true;
    });
    // Nothing to drag, for example when only the root is selected.
    if (dragged.GetCount() == 0)
        return;
    // The item draws in its own coordinates, so the frames become relative to the top left of
    // their union: with the union at x 400, a frame at 420 moves to 20.
    for (uint32 i = 0; i < rects.GetCount(); ++i)
        rects[i].Offset(-bounds.left, -bounds.top);
    const int32 top = pressedRow * kRow + (kRow - height) / 2;
    const int32 left = kVLHierarchyNameX + kVLHierarchyIndent * pressedDepth;
    TQRRect pressedRect = {left, top, left + port->TextWidthWithFont(pressed.GetRegistryName(), style), top + height};
    LocalToScreenRect(pressedRect);
    pressedRect.Offset(-bounds.left, -bounds.top);
    TQRCountedPtr<TVLHierarchyDragItem> item;
    item.Adopt(new TVLHierarchyDragItem(window, dragged, pressed.GetRegistryName(), pressedRect, rects, style));
    const TQRRect zone = {start.x, start.y, start.x + 1, start.y + 1};
    PostCommand(std::make_unique<TGWDragTracker>(item.Get(), start, bounds, zone, true));
}

bool TVLPartHierarchyPart::HandleKeyDown(TQREvent& event)
{
    return event.charCode >= kFirstArrowKey && event.charCode <= kLastArrowKey;
}

// ---- Dropping ----------------------------------------------------------------------------------

void TVLPartHierarchyPart::CheckDropTarget(const TQRPoint& point, void* dragValues, TQRCountedPtr<TGWPartRef>& out)
{
    // Each early return leaves out as it was, which means no drop here.
    auto* values = static_cast<TGWDragValues*>(dragValues);
    if (!values || !values->item || point.y < 0)
        return;
    void* data = nullptr;
    TQRCountedPtr<IGWPart> source;
    values->item->GetSource(source);
    TGWLeafPart* window = HoldingWindow(*this);
    // Only parts dragged within the same window are taken. The array behind data belongs to the
    // item and is only borrowed for this check.
    if (!window || !source || source->GetLeafPart() != window ||
        values->item->GetFlavorData(kGWFlavorParts, true, &data) != kGWFlavorFound || !data)
        return;
    const auto& dragged = *static_cast<const TQRPtrArray<TGWLeafPart>*>(data);
    int32 row = point.y / kRow;
    int32 depth = 0;
    TGWLeafPart* pointed = PartAtRow(row, depth);
    // Dropping on a dragged part, or on a row below one, would put the part into itself.
    if (!pointed || WithinAny(dragged, pointed))
        return;
    bool into = false;
    // The upper half of a row means the gap above it: the line goes under the row before but keeps
    // the depth of the row pointed at. If that row before is a node, the drop goes into it. Row 0
    // has nothing above it, so both its halves take the second branch.
    if (point.y - kRow * row < kRow / 2 && row > 0) {
        --row;
        int32 upperDepth = 0;
        pointed = PartAtRow(row, upperDepth);
        if (!pointed || WithinAny(dragged, pointed))
            return;
        into = IsNode(pointed);
    } else if (IsNode(pointed)) {
        // In the lower half of a node the parts go into it, so the line is drawn one level further
        // in. A part that is no node keeps its own depth, and the drop goes beside it.
        ++depth;
        into = true;
    }
    // Names the flavor for the drop; the acceptor's Drop refuses all others.
    values->flavor = kGWFlavorParts;
    out.Adopt(new TVLHierarchyDropAcceptor(this, row, depth, into));
}

// ---- The 'PHry' block --------------------------------------------------------------------------

void TVLPartHierarchyPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagColumnCount: {
        // The count is bounded before it sizes the array, so a damaged one cannot ask for huge
        // memory. The last position needs no ',': 9 bytes left allow 9 / 2 + 1 = 5 positions, as
        // in "1,2,3,4,5".
        const int32 count = TokenReadLong(stream);
        TokenCheckValue(stream);
        // Each position takes a digit and a ',' at least.
        if (count < 0 || count > BytesLeft(stream) / 2 + 1)
            QRThrow(kQRErrIO, kSource, __LINE__);
        if (!fColumns.SetCount(uint32(count)))
            QRThrow(kQRErrNoMemory, kSource, __LINE__);
        for (uint32 i = 0; i < uint32(count); ++i)
            fColumns[i] = 0;
        return;
    }
    case kTagColumnPositions: {
        // Gives the reader a valid address when the count is 0 and the array has no elements.
        int32 dropped = 0;
        const int32 count = int32(fColumns.GetCount());
        TokenReadLongArray(stream, count, count > 0 ? fColumns.GetStorage() : &dropped);
        TokenCheckValue(stream);
        // Too few for the id and text columns: the default three stand in.
        fColumnsGiven = count >= kDefaultColumnCount;
        // Emptied here and filled by RecountRows from AfterRead, which runs the base class first.
        // Two positions, for example, are dropped in favour of the default three.
        if (!fColumnsGiven)
            fColumns.SetCount(0);
        return;
    }
    case kTagDrawLines:
        fDrawLines = TokenReadBoolean(stream);
        TokenCheckValue(stream);
        return;
    default: TGWLeafPart::ReadTag(tag, stream); return;
    }
}

void TVLPartHierarchyPart::AfterRead(TQRStream& stream)
{
    TGWLeafPart::AfterRead(stream);
    if (!fColumnsGiven)
        RecountRows();
}

void TVLPartHierarchyPart::WriteBody(TQRStream& stream)
{
    TGWLeafPart::WriteBody(stream);
    const int32 count = int32(fColumns.GetCount());
    // The count goes first, as ReadTag needs it. Default positions are written like set ones and
    // are read back as given.
    if (count > 0) {
        TokenWriteLong(stream, kTagColumnCount, count);
        TokenWriteLongArray(stream, kTagColumnPositions, count, fColumns.GetStorage());
    }
    TokenWriteBoolean(stream, kTagDrawLines, fDrawLines);
}

// ---- Trackers ----------------------------------------------------------------------------------

TVLColumnTracker::TVLColumnTracker(TVLPartHierarchyPart* part, uint32 column, const TQRPoint& point)
    : TGWTracker(kVLCmdColumnTracker, part, false, false, part, part, nullptr, point, true), fPart(part),
      fColumn(column)
{
}

TGWCommand* TVLColumnTracker::TrackMouse(int32 phase, TQRPoint&, TQRPoint&, TQRPoint& current, bool changed)
{
    // Returning null ends the command and returning this keeps it going. The columns have moved
    // during the drag already, so nothing is left to do at the end.
    if (phase == kGWTrackEnd)
        return nullptr;
    TQRArray<int32> columns;
    // Works on a copy of the current positions; if the columns were replaced meanwhile and this
    // one is gone, the move is ignored.
    if (phase != kGWTrackMove || !changed || !columns.Assign(fPart->GetColumns()) || fColumn >= columns.GetCount())
        return this;
    int32 x = current.x;
    if (x == columns[fColumn])
        return this;
    // A column stops at the one to its left, which keeps the positions in ascending order.
    if (x < columns[fColumn] && fColumn > 0)
        x = std::max(x, columns[fColumn - 1]);
    // The columns to the right move along and keep their widths: with 0, 150 and 170, dragging
    // column 1 to 100 gives 0, 100 and 120, and dragging it to -20 gives 0, 0 and 20.
    const int32 shift = x - columns[fColumn];
    for (uint32 i = fColumn; i < columns.GetCount(); ++i)
        columns[i] += shift;
    fPart->SetColumns(columns);
    fPart->DrawWindowNow();
    return this;
}

TVLDisclosureTracker::TVLDisclosureTracker(TVLPartHierarchyPart* part, TGWLeafPart* node, const TQRRect& triangle,
                                           int32 row, const TQRPoint& point)
    : TGWTracker(kVLCmdDisclosureTracker, part, false, false, part, part, nullptr, point, false), fPart(part),
      fNode(node), fTriangle(triangle), fRow(row)
{
}

TGWCommand* TVLDisclosureTracker::TrackMouse(int32 phase, TQRPoint&, TQRPoint&, TQRPoint& current, bool changed)
{
    TVLPartHierarchyPart& part = *fPart.Get();
    if (phase == kGWTrackEnd) {
        // Folds only when the pointer was on the triangle at the last look. After leaving it the
        // pressed row is already -1, so there is nothing to clear; the fold marks the whole part
        // for redrawing, hence no redraw at once.
        if (fInside) {
            part.ToggleCollapsed(fNode.Get());
            part.ClearPressedRow(false);
        }
        return nullptr;
    }
    if (phase == kGWTrackMove && !changed)
        return this;
    // At the beginning the point of the press counts, and the state is set even if it equals the
    // old one, so that the pressed image shows at once.
    const bool inside = fTriangle.Contains(phase == kGWTrackBegin ? GetStartPoint() : current);
    if (inside != fInside || phase == kGWTrackBegin) {
        fInside = inside;
        part.SetPressedRow(inside ? fRow : -1, true);
    }
    return this;
}

// ---- The drag item -----------------------------------------------------------------------------

TVLHierarchyDragItem::TVLHierarchyDragItem(IGWPart* window, const TQRPtrArray<TGWLeafPart>& parts,
                                           const TQRString& pressedName, const TQRRect& pressedRect,
                                           const TQRArray<TQRRect>& rects, const TQRFontSpec& style)
    : fWindow(window), fPressedRect(pressedRect), fStyle(style)
{
    fPressedName.Assign(pressedName);
    // The item has its own lists, so a selection changed during the drag does not change what is
    // dragged.
    if (!fParts.Assign(parts) || !fRects.Assign(rects) || !AddFlavor(kGWFlavorParts) ||
        !AddFlavor(kGWFlavorPartIDs))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
}

TVLHierarchyDragItem::~TVLHierarchyDragItem() = default;

int32 TVLHierarchyDragItem::GetFlavorData(TQRFourCC flavor, bool move, void** out)
{
    // The caller gets a pointer to the item's own array, valid while the item lives and not to be
    // freed.
    if (flavor == kGWFlavorParts) {
        *out = &fParts;
        return kGWFlavorFound;
    }
    if (flavor == kGWFlavorPartIDs) {
        // The ids are built at the first request and reused while the counts agree.
        if (fIDs.GetCount() != fParts.GetCount()) {
            if (!fIDs.SetCount(fParts.GetCount()))
                QRThrow(kQRErrNoMemory, kSource, __LINE__);
            for (uint32 i = 0; i < fParts.GetCount(); ++i)
                fIDs[i] = int32(fParts[i]->GetID());
        }
        *out = &fIDs;
        return kGWFlavorFound;
    }
    return TGWDelegatingNodePart::GetFlavorData(flavor, move, out);
}

void TVLHierarchyDragItem::GetSource(TQRCountedPtr<IGWPart>& out)
{
    out = fWindow;
}

void TVLHierarchyDragItem::Draw(TQRPort& port, const TQRRect&)
{
    TQRPortState state(port);
    port.SetFont(fStyle);
    // Only the pressed row shows its name; the other dragged rows appear as frames.
    port.DrawText(fPressedRect, fPressedName, kTextAlign, kQRTextCenteredLine);
    TQRPenState pen(port);
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, kDragFrameColor);
    for (uint32 i = 0; i < fRects.GetCount(); ++i)
        port.FrameRect(fRects[i]);
}

// ---- The drop acceptor -------------------------------------------------------------------------

TVLHierarchyDropAcceptor::TVLHierarchyDropAcceptor(TVLPartHierarchyPart* part, int32 row, int32 depth, bool into)
    : TGWDropTarget(part), fRow(row), fDepth(depth), fInto(into)
{
}

TVLPartHierarchyPart* TVLHierarchyDropAcceptor::Part() const
{
    IGWPart* part = GetPart();
    // Null when the target has no part or its part is not an outline; callers must test it.
    return part ? dynamic_cast<TVLPartHierarchyPart*>(part->GetLeafPart()) : nullptr;
}

void TVLHierarchyDropAcceptor::Highlight(bool on)
{
    if (TVLPartHierarchyPart* part = Part())
        part->SetInsertionLine(on ? fRow : -1, fDepth);
}

bool TVLHierarchyDropAcceptor::Equals(const TGWDropTarget& other)
{
    const auto* acceptor = dynamic_cast<const TVLHierarchyDropAcceptor*>(&other);
    // The into flag needs no comparing: CheckDropTarget sets it by whether the part at the row is
    // a node, so the same row of the same tree gives the same flag.
    return acceptor && TGWDropTarget::Equals(other) && acceptor->fRow == fRow && acceptor->fDepth == fDepth;
}

int32 TVLHierarchyDropAcceptor::Drop(IGWDragItem& item, TQRFourCC flavor, bool move, const TQRPoint&)
{
    // Keeps the outline alive while the handlers of the message rearrange the tree.
    TQRCountedPtr<TVLPartHierarchyPart> part(Part());
    void* data = nullptr;
    if (!part || flavor != kGWFlavorParts || item.GetFlavorData(kGWFlavorParts, move, &data) != kGWFlavorFound ||
        !data)
        return 0;
    // Copied, so that the request does not depend on the item's array.
    TQRPtrArray<TGWLeafPart> parts;
    if (!parts.Assign(*static_cast<const TQRPtrArray<TGWLeafPart>*>(data)))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    int32 depth = 0;
    TGWLeafPart* target = part->PartAtRow(fRow, depth);
    // A line shallower than its row means a place after an ancestor. With A1 under A at depth 2
    // and B at depth 1, the upper half of B gives the row of A1 with depth 1; 2 - 1 = 1 level up
    // makes A the target.
    if (!fInto && fDepth < depth)
        target = AncestorUp(target, depth - fDepth);
    // The row is looked up again at the drop and may be gone by then.
    if (!target)
        return 0;
    // The request points to local variables, so a handler must finish with it before returning and
    // must not keep it.
    TVLReorderRequest request = {&parts, target, uint8(fInto ? 1 : 0)};
    part->HandleOrPass(kVLMsgHierarchyDrop, part.Get(), &request);
    return 0;
}

void VLRegisterPartHierarchyPart()
{
    // Uses the constant that GetClassName returns, so the registered name and the reported one
    // stay the same.
    GWRegisterPart<TVLPartHierarchyPart>(kVLPartHierarchyPartClassName);
}
