// Arbitrary bytes decoded as a 'UImg' and read as a clipboard bitmap. Neither reads past the
// bytes; a decoded image encoded and decoded again has the same pixels, and its second encoding
// is the first.
#include "VLUIImageEditor.h"

#include "QRException.h"
#include "support/VLCodecFuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool SamePixels(TQROffscreen& a, TQROffscreen& b)
{
    const TQRPixelMap* p = a.GetPixelMap();
    const TQRPixelMap* q = b.GetPixelMap();
    if (p->width != q->width || p->height != q->height)
        return false;
    for (int32 y = 0; y < p->height; ++y)
        if (std::memcmp(p->Row32(y), q->Row32(y), size_t(p->width) * 4) != 0)
            return false;
    return true;
}

void Image(const uint8_t* data, size_t size)
{
    bool onePlane = false;
    TQRCountedPtr<TQROffscreen> first;
    try {
        VLDecodeUIImage(data, int32(size), onePlane, first);
    } catch (const TQRException& e) {
        VLFuzzCheck(e.GetCode() == kQRErrInternal && first.Get() == nullptr);
        return;
    }
    TQRResourceStream once;
    VLEncodeUIImage(*first->GetPixelMap(), onePlane, once);
    bool again = !onePlane;
    TQRCountedPtr<TQROffscreen> second;
    VLDecodeUIImage(once.GetData(), once.GetPosition(), again, second);
    VLFuzzCheck(again == onePlane);
    // The one-plane form keeps only the transparency of what was decoded, which is all it had.
    VLFuzzCheck(SamePixels(*first.Get(), *second.Get()));
    TQRResourceStream twice;
    VLEncodeUIImage(*second->GetPixelMap(), onePlane, twice);
    VLFuzzCheck(VLSameBytes(once, twice));
}

void Bitmap(const uint8_t* data, size_t size)
{
    TQRCountedPtr<TQROffscreen> picture;
    if (!VLReadClipboardDIB(data, size, picture))
        return;
    const TQRPixelMap* map = picture->GetPixelMap();
    // Every row taken lies within the bytes: at least one byte a pixel.
    VLFuzzCheck(int64(map->width) * map->height <= int64(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    Image(data, size);
    Bitmap(data, size);
    return 0;
}
