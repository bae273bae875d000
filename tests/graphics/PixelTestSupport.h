// Pixel maps over owned buffers, random content, and plain per-channel arithmetic for the
// reference versions the blitter tests compare against.
#pragma once

#include "QRPixelMap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace PixelTest {

// A map over its own buffer, top-down or bottom-up, with padding at the end of every row so
// that a transfer writing past its row shows up.
class TTestMap {
public:
    TTestMap(int32 width, int32 height, int32 depth = 32, bool topDown = true, int32 bytesPerPixel = 0)
    {
        const int32 bpp = bytesPerPixel ? bytesPerPixel : depth / 8;
        const int32 rowBytes = width * bpp + 12;
        fBuffer.assign(size_t(rowBytes) * size_t(std::max(height, 0)) + 16, 0xA5);
        map.Set(fBuffer.data() + 8, rowBytes, width, topDown ? height : -height, depth, bpp * 8,
                bpp, topDown, depth == 8 ? kQRPixelFormatCoverage : kQRPixelFormatPlain);
    }
    TTestMap(const TTestMap& other) : fBuffer(other.fBuffer), map(other.map)
    {
        map.data = fBuffer.data() + 8;
    }
    TTestMap& operator=(const TTestMap& other)
    {
        fBuffer = other.fBuffer;
        map = other.map;
        map.data = fBuffer.data() + 8;
        return *this;
    }

    int32 Width() const { return map.width; }
    int32 Height() const { return map.height; }

    uint32 Get(int32 x, int32 y) const
    {
        const uint8* p = map.PixelAddress(x, y);
        switch (map.depth) {
        case 32: {
            uint32 v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case 16: {
            uint16 v;
            std::memcpy(&v, p, 2);
            return v;
        }
        default:
            return *p;
        }
    }
    void Put(int32 x, int32 y, uint32 v)
    {
        uint8* p = map.PixelAddress(x, y);
        switch (map.depth) {
        case 32:
            std::memcpy(p, &v, 4);
            break;
        case 16: {
            const uint16 h = uint16(v);
            std::memcpy(p, &h, 2);
            break;
        }
        default:
            *p = uint8(v);
        }
    }
    template <class F>
    void Each(F f)
    {
        for (int32 y = 0; y < Height(); ++y)
            for (int32 x = 0; x < Width(); ++x)
                Put(x, y, f(x, y));
    }
    void Randomize(std::mt19937& random)
    {
        Each([&](int32, int32) { return uint32(random()); });
    }
    // The padding bytes still hold the fill pattern.
    bool PaddingIntact() const
    {
        const int32 used = map.width * map.bytesPerPixel;
        for (int32 r = 0; r < map.height; ++r)
            for (int32 i = used; i < map.rowBytes; ++i)
                if (fBuffer[8 + size_t(r) * size_t(map.rowBytes) + size_t(i)] != 0xA5)
                    return false;
        for (size_t i = 0; i < 8; ++i)
            if (fBuffer[i] != 0xA5 || fBuffer[fBuffer.size() - 1 - i] != 0xA5)
                return false;
        return true;
    }

private:
    std::vector<uint8> fBuffer;

public:
    TQRPixelMap map;
};

// Where two maps first differ in logical order, or "" when they are equal.
inline std::string FirstDifference(const TTestMap& a, const TTestMap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return "sizes differ";
    for (int32 y = 0; y < a.Height(); ++y)
        for (int32 x = 0; x < a.Width(); ++x)
            if (a.Get(x, y) != b.Get(x, y)) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): %08X vs %08X", x, y, a.Get(x, y), b.Get(x, y));
                return text;
            }
    return "";
}

inline int32 Channel(uint32 p, int c) { return int32((p >> (8 * c)) & 0xFF); }

template <class F>
uint32 EachChannel(F f)
{
    uint32 r = 0;
    for (int c = 0; c < 4; ++c)
        r |= uint32(f(c) & 0xFF) << (8 * c);
    return r;
}

// p + ((q - p) * w) >> 8 per channel, the shift rounding toward minus infinity.
inline uint32 RefBlend(uint32 p, uint32 q, int32 w)
{
    return EachChannel([&](int c) { return Channel(p, c) + ((Channel(q, c) - Channel(p, c)) * w >> 8); });
}

// p + (q - p) * w / 256 per channel, truncating toward zero.
inline uint32 RefBlendTruncated(uint32 p, uint32 q, int32 w)
{
    return EachChannel([&](int c) { return Channel(p, c) + (Channel(q, c) - Channel(p, c)) * w / 256; });
}

// The blend of operations that replace p by q once the weight reaches 255.
inline uint32 RefBlendOrReplace(uint32 p, uint32 q, int32 w)
{
    return w <= 0 ? p : w >= 255 ? q : RefBlend(p, q, w);
}

inline int64 W(const TQRRect& r) { return int64(r.right) - r.left; }
inline int64 H(const TQRRect& r) { return int64(r.bottom) - r.top; }

inline TQRRect RandomRect(std::mt19937& random, int32 width, int32 height, int32 margin = 0)
{
    std::uniform_int_distribution<int32> x(-margin, width + margin), y(-margin, height + margin);
    int32 l = x(random), r = x(random), t = y(random), b = y(random);
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    return {l, t, r + 1, b + 1};
}

inline TTestMap RandomMap(std::mt19937& random, int32 w, int32 h, int32 depth = 32, bool topDown = true)
{
    TTestMap m(w, h, depth, topDown);
    m.Randomize(random);
    return m;
}

// A coverage map with runs, so that packing gives both kinds of packet.
inline TTestMap RandomCoverage(std::mt19937& random, int32 w, int32 h, bool topDown = true)
{
    TTestMap m(w, h, 8, topDown);
    uint32 value = 0;
    m.Each([&](int32, int32) {
        if (random() % 4 == 0)
            value = random() % 3 == 0 ? (random() % 2) * 255 : random() & 0xFF;
        return value;
    });
    return m;
}

} // namespace PixelTest
