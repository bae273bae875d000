// Handles, objects, device contexts, clipping and the painting core of the software device
// context.
#include "QRShimDCObjects.h"

#include "QRException.h"
#include "QRMemMgr.h"
#include "QRMovedRect.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

namespace QRShim {

namespace {

// Serial numbers stand in for handles; they step by 16 so that they look like pointers and
// are never reused.
constexpr uintptr_t kFirstHandle = 0x10000;
constexpr uintptr_t kHandleStep = 0x10;

// Owner of the shim's objects: an entry's erasure destroys its object, and the handle then finds
// nothing. The map holds pointers, so objects keep their address when it grows.
struct THandleTable {
    std::unordered_map<uintptr_t, TQROwnedPtr<TShimObject>> objects;
    uintptr_t next = kFirstHandle;
    // Indexed by the stock constant itself, up to NULL_PEN. A null slot means the object has not
    // been made yet.
    void* stock[NULL_PEN + 1] = {};
    HBITMAP emptyBitmap = nullptr;
};

// The table is built on the first call, so it also works when another static initialiser asks for
// it.
THandleTable& Table()
{
    static THandleTable table;
    return table;
}

// The kind tag is compared before the cast, so an unknown handle and a handle of another kind both
// give null.
template <class T>
T* FindOfKind(const void* handle, TObjectKind kind)
{
    TShimObject* object = FindObject(handle);
    return object && object->kind == kind ? static_cast<T*>(object) : nullptr;
}

// Expects an index from 0 to NULL_PEN, which GetStockObject has checked. The brushes are looked up
// in a table; an index not found there is taken for a pen.
void* MakeStock(int32 which)
{
    struct TBrushStock {
        int32 which;
        COLORREF color;
    };
    constexpr TBrushStock kBrushes[] = {{WHITE_BRUSH, RGB(255, 255, 255)}, {LTGRAY_BRUSH, RGB(192, 192, 192)},
                                        {GRAY_BRUSH, RGB(128, 128, 128)},  {DKGRAY_BRUSH, RGB(64, 64, 64)},
                                        {BLACK_BRUSH, RGB(0, 0, 0)},       {NULL_BRUSH, 0}};
    for (const TBrushStock& b : kBrushes) {
        if (b.which != which)
            continue;
        auto brush = std::make_unique<TShimBrush>();
        brush->stock = true;
        // The hollow flag, not the colour 0, is what FillRect and PatBlt test before they paint.
        brush->hollow = which == NULL_BRUSH;
        brush->color = b.color;
        return AddObject(std::move(brush));
    }
    // No brush matched. WHITE_PEN becomes white and the other two black, with NULL_PEN told apart
    // by its style.
    auto pen = std::make_unique<TShimPen>();
    pen->stock = true;
    pen->style = which == NULL_PEN ? PS_NULL : PS_SOLID;
    pen->color = which == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return AddObject(std::move(pen));
}

// The bitmap that a new context starts with, shared by all of them. Its stock flag lets
// SelectObject put it into several contexts at once and keeps DeleteObject from removing it.
HBITMAP EmptyBitmap()
{
    THandleTable& table = Table();
    if (!table.emptyBitmap) {
        auto bitmap = std::make_unique<TShimBitmap>();
        bitmap->stock = true;
        table.emptyBitmap = static_cast<HBITMAP>(AddObject(std::move(bitmap)));
    }
    return table.emptyBitmap;
}

// Swaps the object in a context's slot, keeping the selection counts.
template <class THandle>
HGDIOBJ Exchange(THandle& slot, THandle object)
{
    // A slot that is still empty finds no object, so there is no count to lower.
    if (TShimObject* old = FindObject(slot))
        --old->selections;
    // The new object must exist, since the result is used without a test. Selecting the object
    // that is already in the slot lowers and raises the same count, which leaves it as it was.
    ++FindObject(object)->selections;
    return std::exchange(slot, object);
}

// Classifies by box count: no box is NULLREGION, one is SIMPLEREGION, more are COMPLEXREGION.
int32 RegionKind(const TQRRegion& region)
{
    if (region.IsEmpty())
        return NULLREGION;
    return region.BoxCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// a ∩ b, which regions offer only for rects: a − (a − b).
void IntersectRegion(TQRRegion& a, const TQRRegion& b)
{
    // With a = 0..10 and b = 5..15 on one axis, outside becomes 0..5, and taking that from a
    // leaves 5..10. The copy is needed because a is still whole when the second subtraction
    // starts.
    TQRRegion outside = a;
    outside.Subtract(b);
    a.Subtract(outside);
}

// Without a valid surface the bounds are empty, so the effective clip is empty too and no pixel is
// reached.
TQRRect SurfaceBounds(const TShimDC& dc)
{
    return dc.surface.valid ? dc.surface.Bounds() : kQRZeroRect;
}

// The application clip, made from the surface bounds when there is none yet.
TQRRegion& ApplicationClip(TShimDC& dc)
{
    // A null pointer means that the application has set no clip. Cutting a rect out needs a region
    // to start from, hence the surface bounds.
    if (!dc.applicationClip) {
        dc.applicationClip = std::make_unique<TQRRegion>();
        dc.applicationClip->SetRect(SurfaceBounds(dc));
    }
    // Marked before the caller has changed the region, which works because the rebuild waits for
    // EffectiveClip. Callers must therefore finish their change before they ask for the effective
    // clip.
    ClipChanged(dc);
    return *dc.applicationClip;
}

// Logical to device coordinates. The viewport origin is the only transform applied, so sizes are
// not scaled.
TQRRect DeviceRect(const TShimDC& dc, int32 left, int32 top, int32 right, int32 bottom)
{
    return QRMovedWithin32Bits({left, top, right, bottom}, dc.viewport);
}

// A region object whose region fill sets; null when memory runs out.
template <class F>
HRGN NewRegion(F fill)
{
    // The region is filled before it enters the table, so a fill that throws leaves no half-made
    // handle behind.
    return CreateOrNull<HRGN>([&] {
        auto region = std::make_unique<TShimRegion>();
        fill(region->region);
        return AddObject(std::move(region));
    });
}

// The pixels still belong to the bitmap object. Its selection count keeps DeleteObject from
// freeing them while the context paints on them.
void SetSurface(TShimDC& dc, const TShimBitmap& bitmap)
{
    dc.surface = bitmap.map;
    ClipChanged(dc);
}

} // namespace

// The handle is used as a key and is never dereferenced, so null, deleted or invented handles
// simply give null.
TShimObject* FindObject(const void* handle)
{
    THandleTable& table = Table();
    const auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    return found == table.objects.end() ? nullptr : found->second.get();
}

TShimDC* FindDC(HDC dc) { return FindOfKind<TShimDC>(dc, TObjectKind::kDC); }
TShimBitmap* FindBitmap(HBITMAP bitmap) { return FindOfKind<TShimBitmap>(bitmap, TObjectKind::kBitmap); }
TShimPen* FindPen(HPEN pen) { return FindOfKind<TShimPen>(pen, TObjectKind::kPen); }
TShimBrush* FindBrush(HBRUSH brush) { return FindOfKind<TShimBrush>(brush, TObjectKind::kBrush); }
TShimRegion* FindRegion(HRGN region) { return FindOfKind<TShimRegion>(region, TObjectKind::kRegion); }
TShimFont* FindFont(HFONT font) { return FindOfKind<TShimFont>(font, TObjectKind::kFont); }

// Takes ownership and returns the new handle. The counter moves on after the insertion, so an
// insertion that throws uses up no number.
void* AddObject(TQROwnedPtr<TShimObject> object)
{
    THandleTable& table = Table();
    const uintptr_t handle = table.next;
    table.objects.emplace(handle, std::move(object));
    table.next += kHandleStep;
    return reinterpret_cast<void*>(handle);
}

// The painting code writes whole uint32 pixels, so surfaces of other depths give null here. Such a
// bitmap can still be selected and serve as the source of a blit.
TQRPixelMap* DrawableSurface(TShimDC& dc)
{
    TQRPixelMap& s = dc.surface;
    return s.valid && s.depth == 32 && s.bytesPerPixel == 4 ? &s : nullptr;
}

// Surface bounds ∩ system clip ∩ application clip, in device coordinates and rebuilt only when
// stale. Since the result starts from the surface bounds, a pixel inside it is also inside the
// surface; the span painters and VisiblePixel depend on this. The reference shows the context's
// own region, which a later rebuild overwrites.
const TQRRegion& EffectiveClip(TShimDC& dc)
{
    if (dc.clipStale) {
        dc.clip.SetRect(SurfaceBounds(dc));
        if (dc.systemClip)
            IntersectRegion(dc.clip, *dc.systemClip);
        if (dc.applicationClip)
            IntersectRegion(dc.clip, *dc.applicationClip);
        dc.clipStale = false;
    }
    return dc.clip;
}

// Only sets the flag, so several clip changes in a row cost one rebuild at the next EffectiveClip.
void ClipChanged(TShimDC& dc) { dc.clipStale = true; }

// Combines pen and destination bit by bit. R2_XORPEN is 7, so m = 6 selects ~p & d and p & ~d,
// which together are p ^ d. R2_NOT is 6, so m = 5 selects ~p & ~d and p & ~d, which is ~d whatever
// the pen.
uint32 ApplyRop2(uint32 destination, uint32 pen, int32 rop2)
{
    // The common case skips the bit logic. It also makes the pixel opaque, while the other modes
    // keep the destination's alpha.
    if (rop2 == R2_COPYPEN)
        return 0xFF000000 | pen;
    // The modes run from 1 to 16, so one less is a four-bit truth table: bit 2p + d holds the
    // result for pen bit p and destination bit d.
    const uint32 m = uint32(rop2 - 1);
    const uint32 p = pen, d = destination;
    uint32 rgb = 0;
    if (m & 1)
        rgb |= ~p & ~d;
    if (m & 2)
        rgb |= ~p & d;
    if (m & 4)
        rgb |= p & ~d;
    if (m & 8)
        rgb |= p & d;
    // The complements above also flip the alpha bits, so only the colour bits are taken from the
    // result.
    return (destination & kQRAlphaMask) | (rgb & kQRColorMask);
}

// Turns a ternary raster operation into the ROP2 mode that gives the same result, or 0 when the
// source matters. PATCOPY has the table 0xF0: bits becomes 0x0C and the result 13, R2_COPYPEN.
// PATINVERT has 0x5A, which gives 6 and so 7, R2_XORPEN. SRCCOPY has 0xCC, whose halves differ,
// and gives 0.
int32 Rop2OfPatternRop(DWORD rop)
{
    // The table byte holds the result for pattern P, source S and destination D at bit 4P + 2S +
    // D.
    const uint32 table = (rop >> 16) & 0xFF;
    // Reads the source when the entries with S = 1 differ from those with S = 0.
    if (((table >> 2) & 0x33) != (table & 0x33))
        return 0;
    // Keeps the four entries with S = 0: bits 0 and 1 stay, and bits 4 and 5 move down to 2 and 3,
    // the order that ApplyRop2 reads. Adding one keeps 0 free as the failure value.
    const uint32 bits = (table & 0x03) | ((table >> 2) & 0x0C);
    return int32(bits) + 1;
}

// Paints the device pixels x0 up to but not including x1 of a row. The pieces passed to the lambda
// have already been cut to the effective clip, so the row pointer is not tested again.
void PaintSpan(TShimDC& dc, TQRPixelMap& surface, int32 y, int32 x0, int32 x1, const TPaint& paint)
{
    ForEachClippedSpan(dc, y, x0, x1, [&](int32 row, int32 a, int32 b) {
        uint32* p = surface.Row32(row);
        for (int32 x = a; x < b; ++x)
            p[x] = ApplyRop2(p[x], paint.rgb, paint.rop2);
    });
}

// Works on its own copy of the rect, in device coordinates, since the intersection narrows it.
void PaintRect(TShimDC& dc, TQRPixelMap& surface, TQRRect r, const TPaint& paint)
{
    // Only the rows the clip reaches: a huge rect must not walk billions of empty rows.
    TQRRect bounds;
    EffectiveClip(dc).GetBounds(bounds);
    if (!r.Intersect(bounds, true))
        return;
    // The clip's bounds may cover gaps between its boxes; PaintSpan leaves those out row by row.
    for (int32 y = r.top; y < r.bottom; ++y)
        PaintSpan(dc, surface, y, r.left, r.right, paint);
}

// Asks for a span one pixel wide: the lambda runs only if part of it survives the clip. The
// coordinates are device coordinates.
bool ClipContains(TShimDC& dc, int32 x, int32 y)
{
    // In 64 bits: the pixel's right edge x + 1 exceeds the 32-bit range at the last column.
    bool inside = false;
    const int64 right = int64(x) + 1;
    ForEachClippedSpan(dc, y, x, int32(std::min<int64>(right, std::numeric_limits<int32>::max())),
                       [&](int32, int32, int32) { inside = true; });
    return inside;
}

HGDIOBJ GetStockObject(int32 which)
{
    // Tested first because this index lies beyond the slots of the stock array and would fail the
    // range check below.
    if (which == DEFAULT_GUI_FONT)
        return DefaultFont();
    if (which < 0 || which > NULL_PEN)
        return nullptr;
    // Made on first request and kept. If creation fails the slot stays null, so a later call tries
    // again. The reference holds while MakeStock adds to the table, because the slots are a plain
    // array apart from the map.
    void*& slot = Table().stock[which];
    if (!slot)
        slot = CreateOrNull<void*>([&] { return MakeStock(which); });
    return slot;
}

// Style and width are stored as given, with no check here.
HPEN CreatePen(int32 style, int32 width, COLORREF color)
{
    return CreateOrNull<HPEN>([&] {
        auto pen = std::make_unique<TShimPen>();
        pen->style = style;
        pen->width = width;
        pen->color = color;
        return AddObject(std::move(pen));
    });
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return CreateOrNull<HBRUSH>([&] {
        auto brush = std::make_unique<TShimBrush>();
        brush->color = color;
        return AddObject(std::move(brush));
    });
}

// Refuses unknown handles, stock objects and objects that a context still has selected, so a
// selected handle stays usable. The caller has to select something else first.
BOOL DeleteObject(HGDIOBJ handle)
{
    TShimObject* object = FindObject(handle);
    // A context is refused here because DeleteDC must first lower the counts of the objects it
    // holds.
    if (!object || object->stock || object->selections > 0 || object->kind == TObjectKind::kDC)
        return FALSE;
    Table().objects.erase(reinterpret_cast<uintptr_t>(handle));
    return TRUE;
}

// Returns the handle that was selected before, so that the caller can put it back, or null on
// failure. Regions are the exception: they return the kind of the resulting clip, cast to a
// handle.
HGDIOBJ SelectObject(HDC dcHandle, HGDIOBJ handle)
{
    TShimDC* dc = FindDC(dcHandle);
    TShimObject* object = FindObject(handle);
    if (!dc || !object)
        return nullptr;
    switch (object->kind) {
    case TObjectKind::kPen:
        return Exchange(dc->pen, static_cast<HPEN>(handle));
    case TObjectKind::kBrush:
        return Exchange(dc->brush, static_cast<HBRUSH>(handle));
    case TObjectKind::kBitmap: {
        auto* bitmap = static_cast<TShimBitmap*>(object);
        // Only memory contexts take a bitmap, and a bitmap can be in one context at a time. The
        // shared stock bitmap is exempt, and so is selecting again the one this context already
        // holds.
        if (!dc->memory || (bitmap->selections > 0 && !bitmap->stock && dc->bitmap != handle))
            return nullptr;
        HGDIOBJ old = Exchange(dc->bitmap, static_cast<HBITMAP>(handle));
        // The context paints through its own surface record, so this must follow the new bitmap.
        // It also marks the clip stale, as the bounds may differ.
        SetSurface(*dc, *bitmap);
        return old;
    }
    case TObjectKind::kRegion:
        // The clip takes a copy, so no selection is counted and the region may be deleted right
        // after the call.
        return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(dcHandle, static_cast<HRGN>(handle))));
    case TObjectKind::kFont:
        return Exchange(dc->font, static_cast<HFONT>(handle));
    default:
        return nullptr;
    }
}

