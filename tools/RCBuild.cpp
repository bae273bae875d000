// Compiling a folder of sources.
#include "RCCommands.h"
#include "RCForms.h"
#include "RCSource.h"
#include "RCText.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <iterator>
#include <sys/stat.h>

namespace {

constexpr int64 kMaxDataLength = 0xFFFFFF;  // 24-bit offsets, 0xFFFFFF reserved
constexpr int64 kMaxMapOffset = 32767;      // map offsets are signed 16-bit
constexpr int64 kMapFixedBytes = 30;        // map header and type count
constexpr int64 kTypeEntryBytes = 8;
constexpr int64 kReferenceBytes = 12;
constexpr int64 kBlockLengthBytes = 4;

// The name must be longer than the extension, so a file named by the extension alone does not
// count. Names with a leading dot are left out, and the comparison is case-sensitive.
bool IsSourceFile(const std::filesystem::path& path)
{
    std::string name = path.filename().string();
    return name.size() > kRCSourceExtensionLength && name[0] != '.' &&
           name.compare(name.size() - kRCSourceExtensionLength, kRCSourceExtensionLength, kRCSourceExtension) == 0;
}

// The source files under a folder, in no particular order; links to files count, links to
// folders are not followed. A walk of our own: the library's folder iterator ends the program
// when an allocation fails inside it.
bool FindSources(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files, std::error_code& failure)
{
    // Closes the folder on each way out, the early return after a failed subfolder included.
    // During the walk one folder stays open for each level of depth.
    struct TCloser {
        void operator()(DIR* dir) const noexcept { ::closedir(dir); }
    };
    std::unique_ptr<DIR, TCloser> listing(::opendir(folder.c_str()));
    if (!listing) {
        failure.assign(errno, std::generic_category());
        return false;
    }
    // readdir answers null both at the end and on failure, and only errno tells them apart. It
    // must be zero before each call, hence the second reset at the foot of the loop, after calls
    // that may have set it.
    errno = 0;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::filesystem::path path = folder / name;
        struct stat target, link;
        // lstat sees the link itself, so a link to a folder is not entered and a link cycle cannot
        // trap the walk. stat then follows the link, and S_ISREG lets only files through.
        if (::lstat(path.c_str(), &link) == 0 && S_ISDIR(link.st_mode)) {
            if (!FindSources(path, files, failure))
                return false;
        } else if (::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode) && IsSourceFile(path)) {
            files.push_back(path);
        }
        errno = 0;
    }
    if (errno != 0) {
        failure.assign(errno, std::generic_category());
        return false;
    }
    return true;
}

} // namespace

// Makes one pass with running sums and reports each limit once, at the first resource that passes
// it. Sorting matters because duplicates and changes of type are found by looking at the neighbour
// before.
void RCCheckLimits(const std::vector<TRCSourceResource>& resources, TRCDiagnostics& diagnostics)
{
    int64 dataLength = 0, types = 0, nameOffset = 0;
    bool dataReported = false, mapReported = false, namesReported = false;
    for (size_t i = 0; i < resources.size(); ++i) {
        const TRCSourceResource& resource = resources[i];
        if (i > 0 && resources[i - 1].type == resource.type && resources[i - 1].id == resource.id) {
            const TRCSourceResource& first = resources[i - 1];
            diagnostics.Error(resource.file, resource.line,
                              RCDescribe(resource) + " is declared twice; first at " + first.file + ":" +
                                  std::to_string(first.line));
            continue;
        }
        if (i == 0 || resources[i - 1].type != resource.type)
            ++types;
        // Each resource takes four bytes for its length besides its data, so 10 bytes of data
        // count as 14.
        dataLength += kBlockLengthBytes + int64(resource.bytes.size());
        if (dataLength > kMaxDataLength && !dataReported) {
            diagnostics.Error(resource.file, resource.line,
                              "with " + RCDescribe(resource) + " the data area passes 16777215 bytes");
            dataReported = true;
        }
        // With a single type, 2727 resources give 30 + 8 + 32724 = 32762 bytes and fit; one more
        // gives 32774 and is reported.
        if (kMapFixedBytes + kTypeEntryBytes * types + kReferenceBytes * int64(i + 1) > kMaxMapOffset &&
            !mapReported) {
            diagnostics.Error(resource.file, resource.line,
                              "with " + RCDescribe(resource) + " the map's type and reference lists pass 32767 bytes");
            mapReported = true;
        }
        if (resource.named) {
            // The limit applies to where a name starts, so the test comes before the name's own
            // length is added. The last name may run past 32767 as long as it begins within it.
            if (nameOffset > kMaxMapOffset && !namesReported) {
                diagnostics.Error(resource.file, resource.line, "the name of " + RCDescribe(resource) +
                                                                    " lies beyond 32767 bytes into the name list");
                namesReported = true;
            }
            nameOffset += 1 + int64(resource.name.size());
        }
    }
}

// Errors in one source do not stop the others from being read, so one run can report several. On
// false, resources may hold only part of the folder.
bool RCCompileFolder(const std::string& folder, TRCDiagnostics& diagnostics, std::vector<TRCSourceResource>& resources)
{
    std::error_code failure;
    if (!std::filesystem::is_directory(folder, failure)) {
        diagnostics.Error(folder + (std::filesystem::exists(folder, failure) ? ": not a folder" : ": not found"));
        return false;
    }
    std::vector<std::filesystem::path> files;
    if (!FindSources(folder, files, failure)) {
        diagnostics.Error(folder + ": cannot list the folder: " + failure.message());
        return false;
    }
    // readdir promises no order. Sorting by path makes the order of the messages the same on each
    // run, and the stable sort below keeps it among equal resources, so "first at" names the
    // earlier path.
    std::sort(files.begin(), files.end());
    resources.clear();
    for (const std::filesystem::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        // Through an iterator: a stream's own copy would swallow a failed allocation.
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Reading through the iterators does not put the stream into a failed state at the end, so
        // an empty file passes. A file that did not open is reported here and the loop goes on.
        if (!in) {
            diagnostics.Error(path.string() + ": cannot read the file");
            continue;
        }
        RCParseSource(path.string(), text, diagnostics, resources);
    }
    // Must come before RCCheckLimits, which compares neighbours only.
    std::stable_sort(resources.begin(), resources.end(), RCResourceOrder);
    RCCheckLimits(resources, diagnostics);
    RCCheckMenus(resources, diagnostics);
    RCCheckFileNames(resources, diagnostics);
    return !diagnostics.HasErrors();
}
