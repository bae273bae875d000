/*
 * Checks the memory manager, the global new and delete built on it, and the fill and copy
 * routines, mostly by comparing raw bytes. A failure shows as a thrown TQRException, as a changed
 * last error, or both. CodeThrownBy turns the first into a number, and SetLastErrorTo presets the
 * second to a different code so that a leftover value cannot pass a check. Injected failures and
 * the quarantine size are state of the whole program, which the fixture resets around its tests.
 * Tests that depend on block headers are skipped when the manager goes straight to malloc.
 */
#include "QRException.h"
#include "QRMemMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Returns a copy, so the result stays the same when the block changes later. The vector itself
// allocates, which matters where a test counts allocations or frees.
std::vector<uint8> BytesOf(const void* block, size_t size)
{
    auto* bytes = static_cast<const uint8*>(block);
    return std::vector<uint8>(bytes, bytes + size);
}

// The bytes of count copies of value's little-endian bytes, cut to size.
std::vector<uint8> Repeated(uint32 value, size_t size)
{
    // Takes the low byte first and starts over after four: 0x11223344 cut to 6 gives 44 33 22 11
    // 44 33.
    std::vector<uint8> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8(value >> (8 * (i % 4)));
    return bytes;
}

// The code of the TQRException that the call throws, 0 when it throws none.
template <class TCall>
int32 CodeThrownBy(TCall call)
{
    // Only a TQRException is turned into a code; another exception type passes through and fails
    // the test.
    try {
        call();
    } catch (const TQRException& e) {
        return e.GetCode();
    }
    return 0;
}

// Puts the last error to a known value that no test expects next.
void SetLastErrorTo(int32 code)
{
    // An injected failure leaves kQRErrNoMemory without freeing a block here, so tests that count
    // quarantine places use this way. The other way frees one block twice, which takes a place in
    // the quarantine and needs a manager that recognises repeated frees.
    if (code == kQRErrNoMemory) {
        QRMemMgr::FailAllocation(1);
        CodeThrownBy([] { QRMemMgr::Allocate(8); });
    } else {
        void* block = QRMemMgr::Allocate(8);
        QRMemMgr::Free(block);
        QRMemMgr::Free(block);
    }
    // In this helper a failed ASSERT returns to the calling test, which then runs on.
    ASSERT_EQ(QRMemMgr::GetLastError(), code);
}

// Restores the shared settings of the manager, so that one test's quarantine size or pending
// failure does not reach the next.
class QRMemMgrTest : public ::testing::Test {
protected:
    void SetUp() override { QRMemMgr::SetQuarantineSize(QRMemMgr::kDefaultQuarantineBlocks); }
    void TearDown() override
    {
        // Global new goes through the manager too, so a failure left pending would strike
        // whichever allocation comes next, even one of the test framework.
        QRMemMgr::FailAllocation(0);
        QRMemMgr::SetQuarantineSize(QRMemMgr::kDefaultQuarantineBlocks);
    }
};

// Patterns, headers and the repeated-free check exist only when the manager keeps its headers.
#define SKIP_WHEN_DIRECT()                                                 \
    if (QRMemMgr::kDirect)                                                 \
    GTEST_SKIP() << "the memory manager goes straight to malloc"

TEST_F(QRMemMgrTest, ZeroBytesAnswerNullAndLeaveTheLastError)
{
    // Two different earlier codes are needed: with one alone, a call that sets the last error to
    // that same code would go unnoticed.
    for (int32 earlier : {kQRErrNoMemory, kQRErrAlreadyFree}) {
        if (QRMemMgr::kDirect && earlier == kQRErrAlreadyFree)
            continue;
        SetLastErrorTo(earlier);
        EXPECT_EQ(QRMemMgr::Allocate(0), nullptr);
        EXPECT_EQ(QRMemMgr::New(0), nullptr);
        EXPECT_EQ(QRMemMgr::AllocateCleared(0, 8), nullptr);
        EXPECT_EQ(QRMemMgr::AllocateCleared(8, 0), nullptr);
        EXPECT_EQ(QRMemMgr::GetLastError(), earlier);
    }
}

