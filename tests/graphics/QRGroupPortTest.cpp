/*
 * Drives one group port laid over two 100 x 100 pixel targets and checks where its drawing lands.
 * The fixture gives each target a rect in group coordinates, so a test draws or clips through the
 * group and then looks at the changed pixels, clips or state of the single targets. Coordinates
 * convert by the entry's offset: group x 120 is x 20 in the right target. The last two tests build
 * their own groups to check one without entries and the reference a group holds on a sub-port.
 */
#include "PortTestSupport.h"
#include "QRGroupPort.h"
#include "QRString.h"
#include "ShimTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace PortTest;

namespace {

// Two monitors side by side: {0, 0, 100, 100} and {100, 0, 200, 100}, as software ports.
class GroupPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QRNewGroupPort(group);
        left = std::make_unique<TTarget>(100, 100);
        right = std::make_unique<TTarget>(100, 100);
        Group().AddPort(left->Port(), {0, 0, 100, 100});
        Group().AddPort(right->Port(), {100, 0, 200, 100});
        group->SetOrigin({0, 0});
    }
    // Members are destroyed in reverse order of declaration, so without this the targets would go
    // before the group that refers to their ports.
    void TearDown() override { group.ReleaseAndClear(); }

    // The downcast holds because the pointer is filled by QRNewGroupPort; AddPort and
    // GetGroupBounds are reached through it.
    TQRGroupPort& Group() { return static_cast<TQRGroupPort&>(*group.Get()); }
    static TQRRect ClipOf(TQRPort& port)
    {
        TQRRect r;
        port.GetClipBounds(r);
        return r;
    }

    TQRPortPtr group;
    std::unique_ptr<TTarget> left, right;
};

TEST_F(GroupPortTest, ClipRectPicksTheEntryThatContainsIt)
{
    TQRRect bounds;
    Group().GetGroupBounds(bounds);
    EXPECT_EQ(bounds, (TQRRect{0, 0, 200, 100}));
    TQRPoint origin;
    right->Port().GetOrigin(origin);
    EXPECT_EQ(origin, (TQRPoint{-100, 0}));
    // Lies wholly in the second entry, so the right port gets it shifted by 100: 120..150 becomes
    // 20..50.
    group->ClipRect({120, 10, 150, 20});
    EXPECT_EQ(ClipOf(right->Port()), (TQRRect{20, 10, 50, 20}));
    EXPECT_EQ(ClipOf(*group.Get()), (TQRRect{120, 10, 150, 20}));
    // The first entry received the rect as it was, outside its bitmap.
    EXPECT_TRUE(ClipOf(left->Port()).IsEmpty());
    group->FrameRect({0, 15, 300, 100});
    EXPECT_EQ(left->CountChanged(), 0);
    // Only the frame's top edge, at y = 15, crosses the clip: 150 - 120 = 30 pixels.
    EXPECT_EQ(right->CountChanged(), 30);
    group->ResetClip();
    // Straddles the seam at x = 100, so with the clip reset each target must receive its ten
    // columns.
    group->PaintRect({90, 40, 110, 60});
    EXPECT_TRUE(left->Changed(95, 50));
    EXPECT_TRUE(right->Changed(5, 50));
    EXPECT_EQ(ClipOf(*group.Get()), (TQRRect{0, 0, 200, 100}));
}

TEST_F(GroupPortTest, ScopedClipsRestoreTheCurrentEntry)
{
    group->ClipRect({120, 10, 150, 20});
    {
        TQRClipState saved(*group.Get());
        group->ResetClip();
        // This clip lies in the left entry, so leaving the scope has to bring back the right entry
        // as well as the rect.
        group->ClipRect({0, 0, 50, 50});
    }
    EXPECT_EQ(ClipOf(*group.Get()), (TQRRect{120, 10, 150, 20}));
    group->FillRect({0, 0, 200, 100}, kQRBlack);
    EXPECT_EQ(left->CountChanged(), 0);
    // The restored clip is 30 x 10 pixels.
    EXPECT_EQ(right->CountChanged(), 300);
}

TEST_F(GroupPortTest, ClipRegionsReachEverySubPortInItsOwnCoordinates)
{
    const TQRRegion region = RegionOf({{90, 0, 110, 10}});
    group->SetClipRegion(&region);
    group->FillRect({0, 0, 200, 100}, kQRBlack);
    EXPECT_TRUE(left->ChangesInside({90, 0, 100, 10}));
    EXPECT_TRUE(right->ChangesInside({0, 0, 10, 10}));
    // The 20 x 10 region splits into 100 pixels a side; the total shows that both halves were
    // filled completely.
    EXPECT_EQ(left->CountChanged() + right->CountChanged(), 200);
}

TEST_F(GroupPortTest, PixelsComeFromTheEntryUnderThePoint)
{
    right->Put(50, 5, 0xFF123456);
    TQRRGB48 c;
    ASSERT_TRUE(group->GetPixel(c, 150, 5));
    // Each 8-bit channel arrives in the high byte of its 16-bit one, 0x12 as 0x1200.
    EXPECT_EQ(c, (TQRRGB48{0x1200, 0x3400, 0x5600}));
    EXPECT_FALSE(group->GetPixel(c, 250, 5));
    // Only with the group's origin at (0, 0).
    group->SetOrigin({1, 1});
    EXPECT_FALSE(group->GetPixel(c, 150, 5));
}

