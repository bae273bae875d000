/*
 * Turns device events into Windows-style messages and keeps the keys, cursor, focus, activation
 * and capture. Input is queued with a snapshot of the keys; its window and final message are
 * settled when QRShimTakeInput looks at it, by the capture, focus and active window of that
 * moment. Taking an input makes its snapshot the state GetKeyState reads, while GetAsyncKeyState
 * pumps and reads the newest. Window events wait in the sent queue and drops are posted. Changes
 * of activation, focus and capture send messages, whose handlers may change the same state.
 */
#include "QRShimInput.h"

#include "QRShimMessages.h"
#include "QRShimPaint.h"
#include "QRShimState.h"
#include "QRShimWindow.h"

#include <cstring>

namespace QRShim {

namespace {

bool IsMouseMessage(UINT message)
{
    // WM_MOUSEWHEEL lies just above this range, so Resolve sends the wheel to the focus and not to
    // the window under the cursor.
    return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK;
}

bool IsButtonDown(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN
           || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
}

bool IsKeyDownMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

bool IsKeyMessage(UINT message)
{
    // WM_CHAR lies inside this range, so a queued character also counts as a key message when
    // TextEvent looks back.
    return message >= WM_KEYDOWN && message <= WM_SYSKEYUP;
}

bool Down(const uint8* keys, uint8 key)
{
    return (keys[key] & kKeyDown) != 0;
}

WPARAM MouseFlags(const uint8* keys)
{
    WPARAM flags = 0;
    if (Down(keys, VK_LBUTTON))
        flags |= MK_LBUTTON;
    if (Down(keys, VK_RBUTTON))
        flags |= MK_RBUTTON;
    if (Down(keys, VK_MBUTTON))
        flags |= MK_MBUTTON;
    if (Down(keys, VK_SHIFT))
        flags |= MK_SHIFT;
    if (Down(keys, VK_CONTROL))
        flags |= MK_CONTROL;
    return flags;
}

void QueueInput(TQRShimInput&& in)
{
    TQRShimState& s = QRShimState();
    // The snapshot lets a message that is taken late still show the keys as they were at the
    // event.
    std::memcpy(in.keys, s.asyncKeys, sizeof in.keys);
    // Moves in a row only matter for where they end.
    if (in.message == WM_MOUSEMOVE && !s.input.empty() && s.input.back().message == WM_MOUSEMOVE)
        s.input.back() = std::move(in);
    else
        s.input.push_back(std::move(in));
}

void QueueInput(UINT message, const TQRDeviceEvent& e, int32 clicks = 1, WPARAM wParam = 0)
{
    TQRShimInput in;
    in.message = message;
    in.time = uint32(e.time);
    in.point = e.point;
    in.clicks = clicks;
    in.wParam = wParam;
    QueueInput(std::move(in));
}

void SetKey(uint8 key, bool down)
{
    uint8& state = QRShimState().asyncKeys[key];
    // Touches the down bit alone, so the toggle bit of Caps Lock survives presses and releases.
    state = down ? uint8(state | kKeyDown) : uint8(state & ~kKeyDown);
}

// A generic key follows its two sides when the back end names them.
void UpdateGenericKey(uint8 sideKey)
{
    static constexpr uint8 kSides[][3] = {
        {VK_SHIFT, VK_LSHIFT, VK_RSHIFT}, {VK_CONTROL, VK_LCONTROL, VK_RCONTROL}, {VK_MENU, VK_LMENU, VK_RMENU}};
    const uint8* keys = QRShimState().asyncKeys;
    // Releasing the left Shift while the right one is held leaves VK_SHIFT down.
    for (const auto& side : kSides)
        if (sideKey == side[1] || sideKey == side[2])
            SetKey(side[0], Down(keys, side[1]) || Down(keys, side[2]));
}

void KeyEvent(const TQRDeviceEvent& e)
{
    TQRShimState& s = QRShimState();
    uint8 key = e.virtualKey;
    // A key-up counts the modifiers as they were while the key was down.
    bool alt = Down(s.asyncKeys, VK_MENU);
    bool control = Down(s.asyncKeys, VK_CONTROL);
    // Must come before SetKey: a repeated key-down finds Caps Lock already down and does not
    // toggle it again.
    if (e.down && key == VK_CAPITAL && !Down(s.asyncKeys, VK_CAPITAL))
        s.asyncKeys[VK_CAPITAL] ^= kKeyToggled;
    SetKey(key, e.down);
    if (e.sideKey) {
        SetKey(e.sideKey, e.down);
        UpdateGenericKey(e.sideKey);
    }
    // A key-down counts itself. Pressing Alt therefore gives WM_SYSKEYDOWN, and releasing it gives
    // WM_SYSKEYUP from the values read before SetKey.
    if (e.down) {
        alt = Down(s.asyncKeys, VK_MENU);
        control = Down(s.asyncKeys, VK_CONTROL);
    }
    // Alt together with Control gives plain key messages, as on Windows, where AltGr arrives as
    // that pair. F10 is a system key without Alt.
    bool system = (alt && !control) || key == VK_F10;
    TQRShimInput in;
    if (e.down)
        in.message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
    else
        in.message = system ? WM_SYSKEYUP : WM_KEYUP;
    in.time = uint32(e.time);
    in.point = s.cursorPos;
    in.wParam = key;
    // The low word is a repeat count of 1 and the scan code starts at bit 16: scan code 0x1E gives
    // 0x001E0001.
    in.lParam = LPARAM(1) | LPARAM(e.scanCode) << 16;
    if (e.extended)
        in.lParam |= KF_EXTENDED_BIT;
    if (alt)
        in.lParam |= KF_ALTDOWN_BIT;
    // The bit says that the key was down before this message, which is true of a key-up as well as
    // of a repeat.
    if (!e.down || e.repeat)
        in.lParam |= KF_REPEAT_BIT;
    if (!e.down)
        in.lParam |= KF_UP_BIT;
    QueueInput(std::move(in));
}

HWND KeyTarget()
{
    TQRShimState& s = QRShimState();
    // Without a focus the keys go to the active window. Null when there is neither, and
    // QRShimTakeInput then drops the input.
    return s.focus ? s.focus : s.active;
}

// Text goes with the key-down that typed it; text without one (an input method) becomes
// characters of its own, in their place among the keys.
void TextEvent(const TQRDeviceEvent& e)
{
    const std::string& text = e.text;
    TQRShimState& s = QRShimState();
    // Looks back past mouse input to the newest key message still queued. If that is a key-up or a
    // character, or if the key-down has already been taken, the text is queued as WM_CHAR, one
    // input per byte.
    for (auto it = s.input.rbegin(); it != s.input.rend(); ++it) {
        if (!IsKeyMessage(it->message))
            continue;
        if (IsKeyDownMessage(it->message)) {
            it->text += text;
            return;
        }
        break;
    }
    for (char c : text) {
        TQRShimInput in;
        in.message = WM_CHAR;
        in.time = uint32(e.time);
        in.point = s.cursorPos;
        in.wParam = uint8(c);
        in.lParam = 1;
        QueueInput(std::move(in));
    }
}

void DropEvent(const TQRDeviceEvent& e)
{
    HWND target = WindowFromPoint(e.point);
    // Climbs to the nearest window that accepts files; if there is none up to the top, the drop is
    // discarded.
    while (target && !(GetWindowLongPtr(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
        target = GetAncestor(target, GA_PARENT);
    if (!target)
        return;
    TQRPoint point = e.point;
    ScreenToClient(target, point);
    HDROP drop = reinterpret_cast<HDROP>(QRShimNewHandleValue());
    // The paths stay here until DragFinish is called with this handle.
    QRShimState().drops[drop] = {e.paths, point};
    PostMessage(target, WM_DROPFILES, WPARAM(drop), 0);
}

// A moved or resized surface moves its window: the client stays where the surface shows it.
void SurfaceGeometry(HWND hwnd, const TQRDeviceEvent& e)
{
    TQRRect rect;
    TQRRect client;
    if (!GetWindowRect(hwnd, rect) || !GetClientRect(hwnd, client))
        return;
    if (e.kind == TQRDeviceEventKind::kSurfaceMove) {
        TQRPoint origin = {0, 0};
        ClientToScreen(hwnd, origin);
        // Shifts the window by the distance between the client's origin and the surface. With the
        // origin at 8, 30 and the surface now at 108, 130 the window moves by 100 both ways, and
        // its frame stays around the client.
        rect.Offset(e.point.x - origin.x, e.point.y - origin.y);
    } else {
        // Adds the difference alone, so the frame keeps its thickness: a client 640 wide and a
        // surface 800 wide make the window 160 wider.
        rect.right += e.width - client.Width();
        rect.bottom += e.height - client.Height();
    }
    MoveWindow(hwnd, rect.left, rect.top, rect.Width(), rect.Height(), true);
}

// Window events of the back end are delivered with the next look at the queue, never from
// inside a pump that only reads the key state.
void WindowEvent(const TQRDeviceEvent& e)
{
    TQRShimState& s = QRShimState();
    // The work runs after this call has returned, so it needs its own copy of the event. The
    // window may be gone by then, hence the IsWindow tests below.
    TQRDeviceEvent copy = e;
    s.sent.push_back([copy]() {
        HWND hwnd = copy.surface;
        TQRShimState& state = QRShimState();
        switch (copy.kind) {
        // A loss of focus counts only while that window is still the active one; a late report
        // must not deactivate a window that has become active since.
        case TQRDeviceEventKind::kSurfaceFocus:
            if (copy.flag && IsWindow(hwnd))
                QRShimActivate(hwnd, WA_ACTIVE);
            else if (!copy.flag && state.active && state.active == hwnd)
                QRShimActivate(nullptr, WA_INACTIVE);
            break;
        case TQRDeviceEventKind::kSurfaceClose:
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        case TQRDeviceEventKind::kSurfaceMove:
        case TQRDeviceEventKind::kSurfaceResize:
            SurfaceGeometry(hwnd, copy);
            break;
        case TQRDeviceEventKind::kSurfaceMinimize:
            // Acts on a real difference alone, so a report of what the program did itself changes
            // nothing.
            if (IsWindow(hwnd) && IsIconic(hwnd) != copy.flag)
                ShowWindow(hwnd, copy.flag ? SW_SHOWMINNOACTIVE : SW_RESTORE);
            break;
        case TQRDeviceEventKind::kQuit:
            // The main window gets WM_CLOSE and can decide what to do; without one the quit is
            // posted directly.
            if (state.mainWindow)
                SendMessage(state.mainWindow, WM_CLOSE, 0, 0);
            else
                PostQuitMessage(0);
            break;
        default:
            break;
        }
    });
}

void SendActivateApp(bool active)
{
    // Walks a copy, because a handler may create or destroy windows and so change the list.
    for (HWND h : std::vector<HWND>(QRShimState().topLevels))
        SendMessage(h, WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

// What a button-down does to activation before it is delivered; false when it is eaten.
bool MouseActivate(HWND target, UINT message)
{
    TQRShimWindow* root = QRShimRootOf(target);
    if (!root || root->handle == QRShimState().active)
        return true;
    HWND top = root->handle;
    // The window is asked before it is activated. Activating and eating are separate choices:
    // MA_NOACTIVATE delivers the click to an inactive window, and MA_ACTIVATEANDEAT activates it
    // but drops the click.
    LRESULT answer = SendMessage(target, WM_MOUSEACTIVATE, WPARAM(top), MAKELPARAM(HTCLIENT, message));
    if (answer != MA_NOACTIVATE && answer != MA_NOACTIVATEANDEAT && IsWindow(top))
        QRShimActivate(top, WA_CLICKACTIVE);
    return answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT;
}

// The message an input becomes if it were taken now, and its window; null when it has none.
HWND Resolve(const TQRShimInput& in, MSG& msg)
{
    TQRShimState& s = QRShimState();
    msg = {nullptr, in.message, 0, 0, in.time, in.point};
    if (IsMouseMessage(in.message)) {
        // Capture wins over the window under the cursor, so a drag goes on outside its window,
        // where client coordinates can be negative.
        HWND target = s.capture ? s.capture : WindowFromPoint(in.point);
        if (!target)
            return nullptr;
        TQRPoint p = in.point;
        ScreenToClient(target, p);
        msg.hwnd = target;
        msg.lParam = MAKELPARAM(p.x, p.y);
        msg.wParam = MouseFlags(in.keys);
        // As on Windows: DOWN, DBLCLK, DOWN, ... for a window whose class asks for them.
        if (IsButtonDown(in.message) && in.clicks % 2 == 0 && (GetClassStyle(target) & CS_DBLCLKS)
            && s.lastClickWindow == target)
            msg.message = in.message + 2;
        return target;
    }
    msg.hwnd = KeyTarget();
    if (in.message == WM_MOUSEWHEEL) {
        // Unlike the other mouse messages, the wheel carries screen coordinates, with the key
        // flags in the low word of wParam and the delta in the high word.
        msg.lParam = MAKELPARAM(in.point.x, in.point.y);
        msg.wParam = MAKEWPARAM(uint32(MouseFlags(in.keys)), uint32(in.wParam));
    } else {
        msg.wParam = in.wParam;
        msg.lParam = in.lParam;
    }
    return msg.hwnd;
}

int16 KeyWord(const uint8* keys, int32 virtualKey)
{
    uint8 state = keys[uint8(virtualKey)];
    // Down sets the sign bit, so callers can test for a negative value.
    return int16(((state & kKeyDown) ? 0x8000 : 0) | (state & kKeyToggled));
}

HCURSOR NewCursor(const TQRShimCursor& cursor)
{
    HCURSOR handle = reinterpret_cast<HCURSOR>(QRShimNewHandleValue());
    // The shape stays in the state under its handle until DestroyCursor erases it.
    QRShimState().cursors[handle] = cursor;
    return handle;
}

} // namespace

// Can run inside a pump, which even a read of the cursor position causes, so the branches record,
// queue or post and leave the sending of messages for later.
void QRShimDeliverDeviceEvent(const TQRDeviceEvent& e)
{
    TQRShimState& s = QRShimState();
    switch (e.kind) {
    case TQRDeviceEventKind::kMouseMove:
        s.cursorPos = e.point;
        QueueInput(WM_MOUSEMOVE, e);
        break;
    case TQRDeviceEventKind::kMouseButton: {
        static constexpr uint8 kKeys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
        static constexpr UINT kDowns[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        // Indexes both tables, so the button's values must run left, right, middle as they do. The
        // up message is the down message plus 1.
        size_t b = size_t(e.button);
        s.cursorPos = e.point;
        SetKey(kKeys[b], e.down);
        QueueInput(e.down ? kDowns[b] : kDowns[b] + 1, e, e.clicks);
        break;
    }
    case TQRDeviceEventKind::kWheel:
        s.cursorPos = e.point;
        // Cut to 16 bits, so a delta of -120 becomes 0xFF88 and its sign does not spread into
        // higher bits.
        QueueInput(WM_MOUSEWHEEL, e, 1, WPARAM(uint16(int16(e.wheelDelta))));
        break;
    case TQRDeviceEventKind::kKey:
        KeyEvent(e);
        break;
    case TQRDeviceEventKind::kText:
        TextEvent(e);
        break;
    case TQRDeviceEventKind::kDrop:
        DropEvent(e);
        break;
    case TQRDeviceEventKind::kSurfaceExpose:
        if (const TQRShimWindow* w = QRShimFindWindow(e.surface))
            QRShimMarkScreenDirty(QRShimScreenClientRect(*w));
        break;
    default:
        WindowEvent(e);
        break;
    }
}

// Finds the first queued input that, resolved now, fits the window and the range. Inputs that do
// not fit keep their place for a later call; those without a target are dropped, even when the
// caller just peeks.
bool QRShimTakeInput(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove)
{
    TQRShimState& s = QRShimState();
    size_t i = 0;
    while (i < s.input.size()) {
        MSG m;
        HWND target = Resolve(s.input[i], m);
        if (!target) {
            s.input.erase(s.input.begin() + ptrdiff_t(i));
            continue;
        }
        // Two zeros mean no range, as for PeekMessage on Windows.
        bool inRange = (filterMin == 0 && filterMax == 0) || (m.message >= filterMin && m.message <= filterMax);
        if ((hwnd && target != hwnd) || !inRange) {
            ++i;
            continue;
        }
        // A peek ends here: it leaves the key state alone and activates nothing, so a button-down
        // has its effects once, when it is removed.
        if (!remove) {
            msg = m;
            return true;
        }
        // Removed before any message is sent, so a handler that looks at the queue cannot take the
        // same input again.
        TQRShimInput taken = std::move(s.input[i]);
        s.input.erase(s.input.begin() + ptrdiff_t(i));
        std::memcpy(s.syncKeys, taken.keys, sizeof s.syncKeys);
        if (IsButtonDown(m.message)) {
            // Set after Resolve has compared the earlier value. An eaten click counts too, so the
            // next press on this window can become a double-click.
            s.lastClickWindow = target;
            // Activation sends messages, which may change the queue: look again from the start.
            if (!MouseActivate(target, m.message) || !IsWindow(target)) {
                i = 0;
                continue;
            }
        }
        if (IsKeyDownMessage(m.message)) {
            // Typed text leaves the queue with its key-down and stays here until the next key-down
            // is taken, which replaces it even with empty text.
            s.lastKeyDown = m;
            s.lastKeyDownText = std::move(taken.text);
        }
        msg = m;
        return true;
    }
    return false;
}

void QRShimActivate(HWND hwnd, uint32 how)
{
    TQRShimState& s = QRShimState();
    // A child stands for its top-level window; when no root is found, nothing is active
    // afterwards.
    TQRShimWindow* root = QRShimRootOf(hwnd);
    HWND top = root ? root->handle : nullptr;
    HWND old = s.active;
    if (old == top)
        return;
    // Sent when the program as a whole gains or loses activation, and not when it passes between
    // two of its windows.
    if ((old != nullptr) != (top != nullptr))
        SendActivateApp(top != nullptr);
    // Set before the messages to the old window, so their handlers already see the new active
    // window.
    s.active = top;
    if (IsWindow(old)) {
        SendMessage(old, WM_NCACTIVATE, 0, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), LPARAM(top));
    }
    // A handler has activated another window meanwhile, and that nested call has done its own
    // work; going on would announce a window that is no longer active.
    if (s.active != top)
        return;
    // The focus may not stay outside the active tree.
    if (s.focus && !QRShimIsInTree(top, s.focus))
        QRShimSetFocus(nullptr);
    if (!top)
        return;
    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(top, WM_NCACTIVATE, 1, 0);
    SendMessage(top, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(top) ? 1 : 0), LPARAM(old));
}

void QRShimActivateNext(HWND losing)
{
    TQRShimState& s = QRShimState();
    // Leaves out the losing window, the windows it owns, and those that are hidden, disabled or
    // minimized.
    auto candidate = [losing](HWND h) {
        const TQRShimWindow* w = QRShimFindWindow(h);
        return w && h != losing && w->owner != losing && w->IsVisible() && w->IsEnabled() && !w->IsMinimized();
    };
    HWND next = nullptr;
    // The owner of the losing window comes first, then the top-level list in its order. If none
    // fits, next stays null and the program becomes inactive.
    if (const TQRShimWindow* w = QRShimRootOf(losing))
        if (candidate(w->owner))
            next = w->owner;
    for (size_t i = 0; !next && i < s.topLevels.size(); ++i)
        if (candidate(s.topLevels[i]))
            next = s.topLevels[i];
    QRShimActivate(next, WA_ACTIVE);
}

void QRShimSetFocus(HWND hwnd)
{
    TQRShimState& s = QRShimState();
    HWND old = s.focus;
    if (old == hwnd)
        return;
    // Set before the messages. A WM_KILLFOCUS handler may move the focus again, and the test below
    // then withholds a WM_SETFOCUS that would be out of date.
    s.focus = hwnd;
    if (IsWindow(old))
        SendMessage(old, WM_KILLFOCUS, WPARAM(hwnd), 0);
    if (hwnd && s.focus == hwnd)
        SendMessage(hwnd, WM_SETFOCUS, WPARAM(old), 0);
}

void QRShimSetCapture(HWND hwnd)
{
    TQRShimState& s = QRShimState();
    HWND old = s.capture;
    if (old == hwnd)
        return;
    s.capture = hwnd;
    if (IsWindow(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, LPARAM(hwnd));
    // Reads the state and not the argument, since the WM_CAPTURECHANGED handler may have set or
    // released the capture again.
    if (s.backEnd)
        s.backEnd->CaptureMouse(s.capture != nullptr);
}

int16 GetKeyState(int32 virtualKey)
{
    return KeyWord(QRShimState().syncKeys, virtualKey);
}

int16 GetAsyncKeyState(int32 virtualKey)
{
    QRShimPumpBackEnd(0);
    return KeyWord(QRShimState().asyncKeys, virtualKey);
}

bool GetCursorPos(TQRPoint& out)
{
    QRShimPumpBackEnd(0);
    out = QRShimState().cursorPos;
    return true;
}

bool SetCursorPos(int32 x, int32 y)
{
    TQRShimState& s = QRShimState();
    // Recorded at once, without waiting for the back end to report a move.
    s.cursorPos = {x, y};
    if (s.backEnd)
        s.backEnd->WarpCursor(s.cursorPos);
    return true;
}

HCURSOR LoadCursor(TQRStandardCursor kind)
{
    // One handle per kind, made at first use and shared by later calls; DestroyCursor therefore
    // refuses these.
    HCURSOR& cached = QRShimState().systemCursors[size_t(kind)];
    if (!cached)
        cached = NewCursor({true, kind, {0, 0}, {}, {}});
    return cached;
}

HCURSOR CreateCursor(int32 hotX, int32 hotY, const uint8 andPlane[kQRCursorPlaneBytes], const uint8 xorPlane[kQRCursorPlaneBytes])
{
    TQRShimCursor cursor = {false, TQRStandardCursor::kArrow, {hotX, hotY}, {}, {}};
    // Both planes are copied, so the caller's arrays need not outlive the call.
    std::memcpy(cursor.andPlane, andPlane, sizeof cursor.andPlane);
    std::memcpy(cursor.xorPlane, xorPlane, sizeof cursor.xorPlane);
    return NewCursor(cursor);
}

bool DestroyCursor(HCURSOR cursor)
{
    TQRShimState& s = QRShimState();
    for (HCURSOR system : s.systemCursors)
        if (system == cursor)
            return false;
    // Forgets the handle so that SetCursor does not report a destroyed cursor as the old one. The
    // back end is not told.
    if (s.currentCursor == cursor)
        s.currentCursor = nullptr;
    return s.cursors.erase(cursor) > 0;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    TQRShimState& s = QRShimState();
    HCURSOR old = s.currentCursor;
    auto it = s.cursors.find(cursor);
    // Null and unknown handles change nothing, and setting the current cursor again does not reach
    // the back end.
    if (it == s.cursors.end() || cursor == old)
        return old;
    s.currentCursor = cursor;
    const TQRShimCursor& c = it->second;
    if (!s.backEnd)
        return old;
    if (c.system)
        s.backEnd->SetSystemCursor(c.kind);
    else
        s.backEnd->SetCursorPlanes(c.andPlane, c.xorPlane, c.hotSpot);
    return old;
}

int32 ShowCursor(bool show)
{
    TQRShimState& s = QRShimState();
    // The cursor shows while the count is 0 or more. From 0, two hides give -2, and one show then
    // gives -1 and leaves it hidden; the back end hears only of a crossing.
    bool wasShown = s.cursorShowCount >= 0;
    s.cursorShowCount += show ? 1 : -1;
    bool shown = s.cursorShowCount >= 0;
    if (shown != wasShown && s.backEnd)
        s.backEnd->ShowCursor(shown);
    return s.cursorShowCount;
}

UINT MapVirtualKey(UINT code, UINT mapType)
{
    // Only the mapping from a key to its unshifted character is offered, by the US layout; other
    // map types and unlisted keys give 0. Letters come back as capitals, because their key codes
    // are those characters.
    if (mapType != MAPVK_VK_TO_CHAR)
        return 0;
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return code;
    switch (code) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE:
        return code;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return ';';
    case VK_OEM_PLUS: return '=';
    case VK_OEM_COMMA: return ',';
    case VK_OEM_MINUS: return '-';
    case VK_OEM_PERIOD: return '.';
    case VK_OEM_2: return '/';
    case VK_OEM_3: return '`';
    case VK_OEM_4: return '[';
    case VK_OEM_5: return '\\';
    case VK_OEM_6: return ']';
    case VK_OEM_7: return '\'';
    case VK_OEM_102: return '\\';
    }
    return 0;
}

uintptr_t GetKeyboardLayout(uint32)
{
    return 0x0409;
}

HWND SetCapture(HWND hwnd)
{
    HWND old = QRShimState().capture;
    if (hwnd && !IsWindow(hwnd))
        return old;
    QRShimSetCapture(hwnd);
    return old;
}

bool ReleaseCapture()
{
    QRShimSetCapture(nullptr);
    return true;
}

HWND GetCapture()
{
    return QRShimState().capture;
}

HWND SetActiveWindow(HWND hwnd)
{
    HWND old = QRShimState().active;
    if (hwnd && !IsWindow(hwnd))
        return nullptr;
    QRShimActivate(hwnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow()
{
    return QRShimState().active;
}

bool SetForegroundWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return false;
    QRShimActivate(hwnd, WA_ACTIVE);
    return true;
}

HWND GetForegroundWindow()
{
    return QRShimState().active;
}

HWND SetFocus(HWND hwnd)
{
    TQRShimState& s = QRShimState();
    HWND old = s.focus;
    if (hwnd) {
        TQRShimWindow* root = QRShimRootOf(hwnd);
        if (!root)
            return nullptr;
        // Activation goes first, because it clears a focus that lies outside the newly active
        // tree.
        if (root->handle != s.active)
            QRShimActivate(root->handle, WA_ACTIVE);
        // The messages sent by the activation may have destroyed the window.
        if (!IsWindow(hwnd))
            return old;
    }
    QRShimSetFocus(hwnd);
    return old;
}

HWND GetFocus()
{
    return QRShimState().focus;
}

// As on Windows, index 0xFFFFFFFF asks for the number of paths, and a null buffer for a path's
// length without its zero. Otherwise the path is cut to fit: 10 bytes into a buffer of 5 copies 4
// and a zero, and returns 4.
uint32 DragQueryFile(HDROP drop, uint32 index, char* buffer, uint32 size)
{
    auto& drops = QRShimState().drops;
    auto it = drops.find(drop);
    if (it == drops.end())
        return 0;
    const std::vector<std::string>& paths = it->second.paths;
    if (index == 0xFFFFFFFFu)
        return uint32(paths.size());
    if (index >= paths.size())
        return 0;
    const std::string& path = paths[index];
    if (!buffer)
        return uint32(path.size());
    if (size == 0)
        return 0;
    uint32 n = std::min(uint32(path.size()), size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = 0;
    return n;
}

bool DragQueryPoint(HDROP drop, TQRPoint& out)
{
    auto& drops = QRShimState().drops;
    auto it = drops.find(drop);
    if (it == drops.end())
        return false;
    // Already in client coordinates of the window that was sent WM_DROPFILES.
    out = it->second.point;
    return true;
}

void DragFinish(HDROP drop)
{
    // Afterwards the handle is unknown, and queries with it give 0 or false.
    QRShimState().drops.erase(drop);
}

} // namespace QRShim
