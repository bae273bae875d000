/*
 * Draws shapes, lines, text and pixels on a GDI device context, and creates the ports and fonts
 * that go with it. Drawing calls take port coordinates, shift them by Origin() and then use the
 * pen, brush and font that the port keeps selected in the context. Helpers swap in other objects
 * for a single call and put the earlier ones back. A port may have no context: drawing then does
 * nothing, while setters still record their values. The free functions at the end make ports for
 * contexts, windows, the screen and offscreens, and hold the shared system fonts.
 */
#include "QRGraphicsPort.h"

#include "QRCountedPtrHelper.h"
#include "QRMovedRect.h"
#include "QROffscreen.h"
#include "QRPolygon.h"
#include "QRShimDCObjects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace QRShim;

namespace {

// Keeps the "unlimited" rectangle within the signed 16-bit range, from -32767 to 32767 on both
// axes.
constexpr int32 kNoClipLimit = 0x7FFF;
constexpr TQRRect kNoClipRect = {-kNoClipLimit, -kNoClipLimit, kNoClipLimit, kNoClipLimit};
// Pattern OR destination.
constexpr DWORD kPatternPaint = 0x00FA0089;

// Lives as long as the process.
TQRPort* gScreenPort = nullptr;

} // namespace

// The objects found in the context are remembered so that the destructor can put them back. The
// brush is created even without a context, so fBrush is managed the same way in both cases. The
// font is the shared system font, which the port does not own.
TQRGraphicsPort::TQRGraphicsPort(HDC dc, HWND window) : fDC(dc), fWindow(window)
{
    fBrush = CreateSolidBrush(RGB(0, 0, 0));
    fFontHandle = QRGetSystemFont();
    if (fDC) {
        if (fFontHandle)
            fPreviousFont = SelectObject(fDC, fFontHandle);
        SetBkMode(fDC, TRANSPARENT);
        fPreviousBrush = SelectObject(fDC, fBrush);
    }
}

// GDI does not delete a pen, brush or font properly while it is selected in a context, so the
// earlier objects must go back before the DeleteObject calls. fPreviousPen is set only once SetPen
// has run with a context, and a shared font is left alone because fOwnsFont is false for it.
TQRGraphicsPort::~TQRGraphicsPort()
{
    // Another port on the same context may have deleted what came before: a stock object
    // then takes the place, so that this port's own objects can go.
    if (fDC && fPreviousBrush && !SelectObject(fDC, fPreviousBrush))
        SelectObject(fDC, GetStockObject(WHITE_BRUSH));
    if (fDC && fPreviousPen && !SelectObject(fDC, fPreviousPen))
        SelectObject(fDC, GetStockObject(BLACK_PEN));
    if (fDC && fPreviousFont && !SelectObject(fDC, fPreviousFont))
        SelectObject(fDC, GetStockObject(DEFAULT_GUI_FONT));
    DeleteObject(fBrush);
    DeleteObject(fPen);
    if (fOwnsFont)
        DeleteObject(fFontHandle);
}

// The port's own origin and the device offset add up: an origin of (10, 20) with an offset of (-3,
// 0) shifts drawing by (7, 20).
TQRPoint TQRGraphicsPort::Origin() const
{
    return {QRWrapAdd(fOrigin.x, fDeviceOffset.x), QRWrapAdd(fOrigin.y, fDeviceOffset.y)};
}

TQRRect TQRGraphicsPort::Moved(const TQRRect& rect) const { return QRMovedWithin32Bits(rect, Origin()); }

// Selects the object for the duration of f only. Calls can be nested, since each one puts back
// exactly what it found. The object still belongs to the caller.
template <class F>
void TQRGraphicsPort::With(HGDIOBJ object, F f)
{
    HGDIOBJ previous = SelectObject(fDC, object);
    f();
    SelectObject(fDC, previous);
}

