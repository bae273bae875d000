/*
 * Runs a drawer of sample parts and the functions that build, show, save and close the one palette
 * held in gPalette. A click in the list starts a drag of a copy while the sample stays; the drag
 * item offers both, so a drop back on the list moves the sample, and parts from elsewhere are
 * added as copies. The palette keeps one description per sample, matched by index, so the two must
 * be added and removed together. It is built when first shown and written to its file only when
 * something changed.
 */
#include "VLPartPalette.h"

#include "GWAlertService.h"
#include "GWApplication.h"
#include "GWApplicationInterface.h"
#include "GWDialogoidPart.h"
#include "GWEditTextPart.h"
#include "GWSolidColorPart.h"
#include "GWStaticTextPart.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRFile.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "QRToken.h"
#include "VLImageDropOnPart.h"
#include "VLPartEditorPlugin.h"
#include "VLPartEditorServices.h"
#include "VLPartEditorWindow.h"
#include "VLPartLookup.h"
#include "VLPartReader.h"
#include "VLPartSelection.h"
#include "VLWindowPartEditorDescriptor.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

namespace {

constexpr const char* kSource = "Editors\\Support\\VLPartPalette";
constexpr const char* kPlatformWindowClassName = "TGWWindow";
// The palette's own classes, and the inert ground its window is painted with.
constexpr const char* const kPaletteClasses[] = {kVLPartPaletteClassName, kVLPartPaletteScrollPartClassName,
                                                 kVLImageDropOnPartClassName, kGWSolidColorPartClassName};
// The data folder among the application's support folders.
constexpr int32 kApplicationDataFolder = 1;
// The list's frames: 2 pixels outside each part; the drop highlight 5 pixels inside the list.
constexpr int32 kPartFrameOutset = 2;
// Must stay wider than the 2-pixel highlight frame, or switching the highlight off would leave
// parts of it on the screen.
constexpr int32 kDropBand = 5;
constexpr TQRRGB48 kDropHighlightColor = {0, 0, 65535};

// Set only once a palette is completely built, and emptied by VLClosePartPalette; code that uses
// it has to expect null.
TQRCountedPtr<TVLPartPalette> gPalette;
// True while BuildPalette runs, so that a nested request to show the palette gets null instead of
// building a second one.
bool gBuilding = false;
bool gReadFailureShown = false;
// The full path once it has been worked out; empty means it must still be determined.
TQRHeapString gPaletteFile;
TQRHeapString gFolderOverride;
// Kept apart from the text, because an empty folder name is a valid override and differs from
// having none.
bool gHaveFolderOverride = false;

bool IsPaletteClass(const TQRString& name)
{
    return std::any_of(std::begin(kPaletteClasses), std::end(kPaletteClasses),
                       [&](const char* own) { return name.EqualsIgnoreCase(TQRString255(own)); });
}

// The palette that holds the part, through its parents.
TVLPartPalette* PaletteOf(TGWLeafPart& part)
{
    // Starts at the parent, so the part itself is not considered; null when it stands in no
    // palette.
    for (TGWNodePart* up = part.GetParent(); up; up = up->GetParent())
        if (auto* palette = dynamic_cast<TVLPartPalette*>(up))
            return palette;
    return nullptr;
}

// The parts a drag item gives for the flavour, or null.
const TQRPtrArray<TGWLeafPart>* PartsOf(IGWDragItem& item, TQRFourCC flavor, bool move)
{
    // The list belongs to the drag item and is valid only as long as the item is. The cast holds
    // for the two flavours this code asks for, both of which carry an array of parts.
    void* data = nullptr;
    if (item.GetFlavorData(flavor, move, &data) != kGWFlavorFound || !data)
        return nullptr;
    return static_cast<const TQRPtrArray<TGWLeafPart>*>(data);
}

bool Offers(IGWDragItem& item, TQRFourCC flavor)
{
    TQRArray<TQRFourCC> flavors;
    flavors.SetGrowth(4);
    item.GetFlavors(flavors);
    for (uint32 i = 0; i < flavors.GetCount(); ++i)
        if (flavors[i] == flavor)
            return true;
    return false;
}

// Copies through the part stream with the palette reader.
std::unique_ptr<TQRPtrArray<TGWLeafPart>> PaletteCopies(const TQRPtrArray<TGWLeafPart>& parts)
{
    // Must be in force before the cloning starts, since the copies are read back from a stream and
    // the reader decides which classes they get.
    TVLPaletteReaderScope reader;
    std::unique_ptr<TQRPtrArray<TGWLeafPart>> copies = ClonePartArray(parts);
    if (!copies)
        QRThrow(kQRErrNoMemory);
    return copies;
}

void Alert(const std::string& text)
{
    GWShowAlert(TQRHeapString(text.c_str()));
}

std::string FailureText(const char* what, int32 code)
{
    char number[16];
    // Codes such as 0x80010005 are negative as int32; the cast prints them as eight plain hex
    // digits, which fit the buffer with room to spare.
    std::snprintf(number, sizeof number, "%08X", uint32(code));
    return std::string(what) + " \"" + VLGetPartPaletteFile().Buffer() + "\" (error 0x" + number + ").";
}

} // namespace

