/*
 * Turns each SDL event into no, one or several device events. Translate fills in the time and the
 * last mouse point, handles mouse, text and drops itself, and passes keys to Key and window events
 * to Window. What one event tells is kept for later ones: the surface origins, the screen offset,
 * the mouse point, the held modifiers and the paths of a drop. The order of the events therefore
 * matters: a surface has to be added before its window events count, and a key event decides
 * whether the text after it is let through.
 */
#include "QRSDLTranslator.h"

#include "QRCodePage.h"
#include "QRFile.h"
#include "QRString.h"

#include <cstring>

namespace QRShim {

namespace {

// One key: sideKey is 0 where there is no separate left or right form, and extended tells apart
// keys that share a virtual key, such as the keypad's Enter from Return.
struct TKeyRow {
    SDL_Scancode scancode;
    uint8 virtualKey;
    uint8 sideKey;
    bool extended;
};

// Keys by where they sit, whatever the layout types on them. Right Alt is AltGr: only its
// side form goes down, so that it never counts as Alt.
constexpr TKeyRow kKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN, 0, false},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0, false},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0, true},
    {SDL_SCANCODE_END, VK_END, 0, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0, true},
    {SDL_SCANCODE_UP, VK_UP, 0, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0, true},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0, true},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0, true},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, VK_LCONTROL, false},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, VK_LSHIFT, false},
    {SDL_SCANCODE_LALT, VK_MENU, VK_LMENU, false},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0, true},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, VK_RCONTROL, true},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, VK_RSHIFT, false},
    {SDL_SCANCODE_RALT, VK_RMENU, 0, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0, true},
};

// The keypad's digits and point: with Num Lock they type, without it they move.
constexpr uint8 kClear = 0x0C;
// These rows have no extended flag, so the keypad's 7 without Num Lock gives a plain VK_HOME,
// while the Home key in kKeys gives an extended one.
struct TPadRow {
    SDL_Scancode scancode;
    uint8 numeric;
    uint8 moving;
};
constexpr TPadRow kPad[] = {
    {SDL_SCANCODE_KP_0, VK_NUMPAD0 + 0, VK_INSERT}, {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, VK_END},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, VK_DOWN},   {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, VK_LEFT},   {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, kClear},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, VK_RIGHT},  {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, VK_HOME},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, VK_UP},     {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE},
};

// The character a key types with Shift held, on the US layout.
char Shifted(char c)
{
    // The two strings pair by position and must stay equally long: ';' stands at index 16, where
    // the other has ':'.
    static constexpr char kPlain[] = "`1234567890-=[]\\;',./";
    static constexpr char kShift[] = "~!@#$%^&*()_+{}|:\"<>?";
    if (c >= 'a' && c <= 'z')
        return char(c - 'a' + 'A');
    const char* at = std::strchr(kPlain, c);
    // strchr also finds the terminating zero, so a c of 0 is tested for and comes back unchanged,
    // as does a character that is not in the table.
    return at && c ? kShift[at - kPlain] : c;
}

// Text for the shim: native bytes without control characters, which TranslateMessage makes.
std::string NativeText(const char* utf8)
{
    TQRHeapString native;
    QRUTF8ToNativeDropping(utf8, int32(std::strlen(utf8)), native);
    std::string out;
    for (int32 i = 0; i < native.GetByteLength(); ++i) {
        // The byte is made unsigned before the comparison: as a signed char, an accented letter
        // from 0x80 up would be negative and be dropped as a control character.
        uint8 c = uint8(native.Buffer()[i]);
        if (c >= 0x20 && c != 0x7F)
            out += char(c);
    }
    return out;
}

} // namespace

// Tries the letter the layout types, then the position: letters, digits, function keys, keypad and
// the table. The first match wins, so a later group sees only what the earlier ones left.
bool QRTranslateSDLKey(const SDL_Keysym& keysym, TQRSDLKey& out)
{
    out = {};
    SDL_Scancode code = keysym.scancode;
    // Letters follow the layout, as their virtual keys do.
    if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) {
        out.virtualKey = uint8('A' + (keysym.sym - SDLK_a));
        return true;
    }
    // Reached when the layout types no Latin letter there, as with Cyrillic; the position then
    // gives the letter, so shortcuts still work.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        out.virtualKey = uint8('A' + (code - SDL_SCANCODE_A));
        return true;
    }
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) {
        // SDL numbers the digit row 1 to 9 and then 0, so 0 lies at the end and cannot come from
        // the sum. The third key gives '1' + 2, which is '3'.
        out.virtualKey = code == SDL_SCANCODE_0 ? uint8('0') : uint8('1' + (code - SDL_SCANCODE_1));
        return true;
    }
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) {
        out.virtualKey = uint8(VK_F1 + (code - SDL_SCANCODE_F1));
        return true;
    }
    for (const TPadRow& row : kPad)
        if (row.scancode == code) {
            // The keypad's 4 gives VK_NUMPAD0 + 4 with Num Lock on and VK_LEFT with it off.
            out.virtualKey = (keysym.mod & KMOD_NUM) ? row.numeric : row.moving;
            return true;
        }
    for (const TKeyRow& row : kKeys)
        if (row.scancode == code) {
            out = {row.virtualKey, row.sideKey, row.extended};
            return true;
        }
    return false;
}

