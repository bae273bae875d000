// What the decoration parts, labels and group boxes draw and invalidate, on the test window.
#include "GWAutoCenteringPart.h"
#include "GWBallonPart.h"
#include "GWClockPart.h"
#include "GWFramePart.h"
#include "GWLinePart.h"
#include "GWRectPart.h"
#include "GWSolidColorPart.h"
#include "GWStaticTextPart.h"
#include "GWTestWindow.h"
#include "QRColorScheme.h"
#include "QRSystemServices.h"
#include "QRTimer.h"

#include "graphics/FontTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

using namespace GWTest;

namespace {

constexpr uint32 kWhite = 0xFFFFFF;

uint32 RGB(const TQRRGB48& c)
{
    return uint32(c.red >> 8) << 16 | uint32(c.green >> 8) << 8 | uint32(c.blue >> 8);
}

uint32 Scheme(int32 index)
{
    return RGB(QRGlobalColorScheme.GetColor(index));
}

// Parts over a white background that fills the window.
class GWDecorationPartTest : public TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        fFonts = std::make_unique<TQRInterfaceFontScope>();
        fBack = Add<TGWSolidColorPart>(*fWindow.Get(), {0, 0, 320, 240});
    }
    void TearDown() override
    {
        fBack = nullptr;
        TWindowTest::TearDown();
        fFonts.reset();
    }
    // Whether the window's pixel at the point has the colour.
    bool Is(int32 x, int32 y, uint32 rgb) { return PixelAt({x, y}) == rgb; }

    std::unique_ptr<TQRInterfaceFontScope> fFonts;
    TQRCountedPtr<TGWSolidColorPart> fBack;
};

bool Covers(const std::vector<TQRRect>& rects, const TQRRect& r)
{
    return std::find(rects.begin(), rects.end(), r) != rects.end();
}

} // namespace

TEST_F(GWDecorationPartTest, AnAutoCenteringPartGrowsToItsParentOrToTheChildAndBorder)
{
    struct Case {
        TQRRect parent;
        TQRRect size;
        TQRRect child;
    };
    // A child 100 x 50 with a border of 10: inside a parent of 300 x 200 the part fills the
    // parent and centres the child; inside 50 x 40 it takes 120 x 70 and puts the child at
    // the border.
    const Case cases[] = {{{0, 0, 300, 200}, {0, 0, 300, 200}, {100, 75, 200, 125}},
                          {{0, 0, 50, 40}, {0, 0, 120, 70}, {10, 10, 110, 60}},
                          {{0, 0, 121, 70}, {0, 0, 121, 70}, {10, 10, 110, 60}}};
    for (const Case& c : cases) {
        auto parent = Add<TGWNodePart>(*fWindow.Get(), c.parent);
        auto centring = Add<TGWAutoCenteringPart>(*parent.Get(), {0, 0, 10, 10});
        centring->SetBorder(10);
        auto child = Add<TGWLeafPart>(*centring.Get(), {3, 3, 103, 53});
        centring->Center(true);
        TQRRect size, placed;
        centring->GetBoundsToParent(size);
        child->GetBoundsToParent(placed);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(placed, c.child);
        fWindow->RemoveChild(parent.Get());
        parent->Detach();
    }
}

TEST_F(GWDecorationPartTest, AnAutoCenteringPartMovesOnlyOnChangeAndRedrawsItsMargins)
{
    auto parent = Add<TGWNodePart>(*fWindow.Get(), {10, 10, 310, 210});
    auto centring = Add<TGWAutoCenteringPart>(*parent.Get(), {0, 0, 300, 200});
    auto child = Add<TGWLeafPart>(*centring.Get(), {100, 75, 200, 125});
    fWindow->invalidated.clear();
    // Already in place: nothing moves and nothing is invalidated.
    centring->Center(true);
    EXPECT_TRUE(fWindow->invalidated.empty());

    // The child grows: it is centred again, and the four margins (root coordinates) are
    // invalidated with the child's own old and new areas, never the whole part.
    child->SetBounds({100, 75, 220, 145}, false, false);
    fWindow->invalidated.clear();
    centring->Center(true);
    TQRRect placed;
    child->GetBoundsToParent(placed);
    EXPECT_EQ(placed, (TQRRect{90, 65, 210, 135}));
    const std::vector<TQRRect>& rects = fWindow->invalidated;
    EXPECT_TRUE(Covers(rects, {10, 10, 310, 75}));
    EXPECT_TRUE(Covers(rects, {10, 75, 100, 145}));
    EXPECT_TRUE(Covers(rects, {220, 75, 310, 145}));
    EXPECT_TRUE(Covers(rects, {10, 145, 310, 210}));
    EXPECT_FALSE(Covers(rects, {10, 10, 310, 210}));

    // Without strip invalidation the whole part.
    centring->SetStripInvalidation(false);
    child->SetBounds({0, 0, 50, 50}, false, false);
    fWindow->invalidated.clear();
    centring->Center(true);
    EXPECT_TRUE(Covers(fWindow->invalidated, {10, 10, 310, 210}));

    // The margins are drawn in the margin colour around the child.
    centring->SetMarginColor({0xFFFF, 0, 0});
    DrawWindow();
    EXPECT_TRUE(Is(12, 12, 0xFF0000));
    EXPECT_TRUE(Is(300, 200, 0xFF0000));
    parent->Detach();
}

