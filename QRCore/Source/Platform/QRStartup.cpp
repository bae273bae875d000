/*
 * Brings a process up and down around the application's main run, and lets one running instance
 * take the files of later ones. WinMain passes a TQRStartup through QRPlatformStart,
 * QRPlatformShutdown and QRPlatformFinish in that order. The start opens the instance channel and
 * turns the arguments into files; it then either sends them to the first instance and ends the
 * run, or makes the marker window and posts them to itself. Files from later instances come
 * through PollChannel to QRDeliverHandOver, which sends them to the marker window. The channel,
 * the marker and the private folder are shared through Instance().
 */
#include "QRStartup.h"

#include "QRCountedPtrHelper.h"
#include "QRException.h"
#include "QRFrameWindow.h"
#include "QRPlatformEvent.h"
#include "QRProcessor.h"
#include "QRRunLoop.h"
#include "QRShimBackEnd.h"
#include "QRShimMessages.h"
#include "QRShimWindow.h"
#include "QRSystemServices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <dirent.h>
#include <sys/stat.h>

using namespace QRShim;

namespace {

// What a later instance's WM_COPYDATA carries: the code and a zero-filled buffer of the size
// the receiver expects.
constexpr uintptr_t kHandOverCode = 999;
constexpr uint32 kHandOverBuffer = 260;

// What has to outlive QRPlatformStart: the wake source and the hand-over hook are called without
// arguments of ours and find the channel and the marker here.
struct TInstance {
    TQRInstanceChannel channel;
    TQRInstanceTimes times;
    HWND marker = nullptr;
    // The folder made for a headless run that was given none, removed at shut-down.
    std::string privateFolder;
};

TInstance& Instance()
{
    // Built on the first call, so it does not depend on the order in which global objects are
    // initialized.
    static TInstance instance;
    return instance;
}

void Complain(const char* what, const char* path)
{
    std::fprintf(stderr, "Tarvolin: %s: %s\n", what, path);
}

// The folder of the channel: the user's runtime folder, or, for a headless run told of none,
// a private one, so that a test never hands files to a desktop instance.
bool ChannelFolder(std::string& folder, std::string& why)
{
    const char* own = std::getenv("TARVOLIN_RUNTIME_DIR");
    TQRShimBackEnd* backEnd = QRShimGetBackEnd();
    // An empty variable counts as unset. A headless run with the variable set goes to
    // FindRuntimeFolder like a desktop run.
    if ((!own || !*own) && backEnd && backEnd->IsHeadless()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvolin-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs the writable buffer, and pattern holds
        // the real folder name afterwards.
        if (!mkdtemp(pattern.data())) {
            why = std::string("cannot make a private runtime folder: ") + std::strerror(errno);
            return false;
        }
        // Remembered in Instance() as well, because RemovePrivateFolder deletes only a folder that
        // was made here.
        folder = Instance().privateFolder = pattern;
        return true;
    }
    return TQRInstanceChannel::FindRuntimeFolder(folder, why);
}

// The role of this process. Without a channel the run goes on by itself.
TQRInstanceRole OpenChannel(const TQRString& applicationPath)
{
    TInstance& instance = Instance();
    std::string folder, why;
    TQRHeapString system;
    TQRInstanceRole role = TQRInstanceRole::kAlone;
    instance.channel.SetTimes(instance.times);
    // Whichever step fails, role stays kAlone and why holds the reason for the message below.
    if (QRPathToSystem(applicationPath, system) != kQRNoError)
        why = "the program's path cannot be named";
    else if (ChannelFolder(folder, why))
        role = instance.channel.Open(folder, system.Buffer(), why);
    if (role == TQRInstanceRole::kAlone)
        std::fprintf(stderr, "Tarvolin: running without the single-instance channel: %s\n", why.c_str());
    return role;
}

// The channel is read at every pump of the back end, but what it received is delivered as a
// sent message, where messages are taken: never in the middle of a tracking loop that only
// asks for the keys or the mouse.
void PollChannel()
{
    Instance().channel.Poll([](const std::vector<std::string>& paths) {
        // The paths are captured by value, so the delivery does not depend on the list that Poll
        // passed by reference still being there.
        QRShimSendFromOutside([paths]() { QRDeliverHandOver(paths); });
    });
}

void PostStartupFiles(const TQRPtrArray<TQRFileBase>& files)
{
    // No window message lies behind this event: it is built from an all-zero MSG, and its number
    // and class are filled in by hand.
    MSG none = {};
    auto* event = new TQRPlatformEvent(none);
    event->number = kQREventOpenFiles;
    event->messageClass = kQRMessageClassCommand;
    event->ownedObject = new TQROpenFilesRequest(files);
    QRPostDeferred(event);
}

void RemovePrivateFolder()
{
    TInstance& instance = Instance();
    if (instance.privateFolder.empty())
        return;
    std::error_code ignored;
    // The error_code form reports a failure instead of throwing it, so a folder that cannot be
    // removed does not disturb the shut-down. Clearing the name makes a second call do nothing.
    std::filesystem::remove_all(instance.privateFolder, ignored);
    instance.privateFolder.clear();
}

bool ExistsAsGiven(const TQRString& path)
{
    TQRHeapString system;
    struct stat info;
    // lstat looks at the entry itself, so a symbolic link counts as existing even when its target
    // is gone.
    return QRPathToSystem(path, system) == kQRNoError && lstat(system.Buffer(), &info) == 0;
}

// '*' matches any run of bytes, '?' any one byte; everything else stands for itself.
bool Matches(const char* pattern, const char* name)
{
    // The last '*' and the place in the name where its run ends are remembered; on a mismatch the
    // run grows by one byte and matching resumes after the star. For "*ab" and "aab" the first try
    // fails at the second 'a', the run then takes one 'a', and "ab" matches the rest. Going back
    // to the last star alone is enough, as an earlier one could gain nothing more.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '?' || (*pattern && *pattern != '*' && *pattern == *name)) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up; what is left of the pattern may only be stars, which match an empty
    // run.
    while (*pattern == '*')
        ++pattern;
    return !*pattern;
}

// The first entry of the folder, in byte order, that the pattern matches; empty for none.
std::string FirstMatch(const TQRString& folder, const char* pattern)
{
    TQRHeapString system;
    // An empty folder part means the pattern was given without one, so the current folder is
    // searched.
    if (QRPathToSystem(folder.IsEmpty() ? TQRHeapString(".") : TQRHeapString(folder), system) != kQRNoError)
        return {};
    DIR* listing = opendir(system.Buffer());
    if (!listing)
        return {};
    std::string best;
    bool found = false;
    while (const dirent* entry = readdir(listing)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        TQRHeapString native;
        if (QRPathFromSystem(entry->d_name, native) != kQRNoError || !Matches(pattern, native.Buffer()))
            continue;
        std::string candidate(native.Buffer(), size_t(native.GetByteLength()));
        // readdir promises no order, so the whole folder is read and the smallest name kept; the
        // result then does not vary with the file system.
        if (!found || candidate < best) {
            best = candidate;
            found = true;
        }
    }
    closedir(listing);
    return best;
}

} // namespace

