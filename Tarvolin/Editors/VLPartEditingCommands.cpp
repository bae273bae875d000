/*
 * Carries out the editor's undoable steps on the edited tree: add, copy, remove, move, resize,
 * nudge, reorder and restyle. The commands hold references to their parts and record what Undo
 * needs, either while being built, through setters, or on the first Do. Records are matched to
 * parts by index, often counting only un-nested entries, so the lists must be filled and walked by
 * the same rule. Where places are recorded beside siblings, Undo runs from the last to the first.
 * The bounds commands have an empty Do, because the parts have already been changed when the
 * command arrives.
 */
#include "VLPartEditingCommands.h"

#include "GWEditTextPart.h"
#include "GWNodePart.h"
#include "GWWindoidPart.h"
#include "QRException.h"
#include "VLPartReader.h"
#include "VLWindowPartEditor.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

// Null for a null part as well as for one that cannot hold children, so callers need a single
// test.
TGWNodePart* AsNode(TGWLeafPart* part)
{
    return dynamic_cast<TGWNodePart*>(part);
}

// The part's previous sibling, or its parent when it is the first child.
TGWLeafPart* AfterReference(TGWLeafPart& part)
{
    // The part must have a parent. Among children A, B, C the answer for C is B; A is never
    // compared, since the loop starts at 1, and falls through to the parent.
    TGWNodePart* parent = part.GetParent();
    const TQRPtrArray<TGWLeafPart>& children = parent->GetChildren();
    for (uint32 i = 1; i < children.GetCount(); ++i)
        if (children[i].Get() == &part)
            return children[i - 1].Get();
    return parent;
}

void RemoveFromParent(TGWLeafPart& part)
{
    // Invalidated while it is still in the tree, since afterwards it has no place there to redraw.
    // A part without a parent stays as it is.
    part.Invalidate();
    if (TGWNodePart* parent = part.GetParent())
        parent->RemoveChild(&part);
}

// Into the parent right after the reference (first when the reference is the parent).
void PutBack(TGWLeafPart& part, TGWLeafPart* parent, TGWLeafPart* reference)
{
    // A parent that is no node leaves the part out of the tree.
    if (TGWNodePart* node = AsNode(parent))
        node->InsertChild(&part, reference);
    part.Invalidate();
}

// Moves the part into the node after the reference, keeping its place on the screen.
void MoveKeepingScreenPlace(TGWLeafPart& part, TGWNodePart& node, TGWLeafPart* reference)
{
    // The rectangle goes to the screen through the old parent and comes back through the new one.
    // If the old local origin lies at 100 on the screen and the new one at 60, a left edge of 10
    // becomes 110 and then 50. The part is invalidated at both the old and the new place.
    TQRRect screen;
    part.GetBounds(screen);
    part.LocalToScreenRect(screen);
    part.Invalidate();
    node.InsertChild(&part, reference);
    part.ScreenToLocalRect(screen);
    TGWExactBoundsScope exact(part);
    part.SetBoundsLocal(screen, true, false);
    part.Invalidate();
}

} // namespace

void VLDetachLooseParts(const TQRPtrArray<TGWLeafPart>& parts) noexcept
{
    // A part with a parent belongs to a tree and is left alone; only those hanging nowhere are
    // detached. Called from a destructor, hence noexcept.
    for (uint32 i = 0; i < parts.GetCount(); ++i)
        if (TGWLeafPart* part = parts[i].Get(); part && !part->GetParent())
            part->Detach();
}

TVLPartEditCommand::TVLPartEditCommand(int32 number, TVLWindowPartEditorInterface& editor)
    : TGWCommand(number, &editor, true, true, &editor), fEditor(&editor)
{
}

void TVLPartEditCommand::Select(const TVLPartSelection& selection)
{
    Editor().SetSelection(selection);
}

void TVLPartEditCommand::SelectNothing()
{
    Editor().SetSelection(TVLPartSelection());
}

// ---- Add and copy -------------------------------------------------------------------------------

TVLAddPartsCommand::TVLAddPartsCommand(int32 number, TVLWindowPartEditorInterface& editor, TGWLeafPart& container)
    : TVLPartEditCommand(number, editor), fContainer(&container)
{
}

