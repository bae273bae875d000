#include "VLDatabase.h"

#include "GWAlertService.h"
#include "QRException.h"
#include "QRMemMgr.h"
#include "QRResourceChain.h"
#include "VLEditor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace {

// Below this many children the sort exchanges in place.
constexpr size_t kExchangeSortLimit = 16;

} // namespace

// ---- Entry blocks --------------------------------------------------------------------------

struct TVLEntryBlock {
    uint32 capacity;
    uint32 used = 0;
    // Entries carved and not yet deleted.
    uint32 live = 0;
    // Its batch still carves from it.
    bool open = true;
};

namespace {

// Every entry is preceded by the block it lives in, or null for one from the heap; both keep
// the entry on the boundary its members need and no wider, so that a slot is little more than
// the entry.
constexpr size_t kEntryAlignment = alignof(TVLDBResource);
constexpr size_t kSlotHeader = sizeof(TVLEntryBlock*);
static_assert(kSlotHeader % kEntryAlignment == 0 && __STDCPP_DEFAULT_NEW_ALIGNMENT__ % kEntryAlignment == 0);
constexpr size_t kBlockHeader = (sizeof(TVLEntryBlock) + 15) & ~size_t(15);
constexpr size_t kEntrySlot = (kSlotHeader + sizeof(TVLDBResource) + kEntryAlignment - 1) & ~(kEntryAlignment - 1);

thread_local TVLEntryBlock* gOpenBlock = nullptr;

unsigned char* SlotAt(TVLEntryBlock* block, uint32 index) noexcept
{
    return reinterpret_cast<unsigned char*>(block) + kBlockHeader + size_t(index) * kEntrySlot;
}

void FreeBlock(TVLEntryBlock* block) noexcept
{
    block->~TVLEntryBlock();
    QRMemMgr::Free(block);
}

} // namespace

TVLEntryBlock* TVLEntryBatch::NewBlock(uint32 count)
{
    if (count == 0)
        return nullptr;
    // Not filled as new objects are: every entry carved from it is constructed whole.
    return new (QRMemMgr::Allocate(kBlockHeader + size_t(count) * kEntrySlot)) TVLEntryBlock{count};
}

void TVLEntryBatch::FreeUnused(TVLEntryBlock* block) noexcept
{
    if (block)
        FreeBlock(block);
}

TVLEntryBatch::TVLEntryBatch(TTaken taken) noexcept : fBlock(taken.block), fOuter(gOpenBlock)
{
    if (fBlock)
        gOpenBlock = fBlock;
}

TVLEntryBatch::~TVLEntryBatch()
{
    if (!fBlock)
        return;
    gOpenBlock = fOuter;
    fBlock->open = false;
    if (fBlock->live == 0)
        FreeBlock(fBlock);
}

void* TVLDBResource::operator new(size_t size)
{
    TVLEntryBlock* block = gOpenBlock;
    unsigned char* slot;
    if (block && size == sizeof(TVLDBResource) && block->used < block->capacity) {
        slot = SlotAt(block, block->used++);
        ++block->live;
    } else {
        slot = static_cast<unsigned char*>(::operator new(kSlotHeader + size));
        block = nullptr;
    }
    *reinterpret_cast<TVLEntryBlock**>(slot) = block;
    return slot + kSlotHeader;
}

void TVLDBResource::operator delete(void* entry) noexcept
{
    if (!entry)
        return;
    unsigned char* slot = static_cast<unsigned char*>(entry) - kSlotHeader;
    TVLEntryBlock* block = *reinterpret_cast<TVLEntryBlock**>(slot);
    if (!block) {
        ::operator delete(slot);
        return;
    }
    if (--block->live == 0 && !block->open)
        FreeBlock(block);
}

// ---- Listed types --------------------------------------------------------------------------

