// Window classes, windows and their procedures, geometry, visibility and the window tree.
//
// Top-level windows (no WS_CHILD) are placed in screen coordinates and each becomes a surface
// of the back end when first shown; the surface shows the client area. Children are placed in
// their parent's client coordinates and draw into their top-level's surface.
#pragma once

#include "QRShimTypes.h"

namespace QRShim {

// Class names compare without regard to case. Registering a name twice fails (0).
ATOM RegisterClass(const WNDCLASS& wc);
bool GetClassInfo(HINSTANCE instance, const char* className, WNDCLASS& out);
// The class style of a window; 0 for a stale handle.
UINT GetClassStyle(HWND hwnd);

// A WS_CHILD window needs a parent; for any other window the parent argument names its owner
// (the owner's top-level). Sends WM_NCCALCSIZE, WM_CREATE (an answer of -1 destroys the new
// window and answers null), then WM_SIZE and WM_MOVE; WS_VISIBLE shows it as SW_SHOW does.
HWND CreateWindowEx(uint32 exStyle, const char* className, const char* title, uint32 style, int32 x,
                    int32 y, int32 width, int32 height, HWND parent, HMENU menuOrId,
                    HINSTANCE instance, void* param);
// Owned windows and children go first; each gets WM_DESTROY. Capture, focus and activation
// leave the window, and its timers and update region with it.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

// WM_NCCALCSIZE gives the client inside the frame of the window's style (QRShimFrameInsets).
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Non-negative indexes address the class's window extra bytes in 4-byte slots, each holding a
// pointer-sized value; an index outside them answers 0 and stores nothing.
intptr_t GetWindowLongPtr(HWND hwnd, int32 index);
intptr_t SetWindowLongPtr(HWND hwnd, int32 index, intptr_t value);

HWND GetParent(HWND hwnd);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT command);
// Children front to back; null past the last.
HWND GetChildAt(HWND parent, uint32 index);

// The window rect in screen coordinates.
bool GetWindowRect(HWND hwnd, TQRRect& out);
// {0, 0, width, height}.
bool GetClientRect(HWND hwnd, TQRRect& out);
bool ClientToScreen(HWND hwnd, TQRPoint& point);
bool ScreenToClient(HWND hwnd, TQRPoint& point);
// Screen coordinates; a window with no parent answers its own rect.
bool MoveWindow(HWND hwnd, int32 x, int32 y, int32 width, int32 height, bool repaint);
bool SetWindowPos(HWND hwnd, HWND insertAfter, int32 x, int32 y, int32 width, int32 height, UINT flags);
bool BringWindowToTop(HWND hwnd);

// Answers whether the window was visible before.
bool ShowWindow(HWND hwnd, int32 command);
// Visible itself and every ancestor.
bool IsWindowVisible(HWND hwnd);
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
// Answers whether the window was disabled before.
bool EnableWindow(HWND hwnd, bool enable);
bool IsWindowEnabled(HWND hwnd);

// Native code page text.
bool SetWindowText(HWND hwnd, const char* text);
// Copies at most size - 1 bytes and a zero; answers the bytes copied.
int32 GetWindowText(HWND hwnd, char* buffer, int32 size);

// The deepest visible, enabled window under a screen point, or null.
HWND WindowFromPoint(const TQRPoint& screenPoint);

} // namespace QRShim
