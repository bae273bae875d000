/*
 * Runs one process-wide window that hosts windoids in stacked layers, where the last child of a
 * layer is its topmost. GWCreateLayerWindow builds it, background before layers, and
 * GWDestroyLayerWindow closes open menus before the window itself. Windoid layers keep activation
 * in step with the stacking order and hand it down to a fallback layer when they have nothing
 * shown. A modal part narrows hit tests to the menus and itself and can dim what lies behind it. A
 * snapshot port, built on first use, serves pixel reads and that dimming.
 */
#include "GWDesktopWindow.h"

#include "GWApplicationInterface.h"
#include "GWCommandHandler.h"
#include "GWGradientPart.h"
#include "GWImagePart.h"
#include "GWMenuWindoid.h"
#include "GWMessages.h"
#include "GWPopupMenuWindoid.h"
#include "GWSolidColorPart.h"
#include "GWWindoidPart.h"
#include "QRException.h"
#include "QRGroupPort.h"
#include "QROffscreen.h"
#include "QRRegion.h"
#include "QRScreenList.h"
#include "QRSoftPort.h"
#include "QRUIImage.h"

#include <algorithm>
#include <optional>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWDesktopWindow";
constexpr const char* kWindoidSource = "gwf\\GWWindoidPart";

// Black at half opacity: what lies below a modal dialogoid.
constexpr float kDimTransparency = 0.5f;
constexpr TQRRGB48 kBlack = {0, 0, 0};

// Carries an answer out of a hit test: a menu reports a click through GWSetMenuTookClick, and
// TGWMenuLayer::HitTest reads it. That method clears it before and after, so a value set at
// another time is lost.
bool gMenuTookClick = false;

TQRCountedPtr<TGWDesktopWindow>& LayerWindow()
{
    // Built on the first call. It holds a counted reference, so the window stays alive until
    // GWDestroyLayerWindow clears it.
    static TQRCountedPtr<TGWDesktopWindow> window;
    return window;
}

TGWDesktopWindow* LayerWindowOf(TGWLeafPart& part)
{
    // Null when the part has no root window or the root is of another class, so callers have to
    // check.
    return dynamic_cast<TGWDesktopWindow*>(part.GetRootWindow());
}

bool Dims(TGWLeafPart& layer)
{
    TGWDesktopWindow* window = LayerWindowOf(layer);
    return window && window->GetModalPart() && window->DimsWhenModal();
}

IGWMenuWindoid* AsMenu(TGWLeafPart* part)
{
    return dynamic_cast<IGWMenuWindoid*>(part);
}

int64 OverlapArea(TQRRect a, const TQRRect& b)
{
    // Intersect shrinks the by-value copy, so the caller's rect stays as it was. The sides are
    // widened before multiplying: 100000 by 50000 gives 5000000000, which doesn't fit in 32 bits.
    if (!a.Intersect(b))
        return 0;
    return int64(a.Width()) * int64(a.Height());
}

// Takes the window's pending area out, and puts it back however the scope ends.
class TSetAsidePending {
public:
    explicit TSetAsidePending(TGWWindow& window) : fWindow(window)
    {
        // The copy has to come before the validation, which takes the pending area away; the other
        // way round there would be nothing left to save.
        window.CopyPendingRegion(fRegion);
        TQRRect everything = kQRHugeRect;
        window.ValidateArea(everything);
    }
    ~TSetAsidePending() { fWindow.AddInvalidRegion(&fRegion); }
    // A copy would add the same region back a second time.
    TSetAsidePending(const TSetAsidePending&) = delete;
    TSetAsidePending& operator=(const TSetAsidePending&) = delete;

private:
    TGWWindow& fWindow;
    TQRRegion fRegion;
};

// A 32-bit offscreen of the rect with a soft port on it, its top-left pixel at the rect's
// top-left; the port holds the offscreen.
void NewBufferPort(const TQRRect& area, TQRPortPtr& out)
{
    TQROffscreen* offscreen = QRNewOffscreen(area.Width(), area.Height(), 32, area.left, area.top, true, true);
    if (!offscreen)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    // The raw pointer carries one reference of this function's own, so each way out below has to
    // release it, the throwing ones included.
    if (!offscreen->IsCreated() || !offscreen->GetPixelMap()) {
        offscreen->Release();
        QRThrow(kQRErrInternal, kSource, __LINE__);
    }
    try {
        QRNewSoftPort(*offscreen, out);
    } catch (...) {
        offscreen->Release();
        throw;
    }
    offscreen->Release();
}

} // namespace

int32 GWDockSideIndex(int32 side) noexcept
{
    // Sides 1 to 4 become list indexes 0 to 3. Side 0, the value of an undocked windoid, gives -1
    // like any other number.
    return side >= 1 && side <= 4 ? side - 1 : -1;
}

void GWSetMenuTookClick(bool took) noexcept
{
    gMenuTookClick = took;
}

bool GWMenuTookClick() noexcept
{
    return gMenuTookClick;
}

