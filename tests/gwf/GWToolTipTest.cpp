// Tooltips on the layer window and the virtual clock: the delay, the stay rectangle, asking
// again, the placement off the cursor and onto the monitor, the text growing around its centre,
// and a missing or mistyped tooltip window.
#include "GWFrameworkServices.h"
#include "GWLayerWindowFixture.h"
#include "GWPartRegistry.h"
#include "GWSolidColorPart.h"
#include "GWStaticTextPart.h"
#include "GWTestSupport.h"
#include "GWToolTipWindow.h"
#include "GWWindoidPart.h"
#include "QRFontSpec.h"
#include "QRPort.h"
#include "QRResourceChain.h"
#include "QRSystemServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace GWTest;

// The point that stands for no point given. One coordinate of this value is enough to count as
// none, as the test on asking again shows with {kGWNoToolTipPoint, 12}.
constexpr TQRPoint kNoPoint = {kGWNoToolTipPoint, kGWNoToolTipPoint};
// A shift, not a factor: one tick is 16 ms of the back end's clock, so tick 1000 is set as 16000
// ms.
constexpr uint32 kTicksFromMs = 4;

class GWToolTipTest : public TLayerWindowTest {
protected:
    void SetUp() override
    {
        TLayerWindowTest::SetUp();
        // The registry outlives a single test, so it is emptied before the framework's parts are
        // registered and again at the end.
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        // The clock must not start at 0: a start tick of 0 means a tip prepared hidden, and tests
        // also ask for tips kDelayTicks before the present.
        SetTick(1000);
        fBackEnd->MoveMouse({700, 500});
    }
    void TearDown() override
    {
        // The task goes first, while the layer window that shows its tooltip window still exists;
        // then the host windoid, which is null in the tests that never call Part.
        fTask.reset();
        if (fHost)
            fHost->Close();
        fHost = nullptr;
        TLayerWindowTest::TearDown();
        TGWPartRegistry::Reset();
    }

    void SetTick(uint32 tick) { fBackEnd->SetNow(uint64(tick) << kTicksFromMs); }
    // Moves only the clock. Nothing happens to a tip until the test calls DoIdle.
    void Advance(uint32 ticks) { SetTick(QRTickCount() + ticks); }

    // A floating windoid with a coloured part at 40,30 (120 x 24) in its content.
    TGWLeafPart& Part(const TQRRect& frame = {200, 150, 400, 250})
    {
        TQRWindowInfo info;
        info.bounds = frame;
        TGWWindoidPart::CreateFromRecord(info, kGWLayerNone, fHost);
        fHost->SetForceOnScreen(false);
        fHost->SetHasTitleBar(false);
        fHost->SetHasFrame(false);
        fHost->SetHasShadow(false);
        fHost->SetLayer(kGWLayerFloating);
        TQRCountedPtr<TGWSolidColorPart> part;
        TGWSolidColorPart::Create(part);
        part->SetColor({{0x2020, 0x6060, 0xC0C0}, 0});
        fHost->AddChild(part.Get());
        part->SetBounds({40, 30, 160, 54}, false, false);
        fHost->Show(true, true);
        // The local pointer ends here and the windoid keeps its child, so the reference is good
        // only while fHost is open.
        return *part.Get();
    }

    // The part's own bounds, turned into screen coordinates in place.
    TQRRect ScreenBounds(TGWLeafPart& part)
    {
        TQRRect rect;
        part.GetBounds(rect);
        part.LocalToScreenRect(rect);
        return rect;
    }

    // Needs a tooltip window, so a ShowToolTip that could load one must come first; TipShown does
    // without.
    TQRRect TipFrame()
    {
        TQRRect frame;
        fTask->GetToolTipWindow()->GetFrameRect(frame);
        return frame;
    }
    bool TipShown() { return fTask->GetToolTipWindow() && fTask->GetToolTipWindow()->IsShownFlag(); }

    std::unique_ptr<TGWToolTipTask> fTask = std::make_unique<TGWToolTipTask>();
    TQRCountedPtr<TGWWindoidPart> fHost;
};

