// A box: a plain one-pixel frame, or, when embossed, a sunken or raised bevel, or a thick
// bevel of a given thickness.
#pragma once

#include "GWLeafPart.h"
#include "QRRGB48.h"

constexpr const char* kGWRectPartClassName = "TGWRectPart";
constexpr TQRFourCC kGWTagRectPart = 'RctP';

class TGWRectPart : public TGWLeafPart {
public:
    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWRectPart>& out);

    const char* GetClassName() const override;
    void Draw(TQRPort& port, const TQRRect& area) override;
    // Resized in place, only the frame bands of the old and new bounds are redrawn.
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;

    void SetColor(const TQRRGB48& color) noexcept { fColor = color; }
    void SetSunken(bool sunken) noexcept { fSunken = sunken; }
    void SetThickBevel(bool thick) noexcept { fThickBevel = thick; }
    void SetThickness(int32 thickness) noexcept { fThickness = thickness; }
    const TQRRGB48& GetColor() const noexcept { return fColor; }
    bool IsSunken() const noexcept { return fSunken; }
    bool HasThickBevel() const noexcept { return fThickBevel; }
    int32 GetThickness() const noexcept { return fThickness; }

    // The leaf's fields, then 'Colr', 'Sunk', 'ThkB' and 'Thkn', always.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagRectPart; }

private:
    TQRRGB48 fColor = {0, 0, 0};
    bool fSunken = true;
    bool fThickBevel = false;
    int32 fThickness = 2;
};