TEST_F(QRMemMgrTest, BlocksAreAlignedAndHoldWhatWasAsked)
{
    std::vector<void*> blocks;
    // The sizes lie just below, on and above multiples of 16 and 4096, where rounding mistakes
    // would show.
    for (size_t size : {1, 7, 15, 16, 17, 33, 100, 4095, 4096, 4097, 70000}) {
        void* block = QRMemMgr::Allocate(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(uintptr_t(block) % 16, 0u) << size;
        // Writes every requested byte while all the earlier blocks are still live.
        std::memset(block, 0x5A, size);
        blocks.push_back(block);
    }
    for (void* block : blocks)
        QRMemMgr::Free(block);
}

TEST_F(QRMemMgrTest, NewFillsTheNewPattern)
{
    SKIP_WHEN_DIRECT();
    // Whole groups of four get the pattern and the remaining bytes repeat its low byte. Six bytes
    // are therefore FE CA 1D AC and then FE FE, not FE CA.
    void* six = QRMemMgr::New(6);
    EXPECT_EQ(BytesOf(six, 6), (std::vector<uint8>{0xFE, 0xCA, 0x1D, 0xAC, 0xFE, 0xFE}));
    void* nine = QRMemMgr::New(9);
    EXPECT_EQ(BytesOf(nine, 9), (std::vector<uint8>{0xFE, 0xCA, 0x1D, 0xAC, 0xFE, 0xCA, 0x1D, 0xAC, 0xFE}));
    QRMemMgr::Free(six);
    QRMemMgr::Free(nine);
}

TEST_F(QRMemMgrTest, QuarantinedBlockReadsTheFreedPattern)
{
    SKIP_WHEN_DIRECT();
    for (size_t size : {1, 6, 64, 4096}) {
        void* block = QRMemMgr::AllocateCleared(1, size);
        // The bytes can still be read after the free because the quarantine holds the block back
        // from the system.
        QRMemMgr::Free(block);
        // For 6 bytes the pattern covers 6 / 4 * 4 = 4 and the last two are 0xED; for 1 byte only
        // the 0xED rule applies.
        std::vector<uint8> expected = Repeated(QRMemMgr::kFreedPattern, size / 4 * 4);
        expected.resize(size, 0xED);
        EXPECT_EQ(BytesOf(block, size), expected) << size;
    }
}

// Every Free of the program enters the quarantine, so these tests allocate nothing between
// the frees they check.
TEST_F(QRMemMgrTest, RepeatedFreeOfAQuarantinedBlockChangesNothing)
{
    SKIP_WHEN_DIRECT();
    QRMemMgr::SetQuarantineSize(2);
    void* first = QRMemMgr::New(100);
    void* second = QRMemMgr::New(100);
    QRMemMgr::Free(first);
    // A plain array rather than a vector, because a vector's own free would take one of the two
    // quarantine places.
    uint8 freed[100];
    std::memcpy(freed, first, 100);
    SetLastErrorTo(kQRErrNoMemory);
    QRMemMgr::Free(first);
    EXPECT_EQ(QRMemMgr::GetLastError(), kQRErrAlreadyFree);
    EXPECT_EQ(std::memcmp(first, freed, 100), 0);
    // The repeat took no second place in the quarantine: first is still there after second.
    QRMemMgr::Free(second);
    SetLastErrorTo(kQRErrNoMemory);
    QRMemMgr::Free(first);
    EXPECT_EQ(QRMemMgr::GetLastError(), kQRErrAlreadyFree);
}

TEST_F(QRMemMgrTest, QuarantineGivesBackItsOldestBlocksFirst)
{
    SKIP_WHEN_DIRECT();
    QRMemMgr::SetQuarantineSize(2);
    // Three frees go into two places, so the third free pushes out the oldest block, blocks[0].
    void* blocks[3] = {QRMemMgr::Allocate(8), QRMemMgr::Allocate(16), QRMemMgr::Allocate(4096)};
    for (void* block : blocks)
        QRMemMgr::Free(block);
    // blocks[0] went back to the system; the other two are still recognised.
    int32 repeats[2] = {};
    // The codes are stored here and compared only at the end, since a check in between might free
    // memory and shift the quarantine.
    for (int i = 0; i < 2; ++i) {
        SetLastErrorTo(kQRErrNoMemory);
        QRMemMgr::Free(blocks[i + 1]);
        repeats[i] = QRMemMgr::GetLastError();
    }
    // Shrinking to one place gives up the older blocks[1] and keeps the newest, blocks[2].
    QRMemMgr::SetQuarantineSize(1);
    SetLastErrorTo(kQRErrNoMemory);
    QRMemMgr::Free(blocks[2]);
    int32 afterShrinking = QRMemMgr::GetLastError();
    EXPECT_EQ(repeats[0], kQRErrAlreadyFree);
    EXPECT_EQ(repeats[1], kQRErrAlreadyFree);
    EXPECT_EQ(afterShrinking, kQRErrAlreadyFree);
    EXPECT_EQ(QRMemMgr::GetQuarantineSize(), 1u);
    // A size above the maximum is cut to the maximum rather than refused.
    QRMemMgr::SetQuarantineSize(QRMemMgr::kMaxQuarantineBlocks + 5);
    EXPECT_EQ(QRMemMgr::GetQuarantineSize(), QRMemMgr::kMaxQuarantineBlocks);
}

TEST_F(QRMemMgrTest, PointerWithoutALiveHeaderIsNotFreed)
{
    SKIP_WHEN_DIRECT();
    // The pointer passed to Free lies 16 bytes into this array, so the place where a header is
    // looked for is still inside it.
    uint64 foreign[6];
    std::memset(foreign, 0x5A, sizeof foreign);
    SetLastErrorTo(kQRErrAlreadyFree);
    QRMemMgr::Free(&foreign[2]);
    // A pointer that is not recognised reports kQRErrNoMemory, unlike a repeated free, and its
    // surroundings stay untouched.
    EXPECT_EQ(QRMemMgr::GetLastError(), kQRErrNoMemory);
    EXPECT_EQ(BytesOf(foreign, sizeof foreign), std::vector<uint8>(sizeof foreign, 0x5A));

    // A header overwritten in part, as the system allocator does after a free, is no live block.
    void* block = QRMemMgr::Allocate(32);
    // The header occupies the 16 bytes directly in front of the block.
    auto* header = static_cast<uint8*>(block) - 16;
    uint8 saved[16];
    std::memcpy(saved, header, 16);
    // One flipped bit at any of these four offsets must be enough for the block to be refused.
    for (size_t damaged : {0, 3, 4, 7}) {
        header[damaged] ^= 0x40;
        SetLastErrorTo(kQRErrAlreadyFree);
        QRMemMgr::Free(block);
        EXPECT_EQ(QRMemMgr::GetLastError(), kQRErrNoMemory) << damaged;
        EXPECT_EQ(CodeThrownBy([&] { QRMemMgr::Reallocate(block, 64); }), kQRErrNoMemory);
        // The header must be whole again before the next round and before the last Free, which
        // would otherwise refuse the block and leak it.
        std::memcpy(header, saved, 16);
    }
    QRMemMgr::Free(block);
}

TEST_F(QRMemMgrTest, ReallocateKeepsTheSmallerSize)
{
    // Covers growing, shrinking, an unchanged size and a jump from 1 byte to 70000.
    const struct {
        size_t from, to;
    } cases[] = {{10, 100}, {100, 10}, {4000, 9000}, {9000, 4000}, {24, 24}, {1, 70000}};
    for (const auto& c : cases) {
        auto* block = static_cast<uint8*>(QRMemMgr::Allocate(c.from));
        // The multiplier is odd, so the values repeat only after 256 bytes and data moved to a
        // wrong offset is noticed.
        for (size_t i = 0; i < c.from; ++i)
            block[i] = uint8(i * 7 + 1);
        auto* moved = static_cast<uint8*>(QRMemMgr::Reallocate(block, c.to));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(uintptr_t(moved) % 16, 0u);
        for (size_t i = 0; i < std::min(c.from, c.to); ++i)
            ASSERT_EQ(moved[i], uint8(i * 7 + 1)) << c.from << " to " << c.to << " at " << i;
        // Touches the full new size, not just the part that was carried over.
        std::memset(moved, 0, c.to);
        QRMemMgr::Free(moved);
    }
}

TEST_F(QRMemMgrTest, ReallocateToZeroFreesAndFromNullAllocates)
{
    void* block = QRMemMgr::Reallocate(nullptr, 40);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, 40);
    EXPECT_EQ(QRMemMgr::Reallocate(block, 0), nullptr);
    EXPECT_EQ(QRMemMgr::Reallocate(nullptr, 0), nullptr);
    // A second free of the block reports it as already free, which proves that Reallocate to 0
    // really freed it.
    if (!QRMemMgr::kDirect) {
        SetLastErrorTo(kQRErrNoMemory);
        QRMemMgr::Free(block);
        EXPECT_EQ(QRMemMgr::GetLastError(), kQRErrAlreadyFree);
        // A freed block cannot be reallocated.
        EXPECT_EQ(CodeThrownBy([&] { QRMemMgr::Reallocate(block, 80); }), kQRErrNoMemory);
    }
}

