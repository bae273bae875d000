/*
 * Checks a slider whose value list holds the minimum first, the maximum last and the thumbs
 * between them, numbered from 1. The fixture's helper builds a slider in a test window, sets its
 * values and mode, lays it out and keeps it alive for the test. The tests then compare pixels with
 * values in both directions, over several scales, empty ranges and a sub-range. Others check the
 * layout rectangles, key handling and how equal thumbs are spread. The last ones write a part as
 * text, alter that text and read it back. Settings that move the track or rail must be followed by
 * a new layout before the geometry is asked for.
 */
#include "GWLinearSliderPart.h"
#include "GWPartStreamSupport.h"
#include "GWScrollTestSupport.h"
#include "QRPlatformEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace GWTest;

class GWLinearSliderPartTest : public TScrollTest {
protected:
    void TearDown() override
    {
        // The counted references go first, while the base fixture is still set up.
        fSliders.clear();
        TScrollTest::TearDown();
    }
    // A slider of the values in the window; display mode 1 makes the whole part the track.
    TGWLinearSliderPart& Slider(const TQRRect& bounds, std::vector<float> values, int32 mode = 1,
                                bool overlap = false)
    {
        TQRCountedPtr<TGWLinearSliderPart> slider = Add<TGWLinearSliderPart>(*fWindow.Get(), bounds);
        // The overlap setting decides how much room the rail leaves at its ends, so it must be in
        // place before the layout below.
        slider->SetAllowsOverlap(overlap);
        slider->SetValueList(values.data(), int32(values.size()));
        slider->SetDisplayMode(mode);
        slider->LayoutSlider();
        // This reference keeps the part alive after the local pointer goes, so the returned C++
        // reference stays good until TearDown.
        fSliders.push_back(slider);
        return *slider.Get();
    }
    std::vector<TQRCountedPtr<TGWLinearSliderPart>> fSliders;
};

TEST_F(GWLinearSliderPartTest, RegisteredUnderItsNameAndBothAliases)
{
    const std::string text = WrittenPart(Slider({0, 0, 218, 20}, {0, 50, 100}));
    const size_t at = text.find(kGWLinearSliderPartClassName);
    // The assertion guards the replace in the loop, which would throw if given npos as its
    // position.
    ASSERT_NE(at, std::string::npos) << text;
    for (const char* name : {kGWLinearSliderPartClassName, kGWSliderPartAlias, kGWLinearSliderAlias}) {
        std::string named = text;
        // Only the first occurrence changes. The first pass puts the same name back and so shows
        // that the untouched text can be read.
        named.replace(at, std::strlen(kGWLinearSliderPartClassName), name);
        TTree read = ReadPartText(named);
        EXPECT_NE(dynamic_cast<TGWLinearSliderPart*>(read.Get()), nullptr) << name;
    }
}

TEST_F(GWLinearSliderPartTest, TheLinearScaleMapsValuesToTheRailAndBack)
{
    // With overlap the rail runs from 8 to the width - 10: 8 to 208.
    TGWLinearSliderPart& slider = Slider({0, 0, 218, 20}, {0, 50, 100}, 1, true);
    EXPECT_EQ(slider.GetRailStart().x, 8);
    EXPECT_EQ(slider.GetRailEnd().x, 208);
    EXPECT_EQ(slider.GetRailStart().y, 10);
    // 200 pixels carry 100 units, so 25 stands 50 pixels after the start: 8 + 50 = 58. In the
    // other direction 108 gives (108 - 8) / 2 = 50, while 3 and 300 lie off the rail and are held
    // to its end values.
    EXPECT_EQ(slider.ValueToOffset(25).x, 58);
    for (auto [x, value] : {std::pair{108, 50.0f}, std::pair{3, 0.0f}, std::pair{300, 100.0f}, std::pair{8, 0.0f}})
        EXPECT_EQ(slider.OffsetToValue({x, 10}), value) << x;
}

