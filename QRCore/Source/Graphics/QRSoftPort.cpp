/*
 * Draws lines, rectangles, curved shapes, polygons and text into an offscreen's pixel map. Callers
 * give local coordinates; adding fOrigin turns them into pixel-map coordinates, while clips come
 * in coordinates that lie fDeviceOffset away from the pixel map. Drawing then runs once per
 * rectangle of the clip through ForEachPiece, except that text collects the pieces first and
 * slanted lines the pixel line can't draw go to a second port on the same offscreen. Pen, opacity,
 * blend kind and font are state that later calls read, and the pen's kind also decides how fills
 * and text blend.
 */
#include "QRSoftPort.h"

#include "QRArcGeometry.h"
#include "QRClipRegionShelf.h"
#include "QRComposite.h"
#include "QRCountedPtrHelper.h"
#include "QRGlyphCache.h"
#include "QRGraphicsPort.h"
#include "QRMovedRect.h"
#include "QROffscreen.h"
#include "QRPath.h"
#include "QRPathDrawing.h"
#include "QRPixelLine.h"
#include "QRPolygon.h"
#include "QRScanConverter.h"
#include "QRTextRun.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Shapes whose pixel-map coordinates leave this range would wrap in 16.16.
constexpr int64 kShapeLimit = 32767;
// The widest pen, which 16.16 stroke widths hold.
constexpr int32 kMaxPenWidth = 0x7FFF;
// Square caps and miter joins under the default limit, so corners bevel.
constexpr uint8 kStrokeStyle = TQRPath::kCapSquare | TQRPath::kJoinMiter;

// Pen kind 3 on fills: the alpha byte accumulates the opacity carried in the colour's alpha,
// the colour channels stay.
uint32 AccumulateAlpha(uint32 color, uint32 pixel)
{
    // The sum stops at 255 because a carry would be shifted out: 0xC0 + 0x60 is 0x120, which would
    // leave an alpha of only 0x20.
    const uint32 alpha = std::min<uint32>(255, (pixel >> 24) + (color >> 24));
    return alpha << 24 | (pixel & kQRColorMask);
}

// Does the same sum as AccumulateAlpha, with alpha already shifted down to 0..255. Rows and
// columns are indexed unchecked, so the area must lie inside the map; FillPixels cuts it to the
// map's bounds first.
void AccumulateAlphaIn(TQRPixelMap& map, const TQRRect& area, uint32 alpha)
{
    for (int32 y = area.top; y < area.bottom; ++y) {
        uint32* row = map.Row32(y);
        for (int32 x = area.left; x < area.right; ++x)
            row[x] = std::min<uint32>(255, (row[x] >> 24) + alpha) << 24 | (row[x] & kQRColorMask);
    }
}

bool WithinShapeLimit(const TQRRect& r)
{
    // Widened to 64 bits before abs, since the lowest int32 has no positive counterpart in 32
    // bits.
    return std::max({std::abs(int64(r.left)), std::abs(int64(r.top)), std::abs(int64(r.right)),
                     std::abs(int64(r.bottom))}) <= kShapeLimit;
}

// Pixel centres: (v << 16) + 0x8000; an empty rect gives the inverted bounds.
TQRFixedRect FixedRectOf(const TQRRect& r)
{
    if (r.IsEmpty())
        return {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF - 1, -0x7FFFFFFF - 1};
    // The shift is done unsigned so that negative coordinates shift cleanly: 3 becomes 0x00038000,
    // which is 3.5, and -1 becomes 0xFFFF8000, which is -0.5. Coordinates beyond 16 bits lose
    // their top bits here, so callers check WithinShapeLimit or clamp the rectangle beforehand.
    const auto centre = [](int32 v) { return TQRFixed(int32(uint32(v) << 16) + 0x8000); };
    return {centre(r.left), centre(r.top), centre(r.right), centre(r.bottom)};
}

// The edge callback DrawOval hands to QRRenderEdges. The untyped pointer must be a TQRFixedRect
// that lives until the rendering returns.
void AddOvalEdges(TQREdgeSink& sink, const TQRFixedMatrix& matrix, const TQRRect& window, void* rect)
{
    QRAddOvalEdges(sink, *static_cast<const TQRFixedRect*>(rect), matrix, window);
}

// The colour and opacity of the path's fill, or of its stroke with the pen's width and style.
void SetPaint(TQRPath& path, bool stroke, const TQRRGB48& color, float opacity, int32 penWidth)
{
    // Opacity travels apart from the colour, whose own alpha is set to 0xFF below, so it is not
    // applied twice.
    const TQRFixed fixedOpacity = QRFloatToFixed(std::clamp(opacity, 0.0f, 1.0f));
    if (stroke) {
        path.strokeColor = QRPixelOfRGB48(color, 0xFF);
        path.strokeOpacity = fixedOpacity;
        // Fits because SetPen holds the width to 0x7FFF, which gives at most 0x7FFF0000.
        path.strokeWidth = TQRFixed(penWidth) << 16;
        path.lineStyle = kStrokeStyle;
    } else {
        path.fillColor = QRPixelOfRGB48(color, 0xFF);
        path.fillOpacity = fixedOpacity;
    }
}

