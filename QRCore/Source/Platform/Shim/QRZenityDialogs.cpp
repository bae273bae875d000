/*
 * Shows open, save and folder choosers by running the external program zenity and reading the
 * chosen path from its output. Run composes the start path, has Arguments build the command line,
 * and passes it to RunZenity. That goes through QRRunModally, which keeps the thread's message
 * queue moving until the child process ends. A save can take several rounds, each a fresh zenity
 * process, until the final name is accepted. Cancel and failure both come back to the caller as an
 * empty result.
 */
#include "QRZenityDialogs.h"

#include "QRCodePage.h"
#include "QRFile.h"
#include "QRFileDialog.h"
#include "QRShimInput.h"
#include "QRShimMessages.h"
#include "QRShimState.h"
#include "QRString.h"
#include "QRSystemServices.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace QRShim {

namespace {

// Works byte by byte on the native text, so it must run before the conversion to UTF-8. The uint8
// cast keeps bytes above 127 from turning negative.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = char(QRCharUpper(uint8(c)));
    return text;
}

// "NAME | *.rsr *.RSR": zenity splits at the '|' and matches with case, where the choosers of
// the original platform did not.
std::string FilterArgument(const TQRFileFilter& filter)
{
    std::string name = filter.display;
    // A '|' inside the display name would end the name early and turn the rest into patterns.
    for (char& c : name)
        if (c == '|')
            c = '/';
    std::string argument = "--file-filter=" + QRShimNativeToUTF8(name) + " |";
    for (const std::string& pattern : filter.patterns) {
        argument.append(" ").append(QRShimNativeToUTF8(pattern));
        // A pattern without lower-case letters is added once only. "*.rsr" also gives "*.RSR", but
        // a file ending in ".Rsr" still matches neither.
        if (Upper(pattern) != pattern)
            argument.append(" ").append(QRShimNativeToUTF8(Upper(pattern)));
    }
    return argument;
}

// The chooser starts at the path: a folder ending with the separator, or a file's full path.
std::vector<std::string> Arguments(const TQRFileDialogRequest& request, const std::string& start, uint64 parent)
{
    std::vector<std::string> args = {"zenity", "--file-selection"};
    if (request.kind == TQRFileDialogKind::kSave) {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
    } else if (request.kind == TQRFileDialogKind::kFolder) {
        args.push_back("--directory");
    }
    if (parent) {
        args.push_back("--modal");
        args.push_back("--attach=" + std::to_string(parent));
    }
    if (!request.title.empty())
        args.push_back("--title=" + QRShimNativeToUTF8(request.title));
    if (!start.empty())
        args.push_back("--filename=" + QRShimNativeToUTF8(start));
    if (request.kind == TQRFileDialogKind::kFolder)
        return args;
    // The preselected filter first: zenity starts with the first one.
    size_t count = request.filters.size();
    // An index that is negative or past the end falls back to the first filter.
    size_t first = request.filterIndex >= 0 && size_t(request.filterIndex) < count ? size_t(request.filterIndex) : 0;
    for (size_t k = 0; k < count; ++k) {
        // Rotates the list rather than moving one entry: with three filters and first = 2 the
        // order is 2, 0, 1. Filters without patterns are left out.
        const TQRFileFilter& filter = request.filters[(first + k) % count];
        if (!filter.patterns.empty())
            args.push_back(FilterArgument(filter));
    }
    return args;
}

// While the chooser runs: drawing, timers and sent work go on; input is dropped and a quit
// waits for the chooser to end.
struct TModalPump {
    bool quit = false;
    int32 quitCode = 0;

    void operator()()
    {
        MSG msg;
        // PeekMessage doesn't block, so each call empties the queue and returns to the waiting
        // work.
        while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // PM_REMOVE has already taken the quit off the queue, so it is kept here until
                // QRRunModally posts it again.
                quit = true;
                quitCode = int32(msg.wParam);
            } else if (msg.message == WM_DROPFILES) {
                // The dropped files are ignored, but the drop handle still has to be released.
                DragFinish(reinterpret_cast<HDROP>(msg.wParam));
            } else if (!(msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
                       && !(msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)) {
                DispatchMessage(msg);
            }
        }
    }
};

} // namespace

