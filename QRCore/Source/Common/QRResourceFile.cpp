#include "QRResourceFile.h"

#include "QRException.h"
#include "QRFile.h"
#include "QRMemMgr.h"
#include "QRProgress.h"
#include "QRResourceChain.h"
#include "QRSafeReplace.h"

#include <algorithm>
#include <cstring>

using namespace QRResourceBytes;

namespace {

constexpr uint32 kWindowSize = 64 * 1024;
// A file kept whole is kept only up to this size.
constexpr uint64 kWholeReadLimit = 16 * 1024 * 1024;
constexpr uint32 kFirstReadAhead = 4 * 1024;
constexpr uint32 kCopyBufferSize = 1024 * 1024;
constexpr const char* kWritingText = "Writing resource file";
constexpr uint32 kProgressTotal = 100;
constexpr uint32 kMaxAppendOffset = kQRResMaxDataLength - 1;

void AssignName(TQRString& out, const std::string& bytes)
{
    out.AssignBytes(bytes.data(), int32(bytes.size()));
}

std::string NameBytes(const TQRString& name)
{
    return std::string(name.Buffer(), size_t(name.GetByteLength()));
}

// The progress of a whole-file write once the data is written: 25 for the header, 50 for the
// type list, then the reference lists and the names in equal steps per type.
void ReportMapProgress(TQRProgress& progress, uint32 typeCount)
{
    progress.SetDone(25);
    progress.SetDone(50);
    for (uint32 half = 0; half < 2; ++half)
        for (uint32 t = 1; t <= typeCount; ++t)
            progress.SetDone(50 + 25 * half + 25 * t / typeCount);
}

// A handle's bytes can be written: no negative size, and data behind a positive one.
bool HasWritableBytes(const TQRResource& handle) noexcept
{
    return handle.size >= 0 && (handle.size == 0 || handle.data);
}

template <typename F>
void ForEachRef(TQRResourceMap& map, F&& visit)
{
    for (TQRResourceType& type : map.types)
        for (auto& ref : type.refs)
            visit(*ref);
}

} // namespace

TQRResourceFile::TQRResourceFile(TQRFileBase* file, bool readWrite, bool preload)
    : fFile(file), fPreload(preload), fReadWrite(readWrite)
{
    if (!fFile) {
        fOpenError = kQRErrBadArgument;
        return;
    }
    fFile->AddRef();
    try {
        if ((fOpenError = OpenFile(readWrite ? kQRFileReadWrite : kQRFileRead)) != kQRNoError)
            return;
        if ((fOpenError = ReadMap()) == kQRNoError)
            fOpenError = JoinChain();
    } catch (const TQRException&) {
        // No destructor runs for an object whose constructor throws.
        FreeMap();
        CloseFile();
        fFile->Release();
        fFile = nullptr;
        throw;
    }
    if (fOpenError != kQRNoError) {
        FreeMap();
        CloseFile();
    }
}

TQRResourceFile::~TQRResourceFile()
{
    Close();
}

int32 TQRResourceFile::Close() noexcept
{
    int32 error = kQRNoError;
    if (fOnChain) {
        if (fUpdatesOnClose)
            error = Update(nullptr);
        LeaveChain();
        FreeMap();
        CloseFile();
    }
    if (fFile) {
        fFile->Release();
        fFile = nullptr;
    }
    return error;
}

int32 TQRResourceFile::OpenFile(int32 mode)
{
    int32 error = fFile->SetAccessMode(mode);
    if (error == kQRNoError)
        error = fFile->Open();
    return error;
}

void TQRResourceFile::CloseFile() noexcept
{
    fFile->Close();
    fWindow.clear();
}

void TQRResourceFile::KeepWholeFile() noexcept
{
    fKeepsWhole = !fReadWrite && fFileSize <= kWholeReadLimit;
    fWholeReadTried = false;
}

void TQRResourceFile::Reopen() noexcept
{
    for (int32 attempt = 0; attempt < 2; ++attempt) {
        try {
            fReopenError = fFile->Open();
        } catch (const TQRException& e) {
            fReopenError = e.GetCode();
        }
        if (fReopenError == kQRNoError)
            return;
    }
}