TVLAddPartsCommand::TVLAddPartsCommand(TVLWindowPartEditorInterface& editor, TGWLeafPart& container,
                                       const TQRPtrArray<TGWLeafPart>& parts)
    : TVLAddPartsCommand(kVLCmdAddParts, editor, container)
{
    // Null parts are dropped here, which lets Do and Undo dereference each entry unchecked.
    for (uint32 i = 0; i < parts.GetCount(); ++i)
        if (parts[i])
            VLAppend(fParts, TQRCountedPtr<TGWLeafPart>(parts[i].Get()));
}

TVLAddPartsCommand::~TVLAddPartsCommand()
{
    // After an Undo the parts hang nowhere and are detached; after a Do they are in the container
    // and stay.
    VLDetachLooseParts(fParts);
}

void TVLAddPartsCommand::AddRootRect(const TQRRect& rect)
{
    // Rectangles pair with parts by the order of the calls. Parts beyond the last rectangle keep
    // their own bounds in Do.
    VLAppend(fRootRects, rect);
}

void TVLAddPartsCommand::Do()
{
    TGWNodePart* container = AsNode(fContainer.Get());
    // Thrown before the first part is added, so a failing Do leaves the tree untouched.
    if (!container)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    TVLPartSelection added;
    for (uint32 i = 0; i < fParts.GetCount(); ++i) {
        TGWLeafPart& part = *fParts[i].Get();
        container->AddChild(&part);
        added.Add(&part);
        // The part must be in the tree by now, because a rectangle in the root means something
        // only through its parents.
        if (i < fRootRects.GetCount()) {
            TGWExactBoundsScope exact(part);
            part.SetBoundsRoot(fRootRects[i], true, false);
        }
        part.Invalidate();
    }
    // Needs the whole selection, so it waits until the last part has been added.
    added.UpdateNestedFlags();
    Select(added);
}

void TVLAddPartsCommand::Undo()
{
    // The parts stay in fParts, ready to be added again. The selection is emptied because it could
    // still name parts that have just left the tree.
    for (uint32 i = 0; i < fParts.GetCount(); ++i)
        RemoveFromParent(*fParts[i].Get());
    SelectNothing();
}

TVLCopyPartsCommand::TVLCopyPartsCommand(TVLWindowPartEditorInterface& editor, TGWLeafPart& container,
                                         const TVLPartSelection& source, const TQRArray<TQRRect>& rootRects)
    : TVLAddPartsCommand(kVLCmdCopyParts, editor, container)
{
    TQRPtrArray<TGWLeafPart> originals;
    // Nested entries are left out because the copy of the part around them brings them along. The
    // root rectangles must follow this same order of un-nested entries, as DropSelection builds
    // them.
    for (uint32 i = 0; i < source.GetCount(); ++i)
        if (!source.At(i).IsNested() && source.At(i).GetPart())
            VLAppend(originals, TQRCountedPtr<TGWLeafPart>(source.At(i).GetPart()));
    std::unique_ptr<TQRPtrArray<TGWLeafPart>> copies = VLCopyForEditing(originals);
    for (uint32 i = 0; i < copies->GetCount(); ++i)
        VLAppend(Parts(), TQRCountedPtr<TGWLeafPart>((*copies)[i].Get()));
    for (uint32 i = 0; i < rootRects.GetCount(); ++i)
        AddRootRect(rootRects[i]);
}

// ---- Remove -------------------------------------------------------------------------------------

TVLRemovePartsCommand::TVLRemovePartsCommand(TVLWindowPartEditorInterface& editor, const TVLPartSelection& entries)
    : TVLPartEditCommand(kVLCmdRemoveParts, editor), fEntries(entries)
{
    // Do, Redo and Undo all skip nested entries by these flags, so they are brought up to date on
    // the command's own copy.
    fEntries.UpdateNestedFlags();
}

TVLRemovePartsCommand::~TVLRemovePartsCommand()
{
    // Nested entries of a removed part still have their parent inside it, so only the removed tops
    // are detached.
    for (uint32 i = 0; i < fEntries.GetCount(); ++i)
        if (TGWLeafPart* part = fEntries.At(i).GetPart(); part && !part->GetParent())
            part->Detach();
}