namespace {

// What an entry is made from, in the file's order. Behind the array lie room for the entries'
// order and for the sort's scratch, then the names' bytes.
struct TKeptListing {
    int32 size;
    // Into the names' bytes.
    uint32 nameOffset;
    int16 id;
    uint8 attributes;
    // At most the inline capacity of a name, or kUnnamed.
    uint8 nameLength;
};
constexpr uint8 kUnnamed = 0xFF;

// A kept name is short: two overlapping moves of a fixed width copy it, where a copy of unknown
// length starts a string move that costs more than the bytes.
inline void CopyShortName(char* to, const char* from, uint32 length) noexcept
{
    auto copyEnds = [&]<size_t width>(std::integral_constant<size_t, width>) {
        char head[width];
        char tail[width];
        std::memcpy(head, from, width);
        std::memcpy(tail, from + length - width, width);
        std::memcpy(to, head, width);
        std::memcpy(to + length - width, tail, width);
    };
    if (length > 32)
        std::memcpy(to, from, length);
    else if (length >= 16)
        copyEnds(std::integral_constant<size_t, 16>{});
    else if (length >= 8)
        copyEnds(std::integral_constant<size_t, 8>{});
    else if (length >= 4)
        copyEnds(std::integral_constant<size_t, 4>{});
    else if (length > 0) {
        to[0] = from[0];
        to[length / 2] = from[length / 2];
        to[length - 1] = from[length - 1];
    }
}

// The positions 0..count-1 in ascending order of idAt(position), equal ids (a damaged map) in
// position order: a stable counting sort on the id's offset from the lowest id, in one digit or
// two of as few bits as the ids' spread needs, so that a type's few hundred entries are not
// sorted over 256 buckets twice. Scratch has room for count positions.
template <class TIdAt>
void OrderByID(uint32 count, TIdAt idAt, uint32* order, uint32* scratch) noexcept
{
    // Files are often written in id order already.
    uint32 sorted = 1;
    while (sorted < count && idAt(sorted - 1) <= idAt(sorted))
        ++sorted;
    if (sorted >= count || count > 0x10000) {
        for (uint32 r = 0; r < count; ++r)
            order[r] = r;
        // Two digits carry the position in the low half of a word: a type of more (a map holds
        // no more) is sorted in one piece, and with nothing to spare in place.
        if (sorted < count)
            std::stable_sort(order, order + count, [&idAt](uint32 a, uint32 b) { return idAt(a) < idAt(b); });
        return;
    }
    int32 lowest = idAt(0);
    int32 highest = lowest;
    for (uint32 r = 1; r < count; ++r) {
        lowest = std::min<int32>(lowest, idAt(r));
        highest = std::max<int32>(highest, idAt(r));
    }
    auto key = [&idAt, lowest](uint32 r) { return uint32(idAt(r) - lowest); };
    // Out of order, so the spread is at least 1.
    const uint32 bits = uint32(std::bit_width(uint32(highest - lowest)));
    const uint32 lowBits = bits <= 8 ? bits : bits / 2;
    const uint32 lowMask = (1u << lowBits) - 1;
    uint32 low[256];
    uint32 high[256];
    std::fill_n(low, lowMask + 1, 0u);
    // Starts of the buckets from their counts.
    auto toStarts = [](uint32* buckets, uint32 n) {
        uint32 start = 0;
        for (uint32 b = 0; b < n; ++b)
            start += std::exchange(buckets[b], start);
    };
    if (bits <= 8) {
        for (uint32 r = 0; r < count; ++r)
            ++low[key(r)];
        toStarts(low, lowMask + 1);
        for (uint32 r = 0; r < count; ++r)
            order[low[key(r)]++] = r;
        return;
    }
    const uint32 highBuckets = 1u << (bits - lowBits);
    std::fill_n(high, highBuckets, 0u);
    for (uint32 r = 0; r < count; ++r) {
        ++low[key(r) & lowMask];
        ++high[key(r) >> lowBits];
    }
    toStarts(low, lowMask + 1);
    toStarts(high, highBuckets);
    // The key above the position, so that the second digit needs no second look at the listing.
    for (uint32 r = 0; r < count; ++r)
        scratch[low[key(r) & lowMask]++] = (key(r) << 16) | r;
    for (uint32 i = 0; i < count; ++i)
        order[high[scratch[i] >> (16 + lowBits)]++] = scratch[i] & 0xFFFF;
}

} // namespace

class TVLListedType final : public TVLDBNode {
public:
    explicit TVLListedType(TQRFourCC type) : TVLDBNode(type), fEntryKind(type) {}
    ~TVLListedType() override { DropListing(); }

