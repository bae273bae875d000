/*
 * Checks how a progress reporter bounds its count and which reporter is the current one. TShown
 * stands in for a display: it records the value of each Show call and returns a preset answer, so
 * the tests see both what is shown and what comes back.
 */
#include "QRProgress.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class TShown : public TQRProgress {
public:
    int32 Show(uint32 n) override
    {
        shown.push_back(n);
        return answer;
    }
    std::vector<uint32> shown;
    int32 answer = 0;
};

TEST(QRProgress, DoneNeverPassesTheTotal)
{
    TShown progress;
    EXPECT_EQ(progress.Begin("Working", 100), 0);
    EXPECT_STREQ(progress.text.Buffer(), "Working");
    EXPECT_EQ(progress.SetDone(500), 0);
    EXPECT_EQ(progress.done, 100u);
    EXPECT_EQ(progress.Advance(10), 0);
    progress.answer = 1;
    EXPECT_EQ(progress.Begin("Again", 10), 1) << "what the display answers comes back";
    EXPECT_EQ(progress.done, 0u);
    progress.Advance(4);
    progress.Finish();
    EXPECT_EQ(progress.done, 10u);
    // Begin shows 0, SetDone(500) is held to 100, and Advance(10) shows 100 again though nothing
    // moved; the second run gives 0, 4 and, from Finish, 10.
    EXPECT_EQ(progress.shown, (std::vector<uint32>{0, 100, 100, 0, 4, 10}));
    TQRProgress silent;
    EXPECT_EQ(silent.Begin("Quiet", 5), 0);
}

TEST(QRProgress, FirstReporterIsCurrentUntilItGoes)
{
    ASSERT_EQ(TQRProgress::Current(), nullptr);
    {
        auto first = std::make_unique<TShown>();
        TShown second;
        EXPECT_EQ(TQRProgress::Current(), first.get());
        first.reset();
        EXPECT_EQ(TQRProgress::Current(), nullptr) << "a later reporter does not take over";
        // The place is free now, so a new reporter takes it although second is older and still
        // alive.
        TShown third;
        EXPECT_EQ(TQRProgress::Current(), &third);
    }
    EXPECT_EQ(TQRProgress::Current(), nullptr);
}

} // namespace