void TVLRemovePartsCommand::Do()
{
    fParents.Clear();
    fAfter.Clear();
    for (uint32 i = 0; i < fEntries.GetCount(); ++i) {
        TGWLeafPart* part = fEntries.At(i).GetPart();
        if (fEntries.At(i).IsNested() || !part || !part->GetParent())
            continue;
        // Recorded right before this part leaves, with the earlier ones already gone. Removing B
        // and C from A, B, C records A as the reference for both.
        VLAppend(fParents, TQRCountedPtr<TGWLeafPart>(part->GetParent()));
        VLAppend(fAfter, TQRCountedPtr<TGWLeafPart>(AfterReference(*part)));
        RemoveFromParent(*part);
    }
    SelectNothing();
}

void TVLRemovePartsCommand::Redo()
{
    // Nothing is recorded again: Undo has rebuilt the tree the first records were taken from.
    for (uint32 i = 0; i < fEntries.GetCount(); ++i)
        if (TGWLeafPart* part = fEntries.At(i).GetPart(); part && !fEntries.At(i).IsNested())
            RemoveFromParent(*part);
    SelectNothing();
}

void TVLRemovePartsCommand::Undo()
{
    // k counts records and i counts entries. Nested and empty entries have no record, so k stays
    // put when they are passed.
    uint32 k = fParents.GetCount();
    for (uint32 i = fEntries.GetCount(); i > 0 && k > 0; --i) {
        TGWLeafPart* part = fEntries.At(i - 1).GetPart();
        if (fEntries.At(i - 1).IsNested() || !part)
            continue;
        --k;
        // Last first matters: with A recorded for both B and C, C goes after A and then B after A,
        // giving A, B, C. The other direction would give A, C, B.
        PutBack(*part, fParents[k].Get(), fAfter[k].Get());
    }
    Select(fEntries);
}

// ---- Recorded bounds ----------------------------------------------------------------------------

void VLApplyRootRects(const TQRPtrArray<TGWLeafPart>& parts, const TQRArray<TQRRect>& rects)
{
    // Stops at the shorter list, so an empty list of rectangles changes nothing. The parts must
    // not be null.
    for (uint32 i = 0; i < parts.GetCount() && i < rects.GetCount(); ++i) {
        TGWLeafPart& part = *parts[i].Get();
        // The part's own setting is kept and put back, since it is switched on only for the change
        // of bounds.
        const bool whole = part.GetPartInfo().wholeInvalidation != 0;
        part.SetMInv(true);
        {
            TGWExactBoundsScope exact(part);
            part.SetBoundsRoot(rects[i], true, true);
        }
        part.SetMInv(whole);
        // When the part is a window, or the content part of a windoid, the window's frame is read
        // after the change and set again. Other children of a windoid do not count.
        TGWBaseWindow* window = dynamic_cast<TGWBaseWindow*>(&part);
        if (!window)
            if (auto* holder = dynamic_cast<TGWWindoidPart*>(part.GetParent()); holder && holder->GetContentPart() == &part)
                window = holder;
        if (window) {
            TQRRect frame;
            window->GetFrameRect(frame);
            window->SetFrameRect(frame, true, true);
        }
    }
}

TVLPartBoundsCommand::TVLPartBoundsCommand(int32 kind, TVLWindowPartEditorInterface& editor,
                                           const TVLPartSelection& entries, const TQRArray<TQRRect>& newRects)
    : TVLPartEditCommand(kind, editor), fEntries(entries)
{
    fEntries.UpdateNestedFlags();
    // How the list is indexed depends on the command: a resize has a rectangle for each entry,
    // nested ones included, a move only for the un-nested ones.
    VLAssignRectList(fNewRects, newRects);
}

void TVLPartBoundsCommand::SetOldRects(const TQRArray<TQRRect>& rects)
{
    // Needed before the first Undo; without old rectangles there would be nothing to go back to.
    VLAssignRectList(fOldRects, rects);
}

// Posting only makes the change undoable. DropSelection, for one, has already placed the parts,
// and applying the rectangles here would repeat its work.
void TVLPartBoundsCommand::Do() {}

TVLResizePartsCommand::TVLResizePartsCommand(TVLWindowPartEditorInterface& editor, const TVLPartSelection& entries,
                                             const TQRArray<TQRRect>& newRects)
    : TVLPartBoundsCommand(kVLCmdResizeParts, editor, entries, newRects)
{
}

