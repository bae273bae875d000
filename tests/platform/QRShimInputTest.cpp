/*
 * Feeds mouse, keyboard, wheel and file-drop input to the back end and checks which window
 * messages come out, for which window and with which parameters. Input is queued through fBackEnd
 * first; Take() then drains and dispatches it, so capture and key state follow the messages taken
 * rather than the input fed. Tests steer the windows' replies through the Answer() hook and read
 * what the windows received from Log(), usually by way of Messages(). Windows are settled before
 * input is fed, so that messages from their creation do not mix with the expected ones.
 */
#include "ShimTestSupport.h"

#include <cstring>
#include <string>

namespace {

using namespace ShimTest;

class QRShimInputTest : public TShimTest {
protected:
    // The messages the queue gives now, taken and dispatched.
    std::vector<MSG> Take(bool translate = true)
    {
        std::vector<MSG> taken;
        // Paints and timers are dropped only after Drain has handled them, so tests can compare
        // exact message lists without counting repaints.
        for (const MSG& m : Drain(translate))
            if (m.message != WM_PAINT && m.message != WM_TIMER)
                taken.push_back(m);
        return taken;
    }

    static std::vector<UINT> Numbers(const std::vector<MSG>& messages)
    {
        std::vector<UINT> out;
        for (const MSG& m : messages)
            out.push_back(m.message);
        return out;
    }
};

TEST_F(QRShimInputTest, CaptureTakenWhileADownIsHandledRedirectsMovesAlreadyQueued)
{
    HWND a = TopLevel({0, 0, 100, 100});
    HWND b = TopLevel({200, 0, 300, 100});
    Settle();
    fBackEnd->MoveMouse({10, 10});
    fBackEnd->Button(TQRMouseButton::kLeft, true);
    // This move is queued while nothing has the capture, and its point lies over b. The capture is
    // set only when Take dispatches the press, so the move must find its window when it is taken,
    // not when it is queued.
    fBackEnd->MoveMouse({250, 50});
    Answer() = [a](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT&) {
        if (hwnd == a && message == WM_LBUTTONDOWN)
            SetCapture(a);
        return false;
    };
    std::vector<MSG> taken = Take();
    ASSERT_EQ(Numbers(taken), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE}));
    EXPECT_EQ(taken[2].hwnd, a);
    EXPECT_EQ(taken[2].lParam, MAKELPARAM(250, 50));
    EXPECT_TRUE(fBackEnd->GetCursor().captured);
    // Without the capture the same move goes to the window under it.
    ReleaseCapture();
    EXPECT_EQ(Messages({WM_CAPTURECHANGED}, a), std::vector<UINT>{WM_CAPTURECHANGED});
    fBackEnd->MoveMouse({260, 50});
    taken = Take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].hwnd, b);
    EXPECT_EQ(taken[0].lParam, MAKELPARAM(60, 50));
}

