/*
 * Plays a script against the headless back end, on the back end's own clock. The constructor turns
 * all steps into timed actions before any of them runs, so a bad argument fails the script at the
 * start and not halfway. Run then performs the actions that are due, tests the step's wait
 * condition and goes on to the next step, as far as the present time allows. It does not block
 * until an action is due: it has to be called again, and NextDue tells when that is. A failure
 * recorded in the back end stops the script.
 */
#include "QRScriptRunner.h"

#include "QRCodePage.h"
#include "QRHeadlessBackEnd.h"
#include "QRScriptedDialogs.h"
#include "QRShimMessages.h"
#include "QRShimWindow.h"
#include "../QRShimState.h"
#include "QRString.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace QRShim {

namespace {

// Length of one script tick on the back end's clock: "wait 5" becomes an offset of 80.
constexpr uint64 kTick = 16;
// Clicks of one step and steps of one drag are prepared at once: a count past this is a
// mistake, not a test.
constexpr int32 kMostRepeats = 1000;
// A click holds the button this long, and the next press of a multiple click follows as long.
constexpr uint64 kClickHold = 2 * kTick;

// The whole text must be a number: "12a" is refused because the conversion stops before its end.
// An empty text needs its own test, since it would otherwise pass as 0. The accepted range is
// symmetric, so -2147483648 is refused.
bool ReadInt(const std::string& text, int32& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (*end != 0 || value < -0x7FFFFFFF || value > 0x7FFFFFFF)
        return false;
    out = int32(value);
    return true;
}

// Gives red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: "#FF8000" becomes 0xFF8000.
bool ReadColour(const std::string& text, uint32& out)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    char* end = nullptr;
    out = uint32(std::strtoul(text.c_str() + 1, &end, 16));
    return *end == 0;
}

// Button names must be in lower case, unlike key names, which KeyOfName folds first.
bool ReadButton(const std::string& text, TQRMouseButton& out)
{
    if (text == "left")
        out = TQRMouseButton::kLeft;
    else if (text == "right")
        out = TQRMouseButton::kRight;
    else if (text == "middle")
        out = TQRMouseButton::kMiddle;
    else
        return false;
    return true;
}

// A key of the US layout: its virtual key and the characters it types without and with Shift
// (0 for none).
struct TKey {
    uint8 virtualKey;
    char plain;
    char shifted;
    bool extended;
};

// Names stand here in lower case because KeyOfName lowers what it looks up; an entry with a
// capital would not be found. Some keys have two names.
constexpr struct {
    const char* name;
    TKey key;
} kNamedKeys[] = {
    {"escape", {VK_ESCAPE, 0, 0, false}},   {"esc", {VK_ESCAPE, 0, 0, false}},
    {"return", {VK_RETURN, 0, 0, false}},   {"enter", {VK_RETURN, 0, 0, false}},
    {"tab", {VK_TAB, 0, 0, false}},         {"backspace", {VK_BACK, 0, 0, false}},
    {"space", {VK_SPACE, ' ', ' ', false}}, {"delete", {VK_DELETE, 0, 0, true}},
    {"insert", {VK_INSERT, 0, 0, true}},    {"home", {VK_HOME, 0, 0, true}},
    {"end", {VK_END, 0, 0, true}},          {"pageup", {VK_PRIOR, 0, 0, true}},
    {"pagedown", {VK_NEXT, 0, 0, true}},    {"left", {VK_LEFT, 0, 0, true}},
    {"right", {VK_RIGHT, 0, 0, true}},      {"up", {VK_UP, 0, 0, true}},
    {"down", {VK_DOWN, 0, 0, true}},        {"shift", {VK_SHIFT, 0, 0, false}},
    {"ctrl", {VK_CONTROL, 0, 0, false}},    {"alt", {VK_MENU, 0, 0, false}},
    {"capslock", {VK_CAPITAL, 0, 0, false}}, {"pause", {VK_PAUSE, 0, 0, false}},
    {"apps", {VK_APPS, 0, 0, true}},
};