bool QRLongFileName(const TQRString& path, TQRString& out)
{
    // The name is tried literally first, so a file whose real name holds '*' or '?' is found as
    // itself and not taken as a pattern.
    if (ExistsAsGiven(path)) {
        out.Assign(path);
        return true;
    }
    // The cut falls just after the last separator: "docs/a*.txt" gives "docs/" and "a*.txt".
    // Wildcards are expanded in the last part only, and the folder part is put back in front of
    // the match.
    int32 cut = path.ReverseFind(kQRPathSeparator, path.GetCharCount() - 1) + 1;
    TQRHeapString folder, leaf;
    folder.AssignBytes(path.Buffer(), cut);
    leaf.AssignBytes(path.Buffer() + cut, path.GetByteLength() - cut);
    if (leaf.Find('*', 0) < 0 && leaf.Find('?', 0) < 0)
        return false;
    std::string match = FirstMatch(folder, leaf.Buffer());
    if (match.empty())
        return false;
    folder.AppendBytes(match.data(), int32(match.size()));
    out.Assign(folder);
    return true;
}

void QRCollectStartupFiles(const std::vector<std::string>& arguments, TQRPtrArray<TQRFileBase>& files)
{
    if (files.GrowthAmount() == 0)
        files.SetGrowByPercent();
    // One file comes out of an argument at most: a pattern gives its first match, an empty
    // argument the current folder. A name that cannot be converted is reported and skipped, and
    // the others still go on.
    for (const std::string& argument : arguments) {
        TQRCountedPtr<TQRFileBase> file;
        QRNewFile(file);
        if (argument.empty()) {
            std::error_code error;
            TQRHeapString current;
            std::string system = std::filesystem::current_path(error).string();
            if (error || QRPathFromSystem(system.c_str(), current) != kQRNoError) {
                Complain("the current folder cannot be named", system.c_str());
                continue;
            }
            file->SetPath(current, true);
        } else {
            TQRHeapString native;
            if (QRPathFromSystem(argument.c_str(), native) != kQRNoError) {
                Complain("a file name holds characters this system cannot show", argument.c_str());
                continue;
            }
            TQRHeapString resolved;
            // When nothing matches, the name is kept as given, so a file that does not exist still
            // reaches the list.
            if (QRLongFileName(native, resolved))
                native.Assign(resolved);
            file->SetFullPath(native, false);
        }
        files.Append(file);
    }
}

