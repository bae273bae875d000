/*
 * An array's storage handled without knowing the element type: the hooks in fKind construct,
 * relocate and destroy elements, and a missing hook means a plain byte move or no work. Growth
 * runs from GrowBy or OpenSlot through Reserve, which rounds the needed count up to a growth step,
 * to SetCapacity, which swaps in a new block. fFlags packs that step together with the live,
 * fixed-storage, zero-fill and percent-growth bits, so a change to one part must mask the rest.
 */
#include "QRArray.h"

#include "QRException.h"
#include "QRMemMgr.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64 kMaxElements = 0xFFFFFFFFu;

} // namespace

void* TQRArrayBase::Slot(uint32 index) const noexcept
{
    return static_cast<uint8*>(fStorage) + size_t(index) * fKind->size;
}

// Source and destination may overlap, upwards from OpenSlot and downwards from RemoveRange, so a
// relocate hook has to cope with both directions, as memmove does.
void TQRArrayBase::Move(void* to, void* from, uint32 n) noexcept
{
    if (fKind->relocate)
        fKind->relocate(to, from, n);
    else if (n > 0)
        std::memmove(to, from, size_t(n) * fKind->size);
}

void TQRArrayBase::Construct(uint32 from, uint32 to)
{
    if (fKind->construct && to > from)
        fKind->construct(Slot(from), to - from);
}

void TQRArrayBase::Destroy(uint32 from, uint32 to) noexcept
{
    if (fKind->destroy && to > from)
        fKind->destroy(Slot(from), to - from);
}

void TQRArrayBase::Reset() noexcept
{
    Free();
    fCount = 0;
    fCapacity = 0;
    fFlags = 0;
    fStorage = nullptr;
}

bool TQRArrayBase::Init(uint32 count, uint32 capacity, uint32 step, bool zeroFill)
{
    if (capacity < count) {
        Reset();
        return false;
    }
    // Allocated before anything changes, so that exhaustion leaves the array as it was.
    void* storage = QRMemMgr::Allocate(size_t(capacity) * fKind->size);
    if (zeroFill && storage)
        std::memset(storage, 0, size_t(capacity) * fKind->size);
    Reset();
    fStorage = storage;
    fCapacity = capacity;
    // The step is clamped to its mask so that a large value cannot spill into the flag bits beside
    // it.
    fFlags = std::min(step, kStepMask) | kLive | (zeroFill ? kZeroFill : 0);
    return SetCount(count);
}

void TQRArrayBase::InitFixedStorage(void* storage, uint32 capacity) noexcept
{
    Reset();
    fStorage = storage;
    fCapacity = capacity;
    fFlags = kFixedStorage | kLive;
}

bool TQRArrayBase::SetCapacity(uint32 n)
{
    if (n == fCapacity)
        return true;
    if (fFlags & kFixedStorage)
        return false;
    void* storage = QRMemMgr::Allocate(size_t(n) * fKind->size);
    // When shrinking, the surplus elements are destroyed in the old block, since only the
    // survivors are moved.
    if (n < fCount) {
        Destroy(n, fCount);
        fCount = n;
    }
    Move(storage, fStorage, fCount);
    if ((fFlags & kZeroFill) && n > fCount)
        std::memset(static_cast<uint8*>(storage) + size_t(fCount) * fKind->size, 0,
                    size_t(n - fCount) * fKind->size);
    QRMemMgr::Free(fStorage);
    fStorage = storage;
    fCapacity = n;
    // Storage the array owns makes it live, so that its teardown frees it.
    if (storage)
        fFlags |= kLive;
    return true;
}

bool TQRArrayBase::SetCount(uint32 n)
{
    if (n < fCount) {
        Destroy(n, fCount);
        fCount = n;
        return true;
    }
    if (n > fCapacity && !SetCapacity(n))
        return false;
    // fCount changes only after the hook returns, so a construct hook that throws leaves the new
    // slots uncounted.
    Construct(fCount, n);
    fCount = n;
    return true;
}

bool TQRArrayBase::Reserve(uint64 count)
{
    if (count <= fCapacity)
        return true;
    uint64 step = GrowthAmount();
    if (step == 0)
        return false;
    if (fFlags & kFixedStorage)
        return false;
    // Rounds up to a whole number of steps in 64 bits: a count of 13 with step 8 gives 20 / 8 * 8
    // = 16.
    uint64 capacity = (count + step - 1) / step * step;
    if (capacity > kMaxElements)
        QRThrow(kQRErrNoMemory);
    return SetCapacity(uint32(capacity));
}

bool TQRArrayBase::GrowBy(uint32 k)
{
    if (!Reserve(uint64(fCount) + k))
        return false;
    Construct(fCount, fCount + k);
    fCount += k;
    return true;
}

void* TQRArrayBase::OpenSlot(uint32 index)
{
    // The opened slot itself is left unconstructed for the caller to fill. Opening index 7 of a
    // 3-element array makes the count 8 and constructs slots 3 to 6 only.
    uint64 count = index < fCount ? uint64(fCount) + 1 : uint64(index) + 1;
    if (!Reserve(count))
        return nullptr;
    if (index < fCount)
        Move(Slot(index + 1), Slot(index), fCount - index);
    else
        Construct(fCount, index);
    fCount = uint32(count);
    return Slot(index);
}

void TQRArrayBase::RemoveRange(uint32 index, uint32 k) noexcept
{
    if (k == 0 || index >= fCount)
        return;
    // Clamped by subtraction, so index + k cannot wrap: with 10 elements, removing 5 from index 7
    // removes 3.
    k = std::min(k, fCount - index);
    Destroy(index, index + k);
    Move(Slot(index), Slot(index + k), fCount - index - k);
    fCount -= k;
    if (fFlags & kZeroFill)
        std::memset(Slot(fCount), 0, size_t(k) * fKind->size);
}

void TQRArrayBase::SetGrowth(uint32 step) noexcept
{
    fFlags = (fFlags & ~(kStepMask | kPercentGrowth)) | std::min(step, kStepMask);
}

// In this mode the step bits hold a ceiling for GrowthAmount, not the step itself.
void TQRArrayBase::SetGrowByPercent() noexcept
{
    // At least one element per step, however large the element.
    uint32 bound = std::max(kPercentGrowthBytes / fKind->size, 1u);
    fFlags = (fFlags & ~kStepMask) | kPercentGrowth | bound;
}

void TQRArrayBase::SetZeroFill(bool on) noexcept
{
    fFlags = on ? fFlags | kZeroFill : fFlags & ~kZeroFill;
}

uint32 TQRArrayBase::GrowthAmount() const noexcept
{
    uint32 step = fFlags & kStepMask;
    if (!(fFlags & kPercentGrowth))
        return step;
    // About a fifth of the count plus one: an empty array grows by 1, one of 100 by 21, unless the
    // ceiling is lower.
    return std::min(1 + fCount / 5, step);
}

void TQRArrayBase::Clear() noexcept
{
    Destroy(0, fCount);
    fCount = 0;
    // Fixed storage is not the array's to free; it stays attached with its capacity, ready to be
    // refilled.
    if (fFlags & kFixedStorage)
        return;
    QRMemMgr::Free(fStorage);
    fStorage = nullptr;
    fCapacity = 0;
}

void TQRArrayBase::Free() noexcept
{
    if (!(fFlags & kLive))
        return;
    Clear();
    fFlags &= ~kLive;
}
