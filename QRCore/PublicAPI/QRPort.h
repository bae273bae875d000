// The drawing port: the one abstract surface all drawing goes through. Parts draw into a
// port, images and offscreens are blitted through a port, text is measured through a port.
// The concrete ports are the antialiased software port, the GDI port over a device context
// and the group port over several ports.
//
// Coordinates: drawing operations take local coordinates, to which the port adds its origin.
// Clip rects (ClipRect, ExcludeRect, GetClipBounds, the clip arguments of the blit operations
// once the origin is added) and the clip region are in device coordinates.
//
// Ports that draw into an offscreen work in its pixel-map coordinates internally: device
// coordinates less the device offset (where the pixel map sits among the device coordinates,
// the offscreen's origin). The blit bodies shared by every port do the same.
#pragma once

#include "QRBlitter.h"
#include "QRCountedPtr.h"
#include "QRFontSpec.h"
#include "QROwnedPtr.h"
#include "QRRGB48.h"
#include "QRRect.h"
#include "QRRefCounted.h"
#include "QRRegion.h"
#include "QRShimDC.h"

class TQROffscreenBase;
class TQRPolygon;
class TQRString;

inline constexpr TQRRGB48 kQRBlack = {0x0000, 0x0000, 0x0000};
inline constexpr TQRRGB48 kQRWhite = {0xFFFF, 0xFFFF, 0xFFFF};
inline constexpr TQRRGB48 kQRRed = {0xFFFF, 0x0000, 0x0000};
inline constexpr TQRRGB48 kQRGreen = {0x0000, 0xFFFF, 0x0000};
inline constexpr TQRRGB48 kQRBlue = {0x0000, 0x0000, 0xFFFF};
// The first fill and back colour of every port.
inline constexpr TQRRGB48 kQRGrey = {0xDDDD, 0xDDDD, 0xDDDD};

// Colour conversions: only the high byte of each channel counts.
constexpr uint32 QRPixelOfRGB48(const TQRRGB48& c, uint8 alpha)
{
    return uint32(alpha) << 24 | uint32(c.red >> 8) << 16 | uint32(c.green & 0xFF00) | uint32(c.blue >> 8);
}
constexpr QRShim::COLORREF QRColorRefOfRGB48(const TQRRGB48& c)
{
    return QRShim::COLORREF(c.red >> 8) | QRShim::COLORREF(c.green >> 8) << 8 | QRShim::COLORREF(c.blue >> 8) << 16;
}
constexpr TQRRGB48 QRRGB48OfColorRef(QRShim::COLORREF c)
{
    return {uint16(QRShim::GetRValue(c) << 8), uint16(QRShim::GetGValue(c) << 8), uint16(QRShim::GetBValue(c) << 8)};
}
// The GDI port's pens use palette-relative colour values.
constexpr QRShim::COLORREF kQRPaletteRelative = 0x02000000;

// Pen modes and kinds.
constexpr int32 kQRPenModeInvert = 3;  // drawing twice erases
constexpr int32 kQRPenModeCopy = 4;
constexpr int32 kQRPenSolid = 0;
constexpr int32 kQRPenDashed = 1;
constexpr int32 kQRPenDotted = 2;
constexpr int32 kQRPenAlphaOnly = 3;  // the software port accumulates coverage into alpha alone

// DrawText alignment: the low four bits place the text, bits 0x70 truncate it.
constexpr int32 kQRAlignLeft = 0x01;
constexpr int32 kQRAlignCenter = 0x02;
constexpr int32 kQRAlignRight = 0x04;
constexpr int32 kQRAlignLeftToo = 0x08;
constexpr int32 kQRTruncateMiddle = 0x10;
constexpr int32 kQRTruncateEnd = 0x20;
constexpr int32 kQRTruncateStart = 0x40;
constexpr int32 kQRTruncateMask = 0x70;
// DrawText flags.
constexpr int32 kQRTextErase = 0x01;
constexpr int32 kQRTextSingleLine = 0x02;
constexpr int32 kQRTextCenteredLine = 0x04;
constexpr int32 kQRTextMnemonics = 0x08;  // GDI port: '&' marks a mnemonic
constexpr int32 kQRTextUpward = 0x10;     // software port: turned a quarter, running upward
constexpr int32 kQRTextDownward = 0x20;

// The metrics of a font at its size; a text line is ascent + descent + leading high.
struct TQRFontInfo {
    int16 ascent = 0;
    int16 descent = 0;  // positive, below the baseline
    int16 widMax = 0;
    int16 leading = 0;

    constexpr bool operator==(const TQRFontInfo&) const = default;
};

