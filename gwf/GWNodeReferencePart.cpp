/*
 * A node whose children come from another node resource, named by fNodeID, instead of from its own
 * stream. LoadTree replaces them whenever the ID is set and after reading.
 */
#include "GWNodeReferencePart.h"

#include "GWPartRegistry.h"
#include "QRCountedPtrHelper.h"

namespace {

constexpr TQRFourCC kTagNodeID = 'NRes';
constexpr TQRFourCC kTagChildrenRead = 'CInN';

} // namespace

void TGWNodeReferencePart::Create(TQRCountedPtr<TGWNodeReferencePart>& out)
{
    QRNewCounted<TGWNodeReferencePart>(out);
}

const char* TGWNodeReferencePart::GetClassName() const
{
    return kGWNodeReferencePartClassName;
}

void TGWNodeReferencePart::LoadTree()
{
    while (GetChildCount() != 0) {
        // The counted pointer keeps the child alive after RemoveChild, so that it can still be
        // detached.
        TQRCountedPtr<TGWLeafPart> child(GetLastChild());
        RemoveChild(child.Get());
        child->Detach();
    }
    if (fNodeID == 0)
        return;
    TQRCountedPtr<TGWLeafPart> tree;
    TGWPartRegistry::LoadPart(kGWTypeNode, fNodeID, &tree, false);
    if (!tree)
        return;
    try {
        AddChild(tree.Get());
    } catch (...) {
        // The tree's children hold it, so dropping the pointer alone would not free it.
        tree->Detach();
        throw;
    }
}

void TGWNodeReferencePart::SetNodeID(int16 id)
{
    fNodeID = id;
    LoadTree();
}

void TGWNodeReferencePart::AfterRead(TQRStream& stream)
{
    TGWNodePart::AfterRead(stream);
    if (fNodeID != 0)
        LoadTree();
}

void TGWNodeReferencePart::WriteChildren(TQRStream& stream)
{
    // Only the closing flag is written: the children are loaded again by ID, and the flag keeps
    // the base from looking for older child data.
    TokenWriteBoolean(stream, kTagChildrenRead, true);
}

void TGWNodeReferencePart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    if (tag != kTagNodeID) {
        TGWNodePart::ReadTag(tag, stream);
        return;
    }
    fNodeID = int16(TokenReadLong(stream));
    TokenCheckValue(stream);
}

void TGWNodeReferencePart::WriteBody(TQRStream& stream)
{
    TGWNodePart::WriteBody(stream);
    if (fNodeID != 0)
        TokenWriteLong(stream, kTagNodeID, fNodeID);
}
