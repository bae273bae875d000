/*
 * Answers where the application, its settings and the user's documents live. The last two are
 * worked out from HOME, XDG_CONFIG_HOME and user-dirs.dirs as UTF-8 in std::string, and
 * QRGetSpecialFolder converts the result to the native encoding at the end. For documents the
 * entry in user-dirs.dirs comes first, then an existing Documents folder under the home folder,
 * then the home folder itself. An unknown kind, a missing HOME or a failed conversion gives an
 * empty string.
 */
#include "QRCodePage.h"
#include "QRFile.h"
#include "QRString.h"
#include "QRSystemServices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// Anything in user-dirs.dirs beyond this size is ignored.
constexpr size_t kMaxUserDirsSize = 65536;
constexpr char kDocumentsKey[] = "XDG_DOCUMENTS_DIR=";
constexpr char kHomeVariable[] = "$HOME";

// Without trailing separators; the root stays "/".
std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string Join(const std::string& folder, const char* name)
{
    // The root is itself the separator: "/" and "Documents" give "/Documents" and not
    // "//Documents".
    return (folder == "/" ? std::string() : folder) + "/" + name;
}

// An absolute path from the environment, or empty.
std::string AbsoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    // A relative value counts as unset, since its meaning would change with the current folder.
    return value && value[0] == '/' ? WithoutTrailingSeparators(value) : std::string();
}

bool IsFolder(const std::string& path)
{
    struct stat info = {};
    // stat follows links, so a link to a folder counts as one.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ConfigFolder(const std::string& home)
{
    std::string config = AbsoluteVariable("XDG_CONFIG_HOME");
    return config.empty() ? Join(home, ".config") : config;
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs: "$HOME/..." or an absolute path, quoted,
// with backslash escapes. Empty when it is missing or of another form.
std::string UserDirsDocuments(const std::string& home, const std::string& config)
{
    std::FILE* file = std::fopen(Join(config, "user-dirs.dirs").c_str(), "re");
    if (!file)
        return {};
    std::string text(kMaxUserDirsSize, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);

    std::string found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        size_t first = line.find_first_not_of(" \t");
        // The key includes its '=', so blanks are accepted before the name but not between the
        // two.
        if (first == std::string::npos || line.compare(first, sizeof kDocumentsKey - 1, kDocumentsKey) != 0)
            continue;
        size_t at = first + sizeof kDocumentsKey - 1;
        if (at >= line.size() || line[at] != '"')
            continue;
        std::string value;
        for (++at; at < line.size() && line[at] != '"'; ++at) {
            // The escaped character is stored without its backslash, so an escaped quote does not
            // end the value. A backslash at the end of the line is kept.
            if (line[at] == '\\' && at + 1 < line.size())
                ++at;
            value += line[at];
        }
        // The last assignment wins, as when the file is read by a shell.
        found = value;
    }
    if (found.compare(0, sizeof kHomeVariable - 1, kHomeVariable) == 0) {
        std::string rest = found.substr(sizeof kHomeVariable - 1);
        // "$HOME/Docs" becomes the home folder plus "/Docs" and "$HOME" alone the home folder, but
        // "$HOMEX" names another variable and is refused.
        if (!rest.empty() && rest[0] != '/')
            return {};
        return WithoutTrailingSeparators(home + rest);
    }
    return found.empty() || found[0] != '/' ? std::string() : WithoutTrailingSeparators(found);
}

std::string DocumentsFolder(const std::string& home)
{
    std::string documents = UserDirsDocuments(home, ConfigFolder(home));
    if (!documents.empty())
        return documents;
    documents = Join(home, "Documents");
    // Only this fallback is checked for existence; an entry from user-dirs.dirs is returned as it
    // stands.
    return IsFolder(documents) ? documents : home;
}

// A cut path would name another folder: one that does not fit is not given at all.
void AssignWhole(const TQRString& path, TQRString& out)
{
    if (out.IsGrowable() || path.GetByteLength() <= out.GetCapacity())
        out.Assign(path);
}

} // namespace

void QRGetSpecialFolder(int32 kind, TQRString& out)
{
    // Emptied first, so the early returns below and a path that AssignWhole refuses leave an empty
    // answer.
    out.AssignBytes(nullptr, 0);
    if (kind == kQRFolderApplication) {
        TQRHeapString path;
        if (QRGetApplicationPath(path) == kQRNoError)
            AssignWhole(path, out);
        return;
    }
    std::string home = AbsoluteVariable("HOME");
    std::string folder;
    if (home.empty())
        return;
    if (kind == kQRFolderApplicationData)
        folder = ConfigFolder(home);
    else if (kind == kQRFolderDocuments)
        folder = DocumentsFolder(home);
    TQRHeapString native;
    if (!folder.empty() && QRUTF8ToNative(folder.c_str(), int32(folder.size()), native))
        AssignWhole(native, out);
}