    // Everything the making needs is taken here, so that it cannot fail later; false, keeping
    // nothing, when a name is longer than held.
    bool Keep(const std::vector<TQRResourceFile::TListing>& listings, int32 held);
    void MakeEntries() noexcept;
    void DropListing() noexcept;

    uint32 fCount = 0;
    // Wrapping, as the entries' total does.
    uint32 fSizeTotal = 0;

private:
    uint32* OrderArea() const noexcept { return reinterpret_cast<uint32*>(fKept + fCount); }
    char* Names() const noexcept { return reinterpret_cast<char*>(OrderArea() + 2 * size_t(fCount)); }

    // The type's when listed, as the entries would have taken it then.
    TQRFourCC fEntryKind;
    TVLEntryBlock* fBlock = nullptr;
    // QRMemMgr: the kept listings, the order and scratch room, the names.
    TKeptListing* fKept = nullptr;
};

bool TVLListedType::Keep(const std::vector<TQRResourceFile::TListing>& listings, int32 held)
{
    const uint32 count = uint32(listings.size());
    fChildren.reserve(count);
    // Room for every name at its longest, so that the names are not measured first: what is not
    // written is never touched.
    fKept = static_cast<TKeptListing*>(
        QRMemMgr::Allocate(count * (sizeof(TKeptListing) + 2 * sizeof(uint32) + size_t(held))));
    fCount = count;
    fBlock = TVLEntryBatch::NewBlock(count);
    char* names = Names();
    uint32 offset = 0;
    uint32 total = 0;
    TKeptListing* kept = fKept;
    for (const TQRResourceFile::TListing& listing : listings) {
        const int32 length = listing.named ? std::max(listing.nameLength, 0) : 0;
        if (length > held || length >= kUnnamed) {
            DropListing();
            return false;
        }
        *kept++ = {listing.size, offset, listing.id, listing.attributes, listing.named ? uint8(length) : kUnnamed};
        total += uint32(listing.size);
        CopyShortName(names + offset, listing.nameBytes, uint32(length));
        offset += uint32(length);
    }
    fSizeTotal = total;
    fListed = true;
    return true;
}

void TVLListedType::MakeEntries() noexcept
{
    // Nothing here allocates: the sort has its room, the block a slot for each entry, the array
    // its room, and every name fits in its entry.
    fListed = false;
    uint32* order = OrderArea();
    const TKeptListing* kept = fKept;
    OrderByID(fCount, [kept](uint32 r) { return kept[r].id; }, order, order + fCount);
    const char* names = Names();
    {
        TVLEntryBatch batch{TVLEntryBatch::TTaken{std::exchange(fBlock, nullptr)}};
        for (uint32 k = 0; k < fCount; ++k) {
            const TKeptListing& from = kept[order[k]];
            TQRResourceFile::TListing listing;
            listing.id = from.id;
            listing.attributes = from.attributes;
            listing.named = from.nameLength != kUnnamed;
            listing.size = from.size;
            listing.nameBytes = names + from.nameOffset;
            listing.nameLength = listing.named ? from.nameLength : 0;
            fChildren.push_back(new TVLDBResource(fEntryKind, listing));
        }
    }
    QRMemMgr::Free(std::exchange(fKept, nullptr));
}

void TVLListedType::DropListing() noexcept
{
    fListed = false;
    TVLEntryBatch::FreeUnused(std::exchange(fBlock, nullptr));
    QRMemMgr::Free(std::exchange(fKept, nullptr));
}

std::unique_ptr<TVLDBNode> VLNewListedType(TQRFourCC type, const std::vector<TQRResourceFile::TListing>& listings)
{
    if (!listings.empty()) {
        auto node = std::make_unique<TVLListedType>(type);
        if (node->Keep(listings, TQRCompactString().GetCapacity()))
            return node;
    }
    // Sorted before any entry exists, so that the entries are made in their order.
    const uint32 count = uint32(listings.size());
    std::vector<uint32> order(count);
    std::vector<uint32> scratch(count);
    OrderByID(count, [&listings](uint32 r) { return listings[r].id; }, order.data(), scratch.data());
    auto node = std::make_unique<TVLDBNode>(type);
    node->AddListedEntries(listings, order);
    return node;
}

// ---- Nodes ---------------------------------------------------------------------------------

