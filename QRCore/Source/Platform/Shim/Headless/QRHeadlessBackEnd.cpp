/*
 * Plays the part of a desktop in memory: surfaces, cursor, input, clipboard and dialogs are plain
 * data that a script or a test can drive and inspect. Pump moves a virtual clock and then lets the
 * script runner act; input methods such as Button and Key build device events and pass them
 * through Deliver to the shim. Pictures come in through Present and are read back by
 * ComposeScreen, ProbePixel and WriteShot. fSurfaces and fOrder have to name the same windows.
 * Failures gather in fFailures, which HasFailed and Finish report and the destructor prints.
 */
#include "QRHeadlessBackEnd.h"

#include "QRCodePage.h"
#include "QRException.h"
#include "QRPngWriter.h"
#include "QRString.h"
#include "QRScriptRunner.h"
#include "QRScriptedDialogs.h"
#include "../QRShimState.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace QRShim {

namespace {

// A spin on the clock alone moves it this much per this many reads.
constexpr uint32 kReadsPerMillisecond = 1000;
// Presses of one button closer than this in time and place count as one multiple click.
constexpr uint64 kDoubleClickTime = 500;
constexpr int32 kDoubleClickDistance = 2;
// A run may move the clock this far; beyond it the program waits for what no test gives.
constexpr uint64 kRunBudget = 10 * 60 * 1000;

} // namespace

TQRHeadlessBackEnd::TQRHeadlessBackEnd(std::vector<TQRScreenInfo> screens)
    : fScreens(std::move(screens)), fDialogs(std::make_unique<TQRScriptedDialogs>(*this))
{
    if (!fScreens.empty())
        fMouse = fScreens.front().bounds.GetCenter();
    // The provider is a bare pointer into this object, which is why the destructor has to withdraw
    // it.
    QRSetDialogProvider(fDialogs.get());
}

TQRHeadlessBackEnd::~TQRHeadlessBackEnd()
{
    // Withdrawn only if it is still ours, so a provider set by someone else in the meantime stays.
    if (QRGetDialogProvider() == fDialogs.get())
        QRSetDialogProvider(nullptr);
    // An unfinished script is added only when nothing else failed, since an earlier failure
    // already explains why it stopped.
    if (fFinishOnExit && fRunner && !fRunner->Finished() && fFailures.empty())
        fFailures.push_back(fRunner->CurrentStep() + ": the program ended before the script did");
    for (const std::string& failure : fFailures)
        std::fprintf(stderr, "Tarvolin script: %s\n", failure.c_str());
}

bool TQRHeadlessBackEnd::HasFailed() const
{
    // An unfinished script counts here before the destructor has written it down, so WinMain can
    // ask while the back end is still there.
    return !fFailures.empty() || (fFinishOnExit && fRunner && !fRunner->Finished());
}

namespace {

// A surface that shows the picture in place takes its own copy of it.
void KeepOwnCopy(TQRHeadlessSurface& s)
{
    if (!s.live)
        return;
    const int32 width = s.rect.Width();
    // The source rows may lie further apart than the width, while pixels is packed without gaps,
    // hence row by row. live is cleared last because Row still has to read from the shown picture
    // during the copy.
    for (int32 y = 0; y < s.rect.Height(); ++y)
        std::memcpy(&s.pixels[size_t(y) * size_t(width)], s.Row(y), size_t(width) * sizeof(uint32));
    s.live = nullptr;
}

} // namespace

TQRHeadlessSurface* TQRHeadlessBackEnd::Surface(HWND window)
{
    auto it = fSurfaces.find(window);
    return it == fSurfaces.end() ? nullptr : &it->second;
}

const TQRHeadlessSurface* TQRHeadlessBackEnd::FindSurface(HWND window) const
{
    auto it = fSurfaces.find(window);
    return it == fSurfaces.end() ? nullptr : &it->second;
}

std::vector<TQRScreenInfo> TQRHeadlessBackEnd::GetScreens()
{
    return fScreens;
}

