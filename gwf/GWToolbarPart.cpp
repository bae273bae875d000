/*
 * Implements a palette of tool buttons: reads tools from a resource, lays them out in a row or
 * column, draws them, and turns presses and keys into a tool selection or a menu command. Tools
 * sit in entries, which may hold several alternates, and entries sit in groups. TakeClick posts a
 * TGWToolTracker, which follows the mouse and in Do calls RequestTool or dispatches the menu
 * command. Global toolbars share one current tool through the GWGlobalToolbars list and
 * GWSelectToolEverywhere; a local one keeps its own and asks its receiver.
 */
#include "GWToolbarPart.h"

#include "GWApplicationInterface.h"
#include "GWDragDrop.h"
#include "GWFrameworkServices.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWToolbarWindoidPart.h"
#include "GWToolsMenu.h"
#include "QRException.h"
#include "QRMenuBase.h"
#include "QRPlatformEvent.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRRunLoop.h"
#include "QRStream.h"
#include "QRSystemServices.h"
#include "QRToken.h"

#include <algorithm>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWToolbarPart";

// ReadTag and WriteBody share these tags, so a changed value makes streams already written
// unreadable to the toolbar.
constexpr TQRFourCC kTagAutoSize = 'ASTb';
constexpr TQRFourCC kTagHorizontal = 'HorL';
constexpr TQRFourCC kTagToolbar = 'TBAR';
constexpr TQRFourCC kTagGlobal = 'Glob';
constexpr TQRFourCC kTagReceiver = 'TlRc';
constexpr TQRFourCC kTagSpacing = 'SpSz';
constexpr TQRFourCC kTagReflectActivation = 'RAct';
constexpr TQRFourCC kTagChop = 'Chop';

constexpr int32 kDefaultSpacing = 5;
// Ids that never name a toolbar.
constexpr int16 kNoToolbarID = -13570;
// An entry this large in both directions shows its corner mark, and takes a press in its
// corner square as a request for its alternates.
constexpr int32 kCornerMarkSize = 15;
constexpr int32 kCornerSquare = 5;

// A press with either modifier is left to others: TakeClick does not take it and HasCursorAt
// answers false.
constexpr uint32 kControlOrAlt = (1u << kQRModifierControl) | (1u << kQRModifierOption);

// The tool change in progress: the tool asked about and the tool it replaces.
int32 gPendingTool = 0;
int32 gPreviousTool = 0;

// Releases the resource on every way out of LoadToolbar, including an exception while the tools
// are read.
struct TResourceRelease {
    TQRResource* handle;
    ~TResourceRelease() { handle->Release(); }
};

bool IsLarge(const TQRRect& r) noexcept
{
    return r.right - r.left >= kCornerMarkSize && r.bottom - r.top >= kCornerMarkSize;
}

// For a tool with bounds 0..24 both ways, the square runs from 19 to 24 at the bottom right.
bool InCorner(const TQRRect& r, const TQRPoint& point) noexcept
{
    const TQRRect corner = {r.right - kCornerSquare, r.bottom - kCornerSquare, r.right, r.bottom};
    return corner.Contains(point);
}

// The part a receiver id names, found from the toolbar up: counted for the caller's use only.
void FindPartHandler(TGWToolbarPart& toolbar, TQRFourCC id, TQRCountedPtr<TGWHandler>& out)
{
    out = nullptr;
    TQRPtrArray<IGWPart> found;
    found.SetGrowByPercent();
    TQRArray<TQRFourCC> ids;
    ids.SetGrowByPercent();
    ids.Append(id);
    TGWPartCollection collection = {&found, &ids, 0};
    // Handlers along the chain add their matches to the collection; only the first one is used,
    // and out stays null when there is none.
    toolbar.HandleOrPass(kGWMsgCollectPartsByID, &toolbar, &collection);
    if (found.GetCount() > 0 && found[0])
        out = found[0]->GetLeafPart();
}

template <class F>
void ForEachGlobal(F f)
{
    // A toolbar may leave the list while it acts.
    const std::vector<TGWToolbarPart*> toolbars = GWGlobalToolbars();
    for (TGWToolbarPart* toolbar : toolbars) {
        // Holds the toolbar for the length of the call, since what f does may drop other
        // references to it.
        TQRCountedPtr<TGWToolbarPart> held(toolbar);
        f(*toolbar);
    }
}

} // namespace

// ---- TGWToolbarPart ----------------------------------------------------------------------------

TGWToolbarPart::TGWToolbarPart() = default;

