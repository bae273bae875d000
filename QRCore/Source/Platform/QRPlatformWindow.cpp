/*
 * Wraps one native window, made from a TQRWindowInfo record or taken over from an existing handle,
 * behind a base class of default operations. CreateNative looks up the kind in a table, makes the
 * window and takes a device context; DestroyNative undoes this, and ApplySpec runs both when a
 * change can't be made in place. Drawing goes through a software port on the window's own pixels,
 * made at the first CopyPort and dropped before the window. Objects with a native window sit in
 * the global QRWindowList, which QRFindPlatformWindow searches by handle.
 */
#include "QRPlatformWindow.h"

#include "QRCountedPtrHelper.h"
#include "QRException.h"
#include "QRFrameWindow.h"
#include "QROffscreen.h"
#include "QRRegion.h"
#include "QRShimDC.h"
#include "QRShimInput.h"
#include "QRShimMDI.h"
#include "QRShimMenu.h"
#include "QRShimMessages.h"
#include "QRShimPaint.h"
#include "QRShimPlacement.h"
#include "QRShimSystem.h"
#include "QRShimWindow.h"
#include "QRSoftPort.h"

#include <new>

using namespace QRShim;

TQRArray<TQRPlatformWindow*>* QRWindowList = nullptr;

namespace {

// The native window of each kind that has one. A document's style is what WM_MDICREATE makes
// of WS_DISABLED.
struct TKindSpec {
    // The key that SpecOf compares with a record's windowType.
    int32 kind;
    uint32 exStyle;
    const char* className;
    // Has to describe the window as it will really be, because CreateNative works out the frame
    // insets from it before a window exists.
    uint32 style;
    bool titled;
};
constexpr TKindSpec kKindSpecs[] = {
    {kQRWindowKindFloating, WS_EX_TOOLWINDOW, kQRFloatingPaletteClass, 0x84CC1200, true},
    {kQRWindowKindDialog, WS_EX_DLGMODALFRAME, kQRDialogWindowClass, 0x80C80000, true},
    {kQRWindowKindDocument, 0, kQRDocumentWindowClass,
     WS_DISABLED | WS_CHILD | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, true},
    {kQRWindowKindPopupMenu, WS_EX_TOPMOST, kQRMenuWindowClass, 0x80880000, false},
    {kQRWindowKindEmbedded, 0, kQREmbeddedWindowClass, 0x88000000, false},
};

// Null for a kind without a row, such as kQRWindowKindWrapped; CreateNative then fails before it
// makes anything.
const TKindSpec* SpecOf(int32 kind)
{
    for (const TKindSpec& spec : kKindSpecs)
        if (spec.kind == kind)
            return &spec;
    return nullptr;
}
// The system-menu commands a dialog does without.
constexpr UINT kDialogDropsCommands[] = {UINT(SC_SIZE),       UINT(SC_MINIMIZE), UINT(SC_MAXIMIZE), UINT(SC_NEXTWINDOW),
                                         UINT(SC_PREVWINDOW), UINT(SC_RESTORE),  UINT(SC_TASKLIST)};
constexpr int32 kTitleBuffer = 1024;
constexpr uint32 kErrorInvalidWindowHandle = 1400;

// The record a wrapped window starts from.
TQRWindowInfo WrappedRecord()
{
    TQRWindowInfo info;
    info.windowType = kQRWindowKindFloating;
    return info;
}

// A separator goes when the item below it is one too, or when it is last.
void CleanSeparators(HMENU menu)
{
    // Walks from the bottom up, so a deletion moves only items already seen. Move, separator,
    // separator, Close, separator: the last goes because it ends the menu, the upper of the pair
    // goes because a separator follows it, and Move, separator, Close remain.
    for (int32 i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
        if (!(GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_SEPARATOR))
            continue;
        // Read again on each turn, since an earlier turn may have deleted an item.
        int32 count = GetMenuItemCount(menu);
        bool last = i == count - 1;
        bool beforeSeparator = !last && (GetMenuState(menu, UINT(i + 1), MF_BYPOSITION) & MF_SEPARATOR);
        if (last || beforeSeparator)
            DeleteMenu(menu, UINT(i), MF_BYPOSITION);
    }
}

// The owner of a dialog: another of the program's dialogs, palettes or menus when one is
// active, else the frame.
HWND DialogOwner()
{
    HWND active = GetActiveWindow();
    // Windows of this program are told by their window procedure, so an active window with another
    // procedure doesn't become the owner.
    if (active && reinterpret_cast<WNDPROC>(GetWindowLongPtr(active, GWL_WNDPROC)) == QRDefaultWindowProc)
        return active;
    return QRFrameWindow;
}

// Corner by corner.
void ConvertCorners(HWND hwnd, TQRRect& rect, bool (*convert)(HWND, TQRPoint&))
{
    // Both corners are copied out first and the rectangle is written back only after both calls.
    TQRPoint topLeft = {rect.left, rect.top}, bottomRight = {rect.right, rect.bottom};
    convert(hwnd, topLeft);
    convert(hwnd, bottomRight);
    rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// The window's own pixels as the target of its software port. They live as long as the
// window; the port goes before the window does.
class TWindowOffscreen final : public TQROffscreenBase {
public:
    TWindowOffscreen(HWND window, HDC dc, const TQRPixelMap& pixels) : fWindow(window)
    {
        fBits = pixels.data;
        fRowBytes = pixels.rowBytes;
        fWidth = pixels.width;
        fHeight = pixels.height;
        fDepth = 32;
        fBytesPerPixel = 4;
        fTopDown = true;
        fFormat = pixels.format;
        // The context adds its viewport origin; the port takes it off.
        TQRPoint viewport = {0, 0};
        // The origin is stored negated to cancel the context's own offset: a viewport origin of
        // (3, 20) gives fOriginX -3 and fOriginY -20.
        GetViewportOrgEx(dc, &viewport);
        fOriginX = -viewport.x;
        fOriginY = -viewport.y;
        fDC = dc;
        fCreated = true;
        RefreshPixelMap();
    }

    // What lies beyond the client area is never shown.
    bool GetBounds(TQRRect& bounds) override
    {
        bounds = kQRZeroRect;
        return GetClientRect(fWindow, bounds);
    }
    HDC GetDC() override { return fDC; }
    // Copies out of the window: what an icon with transparent pixels is drawn over.
    bool DrawToDC(HDC dc, const TQRRect& d, const TQRRect& s) override
    {
        // Copies without scaling: rectangles of different size give false and nothing is drawn.
        return d.IsSameSize(s) && BitBlt(dc, d.left, d.top, d.Width(), d.Height(), fDC, s.left, s.top, SRCCOPY);
    }

private:
    HWND fWindow;
};

class TWindowPort final : public TQRSoftPort {
public:
    TWindowPort(TQROffscreenBase& target, HWND window) : TQRSoftPort(target), fWindow(window) {}

    // The flush service is optional; without one this does nothing. The argument makes no
    // difference.
    void Flush(bool) override
    {
        if (WindowServices().flush)
            WindowServices().flush(fWindow);
    }

private:
    HWND fWindow;
};

// Turns a content rectangle into the outer window rectangle. Content {100, 100, 300, 200} with
// insets {4, 23, 4, 4} gives {96, 77, 304, 204}. GetBounds does the reverse.
TQRRect Widened(const TQRRect& content, const TQRRect& insets)
{
    return {content.left - insets.left, content.top - insets.top, content.right + insets.right,
            content.bottom + insets.bottom};
}

} // namespace

// Keeps its own copy of the record, so later changes to the caller's record reach the window only
// through ApplySpec.
TQRPlatformWindowBase::TQRPlatformWindowBase(const TQRWindowInfo& info) : fInfo(info) {}

TQRPlatformWindowBase::~TQRPlatformWindowBase() = default;

// The methods here that end in QRAbstractCall hold no behaviour of their own: a subclass has to
// override those it lets callers use.
void TQRPlatformWindowBase::InvalidateRect(const TQRRect&)
{
    QRAbstractCall();
}

void TQRPlatformWindowBase::ValidateRect(const TQRRect&)
{
    QRAbstractCall();
}

void TQRPlatformWindowBase::Show(bool, bool)
{
    QRAbstractCall();
}

void TQRPlatformWindowBase::GetContentRect(TQRRect&)
{
    QRAbstractCall();
}

void TQRPlatformWindowBase::GetBounds(TQRRect&)
{
    QRAbstractCall();
}

int32 TQRPlatformWindowBase::SetBounds(const TQRRect&)
{
    QRAbstractCall();
    return 0;
}

void TQRPlatformWindowBase::SetTitle(const TQRString&)
{
    QRAbstractCall();
}

void TQRPlatformWindowBase::GetTitle(TQRString&)
{
    QRAbstractCall();
}

bool TQRPlatformWindowBase::IsVisible()
{
    QRAbstractCall();
    return false;
}

HWND TQRPlatformWindowBase::GetHandle() const
{
    QRAbstractCall();
    return nullptr;
}

void TQRPlatformWindowBase::BringToFront()
{
    QRAbstractCall();
}

void* TQRPlatformWindowBase::GetClient()
{
    return fClient;
}

void TQRPlatformWindowBase::SetClient(void* client)
{
    fClient = client;
}

// False means that nothing was sent, because there is no window or no flushArea service. True says
// only that the service was called.
bool TQRPlatformWindowBase::PresentArea(const TQRRect& area)
{
    const HWND window = GetHandle();
    if (!window || !WindowServices().flushArea)
        return false;
    WindowServices().flushArea(window, area);
    return true;
}

bool TQRPlatformWindowBase::NeedsUpdate()
{
    QRAbstractCall();
    return false;
}

void TQRPlatformWindowBase::BeginUpdate(TQRRect&)
{
    QRAbstractCall();
}

void TQRPlatformWindowBase::EndUpdate()
{
    QRAbstractCall();
}

void TQRPlatformWindowBase::DrawGrowPattern(const TQRRect&)
{
    QRAbstractCall();
}

void TQRPlatformWindowBase::ScreenToLocalRect(TQRRect&)
{
    QRAbstractCall();
}

void TQRPlatformWindowBase::ScreenToLocalPoint(TQRPoint&)
{
    QRAbstractCall();
}

void TQRPlatformWindowBase::LocalToScreenRect(TQRRect&)
{
    QRAbstractCall();
}

void TQRPlatformWindowBase::LocalToScreenPoint(TQRPoint&)
{
    QRAbstractCall();
}

void TQRPlatformWindowBase::GetBackColor(TQRRGB48& out)
{
    out = {0xFFFF, 0xFFFF, 0xFFFF};
}

void TQRPlatformWindowBase::GetOffsets(int32& a, int32& b)
{
    a = 0;
    b = 0;
}

TQRPlatformWindowBase* TQRPlatformWindowBase::GetSelf()
{
    return this;
}

void TQRPlatformWindowBase::CopyPort(TQRPortPtr&)
{
    QRAbstractCall();
}

void TQRPlatformWindowBase::SetSizeState(int32 state)
{
    fInfo.sizeState = state;
}

void TQRPlatformWindowBase::ApplySpec(const TQRWindowInfo&)
{
    QRAbstractCall();
}

int32 TQRPlatformWindowBase::GetSizeState()
{
    return fInfo.sizeState;
}


TQRPlatformWindow::TQRPlatformWindow(const TQRWindowInfo& info) : TQRPlatformWindowBase(info)
{
    // The classes have to be registered before CreateNative names one of them.
    QRRegisterWindowClasses();
    // A failed creation leaves an object that isn't in the window list and is never shown, so
    // callers have to check GetHandle as well as the pointer.
    if (!CreateNative())
        return;
    QRAddToWindowList(this);
    if (fInfo.initiallyVisible)
        Show(true, true);
}

// Takes the handle over for good: DestroyNative later destroys the wrapped window, although it was
// made elsewhere.
TQRPlatformWindow::TQRPlatformWindow(HWND foreign) : TQRPlatformWindowBase(WrappedRecord())
{
    QRRegisterWindowClasses();
    fForeign = true;
    fHandle = foreign;
    // This is the outer rectangle with the frame, unlike the content bounds that a record holds
    // for the other constructor.
    GetWindowRect(foreign, fInfo.bounds);
    fInfo.resizable = 1;
    fInfo.initiallyVisible = 1;
    fInfo.windowType = kQRWindowKindWrapped;
    TakeDeviceContext();
    fCreated = true;
    QRAddToWindowList(this);
    Show(true, true);
}

TQRPlatformWindow::~TQRPlatformWindow()
{
    // Leaves the list first, so that messages sent while the native window is destroyed can't find
    // this object through QRFindPlatformWindow.
    QRRemoveFromWindowList(this);
    DestroyNative();
}

// Returns true only once the handle, the device context and fCreated are all set. It neither shows
// the window nor touches the window list; the constructor and ApplySpec do that.
bool TQRPlatformWindow::CreateNative()
{
    const TKindSpec* spec = SpecOf(fInfo.windowType);
    if (!spec)
        return false;
    uint32 exStyle = spec->exStyle;
    uint32 style = spec->style;
    const char* className = spec->className;
    // Menus and embedded windows show no title.
    const char* title = spec->titled ? fInfo.title.Buffer() : " ";
    HWND owner = fInfo.windowType == kQRWindowKindDialog ? DialogOwner() : QRFrameWindow;
    // The frame of the window's own style, so that GetBounds gives back what was asked.
    TQRRect rect = Widened(fInfo.bounds, QRShimFrameInsets(style, exStyle));
    // Stays set throughout the native creation. No path returns before it is cleared below, and a
    // new early return would have to clear it too.
    fMoving = true;
    if (fInfo.windowType == kQRWindowKindDocument) {
        // A document lives inside the frame's MDI client, so a missing frame is made first. If
        // there is still no client, no window is made.
        if (!QRFrameWindow)
            QRCreateFrameWindow(TQRHeapString(""), false);
        // The frame's first child is taken to be the MDI client, here and in DestroyNative.
        HWND client = QRFrameWindow ? GetWindow(QRFrameWindow, GW_CHILD) : nullptr;
        if (client) {
            // Drawing in the client is held back so that the new child doesn't flash up before it
            // is hidden. The matching call below runs even when creation fails, or the client
            // would stay frozen.
            SendMessage(client, WM_SETREDRAW, 0, 0);
            int32 maximized = 0;
            // The message writes into maximized whether the active document is maximized. A new
            // document follows it, or its own record; as the window is hidden for now, the wish
            // waits in fOpenMaximized for Show.
            SendMessage(client, WM_MDIGETACTIVE, 0, LPARAM(&maximized));
            fOpenMaximized = maximized || fInfo.sizeState == kQRSizeMaximized;
            MDICREATESTRUCT create = {className, title, QRInstanceHandle, rect.left, rect.top,
                                      rect.Width(), rect.Height(), WS_DISABLED, 0};
            fHandle = reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, LPARAM(&create)));
            if (fHandle)
                ShowWindow(fHandle, SW_HIDE);
            SendMessage(client, WM_SETREDRAW, 1, 0);
        }
    } else {
        fHandle = CreateWindowEx(exStyle, className, title, style, rect.left, rect.top, rect.Width(), rect.Height(),
                                 owner, nullptr, QRInstanceHandle, nullptr);
        if (fHandle && fInfo.windowType == kQRWindowKindDialog) {
            // With false, GetSystemMenu gives this window a copy of the menu that it may change,
            // so other windows keep their commands.
            HMENU menu = GetSystemMenu(fHandle, false);
            for (UINT command : kDialogDropsCommands)
                DeleteMenu(menu, command, MF_BYCOMMAND);
            // Deleting the commands can leave separators side by side or at the end.
            CleanSeparators(menu);
        }
    }
    fMoving = false;
    if (!fHandle)
        return false;
    TakeDeviceContext();
    fCreated = true;
    return true;
}

