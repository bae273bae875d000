#include "GWWindow.h"

#include "GWMessages.h"
#include "QRException.h"

namespace {

constexpr const char* kSource = "gwf\\GWWindow";

} // namespace

TGWWindow::TGWWindow(const TQRWindowInfo& info) : fPlatformWindow(QRNewPlatformWindow(info))
{
    if (!fPlatformWindow || !fPlatformWindow->IsCreated())
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    fPlatformWindow->SetClient(this);
    SetWindowInfo(info);
    TQRRect content;
    fPlatformWindow->GetContentRect(content);
    SetSize({content.Width(), content.Height()}, false, false);
}

TGWWindow::~TGWWindow()
{
    if (fPlatformWindow)
        fPlatformWindow->SetClient(nullptr);
}

const char* TGWWindow::GetClassName() const
{
    return "TGWWindow";
}

void TGWWindow::Open()
{
    if (fPlatformWindow->IsVisible())
        return;
    TQRPoint size;
    GetSize(size);
    SetSize(size, true, false);
    if (TGWHandler* target = GetTargetHandler())
        target->ShowFocus(false);
    ShowFrame(true, false);
}

void TGWWindow::GetFrameRect(TQRRect& out)
{
    fPlatformWindow->GetBounds(out);
}

void TGWWindow::SetFrameRect(const TQRRect& frame, bool, bool)
{
    fPlatformWindow->SetBounds(frame);
}

void TGWWindow::ShowFrame(bool show, bool activate)
{
    if (show && !IsPlaced()) {
        SetPlaced(true);
        PlaceOnOpen();
    }
    fPlatformWindow->Show(show, activate);
}

void TGWWindow::SetTitle(const TQRString& title)
{
    TGWBaseWindow::SetTitle(title);
    fPlatformWindow->SetTitle(title);
}

void TGWWindow::CopyDrawingPort(TQRPortPtr& out)
{
    if (fOffscreenPort)
        out = fOffscreenPort;
    else
        fPlatformWindow->CopyPort(out);
}

void TGWWindow::InvalidateRect(const TQRRect& rect)
{
    if (!rect.IsEmpty())
        fPlatformWindow->InvalidateRect(rect);
}

void TGWWindow::InvalidateArea(const TQRRect& rect)
{
    InvalidateRect(rect);
}

void TGWWindow::InvalidateRectUpward(const TQRRect& rect)
{
    if (rect.left > rect.right || rect.top > rect.bottom)
        DrawPending();
    else
        InvalidateRect(rect);
}

void TGWWindow::ClipPortToVisible(TQRPort* port)
{
    if (!port)
        return;
    port->ResetClip();
    TQRRect content;
    fPlatformWindow->GetContentRect(content);
    port->ClipRect(content);
}

void TGWWindow::GetVisibleRect(TQRRect& out)
{
    GetBounds(out);
}

bool TGWWindow::IsVisible()
{
    return IsShown() && fPlatformWindow->IsVisible();
}

void TGWWindow::LocalToScreenRect(TQRRect& rect)
{
    fPlatformWindow->LocalToScreenRect(rect);
}

void TGWWindow::LocalToScreenPoint(TQRPoint& point)
{
    fPlatformWindow->LocalToScreenPoint(point);
}

void TGWWindow::ScreenToLocalRect(TQRRect& rect)
{
    fPlatformWindow->ScreenToLocalRect(rect);
}

void TGWWindow::ScreenToLocalPoint(TQRPoint& point)
{
    fPlatformWindow->ScreenToLocalPoint(point);
}

bool TGWWindow::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    switch (type) {
    case kGWMsgEnableRequest: {
        TGWEnableRequest& request = *static_cast<TGWEnableRequest*>(data);
        BroadcastToChildren(request.message, sender, request.group);
        request.handled = 1;
        return true;
    }
    case kGWMsgCollectPartsByID: {
        TGWPartCollection& collection = *static_cast<TGWPartCollection*>(data);
        for (uint32 i = 0; i < collection.ids->GetCount(); ++i)
            if (IGWPart* part = FindPartByID((*collection.ids)[i]))
                collection.parts->Append(TQRCountedPtr<IGWPart>(part));
        collection.done = 1;
        return true;
    }
    default: return TGWBaseWindow::HandleMessage(type, sender, data);
    }
}

void TGWWindow::ClientSelect()
{
    fPlatformWindow->BringToFront();
}

void TGWWindow::ClientTakeFocus()
{
    fFocusPart = nullptr;
}

void TGWWindow::UpdateRegions()
{
    if (!fRegionsDirty)
        return;
    fRegionsDirty = false;
    TQRRegion opaque;
    TQRRegion exposure;
    ComputeRegions(opaque, exposure);
}

void TGWWindow::DrawPending()
{
    if (!fPlatformWindow->NeedsUpdate())
        return;
    TQRRect area;
    fPlatformWindow->BeginUpdate(area);
    TQRPortPtr port;
    fPlatformWindow->CopyPort(port);
    if (port) {
        UpdateRegions();
        DrawClipped(*port.Get(), area);
    }
    fPlatformWindow->EndUpdate();
}

void TGWWindow::RecordDrawnPart(TGWLeafPart&, const TQRRect&) {}
