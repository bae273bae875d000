// A part with children: the base of containers and windows. Children are kept in drawing
// order: the first is drawn first, the last lies on top.
#pragma once

#include "GWLeafPart.h"

class TGWNodePart : public TGWLeafPart {
public:
    TGWNodePart();
    ~TGWNodePart() override;

    static void Create(TQRCountedPtr<TGWNodePart>& out);

    const char* GetClassName() const override;

    // Appends the part on top, taking it out of its former parent; its parent becomes this.
    virtual void AddChild(TGWLeafPart* child);
    // Takes the child out and clears its parent; its descendants get message 54 first.
    virtual void RemoveChild(TGWLeafPart* child);
    uint32 GetChildCount() const noexcept { return fChildren.GetCount(); }
    TGWLeafPart* GetChildAt(uint32 index) const noexcept { return fChildren[index].Get(); }
    const TQRPtrArray<TGWLeafPart>& GetChildren() const noexcept { return fChildren; }

    bool HasChildren() override;
    bool IsContainer() override;
    IGWPart* FindPartByID(TQRFourCC id) override;
    void CopyPartByID(TQRFourCC id, TQRCountedPtr<IGWPart>& out) override;
    // The topmost child under the point, else the node itself.
    void FindPartAt(const TQRPoint& point, TQRCountedPtr<IGWPart>& out) override;
    bool FindCursorPart(const TQRPoint& point, uint32 modifiers, TQRCountedPtr<TGWLeafPart>& out) override;
    // Children from the top down, then the node itself.
    void ComputeRegions(TQRRegion& opaque, TQRRegion& exposure) override;
    // The node, then its children over it.
    void DrawClipped(TQRPort& port, const TQRRect& area) override;
    void InvalidateRegions() override;
    void SetSourceResourceFile(int32 index) override;
    // The message to the node itself and to every part below it, the sender excepted.
    void BroadcastToChildren(int32 type, IGWHandler* sender, void* data) override;
    // The children first, from the top.
    void Detach() override;

protected:
    // Message 54 to every part below the child, the child itself being the sender.
    void SendRemovedToDescendants(TGWLeafPart& child);

private:
    TQRPtrArray<TGWLeafPart> fChildren;
};
