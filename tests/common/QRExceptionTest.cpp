/*
 * Checks how failures become codes, how exceptions carry them, and what a process reports when it
 * cannot go on. Three table tests map codes to text items, and Win32 and errno numbers to codes.
 * The exception tests follow a message through copies and rethrows, using a deleter that counts,
 * and compare the file and line recorded at throw sites. The death tests run their fault in a
 * child process that first installs the translator, since the process is expected to end there;
 * the parent then judges the exit status and the text on stderr.
 */
#include "QRException.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

TEST(QRErrorCodes, TextItemOfEveryCode)
{
    // The codes are kept unsigned because values from 0x80000000 up do not fit an int32 and could
    // not stand in a braced list without narrowing. The cast in the loop turns them back.
    const struct {
        uint32 code;
        int16 item;
    } rows[] = {
        {0x80010001u, 31}, {0x80010002u, 1},  {0x80010003u, 31}, {0x80010004u, 2},  {0x80010005u, 3},
        {0x80010006u, 4},  {0x80010009u, 5},  {0x8001000Au, 6},  {0x8001000Bu, 32}, {0x80010022u, 11},
        {0x80010024u, 12}, {0x80010026u, 13}, {0x80010027u, 14}, {0x8001002Au, 15}, {0x8001002Bu, 16},
        {0x8001002Du, 17}, {0x8001002Eu, 18}, {0x8001002Fu, 19}, {0x80010031u, 20}, {0x80010032u, 10},
        {0x80010035u, 21}, {0x80010036u, 22}, {0x80010037u, 31}, {0x80010041u, 7},  {0x80010042u, 31},
        {0x80010066u, 24}, {0x8001006Cu, 8},  {0x80010080u, 25}, {0x800100C0u, 23}, {0x800100C2u, 31},
        {0x800100C4u, 31}, {0x800100C6u, 31}, {0x800101EAu, 9},  {0x80014001u, 31}, {0x80014002u, 31},
        {0x80017536u, 26}, {0x80017537u, 27}, {0x80017538u, 28}, {0x80017539u, 29}, {0x8001753Au, 4},
        {0x8001753Bu, 30},
        // Not in the table: item 31.
        {0x80010007u, 31}, {0x80011234u, 31}, {0u, 31}, {0x666u, 31},
    };
    for (const auto& row : rows)
        EXPECT_EQ(QRErrorTextItem(int32(row.code)), row.item) << std::hex << row.code;
    // 0x8001753A has item 4, the same as 0x80010006 in the table, so it must read like the
    // not-implemented error.
    EXPECT_EQ(QRErrorTextItem(int32(0x8001753Au)), QRErrorTextItem(kQRErrNotImplemented));
}

TEST(QRErrorCodes, Win32ErrorNumbers)
{
    // Several numbers may share one code: 8 and 14 both give 0x80010002. 0xFFFFFFFF gives the same
    // 0x8001000B as 87 and 1, and zero stays zero, so success is not turned into an error.
    const struct {
        uint32 error;
        uint32 code;
    } rows[] = {
        {0, 0},              {2, 0x8001002B},    {4, 0x8001002A},     {5, 0x8001002D},
        {8, 0x80010002},     {14, 0x80010002},   {15, 0x80010035},    {32, 0x8001002F},
        {33, 0x8001002F},    {38, 0x80010027},   {39, 0x80010022},    {112, 0x80010022},
        {108, 0x8001002E},   {110, 0x80010026},  {120, 0x80010006},   {1223, 0x800101EA},
        {10022, 0x80010032}, {87, 0x8001000B},   {1, 0x8001000B},     {0xFFFFFFFF, 0x8001000B},
    };
    for (const auto& row : rows)
        EXPECT_EQ(QRWin32ErrorToCode(row.error), int32(row.code)) << row.error;
}