constexpr struct {
    char plain;
    char shifted;
    uint8 virtualKey;
} kPunctuation[] = {
    {';', ':', VK_OEM_1},     {'=', '+', VK_OEM_PLUS}, {',', '<', VK_OEM_COMMA}, {'-', '_', VK_OEM_MINUS},
    {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},   {'`', '~', VK_OEM_3},     {'[', '{', VK_OEM_4},
    {'\\', '|', VK_OEM_5},    {']', '}', VK_OEM_6},    {'\'', '"', VK_OEM_7},    {' ', ' ', VK_SPACE},
};

// The index is the digit whose key types the character: ')' is at 0 and '!' at 1.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// Finds the key that types a character. The key carries both of its characters, and shift tells
// whether c itself needs Shift: '!' gives the key of 1 with '1' and '!', and shift true. False
// means that the layout has no key for it.
bool KeyOfChar(char c, TKey& key, bool& shift)
{
    shift = false;
    if (c >= 'a' && c <= 'z') {
        // The virtual key of a letter is the code of its capital, whichever case is typed.
        key = {uint8(c - 'a' + 'A'), c, char(c - 'a' + 'A'), false};
        return true;
    }
    if (c >= 'A' && c <= 'Z') {
        key = {uint8(c), char(c - 'A' + 'a'), c, false};
        shift = true;
        return true;
    }
    for (int32 d = 0; d < 10; ++d) {
        if (c == '0' + d || c == kShiftedDigits[d]) {
            key = {uint8('0' + d), char('0' + d), kShiftedDigits[d], false};
            shift = c != '0' + d;
            return true;
        }
    }
    for (const auto& p : kPunctuation) {
        if (c == p.plain || c == p.shifted) {
            key = {p.virtualKey, p.plain, p.shifted, false};
            shift = c != p.plain;
            return true;
        }
    }
    return false;
}

// Looks up the named keys first, then F1 to F12, then single characters. The name is taken by
// value because it is lowered in place.
bool KeyOfName(std::string name, TKey& key)
{
    for (char& c : name)
        c = char(std::tolower(uint8(c)));
    for (const auto& k : kNamedKeys)
        if (name == k.name) {
            key = k.key;
            return true;
        }
    // The length test keeps the plain letter f out of this branch. "f5" gives VK_F1 + 4; "f13"
    // falls through and is refused.
    if (name.size() >= 2 && name[0] == 'f') {
        int32 n = 0;
        if (ReadInt(name.substr(1), n) && n >= 1 && n <= 12) {
            key = {uint8(VK_F1 + n - 1), 0, 0, false};
            return true;
        }
    }
    bool shift = false;
    // A character that needs Shift is no key name: '!' has to be written "shift+1". As the name
    // was lowered, "A" means the same key as "a" and brings no Shift with it.
    return name.size() == 1 && KeyOfChar(name[0], key, shift) && !shift;
}

// A shown window has the title (UTF-8).
bool TitleShown(const std::string& title)
{
    for (const auto& [hwnd, w] : QRShimState().windows)
        if (IsWindowVisible(hwnd) && QRShimNativeToUTF8(w->title) == title)
            return true;
    return false;
}

// A path that Windows-1252 cannot hold is left out, never substituted.
std::vector<std::string> NativePaths(const std::vector<std::string>& utf8)
{
    // The result can be shorter than the input. An "answer" step passes a single path and tells
    // from an empty result that it was lost.
    std::vector<std::string> out;
    for (const std::string& path : utf8) {
        TQRHeapString native;
        if (QRUTF8ToNative(path.c_str(), int32(path.size()), native))
            out.emplace_back(native.Buffer(), size_t(native.GetByteLength()));
    }
    return out;
}

} // namespace


// The prepared actions hold a pointer to the back end, and many also hold this runner, so the back
// end must outlive the runner and the runner must stay at its address.
TQRScriptRunner::TQRScriptRunner(TQRHeadlessBackEnd& backEnd, const TQRScript& script)
    : fBackEnd(backEnd)
{
    for (const TQRScriptStep& step : script.Steps()) {
        TPrepared prepared;
        prepared.line = step.line;
        prepared.verb = step.verb;
        std::string error;
        if (!Prepare(step, prepared, error)) {
            fBackEnd.Fail("line " + std::to_string(step.line) + " (" + step.verb + "): " + error);
            // One bad step drops the good ones before it as well, so no part of a faulty script
            // runs and Finished is true at once.
            fSteps.clear();
            return;
        }
        fSteps.push_back(std::move(prepared));
    }
}

