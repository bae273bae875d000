/*
 * Checks a slider whose state is one list of floats: the first and last entries are the range
 * ends, and the entries between them are thumbs numbered from 1. Slider() places a slider in the
 * window and attaches a recorder; tests then change it through Set(), Key(), a message or a direct
 * call and compare the resulting list or single entries. The stream tests write the part as text,
 * edit that text and read it into a second slider. Slider() has to run before Set(), Key() or
 * Heard(), since these use the slider and recorder it leaves in the fixture.
 */
#include "GWBasicSliderPart.h"
#include "GWFloatRecorder.h"
#include "GWPartStreamSupport.h"
#include "GWScrollTestSupport.h"
#include "GWSliderTestSupport.h"
#include "GWTestSupport.h"
#include "QRPlatformEvent.h"
#include "QRScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace GWTest;

class GWBasicSliderPartTest : public TScrollTest {
protected:
    void SetUp() override
    {
        TScrollTest::SetUp();
        // The stream tests cast what ReadPartText() returns to TTestSlider, so the class has to be
        // registered under its name before any text is read.
        GWRegisterPart<TTestSlider>(kTestSliderName);
    }
    void TearDown() override
    {
        // A test that never calls Slider() has neither recorder nor slider, so this one check
        // covers both. The listener is detached while both objects are still held, and both
        // references are dropped before the base class tears down the window.
        if (fRecorder)
            fSlider->RemoveListener(fRecorder.Get());
        fRecorder = nullptr;
        fSlider = nullptr;
        TScrollTest::TearDown();
    }
    // A slider of the range and thumbs in the window, 240 x 30, with a recorder listening.
    TTestSlider& Slider(std::vector<float> values, bool overlap = false)
    {
        fSlider = Add<TTestSlider>(*fWindow.Get(), {20, 20, 260, 50}, 'sldr');
        fSlider->SetAllowsOverlap(overlap);
        // The count includes both range ends, so {0, 20, 60, 100} makes a slider with two thumbs.
        fSlider->SetValueList(values.data(), int32(values.size()));
        // The stream test relies on this mode: it looks for "DiPa 0" in the written text.
        fSlider->SetDisplayMode(0);
        fSlider->LayoutSlider();
        fSlider->PlaceAll();
        fRecorder.Adopt(new TValueRecorder);
        fSlider->AddListener(fRecorder.Get());
        return *fSlider.Get();
    }
    // Writes the values to consecutive thumbs starting at index first, while -1 adds a thumb
    // instead. All three flags stay off; the linked-value test calls SetThumbValues() directly
    // because it needs the second one on.
    void Set(int32 first, std::vector<float> values)
    {
        fSlider->SetThumbValues(first, values.data(), int32(values.size()), false, false, false);
    }
    // Sends one key-down straight to the slider and returns whether it was taken. The event starts
    // zeroed, so shift is the only modifier that can be on.
    bool Key(int16 charCode, bool shift = false)
    {
        TQREvent event{};
        event.number = kQREventKeyDown;
        event.charCode = charCode;
        event.modifiers[kQRModifierShift] = shift;
        return fSlider->HandleKeyDown(event);
    }
    // Filters the recorder's list by message type, keeping the order of arrival.
    std::vector<int32> Heard(int32 type) const
    {
        std::vector<int32> values;
        for (auto [t, v] : fRecorder->heard) {
            if (t == type)
                values.push_back(v);
        }
        return values;
    }

    // A counted reference, so a slider taken out of the window with RemoveFromParent() lives on
    // until the next Slider() call or TearDown() replaces it.
    TQRCountedPtr<TTestSlider> fSlider;
    TQRCountedPtr<TValueRecorder> fRecorder;
};

// ---- Value model -------------------------------------------------------------------------------

TEST_F(GWBasicSliderPartTest, ANewSliderHasOneThumbAtTheMaximumOfZeroToHundred)
{
    TQRCountedPtr<TTestSlider> slider;
    slider.Adopt(new TTestSlider);
    float f = 0;
    slider->GetValue(&f, kGWTypeFloat);
    EXPECT_EQ(f, 100.0f);
    float range[2] = {};
    slider->GetValue(range, kGWTypeFloatRange);
    EXPECT_EQ(range[0], 0.0f);
    EXPECT_EQ(range[1], 100.0f);
    float v3[3] = {};
    slider->GetValue(v3, kGWTypeVector3);
    // With a single thumb the minimum takes the middle place, where a slider with two thumbs
    // reports the second one.
    EXPECT_EQ(std::vector<float>(v3, v3 + 3), (std::vector<float>{100, 0, 100}));
    EXPECT_EQ(slider->GetThumbCount(), 1);
    EXPECT_EQ(slider->GetCurrentThumb(), 1);
}

