// The floor of any drawing, measured beside the benchmarks that draw parts: the same pixels
// copied from a 32-bit offscreen into the port the parts draw into, then presented as the
// drawing would be. One function, so that every such pair compares against the same thing.
#pragma once

#include "QROffscreen.h"
#include "QRPort.h"
#include "QRSoftPort.h"

#include <benchmark/benchmark.h>

#include <functional>

// Every iteration copies an offscreen of the area's size into the target at the area, then
// presents.
inline void GWBlitBaseline(benchmark::State& state, TQRPort& target, const TQRRect& area,
                           const std::function<void()>& present)
{
    TQRCountedPtr<TQROffscreen> offscreen;
    offscreen.Adopt(QRNewOffscreen(area.Width(), area.Height(), 32, 0, 0, true, true));
    if (!offscreen || !offscreen->IsCreated()) {
        state.SkipWithError("no offscreen");
        return;
    }
    const TQRRect source = {0, 0, area.Width(), area.Height()};
    {
        TQRPortPtr filler;
        QRNewSoftPort(*offscreen.Get(), filler);
        filler->FillRect(source, {0xDDDD, 0xDDDD, 0xEEEE});
    }
    for (auto _ : state) {
        target.DrawOffscreen(*offscreen.Get(), source, area, area, nullptr, false, false);
        present();
    }
}
