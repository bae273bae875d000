// The hex editor's window, loaded from the data file, over 16,000,000 bytes: 800 x 600 on the
// layer window of the headless back end.
// - scroll: the hex part scrolled one page mid-buffer, the window drawn and presented; beside it
//   the same visible rows formatted to their texts and drawn as plain lines through the same
//   port and font, nothing else.
// - open: the window given the bytes (one copy into its buffer, both parts on it) and its first
//   paint; beside it one copy of the bytes.
#include "BenchDataFile.h"
#include "BenchFonts.h"
#include "GWBenchLayer.h"
#include "GWPartRegistry.h"
#include "GWPerformAtOnce.h"
#include "GWScrollPart.h"
#include "QRFile.h"
#include "QRFontList.h"
#include "QRMemMgr.h"
#include "QRPort.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "VLBinaryDisplayPart.h"
#include "VLEditorParts.h"
#include "VLHexEditor.h"
#include "VLPartLookup.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint32 kBytes = 16000000;
constexpr TQRRect kScreen = {0, 0, 1280, 800};
constexpr TQRRect kFrame = {100, 60, 900, 660};
constexpr const char* kSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kMonoPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

struct TScene {
    TScene() : backEnd(std::vector<QRShim::TQRScreenInfo>{{kScreen, kScreen, true}}), source(kBytes)
    {
        uint32 seed = 12345;
        for (uint8& b : source) {
            seed = seed * 1103515245u + 12345u;
            b = uint8(seed >> 16);
        }
        QRShim::QRShimStart(&backEnd);
        QRResetResourceChain();
        data = BenchOpenDataFile();
        BenchSetStandardFont(fonts, kSansPath);
        BenchAddFontFile(fonts, kMonoPath);
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        VLRegisterEditorParts();
        GWBenchOpenLayer("Hex", 0, frame, layer);
        VLLoadOwnPart(kVLHexWindowClassName, 'Wind', kVLHexWindowID, window, "bench", __LINE__);
        top.Adopt(new TPerformAtOnce);
        window->SetNextHandler(top.Get());
        window->SetForceOnScreen(false);
        window->SetFrameRect(kFrame, true, true);
        window->Show(true, true);
        hex = window->GetHexPart();
        hexScroll = dynamic_cast<TGWScrollPart*>(hex->GetParent());
        Open();
        SetCurrentTarget(hex.Get());
        window->Activate(true);
        // Mid-buffer.
        TQRPoint size;
        hex->GetSize(size);
        hexScroll->ScrollBy({0, size.y / 2}, false);
        window->Invalidate();
        layer->DrawPending();
    }
    ~TScene()
    {
        hex = nullptr;
        hexScroll = nullptr;
        window->Detach();
        window = nullptr;
        GWBenchCloseLayer(frame, layer);
        QRShim::QRShimShutdown();
        TGWPartRegistry::Reset();
        data.reset();
        QRResetResourceChain();
        fonts.ReleaseAll();
    }

    // What the editor does with new bytes: the window takes a copy into its buffer, both parts
    // show it, and the window is painted.
    void Open()
    {
        window->SetResourceData(source.data(), int32(kBytes));
        layer->DrawPending();
    }

    QRShim::TQRHeadlessBackEnd backEnd;
    std::vector<uint8> source;
    std::unique_ptr<TQRResourceFile> data;
    TQRPtrArray<TQRFont> fonts;
    std::unique_ptr<TQRPlatformWindow> frame;
    TQRCountedPtr<TGWDesktopWindow> layer;
    TQRCountedPtr<TVLHexWindow> window;
    TQRCountedPtr<TPerformAtOnce> top;
    TQRCountedPtr<TGWScrollPart> hexScroll;
    TQRCountedPtr<TVLBinaryDisplayPart> hex;
};

TScene& Scene()
{
    static TScene scene;
    return scene;
}

int32 PageHeight(TScene& scene)
{
    TQRPoint size;
    scene.hexScroll->GetSize(size);
    return size.y;
}

void ScrollPart(benchmark::State& state)
{
    TScene& scene = Scene();
    const int32 page = PageHeight(scene);
    int32 direction = 1;
    for (auto _ : state) {
        scene.hexScroll->ScrollBy({0, direction * page}, true);
        scene.layer->DrawPending();
        direction = -direction;
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(scene.hex->GetBytesPerRow()) + " bytes per row");
}

// The rows a page shows, formatted and drawn as lines of text.
void FormatOnly(benchmark::State& state)
{
    TScene& scene = Scene();
    TVLBinaryDisplayPart& hex = *scene.hex.Get();
    TQRPortPtr port;
    hex.CopyDrawingPort(port);
    port->SetFont(hex.GetDisplayFont());
    const int32 rowHeight = hex.GetRowHeight();
    const int32 perRow = hex.GetBytesPerRow();
    const int32 rows = PageHeight(scene) / rowHeight + 1;
    const int64 firstRow = int64(kBytes / 2) / perRow;
    TQRPoint size;
    hex.GetSize(size);
    TQRString255 line;
    for (auto _ : state) {
        for (int32 r = 0; r < rows; ++r) {
            const int64 start = (firstRow + r) * perRow;
            VLFormatBinaryRow(kVLBinaryHex, scene.window->GetBuffer().bytes + start, perRow, line);
            port->DrawText({kVLBinaryHexTextLeft, r * rowHeight, size.x, (r + 1) * rowHeight}, line, kQRAlignLeft, kQRTextSingleLine);
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(perRow) + " bytes per row");
}

void OpenParts(benchmark::State& state)
{
    TScene& scene = Scene();
    for (auto _ : state) {
        scene.Open();
        benchmark::ClobberMemory();
    }
}

void OneCopy(benchmark::State& state)
{
    TScene& scene = Scene();
    uint8* block = nullptr;
    for (auto _ : state) {
        QRMemMgr::Free(block);
        block = static_cast<uint8*>(QRMemMgr::Allocate(kBytes));
        std::memcpy(block, scene.source.data(), kBytes);
        benchmark::ClobberMemory();
    }
    QRMemMgr::Free(block);
}

} // namespace

BENCHMARK(ScrollPart)->Name("BM_HexEditor/scroll/tarvolin")->Unit(benchmark::kMicrosecond);
BENCHMARK(FormatOnly)->Name("BM_HexEditor/scroll/format_only")->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenParts)->Name("BM_HexEditor/open/tarvolin")->Unit(benchmark::kMillisecond);
BENCHMARK(OneCopy)->Name("BM_HexEditor/open/memcpy")->Unit(benchmark::kMillisecond);