// The context passed in is ignored. The new one starts as a memory context with the shared empty
// bitmap, and needs a bitmap selected before it can be painted on.
HDC CreateCompatibleDC(HDC)
{
    return CreateOrNull<HDC>([] {
        // The stock objects first, so that nothing can fail once the context exists.
        HBITMAP bitmap = EmptyBitmap();
        auto pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
        auto brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        HFONT font = DefaultFont();
        if (!pen || !brush || !font)
            return static_cast<void*>(nullptr);
        auto dc = std::make_unique<TShimDC>();
        // Taken before the pointer moves into the table. The object itself does not move, so the
        // reference stays good for the exchanges below.
        TShimDC& d = *dc;
        void* handle = AddObject(std::move(dc));
        Exchange(d.bitmap, bitmap);
        Exchange(d.pen, pen);
        Exchange(d.brush, brush);
        Exchange(d.font, font);
        return handle;
    });
}

// A context that paints on pixels owned by someone else, which must outlive its use. A failed
// creation finds no context and passes the null handle on.
HDC CreateSurfaceDC(const TQRPixelMap& surface)
{
    HDC handle = CreateCompatibleDC(nullptr);
    if (TShimDC* dc = FindDC(handle)) {
        // From here on SelectObject refuses bitmaps, so the surface set below cannot be replaced
        // that way.
        dc->memory = false;
        dc->surface = surface;
    }
    return handle;
}

