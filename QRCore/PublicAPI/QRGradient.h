// Multi-stop gradients of the gradient control, and the two-colour gradient fill of ports.
#pragma once

#include "QRArray.h"
#include "QRRGB48.h"
#include "QRRect.h"
#include "QRTypes.h"

// Components 0 to 1.
class TQRPort;

// Fills the area with a gradient laid across the gradient rect, top to bottom when vertical,
// else left to right, from the start colour to the end colour. A transparency of 0 writes the
// colour, 1 leaves the pixel; values outside 0 to 1 count as the nearer end, NaN as 0.
void QRPaintGradient(TQRPort& port, const TQRRect& area, const TQRRect& gradientRect, const TQRRGB48& startColor,
                     const TQRRGB48& endColor, float startTransparency, float endTransparency, bool vertical);

struct TQRGradientColor {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;

    constexpr bool operator==(const TQRGradientColor&) const = default;
};

struct TQRGradientStop {
    TQRGradientColor color;
    float position = 0;
};

// Stops in any order.
class TQRGradient : public TQRArray<TQRGradientStop> {
public:
    TQRGradient() noexcept { SetGrowByPercent(); }

    // The colour at the position, interpolated between the nearest stops below and above it;
    // beyond the stops the nearest end's colour, among stops at one position the later one.
    // Opaque black without stops.
    void ColorAt(float position, TQRGradientColor& color) const;
};
