/*
 * Checks how TQRPlatformEvent turns a native message into a framework event. Tests build a MSG by
 * hand with Record, or feed input to the shim back end and take the queued message, then construct
 * an event from it and compare the fields. Construction also acts on state outside the event, such
 * as mouse capture, the active window and a dropped-files handle, so that is examined afterwards.
 * Key, modal and window-list state is global, so the fixture clears it after a test. The file
 * tests add a temporary folder, because paths that don't exist are left out of an event's list.
 */
#include "ShimTestSupport.h"

#include "QRFrameWindow.h"
#include "QRPlatformEvent.h"
#include "QRPlatformWindow.h"
#include "QRRunLoop.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace ShimTest;

// One row of a key script: the message taken from the queue and the event fields made from it. Of
// the modifiers it keeps just auto-repeat and option, so a script can't show a wrong Shift or
// Control byte.
struct TKeyEvent {
    UINT message;
    int32 kind;
    int16 charCode;
    int16 keyCode;
    uint8 repeat;
    uint8 option;

    bool operator==(const TKeyEvent&) const = default;
};

// Lets a failed comparison print readable rows. The stream is put back to decimal after the
// message, and the two bytes are cast to int because a uint8 would be written as a character.
std::ostream& operator<<(std::ostream& out, const TKeyEvent& e)
{
    return out << "{0x" << std::hex << e.message << std::dec << " kind " << e.kind << " char " << e.charCode << " key "
               << e.keyCode << " repeat " << int(e.repeat) << " option " << int(e.option) << "}";
}

// Fixture with two native windows, of which just fHandle has a framework window in the list.
// Messages to fStray take the path where no target is found.
class QRPlatformEventTest : public TShimTest {
protected:
    void SetUp() override
    {
        TShimTest::SetUp();
        fHandle = TopLevel({100, 50, 400, 350}, "DoubleClicks", WS_EX_ACCEPTFILES);
        fStray = TopLevel({500, 50, 600, 150});
        fWindow = std::make_unique<TStubWindow>(fHandle);
        QRAddToWindowList(fWindow.get());
        QRFrameWindow = fHandle;
        SetActiveWindow(fHandle);
        Settle();
    }

    // These globals survive the fixture, so a leftover modal window, shortcut translator, repeat
    // flag or lead byte could change how the next test's messages are read.
    void TearDown() override
    {
        QRFreeWindowList();
        QRFrameWindow = nullptr;
        QRModalWindow = nullptr;
        QRSetMenuKeyTranslator(nullptr);
        QRLastKeyValid = 0;
        QRAutoRepeat = 0;
        QRPendingLeadByte = 0;
        TShimTest::TearDown();
    }

    // The fixed time 1600 and point (7, 8) let a test tell fields copied from the record from
    // those worked out of lParam.
    MSG Record(UINT message, WPARAM wParam, LPARAM lParam, bool known = true) const
    {
        return {known ? fHandle : fStray, message, wParam, lParam, 1600, {7, 8}};
    }

