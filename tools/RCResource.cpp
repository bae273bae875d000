/*
 * Gives resources their sort order, equality and display text, and collects messages as finished
 * lines of text. Both kinds of error raise the count behind HasErrors, while a warning only adds
 * its line, so a run that gave warnings alone has no errors.
 */
#include "RCResource.h"
#include "RCText.h"

bool RCResourceOrder(const TRCResource& a, const TRCResource& b) noexcept
{
    // Unsigned comparison puts a type code with its top bit set after the others, not before them.
    if (a.type != b.type)
        return uint32(a.type) < uint32(b.type);
    return a.id < b.id;
}

bool RCSameResource(const TRCResource& a, const TRCResource& b) noexcept
{
    return a.type == b.type && a.id == b.id && a.attributes == b.attributes && a.named == b.named &&
           a.name == b.name && a.bytes == b.bytes;
}

std::string RCDescribe(const TRCResource& resource)
{
    return RCTypeText(resource.type) + " " + std::to_string(resource.id);
}

void TRCDiagnostics::Error(const std::string& file, int32 line, const std::string& message)
{
    fMessages.push_back(file + ":" + std::to_string(line) + ": error: " + message);
    ++fErrorCount;
}

void TRCDiagnostics::Warning(const std::string& file, int32 line, const std::string& message)
{
    fMessages.push_back(file + ":" + std::to_string(line) + ": warning: " + message);
}

void TRCDiagnostics::Error(const std::string& message)
{
    fMessages.push_back("error: " + message);
    ++fErrorCount;
}
