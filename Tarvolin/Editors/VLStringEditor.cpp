/*
 * Edits a string-list resource in a window with one row per string. The data is decoded into
 * strings, each inserted as a row, and encoded again from fStrings when it is asked for. fStrings
 * and the children of fRows run in parallel, and each row's ID carries its index, so inserting and
 * removing must change both and then renumber. User actions arrive in HandleMessage and become
 * undoable commands, which call back into the window's InsertString, RemoveString and SetString.
 */
#include "VLStringEditor.h"

#include "GWEditTextPart.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWStaticTextPart.h"
#include "GWWindoidPart.h"
#include "QRException.h"
#include "VLCodecSupport.h"
#include "VLEditorSupport.h"
#include "VLPartLookup.h"

#include <algorithm>
#include <memory>
#include <new>

// Appends to the list without clearing it. A missing count or one above the limit adds nothing;
// data that ends early keeps the strings read before the break.
void VLDecodeStringList(const uint8* data, int32 size, TQRStringArray& list)
{
    TVLByteReader reader(data, size);
    uint16 count = 0;
    if (!reader.Read16(count) || count > kVLMaxStringListCount)
        return;
    TQRString255 text;
    for (uint16 i = 0; i < count && reader.ReadCounted(text); ++i) {
        text.ExternalToNative();
        VLAppend(list, TQRHeapString(text));
    }
}

// Writes a 16-bit count and then the counted strings. The count is limited first and also bounds
// the loop, so it matches what follows; strings past the limit are left out.
void VLEncodeStringList(const TQRStringArray& list, TQRBinaryStream& stream)
{
    const uint32 count = std::min<uint32>(list.GetCount(), kVLMaxStringListCount);
    stream.Write(uint16(count));
    TQRHeapString external;
    for (uint32 i = 0; i < count; ++i) {
        VLToExternalCounted(list[i], external);
        VLWriteCounted(stream, external);
    }
}

// ---- The string-list editor ---------------------------------------------------------------------

namespace {

constexpr const char* kSource = "Editors/VLStringEditor";
constexpr uint8 kReturn = 13;

// The text as a row holds it: at most 255 characters.
TQRHeapString Stored(const TQRString& text)
{
    TQRHeapString stored(text);
    if (stored.GetCharCount() > kVLCountedMax)
        stored.SetLength(kVLCountedMax);
    return stored;
}

// One line, and one more for each carriage return after the first character.
int32 LinesOf(const TQRString& text)
{
    // Empty text still takes one line. "A\rB" and "A\r" give 2, while "\rA" gives 1 because the
    // loop starts at the second byte.
    int32 lines = 1;
    const char* bytes = text.Buffer();
    for (int32 i = 1; i < text.GetByteLength(); ++i) {
        if (uint8(bytes[i]) == kReturn)
            ++lines;
    }
    return lines;
}

} // namespace

void TVLStringEntryNodePart::Create(TQRCountedPtr<TVLStringEntryNodePart>& out)
{
    auto* row = new (std::nothrow) TVLStringEntryNodePart;
    if (!row)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(row);
}

const char* TVLStringEntryNodePart::GetClassName() const
{
    return kVLStringEntryNodePartClassName;
}

TVLStringWindow::TVLStringWindow()
{
    fStrings.SetGrowByPercent();
}

TVLStringWindow::~TVLStringWindow() = default;

void TVLStringWindow::Create(TQRCountedPtr<TVLStringWindow>& out)
{
    auto* window = new (std::nothrow) TVLStringWindow;
    if (!window)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(window);
}

const char* TVLStringWindow::GetClassName() const
{
    return kVLStringWindowClassName;
}

void TVLStringWindow::AfterRead(TQRStream& stream)
{
    TVLEditorWindow::AfterRead(stream);
    fRows = VLRequiredPart<TGWNodePart>(*this, kVLPartStringRows, kSource, __LINE__);
    fDelete = VLRequiredPart<TGWLeafPart>(*this, kVLPartDeleteString, kSource, __LINE__);
    // There are no rows yet; InsertString enables the button and removing the last row disables it
    // again.
    fDelete->SetEnabled(false);
}

void TVLStringWindow::Detach()
{
    // The references to parts inside the window are dropped before the base class detaches it.
    // RowAt answers null from then on.
    fRows = nullptr;
    fDelete = nullptr;
    fStrings.Clear();
    TVLEditorWindow::Detach();
}

// Null for an index past the end and after Detach, so callers can use it as their range check.
TGWLeafPart* TVLStringWindow::RowAt(uint32 i) const noexcept
{
    return fRows && i < fRows->GetChildCount() ? fRows->GetChildAt(i) : nullptr;
}