TQRPoint Moved(const TQRPoint& p, const TQRPoint& by) { return {QRWrapAdd(p.x, by.x), QRWrapAdd(p.y, by.y)}; }

// TextWidth: a run's width rounded up to whole pixels.
int32 RoundedUpWidth(float width) { return int32(width + 0.999999f); }

} // namespace

TQRSoftPort::TQRSoftPort(TQROffscreenBase& target)
{
    // Attached before anything else because ResetClip further down takes the clip from
    // GetOffscreen.
    AttachOffscreen(&target, false);
    fMap = *target.GetPixelMap();
    QRScanConverterInstance();
    fDeviceOffset = target.GetOrigin();
    ResetClip();
    fBlendKind = kQRBlendNormalAlpha;
}

TQRSoftPort::~TQRSoftPort() = default;

// Calls f with the rectangles that make up the clip, in pixel-map coordinates: fClip alone when
// there is no region, otherwise the region's pieces cut to fClip. With an empty clip f is not
// called, so drawing code needs no test of its own. Work that must happen once, such as setting
// the paint, belongs outside f.
template <class F>
void TQRSoftPort::ForEachPiece(F f)
{
    if (!fClipRegion) {
        if (!fClip.IsEmpty())
            f(fClip);
        return;
    }
    ForEachRegionPiece(fClip, [&](TQRRect piece) {
        if (piece.Intersect(fClip))
            f(piece);
    });
}

void TQRSoftPort::ResetClip()
{
    GetOffscreen()->GetBounds(fClip);
    SetClipRegion(nullptr);
}

// With a region set, the region alone is narrowed and fClip stays as it was; ForEachPiece combines
// the two later. Either way the clip can only shrink, so a caller that wants a different clip
// calls ResetClip first.
void TQRSoftPort::ClipRect(const TQRRect& rect)
{
    if (fClipRegion) {
        fClipRegion->IntersectRect(rect);
        return;
    }
    TQRRect r = rect;
    // The region keeps the caller's coordinates, but fClip is in the pixel map's. With a device
    // offset of 100 across, a rect from 110 to 130 becomes 10 to 30.
    r.OffsetByNegative(fDeviceOffset);
    fClip.Intersect(r);
}

// Gives the result in the coordinates ClipRect takes. It is a bounding box: with a region of
// several pieces it can also cover pixels that are clipped away.
void TQRSoftPort::GetClipBounds(TQRRect& bounds)
{
    bounds = fClip;
    bounds.OffsetBy(fDeviceOffset);
    if (fClipRegion) {
        TQRRect regionBounds;
        fClipRegion->GetBounds(regionBounds);
        bounds.Intersect(regionBounds);
    }
}

// Takes pixel-map coordinates directly, applying neither fOrigin nor the clip. When it returns
// false, color is left untouched.
bool TQRSoftPort::GetPixel(TQRRGB48& color, int32 x, int32 y)
{
    if (!fMap.valid || fMap.depth != 32 || x < 0 || y < 0 || x >= fMap.width || y >= fMap.height)
        return false;
    const uint32 p = fMap.Row32(y)[x];
    // Each 8-bit channel goes into the high byte of its 16-bit one, so 0xAB reads back as 0xAB00.
    color = {uint16(((p >> 16) & 0xFF) << 8), uint16(((p >> 8) & 0xFF) << 8), uint16((p & 0xFF) << 8)};
    return true;
}

void TQRSoftPort::SetPen(int32 mode, int32 kind, int32 width, const TQRRGB48& color)
{
    fPenMode = mode;
    fPenKind = kind;
    // Shapes add twice the width to coordinates, which must not overflow.
    fPenWidth = std::clamp(width, 0, kMaxPenWidth);
    fPenColor = color;
    // Kept in step with the kind here, since shapes, ovals and text read fBlendKind and not the
    // pen's kind. Code that changes the kind has to come through SetPen.
    fBlendKind = QRSoftPortBlendOfPen(kind);
}

int32 QRSoftPortBlendOfPen(int32 penKind) noexcept
{
    return penKind == kQRPenAlphaOnly ? kQRBlendAlphaOnly : kQRBlendNormalAlpha;
}

void TQRSoftPort::SetFillColor(const TQRRGB48& color) { fFillColor = color; }
void TQRSoftPort::SetBackColor(const TQRRGB48& color) { fBackColor = color; }
void TQRSoftPort::SetPenColor(const TQRRGB48& color) { SetPen(fPenMode, fPenKind, fPenWidth, color); }

void TQRSoftPort::DrawLine(int32 x1, int32 y1, int32 x2, int32 y2)
{
    MoveTo(x1, y1);
    LineTo(x2, y2);
}

