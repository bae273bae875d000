/*
 * Carries the editor's selection through a drag and turns the release into at most one posted edit
 * command. The drag item lifts the un-nested selected parts and offers itself as an extra flavour.
 * On the other side, Make refuses impossible containers, ChooseFlavor picks what to ask for, and
 * Drop sends the data to DropSelection (move, reparent or copy) or DropParts (reorder or add). The
 * lists of parts, former parents, neighbours and bounds are parallel: one index means the same
 * part in each, and the commands count on that order.
 */
#include "VLPartDragDrop.h"

#include "GWEditTextPart.h"
#include "GWNodePart.h"
#include "GWWindoidPart.h"
#include "VLPartEditingCommands.h"
#include "VLPartEditorServices.h"
#include "VLPartReader.h"
#include "VLWindowPartEditor.h"

#include <memory>

namespace {

// Also the answer for a drop that changed nothing, such as parts released exactly where they were.
constexpr int32 kDropDone = 0;
constexpr int32 kDropNoData = 1;

// The entries' parts that are not nested, in entry order.
std::unique_ptr<TQRPtrArray<TGWLeafPart>> MovedParts(const TVLPartSelection& entries)
{
    // A nested entry travels inside the selected part that contains it; listing it as well would
    // lift it out of that part.
    auto parts = std::make_unique<TQRPtrArray<TGWLeafPart>>();
    for (uint32 i = 0; i < entries.GetCount(); ++i)
        if (TGWLeafPart* part = entries.At(i).GetPart(); part && !entries.At(i).IsNested())
            VLAppend(*parts, TQRCountedPtr<TGWLeafPart>(part));
    return parts;
}

bool Holds(const TQRPtrArray<TGWLeafPart>& parts, const TGWLeafPart* part)
{
    for (uint32 i = 0; i < parts.GetCount(); ++i)
        if (parts[i].Get() == part)
            return true;
    return false;
}

// The drag comes from this editor's own hierarchy window (or a part inside it).
bool FromOwnHierarchy(TVLWindowPartEditorInterface& editor, IGWDragItem& item)
{
    IVLPartHierarchyView* hierarchy = editor.FindHierarchyWindow();
    TQRCountedPtr<IGWPart> source;
    item.GetSource(source);
    // Without an open hierarchy window or a known source the answer is no, and DropParts then adds
    // copies instead of reordering.
    if (!hierarchy || !source)
        return false;
    for (TGWLeafPart* part = source->GetLeafPart(); part; part = part->GetParent())
        if (part == &hierarchy->GetWindoid())
            return true;
    return false;
}

} // namespace

const TQRPtrArray<TGWLeafPart>* VLDraggedParts(IGWDragItem& item)
{
    // The list is passed on as the item gave it, with no copy made here, so use it only while the
    // item is at hand.
    void* data = nullptr;
    if (item.GetFlavorData(kGWFlavorParts, true, &data) != kGWFlavorFound)
        return nullptr;
    return static_cast<const TQRPtrArray<TGWLeafPart>*>(data);
}

// ---- The selection drag item --------------------------------------------------------------------

TVLPartSelectionDragItem::TVLPartSelectionDragItem(const TVLPartSelection& entries,
                                                   TVLWindowPartEditorInterface& editor)
    : TGWPartDragItem(*MovedParts(entries), &editor), fEditor(&editor), fEntries(entries)
{
    // The base got only the un-nested parts, in a list that dies once its constructor returns;
    // fEntries keeps the full selection for RestoreParts. Without this flavour a drop could not
    // reach DropSelection.
    if (!AddFlavor(kVLFlavorSelection))
        QRThrow(kQRErrNoMemory);
}

TVLPartSelectionDragItem::~TVLPartSelectionDragItem() = default;

int32 TVLPartSelectionDragItem::GetFlavorData(TQRFourCC flavor, bool move, void** out)
{
    // The pointer loses its type here, so Drop must cast it back to exactly this class.
    if (flavor == kVLFlavorSelection) {
        *out = this;
        return kGWFlavorFound;
    }
    return TGWPartDragItem::GetFlavorData(flavor, move, out);
}

