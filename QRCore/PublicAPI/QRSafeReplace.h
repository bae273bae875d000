// The one way every safe save replaces a file (resource files, file copies, file documents,
// preferences). The new contents go into a unique temporary file in the target's folder;
// Commit flushes it to disk, renames it over the target and flushes the folder. Until then the
// target is untouched, and a replacement that is not committed deletes its temporary file.
#pragma once

#include "QRFile.h"

class TQRSafeReplace {
public:
    TQRSafeReplace() = default;
    TQRSafeReplace(const TQRSafeReplace&) = delete;
    TQRSafeReplace& operator=(const TQRSafeReplace&) = delete;
    // Abandons an uncommitted replacement.
    ~TQRSafeReplace();

    // Prepares the replacement of the file at the path, which need not exist yet. A symbolic
    // link stays a link: the file it names is replaced (a dangling one answers 0x8001002B).
    // A read-only target, or a folder, answers 0x8001002D before anything is written.
    // The temporary file, "Tmp" + the tick + the target's extension, is made with O_EXCL and
    // the target's permission bits, and is left open for reading and writing.
    int32 Begin(const TQRString& targetPath);

    // The temporary file, to be written directly or through a TQRFileStream. Flush and close
    // any stream on it before Commit.
    TQRFile& GetFile() noexcept { return *fTemporary.Get(); }
    TQRCountedPtr<TQRFile>& GetFilePointer() noexcept { return fTemporary; }
    // The file that Commit replaces, links resolved.
    const TQRString& GetTargetPath() const noexcept { return fTarget; }

    // Flushes and closes the temporary file and renames it over the target. On failure the
    // temporary file is deleted and the target is as it was.
    int32 Commit();
    // Deletes the temporary file; the target is as it was.
    void Abort() noexcept;

private:
    TQRCountedPtr<TQRFile> fTemporary;
    TQRHeapString fTarget;
    // UTF-8 forms for the system calls.
    TQRHeapString fSystemTarget;
    TQRHeapString fSystemTemporary;
};