// Throws when the row has no edit field under the expected ID, so the result is never null.
TGWEditTextPart* TVLStringWindow::FieldIn(TGWLeafPart& row) const
{
    IGWPart* part = row.FindPartByID(kVLPartStringEntry);
    auto* field = part ? dynamic_cast<TGWEditTextPart*>(part->GetLeafPart()) : nullptr;
    if (!field)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    return field;
}

TGWEditTextPart* TVLStringWindow::FieldOf(uint32 i) const
{
    TGWLeafPart* row = RowAt(i);
    if (!row)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    return FieldIn(*row);
}

// The height is a whole number of lines: with fLineHeight 16, two lines give 32. InsertString must
// have set fLineHeight first.
void TVLStringWindow::FitRow(TGWLeafPart& row, const TQRString& text)
{
    TQRPoint size;
    row.GetSize(size);
    row.SetSize({size.x, LinesOf(text) * fLineHeight}, true, true);
}

// Makes each ID match the row's position again: row 2 gets kVLFirstStringRowID + 2 and shows the
// number 3. CurrentIndex and StringCommitted turn the ID back into an index, so this must follow
// every insertion or removal.
void TVLStringWindow::Renumber()
{
    for (uint32 k = 0; k < fRows->GetChildCount(); ++k) {
        TGWLeafPart* row = fRows->GetChildAt(k);
        row->SetID(TQRFourCC(kVLFirstStringRowID + int32(k)));
        IGWPart* part = row->FindPartByID(kVLPartStringIndex);
        if (auto* number = part ? dynamic_cast<TGWStaticTextPart*>(part->GetLeafPart()) : nullptr) {
            TQRHeapString text;
            text.AssignNumber(int32(k + 1));
            number->SetText(text);
        }
    }
}

void TVLStringWindow::Retarget(TGWHandler* handler)
{
    // An inactive window hands the target over when it becomes active.
    SetTargetHandler(handler);
    if (IsActive())
        handler->BecomeTarget();
}

// Inserts after row i and returns the index the new row got. A negative i means the front, and one
// at or past the last row means the end: with 3 rows, -1 gives 0, 0 gives 1, and 2 or more gives
// 3.
uint32 TVLStringWindow::InsertString(int32 i, const TQRString& text)
{
    if (!fRows)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    TQRCountedPtr<TVLStringEntryNodePart> row;
    VLLoadOwnPart(kVLStringEntryNodePartClassName, kGWTypeNode, kVLStringEntryNodeID, row, kSource, __LINE__);
    // A provisional ID; Renumber replaces it once the row is in its place.
    row->SetID(TQRFourCC(fNextRowID++));
    TQRPoint size;
    row->GetSize(size);
    // Taken from the freshly loaded row, before FitRow stretches it to the height of its text.
    fLineHeight = size.y;
    if (TGWNodePart* holder = fRows->GetParent()) {
        TQRPoint width;
        holder->GetSize(width);
        row->SetSize({width.x, size.y}, false, false);
    }
    const uint32 count = fRows->GetChildCount();
    uint32 p = count;
    if (i < 0)
        p = 0;
    else if (uint32(i) + 1 < count)
        p = uint32(i) + 1;
    const TQRHeapString stored = Stored(text);
    if (!fStrings.InsertAt(p, stored))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    // The new row goes in relative to the row before position p; at the front there is none, and
    // the container itself is passed.
    if (p == 0)
        fRows->InsertChild(row.Get(), fRows.Get());
    else
        fRows->InsertChild(row.Get(), fRows->GetChildAt(p - 1));
    // While fUpdating is set, StringCommitted returns at once, so filling the field from code
    // cannot post an edit command.
    fUpdating = true;
    FieldIn(*row.Get())->SetStringValue(stored);
    FitRow(*row.Get(), stored);
    fUpdating = false;
    Renumber();
    Retarget(FieldIn(*row.Get()));
    fDelete->SetEnabled(true);
    return p;
}

// An index outside the rows is ignored. Afterwards the target moves to the row that took the
// removed one's place, or to the new last row: removing row 2 of 3 leaves 2 rows and picks min(2,
// 1) = 1.
void TVLStringWindow::RemoveString(int32 i)
{
    if (i < 0 || !RowAt(uint32(i)))
        return;
    // This reference keeps the row alive after RemoveChild, for the Detach that follows.
    TQRCountedPtr<TGWLeafPart> row(RowAt(uint32(i)));
    row->Invalidate();
    fRows->RemoveChild(row.Get());
    row->Detach();
    fStrings.RemoveRange(uint32(i), 1);
    Renumber();
    const uint32 left = fRows->GetChildCount();
    if (left == 0) {
        fDelete->SetEnabled(false);
        // No field is left to take the target, so the window takes it itself.
        Retarget(this);
        return;
    }
    Retarget(FieldOf(std::min(uint32(i), left - 1)));
}

