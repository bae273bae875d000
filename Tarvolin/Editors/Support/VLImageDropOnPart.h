// An image that takes drops: it accepts drags offering one of its flavours, shows a second image
// while such a drag hovers over it, and tells its handler chain and listeners what was dropped
// ('RDrp'). The part palette's trash and info icons are two of them; their owner gives them
// their flavours and images, the part's record carries neither.
#pragma once

#include "GWDragDrop.h"
#include "GWImagePart.h"

constexpr const char* kVLImageDropOnPartClassName = "TVLImageDropOnPart";
// Sent by the part (as sender) with a TVLDropRecord as data.
constexpr int32 kVLMsgDropOn = 'RDrp';

struct TVLDropRecord {
    int32 partID = 0;
    TQRFourCC flavor = 0;
    // The drag item that was dropped.
    IGWDragItem* dropped = nullptr;
};

class TVLImageDropOnPart : public TGWImagePart {
public:
    TVLImageDropOnPart();
    ~TVLImageDropOnPart() override;
    static void Create(TQRCountedPtr<TVLImageDropOnPart>& out);

    const char* GetClassName() const override;
    // The image the record names gives way to the normal image.
    void AfterRead(TQRStream& stream) override;

    void AddFlavour(TQRFourCC flavor);
    // Each shows its image at once when it matches the highlight state.
    void SetNormalImage(int16 id);
    void SetHighlightImage(int16 id);
    virtual void SetHighlight(bool on);

    // The first of the part's flavours that the drag offers, with an acceptor for it; nothing
    // when the drag offers none of them.
    void CheckDropTarget(const TQRPoint& point, void* dragValues, TQRCountedPtr<TGWPartRef>& out) override;
    // 'RDrp' up the handler chain (to the owner) and to the listeners.
    void SendDrop(TVLDropRecord& record);

    bool IsHighlighted() const noexcept { return fHighlighted != 0; }
    int16 GetNormalImageID() const noexcept { return fNormalID; }
    int16 GetHighlightImageID() const noexcept { return fHighlightID; }
    const TQRArray<TQRFourCC>& GetFlavours() const noexcept { return fFlavors; }

private:
    void ShowCurrentImage();

    TQRArray<TQRFourCC> fFlavors;
    uint8 fHighlighted = 0;
    int16 fNormalID = 0;
    TQRImageRef fNormal;
    int16 fHighlightID = 0;
    TQRImageRef fHighlight;
};

// The drop target an image drop-on part gives an accepted drag: the part and the flavour.
class TVLImageDropAcceptor final : public TGWDropTarget {
public:
    TVLImageDropAcceptor(TVLImageDropOnPart& part, TQRFourCC flavor);

    // The part's highlight, redrawn.
    void Highlight(bool on) override;
    // Of the acceptor's flavour only: the part sends 'RDrp' with its id, the flavour and the item.
    int32 Drop(IGWDragItem& item, TQRFourCC flavor, bool move, const TQRPoint& point) override;

    TQRFourCC GetFlavor() const noexcept { return fFlavor; }

private:
    TVLImageDropOnPart* Part() const;

    TQRFourCC fFlavor;
};

// The class, creatable.
void VLRegisterImageDropOnPart();
