/*
 * Edits a list of menu ids as rows of number fields, and reads and writes it as a 16-bit count
 * followed by that many 16-bit ids. The window holds the list twice, as child rows and as the
 * array fIDs, and position i must mean the same entry in both. Button presses and edits become
 * commands that call back into InsertRow, RemoveRow and SetRowID, which change both sides
 * together. Loading uses the same row methods without commands; saving encodes fIDs and never
 * reads the fields.
 */
#include "VLMenubarEditor.h"

#include "GWCommandHandler.h"
#include "GWEditTextPart.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWStaticTextPart.h"
#include "QRException.h"
#include "VLCodecSupport.h"
#include "VLEditorSupport.h"
#include "VLPartLookup.h"

#include <algorithm>
#include <limits>

void VLDecodeMenuBar(const uint8* data, int32 size, TQRArray<int16>& ids)
{
    // Emptied before anything is read, so a block without a readable count, or with one above the
    // limit, leaves an empty list and not the caller's former ids.
    ids.Clear();
    TVLByteReader reader(data, size);
    uint16 count = 0;
    if (!reader.Read16(count) || count > kVLMaxMenuBarCount)
        return;
    uint16 id = 0;
    // A block that ends early keeps the ids read so far: a count of 3 followed by only four bytes
    // gives two ids.
    for (uint16 i = 0; i < count && reader.Read16(id); ++i)
        VLAppend(ids, int16(id));
}

void VLEncodeMenuBar(const TQRArray<int16>& ids, TQRBinaryStream& stream)
{
    // The count written is the clamped one, so it matches the ids that follow and stays within the
    // limit VLDecodeMenuBar accepts. Ids past the limit are not written.
    const uint32 count = std::min<uint32>(ids.GetCount(), kVLMaxMenuBarCount);
    stream.Write(int16(count));
    for (uint32 i = 0; i < count; ++i)
        stream.Write(ids[i]);
}

// ---- The menubar editor ---------------------------------------------------------------------------

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

} // namespace

void TVLMenuEntryNodePart::Create(TQRCountedPtr<TVLMenuEntryNodePart>& out)
{
    auto* row = new (std::nothrow) TVLMenuEntryNodePart;
    if (!row)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(row);
}

const char* TVLMenuEntryNodePart::GetClassName() const
{
    return kVLMenuEntryRowClassName;
}

bool TVLMenuEntryNodePart::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    // Tells the window which row the user is in, passing the row itself as sender; the message
    // then still goes on to the base class.
    if (type == kGWMsgBecameTarget)
        SendToNext(kVLMsgMenuEntryTargeted, this, nullptr);
    return TGWNodePart::HandleMessage(type, sender, data);
}

TVLMenubarWindow::TVLMenubarWindow() { fIDs.SetGrowByPercent(); }

TVLMenubarWindow::~TVLMenubarWindow() = default;

void TVLMenubarWindow::Create(TQRCountedPtr<TVLMenubarWindow>& out)
{
    auto* window = new (std::nothrow) TVLMenubarWindow;
    if (!window)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(window);
}

const char* TVLMenubarWindow::GetClassName() const
{
    return kVLMenubarWindowClassName;
}

void TVLMenubarWindow::AfterRead(TQRStream& stream)
{
    TVLEditorWindow::AfterRead(stream);
    fRows = VLRequiredPart<TGWNodePart>(*this, kVLPartMenubarRows, kSource, __LINE__);
    // Fetched only to insist that the part exists; its presses arrive in HandleMessage by id, so
    // no pointer is kept.
    VLRequiredPart<TGWLeafPart>(*this, kVLPartMenubarNew, kSource, __LINE__);
    fDelete = VLRequiredPart<TGWLeafPart>(*this, kVLPartMenubarDelete, kSource, __LINE__);
    // Nothing can be deleted while there are no rows. InsertRow enables the button, and RemoveRow
    // disables it again after the last row.
    fDelete->SetEnabled(false);
}

