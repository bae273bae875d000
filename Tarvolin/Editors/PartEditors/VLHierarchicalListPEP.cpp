/*
 * Shows a hierarchical list's column starts as a stack of small row parts, one per column, along
 * with its line and drag settings. LoadFromPart rebuilds the rows from the list, and a newly typed
 * count makes HandleMessage trim or extend them. MakePropertyCommand then finds the rows by
 * consecutive ids and collects their starts into a command, whose SwapValues trades them with the
 * list's. The row ids given out by AddRow are thus what ties the display to the command.
 */
#include "VLHierarchicalListPEP.h"

#include "GWCheckboxPart.h"
#include "GWEditTextPart.h"
#include "GWHierarchicalListPart.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWStaticTextPart.h"
#include "QRException.h"
#include "VLPanelPartOf.h"
#include "VLPartEditorClasses.h"
#include "VLPartLookup.h"

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

TGWHierarchicalListPart& ListOf(TGWLeafPart& part)
{
    return VLPanelPartOf<TGWHierarchicalListPart>(part, kSource, __LINE__);
}

// Counts the panel acts on; a typed count outside them changes nothing.
bool IsColumnCount(int32 count) noexcept
{
    // Both ends are allowed. HandleMessage also rules out 0 for itself, while MakePropertyCommand
    // accepts it as a list without columns.
    return count >= 0 && count <= kGWHierarchicalMaxColumns;
}

} // namespace

// ---- Column row ----------------------------------------------------------------------------------

TVLColumnInfoNode::TVLColumnInfoNode() = default;

TVLColumnInfoNode::~TVLColumnInfoNode() = default;

void TVLColumnInfoNode::Create(TQRCountedPtr<TVLColumnInfoNode>& out)
{
    QRNewCounted<TVLColumnInfoNode>(out);
}

const char* TVLColumnInfoNode::GetClassName() const
{
    return kVLColumnInfoNodeClassName;
}

void TVLColumnInfoNode::AfterRead(TQRStream& stream)
{
    // The base call comes first so that the row's children are in place before they are searched.
    // If 'CSta' is missing or is no edit text, fStart stays null, and GetStart and SetStart throw.
    TGWNodePart::AfterRead(stream);
    if (IGWPart* found = FindPartByID('CSta'))
        fStart = dynamic_cast<TGWEditTextPart*>(found->GetLeafPart());
}

void TVLColumnInfoNode::Detach()
{
    // Detaching may drop the last outside reference to the row; this one keeps the object valid
    // until fStart has been cleared.
    TQRCountedPtr<TVLColumnInfoNode> keep(this);
    TGWNodePart::Detach();
    fStart = nullptr;
}

int32 TVLColumnInfoNode::GetStart()
{
    if (!fStart)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    return fStart->GetIntValue();
}

void TVLColumnInfoNode::SetStart(int32 start)
{
    if (!fStart)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    VLPanel::ShowInt(fStart.Get(), start);
}

// Writes the number as given, and AddRow's callers count from 0, so the first column is labelled
// 0. A row without the label is left as it is, whereas a missing start field is an error.
void TVLColumnInfoNode::SetIndex(int32 index)
{
    if (IGWPart* found = FindPartByID('ColN')) {
        if (auto* label = dynamic_cast<TGWStaticTextPart*>(found->GetLeafPart())) {
            TQRString15 text;
            text.AssignNumber(index);
            label->SetText(text);
        }
    }
}

// ---- Panel ---------------------------------------------------------------------------------------

TVLHierarchicalListPEP::TVLHierarchicalListPEP() = default;

TVLHierarchicalListPEP::~TVLHierarchicalListPEP() = default;

const char* TVLHierarchicalListPEP::GetClassName() const
{
    return "TVLHierarchicalListPEP";
}

void TVLHierarchicalListPEP::AddGroups()
{
    using VLPanel::Control;
    TVLPartEditorPlugin::AddGroups();
    TGWLeafPart& group = AddPanel(kVLHierarchicalListGroupID, "Hierarchical List");
    fCount = Control<TGWEditTextPart>(group, 'NumC', kSource, __LINE__);
    fRows = Control<TGWNodePart>(group, 'CSts', kSource, __LINE__);
    fDrawLines = Control<TGWCheckboxPart>(group, 'DrwL', kSource, __LINE__);
    fDragFlags = Control<TGWEditTextPart>(group, 'DrgF', kSource, __LINE__);
}

// Removes rows from the end until `from` are left, so the remaining ids stay consecutive: with
// five rows and `from` 2, rows 4, 3 and 2 go, in that order.
void TVLHierarchicalListPEP::RemoveRows(uint32 from)
{
    while (fRows->GetChildCount() > from) {
        // The reference keeps the row alive between its removal from the parent and its Detach.
        TQRCountedPtr<TGWLeafPart> row(fRows->GetChildAt(fRows->GetChildCount() - 1));
        fRows->RemoveChild(row.Get());
        row->Detach();
    }
}