// Every entry gets its rectangle, nested ones too, as the tracker gave them.
void TVLResizePartsCommand::Resize(const TQRArray<TQRRect>& rects)
{
    TVLPartSelection& entries = Entries();
    TQRPtrArray<TGWLeafPart> parts;
    for (uint32 i = 0; i < entries.GetCount(); ++i)
        VLAppend(parts, TQRCountedPtr<TGWLeafPart>(entries.At(i).GetPart()));
    // Suspended around the whole list and not part by part, so that no entry's constraints act
    // while another still waits for its recorded rectangle.
    entries.SuspendConstraints();
    VLApplyRootRects(parts, rects);
    entries.RestoreConstraints();
}

void TVLResizePartsCommand::Redo()
{
    Resize(NewRects());
}

void TVLResizePartsCommand::Undo()
{
    Resize(OldRects());
}

TVLMovePartsCommand::TVLMovePartsCommand(TVLWindowPartEditorInterface& editor, const TVLPartSelection& entries,
                                         const TQRArray<TQRRect>& newRects)
    : TVLPartBoundsCommand(kVLCmdMoveParts, editor, entries, newRects)
{
}

void TVLMovePartsCommand::SetReparented(TGWLeafPart& target, const TQRPtrArray<TGWLeafPart>& parents,
                                        const TQRPtrArray<TGWLeafPart>& after)
{
    // Both lists hold one item for each un-nested entry, in the order MovedParts gives; Redo and
    // Undo look them up by that index.
    fReparented = 1;
    fTarget = &target;
    fParents.Assign(parents);
    fAfter.Assign(after);
}

void TVLMovePartsCommand::MovedParts(TQRPtrArray<TGWLeafPart>& out)
{
    for (uint32 i = 0; i < Entries().GetCount(); ++i)
        if (TGWLeafPart* part = Entries().At(i).GetPart(); part && !Entries().At(i).IsNested())
            VLAppend(out, TQRCountedPtr<TGWLeafPart>(part));
}

void TVLMovePartsCommand::Finish()
{
    Select(Entries());
    Editor().RefreshHierarchy();
}

void TVLMovePartsCommand::Redo()
{
    TQRPtrArray<TGWLeafPart> moved;
    MovedParts(moved);
    if (TGWNodePart* target = AsNode(fTarget.Get()); fReparented && target) {
        // As the drop placed them, last first: the target's own parts go back after their
        // former references, the others are appended.
        for (uint32 i = moved.GetCount(); i > 0; --i) {
            TGWLeafPart& part = *moved[i - 1].Get();
            TGWNodePart* parent = part.GetParent();
            // A part cannot become its own child, and one that is out of the tree is not brought
            // back by a redo.
            if (!parent || &part == target)
                continue;
            parent->RemoveChild(&part);
            parent->Invalidate();
            if (i <= fParents.GetCount() && i <= fAfter.GetCount() && fParents[i - 1].Get() == target)
                target->InsertChild(&part, fAfter[i - 1].Get());
            else
                target->AddChild(&part);
            part.SetShown(true, false);
        }
        target->Invalidate();
    }
    // After the change of parents, because a root rectangle set earlier would be turned into a
    // place in the wrong parent. Undo keeps the same order.
    if (fMoved)
        VLApplyRootRects(moved, NewRects());
    Finish();
}

void TVLMovePartsCommand::Undo()
{
    TQRPtrArray<TGWLeafPart> moved;
    MovedParts(moved);
    if (fReparented) {
        for (uint32 i = moved.GetCount(); i > 0; --i) {
            TGWLeafPart& part = *moved[i - 1].Get();
            // A part without a recorded parent and neighbour stays where it is.
            if (i > fParents.GetCount() || i > fAfter.GetCount())
                continue;
            if (TGWNodePart* parent = part.GetParent()) {
                parent->RemoveChild(&part);
                parent->Invalidate();
            }
            PutBack(part, fParents[i - 1].Get(), fAfter[i - 1].Get());
            part.SetShown(true, false);
        }
        if (fTarget)
            fTarget->Invalidate();
    }
    if (fMoved)
        VLApplyRootRects(moved, OldRects());
    Finish();
}

// ---- Nudges -------------------------------------------------------------------------------------

