#include "QRFrameWindow.h"

#include "QRPlatformEvent.h"
#include "QRPlatformWindow.h"
#include "QRRegion.h"
#include "QRRunLoop.h"
#include "QRScreenList.h"
#include "QRShimBackEnd.h"
#include "QRShimMDI.h"
#include "QRShimMenu.h"
#include "QRShimMessages.h"
#include "QRShimPlacement.h"
#include "QRShimSystem.h"
#include "QRShimWindow.h"

#include <vector>

using namespace QRShim;

HWND QRFrameWindow = nullptr;
HINSTANCE QRInstanceHandle = nullptr;
uint8 QRClassesRegistered = 0;
WNDPROC QRMDIClientOldProc = nullptr;
void* QROpenGLProbeContext = nullptr;
TQRSavedPlacement QRSavedFramePlacement;

namespace {

constexpr uint32 kFrameExStyle = WS_EX_ACCEPTFILES;
constexpr uint32 kFrameStyle = 0x02CF0010;
constexpr uint32 kMDIClientStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
// What the full-screen frame gives up for WS_POPUP.
constexpr uint32 kCaptionAndThickFrame = 0x00C40000;
const HBRUSH kButtonFaceBrush = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));

void Register(const char* name, UINT style, WNDPROC proc, int32 extra, HICON icon = nullptr)
{
    WNDCLASS wc = {};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.hInstance = QRInstanceHandle;
    wc.hIcon = icon;
    wc.hbrBackground = kButtonFaceBrush;
    wc.lpszClassName = name;
    RegisterClass(wc);
}

// Kind 29 (quit request) or 37 (menu set-up), delivered at once; answers the reply's consent.
uint8 DeliverFrameEvent(int32 kind)
{
    TQREvent event;
    event.number = kind;
    TQRQuitReply* reply = nullptr;
    if (kind == kQREventQuitRequest)
        event.ownedObject = reply = new TQRQuitReply;
    QRDeliverEvent(&event);
    return reply ? reply->allow : 0;
}

LRESULT SharedOr(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                 LRESULT (*byDefault)(HWND, UINT, WPARAM, LPARAM))
{
    LRESULT result = 0;
    if (QRDispatchWindowMessage(result, hwnd, message, wParam, lParam))
        return byDefault(hwnd, message, wParam, lParam);
    return result;
}

LRESULT FrameDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefFrameProc(hwnd, GetWindow(hwnd, GW_CHILD), message, wParam, lParam);
}

void MakeMDIClient(HWND frame)
{
    CLIENTCREATESTRUCT create = {nullptr, kQRFirstDocumentId};
    HWND client = CreateWindowEx(WS_EX_CLIENTEDGE, kQRMDIClientClass, nullptr, kMDIClientStyle, 0, 0, 0, 0, frame,
                                 reinterpret_cast<HMENU>(kQRMDIClientId), QRInstanceHandle, &create);
    if (client)
        QRMDIClientOldProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(client, GWL_WNDPROC, reinterpret_cast<intptr_t>(QRMDIClientWindowProc)));
}

} // namespace

void QRRegisterWindowClasses()
{
    if (QRClassesRegistered)
        return;
    QRShimRegisterMDIClientClass();
    WNDCLASS client = {};
    GetClassInfo(nullptr, kQRMDIClientClassName, client);
    client.style = CS_OWNDC | CS_DBLCLKS;
    client.hInstance = QRInstanceHandle;
    client.hbrBackground = kButtonFaceBrush;
    client.lpszClassName = kQRMDIClientClass;
    RegisterClass(client);
    Register(kQRDialogWindowClass, CS_OWNDC | CS_DBLCLKS, QRDefaultWindowProc, 4);
    Register(kQRFloatingPaletteClass, CS_OWNDC | CS_DBLCLKS, QRDefaultWindowProc, 12);
    Register(kQRDocumentWindowClass, CS_OWNDC | CS_DBLCLKS, QRDocumentWindowProc, 4);
    Register(kQREmbeddedWindowClass, CS_OWNDC | CS_DBLCLKS, QRDocumentWindowProc, 4);
    Register(kQRMenuWindowClass, CS_OWNDC | CS_DBLCLKS, QRDefaultWindowProc, 4);
    // The class icon is a resource of the executable, which has none here.
    Register(kQRFrameClass, CS_DBLCLKS, QRFrameWindowProc, 0);
    QRClassesRegistered = 1;
}

TQRPlatformWindow* QRCreateFrameWindow(const TQRString& title, bool fullScreen)
{
    QRRegisterWindowClasses();
    if (QRFrameWindow)
        return nullptr;
    QRFrameWindow = CreateWindowEx(kFrameExStyle, kQRFrameClass, title.Buffer(), kFrameStyle, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, QRInstanceHandle,
                                   nullptr);
    if (!QRFrameWindow)
        return nullptr;
    QRShimSetMainWindow(QRFrameWindow);
    HMENU menu = GetSystemMenu(QRFrameWindow, false);
    for (UINT command : {UINT(SC_SIZE), UINT(SC_MOVE), UINT(SC_MAXIMIZE)})
        DeleteMenu(menu, command, MF_BYCOMMAND);
    if (!fullScreen) {
        ShowWindow(QRFrameWindow, SW_SHOW);
        return nullptr;
    }
    QRSetFullScreen(true);
    HWND client = GetWindow(QRFrameWindow, GW_CHILD);
    return client ? QRNewWrappedPlatformWindow(client) : nullptr;
}

