/*
 * Describes the file system that holds a path, on Linux. The path is first turned into its system
 * form; statvfs then supplies the sizes and the read-only flag, and the canonical path is matched
 * against /proc/self/mountinfo to find the mount point and file system type. The remaining flags
 * follow from that type's name alone.
 */
#include "QRVolume.h"

#include "QRException.h"
#include "QRFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sys/statvfs.h>

namespace {

// Mount points in mountinfo write a space, tab, newline and backslash as octal escapes.
void Unescape(char* text)
{
    // Decoding in place works because the output never gets ahead of the input: four characters
    // shrink to one.
    char* out = text;
    for (char* p = text; *p; ++p) {
        // The first digit stops at 3 so that the value fits a byte: \377 gives 3 * 64 + 7 * 8 + 7
        // = 255, and \040 gives 32, a space. The tests run left to right and stop at the
        // terminator.
        if (p[0] == '\\' && p[1] >= '0' && p[1] <= '3' && p[2] >= '0' && p[2] <= '7' && p[3] >= '0' &&
            p[3] <= '7') {
            *out++ = char((p[1] - '0') * 64 + (p[2] - '0') * 8 + (p[3] - '0'));
            p += 3;
        } else {
            *out++ = *p;
        }
    }
    *out = 0;
}

// The path lies in the folder (both canonical).
bool Contains(const char* folder, const char* path)
{
    size_t n = std::strlen(folder);
    // The root needs its own case: for "/home", path[1] is 'h', which the boundary test below
    // would refuse.
    if (n == 1 && folder[0] == '/')
        return true;
    // The character after the prefix must end a component, or "/mnt/a" would claim "/mnt/ab".
    return std::strncmp(folder, path, n) == 0 && (path[n] == 0 || path[n] == '/');
}

bool IsOneOf(const char* type, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (std::strcmp(type, name) == 0)
            return true;
    }
    return false;
}

// The mount that holds a canonical path: the longest mount point containing it (the later of
// two equal ones, which is mounted over the other).
bool FindMount(const char* path, TQRString& mountPoint, TQRString& type)
{
    FILE* mounts = std::fopen("/proc/self/mountinfo", "re");
    if (!mounts)
        return false;
    char* line = nullptr;
    size_t size = 0;
    int32 best = -1;
    while (::getline(&line, &size, mounts) > 0) {
        // id parent major:minor root mount-point options [optional...] - type source ...
        char* fields[5] = {};
        char* save = nullptr;
        char* field = ::strtok_r(line, " \n", &save);
        // Stops with the sixth token in field, unstored, so the search for "-" begins there and
        // passes however many optional fields there are.
        for (int32 i = 0; field && i < 5; ++i, field = ::strtok_r(nullptr, " \n", &save))
            fields[i] = field;
        while (field && std::strcmp(field, "-") != 0)
            field = ::strtok_r(nullptr, " \n", &save);
        char* fsType = field ? ::strtok_r(nullptr, " \n", &save) : nullptr;
        if (!fields[4] || !fsType)
            continue;
        // Only after the line is split, since a decoded space would cut the mount point in two.
        Unescape(fields[4]);
        int32 length = int32(std::strlen(fields[4]));
        if (Contains(fields[4], path) && length >= best) {
            best = length;
            mountPoint.AssignCString(fields[4]);
            type.AssignCString(fsType);
        }
    }
    std::free(line);
    std::fclose(mounts);
    return best >= 0;
}

} // namespace

int32 TQRVolume::SetFromFile(TQRFileBase& file)
{
    TQRHeapString folder;
    file.GetFolderPath(folder);
    return SetFromPath(folder);
}

int32 TQRVolume::SetFromPath(const TQRString& path)
{
    *this = TQRVolume();
    TQRHeapString system;
    if (QRPathToSystem(path, system) != kQRNoError)
        return kQRErrNotFound;
    struct statvfs figures;
    if (::statvfs(system.Buffer(), &figures) != 0)
        return QRErrnoToCode(errno);
    // The block counts are in units of f_frsize; f_bsize stands in when that is zero.
    uint64 unit = figures.f_frsize ? figures.f_frsize : figures.f_bsize;
    // f_bavail leaves out blocks reserved for privileged users, while f_bfree includes them, so
    // free and used need not add up to the total. With 1000 blocks, 300 free and 250 available,
    // used is 700 and free is 250.
    freeBytes = uint64(figures.f_bavail) * unit;
    totalBytes = uint64(figures.f_blocks) * unit;
    usedBytes = totalBytes - uint64(figures.f_bfree) * unit;
    readOnly = (figures.f_flag & ST_RDONLY) != 0;

    // Symbolic links must be resolved first, because mounts are matched by path prefix. The buffer
    // is malloc'd and is freed below before any return.
    char* canonical = ::realpath(system.Buffer(), nullptr);
    if (!canonical)
        return QRErrnoToCode(errno);
    TQRHeapString mountPoint;
    TQRHeapString type;
    bool found = FindMount(canonical, mountPoint, type);
    std::free(canonical);
    // An unknown mount is no error: the figures stand, and the root and type flags keep their
    // defaults.
    if (!found)
        return kQRNoError;
    remote = IsOneOf(type.Buffer(), {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs"});
    if (IsOneOf(type.Buffer(), {"iso9660", "udf"}))
        cdRom = readOnly = removable = true;
    ramDisk = IsOneOf(type.Buffer(), {"tmpfs", "ramfs"});
    // "/" stays as it is, while "/mnt/usb" becomes "/mnt/usb/".
    if (mountPoint.CharAt(mountPoint.GetCharCount() - 1) != '/')
        mountPoint.AppendChar('/');
    QRPathFromSystem(mountPoint.Buffer(), root);
    return kQRNoError;
}

TQROwnedPtr<TQRVolume> QRNewVolume()
{
    return TQROwnedPtr<TQRVolume>(new TQRVolume);
}
