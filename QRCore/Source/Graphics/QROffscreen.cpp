/*
 * Holds a bitmap in memory and copies it to device contexts, ports and other offscreens. The base
 * class works out placement and routes each draw to DrawToDC, while TQROffscreen owns the memory,
 * the GDI bitmap and a counted device context. Create fills a bitmap header, and Refresh derives
 * the size, row and pixel fields and then the pixel map from it, so those fields follow the
 * header. Pixels lie either behind the header in one block or in a DIB section, and only the
 * latter can hand out a context to draw into.
 */
#include "QROffscreen.h"

#include "QRException.h"
#include "QRMemMgr.h"
#include "QRPort.h"

#include <cassert>
#include <new>

using namespace QRShim;

namespace {

// Size of the bitmap info header; the color table starts right behind it.
constexpr int32 kHeaderBytes = 40;

// Rows are padded to whole 32-bit words: 5 pixels at 24 bits are 120 bits, which round up to 4
// words or 16 bytes. The product is taken in 64 bits so that depth times width does not overflow.
int32 RowBytesOf(int32 depth, int32 width) { return int32(((int64(depth) * width + 31) >> 5) * 4); }

// The video drawing service, opened once for the process.
HDRAWDIB DrawDibService()
{
    static HDRAWDIB service = DrawDibOpen();
    return service;
}

} // namespace

TQROffscreenBase::TQROffscreenBase() { fPixelMap.owner = this; }

TQROffscreenBase::~TQROffscreenBase() = default;

bool TQROffscreenBase::Reset()
{
    fDrawMode = kQRDrawModeCopy;
    fFormat = kQRPixelFormatPlain;
    Clear();
    return true;
}

void TQROffscreenBase::Refresh()
{
    // The header must be read first, because the pixel map is built from the fields it sets.
    ReadHeader();
    RefreshPixelMap();
}

// Drops only the pointers; width, height and depth stay, so a cleared offscreen still describes
// its bitmap.
int32 TQROffscreenBase::Clear()
{
    fBits = nullptr;
    fDC = nullptr;
    return kQRNoError;
}

bool TQROffscreenBase::DrawToDC(HDC, const TQRRect&, const TQRRect&) { return false; }

TQRPixelMap* TQROffscreenBase::GetPixelMapRef() { return &fPixelMap; }

TQRPixelMap* TQROffscreenBase::GetPixelMap() { return &fPixelMap; }

bool TQROffscreenBase::GetBounds(TQRRect& bounds)
{
    bounds = {0, 0, fWidth, fHeight};
    return true;
}

TQRRect* TQROffscreenBase::GetRect(TQRRect& rect)
{
    rect = {0, 0, fWidth, fHeight};
    return &rect;
}

HDC TQROffscreenBase::GetDC() { return nullptr; }

void TQROffscreenBase::ReleaseDC() {}

void TQROffscreenBase::SetOrigin(int32, int32) {}

void TQROffscreenBase::ReadHeader() {}

bool TQROffscreenBase::SetDrawMode(int32 mode)
{
    fDrawMode = mode;
    return true;
}

void TQROffscreenBase::GetPixel(int32, int32, TQRPixelColor&) {}

void TQROffscreenBase::SetPixel(int32, int32, const TQRPixelColor&) {}

bool TQROffscreenBase::DrawAt(TQROffscreenBase& target, const TQRPoint& point, int32 anchor)
{
    TQRRect placement;
    ComputePlacement(point, anchor, placement);
    return DrawIntoOffscreen(target, placement, {0, 0, fWidth, fHeight});
}

// Puts the bitmap so that its anchor point falls on the given point. For a 100 by 50 bitmap,
// anchor 4 is column 1 and row 1, so the point (200, 100) gives a rect from (150, 75) to (250,
// 125). An anchor outside the range leaves the rect at (0, 0).
bool TQROffscreenBase::ComputePlacement(const TQRPoint& point, int32 anchor, TQRRect& placement)
{
    placement = {0, 0, fWidth, fHeight};
    if (anchor < kQRAnchorTopLeft || anchor > kQRAnchorBottomRight)
        return true;
    // Columns and rows of the anchor grid: start, half, whole.
    const int32 column = anchor % 3, row = anchor / 3;
    const int32 ax = column == 0 ? 0 : column == 1 ? fWidth / 2 : fWidth;
    const int32 ay = row == 0 ? 0 : row == 1 ? fHeight / 2 : fHeight;
    placement.Offset(QRWrapSub(point.x, ax), QRWrapSub(point.y, ay));
    return true;
}