// The global list holds plain pointers, so a toolbar has to take itself out before it is gone.
TGWToolbarPart::~TGWToolbarPart()
{
    DestroyGroups();
    std::vector<TGWToolbarPart*>& list = GWGlobalToolbars();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// A toolbar made here is global from the start and joins the shared list, unlike one that has not
// been through SetGlobal.
void TGWToolbarPart::New(TQRCountedPtr<TGWToolbarPart>& out)
{
    TGWToolbarPart* part = new (std::nothrow) TGWToolbarPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
    part->SetGlobal(true);
}

int32 TGWToolbarPart::QueryInterface(const TQRInterfaceID& id, void** out)
{
    if (id != kGWToolbarInterfaceID)
        return TGWImageControlPart::QueryInterface(id, out);
    *out = static_cast<IGWToolbar*>(this);
    // The caller receives a counted reference and has to release it.
    AddRef();
    return kQRNoError;
}

const char* TGWToolbarPart::GetClassName() const
{
    return kGWToolbarPartClassName;
}

// ---- Selection ---------------------------------------------------------------------------------

bool TGWToolbarPart::SelectTool(int32 command, bool redraw)
{
    // More than one entry may hold the command, and each of them switches to it. A command of
    // zero, or one found in no entry, leaves this toolbar with no current tool. Permission is not
    // asked here; RequestTool and GWSelectToolEverywhere do that first.
    bool selected = false;
    for (TGroup& group : fGroups) {
        for (auto& entry : group) {
            if (command != 0 && entry->HasCommand(command, false)) {
                entry->MakeCurrent(command);
                selected = true;
            }
        }
    }
    const int32 now = selected ? command : 0;
    if (redraw && now != fCurrentTool)
        Invalidate();
    fCurrentTool = now;
    return true;
}

// Returns whether the command is the current tool afterwards, so a refusal shows up as false. On a
// local toolbar a user cancel raised while asking counts as a refusal; other errors go on to the
// caller.
bool TGWToolbarPart::RequestTool(int32 command)
{
    if (fGlobal) {
        GWSelectToolEverywhere(command, true);
        return GWGetCurrentTool() == command;
    }
    if (command == fCurrentTool)
        return true;
    try {
        if (command == 0)
            SelectTool(0, true);
        else if (CanSelectTool(command))
            SelectTool(command, true);
    } catch (const TQRException& e) {
        if (e.GetCode() != kQRErrUserCancelled)
            throw;
    }
    return fCurrentTool == command;
}

// Answers true for a global toolbar because GWCanChangeTool asks the current target instead. A
// local one without a receiver allows every change.
bool TGWToolbarPart::CanSelectTool(int32 command)
{
    if (fGlobal)
        return true;
    TQRCountedPtr<TGWHandler> receiver(GetReceiver());
    return !receiver || receiver->DispatchIsCommandEnabled(fCurrentTool, command);
}

// A receiver set directly wins over the id. The pointer returned carries no reference, so callers
// put it in a counted pointer at once.
TGWHandler* TGWToolbarPart::GetReceiver()
{
    if (fReceiver || fReceiverID == 0)
        return fReceiver.Get();
    // Looked up at every use: the part may have left the window since the last.
    TQRCountedPtr<TGWHandler> found;
    FindPartHandler(*this, fReceiverID, found);
    return found.Get();
}

// Tells the former holder which role it lost: 0 for receiver, 1 for drag handler. The role byte
// lives on the stack and is valid only during the message.
void TGWToolbarPart::TellReplaced(TGWHandler* holder, bool dragRole)
{
    if (!holder)
        return;
    uint8 role = dragRole ? 1 : 0;
    holder->HandleMessage(kGWMsgToolbarNotice3, this, &role);
}

void TGWToolbarPart::SetReceiver(TGWHandler* receiver)
{
    // Held here because the assignment may drop the last reference to the old receiver, which
    // still has to be told. Setting null does not clear fReceiverID, so a receiver named by id is
    // found again afterwards.
    TQRCountedPtr<TGWHandler> previous(GetReceiver());
    fReceiver = receiver;
    TellReplaced(previous.Get(), false);
}

void TGWToolbarPart::SetDragHandler(TGWHandler* handler)
{
    TQRCountedPtr<TGWHandler> previous = std::move(fDragHandler);
    fDragHandler = handler;
    TellReplaced(previous.Get(), true);
}

void TGWToolbarPart::SetGlobal(bool global)
{
    // Without this test a second call with true would list the toolbar twice, and it would be
    // visited twice in each pass.
    if (global == fGlobal)
        return;
    fGlobal = global;
    std::vector<TGWToolbarPart*>& list = GWGlobalToolbars();
    if (global)
        list.push_back(this);
    else
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool TGWToolbarPart::HasTool(int32 command, bool anyKind)
{
    for (TGroup& group : fGroups)
        for (auto& entry : group)
            if (entry->HasCommand(command, anyKind))
                return true;
    return false;
}

// Takes a point in the toolbar's own coordinates. Where bounds overlap, the first entry in group
// order wins. The result is not counted, so a caller that goes on to run other code holds it.
TGWToolEntry* TGWToolbarPart::FindToolAt(const TQRPoint& point)
{
    for (TGroup& group : fGroups)
        for (auto& entry : group)
            if (entry->GetBounds().Contains(point))
                return entry.Get();
    return nullptr;
}

// On a global toolbar this looks for the shared tool, which may belong to another toolbar; the
// result is then null.
TGWToolEntry* TGWToolbarPart::GetCurrentToolEntry()
{
    const int32 current = CurrentToolForDrawing();
    if (current == 0)
        return nullptr;
    for (TGroup& group : fGroups)
        for (auto& entry : group)
            if (entry->GetShownTool() && entry->GetCommand() == current)
                return entry.Get();
    return nullptr;
}

int32 TGWToolbarPart::CurrentToolForDrawing()
{
    return fGlobal ? GWGetCurrentTool() : fCurrentTool;
}

void TGWToolbarPart::SetAllToolsEnabled(bool enabled)
{
    for (TGroup& group : fGroups)
        for (auto& entry : group)
            entry->SetEnabled(enabled);
    Invalidate();
}

// ---- Tools -------------------------------------------------------------------------------------

void TGWToolbarPart::LoadToolbar(int16 id)
{
    fResourceID = id;
    // Tools from this resource must not join a group or set left open by an earlier load.
    fOpenGroup = nullptr;
    fOpenEntry = nullptr;
    if (id == 0 || id == kNoToolbarID)
        return;
    TQRResource* resource = nullptr;
    if (QRGetResource(kGWTypeToolbar, id, &resource, true) != kQRNoError || !resource)
        return;
    TResourceRelease release{resource};
    TQRResourceStream stream(resource, kQRStreamRead);
    stream.Read(fTitle);
    int16 style = 0, count = 0;
    stream.Read(style).Read(count);
    fLayoutStyle = style;
    bool complete = !stream.IsAtEnd();
    if (complete) {
        try {
            ReadToolbar(stream, count);
        } catch (const TQRException&) {
            SetVertical(fVertical);
            throw;
        }
    }
    SetVertical(fVertical);
    if (!complete)
        QRThrow(kQRErrEndOfData, kSource, __LINE__);
}

// Each record has the same leading fields, then a shadow flag for plain and badge kinds only, then
// as many image ids as its kind has. Records that open or close groups and sets have this form
// too. Ids that are not read stay zero. Layout is put off until LoadToolbar has the whole list.
void TGWToolbarPart::ReadToolbar(TQRStream& stream, int32 count)
{
    for (int32 i = 0; i < count; ++i) {
        int32 command = 0;
        TQRString255 name;
        int16 key = 0, menuCommand = 0, independent = 0, kind = 0, shadow = 0;
        TGWToolImageIDs ids = {};
        stream.Read(command);
        stream.Read(name);
        stream.Read(key).Read(menuCommand).Read(independent).Read(kind);
        const int32 imageCount = kind == kGWToolPlain   ? 6
                                 : kind == kGWToolBadge ? 2
                                 : kind >= kGWToolRound && kind < kGWToolKindCount ? 1
                                                                                  : 0;
        if (kind == kGWToolPlain || kind == kGWToolBadge)
            stream.Read(shadow);
        for (int32 image = 0; image < imageCount; ++image)
            stream.Read(ids[image]);
        // Whatever came after the end of the data reads as zero: the tool is not whole.
        if (stream.IsAtEnd())
            QRThrow(kQRErrEndOfData, kSource, __LINE__);
        InsertTool(MakeRecord(command, kind, ids, key, name, menuCommand, independent != 0, shadow != 0), false, -1);
    }
}

void TGWToolbarPart::AddTool(int32 command, int32 kind, const TGWToolImageIDs& images, int16 key,
                             const TQRString& name, int32 menuCommand, bool independent, bool shadow, int32 before)
{
    InsertTool(MakeRecord(command, kind, images, key, name, menuCommand, independent, shadow), true, before);
}

TGWToolRecord TGWToolbarPart::MakeRecord(int32 command, int32 kind, const TGWToolImageIDs& images, int16 key,
                                         const TQRString& name, int32 menuCommand, bool independent,
                                         bool shadow) const
{
    // The images take the fChop in force now; changing it later does not reach tools already made.
    TGWToolRecord record;
    record.command = command;
    record.kind = kind;
    for (int32 i = 0; i < kGWToolImageCount; ++i) {
        record.images[i].SetTransferKind(uint32(fChop));
        record.images[i].SetImage(images[i]);
    }
    record.key = key;
    record.name.Assign(name);
    record.menuCommand = menuCommand;
    record.independent = independent;
    record.shadow = shadow;
    return record;
}

// Three commands are marks that steer grouping and add no tool; any other command adds one. Groups
// are added only while fOpenGroup is null, because growing the list may move the groups and leave
// that pointer dangling.
void TGWToolbarPart::InsertTool(const TGWToolRecord& record, bool relayout, int32 before)
{
    switch (record.command) {
    case kGWToolCloseGroup:
        // An empty group would still add spacing in Layout, so it is dropped when closed. It is
        // found by address, as groups have no other identity.
        if (fOpenGroup && fOpenGroup->empty()) {
            TGroup* open = fOpenGroup;
            fGroups.erase(std::find_if(fGroups.begin(), fGroups.end(), [&](const TGroup& g) { return &g == open; }));
        }
        fOpenGroup = nullptr;
        return;
    case kGWToolOpenSet:
        // The new entry stays open, and following tools become its alternates until the set is
        // closed.
        TGWToolEntry::New(fOpenEntry);
        if (!fOpenGroup) {
            fGroups.emplace_back();
            fOpenGroup = &fGroups.back();
        }
        fOpenGroup->push_back(fOpenEntry);
        return;
    case kGWToolCloseSet:
        if (fOpenEntry && fOpenEntry->CountTools() == 0 && fOpenGroup) {
            // fOpenEntry keeps the entry alive while it is detached and taken out of the group.
            TGWToolEntry* empty = fOpenEntry.Get();
            fOpenEntry->Detach();
            std::erase_if(*fOpenGroup, [&](const auto& e) { return e.Get() == empty; });
        }
        fOpenEntry = nullptr;
        return;
    default: break;
    }
    // A tool without its first image is skipped without an error.
    if (!record.images[0].GetImage())
        return;
    if (!fOpenGroup) {
        // The groups are values of the list: the open group's place is found again by index.
        size_t at = fGroups.size();
        // The new group goes in front of the first group that holds the given tool, or at the end
        // when none does. With three groups and the tool in group 1, the new group becomes 1 and
        // the old one 2. When a group is already open, this position is not used.
        if (before != -1) {
            for (size_t g = 0; g < fGroups.size(); ++g)
                for (auto& entry : fGroups[g])
                    if (entry->HasCommand(before, true) && at == fGroups.size())
                        at = g;
        }
        fGroups.insert(fGroups.begin() + ptrdiff_t(at), TGroup{});
        fOpenGroup = &fGroups[at];
    }
    if (fOpenEntry) {
        fOpenEntry->AddTool(record);
    } else {
        TQRCountedPtr<TGWToolEntry> entry;
        TGWToolEntry::New(entry);
        entry->AddTool(record);
        fOpenGroup->push_back(entry);
    }
    // A local toolbar starts with its first selectable or independent tool as current, and the
    // receiver is not asked.
    if (!fGlobal && fCurrentTool == 0 && (record.menuCommand == kGWSelectableTool || record.independent))
        fCurrentTool = record.command;
    if (relayout)
        Layout();
}

void TGWToolbarPart::DestroyGroups()
{
    // Each entry lets its popup go before it is released: only the popup reaches the entry's
    // toolbar pointer.
    for (TGroup& group : fGroups)
        for (auto& entry : group)
            entry->Detach();
    // The open group, hover and pressed pointers below refer to what was just cleared, so they go
    // with it. The current tool is kept; RemoveAllTools resets that.
    fGroups.clear();
    fOpenGroup = nullptr;
    fOpenEntry = nullptr;
    fHover = nullptr;
    fPressed = nullptr;
}

void TGWToolbarPart::RemoveAllTools()
{
    DestroyGroups();
    fCurrentTool = 0;
}

// ---- Layout ------------------------------------------------------------------------------------

void TGWToolbarPart::SetVertical(int32 vertical)
{
    // Kept as 0 or 1, since SwapBounds and WriteBody compare it with zero.
    fVertical = vertical != 0 ? 1 : 0;
    Layout();
}

void TGWToolbarPart::SetLayoutStyle(int32 style)
{
    fLayoutStyle = style;
    Layout();
}

// The first pass finds the thickest tool, the second places the tools one after another. With
// horizontal tools 24 by 24, no extras and a spacing of 5, the first two go to 0..24 and 29..53.
// The group ends at 58 and the next begins at 63, so groups are 10 apart and tools 5.
void TGWToolbarPart::Layout()
{
    fExtent = kQRZeroRect;
    const bool vertical = fVertical != 0;
    const bool staggered = fLayoutStyle == kGWToolbarStaggered;
    int32 thickness = 0;
    for (TGroup& group : fGroups)
        for (auto& entry : group)
            thickness = std::max(thickness, vertical ? entry->GetWidth(true) : entry->GetHeight(true));
    const int32 band = staggered ? 2 * thickness : thickness;
    // Along and across the direction.
    int32 along = 0;
    bool started = false;
    int32 index = 0;
    for (TGroup& group : fGroups) {
        const int32 groupStart = along;
        for (auto& entry : group) {
            const TQRRect image = entry->GetRect(false, false);
            const TQRRect full = entry->GetRect(true, true);
            if (!started) {
                // The first tool's extras start at the origin.
                started = true;
                // If the extras reach 2 beyond the image on the leading side, the image starts at
                // 2 and nothing lies before the origin.
                along = vertical ? image.top - full.top : image.left - full.left;
            }
            const int32 length = vertical ? image.bottom - image.top : image.right - image.left;
            const int32 depth = vertical ? image.right - image.left : image.bottom - image.top;
            int32 across = thickness / 2 - depth / 2;
            // Even tools are centred on the first quarter of the band, odd ones on the third. For
            // tools 24 deep the band is 48, the centres are 12 and 36, and the tools begin at 0
            // and 24. The index runs on across groups, so the zigzag is not restarted.
            if (staggered)
                across = (index % 2 == 0 ? band / 4 : 3 * band / 4) - depth / 2;
            ++index;
            TQRRect bounds = vertical ? TQRRect{across, along, across + depth, along + length}
                                      : TQRRect{along, across, along + length, across + depth};
            entry->SetBounds(bounds);
            // The full rectangle moves along with the image, so fExtent also covers the extras
            // while the entry's bounds stay those of the image.
            TQRRect placed = full;
            placed.Offset(bounds.left - image.left, bounds.top - image.top);
            fExtent.UnionNonEmpty(placed);
            // A staggered tool advances by only half its length: with 24 and a spacing of 5 the
            // second one starts at 17, beside the first in the other row.
            along = (vertical ? bounds.bottom : bounds.right) - (staggered ? length / 2 : 0) + fSpacing;
        }
        const TQRRect groupBand = vertical ? TQRRect{0, groupStart, band, along} : TQRRect{groupStart, 0, along, band};
        fExtent.UnionNonEmpty(groupBand);
        along += fSpacing;
    }
    // The toolbar takes its new size before Refit, so the windoid is fitted to a toolbar that is
    // already resized.
    if (fAutoSize)
        SetSize({fExtent.right - fExtent.left, fExtent.bottom - fExtent.top}, false, true);
    Refit();
    Invalidate();
}

void TGWToolbarPart::Refit()
{
    if (fWindoid)
        fWindoid->FitToToolbar();
}

void TGWToolbarPart::SwapBounds()
{
    // Calls the leaf part's version directly, then flips the direction so that the tools follow
    // the swapped sides.
    TGWLeafPart::SwapBounds();
    SetVertical(fVertical == 0);
}

void TGWToolbarPart::AfterRead(TQRStream& stream)
{
    TGWImageControlPart::AfterRead(stream);
    // Tags such as spacing and auto size are only stored when read, possibly after the tools were
    // loaded, so the layout is done again with all of them known.
    Layout();
}

// ---- Updates -----------------------------------------------------------------------------------

void TGWToolbarPart::BeginUpdate()
{
    if (!fGlobal)
        return;
    for (TGroup& group : fGroups) {
        for (auto& entry : group) {
            entry->Remember();
            entry->SetDown(false);
            entry->SetEnabled(false);
        }
    }
}

void TGWToolbarPart::EndUpdate()
{
    if (!fGlobal)
        return;
    bool changed = false;
    for (TGroup& group : fGroups) {
        for (auto& entry : group) {
            // A shown tool that stands for a menu command follows the menu's state; selectable and
            // independent tools keep what was set since BeginUpdate.
            TGWToolInfo* tool = entry->GetShownTool();
            if (tool && !tool->IsSelectable() && !tool->independent)
                tool->enabled = QRIsMenuCommandEnabled(tool->menuCommand);
            changed = changed || entry->ChangedSinceRemembered();
        }
    }
    if (changed)
        Invalidate();
}

void TGWToolbarPart::SetToolState(int32 command, bool enabled, bool down)
{
    for (TGroup& group : fGroups) {
        for (auto& entry : group) {
            if (entry->HasCommand(command, true)) {
                entry->SetEnabled(enabled);
                entry->SetDown(down);
            }
        }
    }
}

// An entry with one tool matches by its command or by the low 16 bits of its menu command, and is
// set as a whole. In a set only the named alternate changes, so the others keep their state.
void TGWToolbarPart::SetToolEnabled(int32 command, bool enabled)
{
    for (TGroup& group : fGroups) {
        for (auto& entry : group) {
            const TGWToolInfo* tool = entry->GetShownTool();
            if (!tool)
                continue;
            if (entry->IsSingle()) {
                if (tool->command == command || int16(tool->menuCommand) == command) {
                    entry->SetEnabled(enabled);
                    entry->SetDown(false);
                }
            } else if (entry->HasCommand(command, false)) {
                entry->SetToolEnabled(command, enabled);
            }
        }
    }
}

// ---- Pressing ----------------------------------------------------------------------------------

void TGWToolbarPart::SetPressedTool(TGWToolEntry* entry, bool on)
{
    if (on)
        fPressed = entry;
    else if (fPressed.Get() == entry)
        fPressed = nullptr;
    Invalidate();
    DrawNow(false, nullptr);
}

bool TGWToolbarPart::ShowAlternates(TGWToolEntry& entry, const TQRPoint& point)
{
    // Requesting the tool calls out to handlers that may change the toolbar, so the entry is held
    // for the popup that follows.
    TQRCountedPtr<TGWToolEntry> held(&entry);
    RequestTool(entry.GetCommand());
    return !entry.IsSingle() && entry.ShowAlternates(*this, point);
}

// Returns null when there is nothing to drag, and the tracker then goes on as usual. The outline
// is centred on the point at the image's size; with a width of 25 it runs from x - 12 to x + 13,
// so an odd pixel is not lost.
TGWCommand* TGWToolbarPart::DragTool(TGWToolEntry& entry, const TQRPoint& point)
{
    TQRCountedPtr<TGWHandler> handler(fDragHandler);
    if (!handler || !entry.GetShownTool())
        return nullptr;
    TQRCountedPtr<IGWDragItem> item;
    if (!handler->QueryHook(item, entry.GetCommand(), this) || !item)
        return nullptr;
    TQRRect image;
    entry.GetDragImage().GetBounds(image);
    const int32 w = image.right - image.left, h = image.bottom - image.top;
    TQRPoint screen = point;
    LocalToScreenPoint(screen);
    const TQRRect bounds = {screen.x - w / 2, screen.y - h / 2, screen.x - w / 2 + w, screen.y - h / 2 + h};
    // The hook's object is a part that carries the item.
    auto* part = dynamic_cast<TGWLeafPart*>(item.Get());
    return new TGWDragTracker(part, screen, bounds, bounds, false);
}

int32 TGWToolbarPart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    if (modifiers & kControlOrAlt)
        return kGWClickNotTaken;
    TQRCountedPtr<TGWToolEntry> entry(FindToolAt(point));
    if (!entry)
        return kGWClickNotTaken;
    const TQRRect& bounds = entry->GetBounds();
    // The corner is tested before the enabled state, so the alternates of a disabled entry can
    // still be opened from there.
    if (IsLarge(bounds) && InCorner(bounds, point) && !entry->IsSingle()) {
        entry->ShowAlternates(*this, point);
        return kGWClickTaken;
    }
    if (!entry->IsEnabled() || !TGWLeafPart::IsEnabled())
        return kGWClickNotTaken;
    PostCommand(std::make_unique<TGWToolTracker>(*this, point));
    return kGWClickTaken;
}

bool TGWToolbarPart::HasCursorAt(const TQRPoint&, uint32 modifiers)
{
    return (modifiers & kControlOrAlt) == 0;
}

// ---- Cursor and tooltip ------------------------------------------------------------------------

void TGWToolbarPart::UpdateHover(const TQRPoint& point)
{
    TQRCountedPtr<TGWToolEntry> found(FindToolAt(point));
    // Mouse moves within one entry end here, so the notice goes out only when the entry changes.
    if (found.Get() == fHover.Get())
        return;
    // Both entries are held by local pointers because the notice runs other code before they are
    // used again.
    TQRCountedPtr<TGWToolEntry> old = std::move(fHover);
    fHover = found;
    for (TGWToolEntry* entry : {old.Get(), found.Get()}) {
        if (!entry)
            continue;
        InvalidateRect(entry->GetBounds());
    }
    HandleOrPass(kGWMsgToolbarNotice1, this, found.Get());
    for (TGWToolEntry* entry : {old.Get(), found.Get()}) {
        if (!entry)
            continue;
        TQRRect rect = entry->GetBounds();
        LocalToParentRect(rect);
        InvalidateRectUpward(rect);
    }
}

void TGWToolbarPart::AdjustCursor(const TQRPoint& point, uint32 modifiers)
{
    TGWImageControlPart::AdjustCursor(point, modifiers);
    UpdateHover(point);
}

void TGWToolbarPart::CursorWithin(const TQRPoint& point, uint32 modifiers)
{
    TGWImageControlPart::CursorWithin(point, modifiers);
    UpdateHover(point);
}

void TGWToolbarPart::CursorLeave(uint32 modifiers)
{
    TGWImageControlPart::CursorLeave(modifiers);
    if (fHover) {
        InvalidateRect(fHover->GetBounds());
        fHover = nullptr;
    }
    // Sent even if no entry was under the cursor; its argument is the current tool's entry, or
    // null.
    HandleOrPass(kGWMsgToolbarNotice2, this, GetCurrentToolEntry());
}

// The tip point is the middle of the entry's bottom edge, turned into screen coordinates: bounds
// of 29..53 by 0..24 give (41, 24) before the conversion. Without a tool at the point the outputs
// are left untouched.
bool TGWToolbarPart::GetToolTipText(const TQRPoint& screenPoint, TQRString& out, TQRPoint& tipPoint)
{
    TQRPoint local = screenPoint;
    ScreenToLocalPoint(local);
    TGWToolEntry* entry = FindToolAt(local);
    const TGWToolInfo* tool = entry ? entry->GetShownTool() : nullptr;
    if (!tool)
        return false;
    GWGetToolHelpText(*tool, out);
    const TQRRect& bounds = entry->GetBounds();
    tipPoint = {(bounds.left + bounds.right) / 2, bounds.bottom};
    LocalToScreenPoint(tipPoint);
    return true;
}

// ---- Drawing -----------------------------------------------------------------------------------

void TGWToolbarPart::Draw(TQRPort& port, const TQRRect& area)
{
    const bool inactive = fReflectActivation && !TGWLeafPart::IsActive();
    for (TGroup& group : fGroups) {
        for (auto& entry : group) {
            const TGWToolInfo* tool = entry->GetShownTool();
            if (!tool)
                continue;
            const int32 current = CurrentToolForDrawing();
            // The pressed entry is drawn down as well as the current one, so two can look down
            // while the mouse is tracked.
            const bool down = tool->command == current || entry.Get() == fPressed.Get();
            const bool hover = entry.Get() == fHover.Get();
            const bool corner = IsLarge(entry->GetBounds());
            for (int32 pass = 0; pass < kGWToolPassCount; ++pass)
                entry->Draw(port, area, *tool, entry->GetBounds(), pass, hover, down, corner, inactive);
        }
    }
}

// ---- Values ------------------------------------------------------------------------------------

void TGWToolbarPart::GetValue(void* out, TQRFourCC type)
{
    switch (type) {
    case kGWTypeLong: *static_cast<int32*>(out) = fCurrentTool; return;
    // Only the low 16 bits fit: a command of 70000 comes out as 4464.
    case kGWTypeShort: *static_cast<int16*>(out) = int16(fCurrentTool); return;
    default: TGWImageControlPart::GetValue(out, type); return;
    }
}

// Stores the number only. Unlike SelectTool, it does not switch a set to the matching alternate
// and does not redraw.
void TGWToolbarPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    switch (type) {
    case kGWTypeLong: fCurrentTool = *static_cast<const int32*>(value); return;
    case kGWTypeShort: fCurrentTool = *static_cast<const int16*>(value); return;
    default: TGWImageControlPart::SetValue(value, type, redraw, notify); return;
    }
}

