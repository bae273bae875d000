// An open resource file: its map, the resources in it, and its place on the resource chain.
//
// File layout (all integers big-endian): a 256-byte header {data offset, map offset, data
// length, map length, 240 zero bytes}, the data area (one block per resource: an int32
// length and the bytes) and the map (a copy of the header's four values, three kept words,
// the type-list and name-list offsets, the type list, the reference lists and the names).
// Files written here always have the data area at 256 and the map at the end; any layout a
// correct writer makes is read.
#pragma once

#include "QRException.h"
#include "QRResource.h"
#include "QRResourceMap.h"
#include "QRTypes.h"

#include <memory>
#include <vector>

class TQRFile;
class TQRFileBase;
class TQRProgress;

// Where one block of a whole-file write comes from: a handle's bytes, or the document.
struct TQRBlockSource {
    const uint8* bytes = nullptr;
    uint64 filePosition = 0;  // of the block's bytes, behind its length word
    bool fromFile = false;
};
class TQRString;

constexpr TQRFourCC kQRTypeStringList = 'STR#';
constexpr TQRFourCC kQRCreatorTarvolin = 'TRVL';
constexpr TQRFourCC kQRTypeResourceFile = 'rsr ';

class TQRResourceFile {
public:
    // Opens the file object (read-write or read-only) and reads the map. On success the file
    // is the head of the resource chain and its path is registered; IsOnChain tells.
    TQRResourceFile(TQRFileBase* file, bool readWrite, bool preload);
    TQRResourceFile(const TQRResourceFile&) = delete;
    TQRResourceFile& operator=(const TQRResourceFile&) = delete;
    // Closes the file first when it is still open.
    ~TQRResourceFile();

    // Writes pending changes, leaves the chain and the registry, and closes the file object;
    // answers the code of the write (a failed one leaves the file on disk as it was). Handles
    // that callers still hold become detached and keep their data.
    int32 Close() noexcept;
    // Off: closing drops pending changes instead of writing them, for a file whose owner
    // writes only through Update (a document whose failed save must not reach the disk).
    void SetUpdatesOnClose(bool on) noexcept { fUpdatesOnClose = on; }
    // The file's bytes are read whole by the next read that misses and kept, so that every read
    // after it costs no call: for the program's own data file, which is read-only, small, never
    // changed while the program runs, and read by every window it opens. A read-write file, or
    // one of over 16 MiB, reads as ever. A resource of a file held whole stays loaded when its
    // last reference goes, and the next getter has its bytes copied again from the held file.
    void KeepWholeFile() noexcept;

    bool IsOnChain() const noexcept { return fOnChain; }
    // Why the open failed (0 after a successful open).
    int32 GetOpenError() const noexcept { return fOpenError; }
    bool IsReadWrite() const noexcept { return fReadWrite; }
    int32 GetRegistryIndex() const noexcept { return fRegistryIndex; }
    TQRResourceFile* GetNext() const noexcept { return fNext; }
    TQRFileBase* GetFileObject() const noexcept { return fFile; }
    // The map must be written even if no entry carries the changed bit.
    bool IsMapChanged() const noexcept { return fMapChanged; }

    // Writes the whole file when the map or an entry changed; a read-only file with pending
    // changes answers 0x8001002D and writes nothing.
    int32 Update(TQRProgress* progress) noexcept;
    // Writes the whole file anew, compact, through a temporary file that replaces the
    // document only when it is complete. A failure (also of memory) leaves the document and
    // the map as they were. Once the document is replaced the save has succeeded; should the
    // new file then not open again (after one retry), every later read or write of the file
    // answers the code of that open.
    int32 WriteFile(TQRProgress* progress) noexcept;

    // Single resources. Every handle handed out carries one reference for the caller. Without
    // load a handle comes without its data (size 0).
    int32 GetResource(TQRFourCC type, int16 id, TQRResource** handle, bool load);
    int32 GetIndResource(TQRFourCC type, int32 index, TQRResource** handle, bool load);
    // What GetIndResource's handle, GetAttributes, IsNamed and GetDiskSize tell of the resource
    // at the index (from 1), without making a handle for it: a listing of a big file needs
    // nothing more. The name, when given, takes the stored name's bytes; the listing points at
    // them too, valid until the map or the handle changes. The first listing since the map was
    // read takes every block's length word in one pass.
    struct TListing {
        int16 id = 0;
        uint8 attributes = 0;
        bool named = false;
        int32 size = 0;
        const char* nameBytes = nullptr;
        int32 nameLength = 0;
    };
    int32 GetIndListing(TQRFourCC type, int32 index, TListing& out, TQRString* name);
    // Every listing of the type at once, in index order, as GetIndListing gives them one by
    // one; the first failing listing's code ends it. Throws without memory.
    int32 GetListings(TQRFourCC type, std::vector<TListing>& out);
    int32 CountResources(TQRFourCC type) const noexcept;
    int32 CountTypes() const noexcept;
    int32 GetIndType(TQRFourCC* type, int32 index) const noexcept;
    // This file, then each file below it on the chain.
    int32 FindInChain(TQRFourCC type, int16 id, TQRResource** handle, bool load);

