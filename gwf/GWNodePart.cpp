/*
 * Keeps an ordered list of child parts and carries drawing, searches, messages, layout and
 * streaming down the tree. Drawing runs from the first child to the last, so later children lie on
 * top; hit tests, clicks, cursor and menu searches therefore run from the last child to the first.
 * Points and rects are converted to the child's coordinates at each step down. Adding and removing
 * children keeps the list and the child's parent pointer in step, then lets a node with
 * fDynamicSize follow its children's bounds. Children are stored as nested blocks, with a separate
 * reader for the older stream form.
 */
#include "GWNodePart.h"

#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWPartSupport.h"
#include "GWWindow.h"
#include "QRException.h"
#include "QRStream.h"
#include "QRToken.h"

#include <new>
#include <typeinfo>

namespace {

constexpr const char* kSource = "gwf\\GWNodePart";
constexpr TQRFourCC kTagDynamicSize = 'DynS';
constexpr TQRFourCC kTagChild = 'Chld';
constexpr TQRFourCC kTagChildrenRead = 'CInN';
constexpr TQRFourCC kTagChildCount = 'CCnt';
constexpr uint32 kChildGrowth = 4;

// The point in the child's coordinates when the child's bounds hold it.
bool PointInChild(TGWLeafPart& child, const TQRPoint& point, TQRPoint& local)
{
    // Point and bounds are both in the parent's coordinates here. The local point is written only
    // on a hit, so callers must not use it after false.
    TQRRect bounds;
    child.GetBoundsToParent(bounds);
    if (!bounds.Contains(point))
        return false;
    local = point;
    child.ParentToLocalPoint(local);
    return true;
}

// The line comes from the caller, so the exception tells which of the reads failed.
void ReadTokenOrThrow(TQRStream& stream, TQRTokenBuffer& token, int32 line)
{
    int32 result = TokenReadNext(stream, token);
    if (result != kQRNoError)
        QRThrow(result, kSource, line);
}

} // namespace

TGWNodePart::TGWNodePart()
{
    fChildren.SetGrowth(kChildGrowth);
}

TGWNodePart::TGWNodePart(TQRFourCC id, const TGWPartInfo& info, const TQRPoint& position, const TQRPoint& size)
    : TGWImagePart(id, info, position, size, TQRImageRef(), false)
{
    fChildren.SetGrowth(kChildGrowth);
}

TGWNodePart::~TGWNodePart() = default;

void TGWNodePart::Create(TQRCountedPtr<TGWNodePart>& out)
{
    TGWNodePart* node = new (std::nothrow) TGWNodePart;
    if (!node)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(node);
}

void TGWNodePart::CreateIn(TGWNodePart& parent, TQRFourCC id, const TQRRect& bounds, TQRCountedPtr<TGWNodePart>& out)
{
    TGWNodePart* node = new (std::nothrow)
        TGWNodePart(id, TGWPartInfo(), {bounds.left, bounds.top}, {bounds.Width(), bounds.Height()});
    if (!node)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(node);
    // The caller's pointer already owns the node, so nothing leaks if AddChild throws.
    parent.AddChild(node);
}

const char* TGWNodePart::GetClassName() const
{
    return kGWNodePartClassName;
}

// ---- The child list ----------------------------------------------------------------------------

int32 TGWNodePart::IndexOf(const TGWLeafPart* child) const noexcept
{
    for (uint32 i = 0; i < fChildren.GetCount(); ++i)
        if (fChildren[i].Get() == child)
            return int32(i);
    return -1;
}

// Walks from this node up to the root and throws if the child is met on the way. Adopting this
// node itself or one of its ancestors would close a loop, and the walks up and down the tree would
// not end.
void TGWNodePart::CheckAdoptable(TGWLeafPart* child)
{
    for (TGWLeafPart* part = this; part; part = part->GetParent())
        if (part == child)
            QRThrow(kQRErrInternal, kSource, __LINE__);
}

