/*
 * Drives the shim's frame, metric, screen, placement, region, menu and clock calls and checks
 * their answers against fixed numbers. Windows are made through the fixture's helper or a class
 * registered on the spot, then changed and read back through the same public calls. Values that
 * depend on the surroundings, such as screens, wall clock and decimal separator, are fed in
 * through the back end or a restart of the shim. Within a test the steps build on each other,
 * since handles, placement records and the virtual clock carry over from one check to the next.
 */
#include "QRShimMenu.h"
#include "QRShimPlacement.h"
#include "QRShimSystem.h"

#include "QRRegion.h"
#include "QRString.h"
#include "QRSystemServices.h"
#include "QRTimeValue.h"
#include "ShimTestSupport.h"

#include <cstdlib>
#include <ctime>

namespace {

using namespace ShimTest;

class QRShimSystemTest : public TShimTest {
protected:
    // A top-level of the style whose window rect is the given one, shown or not.
    HWND Framed(uint32 style, uint32 exStyle, const TQRRect& rect)
    {
        return CreateWindowEx(exStyle, "Recorder", "framed", style, rect.left, rect.top, rect.Width(), rect.Height(),
                              nullptr, nullptr, nullptr, nullptr);
    }
};

// Answering WM_NCCALCSIZE from the style's insets gives the window the client area that the insets
// test measures; other messages take the default path.
LRESULT CalcClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCALCSIZE)
        return QRShimCalcClientRect(hwnd, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Each row is checked up to three ways: the insets themselves, the window rect grown from a
// client, and the client that a real window of that size ends up with.
TEST_F(QRShimSystemTest, EveryStyleHasTheInsetsOfItsFrameAndCaption)
{
    WNDCLASS framed = {0, CalcClientProc, 0, 0, nullptr, nullptr, kButtonFace, "Framed"};
    ASSERT_NE(RegisterClass(framed), 0);
    // Insets are left, top, right, bottom. The "frame" row's top of 23 is the 4-pixel frame plus
    // the 19-pixel caption that the metrics test also expects.
    struct {
        const char* what;
        uint32 style;
        uint32 exStyle;
        TQRRect insets;
    } const cases[] = {
        {"frame", 0x02CF0010, WS_EX_ACCEPTFILES, {4, 23, 4, 4}},
        {"floating palette", 0x84CC1200, WS_EX_TOOLWINDOW, {4, 19, 4, 4}},
        {"dialog", 0x80C80000, WS_EX_DLGMODALFRAME, {3, 22, 3, 3}},
        {"popup menu", 0x80880000, WS_EX_TOPMOST, {1, 1, 1, 1}},
        {"embedded", 0x88000000, 0, {0, 0, 0, 0}},
        {"full-screen frame", 0x820B0010, WS_EX_ACCEPTFILES, {0, 0, 0, 0}},
        {"MDI client", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CLIENTEDGE, {2, 2, 2, 2}},
        {"MDI document", WS_CHILD | WS_OVERLAPPEDWINDOW, 0, {4, 23, 4, 4}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QRShimFrameInsets(c.style, c.exStyle), c.insets) << c.what;
        // The same insets make the window rect around a client and the client inside a window.
        TQRRect client = {100, 50, 400, 250};
        TQRRect window = client;
        // For the "frame" row the client {100, 50, 400, 250} grows to the window {96, 27, 404,
        // 254}.
        ASSERT_TRUE(AdjustWindowRectEx(window, c.style, false, c.exStyle));
        // The window below is created without a parent, so child styles stop after the two
        // calculations.
        if (c.style & WS_CHILD)
            continue;
        HWND hwnd = CreateWindowEx(c.exStyle, "Framed", "", c.style & ~WS_VISIBLE, window.left, window.top,
                                   window.Width(), window.Height(), nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        TQRPoint origin = {0, 0};
        // GetClientRect answers relative to the client's own corner, {0, 0, 300, 200} here, so the
        // corner's screen position must be added before it can equal the starting rect.
        ClientToScreen(hwnd, origin);
        TQRRect inside;
        GetClientRect(hwnd, inside);
        inside.Offset(origin.x, origin.y);
        EXPECT_EQ(inside, client) << c.what;
        DestroyWindow(hwnd);
    }
}

TEST_F(QRShimSystemTest, MetricsColoursAndScreensAreFixedOrFromTheBackEnd)
{
    // The second screen begins above the first, at -100, so negative coordinates must come through
    // unchanged. The first has a work area 40 pixels shorter than itself.
    Start({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}, {{1920, -100, 3200, 924}, {1920, -100, 3200, 924}, false}});
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CYFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    EXPECT_EQ(GetSystemMetrics(SM_CXCURSOR), 32);
    // The screen metrics describe the primary screen alone; both screens together would be 1280
    // wider.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xC0C0C0u);
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), 0x808080u);
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), 0xFFFFFFu);

    TQRRect work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work, (TQRRect{0, 0, 1920, 1040}));

    std::vector<MONITORINFO> monitors;
    // The lambda captures nothing; the vector's address travels in the LPARAM instead. Returning
    // true asks for the next monitor.
    EnumDisplayMonitors(
        [](HMONITOR monitor, const TQRRect&, LPARAM data) {
            MONITORINFO info = {sizeof info, {}, {}, 0};
            EXPECT_TRUE(GetMonitorInfo(monitor, info));
            reinterpret_cast<std::vector<MONITORINFO>*>(data)->push_back(info);
            return true;
        },
        LPARAM(&monitors));
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[0].dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(monitors[1].rcMonitor, (TQRRect{1920, -100, 3200, 924}));
    EXPECT_EQ(monitors[1].dwFlags, 0u);
    MONITORINFO none;
    EXPECT_FALSE(GetMonitorInfo(nullptr, none));
    // A handle that belongs to neither of the two screens is refused just as null is.
    EXPECT_FALSE(GetMonitorInfo(reinterpret_cast<HMONITOR>(3), none));

    // The caption's single byte E9 is recorded as the UTF-8 pair C3 A9, and the box answers IDOK
    // with nobody to press a button.
    EXPECT_EQ(MessageBox(nullptr, "Caf\xE9 closed", MB_TASKMODAL | MB_ICONERROR), IDOK);
    EXPECT_EQ(fBackEnd->GetMessageBoxes(), std::vector<std::string>{"Caf\xC3\xA9 closed"});
}

