// The window model that the platform code is written in, as our own small layer: handles,
// message records, message numbers, parameter packing, virtual keys and window styles.
// Everything lives in the QRShim namespace so that the platform code can follow the usual
// names line by line without clashing with anything else.
#pragma once

#include "QRRect.h"
#include "QRShimDC.h"
#include "QRTypes.h"

namespace QRShim {

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using ATOM = uint16;

// Opaque handles (HWND and the drawing handles come with the device contexts). Their values
// come from a counter and are never reused, so a stale handle finds nothing.
struct TQRDropHandle;
using HDROP = TQRDropHandle*;
struct TQRInstanceHandle;
using HINSTANCE = TQRInstanceHandle*;
struct TQRIconHandle;
using HICON = TQRIconHandle*;
struct TQRMenuHandle;
using HMENU = TQRMenuHandle*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    uint32 time;
    TQRPoint pt;
};

// A class background is a brush or, as a system colour index plus one, a colour.
struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int32 cbClsExtra;
    int32 cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HBRUSH hbrBackground;
    const char* lpszClassName;
};

struct CREATESTRUCT {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int32 cy;
    int32 cx;
    int32 y;
    int32 x;
    uint32 style;
    const char* lpszName;
    const char* lpszClass;
    uint32 dwExStyle;
};

// WM_NCCALCSIZE with wParam 0: rgrc[0] holds the window rect in its parent's coordinates and
// comes back as the client rect in the same coordinates.
struct NCCALCSIZE_PARAMS {
    TQRRect rgrc[3];
};

struct COPYDATASTRUCT {
    uintptr_t dwData;
    uint32 cbData;
    const void* lpData;
};

// Packing.
constexpr uint16 LOWORD(uintptr_t v) { return uint16(v & 0xFFFF); }
constexpr uint16 HIWORD(uintptr_t v) { return uint16((v >> 16) & 0xFFFF); }
constexpr int32 GET_X_LPARAM(LPARAM v) { return int16(uint16(uintptr_t(v) & 0xFFFF)); }
constexpr int32 GET_Y_LPARAM(LPARAM v) { return int16(uint16((uintptr_t(v) >> 16) & 0xFFFF)); }
constexpr LPARAM MAKELPARAM(int32 low, int32 high)
{
    return LPARAM(int32(uint32(uint16(low)) | (uint32(uint16(high)) << 16)));
}
constexpr WPARAM MAKEWPARAM(uint32 low, uint32 high) { return WPARAM((low & 0xFFFF) | ((high & 0xFFFF) << 16)); }
constexpr int16 GET_WHEEL_DELTA_WPARAM(WPARAM v) { return int16(HIWORD(v)); }
constexpr int32 WHEEL_DELTA = 120;

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_CHILDACTIVATE = 0x0022;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_MDICREATE = 0x0220;
constexpr UINT WM_MDIDESTROY = 0x0221;
constexpr UINT WM_MDIACTIVATE = 0x0222;
constexpr UINT WM_MDIGETACTIVE = 0x0229;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_APP = 0x8000;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_ACTIVATE low words.
constexpr uint32 WA_INACTIVE = 0;
constexpr uint32 WA_ACTIVE = 1;
constexpr uint32 WA_CLICKACTIVE = 2;

// WM_MOUSEACTIVATE answers.
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;
// The hit-test code in WM_MOUSEACTIVATE's low word: every surface shows its client area.
constexpr uint32 HTCLIENT = 1;

// System commands.
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_TASKLIST = 0xF130;

// Mouse message wParam flags.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// Key message lParam bits, above the repeat count and the scan code in bits 16-23.
constexpr LPARAM KF_EXTENDED_BIT = LPARAM(1) << 24;
constexpr LPARAM KF_ALTDOWN_BIT = LPARAM(1) << 29;
constexpr LPARAM KF_REPEAT_BIT = LPARAM(1) << 30;
constexpr LPARAM KF_UP_BIT = LPARAM(int32(0x80000000u));

