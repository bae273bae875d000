/*
 * Connects callers that hold only parts, platform windows or screen points to the concrete layer
 * window, menu bar, tool tip and dialog code. Callers reach it through GWFrameworkServices, which
 * returns the installed object or a plain default one. Methods that need the layer window look it
 * up again on each call, so they can be called before it is created and after it is destroyed.
 * Mouse input comes in with a platform window and a screen point, is mapped to a framework window,
 * and is then converted to local coordinates for the part that receives it.
 */
#include "GWFrameworkServices.h"

#include "GWApplication.h"
#include "GWApplicationInterface.h"
#include "GWApplicationSupport.h"
#include "GWBaseWindow.h"
#include "GWBehavior.h"
#include "GWDesktopWindow.h"
#include "GWDialogoidPart.h"
#include "GWFileServices.h"
#include "GWImageControlPart.h"
#include "GWLeafPart.h"
#include "GWMenu.h"
#include "GWMenuBar.h"
#include "GWMenuItemPart.h"
#include "GWNodePart.h"
#include "GWPartRegistry.h"
#include "GWTextPopupPart.h"
#include "GWToolTipWindow.h"
#include "GWToolbarPart.h"
#include "GWWindoidPart.h"
#include "GWWindow.h"
#include "QRGraphicsPort.h"
#include "QRMenuBase.h"
#include "QRPlatformEvent.h"
#include "QRShimPaint.h"
#include "QRSystemServices.h"

#include <functional>

namespace {

TGWFrameworkServices gNone;
// Starts at the default object and is never set to null, so GWFrameworkServices can return a
// reference without a test.
TGWFrameworkServices* gServices = &gNone;

// The corner windoid is found again in the layer window by its id: the services keep no
// pointer that could outlive the layer window.
constexpr TQRFourCC kCornerWindowPartID = 'Crnr';

} // namespace

// The part the user sees under the point: searched as clicks are, from the top child down, the
// deepest shown part whose bounds hold it. The part search of the part model starts at the bottom
// child instead, where a windoid keeps its shadow or its skin frame over the whole of it.
TGWLeafPart* GWTopmostPartAt(TGWLeafPart& part, const TQRPoint& point)
{
    if (auto* node = dynamic_cast<TGWNodePart*>(&part)) {
        for (uint32 i = node->GetChildCount(); i > 0; --i) {
            TGWLeafPart& child = *node->GetChildAt(i - 1);
            TQRRect bounds;
            // The bounds are in the parent's coordinates, the same as point, so the test comes
            // before the conversion to the child's own.
            child.GetBoundsToParent(bounds);
            if (!child.IsVisible() || !bounds.Contains(point))
                continue;
            // A copy for each child, because the conversion changes the point in place and the
            // next sibling needs the parent's coordinates again.
            TQRPoint local = point;
            child.ParentToLocalPoint(local);
            // A child whose bounds hold the point may still decline it. The search then goes on to
            // the siblings below it, and last to this part itself.
            if (TGWLeafPart* found = GWTopmostPartAt(child, local))
                return found;
        }
    }
    return part.ContainsPoint(point) ? &part : nullptr;
}

namespace {

// While a windoid runs modally only it and the menus take input, the wheel as clicks.
bool TakesInputWhileModal(TGWWindow& window, TGWLeafPart& part)
{
    auto* layerWindow = dynamic_cast<TGWDesktopWindow*>(&window);
    // A window that is not a layer window has no modal part here, so its parts take input. Past
    // the next test modal is set, which means layerWindow is not null either.
    TGWLeafPart* modal = layerWindow ? layerWindow->GetModalPart() : nullptr;
    if (!modal || &part == modal || part.IsDescendantOf(modal))
        return true;
    TGWLeafPart* menus = layerWindow->GetLayer(kGWLayerMenu);
    return menus && part.IsDescendantOf(menus);
}

} // namespace

TGWFrameworkServices::~TGWFrameworkServices() = default;

void TGWFrameworkServices::CreateLayerWindow(TQRPlatformWindow* client, int32 backgroundFlags)
{
    TQRCountedPtr<TGWDesktopWindow> window;
    GWCreateLayerWindow(client, backgroundFlags, window);
}

void TGWFrameworkServices::DestroyLayerWindow()
{
    GWDestroyLayerWindow();
}

bool TGWFrameworkServices::HasLayerWindow()
{
    return GWGetLayerWindow() != nullptr;
}

