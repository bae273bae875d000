/*
 * Keeps a child rectangle in step with its parent when the parent is resized, using flags that
 * bind its left, right, top and bottom edges. The flags are read tag by tag from a token stream
 * and written back the same way. ResizeRect turns the two parent sizes into a width and a height
 * delta and treats both axes alike, while ApplyFixedEdges copies the unbound edges from another
 * rectangle.
 */
#include "GWEdgeBinding.h"

namespace {

constexpr TQRFourCC kTagLeft = 'SLft';
constexpr TQRFourCC kTagTop = 'STop';
constexpr TQRFourCC kTagRight = 'SRig';
constexpr TQRFourCC kTagBottom = 'SBot';

// One axis: the far edge follows the parent's far edge; with the near edge bound too the
// rect stretches, and a stretch past the near edge stops there.
void FollowAxis(int32& nearEdge, int32& farEdge, bool nearBound, bool farBound, int32 delta, int32* shortfall)
{
    // With the far edge unbound the rect stays put, whatever the near flag says.
    if (delta == 0 || !farBound)
        return;
    if (!nearBound) {
        nearEdge = QRWrapAdd(nearEdge, delta);
        farEdge = QRWrapAdd(farEdge, delta);
        return;
    }
    farEdge = QRWrapAdd(farEdge, delta);
    if (farEdge < nearEdge) {
        // With edges 10 and 30 and a delta of -25 the far edge lands at 5, so -5 is reported and
        // the edge stops at 10. The shortfall is written only here, so the caller must set it
        // beforehand.
        if (shortfall)
            *shortfall = QRWrapSub(farEdge, nearEdge);
        farEdge = nearEdge;
    }
}

} // namespace

void TGWEdgeBinding::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagLeft: fLeft = TokenReadBoolean(stream); break;
    case kTagTop: fTop = TokenReadBoolean(stream); break;
    case kTagRight: fRight = TokenReadBoolean(stream); break;
    case kTagBottom: fBottom = TokenReadBoolean(stream); break;
    default: TQRTokenHandler::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWEdgeBinding::WriteBody(TQRStream& stream)
{
    TokenWriteBoolean(stream, kTagLeft, fLeft);
    TokenWriteBoolean(stream, kTagRight, fRight);
    TokenWriteBoolean(stream, kTagTop, fTop);
    TokenWriteBoolean(stream, kTagBottom, fBottom);
}

void TGWEdgeBinding::ApplyFixedEdges(TQRRect& destination, const TQRRect& source) const
{
    if (!fLeft)
        destination.left = source.left;
    if (!fRight)
        destination.right = source.right;
    if (!fTop)
        destination.top = source.top;
    if (!fBottom)
        destination.bottom = source.bottom;
}

void TGWEdgeBinding::ResizeRect(TQRRect& rect, const TQRRect& oldParent, const TQRRect& newParent,
                                TGWShortfall* shortfall) const
{
    if (!IsAnyBound())
        return;
    int32 dw = QRWrapSub(newParent.Width(), oldParent.Width());
    int32 dh = QRWrapSub(newParent.Height(), oldParent.Height());
    FollowAxis(rect.left, rect.right, fLeft, fRight, dw, shortfall ? &shortfall->horizontal : nullptr);
    FollowAxis(rect.top, rect.bottom, fTop, fBottom, dh, shortfall ? &shortfall->vertical : nullptr);
}
