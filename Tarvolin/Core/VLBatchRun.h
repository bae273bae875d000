// What the batch tools share: the filter that picks the files they visit, the files of a folder
// tree in the order they are worked through, and the account of a run. The tools run over a
// user's whole folders, so they never change an input they were not asked to, write only where
// they were told to, and name every file they left alone.
#pragma once

#include "QRException.h"
#include "QRFile.h"
#include "QRFileTypeList.h"
#include "QRString.h"

#include <functional>
#include <vector>

// The global file-type list's entry for the files the tools visit.
constexpr TQRFourCC kVLTypeBatchFiles = 'Rsrc';

// Why a file, or one record in it, was left as it was. Each reason comes with a code.
enum class TVLSkipReason {
    kOutsideFolder,     // reached by a path that leaves the walked folder
    kOpenAsDocument,    // a document has it open; writing behind it would be lost or undone
    kNotOpened,         // not a resource file, damaged, or not permitted
    kNotWritten,        // the write failed; the file is as it was
    kNoOutput,          // the output file, or its folder, could not be made
    kShortRecord,       // a component record shorter than its layout
    kProtectedRecord,   // a component record marked protected
    kUnreadableRecord,  // a component record whose bytes cannot be read
};

struct TVLSkippedFile {
    TQRHeapString path;
    TVLSkipReason reason = TVLSkipReason::kNotOpened;
    int32 code = kQRNoError;
    int16 id = 0;  // of the record, for the record reasons
};

struct TVLBatchResult {
    // Why the run was refused or broken off as a whole; 0 when it ran.
    int32 error = kQRNoError;
    int32 visited = 0;
    std::vector<TQRHeapString> written;
    std::vector<TVLSkippedFile> skipped;
    // Names in the walked tree that the native code page cannot hold, so never visited.
    int32 unreadableNames = 0;

    void Skip(const TQRString& path, TVLSkipReason reason, int32 code, int16 id = 0);
};

// Whether a file is open as a document (an empty test: none is).
using TVLOpenDocumentTest = std::function<bool(TQRFileBase&)>;

// The list's 'Rsrc' entry; without one, the extensions of 'rsr ' and 'dta ' together.
void VLGetBatchFilter(const TQRFileTypeList& types, TQRFileTypeEntry& filter);

// "<reason> <id>: <path> <code>", the id for record reasons only; the code in signed decimal.
void VLDescribeSkip(const TVLSkippedFile& skip, TQRString& out);

// The canonical path of an existing folder, ending with the separator; 0x8001002B without one.
int32 VLCanonicalFolder(const TQRString& folder, TQRHeapString& out);
// The path starts with the folder's, separator included: it is the folder or lies inside it.
bool VLIsInFolder(const TQRString& path, const TQRString& folder) noexcept;

// Walks a canonical folder and gives its files that pass the filter, each once, in byte order.
// A path that leaves the folder is named in the result and not given.
void VLCollectBatchFiles(const TQRString& folder, const TQRFileTypeEntry& filter,
                         std::vector<TQRHeapString>& files, TVLBatchResult& result);

// A file object on a path.
TQRCountedPtr<TQRFileBase> VLFileAt(const TQRString& path);