void TVLMenubarWindow::Detach()
{
    // With fRows cleared, RowAt answers null and CurrentIndex answers -1, but InsertRow, Renumber
    // and SetResourceData use fRows unchecked and must not be called after this.
    fRows = nullptr;
    fDelete = nullptr;
    TVLEditorWindow::Detach();
}

TGWLeafPart* TVLMenubarWindow::RowAt(int32 index) const noexcept
{
    if (!fRows || index < 0 || uint32(index) >= fRows->GetChildCount())
        return nullptr;
    return fRows->GetChildAt(uint32(index));
}

// Turns the remembered row id into a position: -1 without rows, the last row when none has been
// targeted yet, and 0 when the remembered row is gone. With three rows these give 2 for no target
// and 0 for a deleted one.
int32 TVLMenubarWindow::CurrentIndex() const noexcept
{
    const int32 count = fRows ? int32(fRows->GetChildCount()) : 0;
    if (count == 0)
        return -1;
    if (fCurrentRow == 0)
        return count - 1;
    for (int32 i = 0; i < count; ++i) {
        if (fRows->GetChildAt(uint32(i))->GetID() == fCurrentRow)
            return i;
    }
    return 0;
}

void TVLMenubarWindow::SetRowID(int32 index, int16 id)
{
    TGWLeafPart* row = RowAt(index);
    if (!row)
        return;
    // The field and the array are updated independently: a row without an id field still gets its
    // new id in fIDs, which is what is saved.
    IGWPart* part = row->FindPartByID(kVLPartMenuEntryID);
    if (auto* field = part ? dynamic_cast<TGWEditTextPart*>(part->GetLeafPart()) : nullptr)
        field->SetIntValue(id);
    if (uint32(index) < fIDs.GetCount())
        fIDs[uint32(index)] = id;
}

// Puts a new row at the given position, moving the row there and those after it down, and returns
// the position used. The index is clamped: with two rows, -1 gives 0 and 5 gives 2.
int32 TVLMenubarWindow::InsertRow(int32 index, int16 id)
{
    TQRCountedPtr<TVLMenuEntryNodePart> row;
    VLLoadOwnPart(kVLMenuEntryRowClassName, 'Node', kVLMenuEntryRowID, row, kSource, __LINE__);
    // Rows are identified by a running number, not by position, so fCurrentRow still finds its row
    // after others are inserted or removed. A row brought back by undo gets a new number.
    row->SetID(fNextRowID++);
    if (TGWNodePart* parent = fRows->GetParent()) {
        TQRRect frame;
        parent->GetBounds(frame);
        TQRPoint size;
        row->GetSize(size);
        // The row takes the width of the part around the list and keeps its own height.
        row->SetSize({frame.Width(), size.y}, false, false);
    }
    const int32 count = int32(fRows->GetChildCount());
    int32 at = index < 0 ? 0 : std::min(index, count);
    // The second argument is the sibling the new row follows; the list itself stands for the
    // front, where there is no such sibling.
    if (at == 0)
        fRows->InsertChild(row.Get(), fRows.Get());
    else
        fRows->InsertChild(row.Get(), fRows->GetChildAt(uint32(at - 1)));
    // The id goes where the row went, so that rows and ids stay in step.
    if (!fIDs.InsertAt(uint32(at), id)) {
        // Takes the row out again before throwing, so that a failed insertion leaves no row
        // without an entry in fIDs.
        fRows->RemoveChild(row.Get());
        row->Detach();
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    }
    SetRowID(at, id);
    Renumber();
    fDelete->SetEnabled(true);
    return at;
}

void TVLMenubarWindow::RemoveRow(int32 index)
{
    // This reference keeps the row alive after RemoveChild, so that it can still be detached.
    TQRCountedPtr<TGWLeafPart> row(RowAt(index));
    if (!row)
        return;
    row->Invalidate();
    fRows->RemoveChild(row.Get());
    row->Detach();
    if (uint32(index) < fIDs.GetCount())
        fIDs.RemoveRange(uint32(index), 1);
    Renumber();
    if (fRows->GetChildCount() == 0)
        fDelete->SetEnabled(false);
}

