/*
 * Edits a window part: its layer, title, menu bar, docking, frame flags, images and size limits.
 * LoadFromPart fills the controls with reactions held off, HandleMessage then keeps dependent
 * controls in step with a chosen layer, side or image, and MakePropertyCommand gathers the result.
 * The command trades its record with the part, once to apply and once more to undo, and measures
 * the content beforehand so that a changed frame is laid around it. The editor's root is special:
 * its typed position and visibility go to the editor's read placement, not to the part.
 */
#include "VLWindowPEP.h"

#include "GWCheckboxPart.h"
#include "GWDesktopWindow.h"
#include "GWEditTextPart.h"
#include "GWMessages.h"
#include "GWTextPopupPart.h"
#include "GWWindoidPart.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

// Compared with the registry name as text and written in its place.
constexpr const char* kDrawerClassName = "TGWDrawerPart";

// The frame flag controls, in the order of TVLWindowPropertyCommand::frameFlags.
constexpr TQRFourCC kFrameFlagIDs[4] = {'HTtl', 'HSBr', 'HFrm', 'HShd'};
// Index i is dock side i + 1 in CanDockAt, AllowDockAt and DisallowDockAt: 'DTop' is side 1 and
// 'DRgt' side 4.
constexpr TQRFourCC kDockSideIDs[TVLWindowPEP::kDockSideCount] = {'DTop', 'DLft', 'DBtm', 'DRgt'};
// In the order left, top, right, bottom of sizeLimits, a rectangle used here to hold four separate
// numbers.
constexpr TQRFourCC kLimitIDs[4] = {'MinW', 'MinH', 'MaxW', 'MaxH'};

// This and the overload for a layer's style must keep the order of kFrameFlagIDs, since callers
// pair the values with the checkboxes by index.
std::array<bool, 4> FrameFlagsOf(const TGWWindoidPart& windoid)
{
    return {windoid.HasTitleBar(), windoid.HasSideBar(), windoid.HasFrame(), windoid.HasShadow()};
}

std::array<bool, 4> FrameFlagsOf(const TGWWindoidStyle& style)
{
    return {style.titleBar, style.sideBar, style.frame, style.shadow};
}

bool OwnEnabled(TGWLeafPart& part)
{
    return part.GetPartInfo().enabled != 0;
}

bool IsEditedRoot(IVLPropertyEditor* editor, TGWLeafPart& part)
{
    // Without an editor no part counts as the root.
    return editor && editor->GetEditedRoot() == &part;
}

// The content's rectangle in the windoid's parent: what the part stream writes of its place.
TQRRect ContentInParent(TGWWindoidPart& windoid)
{
    TQRRect own;
    windoid.GetBoundsToParent(own);
    TGWNodePart* content = windoid.GetContentPart();
    // Without a content part directly inside, the windoid's own rectangle stands for the
    // content's.
    if (!content || content->GetParent() != &windoid)
        return own;
    TQRRect rect;
    content->GetBoundsToParent(rect);
    // From the windoid's coordinates to its parent's: content at 5, 20 in a windoid at 100, 50
    // ends up at 105, 70.
    rect.Offset(own.left, own.top);
    return rect;
}

// The windoid's frame as it is now, put around the content at the given place and size.
void PlaceContent(TGWWindoidPart& windoid, const TQRRect& content)
{
    const TQRRect now = ContentInParent(windoid);
    if (now == content)
        return;
    TQRRect own;
    windoid.GetBoundsToParent(own);
    // Each edge moves by the difference of its own content edge, which keeps the margins of the
    // frame. With the content's left at 105 and 110 wanted, a windoid's left of 100 becomes 105.
    own = {own.left + content.left - now.left, own.top + content.top - now.top, own.right + content.right - now.right,
           own.bottom + content.bottom - now.bottom};
    windoid.SetBounds(own, true, false);
}

