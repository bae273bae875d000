// The undoable edits of the visual editor's tree that its menus and messages post: adding,
// removing and copying parts, moving them to another place in the tree, and giving them a text
// style. Each is performed by the editor window's own handler, which keeps it for undo and
// counts it.
#pragma once

#include "GWCommand.h"
#include "GWLeafPart.h"
#include "QRArray.h"
#include "QRCountedPtr.h"
#include "QRFontSpec.h"
#include "VLPartSelection.h"

#include <vector>

class TVLWindowPartEditorInterface;

// Detaches the parts that sit in no tree: a subtree keeps itself alive through its children's
// references to their parents until it is detached.
void VLDetachLooseParts(const TQRPtrArray<TGWLeafPart>& parts) noexcept;

constexpr int32 kVLCmdMoveParts = 23000;
constexpr int32 kVLCmdNudgeMove = 23001;
constexpr int32 kVLCmdResizeParts = 23002;
constexpr int32 kVLCmdNudgeSize = 23003;
constexpr int32 kVLCmdReorderParts = 23004;
constexpr int32 kVLCmdAddParts = 23005;
constexpr int32 kVLCmdRemoveParts = 23005;
constexpr int32 kVLCmdCopyParts = 23009;
constexpr int32 kVLCmdApplyFont = 23010;

// The base of the editor's commands: undoable, counted in the editor window, which performs it.
class TVLPartEditCommand : public TGWCommand {
public:
    TVLPartEditCommand(int32 number, TVLWindowPartEditorInterface& editor);

protected:
    TVLWindowPartEditorInterface& Editor() const noexcept { return *fEditor.Get(); }
    // The editor selects the parts, or nothing.
    void Select(const TVLPartSelection& selection);
    void SelectNothing();

private:
    TQRCountedPtr<TVLWindowPartEditorInterface> fEditor;
};

// Appends the parts to the container, selected; undo takes them out again.
class TVLAddPartsCommand : public TVLPartEditCommand {
public:
    TVLAddPartsCommand(TVLWindowPartEditorInterface& editor, TGWLeafPart& container,
                       const TQRPtrArray<TGWLeafPart>& parts);
    // Parts it holds outside the tree (undone) are let go.
    ~TVLAddPartsCommand() override;
    // Where part i goes, in root coordinates; parts past the list keep their bounds.
    void AddRootRect(const TQRRect& rect);

    void Do() override;
    void Undo() override;

protected:
    TVLAddPartsCommand(int32 number, TVLWindowPartEditorInterface& editor, TGWLeafPart& container);
    TQRPtrArray<TGWLeafPart>& Parts() noexcept { return fParts; }

private:
    TQRArray<TQRRect> fRootRects;
    TQRPtrArray<TGWLeafPart> fParts;
    TQRCountedPtr<TGWLeafPart> fContainer;
};

// Copies of the entries' parts that are not nested, made through the editing reader when the
// command is made, added as TVLAddPartsCommand adds.
class TVLCopyPartsCommand final : public TVLAddPartsCommand {
public:
    TVLCopyPartsCommand(TVLWindowPartEditorInterface& editor, TGWLeafPart& container, const TVLPartSelection& source,
                        const TQRArray<TQRRect>& rootRects);
};

// Takes the entries' parts that are not nested out of their parents; undo puts each back in
// its place.
class TVLRemovePartsCommand final : public TVLPartEditCommand {
public:
    TVLRemovePartsCommand(TVLWindowPartEditorInterface& editor, const TVLPartSelection& entries);
    // Parts it holds outside the tree (removed) are let go.
    ~TVLRemovePartsCommand() override;

    void Do() override;
    void Redo() override;
    void Undo() override;

private:
    TVLPartSelection fEntries;
    TQRPtrArray<TGWLeafPart> fParents;
    TQRPtrArray<TGWLeafPart> fAfter;
};

// Gives each part its root rectangle, in order; a window or its content part has the window fitted
// around it again.
void VLApplyRootRects(const TQRPtrArray<TGWLeafPart>& parts, const TQRArray<TQRRect>& rects);

// Records bounds a tracker or a drop already changed: Do does nothing, Undo and Redo give the
// parts their old and new root rectangles.
class TVLPartBoundsCommand : public TVLPartEditCommand {
public:
    TVLPartBoundsCommand(int32 kind, TVLWindowPartEditorInterface& editor, const TVLPartSelection& entries,
                         const TQRArray<TQRRect>& newRects);
    void SetOldRects(const TQRArray<TQRRect>& rects);

