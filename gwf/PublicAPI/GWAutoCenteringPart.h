// A node that keeps its first child centred: it grows to its parent, or to the child plus a
// border on each side when the parent is smaller, and fills the margins around the child. It
// claims its area as opaque.
#pragma once

#include "GWNodePart.h"
#include "QRRGB48.h"

constexpr const char* kGWAutoCenteringPartClassName = "TGWAutoCenteringPart";

class TGWAutoCenteringPart : public TGWNodePart {
public:
    TGWAutoCenteringPart();

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWAutoCenteringPart>& out);

    const char* GetClassName() const override;
    // The margins around the first child, in the margin colour.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // Both centre first, then go on as a node.
    bool ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate) override;
    void ChildResized(const TQRRect& oldBounds, const TQRRect& newBounds, bool invalidate) override;

    // Sizes the part and centres the first child; nothing without a first child or a parent.
    // Each moves only when its rectangle differs. The four margins are invalidated (the whole
    // part without strip invalidation), and a moved child its old and new areas.
    void Center(bool invalidate);

    void SetBorder(int32 border) noexcept { fBorder = border; }
    int32 GetBorder() const noexcept { return fBorder; }
    void SetStripInvalidation(bool strips) noexcept { fStripInvalidation = strips; }
    void SetMarginColor(const TQRRGB48& color) noexcept { fMarginColor = color; }
    const TQRRGB48& GetMarginColor() const noexcept { return fMarginColor; }

    // The node's fields, then 'Bord', always.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;

private:
    // The strips of the local bounds above, left of, right of and below the first child; false
    // without one.
    bool GetMargins(TQRRect margins[4]);

    bool fStripInvalidation = true;
    TQRRGB48 fMarginColor;
    int32 fBorder = 0;
};
