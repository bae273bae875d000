/*
 * Checks a round slider's layout, its conversion between values and points on the circle, and its
 * written record. The fixture's helper puts a new slider in the window, gives it values and a
 * display mode and lays it out, and the tests then read the centre, radius and size that the
 * layout set. Expected positions are worked out from the dial image's own bounds or from that
 * centre and radius, so they follow the image.
 */
#include "GWCircularSliderPart.h"
#include "GWPartStreamSupport.h"
#include "GWScrollTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace GWTest;

// Two pi as a float, so the range from 0 to this value is one whole turn.
constexpr float kTurn = 6.2831855f;

class GWCircularSliderPartTest : public TScrollTest {
protected:
    TGWCircularSliderPart& Dial(std::vector<float> values, int32 mode, const TQRPoint& at = {20, 20})
    {
        // The 10 by 10 frame is only a start: the layout below gives the part the size of its dial
        // image.
        fSlider = Add<TGWCircularSliderPart>(*fWindow.Get(), {at.x, at.y, at.x + 10, at.y + 10});
        fSlider->SetValueList(values.data(), int32(values.size()));
        fSlider->SetDisplayMode(mode);
        fSlider->LayoutSlider();
        return *fSlider.Get();
    }
    TQRPoint Screen(const TQRPoint& local) { return TScrollTest::Screen(*fSlider.Get(), local); }

    TQRCountedPtr<TGWCircularSliderPart> fSlider;
};

TEST_F(GWCircularSliderPartTest, TheDialImageSizesThePartAndPlacesTheCircle)
{
    TQRRect image;
    TGWCircularSliderPart& dial = Dial({0, 1, kTurn}, 1);
    dial.GetDialImage().GetBounds(image);
    ASSERT_GE(image.Width(), 48);
    TQRPoint size;
    dial.GetSize(size);
    EXPECT_EQ(size, (TQRPoint{image.Width(), image.Height()}));
    EXPECT_EQ(dial.GetCentre(), (TQRPoint{image.Width() / 2 - 1, image.Height() / 2 - 2}));
    // The widest half width of the round thumbs and the pointer thumb is 5.
    EXPECT_EQ(dial.GetWidestHalfWidth(), 5);
    // A 48 by 48 image would give the centre (23, 22) and the radius 24 - 5 - 2 = 17.
    EXPECT_EQ(dial.GetRadius(), std::min(image.Width(), image.Height()) / 2 - 5 - 2);
    // With a title and a value the dial moves down and the part grows.
    dial.SetDisplayMode(0);
    dial.LayoutSlider();
    dial.GetSize(size);
    EXPECT_EQ(size, (TQRPoint{image.Width(), 25 + image.Height() + 16}));
    EXPECT_EQ(dial.GetTrackRect().top, 25);
}

TEST_F(GWCircularSliderPartTest, AnglesGrowAnticlockwiseFromTheRight)
{
    TGWCircularSliderPart& dial = Dial({0, 1, kTurn}, 1);
    const TQRPoint c = dial.GetCentre();
    const int32 r = dial.GetRadius();
    const float pi = std::numbers::pi_v<float>;
    // Screen y grows downwards, so a quarter turn anticlockwise from the right is r above the
    // centre.
    EXPECT_EQ(dial.ValueToOffset(pi / 2), (TQRPoint{c.x, c.y - r}));
    EXPECT_EQ(dial.ValueToOffset(0), (TQRPoint{c.x + r, c.y}));
    EXPECT_EQ(dial.ValueToOffset(pi), (TQRPoint{c.x - r, c.y}));
    dial.SetZeroAngle(pi / 2);
    EXPECT_EQ(dial.ValueToOffset(0), (TQRPoint{c.x, c.y - r}));
    // The left point is at angle pi; less the zero angle of pi / 2, that leaves the value pi / 2.
    EXPECT_NEAR(dial.OffsetToValue({c.x - 10, c.y}), pi / 2, 1e-5);
    // Any distance from the centre, also none, gives an angle.
    dial.SetZeroAngle(0);
    EXPECT_NEAR(dial.OffsetToValue({c.x, c.y - 3}), pi / 2, 1e-5);
    EXPECT_TRUE(std::isfinite(dial.OffsetToValue(c)));
}

TEST_F(GWCircularSliderPartTest, TheAngleNearestTheCurrentValueIsChosenAlsoFarFromZero)
{
    TGWCircularSliderPart& dial = Dial({-1e9f, 6.0f, 1e9f}, 1);
    const TQRPoint c = dial.GetCentre();
    // Just past the seam from 6.0: above 2 pi, not 0.3.
    const TQRPoint past = {c.x + GWSliderTruncate(20 * std::cos(0.3)), c.y - GWSliderTruncate(20 * std::sin(0.3))};
    // Cut to whole pixels, the offsets are 19 and 5, an angle of about 0.257 instead of 0.3, so
    // 0.05 is allowed.
    EXPECT_NEAR(dial.OffsetToValue(past), 0.3 + 2 * std::numbers::pi, 0.05);
    // Many turns away, a float's turn would be lost: one step finds it all the same.
    const float far = 1e7f;
    dial.SetThumbValues(1, &far, 1, false, false, false);
    const float found = dial.OffsetToValue(past);
    // The nearest angle is at most half a turn away, about 3.14. Floats near 1e7 are 1 apart, so
    // the limit of 4 leaves room for rounding.
    EXPECT_LE(std::abs(found - far), 4.0f) << found;
}

TEST_F(GWCircularSliderPartTest, ReadingPutsTheFrameworkSkinsBackAndKeepsTheZeroAngle)
{
    TGWCircularSliderPart& dial = Dial({0, 1, kTurn}, 0);
    dial.SetZeroAngle(0.5f);
    std::string text = WrittenPart(dial);
    // The replacement below needs a found position, since replacing at npos throws.
    ASSERT_NE(text.find("ThI1 13092"), std::string::npos) << text;
    text.replace(text.find("ThI1 13092"), 10, "ThI1 55");
    TTree read = ReadPartText(text);
    auto* copy = dynamic_cast<TGWCircularSliderPart*>(read.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSkinID(0), kGWSkinRoundThumb);
    EXPECT_EQ(copy->GetSkinID(1), kGWSkinSliderThumb);
    EXPECT_EQ(copy->GetZeroAngle(), 0.5f);
    EXPECT_EQ(copy->GetValueAt(1), 1.0f);
    // Only the first occurrence of the class name becomes the alias.
    const size_t at = text.find(kGWCircularSliderPartClassName);
    text.replace(at, std::strlen(kGWCircularSliderPartClassName), kGWCircularSliderAlias);
    TTree alias = ReadPartText(text);
    EXPECT_NE(dynamic_cast<TGWCircularSliderPart*>(alias.Get()), nullptr);
}

} // namespace
