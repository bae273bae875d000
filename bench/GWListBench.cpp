// A name list of 100,000 rows of 8 to 24 characters in a scroll part filling a 400 x 600
// windoid on the layer window of the headless back end: each step scrolls by a page, draws the
// pending area into the layer window's back buffer and presents it. Beside it the floor of any
// drawing: the same pixels copied from a 32-bit offscreen into the same window and presented.
// Drawing a page must cost the same whatever the row count, so nothing may walk the rows to
// draw one.
#include "GWBenchLayer.h"
#include "GWBlitBaseline.h"
#include "GWNameListPart.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int32 kRows = 100000;
constexpr int32 kWidth = 400;
constexpr int32 kHeight = 600;

// The layer window with the windoid and its list, made once.
struct TListScene : TGWBenchLayer {
    TListScene()
    {
        AddScrollingWindoid(kGWLayerDocument, {40, 40, 40 + kWidth, 40 + kHeight}, "List");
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
        layer->Invalidate();
        layer->DrawPending();
    }
    ~TListScene() { list = nullptr; }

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
        scene.layer->DrawPending();
    }
    state.counters["rows"] = double(scene.list->GetRowCount());
}

void BlitOnly(benchmark::State& state)
{
    TQRPortPtr target;
    Scene().layer->GetPlatformWindow()->CopyPort(target);
    GWBlitBaseline(state, *target.Get(), {0, 0, kWidth, kHeight}, [&] { target->Flush(false); });
}

BENCHMARK(Tarvolin)->Name("BM_List/scroll/tarvolin")->Unit(benchmark::kMicrosecond);
BENCHMARK(BlitOnly)->Name("BM_List/scroll/blit_only")->Unit(benchmark::kMicrosecond);

} // namespace
