// Allocation through QRMemMgr beside malloc and free, pattern by pattern, and the large copy
// beside memcpy, in one run.
#include "QRMemMgr.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct TQRMemMgrCalls {
    static void* Allocate(size_t size) { return QRMemMgr::Allocate(size); }
    static void* Reallocate(void* block, size_t size) { return QRMemMgr::Reallocate(block, size); }
    static void Free(void* block) { QRMemMgr::Free(block); }
};

struct TMallocCalls {
    static void* Allocate(size_t size) { return std::malloc(size); }
    static void* Reallocate(void* block, size_t size) { return std::realloc(block, size); }
    static void Free(void* block) { std::free(block); }
};

// Sizes from 8 to 4,096 bytes, small ones most often, as a program's objects and buffers are;
// the same sequence for every allocator.
constexpr size_t kSizeCount = 4096;  // a power of two: the index wraps by a mask

std::vector<size_t> Sizes()
{
    std::vector<size_t> sizes(kSizeCount);
    uint32 state = 12345;
    for (size_t& size : sizes) {
        state = state * 1664525u + 1013904223u;
        uint32 magnitude = 3 + (state >> 24) % 10;  // 2^3 to 2^12
        size = std::min<size_t>(4096, (size_t(1) << magnitude) + (state >> 8) % (size_t(1) << magnitude));
    }
    return sizes;
}

const std::vector<size_t> kSizes = Sizes();

void Touch(void* block)
{
    *static_cast<volatile char*>(block) = 1;
    benchmark::DoNotOptimize(block);
}

// Each block is freed right after it was made.
template <class TCalls>
struct TShortLived {
    static void Run(benchmark::State& state);
};

template <class TCalls>
void TShortLived<TCalls>::Run(benchmark::State& state)
{
    size_t next = 0;
    for (auto _ : state) {
        void* block = TCalls::Allocate(kSizes[next++ % kSizeCount]);
        Touch(block);
        TCalls::Free(block);
    }
}

// A batch of 64 blocks is made, then freed in the order it was made.
template <class TCalls>
struct TBatch {
    static void Run(benchmark::State& state);
};

template <class TCalls>
void TBatch<TCalls>::Run(benchmark::State& state)
{
    void* blocks[64];
    size_t next = 0;
    for (auto _ : state) {
        for (void*& block : blocks) {
            block = TCalls::Allocate(kSizes[next++ % kSizeCount]);
            Touch(block);
        }
        for (void* block : blocks)
            TCalls::Free(block);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}

// 1,024 live blocks; each step frees one picked at random and makes a new one in its place,
// so lifetimes run from one step to thousands.
template <class TCalls>
struct TMixed {
    static void Run(benchmark::State& state);
};

template <class TCalls>
void TMixed<TCalls>::Run(benchmark::State& state)
{
    std::vector<void*> live(1024);
    for (size_t i = 0; i < live.size(); ++i)
        live[i] = TCalls::Allocate(kSizes[i]);
    uint32 random = 987654321;
    size_t next = 0;
    for (auto _ : state) {
        random = random * 1664525u + 1013904223u;
        void*& slot = live[(random >> 8) % live.size()];
        TCalls::Free(slot);
        slot = TCalls::Allocate(kSizes[next++ % kSizeCount]);
        Touch(slot);
    }
    for (void* block : live)
        TCalls::Free(block);
}

// A block grows from 8 bytes to 4,096 by half its size each time, as a growing buffer does.
template <class TCalls>
struct TReallocation {
    static void Run(benchmark::State& state);
};

template <class TCalls>
void TReallocation<TCalls>::Run(benchmark::State& state)
{
    for (auto _ : state) {
        void* block = TCalls::Allocate(8);
        for (size_t size = 12; size <= 4096; size += size / 2) {
            block = TCalls::Reallocate(block, size);
            Touch(block);
        }
        TCalls::Free(block);
    }
}

// A large block copied into a new block, as an editor takes a resource's bytes: the streaming
// copy (split between threads from its threshold on) beside the C library's.
template <void (*Copy)(void*, const void*, size_t)>
void CopyIntoNewBlock(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    const std::vector<uint8> source(size, 0x5A);
    void* block = nullptr;
    for (auto _ : state) {
        QRMemMgr::Free(block);
        block = QRMemMgr::Allocate(size);
        Copy(block, source.data(), size);
        benchmark::ClobberMemory();
    }
    QRMemMgr::Free(block);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void LibraryCopy(void* destination, const void* source, size_t bytes)
{
    std::memcpy(destination, source, bytes);
}

void StreamCopy(void* destination, const void* source, size_t bytes)
{
    QRStreamMemory(destination, source, bytes);
}

void CopySizes(benchmark::internal::Benchmark* bench)
{
    for (const int64_t size : {int64_t(1) << 20, int64_t(2) << 20, int64_t(4) << 20, int64_t(16000000)})
        bench->Arg(size);
    bench->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(CopyIntoNewBlock<StreamCopy>)->Name("BM_Copy/stream")->Apply(CopySizes);
BENCHMARK(CopyIntoNewBlock<LibraryCopy>)->Name("BM_Copy/memcpy")->Apply(CopySizes);

using TRun = void (*)(benchmark::State&);

template <template <class> class TPattern>
void Register(const char* pattern)
{
    const std::string name = std::string("BM_Alloc/") + pattern;
    benchmark::RegisterBenchmark((name + "/qrmemmgr").c_str(), TRun(TPattern<TQRMemMgrCalls>::Run));
    benchmark::RegisterBenchmark((name + "/malloc").c_str(), TRun(TPattern<TMallocCalls>::Run));
}

// The quarantine is a debugging aid; the comparison is of the allocator itself.
const bool kRegistered = [] {
    QRMemMgr::SetQuarantineSize(0);
    Register<TShortLived>("short");
    Register<TBatch>("batch");
    Register<TMixed>("mixed");
    Register<TReallocation>("realloc");
    return true;
}();

} // namespace