TEST_F(QRShimInputTest, MultipleClicksFollowTimePlaceButtonClassAndWindow)
{
    struct TPress {
        uint64 after;
        TQRPoint at;
        TQRMouseButton button;
    };
    const TQRMouseButton L = TQRMouseButton::kLeft;
    // The limits are inclusive: 500 ms or 2 px still pairs two presses, 501 ms or 3 px does not. A
    // double click uses up both presses, so a third starts over and a fourth completes another
    // pair. `downs` lists the expected press messages in order.
    const struct {
        const char* what;
        const char* className;
        std::vector<TPress> presses;
        std::vector<UINT> downs;
    } cases[] = {
        {"double", "DoubleClicks", {{0, {10, 10}, L}, {100, {10, 10}, L}}, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"triple", "DoubleClicks", {{0, {10, 10}, L}, {100, {10, 10}, L}, {100, {10, 10}, L}},
         {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}},
        {"quadruple", "DoubleClicks",
         {{0, {10, 10}, L}, {100, {10, 10}, L}, {100, {10, 10}, L}, {100, {10, 10}, L}},
         {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"class without double clicks", "Recorder", {{0, {10, 10}, L}, {100, {10, 10}, L}},
         {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        {"500 ms apart", "DoubleClicks", {{0, {10, 10}, L}, {500, {10, 10}, L}}, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"501 ms apart", "DoubleClicks", {{0, {10, 10}, L}, {501, {10, 10}, L}}, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        {"2 px away", "DoubleClicks", {{0, {10, 10}, L}, {100, {12, 8}, L}}, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"3 px away", "DoubleClicks", {{0, {10, 10}, L}, {100, {13, 10}, L}}, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        {"other button", "DoubleClicks", {{0, {10, 10}, L}, {100, {10, 10}, TQRMouseButton::kRight}},
         {WM_LBUTTONDOWN, WM_RBUTTONDOWN}},
        {"right double", "DoubleClicks",
         {{0, {10, 10}, TQRMouseButton::kRight}, {100, {10, 10}, TQRMouseButton::kRight}},
         {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK}},
        // Close enough in time and place, but the second press lands in the next window.
        {"other window", "DoubleClicks", {{0, {99, 10}, L}, {100, {101, 10}, L}}, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
    };
    for (const auto& c : cases) {
        // Each case starts over with its own pair of windows, so the last press of one case cannot
        // pair with the first of the next.
        Start(QRDefaultScreens());
        TopLevel({0, 0, 100, 100}, c.className);
        TopLevel({100, 0, 200, 100}, c.className);
        Settle();
        std::vector<UINT> downs;
        // Press times add up here instead of being read from the clock again, so the gaps run from
        // press to press: the triple case presses at 0, 100 and 200 ms after this base.
        uint64 pressed = fBackEnd->Now();
        for (const TPress& p : c.presses) {
            pressed += p.after;
            fBackEnd->SetNow(pressed);
            fBackEnd->MoveMouse(p.at);
            fBackEnd->Button(p.button, true);
            fBackEnd->Button(p.button, false);
            for (const MSG& m : Take())
                if (m.message != WM_MOUSEMOVE && m.message != WM_LBUTTONUP && m.message != WM_RBUTTONUP)
                    downs.push_back(m.message);
        }
        EXPECT_EQ(downs, c.downs) << c.what;
    }
}

TEST_F(QRShimInputTest, MouseActivateAnswersDecideActivationAndDelivery)
{
    const struct {
        LRESULT answer;
        bool activated;
        bool delivered;
    } cases[] = {
        {MA_ACTIVATE, true, true},
        {MA_ACTIVATEANDEAT, true, false},
        {MA_NOACTIVATE, false, true},
        {MA_NOACTIVATEANDEAT, false, false},
    };
    for (const auto& c : cases) {
        Start(QRDefaultScreens());
        HWND a = TopLevel({0, 0, 100, 100});
        HWND b = TopLevel({200, 0, 300, 100});
        // The window created last is the active one, which makes the click on a below a click into
        // an inactive window.
        ASSERT_EQ(GetActiveWindow(), b);
        Settle();
        LRESULT answer = c.answer;
        Answer() = [answer](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
            result = answer;
            return message == WM_MOUSEACTIVATE;
        };
        fBackEnd->MoveMouse({10, 10});
        fBackEnd->Button(TQRMouseButton::kLeft, true);
        std::vector<UINT> taken = Numbers(Take());
        bool delivered = std::find(taken.begin(), taken.end(), WM_LBUTTONDOWN) != taken.end();
        EXPECT_EQ(Messages({WM_MOUSEACTIVATE}, a), std::vector<UINT>{WM_MOUSEACTIVATE}) << c.answer;
        EXPECT_EQ(GetActiveWindow() == a, c.activated) << c.answer;
        EXPECT_EQ(delivered, c.delivered) << c.answer;
        // A click into the active window asks nothing.
        Log().clear();
        fBackEnd->Button(TQRMouseButton::kLeft, false);
        fBackEnd->MoveMouse({210, 10});
        fBackEnd->Button(TQRMouseButton::kLeft, true);
        Take();
        // b is asked only if the first click took activation away from it. After MA_NOACTIVATE and
        // MA_NOACTIVATEANDEAT it is still the active window, so the list must be empty.
        EXPECT_EQ(Messages({WM_MOUSEACTIVATE}, b), c.activated ? std::vector<UINT>{WM_MOUSEACTIVATE} : std::vector<UINT>{});
    }
}

TEST_F(QRShimInputTest, KeyStateFollowsTheMessagesTaken)
{
    TopLevel({0, 0, 100, 100});
    Settle();
    fBackEnd->MoveMouse({10, 10});
    Take();
    fBackEnd->Key(VK_SHIFT, true);
    fBackEnd->Button(TQRMouseButton::kLeft, true);
    // GetAsyncKeyState sees the key as soon as the back end reports it, while GetKeyState waits
    // until the message has been taken. A negative value means the high bit, key down, is set. The
    // plain shift key also counts as the left one.
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetAsyncKeyState(VK_LSHIFT), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    MSG msg;
    // Messages are peeked one at a time, since Take would drain both and hide the state between
    // them.
    ASSERT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
    ASSERT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_LBUTTONDOWN);
    EXPECT_EQ(msg.wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    // Caps Lock toggles at each press.
    fBackEnd->Key(VK_CAPITAL, true);
    fBackEnd->Key(VK_CAPITAL, false);
    Take();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    EXPECT_GE(GetKeyState(VK_CAPITAL), 0);
}

TEST_F(QRShimInputTest, KeysBecomeMessagesAndCharactersOnlyThroughTranslation)
{
    HWND w = TopLevel({0, 0, 100, 100});
    Settle();
    ASSERT_EQ(GetFocus(), w);
    // Without TranslateMessage a typed key makes no character.
    fBackEnd->Key('A', true, "a");
    fBackEnd->Key('A', false);
    std::vector<MSG> taken = Take(false);
    ASSERT_EQ(Numbers(taken), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
    EXPECT_EQ(taken[0].lParam, LPARAM(1));
    EXPECT_EQ(taken[1].lParam, LPARAM(1) | KF_REPEAT_BIT | KF_UP_BIT);

    // `held` keys go down before `key` and come up after it; `text` is what the back end hands
    // over with the press, and `chars` joins the bytes of the resulting characters. Alt alone
    // turns the messages into their WM_SYS forms, F10 does so without Alt, and Control with Alt
    // keeps the plain forms. Control with a letter makes its character without any text: 'A' gives
    // 1 and 'Z' 26, their places in the alphabet.
    const struct {
        const char* what;
        std::vector<uint8> held;
        uint8 key;
        std::string text;
        std::vector<UINT> messages;
        std::string chars;
    } cases[] = {
        {"typed", {}, 'A', "a", {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, "a"},
        {"two bytes of text", {}, 'E', "\xE9\x80", {WM_KEYDOWN, WM_CHAR, WM_CHAR, WM_KEYUP}, "\xE9\x80"},
        {"return", {}, VK_RETURN, "", {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, "\r"},
        {"escape", {}, VK_ESCAPE, "", {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, "\x1B"},
        {"backspace", {}, VK_BACK, "", {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, "\b"},
        {"tab", {}, VK_TAB, "", {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, "\t"},
        {"control letter", {VK_CONTROL}, 'A', "", {WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP}, "\x01"},
        {"control z", {VK_CONTROL}, 'Z', "", {WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP}, "\x1A"},
        {"alt letter", {VK_MENU}, 'F', "f",
         {WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_SYSKEYUP}, "f"},
        {"control alt", {VK_CONTROL, VK_MENU}, 'Q', "", {WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP, WM_KEYUP, WM_KEYUP}, ""},
        {"F10", {}, VK_F10, "", {WM_SYSKEYDOWN, WM_SYSKEYUP}, ""},
        {"arrow", {}, VK_LEFT, "", {WM_KEYDOWN, WM_KEYUP}, ""},
    };
    for (const auto& c : cases) {
        for (uint8 k : c.held)
            fBackEnd->Key(k, true);
        fBackEnd->Key(c.key, true, c.text);
        fBackEnd->Key(c.key, false);
        // Reverse order matters in the Control and Alt case: Alt comes up while Control is still
        // down, which keeps its release a plain WM_KEYUP.
        for (auto it = c.held.rbegin(); it != c.held.rend(); ++it)
            fBackEnd->Key(*it, false);
        taken = Take();
        std::string chars;
        for (const MSG& m : taken)
            if (m.message == WM_CHAR || m.message == WM_SYSCHAR)
                chars.push_back(char(m.wParam));
        EXPECT_EQ(Numbers(taken), c.messages) << c.what;
        EXPECT_EQ(chars, c.chars) << c.what;
    }

    // Alt held: the context bit; a repeat: the previous-state bit; the extended keys.
    fBackEnd->Key(VK_MENU, true);
    fBackEnd->Key('X', true);
    fBackEnd->Key('X', true);
    fBackEnd->Key('X', false);
    fBackEnd->Key(VK_MENU, false);
    fBackEnd->Key(VK_DELETE, true);
    taken = Take();
    // The six are Alt down, X down, X repeated, X up, Alt up and Delete down. X is sent without
    // text, so translation adds no character that would shift the indexes.
    ASSERT_EQ(taken.size(), 6u);
    EXPECT_EQ(taken[1].lParam, LPARAM(1) | KF_ALTDOWN_BIT);
    EXPECT_EQ(taken[2].lParam, LPARAM(1) | KF_ALTDOWN_BIT | KF_REPEAT_BIT);
    EXPECT_EQ(taken[4].message, WM_SYSKEYUP);
    EXPECT_EQ(taken[5].lParam, LPARAM(1) | KF_EXTENDED_BIT);

    // Text without a key-down waiting (an input method) comes as characters of its own.
    fBackEnd->Text("\xE4");
    taken = Take();
    ASSERT_EQ(Numbers(taken), std::vector<UINT>{WM_CHAR});
    // The byte must arrive as 0xE4 and not sign-extended, which a signed char converted straight
    // to wParam would give.
    EXPECT_EQ(taken[0].wParam, 0xE4u);
    EXPECT_EQ(taken[0].hwnd, w);
}

TEST_F(QRShimInputTest, TheWheelGoesToTheFocusWithTheScreenPoint)
{
    HWND top = TopLevel({100, 100, 400, 400});
    HWND child = Child(top, {50, 50, 150, 150});
    SetFocus(child);
    Settle();
    // The pointer is over top but outside child, which covers 150 to 250 on the screen, so the
    // move and the wheel turn go to different windows.
    fBackEnd->MoveMouse({300, 300});
    fBackEnd->Wheel(-2);
    std::vector<MSG> taken = Take();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].hwnd, top);
    EXPECT_EQ(taken[1].message, WM_MOUSEWHEEL);
    EXPECT_EQ(taken[1].hwnd, child);
    // Two notches at 120 each. The point below stays in screen coordinates; in the child's own it
    // would be 150, 150.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(taken[1].wParam), -240);
    EXPECT_EQ(taken[1].lParam, MAKELPARAM(300, 300));
}

TEST_F(QRShimInputTest, ActivationSendsAppThenNonClientThenActivate)
{
    HWND a = CreateWindowEx(0, "Recorder", "a", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindowEx(0, "Recorder", "b", WS_POPUP, 200, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND child = Child(b, {0, 0, 10, 10});
    const std::vector<UINT> kinds = {WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS};
    Log().clear();
    ShowWindow(a, SW_SHOW);
    // WM_ACTIVATEAPP comes twice because the program has two top-level windows and both are told.
    EXPECT_EQ(Messages(kinds), (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(GetFocus(), a);
    // Between the program's own windows WM_ACTIVATEAPP is not sent; a child activates its
    // top-level.
    Log().clear();
    // SW_SHOWNA shows b without activating it, so the messages below come from SetActiveWindow.
    // The first WM_NCACTIVATE and WM_ACTIVATE tell a that it is losing, the second pair tells b
    // that it is gaining.
    ShowWindow(b, SW_SHOWNA);
    SetActiveWindow(child);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(Messages(kinds), (std::vector<UINT>{WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
    // Searches the log backwards for the window's latest WM_ACTIVATE; 0xFFFF matches none of the
    // expected values, so a missing message fails the check.
    auto activateOf = [](HWND hwnd) {
        for (auto it = Log().rbegin(); it != Log().rend(); ++it)
            if (it->hwnd == hwnd && it->message == WM_ACTIVATE)
                return it->wParam;
        return WPARAM(0xFFFF);
    };
    EXPECT_EQ(activateOf(a), MAKEWPARAM(WA_INACTIVE, 0));
    EXPECT_EQ(activateOf(b), MAKEWPARAM(WA_ACTIVE, 0));
    // Minimized, the high word says so.
    SetActiveWindow(a);
    Log().clear();
    ShowWindow(b, SW_SHOWMINIMIZED);
    EXPECT_TRUE(IsIconic(b));
    EXPECT_EQ(activateOf(b), MAKEWPARAM(WA_ACTIVE, 1));
    // The last window going away deactivates the program.
    Log().clear();
    DestroyWindow(a);
    DestroyWindow(b);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(QRShimInputTest, DroppedFilesGoToTheWindowThatAcceptsThem)
{
    HWND accepting = TopLevel({0, 0, 200, 200}, "Recorder", WS_EX_ACCEPTFILES);
    HWND child = Child(accepting, {100, 100, 200, 200});
    TopLevel({300, 0, 400, 100});
    Settle();
    std::string longPath = "/tmp/" + std::string(300, 'x');
    // The point lies in child, which is not created with WS_EX_ACCEPTFILES here, so the drop goes
    // to its parent, which is. The second drop hits a top-level window without that style and
    // yields no message.
    fBackEnd->Drop({150, 120}, {"/tmp/one", longPath});
    fBackEnd->Drop({350, 50}, {"/tmp/refused"});
    std::vector<MSG> taken = Take(false);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].message, WM_DROPFILES);
    EXPECT_EQ(taken[0].hwnd, accepting);
    EXPECT_NE(child, nullptr);
    HDROP drop = reinterpret_cast<HDROP>(taken[0].wParam);
    // Index 0xFFFFFFFF asks for the number of files. A null buffer asks for the length without the
    // terminator, hence the extra byte in the buffer below.
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFile(drop, 1, nullptr, 0), longPath.size());
    std::vector<char> buffer(longPath.size() + 1);
    EXPECT_EQ(DragQueryFile(drop, 1, buffer.data(), uint32(buffer.size())), longPath.size());
    EXPECT_EQ(std::string(buffer.data()), longPath);
    char small[5];
    // Five bytes hold four characters and the terminator, so "/tmp/one" is cut to "/tmp" and 4 is
    // returned.
    EXPECT_EQ(DragQueryFile(drop, 0, small, sizeof small), 4u);
    EXPECT_STREQ(small, "/tmp");
    EXPECT_EQ(DragQueryFile(drop, 2, small, sizeof small), 0u);
    TQRPoint point;
    ASSERT_TRUE(DragQueryPoint(drop, point));
    EXPECT_EQ(point, (TQRPoint{150, 120}));
    DragFinish(drop);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0), 0u);
}

TEST_F(QRShimInputTest, TheMouseGoesToTheDeepestShownEnabledWindow)
{
    // Child rectangles are relative to the parent's client area. On the screen child covers 110 to
    // 300, grandchild 130 to 170, hidden 210 to 260 and disabled 260 to 300, right and bottom
    // edges excluded.
    HWND top = TopLevel({100, 100, 400, 400});
    HWND child = Child(top, {10, 10, 200, 200});
    HWND grandchild = Child(child, {20, 20, 60, 60});
    HWND hidden = Child(child, {100, 100, 150, 150});
    ShowWindow(hidden, SW_HIDE);
    HWND disabled = Child(child, {150, 150, 190, 190});
    EnableWindow(disabled, false);
    // At 220 the hidden window and at 260 the disabled one are passed over and child answers. 399
    // is the last point inside top; 400 is already outside.
    const struct {
        TQRPoint at;
        HWND window;
    } cases[] = {
        {{135, 135}, grandchild}, {{111, 111}, child}, {{220, 220}, child}, {{260, 260}, child},
        {{305, 305}, top},        {{399, 399}, top},   {{400, 400}, nullptr}, {{50, 50}, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowFromPoint(c.at), c.window) << c.at.x << "," << c.at.y;
    TQRPoint p = {0, 0};
    ClientToScreen(grandchild, p);
    EXPECT_EQ(p, (TQRPoint{130, 130}));
    ScreenToClient(child, p);
    EXPECT_EQ(p, (TQRPoint{20, 20}));
    // A disabled top-level takes no mouse either.
    EnableWindow(top, false);
    EXPECT_EQ(WindowFromPoint({135, 135}), nullptr);
}

} // namespace
