/*
 * Serves GetMessage and PeekMessage from several sources in a fixed order: posted messages, input,
 * quit, painting, then timers. Both first pump the back end and then call Take; GetMessage goes on
 * waiting and pumping until something matches. PostMessage, PostQuitMessage and SetTimer just
 * record their request in the shared QRShimState, where Take finds it. SendMessage passes the
 * queues by and calls the window procedure at once, and DispatchMessage ends there too.
 * TranslateMessage belongs between taking a key press and the next one, because it compares
 * against the last key press.
 */
#include "QRShimMessages.h"

#include "QRShimInput.h"
#include "QRShimState.h"
#include "QRShimWindow.h"

#include <algorithm>
#include <limits>

namespace QRShim {

namespace {

// Without a timer the wait is bounded all the same, so that the back end is asked again.
constexpr uint32 kLongestWait = 1000;

// A filter of 0 and 0 lets everything through; otherwise both ends are included.
bool InRange(UINT message, UINT filterMin, UINT filterMax)
{
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

MSG Stamp(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return {hwnd, message, wParam, lParam, uint32(QRShimNow()), QRShimState().cursorPos};
}

bool TakePosted(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove)
{
    std::deque<MSG>& posted = QRShimState().posted;
    for (auto it = posted.begin(); it != posted.end(); ++it) {
        // A window filter also skips messages posted to no window; those come out only when hwnd
        // is null.
        if ((hwnd && it->hwnd != hwnd) || !InRange(it->message, filterMin, filterMax))
            continue;
        msg = *it;
        if (remove)
            posted.erase(it);
        return true;
    }
    return false;
}

bool TakeQuit(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove)
{
    TQRShimState& s = QRShimState();
    // Quit is a flag, not a queue entry, so posted messages and input that match go first. It
    // belongs to no window, so a caller that filters by window does not see it.
    if (!s.quitPosted || hwnd || !InRange(WM_QUIT, filterMin, filterMax))
        return false;
    msg = Stamp(nullptr, WM_QUIT, WPARAM(s.quitCode), 0);
    if (remove)
        s.quitPosted = false;
    return true;
}

// The first window, in creation order, that is shown and has something to draw.
bool TakePaint(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!InRange(WM_PAINT, filterMin, filterMax))
        return false;
    for (auto& [h, w] : QRShimState().windows) {
        if ((hwnd && h != hwnd) || w->update.IsEmpty() || w->IsMinimized() || !IsWindowVisible(h))
            continue;
        msg = Stamp(h, WM_PAINT, 0, 0);
        return true;
    }
    return false;
}

// The timer due first; taking it makes it due a period from now.
bool TakeTimer(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove)
{
    if (!InRange(WM_TIMER, filterMin, filterMax))
        return false;
    uint64 now = QRShimNow();
    TQRShimTimer* due = nullptr;
    for (TQRShimTimer& t : QRShimState().timers)
        if ((!hwnd || t.hwnd == hwnd) && t.due <= now && (!due || t.due < due->due))
            due = &t;
    if (!due)
        return false;
    msg = Stamp(due->hwnd, WM_TIMER, due->id, 0);
    if (remove) {
        // Counted from now, not from the missed time, so late timers do not pile up: a period of
        // 100 due at 1000 and taken at 1350 is next due at 1450, after one message.
        due->due = now + due->period;
        // Timers come last: with no filter, nothing else was waiting.
        if (!hwnd && filterMin == 0 && filterMax == 0)
            ++QRShimState().idleRounds;
    }
    return true;
}

bool Take(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove)
{
    // Comes before the queues are searched, so that messages posted by this work can be found in
    // the same call.
    QRShimRunSent();
    if (TakePosted(msg, hwnd, filterMin, filterMax, remove) || QRShimTakeInput(msg, hwnd, filterMin, filterMax, remove)
        || TakeQuit(msg, hwnd, filterMin, filterMax, remove) || TakePaint(msg, hwnd, filterMin, filterMax)
        || TakeTimer(msg, hwnd, filterMin, filterMax, remove)) {
        // A message merely peeked at leaves GetMessageTime and GetMessagePos as they were.
        if (remove) {
            QRShimState().messageTime = msg.time;
            QRShimState().messagePos = msg.pt;
        }
        return true;
    }
    return false;
}

// Until the next timer is due.
uint32 WaitTime()
{
    uint64 now = QRShimNow();
    uint64 next = std::numeric_limits<uint64>::max();
    for (const TQRShimTimer& t : QRShimState().timers)
        next = std::min(next, t.due);
    // A timer can be due and still not taken when the filter shuts it out; the short wait keeps
    // GetMessage from spinning. Otherwise, at 5000, a timer due at 5016 gives 16 and one due at
    // 9000 gives the limit of 1000.
    if (next <= now)
        return 1;
    return uint32(std::min<uint64>(next - now, kLongestWait));
}

} // namespace

// Without this, a dead window's timers would go on firing. A drop message also takes its entry in
// drops along, because its handle is lost with the message.
void QRShimForgetWindowMessages(HWND hwnd)
{
    TQRShimState& s = QRShimState();
    std::erase_if(s.timers, [hwnd](const TQRShimTimer& t) { return t.hwnd == hwnd; });
    std::erase_if(s.posted, [hwnd, &s](const MSG& m) {
        if (m.hwnd != hwnd)
            return false;
        if (m.message == WM_DROPFILES)
            s.drops.erase(reinterpret_cast<HDROP>(m.wParam));
        return true;
    });
}

// Nothing runs here: the work waits until a later GetMessage or PeekMessage reaches Take.
void QRShimSendFromOutside(std::function<void()> work)
{
    QRShimState().sent.push_back(std::move(work));
}

int32 GetMessage(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    TQRShimState& s = QRShimState();
    QRShimPumpBackEnd(0);
    for (;;) {
        // Tested on every round, ahead of the queues, so that nested message loops end one after
        // another; the quit flag is not used up.
        if (s.unwinding) {
            msg = Stamp(nullptr, WM_QUIT, 0, 0);
            return 0;
        }
        if (Take(msg, hwnd, filterMin, filterMax, true))
            return msg.message == WM_QUIT ? 0 : 1;
        QRShimPumpBackEnd(WaitTime());
    }
}

bool PeekMessage(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT flags)
{
    QRShimPumpBackEnd(0);
    return Take(msg, hwnd, filterMin, filterMax, (flags & PM_REMOVE) != 0);
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd && !IsWindow(hwnd))
        return false;
    QRShimState().posted.push_back(Stamp(hwnd, message, wParam, lParam));
    return true;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w || !w->proc)
        return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int32 exitCode)
{
    TQRShimState& s = QRShimState();
    // A second call before the quit is taken just replaces the exit code.
    s.quitPosted = true;
    s.quitCode = exitCode;
}

