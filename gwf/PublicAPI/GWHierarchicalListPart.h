// The hierarchical list: a leaf that shows a tree of nodes as an outline, one 18-pixel row per
// visible node, children indented 10 pixels a level under their parent, a disclosure icon that
// opens and closes a node, text columns at the list's column starts with optional lines between
// them, a selection of nodes by id, a double-click message, and a drag of the selected nodes to
// other parts or to another place in the same tree.
//
// Nodes are numbered in pre-order over the whole tree, the root 0; every change of the tree
// numbers them again. Rows are numbered in pre-order over the nodes whose ancestors are all
// expanded, the root being row 0.
#pragma once

#include "GWDelegatingNodePart.h"
#include "GWDragDrop.h"
#include "GWLeafPart.h"
#include "QRArray.h"
#include "QRImageRef.h"
#include "QRString.h"

#include <memory>
#include <vector>

class TGWHierarchicalListPart;

constexpr TQRFourCC kGWTagHierarchicalList = 'CLst';
constexpr const char* kGWHierarchicalListPartClassName = "TGWHierarchicalListPart";

constexpr int32 kGWHierarchicalRowHeight = 18;
constexpr int32 kGWHierarchicalIndent = 10;
// Column starts are kept to this many.
constexpr int32 kGWHierarchicalMaxColumns = 64;
// The disclosure images: collapsed, collapsed pressed, expanded, expanded pressed.
constexpr int16 kGWHierarchicalCollapsedImage = 12100;
constexpr int16 kGWHierarchicalCollapsedPressedImage = 12101;
constexpr int16 kGWHierarchicalExpandedImage = 12102;
constexpr int16 kGWHierarchicalExpandedPressedImage = 12103;

// Message 20: a double click on a node's text.
constexpr int32 kGWMsgHierarchicalDoubleClick = 20;
// Message 21, to the listeners only: nodes were dropped on the list.
constexpr int32 kGWMsgHierarchicalDrop = 21;

struct TGWHierarchicalDoubleClick {
    TQRCountedPtr<TGWHierarchicalListPart> list;
    int32 id = 0;
};

// The ids are the dragged ones as they were when the drag began; the receiver must not keep
// the array beyond the message.
struct TGWHierarchicalDrop {
    TQRCountedPtr<TGWHierarchicalListPart> list;
    const TQRArray<int32>* ids = nullptr;
    int32 target = 0;
    bool into = false;
};

// The list's four disclosure images.
struct TGWDisclosureImages {
    TQRImageRef collapsed;
    TQRImageRef collapsedPressed;
    TQRImageRef expanded;
    TQRImageRef expandedPressed;
};

// A node of the tree: a plain record that the list owns and changes.
struct TGWHierarchicalListNode {
    std::vector<TQRString255> texts;
    // Each text's width as last drawn, in the port's font.
    std::vector<int32> textWidths;
    int32 id = 0;
    bool expanded = false;
    bool selected = false;
    // Shows the collapsed icon and takes drops into it even without children.
    bool expandable = false;
    TQRArray<std::unique_ptr<TGWHierarchicalListNode>> children;
    TGWHierarchicalListNode* parent = nullptr;
    // The list's.
    const TQRArray<int32>* columnStarts = nullptr;
    TGWDisclosureImages* images = nullptr;

    // One rule for drawing and hits: a node shows an icon when it has children or is expandable.
    bool HasIcon() const noexcept { return children.GetCount() > 0 || expandable; }
    int32 GetDepth() const noexcept;
    // This node or one of its ancestors.
    bool IsWithin(const TGWHierarchicalListNode& ancestor) const noexcept;
};

// What FindNodeAt found.
enum : int32 {
    kGWNodeIcon = 0,
    kGWNodeText = 1,
    kGWNodeIndent = 2,
    kGWNodeElsewhere = 3,
};

struct TGWNodeHit {
    TGWHierarchicalListNode* node = nullptr;
    int32 part = kGWNodeElsewhere;
    int32 row = -1;
    // The indent: the number of levels left of the point; a text: its column.
    int32 number = 0;
};