// ---- Reader --------------------------------------------------------------------------------------

void TVLPalettePartReader::CreatePart(TQRStream& stream)
{
    // The palette's own classes are created as themselves, all others as editing parts. A class
    // missing among the others is reported as kQRErrInternal, while other error codes pass
    // unchanged. On return fPart is set, since a creator that gives nothing also ends in an
    // exception.
    const TQRString& registryName = GetRegistryName();
    if (IsPaletteClass(registryName)) {
        TGWPartRegistry::CreateCreatable(registryName, GetExtensionCode(), stream, fPart);
    } else {
        try {
            VLCreateEditingPart(registryName, GetClassName(), GetExtensionCode(), stream, fPart);
        } catch (const TQRException& e) {
            if (e.GetCode() != kQRErrNoPartClass)
                throw;
            throw TQRException(kQRErrInternal, 0, kSource, __LINE__);
        }
    }
    if (!fPart)
        throw TQRException(kQRErrInternal, 0, kSource, __LINE__);
}

std::unique_ptr<TGWPartReader> VLNewPalettePartReader()
{
    return std::make_unique<TVLPalettePartReader>();
}

TVLPaletteReaderScope::TVLPaletteReaderScope()
    : fReader(&VLNewPalettePartReader), fWindows(kPlatformWindowClassName, false)
{
}

// ---- List ----------------------------------------------------------------------------------------

TVLPartPaletteScrollPart::TVLPartPaletteScrollPart() = default;
TVLPartPaletteScrollPart::~TVLPartPaletteScrollPart() = default;

void TVLPartPaletteScrollPart::Create(TQRCountedPtr<TVLPartPaletteScrollPart>& out)
{
    out.Adopt(new (std::nothrow) TVLPartPaletteScrollPart);
    if (!out)
        QRThrow(kQRErrNoMemory);
}

const char* TVLPartPaletteScrollPart::GetClassName() const
{
    return kVLPartPaletteScrollPartClassName;
}

void TVLPartPaletteScrollPart::Draw(TQRPort& port, const TQRRect& area)
{
    // The base draws first, so that the frames lie over the samples. Pen and transparency are put
    // back at the end for whatever is drawn next through the same port.
    TGWScrollPart::Draw(port, area);
    int32 mode = 0, kind = 0, width = 0;
    TQRRGB48 color;
    port.GetPen(mode, kind, width, color);
    const float transparency = port.GetTransparency();
    port.SetTransparency(0);
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, kQRBlack);
    for (uint32 i = 0; i < GetChildCount(); ++i) {
        TQRRect frame;
        GetChildAt(i)->GetBoundsToParent(frame);
        frame.Inset(-kPartFrameOutset, -kPartFrameOutset);
        // Intersect cuts its own rectangle down, so a copy is tested and the whole frame is drawn.
        // Drawing the cut one would put lines at the edge of the update area.
        TQRRect touched = frame;
        if (touched.Intersect(area))
            port.FrameRect(frame);
    }
    if (fDropHighlight) {
        TQRRect bounds;
        GetBounds(bounds);
        port.SetPen(kQRPenModeCopy, kQRPenSolid, 2, kDropHighlightColor);
        port.FrameRect(bounds);
    }
    port.SetPen(mode, kind, width, color);
    port.SetTransparency(transparency);
}

int32 TVLPartPaletteScrollPart::PartIndexAt(const TQRPoint& point)
{
    // Runs from the last child to the first, so where samples overlap the later one wins. Hidden
    // samples are passed over, and -1 means that no sample lies there.
    for (uint32 i = GetChildCount(); i > 0; --i) {
        TGWLeafPart* part = GetChildAt(i - 1);
        TQRRect bounds;
        part->GetBoundsToParent(bounds);
        if (part->IsShownFlag() && bounds.Contains(point))
            return int32(i - 1);
    }
    return -1;
}

void TVLPartPaletteScrollPart::HitTest(int32& result, const TQRPoint& point, uint32 modifiers)
{
    // A disabled or hidden list, and a click beside the samples, leave the click to the base
    // class. Otherwise the click is taken, the palette is told the index, and a drag of a fresh
    // copy is posted.
    const int32 index = IsEnabled() && IsVisible() ? PartIndexAt(point) : -1;
    if (index < 0) {
        TGWScrollPart::HitTest(result, point, modifiers);
        return;
    }
    result = kGWClickTaken;
    // Handlers get the address of this local and must read it during the call. They must also
    // leave the order of the list alone, as the index is used again below.
    int32 clicked = index;
    Notify(kVLMsgPalettePartClicked, &clicked);
    TQRCountedPtr<TGWLeafPart> part(GetChildAt(uint32(index)));
    TQRPtrArray<TGWLeafPart> sources;
    VLAppend(sources, part);
    TQRCountedPtr<TVLPaletteDragItem> item;
    TVLPaletteDragItem::Make(*this, sources, item);
    TQRPoint start = point;
    LocalToScreenPoint(start);
    // The sample's own frame in screen coordinates, which matches the start point converted above;
    // the tracker needs both in the same system.
    TQRRect bounds;
    part->GetBounds(bounds);
    part->LocalToScreenRect(bounds);
    PostCommand(std::make_unique<TGWDragTracker>(item.Get(), start, bounds, bounds, true));
}

