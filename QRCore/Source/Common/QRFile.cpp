/*
 * Implements file objects over POSIX and Linux calls, converts paths between native text and
 * UTF-8, and finds the running program's own path. A file object holds a path, an access mode and
 * at most one descriptor: the path and mode are set first, Open uses them, and reading, writing,
 * seeking and mapping need the descriptor. Delete, Rename, CopyTo and MoveTo work on paths and
 * close the descriptor before they start. System failures come back as codes derived from errno.
 * Copies are written to a replacement file and committed only when the copying has succeeded.
 */
#include "QRFile.h"

#include "QRCodePage.h"
#include "QRException.h"
#include "QRFileSystem.h"
#include "QRSafeReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A native path as the system names it.
class TSystemPath {
public:
    // Converts once and owns the result, so the pointer from Get lasts as long as this object.
    // IsValid has to be checked before Get is used.
    explicit TSystemPath(const TQRString& path) : fValid(QRPathToSystem(path, fText) == kQRNoError) {}
    bool IsValid() const noexcept { return fValid; }
    const char* Get() const noexcept { return fText.Buffer(); }

private:
    TQRHeapString fText;
    bool fValid;
};

// The code of a failed call on a path that could be named: missing paths stay "not found".
int32 SystemError()
{
    // errno holds only until the next call that changes it, so this must directly follow the
    // failed one.
    return QRErrnoToCode(errno);
}

// The code of a failed read, write, create or delete: the cause when it has a code of its own
// (a full disk, a missing folder, a refusal), else an input or output failure.
int32 IOError()
{
    const int32 code = QRErrnoToCode(errno);
    return code == kQRErrUnknown ? kQRErrIO : code;
}

// The file's status, following links.
int32 StatPath(const TSystemPath& path, struct statx& st)
{
    if (!path.IsValid())
        return kQRErrNotFound;
    return QRFileSystem::Stat(AT_FDCWD, path.Get(), 0, st) ? kQRNoError : SystemError();
}

TQRHeapString* gApplicationPath = nullptr;

// Reads a link or the current folder into a buffer that grows until the answer fits.
template <class TCall>
int32 ReadGrowing(TCall call, TQRString& out)
{
    // An answer that fills the whole buffer may have been cut off, as readlink does not say so,
    // and leaves no room for the zero byte. A link of 256 bytes is therefore read again with 512.
    // ERANGE, which getcwd gives for a small buffer, also leads to the next size.
    for (size_t size = 256; size <= 65536; size *= 2) {
        TQRHeapString buffer;
        buffer.SetByteLength(int32(size));
        ssize_t n = call(buffer.Buffer(), size);
        if (n < 0 && errno == ERANGE)
            continue;
        if (n < 0)
            return SystemError();
        if (size_t(n) < size) {
            buffer.Buffer()[n] = 0;
            return QRPathFromSystem(buffer.Buffer(), out);
        }
    }
    return kQRErrNotFound;
}

