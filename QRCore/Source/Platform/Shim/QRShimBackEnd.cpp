/*
 * Holds the shim's one state object and ties it to a back end. A start shuts down the previous
 * session, then points the program's system services and cursor device at objects inside the
 * state; shutdown undoes this before the state goes. The classes at the end forward requests to
 * the current back end or to the shim's own calls. A pump presents what is due, lets the back end
 * run and then polls the wake source, which like the hand-over hook survives a restart.
 */
#include "QRShimBackEnd.h"

#include "QRCodePage.h"
#include "QRHeadlessBackEnd.h"
#if QR_HAVE_SDL
#include "SDL/QRSDLBackEnd.h"
#endif
#include "QRShimMessages.h"
#include "QRShimState.h"
#include "QRShimWindow.h"
#include "QRString.h"
#include "QRSystemServices.h"
#include "QRZenityDialogs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>

namespace QRShim {

namespace {

std::unique_ptr<TQRShimState> gState;

// Outside the state, which every start resets.
TQRShimWakeSource& WakeSource()
{
    static TQRShimWakeSource source;
    return source;
}

TQRHandOverHook& HandOverHook()
{
    static TQRHandOverHook hook;
    return hook;
}

// Reads a decimal number, with a sign when allowed; advances the text.
bool ReadNumber(const char*& p, int32& out, bool allowSign)
{
    bool negative = false;
    if (allowSign && *p == '-') {
        negative = true;
        ++p;
    }
    if (*p < '0' || *p > '9')
        return false;
    int64 value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        // The cap of 134217727 is tested at each digit, so long input cannot overflow, and a
        // position plus a size in ReadScreen still fits int32.
        if (value > 0x7FFFFFF)
            return false;
    }
    out = int32(negative ? -value : value);
    return true;
}

bool Expect(const char*& p, char c)
{
    if (*p != c)
        return false;
    ++p;
    return true;
}

// Reads a size, then an optional position after '@' and an optional work area after '/'. For
// example 1280x800@-1280,0/-1280,0,0,760 gives bounds {-1280, 0, 0, 800} and a work area that ends
// at 760. On success the text stands at the first character not read; on failure the output may be
// partly filled.
bool ReadScreen(const char*& p, TQRScreenInfo& out)
{
    int32 width = 0;
    int32 height = 0;
    if (!ReadNumber(p, width, false) || !Expect(p, 'x') || !ReadNumber(p, height, false) || width <= 0
        || height <= 0)
        return false;
    int32 x = 0;
    int32 y = 0;
    if (*p == '@' && !(Expect(p, '@') && ReadNumber(p, x, true) && Expect(p, ',') && ReadNumber(p, y, true)))
        return false;
    out.bounds = {x, y, x + width, y + height};
    out.workArea = out.bounds;
    if (*p == '/') {
        ++p;
        TQRRect& w = out.workArea;
        if (!(ReadNumber(p, w.left, true) && Expect(p, ',') && ReadNumber(p, w.top, true) && Expect(p, ',')
              && ReadNumber(p, w.right, true) && Expect(p, ',') && ReadNumber(p, w.bottom, true))
            || w.IsEmpty())
            return false;
    }
    return true;
}

} // namespace

TQRShimBackEnd::~TQRShimBackEnd() = default;

void TQRShimBackEnd::Beep(uint32 milliseconds)
{
    // A plain services object and not the installed one: the shim's services forward to the back
    // end, so going through them would lead straight back here.
    TQRSystemServices plain;
    plain.Beep(milliseconds);
}

bool TQRShimBackEnd::ChooseColor(void*, uint8 rgb[3])
{
    int startError = 0;
    bool chosen = false;
    QRRunModally([&](const std::function<void()>& waiting) { chosen = QRRunColorChooser(rgb, startError, waiting); });
    // ENOENT (no such file) is the one start error the user is told about; the message is shown
    // after the modal run has ended.
    if (startError == ENOENT)
        ShowMessageBox(kQRColorChooserMissing);
    return chosen;
}

int32 TQRShimBackEnd::OpenDocument(const char* target)
{
    TQRSystemServices plain;
    return plain.OpenDocument(target);
}

void TQRShimBackEnd::GetMemoryStatus(uint64& total, uint64& available)
{
    TQRSystemServices plain;
    plain.GetMemoryStatus(total, available);
}

void TQRShimBackEnd::GetWallClock(int64& seconds, int32& nanoseconds)
{
    TQRSystemServices plain;
    plain.GetWallClock(seconds, nanoseconds);
}

char TQRShimBackEnd::GetDecimalSeparator()
{
    TQRSystemServices plain;
    return plain.GetDecimalSeparator();
}

TQRShimState& QRShimState()
{
    // Made on first use, so a call after shutdown gets a new state with default values. References
    // taken before the shutdown are dangling by then.
    if (!gState)
        gState = std::make_unique<TQRShimState>();
    return *gState;
}

uintptr_t QRShimNewHandleValue()
{
    // Outside the state, so values are not reused after a restart. Cursors, drops and memory
    // blocks draw on the same count, which starts at 0x10001 and so does not give null.
    static uintptr_t next = 0x10000;
    return ++next;
}

