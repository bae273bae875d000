// The spin arrows a numeric text field shows at its right: clicking an arrow steps the value
// with a repeat that speeds up; dragging from the middle, or out of a pressed arrow, changes
// it continuously with the cursor hidden. Every step is validated without an alert; one commit
// follows at the end of the gesture. Never stored, never registered.
#pragma once

#include "GWImagePart.h"
#include "QRImageRef.h"

class TGWEditTextPart;

// The images at rest, with the up arrow and with the down arrow pressed.
constexpr int16 kGWSpinArrowsImage = 11102;
constexpr int16 kGWSpinArrowsUpImage = 11100;
constexpr int16 kGWSpinArrowsDownImage = 11101;
// The cursor over the middle, where a drag starts.
constexpr int32 kGWSpinArrowsCursor = 10022;

class TGWSpinArrowsPart final : public TGWImagePart {
public:
    TGWSpinArrowsPart();
    ~TGWSpinArrowsPart() override;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWSpinArrowsPart>& out);

    // Not counted: the field sets and clears it.
    void SetEditText(TGWEditTextPart* field) noexcept { fField = field; }
    TGWEditTextPart* GetEditText() const noexcept { return fField; }

    // Clicks are taken by the rectangle, not by the image's pixels.
    bool HitTestImage(const TQRPoint& point) override;
    // The gesture runs here until the button is released; always taken.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // The middle's cursor within one pixel of the vertical middle, else the arrow.
    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;
    int32 CursorIDAt(const TQRPoint& point);

private:
    TQRImageRef fNormal;
    TQRImageRef fUp;
    TQRImageRef fDown;
    TGWEditTextPart* fField = nullptr;
};
