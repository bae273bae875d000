/*
 * Checks how SDL events become the platform layer's device events, and what window messages those
 * turn into. Small builders make SDL events by hand, so no SDL window or input device is needed.
 * The first fixture passes them to a translator and looks at the device events; the second also
 * delivers these to the shim and reads the resulting message queue. The translator keeps state
 * between events, such as window origins, the last mouse position, modifiers and an open drop
 * batch, so the order in which a test feeds its events matters.
 */
#if QR_HAVE_SDL

#include "QRSDLTranslator.h"

#include "ShimTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace QRShim;

// The modifier mask is passed separately from the key, as in SDL: pressing a modifier sets its own
// bit only if the caller includes it.
SDL_Event KeyEvent(bool down, SDL_Scancode scancode, SDL_Keycode sym, uint16 mod = 0, bool repeat = false)
{
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event TextEvent(const char* utf8)
{
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    // The event is zeroed first and one byte is held back, so the text stays terminated even when
    // it is cut to fit.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

SDL_Event WindowEvent(uint32 window, SDL_WindowEventID id, int32 data1 = 0, int32 data2 = 0)
{
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = uint8(id);
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

SDL_Event Button(uint32 window, uint8 button, bool down, int32 x, int32 y, uint8 clicks)
{
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    // The fields are filled by position in the order of SDL_MouseButtonEvent: type, timestamp,
    // window, mouse, button, state, clicks, padding, x, y.
    e.button = {e.type, 0, window, 0, button, uint8(down ? SDL_PRESSED : SDL_RELEASED), clicks, 0, x, y};
    return e;
}

SDL_Event Motion(uint32 window, int32 x, int32 y)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Carries no position, so the translator has to supply one from earlier mouse events.
SDL_Event Wheel(int32 y, bool flipped)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// The tests pass arrays on the stack as the file name, so the translator must not free it; in SDL
// that is left to the application.
SDL_Event Drop(SDL_EventType type, char* file = nullptr)
{
    SDL_Event e = {};
    e.type = type;
    e.drop.file = file;
    return e;
}

class QRSDLTranslatorTest : public ::testing::Test {
protected:
    std::vector<TQRDeviceEvent> Translate(const SDL_Event& e)
    {
        std::vector<TQRDeviceEvent> out;
        // The fixed time 1000 lets a test check that the time given is copied into the device
        // event.
        fTranslator.Translate(e, 1000, out);
        return out;
    }

    TQRSDLTranslator fTranslator;
    // A made-up handle with no window behind it; the translator may pass it on but not use it as a
    // window.
    HWND fWindow = reinterpret_cast<HWND>(uintptr_t(0x1234));
};

TEST_F(QRSDLTranslatorTest, MousePointsClicksAndTheWheel)
{
    // The last argument is the window's origin on the screen: a point (10, 20) inside the window
    // becomes (110, 70).
    fTranslator.AddSurface(7, fWindow, {100, 50});
    auto moved = Translate(Motion(7, 10, 20));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].kind, TQRDeviceEventKind::kMouseMove);
    EXPECT_EQ(moved[0].point, (TQRPoint{110, 70}));
    EXPECT_EQ(moved[0].time, 1000u);

    struct {
        uint8 sdl;
        TQRMouseButton button;
    } const buttons[] = {{SDL_BUTTON_LEFT, TQRMouseButton::kLeft},
                         {SDL_BUTTON_RIGHT, TQRMouseButton::kRight},
                         {SDL_BUTTON_MIDDLE, TQRMouseButton::kMiddle}};
    for (const auto& b : buttons) {
        // A point left of the window, as during a drag, is kept and not clipped: 100 - 5 = 95 and
        // 50 + 3 = 53.
        auto down = Translate(Button(7, b.sdl, true, -5, 3, 2));
        ASSERT_EQ(down.size(), 1u);
        EXPECT_EQ(down[0].button, b.button);
        EXPECT_TRUE(down[0].down);
        EXPECT_EQ(down[0].clicks, 2);
        EXPECT_EQ(down[0].point, (TQRPoint{95, 53}));
        EXPECT_FALSE(Translate(Button(7, b.sdl, false, -5, 3, 1))[0].down);
    }
    // The side buttons have no counterpart and give no event. This one's place, (100, 50), is not
    // remembered either, as the wheel events below still come at (95, 53).
    EXPECT_TRUE(Translate(Button(7, SDL_BUTTON_X1, true, 0, 0, 1)).empty());

    // At the last mouse position; notches of 120, turned round when the device is flipped.
    auto up = Translate(Wheel(2, false));
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].wheelDelta, 240);
    EXPECT_EQ(up[0].point, (TQRPoint{95, 53}));
    EXPECT_EQ(Translate(Wheel(1, true))[0].wheelDelta, -120);
    EXPECT_EQ(Translate(Wheel(-1, false))[0].wheelDelta, -120);
    // A wheel event without vertical movement, such as a purely horizontal one, gives nothing.
    EXPECT_TRUE(Translate(Wheel(0, false)).empty());
}