TEST_F(GWDecorationPartTest, AFrameDrawsTheEdgesItIsTold)
{
    struct Case {
        int16 edges;
        bool left, bottom, right, top;
    };
    const Case cases[] = {{5, true, false, true, false},
                          {0, false, false, false, false},
                          {15, true, true, true, true},
                          {kGWFrameTop | kGWFrameBottom, false, true, false, true}};
    auto frame = Add<TGWFramePart>(*fWindow.Get(), {20, 20, 120, 80});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edges);
        frame->SetEdges(c.edges);
        DrawWindow();
        EXPECT_EQ(Is(20, 50, 0), c.left);
        EXPECT_EQ(Is(70, 79, 0), c.bottom);
        EXPECT_EQ(Is(119, 50, 0), c.right);
        EXPECT_EQ(Is(70, 20, 0), c.top);
        // Nothing inside or outside.
        EXPECT_TRUE(Is(70, 50, kWhite));
        EXPECT_TRUE(Is(19, 50, kWhite));
        EXPECT_TRUE(Is(120, 50, kWhite));
    }
    // A wider pen keeps inside the bounds.
    frame->SetEdges(kGWFrameRight);
    frame->SetWidth(3);
    DrawWindow();
    EXPECT_TRUE(Is(117, 50, 0));
    EXPECT_TRUE(Is(119, 50, 0));
    EXPECT_TRUE(Is(116, 50, kWhite));
    EXPECT_TRUE(Is(120, 50, kWhite));
}

TEST_F(GWDecorationPartTest, ALineRunsThroughTheMiddleOfItsLongerSide)
{
    auto flat = Add<TGWLinePart>(*fWindow.Get(), {10, 10, 110, 13});
    flat->SetEmbossed(false);
    auto tall = Add<TGWLinePart>(*fWindow.Get(), {200, 10, 206, 110});
    DrawWindow();
    // 3 high and 100 wide: horizontal at top + 1.
    EXPECT_TRUE(Is(10, 11, 0));
    EXPECT_TRUE(Is(109, 11, 0));
    EXPECT_TRUE(Is(60, 10, kWhite));
    EXPECT_TRUE(Is(60, 12, kWhite));
    // Embossed and narrower than high: etched at left + 3, light then the colour beside it.
    EXPECT_TRUE(Is(203, 50, Scheme(TQRColorScheme::kLight)));
    EXPECT_TRUE(Is(204, 50, 0));
    EXPECT_TRUE(Is(202, 50, kWhite));
}

