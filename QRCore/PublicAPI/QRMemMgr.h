// The one allocator of the system, and the memory fill and copy routines.
//
// Blocks come from the system allocator behind a 16-byte header, so every block is 16-byte
// aligned and one Free serves every kind. The global operator new and delete go through it.
// With QR_MEMMGR_DIRECT (sanitizer builds) calls go straight to malloc: no header, no fill
// patterns, no repeated-free check; failures still set the last error and throw.
#pragma once

#include "QRTypes.h"

#include <cstdlib>

namespace QRMemMgr {

// New blocks from New are filled with this; quarantined freed blocks with the other.
constexpr uint32 kNewPattern = 0xAC1DCAFE;
constexpr uint32 kFreedPattern = 0xDECEA5ED;

#if defined(QR_MEMMGR_DIRECT)
constexpr bool kDirect = true;
#else
constexpr bool kDirect = false;
#endif

// 0 bytes answers null and leaves the last error alone. A failure sets the last error to
// 0x80010002 and throws TQRException 0x80010002 (no path, line 0); it never answers null.
inline void* Allocate(size_t size);
// Allocate, with the whole requested size filled with kNewPattern.
void* New(size_t size);
// count * size bytes, all zero; a product that overflows fails like any allocation.
void* AllocateCleared(size_t count, size_t size);
// Keeps min(old size, size) bytes. Size 0 frees and answers null; a null block allocates.
// On failure the block is left as it was. A block that is not live throws 0x80010002.
void* Reallocate(void* block, size_t size);

// Null does nothing. A block already freed that still sits in the quarantine sets the last
// error to 0x80010009; a pointer that is not a live block sets 0x80010002; neither frees.
inline void Free(void* block) noexcept;
inline void Delete(void* block) noexcept { Free(block); }

int32 GetLastError() noexcept;
// How many allocations have failed so far: what was worked out while one failed (and went
// without) need not be kept.
uint32 GetFailureCount() noexcept;

// For an owner that keeps blocks it frees, to hand them out again itself. Keep marks a live
// block as freed, so that a repeated Free of it is reported (0x80010009) and frees nothing,
// and answers true; a block that is not live, or any block with QR_MEMMGR_DIRECT, answers
// false and is left alone: the owner frees it. TakeBack makes a kept block live again.
inline bool Keep(void* block) noexcept;
inline void TakeBack(void* block) noexcept;

// The quarantine keeps the most recently freed blocks of 4096 bytes or less, filled with
// kFreedPattern, so that a repeated Free of one of them is reliably recognised. Its size is a
// count of blocks, 0 switching it off; the oldest block leaves first.
constexpr size_t kQuarantineLimit = 4096;
constexpr uint32 kMaxQuarantineBlocks = 1024;
constexpr uint32 kDefaultQuarantineBlocks = 64;
void SetQuarantineSize(uint32 blocks) noexcept;
uint32 GetQuarantineSize() noexcept;

// No low-memory reserve or callback exists; these keep the calls of higher layers meaningful.
void AllocateReserve() noexcept;
void HoldOffLowMemoryCallback() noexcept;
void ResumeLowMemoryCallback() noexcept;
bool IsLowMemoryCallbackHeldOff() noexcept;

// Test hook: the nth allocation from now fails (1 the next one; 0 switches it off), or with
// every set, that one and all after it.
void FailAllocation(uint32 nth, bool every = false) noexcept;
// Whether the hook has made an allocation fail since FailAllocation was last called, so that
// a sweep over every allocation of an operation knows when it has passed the last one.
bool AllocationFailed() noexcept;

// The common paths of Allocate and Free are inline: beside malloc the manager must cost next
// to nothing. Everything else lives in the manager's source.
namespace Internal {

struct alignas(16) THeader {
    uint32 tag;
    uint32 kind;
    uint64 size;
};

// Wide magic values, so that a header that the system allocator overwrote after a free is
// never taken for a live block.
constexpr uint32 kTagLive = 0xA11CB10Cu;
constexpr uint32 kTagFreed = 0xF4EEB10Cu;
constexpr uint32 kKindPlain = 0x51526D70u;  // a malloc block with the header at its start

extern uint32 gFailCountdown;
extern uint32 gQuarantineSize;

inline void* StartPlainBlock(void* systemBlock, size_t size) noexcept
{
    auto* header = static_cast<THeader*>(systemBlock);
    *header = {kTagLive, kKindPlain, size};
    return header + 1;
}

void* AllocateChecked(size_t size);
void FreeChecked(void* block) noexcept;

} // namespace Internal

inline void* Allocate(size_t size)
{
    // size - 1 wraps for 0, so one comparison refuses both 0 and sizes near the limit.
    if (!kDirect && size - 1 < SIZE_MAX / 2 && Internal::gFailCountdown == 0) {
        if (void* systemBlock = std::malloc(size + sizeof(Internal::THeader)))
            return Internal::StartPlainBlock(systemBlock, size);
    }
    return Internal::AllocateChecked(size);
}

inline void Free(void* block) noexcept
{
    if (!kDirect && block) {
        Internal::THeader* header = static_cast<Internal::THeader*>(block) - 1;
        if (header->tag == Internal::kTagLive && header->kind == Internal::kKindPlain &&
            (header->size > kQuarantineLimit || Internal::gQuarantineSize == 0)) {
            header->tag = 0;
            std::free(header);
            return;
        }
    }
    Internal::FreeChecked(block);
}

inline bool Keep(void* block) noexcept
{
    if (kDirect)
        return false;
    Internal::THeader* header = static_cast<Internal::THeader*>(block) - 1;
    if (header->tag != Internal::kTagLive || header->kind != Internal::kKindPlain)
        return false;
    header->tag = Internal::kTagFreed;
    return true;
}

inline void TakeBack(void* block) noexcept
{
    if (!kDirect)
        (static_cast<Internal::THeader*>(block) - 1)->tag = Internal::kTagLive;
}

} // namespace QRMemMgr

// Always false: hot loops are plain C++ that the compiler vectorises.
inline constexpr bool QRCpuHasMMX = false;

// Destination first; counts are of the element named.
// Whole 32-bit words get the value, the last 1 to 3 bytes its low byte.
void QRFillMemory(uint32 value, void* destination, size_t bytes) noexcept;
// Exact repetitions of the value's little-endian bytes, at any alignment.
void QRFillMemory32(uint32 value, void* destination, size_t words) noexcept;
void QRFillMemory16(uint16 value, void* destination, size_t count) noexcept;
void QRFillMemory8(uint8 value, void* destination, size_t bytes) noexcept;
// Forward copy of ranges that do not overlap.
void QRCopyMemory(void* destination, const void* source, size_t bytes) noexcept;
void QRCopyMemory32(void* destination, const void* source, size_t words) noexcept;
// QRCopyMemory for a large block that is not read again soon: from this size on the stores go
// past the cache, so that the copy neither waits to read the destination in nor pushes out
// what the program draws with. From the second size on, a few worker threads copy pieces of it
// beside the caller; it returns when all of it is written.
inline constexpr size_t kQRStreamCopyThreshold = size_t(1) << 20;
inline constexpr size_t kQRSplitCopyThreshold = size_t(2) << 20;
void QRStreamMemory(void* destination, const void* source, size_t bytes) noexcept;
// Correct for overlapping ranges.
void QRMoveMemory(void* destination, const void* source, size_t bytes) noexcept;