// Rewrites the position shown in each row, counted from 0. After row 1 of three is removed, the
// former row 2 shows 1.
void TVLMenubarWindow::Renumber()
{
    for (uint32 i = 0; i < fRows->GetChildCount(); ++i) {
        IGWPart* part = fRows->GetChildAt(i)->FindPartByID(kVLPartMenuEntryIndex);
        if (auto* text = part ? dynamic_cast<TGWStaticTextPart*>(part->GetLeafPart()) : nullptr) {
            TQRHeapString number;
            number.AssignNumber(int32(i));
            text->SetText(number);
        }
    }
}

void TVLMenubarWindow::SetResourceData(const uint8* data, int32 size)
{
    // Removes from the end, so the remaining rows keep their positions throughout.
    while (fRows->GetChildCount() > 0)
        RemoveRow(int32(fRows->GetChildCount()) - 1);
    fIDs.Clear();
    TQRArray<int16> ids;
    VLDecodeMenuBar(data, size, ids);
    for (uint32 i = 0; i < ids.GetCount(); ++i)
        InsertRow(int32(i), ids[i]);
}

uint8* TVLMenubarWindow::GetResourceData(int32& size)
{
    uint8* block = VLEncodedBlock(size, [this](TQRBinaryStream& stream) { VLEncodeMenuBar(fIDs, stream); });
    // The undo history is dropped only when a block was produced; after a null result the commands
    // remain.
    if (block)
        ClearHistory();
    return block;
}

void TVLMenubarWindow::IDEdited(TGWEditTextPart& field)
{
    // The field's own row, which is the targeted one while the user types into it.
    TGWLeafPart* row = &field;
    // Climbs from the field to the direct child of fRows that contains it, or to null when the
    // field is not inside the list.
    while (row && row->GetParent() != fRows.Get())
        row = row->GetParent();
    int32 index = -1;
    for (uint32 i = 0; row && i < fRows->GetChildCount(); ++i) {
        if (fRows->GetChildAt(i) == row)
            index = int32(i);
    }
    if (index < 0 || uint32(index) >= fIDs.GetCount())
        return;
    const int16 old = fIDs[uint32(index)];
    const int32 value = field.GetIntValue();
    // The field can hold more than an id can: 40000 exceeds 32767, so the field returns to the old
    // id and no command is posted.
    if (value < std::numeric_limits<int16>::min() || value > std::numeric_limits<int16>::max()) {
        field.SetIntValue(old);
        return;
    }
    if (value == old)
        return;
    // The field already shows the new number, so only fIDs is set here; the command carries both
    // ids for SetRowID to use on undo and redo.
    PostCommand(std::make_unique<TVLChangeMenuIDCommand>(*this, index, old, int16(value)));
    fIDs[uint32(index)] = int16(value);
}

bool TVLMenubarWindow::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (type == kVLMsgMenuEntryTargeted && sender) {
        fCurrentRow = sender->GetHandlerID();
        return true;
    }
    if (type == kGWMsgActivated && sender) {
        switch (sender->GetHandlerID()) {
        case kVLPartMenubarNew: PostCommand(std::make_unique<TVLNewMenuCommand>(*this, CurrentIndex())); return true;
        case kVLPartMenubarDelete: {
            const int32 index = CurrentIndex();
            // Without rows the index is -1 and no command is posted. The id is copied into the
            // command now, because undo needs it after the row is gone.
            if (index >= 0 && uint32(index) < fIDs.GetCount())
                PostCommand(std::make_unique<TVLDeleteMenuCommand>(*this, index, fIDs[uint32(index)]));
            return true;
        }
        case kVLPartMenuEntryID:
            if (auto* field = dynamic_cast<TGWEditTextPart*>(sender)) {
                IDEdited(*field);
                return true;
            }
            break;
        default: break;
        }
    }
    return TVLEditorWindow::HandleMessage(type, sender, data);
}

