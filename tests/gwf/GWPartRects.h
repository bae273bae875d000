// A part's bounds in its parent and a windoid's frame on the screen, as values for assertions.
#pragma once

#include "GWLeafPart.h"
#include "GWWindoidPart.h"

namespace GWTest {

inline TQRRect BoundsOf(TGWLeafPart& part)
{
    TQRRect bounds;
    part.GetBoundsToParent(bounds);
    return bounds;
}

inline TQRRect FrameOf(TGWWindoidPart& windoid)
{
    TQRRect frame;
    windoid.GetFrameRect(frame);
    return frame;
}

} // namespace GWTest
