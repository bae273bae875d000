// The in-process back end: a virtual clock, configurable screens, in-memory surfaces, input
// from tests or scripts, scripted answers for the choosers, and screenshots. Whole-program
// tests run on it.
//
// The clock is in milliseconds and moves only when the program would: Pump(0) adds 1 ms,
// Sleep(n) adds n, a Pump that may wait jumps to the earliest of the next timer (the timeout
// the shim passes), the next script step and the timeout; and 1,000 reads of the clock with
// no pump or sleep in between add 1 ms, so that spinning on the clock alone cannot hang.
#pragma once

#include "QRScript.h"
#include "QRShimBackEnd.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QRShim {

struct TQRHeadlessSurface {
    TQRRect rect = kQRZeroRect;
    uint32 flags = 0;
    std::string title;
    bool visible = false;
    bool minimized = false;
    // What was presented, rows of the rect's width; unused while the surface shows the
    // presenter's picture in place: rows liveStride apart from live, the surface's first pixel.
    std::vector<uint32> pixels;
    const uint32* live = nullptr;
    int32 liveStride = 0;

    const uint32* Row(int32 y) const noexcept
    {
        return live ? live + ptrdiff_t(y) * liveStride : pixels.data() + ptrdiff_t(y) * rect.Width();
    }
};

struct TQRPresentRecord {
    HWND window;
    TQRRect area;
};

struct TQRHeadlessCursor {
    bool system = true;
    TQRStandardCursor kind = TQRStandardCursor::kArrow;
    TQRPoint hotSpot = {0, 0};
    bool visible = true;
    bool captured = false;
    std::vector<TQRPoint> warps;
    // The planes of the last cursor made from a bitmap, so that tests can tell cursors apart.
    std::vector<uint8> andPlane;
    std::vector<uint8> xorPlane;
};

class TQRScriptRunner;
class TQRScriptedDialogs;

class TQRHeadlessBackEnd final : public TQRShimBackEnd {
public:
    explicit TQRHeadlessBackEnd(std::vector<TQRScreenInfo> screens = QRDefaultScreens());
    ~TQRHeadlessBackEnd() override;

    std::vector<TQRScreenInfo> GetScreens() override;
    void CreateSurface(HWND window, const TQRSurfaceSpec& spec) override;
    void DestroySurface(HWND window) override;
    void ShowSurface(HWND window, bool show, bool activate) override;
    void MoveSurface(HWND window, const TQRRect& rect) override;
    void SetSurfaceTitle(HWND window, const std::string& title) override;
    void RaiseSurface(HWND window, bool activate) override;
    void MinimizeSurface(HWND window, bool minimized) override;
    // A present of the whole surface is shown in place; later presents from the same picture
    // copy nothing.
    void Present(HWND window, const TQRRect& area, const uint32* pixels, int32 stride) override;
    void KeepPresented(HWND window) override;
    void Pump(uint32 timeout) override;
    bool IsHeadless() const override { return true; }
    bool HasFailed() const override;
    void SetSystemCursor(TQRStandardCursor kind) override;
    void SetCursorPlanes(const uint8 andPlane[kQRCursorPlaneBytes], const uint8 xorPlane[kQRCursorPlaneBytes], TQRPoint hotSpot) override;
    void ShowCursor(bool show) override;
    void WarpCursor(const TQRPoint& point) override;
    void CaptureMouse(bool capture) override;
    void SetClipboardText(const std::string& text) override;
    bool GetClipboardText(std::string& out) override;
    // Logged and answered at once with the first button.
    int32 ShowMessageBox(const std::string& text) override;
    void Beep(uint32 milliseconds) override;
    // From the script's `answer color` steps, in order.
    bool ChooseColor(void* owner, uint8 rgb[3]) override;
    // Recorded; answers 0.
    int32 OpenDocument(const char* target) override;
    // The system's figures until a test sets its own.
    void GetMemoryStatus(uint64& total, uint64& available) override;
    uint64 Now() override;
    void Sleep(uint32 milliseconds) override;
    // The machine's until SetWallClock.
    void GetWallClock(int64& seconds, int32& nanoseconds) override;
    // '.' until SetDecimalSeparator.
    char GetDecimalSeparator() override;

    void SetNow(uint64 milliseconds) { fNow = milliseconds; }
    // The memory figures GetMemoryStatus answers from now on.
    void SetMemoryStatus(uint64 total, uint64 available);
    // The calendar clock reads the time given (seconds since 1970-01-01 UTC) now and moves on
    // with the virtual clock from here.
    void SetWallClock(int64 seconds);
    // The separator of number texts; the core's cached copy is forgotten, so the next number
    // text uses it.
    void SetDecimalSeparator(char separator);

