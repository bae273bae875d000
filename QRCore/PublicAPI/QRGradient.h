// Multi-stop gradients of the gradient control.
#pragma once

#include "QRArray.h"
#include "QRTypes.h"

// Components 0 to 1.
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