bool TQROffscreenBase::DrawIntoOffscreen(TQROffscreenBase& target, const TQRRect& destinationRect,
                                         const TQRRect& sourceRect)
{
    // A target without a context, such as one whose pixels are not in a DIB section, makes the
    // draw fail here. Once obtained, the context is released whether or not the draw succeeds.
    HDC dc = target.GetDC();
    if (!dc)
        return false;
    const bool drawn = DrawToDC(dc, destinationRect, sourceRect);
    target.ReleaseDC();
    return drawn;
}

bool TQROffscreenBase::DrawIntoOffscreenRect(TQROffscreenBase& target, const TQRRect& destinationRect)
{
    return DrawIntoOffscreen(target, destinationRect, {0, 0, fWidth, fHeight});
}

bool TQROffscreenBase::StretchIntoOffscreen(TQROffscreenBase& target)
{
    // The target's context draws at its origin: its whole bitmap lies there.
    TQRRect whole = {0, 0, target.fWidth, target.fHeight};
    // With an origin of (10, 20) the target's viewport is shifted by (-10, -20), so a rect
    // starting at (10, 20) lands on its first pixel.
    whole.Offset(target.fOriginX, target.fOriginY);
    return DrawIntoOffscreen(target, whole, {0, 0, fWidth, fHeight});
}

bool TQROffscreenBase::DrawIntoPort(TQRPort& port, const TQRRect& destinationRect, const TQRRect& sourceRect)
{
    TQRPoint origin;
    port.GetOrigin(origin);
    TQRRect destination = destinationRect;
    destination.OffsetBy(origin);
    // The port's own device context comes first, then its offscreen; a port with neither draws
    // nothing and yields false.
    if (HDC dc = port.GetDeviceContext())
        return DrawToDC(dc, destination, sourceRect);
    if (TQROffscreenBase* offscreen = port.GetOffscreen())
        return DrawIntoOffscreen(*offscreen, destination, sourceRect);
    return false;
}

void TQROffscreenBase::RefreshPixelMap()
{
    fPixelMap.Set(fBits, fRowBytes, fWidth, fHeight, fDepth, fDepth, fBytesPerPixel, fTopDown, fFormat);
    fPixelMap.owner = this;
}

TQROffscreen::TQROffscreen(int32 width, int32 height, int32 depth, int32 originX, int32 originY, bool topDown,
                           bool dibSection)
{
    fOriginX = originX;
    fOriginY = originY;
    // Must be set before Create, which reads it to decide where the pixels live.
    fDIBSection = dibSection;
    // The description holds even when the bitmap cannot be made, so that copies keep it.
    fWidth = width;
    fHeight = height;
    fDepth = depth > 0 ? depth : GetDeviceCaps(nullptr, BITSPIXEL);
    fTopDown = topDown;
    Create(width, height, fDepth, topDown);
}

TQROffscreen::~TQROffscreen()
{
    // Ports hold a reference while they hold a device-context use, so none is left here.
    assert(fDCUses == 0);
    Clear();
}

// Every early return leaves fCreated false, which is how a failed bitmap shows. An info block
// allocated before the failure stays until Clear frees it.
void TQROffscreen::Create(int32 width, int32 height, int32 depth, bool topDown)
{
    if (width <= 0 || height <= 0 || depth <= 0 || depth > 32)
        return;
    const int32 colors = depth <= 8 ? 1 << depth : 0;
    // One block holds header, color table and, without a DIB section, the pixels. At 100 by 50 and
    // 8 bits that is 40 + 1024 + 5000 = 6064 bytes.
    const int64 pixelBytes = fDIBSection ? 0 : int64(RowBytesOf(depth, width)) * height;
    const int64 infoBytes = kHeaderBytes + 4 * int64(colors) + pixelBytes;
    // The pixel size is tested on its own because infoBytes leaves it out for a DIB section.
    if (int64(RowBytesOf(depth, width)) * height > 0x7FFFFFFF || infoBytes > 0x7FFFFFFF)
        return;
    try {
        fInfoBlock = static_cast<uint8*>(QRMemMgr::AllocateCleared(size_t(infoBytes), 1));
    } catch (const TQRException&) {
        return;
    }
    fBitmapInfo = reinterpret_cast<BITMAPINFO*>(fInfoBlock);
    fHeader = &fBitmapInfo->bmiHeader;
    fHeader->biSize = kHeaderBytes;
    fHeader->biWidth = width;
    // A negative height in the header marks rows stored from the top down; ReadHeader turns the
    // sign back into fTopDown.
    fHeader->biHeight = topDown ? -height : height;
    fHeader->biPlanes = 1;
    fHeader->biBitCount = WORD(depth);
    fColorTable = reinterpret_cast<RGBQUAD*>(fInfoBlock + kHeaderBytes);
    // Index 0 is white and the last index black.
    for (int32 i = 0; i < colors; ++i) {
        const BYTE grey = BYTE(colors - 1 - i);
        fColorTable[i] = {grey, grey, grey, 0};
    }
    fHeader->biClrUsed = DWORD(colors);
    if (fDIBSection) {
        void* bits = nullptr;
        fBitmap = CreateDIBSection(nullptr, fBitmapInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!fBitmap)
            return;
        fDIBBits = static_cast<uint8*>(bits);
    } else {
        fDIBBits = fInfoBlock + kHeaderBytes + 4 * colors;
    }
    Refresh();
    fCreated = true;
}

