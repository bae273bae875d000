/*
 * Edits a part resource as a live tree: the bytes are read into real parts, which are placed
 * inside the editor window and drawn there with selection frames, outlines and ids on top. While
 * the edit mode is on, clicks on the tree are taken from the parts and become selection changes,
 * or commands and trackers that are posted. The selection is the state the rest hangs on: the
 * property panel, the font palette and the hierarchy window are brought up to date from it, and a
 * counted change reloads the panel and, where the tree may differ, the hierarchy. Writing puts
 * back the position and visibility the root was read with. The document class at the end makes the
 * window, fills it and swaps it on a revert.
 */
#include "VLWindowPartEditor.h"

#include "GWAlertService.h"
#include "GWApplication.h"
#include "GWClipboard.h"
#include "GWFrameworkServices.h"
#include "GWNodePart.h"
#include "GWPartRegistry.h"
#include "GWWindoidPart.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRPlatformEvent.h"
#include "QRRunLoop.h"
#include "QRSystemServices.h"
#include "QRMenuBase.h"
#include "QRPort.h"
#include "QRStream.h"
#include "VLPartEditingCommands.h"
#include "VLPartEditorClasses.h"
#include "VLPartEditorPlugin.h"
#include "VLPartDragDrop.h"
#include "VLPartEditorServices.h"
#include "VLPartLookup.h"
#include "VLPartReader.h"
#include "VLPartTrackers.h"

#include <algorithm>

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);
constexpr const char* kRefusedText = "Unable to edit this resource visually, try the textual editor.";
constexpr const char* kPluginGroupText = "Plugin Group#";
constexpr const char* kHierarchyTitleText = "Hierarchy for ";
// The name under which a window resource is read: as a windoid while the editor reads it.
constexpr const char* kPlatformWindowClassName = "TGWWindow";

// The root sits this far into the editor window, which is this much larger than the root.
constexpr TQRPoint kRootPlace = {10, 10};
constexpr int32 kWindowMargin = 20;
constexpr int32 kEditorLayer = kGWLayerDocument;
constexpr int32 kEditorGrowStyle = 12;
constexpr TQRRect kClientSizeLimits = {1, 1, 32000, 32000};
constexpr int32 kMenuIndexBase = 10000;

constexpr TQRPoint kHierarchyOrigin = {400, 400};
constexpr int32 kHierarchyHeight = 500;

constexpr int32 kMarqueeBand = 2;
// The drop frame is inset by 2 and drawn 3 wide, so it reaches about 5 pixels in from the part's
// edge, and a band of 6 repaints all of it. Raise this value when the inset or the pen width
// grows, or traces of the old frame stay on the screen.
constexpr int32 kDropTargetBand = 6;
constexpr TQRRGB48 kDropTargetColor = {0, 0x8888, 0xAAAA};
constexpr int32 kDropTargetPenWidth = 3;
constexpr int32 kDropTargetInset = 2;
// The id's box around its text.
constexpr int32 kIDBoxMargin = 4;
constexpr int32 kIDTextFlags = kQRTextErase | kQRTextSingleLine | kQRTextCenteredLine;

// Changes after which the hierarchy keeps its rows: moves, nudges and resizes change no tree.
bool KeepsHierarchy(int32 command)
{
    // An unlisted command rebuilds the rows, so leaving one out costs some time at worst. Listing
    // a command that adds, removes or reorders parts would leave the hierarchy showing an outdated
    // tree.
    return (command >= 23000 && command <= 23003) || command == 23007 || command == 23008;
}

TGWBaseWindow* AsWindow(TGWLeafPart* part)
{
    return dynamic_cast<TGWBaseWindow*>(part);
}

// The part as a node whose children count as parts of the tree; null for a leaf.
TGWNodePart* AsContainer(TGWLeafPart* part)
{
    // Being a node is not enough. A node that answers false to IsContainer is treated as one
    // closed part: the point search ends at it, its children get no outlines or ids, and a drop on
    // it goes to its parent.
    auto* node = dynamic_cast<TGWNodePart*>(part);
    return node && part->IsContainer() ? node : nullptr;
}

} // namespace

// Ids under the bound read as decimal numbers and the rest as four-character codes. With a bound
// of 1000, id 12 gives "12" while 'OKAY' is far above the bound and gives its letters. The
// comparison is unsigned, so an id with its top bit set counts as a large value and is shown as a
// code, not as a negative number.
void VLPartIDText(TQRFourCC id, uint32 decimalBelow, TQRString& out)
{
    if (uint32(id) < decimalBelow)
        out.AssignNumber(int32(id));
    else
        out.AssignType(int32(id), false);
}

// ---- The window ---------------------------------------------------------------------------------

TVLWindowPartEditorInterface::TVLWindowPartEditorInterface()
    : TVLEditorWindow(TQRString255()),
      fSelection(std::make_unique<TVLPartSelection>()),
      fBackground(QRGlobalColorScheme.GetColor(TQRColorScheme::kLight))
{
}

TVLWindowPartEditorInterface::~TVLWindowPartEditorInterface()
{
    // The selection and the drop target refer to parts of the root's tree, so they let go before
    // the root does.
    fSelection.reset();
    fDropTarget = nullptr;
    fRoot = nullptr;
}

void TVLWindowPartEditorInterface::Create(TQRCountedPtr<TVLWindowPartEditorInterface>& out)
{
    // The nothrow form turns a failed allocation into the framework's own exception, which the
    // callers' TQRException handlers can catch; std::bad_alloc would pass them by.
    auto* window = new (std::nothrow) TVLWindowPartEditorInterface;
    if (!window)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(window);
}

const char* TVLWindowPartEditorInterface::GetClassName() const
{
    return kVLWindowPartEditorInterfaceClassName;
}

// ---- Reading and writing ------------------------------------------------------------------------

void TVLWindowPartEditorInterface::SetResourceData(const uint8* data, int32 size)
{
    // Declared outside the try so that the handler still holds a tree that was read but not yet
    // adopted and can detach it.
    TQRCountedPtr<TGWLeafPart> root;
    try {
        if (!data || size <= 0)
            QRThrow(kQRErrIO, kSource, __LINE__);
        TQRMemoryStream stream;
        stream.InitOnBuffer(data, size, kQRStreamRead);
        {
            // Panels built later read through the plain reader again: only the tree is read
            // for editing.
            TVLEditingReaderScope reader;
            TGWRegistryGuard windows(kPlatformWindowClassName, false);
            TGWPartRegistry::ReadPart(stream, root);
            if (!root)
                QRThrow(kQRErrIO, kSource, __LINE__);
            root->FinishLoading();
        }
        AdoptRoot(*root.Get());
    } catch (const TQRException&) {
        // A tree that failed before AdoptRoot stored it belongs to nobody else and is detached
        // here. Once it is fRoot, the window's own closing deals with it.
        if (root && root.Get() != fRoot.Get())
            root->Detach();
        Close();
        GWShowAlert(TQRHeapString(kRefusedText));
        // The user has already seen the alert, so the failure goes on to the caller as a cancel
        // and not as the error that was caught.
        QRThrow(kQRErrUserCancelled);
    }
}