// The layer set, and the windoid back in the parent it had, after the sibling it followed: the
// layer window takes a windoid that enters a layer, but one nested in a tree (or the editor's
// root) keeps its place there. A windoid that sat in a layer stays in the new one.
void ExchangeLayer(TGWWindoidPart& windoid, int32& layer)
{
    const int32 former = windoid.GetLayer();
    // Counted pointers keep the parent and the sibling alive while the windoid is moved about.
    TQRCountedPtr<TGWNodePart> parent(windoid.GetParent());
    TQRCountedPtr<TGWLeafPart> previous;
    if (parent && !dynamic_cast<TGWLayerPart*>(parent.Get())) {
        // The parent itself is the starting value and stays so for a first child; otherwise the
        // loop ends on the sibling just before the windoid. With children A, B and the windoid,
        // previous is A and then B.
        previous = parent.Get();
        for (uint32 i = 0; i < parent->GetChildCount() && parent->GetChildAt(i) != &windoid; ++i)
            previous = parent->GetChildAt(i);
    } else {
        // A null parent marks a windoid that sat in a layer or nowhere, and the step back below is
        // then skipped.
        parent = nullptr;
    }
    windoid.SetLayer(layer);
    if (parent && windoid.GetParent() != parent.Get()) {
        // Taken off the layer window before it is put back into its tree.
        if (TQRCountedPtr<TGWDesktopWindow> layers{GWGetLayerWindow()})
            layers->RemoveWindoid(&windoid);
        parent->InsertChild(&windoid, previous.Get());
    }
    layer = former;
}

} // namespace

// A layer without a case of its own is shown as item 3, which VLMenuItemToLayer turns into
// kGWLayerDocument.
int32 VLLayerToMenuItem(int32 layer) noexcept
{
    switch (layer) {
    case kGWLayerNone: return 0;
    case kGWLayerDeco: return 1;
    case kGWLayerTool: return 2;
    case kGWLayerFloating: return 4;
    case kGWLayerDialog: return 5;
    case kGWLayerMenu: return 6;
    default: return 3;
    }
}

int32 VLMenuItemToLayer(int32 item) noexcept
{
    switch (item) {
    case 0: return kGWLayerNone;
    case 1: return kGWLayerDeco;
    case 2: return kGWLayerTool;
    case 4: return kGWLayerFloating;
    case 5: return kGWLayerDialog;
    case 6: return kGWLayerMenu;
    default: return kGWLayerDocument;
    }
}

// Replaces a name that is exactly one of the two standard ones; any other registry name stays as
// it is. With docks set, the plain windoid's name becomes "TGWDrawerPart", and without it the
// change goes the other way. Repeating a call changes nothing more.
void VLApplyDockingClassName(TQRString& registryName, bool docks)
{
    const char* from = docks ? kGWWindoidPartClassName : kDrawerClassName;
    const char* to = docks ? kDrawerClassName : kGWWindoidPartClassName;
    if (std::strcmp(registryName.Buffer(), from) == 0)
        registryName.AssignCString(to);
}

// ---- Panel ---------------------------------------------------------------------------------------

TVLWindowPEP::TVLWindowPEP() = default;

TVLWindowPEP::~TVLWindowPEP() = default;

const char* TVLWindowPEP::GetClassName() const
{
    return "TVLWindowPEP";
}

void TVLWindowPEP::AddGroups()
{
    using VLPanel::Control;
    TVLNodePEP::AddGroups();
    TGWLeafPart& group = AddPanel(kVLWindowGroupID, "Window");
    fLayer = Control<TGWTextPopupPart>(group, 'WndK', kSource, __LINE__);
    fTitle = Control<TGWEditTextPart>(group, 'WTtl', kSource, __LINE__);
    fMenuBarID = Control<TGWEditTextPart>(group, 'MbID', kSource, __LINE__);
    fHasMenuBar = Control<TGWCheckboxPart>(group, 'HasM', kSource, __LINE__);
    fFirstTarget = Control<TGWEditTextPart>(group, 'FRsp', kSource, __LINE__);
    fHasFirstTarget = Control<TGWCheckboxPart>(group, 'HRsp', kSource, __LINE__);
    fHidesOnClose = Control<TGWCheckboxPart>(group, 'HCls', kSource, __LINE__);
    fCloseBox = Control<TGWCheckboxPart>(group, 'GAwy', kSource, __LINE__);
    fResizable = Control<TGWCheckboxPart>(group, 'Rsiz', kSource, __LINE__);
    fClickSelect = Control<TGWCheckboxPart>(group, 'ClkS', kSource, __LINE__);
    fInitiallyVisible = Control<TGWCheckboxPart>(group, 'IVis', kSource, __LINE__);
    // Looked up as a plain TGWLeafPart because just its enabled state is used: it is on while the
    // chosen layer is the floating one.
    fDocking = Control<TGWLeafPart>(group, 'DLoc', kSource, __LINE__);
    for (int32 i = 0; i < kDockSideCount; ++i)
        fDockSides[i] = Control<TGWCheckboxPart>(group, kDockSideIDs[i], kSource, __LINE__);
    for (int32 i = 0; i < 4; ++i)
        fFrameFlags[i] = Control<TGWCheckboxPart>(group, kFrameFlagIDs[i], kSource, __LINE__);
    fImageChoice = Control<TGWTextPopupPart>(group, 'WImT', kSource, __LINE__);
    fImageID = Control<TGWEditTextPart>(group, 'WImg', kSource, __LINE__);
    fApplyImages = Control<TGWCheckboxPart>(group, 'Wiod', kSource, __LINE__);
    for (int32 i = 0; i < 4; ++i)
        fLimits[i] = Control<TGWEditTextPart>(group, kLimitIDs[i], kSource, __LINE__);
}