class TGWHierarchicalListPart : public TGWLeafPart {
public:
    // One column at 25, flavour 'CLst', the disclosure images 12100 to 12103.
    TGWHierarchicalListPart();
    ~TGWHierarchicalListPart() override;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWHierarchicalListPart>& out);

    const char* GetClassName() const override;
    void Draw(TQRPort& port, const TQRRect& area) override;
    // A drag item offering the list's flavour gets a drop target for the node under the point.
    void CheckDropTarget(const TQRPoint& point, void* dragValues, TQRCountedPtr<TGWPartRef>& out) override;
    // kGWClickTaken when a node was hit, else kGWClickNotTaken (see the .cpp for the zones).
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // The list takes no key.
    bool HandleKeyDown(TQREvent& event) override;

    // ---- Building the tree: each keeps the pre-order ids, the selection and the height --------
    // A new tree of one root node; answers its id, 0.
    int32 SetRoot(const std::vector<TQRString255>& texts);
    // A new last or index-th child of the parent (0 ... child count); answers the new node's
    // id, or -1 for no such parent or index, or without memory (nothing changes).
    int32 AppendNode(int32 parent, const std::vector<TQRString255>& texts);
    int32 InsertNode(int32 parent, int32 index, const std::vector<TQRString255>& texts);
    // The node and its subtree go; the root leaves an empty list. False for no such node.
    bool RemoveNode(int32 id);
    bool SetExpanded(int32 id, bool expanded);
    bool SetExpandable(int32 id, bool expandable);
    // The node of the id, or null.
    const TGWHierarchicalListNode* GetNode(int32 id) const noexcept;
    const TGWHierarchicalListNode* GetRoot() const noexcept { return fRoot.get(); }
    int32 GetNodeCount() const noexcept { return int32(fByID.size()); }

    // ---- Layout ---------------------------------------------------------------------------------
    // 18 a visible node; the width stays.
    void FitHeight();
    int32 GetRowCount();
    // The node's row, or -1 when it is hidden under a collapsed ancestor.
    int32 RowOf(const TGWHierarchicalListNode& node);
    TGWHierarchicalListNode* NodeAtRow(int32 row);
    // Column i of the node at its depth: its left edge and right edge.
    void GetColumnRect(const TGWHierarchicalListNode& node, int32 column, int32 row, TQRRect& out);
    // Where the node's disclosure icon stands in its row; the zero rect without an icon.
    void GetIconRect(const TGWHierarchicalListNode& node, int32 row, TQRRect& out);
    TGWNodeHit FindNodeAt(const TQRPoint& point);

    // ---- Selection ------------------------------------------------------------------------------
    // A plain, Shift or Control selection of the node; answers whether the selection changed.
    bool SelectNode(TGWHierarchicalListNode& node, bool shift, bool command);
    // Every node deselected, the rows invalidated.
    void DeselectAll();
    // In the order of selection; the last is the anchor.
    const TQRArray<int32>& GetSelection() const noexcept { return fSelection; }

    // ---- Dropping -------------------------------------------------------------------------------
    // The dragged nodes (by their ids when the drag began) go to the target: nothing when the
    // target lies in a dragged subtree; else message 21, and with 'SlfD' the move itself.
    void MoveNodes(const TQRArray<int32>& ids, int32 target, bool into);

    // ---- Settings -------------------------------------------------------------------------------
    void SetDragFlags(TQRFourCC flavor) noexcept { fDragFlavor = flavor; }
    TQRFourCC GetDragFlavor() const noexcept { return fDragFlavor; }
    void SetDrawLines(bool on);
    bool IsDrawingLines() const noexcept { return fDrawLines; }
    // 1 ... 64 starts; an empty array keeps one column at 25.
    void SetColumns(const TQRArray<int32>& starts);
    const TQRArray<int32>& GetColumns() const noexcept { return fColumnStarts; }
    void SetSelfDrop(bool on) noexcept { fSelfDrop = on; }
    bool IsSelfDrop() const noexcept { return fSelfDrop; }

    // ---- Token handler: the 'CLst' block --------------------------------------------------------
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // Every field of the list, always.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagHierarchicalList; }

