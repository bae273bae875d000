// Blits and scrolling of the software device context.
#include "QRBlitter.h"
#include "QRMovedRect.h"
#include "QRShimDCObjects.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace QRShim {

namespace {

// Source pixels as 0xAARRGGBB: 32 bits as they are, fewer through the colour table (or the
// 5-5-5 and 8-8-8 layouts), opaque.
struct TSource {
    // A reference, so the map must outlive the source record.
    const TQRPixelMap& map;
    const RGBQUAD* colors;
    int32 colorCount;

    uint32 Table(int32 index) const
    {
        // Covers indexes beyond a short colour table, and also a source without a table, whose
        // count is 0 and whose pointer is never read.
        if (index >= colorCount)
            return 0xFF000000;
        const RGBQUAD& q = colors[index];
        return 0xFF000000 | uint32(q.rgbRed) << 16 | uint32(q.rgbGreen) << 8 | q.rgbBlue;
    }
    // The point must lie inside the map; CopyNearest checks this before it calls.
    uint32 At(int32 x, int32 y) const
    {
        const uint8* row = map.Row(y);
        switch (map.depth) {
        case 32: {
            uint32 v;
            // Copied bytewise, so the row need not be aligned. The alpha comes along unchanged,
            // while the other depths return opaque pixels.
            std::memcpy(&v, row + 4 * x, 4);
            return v;
        }
        case 24:
            return 0xFF000000 | uint32(row[3 * x + 2]) << 16 | uint32(row[3 * x + 1]) << 8 | row[3 * x];
        case 16: {
            const uint32 v = uint32(row[2 * x]) | uint32(row[2 * x + 1]) << 8;
            // Repeats the top bits in the low ones, so the full range is reached: 31 gives 248 | 7
            // = 255, 16 gives 128 | 4 = 132, and 0 stays 0.
            const auto expand = [](uint32 c) { return (c << 3) | (c >> 2); };
            return 0xFF000000 | expand((v >> 10) & 31) << 16 | expand((v >> 5) & 31) << 8 | expand(v & 31);
        }
        case 8:
            return Table(row[x]);
        case 1:
            // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
            return Table((row[x >> 3] >> (7 - (x & 7))) & 1);
        default:
            return 0xFF000000;
        }
    }
};

// Nearest sampling of the source rect into the destination rect (device pixels). Destination
// pixels outside the clip, and those whose source pixel lies outside the source map, are left.
bool CopyNearest(TShimDC& dc, const TQRRect& destination, const TSource& source, const TQRRect& sourceRect)
{
    TQRPixelMap* surface = DrawableSurface(dc);
    if (!surface || !source.map.valid)
        return false;
    // 64 bits keep the products in the sampling formulas below from overflowing an int32.
    const int64 dw = destination.Width(), dh = destination.Height();
    const int64 sw = sourceRect.Width(), sh = sourceRect.Height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return false;
    const TQRRect sourceBounds = source.map.Bounds();
    TQRRect area = destination;
    TQRRect clipBounds;
    EffectiveClip(dc).GetBounds(clipBounds);
    // Fully clipped is still a success; false is kept for unusable surfaces and empty or reversed
    // rects.
    if (!area.Intersect(clipBounds))
        return true;
    const bool sameSize = dw == sw && dh == sh;
    for (int32 y = area.top; y < area.bottom; ++y) {
        // Samples at the centre of each destination row. Four source rows into two give 4 / 4 = 1
        // and 12 / 4 = 3; with equal heights the formula returns the row's own offset.
        const int64 sy = sourceRect.top + ((2 * (y - int64(destination.top)) + 1) * sh) / (2 * dh);
        if (sy < sourceBounds.top || sy >= sourceBounds.bottom)
            continue;
        ForEachClippedSpan(dc, y, area.left, area.right, [&](int32 row, int32 a, int32 b) {
            uint32* out = surface->Row32(row);
            // A plain copy of 32-bit pixels, the back buffer's every present.
            if (sameSize && source.map.depth == 32) {
                // The distance from a destination column to its source column. With the
                // destination at 100 and the source at 0 it is -100, so a source 50 wide limits
                // the copy to columns 100..150.
                const int64 shift = sourceRect.left - int64(destination.left);
                const int64 from = std::max<int64>(a, sourceBounds.left - shift);
                const int64 to = std::min<int64>(b, sourceBounds.right - shift);
                if (from < to)
                    std::memcpy(out + from, source.map.Row(int32(sy)) + 4 * (from + shift), size_t(to - from) * 4);
                return;
            }
            for (int32 x = a; x < b; ++x) {
                const int64 sx = sameSize ? sourceRect.left + (x - int64(destination.left))
                                          : sourceRect.left + ((2 * (x - int64(destination.left)) + 1) * sw) / (2 * dw);
                if (sx >= sourceBounds.left && sx < sourceBounds.right)
                    out[x] = source.At(int32(sx), int32(sy));
            }
        });
    }
    return true;
}

// Takes a size instead of the right and bottom edges, and moves the rect by the viewport origin.
TQRRect DeviceRect(const TShimDC& dc, int32 x, int32 y, int32 width, int32 height)
{
    return QRMovedWithin32Bits({x, y, QRWrapAdd(x, width), QRWrapAdd(y, height)}, dc.viewport);
}

// A source described by a header and bits, rows counted from the top.
bool MapOfBits(const BITMAPINFOHEADER& h, const void* bits, TQRPixelMap& map)
{
    // The map points at the caller's bits without copying them, so they must stay alive while it
    // is used. They are only read, although the const is cast away for Set.
    const int32 depth = h.biBitCount;
    if (!bits || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == -0x7FFFFFFF - 1)
        return false;
    if (depth != 1 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return false;
    const int64 rowBytes = ((int64(depth) * h.biWidth + 31) >> 5) * 4;
    if (rowBytes > 0x7FFFFFFF)
        return false;
    const int32 height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    map.Set(const_cast<void*>(bits), int32(rowBytes), h.biWidth, height, depth, depth, depth >> 3, h.biHeight < 0,
            kQRPixelFormatPlain);
    return true;
}

// How many colours follow the header: none above 8 bits, otherwise the stated count if it is
// smaller than the full table.
int32 TableSize(const BITMAPINFOHEADER& h)
{
    if (h.biBitCount > 8)
        return 0;
    const int32 entries = 1 << h.biBitCount;
    return h.biClrUsed > 0 && h.biClrUsed < DWORD(entries) ? int32(h.biClrUsed) : entries;
}

BOOL StretchFromDC(HDC destination, const TQRRect& logical, HDC sourceHandle, const TQRRect& sourceLogical, DWORD rop)
{
    TShimDC* dc = FindDC(destination);
    TShimDC* source = FindDC(sourceHandle);
    if (!dc || !source || rop != SRCCOPY)
        return FALSE;
    TQRRect d = logical, s = sourceLogical;
    // Each rect moves by the origin of its own context, as the two may differ.
    d.OffsetBy(dc->viewport);
    s.OffsetBy(source->viewport);
    // The colour table belongs to the selected bitmap. A surface context has none to offer, so its
    // source record gets an empty table.
    const TShimBitmap* bitmap = source->memory ? FindBitmap(source->bitmap) : nullptr;
    const TSource pixels = {source->surface, bitmap ? bitmap->colors : nullptr, bitmap ? bitmap->colorCount : 0};
    return CopyNearest(*dc, d, pixels, s) ? TRUE : FALSE;
}

} // namespace

BOOL BitBlt(HDC destination, int32 x, int32 y, int32 width, int32 height, HDC source, int32 xSource, int32 ySource,
            DWORD rop)
{
    // Both rects get the same width and height, so 32-bit sources take the plain row copy in
    // CopyNearest.
    return StretchFromDC(destination, {x, y, QRWrapAdd(x, width), QRWrapAdd(y, height)}, source,
                         {xSource, ySource, QRWrapAdd(xSource, width), QRWrapAdd(ySource, height)}, rop);
}

BOOL StretchBlt(HDC destination, int32 x, int32 y, int32 width, int32 height, HDC source, int32 xSource,
                int32 ySource, int32 widthSource, int32 heightSource, DWORD rop)
{
    return StretchFromDC(destination, {x, y, QRWrapAdd(x, width), QRWrapAdd(y, height)}, source,
                         {xSource, ySource, QRWrapAdd(xSource, widthSource), QRWrapAdd(ySource, heightSource)}, rop);
}

int32 StretchDIBits(HDC destination, int32 x, int32 y, int32 width, int32 height, int32 xSource, int32 ySource,
                    int32 widthSource, int32 heightSource, const void* bits, const BITMAPINFO* info, UINT,
                    DWORD rop)
{
    TShimDC* dc = FindDC(destination);
    TQRPixelMap map;
    if (!dc || !info || rop != SRCCOPY || !MapOfBits(info->bmiHeader, bits, map))
        return 0;
    const TSource source = {map, info->bmiColors, TableSize(info->bmiHeader)};
    const TQRRect s = {xSource, ySource, QRWrapAdd(xSource, widthSource), QRWrapAdd(ySource, heightSource)};
    // Success is reported as the destination height, even if the clip hid all of it.
    return CopyNearest(*dc, DeviceRect(*dc, x, y, width, height), source, s) ? height : 0;
}

HDRAWDIB DrawDibOpen()
{
    return CreateOrNull<HDRAWDIB>([] { return AddObject(std::make_unique<TShimDrawDib>()); });
}

BOOL DrawDibClose(HDRAWDIB drawDib)
{
    TShimObject* object = FindObject(drawDib);
    // The kind is checked here because DeleteObject would also accept a pen or a brush.
    if (!object || object->kind != TObjectKind::kDrawDib)
        return FALSE;
    return DeleteObject(drawDib);
}

BOOL DrawDibDraw(HDRAWDIB drawDib, HDC destination, int32 x, int32 y, int32 width, int32 height,
                 const BITMAPINFOHEADER* header, const void* bits, int32 xSource, int32 ySource, int32 widthSource,
                 int32 heightSource, UINT)
{
    TShimObject* object = FindObject(drawDib);
    TShimDC* dc = FindDC(destination);
    TQRPixelMap map;
    if (!object || object->kind != TObjectKind::kDrawDib || !dc || !header || !MapOfBits(*header, bits, map))
        return FALSE;
    const TQRRect d = DeviceRect(*dc, x, y, width, height);
    const TQRRect s = {xSource, ySource, QRWrapAdd(xSource, widthSource), QRWrapAdd(ySource, heightSource)};
    if (map.depth != 32) {
        // The colours start right behind the header, whose own size field tells where it ends.
        const auto* colors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8*>(header) + header->biSize);
        return CopyNearest(*dc, d, {map, colors, TableSize(*header)}, s) ? TRUE : FALSE;
    }
    TQRPixelMap* surface = DrawableSurface(*dc);
    if (!surface)
        return FALSE;
    // The smooth scaler of the blitters, once per clip piece.
    TQRBlitter blitter;
    const TQRRegion& clip = EffectiveClip(*dc);
    for (int32 i = 0; i < clip.BoxCount(); ++i) {
        blitter.clip = clip.Boxes()[i];
        // Fresh copies for each box, as the blitter receives pointers to them. Each pass gets the
        // full rects and differs only in its clip, so the scale is the same in all the pieces.
        TQRRect dr = d, sr = s;
        blitter.CopyPixels(*surface, &dr, map, &sr, true, false);
    }
    return TRUE;
}

