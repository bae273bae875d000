// The objects behind the software device context's handles, and the painting core that the
// shapes and blits share: effective clips, raster operations and clipped spans.
#pragma once

#include "QRException.h"
#include "QROwnedPtr.h"
#include "QRRegion.h"
#include "QRShimDC.h"

#include <utility>

namespace QRShim {

enum class TObjectKind : uint8 { kDC, kBitmap, kPen, kBrush, kRegion, kDrawDib, kFont };

struct TShimObject {
    explicit TShimObject(TObjectKind k) : kind(k) {}
    virtual ~TShimObject() = default;

    const TObjectKind kind;
    bool stock = false;
    // Contexts that have this pen, brush or bitmap selected; such objects are not deleted.
    int32 selections = 0;
};

struct TShimBitmap : TShimObject {
    TShimBitmap() : TShimObject(TObjectKind::kBitmap) {}

    TQRPixelMap map;  // invalid for the empty stock bitmap
    TQROwnedBlock pixels;
    RGBQUAD colors[256] = {};
    int32 colorCount = 0;
};

struct TShimPen : TShimObject {
    TShimPen() : TShimObject(TObjectKind::kPen) {}

    int32 style = PS_SOLID;
    int32 width = 1;
    COLORREF color = 0;
};

struct TShimBrush : TShimObject {
    TShimBrush() : TShimObject(TObjectKind::kBrush) {}

    bool hollow = false;
    COLORREF color = 0;
};

struct TShimRegion : TShimObject {
    TShimRegion() : TShimObject(TObjectKind::kRegion) {}

    TQRRegion region;
};

struct TShimFont : TShimObject {
    TShimFont() : TShimObject(TObjectKind::kFont) {}

    LOGFONTA font = {};
};

struct TShimDrawDib : TShimObject {
    TShimDrawDib() : TShimObject(TObjectKind::kDrawDib) {}
};

struct TShimDC : TShimObject {
    TShimDC() : TShimObject(TObjectKind::kDC) {}

    // A memory context draws into its selected bitmap; a surface context into the surface.
    bool memory = true;
    TQRPixelMap surface;
    HBITMAP bitmap = nullptr;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    POINT viewport = {0, 0};
    POINT position = {0, 0};
    int32 rop2 = R2_COPYPEN;
    COLORREF textColor = 0;
    COLORREF backColor = 0xFFFFFF;
    int32 backMode = OPAQUE;
    // Device pixels; null: none.
    TQROwnedPtr<TQRRegion> applicationClip;
    TQROwnedPtr<TQRRegion> systemClip;
    // Surface bounds ∩ system clip ∩ application clip, rebuilt when one of them changes.
    TQRRegion clip;
    bool clipStale = true;
};

// Handle lookups: null for an unknown handle or one of another kind.
TShimObject* FindObject(const void* handle);
TShimDC* FindDC(HDC dc);
TShimBitmap* FindBitmap(HBITMAP bitmap);
TShimPen* FindPen(HPEN pen);
TShimBrush* FindBrush(HBRUSH brush);
TShimRegion* FindRegion(HRGN region);
TShimFont* FindFont(HFONT font);
// The stock font of new contexts; made on first use.
HFONT DefaultFont();
// Stores a new object and answers its handle.
void* AddObject(TQROwnedPtr<TShimObject> object);
// The handle of what make builds and stores, or null when memory runs out: creation calls
// answer failure rather than throw.
template <class THandle, class F>
THandle CreateOrNull(F make) noexcept
{
    try {
        return static_cast<THandle>(make());
    } catch (const TQRException&) {
        return nullptr;
    }
}

// A field of the context: replaced, answering the old value, or read; fail for an unknown
// context.
template <class T>
T ExchangeField(HDC handle, T TShimDC::*field, T value, T fail)
{
    TShimDC* dc = FindDC(handle);
    return dc ? std::exchange(dc->*field, value) : fail;
}
template <class T>
T ReadField(HDC handle, T TShimDC::*field, T fail)
{
    const TShimDC* dc = FindDC(handle);
    return dc ? dc->*field : fail;
}
// The same for points, in the form of the calls that pass them: FALSE for an unknown context.
BOOL ExchangePoint(HDC handle, POINT TShimDC::*field, POINT value, POINT* previous);
BOOL ReadPoint(HDC handle, POINT TShimDC::*field, POINT* out);

// The context's drawable 32-bit surface, or null.
TQRPixelMap* DrawableSurface(TShimDC& dc);
const TQRRegion& EffectiveClip(TShimDC& dc);
// Marks the effective clip for rebuilding.
void ClipChanged(TShimDC& dc);

// 0x00RRGGBB of a colour value.
constexpr uint32 PixelOf(COLORREF c)
{
    return uint32(GetRValue(c)) << 16 | uint32(GetGValue(c)) << 8 | GetBValue(c);
}
constexpr COLORREF ColorOf(uint32 pixel) { return RGB(BYTE(pixel >> 16), BYTE(pixel >> 8), BYTE(pixel)); }

// One line raster operation of a pen or brush colour on a destination pixel. The copy
// operation writes alpha 255; the others keep the destination's alpha.
uint32 ApplyRop2(uint32 destination, uint32 pen, int32 rop2);
// The line raster operation of a blit code that does not read the source; 0 for one that does.
int32 Rop2OfPatternRop(DWORD rop);

// What a shape paints with: a colour through a raster operation.
struct TPaint {
    uint32 rgb;
    int32 rop2;
};

// Paints device pixels [x0, x1) of row y, inside the effective clip.
void PaintSpan(TShimDC& dc, TQRPixelMap& surface, int32 y, int32 x0, int32 x1, const TPaint& paint);
// Paints the device pixels of r inside the effective clip.
void PaintRect(TShimDC& dc, TQRPixelMap& surface, TQRRect r, const TPaint& paint);
// Calls f(y, x0, x1) for every piece of [x0, x1) x row y inside the effective clip.
template <class F>
void ForEachClippedSpan(TShimDC& dc, int32 y, int32 x0, int32 x1, F f)
{
    const TQRRegion& clip = EffectiveClip(dc);
    const TQRRect* boxes = clip.Boxes();
    for (int32 i = 0; i < clip.BoxCount(); ++i) {
        const TQRRect& box = boxes[i];
        if (box.top > y)
            break;
        if (y >= box.bottom)
            continue;
        const int32 a = x0 > box.left ? x0 : box.left;
        const int32 b = x1 < box.right ? x1 : box.right;
        if (a < b)
            f(y, a, b);
    }
}
bool ClipContains(TShimDC& dc, int32 x, int32 y);

} // namespace QRShim