// Takes a tree that has been read as the one being edited. An earlier root goes first, after the
// selection and the drop target that refer to its parts. Then the root's read state is noted, the
// window is sized around it, and it is added as a child and moved to its place on the canvas. The
// panel and palette updates come last, as they read fRoot.
void TVLWindowPartEditorInterface::AdoptRoot(TGWLeafPart& root)
{
    if (fRoot) {
        fSelection->Clear();
        fDropTarget = nullptr;
        fRoot->Detach();
        fRoot = nullptr;
        fRootTakenFromLayer = 0;
    }
    // Noted before the root is forced visible: a resource stored as hidden can be seen while it is
    // edited and is still written as hidden.
    fReadShown = root.IsShownFlag() ? 1 : 0;
    root.SetShown(true, false);
    TQRPoint size;
    root.GetSize(size);
    TQRRect frame;
    GetFrameRect(frame);
    // The margin of 20 is the root's offset of 10 on both sides: a 300 x 200 root gives a 320 x
    // 220 frame.
    frame.right = frame.left + size.x + kWindowMargin;
    frame.bottom = frame.top + size.y + kWindowMargin;
    SetFrameRect(frame, true, true);
    auto* windoid = dynamic_cast<TGWWindoidPart*>(&root);
    // A windoid that the layer window already holds is taken out of its layer before it becomes a
    // child here, so that it does not have two parents. The counted pointer keeps the layer node
    // while the windoid's link to it is cleared. The flag lets SetActive pass activation on by
    // hand in test mode.
    if (windoid && GWFrameworkServices().HasLayerWindow() && windoid->GetLayerNode()) {
        TQRCountedPtr<TGWNodePart> layer(windoid->GetLayerNode());
        layer->RemoveChild(windoid);
        windoid->SetLayerNode(nullptr);
        fRootTakenFromLayer = 1;
    }
    AddChild(&root);
    fRoot = &root;
    // The target is cleared before the editor takes it, so that keys go to the editor and not to a
    // part of the tree just added.
    SetTargetHandler(nullptr);
    BecomeTarget();
    // The position must be noted before the next line moves the root to (10, 10), since
    // GetResourceData writes this value.
    root.GetPosition(fReadPosition);
    root.SetPosition(kRootPlace, true, true);
    UpdatePartEditorWindow();
    UpdateFontPalette();
}

// Writes the tree as it would stand outside the editor. A root read hidden at (120, 80) and now
// shown at (10, 10) is set back to hidden and (120, 80) for the write, then returned to the
// canvas. Without a root the result is null, and size is set only when the write gives data. The
// history is cleared at the end, so undo does not reach back past a write.
uint8* TVLWindowPartEditorInterface::GetResourceData(int32& size)
{
    if (!fRoot)
        return nullptr;
    TGWLeafPart& root = *fRoot.Get();
    TQRPoint placed;
    root.GetPosition(placed);
    uint8* data = nullptr;
    {
        // The editor's placement and forced visibility come back however the write ends.
        struct TPlaced {
            TGWLeafPart& root;
            TQRPoint at;
            ~TPlaced()
            {
                root.SetPosition(at, false, false);
                root.SetShown(true, false);
            }
        } back{root, placed};
        root.SetPosition(fReadPosition, false, false);
        root.SetShown(fReadShown != 0, false);
        int32 written = 0;
        data = VLWritePartData(root, written);
        if (data)
            size = written;
    }
    ClearHistory();
    return data;
}

// Checks the form of the record and builds no part: the header must be readable, and each field is
// skipped as a block until the end token. True therefore means that the bytes can be walked
// through, not that a part can be made from them. Empty data, a token that cannot be read, an
// exception and a stream left in error all give false.
bool TVLWindowPartEditorInterface::IsResourceParsable(const uint8* data, int32 size)
{
    if (!data || size <= 0)
        return false;
    try {
        TQRMemoryStream stream;
        stream.InitOnBuffer(data, size, kQRStreamRead);
        TQRHeapString registryName, className;
        int32 extension = 0;
        if (!TGWPartRegistry::ReadHeader(stream, registryName, className, extension))
            return false;
        // The rest of the record, every field skipped, up to the block's end.
        for (;;) {
            TQRTokenBuffer token;
            if (TokenReadNext(stream, token) != kQRNoError)
                return false;
            if (TokenIsBlockEnd(token))
                break;
            TokenSkipBlock(stream);
        }
        return !stream.HasError();
    } catch (const TQRException&) {
        return false;
    }
}

// Gives the part that new, pasted and dropped parts go into: the content of a windoid root, else
// the root itself. The result is null without a root, and it can be a leaf when the resource is a
// single part, so callers that need children cast it first.
TGWLeafPart* TVLWindowPartEditorInterface::GetPartContainer() const noexcept
{
    if (auto* windoid = dynamic_cast<TGWWindoidPart*>(fRoot.Get()))
        if (TGWNodePart* content = windoid->GetContentPart())
            return content;
    return fRoot.Get();
}

// ---- Selection ----------------------------------------------------------------------------------

void TVLWindowPartEditorInterface::SetSelection(const TVLPartSelection& entries)
{
    // The same parts again cause no repaint and no panel reload.
    if (entries.HasSameParts(*fSelection))
        return;
    // The old frames are invalidated before Assign, while the entries that know where they are
    // still exist.
    fSelection->InvalidateFrames();
    fSelection->Assign(entries);
    fSelection->UpdateNestedFlags();
    SyncHierarchySelection();
    UpdatePartEditorWindow();
    UpdateFontPalette();
}

// Returns true only when a selected part was taken out, which needs exclusive to be false. An
// unselected part is added, and with exclusive it replaces the others. A part already selected
// stays as it is under exclusive, together with the rest of the selection, so that pressing on one
// of several selected parts can drag them all. The panel and the font palette are not updated
// here; the callers do that afterwards.
bool TVLWindowPartEditorInterface::SelectPart(TGWLeafPart* part, bool exclusive)
{
    if (!fRoot || !part)
        return false;
    bool removed = false;
    const int32 index = fSelection->Find(part);
    if (index < 0) {
        if (exclusive) {
            // The hierarchy's rows are cleared along with the selection because the call at the
            // end toggles one row: on cleared rows this selects the new part and nothing else.
            fSelection->Clear();
            Invalidate();
            if (IVLPartHierarchyView* hierarchy = FindHierarchyWindow())
                hierarchy->ClearSelection();
        }
        fSelection->Add(part);
    } else {
        if (exclusive)
            return false;
        fSelection->Remove(uint32(index));
        removed = true;
    }
    fSelection->UpdateNestedFlags();
    if (IVLPartHierarchyView* hierarchy = FindHierarchyWindow())
        hierarchy->ToggleSelection(part);
    return removed;
}

void TVLWindowPartEditorInterface::SelectAll()
{
    TGWNodePart* container = dynamic_cast<TGWNodePart*>(GetPartContainer());
    if (!container)
        return;
    // Works on a copy, as SetSelection compares what it is given with the current selection and
    // would do nothing if handed that same object. Starting from the current entries keeps parts
    // selected deeper in the tree; the loop adds the container's direct children and does not go
    // below them.
    TVLPartSelection all(*fSelection);
    for (uint32 i = 0; i < container->GetChildCount(); ++i)
        all.Add(container->GetChildAt(i));
    SetSelection(all);
}

void TVLWindowPartEditorInterface::SetMarquee(const TQRRect& rect)
{
    // The old outline is invalidated before the rectangle is replaced and the new one after it, so
    // both get repainted. An empty rectangle removes the marquee.
    if (!fMarquee.IsEmpty())
        InvalidateFrameBands(fMarquee, kMarqueeBand, kMarqueeBand);
    fMarquee = rect;
    if (!fMarquee.IsEmpty())
        InvalidateFrameBands(fMarquee, kMarqueeBand, kMarqueeBand);
}

void TVLWindowPartEditorInterface::SetDropTarget(TGWLeafPart* target)
{
    TQRRect bands;
    // The old target's bands are worked out before the pointer changes and the new target's after
    // it. Null takes the highlight away.
    if (fDropTarget) {
        RootBoundsToWindow(*fDropTarget.Get(), bands);
        InvalidateFrameBands(bands, kDropTargetBand, kDropTargetBand);
    }
    fDropTarget = target;
    if (fDropTarget) {
        RootBoundsToWindow(*fDropTarget.Get(), bands);
        InvalidateFrameBands(bands, kDropTargetBand, kDropTargetBand);
    }
}

