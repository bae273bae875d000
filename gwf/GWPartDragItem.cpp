/*
 * Carries leaf parts through a drag by making them children of the drag item itself. PrepareDrag
 * notes where a part came from before taking it over, and RestoreParts uses those notes to put it
 * back; with no notes it restores nothing. The three fFormer arrays and fParts run in step by
 * index, so a part that can't be taken must leave no entry in them.
 */
#include "GWPartDragItem.h"

#include "GWEditTextPart.h"
#include "QRException.h"

TGWPartDragItem::TGWPartDragItem(const TQRPtrArray<TGWLeafPart>& parts, IGWPart* source) : fSource(source)
{
    fParts.Assign(parts);
    AddFlavor(kGWFlavorParts);
    AddFlavor(kGWFlavorPartIDs);
}

TGWPartDragItem::~TGWPartDragItem() = default;

int32 TGWPartDragItem::GetFlavorData(TQRFourCC flavor, bool move, void** out)
{
    if (flavor == kGWFlavorParts) {
        *out = &fParts;
        return kGWFlavorFound;
    }
    if (flavor == kGWFlavorPartIDs) {
        *out = &fIDs;
        return kGWFlavorFound;
    }
    return TGWDelegatingNodePart::GetFlavorData(flavor, move, out);
}

void TGWPartDragItem::GetSource(TQRCountedPtr<IGWPart>& out)
{
    out = fSource;
}

bool TGWPartDragItem::ReserveRecord()
{
    // The record arrays describe one part per index: each gets its room before any records it.
    const uint32 need = fFormerBounds.GetCount() + 1;
    try {
        for (TQRArrayBase* array : {static_cast<TQRArrayBase*>(&fFormerParents),
                                    static_cast<TQRArrayBase*>(&fFormerNeighbours),
                                    static_cast<TQRArrayBase*>(&fFormerBounds)})
            if (array->GetCapacity() < need && !array->SetCapacity(need))
                return false;
    } catch (const TQRException&) {
        return false;
    }
    return true;
}

void TGWPartDragItem::PrepareDrag()
{
    fFormerParents.SetCount(0);
    fFormerNeighbours.SetCount(0);
    fFormerBounds.SetCount(0);
    // The parts taken close up at the front of the parts array; the others leave it.
    uint32 kept = 0;
    for (uint32 i = 0; i < fParts.GetCount(); ++i) {
        TGWLeafPart* part = fParts[i].Get();
        TGWNodePart* parent = part->GetParent();
        // For a first child the neighbour stays the parent itself, and for a part without a parent
        // it stays null. Otherwise it is the sibling just before: in A, B, C the neighbour of C is
        // B.
        TGWLeafPart* neighbour = parent;
        if (parent) {
            const TQRPtrArray<TGWLeafPart>& children = parent->GetChildren();
            for (uint32 c = 1; c < children.GetCount(); ++c)
                if (children[c].Get() == part)
                    neighbour = children[c - 1].Get();
        }
        TQRRect bounds;
        part->GetBoundsInRoot(bounds);
        if (!ReserveRecord())
            continue;
        try {
            AddChild(part);
        } catch (const TQRException&) {
            continue;
        }
        // The room is there: none of these appends allocates.
        fFormerParents.Append(TQRCountedPtr<TGWNodePart>(parent));
        fFormerNeighbours.Append(TQRCountedPtr<TGWLeafPart>(neighbour));
        fFormerBounds.Append(bounds);
        TGWExactBoundsScope exact(*part);
        part->SetBoundsRoot(bounds, false, false);
        // If the second of three parts is refused, the third moves from slot 2 to slot 1, where
        // its records already sit.
        if (kept != i)
            fParts[kept] = std::move(fParts[i]);
        ++kept;
    }
    fParts.SetCount(kept);
}

void TGWPartDragItem::RestoreParts(bool dropped)
{
    if (dropped && !fRestoreAllowed)
        return;
    // The last part taken goes back first, since its neighbour was noted after the earlier ones
    // had left. Take A and B out of X, A, B and both have X as neighbour: B goes in after X, then
    // A after X, which gives X, A, B again.
    for (uint32 i = fFormerBounds.GetCount(); i-- > 0;) {
        TGWLeafPart* part = fParts[i].Get();
        if (TGWNodePart* parent = fFormerParents[i].Get())
            parent->InsertChild(part, fFormerNeighbours[i].Get());
        else if (part->GetParent() == this)
            RemoveChild(part);
        TGWExactBoundsScope exact(*part);
        part->SetBoundsRoot(fFormerBounds[i], false, false);
        part->Invalidate();
    }
}
