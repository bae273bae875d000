/*
 * Checks that an array of counted pointers takes and gives back exactly one reference for each
 * slot that holds an object. The arrays are filled with fakes that log their releases in one
 * shared list, so a test can check the order of releases as well as the totals. After an edit,
 * ExpectCounts recounts the slots of the arrays it is given and compares the result with the count
 * in each fake; an array left out of that list shows up as a surplus.
 */
#include "QRArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Counts its references without ever deleting itself, and logs each release.
struct TCountingFake {
    int32 AddRef()
    {
        ++addRefs;
        return ++refs;
    }
    int32 Release()
    {
        log->push_back(id);
        return --refs;
    }

    int32 id;
    std::vector<int32>* log;
    int32 refs = 1;  // the test's own
    int32 addRefs = 0;
};

class QRPtrArrayTest : public testing::Test {
protected:
    QRPtrArrayTest()
    {
        for (int32 i = 0; i < 6; ++i)
            fakes.push_back(TCountingFake{i, &releases});
    }

    // These pointers stay good because fakes is filled in the constructor and does not grow
    // afterwards.
    TCountingFake* F(int32 i) { return &fakes[size_t(i)]; }

    void Fill(TQRPtrArray<TCountingFake>& array, std::initializer_list<int32> ids)
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(array.Init(0, 0, 1, true));
        for (int32 id : ids)
            ASSERT_TRUE(array.Append(id < 0 ? nullptr : F(id)));
    }

    // The ids held, -1 for null.
    static std::vector<int32> Ids(const TQRPtrArray<TCountingFake>& array)
    {
        std::vector<int32> ids;
        for (uint32 i = 0; i < array.GetCount(); ++i)
            ids.push_back(array[i] ? array[i]->id : -1);
        return ids;
    }

    // Every fake's count is its own reference plus one for each slot of the arrays holding it.
    void ExpectCounts(std::initializer_list<const TQRPtrArray<TCountingFake>*> arrays)
    {
        for (TCountingFake& fake : fakes) {
            int32 held = 1;
            for (const TQRPtrArray<TCountingFake>* array : arrays)
                for (uint32 i = 0; i < array->GetCount(); ++i)
                    held += (*array)[i].Get() == &fake;
            EXPECT_EQ(fake.refs, held) << "fake " << fake.id;
        }
    }

    std::vector<int32> releases;
    std::vector<TCountingFake> fakes;
};

} // namespace

TEST_F(QRPtrArrayTest, SetAtTheSamePointerDoesNothing)
{
    TQRPtrArray<TCountingFake> array;
    Fill(array, {1});
    int32 addRefs = F(1)->addRefs;
    ASSERT_TRUE(array.SetAt(0, F(1)));
    // The count alone would not show an AddRef followed by a Release, so the number of AddRef
    // calls and the release log are compared instead.
    EXPECT_EQ(F(1)->addRefs, addRefs);
    EXPECT_TRUE(releases.empty());

    ASSERT_TRUE(array.SetAt(0, F(2)));
    EXPECT_EQ(Ids(array), (std::vector<int32>{2}));
    EXPECT_EQ(releases, (std::vector<int32>{1}));
    ExpectCounts({&array});
}

TEST_F(QRPtrArrayTest, SetCountReleasesFromTheLastDownAndGrowsWithNulls)
{
    TQRPtrArray<TCountingFake> array;
    Fill(array, {1, 2, 3, 4});
    ASSERT_TRUE(array.SetCount(1));
    EXPECT_EQ(releases, (std::vector<int32>{4, 3, 2}));
    ASSERT_TRUE(array.SetCount(3));
    EXPECT_EQ(Ids(array), (std::vector<int32>{1, -1, -1}));
    // Shrinking to 1 kept the storage: the capacity is still that of the four elements first
    // appended.
    EXPECT_EQ(array.GetCapacity(), 4u);
    ExpectCounts({&array});
}

