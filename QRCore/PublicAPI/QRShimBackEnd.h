// The narrow interface between the shim and what shows its windows: the desktop back end or
// the in-process headless one. The shim owns every pixel buffer; a back end shows top-level
// surfaces, delivers device events and keeps the clock.
#pragma once

#include "QRShimInput.h"
#include "QRShimTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace QRShim {

struct TQRScreenInfo {
    TQRRect bounds;
    TQRRect workArea;
    bool primary;
};

// Screens as TARVOLIN_SCREENS gives them: entries "WxH[@X,Y][/L,T,R,B]" separated by ';', the
// first primary; the origin defaults to 0,0 and the work area to the bounds. Answers false,
// leaving out empty, for any other text.
bool QRParseScreens(const char* text, std::vector<TQRScreenInfo>& out);
// The screens without a setting: one of 1280 x 800.
std::vector<TQRScreenInfo> QRDefaultScreens();

// Surface flags.
constexpr uint32 kQRSurfaceBorderless = 0x01;
constexpr uint32 kQRSurfaceTopmost = 0x02;
constexpr uint32 kQRSurfaceTool = 0x04;
constexpr uint32 kQRSurfaceDecorated = 0x08;
constexpr uint32 kQRSurfaceOwned = 0x10;

struct TQRSurfaceSpec {
    // The client area in screen coordinates.
    TQRRect rect;
    uint32 flags;
    std::string title;  // UTF-8
};

enum class TQRDeviceEventKind : uint8 {
    kMouseMove,
    kMouseButton,
    kWheel,
    kKey,
    kText,
    kDrop,
    kSurfaceFocus,
    kSurfaceClose,
    kSurfaceMove,
    kSurfaceResize,
    kSurfaceMinimize,
    kSurfaceExpose,
    kQuit,
};

enum class TQRMouseButton : uint8 { kLeft, kRight, kMiddle };

// What a back end reports. Points are in screen coordinates; time is the shim's clock.
struct TQRDeviceEvent {
    TQRDeviceEventKind kind = TQRDeviceEventKind::kMouseMove;
    uint64 time = 0;
    TQRPoint point = {0, 0};
    // kMouseButton.
    TQRMouseButton button = TQRMouseButton::kLeft;
    bool down = false;  // also kKey
    // The back end's click count: 1, 2, 3... for presses of one button close in time and place.
    int32 clicks = 1;
    // kWheel: 120 a notch, positive away from the user.
    int32 wheelDelta = 0;
    // kKey. sideKey names the left or right form (VK_LSHIFT...) when the back end knows it;
    // the generic key then follows the two sides.
    uint8 virtualKey = 0;
    uint8 sideKey = 0;
    uint8 scanCode = 0;
    bool extended = false;
    bool repeat = false;
    // kText: native bytes; kDrop: native paths.
    std::string text;
    std::vector<std::string> paths;
    // kSurface...: the surface's window; width and height for kSurfaceResize, point for
    // kSurfaceMove; flag for kSurfaceFocus (gained) and kSurfaceMinimize (minimized).
    HWND surface = nullptr;
    int32 width = 0;
    int32 height = 0;
    bool flag = false;
};

class TQRShimBackEnd {
public:
    TQRShimBackEnd() = default;
    TQRShimBackEnd(const TQRShimBackEnd&) = delete;
    TQRShimBackEnd& operator=(const TQRShimBackEnd&) = delete;
    virtual ~TQRShimBackEnd();

    // Primary first.
    virtual std::vector<TQRScreenInfo> GetScreens() = 0;

    // A surface is named by its top-level window.
    virtual void CreateSurface(HWND window, const TQRSurfaceSpec& spec) = 0;
    virtual void DestroySurface(HWND window) = 0;
    virtual void ShowSurface(HWND window, bool show, bool activate) = 0;
    virtual void MoveSurface(HWND window, const TQRRect& rect) = 0;
    virtual void SetSurfaceTitle(HWND window, const std::string& title) = 0;
    // Puts the surface above the others; activate false changes only the stacking (a window
    // that follows its owner up).
    virtual void RaiseSurface(HWND window, bool activate) = 0;
    virtual void MinimizeSurface(HWND window, bool minimized) = 0;
    // Shows an area of the surface (in its own coordinates): 0xAARRGGBB pixels from the area's
    // top-left pixel, top-down, rows stride pixels apart. The shim's screen picture stays as
    // presented until the surface is presented again or KeepPresented is called for it, so a
    // back end may show the picture in place of a copy.
    virtual void Present(HWND window, const TQRRect& area, const uint32* pixels, int32 stride) = 0;
    // The picture under the surface is about to change without being presented to it again (the
    // window is hidden or minimized, the screen's context draws, the picture goes away): a back
    // end that shows the picture in place takes its own copy now. Null: every surface.
    virtual void KeepPresented(HWND) {}