// ---- Lifetime ----------------------------------------------------------------------------------

void TGWToolbarPart::Detach()
{
    // Letting go of the handlers or detaching may drop the last outside reference, so the toolbar
    // holds itself until the end.
    TQRCountedPtr<TGWToolbarPart> self(this);
    fReceiver = nullptr;
    fDragHandler = nullptr;
    TGWImageControlPart::Detach();
}

// ---- The part stream ---------------------------------------------------------------------------

void TGWToolbarPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    // Tags that act at once check their value first and return; the plain ones break and share the
    // check at the end.
    switch (tag) {
    case kTagAutoSize: fAutoSize = TokenReadBoolean(stream); break;
    case kTagHorizontal: {
        const bool horizontal = TokenReadBoolean(stream);
        TokenCheckValue(stream);
        SetVertical(!horizontal);
        return;
    }
    case kTagToolbar: {
        const int16 id = TokenReadShort(stream);
        TokenCheckValue(stream);
        LoadToolbar(id);
        return;
    }
    case kTagGlobal: {
        const bool global = TokenReadBoolean(stream);
        TokenCheckValue(stream);
        SetGlobal(global);
        return;
    }
    case kTagReceiver: {
        const TQRFourCC id = TokenReadTag(stream);
        // Written back: one that could not be is bad input.
        if (!GWTagWritesBack(id))
            QRThrow(kQRErrIO, kSource, __LINE__);
        fReceiverID = id;
        fReceiver = nullptr;
        return;
    }
    case kTagSpacing: fSpacing = TokenReadLong(stream); break;
    case kTagReflectActivation: fReflectActivation = TokenReadBoolean(stream); break;
    case kTagChop: fChop = TokenReadLong(stream); break;
    default: TGWImageControlPart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWToolbarPart::WriteBody(TQRStream& stream)
{
    // Auto size, chop, spacing and activation are written only when they differ from the default,
    // and an absent tag leaves the reader's initial value in place.
    TGWImageControlPart::WriteBody(stream);
    if (!fAutoSize)
        TokenWriteBoolean(stream, kTagAutoSize, false);
    TokenWriteBoolean(stream, kTagHorizontal, fVertical == 0);
    // Before 'TBAR': it applies to the tools loaded after it.
    if (fChop != 0)
        TokenWriteLong(stream, kTagChop, fChop);
    TokenWriteShort(stream, kTagToolbar, fResourceID);
    TokenWriteBoolean(stream, kTagGlobal, fGlobal);
    TQRCountedPtr<TGWHandler> receiver(GetReceiver());
    auto* part = dynamic_cast<TGWLeafPart*>(receiver.Get());
    // What is stored is the id of the receiver found now; without one, or with one that is not a
    // leaf part, zero is stored.
    TokenWriteTagValue(stream, kTagReceiver, part ? part->GetID() : 0);
    if (fSpacing != kDefaultSpacing)
        TokenWriteLong(stream, kTagSpacing, fSpacing);
    if (fReflectActivation)
        TokenWriteBoolean(stream, kTagReflectActivation, true);
}

// ---- TGWToolTracker ----------------------------------------------------------------------------

TGWToolTracker::TGWToolTracker(TGWToolbarPart& toolbar, const TQRPoint& point)
    : TGWTracker(0, &toolbar, false, false, nullptr, &toolbar, nullptr, point, false), fToolbar(&toolbar)
{
    const TGWToolEntry* pressed = toolbar.FindToolAt(point);
    fOldCurrent = toolbar.GetCurrentToolEntry();
    // What is pressed first decides the whole track: a tool that is not selectable makes it a
    // command press. Otherwise the current entry starts as the highlighted one, so that its look
    // is undone when the mouse goes to another.
    fCommand = pressed && pressed->GetShownTool() && !pressed->GetShownTool()->IsSelectable();
    if (!fCommand)
        fHilited = fOldCurrent;
    fTick = QRTickCount();
}

TGWToolTracker::~TGWToolTracker() = default;

TGWCommand* TGWToolTracker::TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                                       bool changed)
{
    TGWToolbarPart& toolbar = *fToolbar.Get();
    const bool released = phase == kGWTrackEnd;
    TQRCountedPtr<TGWToolEntry> entry(toolbar.FindToolAt(current));
    if (entry) {
        // Moving to another enabled entry gives the last one its own look back, shows the new one
        // reversed, and starts the hold time again.
        if (changed && entry.Get() != fHilited.Get() && entry->IsEnabled()) {
            if (fHilited)
                toolbar.SetPressedTool(fHilited.Get(), fHilited->IsDown());
            toolbar.SetPressedTool(entry.Get(), !entry->IsDown());
            fHilited = entry;
            fTick = QRTickCount();
        }
        // Holding still opens the alternates, at most once in a track. A disabled entry qualifies
        // too if it has several tools.
        if ((entry->IsEnabled() || !entry->IsSingle()) && QRTickCount() - fTick > kGWToolHoldTicks && !fPopupShown &&
            !released) {
            fPopupShown = true;
            if (toolbar.ShowAlternates(*entry.Get(), current)) {
                toolbar.SetPressedTool(toolbar.GetPressedEntry(), false);
                return nullptr;
            }
        }
        // Releasing on the entry that was already current steps it to its next alternate. This has
        // to happen before Do, which reads the command from the entry.
        if (released && entry.Get() == fOldCurrent.Get() && !fPopupShown && !entry->IsSingle())
            entry->NextAlternate();
    } else if (fHilited) {
        // Leaving the tools tries a drag first, and a tracker returned here takes this one's
        // place. If there is none, the highlight is dropped, so the drag is not tried again until
        // another entry has been highlighted.
        if (TGWCommand* drag = toolbar.DragTool(*fHilited.Get(), current)) {
            toolbar.SetPressedTool(fHilited.Get(), false);
            if (fOldCurrent)
                toolbar.SetPressedTool(fOldCurrent.Get(), false);
            return drag;
        }
        if (fOldCurrent)
            toolbar.SetPressedTool(fOldCurrent.Get(), !fOldCurrent->IsDown());
        if (fHilited.Get() != fOldCurrent.Get())
            toolbar.SetPressedTool(fHilited.Get(), fHilited->IsDown());
        fHilited = nullptr;
    }
    // The release always ends in Do, which puts the looks back.
    if (released)
        return this;
    return TGWTracker::TrackMouse(phase, anchor, previous, current, changed);
}