uint64 QRShimNow()
{
    TQRShimBackEnd* backEnd = QRShimState().backEnd;
    return backEnd ? backEnd->Now() : 0;
}

void QRShimPumpBackEnd(uint32 timeout)
{
    TQRShimState& s = QRShimState();
    if (!s.backEnd)
        return;
    // A pump that may wait presents first, since changes would otherwise stay unseen during the
    // wait. One that just polls presents when Now() is at least 16 past lastPresent, so a loop
    // that reads keys does not present at every call.
    if (timeout > 0 || QRShimNow() - s.lastPresent >= 16)
        QRShimPresentDirty(timeout == 0);
    s.backEnd->Pump(timeout);
    if (WakeSource().poll)
        WakeSource().poll();
}

void QRShimSetWakeSource(TQRShimWakeSource source)
{
    WakeSource() = std::move(source);
}

void QRSetHandOverHook(TQRHandOverHook hook)
{
    HandOverHook() = std::move(hook);
}

const TQRHandOverHook& QRGetHandOverHook()
{
    return HandOverHook();
}

// Waits until a descriptor has something to report or the timeout passes. Without descriptors it
// returns false at once, without waiting, so the caller has to wait in some other way. A timeout
// of 0xFFFFFFFF becomes -1, which poll takes as no limit.
bool QRShimWaitForWakeSource(uint32 timeout)
{
    std::vector<int> descriptors;
    if (WakeSource().descriptors)
        descriptors = WakeSource().descriptors();
    if (descriptors.empty())
        return false;
    std::vector<pollfd> entries;
    for (int fd : descriptors)
        entries.push_back({fd, POLLIN, 0});
    return poll(entries.data(), entries.size(), int(timeout)) > 0;
}

void QRShimRunSent()
{
    std::deque<std::function<void()>>& sent = QRShimState().sent;
    while (!sent.empty()) {
        // Taken out before it runs, because the work may queue more or enter this loop again; the
        // item must not be found a second time. What it queues is still run by this call.
        std::function<void()> work = std::move(sent.front());
        sent.pop_front();
        work();
    }
}

std::string QRShimNativeToUTF8(const std::string& native)
{
    // Bytes without a code point (and NUL) are left out rather than failing the whole text.
    TQRHeapString kept;
    for (char c : native)
        if (QRNativeToUnicode(uint8(c)) > 0)
            kept.AppendChar(c);
    TQRHeapString utf8;
    QRNativeToUTF8(kept, utf8);
    return std::string(utf8.Buffer(), size_t(utf8.GetByteLength()));
}

// Parses screens separated by ';', the first being the primary one. The output is filled only when
// the whole text is good and is empty after a failure. Null, empty text and a ';' at the end all
// fail, since a screen must follow.
bool QRParseScreens(const char* text, std::vector<TQRScreenInfo>& out)
{
    out.clear();
    const char* p = text ? text : "";
    std::vector<TQRScreenInfo> screens;
    for (;;) {
        TQRScreenInfo screen = {};
        if (!ReadScreen(p, screen))
            return false;
        screen.primary = screens.empty();
        screens.push_back(screen);
        if (*p == 0)
            break;
        if (!Expect(p, ';'))
            return false;
    }
    out.swap(screens);
    return true;
}

std::vector<TQRScreenInfo> QRDefaultScreens()
{
    return {{{0, 0, 1280, 800}, {0, 0, 1280, 800}, true}};
}

void QRShimStart(TQRShimBackEnd* backEnd)
{
    // Comes before the null test, so starting with null is a plain shutdown.
    QRShimShutdown();
    if (!backEnd)
        return;
    TQRShimState& s = QRShimState();
    s.backEnd = backEnd;
    // Number texts take the separator of the services in force.
    QRSetSystemServices(&s.services);
    QRForgetDecimalSeparator();
    QRSetCursorDevice(&s.cursorDevice);
    QRShimStartScreen();
    std::vector<TQRScreenInfo> screens = backEnd->GetScreens();
    if (!screens.empty())
        s.cursorPos = screens.front().bounds.GetCenter();
    s.lastPresent = backEnd->Now();
}

bool QRShimStartFromEnvironment()
{
    const char* platform = std::getenv("TARVOLIN_PLATFORM");
    // An empty variable counts as unset.
    std::string name = platform && *platform ? platform : "sdl";
    std::string error;
    std::unique_ptr<TQRShimBackEnd> backEnd;
    if (name == "headless") {
        backEnd = QRNewHeadlessBackEndFromEnvironment(error);
    } else if (name == "sdl") {
#if QR_HAVE_SDL
        backEnd = QRNewSDLBackEnd(error);
#else
        error = "this build has no desktop back end; set TARVOLIN_PLATFORM=headless";
#endif
    } else {
        error = "TARVOLIN_PLATFORM names no known back end (sdl or headless)";
    }
    if (!backEnd) {
        std::fprintf(stderr, "Tarvolin: %s\n", error.c_str());
        return false;
    }
    QRShimStart(backEnd.get());
    // Ownership moves after the start, because QRShimStart first discards the old state and would
    // take a back end stored there earlier with it.
    QRShimState().ownedBackEnd = std::move(backEnd);
    return true;
}