void TGWFrameworkServices::AddLayerTopChild(TGWLeafPart& part)
{
    if (TGWDesktopWindow* layer = GWGetLayerWindow())
        layer->AddTopChild(&part);
}

void TGWFrameworkServices::LayerScreenToLocal(TQRPoint& point)
{
    if (TGWDesktopWindow* layer = GWGetLayerWindow())
        layer->ScreenToLocalPoint(point);
}

void TGWFrameworkServices::LayerLocalToScreen(TQRPoint& point)
{
    if (TGWDesktopWindow* layer = GWGetLayerWindow())
        layer->LocalToScreenPoint(point);
}

bool TGWFrameworkServices::GetLayerContentRect(TQRRect& out)
{
    TGWDesktopWindow* layer = GWGetLayerWindow();
    if (!layer)
        return false;
    // The visible rectangle comes in the layer window's own coordinates and is turned into screen
    // coordinates in place, so callers receive the latter.
    layer->GetLocalVisibleRect(out);
    layer->LocalToScreenRect(out);
    return true;
}

bool TGWFrameworkServices::GetLayerUsableRect(TQRRect& out)
{
    TGWDesktopWindow* layer = GWGetLayerWindow();
    if (!layer)
        return false;
    layer->GetUsableRect(out);
    return true;
}

void TGWFrameworkServices::GetLayerMonitorRect(const TQRPoint& screenPoint, TQRRect& out)
{
    // Without a layer window the caller gets an inverted rectangle, which it must test for before
    // using it as an area.
    if (TGWDesktopWindow* layer = GWGetLayerWindow())
        layer->GetMonitorRect(out, screenPoint);
    else
        out.SetInverted();
}

void TGWFrameworkServices::FindLayerWindowAt(const TQRPoint& screenPoint, TQRCountedPtr<TGWLeafPart>& out)
{
    out = nullptr;
    if (TGWDesktopWindow* layer = GWGetLayerWindow())
        layer->FindWindoidAt(screenPoint, out);
}

void TGWFrameworkServices::BringWindowForward(TGWLeafPart& window)
{
    // Holds the window through ShowFrame and the move, either of which may run code that lets go
    // of it.
    TQRCountedPtr<TGWLeafPart> keep(&window);
    if (IGWWindowClient* client = window.GetBaseWindowHost())
        client->ShowFrame(true, true);
    // The parent is read only after ShowFrame, so the move applies to whatever parent the window
    // has by then. It is held as well while its children are reordered.
    if (TQRCountedPtr<TGWNodePart> layer(window.GetParent()); layer && GWGetLayerWindow())
        layer->MoveChild(&window, true);
}

void TGWFrameworkServices::CopyScreenDrawingPort(TQRPortPtr& out)
{
    // A GDI port on the layer window's context: its inverting pen erases what it drew when it
    // draws it again, which the window's software port cannot do.
    TGWDesktopWindow* layer = GWGetLayerWindow();
    TQRPlatformWindowBase* platformWindow = layer ? layer->GetPlatformWindow() : nullptr;
    // A missing layer window, platform window or handle all end in a null handle, and the screen
    // port is used instead.
    if (QRShim::HWND handle = platformWindow ? platformWindow->GetHandle() : nullptr)
        QRNewWindowGraphicsPort(out, QRShim::GetDC(handle), handle);
    else
        QRGetScreenPort(out);
}

bool TGWFrameworkServices::HasModalWindoid()
{
    TGWDesktopWindow* layer = GWGetLayerWindow();
    return layer && layer->GetModalPart();
}

void TGWFrameworkServices::UpdateAllWindows()
{
    GWUpdateAllWindows();
}

bool TGWFrameworkServices::HandleWindowEvent(TQREvent& event)
{
    TQRCountedPtr<TGWWindow> window;
    TGWWindow::FromPlatformWindow(event.target, window);
    // An event whose target has no framework window returns false, leaving it to the caller.
    return window && window->HandlePlatformEvent(event);
}

void TGWFrameworkServices::FreeWindowLists()
{
    GWFreeWindowList();
    GWReleaseBaseWindowList();
}

void TGWFrameworkServices::InvalidateWindows(bool) {}

void TGWFrameworkServices::GetFirstWindow(TQRCountedPtr<TGWLeafPart>& out)
{
    out = nullptr;
}

void TGWFrameworkServices::ScreenResized(const TQRRect&, const TQRRect&) {}