TEST_F(QRMemMgrTest, InjectedFailureThrowsNoMemoryWithoutASourcePath)
{
    QRMemMgr::FailAllocation(1);
    try {
        QRMemMgr::Allocate(10);
        FAIL() << "no exception";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrNoMemory);
        EXPECT_EQ(e.GetData(), 0u);
        EXPECT_STREQ(e.GetFile(), "");
        EXPECT_EQ(e.GetLine(), 0);
    }
    EXPECT_EQ(QRMemMgr::GetLastError(), kQRErrNoMemory);
    // The injected failure is used up by one strike, and the next allocation succeeds.
    void* block = QRMemMgr::Allocate(10);
    EXPECT_NE(block, nullptr);
    QRMemMgr::Free(block);
}

TEST_F(QRMemMgrTest, InjectedFailureStrikesTheNthAllocationOrEveryOneFromIt)
{
    for (bool every : {false, true}) {
        void* blocks[4] = {};
        int32 codes[3] = {};
        // Allocate and New use up counts one and two, so AllocateCleared is the third call and
        // fails. The two calls after it fail only when every is true.
        QRMemMgr::FailAllocation(3, every);
        blocks[0] = QRMemMgr::Allocate(8);
        blocks[1] = QRMemMgr::New(8);
        codes[0] = CodeThrownBy([] { QRMemMgr::AllocateCleared(2, 8); });
        codes[1] = CodeThrownBy([&] { blocks[2] = QRMemMgr::New(8); });
        codes[2] = CodeThrownBy([&] { blocks[3] = QRMemMgr::Reallocate(nullptr, 5000); });
        // Switched off before the checks, because they may allocate themselves.
        QRMemMgr::FailAllocation(0);
        int32 later = every ? kQRErrNoMemory : 0;
        EXPECT_EQ(codes[0], kQRErrNoMemory);
        EXPECT_EQ(codes[1], later);
        EXPECT_EQ(codes[2], later);
        // Slots whose allocation threw are still null, so Free is also called with null here.
        for (void* block : blocks)
            QRMemMgr::Free(block);
    }
}

