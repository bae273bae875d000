// The base window on the layer window over headless screens: placement, the work area, fitting
// on one and two monitors (also with the layer window left of screen 0), stagger, the 'Wind' block, the saved
// state, the close protocol and contained drawing failures.
#include "GWBaseWindow.h"
#include "GWDocumentTestSupport.h"
#include "GWFrameworkServices.h"
#include "GWLayerWindowFixture.h"
#include "GWMessages.h"
#include "QRException.h"
#include "QROffscreen.h"
#include "QRSoftPort.h"
#include "QRStream.h"
#include "QRToken.h"

#include "support/QRTokenText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace GWTest;

// A windoid-like window: its bounds are in the layer's coordinates, its frame on the screen.
class TPlacedWindow final : public TGWBaseWindow {
public:
    // The empty overrides leave out what these tests don't look at. ClientSelect counts instead,
    // so that the close test can see which window is brought forward.
    void Open() override {}
    void ClientSelect() override { ++selects; }
    void ClientTakeFocus() override {}
    void GetFrameRect(TQRRect& out) override
    {
        // The bounds are read in the layer's coordinates, then the whole rectangle is shifted by
        // as much as its top-left moves in the conversion, so the size stays the same. With the
        // layer window beginning at -1024, a left of 1224 becomes 200.
        GetBoundsToParent(out);
        TQRPoint topLeft = {out.left, out.top};
        GWFrameworkServices().LayerLocalToScreen(topLeft);
        out.Offset(topLeft.x - out.left, topLeft.y - out.top);
    }
    void SetFrameRect(const TQRRect& frame, bool invalidate, bool notify) override
    {
        // The inverse of GetFrameRect: the conversion is done on a copy, as the caller's rectangle
        // is const, and the result is stored as bounds. The two must stay inverse, or a frame that
        // is set would not be read back the same.
        TQRRect local = frame;
        GWLayerScreenToLocalRect(local);
        SetBounds(local, invalidate, notify);
    }
    // Showing is recorded and nothing else happens, so a test can compare the whole sequence of
    // calls, as with the single false that a close leaves behind.
    void ShowFrame(bool show, bool) override { shows.push_back(show); }
    bool IsVisible() override { return IsShownFlag(); }
    void GetVisibleRect(TQRRect& out) override { GetBounds(out); }
    void Draw(TQRPort&, const TQRRect&) override
    {
        // The exception has to leave Draw for DrawClipped to have a failure to contain. The flag
        // can be switched between calls to mix failures and successes.
        if (failsToDraw)
            QRThrow(int32(0x80010099), "test", __LINE__);
    }
    void Destroy() override
    {
        // Counted before the base class does its work. The fixture's counted pointer keeps the
        // object alive, so the number can still be read after the window has been closed.
        ++destroys;
        TGWBaseWindow::Destroy();
    }

    int32 selects = 0;
    int32 destroys = 0;
    bool failsToDraw = false;
    std::vector<bool> shows;
};

// The window's place on the screen. It equals Bounds only while the layer window begins at (0, 0),
// so a test with a screen to the left or above must choose between the two.
TQRRect Frame(TGWBaseWindow& window)
{
    TQRRect frame;
    window.GetFrameRect(frame);
    return frame;
}

// The part's place in its parent's coordinates, which for the windows here are those of the layer
// window.
TQRRect Bounds(TGWLeafPart& part)
{
    TQRRect bounds;
    part.GetBoundsToParent(bounds);
    return bounds;
}

// The windows are not windoids: they stand in the layer window's coordinates without being in
// a layer, so only its geometry reaches them.
class GWBaseWindowTest : public TDocumentTest {
protected:
    void SetUp() override
    {
        TDocumentTest::SetUp();
        OpenData();
        // The list is emptied before UseScreens starts a layer window, which enters the list
        // itself. Tests that count the windows rely on nothing older being there.
        GWReleaseBaseWindowList();
        UseScreens({{0, 0, 1024, 768}});
        // This setting and the recorded drawing errors are not part of the fixture object, and
        // tests change both, so each test starts by setting them to a known state.
        GWSetRestoreWindowPositions(true);
        GWClearDrawErrors();
    }
    void TearDown() override
    {
        // The windows are detached while the layer window and the shim still exist, and only then
        // are the references dropped.
        for (TQRCountedPtr<TPlacedWindow>& window : fWindows)
            window->Detach();
        fWindows.clear();
        // The work area outlives the fixture as well. Leaving it invalid makes the next reader
        // compute it anew instead of taking over this test's rectangle.
        GWSetWorkArea(Inverted());
        GWReleaseBaseWindowList();
        StopLayerWindow(fClient, fLayerWindow);
        QRFreeUIImageCache();
        TDocumentTest::TearDown();
    }
    // A rectangle that does not count as a valid work area. Setting it is the way to ask for a new
    // one: the next GWGetWorkArea computes it from the usable rectangle.
    static TQRRect Inverted()
    {
        TQRRect rect;
        rect.SetInverted();
        return rect;
    }
    // The shim started again over screens of these rectangles (the first the main one, whose
    // work area is the usable rectangle), the layer window over them, and the work area made
    // from the new usable rectangle.
    void UseScreens(const std::vector<TQRRect>& screens)
    {
        // The order matters: the layer window goes before the shim it stands on, and the shim is
        // shut down before the assignment below destroys the old back end, which the shim was
        // given as a plain pointer. On the first call from SetUp there is no layer window yet, and
        // both members are empty.
        StopLayerWindow(fClient, fLayerWindow);
        QRShim::QRShimShutdown();
        fBackEnd = std::make_unique<QRShim::TQRHeadlessBackEnd>(ScreensOf(screens));
        QRShim::QRShimStart(fBackEnd.get());
        SetTick(1000);
        const std::string failure = StartLayerWindow(kQRInitialScreenMask, 0, fClient, fLayerWindow);
        // A failed ASSERT returns from this helper but not from the test that called it, so the
        // test would go on without a new work area. The failure is still reported.
        ASSERT_TRUE(failure.empty()) << failure;
        // A rectangle set by the test is dropped here, so a test that wants its own work area has
        // to call GWSetWorkArea after UseScreens, not before.
        GWSetWorkArea(Inverted());
    }
    // Makes a window with these bounds in the layer's coordinates. The reference stays good when
    // fWindows grows, because the vector moves its counted pointers and not the windows, so a test
    // may hold several at once.
    TPlacedWindow& NewPlaced(const TQRRect& bounds)
    {
        fWindows.push_back(NewCounted<TPlacedWindow>());
        fWindows.back()->SetBounds(bounds, false, false);
        return *fWindows.back().Get();
    }