TEST_F(GWBasicSliderPartTest, MovingThumbsAreHeldByNeighboursUnlessTheyMayOverlap)
{
    struct Case {
        bool overlap;
        int32 thumb;
        float value;
        float first, second;
    };
    // Without overlap a thumb stops at its neighbour: thumb 2 sent to 10 stays at 20, and thumb 1
    // sent to 80 stops at 60. With overlap the values may cross, and the list is not sorted
    // afterwards, so {20, 10} keeps each thumb's index. The range ends hold in both modes: 500
    // becomes 100 and -5 becomes 0.
    for (const Case& c : {Case{false, 2, 10, 20, 20}, Case{false, 1, 80, 60, 60}, Case{true, 2, 10, 20, 10},
                          Case{true, 1, 80, 80, 60}, Case{false, 2, 500, 20, 100}, Case{true, 1, -5, 0, 60}}) {
        Slider({0, 20, 60, 100}, c.overlap);
        Set(c.thumb, {c.value});
        EXPECT_EQ(fSlider->GetValueAt(1), c.first) << c.overlap << " " << c.thumb << " " << c.value;
        EXPECT_EQ(fSlider->GetValueAt(2), c.second) << c.overlap << " " << c.thumb << " " << c.value;
        fSlider->RemoveListener(fRecorder.Get());
        fSlider->RemoveFromParent();
    }
}

TEST_F(GWBasicSliderPartTest, SnappingRoundsHalfAwayFromZero)
{
    Slider({-100, 0, 100});
    fSlider->SetSnap(5);
    // With a snap of 5, 12.5 is 2.5 steps and goes to 3 steps, or 15, while 12.4 is 2.48 steps and
    // goes to 10. The negative pair fixes the direction of the tie: -12.5 must give -15, where
    // rounding halves upwards would give -10.
    for (auto [in, out] : {std::pair{12.4f, 10.0f}, std::pair{12.5f, 15.0f}, std::pair{-12.5f, -15.0f},
                           std::pair{-12.4f, -10.0f}}) {
        Set(1, {in});
        EXPECT_EQ(fSlider->GetValueAt(1), out) << in;
    }
    // A snap that is out of bounds turns snapping off. It is neither limited to the nearest bound
    // nor ignored, so the earlier 5 is lost as well.
    fSlider->SetSnap(101);
    EXPECT_EQ(fSlider->GetSnap(), 0.0f);
    fSlider->SetSnap(-1);
    EXPECT_EQ(fSlider->GetSnap(), 0.0f);
}

TEST_F(GWBasicSliderPartTest, AddingInsertsInOrderEndsOnlyBecomeCurrentAndStraySpansAreIgnored)
{
    Slider({0, 20, 60, 100});
    Set(-1, {40});
    EXPECT_EQ(fSlider->Values(), (std::vector<float>{0, 20, 40, 60, 100}));
    EXPECT_EQ(fSlider->GetCurrentThumb(), 2);
    // Beyond every thumb it goes last, without an ordering pass.
    Set(-1, {150});
    EXPECT_EQ(fSlider->Values(), (std::vector<float>{0, 20, 40, 60, 150, 100}));
    // Outside the thumb indices: nothing.
    Set(0, {5});
    // Thumb 4 exists here, holding 150, but two values starting there would run on to index 5, the
    // maximum. The whole call is dropped; the first value is not stored either.
    Set(4, {1, 2});
    EXPECT_EQ(fSlider->Values(), (std::vector<float>{0, 20, 40, 60, 150, 100}));
    // With the ends as thumbs, an end becomes current and keeps its value.
    fSlider->SetRangeEndsAreThumbs(true);
    Set(0, {5});
    EXPECT_EQ(fSlider->GetCurrentThumb(), 0);
    Set(5, {5});
    EXPECT_EQ(fSlider->GetCurrentThumb(), 5);
    EXPECT_EQ(fSlider->Values(), (std::vector<float>{0, 20, 40, 60, 150, 100}));
}

