/*
 * Puts the shim's windows, pointer, clipboard and clock on the desktop through SDL2.
 * QRNewSDLBackEnd reads the developer screens, starts SDL's video and makes the back end, which
 * enters itself in gBackEnd so that QRSDLNativeWindow can reach its window map. Calls on a surface
 * look its HWND up in that map and do nothing when it has no window. Positions leave through the
 * translator's screen offset; Pump hands SDL's events to the same translator and delivers the
 * resulting device events in order.
 */
#include "QRSDLBackEnd.h"

#include "QRSDLTranslator.h"
#include "QRShimInput.h"
#include "QRShimWindow.h"
#include "QRZenityDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <unistd.h>
#include <vector>

// Last: it brings the X11 headers and their macros along.
#include <SDL_syswm.h>

namespace QRShim {

namespace {

class TQRSDLBackEnd;
// Set by the constructor and cleared by the destructor. QRSDLNativeWindow tests it, so it may be
// called while no back end exists.
TQRSDLBackEnd* gBackEnd = nullptr;

// SDL wants sizes where TQRRect has edges: {10, 20, 110, 70} becomes {10, 20, 100, 50}.
SDL_Rect ToSDL(const TQRRect& r)
{
    return {r.left, r.top, r.Width(), r.Height()};
}

// The smallest rectangle around every screen: two of 1920 by 1080 side by side give {0, 0, 3840,
// 1080}. The list must not be empty, since front() is read first.
TQRRect Bounds(const std::vector<TQRScreenInfo>& screens)
{
    TQRRect box = screens.front().bounds;
    for (const TQRScreenInfo& s : screens) {
        box.left = std::min(box.left, s.bounds.left);
        box.top = std::min(box.top, s.bounds.top);
        box.right = std::max(box.right, s.bounds.right);
        box.bottom = std::max(box.bottom, s.bounds.bottom);
    }
    return box;
}

// Takes over the video subsystem that QRNewSDLBackEnd has started, and owns the windows and
// cursors it makes.
class TQRSDLBackEnd final : public TQRShimBackEnd {
public:
    // Developer screens come from TARVOLIN_SCREENS: the window that covers them stands for the
    // whole screen, decorated, with its client coordinates as the screen coordinates.
    explicit TQRSDLBackEnd(std::vector<TQRScreenInfo> developerScreens)
        : fDeveloperScreens(std::move(developerScreens)),
          fDialogs([]() { return QRSDLNativeWindow(GetActiveWindow() ? GetActiveWindow() : QRShimGetMainWindow()); })
    {
        gBackEnd = this;
        // SDL sends SDL_TEXTINPUT only while text input is on, and the translator takes ordinary
        // typed characters from those events.
        SDL_StartTextInput();
        SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
        // The provider is a member of this object, so the destructor has to withdraw it before the
        // member goes.
        QRSetDialogProvider(&fDialogs);
    }

    ~TQRSDLBackEnd() override
    {
        // Another provider may have been installed in the meantime; that one is left in place.
        if (QRGetDialogProvider() == &fDialogs)
            QRSetDialogProvider(nullptr);
        for (auto& [window, sdl] : fWindows)
            SDL_DestroyWindow(sdl);
        if (fCustomCursor)
            SDL_FreeCursor(fCustomCursor);
        for (SDL_Cursor* c : fSystemCursors)
            if (c)
                SDL_FreeCursor(c);
        // Pairs with the SDL_InitSubSystem in QRNewSDLBackEnd. It comes after the windows and
        // cursors, which need the video subsystem to be destroyed properly.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        gBackEnd = nullptr;
    }

    std::vector<TQRScreenInfo> GetScreens() override
    {
        if (!fDeveloperScreens.empty())
            return fDeveloperScreens;
        std::vector<TQRScreenInfo> screens;
        // Display 0 is the primary one on X11.
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect bounds;
            SDL_Rect usable;
            if (SDL_GetDisplayBounds(i, &bounds) != 0)
                continue;
            // Without a known work area the whole display counts as usable.
            if (SDL_GetDisplayUsableBounds(i, &usable) != 0)
                usable = bounds;
            // The first display that gets into the list is the primary one: if display 0 has no
            // bounds and is skipped, display 1 takes its place.
            screens.push_back({{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h},
                               {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h},
                               screens.empty()});
        }
        return screens.empty() ? QRDefaultScreens() : screens;
    }

