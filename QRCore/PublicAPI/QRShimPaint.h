// Update regions and the paint cycle. Every rect here is in the window's client coordinates.
#pragma once

#include "QRShimTypes.h"

class TQRRegion;

namespace QRShim {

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