    std::unique_ptr<TQRPlatformWindow> fClient;
    TQRCountedPtr<TGWDesktopWindow> fLayerWindow;
    // Keeps a reference to every window made by NewPlaced until TearDown, so counters of a closed
    // window can still be read.
    std::vector<TQRCountedPtr<TPlacedWindow>> fWindows;
};

// Expected bounds are in the layer's coordinates. Flags 1, 2, 4 and 8 put the window against the
// left, top, right and bottom edge inside the work area: for 4, the right edge is 800 and the left
// 800 - 50 = 750. Flags 16, 32, 64 and 128 put it outside, in the strip left, above, right or
// below. A window that does not fit the left or upper strip ends at the work area's edge: 300 - 81
// = 219 and 150 - 91 = 59. In the right strip it begins 24 past the edge, at 824, as the window 41
// high does below, at 574.
TEST_F(GWBaseWindowTest, PlacementFlagsMoveTheWindowToTheWorkAreaAndItsStrips)
{
    // A screen left of and above the main one: the layer window begins at (-200, -50), and the
    // usable rectangle at (200, 50) in it.
    UseScreens({{0, 0, 1600, 1200}, {-200, -50, 0, 550}});
    const TQRRect work = {300, 150, 800, 550};
    GWSetWorkArea(work);
    struct Case {
        int32 flags;
        TQRPoint size;
        // Added after the flags have placed the window, and on both axes: with flag 1 and (5, -3),
        // left is 300 + 5 = 305, and the top, which the flag leaves alone, goes from 350 to 347.
        TQRPoint offset;
        TQRRect expected;
    } const cases[] = {
        {1, {50, 30}, {0, 0}, {300, 350, 350, 380}},
        {2, {50, 30}, {0, 0}, {500, 150, 550, 180}},
        {4, {50, 30}, {0, 0}, {750, 350, 800, 380}},
        {8, {50, 30}, {0, 0}, {500, 520, 550, 550}},
        // Narrower than the strip: centred in it, halves truncated.
        {16, {50, 30}, {0, 0}, {237, 350, 287, 380}},
        {16, {81, 30}, {0, 0}, {219, 350, 300, 380}},
        {32, {50, 30}, {0, 0}, {500, 92, 550, 122}},
        {32, {50, 91}, {0, 0}, {500, 59, 550, 150}},
        {128, {50, 30}, {0, 0}, {500, 555, 550, 585}},
        {128, {50, 33}, {0, 0}, {500, 554, 550, 587}},
        {128, {50, 41}, {0, 0}, {500, 574, 550, 615}},
        {64, {50, 30}, {0, 0}, {824, 350, 874, 380}},
        {1 | 8, {50, 30}, {0, 0}, {300, 520, 350, 550}},
        {2 | 4, {50, 30}, {0, 0}, {750, 150, 800, 180}},
        // 256 with another bit does not fill the work area.
        {256 | 1, {50, 30}, {0, 0}, {300, 350, 350, 380}},
        {1, {50, 30}, {5, -3}, {305, 347, 355, 377}},
        // Exactly 256: the work area, set as the frame on the screen.
        {256, {50, 30}, {0, 0}, work},
    };
    for (const Case& c : cases) {
        // Each window begins at (500, 350), so a 500 or 350 in an expected rectangle shows an axis
        // that the flags did not touch.
        TPlacedWindow& window = NewPlaced({500, 350, 500 + c.size.x, 350 + c.size.y});
        window.SetPlacement(c.flags, c.offset);
        window.ApplyPlacement();
        EXPECT_EQ(Bounds(window), c.expected) << "flags " << c.flags << " width " << c.size.x;
    }
    // Reads the window of the last case, so the case with exactly 256 must stay at the end of the
    // table. The layer window begins at (-200, -50), which takes (300, 150) to (100, 100).
    TQRRect frame = Frame(*fWindows.back().Get());
    EXPECT_EQ(frame, (TQRRect{100, 100, 600, 500})) << "256 converts the work area to the screen";
}