// Also gives up what the context had selected. Without this the counts would stay above zero and
// DeleteObject would refuse those objects from then on.
BOOL DeleteDC(HDC handle)
{
    TShimDC* dc = FindDC(handle);
    if (!dc)
        return FALSE;
    for (const void* selected : {static_cast<const void*>(dc->bitmap), static_cast<const void*>(dc->pen),
                                 static_cast<const void*>(dc->brush), static_cast<const void*>(dc->font)})
        if (TShimObject* object = FindObject(selected))
            --object->selections;
    Table().objects.erase(reinterpret_cast<uintptr_t>(handle));
    return TRUE;
}

// Answers only the colour depth, and the same for whatever handle is passed; other indexes give 0.
int32 GetDeviceCaps(HDC, int32 index) { return index == BITSPIXEL ? 32 : 0; }

// The member pointer names the field, so one function serves the POINT fields of a context. An
// unknown context leaves previous unwritten.
BOOL ExchangePoint(HDC handle, POINT TShimDC::*field, POINT value, POINT* previous)
{
    TShimDC* dc = FindDC(handle);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->*field;
    dc->*field = value;
    return TRUE;
}

BOOL ReadPoint(HDC handle, POINT TShimDC::*field, POINT* out)
{
    const TShimDC* dc = FindDC(handle);
    if (!dc || !out)
        return FALSE;
    *out = dc->*field;
    return TRUE;
}