void TQRSoftPort::Move(int32 dx, int32 dy) { fPenPosition = Moved(fPenPosition, {dx, dy}); }
void TQRSoftPort::MoveTo(int32 x, int32 y) { fPenPosition = {x, y}; }

void TQRSoftPort::Line(int32 dx, int32 dy)
{
    const TQRPoint to = Moved(fPenPosition, {dx, dy});
    LineTo(to.x, to.y);
}

void TQRSoftPort::LineTo(int32 x, int32 y)
{
    DrawSegment(fPenPosition, {x, y});
    fPenPosition = {x, y};
}

// Draws connected one-pixel lines straight into the map. A false result means nothing was drawn
// and the caller must take another way; true means the job is done, even when the clip hid all of
// it or there were fewer than two points.
bool TQRSoftPort::DrawPixelChain(const TQRPoint* points, int32 count)
{
    if (fPenWidth != 1 || fPenMode != kQRPenModeCopy || fPenKind != kQRPenSolid || fMap.depth != 32)
        return false;
    const uint32 color = QRPixelOfRGB48(fPenColor, 0xFF);
    const int32 opacity = int32(fOpacity * 255);
    // The pixel line's clip is inclusive.
    const TQRRect lastPixel = {0, 0, fMap.width - 1, fMap.height - 1};
    // The pieces do not overlap: each pixel still takes the segments in their order.
    ForEachPiece([&](const TQRRect& piece) {
        // Pieces exclude their right and bottom edges, so a piece from 0 to 10 becomes 0 to 9
        // here.
        TQRRect clip = {piece.left, piece.top, piece.right - 1, piece.bottom - 1};
        clip.ClipTo(lastPixel);
        // In an inclusive rectangle equal edges still mean one pixel, so only crossed edges count
        // as empty.
        if (clip.left > clip.right || clip.top > clip.bottom)
            return;
        for (int32 i = 0; i + 1 < count; ++i)
            QRDrawPixelLine(fMap, Moved(points[i], fOrigin), Moved(points[i + 1], fOrigin), color, &clip, opacity);
    });
    return true;
}

// Tries three ways in turn: the pixel line, a filled rectangle for upright and level segments, and
// the second port for slanted ones. It leaves fPenPosition alone, which is LineTo's to move.
void TQRSoftPort::DrawSegment(const TQRPoint& from, const TQRPoint& to)
{
    const TQRPoint chain[] = {from, to};
    if (DrawPixelChain(chain, 2))
        return;
    // The pen's width extends to the right of x, and the extra 1 includes the end point. With a
    // width of 3, a line from (5, 10) to (5, 2) fills the rectangle 5, 2, 8, 11. A segment whose
    // two ends are equal also lands here and fills one row.
    if (from.x == to.x) {
        FillRect({from.x, std::min(from.y, to.y), QRWrapAdd(from.x, fPenWidth), QRWrapAdd(std::max(from.y, to.y), 1)},
                 fPenColor);
        return;
    }
    // The level counterpart: the width extends downward from y and the length again includes both
    // end points.
    if (from.y == to.y) {
        FillRect({std::min(from.x, to.x), from.y, QRWrapAdd(std::max(from.x, to.x), 1), QRWrapAdd(from.y, fPenWidth)},
                 fPenColor);
        return;
    }
    TQRPort* gdi = SecondPort();
    if (!gdi)
        return;
    TQRPoint origin, saved;
    GetOrigin(origin);
    // The second port is kept and also serves GetDeviceContext, so its origin is noted here and
    // put back after the last piece.
    gdi->GetOrigin(saved);
    gdi->SetPen(fPenMode, fPenKind, fPenWidth, fPenColor);
    // With this port's origin set on the second port, the end points can be passed on unmoved.
    gdi->SetOrigin(origin);
    ForEachPiece([&](TQRRect piece) {
        // ClipRect expects coordinates that include the device offset, while pieces are in the
        // pixel map's.
        piece.OffsetBy(fDeviceOffset);
        // ClipRect only narrows, so without this reset the second piece would be cut by the first,
        // which it does not overlap, and nothing of it would be drawn.
        gdi->ResetClip();
        gdi->ClipRect(piece);
        gdi->MoveTo(from.x, from.y);
        gdi->LineTo(to.x, to.y);
    });
    gdi->SetOrigin(saved);
}

void TQRSoftPort::EraseRect(const TQRRect& rect) { FillRect(rect, fBackColor); }
void TQRSoftPort::PaintRect(const TQRRect& rect) { FillRect(rect, fFillColor); }

void TQRSoftPort::InvertRect(const TQRRect& rect)
{
    const TQRRect r = QRMovedWithin32Bits(rect, fOrigin);
    ForEachPiece([&](const TQRRect& piece) {
        // The blitter is shared with the fills, so its clip is set again for each piece.
        fBlitter.clip = piece;
        fBlitter.InvertPixels(fMap, &r, true, true);
    });
}

void TQRSoftPort::FrameRect(const TQRRect& rect)
{
    if (fPenWidth == 1) {
        // The one-pixel frame lies inside the rectangle: 0, 0, 10, 5 gives corners at (0, 0), (9,
        // 0), (9, 4) and (0, 4).
        const int32 right = QRWrapSub(rect.right, 1), bottom = QRWrapSub(rect.bottom, 1);
        const TQRPoint corners[] = {{rect.left, rect.top}, {right, rect.top}, {right, bottom}, {rect.left, bottom},
                                    {rect.left, rect.top}};
        if (DrawPixelChain(corners, 5)) {
            // Leaves the pen where the LineTo walk below would leave it, at the top left corner,
            // so both ways end in the same state. Frames with other pen widths do not move the
            // pen.
            fPenPosition = corners[4];
            return;
        }
        MoveTo(rect.left, rect.top);
        for (size_t i = 1; i < std::size(corners); ++i)
            LineTo(corners[i].x, corners[i].y);
        return;
    }
    TQRRect shape, drawingClip;
    if (!SetUpShape(rect, true, shape, drawingClip))
        return;
    // Clamped to a little beyond the clip, which changes nothing visible and keeps the
    // corners inside the 16.16 range.
    const int32 reach = 2 * fPenWidth + 1;
    // With a pen of 3 the reach is 7. A side pulled in this far still lies well outside the clip,
    // and its stroke extends only 1.5 to either side.
    shape.ClipTo({drawingClip.left - reach, drawingClip.top - reach, drawingClip.right + reach,
                  drawingClip.bottom + reach});
    TQRPath path;
    SetPaint(path, true, fPenColor, fOpacity, fPenWidth);
    const TQRFixedRect frame = FixedRectOf(shape);
    // When the direct routine can take the frame, the path serves only to carry the paint and
    // never gets any points. Otherwise the same frame is built as a path and stroked like other
    // shapes.
    if (QRCanStrokeRectDirect(frame, path, fBlendKind, fMatrix, fMap)) {
        ForEachPiece([&](TQRRect piece) {
            if (piece.Intersect(drawingClip))
                QRStrokeRectDirect(frame, path, fBlendKind, fMap, piece);
        });
        return;
    }
    QRBuildRectPath(path, frame);
    StrokeShape(path, drawingClip);
}

void TQRSoftPort::FillRect(const TQRRect& rect, const TQRRGB48& color)
{
    const TQRRect r = QRMovedWithin32Bits(rect, fOrigin);
    FillPixels(r, color);
}

// Fills a rectangle already in pixel-map coordinates. Normally the opacity goes to the blitter as
// transparency; for the alpha-only pen it travels in the pixel's top byte, where the sum expects
// it.
void TQRSoftPort::FillPixels(const TQRRect& r, const TQRRGB48& color)
{
    const bool alphaOnly = fPenKind == kQRPenAlphaOnly;
    uint32 pixel = QRPixelOfRGB48(color, 0xFF);
    fBlitter.transparency = 1.0f - fOpacity;
    if (alphaOnly) {
        // An opacity of 0.5 becomes 127, the amount added to each pixel's alpha.
        pixel = (pixel & kQRColorMask) | uint32(std::clamp(fOpacity, 0.0f, 1.0f) * 255) << 24;
        if (fMap.valid && fMap.data && fMap.depth == 32) {
            // The windoid's shadow picture fills its whole content this way: a plain loop, not
            // one call of the transfer function per pixel.
            ForEachPiece([&](TQRRect piece) {
                // AccumulateAlphaIn does no bounds check, so the piece is cut to the map as well
                // as to the rectangle.
                if (piece.Intersect(r) && piece.Intersect(fMap.Bounds()))
                    AccumulateAlphaIn(fMap, piece, pixel >> 24);
            });
            return;
        }
        // The opacity is already in the pixel's alpha, so the blitter must not apply it a second
        // time.
        fBlitter.transparency = 0;
        fBlitter.transferFunction = AccumulateAlpha;
    }
    ForEachPiece([&](const TQRRect& piece) {
        fBlitter.clip = piece;
        fBlitter.FillRect(fMap, &r, pixel);
    });
    // The blitter outlives this call; a transfer function left behind would still be set for the
    // next ordinary fill.
    fBlitter.transferFunction = nullptr;
}

// Moves rect into the pixel map as shape and works out in drawingClip the area the drawing may
// touch, cut to fClip. False means none of it falls within fClip and the caller can stop. The clip
// region is not looked at here; ForEachPiece applies it later.
bool TQRSoftPort::SetUpShape(const TQRRect& rect, bool stroke, TQRRect& shape, TQRRect& drawingClip) const
{
    shape = rect;
    shape.OffsetBy(fOrigin);
    drawingClip = shape;
    if (stroke) {
        // A negative inset grows the area by the full pen width on each side: with a pen of 4, 10
        // to 20 becomes 6 to 24.
        drawingClip.Inset(-fPenWidth, -fPenWidth);
    } else {
        // The shape's corners sit on pixel centres, so it reaches half a pixel beyond its
        // right and bottom edges.
        drawingClip.right = QRWrapAdd(drawingClip.right, 1);
        drawingClip.bottom = QRWrapAdd(drawingClip.bottom, 1);
    }
    return drawingClip.Intersect(fClip);
}

// The common end of path fills and strokes. The paint is set once, then the whole path is rendered
// again for each clip piece, with the piece cut to drawingClip as its window. The path's own
// colours, opacity and stroke style are overwritten.
void TQRSoftPort::DrawPath(TQRPath& path, bool stroke, const TQRRGB48& color, const TQRRect& drawingClip)
{
    // A sink set on the port takes precedence over the shared scan converter.
    TQREdgeSink* converter = fShapeSink ? fShapeSink : QRScanConverterInstance();
    if (!converter)
        return;
    SetPaint(path, stroke, color, fOpacity, fPenWidth);
    ForEachPiece([&](TQRRect piece) {
        if (!piece.Intersect(drawingClip))
            return;
        if (stroke)
            QRStrokePath(*converter, path, fBlendKind, fMatrix, fMap, piece);
        else
            QRFillPath(*converter, path, fBlendKind, fMatrix, fMap, piece);
    });
}

void TQRSoftPort::FillShape(TQRPath& path, const TQRRect& drawingClip, const TQRRGB48& color)
{
    DrawPath(path, false, color, drawingClip);
}

void TQRSoftPort::StrokeShape(TQRPath& path, const TQRRect& drawingClip)
{
    DrawPath(path, true, fPenColor, drawingClip);
}

void TQRSoftPort::DrawRoundRect(const TQRRect& rect, int16 radius, bool stroke, const TQRRGB48& color)
{
    // Two corners must fit along each side: a radius of 8 needs at least 16 by 16, and a rectangle
    // 15 wide is drawn with plain corners. FrameRect uses the pen's colour, the same one
    // FrameRoundRect passes in.
    if (rect.Width() < 2 * radius || rect.Height() < 2 * radius) {
        if (stroke)
            FrameRect(rect);
        else
            FillRect(rect, color);
        return;
    }
    TQRRect shape, drawingClip;
    // A curved shape beyond the 16.16 range is left out altogether. Clamping it as FrameRect does
    // would bend its corners.
    if (!SetUpShape(rect, stroke, shape, drawingClip) || !WithinShapeLimit(shape))
        return;
    TQRPath path;
    QRBuildRoundRectPath(path, FixedRectOf(shape), radius);
    if (stroke)
        StrokeShape(path, drawingClip);
    else
        FillShape(path, drawingClip, color);
}

void TQRSoftPort::FrameRoundRect(const TQRRect& rect, int16 radius) { DrawRoundRect(rect, radius, true, fPenColor); }

void TQRSoftPort::FillRoundRect(const TQRRect& rect, const TQRRGB48& color, int16 radius)
{
    DrawRoundRect(rect, radius, false, color);
}

void TQRSoftPort::PaintRoundRect(const TQRRect& rect, int16 radius) { DrawRoundRect(rect, radius, false, fFillColor); }

void TQRSoftPort::FrameOval(const TQRRect& rect)
{
    TQRRect shape, drawingClip;
    // Emptiness is tested first because FixedRectOf turns an empty rectangle into inverted bounds,
    // which describe no oval.
    if (rect.IsEmpty() || !SetUpShape(rect, true, shape, drawingClip) || !WithinShapeLimit(shape))
        return;
    TQRPath path;
    QRBuildOvalPath(path, FixedRectOf(shape));
    StrokeShape(path, drawingClip);
}

// Builds no path: for each piece AddOvalEdges feeds the oval's edges to the converter directly.
void TQRSoftPort::DrawOval(const TQRRect& rect, const TQRRGB48& color)
{
    TQRRect shape, drawingClip;
    TQREdgeSink* converter = fShapeSink ? fShapeSink : QRScanConverterInstance();
    if (!converter || rect.IsEmpty() || !SetUpShape(rect, false, shape, drawingClip) || !WithinShapeLimit(shape))
        return;
    TQRFixedRect oval = FixedRectOf(shape);
    const TQRFixed opacity = QRFloatToFixed(std::clamp(fOpacity, 0.0f, 1.0f));
    ForEachPiece([&](TQRRect piece) {
        if (!piece.Intersect(drawingClip))
            return;
        TQRSpanContext context = {nullptr, QRPixelOfRGB48(color, 0xFF), opacity, fBlendKind, {}, {0, 0}};
        // The oval is passed twice, as the bounds and as the callback's untyped argument, so it
        // has to stay alive and unchanged across all pieces.
        QRRenderEdges(*converter, oval, kQRFillNonZero, fMatrix, fMap, piece, QRSpanToPixels, context, AddOvalEdges,
                      &oval);
    });
}

void TQRSoftPort::FillOval(const TQRRect& rect, const TQRRGB48& color) { DrawOval(rect, color); }
void TQRSoftPort::PaintOval(const TQRRect& rect) { DrawOval(rect, fFillColor); }

// Takes start and extent in degrees. The arc is walked as a chain of short lines; a pie also
// includes the centre and is filled with the fill colour, while an open arc is stroked with the
// pen.
void TQRSoftPort::DrawArc(const TQRRect& rect, float start, float extent, bool pie)
{
    TQRRect shape, drawingClip;
    if (rect.IsEmpty() || !SetUpShape(rect, !pie, shape, drawingClip) || !WithinShapeLimit(shape))
        return;
    const TQRFixedRect box = FixedRectOf(shape);
    // Converts to whole-pixel units in double, so adding two large 16.16 values cannot overflow.
    // Edges at 10 and 20 sit on centres 10.5 and 20.5, giving a centre of 15.5 and a radius of 5.
    const TQREllipse ellipse = {(box.left + double(box.right)) / 2 / 65536, (box.top + double(box.bottom)) / 2 / 65536,
                                (double(box.right) - box.left) / 2 / 65536,
                                (double(box.bottom) - box.top) / 2 / 65536};
    const double a = start * std::numbers::pi / 180;
    const double sweep = QRArcSweep(a, a + extent * std::numbers::pi / 180);
    const int32 n = ellipse.PieceCount(sweep);
    // Walked from the end toward the start, growing angles, so the contour runs clockwise
    // on the screen as the scan converter wants it.
    TQRPath path;
    path.BeginPoints();
    const auto point = [&](int32 i) {
        double x, y;
        // Runs from a - sweep at i = 0 to a at i = n. With a at 90 degrees, a sweep of 60 and n =
        // 2, the points lie at 30, 60 and 90 degrees.
        ellipse.PointAt(a - sweep + sweep * i / n, x, y);
        return TQRFixedPoint{QRFloatToFixed(x), QRFloatToFixed(y)};
    };
    if (pie) {
        // Starting at the centre makes the first line a straight edge of the pie, so the loop
        // begins at point 0. The open arc starts on point 0 itself and its loop begins at 1.
        path.MoveTo({QRFloatToFixed(ellipse.cx), QRFloatToFixed(ellipse.cy)});
        for (int32 i = 0; i <= n; ++i)
            path.LineTo(point(i));
    } else {
        path.MoveTo(point(0));
        for (int32 i = 1; i <= n; ++i)
            path.LineTo(point(i));
    }
    if (pie)
        path.Finish();
    else
        path.ComputeBounds();
    if (pie)
        FillShape(path, drawingClip, fFillColor);
    else
        StrokeShape(path, drawingClip);
}

void TQRSoftPort::FrameArc(const TQRRect& rect, float start, float extent) { DrawArc(rect, start, extent, false); }
void TQRSoftPort::PaintArc(const TQRRect& rect, float start, float extent) { DrawArc(rect, start, extent, true); }

// A one-pixel frame goes through the pixel chain or, failing that, segment by segment; other
// frames and the fills become paths. The one-pixel frame joins only neighbouring points, so its
// outline closes only if the last point repeats the first.
void TQRSoftPort::DrawPolygon(const TQRPolygon& polygon, bool stroke, const TQRRGB48& color)
{
    const int32 count = polygon.CountPoints();
    const TQRPoint* points = polygon.GetPoints();
    if (count < 1)
        return;
    if (stroke && fPenWidth == 1) {
        if (DrawPixelChain(points, count))
            return;
        for (int32 i = 0; i + 1 < count; ++i)
            DrawSegment(points[i], points[i + 1]);
        return;
    }
    TQRRect bounds, shape, drawingClip;
    polygon.GetBounds(bounds);
    // Only drawingClip is needed from this call. The points themselves are still local, and the
    // path builder adds fOrigin to them.
    if (!SetUpShape(bounds, stroke, shape, drawingClip))
        return;
    TQRPath path;
    QRBuildPolygonPath(path, points, count, fOrigin.x, fOrigin.y);
    if (stroke)
        StrokeShape(path, drawingClip);
    else
        FillShape(path, drawingClip, color);
}

void TQRSoftPort::FramePoly(const TQRPolygon& polygon) { DrawPolygon(polygon, true, fPenColor); }
void TQRSoftPort::FillPoly(const TQRPolygon& polygon, const TQRRGB48& color) { DrawPolygon(polygon, false, color); }
void TQRSoftPort::PaintPoly(const TQRPolygon& polygon) { DrawPolygon(polygon, false, fFillColor); }

void TQRSoftPort::SetFont(const TQRFontSpec& font)
{
    // Setting an equal font again costs nothing: the font information and the glyph cache stay in
    // use.
    if (font.Equals(fFont))
        return;
    fFont.Assign(font);
    // The font information and the glyph cache belong to the old font, so both are dropped and
    // looked up again when next needed.
    fFontInfoValid = false;
    fGlyphCache = nullptr;
}