TEST_F(GWBaseWindowTest, TheWorkAreaIsRecomputedFromTheUsableRectangleWhenInvalid)
{
    TQRRect area;
    // On these screens the computed area begins at (75, 70) and ends 285 before the right edge and
    // 130 before the bottom. For 1600 x 1200 that would be 1240 x 1000, which the clamp cuts to
    // 1024 x 768; for 800 x 600 it gives 515 and 470, below the clamp.
    UseScreens({{0, 0, 1600, 1200}});
    GWGetWorkArea(area);
    EXPECT_EQ(area, (TQRRect{75, 70, 75 + 1024, 70 + 768})) << "clamped to 1024 x 768";
    UseScreens({{0, 0, 800, 600}});
    GWGetWorkArea(area);
    EXPECT_EQ(area, (TQRRect{75, 70, 515, 470}));

    GWSetWorkArea({200, 150, 700, 500});
    GWGetWorkArea(area);
    EXPECT_EQ(area, (TQRRect{200, 150, 700, 500})) << "a valid rectangle is kept";
    // A rectangle whose top-left lies outside is replaced as a whole, not clipped: the top of 150
    // and the right of 700 are gone too.
    GWSetWorkArea({-10, 150, 700, 500});
    GWGetWorkArea(area);
    EXPECT_EQ(area, (TQRRect{75, 70, 515, 470})) << "top-left outside the usable rectangle";

    // A screen left of the main one: the usable rectangle begins at 1024 in the layer window,
    // which begins at -1024 on the screen.
    UseScreens({{0, 0, 800, 600}, {-1024, 0, 0, 600}});
    // The same area in both coordinates: 75 + 1024 = 1099 in the layer window, and 75 again on the
    // screen.
    GWGetWorkArea(area);
    EXPECT_EQ(area, (TQRRect{75 + 1024, 70, 515 + 1024, 470}));
    GWGetWorkAreaOnScreen(area);
    EXPECT_EQ(area, (TQRRect{75, 70, 515, 470}));
}

// A window stays where it is if its corners are on monitors, even on two different ones. Otherwise
// it is moved until it ends 10 inside the monitor of its top-left: for the window of 200 x 300,
// right is 1024 - 10 = 1014 and bottom 768 - 10 = 758. A window too big for that goes to (10, 10),
// where it keeps its size, or is cut to 1004 x 748 if fitting the size is allowed.
TEST_F(GWBaseWindowTest, FittingMovesOnlyWindowsThatLeaveTheMonitors)
{
    UseScreens({{0, 0, 1024, 768}, {1024, 0, 2048, 768}});
    struct Case {
        const char* what;
        TQRRect frame;
        bool fitSize;
        TQRRect expected;
    } const cases[] = {
        {"on one monitor", {100, 100, 400, 300}, false, {100, 100, 400, 300}},
        {"straddling two monitors", {900, 100, 1200, 300}, false, {900, 100, 1200, 300}},
        {"bottom-right off every monitor", {900, 600, 1100, 900}, false, {814, 458, 1014, 758}},
        {"too big, fitted", {500, 500, 1700, 1400}, true, {10, 10, 1014, 758}},
        {"too big, not fitted", {500, 500, 1700, 1400}, false, {10, 10, 1210, 910}},
    };
    for (const Case& c : cases) {
        TPlacedWindow& window = NewPlaced(c.frame);
        // The last argument is false here, and the limits are those of the monitor. The next test
        // passes true and gets those of the work area.
        window.FitToScreen(true, c.fitSize, false);
        EXPECT_EQ(Frame(window), c.expected) << c.what;
    }
}

TEST_F(GWBaseWindowTest, FittingUsesTheWorkAreaOnTheScreenWhenTheLayerIsNotAtTheOrigin)
{
    // A screen left of screen 0: the layer window begins at -1024.
    UseScreens({{0, 0, 1024, 768}, {-1024, 0, 0, 768}});
    // Work area: {1099, 70, 1763, 638} in the layer, {75, 70, 739, 638} on the screen.
    TPlacedWindow& lost = NewPlaced({4000, 3000, 4100, 3100});
    // No monitor holds this window, so the work area on the screen takes it, again with a margin
    // of 10: right is 739 - 10 = 729 and bottom 638 - 10 = 628.
    lost.FitToScreen(true, false, true);
    EXPECT_EQ(Frame(lost), (TQRRect{629, 528, 729, 628}));

    // Top-left on the main monitor, which the work area overlaps without holding it: the
    // work area stands for that monitor.
    TPlacedWindow& low = NewPlaced({1224, 700, 1324, 800});
    EXPECT_EQ(Frame(low), (TQRRect{200, 700, 300, 800}));
    // Only the axis that does not fit changes. The left of 200 stays, and the top becomes 628 -
    // 100 = 528.
    low.FitToScreen(true, false, true);
    EXPECT_EQ(Frame(low), (TQRRect{200, 528, 300, 628}));

    // Top-left on the left monitor, which the work area does not reach: that monitor holds it.
    TPlacedWindow& left = NewPlaced({200, 700, 300, 800});
    EXPECT_EQ(Frame(left), (TQRRect{-824, 700, -724, 800}));
    // The margin is now taken from the monitor's own bottom: 768 - 10 = 758, so the top is 658.
    // The left of -824 is kept.
    left.FitToScreen(true, false, true);
    EXPECT_EQ(Frame(left), (TQRRect{-824, 658, -724, 758}));
}

