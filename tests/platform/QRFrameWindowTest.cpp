/*
 * Checks the application's frame window by sending window messages through the shim window system
 * and looking at the events that come out. The fixture installs Record as the event callback; it
 * copies each event into fSeen and then lets fReply, when a test has set it, change the event
 * before the sender goes on. Tests clear fSeen after their set-up, act, and compare what was
 * gathered. The frame handle, the class flag, the callback and the window and screen lists are
 * global, so the fixture resets them around each test.
 */
#include "QRFrameWindow.h"
#include "QRPlatformEvent.h"
#include "QRPlatformWindow.h"
#include "QRRegion.h"
#include "QRRunLoop.h"
#include "QRScreenList.h"
#include "QRShimMDI.h"
#include "QRShimMenu.h"
#include "QRShimPlacement.h"

#include "ShimTestSupport.h"

#include <memory>
#include <utility>

namespace {

using namespace ShimTest;

// A copy of what the checks need from one message, so that they can run after the dispatch has
// returned and the message is gone.
struct TSeen {
    int32 kind;
    HWND window;
    int32 messageClass;
};

class QRFrameWindowTest : public TShimTest {
protected:
    void SetUp() override
    {
        TShimTest::SetUp();
        // The flag is global and makes QRRegisterWindowClasses do nothing while it is set. Left
        // over from an earlier test, it would keep this test from registering its classes.
        QRClassesRegistered = 0;
        QREventCallback = {Record, this};
    }
    void TearDown() override
    {
        // The client goes first, while its parent frame still exists. The callback is cleared only
        // after DestroyWindow, so events raised by the destruction still find a live fixture.
        // Deleting a null client does nothing.
        delete fClient;
        if (QRFrameWindow)
            DestroyWindow(QRFrameWindow);
        QRFrameWindow = nullptr;
        QREventCallback = {};
        QRFreeWindowList();
        QRFreeScreenList();
        TShimTest::TearDown();
    }

    static void Record(TQRMessage* message, void* data)
    {
        auto* test = static_cast<QRFrameWindowTest*>(data);
        auto* event = static_cast<TQREvent*>(message);
        // Messages without a target are kept too, with a null window, so they count in Kinds but
        // match no window in the per-window checks.
        HWND window = message->target ? message->target->GetHandle() : nullptr;
        // Recorded before fReply runs, so a reply that alters the event cannot change what the
        // test sees of it.
        test->fSeen.push_back({message->number, window, message->messageClass});
        if (test->fReply)
            test->fReply(*event);
    }

    std::vector<int32> Kinds() const
    {
        std::vector<int32> kinds;
        for (const TSeen& seen : fSeen)
            kinds.push_back(seen.kind);
        return kinds;
    }

    // Screens from the back end, as the application's run takes them.
    void Screens(std::vector<TQRScreenInfo> screens)
    {
        Start(std::move(screens));
        QRClassesRegistered = 0;
        QREnumerateScreens();
    }

    void MakeFrame()
    {
        fClient = QRCreateFrameWindow(TQRHeapString("Tarvolin"), true);
        // A failed ASSERT in a helper returns from the helper alone; the calling test carries on
        // after MakeFrame.
        ASSERT_NE(fClient, nullptr);
        ASSERT_NE(QRFrameWindow, nullptr);
    }