std::vector<std::string> QRHandOverPaths(TQRPtrArray<TQRFileBase>& files)
{
    std::vector<std::string> paths;
    for (uint32 i = 0; i < files.GetCount(); ++i) {
        const TQRString& path = files[i]->GetPathText();
        TQRHeapString system;
        if (QRPathToSystem(path, system) != kQRNoError)
            continue;
        // The limit is measured on the native text, as QRDeliverHandOver measures it on the
        // receiving side, while the system form is what gets sent.
        if (path.GetByteLength() > kQRHandOverPathLimit) {
            Complain("the path is too long to hand over", system.Buffer());
            continue;
        }
        paths.emplace_back(system.Buffer(), size_t(system.GetByteLength()));
    }
    return paths;
}

int WinMain(int argc, char** argv, TQRApplicationMainRun applicationMainRun)
{
    if (!QRShimStartFromEnvironment())
        return 1;
    TQRStartup startup;
    // Argument 0 is the program itself and is left out.
    for (int i = 1; i < argc; ++i)
        startup.arguments.emplace_back(argv[i]);
    bool run = QRPlatformStart(startup);
    int status = 0;
    if (run && applicationMainRun)
        status = applicationMainRun();
    // Both run even when the start returned false, since by then the channel may be open and the
    // exception translator is installed.
    QRPlatformShutdown(startup);
    QRPlatformFinish(startup);
    // A script that failed fails the run, so that no test takes its end for success.
    const bool failed = QRShimGetBackEnd() && QRShimGetBackEnd()->HasFailed();
    QRShimShutdown();
    // A script failure turns a status of 0 into 1 but leaves another status as it is. A run ended
    // by a hand-over gives -1, or 1 when the hand-over failed.
    if (run)
        return failed && status == 0 ? 1 : status;
    return startup.handOverFailed ? 1 : -1;
}

