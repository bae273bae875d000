/*
 * Keeps the window tree: classes, creation and destruction, placement, stacking, show states, and
 * the default handling of messages. Records live in the shared state's table by handle, children
 * are listed in their parent and top-levels in the state, front first. Public calls change a
 * record, mark the screen areas concerned, tell the back end about surfaces, and send the window
 * its messages. A window procedure may destroy windows, so code that sent a message finds its
 * window again by handle before using the record.
 */
#include "QRShimWindow.h"

#include "QRCodePage.h"
#include "QRShimInput.h"
#include "QRShimMessages.h"
#include "QRShimPaint.h"
#include "QRShimState.h"
#include "QRShimSystem.h"

#include <algorithm>
#include <cstring>

namespace QRShim {

namespace {

// The place CW_USEDEFAULT gives a top-level: inside the primary work area, three quarters of
// its size.
TQRRect DefaultPlacement(int32 x, int32 y, int32 width, int32 height)
{
    std::vector<TQRScreenInfo> screens = QRShimGetScreens();
    // Without screens an area of 1280 by 800 stands in.
    TQRRect area = screens.empty() ? TQRRect{0, 0, 1280, 800} : screens.front().workArea;
    // The default in x decides for y too, and the default in width for height. On a work area of
    // 1280 by 800 at 0, 0 a window gets 960 by 600 at 32, 32.
    if (x == CW_USEDEFAULT) {
        x = area.left + 32;
        y = area.top + 32;
    }
    if (width == CW_USEDEFAULT) {
        width = area.Width() * 3 / 4;
        height = area.Height() * 3 / 4;
    }
    return {x, y, x + width, y + height};
}

// Names match whatever their case. Each class is allocated on its own, so the pointer stays good
// while the list grows, and windows can keep it.
TQRShimClass* FindClass(const char* name)
{
    for (auto& c : QRShimState().classes)
        if (QRCompareIgnoreCase(c->name.c_str(), name) == 0)
            return c.get();
    return nullptr;
}

uint32 SurfaceFlags(const TQRShimWindow& w)
{
    uint32 flags = 0;
    if ((w.style & WS_CAPTION) == WS_CAPTION)
        flags |= kQRSurfaceDecorated;
    else
        flags |= kQRSurfaceBorderless;
    if (w.exStyle & WS_EX_TOPMOST)
        flags |= kQRSurfaceTopmost;
    if (w.exStyle & WS_EX_TOOLWINDOW)
        flags |= kQRSurfaceTool;
    if (w.owner)
        flags |= kQRSurfaceOwned;
    return flags;
}

// A top-level gets its surface when it is first shown and keeps it while hidden. A child has none:
// it is composed into the picture of the screen. The flags and title are those of that moment.
void EnsureSurface(TQRShimWindow& w)
{
    if (w.hasSurface || w.IsChild())
        return;
    w.hasSurface = true;
    QRShimState().backEnd->CreateSurface(w.handle,
                                         {QRShimScreenClientRect(w), SurfaceFlags(w), QRShimNativeToUTF8(w.title)});
}

// Invalidates a window and every child below it, as when it first shows.
void InvalidateTree(HWND hwnd)
{
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return;
    InvalidateRect(hwnd, nullptr, true);
    for (HWND child : std::vector<HWND>(w->children))
        InvalidateTree(child);
}

// Where a hidden or moved child was, its parent has to draw again.
void InvalidateInParent(const TQRShimWindow& w)
{
    if (!w.IsChild())
        return;
    // A child's rect is already in its parent's client coordinates, so it needs no conversion.
    TQRRect area = w.rect;
    InvalidateRect(w.parent, &area, true);
}

// Changes the visible bit and what hangs on it, but does not send WM_PAINT or move the activation;
// callers do that where it is wanted. Asking for the state the window already has does nothing.
void SetVisible(TQRShimWindow& w, bool visible, bool activate)
{
    if (w.IsVisible() == visible)
        return;
    HWND hwnd = w.handle;
    // What the window covers, or uncovers, has to be shown again.
    QRShimMarkScreenDirty(QRShimScreenClientRect(w));
    if (visible) {
        w.style |= WS_VISIBLE;
        // The surface has to exist before it can be shown.
        EnsureSurface(w);
        if (w.hasSurface)
            QRShimState().backEnd->ShowSurface(hwnd, true, activate);
        InvalidateTree(hwnd);
        return;
    }
    w.style &= ~WS_VISIBLE;
    if (w.hasSurface)
        QRShimState().backEnd->ShowSurface(hwnd, false, false);
    InvalidateInParent(w);
}

// Gives the live list, so inserting and erasing through it restack the windows. A child's parent
// has to exist still; ForgetTree keeps to this by removing children before their parent.
std::vector<HWND>& SiblingsOf(const TQRShimWindow& w)
{
    if (w.IsChild())
        return QRShimFindWindow(w.parent)->children;
    return QRShimState().topLevels;
}

// A child does not count as topmost whatever its extended style says, so the searches below treat
// a list of children as one group.
bool IsTopmost(HWND h)
{
    const TQRShimWindow* w = QRShimFindWindow(h);
    return w && !w->IsChild() && (w->exStyle & WS_EX_TOPMOST);
}

// Puts the top-levels that the owner owns directly above it, in their own order, and theirs
// directly above them; each window once, so that a cycle of owners ends. A topmost window of
// an owner that is not topmost stays among the topmost ones. Adds what it moved to placed.
void PlaceOwnedAbove(HWND owner, std::vector<HWND>& placed)
{
    std::vector<HWND>& tops = QRShimState().topLevels;
    std::vector<HWND> owned;
    for (HWND h : tops) {
        const TQRShimWindow* w = QRShimFindWindow(h);
        // Windows already in placed are passed over, which is what ends a cycle of owners.
        if (w && w->owner == owner && (!IsTopmost(h) || IsTopmost(owner))
            && std::find(placed.begin(), placed.end(), h) == placed.end())
            owned.push_back(h);
    }
    if (owned.empty())
        return;
    // The owned windows come out before the owner is looked up, because erasing shifts its
    // position. With A and C owned by B, the order A, B, C becomes B and then A, C, B.
    std::erase_if(tops, [&owned](HWND h) { return std::find(owned.begin(), owned.end(), h) != owned.end(); });
    tops.insert(std::find(tops.begin(), tops.end(), owner), owned.begin(), owned.end());
    // Recorded before going deeper, so that a window further down cannot take one of these again.
    placed.insert(placed.end(), owned.begin(), owned.end());
    for (HWND h : owned)
        PlaceOwnedAbove(h, placed);
}

// Topmost top-levels stay ahead of the others, and owned windows ahead of their owners.
void PlaceInZOrder(TQRShimWindow& w, bool front)
{
    std::vector<HWND>& siblings = SiblingsOf(w);
    // A window not listed yet, as during creation, is simply not found.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w.handle), siblings.end());
    // Reads the extended style, so a caller that changes WS_EX_TOPMOST has to do it before
    // calling.
    bool topmost = IsTopmost(w.handle);
    auto at = siblings.begin();
    // With topmost T1, T2 and ordinary N1, N2, bringing N2 to the front gives T1, T2, N2, N1.
    // Sending T1 to the back gives T2, T1, N1, N2: it stays ahead of the ordinary ones.
    if (front) {
        if (!topmost)
            at = std::find_if_not(siblings.begin(), siblings.end(), IsTopmost);
    } else {
        at = topmost ? std::find_if_not(siblings.begin(), siblings.end(), IsTopmost) : siblings.end();
    }
    siblings.insert(at, w.handle);
    if (w.IsChild())
        return;
    std::vector<HWND> placed = {w.handle};
    PlaceOwnedAbove(w.handle, placed);
    // Each surface shows the screen's picture where it lies, which the new order changes.
    for (HWND h : placed)
        if (const TQRShimWindow* moved = QRShimFindWindow(h); moved && moved->IsVisible())
            QRShimMarkScreenDirty(QRShimScreenClientRect(*moved));
    if (!front)
        return;
    // The back end stacks them the same way, from the window upwards; only the window itself
    // is activated there.
    const std::vector<HWND>& tops = QRShimState().topLevels;
    size_t self = size_t(std::find(tops.begin(), tops.end(), w.handle) - tops.begin());
    // The owned windows lie directly ahead of the window, so counting down from its index walks
    // upwards through them. For Y, Z, X with X the window, X is raised first, then Z, then Y,
    // which ends on top.
    for (size_t i = 0; i < placed.size(); ++i) {
        HWND h = tops[self - i];
        const TQRShimWindow* s = QRShimFindWindow(h);
        if (s && s->hasSurface)
            QRShimState().backEnd->RaiseSurface(h, i == 0);
    }
}

// Places a window at a rect in its parent's coordinates, with the client rect that its
// WM_NCCALCSIZE answers. False when the window went away meanwhile.
bool PlaceWindow(HWND hwnd, const TQRRect& rect)
{
    NCCALCSIZE_PARAMS params = {};
    params.rgrc[0] = rect;
    // The handler rewrites the rect in place from window to client. Nothing is stored until it
    // returns, and it may have destroyed the window.
    SendMessage(hwnd, WM_NCCALCSIZE, 0, LPARAM(&params));
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    // Marked once before and once after the change: the old place has to show what lay beneath,
    // the new one the window.
    QRShimMarkScreenDirty(QRShimScreenClientRect(*w));
    w->rect = rect;
    w->client = params.rgrc[0];
    QRShimMarkScreenDirty(QRShimScreenClientRect(*w));
    // Outside painting, the context's clip is the client area, so it has to follow the new size.
    QRShimClipWindowDC(*w);
    if (w->hasSurface)
        QRShimState().backEnd->MoveSurface(hwnd, QRShimScreenClientRect(*w));
    return true;
}

void SendMove(HWND hwnd)
{
    // The position is that of the client area, in the parent's coordinates, not that of the frame.
    // Each half of lParam holds 16 bits.
    if (const TQRShimWindow* w = QRShimFindWindow(hwnd))
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
}

void SendSize(HWND hwnd, WPARAM kind)
{
    if (const TQRShimWindow* w = QRShimFindWindow(hwnd))
        SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(w->client.Width(), w->client.Height()));
}

// Moves and sizes a window; WM_MOVE and WM_SIZE tell it what changed.
void ApplyRect(HWND hwnd, const TQRRect& rect, WPARAM sizeKind, bool repaint)
{
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return;
    // Has to come before the move, while the record still holds the place being left.
    if (repaint)
        InvalidateInParent(*w);
    // A copy, since PlaceWindow overwrites the record.
    TQRRect oldClient = w->client;
    if (!PlaceWindow(hwnd, rect))
        return;
    // PlaceWindow succeeded, so the window is still there.
    w = QRShimFindWindow(hwnd);
    bool moved = w->client.left != oldClient.left || w->client.top != oldClient.top;
    bool sized = !w->client.IsSameSize(oldClient);
    // A window that only moved keeps its drawing, because its pixels are held relative to its
    // client area; a new size asks the whole tree to draw again.
    if (sized && repaint)
        InvalidateTree(hwnd);
    if (moved)
        SendMove(hwnd);
    // Maximizing is told even when the size stays the same. The sends look the window up
    // themselves, so one destroyed by WM_MOVE gets no WM_SIZE.
    if (sized || sizeKind != SIZE_RESTORED)
        SendSize(hwnd, sizeKind);
}

// The area a maximized window fills: its parent's client, or the primary work area.
TQRRect MaximizedRect(const TQRShimWindow& w)
{
    if (w.IsChild()) {
        TQRRect client = kQRZeroRect;
        GetClientRect(w.parent, client);
        return client;
    }
    std::vector<TQRScreenInfo> screens = QRShimGetScreens();
    // Without screens the window stays where it is.
    return screens.empty() ? w.rect : screens.front().workArea;
}

// Changes the state only: rect and client keep their values, so coming back has a size to compare
// with.
void Minimize(TQRShimWindow& w)
{
    if (w.IsMinimized())
        return;
    // A maximized window saved its normal rect when it was maximized; its present rect must not
    // replace that.
    if (!w.IsMaximized())
        w.normal = w.rect;
    // WS_MAXIMIZE is left set beside it, which is how Restore knows to return to maximized.
    w.style |= WS_MINIMIZE;
    // Minimized windows are left out of the screen's picture, so the area has to be composed
    // again.
    QRShimMarkScreenDirty(QRShimScreenClientRect(w));
    if (w.hasSurface)
        QRShimState().backEnd->MinimizeSurface(w.handle, true);
    SendMessage(w.handle, WM_SIZE, SIZE_MINIMIZED, 0);
}

void LeaveMinimized(TQRShimWindow& w)
{
    w.style &= ~WS_MINIMIZE;
    QRShimMarkScreenDirty(QRShimScreenClientRect(w));
    if (w.hasSurface)
        QRShimState().backEnd->MinimizeSurface(w.handle, false);
}

// Goes back one step: from minimized to maximized or normal, or from maximized to normal. A window
// in neither state is left alone.
void Restore(HWND hwnd)
{
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return;
    if (w->IsMinimized()) {
        LeaveMinimized(*w);
        // The rect was not changed by minimizing, so it still fills its area and only needs the
        // message.
        if (w->IsMaximized()) {
            SendSize(hwnd, SIZE_MAXIMIZED);
            return;
        }
        // Kept to tell whether ApplyRect sent a WM_SIZE. It does so only for a changed size, which
        // happens here when SetWindowPlacement stored another normal rect meanwhile.
        TQRRect client = w->client;
        ApplyRect(hwnd, w->normal, SIZE_RESTORED, true);
        // The size did not change, but the window has to hear that it is back.
        w = QRShimFindWindow(hwnd);
        if (w && w->client.IsSameSize(client))
            SendSize(hwnd, SIZE_RESTORED);
        return;
    }
    if (w->IsMaximized()) {
        w->style &= ~WS_MAXIMIZE;
        ApplyRect(hwnd, w->normal, SIZE_RESTORED, true);
    }
}

void Maximize(HWND hwnd)
{
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return;
    // The normal rect is saved only from the normal state. Minimize has already seen to it for a
    // minimized window, and a second maximize would save the maximized rect.
    if (w->IsMinimized())
        LeaveMinimized(*w);
    else if (!w->IsMaximized())
        w->normal = w->rect;
    w->style |= WS_MAXIMIZE;
    ApplyRect(hwnd, MaximizedRect(*w), SIZE_MAXIMIZED, true);
}

void ActivateIfTopLevel(HWND hwnd)
{
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (w && !w->IsChild())
        QRShimActivate(hwnd, WA_ACTIVE);
}

// Finds the deepest child under a point given in the coordinates the parent's own rect is in. With
// the parent's client at 104, 123, the point 150, 200 becomes 46, 77 for its children, and each
// level shifts it again.
HWND HitChild(const TQRShimWindow& parent, TQRPoint point)
{
    // The point in the parent's client coordinates.
    point.x -= parent.client.left;
    point.y -= parent.client.top;
    // Front first, so the first match is the one on top. Hidden and disabled children let the
    // point through to what lies behind them, in the end to the parent.
    for (HWND h : parent.children) {
        const TQRShimWindow* child = QRShimFindWindow(h);
        if (child && child->IsVisible() && child->IsEnabled() && child->rect.Contains(point))
            return HitChild(*child, point);
    }
    return parent.handle;
}

// The class background: a brush, or a system colour index plus one.
bool EraseBackground(const TQRShimWindow& w, HDC dc)
{
    HBRUSH background = w.windowClass->background;
    if (!background || !dc)
        return false;
    uintptr_t value = reinterpret_cast<uintptr_t>(background);
    // Values up to 31 are taken as an index plus one, so 6 asks for system colour 5; anything
    // larger is a brush handle.
    bool colour = value <= 31;
    HBRUSH brush = colour ? CreateSolidBrush(GetSysColor(int32(value) - 1)) : background;
    RECT client = {0, 0, w.client.Width(), w.client.Height()};
    FillRect(dc, &client, brush);
    // The brush made here is deleted again; the class keeps its own for the next erase.
    if (colour)
        DeleteObject(brush);
    return true;
}

// Sends WM_DESTROY to a window before its children, while all their records still exist, so a
// handler can still reach its children.
void DestroyTree(HWND hwnd)
{
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return;
    // A copy, since a handler may destroy children and so change the list; those already gone are
    // skipped.
    for (HWND child : std::vector<HWND>(w->children))
        if (QRShimFindWindow(child))
            DestroyTree(child);
}

// Removes the records without sending messages. Children go first, because marking their place on
// screen adds up the origins of their parents.
void ForgetTree(HWND hwnd)
{
    TQRShimState& s = QRShimState();
    auto it = s.windows.find(hwnd);
    if (it == s.windows.end())
        return;
    for (HWND child : std::vector<HWND>(it->second->children))
        ForgetTree(child);
    // Marks the area of a window still flagged visible and frees its context, so it needs the
    // record that is erased below.
    QRShimForgetWindowDC(*it->second);
    if (it->second->hasSurface)
        s.backEnd->DestroySurface(hwnd);
    QRShimForgetWindowMessages(hwnd);
    // These two handles would otherwise go on naming a window that no longer exists.
    if (s.lastClickWindow == hwnd)
        s.lastClickWindow = nullptr;
    if (s.mainWindow == hwnd)
        s.mainWindow = nullptr;
    s.windows.erase(it);
}

} // namespace