// A port's complete clip as SaveClip keeps it: the clip bounds or rect, an owned copy of the
// clip region when there is one, and, for a group, the current entry and every sub-port's clip.
struct TQRSavedClip {
    TQRRect rect = kQRZeroRect;
    TQROwnedPtr<TQRRegion> region;
    int32 entry = -1;
    TQROwnedPtr<TQRSavedClip[]> parts;
    int32 partCount = 0;
};

// An operation ApplyBlitter runs on every visible piece, with the record whose first fields
// the port fills; QRBlitterStep makes one from a member of TQRBlitter.
using TQRBlitterOperation = void (*)(TQRBlitter& blitter, TQRBlitterRecord& record);
template <class TRecord, void (TQRBlitter::*Operation)(TRecord&)>
void QRBlitterStep(TQRBlitter& blitter, TQRBlitterRecord& record)
{
    (blitter.*Operation)(static_cast<TRecord&>(record));
}

class TQRPort : public TQRSharedObject {
public:
    TQRPort();
    TQRPort(const TQRPort&) = delete;
    TQRPort& operator=(const TQRPort&) = delete;
    // Returns the offscreen's device-context use when the port holds one.
    ~TQRPort() override;

    // The interface, in its fixed order after QueryInterface, AddRef and Release.
    virtual void SetOrigin(const TQRPoint& origin);
    virtual void GetOrigin(TQRPoint& origin);
    virtual void ResetClip();
    virtual void ClipRect(const TQRRect& rect);
    virtual void ExcludeRect(const TQRRect& rect);
    virtual void GetClipBounds(TQRRect& bounds);
    // Moves the pixels of rect by (dx, dy) and answers the two strips of rect left uncovered.
    virtual void ScrollRect(const TQRRect& rect, int32 dx, int32 dy, TQRRect& strip1, TQRRect& strip2);
    virtual bool GetPixel(TQRRGB48& color, int32 x, int32 y);
    virtual void SetPixel(int32 x, int32 y, const TQRRGB48& color);
    virtual void SetPen(int32 mode, int32 kind, int32 width, const TQRRGB48& color);
    virtual void GetPen(int32& mode, int32& kind, int32& width, TQRRGB48& color);
    // Text colour black, then SetPen(copy, solid, 1, black).
    virtual void PenNormal();
    virtual void GetFillColor(TQRRGB48& color);
    virtual void GetBackColor(TQRRGB48& color);
    virtual void GetPenColor(TQRRGB48& color);
    virtual void SetFillColor(const TQRRGB48& color);
    virtual void SetBackColor(const TQRRGB48& color);
    virtual void SetPenColor(const TQRRGB48& color);
    // The pen position ends at the second point.
    virtual void DrawLine(int32 x1, int32 y1, int32 x2, int32 y2);
    virtual void Move(int32 dx, int32 dy);
    virtual void MoveTo(int32 x, int32 y);
    virtual void Line(int32 dx, int32 dy);
    virtual void LineTo(int32 x, int32 y);
    virtual void EraseRect(const TQRRect& rect);
    virtual void InvertRect(const TQRRect& rect);
    virtual void HiliteRect(const TQRRect& rect);
    virtual void FrameRect(const TQRRect& rect);
    virtual void FillRect(const TQRRect& rect, const TQRRGB48& color);
    virtual void PaintRect(const TQRRect& rect);
    // Lightens with a light grey pattern (GDI port only).
    virtual void GrayRect(const TQRRect& rect);
    virtual void FrameRoundRect(const TQRRect& rect, int16 radius);
    virtual void FillRoundRect(const TQRRect& rect, const TQRRGB48& color, int16 radius);
    virtual void PaintRoundRect(const TQRRect& rect, int16 radius);
    virtual void FrameOval(const TQRRect& rect);
    virtual void FillOval(const TQRRect& rect, const TQRRGB48& color);
    virtual void PaintOval(const TQRRect& rect);
    // Angles in degrees.
    virtual void FrameArc(const TQRRect& rect, float start, float extent);
    virtual void PaintArc(const TQRRect& rect, float start, float extent);
    // Reserved: no port draws anything.
    virtual void FillArc(const TQRRect& rect, const TQRRGB48& color, float start, float extent);
    virtual void FramePoly(const TQRPolygon& polygon);
    virtual void FillPoly(const TQRPolygon& polygon, const TQRRGB48& color);
    virtual void PaintPoly(const TQRPolygon& polygon);
    virtual void DrawText(const TQRRect& rect, const TQRString& text, int32 align, int32 flags);
    virtual void TruncateTextWithFont(TQRString& text, int16 width, int32 flags, const TQRFontSpec& font);
    // Shortens the text to the width with a mark, as the bits 0x70 of flags ask.
    virtual void TruncateText(TQRString& text, int16 width, int32 flags);
    virtual int32 TextWidthWithFont(const TQRString& text, const TQRFontSpec& font);
    virtual int32 TextWidth(const TQRString& text);
    virtual float TextWidthFloatWithFont(const TQRString& text, const TQRFontSpec& font);
    virtual float TextWidthFloat(const TQRString& text);
    virtual int32 CharIndexAt(int32 x, const TQRString& text);
    // The caret index for a horizontal offset.
    virtual int32 CharIndexAtWithFont(int32 x, const TQRString& text, const TQRFontSpec& font);
    virtual void SetFont(const TQRFontSpec& font);
    virtual void SetTextColor(const TQRRGB48& color);
    virtual void GetFont(TQRFontSpec& font);
    virtual void GetTextColor(TQRRGB48& color);
    virtual void GetFontInfoWithFont(const TQRFontSpec& font, TQRFontInfo& info);
    virtual void GetFontInfo(TQRFontInfo& info);
    // From this port's offscreen into another port.
    virtual int32 CopyBits(TQRPort& destination, const TQRRect& sourceRect, const TQRRect& destinationRect,
                           TQRBlitter* blitter, bool smooth, bool hasAlpha);
    virtual void DrawPixelMap(const TQRPixelMap& map, const TQRRect& sourceRect, const TQRRect& destinationRect,
                              const TQRRect& clip, TQRBlitter* blitter, bool smooth, bool hasAlpha);
    // Runs the operation on every visible piece of this port's offscreen.
    virtual void ApplyBlitter(TQRBlitter& blitter, const TQRRect& area, const TQRRect& destinationRect,
                              TQRBlitterOperation operation, TQRBlitterRecord& record);
    virtual void Reserved1(int32, int32);
    // 0 opaque to 1 invisible; applies to later drawing.
    virtual void SetTransparency(float transparency);
    virtual float GetTransparency();
    // FillRect at a transparency, the previous one restored afterwards.
    virtual void FillRectTransparent(const TQRRect& rect, const TQRRGB48& color, float transparency);
    virtual QRShim::HDC GetDeviceContext();
    virtual void GetPixelMap(TQRPixelMap*& map);
    // Releases what the slot holds and empties it; answers 0.
    virtual int32 ReleaseHeld(int32, int32, TQRCountedPtr<TQRSharedObject>& held);
    // Shows what was drawn: the window GDI port presents its dirty area; other ports do nothing.
    virtual void Flush(bool wait);
    // Keeps an owned copy of the region (device coordinates); null removes it. The region
    // already held changes nothing.
    virtual void SetClipRegion(const TQRRegion* region);
    // One line with its baseline at (x, y).
    virtual void DrawString(float x, float y, const TQRString& text, int32 flags);
    virtual int32 WrappedTextHeight(const TQRString& text, const TQRFontSpec& font, int32 width, int32 flags);
    // From this port's offscreen into another offscreen.
    virtual void CopyToOffscreen(TQROffscreenBase& target, const TQRRect& sourceRect, const TQRRect& destinationRect);
    virtual void DrawOffscreen(TQROffscreenBase& source, const TQRRect& sourceRect, const TQRRect& destinationRect,
                               const TQRRect& clip, TQRBlitter* blitter, bool smooth, bool hasAlpha);
    // Paints a packed coverage mask in a colour.
    virtual void DrawPackedMask(const TQRPackedMask& mask, const TQRRect& sourceRect, const TQRRect& destinationRect,
                                const TQRRGB48& color, TQRBlitter& blitter, const TQRRect& clip);
    // Abstract: throws 0x80010003 here; every concrete port leaves it empty.
    virtual void Reserved3();
    virtual TQROffscreenBase* GetOffscreen();
    // The drawable bounds in the coordinates of the port's pixel map: the clip bounds less the
    // device offset.
    virtual void GetBounds(TQRRect& bounds);
    // The complete clip, for the scoped savers: clip bounds or rect, region, group entries.
    virtual void SaveClip(TQRSavedClip& saved);
    virtual void RestoreClip(const TQRSavedClip& saved);

protected:
    // The port draws into the offscreen; it holds one of its device-context uses when the
    // port took one, and returns it on destruction.
    void AttachOffscreen(TQROffscreenBase* offscreen, bool holdsDCUse);
    // Local coordinates plus this give pixel-map coordinates of the offscreen.
    // Each piece of the clip region (less the device offset) over the rect, or the rect once.
    template <class F>
    void ForEachRegionPiece(const TQRRect& rect, F f) const
    {
        TQRRegionIterator pieces(fClipRegion.get(), &rect);
        for (const TQRRect* r = pieces.First(); pieces.More(); r = pieces.Next()) {
            TQRRect piece = *r;
            if (fClipRegion)
                piece.OffsetByNegative(fDeviceOffset);
            f(piece);
        }
    }

