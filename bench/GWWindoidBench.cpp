// A document windoid of 800 x 600 with its title bar, frame, resizer and shadow over a content
// of 200 small image and text parts, on the layer window of the headless back end: each step
// invalidates the whole windoid and draws it into the back buffer, which is presented. Beside
// it the floor: the same pixels copied from a 32-bit offscreen into the same back buffer and
// presented. The goal is within four times the floor.
#include "BenchDataFile.h"
#include "BenchFonts.h"
#include "GWBenchLayer.h"
#include "GWBlitBaseline.h"
#include "GWDesktopWindow.h"
#include "GWImagePart.h"
#include "GWPartRegistry.h"
#include "GWSolidColorPart.h"
#include "GWStaticTextPart.h"
#include "GWWindoidAdornments.h"
#include "GWWindoidPart.h"
#include "QRFile.h"
#include "QRFontList.h"
#include "QRFontSpec.h"
#include "QRFrameWindow.h"
#include "QRHeadlessBackEnd.h"
#include "QRPlatformWindow.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "QRScreenList.h"
#include "QRShimBackEnd.h"
#include "QRShimWindow.h"
#include "QRUIImage.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int32 kWidth = 800;
constexpr int32 kHeight = 600;
constexpr TQRRect kScreen = {0, 0, 1024, 768};
constexpr TQRRect kContent = {100, 80, 100 + kWidth, 80 + kHeight};
constexpr int32 kColumns = 20;
constexpr int32 kRows = 10;
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The headless shim over one screen, the data file, the interface font, the layer window and
// the windoid, made once.
struct TWindoidScene {
    TWindoidScene() : backEnd(std::vector<QRShim::TQRScreenInfo>{{kScreen, kScreen, true}})
    {
        QRShim::QRShimStart(&backEnd);
        QRResetResourceChain();
        data = BenchOpenDataFile();
        BenchSetStandardFont(fonts, kFontPath);
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();

        GWBenchOpenLayer("Windoid", kGWBackgroundGradient | kGWBackgroundPictures, client, layer);

        TQRWindowInfo info;
        info.bounds = kContent;
        info.resizable = 1;
        info.hasCloseBox = 1;
        windoid.Adopt(new TGWWindoidPart(info, kGWLayerDocument));
        windoid->SetForceOnScreen(false);
        layer->AddToLayer(kGWLayerDocument, windoid.Get());
        windoid->SetHasFrame(true);
        windoid->SetTitle(TQRHeapString("Document"));
        AddContent();
        windoid->Show(true, true);
        TQRRect screen = kContent;
        layer->LocalToScreenRect(screen);
        windoid->SetFrameRect(screen, true, true);
        layer->Invalidate();
        layer->DrawPending();
    }
    ~TWindoidScene()
    {
        windoid->RemoveFromParent();
        windoid->Detach();
        windoid = nullptr;
        GWBenchCloseLayer(client, layer);
        QRShim::QRShimShutdown();
        QRFreeUIImageCache();
        data.reset();
        QRResetResourceChain();
        fonts.ReleaseAll();
    }

    // A light background and a grid of 100 icons with 100 labels below them.
    void AddContent()
    {
        TQRCountedPtr<TGWSolidColorPart> fill;
        TGWSolidColorPart::Create(fill);
        fill->SetColor({{0xE0E0, 0xE4E4, 0xE8E8}, 0});
        fill->SetEdgeBinding(TGWEdgeBinding(true, true, true, true));
        windoid->AddChild(fill.Get());
        fill->SetBounds({0, 0, kWidth, kHeight}, false, false);
        const int32 cellWidth = kWidth / kColumns, cellHeight = kHeight / kRows;
        for (int32 i = 0; i < kColumns * kRows / 2; ++i) {
            const int32 left = (i % kColumns) * cellWidth, top = (i / kColumns) * 2 * cellHeight;
            TQRCountedPtr<TGWImagePart> icon;
            icon.Adopt(new TGWImagePart);
            icon->SetImageID(int16(i % 2 ? 10000 : 10002));
            windoid->AddChild(icon.Get());
            icon->SetBounds({left + 12, top + 20, left + 28, top + 36}, false, false);
            TQRCountedPtr<TGWStaticTextPart> label;
            label.Adopt(new TGWStaticTextPart);
            label->SetText(TQRHeapString(("Item " + std::to_string(i)).c_str()));
            windoid->AddChild(label.Get());
            label->SetBounds({left, top + 40, left + cellWidth, top + 56}, false, false);
        }
    }

    QRShim::TQRHeadlessBackEnd backEnd;
    std::unique_ptr<TQRResourceFile> data;
    TQRPtrArray<TQRFont> fonts;
    std::unique_ptr<TQRPlatformWindow> client;
    TQRCountedPtr<TGWDesktopWindow> layer;
    TQRCountedPtr<TGWWindoidPart> windoid;
};

TWindoidScene& Scene()
{
    static TWindoidScene scene;
    return scene;
}

// The windoid with everything around it, in layer-window coordinates.
TQRRect WindoidArea(TWindoidScene& scene)
{
    TQRRect area;
    scene.windoid->GetBoundsInRoot(area);
    return area;
}

void Tarvolin(benchmark::State& state)
{
    TWindoidScene& scene = Scene();
    for (auto _ : state) {
        scene.windoid->Invalidate();
        scene.layer->DrawPending();
    }
    const TQRRect area = WindoidArea(scene);
    state.counters["parts"] = double(scene.windoid->GetContentPart()->GetChildCount());
    state.counters["pixels"] = double(area.Width()) * area.Height();
}

void BlitOnly(benchmark::State& state)
{
    TWindoidScene& scene = Scene();
    const TQRRect area = WindoidArea(scene);
    TQRPortPtr buffer;
    scene.layer->GetBackBuffer()->CopyPort(buffer);
    TQRPortPtr screen;
    scene.layer->GetPlatformWindow()->CopyPort(screen);
    GWBlitBaseline(state, *buffer.Get(), area, [&] {
        scene.layer->GetBackBuffer()->CopyToScreen(area, *screen.Get());
        screen->Flush(false);
    });
    state.counters["pixels"] = double(area.Width()) * area.Height();
}

BENCHMARK(Tarvolin)->Name("BM_Windoid/redraw/tarvolin")->Unit(benchmark::kMicrosecond);
BENCHMARK(BlitOnly)->Name("BM_Windoid/redraw/blit_only")->Unit(benchmark::kMicrosecond);

} // namespace