// The brush can be deleted at the end because With has already taken it out of the context.
template <class F>
void TQRGraphicsPort::WithBrush(const TQRRGB48& color, F f)
{
    HBRUSH brush = CreateSolidBrush(QRColorRefOfRGB48(color));
    With(brush, f);
    DeleteObject(brush);
}

// Shifts the viewport instead of copying and moving every point. With a viewport origin of x = 5
// and a port origin of x = 10, f runs with 15, so a point at x = 2 lands on 17. Inside f the
// points must therefore be used as they are, without adding Origin() again.
template <class F>
void TQRGraphicsPort::WithPolygon(const TQRPolygon& polygon, F f)
{
    const TQRPoint origin = Origin();
    POINT viewport;
    GetViewportOrgEx(fDC, &viewport);
    SetViewportOrgEx(fDC, QRWrapAdd(viewport.x, origin.x), QRWrapAdd(viewport.y, origin.y), nullptr);
    f(polygon.GetPoints(), polygon.CountPoints());
    SetViewportOrgEx(fDC, viewport.x, viewport.y, nullptr);
}

// A null region removes the clipping altogether instead of making it empty.
void TQRGraphicsPort::ResetClip()
{
    if (fDC)
        SelectClipRgn(fDC, nullptr);
}

// Intersects with the clip already in force, so repeated calls can only narrow it until ResetClip
// or RestoreClip. The rectangle is not shifted by Origin(), unlike in the drawing methods.
void TQRGraphicsPort::ClipRect(const TQRRect& rect)
{
    if (fDC)
        IntersectClipRect(fDC, rect.left, rect.top, rect.right, rect.bottom);
}

void TQRGraphicsPort::ExcludeRect(const TQRRect& rect)
{
    if (fDC)
        ExcludeClipRect(fDC, rect.left, rect.top, rect.right, rect.bottom);
}

// The result is in the context's logical coordinates, with no origin subtracted. Without a
// context, or when GDI reports an error, bounds keeps its old value.
void TQRGraphicsPort::GetClipBounds(TQRRect& bounds)
{
    if (!fDC)
        return;
    RECT box;
    const int32 kind = GetClipBox(fDC, &box);
    if (kind == NULLREGION)
        bounds = kNoClipRect;
    else if (kind != ERROR)
        bounds = box;
}

// Shifts the pixels and returns the two strips to repaint, in the same port coordinates as rect.
// For a rectangle from 0 to 100, dx = 10 gives a strip1 from 0 to 10 and dx = -10 one from 90 to
// 100; dx = 0 gives an empty one. strip1 has the full height and strip2 the full width, so a
// diagonal scroll makes them overlap in a corner. Without a context neither strip is written.
void TQRGraphicsPort::ScrollRect(const TQRRect& rect, int32 dx, int32 dy, TQRRect& strip1, TQRRect& strip2)
{
    if (!fDC)
        return;
    const TQRRect moved = Moved(rect);
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    ScrollDC(fDC, dx, dy, &moved, &kNoClipRect, update, nullptr);
    // What the scroll uncovered is also invalidated in the window, if there is one. FALSE asks for
    // no background erase.
    if (fWindow && WindowServices().invalidateRgn)
        WindowServices().invalidateRgn(fWindow, update, FALSE);
    DeleteObject(update);
    strip1 = rect;
    if (dx > 0)
        strip1.right = QRWrapAdd(strip1.left, dx);
    else
        strip1.left = QRWrapAdd(strip1.right, dx);
    strip2 = rect;
    if (dy > 0)
        strip2.bottom = QRWrapAdd(strip2.top, dy);
    else
        strip2.top = QRWrapAdd(strip2.bottom, dy);
}

