/*
 * Gives the program its clocks, keyboard and pointer state, memory figures, messages, colour
 * choice and document opening on Linux. The free functions work through the object that gServices
 * points to: the built-in one, whose methods here rest on POSIX calls or fixed answers, until
 * QRSetSystemServices puts another in its place. Outside programs start through SpawnProgram;
 * QRRunProgram then collects their output and waits, while OpenDocument leaves them running and
 * remembers their process ids. The service pointer, the opener table and two flags are plain
 * globals without a lock. QRGetAltGrFlag answers false until QRCheckKeyboardLayout has stored a
 * result.
 */
#include "QRSystemServices.h"

#include "QRCodePage.h"
#include "QRException.h"
#include "QRFile.h"
#include "QRResourceChain.h"
#include "QRString.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Both are initialised at compile time, so constructors of static objects elsewhere can already
// call the services.
constinit TQRSystemServices gPosixServices;
constinit TQRSystemServices* gServices = &gPosixServices;

constexpr uint16 kUSEnglishLayout = 0x0409;

// Openers normally hand the document over and end at once; they are reaped on later calls,
// never waited for. One that outlives a full table stays unreaped until the program ends.
constexpr int32 kMaxOpeners = 16;
// A zero entry is a free slot.
constinit pid_t gOpeners[kMaxOpeners] = {};
constinit int32 gNextOpener = 0;

constinit bool gToldChooserMissing = false;
constinit bool gAltGr = false;

void ReapOpeners() noexcept
{
    // With WNOHANG, waitpid answers 0 while the child still runs. Its process id, or -1 when there
    // is no such child, both free the slot.
    for (pid_t& opener : gOpeners) {
        if (opener && waitpid(opener, nullptr, WNOHANG) != 0)
            opener = 0;
    }
}

// Starts the program found on the path with its argument vector, never through a shell. With
// an output descriptor, that becomes the child's standard output. Answers an errno value.
int SpawnProgram(const char* const arguments[], int output, pid_t& child) noexcept
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return ENOMEM;
    // The duplicate made by dup2 does not inherit close-on-exec, so the child keeps its standard
    // output while the original descriptor closes when the new program starts.
    int error = output >= 0 ? posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO) : 0;
    // posix_spawnp returns the error number itself and does not report through errno.
    if (error == 0)
        error = posix_spawnp(&child, arguments[0], &actions, nullptr, const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// The value of a "Key:  value kB" line of /proc/meminfo in bytes, or false without the key.
bool MemInfoValue(const char* text, const char* key, uint64& bytes) noexcept
{
    size_t keyLength = std::strlen(key);
    const char* line = text;
    // The key must stand at the start of a line and be followed at once by a colon, so a longer
    // name with the same beginning does not match. The character after the key is read only once
    // the whole key has matched, which keeps the access inside the text.
    while (std::strncmp(line, key, keyLength) != 0 || line[keyLength] != ':') {
        line = std::strchr(line, '\n');
        if (!line)
            return false;
        ++line;
    }
    const char* value = line + keyLength + 1;
    char* end = nullptr;
    unsigned long long kilobytes = std::strtoull(value, &end, 10);
    if (end == value)
        return false;
    bytes = uint64(kilobytes) * 1024;
    return true;
}

bool IsURL(const char* target) noexcept
{
    for (const char* scheme : {"http://", "https://", "mailto:", "file:"}) {
        if (strncasecmp(target, scheme, std::strlen(scheme)) == 0)
            return true;
    }
    return false;
}

// Only absolute paths and a few URL schemes go to the opener: nothing it could take as an
// option or as a command of its own. A path that does not exist answers 0x8001002B.
int32 OpenTarget(const TQRString& target, int32 failure)
{
    // The failure code covers text that cannot be converted, a relative path and an opener that
    // does not start. URLs, file: included, skip the existence test.
    TQRHeapString utf8;
    if (!QRNativeToUTF8(target, utf8))
        return failure;
    const char* text = utf8.Buffer();
    if (!IsURL(text)) {
        struct stat info = {};
        if (text[0] != '/')
            return failure;
        if (stat(text, &info) != 0)
            return kQRErrNotFound;
    }
    return gServices->OpenDocument(text) == kQRNoError ? kQRNoError : failure;
}

// Holds large values at the top of the range instead of letting them wrap: 4 GiB would otherwise
// become 0.
uint32 Clamp32(uint64 value) noexcept
{
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32(value);
}

// Hex digits of a colour text, one channel's byte from the first two of its digits.
bool ParseHexChannels(const char* digits, size_t perChannel, uint8 rgb[3]) noexcept
{
    // All digits are checked before the first write, so a bad text leaves rgb as it was. The
    // caller has made sure that there are three times perChannel characters.
    for (size_t i = 0; i < 3 * perChannel; ++i) {
        if (!std::isxdigit(uint8(digits[i])))
            return false;
    }
    for (int32 c = 0; c < 3; ++c) {
        // With four digits per channel only the high byte counts: "ffff80000000" gives 255, 128,
        // 0.
        char pair[3] = {digits[c * perChannel], digits[c * perChannel + 1], 0};
        rgb[c] = uint8(std::strtoul(pair, nullptr, 16));
    }
    return true;
}

// The decimal channels of "rgb(r,g,b)" or "rgba(r,g,b,a)", from after the parenthesis.
bool ParseDecimalChannels(const char* text, bool withAlpha, uint8 rgb[3]) noexcept
{
    // Channels are stored as they are read, so a failure at a later one leaves rgb partly changed;
    // QRRunColorChooser therefore parses into an array of its own.
    for (int32 c = 0; c < 3; ++c) {
        char* end = nullptr;
        long value = std::strtol(text, &end, 10);
        if (end == text || value < 0 || value > 255)
            return false;
        rgb[c] = uint8(value);
        while (*end == ' ')
            ++end;
        // Blue is followed by a comma when an alpha value comes next and by the closing
        // parenthesis otherwise. A fraction such as "128.5" fails here, because the point is
        // neither.
        char expected = c < 2 || withAlpha ? ',' : ')';
        if (*end != expected)
            return false;
        text = end + 1;
    }
    // The alpha value itself is not read; only a closing parenthesis somewhere after it is
    // required.
    return !withAlpha || std::strchr(text, ')');
}

} // namespace