    // The events of every key message waiting, taken and translated as the run loop does.
    std::vector<TKeyEvent> KeyEvents()
    {
        std::vector<TKeyEvent> events;
        MSG msg;
        // TranslateMessage may queue a character message for the key just taken, and the next pass
        // of this loop picks it up. The scripts expect it ahead of keys pressed later: 'A' pressed
        // twice gives down, char, down, char.
        while (PeekMessage(msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
            TranslateMessage(msg);
            TQRPlatformEvent e(msg);
            events.push_back({msg.message, e.number, e.charCode, e.keyCode, e.modifiers[kQRModifierAutoRepeat],
                              e.modifiers[kQRModifierOption]});
        }
        return events;
    }

    HWND fHandle = nullptr;
    HWND fStray = nullptr;
    std::unique_ptr<TStubWindow> fWindow;
};

TEST_F(QRPlatformEventTest, MessagesBecomeEventKinds)
{
    // Neighbouring rows show what decides a kind. A WM_COMMAND with 0x1234 in lParam, or with 1 in
    // its high word, is not a menu command. WM_ACTIVATE goes by its low word alone:
    // MAKEWPARAM(WA_INACTIVE, 1) is 0x10000, which is not zero and still deactivates.
    const struct {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool known;
        bool captured;
        int32 kind;
        int16 clickCount;
        uint8 changesMenus;
        uint8 defaultProcessing;
        // The capture expected once the event is built. A left or right press in a known window
        // takes it, and a left or right release gives it up, for the right button even when the
        // message goes to fStray. Middle button and double-click rows leave it as it was.
        bool capturedAfter;
    } cases[] = {
        {"move", WM_MOVE, 0, MAKELPARAM(-5, 20), true, false, kQREventWindowMoved, 0, 0, 1, false},
        {"move, no window", WM_MOVE, 0, MAKELPARAM(-5, 20), false, false, kQREventOther, 0, 0, 1, false},
        {"size", WM_SIZE, 0, MAKELPARAM(640, 480), true, false, kQREventWindowResized, 0, 0, 1, false},
        {"size, no window", WM_SIZE, 0, MAKELPARAM(640, 480), false, false, kQREventOther, 0, 0, 1, false},
        {"paint", WM_PAINT, 0, 0, true, false, kQREventUpdate, 0, 0, 0, false},
        {"paint, no window", WM_PAINT, 0, 0, false, false, kQREventOther, 0, 0, 1, false},
        {"close", WM_CLOSE, 0, 0, true, false, kQREventClose, 0, 1, 1, false},
        {"close, no window", WM_CLOSE, 0, 0, false, false, kQREventOther, 0, 0, 1, false},
        {"activate", WM_ACTIVATE, WA_ACTIVE, 0, true, false, kQREventActivate, 0, 1, 1, false},
        {"activate by click", WM_ACTIVATE, WA_CLICKACTIVE, 0, true, false, kQREventActivate, 0, 1, 1, false},
        {"deactivate", WM_ACTIVATE, WA_INACTIVE, 0, true, false, kQREventDeactivate, 0, 0, 1, false},
        {"deactivate minimized", WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0, true, false, kQREventDeactivate, 0, 0, 1, false},
        {"activate minimized", WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0, true, false, kQREventActivate, 0, 1, 1, false},
        {"non-client active", WM_NCACTIVATE, 1, 0, true, false, kQREventActivate, 0, 1, 1, false},
        {"non-client inactive", WM_NCACTIVATE, 0, 0, true, false, kQREventDeactivate, 0, 0, 1, false},
        {"resumed", WM_ACTIVATEAPP, 1, 0, false, false, kQREventResume, 0, 0, 1, false},
        {"suspended", WM_ACTIVATEAPP, 0, 0, true, false, kQREventSuspend, 0, 0, 1, false},
        {"timer", WM_TIMER, 1, 0, true, false, kQREventNull, 0, 0, 1, false},
        {"horizontal scroll", WM_HSCROLL, 0, 0, true, false, kQREventOther, 0, 0, 1, false},
        {"vertical scroll", WM_VSCROLL, 0, 0, true, false, kQREventOther, 0, 0, 1, false},
        {"menu set-up", WM_INITMENU, 0, 0, true, false, kQREventMenuSetup, 0, 0, 1, false},
        {"menu command", WM_COMMAND, 1020, 0, true, false, kQREventMenuCommand, 0, 0, 1, false},
        {"control notification", WM_COMMAND, 1020, 0x1234, true, false, kQREventOther, 0, 0, 1, false},
        {"accelerator", WM_COMMAND, MAKEWPARAM(1020, 1), 0, true, false, kQREventOther, 0, 0, 1, false},
        {"left down", WM_LBUTTONDOWN, 0, MAKELPARAM(10, 20), true, false, kQREventMouseDown, 1, 0, 1, true},
        {"left down, no window", WM_LBUTTONDOWN, 0, MAKELPARAM(10, 20), false, false, kQREventOther, 0, 0, 1, false},
        {"right down", WM_RBUTTONDOWN, 0, MAKELPARAM(10, 20), true, false, kQREventRightMouseDown, 1, 0, 1, true},
        {"middle down", WM_MBUTTONDOWN, 0, MAKELPARAM(10, 20), true, false, kQREventOther, 0, 0, 1, false},
        {"left double", WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 20), true, false, kQREventMouseDown, 2, 1, 1, false},
        {"right double", WM_RBUTTONDBLCLK, 0, MAKELPARAM(10, 20), true, false, kQREventMouseDown, 2, 1, 1, false},
        {"middle double", WM_MBUTTONDBLCLK, 0, MAKELPARAM(10, 20), true, false, kQREventMouseDown, 2, 1, 1, false},
        {"double, no window", WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 20), false, false, kQREventOther, 0, 0, 1, false},
        {"left up", WM_LBUTTONUP, 0, MAKELPARAM(10, 20), true, true, kQREventMouseUp, 1, 0, 1, false},
        {"right up", WM_RBUTTONUP, 0, MAKELPARAM(10, 20), false, true, kQREventMouseUp, 1, 0, 1, false},
        {"middle up", WM_MBUTTONUP, 0, MAKELPARAM(10, 20), true, true, kQREventOther, 0, 0, 1, true},
        {"mouse move", WM_MOUSEMOVE, 0, MAKELPARAM(10, 20), true, false, kQREventMouseMoved, 1, 0, 1, false},
        {"mouse activate", WM_MOUSEACTIVATE, 0, 0, true, false, kQREventOther, 0, 0, 1, false},
        {"anything else", WM_APP, 0, 0, true, false, kQREventOther, 0, 0, 1, false},
    };
    for (const auto& c : cases) {
        if (c.captured)
            SetCapture(fHandle);
        else
            ReleaseCapture();
        TQRPlatformEvent e(Record(c.message, c.wParam, c.lParam, c.known));
        EXPECT_EQ(e.number, c.kind) << c.what;
        EXPECT_EQ(e.clickCount, c.clickCount) << c.what;
        EXPECT_EQ(e.changesMenus, c.changesMenus) << c.what;
        EXPECT_EQ(e.defaultProcessing, c.defaultProcessing) << c.what;
        EXPECT_EQ(e.result, 0) << c.what;
        EXPECT_EQ(e.messageClass, kQRMessageClassEvent) << c.what;
        EXPECT_EQ(GetCapture() == fHandle, c.capturedAfter) << c.what;
        EXPECT_EQ(e.target, c.known ? fWindow.get() : nullptr) << c.what;
        // The record's 1600 comes out as 100, a sixteenth of it.
        EXPECT_EQ(e.time, 100) << c.what;
        EXPECT_EQ(e.message.message, c.message) << c.what;
    }
}