bool TQRGraphicsPort::GetPixel(TQRRGB48& color, int32 x, int32 y)
{
    if (!fDC)
        return false;
    const TQRPoint o = Origin();
    // The qualified name is needed, because inside the class the plain name finds this method
    // instead of the GDI call.
    const COLORREF c = QRShim::GetPixel(fDC, QRWrapAdd(x, o.x), QRWrapAdd(y, o.y));
    // GDI returns this for a point outside the clip; the caller's color then stays unchanged.
    if (c == CLR_INVALID)
        return false;
    color = QRRGB48OfColorRef(c);
    return true;
}

void TQRGraphicsPort::SetPixel(int32 x, int32 y, const TQRRGB48& color)
{
    if (!fDC)
        return;
    const TQRPoint o = Origin();
    QRShim::SetPixel(fDC, QRWrapAdd(x, o.x), QRWrapAdd(y, o.y), QRColorRefOfRGB48(color));
}

// The values are stored before the context is checked, so SetPenColor can later rebuild the pen
// from them. A width below 1 is stored as given but drawn as 1.
void TQRGraphicsPort::SetPen(int32 mode, int32 kind, int32 width, const TQRRGB48& color)
{
    fPenMode = mode;
    fPenKind = kind;
    fPenWidth = width;
    fPenColor = color;
    if (!fDC)
        return;
    const int32 w = std::max(width, 1);
    // Styled pens wider than one pixel draw a solid inside frame.
    int32 style = w > 1 ? PS_INSIDEFRAME : PS_SOLID;
    // CreatePen supports dashes and dots only for pens one unit wide, so wider pens ignore the
    // kind.
    if (w == 1 && kind == kQRPenDashed)
        style = PS_DASH;
    else if (w == 1 && kind == kQRPenDotted)
        style = PS_DOT;
    // Invert mode combines pen and screen so that drawing the same line twice restores the pixels.
    // A mode other than invert or copy goes to GDI as a raster operation code.
    SetROP2(fDC, mode == kQRPenModeInvert ? R2_NOTXORPEN : mode == kQRPenModeCopy ? R2_COPYPEN : mode);
    HPEN pen = CreatePen(style, w, QRColorRefOfRGB48(color) | kQRPaletteRelative);
    HGDIOBJ previous = SelectObject(fDC, pen);
    // Only the first pen displaces the context's original one, which is kept for the destructor.
    // Later calls displace the port's own last pen, which can be deleted now that it is no longer
    // selected.
    if (fPen)
        DeleteObject(fPen);
    else
        fPreviousPen = previous;
    fPen = pen;
}

// The new brush is selected before the old one is deleted, so the context does not hold a deleted
// brush. fPreviousBrush stays as the constructor set it.
void TQRGraphicsPort::SelectFillBrush()
{
    HBRUSH brush = CreateSolidBrush(QRColorRefOfRGB48(fFillColor));
    if (fDC)
        SelectObject(fDC, brush);
    DeleteObject(fBrush);
    fBrush = brush;
}

void TQRGraphicsPort::SetFillColor(const TQRRGB48& color)
{
    fFillColor = color;
    SelectFillBrush();
}

// Only stores the colour for EraseRect. The context's own background colour is set by
// SetDeviceBackColor.
void TQRGraphicsPort::SetBackColor(const TQRRGB48& color) { fBackColor = color; }

// A GDI pen has its colour fixed at creation, so a change of colour means a new pen with the
// stored mode, kind and width.
void TQRGraphicsPort::SetPenColor(const TQRRGB48& color) { SetPen(fPenMode, fPenKind, fPenWidth, color); }

// Leaves the current position at the second point, from where Line and LineTo continue. GDI does
// not draw the end point itself.
void TQRGraphicsPort::DrawLine(int32 x1, int32 y1, int32 x2, int32 y2)
{
    MoveTo(x1, y1);
    LineTo(x2, y2);
}

// The position read back from the context already includes the origin, so only the distance is
// added. Adding Origin() here would shift it twice.
void TQRGraphicsPort::Move(int32 dx, int32 dy)
{
    POINT p;
    if (fDC && GetCurrentPositionEx(fDC, &p))
        MoveToEx(fDC, QRWrapAdd(p.x, dx), QRWrapAdd(p.y, dy), nullptr);
}

