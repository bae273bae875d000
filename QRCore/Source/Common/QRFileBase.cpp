/*
 * Does the path arithmetic, copying and type lookup that file classes share, and leaves the disk
 * work to overriding methods. The path getters and setters cut fPath at the offsets FindLeaf
 * returns, and the setters hand the new path to SetPath or SetFullPath instead of storing it
 * themselves. CopyTo, MoveTo and CreateWithFolders are built from overridden primitives such as
 * Exists, Open, Read and Write. File types come from one program-wide resolver, which must be
 * installed before GetFileType or SetFileType can succeed. The free functions at the end pack
 * extensions into 32-bit codes and convert between Unix times and 100-nanosecond file times.
 */
#include "QRFile.h"

#include "QRCodePage.h"
#include "QRException.h"
#include "QRVolume.h"

#include <algorithm>
#include <cstring>

namespace {

// Not owned: nothing here deletes it, so whoever installs it keeps the object alive while it is
// set. While it is null, GetFileType and SetFileType return kQRErrIO.
TQRFileTypeResolver* gResolver = nullptr;

// The leaf of a path: [start, end), a folder's trailing separator left out; dot is the index
// of the extension's '.', or -1. A '.' that starts the leaf starts a name, not an extension.
struct TLeaf {
    int32 start = 0;
    int32 end = 0;
    int32 dot = -1;
};

// For "/a/b.txt" this gives start 3, dot 4 and end 8; for "/a/b/" it gives start 3 and end 4, so a
// folder's name is found the same way as a file's.
TLeaf FindLeaf(const TQRString& path)
{
    const char* text = path.Buffer();
    TLeaf leaf;
    leaf.end = path.GetByteLength();
    // The length test keeps "/" whole; its leaf is then empty, with start and end both 1.
    if (leaf.end > 1 && text[leaf.end - 1] == kQRPathSeparator)
        --leaf.end;
    leaf.start = leaf.end;
    while (leaf.start > 0 && text[leaf.start - 1] != kQRPathSeparator)
        --leaf.start;
    // Scanning from the end splits "a.tar.gz" before "gz", not before "tar.gz".
    for (int32 i = leaf.end - 1; i > leaf.start; --i) {
        if (text[i] == '.') {
            leaf.dot = i;
            break;
        }
    }
    return leaf;
}

// The path with [from, to) replaced by the bytes.
void ReplaceRange(const TQRString& path, int32 from, int32 to, const char* bytes, int32 n, TQRString& out)
{
    // The result is built in its own string, so out may be the same object as path.
    TQRHeapString result(path.Buffer(), from);
    result.AppendBytes(bytes, n);
    result.AppendBytes(path.Buffer() + to, path.GetByteLength() - to);
    out.Assign(result);
}

// CopyTo starts with this size and halves it while memory is short, trying 16384, 8192, 4096,
// 2048, 1024 and finally 512.
constexpr int32 kCopyBufferSize = 16384;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64 kEpochDifference = 11644473600;
constexpr int32 kMinCopyBufferSize = 512;

} // namespace

void QRSetFileTypeResolver(TQRFileTypeResolver* resolver) noexcept
{
    gResolver = resolver;
}

TQRFileBase::TQRFileBase()
{
    fInfo.type = 0;
    fInfo.creator = 0;
}

// The body returns no value, so it depends on QRAbstractCall not coming back. The same holds for
// the other methods here that consist of that call alone.
int32 TQRFileBase::SetPath(const TQRString&, bool)
{
    QRAbstractCall();
}

int32 TQRFileBase::SetFullPath(const TQRString&, bool)
{
    QRAbstractCall();
}

int32 TQRFileBase::SetFrom(const TQRFileBase&)
{
    QRAbstractCall();
}

int32 TQRFileBase::SetAccessMode(int32)
{
    QRAbstractCall();
}

bool TQRFileBase::Exists()
{
    QRAbstractCall();
}

bool TQRFileBase::IsOpen()
{
    QRAbstractCall();
}

int32 TQRFileBase::ReadInfo(TQRFileInfo&)
{
    QRAbstractCall();
}

int32 TQRFileBase::GetExtensionCode(int32&)
{
    QRAbstractCall();
}

int32 TQRFileBase::GetSize(int64&)
{
    QRAbstractCall();
}

int32 TQRFileBase::GetPosition(int64&)
{
    QRAbstractCall();
}

int32 TQRFileBase::Create()
{
    QRAbstractCall();
}

int32 TQRFileBase::Delete()
{
    QRAbstractCall();
}

int32 TQRFileBase::Open()
{
    QRAbstractCall();
}

int32 TQRFileBase::Close()
{
    QRAbstractCall();
}