int32 TQRResourceFile::ReadAt(uint64 offset, uint32 count, void* buffer)
{
    if (fReopenError != kQRNoError)
        return fReopenError;
    if (offset + count > fFileSize)
        return kQRErrEndOfData;
    if (count == 0)
        return kQRNoError;
    if (offset >= fWindowStart && offset + count <= fWindowStart + fWindow.size()) {
        std::memcpy(buffer, fWindow.data() + (offset - fWindowStart), count);
        return kQRNoError;
    }
    auto readDirect = [this](uint64 at, uint32 n, void* into) {
        int32 error = fFile->Seek(int64(at), 0);
        return error != kQRNoError ? error : fFile->Read(into, n, nullptr);
    };
    if (fKeepsWhole && !fWholeReadTried) {
        fWholeReadTried = true;
        try {
            fWindow.resize(size_t(fFileSize));
            if (readDirect(0, uint32(fFileSize), fWindow.data()) == kQRNoError) {
                fWindowStart = 0;
                std::memcpy(buffer, fWindow.data() + offset, count);
                return kQRNoError;
            }
        } catch (const TQRException&) {
        }
        // Read as any other file then.
        fWindow.clear();
    }
    if (count >= kWindowSize)
        return readDirect(offset, count, buffer);
    // Small reads come in runs (a length word, then its block, then the next block), so one
    // read ahead serves many of them: a read that goes on from the window doubles the next
    // read-ahead, up to 64 KB. Any other starts again at a page, so that a lone block (a part's
    // skin from the data file) costs no more than its page.
    const bool goesOn = !fWindow.empty() && offset >= fWindowStart && offset <= fWindowStart + fWindow.size();
    fReadAhead = goesOn ? std::min(2 * fReadAhead, kWindowSize) : kFirstReadAhead;
    try {
        fWindow.resize(size_t(std::min<uint64>(std::max(fReadAhead, count), fFileSize - offset)));
    } catch (const TQRException&) {
        fWindow.clear();
        return readDirect(offset, count, buffer);
    }
    int32 error = readDirect(offset, uint32(fWindow.size()), fWindow.data());
    if (error != kQRNoError) {
        fWindow.clear();
        return error;
    }
    fWindowStart = offset;
    std::memcpy(buffer, fWindow.data(), count);
    return kQRNoError;
}

int32 TQRResourceFile::WriteAt(uint64 offset, uint32 count, const void* buffer)
{
    if (fReopenError != kQRNoError)
        return fReopenError;
    fWindow.clear();
    int32 error = fFile->Seek(int64(offset), 0);
    if (error == kQRNoError)
        error = fFile->Write(buffer, count, nullptr);
    int64 size = 0;
    if (fFile->GetSize(size) == kQRNoError)
        fFileSize = uint64(size);
    return error;
}

int32 TQRResourceFile::ReadMap()
{
    int64 size = 0;
    int32 error = fFile->GetSize(size);
    if (error != kQRNoError)
        return error;
    fFileSize = uint64(size);
    fWindow.clear();
    fLengthsRead = false;

    uint8 headerBytes[kQRResHeaderSize];
    TQRResourceFileHeader header;
    if ((error = ReadAt(0, kQRResHeaderSize, headerBytes)) != kQRNoError ||
        (error = TQRResourceMap::ReadHeader(headerBytes, header)) != kQRNoError ||
        (error = TQRResourceMap::CheckMapPlace(header, fFileSize)) != kQRNoError)
        return error;

    try {
        std::vector<uint8> mapBytes(header.mapLength);
        auto map = std::make_unique<TQRResourceMap>();
        if ((error = ReadAt(header.mapOffset, header.mapLength, mapBytes.data())) != kQRNoError ||
            (error = map->Parse(header, mapBytes.data(), fFileSize)) != kQRNoError)
            return error;
        fMap = std::move(map);
    } catch (const TQRException&) {
        return kQRErrResourceMemory;
    }
    if (!fPreload)
        return kQRNoError;
    for (TQRResourceType& type : fMap->types)
        for (auto& ref : type.refs)
            if ((ref->attributes & kQRResPreload) &&
                (error = LoadResource(*ref, type.code, true)) != kQRNoError)
                return error;
    return kQRNoError;
}

