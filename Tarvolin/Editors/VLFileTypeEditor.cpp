/*
 * Reads, writes and edits a list of file types, each a key, a name, a list of type codes and a
 * list of extensions. The window keeps the decoded list in fTypes and shows one type at a time,
 * fShown being its index or -1. Edited code and extension rows live only in the list parts until
 * StoreShownType copies them back, so it has to run before another type is shown or the list is
 * encoded. Names are taken separately, by TakeNames, when one is edited. Changes reach the window
 * as messages, and HandleMessage decides which of them count.
 */
#include "VLFileTypeEditor.h"

#include "GWEditTextPart.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWStringListPart.h"
#include "QRException.h"
#include "VLEditorSupport.h"
#include "VLPartLookup.h"
#include "VLCodecSupport.h"

#include <algorithm>
#include <cstring>

namespace {

// The largest count a signed 16-bit field holds; the encoder cuts longer lists to it, since a
// larger count would be read back as negative.
constexpr int32 kMaxCount = 0x7FFF;
constexpr TQRFourCC kAnyCode = '****';
constexpr int32 kExtensionTxt = 0x74787400;
// Clears the last byte, so a written extension has at most three characters: 0x68746D6C ("html")
// goes out as 0x68746D00 ("htm").
constexpr int32 kExtensionMask = int32(0xFFFFFF00u);

// A 16-bit count, then four bytes for each code. A count of 0xFFFF is -1 when signed and gives an
// empty list; a count of 3 with 11 bytes left is refused, as it needs 12. That check is why the
// result of Read32 can be ignored in the loop.
bool ReadCodes(TVLByteReader& reader, TQRArray<int32>& codes)
{
    uint16 count = 0;
    if (!reader.Read16(count))
        return false;
    // Signed, as the core reads it; refused before anything is taken when the data is short.
    const int32 n = int16(count) < 0 ? 0 : int16(count);
    if (!reader.Has(int64(n) * 4))
        return false;
    codes.Clear();
    for (int32 i = 0; i < n; ++i) {
        uint32 code = 0;
        reader.Read32(code);
        VLAppend(codes, int32(code));
    }
    return true;
}

// The name runs up to a zero byte, searched for only within the bytes left; without one the read
// fails and the position stays. The zero is skipped but is not part of the name.
bool ReadName(TVLByteReader& reader, TQRString& name)
{
    const uint8* start = reader.Here();
    const void* end = std::memchr(start, 0, size_t(reader.GetLeft()));
    if (!end)
        return false;
    const int32 n = int32(static_cast<const uint8*>(end) - start);
    name.AssignBytes(start, n);
    reader.Skip(n + 1);
    return true;
}

void WriteCodes(TQRBinaryStream& stream, const TQRArray<int32>& codes, int32 mask)
{
    const uint32 count = std::min<uint32>(codes.GetCount(), kMaxCount);
    stream.Write(int16(count));
    for (uint32 i = 0; i < count; ++i)
        stream.Write(int32(codes[i] & mask));
}

} // namespace

TVLFileTypeRecord::TVLFileTypeRecord()
{
    typeCodes.SetGrowByPercent();
    extensions.SetGrowByPercent();
}

void VLNewFileTypes(TVLFileTypeList& types)
{
    types.Clear();
    auto type = std::make_unique<TVLFileTypeRecord>();
    type->key = kAnyCode;
    type->name.AssignCString("Empty file type");
    VLAppend(type->typeCodes, kAnyCode);
    VLAppend(type->extensions, kExtensionTxt);
    VLAppend(types, std::move(type));
}

// All or nothing: a type that does not fit empties the list and answers kQRErrIO, so a caller
// never sees the types read before it. A zero or negative count gives an empty list and no error.
// Running out of memory is not answered as a code, because VLAppend throws.
int32 VLDecodeFileTypes(const uint8* data, int32 size, TVLFileTypeList& types)
{
    types.Clear();
    TVLByteReader reader(data, size);
    uint16 count = 0;
    if (!reader.Read16(count))
        return kQRErrIO;
    for (int32 i = 0; i < int16(count); ++i) {
        auto type = std::make_unique<TVLFileTypeRecord>();
        uint32 key = 0;
        // The order of these calls is the layout of a type, and the first failure stops the rest
        // from reading at a wrong position.
        if (!reader.Read32(key) || !ReadName(reader, type->name) || !ReadCodes(reader, type->typeCodes) ||
            !ReadCodes(reader, type->extensions)) {
            types.Clear();
            return kQRErrIO;
        }
        type->key = TQRFourCC(key);
        VLAppend(types, std::move(type));
    }
    return kQRNoError;
}