TEST_F(GroupPortTest, StateIsKeptHereAndForwarded)
{
    group->SetPen(kQRPenModeInvert, kQRPenDotted, 2, kQRRed);
    group->SetFillColor(kQRGreen);
    int32 mode, kind, width;
    TQRRGB48 c;
    group->GetPen(mode, kind, width, c);
    EXPECT_EQ(mode, kQRPenModeInvert);
    right->Port().GetPen(mode, kind, width, c);
    EXPECT_EQ(kind, kQRPenDotted);
    right->Port().GetFillColor(c);
    EXPECT_EQ(c, kQRGreen);
    group->PenNormal();
    left->Port().GetPen(mode, kind, width, c);
    EXPECT_EQ(mode, kQRPenModeCopy);
    // Set behind the group's back on the left port alone, so the group's answer must come from
    // that port.
    left->Port().SetTransparency(0.5f);
    EXPECT_FLOAT_EQ(group->GetTransparency(), 0.5f);
    EXPECT_EQ(group->GetOffscreen(), left->offscreen);
}

TEST_F(GroupPortTest, CopyBitsOfARectAcrossTwoEntries)
{
    for (int32 y = 0; y < 100; ++y)
        for (int32 x = 0; x < 100; ++x) {
            // Each pixel stores its own group x, so a copied column tells where it came from.
            left->Put(x, y, 0xFF000000 | uint32(x));
            right->Put(x, y, 0xFF000000 | uint32(100 + x));
        }
    ShimTest::TMemoryDC window(20, 10);
    TQRPortPtr windowPort;
    QRNewGraphicsPort(window.dc, windowPort);
    // Columns 0 to 9 come from the left target and 10 to 19 from the right.
    group->CopyBits(*windowPort.Get(), {90, 10, 110, 20}, {0, 0, 20, 10}, nullptr, false, false);
    for (int32 x = 0; x < 20; ++x)
        EXPECT_EQ(window.At(x, 5), 0xFF000000u | uint32(90 + x)) << x;
}

TEST_F(GroupPortTest, SlopedHairlinesRunStraightAcrossTheSeam)
{
    TTarget whole(200, 100);
    // A shallow line, one running right to left and a steep one, each crossing x = 100.
    const std::pair<TQRPoint, TQRPoint> lines[] = {{{3, 7}, {197, 61}}, {{180, 2}, {20, 95}}, {{97, 10}, {104, 90}}};
    for (const auto& [a, b] : lines) {
        whole->DrawLine(a.x, a.y, b.x, b.y);
        group->DrawLine(a.x, a.y, b.x, b.y);
    }
    int32 different = 0;
    for (int32 y = 0; y < 100; ++y)
        for (int32 x = 0; x < 200; ++x)
            different += whole.At(x, y) != (x < 100 ? left->At(x, y) : right->At(x - 100, y)) ? 1 : 0;
    EXPECT_EQ(different, 0);
    // Guards against a match between two blank pictures.
    EXPECT_GT(whole.CountChanged(), 300);
}

TEST(GroupPortEmptyTest, AnEmptyGroupAnswersNothing)
{
    TQRPortPtr group;
    QRNewGroupPort(group);
    EXPECT_EQ(group->TextWidth(TQRString255("abc")), 0);
    // Distinct values show that the call left the struct untouched.
    TQRFontInfo info = {1, 2, 3, 4};
    group->GetFontInfo(info);
    EXPECT_EQ(info, (TQRFontInfo{1, 2, 3, 4}));
    EXPECT_EQ(group->GetOffscreen(), nullptr);
    EXPECT_EQ(group->GetDeviceContext(), nullptr);
    group->FillRect({0, 0, 10, 10}, kQRBlack);
    TQRRect bounds;
    group->GetClipBounds(bounds);
    // The bounds come back inverted, not just with equal edges.
    EXPECT_GT(bounds.left, bounds.right);
}

TEST(GroupPortLifetimeTest, TheGroupReleasesItsSubPorts)
{
    TTarget t(4, 4);
    {
        TQRPortPtr group;
        QRNewGroupPort(group);
        static_cast<TQRGroupPort&>(*group.Get()).AddPort(t.Port(), {0, 0, 4, 4});
        // The target's own reference, the group's and the one just added; the Release below takes
        // the last back.
        EXPECT_EQ(t->AddRef(), 3);
        t->Release();
        TQRArray<TQRGroupDeviceContext> contexts;
        contexts.SetGrowByPercent();
        static_cast<TQRGroupPort&>(*group.Get()).CollectDeviceContexts(contexts);
        ASSERT_EQ(contexts.GetCount(), 1u);
        EXPECT_NE(contexts[0].dc, nullptr);
        EXPECT_EQ(contexts[0].rect, (TQRRect{0, 0, 4, 4}));
    }
    // The group went with the scope above, leaving the target's reference and this new one.
    EXPECT_EQ(t->AddRef(), 2);
    t->Release();
}

} // namespace