// Answers the program's exit status, or -1 when it did not start, was ended by a signal or could
// not be waited for. A nonzero startError tells the first case from the others.
int QRRunProgram(const char* const arguments[], std::string& out, int& startError,
                 const std::function<void()>& waiting)
{
    out.clear();
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the child, and out of other programs started
    // meanwhile.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        startError = errno;
        return -1;
    }
    pid_t child = 0;
    startError = SpawnProgram(arguments, pipeEnds[1], child);
    // The parent must give up its write end; while it stayed open, read would never report the end
    // of the output.
    close(pipeEnds[1]);
    if (startError != 0) {
        close(pipeEnds[0]);
        return -1;
    }
    char scratch[256];
    for (;;) {
        // Without a callback the read below simply blocks. With one, poll gives up after each wait
        // step without data so that the callback can run, then waits again.
        if (waiting) {
            pollfd ready = {pipeEnds[0], POLLIN, 0};
            int n = poll(&ready, 1, kQRProgramWaitStep);
            if (n == 0)
                waiting();
            // A timeout or an interrupted poll starts the wait over; other poll errors fall
            // through to read, which then decides.
            if (n <= 0 && (n == 0 || errno == EINTR))
                continue;
        }
        ssize_t n = read(pipeEnds[0], scratch, sizeof scratch);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Output past the limit is still read but dropped, so the child does not stall on a full
        // pipe. With 100 bytes of room left, a 256-byte read adds 100. The inner min keeps the
        // subtraction from going below zero.
        out.append(scratch, std::min(size_t(n), kQRProgramOutputLimit - std::min(out.size(), kQRProgramOutputLimit)));
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TQRSystemServices::~TQRSystemServices() = default;

// The monotonic clock does not jump when the system time is set, so differences between two
// readings hold; it says nothing about the time of day.
uint64 TQRSystemServices::GetMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64(now.tv_sec) * 1000 + uint64(now.tv_nsec) / 1000000;
}

void TQRSystemServices::GetWallClock(int64& seconds, int32& nanoseconds)
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    seconds = int64(now.tv_sec);
    nanoseconds = int32(now.tv_nsec);
}

// The built-in object answers fixed values for keyboard and pointer: no key down or toggled, the
// cursor at 0, 0, and a layout for which QRLayoutUsesAltGr is false.
bool TQRSystemServices::IsKeyDown(uint16)
{
    return false;
}

bool TQRSystemServices::IsKeyToggled(uint16)
{
    return false;
}

void TQRSystemServices::GetCursorPosition(int32& x, int32& y)
{
    x = 0;
    y = 0;
}

void TQRSystemServices::ReleaseMouseCapture() {}

