/*
 * Exercises the platform window wrappers against the shim: how each window kind is created
 * natively, how bounds, visibility and title come back, when a changed description replaces the
 * native window, and how ports draw and updates clip. Set-up makes the frame and its client. Tests
 * then create windows through Make, which owns them, and examine them through both the wrapper and
 * native calls, reading pixels back where something was drawn. Tear-down goes from the inner
 * windows outwards and then frees the global window and screen lists, which outlive the fixture.
 */
#include "QRFrameWindow.h"
#include "QROffscreen.h"
#include "QRPlatformEvent.h"
#include "QRPlatformWindow.h"
#include "QRRunLoop.h"
#include "QRScreenList.h"
#include "QRShimDC.h"
#include "QRShimMenu.h"
#include "QRShimPlacement.h"

#include "ShimTestSupport.h"

#include <memory>

namespace {

using namespace ShimTest;

TQRWindowInfo Record(int32 kind, const TQRRect& bounds = {100, 100, 300, 250}, const char* title = "Window")
{
    TQRWindowInfo info;
    info.windowType = kind;
    info.bounds = bounds;
    info.title.AssignCString(title);
    return info;
}

class QRPlatformWindowTest : public TShimTest {
protected:
    void SetUp() override
    {
        TShimTest::SetUp();
        QRClassesRegistered = 0;
        QREventCallback = {Paint, nullptr};
        fClient.reset(QRCreateFrameWindow(TQRHeapString("Tarvolin"), true));
        ASSERT_NE(fClient, nullptr);
    }

    // What the framework does with an update: paint nothing, but end it.
    static void Paint(TQRMessage* message, void*)
    {
        if (message->number != kQREventUpdate || !message->target)
            return;
        TQRRect area;
        // The begin and end pair is what makes the area valid again. Windows keeps asking for a
        // paint as long as part of a window is invalid.
        message->target->BeginUpdate(area);
        message->target->EndUpdate();
    }
    void TearDown() override
    {
        // The callback goes first, so messages sent during destruction no longer reach Paint. The
        // test's windows go before the client, and the client before the frame that holds it.
        QREventCallback = {};
        fWindows.clear();
        fClient.reset();
        DestroyWindow(QRFrameWindow);
        QRFrameWindow = nullptr;
        QRFreeWindowList();
        QRFreeScreenList();
        TShimTest::TearDown();
    }

    // The pointer stays good while fWindows grows, since growth moves the unique_ptrs and not the
    // windows. It dangles after fWindows.clear().
    TQRPlatformWindow* Make(const TQRWindowInfo& info)
    {
        fWindows.emplace_back(QRNewPlatformWindow(info));
        return fWindows.back().get();
    }

    // Counts on past the first match, so a window listed twice shows as 2. A list that doesn't
    // exist counts as 0.
    static size_t Listed(TQRPlatformWindow* window)
    {
        size_t n = 0;
        for (uint32 i = 0; QRWindowList && i < QRWindowList->GetCount(); ++i)
            n += (*QRWindowList)[i] == window;
        return n;
    }

