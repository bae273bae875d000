#include "QRSystemServices.h"

#include "QRException.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constinit TQRSystemServices gPosixServices;
constinit TQRSystemServices* gServices = &gPosixServices;

// xdg-open normally hands the document over and returns at once; one that keeps running
// (a handler in the foreground) is left alone and reaped on a later call.
constexpr int kOpenerWaitMilliseconds = 5000;
constinit pid_t gUnreapedOpener = 0;

void ReapOpener()
{
    if (gUnreapedOpener && waitpid(gUnreapedOpener, nullptr, WNOHANG) != 0)
        gUnreapedOpener = 0;
}

int32 OpenerResult(int status)
{
    if (!WIFEXITED(status))
        return kQRErrFailed;
    switch (WEXITSTATUS(status)) {
    case 0: return kQRNoError;
    case 2: return kQRErrNotFound;
    case 3: return kQRErrNoAssociation;
    }
    return kQRErrFailed;
}

} // namespace

TQRSystemServices::~TQRSystemServices() = default;

uint64 TQRSystemServices::GetMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64(now.tv_sec) * 1000 + uint64(now.tv_nsec) / 1000000;
}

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

void TQRSystemServices::ShowMessage(const char* text)
{
    std::fprintf(stderr, "Tarvolin: %s\n", text);
}

char TQRSystemServices::GetDecimalSeparator()
{
    char separator = '.';
    if (locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t(0))) {
        const char* radix = nl_langinfo_l(RADIXCHAR, user);
        // Only a one-byte ASCII separator exists in the native code page as it stands.
        if (radix && radix[0] > 0 && radix[1] == 0)
            separator = radix[0];
        freelocale(user);
    }
    return separator;
}

bool TQRSystemServices::ChooseColor(uint16[3])
{
    return false;
}

int32 TQRSystemServices::OpenDocument(const char* path)
{
    ReapOpener();
    struct stat info = {};
    if (stat(path, &info) != 0)
        return kQRErrNotFound;
    // A relative path starting with '-' would be read as an option.
    std::string argument = path[0] == '-' ? std::string("./") + path : std::string(path);
    char program[] = "xdg-open";
    char* arguments[] = {program, argument.data(), nullptr};
    pid_t opener = 0;
    if (posix_spawnp(&opener, program, nullptr, nullptr, arguments, environ) != 0)
        return kQRErrNoAssociation;
    for (int waited = 0; waited < kOpenerWaitMilliseconds; waited += 10) {
        int status = 0;
        pid_t done = waitpid(opener, &status, WNOHANG);
        if (done == opener)
            return OpenerResult(status);
        if (done < 0 && errno != EINTR)
            return kQRErrFailed;
        const timespec step = {0, 10 * 1000000};
        nanosleep(&step, nullptr);
    }
    gUnreapedOpener = opener;
    return kQRNoError;
}

TQRSystemServices& QRSystemServices() noexcept
{
    return *gServices;
}

void QRSetSystemServices(TQRSystemServices* services) noexcept
{
    gServices = services ? services : &gPosixServices;
}

uint32 QRTickCount() noexcept
{
    return uint32(gServices->GetMilliseconds() >> 4);
}
