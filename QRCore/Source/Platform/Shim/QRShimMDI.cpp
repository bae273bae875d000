/*
 * Runs a multiple-document client window and the default handling of its frame and children. The
 * client's state hangs on its window slot, and MDIClientProc turns the WM_MDI messages into
 * Create, Destroy, Activate and ActiveChild. Sizes flow downward: DefFrameProc stretches the
 * client over the frame, and the client then refits its maximized documents. Activation also flows
 * upward: a child's WM_CHILDACTIVATE becomes a WM_MDIACTIVATE to the client, which then tells the
 * old and the new document.
 */
#include "QRShimMDI.h"

#include "QRShimInput.h"
#include "QRShimMessages.h"
#include "QRShimPaint.h"
#include "QRShimSystem.h"
#include "QRShimWindow.h"

namespace QRShim {

namespace {

// Kept in the client's window extra slot 0 from WM_CREATE to WM_DESTROY.
struct TMDIClient {
    UINT nextId = 0;
    // May name a window that is already gone, so read it through ActiveChild, which clears a stale
    // handle.
    HWND active = nullptr;
    bool redraw = true;
};

constexpr uint32 kMDIChildStyle = WS_CHILD | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Null once WM_DESTROY has cleared the slot, which is why the helpers test the result before use.
TMDIClient* ClientOf(HWND hwnd)
{
    return reinterpret_cast<TMDIClient*>(GetWindowLongPtr(hwnd, 0));
}

HWND ActiveChild(HWND hwnd)
{
    TMDIClient* client = ClientOf(hwnd);
    if (!client)
        return nullptr;
    if (client->active && !IsWindow(client->active))
        client->active = nullptr;
    return client->active;
}

void Activate(HWND hwnd, HWND child)
{
    TMDIClient* client = ClientOf(hwnd);
    if (!client || GetParent(child) != hwnd)
        return;
    HWND old = ActiveChild(hwnd);
    if (old == child)
        return;
    // Set before any message goes out: if a handler asks to activate the same child again, that
    // call finds old equal to child and returns instead of recursing.
    client->active = child;
    if (old) {
        SendMessage(old, WM_NCACTIVATE, 0, 0);
        SendMessage(old, WM_MDIACTIVATE, WPARAM(old), LPARAM(child));
    }
    BringWindowToTop(child);
    SendMessage(child, WM_NCACTIVATE, 1, 0);
    SendMessage(child, WM_MDIACTIVATE, WPARAM(old), LPARAM(child));
    // Focus follows only from the client or the old document itself; if another window holds it,
    // activation leaves it there.
    if (HWND focus = GetFocus(); focus == hwnd || (old && focus == old))
        SetFocus(child);
}

HWND Create(HWND hwnd, const MDICREATESTRUCT* create)
{
    TMDIClient* client = ClientOf(hwnd);
    if (!client || !create)
        return nullptr;
    // Ids count up from idFirstChild: with 100, the first two documents get 100 and 101. A failed
    // creation still uses up its id.
    UINT id = client->nextId++;
    return CreateWindowEx(0, create->szClass, create->szTitle, create->style | kMDIChildStyle, create->x, create->y,
                          create->cx, create->cy, hwnd, reinterpret_cast<HMENU>(uintptr_t(id)), create->hOwner,
                          reinterpret_cast<void*>(create->lParam));
}

void Destroy(HWND hwnd, HWND child)
{
    TMDIClient* client = ClientOf(hwnd);
    if (!client || GetParent(child) != hwnd)
        return;
    // Cleared first, so that a WM_MDIGETACTIVE sent during the destruction does not answer the
    // dying window.
    if (client->active == child)
        client->active = nullptr;
    DestroyWindow(child);
}

// A maximized document follows its client's size.
void FitMaximized(HWND hwnd)
{
    for (uint32 i = 0; HWND child = GetChildAt(hwnd, i); ++i)
        if (IsZoomed(child) && !IsIconic(child)) {
            TQRRect area;
            GetClientRect(hwnd, area);
            MoveWindow(child, area.left, area.top, area.Width(), area.Height(), true);
        }
}

LRESULT MDIClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        const auto* params = create ? static_cast<const CLIENTCREATESTRUCT*>(create->lpCreateParams) : nullptr;
        auto* client = new TMDIClient;
        client->nextId = params ? params->idFirstChild : 0;
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<intptr_t>(client));
        return 0;
    }
    case WM_DESTROY:
        delete ClientOf(hwnd);
        // Zeroed after the delete, so that a later message finds no client rather than a freed
        // one.
        SetWindowLongPtr(hwnd, 0, 0);
        return 0;
    case WM_SIZE:
        FitMaximized(hwnd);
        return 0;
    case WM_MDICREATE:
        return LRESULT(Create(hwnd, reinterpret_cast<const MDICREATESTRUCT*>(lParam)));
    case WM_MDIDESTROY:
        Destroy(hwnd, reinterpret_cast<HWND>(wParam));
        return 0;
    // To the client, wParam names the child to activate; the same message sent on to a child
    // carries the old window in wParam and the new one in lParam.
    case WM_MDIACTIVATE:
        Activate(hwnd, reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_MDIGETACTIVE: {
        HWND active = ActiveChild(hwnd);
        // The maximized flag is optional: a null lParam asks for the handle alone.
        if (lParam)
            *reinterpret_cast<int32*>(lParam) = active && IsZoomed(active);
        return LRESULT(active);
    }
    case WM_SETREDRAW:
        if (TMDIClient* client = ClientOf(hwnd)) {
            bool was = client->redraw;
            client->redraw = wParam != 0;
            // Only the change from off to on repaints; switching on twice costs nothing more.
            if (client->redraw && !was)
                InvalidateRect(hwnd, nullptr, true);
        }
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

// May be called repeatedly: a class already registered is left as it is.
void QRShimRegisterMDIClientClass()
{
    WNDCLASS existing;
    if (GetClassInfo(nullptr, kQRMDIClientClassName, existing))
        return;
    WNDCLASS wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = MDIClientProc;
    wc.cbWndExtra = 4;
    // A system colour stands for a brush as its index plus one, since zero would mean no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = kQRMDIClientClassName;
    RegisterClass(wc);
}

LRESULT DefFrameProc(HWND hwnd, HWND client, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // The only way the client, made at size 0, gets its size.
        if (client && wParam != SIZE_MINIMIZED)
            MoveWindow(client, 0, 0, LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam)), true);
        return 0;
    case WM_SETFOCUS:
        if (client && IsWindow(client)) {
            SetFocus(client);
            return 0;
        }
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CHILDACTIVATE:
        if (HWND client = GetParent(hwnd))
            SendMessage(client, WM_MDIACTIVATE, WPARAM(hwnd), 0);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace QRShim