int32 TQROffscreen::Clear()
{
    // The bitmap has to leave the context before either is deleted. Any uses still counted end
    // here, so handles got earlier from GetDC are no longer valid.
    if (fDC) {
        SetViewportOrgEx(fDC, fSavedViewport.x, fSavedViewport.y, nullptr);
        SelectObject(fDC, fPreviousBitmap);
        DeleteDC(fDC);
        fDCUses = 0;
    }
    if (fBitmap)
        DeleteObject(fBitmap);
    QRMemMgr::Free(fInfoBlock);
    fInfoBlock = nullptr;
    fBitmapInfo = nullptr;
    fHeader = nullptr;
    fColorTable = nullptr;
    fDIBBits = nullptr;
    fBitmap = nullptr;
    fPreviousBitmap = nullptr;
    fCreated = false;
    TQROffscreenBase::Clear();
    // Runs after the base has cleared fBits, so that the pixel map does not keep pointing at freed
    // pixels.
    RefreshPixelMap();
    return kQRNoError;
}

void TQROffscreen::ReadHeader()
{
    // Without a header the fields keep the description given to the constructor.
    if (!fHeader)
        return;
    fWidth = fHeader->biWidth;
    fHeight = fHeader->biHeight < 0 ? -fHeader->biHeight : fHeader->biHeight;
    fBits = fDIBBits;
    fDepth = fHeader->biBitCount;
    fRowBytes = RowBytesOf(fDepth, fWidth);
    fRowPadding = fRowBytes - (fDepth * fWidth) / 8;
    fBytesPerPixel = fDepth >> 3;
    fTopDown = fHeader->biHeight <= 0;
}

// Uses are counted: the first creates the context and later ones share it, so each successful call
// needs its own ReleaseDC.
HDC TQROffscreen::GetDC()
{
    if (fDCUses > 0) {
        ++fDCUses;
        return fDC;
    }
    if (!fBitmap)
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return nullptr;
    fPreviousBitmap = SelectObject(dc, fBitmap);
    SetViewportOrgEx(dc, -fOriginX, -fOriginY, &fSavedViewport);
    fDC = dc;
    fDCUses = 1;
    return dc;
}

void TQROffscreen::ReleaseDC()
{
    // At zero the count is not lowered, so an unmatched release does nothing.
    if (fDCUses == 0 || --fDCUses > 0)
        return;
    SetViewportOrgEx(fDC, fSavedViewport.x, fSavedViewport.y, nullptr);
    SelectObject(fDC, fPreviousBitmap);
    DeleteDC(fDC);
    fDC = nullptr;
    fPreviousBitmap = nullptr;
}

void TQROffscreen::SetOrigin(int32 x, int32 y)
{
    fOriginX = x;
    fOriginY = y;
    // A context already handed out must follow the new origin too; fSavedViewport keeps the value
    // to restore at the end.
    if (fDC)
        SetViewportOrgEx(fDC, -x, -y, nullptr);
}

// Video drawing needs the service and a bottom-up bitmap; on refusal the former mode stays.
bool TQROffscreen::SetDrawMode(int32 mode)
{
    if (mode == kQRDrawModeVideo && (!DrawDibService() || fTopDown))
        return false;
    return TQROffscreenBase::SetDrawMode(mode);
}

