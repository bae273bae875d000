// Dragging parts of the visual editor and dropping parts into it. The editor's selection travels
// as a part drag item that also offers itself ('PSel'); a drop on an editor's container is
// taken by the editor's drop target, which turns it into one undoable command: a move or
// reparenting in the same editor, copies from another editor or with Control held, a reorder
// for rows of this editor's hierarchy, and added copies for parts from anywhere else.
#pragma once

#include "GWDragDrop.h"
#include "GWPartDragItem.h"
#include "QRCountedPtr.h"
#include "VLPartSelection.h"

class TVLWindowPartEditorInterface;

// The editor's own selection as a drag flavour: the drag item itself.
constexpr TQRFourCC kVLFlavorSelection = 'PSel';

// The selection of one editor, dragged: its parts that are not nested are lifted into the item.
class TVLPartSelectionDragItem final : public TGWPartDragItem {
public:
    // The entries should hold neither the edited root nor a windoid root's content part.
    TVLPartSelectionDragItem(const TVLPartSelection& entries, TVLWindowPartEditorInterface& editor);
    ~TVLPartSelectionDragItem() override;

    // 'PSel': the item; other flavours as a part drag item gives them.
    int32 GetFlavorData(TQRFourCC flavor, bool move, void** out) override;
    // The parts go back unless dropped and kept; the source editor selects the entries again.
    void RestoreParts(bool dropped) override;

    TVLWindowPartEditorInterface& GetEditor() const noexcept { return *fEditor.Get(); }
    const TVLPartSelection& GetEntries() const noexcept { return fEntries; }
    bool WasDroppedInEditor() const noexcept { return fDroppedInEditor != 0; }
    void SetDroppedInEditor() noexcept { fDroppedInEditor = 1; }

private:
    TQRCountedPtr<TVLWindowPartEditorInterface> fEditor;
    uint8 fDroppedInEditor = 0;
    TVLPartSelection fEntries;
};

// A container of an editor's tree that takes dropped parts.
class TVLPartDropAcceptor final : public TGWDropTarget {
public:
    TVLPartDropAcceptor(TGWLeafPart& target, TVLWindowPartEditorInterface& editor);

    // The editor frames the target while the drag is over it.
    void Highlight(bool on) override;
    // 'PSel' and 'PDrg' drops; move is clear when Control was down at the release. Answers 0,
    // or 1 when the flavour's data is missing and nothing was done.
    int32 Drop(IGWDragItem& item, TQRFourCC flavor, bool move, const TQRPoint& point) override;

    TGWLeafPart* GetTarget() const noexcept;

    // Which flavour of the item the editor takes ('PSel', else 'PDrg'); 0 when none.
    static TQRFourCC ChooseFlavor(IGWDragItem& item);
    // The acceptor for a drop of the item into the container, or null when the drop would put a
    // part inside itself or take the edited root (or a windoid root's content part).
    static TQRCountedPtr<TVLPartDropAcceptor> Make(TVLWindowPartEditorInterface& editor, TGWLeafPart& container,
                                                   IGWDragItem& item);

private:
    int32 DropSelection(TVLPartSelectionDragItem& item, bool move);
    int32 DropParts(IGWDragItem& item);

    TQRCountedPtr<TVLWindowPartEditorInterface> fEditor;
};

// The parts a drag of this flavour carries ('PDrg'), or null.
const TQRPtrArray<TGWLeafPart>* VLDraggedParts(IGWDragItem& item);
