/*
 * Stacks its shown children in a column and sizes itself around them. Changes to the children,
 * margin, spacing or parent run through Restack, which places the children from the top and then
 * sets the part's own bounds. fSuspended guards that pass: it stops the notifications that
 * Restack's own moves set off from starting another, and while tags are being read it holds layout
 * back until AfterRead. Tree lines are painted over the children from their placed bounds.
 */
#include "GWStackingPart.h"

#include "QRException.h"
#include "QRToken.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWStackingPart";
constexpr TQRFourCC kTagLeftMargin = 'LMar';
constexpr TQRFourCC kTagSpacing = 'VSpc';
constexpr TQRFourCC kTagTreeLines = 'Tree';
constexpr TQRFourCC kSplitterID = 'splt';
// A child's tree row lies this far below its top: the middle of a 16-pixel header.
constexpr int32 kTreeRowOffset = 8;
constexpr int32 kTreeLineX = 1;
constexpr TQRRGB48 kTreeLineColor = {0xFFFF, 0xFFFF, 0xFFFF};

} // namespace

TGWStackingPart::TGWStackingPart() = default;

void TGWStackingPart::New(TQRCountedPtr<TGWStackingPart>& out)
{
    TGWStackingPart* part = new (std::nothrow) TGWStackingPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWStackingPart::GetClassName() const
{
    return kGWStackingPartClassName;
}

// A gap goes before the first shown child and after each one, and hidden children take no room.
// With fSpacing 4 and children 20 and 30 high, they land at y 4 and 28 and the part becomes 62
// high.
void TGWStackingPart::Restack()
{
    if (fSuspended)
        return;
    fSuspended = 1;
    TQRRect bounds;
    GetBoundsToParent(bounds);
    // Margins, gaps and sizes come from files: the sums are kept in 64 bits and cut to the
    // coordinate range.
    const auto clamp = [](int64 v) { return int32(std::max<int64>(INT32_MIN, std::min<int64>(INT32_MAX, v))); };
    int64 y = fSpacing;
    int64 widest = 0;
    for (uint32 i = 0; i < GetChildCount(); ++i) {
        TQRCountedPtr<TGWLeafPart> child(GetChildAt(i));
        if (!child->IsShownFlag())
            continue;
        TQRPoint size;
        child->GetSize(size);
        child->SetPosition({fLeftMargin, clamp(y)}, true, false);
        y += int64(size.y) + fSpacing;
        widest = std::max<int64>(widest, size.x);
    }
    // The parent's width is a floor here, so a wider child still wins; the left margin is added on
    // top of it.
    if (fFillParentWidth) {
        if (TGWNodePart* parent = GetParent()) {
            TQRPoint parentSize;
            parent->GetSize(parentSize);
            widest = std::max<int64>(widest, parentSize.x);
        }
    }
    SetBounds({bounds.left, bounds.top, clamp(int64(bounds.left) + fLeftMargin + widest), clamp(bounds.top + y)}, true,
              true);
    fSuspended = 0;
    Invalidate();
}

void TGWStackingPart::SetParent(TGWNodePart* parent)
{
    TGWNodePart::SetParent(parent);
    if (parent)
        Restack();
}

bool TGWStackingPart::ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate)
{
    if (oldParent != newParent)
        Restack();
    return TGWNodePart::ParentResized(oldParent, newParent, invalidate);
}

void TGWStackingPart::ChildResized(const TQRRect& oldBounds, const TQRRect& newBounds, bool invalidate)
{
    if (oldBounds != newBounds)
        Restack();
    TGWNodePart::ChildResized(oldBounds, newBounds, invalidate);
}

void TGWStackingPart::DrawClipped(TQRPort& port, const TQRRect& area)
{
    TGWNodePart::DrawClipped(port, area);
    if (!fTreeLines || !IsVisible())
        return;
    FocusPort(&port);
    TQRPenState pen(port);
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, kTreeLineColor);
    int32 top = 0;
    for (uint32 i = 0; i < GetChildCount(); ++i) {
        TGWLeafPart* child = GetChildAt(i);
        if (!child->IsShownFlag())
            continue;
        TQRRect childBounds;
        child->GetBoundsToParent(childBounds);
        // For a child at left 20, top 28 the row is 36: the upright runs down from the previous
        // row to 36 and the branch goes from x 1 to 18. The branch ends at x 1 or further right,
        // so it never runs backwards. A 'splt' child gets the upright alone.
        const int32 row = childBounds.top + kTreeRowOffset;
        port.DrawLine(kTreeLineX, top, kTreeLineX, row);
        if (child->GetID() != kSplitterID)
            port.DrawLine(kTreeLineX, row, std::max(kTreeLineX, childBounds.left - 2), row);
        top = row;
    }
}

void TGWStackingPart::AfterRead(TQRStream& stream)
{
    TGWNodePart::AfterRead(stream);
    fSuspended = 0;
    Restack();
}

void TGWStackingPart::InsertChild(TGWLeafPart* child, TGWLeafPart* sibling)
{
    TGWNodePart::InsertChild(child, sibling);
    Restack();
}

void TGWStackingPart::AddChild(TGWLeafPart* child)
{
    // A part that is already a child keeps its place in the order.
    if (child && child->GetParent() == this)
        return;
    TGWNodePart::AddChild(child);
    Restack();
}

bool TGWStackingPart::RemoveChild(TGWLeafPart* child)
{
    // Taken before the removal, while the part still has its old height: Restack may shrink it,
    // and the room it gives up has to be redrawn further out.
    TQRRect area;
    GetBoundsToParent(area);
    const bool answer = TGWNodePart::RemoveChild(child);
    Restack();
    TGWNodePart* ancestor = GetParent();
    // Stacking ancestors may shrink too, so the area is carried up through them, into the
    // coordinates of the first ancestor of another kind.
    while (auto* stacking = dynamic_cast<TGWStackingPart*>(ancestor)) {
        stacking->LocalToParentRect(area);
        ancestor = stacking->GetParent();
    }
    if (ancestor)
        ancestor->InvalidateRect(area);
    return answer;
}

void TGWStackingPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagLeftMargin: fSuspended = 1; fLeftMargin = TokenReadLong(stream); break;
    case kTagSpacing: fSuspended = 1; fSpacing = TokenReadLong(stream); break;
    case kTagTreeLines: fSuspended = 1; fTreeLines = TokenReadBoolean(stream); break;
    default:
        fSuspended = 1;
        TGWNodePart::ReadTag(tag, stream);
        return;
    }
    TokenCheckValue(stream);
}

void TGWStackingPart::WriteBody(TQRStream& stream)
{
    TGWNodePart::WriteBody(stream);
    TokenWriteLong(stream, kTagLeftMargin, fLeftMargin);
    TokenWriteLong(stream, kTagSpacing, fSpacing);
    if (fTreeLines)
        TokenWriteBoolean(stream, kTagTreeLines, true);
}

void TGWStackingPart::SetLeftMargin(int32 margin)
{
    fLeftMargin = margin;
    Restack();
}

void TGWStackingPart::SetSpacing(int32 spacing)
{
    fSpacing = spacing;
    Restack();
}

void TGWStackingPart::SetFillParentWidth(bool fill)
{
    fFillParentWidth = fill;
    Restack();
}

void TGWStackingPart::SetTreeLines(bool lines)
{
    if (fTreeLines == lines)
        return;
    fTreeLines = lines;
    // The lines take no room in the layout, so a redraw is enough.
    Invalidate();
}
