// Inverting feedback goes straight onto the window's device context through a GDI port, whose
// inverting pen erases what it drew when it draws it again; pen and opacity come back at the
// end, and the context is given back. Drawing on a window's context outside its paint cycle
// reaches the screen when the port is flushed.
#pragma once

#include "GWLeafPart.h"
#include "QRGraphicsPort.h"
#include "QRShimPaint.h"

#include <memory>

class TGWFeedbackPort {
public:
    explicit TGWFeedbackPort(TGWLeafPart& part) : fWindow(part.GetNativeWindowHandle())
    {
        if (!fWindow)
            return;
        fDC = QRShim::GetDC(fWindow);
        QRNewWindowGraphicsPort(fPort, fDC, fWindow);
        part.FocusPort(fPort.Get());
        fPen = std::make_unique<TQRPenState>(*fPort.Get());
        fPort->SetPen(kQRPenModeInvert, kQRPenSolid, 2, kQRBlack);
    }
    TGWFeedbackPort(const TGWFeedbackPort&) = delete;
    TGWFeedbackPort& operator=(const TGWFeedbackPort&) = delete;
    ~TGWFeedbackPort()
    {
        fPen.reset();
        fPort = nullptr;
        if (fDC)
            QRShim::ReleaseDC(fWindow, fDC);
    }

    TQRPort* Get() const noexcept { return fPort.Get(); }

private:
    QRShim::HWND fWindow;
    QRShim::HDC fDC = nullptr;
    TQRPortPtr fPort;
    std::unique_ptr<TQRPenState> fPen;
};
