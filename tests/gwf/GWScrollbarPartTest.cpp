#include "GWScrollTestSupport.h"
#include "GWPartStreamSupport.h"
#include "GWTestSupport.h"
#include "QRPlatformEvent.h"
#include "QRScript.h"
#include "QRShimMessages.h"
#include "QRSystemServices.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

namespace {

using namespace GWTest;

class GWScrollbarPartTest : public TScrollTest {
protected:
    void SetUp() override
    {
        TScrollTest::SetUp();
        fCommandsToApplication = true;
    }
    void TearDown() override
    {
        fListener = nullptr;
        TScrollTest::TearDown();
    }
    // A bar of the bounds in the window with a recorder linked to it.
    TQRCountedPtr<TGWScrollbarPart> Bar(const TQRRect& bounds, int32 minimum = 0, int32 maximum = 100,
                                        TQRFourCC id = 'bar ')
    {
        TQRCountedPtr<TGWScrollbarPart> bar = Add<TGWScrollbarPart>(*fWindow.Get(), bounds, id);
        bar->SetMaximum(maximum);
        bar->SetMinimum(minimum);
        if (!fRecorder)
            fRecorder = Add<TScrollRecorder>(*fWindow.Get(), {300, 0, 301, 1}, 'recd');
        Link(bar->GetLinkedParts(), {'recd'});
        return bar;
    }
    // The start of a script that presses the mouse at the bar's local point; the rest of the
    // script plays while it is held.
    TQRScript PressOn(TGWScrollbarPart& bar, const TQRPoint& local)
    {
        const TQRPoint p = Screen(bar, local);
        return Script().Move(p.x, p.y).Down();
    }
    // Plays the script through the application: the press posts the bar's tracker once, and
    // the application's loop runs it.
    void Track(TQRScript script)
    {
        EXPECT_EQ(RunScript(std::move(script)).Posted(kGWCommandScrollbarTrack), 1);
        EXPECT_TRUE(fQueue->queued.empty());
    }
    // The values the recorder heard, on the vertical axis.
    std::vector<int32> Heard()
    {
        std::vector<int32> values;
        for (const TGWScrollInfo& info : fRecorder->infos)
            values.push_back(info.value[1]);
        return values;
    }
    static void SetKey(TQREvent& event, int16 charCode, bool command)
    {
        event.number = kQREventKeyDown;
        event.charCode = charCode;
        event.modifiers[kQRModifierControl] = command;
    }

