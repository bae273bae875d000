// The in-memory picture of a resource file: a root, one node per type and one entry per
// resource. Users edit the entries; only a save writes them into the file. The plain node is
// also the list element of the list editors.
#pragma once

#include "QRCountedPtr.h"
#include "QRResourceFile.h"
#include "QRString.h"
#include "QRTypes.h"

#include <memory>
#include <vector>

class TGWDocument;
class TQRResourceFile;
class TVLEditor;

constexpr int32 kVLNodeModified = 1;
constexpr int32 kVLNodeInFile = 4;
constexpr TQRFourCC kVLKindRoot = 'vldc';
constexpr TQRFourCC kVLKindDefault = '****';

// Resource attribute bits kept by entries.
constexpr int32 kVLAttrSystemHeap = 0x40;
constexpr int32 kVLAttrPurgeable = 0x20;
constexpr int32 kVLAttrLocked = 0x10;
constexpr int32 kVLAttrProtected = 0x08;
constexpr int32 kVLAttrPreload = 0x04;
constexpr int32 kVLAttrChanged = 0x02;

// Editor choices of OpenEditor: the type's own, the hex editor, the textual editor.
constexpr int32 kVLEditorOwn = 0;
constexpr int32 kVLEditorHex = 1;
constexpr int32 kVLEditorTextual = 2;

class TVLDBNode;
class TVLListedType;
// Below 0: a and b (in array order) must change places.
using TVLNodeComparator = int32 (*)(TVLDBNode* a, TVLDBNode* b);

class TVLDBNode {
public:
    explicit TVLDBNode(TQRFourCC kind = kVLKindDefault) : fKind(kind) {}
    TVLDBNode(const TVLDBNode&) = delete;
    TVLDBNode& operator=(const TVLDBNode&) = delete;
    virtual ~TVLDBNode();

    virtual void DeleteChildren() noexcept;
    virtual TQRFourCC GetKind() const noexcept { return fKind; }
    // Null when the node has no name.
    virtual const TQRString* GetName() const noexcept { return fNamed ? &fName : nullptr; }
    // A copy is stored; null removes the name.
    virtual void SetName(const TQRString* name);
    virtual void SetKind(TQRFourCC kind) noexcept { fKind = kind; }

    virtual uint32 CountChildren() const noexcept;
    virtual TVLDBNode* ChildAt(uint32 index) const noexcept;
    // The sizes of the children, which are entries, added in 32 bits (wrapping): a type's row
    // shows it on every draw, so it walks the array without a call per child, and a type whose
    // entries are not made yet answers from its listing.
    int32 ChildSizeTotal() const noexcept;
    virtual TVLDBNode* FindChildByKind(TQRFourCC kind) const noexcept;
    virtual bool IndexOf(const TVLDBNode* child, uint32& index) const noexcept;
    // Both take ownership, also when they throw.
    virtual void AddChild(TVLDBNode* child);
    // Before the index, or at the end when the index is not below the count.
    virtual void InsertChild(TVLDBNode* child, uint32 index);
    // New entries of the listed resources, typed by this node's kind, appended in the order of
    // the positions given: a file's listing makes thousands at once.
    void AddListedEntries(const std::vector<TQRResourceFile::TListing>& listings, const std::vector<uint32>& order);
    // Out of the array, not deleted; nothing when absent.
    virtual void RemoveChild(TVLDBNode* child) noexcept;

    // Stages every modified child in the file's map, in order; stops at the first failure
    // and answers its code.
    virtual int32 SaveDB(TQRResourceFile* file);
    // Ends a save on every child: saved (the file was written) or not.
    virtual void EndSave(bool saved) noexcept;
    virtual bool IsModified(int32 mask);
    virtual void SetModified(bool modified);
    virtual void ClearModified();
    // The first free id from start, wrapping from high to low, after at most one lap; -1 when
    // every id is taken. A start above high + 1 is answered unchecked.
    int32 UniqueId(int32 start, int32 low, int32 high);
    virtual bool IsIdFree(int32 id, const TVLDBNode* except);
    virtual void SortChildren(TVLNodeComparator comparator);
    // Every child's, stopping at the first failure.
    virtual int32 CloseEditors();

    // Flags, kind and name of the source; the children become plain copies of its children.
    void DeepCopy(const TVLDBNode& source);

    int32 GetFlags() const noexcept { return fFlags; }
    void SetFlags(int32 flags) noexcept { fFlags = flags; }

protected:
    // The node becomes named with a copy of the bytes.
    void StoreName(const char* bytes, int32 length);

    int32 fFlags = 0;

private:
    friend class TVLListedType;

    // A type that still keeps its listing makes its entries first.
    void MakeListed() const noexcept
    {
        if (fListed)
            MakeListedEntries();
    }
    void MakeListedEntries() const noexcept;
    const TVLListedType& Listed() const noexcept;

    // Beside the flags, in what would be padding: a file's listing makes thousands of nodes.
    TQRFourCC fKind;
    std::vector<TVLDBNode*> fChildren;
    // Held in the node: a file's listing makes thousands of nodes, each named.
    TQRCompactString fName;
    bool fNamed = false;
    // The entries are not made yet: the node keeps a copy of its type's listing instead.
    bool fListed = false;
};