void TQRHeadlessBackEnd::CreateSurface(HWND window, const TQRSurfaceSpec& spec)
{
    TQRHeadlessSurface& s = fSurfaces[window];
    s.rect = spec.rect;
    s.live = nullptr;
    // A negative width or height counts as 0; cast straight to size_t it would ask for an enormous
    // buffer.
    s.pixels.assign(size_t(std::max(spec.rect.Width(), 0)) * size_t(std::max(spec.rect.Height(), 0)), 0);
    s.flags = spec.flags;
    s.title = spec.title;
    // fOrder runs from the topmost window down, so a new one starts on top.
    fOrder.insert(fOrder.begin(), window);
}

void TQRHeadlessBackEnd::DestroySurface(HWND window)
{
    // Both have to go together: ComposeScreen and ProbePixel look up each window of fOrder with
    // at(), which throws for one that is not in fSurfaces.
    fSurfaces.erase(window);
    std::erase(fOrder, window);
}

void TQRHeadlessBackEnd::ShowSurface(HWND window, bool show, bool activate)
{
    if (TQRHeadlessSurface* s = Surface(window)) {
        s->visible = show;
        if (show && activate)
            RaiseSurface(window, true);
    }
}

void TQRHeadlessBackEnd::MoveSurface(HWND window, const TQRRect& rect)
{
    TQRHeadlessSurface* s = Surface(window);
    if (!s)
        return;
    // A surface of a new size shows nothing until it is presented again; one of the same size
    // keeps what it showed, which the picture no longer holds under it.
    if (!rect.IsSameSize(s->rect)) {
        s->live = nullptr;
        s->pixels.assign(size_t(std::max(rect.Width(), 0)) * size_t(std::max(rect.Height(), 0)), 0);
    } else {
        KeepOwnCopy(*s);
    }
    s->rect = rect;
}

void TQRHeadlessBackEnd::SetSurfaceTitle(HWND window, const std::string& title)
{
    if (TQRHeadlessSurface* s = Surface(window))
        s->title = title;
}

void TQRHeadlessBackEnd::RaiseSurface(HWND window, bool)
{
    if (!Surface(window))
        return;
    std::erase(fOrder, window);
    fOrder.insert(fOrder.begin(), window);
}

void TQRHeadlessBackEnd::MinimizeSurface(HWND window, bool minimized)
{
    if (TQRHeadlessSurface* s = Surface(window))
        s->minimized = minimized;
}

void TQRHeadlessBackEnd::Present(HWND window, const TQRRect& area, const uint32* pixels, int32 stride)
{
    TQRHeadlessSurface* s = Surface(window);
    if (!s)
        return;
    int32 width = s->rect.Width();
    int32 height = s->rect.Height();
    TQRRect r = area;
    // area is relative to the surface. It is clipped to it, and a present that falls wholly
    // outside is not recorded.
    if (!r.Intersect({0, 0, width, height}))
        return;
    fPresents.push_back({window, r});
    // pixels belongs to the corner of area, so the clipped part starts further in: with area.top
    // at -5 and r.top at 0 it begins five rows down. stride counts pixels, not bytes.
    const uint32* first = pixels + ptrdiff_t(r.top - area.top) * stride + (r.left - area.left);
    // The picture shown in place already holds what is presented from it.
    if (s->live && stride == s->liveStride && first == s->Row(r.top) + r.left)
        return;
    // A present of the whole surface copies nothing and keeps a pointer to the caller's pixels.
    // They must stay valid until another whole present replaces them or KeepOwnCopy takes a copy.
    if (r == TQRRect{0, 0, width, height}) {
        s->live = first;
        s->liveStride = stride;
        return;
    }
    // Only a part changes, so the surface needs pixels of its own in which the rest stays as it
    // was shown.
    KeepOwnCopy(*s);
    for (int32 y = r.top; y < r.bottom; ++y)
        std::memcpy(&s->pixels[size_t(y) * size_t(width) + size_t(r.left)], first + ptrdiff_t(y - r.top) * stride,
                    size_t(r.Width()) * sizeof(uint32));
}