// Replaces text, row height and stored string without posting a command, as the edit command's
// Undo and Redo need. A missing row throws.
void TVLStringWindow::SetString(uint32 i, const TQRString& text)
{
    TGWLeafPart* row = RowAt(i);
    if (!row)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    const TQRHeapString stored = Stored(text);
    fUpdating = true;
    FieldIn(*row)->SetStringValue(stored);
    FitRow(*row, stored);
    fUpdating = false;
    fStrings.SetAt(i, stored);
}

// The row that New and Delete act on. It is found from the target: an entry field lies two levels
// below its row, and for another part its own ID is tried. If that gives no row ID the last row is
// meant, and -1 comes back when there are no rows.
int32 TVLStringWindow::CurrentIndex()
{
    auto* target = dynamic_cast<TGWLeafPart*>(GetTargetHandler());
    int32 id = -1;
    if (target && target->GetID() == kVLPartStringEntry) {
        TGWNodePart* container = target->GetParent();
        if (TGWNodePart* row = container ? container->GetParent() : nullptr)
            id = int32(row->GetID());
    } else if (target) {
        id = int32(target->GetID());
    }
    const int32 count = int32(CountStrings());
    if (id >= kVLFirstStringRowID && id < kVLFirstStringRowID + count)
        return id - kVLFirstStringRowID;
    return count - 1;
}

void TVLStringWindow::SetResourceData(const uint8* data, int32 size)
{
    // Decoded into a separate list before the old rows go. The rows are then changed directly, not
    // through commands, so loading adds no undo steps.
    TQRStringArray strings;
    VLDecodeStringList(data, size, strings);
    while (CountStrings() > 0)
        RemoveString(int32(CountStrings()) - 1);
    // An index equal to the count is past the last row, so each string is appended and the order
    // is kept.
    for (uint32 i = 0; i < strings.GetCount(); ++i)
        InsertString(int32(CountStrings()), strings[i]);
}

uint8* TVLStringWindow::GetResourceData(int32& size)
{
    size = 0;
    try {
        TQRResourceStream stream;
        VLEncodeStringList(fStrings, stream);
        // The history is cleared only when a block was made; after a failure the undo steps
        // remain. A TQRException becomes a null result.
        uint8* block = VLWrittenBlock(stream, size);
        if (block)
            ClearHistory();
        return block;
    } catch (const TQRException&) {
        return nullptr;
    }
}

bool TVLStringWindow::CanClose()
{
    // Taking the target back can make the field being edited commit its text. fClosing tells
    // StringCommitted to count that change without posting a command, and it is reset on a throw
    // too, so that later edits are undoable again.
    fClosing = true;
    try {
        VLTakeBackTarget(*this);
    } catch (...) {
        fClosing = false;
        throw;
    }
    fClosing = false;
    return TVLEditorWindow::CanClose();
}

void TVLStringWindow::StringCommitted(TGWEditTextPart& field)
{
    if (fUpdating)
        return;
    // The field lies two levels below its row, whose ID gives the index. A field outside a row, or
    // an ID out of range, is ignored.
    TGWNodePart* container = field.GetParent();
    TGWNodePart* row = container ? container->GetParent() : nullptr;
    if (!row)
        return;
    const int32 e = int32(row->GetID()) - kVLFirstStringRowID;
    if (e < 0 || e >= int32(CountStrings()))
        return;
    const TQRHeapString text = Stored(field.GetText());
    if (fClosing) {
        CountChange(kVLCmdEditString);
    } else {
        // Built before SetAt below, because the command needs the string still held in fStrings as
        // its undo text.
        auto command = std::make_unique<TVLStringEditCommand>(*this, uint32(e), fStrings[uint32(e)], text);
        PostCommand(std::move(command));
    }
    fStrings.SetAt(uint32(e), text);
    FitRow(*row, text);
}

