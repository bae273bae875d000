// One resource as the compiler sees it, and the messages it gives about sources.
#pragma once

#include "QRTypes.h"

#include <string>
#include <vector>

// The type of the program's data file; the other codes and attribute bits are the core's.
constexpr TQRFourCC kRCTypeDataFile = 'dta ';

struct TRCResource {
    TQRFourCC type = 0;
    int16 id = 0;
    uint8 attributes = 0;
    // A name is stored (possibly empty); unnamed resources have none.
    bool named = false;
    std::string name;  // Windows-1252 bytes, never translated
    std::vector<uint8> bytes;
};

// The order of the listing and of the file the compiler writes: type as an unsigned 32-bit
// number, then id as a signed 16-bit number.
bool RCResourceOrder(const TRCResource& a, const TRCResource& b) noexcept;

// Type, id, attributes, name and bytes all equal.
bool RCSameResource(const TRCResource& a, const TRCResource& b) noexcept;

// Type and id as messages and the listing show them: 'STR#' 128.
std::string RCDescribe(const TRCResource& resource);

// Where a resource of the sources was declared.
struct TRCSourceResource : TRCResource {
    std::string file;
    int32 line = 0;
};

class TRCDiagnostics {
public:
    void Error(const std::string& file, int32 line, const std::string& message);
    void Warning(const std::string& file, int32 line, const std::string& message);
    void Error(const std::string& message);

    bool HasErrors() const noexcept { return fErrorCount > 0; }
    // Every message in the order given, one a line.
    const std::vector<std::string>& GetMessages() const noexcept { return fMessages; }

private:
    std::vector<std::string> fMessages;
    int32 fErrorCount = 0;
};
