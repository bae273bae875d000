// The visual part editor holding a 'Wind' of 2,000 parts (static texts, images and buttons in
// nested nodes) on the layer window of the headless back end, one 1280 x 800 screen.
// - drag: a part selected and dragged 100 pixels in 10 steps by the editor's drag tracker, every
//   step drawn and presented, the drop posting the move; the next iteration drags it back.
// - redraw_only: the same tree in a plain windoid, the same part moved by the same steps with
//   its old and new places invalidated, drawn and presented as often.
#include "BenchDataFile.h"
#include "BenchFonts.h"
#include "GWBenchLayer.h"
#include "GWDragDrop.h"
#include "GWImagePart.h"
#include "GWNodePart.h"
#include "GWPartRegistry.h"
#include "GWPerformAtOnce.h"
#include "GWStaticTextPart.h"
#include "GWTextButtonPart.h"
#include "QRFile.h"
#include "QRFontList.h"
#include "QRMemMgr.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "QRStream.h"
#include "VLEditorParts.h"
#include "VLPartDragDrop.h"
#include "VLPartEditorClasses.h"
#include "VLPartLookup.h"
#include "VLPartReader.h"
#include "VLWindowPartEditor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr TQRRect kScreen = {0, 0, 1280, 800};
constexpr TQRRect kFrame = {40, 30, 1240, 780};
constexpr int32 kColumns = 8;
constexpr int32 kRows = 5;
constexpr int32 kNodeSize = 130;
// 40 nodes of 7 x 7 leaves, each node holding one inner node of 2 more: 2,000 parts in all.
constexpr int32 kLeavesPerSide = 7;
constexpr int32 kLeaf = 16;
constexpr int32 kSteps = 10;
constexpr int32 kStep = 10;
constexpr const char* kSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TQRCountedPtr<TGWLeafPart> NewLeaf(int32 kind, int32 id, const TQRRect& bounds)
{
    TQRCountedPtr<TGWLeafPart> leaf;
    if (kind == 0) {
        auto* text = new TGWStaticTextPart;
        text->SetText(TQRHeapString("Text"));
        leaf.Adopt(text);
    } else if (kind == 1) {
        leaf.Adopt(new TGWImagePart);
    } else {
        leaf.Adopt(new TGWTextButtonPart);
    }
    leaf->SetID(TQRFourCC(id));
    leaf->SetBounds(bounds, false, false);
    return leaf;
}

// The tree as its resource holds it.
std::vector<uint8> TreeBytes(int32& parts)
{
    TQRCountedPtr<TGWWindoidPart> root;
    TQRWindowInfo info;
    info.bounds = {0, 0, kColumns * kNodeSize + 20, kRows * kNodeSize + 20};
    TGWWindoidPart::CreateFromRecord(info, kGWLayerNone, root);
    root->SetID('root');
    TGWNodePart* holder = root->GetContentPart() ? root->GetContentPart() : root.Get();
    int32 id = 1000;
    parts = 1;
    for (int32 row = 0; row < kRows; ++row) {
        for (int32 column = 0; column < kColumns; ++column) {
            TQRCountedPtr<TGWNodePart> node;
            node.Adopt(new TGWNodePart);
            node->SetID(TQRFourCC(id++));
            node->SetBounds({column * kNodeSize + 5, row * kNodeSize + 5, column * kNodeSize + kNodeSize,
                             row * kNodeSize + kNodeSize},
                            false, false);
            holder->AddChild(node.Get());
            ++parts;
            for (int32 i = 0; i < kLeavesPerSide * kLeavesPerSide; ++i) {
                const int32 x = (i % kLeavesPerSide) * (kLeaf + 1);
                const int32 y = (i / kLeavesPerSide) * (kLeaf + 1);
                node->AddChild(NewLeaf(i % 3, id++, {x, y, x + kLeaf, y + kLeaf}).Get());
                ++parts;
            }
        }
    }
    int32 size = 0;
    uint8* data = VLWritePartData(*root.Get(), size);
    std::vector<uint8> bytes(data, data + size);
    QRMemMgr::Free(data);
    root->Detach();
    return bytes;
}

