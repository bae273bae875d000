// The program of the desktop smoke test: the shim on the back end TARVOLIN_PLATFORM names
// (SDL when unset) and nothing else. A borderless window over the first screen, its left half
// in one colour and its right half in another, a 10 x 10 black mark where each button press
// went; every message its window gets is written to standard output, a file is made once the
// window has been shown, and typing q ends it with status 0. The window owns a dialog and a
// palette, each in a colour of its own, shown before the window is activated: they stay above it.
// A press in the right half is followed as a tracker follows a drag, polling QRStillDown until
// the button comes up; the last position is written ("DRAG x y") and marked.
//
// Argument: the path of the file to make when ready.
#include "QRRunLoop.h"
#include "QRShimBackEnd.h"
#include "QRShimInput.h"
#include "QRShimMessages.h"
#include "QRShimPaint.h"
#include "QRShimWindow.h"

#include <cstdio>
#include <vector>

namespace {

using namespace QRShim;

constexpr COLORREF kLeftColour = RGB(0x20, 0x60, 0xC0);
constexpr COLORREF kRightColour = RGB(0xE0, 0xA0, 0x20);
constexpr int32 kMarkSize = 10;
constexpr COLORREF kDialogColour = RGB(0x30, 0xA0, 0x50);
constexpr COLORREF kPaletteColour = RGB(0x80, 0x40, 0xA0);

const char* gReadyPath = nullptr;
bool gReady = false;
std::vector<TQRPoint> gMarks;

const char* Name(UINT message)
{
    switch (message) {
    case WM_MOUSEMOVE: return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP: return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK: return "WM_LBUTTONDBLCLK";
    case WM_MOUSEWHEEL: return "WM_MOUSEWHEEL";
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_CHAR: return "WM_CHAR";
    case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP: return "WM_SYSKEYUP";
    case WM_SYSCHAR: return "WM_SYSCHAR";
    case WM_PAINT: return "WM_PAINT";
    case WM_ACTIVATE: return "WM_ACTIVATE";
    case WM_CLOSE: return "WM_CLOSE";
    default: return "WM_OTHER";
    }
}

void Fill(HDC dc, const TQRRect& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void Paint(HWND hwnd)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, paint);
    TQRRect client;
    GetClientRect(hwnd, client);
    int32 middle = client.Width() / 2;
    Fill(dc, {0, 0, middle, client.bottom}, kLeftColour);
    Fill(dc, {middle, 0, client.right, client.bottom}, kRightColour);
    for (const TQRPoint& p : gMarks)
        Fill(dc, {p.x, p.y, p.x + kMarkSize, p.y + kMarkSize}, RGB(0, 0, 0));
    EndPaint(hwnd, paint);
    if (!gReady && gReadyPath) {
        gReady = true;
        if (FILE* ready = std::fopen(gReadyPath, "w"))
            std::fclose(ready);
    }
}

// Polls the held button as the tracking loop does, resting a millisecond when nothing moved;
// marks where the pointer was when the button came up.
void FollowDrag(HWND hwnd)
{
    TQRPoint last;
    QRGetMousePosition(last);
    while (QRStillDown()) {
        TQRPoint now;
        QRGetMousePosition(now);
        if (now == last)
            Sleep(1);
        last = now;
    }
    QRGetMousePosition(last);
    std::printf("DRAG %d %d\n", int(last.x), int(last.y));
    std::fflush(stdout);
    ScreenToClient(hwnd, last);
    gMarks.push_back(last);
    InvalidateRect(hwnd, nullptr, false);
}

LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::printf("%s 0x%04x %lu %ld\n", Name(message), message, static_cast<unsigned long>(wParam),
                static_cast<long>(lParam));
    std::fflush(stdout);
    switch (message) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        TQRRect client;
        GetClientRect(hwnd, client);
        if (message == WM_LBUTTONDOWN && GET_X_LPARAM(lParam) >= client.Width() / 2) {
            FollowDrag(hwnd);
            return 0;
        }
        gMarks.push_back({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        InvalidateRect(hwnd, nullptr, false);
        return 0;
    }
    case WM_CHAR:
        if (wParam == 'q')
            DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The owned windows paint themselves in the colour their class's brush gives.
LRESULT OwnedProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND Owned(HWND owner, const char* className, COLORREF colour, uint32 exStyle, const TQRRect& rect)
{
    WNDCLASS owned = {0, OwnedProcedure, 0, 0, nullptr, nullptr, CreateSolidBrush(colour), className};
    RegisterClass(owned);
    return CreateWindowEx(exStyle, className, className, WS_POPUP | WS_VISIBLE, rect.left, rect.top, rect.Width(),
                          rect.Height(), owner, nullptr, nullptr, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    gReadyPath = argc > 1 ? argv[1] : nullptr;
    if (!QRShimStartFromEnvironment())
        return 1;
    WNDCLASS smoke = {CS_DBLCLKS, Procedure, 0, 0, nullptr, nullptr, 0, "Smoke"};
    RegisterClass(smoke);
    TQRRect screen = QRShimGetScreens().front().bounds;
    HWND window = CreateWindowEx(0, "Smoke", "Smoke", WS_POPUP | WS_VISIBLE, screen.left, screen.top,
                                 screen.Width(), screen.Height(), nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return 1;
    QRShimSetMainWindow(window);
    TQRPoint origin = {screen.left, screen.top};
    if (!Owned(window, "Dialog", kDialogColour, 0, {origin.x + 700, origin.y + 100, origin.x + 1000, origin.y + 300})
        || !Owned(window, "Palette", kPaletteColour, WS_EX_TOOLWINDOW,
                  {origin.x + 300, origin.y + 500, origin.x + 450, origin.y + 600}))
        return 1;
    SetFocus(window);
    MSG msg;
    while (GetMessage(msg, nullptr, 0, 0) > 0) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    QRShimShutdown();
    return int(msg.wParam);
}