bool TQROffscreen::DrawToDC(HDC dc, const TQRRect& d, const TQRRect& s)
{
    if (!fCreated)
        return false;
    if (fDrawMode == kQRDrawModeVideo) {
        if (fTopDown)
            return false;
        return DrawDibDraw(DrawDibService(), dc, d.left, d.top, d.Width(), d.Height(), fHeader, fDIBBits, s.left,
                           s.top, s.Width(), s.Height(), 0) != FALSE;
    }
    if (fDrawMode != kQRDrawModeCopy)
        return false;
    if (!fBitmap)
        return StretchDIBits(dc, d.left, d.top, d.Width(), d.Height(), s.left, s.top, s.Width(), s.Height(),
                             fDIBBits, fBitmapInfo, DIB_RGB_COLORS, SRCCOPY) != 0;
    // Completes GDI calls still batched on this thread before the bitmap is copied.
    GdiFlush();
    // A bitmap sits in one context at a time: the own context lets it go for the copy.
    if (fDC)
        SelectObject(fDC, fPreviousBitmap);
    HDC temporary = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(temporary, fBitmap);
    const bool copied = d.IsSameSize(s)
                            ? BitBlt(dc, d.left, d.top, d.Width(), d.Height(), temporary, s.left, s.top, SRCCOPY)
                            : StretchBlt(dc, d.left, d.top, d.Width(), d.Height(), temporary, s.left, s.top,
                                         s.Width(), s.Height(), SRCCOPY);
    SelectObject(temporary, previous);
    DeleteDC(temporary);
    // Puts the bitmap back, so holders of the shared context can go on drawing into it.
    if (fDC)
        SelectObject(fDC, fBitmap);
    return copied;
}

uint8* TQROffscreen::PixelAt(int32 x, int32 y) const
{
    if (!fBits || x < 0 || y < 0 || x >= fWidth || y >= fHeight)
        return nullptr;
    // Bottom-up bitmaps store the last row first: with a height of 10, y = 0 is stored row 9.
    const int32 row = fTopDown ? y : fHeight - 1 - y;
    return fBits + ptrdiff_t(row) * fRowBytes + ptrdiff_t(x) * fBytesPerPixel;
}

void TQROffscreen::GetPixel(int32 x, int32 y, TQRPixelColor& color)
{
    const uint8* p = PixelAt(x, y);
    if (!p)
        return;
    if (fBytesPerPixel == 4) {
        color = {p[3], p[2], p[1], p[0]};
    } else if (fDepth == 8 && fColorTable) {
        const RGBQUAD& q = fColorTable[*p];
        color = {255, q.rgbRed, q.rgbGreen, q.rgbBlue};
    }
}

void TQROffscreen::SetPixel(int32 x, int32 y, const TQRPixelColor& color)
{
    uint8* p = PixelAt(x, y);
    // Points outside the bitmap and depths other than 32 bits are ignored.
    if (!p || fBytesPerPixel != 4)
        return;
    // Bytes lie in the order blue, green, red, alpha, and each takes the high byte of its channel,
    // so 0x8000 is stored as 0x80.
    p[0] = uint8(color.blue >> 8);
    p[1] = uint8(color.green >> 8);
    p[2] = uint8(color.red >> 8);
    p[3] = uint8(color.alpha >> 8);
}

// Returns null only when the object itself cannot be allocated; a bitmap that could not be made
// still gives an object. The caller owns the result.
TQROffscreen* QRNewOffscreen(int32 width, int32 height, int32 depth, int32 originX, int32 originY, bool topDown,
                             bool dibSection)
{
    return new (std::nothrow) TQROffscreen(width, height, depth, originX, originY, topDown, dibSection);
}

TQROffscreen* QRCopyOffscreen(TQROffscreenBase& source)
{
    const TQRPoint origin = source.GetOrigin();
    // The copy is always a DIB section, whatever the source is, because StretchIntoOffscreen needs
    // a context from it.
    TQROffscreen* copy = QRNewOffscreen(source.GetWidth(), source.GetHeight(), source.GetDepth(), origin.x, origin.y,
                                        source.IsTopDown(), true);
    if (!copy)
        return nullptr;
    // The bitmap only for a source that has one; the description either way.
    if (!source.IsCreated())
        copy->Clear();
    else if (copy->IsCreated())
        source.StretchIntoOffscreen(*copy);
    return copy;
}