int32 TVLPartPaletteScrollPart::IndexOfPart(const TGWLeafPart* part) const noexcept
{
    for (uint32 i = 0; i < GetChildCount(); ++i)
        if (GetChildAt(i) == part)
            return int32(i);
    return -1;
}

bool TVLPartPaletteScrollPart::FindCursorPart(const TQRPoint&, uint32, TQRCountedPtr<TGWLeafPart>& out)
{
    if (!IsEnabled() || !IsVisible())
        return false;
    // The list answers for itself and not for the sample under the pointer, so the cursor calls
    // arrive here, where the description can be shown.
    out = this;
    return true;
}

void TVLPartPaletteScrollPart::ShowDescriptionAt(const TQRPoint& point)
{
    QRSetCursor(kQRCursorArrow);
    // Between samples the index is -1, which empties the description text.
    if (TVLPartPalette* palette = PaletteOf(*this))
        palette->ShowDescription(PartIndexAt(point));
}

void TVLPartPaletteScrollPart::CursorEntered(const TQRPoint& point, uint32)
{
    ShowDescriptionAt(point);
}

void TVLPartPaletteScrollPart::CursorMoved(const TQRPoint& point, uint32)
{
    ShowDescriptionAt(point);
}

void TVLPartPaletteScrollPart::CursorLeft(uint32 modifiers)
{
    if (TVLPartPalette* palette = PaletteOf(*this))
        palette->ShowDescription(-1);
    TGWScrollPart::CursorLeft(modifiers);
}

void TVLPartPaletteScrollPart::FindDropTarget(const TQRPoint& point, void* dragValues, TQRCountedPtr<TGWPartRef>& out)
{
    // Only the list itself is asked, not the samples in it, so a sample that could take a drop
    // never gets one here.
    out = nullptr;
    CheckDropTarget(point, dragValues, out);
}

void TVLPartPaletteScrollPart::CheckDropTarget(const TQRPoint&, void* dragValues, TQRCountedPtr<TGWPartRef>& out)
{
    auto* values = static_cast<TGWDragValues*>(dragValues);
    if (!values || !values->item)
        return;
    // The order decides: an item that offers both flavours comes from the palette and must be
    // treated as a move. With the general flavour first, dragging a sample within the list would
    // duplicate it.
    for (TQRFourCC flavor : {kVLFlavorPaletteParts, kGWFlavorParts})
        if (Offers(*values->item, flavor)) {
            // The flavour chosen here is the one the acceptor's Drop later uses to tell a move
            // from an addition.
            values->flavor = flavor;
            out.Adopt(new TVLPaletteDropAcceptor(*this));
            return;
        }
}

void TVLPartPaletteScrollPart::UpdateContentBounds(bool notify)
{
    // Above or left of the parts' origin lies only the frames' margin: a list scrolled there
    // shows the content's start.
    const TQRPoint before = GetScrollPosition();
    // Taken before the base call, which may change the scroll position.
    const bool atStart = before.x <= 0 && before.y <= 0;
    TGWScrollPart::UpdateContentBounds(notify);
    TQRRect content = GetContentRect();
    // Without content there are no frames to make room for, and growing an empty rectangle would
    // invent some.
    if (content.IsEmpty())
        return;
    content.Inset(-kPartFrameOutset, -kPartFrameOutset);
    SetContentRect(content);
    // For content of (0, 0, 100, 40) the grown rectangle is (-2, -2, 102, 42). A list that stood
    // at (0, 0) is scrolled by (-2, -2), so the top and left frame lines come into view.
    const TQRPoint position = GetScrollPosition();
    if (atStart)
        ScrollBy({content.left - position.x, content.top - position.y}, false);
    // The record the base sent did not have the frames yet.
    PublishScrollInfo();
}

void TVLPartPaletteScrollPart::SetDropHighlight(bool on)
{
    fDropHighlight = on ? 1 : 0;
    TQRRect bounds;
    GetBounds(bounds);
    // Only the border changes, so four strips are redrawn and not the samples. In a list 200 wide
    // and 100 high they are the rows 0 to 5 and 95 to 100 and the columns 0 to 5 and 195 to 200.
    const TQRRect bands[] = {{bounds.left, bounds.top, bounds.right, bounds.top + kDropBand},
                             {bounds.left, bounds.bottom - kDropBand, bounds.right, bounds.bottom},
                             {bounds.left, bounds.top, bounds.left + kDropBand, bounds.bottom},
                             {bounds.right - kDropBand, bounds.top, bounds.right, bounds.bottom}};
    for (const TQRRect& band : bands)
        InvalidateRect(band);
}

