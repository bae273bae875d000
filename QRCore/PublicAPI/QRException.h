// Error codes, the one exception type of the system, and the fault reporter.
#pragma once

#include "QRTypes.h"

#include <memory>
#include <string>

// Every operation that can fail reports one of these; 0 is success.
constexpr int32 kQRNoError = 0;
constexpr int32 kQRErrFailed = int32(0x80010001u);
constexpr int32 kQRErrNoMemory = int32(0x80010002u);
constexpr int32 kQRErrAbstractCall = int32(0x80010003u);
constexpr int32 kQRErrFault = int32(0x80010004u);
constexpr int32 kQRErrInternal = int32(0x80010005u);
constexpr int32 kQRErrNotImplemented = int32(0x80010006u);
constexpr int32 kQRErrAlreadyFree = int32(0x80010009u);
constexpr int32 kQRErrUnknown = int32(0x8001000Bu);
constexpr int32 kQRErrDiskFull = int32(0x80010022u);
constexpr int32 kQRErrIO = int32(0x80010024u);
constexpr int32 kQRErrCannotOpen = int32(0x80010026u);
constexpr int32 kQRErrEndOfData = int32(0x80010027u);
constexpr int32 kQRErrTooManyFiles = int32(0x8001002Au);
constexpr int32 kQRErrNotFound = int32(0x8001002Bu);
constexpr int32 kQRErrAccessDenied = int32(0x8001002Du);
constexpr int32 kQRErrDriveLocked = int32(0x8001002Eu);
constexpr int32 kQRErrSharing = int32(0x8001002Fu);
constexpr int32 kQRErrBadArgument = int32(0x80010032u);
constexpr int32 kQRErrNoVolume = int32(0x80010035u);
constexpr int32 kQRErrNoAssociation = int32(0x80010037u);
constexpr int32 kQRErrFontEngine = int32(0x80010042u);
constexpr int32 kQRErrClipboard = int32(0x80010066u);
constexpr int32 kQRErrResourceMemory = int32(0x8001006Cu);
constexpr int32 kQRErrUserCancelled = int32(0x80010080u);
constexpr int32 kQRErrResourceNotFound = int32(0x800100C0u);
constexpr int32 kQRErrResourceExists = int32(0x800100C2u);
constexpr int32 kQRErrResourceProtected = int32(0x800100C4u);
constexpr int32 kQRErrResourceNotWritable = int32(0x800100C6u);
constexpr int32 kQRErrCancelled = int32(0x800101EAu);
constexpr int32 kQRErrNotImplementedByObject = int32(0x80014001u);
constexpr int32 kQRErrNoInterface = int32(0x80014002u);
constexpr int32 kQRErrDocFileNotFound = int32(0x80017536u);
constexpr int32 kQRErrDocFileUnusable = int32(0x80017537u);
constexpr int32 kQRErrDocWrongDocument = int32(0x80017538u);
constexpr int32 kQRErrDocNoKind = int32(0x80017539u);
constexpr int32 kQRErrNoPartClass = int32(0x8001753Bu);

// Data word of an exception thrown after the user has already been told: never reported.
constexpr uintptr_t kQRSilentAbortData = 0x820000;

// The text of a code is this item (1-based) of 'STR#' -128.
constexpr int16 kQRErrorTextListID = -128;
int16 QRErrorTextItem(int32 code) noexcept;

// Platform error numbers to codes: Windows error numbers, and errno values of Linux calls.
int32 QRWin32ErrorToCode(uint32 error) noexcept;
int32 QRErrnoToCode(int error) noexcept;

// Thrown by value, caught by reference. Copies share one message, made by the thrower, so
// that the runtime may copy the exception freely and the message is deleted exactly once.
class TQRException {
public:
    using TMessage = std::shared_ptr<const std::string>;

    // path is a constant text naming the throw site ("" for none); line is 0 without a path.
    explicit TQRException(int32 code, uintptr_t data = 0, const char* path = "", int32 line = 0,
                          TMessage message = {}) noexcept;
    TQRException(const TQRException&) noexcept = default;
    TQRException& operator=(const TQRException&) noexcept = default;
    virtual ~TQRException();

    virtual const char* GetFile() const noexcept;

    int32 GetCode() const noexcept { return fCode; }
    uintptr_t GetData() const noexcept { return fData; }
    int32 GetLine() const noexcept { return fLine; }
    // The attached message, or null.
    const std::string* GetMessage() const noexcept { return fMessage.get(); }

private:
    int32 fCode;
    uintptr_t fData;
    const char* fPath;
    int32 fLine;
    TMessage fMessage;
};

[[noreturn]] void QRThrow(int32 code, const char* path = "", int32 line = 0, uintptr_t data = 0);

// The body of every abstract operation: throws 0x80010003 with no path.
[[noreturn]] void QRAbstractCall();

// The part of a compiler-given source path from the project's top folder on, so that reports
// name "QRCore/Source/Common/QRString.cpp" whatever the checkout's location.
constexpr const char* QRSourcePath(const char* file) noexcept
{
    constexpr const char* kTopFolders[] = {"QRCore/", "gwf/", "Tarvolin/", "tools/", "tests/", "bench/"};
    const char* start = file;
    for (const char* p = file; *p; ++p) {
        if (*p != '/')
            continue;
        for (const char* top : kTopFolders) {
            const char* a = p + 1;
            const char* b = top;
            while (*b && *a == *b) {
                ++a;
                ++b;
            }
            if (!*b)
                start = p + 1;
        }
    }
    return start;
}

// Throws the code with this source file and line.
#define QR_THROW(code) QRThrow((code), QRSourcePath(__FILE__), __LINE__)
// An internal check: throws 0x80010005 with this source file and line when the condition fails.
#define QR_CHECK(condition)                  \
    do {                                     \
        if (!(condition))                    \
            QR_THROW(kQRErrInternal);        \
    } while (false)

// With true: processor faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL) are reported on standard
// error and end the program, and so does std::terminate. A fault never becomes an exception:
// the program cannot go on safely after one. With false the replaced signal handlers come back;
// the terminate handler stays.
void QRInstallExceptionTranslator(bool install);

// The terminate handler: reports the uncaught exception, if any, and aborts.
[[noreturn]] void QRRaiseFaultException() noexcept;
