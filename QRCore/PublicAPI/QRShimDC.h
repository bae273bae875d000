// The software device context of the platform stand-in: handles, memory device contexts,
// device-independent bitmap sections, pens, brushes, line raster operations, clip regions,
// viewport origins, aliased shapes and blits, all over 32-bit pixel buffers.
//
// It keeps the Windows model that the drawing ports and the platform code are written in,
// with the names, constants and records of that model in a namespace of its own. Handles are
// opaque serial numbers, never reused: a stale or made-up handle finds nothing, and every
// call answers failure for it instead of touching memory.
//
// Coordinates given to a device context are logical: the viewport origin is added to give the
// device pixel. Clip regions are kept in device pixels. The effective clip is the surface
// bounds, cut by the system clip (window contexts, while painting) and the application clip.
//
// Drawing writes 32-bit surfaces only. Alpha: the copy raster operations of pens and brushes
// write alpha 255, the other raster operations change R, G and B only, and blits copy alpha.
#pragma once

#include "QRPixelMap.h"
#include "QRRect.h"
#include "QRTypes.h"

class TQRRegion;

namespace QRShim {

using BOOL = int32;
using BYTE = uint8;
using WORD = uint16;
using DWORD = uint32;
using UINT = uint32;
using LONG = int32;
// 0x00BBGGRR; the palette-relative flag 0x02000000 is accepted and ignored.
using COLORREF = uint32;
using RECT = TQRRect;
using POINT = TQRPoint;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

struct TDCObject;
struct TBitmapObject;
struct TPenObject;
struct TBrushObject;
struct TRegionObject;
struct TDrawDibObject;
struct TFontObject;
struct TWindowObject;
using HGDIOBJ = void*;
using HDC = TDCObject*;
using HBITMAP = TBitmapObject*;
using HPEN = TPenObject*;
using HBRUSH = TBrushObject*;
using HRGN = TRegionObject*;
using HDRAWDIB = TDrawDibObject*;
using HFONT = TFontObject*;
using HWND = TWindowObject*;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16; }
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE(c >> 16); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Bitmap headers, as a device-independent bitmap stores them.
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: rows run top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

// The header followed by the colour table (depths up to 8) or the three bit-field masks.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;

// Stock objects.
constexpr int32 WHITE_BRUSH = 0;
constexpr int32 LTGRAY_BRUSH = 1;
constexpr int32 GRAY_BRUSH = 2;
constexpr int32 DKGRAY_BRUSH = 3;
constexpr int32 BLACK_BRUSH = 4;
constexpr int32 NULL_BRUSH = 5;
constexpr int32 WHITE_PEN = 6;
constexpr int32 BLACK_PEN = 7;
constexpr int32 NULL_PEN = 8;
// Its face is the system's GUI font family, 10 pixels high.
constexpr int32 DEFAULT_GUI_FONT = 17;

// Pen styles.
constexpr int32 PS_SOLID = 0;
constexpr int32 PS_DASH = 1;
constexpr int32 PS_DOT = 2;
constexpr int32 PS_NULL = 5;
constexpr int32 PS_INSIDEFRAME = 6;

// Line raster operations: for pen bit P and destination bit D the result bit is
// ((code - 1) >> (P << 1 | D)) & 1.
constexpr int32 R2_BLACK = 1;
constexpr int32 R2_NOT = 6;
constexpr int32 R2_XORPEN = 7;
constexpr int32 R2_NOTXORPEN = 10;
constexpr int32 R2_NOP = 11;
constexpr int32 R2_COPYPEN = 13;
constexpr int32 R2_MERGEPEN = 15;
constexpr int32 R2_WHITE = 16;

// Raster operations of blits: the high word's low byte is the truth table over pattern,
// source and destination bits, indexed P << 2 | S << 1 | D.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Background modes.
constexpr int32 TRANSPARENT = 1;
constexpr int32 OPAQUE = 2;

// Region answers and combine modes.
constexpr int32 ERROR = 0;
constexpr int32 NULLREGION = 1;
constexpr int32 SIMPLEREGION = 2;
constexpr int32 COMPLEXREGION = 3;
constexpr int32 RGN_AND = 1;
constexpr int32 RGN_OR = 2;
constexpr int32 RGN_XOR = 3;
constexpr int32 RGN_DIFF = 4;
constexpr int32 RGN_COPY = 5;

constexpr int32 BITSPIXEL = 12;

