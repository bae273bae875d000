// The multiple-document model: the built-in "MDICLIENT" class, whose windows keep the document
// windows of a frame as children, and the default procedures of frames and their documents.
#pragma once

#include "QRShimTypes.h"

namespace QRShim {

// The lpCreateParams of an MDI client's creation.
struct CLIENTCREATESTRUCT {
    HMENU hWindowMenu;
    UINT idFirstChild;
};

// WM_MDICREATE's lParam.
struct MDICREATESTRUCT {
    const char* szClass;
    const char* szTitle;
    HINSTANCE hOwner;
    int32 x;
    int32 y;
    int32 cx;
    int32 cy;
    uint32 style;
    LPARAM lParam;
};

constexpr const char* kQRMDIClientClassName = "MDICLIENT";

// Registers "MDICLIENT" unless it is there; the window classes of the program copy it. Its
// procedure answers:
// - WM_MDICREATE with the new child, made with the given style plus WS_CHILD, a caption, a
//   thick frame, a system menu and both boxes, its id counting up from idFirstChild;
// - WM_MDIGETACTIVE with the active child and, through a non-null lParam (int32*), whether it
//   is maximized;
// - WM_MDIACTIVATE (wParam the child) and WM_MDIDESTROY (wParam the child);
// - WM_SETREDRAW, which is only recorded: nothing overlaps while documents are made.
void QRShimRegisterMDIClientClass();

// WM_SIZE sizes the client to the frame's client area; WM_SETFOCUS gives it the focus.
LRESULT DefFrameProc(HWND hwnd, HWND client, UINT message, WPARAM wParam, LPARAM lParam);
// WM_CHILDACTIVATE makes the window its client's active child.
LRESULT DefMDIChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace QRShim