TEST_F(QRSDLTranslatorTest, KeyTable)
{
    // Each row gives an SDL key and the Windows virtual-key code expected for it. The side key
    // tells left from right for Shift, Control and left Alt, and is 0 elsewhere. The extended flag
    // separates keys that share a code: the arrow and editing keys have it, while the same codes
    // from the keypad without Num Lock do not, and the keypad's Enter has it where the main one
    // does not.
    struct {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        uint16 mod;
        uint8 virtualKey;
        uint8 sideKey;
        bool extended;
    } const rows[] = {
        {SDL_SCANCODE_A, SDLK_a, 0, 'A', 0, false},
        // Letters follow the layout; where it types none, their place does.
        {SDL_SCANCODE_A, SDLK_q, 0, 'Q', 0, false},
        {SDL_SCANCODE_SEMICOLON, SDLK_m, 0, 'M', 0, false},
        {SDL_SCANCODE_A, 0x444, 0, 'A', 0, false},
        {SDL_SCANCODE_1, SDLK_AMPERSAND, 0, '1', 0, false},
        {SDL_SCANCODE_0, SDLK_0, 0, '0', 0, false},
        {SDL_SCANCODE_F1, SDLK_F1, 0, 0x70, 0, false},
        {SDL_SCANCODE_F12, SDLK_F12, 0, 0x7B, 0, false},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 0x25, 0, true},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 0x28, 0, true},
        {SDL_SCANCODE_HOME, SDLK_HOME, 0, 0x24, 0, true},
        {SDL_SCANCODE_END, SDLK_END, 0, 0x23, 0, true},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, 0x21, 0, true},
        {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, 0x22, 0, true},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, 0, 0x2D, 0, true},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 0x2E, 0, true},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, 8, 0, false},
        {SDL_SCANCODE_TAB, SDLK_TAB, 0, 9, 0, false},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 13, 0, false},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 13, 0, true},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 0x1B, 0, false},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, 0, 0x20, 0, false},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0, 0x10, 0xA0, false},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0, 0x10, 0xA1, false},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0, 0x11, 0xA2, false},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0, 0x11, 0xA3, true},
        {SDL_SCANCODE_LALT, SDLK_LALT, 0, 0x12, 0xA4, false},
        // AltGr: the right Alt key alone, never Alt.
        {SDL_SCANCODE_RALT, SDLK_RALT, 0, 0xA5, 0, true},
        {SDL_SCANCODE_LGUI, SDLK_LGUI, 0, 0x5B, 0, true},
        {SDL_SCANCODE_RGUI, SDLK_RGUI, 0, 0x5C, 0, true},
        {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 0, 0x5D, 0, true},
        {SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, 0x13, 0, false},
        {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0, 0x14, 0, false},
        // The keypad: digits with Num Lock, moving keys without.
        {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, 0x68, 0, false},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, 0x60, 0, false},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, 0, 0x26, 0, false},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, 0, 0x0C, 0, false},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, 0x6E, 0, false},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, 0x2E, 0, false},
        {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 0, 0x6A, 0, false},
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0, 0x6B, 0, false},
        {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0, 0x6D, 0, false},
        {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 0, 0x6F, 0, true},
        // The other keys by their place.
        {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0, 0xBA, 0, false},
        {SDL_SCANCODE_EQUALS, SDLK_EQUALS, 0, 0xBB, 0, false},
        {SDL_SCANCODE_COMMA, SDLK_COMMA, 0, 0xBC, 0, false},
        {SDL_SCANCODE_MINUS, SDLK_MINUS, 0, 0xBD, 0, false},
        {SDL_SCANCODE_PERIOD, SDLK_PERIOD, 0, 0xBE, 0, false},
        {SDL_SCANCODE_SLASH, SDLK_SLASH, 0, 0xBF, 0, false},
        {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0, 0xC0, 0, false},
        {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 0, 0xDB, 0, false},
        {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, 0, 0xDC, 0, false},
        {SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, 0, 0xDD, 0, false},
        {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 0, 0xDE, 0, false},
        {SDL_SCANCODE_SEMICOLON, 0xF6, 0, 0xBA, 0, false},
        {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, 0, 0xE2, 0, false},
    };
    for (const auto& row : rows) {
        SDL_Keysym keysym = {row.scancode, row.sym, row.mod, 0};
        TQRSDLKey key;
        // The assertion stops at the first key that is not translated, since the checks below
        // would read fields that were not set.
        ASSERT_TRUE(QRTranslateSDLKey(keysym, key)) << SDL_GetScancodeName(row.scancode);
        EXPECT_EQ(key.virtualKey, row.virtualKey) << SDL_GetScancodeName(row.scancode);
        EXPECT_EQ(key.sideKey, row.sideKey) << SDL_GetScancodeName(row.scancode);
        EXPECT_EQ(key.extended, row.extended) << SDL_GetScancodeName(row.scancode);
    }
    // A key outside the table is refused, and the translator then gives no event at all rather
    // than one with code 0.
    SDL_Keysym unknown = {SDL_SCANCODE_F13, SDLK_F13, 0, 0};
    TQRSDLKey key;
    EXPECT_FALSE(QRTranslateSDLKey(unknown, key));
    EXPECT_TRUE(Translate(KeyEvent(true, SDL_SCANCODE_F13, SDLK_F13)).empty());

    // A held key comes as further key-downs marked as repeats, not as up and down pairs.
    auto repeated = Translate(KeyEvent(true, SDL_SCANCODE_B, SDLK_b, 0, true));
    ASSERT_EQ(repeated.size(), 1u);
    EXPECT_TRUE(repeated[0].repeat);
    EXPECT_TRUE(repeated[0].down);
    EXPECT_FALSE(Translate(KeyEvent(false, SDL_SCANCODE_B, SDLK_b))[0].down);
}