TEST_F(QRShimSystemTest, PlacementKeepsTheNormalRectWhileMinimizedOrMaximized)
{
    HWND hwnd = Framed(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {100, 100, 500, 400});
    WINDOWPLACEMENT placement;
    ASSERT_TRUE(GetWindowPlacement(hwnd, placement));
    EXPECT_EQ(placement.showCmd, UINT(SW_SHOWNORMAL));
    EXPECT_EQ(placement.rcNormalPosition, (TQRRect{100, 100, 500, 400}));

    ShowWindow(hwnd, SW_MINIMIZE);
    ASSERT_TRUE(GetWindowPlacement(hwnd, placement));
    EXPECT_EQ(placement.showCmd, UINT(SW_SHOWMINIMIZED));
    EXPECT_EQ(placement.rcNormalPosition, (TQRRect{100, 100, 500, 400}));

    // A new normal rect while minimized waits for the restore.
    placement.rcNormalPosition = {10, 20, 210, 220};
    // The record still holds SW_SHOWMINIMIZED from the last read, so setting it changes the normal
    // rect and leaves the window iconic.
    ASSERT_TRUE(SetWindowPlacement(hwnd, placement));
    EXPECT_TRUE(IsIconic(hwnd));
    ShowWindow(hwnd, SW_RESTORE);
    TQRRect rect;
    GetWindowRect(hwnd, rect);
    EXPECT_EQ(rect, (TQRRect{10, 20, 210, 220}));

    placement.showCmd = SW_SHOWMAXIMIZED;
    placement.rcNormalPosition = {30, 30, 130, 130};
    // Here state and normal rect change in one call, and the rect read back must be the new one
    // and not the maximized size.
    ASSERT_TRUE(SetWindowPlacement(hwnd, placement));
    EXPECT_TRUE(IsZoomed(hwnd));
    ASSERT_TRUE(GetWindowPlacement(hwnd, placement));
    EXPECT_EQ(placement.rcNormalPosition, (TQRRect{30, 30, 130, 130}));
}

TEST_F(QRShimSystemTest, AWindowRegionIsRecordedAndGoesWithItsWindow)
{
    HWND hwnd = Framed(WS_POPUP, 0, {0, 0, 300, 200});
    TQRRegion region, out;
    region.SetRect({0, 0, 100, 100});
    // The two boxes form a step, leaving the area right of x = 100 and above y = 50 uncovered. The
    // probe at {120, 10, 130, 20} lies there, inside the bounds but outside the region, so keeping
    // only the bounds would fail.
    region.UnionRect({100, 50, 300, 200});
    EXPECT_FALSE(GetWindowRgn(hwnd, out));
    ASSERT_TRUE(SetWindowRgn(hwnd, &region, true));
    ASSERT_TRUE(GetWindowRgn(hwnd, out));
    EXPECT_EQ(out.BoxCount(), region.BoxCount());
    EXPECT_EQ(out.RectInRegion({120, 10, 130, 20}), 0);
    ASSERT_TRUE(SetWindowRgn(hwnd, nullptr, false));
    EXPECT_FALSE(GetWindowRgn(hwnd, out));
    // The region is put back first so that the destroyed window has one to lose; afterwards
    // reading and setting both fail on the stale handle.
    SetWindowRgn(hwnd, &region, false);
    DestroyWindow(hwnd);
    EXPECT_FALSE(GetWindowRgn(hwnd, out));
    EXPECT_FALSE(SetWindowRgn(hwnd, &region, false));
}