// Repaints four strips along the edges and leaves the inside alone, so moving a large frame stays
// cheap. For {10, 10, 110, 60} with h and v of 6 the strips are {10, 10, 110, 16}, {10, 10, 16,
// 60}, {10, 54, 110, 60} and {104, 10, 110, 60}.
void TVLWindowPartEditorInterface::InvalidateFrameBands(const TQRRect& r, int32 h, int32 v)
{
    InvalidateRect({r.left, r.top, r.right, r.top + v});
    InvalidateRect({r.left, r.top, r.left + h, r.bottom});
    InvalidateRect({r.left, r.bottom - v, r.right, r.bottom});
    InvalidateRect({r.right - h, r.top, r.right, r.bottom});
}

void TVLWindowPartEditorInterface::RootBoundsToWindow(TGWLeafPart& part, TQRRect& out)
{
    part.GetBoundsInRoot(out);
    RootToLocalRect(out);
}

// ---- Support windows ----------------------------------------------------------------------------

void TVLWindowPartEditorInterface::ShowPanelFor(TGWLeafPart* part)
{
    VLService<TVLPartEditorWindowService>().ShowPanelFor(part, *this);
}

void TVLWindowPartEditorInterface::UpdatePartEditorWindow()
{
    if (!fRoot || !VLService<TVLPartEditorWindowService>().IsShown())
        return;
    // The part selected last decides what the panel shows; with nothing selected it is the root.
    TGWLeafPart* last = fSelection->LastPart();
    ShowPanelFor(last ? last : fRoot.Get());
}

void TVLWindowPartEditorInterface::UpdateFontPalette()
{
    TVLFontPaletteService& palette = VLService<TVLFontPaletteService>();
    if (!palette.GetShown())
        return;
    if (TGWLeafPart* last = fSelection->LastPart())
        palette.ShowStyle(*this, last->GetPartInfo().textStyle);
    else if (fRoot)
        ShowPanelFor(fRoot.Get());
}

// Asks the listeners for the hierarchy view, which answers by writing its pointer through the
// message data. No pointer is stored here, so none can outlive the view. The result is null when
// no listener answers, and every caller has to allow for that.
IVLPartHierarchyView* TVLWindowPartEditorInterface::FindHierarchyWindow()
{
    IVLPartHierarchyView* found = nullptr;
    Broadcast(kVLMsgFindHierarchy, this, &found);
    return found;
}

void TVLWindowPartEditorInterface::RefreshHierarchy()
{
    if (IVLPartHierarchyView* hierarchy = FindHierarchyWindow())
        hierarchy->ShowTree(fRoot.Get());
}

void TVLWindowPartEditorInterface::SaveHierarchyState(TQRPtrArray<TGWLeafPart>& list)
{
    IVLPartHierarchyView* hierarchy = FindHierarchyWindow();
    if (hierarchy && fRoot)
        hierarchy->GetCollapsed(list);
}

void TVLWindowPartEditorInterface::RestoreHierarchyState(const TQRPtrArray<TGWLeafPart>& list)
{
    IVLPartHierarchyView* hierarchy = FindHierarchyWindow();
    if (hierarchy && fRoot)
        hierarchy->SetCollapsed(list);
}

void TVLWindowPartEditorInterface::SyncHierarchySelection()
{
    IVLPartHierarchyView* hierarchy = FindHierarchyWindow();
    if (!hierarchy || !fRoot)
        return;
    // The view offers a toggle and no plain select, so its rows are cleared first. Toggling on top
    // of old rows would switch off those that should stay selected.
    hierarchy->ClearSelection();
    for (uint32 i = 0; i < fSelection->GetCount(); ++i)
        hierarchy->ToggleSelection(fSelection->At(i).GetPart());
}

void TVLWindowPartEditorInterface::OpenHierarchyWindow()
{
    if (!fRoot || FindHierarchyWindow())
        return;
    IVLPartHierarchyView* hierarchy = VLService<TVLHierarchyService>().Open();
    if (!hierarchy)
        return;
    TGWWindoidPart& window = hierarchy->GetWindoid();
    // The two windows listen to each other. This direction lets FindHierarchyWindow's broadcast
    // reach the view; the other lets the view's messages arrive in HandleMessage. Both links are
    // undone in Detach.
    AddListener(&window);
    window.AddListener(this);
    TQRHeapString title(kHierarchyTitleText);
    TQRHeapString own;
    CopyTitle(own);
    title.Append(own);
    window.SetTitle(title);
    hierarchy->ShowTree(fRoot.Get());
    TQRRect frame;
    window.GetFrameRect(frame);
    // The width the window came with is kept; its place and its height of 500 are set here.
    frame = {kHierarchyOrigin.x, kHierarchyOrigin.y, kHierarchyOrigin.x + frame.Width(),
             kHierarchyOrigin.y + kHierarchyHeight};
    window.SetFrameRect(frame, true, true);
    // On a short screen the window is moved up so that its bottom stays on the screen.
    window.FitToScreen(true, true, window.FitsToWorkArea());
    window.Show(true, true);
}

// ---- Editing ------------------------------------------------------------------------------------

void TVLWindowPartEditorInterface::PostEditCommand(std::unique_ptr<TGWCommand> command)
{
    PostCommand(std::move(command));
}

// A nested entry is left out because it travels inside its selected ancestor: with a group and a
// button in that group both selected, one copy is made, the group with its button. The copies
// belong to no tree, so the caller has to detach them when it is done with them.
void TVLWindowPartEditorInterface::CopySelectedParts(TQRPtrArray<TGWLeafPart>& out)
{
    TQRPtrArray<TGWLeafPart> originals;
    for (uint32 i = 0; i < fSelection->GetCount(); ++i) {
        const TVLSelectionEntry& entry = fSelection->At(i);
        if (!entry.IsNested() && entry.GetPart())
            VLAppend(originals, TQRCountedPtr<TGWLeafPart>(entry.GetPart()));
    }
    std::unique_ptr<TQRPtrArray<TGWLeafPart>> copies = VLCopyForEditing(originals);
    for (uint32 i = 0; i < copies->GetCount(); ++i)
        VLAppend(out, (*copies)[i]);
}

// The nested flags are worked out again because leaving out the root or its content changes them.
// With the root and one button selected, the button is nested in the root; once the root is
// dropped it stands for itself and is moved or deleted on its own account.
void TVLWindowPartEditorInterface::MovableSelection(TVLPartSelection& out) const
{
    for (uint32 i = 0; i < fSelection->GetCount(); ++i)
        if (TGWLeafPart* part = fSelection->At(i).GetPart(); part && !IsFixedPart(part))
            out.Add(part);
    out.UpdateNestedFlags();
}

void TVLWindowPartEditorInterface::DeleteSelection()
{
    TVLPartSelection removed;
    MovableSelection(removed);
    if (!removed.IsEmpty())
        PostEditCommand(std::make_unique<TVLRemovePartsCommand>(*this, removed));
}

void TVLWindowPartEditorInterface::PasteParts(TQRPtrArray<TGWLeafPart>& parts)
{
    TGWLeafPart* container = GetPartContainer();
    if (!container || parts.GetCount() == 0)
        return;
    TVLPartSelection pasted;
    pasted.FromParts(parts);
    auto command = std::make_unique<TVLCopyPartsCommand>(*this, *container, pasted, TQRArray<TQRRect>());
    // The command made its own copies.
    pasted.Clear();
    // The parts passed in are let go before the command is posted, because it works with the
    // copies it made in its constructor.
    VLDetachLooseParts(parts);
    PostEditCommand(std::move(command));
}