// The counterpart of VLDecodeFileTypes. A type with an empty name, one code and one extension
// takes 4 + 1 + 6 + 6 = 17 bytes after the leading count.
void VLEncodeFileTypes(const TVLFileTypeList& types, TQRBinaryStream& stream)
{
    const uint32 count = std::min<uint32>(types.GetCount(), kMaxCount);
    stream.Write(int16(count));
    for (uint32 i = 0; i < count; ++i) {
        const TVLFileTypeRecord& type = *types[i];
        stream.Write(int32(type.key));
        const int32 n = std::min(type.name.GetByteLength(), kVLMaxFileTypeName);
        if (n > 0)
            stream.WriteBytes(type.name.Buffer(), n);
        stream.Write(uint8(0));
        // A mask of -1 keeps all four bytes of a type code; only extensions lose their last one.
        WriteCodes(stream, type.typeCodes, -1);
        WriteCodes(stream, type.extensions, kExtensionMask);
    }
}

// ---- The file-type editor -------------------------------------------------------------------------


namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);
constexpr const char* kNewTypeName = "File Type Name";
constexpr const char* kNewCodeRow = "****";
constexpr const char* kNewExtensionRow = "***";

using TRows = TQRArray<TQRHeapString>;

void CodesToRows(const TQRArray<int32>& codes, TRows& rows)
{
    rows.Clear();
    for (uint32 i = 0; i < codes.GetCount(); ++i) {
        TQRHeapString text;
        VLFileTypeCodeText(codes[i], text);
        VLAppend(rows, std::move(text));
    }
}

// Replaces the codes with one for each row, in row order; an empty row is kept as code 0.
void RowsToCodes(const TGWStringListPart& list, TQRArray<int32>& codes)
{
    TRows rows;
    rows.SetGrowByPercent();
    list.GetStrings(rows);
    codes.Clear();
    for (uint32 i = 0; i < rows.GetCount(); ++i)
        VLAppend(codes, VLFileTypeTextCode(rows[i]));
}

// Selects the row, or the last one when it is past the end; nothing in an empty list.
void SelectNear(TGWListPart& list, int32 row)
{
    const int32 count = list.GetRowCount();
    if (count > 0)
        list.SetRowSelected(std::min(row, count - 1), true, true);
}

} // namespace

// The bytes from high to low, without the zeros at the end: 0x74787400 gives three characters and
// code 0 an empty text. A zero between other bytes stays, so VLFileTypeTextCode gets the same code
// back.
void VLFileTypeCodeText(int32 code, TQRString& out)
{
    char text[4];
    int32 n = 0;
    for (int32 shift = 24; shift >= 0; shift -= 8)
        text[n++] = char(uint32(code) >> shift);
    while (n > 0 && text[n - 1] == 0)
        --n;
    out.AssignBytes(text, n);
}

// Missing characters count as zero and those past the fourth are ignored: "ab" gives 0x61620000.
// The cast to uint8 keeps a byte of 0x80 or more from being sign-extended over the bytes already
// shifted in.
int32 VLFileTypeTextCode(const TQRString& text) noexcept
{
    uint32 code = 0;
    for (int32 i = 0; i < 4; ++i)
        code = code << 8 | (i < text.GetByteLength() ? uint8(text.Buffer()[i]) : 0);
    return int32(code);
}

TVLFileTypeEditorWindow::TVLFileTypeEditorWindow() { fTypes.SetGrowByPercent(); }

TVLFileTypeEditorWindow::~TVLFileTypeEditorWindow() = default;

void TVLFileTypeEditorWindow::Create(TQRCountedPtr<TVLFileTypeEditorWindow>& out)
{
    auto* window = new (std::nothrow) TVLFileTypeEditorWindow;
    if (!window)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(window);
}

const char* TVLFileTypeEditorWindow::GetClassName() const
{
    return kVLFileTypeWindowClassName;
}