// The clip regions are kept in device coordinates, so moving the origin does not make them stale.
BOOL SetViewportOrgEx(HDC dc, int32 x, int32 y, POINT* previous)
{
    return ExchangePoint(dc, &TShimDC::viewport, {x, y}, previous);
}

BOOL GetViewportOrgEx(HDC dc, POINT* origin) { return ReadPoint(dc, &TShimDC::viewport, origin); }

// Painting writes straight into the pixels, so there is nothing queued to flush.
void GdiFlush() {}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, void*, DWORD)
{
    // Cleared first, so that each failure below leaves the caller with null.
    if (bits)
        *bits = nullptr;
    if (!info)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int32 depth = h.biBitCount;
    // The lowest 32-bit height is refused because its negation does not fit in 32 bits. A negative
    // height is otherwise valid and means rows stored from the top down.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == -0x7FFFFFFF - 1 || h.biPlanes != 1)
        return nullptr;
    if (depth != 1 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return nullptr;
    // Rows are padded to a multiple of four bytes. Five pixels at 24 bits are 120 bits: (120 + 31)
    // >> 5 is 4 words, so 16 bytes.
    const int64 rowBytes = ((int64(depth) * h.biWidth + 31) >> 5) * 4;
    const int64 height = h.biHeight < 0 ? -int64(h.biHeight) : h.biHeight;
    // The row size is tested first, which bounds the 64-bit product. After both tests row size and
    // total fit in an int32.
    if (rowBytes > 0x7FFFFFFF || rowBytes * height > 0x7FFFFFFF)
        return nullptr;
    return CreateOrNull<HBITMAP>([&] {
        auto bitmap = std::make_unique<TShimBitmap>();
        bitmap->pixels.reset(QRMemMgr::AllocateCleared(size_t(rowBytes * height), 1));
        if (depth <= 8) {
            const int32 entries = 1 << depth;
            // A count of 0, or one too large for the depth, means the full table. At 8 bits, 16
            // stays 16, while 0 and 300 both give 256. The caller's table must hold that many
            // entries.
            bitmap->colorCount = h.biClrUsed > 0 && h.biClrUsed < DWORD(entries) ? int32(h.biClrUsed) : entries;
            std::memcpy(bitmap->colors, info->bmiColors, sizeof(RGBQUAD) * size_t(bitmap->colorCount));
        }
        bitmap->map.Set(bitmap->pixels.get(), int32(rowBytes), h.biWidth, int32(height), depth, depth, depth >> 3,
                        h.biHeight < 0, depth == 16 ? kQRPixelFormat555 : kQRPixelFormatPlain);
        // Read before the bitmap moves into the table. The caller gets the pointer only once the
        // handle exists, and it stays valid until the bitmap is deleted.
        void* pixels = bitmap->pixels.get();
        void* handle = AddObject(std::move(bitmap));
        if (bits)
            *bits = pixels;
        return handle;
    });
}

// Modes outside R2_BLACK to R2_WHITE are refused with 0, which is no valid mode. ApplyRop2 relies
// on this range when it subtracts one.
int32 SetROP2(HDC dc, int32 mode)
{
    return mode < R2_BLACK || mode > R2_WHITE ? 0 : ExchangeField(dc, &TShimDC::rop2, mode, 0);
}

int32 GetROP2(HDC dc) { return ReadField(dc, &TShimDC::rop2, 0); }

// CLR_INVALID is the answer for an unknown context in the four colour functions here, since 0
// would be black.
COLORREF SetTextColor(HDC dc, COLORREF color) { return ExchangeField(dc, &TShimDC::textColor, color, CLR_INVALID); }

COLORREF GetTextColor(HDC dc) { return ReadField(dc, &TShimDC::textColor, CLR_INVALID); }

COLORREF SetBkColor(HDC dc, COLORREF color) { return ExchangeField(dc, &TShimDC::backColor, color, CLR_INVALID); }

COLORREF GetBkColor(HDC dc) { return ReadField(dc, &TShimDC::backColor, CLR_INVALID); }

int32 SetBkMode(HDC dc, int32 mode)
{
    return mode != TRANSPARENT && mode != OPAQUE ? 0 : ExchangeField(dc, &TShimDC::backMode, mode, 0);
}

int32 GetBkMode(HDC dc) { return ReadField(dc, &TShimDC::backMode, 0); }

HRGN CreateRectRgn(int32 left, int32 top, int32 right, int32 bottom)
{
    return NewRegion([&](TQRRegion& region) { region.SetRect({left, top, right, bottom}); });
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

// The new region is a copy with its own handle, which the caller releases with DeleteObject.
HRGN CreateRegionFrom(const TQRRegion& from)
{
    return NewRegion([&](TQRRegion& region) { region = from; });
}

// Points into the region object, so the pointer lasts only as long as the handle.
const TQRRegion* RegionOf(HRGN handle)
{
    TShimRegion* region = FindRegion(handle);
    return region ? &region->region : nullptr;
}

int32 CombineRgn(HRGN destination, HRGN aHandle, HRGN bHandle, int32 mode)
{
    TShimRegion* d = FindRegion(destination);
    TShimRegion* a = FindRegion(aHandle);
    TShimRegion* b = FindRegion(bHandle);
    // RGN_COPY reads only the first source, so the second may be null in that mode alone.
    if (!d || !a || (mode != RGN_COPY && !b))
        return ERROR;
    // Worked out in a copy, so the destination may also be one of the sources, and an unknown mode
    // leaves it unchanged.
    TQRRegion result = a->region;
    switch (mode) {
    case RGN_AND:
        IntersectRegion(result, b->region);
        break;
    case RGN_OR:
        result.Union(b->region);
        break;
    case RGN_XOR: {
        // (a ∪ b) − (a ∩ b). The common part must be taken before the union changes result. For
        // 0..10 and 5..15 it is 5..10, the union is 0..15, and 0..5 and 10..15 remain.
        TQRRegion both = result;
        IntersectRegion(both, b->region);
        result.Union(b->region);
        result.Subtract(both);
        break;
    }
    case RGN_DIFF:
        result.Subtract(b->region);
        break;
    case RGN_COPY:
        break;
    default:
        return ERROR;
    }
    d->region = std::move(result);
    return RegionKind(d->region);
}

int32 OffsetRgn(HRGN handle, int32 dx, int32 dy)
{
    TShimRegion* region = FindRegion(handle);
    if (!region)
        return ERROR;
    region->region.Offset(dx, dy);
    return RegionKind(region->region);
}

int32 GetRgnBox(HRGN handle, RECT* box)
{
    TShimRegion* region = FindRegion(handle);
    if (!region || !box)
        return ERROR;
    region->region.GetBounds(*box);
    return RegionKind(region->region);
}

// The rect is in logical coordinates. The result describes the effective clip, so it can be
// NULLREGION because of the system clip or the surface bounds alone.
int32 IntersectClipRect(HDC handle, int32 left, int32 top, int32 right, int32 bottom)
{
    TShimDC* dc = FindDC(handle);
    if (!dc)
        return ERROR;
    TQRRegion& clip = ApplicationClip(*dc);
    clip.IntersectRect(DeviceRect(*dc, left, top, right, bottom));
    return RegionKind(EffectiveClip(*dc));
}

int32 ExcludeClipRect(HDC handle, int32 left, int32 top, int32 right, int32 bottom)
{
    TShimDC* dc = FindDC(handle);
    if (!dc)
        return ERROR;
    TQRRegion cut;
    cut.SetRect(DeviceRect(*dc, left, top, right, bottom));
    // The cut must be made before the next line, which rebuilds the effective clip from it.
    ApplicationClip(*dc).Subtract(cut);
    return RegionKind(EffectiveClip(*dc));
}

// Replaces the application clip with a copy of the region, taken as device coordinates with no
// viewport shift. A null handle removes that clip; an unknown one returns ERROR and keeps the old
// clip.
int32 SelectClipRgn(HDC handle, HRGN regionHandle)
{
    TShimDC* dc = FindDC(handle);
    if (!dc)
        return ERROR;
    if (!regionHandle) {
        dc->applicationClip.reset();
    } else {
        const TQRRegion* region = RegionOf(regionHandle);
        if (!region)
            return ERROR;
        dc->applicationClip = std::make_unique<TQRRegion>(*region);
    }
    ClipChanged(*dc);
    return RegionKind(EffectiveClip(*dc));
}

// Returns -1 for a bad handle, 0 when no application clip is set, leaving the region as it was,
// and 1 after copying. The system clip is not part of the answer.
int32 GetClipRgn(HDC handle, HRGN regionHandle)
{
    TShimDC* dc = FindDC(handle);
    TShimRegion* region = FindRegion(regionHandle);
    if (!dc || !region)
        return -1;
    if (!dc->applicationClip)
        return 0;
    region->region = *dc->applicationClip;
    return 1;
}

int32 GetClipBox(HDC handle, RECT* box)
{
    TShimDC* dc = FindDC(handle);
    if (!dc || !box)
        return ERROR;
    const TQRRegion& clip = EffectiveClip(*dc);
    clip.GetBounds(*box);
    // The box goes back to logical coordinates: device 10..50 with the origin at 10 becomes 0..40.
    // An empty box is left unshifted.
    if (!clip.IsEmpty())
        box->OffsetByNegative(dc->viewport);
    return RegionKind(clip);
}

// Kept apart from the application clip, so SelectClipRgn with a null handle cannot lift it. The
// region is copied, and null removes the limit.
void SetSystemClip(HDC handle, const TQRRegion* region)
{
    TShimDC* dc = FindDC(handle);
    if (!dc)
        return;
    if (region)
        dc->systemClip = std::make_unique<TQRRegion>(*region);
    else
        dc->systemClip.reset();
    ClipChanged(*dc);
}

// Accepts a valid surface of whatever depth, unlike DrawableSurface. The pointer leads into the
// context and ends with it.
const TQRPixelMap* SurfaceOf(HDC handle)
{
    TShimDC* dc = FindDC(handle);
    return dc && dc->surface.valid ? &dc->surface : nullptr;
}

namespace {
// One set for the whole program, replaced as a whole by SetWindowServices.
TWindowServices gWindowServices;
} // namespace

void SetWindowServices(const TWindowServices& services) { gWindowServices = services; }

const TWindowServices& WindowServices() { return gWindowServices; }

// Stock objects are left out because they are made on demand and stay; contexts count like other
// objects.
int32 CountLiveObjects()
{
    int32 n = 0;
    for (const auto& [handle, object] : Table().objects)
        n += object->stock ? 0 : 1;
    return n;
}

int32 FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle)
{
    TShimDC* dc = FindDC(handle);
    TShimBrush* brush = FindBrush(brushHandle);
    if (!dc || !rect || !brush)
        return 0;
    TQRPixelMap* surface = DrawableSurface(*dc);
    if (!surface)
        return 0;
    // A hollow brush counts as success with nothing painted, but only after the handles and the
    // surface have been checked.
    if (brush->hollow)
        return 1;
    PaintRect(*dc, *surface, DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom),
              {PixelOf(brush->color), R2_COPYPEN});
    return 1;
}