void TQRHeadlessBackEnd::KeepPresented(HWND window)
{
    // To be called before memory that was presented whole goes away or is reused. A null window
    // stands for all surfaces.
    if (!window) {
        for (auto& [handle, surface] : fSurfaces)
            KeepOwnCopy(surface);
    } else if (TQRHeadlessSurface* s = Surface(window)) {
        KeepOwnCopy(*s);
    }
}

void TQRHeadlessBackEnd::Pump(uint32 timeout)
{
    fClockReads = 0;
    uint64 before = fNow;
    if (timeout == 0) {
        fNow += 1;
    } else {
        // The clock jumps instead of waiting: at 1000 with a timeout of 500 and a step due at 1200
        // it goes to 1200, and the step can run below. Without a pending script the clock moves by
        // the full timeout.
        uint64 target = fNow + timeout;
        if (fRunner && !fRunner->Finished())
            target = std::min(target, fRunner->NextDue());
        else
            // With nothing scripted to come, a second instance is the one thing to wait for.
            QRShimWaitForWakeSource(timeout);
        // Time moves on by at least 1 even when the next step is already overdue, so repeated
        // pumps cannot stand still.
        fNow = std::max(fNow + 1, target);
    }
    fPumped += fNow - before;
    if (fRunner)
        fRunner->Run();
    // Checked only while there is no failure, so the overrun is reported once and does not follow
    // another failure.
    if (fFailures.empty() && fPumped > kRunBudget)
        Fail("the program ran for more than 10 minutes of virtual time");
}

void TQRHeadlessBackEnd::SetSystemCursor(TQRStandardCursor kind)
{
    fCursor.system = true;
    fCursor.kind = kind;
}

void TQRHeadlessBackEnd::SetCursorPlanes(const uint8 andPlane[kQRCursorPlaneBytes],
                                         const uint8 xorPlane[kQRCursorPlaneBytes], TQRPoint hotSpot)
{
    // The system flag tells which half of fCursor counts; the planes are copied, so the caller's
    // arrays need not last.
    fCursor.system = false;
    fCursor.andPlane.assign(andPlane, andPlane + kQRCursorPlaneBytes);
    fCursor.xorPlane.assign(xorPlane, xorPlane + kQRCursorPlaneBytes);
    fCursor.hotSpot = hotSpot;
}

void TQRHeadlessBackEnd::ShowCursor(bool show)
{
    fCursor.visible = show;
}

void TQRHeadlessBackEnd::WarpCursor(const TQRPoint& point)
{
    // Each request is recorded, whether or not the mouse follows it.
    fCursor.warps.push_back(point);
    if (fWarpsMoveMouse) {
        fMouse = point;
        return;
    }
    // As a desktop that refuses the warp: the system reports the mouse where it still is.
    MoveMouse(fMouse);
}

void TQRHeadlessBackEnd::CaptureMouse(bool capture)
{
    fCursor.captured = capture;
}

void TQRHeadlessBackEnd::SetClipboardText(const std::string& text)
{
    fClipboard = text;
}

bool TQRHeadlessBackEnd::GetClipboardText(std::string& out)
{
    out = fClipboard;
    return true;
}

int32 TQRHeadlessBackEnd::ShowMessageBox(const std::string& text)
{
    fMessageBoxes.push_back(text);
    return 0;
}

void TQRHeadlessBackEnd::GetMemoryStatus(uint64& total, uint64& available)
{
    if (!fMemorySet) {
        TQRShimBackEnd::GetMemoryStatus(total, available);
        return;
    }
    total = fMemoryTotal;
    available = fMemoryAvailable;
}

void TQRHeadlessBackEnd::SetMemoryStatus(uint64 total, uint64 available)
{
    fMemorySet = true;
    fMemoryTotal = total;
    fMemoryAvailable = available;
}

void TQRHeadlessBackEnd::Beep(uint32 milliseconds)
{
    fBeeps.push_back(milliseconds);
}

bool TQRHeadlessBackEnd::ChooseColor(void*, uint8 rgb[3])
{
    return fDialogs->ChooseColor(rgb);
}

int32 TQRHeadlessBackEnd::OpenDocument(const char* target)
{
    fOpenedDocuments.push_back(target ? target : "");
    return kQRNoError;
}

uint64 TQRHeadlessBackEnd::Now()
{
    // Without this step a loop that only reads the clock until some time has come would never end.
    // The step is not added to fPumped, so it does not use up the run budget.
    if (++fClockReads >= kReadsPerMillisecond) {
        fClockReads = 0;
        ++fNow;
    }
    return fNow;
}

void TQRHeadlessBackEnd::GetWallClock(int64& seconds, int32& nanoseconds)
{
    if (!fWallClockSet) {
        TQRShimBackEnd::GetWallClock(seconds, nanoseconds);
        return;
    }
    // The wall clock follows the virtual one from the moment it was set: set at 4000 and read at
    // 5250, it is 1 second and 250000000 nanoseconds further.
    const uint64 elapsed = fNow - fWallClockBase;
    seconds = fWallClockSeconds + int64(elapsed / 1000);
    nanoseconds = int32(elapsed % 1000) * 1000000;
}

char TQRHeadlessBackEnd::GetDecimalSeparator()
{
    return fDecimalSeparator;
}

void TQRHeadlessBackEnd::SetWallClock(int64 seconds)
{
    fWallClockSet = true;
    fWallClockSeconds = seconds;
    fWallClockBase = fNow;
}

void TQRHeadlessBackEnd::SetDecimalSeparator(char separator)
{
    fDecimalSeparator = separator;
    QRForgetDecimalSeparator();
}

void TQRHeadlessBackEnd::Sleep(uint32 milliseconds)
{
    fClockReads = 0;
    // Nothing really waits and the script does not run here, but the time counts towards the run
    // budget as in Pump.
    fNow += milliseconds;
    fPumped += milliseconds;
}

void TQRHeadlessBackEnd::Deliver(TQRDeviceEvent event)
{
    // Stamped with the virtual time here, whatever the caller left in the field.
    event.time = fNow;
    QRShimDeliverDeviceEvent(event);
}

void TQRHeadlessBackEnd::MoveMouse(const TQRPoint& point)
{
    fMouse = point;
    TQRDeviceEvent e;
    e.kind = TQRDeviceEventKind::kMouseMove;
    e.point = point;
    Deliver(e);
}

void TQRHeadlessBackEnd::Button(TQRMouseButton button, bool down)
{
    TQRDeviceEvent e;
    e.kind = TQRDeviceEventKind::kMouseButton;
    e.point = fMouse;
    e.button = button;
    e.down = down;
    if (down) {
        // Measured from the previous press, not from the first: presses at 1000, 1400 and 1900 in
        // one place count 1, 2 and 3. Another button, a longer gap or a larger move starts again
        // at 1.
        bool again = fClicks > 0 && button == fLastButton && fNow - fLastPressTime <= kDoubleClickTime
                     && std::abs(fMouse.x - fLastPressPoint.x) <= kDoubleClickDistance
                     && std::abs(fMouse.y - fLastPressPoint.y) <= kDoubleClickDistance;
        fClicks = again ? fClicks + 1 : 1;
        fLastButton = button;
        fLastPressTime = fNow;
        fLastPressPoint = fMouse;
    }
    // A release carries the count of the latest press.
    e.clicks = fClicks;
    // Set before the event goes out, so that a Fail during its handling sees the button as it now
    // is and does not release it twice.
    fButtonsDown[size_t(button)] = down;
    Deliver(e);
}

void TQRHeadlessBackEnd::Wheel(int32 notches)
{
    TQRDeviceEvent e;
    e.kind = TQRDeviceEventKind::kWheel;
    e.point = fMouse;
    e.wheelDelta = notches * WHEEL_DELTA;
    Deliver(e);
}

void TQRHeadlessBackEnd::Key(uint8 virtualKey, bool down, const std::string& text)
{
    TQRDeviceEvent e;
    e.kind = TQRDeviceEventKind::kKey;
    e.virtualKey = virtualKey;
    e.down = down;
    // Must be read before fKeysDown is updated below: a press of a key already held is a repeat.
    e.repeat = down && fKeysDown[virtualKey];
    // The general modifier codes do not tell the side, so the left key is reported for them.
    switch (virtualKey) {
    case VK_SHIFT: e.sideKey = VK_LSHIFT; break;
    case VK_CONTROL: e.sideKey = VK_LCONTROL; break;
    case VK_MENU: e.sideKey = VK_LMENU; break;
    }
    // VK_PRIOR to VK_DOWN is one unbroken range holding the page keys, End, Home and the arrows.
    e.extended = (virtualKey >= VK_PRIOR && virtualKey <= VK_DOWN) || virtualKey == VK_INSERT
                 || virtualKey == VK_DELETE || virtualKey == VK_APPS;
    fKeysDown[virtualKey] = down;
    Deliver(e);
    // The text follows the press as an event of its own; a release brings none.
    if (down && !text.empty())
        Text(text);
}

void TQRHeadlessBackEnd::Text(const std::string& text)
{
    TQRDeviceEvent e;
    e.kind = TQRDeviceEventKind::kText;
    e.text = text;
    Deliver(e);
}

void TQRHeadlessBackEnd::Drop(const TQRPoint& point, const std::vector<std::string>& paths)
{
    TQRDeviceEvent e;
    e.kind = TQRDeviceEventKind::kDrop;
    e.point = point;
    e.paths = paths;
    Deliver(e);
}

void TQRHeadlessBackEnd::SetScript(const TQRScript& script)
{
    fRunner = std::make_unique<TQRScriptRunner>(*this, script);
}

void TQRHeadlessBackEnd::SetPredicate(const std::string& name, std::function<bool()> predicate)
{
    fPredicates[name] = std::move(predicate);
}

void TQRHeadlessBackEnd::Fail(const std::string& failure)
{
    // The step is named at the moment of failure, because the runner may have moved on by the time
    // the message is printed.
    std::string where = fRunner ? fRunner->CurrentStep() : std::string();
    fFailures.push_back(where.empty() ? failure : where + ": " + failure);
    QRShimState().unwinding = true;
    // A polling loop waits for the button to come up.
    for (size_t b = 0; b < 3; ++b)
        if (fButtonsDown[b])
            Button(TQRMouseButton(b), false);
    for (int32 k = 0; k < 256; ++k)
        if (fKeysDown[k])
            Key(uint8(k), false);
}

bool TQRHeadlessBackEnd::Finish()
{
    // Unlike the check in the destructor this goes through Fail, which also releases held buttons
    // and keys and sets the unwinding flag.
    if (fRunner && !fRunner->Finished() && fFailures.empty())
        Fail("the program ended before the script did");
    return fFailures.empty();
}

bool TQRHeadlessBackEnd::ComposeScreen(size_t index, std::vector<uint32>& out, int32& width, int32& height) const
{
    if (index >= fScreens.size())
        return false;
    const TQRRect& bounds = fScreens[index].bounds;
    width = bounds.Width();
    height = bounds.Height();
    out.assign(size_t(width) * size_t(height), kDesktopColor);
    // Drawn from the lowest window to the topmost, so that upper ones cover those below.
    for (auto it = fOrder.rbegin(); it != fOrder.rend(); ++it) {
        const TQRHeadlessSurface& s = fSurfaces.at(*it);
        if (!s.visible || s.minimized)
            continue;
        TQRRect shown = s.rect;
        shown.Intersect(bounds);
        for (int32 y = shown.top; y < shown.bottom; ++y)
            for (int32 x = shown.left; x < shown.right; ++x)
                out[size_t(y - bounds.top) * size_t(width) + size_t(x - bounds.left)] =
                    s.Row(y - s.rect.top)[x - s.rect.left] & 0xFFFFFF;
    }
    return true;
}

