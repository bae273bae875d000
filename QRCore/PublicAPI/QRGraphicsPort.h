// The GDI port: the port interface on a device context, drawn without antialiasing and
// without transparency. It serves the screen port (tracking feedback straight on the screen),
// ports on window contexts, and ports on offscreens' memory contexts, through which the
// software port and the blits reach device contexts.
#pragma once

#include "QRPort.h"

class TQRGraphicsPort : public TQRPort {
public:
    // Without a context every operation does nothing. The context is not released here.
    TQRGraphicsPort(QRShim::HDC dc, QRShim::HWND window);
    // The context gets its previous pen and brush back; the port's are deleted.
    ~TQRGraphicsPort() override;

    void ResetClip() override;
    void ClipRect(const TQRRect& rect) override;
    void ExcludeRect(const TQRRect& rect) override;
    // An empty clip answers {-0x7FFF, -0x7FFF, 0x7FFF, 0x7FFF}.
    void GetClipBounds(TQRRect& bounds) override;
    // With a window the uncovered area is invalidated there, without erasing.
    void ScrollRect(const TQRRect& rect, int32 dx, int32 dy, TQRRect& strip1, TQRRect& strip2) override;
    bool GetPixel(TQRRGB48& color, int32 x, int32 y) override;
    void SetPixel(int32 x, int32 y, const TQRRGB48& color) override;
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
    // Dotted one-pixel pens draw a focus rectangle.
    void FrameRect(const TQRRect& rect) override;
    void FillRect(const TQRRect& rect, const TQRRGB48& color) override;
    void PaintRect(const TQRRect& rect) override;
    void GrayRect(const TQRRect& rect) override;
    void FrameRoundRect(const TQRRect& rect, int16 radius) override;
    void FillRoundRect(const TQRRect& rect, const TQRRGB48& color, int16 radius) override;
    void PaintRoundRect(const TQRRect& rect, int16 radius) override;
    void FrameOval(const TQRRect& rect) override;
    void FillOval(const TQRRect& rect, const TQRRGB48& color) override;
    void PaintOval(const TQRRect& rect) override;
    void FrameArc(const TQRRect& rect, float start, float extent) override;
    void PaintArc(const TQRRect& rect, float start, float extent) override;
    // An open polyline: a closed outline repeats its first point.
    void FramePoly(const TQRPolygon& polygon) override;
    void FillPoly(const TQRPolygon& polygon, const TQRRGB48& color) override;
    void PaintPoly(const TQRPolygon& polygon) override;
    // DrawTextA of the whole text; the truncation bits shorten a copy to the rect's width first.
    void DrawText(const TQRRect& rect, const TQRString& text, int32 align, int32 flags) override;
    int32 TextWidth(const TQRString& text) override;
    // The spec's font is made (QRCreateFont) and selected.
    void SetFont(const TQRFontSpec& font) override;
    void SetTextColor(const TQRRGB48& color) override;
    QRShim::HDC GetDeviceContext() override;
    void Flush(bool wait) override;
    void Reserved3() override;
    // The application clip of the context.
    void SaveClip(TQRSavedClip& saved) override;
    void RestoreClip(const TQRSavedClip& saved) override;

    // The context's background colour.
    virtual void SetDeviceBackColor(const TQRRGB48& color);
    // Copies the rect from the source's context into this one: read at the rect moved by the
    // source's origin, written at the rect moved by this port's origin. Answers 1, or
    // 0x80010001 when the copy fails.
    virtual int32 CopyFromPort(TQRGraphicsPort& source, const TQRRect& rect);

private:
    friend void QRNewOffscreenPort(TQROffscreenBase& offscreen, TQRPortPtr& out);

    TQRPoint Origin() const;
    TQRRect Moved(const TQRRect& rect) const;
    // Selects a temporary object for one operation and puts the previous one back.
    template <class F>
    void With(QRShim::HGDIOBJ object, F f);
    // Runs f with a temporary solid brush of the colour selected.
    template <class F>
    void WithBrush(const TQRRGB48& color, F f);
    void SelectFillBrush();
    // The polygon's points drawn through f(points, count) with the origin in the viewport.
    template <class F>
    void WithPolygon(const TQRPolygon& polygon, F f);
    void ArcPoints(const TQRRect& rect, float start, float extent, QRShim::POINT& from, QRShim::POINT& to) const;

    QRShim::HDC fDC;
    QRShim::HWND fWindow;
    QRShim::HBRUSH fBrush = nullptr;
    QRShim::HGDIOBJ fPreviousBrush = nullptr;
    QRShim::HPEN fPen = nullptr;
    QRShim::HGDIOBJ fPreviousPen = nullptr;
    QRShim::HFONT fFontHandle = nullptr;
    bool fOwnsFont = false;
    QRShim::HGDIOBJ fPreviousFont = nullptr;
};

// Release what the pointer held and store a new port; 0x80010002 when memory runs out.
void QRNewGraphicsPort(QRShim::HDC dc, TQRPortPtr& out);
void QRNewWindowGraphicsPort(TQRPortPtr& out, QRShim::HDC dc, QRShim::HWND window);
// The process-wide port on the screen's context, made on first use; the pointer receives a
// new reference.
void QRGetScreenPort(TQRPortPtr& out);
// Only for a created offscreen: a port on its context, holding one of its uses; otherwise the
// pointer is left as it was.
void QRNewOffscreenPort(TQROffscreenBase& offscreen, TQRPortPtr& out);

// The font of a spec: a shared system font for specs that inherit the default standard font
// (bold for style 1, italic for style 2), else a new font of the spec's name (the GUI face for
// "a", which specs keep as an empty name), size in pixels and style. True when the font was
// made for the caller to delete.
bool QRCreateFont(const TQRFontSpec& spec, QRShim::HFONT& out);
// The three shared system fonts, from the default GUI font; made once, kept for the process.
QRShim::HFONT QRGetSystemFont();
QRShim::HFONT QRGetSystemBoldFont();
QRShim::HFONT QRGetSystemItalicFont();