// Adds up client origins from the window to its top-level, whose client rect is already in screen
// coordinates. A child client at 10, 20 in a top-level client at 104, 123 starts at 114, 143.
TQRPoint QRShimClientOrigin(const TQRShimWindow& window)
{
    TQRPoint origin = {window.client.left, window.client.top};
    if (window.IsChild())
        if (const TQRShimWindow* parent = QRShimFindWindow(window.parent)) {
            TQRPoint base = QRShimClientOrigin(*parent);
            origin.x += base.x;
            origin.y += base.y;
        }
    return origin;
}

TQRRect QRShimScreenClientRect(const TQRShimWindow& window)
{
    TQRPoint origin = QRShimClientOrigin(window);
    return {origin.x, origin.y, origin.x + window.client.Width(), origin.y + window.client.Height()};
}

// Follows parents, not owners, so a dialog owned by another window is its own root.
TQRShimWindow* QRShimRootOf(HWND hwnd)
{
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    while (w && w->IsChild())
        w = QRShimFindWindow(w->parent);
    return w;
}

// False for a null or unknown window, so callers can pass the capture, focus or active handle
// without testing it.
bool QRShimIsInTree(HWND ancestor, HWND window)
{
    for (TQRShimWindow* w = QRShimFindWindow(window); w; w = w->IsChild() ? QRShimFindWindow(w->parent) : nullptr)
        if (w->handle == ancestor)
            return true;
    return false;
}