void TQRResourceFile::FreeMap() noexcept
{
    if (fMap)
        ForEachRef(*fMap, [](TQRResourceRef& ref) {
            TQRResource* handle = ref.handle;
            if (!handle)
                return;
            ref.handle = nullptr;
            // A handle someone still holds outlives the map, detached, with its data.
            handle->LeaveFile(true);
        });
    fMap.reset();
    fMapChanged = false;
}

int32 TQRResourceFile::ReadBlockLength(TQRResourceRef& entry, uint32* length)
{
    if (entry.blockLength >= 0) {
        *length = uint32(entry.blockLength);
        return kQRNoError;
    }
    const uint64 at = uint64(fMap->header.dataOffset) + entry.dataOffset;
    uint8 word[4];
    int32 error = ReadAt(at, 4, word);
    if (error != kQRNoError)
        return error == kQRErrEndOfData ? kQRErrIO : error;
    if (!TakeBlockLength(entry, at, word))
        return kQRErrIO;
    *length = uint32(entry.blockLength);
    return kQRNoError;
}

bool TQRResourceFile::TakeBlockLength(TQRResourceRef& entry, uint64 at, const uint8* word) noexcept
{
    const int32 n = int32(Get32(word));
    if (n < 0 || at + 4 + uint64(n) > fFileSize)
        return false;
    entry.blockLength = n;
    return true;
}

void TQRResourceFile::ReadBlockLengths() noexcept
{
    fLengthsRead = true;
    if (!fMap || fReopenError != kQRNoError)
        return;
    // The words lie spread over the data area: a read would copy every block to reach them.
    // Each lies between the area's start and the end of the file, as the map was checked: the
    // view spans that, and only the pages that hold words are ever touched.
    const uint64 base = fMap->header.dataOffset;
    if (base >= fFileSize)
        return;
    TQRFileView view;
    try {
        if (fFile->View(base, fFileSize - base, view) != kQRNoError)
            return;
    } catch (const TQRException&) {
        return;
    }
    // A file cut short by another program during the pass ends it: the words it took were read
    // before the cut, and each one left is read alone when it is asked for, which reports the cut.
    // Each word is a cache miss of its own (the blocks are about a kilobyte apart): the word of
    // an entry some entries ahead is asked for early, so that many misses wait at once. Only
    // words inside the view are asked for: a pointer past it is not even to be computed, and
    // the file may have shrunk below the map's offsets since it was read.
    constexpr uint32 kAhead = 32;
    auto take = [&] {
        std::vector<TQRResourceType>& types = fMap->types;
        size_t leadType = 0;
        size_t leadRef = 0;
        // A fetch of a page not mapped yet is dropped: the first word the lead meets in a part of
        // the view that one fault maps whole is read instead, so that the fault comes early and
        // the fetches behind it find their pages.
        constexpr uint32 kFaultSpanShift = 16;
        uintptr_t faultedSpan = ~uintptr_t(0);
        auto prefetchNext = [&] {
            while (leadType < types.size() && leadRef >= types[leadType].refs.size()) {
                ++leadType;
                leadRef = 0;
            }
            if (leadType < types.size()) {
                const uint64 offset = types[leadType].refs[leadRef++]->dataOffset;
                if (offset + 4 > view.Size())
                    return;
                const uint8* word = view.Bytes() + offset;
                const uintptr_t span = reinterpret_cast<uintptr_t>(word) >> kFaultSpanShift;
                if (span != faultedSpan) {
                    faultedSpan = span;
                    static_cast<void>(*reinterpret_cast<const volatile uint8*>(word));
                } else {
                    __builtin_prefetch(word);
                }
            }
        };
        for (uint32 k = 0; k < kAhead; ++k)
            prefetchNext();
        for (TQRResourceType& type : types) {
            for (auto& owned : type.refs) {
                prefetchNext();
                TQRResourceRef& ref = *owned;
                const uint64 at = base + ref.dataOffset;
                if (ref.hasBlock && ref.blockLength < 0 && at + 4 <= fFileSize)
                    TakeBlockLength(ref, at, view.Bytes() + (at - base));
            }
        }
    };
    view.Read(take);
}