// Hands the old and new bounds to each child and returns the number of children. The counted
// pointer keeps a child alive through its call, even if the call takes it out of the list.
uint32 TGWNodePart::LayoutChildren(const TQRRect& oldBounds, const TQRRect& newBounds, bool invalidate)
{
    for (uint32 i = 0; i < fChildren.GetCount(); ++i) {
        TQRCountedPtr<TGWLeafPart> child(fChildren[i]);
        child->ParentResized(oldBounds, newBounds, invalidate);
    }
    return fChildren.GetCount();
}

void TGWNodePart::AddChild(TGWLeafPart* child)
{
    // A child already in this node keeps its place in the order; MoveChild is the way to bring it
    // to the end.
    if (!child || child->GetParent() == this)
        return;
    CheckAdoptable(child);
    TQRCountedPtr<TGWLeafPart> keep(child);
    // In the list before anything else changes, so that a list that cannot grow leaves the
    // child where it was.
    if (!fChildren.Append(keep))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    // The former parent's RemoveChild sets the child's parent to null, so it has to run before
    // SetParent below.
    if (TQRCountedPtr<TGWNodePart> former(child->GetParent()); former)
        former->RemoveChild(child);
    child->SetParent(this);
    child->MarkWindowRegionsChanged();
    ResizeToChildren(false, true);
}

// Puts the child right after the sibling. Passing this node as the sibling means first place, and
// a null or unknown sibling means last place.
void TGWNodePart::InsertChild(TGWLeafPart* child, TGWLeafPart* sibling)
{
    if (!child)
        return;
    CheckAdoptable(child);
    TQRCountedPtr<TGWLeafPart> keep(child);
    // Room first: past this point nothing can fail.
    if (fChildren.GetCapacity() <= fChildren.GetCount() && !fChildren.SetCapacity(fChildren.GetCount() + 1))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    // Removal comes before the index is worked out, because the child may already be in this list.
    // With children A, B, C, placing A after C first leaves B, C; C is then at 1, the index is 2
    // and the order becomes B, C, A.
    child->RemoveFromParent();
    uint32 index = fChildren.GetCount();
    if (sibling == this)
        index = 0;
    else if (int32 at = IndexOf(sibling); at >= 0)
        index = uint32(at) + 1;
    if (!fChildren.InsertAt(index, keep))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    child->SetParent(this);
    // The child may come from another place in the tree: its cached rects are stale.
    child->MarkWindowRegionsChanged();
    ResizeToChildren(false, true);
}

// The result tells whether the node was resized, not whether the child was found: false comes back
// for a child not in the list and also after a removal from a node without dynamic size.
bool TGWNodePart::RemoveChild(TGWLeafPart* child)
{
    // Holds this node until the end, since the calls below can lead to its own release.
    TQRCountedPtr<TGWNodePart> self(this);
    // The ancestors hear of the removal while the child is still in the tree and can be reached
    // from it.
    WillRemoveDescendant(child);
    int32 index = IndexOf(child);
    if (index < 0)
        return false;
    // The list may own the last reference, and the child is still needed until RemoveRange has
    // run.
    TQRCountedPtr<TGWLeafPart> keep(child);
    child->MarkWindowRegionsChanged();
    // The child hears it too: a target inside the removed subtree goes back to the base window
    // while the child can still reach it.
    child->BroadcastToChildren(kGWMsgRemoved, this, nullptr);
    child->SetParent(nullptr);
    fChildren.RemoveRange(uint32(index), 1);
    return ResizeToChildren(false, true);
}

// Brings the child to the end of the list, where it is drawn last and thus on top. Returns false
// when there is nothing to move: fewer than two children, not a child of this node, or already
// last.
bool TGWNodePart::MoveChild(TGWLeafPart* child, bool redraw)
{
    int32 index = IndexOf(child);
    if (fChildren.GetCount() < 2 || index < 0 || uint32(index) == fChildren.GetCount() - 1)
        return false;
    TQRCountedPtr<TGWLeafPart> keep(child);
    fChildren.RemoveRange(uint32(index), 1);
    // The slot just freed takes it again: appending cannot fail here.
    fChildren.Append(keep);
    child->MarkWindowRegionsChanged();
    if (redraw)
        child->Invalidate();
    return true;
}

// The pointer carries no reference; a caller that goes on to change the list should hold one, as
// CopyLastChild gives.
TGWLeafPart* TGWNodePart::GetLastChild() const noexcept
{
    return fChildren.GetCount() ? fChildren[fChildren.GetCount() - 1].Get() : nullptr;
}