void QRSetFullScreen(bool)
{
    HWND frame = QRFrameWindow;
    if (!frame)
        return;
    TQRRect workArea = kQRZeroRect;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &workArea, 0);
    WINDOWPLACEMENT placement;
    if (GetWindowPlacement(frame, placement))
        QRSavedFramePlacement = {placement.rcNormalPosition, placement.showCmd};

    ShowWindow(frame, SW_HIDE);
    uint32 style = uint32(GetWindowLongPtr(frame, GWL_STYLE));
    SetWindowLongPtr(frame, GWL_STYLE, intptr_t((style & ~kCaptionAndThickFrame) | WS_POPUP));
    if (HWND client = GetWindow(frame, GW_CHILD))
        SetWindowLongPtr(client, GWL_EXSTYLE, intptr_t(uint32(GetWindowLongPtr(client, GWL_EXSTYLE)) & ~WS_EX_CLIENTEDGE));

    TQRArray<TQRRect> screens;
    QRGetScreenRects(screens, true);
    TQRRect bounds;
    TQRRegion region;
    bool shaped = QRFullScreenPlacement(screens, workArea, bounds, region);
    SetWindowPos(frame, nullptr, bounds.left, bounds.top, bounds.Width(), bounds.Height(), SWP_NOZORDER);
    if (shaped)
        SetWindowRgn(frame, &region, true);
    ShowWindow(frame, SW_SHOW);
}

LRESULT QRFrameWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // Both the marker and the real frame get a client. The graphics-context probe that
        // followed here has nothing to probe.
        MakeMDIClient(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_ACTIVATE:
        QRSyncPaletteActivation(LOWORD(wParam) != WA_INACTIVE);
        break;
    case WM_CLOSE:
        DeliverFrameEvent(kQREventQuitRequest);
        return 0;
    case WM_QUERYENDSESSION:
        return DeliverFrameEvent(kQREventQuitRequest);
    case WM_SETCURSOR:
        return 1;
    case WM_INITMENU:
        DeliverFrameEvent(kQREventMenuSetup);
        return 0;
    case WM_APP:
        // A later instance's request, at the marker: it acts on the real frame.
        QRRestoreFrameWindow();
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_RESTORE)
            QRRestoreFrameWindow();
        break;
    }
    return SharedOr(hwnd, message, wParam, lParam, FrameDefault);
}

LRESULT QRMDIClientWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!QRDispatchWindowMessage(result, hwnd, message, wParam, lParam) || !QRMDIClientOldProc)
        return result;
    return CallWindowProc(QRMDIClientOldProc, hwnd, message, wParam, lParam);
}

LRESULT QRDocumentWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SharedOr(hwnd, message, wParam, lParam, DefMDIChildProc);
}

LRESULT QRDefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SharedOr(hwnd, message, wParam, lParam, DefWindowProc);
}

bool QRDispatchWindowMessage(LRESULT& result, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    result = 0;
    switch (message) {
    case WM_ERASEBKGND:
    case WM_GETMINMAXINFO:
        return false;
    case WM_NCCALCSIZE:
    case WM_MDIDESTROY:
        return true;
    }
    uint32 position = GetMessagePos();
    MSG record = {hwnd, message, wParam, lParam, QRLastMessageTime,
                  {GET_X_LPARAM(LPARAM(position)), GET_Y_LPARAM(LPARAM(position))}};
    TQRPlatformEvent event(record);
    bool passOn = event.defaultProcessing != 0;
    QRDeliverEvent(&event);
    result = event.result;
    return passOn;
}

void QRSyncPaletteActivation(bool active)
{
    if (!QRWindowList)
        return;
    // A palette may go away while it hears the news.
    std::vector<HWND> palettes;
    for (uint32 i = 0; i < QRWindowList->GetCount(); ++i)
        if ((*QRWindowList)[i]->GetKind() == kQRWindowKindFloating)
            palettes.push_back((*QRWindowList)[i]->GetHandle());
    for (HWND palette : palettes)
        SendMessage(palette, WM_NCACTIVATE, active ? 1 : 0, 0);
}

void QRMinimizeFrameWindow()
{
    if (QRFrameWindow)
        ShowWindow(QRFrameWindow, SW_MINIMIZE);
}

void QRRestoreFrameWindow()
{
    if (QRFrameWindow && IsWindow(QRFrameWindow))
        ShowWindow(QRFrameWindow, SW_RESTORE);
}

int32 QRMessageBox(const char* text)
{
    MessageBox(nullptr, text, MB_TASKMODAL | MB_ICONERROR);
    return 0;
}

void QRDeliverEvent(TQRMessage* event)
{
    if (QREventCallback.callback)
        QREventCallback.callback(event, QREventCallback.userData);
}