void TQRPlatformWindow::TakeDeviceContext()
{
    // Held until DestroyNative, as the port, the colours and the viewport origin all rely on this
    // one context.
    fDeviceContext = GetDC(fHandle);
    SetBkMode(fDeviceContext, TRANSPARENT);
}

// Runs port, device context, window, in that order. Clearing fHandle makes a second call harmless,
// as when the destructor follows an ApplySpec that failed to make a new window.
void TQRPlatformWindow::DestroyNative()
{
    // The port draws on the window's pixels: it goes first, so that a window made again gets a
    // port of its own.
    fPort = nullptr;
    if (!fHandle)
        return;
    ReleaseDC(fHandle, fDeviceContext);
    fDeviceContext = nullptr;
    HWND client = QRFrameWindow ? GetWindow(QRFrameWindow, GW_CHILD) : nullptr;
    // An MDI child has to be closed through its client, which keeps its own record of children.
    // Wrapped windows, other kinds and documents whose client is gone are destroyed directly.
    if (fForeign || fInfo.windowType != kQRWindowKindDocument || !client)
        DestroyWindow(fHandle);
    else
        SendMessage(client, WM_MDIDESTROY, WPARAM(fHandle), 0);
    fHandle = nullptr;
    fCreated = false;
}

// Asks the live window for its frame widths, so they fit its present state. Without a window
// rectangle the insets are zero.
TQRRect TQRPlatformWindow::Insets() const
{
    TQRRect window;
    if (!GetWindowRect(fHandle, window))
        return kQRZeroRect;
    NCCALCSIZE_PARAMS params = {};
    params.rgrc[0] = window;
    // With a zero wParam the message takes a plain rectangle, which is the first member of params.
    // The window rectangle goes in and the client rectangle comes back: {100, 100, 308, 327}
    // turned into {104, 123, 304, 323} means insets {4, 23, 4, 4}.
    SendMessage(fHandle, WM_NCCALCSIZE, 0, LPARAM(&params));
    const TQRRect& client = params.rgrc[0];
    return {client.left - window.left, client.top - window.top, window.right - client.right,
            window.bottom - client.bottom};
}