// Selects the highlighted tool or sends its menu command, then restores the pressed looks. With
// nothing highlighted, a selection press puts the current tool's look back and a command press
// does nothing.
void TGWToolTracker::Do()
{
    TGWToolbarPart& toolbar = *fToolbar.Get();
    TQRCountedPtr<TGWToolEntry> hilited = fHilited;
    if (!fCommand) {
        if (!hilited) {
            if (fOldCurrent)
                toolbar.SetPressedTool(fOldCurrent.Get(), true);
            return;
        }
        if (toolbar.RequestTool(hilited->GetCommand())) {
            toolbar.SetPressedTool(hilited.Get(), false);
            if (fOldCurrent)
                toolbar.SetPressedTool(fOldCurrent.Get(), false);
        } else {
            // The request was refused, so the old tool is shown as pressed again.
            toolbar.SetPressedTool(hilited.Get(), hilited->IsDown());
            if (fOldCurrent)
                toolbar.SetPressedTool(fOldCurrent.Get(), true);
        }
        return;
    }
    if (!hilited || !hilited->GetShownTool())
        return;
    const int32 command = hilited->GetShownTool()->menuCommand;
    // The toolbar's own receiver gets the command; without one it goes to the current target. The
    // menus are invalidated afterwards, since the command may have changed what is enabled.
    TQRCountedPtr<TGWHandler> receiver(toolbar.GetReceiver());
    if (!receiver)
        receiver = GetCurrentTarget();
    if (receiver)
        receiver->DispatchCommand(command);
    if (IGWApplication* application = GWGetCurrentApplication())
        application->InvalidateMenus();
    toolbar.SetPressedTool(hilited.Get(), hilited->IsDown());
}