// Each window is placed 10 further right and down than the one before. The tenth, at (165, 160),
// ends at 760 and still fits the screen's height of 768; the eleventh would end at 770, so it goes
// back to the top of the work area, one step to the right of the first.
TEST_F(GWBaseWindowTest, StaggeredWindowsStepFromTheWorkAreaAndStartANewColumn)
{
    // Work area {75, 70, 739, 638}; windows of 600 x 600 leave the monitor after ten steps.
    std::vector<TQRPoint> places;
    for (int32 i = 0; i < 12; ++i) {
        TPlacedWindow& window = NewPlaced({0, 0, 600, 600});
        window.Stagger();
        places.push_back({Frame(window).left, Frame(window).top});
    }
    for (int32 i = 0; i < 10; ++i)
        EXPECT_EQ(places[size_t(i)], (TQRPoint{75 + 10 * i, 70 + 10 * i})) << i;
    EXPECT_EQ(places[10], (TQRPoint{85, 70})) << "a new column, 10 to the right";
    EXPECT_EQ(places[11], (TQRPoint{95, 80}));
}

TEST_F(GWBaseWindowTest, CentringAndSizeConstraints)
{
    UseScreens({{0, 0, 1000, 700}});
    TPlacedWindow& window = NewPlaced({0, 0, 301, 201});
    // One argument for each axis, and the other axis is left as it is. The halves are truncated:
    // (1000 - 301) / 2 gives 349, and (700 - 201) / 2 gives 249.
    window.Centre(true, false);
    EXPECT_EQ(Frame(window), (TQRRect{349, 0, 650, 201}));
    window.Centre(false, true);
    EXPECT_EQ(Frame(window), (TQRRect{349, 249, 650, 450}));

    TQRWindowInfo info;
    // The limits are stored in a rectangle but are sizes: left and top hold the least width and
    // height, right and bottom the greatest.
    info.sizeLimits = {50, 40, 400, 300};
    window.SetWindowInfo(info);
    const TQRRect old = {100, 100, 200, 200};
    struct Case {
        TQRRect proposed;
        TQRRect expected;
    } const cases[] = {
        {{180, 100, 200, 200}, {150, 100, 200, 200}}, // left edge dragged: right stays
        {{100, 100, 110, 200}, {100, 100, 150, 200}}, // right edge dragged
        {{100, 190, 200, 200}, {100, 160, 200, 200}},
        {{100, 100, 200, 600}, {100, 100, 200, 400}},
        {{-400, 100, 200, 200}, {-200, 100, 200, 200}},
    };
    for (const Case& c : cases) {
        TQRRect rect = c.proposed;
        // Comparing the proposal with the old rectangle tells which edge was dragged, and that
        // edge gives way. With the left edge at 180 the width is 20, below 50, so left becomes 200
        // - 50 = 150. With the top at 190 the height is 10, below 40, so top becomes 160. A left
        // of -400 is too wide by 200 and comes back to -200.
        window.ConstrainSize(old, rect);
        EXPECT_EQ(rect, c.expected);
    }
}

TEST_F(GWBaseWindowTest, ZoomFillsTheUsableRectangleWithinTheLimitsAndGoesBack)
{
    UseScreens({{0, 0, 1024, 768}});
    struct Case {
        const char* what;
        TQRRect limits;
        TQRRect zoomed;
    } const cases[] = {
        // Too big where it stands: fitted back inside the monitor, 10 in.
        {"without a limit", {20, 20, 32767, 32767}, {10, 10, 1014, 758}},
        {"at most 600 x 500", {20, 20, 600, 500}, {100, 80, 700, 580}},
    };
    for (const Case& c : cases) {
        TPlacedWindow& window = NewPlaced({100, 80, 300, 230});
        TQRWindowInfo info;
        info.sizeLimits = c.limits;
        window.SetWindowInfo(info);
        // State 1 stores the present place and size before growing, which is what state 0 goes
        // back to. With the limit the window grows from its own top-left, (100 + 600, 80 + 500),
        // which fits the monitor, so it is not moved.
        window.Zoom(1);
        EXPECT_EQ(Frame(window), c.zoomed) << c.what;
        EXPECT_EQ(window.GetUnzoomedSize(), (TQRPoint{200, 150})) << c.what;
        EXPECT_EQ(window.GetUnzoomedPosition(), (TQRPoint{100, 80})) << c.what;
        EXPECT_EQ(window.GetZoomedSize(), (TQRPoint{c.zoomed.Width(), c.zoomed.Height()})) << c.what;
        EXPECT_EQ(window.GetZoomedPosition(), (TQRPoint{c.zoomed.left, c.zoomed.top})) << c.what;
        // An unknown state must also leave the stored values alone, as the step back to the first
        // frame below still needs them.
        window.Zoom(7);
        EXPECT_EQ(Frame(window), c.zoomed) << "other states do nothing";
        window.Zoom(0);
        EXPECT_EQ(Frame(window), (TQRRect{100, 80, 300, 230})) << c.what;
    }
    TPlacedWindow& never = NewPlaced({100, 80, 300, 230});
    // The stored place is used only after a zoom has filled it, so this call must not move the
    // window to an empty rectangle.
    never.Zoom(0);
    EXPECT_EQ(Frame(never), (TQRRect{100, 80, 300, 230})) << "never zoomed: nothing to go back to";
}

