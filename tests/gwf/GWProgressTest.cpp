// Progress windows on the layer window and the virtual clock: the window of a task at 0, 50
// and 100 per cent, the bar's redraw throttle, its texts and geometry, an empty range, the
// 'Prog' block and a missing window.
#include "GWLayerWindowFixture.h"
#include "GWPartRegistry.h"
#include "GWPartStreamSupport.h"
#include "GWProgressWindow.h"
#include "GWStaticTextPart.h"
#include "GWTypedValue.h"
#include "QRResourceChain.h"
#include "QRSystemServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

namespace {

using namespace GWTest;

// One tick is 16 units of the back end's clock, so SetTick(5000) sets it to 80000.
constexpr uint32 kTicksFromMs = 4;

class GWProgressTest : public TLayerWindowTest {
protected:
    void SetUp() override
    {
        // The base comes first, since SetTick works through the back end that the base class
        // holds. The registry is emptied before the framework parts are registered, so nothing
        // left by an earlier test takes part.
        TLayerWindowTest::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        SetTick(5000);
    }
    void TearDown() override
    {
        // The task goes while the fixture's layer still stands. Left to the member's own
        // destructor, it would outlive the base TearDown.
        fTask.reset();
        TLayerWindowTest::TearDown();
        TGWPartRegistry::Reset();
    }

    // The tick is widened before the shift, so a large tick count keeps its upper bits.
    void SetTick(uint32 tick) { fBackEnd->SetNow(uint64(tick) << kTicksFromMs); }
    void Advance(uint32 ticks) { SetTick(QRTickCount() + ticks); }

    // A task with its window, begun over the total and shown at its first step (set up and
    // drawn).
    TGWProgressPart& Begin(uint32 total)
    {
        // The argument is the no-window flag, so false asks for a real window.
        fTask = std::make_unique<TGWProgressTask>(false);
        fTask->Begin("Saving \"Interface.rsr\"", total);
        // ASSERT macros can't be used here, because they return without a value and this method
        // returns a reference.
        EXPECT_NE(fTask->GetWindow(), nullptr);
        EXPECT_NE(fTask->GetBar(), nullptr);
        // The first step is what shows the window, so a test that looks at the window right after
        // Begin relies on this call.
        fTask->SetDone(0);
        Draw();
        return *fTask->GetBar();
    }

    // The bounds are turned into screen coordinates in place, so a column of the bar on screen is
    // rect.left plus its offset from the local left edge.
    TQRRect BarOnScreen(TGWProgressPart& bar)
    {
        TQRRect rect;
        bar.GetBounds(rect);
        bar.LocalToScreenRect(rect);
        return rect;
    }

    // The text is copied into a std::string, because the heap string dies with this call.
    std::string ValueText(TGWProgressPart& bar)
    {
        TQRHeapString text;
        bar.FormatValueText(text);
        return text.Buffer();
    }

