#include "QRMemMgr.h"

#include "QRException.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// All state is constant-initialised: operator new runs before any static constructor.
namespace {

using QRMemMgr::Internal::gFailCountdown;
using QRMemMgr::Internal::gQuarantineSize;
using QRMemMgr::Internal::kKindPlain;
using QRMemMgr::Internal::kTagFreed;
using QRMemMgr::Internal::kTagLive;
using QRMemMgr::Internal::THeader;

constexpr uint32 kKindAlignedBase = 0x51526100u;  // low byte: log2 of the alignment

constexpr size_t kHeaderAlignment = alignof(THeader);

constinit int32 gLastError = kQRNoError;
constinit bool gFailEvery = false;
constinit bool gFailed = false;
constinit uint32 gHoldOff = 0;

// Ring of quarantined headers, oldest at gQuarantineOldest.
constinit THeader* gQuarantine[QRMemMgr::kMaxQuarantineBlocks] = {};
constinit uint32 gQuarantineCount = 0;
constinit uint32 gQuarantineOldest = 0;

bool InjectedFailure() noexcept
{
    if (gFailCountdown == 0)
        return false;
    if (gFailCountdown > 1) {
        --gFailCountdown;
        return false;
    }
    if (!gFailEvery)
        gFailCountdown = 0;
    gFailed = true;
    return true;
}

// Allocations refused so far; worker threads may allocate too.
constinit std::atomic<uint32> gRefusals{0};

void* Refuse() noexcept
{
    gRefusals.fetch_add(1, std::memory_order_relaxed);
    gLastError = kQRErrNoMemory;
    return nullptr;
}

void* OrThrow(void* block)
{
    if (!block)
        throw TQRException(kQRErrNoMemory);
    return block;
}

bool IsKindValid(uint32 kind) noexcept
{
    if (kind == kKindPlain)
        return true;
    uint32 shift = kind & 0xFF;
    return (kind & ~0xFFu) == kKindAlignedBase && shift > 4 && shift < 32;
}

size_t AlignmentOf(const THeader* header) noexcept
{
    return header->kind == kKindPlain ? kHeaderAlignment : size_t(1) << (header->kind & 0xFF);
}

THeader* HeaderOf(void* block) noexcept
{
    return static_cast<THeader*>(block) - 1;
}

bool IsLive(const THeader* header) noexcept
{
    return header->tag == kTagLive && IsKindValid(header->kind);
}

// An aligned block's header sits just below the data, one alignment into the system block.
void* SystemBlockOf(THeader* header) noexcept
{
    if (header->kind == kKindPlain)
        return header;
    return reinterpret_cast<char*>(header + 1) - AlignmentOf(header);
}

void Release(THeader* header) noexcept
{
    header->tag = 0;
    std::free(SystemBlockOf(header));
}

void EvictOldest() noexcept
{
    Release(gQuarantine[gQuarantineOldest]);
    gQuarantineOldest = (gQuarantineOldest + 1) % QRMemMgr::kMaxQuarantineBlocks;
    --gQuarantineCount;
}

void Quarantine(THeader* header) noexcept
{
    if (gQuarantineCount == gQuarantineSize)
        EvictOldest();
    gQuarantine[(gQuarantineOldest + gQuarantineCount) % QRMemMgr::kMaxQuarantineBlocks] = header;
    ++gQuarantineCount;
}

// Answers null on failure, with the last error set. size is not 0.
void* TryAllocate(size_t size, size_t alignment, bool cleared) noexcept
{
    if (InjectedFailure())
        return Refuse();
    if (alignment <= kHeaderAlignment) {
        if constexpr (QRMemMgr::kDirect) {
            void* block = cleared ? std::calloc(1, size) : std::malloc(size);
            return block ? block : Refuse();
        }
        if (size > SIZE_MAX - sizeof(THeader))
            return Refuse();
        size_t total = size + sizeof(THeader);
        void* systemBlock = cleared ? std::calloc(1, total) : std::malloc(total);
        return systemBlock ? QRMemMgr::Internal::StartPlainBlock(systemBlock, size) : Refuse();
    }
    size_t padding = QRMemMgr::kDirect ? 0 : alignment;
    if (size > SIZE_MAX - padding - alignment)
        return Refuse();
    size_t total = (size + padding + alignment - 1) / alignment * alignment;
    auto* systemBlock = static_cast<char*>(std::aligned_alloc(alignment, total));
    if (!systemBlock)
        return Refuse();
    if (cleared)
        std::memset(systemBlock, 0, total);
    if constexpr (QRMemMgr::kDirect)
        return systemBlock;
    THeader* header = reinterpret_cast<THeader*>(systemBlock + alignment) - 1;
    *header = {kTagLive, kKindAlignedBase | uint32(std::countr_zero(alignment)), size};
    return header + 1;
}

void* FillNew(void* block, size_t size) noexcept
{
    if (block && !QRMemMgr::kDirect)
        QRFillMemory(QRMemMgr::kNewPattern, block, size);
    return block;
}

// What operator new hands out: never null for 0 bytes, as C++ requires.
void* TryNewObject(size_t size, size_t alignment) noexcept
{
    size = std::max<size_t>(size, 1);
    return FillNew(TryAllocate(size, alignment, false), size);
}

} // namespace