TEST_F(QRMemMgrTest, FailedReallocateLeavesTheBlockAsItWas)
{
    // Asks for a smaller, a larger and a much larger size; the injected failure strikes even the
    // shrink to 16.
    for (size_t to : {16, 64, 10000}) {
        auto* block = static_cast<uint8*>(QRMemMgr::Allocate(32));
        std::memset(block, 0x33, 32);
        QRMemMgr::FailAllocation(1);
        EXPECT_EQ(CodeThrownBy([&] { QRMemMgr::Reallocate(block, to); }), kQRErrNoMemory);
        EXPECT_EQ(QRMemMgr::GetLastError(), kQRErrNoMemory);
        EXPECT_EQ(BytesOf(block, 32), std::vector<uint8>(32, 0x33));
        block = static_cast<uint8*>(QRMemMgr::Reallocate(block, to));
        // Picks a byte inside both sizes: 31 % 16 is 15 for the shrunk block, and 31 % 64 stays
        // 31.
        EXPECT_EQ(block[31 % to], 0x33);
        QRMemMgr::Free(block);
    }
}

TEST_F(QRMemMgrTest, AllocateClearedZeroesAndRefusesAnOverflowingProduct)
{
    // A patterned block of the same 60 bytes is freed first, so memory that came back uncleared
    // could show its old content.
    void* patterned = QRMemMgr::New(60);
    QRMemMgr::Free(patterned);
    void* cleared = QRMemMgr::AllocateCleared(3, 20);
    EXPECT_EQ(BytesOf(cleared, 60), std::vector<uint8>(60, 0));
    QRMemMgr::Free(cleared);

    // With a 64-bit size_t these products wrap to 0, 0, 1 and 0. Without a check on the factors
    // the calls would answer null or a tiny block instead of throwing.
    const struct {
        size_t count, size;
    } overflowing[] = {{SIZE_MAX / 2 + 1, 2}, {2, SIZE_MAX / 2 + 1}, {SIZE_MAX, SIZE_MAX}, {1u << 31, 1ull << 33}};
    for (const auto& c : overflowing) {
        // In direct mode a repeated free cannot be used to set the code, so the preset is the
        // expected code itself and only the exception proves the refusal.
        SetLastErrorTo(QRMemMgr::kDirect ? kQRErrNoMemory : kQRErrAlreadyFree);
        EXPECT_EQ(CodeThrownBy([&] { QRMemMgr::AllocateCleared(c.count, c.size); }), kQRErrNoMemory);
        EXPECT_EQ(QRMemMgr::GetLastError(), kQRErrNoMemory);
    }
}

