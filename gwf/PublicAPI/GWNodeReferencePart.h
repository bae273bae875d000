// A node whose only child is the part tree of a 'Node' resource, loaded when its id is set or
// read. The tree is not part of its own record: only the id is written. A tree that refers to
// itself, directly or through other references, stops at the registry's guard against loads
// that re-enter, and the inner reference is left empty.
#pragma once

#include "GWNodePart.h"

constexpr const char* kGWNodeReferencePartClassName = "TGWNodeReferencePart";
constexpr TQRFourCC kGWTagNodeReferencePart = 'NRef';

class TGWNodeReferencePart : public TGWNodePart {
public:
    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWNodeReferencePart>& out);

    const char* GetClassName() const override;
    // The node's after-read, then the tree of the id in place of any stored children.
    void AfterRead(TQRStream& stream) override;
    // Only 'CInN 1': the child comes from the resource.
    void WriteChildren(TQRStream& stream) override;

    // Stores the id, releases the children and adds the tree of 'Node' id when one loads.
    void SetNodeID(int16 id);
    int16 GetNodeID() const noexcept { return fNodeID; }

    // The node's fields, then 'NRes' when the id is not 0.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagNodeReferencePart; }

private:
    void LoadTree();

    int16 fNodeID = 0;
};
