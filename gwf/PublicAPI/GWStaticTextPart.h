// The label: a text drawn in the bounds with a justification, optional word wrap, a colour
// and an optional vertical layout. It takes no clicks, so a click on it reaches the part
// behind it; a bounds change invalidates its whole old and new areas, since the text is laid
// out over the whole bounds.
#pragma once

#include "GWLeafPart.h"
#include "QRColorRecord.h"
#include "QRString.h"

constexpr const char* kGWStaticTextPartClassName = "TGWStaticTextPart";
constexpr TQRFourCC kGWTagStaticTextPart = 'STxt';

class TGWStaticTextPart : public TGWLeafPart {
public:
    TGWStaticTextPart();

    // Scheme colour of a disabled label's text.
    static constexpr int32 kDisabledTextColor = 23;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWStaticTextPart>& out);

    const char* GetClassName() const override;
    void Draw(TQRPort& port, const TQRRect& area) override;

    // Each stores and invalidates only when the value changes.
    void SetText(const TQRString& text);
    void SetJustification(int32 justification);
    void SetWrap(bool wrap);
    // The index stays as it is.
    void SetFillColor(uint16 red, uint16 green, uint16 blue);
    void SetOrientation(bool upward, bool downward);
    const TQRHeapString& GetText() const noexcept { return fText; }
    int32 GetJustification() const noexcept { return fJustification; }
    bool GetWrap() const noexcept { return fWrap; }
    const TQRIndexedColor& GetFillColor() const noexcept { return fColor; }
    void SetFillIndex(int32 index) noexcept { fColor.index = index; }

    // 'in16', 'in32', 're32', 're64' and 'str ' as text; other types go to the leaf.
    void GetValue(void* out, TQRFourCC type) override;
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;

    // The leaf's fields, then 'Just', 'Titl', 'Wrap' and 'Fill', always.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagStaticTextPart; }

private:
    TQRHeapString fText;
    int32 fJustification = kQRAlignLeftToo;
    bool fWrap = false;
    bool fUpward = false;
    bool fDownward = false;
    TQRIndexedColor fColor;
};