void QRCursorPlanesToSDL(const uint8 andPlane[kQRCursorPlaneBytes], const uint8 xorPlane[kQRCursorPlaneBytes],
                         uint8 data[kQRCursorPlaneBytes], uint8 mask[kQRCursorPlaneBytes])
{
    // For each pixel, AND and XOR bits of 0, 0 (black) give data 1, mask 1; 0, 1 (white) give 0,
    // 1; 1, 0 (transparent) give 0, 0; and 1, 1 (inverted) give 1, 0.
    for (int32 i = 0; i < kQRCursorPlaneBytes; ++i) {
        data[i] = uint8(~(andPlane[i] ^ xorPlane[i]));
        mask[i] = uint8(~andPlane[i]);
    }
}

TQRSDLTranslator::TQRSDLTranslator()
    : globalMouse([]() {
          int x = 0;
          int y = 0;
          SDL_GetGlobalMouseState(&x, &y);
          return TQRPoint{x, y};
      })
{
}

void TQRSDLTranslator::AddSurface(uint32 sdlWindow, HWND window, TQRPoint origin)
{
    // An existing entry is replaced, which is how MoveSurface gives a surface its new origin.
    fSurfaces[sdlWindow] = {window, origin};
}

void TQRSDLTranslator::RemoveSurface(uint32 sdlWindow)
{
    fSurfaces.erase(sdlWindow);
    // 0 is no SDL window's id, so from here on no move is taken for one of the anchor. The offset
    // stays as it was.
    if (fAnchor == sdlWindow)
        fAnchor = 0;
}

const TQRSDLTranslator::TSurface* TQRSDLTranslator::Find(uint32 sdlWindow) const
{
    auto it = fSurfaces.find(sdlWindow);
    return it == fSurfaces.end() ? nullptr : &it->second;
}

// A point in the client area at {5, 7} of a surface with origin {100, 50} gives {105, 57}. For an
// unknown window the point is returned as it came.
TQRPoint TQRSDLTranslator::ToScreen(uint32 sdlWindow, int32 x, int32 y) const
{
    const TSurface* surface = Find(sdlWindow);
    TQRPoint origin = surface ? surface->origin : TQRPoint{0, 0};
    return {origin.x + x, origin.y + y};
}

void TQRSDLTranslator::Translate(const SDL_Event& event, uint64 now, std::vector<TQRDeviceEvent>& out)
{
    TQRDeviceEvent e;
    e.time = now;
    // Wheel, key and text events carry the last known mouse point; motion, buttons and drops put
    // in their own.
    e.point = fMouse;
    switch (event.type) {
    case SDL_MOUSEMOTION:
        fMouse = ToScreen(event.motion.windowID, event.motion.x, event.motion.y);
        e.kind = TQRDeviceEventKind::kMouseMove;
        e.point = fMouse;
        out.push_back(e);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const SDL_MouseButtonEvent& b = event.button;
        // Other buttons send nothing and leave the remembered mouse point alone.
        if (b.button == SDL_BUTTON_LEFT)
            e.button = TQRMouseButton::kLeft;
        else if (b.button == SDL_BUTTON_RIGHT)
            e.button = TQRMouseButton::kRight;
        else if (b.button == SDL_BUTTON_MIDDLE)
            e.button = TQRMouseButton::kMiddle;
        else
            break;
        fMouse = ToScreen(b.windowID, b.x, b.y);
        e.kind = TQRDeviceEventKind::kMouseButton;
        e.point = fMouse;
        e.down = event.type == SDL_MOUSEBUTTONDOWN;
        // A count of 0 is passed on as a single click.
        e.clicks = b.clicks ? b.clicks : 1;
        out.push_back(e);
        break;
    }
    case SDL_MOUSEWHEEL: {
        // SDL marks a wheel reversed by natural scrolling; the sign is turned back here. Purely
        // sideways scrolling has a y of 0 and sends nothing.
        int32 notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (notches == 0)
            break;
        e.kind = TQRDeviceEventKind::kWheel;
        e.wheelDelta = notches * WHEEL_DELTA;
        out.push_back(e);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        Key(event.key, e, out);
        break;
    case SDL_TEXTINPUT:
        // Key has already sent the character for left Alt, so letting it through here could type
        // it twice. AltGr sets neither flag, and the characters it types pass.
        if (!fControl && !fLeftAlt) {
            e.kind = TQRDeviceEventKind::kText;
            e.text = NativeText(event.text.text);
            if (!e.text.empty())
                out.push_back(e);
        }
        break;
    case SDL_WINDOWEVENT:
        Window(event.window, e, out);
        break;
    case SDL_DROPBEGIN:
        fDropping = true;
        fDropped.clear();
        break;
    case SDL_DROPFILE: {
        // A path the native code page cannot hold is left out, never replaced.
        TQRHeapString path;
        if (event.drop.file && QRPathFromSystem(event.drop.file, path) == kQRNoError)
            fDropped.emplace_back(path.Buffer(), size_t(path.GetByteLength()));
        // Within a batch the path waits for SDL_DROPCOMPLETE. A file that comes without
        // SDL_DROPBEGIN falls through and is delivered at once, as a batch of one.
        if (fDropping)
            break;
        [[fallthrough]];
    }
    case SDL_DROPCOMPLETE:
        fDropping = false;
        // When none of the paths could be converted, no drop is sent.
        if (!fDropped.empty()) {
            TQRPoint real = globalMouse();
            e.kind = TQRDeviceEventKind::kDrop;
            // The global position is on the desktop, so the offset comes off: {500, 400} with an
            // offset of {320, 180} gives {180, 220}.
            e.point = {real.x - fOffset.x, real.y - fOffset.y};
            e.paths.swap(fDropped);
            out.push_back(e);
        }
        fDropped.clear();
        break;
    case SDL_QUIT:
        e.kind = TQRDeviceEventKind::kQuit;
        out.push_back(e);
        break;
    default:
        break;
    }
}

