// Incremental localizer: carries a translation forward to a new English release. For every
// resource file of the old English tree that has both a new English and an old localized
// counterpart (same path relative to its folder), it writes a new localized file into the
// output tree: unchanged resources keep their translation, changed and new ones take the new
// English bytes and are listed for translation, and component records are merged field by field.
// What it decided goes to "report.txt" in the output folder.
#pragma once

#include "VLBatchRun.h"

constexpr const char* kVLLocalizerReportName = "report.txt";

// The output folder may neither be nor contain nor lie inside an input folder: such a choice is
// refused (0x80010032) with nothing written. The inputs are only read; an output that is open
// as a document, or leads out of the output folder, is not written. Answers result.error.
int32 VLLocalizeIncrementally(const TQRString& oldEnglish, const TQRString& newEnglish,
                              const TQRString& oldLocalized, const TQRString& output,
                              const TQRFileTypeEntry& filter, TVLBatchResult& result,
                              const TVLOpenDocumentTest& isOpenDocument = {});