namespace QRMemMgr {

namespace Internal {

constinit uint32 gFailCountdown = 0;
constinit uint32 gQuarantineSize = kDefaultQuarantineBlocks;

void* AllocateChecked(size_t size)
{
    return size ? OrThrow(TryAllocate(size, kHeaderAlignment, false)) : nullptr;
}

// Blocks that Free does not hand straight back: quarantined ones, aligned ones, and pointers
// that are not live blocks.
void FreeChecked(void* block) noexcept
{
    if (!block)
        return;
    if constexpr (kDirect) {
        std::free(block);
        return;
    }
    THeader* header = HeaderOf(block);
    if (!IsLive(header)) {
        bool repeated = header->tag == kTagFreed && IsKindValid(header->kind);
        gLastError = repeated ? kQRErrAlreadyFree : kQRErrNoMemory;
    } else if (header->size > kQuarantineLimit || gQuarantineSize == 0) {
        Release(header);
    } else {
        QRFillMemory(kFreedPattern, block, header->size);
        header->tag = kTagFreed;
        Quarantine(header);
    }
}

} // namespace Internal

void* New(size_t size)
{
    return FillNew(Allocate(size), size);
}

void* AllocateCleared(size_t count, size_t size)
{
    if (count && size > SIZE_MAX / count)
        OrThrow(Refuse());
    size_t total = count * size;
    return total ? OrThrow(TryAllocate(total, kHeaderAlignment, true)) : nullptr;
}

void* Reallocate(void* block, size_t size)
{
    if (size == 0) {
        Free(block);
        return nullptr;
    }
    if (!block)
        return Allocate(size);
    if constexpr (kDirect) {
        void* moved = InjectedFailure() ? nullptr : std::realloc(block, size);
        return OrThrow(moved ? moved : Refuse());
    }
    THeader* header = HeaderOf(block);
    if (!IsLive(header))
        OrThrow(Refuse());
    if (header->kind == kKindPlain) {
        if (InjectedFailure() || size > SIZE_MAX - sizeof(THeader))
            OrThrow(Refuse());
        auto* moved = static_cast<THeader*>(std::realloc(header, size + sizeof(THeader)));
        if (!moved)
            OrThrow(Refuse());
        moved->size = size;
        return moved + 1;
    }
    void* fresh = OrThrow(TryAllocate(size, AlignmentOf(header), false));
    std::memcpy(fresh, block, std::min<size_t>(header->size, size));
    Free(block);
    return fresh;
}

int32 GetLastError() noexcept
{
    return gLastError;
}

uint32 GetFailureCount() noexcept
{
    return gRefusals.load(std::memory_order_relaxed);
}

void SetQuarantineSize(uint32 blocks) noexcept
{
    blocks = std::min(blocks, kMaxQuarantineBlocks);
    while (gQuarantineCount > blocks)
        EvictOldest();
    gQuarantineSize = blocks;
}

uint32 GetQuarantineSize() noexcept
{
    return gQuarantineSize;
}

void AllocateReserve() noexcept {}

void HoldOffLowMemoryCallback() noexcept
{
    ++gHoldOff;
}

void ResumeLowMemoryCallback() noexcept
{
    if (gHoldOff)
        --gHoldOff;
}

bool IsLowMemoryCallbackHeldOff() noexcept
{
    return gHoldOff != 0;
}

void FailAllocation(uint32 nth, bool every) noexcept
{
    gFailCountdown = nth;
    gFailEvery = every;
    gFailed = false;
}

bool AllocationFailed() noexcept
{
    return gFailed;
}

} // namespace QRMemMgr