int32 TQRResourceFile::LoadResource(TQRResourceRef& entry, TQRFourCC type, bool read)
{
    TQRResource* handle = entry.handle;
    if (handle && (handle->data || !read))
        return kQRNoError;
    uint8* bytes = nullptr;
    uint32 length = 0;
    if (read && entry.hasBlock) {
        int32 error = ReadBlockLength(entry, &length);
        if (error != kQRNoError)
            return error;
        try {
            bytes = static_cast<uint8*>(QRMemMgr::Allocate(length));
        } catch (const TQRException& e) {
            return e.GetCode();
        }
        error = ReadAt(uint64(fMap->header.dataOffset) + entry.dataOffset + 4, length, bytes);
        if (error != kQRNoError) {
            QRMemMgr::Free(bytes);
            return error;
        }
    }
    if (handle) {
        handle->data = bytes;
        handle->size = int32(length);
        return kQRNoError;
    }
    try {
        TQRString255 name;
        AssignName(name, entry.name);
        handle = new TQRResource(bytes, int32(length), entry.id, type, name);
    } catch (const TQRException& e) {
        QRMemMgr::Free(bytes);
        return e.GetCode();
    }
    handle->fRefCount = 0;
    handle->fOwner = this;
    handle->fEntry = &entry;
    handle->fDetached = false;
    handle->fNamed = entry.named;
    handle->fAttributes = entry.attributes;
    entry.handle = handle;
    return kQRNoError;
}

TQRResourceType* TQRResourceFile::FindType(TQRFourCC type) noexcept
{
    if (!fMap)
        return nullptr;
    for (TQRResourceType& t : fMap->types)
        if (t.code == type)
            return &t;
    return nullptr;
}

const TQRResourceType* TQRResourceFile::FindType(TQRFourCC type) const noexcept
{
    return const_cast<TQRResourceFile*>(this)->FindType(type);
}

TQRResourceRef* TQRResourceFile::FindEntry(const TQRResource* handle) const noexcept
{
    return handle && handle->fOwner == this ? handle->fEntry : nullptr;
}

bool TQRResourceFile::KeepsUnheld(const TQRResourceRef& entry) const noexcept
{
    // A changed entry's handle is the change itself, held until a write takes it, as ever. A
    // small file's first read ahead may already have taken it whole.
    return !(entry.attributes & kQRResChanged) && fKeepsWhole && fWindowStart == 0 && fWindow.size() == fFileSize;
}

void TQRResourceFile::LetGo(TQRResource* handle) noexcept
{
    // Every window reads the same parts and skins: the next getter takes the handle again, its
    // bytes copied over from the held file, instead of a new handle and block.
    const TQRResourceRef* entry = FindEntry(handle);
    if (entry && KeepsUnheld(*entry))
        return;
    ReleaseResource(handle, true);
}

void TQRResourceFile::RefreshKept(TQRResourceRef& entry) noexcept
{
    TQRResource* kept = entry.handle;
    if (!kept->data)
        return;
    // Holders write into the bytes: each getter is given them as the file has them.
    if (entry.hasBlock && entry.blockLength == kept->size &&
        ReadAt(uint64(fMap->header.dataOffset) + entry.dataOffset + 4, uint32(kept->size), kept->data) == kQRNoError)
        return;
    entry.handle = nullptr;
    kept->LeaveFile(true);
}

int32 TQRResourceFile::HandOut(TQRResourceRef& entry, TQRFourCC type, TQRResource** handle,
                               bool load)
{
    if (entry.handle && entry.handle->fRefCount == 0 && KeepsUnheld(entry))
        RefreshKept(entry);
    int32 error = LoadResource(entry, type, load);
    if (error != kQRNoError)
        return error;
    entry.handle->AddRef();
    *handle = entry.handle;
    return kQRNoError;
}

void TQRResourceFile::ReleaseIfUnused(TQRResourceRef& entry) noexcept
{
    TQRResource* handle = entry.handle;
    if (handle && handle->fRefCount == 0 && !(entry.attributes & kQRResChanged)) {
        entry.handle = nullptr;
        delete handle;
    }
}

bool TQRResourceFile::HasPendingChanges() const noexcept
{
    if (fMapChanged)
        return true;
    for (const TQRResourceType& type : fMap->types)
        for (const auto& ref : type.refs)
            if (ref->attributes & kQRResChanged)
                return true;
    return false;
}