TEST_F(QRSDLTranslatorTest, TextInTheNativeCodePage)
{
    // An e with acute accent and the euro sign, five bytes of UTF-8, become one byte each in the
    // code page: E9 and 80.
    auto text = Translate(TextEvent("\xC3\xA9\xE2\x82\xAC"));
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].kind, TQRDeviceEventKind::kText);
    EXPECT_EQ(text[0].text, "\xE9\x80");
    // What the code page cannot hold, control characters and broken UTF-8 are left out.
    EXPECT_TRUE(Translate(TextEvent("\xD0\x96")).empty());
    // The literal is split because the c would otherwise be read as a further hex digit of the
    // escape before it. The tab, 7F and the stray FF go, and the letters around them stay.
    EXPECT_EQ(Translate(TextEvent("a\tb\x7F\xFF" "c"))[0].text, "abc");

    // Control and the left Alt key type no text; SDL's text then is not used.
    Translate(KeyEvent(true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL));
    EXPECT_TRUE(Translate(TextEvent("a")).empty());
    Translate(KeyEvent(false, SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0));
    EXPECT_EQ(Translate(TextEvent("a")).size(), 1u);

    // With the left Alt key the key's own character, Shift applied, goes with the key-down.
    auto alt = Translate(KeyEvent(true, SDL_SCANCODE_X, SDLK_x, KMOD_LALT));
    ASSERT_EQ(alt.size(), 2u);
    EXPECT_EQ(alt[0].kind, TQRDeviceEventKind::kKey);
    EXPECT_EQ(alt[1].kind, TQRDeviceEventKind::kText);
    EXPECT_EQ(alt[1].text, "x");
    // The character already went out with the key-down, so using SDL's own text as well would type
    // it twice.
    EXPECT_TRUE(Translate(TextEvent("x")).empty());
    // Shift is applied to the key's character by the translator itself: 1 becomes an exclamation
    // mark, and x becomes X with either Shift key.
    EXPECT_EQ(Translate(KeyEvent(true, SDL_SCANCODE_1, SDLK_1, KMOD_LALT | KMOD_LSHIFT))[1].text, "!");
    EXPECT_EQ(Translate(KeyEvent(true, SDL_SCANCODE_X, SDLK_x, KMOD_LALT | KMOD_RSHIFT))[1].text, "X");
    // With Control held as well, the key goes out alone, without a character.
    EXPECT_EQ(Translate(KeyEvent(true, SDL_SCANCODE_X, SDLK_x, KMOD_LALT | KMOD_LCTRL)).size(), 1u);
    // AltGr types as it is.
    EXPECT_EQ(Translate(KeyEvent(true, SDL_SCANCODE_Q, SDLK_q, KMOD_RALT)).size(), 1u);
    EXPECT_EQ(Translate(TextEvent("@"))[0].text, "@");
}