// Adds the viewport origin, because the update calls count from the client's corner while callers
// count from that origin. With an origin of (0, 20), {0, 0, 10, 10} becomes {0, 20, 10, 30}.
TQRRect TQRPlatformWindow::OnDevice(const TQRRect& rect) const
{
    TQRPoint origin = {0, 0};
    GetViewportOrgEx(fDeviceContext, &origin);
    TQRRect moved = rect;
    moved.Offset(origin.x, origin.y);
    return moved;
}

void TQRPlatformWindow::InvalidateRect(const TQRRect& rect)
{
    TQRRect moved = OnDevice(rect);
    QRShim::InvalidateRect(fHandle, &moved, false);
}

void TQRPlatformWindow::ValidateRect(const TQRRect& rect)
{
    TQRRect moved = OnDevice(rect);
    QRShim::ValidateRect(fHandle, &moved);
}

// Enables the window before showing it and disables it after hiding it. Only a window that isn't
// floating takes the activating path; a floating one is shown without activation even when
// activate is true.
void TQRPlatformWindow::Show(bool show, bool activate)
{
    if (!fHandle)
        return;
    if (activate && !fInfo.floating) {
        if (show) {
            EnableWindow(fHandle, true);
            // Used when sizeState is none of the three values below.
            int32 command = SW_SHOWNORMAL;
            switch (fInfo.sizeState) {
            case kQRSizeNormal: command = SW_SHOW; break;
            case kQRSizeMaximized: command = SW_SHOWMAXIMIZED; break;
            case kQRSizeMinimized: command = SW_SHOWMINIMIZED; break;
            }
            ShowWindow(fHandle, fOpenMaximized ? SW_SHOWMAXIMIZED : command);
            // Counts for the first showing only; later ones follow sizeState.
            fOpenMaximized = false;
            // The parent of a document is the MDI client, which has to be told which child is now
            // active.
            if (fInfo.windowType == kQRWindowKindDocument)
                SendMessage(GetParent(fHandle), WM_MDIACTIVATE, WPARAM(fHandle), 0);
            SendMessage(fHandle, WM_NCACTIVATE, 1, 0);
            SendMessage(fHandle, WM_CHILDACTIVATE, 0, 0);
        } else {
            if (fInfo.sizeState == kQRSizeMinimized)
                GetBounds(fInfo.bounds);
            ShowWindow(fHandle, SW_HIDE);
            SendMessage(fHandle, WM_NCACTIVATE, 0, 0);
            EnableWindow(fHandle, false);
        }
        return;
    }
    if (show) {
        EnableWindow(fHandle, true);
        ShowWindow(fHandle, SW_SHOWNA);
    } else {
        ShowWindow(fHandle, SW_HIDE);
        EnableWindow(fHandle, false);
    }
}