TEST_F(GWLinearSliderPartTest, EveryScaleGivesBackTheValueItPlacedAndTheTwoSidedMiddleIsTheRailMiddle)
{
    TGWLinearSliderPart& slider = Slider({0, 0, 418, 20}, {0, 50, 100}, 1, true);
    const int32 x0 = slider.GetRailStart().x;
    const int32 x1 = slider.GetRailEnd().x;
    for (int32 kind : {kGWSliderScaleLinear, kGWSliderScaleFalling, kGWSliderScaleTwoSided, kGWSliderScaleRising}) {
        slider.SetScaleKind(kind);
        int32 previous = INT32_MIN;
        for (float value : {0.0f, 5.0f, 20.0f, 37.5f, 50.0f, 62.5f, 80.0f, 95.0f, 100.0f}) {
            const int32 x = slider.ValueToOffset(value).x;
            EXPECT_GE(x, x0);
            EXPECT_LE(x, x1);
            // Back to within the worth of one pixel there, and to the same pixel.
            const float back = slider.OffsetToValue({x, 10});
            // A pixel is worth a different amount at each place on a curved scale, so the
            // tolerance is measured from the next pixel. At the rail's end std::min stops that
            // step, and just the 0.001 remains.
            const float pixel = std::abs(slider.OffsetToValue({std::min(x + 1, x1), 10}) - back) + 1e-3f;
            EXPECT_NEAR(back, value, pixel) << kind << " " << value;
            EXPECT_NEAR(slider.ValueToOffset(back).x, x, 1) << kind << " " << value;
            // Every scale rises from the start of the rail to its end.
            EXPECT_GE(x, previous) << kind << " " << value;
            previous = x;
        }
    }
    // At t = 0 the rising scale stands 11.9 % from the start, the falling one 11.9 % from the end.
    const double share = (1 - std::exp(-2.0)) / (std::exp(2.0) - std::exp(-2.0));
    // The share is 0.8647 / 7.2537, about 0.119. On this rail from 8 to 408 that is 47.7 pixels,
    // so value 50 falls near 56 when rising and near 360 when falling.
    slider.SetScaleKind(kGWSliderScaleRising);
    EXPECT_NEAR(slider.ValueToOffset(50).x, x0 + share * (x1 - x0), 1);
    slider.SetScaleKind(kGWSliderScaleFalling);
    EXPECT_NEAR(slider.ValueToOffset(50).x, x1 - share * (x1 - x0), 1);
    // The two-sided middle on the rail's true middle, in a track that does not start at 0.
    TGWLinearSliderPart& titled = Slider({0, 30, 418, 60}, {0, 50, 100}, 2, true);
    // Of a width of 418, 30 % puts the track's left edge near 125. A middle computed as if the
    // track began at 0 would miss the expected one.
    titled.SetTitleSplit(true, 30, 90);
    titled.LayoutSlider();
    titled.SetScaleKind(kGWSliderScaleTwoSided);
    const int32 middle = (titled.GetRailStart().x + titled.GetRailEnd().x) / 2;
    EXPECT_GT(titled.GetTrackRect().left, 100);
    EXPECT_EQ(titled.ValueToOffset(50).x, middle);
    // Values just below and just above 50 must land next to the middle, which shows that the two
    // halves join without a jump.
    EXPECT_LE(std::abs(titled.ValueToOffset(49.9f).x - middle), 1);
    EXPECT_LE(std::abs(titled.ValueToOffset(50.1f).x - middle), 1);
    EXPECT_NEAR(titled.OffsetToValue({middle, 10}), 50, 1e-3);
}

TEST_F(GWLinearSliderPartTest, DegenerateRangesAndRailsSitAtTheStart)
{
    // Minimum and maximum are equal, so a value's share of the range has no meaning. The start of
    // the rail is the answer for each scale, and for NaN too.
    TGWLinearSliderPart& slider = Slider({0, 0, 218, 20}, {5, 5, 5}, 1, true);
    for (int32 kind : {kGWSliderScaleLinear, kGWSliderScaleFalling, kGWSliderScaleTwoSided, kGWSliderScaleRising}) {
        slider.SetScaleKind(kind);
        EXPECT_EQ(slider.ValueToOffset(5).x, 8) << kind;
        EXPECT_EQ(slider.ValueToOffset(NAN).x, 8) << kind;
    }
    // A rail of no length.
    TGWLinearSliderPart& narrow = Slider({0, 30, 18, 50}, {0, 50, 100}, 1, true);
    // With a width of 18 both ends fall on 8, since 18 - 10 = 8. Any value then maps to that
    // pixel, and the pixel maps back to the minimum.
    EXPECT_EQ(narrow.GetRailStart().x, narrow.GetRailEnd().x);
    EXPECT_EQ(narrow.ValueToOffset(75).x, narrow.GetRailStart().x);
    EXPECT_EQ(narrow.OffsetToValue({8, 0}), 0.0f);
}

