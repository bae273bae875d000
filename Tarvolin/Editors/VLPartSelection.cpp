/*
 * Holds the parts picked in an editor and draws, erases and hit-tests the frame around each. The
 * corner squares come from VLHandleRects in all three cases, so what is drawn, invalidated and
 * grabbed agrees. An entry invalidates its frame when it is destroyed, which is how removal erases
 * it. After entries are added or removed, UpdateNestedFlags must run before the nested flags are
 * relied on.
 */
#include "VLPartSelection.h"

#include "GWNodePart.h"
#include "QRPort.h"

namespace {

// The frame's pieces between the handles, one pixel thick: top, bottom, left, right.
void EdgeRects(const TQRRect& r, TQRRect (&out)[4])
{
    out[0] = {r.left + kVLHandleSize, r.top, r.right - kVLHandleSize, r.top + 1};
    out[1] = {r.left + kVLHandleSize, r.bottom - 1, r.right - kVLHandleSize, r.bottom};
    out[2] = {r.left, r.top + kVLHandleSize, r.left + 1, r.bottom - kVLHandleSize};
    out[3] = {r.right - 1, r.top + kVLHandleSize, r.right, r.bottom - kVLHandleSize};
}

// Starts at the parent, so a selected part does not count as its own ancestor, and climbs to the
// root because the selected one may be several levels up.
bool HasAncestorIn(const TGWLeafPart& part, const TVLPartSelection& selection)
{
    for (TGWLeafPart* up = part.GetParent(); up; up = up->GetParent())
        if (selection.Contains(up))
            return true;
    return false;
}

} // namespace

void VLHandleRects(const TQRRect& r, TQRRect (&out)[4])
{
    out[kVLHandleTopLeft] = {r.left, r.top, r.left + kVLHandleSize, r.top + kVLHandleSize};
    out[kVLHandleTopRight] = {r.right - kVLHandleSize, r.top, r.right, r.top + kVLHandleSize};
    out[kVLHandleBottomLeft] = {r.left, r.bottom - kVLHandleSize, r.left + kVLHandleSize, r.bottom};
    out[kVLHandleBottomRight] = {r.right - kVLHandleSize, r.bottom - kVLHandleSize, r.right, r.bottom};
}

int32 VLHitHandle(const TQRRect& frame, const TQRPoint& point)
{
    TQRRect handles[4];
    VLHandleRects(frame, handles);
    // The index doubles as the handle number, so the four constants must stay 0 to 3. In a frame
    // so small that the squares overlap, the lowest number wins.
    for (int32 i = 0; i < 4; ++i)
        if (handles[i].Contains(point))
            return i;
    return kVLHandleNone;
}

// ---- Entries ----------------------------------------------------------------------------------

TVLSelectionEntry::TVLSelectionEntry(TGWLeafPart* part, bool nested) : fPart(part), fNested(nested ? 1 : 0) {}

// The saved binding is duplicated, so a copy taken while constraints are suspended can restore
// them on its own.
TVLSelectionEntry::TVLSelectionEntry(const TVLSelectionEntry& other)
    : fPart(other.fPart),
      fSavedBinding(other.fSavedBinding ? std::make_unique<TGWEdgeBinding>(*other.fSavedBinding) : nullptr),
      fFlag(other.fFlag),
      fNested(other.fNested)
{
}