void TQRPlatformWindow::GetContentRect(TQRRect& out)
{
    out = kQRZeroRect;
    GetClientRect(fHandle, out);
}

// Gives the content rectangle of the restored position, even while the window is minimized or
// maximized. If the placement can't be read, out keeps its old value.
void TQRPlatformWindow::GetBounds(TQRRect& out)
{
    WINDOWPLACEMENT placement;
    if (!GetWindowPlacement(fHandle, placement))
        return;
    TQRRect insets = Insets();
    const TQRRect& r = placement.rcNormalPosition;
    out = {r.left + insets.left, r.top + insets.top, r.right - insets.right, r.bottom - insets.bottom};
}

// Takes content coordinates and returns 1 on success, otherwise the code made from
// kErrorInvalidWindowHandle. The move itself asks for no repaint.
int32 TQRPlatformWindow::SetBounds(const TQRRect& content)
{
    TQRRect rect = Widened(content, Insets());
    fMoving = true;
    bool moved = MoveWindow(fHandle, rect.left, rect.top, rect.Width(), rect.Height(), false);
    fMoving = false;
    return moved ? 1 : QRWin32ErrorToCode(kErrorInvalidWindowHandle);
}

void TQRPlatformWindow::SetTitle(const TQRString& title)
{
    SetWindowText(fHandle, title.Buffer());
}