    // Input at the current virtual time, delivered to the shim at once. Presses of one button
    // count as a multiple click when at most 500 ms apart and within 2 pixels of the last one.
    void MoveMouse(const TQRPoint& point);
    void Button(TQRMouseButton button, bool down);
    void Wheel(int32 notches);
    // The text goes with a key-down, as a desktop's text input does.
    void Key(uint8 virtualKey, bool down, const std::string& text = "");
    // Native text without a key, as an input method gives it.
    void Text(const std::string& text);
    void Drop(const TQRPoint& point, const std::vector<std::string>& paths);
    TQRPoint GetMousePosition() const { return fMouse; }
    // Off: warps are recorded but leave the mouse where it is, as on desktops that refuse them.
    void SetWarpsMoveMouse(bool moves) { fWarpsMoveMouse = moves; }

    // The script runs from Pump. Steps that cannot be read fail at once.
    void SetScript(const TQRScript& script);
    // A name for `until`.
    void SetPredicate(const std::string& name, std::function<bool()> predicate);
    void SetShotFolder(const std::string& folder) { fShotFolder = folder; }
    // Records a failure and unwinds the program: every GetMessage answers WM_QUIT, choosers
    // cancel, held keys and buttons come up.
    void Fail(const std::string& failure);
    // Records a failure when steps are left over (a waiting expect-exit counts as done).
    // Answers whether the run had no failure.
    bool Finish();
    const std::vector<std::string>& GetFailures() const { return fFailures; }

    const TQRHeadlessSurface* FindSurface(HWND window) const;
    // Front first.
    const std::vector<HWND>& GetSurfaceOrder() const { return fOrder; }
    const std::vector<TQRPresentRecord>& GetPresents() const { return fPresents; }
    void ClearPresents() { fPresents.clear(); }
    const std::vector<std::string>& GetMessageBoxes() const { return fMessageBoxes; }
    const std::vector<uint32>& GetBeeps() const { return fBeeps; }
    const std::vector<std::string>& GetOpenedDocuments() const { return fOpenedDocuments; }
    const TQRHeadlessCursor& GetCursor() const { return fCursor; }

    // What screen i shows: the visible surfaces bottom to top over the desktop colour, as
    // 0xRRGGBB pixels.
    bool ComposeScreen(size_t index, std::vector<uint32>& out, int32& width, int32& height) const;
    // The pixel at a screen point; false outside every screen.
    bool ProbePixel(const TQRPoint& point, uint32& rgb) const;
    // Every screen as an 8-bit RGB picture in the shot folder: NAME.png, or with several
    // screens NAME-0.png, NAME-1.png and so on. The name is a plain file name.
    bool WriteShot(const std::string& name, std::string& failure) const;

    static constexpr uint32 kDesktopColor = 0x3A6EA5;

private:
    friend class TQRScriptRunner;
    friend std::unique_ptr<TQRShimBackEnd> QRNewHeadlessBackEndFromEnvironment(std::string& error);

    TQRHeadlessSurface* Surface(HWND window);
    void Deliver(TQRDeviceEvent event);

    std::vector<TQRScreenInfo> fScreens;
    uint64 fNow = 0;
    uint32 fClockReads = 0;
    bool fWallClockSet = false;
    int64 fWallClockSeconds = 0;
    // The virtual time at which the calendar clock was set.
    uint64 fWallClockBase = 0;
    char fDecimalSeparator = '.';
    // Virtual time that pumps and sleeps have moved on.
    uint64 fPumped = 0;
    std::map<HWND, TQRHeadlessSurface> fSurfaces;
    std::vector<HWND> fOrder;
    std::vector<TQRPresentRecord> fPresents;
    std::vector<std::string> fMessageBoxes;
    std::vector<uint32> fBeeps;
    std::vector<std::string> fOpenedDocuments;
    bool fMemorySet = false;
    uint64 fMemoryTotal = 0;
    uint64 fMemoryAvailable = 0;
    std::string fClipboard;
    TQRHeadlessCursor fCursor;
    TQRPoint fMouse = {0, 0};
    bool fWarpsMoveMouse = true;
    // The last press, for click counting.
    TQRMouseButton fLastButton = TQRMouseButton::kLeft;
    uint64 fLastPressTime = 0;
    TQRPoint fLastPressPoint = {0, 0};
    int32 fClicks = 0;
    uint8 fKeysDown[256] = {};
    bool fButtonsDown[3] = {};
    std::unique_ptr<TQRScriptRunner> fRunner;
    std::unique_ptr<TQRScriptedDialogs> fDialogs;
    std::map<std::string, std::function<bool()>> fPredicates;
    std::string fShotFolder = ".";
    std::vector<std::string> fFailures;
    // A script from a file reports a script left unfinished when the program ends.
    bool fFinishOnExit = false;
};

// From TARVOLIN_SCREENS, TARVOLIN_SCRIPT and TARVOLIN_SHOTS; on a bad setting or script,
// null with the reason. Failures are written to standard error when the back end goes.
std::unique_ptr<TQRShimBackEnd> QRNewHeadlessBackEndFromEnvironment(std::string& error);
// The installed back end when it is the headless one.
TQRHeadlessBackEnd* QRGetHeadlessBackEnd();

} // namespace QRShim
