/*
 * Keeps the registry that maps a resource type code to the descriptor able to edit it, and runs
 * the editor documents and windows that open on such resources. Descriptors join a shared list in
 * their constructor and leave it in their destructor, so a lookup needs registration to have run
 * first. An editor moves bytes from its entry into its window on load and revert, and hands them
 * back when the content is taken, which zeroes the change count. Window changes pass through the
 * take position before they are counted. The list window builds on this, keeping its entry tree
 * and its list part in step.
 */
#include "VLEditor.h"

#include "GWFrameworkCommands.h"
#include "GWListPart.h"
#include "MappedStringResEditor.h"
#include "QRException.h"
#include "QRMenuBase.h"
#include "QRMemMgr.h"
#include "VLBodyPartEditor.h"
#include "VLCOMPEditor.h"
#include "VLDatabase.h"
#include "VLDocument.h"
#include "VLFileTypeEditor.h"
#include "VLHexEditor.h"
#include "VLMenuEditor.h"
#include "VLMenubarEditor.h"
#include "VLPartLookup.h"
#include "VLPreferences.h"
#include "VLStagger.h"
#include "VLStringEditor.h"
#include "VLTextualResourceEditor.h"
#include "VLUIImageEditor.h"
#include "VLWindowPartEditorDescriptor.h"

#include <algorithm>
#include <vector>

namespace {

// Raw pointers: the list owns nothing by type, VLDestroyEditorDescriptors deletes.
std::vector<TVLEditorDescriptor*>& Descriptors()
{
    // Built on the first call, so a descriptor can register itself whatever the initialization
    // order of other globals.
    static std::vector<TVLEditorDescriptor*> list;
    return list;
}

TVLEditorDescriptor* gDefault = nullptr;

template <class T>
TVLEditorDescriptor* Make()
{
    return new T;
}

// The registry: one descriptor per kind, each knowing its own codes. Order decides which
// descriptor wins a code, and the first is the default.
constexpr TVLEditorDescriptor* (*kMakers[])() = {
    Make<TVLHexEditorDescriptor>, Make<TVLBodyPartEditorDescriptor>,
    Make<TVLCMNUEditorDescriptor>, Make<TVLDialogEditorDescriptor>,
    Make<TVLMenubarEditorDescriptor>, Make<TVLMenuEditorDescriptor>,
    Make<TVLPartReaderDescriptor>, Make<TVLStringEditorDescriptor>,
    Make<TVLUIImageEditorDescriptor>, Make<TVLWindowPartEditorDescriptor>,
    Make<TVLTextualEditorDescriptor>, Make<TVLFileTypeEditorDescriptor>,
    VLMakeMappedStringEditorDescriptor<'TABS'>, VLMakeMappedStringEditorDescriptor<'TBAR'>,
    Make<TVLCOMPEditorDescriptor>, VLMakeMappedStringEditorDescriptor<'Prop'>,
    VLMakeMappedStringEditorDescriptor<'DBoo'>, VLMakeMappedStringEditorDescriptor<'Room'>,
    VLMakeMappedStringEditorDescriptor<'movi'>, VLMakeMappedStringEditorDescriptor<'PMap'>,
};

} // namespace

TVLEditorDescriptor::TVLEditorDescriptor(TQRFourCC code)
{
    fTypes.SetGrowth(1);
    // Appending the code comes before joining the registry: if it throws here, the list never
    // holds a pointer to a half-built descriptor.
    if (!fTypes.Append(int32(code)))
        throw TQRException(kQRErrNoMemory);
    Descriptors().push_back(this);
}