// Adds an action that counts as user input: after it has run, the present idle round is noted, and
// a later "settle" counts from there. Steps that push their action directly leave that mark alone.
// Offsets are relative to the start of the step and must not decrease within it, as Run takes the
// actions in order and CheckBudget reads the last one.
void TQRScriptRunner::AddInput(TPrepared& out, uint64 offset, std::function<void()> run)
{
    out.actions.push_back({offset, [this, run = std::move(run)]() {
                               run();
                               fInputRounds = QRShimState().idleRounds;
                           }});
}

// Reads a combination such as "ctrl+shift+a": each part before the last must be a modifier, and
// the last may be any key KeyOfName knows, a modifier included. The whole combination becomes one
// action.
bool TQRScriptRunner::PrepareKey(const std::string& combo, bool press, bool release, TPrepared& out,
                                 std::string& error)
{
    std::vector<uint8> modifiers;
    bool control = false, shift = false;
    size_t start = 0;
    TKey key = {};
    for (;;) {
        // The search starts one character into the part, so a part is not cut at its own first
        // character. A '+' at the end leaves an empty part, which names no key.
        size_t plus = combo.find('+', start + 1);
        std::string part = combo.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (!KeyOfName(part, key)) {
            error = "no key " + part;
            return false;
        }
        if (plus == std::string::npos)
            break;
        if (key.virtualKey != VK_CONTROL && key.virtualKey != VK_SHIFT && key.virtualKey != VK_MENU) {
            error = part + " is no modifier";
            return false;
        }
        control |= key.virtualKey == VK_CONTROL;
        shift |= key.virtualKey == VK_SHIFT;
        modifiers.push_back(key.virtualKey);
        start = plus + 1;
    }
    // What a desktop's text input gives: nothing with Control, the key's own character with
    // Alt (it becomes WM_SYSCHAR), the character otherwise. The shim makes the control
    // characters of Return, Tab, Escape and Backspace itself.
    std::string text;
    // "shift+a" types 'A' and "alt+a" types 'a', while "ctrl+a" and a bare release carry no text.
    char c = shift ? key.shifted : key.plain;
    if (c && !control && press)
        text.push_back(c);
    TQRHeadlessBackEnd* b = &fBackEnd;
    AddInput(out, 0, [b, modifiers, key, text, press, release]() {
        if (press) {
            for (uint8 m : modifiers)
                b->Key(m, true);
            b->Key(key.virtualKey, true, text);
        }
        if (release) {
            b->Key(key.virtualKey, false);
            // Released in the reverse order of pressing: "ctrl+shift+a" goes down as Ctrl, Shift,
            // A and comes up as A, Shift, Ctrl. With "keydown" this part is skipped, so the
            // modifiers stay held until a "keyup" names them.
            for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
                b->Key(*it, false);
        }
    });
    return true;
}

// Makes one action per native character, all at offset 0, so a text is typed within one pass of
// Run unless a failure stops it. False means only that the conversion failed.
bool TQRScriptRunner::PrepareType(const std::string& text, TPrepared& out)
{
    // As typing on the desktop: what is not UTF-8, or has no native form, is left out.
    TQRHeapString native;
    if (!QRUTF8ToNativeDropping(text.data(), int32(text.size()), native))
        return false;
    TQRHeadlessBackEnd* b = &fBackEnd;
    for (int32 i = 0; i < native.GetByteLength(); ++i) {
        uint8 code = uint8(native.Buffer()[i]);
        TKey key = {};
        bool shift = false;
        // Parse splits at line breaks, so a newline comes from a text given to Type(), while a tab
        // may also stand in a quoted text. Both are sent as bare keys without text, because the
        // shim makes their characters.
        if (code == '\n' || code == '\t') {
            uint8 vk = code == '\n' ? VK_RETURN : VK_TAB;
            AddInput(out, 0, [b, vk]() {
                b->Key(vk, true);
                b->Key(vk, false);
            });
        } else if (code < 0x80 && KeyOfChar(char(code), key, shift)) {
            // The character goes with the key press, already in its shifted form, and Shift is
            // held around the key as on a keyboard: 'A' gives Shift down, A down with "A", A up,
            // Shift up.
            std::string typed(1, char(code));
            AddInput(out, 0, [b, key, shift, typed]() {
                if (shift)
                    b->Key(VK_SHIFT, true);
                b->Key(key.virtualKey, true, typed);
                b->Key(key.virtualKey, false);
                if (shift)
                    b->Key(VK_SHIFT, false);
            });
        } else if (code >= 0x20) {
            // No key of the layout types it: it comes as an input method's text.
            AddInput(out, 0, [b, code]() { b->Text(std::string(1, char(code))); });
        }
    }
    return true;
}