TEST_F(GWBasicSliderPartTest, RemovingNeverTakesTheLastThumbOrARangeEnd)
{
    Slider({0, 20, 60, 100});
    fSlider->RemoveThumb(1);
    EXPECT_EQ(fSlider->Values(), (std::vector<float>{0, 60, 100}));
    EXPECT_EQ(fSlider->GetCurrentThumb(), 1);
    // After the first removal, index 1 is the only thumb left, 0 and 2 are the range ends, and -1
    // and 7 lie outside the list. Each call must leave the list as it is.
    for (int32 index : {1, 0, 2, -1, 7})
        fSlider->RemoveThumb(index);
    EXPECT_EQ(fSlider->Values(), (std::vector<float>{0, 60, 100}));
    EXPECT_EQ(fSlider->GetLastThumbIndex(), 1);
}

// ---- Typed values and linked values ------------------------------------------------------------

TEST_F(GWBasicSliderPartTest, TypedValuesCoverTheThumbsFixedPointAndTruncatedRanges)
{
    Slider({0, 0.25f, 1});
    fSlider->SetDisplayKind(kGWSliderFraction);
    // For the fraction kind a long is a fixed-point number with 16 fraction bits, so 32768 / 65536
    // is 0.5.
    const int32 half = 32768;
    fSlider->SetValue(&half, kGWTypeLong, false, false);
    EXPECT_EQ(fSlider->GetValueAt(1), 0.5f);
    int32 n = 0;
    fSlider->GetValue(&n, kGWTypeLong);
    EXPECT_EQ(n, 32768);

    Slider({-2.7f, 1, 2, 3, 9.9f});
    int32 range[2] = {};
    fSlider->GetValue(range, kGWTypeLongRange);
    // The ends are cut towards zero: -2.7 gives -2, not the -3 of rounding down, and 9.9 gives 9,
    // not 10.
    EXPECT_EQ(range[0], -2);
    EXPECT_EQ(range[1], 9);
    float v2[2] = {};
    fSlider->GetValue(v2, kGWTypeVector2);
    EXPECT_EQ(std::vector<float>(v2, v2 + 2), (std::vector<float>{1, 2}));
    float v3[3] = {};
    fSlider->GetValue(v3, kGWTypeVector3);
    EXPECT_EQ(std::vector<float>(v3, v3 + 3), (std::vector<float>{1, 2, 3}));
    const float set[3] = {4, 5, 6};
    fSlider->SetValue(set, kGWTypeVector3, false, false);
    EXPECT_EQ(fSlider->Values(), (std::vector<float>{-2.7f, 4, 5, 6, 9.9f}));
    // The first two floats equal what thumbs 1 and 2 already hold, so this shows that a two-float
    // value leaves the third thumb at 6.
    fSlider->SetValue(set, kGWTypeVector2, false, false);
    EXPECT_EQ(fSlider->Values(), (std::vector<float>{-2.7f, 4, 5, 6, 9.9f}));

    // Two thumbs: (thumb 1, thumb 2, maximum).
    Slider({0, 3, 4, 10});
    fSlider->GetValue(v3, kGWTypeVector3);
    EXPECT_EQ(std::vector<float>(v3, v3 + 3), (std::vector<float>{3, 4, 10}));
}

TEST_F(GWBasicSliderPartTest, LinkedIntegersAreScaledWithoutAHalfUnitAndAZeroScaleCountsAsOne)
{
    Slider({0, 0, 1});
    fSlider->GetPartInfo().dataScale = 0.01f;
    TGWTypedValue value = TGWTypedValue::Long(50);
    // 50 times 0.01 is exactly the expected 0.5; adding half a unit before scaling would give
    // 0.505.
    fSlider->HandleMessage(kGWMsgValueUpdate, nullptr, &value);
    EXPECT_FLOAT_EQ(fSlider->GetValueAt(1), 0.5f);
    fSlider->GetPartInfo().dataScale = 0;
    value = TGWTypedValue::Long(1);
    fSlider->HandleMessage(kGWMsgValueUpdate, nullptr, &value);
    EXPECT_EQ(fSlider->GetValueAt(1), 1.0f);
    // A range arrives and the thumb is clamped into it.
    value.type = kGWTypeFloatPair;
    value.floats[0] = 0;
    value.floats[1] = 0.25f;
    fSlider->HandleMessage(kGWMsgValueUpdate, nullptr, &value);
    EXPECT_EQ(fSlider->Values(), (std::vector<float>{0, 0.25f, 0.25f}));

    // Out: the current thumb over the scale.
    TQRCountedPtr<TFloatRecorder> linked = Add<TFloatRecorder>(*fWindow.Get(), {300, 0, 301, 1}, 'recd');
    Link(fSlider->GetLinkedParts(), {'recd'});
    fSlider->GetPartInfo().dataScale = 0.5f;
    const float v = 0.2f;
    // The second flag sends the value on to the linked part. Going out, the value is divided by
    // the scale, so 0.2 / 0.5 arrives as 0.4.
    fSlider->SetThumbValues(1, &v, 1, false, true, false);
    ASSERT_EQ(linked->floats.size(), 1u);
    EXPECT_FLOAT_EQ(linked->floats[0], 0.4f);
}