// Puts copies of the selected parts on the clipboard. The line argument is the caller's, so an
// exception names the command that asked for the copy.
void TVLWindowPartEditorInterface::CopyToClipboard(int32 line)
{
    TQRPtrArray<TGWLeafPart> copies;
    CopySelectedParts(copies);
    TGWApplication* application = GetApplication();
    IGWClipboard* clipboard = application ? application->GetClipboard() : nullptr;
    if (!clipboard)
        QRThrow(kQRErrInternal, kSource, line);
    TQRCountedPtr<TGWPartData> data;
    data.Adopt(new (std::nothrow) TGWPartData(copies));
    // The loose copies are detached before the null check, so they are let go whether or not the
    // allocation succeeded.
    VLDetachLooseParts(copies);
    if (!data)
        QRThrow(kQRErrNoMemory, kSource, line);
    // Cleared only once the new data exists: a copy that fails earlier leaves the clipboard as it
    // was.
    clipboard->Clear();
    clipboard->SetFlavor(data.Get());
}

void TVLWindowPartEditorInterface::NewPart(uint32 index)
{
    // The index is not checked here. DoCommand compares it with the plugin count before calling.
    TVLPluginDescriptor* plugin = VLGetPluginDescriptors()[index];
    TQRCountedPtr<TGWLeafPart> part;
    plugin->NewPart(0, &part);
    TGWLeafPart* container = GetPartContainer();
    if (!part || !container)
        return;
    TQRPtrArray<TGWLeafPart> parts;
    VLAppend(parts, part);
    PostEditCommand(std::make_unique<TVLAddPartsCommand>(*this, *container, parts));
}

// ---- Pointer and keys ---------------------------------------------------------------------------

namespace {

constexpr int16 kCursorResize = 10021;
constexpr int16 kCursorMove = 10017;
constexpr int16 kCursorArrow = -1;
constexpr uint32 kShiftBit = 1u << kQRModifierShift;
constexpr uint32 kControlBit = 1u << kQRModifierControl;
constexpr int16 kKeyBackspace = 8;
constexpr int16 kKeyTab = 9;
constexpr int16 kKeyEscape = 27;
constexpr int16 kKeyLeft = 28;
constexpr int16 kKeyRight = 29;
constexpr int16 kKeyUp = 30;
constexpr int16 kKeyDown = 31;

bool IsArrow(int16 key)
{
    // Relies on the four arrow codes running from 28 to 31 without a gap.
    return key >= kKeyLeft && key <= kKeyDown;
}

// The arrow's step: left, right, up, down.
TQRPoint ArrowStep(int16 key)
{
    switch (key) {
    case kKeyLeft: return {-1, 0};
    case kKeyRight: return {1, 0};
    case kKeyUp: return {0, -1};
    // Stands for the down arrow as well as for any other key, so callers test with IsArrow first.
    default: return {0, 1};
    }
}

} // namespace

// Finds the deepest part under a point given in the part's own coordinates; each level converts
// the point for the child it enters. A part none of whose children is hit is itself the answer.
// Null comes back for an excluded part, whose whole branch is skipped. The reverse flag walks the
// children from last to first, which decides which of two overlapping parts is found.
TGWLeafPart* TVLWindowPartEditorInterface::FindPartAt(TGWLeafPart& part, const TQRPoint& point, bool reverse,
                                                      const std::vector<TGWLeafPart*>* exclusions, bool stop)
{
    if (exclusions && std::find(exclusions->begin(), exclusions->end(), &part) != exclusions->end())
        return nullptr;
    TGWNodePart* node = AsContainer(&part);
    if (!node)
        return &part;
    const uint32 count = node->GetChildCount();
    for (uint32 n = 0; n < count; ++n) {
        TGWLeafPart& child = *node->GetChildAt(reverse ? count - 1 - n : n);
        TQRRect bounds;
        child.GetBoundsToParent(bounds);
        if (!bounds.Contains(point))
            continue;
        TQRPoint local = point;
        child.ParentToLocalPoint(local);
        if (TGWLeafPart* found = FindPartAt(child, local, reverse, exclusions, stop))
            return found;
        // The child lies under the point but its branch gave nothing because of an exclusion. With
        // stop the search ends here; without it a later sibling at the same place can still be
        // found.
        if (stop)
            return nullptr;
    }
    return &part;
}

// Lists the parts that the rectangle touches, even partly, with children ahead of their parent.
// The container itself is not listed. The rectangle is in the container's coordinates.
void TVLWindowPartEditorInterface::CollectPartsInRect(TGWLeafPart& container, const TQRRect& rect,
                                                      TQRPtrArray<TGWLeafPart>& out)
{
    TGWNodePart* node = AsContainer(&container);
    if (!node)
        return;
    for (uint32 i = 0; i < node->GetChildCount(); ++i) {
        TGWLeafPart& child = *node->GetChildAt(i);
        TQRRect meets;
        child.GetBoundsToParent(meets);
        if (!meets.Intersect(rect))
            continue;
        // The search goes on with the overlap alone, in the child's coordinates. A rectangle {0,
        // 0, 50, 50} and a child at {40, 40, 100, 100} meet in {40, 40, 50, 50}, which is {0, 0,
        // 10, 10} inside the child. Parts of a child that stick out of its bounds are thus not
        // picked up.
        child.ParentToLocalRect(meets);
        CollectPartsInRect(child, meets, out);
        VLAppend(out, TQRCountedPtr<TGWLeafPart>(&child));
    }
}

// Turns a point in the editor window into the part to pick, or null when it is outside the root.
// The point is first taken to root coordinates, which the root and the content can each convert to
// their own.
TGWLeafPart* TVLWindowPartEditorInterface::PartUnder(const TQRPoint& point, bool reverse)
{
    if (!fRoot)
        return nullptr;
    TGWLeafPart& root = *fRoot.Get();
    TQRRect bounds;
    RootBoundsToWindow(root, bounds);
    if (!bounds.Contains(point))
        return nullptr;
    TQRPoint inRoot = point;
    LocalToRootPoint(inRoot);
    TQRPoint local = inRoot;
    root.RootToLocalPoint(local);
    auto* windoid = dynamic_cast<TGWWindoidPart*>(&root);
    if (!windoid)
        return FindPartAt(root, local, reverse, nullptr, false);
    // A windoid's parts are looked for in its content first; its frame parts are never picked.
    TGWNodePart* content = windoid->GetContentPart();
    TGWLeafPart* found = nullptr;
    if (content) {
        TQRPoint inContent = inRoot;
        content->RootToLocalPoint(inContent);
        TQRRect contentBounds;
        content->GetBounds(contentBounds);
        if (contentBounds.Contains(inContent))
            found = FindPartAt(*content, inContent, reverse, nullptr, true);
    }
    if (!found) {
        std::vector<TGWLeafPart*> frame;
        windoid->GetFrameParts(frame);
        found = FindPartAt(root, local, reverse, &frame, false);
    }
    // The content stands for the root, so a hit on its empty area picks the root.
    return !found || found == content ? &root : found;
}

bool TVLWindowPartEditorInterface::FindClickTarget(const TQRPoint& point, uint32 modifiers, int32 clickValue)
{
    // Claiming the click in edit mode keeps it from the live parts: pressing a button in the tree
    // selects it and does not push it.
    if (fEditMode && PartUnder(point, false))
        return true;
    return TVLEditorWindow::FindClickTarget(point, modifiers, clickValue);
}