int32 TQRResourceFile::Update(TQRProgress* progress) noexcept
{
    if (!fMap || !HasPendingChanges())
        return kQRNoError;
    return WriteFile(progress);
}

int32 TQRResourceFile::GetResource(TQRFourCC type, int16 id, TQRResource** handle, bool load)
{
    *handle = nullptr;
    TQRResourceType* t = FindType(type);
    if (t)
        for (auto& ref : t->refs)
            if (ref->id == id)
                return HandOut(*ref, type, handle, load);
    return kQRErrResourceNotFound;
}

int32 TQRResourceFile::GetIndResource(TQRFourCC type, int32 index, TQRResource** handle,
                                      bool load)
{
    *handle = nullptr;
    TQRResourceType* t = FindType(type);
    if (!t || index < 1 || size_t(index) > t->refs.size())
        return kQRErrResourceNotFound;
    return HandOut(*t->refs[size_t(index) - 1], type, handle, load);
}

int32 TQRResourceFile::GetIndListing(TQRFourCC type, int32 index, TListing& out, TQRString* name)
{
    TQRResourceType* t = FindType(type);
    if (!t || index < 1 || size_t(index) > t->refs.size())
        return kQRErrResourceNotFound;
    const int32 error = List(*t->refs[size_t(index) - 1], out);
    if (name)
        name->AssignBytes(out.nameBytes, out.nameLength);
    return error;
}

int32 TQRResourceFile::GetListings(TQRFourCC type, std::vector<TListing>& out)
{
    TQRResourceType* t = FindType(type);
    if (!t) {
        out.clear();
        return kQRErrResourceNotFound;
    }
    // A vector used for type after type keeps its elements: each is cleared before it is listed,
    // as a new one would be.
    out.resize(t->refs.size());
    // The entries lie apart on the heap, and the length pass may have pushed them out of the
    // cache: the ones a few places on are asked for early, both ends, as an entry mostly
    // straddles two lines.
    constexpr size_t kAhead = 8;
    const size_t n = out.size();
    for (size_t k = 0; k < n; ++k) {
        if (k + kAhead < n) {
            const TQRResourceRef* ahead = t->refs[k + kAhead].get();
            __builtin_prefetch(ahead);
            __builtin_prefetch(&ahead->handle);
        }
        out[k] = TListing{};
        if (const int32 error = List(*t->refs[k], out[k])) {
            std::fill(out.begin() + ptrdiff_t(k + 1), out.end(), TListing{});
            return error;
        }
    }
    return kQRNoError;
}

int32 TQRResourceFile::List(TQRResourceRef& entry, TListing& out)
{
    if (!fLengthsRead)
        ReadBlockLengths();
    if (TQRResource* handle = entry.handle) {
        // A handle out there may hold a change the map has not taken yet.
        out.id = handle->GetID();
        out.attributes = handle->GetAttributes();
        out.named = handle->IsNamed();
        out.nameBytes = handle->GetName().Buffer();
        out.nameLength = handle->GetName().GetByteLength();
    } else {
        out.id = entry.id;
        out.attributes = entry.attributes;
        out.named = entry.named;
        out.nameBytes = entry.name.data();
        out.nameLength = int32(entry.name.size());
    }
    return DiskSize(entry, entry.handle ? entry.handle->size : 0, &out.size);
}

int32 TQRResourceFile::CountResources(TQRFourCC type) const noexcept
{
    const TQRResourceType* t = FindType(type);
    return t ? int32(t->refs.size()) : 0;
}

int32 TQRResourceFile::CountTypes() const noexcept
{
    return fMap ? int32(fMap->types.size()) : 0;
}

int32 TQRResourceFile::GetIndType(TQRFourCC* type, int32 index) const noexcept
{
    if (index < 1 || index > CountTypes())
        return kQRErrResourceNotFound;
    *type = fMap->types[size_t(index) - 1].code;
    return kQRNoError;
}

int32 TQRResourceFile::FindInChain(TQRFourCC type, int16 id, TQRResource** handle, bool load)
{
    int32 error = kQRErrResourceNotFound;
    for (TQRResourceFile* file = this; file; file = file->fNext) {
        error = file->GetResource(type, id, handle, load);
        if (*handle)
            break;
    }
    return error;
}

