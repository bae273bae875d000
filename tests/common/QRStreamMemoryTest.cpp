// The streaming copy of large blocks, alone and split between threads.
#include "QRMemMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint8 kGuard = 0x77;

// A source whose bytes differ from their neighbours and from the guard's.
std::vector<uint8> CopySource(size_t size)
{
    std::vector<uint8> source(size);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8(i * 131 + (i >> 9));
    return source;
}

// "" when the arena, filled with the guard before the copy, holds the size bytes from the
// source's offset at the destination's offset and the guard everywhere else; else the fault.
// The bytes are compared from the end back, where a copy that returned before its workers were
// done would still be written to. It allocates nothing, so that other threads may call it.
const char* CopyFault(const std::vector<uint8>& arena, size_t destinationOffset, const std::vector<uint8>& source,
                      size_t sourceOffset, size_t size)
{
    const auto at = arena.begin() + long(destinationOffset);
    const auto from = source.begin() + long(sourceOffset);
    if (!std::equal(std::make_reverse_iterator(from + long(size)), std::make_reverse_iterator(from),
                    std::make_reverse_iterator(at + long(size))))
        return "wrong bytes";
    if (!std::all_of(arena.begin(), at, [](uint8 b) { return b == kGuard; }))
        return "written before";
    if (!std::all_of(at + long(size), arena.end(), [](uint8 b) { return b == kGuard; }))
        return "written after";
    return "";
}

// A streaming copy: below the threshold the plain copy, from it on a head up to the
// destination's alignment, whole 64-byte steps and a tail, and from the split threshold on
// pieces copied by other threads too; every size and offset lands each byte once and nothing
// beside the range.
TEST(QRMemoryRoutines, StreamingCopyMatchesTheCLibraryAtEverySizeAndOffset)
{
    const size_t t = kQRStreamCopyThreshold;
    const size_t split = kQRSplitCopyThreshold;
    const size_t sizes[] = {0, 1, 63, t - 1, t, t + 1, t + 63, t + 64, t + 65, split - 1, split, split + 1, 3 * t + 37};
    const size_t largest = 3 * t + 37;
    const std::vector<uint8> source = CopySource(largest + 64);
    std::vector<uint8> arena(largest + 128);
    for (const size_t size : sizes) {
        for (const size_t destinationOffset : {0, 1, 15, 33}) {
            for (const size_t sourceOffset : {0, 7}) {
                std::fill(arena.begin(), arena.end(), kGuard);
                QRStreamMemory(arena.data() + destinationOffset, source.data() + sourceOffset, size);
                ASSERT_STREQ("", CopyFault(arena, destinationOffset, source, sourceOffset, size))
                    << "size " << size << " destination +" << destinationOffset << " source +" << sourceOffset;
            }
        }
    }
}

// Split copies from two threads at once, back to back and of changing sizes: one caller has
// the workers, the other copies alone, and a worker late for one copy writes nothing of the
// next. The memory manager serves one thread at a time: the workers are started before the
// second caller, and neither caller allocates while both run.
TEST(QRMemoryRoutines, SplitCopiesFromTwoThreadsEachLandWhole)
{
    const size_t split = kQRSplitCopyThreshold;
    const std::vector<uint8> source = CopySource(2 * split + 64);
    constexpr int kRounds = 24;
    std::vector<uint8> arenas[2] = {std::vector<uint8>(2 * split + 128), std::vector<uint8>(2 * split + 128)};
    QRStreamMemory(arenas[0].data(), source.data(), split);
    std::atomic<int> failures = 0;
    const auto copyRounds = [&](int caller) {
        std::vector<uint8>& arena = arenas[caller];
        for (int round = 0; round < kRounds; ++round) {
            const size_t size = split + (size_t(round) * 262147 + size_t(caller) * 4099) % (split + 1);
            const size_t destinationOffset = size_t(round * 5 + caller) % 64;
            const size_t sourceOffset = size_t(round * 7) % 64;
            std::fill(arena.begin(), arena.end(), kGuard);
            QRStreamMemory(arena.data() + destinationOffset, source.data() + sourceOffset, size);
            if (*CopyFault(arena, destinationOffset, source, sourceOffset, size))
                ++failures;
        }
    };
    std::thread other(copyRounds, 1);
    copyRounds(0);
    other.join();
    EXPECT_EQ(0, failures.load());
}

// The exit code of a process whose first split copy starts the workers with the nth
// allocation from there on failing (0 none): 0 when the copy is whole and the failure struck.
int FirstSplitCopy(uint32 failing)
{
    const size_t size = kQRSplitCopyThreshold + 12345;
    const std::vector<uint8> source = CopySource(size + 64);
    std::vector<uint8> arena(size + 128, kGuard);
    QRMemMgr::FailAllocation(failing);
    QRStreamMemory(arena.data() + 3, source.data() + 5, size);
    const bool struck = QRMemMgr::AllocationFailed();
    QRMemMgr::FailAllocation(0);
    if (*CopyFault(arena, 3, source, 5, size))
        return 1;
    return failing && !struck ? 2 : 0;
}

// Each case in a fresh process, so that its copy is the one that starts the workers: when the
// list of workers or any of them cannot be made, those that started (or the caller alone) copy
// all of it; and the exit, which joins the workers, ends the process cleanly.
TEST(QRMemoryRoutinesDeathTest, TheFirstSplitCopyIsWholeWhateverWorkersStartAndTheExitJoinsThem)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const uint32 failing : {0u, 1u, 2u, 3u, 4u})
        EXPECT_EXIT(std::exit(FirstSplitCopy(failing)), ::testing::ExitedWithCode(0), "") << "allocation " << failing << " failing";
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