private:
    // The image of the node's state, pressed or not, loaded when it was not yet.
    TQRImageRef& IconImage(const TGWHierarchicalListNode& node, bool pressed);
    TGWHierarchicalListNode* Find(int32 id) const noexcept;
    std::unique_ptr<TGWHierarchicalListNode> MakeNode(const std::vector<TQRString255>& texts);
    std::vector<TGWHierarchicalListNode*> SelectedNodes() const;
    // Ids in pre-order again; the selection becomes the given nodes, in their order.
    void Renumber(const std::vector<TGWHierarchicalListNode*>& selected);
    // Renumbered, the height refitted, the list invalidated.
    void TreeChanged(const std::vector<TGWHierarchicalListNode*>& selected);
    void BuildRows();
    void InvalidateNodeRow(TGWHierarchicalListNode& node);
    void Toggle(TGWHierarchicalListNode& node);
    void ShiftSelect(TGWHierarchicalListNode& node);
    void DrawNode(TQRPort& port, TGWHierarchicalListNode& node, int32 row);
    // Follows the press on the icon until the release; a release inside toggles.
    void TrackIcon(TGWHierarchicalListNode& node, bool command);
    void ShowIcon(TGWHierarchicalListNode& node, bool pressed);
    // The press on a text turns into a drag of the selection when the mouse moves.
    void TrackDrag(const TQRPoint& point, int32 row);
    void ReadStarts(TQRStream& stream);
    void SendMessage(int32 type, void* data, bool upward);

    std::unique_ptr<TGWHierarchicalListNode> fRoot;
    TQRArray<int32> fSelection;
    TGWDisclosureImages fImages;
    TQRArray<int32> fColumnStarts;
    bool fDrawLines = false;
    bool fSelfDrop = false;
    TQRFourCC fDragFlavor = kGWTagHierarchicalList;
    // 'CSrt' read: a later 'NClm' no longer sets the count.
    bool fStartsRead = false;
    // Node of each id, in pre-order.
    std::vector<TGWHierarchicalListNode*> fByID;
    // Visible nodes by row, and the row of each id (-1 hidden); rebuilt when stale.
    std::vector<TGWHierarchicalListNode*> fRows;
    std::vector<int32> fRowOfID;
    bool fRowsStale = true;
    // The node whose icon shows pressed.
    TGWHierarchicalListNode* fPressed = nullptr;
};

// The drag item of a list's nodes: it offers the dragged ids under the list's flavour, and
// passes other flavours to its delegate.
class TGWHierarchicalListDragItem : public TGWDelegatingNodePart {
public:
    TGWHierarchicalListDragItem(TGWHierarchicalListPart* list, const TQRArray<int32>& ids, TQRFourCC flavor);
    ~TGWHierarchicalListDragItem() override;

    // The flavour: the TQRArray<int32> of ids.
    int32 GetFlavorData(TQRFourCC flavor, bool move, void** out) override;
    // The list.
    void GetSource(TQRCountedPtr<IGWPart>& out) override;

    const TQRArray<int32>& GetIDs() const noexcept { return fIDs; }

private:
    TQRCountedPtr<TGWHierarchicalListPart> fList;
    TQRArray<int32> fIDs;
    TQRFourCC fFlavor;
};

// Where a drop on a list goes: the target node (-1 none) and whether into it. While the drag
// hovers it shows the highlight rectangle and the insertion line with an inverting pen.
class TGWHierarchicalListDropTarget : public TGWDropTarget {
public:
    TGWHierarchicalListDropTarget(TGWHierarchicalListPart* list, int32 target, bool into, const TQRRect& highlight,
                                  int32 lineY);

    // Drawn again, the feedback is gone.
    void Highlight(bool on) override;
    // List, node and into flag.
    bool Equals(const TGWDropTarget& other) override;
    // A move drop of the list's flavour moves the nodes; a copy drop (Control held) nothing.
    int32 Drop(IGWDragItem& item, TQRFourCC flavor, bool move, const TQRPoint& point) override;

    int32 GetTargetID() const noexcept { return fTarget; }
    bool IsInto() const noexcept { return fInto; }
    const TQRRect& GetHighlightRect() const noexcept { return fHighlight; }
    int32 GetLineY() const noexcept { return fLineY; }

private:
    void DrawFeedback();

    int32 fTarget;
    bool fInto;
    TQRRect fHighlight;
    int32 fLineY;
    bool fShown = false;
};
