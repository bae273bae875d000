/*
 * Gives a file buffered reading and writing through a single movable window. fBufferOffset is the
 * window's place in the file, fIndex the position inside it, and fValid the number of bytes it
 * holds. Reads and writes fill the window with LoadBuffer when first needed, and MoveBuffer writes
 * changed bytes back before the window goes elsewhere. Flags describe the latest operation, while
 * fResult keeps the first file error until the next Open. Paths stored in a stream are written
 * relative to the stream's own file by the two functions at the end.
 */
#include "QRFileStream.h"

#include "QRException.h"
#include "QRMemMgr.h"

#include <algorithm>
#include <cstring>

TQRFileStream::TQRFileStream(TQRFileBase& file, int32 mode, int32 bufferSize, bool* created)
{
    if (created)
        *created = false;
    // The mode must be set before Open, which takes kQRFileNoCreate from it. Only the read and
    // write bits are passed on to the file.
    SetMode(mode == kQRFileKeepMode ? file.GetAccessMode() : mode);
    int32 code = mode == kQRFileKeepMode ? kQRNoError : file.SetAccessMode(mode & kQRFileReadWrite);
    if (code != kQRNoError) {
        fFile.Assign(&file);
        Fail(code);
        return;
    }
    Open(file, bufferSize, created);
}

TQRFileStream::TQRFileStream(const TQRString& path, int32 mode, int32 bufferSize, bool* created)
{
    OpenPath(path, mode, bufferSize, created);
}

// Close writes out pending bytes, but its result is lost here; a caller that needs to know calls
// Close or Flush first.
TQRFileStream::~TQRFileStream()
{
    Close();
}

// Later errors often follow from the first, so only the first code is kept. The flag is raised
// each time because other operations clear it.
void TQRFileStream::Fail(int32 code) noexcept
{
    if (fResult == kQRNoError)
        fResult = code;
    RaiseFlags(kQRStreamError);
}

int32 TQRFileStream::OpenPath(const TQRString& path, int32 mode, int32 bufferSize, bool* created)
{
    if (created)
        *created = false;
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    SetMode(mode);
    int32 code = file->SetFullPath(path, false);
    if (code == kQRNoError)
        code = file->SetAccessMode(mode & kQRFileReadWrite);
    if (code != kQRNoError) {
        fFile = file;
        Fail(code);
        return code;
    }
    return Open(*file.Get(), bufferSize, created);
}

int32 TQRFileStream::Open(TQRFileBase& file, int32 bufferSize, bool* created)
{
    // Has to come before fFile changes: pending bytes still belong to the file that was open until
    // now.
    Close();
    ClearFlags();
    fFile.Assign(&file);
    const int32 access = file.GetAccessMode();
    SetMode(access | (GetMode() & kQRFileNoCreate));
    fLength = 0;
    fBufferOffset = 0;
    fIndex = 0;
    fValid = 0;
    fDirty = false;
    fLoaded = false;
    fResult = kQRNoError;

    bool made = false;
    int32 code = file.Exists() ? file.Open() : kQRErrNotFound;
    // A missing file is created only with write access and without kQRFileNoCreate; otherwise
    // kQRErrNotFound stands.
    if (code == kQRErrNotFound && (access & kQRFileWrite) && !(GetMode() & kQRFileNoCreate)) {
        code = file.Create();
        if (code == kQRNoError)
            code = file.Open();
        made = code == kQRNoError;
    }
    int64 size = 0;
    if (code == kQRNoError)
        code = file.GetSize(size);
    // Write access alone starts the file afresh. With read and write access the old contents stay.
    if (code == kQRNoError && (access & kQRFileReadWrite) == kQRFileWrite) {
        code = file.SetSize(0);
        size = 0;
    }
    // Stream positions are 32-bit.
    if (code == kQRNoError && size > INT32_MAX)
        code = kQRErrIO;
    // A request for 0 or fewer bytes becomes 1. When memory is short the size is halved down to a
    // single byte, which is still enough for the loops below to advance.
    int32 room = std::max(bufferSize, 1);
    while (code == kQRNoError && !fBlock) {
        try {
            fBlock.reset(QRMemMgr::Allocate(size_t(room)));
        } catch (const TQRException& e) {
            if (e.GetCode() != kQRErrNoMemory || room == 1)
                code = kQRErrNoMemory;
            room /= 2;
        }
    }
    if (created)
        *created = made && code == kQRNoError;
    if (code != kQRNoError) {
        file.Close();
        Fail(code);
        return code;
    }
    fBuffer = static_cast<uint8*>(fBlock.get());
    fBufferSize = room;
    fLength = size;
    fOpen = true;
    return kQRNoError;
}

// Writes the whole valid part of the window, not just the changed bytes: with 100 valid bytes at
// offset 4096 and 10 of them overwritten, all 100 go back to 4096.
bool TQRFileStream::FlushBuffer()
{
    if (!fDirty)
        return true;
    // Cleared before the attempt, so a failed write is reported once and not repeated by Close.
    fDirty = false;
    int32 code = fFile->Seek(fBufferOffset, kQRSeekFromStart);
    if (code == kQRNoError)
        code = fFile->Write(fBuffer, fValid, nullptr);
    if (code != kQRNoError) {
        Fail(code);
        return false;
    }
    return true;
}