void QRFillMemory(uint32 value, void* destination, size_t bytes) noexcept
{
    QRFillMemory32(value, destination, bytes / 4);
    QRFillMemory8(uint8(value), static_cast<uint8*>(destination) + bytes / 4 * 4, bytes % 4);
}

void QRFillMemory32(uint32 value, void* destination, size_t words) noexcept
{
    const uint8 pattern[4] = {uint8(value), uint8(value >> 8), uint8(value >> 16), uint8(value >> 24)};
    auto* out = static_cast<uint8*>(destination);
    for (size_t i = 0; i < words; ++i, out += 4)
        std::memcpy(out, pattern, 4);
}

void QRFillMemory16(uint16 value, void* destination, size_t count) noexcept
{
    const uint8 pattern[2] = {uint8(value), uint8(value >> 8)};
    auto* out = static_cast<uint8*>(destination);
    for (size_t i = 0; i < count; ++i, out += 2)
        std::memcpy(out, pattern, 2);
}

void QRFillMemory8(uint8 value, void* destination, size_t bytes) noexcept
{
    if (bytes)
        std::memset(destination, value, bytes);
}

void QRCopyMemory(void* destination, const void* source, size_t bytes) noexcept
{
    if (bytes)
        std::memcpy(destination, source, bytes);
}

namespace {

// The copy with stores past the cache, at any size.
void StreamBlock(uint8* d, const uint8* s, size_t bytes) noexcept
{
#if defined(__SSE2__)
    // Up to the first 16-byte boundary of the destination the plain way.
    const size_t head = std::min(bytes, (16 - (reinterpret_cast<uintptr_t>(d) & 15)) & 15);
    QRCopyMemory(d, s, head);
    d += head;
    s += head;
    bytes -= head;
    for (; bytes >= 64; bytes -= 64, d += 64, s += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 48), e);
    }
    // The streamed stores are seen before anything written after the copy, by this thread
    // and by the one that waits for it.
    _mm_sfence();
#endif
    QRCopyMemory(d, s, bytes);
}

// A few threads, started with the first large copy and joined at exit, that take pieces of
// a copy beside its caller. Pieces are claimed one at a time, so a worker that is slow to wake
// leaves its share to the others and the caller never waits on more than the pieces already
// begun. The caller returns only when every piece is written.
class TCopyPool {
public:
    static constexpr unsigned kWorkers = 3;

    TCopyPool() noexcept
    {
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned workers = cores > 1 ? std::min(kWorkers, cores - 1) : 0;
        try {
            fThreads.reserve(workers);
            while (fThreads.size() < workers)
                fThreads.emplace_back([this, index = unsigned(fThreads.size())] { Work(index); });
        } catch (...) {
            // Those that started take part; with none the caller copies alone.
        }
    }
    // The workers end one at a time: a thread's end frees its start record through the
    // memory manager, which serves one thread at a time.
    ~TCopyPool()
    {
        for (std::thread& thread : fThreads) {
            {
                std::lock_guard lock(fMutex);
                ++fEnded;
            }
            fWake.notify_all();
            thread.join();
        }
    }
    TCopyPool(const TCopyPool&) = delete;
    TCopyPool& operator=(const TCopyPool&) = delete;

    // False, having copied nothing, when there are no workers or another copy holds them.
    bool Copy(uint8* d, const uint8* s, size_t bytes) noexcept
    {
        std::unique_lock use(fUse, std::try_to_lock);
        if (!use.owns_lock() || fThreads.empty())
            return false;
        // Pieces start on a 64-byte boundary of the destination, so that only the first one
        // has a head and only the last one a tail.
        const size_t head = (64 - (reinterpret_cast<uintptr_t>(d) & 63)) & 63;
        const TJob job = {d + head, s + head, bytes - head, uint32((bytes - head + kPiece - 1) / kPiece)};
        uint32 generation;
        {
            std::lock_guard lock(fMutex);
            generation = ++fGeneration;
            fJob = job;
            fFinished.store(0, std::memory_order_relaxed);
            fNext.store(uint64(generation) << 32, std::memory_order_relaxed);
        }
        fWake.notify_all();
        QRCopyMemory(d, s, head);
        Run(job, generation);
        // What the workers still copy is a piece each at most: the caller waits for it awake,
        // since once asleep it may wait much longer for a processor to run it again.
        const auto done = [&] { return fFinished.load(std::memory_order_acquire) == job.pieces; };
        const auto until = std::chrono::steady_clock::now() + kAwakeWait;
        while (!done() && std::chrono::steady_clock::now() < until)
            Pause();
        std::unique_lock lock(fMutex);
        fDone.wait(lock, done);
        return true;
    }

private:
    static constexpr size_t kPiece = size_t(256) << 10;
    static constexpr std::chrono::microseconds kAwakeWait{200};

