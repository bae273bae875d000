// A popup menu of 100 items, each with a text and a shortcut label, opened on the layer window
// of the headless back end's one 1280 x 800 screen: each step builds its windoid, lays it out,
// places it (it scrolls: 100 rows do not fit), draws the pending area into the back buffer and
// presents it, then discards the windoid again. Beside it the floor: the same pixels copied
// from a 32-bit offscreen into the same back buffer and presented. The goal is within four
// times the floor.
#include "BenchDataFile.h"
#include "GWBenchLayer.h"
#include "GWBlitBaseline.h"
#include "GWMenu.h"
#include "GWMenuItemPart.h"
#include "GWPopupMenuWindoid.h"
#include "QRFile.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "QRUIImage.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int32 kItems = 100;
constexpr TQRPoint kOpenAt = {200, 40};

// The layer window, the data file (the popup's skin and arrows) and the menu, made once.
struct TMenuScene : TGWBenchLayer {
    TMenuScene()
    {
        data = BenchOpenDataFile();
        menu.Adopt(new TGWMenu);
        for (int32 i = 0; i < kItems; ++i) {
            TGWMenuItemDescriptor descriptor;
            const std::string text = "Command number " + std::to_string(i) + "\tCtrl+" + char('A' + i % 26);
            descriptor.text.AssignCString(text.c_str());
            descriptor.command = 1000 + i;
            TGWMenuPtr item;
            TGWMenu::CreateItem(descriptor, item);
            menu->AppendItem(item);
        }
        menu->SetAllEnabled(true);
        layer->Invalidate();
        layer->DrawPending();
    }
    ~TMenuScene()
    {
        menu->ClosePopups(true);
        menu = nullptr;
        GWFreeMenuItemGlobals();
        QRFreeUIImageCache();
        data.reset();
        QRResetResourceChain();
    }

    // Built, laid out, placed, drawn and presented.
    void Open()
    {
        menu->PopUp(nullptr, kOpenAt, -1, nullptr, kGWMenuKeepStates, false, false);
        layer->DrawPending();
    }

    std::unique_ptr<TQRResourceFile> data;
    TGWMenuPtr menu;
};

TMenuScene& Scene()
{
    static TMenuScene scene;
    return scene;
}

void Tarvolin(benchmark::State& state)
{
    TMenuScene& scene = Scene();
    for (auto _ : state) {
        scene.Open();
        scene.menu->ClosePopups(false);
    }
}

void BlitOnly(benchmark::State& state)
{
    TMenuScene& scene = Scene();
    scene.Open();
    TQRRect area;
    dynamic_cast<TGWPopupMenuWindoid*>(scene.menu->GetPopup())->GetFrameRect(area);
    scene.layer->ScreenToLocalRect(area);
    scene.menu->ClosePopups(false);
    scene.layer->DrawPending();
    TQRPortPtr target;
    scene.layer->GetPlatformWindow()->CopyPort(target);
    GWBlitBaseline(state, *target.Get(), area, [&] { target->Flush(false); });
}

BENCHMARK(Tarvolin)->Name("BM_Menu/open/tarvolin")->Unit(benchmark::kMicrosecond);
BENCHMARK(BlitOnly)->Name("BM_Menu/open/blit_only")->Unit(benchmark::kMicrosecond);

} // namespace