void TQRGraphicsPort::MoveTo(int32 x, int32 y)
{
    const TQRPoint o = Origin();
    if (fDC)
        MoveToEx(fDC, QRWrapAdd(x, o.x), QRWrapAdd(y, o.y), nullptr);
}

// Works from the context's position like Move, and therefore adds no origin either.
void TQRGraphicsPort::Line(int32 dx, int32 dy)
{
    POINT p;
    if (fDC && GetCurrentPositionEx(fDC, &p))
        QRShim::LineTo(fDC, QRWrapAdd(p.x, dx), QRWrapAdd(p.y, dy));
}

void TQRGraphicsPort::LineTo(int32 x, int32 y)
{
    const TQRPoint o = Origin();
    if (fDC)
        QRShim::LineTo(fDC, QRWrapAdd(x, o.x), QRWrapAdd(y, o.y));
}

void TQRGraphicsPort::EraseRect(const TQRRect& rect)
{
    if (!fDC)
        return;
    const TQRRect r = Moved(rect);
    HBRUSH brush = CreateSolidBrush(QRColorRefOfRGB48(fBackColor));
    // FillRect takes the brush as an argument, so it needs no selecting and can be deleted right
    // after.
    QRShim::FillRect(fDC, &r, brush);
    DeleteObject(brush);
}

// Inverting the same rectangle a second time restores it. No brush or pen takes part.
void TQRGraphicsPort::InvertRect(const TQRRect& rect)
{
    if (!fDC)
        return;
    const TQRRect r = Moved(rect);
    PatBlt(fDC, r.left, r.top, r.Width(), r.Height(), DSTINVERT);
}

void TQRGraphicsPort::FrameRect(const TQRRect& rect)
{
    if (!fDC)
        return;
    const TQRRect r = Moved(rect);
    // The focus rectangle is drawn by XOR, so a second call with the same rectangle removes it.
    if (fPenKind == kQRPenDotted && fPenWidth == 1) {
        DrawFocusRect(fDC, &r);
        return;
    }
    // Rectangle would also fill the inside with the current brush; the null brush leaves the
    // inside untouched.
    With(GetStockObject(NULL_BRUSH), [&] { Rectangle(fDC, r.left, r.top, r.right, r.bottom); });
}

void TQRGraphicsPort::FillRect(const TQRRect& rect, const TQRRGB48& color)
{
    if (!fDC)
        return;
    const TQRRect r = Moved(rect);
    // The context's background and text colours are read first and put back at the end, so the
    // fill leaves both as it found them.
    const COLORREF back = GetBkColor(fDC), text = QRShim::GetTextColor(fDC);
    HBRUSH brush = CreateSolidBrush(QRColorRefOfRGB48(color));
    QRShim::FillRect(fDC, &r, brush);
    DeleteObject(brush);
    SetBkColor(fDC, back);
    QRShim::SetTextColor(fDC, text);
}

// Fills with the brush selected in the context, normally the one from SetFillColor. A rectangle 10
// wide is passed as 11, of which the null pen leaves 10 filled.
void TQRGraphicsPort::PaintRect(const TQRRect& rect)
{
    if (!fDC)
        return;
    const TQRRect r = Moved(rect);
    // The null pen leaves the right and bottom edges out; grown by one the fill is exact.
    With(GetStockObject(NULL_PEN),
         [&] { Rectangle(fDC, r.left, r.top, QRWrapAdd(r.right, 1), QRWrapAdd(r.bottom, 1)); });
}