TEST(QRErrorCodes, ErrnoValues)
{
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so its row covers both. The -1 row feeds
    // in a number that is no errno value and expects 0x8001000B.
    const struct {
        int error;
        uint32 code;
    } rows[] = {
        {0, 0},
        {ENOENT, 0x8001002B},    {ENOTDIR, 0x8001002B},  {ELOOP, 0x8001002B},
        {EMFILE, 0x8001002A},    {ENFILE, 0x8001002A},
        {EACCES, 0x8001002D},    {EPERM, 0x8001002D},    {EROFS, 0x8001002D},   {EISDIR, 0x8001002D},
        {ENOMEM, 0x80010002},
        {ENXIO, 0x80010035},     {ENODEV, 0x80010035},
        {EBUSY, 0x8001002F},     {ETXTBSY, 0x8001002F},  {EWOULDBLOCK, 0x8001002F},
        {ENOSPC, 0x80010022},    {EDQUOT, 0x80010022},
        {EIO, 0x80010024},
        {ENOSYS, 0x80010006},    {EOPNOTSUPP, 0x80010006},
        {ECANCELED, 0x800101EA},
        {EINVAL, 0x80010032},
        {EEXIST, 0x8001000B},    {EPIPE, 0x8001000B},    {-1, 0x8001000B},
    };
    for (const auto& row : rows)
        EXPECT_EQ(QRErrnoToCode(row.error), int32(row.code)) << row.error;
}

// A message whose deletions are counted.
struct TCountingMessage {
    int deletions = 0;
    TQRException::TMessage Make(const char* text)
    {
        // The deleter keeps a pointer to this object, so the counter has to outlive the messages
        // made here. The test below declares it before the exception_ptr for that reason: locals
        // are destroyed in reverse order.
        return TQRException::TMessage(new std::string(text), [this](const std::string* message) {
            ++deletions;
            delete message;
        });
    }
};

TEST(QRException, MessageSurvivesCopiesAndRethrowsAndIsDeletedOnce)
{
    TCountingMessage counter;
    std::exception_ptr kept;
    try {
        try {
            try {
                throw TQRException(kQRErrUnknown, 0, "here", 7, counter.Make("disk on fire"));
            } catch (const TQRException& e) {
                TQRException copy = e;
                TQRException second = copy;
                ASSERT_NE(copy.GetMessage(), nullptr);
                EXPECT_EQ(*copy.GetMessage(), "disk on fire");
                // copy and second are destroyed as this throw leaves the handler, so from here on
                // the message is held by the thrown copies alone.
                throw second;
            }
        } catch (const TQRException& e) {
            // kept holds the exception beyond the end of the handlers, which is what allows the
            // rethrow after the outer catch.
            kept = std::current_exception();
            EXPECT_EQ(*e.GetMessage(), "disk on fire");
            throw;
        }
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrUnknown);
        EXPECT_STREQ(e.GetFile(), "here");
        EXPECT_EQ(e.GetLine(), 7);
        EXPECT_EQ(*e.GetMessage(), "disk on fire");
    }
    // The local copies are gone and the handlers have ended, yet kept still owns the message, so
    // nothing may have been deleted.
    EXPECT_EQ(counter.deletions, 0);
    try {
        std::rethrow_exception(kept);
    } catch (const TQRException& e) {
        EXPECT_EQ(*e.GetMessage(), "disk on fire");
    }
    // This drops the last owner. One deletion must follow, however many copies shared the message
    // on the way.
    kept = nullptr;
    EXPECT_EQ(counter.deletions, 1);
}

TEST(QRException, ThrowSites)
{
    try {
        // This throw site passes on no place, so the file reads as an empty string and the line as
        // 0.
        QRAbstractCall();
        FAIL();
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrAbstractCall);
        EXPECT_EQ(e.GetData(), 0u);
        EXPECT_STREQ(e.GetFile(), "");
        EXPECT_EQ(e.GetLine(), 0);
        EXPECT_EQ(e.GetMessage(), nullptr);
    }
    int checkLine = 0;
    try {
        // The check has to stay on the line directly below, because its line number is worked out
        // here as the current one plus one.
        checkLine = __LINE__ + 1;
        QR_CHECK(1 + 1 == 3);
        FAIL();
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrInternal);
        EXPECT_STREQ(e.GetFile(), "tests/common/QRExceptionTest.cpp");
        EXPECT_EQ(e.GetLine(), checkLine);
    }
    // A line without a path means nothing.
    EXPECT_EQ(TQRException(kQRErrFailed, 0, "", 12).GetLine(), 0);
    EXPECT_EQ(TQRException(kQRErrFailed, 0, nullptr, 12).GetLine(), 0);
    EXPECT_STREQ(TQRException(kQRErrFailed, 0, nullptr, 12).GetFile(), "");
}