    void CreateSurface(HWND window, const TQRSurfaceSpec& spec) override
    {
        // In developer mode the surface that covers all the screens exactly becomes the anchor. It
        // keeps its decoration even when a borderless surface is asked for.
        bool anchor = !fDeveloperScreens.empty() && spec.rect == Bounds(fDeveloperScreens);
        // The window stays hidden until ShowSurface, so it does not appear before it has been
        // placed.
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if ((spec.flags & kQRSurfaceBorderless) && !anchor)
            flags |= (spec.flags & kQRSurfaceTopmost) ? SDL_WINDOW_POPUP_MENU : SDL_WINDOW_BORDERLESS;
        if (spec.flags & kQRSurfaceTool)
            flags |= SDL_WINDOW_UTILITY;
        if (spec.flags & kQRSurfaceTopmost)
            flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        if (spec.flags & kQRSurfaceOwned)
            flags |= SDL_WINDOW_SKIP_TASKBAR;
        TQRPoint offset = fTranslator.GetScreenOffset();
        // The anchor is centred by SDL, so its real position is known only after it has been made;
        // other surfaces are placed by the offset in force.
        int x = anchor ? int(SDL_WINDOWPOS_CENTERED) : spec.rect.left + offset.x;
        int y = anchor ? int(SDL_WINDOWPOS_CENTERED) : spec.rect.top + offset.y;
        // An empty rectangle still gets a window of 1 by 1.
        SDL_Window* sdl = SDL_CreateWindow(spec.title.c_str(), x, y, std::max(spec.rect.Width(), 1),
                                           std::max(spec.rect.Height(), 1), flags);
        if (!sdl) {
            std::fprintf(stderr, "Tarvolin: a window cannot be made: %s\n", SDL_GetError());
            // Nothing is entered in the map, so later calls for this HWND find no window and
            // return.
            return;
        }
        fWindows[window] = sdl;
        uint32 id = SDL_GetWindowID(sdl);
        // The translator keeps the virtual origin, without the offset, because mouse points are
        // reported on the virtual screen.
        fTranslator.AddSurface(id, window, {spec.rect.left, spec.rect.top});
        if (anchor) {
            SDL_GetWindowPosition(sdl, &x, &y);
            // If the anchor for {0, 0} lands at {320, 180}, the offset is {320, 180}, and a
            // surface made later at {100, 50} goes to {420, 230} on the desktop.
            fTranslator.SetScreenOffset({x - spec.rect.left, y - spec.rect.top});
            fTranslator.SetAnchor(id);
        }
    }

    void DestroySurface(HWND window) override
    {
        SDL_Window* sdl = Find(window);
        if (!sdl)
            return;
        // The id has to be read while the SDL window still exists.
        fTranslator.RemoveSurface(SDL_GetWindowID(sdl));
        SDL_DestroyWindow(sdl);
        fWindows.erase(window);
    }

    void ShowSurface(HWND window, bool show, bool activate) override
    {
        SDL_Window* sdl = Find(window);
        if (!sdl)
            return;
        if (!show) {
            SDL_HideWindow(sdl);
            return;
        }
        // SDL reads the hint while it shows the window, so it is set first. It also outlasts the
        // call, which is why both values are written out.
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, activate ? "0" : "1");
        SDL_ShowWindow(sdl);
        if (activate)
            SDL_RaiseWindow(sdl);
    }

    void MoveSurface(HWND window, const TQRRect& rect) override
    {
        SDL_Window* sdl = Find(window);
        if (!sdl)
            return;
        TQRPoint offset = fTranslator.GetScreenOffset();
        // Replaces the surface's entry, so that mouse points count from the new origin at once
        // instead of after SDL's move event.
        fTranslator.AddSurface(SDL_GetWindowID(sdl), window, {rect.left, rect.top});
        SDL_SetWindowPosition(sdl, rect.left + offset.x, rect.top + offset.y);
        SDL_SetWindowSize(sdl, std::max(rect.Width(), 1), std::max(rect.Height(), 1));
    }

    void SetSurfaceTitle(HWND window, const std::string& title) override
    {
        if (SDL_Window* sdl = Find(window))
            SDL_SetWindowTitle(sdl, title.c_str());
    }