void TQRPlatformWindow::GetTitle(TQRString& out)
{
    // A longer title is cut to fit, with one byte of the buffer going to the terminator.
    char buffer[kTitleBuffer];
    int32 n = GetWindowText(fHandle, buffer, kTitleBuffer);
    out.AssignBytes(buffer, n);
}

bool TQRPlatformWindow::IsVisible()
{
    return IsWindowVisible(fHandle);
}

HWND TQRPlatformWindow::GetHandle() const
{
    return fHandle;
}

void TQRPlatformWindow::BringToFront()
{
    BringWindowToTop(fHandle);
    Show(true, true);
}

bool TQRPlatformWindow::NeedsUpdate()
{
    return GetUpdateRect(fHandle, nullptr);
}

void TQRPlatformWindow::ScreenToLocalRect(TQRRect& rect)
{
    ConvertCorners(fHandle, rect, ScreenToClient);
}

void TQRPlatformWindow::ScreenToLocalPoint(TQRPoint& point)
{
    ScreenToClient(fHandle, point);
}

void TQRPlatformWindow::LocalToScreenRect(TQRRect& rect)
{
    ConvertCorners(fHandle, rect, ClientToScreen);
}

void TQRPlatformWindow::LocalToScreenPoint(TQRPoint& point)
{
    ClientToScreen(fHandle, point);
}