    std::unique_ptr<TQRPlatformWindow> fClient;
    std::vector<std::unique_ptr<TQRPlatformWindow>> fWindows;
};

TEST_F(QRPlatformWindowTest, EachKindMakesItsNativeWindow)
{
    struct {
        int32 kind;
        const char* className;
        uint32 style;
        uint32 exStyle;
        // Whether GetParent gives the frame. The document is a child of the client instead, which
        // is checked after the loop through fWindows.back(), so it must stay the last row.
        bool owned;
        // Popup menus and embedded windows come back with a single space, although the record says
        // "Window".
        const char* title;
    } const cases[] = {
        {kQRWindowKindFloating, kQRFloatingPaletteClass, 0x84CC1200, WS_EX_TOOLWINDOW, true, "Window"},
        {kQRWindowKindDialog, kQRDialogWindowClass, 0x80C80000, WS_EX_DLGMODALFRAME, true, "Window"},
        {kQRWindowKindPopupMenu, kQRMenuWindowClass, 0x80880000, WS_EX_TOPMOST, true, " "},
        {kQRWindowKindEmbedded, kQREmbeddedWindowClass, 0x88000000, 0, true, " "},
        {kQRWindowKindDocument, kQRDocumentWindowClass, 0x08000000 | WS_CHILD | WS_OVERLAPPEDWINDOW, 0, false,
         "Window"},
    };
    for (const auto& c : cases) {
        TQRPlatformWindow* window = Make(Record(c.kind));
        ASSERT_TRUE(window->IsCreated()) << c.kind;
        HWND hwnd = window->GetHandle();
        EXPECT_EQ(QRFindPlatformWindow(hwnd), window) << c.kind;
        EXPECT_EQ(Listed(window), 1u) << c.kind;
        WNDCLASS info;
        EXPECT_TRUE(GetClassInfo(nullptr, c.className, info));
        EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWL_WNDPROC)), info.lpfnWndProc) << c.kind;
        EXPECT_EQ(uint32(GetWindowLongPtr(hwnd, GWL_STYLE)), c.style) << c.kind;
        EXPECT_EQ(uint32(GetWindowLongPtr(hwnd, GWL_EXSTYLE)), c.exStyle) << c.kind;
        EXPECT_EQ(GetParent(hwnd) == QRFrameWindow, c.owned) << c.kind;
        TQRHeapString title;
        window->GetTitle(title);
        EXPECT_STREQ(title.Buffer(), c.title) << c.kind;
        EXPECT_FALSE(window->IsVisible()) << c.kind;
    }
    // The document lives in the frame's client.
    EXPECT_EQ(GetParent(fWindows.back()->GetHandle()), fClient->GetHandle());

    TQRPlatformWindow* none = Make(Record(kQRWindowKindNone));
    EXPECT_FALSE(none->IsCreated());
    EXPECT_EQ(Listed(none), 0u);
    fWindows.clear();
    // The one entry left dates from set-up, since this test's windows leave the list when they are
    // destroyed.
    EXPECT_EQ(QRWindowList->GetCount(), 1u);
}

TEST_F(QRPlatformWindowTest, ADialogKeepsOnlyMoveAndCloseInItsSystemMenu)
{
    TQRPlatformWindow* dialog = Make(Record(kQRWindowKindDialog));
    HMENU menu = GetSystemMenu(dialog->GetHandle(), false);
    std::vector<UINT> items;
    for (int32 i = 0; i < GetMenuItemCount(menu); ++i)
        items.push_back(GetMenuItemID(menu, i));
    // The 0 in the middle is what the separator reports as its identifier.
    EXPECT_EQ(items, (std::vector<UINT>{UINT(SC_MOVE), 0, UINT(SC_CLOSE)}));

    // A dialog opened from another dialog belongs to it.
    dialog->Show(true, true);
    TQRPlatformWindow* inner = Make(Record(kQRWindowKindDialog));
    EXPECT_EQ(GetParent(inner->GetHandle()), dialog->GetHandle());
}

TEST_F(QRPlatformWindowTest, BoundsComeBackAsTheyWereSetForEveryKind)
{
    for (int32 kind : {kQRWindowKindFloating, kQRWindowKindDialog, kQRWindowKindDocument, kQRWindowKindPopupMenu,
                       kQRWindowKindEmbedded}) {
        TQRPlatformWindow* window = Make(Record(kind, {40, 60, 240, 210}));
        TQRRect bounds;
        window->GetBounds(bounds);
        EXPECT_EQ(bounds, (TQRRect{40, 60, 240, 210})) << kind;
        EXPECT_EQ(window->SetBounds({10, 20, 110, 220}), 1) << kind;
        window->GetBounds(bounds);
        EXPECT_EQ(bounds, (TQRRect{10, 20, 110, 220})) << kind;
        TQRRect content;
        window->GetContentRect(content);
        // Bounds mean the content area and not the outer frame, so {10, 20, 110, 220} must give
        // 100 by 200 even for kinds with a caption and borders.
        EXPECT_EQ(content, (TQRRect{0, 0, 100, 200})) << kind;
    }
    // The content of a top-level sits at its bounds on the screen.
    TQRPlatformWindow* palette = fWindows.front().get();
    // front() is the floating window, first in the loop, whose corner is now at (10, 20).
    // Converting to the screen adds that corner and converting back takes it off, so {10, 20, 30,
    // 40} becomes {0, 0, 20, 20}.
    TQRPoint corner = {0, 0};
    palette->LocalToScreenPoint(corner);
    EXPECT_EQ(corner, (TQRPoint{10, 20}));
    TQRRect rect = {10, 20, 30, 40};
    palette->ScreenToLocalRect(rect);
    EXPECT_EQ(rect, (TQRRect{0, 0, 20, 20}));
    palette->LocalToScreenRect(rect);
    EXPECT_EQ(rect, (TQRRect{10, 20, 30, 40}));
}

