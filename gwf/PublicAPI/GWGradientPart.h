// A node that paints a two-colour gradient, horizontal or vertical, with a transparency at
// each end, over its own image. A vertical gradient over a tiled 32-bit image drawn into a
// 32-bit port blends the start colour into the tiles instead, the layer window's backdrop.
#pragma once

#include "GWNodePart.h"
#include "QRColorRecord.h"

constexpr const char* kGWGradientPartClassName = "TGWGradientPart";

class TGWGradientPart : public TGWNodePart {
public:
    // Black to black, both opaque, horizontal.
    TGWGradientPart() = default;

    // Black to white: 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWGradientPart>& out);

    const char* GetClassName() const override;
    void Draw(TQRPort& port, const TQRRect& area) override;

    // Stores all five and invalidates the part.
    void SetGradient(const TQRIndexedColor& start, const TQRIndexedColor& end, float startTransparency,
                     float endTransparency, bool vertical);
    const TQRIndexedColor& GetStartColor() const noexcept { return fStart; }
    const TQRIndexedColor& GetEndColor() const noexcept { return fEnd; }
    float GetStartTransparency() const noexcept { return fStartTransparency; }
    float GetEndTransparency() const noexcept { return fEndTransparency; }
    bool IsVertical() const noexcept { return fVertical; }
    // Whether drawing into the port takes the blended tile path.
    bool BlendsTiles(TQRPort& port);

    // The node's fields, then 'SrtF', 'EndF', 'SrtT', 'EndT' and 'Vert', always.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;

private:
    void DrawBlendedTiles(TQRPort& port, const TQRRect& area, const TQRPixelMap& tile);

    TQRIndexedColor fStart;
    TQRIndexedColor fEnd;
    float fStartTransparency = 0.0f;
    float fEndTransparency = 0.0f;
    bool fVertical = false;
};

// The weight of the existing pixel, 0 to 256, where the ramp from the start transparency at
// the top to the end transparency at height stands at y.
int32 GWGradientRampWeight(float startTransparency, float endTransparency, int32 y, int32 height);