bool QRPlatformStart(TQRStartup& startup)
{
    QRSetProcessorFlags();
    TQRHeapString applicationPath;
    QRGetApplicationPath(applicationPath);
    QRInstallExceptionTranslator(true);

    TQRInstanceRole role = OpenChannel(applicationPath);
    TQRPtrArray<TQRFileBase> files;
    // Patterns and empty arguments are resolved here, before anything is sent, because they refer
    // to the current folder of this process and not to that of the receiver.
    QRCollectStartupFiles(startup.arguments, files);
    if (role == TQRInstanceRole::kLater) {
        std::string why;
        TQRHandOverResult result = Instance().channel.Send(QRHandOverPaths(files), why);
        if (result == TQRHandOverResult::kUnreachable) {
            // Nothing was sent: as when no instance runs, this one runs by itself.
            std::fprintf(stderr, "Tarvolin: running by itself: %s\n", why.c_str());
            Instance().channel.Close();
            role = TQRInstanceRole::kAlone;
        } else {
            if (result != TQRHandOverResult::kAccepted) {
                std::fprintf(stderr, "Tarvolin: the files could not be handed over: %s\n", why.c_str());
                startup.handOverFailed = true;
            }
            return false;
        }
    }
    QRRegisterWindowClasses();
    // Made after the window classes are registered, as it uses one of them. It has no size; it
    // serves as the target of the messages from QRDeliverHandOver.
    startup.markerWindow = CreateWindowEx(WS_EX_TRANSPARENT, kQRFrameClass, applicationPath.Buffer(),
                                          WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr, QRInstanceHandle,
                                          nullptr);
    Instance().marker = startup.markerWindow;
    if (!startup.markerWindow)
        std::fputs("Tarvolin: the marker window cannot be made; later instances run by themselves\n", stderr);
    // Only the first instance listens. One that runs alone has no open channel to wait on.
    if (role == TQRInstanceRole::kFirst)
        QRShimSetWakeSource({[] { return Instance().channel.GetWaitDescriptors(); }, PollChannel});
    QRSetHandOverHook(QRDeliverHandOver);
    if (files.GetCount())
        PostStartupFiles(files);
    QRCheckKeyboardLayout();
    return true;
}

void QRPlatformShutdown(TQRStartup& startup)
{
    // The hook and the wake source go first, so that no hand-over comes in while the marker and
    // the channel are taken down. After a start that ended early the marker is null and is
    // skipped.
    QRSetHandOverHook(nullptr);
    QRShimSetWakeSource({});
    if (startup.markerWindow)
        DestroyWindow(startup.markerWindow);
    startup.markerWindow = nullptr;
    Instance().marker = nullptr;
    Instance().channel.Close();
    RemovePrivateFolder();
}

void QRPlatformFinish(TQRStartup& startup)
{
    QRInstallExceptionTranslator(false);
    startup.arguments.clear();
}

HWND QRGetMarkerWindow() noexcept
{
    return Instance().marker;
}

void QRSetInstanceTimes(const TQRInstanceTimes& times) noexcept
{
    // Call this before QRPlatformStart, where OpenChannel passes the times on to the channel.
    Instance().times = times;
}

void QRDeliverHandOver(const std::vector<std::string>& paths)
{
    HWND marker = Instance().marker;
    if (!IsWindow(marker))
        return;
    // Sent even when the list of paths is empty, ahead of any file.
    SendMessage(marker, WM_APP, 0, 0);
    for (const std::string& path : paths) {
        TQRHeapString native;
        if (QRPathFromSystem(path.c_str(), native) != kQRNoError || native.GetByteLength() > kQRHandOverPathLimit)
            continue;
        // A fresh zero-filled buffer for each path, so nothing of a longer earlier path trails a
        // shorter one. kQRHandOverPathLimit has to stay below kHandOverBuffer for the copy to fit
        // with a closing zero.
        char buffer[kHandOverBuffer] = {};
        std::memcpy(buffer, native.Buffer(), size_t(native.GetByteLength()));
        COPYDATASTRUCT data = {kHandOverCode, kHandOverBuffer, buffer};
        SendMessage(marker, WM_COPYDATA, 0, LPARAM(&data));
        // Handling the message may have destroyed the marker; the remaining paths are then
        // dropped.
        if (!IsWindow(marker))
            return;
    }
}