TEST_F(QRPlatformWindowTest, ShowActivatesAllButFloatingWindows)
{
    TQRWindowInfo floating = Record(kQRWindowKindFloating);
    floating.floating = 1;
    TQRPlatformWindow* palette = Make(floating);
    TQRPlatformWindow* dialog = Make(Record(kQRWindowKindDialog));
    // The dialog is made active first, so the checks after the palette's Show can tell whether the
    // palette took the activation away.
    dialog->Show(true, true);
    EXPECT_EQ(GetActiveWindow(), dialog->GetHandle());
    palette->Show(true, true);
    EXPECT_TRUE(palette->IsVisible());
    EXPECT_EQ(GetActiveWindow(), dialog->GetHandle());
    EXPECT_TRUE(IsWindowEnabled(palette->GetHandle()));
    palette->Show(false, true);
    EXPECT_FALSE(palette->IsVisible());
    EXPECT_FALSE(IsWindowEnabled(palette->GetHandle()));

    // Hiding a minimized window keeps its normal placement as its bounds.
    TQRWindowInfo minimized = Record(kQRWindowKindDialog, {50, 50, 250, 150});
    minimized.sizeState = kQRSizeMinimized;
    TQRPlatformWindow* window = Make(minimized);
    window->Show(true, true);
    EXPECT_TRUE(IsIconic(window->GetHandle()));
    window->Show(false, true);
    // The window is still iconic when it is hidden, so bounds read from its current rectangle
    // would be those of the icon.
    EXPECT_EQ(window->GetInfo().bounds, (TQRRect{50, 50, 250, 150}));
    EXPECT_FALSE(IsWindowEnabled(window->GetHandle()));
}

TEST_F(QRPlatformWindowTest, ADocumentMadeWhileTheActiveOneIsMaximizedOpensMaximized)
{
    TQRPlatformWindow* first = Make(Record(kQRWindowKindDocument));
    EXPECT_FALSE(first->OpensMaximized());
    first->Show(true, true);
    // Maximized by a native call and not through the wrapper; the next document must notice it all
    // the same.
    ShowWindow(first->GetHandle(), SW_SHOWMAXIMIZED);
    TQRPlatformWindow* second = Make(Record(kQRWindowKindDocument));
    EXPECT_TRUE(second->OpensMaximized());
    second->Show(true, true);
    // The wish to open maximized is used up by the first Show.
    EXPECT_FALSE(second->OpensMaximized());
    EXPECT_TRUE(IsZoomed(second->GetHandle()));
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(fClient->GetHandle(), WM_MDIGETACTIVE, 0, 0)), second->GetHandle());

    TQRWindowInfo asked = Record(kQRWindowKindDocument);
    asked.sizeState = kQRSizeMaximized;
    // Removes the maximized documents, so sizeState alone can explain the result below. first and
    // second dangle from here on.
    fWindows.clear();
    EXPECT_TRUE(Make(asked)->OpensMaximized());
}

TEST_F(QRPlatformWindowTest, ApplySpecChangesInPlaceOrMakesTheWindowAgain)
{
    TQRPlatformWindow* window = Make(Record(kQRWindowKindFloating));
    HWND handle = window->GetHandle();
    TQRWindowInfo renamed = window->GetInfo();
    renamed.title.AssignCString("Renamed");
    renamed.bounds = {0, 0, 50, 50};
    window->ApplySpec(renamed);
    EXPECT_EQ(window->GetHandle(), handle);
    TQRHeapString title;
    window->GetTitle(title);
    EXPECT_STREQ(title.Buffer(), "Renamed");
    TQRRect bounds;
    window->GetBounds(bounds);
    EXPECT_EQ(bounds, (TQRRect{0, 0, 50, 50}));

    // The plus signs turn the lambdas into plain function pointers, since two lambdas have
    // different types and can't share a braced list. The changes add up, as each round starts from
    // GetInfo: the palette becomes a dialog, then that dialog becomes resizable.
    for (auto change : {+[](TQRWindowInfo& info) { info.windowType = kQRWindowKindDialog; },
                        +[](TQRWindowInfo& info) { info.resizable = 1; }}) {
        TQRWindowInfo changed = window->GetInfo();
        change(changed);
        changed.initiallyVisible = 1;
        handle = window->GetHandle();
        window->ApplySpec(changed);
        EXPECT_NE(window->GetHandle(), handle);
        EXPECT_FALSE(IsWindow(handle));
        EXPECT_TRUE(window->IsVisible());
        EXPECT_EQ(Listed(window), 1u);
        EXPECT_EQ(QRFindPlatformWindow(window->GetHandle()), window);
    }

    TQRWindowInfo nothing = window->GetInfo();
    nothing.windowType = kQRWindowKindNone;
    window->ApplySpec(nothing);
    EXPECT_FALSE(window->IsCreated());
    EXPECT_EQ(Listed(window), 0u);
}

