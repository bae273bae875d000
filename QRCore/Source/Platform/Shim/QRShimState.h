// The shim's tables, shared by its source files and by nothing else.
#pragma once

#include "QRCursorDevice.h"
#include "QRRegion.h"
#include "QRShimBackEnd.h"
#include "QRSystemServices.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QRShim {

struct TQRShimClass {
    std::string name;
    UINT style;
    WNDPROC proc;
    int32 windowExtra;
    HINSTANCE instance;
    HICON icon;
    HBRUSH background;
    ATOM atom;
};

struct TQRShimWindow {
    HWND handle = nullptr;
    const TQRShimClass* windowClass = nullptr;
    WNDPROC proc = nullptr;
    uint32 style = 0;
    uint32 exStyle = 0;
    intptr_t id = 0;
    intptr_t userData = 0;
    // A child's parent, or a top-level's owner.
    HWND parent = nullptr;
    HWND owner = nullptr;
    // Front first.
    std::vector<HWND> children;
    // Window and client rects in the parent's client coordinates (screen for top-levels).
    TQRRect rect = kQRZeroRect;
    TQRRect client = kQRZeroRect;
    // The rect to come back to from minimized or maximized.
    TQRRect normal = kQRZeroRect;
    std::string title;
    std::vector<intptr_t> extra;
    TQRRegion update;
    bool erase = false;
    bool painting = false;
    bool destroying = false;
    // Top-levels only: the back end shows the window as a surface.
    bool hasSurface = false;
    // What the window draws into, made with its context: as large as the desktop, so that it
    // never moves while the window lives, whatever its size.
    std::vector<uint32> pixels;
    TQRPixelMap map;
    HDC dc = nullptr;

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    bool IsVisible() const { return (style & WS_VISIBLE) != 0; }
    bool IsEnabled() const { return (style & WS_DISABLED) == 0; }
    bool IsMinimized() const { return (style & WS_MINIMIZE) != 0; }
    bool IsMaximized() const { return (style & WS_MAXIMIZE) != 0; }
};

// Device input waiting to be taken: its window is found only when it is taken.
struct TQRShimInput {
    UINT message = 0;
    uint32 time = 0;
    TQRPoint point = {0, 0};
    int32 clicks = 1;
    // Keys: wParam and lParam as they will be delivered; mouse: the wheel delta.
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // The text the key-down typed.
    std::string text;
    // The key state after this input arrived: what GetKeyState answers once it is taken.
    uint8 keys[256] = {};
};

struct TQRShimTimer {
    HWND hwnd;
    uintptr_t id;
    uint32 period;
    uint64 due;
};

struct TQRShimDrop {
    std::vector<std::string> paths;
    TQRPoint point;
};

struct TQRShimCursor {
    bool system;
    TQRStandardCursor kind;
    TQRPoint hotSpot;
    uint8 andPlane[kQRCursorPlaneBytes];
    uint8 xorPlane[kQRCursorPlaneBytes];
};

class TQRShimServices final : public TQRSystemServices {
public:
    uint64 GetMilliseconds() override;
    bool IsKeyDown(uint16 virtualKey) override;
    bool IsKeyToggled(uint16 virtualKey) override;
    void GetCursorPosition(int32& x, int32& y) override;
    void ReleaseMouseCapture() override;
    void Beep(uint32 milliseconds) override;
    int32 ShowMessage(const char* text) override;
    bool ChooseColor(void* owner, uint8 rgb[3]) override;
    int32 OpenDocument(const char* target) override;
    void GetMemoryStatus(uint64& total, uint64& available) override;
    void GetWallClock(int64& seconds, int32& nanoseconds) override;
    char GetDecimalSeparator() override;
};

class TQRShimCursorDevice final : public TQRCursorDevice {
public:
    TQRCursorHandle CreateCursor(const uint8* andPlane, const uint8* xorPlane, TQRPoint hotSpot) override;
    void DestroyCursor(TQRCursorHandle cursor) override;
    void SetStandardCursor(TQRStandardCursor kind) override;
    void SetCursor(TQRCursorHandle cursor) override;
    void ShowCursor(bool visible) override;
    void SetCursorPosition(TQRPoint point) override;
    TQRPoint GetCursorPosition() override;
};

// Key state bytes.
constexpr uint8 kKeyDown = 0x80;
constexpr uint8 kKeyToggled = 0x01;

// The clipboard's store (QRShimClipboard.cpp): blocks and bitmaps by format, and the text last
// given to the back end or taken from it.
struct TQRShimClipboard {
    TQRShimClipboard() = default;
    TQRShimClipboard(const TQRShimClipboard&) = delete;
    TQRShimClipboard& operator=(const TQRShimClipboard&) = delete;
    // Frees what the store holds.
    ~TQRShimClipboard();