TEST_F(GWDecorationPartTest, ARectsBevelsFollowItsFlagsAndThickness)
{
    const uint32 light = Scheme(6), dark = Scheme(9);
    auto rect = Add<TGWRectPart>(*fWindow.Get(), {20, 20, 80, 80});
    // Thickness 3: one pair of shading lines, one pixel inside the outer frame.
    rect->SetThickBevel(true);
    rect->SetThickness(3);
    DrawWindow();
    EXPECT_TRUE(Is(21, 50, light));
    EXPECT_TRUE(Is(50, 21, light));
    EXPECT_TRUE(Is(78, 50, dark));
    EXPECT_TRUE(Is(50, 78, dark));
    EXPECT_FALSE(Is(22, 50, dark));
    // Thickness 4: a second pair just outside the inner frame, the other way round.
    rect->SetThickness(4);
    DrawWindow();
    EXPECT_TRUE(Is(21, 50, light));
    EXPECT_TRUE(Is(23, 50, dark));
    EXPECT_TRUE(Is(50, 23, dark));
    EXPECT_TRUE(Is(76, 50, light));
    EXPECT_TRUE(Is(50, 76, light));
    EXPECT_TRUE(Is(78, 50, dark));

    // Sunken: light one pixel down and right of the dark frame, which lies over it.
    rect->SetThickBevel(false);
    DrawWindow();
    EXPECT_TRUE(Is(20, 50, dark));
    EXPECT_TRUE(Is(21, 50, light));
    EXPECT_TRUE(Is(78, 50, dark));
    EXPECT_TRUE(Is(79, 50, light));
    // Not embossed: a plain frame in the colour.
    rect->SetEmbossed(false);
    rect->SetColor({0, 0, 0xFFFF});
    DrawWindow();
    EXPECT_TRUE(Is(20, 50, 0x0000FF));
    EXPECT_TRUE(Is(79, 50, 0x0000FF));
    EXPECT_TRUE(Is(21, 50, kWhite));

    // Resized in place: the swept strips and the frame bands, never the whole rect.
    fWindow->invalidated.clear();
    rect->SetBounds({20, 20, 70, 90}, true, false);
    EXPECT_FALSE(Covers(fWindow->invalidated, {20, 20, 80, 80}));
    EXPECT_TRUE(Covers(fWindow->invalidated, {66, 20, 70, 90}));
    EXPECT_TRUE(Covers(fWindow->invalidated, {20, 76, 70, 80}));
}

TEST_F(GWDecorationPartTest, ASolidColourFillsWithItsOwnColourOrASchemeColour)
{
    auto solid = Add<TGWSolidColorPart>(*fWindow.Get(), {30, 30, 60, 60});
    solid->SetColor({{0x1200, 0x3400, 0x5600}, 0});
    DrawWindow();
    EXPECT_TRUE(Is(45, 45, 0x123456));
    solid->SetColor({{0x1200, 0x3400, 0x5600}, 7});
    DrawWindow();
    EXPECT_TRUE(Is(45, 45, Scheme(7)));
    // Half transparent: over what the window's buffer holds there, since the part claims its
    // area and nothing is drawn behind it.
    solid->SetColor({{0xFFFF, 0xFFFF, 0xFFFF}, 0});
    DrawWindow();
    solid->SetColor({{0, 0, 0}, 0});
    solid->SetTransparency(0.5f);
    DrawWindow();
    const uint32 grey = PixelAt({45, 45});
    EXPECT_NEAR(double(grey & 0xFF), 128.0, 2.0);
}

TEST_F(GWDecorationPartTest, ALabelRedrawsOnChangeShowsNumbersAndGreysWhenDisabled)
{
    auto label = Add<TGWStaticTextPart>(*fWindow.Get(), {20, 20, 200, 40});
    fWindow->invalidated.clear();
    label->SetText(TQRString255("Hello"));
    label->SetText(TQRString255("Hello"));
    EXPECT_EQ(fWindow->invalidated.size(), 1u);

    const float pi = 3.14159f;
    label->SetValue(&pi, kGWTypeFloat, true, false);
    EXPECT_STREQ(label->GetText().Buffer(), "3.14");
    fBackEnd->SetDecimalSeparator(',');
    label->SetValue(&pi, kGWTypeFloat, true, false);
    EXPECT_STREQ(label->GetText().Buffer(), "3,14");
    float back = 0;
    label->GetValue(&back, kGWTypeFloat);
    EXPECT_FLOAT_EQ(back, 3.14f);
    const int32 number = -42;
    label->SetValue(&number, kGWTypeLong, true, false);
    int16 shortValue = 0;
    label->GetValue(&shortValue, kGWTypeShort);
    EXPECT_EQ(shortValue, -42);

    // Its own colour when enabled; scheme colour 23 when disabled, whatever the colour.
    label->SetText(TQRString255("MMMMMMMM"));
    label->SetFillColor(0xFFFF, 0, 0);
    // Text is antialiased: pixels near the colour count.
    auto countOf = [&](uint32 rgb) {
        int32 n = 0;
        for (int32 y = 20; y < 40; ++y)
            for (int32 x = 20; x < 120; ++x) {
                const uint32 p = PixelAt({x, y});
                bool near = true;
                for (int32 shift : {0, 8, 16})
                    near = near && std::abs(int32((p >> shift) & 0xFF) - int32((rgb >> shift) & 0xFF)) < 40;
                n += near;
            }
        return n;
    };
    DrawWindow();
    EXPECT_GT(countOf(0xFF0000), 20);
    label->SetEnabled(false);
    DrawWindow();
    EXPECT_EQ(countOf(0xFF0000), 0);
    EXPECT_GT(countOf(Scheme(TGWStaticTextPart::kDisabledTextColor)), 20);
}