uint16 TQRSystemServices::GetKeyboardLayout()
{
    return kUSEnglishLayout;
}

void TQRSystemServices::Beep(uint32) {}

void TQRSystemServices::GetMemoryStatus(uint64& total, uint64& available)
{
    // One byte is held back from the read for the terminator that the text search needs.
    char text[8192];
    ssize_t length = -1;
    int file = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (file >= 0) {
        length = read(file, text, sizeof text - 1);
        close(file);
    }
    if (length > 0) {
        text[length] = 0;
        if (QRParseMemInfo(text, total, available))
            return;
    }
    // Reached when /proc/meminfo cannot be read or lacks a needed key. sysinfo has no figure for
    // available memory, so free, buffer and free swap memory stand in for it, counted in units of
    // mem_unit bytes.
    struct sysinfo info = {};
    if (sysinfo(&info) != 0) {
        total = available = 0;
        return;
    }
    total = uint64(info.totalram) * info.mem_unit;
    available = (uint64(info.freeram) + info.bufferram + info.freeswap) * info.mem_unit;
}

int32 TQRSystemServices::ShowMessage(const char* text)
{
    std::fprintf(stderr, "Tarvolin: %s\n", text);
    return 0;
}

char TQRSystemServices::GetDecimalSeparator()
{
    char separator = '.';
    // A separate locale object reads the user's setting from the environment without changing the
    // locale of the process, which number parsing and printing elsewhere depend on.
    if (locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t(0))) {
        const char* radix = nl_langinfo_l(RADIXCHAR, user);
        // Only a one-byte ASCII separator exists in the native code page as it stands.
        if (radix && radix[0] > 0 && radix[1] == 0)
            separator = radix[0];
        freelocale(user);
    }
    return separator;
}

bool TQRSystemServices::ChooseColor(void*, uint8 rgb[3])
{
    int startError = 0;
    const bool chosen = QRRunColorChooser(rgb, startError);
    // ENOENT means that the chooser program was not found. The flag limits the message to once per
    // run; cancelling the dialog shows none.
    if (startError == ENOENT && !gToldChooserMissing) {
        gToldChooserMissing = true;
        ShowMessage(kQRColorChooserMissing);
    }
    return chosen;
}

int32 TQRSystemServices::OpenDocument(const char* target)
{
    // Success means only that the opener was started; its own exit status is discarded when it is
    // reaped.
    ReapOpeners();
    const char* arguments[] = {"xdg-open", target, nullptr};
    pid_t opener = 0;
    if (SpawnProgram(arguments, -1, opener) != 0)
        return kQRErrFailed;
    // Slots are filled in rotation, 15 being followed by 0, so a full table loses its oldest
    // entry.
    gOpeners[gNextOpener] = opener;
    gNextOpener = (gNextOpener + 1) % kMaxOpeners;
    return kQRNoError;
}

TQRSystemServices& QRSystemServices() noexcept
{
    return *gServices;
}

// Null brings the built-in object back. The pointer is only borrowed, so the object must live for
// as long as it is installed.
void QRSetSystemServices(TQRSystemServices* services) noexcept
{
    gServices = services ? services : &gPosixServices;
}

uint32 QRTickCount() noexcept
{
    // One tick is 16 milliseconds: 1000 ms gives 62. Cut to 32 bits, the count wraps after about
    // 795 days.
    return uint32(gServices->GetMilliseconds() >> 4);
}

bool QRIsKeyDown(uint16 virtualKey) noexcept
{
    // Caps Lock counts as down while it is switched on, not while the key is held.
    if (virtualKey == kQRKeyCapsLock)
        return gServices->IsKeyToggled(virtualKey);
    return gServices->IsKeyDown(virtualKey);
}

// The reference leads to a single static object that each call overwrites; copy it to compare two
// moments.
const TQRKeyModifiers& QRKeyModifiers() noexcept
{
    static TQRKeyModifiers modifiers;
    modifiers = {
        uint8(QRIsKeyDown(kQRKeyLeftButton)), uint8(QRIsKeyDown(kQRKeyRightButton)),
        uint8(QRIsKeyDown(kQRKeyControl)),    uint8(QRIsKeyDown(kQRKeyShift)),
        uint8(QRIsKeyDown(kQRKeyCapsLock)),   uint8(QRIsKeyDown(kQRKeyAlt)),
        {0, 0},
    };
    return modifiers;
}

