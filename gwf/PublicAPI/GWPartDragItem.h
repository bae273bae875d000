// The drag item that drags parts themselves: it takes the parts out of their parents into
// itself, so that they move with it where they stood on the screen, offers them as 'PDrg' and
// their ids as 'PIDs', and can put every part back where it came from.
#pragma once

#include "GWDelegatingNodePart.h"

constexpr TQRFourCC kGWFlavorParts = 'PDrg';
constexpr TQRFourCC kGWFlavorPartIDs = 'PIDs';

class TGWPartDragItem : public TGWDelegatingNodePart {
public:
    // The parts are copied; the source is held. Flavours 'PDrg' and 'PIDs'.
    TGWPartDragItem(const TQRPtrArray<TGWLeafPart>& parts, IGWPart* source);
    ~TGWPartDragItem() override;

    // 'PDrg': the TQRPtrArray<TGWLeafPart> of the parts; 'PIDs': the TQRArray<int32> of ids.
    int32 GetFlavorData(TQRFourCC flavor, bool move, void** out) override;
    // Where the drag started.
    void GetSource(TQRCountedPtr<IGWPart>& out) override;
    // Takes every part into the item, recording its parent, the sibling below it (the parent
    // itself for a first child) and its root bounds; it keeps its place on the screen. A part
    // whose record cannot be made stays in its parent and is no longer one of the parts.
    void PrepareDrag() override;
    // Last part first, each goes back above its recorded sibling at its recorded bounds (a
    // part that had no parent leaves the item). After a drop only when restoring is allowed.
    void RestoreParts(bool dropped) override;

    const TQRPtrArray<TGWLeafPart>& GetParts() const noexcept { return fParts; }
    // Once the drag began, one record per part taken: where it came from.
    const TQRPtrArray<TGWNodePart>& GetFormerParents() const noexcept { return fFormerParents; }
    const TQRPtrArray<TGWLeafPart>& GetFormerNeighbours() const noexcept { return fFormerNeighbours; }
    const TQRArray<TQRRect>& GetFormerBounds() const noexcept { return fFormerBounds; }
    // Filled by the item's users.
    TQRArray<int32>& GetIDs() noexcept { return fIDs; }
    bool IsRestoreAllowed() const noexcept { return fRestoreAllowed; }
    void SetRestoreAllowed(bool allowed) noexcept { fRestoreAllowed = allowed; }

private:
    // Room for one more record in every array, or false with nothing recorded.
    bool ReserveRecord();

    TQRCountedPtr<IGWPart> fSource;
    TQRPtrArray<TGWLeafPart> fParts;
    TQRPtrArray<TGWNodePart> fFormerParents;
    TQRPtrArray<TGWLeafPart> fFormerNeighbours;
    TQRArray<TQRRect> fFormerBounds;
    TQRArray<int32> fIDs;
    bool fRestoreAllowed = false;
};
