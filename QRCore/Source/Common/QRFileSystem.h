// The POSIX calls of the file layer, looping over EINTR and open to the test hook that makes
// them fail (QRInjectFileFault). Paths here are UTF-8.
#pragma once

#include "QRFile.h"

#include <sys/stat.h>
#include <sys/types.h>

namespace QRFileSystem {

// Reads until count bytes or the end; answers the bytes read, or -1 with errno.
ssize_t ReadAll(int fd, void* buffer, size_t count) noexcept;
// Writes all count bytes; false with errno.
bool WriteAll(int fd, const void* bytes, size_t count) noexcept;
bool Sync(int fd) noexcept;
// A private read-only mapping of count bytes from offset (the test hook takes it for a read):
// the mapping, which starts skip bytes before offset on a page boundary and is length bytes
// long, or null with errno.
void* MapForReading(int fd, uint64 offset, size_t count, size_t& length, size_t& skip) noexcept;
void Unmap(void* mapping, size_t length) noexcept;
// Runs read(context) over a mapping. Should the file be cut short meanwhile, the bus error of
// a read past its new end stops read where it stands and the answer is false; read must hold
// nothing that needs cleaning up, as it never returns then. Only while it runs, and only for
// faults inside the mapping in this thread, is the signal handled here: any other goes to the
// handler before.
bool ReadMapped(const void* mapping, size_t length, void (*read)(void* context), void* context) noexcept;
// A new file opened for reading and writing, failing when anything stands at the path (a
// link too); the descriptor, or -1 with errno.
int CreateExclusive(const char* path, mode_t mode) noexcept;
// chmod(2).
bool ChangeMode(const char* path, mode_t mode) noexcept;
// rename(2), replacing an existing target.
bool Replace(const char* from, const char* to) noexcept;
// Fails when the target exists.
bool RenameNoReplace(const char* from, const char* to) noexcept;
// The folder part of a path with its final '/' ("." for a bare name); answers the leaf.
const char* SplitFolder(const char* path, TQRString& folder);
// The folder of a path, opened before a rename in it (which may throw without memory), so
// that flushing it once the rename is done can neither fail nor throw; best effort.
class TFolderSync {
public:
    explicit TFolderSync(const char* path);
    TFolderSync(const TFolderSync&) = delete;
    TFolderSync& operator=(const TFolderSync&) = delete;
    ~TFolderSync();
    void Sync() noexcept;

private:
    int fFolder = -1;
};

// The info record of a stat result; the birth time when the file system keeps one.
void FillInfo(const struct statx& st, const char* leaf, TQRFileInfo& info) noexcept;
// statx relative to a folder descriptor (AT_FDCWD for absolute paths).
bool Stat(int folder, const char* path, int flags, struct statx& st) noexcept;
bool IsFolder(const struct statx& st) noexcept;
// Read-only is the owner's write bit, which root would not see through access(2).
bool IsReadOnly(const struct statx& st) noexcept;
// Read-only in the system's sense: the owner has no write bit, or we may not write.
bool IsWritable(const char* path, const struct statx& st) noexcept;

// Copies every byte from one descriptor to another, from their current positions.
int32 CopyBytes(int from, int to);

} // namespace QRFileSystem