bool TQRHeadlessBackEnd::ProbePixel(const TQRPoint& point, uint32& rgb) const
{
    bool onScreen = std::any_of(fScreens.begin(), fScreens.end(),
                                [&](const TQRScreenInfo& s) { return s.bounds.Contains(point); });
    if (!onScreen)
        return false;
    rgb = kDesktopColor;
    // Searched from the top, so the first window that holds the point is the one seen there; the
    // search stops at it.
    for (HWND h : fOrder) {
        const TQRHeadlessSurface& s = fSurfaces.at(h);
        if (s.visible && !s.minimized && s.rect.Contains(point)) {
            rgb = s.Row(point.y - s.rect.top)[point.x - s.rect.left] & 0xFFFFFF;
            break;
        }
    }
    return true;
}

bool TQRHeadlessBackEnd::WriteShot(const std::string& name, std::string& failure) const
{
    // A slash could lead out of fShotFolder, and a leading dot would make a hidden file or one of
    // the names "." and "..".
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') {
        failure = "a shot is named by a plain file name, not " + name;
        return false;
    }
    for (size_t i = 0; i < fScreens.size(); ++i) {
        std::vector<uint32> pixels;
        int32 width = 0, height = 0;
        ComposeScreen(i, pixels, width, height);
        TQRPixelMap map;
        map.Set(pixels.data(), width * 4, width, height, 32, 32, 4, true, kQRPixelFormatPlain);
        std::string path = fShotFolder;
        path.append("/").append(name);
        // The screen number is added only when there are several: "menu" gives menu.png on one
        // screen, menu-0.png and menu-1.png on two. If a later screen fails, the files already
        // written stay.
        if (fScreens.size() > 1)
            path.append("-").append(std::to_string(i));
        path.append(".png");
        TQRHeapString native;
        if (!QRUTF8ToNative(path.c_str(), int32(path.size()), native) || QRSavePNG(native, map, false) != kQRNoError) {
            failure = "cannot write " + path;
            return false;
        }
    }
    return true;
}

std::unique_ptr<TQRShimBackEnd> QRNewHeadlessBackEndFromEnvironment(std::string& error)
{
    std::vector<TQRScreenInfo> screens = QRDefaultScreens();
    // An unset or empty variable keeps the default screens; one that cannot be parsed stops the
    // start instead of falling back to them.
    if (const char* text = std::getenv("TARVOLIN_SCREENS"); text && *text && !QRParseScreens(text, screens)) {
        error = "TARVOLIN_SCREENS is not a list of WxH@X,Y/L,T,R,B entries";
        return nullptr;
    }
    auto backEnd = std::make_unique<TQRHeadlessBackEnd>(screens);
    if (const char* folder = std::getenv("TARVOLIN_SHOTS"); folder && *folder)
        backEnd->SetShotFolder(folder);
    if (const char* path = std::getenv("TARVOLIN_SCRIPT"); path && *path) {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            error = std::string("cannot read the script ") + path;
            return nullptr;
        }
        std::ostringstream text;
        text << file.rdbuf();
        TQRScript script;
        if (!TQRScript::Parse(text.str(), script, error)) {
            // Parse has left its own message in error, and the path is put in front of it.
            error = std::string(path) + ": " + error;
            return nullptr;
        }
        backEnd->SetScript(script);
        // Only a script from the environment is required to reach its end by HasFailed and the
        // destructor. For one given through SetScript alone, Finish does that check.
        backEnd->fFinishOnExit = true;
    }
    return backEnd;
}

TQRHeadlessBackEnd* QRGetHeadlessBackEnd()
{
    // Null when no back end is set or another kind is running, so the caller has to test the
    // result.
    return dynamic_cast<TQRHeadlessBackEnd*>(QRShimGetBackEnd());
}

} // namespace QRShim