// ---- Display -----------------------------------------------------------------------------------

TEST_F(GWBasicSliderPartTest, DisplayConversionsOfEveryKindGoBothWays)
{
    struct Case {
        int32 kind;
        float minimum, maximum, value, display;
    };
    Slider({0, 0, 100});
    // For the range percentage, a range that spans zero measures each side against its own end: in
    // -50 to 200, -25 shows as -50 and 100 shows as 50. A range above zero is measured from its
    // minimum, so 15 in 10 to 20 is 50. Radians are shown as degrees.
    for (const Case& c : {Case{kGWSliderPlain, 0, 100, 25, 25}, Case{kGWSliderFraction, 0, 1, 0.5f, 50},
                          Case{kGWSliderRadians, 0, 7, 3.14159265f, 180},
                          Case{kGWSliderRangePercent, -50, 200, -25, -50},
                          Case{kGWSliderRangePercent, -50, 200, 100, 50},
                          Case{kGWSliderRangePercent, 10, 20, 15, 50},
                          Case{kGWSliderRangePercent, 5, 5, 5, 0}}) {
        fSlider->SetDisplayKind(c.kind);
        fSlider->SetRange(c.minimum, c.maximum, false);
        EXPECT_NEAR(fSlider->ToDisplayValue(c.value), c.display, 1e-3) << c.kind << " " << c.value;
        // With equal ends the display value is 0 and no longer tells which value it came from, so
        // the way back is checked only for a range with some width.
        if (c.minimum != c.maximum) {
            EXPECT_NEAR(fSlider->FromDisplayValue(fSlider->ToDisplayValue(c.value)), c.value, 1e-4) << c.kind;
        }
    }
    // The plain kind scales by the factor; a factor of 0 would divide by zero and counts as 1.
    fSlider->SetDisplayKind(kGWSliderPlain);
    fSlider->SetValueFactor(2);
    EXPECT_EQ(fSlider->ToDisplayValue(3), 6.0f);
    EXPECT_EQ(fSlider->FromDisplayValue(6), 3.0f);
    fSlider->SetValueFactor(0);
    EXPECT_EQ(fSlider->ToDisplayValue(3), 3.0f);
    EXPECT_EQ(fSlider->FromDisplayValue(3), 3.0f);
}

TEST_F(GWBasicSliderPartTest, TheValueTextUsesTheDecimalsAndTheSystemSeparator)
{
    Slider({0, 12.25f, 100});
    fSlider->SetDecimals(2);
    fBackEnd->SetDecimalSeparator(',');
    TQRPortPtr drawing;
    fSlider->CopyDrawingPort(drawing);
    ASSERT_TRUE(drawing);
    TQRHeapString text;
    fSlider->FormatValue(text, *drawing.Get());
    // Only the first five characters are compared, so the test does not depend on what follows the
    // number in the text.
    EXPECT_EQ(std::string(text.Buffer(), size_t(text.GetByteLength())).substr(0, 5), "12,25");
    // Two thumbs: the separator position lies left of the second value.
    Slider({0, 10, 90, 100});
    fSlider->FormatValue(text, *drawing.Get());
    EXPECT_LT(fSlider->GetSeparatorPosition(), fSlider->GetValueRect().right);
    EXPECT_GT(fSlider->GetSeparatorPosition(), fSlider->GetValueRect().left);
    // Decimals out of bounds are limited to the nearest bound, unlike a snap, which falls back to
    // 0.
    fSlider->SetDecimals(-3);
    EXPECT_EQ(fSlider->GetDecimals(), 0);
    fSlider->SetDecimals(400);
    EXPECT_EQ(fSlider->GetDecimals(), kGWSliderMaxDecimals);
}

