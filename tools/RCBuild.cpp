// Compiling a folder of sources.
#include "RCCommands.h"
#include "RCSource.h"
#include "RCText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr int64 kMaxDataLength = 0xFFFFFF;  // 24-bit offsets, 0xFFFFFF reserved
constexpr int64 kMaxMapOffset = 32767;      // map offsets are signed 16-bit
constexpr int64 kMapFixedBytes = 30;        // map header and type count
constexpr int64 kTypeEntryBytes = 8;
constexpr int64 kReferenceBytes = 12;
constexpr int64 kBlockLengthBytes = 4;

bool IsSourceFile(const std::filesystem::path& path)
{
    std::string name = path.filename().string();
    return name.size() > kRCSourceExtensionLength && name[0] != '.' &&
           name.compare(name.size() - kRCSourceExtensionLength, kRCSourceExtensionLength, kRCSourceExtension) == 0;
}

} // namespace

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
        dataLength += kBlockLengthBytes + int64(resource.bytes.size());
        if (dataLength > kMaxDataLength && !dataReported) {
            diagnostics.Error(resource.file, resource.line,
                              "with " + RCDescribe(resource) + " the data area passes 16777215 bytes");
            dataReported = true;
        }
        if (kMapFixedBytes + kTypeEntryBytes * types + kReferenceBytes * int64(i + 1) > kMaxMapOffset &&
            !mapReported) {
            diagnostics.Error(resource.file, resource.line,
                              "with " + RCDescribe(resource) + " the map's type and reference lists pass 32767 bytes");
            mapReported = true;
        }
        if (resource.named) {
            if (nameOffset > kMaxMapOffset && !namesReported) {
                diagnostics.Error(resource.file, resource.line, "the name of " + RCDescribe(resource) +
                                                                    " lies beyond 32767 bytes into the name list");
                namesReported = true;
            }
            nameOffset += 1 + int64(resource.name.size());
        }
    }
}

bool RCCompileFolder(const std::string& folder, TRCDiagnostics& diagnostics, std::vector<TRCSourceResource>& resources)
{
    std::error_code failure;
    if (!std::filesystem::is_directory(folder, failure)) {
        diagnostics.Error(folder + ": not a folder");
        return false;
    }
    std::vector<std::filesystem::path> files;
    std::filesystem::recursive_directory_iterator walk(folder, failure), end;
    for (; !failure && walk != end; walk.increment(failure))
        if (walk->is_regular_file(failure) && IsSourceFile(walk->path()))
            files.push_back(walk->path());
    if (failure) {
        diagnostics.Error(folder + ": cannot list the folder: " + failure.message());
        return false;
    }
    std::sort(files.begin(), files.end());
    resources.clear();
    for (const std::filesystem::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) {
            diagnostics.Error(path.string() + ": cannot read the file");
            continue;
        }
        RCParseSource(path.string(), text.str(), diagnostics, resources);
    }
    std::stable_sort(resources.begin(), resources.end(), RCResourceOrder);
    RCCheckLimits(resources, diagnostics);
    return !diagnostics.HasErrors();
}
