/*
 * Checks sized heap blocks, byte fills and moves, and a sort over elements whose size is passed at
 * run time. Buffers are loaded with values derived from an index or key, so lost or shifted bytes
 * show up. The block test carries one allocation through growth, shrinking and forced failure, so
 * its steps depend on their order.
 */
#include "QRBlockOps.h"
#include "QRMemMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The payload repeats the key's byte, so a swap that moves only part of an element leaves a
// visible mismatch.
struct TWide {
    int32 key;
    uint8 payload[90];  // wider than the sort's swap buffer
};

// Strictly greater, not a three-way result: equal elements give false in both directions.
bool Greater(const void* a, const void* b) { return *static_cast<const int32*>(a) > *static_cast<const int32*>(b); }
bool GreaterWide(const void* a, const void* b)
{
    return static_cast<const TWide*>(a)->key > static_cast<const TWide*>(b)->key;
}

} // namespace

TEST(BlockOps, SizedBlocksRememberTheirSize)
{
    auto* block = static_cast<uint8*>(QRAllocSized(10));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(QRSizedBlockSize(block), 10);
    for (int i = 0; i < 10; ++i)
        block[i] = uint8(i);
    auto* larger = static_cast<uint8*>(QRReallocSized(block, 100));
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(QRSizedBlockSize(larger), 100);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(larger[i], i);
    auto* smaller = static_cast<uint8*>(QRReallocSized(larger, 4));
    EXPECT_EQ(QRSizedBlockSize(smaller), 4);
    EXPECT_EQ(smaller[3], 3);
    // Out of memory: null, and the old block is kept.
    QRMemMgr::FailAllocation(1);
    // On failure the caller still owns smaller, which is why it is read and freed further down.
    EXPECT_EQ(QRReallocSized(smaller, 1000), nullptr);
    QRMemMgr::FailAllocation(1);
    EXPECT_EQ(QRAllocSized(8), nullptr);
    QRMemMgr::FailAllocation(0);
    EXPECT_EQ(smaller[2], 2);
    QRFreeSized(smaller);
    QRFreeSized(nullptr);
    EXPECT_EQ(QRSizedBlockSize(nullptr), 0);
    EXPECT_EQ(QRAllocSized(-1), nullptr);
}

TEST(BlockOps, FillAndOverlappingMove)
{
    uint8 bytes[16];
    QRFillBytes(bytes, 16, 0xAB);
    EXPECT_TRUE(std::all_of(bytes, bytes + 16, [](uint8 b) { return b == 0xAB; }));
    for (int i = 0; i < 16; ++i)
        bytes[i] = uint8(i);
    // The destination starts inside the source, so a plain ascending copy would overwrite bytes[3]
    // with 0 before reading it for bytes[6].
    QRMoveBytes(bytes + 3, bytes, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bytes[3 + i], i);
    // The overlap now runs the other way, where a descending copy would be the one to clobber
    // unread bytes.
    QRMoveBytes(bytes, bytes + 3, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bytes[i], i);
}

TEST(BlockOps, SortOrdersAnyElementSize)
{
    std::mt19937 rng(5);
    for (const int n : {0, 1, 2, 7, 10, 11, 100, 5000}) {
        // A range of 3 forces many equal keys, while 1000000 gives mostly distinct ones.
        for (const int range : {3, 1000000}) {
            std::vector<int32> values(static_cast<size_t>(n));
            for (int32& v : values)
                v = int32(rng() % uint32(range));
            std::vector<int32> expected = values;
            std::sort(expected.begin(), expected.end());
            QRSort(values.data(), n, int32(sizeof(int32)), Greater);
            EXPECT_EQ(values, expected) << n;
        }
    }
    // Already sorted, reversed and wide elements whose payload travels with the key.
    std::vector<int32> sorted(300), reversed(300);
    for (int i = 0; i < 300; ++i) {
        sorted[size_t(i)] = i;
        reversed[size_t(i)] = 299 - i;
    }
    QRSort(reversed.data(), 300, 4, Greater);
    EXPECT_EQ(reversed, sorted);
    std::vector<TWide> wide(200);
    for (TWide& w : wide) {
        // Keys from 0 to 49 fit in one payload byte, and 200 elements over 50 keys guarantee
        // duplicates.
        w.key = int32(rng() % 50);
        std::memset(w.payload, w.key, sizeof(w.payload));
    }
    QRSort(wide.data(), 200, int32(sizeof(TWide)), GreaterWide);
    for (size_t i = 0; i < wide.size(); ++i) {
        if (i > 0) {
            EXPECT_LE(wide[i - 1].key, wide[i].key);
        }
        EXPECT_TRUE(std::all_of(wide[i].payload, wide[i].payload + 90, [&](uint8 b) { return b == wide[i].key; }));
    }
}
