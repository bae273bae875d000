// Memory device contexts over small 32-bit bitmaps, and pixel pictures to compare them with.
#pragma once

#include "QRShimDC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ShimTest {

using namespace QRShim;

// A memory context with a zero-filled DIB section selected; everything is freed on
// destruction.
class TMemoryDC {
public:
    TMemoryDC(int32 width, int32 height, bool topDown = true, int32 depth = 32)
    {
        std::vector<uint8> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
        info->bmiHeader = {40, width, topDown ? -height : height, 1, WORD(depth), BI_RGB, 0, 0, 0, 0, 0};
        for (int32 i = 0; i < 256; ++i)
            info->bmiColors[i] = {BYTE(255 - i), BYTE(255 - i), BYTE(255 - i), 0};
        dc = CreateCompatibleDC(nullptr);
        void* pixels = nullptr;
        bitmap = CreateDIBSection(dc, info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<uint8*>(pixels);
        previous = SelectObject(dc, bitmap);
    }
    TMemoryDC(const TMemoryDC&) = delete;
    TMemoryDC& operator=(const TMemoryDC&) = delete;
    ~TMemoryDC()
    {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }

    const TQRPixelMap& Map() const { return *SurfaceOf(dc); }
    uint32 At(int32 x, int32 y) const { return Map().Row32(y)[x]; }
    void Put(int32 x, int32 y, uint32 v) { Map().Row32(y)[x] = v; }
    void Fill(uint32 v)
    {
        for (int32 y = 0; y < Map().height; ++y)
            for (int32 x = 0; x < Map().width; ++x)
                Put(x, y, v);
    }
    std::vector<uint32> Pixels() const
    {
        std::vector<uint32> out;
        for (int32 y = 0; y < Map().height; ++y)
            for (int32 x = 0; x < Map().width; ++x)
                out.push_back(At(x, y));
        return out;
    }
    // One character per pixel: '.' for the background, '#' for anything else.
    std::string Picture(uint32 background = 0) const
    {
        std::string s;
        for (int32 y = 0; y < Map().height; ++y) {
            for (int32 x = 0; x < Map().width; ++x)
                s += At(x, y) == background ? '.' : '#';
            s += '\n';
        }
        return s;
    }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint8* bits = nullptr;
};

// Rows joined with newlines, for comparing with Picture.
inline std::string Rows(std::initializer_list<const char*> rows)
{
    std::string s;
    for (const char* r : rows) {
        s += r;
        s += '\n';
    }
    return s;
}

} // namespace ShimTest