// The record stays at its address until the window is forgotten, however the table changes. A
// message sent in between may destroy the window, so look it up again after sending.
TQRShimWindow* QRShimFindWindow(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto& windows = QRShimState().windows;
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
}

ATOM RegisterClass(const WNDCLASS& wc)
{
    TQRShimState& s = QRShimState();
    // A name already taken is refused, also when it differs only in case.
    if (!wc.lpszClassName || !wc.lpfnWndProc || FindClass(wc.lpszClassName))
        return 0;
    auto c = std::make_unique<TQRShimClass>();
    c->name = wc.lpszClassName;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->windowExtra = std::max(wc.cbWndExtra, 0);
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->background = wc.hbrBackground;
    // Atoms count up from 0xC000 in order of registration, so the third class gets 0xC002.
    c->atom = ATOM(0xC000 + s.classes.size());
    s.classes.push_back(std::move(c));
    return s.classes.back()->atom;
}

bool GetClassInfo(HINSTANCE, const char* className, WNDCLASS& out)
{
    const TQRShimClass* c = className ? FindClass(className) : nullptr;
    if (!c)
        return false;
    // The name points into the stored class; the caller gets no copy.
    out = {c->style, c->proc, 0, c->windowExtra, c->instance, c->icon, c->background, c->name.c_str()};
    return true;
}