TEST_F(GWToolTipTest, TheTipShowsAfterItsDelayWhileTheCursorStaysAndHidesWhenItLeaves)
{
    TGWLeafPart& part = Part();
    const TQRRect bounds = ScreenBounds(part);
    fBackEnd->MoveMouse({bounds.left + 10, bounds.top + 10});

    fTask->ShowToolTip(TQRHeapString("Fills the selection"), QRTickCount(), &part, kNoPoint);
    ASSERT_NE(fTask->GetToolTipWindow(), nullptr);
    EXPECT_TRUE(fTask->IsPending());
    // Without a point, the cursor may roam over the whole part before the tip goes.
    EXPECT_EQ(fTask->GetStayRect(), bounds);
    EXPECT_EQ(fTask->GetShownPart(), &part);
    // The delay must be exceeded, not just reached: asked at tick 1000, the tip is still hidden at
    // 1030 and shows at 1031.
    Advance(TGWToolTipTask::kDelayTicks);
    fTask->DoIdle(0);
    EXPECT_FALSE(TipShown()) << "not yet later than the delay";
    Advance(1);
    fTask->DoIdle(0);
    EXPECT_TRUE(TipShown());
    EXPECT_FALSE(fTask->IsPending());
    EXPECT_NE(fTask->GetToolTipWindow()->GetLayerNode(), nullptr);
    EXPECT_EQ(fLayer->FindLayer(fTask->GetToolTipWindow()), kGWLayerMenu);
    EXPECT_FALSE(fTask->GetToolTipWindow()->IsActive()) << "shown without activation";

    // Within the part it stays; out of it, it goes at the next step.
    fBackEnd->MoveMouse({bounds.right - 2, bounds.bottom - 2});
    // The delay is over, so this step only checks the cursor against the stay rectangle.
    fTask->DoIdle(0);
    EXPECT_TRUE(TipShown());
    fBackEnd->MoveMouse({bounds.right + 5, bounds.bottom - 2});
    fTask->DoIdle(0);
    EXPECT_FALSE(TipShown());
    EXPECT_EQ(fTask->GetShownPart(), nullptr);

    // Asked 30 ticks early, it shows at the next step; leaving before the delay never shows it.
    fBackEnd->MoveMouse({bounds.left + 10, bounds.top + 10});
    // The clock stands at 1031, so the start tick is 1001. One tick later 31 ticks have passed,
    // one more than the delay, and the tip shows.
    fTask->ShowToolTip(TQRHeapString("Fills the selection"), QRTickCount() - TGWToolTipTask::kDelayTicks, &part,
                       kNoPoint);
    Advance(1);
    fTask->DoIdle(0);
    EXPECT_TRUE(TipShown());
    // The shown tip goes within this call, without waiting for a DoIdle, and the new one begins
    // its own delay.
    fTask->ShowToolTip(TQRHeapString("Another"), QRTickCount(), nullptr, {600, 400});
    EXPECT_FALSE(TipShown()) << "a new tip hides the shown one";
    EXPECT_TRUE(fTask->IsPending());
    // Far from the new tip's point at 600,400. The delay runs out, but the cursor is outside the
    // stay rectangle, so the tip neither shows nor is given up.
    fBackEnd->MoveMouse({100, 100});
    Advance(TGWToolTipTask::kDelayTicks + 5);
    fTask->DoIdle(0);
    EXPECT_FALSE(TipShown());
    EXPECT_TRUE(fTask->IsPending()) << "still waiting for the cursor";

    // A zero start tick prepares the tip hidden.
    fTask->ShowToolTip(TQRHeapString("Prepared"), 0, &part, kNoPoint);
    EXPECT_FALSE(TipShown());
    EXPECT_EQ(fTask->GetShownPart(), nullptr);
}

TEST_F(GWToolTipTest, AskingAgainForTheShownPartAtTheSamePointOrWithoutOneChangesNothing)
{
    TGWLeafPart& part = Part();
    const TQRRect bounds = ScreenBounds(part);
    fBackEnd->MoveMouse({bounds.left + 4, bounds.top + 4});
    const TQRPoint point = {bounds.left + 4, bounds.top + 4};
    fTask->ShowToolTip(TQRHeapString("Fills"), QRTickCount(), &part, point);
    const uint32 start = fTask->GetStartTick();
    // 50 ticks are well past the delay, and they set the clock apart from the start tick, so a
    // restart by the calls below would show in GetStartTick.
    Advance(50);
    fTask->DoIdle(0);
    ASSERT_TRUE(TipShown());
    const TQRRect frame = TipFrame();

    // Three ways to ask for the same tip: the same point, no point, and a point with only one
    // coordinate given. Each passes a later start tick, which must be ignored.
    fTask->ShowToolTip(TQRHeapString("Fills"), QRTickCount(), &part, point);
    fTask->ShowToolTip(TQRHeapString("Fills"), QRTickCount(), &part, kNoPoint);
    fTask->ShowToolTip(TQRHeapString("Fills"), QRTickCount(), &part, {kGWNoToolTipPoint, 12});
    EXPECT_TRUE(TipShown());
    EXPECT_EQ(fTask->GetStartTick(), start);
    EXPECT_EQ(TipFrame(), frame);

    // Another point of the same part places it again and starts the delay over.
    fTask->ShowToolTip(TQRHeapString("Fills"), QRTickCount(), &part, {bounds.left + 30, bounds.top + 4});
    EXPECT_FALSE(TipShown());
    EXPECT_EQ(fTask->GetStartTick(), QRTickCount());
}