TEST(QRException, SourcePathFromTheProjectFolder)
{
    // The static_assert compiles only if the path is cut at compile time. The result begins at the
    // Q of QRCore, with the folders before it gone.
    static_assert(QRSourcePath("/work/x/QRCore/Source/Common/QRString.cpp")[0] == 'Q');
    EXPECT_STREQ(QRSourcePath("/home/me/tools/repo/QRCore/Source/Common/QRString.cpp"),
                 "QRCore/Source/Common/QRString.cpp");
    EXPECT_STREQ(QRSourcePath("/src/Tarvolin/Editors/VLHexWindow.cpp"), "Tarvolin/Editors/VLHexWindow.cpp");
    EXPECT_STREQ(QRSourcePath("/src/gwf/GWAlert.cpp"), "gwf/GWAlert.cpp");
    // With no project folder in it, the path comes back unchanged.
    EXPECT_STREQ(QRSourcePath("elsewhere.cpp"), "elsewhere.cpp");
}

// Faults and terminate end the program with a report, even where TQRException is caught.
using QRExceptionDeathTest = ::testing::Test;

#if defined(__GNUC__)
// With the undefined-behaviour sanitizer on, its null check would step in ahead of the store, and
// the test needs the real fault.
__attribute__((no_sanitize("null")))
#endif
void StoreThroughNull()
{
    // The pointer itself is volatile so that the compiler cannot assume its value, and the int is
    // volatile so that the store is not dropped.
    volatile int* volatile target = nullptr;
    *target = 1;
}

int Recurse(volatile int* depth)
{
    // depth starts at 0 and grows by one a call, so the stack runs out long before this could be
    // true. It gives the function a path that returns.
    if (*depth < 0)
        return 0;
    // The volatile array takes up stack in each call, and reading it after the inner call keeps
    // the compiler from turning the recursion into a loop.
    volatile char frame[256];
    frame[0] = char(*depth);
    *depth = *depth + 1;
    return Recurse(depth) + frame[0];
}

TEST_F(QRExceptionDeathTest, NullDereferenceInsideCatchAborts)
{
    EXPECT_EXIT(
        {
            QRInstallExceptionTranslator(true);
            try {
                StoreThroughNull();
            } catch (TQRException&) {
                // A child gets here only if the fault was turned into an exception. It then exits
                // with 0, which fails the demand for SIGABRT.
                std::fputs("caught", stderr);
                std::_Exit(0);
            }
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGABRT), "fatal fault: SIGSEGV .* at address 0x0000000000000000");
}

TEST_F(QRExceptionDeathTest, StackOverflowIsReported)
{
    // A signal handler cannot run on a stack that is used up, so the report itself shows that the
    // handler has other stack to run on.
    EXPECT_EXIT(
        {
            QRInstallExceptionTranslator(true);
            volatile int depth = 0;
            Recurse(&depth);
        },
        ::testing::KilledBySignal(SIGABRT), "fatal fault: SIGSEGV");
}

TEST_F(QRExceptionDeathTest, ArithmeticFaultAborts)
{
    EXPECT_EXIT(
        {
            QRInstallExceptionTranslator(true);
            std::raise(SIGFPE);
        },
        ::testing::KilledBySignal(SIGABRT), "fatal fault: SIGFPE");
}

TEST_F(QRExceptionDeathTest, TerminateReportsAndAborts)
{
    // No exception is in flight here, so the report is the plain one. The test with the noexcept
    // function below expects the code and the place as well.
    EXPECT_EXIT(
        {
            QRInstallExceptionTranslator(true);
            std::terminate();
        },
        ::testing::KilledBySignal(SIGABRT), "fatal error: terminate called");
}

void ThrowFromNoexcept() noexcept
{
    // The exception cannot leave a noexcept function, so std::terminate runs while it is still the
    // current exception and can be asked for its code and place.
    QR_THROW(kQRErrIO);
}

TEST_F(QRExceptionDeathTest, UncaughtExceptionIsNamed)
{
    EXPECT_EXIT(
        {
            QRInstallExceptionTranslator(true);
            ThrowFromNoexcept();
        },
        ::testing::KilledBySignal(SIGABRT),
        "terminate called with an uncaught exception 0x80010024 from tests/common/QRExceptionTest.cpp line");
}

TEST_F(QRExceptionDeathTest, UninstallPutsTheReplacedHandlerBack)
{
    // Exit code 3 can come only from the lambda. If the translator were still in place the child
    // would die of SIGABRT, and with the default action restored instead it would die of SIGFPE.
    EXPECT_EXIT(
        {
            std::signal(SIGFPE, [](int) { std::_Exit(3); });
            QRInstallExceptionTranslator(true);
            QRInstallExceptionTranslator(false);
            std::raise(SIGFPE);
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace
