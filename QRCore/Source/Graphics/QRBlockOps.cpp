/*
 * Provides heap blocks that remember their own byte size, signed-count wrappers for filling and
 * moving memory, and an in-place sort for elements of a size known only at run time. A sized block
 * is passed around as a pointer just past its header, so resizing, freeing and size queries all
 * step back from that pointer and work only on blocks allocated here. The sort treats elements as
 * raw bytes and learns their order solely from the caller's callback.
 */
#include "QRBlockOps.h"

#include "QRException.h"
#include "QRMemMgr.h"

#include <cstring>

namespace {

// The size sits in the last word of a 16-byte header so that blocks keep the allocator's
// alignment.
constexpr size_t kSizedHeader = 16;

int32& SizeWord(void* block) { return *reinterpret_cast<int32*>(static_cast<uint8*>(block) - sizeof(int32)); }

void* RawBlock(void* block) { return static_cast<uint8*>(block) - kSizedHeader; }

void SwapElements(uint8* a, uint8* b, int32 size)
{
    uint8 scratch[64];
    // Works in chunks of up to 64 bytes, so a 150-byte element takes passes of 64, 64 and 22.
    while (size > 0) {
        const int32 n = size < int32(sizeof(scratch)) ? size : int32(sizeof(scratch));
        std::memcpy(scratch, a, size_t(n));
        std::memcpy(a, b, size_t(n));
        std::memcpy(b, scratch, size_t(n));
        a += n;
        b += n;
        size -= n;
    }
}

} // namespace

void* QRAllocSized(int32 n) noexcept
{
    if (n < 0)
        return nullptr;
    try {
        auto* raw = static_cast<uint8*>(QRMemMgr::Allocate(kSizedHeader + size_t(n)));
        void* block = raw + kSizedHeader;
        SizeWord(block) = n;
        return block;
    } catch (const TQRException&) {
        // The function is noexcept, so an allocation failure has to become null here; an escaping
        // exception would end the program.
        return nullptr;
    }
}

void* QRReallocSized(void* block, int32 n) noexcept
{
    if (!block)
        return QRAllocSized(n);
    void* fresh = QRAllocSized(n);
    // On failure the old block is neither freed nor changed, so the caller still owns it.
    if (!fresh)
        return nullptr;
    const int32 old = SizeWord(block);
    std::memcpy(fresh, block, size_t(old < n ? old : n));
    QRFreeSized(block);
    return fresh;
}

void QRFreeSized(void* block) noexcept
{
    if (block)
        QRMemMgr::Free(RawBlock(block));
}

int32 QRSizedBlockSize(const void* block) noexcept
{
    return block ? SizeWord(const_cast<void*>(block)) : 0;
}

void QRFillBytes(void* p, int32 count, uint8 byte) noexcept
{
    // The test must precede the cast: a count of -1 would turn into a huge size_t.
    if (count > 0)
        QRFillMemory8(byte, p, size_t(count));
}

void QRMoveBytes(void* destination, const void* source, int32 count) noexcept
{
    if (count > 0)
        QRMoveMemory(destination, source, size_t(count));
}

// Not stable: equal elements may change their relative order. The callback must order elements
// consistently, because the partition scans have no index checks.
void QRSort(void* base, int32 count, int32 elementSize, TQRSortGreater isGreater)
{
    if (count < 2 || elementSize <= 0)
        return;
    auto* bytes = static_cast<uint8*>(base);
    const auto at = [&](int32 i) { return bytes + size_t(i) * size_t(elementSize); };
    const auto swap = [&](int32 i, int32 j) {
        if (i != j)
            SwapElements(at(i), at(j), elementSize);
    };

    // Pending ranges, inclusive; the smaller side is always taken first, so the stack never
    // holds more than log2(count) entries.
    struct TRange {
        int32 lo;
        int32 hi;
    };
    TRange pending[64];
    int32 depth = 0;
    int32 lo = 0;
    int32 hi = count - 1;
    for (;;) {
        while (hi - lo + 1 > 10) {
            const int32 mid = lo + (hi - lo) / 2;
            if (isGreater(at(lo), at(mid)))
                swap(lo, mid);
            if (isGreater(at(mid), at(hi)))
                swap(mid, hi);
            if (isGreater(at(lo), at(mid)))
                swap(lo, mid);
            // The median waits at hi - 1; the ends bound both scans.
            swap(mid, hi - 1);
            const uint8* pivot = at(hi - 1);
            int32 i = lo;
            int32 j = hi - 1;
            for (;;) {
                // Both scans stop on elements equal to the pivot, which keeps splits balanced when
                // there are many duplicates.
                while (isGreater(pivot, at(++i))) {
                }
                while (isGreater(at(--j), pivot)) {
                }
                if (i >= j)
                    break;
                swap(i, j);
            }
            // Puts the pivot in its final slot, so neither remaining range includes i.
            swap(i, hi - 1);
            if (i - lo < hi - i) {
                pending[depth++] = {i + 1, hi};
                hi = i - 1;
            } else {
                pending[depth++] = {lo, i - 1};
                lo = i + 1;
            }
        }
        if (depth == 0)
            break;
        --depth;
        lo = pending[depth].lo;
        hi = pending[depth].hi;
    }
    // Ranges of 10 or fewer were left unsorted, but their elements are already within the right
    // range, so each moves at most 9 places here.
    for (int32 k = 1; k < count; ++k)
        for (int32 m = k; m > 0 && isGreater(at(m - 1), at(m)); --m)
            swap(m - 1, m);
}
