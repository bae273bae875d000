// A node that fills its area with one colour, an own colour or a scheme colour, at a
// transparency; its children draw over it. The layer window's monitor backgrounds and the
// toolbar use it. It claims its area as opaque, so the window paints nothing behind it.
#pragma once

#include "GWNodePart.h"
#include "QRColorRecord.h"

constexpr const char* kGWSolidColorPartClassName = "TGWSolidColorPart";

class TGWSolidColorPart : public TGWNodePart {
public:
    TGWSolidColorPart();

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWSolidColorPart>& out);

    const char* GetClassName() const override;
    void Draw(TQRPort& port, const TQRRect& area) override;

    // The whole record, index included; each invalidates the part.
    void SetColor(const TQRIndexedColor& color);
    void SetTransparency(float transparency);
    const TQRIndexedColor& GetColor() const noexcept { return fColor; }
    float GetTransparency() const noexcept { return fTransparency; }

    // The node's fields, then 'Fill' and 'Trns', always.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;

private:
    TQRIndexedColor fColor = {{0xFFFF, 0xFFFF, 0xFFFF}, 0};
    float fTransparency = 0.0f;
};