    void Do() override;

protected:
    TVLPartSelection& Entries() noexcept { return fEntries; }
    const TQRArray<TQRRect>& NewRects() const noexcept { return fNewRects; }
    const TQRArray<TQRRect>& OldRects() const noexcept { return fOldRects; }

private:
    TVLPartSelection fEntries;
    TQRArray<TQRRect> fNewRects;
    TQRArray<TQRRect> fOldRects;
};

// A resize by a corner handle (23002): one rectangle per entry, nested entries too.
class TVLResizePartsCommand final : public TVLPartBoundsCommand {
public:
    TVLResizePartsCommand(TVLWindowPartEditorInterface& editor, const TVLPartSelection& entries,
                          const TQRArray<TQRRect>& newRects);
    void Redo() override;
    void Undo() override;

private:
    void Resize(const TQRArray<TQRRect>& rects);
};

// A drop of the selection in its own editor (23000): the entries that are not nested were moved
// and, with reparented, taken from their former parents into the target. The lists hold one
// element per moved part.
class TVLMovePartsCommand final : public TVLPartBoundsCommand {
public:
    TVLMovePartsCommand(TVLWindowPartEditorInterface& editor, const TVLPartSelection& entries,
                        const TQRArray<TQRRect>& newRects);
    void SetMoved(bool moved) noexcept { fMoved = moved ? 1 : 0; }
    // The parts came from these parents, each after its reference.
    void SetReparented(TGWLeafPart& target, const TQRPtrArray<TGWLeafPart>& parents,
                       const TQRPtrArray<TGWLeafPart>& after);
    void Redo() override;
    void Undo() override;

private:
    void MovedParts(TQRPtrArray<TGWLeafPart>& out);
    void Finish();

    uint8 fReparented = 0;
    TQRPtrArray<TGWLeafPart> fParents;
    TQRPtrArray<TGWLeafPart> fAfter;
    TQRCountedPtr<TGWLeafPart> fTarget;
    uint8 fMoved = 0;
};

// Moves (23001) or sizes (23003) the entries' parts that are not nested by a distance. Presses
// of a held arrow key join the last such step while they come quickly enough.
class TVLNudgeCommand final : public TVLPartEditCommand {
public:
    // Steps closer than this in ticks join.
    static constexpr int32 kJoinTicks = 240;

    TVLNudgeCommand(int32 kind, TVLWindowPartEditorInterface& editor, const TVLPartSelection& entries, int32 dx,
                    int32 dy, int32 time);

    void Do() override;
    void Undo() override;

    // The press at the time, with the selection, joins this step when it moves the same parts:
    // true when it did, the parts then moved by the distance at once.
    bool Join(int32 kind, const TVLPartSelection& selection, int32 dx, int32 dy, int32 time);
    // The entries' parts that are not nested moved or sized by the distance.
    void Apply(int32 dx, int32 dy);

private:
    // The selection's parts that are not nested are this step's.
    bool MovesTheSameParts(const TVLPartSelection& selection) const;
    // Apply, with the edge bindings suspended for sizes, and the entries selected.
    void Shift(int32 dx, int32 dy);

    int32 fTime;
    int32 fDX;
    int32 fDY;
    TVLPartSelection fEntries;
};

// Where a part stood among its parent's children.
struct TVLPartPlace {
    TQRCountedPtr<TGWLeafPart> reference;
    // The reference is the former parent: the part was its first child.
    int32 first = 0;
};

// Moves the parts, in order, to just after the target in its parent (first into the target
// with into), each keeping its place on the screen. The selection stays.
class TVLReorderPartsCommand final : public TVLPartEditCommand {
public:
    TVLReorderPartsCommand(TVLWindowPartEditorInterface& editor, const TQRPtrArray<TGWLeafPart>& parts,
                           TGWLeafPart& target, bool into);
    // No part is the root (or a windoid root's content part), the target, or above it; a
    // reorder that fails this does nothing.
    static bool Allows(const TVLWindowPartEditorInterface& editor, const TQRPtrArray<TGWLeafPart>& parts,
                       const TGWLeafPart& target);

    void Do() override;
    void Undo() override;

private:
    TQRPtrArray<TGWLeafPart> fParts;
    TQRArray<TVLPartPlace> fPlaces;
    TQRCountedPtr<TGWLeafPart> fTarget;
    uint8 fInto;
};

// Gives every entry's part the style; undo gives each its own back.
class TVLApplyFontCommand final : public TVLPartEditCommand {
public:
    TVLApplyFontCommand(TVLWindowPartEditorInterface& editor, const TVLPartSelection& entries,
                        const TQRFontSpec& style);

    void Do() override;
    void Undo() override;

private:
    TQRFontSpec fStyle;
    TVLPartSelection fEntries;
    uint8 fRecorded = 0;
    std::vector<TQRFontSpec> fOldStyles;
};