void TVLDBNode::MakeListedEntries() const noexcept
{
    // Logically const: the entries stand for what the kept listing already tells.
    const_cast<TVLListedType&>(Listed()).MakeEntries();
}

const TVLListedType& TVLDBNode::Listed() const noexcept
{
    // Only a listed type keeps a listing.
    return static_cast<const TVLListedType&>(*this);
}

TVLDBNode::~TVLDBNode()
{
    DeleteChildren();
}

void TVLDBNode::DeleteChildren() noexcept
{
    if (fListed)
        const_cast<TVLListedType&>(Listed()).DropListing();
    std::vector<TVLDBNode*> children;
    children.swap(fChildren);
    for (TVLDBNode* child : children)
        delete child;
}

void TVLDBNode::SetName(const TQRString* name)
{
    if (!name) {
        fName.AssignBytes(nullptr, 0);
        fNamed = false;
    } else if (name != &fName) {
        StoreName(name->Buffer(), name->GetByteLength());
    }
}

void TVLDBNode::StoreName(const char* bytes, int32 length)
{
    fName.AssignBytes(bytes, length);
    fNamed = true;
}

uint32 TVLDBNode::CountChildren() const noexcept
{
    return fListed ? Listed().fCount : uint32(fChildren.size());
}

TVLDBNode* TVLDBNode::ChildAt(uint32 index) const noexcept
{
    MakeListed();
    return index < fChildren.size() ? fChildren[index] : nullptr;
}

int32 TVLDBNode::ChildSizeTotal() const noexcept
{
    if (fListed)
        return int32(Listed().fSizeTotal);
    uint32 total = 0;
    for (const TVLDBNode* child : fChildren)
        total += uint32(static_cast<const TVLDBResource*>(child)->GetSize());
    return int32(total);
}

TVLDBNode* TVLDBNode::FindChildByKind(TQRFourCC kind) const noexcept
{
    MakeListed();
    for (TVLDBNode* child : fChildren) {
        if (child->GetKind() == kind)
            return child;
    }
    return nullptr;
}

bool TVLDBNode::IndexOf(const TVLDBNode* child, uint32& index) const noexcept
{
    MakeListed();
    auto found = std::find(fChildren.begin(), fChildren.end(), child);
    if (found == fChildren.end())
        return false;
    index = uint32(found - fChildren.begin());
    return true;
}

void TVLDBNode::AddChild(TVLDBNode* child)
{
    // Made first: a listed type's array is empty until then.
    MakeListed();
    InsertChild(child, uint32(fChildren.size()));
}

void TVLDBNode::InsertChild(TVLDBNode* child, uint32 index)
{
    std::unique_ptr<TVLDBNode> owned(child);
    MakeListed();
    fChildren.insert(fChildren.begin() + std::min<size_t>(index, fChildren.size()), child);
    owned.release();
}

void TVLDBNode::AddListedEntries(const std::vector<TQRResourceFile::TListing>& listings,
                                 const std::vector<uint32>& order)
{
    MakeListed();
    // Room first, so that no append throws once an entry exists.
    fChildren.reserve(fChildren.size() + order.size());
    TVLEntryBatch batch{uint32(order.size())};
    for (uint32 r : order)
        fChildren.push_back(new TVLDBResource(fKind, listings[r]));
}

void TVLDBNode::RemoveChild(TVLDBNode* child) noexcept
{
    MakeListed();
    fChildren.erase(std::remove(fChildren.begin(), fChildren.end(), child), fChildren.end());
}

// Fresh entries have no bytes, no editor and no flag of their own: a type whose entries are
// not made yet has nothing to save, end, clear or close, and is modified by its own flag alone.
int32 TVLDBNode::SaveDB(TQRResourceFile* file)
{
    if (fListed)
        return kQRNoError;
    for (TVLDBNode* child : fChildren) {
        if (!child->IsModified(2))
            continue;
        int32 error = child->SaveDB(file);
        if (error != kQRNoError)
            return error;
    }
    return kQRNoError;
}

void TVLDBNode::EndSave(bool saved) noexcept
{
    if (fListed)
        return;
    for (TVLDBNode* child : fChildren)
        child->EndSave(saved);
}

