/*
 * Checks the layer through which the program asks the operating system for time, keys, cursor,
 * memory, messages, colours and documents, along with the parsers and folder lookups beside it.
 * Most tests install a scripted services object, set its public fields as answers, call the free
 * QR functions and then read what the object recorded. Others call the built-in behaviour directly
 * and steer it with environment variables and small shell scripts on the search path. The
 * installed object and the environment belong to the whole process, so scoped objects undo those
 * changes when a test ends.
 */
#include "QRException.h"
#include "QRFile.h"
#include "QRRenderDelegate.h"
#include "QRString.h"
#include "QRSystemServices.h"
#include "QRResourceTestSupport.h"
#include "QRTempFolder.h"
#include "QRTimeValue.h"
#include "support/QRMessageServices.h"
#include "support/QRScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Copies by the stored byte length instead of stopping at a terminator, so a wrong length or an
// embedded zero byte shows up in a comparison.
std::string Text(const TQRString& s)
{
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

// Services whose every answer a test sets, installed for the test's scope.
class TScriptedServices : public TQRSystemServices {
public:
    // The fields below already hold their defaults when this body runs, so the object can answer
    // from the moment it is installed.
    TScriptedServices() { QRSetSystemServices(this); }
    // Passes null whatever was installed before, so keep one instance per scope: the end of an
    // inner one would also uninstall an outer one. Tests that use the built-in services rely on
    // this reset.
    ~TScriptedServices() override { QRSetSystemServices(nullptr); }

    uint64 GetMilliseconds() override { return milliseconds; }
    void GetWallClock(int64& seconds, int32& nanoseconds) override
    {
        seconds = wallSeconds;
        nanoseconds = wallNanoseconds;
    }
    // A key the test never mentioned is inserted as false by the map, so it reads as up.
    bool IsKeyDown(uint16 key) override { return down[key]; }
    bool IsKeyToggled(uint16 key) override { return toggled[key]; }
    void GetCursorPosition(int32& x, int32& y) override
    {
        x = cursor.x;
        y = cursor.y;
    }
    void ReleaseMouseCapture() override { ++releases; }
    uint16 GetKeyboardLayout() override { return layout; }
    void Beep(uint32 milliseconds) override { beeps.push_back(milliseconds); }
    void GetMemoryStatus(uint64& total, uint64& available) override
    {
        total = memoryTotal;
        available = memoryAvailable;
    }
    // Keeps its own copy, so the check can run after the caller's buffer is gone. The text must
    // not be null, since a std::string is built from it.
    int32 ShowMessage(const char* text) override
    {
        messages.push_back(text);
        return messageAnswer;
    }
    // Owner and preset are recorded before the decision, so a cancelled choice can be checked too.
    // On cancel rgb stays as the caller passed it.
    bool ChooseColor(void* owner, uint8 rgb[3]) override
    {
        chooserOwner = owner;
        chooserPreset = {rgb[0], rgb[1], rgb[2]};
        if (!chosen)
            return false;
        rgb[0] = chosen->at(0);
        rgb[1] = chosen->at(1);
        rgb[2] = chosen->at(2);
        return true;
    }
    int32 OpenDocument(const char* target) override
    {
        opened.push_back(target);
        return openAnswer;
    }

    uint64 milliseconds = 0;
    int64 wallSeconds = 0;
    int32 wallNanoseconds = 0;
    std::map<uint16, bool> down;
    std::map<uint16, bool> toggled;
    TQRPoint cursor = {0, 0};
    int32 releases = 0;
    // Primary language 9 with sublanguage 1 (9 | 1 << 10), a pair that the AltGr table below
    // expects to be false.
    uint16 layout = 0x0409;
    std::vector<uint32> beeps;
    uint64 memoryTotal = 0;
    uint64 memoryAvailable = 0;
    std::vector<std::string> messages;
    int32 messageAnswer = 0;
    void* chooserOwner = nullptr;
    std::vector<uint8> chooserPreset;
    // Null stands for a cancelled dialog. Otherwise it points to a vector of at least three bytes
    // that the test owns and must keep alive during the call.
    const std::vector<uint8>* chosen = nullptr;
    std::vector<std::string> opened;
    int32 openAnswer = 0;
};

// A tick is the millisecond count divided by 16, rounded down: 1007 gives 62 and 1008 gives 63.
// The division must come before the cut to 32 bits; cutting 0x100000000 first would give 0 instead
// of 0x10000000.
TEST(QRSystemServices, TicksAreSixteenMillisecondsOfTheFullClock)
{
    TScriptedServices clock;
    const struct {
        uint64 milliseconds;
        uint32 ticks;
    } cases[] = {
        {0, 0}, {15, 0}, {16, 1}, {1000, 62}, {1007, 62}, {1008, 63},
        // Past the 32-bit millisecond count, ticks go on; they wrap only at 2^36 ms.
        {0x100000000ull, 0x10000000u}, {0xFFFFFFFFFull, 0xFFFFFFFFu}, {0x1000000000ull, 0},
    };
    for (const auto& c : cases) {
        clock.milliseconds = c.milliseconds;
        EXPECT_EQ(QRTickCount(), c.ticks) << c.milliseconds;
    }
}

// No scripted object is installed here, so the calls reach the built-in services. Key, layout and
// cursor queries must give fixed neutral answers, while clock and memory must give real ones.
TEST(QRSystemServices, PlainFormsAnswerWithoutAPlatform)
{
    TQRSystemServices& services = QRSystemServices();
    uint64 earlier = services.GetMilliseconds();
    EXPECT_GT(earlier, 0u);
    EXPECT_GE(services.GetMilliseconds(), earlier);
    EXPECT_FALSE(services.IsKeyDown(0x01));
    EXPECT_FALSE(services.IsKeyToggled(0x14));
    EXPECT_EQ(services.GetKeyboardLayout(), 0x0409);
    // Starting values that differ from the expected zeros prove that the call writes both outputs.
    int32 x = 5, y = 5;
    services.GetCursorPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    int64 seconds = 0;
    int32 nanoseconds = -1;
    services.GetWallClock(seconds, nanoseconds);
    // The two clock readings happen at different moments, so a second may pass between them; the
    // tolerance allows for that.
    EXPECT_NEAR(double(seconds), double(std::time(nullptr)), 2.0);
    EXPECT_GE(nanoseconds, 0);
    uint64 total = 0, available = 0;
    services.GetMemoryStatus(total, available);
    EXPECT_GT(total, 0u);
    EXPECT_GT(available, 0u);
    // LC_ALL outranks the other locale variables, which keeps the expected separator independent
    // of the machine's settings.
    TQRScopedEnv locale("LC_ALL", "C");
    EXPECT_EQ(services.GetDecimalSeparator(), '.');
}

TEST(QRSystemServices, KeysAndModifiersComeFromTheStateTables)
{
    TScriptedServices services;
    services.down[kQRKeyShift] = true;
    services.down[kQRKeyLeftButton] = true;
    // Caps Lock is its toggle state, never whether it is held.
    services.down[kQRKeyCapsLock] = true;
    EXPECT_TRUE(QRIsKeyDown(kQRKeyShift));
    EXPECT_FALSE(QRIsKeyDown(kQRKeyCapsLock));
    // The reference is kept on purpose: a later call refreshes the same object, and the checks
    // further down read the new state through it.
    const TQRKeyModifiers& modifiers = QRKeyModifiers();
    EXPECT_EQ(modifiers.leftButton, 1);
    EXPECT_EQ(modifiers.shift, 1);
    EXPECT_EQ(modifiers.capsLock, 0);

    // Also lifts the held Caps Lock, so the toggle table alone must set its flag from here on.
    services.down.clear();
    services.toggled[kQRKeyCapsLock] = true;
    services.down[kQRKeyRightButton] = services.down[kQRKeyControl] = services.down[kQRKeyAlt] = true;
    // Besides comparing addresses, this call is what refreshes the table. Without it the
    // comparison below would still see the left button and Shift as pressed.
    EXPECT_EQ(&QRKeyModifiers(), &modifiers);
    // The four ones are the right button, Control, Alt and the Caps Lock toggle; the left button
    // and Shift have gone back to zero. Comparing raw bytes also fixes the order of the fields.
    const uint8 expected[8] = {0, 1, 1, 0, 1, 1, 0, 0};
    EXPECT_EQ(std::memcmp(&modifiers, expected, 8), 0);
}

// A layout number holds the primary language in its low ten bits and the sublanguage above them,
// so 9/2 becomes 9 | 2 << 10 = 0x0809. The primary language alone does not decide: 12/4 uses AltGr
// and 12/5 does not.
TEST(QRSystemServices, AltGrByLanguageAndSublanguage)
{
    const struct {
        uint16 primary;
        uint16 sub;
        bool altGr;
    } cases[] = {
        {9, 1, false},  {9, 2, true},   {9, 3, false},  {9, 4, true},  {9, 6, true},  {9, 5, false},
        {7, 1, true},   {25, 1, false}, {39, 1, false}, {4, 1, false}, {5, 1, true},  {38, 1, true},
        {12, 1, true},  {12, 4, true},  {12, 5, false}, {26, 2, true}, {26, 1, false}, {35, 1, false},
        {8, 1, false},  {10, 3, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QRLayoutUsesAltGr(uint16(c.primary | c.sub << 10)), c.altGr) << c.primary << "/" << c.sub;

    // The flag is brought up to date by QRCheckKeyboardLayout, so the layout is set before each
    // call. 0x0809 is the 9/2 row above and 0x0409 the 9/1 row.
    TScriptedServices services;
    services.layout = 0x0809;
    QRCheckKeyboardLayout();
    EXPECT_TRUE(QRGetAltGrFlag());
    services.layout = 0x0409;
    QRCheckKeyboardLayout();
    EXPECT_FALSE(QRGetAltGrFlag());
}

// Function keys 0x70 to 0x7B give character 16 and a number counted from 1, with 16 added under
// Shift: 0x74 is 5, or 21 shifted. 0x7C lies just past that range and gives nothing. Keypad keys
// give a digit only when numeric is set, so 0x67 is '7' or 0.
TEST(QRSystemServices, VirtualKeyTranslation)
{
    const struct {
        uint8 key;
        bool shift;
        bool numeric;
        int16 charCode;
        int16 keyNumber;
    } cases[] = {
        {0x11, false, false, 6, 0},   {0x12, false, false, 16, 0},  {0x21, false, false, 11, 0},
        {0x22, false, false, 12, 0},  {0x23, false, false, 4, 0},   {0x24, false, false, 1, 0},
        {0x25, false, false, 28, 0},  {0x26, false, false, 30, 0},  {0x27, false, false, 29, 0},
        {0x28, false, false, 31, 0},  {0x2D, false, false, 5, 0},   {0x2E, false, false, 127, 0},
        {0x5B, false, false, 14, 0},  {0x5C, false, false, 15, 0},  {0x5D, false, false, 17, 0},
        {0x67, false, false, 0, 0},   {0x67, false, true, '7', 0},  {0x60, true, true, '0', 0},
        {0x70, false, false, 16, 1},  {0x74, true, false, 16, 21},  {0x7B, true, false, 16, 28},
        {0x7B, false, false, 16, 12}, {0x41, true, true, 0, 0},     {0x0D, false, false, 0, 0},
        {0x7C, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Both outputs start at -1, so a key without a translation must still write zeros and not
        // leave the caller's values in place.
        int16 charCode = -1, keyNumber = -1;
        QRTranslateVirtualKey(c.key, c.shift, charCode, keyNumber, c.numeric);
        EXPECT_EQ(charCode, c.charCode) << int(c.key);
        EXPECT_EQ(keyNumber, c.keyNumber) << int(c.key);
    }
}

// Turning capture on asks nothing of the services; only turning it off calls ReleaseMouseCapture.
TEST(QRSystemServices, BeepCaptureAndCursorGoToTheServices)
{
    TScriptedServices services;
    QRBeep(10);
    EXPECT_EQ(services.beeps, std::vector<uint32>{10});
    QRSetMouseCapture(true);
    EXPECT_EQ(services.releases, 0);
    QRSetMouseCapture(false);
    EXPECT_EQ(services.releases, 1);
    services.cursor = {300, -20};
    TQRRect rect;
    TQRPoint point;
    QRGetCursorRect(rect, point);
    EXPECT_EQ(point, (TQRPoint{300, -20}));
    // The rectangle starts at the cursor and extends 32 each way: 300 + 32 = 332 and -20 + 32 =
    // 12. Negative coordinates must survive.
    EXPECT_EQ(rect, (TQRRect{300, -20, 332, 12}));
    EXPECT_TRUE(QRIsWindowsNT());
}

// Values too large for 32 bits become 0xFFFFFFFF instead of losing their high bits. A plain cast
// would turn the first row, 2^33 and 2^32 + 5, into 0 and 5, making a large machine look almost
// out of memory.
TEST(QRSystemServices, MemoryFiguresAreClampedToThirtyTwoBits)
{
    TScriptedServices services;
    const struct {
        uint64 total;
        uint64 available;
        uint32 total32;
        uint32 available32;
    } cases[] = {
        {8ull << 30, 0x100000000ull + 5, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {0xFFFFFFFFull, 19999999, 0xFFFFFFFFu, 19999999},
        {1ull << 30, 1ull << 29, 1u << 30, 1u << 29},
    };
    for (const auto& c : cases) {
        services.memoryTotal = c.total;
        services.memoryAvailable = c.available;
        uint32 total = 0, available = 0;
        QRGetMemoryStatus(total, available);
        EXPECT_EQ(total, c.total32);
        EXPECT_EQ(available, c.available32);
    }
}

// Available memory is MemAvailable plus SwapFree, here 8000000 + 2000000 kB, times 1024 for bytes.
// The MemFree, SwapCached and SwapTotal lines are there to show that they do not enter the sum.
TEST(QRSystemServices, MemInfoText)
{
    uint64 total = 0, available = 0;
    const char* text =
        "MemTotal:       16315360 kB\nMemFree:          123456 kB\nMemAvailable:    8000000 kB\n"
        "SwapCached:            0 kB\nSwapTotal:       2097148 kB\nSwapFree:        2000000 kB\n";
    ASSERT_TRUE(QRParseMemInfo(text, total, available));
    EXPECT_EQ(total, 16315360ull * 1024);
    EXPECT_EQ(available, 10000000ull * 1024);
    // No swap line: only MemAvailable.
    ASSERT_TRUE(QRParseMemInfo("MemTotal: 100 kB\nMemAvailable: 40 kB\n", total, available));
    EXPECT_EQ(available, 40u * 1024);
    // MemFree is no substitute for a missing MemAvailable. A line without digits and an empty text
    // also make the parse fail.
    EXPECT_FALSE(QRParseMemInfo("MemTotal: 100 kB\nMemFree: 40 kB\n", total, available));
    EXPECT_FALSE(QRParseMemInfo("MemTotal: kB\nMemAvailable: 40 kB\n", total, available));
    EXPECT_FALSE(QRParseMemInfo("", total, available));
}

// Each 16-bit channel goes to the dialog as its high byte, without rounding: 0x12FF gives 0x12 and
// 0x0080 gives 0. A chosen byte comes back shifted left by eight, so 0xFF becomes 0xFF00, not
// 0xFFFF.
TEST(QRSystemServices, ColourChooserStartsFromHighBytesAndAnswersShiftedBytes)
{
    TScriptedServices services;
    const std::vector<uint8> white = {0xFF, 0xFF, 0xFF};
    TQRRGB48 colour = {0x12FF, 0x0080, 0xABCD};
    int owner = 0;
    EXPECT_FALSE(QRChooseColor(colour, &owner));
    EXPECT_EQ(services.chooserPreset, (std::vector<uint8>{0x12, 0x00, 0xAB}));
    EXPECT_EQ(services.chooserOwner, &owner);
    // Cancelling must leave the colour exact. Writing the preset back would lose the low bytes,
    // turning 0x12FF into 0x1200.
    EXPECT_EQ(colour, (TQRRGB48{0x12FF, 0x0080, 0xABCD}));
    services.chosen = &white;
    EXPECT_TRUE(QRChooseColor(colour));
    EXPECT_EQ(colour, (TQRRGB48{0xFF00, 0xFF00, 0xFF00}));
}

// Twelve hex digits are four per channel, of which the high byte counts: 1234, abcd, 5678 give 12,
// AB, 56. The alpha in rgba is accepted and dropped, and a final newline is allowed. Out-of-range
// numbers, missing parts and an unclosed bracket are refused.
TEST(QRSystemServices, ColourTexts)
{
    const struct {
        const char* text;
        bool ok;
        uint8 r, g, b;
    } cases[] = {
        {"rgb(18,0,171)\n", true, 18, 0, 171},
        {"rgba(1, 2, 3, 0.5)", true, 1, 2, 3},
        {"#12ab0F", true, 0x12, 0xAB, 0x0F},
        {"#1234abcd5678\n", true, 0x12, 0xAB, 0x56},
        {"rgb(256,0,0)", false, 0, 0, 0},
        {"rgb(1,2)", false, 0, 0, 0},
        {"rgb(1,2,3", false, 0, 0, 0},
        {"#12ab0", false, 0, 0, 0},
        {"#12ab0g", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"red", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        uint8 rgb[3] = {7, 7, 7};
        EXPECT_EQ(QRParseColorText(c.text, rgb), c.ok) << c.text;
        // For refused texts only the return value is fixed; nothing is promised about the contents
        // of rgb.
        if (c.ok) {
            EXPECT_EQ(rgb[0], c.r) << c.text;
            EXPECT_EQ(rgb[1], c.g) << c.text;
            EXPECT_EQ(rgb[2], c.b) << c.text;
        }
    }
}

// A non-zero fourth number is the build and sets stage 'b'; a zero there leaves the stage at 0.
// Missing parts count as 0, a fifth number is ignored, and a text with no leading number reads as
// 1.0.0.
TEST(QRSystemServices, VersionTexts)
{
    const struct {
        const char* text;
        int32 major, minor, fix;
        uint8 stage;
        int32 build;
    } cases[] = {
        {"2.1", 2, 1, 0, 0, 0},      {"3.0.2.7", 3, 0, 2, 'b', 7}, {"3.0.2.0", 3, 0, 2, 0, 0},
        {"", 1, 0, 0, 0, 0},         {"beta", 1, 0, 0, 0, 0},      {"4", 4, 0, 0, 0, 0},
        {"5.6.", 5, 6, 0, 0, 0},     {"1.2.3.4.5", 1, 2, 3, 'b', 4},
    };
    for (const auto& c : cases) {
        int32 major = -1, minor = -1, fix = -1, build = -1;
        uint8 stage = 0xFF;
        QRParseVersionText(c.text, major, minor, fix, stage, build);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
        EXPECT_EQ(fix, c.fix) << c.text;
        EXPECT_EQ(stage, c.stage) << c.text;
        EXPECT_EQ(build, c.build) << c.text;
    }
    // The test program's own version is not known here, so only success and non-negative numbers
    // are checked.
    int32 major = -1, minor = -1, fix = -1, build = -1;
    uint8 stage = 0xFF;
    EXPECT_EQ(QRGetApplicationVersion(major, minor, fix, stage, build), 0);
    EXPECT_GE(major, 0);
    EXPECT_GE(minor, 0);
}

// The value counts units of 100 ns, ten million to a second, so 890000000 ns adds 8900000. The
// local zone offset is already part of the stored value.
TEST(QRSystemServices, TimeIsTheLocalClockReading)
{
    TScriptedServices services;
    // 2021-03-04 05:06:07.89 UTC.
    services.wallSeconds = 1614834367;
    services.wallNanoseconds = 890000000;
    constexpr uint64 kUnits1970 = 116444736000000000ull;
    TQRTimeValue value;
    TQRString31 text;
    {
        TQRScopedEnv zone("TZ", "UTC0");
        value.SetNow();
        EXPECT_EQ(value.Get(), kUnits1970 + 1614834367ull * 10000000 + 8900000);
        EXPECT_EQ(value.high, uint32(value.Get() >> 32));
        value.FormatTime(text, true);
        EXPECT_EQ(Text(text), "05:06:07");
        value.FormatTime(text, false);
        EXPECT_EQ(Text(text), "05:06");
    }
    {
        // Two hours east of UTC: the clock reads two hours later.
        TQRScopedEnv zone("TZ", "XYZ-2");
        // The zone is applied when the clock is read, so SetNow has to run again after TZ changes.
        // The sign in TZ is reversed: XYZ-2 lies east, adding 7200 seconds. FormatTime must not
        // add the offset again, or it would show 09:06:07.
        value.SetNow();
        EXPECT_EQ(value.Get(), kUnits1970 + (1614834367ull + 7200) * 10000000 + 8900000);
        value.FormatTime(text, true);
        EXPECT_EQ(Text(text), "07:06:07");
    }
}

// Asking for a delegate with null still yields a usable object that accepts null renders, updates
// and detaching. The caller owns it and deletes it.
TEST(QRSystemServices, NullRenderDelegateKeepsItsBounds)
{
    TQRRenderDelegate* delegate = QRNewRenderDelegate(nullptr);
    delegate->SetBounds({1, 2, 30, 40});
    EXPECT_EQ(delegate->bounds, (TQRRect{1, 2, 30, 40}));
    delegate->Render(nullptr);
    delegate->Update({0, 0, 5, 5});
    delegate->Detach();
    delete delegate;
    TQRRenderDelegate base(nullptr);
    // The base class has no rendering of its own and throws, so a derived delegate has to override
    // Render.
    EXPECT_THROW(base.Render(nullptr), TQRException);
}

class QRSystemServicesFolders : public TQRTempFolder {};

// A null in the opened column means the target must never reach the services; a non-null entry is
// only a marker, and the recorded text is compared with the target itself. Files need a full path,
// so plain doc.txt is refused although such a file was made. Accepted schemes match in either
// letter case, and other schemes answer kQRErrNotFound.
TEST_F(QRSystemServicesFolders, OpeningChecksTheTargetFirst)
{
    TScriptedServices services;
    Put("doc.txt", "text");
    const struct {
        std::string target;
        int32 answer;
        const char* opened;
    } cases[] = {
        {At("doc.txt"), 0, ""},
        {At("missing.txt"), kQRErrNotFound, nullptr},
        {"-doc.txt", kQRErrNotFound, nullptr},
        {"doc.txt", kQRErrNotFound, nullptr},
        {"https://example.com/a?b=c", 0, ""},
        {"HTTP://example.com/", 0, ""},
        {"mailto:someone@example.com", 0, ""},
        {"file:///tmp/x", 0, ""},
        {"ftp://example.com/", kQRErrNotFound, nullptr},
        {"javascript:alert(1)", kQRErrNotFound, nullptr},
    };
    for (const auto& c : cases) {
        services.opened.clear();
        EXPECT_EQ(QROpenDocument(TQRHeapString(c.target.c_str())), c.answer) << c.target;
        EXPECT_EQ(services.opened.size(), c.opened ? 1u : 0u) << c.target;
        // EXPECT does not stop the test, so the emptiness check prevents indexing an empty vector
        // after a failed size comparison.
        if (c.opened && !services.opened.empty()) {
            EXPECT_EQ(services.opened[0], c.target);
        }
    }
    // Native text goes out as UTF-8.
    services.opened.clear();
    EXPECT_EQ(QROpenDocument(TQRHeapString("http://example.com/caf\xE9")), 0);
    EXPECT_EQ(services.opened, std::vector<std::string>{"http://example.com/caf\xC3\xA9"});

    // A start that fails: each call answers its own code.
    services.openAnswer = kQRErrFailed;
    // QROpenDocument turns a failed start into kQRErrNotFound, so its callers cannot tell that
    // from a refused target. QROpenFileDocument passes on the services' own code.
    EXPECT_EQ(QROpenDocument(Native("doc.txt")), kQRErrNotFound);
    EXPECT_EQ(QROpenFileDocument(*File("doc.txt").Get()), kQRErrFailed);
    services.openAnswer = 0;
    EXPECT_EQ(QROpenFileDocument(*File("doc.txt").Get()), 0);

    // Earlier successful opens are still recorded; clearing them lets the emptiness check show
    // that a missing file is caught before the services are asked.
    services.opened.clear();
    EXPECT_EQ(QROpenFileDocument(*File("missing.txt").Get()), kQRErrNotFound);
    EXPECT_TRUE(services.opened.empty());
}

// Programs of the test's own, put on an otherwise empty search path.
class QRSystemServicesAlerts : public QRResourceTest::TScratch {};

TEST_F(QRSystemServicesAlerts, TextFromAStringListOrTheThreeTexts)
{
    TScriptedServices services;
    services.messageAnswer = 2;
    TQRHeapString a("a"), b("b"), c("c");
    // No resource file has been opened yet, so the list is not found and the three texts are
    // joined with spaces. The returned 2 is the scripted message answer, not the index.
    EXPECT_EQ(QRAlertFromStringList(12000, 2, a, b, c), 2);
    EXPECT_EQ(services.messages, std::vector<std::string>{"a b c"});

    // The list data is a two-byte count, high byte first, followed by strings that each carry a
    // length byte: count 2, then 3 and "one".
    std::string list = {0, 2, 3, 'o', 'n', 'e'};
    // ^0, ^1 and ^2 are replaced by the three texts in order; an empty text simply vanishes, which
    // leaves (b) from (^1^2).
    std::string second = "Replace \"^0\" (^1^2)?\x85 \x81";
    list += char(second.size()) + second;
    auto file = QRResourceTest::Open(MakeFile("alerts.rsr", {{'STR#', 12000, 0, std::nullopt, list}}), false);
    services.messages.clear();
    EXPECT_EQ(QRAlertFromStringList(12000, 2, TQRHeapString("report.txt"), b, TQRHeapString("")), 2);
    // The ellipsis goes out as UTF-8; the byte without a character is left out.
    EXPECT_EQ(services.messages, std::vector<std::string>{"Replace \"report.txt\" (b)?\xE2\x80\xA6 "});
    services.messages.clear();
    // Indices start at 1, so 3 lies past the two entries and the call falls back to the joined
    // texts even though the list exists.
    EXPECT_EQ(QRAlertFromStringList(12000, 3, a, b, c), 2);
    EXPECT_EQ(services.messages, std::vector<std::string>{"a b c"});
}

class QRSystemServicesPrograms : public TQRTempFolder {
protected:
    // Writing the same name again replaces the earlier script. PATH later holds only the bin
    // folder, so scripts should keep to shell built-ins such as printf and echo; the interpreter
    // itself is named by full path.
    void Program(const std::string& name, const std::string& script)
    {
        Put("bin/" + name, "#!/bin/sh\n" + script);
        chmod(At("bin/" + name).c_str(), 0755);
    }
};

TEST_F(QRSystemServicesPrograms, PlainOpenerGetsTheTargetAsOneArgument)
{
    // Prints a bar after every argument, so the recorded text shows where each one ended.
    Program("xdg-open", "printf '%s|' \"$@\" > '" + At("arguments") + "'\n");
    TQRScopedEnv path("PATH", At("bin").c_str());
    std::string target = "http://example.com/a b;$(touch " + At("pwned") + ")";
    ASSERT_EQ(QRSystemServices().OpenDocument(target.c_str()), 0);
    // OpenDocument returns without waiting for the program to finish, so the result is polled for
    // up to 500 × 10 ms, about five seconds.
    for (int i = 0; i < 500 && Get("arguments").empty(); ++i)
        usleep(10000);
    // One bar at the very end means a single argument, with the blank, the semicolon and the $( )
    // passed through unchanged.
    EXPECT_EQ(Get("arguments"), target + "|");
    EXPECT_FALSE(std::filesystem::exists(At("pwned")));

    // Overrides the same variable a second time. Scoped objects end in reverse order, so the bin
    // path comes back first and then the original value.
    TQRScopedEnv nowhere("PATH", At("nothing").c_str());
    EXPECT_EQ(QRSystemServices().OpenDocument(target.c_str()), kQRErrFailed);
}

// The chooser runs zenity, passes the preset as a lower-case hex colour and reads the answer from
// its standard output. It waits for that output, so no polling is needed here.
TEST_F(QRSystemServicesPrograms, PlainChooserReadsTheChosenColour)
{
    TQRMessageServices services;
    Program("zenity", "printf '%s|' \"$@\" > '" + At("arguments") + "'\necho 'rgb(1,2,250)'\n");
    TQRScopedEnv path("PATH", At("bin").c_str());
    uint8 rgb[3] = {0x12, 0x00, 0xAB};
    ASSERT_TRUE(services.ChooseColor(nullptr, rgb));
    EXPECT_EQ(Get("arguments"), "--color-selection|--color=#1200ab|");
    EXPECT_EQ(rgb[0], 1);
    EXPECT_EQ(rgb[1], 2);
    EXPECT_EQ(rgb[2], 250);

    // Cancelled: zenity ends with status 1.
    Program("zenity", "exit 1\n");
    EXPECT_FALSE(services.ChooseColor(nullptr, rgb));
    // Still the value from the first choice: cancelling leaves rgb alone and shows no message.
    EXPECT_EQ(rgb[0], 1);
    EXPECT_TRUE(services.messages.empty());

    // Missing: cancelled, and said once.
    TQRScopedEnv nowhere("PATH", At("nothing").c_str());
    EXPECT_FALSE(services.ChooseColor(nullptr, rgb));
    EXPECT_FALSE(services.ChooseColor(nullptr, rgb));
    EXPECT_EQ(services.messages.size(), 1u);
}

// Folder answers are worked out afresh on each call, so changes to variables, folders and
// user-dirs.dirs take effect at once. Trailing slashes are removed, and the configuration folder
// is returned even if it does not exist.
TEST_F(QRSystemServicesFolders, SpecialFoldersFollowTheXDGDirectories)
{
    std::string home = At("home");
    std::filesystem::create_directories(home);
    TQRScopedEnv homeVariable("HOME", (home + "/").c_str());
    TQRScopedEnv config("XDG_CONFIG_HOME", nullptr);
    TQRHeapString folder;

    QRGetSpecialFolder(kQRFolderApplicationData, folder);
    EXPECT_EQ(Text(folder), home + "/.config");
    // No documents folder: the home folder.
    QRGetSpecialFolder(kQRFolderDocuments, folder);
    EXPECT_EQ(Text(folder), home);
    std::filesystem::create_directories(home + "/Documents");
    QRGetSpecialFolder(kQRFolderDocuments, folder);
    EXPECT_EQ(Text(folder), home + "/Documents");

    {
        // A relative XDG_CONFIG_HOME is ignored as if it were unset.
        TQRScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
        QRGetSpecialFolder(kQRFolderApplicationData, folder);
        EXPECT_EQ(Text(folder), home + "/.config");
    }
    // Stays in force to the end of the test, so the document lookups below read user-dirs.dirs
    // from this cfg folder.
    TQRScopedEnv absolute("XDG_CONFIG_HOME", At("cfg/").c_str());
    QRGetSpecialFolder(kQRFolderApplicationData, folder);
    EXPECT_EQ(Text(folder), At("cfg"));

    // $HOME is replaced only as a whole name, so $HOMEWORK is refused, and \" inside the quotes
    // becomes a plain quote. The last line needs no newline. A folder named here is returned
    // without having to exist, unlike the Documents fallback, which is used only when present.
    const struct {
        const char* userDirs;
        std::string documents;
    } cases[] = {
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs/\"\n", home + "/Docs"},
        {"  XDG_DOCUMENTS_DIR=\"/srv/shared docs\"\n", "/srv/shared docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Papers\\\"\"", home + "/My \"Papers\""},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", home},
        // Forms that are not allowed fall back.
        {"XDG_DOCUMENTS_DIR=\"relative\"\n", home + "/Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"\n", home + "/Documents"},
        {"XDG_DOCUMENTS_DIR=$HOME/unquoted\n", home + "/Documents"},
        {"#XDG_DOCUMENTS_DIR=\"$HOME/commented\"\n", home + "/Documents"},
    };
    for (const auto& c : cases) {
        Put("cfg/user-dirs.dirs", c.userDirs);
        QRGetSpecialFolder(kQRFolderDocuments, folder);
        EXPECT_EQ(Text(folder), c.documents) << c.userDirs;
    }

    // A path that does not fit is not given cut.
    TQRString15 small("old");
    QRGetSpecialFolder(kQRFolderDocuments, small);
    EXPECT_TRUE(small.IsEmpty());
    // An unknown folder number also clears the result.
    QRGetSpecialFolder(7, folder);
    EXPECT_TRUE(folder.IsEmpty());
    QRGetSpecialFolder(kQRFolderApplication, folder);
    EXPECT_FALSE(folder.IsEmpty());

    // Without HOME the answer is empty, even though XDG_CONFIG_HOME still names an absolute
    // folder.
    TQRScopedEnv noHome("HOME", nullptr);
    QRGetSpecialFolder(kQRFolderApplicationData, folder);
    EXPECT_TRUE(folder.IsEmpty());
}

} // namespace