// Handles a press in edit mode: finds the part, then starts a marquee, changes the selection or
// begins a drag. Holding control searches the children in the opposite order, which reaches a part
// covered by another. Presses outside the tree, or in test mode, go to the base window.
void TVLWindowPartEditorInterface::HitTest(int32& result, const TQRPoint& point, uint32 modifiers)
{
    TGWLeafPart* part = fEditMode ? PartUnder(point, (modifiers & kControlBit) != 0) : nullptr;
    if (!part) {
        TVLEditorWindow::HitTest(result, point, modifiers);
        return;
    }
    ClientSelect();
    BecomeTarget();
    const bool shift = (modifiers & kShiftBit) != 0;
    const int32 index = fSelection->Find(part);
    bool marquee = false;
    // A marquee starts from a root that is already selected, so the first press on the background
    // selects the root and a later one can sweep. The corner handles are left out because dragging
    // them resizes the root.
    if (part == fRoot.Get() && index >= 0) {
        TQRPoint inRoot = point;
        LocalToRootPoint(inRoot);
        if (fSelection->At(uint32(index)).HitCornerHandle(inRoot) == kVLHandleNone) {
            // Any move or change of the keys with the button down sweeps a marquee.
            TQRPoint position = point;
            LocalToScreenPoint(position);
            TQRKeyModifiers keys = QRKeyModifiers();
            marquee = QRWaitMouseMoved(&position, &keys, 0, nullptr);
            if (marquee)
                BeginMarquee(*GetPartContainer(), point, shift);
        }
    }
    // SelectPart returns true when shift has just removed the part, and a part no longer selected
    // must not start a drag. After a marquee has begun, the selection is left to its tracker.
    if (!marquee && !SelectPart(part, !shift))
        BeginPartDrag(*part, point);
    UpdatePartEditorWindow();
    UpdateFontPalette();
    result |= 1;
}

bool TVLWindowPartEditorInterface::IsFixedPart(const TGWLeafPart* part) const noexcept
{
    // The root and its content can be selected, but they are kept out of moving, nudging and
    // deleting. Null is not fixed, so callers test for it separately.
    return part && (part == fRoot.Get() || part == GetPartContainer());
}

void TVLWindowPartEditorInterface::BeginPartDrag(TGWLeafPart& part, const TQRPoint& point)
{
    const int32 index = fSelection->Find(&part);
    TQRPoint inRoot = point;
    LocalToRootPoint(inRoot);
    // The handle is looked up at the point of the press, before the wait below, so the small
    // movement that starts the drag cannot slide off it.
    const int32 handle = index >= 0 ? fSelection->At(uint32(index)).HitCornerHandle(inRoot) : kVLHandleNone;
    TQRPoint position = point;
    LocalToScreenPoint(position);
    constexpr TQRPoint kDragTolerance = {2, 2};
    if (!QRWaitMouseMoved(&position, nullptr, 0, &kDragTolerance))
        return;
    // A handle works on fixed parts too, which is how the root is resized; moving is refused for
    // them.
    if (handle != kVLHandleNone)
        BeginResize(part, handle, point);
    else if (!IsFixedPart(&part))
        DragSelection(part, point);
}

void TVLWindowPartEditorInterface::BeginResize(TGWLeafPart& part, int32 handle, const TQRPoint& point)
{
    TQRPoint screen = point;
    LocalToScreenPoint(screen);
    TQRRect frame;
    part.GetBoundsInRoot(frame);
    PostCommand(std::make_unique<TVLPartResizeTracker>(*this, *fSelection, handle, screen, frame));
}

void TVLWindowPartEditorInterface::DragSelection(TGWLeafPart& part, const TQRPoint& point)
{
    TVLPartSelection dragged;
    // Starts inverted so that the first union gives that part's own rectangle. A plain zero
    // rectangle would stretch the drag bounds to the screen's origin.
    TQRRect bounds = kQRInvertedRect;
    for (uint32 i = 0; i < fSelection->GetCount(); ++i) {
        TGWLeafPart* selected = fSelection->At(i).GetPart();
        if (!selected || IsFixedPart(selected))
            continue;
        dragged.Add(selected);
        TQRRect r;
        selected->GetBounds(r);
        selected->LocalToScreenRect(r);
        bounds.Union(r);
    }
    dragged.UpdateNestedFlags();
    if (dragged.IsEmpty() || !GWFrameworkServices().HasLayerWindow())
        return;
    TQRPoint screen = point;
    LocalToScreenPoint(screen);
    TQRRect zone;
    part.GetBounds(zone);
    part.LocalToScreenRect(zone);
    TQRCountedPtr<TVLPartSelectionDragItem> item;
    item.Adopt(new TVLPartSelectionDragItem(dragged, *this));
    PostCommand(std::make_unique<TGWDragTracker>(item.Get(), screen, bounds, zone, true));
    // The frames go while the parts travel; the drag's end gives the selection back.
    SetSelection(TVLPartSelection());
}

void TVLWindowPartEditorInterface::BeginMarquee(TGWLeafPart& container, const TQRPoint& point, bool extend)
{
    if (!GetPlatformWindow())
        return;
    TQRPoint screen = point;
    LocalToScreenPoint(screen);
    PostCommand(std::make_unique<TVLPartMarqueeTracker>(*this, container, *fSelection, extend, screen));
}

// Picks the container that would take a drop and gives an acceptor for it. Test mode, a missing
// root, a drag without an item and a point outside the root are left to the base window. An item
// with no usable flavor leaves out null; otherwise the chosen flavor is noted in the drag values.
void TVLWindowPartEditorInterface::FindDropTarget(const TQRPoint& point, void* dragValues,
                                                  TQRCountedPtr<TGWPartRef>& out)
{
    auto* values = static_cast<TGWDragValues*>(dragValues);
    TQRRect bounds;
    if (fRoot)
        RootBoundsToWindow(*fRoot.Get(), bounds);
    if (!fEditMode || !fRoot || !values || !values->item || !bounds.Contains(point)) {
        TVLEditorWindow::FindDropTarget(point, dragValues, out);
        return;
    }
    out = nullptr;
    const TQRFourCC flavor = TVLPartDropAcceptor::ChooseFlavor(*values->item);
    if (!flavor)
        return;
    values->flavor = flavor;
    // The dragged parts are excluded along with the windoid's frame parts, since a part must not
    // be dropped into itself or its own children. The search runs without stop, so it looks past a
    // dragged part to whatever else lies under the point.
    std::vector<TGWLeafPart*> exclusions;
    if (auto* windoid = dynamic_cast<TGWWindoidPart*>(fRoot.Get()))
        windoid->GetFrameParts(exclusions);
    if (const TQRPtrArray<TGWLeafPart>* dragged = VLDraggedParts(*values->item))
        for (uint32 i = 0; i < dragged->GetCount(); ++i)
            exclusions.push_back((*dragged)[i].Get());
    TQRPoint local = point;
    LocalToRootPoint(local);
    fRoot->RootToLocalPoint(local);
    TGWLeafPart* found = FindPartAt(*fRoot.Get(), local, false, &exclusions, false);
    if (!found)
        found = fRoot.Get();
    // A leaf cannot hold parts, so a drop on a button goes into the container the button is in.
    TGWLeafPart* container = AsContainer(found) ? found : found->GetParent();
    // Parts go into a windoid root's content, never among its frame parts.
    if (container == fRoot.Get())
        container = GetPartContainer();
    if (container)
        out = TVLPartDropAcceptor::Make(*this, *container, *values->item).Get();
}

void TVLWindowPartEditorInterface::AdjustCursor(const TQRPoint& point, uint32 modifiers)
{
    TGWLeafPart* under = fEditMode ? PartUnder(point, false) : nullptr;
    if (!under) {
        TVLEditorWindow::AdjustCursor(point, modifiers);
        return;
    }
    int16 cursor = under == fRoot.Get() ? kCursorArrow : kCursorMove;
    // A selected part takes precedence over the plain hit, so the resize cursor shows over a
    // handle even where another part would be found. PartAt answers from the selection, so the
    // lookup below has an entry to find.
    if (TGWLeafPart* selected = fSelection->PartAt(*this, point, false)) {
        TQRPoint inRoot = point;
        LocalToRootPoint(inRoot);
        const int32 index = fSelection->Find(selected);
        cursor = fSelection->At(uint32(index)).HitCornerHandle(inRoot) != kVLHandleNone ? kCursorResize : kCursorMove;
    }
    SetCursorNow(cursor);
}

