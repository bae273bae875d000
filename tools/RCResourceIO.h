// Resource files read and written through the core's own resource-file code, so that every
// file the compiler makes is also a test of that code.
#pragma once

#include "RCResource.h"

#include <string>
#include <vector>

// Every resource of the file in file order (types in type-list order, then references).
bool RCReadResourceFile(const std::string& path, std::vector<TRCResource>& resources, std::string& error);

// A new file at path ('.rsr' or '.dta', which gives its type code) holding the resources,
// added in the order given. It is made beside the path, read back and compared with them,
// and only then replaces the file at the path: a failure (or a kill) leaves that file as it
// was, and a read-only one is refused.
bool RCWriteResourceFile(const std::string& path, const std::vector<TRCResource>& resources, std::string& error);

// The file type a path's extension gives, or 0.
TQRFourCC RCFileTypeForPath(const std::string& path);

// A short text for a code of the core, with the code.
std::string RCCodeText(int32 code);