    bool open = false;
    HWND openedBy = nullptr;
    HWND owner = nullptr;
    std::map<UINT, void*> formats;
    std::map<void*, std::vector<uint8>> blocks;
    std::string mirrored;
};

struct TQRShimState {
    TQRShimBackEnd* backEnd = nullptr;
    std::unique_ptr<TQRShimBackEnd> ownedBackEnd;
    TQRShimServices services;
    TQRShimCursorDevice cursorDevice;

    std::vector<std::unique_ptr<TQRShimClass>> classes;
    // By handle, which is creation order.
    std::map<HWND, std::unique_ptr<TQRShimWindow>> windows;
    // Front first; topmost windows ahead of the others.
    std::vector<HWND> topLevels;

    std::deque<std::function<void()>> sent;
    std::deque<MSG> posted;
    std::deque<TQRShimInput> input;
    bool quitPosted = false;
    int32 quitCode = 0;
    std::vector<TQRShimTimer> timers;

    uint8 asyncKeys[256] = {};
    uint8 syncKeys[256] = {};
    TQRPoint cursorPos = {0, 0};
    HWND capture = nullptr;
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND mainWindow = nullptr;
    // The window of the last button-down: a double click needs both presses in one window.
    HWND lastClickWindow = nullptr;

    uint32 messageTime = 0;
    TQRPoint messagePos = {0, 0};
    // The last key-down taken, with the text it typed, for TranslateMessage.
    MSG lastKeyDown = {};
    std::string lastKeyDownText;

    std::map<HDROP, TQRShimDrop> drops;
    std::map<HCURSOR, TQRShimCursor> cursors;
    HCURSOR systemCursors[4] = {};
    HCURSOR currentCursor = nullptr;
    int32 cursorShowCount = 0;

    // WM_TIMER messages taken with nothing else waiting: the program's idle rounds.
    uint64 idleRounds = 0;
    // The picture of the screen: every shown window laid over the desktop, in screen
    // coordinates from the desktop's top-left, with the areas drawn since they were shown.
    TQRRect desktop = kQRZeroRect;
    std::vector<uint32> screen;
    TQRPixelMap screenMap;
    HDC screenDC = nullptr;
    // The screen's context was handed out: it may draw anywhere, any time.
    bool screenInUse = false;
    TQRRegion dirty;
    uint64 lastPresent = 0;
    // Set by a failed script: every GetMessage answers WM_QUIT.
    bool unwinding = false;
    TQRShimClipboard clipboard;
};

TQRShimState& QRShimState();
// Handles come from one counter for the whole process, so none is ever used twice.
uintptr_t QRShimNewHandleValue();
TQRShimWindow* QRShimFindWindow(HWND hwnd);
// The window, or its top-level.
TQRShimWindow* QRShimRootOf(HWND hwnd);
// Whether the window is the ancestor or the window itself.
bool QRShimIsInTree(HWND ancestor, HWND window);
// The client area's origin, and the client area, in screen coordinates.
TQRPoint QRShimClientOrigin(const TQRShimWindow& window);
TQRRect QRShimScreenClientRect(const TQRShimWindow& window);
uint64 QRShimNow();
// Presents drawing when the program is about to wait (a timeout above 0) or 16 ms have passed,
// then asks the back end for device events.
void QRShimPumpBackEnd(uint32 timeout);
// Lays the windows over one another where something was drawn, and shows it. While the
// program polls, the screen's context may have drawn anywhere: all of it is shown then.
void QRShimPresentDirty(bool polling = false);
// Marks an area of a window's client, or of the screen, as drawn, to be shown.
void QRShimMarkDirty(HWND hwnd, const TQRRect& clientArea);
void QRShimMarkScreenDirty(const TQRRect& screenArea);
// The desktop and its picture, from the back end's screens; the window services of the
// drawing ports.
void QRShimStartScreen();
void QRShimStopScreen();
// The window's context and pixels go with it.
void QRShimForgetWindowDC(TQRShimWindow& window);
// A window context is clipped to the window's client area, or while it paints to the area
// being painted.
void QRShimClipWindowDC(TQRShimWindow& window);
// Messages of a destroyed window go with it.
void QRShimForgetWindowMessages(HWND hwnd);
// Input and activation.
void QRShimActivate(HWND hwnd, uint32 how);
void QRShimActivateNext(HWND losing);
void QRShimSetFocus(HWND hwnd);
void QRShimSetCapture(HWND hwnd);
std::string QRShimNativeToUTF8(const std::string& native);
// Takes (or with remove false only looks at) the first input that matches the filter,
// resolving its window now.
bool QRShimTakeInput(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove);
// Runs sent work (the back end's window events) before anything is taken from the queue.
void QRShimRunSent();

} // namespace QRShim