bool TVLWindowPartEditorInterface::HandleKeyDown(TQREvent& event)
{
    const int16 key = event.charCode;
    if (key == kKeyBackspace || key == kKeyEscape) {
        DeleteSelection();
        return true;
    }
    // Tab is used up here in edit mode, so it does not reach the base window's key handling.
    if (key == kKeyTab && fEditMode)
        return true;
    if (IsArrow(key)) {
        const TQRPoint step = ArrowStep(key);
        // With shift the same one-pixel step changes the size and not the place. The event's time
        // goes along because Join uses it when deciding whether to extend the previous nudge.
        Nudge(event.modifiers[kQRModifierShift] ? kVLCmdNudgeSize : kVLCmdNudgeMove, step.x, step.y, event.time);
        return true;
    }
    return TVLEditorWindow::HandleKeyDown(event);
}

// Walks the tree from the first selected part: up to the parent, down to the first child, left and
// right among the siblings without wrapping round. Where there is nowhere to go the selection
// stays, and the key still counts as handled.
bool TVLWindowPartEditorInterface::HandleCommandKey(TQREvent& event)
{
    const int16 key = event.charCode;
    if (!fEditMode || !fRoot || fSelection->IsEmpty() || !IsArrow(key))
        return TVLEditorWindow::HandleCommandKey(event);
    TGWLeafPart& from = *fSelection->FirstPart();
    TGWNodePart* parent = from.GetParent();
    TGWLeafPart* next = nullptr;
    if (key == kKeyUp) {
        // From a part lying directly in a windoid's content, up goes to the root: the content is
        // stepped over, just as a click on it picks the root.
        if (parent && &from != fRoot.Get())
            next = parent == GetPartContainer() && parent != fRoot.Get() ? fRoot.Get() : parent;
    } else if (key == kKeyDown) {
        // A windoid root's first part is its content's, as the content stands for the root.
        TGWLeafPart* holder = &from == fRoot.Get() ? GetPartContainer() : &from;
        TGWNodePart* node = AsContainer(holder);
        if (node && node->GetChildCount() > 0)
            next = node->GetChildAt(0);
    } else if (parent && &from != fRoot.Get()) {
        const TQRPtrArray<TGWLeafPart>& siblings = parent->GetChildren();
        for (uint32 i = 0; i < siblings.GetCount(); ++i) {
            if (siblings[i].Get() != &from)
                continue;
            if (key == kKeyLeft && i > 0)
                next = siblings[i - 1].Get();
            if (key == kKeyRight && i + 1 < siblings.GetCount())
                next = siblings[i + 1].Get();
        }
    }
    if (next) {
        SelectPart(next, true);
        UpdatePartEditorWindow();
        UpdateFontPalette();
    }
    return true;
}

void TVLWindowPartEditorInterface::Nudge(int32 number, int32 dx, int32 dy, int32 time)
{
    // The root stays where it was read: its place on the canvas is not saved.
    TVLPartSelection nudged;
    MovableSelection(nudged);
    if (nudged.IsEmpty())
        return;
    // A nudge that the previous undo step accepts is merged into it, so a run of arrow presses can
    // be undone at once. No command is posted in that case, so the redo list, the panel and the
    // window are brought up to date by hand.
    if (auto* last = dynamic_cast<TVLNudgeCommand*>(GetUndoCommand());
        last && last->Join(number, nudged, dx, dy, time)) {
        ClearRedo();
        VLService<TVLPartEditorWindowService>().ReloadPanel();
        Invalidate();
        return;
    }
    PostEditCommand(std::make_unique<TVLNudgeCommand>(number, *this, nudged, dx, dy, time));
}

// ---- Drawing ------------------------------------------------------------------------------------

void TVLWindowPartEditorInterface::Draw(TQRPort& port, const TQRRect& update)
{
    TVLEditorWindow::Draw(port, update);
    TQRRect content;
    GetFrameRect(content);
    ScreenToLocalRect(content);
    if (content.Intersect(update))
        port.FillRect(content, fBackground);
}

// Draws the editing marks over the parts, which the base draws first. The order gives the
// stacking: outlines and ids, then the selection frames, the drop target and the marquee. The
// port's clip and pen are saved for the whole method and restored when it ends.
void TVLWindowPartEditorInterface::DrawClipped(TQRPort& port, const TQRRect& update)
{
    TVLEditorWindow::DrawClipped(port, update);
    if (!fRoot || !IsShownFlag())
        return;
    TQRRect rootUpdate = update;
    LocalToRootRect(rootUpdate);
    TQRClipState clip(port);
    TQRPenState pen(port);
    // Called again before the later marks, so that they do not depend on the focus or clip that
    // earlier drawing left behind.
    auto focus = [&] {
        FocusPort(&port);
        port.ClipRect(rootUpdate);
    };
    focus();
    // Without outlines or ids there is nothing to draw per part: the tree is not walked.
    if (fShowOutlines || fShowPartIDs)
        DrawPartOverlays(*fRoot.Get(), port, rootUpdate);
    fSelection->DrawFrames(port, rootUpdate);
    if (fDropTarget) {
        TQRRect bounds;
        RootBoundsToWindow(*fDropTarget.Get(), bounds);
        // Intersect changes the rectangle it is called on, so the test uses a copy. Framing the
        // cut rectangle would draw an edge along the border of the update area. The marquee below
        // is tested in the same way.
        if (TQRRect meets = bounds; meets.Intersect(update)) {
            focus();
            TQRPenState targetPen(port);
            port.SetPen(kQRPenModeCopy, kQRPenSolid, kDropTargetPenWidth, kDropTargetColor);
            bounds.Inset(kDropTargetInset, kDropTargetInset);
            port.FrameRect(bounds);
        }
    }
    if (TQRRect meets = fMarquee; !fMarquee.IsEmpty() && meets.Intersect(update)) {
        focus();
        port.FrameRect(fMarquee);
    }
}

void TVLWindowPartEditorInterface::DrawPartOverlays(TGWLeafPart& part, TQRPort& port, const TQRRect& rootUpdate)
{
    TQRRect r;
    RootBoundsToWindow(part, r);
    if (fShowOutlines) {
        port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, kQRBlack);
        port.FrameRect(r);
    }
    if (fShowPartIDs)
        DrawPartID(part, port, r);
    TGWNodePart* node = AsContainer(&part);
    if (!node)
        return;
    for (uint32 i = 0; i < node->GetChildCount(); ++i) {
        TGWLeafPart& child = *node->GetChildAt(i);
        TQRRect bounds;
        child.GetBoundsInRoot(bounds);
        // The child gets the update area cut down to its own bounds, so branches outside the area
        // are not walked at all. The outline is still drawn from the part's full bounds, which the
        // call works out for itself.
        if (TQRRect meets = bounds; meets.Intersect(rootUpdate))
            DrawPartOverlays(child, port, meets);
    }
}

void TVLWindowPartEditorInterface::DrawPartID(TGWLeafPart& part, TQRPort& port, const TQRRect& r)
{
    TQRTextState text(port);
    TQRPortState colours(port);
    TQRPenState pen(port);
    port.PenNormal();
    port.SetTextColor(kQRRed);
    port.SetBackColor(kQRWhite);
    const TQRFontSpec font;
    port.SetFont(font);
    TQRString15 id;
    VLPartIDText(part.GetID(), kVLPartIDDecimalBelow, id);
    TQRFontInfo info;
    port.GetFontInfo(info);
    const int32 width = port.TextWidth(id) + kIDBoxMargin;
    const int32 height = info.ascent + info.descent + info.leading + kIDBoxMargin;
    // Centres the box on the part. For bounds {10, 10, 110, 50} the centre is (60, 30); a text 20
    // wide and a font 14 high give a box of 24 x 18, that is {48, 21, 72, 39}. The right and
    // bottom edges are counted from the left and top ones, so an odd size does not lose a pixel to
    // the halving.
    const TQRPoint centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const TQRRect box = {centre.x - width / 2, centre.y - height / 2, centre.x - width / 2 + width,
                         centre.y - height / 2 + height};
    port.DrawText(box, id, kQRAlignCenter, kIDTextFlags);
}