void TVLPartSelectionDragItem::RestoreParts(bool dropped)
{
    // The base goes first, so that whatever it puts back is in the tree before the entries are
    // selected.
    TGWPartDragItem::RestoreParts(dropped);
    fEditor->SetSelection(fEntries);
    fEditor->UpdatePartEditorWindow();
}

// ---- The drop acceptor --------------------------------------------------------------------------

TVLPartDropAcceptor::TVLPartDropAcceptor(TGWLeafPart& target, TVLWindowPartEditorInterface& editor)
    : TGWDropTarget(&target), fEditor(&editor)
{
}

TGWLeafPart* TVLPartDropAcceptor::GetTarget() const noexcept
{
    // Null without a part; Drop tests this once, and DropSelection and DropParts then dereference
    // it unchecked.
    IGWPart* part = GetPart();
    return part ? part->GetLeafPart() : nullptr;
}

TQRFourCC TVLPartDropAcceptor::ChooseFlavor(IGWDragItem& item)
{
    TQRArray<TQRFourCC> flavors;
    flavors.SetGrowth(4);
    item.GetFlavors(flavors);
    // The editor's own flavour wins wherever it stands: for 'PDrg' followed by 'PSel' the answer
    // is 'PSel', so the plain one is only remembered until the list ends.
    bool parts = false;
    for (uint32 i = 0; i < flavors.GetCount(); ++i) {
        if (flavors[i] == kVLFlavorSelection)
            return kVLFlavorSelection;
        parts = parts || flavors[i] == kGWFlavorParts;
    }
    return parts ? kGWFlavorParts : TQRFourCC(0);
}

TQRCountedPtr<TVLPartDropAcceptor> TVLPartDropAcceptor::Make(TVLWindowPartEditorInterface& editor,
                                                             TGWLeafPart& container, IGWDragItem& item)
{
    if (const TQRPtrArray<TGWLeafPart>* dragged = VLDraggedParts(item)) {
        // Neither the root nor the part that stands for it can move, and no part goes into
        // itself or into one of its descendants.
        if (Holds(*dragged, editor.GetRoot()) || Holds(*dragged, editor.GetPartContainer()))
            return TQRCountedPtr<TVLPartDropAcceptor>();
        for (TGWLeafPart* part = &container; part; part = part->GetParent())
            if (Holds(*dragged, part))
                return TQRCountedPtr<TVLPartDropAcceptor>();
    }
    TQRCountedPtr<TVLPartDropAcceptor> acceptor;
    acceptor.Adopt(new TVLPartDropAcceptor(container, editor));
    return acceptor;
}

void TVLPartDropAcceptor::Highlight(bool on)
{
    fEditor->SetDropTarget(on ? GetTarget() : nullptr);
}

int32 TVLPartDropAcceptor::Drop(IGWDragItem& item, TQRFourCC flavor, bool move, const TQRPoint&)
{
    // The pointer position goes unused, since places are read from the parts as they hang. The
    // move flag matters only to a selection drop.
    if (!GetTarget())
        return kDropNoData;
    if (flavor == kVLFlavorSelection) {
        void* data = nullptr;
        if (item.GetFlavorData(kVLFlavorSelection, move, &data) != kGWFlavorFound || !data)
            return kDropNoData;
        return DropSelection(*static_cast<TVLPartSelectionDragItem*>(data), move);
    }
    if (flavor == kGWFlavorParts)
        return DropParts(item);
    return kDropNoData;
}

