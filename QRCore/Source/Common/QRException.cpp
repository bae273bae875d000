/*
 * Maps system error numbers to the program's codes and codes to text items, and reports errors
 * that nothing can handle. Installing the translator sets a terminate handler and handlers for
 * four fault signals. Both routes build one line in a TReport, write it to standard error and
 * abort. The signal actions and alternate stack found at installation are saved, and uninstalling
 * puts them back.
 */
#include "QRException.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <unistd.h>

namespace {

struct TCodeItem {
    uint32 code;
    int16 item;
};

// Codes not listed here show item 31.
constexpr TCodeItem kErrorTextItems[] = {
    {0x80010001u, 31}, {0x80010002u, 1},  {0x80010003u, 31}, {0x80010004u, 2},  {0x80010005u, 3},
    {0x80010006u, 4},  {0x80010009u, 5},  {0x8001000Au, 6},  {0x8001000Bu, 32}, {0x80010022u, 11},
    {0x80010024u, 12}, {0x80010026u, 13}, {0x80010027u, 14}, {0x8001002Au, 15}, {0x8001002Bu, 16},
    {0x8001002Du, 17}, {0x8001002Eu, 18}, {0x8001002Fu, 19}, {0x80010031u, 20}, {0x80010032u, 10},
    {0x80010035u, 21}, {0x80010036u, 22}, {0x80010037u, 31}, {0x80010041u, 7},  {0x80010042u, 31},
    {0x80010066u, 24}, {0x8001006Cu, 8},  {0x80010080u, 25}, {0x800100C0u, 23}, {0x800100C2u, 31},
    {0x800100C4u, 31}, {0x800100C6u, 31}, {0x800101EAu, 9},  {0x80014001u, 31}, {0x80014002u, 31},
    {0x80017536u, 26}, {0x80017537u, 27}, {0x80017538u, 28}, {0x80017539u, 29}, {0x8001753Au, 4},
    {0x8001753Bu, 30},
};
constexpr int16 kUnlistedItem = 31;

struct TNumberCode {
    int number;
    int32 code;
};

constexpr TNumberCode kWin32Codes[] = {
    {0, kQRNoError},           {2, kQRErrNotFound},      {4, kQRErrTooManyFiles},
    {5, kQRErrAccessDenied},   {8, kQRErrNoMemory},      {14, kQRErrNoMemory},
    {15, kQRErrNoVolume},      {32, kQRErrSharing},      {33, kQRErrSharing},
    {38, kQRErrEndOfData},     {39, kQRErrDiskFull},     {112, kQRErrDiskFull},
    {108, kQRErrDriveLocked},  {110, kQRErrCannotOpen},  {120, kQRErrNotImplemented},
    {1223, kQRErrCancelled},   {10022, kQRErrBadArgument},
};

// Several causes share a code: a path component that is not a folder and a loop of links both
// count as not found. Numbers without a row come out as kQRErrUnknown, which callers can test for
// to choose a code of their own.
constexpr TNumberCode kErrnoCodes[] = {
    {0, kQRNoError},
    {ENOENT, kQRErrNotFound},      {ENOTDIR, kQRErrNotFound},       {ELOOP, kQRErrNotFound},
    {EMFILE, kQRErrTooManyFiles},  {ENFILE, kQRErrTooManyFiles},
    {EACCES, kQRErrAccessDenied},  {EPERM, kQRErrAccessDenied},     {EROFS, kQRErrAccessDenied},
    {EISDIR, kQRErrAccessDenied},
    {ENOMEM, kQRErrNoMemory},
    {ENXIO, kQRErrNoVolume},       {ENODEV, kQRErrNoVolume},
    {EBUSY, kQRErrSharing},        {ETXTBSY, kQRErrSharing},        {EWOULDBLOCK, kQRErrSharing},
    {ENOSPC, kQRErrDiskFull},      {EDQUOT, kQRErrDiskFull},
    {EIO, kQRErrIO},
    {ENOSYS, kQRErrNotImplemented}, {EOPNOTSUPP, kQRErrNotImplemented},
    {ECANCELED, kQRErrCancelled},
    {EINVAL, kQRErrBadArgument},
};

template <size_t N>
int32 LookUp(const TNumberCode (&table)[N], int number)
{
    for (const TNumberCode& row : table)
        if (row.number == number)
            return row.code;
    return kQRErrUnknown;
}

// Reporting must work inside a signal handler and while memory is exhausted: no allocation,
// no stdio, only write(2) of a fixed buffer.
class TReport {
public:
    TReport& Text(const char* text)
    {
        // One byte stays free for the newline that Write adds, so at most 511 bytes of text fit
        // and the rest is cut off.
        while (*text && fLength < sizeof fBuffer - 1)
            fBuffer[fLength++] = *text++;
        return *this;
    }
    TReport& Hex(uint64 value, int digits)
    {
        // Room for 16 digits and the terminator, so digits must not exceed 16. Filling from the
        // right pads with zeros: 0x2A with four digits gives "0x002a".
        char digitsText[17] = {};
        for (int i = digits - 1; i >= 0; --i, value >>= 4)
            digitsText[i] = "0123456789abcdef"[value & 0xF];
        return Text("0x").Text(digitsText);
    }
    TReport& Decimal(int32 value)
    {
        // Just enough for "-2147483648" and its terminator.
        char text[12] = {};
        int i = sizeof text - 1;
        // Negating as unsigned also works for the lowest int32, whose magnitude 2147483648 does
        // not fit in an int32.
        uint32 magnitude = value < 0 ? 0u - uint32(value) : uint32(value);
        // The test comes after the first digit so that zero prints as "0".
        do
            text[--i] = char('0' + magnitude % 10);
        while ((magnitude /= 10) != 0);
        if (value < 0)
            text[--i] = '-';
        return Text(text + i);
    }
    void Write()
    {
        // The newline goes into the byte Text kept free, so a report is written once, after its
        // last piece.
        fBuffer[fLength++] = '\n';
        // A write may take only part of the buffer; the loop goes on from the first byte not yet
        // written.
        for (size_t done = 0; done < fLength;) {
            ssize_t n = ::write(STDERR_FILENO, fBuffer + done, fLength - done);
            if (n <= 0 && errno != EINTR)
                return;
            if (n > 0)
                done += size_t(n);
        }
    }

private:
    char fBuffer[512];
    size_t fLength = 0;
};

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGILL: return "SIGILL (illegal instruction)";
    }
    return "unknown signal";
}

