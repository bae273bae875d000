// A separator: a line through the middle of the bounds along their longer side, etched when
// the part is embossed.
#pragma once

#include "GWLeafPart.h"
#include "QRRGB48.h"

constexpr const char* kGWLinePartClassName = "TGWLinePart";
constexpr TQRFourCC kGWTagLinePart = 'Line';

class TGWLinePart : public TGWLeafPart {
public:
    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWLinePart>& out);

    const char* GetClassName() const override;
    void Draw(TQRPort& port, const TQRRect& area) override;

    void SetColor(const TQRRGB48& color) noexcept { fColor = color; }
    const TQRRGB48& GetColor() const noexcept { return fColor; }

    // The leaf's fields, then 'Colr', always.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagLinePart; }

private:
    TQRRGB48 fColor = {0, 0, 0};
};