UINT GetClassStyle(HWND hwnd)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    return w ? w->windowClass->style : 0;
}

// Enters the window in the tables first, then sends WM_NCCALCSIZE, WM_CREATE, WM_SIZE and WM_MOVE,
// and shows it last. Null when the class is unknown, no back end is set, a child has no parent, or
// the window refuses or goes away on the way.
HWND CreateWindowEx(uint32 exStyle, const char* className, const char* title, uint32 style, int32 x,
                    int32 y, int32 width, int32 height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                    void* param)
{
    TQRShimState& s = QRShimState();
    const TQRShimClass* c = className ? FindClass(className) : nullptr;
    if (!c || !s.backEnd)
        return nullptr;
    bool child = (style & WS_CHILD) != 0;
    TQRShimWindow* parentWindow = QRShimFindWindow(parent);
    if (child && !parentWindow)
        return nullptr;

    auto w = std::make_unique<TQRShimWindow>();
    HWND hwnd = reinterpret_cast<HWND>(QRShimNewHandleValue());
    w->handle = hwnd;
    w->windowClass = c;
    w->proc = c->proc;
    // Shown below, once the window exists.
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->exStyle = exStyle;
    w->title = title ? title : "";
    // One slot for each four extra bytes, rounded up: 4 bytes give one slot, 5 give two. A slot is
    // as wide as a pointer.
    w->extra.assign(size_t(c->windowExtra + 3) / 4, 0);
    if (child) {
        w->parent = parent;
        // For a child the menu argument carries its id.
        w->id = intptr_t(menuOrId);
        parentWindow->children.insert(parentWindow->children.begin(), hwnd);
    } else {
        // The owner is a top-level even when a child was passed as the parent; with no parent
        // there is none.
        TQRShimWindow* owner = QRShimRootOf(parent);
        w->owner = owner ? owner->handle : nullptr;
    }
    TQRRect rect = child ? TQRRect{x, y, x + width, y + height} : DefaultPlacement(x, y, width, height);
    // Default placement is for top-levels; a child asking for it starts empty at its parent's
    // origin.
    if (child && x == CW_USEDEFAULT)
        rect = {0, 0, 0, 0};
    w->normal = rect;
    // The record has to be in the table before the first message, since handlers and DefWindowProc
    // find it by handle. The local pointer is empty from here on.
    s.windows.emplace(hwnd, std::move(w));
    if (!child)
        PlaceInZOrder(*QRShimFindWindow(hwnd), true);

    CREATESTRUCT cs = {param, instance, menuOrId, parent, rect.Height(), rect.Width(), rect.top, rect.left,
                       style, title, className, exStyle};
    if (!PlaceWindow(hwnd, rect))
        return nullptr;
    // An answer of -1 refuses the creation, and the window is taken down the usual way.
    if (SendMessage(hwnd, WM_CREATE, 0, LPARAM(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // Sent whatever the values are, so a new window learns its first size and position.
    SendSize(hwnd, SIZE_RESTORED);
    SendMove(hwnd);
    if (!QRShimFindWindow(hwnd))
        return nullptr;
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return hwnd;
}

bool DestroyWindow(HWND hwnd)
{
    TQRShimState& s = QRShimState();
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    // The flag turns away a second call made from a handler while the first is still running.
    if (!w || w->destroying)
        return false;
    w->destroying = true;
    // Collected first, because destroying a window erases it from the table being walked.
    std::vector<HWND> owned;
    for (auto& [h, other] : s.windows)
        if (other->owner == hwnd)
            owned.push_back(h);
    for (HWND h : owned)
        DestroyWindow(h);

    w = QRShimFindWindow(hwnd);
    if (!w)
        return true;
    if (w->IsVisible())
        SetVisible(*w, false, false);
    // Capture, activation and focus are given up while the records still exist, also when a child
    // holds them.
    if (QRShimIsInTree(hwnd, s.capture))
        QRShimSetCapture(nullptr);
    if (QRShimIsInTree(hwnd, s.active))
        QRShimActivateNext(hwnd);
    if (QRShimIsInTree(hwnd, s.focus))
        QRShimSetFocus(nullptr);
    DestroyTree(hwnd);

    w = QRShimFindWindow(hwnd);
    if (!w)
        return true;
    // The window leaves its parent's or the top-level list before its record goes, since the
    // record tells which list that is.
    std::vector<HWND>& siblings = SiblingsOf(*w);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    ForgetTree(hwnd);
    return true;
}

bool IsWindow(HWND hwnd)
{
    return QRShimFindWindow(hwnd) != nullptr;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCCALCSIZE:
        return QRShimCalcClientRect(hwnd, lParam);
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_NCACTIVATE:
    case WM_QUERYENDSESSION:
        // Answering 1 lets the activation change, or the session end, go ahead.
        return 1;
    case WM_MOUSEACTIVATE:
        // A child asks its parent first.
        if (w->IsChild()) {
            LRESULT answer = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            // An answer other than 0 from the parent decides; otherwise the child is activated
            // like a top-level.
            if (answer)
                return answer;
        }
        return MA_ACTIVATE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // Painting nothing still erases the background and empties the update region, so the same
        // area does not ask for WM_PAINT again.
        BeginPaint(hwnd, paint);
        EndPaint(hwnd, paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // The answer 1 says the background is done; 0 makes BeginPaint set fErase for the painter.
        return EraseBackground(*w, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !w->IsMinimized())
            SetFocus(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are used by the system itself and are masked off
        // before comparing.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Goes through WM_CLOSE, so a window that handles it can decline.
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            break;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            break;
        }
        return 0;
    }
    return 0;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

intptr_t GetWindowLongPtr(HWND hwnd, int32 index)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<intptr_t>(w->proc);
    case GWL_HWNDPARENT: return reinterpret_cast<intptr_t>(w->IsChild() ? w->parent : w->owner);
    case GWL_ID: return w->id;
    case GWL_STYLE: return intptr_t(w->style);
    case GWL_EXSTYLE: return intptr_t(w->exStyle);
    case GWL_USERDATA: return w->userData;
    }
    // From 0 upwards the index is a byte offset into the extra slots: 8 is slot 2, which a class
    // with 8 extra bytes does not have.
    if (index < 0 || index % 4 != 0 || size_t(index / 4) >= w->extra.size())
        return 0;
    return w->extra[size_t(index / 4)];
}

intptr_t SetWindowLongPtr(HWND hwnd, int32 index, intptr_t value)
{
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return 0;
    // Read before the change, to be returned. An old value of 0 looks the same as a failure.
    intptr_t old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWL_WNDPROC:
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_HWNDPARENT:
        if (!w->IsChild())
            w->owner = reinterpret_cast<HWND>(value);
        break;
    case GWL_ID:
        w->id = value;
        break;
    case GWL_STYLE:
        // Stores the bits alone; no message is sent and no surface is told.
        w->style = uint32(value);
        break;
    case GWL_EXSTYLE:
        w->exStyle = uint32(value);
        break;
    case GWL_USERDATA:
        w->userData = value;
        break;
    default:
        if (index < 0 || index % 4 != 0 || size_t(index / 4) >= w->extra.size())
            return 0;
        w->extra[size_t(index / 4)] = value;
    }
    return old;
}

HWND GetParent(HWND hwnd)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return nullptr;
    return w->IsChild() ? w->parent : w->owner;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return nullptr;
    switch (flags) {
    // Unlike GetParent, this does not answer with a top-level's owner.
    case GA_PARENT: return w->IsChild() ? w->parent : nullptr;
    case GA_ROOT: return QRShimRootOf(hwnd)->handle;
    case GA_ROOTOWNER: {
        TQRShimWindow* root = QRShimRootOf(hwnd);
        // Climbs from owner to owner and stops where there is none or it no longer exists.
        while (TQRShimWindow* owner = QRShimFindWindow(root->owner))
            root = owner;
        return root->handle;
    }
    }
    return nullptr;
}