TEST_F(QRSDLTranslatorTest, DropsComeAsOneBatchAtTheMouse)
{
    // SDL's drop events have no position, so the translator asks this hook for the mouse on the
    // real screen. Less the screen offset, (300, 200) becomes (200, 200).
    fTranslator.globalMouse = []() { return TQRPoint{300, 200}; };
    fTranslator.SetScreenOffset({100, 0});
    char first[] = "/data/a.rsr";
    char second[] = "/data/\xC3\xA9t\xC3\xA9.rsr";
    // A name the code page cannot hold. It is left out of the batch, and the files before and
    // after it still arrive in their order.
    char foreign[] = "/data/\xD0\x96.rsr";
    EXPECT_TRUE(Translate(Drop(SDL_DROPBEGIN)).empty());
    EXPECT_TRUE(Translate(Drop(SDL_DROPFILE, first)).empty());
    EXPECT_TRUE(Translate(Drop(SDL_DROPFILE, foreign)).empty());
    EXPECT_TRUE(Translate(Drop(SDL_DROPFILE, second)).empty());
    // The files are only collected until now; the end of the batch gives the single event.
    auto drop = Translate(Drop(SDL_DROPCOMPLETE));
    ASSERT_EQ(drop.size(), 1u);
    EXPECT_EQ(drop[0].kind, TQRDeviceEventKind::kDrop);
    EXPECT_EQ(drop[0].point, (TQRPoint{200, 200}));
    EXPECT_EQ(drop[0].paths, (std::vector<std::string>{"/data/a.rsr", "/data/\xE9t\xE9.rsr"}));
    // A file without a batch around it is a drop of its own; nothing that converts, no drop.
    EXPECT_EQ(Translate(Drop(SDL_DROPFILE, first)).size(), 1u);
    Translate(Drop(SDL_DROPBEGIN));
    Translate(Drop(SDL_DROPFILE, foreign));
    // This also shows that a finished batch leaves nothing behind, or the earlier paths would turn
    // up here.
    EXPECT_TRUE(Translate(Drop(SDL_DROPCOMPLETE)).empty());
}

