// A name list of 100,000 rows of 8 to 24 characters in a scroll part filling a 400 x 600
// windoid on the layer window of the headless back end: each step scrolls by a page, draws the
// pending area into the layer window's back buffer and presents it. Beside it the floor of any
// drawing: the same pixels copied from a 32-bit offscreen into the same window and presented.
// Drawing a page must cost the same whatever the row count, so nothing may walk the rows to
// draw one.
#include "GWBlitBaseline.h"
#include "GWDesktopWindow.h"
#include "GWNameListPart.h"
#include "GWScrollPart.h"
#include "GWWindoidPart.h"
#include "QRFile.h"
#include "QRFontList.h"
#include "QRFontSpec.h"
#include "QRFrameWindow.h"
#include "QRHeadlessBackEnd.h"
#include "QRPlatformWindow.h"
#include "QRScreenList.h"
#include "QRShimBackEnd.h"
#include "QRShimWindow.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int32 kRows = 100000;
constexpr int32 kWidth = 400;
constexpr int32 kHeight = 600;
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The headless shim, the interface font, the layer window on the full-screen frame, and the
// windoid with the list, made once.
struct TListScene {
    TListScene()
    {
        QRShim::QRShimStart(&backEnd);
        QRClassesRegistered = 0;
        QRRegisterWindowClasses();
        QREnumerateScreens();
        fonts.SetGrowByPercent();
        TQRCountedPtr<TQRFileBase> file;
        QRNewFile(file);
        file->SetPath(TQRHeapString(kFontPath), false);
        QRAddFontFile(*file.Get(), fonts);
        if (fonts.GetCount() > 0)
            QRSetStandardFontFamily(0, *fonts[0].Get());

        frame.reset(QRCreateFrameWindow(TQRHeapString("Tarvolin"), true));
        GWCreateLayerWindow(frame.get(), 0, window);
        TQRWindowInfo info;
        info.bounds = {40, 40, 40 + kWidth, 40 + kHeight};
        info.title.AssignCString("List");
        TGWWindoidPart::CreateFromRecord(info, kGWLayerNone, windoid);
        windoid->SetForceOnScreen(false);
        windoid->SetLayer(kGWLayerDocument);
        windoid->SetFrameRect(info.bounds, false, false);
        windoid->Show(true, true);
        scroll.Adopt(new TGWScrollPart);
        scroll->SetBounds({0, 0, kWidth, kHeight}, false, false);
        windoid->AddChild(scroll.Get());
        list.Adopt(new TGWNameListPart);
        scroll->AddChild(list.Get());
        list->SetBounds({0, 0, kWidth, kHeight}, false, false);
        list->InsertRows(0, kRows, false);
        // Names of 8 to 24 characters.
        for (int32 row = 0; row < kRows; ++row) {
            std::string name = "Resource " + std::to_string(row);
            name.resize(size_t(8 + row % 17), '_');
            list->SetName(row, TQRHeapString(name.c_str()));
        }
        scroll->UpdateContentBounds(false);
        window->Invalidate();
        window->DrawPending();
    }
    ~TListScene()
    {
        list = nullptr;
        scroll = nullptr;
        windoid = nullptr;
        window = nullptr;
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

    QRShim::TQRHeadlessBackEnd backEnd;
    TQRPtrArray<TQRFont> fonts;
    std::unique_ptr<TQRPlatformWindow> frame;
    TQRCountedPtr<TGWDesktopWindow> window;
    TQRCountedPtr<TGWWindoidPart> windoid;
    TQRCountedPtr<TGWScrollPart> scroll;
    TQRCountedPtr<TGWNameListPart> list;
};

TListScene& Scene()
{
    static TListScene scene;
    return scene;
}

void Tarvolin(benchmark::State& state)
{
    TListScene& scene = Scene();
    int32 direction = 1;
    for (auto _ : state) {
        const int32 y = scene.scroll->GetScrollPosition().y;
        if (y + 2 * kHeight > kRows * 16)
            direction = -1;
        else if (y < kHeight)
            direction = 1;
        scene.scroll->ScrollBy({0, direction * kHeight}, false);
        scene.window->DrawPending();
    }
    state.counters["rows"] = double(scene.list->GetRowCount());
}

void BlitOnly(benchmark::State& state)
{
    TQRPortPtr target;
    Scene().window->GetPlatformWindow()->CopyPort(target);
    GWBlitBaseline(state, *target.Get(), {0, 0, kWidth, kHeight}, [&] { target->Flush(false); });
}

BENCHMARK(Tarvolin)->Name("BM_List/scroll/tarvolin")->Unit(benchmark::kMicrosecond);
BENCHMARK(BlitOnly)->Name("BM_List/scroll/blit_only")->Unit(benchmark::kMicrosecond);

} // namespace
