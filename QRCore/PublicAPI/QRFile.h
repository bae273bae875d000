// Files and folders as reference-counted file objects: a path in the native code page, a folder
// flag, a cached info record, an access mode and, while open, a descriptor. TQRFileBase holds
// the path logic; TQRFile implements the rest on POSIX files. Paths meet the operating system
// in UTF-8: a path that cannot be converted cannot be named and answers 0x8001002B.
#pragma once

#include "QRArray.h"
#include "QRCountedPtrHelper.h"
#include "QRRefCounted.h"
#include "QRString.h"

constexpr char kQRPathSeparator = '/';

// Access modes.
constexpr int32 kQRFileRead = 1;
constexpr int32 kQRFileWrite = 2;
constexpr int32 kQRFileReadWrite = 3;

// The extension code of "lnk".
constexpr int32 kQRExtensionLnk = 0x6C6E6B00;
// The type and creator of a record that a caller prepares.
constexpr int32 kQRAnyType = '****';

struct TQRFileInfo {
    uint8 folder = 0;
    // The owner lacks write permission.
    uint8 readOnly = 0;
    // The name starts with '.'.
    uint8 hidden = 0;
    // 100-nanosecond units since 1601-01-01, UTC.
    uint64 creationTime = 0;
    uint64 modificationTime = 0;
    // 0 for a folder.
    uint64 size = 0;
    int32 type = kQRAnyType;
    int32 creator = kQRAnyType;
};

// Answers the type queries of file objects from the file-type list, which installs itself here
// (QRSetFileTypeResolver). Extension codes arrive cut to three characters.
class TQRFileTypeResolver {
public:
    virtual ~TQRFileTypeResolver() = default;
    // The type code of the first entry listing the extension; false when none does.
    virtual bool FindTypeForExtension(int32 extension, int32& type) = 0;
    // False when no entry has the type. Otherwise listed tells whether the entry lists the
    // extension, and first is its first extension (0 when it has none).
    virtual bool FindExtensionsOfType(int32 type, int32 extension, bool& listed, int32& first) = 0;
};

// Null removes the resolver; the caller keeps ownership.
void QRSetFileTypeResolver(TQRFileTypeResolver* resolver) noexcept;

// A read-only view of a range of an open file's bytes, given back when the object goes. The
// bytes are the page cache's, not a copy; a file cut short by another program while the view
// lives faults a read of what is gone, so the bytes are read inside Read only, and a view
// serves one pass and is never kept.
class TQRFileView {
public:
    TQRFileView() = default;
    TQRFileView(const TQRFileView&) = delete;
    TQRFileView& operator=(const TQRFileView&) = delete;
    ~TQRFileView();

    const uint8* Bytes() const noexcept { return fBytes; }
    uint64 Size() const noexcept { return fSize; }
    // Calls reader(), which reads Bytes(); false when the file was cut short under it, which
    // ends the reader at the first byte that is gone. The reader must hold nothing that needs
    // cleaning up (no destructor runs then) and must not throw.
    template <typename F>
    bool Read(F& reader) const noexcept
    {
        return ReadWith([](void* f) { (*static_cast<F*>(f))(); }, &reader);
    }

private:
    friend class TQRFile;
    bool ReadWith(void (*read)(void* context), void* context) const noexcept;

    void* fMapping = nullptr;
    size_t fMappedLength = 0;
    const uint8* fBytes = nullptr;
    uint64 fSize = 0;
};

class TQRFileBase : public TQRRefCounted {
public:
    TQRFileBase();

    // Operations that only the platform file implements throw 0x80010003 here.
    virtual int32 SetPath(const TQRString& path, bool folder);
    // A relative path is joined to the current folder first.
    virtual int32 SetFullPath(const TQRString& path, bool folder);
    // Takes the other's path, folder flag and access mode.
    virtual int32 SetFrom(const TQRFileBase& other);
    // Modes 1, 2 and 3 of an existing file are tested against its permissions first: a refusal
    // answers 0x8001002D and keeps the mode. An open file stays open as it was.
    virtual int32 SetAccessMode(int32 mode);
    virtual bool Exists();
    virtual bool IsOpen();

