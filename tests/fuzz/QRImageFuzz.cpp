// 'UImg' bytes from anywhere: a decoded image stays within its data, and drawing, hit testing
// and shadows of it stay within their maps.
#include "QRImageFilters.h"
#include "QROffscreen.h"
#include "QRStream.h"
#include "QRUIImage.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    TQRCountedPtr<TQRUIImage> image;
    image.Adopt(new TQRUIImage(1, -1));
    TQRBinaryStream stream;
    if (size == 0)
        return 0;
    stream.InitOnBuffer(data, int32(size), kQRStreamRead);
    if (image->Decode(stream) == 0)
        return 0;
    const TQRRect bounds = image->GetBounds();
    // PackBits packets of at least two bytes give at most 129.
    if (2 * int64(bounds.Width()) * bounds.Height() > 129 * int64(size))
        std::abort();

    std::vector<uint32> pixels(16 * 16, 0xFF808080);
    TQRPixelMap target;
    target.Set(pixels.data(), 64, 16, 16, 32, 32, 4, true, kQRPixelFormatPlain);
    const TQRRGB48 color = {0x1234, 0x5678, 0x9ABC};
    image->DrawToPixelMap(target, {0, 0, 16, 16}, int32(data[0] % 11), float(data[size - 1]) / 255.0f, nullptr,
                          &color);
    image->DrawToPixelMap(target, {-3, 5, 9, 40}, 0, 0, nullptr, nullptr);
    for (const TQRPoint p : {TQRPoint{0, 0}, TQRPoint{bounds.right - 1, bounds.bottom - 1},
                             TQRPoint{bounds.right, 0}, TQRPoint{-1, -1}})
        image->HitTestPixel(p);
    if (bounds.Width() <= 64 && bounds.Height() <= 64)
        if (TQROffscreen* shadow = image->CreateShadow(1 + data[0] % 3, color))
            shadow->Release();
    return 0;
}
