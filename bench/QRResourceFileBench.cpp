// Resource files beside plain file input and output, in one run: opening a file of 2,700
// resources (nearly 16 MB, as much as the format's 24-bit offsets allow) and reading all of
// it, against reading the same bytes with read(2); changing one resource and saving, against
// writing the same number of bytes to a new file, flushing it to disk and renaming it.
#include "QRFile.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32 kResourceCount = 2700;
constexpr int32 kTypeCount = 9;
// Every block is its data and a 4-byte length: 2,700 blocks of 6,209 bytes fill 16,764,300 of
// the 16,766,000 bytes the benchmark allows itself.
constexpr int32 kResourceSize = 6205;

// Makes the test file in a temporary folder of its own and deletes the folder at the end, along
// with whatever SaveRaw wrote there. A failure during set-up aborts, since no case could be
// measured without the file.
class TBenchFile {
public:
    TBenchFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qr-resource-bench-XXXXXX").string();
        // mkdtemp replaces the X's in the string's own buffer, so the folder's name can be taken
        // from pattern only after the call.
        if (!mkdtemp(pattern.data()))
            std::abort();
        fFolder = pattern;
        fPath = fFolder + "/bench.rsr";
        TQRCountedPtr<TQRFileBase> file = FileObject(fPath);
        if (QRCreateResourceFile(file.Get(), kQRCreatorTarvolin, kQRTypeResourceFile) != kQRNoError)
            std::abort();
        TQRResourceFile resources(file.Get(), true, false);
        std::vector<uint8> bytes(kResourceSize);
        for (int32 i = 0; i < kResourceCount; ++i) {
            // The bytes run on from a start that depends on the resource and wrap at 256: resource
            // 1 begins with 31, 32, 33. Neighbouring resources therefore differ.
            for (int32 k = 0; k < kResourceSize; ++k)
                bytes[size_t(k)] = uint8(i * 31 + k);
            char text[16] = "";
            // Every third resource gets a name, 900 in all, the longest like "r2697"; the rest
            // have an empty one.
            if (i % 3 == 0)
                std::snprintf(text, sizeof text, "r%d", int(i));
            TQRString255 name(text);
            // The remainder spreads the resources over nine types from 'TY00' to 'TY08', 300 of
            // each. IDs run on across the types, so 'TY00' has 0, 9, 18 and so on.
            auto* resource = new TQRResource(nullptr, kResourceSize, int16(i), 'TY00' + i % kTypeCount, name);
            std::memcpy(resource->data, bytes.data(), bytes.size());
            if (resources.AddResource(resource) != kQRNoError)
                std::abort();
            resource->Release();
        }
        if (resources.Update(nullptr) != kQRNoError)
            std::abort();
        // Taken after Update, so it is the size of the finished file. The raw cases read or write
        // this many bytes, and each case computes its rate from it.
        fSize = std::filesystem::file_size(fPath);
    }
    ~TBenchFile() { std::filesystem::remove_all(fFolder); }

    static TQRCountedPtr<TQRFileBase> FileObject(const std::string& path)
    {
        TQRCountedPtr<TQRFileBase> file;
        QRNewFile(file);
        file->SetFullPath(TQRHeapString(path.c_str()), false);
        return file;
    }

    std::string fFolder;
    std::string fPath;
    size_t fSize = 0;
};

// The file is made on the first call and removed at program exit. Each benchmark calls this before
// its loop, which keeps the set-up out of the timings.
TBenchFile& Bench()
{
    static TBenchFile file;
    return file;
}

void OpenReadAllTarvolin(benchmark::State& state)
{
    TQRCountedPtr<TQRFileBase> object = TBenchFile::FileObject(Bench().fPath);
    for (auto _ : state) {
        TQRResourceFile file(object.Get(), false, false);
        if (!file.IsOnChain())
            state.SkipWithError("open failed");
        // Types and the resources within a type are counted from 1, so both loops include their
        // upper bound.
        for (int32 t = 1; t <= file.CountTypes(); ++t) {
            TQRFourCC type = 0;
            file.GetIndType(&type, t);
            for (int32 i = 1; i <= file.CountResources(type); ++i) {
                TQRResource* resource = nullptr;
                if (file.GetIndResource(type, i, &resource, true) != kQRNoError)
                    state.SkipWithError("read failed");
                benchmark::DoNotOptimize(resource->data);
                resource->Release();
            }
        }
    }
    state.SetBytesProcessed(int64(state.iterations()) * int64(Bench().fSize));
}

void OpenReadAllRaw(benchmark::State& state)
{
    // One buffer for every round, as the peer of the page-cache copy: a fresh one would be
    // allocated and zero-filled in each round and slow the baseline down.
    std::vector<char> bytes(Bench().fSize);
    for (auto _ : state) {
        int fd = open(Bench().fPath.c_str(), O_RDONLY | O_CLOEXEC);
        size_t done = 0;
        // read may return fewer bytes than asked for, so it is repeated from where it stopped; 0
        // or an error ends the loop.
        while (done < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        close(fd);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64(state.iterations()) * int64(Bench().fSize));
}

void SaveTarvolin(benchmark::State& state)
{
    // Opened once outside the loop, so a round covers only the change and the save.
    TQRResourceFile file(TBenchFile::FileObject(Bench().fPath).Get(), true, false);
    uint8 round = 0;
    for (auto _ : state) {
        TQRResource* resource = nullptr;
        if (file.GetResource('TY00', 0, &resource, true) != kQRNoError)
            state.SkipWithError("read failed");
        // The counter gives the byte a new value in each round, even when it wraps from 255 to 0.
        // Resource 0 of 'TY00' is the first one the constructor adds.
        resource->data[0] = ++round;
        resource->MarkChanged();
        resource->Release();
        if (file.Update(nullptr) != kQRNoError)
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(int64(state.iterations()) * int64(Bench().fSize));
}

void SaveRaw(benchmark::State& state)
{
    const std::vector<char> bytes(Bench().fSize, 'x');
    const std::string temporary = Bench().fFolder + "/raw.tmp";
    const std::string target = Bench().fFolder + "/raw.rsr";
    for (auto _ : state) {
        // O_EXCL refuses an existing file. The rename at the end of each round takes the temporary
        // name away, so the next round can create it again.
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        // The data is flushed before the rename, so that the target's name doesn't come to stand
        // for a file whose bytes aren't on disk yet.
        fsync(fd);
        close(fd);
        std::rename(temporary.c_str(), target.c_str());
        // The rename is a change to the folder, so the folder is flushed too; the file's own fsync
        // doesn't cover it.
        int folder = open(Bench().fFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        fsync(folder);
        close(folder);
    }
    state.SetBytesProcessed(int64(state.iterations()) * int64(Bench().fSize));
}

// Initialising this constant registers the cases before main begins. Only function pointers are
// handed over, so the test file isn't made yet.
const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_ResourceFile/open_read_all/tarvolin", OpenReadAllTarvolin)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ResourceFile/open_read_all/raw", OpenReadAllRaw)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ResourceFile/save/tarvolin", SaveTarvolin)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ResourceFile/save/raw", SaveRaw)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