// ORs light grey into the pixels, so bits are only ever added: black turns light grey and white
// stays white.
void TQRGraphicsPort::GrayRect(const TQRRect& rect)
{
    if (!fDC)
        return;
    const TQRRect r = Moved(rect);
    With(GetStockObject(LTGRAY_BRUSH), [&] { PatBlt(fDC, r.left, r.top, r.Width(), r.Height(), kPatternPaint); });
}

void TQRGraphicsPort::FrameRoundRect(const TQRRect& rect, int16 radius)
{
    if (!fDC)
        return;
    const TQRRect r = Moved(rect);
    // RoundRect expects the full width and height of the corner ellipse, hence the doubling: a
    // radius of 4 passes 8.
    With(GetStockObject(NULL_BRUSH),
         [&] { RoundRect(fDC, r.left, r.top, r.right, r.bottom, 2 * radius, 2 * radius); });
}

void TQRGraphicsPort::FillRoundRect(const TQRRect& rect, const TQRRGB48& color, int16 radius)
{
    if (!fDC)
        return;
    const TQRRect r = Moved(rect);
    // The pen and the brush are separate selections in the context, so the two helpers nest
    // without disturbing each other.
    With(GetStockObject(NULL_PEN), [&] {
        WithBrush(color, [&] { RoundRect(fDC, r.left, r.top, r.right, r.bottom, 2 * radius, 2 * radius); });
    });
}

void TQRGraphicsPort::PaintRoundRect(const TQRRect& rect, int16 radius)
{
    if (!fDC)
        return;
    const TQRRect r = Moved(rect);
    With(GetStockObject(NULL_PEN),
         [&] { RoundRect(fDC, r.left, r.top, r.right, r.bottom, 2 * radius, 2 * radius); });
}

void TQRGraphicsPort::FrameOval(const TQRRect& rect)
{
    if (!fDC)
        return;
    const TQRRect r = Moved(rect);
    // The current pen draws the outline, while the null brush keeps the inside as it was.
    With(GetStockObject(NULL_BRUSH), [&] { Ellipse(fDC, r.left, r.top, r.right, r.bottom); });
}

void TQRGraphicsPort::FillOval(const TQRRect& rect, const TQRRGB48& color)
{
    if (!fDC)
        return;
    const TQRRect r = Moved(rect);
    With(GetStockObject(NULL_PEN),
         [&] { WithBrush(color, [&] { Ellipse(fDC, r.left, r.top, r.right, r.bottom); }); });
}

void TQRGraphicsPort::PaintOval(const TQRRect& rect)
{
    if (!fDC)
        return;
    const TQRRect r = Moved(rect);
    // Corner ellipses as large as the rectangle itself turn the rounded rectangle into a full
    // ellipse.
    RoundRect(fDC, r.left, r.top, r.right, r.bottom, r.Width(), r.Height());
}

// Turns angles in degrees into points on the ellipse inside r, which must already be shifted by
// the origin. As y grows downwards, 90 degrees lies at the bottom: for r = (0, 0, 100, 50), start
// 0 and extent 90 give from = (100, 25) and to = (50, 50). Arc and Pie use only the direction of
// these points from the centre, so cutting off the fractions does little harm on larger shapes.
void TQRGraphicsPort::ArcPoints(const TQRRect& r, float start, float extent, POINT& from, POINT& to) const
{
    const float cx = (float(r.left) + float(r.right)) / 2, cy = (float(r.top) + float(r.bottom)) / 2;
    const double rx = (double(r.right) - r.left) / 2, ry = (double(r.bottom) - r.top) / 2;
    const double a = start * std::numbers::pi / 180, b = extent * std::numbers::pi / 180;
    from = {int32(cx + rx * std::cos(a)), int32(cy + ry * std::sin(a))};
    to = {int32(cx + rx * std::cos(a + b)), int32(cy + ry * std::sin(a + b))};
}

void TQRGraphicsPort::FrameArc(const TQRRect& rect, float start, float extent)
{
    if (!fDC)
        return;
    const TQRRect r = Moved(rect);
    POINT from, to;
    ArcPoints(r, start, extent, from, to);
    Arc(fDC, r.left, r.top, r.right, r.bottom, from.x, from.y, to.x, to.y);
}

