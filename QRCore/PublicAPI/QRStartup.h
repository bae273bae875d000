// Start-up: the processor flags, the fault translator, the single-instance decision, the file
// paths of the command line, and the hand-over of those paths to a running instance.
#pragma once

#include "QRArray.h"
#include "QRFile.h"
#include "QRString.h"

#include <string>
#include <vector>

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
