// System-wide answers of the window model: fixed metrics and colours, the frame insets a style
// gives, the work area, the monitors and message boxes.
#pragma once

#include "QRShimTypes.h"

namespace QRShim {

constexpr int32 SM_CXSCREEN = 0;
constexpr int32 SM_CYSCREEN = 1;
constexpr int32 SM_CYCAPTION = 4;
constexpr int32 SM_CXBORDER = 5;
constexpr int32 SM_CYBORDER = 6;
constexpr int32 SM_CXDLGFRAME = 7;
constexpr int32 SM_CYDLGFRAME = 8;
constexpr int32 SM_CXCURSOR = 13;
constexpr int32 SM_CYCURSOR = 14;
constexpr int32 SM_CXFRAME = 32;
constexpr int32 SM_CYFRAME = 33;
constexpr int32 SM_CXEDGE = 45;
constexpr int32 SM_CYEDGE = 46;
constexpr int32 SM_CYSMCAPTION = 51;
// The screen size is the primary's; any other index answers 0.
int32 GetSystemMetrics(int32 index);

constexpr int32 COLOR_WINDOW = 5;
constexpr int32 COLOR_BTNFACE = 15;
constexpr int32 COLOR_BTNSHADOW = 16;
constexpr int32 COLOR_BTNHIGHLIGHT = 20;
// 0x00BBGGRR; black for the colours the program never asks for.
uint32 GetSysColor(int32 index);

// What a frame of the style takes off each side of the window rect: thick frame 4, dialog
// frame 3, border 1, a caption 19 (15 for a tool window) on top, a client edge 2 more.
TQRRect QRShimFrameInsets(uint32 style, uint32 exStyle);
// From a client rect to the window rect around it.
bool AdjustWindowRectEx(TQRRect& rect, uint32 style, bool menu, uint32 exStyle);
// WM_NCCALCSIZE as the default procedures answer it: the window rect in rgrc[0] becomes the
// client rect of the window's style.
LRESULT QRShimCalcClientRect(HWND hwnd, LPARAM params);

constexpr UINT SPI_GETWORKAREA = 0x0030;
// SPI_GETWORKAREA: the primary screen's work area into a TQRRect.
bool SystemParametersInfo(UINT action, UINT param, void* data, UINT winIni);

struct TQRMonitorHandle;
using HMONITOR = TQRMonitorHandle*;
constexpr uint32 MONITORINFOF_PRIMARY = 0x00000001;
struct MONITORINFO {
    uint32 cbSize;
    TQRRect rcMonitor;
    TQRRect rcWork;
    uint32 dwFlags;
};
using MONITORENUMPROC = bool (*)(HMONITOR monitor, const TQRRect& bounds, LPARAM data);
// The back end's screens, primary first; the procedure stops the walk by answering false.
bool EnumDisplayMonitors(MONITORENUMPROC proc, LPARAM data);
bool GetMonitorInfo(HMONITOR monitor, MONITORINFO& out);

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr int32 IDOK = 1;
// Native text, under the system's default caption ("Error"): the back end shows it (headless
// logs it) and it is answered with OK.
int32 MessageBox(HWND owner, const char* text, UINT type);

} // namespace QRShim
