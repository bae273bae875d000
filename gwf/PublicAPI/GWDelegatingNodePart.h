// The base of every drag item: a node that is what the user sees moving, with the flavours it
// offers, a dotted frame, and an optional delegate that answers whatever the item does not
// answer itself. The owning code sets the delegate; nothing in the framework does.
#pragma once

#include "GWDragDrop.h"
#include "GWNodePart.h"

// The result of GetFlavorData.
constexpr int32 kGWFlavorFound = 0;
constexpr int32 kGWFlavorNotFound = 1;

class TGWDelegatingNodePart : public TGWNodePart, public IGWDragItem {
public:
    TGWDelegatingNodePart();
    ~TGWDelegatingNodePart() override;

    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override { return TGWNodePart::AddRef(); }
    int32 Release() override { return TGWNodePart::Release(); }

    // The node's drawing, then the dotted frame with the inverting pen.
    void Draw(TQRPort& port, const TQRRect& area) override;

    // ---- IGWDragItem: each goes to the delegate; without one, the item's own answer -----------
    // Not found.
    int32 GetFlavorData(TQRFourCC flavor, bool move, void** out) override;
    // None.
    void GetSource(TQRCountedPtr<IGWPart>& out) override;
    // A copy of the item's flavour list.
    void GetFlavors(TQRArray<TQRFourCC>& out) override;
    // Tracking begins (the tracker's drag begin); nothing.
    void PrepareDrag() override;
    // Tracking ended (the tracker's drag end, with its dropped flag); nothing.
    void RestoreParts(bool dropped) override;
    // A click without a drag (the tracker's drag click); nothing.
    void NotifyDelegate() override;

    // Appends the flavour; false when the list cannot grow.
    bool AddFlavor(TQRFourCC flavor);
    const TQRArray<TQRFourCC>& GetOwnFlavors() const noexcept { return fFlavors; }
    bool IsFramed() const noexcept { return fFramed; }
    void SetFramed(bool framed) noexcept { fFramed = framed; }
    IGWDragItem* GetDelegate() const noexcept { return fDelegate; }
    // Not counted: the owning code keeps the delegate alive while the item lives.
    void SetDelegate(IGWDragItem* delegate) noexcept { fDelegate = delegate; }

private:
    TQRArray<TQRFourCC> fFlavors;
    bool fFramed = true;
    IGWDragItem* fDelegate = nullptr;
};