// ---- Commands --------------------------------------------------------------------------------------

TVLMenubarCommand::TVLMenubarCommand(int32 number, TVLMenubarWindow& window, int32 index, int16 oldID,
                                     int16 newID)
    : TGWCommand(number, &window, true, true, &window), fWindow(&window), fIndex(index), fOldID(oldID),
      fNewID(newID)
{
}

TVLChangeMenuIDCommand::TVLChangeMenuIDCommand(TVLMenubarWindow& window, int32 index, int16 oldID, int16 newID)
    : TVLMenubarCommand(kVLCmdChangeMenuID, window, index, oldID, newID)
{
}

void TVLChangeMenuIDCommand::Redo()
{
    fWindow->SetRowID(fIndex, fNewID);
}

void TVLChangeMenuIDCommand::Undo()
{
    fWindow->SetRowID(fIndex, fOldID);
}

TVLNewMenuCommand::TVLNewMenuCommand(TVLMenubarWindow& window, int32 index)
    : TVLMenubarCommand(kVLCmdNewMenu, window, index, 0, 0)
{
}

void TVLNewMenuCommand::Do()
{
    // Keeps the position InsertRow really used: in an empty list the index starts as -1 and
    // becomes 0, the row Undo must remove.
    fIndex = fWindow->InsertRow(fIndex, 0);
}

void TVLNewMenuCommand::Redo()
{
    Do();
}

void TVLNewMenuCommand::Undo()
{
    fWindow->RemoveRow(fIndex);
}

TVLDeleteMenuCommand::TVLDeleteMenuCommand(TVLMenubarWindow& window, int32 index, int16 id)
    : TVLMenubarCommand(kVLCmdDeleteMenu, window, index, id, id)
{
}

void TVLDeleteMenuCommand::Do()
{
    fWindow->RemoveRow(fIndex);
}

void TVLDeleteMenuCommand::Redo()
{
    Do();
}

void TVLDeleteMenuCommand::Undo()
{
    // Builds a fresh row at the old position with the saved id; the removed row itself is not
    // reused.
    fWindow->InsertRow(fIndex, fOldID);
}

// ---- The editor and its descriptor ----------------------------------------------------------------

TVLMenubarEditor::TVLMenubarEditor(TVLDBResource& entry, const TQRString& title) : TVLEditor(&entry)
{
    fTitle.Assign(title);
}

void TVLMenubarEditor::MakeWindow(TQRCountedPtr<TVLEditorWindow>& out)
{
    TQRCountedPtr<TVLMenubarWindow> window;
    VLLoadOwnPart(kVLMenubarWindowClassName, 'Wind', kVLMenubarWindowID, window, kSource, __LINE__);
    window->SetTitleText(fTitle);
    out = window.Get();
}

TVLMenubarEditorDescriptor::TVLMenubarEditorDescriptor() : TVLEditorDescriptor(kVLTypeMenuBar) {}

uint8* TVLMenubarEditorDescriptor::NewResourceData(int32& size)
{
    return VLNewEmptyResourceData(size);
}

void TVLMenubarEditorDescriptor::OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                                            TQRCountedPtr<TVLEditor>& out)
{
    VLMakeEditor<TVLMenubarEditor>(owner, out, kSource, entry, title);
}

void VLRegisterMenubarEditorParts()
{
    // Each class name is registered twice, for the editor's own class and for a plain framework
    // class. MakeWindow and InsertRow load their parts under these names through VLLoadOwnPart.
    GWRegisterPart<TVLMenubarWindow>(kVLMenubarWindowClassName, false);
    GWRegisterSubstitute<TGWWindoidPart>(kVLMenubarWindowClassName, true);
    GWRegisterPart<TVLMenuEntryNodePart>(kVLMenuEntryRowClassName, false);
    GWRegisterSubstitute<TGWNodePart>(kVLMenuEntryRowClassName, true);
}