BOOL PatBlt(HDC handle, int32 x, int32 y, int32 width, int32 height, DWORD rop)
{
    TShimDC* dc = FindDC(handle);
    const int32 rop2 = Rop2OfPatternRop(rop);
    if (!dc || rop2 == 0)
        return FALSE;
    TQRPixelMap* surface = DrawableSurface(*dc);
    TShimBrush* brush = FindBrush(dc->brush);
    if (!surface || !brush)
        return FALSE;
    // These three modes give the same result for each pen value, so they paint even with a hollow
    // brush. The others would need a colour it does not have.
    if (brush->hollow && rop2 != R2_NOT && rop2 != R2_BLACK && rop2 != R2_WHITE)
        return TRUE;
    PaintRect(*dc, *surface, DeviceRect(*dc, x, y, QRWrapAdd(x, width), QRWrapAdd(y, height)),
              {PixelOf(brush->color), rop2});
    return TRUE;
}

// Inverts the dots, so drawing the same rect a second time restores the pixels.
BOOL DrawFocusRect(HDC handle, const RECT* rect)
{
    TShimDC* dc = FindDC(handle);
    if (!dc || !rect)
        return FALSE;
    TQRPixelMap* surface = DrawableSurface(*dc);
    if (!surface)
        return FALSE;
    const TQRRect r = DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
    if (r.IsEmpty())
        return TRUE;
    // The colour 0 has no effect, since R2_NOT ignores the pen.
    const TPaint invert = {0, R2_NOT};
    // Every frame pixel once, corners included; the dots sit on even x + y.
    const auto dot = [&](int32 px, int32 py) {
        if (((px + py) & 1) == 0)
            PaintSpan(*dc, *surface, py, px, px + 1, invert);
    };
    for (int32 px = r.left; px < r.right; ++px) {
        dot(px, r.top);
        // In a rect one row high, top and bottom are the same row; a second inversion would undo
        // the first.
        if (r.bottom - 1 > r.top)
            dot(px, r.bottom - 1);
    }
    // Starts and ends one row inside, because the loop above has already done the corners. The
    // test on the right edge guards a rect one column wide in the same way.
    for (int32 py = r.top + 1; py < r.bottom - 1; ++py) {
        dot(r.left, py);
        if (r.right - 1 > r.left)
            dot(r.right - 1, py);
    }
    return TRUE;
}

