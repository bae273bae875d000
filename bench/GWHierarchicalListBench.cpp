// A hierarchical list in a scroll part filling a 400 x 600 windoid on the headless layer
// window; the root's only child is a collapsed node of 10,000 children. Each step expands that
// node (the height refitted, the scroll part told), draws the pending area and presents it; the
// collapse that readies the next step is not timed. Beside it the floor of any drawing: the
// same pixels copied from a 32-bit offscreen into the layer's back buffer and presented.
// Opening the node must cost about what a page costs: nothing may measure or draw the rows out
// of view.
#include "GWBenchLayer.h"
#include "GWBlitBaseline.h"
#include "GWHierarchicalListPart.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int32 kChildren = 10000;
constexpr int32 kWidth = 400;
constexpr int32 kHeight = 600;

// The layer window with the windoid and its tree, made once.
struct TTreeScene : TGWBenchLayer {
    TTreeScene()
    {
        AddScrollingWindoid(kGWLayerFloating, {40, 40, 40 + kWidth, 40 + kHeight}, "");
        list.Adopt(new TGWHierarchicalListPart);
        scroll->AddChild(list.Get());
        list->SetBounds({0, 0, kWidth, kHeight}, false, false);
        list->SetRoot({TQRString255("Window")});
        list->SetExpanded(0, true);
        const int32 node = list->AppendNode(0, {TQRString255("Parts")});
        for (int32 i = 0; i < kChildren; ++i)
            list->AppendNode(node, {TQRString255(("Part " + std::to_string(i)).c_str()), TQRString255("Node")});
        layer->Invalidate();
        layer->DrawPending();
    }
    ~TTreeScene() { list = nullptr; }

    TQRCountedPtr<TGWHierarchicalListPart> list;
};

TTreeScene& Scene()
{
    static TTreeScene scene;
    return scene;
}

void Tarvolin(benchmark::State& state)
{
    TTreeScene& scene = Scene();
    for (auto _ : state) {
        scene.list->SetExpanded(1, true);
        scene.layer->DrawPending();
        state.PauseTiming();
        scene.list->SetExpanded(1, false);
        scene.layer->DrawPending();
        state.ResumeTiming();
    }
    state.counters["nodes"] = double(scene.list->GetNodeCount());
}

void BlitOnly(benchmark::State& state)
{
    TTreeScene& scene = Scene();
    const TQRRect area = {40, 40, 40 + kWidth, 40 + kHeight};
    TQRPortPtr buffer;
    scene.layer->GetBackBuffer()->CopyPort(buffer);
    TQRPortPtr screen;
    scene.layer->GetPlatformWindow()->CopyPort(screen);
    GWBlitBaseline(state, *buffer.Get(), area, [&] {
        scene.layer->GetBackBuffer()->CopyToScreen(area, *screen.Get());
        screen->Flush(false);
    });
}

BENCHMARK(Tarvolin)->Name("BM_HierarchicalList/expand/tarvolin")->Unit(benchmark::kMicrosecond);
BENCHMARK(BlitOnly)->Name("BM_HierarchicalList/expand/blit_only")->Unit(benchmark::kMicrosecond);

} // namespace