void TVLFileTypeEditorWindow::AfterRead(TQRStream& stream)
{
    TVLEditorWindow::AfterRead(stream);
    fNames = VLRequiredPart<TGWStringListPart>(*this, kVLPartFileTypeNames, kSource, __LINE__);
    fCodes = VLRequiredPart<TGWStringListPart>(*this, kVLPartFileTypeCodes, kSource, __LINE__);
    fExtensions = VLRequiredPart<TGWStringListPart>(*this, kVLPartFileTypeExtensions, kSource, __LINE__);
    fKey = VLRequiredPart<TGWEditTextPart>(*this, kVLPartFileTypeKey, kSource, __LINE__);
    // Typing into the key is undone in the field; the key is taken when the edit ends.
    fKey->SetUndoable(true);
    // These six are looked up only so that a form lacking one is refused at load. No pointer is
    // kept, as HandleMessage knows them by handler ID.
    VLRequiredPart<TGWLeafPart>(*this, kVLPartFileTypeAdd, kSource, __LINE__);
    VLRequiredPart<TGWLeafPart>(*this, kVLPartFileTypeDelete, kSource, __LINE__);
    VLRequiredPart<TGWLeafPart>(*this, kVLPartFileTypeAddCode, kSource, __LINE__);
    VLRequiredPart<TGWLeafPart>(*this, kVLPartFileTypeDeleteCode, kSource, __LINE__);
    VLRequiredPart<TGWLeafPart>(*this, kVLPartFileTypeAddExtension, kSource, __LINE__);
    VLRequiredPart<TGWLeafPart>(*this, kVLPartFileTypeDeleteExtension, kSource, __LINE__);
}

void TVLFileTypeEditorWindow::Detach()
{
    fNames = nullptr;
    fCodes = nullptr;
    fExtensions = nullptr;
    fKey = nullptr;
    TVLEditorWindow::Detach();
}

void TVLFileTypeEditorWindow::SetResourceData(const uint8* data, int32 size)
{
    // Set before the lists are emptied: with no type shown, StoreShownType does nothing, so the
    // emptied rows cannot be stored into a type of the old list.
    fShown = -1;
    fChanged = false;
    fNames->RemoveRows(0, -1, true);
    fCodes->RemoveRows(0, -1, true);
    fExtensions->RemoveRows(0, -1, true);
    fKey->SetCodeValue(0);
    // When decoding fails the form is already blank and fTypes is empty, so nothing of the former
    // resource remains.
    const int32 result = VLDecodeFileTypes(data, size, fTypes);
    if (result != kQRNoError)
        throw TQRException(result, 0, kSource, __LINE__);
    if (fTypes.GetCount() == 0)
        return;
    TRows names;
    names.SetGrowByPercent();
    for (uint32 i = 0; i < fTypes.GetCount(); ++i)
        VLAppend(names, TQRHeapString(fTypes[i]->name));
    fNames->SetStrings(names, true);
    fNames->SetRowSelected(0, true, true);
}

uint8* TVLFileTypeEditorWindow::GetResourceData(int32& size)
{
    // The shown type's rows may be newer than its record, so they are stored before encoding.
    // Clearing fChanged lets the next edit count as a change again.
    StoreShownType();
    fChanged = false;
    return VLEncodedBlock(size, [this](TQRBinaryStream& stream) { VLEncodeFileTypes(fTypes, stream); });
}

void TVLFileTypeEditorWindow::StoreShownType()
{
    if (fShown < 0 || uint32(fShown) >= fTypes.GetCount())
        return;
    TVLFileTypeRecord& type = *fTypes[uint32(fShown)];
    RowsToCodes(*fCodes.Get(), type.typeCodes);
    RowsToCodes(*fExtensions.Get(), type.extensions);
    type.key = TQRFourCC(fKey->GetCodeValue());
}

