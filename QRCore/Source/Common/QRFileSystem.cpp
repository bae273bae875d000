/*
 * Wraps the Linux file calls that the rest of the library builds on, reporting most failures
 * through a plain result with the reason in errno. Several wrappers first ask Faulted, which lets
 * a test make a chosen call fail. Mapped files are read in three steps: MapForReading makes the
 * mapping, ReadMapped runs a callback over it while a SIGBUS handler stands by, and Unmap releases
 * it. The handler finds the read in progress through a per-thread chain and is shared by all
 * threads under a lock and a count.
 */
#include "QRFileSystem.h"

#include "QRException.h"
#include "QROwnedPtr.h"

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct TFault {
    uint32 countdown = 0;
    int error = 0;
};

TFault gFaults[int(TQRFileFault::kInfo) + 1];

// True when the test hook makes this call fail; errno is then set.
bool Faulted(TQRFileFault operation) noexcept
{
    // With nth 3, two calls pass, the third fails and later ones pass again, since the countdown
    // rests at 0. Testing for 0 first keeps it from wrapping around.
    TFault& fault = gFaults[int(operation)];
    if (fault.countdown == 0 || --fault.countdown != 0)
        return false;
    errno = fault.error;
    return true;
}

// A read over a mapping that a bus error inside it ends.
struct TMappedRead {
    const char* begin;
    const char* end;
    TMappedRead* outer;
    sigjmp_buf resume;
};

// Per thread, because a bad access raises SIGBUS in the thread that made it. Nested reads are
// linked through outer.
thread_local TMappedRead* tMappedRead = nullptr;

// The handler is the process's while any thread reads a mapping.
std::mutex gBusHandlerLock;
uint32 gBusHandlerUsers = 0;
struct sigaction gPreviousBusAction;

void OnBusError(int signal, siginfo_t* info, void* context)
{
    TMappedRead* read = tMappedRead;
    const char* at = static_cast<const char*>(info->si_addr);
    // Only the innermost read's range is tested; an address outside it goes to the handler that
    // was there before.
    if (read && at >= read->begin && at < read->end) {
        // The jump skips the end of ReadMapped, so the chain has to be unwound here.
        tMappedRead = read->outer;
        siglongjmp(read->resume, 1);
    }
    const struct sigaction& previous = gPreviousBusAction;
    // This flag tells which of the two handler fields is the valid one.
    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    } else {
        // The default action: back in place, the faulting access runs again and ends the
        // program as it would have without us.
        sigaction(SIGBUS, &previous, nullptr);
    }
}

// Our handler in place for as long as the object lives, the one before restored after.
class TBusHandlerUse {
public:
    TBusHandlerUse() noexcept
    {
        std::lock_guard<std::mutex> lock(gBusHandlerLock);
        // Only the first user installs. A second installation would save our own handler as the
        // previous one, and OnBusError would then call itself.
        if (gBusHandlerUsers++ > 0)
            return;
        struct sigaction action = {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        // With an empty mask only SIGBUS is blocked while the handler runs, and ReadMapped counts
        // on that when it restores the mask.
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &gPreviousBusAction);
    }
    ~TBusHandlerUse()
    {
        std::lock_guard<std::mutex> lock(gBusHandlerLock);
        if (--gBusHandlerUsers == 0)
            sigaction(SIGBUS, &gPreviousBusAction, nullptr);
    }
    TBusHandlerUse(const TBusHandlerUse&) = delete;
    TBusHandlerUse& operator=(const TBusHandlerUse&) = delete;
};

} // namespace

void QRInjectFileFault(TQRFileFault operation, uint32 nth, int error) noexcept
{
    gFaults[int(operation)] = {nth, error};
}

namespace QRFileSystem {

// Returns fewer bytes than asked only at the end of the file, which CopyBytes relies on. An error
// gives -1 even if some bytes had already arrived.
ssize_t ReadAll(int fd, void* buffer, size_t count) noexcept
{
    if (Faulted(TQRFileFault::kRead))
        return -1;
    auto* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, p + done, count - done);
        // A signal interrupted the call before any data moved, so it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}

bool WriteAll(int fd, const void* bytes, size_t count) noexcept
{
    if (Faulted(TQRFileFault::kWrite))
        return false;
    auto* p = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t n = ::write(fd, p, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that accepts nothing sets no errno, and repeating it might never end, so it
            // is reported as EIO.
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        count -= size_t(n);
    }
    return true;
}

// mmap needs an offset on a page boundary, so the mapping starts earlier and the data begins skip
// bytes in. With 4096-byte pages, offset 5000 and count 100 give a mapping at 4096, skip 904 and
// length 1004. Unmap needs that length, not count.
void* MapForReading(int fd, uint64 offset, size_t count, size_t& length, size_t& skip) noexcept
{
    if (Faulted(TQRFileFault::kRead))
        return nullptr;
    const uint64 page = uint64(::sysconf(_SC_PAGESIZE));
    skip = size_t(offset % page);
    length = skip + count;
    void* mapping = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, off_t(offset - skip));
    return mapping == MAP_FAILED ? nullptr : mapping;
}

void Unmap(void* mapping, size_t length) noexcept
{
    ::munmap(mapping, length);
}

