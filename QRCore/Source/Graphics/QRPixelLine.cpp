#include "QRPixelLine.h"

#include "QRPixelBlend.h"

#include <algorithm>
#include <cstdlib>

using namespace QRPixelBlend;

namespace {

struct TPoint64 {
    int64 x;
    int64 y;
};

// Writes pixels inside an inclusive clip, weighting each new value by the opacity.
class TPlotter {
public:
    TPlotter(const TQRPixelMap& map, const TQRRect& clip, uint32 opacity)
        : fMap(map), fClip(clip), fOpacity(opacity)
    {
    }
    bool Inside(int64 x, int64 y) const
    {
        return x >= fClip.left && x <= fClip.right && y >= fClip.top && y <= fClip.bottom;
    }
    uint32* At(int64 x, int64 y) const { return Inside(x, y) ? fMap.Row32(int32(y)) + x : nullptr; }
    void Put(uint32* p, uint32 value) const
    {
        if (p)
            *p = fOpacity >= 255 ? value : BlendTruncated(*p, value, fOpacity);
    }
    void Plot(int64 x, int64 y, uint32 value) const { Put(At(x, y), value); }

    // From a up to, not including, b along one row or column, clamped to the clip.
    void Run(TPoint64 a, TPoint64 b, uint32 color) const
    {
        const bool across = a.y == b.y;
        const int64 from = across ? a.x : a.y;
        const int64 to = across ? b.x : b.y;
        const int64 fixed = across ? a.y : a.x;
        if (from == to || (across ? fixed < fClip.top || fixed > fClip.bottom
                                  : fixed < fClip.left || fixed > fClip.right))
            return;
        const int64 low = std::max<int64>(from < to ? from : to + 1, across ? fClip.left : fClip.top);
        const int64 high = std::min<int64>(from < to ? to - 1 : from, across ? fClip.right : fClip.bottom);
        if (low > high)
            return;
        // Every pixel of the run lies in the clip: written straight, a row at a time or down
        // the column.
        if (across) {
            uint32* row = fMap.Row32(int32(fixed));
            if (fOpacity >= 255) {
                std::fill(row + low, row + high + 1, color);
                return;
            }
            for (int64 i = low; i <= high; ++i)
                row[i] = BlendTruncated(row[i], color, fOpacity);
            return;
        }
        // Down the column a row's bytes at a time, upward in memory for a bottom-up map.
        const ptrdiff_t stride = fMap.topDown ? ptrdiff_t(fMap.rowBytes) : -ptrdiff_t(fMap.rowBytes);
        uint8* at = reinterpret_cast<uint8*>(fMap.Row32(int32(low)) + fixed);
        if (fOpacity >= 255) {
            for (int64 i = low; i <= high; ++i, at += stride)
                *reinterpret_cast<uint32*>(at) = color;
            return;
        }
        for (int64 i = low; i <= high; ++i, at += stride) {
            auto* p = reinterpret_cast<uint32*>(at);
            *p = BlendTruncated(*p, color, fOpacity);
        }
    }

private:
    const TQRPixelMap& fMap;
    TQRRect fClip;
    uint32 fOpacity;
};

} // namespace

bool QRDrawPixelLine(TQRPixelMap& map, TQRPoint p1, TQRPoint p2, uint32 color, const TQRRect* clip,
                     int32 opacity)
{
    if (!map.valid || !map.data || map.depth != 32 || map.bytesPerPixel != 4 || map.width < 0 ||
        map.height < 0 || int64(map.rowBytes) < int64(map.width) * 4)
        return false;
    TQRRect c = {0, 0, map.width - 1, map.height - 1};
    if (clip)
        c = {std::max(c.left, clip->left), std::max(c.top, clip->top),
             std::min(c.right, clip->right), std::min(c.bottom, clip->bottom)};
    const uint32 o = uint32(std::clamp(opacity, 0, 255));
    if (c.left > c.right || c.top > c.bottom || o == 0)
        return true;
    const TPlotter plot(map, c, o);

    const TPoint64 a = {p1.x, p1.y};
    const TPoint64 b = {p2.x, p2.y};
    if (a.x == b.x || a.y == b.y) {
        plot.Run(a, b, color);
        return true;
    }

    // Sloped lines are stepped from their own ends whatever the clip, which only masks the
    // writes: a line drawn in clip pieces is the same as the line drawn whole.
    const TPoint64 start = a.y < b.y ? a : b;
    const TPoint64 end = a.y < b.y ? b : a;
    const int64 dy = end.y - start.y;
    const int64 dx = end.x - start.x;
    const int64 adx = std::abs(dx);
    const int64 sx = dx < 0 ? -1 : 1;
    const bool xMajor = adx > dy;
    // The steps whose major coordinate lies in the clip, within [first, last].
    const auto steps = [&](int64 first, int64 last, int64& from, int64& to) {
        const int64 low = xMajor ? c.left : c.top, high = xMajor ? c.right : c.bottom;
        const int64 origin = xMajor ? start.x : start.y;
        const int64 direction = xMajor ? sx : 1;
        from = std::max(first, direction > 0 ? low - origin : origin - high);
        to = std::min(last, direction > 0 ? high - origin : origin - low);
    };
    int64 from, to;
    if (adx == dy) {
        steps(0, dy - 1, from, to);
        for (int64 i = from; i <= to; ++i)
            plot.Plot(start.x + i * sx, start.y + i, color);
        return true;
    }

    plot.Plot(start.x, start.y, color);
    plot.Plot(end.x, end.y, color);
    // The minor coordinate advances in 16.16; its fraction splits full coverage between the
    // pixel on the line's near side and its neighbour, before the opacity weights both.
    const int64 count = xMajor ? adx : dy;
    const int64 slope = ((xMajor ? dy : adx) << 16) / count;
    steps(1, count - 1, from, to);
    for (int64 i = from; i <= to; ++i) {
        const int64 minor = i * slope;
        const uint32 t = ((uint32(minor >> 8) & 0xFF) * 255) >> 8;
        const int64 x = xMajor ? start.x + i * sx : start.x + (minor >> 16) * sx;
        const int64 y = xMajor ? start.y + (minor >> 16) : start.y + i;
        uint32* near = plot.At(x, y);
        uint32* far = xMajor ? plot.At(x, y + 1) : plot.At(x + sx, y);
        if (near)
            plot.Put(near, Blend(color, *near, t));
        if (far)
            plot.Put(far, Blend(*far, color, t));
    }
    return true;
}