HWND GetWindow(HWND hwnd, UINT command)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return nullptr;
    if (command == GW_OWNER)
        return w->IsChild() ? nullptr : w->owner;
    if (command == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    return nullptr;
}

HWND GetChildAt(HWND parent, uint32 index)
{
    const TQRShimWindow* w = QRShimFindWindow(parent);
    return w && index < w->children.size() ? w->children[index] : nullptr;
}

bool GetWindowRect(HWND hwnd, TQRRect& out)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    out = w->rect;
    // A child's rect is relative to its parent's client area, so that origin is added to reach the
    // screen.
    if (w->IsChild())
        if (const TQRShimWindow* parent = QRShimFindWindow(w->parent)) {
            TQRPoint base = QRShimClientOrigin(*parent);
            out.Offset(base.x, base.y);
        }
    return true;
}

bool GetClientRect(HWND hwnd, TQRRect& out)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    out = {0, 0, w->client.Width(), w->client.Height()};
    return true;
}

bool ClientToScreen(HWND hwnd, TQRPoint& point)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    TQRPoint origin = QRShimClientOrigin(*w);
    point.x += origin.x;
    point.y += origin.y;
    return true;
}

bool ScreenToClient(HWND hwnd, TQRPoint& point)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    TQRPoint origin = QRShimClientOrigin(*w);
    point.x -= origin.x;
    point.y -= origin.y;
    return true;
}

