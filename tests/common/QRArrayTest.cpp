/*
 * Exercises the dynamic array through its public calls and compares count, capacity, storage
 * pointer and contents after each stage. Plain int32 arrays cover growth, refusal and zero-fill,
 * while a self-registering record type covers construction and destruction of typed elements. Two
 * pieces of state outlive a single array: the set of live records, which must be empty again once
 * the arrays are gone, and the allocation failure switch in QRMemMgr, which has to be set back to
 * 0 before an array is used normally again. The last test walks arrays with the iterator,
 * including positions outside the array.
 */
#include "QRArray.h"
#include "QRException.h"
#include "QRMemMgr.h"
#include "QROwnedPtr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace {

// Copies just the counted elements, not the spare capacity. An array without storage gives an
// empty vector, since its null pointer is advanced by a count of 0.
template <class T>
std::vector<T> Contents(const TQRArray<T>& array)
{
    return std::vector<T>(array.GetStorage(), array.GetStorage() + array.GetCount());
}

// Init with count 0 drops what the array held, so this also works on a used array. The step of 1
// lets each Append find room. A failed ASSERT here leaves only this helper, and the calling test
// runs on.
void Fill(TQRArray<int32>& array, std::initializer_list<int32> values)
{
    ASSERT_TRUE(array.Init(0, 0, 1, false));
    for (int32 value : values)
        ASSERT_TRUE(array.Append(value));
}

} // namespace

