// Update regions, the paint cycle and the device contexts of windows and of the screen. Every
// rect here is in the window's client coordinates.
//
// Each window draws into pixels of its own, which the shim lays over one another, children
// over their parents, into the picture of the screen that the back end shows. A window's
// context keeps its pixels for the window's whole life and is clipped to its client area, and
// to the area being painted while it paints. What the program drew is shown at EndPaint, when
// a window's port is flushed, before every wait and, while the program polls, at most every
// 16 ms.
#pragma once

#include "QRShimTypes.h"

class TQRRegion;

namespace QRShim {

struct PAINTSTRUCT {
    HDC hdc;
    // The background still has to be erased: WM_ERASEBKGND left it.
    BOOL fErase;
    RECT rcPaint;
};

// The window's one context, the same every time; a null window gives the screen's, in screen
// coordinates. Null for a stale handle or when the pixels cannot be had.
HDC GetDC(HWND hwnd);
// Contexts stay with their windows: nothing to give back.
int32 ReleaseDC(HWND hwnd, HDC dc);
// Clips the window's context to the update region and validates it; WM_ERASEBKGND first when an
// erase was asked for.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT& paint);
// Shows the painted area at once.
bool EndPaint(HWND hwnd, const PAINTSTRUCT& paint);

// A null rect means the whole client area. Erase asks BeginPaint for a WM_ERASEBKGND.
bool InvalidateRect(HWND hwnd, const TQRRect* rect, bool erase);
bool InvalidateRgn(HWND hwnd, const TQRRegion* region, bool erase);
bool ValidateRect(HWND hwnd, const TQRRect* rect);
// The bounds of the update region; answers whether it is not empty.
bool GetUpdateRect(HWND hwnd, TQRRect* out);
// Copies the update region; answers whether it is not empty.
bool GetUpdateRgn(HWND hwnd, TQRRegion& out);
// Sends WM_PAINT at once when the update region is not empty.
bool UpdateWindow(HWND hwnd);

} // namespace QRShim