TVLNudgeCommand::TVLNudgeCommand(int32 kind, TVLWindowPartEditorInterface& editor, const TVLPartSelection& entries,
                                 int32 dx, int32 dy, int32 time)
    : TVLPartEditCommand(kind, editor), fTime(time), fDX(dx), fDY(dy), fEntries(entries)
{
    fEntries.UpdateNestedFlags();
}

void TVLNudgeCommand::Apply(int32 dx, int32 dy)
{
    for (uint32 i = 0; i < fEntries.GetCount(); ++i) {
        TGWLeafPart* part = fEntries.At(i).GetPart();
        // A nested part moves along with the part around it. Shifting both by 1 would carry the
        // inner one by 2.
        if (!part || fEntries.At(i).IsNested())
            continue;
        TGWExactBoundsScope exact(*part);
        if (number == kVLCmdNudgeMove) {
            TQRPoint at;
            part->GetPosition(at);
            part->SetPosition({at.x + dx, at.y + dy}, true, true);
        } else {
            // Whatever is not a move nudge changes the size.
            TQRPoint size;
            part->GetSize(size);
            const bool whole = part->GetPartInfo().wholeInvalidation != 0;
            part->SetMInv(true);
            part->SetSize({size.x + dx, size.y + dy}, true, true);
            part->SetMInv(whole);
        }
    }
}

bool TVLNudgeCommand::MovesTheSameParts(const TVLPartSelection& selection) const
{
    // Only the un-nested parts are compared, as only they are shifted. Two selections that differ
    // just in nested entries therefore still match, going by the flags the given selection has
    // now.
    TVLPartSelection moved;
    TVLPartSelection asked;
    for (const auto& [from, into] : {std::pair{&fEntries, &moved}, std::pair{&selection, &asked}})
        for (uint32 i = 0; i < from->GetCount(); ++i)
            if (!from->At(i).IsNested())
                into->Add(from->At(i).GetPart());
    return moved.HasSameParts(asked);
}

void TVLNudgeCommand::Do()
{
    Shift(fDX, fDY);
}

void TVLNudgeCommand::Undo()
{
    // Takes back the sum of all joined nudges: after three joined steps of 1 to the right, fDX is
    // 3 and one Undo shifts by -3.
    Shift(-fDX, -fDY);
}

void TVLNudgeCommand::Shift(int32 dx, int32 dy)
{
    const bool sizes = number == kVLCmdNudgeSize;
    if (sizes)
        fEntries.SuspendConstraints();
    Apply(dx, dy);
    if (sizes)
        fEntries.RestoreConstraints();
    // Selects the parts that were shifted, even if the user has selected others since.
    Select(fEntries);
}

bool TVLNudgeCommand::Join(int32 kind, const TVLPartSelection& selection, int32 dx, int32 dy, int32 time)
{
    // Ticks wrap: compared by their difference.
    if (kind != number || uint32(time - fTime) >= uint32(kJoinTicks) || !MovesTheSameParts(selection))
        return false;
    fDX += dx;
    fDY += dy;
    // The waiting time starts anew with each joined nudge, so a steady series can go on joining
    // for longer than kJoinTicks in all.
    fTime = time;
    // Only the new step is applied, since the earlier ones are already in the parts; the sums
    // serve later calls of Do and Undo.
    Apply(dx, dy);
    return true;
}

// ---- Reorder ------------------------------------------------------------------------------------

TVLReorderPartsCommand::TVLReorderPartsCommand(TVLWindowPartEditorInterface& editor,
                                               const TQRPtrArray<TGWLeafPart>& parts, TGWLeafPart& target, bool into)
    : TVLPartEditCommand(kVLCmdReorderParts, editor), fTarget(&target), fInto(into ? 1 : 0)
{
    for (uint32 i = 0; i < parts.GetCount(); ++i)
        if (parts[i])
            VLAppend(fParts, TQRCountedPtr<TGWLeafPart>(parts[i].Get()));
}

bool TVLReorderPartsCommand::Allows(const TVLWindowPartEditorInterface& editor, const TQRPtrArray<TGWLeafPart>& parts,
                                    const TGWLeafPart& target)
{
    // One forbidden part refuses the whole list. The climb starts at the target itself, so a part
    // can be placed neither inside nor beside itself.
    for (uint32 i = 0; i < parts.GetCount(); ++i) {
        const TGWLeafPart* part = parts[i].Get();
        if (editor.IsFixedPart(part))
            return false;
        for (const TGWLeafPart* above = &target; above; above = above->GetParent())
            if (above == part)
                return false;
    }
    return true;
}