void TGWFrameworkServices::GetWindowMenuWindows(std::vector<TGWWindowMenuEntry>& out)
{
    // Clears the list, so a caller that reuses a vector does not keep entries from an earlier
    // call.
    out.clear();
}

void TGWFrameworkServices::SyncWindowVisibility(TGWBaseWindow& window)
{
    // Keeps the window alive while showing or hiding it. Windoids have their own way to bring the
    // frame in line with the flag; other windows have the flag passed to ShowFrame.
    TQRCountedPtr<TGWBaseWindow> keep(&window);
    if (auto* windoid = dynamic_cast<TGWWindoidPart*>(&window))
        windoid->SyncVisibility();
    else
        window.ShowFrame(window.IsShownFlag(), false);
}

void TGWFrameworkServices::CreateMenuBar(bool menuBar, TQRCountedPtr<TQRMenuBase>& out)
{
    GWCreateMenuBar(menuBar, out);
}

bool TGWFrameworkServices::MenuBarKeyDown(TQREvent& event)
{
    return GWMenuBarKeyDown(event);
}

void TGWFrameworkServices::BeginMenuUpdate() {}

void TGWFrameworkServices::EndMenuUpdate() {}

void TGWFrameworkServices::BeginToolbarUpdate()
{
    GWBeginToolbarUpdate();
}

void TGWFrameworkServices::EndToolbarUpdate()
{
    GWEndToolbarUpdate();
}

void TGWFrameworkServices::CloseMenuPopups(TQRMenuBase* menuBar)
{
    TGWMenu* bar = TGWMenu::FromInterface(menuBar);
    if (!bar)
        return;
    TGWDesktopWindow* layer = GWGetLayerWindow();
    // The layer window lets go of the menu bar windoid before the popups close, so it does not go
    // on referring to one that is closing. A bar without a popup has nothing to detach.
    if (layer && bar->GetPopup())
        layer->SetMenuBarWindoid(nullptr);
    bar->ClosePopups(true);
}

bool TGWFrameworkServices::AddMinimizeButton()
{
    if (!GWMenuBarWindoid())
        return false;
    // Built on first use and then kept, so adding it again after RemoveMinimizeButton(false)
    // reuses the same part.
    if (!fMinimizeButton) {
        TQRCountedPtr<TGWImageControlPart> button;
        TGWImageControlPart::New(button);
        button->SetStateImageID(0, kGWMinimizeButtonImage);
        // Faint until the mouse is on it or it is pressed.
        button->SetStateTransparency(0, 0.5f);
        button->SetStateTransparency(1, 0.3f);
        button->SetStateTransparency(2, 0.3f);
        TQRRect image;
        // The button takes its size from the image of state 0, so the image must be set before
        // this.
        button->GetStateImage(0).GetBounds(image);
        button->SetBounds({0, 0, image.Width(), image.Height()}, false, false);
        button->SetID(kGWMinimizeButtonID);
        fMinimizeButton = button.Get();
    }
    GWAddToMenuBar(fMinimizeButton.Get(), false);
    return true;
}

void TGWFrameworkServices::RemoveMinimizeButton(bool release)
{
    // Taken out of the menu bar before the reference is dropped, since the removal needs the part.
    // Without release it stays ready for the next AddMinimizeButton.
    if (fMinimizeButton)
        GWRemoveFromMenuBar(fMinimizeButton.Get());
    if (release)
        fMinimizeButton = nullptr;
}

void TGWFrameworkServices::FreeMenuItemGlobals()
{
    GWFreeMenuItemGlobals();
}

void TGWFrameworkServices::ShowSplash(TGWLeafPart& window)
{
    if (IGWWindowClient* client = window.GetBaseWindowHost())
        client->ShowFrame(true, true);
    // The update comes after the show so that the splash is already among the shown windows when
    // they are updated.
    GWUpdateAllWindows();
}

void TGWFrameworkServices::CloseSplash(TGWLeafPart& window)
{
    if (auto* base = dynamic_cast<TGWBaseWindow*>(&window))
        base->Close();
}

std::unique_ptr<TGWBehavior> TGWFrameworkServices::NewToolTipBehavior()
{
    return std::make_unique<TGWToolTipTask>();
}

std::unique_ptr<TGWBehavior> TGWFrameworkServices::NewToolbarKeysBehavior()
{
    return std::make_unique<TGWToolbarBehavior>();
}