    TQRCountedPtr<TScrollRecorder> fRecorder;
    TQRCountedPtr<THandler> fListener;
};

TEST_F(GWScrollbarPartTest, ThumbLengthAndPlaceFollowTheRangeAndStayInsideTheBar)
{
    struct TCase {
        TQRRect bounds;
        int32 minimum, maximum, page;
        bool fixed;
        int32 thumb;
    };
    const TCase cases[] = {
        {{0, 0, 16, 200}, 0, 100, 15, false, 21},      // 168 x 15 / 115
        {{0, 0, 200, 16}, 0, 100, 15, false, 21},      // the same, horizontal
        {{0, 0, 16, 100}, 0, 10000, 15, false, 16},    // never below 16
        {{0, 0, 16, 200}, 0, 100, 15, true, 16},       // fixed
        {{0, 0, 16, 200}, 0, 15, -15, false, 16},      // a negative page would divide by zero
        {{0, 0, 16, 200}, INT_MIN, INT_MAX, INT_MAX, false, 55},  // no overflow: 168 x (2^31-1) / (3 x 2^31 - 2)
        {{0, 0, 16, 200}, 0, 10, 1000000, false, 167},  // 168 x 10^6 / (10^6 + 10)
        {{0, 0, 16, 30}, 0, 100, 15, false, 16},        // shorter than its arrows and thumb
    };
    for (const TCase& c : cases) {
        TQRCountedPtr<TGWScrollbarPart> bar = Bar(c.bounds, c.minimum, c.maximum);
        bar->SetPageDelta(c.page);
        bar->SetFixed(c.fixed);
        EXPECT_EQ(bar->GetArrowLength(), 16);
        EXPECT_EQ(bar->GetBreadth(), 16);
        EXPECT_EQ(bar->GetThumbLength(), c.thumb) << c.bounds.bottom << " " << c.maximum << " " << c.page;
        // At every value the thumb lies within the bar, and the value found at its place is the
        // value give or take one.
        TQRRect bounds;
        bar->GetBounds(bounds);
        for (int32 step = 0; step <= 10; ++step) {
            const int64 value = c.minimum + (int64(c.maximum) - c.minimum) * step / 10;
            bar->SetValueClamped(value, false, false);
            TQRRect thumb;
            bar->GetThumbRect(thumb);
            EXPECT_TRUE(thumb.left >= bounds.left && thumb.top >= bounds.top && thumb.right <= bounds.right &&
                        thumb.bottom <= bounds.bottom)
                << step;
            // Where the thumb has a pixel of travel for every value.
            const int64 travel = std::max(bounds.Height(), bounds.Width()) - 2 * 16 - c.thumb;
            if (travel >= int64(c.maximum) - c.minimum) {
                const int32 found = bar->ValueAt(bar->ThumbPosition() + bar->GetThumbLength() / 2 + 1);
                EXPECT_LE(std::abs(int64(found) - value), 1) << "value " << value;
            }
        }
        bar->RemoveFromParent();
    }
}

TEST_F(GWScrollbarPartTest, PartsUnderThePointComeFromTheSkinsAndAnEmptyRangeTakesNothing)
{
    TQRCountedPtr<TGWScrollbarPart> bar = Bar({20, 20, 36, 220});
    struct TCase {
        int32 value;
        TQRPoint point;
        int32 part;
    };
    // Value 0: the 21-pixel thumb from 16 to 37; value 100: from 163 to 184.
    const TCase cases[] = {
        {0, {8, 3}, kGWBarFirstArrow},  {0, {8, 15}, kGWBarFirstArrow}, {0, {8, 16}, kGWBarThumb},
        {0, {8, 36}, kGWBarThumb},      {0, {8, 40}, kGWBarPageAfter},  {0, {8, 196}, kGWBarSecondArrow},
        {100, {8, 100}, kGWBarPageBefore}, {100, {8, 170}, kGWBarThumb}, {0, {20, 100}, kGWBarNone},
    };
    for (const TCase& c : cases) {
        bar->SetValueClamped(c.value, false, false);
        EXPECT_EQ(bar->PartAt(c.point), c.part) << c.value << " at " << c.point.y;
    }
    // Minimum = maximum: no part, and a click is swallowed without a tracker.
    bar->SetMaximum(0);
    EXPECT_EQ(bar->PartAt({8, 100}), kGWBarNone);
    EXPECT_EQ(bar->TakeClick({8, 100}, 0), 1);
    EXPECT_TRUE(fQueue->queued.empty());
    EXPECT_FALSE(bar->HasCursorAt({8, 100}, 0));
}

TEST_F(GWScrollbarPartTest, AHeldArrowStepsEveryTenTicksAndPausesOutsideTheArrow)
{
    TQRCountedPtr<TGWScrollbarPart> bar = Bar({20, 20, 36, 220});
    bar->SetValueClamped(10, false, false);
    bar->SetArrowDelta(2);
    const TQRPoint arrow = Screen(*bar.Get(), {8, 196});
    const TQRPoint away = Screen(*bar.Get(), {60, 196});
    TQRScript script = PressOn(*bar.Get(), {8, 196});
    Holds(*fBackEnd, script, [&] { return bar->IsPressed(kGWBarSecondArrow); });
    Track(script.Wait(35).Move(away.x, away.y).Wait(30).Move(arrow.x, arrow.y).Wait(25).Up().Settle());
    // At the press, then 10, 20 and 30 ticks later; nothing while away (35 to 65); on the
    // return and every 10 ticks after.
    const std::vector<uint32>& ticks = fRecorder->ticks;
    ASSERT_EQ(Heard(), (std::vector<int32>{12, 14, 16, 18, 20, 22}));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(ticks[i] - ticks[0], 10 * i) << i;
    EXPECT_GE(ticks[4] - ticks[0], 65u);
    EXPECT_EQ(ticks[5] - ticks[4], 10u);
    EXPECT_FALSE(bar->IsPressed(kGWBarSecondArrow));
}

TEST_F(GWScrollbarPartTest, PageClicksRepeatUntilTheThumbReachesThePointer)
{
    TQRCountedPtr<TGWScrollbarPart> bar = Bar({20, 20, 36, 220});
    bar->SetPageDelta(10);
    // The thumb is 168 x 10 / 110 = 15, so 16 long; the pointer stands at 120.
    Track(PressOn(*bar.Get(), {8, 120}).Wait(200).Up().Settle());
    const std::vector<int32> heard = Heard();
    ASSERT_FALSE(heard.empty());
    // Steps of 10 until the thumb reaches the pointer: at value 60 it lies from 16 + 152 x 0.6
    // = 107 to 123.
    EXPECT_EQ(heard, (std::vector<int32>{10, 20, 30, 40, 50, 60}));
    TQRRect thumb;
    bar->GetThumbRect(thumb);
    EXPECT_TRUE(thumb.top <= 120 && thumb.bottom > 120);
    for (size_t i = 1; i < heard.size(); ++i)
        EXPECT_EQ(fRecorder->ticks[i] - fRecorder->ticks[i - 1], 10u);
}

TEST_F(GWScrollbarPartTest, ADraggedThumbSnapsBackOutsideTheEnlargedTrackAndFollowsAgainInside)
{
    TQRCountedPtr<TGWScrollbarPart> bar = Bar({20, 20, 36, 220});
    bar->SetValueClamped(20, false, false);
    TQRRect thumb;
    bar->GetThumbRect(thumb);
    const TQRPoint grab = {8, thumb.top + 5};
    const TQRPoint down = Screen(*bar.Get(), {8, grab.y + 74});
    // 10 pixels beside the track still follows, 11 snaps back.
    const TQRPoint beside = Screen(*bar.Get(), {8 + 8 + 10 - 1, grab.y + 74});
    const TQRPoint far = Screen(*bar.Get(), {16 + 11, grab.y + 74});
    TQRScript script = PressOn(*bar.Get(), grab);
    Holds(*fBackEnd, script, [&] { return bar->IsPressed(kGWBarThumb); });
    Track(script.Move(down.x, down.y).Wait(2).Move(beside.x, beside.y).Wait(2).Move(far.x, far.y).Wait(2)
              .Move(down.x, down.y).Wait(2).Up().Settle());
    // 74 pixels of 147 of travel are 50 of the range.
    EXPECT_EQ(Heard(), (std::vector<int32>{70, 20, 70}));
    EXPECT_EQ(bar->GetCurrentValue(), 70);
    EXPECT_FALSE(bar->IsPressed(kGWBarThumb));
}

TEST_F(GWScrollbarPartTest, WithDelyLinkedPartsHearOnlyTheFinalValueAndTheBarReportsActivation)
{
    TQRCountedPtr<TGWScrollbarPart> bar = Bar({20, 20, 36, 220});
    bar->GetPartInfo().delayed = 1;
    fListener.Adopt(new THandler("listener"));
    bar->AddListener(fListener.Get());
    TQRRect thumb;
    bar->GetThumbRect(thumb);
    const TQRPoint a = Screen(*bar.Get(), {8, thumb.top + 40});
    const TQRPoint b = Screen(*bar.Get(), {8, thumb.top + 80});
    Track(PressOn(*bar.Get(), {8, thumb.top + 5}).Move(a.x, a.y).Wait(2).Move(b.x, b.y).Wait(2).Up().Settle());
    EXPECT_EQ(Heard(), (std::vector<int32>{bar->GetCurrentValue()}));
    EXPECT_GT(bar->GetCurrentValue(), 40);
    EXPECT_EQ(std::count(fListener->messages.begin(), fListener->messages.end(), kGWMsgActivated), 1);
    bar->RemoveListener(fListener.Get());
}

TEST_F(GWScrollbarPartTest, KeysJumpOrStepByOrientationAndRecognisedKeysAreAlwaysTaken)
{
    TQRCountedPtr<TGWScrollbarPart> vertical = Bar({20, 20, 36, 220}, 0, 100, 'vbar');
    TQRCountedPtr<TGWScrollbarPart> horizontal = Bar({40, 20, 240, 36}, 0, 100, 'hbar');
    struct TCase {
        bool onVertical;
        bool command;
        bool commandKey;  // through HandleCommandKey
        int16 key;
        int32 start;
        bool taken;
        int32 value;
    };
    const TCase cases[] = {
        {true, false, false, 4, 50, true, 100},    // End
        {true, false, false, 1, 50, true, 0},      // Home
        {true, false, false, 11, 50, true, 35},    // Page Up
        {true, false, false, 12, 50, true, 65},    // Page Down
        {true, false, false, 12, 100, true, 100},  // at the end: taken, unchanged
        {true, true, false, 4, 50, false, 50},     // the command key is for horizontal bars
        {false, false, false, 4, 50, false, 50},   // a plain key is for vertical bars
        {false, true, false, 4, 50, true, 100},
        {false, false, true, 11, 50, true, 35},    // command keys reach any bar
        {true, false, true, 1, 50, true, 0},
        {true, false, false, 'a', 50, false, 50},  // not a bar key
    };
    for (const TCase& c : cases) {
        TGWScrollbarPart& bar = c.onVertical ? *vertical.Get() : *horizontal.Get();
        bar.SetValueClamped(c.start, false, false);
        fRecorder->infos.clear();
        TQREvent event;
        SetKey(event, c.key, c.command);
        bool taken = c.commandKey ? bar.HandleCommandKey(event) : bar.HandleKeyDown(event);
        EXPECT_EQ(taken, c.taken) << c.key << " " << c.onVertical << c.command << c.commandKey;
        EXPECT_EQ(bar.GetCurrentValue(), c.value) << c.key;
        // A change is published, on the bar's own axis.
        EXPECT_EQ(fRecorder->infos.size(), c.value != c.start ? 1u : 0u) << c.key;
        if (!fRecorder->infos.empty()) {
            EXPECT_TRUE(fRecorder->infos.back().valid[c.onVertical ? 1 : 0]);
        }
    }
}

TEST_F(GWScrollbarPartTest, ScriptedKeysReachTheTargetBarThroughTheApplication)
{
    TQRCountedPtr<TGWScrollbarPart> vertical = Bar({20, 20, 36, 220}, 0, 100, 'vbar');
    TQRCountedPtr<TGWScrollbarPart> horizontal = Bar({40, 20, 240, 36}, 0, 100, 'hbar');
    struct TCase {
        bool onVertical;
        const char* keys;
        int32 start;
        int32 value;
        bool passedOn;  // no handler below the application took it
    };
    const TCase cases[] = {
        {true, "end", 50, 100, false},
        {true, "home", 50, 0, false},
        {true, "pageup", 50, 35, false},
        {true, "pageup pageup", 100, 70, false},
        {true, "pagedown", 50, 65, false},
        {true, "pagedown", 100, 100, false},  // at the end: taken, unchanged
        {true, "ctrl+end", 50, 100, false},   // command keys reach any bar
        {true, "a", 50, 50, true},            // not a bar key
        {false, "end", 50, 50, true},         // a plain key is for vertical bars
        {false, "ctrl+end", 50, 100, false},
        {false, "ctrl+pageup", 50, 35, false},
        {false, "ctrl+home", 50, 0, false},
    };
    for (const TCase& c : cases) {
        TGWScrollbarPart& bar = c.onVertical ? *vertical.Get() : *horizontal.Get();
        bar.SetValueClamped(c.start, false, false);
        SetCurrentTarget(&bar);
        fRecorder->infos.clear();
        TQRScript script;
        std::istringstream keys(c.keys);
        int32 presses = 0;
        for (std::string key; keys >> key; ++presses)
            script.Key(key.c_str());
        const TScriptRun run = RunScript(script.Settle());
        EXPECT_EQ(bar.GetCurrentValue(), c.value) << c.keys << " " << c.onVertical;
        EXPECT_EQ(!run.keys.empty(), c.passedOn) << c.keys << " " << c.onVertical;
        // Each change is published, on the bar's own axis.
        EXPECT_EQ(fRecorder->infos.size(), c.value != c.start ? size_t(presses) : 0u) << c.keys;
        for (const TGWScrollInfo& info : fRecorder->infos)
            EXPECT_TRUE(info.valid[c.onVertical ? 1 : 0]);
    }
    SetCurrentTarget(nullptr);
}

TEST_F(GWScrollbarPartTest, LinkedValuesAreScaledRoundedAndClampedBeforeTheyBecomeIntegers)
{
    TQRCountedPtr<TGWScrollbarPart> bar = Bar({20, 20, 36, 220}, -100, 100);
    struct TCase {
        TGWTypedValue value;
        float scale;
        int32 expected;
    };
    auto real = [](float f) {
        TGWTypedValue v;
        v.type = kGWTypeFloat;
        v.floatValue = f;
        return v;
    };
    const TCase cases[] = {
        {TGWTypedValue::Long(3), 0.9f, 3},       // 2.7 rounds to 3
        {TGWTypedValue::Long(-3), 0.9f, -3},     // -2.7 rounds to -3, not -2
        {TGWTypedValue::Long(7), 1e30f, 100},    // a huge scale is clamped, never overflows
        {TGWTypedValue::Long(-7), 1e30f, -100},
        {real(-2.7f), 1.0f, -2},                 // reals are truncated
        {real(1e30f), 1e30f, 100},
    };
    for (const TCase& c : cases) {
        bar->GetPartInfo().dataScale = c.scale;
        bar->SetValueClamped(50, false, false);
        EXPECT_FALSE(bar->HandleMessage(kGWMsgValueUpdate, fRecorder.Get(), const_cast<TGWTypedValue*>(&c.value)));
        EXPECT_EQ(bar->GetCurrentValue(), c.expected) << c.scale;
    }
}

TEST_F(GWScrollbarPartTest, AScrollPartAndTwoBarsMoveTogetherWithoutLoops)
{
    TQRCountedPtr<TGWScrollPart> scroll = Add<TGWScrollPart>(*fWindow.Get(), {10, 10, 210, 210}, 'scrl');
    TQRCountedPtr<TStripedPart> content = Add<TStripedPart>(*scroll.Get(), {0, 0, 600, 1000});
    TQRCountedPtr<TGWScrollbarPart> vertical = Add<TGWScrollbarPart>(*fWindow.Get(), {210, 10, 226, 210}, 'vbar');
    TQRCountedPtr<TGWScrollbarPart> horizontal = Add<TGWScrollbarPart>(*fWindow.Get(), {10, 210, 210, 226}, 'hbar');
    fRecorder = Add<TScrollRecorder>(*fWindow.Get(), {300, 0, 301, 1}, 'recd');
    Link(scroll->GetLinkedParts(), {'vbar', 'hbar'});
    Link(vertical->GetLinkedParts(), {'scrl', 'recd'});
    Link(horizontal->GetLinkedParts(), {'scrl'});
    scroll->SetScrollSettings({1, 10}, false, false);
    scroll->UpdateContentBounds(true);
    EXPECT_EQ(vertical->GetMaximum(), 80);
    EXPECT_EQ(vertical->GetPageDelta(), 20);
    EXPECT_EQ(horizontal->GetMaximum(), 400);
    // The vertical bar passed the scroll part's record to the recorder, not back to the part.
    ASSERT_EQ(fRecorder->infos.size(), 1u);
    EXPECT_EQ(fRecorder->senders.back(), static_cast<IGWHandler*>(vertical.Get()));
    EXPECT_TRUE(fRecorder->infos.back().valid[1]);
    EXPECT_FALSE(fRecorder->infos.back().valid[0]);

    // The wheel scrolls the part; both bars follow.
    TGWTypedValue wheel = TGWTypedValue::Long(-300);
    EXPECT_TRUE(scroll->HandleMessage(kGWMsgClick, content.Get(), &wheel));
    EXPECT_EQ(scroll->GetScrollPosition(), (TQRPoint{0, 100}));
    EXPECT_EQ(vertical->GetCurrentValue(), 10);
    EXPECT_EQ(horizontal->GetCurrentValue(), 0);
    EXPECT_EQ(fRecorder->infos.size(), 2u);

    // Dragging the horizontal bar's thumb scrolls the part across; the vertical bar is left.
    TQRRect thumb;
    horizontal->GetThumbRect(thumb);
    const TQRPoint to = Screen(*horizontal.Get(), {thumb.left + 4 + 60, 8});
    Track(PressOn(*horizontal.Get(), {thumb.left + 4, 8}).Move(to.x, to.y).Wait(2).Up().Settle());
    EXPECT_GT(horizontal->GetCurrentValue(), 100);
    EXPECT_EQ(scroll->GetScrollPosition().x, horizontal->GetCurrentValue());
    EXPECT_EQ(scroll->GetScrollPosition().y, 100);
    EXPECT_EQ(fRecorder->infos.size(), 2u);

    // A record for the other axis leaves a bar alone.
    TGWScrollInfo across;
    across.valid[0] = 1;
    across.value[0] = 5;
    across.maximum[0] = 10;
    TGWTypedValue value;
    value.type = kGWTypeScrollInfo;
    value.object = &across;
    EXPECT_FALSE(vertical->HandleMessage(kGWMsgValueUpdate, scroll.Get(), &value));
    EXPECT_EQ(vertical->GetCurrentValue(), 10);
    EXPECT_EQ(vertical->GetMaximum(), 80);

    // The content is drawn where the position puts it: the band at content row 120 shows at 20.
    DrawWindow();
    WriteShot("scroll-linked-bars");
    EXPECT_EQ(PixelAt({50, 10 + 20}), 0x202060u);
    EXPECT_NE(PixelAt({50, 10 + 30}), 0x202060u);
}

TEST_F(GWScrollbarPartTest, StreamWritesEveryTagAndReadingSetsTheFrameworkSkins)
{
    TQRCountedPtr<TGWScrollbarPart> bar = Bar({20, 20, 36, 220});
    std::string text = WrittenPart(*bar.Get());
    for (const char* tag : {"CurV 0", "MinV 0", "MaxV 100", "ArwD 5", "PagD 15", "Fixd 0", "AUMb", "VThm 4000",
                            "HThm 4001", "VTrk 4010", "HTrk 4011"})
        EXPECT_NE(text.find(tag), std::string::npos) << tag << "\n" << text;
    std::string older = text;
    older.insert(older.find("CurV"), "AcpK 1\r\n  Deac 0\r\n  ");
    TTree read = ReadPartText(older);
    auto* copy = dynamic_cast<TGWScrollbarPart*>(read.Get());
    ASSERT_NE(copy, nullptr);
    // 'VThm' 4000 was read; the bar draws 10014 all the same.
    EXPECT_EQ(copy->GetSkinID(0), kGWSkinThumbVertical);
    EXPECT_EQ(copy->GetSkinID(2), kGWSkinTrackVertical);
    EXPECT_EQ(copy->GetMaximum(), 100);
    EXPECT_NE(WrittenPart(*copy).find("VThm 10014"), std::string::npos);
    EXPECT_EQ(copy->GetLinkedParts().GetMemberIDs().GetCount(), 1u);
}

// The bounds a bar reads are laid out once its read ends: it measures as the same bar laid out
// again for those bounds.
TEST_F(GWScrollbarPartTest, ABarReadFromItsTextMeasuresAsWhenLaidOutAgain)
{
    struct TCase {
        TQRRect bounds;
        int32 maximum, page;
    };
    const TCase cases[] = {
        {{20, 20, 36, 220}, 100, 15},
        {{20, 20, 220, 36}, 100, 15},   // horizontal: the other orientation's skins
        {{20, 20, 36, 60}, 1000, 15},   // shorter than its arrows and thumb
        {{0, 0, 16, 500}, 10, 100000},
    };
    for (const TCase& c : cases) {
        TQRCountedPtr<TGWScrollbarPart> bar = Bar(c.bounds, 0, c.maximum);
        bar->SetPageDelta(c.page);
        TTree read = ReadPartText(WrittenPart(*bar.Get()));
        bar->RemoveFromParent();
        auto* copy = dynamic_cast<TGWScrollbarPart*>(read.Get());
        ASSERT_NE(copy, nullptr);
        const int32 measured[] = {copy->GetThumbLength(), copy->GetArrowLength(), copy->GetBreadth(),
                                  copy->ThumbPosition(), copy->IsVertical()};
        TQRRect bounds;
        copy->GetBoundsToParent(bounds);
        copy->SetBounds(bounds, false, false);
        const int32 again[] = {copy->GetThumbLength(), copy->GetArrowLength(), copy->GetBreadth(),
                               copy->ThumbPosition(), copy->IsVertical()};
        EXPECT_TRUE(std::equal(std::begin(measured), std::end(measured), std::begin(again))) << c.bounds.bottom;
        EXPECT_EQ(copy->IsVertical(), c.bounds.Height() >= c.bounds.Width());
    }
}

// Every look of the bars, for a person to look at, with the thumb's place and length probed.
TEST_F(GWScrollbarPartTest, PictureOfEveryLook)
{
    struct TLook {
        int32 length;
        int32 maximum;
        int32 pressed;
        bool turned;
    };
    // Active, inactive (minimum = maximum), first arrow pressed, thumb pressed, shorter than its
    // arrows, and made horizontal and turned.
    const TLook looks[] = {{140, 100, kGWBarNone, false},        {140, 0, kGWBarNone, false},
                           {140, 100, kGWBarFirstArrow, false},  {140, 100, kGWBarThumb, false},
                           {30, 100, kGWBarNone, false},         {140, 100, kGWBarNone, true}};
    std::vector<TQRCountedPtr<TGWScrollbarPart>> verticals, horizontals;
    for (int32 i = 0; i < 6; ++i) {
        const TLook& look = looks[i];
        TQRRect v = {10 + i * 24, 10, 26 + i * 24, 10 + look.length};
        TQRRect h = {170, 10 + i * 24, 170 + look.length, 26 + i * 24};
        if (look.turned) {
            // Made 100 x 16 and turned upright, as in the part editor.
            v = {10 + i * 24, 10, 10 + i * 24 + look.length, 26};
            h = {170, 10 + i * 24, 186, 10 + i * 24 + look.length};
        }
        for (bool vertical : {true, false}) {
            TQRCountedPtr<TGWScrollbarPart> bar = Bar(vertical ? v : h, 0, look.maximum, 0);
            if (look.turned) {
                TQRRect turned = vertical ? TQRRect{v.left, v.top, v.left + 16, v.top + look.length}
                                          : TQRRect{h.left, h.top, h.left + look.length, h.top + 16};
                bar->SetBounds(turned, true, false);
            }
            bar->SetValueClamped(30, false, false);
            bar->SetPressed(look.pressed, true);
            EXPECT_EQ(bar->IsVertical(), vertical);
            (vertical ? verticals : horizontals).push_back(bar);
        }
    }
    DrawWindow();
    WriteShot("scrollbar-looks");

    // Value 30 on 140 pixels: a 16-pixel thumb from 16 + 92 x 0.3 = 43 to 59.
    auto at = [&](TGWScrollbarPart& bar, int32 along, int32 across) {
        TQRPoint p = bar.IsVertical() ? TQRPoint{across, along} : TQRPoint{along, across};
        bar.LocalToRootPoint(p);
        return PixelAt(p);
    };
    TGWScrollbarPart& active = *verticals[0].Get();
    const uint32 thumb = at(active, 51, 8);
    const uint32 edge = at(active, 43, 8);
    const uint32 track = at(active, 100, 8);
    EXPECT_NE(thumb, track);
    EXPECT_NE(edge, track);
    TQRScript probes;
    for (auto* list : {&verticals, &horizontals}) {
        for (int32 i : {0, 2, 5}) {
            TGWScrollbarPart& bar = *(*list)[size_t(i)].Get();
            EXPECT_TRUE(bar.IsVertical() == (list == &verticals)) << i;
            for (auto [along, rgb] : {std::pair{42, track}, std::pair{43, edge}, std::pair{51, thumb},
                                      std::pair{58, edge}, std::pair{59, track}}) {
                TQRPoint p = bar.IsVertical() ? TQRPoint{8, along} : TQRPoint{along, 8};
                bar.LocalToScreenPoint(p);
                probes.Probe(p.x, p.y, rgb);
            }
        }
    }
    fBackEnd->SetScript(probes);
    for (size_t i = 0; i < probes.Steps().size() + 8; ++i)
        fBackEnd->Pump(16);
    EXPECT_TRUE(fBackEnd->Finish());
    for (const std::string& failure : fBackEnd->GetFailures())
        ADD_FAILURE() << failure;

    for (auto* list : {&verticals, &horizontals}) {
        // Inactive: no thumb, and the track and arrows in their inactive image.
        EXPECT_EQ(at(*(*list)[1].Get(), 51, 8), at(*(*list)[1].Get(), 100, 8));
        EXPECT_NE(at(*(*list)[1].Get(), 100, 8), track);
        // The pressed arrow and the pressed thumb are drawn from the pressed image.
        EXPECT_NE(at(*(*list)[2].Get(), 4, 12), at(active, 4, 12));
        EXPECT_NE(at(*(*list)[3].Get(), 51, 8), thumb);
        // The short bar keeps its thumb inside: nothing is drawn past its end.
        EXPECT_EQ(at(*(*list)[4].Get(), 31, 8), 0xFFFFFFu);
    }
}

} // namespace
