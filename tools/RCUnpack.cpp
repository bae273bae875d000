// Listing a resource file and writing it back as sources.
#include "RCCommands.h"
#include "RCImages.h"
#include "RCSha256.h"
#include "RCSource.h"
#include "RCText.h"

#include <cstdio>

namespace {

// The body of the resource in the form, or false when its bytes do not fit the form.
bool Render(const TRCResource& resource, TRCForm form, std::string& body)
{
    // Hex is the one form that takes any bytes; the others may refuse and leave body incomplete.
    switch (form) {
    case TRCForm::kStrings:
        return RCRenderStrings(resource.bytes, body);
    case TRCForm::kFields:
        return RCRenderFields(resource.type, resource.bytes, body);
    case TRCForm::kTagged:
        return RCRenderTagged(resource.bytes, body);
    case TRCForm::kHex:
        body = RCRenderHex(resource.bytes);
        return true;
    case TRCForm::kImage:
        return RCRenderImage(resource.type, resource.bytes, body);
    case TRCForm::kCursor:
        return RCRenderCursor(resource.bytes, body);
    case TRCForm::kMenu:
        return RCRenderMenu(resource.type, resource.id, resource.bytes, body);
    }
    return false;
}

std::string Source(const TRCResource& resource, TRCForm form, const std::string& body)
{
    return RCHeaderLine(resource, form) + "\n" + body;
}

// The source builds exactly this resource again.
bool Rebuilds(const TRCResource& resource, const std::string& source)
{
    // Diagnostics of its own keep the errors of a failed trial out of the user's output.
    TRCDiagnostics diagnostics;
    std::vector<TRCSourceResource> rebuilt;
    RCParseSource("unpacked", source, diagnostics, rebuilt);
    // The size is tested before rebuilt[0] is used; a body read as two resources fails too.
    return !diagnostics.HasErrors() && rebuilt.size() == 1 && RCSameResource(rebuilt[0], resource);
}

} // namespace

// An unnamed resource ends in a bare -, while one named - shows it in quotes, so the two stay
// apart.
std::string RCListLine(const TRCResource& resource)
{
    char attributes[8];
    std::snprintf(attributes, sizeof attributes, "0x%02X", resource.attributes);
    return RCDescribe(resource) + " " + attributes +
           " " + std::to_string(resource.bytes.size()) + " " +
           TRCSha256::HexDigest(resource.bytes.data(), resource.bytes.size()) + " " +
           (resource.named ? RCQuoteForList(resource.name, '"') : "-");
}

// Uses the type's default form only if it renders and the source, parsed again, gives the same
// resource. So a body that reads well but loses a byte is replaced by hex.
std::string RCUnpackSource(const TRCResource& resource)
{
    TRCForm form = RCDefaultForm(resource.type);
    std::string body;
    if (form != TRCForm::kHex && Render(resource, form, body)) {
        std::string source = Source(resource, form, body);
        if (Rebuilds(resource, source))
            return source;
    }
    // Cannot fail, and replaces whatever the refused form left in body.
    Render(resource, TRCForm::kHex, body);
    return Source(resource, TRCForm::kHex, body);
}

// Joins type and ID: 'STR#' 128 gives STR#_128.dsrc, and 'snd ' 5 gives snd%20_5.dsrc.
std::string RCUnpackFileName(const TRCResource& resource)
{
    std::string name;
    for (char c : RCCodeBytes(resource.type)) {
        uint8 b = uint8(c);
        // '%' and '_' are not in the set and get escaped, so different types cannot give the same
        // spelling.
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || c == '#' || c == '-') {
            name += c;
        } else {
            // Three characters and the closing zero.
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", b);
            name += escape;
        }
    }
    return name + "_" + std::to_string(resource.id) + kRCSourceExtension;
}