// Reads nothing itself: it leaves fLoaded false and the next access loads, so several seeks in a
// row cost no reads. The window moves even when the flush fails.
bool TQRFileStream::MoveBuffer(int64 offset)
{
    bool flushed = FlushBuffer();
    fBufferOffset = offset;
    fIndex = 0;
    fValid = 0;
    fLoaded = false;
    return flushed;
}

// Expects no pending changes, since it discards the old contents; callers reach it after
// MoveBuffer or before anything was loaded. Success with fValid 0 means there is nothing to read
// here, either at the end of the file or in a stream that only writes.
bool TQRFileStream::LoadBuffer()
{
    fLoaded = true;
    fValid = 0;
    if (!(GetMode() & kQRFileRead) || fBufferOffset >= fLength)
        return true;
    int32 want = int32(std::min<int64>(fBufferSize, fLength - fBufferOffset));
    int32 got = 0;
    int32 code = fFile->Seek(fBufferOffset, kQRSeekFromStart);
    if (code == kQRNoError)
        code = fFile->Read(fBuffer, want, &got);
    if (code != kQRNoError && code != kQRErrEndOfData) {
        // Left unloaded, so that the next access tries the read again.
        fLoaded = false;
        Fail(code);
        return false;
    }
    fValid = got;
    return true;
}

int32 TQRFileStream::Flush()
{
    if (fOpen)
        FlushBuffer();
    // This is the first error since Open, which may be older than this flush.
    return fResult;
}

// May be called repeatedly; once closed it just returns the kept result. The file is closed even
// if the flush failed, and fFile stays set, so the path functions still have their base.
int32 TQRFileStream::Close()
{
    if (!fOpen)
        return fResult;
    FlushBuffer();
    int32 code = fFile->Close();
    if (code != kQRNoError)
        Fail(code);
    fOpen = false;
    fBlock.reset();
    fBuffer = nullptr;
    return fResult;
}

int32 TQRFileStream::GetPosition()
{
    return int32(Position());
}

void TQRFileStream::Seek(int32 offset, int32 origin)
{
    ClearFlags();
    int64 target = SeekTarget(int32(Position()), int32(fLength), offset, origin);
    if (!fOpen || target < 0 || target > INT32_MAX) {
        RaiseFlags(kQRStreamError);
        return;
    }
    // A position past the end is flagged but still taken, so a write can follow there.
    if (target > fLength)
        RaiseFlags(kQRStreamEndOfData);
    // The end of the valid bytes counts as inside, so appending goes on in the same window. With
    // offset 100 and 50 valid bytes, targets 100 to 150 only move fIndex and 151 moves the window.
    if (fLoaded && target >= fBufferOffset && target <= fBufferOffset + fValid)
        fIndex = int32(target - fBufferOffset);
    else
        MoveBuffer(target);
}

int32 TQRFileStream::ReadBytes(void* buffer, int32 n)
{
    ClearFlags();
    int32 done = 0;
    if (!fOpen || !(GetMode() & kQRFileRead)) {
        RaiseFlags(kQRStreamError);
        // Skips the loop but still records a last count of 0.
        n = 0;
    }
    auto* out = static_cast<uint8*>(buffer);
    while (done < n) {
        int64 position = Position();
        if (position >= fLength) {
            RaiseFlags(kQRStreamEndOfData);
            break;
        }
        if (!fLoaded && !LoadBuffer())
            break;
        if (fIndex >= fValid) {
            if (!MoveBuffer(position) || !LoadBuffer())
                break;
            // The file delivered less than fLength promised; without this exit the loop would load
            // the same place forever.
            if (fValid == 0) {
                RaiseFlags(kQRStreamEndOfData);
                break;
            }
        }
        // Takes the least of what is wanted, what the window holds and what the file has left. A
        // request for 10 bytes with 4 left in the window takes 4, reloads, then takes 6.
        int32 take = int32(std::min({int64(n - done), int64(fValid - fIndex), fLength - position}));
        std::memcpy(out + done, fBuffer + fIndex, size_t(take));
        fIndex += take;
        done += take;
    }
    SetLastCount(done);
    return done;
}

bool TQRFileStream::ReadChar(char& out)
{
    // Shortcut for a byte already in the window; loading, end of data and errors are left to
    // ReadBytes.
    if (fOpen && fLoaded && fIndex < fValid && Position() < fLength && (GetMode() & kQRFileRead)) {
        ClearFlags();
        out = char(fBuffer[fIndex++]);
        return true;
    }
    return ReadBytes(&out, 1) == 1;
}

// Steps back one byte and puts c there in the window. The window is not marked dirty, so the step
// by itself causes no write.
void TQRFileStream::UnreadChar(char c)
{
    int64 position = Position();
    if (!fOpen || !(GetMode() & kQRFileRead) || position <= 0) {
        RaiseFlags(kQRStreamError);
        return;
    }
    if (!fLoaded || fIndex == 0) {
        // The part of the file that ends where this buffer began.
        int64 start = std::max<int64>(0, position - fBufferSize);
        if (!MoveBuffer(start) || !LoadBuffer())
            return;
        fIndex = int32(position - start);
        if (fIndex > fValid) {
            RaiseFlags(kQRStreamError);
            return;
        }
    }
    fBuffer[--fIndex] = uint8(c);
}