// Has to be paired with EndUpdate, which ends the paint held in fPaint and lifts the clip. What
// comes back is the box around the update region; the port is clipped to the region itself.
void TQRPlatformWindow::BeginUpdate(TQRRect& out)
{
    TQRPortPtr port;
    CopyPort(port);
    // The window's pixels start at its client's corner: the update region is in the port's
    // device coordinates as it stands.
    TQRRegion region;
    // Has to come before BeginPaint, which empties the update region.
    GetUpdateRgn(fHandle, region);
    if (port)
        port->SetClipRegion(&region);
    BeginPaint(fHandle, fPaint);
    region.GetBounds(out);
}

void TQRPlatformWindow::EndUpdate()
{
    // Uses fPort directly, so that ending an update never makes a port.
    if (fPort)
        fPort->SetClipRegion(nullptr);
    EndPaint(fHandle, fPaint);
    SelectClipRgn(fDeviceContext, nullptr);
}

void TQRPlatformWindow::DrawGrowPattern(const TQRRect& rect)
{
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(fDeviceContext, &rect, face);
    DeleteObject(face);
    const HPEN pens[] = {CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)),
                         CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)),
                         CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE))};
    // Selecting the first pen is how the context's own pen is obtained, to be put back before the
    // pens are deleted; a selected pen must not be deleted.
    HGDIOBJ previous = SelectObject(fDeviceContext, pens[0]);
    for (int32 n = 0; rect.top + n < rect.bottom && rect.left + n < rect.right; ++n) {
        SelectObject(fDeviceContext, pens[n % 3]);
        MoveToEx(fDeviceContext, rect.right - 1, rect.top + n, nullptr);
        LineTo(fDeviceContext, rect.left + n, rect.bottom - 1);
    }
    SelectObject(fDeviceContext, previous);
    for (HPEN pen : pens)
        DeleteObject(pen);
}

void TQRPlatformWindow::GetBackColor(TQRRGB48& out)
{
    COLORREF color = GetBkColor(fDeviceContext);
    // Widens 8-bit channels to 16 bits by shifting: 0xC0 becomes 0xC000.
    out = {uint16(GetRValue(color) << 8), uint16(GetGValue(color) << 8), uint16(GetBValue(color) << 8)};
}