bool MoveWindow(HWND hwnd, int32 x, int32 y, int32 width, int32 height, bool repaint)
{
    if (!QRShimFindWindow(hwnd))
        return false;
    ApplyRect(hwnd, {x, y, x + width, y + height}, SIZE_RESTORED, repaint);
    return true;
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int32 x, int32 y, int32 width, int32 height, UINT flags)
{
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    // The topmost bit is changed first, because the placing reads it to choose the group.
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST && !w->IsChild())
            w->exStyle |= WS_EX_TOPMOST;
        else if (insertAfter == HWND_NOTOPMOST && !w->IsChild())
            w->exStyle &= ~WS_EX_TOPMOST;
        PlaceInZOrder(*w, insertAfter != HWND_BOTTOM);
    }
    // Skipped only when both position and size are to stay.
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        TQRRect rect = w->rect;
        if (!(flags & SWP_NOMOVE))
            rect = {x, y, x + rect.Width(), y + rect.Height()};
        // Measured from the left and top settled above: {10, 10, 110, 60} with SWP_NOMOVE and 200
        // by 80 becomes {10, 10, 210, 90}.
        if (!(flags & SWP_NOSIZE))
            rect.right = rect.left + width, rect.bottom = rect.top + height;
        ApplyRect(hwnd, rect, SIZE_RESTORED, !(flags & SWP_NOREDRAW));
    }
    // WM_MOVE or WM_SIZE may have destroyed the window.
    w = QRShimFindWindow(hwnd);
    if (w && (flags & SWP_SHOWWINDOW))
        SetVisible(*w, true, !(flags & SWP_NOACTIVATE));
    if (w && (flags & SWP_HIDEWINDOW))
        ShowWindow(hwnd, SW_HIDE);
    w = QRShimFindWindow(hwnd);
    // Activates any visible top-level, not just one shown by this call, unless SWP_NOACTIVATE is
    // given.
    if (w && w->IsVisible() && !(flags & SWP_NOACTIVATE))
        ActivateIfTopLevel(hwnd);
    return true;
}