void TVLPartPaletteScrollPart::AddCopiesOf(const TQRPtrArray<TGWLeafPart>& parts)
{
    // Copy i belongs to parts[i]; the loop relies on both arrays having the same order.
    std::unique_ptr<TQRPtrArray<TGWLeafPart>> copies = PaletteCopies(parts);
    for (uint32 i = 0; i < copies->GetCount() && i < parts.GetCount(); ++i) {
        TGWLeafPart* copy = (*copies)[i].Get();
        // The copy joins the list before it gets its bounds, because root coordinates can only be
        // turned into the list's own once it has a parent there.
        AddChild(copy);
        TQRRect bounds;
        parts[i]->GetBoundsInRoot(bounds);
        copy->SetBoundsRoot(bounds, true, true);
        // Sent once per copy, after it was added: the palette answers by appending one
        // description, which keeps the indexes of both in step.
        Notify(kVLMsgPalettePartAdded, nullptr);
    }
    SetModified();
}

// ---- Drag item -----------------------------------------------------------------------------------

TVLPaletteDragItem::TVLPaletteDragItem(TVLPartPaletteScrollPart& list, const TQRPtrArray<TGWLeafPart>& sources,
                                       const TQRPtrArray<TGWLeafPart>& copies)
    : TGWPartDragItem(copies, &list)
{
    // Sources and copies keep the same order, since a drop on the list gives source i the place of
    // copy i.
    fSources.Assign(sources);
    AddFlavor(kVLFlavorPaletteParts);
}

TVLPaletteDragItem::~TVLPaletteDragItem() = default;

void TVLPaletteDragItem::Make(TVLPartPaletteScrollPart& list, const TQRPtrArray<TGWLeafPart>& sources,
                              TQRCountedPtr<TVLPaletteDragItem>& out)
{
    // Copying comes first, so a failure there leaves the list as it was.
    std::unique_ptr<TQRPtrArray<TGWLeafPart>> copies = PaletteCopies(sources);
    out.Adopt(new (std::nothrow) TVLPaletteDragItem(list, sources, *copies));
    if (!out) {
        // The copies have no parent and no drag item yet, so nobody else would detach them.
        for (uint32 i = 0; i < copies->GetCount(); ++i)
            (*copies)[i]->Detach();
        QRThrow(kQRErrNoMemory);
    }
    // Each copy stands beside its source until the drag lifts it.
    for (uint32 i = 0; i < copies->GetCount() && i < sources.GetCount(); ++i)
        if (TGWNodePart* parent = sources[i]->GetParent())
            parent->AddChild((*copies)[i].Get());
}

int32 TVLPaletteDragItem::GetFlavorData(TQRFourCC flavor, bool move, void** out)
{
    if (flavor == kVLFlavorPaletteParts) {
        *out = &fSources;
        // A pointer to the item's own array, not a copy: the receiver must not keep it beyond the
        // drag.
        return kGWFlavorFound;
    }
    return TGWPartDragItem::GetFlavorData(flavor, move, out);
}

void TVLPaletteDragItem::RestoreParts(bool)
{
    TQRCountedPtr<IGWPart> source;
    GetSource(source);
    TGWLeafPart* list = source ? source->GetLeafPart() : nullptr;
    TQRPtrArray<TGWLeafPart> copies;
    // The loop walks a list of its own, so it does not depend on the item's list staying the same
    // while parts are removed.
    copies.Assign(GetParts());
    for (uint32 i = 0; i < copies.GetCount(); ++i) {
        // Holds the copy after RemoveChild, which may drop the parent's reference, so that Detach
        // still has a part to work on.
        TQRCountedPtr<TGWLeafPart> copy(copies[i]);
        TGWNodePart* parent = copy->GetParent();
        // Only a copy still in the drag item or back in the list is removed. One that a drop has
        // put into another parent belongs there and stays. A missing source makes list null, which
        // matches no parent.
        if (parent && (parent == this || parent == list)) {
            // Comes before the removal, as the area to redraw is known only while the copy has its
            // parent.
            copy->Invalidate();
            parent->RemoveChild(copy.Get());
            copy->Detach();
        }
    }
}

// ---- Acceptor ------------------------------------------------------------------------------------

TVLPaletteDropAcceptor::TVLPaletteDropAcceptor(TVLPartPaletteScrollPart& list) : TGWDropTarget(&list) {}

TVLPartPaletteScrollPart* TVLPaletteDropAcceptor::List() const
{
    IGWPart* part = GetPart();
    // Null when the part is gone or is no such list; Highlight and Drop then do nothing.
    return part ? dynamic_cast<TVLPartPaletteScrollPart*>(part->GetLeafPart()) : nullptr;
}

void TVLPaletteDropAcceptor::Highlight(bool on)
{
    if (TVLPartPaletteScrollPart* list = List())
        list->SetDropHighlight(on);
}