// ---- Layer parts -------------------------------------------------------------------------------

TGWLayerPart::TGWLayerPart(int32 layerIndex, const TGWPartInfo& info, const TQRPoint& position,
                           const TQRPoint& size)
    : TGWNodePart(0, info, position, size), fLayerIndex(layerIndex)
{
}

void TGWLayerPart::InsertWindoid(TGWLeafPart* windoid, bool front)
{
    if (front)
        TGWNodePart::AddChild(windoid);
    else
        TGWNodePart::InsertChild(windoid, this);
}

// The layer is as large as the window, yet it claims no point for itself, whatever its bounds.
bool TGWLayerPart::ContainsPoint(const TQRPoint&)
{
    return false;
}

TGWWindoidLayer::TGWWindoidLayer(int32 layerIndex, TGWWindoidLayer* fallback, const TGWPartInfo& info,
                                 const TQRPoint& position, const TQRPoint& size)
    : TGWLayerPart(layerIndex, info, position, size), fFallback(fallback)
{
}

void TGWWindoidLayer::InsertWindoid(TGWLeafPart* windoid, bool front)
{
    if (!windoid)
        return;
    // Going to the back changes no activation, so the windoid that was active stays so. AddToLayer
    // takes this path.
    if (!front) {
        TGWNodePart::InsertChild(windoid, this);
        return;
    }
    // The old front windoid has to be found and deactivated before the order changes, since
    // GetLastChild would then return the newcomer. A windoid that is in front already isn't
    // switched off first.
    if (TQRCountedPtr<TGWLeafPart> old(GetLastChild()); old && old.Get() != windoid)
        old->Activate(false);
    // The base class is named on purpose: this class's MoveChild would handle activation a second
    // time, and its AddChild does nothing.
    if (windoid->GetParent() == this)
        TGWNodePart::MoveChild(windoid, true);
    else
        TGWNodePart::AddChild(windoid);
    windoid->Activate(true);
}

// Plain adds are ignored. Windoids come in through InsertWindoid, which calls the base class
// directly.
void TGWWindoidLayer::AddChild(TGWLeafPart*) {}

void TGWWindoidLayer::Activate(bool flag)
{
    // The counter stays one above the index because an unsigned value can't go below zero: three
    // children are tried at 2, 1 and 0. The first one shown gets activated and ends the search.
    for (uint32 i = GetChildCount(); i > 0; --i) {
        TQRCountedPtr<TGWLeafPart> child(GetChildAt(i - 1));
        if (child->IsShown()) {
            child->Activate(true);
            return;
        }
    }
    // With nothing shown here the request moves on, from dialogs to floating windoids and from
    // those to documents, whose fallback is null.
    if (TQRCountedPtr<TGWWindoidLayer> fallback = fFallback)
        fallback->Activate(flag);
}

bool TGWWindoidLayer::RemoveChild(TGWLeafPart* child)
{
    // Keeps the child alive through the removal, which may drop the last other reference.
    TQRCountedPtr<TGWLeafPart> keep(child);
    // Read before the removal, because the parent no longer matches afterwards.
    const bool wasActive = child && child->GetParent() == this && child->IsActive();
    if (wasActive)
        child->Activate(false);
    const bool resized = TGWNodePart::RemoveChild(child);
    // Only the loss of the active windoid calls for a successor. The child has left the list by
    // now, so Activate can't pick it again.
    if (wasActive)
        Activate(true);
    return resized;
}

bool TGWWindoidLayer::MoveChild(TGWLeafPart* child, bool redraw)
{
    if (!child || child->GetParent() != this)
        return false;
    // Never null here, since the child itself is in this layer. With A, B and C in order, moving A
    // deactivates C and activates A; moving C activates it only if it was inactive.
    TQRCountedPtr<TGWLeafPart> front(GetLastChild());
    if (front.Get() != child) {
        front->Activate(false);
        child->Activate(true);
    } else if (!child->IsActive()) {
        child->Activate(true);
    }
    return TGWNodePart::MoveChild(child, redraw);
}

void TGWWindoidLayer::Detach()
{
    // From here on Activate has no other layer to turn to.
    fFallback = nullptr;
    TGWLayerPart::Detach();
}

TGWDialogLayer::TGWDialogLayer(TGWWindoidLayer* fallback, const TGWPartInfo& info, const TQRPoint& position,
                               const TQRPoint& size)
    : TGWWindoidLayer(kGWLayerDialog, fallback, info, position, size)
{
}

void TGWDialogLayer::Draw(TQRPort& port, const TQRRect& area)
{
    // Drawn before the layer's windoids: everything below the dialogs stays dimmed.
    if (Dims(*this))
        port.FillRectTransparent(area, kBlack, kDimTransparency);
}

bool TGWDialogLayer::HasCursorAt(const TQRPoint& point, uint32 modifiers)
{
    TGWDesktopWindow* window = LayerWindowOf(*this);
    // While a modal part is set the layer claims the cursor at any point, even where no dialog
    // lies.
    if (window && window->GetModalPart())
        return true;
    return TGWWindoidLayer::HasCursorAt(point, modifiers);
}