TEST_F(QRPlatformWindowTest, TheMainScreenFallsBackToTheFirstOrTheDesktop)
{
    fClient.reset();
    // A screen is given as its full rectangle, its working area and whether it is the primary one.
    // The first has a working area 30 rows shorter, 770 against 800, which shows below which of
    // the two was returned.
    Start({{{0, 0, 1280, 800}, {0, 0, 1280, 770}, true}, {{1280, 0, 2560, 800}, {1280, 0, 2560, 800}, false}});
    QRFrameWindow = nullptr;
    TQRRect main;
    QRGetMainScreenRect(main);
    EXPECT_EQ(main, (TQRRect{0, 0, 1280, 800}));
    TQRRect desktop;
    EXPECT_TRUE(QRGetDesktopRect(desktop, true));
    EXPECT_EQ(desktop, main);
    EXPECT_FALSE(QRGetDesktopRect(desktop, false));

    QREnumerateScreens();
    QRGetMainScreenRect(main);
    EXPECT_EQ(main, (TQRRect{0, 0, 1280, 770}));
    // The high word picks the main screen by its bit, so 2 gives the second one. The 4 used
    // further down matches neither screen, and the first one's working area is returned.
    QRSetScreenMask(0x00020003);
    QRGetMainScreenRect(main);
    EXPECT_EQ(main, (TQRRect{1280, 0, 2560, 800}));
    // A screen unplugged since the mask was saved.
    QRSetScreenMask(0x00040007);
    QRGetMainScreenRect(main);
    EXPECT_EQ(main, (TQRRect{0, 0, 1280, 770}));
}

constexpr TQRRGB48 kRed = {0xFFFF, 0, 0};
// A COLORREF keeps red in the lowest byte. ProbePixel and the offscreen's rows have it in the
// third byte, so there the same red is 0xFF0000.
constexpr COLORREF kRedPixel = 0x0000FF;

TEST_F(QRPlatformWindowTest, ThePortDrawsIntoTheWindowAndANewWindowGetsANewPort)
{
    TQRPlatformWindow* window = Make(Record(kQRWindowKindDialog, {100, 100, 200, 160}));
    window->Show(true, true);
    Settle();
    TQRRGB48 back;
    window->GetBackColor(back);
    EXPECT_EQ(back, (TQRRGB48{0xFF00, 0xFF00, 0xFF00}));

    TQRPortPtr port, again;
    window->CopyPort(port);
    ASSERT_TRUE(port);
    window->CopyPort(again);
    EXPECT_EQ(port.Get(), again.Get());
    port->FillRect({10, 10, 20, 20}, kRed);
    port->Flush(false);
    HDC dc = GetDC(window->GetHandle());
    EXPECT_EQ(GetPixel(dc, 15, 15), kRedPixel);
    EXPECT_NE(GetPixel(dc, 25, 25), kRedPixel);
    uint32 shown = 0;
    ASSERT_TRUE(fBackEnd->ProbePixel({100 + 15, 100 + 15}, shown));
    EXPECT_EQ(shown, 0xFF0000u);

    // Made again: the old port belongs to the window that went, the new one draws.
    TQRWindowInfo changed = window->GetInfo();
    changed.resizable = 1;
    changed.initiallyVisible = 1;
    window->ApplySpec(changed);
    TQRPortPtr fresh;
    window->CopyPort(fresh);
    ASSERT_TRUE(fresh);
    // port still holds the old object, so its address can't have been reused for the new one and
    // the comparison is meaningful.
    EXPECT_NE(fresh.Get(), port.Get());
    fresh->FillRect({30, 30, 40, 40}, kRed);
    EXPECT_EQ(GetPixel(GetDC(window->GetHandle()), 35, 35), kRedPixel);
}

