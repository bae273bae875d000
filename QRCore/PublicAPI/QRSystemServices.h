// What the core needs of the platform, behind one interface: the clocks, key and button state,
// the cursor, the keyboard layout, the beep, memory figures, a message box, the decimal
// separator, a colour chooser and opening a document. The base class is the plain POSIX form;
// the platform layer installs its own. Beside it, the free functions through which the rest of
// the system reaches these services.
#pragma once

#include "QRRGB48.h"
#include "QRRect.h"
#include "QRTypes.h"

#include <functional>
#include <string>

class TQRFileBase;
class TQRString;

class TQRSystemServices {
public:
    TQRSystemServices() = default;
    TQRSystemServices(const TQRSystemServices&) = delete;
    TQRSystemServices& operator=(const TQRSystemServices&) = delete;
    virtual ~TQRSystemServices();

    // A monotonic clock in milliseconds: never goes back.
    virtual uint64 GetMilliseconds();
    // The calendar clock: seconds and nanoseconds since 1970-01-01 UTC.
    virtual void GetWallClock(int64& seconds, int32& nanoseconds);
    // Windows virtual-key numbers; 0x01, 0x02 and 0x04 are the left, right and middle buttons.
    // Without a platform layer nothing is down and nothing toggled.
    virtual bool IsKeyDown(uint16 virtualKey);
    virtual bool IsKeyToggled(uint16 virtualKey);
    // In screen coordinates.
    virtual void GetCursorPosition(int32& x, int32& y);
    virtual void ReleaseMouseCapture();
    // The language id of the keyboard layout: primary language | sublanguage << 10.
    // US English (0x0409) unless the platform layer says otherwise.
    virtual uint16 GetKeyboardLayout();
    // The plain form makes no sound.
    virtual void Beep(uint32 milliseconds);
    // Physical memory, and what is available to the program (free memory and free swap).
    // The plain form reads /proc/meminfo, or sysinfo(2) without it.
    virtual void GetMemoryStatus(uint64& total, uint64& available);
    // Texts and paths here are UTF-8: callers convert from the native code page.
    // Answers the button chosen; the plain form writes the text to standard error, answers 0.
    virtual int32 ShowMessage(const char* text);
    // The first character of the user's numeric locale's separator, '.' when it has none.
    virtual char GetDecimalSeparator();
    // In and out: red, green, blue. Answers false, leaving the colour alone, when cancelled.
    // The plain form runs `zenity --color-selection`; without zenity it says so once and
    // answers false. The owner is the platform window the chooser belongs to, or null.
    virtual bool ChooseColor(void* owner, uint8 rgb[3]);
    // Starts the program associated with the target (an absolute path or a URL, already
    // checked) and answers 0 once it is started, without waiting for it; otherwise an error
    // code. The plain form runs `xdg-open`.
    virtual int32 OpenDocument(const char* target);
};

// The installed services; the POSIX form until the platform layer installs its own.
TQRSystemServices& QRSystemServices() noexcept;
// The caller keeps ownership; null puts the POSIX form back.
void QRSetSystemServices(TQRSystemServices* services) noexcept;

// The time base of every time-out of the system: 16 milliseconds a tick. Taken from the full
// 64-bit clock, so it wraps only after about 2.2 years.
uint32 QRTickCount() noexcept;

// Virtual-key numbers the core asks about.
constexpr uint16 kQRKeyLeftButton = 0x01;
constexpr uint16 kQRKeyRightButton = 0x02;
constexpr uint16 kQRKeyShift = 0x10;
constexpr uint16 kQRKeyControl = 0x11;
constexpr uint16 kQRKeyAlt = 0x12;
constexpr uint16 kQRKeyCapsLock = 0x14;

// Caps Lock answers its toggle state, every other key whether it is down now.
bool QRIsKeyDown(uint16 virtualKey) noexcept;

// Each byte 0 or 1.
struct TQRKeyModifiers {
    uint8 leftButton;
    uint8 rightButton;
    uint8 control;
    uint8 shift;
    uint8 capsLock;
    uint8 option;
    uint8 reserved[2];
};
static_assert(sizeof(TQRKeyModifiers) == 8);

// Refills the one process-wide record and answers it.
const TQRKeyModifiers& QRKeyModifiers() noexcept;

// Whether a layout types characters with Control and Alt together (AltGr).
bool QRLayoutUsesAltGr(uint16 languageID) noexcept;
// Sets the process-wide AltGr flag from the current layout.
void QRCheckKeyboardLayout() noexcept;
bool QRGetAltGrFlag() noexcept;

