// The hex editor's two display parts over 16,000,000 bytes, each in a scroll part of an
// 800 x 600 window on the headless back end.
// - scroll: the hex part scrolled one page mid-buffer, the window drawn and presented; beside it
//   the same visible rows formatted to their texts and drawn as plain lines through the same
//   port and font, nothing else.
// - open: the bytes copied into the window's one buffer, both parts given it and the first
//   paint; beside it one copy of the bytes.
#include "BenchFonts.h"
#include "GWPerformAtOnce.h"
#include "GWScrollPart.h"
#include "GWWindow.h"
#include "QRFontList.h"
#include "QRFrameWindow.h"
#include "QRHeadlessBackEnd.h"
#include "QRMemMgr.h"
#include "QRPlatformWindow.h"
#include "QRPort.h"
#include "QRShimBackEnd.h"
#include "VLBinaryDisplayPart.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint32 kBytes = 16000000;
constexpr const char* kMonoPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

struct TScene {
    TScene() : source(kBytes)
    {
        uint32 seed = 12345;
        for (uint8& b : source) {
            seed = seed * 1103515245u + 12345u;
            b = uint8(seed >> 16);
        }
        BenchAddFontFile(fonts, kMonoPath);
        backEnd = std::make_unique<QRShim::TQRHeadlessBackEnd>();
        QRShim::QRShimStart(backEnd.get());
        QRClassesRegistered = 0;
        QRRegisterWindowClasses();
        TQRWindowInfo info;
        info.windowType = kQRWindowKindDialog;
        info.bounds = {100, 80, 900, 680};
        info.title.AssignCString("Bench");
        window.Adopt(new TGWWindow(info));
        top.Adopt(new TPerformAtOnce);
        window->SetNextHandler(top.Get());
        window->GetPlatformWindow()->Show(true, true);
        hex = AddDisplay({0, 0, 560, 580}, kVLBinaryHex, hexScroll);
        text = AddDisplay({560, 0, 800, 580}, kVLBinaryText, textScroll);
        Open();
        SetCurrentTarget(hex.Get());
        window->SetActive(true);
        // Mid-buffer.
        TQRPoint size;
        hex->GetSize(size);
        hexScroll->ScrollBy({0, size.y / 2}, false);
        window->Invalidate();
        window->DrawPending();
    }

    TQRCountedPtr<TVLBinaryDisplayPart> AddDisplay(const TQRRect& bounds, int32 mode,
                                                   TQRCountedPtr<TGWScrollPart>& scroll)
    {
        scroll.Adopt(new TGWScrollPart);
        scroll->SetBounds(bounds, false, false);
        window->AddChild(scroll.Get());
        TQRCountedPtr<TVLBinaryDisplayPart> part;
        TVLBinaryDisplayPart::New(part);
        part->SetBounds({0, 0, bounds.Width(), bounds.Height()}, false, false);
        part->SetMode(mode);
        part->SetEditHistory(top.Get());
        scroll->AddChild(part.Get());
        return part;
    }

    // What the window does with new bytes: one copy into its buffer, both parts given it, the
    // first paint.
    void Open()
    {
        QRMemMgr::Free(buffer.bytes);
        buffer.bytes = static_cast<uint8*>(QRMemMgr::Allocate(kBytes));
        std::memcpy(buffer.bytes, source.data(), kBytes);
        buffer.length = buffer.capacity = kBytes;
        hex->SetData(&buffer);
        text->SetData(&buffer);
        window->Invalidate();
        window->DrawPending();
    }

    std::vector<uint8> source;
    TVLByteBuffer buffer;
    TQRPtrArray<TQRFont> fonts;
    std::unique_ptr<QRShim::TQRHeadlessBackEnd> backEnd;
    TQRCountedPtr<TGWWindow> window;
    TQRCountedPtr<TPerformAtOnce> top;
    TQRCountedPtr<TGWScrollPart> hexScroll;
    TQRCountedPtr<TGWScrollPart> textScroll;
    TQRCountedPtr<TVLBinaryDisplayPart> hex;
    TQRCountedPtr<TVLBinaryDisplayPart> text;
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
        scene.window->DrawPending();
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
    TQRString255 line;
    for (auto _ : state) {
        for (int32 r = 0; r < rows; ++r) {
            const int64 start = (firstRow + r) * perRow;
            VLFormatBinaryRow(kVLBinaryHex, scene.buffer.bytes + start, perRow, line);
            port->DrawText({kVLBinaryHexTextLeft, r * rowHeight, 560, (r + 1) * rowHeight}, line, kQRAlignLeft, 0);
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