TEST_F(GWBaseWindowTest, LosingActivationDeactivatesAndAWindowMenuWindowRebuildsTheMenus)
{
    TPlacedWindow& window = NewPlaced({0, 0, 100, 100});
    window.SetActive(true);
    window.ActivationChanged(true);
    EXPECT_TRUE(window.IsActive());
    window.ActivationChanged(false);
    EXPECT_FALSE(window.IsActive());
    EXPECT_EQ(fApplication->menuInvalidations, 0) << "not in the Window menu";

    // The first half of the test left the count at 0, so the 2 expected at the end comes from the
    // steps after this flag is set.
    window.SetWindowMenuFlag(true);
    window.SetActive(true);
    window.ActivationChanged(true);
    EXPECT_TRUE(window.IsActive());
    window.ActivationChanged(false);
    EXPECT_FALSE(window.IsActive());
    EXPECT_EQ(fApplication->menuInvalidations, 2);
}

// The body as text, without the block around it. The stream gets the default token state first, as
// a new stream has to be prepared before tokens are written to it.
std::string WrittenBody(TGWBaseWindow& window)
{
    TQRMemoryStream stream;
    TokenSetDefaultState(stream);
    window.WriteBody(stream);
    return QRWrittenText(stream);
}

TEST_F(GWBaseWindowTest, TheWindBlockWritesOnlyWhatDiffersFromTheDefaults)
{
    TPlacedWindow& plain = NewPlaced({0, 0, 100, 100});
    const std::string body = WrittenBody(plain);
    EXPECT_NE(body.find("WInf"), std::string::npos);
    for (const char* tag : {"HSpd", "HasM", "MnuI", "WinM", "UZmS", "HCtr", "Frce", "FitW", "Stgr", "FRsp",
                            "prkw", "HCls", "CDoc"})
        EXPECT_EQ(body.find(tag), std::string::npos) << tag;

    // The ID is stored without complaint while there is no menu bar; it is the writer that leaves
    // it out, and it appears once the flag below is set.
    plain.SetMenuBarID(7);
    EXPECT_EQ(WrittenBody(plain).find("MnuI"), std::string::npos) << "'MnuI' only after 'HasM'";
    plain.SetHasMenuBar(true);
    // Forcing on screen and closing the document are on by default, so it is their zeros that get
    // written, while the other flags appear as ones.
    plain.SetForceOnScreen(false);
    plain.SetClosesDocument(false);
    plain.SetHidesOnClose(true);
    plain.SetStaggers(true);
    plain.SetCentring(true, false);
    plain.SetStateKey('abcd');
    plain.SetWindowMenuFlag(true);
    TQRMemoryStream stream;
    TokenSetDefaultState(stream);
    // The block is opened and closed by hand, so that a tag the window does not know can be put in
    // after its own body, inside the same braces.
    TokenBeginBlock(stream, 'Wind');
    plain.WriteBody(stream);
    TokenWriteLong(stream, 'Zzzz', 5);
    TokenEndBlock(stream);
    const std::string written = QRWrittenText(stream);
    EXPECT_NE(written.find("HasM 1\r\n MnuI 7"), std::string::npos) << written;
    for (const char* tag : {"Frce 0", "CDoc 0", "HCls 1", "Stgr 1", "HCtr 1", "WinM 1"})
        EXPECT_NE(written.find(tag), std::string::npos) << tag;

    // Read back into a new window: the same body, the unknown tag kept by the part reader.
    TQRTextReader reader(written.substr(written.find('{')));
    TPlacedWindow& copy = NewPlaced({0, 0, 100, 100});
    copy.ReadBlock(reader.stream);
    EXPECT_FALSE(copy.ForcesOnScreen());
    EXPECT_FALSE(copy.ClosesDocument());
    EXPECT_TRUE(copy.HidesOnClose());
    EXPECT_EQ(copy.GetMenuBarID(), 7);
    EXPECT_EQ(copy.KeepsState(), int32('abcd'));
    const std::string again = WrittenBody(copy);
    EXPECT_NE(again.find("Zzzz"), std::string::npos) << "unknown tags reach the part reader";
}

TEST_F(GWBaseWindowTest, TheFirstResponderBecomesTheTargetAfterReading)
{
    TPlacedWindow& window = NewPlaced({0, 0, 200, 200});
    TQRCountedPtr<TGWLeafPart> field = NewCounted<TGWLeafPart>();
    // The ID links the part to the text below: 'fiel' is 0x6669656C, which is the 1718183276 after
    // 'FRsp'.
    field->SetID('fiel');
    window.AddChild(field.Get());
    EXPECT_EQ(window.GetTargetHandler(), &window);
    TQRTextReader reader("{\r\n FRsp 1718183276\r\n CInN 0\r\n }\r\n");
    // Caught only to put the error code into the failure message; FAIL then ends the test.
    try {
        window.ReadBlock(reader.stream);
    } catch (const TQRException& e) {
        FAIL() << std::hex << e.GetCode();
    }
    EXPECT_TRUE(window.HasFRsp());
    // Reading the block stores the ID, and this later step looks for the part that has it. The
    // child must therefore be in the window by now.
    window.AfterRead(reader.stream);
    EXPECT_EQ(window.GetTargetHandler(), field.Get());
    window.RemoveChild(field.Get());
    EXPECT_EQ(window.GetTargetHandler(), &window) << "a removed target goes back to the window";
}

// Reads a saved state as the window would find it in a stream, beginning at the brace.
void ReadState(TGWBaseWindow& window, const std::string& text)
{
    TQRTextReader reader(text);
    window.ReadStateBlock(reader.stream);
}

