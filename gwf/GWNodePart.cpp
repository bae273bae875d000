#include "GWNodePart.h"

#include "GWMessages.h"
#include "QRException.h"

#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWNodePart";

} // namespace

TGWNodePart::TGWNodePart()
{
    fChildren.SetGrowth(8);
}

TGWNodePart::~TGWNodePart() = default;

void TGWNodePart::Create(TQRCountedPtr<TGWNodePart>& out)
{
    TGWNodePart* node = new (std::nothrow) TGWNodePart;
    if (!node)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(node);
}

const char* TGWNodePart::GetClassName() const
{
    return "TGWNodePart";
}

void TGWNodePart::AddChild(TGWLeafPart* child)
{
    if (!child)
        return;
    TQRCountedPtr<TGWLeafPart> keep(child);
    if (TGWNodePart* former = child->GetParent())
        former->RemoveChild(child);
    if (!fChildren.Append(keep))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    child->SetParent(this);
    child->SetSourceResourceFile(GetSourceResourceFile());
    child->InvalidateRegions();
}

void TGWNodePart::RemoveChild(TGWLeafPart* child)
{
    for (uint32 i = 0; i < fChildren.GetCount(); ++i) {
        if (fChildren[i].Get() != child)
            continue;
        TQRCountedPtr<TGWLeafPart> keep(child);
        child->InvalidateRegions();
        SendRemovedToDescendants(*child);
        child->SetParent(nullptr);
        fChildren.RemoveRange(i, 1);
        return;
    }
}

void TGWNodePart::SendRemovedToDescendants(TGWLeafPart& child)
{
    child.BroadcastToChildren(kGWMsgRemoved, &child, nullptr);
}

bool TGWNodePart::HasChildren()
{
    return fChildren.GetCount() != 0;
}

bool TGWNodePart::IsContainer()
{
    return true;
}

IGWPart* TGWNodePart::FindPartByID(TQRFourCC id)
{
    if (IGWPart* self = TGWLeafPart::FindPartByID(id))
        return self;
    for (uint32 i = 0; i < fChildren.GetCount(); ++i)
        if (IGWPart* found = fChildren[i]->FindPartByID(id))
            return found;
    return nullptr;
}

void TGWNodePart::CopyPartByID(TQRFourCC id, TQRCountedPtr<IGWPart>& out)
{
    out = FindPartByID(id);
}

void TGWNodePart::FindPartAt(const TQRPoint& point, TQRCountedPtr<IGWPart>& out)
{
    for (uint32 i = fChildren.GetCount(); i > 0; --i) {
        TGWLeafPart* child = fChildren[i - 1].Get();
        if (!child->IsShown())
            continue;
        TQRPoint p = point;
        child->ParentToLocalPoint(p);
        TQRCountedPtr<IGWPart> found;
        child->FindPartAt(p, found);
        if (found) {
            out = found;
            return;
        }
    }
    TGWLeafPart::FindPartAt(point, out);
}

bool TGWNodePart::FindCursorPart(const TQRPoint& point, uint32 modifiers, TQRCountedPtr<TGWLeafPart>& out)
{
    for (uint32 i = fChildren.GetCount(); i > 0; --i) {
        TGWLeafPart* child = fChildren[i - 1].Get();
        TQRPoint p = point;
        child->ParentToLocalPoint(p);
        if (child->ContainsPoint(p) && child->FindCursorPart(p, modifiers, out))
            return true;
    }
    return TGWLeafPart::FindCursorPart(point, modifiers, out);
}

void TGWNodePart::ComputeRegions(TQRRegion& opaque, TQRRegion& exposure)
{
    for (uint32 i = fChildren.GetCount(); i > 0; --i)
        fChildren[i - 1]->ComputeRegions(opaque, exposure);
    TGWLeafPart::ComputeRegions(opaque, exposure);
}

void TGWNodePart::DrawClipped(TQRPort& port, const TQRRect& area)
{
    if (!IsVisible())
        return;
    TGWLeafPart::DrawClipped(port, area);
    for (uint32 i = 0; i < fChildren.GetCount(); ++i) {
        TQRCountedPtr<TGWLeafPart> child(fChildren[i]);
        TQRRect childArea = area;
        child->ParentToLocalRect(childArea);
        child->DrawClipped(port, childArea);
    }
}

void TGWNodePart::InvalidateRegions()
{
    TGWLeafPart::InvalidateRegions();
    for (uint32 i = 0; i < fChildren.GetCount(); ++i)
        fChildren[i]->InvalidateRegions();
}

void TGWNodePart::SetSourceResourceFile(int32 index)
{
    TGWLeafPart::SetSourceResourceFile(index);
    for (uint32 i = 0; i < fChildren.GetCount(); ++i)
        fChildren[i]->SetSourceResourceFile(index);
}

void TGWNodePart::BroadcastToChildren(int32 type, IGWHandler* sender, void* data)
{
    TGWLeafPart::BroadcastToChildren(type, sender, data);
    for (uint32 i = 0; i < fChildren.GetCount(); ++i) {
        TQRCountedPtr<TGWLeafPart> child(fChildren[i]);
        child->BroadcastToChildren(type, sender, data);
    }
}

void TGWNodePart::Detach()
{
    while (fChildren.GetCount() != 0) {
        TQRCountedPtr<TGWLeafPart> child(fChildren[fChildren.GetCount() - 1]);
        fChildren.RemoveRange(fChildren.GetCount() - 1, 1);
        child->Detach();
    }
    TGWLeafPart::Detach();
}