int32 TVLPaletteDropAcceptor::Drop(IGWDragItem& item, TQRFourCC flavor, bool move, const TQRPoint&)
{
    TQRCountedPtr<TVLPartPaletteScrollPart> list(List());
    if (!list)
        return kQRNoError;
    // Needed for both flavours: for a move these copies only tell where the samples go, for an
    // addition they are what gets copied.
    const TQRPtrArray<TGWLeafPart>* dragged = PartsOf(item, kGWFlavorParts, move);
    if (!dragged)
        return kQRNoError;
    if (flavor == kVLFlavorPaletteParts) {
        const TQRPtrArray<TGWLeafPart>* sources = PartsOf(item, kVLFlavorPaletteParts, move);
        if (!sources)
            return kQRNoError;
        // A move within the list changes neither the number nor the order of the samples, so the
        // descriptions need no change; only the list's own flag records it.
        list->SetModified();
        list->InvalidateAll();
        for (uint32 i = 0; i < sources->GetCount() && i < dragged->GetCount(); ++i) {
            TQRRect bounds;
            (*dragged)[i]->GetBoundsInRoot(bounds);
            (*sources)[i]->SetBoundsRoot(bounds, true, true);
        }
        return kQRNoError;
    }
    if (flavor == kGWFlavorParts) {
        // The editor keeps its parts: they go back when the drag ends.
        if (auto* parts = dynamic_cast<TGWPartDragItem*>(&item))
            parts->SetRestoreAllowed(true);
        // The dragged parts themselves never enter the list; it gets copies made by the palette
        // reader.
        list->AddCopiesOf(*dragged);
    }
    return kQRNoError;
}

// ---- Palette -------------------------------------------------------------------------------------

TVLPartPalette::TVLPartPalette() = default;
TVLPartPalette::~TVLPartPalette() = default;

void TVLPartPalette::Create(TQRCountedPtr<TVLPartPalette>& out)
{
    out.Adopt(new (std::nothrow) TVLPartPalette);
    if (!out)
        QRThrow(kQRErrNoMemory);
}

const char* TVLPartPalette::GetClassName() const
{
    return kVLPartPaletteClassName;
}

void TVLPartPalette::SetUpDropOn(TQRFourCC id, int16 normal, int16 highlight)
{
    IGWPart* found = FindPartByID(id);
    auto* part = found ? dynamic_cast<TVLImageDropOnPart*>(found->GetLeafPart()) : nullptr;
    // A missing image part is accepted and merely leaves its function out, whereas AfterRead
    // insists on the text and the list.
    if (!part)
        return;
    part->SetHighlightImage(highlight);
    part->SetNormalImage(normal);
    part->AddFlavour(kVLFlavorPaletteParts);
}

void TVLPartPalette::AfterRead(TQRStream& stream)
{
    // The base reads the whole block first, during which ReadTag collects the stored descriptions;
    // only then can they be compared with the number of samples.
    TGWDrawerPart::AfterRead(stream);
    fDescriptionText = VLRequiredPart<TGWStaticTextPart>(*this, kVLPaletteDescriptionID, kSource, __LINE__);
    fList = VLRequiredPart<TVLPartPaletteScrollPart>(*this, kVLPaletteListID, kSource, __LINE__);
    SetUpDropOn(kVLPaletteTrashID, kVLTrashImageID, kVLTrashHighlightImageID);
    SetUpDropOn(kVLPaletteInfoID, kVLInfoImageID, kVLInfoHighlightImageID);
    // Filling has to come before the descriptions are topped up, because FillFromPlugins adds
    // samples without sending the message that would append one for each.
    if (fFillWhenEmpty && fList->GetChildCount() == 0)
        FillFromPlugins();
    TopUpDescriptions();
    // The program's own dialog, read as the program reads its dialogs.
    TQRCountedPtr<TGWLeafPart> dialog;
    {
        // This method runs inside the reader scope that OpenPartPalette sets up; without the plain
        // scope the dialog's parts would be made as palette parts too.
        TGWReaderFactoryScope plain(nullptr);
        TGWPartRegistry::LoadPart(kGWTypeDialog, kVLDescriptionDialogID, &dialog, false);
    }
    // A part of another class is detached and fDialog stays null; descriptions can then be shown
    // but not edited.
    fDialog = dynamic_cast<TGWDialogoidPart*>(dialog.Get());
    if (dialog && !fDialog)
        dialog->Detach();
}

void TVLPartPalette::FillFromPlugins()
{
    const TQRArray<TVLPluginDescriptor*>& plugins = VLGetPluginDescriptors();
    // The samples stand in one column, each below the one before: heights of 20 and 35 put the
    // third at 55.
    int32 y = 0;
    for (uint32 i = 0; i < plugins.GetCount(); ++i) {
        TQRCountedPtr<TGWLeafPart> part;
        plugins[i]->NewPart(0, &part);
        part->SetPosition({0, 0}, false, false);
        fList->AddChild(part.Get());
        // Told of the move, the list counts the sample at its place in its scroll range.
        part->SetPosition({0, y}, false, true);
        TQRPoint size;
        part->GetSize(size);
        y += size.y;
    }
}

void TVLPartPalette::TopUpDescriptions()
{
    // The list only ever grows here, so texts already stored keep their index; without fList
    // nothing is added.
    const size_t parts = fList ? fList->GetChildCount() : 0;
    while (fDescriptions.size() < parts)
        fDescriptions.emplace_back(kVLNoDescription);
}

void TVLPartPalette::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    // Each such tag appends one text, so their order in the stream is the order of the samples
    // they describe.
    if (tag != kVLTagPaletteDescription) {
        TGWDrawerPart::ReadTag(tag, stream);
        return;
    }
    TQRHeapString text;
    TokenReadQuotedText(stream, text, true);
    fDescriptions.emplace_back(text);
}