void TGWNodePart::CopyLastChild(TQRCountedPtr<TGWLeafPart>& out) const
{
    // Without children the caller's pointer stays as it was.
    if (TGWLeafPart* last = GetLastChild())
        out = last;
}

void TGWNodePart::WriteChildren(TQRStream& stream)
{
    for (uint32 i = 0; i < fChildren.GetCount(); ++i) {
        TGWLeafPart& child = *fChildren[i].Get();
        if (!child.IsPersistent())
            continue;
        TokenBeginBlock(stream, kTagChild);
        TGWPartRegistry::WritePart(stream, child);
        TokenEndBlock(stream);
    }
    // Written even when no child was, so that on reading fChildrenRead is set and AfterRead does
    // not look for the older form.
    TokenWriteBoolean(stream, kTagChildrenRead, true);
}

// Passes the notice from parent to parent up to the root; this level does nothing else with it.
void TGWNodePart::WillRemoveDescendant(TGWLeafPart* part)
{
    if (TGWNodePart* parent = GetParent())
        parent->WillRemoveDescendant(part);
}

// Returns true when dynamic size is on, whether or not the size really changed.
bool TGWNodePart::ResizeToChildren(bool invalidate, bool notify)
{
    if (!fDynamicSize)
        return false;
    TQRRect children;
    // The size is taken from the right and bottom edges, not from width and height, so a gap
    // before the first child is kept. Children covering 10,10 to 110,60 give a size of 110 by 60,
    // not 100 by 50. Without children the size is zero.
    GetChildrenBounds(children);
    // The top-left corner stays, also while the node has no parent yet (as it is read).
    SetSize({children.right, children.bottom}, invalidate, notify);
    return true;
}

// ---- Tree operations ---------------------------------------------------------------------------

void TGWNodePart::CopyPartByID(TQRFourCC id, TQRCountedPtr<IGWPart>& out)
{
    // The node itself is tried first, then the children in list order, depth first; the first
    // match ends the search.
    TGWLeafPart::CopyPartByID(id, out);
    for (uint32 i = 0; !out && i < fChildren.GetCount(); ++i)
        fChildren[i]->CopyPartByID(id, out);
}

bool TGWNodePart::TabsIntoChildren()
{
    return fTabsIntoChildren;
}

void TGWNodePart::ForEachVisibleRect(TGWVisibleRectReceiver& receiver)
{
    for (uint32 i = 0; i < fChildren.GetCount(); ++i)
        fChildren[i]->ForEachVisibleRect(receiver);
    TGWLeafPart::ForEachVisibleRect(receiver);
}

void TGWNodePart::SetChildrenFirst(bool first)
{
    if (fChildrenFirst == first)
        return;
    fChildrenFirst = first;
    // The flag decides the order in ComputeRegions, so regions computed under the old setting no
    // longer hold.
    MarkWindowRegionsDirty();
}

void TGWNodePart::ForgetVisibleRects() noexcept
{
    TGWLeafPart::ForgetVisibleRects();
    for (uint32 i = 0; i < fChildren.GetCount(); ++i)
        fChildren[i]->ForgetVisibleRects();
}

// Works from front to back with two regions shared by the whole walk: each part adds itself for
// the parts behind it. That is why the children are taken from last to first, the reverse of
// drawing.
void TGWNodePart::ComputeRegions(TQRRegion& opaque, TQRRegion& exposure, const TQRRegion* changed)
{
    // The children's visible rects lie inside the node's: none of them is touched either.
    if (KeepsRegionsOutside(changed))
        return;
    // A hidden node gives up its own regions and does not descend, so its children add nothing to
    // the shared regions.
    if (!IsShown()) {
        FreeRegions();
        return;
    }
    auto children = [&] {
        for (uint32 i = fChildren.GetCount(); i > 0; --i)
            fChildren[i - 1]->ComputeRegions(opaque, exposure, changed);
    };
    // With fChildrenFirst the node's regions are made after the children have added theirs;
    // otherwise the node's are made before the children are visited.
    if (fChildrenFirst)
        children();
    if (KeepsRegions())
        MakeRegions(opaque, exposure, changed, kSource, 1059, 1060);
    else
        FreeRegions();
    if (!fChildrenFirst)
        children();
    // In both orders the node adds itself last, so that it does not count as lying over its own
    // children.
    if (GetRegionMode() != kGWRegionNone)
        AddToRegions(opaque, exposure);
}

