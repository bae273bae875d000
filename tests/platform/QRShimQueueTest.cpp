#include "ShimTestSupport.h"

#include "QRRegion.h"

namespace {

using namespace ShimTest;

class QRShimQueueTest : public TShimTest {};

// Swallows WM_CLOSE, so that a close request leaves the window as it is.
bool KeepOpen(HWND, UINT message, WPARAM, LPARAM, LRESULT& result)
{
    result = 0;
    return message == WM_CLOSE;
}

TEST_F(QRShimQueueTest, MessagesAreTakenSentPostedInputQuitPaintTimer)
{
    HWND w = TopLevel({0, 0, 100, 100});
    Settle();
    Answer() = KeepOpen;
    SetTimer(w, 7, 10);
    fBackEnd->SetNow(fBackEnd->Now() + 50);
    InvalidateRect(w, nullptr, false);
    PostQuitMessage(3);
    fBackEnd->MoveMouse({10, 10});
    PostMessage(w, WM_APP, 1, 2);
    TQRDeviceEvent close;
    close.kind = TQRDeviceEventKind::kSurfaceClose;
    close.surface = w;
    QRShimDeliverDeviceEvent(close);

    std::vector<UINT> order;
    MSG msg;
    while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
        // The close request is delivered before anything is taken, and never returned.
        if (order.empty()) {
            EXPECT_EQ(Messages({WM_CLOSE}), std::vector<UINT>{WM_CLOSE});
        }
        order.push_back(msg.message);
        if (msg.message == WM_QUIT) {
            EXPECT_EQ(msg.wParam, 3u);
        }
        if (msg.message == WM_PAINT)
            ValidateRect(w, nullptr);
        if (msg.message == WM_TIMER) {
            EXPECT_EQ(msg.wParam, 7u);
            break;
        }
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_APP, WM_MOUSEMOVE, WM_QUIT, WM_PAINT, WM_TIMER}));
}

