// Software pixel transfers between pixel maps: fills, inversion, clipped and scaled copies
// with blending and depth conversion, coverage masks, alpha extraction, gradient spans and
// colour ramps. Callers set the clip, the transfer function and the transparency before a
// call and reset them afterwards when the blitter is shared.
#pragma once

#include "QRRect.h"
#include "QRPixelMap.h"
#include "QRTypes.h"

// Combines a source pixel (or a fill colour) with the destination pixel.
using TQRTransferFunction = uint32 (*)(uint32 source, uint32 destination);

// The functions of kinds 1 to 10; none for 0 or any other kind.
TQRTransferFunction QRGetTransferFunction(int32 kind);

// Transparencies can come from user data: they are clamped to [0, 1], NaN counting as 0.
float QRClampTransparency(float transparency);
// floor(transparency * 256) of the clamped value: 0 draws at full strength, 256 draws nothing.
int32 QRTransparencyWeight(float transparency);

// Test hook: true makes the blitter use its plain row kernels whatever the processor offers.
void QRUsePlainBlitterKernels(bool plain) noexcept;
// Whether AVX2 kernels are taken: the processor offers them and the hook above does not forbid
// them. The image filters ask it too.
bool QRUsesAvx2Kernels() noexcept;

// The first fields of every record a port hands to a blitter operation for one visible piece.
struct TQRBlitterRecord {
    TQRPixelMap* map = nullptr;
    const TQRRect* piece = nullptr;       // the part of the destination filled now
    const TQRRect* destination = nullptr; // the whole area the operation lays out
};

// A linear gradient across the destination. A weight is that of the existing pixel: 0 writes
// the gradient colour, 255 and more leave the pixel. The colour's alpha counts as 255, so that
// painted pixels become opaque.
struct TQRGradientRecord : TQRBlitterRecord {
    int32 startWeight = 0;
    int32 endWeight = 0;
    uint32 startColor = 0; // 0x00RRGGBB
    uint32 endColor = 0;
};

class TQRBlitter {
public:
    TQRBlitter();
    virtual ~TQRBlitter();

    // A missing rect means the whole map; a given one is clipped, the whole map never is.
    bool FillRect(TQRPixelMap& map, const TQRRect* rect, uint32 color);
    // As FillRect, keeping every pixel's alpha.
    bool FillColor(TQRPixelMap& map, const TQRRect* rect, uint32 color);
    bool InvertPixels(TQRPixelMap& map, const TQRRect* rect, bool invertColor, bool invertAlpha);

    // Clips a source/destination pair against the source bounds and the destination clip,
    // moving the other rect's edges in proportion. False when nothing is left.
    static bool ClipRects(const TQRRect& sourceBounds, const TQRRect& destinationClip,
                          TQRRect& source, TQRRect& destination);

    bool CopyPixels(TQRPixelMap& destination, const TQRRect* destinationArea,
                    const TQRPixelMap& source, const TQRRect* sourceArea, bool smooth,
                    bool hasAlpha);
    // Paints a colour (0xAARRGGBB) into a 32-bit map through an 8-bit coverage map.
    bool PaintMask(TQRPixelMap& destination, const TQRRect* destinationArea,
                   const TQRPixelMap& mask, const TQRRect* maskArea, uint32 color);
    // Moves the bytes of an 8-bit map toward a value through an 8-bit coverage map.
    bool PaintMask8(TQRPixelMap& destination, const TQRRect* destinationArea,
                    const TQRPixelMap& mask, const TQRRect* maskArea, uint8 value);
    // The alpha bytes of a 32-bit map into an 8-bit map.
    bool ExtractAlpha(TQRPixelMap& destination, const TQRRect* destinationArea,
                      const TQRPixelMap& source, const TQRRect* sourceArea);
    // Paints a colour (0x00RRGGBB, painted opaque) through a packed coverage mask, straight
    // from its bytes. Data that ends early leaves the remaining pixels as they were.
    bool PaintPackedMask(TQRPixelMap& destination, const TQRRect& destinationArea,
                         const TQRPackedMask& mask, const TQRRect& maskArea, uint32 color);

    // The gradient of the record over its piece, top to bottom or left to right.
    void VerticalGradientSpan(TQRGradientRecord& record);
    void HorizontalGradientSpan(TQRGradientRecord& record);
    // Copies source pixels into the destination area, fading them row by row into a colour
    // (0x00RRGGBB): the weight of the source steps from the start weight at the top row toward
    // the end weight at the bottom. Pixels that take the colour become opaque by the same
    // weight, as gradient and packed-mask pixels do.
    bool BlendColorRamp(TQRPixelMap& destination, const TQRRect& destinationArea,
                        const TQRPixelMap& source, const TQRPoint& sourcePoint,
                        int32 startWeight, int32 endWeight, uint32 color);

    // The rects of the last copy before clipping; scaled copies measure their steps on them.
    TQRRect sourceRect;
    TQRRect destRect;
    // Destination pixels outside it are never written.
    TQRRect clip;
    TQRTransferFunction transferFunction = nullptr;
    // 0 opaque to 1 invisible.
    float transparency = 0.0f;
    // 256 uint16 entries for 8 to 16 bits, or 65536 bytes for 16 to 8 bits.
    const void* conversionTable = nullptr;

private:
    bool Fill(TQRPixelMap& map, const TQRRect* rect, uint32 color, bool keepAlpha);
    void GradientSpan(TQRGradientRecord& record, bool vertical);
    // The weight of new colour, I = 256 - floor(transparency * 256).
    int32 Opacity() const;
};
