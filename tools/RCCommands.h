// The commands of the resource compiler.
//   build SRC_DIR OUT_FILE   compile every source of a folder into a resource file
//   list FILE                one line per resource: type, id, attributes, size, digest, name
//   unpack FILE DIR          write sources that build back the same resources
#pragma once

#include "RCResource.h"

#include <ostream>
#include <string>
#include <vector>

// The command line without the program's name; the listing goes to out, messages to err.
// Answers the exit status.
int RCMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The resources of every source under the folder, checked against the format's limits and
// sorted in the listing's order.
bool RCCompileFolder(const std::string& folder, TRCDiagnostics& diagnostics, std::vector<TRCSourceResource>& resources);
// Refuses duplicate type and id pairs and what the file format cannot hold; resources must
// be sorted.
void RCCheckLimits(const std::vector<TRCSourceResource>& resources, TRCDiagnostics& diagnostics);

// One listing line (without line end).
std::string RCListLine(const TRCResource& resource);

// A source text that builds back the resource: the first form of its type that rebuilds the
// same bytes, hex otherwise.
std::string RCUnpackSource(const TRCResource& resource);
// The file name unpack gives the resource's source.
std::string RCUnpackFileName(const TRCResource& resource);