void TQRGraphicsPort::PaintArc(const TQRRect& rect, float start, float extent)
{
    if (!fDC)
        return;
    const TQRRect r = Moved(rect);
    POINT from, to;
    ArcPoints(r, start, extent, from, to);
    // Without a pen only the wedge is filled, and its arc and two straight sides get no outline.
    With(GetStockObject(NULL_PEN), [&] { Pie(fDC, r.left, r.top, r.right, r.bottom, from.x, from.y, to.x, to.y); });
}

void TQRGraphicsPort::FramePoly(const TQRPolygon& polygon)
{
    if (!fDC)
        return;
    // Polyline does not join the last point to the first, so a closed outline needs its first
    // point repeated at the end.
    WithPolygon(polygon, [&](const POINT* points, int32 count) { Polyline(fDC, points, count); });
}

void TQRGraphicsPort::FillPoly(const TQRPolygon& polygon, const TQRRGB48& color)
{
    if (!fDC)
        return;
    const COLORREF back = GetBkColor(fDC), text = QRShim::GetTextColor(fDC);
    // The edge is drawn in the fill colour, so the pen selected by SetPen does not show around the
    // polygon. A width of 0 means one pixel.
    HPEN pen = CreatePen(PS_SOLID, 0, QRColorRefOfRGB48(color));
    With(pen, [&] {
        WithBrush(color, [&] {
            WithPolygon(polygon, [&](const POINT* points, int32 count) { Polygon(fDC, points, count); });
        });
    });
    DeleteObject(pen);
    SetBkColor(fDC, back);
    QRShim::SetTextColor(fDC, text);
}

void TQRGraphicsPort::PaintPoly(const TQRPolygon& polygon)
{
    if (!fDC)
        return;
    // Uses the selected fill brush and, unlike FillPoly, draws no edge.
    With(GetStockObject(NULL_PEN), [&] {
        WithPolygon(polygon, [&](const POINT* points, int32 count) { Polygon(fDC, points, count); });
    });
}

void TQRGraphicsPort::DrawText(const TQRRect& rect, const TQRString& text, int32 align, int32 flags)
{
    if (!fDC)
        return;
    if (flags & kQRTextErase)
        EraseRect(rect);
    // Truncation changes the string, so it works on a copy and the caller's text stays whole.
    TQRHeapString shown(text);
    // The width is limited before the cast to 16 bits: 40000 becomes 32767, where a bare cast
    // would give -25536. A negative width becomes 0.
    if (align & kQRTruncateMask)
        TruncateText(shown, int16(std::clamp(rect.Width(), 0, 0x7FFF)), align);
    UINT format = DT_LEFT;
    // The low four bits hold the horizontal alignment; the truncation flags are tested separately
    // above.
    if ((align & 0x0F) == kQRAlignCenter)
        format = DT_CENTER;
    else if ((align & 0x0F) == kQRAlignRight)
        format = DT_RIGHT;
    // DT_VCENTER works only together with DT_SINGLELINE. Text with neither line flag is wrapped at
    // word breaks.
    if (flags & kQRTextCenteredLine)
        format |= DT_SINGLELINE | DT_VCENTER;
    else if (flags & kQRTextSingleLine)
        format |= DT_SINGLELINE;
    else
        format |= DT_WORDBREAK;
    // Without this flag GDI would take "&" as the mark of an underlined letter instead of drawing
    // it.
    if (!(flags & kQRTextMnemonics))
        format |= DT_NOPREFIX;
    RECT r = Moved(rect);
    DrawTextA(fDC, shown.Buffer(), shown.GetByteLength(), &r, format);
}

