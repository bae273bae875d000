#include "ShimTestSupport.h"

#include "QRGraphicsPort.h"
#include "QRRegion.h"
#include "graphics/PngTestSupport.h"

#include <cstdlib>
#include <filesystem>

namespace {

using namespace ShimTest;

constexpr uint32 kRed = 0xFF0000;
constexpr uint32 kBlue = 0x0000FF;
constexpr uint32 kFace = 0xC0C0C0;

class QRShimPaintTest : public TShimTest {
protected:
    // Fills the client with a colour whenever the window paints.
    void PaintsIn(HWND hwnd, uint32 rgb)
    {
        fColours[hwnd] = rgb;
        Answer() = [this](HWND h, UINT message, WPARAM, LPARAM, LRESULT& result) {
            if (message != WM_PAINT || !fColours.count(h))
                return false;
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(h, paint);
            uint32 c = fColours[h];
            HBRUSH brush = CreateSolidBrush(RGB(uint8(c >> 16), uint8(c >> 8), uint8(c)));
            TQRRect client;
            GetClientRect(h, client);
            FillRect(dc, &client, brush);
            DeleteObject(brush);
            EndPaint(h, paint);
            result = 0;
            return true;
        };
    }

    uint32 At(int32 x, int32 y)
    {
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel({x, y}, rgb));
        return rgb;
    }

    // A red window with a blue child, under a green one that overlaps it, each painting.
    struct TThreeWindows {
        HWND back, child, front;
    };
    TThreeWindows ThreeWindows()
    {
        const HWND back = TopLevel({100, 50, 300, 150});
        // A braced list is evaluated in order: the child comes before the front window.
        const TThreeWindows w = {back, Child(back, {20, 20, 70, 50}), TopLevel({250, 100, 400, 200})};
        PaintsIn(w.back, kRed);
        PaintsIn(w.child, kBlue);
        PaintsIn(w.front, 0x00FF00);
        return w;
    }

    std::map<HWND, uint32> fColours;
};

TEST_F(QRShimPaintTest, BeginPaintClipsToTheUpdateRegionAndEraseComesOnlyWhenAsked)
{
    HWND w = TopLevel({0, 0, 100, 100});
    Settle();
    TQRRect part = {10, 10, 30, 20};
    InvalidateRect(w, &part, false);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(w, paint);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc, GetDC(w));
    EXPECT_EQ(paint.rcPaint, part);
    EXPECT_FALSE(paint.fErase);
    EXPECT_FALSE(GetUpdateRect(w, nullptr));
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, part);
    // Drawing outside the update region leaves the pixels alone.
    EXPECT_EQ(SetPixel(dc, 50, 50, RGB(1, 2, 3)), CLR_INVALID);
    EndPaint(w, paint);
    EXPECT_EQ(Messages({WM_ERASEBKGND}), std::vector<UINT>{});
    // Outside painting the context reaches the whole client and no further.
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (TQRRect{0, 0, 100, 100}));

    // Asked to erase, the default erase fills the class background within the update region.
    HBRUSH white = CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
    TQRRect client = {0, 0, 100, 100};
    FillRect(dc, &client, white);
    DeleteObject(white);
    InvalidateRect(w, &part, true);
    BeginPaint(w, paint);
    EXPECT_FALSE(paint.fErase);
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(GetPixel(dc, 29, 19), RGB(0xC0, 0xC0, 0xC0));
    EndPaint(w, paint);
    EXPECT_EQ(GetPixel(dc, 30, 20), RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(Messages({WM_ERASEBKGND}), std::vector<UINT>{WM_ERASEBKGND});
    // A window that leaves its background makes the painter erase it.
    Answer() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
        result = 0;
        return message == WM_ERASEBKGND;
    };
    InvalidateRect(w, nullptr, true);
    BeginPaint(w, paint);
    EXPECT_TRUE(paint.fErase);
    EndPaint(w, paint);
}

