// SDL's events as the shim's device events: keys as virtual keys of the US layout, text in
// the native code page, mouse points on the virtual screen, drops as one batch, and the
// window events of each surface. Kept apart from SDL's event queue so that it can be fed
// events made by hand.
#pragma once

#include "QRShimBackEnd.h"

#include <SDL.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace QRShim {

// The virtual key of an SDL key on the US layout, with the side form of the modifiers.
struct TQRSDLKey {
    uint8 virtualKey = 0;
    uint8 sideKey = 0;
    bool extended = false;
};
// False for a key that has no virtual key. The keypad follows Num Lock in the key's modifiers.
bool QRTranslateSDLKey(const SDL_Keysym& keysym, TQRSDLKey& out);

// SDL's cursor bitmaps from the AND and XOR planes: data = NOT (AND XOR XOR), mask = NOT AND,
// so that black, white, transparent and inverted pixels stay what they are.
void QRCursorPlanesToSDL(const uint8 andPlane[kQRCursorPlaneBytes], const uint8 xorPlane[kQRCursorPlaneBytes],
                         uint8 data[kQRCursorPlaneBytes], uint8 mask[kQRCursorPlaneBytes]);

class TQRSDLTranslator {
public:
    TQRSDLTranslator();

    // A surface's SDL window and where its client area lies on the virtual screen.
    void AddSurface(uint32 sdlWindow, HWND window, TQRPoint origin);
    void RemoveSurface(uint32 sdlWindow);
    // Real screen positions are the virtual ones plus the offset (a window of its own stands
    // for the screen in developer mode).
    void SetScreenOffset(TQRPoint offset) { fOffset = offset; }
    TQRPoint GetScreenOffset() const { return fOffset; }
    // Moves of this surface move the offset, not the surface.
    void SetAnchor(uint32 sdlWindow) { fAnchor = sdlWindow; }

    // Appends what the event means to the shim; the time is the shim's clock.
    void Translate(const SDL_Event& event, uint64 now, std::vector<TQRDeviceEvent>& out);

    // The real mouse position for drops; SDL's global mouse state unless replaced.
    std::function<TQRPoint()> globalMouse;

private:
    struct TSurface {
        HWND window;
        TQRPoint origin;
    };

    const TSurface* Find(uint32 sdlWindow) const;
    TQRPoint ToScreen(uint32 sdlWindow, int32 x, int32 y) const;
    void Key(const SDL_KeyboardEvent& key, TQRDeviceEvent base, std::vector<TQRDeviceEvent>& out);
    void Window(const SDL_WindowEvent& window, TQRDeviceEvent base, std::vector<TQRDeviceEvent>& out);

    std::map<uint32, TSurface> fSurfaces;
    TQRPoint fOffset = {0, 0};
    uint32 fAnchor = 0;
    TQRPoint fMouse = {0, 0};
    // Control or the left Alt key is held: text input then types nothing.
    bool fControl = false;
    bool fLeftAlt = false;
    bool fDropping = false;
    std::vector<std::string> fDropped;
};

} // namespace QRShim
