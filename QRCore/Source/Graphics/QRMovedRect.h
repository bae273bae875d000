// Moving rects by an origin without wrapping their edges round.
#pragma once

#include "QRRect.h"

#include <algorithm>
#include <limits>

// r moved by `by`, each edge held inside the 32-bit range: a rect that reaches the ends of the
// range (kQRHugeRect) still reaches them once moved, instead of turning inside out.
inline TQRRect QRMovedWithin32Bits(const TQRRect& r, const TQRPoint& by)
{
    const auto moved = [](int32 v, int32 d) {
        return int32(std::clamp<int64>(int64(v) + d, std::numeric_limits<int32>::min(),
                                       std::numeric_limits<int32>::max()));
    };
    return {moved(r.left, by.x), moved(r.top, by.y), moved(r.right, by.x), moved(r.bottom, by.y)};
}
