#include "GWHierarchicalListPart.h"

#include "GWFeedbackPort.h"
#include "GWFrameworkServices.h"
#include "GWMessages.h"
#include "QRException.h"
#include "QRPlatformEvent.h"
#include "QRPort.h"
#include "QRRunLoop.h"
#include "QRStream.h"
#include "QRToken.h"

#include <algorithm>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWHierarchicalListPart";

constexpr TQRFourCC kTagColumnCount = 'NClm';
constexpr TQRFourCC kTagColumnStarts = 'CSrt';
constexpr TQRFourCC kTagDrawLines = 'DrwL';
constexpr TQRFourCC kTagDragFlavor = 'DrgF';
constexpr TQRFourCC kTagSelfDrop = 'SlfD';

constexpr int32 kRow = kGWHierarchicalRowHeight;
constexpr int32 kDefaultColumnStart = 25;
// Left of this, plus the indent of the node's depth, a point lies in the indent.
constexpr int32 kIndentZone = 25;
// The icon stands this far right at every depth.
constexpr int32 kIconLeft = 3;
// The selection's highlight leaves this much of the row above and below the text.
constexpr int32 kHiliteInset = 2;
// A press that moves farther than this starts a drag.
constexpr TQRPoint kDragTolerance = {3, 3};
// Text in a column: left, cut at the end; its rectangle erased, the line centred.
constexpr int32 kTextAlign = kQRAlignLeft | kQRTruncateEnd;
constexpr int32 kTextFlags = kQRTextErase | kQRTextCenteredLine;
// The insertion line lies this far below the top of the row under the point.
constexpr int32 kInsertionLineOffset = 21;

using TNode = TGWHierarchicalListNode;