TEST_F(GWToolTipTest, APointOfZeroPlacesTheTipAtTheMouseWithASmallStayRectangle)
{
    fBackEnd->MoveMouse({300, 200});
    fTask->ShowToolTip(TQRHeapString("Here"), QRTickCount(), nullptr, {0, 0});
    // Five pixels to each side of the mouse at 300,200.
    EXPECT_EQ(fTask->GetStayRect(), (TQRRect{295, 195, 305, 205}));
    const TQRRect frame = TipFrame();
    // Left plus right is twice the centre, hence 600; the 1 allows for a frame of odd width.
    EXPECT_LE(std::abs(frame.left + frame.right - 600), 1) << "centred on the mouse";
    EXPECT_GE(frame.top, 200 + kQRCursorSize) << "below the cursor";
}

TEST_F(GWToolTipTest, KeepClearMovesTheFrameOffTheCursorAndOntoTheMonitor)
{
    // In the last case the cursor covers 300,570 to 332,602. The frame at 602 clears it but ends
    // at 622, below the screen. Moved up to 580 it would lie over the cursor again, so it goes
    // above instead, its bottom at 570 and its top at 550. The frames keep their size in each
    // case.
    struct TCase {
        const char* name;
        TQRPoint mouse;
        TQRRect frame;
        TQRRect expected;
    };
    // The cursor rectangle is the hot spot plus 32 x 32; the screen is 800 x 600.
    const TCase cases[] = {
        {"clear of everything", {100, 100}, {300, 300, 380, 320}, {300, 300, 380, 320}},
        {"over the cursor: below it", {100, 100}, {80, 110, 160, 130}, {80, 132, 160, 152}},
        {"past the right edge", {100, 100}, {760, 300, 840, 320}, {720, 300, 800, 320}},
        {"past the left and top edges", {400, 400}, {-30, -10, 50, 10}, {0, 0, 80, 20}},
        {"below the bottom: up to it", {100, 100}, {300, 590, 380, 610}, {300, 580, 380, 600}},
        {"at the bottom over the cursor: just above it", {300, 570}, {280, 602, 360, 622}, {280, 550, 360, 570}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        fBackEnd->MoveMouse(c.mouse);
        // KeepClear changes the frame in place and reads the mouse position itself, so it gets a
        // copy of the case's frame.
        TQRRect frame = c.frame;
        TGWToolTipWindow::KeepClear(frame);
        EXPECT_EQ(frame, c.expected);
    }
}

TEST_F(GWToolTipTest, TheTextGrowsTheWindowAroundItsCentreAndWrapsAt300Pixels)
{
    // The start tick of 0 loads and places the window without showing it, which is enough to
    // measure it.
    fTask->ShowToolTip(TQRHeapString(""), 0, nullptr, {400, 200});
    TGWToolTipWindow* window = fTask->GetToolTipWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetTextPart(), nullptr);
    const TQRFontSpec& font = window->GetTextPart()->GetPartInfo().textStyle;
    const TQRRect empty = TipFrame();
    // The window grows by the measured change of its text: its empty text part is as large as
    // the measured empty text, with the same padding on every side.
    TQRRect textBounds;
    // In the parent's coordinates, the text part's left and top are the padding; counted twice,
    // they give the rest of the window's size.
    window->GetTextPart()->GetBoundsToParent(textBounds);
    EXPECT_EQ(textBounds.Width(), QRMeasureText(TQRHeapString(""), font));
    EXPECT_EQ(textBounds.Height(), QRMeasureTextHeight(TQRHeapString(""), font, TGWToolTipWindow::kMaxTextWidth, 0));
    EXPECT_EQ(empty.Width(), textBounds.left * 2 + textBounds.Width());
    EXPECT_EQ(empty.Height(), textBounds.top * 2 + textBounds.Height());
    const int32 emptyHeight = QRMeasureTextHeight(TQRHeapString(""), font, TGWToolTipWindow::kMaxTextWidth, 0);

    struct TCase {
        const char* text;
        bool wraps;
    };
    // The cases run on one window, each starting from the frame the last one left. The empty text
    // at the end must bring back the first size.
    for (const TCase& c : {TCase{"Short", false},
                           TCase{"A rather long help text that tells what this part does, in so many words that one "
                                 "line of three hundred pixels cannot hold it.",
                                 true},
                           TCase{"", false}}) {
        SCOPED_TRACE(c.text);
        const TQRHeapString text(c.text);
        const TQRRect before = TipFrame();
        window->SetText(text);
        // A text wider than the limit is wrapped, so the window grows by no more than
        // kMaxTextWidth.
        const int32 width = std::min(QRMeasureText(text, font), TGWToolTipWindow::kMaxTextWidth);
        const int32 height = QRMeasureTextHeight(text, font, TGWToolTipWindow::kMaxTextWidth, 0);
        const TQRRect after = TipFrame();
        EXPECT_EQ(after.Width(), empty.Width() + width);
        // An empty text already has a height, which is part of the empty frame, so only the
        // difference is added.
        EXPECT_EQ(after.Height(), empty.Height() + height - emptyHeight) << height << " " << emptyHeight;
        EXPECT_LE(std::abs((after.left + after.right) - (before.left + before.right)), 1) << "around the centre";
        EXPECT_LE(std::abs((after.top + after.bottom) - (before.top + before.bottom)), 1);
        EXPECT_TRUE(window->GetTextPart()->GetText().Equals(text));
        if (c.wraps) {
            EXPECT_EQ(width, TGWToolTipWindow::kMaxTextWidth);
            // Higher than a single line, which shows that the text was really wrapped and not cut
            // at the limit.
            EXPECT_GT(height, QRMeasureTextHeight(TQRHeapString("A"), font, TGWToolTipWindow::kMaxTextWidth, 0));
        }
    }
    EXPECT_TRUE(TipFrame().IsSameSize(empty)) << "back to the empty size";
}