void TGWNodePart::WindowShown(bool shown)
{
    for (uint32 i = 0; i < fChildren.GetCount(); ++i)
        fChildren[i]->WindowShown(shown);
}

bool TGWNodePart::ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate)
{
    if (!TGWLeafPart::ParentResized(oldParent, newParent, invalidate)) {
        // Containers with a layout of their own lay out again.
        TQRRect bounds;
        GetBounds(bounds);
        // The same rect is passed as old and new, since the node's own bounds have not changed.
        // The method returns true in either case, whatever the base answered.
        LayoutChildren(bounds, bounds, invalidate);
    }
    return true;
}

// Resizes this node after a child and passes the change on to the parent with the bounds before
// and after. The chain ends at the first node without dynamic size, or at the root.
void TGWNodePart::ChildResized(const TQRRect&, const TQRRect&, bool invalidate)
{
    if (!fDynamicSize)
        return;
    TQRRect old;
    GetBoundsToParent(old);
    // Notification is off because the parent is told explicitly below.
    ResizeToChildren(invalidate, false);
    if (TQRCountedPtr<TGWNodePart> parent(GetParent()); parent) {
        TQRRect now;
        GetBoundsToParent(now);
        parent->ChildResized(old, now, invalidate);
    }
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

void TGWNodePart::FindPartAt(const TQRPoint& point, TQRCountedPtr<IGWPart>& out)
{
    // A result found earlier is kept, which lets one pointer be carried through several searches.
    if (out)
        return;
    // Runs in list order and leaves the bounds test to the child. Where children overlap, the
    // earlier one wins, unlike in HitTest. The node itself is tried only after all shown children
    // have declined.
    for (uint32 i = 0; !out && i < fChildren.GetCount(); ++i) {
        TQRCountedPtr<TGWLeafPart> child(fChildren[i]);
        if (!child->IsShownFlag())
            continue;
        TQRPoint local = point;
        child->ParentToLocalPoint(local);
        child->FindPartAt(local, out);
    }
    if (!out)
        TGWLeafPart::FindPartAt(point, out);
}

void TGWNodePart::FindDropTarget(const TQRPoint& point, void* dragValues, TQRCountedPtr<TGWPartRef>& out)
{
    // Unlike FindPartAt, this starts from an empty result. A child's target wins over the node,
    // which offers itself only if it wants command 0.
    out = nullptr;
    for (uint32 i = 0; !out && i < fChildren.GetCount(); ++i) {
        TQRCountedPtr<TGWLeafPart> child(fChildren[i]);
        TQRPoint local;
        if (child->IsShownFlag() && PointInChild(*child.Get(), point, local))
            child->FindDropTarget(local, dragValues, out);
    }
    if (!out && WantsCommand(0))
        CheckDropTarget(point, dragValues, out);
}

// Only descendants can take the hover; the node itself has no answer of its own and returns false.
bool TGWNodePart::DragHover(const TQRPoint& point, const TQRArray<TQRFourCC>& flavorTypes)
{
    for (uint32 i = 0; i < fChildren.GetCount(); ++i) {
        TQRCountedPtr<TGWLeafPart> child(fChildren[i]);
        TQRPoint local;
        if (PointInChild(*child.Get(), point, local) && child->DragHover(local, flavorTypes))
            return true;
    }
    return false;
}

// The children change state before the node's own flag is set.
void TGWNodePart::Activate(bool flag)
{
    for (uint32 i = 0; i < fChildren.GetCount(); ++i) {
        TQRCountedPtr<TGWLeafPart> child(fChildren[i]);
        child->Activate(flag);
    }
    SetActive(flag);
}

bool TGWNodePart::FindCursorPart(const TQRPoint& point, uint32 modifiers, TQRCountedPtr<TGWLeafPart>& out)
{
    for (uint32 i = fChildren.GetCount(); i > 0; --i) {
        TGWLeafPart& child = *fChildren[i - 1].Get();
        TQRPoint local;
        if (PointInChild(child, point, local) && child.FindCursorPart(local, modifiers, out))
            return true;
    }
    // Reached also when a child lies under the point but does not claim the cursor.
    return TGWLeafPart::FindCursorPart(point, modifiers, out);
}

void TGWNodePart::HitTest(int32& result, const TQRPoint& point, uint32 modifiers)
{
    for (uint32 i = fChildren.GetCount(); i > 0; --i) {
        TQRCountedPtr<TGWLeafPart> child(fChildren[i - 1]);
        TQRPoint local;
        if (!PointInChild(*child.Get(), point, local) || !child->IsVisible())
            continue;
        child->HitTest(result, local, modifiers);
        // Bit 0 ends the search. A child that leaves it clear lets the next one below try, and the
        // result goes on with whatever that child put in it.
        if (result & 1)
            return;
    }
    TGWLeafPart::HitTest(result, point, modifiers);
}

bool TGWNodePart::ShowContextMenu(const TQRPoint& point, uint32 modifiers)
{
    for (uint32 i = fChildren.GetCount(); i > 0; --i) {
        TQRCountedPtr<TGWLeafPart> child(fChildren[i - 1]);
        TQRPoint local;
        if (PointInChild(*child.Get(), point, local) && child->IsVisible() && child->ShowContextMenu(local, modifiers))
            return true;
    }
    // The node's own menu comes up only when no visible child under the point has shown one.
    return PopUpContextMenu();
}

void TGWNodePart::DrawClipped(TQRPort& port, const TQRRect& area)
{
    if (!IsVisible())
        return;
    // A plain node without an image draws nothing of its own unless it erases: its children
    // set the port up for themselves.
    if (GetPErB() || !HasNoImage() || typeid(*this) != typeid(TGWNodePart))
        DrawVisibleClipped(port, area);
    if (area.IsEmpty())
        return;
    // The children's visible rects are kept in root coordinates: they meet the area there, so
    // that only the children drawn walk up to find their place.
    TQRPoint origin = {0, 0};
    LocalToRootPoint(origin);
    TQRRect rootArea = area;
    rootArea.OffsetBy(origin);
    for (uint32 i = 0; i < fChildren.GetCount(); ++i) {
        TQRCountedPtr<TGWLeafPart> child(fChildren[i]);
        TQRRect childArea;
        child->GetVisibleRect(childArea);
        if (!childArea.Intersect(rootArea))
            continue;
        // Undoes the shift to root coordinates before going down to the child. With the origin at
        // 100,50 and an area of 0,0 to 40,40, the root area is 100,50 to 140,90. A child visible
        // at 120,60 to 200,100 meets it in 120,60 to 140,90, which is 20,10 to 40,40 in this node.
        childArea.OffsetByNegative(origin);
        child->ParentToLocalRect(childArea);
        // A child with a window of its own is not drawn into this port; its rect is only recorded
        // with the window, if there is one.
        if (child->IsSubWindow()) {
            if (TGWWindow* window = GetWindow())
                window->RecordDrawnPart(*child.Get(), childArea);
        } else {
            child->DrawClipped(port, childArea);
        }
    }
}

bool TGWNodePart::FindClickTarget(const TQRPoint& point, uint32 modifiers, int32 clickValue)
{
    for (uint32 i = fChildren.GetCount(); i > 0; --i) {
        TQRCountedPtr<TGWLeafPart> child(fChildren[i - 1]);
        TQRPoint local;
        if (PointInChild(*child.Get(), point, local) && child->FindClickTarget(local, modifiers, clickValue))
            return true;
    }
    return TGWLeafPart::FindClickTarget(point, modifiers, clickValue);
}

bool TGWNodePart::HasChildren()
{
    return fChildren.GetCount() != 0;
}

bool TGWNodePart::IsContainer()
{
    return true;
}

// One such part anywhere below is enough, as each child that is a node asks its own children in
// turn.
bool TGWNodePart::IsVisibleSubWindow()
{
    for (uint32 i = 0; i < fChildren.GetCount(); ++i)
        if (fChildren[i]->IsVisibleSubWindow())
            return true;
    return TGWLeafPart::IsVisibleSubWindow();
}

void TGWNodePart::SetSourceResourceFile(int32 index)
{
    TGWLeafPart::SetSourceResourceFile(index);
    for (uint32 i = 0; i < fChildren.GetCount(); ++i)
        fChildren[i]->SetSourceResourceFile(index);
}

void TGWNodePart::FinishLoading()
{
    for (uint32 i = 0; i < fChildren.GetCount(); ++i) {
        TQRCountedPtr<TGWLeafPart> child(fChildren[i]);
        child->FinishLoading();
    }
}

void TGWNodePart::SwapBounds()
{
    // The node's own setting gates the whole subtree: without it the children are not asked,
    // whatever their settings.
    if (!GetPartInfo().swapOrientation)
        return;
    TGWLeafPart::SwapBounds();
    for (uint32 i = 0; i < fChildren.GetCount(); ++i)
        fChildren[i]->SwapBounds();
}

// ---- IGWPart -----------------------------------------------------------------------------------

int32 TGWNodePart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    return TGWLeafPart::TakeClick(point, modifiers);
}