TVLEditorDescriptor::~TVLEditorDescriptor()
{
    auto& list = Descriptors();
    // Erasing keeps the remaining order, which decides the descriptor that wins a code.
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

// Data and size go to PutStrings by reference, so a kind can swap in another block of another
// length. Both are stored back in any case; with the empty base PutStrings the entry is simply
// given the same pointer and size again.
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

// The block comes from QRMemMgr and belongs to the caller; size is set to 2 to match it.
uint8* VLNewEmptyResourceData(int32& size)
{
    size = 2;
    auto* block = static_cast<uint8*>(QRMemMgr::Allocate(2));
    block[0] = 0;
    block[1] = 0;
    return block;
}

void VLRegisterEditorDescriptors()
{
    for (auto make : kMakers) {
        // The constructor has already put the descriptor in the list, so the result is needed here
        // only to pick the default.
        TVLEditorDescriptor* descriptor = make();
        if (!gDefault)
            gDefault = descriptor;
    }
}

void VLDestroyEditorDescriptors() noexcept
{
    auto& list = Descriptors();
    // Each delete shrinks the list through the destructor, which is what ends this loop. Iterating
    // over the list instead would use iterators that the erase has invalidated.
    while (!list.empty())
        delete list.front();
    gDefault = nullptr;
}

// Searches in registration order, so when two descriptors list the same code the earlier one
// serves it. An unknown code is no error as long as a default exists.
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
        // A failed append throws with the codes added so far still in the array; nothing is rolled
        // back.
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

// ---- The take position -----------------------------------------------------------------------

void TVLTakePosition::Mark(const TGWCommandHandler& history) noexcept
{
    // With no step to undo this is null, which FindPlace reads as the place before the oldest
    // step, index -1.
    fStep = history.GetUndoCommand();
    fOldest = history.GetHistoryStep(0);
    fDistance = 0;
    fCutOff = false;
}

bool TVLTakePosition::FindPlace(const TGWCommandHandler& history, int32& index) noexcept
{
    const uint32 count = history.GetHistoryCount();
    if (!fStep) {
        // Before the oldest step: reachable while that step is still the oldest.
        const TGWCommand* oldest = history.GetHistoryStep(0);
        // The history was empty at the take, so the first step seen since becomes the reference.
        // If a later call finds another step at index 0, the place counts as gone.
        if (!fOldest)
            fOldest = oldest;
        index = -1;
        return oldest == fOldest;
    }
    // Steps are matched by address, and their index is looked up anew each time because it shifts
    // when the oldest steps are dropped.
    for (uint32 i = 0; i < count; ++i) {
        if (history.GetHistoryStep(i) == fStep) {
            index = int32(i);
            return true;
        }
    }
    return false;
}

// Compares the new distance from the taken place with the last one. Say the take was at index 2: a
// new command moves to 3, distance 1, and counts as itself; undoing it returns to distance 0,
// which is nearer, and counts as an undo. Undoing once more gives -1, which is farther, so it
// counts as a change although the user chose undo; the redo after that is nearer again and counts
// as an undo. Once cut off, the place stays so until the next Mark.
int32 TVLTakePosition::Translate(const TGWCommandHandler& history, int32 number) noexcept
{
    int32 place = -1;
    if (!fCutOff && !FindPlace(history, place))
        fCutOff = true;
    const int32 distance = history.GetCurrentIndex() - place;
    // A step that moved no place in the history cannot be undone: the taken content is gone.
    if (!fCutOff && distance == fDistance)
        fCutOff = true;
    if (!fCutOff) {
        const bool toward = std::abs(distance) < std::abs(fDistance);
        fDistance = distance;
        if (toward)
            return kGWCmdUndo;
    }
    if (number != kGWCmdUndo)
        return number;
    // An undo that leads away from the taken content counts as the step it undid.
    const TGWCommand* undone = history.GetRedoCommand();
    // The step just undone is now the next one to redo. Its own number is passed on unless it is
    // missing or is itself the undo number, since an undo would lower the count when it must rise.
    return undone && undone->number != kGWCmdUndo ? undone->number : kGWCmdRedo;
}

// ---- The editor window -------------------------------------------------------------------------

TVLEditorWindow::TVLEditorWindow() : TGWWindoidPart(kGWLayerDocument) {}

TVLEditorWindow::TVLEditorWindow(const TQRString& title) : TGWWindoidPart(kGWLayerDocument)
{
    SetTitleText(title);
}

void TVLEditorWindow::ClearHistories()
{
    ClearHistory();
    // Walks the part tree with an explicit stack instead of recursion. Every child has its history
    // cleared, but only node parts are pushed, as only they have children to visit.
    std::vector<TGWNodePart*> nodes = {this};
    while (!nodes.empty()) {
        TGWNodePart* node = nodes.back();
        nodes.pop_back();
        for (uint32 i = 0; i < node->GetChildCount(); ++i) {
            TGWLeafPart* child = node->GetChildAt(i);
            child->ClearHistory();
            if (auto* inner = dynamic_cast<TGWNodePart*>(child))
                nodes.push_back(inner);
        }
    }
    // Marking comes last: a mark set before the clearing would point at steps that are gone.
    fTake.Mark(GetEditHistory());
}

void TVLEditorWindow::MarkTake()
{
    fTake.Mark(GetEditHistory());
}

// The history must already have made its step when this runs. A change reported without any step
// leaves the distance as it was, so Translate cuts the place off and undoing can no longer bring
// the document back to clean.
void TVLEditorWindow::CountChange(int32 command)
{
    TGWWindoidPart::CountChange(fTake.Translate(GetEditHistory(), command));
}

// A subclass whose edits are recorded in another history returns that one here; marking and
// counting then both follow it.
const TGWCommandHandler& TVLEditorWindow::GetEditHistory()
{
    return *this;
}

// ---- The editor document -----------------------------------------------------------------------

namespace {

// Editor windows are staggered on their own, apart from the resource-file windows.
TVLStagger gEditorStagger({50, 400}, 80, 550, 580);

// Turns a returned error code into an exception, so callers can treat framework calls as steps
// that either succeed or leave.
void Check(int32 code)
{
    if (code != kQRNoError)
        throw TQRException(code);
}

[[noreturn]] void ThrowNoEntry(int32 line)
{
    throw TQRException(kQRErrInternal, 0, "VLEditor", line);
}

} // namespace

void VLResetEditorStagger() noexcept
{
    gEditorStagger.Reset();
}

TVLEditor::~TVLEditor() = default;

bool TVLEditor::DoCommand(int32 command)
{
    // The editor's bytes are saved with the whole resource file, never on their own.
    if (command == kGWCmdSave || command == kGWCmdSaveAs)
        return TGWOwner::DoCommand(command);
    return TGWDocument::DoCommand(command);
}

// For any other window the base handling is enough. For the editor's own window the order matters:
// bytes are taken while the window is still held, fWindow is cleared before the entry closes its
// editor, and fEntry is dropped only after the owner has been told.
void TVLEditor::WindowClosed(TGWBaseWindow* window)
{
    if (!fWindow || window != fWindow.Get()) {
        TGWDocument::WindowClosed(window);
        return;
    }
    // What is still counted goes into the entry while the window can give it.
    if (fEntry && GetChangeCount() > 0)
        fEntry->TakeDataFromEditor();
    RemoveWindow(window);
    fWindow = nullptr;
    if (!fEntry)
        ThrowNoEntry(__LINE__);
    // Closing the editor detaches it from its chain: the resource document is kept first.
    TQRCountedPtr<TGWHandler> owner(GetNextHandler());
    // Holds a reference to this object, so that it outlives CloseEditor and the owner's handling
    // of the message, whatever references they let go.
    TQRCountedPtr<TVLEditor> self(this);
    Check(fEntry->CloseEditor());
    if (owner)
        owner->HandleMessage(kVLMsgEditorClosed, this, this);
    fEntry = nullptr;
    // Posted and not run directly, so the document does not close while this call is still on the
    // stack.
    if (owner)
        owner->PostCommand(std::make_unique<TGWCloseCommand>(kGWCmdClose, this));
}

void TVLEditor::MakeWindows()
{
    TQRCountedPtr<TVLEditorWindow> window;
    MakeWindow(window);
    if (!window)
        ThrowNoEntry(__LINE__);
    window->SetFramePosition(kVLEditorWindowOrigin);
    AdoptWindow(window.Get());
}

void TVLEditor::AdoptWindow(TVLEditorWindow* window)
{
    fWindow = window;
    AddWindow(window);
}

// The content goes in before the window is placed and shown, so it never appears empty. A missing
// entry throws, while a missing window just means there is nothing to load into.
void TVLEditor::LoadContent()
{
    if (!fEntry)
        ThrowNoEntry(__LINE__);
    if (!fWindow)
        return;
    fWindow->SetResourceData(fEntry->GetData(), fEntry->GetSize());
    PlaceWindow();
    fWindow->Show(true, true);
}

int32 TVLEditor::AskSaveChanges()
{
    return VLEditorCloseAsks() ? TGWDocument::AskSaveChanges() : kGWSaveAnswerSave;
}

void TVLEditor::DoFileCommand(int32)
{
    if (!fEntry)
        ThrowNoEntry(__LINE__);
    // The command number is ignored: whichever file command arrives, the bytes go into the entry,
    // and the count is zeroed only if that did not throw.
    fEntry->TakeDataFromEditor();
    SetChangeCount(0);
}

void TVLEditor::CloseAllWindows()
{
    // The window may already be on its way out (WindowClosed closes the entry's editor).
    if (TQRCountedPtr<TVLEditorWindow> window = fWindow)
        window->Close();
    TGWDocument::CloseAllWindows();
}

void TVLEditor::Revert()
{
    if (!fEntry)
        ThrowNoEntry(__LINE__);
    if (!fWindow)
        return;
    // The entry's block was freed when the editor opened: the stored copy is read again.
    auto* document = dynamic_cast<TVLDocument*>(GetParentOwner());
    // Stays null when the parent is not a resource document or has no window; LoadData is then
    // called without a file.
    TQRResourceFile* file = document && document->GetWindow() ? document->GetRoot().GetResourceFile() : nullptr;
    bool loaded = false;
    bool created = false;
    // The two flags record what this load did and are handed back to DropLoadedData, on the
    // failing path as well as the normal one, so a temporary load is undone either way.
    Check(fEntry->LoadData(file, loaded, created));
    try {
        fWindow->SetResourceData(fEntry->GetData(), fEntry->GetSize());
    } catch (...) {
        fEntry->DropLoadedData(loaded, created);
        throw;
    }
    fEntry->DropLoadedData(loaded, created);
    // Steps made on the content before the revert would apply to content they were not made on.
    fWindow->ClearHistories();
    SetChangeCount(0);
}

void TVLEditor::Activate(bool active)
{
    if (fWindow)
        fWindow->Activate(active);
}

// Count, history and take position change only once the window has produced a block, so a failed
// encoding leaves the editor still marked as changed. The history cleared here is the document's
// own; the window keeps its steps and just marks where they stand, so the user can still undo past
// a save.
uint8* TVLEditor::TakeResourceData(int32& size)
{
    size = 0;
    if (!fWindow)
        return nullptr;
    uint8* data = fWindow->GetResourceData(size);
    if (!data) {
        size = 0;
        return nullptr;
    }
    SetChangeCount(0);
    ClearHistory();
    fWindow->MarkTake();
    return data;
}

void TVLEditor::PlaceWindow()
{
    gEditorStagger.Place(*fWindow.Get());
}

// ---- The list editor window --------------------------------------------------------------------

TVLListEditorWindow::TVLListEditorWindow(TQRFourCC entryKind) : fEntries(entryKind), fEntryKind(entryKind) {}

TVLListEditorWindow::~TVLListEditorWindow() = default;

void TVLListEditorWindow::AfterRead(TQRStream& stream)
{
    TVLEditorWindow::AfterRead(stream);
    // Looked up after the base has read the window, because the parts must exist before one can be
    // found.
    fList = VLRequiredPart<TGWListPart>(*this, kVLPartListEntries, "VLEditor", __LINE__);
}

void TVLListEditorWindow::Detach()
{
    fList = nullptr;
    TVLEditorWindow::Detach();
}

std::unique_ptr<TVLDBNode> TVLListEditorWindow::NewEntry(const TVLDBNode* source)
{
    auto entry = std::make_unique<TVLDBNode>(fEntryKind);
    if (source)
        entry->DeepCopy(*source);
    return entry;
}

void TVLListEditorWindow::InsertEntry(std::unique_ptr<TVLDBNode> entry, uint32 index)
{
    fEntries.InsertChild(entry.release(), index);
}

std::unique_ptr<TVLDBNode> TVLListEditorWindow::RemoveEntry(uint32 index)
{
    // With no child at the index the pointer is null, and the caller gets an empty result instead
    // of an error.
    TVLDBNode* entry = fEntries.ChildAt(index);
    if (entry)
        fEntries.RemoveChild(entry);
    return std::unique_ptr<TVLDBNode>(entry);
}

// For filling the list while decoding: it counts no change and goes straight to the tree, not
// through the virtual InsertEntry. Without a list part the entry is still kept, just with no row.
void TVLListEditorWindow::AppendEntry(std::unique_ptr<TVLDBNode> entry)
{
    fEntries.AddChild(entry.release());
    if (fList)
        Check(fList->InsertRows(fList->GetRowCount(), 1, true));
}

TVLDBNode* TVLListEditorWindow::SelectedEntry(int32& row)
{
    // The search starts at row 0, so with several rows selected the topmost one is returned.
    row = 0;
    if (fList && fList->FindNextSelected(row)) {
        if (TVLDBNode* entry = fEntries.ChildAt(uint32(row)))
            return entry;
    }
    row = -1;
    return nullptr;
}

void TVLListEditorWindow::EditSelectedEntry()
{
    int32 row = -1;
    TVLDBNode* entry = SelectedEntry(row);
    if (!entry)
        return;
    if (EditEntry(*entry)) {
        // Only a reported change marks the entry and is counted; the redraw below happens either
        // way.
        entry->SetModified(true);
        CountChange(kVLCmdEditEntry);
    }
    fList->Invalidate();
}

void TVLListEditorWindow::AddEntry()
{
    if (!fList)
        return;
    int32 index = 0;
    int32 selected = -1;
    // The new entry goes to the cursor row when the list has idling enabled, otherwise just below
    // the selection, otherwise at the end. With five entries and row 1 selected, the index is 2.
    if (fList->IsIdleEnabled())
        index = fList->GetCursorRow();
    else if (SelectedEntry(selected))
        index = selected + 1;
    else
        index = int32(fEntries.CountChildren());
    index = std::clamp(index, 0, int32(fEntries.CountChildren()));
    std::unique_ptr<TVLDBNode> entry = NewEntry(nullptr);
    // Ownership moves into the tree on the next line, so this plain pointer is kept to mark the
    // entry afterwards.
    TVLDBNode* added = entry.get();
    InsertEntry(std::move(entry), uint32(index));
    added->SetModified(true);
    CountChange(kVLCmdAddEntry);
    // The row follows the entry, because drawing looks the entry up by row number.
    Check(fList->InsertRows(index, 1, true));
    fList->SelectAll(false, true);
    fList->RevealRow(index, true);
    fList->SetRowSelected(index, true, true);
    fList->Invalidate();
    // Works on the row selected just above. If the user changes nothing the new entry stays; if
    // they do, the edit is counted in addition to the insertion.
    EditSelectedEntry();
}

void TVLListEditorWindow::DeleteSelectedEntry()
{
    int32 row = -1;
    if (!SelectedEntry(row))
        return;
    // Unless a command takes it, the removed entry goes here.
    std::unique_ptr<TVLDBNode> removed = RemoveEntry(uint32(row));
    Check(fList->RemoveRows(row, 1, true));
    CountChange(kVLCmdDeleteEntry);
}

// The target is the entry's final index, counted after its removal. Moving 0 to 2 in A, B, C, D
// leaves B, C, D, and inserting before index 2 gives B, C, A, D. The row count does not change, so
// only the selection and the drawing need updating.
void TVLListEditorWindow::MoveEntry(int32 from, int32 to)
{
    const int32 count = int32(fEntries.CountChildren());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    // Through the virtual pair, so that a subclass's own data per entry moves along.
    InsertEntry(RemoveEntry(uint32(from)), uint32(to));
    fList->SelectAll(false, true);
    fList->SetRowSelected(to, true, true);
    fList->Invalidate();
    CountChange(kVLCmdMoveEntry);
}

void TVLListEditorWindow::SetupMenus()
{
    int32 row = -1;
    if (SelectedEntry(row))
        QREnableMenuCommand(kVLCmdClear, true);
    QREnableMenuCommand(kVLCmdNewEntry, true);
    TVLEditorWindow::SetupMenus();
}

bool TVLListEditorWindow::DoCommand(int32 command)
{
    switch (command) {
    case kVLCmdClear: DeleteSelectedEntry(); return true;
    case kVLCmdNewEntry: AddEntry(); return true;
    default: return TVLEditorWindow::DoCommand(command);
    }
}

// These keys count as handled even with no row selected; the action then does nothing and the base
// never sees them.
bool TVLListEditorWindow::HandleKeyDown(TQREvent& event)
{
    switch (event.charCode) {
    case 3:
    case 13: EditSelectedEntry(); return true;
    case 8:
    case 27: DeleteSelectedEntry(); return true;
    default: return TVLEditorWindow::HandleKeyDown(event);
    }
}

bool TVLListEditorWindow::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    // The data pointer is cast only after type and sender match, since other messages may carry
    // something else or nothing.
    if (type != kGWMsgListRow || !fList || sender != static_cast<IGWHandler*>(fList.Get()))
        return TVLEditorWindow::HandleMessage(type, sender, data);
    const auto& row = *static_cast<TGWListNotification*>(data);
    // A failure inside a list's notification has nowhere to go: the list goes on.
    try {
        // Kinds not listed go on to the base. A TQRException ends the action where it stood and
        // the message still reports as handled; other exception types pass through.
        switch (row.kind) {
        case kGWListDrawRow:
        case kGWListDrawHilite: DrawRow(row); break;
        case kGWListMoveRow: MoveEntry(row.row, row.destination); break;
        case kGWListDoubleClick: EditSelectedEntry(); break;
        default: return TVLEditorWindow::HandleMessage(type, sender, data);
        }
    } catch (const TQRException&) {
    }
    return true;
}

