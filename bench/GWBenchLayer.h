// The layer window of the headless back end for benchmarks of what a windoid shows: the shim,
// the interface font, the full-screen frame and its layer window, made in that order and taken
// down in the reverse; and a windoid holding a scroll part that fills it.
#pragma once

#include "BenchFonts.h"
#include "GWDesktopWindow.h"
#include "GWScrollPart.h"
#include "GWWindoidPart.h"
#include "QRFontSpec.h"
#include "QRFrameWindow.h"
#include "QRHeadlessBackEnd.h"
#include "QRPlatformWindow.h"
#include "QRScreenList.h"
#include "QRShimBackEnd.h"
#include "QRShimWindow.h"

#include <memory>

struct TGWBenchLayer {
    TGWBenchLayer()
    {
        QRShim::QRShimStart(&backEnd);
        QRClassesRegistered = 0;
        QRRegisterWindowClasses();
        QREnumerateScreens();
        BenchAddFontFile(fonts, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        if (fonts.GetCount() > 0)
            QRSetStandardFontFamily(0, *fonts[0].Get());
        frame.reset(QRCreateFrameWindow(TQRHeapString("Tarvolin"), true));
        GWCreateLayerWindow(frame.get(), 0, layer);
    }
    ~TGWBenchLayer()
    {
        scroll = nullptr;
        if (windoid)
            windoid->Detach();
        windoid = nullptr;
        layer = nullptr;
        GWDestroyLayerWindow();
        frame.reset();
        if (QRFrameWindow)
            QRShim::DestroyWindow(QRFrameWindow);
        QRFrameWindow = nullptr;
        QRFreeWindowList();
        QRFreeScreenList();
        QRShim::QRShimShutdown();
        fonts.ReleaseAll();
    }

    // A shown windoid of the layer over the screen rectangle, filled by a scroll part.
    void AddScrollingWindoid(int32 layerKind, const TQRRect& bounds, const char* title)
    {
        TQRWindowInfo info;
        info.bounds = bounds;
        info.title.AssignCString(title);
        TGWWindoidPart::CreateFromRecord(info, kGWLayerNone, windoid);
        windoid->SetForceOnScreen(false);
        windoid->SetLayer(layerKind);
        windoid->SetFrameRect(bounds, false, false);
        windoid->Show(true, true);
        scroll.Adopt(new TGWScrollPart);
        scroll->SetBounds({0, 0, bounds.Width(), bounds.Height()}, false, false);
        windoid->AddChild(scroll.Get());
    }

    QRShim::TQRHeadlessBackEnd backEnd;
    TQRPtrArray<TQRFont> fonts;
    std::unique_ptr<TQRPlatformWindow> frame;
    TQRCountedPtr<TGWDesktopWindow> layer;
    TQRCountedPtr<TGWWindoidPart> windoid;
    TQRCountedPtr<TGWScrollPart> scroll;
};