bool QRLayoutUsesAltGr(uint16 languageID) noexcept
{
    // The low ten bits hold the language and the rest its regional variant: 0x0809 splits into 9
    // and 2 and answers true, 0x0409 into 9 and 1 and answers false.
    int32 primary = languageID & 0x3FF;
    int32 sub = languageID >> 10;
    switch (primary) {
    case 8: case 13: case 17: case 18: case 23: case 25: case 28: case 30: case 32: case 33: case 34: case 35:
        return false;
    case 9:  // English: the United Kingdom, Ireland and New Zealand layouts
        return sub == 2 || sub == 4 || sub == 6;
    case 12:  // French
        return sub >= 1 && sub <= 4;
    case 26:
        return sub == 2;
    }
    // Languages not singled out above count as using AltGr from 5 to 38, and as not using it
    // outside that range.
    return primary >= 5 && primary <= 38;
}

// Stores the answer for QRGetAltGrFlag, so it has to be called again after a change of layout.
void QRCheckKeyboardLayout() noexcept
{
    gAltGr = QRLayoutUsesAltGr(gServices->GetKeyboardLayout());
}

bool QRGetAltGrFlag() noexcept
{
    return gAltGr;
}

void QRTranslateVirtualKey(uint8 virtualKey, bool shift, int16& charCode, int16& keyNumber, bool numeric) noexcept
{
    constexpr uint8 kPad0 = 0x60, kPad9 = 0x69, kF1 = 0x70, kF12 = 0x7B;
    constexpr int16 kFunctionKey = 16;
    charCode = 0;
    keyNumber = 0;
    // Without the numeric flag a keypad digit leaves both results at 0.
    if (virtualKey >= kPad0 && virtualKey <= kPad9) {
        if (numeric)
            charCode = int16('0' + virtualKey - kPad0);
        return;
    }
    if (virtualKey >= kF1 && virtualKey <= kF12) {
        charCode = kFunctionKey;
        // Shift adds 16 to the number: 0x74 gives 5, or 21 with Shift. Code 16 also comes from key
        // 0x12 in the table below, but there the key number stays 0.
        keyNumber = int16(virtualKey - kF1 + 1 + (shift ? 16 : 0));
        return;
    }
    static constexpr struct {
        uint8 key;
        int16 code;
    } kCodes[] = {
        {0x11, 6},  {0x12, 16}, {0x21, 11}, {0x22, 12}, {0x23, 4},   {0x24, 1},  {0x25, 28},
        {0x26, 30}, {0x27, 29}, {0x28, 31}, {0x2D, 5},  {0x2E, 127}, {0x5B, 14}, {0x5C, 15},
        {0x5D, 17},
    };
    for (const auto& entry : kCodes) {
        if (entry.key == virtualKey)
            charCode = entry.code;
    }
}

void QRBeep(uint32 milliseconds) noexcept
{
    gServices->Beep(milliseconds);
}

bool QRParseMemInfo(const char* text, uint64& total, uint64& available) noexcept
{
    uint64 memTotal = 0, memAvailable = 0, swapFree = 0;
    // Both keys are required, and the results are written only once both are found, so the caller
    // can fall back on another source.
    if (!MemInfoValue(text, "MemTotal", memTotal) || !MemInfoValue(text, "MemAvailable", memAvailable))
        return false;
    // A missing SwapFree line is no failure and counts as 0.
    MemInfoValue(text, "SwapFree", swapFree);
    total = memTotal;
    // Free swap is added here but not to the total, so available can exceed total.
    available = memAvailable + swapFree;
    return true;
}

void QRGetMemoryStatus(uint32& total, uint32& available) noexcept
{
    uint64 total64 = 0, available64 = 0;
    gServices->GetMemoryStatus(total64, available64);
    total = Clamp32(total64);
    available = Clamp32(available64);
}

void QRSetMouseCapture(bool on) noexcept
{
    if (!on)
        gServices->ReleaseMouseCapture();
}

void QRGetCursorRect(TQRRect& rect, TQRPoint& point) noexcept
{
    gServices->GetCursorPosition(point.x, point.y);
    rect.Set(point.x, point.y, QRWrapAdd(point.x, kQRCursorSize), QRWrapAdd(point.y, kQRCursorSize));
}