// Virtual keys.
constexpr uint8 VK_LBUTTON = 0x01;
constexpr uint8 VK_RBUTTON = 0x02;
constexpr uint8 VK_MBUTTON = 0x04;
constexpr uint8 VK_BACK = 0x08;
constexpr uint8 VK_TAB = 0x09;
constexpr uint8 VK_RETURN = 0x0D;
constexpr uint8 VK_SHIFT = 0x10;
constexpr uint8 VK_CONTROL = 0x11;
constexpr uint8 VK_MENU = 0x12;
constexpr uint8 VK_PAUSE = 0x13;
constexpr uint8 VK_CAPITAL = 0x14;
constexpr uint8 VK_ESCAPE = 0x1B;
constexpr uint8 VK_SPACE = 0x20;
constexpr uint8 VK_PRIOR = 0x21;
constexpr uint8 VK_NEXT = 0x22;
constexpr uint8 VK_END = 0x23;
constexpr uint8 VK_HOME = 0x24;
constexpr uint8 VK_LEFT = 0x25;
constexpr uint8 VK_UP = 0x26;
constexpr uint8 VK_RIGHT = 0x27;
constexpr uint8 VK_DOWN = 0x28;
constexpr uint8 VK_INSERT = 0x2D;
constexpr uint8 VK_DELETE = 0x2E;
constexpr uint8 VK_LWIN = 0x5B;
constexpr uint8 VK_RWIN = 0x5C;
constexpr uint8 VK_APPS = 0x5D;
constexpr uint8 VK_NUMPAD0 = 0x60;
constexpr uint8 VK_NUMPAD9 = 0x69;
constexpr uint8 VK_MULTIPLY = 0x6A;
constexpr uint8 VK_ADD = 0x6B;
constexpr uint8 VK_SUBTRACT = 0x6D;
constexpr uint8 VK_DECIMAL = 0x6E;
constexpr uint8 VK_DIVIDE = 0x6F;
constexpr uint8 VK_F1 = 0x70;
constexpr uint8 VK_F10 = 0x79;
constexpr uint8 VK_F12 = 0x7B;
constexpr uint8 VK_NUMLOCK = 0x90;
constexpr uint8 VK_LSHIFT = 0xA0;
constexpr uint8 VK_RSHIFT = 0xA1;
constexpr uint8 VK_LCONTROL = 0xA2;
constexpr uint8 VK_RCONTROL = 0xA3;
constexpr uint8 VK_LMENU = 0xA4;
constexpr uint8 VK_RMENU = 0xA5;
constexpr uint8 VK_OEM_1 = 0xBA;
constexpr uint8 VK_OEM_PLUS = 0xBB;
constexpr uint8 VK_OEM_COMMA = 0xBC;
constexpr uint8 VK_OEM_MINUS = 0xBD;
constexpr uint8 VK_OEM_PERIOD = 0xBE;
constexpr uint8 VK_OEM_2 = 0xBF;
constexpr uint8 VK_OEM_3 = 0xC0;
constexpr uint8 VK_OEM_4 = 0xDB;
constexpr uint8 VK_OEM_5 = 0xDC;
constexpr uint8 VK_OEM_6 = 0xDD;
constexpr uint8 VK_OEM_7 = 0xDE;
constexpr uint8 VK_OEM_102 = 0xE2;

// Window styles.
constexpr uint32 WS_OVERLAPPED = 0x00000000;
constexpr uint32 WS_POPUP = 0x80000000;
constexpr uint32 WS_CHILD = 0x40000000;
constexpr uint32 WS_MINIMIZE = 0x20000000;
constexpr uint32 WS_VISIBLE = 0x10000000;
constexpr uint32 WS_DISABLED = 0x08000000;
constexpr uint32 WS_CLIPSIBLINGS = 0x04000000;
constexpr uint32 WS_CLIPCHILDREN = 0x02000000;
constexpr uint32 WS_MAXIMIZE = 0x01000000;
constexpr uint32 WS_CAPTION = 0x00C00000;
constexpr uint32 WS_BORDER = 0x00800000;
constexpr uint32 WS_DLGFRAME = 0x00400000;
constexpr uint32 WS_SYSMENU = 0x00080000;
constexpr uint32 WS_THICKFRAME = 0x00040000;
constexpr uint32 WS_MINIMIZEBOX = 0x00020000;
constexpr uint32 WS_MAXIMIZEBOX = 0x00010000;
constexpr uint32 WS_OVERLAPPEDWINDOW = 0x00CF0000;

constexpr uint32 WS_EX_DLGMODALFRAME = 0x00000001;
constexpr uint32 WS_EX_TOPMOST = 0x00000008;
constexpr uint32 WS_EX_ACCEPTFILES = 0x00000010;
constexpr uint32 WS_EX_TRANSPARENT = 0x00000020;
constexpr uint32 WS_EX_TOOLWINDOW = 0x00000080;
constexpr uint32 WS_EX_CLIENTEDGE = 0x00000200;

// Class styles.
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;

// Creation position or size left to the system.
constexpr int32 CW_USEDEFAULT = int32(0x80000000u);

// Window longs.
constexpr int32 GWL_WNDPROC = -4;
constexpr int32 GWL_HWNDPARENT = -8;
constexpr int32 GWL_ID = -12;
constexpr int32 GWL_STYLE = -16;
constexpr int32 GWL_EXSTYLE = -20;
constexpr int32 GWL_USERDATA = -21;

// ShowWindow commands.
constexpr int32 SW_HIDE = 0;
constexpr int32 SW_SHOWNORMAL = 1;
constexpr int32 SW_SHOWMINIMIZED = 2;
constexpr int32 SW_SHOWMAXIMIZED = 3;
constexpr int32 SW_SHOWNOACTIVATE = 4;
constexpr int32 SW_SHOW = 5;
constexpr int32 SW_MINIMIZE = 6;
constexpr int32 SW_SHOWMINNOACTIVE = 7;
constexpr int32 SW_SHOWNA = 8;
constexpr int32 SW_RESTORE = 9;

// SetWindowPos.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(intptr_t(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(intptr_t(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(intptr_t(-2));
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// GetAncestor and GetWindow.
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// PeekMessage.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// MapVirtualKey.
constexpr UINT MAPVK_VK_TO_CHAR = 2;

// The timer period never goes below this, as the original platform clamps it.
constexpr UINT USER_TIMER_MINIMUM = 10;

} // namespace QRShim