// Checks the arguments of one step and fills out with its actions, its wait condition or both.
// Nothing touches the back end yet: the lambdas do so when Run calls them, and hold copies of
// their arguments because the script need not live that long. On false, error says why.
bool TQRScriptRunner::Prepare(const TQRScriptStep& step, TPrepared& out, std::string& error)
{
    const std::vector<std::string>& a = step.args;
    const std::string& verb = step.verb;
    TQRHeadlessBackEnd* b = &fBackEnd;
    auto count = [&](size_t least, size_t most) {
        if (a.size() >= least && a.size() <= most)
            return true;
        error = "wrong number of arguments";
        return false;
    };
    // A missing argument takes the fallback and succeeds, which makes it optional; where it is
    // required, count has to be called first to refuse the step.
    auto number = [&](size_t i, int32 fallback, int32& value) {
        value = fallback;
        if (i >= a.size() || ReadInt(a[i], value))
            return true;
        error = a[i] + " is no number";
        return false;
    };
    // For "move" the third argument is ruled out by count, so n keeps its fallback of 1 and passes
    // the checks below.
    if (verb == "move" || verb == "click") {
        int32 x = 0, y = 0, n = 1;
        if (!count(2, verb == "click" ? 3 : 2) || !number(0, 0, x) || !number(1, 0, y) || !number(2, 1, n))
            return false;
        if (n < 1) {
            error = "a click count starts at 1";
            return false;
        }
        if (n > kMostRepeats) {
            error = "at most " + std::to_string(kMostRepeats) + " clicks";
            return false;
        }
        AddInput(out, 0, [b, x, y]() { b->MoveMouse({x, y}); });
        for (int32 i = 0; verb == "click" && i < n; ++i) {
            // Press and release alternate at equal distances: a click count of 3 presses at 0, 64
            // and 128 and releases at 32, 96 and 160.
            AddInput(out, uint64(i) * 2 * kClickHold, [b]() { b->Button(TQRMouseButton::kLeft, true); });
            AddInput(out, uint64(i) * 2 * kClickHold + kClickHold, [b]() { b->Button(TQRMouseButton::kLeft, false); });
        }
        return true;
    }
    if (verb == "down" || verb == "up") {
        TQRMouseButton button = TQRMouseButton::kLeft;
        if (!count(0, 1))
            return false;
        if (!a.empty() && !ReadButton(a[0], button)) {
            error = "no button " + a[0];
            return false;
        }
        bool down = verb == "down";
        AddInput(out, 0, [b, button, down]() { b->Button(button, down); });
        return true;
    }
    if (verb == "drag") {
        int32 x1 = 0, y1 = 0, x2 = 0, y2 = 0, steps = 8;
        if (!count(4, 5) || !number(0, 0, x1) || !number(1, 0, y1) || !number(2, 0, x2) || !number(3, 0, y2)
            || !number(4, 8, steps))
            return false;
        if (steps < 1) {
            error = "a drag takes at least one step";
            return false;
        }
        if (steps > kMostRepeats) {
            error = "a drag takes at most " + std::to_string(kMostRepeats) + " steps";
            return false;
        }
        AddInput(out, 0, [b, x1, y1]() {
            b->MoveMouse({x1, y1});
            b->Button(TQRMouseButton::kLeft, true);
        });
        for (int32 k = 1; k <= steps; ++k) {
            // Each point is worked out from the start, so rounding does not add up and the last
            // one is exactly the end point. From 0 to 10 in 4 steps gives 2, 5, 7 and 10. The
            // product is taken in 64 bits, as a long way times many steps can pass 32.
            TQRPoint p = {x1 + int32(int64(x2 - x1) * k / steps), y1 + int32(int64(y2 - y1) * k / steps)};
            AddInput(out, uint64(k) * kTick, [b, p]() { b->MoveMouse(p); });
        }
        // The button comes up one tick after the last move, so the end point is reached while it
        // is still held: with 8 steps the last move is at 128 and the release at 144.
        AddInput(out, uint64(steps + 1) * kTick, [b]() { b->Button(TQRMouseButton::kLeft, false); });
        return true;
    }
    if (verb == "wheel") {
        int32 notches = 0;
        if (!count(1, 1) || !number(0, 0, notches))
            return false;
        AddInput(out, 0, [b, notches]() { b->Wheel(notches); });
        return true;
    }
    // "key" presses and releases, "keydown" only presses and "keyup" only releases.
    if (verb == "key" || verb == "keydown" || verb == "keyup")
        return count(1, 1) && PrepareKey(a[0], verb != "keyup", verb != "keydown", out, error);
    if (verb == "type") {
        if (!count(1, 1))
            return false;
        if (!PrepareType(a[0], out)) {
            error = "no memory for the text";
            return false;
        }
        return true;
    }
    if (verb == "drop") {
        int32 x = 0, y = 0;
        if (a.size() < 3) {
            error = "a drop needs a point and a path";
            return false;
        }
        if (!number(0, 0, x) || !number(1, 0, y))
            return false;
        std::vector<std::string> paths = NativePaths({a.begin() + 2, a.end()});
        AddInput(out, 0, [b, x, y, paths]() { b->Drop({x, y}, paths); });
        return true;
    }
    if (verb == "handover") {
        if (a.empty()) {
            error = "a hand-over needs a path";
            return false;
        }
        // These paths go on as written in the script, while those of "drop" are converted to the
        // native code page.
        std::vector<std::string> paths = a;
        out.actions.push_back({0, [b, paths]() {
                                   // Asked when the step runs, not while preparing, so the program
                                   // may set the hook after the script was loaded.
                                   if (!QRGetHandOverHook()) {
                                       b->Fail("nothing receives a hand-over");
                                       return;
                                   }
                                   QRShimSendFromOutside([paths]() { QRGetHandOverHook()(paths); });
                               }});
        return true;
    }
    if (verb == "wait") {
        int32 ticks = 0;
        if (!count(1, 1) || !number(0, 0, ticks))
            return false;
        // An action that does nothing: the step lasts until its offset is reached. A negative
        // count is taken as 0.
        out.actions.push_back({uint64(std::max(ticks, 0)) * kTick, []() {}});
        return true;
    }
    if (verb == "settle") {
        // The number goes straight into out.count, with 3 idle rounds when none is given.
        if (!count(0, 1) || !number(0, 3, out.count))
            return false;
        out.wait = TWait::kSettle;
        return true;
    }
    if (verb == "until" || verb == "expect-exit") {
        int32 ticks = 0;
        // Index of the optional tick count: "until" has its condition before it, "expect-exit" has
        // nothing.
        size_t first = verb == "until" ? 1 : 0;
        if (!count(first, first + 1) || !number(first, 0, ticks))
            return false;
        out.wait = verb == "until" ? TWait::kUntil : TWait::kExit;
        if (verb == "until")
            out.name = a[0];
        // A limit of 0, from a missing, zero or negative count, makes CheckBudget use kStepBudget.
        out.limit = uint64(std::max(ticks, 0)) * kTick;
        return true;
    }
    if (verb == "answer") {
        if (a.empty()) {
            error = "answer open, save, folder, color or cancel";
            return false;
        }
        TQRScriptedDialogs::TAnswer answer;
        if (a[0] == "cancel") {
            answer.cancel = true;
            if (!count(1, 1))
                return false;
        } else if (a[0] == "color") {
            answer.colour = true;
            // The message here replaces the general one that count may have set.
            if (!count(2, 2) || !ReadColour(a[1], answer.rgb)) {
                error = "answer color #RRGGBB";
                return false;
            }
        } else {
            if (a[0] == "open")
                answer.kind = TQRFileDialogKind::kOpen;
            else if (a[0] == "save")
                answer.kind = TQRFileDialogKind::kSave;
            else if (a[0] == "folder")
                answer.kind = TQRFileDialogKind::kFolder;
            else {
                error = "answer open, save, folder, color or cancel";
                return false;
            }
            // Only "open" and "save" take a filter; without one it is -1.
            if (!count(2, answer.kind == TQRFileDialogKind::kFolder ? 2 : 3) || !number(2, -1, answer.filter))
                return false;
            std::vector<std::string> path = NativePaths({a[1]});
            if (path.empty()) {
                error = "the path has characters the native code page lacks";
                return false;
            }
            answer.path = path.front();
        }
        // Queued when the step runs, so answers reach the queue in script order.
        out.actions.push_back({0, [b, answer]() { b->fDialogs->Queue(answer); }});
        return true;
    }
    if (verb == "options") {
        if (!count(1, 1) || (a[0] != "on" && a[0] != "off")) {
            error = "options on or off";
            return false;
        }
        bool on = a[0] == "on";
        out.actions.push_back({0, [b, on]() { b->fDialogs->SetOptions(on); }});
        return true;
    }
    if (verb == "expect msgbox") {
        if (!count(1, 1))
            return false;
        std::string text = a[0];
        // Looks once and does not wait, so the box must have come up before this step. The search
        // starts after the last match, so boxes are matched in order and those passed over are
        // used up: after A, B and C, expecting B and then A fails. The same text expected twice
        // needs two boxes.
        out.actions.push_back({0, [this, b, text]() {
                                   const std::vector<std::string>& boxes = b->GetMessageBoxes();
                                   for (size_t i = fMessageBoxesSeen; i < boxes.size(); ++i)
                                       if (boxes[i] == text) {
                                           fMessageBoxesSeen = i + 1;
                                           return;
                                       }
                                   b->Fail("no message box said \"" + text + "\"");
                               }});
        return true;
    }
    if (verb == "shot") {
        if (!count(1, 1))
            return false;
        std::string name = a[0];
        out.actions.push_back({0, [b, name]() {
                                   std::string failure;
                                   if (!b->WriteShot(name, failure))
                                       b->Fail(failure);
                               }});
        return true;
    }
    if (verb == "probe") {
        int32 x = 0, y = 0, tolerance = 0;
        if (!count(3, 4) || !number(0, 0, x) || !number(1, 0, y) || !number(3, 0, tolerance))
            return false;
        uint32 rgb = 0;
        if (!ReadColour(a[2], rgb)) {
            error = a[2] + " is no #RRGGBB colour";
            return false;
        }
        std::string colour = a[2];
        out.actions.push_back({0, [b, x, y, rgb, tolerance, colour]() {
                                   uint32 found = 0;
                                   if (!b->ProbePixel({x, y}, found)) {
                                       b->Fail("no screen shows " + std::to_string(x) + "," + std::to_string(y));
                                       return;
                                   }
                                   // Compares blue, green and red in turn, each on its own. With a
                                   // tolerance of 2, a channel of 0x82 matches 0x80 and 0x83 does
                                   // not. The first channel that is off reports the pixel and ends
                                   // the check, so one probe gives one failure.
                                   for (int32 shift = 0; shift < 24; shift += 8) {
                                       int32 d = int32((found >> shift) & 0xFF) - int32((rgb >> shift) & 0xFF);
                                       if (std::abs(d) > tolerance) {
                                           char text[8];
                                           std::snprintf(text, sizeof text, "#%06X", unsigned(found));
                                           b->Fail("the pixel is " + std::string(text) + ", not " + colour);
                                           return;
                                       }
                                   }
                               }});
        return true;
    }
    if (verb == "close") {
        if (!count(0, 0))
            return false;
        out.actions.push_back({0, [b]() {
                                   // Looked up when the step runs, as the window may not exist yet
                                   // when the script is prepared.
                                   HWND main = QRShimGetMainWindow();
                                   if (!main) {
                                       b->Fail("there is no main window to close");
                                       return;
                                   }
                                   QRShimSendFromOutside([main]() { SendMessage(main, WM_CLOSE, 0, 0); });
                               }});
        return true;
    }
    // An "expect" that is not followed by msgbox ends here as well, since Parse joins only that
    // pair into a verb.
    error = "no such step";
    return false;
}