// Growth of an array: false, with the array as it was, when memory runs out.
template <class F>
bool Grows(F&& grow) noexcept
{
    try {
        return grow();
    } catch (const TQRException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

uint32 IndexInParent(const TNode& node) noexcept
{
    const auto& siblings = node.parent->children;
    for (uint32 i = 0; i < siblings.GetCount(); ++i)
        if (siblings[i].get() == &node)
            return i;
    return siblings.GetCount();
}

// The new state for the node and, with the whole subtree, every descendant that has children.
void SetExpandedState(TNode& node, bool expanded, bool subtree)
{
    node.expanded = expanded;
    if (!subtree)
        return;
    std::vector<TNode*> pending = {&node};
    while (!pending.empty()) {
        TNode* next = pending.back();
        pending.pop_back();
        for (uint32 i = 0; i < next->children.GetCount(); ++i) {
            TNode* child = next->children[i].get();
            if (child->children.GetCount() > 0) {
                child->expanded = expanded;
                pending.push_back(child);
            }
        }
    }
}

void DrawAtOnce(TGWLeafPart& part)
{
    part.InvalidateRectUpward(kQRInvertedRect);
}

} // namespace

// ---- Nodes -------------------------------------------------------------------------------------

int32 TGWHierarchicalListNode::GetDepth() const noexcept
{
    int32 depth = 0;
    for (const TGWHierarchicalListNode* up = parent; up; up = up->parent)
        ++depth;
    return depth;
}

bool TGWHierarchicalListNode::IsWithin(const TGWHierarchicalListNode& ancestor) const noexcept
{
    for (const TGWHierarchicalListNode* up = this; up; up = up->parent)
        if (up == &ancestor)
            return true;
    return false;
}

// ---- The list ----------------------------------------------------------------------------------

TGWHierarchicalListPart::TGWHierarchicalListPart()
{
    fSelection.SetGrowth(16);
    fColumnStarts.SetGrowth(4);
    fColumnStarts.Append(kDefaultColumnStart);
    fImages.collapsed.SetImage(kGWHierarchicalCollapsedImage);
    fImages.collapsedPressed.SetImage(kGWHierarchicalCollapsedPressedImage);
    fImages.expanded.SetImage(kGWHierarchicalExpandedImage);
    fImages.expandedPressed.SetImage(kGWHierarchicalExpandedPressedImage);
}

TGWHierarchicalListPart::~TGWHierarchicalListPart() = default;

void TGWHierarchicalListPart::Create(TQRCountedPtr<TGWHierarchicalListPart>& out)
{
    TGWHierarchicalListPart* part = new (std::nothrow) TGWHierarchicalListPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWHierarchicalListPart::GetClassName() const
{
    return kGWHierarchicalListPartClassName;
}

TQRImageRef& TGWHierarchicalListPart::IconImage(const TNode& node, bool pressed)
{
    struct TChoice {
        TQRImageRef* ref;
        int16 id;
    };
    TGWDisclosureImages& images = *node.images;
    const TChoice choice = node.expanded ? (pressed ? TChoice{&images.expandedPressed, kGWHierarchicalExpandedPressedImage}
                                                    : TChoice{&images.expanded, kGWHierarchicalExpandedImage})
                                         : (pressed ? TChoice{&images.collapsedPressed, kGWHierarchicalCollapsedPressedImage}
                                                    : TChoice{&images.collapsed, kGWHierarchicalCollapsedImage});
    // An image that could not load when the list was made is tried again.
    if (!choice.ref->GetImage())
        choice.ref->SetImage(choice.id);
    return *choice.ref;
}

// ---- Building the tree -------------------------------------------------------------------------

std::unique_ptr<TNode> TGWHierarchicalListPart::MakeNode(const std::vector<TQRString255>& texts)
{
    auto node = std::make_unique<TNode>();
    node->children.SetGrowth(8);
    node->texts = texts;
    node->columnStarts = &fColumnStarts;
    node->images = &fImages;
    return node;
}

std::vector<TNode*> TGWHierarchicalListPart::SelectedNodes() const
{
    std::vector<TNode*> nodes;
    nodes.reserve(fSelection.GetCount());
    for (uint32 i = 0; i < fSelection.GetCount(); ++i)
        if (TNode* node = Find(fSelection[i]))
            nodes.push_back(node);
    return nodes;
}

void TGWHierarchicalListPart::Renumber(const std::vector<TNode*>& selected)
{
    fByID.clear();
    if (fRoot) {
        std::vector<TNode*> pending = {fRoot.get()};
        while (!pending.empty()) {
            TNode* node = pending.back();
            pending.pop_back();
            node->id = int32(fByID.size());
            fByID.push_back(node);
            for (uint32 i = node->children.GetCount(); i-- > 0;)
                pending.push_back(node->children[i].get());
        }
    }
    // The selection keeps its nodes in their order under their new ids; a node whose id cannot
    // be kept is no longer selected.
    fSelection.SetCount(0);
    for (TNode* node : selected)
        if (!fSelection.Append(node->id))
            node->selected = false;
    fRowsStale = true;
}

void TGWHierarchicalListPart::TreeChanged(const std::vector<TNode*>& selected)
{
    Renumber(selected);
    FitHeight();
    Invalidate();
}

int32 TGWHierarchicalListPart::SetRoot(const std::vector<TQRString255>& texts)
{
    std::unique_ptr<TNode> root;
    try {
        root = MakeNode(texts);
    } catch (const TQRException&) {
        return -1;
    }
    fPressed = nullptr;
    fRoot = std::move(root);
    TreeChanged({});
    return 0;
}

int32 TGWHierarchicalListPart::AppendNode(int32 parent, const std::vector<TQRString255>& texts)
{
    const TNode* node = GetNode(parent);
    return node ? InsertNode(parent, int32(node->children.GetCount()), texts) : -1;
}

int32 TGWHierarchicalListPart::InsertNode(int32 parent, int32 index, const std::vector<TQRString255>& texts)
{
    TNode* into = Find(parent);
    if (!into || index < 0 || uint32(index) > into->children.GetCount())
        return -1;
    const std::vector<TNode*> selected = SelectedNodes();
    std::unique_ptr<TNode> node;
    try {
        node = MakeNode(texts);
        fByID.reserve(fByID.size() + 1);
    } catch (const TQRException&) {
        return -1;
    }
    TNode* made = node.get();
    made->parent = into;
    if (!Grows([&] { return into->children.InsertAt(uint32(index), std::move(node)); }))
        return -1;
    TreeChanged(selected);
    return made->id;
}

bool TGWHierarchicalListPart::RemoveNode(int32 id)
{
    TNode* node = Find(id);
    if (!node)
        return false;
    std::vector<TNode*> selected = SelectedNodes();
    std::erase_if(selected, [node](TNode* s) { return s->IsWithin(*node); });
    if (fPressed && fPressed->IsWithin(*node))
        fPressed = nullptr;
    if (node == fRoot.get())
        fRoot.reset();
    else
        node->parent->children.RemoveRange(IndexInParent(*node), 1);
    TreeChanged(selected);
    return true;
}

bool TGWHierarchicalListPart::SetExpanded(int32 id, bool expanded)
{
    TNode* node = Find(id);
    if (!node)
        return false;
    if (node->expanded != expanded) {
        node->expanded = expanded;
        fRowsStale = true;
        FitHeight();
        Invalidate();
    }
    return true;
}

bool TGWHierarchicalListPart::SetExpandable(int32 id, bool expandable)
{
    TNode* node = Find(id);
    if (!node)
        return false;
    if (node->expandable != expandable) {
        node->expandable = expandable;
        InvalidateNodeRow(*node);
    }
    return true;
}

TNode* TGWHierarchicalListPart::Find(int32 id) const noexcept
{
    return id >= 0 && size_t(id) < fByID.size() ? fByID[size_t(id)] : nullptr;
}

const TNode* TGWHierarchicalListPart::GetNode(int32 id) const noexcept
{
    return Find(id);
}

// ---- Layout ------------------------------------------------------------------------------------

void TGWHierarchicalListPart::BuildRows()
{
    if (!fRowsStale)
        return;
    fRows.clear();
    fRowOfID.assign(fByID.size(), -1);
    if (fRoot) {
        std::vector<TNode*> pending = {fRoot.get()};
        while (!pending.empty()) {
            TNode* node = pending.back();
            pending.pop_back();
            fRowOfID[size_t(node->id)] = int32(fRows.size());
            fRows.push_back(node);
            if (node->expanded)
                for (uint32 i = node->children.GetCount(); i-- > 0;)
                    pending.push_back(node->children[i].get());
        }
    }
    fRowsStale = false;
}

int32 TGWHierarchicalListPart::GetRowCount()
{
    BuildRows();
    return int32(fRows.size());
}

int32 TGWHierarchicalListPart::RowOf(const TNode& node)
{
    BuildRows();
    return node.id >= 0 && size_t(node.id) < fRowOfID.size() ? fRowOfID[size_t(node.id)] : -1;
}

TNode* TGWHierarchicalListPart::NodeAtRow(int32 row)
{
    BuildRows();
    return row >= 0 && size_t(row) < fRows.size() ? fRows[size_t(row)] : nullptr;
}

void TGWHierarchicalListPart::FitHeight()
{
    TQRPoint size;
    GetSize(size);
    const int32 wanted = kRow * GetRowCount();
    if (size.y != wanted)
        SetSize({size.x, wanted}, true, true);
}

void TGWHierarchicalListPart::GetColumnRect(const TNode& node, int32 column, int32 row, TQRRect& out)
{
    TQRPoint size;
    GetSize(size);
    const TQRArray<int32>& starts = *node.columnStarts;
    const uint32 next = uint32(column) + 1;
    const int32 left = starts[uint32(column)] + (column == 0 ? kGWHierarchicalIndent * node.GetDepth() : 0);
    // A column ends where the next one starts when the node has a text for it.
    const int32 right = next < node.texts.size() && next < starts.GetCount() ? starts[next] : size.x;
    out = {left, row * kRow, right, row * kRow + kRow};
}

void TGWHierarchicalListPart::GetIconRect(const TNode& node, int32 row, TQRRect& out)
{
    out = kQRZeroRect;
    if (!node.HasIcon())
        return;
    IconImage(node, false).GetBounds(out);
    out.Offset(kIconLeft, row * kRow - out.Height() / 2 + kRow / 2);
}

TGWNodeHit TGWHierarchicalListPart::FindNodeAt(const TQRPoint& point)
{
    TGWNodeHit hit;
    // A point on the line between two rows belongs to neither.
    if (point.y <= 0 || point.y % kRow == 0)
        return hit;
    TNode* node = NodeAtRow(point.y / kRow);
    if (!node)
        return hit;
    hit.node = node;
    hit.row = point.y / kRow;
    TQRRect icon;
    GetIconRect(*node, hit.row, icon);
    const int32 indent = kGWHierarchicalIndent * node->GetDepth() + kIndentZone;
    if (node->HasIcon() && icon.Contains(point)) {
        hit.part = kGWNodeIcon;
    } else if (point.x <= indent) {
        hit.part = kGWNodeIndent;
        hit.number = (indent - point.x) / kGWHierarchicalIndent;
    } else {
        const uint32 columns =
            std::min({uint32(node->texts.size()), uint32(node->textWidths.size()), fColumnStarts.GetCount()});
        for (uint32 i = 0; i < columns; ++i) {
            TQRRect column;
            GetColumnRect(*node, int32(i), hit.row, column);
            if (point.x > column.left && point.x < column.left + node->textWidths[i]) {
                hit.part = kGWNodeText;
                hit.number = int32(i);
                break;
            }
        }
    }
    return hit;
}

void TGWHierarchicalListPart::InvalidateNodeRow(TNode& node)
{
    const int32 row = RowOf(node);
    if (row < 0)
        return;
    TQRPoint size;
    GetSize(size);
    InvalidateRect({0, row * kRow, size.x, row * kRow + kRow});
}

// ---- Drawing -----------------------------------------------------------------------------------

void TGWHierarchicalListPart::DrawNode(TQRPort& port, TNode& node, int32 row)
{
    {
        TQRPortState state(port);
        TQRFontSpec font;
        port.GetFont(font);
        const uint32 columns = std::min(uint32(node.texts.size()), fColumnStarts.GetCount());
        // Widths that cannot be kept are not measured: the texts still draw, and take no hits.
        const bool measured = node.textWidths.size() >= columns || Grows([&] {
            node.textWidths.resize(node.texts.size());
            return true;
        });
        for (uint32 i = 0; i < columns; ++i) {
            TQRRect column;
            GetColumnRect(node, int32(i), row, column);
            if (measured)
                node.textWidths[i] = port.TextWidthWithFont(node.texts[i], font);
            port.DrawText(column, node.texts[i], kTextAlign, kTextFlags);
        }
        if (node.selected && columns > 0 && measured) {
            TQRRect column;
            GetColumnRect(node, 0, row, column);
            port.HiliteRect({column.left, column.top + kHiliteInset, column.left + node.textWidths[0],
                             column.bottom - kHiliteInset});
        }
    }
    if (node.HasIcon()) {
        TQRRect icon;
        GetIconRect(node, row, icon);
        IconImage(node, fPressed == &node).Draw(port, icon, nullptr);
    }
}

void TGWHierarchicalListPart::Draw(TQRPort& port, const TQRRect& area)
{
    // Only the rows that meet the area are looked at: nothing else is measured or drawn.
    const int32 first = std::max(area.top, 0) / kRow;
    const int32 last = std::min(GetRowCount(), area.bottom <= 0 ? 0 : (area.bottom + kRow - 1) / kRow);
    for (int32 row = first; row < last; ++row)
        DrawNode(port, *fRows[size_t(row)], row);
    if (!fDrawLines)
        return;
    TQRPoint size;
    GetSize(size);
    TQRPenState pen(port);
    port.PenNormal();
    for (uint32 i = 1; i < fColumnStarts.GetCount(); ++i) {
        const int32 x = fColumnStarts[i] - 2;
        port.DrawLine(x, 0, x, size.y);
    }
}

void TGWHierarchicalListPart::SetDrawLines(bool on)
{
    fDrawLines = on;
    Invalidate();
}

void TGWHierarchicalListPart::SetColumns(const TQRArray<int32>& starts)
{
    TQRArray<int32> kept;
    const uint32 n = std::min<uint32>(starts.GetCount(), kGWHierarchicalMaxColumns);
    if (!Grows([&] { return kept.SetCount(std::max<uint32>(n, 1)); }))
        return;
    kept[0] = kDefaultColumnStart;
    for (uint32 i = 0; i < n; ++i)
        kept[i] = starts[i];
    if (fColumnStarts.Assign(kept))
        Invalidate();
}

// ---- Selection ---------------------------------------------------------------------------------

void TGWHierarchicalListPart::Toggle(TNode& node)
{
    if (node.selected) {
        for (uint32 i = 0; i < fSelection.GetCount(); ++i)
            if (fSelection[i] == node.id) {
                fSelection.RemoveRange(i, 1);
                break;
            }
        node.selected = false;
    } else if (fSelection.Append(node.id)) {
        node.selected = true;
    }
    InvalidateNodeRow(node);
}

void TGWHierarchicalListPart::DeselectAll()
{
    for (uint32 i = 0; i < fSelection.GetCount(); ++i)
        if (TNode* node = Find(fSelection[i])) {
            node->selected = false;
            InvalidateNodeRow(*node);
        }
    fSelection.SetCount(0);
}

void TGWHierarchicalListPart::ShiftSelect(TNode& node)
{
    const int32 anchor = fSelection[fSelection.GetCount() - 1];
    if (node.id == anchor) {
        Toggle(node);
        return;
    }
    // Hidden nodes between the two are toggled as well.
    for (int32 id = std::min(anchor, node.id); id <= std::max(anchor, node.id); ++id)
        if (id != anchor)
            Toggle(*fByID[size_t(id)]);
    // The anchor stays the last selected, so that the next Shift click spans from it again.
    for (uint32 i = 0; i + 1 < fSelection.GetCount(); ++i)
        if (fSelection[i] == anchor) {
            fSelection.RemoveRange(i, 1);
            fSelection.Append(anchor);
            break;
        }
}

bool TGWHierarchicalListPart::SelectNode(TNode& node, bool shift, bool command)
{
    if (command) {
        Toggle(node);
        return true;
    }
    // Without an anchor a Shift click is a plain one.
    if (shift && fSelection.GetCount() > 0) {
        ShiftSelect(node);
        return true;
    }
    if (node.selected)
        return false;
    DeselectAll();
    Toggle(node);
    return true;
}

// ---- Clicks ------------------------------------------------------------------------------------

void TGWHierarchicalListPart::SendMessage(int32 type, void* data, bool upward)
{
    if (upward)
        HandleOrPass(type, this, data);
    Broadcast(type, this, data);
}

int32 TGWHierarchicalListPart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    const TGWNodeHit hit = FindNodeAt(point);
    if (!hit.node)
        return kGWClickNotTaken;
    TQRCountedPtr<TGWHierarchicalListPart> keep(this);
    const bool shift = (modifiers & (1u << kQRModifierShift)) != 0;
    const bool command = (modifiers & (1u << kQRModifierControl)) != 0;
    if (hit.part == kGWNodeIcon) {
        TrackIcon(*hit.node, command);
    } else if (hit.part == kGWNodeText) {
        const int32 id = hit.node->id;
        const bool changed = SelectNode(*hit.node, shift, command);
        DrawAtOnce(*this);
        if (changed)
            NotifyActivated();
        if (GWClickCount(modifiers) == 2 && !shift && !command) {
            TGWHierarchicalDoubleClick message = {keep, id};
            SendMessage(kGWMsgHierarchicalDoubleClick, &message, true);
        } else {
            TrackDrag(point, hit.row);
        }
    }
    return kGWClickTaken;
}

void TGWHierarchicalListPart::ShowIcon(TNode& node, bool pressed)
{
    fPressed = pressed ? &node : nullptr;
    InvalidateNodeRow(node);
    DrawAtOnce(*this);
}

void TGWHierarchicalListPart::TrackIcon(TNode& node, bool command)
{
    TQRPortPtr port;
    CopyPlatformPort(port);
    if (!port) {
        SetExpandedState(node, !node.expanded, command);
        fRowsStale = true;
        FitHeight();
        return;
    }
    TQRRect icon;
    GetIconRect(node, RowOf(node), icon);
    bool inside = true;
    ShowIcon(node, true);
    while (QRMouseButtonDown()) {
        TQRPoint mouse;
        QRGetMousePosition(mouse);
        ScreenToLocalPoint(mouse);
        if (icon.Contains(mouse) != inside) {
            inside = !inside;
            ShowIcon(node, inside);
        }
    }
    if (!inside)
        return;
    SetExpandedState(node, !node.expanded, command);
    fRowsStale = true;
    FitHeight();
    Invalidate();
    // The new state's pressed look, then the normal one at the next update.
    ShowIcon(node, true);
    fPressed = nullptr;
    InvalidateNodeRow(node);
}

void TGWHierarchicalListPart::TrackDrag(const TQRPoint& point, int32 row)
{
    TQRPoint start = point;
    LocalToScreenPoint(start);
    TQRPoint position = start;
    if (!QRWaitMouseMoved(&position, nullptr, 0, &kDragTolerance))
        return;
    // Nothing to drag, or nowhere for the item to float.
    if (fSelection.GetCount() == 0 || !GWFrameworkServices().HasLayerWindow())
        return;
    TQRCountedPtr<TGWHierarchicalListDragItem> item;
    item.Adopt(new TGWHierarchicalListDragItem(this, fSelection, fDragFlavor));
    DeselectAll();
    TQRPoint size;
    GetSize(size);
    TQRRect rowRect = {0, row * kRow, size.x, row * kRow + kRow};
    LocalToScreenRect(rowRect);
    const TQRRect zone = {start.x - kDragTolerance.x, start.y - kDragTolerance.y, start.x + kDragTolerance.x + 1,
                          start.y + kDragTolerance.y + 1};
    PostCommand(std::make_unique<TGWDragTracker>(item.Get(), start, rowRect, zone, false));
}

bool TGWHierarchicalListPart::HandleKeyDown(TQREvent&)
{
    return false;
}

// ---- Dropping ----------------------------------------------------------------------------------

void TGWHierarchicalListPart::CheckDropTarget(const TQRPoint& point, void* dragValues, TQRCountedPtr<TGWPartRef>& out)
{
    auto* values = static_cast<TGWDragValues*>(dragValues);
    if (!values || !values->item)
        return;
    TQRArray<TQRFourCC> flavors;
    flavors.SetGrowth(4);
    values->item->GetFlavors(flavors);
    bool offered = false;
    for (uint32 i = 0; i < flavors.GetCount(); ++i)
        offered = offered || flavors[i] == fDragFlavor;
    if (!offered)
        return;
    const TGWNodeHit hit = FindNodeAt(point);
    TNode* target = hit.node;
    bool into = false;
    if (target && hit.part == kGWNodeText)
        into = target->expandable;
    for (int32 up = hit.part == kGWNodeIndent ? hit.number : 0; target && up > 0 && target->parent; --up)
        target = target->parent;
    TQRPoint size;
    GetSize(size);
    TQRRect highlight = kQRZeroRect;
    int32 lineY = -1;
    if (target) {
        // Into the target its row, else the row of its parent, else the first row.
        const int32 row = into ? RowOf(*target) : target->parent ? RowOf(*target->parent) : -1;
        highlight = {0, std::max(row, 0) * kRow, size.x, std::max(row, 0) * kRow + kRow};
        lineY = hit.row * kRow + kInsertionLineOffset;
    }
    values->flavor = fDragFlavor;
    out.Adopt(new TGWHierarchicalListDropTarget(this, target ? target->id : -1, into, highlight, lineY));
}

void TGWHierarchicalListPart::MoveNodes(const TQRArray<int32>& ids, int32 target, bool into)
{
    const TNode* to = GetNode(target);
    if (!to)
        return;
    for (uint32 i = 0; i < ids.GetCount(); ++i)
        if (const TNode* dragged = GetNode(ids[i]); dragged && to->IsWithin(*dragged))
            return;
    TQRCountedPtr<TGWHierarchicalListPart> keep(this);
    DeselectAll();
    TGWHierarchicalDrop drop = {keep, &ids, target, into};
    SendMessage(kGWMsgHierarchicalDrop, &drop, false);
    if (!fSelfDrop)
        return;
    // A listener may have changed the tree: everything is looked up again.
    TNode* destination = Find(target);
    if (!destination || (!into && !destination->parent))
        return;
    // Every dragged node is found by its id before any is taken out; one whose ancestor is
    // dragged too moves inside that ancestor's subtree.
    std::vector<TNode*> moving;
    for (uint32 i = 0; i < ids.GetCount(); ++i) {
        TNode* node = Find(ids[i]);
        if (node && node != fRoot.get() && !destination->IsWithin(*node) &&
            std::find(moving.begin(), moving.end(), node) == moving.end())
            moving.push_back(node);
    }
    std::erase_if(moving, [&](TNode* node) {
        return std::any_of(moving.begin(), moving.end(),
                           [node](TNode* other) { return other != node && node->IsWithin(*other); });
    });
    if (moving.empty())
        return;
    TNode* parent = into ? destination : destination->parent;
    // The room is made first, so that no node is lost once it has been taken out.
    const uint32 room = parent->children.GetCount() + uint32(moving.size());
    if (!Grows([&] { return parent->children.GetCapacity() >= room || parent->children.SetCapacity(room); }))
        return;
    std::vector<std::unique_ptr<TNode>> taken;
    taken.reserve(moving.size());
    for (TNode* node : moving) {
        auto& siblings = node->parent->children;
        const uint32 at = IndexInParent(*node);
        taken.push_back(std::move(siblings[at]));
        siblings.RemoveRange(at, 1);
    }
    uint32 at = into ? 0 : IndexInParent(*destination) + 1;
    for (auto& node : taken) {
        node->parent = parent;
        parent->children.InsertAt(at++, std::move(node));
    }
    // The moved nodes are selected again, in the order of the ids.
    for (TNode* node : moving)
        node->selected = true;
    TreeChanged(moving);
}

// ---- Stream ------------------------------------------------------------------------------------

void TGWHierarchicalListPart::ReadStarts(TQRStream& stream)
{
    // The values the list holds, as many as there are: a count read before says nothing about
    // them. Values past the greatest column count are read and dropped.
    TQRArray<int32> starts;
    starts.SetGrowth(16);
    for (;;) {
        int32 value = 0;
        stream.Read(value);
        TokenCheckValue(stream);
        if (starts.GetCount() < uint32(kGWHierarchicalMaxColumns) && !starts.Append(value))
            QRThrow(kQRErrNoMemory, kSource, __LINE__);
        char c = 0;
        if (!stream.ReadChar(c))
            break;
        if (c != ',') {
            stream.UnreadChar(c);
            break;
        }
    }
    if (!fColumnStarts.Assign(starts))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    fStartsRead = true;
}

void TGWHierarchicalListPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagColumnCount: {
        const int32 count = std::clamp(TokenReadLong(stream), 1, kGWHierarchicalMaxColumns);
        TokenCheckValue(stream);
        if (fStartsRead)
            return;
        const uint32 had = fColumnStarts.GetCount();
        if (!fColumnStarts.SetCount(uint32(count)))
            QRThrow(kQRErrNoMemory, kSource, __LINE__);
        for (uint32 i = had; i < uint32(count); ++i)
            fColumnStarts[i] = 0;
        return;
    }
    case kTagColumnStarts: ReadStarts(stream); return;
    case kTagDrawLines: fDrawLines = TokenReadBoolean(stream); break;
    case kTagDragFlavor:
        fDragFlavor = TokenReadTag(stream);
        // The list writes it back: one that could not be written is bad input.
        if (!GWTagWritesBack(fDragFlavor))
            QRThrow(kQRErrIO, kSource, __LINE__);
        return;
    case kTagSelfDrop: fSelfDrop = TokenReadBoolean(stream); break;
    default: TGWLeafPart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWHierarchicalListPart::WriteBody(TQRStream& stream)
{
    TGWLeafPart::WriteBody(stream);
    const int32 count = int32(fColumnStarts.GetCount());
    TokenWriteLong(stream, kTagColumnCount, count);
    TokenWriteLongArray(stream, kTagColumnStarts, count, fColumnStarts.GetStorage());
    TokenWriteBoolean(stream, kTagDrawLines, fDrawLines);
    TokenWriteTagValue(stream, kTagDragFlavor, fDragFlavor);
    TokenWriteBoolean(stream, kTagSelfDrop, fSelfDrop);
}

// ---- The drag item -----------------------------------------------------------------------------

TGWHierarchicalListDragItem::TGWHierarchicalListDragItem(TGWHierarchicalListPart* list, const TQRArray<int32>& ids,
                                                         TQRFourCC flavor)
    : fList(list), fFlavor(flavor)
{
    if (!fIDs.Assign(ids) || !AddFlavor(flavor))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
}

TGWHierarchicalListDragItem::~TGWHierarchicalListDragItem() = default;

int32 TGWHierarchicalListDragItem::GetFlavorData(TQRFourCC flavor, bool move, void** out)
{
    if (flavor == fFlavor) {
        *out = &fIDs;
        return kGWFlavorFound;
    }
    return TGWDelegatingNodePart::GetFlavorData(flavor, move, out);
}

void TGWHierarchicalListDragItem::GetSource(TQRCountedPtr<IGWPart>& out)
{
    out = static_cast<IGWPart*>(fList.Get());
}

// ---- The drop target ---------------------------------------------------------------------------

TGWHierarchicalListDropTarget::TGWHierarchicalListDropTarget(TGWHierarchicalListPart* list, int32 target, bool into,
                                                             const TQRRect& highlight, int32 lineY)
    : TGWDropTarget(list), fTarget(target), fInto(into), fHighlight(highlight), fLineY(lineY)
{
}

void TGWHierarchicalListDropTarget::DrawFeedback()
{
    IGWPart* part = GetPart();
    if (!part)
        return;
    TGWLeafPart& list = *part->GetLeafPart();
    TGWFeedbackPort port(list);
    if (!port.Get())
        return;
    if (!fHighlight.IsEmpty())
        port.Get()->FrameRect(fHighlight);
    if (fLineY >= 0)
        port.Get()->DrawLine(fHighlight.left, fLineY, fHighlight.right, fLineY);
    port.Get()->Flush(false);
}

void TGWHierarchicalListDropTarget::Highlight(bool on)
{
    if (on == fShown)
        return;
    fShown = on;
    DrawFeedback();
    if (on)
        return;
    // The floating item's redraws may have covered part of what was inverted: the list draws
    // that area again, so that nothing of the feedback stays behind.
    IGWPart* part = GetPart();
    if (!part)
        return;
    TGWLeafPart& list = *part->GetLeafPart();
    TQRRect area = fHighlight;
    if (fLineY >= 0)
        area.Union({fHighlight.left, fLineY - 1, fHighlight.right, fLineY + 2});
    list.InvalidateRect(area);
    DrawAtOnce(list);
}

bool TGWHierarchicalListDropTarget::Equals(const TGWDropTarget& other)
{
    const auto* record = dynamic_cast<const TGWHierarchicalListDropTarget*>(&other);
    return record && TGWDropTarget::Equals(other) && record->fTarget == fTarget && record->fInto == fInto;
}

int32 TGWHierarchicalListDropTarget::Drop(IGWDragItem& item, TQRFourCC, bool move, const TQRPoint&)
{
    auto* list = dynamic_cast<TGWHierarchicalListPart*>(GetPart() ? GetPart()->GetLeafPart() : nullptr);
    if (!list)
        return 0;
    void* data = nullptr;
    if (item.GetFlavorData(list->GetDragFlavor(), move, &data) != kGWFlavorFound || !data)
        return 0;
    // A copy drop (Control held at the release) changes nothing.
    if (move && fTarget >= 0)
        list->MoveNodes(*static_cast<const TQRArray<int32>*>(data), fTarget, fInto);
    return 0;
}