    TQRRGB48 fFillColor = kQRGrey;
    TQRRGB48 fBackColor = kQRGrey;
    int32 fPenKind = kQRPenSolid;
    int32 fPenMode = kQRPenModeCopy;
    int32 fPenWidth = 1;
    TQRRGB48 fPenColor = kQRBlack;
    TQRFontSpec fFont;
    TQRFontInfo fFontInfo;
    bool fFontInfoValid = false;
    TQRRGB48 fTextColor = kQRBlack;
    // The origin as the pixel map sees it: the interface origin less the device offset.
    TQRPoint fOrigin = kQRZeroPoint;
    TQRPoint fDeviceOffset = kQRZeroPoint;
    // Device coordinates; null: none.
    TQROwnedPtr<TQRRegion> fClipRegion;

private:
    // Calls f with the blitter's clip set to each piece a blit into the own offscreen may
    // write, and puts the caller's clip back: every piece of the clip region within the clip
    // (moved by the origin), or the clip alone, inside the drawable bounds, the offscreen and
    // the destination, in pixel-map coordinates. An inverted clip, and with emptyLimitsNothing
    // an empty one, limits only to the drawable part of the offscreen.
    template <class F>
    void ForEachBlitClip(TQRBlitter& blitter, const TQRRect& clip, bool emptyLimitsNothing,
                         const TQRRect* destination, F f);
    // Mask painting or a pixel copy into the own offscreen (the destination in local
    // coordinates), under the blitter's clip.
    void BlitIntoOffscreen(TQRBlitter& blitter, const TQRPixelMap& source, const TQRRect& sourceRect,
                           const TQRRect& destinationRect, bool smooth, bool hasAlpha);