void TVLPartPalette::WriteBody(TQRStream& stream)
{
    TGWDrawerPart::WriteBody(stream);
    // Written by index, one tag each, which is the order in which ReadTag appends them again.
    for (const TQRString255& text : fDescriptions)
        TokenWriteString(stream, kVLTagPaletteDescription, text);
}

bool TVLPartPalette::IsModified() const noexcept
{
    // The palette's flag covers removals and edited descriptions, the list's flag covers moves and
    // additions; saving has to look at both.
    return fModified || (fList && fList->IsModified());
}

void TVLPartPalette::ShowDescription(int32 index)
{
    if (!fDescriptionText)
        return;
    // Anything outside the stored descriptions, -1 among it, empties the text and is no error.
    if (index >= 0 && size_t(index) < fDescriptions.size())
        fDescriptionText->SetText(fDescriptions[size_t(index)]);
    else
        fDescriptionText->SetText(QREmptyString);
}

bool TVLPartPalette::EditDescription(TQRString255& text)
{
    if (!fDialog)
        return false;
    IGWPart* found = fDialog->FindPartByID(kVLDescriptionFieldID);
    auto* field = found ? dynamic_cast<TGWEditTextPart*>(found->GetLeafPart()) : nullptr;
    if (!field)
        return false;
    // The text serves as input and output: it fills the field, and it is overwritten only when the
    // dialog is confirmed. A caller that gets false still has its old text.
    field->SetStringValue(text);
    if (!fDialog->RunModalDiscard())
        return false;
    field->GetStringValue(text);
    return true;
}

void TVLPartPalette::DroppedOnTrash(const TQRPtrArray<TGWLeafPart>& sources)
{
    // Gives every sample a description, so that each index found below is valid for erasing.
    TopUpDescriptions();
    for (uint32 i = 0; i < sources.GetCount(); ++i) {
        // The reference keeps the sample alive from its removal to its Detach.
        TQRCountedPtr<TGWLeafPart> part(sources[i]);
        // Searched anew for each part, as every removal shifts those behind it: after sample 1 is
        // gone, the former sample 3 is found at 2. A part that is not in the list is skipped.
        const int32 index = fList->IndexOfPart(part.Get());
        if (index < 0)
            continue;
        // Description and sample go in the same pass; dropping just one of them would shift the
        // texts of all later samples.
        fDescriptions.erase(fDescriptions.begin() + index);
        part->Invalidate();
        part->RemoveFromParent();
        part->Detach();
        fModified = 1;
    }
}

void TVLPartPalette::DroppedOnInfo(IGWDragItem&, const TQRPtrArray<TGWLeafPart>& sources)
{
    TopUpDescriptions();
    for (uint32 i = 0; i < sources.GetCount(); ++i) {
        const int32 index = fList->IndexOfPart(sources[i].Get());
        if (index < 0)
            continue;
        // Editing works on a copy, so a cancelled dialog changes neither the text nor the modified
        // flag. The dialog runs once for each dropped sample.
        TQRString255 text = fDescriptions[size_t(index)];
        if (EditDescription(text)) {
            fDescriptions[size_t(index)] = text;
            fModified = 1;
        }
    }
}

bool TVLPartPalette::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    switch (type) {
    case kVLMsgPalettePartAdded: fDescriptions.emplace_back(kVLNoDescription); return true;
    case kVLMsgPalettePartClicked:
        // The value is read at once, because it points to a local of the sending list.
        if (data)
            ShowDescription(*static_cast<const int32*>(data));
        return true;
    case kVLMsgDropOn: {
        auto* record = static_cast<TVLDropRecord*>(data);
        auto* part = dynamic_cast<TGWLeafPart*>(sender);
        // A record that is incomplete or carries another flavour goes on to the base class; only
        // drags from the palette are handled here.
        if (!record || !record->dropped || !part || !fList || record->flavor != kVLFlavorPaletteParts)
            break;
        const TQRPtrArray<TGWLeafPart>* sources = PartsOf(*record->dropped, kVLFlavorPaletteParts, true);
        if (!sources)
            return true;
        // The item's own list: the handlers take parts out of the palette.
        TQRPtrArray<TGWLeafPart> dropped;
        dropped.Assign(*sources);
        if (part->GetID() == kVLPaletteTrashID)
            DroppedOnTrash(dropped);
        else if (part->GetID() == kVLPaletteInfoID)
            DroppedOnInfo(*record->dropped, dropped);
        return true;
    }
    default: break;
    }
    return TGWDrawerPart::HandleMessage(type, sender, data);
}

void TVLPartPalette::Close()
{
    // Closing merely hides the palette, so its unsaved changes and its place in gPalette survive.
    // VLClosePartPalette does the real closing through the base class.
    SetShown(false, true);
}

void TVLPartPalette::Detach()
{
    // The member is emptied before the dialog is destroyed, so a call that comes back during
    // Destroy finds no dialog.
    if (TQRCountedPtr<TGWDialogoidPart> dialog = std::move(fDialog)) {
        fDialog = nullptr;
        dialog->Destroy();
    }
    fList = nullptr;
    fDescriptionText = nullptr;
    TGWDrawerPart::Detach();
}

