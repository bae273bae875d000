/*
 * Answers for the system around the windows: metrics, colours, monitors, the work area and message
 * boxes. Frame sizes are fixed numbers, and QRShimFrameInsets turns a window's styles into them
 * both for growing a client rect to a window rect and for the reverse, so the two directions
 * agree. Screens are asked for afresh at each call, so nothing about them is stored here.
 */
#include "QRShimSystem.h"

#include "QRShimBackEnd.h"
#include "QRShimState.h"
#include "QRShimWindow.h"

#include <algorithm>

namespace QRShim {

namespace {

constexpr int32 kThickFrame = 4;
constexpr int32 kDialogFrame = 3;
constexpr int32 kBorder = 1;
constexpr int32 kCaption = 19;
constexpr int32 kToolCaption = 15;
constexpr int32 kClientEdge = 2;
constexpr int32 kCursorSize = 32;

TQRScreenInfo Primary()
{
    std::vector<TQRScreenInfo> screens = QRShimGetScreens();
    // Without screens the primary is empty, so the screen metrics answer 0.
    return screens.empty() ? TQRScreenInfo{kQRZeroRect, kQRZeroRect, true} : screens.front();
}

// Monitor handles are 1-based indexes into the back end's list.
HMONITOR MonitorHandle(size_t index)
{
    return reinterpret_cast<HMONITOR>(index + 1);
}

} // namespace

int32 GetSystemMetrics(int32 index)
{
    switch (index) {
    case SM_CXSCREEN: return Primary().bounds.Width();
    case SM_CYSCREEN: return Primary().bounds.Height();
    case SM_CYCAPTION: return kCaption;
    case SM_CYSMCAPTION: return kToolCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME: return kThickFrame;
    case SM_CXEDGE:
    case SM_CYEDGE: return kClientEdge;
    case SM_CXCURSOR:
    case SM_CYCURSOR: return kCursorSize;
    }
    return 0;
}

uint32 GetSysColor(int32 index)
{
    switch (index) {
    case COLOR_WINDOW:
    // The bytes of each grey are equal, so red-first and blue-first order read the same.
    case COLOR_BTNHIGHLIGHT: return 0xFFFFFF;
    case COLOR_BTNFACE: return 0xC0C0C0;
    case COLOR_BTNSHADOW: return 0x808080;
    }
    return 0;
}

TQRRect QRShimFrameInsets(uint32 style, uint32 exStyle)
{
    int32 frame = 0;
    // The thickest frame wins. WS_CAPTION contains the WS_BORDER and WS_DLGFRAME bits, so a
    // captioned window without a sizing frame gets 3, not 1.
    if (style & WS_THICKFRAME)
        frame = kThickFrame;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = kDialogFrame;
    else if (style & WS_BORDER)
        frame = kBorder;
    if (exStyle & WS_EX_CLIENTEDGE)
        frame += kClientEdge;
    TQRRect insets = {frame, frame, frame, frame};
    // WS_CAPTION is two bits, and a border alone sets one of them, so both are compared. With a
    // sizing frame the insets come to 4, 23, 4, 4.
    if ((style & WS_CAPTION) == WS_CAPTION)
        insets.top += (exStyle & WS_EX_TOOLWINDOW) ? kToolCaption : kCaption;
    return insets;
}

bool AdjustWindowRectEx(TQRRect& rect, uint32 style, bool, uint32 exStyle)
{
    TQRRect insets = QRShimFrameInsets(style, exStyle);
    // With those insets a client of {0, 0, 100, 50} becomes {-4, -23, 104, 54}.
    rect = {rect.left - insets.left, rect.top - insets.top, rect.right + insets.right, rect.bottom + insets.bottom};
    return true;
}

LRESULT QRShimCalcClientRect(HWND hwnd, LPARAM params)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w || !params)
        return 0;
    // The first rect comes in as the window rect and goes out as the client rect, in the same
    // coordinates.
    TQRRect& rect = reinterpret_cast<NCCALCSIZE_PARAMS*>(params)->rgrc[0];
    TQRRect insets = QRShimFrameInsets(w->style, w->exStyle);
    rect.left += insets.left;
    rect.top += insets.top;
    // A window smaller than its frame gets an empty client, not a negative one: 6 wide from 0 with
    // insets of 4 gives left 4 and right 4.
    rect.right = std::max(rect.left, rect.right - insets.right);
    rect.bottom = std::max(rect.top, rect.bottom - insets.bottom);
    return 0;
}

bool SystemParametersInfo(UINT action, UINT, void* data, UINT)
{
    if (action != SPI_GETWORKAREA || !data)
        return false;
    *static_cast<TQRRect*>(data) = Primary().workArea;
    return true;
}

bool EnumDisplayMonitors(MONITORENUMPROC proc, LPARAM data)
{
    if (!proc)
        return false;
    std::vector<TQRScreenInfo> screens = QRShimGetScreens();
    for (size_t i = 0; i < screens.size(); ++i)
        if (!proc(MonitorHandle(i), screens[i].bounds, data))
            break;
    // A callback that stops the round early does not count as a failure.
    return true;
}

bool GetMonitorInfo(HMONITOR monitor, MONITORINFO& out)
{
    std::vector<TQRScreenInfo> screens = QRShimGetScreens();
    // A null handle wraps round to the largest index here; the test below refuses it.
    size_t index = reinterpret_cast<uintptr_t>(monitor) - 1;
    if (!monitor || index >= screens.size())
        return false;
    out.rcMonitor = screens[index].bounds;
    out.rcWork = screens[index].workArea;
    out.dwFlags = screens[index].primary ? MONITORINFOF_PRIMARY : 0;
    return true;
}

int32 MessageBox(HWND, const char* text, UINT)
{
    if (TQRShimBackEnd* backEnd = QRShimGetBackEnd())
        backEnd->ShowMessageBox(QRShimNativeToUTF8(text ? text : ""));
    return IDOK;
}

} // namespace QRShim