TEST_F(QRShimQueueTest, FiltersReachPastEarlierMessagesAndNoRemoveKeepsThem)
{
    HWND a = TopLevel({0, 0, 100, 100});
    HWND b = TopLevel({200, 0, 300, 100});
    Settle();
    fBackEnd->MoveMouse({10, 10});
    fBackEnd->Button(TQRMouseButton::kLeft, true);
    fBackEnd->MoveMouse({20, 20});
    fBackEnd->Button(TQRMouseButton::kLeft, false);
    fBackEnd->Key(VK_ESCAPE, true);
    PostMessage(b, WM_APP, 0, 0);

    MSG msg;
    for (int32 i = 0; i < 2; ++i) {
        ASSERT_TRUE(PeekMessage(msg, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE | PM_NOYIELD));
        EXPECT_EQ(msg.message, WM_LBUTTONUP);
        EXPECT_EQ(msg.hwnd, a);
        EXPECT_EQ(msg.lParam, MAKELPARAM(20, 20));
    }
    EXPECT_FALSE(PeekMessage(msg, b, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessage(msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    EXPECT_EQ(msg.wParam, VK_ESCAPE);
    ASSERT_TRUE(PeekMessage(msg, a, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);

    std::vector<UINT> rest;
    while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE))
        rest.push_back(msg.message);
    // The two moves in a row came as one.
    EXPECT_EQ(rest, (std::vector<UINT>{WM_APP, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
}

TEST_F(QRShimQueueTest, TimersAreClampedAndNeverPileUp)
{
    HWND w = TopLevel({0, 0, 100, 100});
    Settle();
    uint64 start = fBackEnd->Now();
    SetTimer(w, 1, 1);
    SetTimer(w, 2, 30);
    MSG msg;
    auto timerAt = [&](uint64 at) -> int32 {
        fBackEnd->SetNow(at);
        if (!PeekMessage(msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
            return 0;
        return int32(msg.wParam);
    };
    // A period of 1 ms runs as 10 ms; the peek itself moves the clock by 1 ms.
    EXPECT_EQ(timerAt(start + 8), 0);
    EXPECT_EQ(timerAt(start + 9), 1);
    EXPECT_EQ(timerAt(start + 9), 0);
    // Long overdue, each timer is taken once, the one due first first; then none until a
    // period has passed.
    EXPECT_EQ(timerAt(start + 200), 1);
    EXPECT_EQ(timerAt(start + 200), 2);
    EXPECT_EQ(timerAt(start + 200), 0);
    EXPECT_EQ(timerAt(start + 210), 1);
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_FALSE(KillTimer(w, 1));
    EXPECT_EQ(timerAt(start + 300), 2);
    EXPECT_EQ(SetTimer(nullptr, 3, 10), 0u);
    // A destroyed window's timers go with it.
    DestroyWindow(w);
    EXPECT_EQ(timerAt(start + 400), 0);
}

TEST_F(QRShimQueueTest, PaintComesWhileTheUpdateRegionIsNotEmpty)
{
    HWND w = TopLevel({0, 0, 100, 80});
    HWND hidden = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    MSG msg;
    // A window that is shown has everything to draw; a hidden one gets no WM_PAINT.
    TQRRect update;
    ASSERT_TRUE(GetUpdateRect(w, &update));
    EXPECT_EQ(update, (TQRRect{0, 0, 100, 80}));
    InvalidateRect(hidden, nullptr, false);
    ASSERT_TRUE(PeekMessage(msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, w);
    // Taking it changes nothing: it comes again until the region is validated.
    ASSERT_TRUE(PeekMessage(msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, w);
    DispatchMessage(msg);
    EXPECT_FALSE(GetUpdateRect(w, &update));
    EXPECT_FALSE(PeekMessage(msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));

    // Invalid areas are clipped to the client and gathered; validating a part leaves the rest.
    TQRRect a = {-10, -10, 20, 20};
    TQRRect b = {60, 50, 200, 200};
    InvalidateRect(w, &a, false);
    InvalidateRect(w, &b, false);
    TQRRegion region;
    ASSERT_TRUE(GetUpdateRgn(w, region));
    EXPECT_EQ(region.BoxCount(), 2);
    region.GetBounds(update);
    EXPECT_EQ(update, (TQRRect{0, 0, 100, 80}));
    ValidateRect(w, &a);
    ASSERT_TRUE(GetUpdateRect(w, &update));
    EXPECT_EQ(update, (TQRRect{60, 50, 100, 80}));
    UpdateWindow(w);
    EXPECT_FALSE(GetUpdateRect(w, &update));
}

TEST_F(QRShimQueueTest, WaitingJumpsTheClockToTheNextTimer)
{
    HWND w = TopLevel({0, 0, 100, 100});
    Settle();
    uint64 start = fBackEnd->Now();
    SetTimer(w, 5, 250);
    MSG msg;
    ASSERT_EQ(GetMessage(msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_GE(fBackEnd->Now(), start + 250);
    EXPECT_LE(fBackEnd->Now(), start + 252);
    // A failed run unwinds: every wait answers WM_QUIT.
    fBackEnd->Fail("test");
    EXPECT_EQ(GetMessage(msg, nullptr, 0, 0), 0);
    EXPECT_EQ(GetMessage(msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(QRShimQueueTest, ClockReadsAloneMoveVirtualTime)
{
    uint32 start = GetTickCount();
    for (int32 i = 0; i < 3000; ++i)
        GetTickCount();
    EXPECT_EQ(GetTickCount(), start + 3);
    Sleep(40);
    EXPECT_EQ(GetTickCount(), start + 43);
}

TEST_F(QRShimQueueTest, StaleHandlesFindNothing)
{
    HWND w = TopLevel({0, 0, 10, 10});
    DestroyWindow(w);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(PostMessage(w, WM_APP, 0, 0));
    EXPECT_EQ(SendMessage(w, WM_APP, 0, 0), 0);
    HWND again = TopLevel({0, 0, 10, 10});
    EXPECT_NE(again, w);
}

} // namespace
