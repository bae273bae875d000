/*
 * Keeps a part's first child centred and paints the four bands around it in one colour. News of a
 * resized parent or child leads to Center, which first sizes this part to hold the child and fill
 * the parent, then places the child, then invalidates. Drawing and strip invalidation both take
 * the bands from GetMargins, which reads the child's current place, so the child has to be moved
 * first.
 */
#include "GWAutoCenteringPart.h"

#include "QRColorScheme.h"
#include "QRCountedPtrHelper.h"
#include "QRPort.h"

#include <algorithm>

namespace {

constexpr TQRFourCC kTagBorder = 'Bord';

// Sizes from the stream may be anything: the sums are taken wide and kept within a range
// that later coordinate arithmetic cannot overflow.
int32 Clamped(int64 value) noexcept
{
    // With a child 100 wide and a border of 2000000000 the needed width is 4000000100, beyond
    // int32; it comes back as 1073741824.
    constexpr int64 kLimit = int64(1) << 30;
    return int32(std::clamp(value, -kLimit, kLimit));
}

} // namespace

TGWAutoCenteringPart::TGWAutoCenteringPart() : fMarginColor(QRGlobalColorScheme.GetColor(2))
{
    SetOpaque(true);
}

void TGWAutoCenteringPart::Create(TQRCountedPtr<TGWAutoCenteringPart>& out)
{
    QRNewCounted<TGWAutoCenteringPart>(out);
}

const char* TGWAutoCenteringPart::GetClassName() const
{
    return kGWAutoCenteringPartClassName;
}

bool TGWAutoCenteringPart::GetMargins(TQRRect margins[4])
{
    if (GetChildCount() == 0)
        return false;
    TQRRect bounds, child;
    GetBounds(bounds);
    GetChildAt(0)->GetBoundsToParent(child);
    // The top and bottom bands take the full width and the side bands only the child's height, so
    // none overlap. Bounds 0,0,100,80 with a child at 20,10,80,70 give a left band of 0,10,20,70.
    margins[0] = {bounds.left, bounds.top, bounds.right, child.top};
    margins[1] = {bounds.left, child.top, child.left, child.bottom};
    margins[2] = {child.right, child.top, bounds.right, child.bottom};
    margins[3] = {bounds.left, child.bottom, bounds.right, bounds.bottom};
    return true;
}

void TGWAutoCenteringPart::Draw(TQRPort& port, const TQRRect& area)
{
    TQRRect margins[4];
    if (!GetMargins(margins))
        return;
    for (TQRRect& margin : margins)
        if (margin.Intersect(area))
            port.FillRect(margin, fMarginColor);
}

void TGWAutoCenteringPart::Center(bool invalidate)
{
    TGWNodePart* parent = GetParent();
    if (GetChildCount() == 0 || !parent)
        return;
    TQRCountedPtr<TGWLeafPart> child(GetChildAt(0));
    TQRRect parentBounds, childRect, own;
    parent->GetBounds(parentBounds);
    child->GetBoundsToParent(childRect);
    GetBoundsToParent(own);
    const int64 border = fBorder;
    const int64 needWidth = int64(childRect.Width()) + 2 * border;
    const int64 needHeight = int64(childRect.Height()) + 2 * border;

    bool changed = false;
    const TQRRect sized = {own.left, own.top, Clamped(own.left + std::max<int64>(parentBounds.Width(), needWidth)),
                           Clamped(own.top + std::max<int64>(parentBounds.Height(), needHeight))};
    if (!sized.Equals(own)) {
        // The margins are invalidated below; the parent hears of the new size.
        TGWLeafPart::SetBounds(sized, false, true);
        changed = true;
    }
    TQRRect bounds;
    GetBounds(bounds);
    // A parent 800 wide, a child of 300 and a border of 10 need 320, so the child starts at 480 /
    // 2 + 10 = 250. In a parent only 200 wide the spare room counts as 0 and the child starts at
    // the border, 10.
    const int32 left = Clamped(bounds.left + std::max<int64>(parentBounds.Width() - needWidth, 0) / 2 + border);
    const int32 top = Clamped(bounds.top + std::max<int64>(parentBounds.Height() - needHeight, 0) / 2 + border);
    const TQRRect centred = {left, top, Clamped(int64(left) + childRect.Width()), Clamped(int64(top) + childRect.Height())};
    if (!centred.Equals(childRect)) {
        child->SetBounds(centred, invalidate, false);
        changed = true;
    }
    if (!invalidate || !changed)
        return;
    TQRRect margins[4];
    // The child's own area is left to its SetBounds call above, so the bands are enough here.
    if (fStripInvalidation && GetMargins(margins)) {
        for (const TQRRect& margin : margins)
            if (!margin.IsEmpty())
                InvalidateRect(margin);
    } else {
        Invalidate();
    }
}

bool TGWAutoCenteringPart::ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate)
{
    Center(invalidate);
    return TGWNodePart::ParentResized(oldParent, newParent, invalidate);
}

void TGWAutoCenteringPart::ChildResized(const TQRRect& oldBounds, const TQRRect& newBounds, bool invalidate)
{
    Center(invalidate);
    TGWNodePart::ChildResized(oldBounds, newBounds, invalidate);
}

void TGWAutoCenteringPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    if (tag != kTagBorder) {
        TGWNodePart::ReadTag(tag, stream);
        return;
    }
    // Any number is accepted here; Center does its sums in 64 bits and clamps them.
    fBorder = int32(TokenReadInt(stream));
    TokenCheckValue(stream);
}

void TGWAutoCenteringPart::WriteBody(TQRStream& stream)
{
    TGWNodePart::WriteBody(stream);
    TokenWriteUnsigned(stream, kTagBorder, uint32(fBorder));
}