// The node of a listed type, whose entries (fresh, as AddListedEntries makes them, in ascending
// ids, equal ids in the listing's order) are made the first time anything but the count, the
// size total, the modified test or the save and close paths asks for them: a file's open shows
// one type's entries of many. A type with a name too long to be held in an entry without an allocation has its
// entries made at once.
std::unique_ptr<TVLDBNode> VLNewListedType(TQRFourCC type, const std::vector<TQRResourceFile::TListing>& listings);

struct TVLEntryBlock;

// While a batch lives, new entries are carved from one block with room for the count given:
// a file's listing makes thousands of entries at once, and an allocation each costs more than
// their set-up. The block is freed with the last entry in it, after the batch ends; entries made
// without a batch, or beyond its room, come from the heap one by one.
class TVLEntryBatch {
public:
    // A block taken before (null for none), which the batch then owns.
    struct TTaken {
        TVLEntryBlock* block;
    };

    explicit TVLEntryBatch(uint32 count) : TVLEntryBatch(TTaken{NewBlock(count)}) {}
    explicit TVLEntryBatch(TTaken taken) noexcept;
    TVLEntryBatch(const TVLEntryBatch&) = delete;
    TVLEntryBatch& operator=(const TVLEntryBatch&) = delete;
    ~TVLEntryBatch();

    // Room for count entries, untouched but for its header; null for none.
    static TVLEntryBlock* NewBlock(uint32 count);
    // A block no entry was carved from.
    static void FreeUnused(TVLEntryBlock* block) noexcept;

private:
    TVLEntryBlock* fBlock;
    TVLEntryBlock* fOuter;
};

// One resource: the kind is its type.
class TVLDBResource final : public TVLDBNode {
public:
    // From the open batch's block when it has room, else from the heap.
    static void* operator new(size_t size);
    static void operator delete(void* entry) noexcept;

    // Owns the data block (QRMemMgr); flags start as 4 when the entry exists in the file.
    TVLDBResource(TQRFourCC type, int32 id, int32 storedID, int32 attributes, int32 size, uint8* data,
                  const TQRString* name, bool inFile);
    // The entry of a resource in the file, as listed: no bytes yet.
    TVLDBResource(TQRFourCC type, const TQRResourceFile::TListing& listing);
    ~TVLDBResource() override;

    // Id and attributes stored, marked modified, the name replaced.
    void SetInfo(int32 id, int32 attributes, const TQRString* name);
    // Both store without copying; the entry owns the block.
    void SetData(uint8* data) noexcept { fData = data; }
    void SetSize(int32 size) noexcept { fSize = size; }
    uint8* GetData() const noexcept { return fData; }
    int32 GetSize() const noexcept { return fSize; }
    int32 GetID() const noexcept { return fID; }
    int32 GetStoredID() const noexcept { return fStoredID; }
    int32 GetAttributes() const noexcept { return fAttributes; }
    TVLEditor* GetEditor() const noexcept { return fEditor.Get(); }
    bool IsInFile() const noexcept { return (fFlags & kVLNodeInFile) != 0; }

    // Makes sure the entry has bytes: from the document's file alone when the entry is in it,
    // else the kind's new content. 0x800100C0 when it still has none.
    int32 LoadData(TQRResourceFile* file, bool& loaded, bool& created);
    // Opens or brings forward the entry's editor. A failure to start it leaves no editor and
    // the entry's bytes as they were.
    int32 OpenEditor(TGWDocument* owner, TQRResourceFile* file, int32 choice);
    // The editor's bytes replace the entry's when it counted changes; its windows close.
    int32 CloseEditor();
    void TakeDataFromEditor();
    // Frees the bytes unless an editor is open.
    void FreeLoadedData() noexcept;
    // Frees the bytes when LoadData read (loaded) or made (created) them, editor or not.
    void DropLoadedData(bool loaded, bool created) noexcept;
    // The entry's old copy leaves the map and a handle with a copy of its bytes takes its
    // place; the entry itself changes only when the save ends. The alert "SaveDB failed." on
    // failure.
    int32 SaveDB(TQRResourceFile* file) override;
    void EndSave(bool saved) noexcept override;
    bool IsModified(int32 mask) override;
    void SetModified(bool modified) override;
    bool IsIdFree(int32 id, const TVLDBNode* except) override;
    int32 CloseEditors() override { return CloseEditor(); }

    // Out of an editor that goes away without closing through the entry.
    void ForgetEditor() noexcept;

private:
    // The bytes to save: the editor's when it has them, else the entry's, else the file's.
    void TakeBytesForSave(TQRResourceFile* file);
    // A copy of (type, stored id) from the file alone; the code of the look-up.
    int32 ReadFromFile(TQRResourceFile* file);
    // A null block keeps the bytes the entry has.
    void ReplaceData(uint8* data, int32 size) noexcept;

    int32 fID;
    int32 fStoredID;
    int32 fAttributes;
    int32 fSize;
    // Staged in the file's map by the save that is running.
    bool fStaged = false;
    uint8* fData;
    TQRCountedPtr<TVLEditor> fEditor;
};

// A block of at least one byte (so that an empty resource still counts as having bytes) with a
// copy of the bytes.
uint8* VLCopyBytes(const void* bytes, int32 size);
// The file's own copy of (type, id), protected or not, leaves its map; 0 also when it has none.
int32 VLRemoveFromFile(TQRResourceFile& file, TQRFourCC type, int32 id);
// Ascending ids.
int32 VLCompareResourceIds(TVLDBNode* a, TVLDBNode* b);
// The title of an entry's editor: type, blank, id, and ": " and the name when it has one.
void VLMakeEditorTitle(const TVLDBResource& entry, TQRString& out);