    // Owns the task. The bar that Begin returns is borrowed from it and must not be used after a
    // reset or a second Begin.
    std::unique_ptr<TGWProgressTask> fTask;
};

TEST_F(GWProgressTest, TheWindowShowsTheTextAndABarFilledAsFarAsTheFraction)
{
    // With a total of 200, the steps 0, 100 and 200 below are 0, 50 and 100 per cent.
    TGWProgressPart& bar = Begin(200);
    TGWWindoidPart* window = fTask->GetWindow();
    EXPECT_TRUE(window->IsShownFlag()) << "shown at the first step";
    EXPECT_EQ(fLayer->FindLayer(window), kGWLayerMenu);
    ASSERT_NE(fTask->GetTextPart(), nullptr);
    EXPECT_STREQ(fTask->GetTextPart()->GetText().Buffer(), "Saving \"Interface.rsr\"");
    window->Centre(true, true);

    struct TStep {
        uint32 done;
        const char* shot;
        const char* text;
    };
    for (const TStep& step : {TStep{0, "progress-0", "0.0 %"}, TStep{100, "progress-50", "50.0 %"},
                              TStep{200, "progress-100", "100 %"}}) {
        SCOPED_TRACE(step.shot);
        // A whole redraw interval passes before each step. Without it the step to 100 would be
        // held back by the throttle and the shown value would stay at 0.
        Advance(TGWProgressPart::kRedrawTicks);
        fTask->SetDone(step.done);
        Redraw();
        WriteShot(step.shot);
        EXPECT_EQ(ValueText(bar), step.text);
        EXPECT_FLOAT_EQ(bar.GetShownValue(), float(step.done));

        const TQRRect rect = BarOnScreen(bar);
        int32 barEnd = 0;
        int32 filled = 0;
        // The geometry is in the part's own coordinates, so the sample points below are moved to
        // the screen by way of rect.left.
        bar.GetBarGeometry(barEnd, filled);
        TQRRect local;
        bar.GetBounds(local);
        EXPECT_EQ(barEnd, local.right - bar.GetTextWidth()) << "the text stands after the bar";
        // The fill is cut down to whole pixels: a bar 151 wide at 100 of 200 gives 75, not 75.5.
        EXPECT_EQ(filled, int32(float(barEnd - local.left) * float(step.done) / 200.0f));
        const int32 middle = rect.top + rect.Height() / 2;
        const int32 fillEnd = rect.left + filled;
        const int32 trackEnd = rect.left + (barEnd - local.left);
        // The fill is blue up to its end, the track grey beyond it.
        if (filled > 6) {
            // The low byte of a pixel is its blue. The sample lies 4 pixels inside the fill, and
            // the guard of 6 skips the empty bar at step 0, where that point would fall left of
            // the part.
            EXPECT_GT(ScreenPixel({fillEnd - 4, middle}) & 0xFF, 0xB0u) << "blue fill before its end";
        }
        // At 200 of 200 the fill ends where the track ends, so there is no grey left to sample and
        // the check is skipped.
        if (fillEnd + 6 < trackEnd) {
            const uint32 track = ScreenPixel({fillEnd + 4, middle});
            EXPECT_TRUE(NearColor(track, 0xD8D8D8, 12)) << std::hex << track << " the track after the fill";
        }
        // The window's own background behind the parts.
        TQRRect frame;
        window->GetFrameRect(frame);
        EXPECT_TRUE(NearColor(ScreenPixel({frame.left + 6, frame.bottom - 6}), 0xE6E6E6)) << "the background";
        // Some of the percentage is drawn dark after the bar.
        int32 dark = 0;
        // Counts the dark pixels between the end of the track and the right edge, each comparison
        // adding 0 or 1. The count needs only to pass 10, so the check doesn't depend on exact
        // glyph shapes.
        for (int32 x = trackEnd; x < rect.right; ++x)
            for (int32 y = rect.top; y < rect.bottom; ++y)
                dark += Luminance(ScreenPixel({x, y})) < 80;
        EXPECT_GT(dark, 10);
    }
    // The background comes with the class: it is never written with the window.
    auto* progressWindow = dynamic_cast<TGWProgressWindow*>(window);
    ASSERT_NE(progressWindow, nullptr);
    EXPECT_EQ(WrittenPart(*window).find("TGWScalableImagePart"), std::string::npos);
    EXPECT_EQ(progressWindow->GetBackground()->GetImageID(), kGWProgressBackgroundBody);
    fTask->Finish();
    EXPECT_TRUE(fTask->IsFinished());
    // The window is read after Finish, so Finish has to hide it and leave the object alive.
    EXPECT_FALSE(window->IsShownFlag());
}

// The task passes each count to the bar, which keeps it as its progress at once but moves its
// shown value only when a redraw is due. The steps build on each other: each is judged against the
// value that the one before left shown, so their order matters.
TEST_F(GWProgressTest, AGrowingBarRedrawsOnlyForLargeEnoughStepsAfterItsIntervalButAtOnceBackOrAtTheEnd)
{
    TGWProgressPart& bar = Begin(10000);
    struct TStep {
        const char* name;
        uint32 ticks;
        uint32 done;
        float shown;
    };
    // Over 10000 counts, 0.1 % is 10 counts. From the shown 2001, a step to 2010 is 9 counts and
    // is held back, while 2012 is 11 counts and is drawn. The last two steps come one tick after a
    // redraw, so only their direction or the maximum can let them through.
    const TStep steps[] = {
        {"a large step too soon", 5, 2000, 0.0f},
        {"a large step after the interval", TGWProgressPart::kRedrawTicks, 2001, 2001.0f},
        {"a step under 0.1 % after the interval", TGWProgressPart::kRedrawTicks, 2010, 2001.0f},
        {"a step over 0.1 % after the interval", TGWProgressPart::kRedrawTicks, 2012, 2012.0f},
        {"going back at once", 1, 1500, 1500.0f},
        {"reaching the maximum at once", 1, 10000, 10000.0f},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.name);
        Advance(step.ticks);
        fTask->SetDone(step.done);
        // The progress follows each step, even one whose redraw is held back.
        EXPECT_FLOAT_EQ(bar.GetProgress(), float(step.done));
        EXPECT_FLOAT_EQ(bar.GetShownValue(), step.shown);
    }