void TGWNodePart::GetChildrenBounds(TQRRect& out)
{
    out = kQRZeroRect;
    bool any = false;
    for (uint32 i = 0; i < fChildren.GetCount(); ++i) {
        TQRRect bounds;
        fChildren[i]->GetBoundsToParent(bounds);
        // Inverted rects are left out; an empty rect that is not inverted still counts.
        if (bounds.right < bounds.left || bounds.bottom < bounds.top)
            continue;
        if (any)
            out.Union(bounds);
        else
            out = bounds;
        // The first rect is copied rather than united with the zero rect, which could pull in the
        // origin: a lone child at 10,10 to 20,20 gives just that rect.
        any = true;
    }
}

void TGWNodePart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    SetBoundsAndLayout(bounds, invalidate, notify);
}

void TGWNodePart::SetBoundsAndLayout(const TQRRect& bounds, bool invalidate, bool notify)
{
    TQRRect old;
    // Has to be read before the base call replaces the bounds.
    GetBoundsToParent(old);
    TGWLeafPart::SetBounds(bounds, invalidate, notify);
    // Without notify only the node's own bounds change and the children are not laid out.
    if (!notify)
        return;
    TQRRect now = bounds;
    // Both rects are converted after the change, so they share the new local coordinates and the
    // children can compare them directly.
    ParentToLocalRect(old);
    ParentToLocalRect(now);
    LayoutChildren(old, now, invalidate);
}