TVLSelectionEntry& TVLSelectionEntry::operator=(const TVLSelectionEntry& other)
{
    if (this != &other) {
        TVLSelectionEntry copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TVLSelectionEntry::~TVLSelectionEntry()
{
    if (fPart)
        InvalidateFrame();
}

void TVLSelectionEntry::SaveConstraints()
{
    if (!fPart || !fPart->GetEdgeBinding().IsAnyBound())
        return;
    fSavedBinding = std::make_unique<TGWEdgeBinding>(fPart->GetEdgeBinding());
    fPart->SetEdgeBinding(TGWEdgeBinding());
}

void TVLSelectionEntry::RestoreConstraints()
{
    if (!fSavedBinding)
        return;
    if (fPart)
        fPart->SetEdgeBinding(*fSavedBinding);
    // Dropping the saved binding makes a second restore do nothing, so it cannot overwrite a
    // binding set since.
    fSavedBinding.reset();
}

void TVLSelectionEntry::DrawFrame(TQRPort& port, const TQRRect& update) const
{
    if (!fPart)
        return;
    TQRClipState clip(port);
    fPart->FocusPort(&port);
    port.ClipRect(update);
    TQRRect r;
    fPart->GetBounds(r);
    // The update comes in root coordinates and is converted to match the bounds. The overlap is
    // then taken on a copy, so r stays whole for the frame and handles even when only a corner
    // needs drawing.
    TQRRect local = update;
    fPart->RootToLocalRect(local);
    TQRRect meets = r;
    if (!meets.Intersect(local))
        return;
    TQRPenState pen(port);
    TQRPortState colours(port);
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, kQRBlue);
    port.FrameRect(r);
    TQRRect handles[4];
    VLHandleRects(r, handles);
    for (const TQRRect& handle : handles)
        port.FillRect(handle, kQRGreen);
}

void TVLSelectionEntry::InvalidateFrame() const
{
    // A part outside any window (a copy a command keeps) has nothing on the screen.
    if (!fPart || !fPart->GetWindow())
        return;
    // Eight small pieces are invalidated instead of the full bounds, so a frame change does not
    // redraw the inside of the part.
    TQRRect r;
    fPart->GetBounds(r);
    TQRRect pieces[4];
    VLHandleRects(r, pieces);
    for (const TQRRect& piece : pieces)
        fPart->InvalidateRect(piece);
    EdgeRects(r, pieces);
    for (const TQRRect& piece : pieces)
        fPart->InvalidateRect(piece);
}

int32 TVLSelectionEntry::HitCornerHandle(const TQRPoint& point) const
{
    if (!fPart)
        return kVLHandleNone;
    TQRRect r;
    fPart->GetBoundsInRoot(r);
    return VLHitHandle(r, point);
}

// ---- The selection ----------------------------------------------------------------------------

TVLPartSelection::TVLPartSelection(const TVLPartSelection& other)
{
    Assign(other);
}

TVLPartSelection& TVLPartSelection::operator=(const TVLPartSelection& other)
{
    Assign(other);
    return *this;
}

int32 TVLPartSelection::Find(const TGWLeafPart* part) const noexcept
{
    for (uint32 i = 0; i < fEntries.GetCount(); ++i)
        if (fEntries[i].GetPart() == part)
            return int32(i);
    return -1;
}

// Null and parts already present are ignored, so no part is listed twice; HasSameParts counts on
// that. The entry starts as not nested, whatever its ancestors.
void TVLPartSelection::Add(TGWLeafPart* part)
{
    if (!part || Contains(part))
        return;
    VLAppend(fEntries, TVLSelectionEntry(part, false));
    fEntries[fEntries.GetCount() - 1].InvalidateFrame();
}

void TVLPartSelection::Remove(uint32 index)
{
    // An index past the end is ignored. A miss from Find, -1, becomes 4294967295 as uint32 and so
    // removes nothing.
    if (index < fEntries.GetCount())
        fEntries.RemoveRange(index, 1);
}

void TVLPartSelection::Clear()
{
    fEntries.Clear();
}

void TVLPartSelection::UpdateNestedFlags()
{
    // Flags are worked out afresh against the full list. With a group G in a window W and a button
    // B in G, selecting W and B marks B nested although G is not selected.
    for (uint32 i = 0; i < fEntries.GetCount(); ++i) {
        TVLSelectionEntry& entry = fEntries[i];
        entry.SetNested(entry.GetPart() && HasAncestorIn(*entry.GetPart(), *this));
    }
}

void TVLPartSelection::SuspendConstraints()
{
    for (uint32 i = 0; i < fEntries.GetCount(); ++i)
        fEntries[i].SaveConstraints();
}

void TVLPartSelection::RestoreConstraints()
{
    for (uint32 i = 0; i < fEntries.GetCount(); ++i)
        fEntries[i].RestoreConstraints();
}

void TVLPartSelection::InvalidateFrames() const
{
    for (uint32 i = 0; i < fEntries.GetCount(); ++i)
        fEntries[i].InvalidateFrame();
}

TGWLeafPart* TVLPartSelection::FirstPart() const noexcept
{
    return fEntries.GetCount() ? fEntries[0].GetPart() : nullptr;
}

TGWLeafPart* TVLPartSelection::LastPart() const noexcept
{
    return fEntries.GetCount() ? fEntries[fEntries.GetCount() - 1].GetPart() : nullptr;
}

TGWLeafPart* TVLPartSelection::PartAt(TGWLeafPart& reference, const TQRPoint& point, bool fromLast) const
{
    const uint32 count = fEntries.GetCount();
    for (uint32 n = 0; n < count; ++n) {
        // With three entries and fromLast the order is 2, 1, 0, so where parts overlap the one
        // added last is hit first.
        TGWLeafPart* part = fEntries[fromLast ? count - 1 - n : n].GetPart();
        if (!part)
            continue;
        TQRRect r;
        part->GetBoundsInRoot(r);
        reference.RootToLocalRect(r);
        if (r.Contains(point))
            return part;
    }
    return nullptr;
}

void TVLPartSelection::FromParts(const TQRPtrArray<TGWLeafPart>& parts)
{
    Clear();
    for (uint32 i = 0; i < parts.GetCount(); ++i)
        Add(parts[i].Get());
    // Done once after the loop, since a parent may follow its child in the list.
    UpdateNestedFlags();
}

void TVLPartSelection::Assign(const TVLPartSelection& other)
{
    if (&other != this && !fEntries.Assign(other.fEntries))
        QRThrow(kQRErrNoMemory);
}

void TVLPartSelection::DrawFrames(TQRPort& port, const TQRRect& update) const
{
    for (uint32 i = 0; i < fEntries.GetCount(); ++i)
        fEntries[i].DrawFrame(port, update);
}

bool TVLPartSelection::HasSameParts(const TVLPartSelection& other) const noexcept
{
    if (other.GetCount() != GetCount())
        return false;
    // Order does not matter: A, B matches B, A. Equal counts without duplicates make this one-way
    // check enough.
    for (uint32 i = 0; i < other.GetCount(); ++i)
        if (!Contains(other.At(i).GetPart()))
            return false;
    return true;
}

void VLAssignRectList(TQRArray<TQRRect>& target, const TQRArray<TQRRect>& source)
{
    if (!target.Assign(source))
        QRThrow(kQRErrNoMemory);
}

void VLGrowRectsByHandle(TQRArray<TQRRect>& list, int32 handle, int32 dx, int32 dy)
{
    // Distances count outward from the grabbed corner, and the opposite corner stays put. With dx
    // 5 and dy 3, a rectangle with left 10, top 10, right 50, bottom 40 becomes 5, 7, 50, 40 by
    // the top left handle and 10, 10, 55, 43 by the bottom right. An unknown handle leaves the
    // whole list unchanged.
    for (uint32 i = 0; i < list.GetCount(); ++i) {
        TQRRect& r = list[i];
        switch (handle) {
        case kVLHandleTopLeft: r.left -= dx; r.top -= dy; break;
        case kVLHandleTopRight: r.right += dx; r.top -= dy; break;
        case kVLHandleBottomLeft: r.left -= dx; r.bottom += dy; break;
        case kVLHandleBottomRight: r.right += dx; r.bottom += dy; break;
        default: return;
        }
    }
}