// ---- Global tools ------------------------------------------------------------------------------

std::vector<TGWToolbarPart*>& GWGlobalToolbars()
{
    static std::vector<TGWToolbarPart*> toolbars;
    return toolbars;
}

void GWBeginToolbarUpdate()
{
    ForEachGlobal([](TGWToolbarPart& toolbar) { toolbar.BeginUpdate(); });
}

void GWEndToolbarUpdate()
{
    ForEachGlobal([](TGWToolbarPart& toolbar) { toolbar.EndUpdate(); });
}

int32 GWGetCurrentTool()
{
    // While a change is being asked about, the new tool counts as current. Otherwise the first
    // global toolbar with a nonzero tool decides.
    if (gPendingTool != 0)
        return gPendingTool;
    for (TGWToolbarPart* toolbar : GWGlobalToolbars())
        if (const int32 tool = toolbar->GetCurrentTool())
            return tool;
    return 0;
}

// Without a target the change is allowed, and an error thrown by the target counts as a yes. That
// differs from RequestTool on a local toolbar, where a cancel means no.
bool GWCanChangeTool(int32 command)
{
    const int32 old = GWGetCurrentTool();
    TQRCountedPtr<TGWHandler> target(GetCurrentTarget());
    if (!target)
        return true;
    gPreviousTool = old;
    gPendingTool = command;
    bool allowed = true;
    try {
        allowed = target->DispatchIsCommandEnabled(old, command);
    } catch (const TQRException&) {
        allowed = true;
    }
    gPendingTool = 0;
    gPreviousTool = 0;
    return allowed;
}