    void RaiseSurface(HWND window, bool activate) override
    {
        SDL_Window* sdl = Find(window);
        if (!sdl)
            return;
        if (activate) {
            SDL_RaiseWindow(sdl);
            return;
        }
        // SDL raises a window only by activating it; X11 can restack it alone. Elsewhere the
        // desktop keeps the stacking to itself.
        SDL_SysWMinfo info;
        // SDL fills the record only when it carries the version the program was compiled with.
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(sdl, &info) && info.subsystem == SDL_SYSWM_X11) {
            XRaiseWindow(info.info.x11.display, info.info.x11.window);
            // Without the flush the request could wait in Xlib's buffer until something else is
            // sent.
            XFlush(info.info.x11.display);
        }
    }

    void MinimizeSurface(HWND window, bool minimized) override
    {
        SDL_Window* sdl = Find(window);
        if (sdl && minimized)
            SDL_MinimizeWindow(sdl);
        else if (sdl)
            SDL_RestoreWindow(sdl);
    }

    // The window surface is asked for each time: SDL makes a new one after a size change.
    void Present(HWND window, const TQRRect& area, const uint32* pixels, int32 stride) override
    {
        // The pixels begin at the area's top left corner, not at that of the framebuffer, and the
        // stride counts pixels. Only the right and bottom edges are clipped, which leaves that
        // starting point valid; a negative left or top would shift it, so such an area is turned
        // away. The area {10, 10, 200, 50} on a surface 150 wide copies the first 140 pixels of
        // each row.
        SDL_Window* sdl = Find(window);
        SDL_Surface* surface = sdl ? SDL_GetWindowSurface(sdl) : nullptr;
        if (!surface || area.left < 0 || area.top < 0)
            return;
        TQRRect r = area;
        r.right = std::min(r.right, surface->w);
        r.bottom = std::min(r.bottom, surface->h);
        if (r.IsEmpty())
            return;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return;
        // 0xAARRGGBB pixels are the bytes B, G, R, A: SDL's RGB888 with the fourth byte unused.
        auto* target = static_cast<uint8*>(surface->pixels) + r.top * surface->pitch
                       + r.left * surface->format->BytesPerPixel;
        SDL_ConvertPixels(r.Width(), r.Height(), SDL_PIXELFORMAT_RGB888, pixels, stride * 4, surface->format->format,
                          target, surface->pitch);
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        SDL_Rect rect = ToSDL(r);
        // Only the rectangle just written goes to the window, not the whole surface.
        SDL_UpdateWindowSurfaceRects(sdl, &rect, 1);
    }

    void Pump(uint32 timeout) override
    {
        SDL_Event event;
        // Waits at most 10 ms for the first event, however long the timeout: 500 still returns
        // after about 10 when nothing comes. A timeout of 0 only looks. Once there is an event,
        // the loop empties the queue without waiting.
        bool got = timeout > 0 ? SDL_WaitEventTimeout(&event, int(std::min<uint32>(timeout, 10))) != 0
                               : SDL_PollEvent(&event) != 0;
        std::vector<TQRDeviceEvent> events;
        while (got) {
            events.clear();
            fTranslator.Translate(event, Now(), events);
            // SDL allocates this string and leaves it to the receiver. It is freed after Translate
            // has taken the path from it; dropped text, which the translator passes over, has to
            // be freed as well.
            if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT)
                SDL_free(event.drop.file);
            for (const TQRDeviceEvent& e : events)
                QRShimDeliverDeviceEvent(e);
            got = SDL_PollEvent(&event) != 0;
        }
    }

    void SetSystemCursor(TQRStandardCursor kind) override
    {
        // Indexed by the value of TQRStandardCursor, so the order must match that enumeration, and
        // fSystemCursors needs a slot for each entry.
        static constexpr SDL_SystemCursor kCursors[] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_IBEAM,
                                                        SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_WAIT};
        size_t i = size_t(kind);
        if (i >= std::size(kCursors))
            return;
        // Made at the first use and kept until the destructor. When SDL cannot make it, the
        // current cursor stays and the next call tries again.
        if (!fSystemCursors[i])
            fSystemCursors[i] = SDL_CreateSystemCursor(kCursors[i]);
        if (fSystemCursors[i])
            SDL_SetCursor(fSystemCursors[i]);
    }

    void SetCursorPlanes(const uint8 andPlane[kQRCursorPlaneBytes], const uint8 xorPlane[kQRCursorPlaneBytes],
                         TQRPoint hotSpot) override
    {
        uint8 data[kQRCursorPlaneBytes];
        uint8 mask[kQRCursorPlaneBytes];
        QRCursorPlanesToSDL(andPlane, xorPlane, data, mask);
        int last = kQRSystemCursorSize - 1;
        // SDL refuses a hot spot outside the bitmap, so it is moved to the nearest pixel inside.
        SDL_Cursor* cursor = SDL_CreateCursor(data, mask, kQRSystemCursorSize, kQRSystemCursorSize,
                                              std::clamp(hotSpot.x, 0, last), std::clamp(hotSpot.y, 0, last));
        if (!cursor)
            return;
        // The new cursor is put in place before the old one is freed, because SDL falls back to
        // its default cursor when the current one is freed.
        SDL_SetCursor(cursor);
        if (fCustomCursor)
            SDL_FreeCursor(fCustomCursor);
        fCustomCursor = cursor;
    }

    void ShowCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

    // Wayland refuses it, which does no harm.
    void WarpCursor(const TQRPoint& point) override
    {
        TQRPoint offset = fTranslator.GetScreenOffset();
        SDL_WarpMouseGlobal(point.x + offset.x, point.y + offset.y);
    }

    // While captured, the mouse is reported even outside the window, as a drag needs.
    void CaptureMouse(bool capture) override { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

    void SetClipboardText(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }

    bool GetClipboardText(std::string& out) override
    {
        // SDL returns a copy that must be given back with SDL_free. An empty clipboard yields an
        // empty string, which counts as success here.
        char* text = SDL_GetClipboardText();
        if (!text)
            return false;
        out = text;
        SDL_free(text);
        return true;
    }

    int32 ShowMessageBox(const std::string& text) override
    {
        // When no box can be shown, the text goes to the error stream instead of being lost.
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text.c_str(), nullptr) != 0)
            std::fprintf(stderr, "Tarvolin: %s\n", text.c_str());
        return 0;
    }

    // Milliseconds of a clock that setting the time of day does not move: 12 s and 345678901 ns
    // give 12345. Pump stamps the events with it.
    uint64 Now() override
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return uint64(now.tv_sec) * 1000 + uint64(now.tv_nsec) / 1000000;
    }

    void Sleep(uint32 milliseconds) override { SDL_Delay(milliseconds); }

    // Null for a window without a surface. Public because QRSDLNativeWindow calls it from outside
    // the class.
    SDL_Window* Find(HWND window) const
    {
        auto it = fWindows.find(window);
        return it == fWindows.end() ? nullptr : it->second;
    }

