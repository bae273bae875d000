// Start-up: the processor flags, the fault translator, the single-instance decision, the file
// paths of the command line, and the hand-over of those paths to a running instance.
#pragma once

#include "QRArray.h"
#include "QRFile.h"
#include "QRInstanceChannel.h"
#include "QRShimTypes.h"
#include "QRString.h"

#include <string>
#include <vector>

// The start-up record, on the entry's stack for the whole run.
struct TQRStartup {
    // The command line's arguments as the system gives them (UTF-8), without the program.
    std::vector<std::string> arguments;
    // The hidden window by which this run receives a later instance's files.
    QRShim::HWND markerWindow = nullptr;
    // A later instance could not hand its files over.
    bool handOverFailed = false;
};

// The framework's main run, which the entry hands over to; it answers the run's exit status.
using TQRApplicationMainRun = int (*)();

// The entry: the back end that TARVOLIN_PLATFORM names, the start-up, the run, the shut-down.
// Answers the run's status after a run (0 after a quit, 1 after a failed start), -1 after a
// hand-over, and 1 when the back end cannot start or the hand-over could not be delivered.
int WinMain(int argc, char** argv, TQRApplicationMainRun applicationMainRun);
// True when this process is to run the application; false for a later instance, which has
// handed its files over by then (or failed to: handOverFailed). A later instance that reaches
// no running one in time, and so sent nothing, runs the application itself.
bool QRPlatformStart(TQRStartup& startup);
// Destroys the marker window, then closes the channel: the socket goes, then the lock.
void QRPlatformShutdown(TQRStartup& startup);
// Puts the fault handlers back and lets the arguments go.
void QRPlatformFinish(TQRStartup& startup);
// The marker window while it exists: the clipboard's window too.
QRShim::HWND QRGetMarkerWindow() noexcept;
// For tests: how long the channel waits.
void QRSetInstanceTimes(const TQRInstanceTimes& times) noexcept;
// Hands a later instance's paths (UTF-8) to the marker window: WM_APP, then one WM_COPYDATA
// per path in the native code page. A path that does not convert or fit is dropped.
void QRDeliverHandOver(const std::vector<std::string>& paths);

// The longest path, in native bytes, that the hand-over's 260-byte buffer holds with its zero.
constexpr int32 kQRHandOverPathLimit = 259;

// True when the path names something as it is, or when a '*' or '?' in its last component
// matches an entry of its folder: out is then the path with the first match, in byte order,
// as its last component. False leaves out untouched.
bool QRLongFileName(const TQRString& path, TQRString& out);

// The command line's arguments (the system's UTF-8, without the program's own path) as file
// objects with full paths, in order. An argument that the native code page cannot hold is
// left out with a message on standard error; an empty one stands for the current folder.
void QRCollectStartupFiles(const std::vector<std::string>& arguments, TQRPtrArray<TQRFileBase>& files);

// The files' full paths as the channel carries them (UTF-8). A path longer than the hand-over
// buffer holds is left out with a message on standard error, never cut.
std::vector<std::string> QRHandOverPaths(TQRPtrArray<TQRFileBase>& files);