void TGWNodePart::SetShown(bool shown, bool withChildren)
{
    TGWLeafPart::SetShown(shown, withChildren);
    // Without the flag the children keep their own shown state.
    if (!withChildren)
        return;
    for (uint32 i = 0; i < fChildren.GetCount(); ++i) {
        TQRCountedPtr<TGWLeafPart> child(fChildren[i]);
        child->SetShown(shown, withChildren);
    }
}

void TGWNodePart::Detach()
{
    // Children hold their parent, so detaching them can drop the last reference to this node
    // before the base call is made.
    TQRCountedPtr<TGWNodePart> self(this);
    for (uint32 i = 0; i < fChildren.GetCount(); ++i) {
        TQRCountedPtr<TGWLeafPart> child(fChildren[i]);
        child->Detach();
    }
    TGWLeafPart::Detach();
}

void TGWNodePart::BroadcastToChildren(int32 type, IGWHandler* sender, void* data)
{
    // The node hears the message before its children do.
    TGWLeafPart::BroadcastToChildren(type, sender, data);
    for (uint32 i = 0; i < fChildren.GetCount(); ++i) {
        TQRCountedPtr<TGWLeafPart> child(fChildren[i]);
        child->BroadcastToChildren(type, sender, data);
    }
}

// ---- The part stream ---------------------------------------------------------------------------