// Tells whether the step's condition holds now. Run asks only after the step's actions are done,
// and again on each later call until it is true or a failure stops the script.
bool TQRScriptRunner::Waited(const TPrepared& step)
{
    switch (step.wait) {
    case TWait::kNone:
        return true;
    case TWait::kSettle:
        // Counts idle rounds since the last input and not since this step began, so rounds that
        // have already passed count too. If input ended at round 10, "settle 3" is over at round
        // 13.
        return QRShimState().idleRounds >= fInputRounds + uint64(step.count);
    case TWait::kUntil: {
        // Registered predicates come first, so one whose name begins with "file:" or "title:"
        // hides the built-in test.
        auto it = fBackEnd.fPredicates.find(step.name);
        if (it != fBackEnd.fPredicates.end())
            return it->second();
        if (step.name.starts_with("file:")) {
            struct stat info;
            return ::stat(step.name.c_str() + 5, &info) == 0;
        }
        if (step.name.starts_with("title:"))
            return TitleShown(step.name.substr(6));
        // Found out only when the step is reached, since Prepare does not check the name.
        fBackEnd.Fail("no predicate is named " + step.name);
        return false;
    }
    case TWait::kExit:
        // This step does not end by itself: either the program exits while it waits or CheckBudget
        // fails it.
        return false;
    }
    return true;
}

