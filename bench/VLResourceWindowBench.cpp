// Opening a resource file of 2,700 resources of a dozen types (names, attributes, about 1 KB
// each), made by the benchmark, on the layer window of the headless back end.
// - open/tarvolin: the file opened as a resource document and its window shown: the tree built,
//   the types sorted, the first type's rows drawn and presented. The document is closed outside
//   the timing.
// - open/map_only: the same file's map read by the resource file alone.
// - open/new_titles: open/tarvolin over copies of the file under names of their own, opened in
//   turn, so that nothing kept for a window's title (its glow, its shadow) is found again: what
//   opening a file not opened before costs.
// The goal is within three times map_only.
#include "BenchDataFile.h"
#include "BenchFonts.h"
#include "GWBenchLayer.h"
#include "GWDesktopWindow.h"
#include "GWOwner.h"
#include "GWPartRegistry.h"
#include "QRFile.h"
#include "QRFrameWindow.h"
#include "QRHeadlessBackEnd.h"
#include "QRPlatformWindow.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "QRScreenList.h"
#include "QRShimBackEnd.h"
#include "QRShimWindow.h"
#include "QRUIImage.h"
#include "VLDocument.h"
#include "VLEditor.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr TQRRect kScreen = {0, 0, 1280, 800};
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int32 kTypes = 12;
constexpr int32 kPerType = 225;
constexpr int32 kBytes = 1024;
constexpr TQRFourCC kTypeCodes[kTypes] = {'STR#', 'PICT', 'MENU', 'CMNU', 'Wind', 'Dlog',
                                          'Node', 'UImg', 'TEXT', 'icns', 'Body', 'FTYP'};
constexpr uint8 kAttributes[] = {0, 0x20, 0x08, 0x20 | 0x04, 0x10};

[[noreturn]] void Fail(const char* what, int32 code)
{
    std::fprintf(stderr, "%s failed with %d\n", what, code);
    std::abort();
}

TQRCountedPtr<TQRFileBase> FileAt(const std::string& path)
{
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    file->SetFullPath(TQRHeapString(path.c_str()), false);
    return file;
}

// The headless shim over one screen, the data file at the head of the chain, the interface
// font, the part classes, the layer window and the generated file, made once.
struct TScene {
    TScene() : backEnd(std::vector<QRShim::TQRScreenInfo>{{kScreen, kScreen, true}})
    {
        QRShim::QRShimStart(&backEnd);
        QRResetResourceChain();
        data = BenchOpenDataFile();
        BenchSetStandardFont(fonts, kFontPath);
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        VLRegisterCoreParts();
        VLRegisterEditorDescriptors();
        GWBenchOpenLayer("Resource window", 0, client, layer);
        owner.Adopt(new TGWOwner);
        SetCurrentOwner(owner.Get());
        MakeFile();
    }
    ~TScene()
    {
        SetCurrentOwner(nullptr);
        owner = nullptr;
        GWBenchCloseLayer(client, layer);
        QRShim::QRShimShutdown();
        QRFreeUIImageCache();
        VLDestroyEditorDescriptors();
        VLResetDocumentFiles();
        TGWPartRegistry::Reset();
        data.reset();
        QRResetResourceChain();
        fonts.ReleaseAll();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void MakeFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vlbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            Fail("mkdtemp", errno);
        folder = pattern;
        path = folder + "/big.rsr";
        file = FileAt(path);
        if (int32 error = QRCreateResourceFile(file.Get(), kVLCreator, kQRTypeResourceFile, true))
            Fail("creating the file", error);
        RestoreResourceChainTop chain;
        TQRResourceFile resources(file.Get(), true, false);
        std::string bytes(kBytes, '\0');
        for (int32 t = 0; t < kTypes; ++t) {
            for (int32 i = 0; i < kPerType; ++i) {
                const int16 id = int16(128 + (i * 7919) % 4000);
                for (int32 b = 0; b < kBytes; ++b)
                    bytes[size_t(b)] = char((b * 31 + id + t) & 0xFF);
                char name[32];
                std::snprintf(name, sizeof name, "Res %d", int(id));
                auto* resource = new TQRResource(nullptr, kBytes, id, kTypeCodes[t], TQRString255(name));
                std::memcpy(resource->data, bytes.data(), bytes.size());
                resource->SetNamed(true);
                if (int32 error = resources.AddResource(resource))
                    Fail("adding a resource", error);
                if (const uint8 attributes = kAttributes[size_t(i) % std::size(kAttributes)])
                    resource->SetAttributes(attributes | kQRResChanged);
                resource->Release();
            }
        }
        if (int32 error = resources.Close())
            Fail("writing the file", error);
        for (int32 k = 0; k < kCopies; ++k) {
            copies.push_back(folder + "/copy-" + std::to_string(k) + ".rsr");
            std::error_code error;
            if (!std::filesystem::copy_file(path, copies.back(), error))
                Fail("copying the file", error.value());
        }
    }

    // More names than any kept title pictures.
    static constexpr int32 kCopies = 16;

    QRShim::TQRHeadlessBackEnd backEnd;
    std::unique_ptr<TQRResourceFile> data;
    TQRPtrArray<TQRFont> fonts;
    std::unique_ptr<TQRPlatformWindow> client;
    TQRCountedPtr<TGWDesktopWindow> layer;
    TQRCountedPtr<TGWOwner> owner;
    std::string folder;
    std::string path;
    std::vector<std::string> copies;
    TQRCountedPtr<TQRFileBase> file;
};

TScene& Scene()
{
    static TScene scene;
    return scene;
}

void Open(benchmark::State& state, bool newTitles)
{
    TScene& scene = Scene();
    int32 rows = 0;
    size_t next = 0;
    for (auto _ : state) {
        const std::string& path = newTitles ? scene.copies[next++ % scene.copies.size()] : scene.path;
        TQRCountedPtr<TVLDocument> document;
        TVLDocument::New(FileAt(path).Get(), document);
        document->MakeWindows();
        scene.layer->DrawPending();
        state.PauseTiming();
        rows = document->GetWindow()->GetResourceList()->GetRowCount();
        document->CloseAllWindows();
        document->Close();
        VLResetDocumentFiles();
        state.ResumeTiming();
    }
    state.counters["resources"] = double(kTypes * kPerType);
    state.counters["first_type_rows"] = double(rows);
}

void Tarvolin(benchmark::State& state)
{
    Open(state, false);
}

void NewTitles(benchmark::State& state)
{
    Open(state, true);
}

void MapOnly(benchmark::State& state)
{
    TScene& scene = Scene();
    for (auto _ : state) {
        RestoreResourceChainTop chain;
        TQRResourceFile file(FileAt(scene.path).Get(), false, false);
        file.SetUpdatesOnClose(false);
        benchmark::DoNotOptimize(file.CountTypes());
    }
    state.counters["resources"] = double(kTypes * kPerType);
}

BENCHMARK(Tarvolin)->Name("BM_ResourceWindow/open/tarvolin")->Unit(benchmark::kMicrosecond);
BENCHMARK(MapOnly)->Name("BM_ResourceWindow/open/map_only")->Unit(benchmark::kMicrosecond);
BENCHMARK(NewTitles)->Name("BM_ResourceWindow/open/new_titles")->Unit(benchmark::kMicrosecond);

} // namespace
