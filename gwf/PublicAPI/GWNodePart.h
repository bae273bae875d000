// A part with children: the base of containers and windows. Children are kept in drawing
// order: index 0 is the bottom child, drawn first; the last lies on top. Drawing, broadcasts,
// activation, look-ups by id, FindPartAt and the drop search go from the bottom up; hit
// testing, the cursor search, context menus and region computation from the top down.
#pragma once

#include "GWImagePart.h"

constexpr TQRFourCC kGWTagNodePart = 'Node';
constexpr const char* kGWNodePartClassName = "TGWNodePart";

class TGWNodePart : public TGWImagePart {
public:
    TGWNodePart();
    TGWNodePart(TQRFourCC id, const TGWPartInfo& info, const TQRPoint& position, const TQRPoint& size);
    // Releases the children without telling them.
    ~TGWNodePart() override;

    static void Create(TQRCountedPtr<TGWNodePart>& out);
    // A node of the id and bounds (in the parent's coordinates), added on top of the parent.
    static void CreateIn(TGWNodePart& parent, TQRFourCC id, const TQRRect& bounds, TQRCountedPtr<TGWNodePart>& out);

    const char* GetClassName() const override;

    // ---- The child list -----------------------------------------------------------------------
    uint32 GetChildCount() const noexcept { return fChildren.GetCount(); }
    TGWLeafPart* GetChildAt(uint32 index) const noexcept { return fChildren[index].Get(); }
    const TQRPtrArray<TGWLeafPart>& GetChildren() const noexcept { return fChildren; }
    // Every child's ParentResized, bottom to top; answers the count.
    virtual uint32 LayoutChildren(const TQRRect& oldBounds, const TQRRect& newBounds, bool invalidate);
    // Takes the child out of its parent (this node too), then puts it directly above the
    // sibling: at the bottom when the sibling is this node, on top when it is no child.
    // The node itself or one of its ancestors: 0x80010005, and nothing changes.
    virtual void InsertChild(TGWLeafPart* child, TGWLeafPart* sibling);
    // Appends the part on top, taking it out of its former parent; nothing for a child of this
    // node. The node itself or one of its ancestors: 0x80010005; a list that cannot grow:
    // 0x80010002. Either way the part stays where it was.
    virtual void AddChild(TGWLeafPart* child);
    // Takes the child out and clears its parent; the child and its descendants get message 54
    // first, so none of them keeps the keyboard target. Answers the dynamic resize's result.
    virtual bool RemoveChild(TGWLeafPart* child);
    // To the top: false with fewer than two children, for the top child or for a non-child.
    virtual bool MoveChild(TGWLeafPart* child, bool redraw);
    // The top child, not counted; none without children.
    TGWLeafPart* GetLastChild() const noexcept;
    // Without children out is left as it was.
    void CopyLastChild(TQRCountedPtr<TGWLeafPart>& out) const;
    // A 'Chld' field for every persistent child, bottom first, then 'CInN 1'.
    virtual void WriteChildren(TQRStream& stream);
    // Up to the root, which base windows override.
    virtual void WillRemoveDescendant(TGWLeafPart* part);

    bool IsDynamicallySized() const noexcept { return fDynamicSize; }
    void SetDynamicallySized(bool dynamic) noexcept { fDynamicSize = dynamic; }
    void SetTabsIntoChildren(bool tabs) noexcept { fTabsIntoChildren = tabs; }
    // Scroll parts compute their own regions before their children's.
    void SetChildrenFirst(bool first);

    // ---- Tree operations ----------------------------------------------------------------------
    void CopyPartByID(TQRFourCC id, TQRCountedPtr<IGWPart>& out) override;
    bool TabsIntoChildren() override;
    void ForEachVisibleRect(TGWVisibleRectReceiver& receiver) override;
    void ForgetVisibleRects() noexcept override;
    void ComputeRegions(TQRRegion& opaque, TQRRegion& exposure, const TQRRegion* changed) override;
    void WindowShown(bool shown) override;
    bool ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate) override;
    void ChildResized(const TQRRect& oldBounds, const TQRRect& newBounds, bool invalidate) override;
    IGWPart* FindPartByID(TQRFourCC id) override;
    // The first shown child from the bottom that finds a part; else the node itself.
    void FindPartAt(const TQRPoint& point, TQRCountedPtr<IGWPart>& out) override;
    void FindDropTarget(const TQRPoint& point, void* dragValues, TQRCountedPtr<TGWPartRef>& out) override;
    bool DragHover(const TQRPoint& point, const TQRArray<TQRFourCC>& flavorTypes) override;
    void Activate(bool flag) override;
    bool FindCursorPart(const TQRPoint& point, uint32 modifiers, TQRCountedPtr<TGWLeafPart>& out) override;
    void HitTest(int32& result, const TQRPoint& point, uint32 modifiers) override;
    bool ShowContextMenu(const TQRPoint& point, uint32 modifiers) override;
    // The node, then its children over it.
    void DrawClipped(TQRPort& port, const TQRRect& area) override;
    bool FindClickTarget(const TQRPoint& point, uint32 modifiers, int32 clickValue) override;
    bool HasChildren() override;
    bool IsContainer() override;
    bool IsVisibleSubWindow() override;
    void SetSourceResourceFile(int32 index) override;
    void FinishLoading() override;
    void SwapBounds() override;
    // The older layout, Chld { CCnt n ... } after the block, for a block that had no children,
    // no 'CInN' and no version.
    void AfterRead(TQRStream& stream) override;

    // ---- IGWPart ------------------------------------------------------------------------------
    // Nodes take no image clicks.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    void GetChildrenBounds(TQRRect& out) override;
    // SetBoundsAndLayout.
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;
    // The leaf's SetBounds; with notify every child's edge binding follows.
    void SetBoundsAndLayout(const TQRRect& bounds, bool invalidate, bool notify);
    void SetShown(bool shown, bool withChildren) override;
    // The children first, bottom to top.
    void Detach() override;

    // ---- Handler side -------------------------------------------------------------------------
    // The message to the node itself and to every part below it, the sender excepted.
    void BroadcastToChildren(int32 type, IGWHandler* sender, void* data) override;

    // ---- Token handler: the 'Node' block ------------------------------------------------------
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The image part's fields, 'DynS', then the children.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagNodePart; }

private:
    // Refuses the node itself and its ancestors, whose adoption would make the tree a cycle.
    void CheckAdoptable(TGWLeafPart* child);
    int32 IndexOf(const TGWLeafPart* child) const noexcept;
    // With 'DynS': the size becomes the right and bottom of the children's bounds.
    bool ResizeToChildren(bool invalidate, bool notify);
    // One 'Chld' field: a block holding one part record.
    void ReadChildField(TQRStream& stream);
    void ReadOlderChildren(TQRStream& stream);

    TQRPtrArray<TGWLeafPart> fChildren;
    bool fTabsIntoChildren = true;
    bool fChildrenRead = false;
    bool fDynamicSize = false;
    bool fChildrenFirst = true;
};

// Copies of the parts through the part stream, in order; parts that read back as none are
// left out. The copies are read through the reader factory in force.
std::unique_ptr<TQRPtrArray<TGWLeafPart>> ClonePartArray(const TQRPtrArray<TGWLeafPart>& parts);
