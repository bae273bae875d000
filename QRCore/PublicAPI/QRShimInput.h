// Key and button state, the mouse, capture, activation, focus and dropped files.
#pragma once

#include "QRCursorDevice.h"
#include "QRShimTypes.h"

namespace QRShim {

// Bit 15 set while the key is down; bit 0 the toggle (Caps Lock). GetKeyState answers the
// state stored with the last input message taken; GetAsyncKeyState the state now, after
// pumping the back end (nothing is dispatched).
int16 GetKeyState(int32 virtualKey);
int16 GetAsyncKeyState(int32 virtualKey);
// In screen coordinates; pumps the back end first.
bool GetCursorPos(TQRPoint& out);
bool SetCursorPos(int32 x, int32 y);

// Cursors: the system's standard ones, or 32 x 32 monochrome planes (4 bytes a row, leftmost
// pixel in the high bit) with a hot spot. The back end makes the real cursor.
struct TQRCursorObject;
using HCURSOR = TQRCursorObject*;
HCURSOR LoadCursor(TQRStandardCursor kind);
HCURSOR CreateCursor(int32 hotX, int32 hotY, const uint8 andPlane[kQRCursorPlaneBytes],
                     const uint8 xorPlane[kQRCursorPlaneBytes]);
bool DestroyCursor(HCURSOR cursor);
// Answers the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
// The cursor shows while the count is 0 or more; answers the new count.
int32 ShowCursor(bool show);

// With MAPVK_VK_TO_CHAR: the unshifted character of a key on the US layout ('A'-'Z' upper
// case); 0 for keys without one and for other map types.
UINT MapVirtualKey(UINT code, UINT mapType);
// Fixed: US English.
uintptr_t GetKeyboardLayout(uint32 thread);

// The mouse goes to the capture window, wherever it is; the back end is told so that input
// from outside the surface still arrives. WM_CAPTURECHANGED tells the window that loses it.
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();

// On a child, its top-level. A change sends WM_ACTIVATEAPP when the program's own active
// state changes, then WM_NCACTIVATE and WM_ACTIVATE to the window losing and the one gaining.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
// Activates and raises.
bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
// Keys and the wheel go to the focus window. Focusing a window in another top-level
// activates that top-level first.
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// Files dropped on a window with WS_EX_ACCEPTFILES arrive as WM_DROPFILES with one of these.
// Index 0xFFFFFFFF answers the count; a null buffer the length of a path; otherwise at most
// size - 1 bytes and a zero are copied and the bytes copied are answered.
uint32 DragQueryFile(HDROP drop, uint32 index, char* buffer, uint32 size);
// The drop point in the client coordinates of the window it went to.
bool DragQueryPoint(HDROP drop, TQRPoint& out);
void DragFinish(HDROP drop);

} // namespace QRShim