TEST(QRArray, GrowthSteps)
{
    struct Case {
        const char* name;
        uint32 count;
        bool percent;
        uint32 step;
        uint32 growBy;
        bool accepted;
        uint32 capacity;
    };
    // Capacity is the needed count rounded up to whole steps. The percent rows fit a step of one
    // fifth of the count plus one: a count of 10 gives 3, and the 11 needed become 12. With a
    // fixed step of 8, 7 + 2 = 9 becomes 16, while 8 + 8 = 16 is already whole and stays.
    const Case cases[] = {
        {"percent from empty", 0, true, 1, 1, true, 1},
        {"percent from 10 steps 3", 10, true, 1, 1, true, 12},
        // 200001 rounded up to whole steps of 0x8000; an unbounded step of 40001 would give 200005.
        {"percent bound at 200000", 200000, true, 1, 1, true, 7 * 0x8000},
        {"fixed step rounds up", 7, false, 8, 2, true, 16},
        {"fixed step exact multiple", 8, false, 8, 8, true, 16},
        {"room left needs no step", 4, false, 0, 0, true, 4},
        {"step 0 refuses", 4, false, 0, 1, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQRArray<int32> array;
        // Count and capacity start equal, so growing by even one element has to go through the
        // step calculation.
        ASSERT_TRUE(array.Init(c.count, c.count, c.step, true));
        if (c.percent)
            array.SetGrowByPercent();
        EXPECT_EQ(array.GrowBy(c.growBy), c.accepted);
        EXPECT_EQ(array.GetCapacity(), c.capacity);
        // A refused growth must leave the count as it was, not only return false.
        EXPECT_EQ(array.GetCount(), c.accepted ? c.count + c.growBy : c.count);
    }
}

TEST(QRArray, PercentBoundIsByteBudgetOverElementSize)
{
    struct TLarge {
        uint8 bytes[200000];
    };
    // The flag word holds the step in its low mask next to the percent flag. In percent mode those
    // step bits carry the upper bound of the step, which is what this returns.
    auto bound = [](TQRArrayBase& array) {
        array.SetGrowByPercent();
        return array.GetFlags() & TQRArrayBase::kStepMask;
    };
    TQRArray<uint8> bytes;
    TQRArray<int32> words;
    TQRArray<void*> pointers;
    TQRArray<TLarge> large;
    // The budget is 131072 bytes: 131072 / 1, / 4 = 0x8000 and / 8 = 16384, the last one assuming
    // 8-byte pointers. A TLarge of 200000 bytes exceeds the budget, so the quotient of 0 is raised
    // to 1; otherwise such an array could not grow.
    EXPECT_EQ(bound(bytes), 131072u);
    EXPECT_EQ(bound(words), 0x8000u);
    EXPECT_EQ(bound(pointers), 16384u);
    EXPECT_EQ(bound(large), 1u);

    // A fifth of 200000 is far above the bound, so GrowthAmount reports the bound itself. Setting
    // a fixed step afterwards replaces the bound and also switches percent mode off.
    ASSERT_TRUE(pointers.SetCount(200000));
    EXPECT_EQ(pointers.GrowthAmount(), 16384u);
    pointers.SetGrowth(5);
    EXPECT_EQ(pointers.GrowthAmount(), 5u);
    EXPECT_FALSE(pointers.GetFlags() & TQRArrayBase::kPercentGrowth);
}

TEST(QRArray, InitRefusesCapacityBelowCount)
{
    TQRArray<int32> array;
    Fill(array, {1, 2, 3});
    // The arguments are count 5 and capacity 3. This refusal comes after the old contents are
    // given up, unlike an Init that runs out of memory, which keeps them.
    EXPECT_FALSE(array.Init(5, 3, 1, false));
    EXPECT_FALSE(array.IsLive());
    EXPECT_EQ(array.GetCount(), 0u);
    EXPECT_EQ(array.GetCapacity(), 0u);
    EXPECT_EQ(array.GetStorage(), nullptr);
}

TEST(QRArray, SetCapacityCutsTheCountAndZeroFreesTheStorage)
{
    TQRArray<int32> array;
    Fill(array, {1, 2, 3, 4, 5});
    // Lowering the capacity below the count drops elements from the end, here 4 and 5.
    ASSERT_TRUE(array.SetCapacity(3));
    EXPECT_EQ(Contents(array), (std::vector<int32>{1, 2, 3}));
    EXPECT_EQ(array.GetCapacity(), 3u);
    ASSERT_TRUE(array.SetCapacity(0));
    EXPECT_EQ(array.GetCount(), 0u);
    EXPECT_EQ(array.GetStorage(), nullptr);
}

TEST(QRArray, SetCountGrowsToExactlyTheCount)
{
    TQRArray<int32> array;
    ASSERT_TRUE(array.Init(0, 0, 8, false));
    // SetCount ignores the growth step: with a step of 8 the capacity becomes 5, whereas GrowBy
    // would have rounded it up to 8.
    ASSERT_TRUE(array.SetCount(5));
    EXPECT_EQ(array.GetCapacity(), 5u);
}

TEST(QRArray, PlainSlotsKeepTheirBytesAndZeroFillClearsNewOnes)
{
    TQRArray<int32> plain;
    Fill(plain, {1, 2, 3, 4});
    // Lowering the count keeps the storage, so without zero-fill the old 3 and 4 show up again
    // when the count goes back to 4. Code that raises a count must not expect zeros from such an
    // array.
    ASSERT_TRUE(plain.SetCount(2));
    ASSERT_TRUE(plain.SetCount(4));
    EXPECT_EQ(Contents(plain), (std::vector<int32>{1, 2, 3, 4}));

    TQRArray<int32> zeroed;
    ASSERT_TRUE(zeroed.Init(4, 4, 1, true));
    for (uint32 i = 0; i < 4; ++i)
        zeroed[i] = int32(i + 1);
    // The slots that held 2, 3 and 4 and the four added by the larger capacity must all read 0,
    // whether they were used before or are new.
    ASSERT_TRUE(zeroed.SetCount(1));
    ASSERT_TRUE(zeroed.SetCapacity(8));
    ASSERT_TRUE(zeroed.SetCount(8));
    EXPECT_EQ(Contents(zeroed), (std::vector<int32>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(QRArray, RemoveRange)
{
    struct Case {
        const char* name;
        uint32 index;
        uint32 k;
        std::vector<int32> left;
    };
    // Starting from 0 to 9, the range is cut at the count: index 8 with k = 3 removes only 8 and
    // 9. An index at or past the count removes nothing, and the largest k empties the array.
    const Case cases[] = {
        {"middle", 2, 3, {0, 1, 5, 6, 7, 8, 9}},
        {"cut to the count", 8, 3, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"at the count", 10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"past the count", 12, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"none", 4, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"all", 0, 0xFFFFFFFF, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQRArray<int32> array;
        ASSERT_TRUE(array.Init(10, 10, 1, true));
        for (uint32 i = 0; i < 10; ++i)
            array[i] = int32(i);
        array.RemoveRange(c.index, c.k);
        EXPECT_EQ(Contents(array), c.left);
        // Removing elements never gives storage back, so the slots behind the new count can still
        // be read below.
        EXPECT_EQ(array.GetCapacity(), 10u);
        // Zero-fill clears the slots given up at the end.
        for (uint32 i = array.GetCount(); i < 10; ++i)
            EXPECT_EQ(array.GetStorage()[i], 0);
    }
}

TEST(QRArray, InsertAtMovesUpOrLeavesHoles)
{
    TQRArray<int32> array;
    ASSERT_TRUE(array.Init(0, 0, 1, true));
    array.SetGrowByPercent();
    // The three inserts give 3, then 1 3, then 1 2 3. After the Append the count is 4, so
    // inserting at 6 extends it to 7 and leaves slots 4 and 5 as zeroed holes.
    EXPECT_TRUE(array.InsertAt(0, 3));
    EXPECT_TRUE(array.InsertAt(0, 1));
    EXPECT_TRUE(array.InsertAt(1, 2));
    EXPECT_TRUE(array.Append(4));
    EXPECT_TRUE(array.InsertAt(6, 7));
    EXPECT_EQ(Contents(array), (std::vector<int32>{1, 2, 3, 4, 0, 0, 7}));
    EXPECT_TRUE(array.SetAt(4, 5));
    // SetAt only overwrites existing elements. Index 7 equals the count, so it is refused rather
    // than treated as an append.
    EXPECT_FALSE(array.SetAt(7, 8));
    EXPECT_EQ(Contents(array), (std::vector<int32>{1, 2, 3, 4, 5, 0, 7}));
}

TEST(QRArray, FixedStorageNeverGrowsAndIsLeftAlone)
{
    int32 buffer[4] = {9, 9, 9, 9};
    {
        TQRArray<int32> array;
        array.InitFixed(buffer, 4);
        EXPECT_TRUE(array.IsLive());
        // Raising the count over a caller's buffer leaves the ints in it untouched, which is why
        // the two middle nines survive to the final check.
        EXPECT_TRUE(array.SetCount(3));
        EXPECT_TRUE(array.SetAt(0, 1));
        EXPECT_TRUE(array.Append(4));
        EXPECT_FALSE(array.Append(5));
        EXPECT_FALSE(array.GrowBy(1));
        EXPECT_FALSE(array.SetCount(5));
        EXPECT_FALSE(array.SetCapacity(8));
        // Zero frees owned storage, but a fixed buffer is not the array's to free, so any capacity
        // other than the present 4 is refused.
        EXPECT_FALSE(array.SetCapacity(0));
        EXPECT_TRUE(array.SetCapacity(4));
        EXPECT_EQ(array.GetStorage(), buffer);

        // Free ends the live state and clears the count but keeps pointing at the buffer.
        // InitFixed then makes the array usable again.
        array.Free();
        EXPECT_FALSE(array.IsLive());
        EXPECT_EQ(array.GetCount(), 0u);
        EXPECT_EQ(array.GetStorage(), buffer);
        array.InitFixed(buffer, 4);
        EXPECT_TRUE(array.SetCount(2));
    }
    // Checked after the array's destructor has run, so teardown must not have written to the
    // buffer either.
    EXPECT_EQ(std::vector<int32>(buffer, buffer + 4), (std::vector<int32>{1, 9, 9, 4}));
}

TEST(QRArray, ExhaustionThrowsAndLeavesTheArrayAsItWas)
{
    // Each operation needs more than three slots, so it cannot succeed without a new allocation.
    const std::pair<const char*, std::function<bool(TQRArray<int32>&)>> operations[] = {
        {"GrowBy", [](TQRArray<int32>& a) { return a.GrowBy(1); }},
        {"SetCount", [](TQRArray<int32>& a) { return a.SetCount(10); }},
        {"SetCapacity", [](TQRArray<int32>& a) { return a.SetCapacity(10); }},
        {"InsertAt", [](TQRArray<int32>& a) { return a.InsertAt(0, 7); }},
        {"Init", [](TQRArray<int32>& a) { return a.Init(0, 10, 1, false); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        TQRArray<int32> array;
        Fill(array, {1, 2, 3});
        // Leaves no spare room; with a free slot, GrowBy(1) and InsertAt would succeed without
        // allocating and never throw.
        ASSERT_TRUE(array.SetCapacity(3));
        const int32* storage = array.GetStorage();
        QRMemMgr::FailAllocation(1);
        try {
            operation(array);
            ADD_FAILURE() << "no exception";
        } catch (const TQRException& e) {
            EXPECT_EQ(e.GetCode(), kQRErrNoMemory);
        }
        // The switch is global state, so it is turned off before the checks and before the next
        // round fills its array.
        QRMemMgr::FailAllocation(0);
        EXPECT_EQ(array.GetStorage(), storage);
        EXPECT_EQ(array.GetCapacity(), 3u);
        EXPECT_EQ(Contents(array), (std::vector<int32>{1, 2, 3}));
        EXPECT_TRUE(array.IsLive());
    }
}

TEST(QRArray, StorageMadeWithoutInitIsFreed)
{
    // Storage makes an array live even when Init was never called, so that teardown frees it
    // (the leak checker of the sanitizer build sees it otherwise).
    TQRArray<int32> array;
    EXPECT_FALSE(array.IsLive());
    ASSERT_TRUE(array.SetCount(3));
    EXPECT_TRUE(array.IsLive());
}

TEST(QRPairArray, NewPairsReadZero)
{
    TQRPairArray pairs;
    ASSERT_TRUE(pairs.Init(2, 2, 1, false));
    EXPECT_TRUE(pairs.SetAt(1, 7, 8));
    EXPECT_EQ(pairs[1].first, 7);
    EXPECT_EQ(pairs[1].second, 8);
    // The capacity still holds the old 7 and 8 at this point. Pairs must come back as zeros
    // although Init was told not to zero-fill, unlike plain int32 slots.
    ASSERT_TRUE(pairs.SetCount(0));
    ASSERT_TRUE(pairs.SetCount(2));
    EXPECT_EQ(pairs[1].first, 0);
    EXPECT_EQ(pairs[1].second, 0);
}

// A record with an owned part that checks that each element is constructed and destroyed
// exactly once, and never moved as bytes: every live element is registered at its address.
namespace {

struct TRecord {
    static std::set<const TRecord*>& Live()
    {
        static std::set<const TRecord*> live;
        return live;
    }
    // Registration is by address, so a record copied as raw bytes sits at an address that was
    // never entered, and its destructor then fails to erase it.
    void Enter() { EXPECT_TRUE(Live().insert(this).second) << "constructed twice"; }

    TRecord() : value(new int32(0)) { Enter(); }
    explicit TRecord(int32 v) : value(new int32(v)) { Enter(); }
    TRecord(const TRecord& other) : value(new int32(other.Get())) { Enter(); }
    // The source stays registered and must still be destroyed; it merely loses its value and reads
    // as -1 from then on.
    TRecord(TRecord&& other) noexcept : value(std::move(other.value)) { Enter(); }
    TRecord& operator=(const TRecord& other)
    {
        // The new int is made from the other record before reset drops the old one, so assigning a
        // record to itself works. The registry is untouched because no object starts or ends here.
        value.reset(new int32(other.Get()));
        return *this;
    }
    ~TRecord() { EXPECT_EQ(Live().erase(this), 1u) << "destroyed twice, or moved as bytes"; }

    int32 Get() const { return value ? *value : -1; }

    TQROwnedPtr<int32> value;
};

std::vector<int32> Values(const TQRArray<TRecord>& array)
{
    std::vector<int32> values;
    for (uint32 i = 0; i < array.GetCount(); ++i)
        values.push_back(array[i].Get());
    return values;
}

} // namespace

TEST(QRArray, TypedElementsAreMadeAndDestroyedOnce)
{
    {
        TQRArray<TRecord> a;
        TQRArray<TRecord> b;
        ASSERT_TRUE(a.Init(2, 2, 1, false));
        a.SetGrowByPercent();
        for (int32 i = 1; i <= 6; ++i)
            ASSERT_TRUE(a.Append(TRecord(i)));
        EXPECT_EQ(Values(a), (std::vector<int32>{0, 0, 1, 2, 3, 4, 5, 6}));
        // Eight elements and no more: the temporaries passed to Append and the old places left by
        // growing must already be destroyed.
        EXPECT_EQ(TRecord::Live().size(), 8u);

        ASSERT_TRUE(a.InsertAt(0, TRecord(10)));
        ASSERT_TRUE(a.InsertAt(4, TRecord(11)));
        // The count is 10 here, so index 11 leaves one hole at 10, which has to be a constructed
        // record reading 0, not raw memory.
        ASSERT_TRUE(a.InsertAt(11, TRecord(12)));
        EXPECT_EQ(Values(a), (std::vector<int32>{10, 0, 0, 1, 11, 2, 3, 4, 5, 6, 0, 12}));

        a.RemoveRange(1, 3);
        EXPECT_EQ(Values(a), (std::vector<int32>{10, 11, 2, 3, 4, 5, 6, 0, 12}));
        // Nine elements are cut to seven, destroying 0 and 12. SetCount(8) then constructs a fresh
        // record, so the last value is 0 again.
        ASSERT_TRUE(a.SetCapacity(7));
        ASSERT_TRUE(a.SetCount(8));
        EXPECT_EQ(Values(a), (std::vector<int32>{10, 11, 2, 3, 4, 5, 6, 0}));

        // The value is copied before growing moves the element it comes from.
        uint32 capacity = a.GetCapacity();
        while (a.GetCount() < capacity)
            ASSERT_TRUE(a.Append(TRecord(1)));
        ASSERT_TRUE(a.Append(a[1]));
        EXPECT_EQ(a[a.GetCount() - 1].Get(), 11);

        ASSERT_TRUE(b.Init(2, 2, 1, false));
        // The two elements b already has are replaced, and the growth mode comes along with the
        // contents.
        ASSERT_TRUE(b.Assign(a));
        EXPECT_EQ(Values(b), Values(a));
        EXPECT_TRUE(b.GetFlags() & TQRArrayBase::kPercentGrowth);
        ASSERT_TRUE(a.SetCount(2));
        ASSERT_TRUE(b.Assign(a));
        EXPECT_EQ(Values(b), (std::vector<int32>{10, 11}));
        // Assigning an array to itself must not destroy the elements it is about to copy.
        EXPECT_TRUE(b.Assign(b));
        ASSERT_TRUE(b.SetAt(1, a[0]));
        EXPECT_EQ(Values(b), (std::vector<int32>{10, 10}));

        EXPECT_EQ(TRecord::Live().size(), a.GetCount() + b.GetCount());
        // Clear destroys the elements but leaves the array live, while Free may be called twice in
        // a row. Init afterwards gives the destructor something to destroy at the end of the
        // block.
        b.Clear();
        EXPECT_TRUE(b.IsLive());
        a.Free();
        a.Free();
        EXPECT_TRUE(TRecord::Live().empty());
        ASSERT_TRUE(a.Init(3, 3, 1, false));
    }
    EXPECT_TRUE(TRecord::Live().empty());
}

TEST(QRArray, TypedElementsOverFixedStorageAreDestroyedByTeardown)
{
    alignas(TRecord) uint8 buffer[4 * sizeof(TRecord)];
    {
        TQRArray<TRecord> array;
        array.InitFixed(reinterpret_cast<TRecord*>(buffer), 4);
        // The buffer is raw aligned bytes, so SetCount has to construct the records in place.
        // Teardown then destroys them although it does not own the memory.
        ASSERT_TRUE(array.SetCount(3));
        EXPECT_EQ(TRecord::Live().size(), 3u);
    }
    EXPECT_TRUE(TRecord::Live().empty());
}

TEST(QRArrayIterator, WalksBothWaysAndEndsAtMinusThree)
{
    TQRArray<int32> empty;
    TQRArray<int32> otherEmpty;
    TQRArrayIterator<int32> begin = empty.Begin();
    EXPECT_EQ(begin.GetIndex(), -3);
    // Positions outside the array count as the same end position, but only for iterators over the
    // same array.
    EXPECT_TRUE(begin.Equals(TQRArrayIterator<int32>(empty, 2)));
    EXPECT_FALSE(begin.Equals(otherEmpty.Begin()));

    TQRArray<int32> array;
    Fill(array, {10, 20, 30});
    std::vector<int32> forward;
    for (TQRArrayIterator<int32> it = array.Begin(); !it.AtEnd(); it.Next())
        forward.push_back(*it.Current());
    EXPECT_EQ(forward, (std::vector<int32>{10, 20, 30}));

    TQRArrayIterator<int32> it(array, 7);
    EXPECT_TRUE(it.AtEnd());
    EXPECT_EQ(it.Current(), nullptr);
    std::vector<int32> backward;
    // Previous from the end steps onto the last element, so a backward walk can start from any
    // iterator at the end. Next has no such restart: at the end it stays there.
    for (it.Previous(); !it.AtEnd(); it.Previous())
        backward.push_back(it.GetIndex());
    EXPECT_EQ(backward, (std::vector<int32>{2, 1, 0}));
    it.Next();
    EXPECT_TRUE(it.AtEnd());

    TQRArrayIterator<int32> other(array, 1);
    EXPECT_FALSE(it.Equals(other));
    it.Assign(other);
    EXPECT_TRUE(it.Equals(other));
    EXPECT_EQ(*it.Current(), 20);
    it.Init(array, -1);
    EXPECT_TRUE(it.AtEnd());
}
