// Part trees ('Wind', 'Dlog', 'Node'): one 'PCls' record, checked as the framework's part stream
// will read it. Every tree is checked for the header order of each 'PCls' block (ClsN, PExt,
// RClN, the part's record), the classes it names (each must be registered) and the 'CInN'
// rule; it is then read through the framework's registry, must keep no field unread (but in
// parts that a substitute made), and is stored as the framework writes it.
#pragma once

#include "RCForms.h"

#include <functional>
#include <string>
#include <vector>

// The text as the tagged form converted it (CR LF line ends, comments on lines of their own);
// lineOf gives the source line of an offset in it. Comments are left out of what is stored,
// and 'PIDT' and 'WinL' values written as four-character codes ('VerT') are stored in
// decimal.
bool RCCompilePartTree(const TRCBody& body, const std::string& text, const std::function<int32(size_t)>& lineOf,
                       TRCDiagnostics& diagnostics, std::vector<uint8>& bytes);