void TGWFrameworkServices::TrackHover(TQRPlatformWindow* window, const TQRPoint& screenPoint, uint32 modifiers)
{
    TQRCountedPtr<TGWWindow> framework;
    TGWWindow::FromPlatformWindow(window, framework);
    if (!framework)
        return;
    TQRPoint local = screenPoint;
    framework->ScreenToLocalPoint(local);
    TGWLeafPart::TrackCursor(framework.Get(), local, modifiers);
}

void TGWFrameworkServices::UpdateToolTip(const TQRPoint& screenPoint, bool atOnce)
{
    IGWApplication* application = GWGetCurrentApplication();
    if (!application)
        return;
    // The tool tip task is found by its id among the application handler's behaviors. If it is not
    // installed, nothing is shown or hidden.
    auto* task = dynamic_cast<TGWToolTipTask*>(
        application->GetApplicationHandler()->FindBehavior(kGWToolTipBehaviorID));
    if (!task)
        return;
    TQRCountedPtr<TGWLeafPart> window;
    FindLayerWindowAt(screenPoint, window);
    auto* base = dynamic_cast<TGWBaseWindow*>(window.Get());
    TQRHeapString text;
    TQRCountedPtr<TGWLeafPart> part;
    TQRRect rect;
    TQRPoint tipPoint;
    // No window under the point, a window that is not a TGWBaseWindow, and a window with no tip
    // there all hide the present tip.
    if (!base || !base->GetToolTipAt(screenPoint, text, part, rect, tipPoint)) {
        task->HideToolTip(false);
        return;
    }
    const uint32 now = QRTickCount();
    // Under the part, or at the point it gives: the same part and point asked again change
    // nothing.
    task->ShowToolTip(text, atOnce ? now - TGWToolTipTask::kDelayTicks : now, part.Get(), tipPoint);
}

void TGWFrameworkServices::DeliverWheel(TQRPlatformWindow* window, const TQRPoint& screenPoint, uint32 modifiers,
                                        int32 delta)
{
    TQRCountedPtr<TGWWindow> framework;
    TGWWindow::FromPlatformWindow(window, framework);
    if (!framework)
        return;
    TQRPoint local = screenPoint;
    framework->ScreenToLocalPoint(local);
    // Held by a counted pointer, because MouseDown below may remove the part from its window.
    TQRCountedPtr<TGWLeafPart> part{GWTopmostPartAt(*framework.Get(), local)};
    if (!part || !TakesInputWhileModal(*framework.Get(), *part.Get()))
        return;
    // The earlier value is in the window's coordinates and served the search. The part needs its
    // own, so the conversion starts again from the screen point.
    local = screenPoint;
    part->ScreenToLocalPoint(local);
    part->MouseDown(local, modifiers, delta);
}

bool TGWFrameworkServices::HasFrameworkWindow(TQRPlatformWindow* window)
{
    TQRCountedPtr<TGWWindow> framework;
    TGWWindow::FromPlatformWindow(window, framework);
    return bool(framework);
}

namespace {

// The dialog run modally; what it holds is read (when asked) before closing detaches it.
int32 RunModalThenClose(TGWLeafPart& dialog, const std::function<void()>& beforeClose)
{
    auto* modal = dynamic_cast<IGWModalDialog*>(&dialog);
    // A part that cannot run modally is reported as missing, which callers can tell apart from a
    // cancelled dialog.
    if (!modal)
        return kGWDialogMissing;
    TQRCountedPtr<TGWLeafPart> keep(&dialog);
    bool accepted = false;
    try {
        accepted = modal->RunModalDiscard();
        if (beforeClose)
            beforeClose();
    } catch (...) {
        // Closes the dialog when the run or the reading throws, then passes the exception on. The
        // normal path closes it below, outside the try block, so a failure there does not close it
        // twice.
        modal->CloseDialog();
        throw;
    }
    modal->CloseDialog();
    return accepted ? kGWDialogConfirmed : kGWDialogCancelled;
}

} // namespace

int32 TGWFrameworkServices::RunModalDialog(TGWLeafPart& dialog)
{
    return RunModalThenClose(dialog, nullptr);
}