int32 TQRFileBase::Rename(const TQRString&)
{
    QRAbstractCall();
}

int32 TQRFileBase::Read(void*, int32, int32*)
{
    QRAbstractCall();
}

int32 TQRFileBase::Write(const void*, int32, int32*)
{
    QRAbstractCall();
}

int32 TQRFileBase::Seek(int64, int32)
{
    QRAbstractCall();
}

int32 TQRFileBase::SetSize(int64)
{
    QRAbstractCall();
}

// Unlike the abstract methods around it, this one reports an ordinary error code, so a file class
// that offers no views need not override it.
int32 TQRFileBase::View(uint64, uint64, TQRFileView&)
{
    return kQRErrNotImplemented;
}

int32 TQRFileBase::SetExtensionCode(int32)
{
    QRAbstractCall();
}

int32 TQRFileBase::SetInfo(const TQRFileInfo&)
{
    QRAbstractCall();
}

int TQRFileBase::GetHandle()
{
    QRAbstractCall();
}

// The type is derived from the extension alone, through the resolver; the file's contents are not
// looked at. An extension the resolver does not know gives kQRErrIO.
int32 TQRFileBase::GetFileType(int32& type)
{
    int32 code = 0;
    GetExtensionCode(code);
    if (!gResolver || !gResolver->FindTypeForExtension(QRExtensionToListCode(code), type))
        return kQRErrIO;
    return kQRNoError;
}

int32 TQRFileBase::SetFileType(int32 type)
{
    int32 code = 0;
    GetExtensionCode(code);
    bool listed = false;
    int32 first = 0;
    if (!gResolver || !gResolver->FindExtensionsOfType(type, QRExtensionToListCode(code), listed, first))
        return kQRErrIO;
    // An extension that already belongs to the type is kept, even if it is not the type's first
    // one. A type with no extension (first is 0) leaves the path alone and still succeeds.
    if (!listed && first != 0)
        return SetExtensionCode(first);
    return kQRNoError;
}

// bytes is cleared first, so it reads 0 whenever an error code is returned.
int32 TQRFileBase::GetFreeSpace(uint64& bytes)
{
    bytes = 0;
    TQRVolume volume;
    int32 code = volume.SetFromFile(*this);
    if (code == kQRNoError)
        bytes = volume.freeBytes;
    return code;
}

bool QRIsPlainFileName(const TQRString& name) noexcept
{
    if (name.IsEmpty() || name.Find(uint16(kQRPathSeparator), 0) >= 0)
        return false;
    const char* text = name.Buffer();
    // Refuses exactly "." and "..", which would name a folder. Names such as ".a", "..a" and "..."
    // pass. The terminating zero ends the tests early, so nothing beyond it is read.
    return !(text[0] == '.' && (text[1] == 0 || (text[1] == '.' && text[2] == 0)));
}

// Recurses upward until it meets a folder that exists, then creates downward as the calls return.
// With only "/a/" present, "/a/b/c.txt" first creates "/a/b/" and then the file. A path with no
// parent part, such as a bare name, gives kQRErrNotFound before Exists is asked.
int32 TQRFileBase::CreateWithFolders()
{
    TQRHeapString parent;
    GetParentPath(parent);
    if (fPath.IsEmpty() || parent.IsEmpty())
        return kQRErrNotFound;
    if (Exists())
        return kQRNoError;
    TQRCountedPtr<TQRFileBase> folder;
    QRNewFile(folder);
    folder->SetPath(parent, true);
    int32 code = folder->Exists() ? kQRNoError : folder->CreateWithFolders();
    // A parent that could not be made stops the chain, and its error code is the one returned.
    return code != kQRNoError ? code : Create();
}

void TQRFileBase::GetName(TQRString& out) const
{
    TLeaf leaf = FindLeaf(fPath);
    out.AssignBytes(fPath.Buffer() + leaf.start, leaf.end - leaf.start);
}

// Cuts after the last separator, so "/a/b/" comes back unchanged, while GetParentPath steps over
// the trailing separator and gives "/a/". CreateWithFolders needs the latter to climb.
void TQRFileBase::GetFolderPath(TQRString& out) const
{
    int32 last = fPath.ReverseFind(kQRPathSeparator, fPath.GetCharCount() - 1);
    out.AssignBytes(fPath.Buffer(), last + 1);
}

void TQRFileBase::GetParentPath(TQRString& out) const
{
    out.AssignBytes(fPath.Buffer(), FindLeaf(fPath).start);
}

// Only the last extension is dropped: "a.tar.gz" gives "a.tar", and a name that starts with its
// only dot is returned whole.
void TQRFileBase::GetBaseName(TQRString& out) const
{
    TLeaf leaf = FindLeaf(fPath);
    int32 end = leaf.dot >= 0 ? leaf.dot : leaf.end;
    out.AssignBytes(fPath.Buffer() + leaf.start, end - leaf.start);
}