    // Delivers waiting device events to QRShimDeliverDeviceEvent; waits up to the timeout in
    // milliseconds when there are none.
    virtual void Pump(uint32 timeout) = 0;

    virtual void SetSystemCursor(TQRStandardCursor kind) = 0;
    virtual void SetCursorPlanes(const uint8 andPlane[kQRCursorPlaneBytes], const uint8 xorPlane[kQRCursorPlaneBytes], TQRPoint hotSpot) = 0;
    virtual void ShowCursor(bool show) = 0;
    virtual void WarpCursor(const TQRPoint& point) = 0;
    virtual void CaptureMouse(bool capture) = 0;

    // UTF-8.
    virtual void SetClipboardText(const std::string& text) = 0;
    virtual bool GetClipboardText(std::string& out) = 0;
    // Answers the button chosen.
    virtual int32 ShowMessageBox(const std::string& text) = 0;
    // The desktop's forms, as the plain system services give them; the headless back end
    // answers from its script and records instead.
    virtual void Beep(uint32 milliseconds);
    // zenity, waited for as the file choosers wait (windows keep drawing, timers run); a
    // missing zenity is told in the message box.
    virtual bool ChooseColor(void* owner, uint8 rgb[3]);
    virtual int32 OpenDocument(const char* target);
    virtual void GetMemoryStatus(uint64& total, uint64& available);
    // The calendar clock and the decimal separator; the headless back end answers settable
    // ones so that tests depend on neither the machine's clock nor its locale.
    virtual void GetWallClock(int64& seconds, int32& nanoseconds);
    virtual char GetDecimalSeparator();

    // True for the in-process back end that shows nothing outside the program.
    virtual bool IsHeadless() const { return false; }
    // Whether a check the back end was given to run failed (a script step); the program then
    // ends with status 1 whatever it answered itself.
    virtual bool HasFailed() const { return false; }

    // Milliseconds, monotonic.
    virtual uint64 Now() = 0;
    virtual void Sleep(uint32 milliseconds) = 0;
};

// Installs the back end (the caller keeps ownership) and the shim's system services, and
// resets every table of the shim. Null shuts the shim down.
void QRShimStart(TQRShimBackEnd* backEnd);
// The back end TARVOLIN_PLATFORM names (headless; the desktop one when unset), made and
// installed. On failure says why on standard error and answers false.
bool QRShimStartFromEnvironment();
// Destroys what is left of windows and timers, and the back end QRShimStartFromEnvironment
// made.
void QRShimShutdown();
TQRShimBackEnd* QRShimGetBackEnd();
// The back end's screens, primary first.
std::vector<TQRScreenInfo> QRShimGetScreens();

// Called by the back end from Pump.
void QRShimDeliverDeviceEvent(const TQRDeviceEvent& event);

// The window that stands for the whole program: a close request of the system goes to it.
void QRShimSetMainWindow(HWND window);
HWND QRShimGetMainWindow();

// Outside work that the shim looks after at every wake (the single-instance channel): poll
// runs after each pump of the back end, and the headless back end, when it would wait with
// nothing of its own due, waits on the descriptors in real time. An empty source removes it.
struct TQRShimWakeSource {
    std::function<std::vector<int>()> descriptors;
    std::function<void()> poll;
};
void QRShimSetWakeSource(TQRShimWakeSource source);

// Delivers a second instance's paths (UTF-8) as the instance channel does; the platform's
// start-up installs it, and the headless script's hand-over step calls it.
using TQRHandOverHook = std::function<void(const std::vector<std::string>& paths)>;
void QRSetHandOverHook(TQRHandOverHook hook);
const TQRHandOverHook& QRGetHandOverHook();
// Waits up to the timeout, in real milliseconds, for a descriptor of the source to be
// readable; at once when there is none. Answers whether one was.
bool QRShimWaitForWakeSource(uint32 timeout);

} // namespace QRShim