// Objects.
HGDIOBJ GetStockObject(int32 which);
HPEN CreatePen(int32 style, int32 width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
// Stock objects and objects selected into a context are not deleted (FALSE).
BOOL DeleteObject(HGDIOBJ object);
// Answers the object it replaced, or null when the object is unknown or, for a bitmap, already
// selected into another context. A region is copied in as the clip and the answer is its kind
// as a handle value (SIMPLEREGION and so on).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// Device contexts. A memory context starts on an empty stock bitmap, on which nothing draws.
HDC CreateCompatibleDC(HDC reference);
// Objects stay alive; a selected bitmap becomes free for other contexts.
BOOL DeleteDC(HDC dc);
int32 GetDeviceCaps(HDC dc, int32 index);
BOOL SetViewportOrgEx(HDC dc, int32 x, int32 y, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
void GdiFlush();

// Bitmaps. The pixels are zero-filled and owned by the bitmap; null when they cannot be had.
// Depths 1, 8, 24 and 32; only 32-bit surfaces are drawn into.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);

// What GetObject tells of a bitmap.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};
constexpr DWORD CBM_INIT = 4;
// A 32-bit bitmap of the header's size; with CBM_INIT the bits, which the info describes, are
// drawn in as StretchDIBits draws them. Null on failure.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
// Fills a BITMAP for a bitmap; answers the bytes written, 0 for another handle or a short
// buffer.
int32 GetObject(HGDIOBJ object, int32 size, void* out);
// Lines of a 32-bit bitmap as 32-bit rows, top-down when the header's height is negative
// (start then counts from the top) and bottom-up otherwise (from the bottom). The header's
// width must be the bitmap's. Null bits only fill in the header. Answers the lines copied.
int32 GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);

// Drawing state.
int32 SetROP2(HDC dc, int32 mode);
int32 GetROP2(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int32 SetBkMode(HDC dc, int32 mode);
int32 GetBkMode(HDC dc);

// Regions, in device pixels.
HRGN CreateRectRgn(int32 left, int32 top, int32 right, int32 bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// The result's kind, or ERROR.
int32 CombineRgn(HRGN destination, HRGN a, HRGN b, int32 mode);
int32 OffsetRgn(HRGN region, int32 dx, int32 dy);
int32 GetRgnBox(HRGN region, RECT* box);

// Clipping. Rects are logical; the answers are the kind of the new clip.
int32 IntersectClipRect(HDC dc, int32 left, int32 top, int32 right, int32 bottom);
int32 ExcludeClipRect(HDC dc, int32 left, int32 top, int32 right, int32 bottom);
// A copy of the region (device pixels) becomes the application clip; null removes it.
int32 SelectClipRgn(HDC dc, HRGN region);
// 1 and a copy of the application clip in the region, 0 when there is none, -1 on error.
int32 GetClipRgn(HDC dc, HRGN region);
// The bounds of the effective clip in logical coordinates.
int32 GetClipBox(HDC dc, RECT* box);

// Lines: LineTo draws from the current position up to, not including, the end point.
BOOL MoveToEx(HDC dc, int32 x, int32 y, POINT* previous);
BOOL LineTo(HDC dc, int32 x, int32 y);
BOOL GetCurrentPositionEx(HDC dc, POINT* position);
BOOL Polyline(HDC dc, const POINT* points, int32 count);

// Shapes: outlined with the pen inside the rect (right and bottom excluded) and filled with the
// brush, both through the line raster operation. With the null pen the filled area is
// [left, right - 1) x [top, bottom - 1), so that a rect grown by one fills exactly.
BOOL Rectangle(HDC dc, int32 left, int32 top, int32 right, int32 bottom);
BOOL RoundRect(HDC dc, int32 left, int32 top, int32 right, int32 bottom, int32 ellipseWidth, int32 ellipseHeight);
BOOL Ellipse(HDC dc, int32 left, int32 top, int32 right, int32 bottom);
// Arcs run counter-clockwise on the screen from the ray through the start point to the ray
// through the end point; equal points give the whole ellipse.
BOOL Arc(HDC dc, int32 left, int32 top, int32 right, int32 bottom, int32 xStart, int32 yStart, int32 xEnd,
         int32 yEnd);
BOOL Pie(HDC dc, int32 left, int32 top, int32 right, int32 bottom, int32 xStart, int32 yStart, int32 xEnd,
         int32 yEnd);
// Filled by the alternate (even-odd) rule, then outlined closed.
BOOL Polygon(HDC dc, const POINT* points, int32 count);

// Fills with the brush whatever the raster operation, alpha 255.
int32 FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Raster operations that do not read the source, with the selected brush.
BOOL PatBlt(HDC dc, int32 x, int32 y, int32 width, int32 height, DWORD rop);
// Inverts every other pixel of a one-pixel frame: drawing it twice restores the pixels.
BOOL DrawFocusRect(HDC dc, const RECT* rect);
// CLR_INVALID outside the clip or the surface.
COLORREF GetPixel(HDC dc, int32 x, int32 y);
COLORREF SetPixel(HDC dc, int32 x, int32 y, COLORREF color);
// Moves the pixels of scroll ∩ clip ∩ the context's clip by (dx, dy) and answers the part of
// that area the moved pixels did not cover, in logical coordinates.
BOOL ScrollDC(HDC dc, int32 dx, int32 dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateBounds);

// Blits. Only SRCCOPY; 32 bits copied with alpha. The destination is clipped to the
// destination's clip; the source is clipped to its bitmap, and destination pixels whose
// source lies outside it are left alone. Sources of up to 8 bits go through their colour
// table and come out opaque. Scaling samples the nearest source pixel.
BOOL BitBlt(HDC destination, int32 x, int32 y, int32 width, int32 height, HDC source, int32 xSource,
            int32 ySource, DWORD rop);
BOOL StretchBlt(HDC destination, int32 x, int32 y, int32 width, int32 height, HDC source, int32 xSource,
                int32 ySource, int32 widthSource, int32 heightSource, DWORD rop);
// From bits described by a header; source rows count from the top of the image whatever the
// orientation of the bitmap. Answers the rows drawn, 0 on failure.
int32 StretchDIBits(HDC destination, int32 x, int32 y, int32 width, int32 height, int32 xSource, int32 ySource,
                    int32 widthSource, int32 heightSource, const void* bits, const BITMAPINFO* info, UINT usage,
                    DWORD rop);

// Smooth drawing of device-independent bitmaps: 32-bit sources are scaled with the blitters'
// smooth path, others as StretchDIBits does.
HDRAWDIB DrawDibOpen();
BOOL DrawDibClose(HDRAWDIB drawDib);
BOOL DrawDibDraw(HDRAWDIB drawDib, HDC destination, int32 x, int32 y, int32 width, int32 height,
                 const BITMAPINFOHEADER* header, const void* bits, int32 xSource, int32 ySource, int32 widthSource,
                 int32 heightSource, UINT flags);

// Fonts: a face name, a pixel height and a weight and italic flag, drawn through the outline
// font list with its glyph caches (antialiased). A negative height is the em size, a positive
// one is taken as the same; an empty face is the system's GUI family; character sets and
// precisions are recorded only.
constexpr int32 LF_FACESIZE = 32;
constexpr int32 FW_DONTCARE = 0;
constexpr int32 FW_NORMAL = 400;
constexpr int32 FW_BOLD = 700;
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
struct SIZE {
    LONG cx;
    LONG cy;
};
HFONT CreateFontA(int32 height, int32 width, int32 escapement, int32 orientation, int32 weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, const char* face);
HFONT CreateFontIndirectA(const LOGFONTA* font);
// A font's description into out (a LOGFONTA); answers the bytes written, 0 for anything else.
int32 GetObjectA(HGDIOBJ object, int32 size, void* out);
// Horizontal units in the low word, vertical in the high one.
LONG GetDialogBaseUnits();

// Text in the selected font and the text colour, through the clip; always transparent.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOPREFIX = 0x0800;
// A count of -1 takes the text to its NUL. Lines break at carriage returns; with DT_WORDBREAK
// also at the rect's width; DT_SINGLELINE makes one line, DT_VCENTER centring it vertically.
// Without DT_NOPREFIX "&x" underlines x and "&&" is one '&'. Answers the text's height.
int32 DrawTextA(HDC dc, const char* text, int32 count, RECT* rect, UINT format);
// The width of the text's advances, rounded up, and the height of a line.
BOOL GetTextExtentPointA(HDC dc, const char* text, int32 count, SIZE* size);

// Not of the Windows model: what the window half of the shim and the ports need besides.
// A context over a 32-bit surface that the caller owns and keeps alive while the context
// lives (window and screen contexts).
HDC CreateSurfaceDC(const TQRPixelMap& surface);
// The clip the system puts on a window context while it paints; null removes it.
void SetSystemClip(HDC dc, const TQRRegion* region);
// The region of a region handle, for reading; null for an unknown handle.
const TQRRegion* RegionOf(HRGN region);
// A region handle holding a copy of the region.
HRGN CreateRegionFrom(const TQRRegion& region);
// The pixel map of the context's surface, or null.
const TQRPixelMap* SurfaceOf(HDC dc);
// The number of live objects that are not stock objects, for leak checks.
int32 CountLiveObjects();

// What the window half of the shim does for the drawing ports, installed when it starts;
// without it windows are neither invalidated nor presented and there is no screen context.
struct TWindowServices {
    // Adds the region (client coordinates) to the window's update region.
    BOOL (*invalidateRgn)(HWND window, HRGN region, BOOL erase) = nullptr;
    // Presents what was drawn into the window since it was last presented.
    void (*flush)(HWND window) = nullptr;
    // The same for what was drawn within the area (client coordinates) alone.
    void (*flushArea)(HWND window, const TQRRect& area) = nullptr;
    // The context of the whole screen, in screen coordinates.
    HDC (*screenDC)() = nullptr;
};
void SetWindowServices(const TWindowServices& services);
const TWindowServices& WindowServices();

} // namespace QRShim
