// The growable array of the whole system, its typed instances and its iterator.
//
// An array is a small header over one QRMemMgr block. Element types that are plain bytes are
// moved and copied as bytes and never constructed; any other element type is constructed,
// moved (by move construction) and destroyed in place, each element exactly once.
//
// Exhaustion arrives as TQRException 0x80010002 and leaves the array as it was; a false answer
// is always the array's own refusal (fixed storage, a capacity below the count, step 0).
#pragma once

#include "QRCountedPtr.h"
#include "QRTypes.h"

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// What an array needs to know of its element type. A null operation means that the bytes
// suffice: nothing to construct, nothing to destroy, moves by memmove.
struct TQRArrayElementKind {
    uint32 size;
    // Value-initialises n elements; when one constructor throws, none is left constructed.
    void (*construct)(void* at, uint32 n);
    // Destroys n elements, the last first.
    void (*destroy)(void* at, uint32 n) noexcept;
    // Moves n elements to raw slots, leaving the sources raw; the ranges may overlap.
    void (*relocate)(void* to, void* from, uint32 n) noexcept;
};

namespace QRArrayElement {

template <class T>
void Construct(void* at, uint32 n)
{
    std::uninitialized_value_construct_n(static_cast<T*>(at), n);
}

template <class T>
void Destroy(void* at, uint32 n) noexcept
{
    T* elements = static_cast<T*>(at);
    while (n > 0)
        elements[--n].~T();
}

template <class T>
void Relocate(void* to, void* from, uint32 n) noexcept
{
    T* target = static_cast<T*>(to);
    T* source = static_cast<T*>(from);
    auto move = [&](uint32 i) {
        ::new (static_cast<void*>(target + i)) T(std::move(source[i]));
        source[i].~T();
    };
    // Walk away from the overlap so that no source is overwritten before it is moved.
    if (target < source) {
        for (uint32 i = 0; i < n; ++i)
            move(i);
    } else {
        for (uint32 i = n; i > 0; --i)
            move(i - 1);
    }
}

template <class T>
inline constexpr TQRArrayElementKind kKind = {
    uint32(sizeof(T)),
    std::is_trivially_default_constructible_v<T> ? nullptr : &Construct<T>,
    std::is_trivially_destructible_v<T> ? nullptr : &Destroy<T>,
    std::is_trivially_copyable_v<T> ? nullptr : &Relocate<T>,
};

} // namespace QRArrayElement

// The header {count, capacity, flags, storage} and every algorithm, for any element type.
class TQRArrayBase {
public:
    // Flags word.
    static constexpr uint32 kStepMask = 0x07FFFFFF;       // the step, or with percent growth its bound
    static constexpr uint32 kFixedStorage = 0x08000000;   // the storage is not the array's
    static constexpr uint32 kZeroFill = 0x10000000;       // slots new storage adds read 0
    static constexpr uint32 kLive = 0x20000000;           // set while the array owns or runs over storage
    static constexpr uint32 kPercentGrowth = 0x80000000;  // grow by a fifth of the count
    // One percent-growth step never adds more storage than this.
    static constexpr uint32 kPercentGrowthBytes = 131072;

    TQRArrayBase(const TQRArrayBase&) = delete;
    TQRArrayBase& operator=(const TQRArrayBase&) = delete;

    uint32 GetCount() const noexcept { return fCount; }
    uint32 GetCapacity() const noexcept { return fCapacity; }
    uint32 GetFlags() const noexcept { return fFlags; }
    bool IsLive() const noexcept { return (fFlags & kLive) != 0; }

    // Empties the array, then allocates the capacity (zeroed with zero-fill) and sets the
    // count as SetCount does. A capacity below the count leaves the array empty and not live.
    bool Init(uint32 count, uint32 capacity, uint32 step, bool zeroFill);
    // Exactly n slots; elements from n up are destroyed. Refused with fixed storage.
    bool SetCapacity(uint32 n);
    // Elements from n up are destroyed, new ones value-initialised (plain ones keep whatever
    // their slots held); the capacity grows to exactly n when needed.
    bool SetCount(uint32 n);
    // Adds k elements at the end, the capacity growing by whole steps.
    bool GrowBy(uint32 k);
    bool InsertSpace(uint32 k) { return GrowBy(k); }
    // Removes up to k elements from the index; the storage keeps its size.
    void RemoveRange(uint32 index, uint32 k) noexcept;

    // A fixed step; percent growth off.
    void SetGrowth(uint32 step) noexcept;
    // A fifth of the count, bounded to kPercentGrowthBytes of elements.
    void SetGrowByPercent() noexcept;
    void SetZeroFill(bool on) noexcept;
    // The step the next growth would take.
    uint32 GrowthAmount() const noexcept;

    // Destroys the elements and, unless the storage is fixed, frees it.
    void Clear() noexcept;
    // Clear, once: the array is then no longer live and a further Free does nothing.
    void Free() noexcept;

protected:
    explicit TQRArrayBase(const TQRArrayElementKind& kind) noexcept : fKind(&kind) {}
    ~TQRArrayBase() { Free(); }

    void InitFixedStorage(void* storage, uint32 capacity) noexcept;
    void* GetStorageBytes() const noexcept { return fStorage; }
    // Makes room for one element at the index and answers its raw slot, already counted, or
    // null when the array refuses to grow. Up to the count the elements from the index move
    // up; beyond it the slots in between are constructed. The caller constructs the element
    // in the slot at once, without throwing.
    void* OpenSlot(uint32 index);

private:
    void* Slot(uint32 index) const noexcept;
    bool Reserve(uint64 count);
    void Move(void* to, void* from, uint32 n) noexcept;
    void Construct(uint32 from, uint32 to);
    void Destroy(uint32 from, uint32 to) noexcept;
    void Reset() noexcept;

