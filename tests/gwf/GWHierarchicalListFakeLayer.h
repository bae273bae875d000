// The hierarchical list's script tests play drags in the plain test window: it stands in for the
// layer window, and one windoid child of it holds the list.
#pragma once

#include "GWFrameworkServices.h"
#include "GWNodePart.h"
#include "GWTestWindow.h"
#include "QRGraphicsPort.h"
#include "QRShimPaint.h"

namespace GWTest {

// A window of the stand-in layer: painted in its colour, active or not, offering the drop
// targets of its parts.
class TWindoid final : public TGWNodePart {
public:
    void Draw(TQRPort& port, const TQRRect& area) override { port.FillRect(area, color); }
    bool IsActive() override { return active; }
    void SetActive(bool isActive) override { active = isActive; }

    TQRRGB48 color = {0x8000, 0x8000, 0x8000};
    bool active = false;
};

// The layer window is the test window; its windoids are the TWindoid children.
class TLayer final : public TGWFrameworkServices {
public:
    explicit TLayer(TGWWindow& window) : fWindow(window) { GWSetFrameworkServices(this); }
    ~TLayer() override { GWSetFrameworkServices(nullptr); }

    bool HasLayerWindow() override { return true; }
    void AddLayerTopChild(TGWLeafPart& part) override { fWindow.AddChild(&part); }
    void LayerScreenToLocal(TQRPoint& point) override { fWindow.ScreenToLocalPoint(point); }
    void LayerLocalToScreen(TQRPoint& point) override { fWindow.LocalToScreenPoint(point); }
    bool GetLayerContentRect(TQRRect& out) override
    {
        out = {0, 0, 0, 0};
        fWindow.GetBounds(out);
        fWindow.LocalToScreenRect(out);
        return true;
    }
    void FindLayerWindowAt(const TQRPoint& screenPoint, TQRCountedPtr<TGWLeafPart>& out) override
    {
        out = nullptr;
        for (uint32 i = fWindow.GetChildCount(); i-- > 0;) {
            auto* windoid = dynamic_cast<TWindoid*>(fWindow.GetChildAt(i));
            TQRPoint point = screenPoint;
            if (windoid && windoid->IsShownFlag()) {
                windoid->ScreenToLocalPoint(point);
                if (windoid->ContainsPoint(point)) {
                    out = windoid;
                    return;
                }
            }
        }
    }
    void BringWindowForward(TGWLeafPart& window) override { window.SetActive(true); }
    // A GDI port on the window's context, whose inverting pen the drop feedback uses.
    void CopyScreenDrawingPort(TQRPortPtr& out) override
    {
        QRShim::HWND window = fWindow.GetNativeWindowHandle();
        QRNewWindowGraphicsPort(out, QRShim::GetDC(window), window);
    }

private:
    TGWWindow& fWindow;
};

} // namespace GWTest