    // The cached info record: current after ReadInfo, SetInfo or an iterator filled it.
    void GetInfo(TQRFileInfo& out) const noexcept { out = fInfo; }
    bool IsFolder() const noexcept { return fInfo.folder != 0; }
    virtual int32 ReadInfo(TQRFileInfo& out);
    // Through the file-type list: 0x80010024 when there is none or it has no entry.
    int32 GetFileType(int32& type);
    virtual int32 GetExtensionCode(int32& code);
    // The file must be open (0x80010024, size 0, otherwise).
    virtual int32 GetSize(int64& size);
    int32 GetLength(int64& size) { return GetSize(size); }
    virtual int32 GetPosition(int64& position);
    int32 GetAccessMode() const noexcept { return fAccessMode; }
    // Bytes free for the caller on the file's volume.
    int32 GetFreeSpace(uint64& bytes);

    // A new file that must not exist (closed again), or one folder: 0x80010024 on failure.
    virtual int32 Create();
    // Creates the missing parent folders first; an existing file answers 0.
    int32 CreateWithFolders();
    virtual int32 Delete();
    // Mode 2 opens for writing, 3 for both, any other for reading; 0x8001002B on failure.
    virtual int32 Open();
    virtual int32 Close();
    // Fails when the target exists; the object then takes the new path.
    virtual int32 Rename(const TQRString& newPath);
    // A short read answers 0x80010027 and still reports what it read.
    virtual int32 Read(void* buffer, int32 count, int32* read);
    virtual int32 Write(const void* bytes, int32 count, int32* written);
    // Origins 0 start, 1 current, 2 end.
    virtual int32 Seek(int64 offset, int32 origin);
    // Ends the file at the size and moves there.
    virtual int32 SetSize(int64 size);
    // A view of count bytes from offset of the open file, which must hold them; counts as a
    // read for the test hook. Files without views answer 0x80010006: read them instead.
    virtual int32 View(uint64 offset, uint64 count, TQRFileView& out);

    // Path parts. A folder's path always ends with the separator, a file's never does.
    void GetName(TQRString& out) const;
    void GetFolderPath(TQRString& out) const;
    void GetPath(TQRString& out) const { out.Assign(fPath); }
    const TQRString& GetPathText() const noexcept { return fPath; }
    void GetParentPath(TQRString& out) const;
    void GetBaseName(TQRString& out) const;
    // All the characters after the leaf's '.', or nothing. A leading '.' (".profile") starts a
    // name, not an extension.
    void GetExtension(TQRString& out) const;
    // Replaces the leaf; TQRFile keeps the extension.
    virtual int32 SetName(const TQRString& name);
    // The path with base (a folder path) cut to its trailing separator when the path lies under
    // it, so that a relative path starts with the separator; otherwise the path.
    int32 GetRelativePath(TQRString& out, const TQRString& base) const;
    // A path starting with the separator is joined to base; any other is used as it is.
    int32 SetRelativePath(const TQRString& relative, const TQRString& base, bool folder);
    // Gives the file the type's first extension unless it already has one of the type's.
    int32 SetFileType(int32 type);
    virtual int32 SetExtensionCode(int32 code);
    // Writes the modification time and the read-only flag; creation time, hidden flag, type
    // and creator are not stored.
    virtual int32 SetInfo(const TQRFileInfo& info);
    int32 SetExtension(const TQRString& extension);
    // Equal paths (exactly), or the same file on disk.
    virtual bool IsSameFile(TQRFileBase& other);
    // Copies every byte; a longer destination ends at the source's size.
    virtual int32 CopyTo(TQRFileBase& destination);
    virtual int GetHandle();
    void GetURL(TQRString& out) const;
    virtual int32 MoveTo(TQRFileBase& destination);

protected:
    // Iterators fill the info record from the directory entry.
    friend class TQRDirectoryIterator;

    TQRFileInfo fInfo;
    int32 fAccessMode = kQRFileReadWrite;
    TQRHeapString fPath;
};

class TQRFile : public TQRFileBase {
public:
    TQRFile() = default;
    // Closes the descriptor when the last reference goes.
    ~TQRFile() override;

