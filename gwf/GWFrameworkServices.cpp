#include "GWFrameworkServices.h"

#include "GWBehavior.h"
#include "GWFileServices.h"
#include "GWLeafPart.h"
#include "GWMenuItemPart.h"
#include "GWWindow.h"
#include "QRGraphicsPort.h"
#include "QRMenuBase.h"
#include "QRPlatformEvent.h"

namespace {

TGWFrameworkServices gNone;
TGWFrameworkServices* gServices = &gNone;

} // namespace

TGWFrameworkServices::~TGWFrameworkServices() = default;

void TGWFrameworkServices::CreateLayerWindow(TQRPlatformWindow*) {}

void TGWFrameworkServices::DestroyLayerWindow() {}

bool TGWFrameworkServices::HasLayerWindow()
{
    return false;
}

void TGWFrameworkServices::AddLayerTopChild(TGWLeafPart&) {}

void TGWFrameworkServices::LayerScreenToLocal(TQRPoint&) {}

void TGWFrameworkServices::LayerLocalToScreen(TQRPoint&) {}

bool TGWFrameworkServices::GetLayerContentRect(TQRRect&)
{
    return false;
}

bool TGWFrameworkServices::GetLayerUsableRect(TQRRect&)
{
    return false;
}

void TGWFrameworkServices::GetLayerMonitorRect(const TQRPoint&, TQRRect& out)
{
    out.SetInverted();
}

void TGWFrameworkServices::FindLayerWindowAt(const TQRPoint&, TQRCountedPtr<TGWLeafPart>& out)
{
    out = nullptr;
}

void TGWFrameworkServices::BringWindowForward(TGWLeafPart&) {}

void TGWFrameworkServices::CopyScreenDrawingPort(TQRPortPtr& out)
{
    QRGetScreenPort(out);
}

bool TGWFrameworkServices::HasModalWindoid()
{
    return false;
}

void TGWFrameworkServices::UpdateAllWindows()
{
    GWUpdateAllWindows();
}

bool TGWFrameworkServices::HandleWindowEvent(TQREvent& event)
{
    TQRCountedPtr<TGWWindow> window;
    TGWWindow::FromPlatformWindow(event.target, window);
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
    out.clear();
}

void TGWFrameworkServices::SyncWindowVisibility(TGWBaseWindow&) {}

void TGWFrameworkServices::CreateMenuBar(int16, TQRCountedPtr<TQRMenuBase>& out)
{
    out = nullptr;
}

bool TGWFrameworkServices::MenuBarKeyDown(TQREvent&)
{
    return false;
}

void TGWFrameworkServices::BeginMenuUpdate() {}

void TGWFrameworkServices::EndMenuUpdate() {}

void TGWFrameworkServices::BeginToolbarUpdate() {}

void TGWFrameworkServices::EndToolbarUpdate() {}

void TGWFrameworkServices::CloseMenuPopups(TQRMenuBase*) {}

bool TGWFrameworkServices::AddMinimizeButton()
{
    return false;
}

void TGWFrameworkServices::RemoveMinimizeButton(bool) {}

void TGWFrameworkServices::FreeMenuItemGlobals()
{
    GWFreeMenuItemGlobals();
}

void TGWFrameworkServices::ShowSplash(TGWLeafPart&) {}

void TGWFrameworkServices::CloseSplash(TGWLeafPart&) {}

std::unique_ptr<TGWBehavior> TGWFrameworkServices::NewToolTipBehavior()
{
    return nullptr;
}

std::unique_ptr<TGWBehavior> TGWFrameworkServices::NewToolbarKeysBehavior()
{
    return nullptr;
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

void TGWFrameworkServices::UpdateToolTip(const TQRPoint&, bool) {}

void TGWFrameworkServices::DeliverWheel(TQRPlatformWindow*, const TQRPoint&, uint32, int32) {}

bool TGWFrameworkServices::HasFrameworkWindow(TQRPlatformWindow* window)
{
    TQRCountedPtr<TGWWindow> framework;
    TGWWindow::FromPlatformWindow(window, framework);
    return bool(framework);
}

int32 TGWFrameworkServices::RunModalDialog(TGWLeafPart&)
{
    return kGWDialogMissing;
}

int32 TGWFrameworkServices::RunTypeChoiceDialog(int16, const TQRFileTypeList&)
{
    return kGWChoiceUnavailable;
}

void TGWFrameworkServices::ShowCornerWindow(int16, bool) {}

bool TGWFrameworkServices::AreDocumentsMaximized()
{
    return false;
}

void TGWFrameworkServices::SetDocumentsMaximized(bool) {}

void TGWFrameworkServices::SetRestoreWindowPositions(bool) {}

void TGWFrameworkServices::SetLayerBackgroundFlags(int32) {}

void GWSetFrameworkServices(TGWFrameworkServices* services) noexcept
{
    gServices = services ? services : &gNone;
}

TGWFrameworkServices& GWFrameworkServices() noexcept
{
    return *gServices;
}

void GWLayerScreenToLocalRect(TQRRect& rect)
{
    TQRPoint topLeft = {rect.left, rect.top};
    TQRPoint bottomRight = {rect.right, rect.bottom};
    GWFrameworkServices().LayerScreenToLocal(topLeft);
    GWFrameworkServices().LayerScreenToLocal(bottomRight);
    rect.SetFromPoints(topLeft, bottomRight);
}