void TVLWindowPEP::LoadFromPart(TGWLeafPart& part)
{
    using namespace VLPanel;
    auto& windoid = PartAs<TGWWindoidPart>(part, kSource, __LINE__);
    // The controls' reactions would rewrite what the part has (its frame flags, its class name).
    fLoading = true;
    // Clears the flag on every way out, including an exception from one of the lookups below.
    struct TLoading {
        bool& flag;
        ~TLoading() { flag = false; }
    } loading{fLoading};
    TVLNodePEP::LoadFromPart(part);
    const TQRWindowInfo& info = windoid.GetWindowInfo();
    ShowText(fTitle.Get(), info.title);
    ShowInt(fLayer.Get(), VLLayerToMenuItem(windoid.GetLayer()));
    ShowInt(fMenuBarID.Get(), windoid.GetMenuBarID());
    ShowBool(fHasMenuBar.Get(), windoid.HasMenuBar());
    // These three controls are looked up in the whole panel, not in the window group. The root
    // shows the editor's read placement in them, so this has to follow the base's load.
    if (IsEditedRoot(GetEditor(), part)) {
        TQRPoint position;
        bool shown = true;
        GetEditor()->GetReadPlacement(position, shown);
        ShowInt(Control<TGWEditTextPart>(*this, 'PosX', kSource, __LINE__).Get(), position.x);
        ShowInt(Control<TGWEditTextPart>(*this, 'PosY', kSource, __LINE__).Get(), position.y);
        ShowBool(Control<TGWCheckboxPart>(*this, 'Shwn', kSource, __LINE__).Get(), shown);
    }
    ShowBool(fApplyImages.Get(), true);
    ShowInt(fFirstTarget.Get(), windoid.GetFRsp());
    ShowBool(fCloseBox.Get(), info.hasCloseBox != 0);
    ShowBool(fClickSelect.Get(), info.clickFlag != 0);
    ShowBool(fResizable.Get(), info.resizable != 0);
    ShowBool(fInitiallyVisible.Get(), info.initiallyVisible != 0);
    const bool floating = windoid.GetLayer() == kGWLayerFloating;
    fDocking->SetEnabled(floating);
    // Read back from the control and not taken from the part, so that DockingAsLoaded later
    // compares two values of the same origin. The sides below are kept the same way.
    fLoadedLayerItem = IntOf(fLayer.Get());
    for (int32 i = 0; i < kDockSideCount; ++i) {
        // For a window that doesn't float the boxes stay off even where CanDockAt says yes;
        // MakePropertyCommand makes up for that.
        ShowBool(fDockSides[i].Get(), floating && windoid.CanDockAt(i + 1));
        fLoadedSides[size_t(i)] = BoolOf(fDockSides[i].Get());
    }
    const std::array<bool, 4> frame = FrameFlagsOf(windoid);
    for (int32 i = 0; i < 4; ++i)
        ShowBool(fFrameFlags[i].Get(), frame[i]);
    ShowBool(fHasFirstTarget.Get(), windoid.HasFRsp());
    ShowBool(fHidesOnClose.Get(), windoid.HidesOnClose());
    // All image IDs are held here while the one field shows a single entry; it starts with entry
    // 0, to match the choice set below.
    for (int32 i = 0; i < kImageCount; ++i)
        fImages[i] = windoid.GetStoredSkinID(i);
    fImageID->SetIntValue(fImages[0]);
    ShowInt(fImageChoice.Get(), 0);
    const TQRRect& limits = info.sizeLimits;
    const int32 values[4] = {limits.left, limits.top, limits.right, limits.bottom};
    for (int32 i = 0; i < 4; ++i)
        ShowInt(fLimits[i].Get(), values[i]);
}