    std::vector<TSeen> fSeen;
    std::function<void(TQREvent&)> fReply;
    TQRPlatformWindow* fClient = nullptr;
};

TEST_F(QRFrameWindowTest, SevenClassesAreRegisteredOnce)
{
    QRRegisterWindowClasses();
    EXPECT_TRUE(QRClassesRegistered);
    // Six of the seven classes share this table; the seventh, the client class, is checked further
    // down because its procedure and extra bytes come from the system's own class.
    struct {
        const char* name;
        UINT style;
        WNDPROC proc;
        int32 extra;
    } const classes[] = {
        {kQRDialogWindowClass, CS_OWNDC | CS_DBLCLKS, QRDefaultWindowProc, 4},
        {kQRFloatingPaletteClass, CS_OWNDC | CS_DBLCLKS, QRDefaultWindowProc, 12},
        {kQRDocumentWindowClass, CS_OWNDC | CS_DBLCLKS, QRDocumentWindowProc, 4},
        {kQREmbeddedWindowClass, CS_OWNDC | CS_DBLCLKS, QRDocumentWindowProc, 4},
        {kQRMenuWindowClass, CS_OWNDC | CS_DBLCLKS, QRDefaultWindowProc, 4},
        {kQRFrameClass, CS_DBLCLKS, QRFrameWindowProc, 0},
    };
    for (const auto& c : classes) {
        WNDCLASS info;
        ASSERT_TRUE(GetClassInfo(nullptr, c.name, info)) << c.name;
        EXPECT_EQ(info.style, c.style) << c.name;
        EXPECT_EQ(info.lpfnWndProc, c.proc) << c.name;
        EXPECT_EQ(info.cbWndExtra, c.extra) << c.name;
        EXPECT_EQ(info.hbrBackground, kButtonFace) << c.name;
    }
    // The client class copies the system's, with its own style.
    WNDCLASS system, client;
    ASSERT_TRUE(GetClassInfo(nullptr, kQRMDIClientClassName, system));
    ASSERT_TRUE(GetClassInfo(nullptr, kQRMDIClientClass, client));
    EXPECT_EQ(client.lpfnWndProc, system.lpfnWndProc);
    EXPECT_EQ(client.cbWndExtra, system.cbWndExtra);
    EXPECT_EQ(client.style, UINT(CS_OWNDC | CS_DBLCLKS));
    // Again: nothing happens (a second registration would fail and leave the flag alone).
    QRRegisterWindowClasses();
    EXPECT_TRUE(QRClassesRegistered);
}

TEST_F(QRFrameWindowTest, TheSharedHandlerLetsTheTranslationDecide)
{
    QRRegisterWindowClasses();
    HWND hwnd = CreateWindowEx(0, kQRDialogWindowClass, "d", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
    TQRPlatformWindow* stub = QRNewWrappedPlatformWindow(hwnd);
    fSeen.clear();
    // Whatever the receiver does to the event, only its result comes back.
    fReply = [](TQREvent& e) {
        auto& event = static_cast<TQRPlatformEvent&>(e);
        event.result = 7;
        // Flips the flag from whatever the translation had chosen. If the dispatcher read it after
        // the callback, paint would come back as passed on and mouse move as not, the reverse of
        // the table.
        event.defaultProcessing = 1 - event.defaultProcessing;
    };
    struct {
        const char* what;
        UINT message;
        bool passedOn;
        bool event;
        LRESULT result;
    } const cases[] = {
        {"erase background", WM_ERASEBKGND, false, false, 0},
        {"min-max info", WM_GETMINMAXINFO, false, false, 0},
        {"non-client size", WM_NCCALCSIZE, true, false, 0},
        {"MDI destroy", WM_MDIDESTROY, true, false, 0},
        {"paint", WM_PAINT, false, true, 7},
        {"mouse move", WM_MOUSEMOVE, true, true, 7},
        {"anything else", WM_APP + 5, true, true, 7},
    };
    for (const auto& c : cases) {
        fSeen.clear();
        // Starts at a value no case expects, so a result of 0 shows that the dispatcher wrote it.
        LRESULT result = -1;
        EXPECT_EQ(QRDispatchWindowMessage(result, hwnd, c.message, 0, 0), c.passedOn) << c.what;
        EXPECT_EQ(fSeen.size(), c.event ? 1u : 0u) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
    }
    delete stub;
}

TEST_F(QRFrameWindowTest, TheFrameAsksTheApplicationToQuitAndSurvives)
{
    MakeFrame();
    fSeen.clear();
    EXPECT_EQ(SendMessage(QRFrameWindow, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(QRFrameWindow));
    EXPECT_EQ(Kinds(), std::vector<int32>{kQREventQuitRequest});

    // The end of the session is answered with the application's consent.
    EXPECT_EQ(SendMessage(QRFrameWindow, WM_QUERYENDSESSION, 0, 0), 1);
    fReply = [](TQREvent& event) {
        // The number is checked before the cast because ownedObject is a TQRQuitReply only for a
        // quit request.
        if (event.number == kQREventQuitRequest)
            static_cast<TQRQuitReply*>(event.ownedObject)->allow = 0;
    };
    EXPECT_EQ(SendMessage(QRFrameWindow, WM_QUERYENDSESSION, 0, 0), 0);
    // WM_CLOSE answers 0 with or without consent, and the frame stays in both cases; only
    // WM_QUERYENDSESSION shows the application's answer in its result.
    EXPECT_EQ(SendMessage(QRFrameWindow, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(QRFrameWindow));

    fSeen.clear();
    EXPECT_EQ(SendMessage(QRFrameWindow, WM_INITMENU, 0, 0), 0);
    EXPECT_EQ(SendMessage(QRFrameWindow, WM_SETCURSOR, 0, 0), 1);
    EXPECT_EQ(Kinds(), std::vector<int32>{kQREventMenuSetup});

    // One frame a process; its system menu does without size, move and maximize.
    EXPECT_EQ(QRCreateFrameWindow(TQRHeapString("again"), true), nullptr);
    HMENU menu = GetSystemMenu(QRFrameWindow, false);
    for (UINT command : {UINT(SC_SIZE), UINT(SC_MOVE), UINT(SC_MAXIMIZE)})
        EXPECT_EQ(GetMenuState(menu, command, MF_BYCOMMAND), kQRNoMenuItem);
    // Finding the close command shows that the three lookups above failed because the items are
    // gone, not because the menu handle is bad.
    EXPECT_NE(GetMenuState(menu, UINT(SC_CLOSE), MF_BYCOMMAND), kQRNoMenuItem);
}

TEST_F(QRFrameWindowTest, TheMarkersRequestRestoresAMinimizedFrame)
{
    MakeFrame();
    // A second window of the frame class, made directly and not through QRCreateFrameWindow, so
    // QRFrameWindow keeps pointing at the real frame. Requests sent to this one must act on that
    // one.
    HWND marker = CreateWindowEx(WS_EX_TRANSPARENT, kQRFrameClass, "/opt/tarvolin", WS_OVERLAPPEDWINDOW, 0, 0, 0,
                                 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(marker, nullptr);
    EXPECT_NE(GetWindow(marker, GW_CHILD), nullptr);
    EXPECT_FALSE(IsWindowVisible(marker));
    QRMinimizeFrameWindow();
    ASSERT_TRUE(IsIconic(QRFrameWindow));
    SendMessage(marker, WM_APP, 0, 0);
    EXPECT_FALSE(IsIconic(QRFrameWindow));
    EXPECT_TRUE(IsWindowVisible(QRFrameWindow));
    EXPECT_FALSE(IsWindowVisible(marker));

    QRMinimizeFrameWindow();
    // The other way to ask: a restore command sent to the marker has the same effect on the frame
    // as WM_APP.
    SendMessage(marker, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(QRFrameWindow));
    DestroyWindow(marker);
}

TEST_F(QRFrameWindowTest, TheFramesSizeReachesItsClientAsAResize)
{
    // The work area is 28 shorter than the screen, so the client height of 740 below shows that
    // the frame follows the work area and not the full 768.
    Screens({{{0, 0, 1024, 768}, {0, 0, 1024, 740}, true}});
    MakeFrame();
    HWND client = fClient->GetHandle();
    EXPECT_EQ(GetParent(client), QRFrameWindow);
    EXPECT_EQ(QRFindPlatformWindow(client), fClient);
    TQRRect rect;
    GetClientRect(client, rect);
    EXPECT_EQ(rect, (TQRRect{0, 0, 1024, 740}));
    // Borderless, and the client without its edge.
    EXPECT_EQ(uint32(GetWindowLongPtr(QRFrameWindow, GWL_STYLE)) & (WS_CAPTION | WS_THICKFRAME | WS_POPUP), WS_POPUP);
    EXPECT_EQ(uint32(GetWindowLongPtr(client, GWL_EXSTYLE)) & WS_EX_CLIENTEDGE, 0u);

    fSeen.clear();
    MoveWindow(QRFrameWindow, 0, 0, 800, 600, true);
    ASSERT_FALSE(fSeen.empty());
    bool resized = false;
    // The move may raise other events as well, so one resize aimed at the client is enough,
    // wherever it stands in the list.
    for (const TSeen& seen : fSeen)
        resized |= seen.kind == kQREventWindowResized && seen.window == client;
    EXPECT_TRUE(resized);
    GetClientRect(client, rect);
    EXPECT_EQ(rect, (TQRRect{0, 0, 800, 600}));
}

TEST_F(QRFrameWindowTest, PalettesShowTheFramesActivation)
{
    MakeFrame();
    TQRWindowInfo info;
    info.windowType = kQRWindowKindFloating;
    // Held by locals, so both windows are deleted when the test body ends, before TearDown removes
    // the client and the frame.
    std::unique_ptr<TQRPlatformWindow> palette(QRNewPlatformWindow(info));
    info.windowType = kQRWindowKindDialog;
    std::unique_ptr<TQRPlatformWindow> dialog(QRNewPlatformWindow(info));
    for (auto [state, kind] : {std::pair{WA_INACTIVE, kQREventDeactivate}, std::pair{WA_ACTIVE, kQREventActivate}}) {
        fSeen.clear();
        SendMessage(QRFrameWindow, WM_ACTIVATE, state, 0);
        std::vector<int32> paletteKinds, dialogKinds;
        for (const TSeen& seen : fSeen) {
            if (seen.window == palette->GetHandle())
                paletteKinds.push_back(seen.kind);
            if (seen.window == dialog->GetHandle())
                dialogKinds.push_back(seen.kind);
        }
        // Comparing the whole list also catches a palette that is told twice.
        EXPECT_EQ(paletteKinds, std::vector<int32>{kind});
        EXPECT_TRUE(dialogKinds.empty());
    }
}

TEST_F(QRFrameWindowTest, FullScreenCoversTheScreens)
{
    struct {
        const char* what;
        std::vector<TQRScreenInfo> screens;
        TQRRect frame;
        // The boxes expected of the window's region, empty when the window has none. With
        // different heights the first screen spans y 0 to 1200 and the second 200 to 1224, so
        // there are three bands: the left screen alone down to 200, both down to 1200, the right
        // one alone down to 1224. Two level screens merge into one box.
        std::vector<TQRRect> region;
    } const cases[] = {
        {"one screen", {{{0, 0, 1280, 800}, {0, 0, 1280, 770}, true}}, {0, 0, 1280, 770}, {}},
        {"side by side",
         {{{0, 0, 1600, 1200}, {0, 0, 1600, 1200}, true}, {{1600, 0, 3200, 1200}, {1600, 0, 3200, 1200}, false}},
         {0, 0, 3200, 1200},
         {{0, 0, 3200, 1200}}},
        {"different heights",
         {{{0, 0, 1600, 1200}, {0, 0, 1600, 1200}, true}, {{1600, 200, 2880, 1224}, {1600, 200, 2880, 1224}, false}},
         {0, 0, 2880, 1224},
         {{0, 0, 1600, 200}, {0, 200, 2880, 1200}, {1600, 1200, 2880, 1224}}},
    };
    for (const auto& c : cases) {
        Screens(c.screens);
        // QRCreateFrameWindow answers null while there is a frame, so the last round's handle has
        // to be dropped first.
        QRFrameWindow = nullptr;
        MakeFrame();
        TQRRect rect;
        GetWindowRect(QRFrameWindow, rect);
        EXPECT_EQ(rect, c.frame) << c.what;
        EXPECT_TRUE(IsWindowVisible(QRFrameWindow)) << c.what;
        TQRRegion region;
        bool shaped = GetWindowRgn(QRFrameWindow, region);
        EXPECT_EQ(shaped, !c.region.empty()) << c.what;
        if (shaped) {
            EXPECT_EQ(std::vector<TQRRect>(region.Boxes(), region.Boxes() + region.BoxCount()), c.region) << c.what;
        }
        delete fClient;
        // Without this, TearDown would delete the same client again if a later MakeFrame failed.
        fClient = nullptr;
        QRFreeWindowList();
        QRFreeScreenList();
    }
    // No screen at all: the work area.
    Screens({{{0, 0, 1280, 800}, {0, 24, 1280, 800}, true}});
    // Emptying the list after Screens leaves the shim with its work area but the frame code with
    // no screens. The expected top of 24 tells the work area from the full screen, which starts at
    // 0.
    QRFreeScreenList();
    QRFrameWindow = nullptr;
    MakeFrame();
    TQRRect rect;
    GetWindowRect(QRFrameWindow, rect);
    EXPECT_EQ(rect, (TQRRect{0, 24, 1280, 800}));
}

} // namespace