void TVLReorderPartsCommand::Do()
{
    // A refused first Do records no places, and Undo then finds nothing to move.
    if (!Allows(Editor(), fParts, *fTarget.Get()))
        return;
    // Each place is taken right before its part moves, so that undoing the moves from the
    // last to the first puts every part back exactly.
    const bool record = fPlaces.GetCount() == 0;
    TQRPtrArray<TGWLeafPart> collapsed;
    // Saved before the refresh and given back after it, so that the refresh does not lose which
    // rows are collapsed.
    Editor().SaveHierarchyState(collapsed);
    TGWLeafPart* anchor = fTarget.Get();
    bool first = fInto != 0;
    for (uint32 i = 0; i < fParts.GetCount(); ++i) {
        TGWLeafPart& part = *fParts[i].Get();
        if (record) {
            TVLPartPlace place;
            // A part without a parent still gets an empty place, which keeps fPlaces and fParts in
            // step; Undo skips it.
            if (part.GetParent()) {
                place.reference = AfterReference(part);
                place.first = place.reference.Get() == part.GetParent() ? 1 : 0;
            }
            VLAppend(fPlaces, std::move(place));
        }
        // Only the first part is placed by the target, the rest by the part before them. For X and
        // Y dropped into T, X becomes T's first child and Y follows X; with fInto clear, X follows
        // T and Y follows X.
        TGWNodePart* node = first ? AsNode(anchor) : anchor->GetParent();
        if (!node)
            continue;
        MoveKeepingScreenPlace(part, *node, first ? node : anchor);
        anchor = &part;
        first = false;
    }
    Editor().RefreshHierarchy();
    Editor().RestoreHierarchyState(collapsed);
}

void TVLReorderPartsCommand::Undo()
{
    TQRPtrArray<TGWLeafPart> collapsed;
    Editor().SaveHierarchyState(collapsed);
    for (uint32 i = std::min(fParts.GetCount(), fPlaces.GetCount()); i-- > 0;) {
        TGWLeafPart& part = *fParts[i].Get();
        TGWLeafPart* reference = fPlaces[i].reference.Get();
        if (!reference)
            continue;
        // A first child's reference is the parent itself, any other's is the sibling before it.
        // The sibling's present parent is the right one, because later moves have already been
        // undone.
        TGWNodePart* node = fPlaces[i].first ? AsNode(reference) : reference->GetParent();
        if (node)
            MoveKeepingScreenPlace(part, *node, reference);
    }
    Editor().RefreshHierarchy();
    Editor().RestoreHierarchyState(collapsed);
}

// ---- Fonts --------------------------------------------------------------------------------------

TVLApplyFontCommand::TVLApplyFontCommand(TVLWindowPartEditorInterface& editor, const TVLPartSelection& entries,
                                         const TQRFontSpec& style)
    : TVLPartEditCommand(kVLCmdApplyFont, editor), fStyle(style), fEntries(entries)
{
}

void TVLApplyFontCommand::Do()
{
    for (uint32 i = 0; i < fEntries.GetCount(); ++i) {
        TGWLeafPart* part = fEntries.At(i).GetPart();
        if (!part)
            continue;
        // Recorded on the first Do only, as a later one must not replace these styles. Nested
        // entries are included, since each part has a text style of its own.
        if (!fRecorded)
            fOldStyles.push_back(part->GetPartInfo().textStyle);
        part->SetTextStyle(fStyle);
        part->Invalidate();
    }
    fRecorded = 1;
    Select(fEntries);
}

void TVLApplyFontCommand::Undo()
{
    // k advances only for entries with a part, just as Do recorded them. For P, an empty entry and
    // Q, the styles of P and Q are at 0 and 1, so entry 2 takes style 1.
    for (size_t i = 0, k = 0; i < fEntries.GetCount() && k < fOldStyles.size(); ++i) {
        TGWLeafPart* part = fEntries.At(uint32(i)).GetPart();
        if (!part)
            continue;
        part->SetTextStyle(fOldStyles[k++]);
        part->Invalidate();
    }
    Select(fEntries);
}