TEST_F(GWBaseWindowTest, SavedBoundsAreAppliedOnceAndOnlyWhenPositionsAreRestored)
{
    TPlacedWindow& window = NewPlaced({0, 0, 100, 80});
    GWSetRestoreWindowPositions(false);
    // The four numbers are top, left, bottom and right, unlike the order in TQRRect: 20,10,120,90
    // is the frame {10, 20, 90, 120}, 80 wide and 100 high. Bounds skipped because of the setting
    // do not count as applied, so the next block can still set them.
    ReadState(window, "{\r\n bnds 20,10,120,90\r\n dfps 3\r\n }\r\n");
    EXPECT_EQ(Frame(window), (TQRRect{0, 0, 100, 80}));
    EXPECT_EQ(window.GetPendingPlacement(), 3) << "no bounds applied: the placement stays pending";

    GWSetRestoreWindowPositions(true);
    ReadState(window, "{\r\n bnds 20,10,120,90\r\n dfps 5\r\n }\r\n");
    EXPECT_EQ(Frame(window), (TQRRect{10, 20, 90, 120}));
    EXPECT_EQ(window.GetPlacementFlags(), 5);
    EXPECT_EQ(window.GetPendingPlacement(), 0) << "'dfps' after 'bnds' is stored, not applied";
    ReadState(window, "{\r\n bnds 0,0,50,50\r\n }\r\n");
    EXPECT_EQ(Frame(window), (TQRRect{10, 20, 90, 120})) << "applied once";

    // A swappable window takes the saved orientation first.
    TPlacedWindow& swappable = NewPlaced({0, 0, 100, 60});
    swappable.GetPartInfo().swapOrientation = 1;
    // Read as top, left, bottom, right, the saved frame is 60 wide and 200 high, so the landscape
    // window has to turn to portrait before it takes it.
    ReadState(swappable, "{\r\n bnds 0,0,200,60\r\n }\r\n");
    EXPECT_EQ(Frame(swappable), (TQRRect{0, 0, 60, 200}));

    TPlacedWindow& damaged = NewPlaced({0, 0, 100, 60});
    try {
        ReadState(damaged, "{\r\n bnds 0,zz\r\n }\r\n");
        ADD_FAILURE() << "a damaged block is thrown";
    } catch (const TQRException& e) {
        // The cast makes both sides unsigned, since the code has its top bit set and is negative
        // as an int32.
        EXPECT_EQ(uint32(e.GetCode()), 0x80010024u);
    }
}

TEST_F(GWBaseWindowTest, FirstShowPlacementRestoresTheStateThenPlaces)
{
    UseScreens({{0, 0, 1600, 1200}});
    TPlacedWindow& window = NewPlaced({0, 0, 100, 80});
    window.SetStateKey('stat');
    window.SetStateKeptByApplication(false);
    window.SetOwner(fApplication->owner.Get());
    {
        // Another window with the same key leaves its state with the owner. The key and the owner
        // must match in the windows that read it, and the application must not be the keeper, or
        // they would look elsewhere.
        TPlacedWindow& source = NewPlaced({0, 0, 100, 80});
        source.SetStateKey('stat');
        source.SetStateKeptByApplication(false);
        source.SetOwner(fApplication->owner.Get());
        source.SetPlacement(kGWPlaceLeft | kGWPlaceTop, {0, 0});
        // Far off the screen on purpose: a window that takes these bounds has to be fitted, which
        // tells it apart from one placed by the flags.
        source.SetBounds({5000, 5000, 5100, 5080}, false, false);
        fApplication->owner->SaveWindowState(&source);
    }
    GWSetRestoreWindowPositions(false);
    // With positions not restored, the bounds are skipped and the saved flags stay pending, so
    // they put the window in the top-left corner of the work area.
    window.PlaceOnOpen();
    EXPECT_EQ(Frame(window), (TQRRect{75, 70, 175, 150})) << "the saved flags placed it";
    GWSetRestoreWindowPositions(true);
    TPlacedWindow& restored = NewPlaced({0, 0, 100, 80});
    restored.SetStateKey('stat');
    restored.SetStateKeptByApplication(false);
    restored.SetOwner(fApplication->owner.Get());
    // Now the bounds are applied, and with them the flags are stored without moving the window.
    // Fitting then brings it to 1600 - 10 = 1590 and 1200 - 10 = 1190 at the right and bottom.
    restored.PlaceOnOpen();
    EXPECT_EQ(Frame(restored), (TQRRect{1490, 1110, 1590, 1190})) << "saved bounds, then fitted";
}

// An owner that may refuse to close, and a target that may refuse to resign.
class TRefusingOwner final : public TGWOwner {
public:
    bool CanClose() override { return allows; }
    void WindowClosed(TGWBaseWindow* window) override
    {
        // The number checked below belongs to the one test that uses this owner: the closing
        // window, the other one and the layer window. Another window listed there before the close
        // would change it.
        ++closed;
        // The layer window is listed too.
        EXPECT_EQ(GWCountBaseWindows(), 3u) << "still listed when told";
        (void)window;
        TGWOwner::WindowClosed(window);
    }
    bool allows = true;
    int32 closed = 0;
};