// Lists the item ids by position. A separator reads as 0, and a destroyed menu, whose count is -1,
// yields an empty list.
std::vector<UINT> Commands(HMENU menu)
{
    std::vector<UINT> ids;
    for (int32 i = 0; i < GetMenuItemCount(menu); ++i)
        ids.push_back(GetMenuItemID(menu, i));
    return ids;
}

TEST_F(QRShimSystemTest, SystemMenusAreEditedInMemory)
{
    HWND top = Framed(WS_OVERLAPPEDWINDOW, 0, {0, 0, 300, 200});
    HMENU menu = GetSystemMenu(top, false);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetSystemMenu(top, false), menu);
    EXPECT_EQ(Commands(menu), (std::vector<UINT>{UINT(SC_RESTORE), UINT(SC_MOVE), UINT(SC_SIZE), UINT(SC_MINIMIZE),
                                                 UINT(SC_MAXIMIZE), 0, UINT(SC_CLOSE)}));
    EXPECT_EQ(GetMenuState(menu, 5, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    // Deletion by command must find items whose positions shift as earlier ones go; a second try
    // for the same command fails.
    for (UINT command : {UINT(SC_SIZE), UINT(SC_MOVE), UINT(SC_MAXIMIZE)})
        EXPECT_TRUE(DeleteMenu(menu, command, MF_BYCOMMAND));
    EXPECT_FALSE(DeleteMenu(menu, UINT(SC_SIZE), MF_BYCOMMAND));
    EXPECT_EQ(Commands(menu), (std::vector<UINT>{UINT(SC_RESTORE), UINT(SC_MINIMIZE), 0, UINT(SC_CLOSE)}));
    // Four items are left, at positions 0 to 3, so 4 is the first position past the end.
    EXPECT_EQ(GetMenuItemID(menu, 4), kQRNoMenuItem);
    EXPECT_EQ(GetMenuState(menu, 99, MF_BYPOSITION), kQRNoMenuItem);

    HWND child = Child(top, {0, 0, 10, 10});
    EXPECT_EQ(Commands(GetSystemMenu(child, false)).back(), UINT(SC_NEXTWINDOW));

    // A pop-up goes with its menu; a command is found inside it.
    HMENU bar = CreateMenu();
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 1001, "Open");
    ASSERT_TRUE(AppendMenu(bar, MF_POPUP, uintptr_t(popup), "File"));
    EXPECT_EQ(GetMenuItemID(bar, 0), kQRNoMenuItem);
    // Command 1001 exists only in the pop-up, so finding it from the bar proves the search
    // descends. The pop-up's own entry has no command id.
    EXPECT_EQ(GetMenuState(bar, 1001, MF_BYCOMMAND), MF_STRING);
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_EQ(GetMenuItemCount(popup), -1);

    // Asking for a reset returns null and ends the edited menu, so its old handle counts -1. The
    // next plain request builds a full menu of seven items again.
    EXPECT_EQ(GetSystemMenu(top, true), nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), -1);
    EXPECT_EQ(GetMenuItemCount(GetSystemMenu(top, false)), 7);
}

} // namespace

TEST_F(QRShimSystemTest, TheCalendarClockAndTheSeparatorAreSettableHeadless)
{
    // Until set, the machine's clock and '.'.
    int64 seconds = 0;
    int32 nanoseconds = 0;
    QRSystemServices().GetWallClock(seconds, nanoseconds);
    EXPECT_GT(seconds, int64(1600000000));
    TQRString63 text;
    text.AssignFloat(3.14159f, 2);
    EXPECT_STREQ(text.Buffer(), "3.14");

    // 2024-02-29 13:05:09 UTC; it moves with the virtual clock.
    setenv("TZ", "UTC", 1);
    // The C library rereads TZ here, so the formatted time below does not depend on the machine's
    // zone.
    tzset();
    fBackEnd->SetWallClock(1709211909);
    // 61500 ms adds 61 whole seconds and leaves 500000000 ns, taking 13:05:09 to 13:06:10.
    fBackEnd->Sleep(61500);
    QRSystemServices().GetWallClock(seconds, nanoseconds);
    EXPECT_EQ(seconds, int64(1709211909 + 61));
    EXPECT_EQ(nanoseconds, 500000000);
    TQRTimeValue now;
    now.SetNow();
    TQRString63 time;
    now.FormatTime(time, true);
    EXPECT_STREQ(time.Buffer(), "13:06:10");

    // The cached separator follows the setting, and a new shim starts from '.' again.
    fBackEnd->SetDecimalSeparator(',');
    text.AssignFloat(3.14159f, 2);
    EXPECT_STREQ(text.Buffer(), "3,14");
    Start(QRDefaultScreens());
    text.AssignFloat(3.14159f, 2);
    EXPECT_STREQ(text.Buffer(), "3.14");
}