TEST_F(QRSDLTranslatorTest, WindowEventsAndQuit)
{
    fTranslator.AddSurface(3, fWindow, {0, 0});
    // The flag gives the direction of an event pair: focus gained or lost, minimized or restored.
    // For expose and close it stays false.
    struct {
        SDL_WindowEventID id;
        TQRDeviceEventKind kind;
        bool flag;
    } const rows[] = {
        {SDL_WINDOWEVENT_FOCUS_GAINED, TQRDeviceEventKind::kSurfaceFocus, true},
        {SDL_WINDOWEVENT_FOCUS_LOST, TQRDeviceEventKind::kSurfaceFocus, false},
        {SDL_WINDOWEVENT_MINIMIZED, TQRDeviceEventKind::kSurfaceMinimize, true},
        {SDL_WINDOWEVENT_RESTORED, TQRDeviceEventKind::kSurfaceMinimize, false},
        {SDL_WINDOWEVENT_EXPOSED, TQRDeviceEventKind::kSurfaceExpose, false},
        {SDL_WINDOWEVENT_CLOSE, TQRDeviceEventKind::kSurfaceClose, false},
    };
    for (const auto& row : rows) {
        auto events = Translate(WindowEvent(3, row.id));
        ASSERT_EQ(events.size(), 1u) << int(row.id);
        EXPECT_EQ(events[0].kind, row.kind) << int(row.id);
        EXPECT_EQ(events[0].flag, row.flag) << int(row.id);
        EXPECT_EQ(events[0].surface, fWindow);
    }
    auto size = Translate(WindowEvent(3, SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480));
    EXPECT_EQ(size[0].kind, TQRDeviceEventKind::kSurfaceResize);
    EXPECT_EQ(size[0].width, 640);
    EXPECT_EQ(size[0].height, 480);
    auto move = Translate(WindowEvent(3, SDL_WINDOWEVENT_MOVED, 30, 40));
    EXPECT_EQ(move[0].kind, TQRDeviceEventKind::kSurfaceMove);
    EXPECT_EQ(move[0].point, (TQRPoint{30, 40}));
    // The move changed the stored origin from (0, 0) to (30, 40), and later mouse points are
    // counted from there.
    EXPECT_EQ(Translate(Motion(3, 1, 1))[0].point, (TQRPoint{31, 41}));
    // Events for a window that was not added are dropped, and so are window events with no
    // counterpart, such as the mouse entering.
    EXPECT_TRUE(Translate(WindowEvent(9, SDL_WINDOWEVENT_CLOSE)).empty());
    EXPECT_TRUE(Translate(WindowEvent(3, SDL_WINDOWEVENT_ENTER)).empty());

    // The window that stands for the screen moves the screen with it.
    HWND other = reinterpret_cast<HWND>(uintptr_t(0x99));
    fTranslator.AddSurface(4, other, {0, 0});
    fTranslator.SetAnchor(4);
    // Moving the anchor gives no event of its own but sets the screen offset. A window that SDL
    // then reports at (530, 340) is at (530 - 500, 340 - 300) = (30, 40) on the simulated screen.
    EXPECT_TRUE(Translate(WindowEvent(4, SDL_WINDOWEVENT_MOVED, 500, 300)).empty());
    EXPECT_EQ(fTranslator.GetScreenOffset(), (TQRPoint{500, 300}));
    EXPECT_EQ(Translate(WindowEvent(3, SDL_WINDOWEVENT_MOVED, 530, 340))[0].point, (TQRPoint{30, 40}));

    // Quitting belongs to no window, so it must come through without a known window id.
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    auto events = Translate(quit);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, TQRDeviceEventKind::kQuit);
}