TEST_F(GWLinearSliderPartTest, TheSubRangeHoldsTheLowValuesAtTheStartAndLimitsTheKeys)
{
    TGWLinearSliderPart& slider = Slider({0, 0, 218, 20}, {0, 30, 100}, 1, true);
    slider.SetSubRange(true, 20, 40);
    for (float value : {0.0f, 10.0f, 20.0f})
        EXPECT_EQ(slider.ValueToOffset(value).x, slider.GetRailStart().x) << value;
    // 70 lies inside the full range but above the sub-range's 40, so it is held at the end; going
    // back, a point past the rail gives 40 and not 100.
    EXPECT_EQ(slider.ValueToOffset(70).x, slider.GetRailEnd().x);
    EXPECT_EQ(slider.OffsetToValue({300, 0}), 40.0f);
    struct Case {
        int16 key;
        bool shift;
        float expected;
    };
    // From 30, keys 11 and 12 move by 2, a tenth of the sub-range's 20, and key 29 moves by 1.
    // Keys 1 and 4 go to the sub-range's ends, but with Shift key 1 reaches 0, the minimum of the
    // full range.
    for (const Case& c : {Case{1, false, 20}, Case{4, false, 40}, Case{11, false, 32}, Case{12, false, 28},
                          Case{1, true, 0}, Case{11, true, 40}, Case{29, false, 31}}) {
        const float start = 30;
        // Thumb 1 goes back to 30 before each key, so no case depends on the one before.
        slider.SetThumbValues(1, &start, 1, false, false, false);
        TQREvent event{};
        event.number = kQREventKeyDown;
        event.charCode = c.key;
        event.modifiers[kQRModifierShift] = c.shift;
        EXPECT_TRUE(slider.HandleKeyDown(event));
        EXPECT_NEAR(slider.GetValueAt(1), c.expected, 1e-4) << c.key << " " << c.shift;
    }
}

TEST_F(GWLinearSliderPartTest, LayoutsGiveTheTitleTrackAndValueRectangles)
{
    TGWLinearSliderPart& plain = Slider({0, 0, 200, 40}, {0, 50, 100}, 0);
    EXPECT_EQ(plain.GetTitleRect(), (TQRRect{0, 0, 200, 15}));
    EXPECT_EQ(plain.GetTrackRect(), (TQRRect{0, 15, 200, 30}));
    // The value shares the title's row and stops 5 pixels before the right edge; the entry is the
    // last 40 pixels of it.
    EXPECT_EQ(plain.GetValueRect(), (TQRRect{0, 0, 195, 15}));
    EXPECT_EQ(plain.GetEntryRect(), (TQRRect{155, 0, 195, 15}));
    TQRRect none;
    // An inverted rectangle stands for a piece that the layout leaves out.
    none.SetInverted();
    TGWLinearSliderPart& bare = Slider({0, 50, 200, 70}, {0, 50, 100}, 5);
    EXPECT_EQ(bare.GetTrackRect(), (TQRRect{0, 0, 200, 20}));
    EXPECT_EQ(bare.GetTitleRect(), none);
    EXPECT_EQ(bare.GetValueRect(), none);

    // One line: the track after the title, 40 pixels left for the value.
    TGWLinearSliderPart& line = Slider({0, 80, 300, 110}, {0, 50, 100}, 2);
    TQRHeapString title;
    title.AssignCString("Opacity");
    line.SetTitle(title);
    line.LayoutSlider();
    // The width is measured in the part's own text style, so the expected numbers hold for
    // whatever font is installed.
    const int32 titleWidth = QRMeasureText(title, line.GetPartInfo().textStyle);
    EXPECT_EQ(line.GetTrackRect(), (TQRRect{titleWidth, 0, 260, 30}));
    EXPECT_EQ(line.GetTitleRect().right, titleWidth);
    EXPECT_EQ(line.GetValueRect().left, 262);
    // The split puts the track between 20 % and 80 % of the width.
    line.SetTitleSplit(true, 20, 80);
    line.LayoutSlider();
    EXPECT_EQ(line.GetTrackRect().left, 60);
    EXPECT_EQ(line.GetTrackRect().right, 240);
}