TEST_F(GWDecorationPartTest, AGroupBoxPlacesItsFrameAndTitleGap)
{
    auto box = Add<TGWBallonPart>(*fWindow.Get(), {20, 20, 220, 140});
    const uint32 line = Scheme(10), shade = Scheme(6);
    // No title: the frame at the top of the bounds and no gap.
    DrawWindow();
    EXPECT_TRUE(Is(40, 20, line));
    EXPECT_TRUE(Is(40, 21, shade));
    EXPECT_TRUE(Is(20, 80, line));
    EXPECT_TRUE(Is(218, 80, line));
    EXPECT_TRUE(Is(219, 80, shade));
    EXPECT_TRUE(Is(120, 138, line));
    EXPECT_TRUE(Is(218, 138, line));
    EXPECT_TRUE(Is(219, 139, shade));

    // A title: the frame 8 lower, a gap from 8 to past the title.
    const TQRString255 title("Group");
    box->SetTitle(title);
    const int32 width = QRMeasureText(title, box->GetPartInfo().textStyle);
    const int32 plainEnd = 20 + TGWBallonPart::kTitleOffset + width + 2;
    DrawWindow();
    EXPECT_TRUE(Is(24, 28, line));
    EXPECT_FALSE(Is(29, 28, line));
    EXPECT_TRUE(Is(plainEnd + 2, 28, line));
    // Check room: the title and the gap's end move 18 further right.
    box->SetCheckRoom(true);
    box->Invalidate();
    DrawWindow();
    EXPECT_FALSE(Is(plainEnd + 2, 28, line));
    EXPECT_TRUE(Is(plainEnd + 20, 28, line));

    // Resized in place: the swept strip and 2-pixel bands along the far edges only.
    fWindow->invalidated.clear();
    box->SetBounds({20, 20, 200, 150}, true, true);
    const std::vector<TQRRect>& rects = fWindow->invalidated;
    EXPECT_FALSE(Covers(rects, {20, 20, 220, 150}));
    EXPECT_TRUE(Covers(rects, {198, 20, 200, 150}));
    EXPECT_TRUE(Covers(rects, {20, 138, 200, 140}));
    for (const TQRRect& r : rects)
        EXPECT_TRUE(r.Width() <= 20 || r.Height() <= 10) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

TEST_F(GWDecorationPartTest, AClockRedrawsAfterItsMinuteOrSecondMayHaveChanged)
{
    setenv("TZ", "UTC", 1);
    tzset();
    fBackEnd->SetWallClock(1709211909);  // 13:05:09
    auto clock = Add<TGWClockPart>(*fWindow.Get(), {20, 20, 120, 44});
    const uint32 start = QRTickCount();
    auto after = [&](uint32 ticks) {
        fWindow->invalidated.clear();
        fBackEnd->SetNow(uint64(start + ticks) * 16);
        QRRunTimers();
        return !fWindow->invalidated.empty();
    };
    // Without seconds: the timer fires every 58 ticks, the part redraws past 360.
    EXPECT_FALSE(after(59));
    EXPECT_FALSE(after(348));
    EXPECT_TRUE(after(407));
    // With seconds: past 60 ticks since the last drawing.
    clock->SetShowSeconds(true);
    DrawWindow();
    const uint32 drawn = clock->GetLastDrawnTick() - start;
    EXPECT_FALSE(after(drawn + 58));
    EXPECT_TRUE(after(drawn + 116));

    // The face shows the wall clock: the same minute draws alike, another one differently.
    clock->SetShowSeconds(false);
    auto face = [&] {
        DrawWindow();
        std::vector<uint32> pixels;
        for (int32 y = 20; y < 44; ++y)
            for (int32 x = 20; x < 120; ++x)
                pixels.push_back(PixelAt({x, y}));
        return pixels;
    };
    const std::vector<uint32> first = face();
    fBackEnd->SetWallClock(1709211909 + 30);
    EXPECT_EQ(face(), first);
    fBackEnd->SetWallClock(1709211909 + 3600);
    EXPECT_NE(face(), first);
    // A clock of no size draws nothing and does not fail.
    clock->SetBounds({20, 20, 20, 20}, true, false);
    DrawWindow();
}