bool BringWindowToTop(HWND hwnd)
{
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    PlaceInZOrder(*w, true);
    if (w->IsVisible())
        ActivateIfTopLevel(hwnd);
    return true;
}

// Returns whether the window was visible before, not whether the command worked. The state changes
// first, then the window is made visible, then activated, so it first shows at its final size.
bool ShowWindow(HWND hwnd, int32 command)
{
    TQRShimState& s = QRShimState();
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    bool wasVisible = w->IsVisible();
    bool activate = false;
    switch (command) {
    case SW_HIDE:
        SetVisible(*w, false, false);
        // Giving the activation away covers a window that is active; otherwise a focus inside the
        // hidden tree is just dropped.
        if (QRShimIsInTree(hwnd, s.active))
            QRShimActivateNext(hwnd);
        else if (QRShimIsInTree(hwnd, s.focus))
            QRShimSetFocus(nullptr);
        return wasVisible;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        Minimize(*w);
        activate = command == SW_SHOWMINIMIZED;
        // These commands pass the activation on, but only if this window or a child of it had it.
        if (!activate && QRShimIsInTree(hwnd, s.active))
            QRShimActivateNext(hwnd);
        break;
    case SW_SHOWMAXIMIZED:
        Maximize(hwnd);
        activate = true;
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWNOACTIVATE:
        Restore(hwnd);
        activate = command != SW_SHOWNOACTIVATE;
        break;
    case SW_SHOW:
        activate = true;
        break;
    case SW_SHOWNA:
        break;
    default:
        return wasVisible;
    }
    w = QRShimFindWindow(hwnd);
    if (!w)
        return wasVisible;
    // Minimized windows are made visible too; the two bits are independent.
    SetVisible(*w, true, activate);
    if (activate)
        ActivateIfTopLevel(hwnd);
    return wasVisible;
}

