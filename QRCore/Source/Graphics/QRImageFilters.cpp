#include "QRImageFilters.h"

#include "QRBlitter.h"
#include "QRImageData.h"
#include "QROffscreen.h"
#include "QRPort.h"

#include <cmath>
#include <cstring>

namespace {

bool IsEightBit(const TQRPixelMap& map)
{
    return map.valid && map.data && map.depth == 8 && map.width >= 0 && map.height >= 0;
}

// One line of n pixels forward and back, each line given by its first pixel and the distance
// between its pixels. The forward pass reads the source and writes the destination up to its
// last pixel; the backward pass runs in the destination from its last pixel, which therefore
// starts as the source's.
void BlurLine(int32 n, int32 k, const uint8* source, ptrdiff_t sourceStep, uint8* destination, ptrdiff_t step)
{
    if (n <= 0)
        return;
    int32 acc = source[0] * 256;
    for (int32 x = 0; x + 1 < n; ++x) {
        destination[x * step] = uint8(acc >> 8);
        acc += ((source[(x + 1) * sourceStep] * 256 - acc) * k) >> 15;
    }
    destination[(n - 1) * step] = source[(n - 1) * sourceStep];
    acc = destination[(n - 1) * step] * 256;
    for (int32 x = n - 1; x >= 1; --x) {
        destination[x * step] = uint8(acc >> 8);
        acc += ((destination[(x - 1) * step] * 256 - acc) * k) >> 15;
    }
}

// The distance from one row to the next, whatever the rows' order in memory.
ptrdiff_t RowStep(const TQRPixelMap& map)
{
    return map.topDown ? ptrdiff_t(map.rowBytes) : -ptrdiff_t(map.rowBytes);
}

} // namespace

int32 QRBlurWeight(int32 radius)
{
    return int32((1.0 - std::pow(0.1, 1.0 / (2.0 * radius))) * 32768);
}

void QRBlurMask(TQRPixelMap& destination, const TQRPixelMap* source, int32 radius, bool horizontal,
                bool vertical)
{
    if (!IsEightBit(destination) || radius < 1)
        return;
    if (source && (!IsEightBit(*source) || source->width != destination.width ||
                   source->height != destination.height))
        return;
    const int32 k = QRBlurWeight(radius);
    const TQRPixelMap* from = source ? source : &destination;
    if (horizontal) {
        for (int32 y = 0; y < destination.height; ++y)
            BlurLine(destination.width, k, from->Row(y), from->bytesPerPixel, destination.Row(y),
                     destination.bytesPerPixel);
        from = &destination;
    }
    if (vertical && destination.height > 0) {
        for (int32 x = 0; x < destination.width; ++x)
            BlurLine(destination.height, k, from->PixelAddress(x, 0), RowStep(*from), destination.PixelAddress(x, 0),
                     RowStep(destination));
    }
}

namespace {

// A new offscreen that exists, or null.
TQROffscreen* NewOffscreen(int64 width, int64 height, int32 depth, bool topDown)
{
    TQROffscreen* offscreen = QRNewOffscreen(int32(width), int32(height), depth, 0, 0, topDown, true);
    if (offscreen && !offscreen->IsCreated()) {
        offscreen->Release();
        return nullptr;
    }
    return offscreen;
}

} // namespace

TQROffscreen* QRCreateShadowMask(const TQRPixelMap* map, const TQRRect* rect, int32 radius)
{
    if (radius < 1 || !map || !map->valid || !map->data || (map->depth != 32 && map->depth != 8))
        return nullptr;
    const TQRRect source = rect ? *rect : map->Bounds();
    const int64 margin = 4 * int64(radius);
    const int64 width = margin + source.Width(), height = margin + source.Height();
    if (source.IsEmpty() || width > kQRImageMaxBytes || height > kQRImageMaxBytes ||
        4 * width * height > kQRImageMaxBytes)
        return nullptr;
    TQROffscreen* mask = NewOffscreen(width, height, 8, map->topDown != 0);
    if (!mask)
        return nullptr;
    TQRPixelMap& coverage = *mask->GetPixelMap();
    for (int32 y = 0; y < coverage.height; ++y)
        std::memset(coverage.Row(y), 0, size_t(coverage.width) * size_t(coverage.bytesPerPixel));
    coverage.format = kQRPixelFormatCoverage;
    const TQRRect inside = {2 * radius, 2 * radius, 2 * radius + source.Width(), 2 * radius + source.Height()};
    TQRBlitter blitter;
    if (map->depth == 32)
        blitter.ExtractAlpha(coverage, &inside, *map, &source);
    else
        blitter.PaintMask8(coverage, &inside, *map, &source, 255);
    QRBlurMask(coverage, nullptr, radius, true, true);
    return mask;
}

TQROffscreen* QRCreateShadowImage(const TQRPixelMap* map, const TQRRect* rect, int32 radius, const TQRRGB48& color)
{
    TQROffscreen* mask = QRCreateShadowMask(map, rect, radius);
    if (!mask)
        return nullptr;
    TQROffscreen* shadow = NewOffscreen(mask->GetWidth(), mask->GetHeight(), 32, true);
    if (shadow) {
        const uint32 rgb = QRPixelOfRGB48(color, 0);
        TQRBlitter blitter;
        TQRPixelMap& pixels = *shadow->GetPixelMap();
        blitter.FillRect(pixels, nullptr, kQRColorMask);
        blitter.PaintMask(pixels, nullptr, *mask->GetPixelMap(), nullptr, kQRAlphaMask | rgb);
        blitter.FillColor(pixels, nullptr, rgb);
    }
    mask->Release();
    return shadow;
}

TQROffscreen* QRCreateShadowImage(TQROffscreenBase& offscreen, const TQRRect* rect, int32 radius,
                                  const TQRRGB48& color)
{
    return QRCreateShadowImage(offscreen.GetPixelMap(), rect, radius, color);
}