TEST_F(QRPlatformEventTest, PointsAndModifiersOfMouseEvents)
{
    // The words of lParam are signed: -5 must not come back as 65531.
    TQRPlatformEvent moved(Record(WM_MOVE, 0, MAKELPARAM(-5, 20)));
    EXPECT_EQ(moved.screenPoint, (TQRPoint{-5, 20}));
    TQRPlatformEvent sized(Record(WM_SIZE, 0, MAKELPARAM(640, 480)));
    EXPECT_EQ(sized.screenPoint, (TQRPoint{640, 480}));
    // Other kinds keep the record's point.
    TQRPlatformEvent timer(Record(WM_TIMER, 1, 0));
    EXPECT_EQ(timer.screenPoint, (TQRPoint{7, 8}));
    EXPECT_EQ(TQRPlatformEvent(Record(WM_ACTIVATEAPP, 1, 0)).charCode, 1);

    fBackEnd->MoveMouse({110, 60});
    fBackEnd->Key(VK_SHIFT, true);
    fBackEnd->Button(TQRMouseButton::kRight, true);
    MSG msg;
    // Skips what the pointer move and the Shift key queued first. An empty queue ends the loop
    // too, so the assertion below checks that the press was found.
    while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_RBUTTONDOWN) {
    }
    ASSERT_EQ(msg.message, WM_RBUTTONDOWN);
    TQRPlatformEvent down(msg);
    EXPECT_EQ(down.localPoint, (TQRPoint{10, 10}));
    EXPECT_EQ(down.screenPoint, (TQRPoint{110, 60}));
    // Shift and the right button are down, so exactly two bytes are set; comparing all eight also
    // catches one set by mistake.
    const uint8 expected[8] = {0, 1, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(down.modifiers, expected, 8), 0);

    // The wheel's point is a screen point: taken as it is, and made local from it.
    TQRPlatformEvent wheel(Record(WM_MOUSEWHEEL, MAKEWPARAM(0, uint16(-120)), MAKELPARAM(150, 80)));
    EXPECT_EQ(wheel.number, kQREventWheel);
    // The turn is the signed high word of wParam, where -120 travels as 0xFF88.
    EXPECT_EQ(wheel.wheelDelta, -120);
    EXPECT_EQ(wheel.screenPoint, (TQRPoint{150, 80}));
    EXPECT_EQ(wheel.localPoint, (TQRPoint{50, 30}));
    // The low word of wParam, which holds the key flags, is 0, so no modifier is set although
    // Shift and the right button were not released above.
    EXPECT_EQ(std::memcmp(wheel.modifiers, "\0\0\0\0\0\0\0\0", 8), 0);
}