// Measures with the font selected in the context and returns 0 when there is no context.
int32 TQRGraphicsPort::TextWidth(const TQRString& text)
{
    SIZE size = {0, 0};
    if (fDC)
        GetTextExtentPointA(fDC, text.Buffer(), text.GetByteLength(), &size);
    return size.cx;
}

// The new font is selected before the old one is deleted, and fOwnsFont still describes the old
// font until the last line. Clearing fFontInfoValid marks the stored font information as out of
// date.
void TQRGraphicsPort::SetFont(const TQRFontSpec& font)
{
    fFont.Assign(font);
    fFontInfoValid = false;
    HFONT made = nullptr;
    const bool owns = QRCreateFont(font, made);
    if (fDC && made)
        SelectObject(fDC, made);
    if (fOwnsFont)
        DeleteObject(fFontHandle);
    fFontHandle = made;
    fOwnsFont = owns;
}

void TQRGraphicsPort::SetTextColor(const TQRRGB48& color)
{
    fTextColor = color;
    if (fDC)
        QRShim::SetTextColor(fDC, QRColorRefOfRGB48(color));
}

HDC TQRGraphicsPort::GetDeviceContext() { return fDC; }

// The argument has no effect. Only a port with a window flushes, and only if the window services
// offer it.
void TQRGraphicsPort::Flush(bool)
{
    if (fWindow && WindowServices().flush)
        WindowServices().flush(fWindow);
}

void TQRGraphicsPort::Reserved3() {}

void TQRGraphicsPort::SaveClip(TQRSavedClip& saved)
{
    if (!fDC)
        return;
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only if a clip region is set. Otherwise saved.region is not written,
    // and RestoreClip reads an empty one as "no clipping".
    if (GetClipRgn(fDC, clip) == 1)
        saved.region = std::make_unique<TQRRegion>(*RegionOf(clip));
    DeleteObject(clip);
}

void TQRGraphicsPort::RestoreClip(const TQRSavedClip& saved)
{
    if (!fDC)
        return;
    if (!saved.region) {
        SelectClipRgn(fDC, nullptr);
        return;
    }
    HRGN clip = CreateRegionFrom(*saved.region);
    // SelectClipRgn works on a copy of the region, so the handle can be deleted straight away.
    SelectClipRgn(fDC, clip);
    DeleteObject(clip);
}

void TQRGraphicsPort::SetDeviceBackColor(const TQRRGB48& color)
{
    if (fDC)
        SetBkColor(fDC, QRColorRefOfRGB48(color));
}

// The rectangle is read in each port's own coordinates, so the two ports may have different
// origins. Returns 1 on success, kQRErrFailed if the blit fails and 0 if either port has no
// context.
int32 TQRGraphicsPort::CopyFromPort(TQRGraphicsPort& source, const TQRRect& rect)
{
    if (!fDC || !source.fDC)
        return 0;
    const TQRRect to = Moved(rect), from = source.Moved(rect);
    return BitBlt(fDC, to.left, to.top, to.Width(), to.Height(), source.fDC, from.left, from.top, SRCCOPY)
               ? 1
               : kQRErrFailed;
}

// With no window, Flush does nothing and ScrollRect invalidates nothing.
void QRNewGraphicsPort(HDC dc, TQRPortPtr& out) { QRNewCounted<TQRGraphicsPort>(out, dc, nullptr); }

void QRNewWindowGraphicsPort(TQRPortPtr& out, HDC dc, HWND window) { QRNewCounted<TQRGraphicsPort>(out, dc, window); }

// The port is created on the first call and shared by all later ones. If no screen context service
// is set at that moment, the shared port stays without a context.
void QRGetScreenPort(TQRPortPtr& out)
{
    if (!gScreenPort) {
        TQRPortPtr port;
        const TWindowServices& services = WindowServices();
        QRNewGraphicsPort(services.screenDC ? services.screenDC() : nullptr, port);
        gScreenPort = port.Get();
        // This extra reference keeps the port alive after the local pointer is gone.
        gScreenPort->AddRef();
    }
    out = gScreenPort;
}