// Makes the port on first use and hands out the same one until DestroyNative drops it. Without a
// device context or a surface behind it, out becomes null unless a port already exists.
void TQRPlatformWindow::CopyPort(TQRPortPtr& out)
{
    const TQRPixelMap* pixels = fDeviceContext ? SurfaceOf(fDeviceContext) : nullptr;
    if (!fPort && pixels) {
        TQRCountedPtr<TQROffscreenBase> offscreen;
        QRNewCounted<TWindowOffscreen>(offscreen, fHandle, fDeviceContext, *pixels);
        QRNewCounted<TWindowPort>(fPort, *offscreen.Get(), fHandle);
    }
    out = fPort;
}

void TQRPlatformWindow::SetSizeState(int32) {}

int32 TQRPlatformWindow::GetSizeState()
{
    return kQRSizeNormal;
}

void TQRPlatformWindow::ApplySpec(const TQRWindowInfo& info)
{
    // These fields are compared because a difference in one of them leads to a new native window.
    // Title, bounds and limits can change on the existing one.
    bool same = info.windowType == fInfo.windowType && info.hasCloseBox == fInfo.hasCloseBox &&
                info.resizable == fInfo.resizable && info.floating == fInfo.floating &&
                info.hasZoomBox == fInfo.hasZoomBox;
    if (same) {
        if (!info.title.Equals(fInfo.title)) {
            SetTitle(info.title);
            fInfo.title = info.title;
            fInfo.baseTitle = info.baseTitle;
        }
        if (!(info.bounds == fInfo.bounds)) {
            SetBounds(info.bounds);
            fInfo.bounds = info.bounds;
        }
        fInfo.limitRect = info.limitRect;
        fInfo.sizeLimits = info.sizeLimits;
        if (info.sizeState != fInfo.sizeState)
            SetSizeState(info.sizeState);
        fInfo.growStyle = info.growStyle;
        return;
    }
    // Noted before DestroyNative clears fCreated. The list holds this object, not its handle, so
    // an entry survives the remake: it is added only if there was none, and removed if creation
    // fails.
    bool listed = fCreated;
    DestroyNative();
    fInfo = info;
    if (CreateNative()) {
        if (!listed)
            QRAddToWindowList(this);
        if (fInfo.initiallyVisible)
            Show(true, true);
    } else if (listed) {
        QRRemoveFromWindowList(this);
    }
}

// Null only when memory for the object runs out. A window that couldn't be created still gives an
// object, with no entry in the list.
TQRPlatformWindow* QRNewPlatformWindow(const TQRWindowInfo& info)
{
    return new (std::nothrow) TQRPlatformWindow(info);
}

TQRPlatformWindow* QRNewWrappedPlatformWindow(HWND foreign)
{
    return new (std::nothrow) TQRPlatformWindow(foreign);
}

// The list is made on first use and doesn't own the windows in it.
void QRAddToWindowList(TQRPlatformWindow* window)
{
    if (!QRWindowList) {
        QRWindowList = new TQRArray<TQRPlatformWindow*>;
        QRWindowList->SetGrowByPercent();
    }
    QRWindowList->Append(window);
}

void QRRemoveFromWindowList(TQRPlatformWindow* window) noexcept
{
    if (!QRWindowList)
        return;
    for (uint32 i = 0; i < QRWindowList->GetCount(); ++i)
        if ((*QRWindowList)[i] == window) {
            QRWindowList->RemoveRange(i, 1);
            // Stops at the first match, as the indexes have shifted after the removal.
            return;
        }
}

// Frees the list but not the windows. The null pointer lets windows destroyed later pass through
// QRRemoveFromWindowList without harm.
void QRFreeWindowList() noexcept
{
    delete QRWindowList;
    QRWindowList = nullptr;
}

TQRPlatformWindow* QRFindPlatformWindow(HWND handle) noexcept
{
    // A null handle is turned away because a listed window has one while ApplySpec remakes it, and
    // would match.
    if (!QRWindowList || !handle)
        return nullptr;
    for (uint32 i = 0; i < QRWindowList->GetCount(); ++i)
        if ((*QRWindowList)[i]->GetHandle() == handle)
            return (*QRWindowList)[i];
    return nullptr;
}