struct TScene {
    TScene() : backEnd(std::vector<QRShim::TQRScreenInfo>{{kScreen, kScreen, true}})
    {
        QRShim::QRShimStart(&backEnd);
        QRResetResourceChain();
        data = BenchOpenDataFile();
        BenchSetStandardFont(fonts, kSansPath);
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        VLRegisterEditorParts();
        RegisterPartEditorClasses();
        GWBenchOpenLayer("Parts", 0, frame, layer);
        top.Adopt(new TPerformAtOnce);
        bytes = TreeBytes(parts);
    }
    ~TScene()
    {
        for (TQRCountedPtr<TGWWindoidPart>* window : {&editor, &plain})
            if (*window) {
                (*window)->Detach();
                *window = nullptr;
            }
        GWBenchCloseLayer(frame, layer);
        QRShim::QRShimShutdown();
        TGWPartRegistry::Reset();
        data.reset();
        QRResetResourceChain();
        fonts.ReleaseAll();
    }
    // The window alone on the screen, over the whole frame. A window that shows itself as it
    // loads is placed all the same: the other one would stay shown in front of it.
    void Place(TGWWindoidPart& window)
    {
        if (IsAlone(window))
            return;
        for (TGWWindoidPart* other : {editor.Get(), plain.Get()})
            if (other && other != &window)
                other->Show(false, true);
        window.SetNextHandler(top.Get());
        window.SetForceOnScreen(false);
        window.SetFrameRect(kFrame, true, true);
        window.Show(true, true);
        window.Invalidate();
        layer->DrawPending();
    }
    bool IsAlone(TGWWindoidPart& window)
    {
        for (TGWWindoidPart* other : {editor.Get(), plain.Get()})
            if (other && other != &window && other->IsShownFlag())
                return false;
        return window.IsShownFlag();
    }
    // The editor with the tree, its first leaf selected.
    TVLWindowPartEditorInterface& Editor()
    {
        if (!editor) {
            TQRCountedPtr<TVLWindowPartEditorInterface> window;
            VLLoadOwnPart(kVLWindowPartEditorInterfaceClassName, kGWTypeWindow, kVLWindowPartEditorWindowID, window,
                          "bench", __LINE__);
            window->SetResourceData(bytes.data(), int32(bytes.size()));
            editor = window.Get();
        }
        Place(*editor.Get());
        return *static_cast<TVLWindowPartEditorInterface*>(editor.Get());
    }
    // A plain windoid holding the same tree.
    TGWWindoidPart& Plain()
    {
        if (!plain) {
            TQRMemoryStream stream;
            stream.InitOnBuffer(bytes.data(), int32(bytes.size()), kQRStreamRead);
            TQRCountedPtr<TGWLeafPart> root;
            TGWPartRegistry::ReadPart(stream, root);
            plain = dynamic_cast<TGWWindoidPart*>(root.Get());
            plain->SetLayer(kGWLayerDocument);
        }
        Place(*plain.Get());
        return *plain.Get();
    }

    QRShim::TQRHeadlessBackEnd backEnd;
    std::unique_ptr<TQRResourceFile> data;
    TQRPtrArray<TQRFont> fonts;
    std::unique_ptr<TQRPlatformWindow> frame;
    TQRCountedPtr<TGWDesktopWindow> layer;
    TQRCountedPtr<TPerformAtOnce> top;
    std::vector<uint8> bytes;
    int32 parts = 0;
    TQRCountedPtr<TGWWindoidPart> editor;
    TQRCountedPtr<TGWWindoidPart> plain;
};

TScene& Scene()
{
    static TScene scene;
    return scene;
}

// The first node's first leaf.
TGWLeafPart& DraggedPart(TGWLeafPart& root)
{
    return *root.FindPartByID(TQRFourCC(1001))->GetLeafPart();
}

void Drag(benchmark::State& state)
{
    TScene& scene = Scene();
    TVLWindowPartEditorInterface& editor = scene.Editor();
    TGWLeafPart& part = DraggedPart(*editor.GetRoot());
    // Back and forth across repetitions too, so the part never leaves its node.
    static int32 direction = 1;
    for (auto _ : state) {
        editor.SelectPart(&part, true);
        TQRRect bounds;
        part.GetBounds(bounds);
        part.LocalToScreenRect(bounds);
        TQRPoint anchor = {bounds.left + 4, bounds.top + 4};
        TQRCountedPtr<TVLPartSelectionDragItem> item;
        item.Adopt(new TVLPartSelectionDragItem(editor.GetSelection(), editor));
        TGWDragTracker tracker(item.Get(), anchor, bounds, bounds, true);
        editor.SetSelection(TVLPartSelection());
        TQRPoint previous = anchor;
        TQRPoint current = anchor;
        tracker.TrackMouse(kGWTrackBegin, anchor, previous, current, false);
        for (int32 i = 0; i < kSteps; ++i) {
            current.x += direction * kStep;
            // The tracker draws and presents each step itself.
            tracker.TrackMouse(kGWTrackMove, anchor, previous, current, true);
            previous = current;
        }
        tracker.TrackMouse(kGWTrackEnd, anchor, previous, current, false);
        scene.layer->DrawPending();
        direction = -direction;
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(scene.parts) + " parts");
}

void RedrawOnly(benchmark::State& state)
{
    TScene& scene = Scene();
    TGWWindoidPart& window = scene.Plain();
    TGWLeafPart& part = DraggedPart(window);
    // Back and forth across repetitions too, so the part never leaves its node.
    static int32 direction = 1;
    for (auto _ : state) {
        for (int32 i = 0; i < kSteps; ++i) {
            TQRPoint at;
            part.GetPosition(at);
            part.Invalidate();
            part.SetPosition({at.x + direction * kStep, at.y}, true, false);
            part.Invalidate();
            scene.layer->DrawPending();
        }
        scene.layer->DrawPending();
        direction = -direction;
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(scene.parts) + " parts");
}

} // namespace

BENCHMARK(RedrawOnly)->Name("BM_PartEditor/drag/redraw_only")->Unit(benchmark::kMicrosecond);
BENCHMARK(Drag)->Name("BM_PartEditor/drag/tarvolin")->Unit(benchmark::kMicrosecond);