TEST_F(GWLinearSliderPartTest, TheRailMakesRoomForPushedThumbsAndEqualThumbsStandSideBySide)
{
    TGWLinearSliderPart& slider = Slider({0, 0, 220, 20}, {0, 50, 50, 50, 100});
    const int32 hw = slider.GetHalfSize(0).x;
    ASSERT_EQ(hw, 5);
    // Without overlap: three thumbs' halves at each end.
    EXPECT_EQ(slider.GetRailStart().x, 8 + 3 * hw);
    EXPECT_EQ(slider.GetRailEnd().x, 220 - 10 - 3 * hw);
    // The middle thumb keeps its place and its neighbours shift by a full thumb width of 10, so
    // the edges meet without overlapping. Index -1 names no thumb and gets no shift.
    EXPECT_EQ(slider.GetThumbOrigin(1).x, -2 * hw);
    EXPECT_EQ(slider.GetThumbOrigin(2).x, 0);
    EXPECT_EQ(slider.GetThumbOrigin(3).x, 2 * hw);
    EXPECT_EQ(slider.GetThumbOrigin(-1).x, 0);
    for (int32 i = 1; i <= 3; ++i)
        slider.PlaceThumb(i);
    EXPECT_LE(slider.GetThumbRect(1).right, slider.GetThumbRect(2).left);
    EXPECT_LE(slider.GetThumbRect(2).right, slider.GetThumbRect(3).left);
    TGWLinearSliderPart& overlapping = Slider({0, 30, 220, 50}, {0, 50, 50, 50, 100}, 1, true);
    EXPECT_EQ(overlapping.GetRailStart().x, 8);
    EXPECT_EQ(overlapping.GetThumbOrigin(1).x, 0);
    EXPECT_EQ(overlapping.GetThumbOrigin(3).x, 0);
}

TEST_F(GWLinearSliderPartTest, StreamKeepsItsFieldsAndReadingResetsTheSkins)
{
    TGWLinearSliderPart& slider = Slider({0, 0, 220, 20}, {0, 30, 100});
    slider.SetScaleKind(kGWSliderScaleRising);
    slider.SetSubRange(true, -5, 60);
    std::string text = WrittenPart(slider);
    // The split's tag is absent until a split is set, which is why the text is written twice.
    EXPECT_EQ(text.find("TDRa"), std::string::npos);
    slider.SetTitleSplit(true, 10, 90);
    text = WrittenPart(slider);
    for (const char* field : {"RlI1 10012", "RlI2 10013", "RlI3 10012", "ScDi 3", "CstR 1", "TDRa 10"})
        EXPECT_NE(text.find(field), std::string::npos) << field << "\n" << text;
    // The text is edited to hold a foreign skin number, and a LinD field in place of ScDi. After
    // reading, the rail skin is the standard one again and LinD 0 has become the falling scale.
    text.replace(text.find("RlI2 10013"), 10, "RlI2 77");
    text.replace(text.find("ScDi 3"), 6, "LinD 0");
    TTree read = ReadPartText(text);
    auto* copy = dynamic_cast<TGWLinearSliderPart*>(read.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRailSkinID(2), kGWSkinRailMiddle);
    EXPECT_EQ(copy->GetSkinID(1), kGWSkinSliderThumb);
    EXPECT_EQ(copy->GetScaleKind(), kGWSliderScaleFalling);
    EXPECT_TRUE(copy->HasTitleSplit());
    // The sub-range is held inside the range.
    EXPECT_EQ(copy->GetSubRangeMinimum(), 0.0f);
    EXPECT_EQ(copy->GetSubRangeMaximum(), 60.0f);
    EXPECT_EQ(copy->GetValueAt(1), 30.0f);
    ASSERT_NE(copy->GetRailSkin(0), nullptr);
}

// A slider read as a node's child lays out before it joins the node: its track and rail are
// still in its own coordinates, not at its offset in the node.
TEST_F(GWLinearSliderPartTest, ASliderReadInsideANodeLaysOutInItsOwnCoordinates)
{
    TQRCountedPtr<TGWNodePart> node = Add<TGWNodePart>(*fWindow.Get(), {0, 0, 300, 200});
    TQRCountedPtr<TGWLinearSliderPart> slider = Add<TGWLinearSliderPart>(*node.Get(), {90, 150, 226, 185});
    slider->SetValueList(std::vector<float>{0, 20, 80, 100}.data(), 4);
    slider->SetDisplayMode(1);
    TTree read = ReadPartText(WrittenPart(*node.Get()));
    auto* copy = dynamic_cast<TGWNodePart*>(read.Get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetChildCount(), 1u);
    auto* child = dynamic_cast<TGWLinearSliderPart*>(copy->GetChildAt(0));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetTrackRect(), (TQRRect{0, 0, 136, 35}));
    // Half of the height 35, rounded down. In the node's coordinates it would lie beyond 150.
    EXPECT_EQ(child->GetRailStart().y, 17);
    EXPECT_LT(child->GetRailEnd().x, 136);
    node->Detach();
}

} // namespace
