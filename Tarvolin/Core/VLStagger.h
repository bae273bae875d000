// Where the program's windows open: each at the stagger point, the next one a step further
// down and right, and a new column from the top once a window would leave its monitor or the
// point comes near the layer's right edge. A window that would open under what is open docked at
// the layer's left side opens beside it instead.
#pragma once

#include "QRRect.h"
#include "QRTypes.h"

class TGWWindoidPart;

class TVLStagger {
public:
    // The first point, the left edge of the first new column, and how far before the layer's
    // right edge a new column starts and the columns start again from the left.
    constexpr TVLStagger(TQRPoint start, int32 baseStart, int32 columnMargin, int32 baseMargin) noexcept
        : fStart(start), fBaseStart(baseStart), fColumnMargin(columnMargin), fBaseMargin(baseMargin),
          fPoint(start), fBase(baseStart)
    {
    }

    // The window at the point, shown when there is a layer window; the point moves on for the
    // next window.
    void Place(TGWWindoidPart& window);
    // Back to the first point and column.
    void Reset() noexcept;
    TQRPoint GetPoint() const noexcept { return fPoint; }

private:
    void StartColumn() noexcept;

    TQRPoint fStart;
    int32 fBaseStart;
    int32 fColumnMargin;
    int32 fBaseMargin;
    TQRPoint fPoint;
    int32 fBase;
};