void TGWNodePart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagDynamicSize:
        fDynamicSize = TokenReadBoolean(stream);
        TokenCheckValue(stream);
        return;
    case kTagChild:
        ReadChildField(stream);
        fChildrenRead = true;
        return;
    case kTagChildrenRead:
        // The value is read only to move past it; the presence of the tag is what counts.
        TokenReadBoolean(stream);
        TokenCheckValue(stream);
        fChildrenRead = true;
        return;
    default: TGWImagePart::ReadTag(tag, stream); return;
    }
}

void TGWNodePart::ReadChildField(TQRStream& stream)
{
    // One level of nesting, like any block, so that a hostile tree cannot exhaust the stack.
    TQRTokenReadScope scope;
    TokenExpectBlockStart(stream);
    TQRCountedPtr<TGWLeafPart> child;
    TGWPartRegistry::ReadPart(stream, child);
    // AddChild takes its own reference, so the local pointer may go. A part that could not be made
    // is skipped and the block end is still checked.
    if (child)
        AddChild(child.Get());
    TokenExpectBlockEnd(stream);
}

void TGWNodePart::WriteBody(TQRStream& stream)
{
    TGWImagePart::WriteBody(stream);
    // The flag goes before the children, so on reading it is already set when AddChild resizes the
    // node.
    TokenWriteBoolean(stream, kTagDynamicSize, fDynamicSize);
    WriteChildren(stream);
}

void TGWNodePart::AfterRead(TQRStream& stream)
{
    // The older form is tried only for format version 0, and only if no child field or closing
    // flag was met.
    if (fChildrenRead || GetFormatVersion() != 0)
        return;
    try {
        ReadOlderChildren(stream);
    } catch (const TQRException&) {
        // Detached first: a child's own children hold it.
        for (uint32 i = 0; i < fChildren.GetCount(); ++i)
            fChildren[i]->Detach();
        fChildren.Clear();
        throw;
    }
}

// Reads one child block that holds a count followed by the parts in sequence, without a block
// around each as in the newer form.
void TGWNodePart::ReadOlderChildren(TQRStream& stream)
{
    TQRTokenBuffer token;
    ReadTokenOrThrow(stream, token, 347);
    if (TokenTag(token) != kTagChild)
        QRThrow(kQRErrIO, kSource, __LINE__);
    TQRTokenReadScope scope;
    TokenExpectBlockStart(stream);
    ReadTokenOrThrow(stream, token, 353);
    if (TokenTag(token) != kTagChildCount)
        return;
    int32 count = TokenReadLong(stream);
    TokenCheckValue(stream);
    // A count of zero or less reads no parts.
    for (int32 i = 0; i < count; ++i) {
        TQRCountedPtr<TGWLeafPart> child;
        TGWPartRegistry::ReadPart(stream, child);
        if (child)
            AddChild(child.Get());
    }
    TokenExpectBlockEnd(stream);
}

// ---- Copies ------------------------------------------------------------------------------------

std::unique_ptr<TQRPtrArray<TGWLeafPart>> ClonePartArray(const TQRPtrArray<TGWLeafPart>& parts)
{
    // Copies each part by writing it to memory and reading it back, so a copy holds just what the
    // part stream carries.
    std::unique_ptr<TQRPtrArray<TGWLeafPart>> copies(new (std::nothrow) TQRPtrArray<TGWLeafPart>);
    if (!copies)
        QRThrow(kQRErrInternal, kSource, 1387);
    copies->SetGrowth(kChildGrowth);
    for (uint32 i = 0; i < parts.GetCount(); ++i) {
        TQRMemoryStream stream;
        TokenSetDefaultState(stream);
        TGWPartRegistry::WritePart(stream, *parts[i].Get());
        int32 written = stream.GetPosition();
        // A part that wrote nothing, or one that reads back as null, is left out. The copies can
        // thus be fewer than the originals, and indexes need not match.
        if (written == 0)
            continue;
        // Declared after the stream whose buffer it reads, so it is destroyed first.
        TQRMemoryStream reader;
        reader.InitOnBuffer(stream.GetData(), written, kQRStreamRead);
        TQRCountedPtr<TGWLeafPart> copy;
        TGWPartRegistry::ReadPart(reader, copy);
        if (copy && !copies->Append(copy))
            QRThrow(kQRErrInternal, kSource, 1387);
    }
    return copies;
}