TEST_F(QRSDLTranslatorTest, CursorPlanes)
{
    // Per pixel: AND 0 XOR 0 black, AND 0 XOR 1 white, AND 1 XOR 0 the screen, AND 1 XOR 1 its
    // inverse; SDL wants data 1 mask 1 black, 0 1 white, 0 0 transparent, 1 0 inverted.
    uint8 andPlane[kQRCursorPlaneBytes] = {};
    uint8 xorPlane[kQRCursorPlaneBytes] = {};
    // The top four bits run through all four pairs: AND 0011 with XOR 0101. Data is set where the
    // two bits agree, 1001 or 90 hex, and mask where AND is 0, 1100 or C0 hex. The low four bits
    // are not compared in byte 0; byte 1, zero in both planes, stands for solid black.
    andPlane[0] = 0x30;
    xorPlane[0] = 0x50;
    uint8 data[kQRCursorPlaneBytes];
    uint8 mask[kQRCursorPlaneBytes];
    QRCursorPlanesToSDL(andPlane, xorPlane, data, mask);
    // Bits 7-4 of byte 0: black, white, transparent, inverted.
    EXPECT_EQ(data[0] & 0xF0, 0x90);
    EXPECT_EQ(mask[0] & 0xF0, 0xC0);
    EXPECT_EQ(data[1], 0xFF);
    EXPECT_EQ(mask[1], 0xFF);
}

// Through the shim: what the translated events become as messages.
class QRSDLThroughTheShim : public ShimTest::TShimTest {
protected:
    // Translates one SDL event at the back end's current time and delivers the results in order,
    // so that a key-down is queued before the character that goes with it.
    void Feed(const SDL_Event& e)
    {
        std::vector<TQRDeviceEvent> out;
        fTranslator.Translate(e, fBackEnd->Now(), out);
        for (const TQRDeviceEvent& d : out)
            QRShimDeliverDeviceEvent(d);
    }
    // Empties the whole queue and returns the key and character messages; other messages are lost.
    // The tests also call it just to throw away key-ups before the next step.
    std::vector<MSG> Keys()
    {
        std::vector<MSG> keys;
        for (const MSG& m : Drain())
            if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)
                keys.push_back(m);
        return keys;
    }

    TQRSDLTranslator fTranslator;
};

TEST_F(QRSDLThroughTheShim, AltGrCtrlLettersAndRepeats)
{
    HWND top = TopLevel({0, 0, 200, 100});
    fTranslator.AddSurface(1, top, {0, 0});
    // Key messages go to the focused window, so the focus has to be in place before the first key.
    Feed(WindowEvent(1, SDL_WINDOWEVENT_FOCUS_GAINED));
    Settle();

    Feed(KeyEvent(true, SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT));
    Feed(KeyEvent(true, SDL_SCANCODE_Q, SDLK_q, KMOD_RALT));
    Feed(TextEvent("@"));
    std::vector<MSG> keys = Keys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].message, WM_KEYDOWN);
    EXPECT_EQ(keys[1].message, WM_KEYDOWN);
    EXPECT_EQ(keys[2].message, WM_CHAR);
    EXPECT_EQ(keys[2].wParam, WPARAM('@'));
    // AltGr must not look like Alt: the message lacks the Alt bit, and GetKeyState for the Alt key
    // is not negative, which means it is not down. Otherwise the typed character could be taken
    // for a menu shortcut.
    EXPECT_EQ(keys[2].lParam & KF_ALTDOWN_BIT, 0);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    Feed(KeyEvent(false, SDL_SCANCODE_Q, SDLK_q, KMOD_RALT));
    Feed(KeyEvent(false, SDL_SCANCODE_RALT, SDLK_RALT, 0));
    Keys();

    // SDL types nothing for Control and a letter: TranslateMessage makes the character.
    Feed(KeyEvent(true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL));
    Feed(KeyEvent(true, SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL));
    keys = Keys();
    // Control down, A down, and the character: Control with A is character 1, the first of the
    // control characters.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[1].message, WM_KEYDOWN);
    EXPECT_EQ(keys[1].wParam, WPARAM('A'));
    EXPECT_EQ(keys[2].message, WM_CHAR);
    EXPECT_EQ(keys[2].wParam, 1u);
    Feed(KeyEvent(false, SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL));
    Feed(KeyEvent(false, SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0));
    Keys();

    // Left Alt makes system keys and characters.
    Feed(KeyEvent(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT));
    Feed(KeyEvent(true, SDL_SCANCODE_F, SDLK_f, KMOD_LALT));
    keys = Keys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[1].message, WM_SYSKEYDOWN);
    EXPECT_EQ(keys[2].message, WM_SYSCHAR);
    // The f comes from the text the translator attaches to the key-down, as no SDL text event is
    // fed here.
    EXPECT_EQ(keys[2].wParam, WPARAM('f'));
    Feed(KeyEvent(false, SDL_SCANCODE_F, SDLK_f, KMOD_LALT));
    Feed(KeyEvent(false, SDL_SCANCODE_LALT, SDLK_LALT, 0));
    Keys();

    Feed(KeyEvent(true, SDL_SCANCODE_B, SDLK_b));
    Feed(TextEvent("b"));
    // SDL's text event does not say that it is a repeat, so the character's repeat bit has to come
    // from the key-down before it.
    Feed(KeyEvent(true, SDL_SCANCODE_B, SDLK_b, 0, true));
    Feed(TextEvent("b"));
    keys = Keys();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].lParam & KF_REPEAT_BIT, 0);
    EXPECT_NE(keys[2].lParam & KF_REPEAT_BIT, 0);
    EXPECT_NE(keys[3].lParam & KF_REPEAT_BIT, 0);
}