// The waiting callback refers to the local pump, so work must not keep it after returning. A quit
// is posted again only then, for the caller's own message loop to find.
void QRRunModally(const std::function<void(const std::function<void()>& waiting)>& work)
{
    TModalPump pump;
    work([&pump]() { pump(); });
    if (pump.quit)
        PostQuitMessage(pump.quitCode);
}

namespace {

// Runs zenity to its end; answers its exit status, -1 when it could not run.
int32 RunZenity(const std::vector<std::string>& args, std::string& out)
{
    // Holds pointers into the strings of args, which must stay unchanged until the program ends.
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    int startError = 0;
    int32 status = -1;
    QRRunModally([&](const std::function<void()>& waiting) { status = QRRunProgram(argv.data(), out, startError, waiting); });
    if (startError == ENOENT) {
        QRSystemServices().ShowMessage("Files cannot be chosen: the program zenity is not installed.");
        return -1;
    }
    if (startError != 0) {
        std::fprintf(stderr, "Tarvolin: the file chooser cannot start: %s\n", std::strerror(startError));
        return -1;
    }
    // Status 1 is zenity's answer to a cancelled dialog, so it isn't logged.
    if (status != 0 && status != 1)
        std::fprintf(stderr, "Tarvolin: the file chooser (zenity) ended with status %d\n", status);
    return status;
}

} // namespace

TQRZenityDialogs::TQRZenityDialogs(TQRParentWindow parent) : fParent(std::move(parent))
{
}

// Asks zenity for its version once and keeps the answer; a negative fCanAttach means not asked
// yet. Versions below 3.90 can attach: "3.44.0" gives 1, "3.90.0" and "4.0.1" give 0.
bool TQRZenityDialogs::CanAttach()
{
    if (fCanAttach < 0) {
        const char* args[] = {"zenity", "--version", nullptr};
        std::string version;
        int startError = 0;
        // Set before the run, so that a failed start is remembered as "no" and not tried again.
        fCanAttach = 0;
        if (QRRunProgram(args, version, startError) == 0) {
            char* end = nullptr;
            long major = std::strtol(version.c_str(), &end, 10);
            long minor = end && *end == '.' ? std::strtol(end + 1, nullptr, 10) : 0;
            // If no digits were read, end still points at the start of the text and the answer is
            // no.
            fCanAttach = end != version.c_str() && (major < 3 || (major == 3 && minor < 90)) ? 1 : 0;
        }
    }
    return fCanAttach == 1;
}

TQRFileDialogResult TQRZenityDialogs::Run(const TQRFileDialogRequest& request)
{
    std::string start = request.folder;
    if (!start.empty() && start.back() != kQRPathSeparator)
        start += kQRPathSeparator;
    if (request.kind != TQRFileDialogKind::kFolder)
        start += request.name;
    for (;;) {
        // Asked anew each round, and CanAttach runs only when there is a parent window.
        uint64 parent = fParent ? fParent() : 0;
        std::string out;
        if (RunZenity(Arguments(request, start, parent && CanAttach() ? parent : 0), out) != 0)
            return {};
        // Removes only the newline that zenity adds; one belonging to the file name itself stays.
        if (!out.empty() && out.back() == '\n')
            out.pop_back();
        TQRHeapString native;
        if (out.empty() || QRPathFromSystem(out.c_str(), native) != kQRNoError) {
            std::fprintf(stderr, "Tarvolin: the chosen path cannot be used: %s\n", out.c_str());
            return {};
        }
        std::string path(native.Buffer(), size_t(native.GetByteLength()));
        if (request.kind == TQRFileDialogKind::kSave) {
            // zenity asked about replacing the name as typed: a name that the extension makes
            // into an existing file's is shown once more, so that it is asked about too.
            std::string named = QRAppendDefaultExtension(path, request.defaultExtension);
            TQRCountedPtr<TQRFileBase> file;
            QRNewFile(file);
            // Set before both checks, so either way of going round again reopens the chooser at
            // the full name.
            start = named;
            if (named != path && file->SetFullPath(TQRHeapString(named.c_str()), false) == kQRNoError
                && file->Exists())
                continue;
            // The callback is optional; when it refuses the name, the user chooses again.
            if (request.nameConfirmed && !request.nameConfirmed(named))
                continue;
            path = named;
        }
        return {true, path, -1, request.options.checked};
    }
}

} // namespace QRShim