// Moves pixels inside the clipped area and reports the part they leave bare. An area 0..10 moved
// by dx = 3 lands on 3..13; 10..13 falls outside, 3..10 is written and 0..3 is reported.
BOOL ScrollDC(HDC handle, int32 dx, int32 dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateBounds)
{
    TShimDC* dc = FindDC(handle);
    if (!dc || !scroll)
        return FALSE;
    TQRRect area = *scroll;
    // Both rects are logical, so they are intersected before the move to device coordinates.
    if (clip)
        area.Intersect(*clip);
    area.OffsetBy(dc->viewport);
    // The pixels that move: the area inside the context's clip.
    TQRRegion moving = EffectiveClip(*dc);
    moving.IntersectRect(area);
    TQRRegion covered = moving;
    covered.Offset(dx, dy);
    // The covered part is the moved region cut to the original one, again by subtracting twice.
    // Pixels pushed beyond the area are dropped.
    TQRRegion outside = covered;
    outside.Subtract(moving);
    covered.Subtract(outside);
    if (TQRPixelMap* surface = DrawableSurface(*dc); surface && !covered.IsEmpty()) {
        // Read every source pixel before writing, so that overlapping moves stay exact.
        TQRRect from;
        moving.GetBounds(from);
        const int32 w = from.Width();
        // Holds the bounding box of the moving region, gaps included. That region lies inside the
        // effective clip, so the surface limits the size of the buffer.
        std::vector<uint32> saved(size_t(w) * size_t(from.Height()));
        for (int32 y = from.top; y < from.bottom; ++y)
            std::memcpy(&saved[size_t(y - from.top) * size_t(w)], surface->Row32(y) + from.left, 4 * size_t(w));
        for (int32 i = 0; i < covered.BoxCount(); ++i) {
            const TQRRect& box = covered.Boxes()[i];
            // Each box reads from where its pixels were, at y - dy and left - dx. Those points lie
            // in the moving region, so the index stays inside the buffer.
            for (int32 y = box.top; y < box.bottom; ++y)
                std::memcpy(surface->Row32(y) + box.left,
                            &saved[size_t(y - dy - from.top) * size_t(w) + size_t(box.left - dx - from.left)],
                            4 * size_t(box.Width()));
        }
    }
    TQRRegion uncovered = moving;
    uncovered.Subtract(covered);
    // The caller's region and bounds are in logical coordinates, so the viewport origin is taken
    // off again.
    uncovered.Offset(-dc->viewport.x, -dc->viewport.y);
    // The region is optional: a null handle finds no object and is skipped.
    if (TShimRegion* region = FindRegion(update))
        region->region = uncovered;
    if (updateBounds)
        uncovered.GetBounds(*updateBounds);
    return TRUE;
}

} // namespace QRShim