bool QRChooseColor(TQRRGB48& colour, void* owner) noexcept
{
    // Only the high byte of each channel goes to the chooser, and the low byte comes back as 0:
    // 0xFFFF accepted unchanged returns as 0xFF00. When nothing is chosen, colour keeps its full
    // value.
    uint8 rgb[3] = {uint8(colour.red >> 8), uint8(colour.green >> 8), uint8(colour.blue >> 8)};
    if (!gServices->ChooseColor(owner, rgb))
        return false;
    colour = {uint16(rgb[0] << 8), uint16(rgb[1] << 8), uint16(rgb[2] << 8)};
    return true;
}

bool QRRunColorChooser(uint8 rgb[3], int& startError, const std::function<void()>& waiting)
{
    char initial[32];
    std::snprintf(initial, sizeof initial, "--color=#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    const char* arguments[] = {"zenity", "--color-selection", initial, nullptr};
    std::string answer;
    startError = 0;
    // A nonzero status covers a cancelled dialog as well as a failed start. rgb is replaced only
    // after the whole answer has parsed.
    const int status = QRRunProgram(arguments, answer, startError, waiting);
    uint8 chosen[3];
    if (status != 0 || !QRParseColorText(answer.c_str(), chosen))
        return false;
    std::copy(chosen, chosen + 3, rgb);
    return true;
}

bool QRParseColorText(const char* text, uint8 rgb[3]) noexcept
{
    // The answer may end in a line break, which must not count towards the lengths tested next.
    size_t length = std::strlen(text);
    while (length > 0 && std::isspace(uint8(text[length - 1])))
        --length;
    // Length 7 gives (7 - 1) / 3 = 2 digits per channel, length 13 gives 4.
    if (text[0] == '#' && (length == 7 || length == 13))
        return ParseHexChannels(text + 1, (length - 1) / 3, rgb);
    if (std::strncmp(text, "rgb(", 4) == 0)
        return ParseDecimalChannels(text + 4, false, rgb);
    if (std::strncmp(text, "rgba(", 5) == 0)
        return ParseDecimalChannels(text + 5, true, rgb);
    return false;
}

int32 QROpenDocument(const TQRString& target)
{
    // Here all failures share one code, whereas QROpenFileDocument tells a missing file from one
    // that could not be opened.
    return OpenTarget(target, kQRErrNotFound);
}

int32 QROpenFileDocument(TQRFileBase& file)
{
    if (!file.Exists())
        return kQRErrNotFound;
    return OpenTarget(file.GetPathText(), kQRErrFailed);
}

int32 QRAlertFromStringList(int16 listID, int32 index, const TQRString& text1, const TQRString& text2,
                            const TQRString& text3)
{
    TQRHeapString text;
    // Without the list entry the three texts are still shown, joined by spaces, so the message is
    // not lost.
    if (QRGetIndString(text, listID, index) == kQRNoError) {
        const TQRString* const items[] = {&text1, &text2, &text3};
        QRSubstituteParams(text, items, 3);
    } else {
        text = text1;
        text.AppendChar(' ');
        text.Append(text2);
        text.AppendChar(' ');
        text.Append(text3);
    }
    // The five bytes without a Unicode form cannot be shown; the rest of the text can.
    TQRHeapString shown;
    for (int32 i = 0; i < text.GetByteLength(); ++i) {
        if (QRNativeToUnicode(uint8(text.Buffer()[i])) >= 0)
            shown.AppendChar(uint8(text.Buffer()[i]));
    }
    TQRHeapString utf8;
    QRNativeToUTF8(shown, utf8);
    return gServices->ShowMessage(utf8.Buffer());
}

int32 QRGetApplicationVersion(int32& major, int32& minor, int32& fix, uint8& stage, int32& build) noexcept
{
    QRParseVersionText(QR_APPLICATION_VERSION, major, minor, fix, stage, build);
    return kQRNoError;
}

void QRParseVersionText(const char* text, int32& major, int32& minor, int32& fix, uint8& stage,
                        int32& build) noexcept
{
    // Parts that are missing keep these defaults: "3" gives 3.0.0, and an empty text gives 1.0.0.
    int32 numbers[4] = {1, 0, 0, 0};
    const char* position = text;
    for (int32& number : numbers) {
        char* end = nullptr;
        long value = std::strtol(position, &end, 10);
        // Parsing stops at the first part without a number and keeps what was read before it:
        // "2..5" gives 2.0.0.
        if (end == position)
            break;
        number = int32(std::clamp<long>(value, INT32_MIN, INT32_MAX));
        if (*end != '.')
            break;
        position = end + 1;
    }
    major = numbers[0];
    minor = numbers[1];
    fix = numbers[2];
    stage = numbers[3] != 0 ? uint8('b') : 0;
    build = numbers[3];
}
