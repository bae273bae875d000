/*
 * Checks the document-window support: a frame holds a client window, which in turn creates,
 * activates and destroys documents on request. SetUp registers the classes and creates the frame;
 * FrameProc makes the client during the frame's WM_CREATE, and the tests then drive the client
 * through WM_MDI messages, sent by Document() and Active() or directly. Both window procedures log
 * a message before acting on it, so tests can read the notifications back with Messages().
 */
#include "QRShimMDI.h"
#include "QRShimSystem.h"

#include "ShimTestSupport.h"

namespace {

using namespace ShimTest;

// Makes its client at creation, as the program's frames do; it gets its size from there on.
LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().push_back({hwnd, message, wParam, lParam});
    if (message == WM_CREATE) {
        // Document ids start at 30000 and count up, so the first two documents get 30000 and
        // 30001.
        CLIENTCREATESTRUCT create = {nullptr, 30000};
        CreateWindowEx(WS_EX_CLIENTEDGE, kQRMDIClientClassName, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd,
                       reinterpret_cast<HMENU>(1), nullptr, &create);
        return 0;
    }
    // The client is the frame's only child and is looked up for each message; before WM_CREATE has
    // run there is none to find.
    return DefFrameProc(hwnd, GetWindow(hwnd, GW_CHILD), message, wParam, lParam);
}

LRESULT DocumentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().push_back({hwnd, message, wParam, lParam});
    return DefMDIChildProc(hwnd, message, wParam, lParam);
}

class QRShimMDITest : public TShimTest {
protected:
    void SetUp() override
    {
        TShimTest::SetUp();
        // The client class has to exist before the frame is created, because CreateWindowEx below
        // runs FrameProc's WM_CREATE, which makes a client.
        QRShimRegisterMDIClientClass();
        WNDCLASS frame = {CS_DBLCLKS, FrameProc, 0, 0, nullptr, nullptr, kButtonFace, "Frame"};
        ASSERT_NE(RegisterClass(frame), 0);
        WNDCLASS document = {CS_DBLCLKS, DocumentProc, 0, 4, nullptr, nullptr, kButtonFace, "Document"};
        ASSERT_NE(RegisterClass(document), 0);
        fFrame = CreateWindowEx(0, "Frame", "frame", WS_OVERLAPPEDWINDOW, 100, 100, 808, 627, nullptr, nullptr,
                                nullptr, nullptr);
        fClient = GetWindow(fFrame, GW_CHILD);
        ASSERT_NE(fClient, nullptr);
    }

    HWND Document(const char* title, uint32 style = 0)
    {
        MDICREATESTRUCT create = {"Document", title, nullptr, 10, 10, 200, 150, style, 0};
        // SendMessage returns only once the client has handled the request, so the structure can
        // live on the stack.
        return reinterpret_cast<HWND>(SendMessage(fClient, WM_MDICREATE, 0, LPARAM(&create)));
    }

    HWND Active(int32* maximized = nullptr)
    {
        return reinterpret_cast<HWND>(SendMessage(fClient, WM_MDIGETACTIVE, 0, LPARAM(maximized)));
    }

    HWND fFrame = nullptr;
    HWND fClient = nullptr;
};

TEST_F(QRShimMDITest, TheFrameSizesItsClientAndHandsItTheFocus)
{
    TQRRect client;
    ShowWindow(fFrame, SW_SHOW);
    TQRRect frameClient;
    GetClientRect(fFrame, frameClient);
    // Border and caption take 8 px of the width and 27 of the height: 808 by 627 leaves 800 by
    // 600. In the same way a 200 by 150 document has 192 by 123 inside.
    EXPECT_EQ(frameClient, (TQRRect{0, 0, 800, 600}));
    TQRRect rect;
    GetWindowRect(fClient, rect);
    TQRPoint origin = {0, 0};
    ClientToScreen(fFrame, origin);
    EXPECT_EQ(rect, (TQRRect{origin.x, origin.y, origin.x + 800, origin.y + 600}));
    // Inside the client edge.
    GetClientRect(fClient, client);
    EXPECT_EQ(client, (TQRRect{0, 0, 796, 596}));

    SetFocus(fFrame);
    EXPECT_EQ(GetFocus(), fClient);

    // Minimizing leaves the client as it was.
    ShowWindow(fFrame, SW_MINIMIZE);
    GetClientRect(fClient, client);
    EXPECT_EQ(client, (TQRRect{0, 0, 796, 596}));
}