// ---- Window set-up ------------------------------------------------------------------------------

void TVLWindowPartEditorInterface::AfterRead(TQRStream& stream)
{
    TVLEditorWindow::AfterRead(stream);
    TQRHeapString title;
    CopyTitle(title);
    ApplyWindowInfo(title);
}

// Fixes the editor window's own behaviour whatever its resource says. It starts from the current
// info, so fields not set here keep the values that were read.
void TVLWindowPartEditorInterface::ApplyWindowInfo(const TQRString& title)
{
    TQRWindowInfo info = GetWindowInfo();
    info.title.Assign(title);
    info.limitRect = {-32768, -32768, 32767, 32767};
    info.sizeLimits = {20, 20, 32767, 32767};
    info.hasCloseBox = 1;
    info.resizable = 1;
    info.floating = 0;
    info.hasZoomBox = 0;
    info.sizeState = 1;
    info.growStyle = kEditorGrowStyle;
    info.initiallyVisible = 1;
    SetWindowInfo(info);
    SetLayer(kEditorLayer);
    SetHasMenuBar(true);
    SetMenuBarID(kVLWindowPartEditorMenuBarID);
    SetSizeLimits(kClientSizeLimits);
}

// Builds the menu bar and adds an item for each plugin, with a new submenu at every multiple of
// the group size. Numbering starts at 2: the first added submenu is "Plugin Group#2", the next
// "Plugin Group#3". An item's command is the base plus the plugin's index, which DoCommand turns
// back into the index, so the order of the plugin list must stay the same in between.
bool TVLWindowPartEditorInterface::InstallMenus(TQRMenuBase& menuBar)
{
    menuBar.LoadMenuBar(kVLWindowPartEditorMenuBarID, kMenuIndexBase);
    menuBar.InsertSeparator(kVLWindowPartEditorMenuID, -1);
    const TQRArray<TVLPluginDescriptor*>& plugins = VLGetPluginDescriptors();
    int16 submenu = -1;
    for (uint32 i = 0; i < plugins.GetCount(); ++i) {
        if (i % kVLNewPartsPerSubmenu == 0) {
            const int32 group = int32(i / kVLNewPartsPerSubmenu);
            TQRHeapString title(kPluginGroupText);
            TQRString15 number;
            number.AssignNumber(group + 2);
            title.Append(number);
            submenu = menuBar.InsertSubmenu(kVLWindowPartEditorMenuID, title, int16(kVLNewPartFirstSubmenuID + group), -1);
        }
        // Plugins that have no submenu to go into get no item, but the count goes on, so the
        // commands of the others still match their indexes.
        if (submenu != -1)
            menuBar.InsertItem(submenu, plugins[i]->GetDisplayName(), -1, kVLCmdNewPartBase + int32(i), false);
    }
    return true;
}

void TVLWindowPartEditorInterface::SetActive(bool active)
{
    TVLEditorWindow::SetActive(active);
    if (active) {
        UpdatePartEditorWindow();
        UpdateFontPalette();
    } else {
        // The panel shows a part of this editor, so it is dropped when the window stops being the
        // active one.
        VLService<TVLPartEditorWindowService>().DropPanel();
    }
    TGWBaseWindow* rootWindow = AsWindow(fRoot.Get());
    // A root window taken from its layer is passed the activation here, and only in test mode,
    // where it should act like a running window. While it is being edited it is left alone.
    if (!fRootTakenFromLayer || fEditMode || !rootWindow || rootWindow == this)
        return;
    if (active) {
        // The root window takes activation without taking the target from the editor.
        TQRCountedPtr<TGWHandler> target(rootWindow->GetTargetHandler());
        rootWindow->SetTargetHandler(nullptr);
        rootWindow->SetActive(true);
        // The target that was put aside comes back after the activation. If it was the root window
        // itself, null is set in its place.
        rootWindow->SetTargetHandler(target.Get() == rootWindow ? nullptr : target.Get());
    } else {
        rootWindow->SetActive(false);
    }
}

void TVLWindowPartEditorInterface::Activate(bool flag)
{
    // Edit mode calls the leaf version directly and so passes over the window's own handling. The
    // tree's activation is switched separately by the test mode command.
    if (fEditMode)
        TGWLeafPart::Activate(flag);
    else
        TVLEditorWindow::Activate(flag);
}

// ---- Handler ------------------------------------------------------------------------------------

void TVLWindowPartEditorInterface::SetupMenus()
{
    TVLEditorWindow::SetupMenus();
    for (int32 command : {1103, 1104, 1105, 1106, 1110, 1130, kVLCmdWindowProperties, kVLCmdShowPartEditorWindow,
                          kVLCmdShowFontPalette, kVLCmdShowHierarchy})
        QREnableMenuCommand(command, true);
    QREnableCheckMenuCommand(kVLCmdShowPartIDs, true, fShowPartIDs != 0);
    QREnableCheckMenuCommand(kVLCmdOption22004, true, fOption22004 != 0);
    QREnableCheckMenuCommand(kVLCmdOption22005, true, fOption22005 != 0);
    QREnableCheckMenuCommand(kVLCmdShowOutlines, true, fShowOutlines != 0);
    QREnableMenuCommand(kVLCmdSelectByID, fRoot.Get() != nullptr);
    QREnableMenuCommand(kVLCmdReserved22009, false);
    QREnableMenuCommand(kVLCmdReserved22010, false);
    // The item says the opposite of the flag: it is checked while fEditMode is 0.
    QREnableCheckMenuCommand(kVLCmdTestMode, true, fEditMode == 0);
    QREnableCheckMenuCommand(kVLCmdShowPartPalette, true, VLService<TVLPartPaletteService>().IsVisible());
    for (int32 command = kVLCmdFirstLaterCommand; command <= kVLCmdLastLaterCommand; ++command)
        QREnableMenuCommand(command, true);
    const uint32 plugins = VLGetPluginDescriptors().GetCount();
    for (uint32 i = 0; i < plugins; ++i)
        QREnableMenuCommand(kVLCmdNewPartBase + int32(i), true);
}

void TVLWindowPartEditorInterface::SetOption(uint8& option)
{
    // Flips the option, whatever its value, so a second call undoes the first.
    option = option ? 0 : 1;
    Invalidate();
}