bool TVLStringWindow::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    auto* part = type == kGWMsgActivated ? dynamic_cast<TGWLeafPart*>(sender) : nullptr;
    if (!part)
        return TVLEditorWindow::HandleMessage(type, sender, data);
    switch (part->GetID()) {
    case kVLPartNewString: {
        // At the limit the click is consumed without effect; more strings than this would be cut
        // off by VLEncodeStringList.
        if (CountStrings() >= uint32(kVLMaxStringListCount))
            return true;
        const int32 d = CurrentIndex();
        // An empty list gives -1, which is passed as 0; InsertString puts the string at index 0
        // either way.
        PostCommand(std::make_unique<TVLStringNewCommand>(*this, d < 0 ? 0 : d));
        return true;
    }
    case kVLPartDeleteString: {
        const int32 d = CurrentIndex();
        // The string is copied into the command while the row still exists, so that Undo can bring
        // it back.
        if (d >= 0)
            PostCommand(std::make_unique<TVLStringDeleteCommand>(*this, d, fStrings[uint32(d)]));
        return true;
    }
    case kVLPartStringEntry:
        if (auto* field = dynamic_cast<TGWEditTextPart*>(part))
            StringCommitted(*field);
        return true;
    default: return TVLEditorWindow::HandleMessage(type, sender, data);
    }
}

// ---- Commands ------------------------------------------------------------------------------------

TVLStringEditCommand::TVLStringEditCommand(TVLStringWindow& window, uint32 index, const TQRString& before,
                                           const TQRString& after)
    : TGWCommand(kVLCmdEditString, &window, true, true, &window), fIndex(index), fBefore(before), fAfter(after)
{
}

// The cast holds because the constructor accepts only a TVLStringWindow and passes it as the
// owner.
TVLStringWindow& TVLStringEditCommand::Window() const
{
    return *static_cast<TVLStringWindow*>(GetOwner());
}

void TVLStringEditCommand::Redo()
{
    Window().SetString(fIndex, fAfter);
}

void TVLStringEditCommand::Undo()
{
    Window().SetString(fIndex, fBefore);
}

TVLStringNewCommand::TVLStringNewCommand(TVLStringWindow& window, int32 index)
    : TGWCommand(kVLCmdNewString, &window, true, true, &window), fIndex(index)
{
}

void TVLStringNewCommand::Do()
{
    // The index actually used is kept for Undo, since it differs from fIndex: after row 0 of 3 the
    // new string is row 1.
    fInserted = static_cast<TVLStringWindow*>(GetOwner())->InsertString(fIndex, TQRHeapString(""));
}

void TVLStringNewCommand::Undo()
{
    static_cast<TVLStringWindow*>(GetOwner())->RemoveString(int32(fInserted));
}

TVLStringDeleteCommand::TVLStringDeleteCommand(TVLStringWindow& window, int32 index, const TQRString& saved)
    : TGWCommand(kVLCmdDeleteString, &window, true, true, &window), fIndex(index), fSaved(saved)
{
}

void TVLStringDeleteCommand::Do()
{
    static_cast<TVLStringWindow*>(GetOwner())->RemoveString(fIndex);
}

void TVLStringDeleteCommand::Undo()
{
    // InsertString inserts after the given row, hence the one before. A string deleted at 2
    // returns through 1 to index 2; one deleted at 0 passes -1, which means the front.
    static_cast<TVLStringWindow*>(GetOwner())->InsertString(fIndex - 1, fSaved);
}

// ---- The editor and its descriptor ---------------------------------------------------------------

TVLStringEditor::TVLStringEditor(TVLDBResource& entry, const TQRString& title) : TVLEditor(&entry)
{
    // Kept until MakeWindow gives it to the loaded window.
    fTitle.Assign(title);
}

void TVLStringEditor::MakeWindow(TQRCountedPtr<TVLEditorWindow>& out)
{
    VLLoadEditorWindow<TVLStringWindow>(kVLStringWindowClassName, kVLStringWindowID, fTitle, out, kSource, __LINE__);
}

TVLStringEditorDescriptor::TVLStringEditorDescriptor() : TVLEditorDescriptor(kVLTypeStringList) {}

uint8* TVLStringEditorDescriptor::NewResourceData(int32& size)
{
    return VLNewEmptyResourceData(size);
}

void TVLStringEditorDescriptor::OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                                           TQRCountedPtr<TVLEditor>& out)
{
    VLMakeEditor<TVLStringEditor>(owner, out, kSource, entry, title);
}

void TVLStringEditorDescriptor::GetStrings(const uint8* data, int32 size, TQRStringArray& list)
{
    VLDecodeStringList(data, size, list);
}

// These names are the same constants that GetClassName returns and that MakeWindow and
// InsertString load by, so they have to change together.
void VLRegisterStringEditorParts()
{
    GWRegisterPart<TVLStringWindow>(kVLStringWindowClassName, false);
    GWRegisterSubstitute<TGWWindoidPart>(kVLStringWindowClassName, true);
    GWRegisterPart<TVLStringEntryNodePart>(kVLStringEntryNodePartClassName, false);
    GWRegisterSubstitute<TGWNodePart>(kVLStringEntryNodePartClassName, true);
}
