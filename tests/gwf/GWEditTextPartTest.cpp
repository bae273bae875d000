// The text field's values: units, codes, typed values, validation with its alerts, the
// notifications of editing and committing, message 15, and the part stream.
#include "GWEditTextTestSupport.h"

#include "GWPartStreamSupport.h"
#include "QRStream.h"

#include <cmath>
#include <limits>

using namespace GWTest;

namespace {

class GWEditTextPartTest : public TEditTextTest {};

// Keeps every value of message 15, and the texts of string values.
class TValueRecorder final : public TGWLeafPart {
public:
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        if (type == kGWMsgValueUpdate) {
            const TGWTypedValue& value = *static_cast<TGWTypedValue*>(data);
            values.push_back(value);
            texts.push_back(value.type == kGWTypeString ? static_cast<const TQRString*>(value.object)->Buffer() : "");
        }
        return TGWLeafPart::HandleMessage(type, sender, data);
    }
    std::vector<TGWTypedValue> values;
    std::vector<std::string> texts;
};

void InchesWithUnits(TGWTextInfo& info)
{
    info.units = true;
    info.textUnit = 3;
}

} // namespace

TEST(GWEditTextUnits, ConvertThroughPointsAndRoundToThreeDecimals)
{
    struct TCase {
        int32 unit;
        int32 resolution;
        double perUnit;
    };
    const TCase cases[] = {
        {0, 72, 1.0}, {1, 72, 1.0}, {2, 72, 12.0}, {3, 72, 72.0}, {3, 144, 144.0}, {4, 72, 864.0},
        {7, 72, 0.39370078740157477 * 72}, {9, 72, 570.24}, {10, 300, 5184.0},
        // A resolution of 0 or less is 72.
        {3, 0, 72.0}, {3, -5, 72.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_DOUBLE_EQ(GWPointsPerUnit(c.unit, c.resolution), c.perUnit);
        EXPECT_NEAR(GWPointsToUnit(c.perUnit, c.unit, c.resolution, false), 1.0, 1e-6);
        EXPECT_TRUE(std::isfinite(GWPointsToUnit(1.0, c.unit, c.resolution, false)));
    }
    // 100 points are 1.3888... inches: 1.389 rounded.
    EXPECT_DOUBLE_EQ(GWPointsToUnit(100.0, 3, 72, true), std::floor(100.0 / 72 * 1000 + 0.5) * 0.001);
    EXPECT_NE(GWPointsToUnit(100.0, 3, 72, false), GWPointsToUnit(100.0, 3, 72, true));
}

TEST(GWEditTextUnits, SpinStepsGrowWithTheValue)
{
    struct TCase {
        double value;
        double d;
        double expected;
    };
    const TCase cases[] = {
        {0.0999, 1, 0.1099}, {0.1, 1, 0.15}, {1.0, 1, 1.05}, {2.0, 1, 2.2},  {10.0, 5, 11.0},
        {20.0, 1, 21.0},     {50.0, 1, 60.0}, {1000, 1, 1100}, {1500, -1, 1400}, {-0.05, -1, -0.06},
        {-2.0, 1, -1.8},     {-1000, -2, -1200},
    };
    for (const TCase& c : cases)
        EXPECT_NEAR(GWSpinStep(c.value, c.d), c.expected, 1e-9) << c.value << " by " << c.d;
}

TEST(GWEditTextUnits, RoundingIsHalfAwayFromZeroAndClamped)
{
    EXPECT_EQ(GWRoundToInt32(2.5), 3);
    EXPECT_EQ(GWRoundToInt32(-2.7), -3);
    EXPECT_EQ(GWRoundToInt32(-2.5), -3);
    EXPECT_EQ(GWRoundToInt32(1e20), std::numeric_limits<int32>::max());
    EXPECT_EQ(GWRoundToInt32(-1e20), std::numeric_limits<int32>::min());
    EXPECT_EQ(GWRoundToInt32(std::nan("")), 0);
}

// With text unit 3 (inches) at 72 points per inch, a real field reads its text in points.
TEST_F(GWEditTextPartTest, UnitsInTheTextAreReadAndRecognised)
{
    auto field = Field({10, 10, 110, 30}, kGWTextKindReal);
    SetInfo(*field.Get(), InchesWithUnits);
    struct TCase {
        const char* typed;
        float points;
        bool unrecognised;
    };
    const TCase cases[] = {
        {"2", 144.0f, false},
        {"2 cm", float(2 * 0.39370078740157477 * 72), false},
        {"2 xx", 144.0f, true},
        // A single letter is never a unit: nothing is cut and the flag stays clear.
        {"2 c", 144.0f, false},
        {"", 0.0f, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        field->SetStringValue(QREmptyString);
        Type(*field.Get(), c.typed);
        EXPECT_NEAR(field->GetRealValue(), c.points, 1e-3);
        EXPECT_EQ(field->HasUnrecognisedUnit(), c.unrecognised);
    }
    // An integer is read in the text unit whatever the text names.
    SetInfo(*field.Get(), [](TGWTextInfo& info) { info.kind = kGWTextKindInteger; });
    Type(*field.Get(), "3 cm");
    EXPECT_EQ(field->GetIntValue(), 216);
}

TEST_F(GWEditTextPartTest, ValuesAreShownInTheTextUnit)
{
    auto field = Field({10, 10, 110, 30}, kGWTextKindInteger);
    SetInfo(*field.Get(), InchesWithUnits);
    field->SetIntValue(144);
    EXPECT_EQ(Text(*field.Get()), "2");
    SetInfo(*field.Get(), [](TGWTextInfo& info) { info.kind = kGWTextKindReal; });
    field->SetRealValue(144.0f);
    TQRString63 inches;
    GWGetUnitName(3, inches);
    EXPECT_EQ(Text(*field.Get()), std::string("2.00 ") + inches.Buffer());
    // Unedited, the real value is the one set.
    EXPECT_FLOAT_EQ(field->GetRealValue(), 144.0f);
    SetInfo(*field.Get(), [](TGWTextInfo& info) { info.showUnit = false; });
    field->SetRealValue(36.0f);
    EXPECT_EQ(Text(*field.Get()), "0.50");
}

TEST_F(GWEditTextPartTest, CodesHaveANormalForm)
{
    auto field = Field({10, 10, 110, 30}, kGWTextKindCode);
    EXPECT_EQ(Text(*field.Get()), "'?\?\?\?'");
    struct TCase {
        const char* text;
        const char* normal;
    };
    const TCase cases[] = {
        {"1234567890", "1234567890"}, {"12345678901", "'1234'"}, {"'abcdef", "'abcd'"},
        {"'ab", "'ab'"},              {"wxyz!", "'wxyz'"},       {"", ""},
        {"-1", "-1"},                 {"-2147483648", "-2147483648"}, {"-", "'-'"}, {"-1a", "'-1a'"},
    };
    for (const TCase& c : cases) {
        field->SetStringValue(TQRHeapString(c.text));
        TQRString15 normal;
        field->GetCodeText(normal);
        EXPECT_STREQ(normal.Buffer(), c.normal) << c.text;
    }
    field->SetCodeValue('abcd');
    EXPECT_EQ(Text(*field.Get()), "'abcd'");
    EXPECT_EQ(field->GetCodeValue(), int32('abcd'));
    EXPECT_EQ(field->GetIntValue(), int32('abcd'));
    field->SetCodeValue(int32(0x61206364));
    EXPECT_EQ(Text(*field.Get()), std::to_string(0x61206364));
    // Codes shown as numbers read back as the same code, those with a high byte too.
    for (int32 code : {0, 5, int32(0x80000000), int32(0xFFFFFFFF), int32(0xC4616263)}) {
        field->SetCodeValue(code);
        EXPECT_EQ(field->GetCodeValue(), code) << Text(*field.Get());
    }
    field->SetCodeString(TQRHeapString("longer"));
    EXPECT_EQ(Text(*field.Get()), "'long'");
    field->SetCodeString(TQRHeapString("'xy"));
    EXPECT_EQ(Text(*field.Get()), "'xy'");
    // Editing ends with the normal form.
    Type(*field.Get(), "TEXTX");
    SetCurrentTarget(nullptr);
    EXPECT_EQ(Text(*field.Get()), "'TEXT'");
}

TEST_F(GWEditTextPartTest, TypedValuesAndRanges)
{
    auto field = Field({10, 10, 110, 30}, kGWTextKindInteger);
    int32 value = 42;
    field->SetValue(&value, kGWTypeLong, true, true);
    EXPECT_EQ(Text(*field.Get()), "42");
    int16 small = 0;
    field->GetValue(&small, kGWTypeShort);
    EXPECT_EQ(small, 42);
    uint8 on = 1;
    field->SetValue(&on, kGWTypeBoolean, true, true);
    EXPECT_EQ(Text(*field.Get()), "1");
    const int32 range[2] = {-5, 7};
    field->SetValue(range, kGWTypeLongRange, true, true);
    EXPECT_EQ(Text(*field.Get()), "1");
    float reals[2] = {};
    field->GetValue(reals, kGWTypeFloatRange);
    EXPECT_EQ(reals[0], -5.0f);
    EXPECT_EQ(reals[1], 7.0f);
    // A real field's separator is kept when read as an integer.
    fBackEnd->SetDecimalSeparator(',');
    auto real = Field({10, 40, 110, 60}, kGWTextKindReal);
    Type(*real.Get(), "1,5");
    int32 integer = 0;
    real->GetValue(&integer, kGWTypeLong);
    EXPECT_EQ(integer, 1);
    EXPECT_FLOAT_EQ(real->GetRealValue(), 1.5f);
    fBackEnd->SetDecimalSeparator('.');
}

// Setting the text it already holds neither redraws nor tells the listeners.
TEST_F(GWEditTextPartTest, SettingTheSameTextChangesNothing)
{
    auto field = Field({10, 10, 110, 30});
    field->SetStringValue(TQRHeapString("same"));
    DrawWindow();
    fWindow->invalidated.clear();
    field->SetStringValue(TQRHeapString("same"));
    EXPECT_TRUE(fWindow->invalidated.empty());
    field->SetStringValue(TQRHeapString("other"));
    EXPECT_FALSE(fWindow->invalidated.empty());
}

TEST_F(GWEditTextPartTest, RangeValidationClampsAndAlerts)
{
    auto field = Field({10, 10, 110, 30}, kGWTextKindInteger);
    SetInfo(*field.Get(), [](TGWTextInfo& info) {
        info.rangeCheck = true;
        info.minimum = 1;
        info.maximum = 10;
    });
    Type(*field.Get(), "12");
    float clamped = 0;
    EXPECT_FALSE(field->Validate(true, &clamped));
    EXPECT_EQ(clamped, 10.0f);
    EXPECT_EQ(Text(*field.Get()), "10");
    EXPECT_EQ(field->GetCommittedValue(), 10.0f);
    ASSERT_EQ(fAlerts->alerts.size(), 1u);
    EXPECT_EQ(fAlerts->alerts[0].texts[0], "Please enter an integer between 1 and 10 .");
    // The target is kept and everything selected.
    EXPECT_TRUE(field->IsCurrentTarget());
    EXPECT_EQ(Selection(*field.Get()), (std::vector<uint32>{0, 2, 2}));
    EXPECT_TRUE(field->Validate(true));

    // A real field with units names its unit and gives its bounds with decimals + 3 digits.
    auto real = Field({10, 40, 110, 60}, kGWTextKindReal);
    SetInfo(*real.Get(), [](TGWTextInfo& info) {
        info.rangeCheck = true;
        info.minimum = 0.5f;
        info.maximum = 2;
        info.units = true;
        info.textUnit = 7;
        info.valueUnit = 7;
    });
    Type(*real.Get(), "0.1");
    EXPECT_FALSE(real->Validate(true, &clamped));
    EXPECT_FLOAT_EQ(clamped, 0.5f);
    ASSERT_EQ(fAlerts->alerts.size(), 2u);
    EXPECT_EQ(fAlerts->alerts[1].texts[0], "Please enter a real number between 0.5 and 2 cm.");
    // Without the alert flag nothing shows.
    Type(*real.Get(), "9");
    EXPECT_FALSE(real->Validate(false));
    EXPECT_EQ(fAlerts->alerts.size(), 2u);
}

// The unit alert shows whatever the alert flag says, and not at all without its text.
TEST_F(GWEditTextPartTest, AnUnrecognisedUnitAlertsAndRestores)
{
    auto field = Field({10, 10, 110, 30}, kGWTextKindReal);
    SetInfo(*field.Get(), InchesWithUnits);
    field->SetRealValue(72.0f);
    Type(*field.Get(), " xx");
    EXPECT_FALSE(field->Validate(false));
    ASSERT_EQ(fAlerts->alerts.size(), 1u);
    TQRString255 message;
    QRGetIndString(message, kGWEditTextStrings, kGWEditTextUnitMessage);
    EXPECT_EQ(fAlerts->alerts[0].texts[0], message.Buffer());
    EXPECT_FALSE(field->HasUnrecognisedUnit());
    EXPECT_FLOAT_EQ(field->GetRealValue(), 72.0f);

    fData.reset();
    QRResetResourceChain();
    Type(*field.Get(), " yy");
    EXPECT_FALSE(field->Validate(true));
    EXPECT_EQ(fAlerts->alerts.size(), 1u);
}

// The target is not given up while the entry is invalid.
TEST_F(GWEditTextPartTest, AnInvalidEntryKeepsTheTarget)
{
    auto field = Field({10, 10, 110, 30}, kGWTextKindInteger);
    SetInfo(*field.Get(), [](TGWTextInfo& info) {
        info.rangeCheck = true;
        info.maximum = 5;
    });
    Type(*field.Get(), "9");
    EXPECT_FALSE(field->ResignTarget());
    EXPECT_TRUE(field->IsCurrentTarget());
    EXPECT_EQ(Text(*field.Get()), "5");
    EXPECT_EQ(fAlerts->alerts.size(), 1u);
    EXPECT_TRUE(field->ResignTarget());
}

// Editing begins with 56 and ends with 57 and its edited flag; 5 commits after edits, and
// with 'NtyA' after every key instead.
TEST_F(GWEditTextPartTest, EditingNotifiesItsBeginningEndAndCommit)
{
    for (bool always : {false, true}) {
        SCOPED_TRACE(always);
        auto field = Field({10, 10, 110, 30}, kGWTextKindInteger);
        field->SetNotifyAlways(always);
        auto listener = Listen(*field.Get());
        Type(*field.Get(), "12");
        SetCurrentTarget(nullptr);
        const std::vector<int32> expected =
            always ? std::vector<int32>{kGWMsgEditBegins, kGWMsgActivated, kGWMsgActivated, kGWMsgEditEnds}
                   : std::vector<int32>{kGWMsgEditBegins, kGWMsgActivated, kGWMsgEditEnds};
        EXPECT_EQ(listener->Types(), expected);
        EXPECT_EQ(field->GetCommittedValue(), always ? 0.0f : 12.0f);
        // Without edits, no commit.
        listener->log.clear();
        SetCurrentTarget(field.Get());
        SetCurrentTarget(nullptr);
        EXPECT_EQ(listener->Types(), (std::vector<int32>{kGWMsgEditBegins, kGWMsgEditEnds}));
        field->RemoveListener(listener.Get());
    }
}

// Update members get the value after every key: text, the integer divided by the data scale
// and rounded, or the real divided by it; a scale of 0 counts as 1.
TEST_F(GWEditTextPartTest, ListenersGetTheValueAfterEachKey)
{
    struct TCase {
        int32 kind;
        float scale;
        const char* typed;
        TQRFourCC type;
        double value;
    };
    const TCase cases[] = {
        {kGWTextKindInteger, 2.0f, "-5", kGWTypeLong, -3},
        {kGWTextKindInteger, 0.0f, "7", kGWTypeLong, 7},
        {kGWTextKindInteger, 1e-30f, "7", kGWTypeLong, double(std::numeric_limits<int32>::max())},
        {kGWTextKindReal, 4.0f, "3", kGWTypeFloat, 0.75},
        {kGWTextKindText, 1.0f, "ab", kGWTypeString, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        auto field = Field({10, 10, 110, 30}, c.kind);
        auto member = Add<TValueRecorder>(*fWindow.Get(), {0, 0, 1, 1}, 'memb');
        field->GetPartInfo().dataScale = c.scale;
        TQRArray<TQRFourCC> ids;
        ids.SetGrowth(1);
        ASSERT_TRUE(ids.Append('memb'));
        ASSERT_TRUE(field->GetValueListeners().Assign(ids));
        Type(*field.Get(), c.typed);
        ASSERT_EQ(member->values.size(), std::string(c.typed).size());
        const TGWTypedValue& last = member->values.back();
        EXPECT_EQ(last.type, c.type);
        if (c.type == kGWTypeLong)
            EXPECT_EQ(last.longValue, int32(c.value));
        else if (c.type == kGWTypeFloat)
            EXPECT_FLOAT_EQ(last.floatValue, float(c.value));
        else
            EXPECT_EQ(member->texts.back(), c.typed);
        SetCurrentTarget(nullptr);
        member->RemoveFromParent();
        field->RemoveFromParent();
    }
}

// Message 15 sets the value times the data scale, rounded half away from zero for integers,
// and commits; its type code naming the enable group enables or disables instead.
TEST_F(GWEditTextPartTest, AValueFromAnotherPartIsTaken)
{
    auto field = Field({10, 10, 110, 30}, kGWTextKindInteger);
    field->GetPartInfo().dataScale = 2.0f;
    auto listener = Listen(*field.Get());
    TGWTypedValue value;
    value.type = kGWTypeFloat;
    value.floatValue = -1.35f;
    field->HandleMessage(kGWMsgValueUpdate, nullptr, &value);
    EXPECT_EQ(Text(*field.Get()), "-3");
    EXPECT_EQ(listener->Types(), std::vector<int32>{kGWMsgActivated});
    value.type = kGWTypeLong;
    value.longValue = 2000000000;
    field->HandleMessage(kGWMsgValueUpdate, nullptr, &value);
    EXPECT_EQ(field->GetIntValue(), std::numeric_limits<int32>::max());

    field->GetPartInfo().enableGroup = 'grp1';
    value.type = 'grp1';
    value.boolean = 0;
    field->HandleMessage(kGWMsgValueUpdate, nullptr, &value);
    EXPECT_FALSE(field->IsEnabled());
    field->RemoveListener(listener.Get());
}