bool TVLWindowPEP::DocksSomewhere()
{
    // Ticks left over from a floating layer don't count once another layer is chosen, since the
    // docking group is then off.
    if (!OwnEnabled(*fDocking.Get()))
        return false;
    for (const auto& side : fDockSides)
        if (VLPanel::BoolOf(side.Get()))
            return true;
    return false;
}

// True while the layer and every side still read as they did at the end of loading. A choice that
// is changed and then changed back counts as untouched.
bool TVLWindowPEP::DockingAsLoaded()
{
    if (VLPanel::IntOf(fLayer.Get()) != fLoadedLayerItem)
        return false;
    for (int32 i = 0; i < kDockSideCount; ++i)
        if (VLPanel::BoolOf(fDockSides[i].Get()) != fLoadedSides[size_t(i)])
            return false;
    return true;
}

void TVLWindowPEP::ApplyClassNameRule()
{
    // The class name field is found through the whole panel, as it is not in the window group.
    TGWLeafPart* field = VLPanel::Control<TGWEditTextPart>(*this, 'ClsN', kSource, __LINE__).Get();
    TQRString255 name;
    VLPanel::TextOf(field, name);
    const TQRString255 before(name);
    VLApplyDockingClassName(name, DocksSomewhere());
    // Written only when the rule changed the name, so a name it doesn't cover is left in the field
    // untouched.
    if (std::strcmp(name.Buffer(), before.Buffer()) != 0)
        VLPanel::ShowText(field, name);
}

bool TVLWindowPEP::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (type != kGWMsgActivated || fLoading || !fLayer)
        return TVLNodePEP::HandleMessage(type, sender, data);
    // Holds the panel until the end of the method, in case a reaction lets go of the last other
    // reference.
    TQRCountedPtr<TVLWindowPEP> keep(this);
    // Forces the choice into the range of fImages, which it indexes below: -1 becomes 0.
    const int32 chosenImage = std::clamp(VLPanel::IntOf(fImageChoice.Get()), 0, kImageCount - 1);
    if (sender == static_cast<IGWHandler*>(fImageChoice.Get())) {
        // A new choice brings its stored ID into the field, and an edit of the field goes back
        // into the chosen entry. The array is thus complete when MakePropertyCommand copies it.
        fImageID->SetIntValue(fImages[chosenImage]);
    } else if (sender == static_cast<IGWHandler*>(fImageID.Get())) {
        fImages[chosenImage] = int16(fImageID->GetIntValue());
    } else if (sender == static_cast<IGWHandler*>(fLayer.Get())) {
        const int32 item = VLPanel::IntOf(fLayer.Get());
        // A newly chosen layer replaces the four frame ticks with those of its standard style;
        // they can still be changed afterwards.
        const std::array<bool, 4> frame = FrameFlagsOf(GWWindoidStyleFlags(VLMenuItemToLayer(item)));
        for (int32 i = 0; i < 4; ++i)
            VLPanel::ShowBool(fFrameFlags[i].Get(), frame[i]);
        // Before ApplyClassNameRule, because DocksSomewhere reads this enabled state.
        fDocking->SetEnabled(item == VLLayerToMenuItem(kGWLayerFloating));
        ApplyClassNameRule();
    } else {
        for (const auto& side : fDockSides)
            if (sender == static_cast<IGWHandler*>(side.Get()))
                ApplyClassNameRule();
    }
    return TVLNodePEP::HandleMessage(type, sender, data);
}

void TVLWindowPEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                       std::unique_ptr<TVLPropertyCommand>& command)
{
    using namespace VLPanel;
    auto& windoid = PartAs<TGWWindoidPart>(part, kSource, __LINE__);
    auto& made = VLPropertyCommandOf<TVLWindowPropertyCommand>(command, kVLCmdWindowPartProperties, handler, part);
    // Starts from the part's whole window info, so that members without a control here keep their
    // values.
    made.info = windoid.GetWindowInfo();
    made.info.hasCloseBox = BoolOf(fCloseBox.Get());
    made.info.clickFlag = BoolOf(fClickSelect.Get());
    made.info.resizable = BoolOf(fResizable.Get());
    made.info.initiallyVisible = BoolOf(fInitiallyVisible.Get());
    // The panel shows the sides of a floating window only; one read with other docking (a
    // 'Dock' flag beside its layer, sides outside 'flot') keeps it until the layer or a side
    // is chosen.
    const bool asRead = DockingAsLoaded();
    const bool docking = OwnEnabled(*fDocking.Get());
    if (!asRead)
        made.info.dockable = docking ? 1 : 0;
    // Untouched docking is copied from the part, not from the boxes: a window outside the floating
    // layer that allows side 2 shows no tick, yet dockSides[1] is still set.
    for (int32 i = 0; i < kDockSideCount; ++i)
        made.dockSides[i] = asRead ? windoid.CanDockAt(i + 1) : docking && BoolOf(fDockSides[i].Get());
    made.info.sizeLimits = {IntOf(fLimits[0].Get()), IntOf(fLimits[1].Get()), IntOf(fLimits[2].Get()),
                            IntOf(fLimits[3].Get())};
    made.layer = VLMenuItemToLayer(IntOf(fLayer.Get()));
    TextOf(fTitle.Get(), made.title);
    made.hasMenuBar = BoolOf(fHasMenuBar.Get());
    made.menuBarID = int16(IntOf(fMenuBarID.Get()));
    made.hasFirstTarget = BoolOf(fHasFirstTarget.Get());
    made.hidesOnClose = BoolOf(fHidesOnClose.Get());
    made.firstTarget = IntOf(fFirstTarget.Get());
    made.applyImages = BoolOf(fApplyImages.Get());
    made.images = fImages;
    for (int32 i = 0; i < 4; ++i)
        made.frameFlags[i] = BoolOf(fFrameFlags[i].Get());
    // Called before the root's block below, which needs the position and visibility that the base
    // has put into the record.
    TVLNodePEP::MakePropertyCommand(part, handler, command);
    // The editor's root keeps its canvas place and shows; what was typed is the read placement
    // the resource is written with. Every other windoid takes its own.
    made.usesReadPlacement = IsEditedRoot(GetEditor(), part);
    // With 40, 60 typed and the root at 10, 10 on the canvas, readPosition gets 40, 60 and the
    // record gets 10, 10, so that the node's exchange leaves the root where it is.
    if (made.usesReadPlacement) {
        TVLPropertyCommand::TRecord& record = made.Record();
        made.readPosition = record.position;
        made.readShown = record.shown;
        part.GetPosition(record.position);
        record.shown = part.IsShownFlag();
    }
}

// ---- Command -------------------------------------------------------------------------------------

void TVLWindowPropertyCommand::SwapValues()
{
    // An undo runs the two exchanges the other way round: the former frame is laid around the
    // content first, and then the node's bounds go back to those it fitted.
    auto& windoid = VLPanel::PartAs<TGWWindoidPart>(GetPart(), kSource, __LINE__);
    // Both rectangles are saved before any exchange, since SwapWindowValues replaces info and
    // bounds changes rewrite the part's.
    const TQRRect recordBounds = info.bounds;
    const TQRRect partBounds = windoid.GetWindowInfo().bounds;
    if (fApplied) {
        SwapWindowValues();
        TVLNodePropertyCommand::SwapValues();
    } else {
        TVLNodePropertyCommand::SwapValues();
        SwapWindowValues();
    }
    fApplied = !fApplied;
    // Every bounds change writes the window's place on the screen into its record's 'Bnds'; the
    // record keeps the rectangle it was read with instead, through apply and undo.
    if (windoid.GetWindowInfo().bounds != recordBounds) {
        // The info is taken whole, given the one rectangle and set again, so its other members
        // stay as the exchanges left them.
        TQRWindowInfo kept = windoid.GetWindowInfo();
        kept.bounds = recordBounds;
        windoid.SetWindowInfo(kept);
    }
    // On apply the node's exchange runs first, so the info that SwapWindowValues took may hold
    // bounds already rewritten. The rectangle saved at the start is the one the next swap has to
    // give back.
    info.bounds = partBounds;
}