// Copies a file's bytes over the file at another path through the safe replacement.
int32 CopySafely(const TQRString& from, const TQRString& to)
{
    TSystemPath source(from);
    if (!source.IsValid())
        return kQRErrNotFound;
    int fd = ::open(source.Get(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return SystemError();
    TQRSafeReplace replacement;
    // Each step runs only if the one before succeeded, so the first failure is the code returned
    // and Commit is not reached after it.
    int32 code = replacement.Begin(to);
    if (code == kQRNoError)
        code = QRFileSystem::CopyBytes(fd, replacement.GetFile().GetHandle());
    ::close(fd);
    return code == kQRNoError ? replacement.Commit() : code;
}

} // namespace

int32 QRPathToSystem(const TQRString& path, TQRString& out)
{
    // A path that cannot be converted can name no file, hence "not found".
    return QRNativeToUTF8(path, out) ? kQRNoError : kQRErrNotFound;
}

int32 QRPathFromSystem(const char* path, TQRString& out)
{
    return QRUTF8ToNative(path, int32(std::strlen(path)), out) ? kQRNoError : kQRErrNotFound;
}

TQRFile::~TQRFile()
{
    Close();
}

int32 TQRFile::SetPath(const TQRString& path, bool folder)
{
    fPath.Assign(path);
    fInfo.folder = folder;
    // Folder paths end in a separator, so a name can be appended directly: "/tmp" becomes "/tmp/".
    // An empty path stays empty instead of turning into the root.
    if (folder && !fPath.IsEmpty() && fPath.CharAt(fPath.GetCharCount() - 1) != kQRPathSeparator)
        fPath.AppendChar(kQRPathSeparator);
    fInfo.type = folder ? 0 : QRPathToTypeCode(fPath.Buffer());
    return kQRNoError;
}

int32 TQRFile::SetFullPath(const TQRString& path, bool folder)
{
    // An empty path is kept as it is and does not become the current folder.
    if (path.IsEmpty() || path.CharAt(0) == kQRPathSeparator)
        return SetPath(path, folder);
    TQRHeapString full;
    int32 code = ReadGrowing([](char* buffer, size_t size) -> ssize_t {
        return ::getcwd(buffer, size) ? ssize_t(std::strlen(buffer)) : -1;
    }, full);
    if (code != kQRNoError)
        return code;
    // The current folder ends in a separator only when it is the root. From "/home", "a/b" becomes
    // "/home/a/b"; dots in the path are not resolved.
    if (full.CharAt(full.GetCharCount() - 1) != kQRPathSeparator)
        full.AppendChar(kQRPathSeparator);
    full.Append(path);
    return SetPath(full, folder);
}

int32 TQRFile::SetFrom(const TQRFileBase& other)
{
    // The path, folder flag and access mode are taken over; the other file's descriptor is not.
    SetPath(other.GetPathText(), other.IsFolder());
    fAccessMode = other.GetAccessMode();
    return kQRNoError;
}

int32 TQRFile::SetAccessMode(int32 mode)
{
    TSystemPath path(fPath);
    struct statx st;
    // Permissions are checked only for a file that exists, so a mode can be chosen before Create.
    // A refusal leaves the earlier mode in place.
    if (mode >= kQRFileRead && mode <= kQRFileReadWrite && StatPath(path, st) == kQRNoError) {
        bool allowed = true;
        // The mode is a set of bits, so read-write passes through both tests. AT_EACCESS checks
        // the effective user, as opening does.
        if (mode & kQRFileRead)
            allowed = ::faccessat(AT_FDCWD, path.Get(), R_OK, AT_EACCESS) == 0;
        if (mode & kQRFileWrite)
            allowed = allowed && QRFileSystem::IsWritable(path.Get(), st);
        if (!allowed)
            return kQRErrAccessDenied;
    }
    fAccessMode = mode;
    return kQRNoError;
}

bool TQRFile::Exists()
{
    TSystemPath path(fPath);
    struct statx st;
    return StatPath(path, st) == kQRNoError;
}

bool TQRFile::IsOpen()
{
    return fHandle >= 0;
}

int32 TQRFile::ReadInfo(TQRFileInfo& out)
{
    TSystemPath path(fPath);
    struct statx st;
    // A nonzero code means failure, which relies on kQRNoError being zero. On failure neither
    // fInfo nor the caller's copy is changed.
    if (int32 code = StatPath(path, st))
        return code;
    TQRHeapString name;
    GetName(name);
    QRFileSystem::FillInfo(st, name.Buffer(), fInfo);
    out = fInfo;
    return kQRNoError;
}

int32 TQRFile::GetExtensionCode(int32& code)
{
    TQRHeapString extension;
    GetExtension(extension);
    code = QRExtensionToCode(extension.Buffer());
    return kQRNoError;
}

int32 TQRFile::GetSize(int64& size)
{
    size = 0;
    struct stat st;
    // The size is taken from the descriptor, so the file must be open even though its path would
    // be enough to ask.
    if (fHandle < 0 || ::fstat(fHandle, &st) != 0)
        return kQRErrIO;
    size = st.st_size;
    return kQRNoError;
}

int32 TQRFile::GetPosition(int64& position)
{
    position = fHandle < 0 ? -1 : ::lseek(fHandle, 0, SEEK_CUR);
    if (position < 0) {
        position = 0;
        return kQRErrIO;
    }
    return kQRNoError;
}

int32 TQRFile::Create()
{
    // The process's umask still removes bits from both modes.
    return CreateWithModes(0777, 0666);
}

int32 TQRFile::CreatePrivate()
{
    return CreateWithModes(0700, 0600);
}

int32 TQRFile::CreateWithModes(uint32 folderMode, uint32 fileMode)
{
    TSystemPath path(fPath);
    if (!path.IsValid())
        return kQRErrNotFound;
    if (IsFolder())
        return ::mkdir(path.Get(), mode_t(folderMode)) == 0 ? kQRNoError : IOError();
    // O_EXCL makes this fail if the name exists, so an existing file is not truncated. The
    // descriptor is closed again, and the caller uses Open afterwards.
    int fd = ::open(path.Get(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode_t(fileMode));
    if (fd < 0)
        return IOError();
    ::close(fd);
    return kQRNoError;
}

int32 TQRFile::Delete()
{
    Close();
    TSystemPath path(fPath);
    if (!path.IsValid())
        return kQRErrNotFound;
    // rmdir removes only an empty folder, so the contents have to be deleted first.
    int result = IsFolder() ? ::rmdir(path.Get()) : ::unlink(path.Get());
    return result == 0 ? kQRNoError : IOError();
}

int32 TQRFile::Open()
{
    // An open file keeps the mode it was opened with; after SetAccessMode it must be closed and
    // opened again for the new one to apply.
    if (fHandle >= 0)
        return kQRNoError;
    TSystemPath path(fPath);
    if (!path.IsValid())
        return kQRErrNotFound;
    int flags = O_RDONLY;
    if (fAccessMode == kQRFileWrite)
        flags = O_WRONLY;
    else if (fAccessMode == kQRFileReadWrite)
        flags = O_RDWR;
    // Read-only is the owner's write bit, which opening as root would not see.
    struct statx st;
    if (flags != O_RDONLY && QRFileSystem::Stat(AT_FDCWD, path.Get(), 0, st) && QRFileSystem::IsReadOnly(st))
        return kQRErrAccessDenied;
    fHandle = ::open(path.Get(), flags | O_CLOEXEC);
    return fHandle < 0 ? SystemError() : kQRNoError;
}

int32 TQRFile::Close()
{
    if (fHandle < 0)
        return kQRNoError;
    int result = ::close(fHandle);
    // Forgotten even if close failed: Linux has released the number by then, and closing it again
    // could hit a descriptor opened since.
    fHandle = -1;
    return result == 0 ? kQRNoError : kQRErrNotFound;
}

int32 TQRFile::Rename(const TQRString& newPath)
{
    Close();
    TSystemPath from(fPath);
    TSystemPath to(newPath);
    if (!from.IsValid() || !to.IsValid())
        return kQRErrNotFound;
    // Unlike MoveTo, this refuses to replace an existing file. The object takes the new path only
    // after success.
    if (!QRFileSystem::RenameNoReplace(from.Get(), to.Get()))
        return IOError();
    return SetPath(newPath, IsFolder());
}

int32 TQRFile::Read(void* buffer, int32 count, int32* read)
{
    if (read)
        *read = 0;
    if (fHandle < 0 || count < 0 || (count > 0 && !buffer))
        return kQRErrIO;
    ssize_t n = QRFileSystem::ReadAll(fHandle, buffer, size_t(count));
    if (n < 0)
        return IOError();
    if (read)
        *read = int32(n);
    // A short read is reported as end of data, but its bytes count: asking for 100 with 40 left
    // sets *read to 40 and returns kQRErrEndOfData.
    return n < count ? kQRErrEndOfData : kQRNoError;
}

int32 TQRFile::Write(const void* bytes, int32 count, int32* written)
{
    if (written)
        *written = 0;
    if (fHandle < 0 || count < 0)
        return kQRErrIO;
    if (count == 0)
        return kQRNoError;
    if (!bytes)
        return kQRErrIO;
    // The count reported is all or nothing; after a failure *written stays 0.
    if (!QRFileSystem::WriteAll(fHandle, bytes, size_t(count)))
        return IOError();
    if (written)
        *written = count;
    return kQRNoError;
}

int32 TQRFile::Seek(int64 offset, int32 origin)
{
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // The range test must come before the table is indexed. Origins 0, 1 and 2 are the start, the
    // current position and the end.
    if (fHandle < 0 || origin < 0 || origin > 2 || ::lseek(fHandle, offset, kWhence[origin]) < 0)
        return kQRErrIO;
    return kQRNoError;
}

int32 TQRFile::SetSize(int64 size)
{
    if (fHandle < 0 || size < 0)
        return kQRErrIO;
    // The position moves to the new end as well, so a following write appends there.
    if (::ftruncate(fHandle, size) != 0 || ::lseek(fHandle, size, SEEK_SET) < 0)
        return IOError();
    return kQRNoError;
}

int32 TQRFile::View(uint64 offset, uint64 count, TQRFileView& out)
{
    // A view holds one mapping; filling it a second time would lose the address its destructor
    // needs to unmap.
    if (out.fMapping)
        return kQRErrBadArgument;
    if (fHandle < 0)
        return kQRErrIO;
    if (count == 0)
        return kQRErrBadArgument;
    int64 size = 0;
    // Subtracting avoids a sum that could wrap. With a size of 100 and an offset of 60, a count of
    // up to 40 passes.
    if (GetSize(size) != kQRNoError || offset > uint64(size) || count > uint64(size) - offset)
        return kQRErrEndOfData;
    size_t mapped = 0;
    size_t skip = 0;
    // The mapping may begin before the requested offset, and skip is the distance to it. fBytes
    // points at the requested bytes, while fMapping and fMappedLength keep the full extent for
    // unmapping.
    void* mapping = QRFileSystem::MapForReading(fHandle, offset, size_t(count), mapped, skip);
    if (!mapping)
        return IOError();
    out.fMapping = mapping;
    out.fMappedLength = mapped;
    out.fBytes = static_cast<const uint8*>(mapping) + skip;
    out.fSize = count;
    return kQRNoError;
}

TQRFileView::~TQRFileView()
{
    if (fMapping)
        QRFileSystem::Unmap(fMapping, fMappedLength);
}

bool TQRFileView::ReadWith(void (*read)(void* context), void* context) const noexcept
{
    // Returns false without calling read when nothing is mapped.
    return fMapping && QRFileSystem::ReadMapped(fMapping, fMappedLength, read, context);
}

int32 TQRFile::SetName(const TQRString& name)
{
    TQRHeapString leaf;
    TQRHeapString base;
    GetName(leaf);
    GetBaseName(base);
    // Equal lengths mean there is no extension to keep. Otherwise whatever follows the base name
    // is carried over: "report.txt" renamed to "notes" becomes "notes.txt". Only the path in this
    // object changes, not the file on disk.
    if (base.GetByteLength() == leaf.GetByteLength())
        return TQRFileBase::SetName(name);
    TQRHeapString path;
    GetParentPath(path);
    path.Append(name);
    path.AppendBytes(leaf.Buffer() + base.GetByteLength(), leaf.GetByteLength() - base.GetByteLength());
    return SetPath(path, IsFolder());
}

int32 TQRFile::SetExtensionCode(int32 code)
{
    TQRString15 extension;
    extension.AssignType(code, false);
    // Spaces that pad a short code are not part of the extension, so "GIF " gives "GIF".
    while (extension.CharAt(extension.GetCharCount() - 1) == ' ')
        extension.SetLength(extension.GetCharCount() - 1);
    return SetExtension(extension);
}

int32 TQRFile::SetInfo(const TQRFileInfo& info)
{
    TSystemPath path(fPath);
    struct statx st;
    if (int32 code = StatPath(path, st))
        return code;
    struct timespec times[2];
    // The access time is left as it is; only the modification time is set.
    times[0].tv_nsec = UTIME_OMIT;
    times[0].tv_sec = 0;
    int64 seconds = 0;
    int64 nanoseconds = 0;
    QRFileTimeToUnix(info.modificationTime, seconds, nanoseconds);
    times[1].tv_sec = seconds;
    times[1].tv_nsec = nanoseconds;
    if (::utimensat(AT_FDCWD, path.Get(), times, 0) != 0)
        return SystemError();
    mode_t mode = st.stx_mode & 07777;
    // Read-only clears all three write bits, but lifting it restores just the owner's: 0664
    // becomes 0444 and then 0644.
    mode_t wanted = info.readOnly ? mode & ~mode_t(0222) : mode | S_IWUSR;
    if (wanted != mode && !QRFileSystem::ChangeMode(path.Get(), wanted))
        return SystemError();
    TQRFileInfo current;
    // The status is read back first, and then the caller's type and creator are laid over it.
    // Those two are kept in this object and not written to the file here.
    int32 code = ReadInfo(current);
    fInfo.type = info.type;
    fInfo.creator = info.creator;
    return code;
}

bool TQRFile::IsSameFile(TQRFileBase& other)
{
    if (TQRFileBase::IsSameFile(other))
        return true;
    TSystemPath a(fPath);
    TSystemPath b(other.GetPathText());
    struct stat sa;
    struct stat sb;
    // Different paths can lead to one file through links, so device and inode decide. Both files
    // must exist for this test to succeed.
    return a.IsValid() && b.IsValid() && ::stat(a.Get(), &sa) == 0 && ::stat(b.Get(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int32 TQRFile::CopyTo(TQRFileBase& destination)
{
    bool sourceOpen = IsOpen();
    bool destinationOpen = destination.IsOpen();
    Close();
    destination.Close();
    int32 code = CopySafely(fPath, destination.GetPathText());
    // Files that were open are opened again, which puts them at the start and not at their former
    // position. A failed copy takes precedence over a failed reopening in the result.
    int32 reopen = sourceOpen ? Open() : kQRNoError;
    if (destinationOpen && reopen == kQRNoError)
        reopen = destination.Open();
    return code != kQRNoError ? code : reopen;
}

int TQRFile::GetHandle()
{
    return fHandle;
}

int32 TQRFile::MoveTo(TQRFileBase& destination)
{
    Close();
    destination.Close();
    TSystemPath from(fPath);
    TSystemPath to(destination.GetPathText());
    if (!from.IsValid() || !to.IsValid())
        return kQRErrNotFound;
    QRFileSystem::TFolderSync folder(to.Get());
    // Sync belongs in the success branch alone, because the test below still needs the errno left
    // by Replace.
    if (QRFileSystem::Replace(from.Get(), to.Get())) {
        folder.Sync();
        return kQRNoError;
    }
    if (errno != EXDEV)
        return SystemError();
    // Across file systems: a safe copy first; the source goes only once the copy is in place.
    int32 code = CopySafely(fPath, destination.GetPathText());
    // If the source cannot be removed, both files remain and the code says so. The object goes on
    // naming the old path after a move.
    if (code == kQRNoError && ::unlink(from.Get()) != 0)
        code = SystemError();
    return code;
}

int32 QRGetApplicationPath(TQRString& out)
{
    if (!gApplicationPath) {
        TQRHeapString path;
        int32 code = ReadGrowing([](char* buffer, size_t size) { return ::readlink("/proc/self/exe", buffer, size); },
                                 path);
        if (code != kQRNoError)
            return code;
        // Only a success is remembered, so a failed lookup is tried again at the next call, as it
        // is after QRFreeApplicationPath.
        gApplicationPath = new TQRHeapString(path);
    }
    out.Assign(*gApplicationPath);
    return kQRNoError;
}

void QRFreeApplicationPath() noexcept
{
    delete gApplicationPath;
    gApplicationPath = nullptr;
}

void QRGetApplicationFolder(TQRString& out)
{
    TQRHeapString path;
    if (QRGetApplicationPath(path) != kQRNoError) {
        out.AssignBytes(nullptr, 0);
        return;
    }
    int32 last = path.ReverseFind(kQRPathSeparator, path.GetCharCount() - 1);
    // The separator is kept: for "/opt/app/tool" last is 8, and the first 9 bytes give
    // "/opt/app/".
    out.AssignBytes(path.Buffer(), last + 1);
}