// Runs the editor's commands. A command it knows returns true even when there is nothing to do,
// such as a paste without parts on the clipboard, so it does not go on to the base window. Numbers
// from the new part base upwards are matched with the plugins at the end.
bool TVLWindowPartEditorInterface::DoCommand(int32 command)
{
    switch (command) {
    case 1103:
        // The copy comes first: if it throws, the parts have not been deleted.
        CopyToClipboard(__LINE__);
        DeleteSelection();
        return true;
    case 1104: CopyToClipboard(__LINE__); return true;
    case 1105: {
        TGWApplication* application = GetApplication();
        IGWClipboard* clipboard = application ? application->GetClipboard() : nullptr;
        TQRCountedPtr<IGWFlavorData> flavor;
        if (!clipboard || clipboard->GetFlavor(kGWFlavorPart, flavor, false) != kQRNoError)
            return true;
        auto* data = dynamic_cast<TGWPartData*>(flavor.Get());
        if (!data)
            return true;
        TQRPtrArray<TGWLeafPart> parts;
        parts.SetGrowth(8);
        {
            // The scope covers the reading alone, so that pasted parts are built for editing like
            // those of the resource, while anything read afterwards uses the plain reader.
            TVLEditingReaderScope reader;
            data->ReadParts(parts);
        }
        PasteParts(parts);
        return true;
    }
    case 1106: DeleteSelection(); return true;
    case 1110: SelectAll(); return true;
    case 1130:
        if (!fSelection->IsEmpty() && GetPartContainer())
            PostEditCommand(
                std::make_unique<TVLCopyPartsCommand>(*this, *GetPartContainer(), *fSelection, TQRArray<TQRRect>()));
        return true;
    case kVLCmdWindowProperties:
        if (fRoot)
            ShowPanelFor(fRoot.Get());
        return true;
    case kVLCmdShowPartEditorWindow:
        VLService<TVLPartEditorWindowService>().Show();
        UpdatePartEditorWindow();
        return true;
    case kVLCmdShowFontPalette:
        VLService<TVLFontPaletteService>().Show(*this);
        UpdateFontPalette();
        return true;
    case kVLCmdShowPartIDs: SetOption(fShowPartIDs); return true;
    case kVLCmdOption22004: SetOption(fOption22004); return true;
    case kVLCmdOption22005: SetOption(fOption22005); return true;
    case kVLCmdShowOutlines: SetOption(fShowOutlines); return true;
    case kVLCmdSelectByID: {
        TQRFourCC id = 0;
        if (!fRoot || !VLService<TVLPartIDService>().AskPartID(*fRoot.Get(), id) || id == 0)
            return true;
        TQRCountedPtr<IGWPart> found;
        fRoot->CopyPartByID(id, found);
        if (found && found->GetLeafPart()) {
            SelectPart(found->GetLeafPart(), true);
            UpdatePartEditorWindow();
            UpdateFontPalette();
        }
        return true;
    }
    case kVLCmdReserved22009:
    case kVLCmdReserved22010: return true;
    case kVLCmdTestMode:
        SetOption(fEditMode);
        // SetOption has already flipped the flag, so the test sees the new state: entering test
        // mode activates the tree and returning to editing deactivates it.
        if (fRoot)
            fRoot->Activate(fEditMode == 0);
        return true;
    case kVLCmdShowHierarchy: OpenHierarchyWindow(); return true;
    case kVLCmdShowPartPalette: VLService<TVLPartPaletteService>().Show(true); return true;
    default: break;
    }
    if (command >= kVLCmdNewPartBase && fRoot) {
        const uint32 index = uint32(command - kVLCmdNewPartBase);
        // A command past the last plugin falls through to the base window.
        if (index < VLGetPluginDescriptors().GetCount()) {
            NewPart(index);
            return true;
        }
    }
    return TVLEditorWindow::DoCommand(command);
}

bool TVLWindowPartEditorInterface::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    switch (type) {
    case kVLMsgSelectParts:
        if (fRoot && data) {
            fSelection->InvalidateFrames();
            // The parts are assigned directly and not through SetSelection, which would clear and
            // toggle the rows of the hierarchy in answer to its own message.
            fSelection->FromParts(*static_cast<TQRPtrArray<TGWLeafPart>*>(data));
            UpdatePartEditorWindow();
            UpdateFontPalette();
            Invalidate();
        }
        return true;
    case kVLMsgSelectionNoted: return true;
    case kVLMsgReorderParts:
        if (fRoot && data) {
            const auto& request = *static_cast<const TVLReorderRequest*>(data);
            // The request is checked before a command is made, so a move that is not allowed
            // leaves no step in the history.
            if (request.parts && request.target &&
                TVLReorderPartsCommand::Allows(*this, *request.parts, *request.target))
                PostEditCommand(
                    std::make_unique<TVLReorderPartsCommand>(*this, *request.parts, *request.target, request.flag != 0));
        }
        return true;
    case kVLMsgHierarchyClosed:
        // Once the closing window is no longer a listener, FindHierarchyWindow stops finding it
        // and the command can open a new one.
        if (IVLPartHierarchyView* hierarchy = FindHierarchyWindow())
            RemoveListener(&hierarchy->GetWindoid());
        return true;
    case kVLMsgApplyFont: {
        // Only the editor whose selection the palette shows: the others' parts are not the user's.
        TVLFontPaletteService& service = VLService<TVLFontPaletteService>();
        IGWHandler* palette = service.GetShown();
        if (palette && sender == palette && data && !fSelection->IsEmpty() && service.Serves(*this))
            PostEditCommand(
                std::make_unique<TVLApplyFontCommand>(*this, *fSelection, *static_cast<const TQRFontSpec*>(data)));
        return true;
    }
    default: return TVLEditorWindow::HandleMessage(type, sender, data);
    }
}

// Brings the support windows in line after an edit. Showing the tree again builds the rows anew,
// so the collapsed parts are read out before it and put back after it, and the selection is set
// last, on the final rows. The panel is reloaded for every command, as moves and resizes change
// the values it shows.
void TVLWindowPartEditorInterface::CountChange(int32 command)
{
    if (!KeepsHierarchy(command) && FindHierarchyWindow()) {
        TQRPtrArray<TGWLeafPart> collapsed;
        SaveHierarchyState(collapsed);
        RefreshHierarchy();
        RestoreHierarchyState(collapsed);
        SyncHierarchySelection();
    }
    VLService<TVLPartEditorWindowService>().ReloadPanel();
    TVLEditorWindow::CountChange(command);
}

void TVLWindowPartEditorInterface::Detach()
{
    // The hierarchy is found by broadcast, so it has to be dealt with before the listener links
    // go. It lets go of the tree, both links are cut, and then it is closed, so that its closing
    // message does not come back to an editor being taken down.
    if (IVLPartHierarchyView* hierarchy = FindHierarchyWindow()) {
        // Holds the window through the calls below, which remove it as a listener and close it.
        TQRCountedPtr<TGWWindoidPart> window(&hierarchy->GetWindoid());
        hierarchy->ShowTree(nullptr);
        RemoveListener(window.Get());
        window->RemoveListener(this);
        window->Close();
    }
    VLService<TVLPartEditorWindowService>().ForgetEditor(*this);
    VLService<TVLFontPaletteService>().RemoveListener(*this);
    // The selection and the drop target let go of their parts before the base detaches the tree.
    // The history comes last.
    fSelection->Clear();
    fDropTarget = nullptr;
    TVLEditorWindow::Detach();
    ClearHistory();
}

// ---- The document -------------------------------------------------------------------------------

TVLWindowPartEditor::TVLWindowPartEditor(TVLDBResource& entry, const TQRString& title) : TVLEditor(&entry)
{
    fTitle.Assign(title);
}

// Loads the editor window from its own resource and titles it, but does not fill or show it.
// Revert calls this too, to get a second window beside the old one.
void TVLWindowPartEditor::MakeWindow(TQRCountedPtr<TVLEditorWindow>& out)
{
    TQRCountedPtr<TVLWindowPartEditorInterface> window;
    VLLoadOwnPart(kVLWindowPartEditorInterfaceClassName, kGWTypeWindow, kVLWindowPartEditorWindowID, window, kSource,
                  __LINE__);
    window->SetTitle(fTitle);
    out = window.Get();
}

void TVLWindowPartEditor::LoadContent()
{
    TVLEditor::LoadContent();
    // Only an editor that opened brings the support windows up.
    VLService<TVLPartEditorWindowService>().Show();
    VLService<TVLPartPaletteService>().Show(false);
    if (TVLWindowPartEditorInterface* window = GetPartWindow())
        window->UpdatePartEditorWindow();
}

// Reverts by swapping windows: a fresh one takes the old one's place on the screen, the content is
// loaded again, and the new window is shown when that is done. Without a window the base does all
// the work.
void TVLWindowPartEditor::Revert()
{
    TQRCountedPtr<TVLEditorWindow> old;
    GetWindow(old);
    if (!old) {
        TVLEditor::Revert();
        return;
    }
    TQRCountedPtr<TVLEditorWindow> fresh;
    MakeWindow(fresh);
    fresh->SetFramePosition(old->GetFramePosition());
    // The document keeps a window throughout and lets the old one go before it closes, so
    // closing it does not end the document.
    AdoptWindow(fresh.Get());
    RemoveWindow(old.Get());
    old->Close();
    // Runs after the fresh window has been adopted, so that the content read again goes into it
    // and not into the closed one.
    TVLEditor::Revert();
    fresh->Show(true, true);
}