// Each parent up to the top-level has to be visible as well: a child with its own bit set under a
// hidden parent answers false.
bool IsWindowVisible(HWND hwnd)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    while (w && w->IsVisible()) {
        if (!w->IsChild())
            return true;
        w = QRShimFindWindow(w->parent);
    }
    return false;
}

bool IsIconic(HWND hwnd)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    return w && w->IsMinimized();
}

bool IsZoomed(HWND hwnd)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    return w && w->IsMaximized();
}

bool EnableWindow(HWND hwnd, bool enable)
{
    TQRShimState& s = QRShimState();
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    // The result is the earlier state: true when the window was disabled. When nothing changes, no
    // WM_ENABLE is sent.
    bool wasDisabled = !w->IsEnabled();
    if (wasDisabled == !enable)
        return wasDisabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // A disabled window must not go on receiving input, so it and its children lose capture
        // and focus before WM_ENABLE arrives.
        if (QRShimIsInTree(hwnd, s.capture))
            QRShimSetCapture(nullptr);
        if (QRShimIsInTree(hwnd, s.focus))
            QRShimSetFocus(nullptr);
    }
    SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    return w && w->IsEnabled();
}

bool SetWindowText(HWND hwnd, const char* text)
{
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    // Kept in the program's own encoding, which GetWindowText gives back; only the back end gets
    // UTF-8.
    w->title = text ? text : "";
    if (w->hasSurface)
        QRShimState().backEnd->SetSurfaceTitle(hwnd, QRShimNativeToUTF8(w->title));
    return true;
}

int32 GetWindowText(HWND hwnd, char* buffer, int32 size)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    // One byte is held back for the terminator: \"Hello\" into a buffer of 4 gives \"Hel\" and
    // returns 3.
    int32 n = std::min(int32(w->title.size()), size - 1);
    std::memcpy(buffer, w->title.data(), size_t(n));
    buffer[n] = 0;
    return n;
}

HWND WindowFromPoint(const TQRPoint& screenPoint)
{
    // Front first, so the topmost window at the point answers. Disabled and minimized ones are
    // passed over in favour of what lies behind.
    for (HWND h : QRShimState().topLevels) {
        const TQRShimWindow* w = QRShimFindWindow(h);
        if (w && w->IsVisible() && w->IsEnabled() && !w->IsMinimized() && w->rect.Contains(screenPoint))
            return HitChild(*w, screenPoint);
    }
    return nullptr;
}

} // namespace QRShim
