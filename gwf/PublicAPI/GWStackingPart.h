// The stacking part: a node that puts its shown children in one column, in child order, with
// a gap above the first and below each, at a left margin, and takes the size that holds them.
// It stacks again whenever a child comes, goes or changes size, when it is resized or gets a
// parent, and once after it has been read. It can draw tree lines at the column's left.
#pragma once

#include "GWNodePart.h"

constexpr const char* kGWStackingPartClassName = "TGWStackingPart";

class TGWStackingPart : public TGWNodePart {
public:
    TGWStackingPart();

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWStackingPart>& out);
    static void Create(TQRCountedPtr<TGWStackingPart>& out) { New(out); }

    const char* GetClassName() const override;

    // Does nothing while suspended (reading, or a restack under way).
    virtual void Restack();

    void SetParent(TGWNodePart* parent) override;
    bool ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate) override;
    void ChildResized(const TQRRect& oldBounds, const TQRRect& newBounds, bool invalidate) override;
    // The children, then the tree lines.
    void DrawClipped(TQRPort& port, const TQRRect& area) override;
    void AfterRead(TQRStream& stream) override;
    void InsertChild(TGWLeafPart* child, TGWLeafPart* sibling) override;
    // Nothing for a child of this part.
    void AddChild(TGWLeafPart* child) override;
    // The area the part left is invalidated in the first ancestor that is no stacking part,
    // since every stacking part between may have shrunk over it.
    bool RemoveChild(TGWLeafPart* child) override;

    // The node's fields, then 'LMar' and 'VSpc' always and 'Tree' when on.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;

    int32 GetLeftMargin() const noexcept { return fLeftMargin; }
    int32 GetSpacing() const noexcept { return fSpacing; }
    bool GetFillParentWidth() const noexcept { return fFillParentWidth; }
    bool GetTreeLines() const noexcept { return fTreeLines; }
    // Each restacks.
    void SetLeftMargin(int32 margin);
    void SetSpacing(int32 spacing);
    void SetFillParentWidth(bool fill);
    void SetTreeLines(bool lines);
    bool IsRestackSuspended() const noexcept { return fSuspended != 0; }

private:
    int32 fSuspended = 0;
    int32 fLeftMargin = 0;
    int32 fSpacing = 2;
    bool fFillParentWidth = true;
    bool fTreeLines = false;
};