// Loads a row and puts it directly below the last one: if that is at y 40 and 20 high, the new row
// goes to y 60. The first row goes to 0.
void TVLHierarchicalListPEP::AddRow(int32 index, int32 start)
{
    TQRCountedPtr<TVLColumnInfoNode> row;
    VLLoadOwnPart(kVLColumnInfoNodeClassName, kGWTypeNode, kVLColumnRowID, row, kSource, __LINE__);
    row->SetIndex(index);
    row->SetStart(start);
    TQRCountedPtr<TGWLeafPart> last;
    int32 top = 0;
    if (const uint32 count = fRows->GetChildCount()) {
        last = fRows->GetChildAt(count - 1);
        TQRPoint position, size;
        last->GetPosition(position);
        last->GetSize(size);
        top = position.y + size.y;
    }
    // Ids run on without gaps from kVLFirstColumnRowID, and MakePropertyCommand relies on this
    // when it looks up row i as that id plus i.
    row->SetID(last ? last->GetID() + 1 : kVLFirstColumnRowID);
    fRows->AddChild(row.Get());
    // Told of the move, the scroll part counts the row in its content and erases only below it.
    row->SetPosition({0, top}, true, true);
}

void TVLHierarchicalListPEP::LoadFromPart(TGWLeafPart& part)
{
    using namespace VLPanel;
    TGWHierarchicalListPart& list = ListOf(part);
    TVLPartEditorPlugin::LoadFromPart(part);
    const TQRArray<int32>& starts = list.GetColumns();
    ShowInt(fCount.Get(), int32(starts.GetCount()));
    // The panel loads again after every apply: the rows of the last load go first.
    RemoveRows(0);
    for (uint32 i = 0; i < starts.GetCount(); ++i)
        AddRow(int32(i), starts[i]);
    ShowBool(fDrawLines.Get(), list.IsDrawingLines());
    ShowInt(fDragFlags.Get(), list.GetDragFlavor());
}

bool TVLHierarchicalListPEP::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    IGWHandler* count = fCount.Get();
    if (type == kGWMsgActivated && count && sender == count) {
        TQRCountedPtr<TVLHierarchicalListPEP> keep(this);
        const int32 wanted = fCount->GetIntValue();
        // Rows that stay keep their edited starts. Going from five to three drops the last two;
        // going from three to five adds rows 3 and 4 with start 0. A count of 0 or one out of
        // range leaves the rows alone.
        if (wanted > 0 && IsColumnCount(wanted)) {
            RemoveRows(uint32(wanted));
            for (int32 i = int32(fRows->GetChildCount()); i < wanted; ++i)
                AddRow(i, 0);
        }
    }
    return TVLPartEditorPlugin::HandleMessage(type, sender, data);
}

void TVLHierarchicalListPEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                                 std::unique_ptr<TVLPropertyCommand>& command)
{
    using namespace VLPanel;
    ListOf(part);
    const int32 drag = IntOf(fDragFlags.Get());
    // A drag value that cannot be stored ends the method before a command is made or the base
    // class adds its part.
    if (!StorableCode(drag))
        return;
    auto& made = VLPropertyCommandOf<TVLHierarchicalListPropertyCommand>(command, kVLCmdHierarchicalListProperties,
                                                                         handler, part);
    // A count the panel does not act on takes the rows that are shown.
    const int32 typed = fCount->GetIntValue();
    const int32 count = IsColumnCount(typed) ? typed : int32(fRows->GetChildCount());
    made.starts.Clear();
    for (int32 i = 0; i < count; ++i) {
        IGWPart* found = fRows->FindPartByID(kVLFirstColumnRowID + i);
        auto* row = found ? dynamic_cast<TVLColumnInfoNode*>(found->GetLeafPart()) : nullptr;
        // A row that is not found is skipped, so the command may hold fewer starts than the count.
        // Append returning false is treated as running out of memory.
        if (row && !made.starts.Append(row->GetStart()))
            QRThrow(kQRErrNoMemory, kSource, __LINE__);
    }
    made.drawLines = BoolOf(fDrawLines.Get());
    made.dragFlags = drag;
    TVLPartEditorPlugin::MakePropertyCommand(part, handler, command);
}

TVLHierarchicalListPropertyCommand::TVLHierarchicalListPropertyCommand(int32 number, TGWCommandHandler* handler,
                                                                       TGWLeafPart& part)
    : TVLPropertyCommand(number, handler, part)
{
    starts.SetGrowth(8);
}

void TVLHierarchicalListPropertyCommand::SwapValues()
{
    TVLPropertyCommand::SwapValues();
    TGWHierarchicalListPart& list = ListOf(GetPart());
    TQRArray<int32> former;
    former.SetGrowth(8);
    // The columns are copied before the list is changed, since SetColumns replaces them; if the
    // copy fails, the list still has its own columns, lines and drag flags.
    if (!former.Assign(list.GetColumns()))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    const uint8 formerLines = list.IsDrawingLines();
    const int32 formerDrag = list.GetDragFlavor();
    list.SetColumns(starts);
    list.SetDrawLines(drawLines != 0);
    list.SetDragFlags(dragFlags);
    if (!starts.Assign(former))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    drawLines = formerLines;
    dragFlags = formerDrag;
}

void VLRegisterHierarchicalListParts()
{
    // AddRow loads its rows by this same class name, so the registration and the name it passes
    // have to agree.
    GWRegisterPart<TVLColumnInfoNode>(kVLColumnInfoNodeClassName, false);
}