bool TranslateMessage(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
        return false;
    TQRShimState& s = QRShimState();
    const MSG& last = s.lastKeyDown;
    std::string text;
    // The stored text belongs to one key press, so all fields must agree, time included, or a
    // repeat of the key could get the wrong text.
    if (last.hwnd == msg.hwnd && last.message == msg.message && last.wParam == msg.wParam
        && last.lParam == msg.lParam && last.time == msg.time) {
        // The swap empties the stored text, so translating the same message twice does not type it
        // twice.
        text.swap(s.lastKeyDownText);
    }
    if (text.empty()) {
        // The characters no text event brings: the control characters of a few keys and of
        // Control with a letter.
        uint8 key = uint8(msg.wParam);
        // A negative state means the key is down. Control together with Alt is left out, as that
        // pair can stand for AltGr, which types ordinary characters. Control with C gives 67 - 65
        // + 1 = 3.
        bool control = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
        if (key == VK_BACK || key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE)
            text.push_back(char(key));
        else if (control && key >= 'A' && key <= 'Z')
            text.push_back(char(key - 'A' + 1));
    }
    UINT charMessage = msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    for (char c : text)
        PostMessage(msg.hwnd, charMessage, WPARAM(uint8(c)), msg.lParam);
    return !text.empty();
}

LRESULT DispatchMessage(const MSG& msg)
{
    return SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

uint32 GetMessageTime()
{
    return QRShimState().messageTime;
}

uint32 GetMessagePos()
{
    const TQRPoint& p = QRShimState().messagePos;
    // x goes in the low word and y in the high word, each cut to 16 bits.
    return uint32(MAKELPARAM(p.x, p.y));
}

uintptr_t SetTimer(HWND hwnd, uintptr_t id, UINT milliseconds)
{
    if (!IsWindow(hwnd))
        return 0;
    // Shorter periods, 0 included, are raised to the minimum, so a timer cannot be due again the
    // moment it is taken.
    uint32 period = std::max(milliseconds, USER_TIMER_MINIMUM);
    uint64 due = QRShimNow() + period;
    // Window and id together name a timer: setting it again restarts it with the new period
    // instead of adding a second one.
    for (TQRShimTimer& t : QRShimState().timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.period = period;
            t.due = due;
            return id;
        }
    QRShimState().timers.push_back({hwnd, id, period, due});
    return id;
}

bool KillTimer(HWND hwnd, uintptr_t id)
{
    return std::erase_if(QRShimState().timers, [&](const TQRShimTimer& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

uint32 GetTickCount()
{
    // Wraps to 0 after about 49.7 days, so compare ticks by unsigned difference. Timers keep the
    // full 64 bits and are not affected.
    return uint32(QRShimNow());
}

void Sleep(uint32 milliseconds)
{
    TQRShimState& s = QRShimState();
    if (!s.backEnd)
        return;
    // Shown before the pause, or finished drawing would stay unseen until it ends.
    QRShimPresentDirty();
    s.backEnd->Sleep(milliseconds);
}

} // namespace QRShim