// Stores the type being left, then fills the parts from the new one; an index outside the list
// blanks them and is kept as -1. Asking for the type already shown returns at once, so its edited
// rows are not overwritten from the record.
void TVLFileTypeEditorWindow::ShowType(int32 index)
{
    if (index == fShown)
        return;
    StoreShownType();
    if (index < 0 || uint32(index) >= fTypes.GetCount()) {
        index = -1;
        fCodes->RemoveRows(0, -1, true);
        fExtensions->RemoveRows(0, -1, true);
        fKey->SetCodeValue(0);
    } else {
        const TVLFileTypeRecord& type = *fTypes[uint32(index)];
        TRows rows;
        rows.SetGrowByPercent();
        CodesToRows(type.typeCodes, rows);
        fCodes->SetStrings(rows, true);
        CodesToRows(type.extensions, rows);
        fExtensions->SetStrings(rows, true);
        fKey->SetCodeValue(int32(type.key));
    }
    // Changed last, because StoreShownType above still needs the index of the type being left.
    fShown = index;
}

void TVLFileTypeEditorWindow::AddType()
{
    const int32 selected = VLSelectedRow(*fNames.Get());
    // Below the selected row, or at the end without a selection: with row 1 of four selected the
    // new type becomes row 2.
    const uint32 at = selected >= 0 ? uint32(selected + 1) : fTypes.GetCount();
    auto type = std::make_unique<TVLFileTypeRecord>();
    type->key = kAnyCode;
    type->name.AssignCString(kNewTypeName);
    VLAppend(type->typeCodes, int32(kAnyCode));
    VLAppend(type->extensions, VLFileTypeTextCode(TQRHeapString(kNewExtensionRow)));
    // The shown type keeps its edits and its place, wherever the new one goes.
    ShowType(-1);
    if (!fTypes.InsertAt(at, std::move(type)))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    TRows names;
    names.SetGrowByPercent();
    for (uint32 i = 0; i < fTypes.GetCount(); ++i)
        VLAppend(names, TQRHeapString(fTypes[i]->name));
    fNames->SetStrings(names, true);
    fNames->SetRowSelected(int32(at), true, true);
}

void TVLFileTypeEditorWindow::DeleteSelectedType()
{
    const int32 row = VLSelectedRow(*fNames.Get());
    if (row < 0)
        return;
    // Stores the shown type and sets fShown to -1 before the indexes shift. Otherwise, with row 2
    // shown and deleted, index 2 would mean the type after it, and the next store would give that
    // one the deleted type's codes.
    ShowType(-1);
    fNames->RemoveRows(row, 1, true);
    fTypes.RemoveRange(uint32(row), 1);
    // Names are matched to types by index, so this has to wait until both the row and the type are
    // gone.
    TakeNames();
    SelectNear(*fNames.Get(), row);
}

// Changes only the list part; the new row reaches the type's record with the next StoreShownType.
void TVLFileTypeEditorWindow::AddRow(TGWStringListPart& list, const char* text)
{
    const int32 selected = VLSelectedRow(list);
    TRows rows;
    rows.SetGrowByPercent();
    list.GetStrings(rows);
    const uint32 at = selected >= 0 ? uint32(selected + 1) : rows.GetCount();
    if (!rows.InsertAt(at, TQRHeapString(text)))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    list.SetStrings(rows, true);
}

// Answers false when no row was selected, so that HandleMessage does not count a change.
bool TVLFileTypeEditorWindow::DeleteSelectedRow(TGWStringListPart& list)
{
    const int32 row = VLSelectedRow(list);
    if (row < 0)
        return false;
    list.RemoveRows(row, 1, true);
    SelectNear(list, row);
    return true;
}

// Copies the names from the rows into the types, index by index, up to the shorter of the two
// lists. Names over kVLMaxFileTypeName bytes are cut, and only then are the rows written back; the
// selection is read before that, to be set again afterwards.
void TVLFileTypeEditorWindow::TakeNames()
{
    TRows rows;
    rows.SetGrowByPercent();
    fNames->GetStrings(rows);
    bool cut = false;
    for (uint32 i = 0; i < rows.GetCount() && i < fTypes.GetCount(); ++i) {
        TQRHeapString& name = rows[i];
        if (name.GetByteLength() > kVLMaxFileTypeName) {
            name.SetLength(kVLMaxFileTypeName);
            cut = true;
        }
        fTypes[i]->name.Assign(name);
    }
    if (!cut)
        return;
    // The rows show what will be saved.
    const int32 selected = VLSelectedRow(*fNames.Get());
    fNames->SetStrings(rows, true);
    // The shown type stays: selecting its row again shows nothing new.
    if (selected >= 0)
        fNames->SetRowSelected(selected, true, true);
}

