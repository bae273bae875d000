/*
 * Replaces a file so that its name holds either the old contents or the complete new ones. Begin
 * resolves the target through its links and opens a temporary in the same folder, which the caller
 * fills through fTemporary. Commit syncs that file, puts it in the target's place and then syncs
 * the folder. A non-null fTemporary marks a replacement in progress; Abort, which the destructor
 * and Begin also call, closes and deletes it.
 */
#include "QRSafeReplace.h"

#include "QRException.h"
#include "QRFileSystem.h"
#include "QRSystemServices.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <utility>
#include <unistd.h>

namespace {

constexpr int32 kMaxNameTries = 100;

// The extension of a path's leaf with its '.', or nothing; a leading '.' starts a name.
void LeafExtension(const TQRString& path, TQRString& out)
{
    int32 slash = path.ReverseFind('/', path.GetCharCount() - 1);
    int32 dot = path.ReverseFind('.', path.GetCharCount() - 1);
    // In "/a/b.txt" the slash is at 2 and the dot at 4, which gives ".txt". In "/a/.rc" the dot
    // directly follows the slash, so nothing is given.
    if (dot > slash + 1)
        out.AssignBytes(path.Buffer() + dot, path.GetByteLength() - dot);
    else
        out.AssignBytes(nullptr, 0);
}

// realpath(3) into a string; the buffer it allocates is freed also when the string's
// allocation throws.
bool RealPath(const char* path, TQRString& out)
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path, nullptr), &std::free);
    if (!real)
        return false;
    out.AssignCString(real.get());
    return true;
}

// The canonical form of a path whose file may not exist yet (its folder must).
int32 Resolve(const char* path, TQRString& out, bool& exists)
{
    exists = false;
    if (RealPath(path, out)) {
        exists = true;
        return kQRNoError;
    }
    // Only a missing name goes on, as Begin can create that file; any other failure is returned as
    // its code.
    if (errno != ENOENT)
        return QRErrnoToCode(errno);
    // A link to nothing: what it would name is not known safely.
    struct stat link;
    if (::lstat(path, &link) == 0)
        return kQRErrNotFound;
    TQRHeapString folder;
    const char* leaf = QRFileSystem::SplitFolder(path, folder);
    if (!RealPath(folder.Buffer(), out))
        return QRErrnoToCode(errno);
    // The root's canonical form already ends in a slash, other folders' do not.
    if (out.CharAt(out.GetCharCount() - 1) != '/')
        out.AppendChar('/');
    out.AppendBytes(leaf, int32(std::strlen(leaf)));
    return kQRNoError;
}

// The temporary file just made: closed and deleted on every way out that does not hand it over.
struct TTemporaryGuard {
    int fd;
    const char* path;
    ~TTemporaryGuard()
    {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path);
        }
    }
};

} // namespace

TQRSafeReplace::~TQRSafeReplace()
{
    Abort();
}

int32 TQRSafeReplace::Begin(const TQRString& targetPath)
{
    // Abort deletes the file that fSystemTemporary names, so it has to run before the paths are
    // overwritten.
    Abort();
    TQRHeapString system;
    if (QRPathToSystem(targetPath, system) != kQRNoError)
        return kQRErrNotFound;
    bool exists = false;
    int32 code = Resolve(system.Buffer(), fSystemTarget, exists);
    if (code != kQRNoError)
        return code;
    struct statx st;
    if (exists) {
        if (!QRFileSystem::Stat(AT_FDCWD, fSystemTarget.Buffer(), 0, st))
            return QRErrnoToCode(errno);
        if (QRFileSystem::IsFolder(st) || !QRFileSystem::IsWritable(fSystemTarget.Buffer(), st))
            return kQRErrAccessDenied;
    }
    if (QRPathFromSystem(fSystemTarget.Buffer(), fTarget) != kQRNoError)
        return kQRErrNotFound;

    TQRHeapString extension;
    LeafExtension(fSystemTarget, extension);
    int32 slash = fSystemTarget.ReverseFind('/', fSystemTarget.GetCharCount() - 1);
    char tick[16];
    *std::to_chars(tick, tick + sizeof tick - 1, QRTickCount()).ptr = 0;
    int fd = -1;
    // With a tick of 500 and a target ending in .txt the names are Tmp500.txt, then Tmp500-1.txt
    // up to Tmp500-99.txt. Only EEXIST leads to another try.
    for (int32 attempt = 0; fd < 0 && attempt < kMaxNameTries; ++attempt) {
        fSystemTemporary.AssignBytes(fSystemTarget.Buffer(), slash + 1);
        fSystemTemporary.Append(TQRString15("Tmp"));
        fSystemTemporary.Append(TQRString15(tick));
        if (attempt > 0) {
            TQRString15 suffix;
            suffix.AssignNumber(attempt);
            fSystemTemporary.AppendChar('-');
            fSystemTemporary.Append(suffix);
        }
        fSystemTemporary.Append(extension);
        fd = QRFileSystem::CreateExclusive(fSystemTemporary.Buffer(), exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            return QRErrnoToCode(errno);
    }
    if (fd < 0)
        return kQRErrIO;
    TTemporaryGuard guard{fd, fSystemTemporary.Buffer()};
    if (exists && ::fchmod(fd, st.stx_mode & 07777) != 0)
        return QRErrnoToCode(errno);
    TQRHeapString temporary;
    if (QRPathFromSystem(fSystemTemporary.Buffer(), temporary) != kQRNoError)
        return kQRErrNotFound;
    TQRCountedPtr<TQRFile> file;
    QRNewFile(file);
    file->SetPath(temporary, false);
    file->fAccessMode = kQRFileReadWrite;
    // The file object takes over the descriptor, and the -1 left in guard stops its destructor
    // from deleting the temporary. A return or exception before this point still deletes it.
    file->fHandle = std::exchange(guard.fd, -1);
    fTemporary = std::move(file);
    return kQRNoError;
}

int32 TQRSafeReplace::Commit()
{
    if (!fTemporary)
        return kQRErrIO;
    // Opened first: once the target is replaced, nothing may fail any more.
    QRFileSystem::TFolderSync folder(fSystemTarget.Buffer());
    int fd = fTemporary->GetHandle();
    // The caller may have closed the file already; then it is reopened by path just for the sync,
    // and this descriptor is closed below.
    if (fd < 0)
        fd = ::open(fSystemTemporary.Buffer(), O_RDONLY | O_CLOEXEC);
    // The data must be on disk before the temporary takes the target's name, or a crash could
    // leave the target empty or cut.
    int32 code = fd >= 0 && QRFileSystem::Sync(fd) ? kQRNoError : QRErrnoToCode(errno);
    if (fd >= 0 && fd != fTemporary->GetHandle())
        ::close(fd);
    if (fTemporary->Close() != kQRNoError && code == kQRNoError)
        code = kQRErrIO;
    if (code == kQRNoError && !QRFileSystem::Replace(fSystemTemporary.Buffer(), fSystemTarget.Buffer()))
        code = QRErrnoToCode(errno);
    if (code != kQRNoError) {
        Abort();
        return code;
    }
    folder.Sync();
    // With the pointer cleared, a later Abort has nothing to delete.
    fTemporary.ReleaseAndClear();
    return kQRNoError;
}

void TQRSafeReplace::Abort() noexcept
{
    if (!fTemporary)
        return;
    fTemporary->Close();
    ::unlink(fSystemTemporary.Buffer());
    fTemporary.ReleaseAndClear();
}
