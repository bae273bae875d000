#include "GWFramePart.h"

#include "QRCountedPtrHelper.h"
#include "QRPort.h"

#include <algorithm>

namespace {

constexpr TQRFourCC kTagWidth = 'fWid';
constexpr TQRFourCC kTagEdges = 'fKin';

} // namespace

TGWFramePart::TGWFramePart()
{
    SetPErB(false);
    SetRegionMode(kGWRegionNone);
    SetMInv(true);
}

void TGWFramePart::Create(TQRCountedPtr<TGWFramePart>& out)
{
    QRNewCounted<TGWFramePart>(out);
}

const char* TGWFramePart::GetClassName() const
{
    return kGWFramePartClassName;
}

void TGWFramePart::Draw(TQRPort& port, const TQRRect&)
{
    if (fEdges == 0)
        return;
    // A width from a hand-edited file below 1 draws as 1.
    const int32 width = std::max<int32>(fWidth, 1);
    TQRPenState pen(port);
    port.SetPen(kQRPenModeCopy, kQRPenSolid, width, fColor);
    TQRRect bounds;
    GetBounds(bounds);
    if (fEdges == kGWFrameAll) {
        port.FrameRect(bounds);
        return;
    }
    // Each edge on its own, in the order left, bottom, right, top. Lines stop short of their
    // end point; a wider pen hangs right of and below its line, so the far edges are pulled
    // in by the width.
    const int32 right = bounds.right - width, bottom = bounds.bottom - width;
    const struct {
        int16 edge;
        TQRRect line;
    } edges[] = {{kGWFrameLeft, {bounds.left, bounds.top, bounds.left, bounds.bottom}},
                 {kGWFrameBottom, {bounds.left, bottom, bounds.right, bottom}},
                 {kGWFrameRight, {right, bounds.top, right, bounds.bottom}},
                 {kGWFrameTop, {bounds.left, bounds.top, bounds.right, bounds.top}}};
    for (const auto& e : edges)
        if (fEdges & e.edge)
            port.DrawLine(e.line.left, e.line.top, e.line.right, e.line.bottom);
}

void TGWFramePart::SetColor(const TQRRGB48& color)
{
    fColor = color;
    Invalidate();
}

void TGWFramePart::SetWidth(int16 width)
{
    fWidth = width;
    Invalidate();
}

void TGWFramePart::SetEdges(int16 edges)
{
    fEdges = edges;
    Invalidate();
}

void TGWFramePart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagWidth: fWidth = TokenReadShort(stream); break;
    case kTagEdges: fEdges = TokenReadShort(stream); break;
    default: TGWNodePart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWFramePart::WriteBody(TQRStream& stream)
{
    TGWNodePart::WriteBody(stream);
    if (fWidth != 1)
        TokenWriteShort(stream, kTagWidth, fWidth);
    if (fEdges != kGWFrameAll)
        TokenWriteShort(stream, kTagEdges, fEdges);
}