// Returns false if the mapping could not be read to the end, for instance because the file was
// shortened meanwhile. The jump out of read runs no destructors, so the callback must not hold
// locks or memory that need them.
bool ReadMapped(const void* mapping, size_t length, void (*read)(void* context), void* context) noexcept
{
    TBusHandlerUse handler;
    TMappedRead state;
    state.begin = static_cast<const char*>(mapping);
    state.end = state.begin + length;
    state.outer = tMappedRead;
    // The mask is not saved (that would cost a call each read): the jump leaves the handler
    // with the bus error blocked, and nothing else, and it was not blocked before (a fault
    // that is blocked ends the program instead), so unblocking it restores the mask.
    if (sigsetjmp(state.resume, 0) != 0) {
        sigset_t bus;
        sigemptyset(&bus);
        sigaddset(&bus, SIGBUS);
        pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
        return false;
    }
    // Published only after sigsetjmp has filled resume, as the handler may jump there from now on.
    tMappedRead = &state;
    read(context);
    tMappedRead = state.outer;
    return true;
}

bool Sync(int fd) noexcept
{
    if (Faulted(TQRFileFault::kSync))
        return false;
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Fails with EEXIST if the name is taken, even by a link, so success means that this call made the
// file.
int CreateExclusive(const char* path, mode_t mode) noexcept
{
    if (Faulted(TQRFileFault::kCreate))
        return -1;
    int fd;
    do
        fd = ::open(path, O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool ChangeMode(const char* path, mode_t mode) noexcept
{
    if (Faulted(TQRFileFault::kInfo))
        return false;
    return ::chmod(path, mode) == 0;
}

// An existing target is replaced in one step, so others see either the old or the new file. Both
// paths must be on the same file system.
bool Replace(const char* from, const char* to) noexcept
{
    if (Faulted(TQRFileFault::kRename))
        return false;
    return ::rename(from, to) == 0;
}

bool RenameNoReplace(const char* from, const char* to) noexcept
{
    if (Faulted(TQRFileFault::kRename))
        return false;
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link fails on an existing target just the same.
    if (::link(from, to) != 0)
        return false;
    return ::unlink(from) == 0;
}

// For "/a/b.txt" the folder is "/a/" and the result "b.txt". The result points into path and lives
// no longer than it. Keeping the slash makes "/x" give "/" and not an empty folder.
const char* SplitFolder(const char* path, TQRString& folder)
{
    const char* slash = std::strrchr(path, '/');
    if (!slash) {
        folder.AssignCString(".");
        return path;
    }
    folder.AssignBytes(path, int32(slash - path + 1));
    return slash + 1;
}

// Opens the folder that holds path, so that Sync can flush its entries; syncing a file does not by
// itself make its new or changed name durable. If the opening fails, Sync does nothing.
TFolderSync::TFolderSync(const char* path)
{
    TQRHeapString folder;
    SplitFolder(path, folder);
    fFolder = ::open(folder.Buffer(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

TFolderSync::~TFolderSync()
{
    if (fFolder >= 0)
        ::close(fFolder);
}

void TFolderSync::Sync() noexcept
{
    if (fFolder >= 0)
        ::fsync(fFolder);
}

void FillInfo(const struct statx& st, const char* leaf, TQRFileInfo& info) noexcept
{
    bool folder = IsFolder(st);
    info.folder = folder;
    info.readOnly = IsReadOnly(st);
    info.hidden = leaf[0] == '.';
    info.modificationTime = QRFileTimeFromUnix(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
    // Not every file system records a creation time; the mask tells whether one was delivered, and
    // the modification time stands in otherwise.
    info.creationTime = (st.stx_mask & STATX_BTIME) ? QRFileTimeFromUnix(st.stx_btime.tv_sec, st.stx_btime.tv_nsec)
                                                   : info.modificationTime;
    info.size = folder ? 0 : st.stx_size;
}

bool Stat(int folder, const char* path, int flags, struct statx& st) noexcept
{
    return ::statx(folder, path, flags, STATX_BASIC_STATS | STATX_BTIME, &st) == 0;
}

bool IsFolder(const struct statx& st) noexcept
{
    return S_ISDIR(st.stx_mode);
}

// Looks at the owner's write bit alone, whoever is running the program.
bool IsReadOnly(const struct statx& st) noexcept
{
    return (st.stx_mode & S_IWUSR) == 0;
}

// Adds what the mode bits cannot show, such as a read-only file system or another owner, tested
// with the effective user. The first test still refuses a file without the owner's write bit to a
// superuser.
bool IsWritable(const char* path, const struct statx& st) noexcept
{
    return !IsReadOnly(st) && ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0;
}

// Copies from both descriptors' current positions. 150000 bytes go as 65536, 65536 and 18928, and
// the short block ends the loop without another read; an exact multiple needs one more read that
// returns 0.
int32 CopyBytes(int from, int to)
{
    constexpr size_t kChunk = 65536;
    // On the heap: cooperative threads run on small stacks.
    TQROwnedBlock block(QRMemMgr::Allocate(kChunk));
    char* buffer = static_cast<char*>(block.get());
    for (;;) {
        ssize_t n = ReadAll(from, buffer, kChunk);
        if (n < 0)
            return kQRErrIO;
        if (n == 0)
            return kQRNoError;
        if (!WriteAll(to, buffer, size_t(n)))
            return QRErrnoToCode(errno);
        if (size_t(n) < kChunk)
            return kQRNoError;
    }
}

} // namespace QRFileSystem