// The scripts share one queue and one key state, so each must release its keys and drain the queue
// before the next begins.
TEST_F(QRPlatformEventTest, KeyScripts)
{
    // A printable key is reported on its WM_CHAR, so its WM_KEYDOWN stays kQREventOther. The
    // release has no character message and gives the virtual key 'A', not the typed 'a'.
    const TKeyEvent kHeldA[] = {
        {WM_KEYDOWN, kQREventOther, 0, 0, 0, 0},
        {WM_CHAR, kQREventKeyDown, 'a', 0, 0, 0},
        // The repeat byte of a key-down tells the state before it.
        {WM_KEYDOWN, kQREventOther, 0, 0, 0, 0},
        {WM_CHAR, kQREventAutoKey, 'a', 0, 1, 0},
        {WM_KEYUP, kQREventKeyUp, 'A', 0, 0, 0},
    };
    fBackEnd->Key('A', true, "a");
    fBackEnd->Key('A', true, "a");
    fBackEnd->Key('A', false);
    EXPECT_EQ(KeyEvents(), std::vector<TKeyEvent>(std::begin(kHeldA), std::end(kHeldA)));

    // Control with a letter is a key-down at once; its control character makes no event.
    fBackEnd->Key(VK_CONTROL, true);
    fBackEnd->Key('A', true);
    MSG msg;
    ASSERT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(TQRPlatformEvent(msg).number, kQREventOther);
    ASSERT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    TranslateMessage(msg);
    TQRPlatformEvent controlA(msg);
    EXPECT_EQ(controlA.number, kQREventKeyDown);
    EXPECT_EQ(controlA.charCode, 'A');
    EXPECT_EQ(controlA.defaultProcessing, 0);
    EXPECT_EQ(controlA.modifiers[kQRModifierControl], 1);
    ASSERT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CHAR);
    // Control+A gives character 1. Its key-down was already reported, so an event here would
    // deliver the press twice.
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(TQRPlatformEvent(msg).number, kQREventOther);
    fBackEnd->Key('A', false);
    fBackEnd->Key(VK_CONTROL, false);
    // Drains the two releases, which would otherwise become the first rows of the next script.
    KeyEvents();

    // Keys without a character are reported on the WM_KEYDOWN itself: Left as 28, Delete as 127,
    // and F5 as character 16 with its number 5 in the key code. Return has a character, so like a
    // letter it waits for its WM_CHAR.
    const TKeyEvent kSpecial[] = {
        {WM_KEYDOWN, kQREventKeyDown, 28, 0, 0, 0},  {WM_KEYUP, kQREventKeyUp, 28, 0, 0, 0},
        {WM_KEYDOWN, kQREventKeyDown, 16, 5, 0, 0},  {WM_KEYUP, kQREventKeyUp, 16, 5, 0, 0},
        {WM_KEYDOWN, kQREventKeyDown, 127, 0, 0, 0}, {WM_KEYUP, kQREventKeyUp, 127, 0, 0, 0},
        {WM_KEYDOWN, kQREventOther, 0, 0, 0, 0},     {WM_CHAR, kQREventKeyDown, 13, 0, 0, 0},
        {WM_KEYUP, kQREventKeyUp, 13, 0, 0, 0},
    };
    for (uint8 key : {VK_LEFT, uint8(VK_F1 + 4), VK_DELETE, VK_RETURN}) {
        fBackEnd->Key(key, true);
        fBackEnd->Key(key, false);
    }
    EXPECT_EQ(KeyEvents(), std::vector<TKeyEvent>(std::begin(kSpecial), std::end(kSpecial)));

    // The shift state reaches the key translation: Shift+F5 is function key 21.
    const TKeyEvent kShiftF5[] = {
        {WM_KEYDOWN, kQREventOther, 0, 0, 0, 0},
        {WM_KEYDOWN, kQREventKeyDown, 16, 21, 0, 0},
        {WM_KEYUP, kQREventKeyUp, 16, 21, 0, 0},
        {WM_KEYUP, kQREventKeyUp, 0x10, 0, 0, 0},
    };
    // Shift goes down before F5 and up after it, so both F5 rows have key code 21 where plain F5
    // gave 5. Shift's own release carries its virtual key 0x10, which is 16 too, so just the key
    // code tells it from a function key.
    fBackEnd->Key(VK_SHIFT, true);
    fBackEnd->Key(uint8(VK_F1 + 4), true);
    fBackEnd->Key(uint8(VK_F1 + 4), false);
    fBackEnd->Key(VK_SHIFT, false);
    EXPECT_EQ(KeyEvents(), std::vector<TKeyEvent>(std::begin(kShiftF5), std::end(kShiftF5)));

    // Alt with a key: a system character, which is a key-down with the option byte.
    const TKeyEvent kAltF[] = {
        {WM_SYSKEYDOWN, kQREventKeyDown, 16, 0, 0, 1},
        {WM_SYSKEYDOWN, kQREventOther, 0, 0, 0, 1},
        {WM_SYSCHAR, kQREventKeyDown, 'f', 0, 0, 1},
        {WM_SYSKEYUP, kQREventKeyUp, 'F', 0, 0, 1},
        {WM_SYSKEYUP, kQREventKeyUp, 16, 0, 0, 0},
    };
    // Alt itself is reported as character 16 with key code 0. The option byte stays set up to
    // Alt's own release, whose row has 0.
    fBackEnd->Key(VK_MENU, true);
    fBackEnd->Key('F', true, "f");
    fBackEnd->Key('F', false);
    fBackEnd->Key(VK_MENU, false);
    EXPECT_EQ(KeyEvents(), std::vector<TKeyEvent>(std::begin(kAltF), std::end(kAltF)));
}

