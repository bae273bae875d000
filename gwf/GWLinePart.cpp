/*
 * Draws one straight rule inside its bounds, either etched or as a solid pen line, and keeps the
 * rule's colour in a tagged stream. No direction is stored: Draw works it out from the shape of
 * the bounds each time.
 */
#include "GWLinePart.h"

#include "QRBevels.h"
#include "QRColorRecord.h"
#include "QRCountedPtrHelper.h"
#include "QRPort.h"

namespace {

constexpr TQRFourCC kTagColor = 'Colr';

} // namespace

void TGWLinePart::Create(TQRCountedPtr<TGWLinePart>& out)
{
    QRNewCounted<TGWLinePart>(out);
}

const char* TGWLinePart::GetClassName() const
{
    return kGWLinePartClassName;
}

void TGWLinePart::Draw(TQRPort& port, const TQRRect&)
{
    TQRRect b;
    GetBounds(b);
    if (b.IsEmpty())
        return;
    // Lines stop short of their end point: they end at the bounds' edge.
    TQRPoint from, to;
    // Bounds 3 wide and 40 high give a vertical rule at left + 1. A square is not narrower than it
    // is high, so it gets a horizontal one.
    if (b.Width() < b.Height()) {
        const int32 x = b.left + b.Width() / 2;
        from = {x, b.top};
        to = {x, b.bottom};
    } else {
        const int32 y = b.top + b.Height() / 2;
        from = {b.left, y};
        to = {b.right, y};
    }
    if (GetPartInfo().embossed) {
        QRDrawEtchedLine(port, from, to, fColor);
        return;
    }
    TQRPenState pen(port);
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, fColor);
    port.DrawLine(from.x, from.y, to.x, to.y);
}

void TGWLinePart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    if (tag == kTagColor)
        TokenReadColor(stream, fColor);
    else
        TGWLeafPart::ReadTag(tag, stream);
}

void TGWLinePart::WriteBody(TQRStream& stream)
{
    TGWLeafPart::WriteBody(stream);
    TokenWriteColor(stream, kTagColor, fColor);
}