int32 TQRResourceFile::GetAttributes(TQRResource* handle, uint8* attributes) const noexcept
{
    TQRResourceRef* entry = FindEntry(handle);
    if (!entry)
        return kQRErrResourceNotFound;
    *attributes = entry->attributes;
    return kQRNoError;
}

int32 TQRResourceFile::SetAttributes(TQRResource* handle, uint8 attributes) noexcept
{
    TQRResourceRef* entry = FindEntry(handle);
    if (!entry)
        return kQRErrResourceNotFound;
    entry->attributes = attributes;
    handle->fAttributes = attributes;
    return kQRNoError;
}

int32 TQRResourceFile::SetInfo(TQRResource* handle, int16 id, const TQRString* name)
{
    TQRResourceRef* entry = FindEntry(handle);
    if (!entry)
        return kQRErrResourceNotFound;
    if (entry->attributes & kQRResProtected)
        return kQRErrResourceNotWritable;
    std::string bytes;
    if (name) {
        try {
            bytes = NameBytes(*name).substr(0, kQRResMaxNameLength);
        } catch (const TQRException&) {
            return kQRErrResourceMemory;
        }
        entry->name.swap(bytes);
        handle->fName.Assign(*name);
        // An empty name keeps the entry as it was: named with no text, or without a name.
        if (!entry->name.empty())
            entry->named = handle->fNamed = true;
    }
    entry->id = handle->fID = id;
    return kQRNoError;
}

int32 TQRResourceFile::MarkChanged(TQRResource* handle) noexcept
{
    TQRResourceRef* entry = FindEntry(handle);
    if (!entry)
        return kQRErrResourceNotFound;
    if (entry->attributes & kQRResProtected)
        return kQRErrResourceNotWritable;
    entry->attributes |= kQRResChanged;
    return kQRNoError;
}

int32 TQRResourceFile::AddResource(TQRResource* handle)
{
    if (!handle || !handle->fDetached)
        return kQRErrResourceExists;
    if (!fMap)
        return kQRErrResourceNotFound;
    TQRResourceType* type = FindType(handle->fType);
    if (type)
        for (const auto& ref : type->refs)
            if (ref->id == handle->fID)
                return kQRErrResourceExists;
    TQRResourceRef* entry;
    try {
        auto ref = std::make_unique<TQRResourceRef>();
        ref->id = handle->fID;
        ref->attributes = kQRResChanged;
        ref->named = handle->fNamed;
        ref->name = NameBytes(handle->fName);
        ref->handle = handle;
        entry = ref.get();
        if (type) {
            type->refs.push_back(std::move(ref));
        } else {
            TQRResourceType added;
            added.code = handle->fType;
            added.refs.push_back(std::move(ref));
            fMap->types.push_back(std::move(added));
        }
    } catch (const TQRException&) {
        return kQRErrResourceMemory;
    }
    handle->fOwner = this;
    handle->fEntry = entry;
    handle->fDetached = false;
    handle->fAttributes = kQRResChanged;
    return kQRNoError;
}

int32 TQRResourceFile::RemoveResource(TQRResource* handle) noexcept
{
    TQRResourceRef* entry = FindEntry(handle);
    if (!entry)
        return kQRErrResourceNotFound;
    if (entry->attributes & kQRResProtected)
        return kQRErrResourceProtected;
    auto& types = fMap->types;
    for (auto type = types.begin(); type != types.end(); ++type) {
        auto ref = std::find_if(type->refs.begin(), type->refs.end(),
                                [entry](const auto& r) { return r.get() == entry; });
        if (ref == type->refs.end())
            continue;
        type->refs.erase(ref);
        if (type->refs.empty())
            types.erase(type);
        break;
    }
    fMapChanged = true;
    handle->LeaveFile(true);
    return kQRNoError;
}

int32 TQRResourceFile::ReleaseResource(TQRResource* handle, bool destroy) noexcept
{
    TQRResourceRef* entry = FindEntry(handle);
    if (!entry)
        return kQRErrResourceNotFound;
    if (entry->attributes & kQRResChanged)
        return kQRErrResourceNotWritable;
    entry->handle = nullptr;
    // Holders of further references keep a detached handle.
    handle->LeaveFile(destroy);
    return kQRNoError;
}