bool TVLDBNode::IsModified(int32 mask)
{
    if (fFlags & kVLNodeModified)
        return true;
    if (fListed)
        return false;
    return std::any_of(fChildren.begin(), fChildren.end(), [mask](TVLDBNode* c) { return c->IsModified(mask); });
}

void TVLDBNode::SetModified(bool modified)
{
    fFlags = modified ? fFlags | kVLNodeModified : fFlags & ~kVLNodeModified;
}

void TVLDBNode::ClearModified()
{
    SetModified(false);
    if (fListed)
        return;
    for (TVLDBNode* child : fChildren)
        child->ClearModified();
}

int32 TVLDBNode::UniqueId(int32 start, int32 low, int32 high)
{
    if (int64(start) > int64(high) + 1)
        return start;
    int32 id = start;
    for (int64 visited = 0; visited <= int64(high) - low; ++visited, ++id) {
        if (id > high)
            id = low;
        if (IsIdFree(id, nullptr))
            return id;
    }
    return -1;
}

bool TVLDBNode::IsIdFree(int32 id, const TVLDBNode* except)
{
    MakeListed();
    return std::all_of(fChildren.begin(), fChildren.end(),
                       [&](TVLDBNode* child) { return child == except || child->IsIdFree(id, except); });
}

void TVLDBNode::SortChildren(TVLNodeComparator comparator)
{
    MakeListed();
    auto& a = fChildren;
    if (a.size() < kExchangeSortLimit) {
        for (size_t j = 0; j < a.size(); ++j) {
            for (size_t k = j + 1; k < a.size(); ++k) {
                if (comparator(a[j], a[k]) < 0)
                    std::swap(a[j], a[k]);
            }
        }
        return;
    }
    std::sort(a.begin(), a.end(), [comparator](TVLDBNode* x, TVLDBNode* y) { return comparator(y, x) < 0; });
}

int32 TVLDBNode::CloseEditors()
{
    if (fListed)
        return kQRNoError;
    for (TVLDBNode* child : fChildren) {
        int32 error = child->CloseEditors();
        if (error != kQRNoError)
            return error;
    }
    return kQRNoError;
}

void TVLDBNode::DeepCopy(const TVLDBNode& source)
{
    fFlags = source.fFlags;
    fKind = source.fKind;
    SetName(source.GetName());
    DeleteChildren();
    source.MakeListed();
    for (TVLDBNode* child : source.fChildren) {
        auto copy = std::make_unique<TVLDBNode>();
        copy->DeepCopy(*child);
        AddChild(copy.release());
    }
}

// ---- Entries -------------------------------------------------------------------------------

TVLDBResource::TVLDBResource(TQRFourCC type, int32 id, int32 storedID, int32 attributes, int32 size,
                             uint8* data, const TQRString* name, bool inFile)
    : TVLDBNode(type), fID(id), fStoredID(storedID), fAttributes(attributes), fSize(size), fData(data)
{
    fFlags = inFile ? kVLNodeInFile : 0;
    SetName(name);
}

TVLDBResource::TVLDBResource(TQRFourCC type, const TQRResourceFile::TListing& listing)
    : TVLDBNode(type), fID(listing.id), fStoredID(listing.id), fAttributes(listing.attributes), fSize(listing.size),
      fData(nullptr)
{
    fFlags = kVLNodeInFile;
    if (listing.named)
        StoreName(listing.nameBytes, listing.nameLength);
}

TVLDBResource::~TVLDBResource()
{
    QRMemMgr::Free(fData);
}

void TVLDBResource::SetInfo(int32 id, int32 attributes, const TQRString* name)
{
    fID = id;
    fAttributes = attributes;
    SetModified(true);
    SetName(name);
}

void TVLDBResource::ReplaceData(uint8* data, int32 size) noexcept
{
    if (!data)
        return;
    QRMemMgr::Free(fData);
    fData = data;
    fSize = size;
}

int32 TVLDBResource::ReadFromFile(TQRResourceFile* file)
{
    if (!file)
        return kQRErrResourceNotFound;
    // The document's file alone: below it on the chain lies the program's own data file.
    TQRResource* handle = nullptr;
    int32 error = file->GetResource(GetKind(), int16(fStoredID), &handle, true);
    TQRCountedPtr<TQRResource> held;
    held.Adopt(handle);
    if (error != kQRNoError)
        return error;
    ReplaceData(VLCopyBytes(handle->data, handle->size), handle->size);
    return kQRNoError;
}