    // The current count again does not touch the bar.
    bar.SetRange(0.0f, 10000.0f, 7.0f);
    // The bar was set to 7 behind the task's back. The task already stands at 10000, so it passes
    // nothing on and the 7 survives; a repeated count that was passed on would put 10000 back.
    fTask->SetDone(10000);
    EXPECT_FLOAT_EQ(bar.GetProgress(), 7.0f);
}

TEST_F(GWProgressTest, TheTextIsTheValueOrThePercentageWithAWholeHundredNearTheEnd)
{
    TGWProgressPart& bar = Begin(1000);
    struct TCase {
        float value;
        bool percent;
        const char* text;
    };
    // Over 0 to 1000 a value is in tenths of a per cent, so 125 reads 12.5 %. At 998 the decimal
    // is still there, while 999, which is 99.9 %, already reads as a whole 100. Without the
    // percentage the value itself is written with two decimals.
    for (const TCase& c : {TCase{0, true, "0.0 %"}, TCase{125, true, "12.5 %"}, TCase{998, true, "99.8 %"},
                           TCase{999, true, "100 %"}, TCase{1000, true, "100 %"}, TCase{125.5f, false, "125.50"}}) {
        SCOPED_TRACE(c.value);
        bar.SetShowValue(true, c.percent);
        bar.SetRange(0.0f, 1000.0f, c.value);
        EXPECT_EQ(ValueText(bar), c.text);
    }
}

TEST_F(GWProgressTest, APartNarrowerThanItsTextDrawsTheBarAcrossItsWholeWidth)
{
    TGWProgressPart& bar = Begin(100);
    TQRRect bounds;
    bar.GetBounds(bounds);
    // One pixel less than the text needs. Taking the text width off the right edge, as for a wide
    // part, would put the bar's end at left - 1, before its own start.
    bar.SetBounds({bounds.left, bounds.top, bounds.left + bar.GetTextWidth() - 1, bounds.bottom}, true, false);
    bar.SetRange(0.0f, 100.0f, 50.0f);
    int32 barEnd = 0;
    int32 filled = 0;
    bar.GetBarGeometry(barEnd, filled);
    // Read again, because the rect still holds the bounds from before the narrowing.
    bar.GetBounds(bounds);
    EXPECT_EQ(barEnd, bounds.right);
    // Half of the width in whole pixels: a part 39 wide fills 19.
    EXPECT_EQ(filled, bounds.Width() / 2);
    Redraw();
}