TEST_F(QRShimPaintTest, WindowsAreShownChildrenOverParentsTopLevelsInOrder)
{
    const auto [back, child, front] = ThreeWindows();
    fBackEnd->ClearPresents();
    Drain();
    EXPECT_EQ(At(101, 51), kRed);
    EXPECT_EQ(At(120, 70), kBlue);
    EXPECT_EQ(At(169, 99), kBlue);
    EXPECT_EQ(At(170, 100), kRed);
    EXPECT_EQ(At(260, 110), 0x00FF00u);
    EXPECT_EQ(At(50, 50), TQRHeadlessBackEnd::kDesktopColor);
    // Each painting showed its own area on its surface.
    bool childShown = false;
    for (const TQRPresentRecord& p : fBackEnd->GetPresents())
        childShown |= p.window == back && p.area == TQRRect{20, 20, 70, 50};
    EXPECT_TRUE(childShown);

    // Moving the child away shows its parent where it was; hiding the front window shows
    // what it covered.
    MoveWindow(child, 0, 0, 10, 10, true);
    ShowWindow(front, SW_HIDE);
    Drain();
    EXPECT_EQ(At(120, 70), kRed);
    EXPECT_EQ(At(105, 55), kBlue);
    EXPECT_EQ(At(260, 110), kRed);
    EXPECT_EQ(At(350, 180), TQRHeadlessBackEnd::kDesktopColor);
}

// A surface shows what was presented to it: what the screen's context draws over the windows
// shows only on the next poll, also where the surfaces were shown the picture whole before.
TEST_F(QRShimPaintTest, WhatTheScreenContextDrawsShowsOnlyWhenPresented)
{
    ThreeWindows();
    Drain();
    ASSERT_EQ(At(112, 62), kRed);
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    const RECT r = {110, 60, 115, 65};
    // Each colour is drawn, unseen, then shown by the poll; the second time the screen had
    // been presented whole since the context was taken.
    uint32 before = kRed;
    for (const uint32 colour : {0xFFFFFFu, 0x0000FFu}) {
        HBRUSH brush = CreateSolidBrush(RGB(uint8(colour >> 16), uint8(colour >> 8), uint8(colour)));
        FillRect(screen, &r, brush);
        DeleteObject(brush);
        EXPECT_EQ(At(112, 62), before);
        fBackEnd->SetNow(fBackEnd->Now() + 20);
        TQRPoint cursor;
        GetCursorPos(cursor);
        EXPECT_EQ(At(112, 62), colour);
        before = colour;
    }
}

TEST_F(QRShimPaintTest, TheScreenPictureShowsTheDesktopWhereNoWindowIs)
{
    const auto [back, child, front] = ThreeWindows();
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    struct TPoint {
        int32 x, y;
        COLORREF expected;
    };
    // What changed is composed on the next poll.
    const auto expect = [&](const std::vector<TPoint>& points) {
        Drain();
        fBackEnd->SetNow(fBackEnd->Now() + 20);
        TQRPoint cursor;
        GetCursorPos(cursor);
        for (const TPoint& p : points)
            EXPECT_EQ(GetPixel(screen, p.x, p.y), p.expected) << p.x << "," << p.y;
    };
    const COLORREF desktop = RGB(0, 0, 0), red = RGB(0xFF, 0, 0), green = RGB(0, 0xFF, 0);
    expect({{99, 50, desktop}, {100, 50, red}, {299, 149, green}, {249, 149, red}, {120, 70, RGB(0, 0, 0xFF)},
            {399, 199, green}, {400, 199, desktop}, {260, 99, red}, {301, 99, desktop}, {250, 151, green},
            {249, 151, desktop}, {0, 0, desktop}});

    MoveWindow(front, 500, 300, 150, 100, true);
    expect({{299, 149, red}, {300, 149, desktop}, {399, 199, desktop}, {500, 300, green}, {499, 300, desktop}});
    ShowWindow(back, SW_MINIMIZE);
    expect({{100, 50, desktop}, {120, 70, desktop}, {299, 149, desktop}, {500, 300, green}});
    ShowWindow(front, SW_HIDE);
    expect({{500, 300, desktop}, {649, 399, desktop}});
}

TEST_F(QRShimPaintTest, DrawingOutsidePaintingShowsWhenFlushedOrBeforeAWait)
{
    HWND w = TopLevel({0, 0, 100, 100});
    PaintsIn(w, kRed);
    Drain();
    HDC dc = GetDC(w);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 0xFF));
    RECT r = {0, 0, 10, 10};
    FillRect(dc, &r, blue);
    fBackEnd->ClearPresents();
    MSG msg;
    PeekMessage(msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(At(5, 5), kRed);
    // A port on the window shows it when flushed.
    TQRPortPtr port;
    QRNewWindowGraphicsPort(port, dc, w);
    port->Flush(false);
    EXPECT_EQ(At(5, 5), kBlue);
    // Drawing that nothing marks stays unseen until the window paints there again, which is
    // shown before the program waits.
    r = {10, 10, 20, 20};
    FillRect(dc, &r, blue);
    Sleep(1);
    EXPECT_EQ(At(15, 15), kRed);
    fColours[w] = kBlue;
    InvalidateRect(w, &r, false);
    SetTimer(w, 1, 50);
    ASSERT_EQ(GetMessage(msg, nullptr, WM_PAINT, WM_PAINT), 1);
    DispatchMessage(msg);
    EXPECT_EQ(At(15, 15), kBlue);
    EXPECT_EQ(At(25, 25), kRed);
    DeleteObject(blue);
    // An invalidation through the port's services reaches the window's update region.
    HRGN region = CreateRectRgn(1, 2, 3, 4);
    ASSERT_TRUE(WindowServices().invalidateRgn);
    WindowServices().invalidateRgn(w, region, FALSE);
    DeleteObject(region);
    TQRRect update;
    ASSERT_TRUE(GetUpdateRect(w, &update));
    EXPECT_EQ(update, (TQRRect{1, 2, 3, 4}));
}