TEST_F(QRMemMgrTest, SizesNearTheLimitFailInsteadOfWrapping)
{
    SKIP_WHEN_DIRECT();
    // The header is added to the requested size: SIZE_MAX - 8 plus 16 would wrap round to 7 and
    // seem to fit.
    for (size_t size : {SIZE_MAX, SIZE_MAX - 8, SIZE_MAX - 16})
        EXPECT_EQ(CodeThrownBy([&] { QRMemMgr::Allocate(size); }), kQRErrNoMemory) << size;
    void* block = QRMemMgr::Allocate(8);
    EXPECT_EQ(CodeThrownBy([&] { QRMemMgr::Reallocate(block, SIZE_MAX - 4); }), kQRErrNoMemory);
    // The refused Reallocate has not touched the block, so it still has to be freed.
    QRMemMgr::Free(block);
}

// The results escape through here, so that the compiler keeps every allocation.
void* volatile gSink;

TEST_F(QRMemMgrTest, GlobalNewOfZeroBytesAnswersDistinctBlocks)
{
    // C++ demands a distinct, non-null pointer even for zero bytes, so global new cannot pass on
    // the null that Allocate(0) gives.
    char* first = new char[0];
    char* second = new char[0];
    void* plain = ::operator new(0);
    gSink = plain;
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(plain, nullptr);
    delete[] first;
    delete[] second;
    ::operator delete(plain);
}

TEST_F(QRMemMgrTest, GlobalNewFailsLikeTheManager)
{
    // Each call needs its own injected failure, since one strike uses it up. The nothrow forms
    // turn the failure into null, while the throwing forms let the manager's TQRException through
    // instead of std::bad_alloc.
    QRMemMgr::FailAllocation(1);
    gSink = new (std::nothrow) char[16];
    EXPECT_EQ(gSink, nullptr);
    QRMemMgr::FailAllocation(1);
    gSink = ::operator new(64, std::align_val_t(64), std::nothrow);
    EXPECT_EQ(gSink, nullptr);
    QRMemMgr::FailAllocation(1);
    EXPECT_EQ(CodeThrownBy([] { gSink = new int(3); }), kQRErrNoMemory);
    QRMemMgr::FailAllocation(1);
    EXPECT_EQ(CodeThrownBy([] { gSink = ::operator new[](10, std::align_val_t(256)); }), kQRErrNoMemory);
}