// ---- The program's palette -----------------------------------------------------------------------

void OpenPartPalette(TQRCountedPtr<TVLPartPalette>& out)
{
    {
        // The scope ends with the load, so parts read afterwards are made in the ordinary way
        // again.
        TVLPaletteReaderScope reader;
        VLLoadOwnPart(kVLPartPaletteClassName, kGWTypeWindow, kVLPartPaletteWindowID, out, kSource, __LINE__);
    }
    out->AllowDockAt(kVLPartPaletteDockSide);
    const TQRRect& limits = out->GetWindowInfo().sizeLimits;
    // The first pair of limits drops to 0 and the second keeps its values, which lets the palette
    // become as small as its drawer needs.
    out->SetSizeLimits({0, 0, limits.right, limits.bottom});
}

void VLSetPartPaletteFolder(const char* folder)
{
    // Null ends the override. The stored path is cleared as well, or the next request would still
    // return the old file, and a read failure in the new place may be told again.
    gHaveFolderOverride = folder != nullptr;
    gFolderOverride = TQRHeapString(folder ? folder : "");
    gPaletteFile = TQRHeapString("");
    gReadFailureShown = false;
}

const TQRString& VLGetPartPaletteFile()
{
    if (!gPaletteFile.IsEmpty())
        return gPaletteFile;
    TQRHeapString folder;
    if (gHaveFolderOverride) {
        folder = gFolderOverride;
    } else {
        QRGetApplicationFolder(folder);
        TQRCountedPtr<TQRFileBase> probe;
        QRNewFile(probe);
        TQRFileInfo info;
        // The program's folder is taken only if it is known, exists and is not marked read-only;
        // otherwise the support folder is tried.
        const bool writable = !folder.IsEmpty() && probe->SetFullPath(folder, true) == kQRNoError &&
                              probe->Exists() && probe->ReadInfo(info) == kQRNoError && !info.readOnly;
        // Without a TGWApplication there is no support folder to ask for, and the program's folder
        // stays the choice even if it failed the test.
        auto* application = dynamic_cast<TGWApplication*>(GWGetCurrentApplication());
        if (!writable && application) {
            try {
                application->GetSupportFolder(kApplicationDataFolder).GetPath(folder);
            } catch (const TQRException&) {
                // The executable's folder stays the choice.
            }
        }
    }
    // The file name is appended as it is, so the folder must already end with a separator, an
    // override included.
    gPaletteFile = TQRHeapString((std::string(folder.Buffer()) + kVLPartPaletteFileName).c_str());
    return gPaletteFile;
}

namespace {

class TBuildingScope {
public:
    TBuildingScope() noexcept { gBuilding = true; }
    ~TBuildingScope() { gBuilding = false; }
    TBuildingScope(const TBuildingScope&) = delete;
    TBuildingScope& operator=(const TBuildingScope&) = delete;
};

void BuildPalette()
{
    // Both scopes undo their effect on an exception too: otherwise gBuilding would stay true and
    // the palette could never be built.
    TBuildingScope building;
    RestoreResourceChainTop chain;
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    std::unique_ptr<TQRResourceFile> resources;
    // Opened before the palette is loaded and kept open until it has been read, so that the saved
    // version can be found. Without a file, the load depends on what is already on the resource
    // chain.
    if (file->SetFullPath(VLGetPartPaletteFile(), false) == kQRNoError && file->Exists())
        resources = std::make_unique<TQRResourceFile>(file.Get(), false, false);
    TQRCountedPtr<TVLPartPalette> palette;
    OpenPartPalette(palette);
    if (resources)
        resources->Close();
    VLShowDocked(*palette.Get(), kVLPartPaletteDockSide, false);
    // It starts closed, a tab at the left edge that the user opens, so that it covers no
    // editor window; opening it again gives back the frame it docked with.
    if (GWGetLayerWindow())
        palette->ToggleOpen();
    // Assigned last: if a step above throws, gPalette stays null and the next request to show the
    // palette tries again.
    gPalette = palette;
}

// Writes the palette into its file; the code of the first step that failed.
int32 WritePalette(TVLPartPalette& palette)
{
    // Set before the data is made, so the docked state is not what gets stored; BuildPalette docks
    // the palette anew.
    palette.SetState(kGWDrawerFree);
    int32 size = 0;
    uint8* data = VLWritePartData(palette, size);
    if (!data)
        return kQRErrIO;
    auto* resource = new (std::nothrow) TQRResource(data, size, kVLPartPaletteWindowID, kGWTypeWindow, TQRString255(""));
    if (!resource) {
        // No resource took the data over, so it has to be freed here.
        QRMemMgr::Free(data);
        return kQRErrNoMemory;
    }
    // Releases this function's reference at each of the returns below, after the resource file has
    // been closed.
    struct TRelease {
        TQRResource* resource;
        ~TRelease() { resource->Release(); }
    } release{resource};

    RestoreResourceChainTop chain;
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    int32 result = file->SetFullPath(VLGetPartPaletteFile(), false);
    if (result != kQRNoError)
        return result;
    // Remembered before the file is made, so the clean-up at the end can tell a new file from one
    // that was there.
    const bool created = !file->Exists();
    if (created)
        result = QRCreateResourceFile(file.Get(), kQRCreatorTarvolin, kQRTypeResourceFile, true);
    if (result == kQRNoError) {
        TQRResourceFile resources(file.Get(), true, false);
        if (!resources.IsOnChain()) {
            result = resources.GetOpenError();
        } else {
            // Only Update writes: a failed update must not be tried again by the close.
            resources.SetUpdatesOnClose(false);
            TQRResource* old = nullptr;
            // The stored palette is removed before the new one goes in under the same type and id.
            // Finding none is normal for a new file and no error.
            if (resources.GetResource(kGWTypeWindow, kVLPartPaletteWindowID, &old, false) == kQRNoError && old) {
                result = resources.RemoveResource(old);
                old->Release();
            }
            if (result == kQRNoError)
                result = resources.AddResource(resource);
            if (result == kQRNoError)
                result = resources.Update(nullptr);
            // Closes in any case, but its code counts only when everything before went well, so
            // the first failure is the one reported.
            const int32 closed = resources.Close();
            if (result == kQRNoError)
                result = closed;
        }
    }
    // Only a file created in this call is deleted, never an earlier one. The resource file has
    // left its block by now, so nothing here still has it open.
    if (result != kQRNoError && created && file->Exists())
        file->Delete();
    return result;
}

} // namespace