TEST_F(QRShimPaintTest, AWindowDrawsIntoItsPixelsAndTheScriptTakesAShot)
{
    // A folder of this run's own: test programs run side by side.
    std::string folder = (std::filesystem::temp_directory_path() / "tarvolin-shots-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    Start({{{0, 0, 320, 200}, {0, 0, 320, 200}, true}, {{320, 0, 400, 100}, {320, 0, 400, 100}, false}});
    HWND w = TopLevel({20, 10, 120, 60});
    HWND child = Child(w, {10, 10, 30, 20});
    PaintsIn(w, kRed);
    PaintsIn(child, kBlue);
    fBackEnd->SetShotFolder(folder);
    Drain();
    fBackEnd->SetScript(Script()
                            .Shot("scene")
                            .Probe(21, 11, kRed)
                            .Probe(35, 25, kBlue)
                            .Probe(0, 0, TQRHeadlessBackEnd::kDesktopColor)
                            .Probe(50, 30, 0xFE0101, 1));
    Drain();
    ASSERT_TRUE(fBackEnd->Finish()) << fBackEnd->GetFailures().front();

    PngTest::TImage image;
    ASSERT_EQ(PngTest::Decode(PngTest::ReadFile(folder + "/scene-0.png"), image), "");
    ASSERT_EQ(image.width, 320u);
    ASSERT_EQ(image.height, 200u);
    ASSERT_EQ(image.channels, 3);
    auto pixel = [&](uint32 x, uint32 y) {
        const uint8* p = &image.pixels[(size_t(y) * image.width + x) * 3];
        return uint32(p[0]) << 16 | uint32(p[1]) << 8 | p[2];
    };
    EXPECT_EQ(pixel(20, 10), kRed);
    EXPECT_EQ(pixel(119, 59), kRed);
    EXPECT_EQ(pixel(30, 20), kBlue);
    EXPECT_EQ(pixel(120, 60), TQRHeadlessBackEnd::kDesktopColor);
    PngTest::TImage second;
    ASSERT_EQ(PngTest::Decode(PngTest::ReadFile(folder + "/scene-1.png"), second), "");
    EXPECT_EQ(second.width, 80u);
    EXPECT_EQ(second.height, 100u);

    // A probe that does not match fails the run with both colours.
    fBackEnd->SetScript(Script().Probe(35, 25, kRed));
    Drain();
    ASSERT_EQ(fBackEnd->GetFailures().size(), 1u);
    EXPECT_EQ(fBackEnd->GetFailures()[0], "line 1 (probe): the pixel is #0000FF, not #FF0000");
    std::filesystem::remove_all(folder);
}

TEST_F(QRShimPaintTest, ActivatingAFrameKeepsWhatItOwnsAboveIt)
{
    auto owned = [](HWND owner, const TQRRect& r, uint32 exStyle) {
        return CreateWindowEx(exStyle, "Recorder", "owned", WS_POPUP | WS_VISIBLE, r.left, r.top, r.Width(),
                              r.Height(), owner, nullptr, nullptr, nullptr);
    };
    HWND frame = TopLevel({0, 0, 600, 400});
    HWND dialog = owned(frame, {100, 100, 300, 300}, 0);
    HWND palette = owned(frame, {250, 50, 400, 150}, WS_EX_TOOLWINDOW);
    HWND alert = owned(dialog, {150, 150, 200, 200}, 0);
    HWND other = TopLevel({500, 300, 700, 500});
    const uint32 kFrame = 0x2060C0, kDialog = 0x30A050, kPalette = 0x8040A0, kAlert = 0xE0E040, kOther = 0xE0A020;
    for (auto [h, c] : {std::pair{frame, kFrame}, {dialog, kDialog}, {palette, kPalette}, {alert, kAlert},
                        {other, kOther}})
        PaintsIn(h, c);
    Drain();
    ASSERT_EQ(GetActiveWindow(), other);

    // A click where only the frame lies activates it.
    fBackEnd->MoveMouse({20, 20});
    fBackEnd->Button(TQRMouseButton::kLeft, true);
    fBackEnd->Button(TQRMouseButton::kLeft, false);
    Drain();
    ASSERT_EQ(GetActiveWindow(), frame);
    // While the program polls, the new order shows within 16 ms.
    fBackEnd->SetNow(fBackEnd->Now() + 16);
    Drain();
    // Its dialog and palette lie directly above it, the dialog's alert above the dialog; the
    // window it does not own falls behind.
    EXPECT_EQ(fBackEnd->GetSurfaceOrder(), (std::vector<HWND>{palette, alert, dialog, frame, other}));
    EXPECT_EQ(WindowFromPoint({175, 175}), alert);
    EXPECT_EQ(WindowFromPoint({120, 250}), dialog);
    EXPECT_EQ(WindowFromPoint({275, 125}), palette);
    EXPECT_EQ(WindowFromPoint({550, 350}), frame);
    EXPECT_EQ(At(175, 175), kAlert);
    EXPECT_EQ(At(120, 250), kDialog);
    EXPECT_EQ(At(275, 125), kPalette);
    EXPECT_EQ(At(550, 350), kFrame);
    EXPECT_EQ(At(650, 450), kOther);

    // Raising the dialog takes its alert along, and the frame stays behind both.
    SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(fBackEnd->GetSurfaceOrder(), (std::vector<HWND>{alert, dialog, palette, frame, other}));
    // A cycle of owners ends.
    SetWindowLongPtr(frame, GWL_HWNDPARENT, reinterpret_cast<intptr_t>(alert));
    SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(fBackEnd->GetSurfaceOrder().size(), 5u);
    SetWindowLongPtr(frame, GWL_HWNDPARENT, 0);
}

TEST_F(QRShimPaintTest, TheScreenContextDrawsOverTheWindowsInScreenCoordinates)
{
    HWND w = TopLevel({100, 100, 200, 200});
    PaintsIn(w, kRed);
    Drain();
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetPixel(screen, 150, 150), RGB(0xFF, 0, 0));
    // An inverting frame drawn twice leaves the picture as it was; while the program polls,
    // what the screen's context drew is shown.
    RECT r = {140, 140, 160, 160};
    DrawFocusRect(screen, &r);
    fBackEnd->SetNow(fBackEnd->Now() + 20);
    TQRPoint p;
    GetCursorPos(p);
    auto edge = [&]() {
        std::vector<uint32> pixels;
        for (int32 x = 140; x < 144; ++x)
            pixels.push_back(At(x, 140));
        return pixels;
    };
    const std::vector<uint32> red(4, kRed);
    EXPECT_NE(edge(), red);
    DrawFocusRect(screen, &r);
    fBackEnd->SetNow(fBackEnd->Now() + 20);
    GetCursorPos(p);
    EXPECT_EQ(edge(), red);
}

} // namespace