// Fills face with the glyph cache and line measures for the current font. False means there is
// nothing to draw or measure with, and callers then draw no glyphs or report 0.
bool TQRSoftPort::TextFace(TQRTextFace& face)
{
    // A size of 0 or less has no glyphs: such text draws nothing and measures 0.
    if (fFont.GetSize() <= 0)
        return false;
    // A standard font given another family keeps its index, so the spec compares equal; a
    // port may outlive the caches.
    const uint32 changes = QRStandardFontChanges();
    // Both counts are read before the look-up. Should the look-up itself free caches, the stored
    // count is then behind and the next call looks again, rather than missing the change.
    const uint32 frees = QRGlyphCacheList::Frees();
    if (!fGlyphCache || fGlyphCacheFontChanges != changes || fGlyphCacheFrees != frees) {
        fGlyphCache = QRGlyphCacheList::CacheFor(fFont);
        fGlyphCacheFontChanges = changes;
        fGlyphCacheFrees = frees;
    }
    if (!fGlyphCache)
        return false;
    TQRFontInfo info;
    GetFontInfo(info);
    face = {fGlyphCache, fFont.GetSize(), info.ascent, info.descent, info.leading};
    return true;
}

// Text gets all clip pieces at once in a canvas, unlike shapes, which are drawn piece by piece.
// The canvas points at arrays local to this call, so draw must not keep it.
template <class F>
void TQRSoftPort::WithTextCanvas(F draw)
{
    // Clips of a few pieces, nearly all, are held without an allocation.
    constexpr int32 kHeldPieces = 16;
    TQRRect held[kHeldPieces];
    std::vector<TQRRect> more;
    int32 count = 0;
    ForEachPiece([&](const TQRRect& piece) {
        if (count < kHeldPieces) {
            held[count] = piece;
        } else {
            // The 17th piece moves the 16 held ones into the vector, which from then on has the
            // complete list in order.
            if (more.empty())
                more.assign(held, held + kHeldPieces);
            more.push_back(piece);
        }
        ++count;
    });
    TQRTextCanvas canvas;
    canvas.target = &fMap;
    // The count tells which array is complete: up to 16 pieces are all in held, beyond that they
    // are all in the vector.
    canvas.clips = count <= kHeldPieces ? held : more.data();
    canvas.clipCount = count;
    canvas.transform = fMatrix;
    canvas.colour = QRPixelOfRGB48(fTextColor, 0);
    canvas.opacity = QRFloatToFixed(fOpacity);
    canvas.blendKind = fBlendKind;
    draw(canvas);
}

void TQRSoftPort::DrawText(const TQRRect& rect, const TQRString& text, int32 align, int32 flags)
{
    // Erasing comes before the font is checked, so the background is cleared even when the font
    // size leaves no text to draw.
    if (flags & kQRTextErase)
        EraseRect(rect);
    TQRTextFace face;
    if (!TextFace(face))
        return;
    // A single line too long for the rect is shortened first, along the way it runs. The
    // width is TextWidth's, measured with the face in hand; a line that fits is placed by it.
    const TQRString* shown = &text;
    TQRHeapString shortened;
    TQRFixed width = 0;
    const TQRFixed* measured = nullptr;
    // Text running up or down has the rectangle's height as its room.
    const int32 room = (flags & (kQRTextUpward | kQRTextDownward)) ? rect.Height() : rect.Width();
    if ((flags & (kQRTextSingleLine | kQRTextCenteredLine)) && (align & kQRTruncateMask)) {
        width = QRTextRangeWidth(face, text, 0, text.GetByteLength());
        if (RoundedUpWidth(float(double(width) / 65536.0)) > room) {
            shortened.Assign(text);
            // The room is passed as 16 bits, so it is clamped first: 40000 becomes 32767, where a
            // bare cast would turn negative.
            TruncateText(shortened, int16(std::clamp(room, 0, 0x7FFF)), align);
            shown = &shortened;
        } else {
            // Passed on only when the text is unchanged. After shortening, the width belongs to
            // the longer text, so measured stays null.
            measured = &width;
        }
    }
    TQRRect box = rect;
    box.OffsetBy(fOrigin);
    WithTextCanvas(
        [&](const TQRTextCanvas& canvas) { QRDrawTextBox(face, canvas, box, *shown, align, flags, nullptr, measured); });
}

int32 TQRSoftPort::TextWidth(const TQRString& text)
{
    return RoundedUpWidth(TextWidthFloat(text));
}

float TQRSoftPort::TextWidthFloat(const TQRString& text)
{
    TQRTextFace face;
    return TextFace(face) ? QRTextWidth(face, text) : 0.0f;
}

