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

// Over a started shim: the window classes and screens, the full-screen frame with the title, and
// its layer window with the background flags.
inline void GWBenchOpenLayer(const char* title, uint32 background, std::unique_ptr<TQRPlatformWindow>& frame,
                             TQRCountedPtr<TGWDesktopWindow>& layer)
{
    QRClassesRegistered = 0;
    QRRegisterWindowClasses();
    QREnumerateScreens();
    frame.reset(QRCreateFrameWindow(TQRHeapString(title), true));
    GWCreateLayerWindow(frame.get(), background, layer);
}

// The layer window and the frame taken down, and the window and screen lists freed; the shim
// is still running.
inline void GWBenchCloseLayer(std::unique_ptr<TQRPlatformWindow>& frame, TQRCountedPtr<TGWDesktopWindow>& layer)
{
    layer = nullptr;
    GWDestroyLayerWindow();
    frame.reset();
    if (QRFrameWindow)
        QRShim::DestroyWindow(QRFrameWindow);
    QRFrameWindow = nullptr;
    QRFreeWindowList();
    QRFreeScreenList();
}

struct TGWBenchLayer {
    TGWBenchLayer()
    {
        QRShim::QRShimStart(&backEnd);
        BenchSetStandardFont(fonts, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        GWBenchOpenLayer("Tarvolin", 0, frame, layer);
    }
    ~TGWBenchLayer()
    {
        scroll = nullptr;
        if (windoid)
            windoid->Detach();
        windoid = nullptr;
        GWBenchCloseLayer(frame, layer);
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