    int32 SetPath(const TQRString& path, bool folder) override;
    int32 SetFullPath(const TQRString& path, bool folder) override;
    int32 SetFrom(const TQRFileBase& other) override;
    int32 SetAccessMode(int32 mode) override;
    bool Exists() override;
    bool IsOpen() override;
    int32 ReadInfo(TQRFileInfo& out) override;
    int32 GetExtensionCode(int32& code) override;
    int32 GetSize(int64& size) override;
    int32 GetPosition(int64& position) override;
    int32 Create() override;
    // Create, with the permissions of the owner alone (a folder 0700, a file 0600).
    int32 CreatePrivate();
    int32 Delete() override;
    int32 Open() override;
    int32 Close() override;
    int32 Rename(const TQRString& newPath) override;
    int32 Read(void* buffer, int32 count, int32* read) override;
    int32 Write(const void* bytes, int32 count, int32* written) override;
    int32 Seek(int64 offset, int32 origin) override;
    int32 SetSize(int64 size) override;
    int32 View(uint64 offset, uint64 count, TQRFileView& out) override;
    int32 SetName(const TQRString& name) override;
    int32 SetExtensionCode(int32 code) override;
    int32 SetInfo(const TQRFileInfo& info) override;
    bool IsSameFile(TQRFileBase& other) override;
    // Through a temporary file beside the destination that then replaces it; the files that
    // were open are opened again.
    int32 CopyTo(TQRFileBase& destination) override;
    int GetHandle() override;
    // rename(2), or a copy and the source's removal across file systems; the destination is
    // never deleted, and the object keeps its path.
    int32 MoveTo(TQRFileBase& destination) override;

private:
    // A safe replacement hands over its temporary file already open.
    friend class TQRSafeReplace;

    int32 CreateWithModes(uint32 folderMode, uint32 fileMode);

    int fHandle = -1;
};

// Makes a new TQRFile in the slot (throws 0x80010002 without memory).
template <class TSlot>
void QRNewFile(TQRCountedPtr<TSlot>& slot)
{
    QRNewCounted<TQRFile>(slot);
}

// A name that can stand for one file or folder: not empty, not "." or "..", without a separator.
bool QRIsPlainFileName(const TQRString& name) noexcept;
// Every '\' becomes the separator; ':' is an ordinary character.
void QRNormalizeSeparators(TQRString& path) noexcept;
// The extension code of a path: 0 when a separator comes before any '.' scanning back, or the
// '.' is the leaf's first or the path's last character.
int32 QRPathToTypeCode(const char* path) noexcept;
// The first four characters, lower-cased, high byte first, zero-padded; 0 for none.
int32 QRExtensionToCode(const char* extension) noexcept;
// The code cut to the three characters that file-type lists keep.
constexpr int32 QRExtensionToListCode(int32 code) noexcept
{
    return int32(uint32(code) & 0xFFFFFF00u);
}
// The name's extension code is in the list, compared on three characters; false for no list.
bool QRMatchExtension(const char* name, const TQRArray<int32>* codes) noexcept;

// The program's own path, read once and kept; 0x8001002B when it cannot be had or named.
int32 QRGetApplicationPath(TQRString& out);
void QRFreeApplicationPath() noexcept;
// The application path's folder with its separator; empty when the path cannot be had.
void QRGetApplicationFolder(TQRString& out);

// Paths across the boundary: native to UTF-8 and back; 0x8001002B when a path cannot be named.
int32 QRPathToSystem(const TQRString& path, TQRString& out);
int32 QRPathFromSystem(const char* path, TQRString& out);

// 100-nanosecond units since 1601 from seconds and nanoseconds since 1970, and back.
uint64 QRFileTimeFromUnix(int64 seconds, int64 nanoseconds) noexcept;
void QRFileTimeToUnix(uint64 fileTime, int64& seconds, int64& nanoseconds) noexcept;

// Test hook: the nth call from now of the operation fails with the errno value given; nth 0
// switches the operation's fault off. kCreate is the exclusive creation of a safe
// replacement's temporary file; kInfo the permission change of SetInfo.
enum class TQRFileFault { kRead, kWrite, kSync, kRename, kCreate, kInfo };
void QRInjectFileFault(TQRFileFault operation, uint32 nth, int error) noexcept;
