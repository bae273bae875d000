// Component re-save: stamps the current interface version into every component record of the
// resource files in a folder tree.
#pragma once

#include "VLBatchRun.h"

// The interface version a re-saved component record carries.
constexpr int32 kVLComponentInterfaceVersion = 102;

// Rewrites only the version word of each record, so every other byte stays; a file is written
// (through a complete new copy) only when a record changed. Records that are short, protected
// or unreadable, files that cannot be opened or written and files open as documents are left
// as they were and named in the result. Answers result.error.
int32 VLResaveComponents(const TQRString& folder, const TQRFileTypeEntry& filter, TVLBatchResult& result,
                         const TVLOpenDocumentTest& isOpenDocument = {});