    TQRCountedPtr<TQROffscreenBase> fOffscreen;
    bool fHoldsDCUse = false;
};

using TQRPortPtr = TQRCountedPtr<TQRPort>;

// Scoped savers: construct at the top of a drawing block, the destructor restores.
// Colours (fill, back, pen), origin and the complete clip.
class TQRPortState {
public:
    explicit TQRPortState(TQRPort& port);
    TQRPortState(const TQRPortState&) = delete;
    TQRPortState& operator=(const TQRPortState&) = delete;
    ~TQRPortState();

private:
    TQRPort& fPort;
    TQRRGB48 fFill, fBack, fPen;
    TQRPoint fOrigin;
    TQRSavedClip fClip;
};

// Font and text colour.
class TQRTextState {
public:
    explicit TQRTextState(TQRPort& port);
    TQRTextState(const TQRTextState&) = delete;
    TQRTextState& operator=(const TQRTextState&) = delete;
    ~TQRTextState();

private:
    TQRPort& fPort;
    TQRFontSpec fFont;
    TQRRGB48 fTextColor;
};

// Origin and the complete clip.
class TQRClipState {
public:
    explicit TQRClipState(TQRPort& port);
    TQRClipState(const TQRClipState&) = delete;
    TQRClipState& operator=(const TQRClipState&) = delete;
    ~TQRClipState();

private:
    TQRPort& fPort;
    TQRPoint fOrigin;
    TQRSavedClip fClip;
};

// Pen mode, kind, width and colour, and the transparency; holds a reference to the port.
class TQRPenState {
public:
    explicit TQRPenState(TQRPort& port);
    TQRPenState(const TQRPenState&) = delete;
    TQRPenState& operator=(const TQRPenState&) = delete;
    ~TQRPenState();

private:
    TQRPortPtr fPort;
    int32 fMode, fKind, fWidth;
    TQRRGB48 fColor;
    float fTransparency;
};

// The process-wide software port on a 5 x 5 offscreen that the measuring functions use, made
// on first use; null when it cannot be made.
TQRPort* QRMeasuringPort();
// Sets the measuring port's font (which it keeps) and answers its text width; 0 without it.
int32 QRMeasureText(const TQRString& text, const TQRFontSpec& font);
int32 QRMeasureTextHeight(const TQRString& text, const TQRFontSpec& font, int32 width, int32 flags);
// Nothing is written without the measuring port.
void QRGetTextMetrics(const TQRFontSpec& font, TQRFontInfo& info);
// Frees the graphics singletons at shut-down: the measuring port, the glyph caches, the scan
// converter and the flattener.
void QRFreeGraphicsCaches();