TEST_F(QRShimMDITest, DocumentsAreChildrenOfTheClientWithTheirFrame)
{
    ShowWindow(fFrame, SW_SHOW);
    HWND first = Document("one", WS_DISABLED);
    HWND second = Document("two");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetParent(first), fClient);
    EXPECT_EQ(GetWindowLongPtr(first, GWL_ID), 30000);
    EXPECT_EQ(GetWindowLongPtr(second, GWL_ID), 30001);
    uint32 style = uint32(GetWindowLongPtr(first, GWL_STYLE));
    uint32 frame = WS_CHILD | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_DISABLED;
    EXPECT_EQ(style & frame, frame);
    TQRRect client;
    GetClientRect(first, client);
    EXPECT_EQ(client, (TQRRect{0, 0, 192, 123}));
    // Neither document became active by being created.
    EXPECT_EQ(Active(), nullptr);

    // Activation tells the one losing and the one gaining.
    SendMessage(fClient, WM_MDIACTIVATE, WPARAM(first), 0);
    EXPECT_EQ(Active(), first);
    Log().clear();
    SendMessage(fClient, WM_MDIACTIVATE, WPARAM(second), 0);
    EXPECT_EQ(Active(), second);
    EXPECT_EQ(Messages({WM_NCACTIVATE, WM_MDIACTIVATE}, first), (std::vector<UINT>{WM_NCACTIVATE, WM_MDIACTIVATE}));
    EXPECT_EQ(Messages({WM_NCACTIVATE, WM_MDIACTIVATE}, second), (std::vector<UINT>{WM_NCACTIVATE, WM_MDIACTIVATE}));
    // The activated document has also moved to the front of the client's children.
    EXPECT_EQ(GetChildAt(fClient, 0), second);

    // A document's child activation makes it the active one.
    SendMessage(first, WM_CHILDACTIVATE, 0, 0);
    EXPECT_EQ(Active(), first);

    // Starts at -1 so that the 0 below shows the client wrote it.
    int32 maximized = -1;
    EXPECT_EQ(Active(&maximized), first);
    EXPECT_EQ(maximized, 0);
    ShowWindow(first, SW_SHOWMAXIMIZED);
    EXPECT_EQ(Active(&maximized), first);
    EXPECT_EQ(maximized, 1);
    TQRRect rect;
    GetWindowRect(first, rect);
    TQRRect clientRect;
    GetWindowRect(fClient, clientRect);
    EXPECT_EQ(rect, (TQRRect{clientRect.left + 2, clientRect.top + 2, clientRect.right - 2, clientRect.bottom - 2}));

    // The maximized document follows the client's size.
    MoveWindow(fFrame, 0, 0, 408, 327, true);
    GetWindowRect(fClient, clientRect);
    GetWindowRect(first, rect);
    EXPECT_EQ(rect.Width(), clientRect.Width() - 4);
    EXPECT_EQ(rect.Height(), clientRect.Height() - 4);

    SendMessage(fClient, WM_MDIDESTROY, WPARAM(first), 0);
    EXPECT_FALSE(IsWindow(first));
    // second still exists but is not made active in its place.
    EXPECT_EQ(Active(), nullptr);
    // Not a child of this client: nothing happens.
    HWND stranger = TopLevel({0, 0, 10, 10});
    SendMessage(fClient, WM_MDIDESTROY, WPARAM(stranger), 0);
    SendMessage(fClient, WM_MDIACTIVATE, WPARAM(stranger), 0);
    EXPECT_TRUE(IsWindow(stranger));
    EXPECT_EQ(Active(), nullptr);
}

TEST_F(QRShimMDITest, RedrawComingBackOnRepaintsTheClient)
{
    ShowWindow(fFrame, SW_SHOW);
    // Paints what showing the frame left invalid, as otherwise the update region would not be
    // empty at the first check.
    Settle();
    SendMessage(fClient, WM_SETREDRAW, 0, 0);
    EXPECT_FALSE(GetUpdateRect(fClient, nullptr));
    SendMessage(fClient, WM_SETREDRAW, 1, 0);
    EXPECT_TRUE(GetUpdateRect(fClient, nullptr));
}

} // namespace