    int32 GetAttributes(TQRResource* handle, uint8* attributes) const noexcept;
    int32 SetAttributes(TQRResource* handle, uint8 attributes) noexcept;
    // A new id and, when given, a new name for the entry and its handle.
    int32 SetInfo(TQRResource* handle, int16 id, const TQRString* name);
    int32 MarkChanged(TQRResource* handle) noexcept;
    // Takes a detached handle into the map, marked changed; the caller keeps its reference.
    int32 AddResource(TQRResource* handle);
    // The handle leaves the map, detached, keeping its data.
    int32 RemoveResource(TQRResource* handle) noexcept;
    int32 ReleaseResource(TQRResource* handle, bool destroy) noexcept;
    // Appends the changed resource's data to the file; the file's own map keeps describing
    // the old block until the next whole-file write.
    int32 WriteResource(TQRResource* handle);
    // The length stored in the file for the entry's block; an entry without a block answers
    // its handle's size.
    int32 GetDiskSize(TQRResource* handle, int32* size);

    // Item index (from 1) of 'STR#' id, translated to the native character set; the string
    // is left as it was on failure. Without thisFileOnly older files are asked when this one
    // lacks the list.
    int32 GetIndString(TQRString& string, int16 id, int32 index, bool thisFileOnly);
    int32 CountIndStrings(int32* count, int16 id, bool thisFileOnly);

private:
    friend class TQRResource;
    friend void QRResetResourceChain() noexcept;
    friend void QRFreeOpenFileRegistry() noexcept;

    int32 OpenFile(int32 mode);
    void CloseFile() noexcept;
    void Reopen() noexcept;
    int32 Save(TQRProgress* progress);
    int32 ReadAt(uint64 offset, uint32 count, void* buffer);
    int32 WriteAt(uint64 offset, uint32 count, const void* buffer);
    int32 ReadMap();
    void FreeMap() noexcept;
    int32 LoadResource(TQRResourceRef& entry, TQRFourCC type, bool read);
    int32 ReadBlockLength(TQRResourceRef& entry, uint32* length);
    // What GetIndListing tells of the entry, the name not copied.
    int32 List(TQRResourceRef& entry, TListing& out);
    // The length word at the file position, when its block fits in the file.
    bool TakeBlockLength(TQRResourceRef& entry, uint64 at, const uint8* word) noexcept;
    // The length words of every block not read yet, through one view of the data area where
    // the file gives views. A word it cannot take is left to ReadBlockLength, which reports it.
    void ReadBlockLengths() noexcept;
    // The block's length, or the size given while the entry has no block yet.
    int32 DiskSize(TQRResourceRef& entry, int32 unwritten, int32* size);
    TQRResourceType* FindType(TQRFourCC type) noexcept;
    const TQRResourceType* FindType(TQRFourCC type) const noexcept;
    TQRResourceRef* FindEntry(const TQRResource* handle) const noexcept;
    int32 HandOut(TQRResourceRef& entry, TQRFourCC type, TQRResource** handle, bool load);
    // Whether the entry's handle stays loaded when its last reference goes, to be given again
    // with its bytes refreshed: unchanged entries of a file held whole.
    bool KeepsUnheld(const TQRResourceRef& entry) const noexcept;
    // The handle's last reference went (TQRResource::Release).
    void LetGo(TQRResource* handle) noexcept;
    // A handle kept with no reference (not a changed one), as the entry's block reads now; a
    // handle whose size a holder changed is let go, to be loaded afresh.
    void RefreshKept(TQRResourceRef& entry) noexcept;
    void ReleaseIfUnused(TQRResourceRef& entry) noexcept;
    bool HasPendingChanges() const noexcept;
    int32 WriteWholeFile(TQRFile& out, const TQRResourceLayout& layout,
                         const std::vector<TQRBlockSource>& sources, const std::vector<uint32>& lengths);
    // The first 'STR#' id from this file down (or in this file alone), with its data.
    TQRResource* FindStringList(int16 id, bool thisFileOnly);

    // The chain and the registry (QRResourceChain.cpp).
    int32 JoinChain();
    void LeaveChain() noexcept;

    TQRFileBase* fFile;
    std::unique_ptr<TQRResourceMap> fMap;
    uint64 fFileSize = 0;
    std::vector<uint8> fWindow;  // bytes of the file read ahead, from fWindowStart
    uint64 fWindowStart = 0;
    uint32 fReadAhead = 0;       // the size of the last read ahead
    bool fKeepsWhole = false;
    bool fWholeReadTried = false;
    bool fMapChanged = false;
    bool fLengthsRead = false;  // ReadBlockLengths ran on this map
    bool fPreload;
    bool fReadWrite;
    bool fOnChain = false;
    bool fUpdatesOnClose = true;
    int32 fOpenError = kQRNoError;
    int32 fReopenError = kQRNoError;  // the open after a save failed: the file is gone for us
    int32 fRegistryIndex = -1;
    TQRResourceFile* fNext = nullptr;
};

// Writes an empty resource file (286 bytes) into the file object, whose extension first
// becomes the type's unless keepExtension asks for the path as it is, and stamps it with the
// creator.
int32 QRCreateResourceFile(TQRFileBase* file, TQRFourCC creator, TQRFourCC type, bool keepExtension = false);