// The tool is selected where it exists first, then every other global toolbar is cleared. With 101
// current in one toolbar, choosing 205 in another sets 205 there and afterwards turns 101 to 0. A
// command that no toolbar has clears them all. Zero clears without asking.
void GWSelectToolEverywhere(int32 command, bool redraw)
{
    if (command != 0 && !GWCanChangeTool(command))
        return;
    ForEachGlobal([&](TGWToolbarPart& toolbar) {
        if (command != 0 && toolbar.HasTool(command, false))
            toolbar.SelectTool(command, redraw);
    });
    ForEachGlobal([&](TGWToolbarPart& toolbar) {
        if (command == 0 || toolbar.GetCurrentTool() != command)
            toolbar.SelectTool(0, redraw);
    });
}

bool TGWToolbarPart::FindToolForKey(int32 key, int32& command, int32& menuCommand)
{
    // Keys are compared as 16 bits, and zero means that there is no key.
    if (int16(key) == 0)
        return false;
    for (TGroup& group : fGroups)
        for (auto& entry : group)
            if (entry->FindKey(int16(key), command, menuCommand))
                return true;
    return false;
}

bool GWFindToolForKey(int32 key, int32& command, int32& menuCommand)
{
    for (TGWToolbarPart* toolbar : GWGlobalToolbars())
        if (toolbar->FindToolForKey(key, command, menuCommand))
            return true;
    return false;
}

