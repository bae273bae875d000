/*
 * Puts dials in a test window and compares the angle they hold with the numbers that go in and
 * come out. A typed record sent with kGWMsgValueUpdate is scaled and snapped, while SetValue takes
 * degrees as they are; GetValue gives degrees back and NeedleTip the point where the needle ends.
 * With notify, SetValue also sends radians to the linked parts and an activation to the listeners.
 * The last test writes a dial as text and reads it into a new one.
 */
#include "GWDialPart.h"
#include "GWFloatRecorder.h"
#include "GWPartStreamSupport.h"
#include "GWScrollTestSupport.h"
#include "GWTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace GWTest;

class GWDialPartTest : public TScrollTest {
protected:
    TQRCountedPtr<TGWDialPart> Dial(const TQRPoint& at, bool needle = true)
    {
        TQRCountedPtr<TGWDialPart> dial = Add<TGWDialPart>(*fWindow.Get(), {at.x, at.y, at.x + 32, at.y + 32});
        dial->SetDrawsNeedle(needle);
        return dial;
    }
    static double Degrees(TGWDialPart& dial)
    {
        double degrees = 0;
        dial.GetValue(&degrees, kGWTypeDouble);
        return degrees;
    }
    static void Receive(TGWDialPart& dial, TGWTypedValue value)
    {
        dial.HandleMessage(kGWMsgValueUpdate, nullptr, &value);
    }
};

TEST_F(GWDialPartTest, ANewDialIsThirtyTwoSquareAndShowsNoAngle)
{
    TQRCountedPtr<TGWDialPart> dial;
    TGWDialPart::Create(dial);
    TQRPoint size;
    dial->GetSize(size);
    EXPECT_EQ(size, (TQRPoint{32, 32}));
    EXPECT_EQ(Degrees(*dial.Get()), 0.0);
    EXPECT_EQ(dial->NeedleTip(), (TQRPoint{16, 2}));
}

TEST_F(GWDialPartTest, LinkedNumbersAreScaledDegreesCutToTheSnapAngle)
{
    TQRCountedPtr<TGWDialPart> dial = Dial({20, 20});
    Receive(*dial.Get(), TGWTypedValue::Long(90));
    EXPECT_NEAR(Degrees(*dial.Get()), 90, 1e-9);
    // The tip is in the dial's own coordinates, not the window's: angle 0 points up to (16, 2),
    // and 90 degrees turns it clockwise to (30, 16), 14 from the centre (16, 16).
    EXPECT_EQ(dial->NeedleTip(), (TQRPoint{30, 16}));
    // A snap angle of 15 degrees. The cut goes toward zero and not to the nearest step: 100 gives
    // 90, 14 gives 0, and -20 gives -15 rather than -30.
    dial->SetSnapAngle(std::numbers::pi / 12);
    struct Case {
        float scale;
        TGWTypedValue value;
        double degrees;
    };
    TGWTypedValue real;
    real.type = kGWTypeFloat;
    real.floatValue = 50;
    for (const Case& c : {Case{1, TGWTypedValue::Long(100), 90}, Case{1, TGWTypedValue::Long(14), 0},
                          Case{1, TGWTypedValue::Long(-20), -15}, Case{2, real, 90}}) {
        // The scale multiplies before the cut: the float 50 at scale 2 is 100 degrees, which snaps
        // to 90.
        dial->GetPartInfo().dataScale = c.scale;
        Receive(*dial.Get(), c.value);
        EXPECT_NEAR(Degrees(*dial.Get()), c.degrees, 1e-6) << c.value.longValue;
    }
    // Other records leave the angle.
    TGWTypedValue other;
    other.type = kGWTypeDouble;
    other.doubleValue = 7;
    Receive(*dial.Get(), other);
    EXPECT_NEAR(Degrees(*dial.Get()), 90, 1e-6);
    // Set directly, the angle is not snapped.
    const double degrees = 100;
    dial->SetValue(&degrees, kGWTypeDouble, true, false);
    EXPECT_NEAR(Degrees(*dial.Get()), 100, 1e-9);
}

TEST_F(GWDialPartTest, SettingWithNotifyAnnouncesThenTellsTheLinkedPartsInRadians)
{
    TQRCountedPtr<TGWDialPart> dial = Dial({20, 20});
    TQRCountedPtr<TFloatRecorder> linked = Add<TFloatRecorder>(*fWindow.Get(), {300, 0, 301, 1}, 'recd');
    Link(dial->GetLinkedParts(), {'recd'});
    TQRCountedPtr<THandler> listener;
    listener.Adopt(new THandler("listener"));
    dial->AddListener(listener.Get());
    // On the way out the scale divides: 180 degrees is pi at scale 1 and pi / 2 at scale 2. Scale
    // 0 sends the same as scale 1, so there is no division by zero.
    for (auto [scale, expected] : {std::pair{1.0f, 3.1415927f}, std::pair{2.0f, 1.5707964f}, std::pair{0.0f, 3.1415927f}}) {
        dial->GetPartInfo().dataScale = scale;
        const double degrees = 180;
        dial->SetValue(&degrees, kGWTypeDouble, false, true);
        ASSERT_FALSE(linked->floats.empty());
        EXPECT_FLOAT_EQ(linked->floats.back(), expected) << scale;
    }
    EXPECT_EQ(std::count(listener->messages.begin(), listener->messages.end(), kGWMsgActivated), 3);
    dial->RemoveListener(listener.Get());
}

TEST_F(GWDialPartTest, StreamKeepsEveryField)
{
    TQRCountedPtr<TGWDialPart> dial = Dial({20, 20});
    dial->SetAngle(1.25);
    dial->SetSnapAngle(0.5);
    dial->SetColor({1000, 2000, 3000});
    std::string text = WrittenPart(*dial.Get());
    for (const char* field : {"Colr", "StAn 1.25", "SnAn 0.5", "DrwN 1", "CmpA 0"})
        EXPECT_NE(text.find(field), std::string::npos) << field << "\n" << text;
    TTree read = ReadPartText(text);
    auto* copy = dynamic_cast<TGWDialPart*>(read.Get());
    ASSERT_NE(copy, nullptr);
    // 1.25 and 0.5 are exact in binary and short in text, so the comparison needs no tolerance.
    EXPECT_EQ(copy->GetAngle(), 1.25);
    EXPECT_EQ(copy->GetSnapAngle(), 0.5);
    EXPECT_TRUE(copy->DrawsNeedle());
    EXPECT_EQ(copy->GetColor(), (TQRRGB48{1000, 2000, 3000}));
}

} // namespace