TEST_F(QRSDLThroughTheShim, FocusQuitAndDrops)
{
    // The window style that accepts files is what lets the drop at the end of the test reach this
    // window.
    HWND top = TopLevel({0, 0, 200, 100}, "Recorder", WS_EX_ACCEPTFILES);
    fTranslator.AddSurface(1, top, {0, 0});
    // The quit event names no window, so the shim sends the close request to the main window set
    // here.
    QRShimSetMainWindow(top);
    // The frame answers a close request without going.
    ShimTest::Answer() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
        result = 0;
        return message == WM_CLOSE;
    };
    Feed(WindowEvent(1, SDL_WINDOWEVENT_FOCUS_LOST));
    Settle();
    EXPECT_EQ(GetActiveWindow(), nullptr);
    Feed(WindowEvent(1, SDL_WINDOWEVENT_FOCUS_GAINED));
    Drain();
    // The application is told first, then the title bar, then the window itself.
    EXPECT_EQ(ShimTest::Messages({WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE}, top),
              (std::vector<UINT>{WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE}));
    EXPECT_EQ(GetActiveWindow(), top);

    // Clears the focus messages, so that the log checked next holds what the quit event caused.
    ShimTest::Log().clear();
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    Feed(quit);
    Drain();
    EXPECT_EQ(ShimTest::Messages({WM_CLOSE}, top), std::vector<UINT>{WM_CLOSE});

    // The point lies inside the 200 by 100 window, so the drop goes to it.
    fTranslator.globalMouse = []() { return TQRPoint{20, 30}; };
    char a[] = "/x/a.rsr";
    char b[] = "/x/b.rsr";
    Feed(Drop(SDL_DROPBEGIN));
    Feed(Drop(SDL_DROPFILE, a));
    Feed(Drop(SDL_DROPFILE, b));
    Feed(Drop(SDL_DROPCOMPLETE));
    std::vector<MSG> drops;
    for (const MSG& m : Drain())
        if (m.message == WM_DROPFILES)
            drops.push_back(m);
    ASSERT_EQ(drops.size(), 1u);
    HDROP drop = reinterpret_cast<HDROP>(drops[0].wParam);
    // The index FFFFFFFF asks for the number of files instead of a name.
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    char path[32];
    DragQueryFile(drop, 1, path, sizeof path);
    EXPECT_STREQ(path, "/x/b.rsr");
    // The receiver of the message owns the drop handle, so the test has to release it after
    // reading the paths.
    DragFinish(drop);
}

} // namespace

#endif
