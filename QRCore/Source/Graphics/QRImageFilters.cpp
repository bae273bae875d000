#include "QRImageFilters.h"

#include <cmath>

namespace {

bool IsEightBit(const TQRPixelMap& map)
{
    return map.valid && map.data && map.depth == 8 && map.width >= 0 && map.height >= 0;
}

// One line of n pixels forward and back, the pixels reached through at(i). The forward pass
// reads the source and writes the destination up to its last pixel; the backward pass runs in
// the destination from its last pixel, which therefore starts as the source's.
template <class Source, class Destination>
void BlurLine(int32 n, int32 k, Source source, Destination destination)
{
    if (n <= 0)
        return;
    int32 acc = source(0) * 256;
    for (int32 x = 0; x + 1 < n; ++x) {
        destination(x) = uint8(acc >> 8);
        acc += ((source(x + 1) * 256 - acc) * k) >> 15;
    }
    destination(n - 1) = uint8(source(n - 1));
    acc = destination(n - 1) * 256;
    for (int32 x = n - 1; x >= 1; --x) {
        destination(x) = uint8(acc >> 8);
        acc += ((destination(x - 1) * 256 - acc) * k) >> 15;
    }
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
        for (int32 y = 0; y < destination.height; ++y) {
            BlurLine(
                destination.width, k, [&](int32 x) -> int32 { return *from->PixelAddress(x, y); },
                [&](int32 x) -> uint8& { return *destination.PixelAddress(x, y); });
        }
        from = &destination;
    }
    if (vertical) {
        for (int32 x = 0; x < destination.width; ++x) {
            BlurLine(
                destination.height, k, [&](int32 y) -> int32 { return *from->PixelAddress(x, y); },
                [&](int32 y) -> uint8& { return *destination.PixelAddress(x, y); });
        }
    }
}