class TStubbornField final : public TGWLeafPart {
public:
    // While this returns false the window's close command goes no further; the test turns it on to
    // get to the owner's answer.
    bool CanResignTarget() override { return resigns; }
    void ShowFocus(bool show) override { focus.push_back(show); }
    bool resigns = false;
    std::vector<bool> focus;
};

TEST_F(GWBaseWindowTest, CloseProtocolAsksTheTargetAndTheOwner)
{
    auto owner = NewCounted<TRefusingOwner>();
    owner->SetNextHandler(fApplication.get());
    TPlacedWindow& other = NewPlaced({0, 0, 100, 100});
    TPlacedWindow& window = NewPlaced({0, 0, 100, 100});
    window.GetWindowInfo();
    TQRWindowInfo info;
    info.hasCloseBox = 1;
    window.SetWindowInfo(info);
    window.SetOwner(owner.Get());
    // The layer window, listed first, goes behind the two.
    other.MoveToFrontOfList();
    window.MoveToFrontOfList();
    ASSERT_EQ(GWCountBaseWindows(), 3u);
    ASSERT_EQ(GWGetBaseWindowAt(0), &window);
    ASSERT_EQ(GWGetBaseWindowAt(2), fLayerWindow.Get());

    auto field = NewCounted<TStubbornField>();
    window.AddChild(field.Get());
    window.SetTargetHandler(field.Get());
    SetCurrentTarget(field.Get());
    // The command counts as handled even when the close is refused, so the result says nothing
    // about closing; the empty queue does.
    EXPECT_TRUE(window.DoCommand(kGWCmdClose));
    EXPECT_EQ(field->focus, std::vector<bool>{true}) << "the target shows its focus";
    EXPECT_TRUE(fApplication->queue.empty());

    field->resigns = true;
    owner->allows = false;
    EXPECT_TRUE(window.DoCommand(kGWCmdClose));
    EXPECT_TRUE(fApplication->queue.empty()) << "the owner refused with 'CDoc' set";
    // Without this flag the owner's answer no longer holds the window back: the owner still
    // refuses, and the close is queued all the same.
    window.SetClosesDocument(false);
    EXPECT_TRUE(window.DoCommand(kGWCmdClose));
    ASSERT_EQ(fApplication->queue.size(), 1u) << "closing goes through a command";
    EXPECT_EQ(fApplication->queue.front()->number, kGWCmdClose);
    // The field stops being the current target before the queue runs the close that destroys its
    // window.
    SetCurrentTarget(nullptr);
    fApplication->RunQueue();
    EXPECT_EQ(window.destroys, 1);
    EXPECT_EQ(owner->closed, 1);
    EXPECT_EQ(window.shows, std::vector<bool>{false}) << "hidden first";
    EXPECT_EQ(other.selects, 1) << "the next window comes forward";
    EXPECT_EQ(GWCountBaseWindows(), 2u) << "detached: out of the list";
    window.Close();
    EXPECT_EQ(window.destroys, 1) << "a second Close does nothing";

    TPlacedWindow& hiding = NewPlaced({0, 0, 100, 100});
    hiding.SetOwner(owner.Get());
    hiding.SetHidesOnClose(true);
    // Hiding takes the place of closing: the answer is false, nothing is queued, and the window is
    // not destroyed.
    EXPECT_FALSE(hiding.RequestClose());
    EXPECT_EQ(hiding.shows, std::vector<bool>{false});
    EXPECT_TRUE(fApplication->queue.empty());
    // TearDown detaches the windows in fWindows but knows nothing of this part, so the test does
    // it.
    field->Detach();
}

// Records the messages that leave the window.
class TListeningOwner final : public TGWOwner {
public:
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        // Recorded before the base class handles it, so the list has the order in which the
        // messages arrived, whether or not they were answered.
        received.push_back(type);
        return TGWOwner::HandleMessage(type, sender, data);
    }
    std::vector<int32> received;
};

TEST_F(GWBaseWindowTest, MessagesTheWindowAnswers)
{
    auto owner = NewCounted<TListeningOwner>();
    TPlacedWindow& window = NewPlaced({0, 0, 100, 100});
    window.SetOwner(owner.Get());
    auto part = NewCounted<TGWLeafPart>();
    window.AddChild(part.Get());
    part->NotifyActivated();
    EXPECT_EQ(owner->received, std::vector<int32>{kGWMsgActivationRelayed}) << "5 leaves the window as 9";

    TQRCountedPtr<TGWLeafPart> found;
    // The answer comes back through the data pointer, which must point to a counted pointer of
    // this type.
    EXPECT_TRUE(window.HandleMessage(kGWMsgFindTargetWindow, nullptr, &found));
    EXPECT_EQ(found.Get(), &window);
    // Emptied so that the window found by the question before cannot pass for an answer to the
    // next one.
    found = nullptr;
    window.HandleMessage(kGWMsgFindTargetDocumentWindow, nullptr, &found);
    EXPECT_EQ(found.Get(), nullptr) << "not a document window";
    TQRWindowInfo info;
    // This type makes it a document window, and the question that found nothing before is now
    // answered.
    info.windowType = 3;
    window.SetWindowInfo(info);
    EXPECT_TRUE(window.HandleMessage(kGWMsgFindTargetDocumentWindow, nullptr, &found));
    EXPECT_EQ(found.Get(), &window);
    EXPECT_TRUE(window.HandleMessage(kGWMsgRevealRect, nullptr, nullptr));

    // The part is made targetable before it asks to become the target, and the list is cleared so
    // that the relayed activation from above is not in the comparison.
    part->SetTargetable(true);
    owner->received.clear();
    EXPECT_TRUE(window.HandleMessage('BFRe', part.Get(), nullptr));
    EXPECT_EQ(window.GetTargetHandler(), part.Get());
    EXPECT_EQ(owner->received, std::vector<int32>{kGWMsgWindowBecameTarget});
}

