// The end of the antialiased pipeline: runs of coverage blended into 32-bit 0xAARRGGBB pixels
// with a colour, an opacity and a blend kind. Coverage comes as 16.16 cells from the scan
// converter (values <= 0 uncovered, >= 0x10000 full) or as bytes of a glyph mask (255 full).
#pragma once

#include "QRFixed.h"

struct TQRPixelMap;

// Blend kinds; 18 and any value above 21 draw nothing.
enum : int32 {
    kQRBlendNormal = 0,
    kQRBlendColorHSL = 1,       // the colour's hue and saturation, the pixel's lightness
    kQRBlendInvert = 2,
    kQRBlendIfDarker = 3,       // normal, only where the pixel is darker than the colour
    kQRBlendLightnessHue = 4,   // the pixel's HSL with the colour's lightness in the hue's place
    kQRBlendDissolve = 5,
    kQRBlendMultiply = 6,
    kQRBlendScreen = 7,
    kQRBlendOverlay = 8,
    kQRBlendSoftLight = 9,
    kQRBlendHardLight = 10,
    kQRBlendDarken = 11,
    kQRBlendLighten = 12,
    kQRBlendDifference = 13,
    kQRBlendHue = 14,
    kQRBlendSaturation = 15,
    kQRBlendColorHSV = 16,
    kQRBlendValue = 17,
    kQRBlendNormalAlpha = 19,   // normal, and the alpha byte accumulates
    kQRBlendAlphaProduct = 20,  // only the alpha byte, from a product that is 0 below 4 pixels
    kQRBlendAlphaOnly = 21,     // only the alpha byte accumulates
};

// Opacity is 16.16, 0x10000 opaque; nothing happens at opacity 0.
void QRCompositeSpan(int32 kind, TQRFixed opacity, uint32* pixels, uint32 colour, const int32* cells, int32 count);
// count pixels that share one cell: as QRCompositeSpan of that many equal cells.
void QRCompositeRun(int32 kind, TQRFixed opacity, uint32* pixels, uint32 colour, int32 cell, int32 count);
void QRCompositeMaskSpan(int32 kind, TQRFixed opacity, uint32* pixels, uint32 colour, const uint8* coverage,
                         int32 count);

// Coverage cells accumulated into the bytes of an 8-bit mask.
void QRAccumulateMask(TQRFixed opacity, uint8* bytes, const int32* cells, int32 count);

// Three words that the fill drivers pass through to the span callbacks for blend kinds that
// take arguments; no kind of the system reads them.
struct TQRBlendArgs {
    int32 arg[3];
};

// What the fill and stroke drivers hand to the span callbacks.
struct TQRSpanContext {
    TQRPixelMap* window;  // the target narrowed to the drawn rectangle
    uint32 colour;
    TQRFixed opacity;
    int32 blendKind;
    TQRBlendArgs extra;
    TQRPoint origin;  // the drawn rectangle's top-left in the target
};

// Span callbacks of the scan converter: into the context's 32-bit window, and into its 8-bit
// mask window.
void QRSpanToPixels(void* context, int row, int x, int count, int32* cells);
void QRSpanToMask(void* context, int row, int x, int count, int32* cells);

// Every row of an 8-bit mask window onto the matching row of a 32-bit window.
void QRCompositeMask(const TQRPixelMap& mask, TQRPixelMap& target, int32 kind, TQRFixed opacity, uint32 colour);

// Colour spaces packed as H << 24 | S << 16 | V (or L) << 8 | alpha, on a hue circle where 0
// is blue, one third red and two thirds green.
uint32 QRRGBToHSV(uint32 pixel);
uint32 QRHSVToRGB(uint32 hsv);
uint32 QRRGBToHSL(uint32 pixel);
uint32 QRHSLToRGB(uint32 hsl);

// The dissolve generator (Park-Miller minimal standard), process-wide, seeded on first use from
// the tick count. QRRandomSeed sets the state, for reproducible renderings.
int32 QRRandomNext();
void QRRandomSeed(int32 seed);