void TQRSoftPort::DrawString(float x, float y, const TQRString& text, int32 flags)
{
    TQRTextFace face;
    if (!TextFace(face))
        return;
    if (flags & kQRTextErase) {
        // y is the baseline, so the erased area starts the font's ascent above it. EraseRect adds
        // fOrigin itself, which is why these values are left local.
        const int32 left = int32(x), top = int32(y - float(face.ascent));
        EraseRect({left, top, int32(x + TextWidthFloat(text)), top + face.LineHeight()});
    }
    // The origin is added in double and the sum saturated: an origin of 40000 times 65536 is
    // already past the int32 range and would wrap in fixed point.
    const TQRFixedPoint start = {QRSaturateIntegral<int32>(double(fOrigin.x) * 65536.0 + double(QRFloatToFixed(x))),
                                 QRSaturateIntegral<int32>(double(fOrigin.y) * 65536.0 + double(QRFloatToFixed(y)))};
    WithTextCanvas([&](const TQRTextCanvas& canvas) { QRDrawString(face, canvas, start, text, flags); });
}

int32 TQRSoftPort::WrappedTextHeight(const TQRString& text, const TQRFontSpec& font, int32 width, int32 flags)
{
    // The state is saved first because SetFont below replaces the port's own font just to measure.
    TQRTextState saved(*this);
    SetFont(font);
    TQRTextFace face;
    return TextFace(face) ? QRWrappedTextHeight(face, text, width, flags) : 0;
}

void TQRSoftPort::SetTransparency(float transparency) { fOpacity = 1.0f - transparency; }
float TQRSoftPort::GetTransparency() { return 1.0f - fOpacity; }

// Makes the port on the same offscreen at first use and keeps it. The result can be nullptr, which
// callers must check; a later call then tries again.
TQRPort* TQRSoftPort::SecondPort()
{
    if (!fSecondPort)
        QRNewOffscreenPort(*GetOffscreen(), fSecondPort);
    return fSecondPort.Get();
}

// Hands out the second port's context with this port's clip selected into it. The clip is the one
// in force at the call; later changes here are not carried over.
QRShim::HDC TQRSoftPort::GetDeviceContext()
{
    TQRPort* gdi = SecondPort();
    QRShim::HDC dc = gdi ? gdi->GetDeviceContext() : nullptr;
    if (!dc)
        return nullptr;
    // The context's device pixels are this port's pixel-map coordinates.
    TQRRegion clip;
    clip.SetRect(fClip);
    if (fClipRegion) {
        TQRRegion region = *fClipRegion;
        // The region is kept with the device offset included, so a copy is moved back into
        // pixel-map coordinates; fClipRegion itself must not change.
        region.Offset(-fDeviceOffset.x, -fDeviceOffset.y);
        TQRRegion outside = clip;
        outside.Subtract(region);
        // Subtracting what lies outside the region leaves the intersection. Along one axis, a clip
        // of 0 to 100 and a region of 40 to 150 give an outside of 0 to 40 and a result of 40 to
        // 100.
        clip.Subtract(outside);
    }
    // The handle goes however the selection ends: its copy of the region may run out of memory.
    struct TOwnedRegion {
        QRShim::HRGN handle;
        ~TOwnedRegion() { QRShim::DeleteObject(handle); }
    } owned = {QRShim::CreateRegionFrom(clip)};
    QRShim::SelectClipRgn(dc, owned.handle);
    return dc;
}

void TQRSoftPort::Reserved3() {}
void TQRSoftPort::Reserved4() {}
void TQRSoftPort::Reserved5() {}

void TQRSoftPort::SaveClip(TQRSavedClip& saved)
{
    saved.rect = fClip;
    // Saved with the device offset added, the form ClipRect takes back in RestoreClip.
    saved.rect.OffsetBy(fDeviceOffset);
    QRDropClipRegion(std::move(saved.region));
    if (fClipRegion)
        saved.region = QRCopyClipRegion(*fClipRegion);
}

void TQRSoftPort::RestoreClip(const TQRSavedClip& saved)
{
    // A list puts its clip back after every row: the region dropped here is the one the saved
    // region is copied into (see QRCopyClipRegion).
    ResetClip();
    // The order matters: ClipRect narrows the region while one is set, and fClip otherwise. The
    // old region must be gone before this call and the saved one set only after it, or the
    // rectangle would not reach fClip.
    ClipRect(saved.rect);
    SetClipRegion(saved.region.get());
}

// Moves neither fClip, which is in pixel-map coordinates, nor the region, which includes the
// offset. After a change, fClip still covers the same pixels, but an existing region covers
// different ones.
void TQRSoftPort::SetDeviceOffset(const TQRPoint& offset) { fDeviceOffset = offset; }
void TQRSoftPort::GetDeviceOffset(TQRPoint& offset) { offset = fDeviceOffset; }

void QRNewSoftPort(TQROffscreenBase& target, TQRPortPtr& out) { QRNewCounted<TQRSoftPort>(out, target); }