TEST_F(GWToolTipTest, TheWindowIsATooltipWindowOnlyThroughTheSwitchedRegistry)
{
    // Read plainly, the name makes a windoid for editing.
    TQRCountedPtr<TGWLeafPart> plain;
    // The same window name as the task uses, but loaded directly, without the switch that the task
    // makes around its own load.
    TGWPartRegistry::LoadPart(kGWTypeWindow, kGWToolTipWindowID, &plain, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(dynamic_cast<TGWToolTipWindow*>(plain.Get()), nullptr);
    EXPECT_NE(dynamic_cast<TGWWindoidPart*>(plain.Get()), nullptr);
    // Closed before the task loads its own window from the same resource.
    dynamic_cast<TGWWindoidPart*>(plain.Get())->Close();

    fTask->ShowToolTip(TQRHeapString("Typed"), QRTickCount(), nullptr, {300, 300});
    ASSERT_NE(fTask->GetToolTipWindow(), nullptr);
    EXPECT_STREQ(fTask->GetToolTipWindow()->GetClassName(), kGWToolTipWindowClassName);
    EXPECT_EQ(fTask->GetToolTipWindow()->GetLayer(), kGWLayerMenu);
    // The flags are back: the substitute makes the parts read from streams.
    TGWPartRegistrar* creatable = TGWPartRegistry::Find(kGWToolTipWindowClassName, true);
    ASSERT_NE(creatable, nullptr);
    EXPECT_TRUE(creatable->IsSubstitute());
}

TEST_F(GWToolTipTest, WithoutTheTooltipWindowEveryStepDoesNothingAndTheNextTipTriesAgain)
{
    // The data file gone: 'Wind' 1600 cannot be loaded.
    fData.reset();
    QRResetResourceChain();
    fTask->ShowToolTip(TQRHeapString("Nothing"), QRTickCount(), nullptr, {300, 300});
    EXPECT_EQ(fTask->GetToolTipWindow(), nullptr);
    // Each step moves the clock four idle periods on, so the idle work is due each time while
    // there is no window to work on.
    for (int32 step = 0; step < 5; ++step) {
        Advance(TGWToolTipTask::kIdleTicks * 4);
        fTask->DoIdle(0);
    }
    fTask->HideToolTip(true);
    // The clock has run on by 20 idle periods since the tip was asked for, and the start tick has
    // come along to the present.
    EXPECT_EQ(fTask->GetStartTick(), QRTickCount());

    fData = QROpenDataFile();
    // A failed load is not remembered: with the data file open again, the next request loads the
    // window.
    fTask->ShowToolTip(TQRHeapString("Now"), QRTickCount(), nullptr, {300, 300});
    EXPECT_NE(fTask->GetToolTipWindow(), nullptr);
}

TEST_F(GWToolTipTest, ATipBesideAPartIsDrawnCentredBelowIt)
{
    TGWLeafPart& part = Part();
    const TQRRect bounds = ScreenBounds(part);
    const TQRPoint mouse = {bounds.left + 6, bounds.top + 6};
    fBackEnd->MoveMouse(mouse);
    fTask->ShowToolTip(TQRHeapString("Fills the selection with the colour"), QRTickCount(), &part, kNoPoint);
    // One tick more than the delay, since reaching it is not enough.
    Advance(TGWToolTipTask::kDelayTicks + 1);
    fTask->DoIdle(0);
    ASSERT_TRUE(TipShown());
    // The pixels read below come from the screen, so the tip has to be drawn first.
    Redraw();
    WriteShot("tooltip-below-part");

    const TQRRect frame = TipFrame();
    // The mouse is 6 pixels below the part's top, so the cursor ends at 38, past the part's bottom
    // at 24. Here it is the cursor that sets the tip's top.
    EXPECT_EQ(frame.top, std::max(bounds.bottom, mouse.y + kQRCursorSize)) << "below the part, clear of the cursor";
    EXPECT_LE(std::abs((frame.left + frame.right) - (bounds.left + bounds.right)), 1) << "centred under it";
    // Two pixels in from the corner, to read the background and not the edge.
    EXPECT_TRUE(NearColor(ScreenPixel({frame.left + 2, frame.top + 2}), 0xFFFAD2)) << "the tip's background";
    EXPECT_TRUE(NearColor(ScreenPixel({bounds.left + 2, bounds.top + 2}), 0x2060C0)) << "the part above it";
    // Some of the text is dark.
    int32 dark = 0;
    // Each pixel darker than 100 adds one. The background is far lighter, so the dark ones come
    // from what is drawn on it.
    for (int32 x = frame.left; x < frame.right; ++x)
        for (int32 y = frame.top; y < frame.bottom; ++y)
            dark += Luminance(ScreenPixel({x, y})) < 100;
    EXPECT_GT(dark, 20);

    // Hidden, its place is drawn again at once.
    fTask->HideToolTip(false);
    // No Redraw comes between, so hiding the tip must itself have restored what lay beneath.
    EXPECT_FALSE(NearColor(ScreenPixel({frame.left + 2, frame.top + 2}), 0xFFFAD2));
}

TEST_F(GWToolTipTest, TheApplicationsTooltipUpdateShowsThePartsTextBelowItAndHidesOffIt)
{
    TQRCountedPtr<TApplication> application;
    application.Adopt(new TApplication);
    std::unique_ptr<TGWBehavior> made = GWFrameworkServices().NewToolTipBehavior();
    // A plain pointer for looking at the task; it stays good after the move below, since the
    // application then owns the same object. The fixture's fTask takes no part in this test.
    auto* task = dynamic_cast<TGWToolTipTask*>(made.get());
    ASSERT_NE(task, nullptr);
    application->AddBehavior(std::move(made));
    TGWLeafPart& part = Part();
    // Entry 5 of the framework's alert texts serves as the part's help text.
    part.SetToolTip(10005, 5);
    const TQRRect bounds = ScreenBounds(part);
    const TQRPoint inside = {bounds.left + 8, bounds.top + 8};
    fBackEnd->MoveMouse(inside);

    // With true, the start tick lies the whole delay back, 970 at tick 1000, so a single tick more
    // is enough for the tip to show.
    GWFrameworkServices().UpdateToolTip(inside, true);
    EXPECT_EQ(task->GetShownPart(), &part);
    EXPECT_EQ(task->GetStartTick(), QRTickCount() - TGWToolTipTask::kDelayTicks) << "at once: 30 ticks early";
    Advance(1);
    task->DoIdle(0);
    ASSERT_NE(task->GetToolTipWindow(), nullptr);
    EXPECT_TRUE(task->GetToolTipWindow()->IsShownFlag());
    // The entry is shown as it is stored, with its ^0 placeholder not filled in.
    EXPECT_STREQ(task->GetToolTipWindow()->GetTextPart()->GetText().Buffer(), "\"^0\" is already open.");

    // Off every part with a tip, it is hidden.
    GWFrameworkServices().UpdateToolTip({bounds.right + 100, bounds.bottom + 100}, false);
    EXPECT_FALSE(task->GetToolTipWindow()->IsShownFlag());
    EXPECT_EQ(task->GetShownPart(), nullptr);
    // Ownership comes back to the test, and as the last local declared, the task is destroyed
    // first, before the application and before TearDown closes the host.
    std::unique_ptr<TGWBehavior> removed = application->RemoveBehavior(task);
}

} // namespace
