// The antialiased software port: draws into a 32-bit offscreen without the operating system.
// Shapes go through the path pipeline and the scan converter, rectangles through the
// blitters, hairlines through the pixel-line operation; wide rect frames are drawn straight
// from their coverage where that gives the stroker's pixels. What it cannot do itself (lines in
// other pen modes and kinds, thick sloped lines, device contexts) goes to a GDI port over
// the same offscreen, made on first need.
#pragma once

#include "QRFixed.h"
#include "QRPort.h"

class TQREdgeSink;
class TQRGlyphCache;
class TQRPath;
struct TQRTextCanvas;
struct TQRTextFace;

class TQRSoftPort : public TQRPort {
public:
    explicit TQRSoftPort(TQROffscreenBase& target);
    ~TQRSoftPort() override;

    void ResetClip() override;
    void ClipRect(const TQRRect& rect) override;
    void GetClipBounds(TQRRect& bounds) override;
    // Pixel-map coordinates; false outside the map.
    bool GetPixel(TQRRGB48& color, int32 x, int32 y) override;
    void SetPen(int32 mode, int32 kind, int32 width, const TQRRGB48& color) override;
    void SetFillColor(const TQRRGB48& color) override;
    void SetBackColor(const TQRRGB48& color) override;
    void SetPenColor(const TQRRGB48& color) override;
    void DrawLine(int32 x1, int32 y1, int32 x2, int32 y2) override;
    void Move(int32 dx, int32 dy) override;
    void MoveTo(int32 x, int32 y) override;
    void Line(int32 dx, int32 dy) override;
    void LineTo(int32 x, int32 y) override;
    void EraseRect(const TQRRect& rect) override;
    void InvertRect(const TQRRect& rect) override;
    void FrameRect(const TQRRect& rect) override;
    void FillRect(const TQRRect& rect, const TQRRGB48& color) override;
    void PaintRect(const TQRRect& rect) override;
    void FrameRoundRect(const TQRRect& rect, int16 radius) override;
    void FillRoundRect(const TQRRect& rect, const TQRRGB48& color, int16 radius) override;
    void PaintRoundRect(const TQRRect& rect, int16 radius) override;
    void FrameOval(const TQRRect& rect) override;
    void FillOval(const TQRRect& rect, const TQRRGB48& color) override;
    void PaintOval(const TQRRect& rect) override;
    // Counter-clockwise on the screen from the start angle to start + extent.
    void FrameArc(const TQRRect& rect, float start, float extent) override;
    void PaintArc(const TQRRect& rect, float start, float extent) override;
    // Open: a closed outline repeats its first point.
    void FramePoly(const TQRPolygon& polygon) override;
    void FillPoly(const TQRPolygon& polygon, const TQRRGB48& color) override;
    void PaintPoly(const TQRPolygon& polygon) override;
    void DrawText(const TQRRect& rect, const TQRString& text, int32 align, int32 flags) override;
    // The fractional width rounded up.
    int32 TextWidth(const TQRString& text) override;
    float TextWidthFloat(const TQRString& text) override;
    void SetFont(const TQRFontSpec& font) override;
    void SetTransparency(float transparency) override;
    float GetTransparency() override;
    // The GDI port's context over the same offscreen, clipped to this port's clip.
    QRShim::HDC GetDeviceContext() override;
    void DrawString(float x, float y, const TQRString& text, int32 flags) override;
    // Measured in the given font; the current font is put back.
    int32 WrappedTextHeight(const TQRString& text, const TQRFontSpec& font, int32 width, int32 flags) override;
    void Reserved3() override;
    void SaveClip(TQRSavedClip& saved) override;
    void RestoreClip(const TQRSavedClip& saved) override;

    virtual void Reserved4();
    virtual void Reserved5();
    // Where the pixel map sits among the device coordinates.
    virtual void SetDeviceOffset(const TQRPoint& offset);
    virtual void GetDeviceOffset(TQRPoint& offset);

    // Paths and ovals go through the sink rather than the process's scan converter (null: back
    // to it), so that a caller can watch their coverage.
    void SetShapeSink(TQREdgeSink* sink) { fShapeSink = sink; }

private:
    // Calls f with each clip piece in pixel-map coordinates: the clip region's rects (less
    // the device offset) within the clip rect, or the clip rect.
    template <class F>
    void ForEachPiece(F f);
    // A line between two local points with the pen, by the rules of LineTo.
    void DrawSegment(const TQRPoint& from, const TQRPoint& to);
    // DrawSegment from each point to the next through the pixel line, in one walk of the clip
    // pieces; false, with nothing drawn, when the pen or the map needs its other ways.
    bool DrawPixelChain(const TQRPoint* points, int32 count);
    void FillPixels(const TQRRect& rect, const TQRRGB48& color);
    // The shape's rect in pixel-map coordinates and the clip its drawing needs; false when
    // nothing of it can show.
    bool SetUpShape(const TQRRect& rect, bool stroke, TQRRect& shape, TQRRect& drawingClip) const;
    void DrawPath(TQRPath& path, bool stroke, const TQRRGB48& color, const TQRRect& drawingClip);
    void FillShape(TQRPath& path, const TQRRect& drawingClip, const TQRRGB48& color);
    void StrokeShape(TQRPath& path, const TQRRect& drawingClip);
    void DrawRoundRect(const TQRRect& rect, int16 radius, bool stroke, const TQRRGB48& color);
    void DrawOval(const TQRRect& rect, const TQRRGB48& color);
    void DrawArc(const TQRRect& rect, float start, float extent, bool pie);
    void DrawPolygon(const TQRPolygon& polygon, bool stroke, const TQRRGB48& color);
    TQRPort* SecondPort();
    // The current font's glyph cache, size and line metrics; false without any font.
    bool TextFace(TQRTextFace& face);
    // Draws through the text colour, opacity, blend kind, transform and every clip piece.
    template <class F>
    void WithTextCanvas(F draw);

    TQRPixelMap fMap;
    TQRRect fClip = kQRZeroRect;
    TQRFixedMatrix fMatrix = {kQRFixedOne, 0, 0, kQRFixedOne, 0, 0};
    float fOpacity = 1.0f;
    int32 fBlendKind;
    TQRPoint fPenPosition = kQRZeroPoint;
    TQRPortPtr fSecondPort;
    TQRBlitter fBlitter;
    // The current font's cache, looked up on first need after the font or the standard fonts
    // change, or after the caches were freed.
    TQRGlyphCache* fGlyphCache = nullptr;
    uint32 fGlyphCacheFontChanges = 0;
    uint32 fGlyphCacheFrees = 0;
    TQREdgeSink* fShapeSink = nullptr;
};

// Releases what the pointer held and stores a new port over the target; throws 0x80010002
// when memory runs out.
void QRNewSoftPort(TQROffscreenBase& target, TQRPortPtr& out);
// How the software port blends what a pen of the kind draws.
int32 QRSoftPortBlendOfPen(int32 penKind) noexcept;