int32 TQRResourceFile::WriteResource(TQRResource* handle)
{
    TQRResourceRef* entry = FindEntry(handle);
    if (!entry)
        return kQRErrResourceNotFound;
    if (!(entry->attributes & kQRResChanged) || (entry->attributes & kQRResProtected))
        return kQRErrResourceNotWritable;
    if (!fReadWrite)
        return kQRErrAccessDenied;
    if (!HasWritableBytes(*handle) || fFileSize < fMap->header.dataOffset ||
        fFileSize - fMap->header.dataOffset > kMaxAppendOffset)
        return kQRErrIO;
    // Always at the end: the blocks the file's own map describes stay intact until the next
    // whole-file write replaces the file.
    const uint64 at = fFileSize;
    uint8 word[4];
    Put32(word, uint32(handle->size));
    int32 error = WriteAt(at, 4, word);
    if (error == kQRNoError)
        error = WriteAt(at + 4, uint32(handle->size), handle->data);
    if (error != kQRNoError) {
        // No partial block may stay behind the blocks the map knows of.
        if (fFile->SetSize(int64(at)) == kQRNoError)
            fFileSize = at;
        return error;
    }
    entry->dataOffset = uint32(at - fMap->header.dataOffset);
    entry->blockLength = handle->size;
    entry->hasBlock = true;
    entry->attributes &= uint8(~kQRResChanged);
    fMapChanged = true;
    ReleaseIfUnused(*entry);
    return kQRNoError;
}

int32 TQRResourceFile::GetDiskSize(TQRResource* handle, int32* size)
{
    TQRResourceRef* entry = FindEntry(handle);
    return entry ? DiskSize(*entry, handle->size, size) : kQRErrResourceNotFound;
}

int32 TQRResourceFile::DiskSize(TQRResourceRef& entry, int32 unwritten, int32* size)
{
    if (!entry.hasBlock) {
        *size = unwritten;
        return kQRNoError;
    }
    uint32 length = 0;
    const int32 error = ReadBlockLength(entry, &length);
    if (error == kQRNoError)
        *size = int32(length);
    return error;
}

int32 TQRResourceFile::WriteFile(TQRProgress* progress) noexcept
{
    // Without memory a save fails like any other: nothing was replaced yet, and every step
    // undoes itself.
    try {
        return Save(progress);
    } catch (const TQRException& e) {
        return e.GetCode();
    }
}

int32 TQRResourceFile::Save(TQRProgress* progress)
{
    if (!fMap)
        return kQRErrIO;
    if (!fReadWrite)
        return kQRErrAccessDenied;

    // Every block comes from its handle when the handle holds the bytes (or is all there is),
    // else from the document as it stands. Lengths first: the layout is checked against the
    // format's limits before anything is written.
    std::vector<TQRBlockSource> sources;
    std::vector<uint32> lengths;
    try {
        sources.reserve(fMap->CountRefs());
        lengths.reserve(fMap->CountRefs());
    } catch (const TQRException&) {
        return kQRErrNoMemory;
    }
    for (TQRResourceType& type : fMap->types)
        for (auto& ref : type.refs) {
            TQRBlockSource source;
            uint32 length = 0;
            const TQRResource* handle = ref->handle;
            if (handle && (handle->data || (ref->attributes & kQRResChanged) || !ref->hasBlock)) {
                if (!HasWritableBytes(*handle))
                    return kQRErrIO;
                source.bytes = handle->data;
                length = uint32(handle->size);
            } else if (ref->hasBlock) {
                int32 error = ReadBlockLength(*ref, &length);
                if (error != kQRNoError)
                    return error;
                source.fromFile = true;
                source.filePosition = uint64(fMap->header.dataOffset) + ref->dataOffset + 4;
            }
            sources.push_back(source);
            lengths.push_back(length);
        }
    TQRResourceLayout layout;
    int32 error = fMap->Layout(lengths, layout);
    if (error != kQRNoError)
        return error;

    TQRSafeReplace replace;
    if ((error = replace.Begin(fFile->GetPathText())) != kQRNoError)
        return error;
    if (progress)
        progress->Begin(kWritingText, kProgressTotal);
    if ((error = WriteWholeFile(replace.GetFile(), layout, sources, lengths)) != kQRNoError)
        return error;
    if (progress)
        ReportMapProgress(*progress, uint32(fMap->types.size()));
    if ((error = replace.Commit()) != kQRNoError)
        return error;

    // The document is the new file from here on, whatever happens next: the save is done.
    fMap->Apply(layout, lengths);
    ForEachRef(*fMap, [this](TQRResourceRef& ref) { ReleaseIfUnused(ref); });
    fMapChanged = false;
    CloseFile();
    fFileSize = uint64(layout.header.mapOffset) + layout.header.mapLength;
    Reopen();
    return kQRNoError;
}

