// A window's normal placement and its window region.
#pragma once

#include "QRShimTypes.h"

class TQRRegion;

namespace QRShim {

struct WINDOWPLACEMENT {
    uint32 length;
    uint32 flags;
    UINT showCmd;
    TQRPoint ptMinPosition;
    TQRPoint ptMaxPosition;
    // The window rect to come back to, in the parent's client coordinates (the screen's for a
    // top-level window).
    TQRRect rcNormalPosition;
};

// showCmd is SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED or SW_SHOWNORMAL.
bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT& out);
// Moves the window to the normal rect unless it is minimized or maximized, where the rect is
// kept for the restore; then shows it by showCmd.
bool SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT& placement);

// The window region, in window coordinates, is recorded only: surfaces are not shaped, and the
// product's region only leaves out what lies outside every screen. Null removes it.
bool SetWindowRgn(HWND hwnd, const TQRRegion* region, bool redraw);
// False when the window has none.
bool GetWindowRgn(HWND hwnd, TQRRegion& out);

} // namespace QRShim
