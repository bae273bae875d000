#include "VLUIImageEditor.h"

#include "QRException.h"
#include "QRShimDC.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int32 kNewSide = 32;
constexpr uint32 kWhite = 0xFFFFFFFF;
constexpr int64 kMaxDIBHeight = 32767;
constexpr int32 kTableEntries = 256;

[[noreturn]] void Refuse()
{
    QR_THROW(kQRErrInternal);
}

bool NewPicture(int32 width, int32 height, TQRCountedPtr<TQROffscreen>& out)
{
    out.Adopt(QRNewOffscreen(width, height, 32, 0, 0, true, true));
    if (out && out->IsCreated() && out->GetPixelMap())
        return true;
    out.ReleaseAndClear();
    return false;
}

// An 8-bit bitmap through the device context, as the platform draws one: the table copied
// behind a plain 40-byte header, entries past the bitmap's own left black.
bool DrawIndexed(const QRShim::BITMAPINFOHEADER& header, const uint8* table, int32 entries, const uint8* bits,
                 TQROffscreen& picture, int32 width, int32 height)
{
    std::vector<uint8> info(sizeof(QRShim::BITMAPINFOHEADER) + kTableEntries * sizeof(QRShim::RGBQUAD), 0);
    QRShim::BITMAPINFOHEADER plain = header;
    plain.biSize = sizeof plain;
    plain.biClrUsed = kTableEntries;
    std::memcpy(info.data(), &plain, sizeof plain);
    std::memcpy(info.data() + sizeof plain, table, size_t(entries) * sizeof(QRShim::RGBQUAD));
    QRShim::HDC dc = picture.GetDC();
    if (!dc)
        return false;
    const int32 rows = QRShim::StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, bits,
                                             reinterpret_cast<const QRShim::BITMAPINFO*>(info.data()),
                                             QRShim::DIB_RGB_COLORS, QRShim::SRCCOPY);
    picture.ReleaseDC();
    if (rows != height)
        return false;
    // The device context may leave the fourth byte as it found it: every index is opaque.
    const TQRPixelMap* map = picture.GetPixelMap();
    for (int32 y = 0; y < height; ++y) {
        uint32* row = map->Row32(y);
        for (int32 x = 0; x < width; ++x)
            row[x] |= kQRAlphaMask;
    }
    return true;
}

} // namespace

void VLNewUIImageData(TQRBinaryStream& stream)
{
    std::vector<uint32> pixels(size_t(kNewSide * kNewSide), kWhite);
    TQRPixelMap map;
    map.Set(pixels.data(), 4 * kNewSide, kNewSide, kNewSide, 32, 32, 4, true, kQRPixelFormatPlain);
    QRWriteImage(stream, map, true);
}

void VLDecodeUIImage(const uint8* bytes, int32 length, bool& onePlane, TQRCountedPtr<TQROffscreen>& out)
{
    out.ReleaseAndClear();
    TQRResourceStream stream(static_cast<const void*>(bytes), length);
    TQRImageHeader header;
    if (QRReadImageHeader(stream, header) != kQRNoError)
        Refuse();
    TQRCountedPtr<TQROffscreen> picture;
    if (!NewPicture(header.width, header.height, picture))
        Refuse();
    TQRPixelMap& map = *picture->GetPixelMap();
    const int32 result =
        header.IsMask() ? QRReadImageMask(stream, header, map) : QRReadImagePlanes(stream, header, map);
    if (result != kQRNoError)
        Refuse();
    onePlane = header.IsMask();
    out = std::move(picture);
}

void VLEncodeUIImage(const TQRPixelMap& pixels, bool onePlane, TQRBinaryStream& stream)
{
    if (!onePlane) {
        QRWriteImage(stream, pixels, true);
        return;
    }
    std::vector<uint8> coverage(size_t(pixels.width) * size_t(pixels.height));
    size_t i = 0;
    for (int32 y = 0; y < pixels.height; ++y) {
        const uint32* row = pixels.Row32(y);
        for (int32 x = 0; x < pixels.width; ++x)
            coverage[i++] = uint8(row[x] >> 24);
    }
    QRWriteImageMask(stream, coverage.data(), pixels.width, pixels.height);
}

bool VLReadClipboardDIB(const uint8* bytes, size_t size, TQRCountedPtr<TQROffscreen>& out)
{
    out.ReleaseAndClear();
    QRShim::BITMAPINFOHEADER header;
    if (!bytes || size < sizeof header)
        return false;
    std::memcpy(&header, bytes, sizeof header);
    const int32 depth = header.biBitCount;
    const int64 width = header.biWidth;
    const int64 height = std::abs(int64(header.biHeight));
    if (header.biSize < sizeof header || header.biSize > size || header.biPlanes != 1 ||
        header.biCompression != QRShim::BI_RGB || (depth != 8 && depth != 24 && depth != 32) || width < 1 ||
        height < 1 || height > kMaxDIBHeight || 4 * width * height > kQRImageMaxBytes)
        return false;
    const int64 entries = depth == 8 ? (header.biClrUsed ? int64(header.biClrUsed) : kTableEntries) : 0;
    if (entries > kTableEntries)
        return false;
    const int64 stride = (width * depth + 31) / 32 * 4;
    const int64 table = int64(header.biSize);
    const int64 start = table + 4 * entries;
    if (start + stride * height > int64(size))
        return false;

    TQRCountedPtr<TQROffscreen> picture;
    if (!NewPicture(int32(width), int32(height), picture))
        return false;
    if (depth == 8) {
        if (!DrawIndexed(header, bytes + table, int32(entries), bytes + start, *picture.Get(), int32(width), int32(height)))
            return false;
        out = std::move(picture);
        return true;
    }
    const TQRPixelMap* map = picture->GetPixelMap();
    const bool bottomUp = header.biHeight > 0;
    const int32 bytesPerPixel = depth / 8;
    for (int64 y = 0; y < height; ++y) {
        const uint8* source = bytes + start + stride * (bottomUp ? height - 1 - y : y);
        uint32* row = map->Row32(int32(y));
        for (int64 x = 0; x < width; ++x, source += bytesPerPixel) {
            const uint32 fourth = depth == 32 ? source[3] : 0xFFu;
            row[x] = fourth << 24 | uint32(source[2]) << 16 | uint32(source[1]) << 8 | source[0];
        }
    }
    out = std::move(picture);
    return true;
}
