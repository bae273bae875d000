// The screens the program lays itself out on: the monitors' work areas, a very wide or tall
// monitor split in two, and a mask of the screens in use and the main one.
#pragma once

#include "QRArray.h"
#include "QRRect.h"

class TQRRegion;

// Bit i of the low half selects screen i; the lowest set bit i of the high half (bit 16 + i)
// names the main screen.
constexpr uint32 kQRInitialScreenMask = 0x0001FFFF;

extern TQRArray<TQRRect> QRScreenList;
extern uint32 QRScreenMask;
extern uint8 QRScreenMaskSet;
extern uint8 QRSplitWideScreens;

// With QRSplitWideScreens, a rect wider than twice its height becomes two halves side by side
// and one taller than wide two halves one above the other. The primary flag is not needed:
// the primary comes first.
void QRAddScreen(const TQRRect& rect, bool primary);
// Adds every monitor's work area, primary first.
void QREnumerateScreens();
void QRSetScreenMask(uint32 mask);
// The main screen of the mask; screen 0 when the mask names none or a screen past the list,
// and the desktop's rect when there is no screen at all.
void QRGetMainScreenRect(TQRRect& out);
// Every screen, or those the mask selects, in list order; a mask that selects none gives none.
void QRGetScreenRects(TQRArray<TQRRect>& out, bool all);
// At shut-down: frees the window list, empties the screens and puts the mask back as it was at
// start.
void QRFreeScreenList();

// The client rect of the desktop (the primary screen), with the flag, or of the frame window;
// true when its area is not 0.
bool QRGetDesktopRect(TQRRect& out, bool wholeDesktop);

// Where a full-screen frame goes over the screens: one screen (or the work area when there is
// none) is its rect; several give their bounding box, and the region of their union in the
// box's coordinates. Answers whether a region is needed.
bool QRFullScreenPlacement(const TQRArray<TQRRect>& screens, const TQRRect& workArea, TQRRect& bounds,
                           TQRRegion& region);