// What was in force before installation, index by index in the order of kFaultSignals.
struct sigaction gReplaced[std::size(kFaultSignals)];
stack_t gReplacedStack;
bool gInstalled = false;

// Faults are reported on a stack of their own so that a stack overflow is reported too.
alignas(16) char gFaultStack[64 * 1024];

void ReportFault(int signal, siginfo_t* info, void*)
{
    TReport()
        .Text("Tarvolin: fatal fault: ")
        .Text(SignalName(signal))
        .Text(" at address ")
        .Hex(uint64(uintptr_t(info ? info->si_addr : nullptr)), 16)
        .Write();
    // SA_RESETHAND has put the default action back; abort whatever the fault was.
    std::abort();
}

} // namespace

int16 QRErrorTextItem(int32 code) noexcept
{
    // The table holds the codes as unsigned because their top bit is set; the cast gives them the
    // sign of the int32 being looked up.
    for (const TCodeItem& row : kErrorTextItems)
        if (int32(row.code) == code)
            return row.item;
    return kUnlistedItem;
}

int32 QRWin32ErrorToCode(uint32 error) noexcept
{
    // Larger values would turn negative as an int, so they are answered before the table is
    // searched.
    return error > 0x7FFFFFFF ? kQRErrUnknown : LookUp(kWin32Codes, int(error));
}

int32 QRErrnoToCode(int error) noexcept
{
    return LookUp(kErrnoCodes, error);
}

// The path pointer is kept, not its text, so it must outlive the exception, as a string literal
// does. Without a path the line number is dropped. Its initialiser reads fPath, so that member has
// to be declared before fLine.
TQRException::TQRException(int32 code, uintptr_t data, const char* path, int32 line,
                           TMessage message) noexcept
    : fCode(code), fData(data), fPath(path ? path : ""), fLine(*fPath ? line : 0),
      fMessage(std::move(message))
{
}

TQRException::~TQRException() = default;

const char* TQRException::GetFile() const noexcept
{
    return fPath;
}

void QRThrow(int32 code, const char* path, int32 line, uintptr_t data)
{
    throw TQRException(code, data, path, line);
}

void QRAbstractCall()
{
    throw TQRException(kQRErrAbstractCall);
}

void QRInstallExceptionTranslator(bool install)
{
    if (install) {
        // Set on each installing call, before the test, so it takes effect again if something else
        // replaced it meanwhile.
        std::set_terminate(QRRaiseFaultException);
        if (gInstalled)
            return;
        stack_t faultStack = {};
        faultStack.ss_sp = gFaultStack;
        faultStack.ss_size = sizeof gFaultStack;
        // The stack is registered before the handlers that ask for it through SA_ONSTACK. It holds
        // for the calling thread alone, so installing and uninstalling belong on the same thread.
        sigaltstack(&faultStack, &gReplacedStack);
        struct sigaction action = {};
        action.sa_sigaction = ReportFault;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kFaultSignals); ++i)
            sigaction(kFaultSignals[i], &action, &gReplaced[i]);
        gInstalled = true;
    } else if (gInstalled) {
        // The handlers go first, so none of them is still in force when their stack is withdrawn.
        for (size_t i = 0; i < std::size(kFaultSignals); ++i)
            sigaction(kFaultSignals[i], &gReplaced[i], nullptr);
        sigaltstack(&gReplacedStack, nullptr);
        gInstalled = false;
    }
}

void QRRaiseFaultException() noexcept
{
    TReport report;
    report.Text("Tarvolin: fatal error: terminate called");
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const TQRException& e) {
            report.Text(" with an uncaught exception ").Hex(uint32(e.GetCode()), 8);
            if (*e.GetFile())
                report.Text(" from ").Text(e.GetFile()).Text(" line ").Decimal(e.GetLine());
        } catch (const std::exception& e) {
            report.Text(" with an uncaught exception: ").Text(e.what());
        } catch (...) {
            report.Text(" with an uncaught exception");
        }
    }
    report.Write();
    std::abort();
}