// ---- Keys --------------------------------------------------------------------------------------

TEST_F(GWBasicSliderPartTest, KeysStepByTheSnapOrOneDisplayUnitAndJumpByATenth)
{
    struct Case {
        int32 kind;
        float minimum, maximum, start;
        int16 key;
        bool shift;
        float expected;
    };
    // Keys 1 and 4 go to the ends, and 11 and 12 move by a tenth of the range, 20 in 0 to 200.
    // Keys 28 and 29 step down and up by one display unit, or ten with shift. The unit follows the
    // kind: in 10 to 20 one percent is 0.1, so 15 becomes 15.1, and ten percent down gives 14.
    for (const Case& c : {Case{kGWSliderPlain, 0, 100, 50, 1, false, 0}, Case{kGWSliderPlain, 0, 100, 50, 4, false, 100},
                          Case{kGWSliderPlain, 0, 200, 50, 11, false, 70}, Case{kGWSliderPlain, 0, 200, 50, 12, false, 30},
                          Case{kGWSliderPlain, 0, 100, 50, 28, false, 49}, Case{kGWSliderPlain, 0, 100, 50, 29, true, 60},
                          Case{kGWSliderFraction, 0, 1, 0.5f, 29, true, 0.6f},
                          Case{kGWSliderRangePercent, 10, 20, 15, 29, false, 15.1f},
                          Case{kGWSliderRangePercent, 10, 20, 15, 28, true, 14}}) {
        Slider({c.minimum, c.start, c.maximum});
        fSlider->SetDisplayKind(c.kind);
        EXPECT_TRUE(Key(c.key, c.shift));
        EXPECT_NEAR(fSlider->GetValueAt(1), c.expected, 1e-5) << c.kind << " key " << c.key;
        // Keys announce the change.
        EXPECT_EQ(Heard(kGWMsgActivated).size(), 1u);
        fSlider->RemoveListener(fRecorder.Get());
        fSlider->RemoveFromParent();
    }
    Slider({0, 50, 100});
    fSlider->SetSnap(5);
    // A snap replaces the display unit as the step, and shift still multiplies it by ten: 50 + 10
    // * 5 reaches 100.
    Key(29, true);
    EXPECT_EQ(fSlider->GetValueAt(1), 100.0f);
    EXPECT_FALSE(Key('a'));
}

// ---- Stream ------------------------------------------------------------------------------------

TEST_F(GWBasicSliderPartTest, AnyNumberOfThumbsAndTheMaximumRoundTrip)
{
    for (std::vector<float> values : {std::vector<float>{0, 5, 10}, {0, 5, 6, 10}, {0, 5, 6, 7, 10},
                                      {-1, 5, 6, 7, 8, 10}, {-1, 1, 2, 3, 4, 5, 6, 7, 10}}) {
        Slider(values);
        const std::string text = WrittenPart(*fSlider.Get());
        // Up to five values, meaning three thumbs, are written without VAll; from four thumbs on
        // the complete list is added.
        EXPECT_EQ(text.find("VAll") != std::string::npos, values.size() >= 6) << text;
        TTree read = ReadPartText(text);
        auto* copy = dynamic_cast<TTestSlider*>(read.Get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Values(), values) << text;
        // An older reader sees only the five: thumb 4 stands in for the maximum.
        if (values.size() >= 6) {
            std::string older = text;
            const size_t at = older.find("VAll");
            // The cut includes the line feed, so the tag and its values disappear together. For
            // {-1, 5, 6, 7, 8, 10} the reader then takes 8 as the maximum instead of 10.
            older.erase(at, older.find('\n', at) + 1 - at);
            TTree legacy = ReadPartText(older);
            auto* five = dynamic_cast<TTestSlider*>(legacy.Get());
            ASSERT_NE(five, nullptr);
            EXPECT_EQ(five->GetMaximum(), values[4]);
        }
        fSlider->RemoveListener(fRecorder.Get());
        fSlider->RemoveFromParent();
    }
}