namespace {

// A shared font from the default GUI font: with the weight and italic flag, of character set
// 128, and three quarters of the vertical dialog unit high when the dialog units are not the
// usual ones.
HFONT MakeSystemFont(int32 weight, bool italic)
{
    LOGFONTA font;
    if (GetObjectA(GetStockObject(DEFAULT_GUI_FONT), int32(sizeof font), &font) == 0)
        return nullptr;
    font.lfWeight = weight;
    font.lfItalic = italic ? 1 : 0;
    font.lfCharSet = 128;
    // The low word is the horizontal unit and the high word the vertical one. Units of 10 and 20
    // give a height of -15; the minus sign asks for character height instead of cell height.
    const LONG units = GetDialogBaseUnits();
    if ((units & 0xFFFF) != 8)
        font.lfHeight = -(3 * (units >> 16)) / 4;
    HFONT handle = CreateFontIndirectA(&font);
    // Kept for the process like the stock objects, and like them never deleted.
    if (TShimFont* object = FindFont(handle))
        object->stock = true;
    return handle;
}

} // namespace

// The font is made on the first call and the result kept, even if it is null. Callers share the
// handle and must not delete it.
HFONT QRGetSystemFont()
{
    static HFONT font = MakeSystemFont(FW_NORMAL, false);
    return font;
}

HFONT QRGetSystemBoldFont()
{
    static HFONT font = MakeSystemFont(FW_BOLD, false);
    return font;
}

HFONT QRGetSystemItalicFont()
{
    static HFONT font = MakeSystemFont(FW_NORMAL, true);
    return font;
}

// The result tells who owns the font, not whether the call succeeded: true means the caller must
// delete it, false that it is shared or that out is null.
bool QRCreateFont(const TQRFontSpec& spec, HFONT& out)
{
    if (spec.InheritsDefault()) {
        const int16 style = spec.GetStyle();
        out = style == kQRStyleBold ? QRGetSystemBoldFont() : style == kQRStyleItalic ? QRGetSystemItalicFont()
                                                                                      : QRGetSystemFont();
        // If the shared font could not be made, the code goes on and creates one from the spec.
        if (out)
            return false;
    }
    // Specs store "a" and "A" as an empty name, which the context takes as the GUI face.
    TQRString63 name;
    spec.GetName(name);
    const int16 style = spec.GetStyle();
    // A negative height asks for character height, so a size of 12 is passed as -12.
    out = CreateFontA(-spec.GetSize(), 0, 0, 0, (style & kQRStyleBold) ? FW_BOLD : FW_NORMAL,
                      (style & kQRStyleItalic) ? 1 : 0, 0, 0, 129, 0, 0, 0, 0, name.Buffer());
    return out != nullptr;
}

// An offscreen that has not been created leaves out untouched.
void QRNewOffscreenPort(TQROffscreenBase& offscreen, TQRPortPtr& out)
{
    if (!offscreen.IsCreated())
        return;
    HDC dc = offscreen.GetDC();
    TQRPortPtr port;
    try {
        QRNewCounted<TQRGraphicsPort>(port, dc, nullptr);
    } catch (...) {
        // No port has taken over the context yet, so it has to be released here before the
        // exception goes on.
        if (dc)
            offscreen.ReleaseDC();
        throw;
    }
    // The cast holds because the port was created as a TQRGraphicsPort just above.
    auto* gdi = static_cast<TQRGraphicsPort*>(port.Get());
    gdi->AttachOffscreen(&offscreen, dc != nullptr);
    // The context's viewport takes the offscreen's origin away; the blits that write the
    // pixels directly take it away through the device offset.
    gdi->fDeviceOffset = offscreen.GetOrigin();
    gdi->SetOrigin(kQRZeroPoint);
    out = std::move(port);
}