void TQRSDLTranslator::Key(const SDL_KeyboardEvent& key, TQRDeviceEvent base, std::vector<TQRDeviceEvent>& out)
{
    // Both flags are refreshed before the key is looked up, so that even a key without a virtual
    // key keeps them right for the text that follows.
    fControl = (key.keysym.mod & KMOD_CTRL) != 0;
    fLeftAlt = (key.keysym.mod & KMOD_LALT) != 0;
    TQRSDLKey k;
    if (!QRTranslateSDLKey(key.keysym, k))
        return;
    TQRDeviceEvent e = base;
    e.kind = TQRDeviceEventKind::kKey;
    e.down = key.state == SDL_PRESSED;
    e.virtualKey = k.virtualKey;
    e.sideKey = k.sideKey;
    e.extended = k.extended;
    e.repeat = key.repeat != 0;
    out.push_back(e);
    // With the left Alt key alone SDL types nothing; the key's own character goes along for
    // WM_SYSCHAR.
    SDL_Keycode sym = key.keysym.sym;
    // Only printable ASCII has a character here; other keys send the key event alone. Left Alt,
    // Shift and '3' send the key and then the text "#". Control suppresses the text.
    if (e.down && fLeftAlt && !fControl && sym >= 0x20 && sym < 0x7F) {
        char c = char(sym);
        TQRDeviceEvent text = base;
        text.kind = TQRDeviceEventKind::kText;
        text.text = std::string(1, (key.keysym.mod & KMOD_SHIFT) ? Shifted(c) : c);
        out.push_back(text);
    }
}

void TQRSDLTranslator::Window(const SDL_WindowEvent& window, TQRDeviceEvent base, std::vector<TQRDeviceEvent>& out)
{
    // SDL may still report on a window whose surface has been removed; such events are dropped.
    auto it = fSurfaces.find(window.windowID);
    if (it == fSurfaces.end())
        return;
    TQRDeviceEvent e = base;
    e.surface = it->second.window;
    switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        e.kind = TQRDeviceEventKind::kSurfaceFocus;
        e.flag = window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        break;
    case SDL_WINDOWEVENT_MOVED:
        // Only the place of the virtual screen on the desktop has changed. The surface's origin on
        // that screen stays, so the shim is told nothing.
        if (window.windowID == fAnchor) {
            fOffset = {window.data1 - it->second.origin.x, window.data2 - it->second.origin.y};
            return;
        }
        // SDL reports the desktop position: {420, 230} with an offset of {320, 180} makes the
        // origin {100, 50}. It is stored before the event goes out, so later mouse points already
        // use it.
        it->second.origin = {window.data1 - fOffset.x, window.data2 - fOffset.y};
        e.kind = TQRDeviceEventKind::kSurfaceMove;
        e.point = it->second.origin;
        break;
    // SDL sends this for every change of size, also one made by the program, whereas its RESIZED
    // event leaves those out.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        e.kind = TQRDeviceEventKind::kSurfaceResize;
        e.width = window.data1;
        e.height = window.data2;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        e.kind = TQRDeviceEventKind::kSurfaceMinimize;
        e.flag = window.event == SDL_WINDOWEVENT_MINIMIZED;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        e.kind = TQRDeviceEventKind::kSurfaceExpose;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        e.kind = TQRDeviceEventKind::kSurfaceClose;
        break;
    default:
        return;
    }
    out.push_back(e);
}

} // namespace QRShim