TGWMenuLayer::TGWMenuLayer(const TGWPartInfo& info, const TQRPoint& position, const TQRPoint& size)
    : TGWLayerPart(kGWLayerMenu, info, position, size)
{
}

void TGWMenuLayer::AddOpenMenu(TGWLeafPart* popup)
{
    // Lets in only parts that implement IGWMenuWindoid, and each of them once. The loops over the
    // list use the result of AsMenu without a check and depend on this.
    if (!AsMenu(popup) || IsOpenMenu(popup))
        return;
    fOpenMenus.emplace_back(popup);
}

void TGWMenuLayer::RemoveOpenMenu(TGWLeafPart* popup)
{
    auto found = std::find_if(fOpenMenus.begin(), fOpenMenus.end(),
                              [popup](const TQRCountedPtr<TGWLeafPart>& menu) { return menu.Get() == popup; });
    if (found != fOpenMenus.end())
        fOpenMenus.erase(found);
}

bool TGWMenuLayer::IsOpenMenu(const TGWLeafPart* popup) const noexcept
{
    return std::any_of(fOpenMenus.begin(), fOpenMenus.end(),
                       [popup](const TQRCountedPtr<TGWLeafPart>& menu) { return menu.Get() == popup; });
}

// Null spares no menu, because the list holds no null entries.
void TGWMenuLayer::CloseOpenMenusExcept(TGWLeafPart* popup)
{
    // A closing menu may take itself off the list.
    const std::vector<TQRCountedPtr<TGWLeafPart>> menus = fOpenMenus;
    for (const TQRCountedPtr<TGWLeafPart>& menu : menus)
        if (menu.Get() != popup)
            AsMenu(menu.Get())->CloseMenu();
}

bool TGWMenuLayer::MouseUp(TQREvent& event)
{
    // Goes over a copy, since closing menus can change the list, and starts with the menu added
    // last, so the newest one gets the event first.
    const std::vector<TQRCountedPtr<TGWLeafPart>> menus = fOpenMenus;
    for (size_t i = menus.size(); i > 0; --i) {
        IGWMenuWindoid* menu = AsMenu(menus[i - 1].Get());
        if (!menu->IsShown() || !menu->MouseUp(event))
            continue;
        // The copied list still holds the menu, so it can be asked for its anchor after the
        // cascade has closed.
        menu->CloseCascade();
        if (TQRCountedPtr<TGWHandler> anchor(menu->GetAnchor()); anchor)
            anchor->HandleMessage(kGWMsgMenuClosing, this, nullptr);
        return true;
    }
    return false;
}

bool TGWMenuLayer::DispatchKeyDown(TQREvent& event)
{
    const std::vector<TQRCountedPtr<TGWLeafPart>> menus = fOpenMenus;
    // Here the menu added first is asked first, the reverse of MouseUp. The layer handles the key
    // itself only if no menu did.
    for (const TQRCountedPtr<TGWLeafPart>& menu : menus)
        if (AsMenu(menu.Get())->HandleKeyDown(event))
            return true;
    return HandleKeyDown(event);
}

void TGWMenuLayer::HitTest(int32& result, const TQRPoint& point, uint32 modifiers)
{
    gMenuTookClick = false;
    TGWLayerPart::HitTest(result, point, modifiers);
    // No menu reported the click during the call above, so it fell outside them and the open ones
    // are closed.
    if (!gMenuTookClick)
        CloseOpenMenusExcept(nullptr);
    gMenuTookClick = false;
}

bool TGWMenuLayer::ShowContextMenu(const TQRPoint& point, uint32 modifiers)
{
    const bool shown = TGWLayerPart::ShowContextMenu(point, modifiers);
    // With no context menu brought up, open menus close as they do after a click elsewhere.
    if (!shown)
        CloseOpenMenusExcept(nullptr);
    return shown;
}

bool TGWMenuLayer::MoveChild(TGWLeafPart* child, bool redraw)
{
    if (!TGWLayerPart::MoveChild(child, redraw))
        return false;
    // Every windoid that is no open menu goes back in front of them; each move changes the
    // order, so the scan starts again.
    for (uint32 i = 0; i < GetChildCount() && GetChildAt(i) != child;) {
        TGWLeafPart* other = GetChildAt(i);
        if (IsOpenMenu(other)) {
            ++i;
            continue;
        }
        // Take M, X, C with M an open menu and C just moved. The scan steps over M and moves X to
        // the end, which gives M, C, X; the new scan passes M again and stops at C.
        TGWLayerPart::MoveChild(other, redraw);
        i = 0;
    }
    return true;
}

void TGWMenuLayer::Detach()
{
    // The list holds counted references, which would otherwise keep closed menus alive.
    fOpenMenus.clear();
    TGWLayerPart::Detach();
}

// ---- The layer window --------------------------------------------------------------------------