// The dot is not included. A name without a dot and a name that ends in one both give an empty
// string.
void TQRFileBase::GetExtension(TQRString& out) const
{
    TLeaf leaf = FindLeaf(fPath);
    if (leaf.dot < 0)
        out.AssignBytes(nullptr, 0);
    else
        out.AssignBytes(fPath.Buffer() + leaf.dot + 1, leaf.end - leaf.dot - 1);
}

// The leaf excludes a folder's trailing separator, so it survives the replacement: "/a/b/" with
// the name "c" becomes "/a/c/".
int32 TQRFileBase::SetName(const TQRString& name)
{
    TLeaf leaf = FindLeaf(fPath);
    TQRHeapString path;
    ReplaceRange(fPath, leaf.start, leaf.end, name.Buffer(), name.GetByteLength(), path);
    return SetPath(path, IsFolder());
}

int32 TQRFileBase::SetExtension(const TQRString& extension)
{
    TLeaf leaf = FindLeaf(fPath);
    TQRHeapString path;
    if (leaf.dot >= 0) {
        ReplaceRange(fPath, leaf.dot + 1, leaf.end, extension.Buffer(), extension.GetByteLength(), path);
    } else {
        TQRHeapString dotted(".");
        dotted.Append(extension);
        // An empty range at the leaf's end makes this an insertion, which lands before a folder's
        // trailing separator.
        ReplaceRange(fPath, leaf.end, leaf.end, dotted.Buffer(), dotted.GetByteLength(), path);
    }
    return SetPath(path, IsFolder());
}

int32 TQRFileBase::GetRelativePath(TQRString& out, const TQRString& base) const
{
    TQRHeapString folder(base);
    // Ending the base in a separator keeps "/a/b" from matching "/a/bc/d".
    if (!folder.IsEmpty() && folder.CharAt(folder.GetCharCount() - 1) != kQRPathSeparator)
        folder.AppendChar(kQRPathSeparator);
    int32 n = folder.GetByteLength();
    if (n > 0 && fPath.GetByteLength() >= n && std::memcmp(fPath.Buffer(), folder.Buffer(), size_t(n)) == 0)
        out.AssignBytes(fPath.Buffer() + n - 1, fPath.GetByteLength() - n + 1);
    else
        out.Assign(fPath);
    return kQRNoError;
}

int32 TQRFileBase::SetRelativePath(const TQRString& relative, const TQRString& base, bool folder)
{
    TQRHeapString path(relative);
    QRNormalizeSeparators(path);
    // A leading separator means the path hangs below base; anything else is used as it stands. The
    // base's own trailing separator is dropped first so that the join has one, not two.
    if (path.CharAt(0) == kQRPathSeparator) {
        TQRHeapString joined(base);
        if (joined.CharAt(joined.GetCharCount() - 1) == kQRPathSeparator)
            joined.SetLength(joined.GetCharCount() - 1);
        joined.Append(path);
        path.Assign(joined);
    }
    return SetFullPath(path, folder);
}

// Compares path text only; the disk is not asked, so two paths that reach one file through a link
// count as different.
bool TQRFileBase::IsSameFile(TQRFileBase& other)
{
    return fPath.Equals(other.fPath);
}

void TQRFileBase::GetURL(TQRString& out) const
{
    TQRHeapString url("file://");
    url.Append(fPath);
    out.Assign(url);
}

