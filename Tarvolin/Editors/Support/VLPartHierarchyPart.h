// The outline of an edited part tree in the hierarchy window: one 20-pixel row per shown part,
// indented by depth, a disclosure triangle for every part with children, and three columns (the
// registry name, the id, the plug-in's text). The part keeps its own selection and collapsed
// nodes, lets the user drag the column separators and drag rows to another place in the tree;
// a drop goes up as 23236 and ends as the editor's reorder command.
#pragma once

#include "GWDelegatingNodePart.h"
#include "GWDragDrop.h"
#include "GWLeafPart.h"
#include "QRArray.h"
#include "QRImageRef.h"
#include "QRRGB48.h"

constexpr const char* kVLPartHierarchyPartClassName = "TVLPartHierarchyPart";
constexpr TQRFourCC kVLTagPartHierarchy = 'PHry';

constexpr int32 kVLHierarchyRowHeight = 20;
constexpr int32 kVLHierarchyIndent = 10;
constexpr int32 kVLHierarchyNameX = 25;
constexpr int32 kVLHierarchyDisclosureX = 5;

// Up the handler chain when rows are dropped, with a TVLReorderRequest (VLWindowPartEditor.h).
constexpr int32 kVLMsgHierarchyDrop = 23236;
constexpr int32 kVLCmdColumnTracker = 23261;
constexpr int32 kVLCmdDisclosureTracker = 23262;

// The id as the outline shows it: decimal below 'AAAA' and whenever its four bytes are not all
// printable (a negative id, say), else its four characters.
void VLHierarchyIDText(TQRFourCC id, TQRString& out);

class TVLPartHierarchyPart : public TGWLeafPart {
public:
    // Draws column lines, no columns given, the disclosure images 12100 to 12103.
    TVLPartHierarchyPart();
    ~TVLPartHierarchyPart() override;
    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TVLPartHierarchyPart>& out);

    const char* GetClassName() const override;

    // ---- The tree -------------------------------------------------------------------------------
    // A new root empties both lists; the same root keeps them. Either way the rows are counted
    // again (the tree may have changed under the same root) and the part is invalidated.
    void SetRoot(TGWLeafPart* root);
    TGWLeafPart* GetRoot() const noexcept { return fRoot.Get(); }

    // ---- Selection (null is ignored) -------------------------------------------------------------
    void ToggleSelected(TGWLeafPart* part);
    void AddSelected(TGWLeafPart* part);
    void ClearSelected();
    void GetSelected(TQRPtrArray<TGWLeafPart>& out) const;
    bool IsSelected(const TGWLeafPart* part) const noexcept;

    // ---- Collapsed nodes: each change counts the rows again --------------------------------------
    void ToggleCollapsed(TGWLeafPart* node);
    void GetCollapsed(TQRPtrArray<TGWLeafPart>& out) const;
    void SetCollapsed(const TQRPtrArray<TGWLeafPart>& list);
    bool IsCollapsed(const TGWLeafPart* node) const noexcept;

    // ---- Columns ----------------------------------------------------------------------------------
    // The positions are given: recounting the rows no longer sets the three default ones.
    void SetColumns(const TQRArray<int32>& positions);
    const TQRArray<int32>& GetColumns() const noexcept { return fColumns; }
    bool AreColumnsGiven() const noexcept { return fColumnsGiven; }
    bool DrawsLines() const noexcept { return fDrawLines; }

    // ---- Rows -------------------------------------------------------------------------------------
    // The part shown at the row and its depth; null past the last row.
    TGWLeafPart* PartAtRow(int32 row, int32& depth) const;
    // The row and depth of a shown part; false when it is not shown.
    bool RowOfPart(const TGWLeafPart* part, int32& row, int32& depth) const;
    int32 CountRows() const;
    // The height becomes 20 a shown row (the width stays); without given columns they become
    // 0, half the width and half the width + 20.
    void RecountRows();
    // The disclosure triangle of the row, as drawn.
    TQRRect TriangleRect(int32 row);

    // ---- Feedback ----------------------------------------------------------------------------------
    void SetPressedRow(int32 row, bool redrawNow);
    void ClearPressedRow(bool redrawNow) { SetPressedRow(-1, redrawNow); }
    int32 GetPressedRow() const noexcept { return fPressedRow; }
    // The insertion line under the row, from the depth's indent (25 for depth -1); row -1 hides it.
    void SetInsertionLine(int32 row, int32 depth);
    void HideInsertionLine() { SetInsertionLine(-1, -1); }
    int32 GetInsertionRow() const noexcept { return fInsertionRow; }
    int32 GetInsertionDepth() const noexcept { return fInsertionDepth; }

    // ---- The part ----------------------------------------------------------------------------------
    void Draw(TQRPort& port, const TQRRect& area) override;
    // Every click is taken: a column separator or a triangle posts its tracker; a row selects
    // (Shift toggles) and, when the mouse then moves, drags the selected rows.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // The arrow keys are taken and do nothing; other keys are not.
    bool HandleKeyDown(TQREvent& event) override;
    // Only a drag of this window's rows ('PDrg' from the window that holds the part).
    void CheckDropTarget(const TQRPoint& point, void* dragValues, TQRCountedPtr<TGWPartRef>& out) override;
    void Detach() override;

    // ---- The 'PHry' block ----------------------------------------------------------------------------
    // 'NClm' below 0 or beyond what the bytes left could hold, and 'CSrt' short of 'NClm'
    // values: 0x80010024. Fewer than three positions leave the default columns.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    void AfterRead(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kVLTagPartHierarchy; }

