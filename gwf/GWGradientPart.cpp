#include "GWGradientPart.h"

#include "QRCountedPtrHelper.h"
#include "QRGradient.h"
#include "QRPort.h"
#include "QRUIImage.h"

#include <cmath>

namespace {

constexpr TQRFourCC kTagStartColor = 'SrtF';
constexpr TQRFourCC kTagEndColor = 'EndF';
constexpr TQRFourCC kTagStartTransparency = 'SrtT';
constexpr TQRFourCC kTagEndTransparency = 'EndT';
constexpr TQRFourCC kTagVertical = 'Vert';

int64 FloorDiv(int64 a, int64 b) noexcept
{
    const int64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// One tile cell for the port's blit: the tile's pixels, the colour and the ramp.
struct TBlendRecord : TQRBlitterRecord {
    const TQRPixelMap* tile = nullptr;
    uint32 color = 0;
    float startTransparency = 0;
    float endTransparency = 0;
    int32 height = 0;
    // The cell's top, from the part's top.
    int32 cellTop = 0;
};

void BlendPiece(TQRBlitter& blitter, TQRBlitterRecord& base)
{
    auto& record = static_cast<TBlendRecord&>(base);
    const TQRRect& piece = *record.piece;
    const TQRRect& cell = *record.destination;
    const int32 top = record.cellTop + (piece.top - cell.top);
    const int32 bottom = record.cellTop + (piece.bottom - cell.top);
    blitter.BlendColorRamp(*record.map, piece, *record.tile, {piece.left - cell.left, piece.top - cell.top},
                           GWGradientRampWeight(record.startTransparency, record.endTransparency, top, record.height),
                           GWGradientRampWeight(record.startTransparency, record.endTransparency, bottom, record.height),
                           record.color);
}

} // namespace

int32 GWGradientRampWeight(float startTransparency, float endTransparency, int32 y, int32 height)
{
    const double start = QRClampTransparency(startTransparency);
    const double end = QRClampTransparency(endTransparency);
    return int32(std::trunc((start + (end - start) * double(y) / double(height)) * 256.0));
}

void TGWGradientPart::Create(TQRCountedPtr<TGWGradientPart>& out)
{
    QRNewCounted<TGWGradientPart>(out);
    out->fEnd = {{0xFFFF, 0xFFFF, 0xFFFF}, 0};
}

const char* TGWGradientPart::GetClassName() const
{
    return kGWGradientPartClassName;
}

bool TGWGradientPart::BlendsTiles(TQRPort& port)
{
    if (!fVertical || !IsTiled())
        return false;
    TQRUIImage* image = GetImageRef().GetImage();
    const TQRPixelMap* tile = image ? image->GetPixelMap() : nullptr;
    TQRPixelMap* target = nullptr;
    port.GetPixelMap(target);
    return tile && tile->depth == 32 && target && target->depth == 32;
}

void TGWGradientPart::Draw(TQRPort& port, const TQRRect& area)
{
    if (BlendsTiles(port)) {
        DrawBlendedTiles(port, area, *GetImageRef().GetImage()->GetPixelMap());
        return;
    }
    TGWNodePart::Draw(port, area);
    TQRRect bounds;
    GetBounds(bounds);
    QRPaintGradient(port, area, bounds, fStart.Resolve(), fEnd.Resolve(), fStartTransparency, fEndTransparency,
                    fVertical);
}

void TGWGradientPart::DrawBlendedTiles(TQRPort& port, const TQRRect& area, const TQRPixelMap& tile)
{
    TQRRect bounds;
    GetBounds(bounds);
    if (bounds.Height() <= 0 || tile.width <= 0 || tile.height <= 0)
        return;
    TBlendRecord record;
    record.tile = &tile;
    record.color = QRPixelOfRGB48(fStart.Resolve(), 0);
    record.startTransparency = fStartTransparency;
    record.endTransparency = fEndTransparency;
    record.height = bounds.Height();
    TQRBlitter blitter;
    const int64 w = tile.width, h = tile.height;
    const int64 firstColumn = FloorDiv(int64(area.left) - bounds.left, w);
    const int64 lastColumn = FloorDiv(int64(area.right) - bounds.left, w);
    const int64 firstRow = FloorDiv(int64(area.top) - bounds.top, h);
    const int64 lastRow = FloorDiv(int64(area.bottom) - bounds.top, h);
    for (int64 row = firstRow; row <= lastRow; ++row) {
        for (int64 column = firstColumn; column <= lastColumn; ++column) {
            const int32 left = int32(bounds.left + column * w), top = int32(bounds.top + row * h);
            const TQRRect cell = {left, top, int32(left + w), int32(top + h)};
            TQRRect clip = cell;
            if (!clip.Intersect(area))
                continue;
            record.cellTop = int32(row * h);
            port.ApplyBlitter(blitter, clip, cell, &BlendPiece, record);
        }
    }
}

void TGWGradientPart::SetGradient(const TQRIndexedColor& start, const TQRIndexedColor& end, float startTransparency,
                                  float endTransparency, bool vertical)
{
    fStart = start;
    fEnd = end;
    fStartTransparency = startTransparency;
    fEndTransparency = endTransparency;
    fVertical = vertical;
    Invalidate();
}

void TGWGradientPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagStartColor: TokenReadIndexedColor(stream, fStart); return;
    case kTagEndColor: TokenReadIndexedColor(stream, fEnd); return;
    case kTagStartTransparency: fStartTransparency = TokenReadFloat(stream); break;
    case kTagEndTransparency: fEndTransparency = TokenReadFloat(stream); break;
    case kTagVertical: fVertical = TokenReadBoolean(stream); break;
    default: TGWNodePart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWGradientPart::WriteBody(TQRStream& stream)
{
    TGWNodePart::WriteBody(stream);
    TokenWriteIndexedColor(stream, kTagStartColor, fStart);
    TokenWriteIndexedColor(stream, kTagEndColor, fEnd);
    TokenWriteFloat(stream, kTagStartTransparency, fStartTransparency);
    TokenWriteFloat(stream, kTagEndTransparency, fEndTransparency);
    TokenWriteBoolean(stream, kTagVertical, fVertical);
}