void TVLListEditorWindow::DrawRow(const TGWListNotification& row)
{
    TVLDBNode* entry = fEntries.ChildAt(uint32(row.row));
    if (!entry || !row.port)
        return;
    TQRPort& port = *row.port.Get();
    TQRPortState keep(port);
    const TQRRect& cell = row.rect;
    if (row.selected)
        port.FillRect(cell, GWListHiliteColor);
    // Left and right are offsets within the cell, and the right edge is cut at the cell's own. In
    // a cell 30 wide the number's box ends at 30 instead of 42.
    auto text = [&](int32 left, int32 right, const TQRString& string, int32 align) {
        const TQRRect box = {cell.left + left, cell.top, std::min(cell.left + right, cell.right), cell.bottom};
        port.DrawText(box, string, align | kQRTruncateEnd, kQRTextSingleLine | kQRTextCenteredLine);
    };
    TQRHeapString number;
    // Rows count from 0 but are shown from 1, so row 0 reads "1)".
    number.AssignNumber(row.row + 1);
    number.AppendChar(')');
    text(0, kVLListNumberWidth, number, kQRAlignRight);
    if (entry->IsModified(kVLNodeModified))
        text(kVLListMarkLeft, kVLListNumberWidth, TQRHeapString("*"), kQRAlignLeft);
    if (const TQRString* name = entry->GetName())
        text(kVLListNameLeft, cell.Width(), *name, kQRAlignLeft);
}