// ---- TGWToolbarBehavior ------------------------------------------------------------------------

TGWToolbarBehavior::TGWToolbarBehavior()
{
    SetID(kGWToolbarKeysBehaviorID);
}

bool TGWToolbarBehavior::HandleKeyDown(TQREvent& event)
{
    if (event.modifiers[kQRModifierOption])
        return TGWBehavior::HandleKeyDown(event);
    // Letters are matched in lower case: 'V', 86, becomes 118. Keys that give no character are
    // matched by key code instead.
    int32 key = event.charCode;
    if (key >= 'A' && key <= 'Z')
        key += 'a' - 'A';
    if (key == 0)
        key = event.keyCode;
    int32 command = 0, menuCommand = 0;
    if (!GWFindToolForKey(key, command, menuCommand))
        return TGWBehavior::HandleKeyDown(event);
    if (menuCommand != kGWSelectableTool) {
        if (TGWHandler* target = GetCurrentTarget())
            target->DispatchCommand(menuCommand);
        return true;
    }
    // Key repeat arrives here with the tool already current. Returning early keeps the remembered
    // tool, which would otherwise be overwritten by the new one.
    if (command == GWGetCurrentTool())
        return true;
    fRememberedTool = 0;
    // Without Shift the tool lasts only while the key is down, and HandleKeyUp brings the old one
    // back. With Shift, or when there was no tool before, the new one stays.
    if (!event.modifiers[kQRModifierShift])
        fRememberedTool = GWGetCurrentTool();
    GWSelectToolEverywhere(command, true);
    return true;
}

bool TGWToolbarBehavior::HandleKeyUp(TQREvent& event)
{
    if (fRememberedTool != 0) {
        // Cleared before the selection, so that a key release handled during it does not restore
        // the tool twice.
        const int32 tool = fRememberedTool;
        fRememberedTool = 0;
        GWSelectToolEverywhere(tool, true);
    }
    return TGWBehavior::HandleKeyUp(event);
}

void GWRegisterToolbarParts()
{
    GWRegisterPart<TGWToolbarPart>(kGWToolbarPartClassName);
    GWRegisterPart<TGWToolbarWindoidPart>(kGWToolbarWindoidPartClassName);
    GWRegisterPart<TGWToolbarMenuItemPart>(kGWToolbarMenuItemPartClassName);
}