    uint32 fCount = 0;
    uint32 fCapacity = 0;
    uint32 fFlags = 0;
    void* fStorage = nullptr;
    const TQRArrayElementKind* fKind;
};

template <class T>
class TQRArrayIterator;

template <class T>
class TQRArray : public TQRArrayBase {
    static_assert(std::is_default_constructible_v<T>, "elements are value-initialised");
    static_assert(std::is_nothrow_move_constructible_v<T>, "elements move without throwing");
    static_assert(alignof(T) <= 16, "QRMemMgr blocks are 16-byte aligned");

public:
    TQRArray() noexcept : TQRArrayBase(QRArrayElement::kKind<T>) {}

    // Runs over storage the array does not own: it never grows past the capacity, and its
    // teardown only empties the count.
    void InitFixed(T* storage, uint32 capacity) noexcept { InitFixedStorage(storage, capacity); }

    // Element access is direct and unchecked, as with any C array.
    T* GetStorage() noexcept { return static_cast<T*>(GetStorageBytes()); }
    const T* GetStorage() const noexcept { return static_cast<const T*>(GetStorageBytes()); }
    T& operator[](uint32 index) noexcept { return GetStorage()[index]; }
    const T& operator[](uint32 index) const noexcept { return GetStorage()[index]; }

    // Assigns to an element in use; false past the count.
    template <class U>
    bool SetAt(uint32 index, U&& value)
    {
        if (index >= GetCount())
            return false;
        (*this)[index] = std::forward<U>(value);
        return true;
    }

    // Up to the count the elements from the index move up; beyond it the count becomes
    // index + 1 and the slots in between are value-initialised.
    template <class U>
    bool InsertAt(uint32 index, U&& value)
    {
        // Made first: the value may be an element of this array, which growing would move.
        T element(std::forward<U>(value));
        void* slot = OpenSlot(index);
        if (!slot)
            return false;
        ::new (slot) T(std::move(element));
        return true;
    }

    template <class U>
    bool Append(U&& value)
    {
        return InsertAt(GetCount(), std::forward<U>(value));
    }

    // Makes this array a copy of the other: it takes percent growth from it, drops its own
    // elements beyond the other's count and grows to exactly that count when needed.
    bool Assign(const TQRArray& other)
    {
        if (&other == this)
            return true;
        if (other.GetFlags() & kPercentGrowth)
            SetGrowByPercent();
        if (!SetCount(other.GetCount()))
            return false;
        for (uint32 i = 0; i < GetCount(); ++i)
            (*this)[i] = other[i];
        return true;
    }

    TQRArrayIterator<T> Begin() noexcept { return TQRArrayIterator<T>(*this, 0); }
};

// Holds a reference to each element: storing adds one to the new object and releases the old,
// removing releases, new slots are null.
template <class T>
class TQRPtrArray : public TQRArray<TQRCountedPtr<T>> {
public:
    // Releases every element and gives up the storage; the array is no longer live.
    void ReleaseAll() noexcept { this->Free(); }
};

struct TQRWordPair {
    int32 first = 0;
    int32 second = 0;
};

// Pairs of words; new elements read 0.
class TQRPairArray : public TQRArray<TQRWordPair> {
public:
    using TQRArray::SetAt;
    bool SetAt(uint32 index, int32 first, int32 second) { return SetAt(index, TQRWordPair{first, second}); }
};

// A position in an array: an element index, or kEnd past the last element.
template <class T>
class TQRArrayIterator {
public:
    static constexpr int32 kEnd = -3;

    TQRArrayIterator(TQRArray<T>& array, int32 index) noexcept { Start(array, index); }

    // An index outside the elements in use gives the end.
    void Start(TQRArray<T>& array, int32 index) noexcept
    {
        fArray = &array;
        fIndex = InRange(index) ? index : kEnd;
    }
    void Init(TQRArray<T>& array, int32 index) noexcept { Start(array, index); }

    // Past the last element comes the end, which stays there.
    void Next() noexcept { fIndex = (fIndex != kEnd && InRange(fIndex + 1)) ? fIndex + 1 : kEnd; }
    // From the end back to the last element; before the first comes the end.
    void Previous() noexcept
    {
        int32 index = fIndex == kEnd ? int32(fArray->GetCount()) - 1 : fIndex - 1;
        fIndex = InRange(index) ? index : kEnd;
    }

    // Positions in an empty array are all equal; positions in different arrays never are.
    bool Equals(const TQRArrayIterator& other) const noexcept
    {
        if (fArray != other.fArray)
            return false;
        return fArray->GetCount() == 0 || fIndex == other.fIndex;
    }
    void Assign(const TQRArrayIterator& other) noexcept { *this = other; }

    int32 GetIndex() const noexcept { return fIndex; }
    bool AtEnd() const noexcept { return fIndex == kEnd; }
    // The current element, null at the end.
    T* Current() const noexcept { return AtEnd() ? nullptr : &(*fArray)[uint32(fIndex)]; }

private:
    bool InRange(int32 index) const noexcept { return index >= 0 && uint32(index) < fArray->GetCount(); }

    TQRArray<T>* fArray;
    int32 fIndex;
};