TEST_F(GWProgressTest, AnEmptyRangeDrawsAnEmptyBarAndNoUndefinedFraction)
{
    TGWProgressPart& bar = Begin(0);
    // The scale is one over the length of the range. A length of zero has to give 0, or the
    // fraction would become infinite or not a number and reach the geometry and the text.
    EXPECT_FLOAT_EQ(bar.GetScale(), 0.0f);
    EXPECT_FLOAT_EQ(bar.GetFraction(), 0.0f);
    EXPECT_EQ(ValueText(bar), "0.0 %");
    Redraw();
    int32 barEnd = 0;
    int32 filled = 0;
    bar.GetBarGeometry(barEnd, filled);
    EXPECT_EQ(filled, 0);
    // A reversed range, and values far outside a range, fill no more than the bar.
    for (const auto& [minimum, maximum, value, expected] :
         {std::tuple{10.0f, 0.0f, 5.0f, 0.0f}, std::tuple{0.0f, 100.0f, 1.0e30f, 1.0f},
          std::tuple{0.0f, 100.0f, -1.0e30f, 0.0f}}) {
        // The reversed range 10 to 0 counts as empty and gives 0 although 5 lies between its ends.
        // The huge values are held to 1 and 0, since a float beyond the range of int32 has no
        // defined conversion to a pixel count.
        bar.SetRange(minimum, maximum, value);
        EXPECT_FLOAT_EQ(bar.GetFraction(), expected) << minimum << " " << maximum << " " << value;
        Redraw();
    }
}

TEST_F(GWProgressTest, TheRangeTypeClampsTheValueAndTheBlockRoundTrips)
{
    TGWProgressPart& bar = Begin(100);
    bar.SetRange(0.0f, 100.0f, 80.0f);
    const float range[2] = {10.0f, 50.0f};
    // The range type carries the minimum and maximum together. The value 80 lies above the new
    // maximum, so it is pulled down to 50.
    bar.SetValue(range, kGWTypeFloatRange, true, false);
    EXPECT_FLOAT_EQ(bar.GetMinimum(), 10.0f);
    EXPECT_FLOAT_EQ(bar.GetMaximum(), 50.0f);
    EXPECT_FLOAT_EQ(bar.GetProgress(), 50.0f);
    float read[2] = {0, 0};
    bar.GetValue(read, kGWTypeFloatRange);
    EXPECT_FLOAT_EQ(read[1], 50.0f);
    const float value = 30.0f;
    // The plain float type sets the value alone and leaves the range at 10 to 50, which the
    // written block below relies on.
    bar.SetValue(&value, kGWTypeFloat, true, false);
    float current = 0;
    bar.GetValue(&current, kGWTypeFloat);
    EXPECT_FLOAT_EQ(current, 30.0f);

    // Written and read again, the block keeps every field.
    const std::string written = WrittenPart(bar);
    for (const char* tag : {"FilC", "EmpC", "CurT 30", "MinT 10", "MaxT 50", "ShwV 1", "ShwP 1"})
        EXPECT_NE(written.find(tag), std::string::npos) << tag;
    TTree copy = ReadPartText(written);
    // Borrowed from the tree in copy, which must outlive it.
    auto* again = dynamic_cast<TGWProgressPart*>(copy.Get());
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->GetMinimum(), 10.0f);
    EXPECT_FLOAT_EQ(again->GetMaximum(), 50.0f);
    EXPECT_FLOAT_EQ(again->GetProgress(), 30.0f);
    // The scale follows from the range read back: 1 / (50 - 10) = 0.025.
    EXPECT_FLOAT_EQ(again->GetScale(), 1.0f / 40.0f);
    // Comparing the whole second text also covers fields that have no check of their own, such as
    // the two colours.
    EXPECT_EQ(WrittenPart(*again), written);
}

TEST_F(GWProgressTest, WithoutAWindowOnlyTheCountingHappens)
{
    // Two ways to have no window: first the task is told to make none, then it is allowed one but
    // the resources are gone. The order matters, because the second pass takes the resources away
    // for the rest of the test.
    for (bool noWindow : {true, false}) {
        SCOPED_TRACE(noWindow);
        if (!noWindow) {
            fData.reset();
            QRResetResourceChain();
        }
        TGWProgressTask task(noWindow);
        task.Begin("Saving", 10);
        task.Advance(4);
        EXPECT_EQ(task.done, 4u);
        EXPECT_EQ(task.GetWindow(), nullptr);
        EXPECT_EQ(task.PumpInput(), 0);
        task.Finish();
        // Only 4 of 10 were counted, so Finish itself brings the count up to the total.
        EXPECT_EQ(task.done, 10u);
    }
}

} // namespace
