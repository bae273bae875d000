#include "VLEditor.h"

#include "QRException.h"
#include "QRMemMgr.h"
#include "VLDatabase.h"
#include "VLWindowPartEditorDescriptor.h"

#include <algorithm>
#include <vector>

namespace {

// Raw pointers: the list owns nothing by type, VLDestroyEditorDescriptors deletes.
std::vector<TVLEditorDescriptor*>& Descriptors()
{
    static std::vector<TVLEditorDescriptor*> list;
    return list;
}

TVLEditorDescriptor* gDefault = nullptr;

struct TRow {
    TQRFourCC code;
    bool canCreate;
    bool needsDocumentResources;
    // The row's own descriptor; none: a placeholder of the code and flags.
    TVLEditorDescriptor* (*make)();
};

template <class T>
TVLEditorDescriptor* Make()
{
    return new T;
}

// The registry table: order decides which descriptor wins a code, and the first is the default.
constexpr TRow kRows[] = {
    {kVLTypeAny, false, false, nullptr},
    {'Body', true, false, nullptr},
    {'CMNU', true, false, nullptr},
    {'Dlog', true, true, Make<TVLDialogEditorDescriptor>},
    {'MBAR', true, false, nullptr},
    {'MENU', true, false, nullptr},
    {'Node', true, true, Make<TVLPartReaderDescriptor>},
    {'STR#', true, false, nullptr},
    {'UImg', true, false, nullptr},
    {'Wind', true, true, Make<TVLWindowPartEditorDescriptor>},
    {kVLTypeTextual, false, false, nullptr},
    {'FTYP', true, false, nullptr},
    {'TABS', true, false, nullptr},
    {'TBAR', true, false, nullptr},
    {'COMP', true, false, nullptr},
    {'Prop', true, false, nullptr},
    {'DBoo', true, false, nullptr},
    {'Room', true, false, nullptr},
    {'movi', true, false, nullptr},
    {'PMap', true, false, nullptr},
};

} // namespace

TVLEditorDescriptor::TVLEditorDescriptor(TQRFourCC code)
{
    fTypes.SetGrowth(1);
    if (!fTypes.Append(int32(code)))
        throw TQRException(kQRErrNoMemory);
    Descriptors().push_back(this);
}

TVLEditorDescriptor::~TVLEditorDescriptor()
{
    auto& list = Descriptors();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (gDefault == this)
        gDefault = nullptr;
}

void TVLEditorDescriptor::GetStrings(const uint8*, int32, TQRStringArray&) {}

void TVLEditorDescriptor::PutStrings(uint8*&, int32&, TQRStringArray&) {}

bool TVLEditorDescriptor::NeedsDocumentResources()
{
    return false;
}

bool TVLEditorDescriptor::CanCreate()
{
    return true;
}

void TVLEditorDescriptor::GetResourceStrings(TVLDBResource& entry, TQRStringArray& list)
{
    GetStrings(entry.GetData(), entry.GetSize(), list);
}

void TVLEditorDescriptor::PutResourceStrings(TVLDBResource& entry, TQRStringArray& list)
{
    uint8* data = entry.GetData();
    int32 size = entry.GetSize();
    PutStrings(data, size, list);
    entry.SetData(data);
    entry.SetSize(size);
}

bool TVLEditorDescriptor::HandlesType(TQRFourCC code) const noexcept
{
    for (uint32 i = 0; i < fTypes.GetCount(); ++i) {
        if (fTypes[i] == int32(code))
            return true;
    }
    return false;
}

uint8* VLNewEmptyResourceData(int32& size)
{
    size = 2;
    auto* block = static_cast<uint8*>(QRMemMgr::Allocate(2));
    block[0] = 0;
    block[1] = 0;
    return block;
}

TVLPlaceholderDescriptor::TVLPlaceholderDescriptor(TQRFourCC code, bool canCreate, bool needsDocumentResources)
    : TVLEditorDescriptor(code), fCanCreate(canCreate), fNeedsDocumentResources(needsDocumentResources)
{
}

uint8* TVLPlaceholderDescriptor::NewResourceData(int32& size)
{
    return VLNewEmptyResourceData(size);
}

void TVLPlaceholderDescriptor::OpenEditor(TGWDocument*, TVLDBResource&, const TQRString&,
                                          TQRCountedPtr<TVLEditor>& out)
{
    out = nullptr;
}

bool TVLPlaceholderDescriptor::NeedsDocumentResources()
{
    return fNeedsDocumentResources;
}

bool TVLPlaceholderDescriptor::CanCreate()
{
    return fCanCreate;
}

void VLRegisterEditorDescriptors()
{
    for (const TRow& row : kRows) {
        TVLEditorDescriptor* descriptor =
            row.make ? row.make() : new TVLPlaceholderDescriptor(row.code, row.canCreate, row.needsDocumentResources);
        if (!gDefault)
            gDefault = descriptor;
    }
}

void VLDestroyEditorDescriptors() noexcept
{
    auto& list = Descriptors();
    while (!list.empty())
        delete list.front();
    gDefault = nullptr;
}

TVLEditorDescriptor* VLFindEditorDescriptor(TQRFourCC code)
{
    for (TVLEditorDescriptor* descriptor : Descriptors()) {
        if (descriptor->HandlesType(code))
            return descriptor;
    }
    if (!gDefault)
        throw TQRException(kQRErrInternal, 0, "VLEditor", __LINE__);
    return gDefault;
}

TVLEditorDescriptor* VLGetDefaultEditorDescriptor() noexcept
{
    return gDefault;
}

void VLGetCreatableTypes(TQRArray<int32>& out)
{
    for (TVLEditorDescriptor* descriptor : Descriptors()) {
        if (!descriptor->CanCreate())
            continue;
        const TQRArray<int32>& types = descriptor->GetTypes();
        for (uint32 i = 0; i < types.GetCount(); ++i) {
            if (!out.Append(types[i]))
                throw TQRException(kQRErrNoMemory);
        }
    }
}

uint32 VLCountEditorDescriptors() noexcept
{
    return uint32(Descriptors().size());
}

TVLEditorDescriptor* VLGetEditorDescriptorAt(uint32 index) noexcept
{
    auto& list = Descriptors();
    return index < list.size() ? list[index] : nullptr;
}

uint8* TVLEditor::TakeResourceData(int32& size)
{
    size = 0;
    uint8* data = GetResourceData(size);
    if (!data) {
        size = 0;
        return nullptr;
    }
    SetChangeCount(0);
    ClearHistory();
    return data;
}