// The alignment is above what plain operator new promises, so a new of this type calls the aligned
// form. The 100 bytes are padded to a size of 128.
struct alignas(64) TWide {
    uint8 bytes[100];
};
// Asks for page alignment although the content is only 10 bytes.
struct alignas(4096) TPage {
    uint8 bytes[10];
};

TEST_F(QRMemMgrTest, GlobalNewHonoursAlignmentAndFreeServesEveryBlock)
{
    auto* wide = new TWide;
    // The array checks that the alignment also holds for new[], and the memset below writes all 3
    // * 128 bytes.
    auto* wides = new TWide[3];
    auto* page = new TPage;
    EXPECT_EQ(uintptr_t(wide) % 64, 0u);
    EXPECT_EQ(uintptr_t(wides) % 64, 0u);
    EXPECT_EQ(uintptr_t(page) % 4096, 0u);
    std::memset(wides, 1, 3 * sizeof(TWide));
    delete wide;
    delete[] wides;
    delete page;

    void* aligned = ::operator new(300, std::align_val_t(128));
    void* plain = ::operator new(300);
    std::memset(aligned, 2, 300);
    // Free is given no alignment, so it has to manage with the pointer alone for aligned and plain
    // blocks alike.
    QRMemMgr::Free(aligned);
    QRMemMgr::Free(plain);

    // Reallocate keeps an aligned block's alignment (malloc's realloc cannot).
    void* grown = QRMemMgr::Reallocate(::operator new(10, std::align_val_t(256)), 5000);
    if (!QRMemMgr::kDirect) {
        EXPECT_EQ(uintptr_t(grown) % 256, 0u);
    }
    QRMemMgr::Free(grown);
}

TEST_F(QRMemMgrTest, GlobalNewFillsTheNewPattern)
{
    SKIP_WHEN_DIRECT();
    auto* bytes = new unsigned char[5];
    EXPECT_EQ(BytesOf(bytes, 5), (std::vector<uint8>{0xFE, 0xCA, 0x1D, 0xAC, 0xFE}));
    delete[] bytes;
    auto* wide = new TWide;
    // The aligned form of new must fill the pattern as well; two repetitions are compared.
    EXPECT_EQ(BytesOf(wide, 8), Repeated(QRMemMgr::kNewPattern, 8));
    delete wide;
}

// Fill and copy routines, against the C library over every small alignment and length.
constexpr size_t kArena = 512;
// Differs from every byte the fills write (11, 22, 33 and 44), so a write outside the target
// cannot hide.
constexpr uint8 kGuard = 0x77;

std::vector<uint8> Arena()
{
    // Since 13 is odd, 256 neighbouring bytes are all different, and a copy from a slightly wrong
    // offset shows at once.
    std::vector<uint8> bytes(kArena);
    for (size_t i = 0; i < kArena; ++i)
        bytes[i] = uint8(i * 13 + 5);
    return bytes;
}

