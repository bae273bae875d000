// Which edges of a part follow its parent when the parent is resized: a bound edge keeps its
// distance to the same edge of the parent. Written as the 'Cnst' block of a part's info.
#pragma once

#include "QRRect.h"
#include "QRToken.h"

constexpr TQRFourCC kGWTagEdgeBinding = 'Cnst';

// How far a stretch was cut short, per axis; negative or 0.
struct TGWShortfall {
    int32 horizontal = 0;
    int32 vertical = 0;
};

class TGWEdgeBinding : public TQRTokenHandler {
public:
    TGWEdgeBinding() = default;
    TGWEdgeBinding(bool left, bool top, bool right, bool bottom)
        : fLeft(left), fTop(top), fRight(right), fBottom(bottom)
    {
    }

    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // All four edges, left, right, top, bottom.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagEdgeBinding; }

    // Every edge that is not bound is copied from source into destination: called with the
    // current rect as destination and a proposed new rect as source, the bound edges stay.
    virtual void ApplyFixedEdges(TQRRect& destination, const TQRRect& source) const;
    // Moves or stretches the rect by the change of the parent's size. A stretch that would
    // turn the rect inside out stops at zero size and records the (negative) rest in the
    // shortfall, when one is given.
    virtual void ResizeRect(TQRRect& rect, const TQRRect& oldParent, const TQRRect& newParent,
                            TGWShortfall* shortfall) const;

    bool IsAnyBound() const noexcept { return fLeft || fTop || fRight || fBottom; }
    bool operator==(const TGWEdgeBinding& other) const noexcept
    {
        return fLeft == other.fLeft && fTop == other.fTop && fRight == other.fRight && fBottom == other.fBottom;
    }

    bool fLeft = false;
    bool fTop = false;
    bool fRight = false;
    bool fBottom = false;
};