int32 TVLDBResource::LoadData(TQRResourceFile* file, bool& loaded, bool& created)
{
    loaded = false;
    created = false;
    if (fData)
        return kQRNoError;
    try {
        if (IsInFile()) {
            int32 error = ReadFromFile(file);
            if (error != kQRNoError)
                return error;
            loaded = true;
        } else {
            int32 size = 0;
            uint8* data = VLFindEditorDescriptor(GetKind())->NewResourceData(size);
            ReplaceData(data, size);
            created = data != nullptr;
        }
    } catch (const TQRException& e) {
        return e.GetCode();
    }
    return fData ? kQRNoError : kQRErrResourceNotFound;
}

void VLMakeEditorTitle(const TVLDBResource& entry, TQRString& out)
{
    out.AssignType(int32(entry.GetKind()), true);
    TQRHeapString number;
    number.AssignNumber(entry.GetID());
    out.AppendChar(' ');
    out.Append(number);
    if (const TQRString* name = entry.GetName()) {
        out.Append(TQRHeapString(": "));
        out.Append(*name);
    }
}

int32 TVLDBResource::OpenEditor(TGWDocument* owner, TQRResourceFile* file, int32 choice)
{
    if (fEditor) {
        fEditor->Activate(true);
        return kQRNoError;
    }
    bool loaded = false;
    bool created = false;
    int32 error = LoadData(file, loaded, created);
    if (error != kQRNoError)
        return error;
    try {
        TQRHeapString title;
        VLMakeEditorTitle(*this, title);
        TQRFourCC code = choice == kVLEditorHex ? kVLTypeAny : choice == kVLEditorTextual ? kVLTypeTextual : GetKind();
        TVLEditorDescriptor* descriptor = VLFindEditorDescriptor(code);
        descriptor->OpenEditor(owner, *this, title, fEditor);
        if (!fEditor) {
            // Made bytes stay: a new resource then saves with its kind's new content.
            if (loaded)
                FreeLoadedData();
            return kQRNoError;
        }
        RestoreResourceChainTop chain;
        fEditor->SetNextHandler(owner);
        fEditor->SetDocumentKind(kVLCmdOpenEditor);
        fEditor->MakeWindows();
        fEditor->SetName(title);
        if (descriptor->NeedsDocumentResources() && file)
            QRSetResourceChainHead(file);
        fEditor->LoadContent();
        fEditor->RegisterOpenDocument();
    } catch (const TQRException& e) {
        // No half-open editor: its windows go, the bytes stay as LoadData left them.
        if (fEditor) {
            TQRCountedPtr<TVLEditor> editor(std::move(fEditor));
            try {
                editor->CloseAllWindows();
            } catch (const TQRException&) {
            }
        }
        return e.GetCode();
    }
    if (created)
        fEditor->CountChange(kVLCmdNewResourceData);
    DropLoadedData(loaded, created);
    return kQRNoError;
}

int32 TVLDBResource::CloseEditor()
{
    if (!fEditor)
        return kQRNoError;
    // Out of the entry first: closing the windows may come back here.
    TQRCountedPtr<TVLEditor> editor(std::move(fEditor));
    if (editor->GetChangeCount() > 0) {
        int32 size = 0;
        uint8* data = editor->TakeResourceData(size);
        ReplaceData(data, size);
    }
    editor->CloseAllWindows();
    return kQRNoError;
}

void TVLDBResource::TakeDataFromEditor()
{
    if (!fEditor || fEditor->GetChangeCount() <= 0)
        return;
    int32 size = 0;
    uint8* data = fEditor->TakeResourceData(size);
    ReplaceData(data, size);
    // The bit alone: the editor's count stays at the 0 the take left.
    TVLDBNode::SetModified(true);
}

void TVLDBResource::DropLoadedData(bool loaded, bool created) noexcept
{
    if (!loaded && !created)
        return;
    QRMemMgr::Free(fData);
    fData = nullptr;
}

void TVLDBResource::FreeLoadedData() noexcept
{
    if (fEditor)
        return;
    QRMemMgr::Free(fData);
    fData = nullptr;
}

