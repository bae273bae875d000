// Source files of the resource compiler. A file holds resources, each a header line
//     resource 'TYPE' ID [name "NAME"] [preload] [protected] [purgeable] [attributes N] [FORM]
// followed by its body in the form named (strings, fields, hex or tagged; the type's default
// form when none is named). A body runs to the next header line, but a tagged body runs to
// the end of the file. Blank lines and lines starting with '#' stand anywhere; 'define' lines
// of the fields form may also stand between resources.
#pragma once

#include "RCForms.h"
#include "RCResource.h"

#include <string>
#include <vector>

constexpr size_t kRCSourceExtensionLength = 5;
constexpr const char* kRCSourceExtension = ".dsrc";

// Appends the resources of one source file; faults are reported with their line.
void RCParseSource(const std::string& file, const std::string& text, TRCDiagnostics& diagnostics,
                   std::vector<TRCSourceResource>& resources);

// The header line that declares the resource with its body in the form (without line end).
std::string RCHeaderLine(const TRCResource& resource, TRCForm form);
