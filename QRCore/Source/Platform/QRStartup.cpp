#include "QRStartup.h"

#include "QRCountedPtrHelper.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <dirent.h>
#include <sys/stat.h>

namespace {

void Complain(const char* what, const char* path)
{
    std::fprintf(stderr, "Tarvolin: %s: %s\n", what, path);
}

bool ExistsAsGiven(const TQRString& path)
{
    TQRHeapString system;
    struct stat info;
    return QRPathToSystem(path, system) == kQRNoError && lstat(system.Buffer(), &info) == 0;
}

// '*' matches any run of bytes, '?' any one byte; everything else stands for itself.
bool Matches(const char* pattern, const char* name)
{
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '?' || (*pattern && *pattern != '*' && *pattern == *name)) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return !*pattern;
}

// The first entry of the folder, in byte order, that the pattern matches; empty for none.
std::string FirstMatch(const TQRString& folder, const char* pattern)
{
    TQRHeapString system;
    if (QRPathToSystem(folder.IsEmpty() ? TQRHeapString(".") : TQRHeapString(folder), system) != kQRNoError)
        return {};
    DIR* listing = opendir(system.Buffer());
    if (!listing)
        return {};
    std::string best;
    bool found = false;
    while (const dirent* entry = readdir(listing)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        TQRHeapString native;
        if (QRPathFromSystem(entry->d_name, native) != kQRNoError || !Matches(pattern, native.Buffer()))
            continue;
        std::string candidate(native.Buffer(), size_t(native.GetByteLength()));
        if (!found || candidate < best) {
            best = candidate;
            found = true;
        }
    }
    closedir(listing);
    return best;
}

} // namespace

bool QRLongFileName(const TQRString& path, TQRString& out)
{
    if (ExistsAsGiven(path)) {
        out.Assign(path);
        return true;
    }
    int32 cut = path.ReverseFind(kQRPathSeparator, path.GetCharCount() - 1) + 1;
    TQRHeapString folder, leaf;
    folder.AssignBytes(path.Buffer(), cut);
    leaf.AssignBytes(path.Buffer() + cut, path.GetByteLength() - cut);
    if (leaf.Find('*', 0) < 0 && leaf.Find('?', 0) < 0)
        return false;
    std::string match = FirstMatch(folder, leaf.Buffer());
    if (match.empty())
        return false;
    folder.AppendBytes(match.data(), int32(match.size()));
    out.Assign(folder);
    return true;
}

void QRCollectStartupFiles(const std::vector<std::string>& arguments, TQRPtrArray<TQRFileBase>& files)
{
    if (files.GrowthAmount() == 0)
        files.SetGrowByPercent();
    for (const std::string& argument : arguments) {
        TQRCountedPtr<TQRFileBase> file;
        QRNewFile(file);
        if (argument.empty()) {
            std::error_code error;
            TQRHeapString current;
            std::string system = std::filesystem::current_path(error).string();
            if (error || QRPathFromSystem(system.c_str(), current) != kQRNoError) {
                Complain("the current folder cannot be named", system.c_str());
                continue;
            }
            file->SetPath(current, true);
        } else {
            TQRHeapString native;
            if (QRPathFromSystem(argument.c_str(), native) != kQRNoError) {
                Complain("a file name holds characters this system cannot show", argument.c_str());
                continue;
            }
            TQRHeapString resolved;
            if (QRLongFileName(native, resolved))
                native.Assign(resolved);
            file->SetFullPath(native, false);
        }
        files.Append(file);
    }
}

std::vector<std::string> QRHandOverPaths(TQRPtrArray<TQRFileBase>& files)
{
    std::vector<std::string> paths;
    for (uint32 i = 0; i < files.GetCount(); ++i) {
        const TQRString& path = files[i]->GetPathText();
        TQRHeapString system;
        if (QRPathToSystem(path, system) != kQRNoError)
            continue;
        if (path.GetByteLength() > kQRHandOverPathLimit) {
            Complain("the path is too long to hand over", system.Buffer());
            continue;
        }
        paths.emplace_back(system.Buffer(), size_t(system.GetByteLength()));
    }
    return paths;
}
