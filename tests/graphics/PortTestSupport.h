// Offscreens with a port on them, for the port tests.
#pragma once

#include "QRGraphicsPort.h"
#include "QROffscreen.h"
#include "QRSoftPort.h"
#include "ShimTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PortTest {

// Also the default background, against which Changed() compares.
constexpr uint32 kWhitePixel = 0xFFFFFFFF;

enum class TPortKind { kSoft, kGraphics };

// A top-down 32-bit offscreen filled with one pixel value, and a port drawing into it.
class TTarget {
public:
    // The fill needs only the offscreen, so it is done before the port exists and no port setting
    // can affect it.
    TTarget(int32 width, int32 height, TPortKind kind = TPortKind::kSoft, TQRPoint origin = {0, 0},
            uint32 background = kWhitePixel)
        : offscreen(QRNewOffscreen(width, height, 32, origin.x, origin.y, true, true)), fBackground(background)
    {
        Fill(background);
        if (kind == TPortKind::kSoft)
            QRNewSoftPort(*offscreen, port);
        else
            QRNewOffscreenPort(*offscreen, port);
    }
    // The destructor releases both the port and the offscreen, so a copy would release them a
    // second time.
    TTarget(const TTarget&) = delete;
    TTarget& operator=(const TTarget&) = delete;
    ~TTarget()
    {
        // The port draws into the offscreen's pixels, so it has to go first.
        port.ReleaseAndClear();
        offscreen->Release();
    }

    TQRPort* operator->() const { return port.Get(); }
    TQRPort& Port() const { return *port.Get(); }
    const TQRPixelMap& Map() const { return *offscreen->GetPixelMap(); }
    int32 Width() const { return Map().width; }
    int32 Height() const { return Map().height; }
    // x is a plain index into the row and nothing here checks the range; callers keep within
    // Width() and Height().
    uint32 At(int32 x, int32 y) const { return Map().Row32(y)[x]; }
    void Put(int32 x, int32 y, uint32 v) const { Map().Row32(y)[x] = v; }
    void Fill(uint32 v) const
    {
        for (int32 y = 0; y < Height(); ++y)
            for (int32 x = 0; x < Width(); ++x)
                Put(x, y, v);
    }
    // Compares with the constructor's background, even after a Fill() with another value. Drawing
    // in the background colour itself doesn't count as a change.
    bool Changed(int32 x, int32 y) const { return At(x, y) != fBackground; }
    int32 CountChanged() const
    {
        int32 n = 0;
        for (int32 y = 0; y < Height(); ++y)
            for (int32 x = 0; x < Width(); ++x)
                n += Changed(x, y) ? 1 : 0;
        return n;
    }
    // True when every changed pixel lies inside the rect.
    bool ChangesInside(const TQRRect& r) const
    {
        // A target nothing was drawn on passes too, so a test that expects drawing should also
        // look at CountChanged().
        for (int32 y = 0; y < Height(); ++y)
            for (int32 x = 0; x < Width(); ++x)
                if (Changed(x, y) && !r.Contains({x, y}))
                    return false;
        return true;
    }
    // Each row ends in a newline, the last one included: an untouched 3 x 2 target gives
    // "...\n...\n".
    std::string Picture() const
    {
        std::string s;
        for (int32 y = 0; y < Height(); ++y) {
            for (int32 x = 0; x < Width(); ++x)
                s += Changed(x, y) ? '#' : '.';
            s += '\n';
        }
        return s;
    }
    // Row by row from the top, so pixel (x, y) is at index y * Width() + x.
    std::vector<uint32> Pixels() const
    {
        std::vector<uint32> out;
        for (int32 y = 0; y < Height(); ++y)
            for (int32 x = 0; x < Width(); ++x)
                out.push_back(At(x, y));
        return out;
    }

    TQROffscreen* offscreen;
    TQRPortPtr port;

private:
    uint32 fBackground;
};

using ShimTest::Rows;

// The rects are united, so overlapping ones count once and an empty list gives a default region.
inline TQRRegion RegionOf(std::initializer_list<TQRRect> rects)
{
    TQRRegion region;
    for (const TQRRect& r : rects)
        region.UnionRect(r);
    return region;
}

} // namespace PortTest
