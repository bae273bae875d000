// Offscreens: device-independent bitmaps that the program draws into and then shows. The
// software port renders into an offscreen's pixel map, windows copy it to the screen, images
// may keep their pixels in one, and the desktop keeps one per monitor.
//
// Offscreens are reference-counted: ports that draw into one hold a reference, so that the
// offscreen outlives them. QRNewOffscreen hands out the creation reference; Release it.
#pragma once

#include "QRPixelMap.h"
#include "QRRect.h"
#include "QRRefCounted.h"
#include "QRShimDC.h"

class TQRPort;

// The colour of GetPixel and SetPixel, in this order.
struct TQRPixelColor {
    uint16 alpha;
    uint16 red;
    uint16 green;
    uint16 blue;
};

// Draw modes.
constexpr int32 kQRDrawModeCopy = 0;
constexpr int32 kQRDrawModeVideo = 1;  // smooth scaling; bottom-up bitmaps only

// Placement anchors of ComputePlacement.
enum : int32 {
    kQRAnchorTopLeft,
    kQRAnchorTopCenter,
    kQRAnchorTopRight,
    kQRAnchorLeftCenter,
    kQRAnchorCenter,
    kQRAnchorRightCenter,
    kQRAnchorBottomLeft,
    kQRAnchorBottomCenter,
    kQRAnchorBottomRight,
};

class TQROffscreenBase : public TQRRefCounted {
public:
    TQROffscreenBase();
    TQROffscreenBase(const TQROffscreenBase&) = delete;
    TQROffscreenBase& operator=(const TQROffscreenBase&) = delete;

    // Draw mode and format back to 0, then Clear.
    virtual bool Reset();
    // ReadHeader, then the pixel map rebuilt from the description.
    virtual void Refresh();
    virtual int32 Clear();
    virtual bool DrawToDC(QRShim::HDC dc, const TQRRect& destinationRect, const TQRRect& sourceRect);
    ~TQROffscreenBase() override;
    virtual TQRPixelMap* GetPixelMapRef();
    virtual TQRPixelMap* GetPixelMap();
    // {0, 0, width, height}.
    virtual bool GetBounds(TQRRect& bounds);
    virtual TQRRect* GetRect(TQRRect& rect);
    // Nested: every GetDC needs one ReleaseDC.
    virtual QRShim::HDC GetDC();
    virtual void ReleaseDC();
    // The drawing coordinate of the top-left pixel.
    virtual void SetOrigin(int32 x, int32 y);
    virtual void ReadHeader();
    virtual bool SetDrawMode(int32 mode);
    virtual void GetPixel(int32 x, int32 y, TQRPixelColor& color);
    virtual void SetPixel(int32 x, int32 y, const TQRPixelColor& color);
    virtual bool DrawAt(TQROffscreenBase& target, const TQRPoint& point, int32 anchor);
    // The bounds moved so that the anchor lies at the point; other anchors leave them.
    virtual bool ComputePlacement(const TQRPoint& point, int32 anchor, TQRRect& placement);

    // Through the target's device context.
    bool DrawIntoOffscreen(TQROffscreenBase& target, const TQRRect& destinationRect, const TQRRect& sourceRect);
    bool DrawIntoOffscreenRect(TQROffscreenBase& target, const TQRRect& destinationRect);
    // The whole source scaled to the whole target.
    bool StretchIntoOffscreen(TQROffscreenBase& target);
    // The destination rect is moved by the port's origin; drawn through the port's device
    // context, or else into its offscreen.
    bool DrawIntoPort(TQRPort& port, const TQRRect& destinationRect, const TQRRect& sourceRect);
    void RefreshPixelMap();

    bool IsCreated() const { return fCreated; }
    int32 GetDrawMode() const { return fDrawMode; }
    int32 GetWidth() const { return fWidth; }
    int32 GetHeight() const { return fHeight; }
    int32 GetDepth() const { return fDepth; }
    bool IsTopDown() const { return fTopDown; }
    bool IsDIBSection() const { return fDIBSection; }
    TQRPoint GetOrigin() const { return {fOriginX, fOriginY}; }
    int32 GetDCUseCount() const { return fDCUses; }

protected:
    bool fCreated = false;
    int32 fDrawMode = kQRDrawModeCopy;
    TQRPixelMap fPixelMap;
    int32 fOriginY = 0;
    int32 fOriginX = 0;
    int32 fWidth = 0;
    int32 fHeight = 0;
    uint8* fBits = nullptr;
    int32 fDepth = 0;
    int32 fRowBytes = 0;
    int32 fRowPadding = 0;
    int32 fBytesPerPixel = 0;
    int32 fFormat = kQRPixelFormatPlain;
    bool fTopDown = false;
    bool fDIBSection = false;
    int32 fDCUses = 0;
    QRShim::HDC fDC = nullptr;
    QRShim::HGDIOBJ fPreviousBitmap = nullptr;
};

// A device-independent bitmap: a DIB section, or a packed bitmap in memory, with a memory
// device context made on demand.
class TQROffscreen : public TQROffscreenBase {
public:
    // A depth of 0 takes the screen's. Failing to get the memory or the bitmap leaves the
    // offscreen not created: every draw answers false and GetDC none.
    TQROffscreen(int32 width, int32 height, int32 depth, int32 originX, int32 originY, bool topDown,
                 bool dibSection);
    ~TQROffscreen() override;

    int32 Clear() override;
    bool DrawToDC(QRShim::HDC dc, const TQRRect& destinationRect, const TQRRect& sourceRect) override;
    QRShim::HDC GetDC() override;
    void ReleaseDC() override;
    void SetOrigin(int32 x, int32 y) override;
    void ReadHeader() override;
    bool SetDrawMode(int32 mode) override;
    // Outside {0, 0, width, height} nothing happens. Channels read as 0 to 255; SetPixel writes
    // the high byte of each channel.
    void GetPixel(int32 x, int32 y, TQRPixelColor& color) override;
    void SetPixel(int32 x, int32 y, const TQRPixelColor& color) override;

    const QRShim::BITMAPINFO* GetBitmapInfo() const { return fBitmapInfo; }
    QRShim::HBITMAP GetBitmap() const { return fBitmap; }

private:
    void Create(int32 width, int32 height, int32 depth, bool topDown);
    uint8* PixelAt(int32 x, int32 y) const;

    uint8* fInfoBlock = nullptr;
    QRShim::BITMAPINFO* fBitmapInfo = nullptr;
    QRShim::BITMAPINFOHEADER* fHeader = nullptr;
    QRShim::RGBQUAD* fColorTable = nullptr;
    uint8* fDIBBits = nullptr;
    QRShim::HBITMAP fBitmap = nullptr;
    QRShim::POINT fSavedViewport = {0, 0};
};

// None only when the object cannot be allocated; check IsCreated. The pixels start cleared.
TQROffscreen* QRNewOffscreen(int32 width, int32 height, int32 depth, int32 originX, int32 originY, bool topDown,
                             bool dibSection);
// The source's size, depth, origin and orientation, always as a DIB section, with its pixels
// when the source is created.
TQROffscreen* QRCopyOffscreen(TQROffscreenBase& source);