TGWDesktopWindow::TGWDesktopWindow(TQRPlatformWindow* platformWindow, int32 flags) : TGWWindow(platformWindow)
{
    // Fetched in screen coordinates, then kept in the window's own. Methods that need screen
    // coordinates convert a copy back.
    QRGetMainScreenRect(fDesktopRect);
    ScreenToLocalRect(fDesktopRect);
    SetForceOnScreen(false);
    // The backdrop goes in ahead of the layers, which CreateLayers then adds with AddChild.
    SetupBackground(flags);
    CreateLayers();
    TQRWindowInfo info = GetWindowInfo();
    // Zero and the largest signed 32-bit value leave the window's size practically unlimited.
    info.sizeLimits = {0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
    SetWindowInfo(info);
}

TGWDesktopWindow::~TGWDesktopWindow() = default;

void TGWDesktopWindow::Create(TQRPlatformWindow* platformWindow, TQRCountedPtr<TGWDesktopWindow>& out, int32 flags)
{
    TGWDesktopWindow* window = new (std::nothrow) TGWDesktopWindow(platformWindow, flags);
    if (!window)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(window);
}

const char* TGWDesktopWindow::GetClassName() const
{
    // Code that compares class names has to expect TGWWindow here, not the name of the C++ class.
    return "TGWWindow";
}

void TGWDesktopWindow::CreateLayers()
{
    TQRPoint size;
    GetSize(size);
    const TQRPoint origin = {0, 0};
    const TGWPartInfo& info = GetPartInfo();
    for (int32 i = 0; i < kGWLayerCount; ++i) {
        TGWLayerPart* layer = nullptr;
        // A fallback is read from fLayers while the loop runs, so its index has to be lower than
        // that of the layer using it: documents before floating windoids, floating windoids before
        // dialogs.
        if (i == kGWLayerDialog)
            layer = new (std::nothrow) TGWDialogLayer(static_cast<TGWWindoidLayer*>(fLayers[kGWLayerFloating].Get()),
                                                      info, origin, size);
        else if (i == kGWLayerMenu)
            layer = new (std::nothrow) TGWMenuLayer(info, origin, size);
        else
            layer = new (std::nothrow) TGWWindoidLayer(
                i, i == kGWLayerFloating ? static_cast<TGWWindoidLayer*>(fLayers[kGWLayerDocument].Get()) : nullptr,
                info, origin, size);
        if (!layer)
            QRThrow(kQRErrNoMemory, kSource, __LINE__);
        // Adopted before AddChild, so the array already owns the layer if the add throws.
        fLayers[i].Adopt(layer);
        AddChild(layer);
    }
}

void TGWDesktopWindow::SetupBackground(int32 flags)
{
    // Can be called again with other flags. Parts are created on first need and stay in their
    // members when taken out of the window, so switching back reuses them.
    TQRPoint size;
    GetSize(size);
    const TQRRect bounds = {0, 0, size.x, size.y};
    const TQRIndexedColor black = {kBlack, 0};
    TGWLeafPart* background = nullptr;
    if (flags & kGWBackgroundGradient) {
        if (!fGradientBackground) {
            TGWGradientPart::Create(fGradientBackground);
            fGradientBackground->SetGradient(black, black, 0.4f, 0.9f, true);
            TQRCountedPtr<TQRUIImage> texture;
            // The image is fetched only to learn whether it exists; the part itself gets an ID,
            // the fallback one if the lookup came back empty.
            QRGetUIImage(kGWDesktopTextureID, texture);
            fGradientBackground->SetImageID(texture ? kGWDesktopTextureID : kGWDesktopTextureFallbackID);
            fGradientBackground->SetTile(true);
        }
        // The parent test keeps a repeated call from inserting the part twice. Bounds are set only
        // when it goes in.
        if (fGradientBackground->GetParent() != this) {
            InsertChild(fGradientBackground.Get(), this);
            fGradientBackground->SetBounds(bounds, true, false);
        }
        if (fSolidBackground && fSolidBackground->GetParent() == this)
            RemoveChild(fSolidBackground.Get());
        background = fGradientBackground.Get();
    } else {
        if (fGradientBackground && fGradientBackground->GetParent() == this)
            RemoveChild(fGradientBackground.Get());
        if (!fSolidBackground) {
            TGWSolidColorPart::Create(fSolidBackground);
            fSolidBackground->SetColor({kBlack, kGWDesktopColorIndex});
        }
        if (fSolidBackground->GetParent() != this) {
            InsertChild(fSolidBackground.Get(), this);
            fSolidBackground->SetBounds(bounds, true, false);
        }
        background = fSolidBackground.Get();
    }
    TQRCountedPtr<TGWImagePart>* pictures[] = {&fLeftPicture, &fRightPicture};
    if (flags & kGWBackgroundPictures) {
        const int16 ids[] = {kGWDesktopLeftPictureID, kGWDesktopRightPictureID};
        for (int32 side = 0; side < 2; ++side) {
            TQRCountedPtr<TGWImagePart>& picture = *pictures[side];
            if (!picture) {
                TGWImagePart::Create(picture);
                picture->SetImageID(ids[side]);
                TQRRect image;
                picture->GetImageRef().GetBounds(image);
                // Pictures keep the window's full height and take their width from the image. In a
                // window 1000 wide, an image 200 wide covers 0 to 200 on the left or 800 to 1000
                // on the right.
                TQRRect placed = bounds;
                if (side == 0)
                    placed.right = placed.left + image.Width();
                else
                    placed.left = placed.right - image.Width();
                picture->SetBounds(placed, true, false);
            }
            // The backdrop is the reference for the insertion, so the picture takes its place next
            // to it in the stack.
            if (picture->GetParent() != this)
                InsertChild(picture.Get(), background ? background : static_cast<TGWLeafPart*>(this));
        }
    } else {
        for (TQRCountedPtr<TGWImagePart>* picture : pictures)
            if (*picture && (*picture)->GetParent() == this)
                RemoveChild(picture->Get());
    }
    fDimWhenModal = (flags & kGWBackgroundDimModal) != 0;
}

void TGWDesktopWindow::InvalidateDesktop()
{
    // A failed invalidation costs only a repaint, so a TQRException ends here; exceptions of other
    // types still get through.
    try {
        InvalidateRect(fDesktopRect);
    } catch (const TQRException&) {
    }
}

TGWGradientPart* TGWDesktopWindow::GetGradientBackground() const noexcept
{
    return fGradientBackground.Get();
}

TGWSolidColorPart* TGWDesktopWindow::GetSolidBackground() const noexcept
{
    return fSolidBackground.Get();
}

TGWImagePart* TGWDesktopWindow::GetLeftPicture() const noexcept
{
    return fLeftPicture.Get();
}

TGWImagePart* TGWDesktopWindow::GetRightPicture() const noexcept
{
    return fRightPicture.Get();
}

// ---- Layers ------------------------------------------------------------------------------------

TGWLayerPart* TGWDesktopWindow::GetLayer(int32 index) const noexcept
{
    // Null for an index out of range, and also once Detach has emptied the array.
    return index >= 0 && index < kGWLayerCount ? fLayers[index].Get() : nullptr;
}

TGWMenuLayer* TGWDesktopWindow::GetMenuHost() const noexcept
{
    // The static cast holds because CreateLayers puts a TGWMenuLayer at this index.
    return static_cast<TGWMenuLayer*>(fLayers[kGWLayerMenu].Get());
}

void TGWDesktopWindow::CopyMenuHost(TQRCountedPtr<TGWMenuLayer>& out) const
{
    out = GetMenuHost();
}

void TGWDesktopWindow::AddToLayer(int32 index, TGWWindoidPart* windoid)
{
    // -1 means no layer, as in FindLayer's result, and is passed over quietly. Any other index
    // without a layer throws.
    if (index == -1)
        return;
    TGWLayerPart* layer = GetLayer(index);
    if (!layer)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    // The windoid starts at the back, without a change of activation; bringing it forward is a
    // separate step.
    layer->InsertWindoid(windoid, false);
    windoid->SetLayerNode(layer);
}

void TGWDesktopWindow::RemoveFromLayer(int32 index, TGWWindoidPart* windoid)
{
    if (index == -1)
        return;
    // The windoid is still used after the removals, which may drop its last other reference.
    TQRCountedPtr<TGWWindoidPart> keep(windoid);
    if (windoid->GetParent()) {
        TGWLayerPart* layer = GetLayer(index);
        if (!layer)
            QRThrow(kQRErrInternal, kSource, __LINE__);
        layer->RemoveChild(windoid);
        // A parent that is still set means the windoid sat under another node than the layer named
        // by index, so it is taken out there too.
        if (TQRCountedPtr<TGWNodePart> parent(windoid->GetParent()); parent)
            parent->RemoveChild(windoid);
    }
    windoid->SetLayerNode(nullptr);
}

void TGWDesktopWindow::RemoveWindoid(TGWWindoidPart* windoid)
{
    const int32 index = FindLayer(windoid);
    if (index >= 0)
        RemoveFromLayer(index, windoid);
}

int32 TGWDesktopWindow::FindLayer(TGWLeafPart* windoid)
{
    // Compares the direct parent only, so a part nested deeper inside a windoid gives -1.
    for (int32 i = 0; i < kGWLayerCount; ++i)
        if (windoid && fLayers[i] && windoid->GetParent() == fLayers[i].Get())
            return i;
    return -1;
}

TGWLeafPart* TGWDesktopWindow::GetTopWindoid(int32 index)
{
    TGWLayerPart* layer = GetLayer(index);
    return layer ? layer->GetLastChild() : nullptr;
}

void TGWDesktopWindow::CopyTopWindoid(int32 index, TQRCountedPtr<TGWLeafPart>& out)
{
    out = GetTopWindoid(index);
}

template <class F>
void TGWDesktopWindow::VisitWindoidsFromTop(const TQRPoint& screenPoint, F visit)
{
    // Goes from the highest layer down and from the last child to the first, and stops as soon as
    // visit returns true. Hidden children and those that are no TGWBaseWindow are left out.
    for (int32 i = kGWLayerCount - 1; i >= 0; --i) {
        TQRCountedPtr<TGWLayerPart> layer = fLayers[i];
        if (!layer)
            continue;
        for (uint32 j = layer->GetChildCount(); j > 0; --j) {
            TQRCountedPtr<TGWLeafPart> windoid(layer->GetChildAt(j - 1));
            if (!dynamic_cast<TGWBaseWindow*>(windoid.Get()) || !windoid->IsShown())
                continue;
            // A fresh copy for each windoid, because the conversion overwrites the point.
            TQRPoint local = screenPoint;
            windoid->ScreenToLocalPoint(local);
            if (visit(*windoid.Get(), local))
                return;
        }
    }
}

void TGWDesktopWindow::FindPartAt(const TQRPoint& screenPoint, TQRCountedPtr<IGWPart>& out, bool insideOnly)
{
    out = nullptr;
    VisitWindoidsFromTop(screenPoint, [&](TGWLeafPart& windoid, const TQRPoint& local) {
        // Without insideOnly a windoid is asked even when the point lies outside it. If it finds
        // no part, the search goes on with the next windoid below.
        if (insideOnly && !windoid.ContainsPoint(local))
            return false;
        windoid.FindPartAt(local, out);
        return bool(out);
    });
}

void TGWDesktopWindow::FindWindoidAt(const TQRPoint& screenPoint, TQRCountedPtr<TGWLeafPart>& out)
{
    out = nullptr;
    VisitWindoidsFromTop(screenPoint, [&](TGWLeafPart& windoid, const TQRPoint& local) {
        // Containing the point is enough here; whether the windoid has a part at that spot plays
        // no role, unlike in FindPartAt.
        if (!windoid.ContainsPoint(local))
            return false;
        out = &windoid;
        return true;
    });
}

void TGWDesktopWindow::AddTopChild(TGWLeafPart* part)
{
    // A part that is already a child gets raised instead of added a second time.
    if (part && part->GetParent() == this)
        MoveChild(part, true);
    else
        AddChild(part);
}

// ---- Docking -----------------------------------------------------------------------------------

bool TGWDesktopWindow::Dock(TGWWindoidPart* windoid, int32 side)
{
    if (!windoid)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    const int32 index = GWDockSideIndex(side);
    // Refuses an unknown side, a windoid that is docked already and one that doesn't accept the
    // side.
    if (index < 0 || windoid->GetDockSideValue() != 0 || !windoid->CanDockAt(side))
        return false;
    // The list holds a plain pointer, so the windoid has to be undocked before it is destroyed.
    // Its dock side value isn't set here, though Undock needs it to find the list.
    fDockLists[index].push_back(windoid);
    return true;
}

bool TGWDesktopWindow::Undock(TGWWindoidPart* windoid)
{
    if (!windoid)
        return false;
    // The windoid must still carry its dock side at this point, so the value may be reset only
    // after this call.
    const int32 index = GWDockSideIndex(windoid->GetDockSideValue());
    if (index < 0)
        return false;
    std::vector<TGWWindoidPart*>& list = fDockLists[index];
    auto found = std::find(list.begin(), list.end(), windoid);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

void TGWDesktopWindow::CopyDockList(int32 side, std::vector<TGWWindoidPart*>& out) const
{
    const int32 index = GWDockSideIndex(side);
    if (index < 0)
        out.clear();
    else
        out = fDockLists[index];
}

// ---- Geometry ----------------------------------------------------------------------------------

void TGWDesktopWindow::GetRectBelowMenuBar(TQRRect& out)
{
    // The result is in the window's coordinates. A menu bar ending at 20 moves the top edge to 20;
    // without one the whole desktop rect is returned.
    out = fDesktopRect;
    if (fMenuBarWindoid) {
        TQRRect bar;
        fMenuBarWindoid->GetBoundsInRoot(bar);
        out.top = bar.bottom;
    }
}

void TGWDesktopWindow::GetUsableRect(TQRRect& out)
{
    GetRectBelowMenuBar(out);
}

void TGWDesktopWindow::GetMonitorRects(TQRArray<TQRRect>& out) const
{
    QRGetScreenRects(out, false);
}

void TGWDesktopWindow::GetMonitorRect(TQRRect& out, const TQRPoint& screenPoint)
{
    TQRArray<TQRRect> monitors;
    GetMonitorRects(monitors);
    // The inverted rect is the answer for a point that lies on no monitor.
    out.SetInverted();
    // With fewer than two monitors the desktop rect stands in. It is converted first, because the
    // point comes in screen coordinates.
    if (monitors.GetCount() < 2) {
        TQRRect desktop = fDesktopRect;
        LocalToScreenRect(desktop);
        if (desktop.Contains(screenPoint))
            out = desktop;
        return;
    }
    for (uint32 i = 0; i < monitors.GetCount(); ++i)
        if (monitors[i].Contains(screenPoint))
            out = monitors[i];
}

void TGWDesktopWindow::GetBestMonitorRect(TQRRect& rect)
{
    TQRArray<TQRRect> monitors;
    GetMonitorRects(monitors);
    int64 best = 0;
    TQRRect answer = fDesktopRect;
    LocalToScreenRect(answer);
    // A rect that overlaps one monitor by 300 by 500 and another by 100 by 500 goes to the first,
    // 150000 against 50000. On a tie the earlier monitor stays, and without overlap the desktop
    // rect is the answer.
    if (monitors.GetCount() >= 2)
        for (uint32 i = 0; i < monitors.GetCount(); ++i)
            if (const int64 area = OverlapArea(rect, monitors[i]); area > best) {
                best = area;
                answer = monitors[i];
            }
    rect = answer;
}

bool TGWDesktopWindow::GetScreenPixel(const TQRPoint& screenPoint, TQRRGB48& out)
{
    TQRPoint local = screenPoint;
    ScreenToLocalPoint(local);
    TQRRect bounds;
    GetLocalVisibleRect(bounds);
    if (!bounds.Contains(local))
        return false;
    // The snapshot counts its pixels from fSnapshotCorner, which is in the window's coordinates.
    // With the corner at x -1280, a point at x -1000 is read from column 280.
    LocalToRootPoint(local);
    TQRPortPtr port;
    CopyScreenSnapshotPort(port);
    TQRClipState keep(*port.Get());
    port->SetOrigin({0, 0});
    // Read into a local first, so that out keeps its old value when the read fails.
    TQRRGB48 color;
    if (!port->GetPixel(color, local.x - fSnapshotCorner.x, local.y - fSnapshotCorner.y))
        return false;
    out = color;
    return true;
}

void TGWDesktopWindow::CopyScreenSnapshotPort(TQRPortPtr& out)
{
    // The port is built on the first call and shared by the later ones until Detach drops it.
    if (!fSnapshotPort) {
        TQRArray<TQRRect> monitors;
        GetMonitorRects(monitors);
        TQRPortPtr port;
        if (monitors.GetCount() < 2) {
            // The one monitor need not start at the window's corner (the mask may leave out
            // the screens left of it).
            NewBufferPort(fDesktopRect, port);
            fSnapshotCorner = {fDesktopRect.left, fDesktopRect.top};
        } else {
            QRNewGroupPort(port);
            TQRGroupPort& group = static_cast<TQRGroupPort&>(*port.Get());
            // The group draws in the window's coordinates, so each monitor is placed there.
            std::vector<TQRRect> placed;
            TQRRect all;
            // Starting from an inverted rect keeps the window's own corner out of the union when
            // no monitor covers it.
            all.SetInverted();
            for (uint32 i = 0; i < monitors.GetCount(); ++i) {
                placed.push_back(monitors[i]);
                ScreenToLocalRect(placed.back());
                all.Union(placed.back());
            }
            // The group's own coordinates start at the corner of all the monitors: each
            // buffer's first pixel is offset by that corner, so that drawing in the window's
            // coordinates lands where it belongs when the monitors in use leave out the
            // window's corner.
            for (const TQRRect& rect : placed) {
                TQRPortPtr member;
                // Take monitors from x -1280 to 0 and from 0 to 1920: both buffers start at x
                // -1280, with widths of 1280 and 1920, while AddPort gets the real place of each.
                NewBufferPort({all.left, all.top, all.left + rect.Width(), all.top + rect.Height()}, member);
                group.AddPort(*member.Get(), rect);
            }
            fSnapshotCorner = {all.left, all.top};
        }
        // Stored only when complete. If a step above throws, the member stays empty and the next
        // call starts over.
        fSnapshotPort = port;
    }
    out = fSnapshotPort;
}

// ---- Modal run ---------------------------------------------------------------------------------

void TGWDesktopWindow::SetModalPart(TGWLeafPart* part)
{
    // Keeps the window alive through the update below, which runs code of other parts.
    TQRCountedPtr<TGWDesktopWindow> self(this);
    // Worked out before fModalPart changes, and true only when going from no modal part to one.
    // Filling the snapshot again for a second one would leave a quarter of its brightness instead
    // of half.
    const bool dim = !fModalPart && part && fDimWhenModal;
    // Being optional, it can give the pending area back early, right after the update. Where that
    // branch isn't taken, the end of the method does it.
    std::optional<TSetAsidePending> setAside;
    if (dim && HasDeferredUpdate())
        setAside.emplace(*this);
    fModalPart = part;
    if (dim && fSnapshotPort) {
        TQRRect bounds;
        GetLocalVisibleRect(bounds);
        {
            TQRClipState keep(*fSnapshotPort.Get());
            FocusPort(fSnapshotPort.Get());
            fSnapshotPort->FillRectTransparent(bounds, kBlack, kDimTransparency);
        }
        // The snapshot has to be darkened before this update runs. The area set aside returns only
        // afterwards, and the modal part is invalidated last, so it still gets drawn.
        GetPlatformWindow()->InvalidateRect(bounds);
        HandleUpdateEvent();
        setAside.reset();
        fModalPart->Invalidate();
    } else if (!dim && fDimWhenModal) {
        // Reached when one modal part replaces another or when null is passed, with dimming
        // switched on. Both layers then need a redraw, since the shade is part of the dialog
        // layer's drawing.
        fLayers[kGWLayerMenu]->Invalidate();
        fLayers[kGWLayerDialog]->Invalidate();
    }
}

void TGWDesktopWindow::ClearModalPart()
{
    // Cleared before the redraw, so that the dialog layer's Draw finds no modal part and leaves
    // the shade out.
    fModalPart = nullptr;
    fLayers[kGWLayerDialog]->Invalidate();
    DrawPending();
}

// ---- Overrides ---------------------------------------------------------------------------------

void TGWDesktopWindow::HitTest(int32& result, const TQRPoint& point, uint32 modifiers)
{
    if (!fModalPart) {
        TGWWindow::HitTest(result, point, modifiers);
        return;
    }
    // Menus come before the modal part, so a menu opened from a dialog stays usable. The other
    // layers aren't asked at all.
    TQRCountedPtr<TGWLayerPart> menus = fLayers[kGWLayerMenu];
    TQRPoint local = point;
    menus->ParentToLocalPoint(local);
    menus->HitTest(result, local, modifiers);
    // The lowest bit of the result means the hit was taken, which ends the search.
    if (result & 1)
        return;
    // The counted copy keeps the part alive should the hit itself end the modal state.
    TQRCountedPtr<TGWLeafPart> modal = fModalPart;
    // Started again from the original point, which the menu conversion has changed. This time it
    // converts from the root, because the modal part need not be a direct child.
    local = point;
    modal->RootToLocalPoint(local);
    modal->HitTest(result, local, modifiers);
}

bool TGWDesktopWindow::CanCloseNow()
{
    // Refuses at any time, so that a caller who asks first can't close the window hosting the
    // layers.
    return false;
}

void TGWDesktopWindow::Detach()
{
    // Dropping the references below could otherwise destroy the window in the middle of this
    // method.
    TQRCountedPtr<TGWDesktopWindow> self(this);
    fModalPart = nullptr;
    fSnapshotPort = nullptr;
    fSolidBackground = nullptr;
    fMenuBarWindoid = nullptr;
    for (std::vector<TGWWindoidPart*>& list : fDockLists)
        list.clear();
    // Runs while fLayers is still filled, so GetLayer keeps working for code called from the base
    // class. The layers are detached and released one by one afterwards.
    TGWWindow::Detach();
    for (TQRCountedPtr<TGWLayerPart>& layer : fLayers) {
        if (layer)
            layer->Detach();
        layer = nullptr;
    }
}

// ---- The process's layer window ----------------------------------------------------------------

void GWCreateLayerWindow(TQRPlatformWindow* host, int32 flags, TQRCountedPtr<TGWDesktopWindow>& out)
{
    TQRCountedPtr<TGWDesktopWindow> window;
    TGWDesktopWindow::Create(host, window, flags);
    if (!window)
        QRThrow(kQRErrInternal, kWindoidSource, __LINE__);
    // Set before the popup host is installed and the window shown, so that code reached from there
    // can already find it.
    LayerWindow() = window;
    GWInstallPopupMenuHost(true);
    if (IGWApplication* application = GWGetCurrentApplication())
        window->SetNextHandler(application->GetApplicationHandler());
    window->InvalidateDesktop();
    window->SetUsesBackBuffer(true);
    window->ShowFrame(true, true);
    window->Invalidate();
    SetCurrentTarget(nullptr);
    out = window;
}

void GWDestroyLayerWindow()
{
    // The local reference keeps the window alive until the end, after the shared one is cleared. A
    // second call finds none and does nothing.
    TQRCountedPtr<TGWDesktopWindow> window = LayerWindow();
    if (!window)
        return;
    // Menus have to close while the menu layer still exists, because detaching the window releases
    // its layers.
    if (TGWMenuLayer* menus = window->GetMenuHost())
        menus->CloseOpenMenusExcept(nullptr);
    GWInstallPopupMenuHost(false);
    window->Close();
    // Cleared after Close, so that code running during the close can still reach the window.
    LayerWindow() = nullptr;
    TQRRect none;
    // The inverted rect stands for having no work area.
    none.SetInverted();
    GWSetWorkArea(none);
}

TGWDesktopWindow* GWGetLayerWindow() noexcept
{
    // A borrowed pointer, null before creation and after destruction. A caller that has to hold
    // the window through a teardown uses GWCopyLayerWindow.
    return LayerWindow().Get();
}

void GWCopyLayerWindow(TQRCountedPtr<TGWDesktopWindow>& out)
{
    out = LayerWindow();
}