TVLPartPalette* VLShowPartPalette(bool toggle)
{
    if (!gPalette) {
        // Reached when building the palette leads back here; the caller gets null and has to go on
        // without one.
        if (gBuilding)
            return nullptr;
        // A palette just built is shown, also when asked to toggle.
        BuildPalette();
        return gPalette.Get();
    }
    // A hidden palette is shown whatever toggle says; a visible one is hidden only when toggle is
    // set.
    if (!gPalette->IsShownFlag())
        gPalette->SetShown(true, true);
    else if (toggle)
        gPalette->SetShown(false, true);
    return gPalette.Get();
}

TVLPartPalette* VLGetPartPalette() noexcept
{
    return gPalette.Get();
}

bool VLPartPaletteChanged() noexcept
{
    return gPalette && gPalette->IsModified();
}

void VLWritePartPalette() noexcept
{
    // Without a palette, or without changes, the file is not touched.
    if (!VLPartPaletteChanged())
        return;
    int32 result = kQRErrFailed;
    try {
        result = WritePalette(*gPalette.Get());
    } catch (const TQRException& e) {
        // The function is noexcept, so every exception must end here; a caught code still reaches
        // the alert.
        result = e.GetCode();
    } catch (...) {
        result = kQRErrFailed;
    }
    if (result == kQRNoError)
        return;
    try {
        Alert(FailureText("The part palette could not be saved to", result));
    } catch (...) {
        // No alert can be shown: the program is ending anyway.
    }
}

void VLClosePartPalette() noexcept
{
    // The global is emptied before closing starts, so code called meanwhile sees no palette, while
    // this reference keeps the object alive.
    TQRCountedPtr<TVLPartPalette> palette(std::move(gPalette));
    gPalette = nullptr;
    if (!palette)
        return;
    try {
        // The qualified name passes over TVLPartPalette::Close, which would only hide the window.
        palette->TGWDrawerPart::Close();
    } catch (const TQRException&) {
        palette->Detach();
    }
}

namespace {

// The palette as the visual editors reach it. A palette that cannot be read is told once in a
// run; the editors go on without it.
class TPaletteService final : public TVLPartPaletteService {
public:
    void Show(bool toggle) override
    {
        try {
            VLShowPartPalette(toggle);
        } catch (const TQRException& e) {
            // A cancel by the user is no failure to report, and it leaves the flag unset, so a
            // real failure later is still told.
            if (gReadFailureShown || e.GetCode() == kQRErrUserCancelled)
                return;
            gReadFailureShown = true;
            Alert(FailureText("The part palette could not be read from", e.GetCode()));
        }
    }
    bool IsVisible() override { return gPalette && gPalette->IsShownFlag(); }
};

TPaletteService gService;

} // namespace

void VLInstallPartPalette()
{
    VLInstallService<TVLPartPaletteService>(&gService);
    // The write step has to run before the close step: closing empties gPalette, and a later write
    // would find no changes to save.
    TVLPartEditorQuitSteps& steps = VLPartEditorQuitSteps();
    steps.paletteChanged = VLPartPaletteChanged;
    steps.writePalette = VLWritePartPalette;
    steps.closePartPalette = VLClosePartPalette;
}

void VLRegisterPartPaletteParts()
{
    // The classes must be registered before the palette is first loaded, because its reader
    // creates them by their registry names.
    GWRegisterPart<TVLPartPalette>(kVLPartPaletteClassName);
    GWRegisterPart<TVLPartPaletteScrollPart>(kVLPartPaletteScrollPartClassName);
    VLRegisterImageDropOnPart();
}