// Works on files that are open or closed. Files found open stay open, though with their positions
// moved, and only those opened here are closed again. Both access modes are put back at the end,
// on failure too.
int32 TQRFileBase::CopyTo(TQRFileBase& destination)
{
    const int32 sourceMode = GetAccessMode();
    const int32 destinationMode = destination.GetAccessMode();
    int32 code = destination.SetAccessMode(kQRFileWrite);
    if (code == kQRNoError)
        code = SetAccessMode(kQRFileRead);
    if (code == kQRNoError && !destination.Exists())
        code = destination.Create();
    bool openedDestination = false;
    bool openedSource = false;
    if (code == kQRNoError && !destination.IsOpen())
        openedDestination = (code = destination.Open()) == kQRNoError;
    if (code == kQRNoError && !IsOpen())
        openedSource = (code = Open()) == kQRNoError;
    int64 size = 0;
    if (code == kQRNoError)
        code = GetSize(size);

    TQROwnedBlock buffer;
    int32 bufferSize = kCopyBufferSize;
    while (code == kQRNoError && !buffer) {
        try {
            buffer.reset(QRMemMgr::Allocate(size_t(bufferSize)));
        } catch (const TQRException& e) {
            // Running out of memory is retried at half the size; any other exception, or a failure
            // at 512 bytes, ends the loop through code.
            if (e.GetCode() != kQRErrNoMemory || bufferSize / 2 < kMinCopyBufferSize)
                code = kQRErrNoMemory;
            bufferSize /= 2;
        }
    }
    if (code == kQRNoError)
        code = Seek(0, 0);
    if (code == kQRNoError)
        code = destination.Seek(0, 0);
    for (int64 copied = 0; code == kQRNoError && copied < size;) {
        int32 n = 0;
        // The last request is cut to what remains: 40000 bytes are read as 16384, 16384 and 7232.
        code = Read(buffer.get(), int32(std::min<int64>(bufferSize, size - copied)), &n);
        // An end-of-data code that comes with bytes still delivers them, so they have to be
        // written.
        if (code == kQRErrEndOfData && n > 0)
            code = kQRNoError;
        if (code == kQRNoError)
            code = destination.Write(buffer.get(), n, nullptr);
        copied += n;
        // A read that delivers nothing would otherwise repeat without end, since copied no longer
        // grows.
        if (n == 0)
            break;
    }
    // A longer destination must not keep its old tail.
    if (code == kQRNoError)
        code = destination.SetSize(size);

    if (openedSource)
        Close();
    if (openedDestination)
        destination.Close();
    SetAccessMode(sourceMode);
    destination.SetAccessMode(destinationMode);
    int32 type = 0;
    // The type is carried over only after a good copy. The outcome of SetFileType is not reported,
    // and it may change the destination's extension.
    if (code == kQRNoError && GetFileType(type) == kQRNoError)
        destination.SetFileType(type);
    return code;
}

// The source is deleted only once the copy has succeeded. If the deletion fails, both files exist
// and its code is returned.
int32 TQRFileBase::MoveTo(TQRFileBase& destination)
{
    int32 code = CopyTo(destination);
    return code == kQRNoError ? Delete() : code;
}

void QRNormalizeSeparators(TQRString& path) noexcept
{
    QRReplaceChar(path.Buffer(), '\\', kQRPathSeparator);
}

// The scan stops at the first separator or dot from the end. "/a/b.txt" gives the code of "txt";
// "/a/.rc", "/a/b." and a path ending in a separator give 0.
int32 QRPathToTypeCode(const char* path) noexcept
{
    int32 n = int32(std::strlen(path));
    for (int32 i = n - 1; i >= 0; --i) {
        if (path[i] == kQRPathSeparator)
            return 0;
        if (path[i] == '.') {
            if (i == 0 || path[i - 1] == kQRPathSeparator || i == n - 1)
                return 0;
            return QRExtensionToCode(path + i + 1);
        }
    }
    return 0;
}

// Packs up to four lower-cased characters, first one highest, padded with zero bytes: "TXT"
// becomes 0x74787400, and anything after the fourth character is ignored.
int32 QRExtensionToCode(const char* extension) noexcept
{
    uint32 code = 0;
    int32 i = 0;
    for (; i < 4 && extension[i]; ++i)
        code = (code << 8) | QRCharLower(uint8(extension[i]));
    // An empty extension is handled apart because shifting a 32-bit value by 32 is undefined.
    return i == 0 ? 0 : int32(code << (8 * (4 - i)));
}

bool QRMatchExtension(const char* name, const TQRArray<int32>* codes) noexcept
{
    if (!codes)
        return false;
    // Both sides go through QRExtensionToListCode, so the codes are compared in the same form.
    int32 code = QRExtensionToListCode(QRPathToTypeCode(name));
    for (uint32 i = 0; i < codes->GetCount(); ++i) {
        if (QRExtensionToListCode((*codes)[i]) == code)
            return true;
    }
    return false;
}

// Unix time 0 becomes 116444736000000000. Nanoseconds are cut to whole ticks of 100, and times
// before 1601 become 0.
uint64 QRFileTimeFromUnix(int64 seconds, int64 nanoseconds) noexcept
{
    int64 ticks = (seconds + kEpochDifference) * 10000000 + nanoseconds / 100;
    return ticks < 0 ? 0 : uint64(ticks);
}

void QRFileTimeToUnix(uint64 fileTime, int64& seconds, int64& nanoseconds) noexcept
{
    // Dividing before subtracting keeps nanoseconds from going negative: for times before 1970
    // only seconds does, so a fileTime of 5 gives -11644473600 seconds and 500 nanoseconds.
    seconds = int64(fileTime / 10000000) - kEpochDifference;
    nanoseconds = int64(fileTime % 10000000) * 100;
}