TEST_F(GWBaseWindowTest, AControlClickFlipsASwappableWindowAsTheMouseMoves)
{
    TPlacedWindow& window = NewPlaced({0, 0, 100, 60});
    auto owner = NewCounted<TGWOwner>();
    owner->SetNextHandler(fApplication.get());
    window.SetOwner(owner.Get());
    // The modifier constant is a bit number, so it has to be shifted to make the mask that
    // TakeClick expects.
    const uint32 control = 1u << kQRModifierControl;
    EXPECT_EQ(window.TakeClick({5, 5}, control), kGWClickNotTaken) << "not swappable";
    window.GetPartInfo().swapOrientation = 1;
    EXPECT_EQ(window.TakeClick({5, 5}, 0), kGWClickNotTaken) << "no Control key";
    EXPECT_EQ(window.TakeClick({5, 5}, control), kGWClickTaken);
    ASSERT_EQ(fApplication->queue.size(), 1u);
    // The click itself does not turn the window; it queues a tracker that does so as the mouse
    // moves. That one is not run here, and the test drives one of its own.
    EXPECT_NE(dynamic_cast<TGWFlipTracker*>(fApplication->queue.front()), nullptr);

    TGWFlipTracker flip(&window, {0, 0});
    // The window keeps its frame from one step to the next, so the order of the steps counts: the
    // two that do nothing leave the portrait frame made by the second.
    struct Step {
        TQRPoint current;
        TQRRect frame;
    } const steps[] = {
        {{30, 10}, {0, 0, 100, 60}},  // across, already landscape
        {{10, 30}, {0, 0, 60, 100}},  // down: portrait
        {{-10, 50}, {0, 0, 60, 100}}, // left: nothing
        {{50, 0}, {0, 0, 60, 100}},   // not down: nothing
        {{50, 20}, {0, 0, 100, 60}},  // across again
    };
    for (const Step& step : steps) {
        // Set afresh for each step, so that every movement is measured from (0, 0) and not from
        // where the last step ended. For (10, 30) the larger part is down, and 100 x 60 becomes 60
        // x 100.
        TQRPoint anchor = {0, 0};
        TQRPoint previous = {0, 0};
        TQRPoint current = step.current;
        flip.TrackMouse(1, anchor, previous, current, true);
        EXPECT_EQ(Frame(window), step.frame) << step.current.x << "," << step.current.y;
    }
}

TEST_F(GWBaseWindowTest, AWindowOfADocumentClosesTheDocumentThroughTheCloseCommand)
{
    auto document = NewCounted<TGWDocument>();
    document->SetNextHandler(fApplication.get());
    // Registered first, so that the check at the end shows a change made by the close. The window
    // keeps its default of closing its document.
    document->RegisterOpenDocument();
    TPlacedWindow& window = NewPlaced({0, 0, 100, 100});
    document->AddWindow(&window);
    EXPECT_TRUE(window.RequestClose());
    fApplication->RunQueue();
    EXPECT_EQ(window.destroys, 1);
    EXPECT_FALSE(document->IsRegistered()) << "'CDoc' posted 1031 to the document";
}

TEST_F(GWBaseWindowTest, DrawingFailuresAreRecordedAndErasedTwiceInARow)
{
    TQRCountedPtr<TQROffscreen> offscreen;
    // A real port of the same size as the window, so that DrawClipped has something to draw on and
    // reaches Draw, where the failure is thrown.
    offscreen.Adopt(QRNewOffscreen(40, 40, 32, 0, 0, true, true));
    ASSERT_TRUE(offscreen && offscreen->IsCreated());
    TQRPortPtr port;
    QRNewSoftPort(*offscreen.Get(), port);
    TPlacedWindow& window = NewPlaced({0, 0, 40, 40});
    window.failsToDraw = true;
    // None of the three exceptions may reach the test. The window's own count stops at 2, and from
    // then on failures add nothing to the shared list.
    for (int32 i = 0; i < 3; ++i)
        window.DrawClipped(*port.Get(), {0, 0, 40, 40});
    EXPECT_EQ(GWGetDrawErrors().size(), 2u) << "the third failure is swallowed";
    EXPECT_EQ(window.GetDrawErrorCount(), 2u);
    window.failsToDraw = false;
    window.DrawClipped(*port.Get(), {0, 0, 40, 40});
    EXPECT_EQ(window.GetDrawErrorCount(), 0u) << "a success resets the count";
    window.failsToDraw = true;
    // After a success the window has its two recorded failures again, so this one is added as the
    // third.
    window.DrawClipped(*port.Get(), {0, 0, 40, 40});
    EXPECT_EQ(GWGetDrawErrors().size(), 3u);
    window.Close();
    // The window is still set to fail, so the unchanged number shows that Draw's failure was not
    // recorded after the close, although the count alone would have allowed one more.
    window.DrawClipped(*port.Get(), {0, 0, 40, 40});
    EXPECT_EQ(GWGetDrawErrors().size(), 3u) << "a closing window draws nothing";
}

} // namespace