void QRShimShutdown()
{
    if (!gState)
        return;
    TQRShimState& s = *gState;
    if (s.backEnd) {
        // Newest first, so that owners outlive what they own for as long as possible.
        while (!s.windows.empty()) {
            HWND last = std::prev(s.windows.end())->first;
            TQRShimWindow* root = QRShimRootOf(last);
            // The whole tree goes from its root. If the destruction is refused, the entry is
            // erased by hand, as the loop ends only when the map is empty.
            if (!DestroyWindow(root ? root->handle : last))
                s.windows.erase(last);
        }
        QRShimStopScreen();
        // The services and the cursor device live inside the state, so the global pointers to them
        // must be cleared before it is destroyed.
        QRSetSystemServices(nullptr);
        QRForgetDecimalSeparator();
        QRSetCursorDevice(nullptr);
    }
    // The local keeps an owned back end alive while the state is destroyed; it goes when the
    // function returns.
    std::unique_ptr<TQRShimBackEnd> owned = std::move(s.ownedBackEnd);
    gState.reset();
}

TQRShimBackEnd* QRShimGetBackEnd()
{
    return QRShimState().backEnd;
}

std::vector<TQRScreenInfo> QRShimGetScreens()
{
    TQRShimBackEnd* backEnd = QRShimState().backEnd;
    return backEnd ? backEnd->GetScreens() : QRDefaultScreens();
}

void QRShimSetMainWindow(HWND window)
{
    QRShimState().mainWindow = window;
}

HWND QRShimGetMainWindow()
{
    return QRShimState().mainWindow;
}

uint64 TQRShimServices::GetMilliseconds()
{
    return QRShimNow();
}

bool TQRShimServices::IsKeyDown(uint16 virtualKey)
{
    // The down bit is 0x8000, the sign bit of an int16. The call also pumps the back end, so a
    // loop that waits for a key sees it change.
    return GetAsyncKeyState(virtualKey) < 0;
}

bool TQRShimServices::IsKeyToggled(uint16 virtualKey)
{
    // The toggle is the low bit, read from the state of the last input taken and without a pump.
    return (GetKeyState(virtualKey) & 1) != 0;
}

void TQRShimServices::GetCursorPosition(int32& x, int32& y)
{
    TQRPoint p;
    GetCursorPos(p);
    x = p.x;
    y = p.y;
}

void TQRShimServices::ReleaseMouseCapture()
{
    ReleaseCapture();
}

void TQRShimServices::Beep(uint32 milliseconds)
{
    // Needs a started shim: QRShimStart installs this object after it has set the back end, and
    // shutdown removes it before the state goes.
    QRShimState().backEnd->Beep(milliseconds);
}

int32 TQRShimServices::ShowMessage(const char* text)
{
    return QRShimState().backEnd->ShowMessageBox(text ? text : "");
}

bool TQRShimServices::ChooseColor(void* owner, uint8 rgb[3])
{
    return QRShimState().backEnd->ChooseColor(owner, rgb);
}

int32 TQRShimServices::OpenDocument(const char* target)
{
    return QRShimState().backEnd->OpenDocument(target);
}

void TQRShimServices::GetMemoryStatus(uint64& total, uint64& available)
{
    QRShimState().backEnd->GetMemoryStatus(total, available);
}

void TQRShimServices::GetWallClock(int64& seconds, int32& nanoseconds)
{
    QRShimState().backEnd->GetWallClock(seconds, nanoseconds);
}

char TQRShimServices::GetDecimalSeparator()
{
    return QRShimState().backEnd->GetDecimalSeparator();
}

TQRCursorHandle TQRShimCursorDevice::CreateCursor(const uint8* andPlane, const uint8* xorPlane, TQRPoint hotSpot)
{
    // The QRShim:: prefix is needed here and below, because the member of the same name hides the
    // free function.
    return QRShim::CreateCursor(hotSpot.x, hotSpot.y, andPlane, xorPlane);
}

void TQRShimCursorDevice::DestroyCursor(TQRCursorHandle cursor)
{
    QRShim::DestroyCursor(static_cast<HCURSOR>(cursor));
}

void TQRShimCursorDevice::SetStandardCursor(TQRStandardCursor kind)
{
    QRShim::SetCursor(LoadCursor(kind));
}

void TQRShimCursorDevice::SetCursor(TQRCursorHandle cursor)
{
    QRShim::SetCursor(static_cast<HCURSOR>(cursor));
}

void TQRShimCursorDevice::ShowCursor(bool visible)
{
    QRShim::ShowCursor(visible);
}

void TQRShimCursorDevice::SetCursorPosition(TQRPoint point)
{
    SetCursorPos(point.x, point.y);
}

TQRPoint TQRShimCursorDevice::GetCursorPosition()
{
    TQRPoint point;
    GetCursorPos(point);
    return point;
}

} // namespace QRShim