TEST_F(GWBasicSliderPartTest, ReadingMendsCountsDecimalsSnapsAndDefaultsTheDisplayMode)
{
    Slider({0, 5, 10});
    fSlider->SetDecimals(2);
    const std::string text = WrittenPart(*fSlider.Get());
    // The factor is not written while it has its starting value; the last check of this test sets
    // 2.5 and finds it in the text.
    EXPECT_EQ(text.find("ValF"), std::string::npos);
    // Edits a fresh copy of the written text, so no case builds on an earlier one. It uses EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    auto replaced = [&](const char* from, const char* to) {
        std::string changed = text;
        const size_t at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        changed.replace(at, std::strlen(from), to);
        return changed;
    };
    // The tree owns the slider that was read, so the check runs inside the lambda while the tree
    // is alive. A failed ASSERT leaves only this lambda, and the reads after it still run.
    auto read = [&](const std::string& changed, auto check) {
        TTree tree = ReadPartText(changed);
        auto* copy = dynamic_cast<TTestSlider*>(tree.Get());
        ASSERT_NE(copy, nullptr);
        check(*copy);
    };
    read(text, [](TTestSlider& s) {
        EXPECT_EQ(s.GetDisplayMode(), 0);
        EXPECT_EQ(s.GetDecimals(), 2);
    });
    read(replaced("DiPa 0", ""), [](TTestSlider& s) { EXPECT_EQ(s.GetDisplayMode(), 1); });
    read(replaced("NbTh 1", "NbTh 100000000"), [](TTestSlider& s) { EXPECT_EQ(s.GetThumbCount(), kGWSliderMaxThumbs); });
    // A negative count becomes one thumb, so the list keeps its two ends and the 5.
    read(replaced("NbTh 1", "NbTh -3"), [](TTestSlider& s) { EXPECT_EQ(s.Values(), (std::vector<float>{0, 5, 10})); });
    // Without a count the slider takes three thumbs, which uses all five values; the places beyond
    // the written list come out as the maximum, 10.
    read(replaced("NbTh 1", ""), [](TTestSlider& s) {
        EXPECT_EQ(s.GetThumbCount(), 3);
        EXPECT_EQ(s.Values(), (std::vector<float>{0, 5, 10, 10, 10}));
    });
    read(replaced("NbDc 2", "NbDc -7"), [](TTestSlider& s) { EXPECT_EQ(s.GetDecimals(), 0); });
    read(replaced("NbDc 2", "NbDc 99999"), [](TTestSlider& s) { EXPECT_EQ(s.GetDecimals(), kGWSliderMaxDecimals); });
    read(replaced("SnpV 0", "SnpV 101"), [](TTestSlider& s) { EXPECT_EQ(s.GetSnap(), 0.0f); });
    read(replaced("SnpV 0", "SnpV 2.5"), [](TTestSlider& s) { EXPECT_EQ(s.GetSnap(), 2.5f); });
    // A full list of the wrong length loses to the five.
    read(replaced("SnpV 0", "VAll 1,2,3,4,5\r\n  SnpV 0"), [](TTestSlider& s) {
        // One thumb calls for three values, so the list of five does not fit and is left unused.
        EXPECT_EQ(s.Values(), (std::vector<float>{0, 5, 10}));
    });
    // The legacy range and value, applied once the block is read, keep the lists whole.
    read(replaced("NbTh 1", "MinV -4\r\n  CurV 3\r\n  MAxV 8\r\n  NbTh 2"), [](TTestSlider& s) {
        // Two thumbs first give {0, 5, 10, 10}. The old tags then set the minimum to -4, the first
        // thumb to 3 and the maximum to 8, which pulls the second thumb down from 10 to 8.
        EXPECT_EQ(s.Values(), (std::vector<float>{-4, 3, 8, 8}));
    });
    // The count is missing here too, but with these three tags in its place the slider ends up
    // with one thumb, not three, and only its maximum changes.
    read(replaced("NbTh 1", "MAxV 50\r\n  Imag 3\r\n  TPId 9"), [](TTestSlider& s) {
        EXPECT_EQ(s.Values(), (std::vector<float>{0, 5, 50}));
    });
    fSlider->SetValueFactor(2.5f);
    EXPECT_NE(WrittenPart(*fSlider.Get()).find("ValF 2.5"), std::string::npos);
}

} // namespace