int32 TGWFrameworkServices::RunTypeChoiceDialog(int16 id, const TQRFileTypeList& types)
{
    TQRCountedPtr<TGWLeafPart> dialog;
    TGWPartRegistry::LoadPart(kGWTypeDialog, id, &dialog, false);
    if (!dialog)
        return kGWChoiceUnavailable;
    // Declared before the early returns below, so it covers them as well as the normal end. It is
    // destroyed before the counted pointer above it, while the dialog is still held.
    TGWDetachScope release(*dialog.Get());
    IGWPart* part = dialog->FindPartByID(kGWTypeChoicePopupID);
    IGWTextPopup* popup = nullptr;
    void** face = reinterpret_cast<void**>(&popup);
    if (!part || part->GetLeafPart()->QueryInterface(kGWTextPopupInterfaceID, face) != kQRNoError)
        return kGWChoiceUnavailable;
    TQRCountedPtr<TGWLeafPart> keep(part->GetLeafPart());
    // The query handed back a counted reference. The leaf part is held by keep first, so giving
    // that reference up cannot leave popup dangling.
    popup->Release();
    // Emptying the popup first makes item i stand for type i, so the chosen index can be used
    // directly as an index into the type list.
    popup->RemoveAllItems();
    for (uint32 i = 0; i < types.GetCount(); ++i) {
        // Names are shown as they stand: a '/' in one is no key.
        popup->AppendItem(QREmptyString);
        popup->SetItemText(int32(i), types.GetAt(i).name);
        popup->SetItemEnabled(int32(i), true);
    }
    popup->SetChosenIndex(0, false);
    int32 chosen = kGWChoiceCancelled;
    const int32 answer = RunModalThenClose(*dialog.Get(), [&] { chosen = popup->GetChosenIndex(); });
    // Turned into the result for which GWChooseFileType takes the first type, instead of failing
    // as it does for a cancelled choice.
    if (answer == kGWDialogMissing)
        return kGWChoiceUnavailable;
    return answer == kGWDialogConfirmed ? chosen : kGWChoiceCancelled;
}

void TGWFrameworkServices::ShowCornerWindow(int16 id, bool show)
{
    TGWDesktopWindow* layer = GWGetLayerWindow();
    if (!layer)
        return;
    TQRCountedPtr<TGWLeafPart> corner{dynamic_cast<TGWLeafPart*>(layer->FindPartByID(kCornerWindowPartID))};
    // Loaded only when it is to be shown and is not there yet. Hiding a missing windoid does
    // nothing.
    if (!corner && show) {
        TGWPartRegistry::LoadPart(kGWTypeWindow, id, &corner, false);
        if (!corner)
            return;
        // The lookup above depends on this id; without it a later call would not find this windoid
        // and would load another.
        corner->SetID(kCornerWindowPartID);
        TQRRect desktop;
        layer->GetDesktopRect(desktop);
        TQRRect bounds;
        corner->GetBoundsToParent(bounds);
        // Placed only when loaded, so hiding and showing it again leaves it where it is.
        corner->SetBounds(GWCornerWindowBounds(desktop, bounds), true, true);
    }
    if (IGWWindowClient* client = corner ? corner->GetBaseWindowHost() : nullptr)
        client->ShowFrame(show, false);
}

bool TGWFrameworkServices::AreDocumentsMaximized()
{
    return false;
}

void TGWFrameworkServices::SetDocumentsMaximized(bool) {}

void TGWFrameworkServices::SetRestoreWindowPositions(bool) {}

void TGWFrameworkServices::SetLayerBackgroundFlags(int32 flags)
{
    if (TGWDesktopWindow* layer = GWGetLayerWindow())
        layer->SetupBackground(flags);
}

void GWSetFrameworkServices(TGWFrameworkServices* services) noexcept
{
    // Null puts the default object back. The pointer is not owned, so the caller must keep the
    // services alive while they are installed.
    gServices = services ? services : &gNone;
}

TGWFrameworkServices& GWFrameworkServices() noexcept
{
    return *gServices;
}

void GWLayerScreenToLocalRect(TQRRect& rect)
{
    // Both corners go through the installed services, so a replacement's conversion applies here
    // too. If that leaves points alone, as the default does without a layer window, the rectangle
    // keeps its corners.
    TQRPoint topLeft = {rect.left, rect.top};
    TQRPoint bottomRight = {rect.right, rect.bottom};
    GWFrameworkServices().LayerScreenToLocal(topLeft);
    GWFrameworkServices().LayerScreenToLocal(bottomRight);
    rect.SetFromPoints(topLeft, bottomRight);
}