TEST(QRMemoryRoutines, CopyAndMoveMatchTheCLibrary)
{
    // Both arenas start alike and get the same operations, one by the routines and one by the C
    // library. Comparing all 512 bytes also catches writes before or after the target.
    alignas(16) uint8 ours[kArena];
    alignas(16) uint8 theirs[kArena];
    const std::vector<uint8> start = Arena();
    for (size_t misalign = 0; misalign < 16; ++misalign) {
        for (size_t length = 0; length <= 70; ++length) {
            // Apart, forward overlap (destination below the source) and backward overlap.
            for (int distance = -40; distance <= 40; ++distance) {
                // Starting at 100 leaves room for the 40 bytes of distance below, and the highest
                // byte reached, 155 + 70, is well inside the arena.
                size_t destination = 100 + misalign;
                size_t source = size_t(int(destination) + distance);
                std::memcpy(ours, start.data(), kArena);
                std::memcpy(theirs, start.data(), kArena);
                QRMoveMemory(ours + destination, ours + source, length);
                std::memmove(theirs + destination, theirs + source, length);
                ASSERT_EQ(0, std::memcmp(ours, theirs, kArena))
                    << "move misalign " << misalign << " length " << length << " distance " << distance;
            }
            std::memcpy(ours, start.data(), kArena);
            std::memcpy(theirs, start.data(), kArena);
            // Source and destination never overlap: the destination ends at 15 + 70 = 85 at most
            // and the source starts at 160 or later. Their misalignments run in opposite
            // directions, so the two sides are seldom aligned alike.
            QRCopyMemory(ours + misalign, ours + 160 + (15 - misalign), length);
            std::memcpy(theirs + misalign, theirs + 160 + (15 - misalign), length);
            // The count is in units of four bytes: length 70 copies 17 units, or 68 bytes. The
            // source is at an odd offset to test unaligned reads.
            QRCopyMemory32(ours + 90 + misalign, start.data() + 3, length / 4);
            std::memcpy(theirs + 90 + misalign, start.data() + 3, length / 4 * 4);
            ASSERT_EQ(0, std::memcmp(ours, theirs, kArena)) << "copy misalign " << misalign << " length " << length;
        }
    }
}

TEST(QRMemoryRoutines, FillsWriteExactRepetitionsAtAnyAlignment)
{
    const uint32 value = 0x11223344;
    alignas(16) uint8 arena[kArena];
    for (size_t misalign = 0; misalign < 16; ++misalign) {
        for (size_t count = 0; count <= 70; ++count) {
            // Each row pairs a routine with the bytes it must write. The count means longs for
            // QRFillMemory32 and half-longs for QRFillMemory16, but bytes for the other two, so
            // the expected sizes differ. The 16-bit row doubles the low half, making 0x33443344
            // out of 0x11223344.
            const struct {
                const char* name;
                void (*fill)(uint32, void*, size_t);
                std::vector<uint8> expected;
            } fills[] = {
                {"QRFillMemory32", [](uint32 v, void* d, size_t n) { QRFillMemory32(v, d, n); },
                 Repeated(value, count * 4)},
                {"QRFillMemory16", [](uint32 v, void* d, size_t n) { QRFillMemory16(uint16(v), d, n); },
                 Repeated((value & 0xFFFF) | (value & 0xFFFF) << 16, count * 2)},
                {"QRFillMemory8", [](uint32 v, void* d, size_t n) { QRFillMemory8(uint8(v), d, n); },
                 std::vector<uint8>(count, 0x44)},
                {"QRFillMemory", [](uint32 v, void* d, size_t n) { QRFillMemory(v, d, n); }, [&] {
                     // Bytes after the last whole group of four repeat the low byte: a count of 6
                     // gives 44 33 22 11 44 44.
                     std::vector<uint8> bytes = Repeated(value, count / 4 * 4);
                     bytes.resize(count, 0x44);
                     return bytes;
                 }()},
            };
            for (const auto& fill : fills) {
                // The guard is laid down afresh for every fill, so nothing from the previous
                // routine can make a missing write look right.
                std::memset(arena, kGuard, kArena);
                fill.fill(value, arena + misalign, count);
                // The expected arena is all guard except for the filled stretch, so one comparison
                // checks both the content and the bytes around it. The longest stretch ends at 15
                // + 280 = 295, inside the arena.
                std::vector<uint8> expected(kArena, kGuard);
                std::copy(fill.expected.begin(), fill.expected.end(), expected.begin() + long(misalign));
                ASSERT_EQ(BytesOf(arena, kArena), expected) << fill.name << " misalign " << misalign << " count " << count;
            }
        }
    }
}

} // namespace