int32 TVLPartDropAcceptor::DropSelection(TVLPartSelectionDragItem& item, bool move)
{
    TVLWindowPartEditorInterface& editor = *fEditor.Get();
    TGWLeafPart& target = *GetTarget();
    auto* node = dynamic_cast<TGWNodePart*>(&target);
    item.SetDroppedInEditor();
    // The same editor object and a move are both needed to move the parts themselves; otherwise
    // they are copied.
    const bool copy = &item.GetEditor() != &editor || !move;
    const TQRPtrArray<TGWLeafPart>& parts = item.GetParts();
    const TQRPtrArray<TGWNodePart>& parents = item.GetFormerParents();
    const TQRPtrArray<TGWLeafPart>& after = item.GetFormerNeighbours();
    const TQRArray<TQRRect>& former = item.GetFormerBounds();
    const uint32 count = former.GetCount();
    // Where each part hangs under the pointer now, in entry order.
    TQRArray<TQRRect> rects;
    // Read before the loop below changes any parent: once a part has left the item, its bounds in
    // the root no longer tell where it was dropped.
    for (uint32 i = 0; i < count; ++i) {
        TQRRect r;
        parts[i]->GetBoundsInRoot(r);
        VLAppend(rects, r);
    }
    if (copy) {
        // The command makes its copies while it is being built, and the item may then put the
        // originals back.
        editor.PostEditCommand(std::make_unique<TVLCopyPartsCommand>(editor, target, item.GetEntries(), rects));
        item.SetRestoreAllowed(true);
        return kDropDone;
    }
    // Only the move needs a node here; for a copy, the command's Do throws when the container
    // cannot hold children.
    if (!node)
        return kDropNoData;
    bool reparented = false;
    bool moved = false;
    // Last first, each part goes back beside the sibling it was recorded after.
    for (uint32 i = count; i-- > 0;) {
        TGWLeafPart& part = *parts[i].Get();
        if (parents[i].Get() == node) {
            node->InsertChild(&part, after[i].Get());
        } else {
            node->AddChild(&part);
            reparented = true;
        }
        TGWExactBoundsScope exact(part);
        // Root coordinates hold across a change of parent, so the part stays where it hung under
        // the pointer.
        part.SetBoundsRoot(rects[i], true, true);
        moved = moved || rects[i] != former[i];
    }
    // No command is posted for parts that kept both parent and place, so the history gets no empty
    // step.
    if (!reparented && !moved)
        return kDropDone;
    auto command = std::make_unique<TVLMovePartsCommand>(editor, item.GetEntries(), rects);
    command->SetOldRects(former);
    command->SetMoved(moved);
    if (reparented) {
        // The same parents in the same order, only as the leaf list the command takes.
        TQRPtrArray<TGWLeafPart> formerParents;
        for (uint32 i = 0; i < count; ++i)
            VLAppend(formerParents, TQRCountedPtr<TGWLeafPart>(parents[i].Get()));
        command->SetReparented(target, formerParents, after);
    }
    // The move is already made and the command's Do is empty, so the hierarchy is refreshed here;
    // Redo and Undo refresh it in Finish.
    editor.RefreshHierarchy();
    editor.PostEditCommand(std::move(command));
    return kDropDone;
}

int32 TVLPartDropAcceptor::DropParts(IGWDragItem& item)
{
    TVLWindowPartEditorInterface& editor = *fEditor.Get();
    TGWLeafPart& target = *GetTarget();
    const TQRPtrArray<TGWLeafPart>* parts = VLDraggedParts(item);
    if (!parts || parts->GetCount() == 0)
        return kDropNoData;
    if (FromOwnHierarchy(editor, item)) {
        editor.PostEditCommand(std::make_unique<TVLReorderPartsCommand>(editor, *parts, target, true));
        return kDropDone;
    }
    // Parts from anywhere else arrive as copies read as this editor reads its tree; the
    // originals stay where they are, and a drag item that lifted them puts them back. Parts the
    // item carries under the pointer are added where they hang.
    auto* holder = dynamic_cast<TGWPartDragItem*>(&item);
    // One part hanging elsewhere is enough to give up all the rectangles; the copies then keep the
    // bounds they came with.
    bool held = holder != nullptr;
    for (uint32 i = 0; held && i < parts->GetCount(); ++i)
        held = (*parts)[i]->GetParent() == holder;
    std::unique_ptr<TQRPtrArray<TGWLeafPart>> copies = VLCopyForEditing(*parts);
    auto command = std::make_unique<TVLAddPartsCommand>(editor, target, *copies);
    // Measured on the originals while they still hang in the item, before it is allowed to restore
    // them. Rectangle i belongs to copy i.
    for (uint32 i = 0; held && i < parts->GetCount(); ++i) {
        TQRRect r;
        (*parts)[i]->GetBoundsInRoot(r);
        command->AddRootRect(r);
    }
    editor.PostEditCommand(std::move(command));
    if (holder)
        holder->SetRestoreAllowed(true);
    return kDropDone;
}