// The framework's character code and key number of a key that types no character; both 0
// for any other key. Function keys give key numbers 1 to 12, with shift 17 to 28; the numeric
// pad gives its digit only with the numeric flag.
void QRTranslateVirtualKey(uint8 virtualKey, bool shift, int16& charCode, int16& keyNumber, bool numeric) noexcept;

void QRBeep(uint32 milliseconds) noexcept;

// Always true: the standard fonts are named as on the newer platform.
constexpr bool QRIsWindowsNT() noexcept
{
    return true;
}

// The figures, each clamped to 0xFFFFFFFF so that no threshold test can see a wrapped value.
void QRGetMemoryStatus(uint32& total, uint32& available) noexcept;
// Reads MemTotal, and MemAvailable + SwapFree, from the text of /proc/meminfo; false when
// MemTotal or MemAvailable is missing.
bool QRParseMemInfo(const char* text, uint64& total, uint64& available) noexcept;

// Off releases the mouse capture; on does nothing.
void QRSetMouseCapture(bool on) noexcept;
constexpr int32 kQRCursorSize = 32;
// The mouse position in screen coordinates, and the cursor's rectangle from it.
void QRGetCursorRect(TQRRect& rect, TQRPoint& point) noexcept;

// The chooser starts from each channel's high byte; an accepted colour comes back as the
// chosen bytes shifted left by 8. False when cancelled, the colour then unchanged.
bool QRChooseColor(TQRRGB48& colour, void* owner = nullptr) noexcept;
// Runs `zenity --color-selection` preset to the colour, waiting as QRRunProgram does. True with
// the colour chosen; false, the colour untouched, when cancelled, failed or answered with no
// colour, with the errno value of a failed start in startError.
bool QRRunColorChooser(uint8 rgb[3], int& startError, const std::function<void()>& waiting = {});
// What the user is told when the colour chooser is missing.
constexpr const char* kQRColorChooserMissing = "Colours cannot be chosen: the program zenity is not installed.";
// "rgb(r,g,b)", "rgba(r,g,b,a)", "#rrggbb" or "#rrrrggggbbbb", as colour choosers answer.
bool QRParseColorText(const char* text, uint8 rgb[3]) noexcept;

// Opens an absolute path or an http, https, mailto or file URL with its associated program.
// 0 once started; 0x8001002B for a missing file, another target, or a failed start.
int32 QROpenDocument(const TQRString& target);
// 0x8001002B at once for a file that does not exist; 0x80010001 when it cannot be opened.
int32 QROpenFileDocument(TQRFileBase& file);

// Item index of 'STR#' listID with ^0, ^1 and ^2 replaced by the three texts; without that
// item, the three texts with a space between each. Shown in a message box, whose answer it is.
int32 QRAlertFromStringList(int16 listID, int32 index, const TQRString& text1, const TQRString& text2,
                            const TQRString& text3);

// The program's version, from the version text compiled in. Always answers 0.
int32 QRGetApplicationVersion(int32& major, int32& minor, int32& fix, uint8& stage, int32& build) noexcept;
// Up to four numbers separated by dots, starting from 1.0.0.0: the numbers read stand. A
// fourth number that is not 0 makes the stage 'b' and the build that number; else both are 0.
void QRParseVersionText(const char* text, int32& major, int32& minor, int32& fix, uint8& stage,
                        int32& build) noexcept;

// The folders the program keeps its files in, native and without a trailing separator. Empty
// for another kind, without $HOME, or when out cannot hold the whole path.
constexpr int32 kQRFolderApplication = 0;      // the program's own path
constexpr int32 kQRFolderApplicationData = 1;  // $XDG_CONFIG_HOME, else ~/.config
constexpr int32 kQRFolderDocuments = 2;        // the XDG documents folder, else ~/Documents, else ~
void QRGetSpecialFolder(int32 kind, TQRString& out);

// Runs the program found on the path with its argument vector, never through a shell, to its
// end, its standard output read into out (at most kQRProgramOutputLimit bytes are kept). While
// it runs, waiting is called about every kQRProgramWaitStep milliseconds, when given. Answers
// its exit status, -1 when it could not be started or did not end normally, with the errno
// value of a failed start in startError.
constexpr size_t kQRProgramOutputLimit = 65536;
constexpr int kQRProgramWaitStep = 10;
int QRRunProgram(const char* const arguments[], std::string& out, int& startError,
                 const std::function<void()>& waiting = {});
