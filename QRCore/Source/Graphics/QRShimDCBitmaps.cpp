/*
 * Creates 32-bit bitmaps from device-independent pixels, describes them and reads their rows back.
 * CreateDIBitmap makes an empty section and, if asked to fill it, draws the caller's bits through
 * a temporary memory context, so conversion is left to StretchDIBits. GetDIBits does no
 * conversion: its caller first asks for the header with null bits, then passes a matching one.
 */
#include "QRShimDCObjects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace QRShim {

HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage)
{
    if (!header || header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == -0x7FFFFFFF - 1)
        return nullptr;
    BITMAPINFO format = {};
    // The negative height stores the rows from the top down, at 32 bits whatever the given header
    // says.
    format.bmiHeader = {40, header->biWidth, -std::abs(header->biHeight), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HBITMAP bitmap = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, nullptr, nullptr, 0);
    if (!bitmap || !(init & CBM_INIT) || !bits || !info)
        return bitmap;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc ? SelectObject(dc, bitmap) : nullptr;
    int32 width = header->biWidth;
    int32 height = std::abs(header->biHeight);
    bool drawn = old && StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, bits, info, usage, SRCCOPY) > 0;
    // The bitmap must leave the context first, since DeleteObject refuses a selected one.
    if (old)
        SelectObject(dc, old);
    if (dc)
        DeleteDC(dc);
    if (!drawn) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

int32 GetObject(HGDIOBJ object, int32 size, void* out)
{
    const TShimBitmap* bitmap = FindBitmap(static_cast<HBITMAP>(object));
    if (!bitmap || !out || size < int32(sizeof(BITMAP)))
        return 0;
    const TQRPixelMap& map = bitmap->map;
    // The data pointer is the bitmap's own memory, not a copy.
    BITMAP description = {0, map.width, map.height, map.rowBytes, 1, WORD(map.pixelSize), map.data};
    std::memcpy(out, &description, sizeof description);
    return int32(sizeof description);
}

int32 GetDIBits(HDC, HBITMAP handle, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT)
{
    const TShimBitmap* bitmap = FindBitmap(handle);
    if (!bitmap || !info || !bitmap->map.valid || bitmap->map.depth != 32)
        return 0;
    const TQRPixelMap& map = bitmap->map;
    BITMAPINFOHEADER& header = info->bmiHeader;
    if (!bits) {
        header = {40, map.width, map.height, 1, 32, BI_RGB, DWORD(map.width) * DWORD(map.height) * 4, 0, 0, 0, 0};
        return map.height;
    }
    // Width, depth and compression must match exactly, as the rows are copied unchanged.
    if (header.biWidth != map.width || header.biBitCount != 32 || header.biCompression != BI_RGB
        || start >= UINT(map.height))
        return 0;
    const bool topDown = header.biHeight < 0;
    const int32 count = int32(std::min<UINT>(lines, UINT(map.height) - start));
    const size_t rowBytes = size_t(map.width) * 4;
    for (int32 i = 0; i < count; ++i) {
        int32 line = int32(start) + i;
        int32 y = topDown ? line : map.height - 1 - line;
        std::memcpy(static_cast<uint8*>(bits) + size_t(i) * rowBytes, map.Row(y), rowBytes);
    }
    return count;
}

} // namespace QRShim