void TVLWindowPropertyCommand::SwapWindowValues()
{
    auto& windoid = VLPanel::PartAs<TGWWindoidPart>(GetPart(), kSource, __LINE__);
    // The title is the record's own field, not the one in its copy of the window info.
    const TQRWindowInfo formerInfo = windoid.GetWindowInfo();
    // Puts the record's title into the info, so that SetWindowInfo and SetTitle below agree on it.
    info.title = title;
    windoid.SetWindowInfo(info);
    windoid.SetTitle(title);
    info = formerInfo;
    title = formerInfo.title;
    // The new layer and frame flags lay the frame out again around the content, which keeps its
    // place and size: it is what the part stream holds, and an undo gives it back exactly.
    const TQRRect content = ContentInParent(windoid);
    ExchangeLayer(windoid, layer);
    for (int32 i = 0; i < TVLWindowPEP::kDockSideCount; ++i) {
        // Read before the side is allowed or barred, so that the record keeps the former state for
        // the next swap.
        const uint8 former = windoid.CanDockAt(i + 1);
        if (dockSides[i])
            windoid.AllowDockAt(i + 1);
        else
            windoid.DisallowDockAt(i + 1);
        dockSides[i] = former;
    }
    VLPanel::Exchange(
        hasMenuBar, [&] { return uint8(windoid.HasMenuBar()); }, [&](uint8 v) { windoid.SetHasMenuBar(v != 0); });
    VLPanel::Exchange(
        menuBarID, [&] { return windoid.GetMenuBarID(); }, [&](int16 v) { windoid.SetMenuBarID(v); });
    VLPanel::Exchange(
        hidesOnClose, [&] { return uint8(windoid.HidesOnClose()); },
        [&](uint8 v) { windoid.SetHidesOnClose(v != 0); });
    // All four are read before the first setter runs, so that the record gets them as one
    // consistent set.
    const std::array<bool, 4> frame = FrameFlagsOf(windoid);
    windoid.SetHasTitleBar(frameFlags[0] != 0);
    windoid.SetHasSideBar(frameFlags[1] != 0);
    windoid.SetHasFrame(frameFlags[2] != 0);
    windoid.SetHasShadow(frameFlags[3] != 0);
    for (int32 i = 0; i < 4; ++i)
        frameFlags[i] = frame[i];
    // Comes after the layer and the frame flags, both of which may have shifted the content since
    // it was measured.
    PlaceContent(windoid, content);
    // Both former values are read before either setter, so that neither call can alter what is
    // recorded.
    const uint8 formerHasFirstTarget = windoid.HasFRsp();
    const int32 formerFirstTarget = windoid.GetFRsp();
    windoid.SetFRsp(firstTarget);
    windoid.SetHasFRsp(hasFirstTarget != 0);
    hasFirstTarget = formerHasFirstTarget;
    firstTarget = formerFirstTarget;
    // The option itself is not exchanged, so an undo takes the same branch as the apply. When it
    // is off, neither the part's images nor the record's change.
    if (applyImages) {
        for (int32 i = 0; i < TVLWindowPEP::kImageCount; ++i) {
            const int16 former = windoid.GetStoredSkinID(i);
            windoid.SetSkinID(i, images[i]);
            images[i] = former;
        }
    }
    // The read placement belongs to the editor and not to the part, so it is traded here by hand.
    // Without an editor it is left out, and usesReadPlacement stays as it is for the undo.
    if (usesReadPlacement && GetEditor()) {
        TQRPoint position;
        bool shown = true;
        GetEditor()->GetReadPlacement(position, shown);
        GetEditor()->SetReadPlacement(readPosition, readShown != 0);
        readPosition = position;
        readShown = shown;
    }
}