namespace {

// The device pixel of a logical point, or null outside the clip or the surface.
uint32* VisiblePixel(HDC handle, int32 x, int32 y)
{
    TShimDC* dc = FindDC(handle);
    TQRPixelMap* surface = dc ? DrawableSurface(*dc) : nullptr;
    if (!surface)
        return nullptr;
    const int32 dx = QRWrapAdd(x, dc->viewport.x), dy = QRWrapAdd(y, dc->viewport.y);
    // The clip test comes before the address is formed. The effective clip lies inside the
    // surface, so a point that passes has a real pixel.
    return ClipContains(*dc, dx, dy) ? surface->Row32(dy) + dx : nullptr;
}

} // namespace

COLORREF GetPixel(HDC dc, int32 x, int32 y)
{
    const uint32* pixel = VisiblePixel(dc, x, y);
    return pixel ? ColorOf(*pixel) : CLR_INVALID;
}

COLORREF SetPixel(HDC dc, int32 x, int32 y, COLORREF color)
{
    uint32* pixel = VisiblePixel(dc, x, y);
    if (!pixel)
        return CLR_INVALID;
    *pixel = 0xFF000000 | PixelOf(color);
    // The top byte is dropped, so the result of a successful call cannot equal CLR_INVALID.
    return color & 0xFFFFFF;
}

} // namespace QRShim