    static void Pause() noexcept
    {
#if defined(__SSE2__)
        _mm_pause();
#endif
    }

    struct TJob {
        uint8* d;
        const uint8* s;
        size_t bytes;
        uint32 pieces;
    };

    // Copies pieces of the job while any is left. The claim carries the job's generation, so
    // a worker that wakes after its job ended claims nothing of the next one.
    void Run(const TJob& job, uint32 generation) noexcept
    {
        uint64 next = fNext.load(std::memory_order_relaxed);
        while (next >> 32 == generation && uint32(next) < job.pieces) {
            if (!fNext.compare_exchange_weak(next, next + 1, std::memory_order_relaxed))
                continue;
            const size_t at = size_t(uint32(next)) * kPiece;
            StreamBlock(job.d + at, job.s + at, std::min(kPiece, job.bytes - at));
            if (fFinished.fetch_add(1, std::memory_order_release) + 1 == job.pieces) {
                std::lock_guard lock(fMutex);
                fDone.notify_all();
            }
            next = fNext.load(std::memory_order_relaxed);
        }
    }

    void Work(unsigned index) noexcept
    {
        uint32 seen = 0;
        for (;;) {
            TJob job;
            {
                std::unique_lock lock(fMutex);
                fWake.wait(lock, [&] { return fEnded > index || fGeneration != seen; });
                if (fEnded > index)
                    return;
                seen = fGeneration;
                job = fJob;
            }
            Run(job, seen);
        }
    }

    std::mutex fUse;  // one split copy at a time
    std::mutex fMutex;
    std::condition_variable fWake;
    std::condition_variable fDone;
    TJob fJob = {};
    uint32 fGeneration = 0;
    unsigned fEnded = 0;  // workers told to end, in the order they started
    std::atomic<uint64> fNext = 0;  // the job's generation above the next piece's index
    std::atomic<uint32> fFinished = 0;
    std::vector<std::thread> fThreads;
};

} // namespace

void QRStreamMemory(void* destination, const void* source, size_t bytes) noexcept
{
    auto* d = static_cast<uint8*>(destination);
    const auto* s = static_cast<const uint8*>(source);
    if (bytes < kQRStreamCopyThreshold) {
        QRCopyMemory(d, s, bytes);
        return;
    }
    if (bytes >= kQRSplitCopyThreshold) {
        static TCopyPool pool;
        if (pool.Copy(d, s, bytes))
            return;
    }
    StreamBlock(d, s, bytes);
}

void QRCopyMemory32(void* destination, const void* source, size_t words) noexcept
{
    QRCopyMemory(destination, source, words * 4);
}

void QRMoveMemory(void* destination, const void* source, size_t bytes) noexcept
{
    if (bytes && destination != source)
        std::memmove(destination, source, bytes);
}

// The global allocation functions, every variant, through the manager.
void* operator new(size_t size)
{
    return OrThrow(TryNewObject(size, kHeaderAlignment));
}

void* operator new[](size_t size)
{
    return OrThrow(TryNewObject(size, kHeaderAlignment));
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return TryNewObject(size, kHeaderAlignment);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return TryNewObject(size, kHeaderAlignment);
}

void* operator new(size_t size, std::align_val_t alignment)
{
    return OrThrow(TryNewObject(size, size_t(alignment)));
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return OrThrow(TryNewObject(size, size_t(alignment)));
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return TryNewObject(size, size_t(alignment));
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return TryNewObject(size, size_t(alignment));
}

void operator delete(void* block) noexcept { QRMemMgr::Free(block); }
void operator delete[](void* block) noexcept { QRMemMgr::Free(block); }
void operator delete(void* block, size_t) noexcept { QRMemMgr::Free(block); }
void operator delete[](void* block, size_t) noexcept { QRMemMgr::Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { QRMemMgr::Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { QRMemMgr::Free(block); }
void operator delete(void* block, std::align_val_t) noexcept { QRMemMgr::Free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { QRMemMgr::Free(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { QRMemMgr::Free(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { QRMemMgr::Free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { QRMemMgr::Free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { QRMemMgr::Free(block); }