private:
    std::vector<TQRScreenInfo> fDeveloperScreens;
    // Holds the offset and the anchor too, so both directions of the position arithmetic use the
    // same values.
    TQRSDLTranslator fTranslator;
    std::map<HWND, SDL_Window*> fWindows;
    SDL_Cursor* fSystemCursors[4] = {};
    // The last cursor made from planes. It is kept while a system cursor is shown, and freed by
    // the next one or by the destructor.
    SDL_Cursor* fCustomCursor = nullptr;
    TQRZenityDialogs fDialogs;
};

// Xlib's own handler calls exit(), whose destructors then ask the lost server to destroy the
// windows: that spins for ever or crashes. Nothing more can be shown, so the program ends here.
int DisplayLost(Display*)
{
    // Written with write and ended with _exit, so that neither stdio nor any destructor runs.
    static constexpr char kMessage[] = "Tarvolin: the connection to the display is lost\n";
    (void)!write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
    _exit(1);
}

} // namespace

std::unique_ptr<TQRShimBackEnd> QRNewSDLBackEnd(std::string& error)
{
    std::vector<TQRScreenInfo> screens;
    const char* setting = std::getenv("TARVOLIN_SCREENS");
    // Unset or empty means the real monitors. A setting that cannot be read ends here, before SDL
    // has started and needs undoing.
    if (setting && *setting && !QRParseScreens(setting, screens)) {
        error = "TARVOLIN_SCREENS cannot be read";
        return nullptr;
    }
    // SDL would otherwise send SDL_QUIT when its last window closes, which the translator turns
    // into a quit of the program.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("the desktop cannot be shown: ") + SDL_GetError();
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; only a driver the user
    // named stands.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* named = std::getenv("SDL_VIDEODRIVER");
    // The names must be equal: SDL_VIDEODRIVER set to "dummy" lets the dummy driver stand, but a
    // list such as "x11,dummy" does not.
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(named && std::strcmp(named, driver) == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "the desktop cannot be shown: there is no display";
        return nullptr;
    }
    if (driver && std::strcmp(driver, "x11") == 0)
        XSetIOErrorHandler(DisplayLost);
    return std::make_unique<TQRSDLBackEnd>(std::move(screens));
}

uint64 QRSDLNativeWindow(HWND window)
{
    // Only top-level windows have an SDL window, so a child is traced to its root first.
    HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
    SDL_Window* sdl = gBackEnd && root ? gBackEnd->Find(root) : nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return uint64(info.info.x11.window);
}

} // namespace QRShim