TEST_F(QRPtrArrayTest, InsertAtBeyondTheCountLeavesNullHoles)
{
    TQRPtrArray<TCountingFake> array;
    ASSERT_TRUE(array.Init(0, 0, 1, false));
    ASSERT_TRUE(array.InsertAt(3, F(1)));
    ASSERT_TRUE(array.InsertAt(1, F(2)));
    ASSERT_TRUE(array.InsertAt(0, F(1)));
    // The first insert gives {-1, -1, -1, 1}, the second {-1, 2, -1, -1, 1}, and the third moves
    // all of that up by one.
    EXPECT_EQ(Ids(array), (std::vector<int32>{1, -1, 2, -1, -1, 1}));
    ExpectCounts({&array});
    EXPECT_TRUE(releases.empty());

    // With no growth allowed and the capacity used up, the insert has to fail, and it must not
    // keep a reference to fake 3.
    array.SetGrowth(0);
    while (array.GetCount() < array.GetCapacity())
        ASSERT_TRUE(array.Append(nullptr));
    EXPECT_FALSE(array.InsertAt(0, F(3)));
    ExpectCounts({&array});
}

TEST_F(QRPtrArrayTest, Assign)
{
    TQRPtrArray<TCountingFake> a;
    TQRPtrArray<TCountingFake> b;
    TQRPtrArray<TCountingFake> c;
    Fill(a, {1, 2, 3});
    Fill(b, {4});
    Fill(c, {2});
    a.SetGrowByPercent();

    ASSERT_TRUE(a.Assign(a));
    EXPECT_EQ(Ids(a), (std::vector<int32>{1, 2, 3}));
    EXPECT_TRUE(releases.empty());
    ExpectCounts({&a, &b, &c});

    ASSERT_TRUE(b.Assign(a));
    EXPECT_EQ(Ids(b), (std::vector<int32>{1, 2, 3}));
    // Only a was switched to growth by percent, so these flags reached b through Assign, along
    // with the elements.
    EXPECT_EQ(b.GetFlags() & (TQRArrayBase::kPercentGrowth | TQRArrayBase::kStepMask),
              TQRArrayBase::kPercentGrowth | 16384u);
    ExpectCounts({&a, &b, &c});

    // Fake 2 is in both the old and the new content of a; its count must come out as one for each
    // of the two arrays.
    ASSERT_TRUE(a.Assign(c));
    EXPECT_EQ(Ids(a), (std::vector<int32>{2}));
    ExpectCounts({&a, &b, &c});
}

TEST_F(QRPtrArrayTest, RemoveRangeReleasesAndNullsTheTail)
{
    TQRPtrArray<TCountingFake> array;
    Fill(array, {1, 2, 3, 4, 5});
    // Zero filling is turned off first, so the nulls found in the tail below are the work of
    // RemoveRange itself.
    array.SetZeroFill(false);
    array.RemoveRange(1, 2);
    EXPECT_EQ(Ids(array), (std::vector<int32>{1, 4, 5}));
    EXPECT_EQ(releases, (std::vector<int32>{3, 2}));
    ExpectCounts({&array});
    for (uint32 i = array.GetCount(); i < 5; ++i) {
        void* slot;
        // The slots past the count are out of reach of the array's own indexing, so they are read
        // as raw pointers from the storage.
        std::memcpy(&slot, reinterpret_cast<const uint8*>(array.GetStorage()) + i * sizeof(slot), sizeof(slot));
        EXPECT_EQ(slot, nullptr) << "slot " << i;
    }
}

TEST_F(QRPtrArrayTest, ReleaseAllAndClearAndTeardown)
{
    TQRPtrArray<TCountingFake> array;
    Fill(array, {1, 2, 3});
    array.Clear();
    EXPECT_EQ(releases, (std::vector<int32>{3, 2, 1}));
    EXPECT_TRUE(array.IsLive());
    EXPECT_EQ(array.GetStorage(), nullptr);
    EXPECT_EQ(array.GetCapacity(), 0u);

    Fill(array, {4, 5});
    array.ReleaseAll();
    EXPECT_FALSE(array.IsLive());
    EXPECT_EQ(array.GetCount(), 0u);
    EXPECT_EQ(array.GetStorage(), nullptr);
    ExpectCounts({&array});

    {
        TQRPtrArray<TCountingFake> scoped;
        Fill(scoped, {1, 1, 0});
    }
    // Fake 1 sat in two slots of the scoped array, so its destructor had to give back two
    // references to bring the count down to 1 again.
    ExpectCounts({});
}