// Fails a step that takes too long. The time allowed counts from its last action, so a long drag
// or wait does not use up its own budget: "until ready 10" fails once more than 160 has passed.
void TQRScriptRunner::CheckBudget(const TPrepared& step, uint64 now)
{
    uint64 actions = step.actions.empty() ? 0 : step.actions.back().offset;
    uint64 limit = actions + (step.limit ? step.limit : kStepBudget);
    if (now - fStepStart <= limit)
        return;
    if (step.wait == TWait::kExit)
        fBackEnd.Fail("the program did not exit");
    else
        fBackEnd.Fail("the step did not finish in " + std::to_string(limit / kTick) + " ticks");
}

// Carries the script as far as the present time allows; several steps can finish in one call. The
// time is read once, so a step that follows at once starts at the same moment as the one before it
// ended.
void TQRScriptRunner::Run()
{
    uint64 now = fBackEnd.fNow;
    while (fIndex < fSteps.size() && fBackEnd.GetFailures().empty()) {
        TPrepared& step = fSteps[fIndex];
        if (!fStarted) {
            fStarted = true;
            fStepStart = now;
            fAction = 0;
        }
        while (fAction < step.actions.size() && fStepStart + step.actions[fAction].offset <= now) {
            // A failure returns without moving on, so CurrentStep still names the step that
            // failed.
            step.actions[fAction++].run();
            if (!fBackEnd.GetFailures().empty())
                return;
        }
        if (fAction < step.actions.size() || !Waited(step)) {
            // Waited can itself record a failure, for an unknown name; the test keeps a second one
            // about time from being added.
            if (fBackEnd.GetFailures().empty())
                CheckBudget(step, now);
            return;
        }
        ++fIndex;
        fStarted = false;
    }
}

// Time of the next action, or the largest value when no action has a known time: at the end, while
// a step waits on its condition, or before a step has started. A waiting step has to be polled by
// calling Run, and so does the first step, since only Run starts it.
uint64 TQRScriptRunner::NextDue() const
{
    if (fIndex >= fSteps.size() || !fStarted)
        return std::numeric_limits<uint64>::max();
    const TPrepared& step = fSteps[fIndex];
    if (fAction < step.actions.size())
        return fStepStart + step.actions[fAction].offset;
    return std::numeric_limits<uint64>::max();
}

// A closing "expect-exit" counts as finished while it is still the current step, because it does
// not complete by itself. Anywhere else it does not count, as steps would remain after it.
bool TQRScriptRunner::Finished() const
{
    if (fIndex >= fSteps.size())
        return true;
    return fIndex + 1 == fSteps.size() && fSteps[fIndex].wait == TWait::kExit;
}

// Names the current step in the form the constructor uses for its failures; empty once all steps
// are done or when preparing failed.
std::string TQRScriptRunner::CurrentStep() const
{
    if (fIndex >= fSteps.size())
        return "";
    return "line " + std::to_string(fSteps[fIndex].line) + " (" + fSteps[fIndex].verb + ")";
}

} // namespace QRShim