TEST_F(QRPlatformEventTest, AClickIntoAnotherWindowIsRefusedWhileALoopRunsModally)
{
    TStubWindow modal(fStray);
    // modal is a local, so the global must not keep its address beyond this test; it is replaced
    // below and cleared in TearDown.
    QRModalWindow = &modal;
    TQRPlatformEvent refused(Record(WM_MOUSEACTIVATE, WPARAM(fHandle), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
    EXPECT_EQ(refused.number, kQREventClickRefused);
    EXPECT_EQ(refused.result, int32(MA_NOACTIVATEANDEAT));
    EXPECT_EQ(refused.defaultProcessing, 0);
    QRModalWindow = fWindow.get();
    TQRPlatformEvent own(Record(WM_MOUSEACTIVATE, WPARAM(fHandle), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
    EXPECT_EQ(own.number, kQREventOther);
    EXPECT_EQ(own.defaultProcessing, 1);
}

TEST_F(QRPlatformEventTest, MenuShortcutsBecomeCommands)
{
    QRSetMenuKeyTranslator([](const TQRPlatformEvent& keyDown, TQRMenuKeyCommand& out) {
        if (keyDown.message.wParam == 'S') {
            // The high word is 1 and the command must be the low word alone, 1030. Coming from the
            // translator this is a menu command, while a WM_COMMAND message with the same high
            // word becomes kQREventOther.
            out = {WM_COMMAND, 0x10000 | 1030, keyDown.message.hwnd};
            return true;
        }
        if (keyDown.message.wParam == VK_F1 + 3) {
            out = {WM_SYSCOMMAND, int32(SC_CLOSE), keyDown.message.hwnd};
            return true;
        }
        return false;
    });
    TQRPlatformEvent save(Record(WM_KEYDOWN, 'S', 1));
    EXPECT_EQ(save.number, kQREventMenuCommand);
    EXPECT_EQ(save.command, 1030);
    EXPECT_EQ(save.defaultProcessing, 0);
    Answer() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
        result = 0;
        return message == WM_SYSCOMMAND;
    };
    TQRPlatformEvent close(Record(WM_KEYDOWN, VK_F1 + 3, 1));
    EXPECT_EQ(close.number, kQREventOther);
    EXPECT_EQ(close.defaultProcessing, 0);
    // The system command reaches the window as a message of its own. The event stays
    // kQREventOther, with default processing off because the key is used up.
    ASSERT_EQ(Messages({WM_SYSCOMMAND}, fHandle), std::vector<UINT>{WM_SYSCOMMAND});
    EXPECT_EQ(Log().back().wParam, SC_CLOSE);
    TQRPlatformEvent other(Record(WM_KEYDOWN, 'Q', 1));
    EXPECT_EQ(other.number, kQREventOther);
    EXPECT_EQ(other.defaultProcessing, 1);
}

class QRPlatformEventFilesTest : public QRPlatformEventTest {
protected:
    void SetUp() override
    {
        QRPlatformEventTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "qrevent-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so the pattern must be a writable string.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = std::filesystem::canonical(pattern).string();
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(fRoot, ignored);
        QRPlatformEventTest::TearDown();
    }

    std::string Put(const std::string& relative)
    {
        std::string path = fRoot + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "x";
        return path;
    }

    // An event without a request gives one marker string, so a test for an empty list can't pass
    // just because there was no request.
    static std::vector<std::string> Paths(const TQRPlatformEvent& e)
    {
        std::vector<std::string> out;
        const auto* request = dynamic_cast<const TQROpenFilesRequest*>(e.ownedObject);
        if (!request)
            return {"no request"};
        for (uint32 i = 0; i < request->files.GetCount(); ++i)
            out.push_back(request->files[i]->GetPathText().Buffer());
        return out;
    }

    std::string fRoot;
};

TEST_F(QRPlatformEventFilesTest, HandedOverPathsAreReadWithinTheirRecord)
{
    std::string path = Put("one.rsr");
    // Another window is active first, so the check below shows that the event itself activated
    // fHandle.
    SetActiveWindow(fStray);
    char buffer[260] = {};
    std::memcpy(buffer, path.data(), path.size());
    COPYDATASTRUCT data = {999, 260, buffer};
    TQRPlatformEvent e(Record(WM_COPYDATA, 0, LPARAM(&data)));
    EXPECT_EQ(e.number, kQREventOpenFiles);
    EXPECT_EQ(e.messageClass, kQRMessageClassCommand);
    EXPECT_EQ(e.defaultProcessing, 0);
    EXPECT_EQ(Paths(e), std::vector<std::string>{path});
    EXPECT_EQ(GetActiveWindow(), fHandle);

    // No zero byte within the record: nothing is read past it.
    COPYDATASTRUCT cut = {999, uint32(path.size()), buffer};
    TQRPlatformEvent unterminated(Record(WM_COPYDATA, 0, LPARAM(&cut)));
    EXPECT_EQ(unterminated.number, kQREventOther);
    EXPECT_EQ(unterminated.ownedObject, nullptr);
    COPYDATASTRUCT empty = {999, 0, buffer};
    EXPECT_EQ(TQRPlatformEvent(Record(WM_COPYDATA, 0, LPARAM(&empty))).number, kQREventOther);

    // A file that does not exist gives the event with an empty list.
    std::string missing = fRoot + "/missing.rsr";
    // data still points at this buffer, so rewriting it is enough. Clearing it first leaves zeros
    // after the new path.
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, missing.data(), missing.size());
    TQRPlatformEvent none(Record(WM_COPYDATA, 0, LPARAM(&data)));
    EXPECT_EQ(none.number, kQREventOpenFiles);
    EXPECT_EQ(Paths(none), std::vector<std::string>{});
}

TEST_F(QRPlatformEventFilesTest, DroppedPathsArriveWhole)
{
    // The first 256 bytes of the long path name another file that exists: a cut path would
    // open it instead.
    std::string folder(120, 'a');
    // Length of the file name that makes the cut path exactly 256 bytes. With a 30-byte root it is
    // 256 - (30 + 1 + 120 + 1) = 104, and the long path has 352 bytes.
    size_t rest = 256 - (fRoot.size() + 1 + folder.size() + 1);
    // Below 200, the cut path is a true prefix of the long one. This also stops a root longer than
    // 134 bytes, where the unsigned subtraction would wrap to a huge number.
    ASSERT_LT(rest, 200u);
    std::string longPath = Put(folder + "/" + std::string(200, 'b'));
    std::string cutPath = Put(folder + "/" + std::string(rest, 'b'));
    ASSERT_EQ(longPath.substr(0, 256), cutPath);
    std::string other = Put("other.txt");
    fBackEnd->Drop({150, 100}, {longPath, fRoot + "/gone.txt", other});
    MSG msg;
    ASSERT_TRUE(PeekMessage(msg, nullptr, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    // Taken before the event is built, because building it ends the drop and the check below needs
    // the handle.
    HDROP drop = reinterpret_cast<HDROP>(msg.wParam);
    TQRPlatformEvent e(msg);
    EXPECT_EQ(e.number, kQREventOpenFiles);
    EXPECT_EQ(Paths(e), (std::vector<std::string>{longPath, other}));
    // The drop is finished.
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0), 0u);

    fBackEnd->Drop({150, 100}, {fRoot + "/gone.txt"});
    ASSERT_TRUE(PeekMessage(msg, nullptr, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    TQRPlatformEvent nothing(msg);
    EXPECT_EQ(nothing.number, kQREventOpenFiles);
    EXPECT_EQ(Paths(nothing), std::vector<std::string>{});
}

} // namespace