int32 TQRResourceFile::WriteWholeFile(TQRFile& out, const TQRResourceLayout& layout,
                                      const std::vector<TQRBlockSource>& sources,
                                      const std::vector<uint32>& lengths)
{
    std::vector<uint8> buffer;
    try {
        buffer.reserve(kCopyBufferSize);
    } catch (const TQRException&) {
        return kQRErrNoMemory;
    }
    int32 error = kQRNoError;
    auto flush = [&] {
        if (error == kQRNoError && !buffer.empty())
            error = out.Write(buffer.data(), int32(buffer.size()), nullptr);
        buffer.clear();
        return error == kQRNoError;
    };
    // Bytes from memory, or from the document when bytes is null.
    auto put = [&](const uint8* bytes, uint64 from, uint32 count) {
        while (count > 0 && error == kQRNoError) {
            if (buffer.size() == kCopyBufferSize && !flush())
                break;
            const uint32 chunk = uint32(std::min<uint64>(count, kCopyBufferSize - buffer.size()));
            const size_t at = buffer.size();
            buffer.resize(at + chunk);
            if (bytes) {
                std::memcpy(buffer.data() + at, bytes, chunk);
                bytes += chunk;
            } else {
                error = ReadAt(from, chunk, buffer.data() + at);
                from += chunk;
            }
            count -= chunk;
        }
        return error == kQRNoError;
    };

    uint8 header[kQRResHeaderSize];
    fMap->WriteHeader(layout, header);
    if (!put(header, 0, kQRResHeaderSize))
        return error;
    for (size_t k = 0; k < sources.size(); ++k) {
        uint8 word[4];
        Put32(word, lengths[k]);
        if (!put(word, 0, 4) || !put(sources[k].fromFile ? nullptr : sources[k].bytes, sources[k].filePosition, lengths[k]))
            return error;
    }
    std::vector<uint8> map;
    try {
        map = fMap->WriteMap(layout);
    } catch (const TQRException&) {
        return kQRErrNoMemory;
    }
    if (!put(map.data(), 0, uint32(map.size())) || !flush())
        return error;
    return kQRNoError;
}

int32 QRCreateResourceFile(TQRFileBase* file, TQRFourCC creator, TQRFourCC type, bool keepExtension)
{
    if (!file)
        return kQRErrBadArgument;
    // The path takes its extension first, so that the file made is the file named.
    file->Close();
    int32 error = keepExtension ? kQRNoError : file->SetExtensionCode(type);
    if (error == kQRNoError && !file->Exists())
        error = file->Create();
    if (error == kQRNoError)
        error = file->SetAccessMode(kQRFileReadWrite);
    if (error == kQRNoError)
        error = file->Open();
    if (error != kQRNoError)
        return error;

    TQRResourceMap empty;
    TQRResourceLayout layout;
    empty.Layout({}, layout);
    uint8 header[kQRResHeaderSize];
    empty.WriteHeader(layout, header);
    const std::vector<uint8> map = empty.WriteMap(layout);
    // An older, longer file in the way must not keep its tail.
    if ((error = file->Seek(0, 0)) == kQRNoError && (error = file->Write(header, kQRResHeaderSize, nullptr)) == kQRNoError &&
        (error = file->Write(map.data(), int32(map.size()), nullptr)) == kQRNoError)
        error = file->SetSize(kQRResHeaderSize + map.size());
    file->Close();
    if (error != kQRNoError)
        return error;

    TQRFileInfo info;
    if (file->ReadInfo(info) == kQRNoError) {
        info.creator = creator;
        file->SetInfo(info);
    }
    return kQRNoError;
}