void TVLDBResource::ForgetEditor() noexcept
{
    fEditor = nullptr;
}

void TVLDBResource::TakeBytesForSave(TQRResourceFile* file)
{
    if (fEditor && (!fData || fEditor->GetChangeCount() > 0)) {
        int32 size = 0;
        uint8* data = fEditor->TakeResourceData(size);
        if (!data && !fData)
            throw TQRException(kQRErrInternal, 0, "VLDatabase", __LINE__);
        ReplaceData(data, size);
        return;
    }
    if (fData || !IsInFile())
        return;
    int32 error = ReadFromFile(file);
    if (error != kQRNoError)
        throw TQRException(error);
}

int32 TVLDBResource::SaveDB(TQRResourceFile* file)
{
    try {
        TakeBytesForSave(file);
        if (!fData)
            return kQRErrResourceMemory;
        if (!file)
            throw TQRException(kQRErrInternal, 0, "VLDatabase", __LINE__);
        int32 error = VLRemoveFromFile(*file, GetKind(), fStoredID);
        if (error != kQRNoError)
            throw TQRException(error);
        // The handle gets its own copy: until the file is written the entry keeps its bytes.
        TQRCountedPtr<TQRResource> added;
        added.Adopt(new TQRResource(fSize > 0 ? VLCopyBytes(fData, fSize) : nullptr, fSize, int16(fID), GetKind(),
                                    TQRHeapString()));
        error = added->SetInfo(int16(fID), GetName());
        if (error == kQRNoError)
            error = file->AddResource(added.Get());
        if (error != kQRNoError)
            throw TQRException(error);
        // Protected entries too: nothing writes the handle before the whole file is written.
        error = added->SetAttributes(uint8(fAttributes | added->GetAttributes()));
        if (error != kQRNoError)
            throw TQRException(error);
        fStaged = true;
        return kQRNoError;
    } catch (const TQRException& e) {
        GWShowAlert(TQRHeapString("SaveDB failed."));
        return e.GetCode();
    }
}

void TVLDBResource::EndSave(bool saved) noexcept
{
    if (!fStaged)
        return;
    fStaged = false;
    if (!saved)
        return;
    fStoredID = fID;
    fFlags = (fFlags & ~kVLNodeModified) | kVLNodeInFile;
    QRMemMgr::Free(fData);
    fData = nullptr;
}

bool TVLDBResource::IsModified(int32 mask)
{
    bool editorChanged = fEditor && fEditor->GetChangeCount() != 0;
    if (mask == 1)
        return editorChanged;
    return fData || TVLDBNode::IsModified(mask) || editorChanged;
}

void TVLDBResource::SetModified(bool modified)
{
    TVLDBNode::SetModified(modified);
    if (fEditor)
        fEditor->SetChangeCount(modified ? fEditor->GetChangeCount() + 1 : 0);
}

bool TVLDBResource::IsIdFree(int32 id, const TVLDBNode*)
{
    return id != fID && id != fStoredID;
}

int32 VLCompareResourceIds(TVLDBNode* a, TVLDBNode* b)
{
    return static_cast<TVLDBResource*>(b)->GetID() - static_cast<TVLDBResource*>(a)->GetID();
}

uint8* VLCopyBytes(const void* bytes, int32 size)
{
    auto* block = static_cast<uint8*>(QRMemMgr::Allocate(size_t(std::max(size, 1))));
    if (size > 0)
        std::memcpy(block, bytes, size_t(size));
    return block;
}

int32 VLRemoveFromFile(TQRResourceFile& file, TQRFourCC type, int32 id)
{
    TQRResource* handle = nullptr;
    int32 found = file.GetResource(type, int16(id), &handle, false);
    TQRCountedPtr<TQRResource> held;
    held.Adopt(handle);
    // Only a missing copy is skipped: a look-up that failed otherwise would leave it behind.
    if (found != kQRNoError)
        return found == kQRErrResourceNotFound ? kQRNoError : found;
    uint8 attributes = handle->GetAttributes();
    if (attributes & kVLAttrProtected)
        handle->SetAttributes(uint8(attributes & ~kVLAttrProtected));
    return file.RemoveResource(handle);
}