// Counts one change however many edits follow, until SetResourceData or GetResourceData clears
// fChanged.
void TVLFileTypeEditorWindow::CountOnce()
{
    if (fChanged)
        return;
    fChanged = true;
    CountChange(kVLCmdFileTypesChanged);
}

bool TVLFileTypeEditorWindow::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (!sender || (type != kGWMsgActivated && type != kGWMsgListStringEdited))
        return TVLEditorWindow::HandleMessage(type, sender, data);
    const TQRFourCC id = sender->GetHandlerID();
    if (type == kGWMsgListStringEdited) {
        if (id != kVLPartFileTypeNames && id != kVLPartFileTypeCodes && id != kVLPartFileTypeExtensions)
            return TVLEditorWindow::HandleMessage(type, sender, data);
        if (id == kVLPartFileTypeNames)
            TakeNames();
        CountOnce();
        return true;
    }
    // A case that breaks counts a change below; one that returns true handles the message without
    // counting, as when a row is merely selected or there is nothing to delete.
    switch (id) {
    case kVLPartFileTypeNames:
        ShowType(VLSelectedRow(*fNames.Get()));
        return true;
    case kVLPartFileTypeCodes:
    case kVLPartFileTypeExtensions: return true;
    case kVLPartFileTypeAdd: AddType(); break;
    case kVLPartFileTypeDelete:
        // Checked here as well because DeleteSelectedType does not report whether it deleted
        // anything.
        if (VLSelectedRow(*fNames.Get()) < 0)
            return true;
        DeleteSelectedType();
        break;
    case kVLPartFileTypeAddCode: AddRow(*fCodes.Get(), kNewCodeRow); break;
    case kVLPartFileTypeAddExtension: AddRow(*fExtensions.Get(), kNewExtensionRow); break;
    case kVLPartFileTypeDeleteCode:
        if (!DeleteSelectedRow(*fCodes.Get()))
            return true;
        break;
    case kVLPartFileTypeDeleteExtension:
        if (!DeleteSelectedRow(*fExtensions.Get()))
            return true;
        break;
    case kVLPartFileTypeKey:
        // The key goes straight into the record, without waiting for StoreShownType; with no type
        // shown there is no record to take it.
        if (fShown >= 0)
            fTypes[uint32(fShown)]->key = TQRFourCC(fKey->GetCodeValue());
        break;
    default: return TVLEditorWindow::HandleMessage(type, sender, data);
    }
    CountOnce();
    return true;
}

TVLFileTypeEditor::TVLFileTypeEditor(TVLDBResource& entry, const TQRString& title) : TVLEditor(&entry)
{
    fTitle.Assign(title);
}

void TVLFileTypeEditor::MakeWindow(TQRCountedPtr<TVLEditorWindow>& out)
{
    TQRCountedPtr<TVLFileTypeEditorWindow> window;
    VLLoadOwnPart(kVLFileTypeWindowClassName, 'Wind', kVLFileTypeWindowID, window, kSource, __LINE__);
    window->SetTitleText(fTitle);
    out = window.Get();
}

TVLFileTypeEditorDescriptor::TVLFileTypeEditorDescriptor() : TVLEditorDescriptor(kVLTypeFileTypes) {}

uint8* TVLFileTypeEditorDescriptor::NewResourceData(int32& size)
{
    TVLFileTypeList types;
    VLNewFileTypes(types);
    uint8* block = VLEncodedBlock(size, [&types](TQRBinaryStream& stream) { VLEncodeFileTypes(types, stream); });
    // The encoder's failure comes back as null and is thrown as out of memory here, so a caller
    // never receives a null block.
    if (!block)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    return block;
}

void TVLFileTypeEditorDescriptor::OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                                             TQRCountedPtr<TVLEditor>& out)
{
    VLMakeEditor<TVLFileTypeEditor>(owner, out, kSource, entry, title);
}

void VLRegisterFileTypeEditorParts()
{
    // As with the component form, the window's own class is registered with false and the windoid
    // takes the same name with true; MakeWindow asks for the own class through VLLoadOwnPart.
    GWRegisterPart<TVLFileTypeEditorWindow>(kVLFileTypeWindowClassName, false);
    GWRegisterSubstitute<TGWWindoidPart>(kVLFileTypeWindowClassName, true);
}
