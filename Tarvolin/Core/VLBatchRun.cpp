/*
 * Gathers the files of a folder tree for a batch run and keeps the account of those left alone. A
 * run first makes its folder canonical, then walks it with the filter's extensions. The visited
 * paths are sorted, stripped of duplicates and split into files to work on and skips recorded in
 * the result. The closing separator that the canonical form guarantees is what makes the later
 * prefix test reliable.
 */
#include "VLBatchRun.h"

#include "QRFolderIterator.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr TQRFourCC kTypeResourceFile = 'rsr ';
constexpr TQRFourCC kTypeDataFile = 'dta ';

const char* ReasonText(TVLSkipReason reason) noexcept
{
    switch (reason) {
    case TVLSkipReason::kOutsideFolder:
        return "Outside the chosen folder";
    case TVLSkipReason::kOpenAsDocument:
        return "Open as a document";
    case TVLSkipReason::kNotOpened:
        return "Could not open";
    case TVLSkipReason::kNotWritten:
        return "Could not write";
    case TVLSkipReason::kNoOutput:
        return "Could not create";
    case TVLSkipReason::kShortRecord:
        return "Short component record";
    case TVLSkipReason::kProtectedRecord:
        return "Protected component record";
    case TVLSkipReason::kUnreadableRecord:
        return "Unreadable component record";
    }
    return "";
}

// Decides whether an id is printed, so a new reason about a single record must be added here too.
// A record whose entry could not be fetched is skipped without an id and shows as 0.
bool IsRecordReason(TVLSkipReason reason) noexcept
{
    return reason == TVLSkipReason::kShortRecord || reason == TVLSkipReason::kProtectedRecord ||
           reason == TVLSkipReason::kUnreadableRecord;
}

// Remembers the path of every file the walk visits.
class TCollector final : public TQRFolderWalker {
public:
    TCollector(const TQRString& folder, const TQRArray<int32>& filter, std::vector<TQRHeapString>& files)
        : TQRFolderWalker(folder, &filter), fFiles(files)
    {
    }
    void Visit(TQRFileBase& file) override { fFiles.emplace_back(file.GetPathText()); }

private:
    // The caller's vector, which must outlive the walk.
    std::vector<TQRHeapString>& fFiles;
};

} // namespace

void TVLBatchResult::Skip(const TQRString& path, TVLSkipReason reason, int32 code, int16 id)
{
    TVLSkippedFile& skip = skipped.emplace_back();
    skip.path.Assign(path);
    skip.reason = reason;
    skip.code = code;
    skip.id = id;
}

void VLGetBatchFilter(const TQRFileTypeList& types, TQRFileTypeEntry& filter)
{
    if (const TQRFileTypeEntry* entry = types.FindByType(kVLTypeBatchFiles)) {
        filter = *entry;
        return;
    }
    // Clears whatever the caller's entry held, since the extensions below are appended. A type
    // missing from the list adds nothing.
    filter = TQRFileTypeEntry();
    filter.SetType(kVLTypeBatchFiles);
    for (TQRFourCC type : {kTypeResourceFile, kTypeDataFile})
        if (const TQRFileTypeEntry* entry = types.FindByType(type))
            for (uint32 i = 0; i < entry->extensions.GetCount(); ++i)
                filter.AddExtension(entry->extensions[i]);
}

// A short record 128 in a/b.rsr with code -5 gives "Short component record 128: a/b.rsr -5".
void VLDescribeSkip(const TVLSkippedFile& skip, TQRString& out)
{
    out.AssignCString(ReasonText(skip.reason));
    TQRString15 number;
    if (IsRecordReason(skip.reason)) {
        number.AssignNumber(skip.id);
        out.AppendChar(' ');
        out.Append(number);
    }
    out.AppendBytes(": ", 2);
    out.Append(skip.path);
    number.AssignNumber(skip.code);
    out.AppendChar(' ');
    out.Append(number);
}

int32 VLCanonicalFolder(const TQRString& folder, TQRHeapString& out)
{
    if (QRResolveShortcut(folder, out) != 0)
        return kQRErrNotFound;
    TQRCountedPtr<TQRFileBase> probe = VLFileAt(out);
    TQRFileInfo info;
    // A path that leads to a plain file is refused just like a missing one.
    if (probe->ReadInfo(info) != kQRNoError || !info.folder)
        return kQRErrNotFound;
    if (out.CharAt(out.GetCharCount() - 1) != kQRPathSeparator)
        out.AppendChar(kQRPathSeparator);
    return kQRNoError;
}

// Compares bytes, so case matters. With the folder "/a/b/", "/a/b/x" matches but "/a/bc/x" does
// not; without the final separator both would.
bool VLIsInFolder(const TQRString& path, const TQRString& folder) noexcept
{
    const int32 n = folder.GetByteLength();
    return path.GetByteLength() >= n && std::memcmp(path.Buffer(), folder.Buffer(), size_t(n)) == 0;
}

void VLCollectBatchFiles(const TQRString& folder, const TQRFileTypeEntry& filter,
                         std::vector<TQRHeapString>& files, TVLBatchResult& result)
{
    std::vector<TQRHeapString> visited;
    TCollector collector(folder, filter.extensions, visited);
    collector.Walk();
    result.unreadableNames += collector.GetSkippedCount();
    // A file reached twice (through a link inside the tree) is worked on once.
    std::sort(visited.begin(), visited.end(),
              [](const TQRHeapString& a, const TQRHeapString& b) { return a.Compare(b) < 0; });
    // Only neighbouring equals are removed, which is why the sort comes first: b, a, b becomes a,
    // b, b and then a, b.
    visited.erase(std::unique(visited.begin(), visited.end(),
                              [](const TQRHeapString& a, const TQRHeapString& b) { return a.Equals(b); }),
                  visited.end());
    for (TQRHeapString& path : visited) {
        if (VLIsInFolder(path, folder))
            files.push_back(std::move(path));
        else
            result.Skip(path, TVLSkipReason::kOutsideFolder, kQRErrAccessDenied);
    }
}

TQRCountedPtr<TQRFileBase> VLFileAt(const TQRString& path)
{
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    // A trailing separator marks the path as a folder's.
    file->SetPath(path, path.CharAt(path.GetCharCount() - 1) == kQRPathSeparator);
    return file;
}
