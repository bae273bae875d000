/*
 * Checks how monitors become a list of screen rectangles, how a mask picks from that list, and how
 * several screens become one bounding box with a region. The list, the mask and the split switch
 * are global, so the fixture resets them after a test. The placement test passes its screens in as
 * an array and runs without the fixture.
 */
#include "QRScreenList.h"

#include "QRPlatformWindow.h"
#include "QRRegion.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<TQRRect> Rects(const TQRArray<TQRRect>& array)
{
    return std::vector<TQRRect>(array.GetStorage(), array.GetStorage() + array.GetCount());
}

std::vector<TQRRect> Boxes(const TQRRegion& region)
{
    return std::vector<TQRRect>(region.Boxes(), region.Boxes() + region.BoxCount());
}

class QRScreenListTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        QRFreeScreenList();
        // Freeing the list does not stand in for this: the switch is a separate global that two
        // runs in one test set differently.
        QRSplitWideScreens = 1;
    }

    std::vector<TQRRect> Screens(bool all)
    {
        TQRArray<TQRRect> out;
        QRGetScreenRects(out, all);
        return Rects(out);
    }
};

TEST_F(QRScreenListTest, WideAndPortraitMonitorsAreSplit)
{
    // In the odd case -3 + 2600 = 2597, and half of that rounds down to 1298: the left part is
    // 1301 wide, the right 1302.
    struct {
        TQRRect monitor;
        std::vector<TQRRect> screens;
    } const cases[] = {
        {{0, 0, 3200, 1200}, {{0, 0, 1600, 1200}, {1600, 0, 3200, 1200}}},
        {{0, 0, 1024, 1280}, {{0, 0, 1024, 640}, {0, 640, 1024, 1280}}},
        {{0, 0, 1600, 1200}, {{0, 0, 1600, 1200}}},
        // Exactly twice as wide stays whole; an odd width splits at the shifted mid-point.
        {{0, 0, 2400, 1200}, {{0, 0, 2400, 1200}}},
        {{-3, 10, 2600, 1010}, {{-3, 10, 1298, 1010}, {1298, 10, 2600, 1010}}},
    };
    for (const auto& c : cases) {
        // Added screens pile up, so without this a case would also see those of the one before.
        QRFreeScreenList();
        QRAddScreen(c.monitor, true);
        EXPECT_EQ(Screens(true), c.screens) << c.monitor.Width() << "x" << c.monitor.Height();
    }
    QRFreeScreenList();
    QRSplitWideScreens = 0;
    QRAddScreen({0, 0, 3200, 1200}, true);
    EXPECT_EQ(Screens(true), (std::vector<TQRRect>{{0, 0, 3200, 1200}}));
}

TEST_F(QRScreenListTest, TheMaskSelectsTheScreensInUse)
{
    QRAddScreen({0, 0, 1600, 1200}, true);
    QRAddScreen({1600, 0, 3200, 1200}, false);
    QRAddScreen({3200, 0, 4800, 1200}, false);
    EXPECT_EQ(QRScreenMask, kQRInitialScreenMask);
    EXPECT_EQ(Screens(false).size(), 3u);

    // Low bits pick screens in the order of adding: 3 is bits 0 and 1, the first two; 4 below is
    // bit 2, the third.
    QRSetScreenMask(0x00020003);
    EXPECT_TRUE(QRScreenMaskSet);
    EXPECT_EQ(Screens(false), (std::vector<TQRRect>{{0, 0, 1600, 1200}, {1600, 0, 3200, 1200}}));
    EXPECT_EQ(Screens(true).size(), 3u);

    QRSetScreenMask(0x00010004);
    EXPECT_EQ(Screens(false), (std::vector<TQRRect>{{3200, 0, 4800, 1200}}));
    QRSetScreenMask(0x00010000);
    // With no low bit set the result is empty; it does not fall back to the whole list.
    EXPECT_TRUE(Screens(false).empty());

    // Shut-down frees the window list with the screens.
    QRWindowList = new TQRArray<TQRPlatformWindow*>;
    QRFreeScreenList();
    EXPECT_TRUE(Screens(true).empty());
    EXPECT_EQ(QRWindowList, nullptr);
    EXPECT_EQ(QRScreenMask, kQRInitialScreenMask);
    EXPECT_FALSE(QRScreenMaskSet);
}

TEST(QRFullScreenPlacement, CoversTheScreensWithTheirUnion)
{
    const TQRRect workArea = {0, 0, 1280, 760};
    TQRArray<TQRRect> screens;
    screens.SetGrowth(4);
    TQRRect bounds;
    TQRRegion region;

    // With no screen the box is the work area, and false says there is no region to apply.
    EXPECT_FALSE(QRFullScreenPlacement(screens, workArea, bounds, region));
    EXPECT_EQ(bounds, workArea);

    screens.Append(TQRRect{0, 0, 1920, 1080});
    EXPECT_FALSE(QRFullScreenPlacement(screens, workArea, bounds, region));
    EXPECT_EQ(bounds, (TQRRect{0, 0, 1920, 1080}));
    EXPECT_TRUE(region.IsEmpty());

    // Side by side, the same height: the union is the whole box.
    screens.Append(TQRRect{1920, 0, 3840, 1080});
    ASSERT_TRUE(QRFullScreenPlacement(screens, workArea, bounds, region));
    EXPECT_EQ(bounds, (TQRRect{0, 0, 3840, 1080}));
    EXPECT_EQ(Boxes(region), (std::vector<TQRRect>{{0, 0, 3840, 1080}}));

    // Different heights, the second to the left and higher: the corners outside both are out,
    // in the box's own coordinates.
    screens.SetCount(0);
    screens.Append(TQRRect{0, 0, 1920, 1080});
    screens.Append(TQRRect{-1280, -200, 0, 824});
    ASSERT_TRUE(QRFullScreenPlacement(screens, workArea, bounds, region));
    EXPECT_EQ(bounds, (TQRRect{-1280, -200, 1920, 1080}));
    // From the origin (-1280, -200) the screens lie at (1280, 200, 3200, 1280) and (0, 0, 1280,
    // 1024). Cutting at y 200 and 1024 gives a band of the left one, a band of both and a band of
    // the right one.
    EXPECT_EQ(Boxes(region), (std::vector<TQRRect>{{0, 0, 1280, 200},
                                                   {0, 200, 3200, 1024},
                                                   {1280, 1024, 3200, 1280}}));
}

} // namespace