private:
    // Each shown row in order, as (part, depth); stops when the visitor answers false.
    template <class Visit>
    void ForEachRow(Visit&& visit) const;
    TQRImageRef& Triangle(bool collapsed, bool pressed);
    // The column's position; the right edge for a column the positions do not reach.
    int32 ColumnAt(uint32 column);
    void DrawRowTexts(TQRPort& port, TGWLeafPart& part, const TQRRect& nameRect);
    void InvalidateRow(int32 row, int32 left, int32 right);
    void InvalidateInsertionBand(int32 row);
    void DragSelectedRows(const TQRPoint& start, TGWLeafPart& pressed, int32 pressedRow, int32 pressedDepth);
    void RedrawNow();

    TQRCountedPtr<TGWLeafPart> fRoot;
    TQRImageRef fTriangles[4];
    TQRArray<int32> fColumns;
    bool fDrawLines = true;
    TQRPtrArray<TGWLeafPart> fCollapsed;
    TQRPtrArray<TGWLeafPart> fSelected;
    bool fColumnsGiven = false;
    TQRRGB48 fSelectionColor = {0, 0, 65535};
    int32 fPressedRow = -1;
    int32 fInsertionRow = -1;
    int32 fInsertionDepth = -1;
};

// Drags a column separator: the column and every later one follow the pointer, never left of
// the previous column. Not undoable.
class TVLColumnTracker final : public TGWTracker {
public:
    TVLColumnTracker(TVLPartHierarchyPart* part, uint32 column, const TQRPoint& point);
    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;

private:
    TQRCountedPtr<TVLPartHierarchyPart> fPart;
    uint32 fColumn;
};

// Follows a press on a triangle: pressed while the pointer is inside, toggled when released
// inside. Not undoable.
class TVLDisclosureTracker final : public TGWTracker {
public:
    TVLDisclosureTracker(TVLPartHierarchyPart* part, TGWLeafPart* node, const TQRRect& triangle, int32 row,
                         const TQRPoint& point);
    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;

private:
    TQRCountedPtr<TVLPartHierarchyPart> fPart;
    TQRCountedPtr<TGWLeafPart> fNode;
    TQRRect fTriangle;
    int32 fRow;
    bool fInside = false;
};

// The rows being dragged: offers the parts ('PDrg') and their ids ('PIDs'), its source is the
// hierarchy window; it draws the pressed row's name and a red frame around each name.
class TVLHierarchyDragItem final : public TGWDelegatingNodePart {
public:
    // The rects are relative to the item's top-left corner.
    TVLHierarchyDragItem(IGWPart* window, const TQRPtrArray<TGWLeafPart>& parts, const TQRString& pressedName,
                         const TQRRect& pressedRect, const TQRArray<TQRRect>& rects, const TQRFontSpec& style);
    ~TVLHierarchyDragItem() override;

    int32 GetFlavorData(TQRFourCC flavor, bool move, void** out) override;
    void GetSource(TQRCountedPtr<IGWPart>& out) override;
    void Draw(TQRPort& port, const TQRRect& area) override;

    const TQRPtrArray<TGWLeafPart>& GetParts() const noexcept { return fParts; }
    const TQRArray<TQRRect>& GetRects() const noexcept { return fRects; }

private:
    TQRCountedPtr<IGWPart> fWindow;
    TQRPtrArray<TGWLeafPart> fParts;
    TQRArray<int32> fIDs;
    TQRHeapString fPressedName;
    TQRRect fPressedRect;
    TQRArray<TQRRect> fRects;
    TQRFontSpec fStyle;
};

// Where dropped rows go: after the part shown at the row (into it with the flag), shown by the
// insertion line at (row, depth).
class TVLHierarchyDropAcceptor final : public TGWDropTarget {
public:
    TVLHierarchyDropAcceptor(TVLPartHierarchyPart* part, int32 row, int32 depth, bool into);

    void Highlight(bool on) override;
    // The same part, row and depth.
    bool Equals(const TGWDropTarget& other) override;
    // 'PDrg': the target is the row's part, or its ancestor at the depth when the drop is not
    // into it and lies shallower; 23236 goes up with parts, target and flag.
    int32 Drop(IGWDragItem& item, TQRFourCC flavor, bool move, const TQRPoint& point) override;

    int32 GetRow() const noexcept { return fRow; }
    int32 GetDepth() const noexcept { return fDepth; }
    bool IsInto() const noexcept { return fInto; }

private:
    TVLPartHierarchyPart* Part() const;

    int32 fRow;
    int32 fDepth;
    bool fInto;
};

// The part's class, creatable.
void VLRegisterPartHierarchyPart();