// What a colour icon with transparent pixels draws over is copied out of the window, through
// the port's origin.
TEST_F(QRPlatformWindowTest, ThePortCopiesTheWindowIntoAnOffscreen)
{
    TQRPlatformWindow* window = Make(Record(kQRWindowKindDialog, {100, 100, 200, 160}));
    window->Show(true, true);
    Settle();
    TQRPortPtr port;
    window->CopyPort(port);
    ASSERT_TRUE(port);
    port->FillRect({10, 10, 20, 20}, kRed);
    // From here port coordinates are 5 less than window ones, so the source {5, 5, 17, 17} reads
    // window {10, 10, 22, 22}. The red square ends at 20: offscreen pixel 9 comes from 19 and is
    // red, pixel 11 comes from 21 and is not.
    port->SetOrigin({5, 5});
    TQRCountedPtr<TQROffscreen> copy;
    copy.Adopt(QRNewOffscreen(12, 12, 32, 0, 0, true, true));
    ASSERT_TRUE(copy && copy->IsCreated());
    port->CopyToOffscreen(*copy.Get(), {5, 5, 17, 17}, {0, 0, 12, 12});
    const TQRPixelMap& map = *copy->GetPixelMap();
    EXPECT_EQ(map.Row32(0)[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(map.Row32(9)[9] & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(map.Row32(11)[11] & 0xFFFFFF, 0xFF0000u);
}

TEST_F(QRPlatformWindowTest, AnUpdateDrawsOnlyWhatWasInvalid)
{
    TQRPlatformWindow* window = Make(Record(kQRWindowKindDialog, {100, 100, 200, 160}));
    window->Show(true, true);
    Settle();
    EXPECT_FALSE(window->NeedsUpdate());
    window->InvalidateRect({10, 10, 30, 20});
    EXPECT_TRUE(window->NeedsUpdate());
    TQRRect bounds;
    window->BeginUpdate(bounds);
    EXPECT_EQ(bounds, (TQRRect{10, 10, 30, 20}));
    TQRPortPtr port;
    window->CopyPort(port);
    // Fills the whole 100 by 60 content, yet just the invalid part, 10 to 30 across and 10 to 20
    // down, may change. The points (5, 5) and (40, 15) lie outside it.
    port->FillRect({0, 0, 100, 60}, kRed);
    window->EndUpdate();
    EXPECT_FALSE(window->NeedsUpdate());
    HDC dc = GetDC(window->GetHandle());
    EXPECT_EQ(GetPixel(dc, 15, 15), kRedPixel);
    EXPECT_NE(GetPixel(dc, 5, 5), kRedPixel);
    EXPECT_NE(GetPixel(dc, 40, 15), kRedPixel);
    // The clip is gone afterwards.
    port->FillRect({0, 0, 100, 60}, kRed);
    EXPECT_EQ(GetPixel(dc, 5, 5), kRedPixel);

    window->InvalidateRect({0, 0, 100, 60});
    window->ValidateRect({0, 0, 100, 60});
    EXPECT_FALSE(window->NeedsUpdate());
}

TEST_F(QRPlatformWindowTest, TheGrowPatternIsASizeGrip)
{
    TQRPlatformWindow* window = Make(Record(kQRWindowKindDialog, {100, 100, 200, 160}));
    window->Show(true, true);
    Settle();
    // The grip covers columns 4 to 9 and rows 2 to 7. Above its last row, which is plain face,
    // shadow falls where x + y is 11 or 14 and highlight where it is 12 or 15: row 6 has S at 5
    // and 8, H at 6 and 9.
    window->DrawGrowPattern({4, 2, 10, 8});
    // S shadow, H highlight, F face; '.' untouched.
    const char* const expected[] = {
        "..........",
        "..........",
        "....FFFFFS",
        "....FFFFSH",
        "....FFFSHF",
        "....FFSHFS",
        "....FSHFSH",
        "....FFFFFF",
        "..........",
    };
    HDC dc = GetDC(window->GetHandle());
    std::vector<std::string> drawn;
    for (int32 y = 0; y < 9; ++y) {
        std::string row;
        for (int32 x = 0; x < 10; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            // White is both the highlight and the window's background, so the position decides:
            // inside the grip it is H, outside it counts as untouched. Any other colour gives '?',
            // which no expected row contains.
            row += c == 0x808080 ? 'S' : c == 0xFFFFFF ? (x >= 4 && y >= 2 && y < 8 ? 'H' : '.') : c == 0xC0C0C0 ? 'F' : '?';
        }
        drawn.push_back(row);
    }
    EXPECT_EQ(drawn, std::vector<std::string>(std::begin(expected), std::end(expected)));
}

} // namespace