void TQRFileStream::WriteBytes(const void* bytes, int32 n)
{
    ClearFlags();
    // The whole length is checked first, so a write that would pass the 32-bit limit changes
    // nothing.
    if (!fOpen || !(GetMode() & kQRFileWrite) || n < 0 || Position() + n > INT32_MAX) {
        RaiseFlags(kQRStreamError);
        return;
    }
    const auto* in = static_cast<const uint8*>(bytes);
    while (n > 0) {
        // Loading first keeps the neighbours of the new bytes, because FlushBuffer later writes
        // the whole valid part back.
        if (!fLoaded && !LoadBuffer())
            return;
        if (fIndex == fBufferSize) {
            if (!MoveBuffer(Position()))
                return;
            // The moved window is not loaded yet; the next pass does that before copying.
            continue;
        }
        int32 take = std::min(n, fBufferSize - fIndex);
        std::memcpy(fBuffer + fIndex, in, size_t(take));
        fIndex += take;
        // Overwriting in the middle must not shorten the valid part, and fLength has to count
        // bytes that are still only in the window.
        fValid = std::max(fValid, fIndex);
        fDirty = true;
        fLength = std::max(fLength, Position());
        in += take;
        n -= take;
    }
}

void TQRFileStream::WritePath(const TQRString& path)
{
    TQRHeapString stored;
    // Before a file is attached the base is empty, and the path is then stored in full.
    QRMakeRelativePath(path, stored, fFile ? fFile->GetPathText() : QREmptyString);
    WriteQuoted(stored.Buffer());
}

void TQRFileStream::ReadPath(TQRString& path)
{
    char stored[257];
    ReadQuoted(stored, sizeof stored);
    QRResolveRelativePath(TQRHeapString(stored), path, fFile ? fFile->GetPathText() : QREmptyString);
}

namespace {

int32 CountSeparators(const char* text, int32 n)
{
    return int32(std::count(text, text + n, kQRPathSeparator));
}

} // namespace

// With "/a/c/d.qr" as base, "/a/b/x.txt" is stored as "::b:x.txt": the first ':' marks the form,
// each further leading one climbs a folder, and later ones are separators. A file beside the base
// is stored as ":x.txt".
void QRMakeRelativePath(const TQRString& path, TQRString& out, const TQRString& baseFilePath)
{
    const char* p = path.Buffer();
    const char* base = baseFilePath.Buffer();
    int32 common = 0;
    while (common < path.GetByteLength() && common < baseFilePath.GetByteLength() && p[common] == base[common])
        ++common;
    // Goes back to a whole folder: "/a/bar" and "/a/baz" agree on five characters but share only
    // "/a/".
    int32 last = common - 1;
    while (last >= 0 && p[last] != kQRPathSeparator)
        --last;
    // ':' marks the stored form, and '\' becomes a separator when it is read back.
    if (last < 0 || path.Find(':', 0) >= 0 || path.Find('\\', 0) >= 0) {
        out.Assign(path);
        return;
    }
    int32 climbs = CountSeparators(base, baseFilePath.GetByteLength()) - CountSeparators(p, common);
    TQRHeapString stored;
    for (int32 i = 0; i < climbs; ++i)
        stored.AppendChar(':');
    stored.AppendBytes(p + last, path.GetByteLength() - last);
    QRReplaceChar(stored.Buffer(), kQRPathSeparator, ':');
    out.Assign(stored);
}

void QRResolveRelativePath(const TQRString& stored, TQRString& out, const TQRString& baseFilePath)
{
    if (stored.CharAt(0) != ':') {
        out.Assign(stored);
        return;
    }
    int32 climbs = 0;
    while (stored.CharAt(1 + climbs) == ':')
        ++climbs;
    const char* base = baseFilePath.Buffer();
    // For "::b:x.txt" and the base "/a/c/d.qr", 3 separators less 1 climb keep "/a/". The lower
    // limit of 1 holds the result at the root when there are more climbs than folders.
    int32 keep = std::max(CountSeparators(base, baseFilePath.GetByteLength()) - climbs, 1);
    int32 prefix = 0;
    for (int32 seen = 0; prefix < baseFilePath.GetByteLength() && seen < keep; ++prefix) {
        if (base[prefix] == kQRPathSeparator)
            ++seen;
    }
    TQRHeapString result(base, prefix);
    result.AppendBytes(stored.Buffer() + 1 + climbs, stored.GetByteLength() - 1 - climbs);
    // Starts after the prefix, so a ':' or '\' in the base's own folders is left as it is.
    QRReplaceChar(result.Buffer() + prefix, ':', kQRPathSeparator);
    QRReplaceChar(result.Buffer() + prefix, '\\', kQRPathSeparator);
    out.Assign(result);
}
