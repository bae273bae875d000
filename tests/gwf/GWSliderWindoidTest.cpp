// Sliders and dials in a windoid of the layer window, driven by scripts through the
// application's event loop: thumb drags with and without overlap, the grab offset, adding and
// Control-click removal, the tracker's messages, keys with and without Shift, the circular
// seam, and typing into the entry field; and pictures of every scale and thumb count, of the
// linear layouts with their texts, of a slider that is the target with its entry field, of
// circular sliders and of dials.
#include "GWCircularSliderPart.h"
#include "GWDialPart.h"
#include "GWLinearSliderPart.h"
#include "GWPartRegistry.h"
#include "GWPartStreamSupport.h"
#include "GWSliderTestSupport.h"
#include "GWSolidColorPart.h"
#include "GWTestSupport.h"
#include "GWWindoidPart.h"
#include "GWWindoidPartsFixture.h"
#include "QRColorScheme.h"
#include "QRScript.h"

#include "graphics/FontTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace GWTest;

constexpr float kTurn = 6.2831855f;

class GWSliderWindoidTest : public TWindoidPartsTest {
protected:
    void SetUp() override
    {
        TWindoidPartsTest::SetUp();
        GWRegisterPart<TTestSlider>(kTestSliderName);
        MakeWindoid({40, 40, 520, 440}, {0xF000, 0xF000, 0xF000});
    }
    void TearDown() override
    {
        for (const TQRCountedPtr<TGWLeafPart>& part : fListened)
            part->RemoveListener(fRecorder.Get());
        fListened.clear();
        fRecorder = nullptr;
        fSlider = nullptr;
        TWindoidPartsTest::TearDown();
    }

    // Records what the part sends until the test ends.
    void Listen(TGWLeafPart& part)
    {
        if (!fRecorder)
            fRecorder.Adopt(new TValueRecorder);
        part.AddListener(fRecorder.Get());
        fListened.emplace_back(&part);
    }
    // A test slider of the values, 240 x 30, with the recorder listening.
    TTestSlider& Slider(std::vector<float> values, bool overlap = false)
    {
        if (fSlider)
            fSlider->RemoveFromParent();
        fSlider = Add<TTestSlider>({20, 40, 260, 70}, 'sldr');
        fSlider->SetAllowsOverlap(overlap);
        fSlider->SetValueList(values.data(), int32(values.size()));
        fSlider->SetDisplayMode(0);
        fSlider->LayoutSlider();
        fSlider->PlaceAll();
        Listen(*fSlider.Get());
        if (fRecorder)
            fRecorder->heard.clear();
        Redraw();
        return *fSlider.Get();
    }
    // A linear slider of the values; display mode 1 makes the whole part the track.
    TQRCountedPtr<TGWLinearSliderPart> Linear(const TQRRect& bounds, std::vector<float> values, int32 mode = 1,
                                              bool overlap = false)
    {
        TQRCountedPtr<TGWLinearSliderPart> slider = Add<TGWLinearSliderPart>(bounds);
        slider->SetAllowsOverlap(overlap);
        slider->SetValueList(values.data(), int32(values.size()));
        slider->SetDisplayMode(mode);
        slider->LayoutSlider();
        return slider;
    }
    // A circular slider of the values at the point, sized by its display mode.
    TQRCountedPtr<TGWCircularSliderPart> Circular(std::vector<float> values, int32 mode, const TQRPoint& at)
    {
        TQRCountedPtr<TGWCircularSliderPart> slider = Add<TGWCircularSliderPart>({at.x, at.y, at.x + 10, at.y + 10});
        slider->SetValueList(values.data(), int32(values.size()));
        slider->SetDisplayMode(mode);
        slider->LayoutSlider();
        return slider;
    }
    TQRPoint At(int32 x, int32 y = 10) { return Screen(*fSlider.Get(), {x, y}); }
    // A press at the slider's x, moved through the others, let go at the last.
    TQRScript Drag(int32 from, std::vector<int32> xs)
    {
        const TQRPoint start = At(from);
        TQRScript script = Script().Move(start.x, start.y).Down();
        for (int32 x : xs) {
            const TQRPoint p = At(x);
            script.Move(p.x, p.y).Wait(2);
        }
        return script.Up().Settle();
    }
    // A click at the slider's point with Control held.
    TQRScript ControlClick(const TQRPoint& local)
    {
        const TQRPoint p = Screen(*fSlider.Get(), local);
        return Script().KeyDown("ctrl").Click(p.x, p.y).KeyUp("ctrl").Settle();
    }
    // Plays the script; answers how many slider trackers it posted.
    int32 Trackers(TQRScript script) { return RunScript(std::move(script)).Posted(kGWCommandSliderTrack); }
    std::vector<int32> Heard(int32 type) const
    {
        std::vector<int32> values;
        for (auto [t, v] : fRecorder->heard) {
            if (t == type)
                values.push_back(v);
        }
        return values;
    }
    // How many pixels of the screen rectangle stand out darkly from the face.
    int32 DarkPixels(TGWLeafPart& part, const TQRRect& local)
    {
        TQRRect rect = local;
        part.LocalToScreenRect(rect);
        int32 dark = 0;
        for (int32 y = rect.top; y < rect.bottom; ++y)
            for (int32 x = rect.left; x < rect.right; ++x)
                dark += Luminance(ScreenPixel({x, y})) < 110;
        return dark;
    }

    TQRCountedPtr<TTestSlider> fSlider;
    TQRCountedPtr<TValueRecorder> fRecorder;
    std::vector<TQRCountedPtr<TGWLeafPart>> fListened;
};

// ---- Drags -------------------------------------------------------------------------------------

TEST_F(GWSliderWindoidTest, ClicksHitTheCurrentThumbFirstThenIndexTwoAndKeepTheGrabOffset)
{
    // Thumbs at 30, 32 and 34 overlap: their rectangles all hold x = 10 + 32.
    Slider({0, 30, 32, 34, 200});
    fSlider->SetCurrentThumb(3);
    fSlider->PlaceAll();
    ASSERT_TRUE(fSlider->GetThumbRect(3).Contains({42, 10}));
    const TQRPoint on = At(42);
    EXPECT_EQ(Trackers(Script().Click(on.x, on.y).Settle()), 1);
    EXPECT_EQ(fSlider->GetCurrentThumb(), 3);
    EXPECT_EQ(fSlider->Values(), (std::vector<float>{0, 30, 32, 34, 200})) << "a click moves nothing";
    // The left edge of thumb 2 lies in thumb 1 too, not in the current thumb 3: index 2 wins.
    const TQRPoint edge = {fSlider->GetThumbRect(2).left, 10};
    ASSERT_TRUE(fSlider->GetThumbRect(1).Contains(edge));
    ASSERT_FALSE(fSlider->GetThumbRect(3).Contains(edge));
    const TQRPoint onEdge = At(edge.x);
    EXPECT_EQ(Trackers(Script().Click(onEdge.x, onEdge.y).Settle()), 1);
    EXPECT_EQ(fSlider->GetCurrentThumb(), 2);
    // Grabbed 3 pixels right of its centre, the thumb moves with the mouse, not to it.
    Slider({0, 50, 200});
    EXPECT_EQ(Trackers(Drag(63, {73, 83})), 1);
    EXPECT_EQ(fSlider->GetValueAt(1), 70.0f);
}

TEST_F(GWSliderWindoidTest, ADraggedThumbIsHeldByItsNeighbourUnlessThumbsMayOverlap)
{
    struct Case {
        bool overlap;
        int32 from, to;  // the thumb's centre, then where it is let go
        float first, second;
    };
    // Thumbs at 40 and 60, their centres at 50 and 70.
    for (const Case& c : {Case{false, 50, 100, 60, 60}, Case{true, 50, 100, 90, 60}, Case{false, 70, 20, 40, 40},
                          Case{true, 70, 20, 40, 10}, Case{false, 50, 30, 20, 60}}) {
        Slider({0, 40, 60, 200}, c.overlap);
        EXPECT_EQ(Trackers(Drag(c.from, {(c.from + c.to) / 2, c.to})), 1);
        EXPECT_EQ(fSlider->GetValueAt(1), c.first) << c.overlap << " from " << c.from << " to " << c.to;
        EXPECT_EQ(fSlider->GetValueAt(2), c.second) << c.overlap << " from " << c.from << " to " << c.to;
        // The listeners hear where the thumb went, also when a neighbour held it short of the
        // mouse.
        const int32 moved = int32(fSlider->GetValueAt(fSlider->GetCurrentThumb()));
        EXPECT_EQ(Heard(kGWMsgValueChangeEnd), std::vector<int32>{moved});
        ASSERT_FALSE(Heard(kGWMsgValueChanged).empty());
        EXPECT_EQ(Heard(kGWMsgValueChanged).back(), moved);
    }
}

TEST_F(GWSliderWindoidTest, TheTrackerSendsBeginChangesEndAndActivatedOnlyOnAChange)
{
    Slider({0, 50, 200});
    Trackers(Drag(60, {70, 80}));
    EXPECT_EQ(Heard(kGWMsgValueChangeBegin), (std::vector<int32>{50}));
    EXPECT_EQ(Heard(kGWMsgValueChanged), (std::vector<int32>{60, 70}));
    EXPECT_EQ(Heard(kGWMsgValueChangeEnd), (std::vector<int32>{70}));
    EXPECT_EQ(Heard(kGWMsgActivated).size(), 1u);

    // Delayed: no change messages; back where it started: no activation.
    fRecorder->heard.clear();
    fSlider->GetPartInfo().delayed = 1;
    Trackers(Drag(80, {90, 80}));
    EXPECT_TRUE(Heard(kGWMsgValueChanged).empty());
    EXPECT_EQ(Heard(kGWMsgValueChangeEnd), (std::vector<int32>{70}));
    EXPECT_TRUE(Heard(kGWMsgActivated).empty());
    EXPECT_EQ(fSlider->GetValueAt(1), 70.0f);
}

TEST_F(GWSliderWindoidTest, WithAddRemoveAClickAwayAddsAtTheReleaseAndControlClickRemoves)
{
    Slider({0, 20, 150, 200});
    fSlider->SetAddsAndRemoves(true);
    // Away from the thumbs: the thumb goes where the mouse is let go, mapped absolutely.
    EXPECT_EQ(Trackers(Drag(100, {110, 120})), 1);
    EXPECT_EQ(fSlider->Values(), (std::vector<float>{0, 20, 120, 150, 200}));
    EXPECT_EQ(fSlider->GetCurrentThumb(), 2);
    EXPECT_EQ(Heard(kGWMsgActivated).size(), 1u);
    // Control on a thumb removes it, posts nothing, announces it.
    fSlider->PlaceAll();
    EXPECT_EQ(Trackers(ControlClick({30, 10})), 0);
    EXPECT_EQ(fSlider->Values(), (std::vector<float>{0, 120, 150, 200}));
    EXPECT_EQ(Heard(kGWMsgActivated).size(), 2u);
    fSlider->PlaceAll();
    Trackers(ControlClick({130, 10}));
    fSlider->PlaceAll();
    // Never the last thumb.
    Trackers(ControlClick({160, 10}));
    EXPECT_EQ(fSlider->Values(), (std::vector<float>{0, 150, 200}));
    // Control without 'AdRe' removes nothing and starts no drag.
    fSlider->SetAddsAndRemoves(false);
    fSlider->PlaceAll();
    EXPECT_EQ(Trackers(ControlClick({160, 10})), 0);
    EXPECT_EQ(fSlider->Values(), (std::vector<float>{0, 150, 200}));
    // Display only: no tracker.
    fSlider->SetDisplayOnly(true);
    const TQRPoint on = At(160);
    EXPECT_EQ(Trackers(Script().Click(on.x, on.y).Settle()), 0);
    // Outside the track and the value strip the click is not taken.
    EXPECT_EQ(fSlider->TakeClick({10, 40}, 0), kGWClickNotTaken);
}

TEST_F(GWSliderWindoidTest, AClickOnTheValueTextPicksTheThumbBySideOfTheSeparator)
{
    Slider({0, 10, 90, 100});
    TQRPortPtr port;
    fSlider->CopyDrawingPort(port);
    TQRHeapString text;
    fSlider->FormatValue(text, *port.Get());
    const int32 separator = fSlider->GetSeparatorPosition();
    for (auto [x, thumb] : {std::pair{separator + 1, 2}, std::pair{separator, 1}}) {
        const TQRPoint p = At(x, 25);
        EXPECT_EQ(Trackers(Script().Click(p.x, p.y).Settle()), 0) << "the value text starts no drag";
        EXPECT_EQ(fSlider->GetCurrentThumb(), thumb) << x - separator;
    }
    EXPECT_EQ(fSlider->Values(), (std::vector<float>{0, 10, 90, 100}));
}

TEST_F(GWSliderWindoidTest, ADragAcrossTheSeamOfACircularSliderIsHeldAtTheEndOfTheRange)
{
    TQRCountedPtr<TGWCircularSliderPart> dial = Circular({0, 6.0f, kTurn}, 1, {20, 40});
    dial->PlaceThumb(1);
    Redraw();
    const TQRRect& thumb = dial->GetThumbRect(1);
    const TQRPoint grab = Screen(*dial.Get(), {(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2});
    const TQRPoint c = dial->GetCentre();
    const int32 r = dial->GetRadius();
    auto at = [&](double angle) {
        return Screen(*dial.Get(), {c.x + GWSliderTruncate(std::lround(r * std::cos(angle))),
                                    c.y - GWSliderTruncate(std::lround(r * std::sin(angle)))});
    };
    const TQRPoint before = at(6.2);
    const TQRPoint after = at(0.4);
    const TScriptRun run = RunScript(Script().Move(grab.x, grab.y).Down().Move(before.x, before.y).Wait(2)
                                         .Move(after.x, after.y).Wait(2).Up().Settle());
    EXPECT_EQ(run.Posted(kGWCommandSliderTrack), 1);
    EXPECT_EQ(dial->GetValueAt(1), kTurn);
}

// ---- Keys and the entry field ------------------------------------------------------------------

TEST_F(GWSliderWindoidTest, KeysOnTheTargetSliderStepAndJumpWithinTheSubRangeAndWithShiftTheWholeRange)
{
    TQRCountedPtr<TGWLinearSliderPart> slider = Linear({20, 40, 260, 60}, {0, 40, 100});
    slider->SetSubRange(true, 20, 60);
    slider->LayoutSlider();
    Listen(*slider.Get());
    struct Case {
        const char* key;
        float expected;
        bool announced;  // message 5: the sub-range keys send none
    };
    for (const Case& c : {Case{"home", 20, false}, Case{"shift+home", 0, true}, Case{"end", 60, false},
                          Case{"shift+end", 100, true}, Case{"pageup", 44, false}, Case{"shift+pageup", 50, true},
                          Case{"pagedown", 36, false}, Case{"shift+pagedown", 30, true}, Case{"left", 39, true},
                          Case{"shift+left", 30, true}, Case{"right", 41, true}, Case{"shift+right", 50, true}}) {
        const float start = 40;
        slider->SetThumbValues(1, &start, 1, false, false, false);
        SetCurrentTarget(slider.Get());
        fRecorder->heard.clear();
        const TScriptRun run = RunScript(Script().Key(c.key).Settle());
        EXPECT_NEAR(slider->GetValueAt(1), c.expected, 1e-4) << c.key;
        EXPECT_EQ(Heard(kGWMsgActivated).size(), c.announced ? 1u : 0u) << c.key;
        EXPECT_TRUE(run.keys.empty()) << c.key << " is the slider's";
    }
    // A key the slider does not know goes on up.
    const float start = 40;
    slider->SetThumbValues(1, &start, 1, false, false, false);
    EXPECT_FALSE(RunScript(Script().Key("a").Settle()).keys.empty());
    EXPECT_EQ(slider->GetValueAt(1), 40.0f);
}

TEST_F(GWSliderWindoidTest, TheEntryFieldComesWithTheTargetTypesIntoTheThumbAndGoesWithTheFocus)
{
    Slider({0, 0.5f, 1});
    fSlider->SetDisplayKind(kGWSliderFraction);
    ASSERT_TRUE(fSlider->BecomeTarget());
    TGWSliderEditTextPart* entry = fSlider->GetEntryField();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(fSlider->GetChildCount(), 1u);
    EXPECT_FLOAT_EQ(entry->GetRealValue(), 50);
    TQRRect bounds;
    entry->GetBoundsToParent(bounds);
    EXPECT_EQ(bounds, fSlider->GetEntryRect());
    // Never written with its slider.
    EXPECT_EQ(WrittenPart(*fSlider.Get()).find(kGWEditTextPartClassName), std::string::npos);
    // What it commits goes into the current thumb, converted, and is passed on.
    entry->SetRealValue(25);
    EXPECT_TRUE(fSlider->HandleMessage(kGWMsgActivated, entry, nullptr));
    EXPECT_FLOAT_EQ(fSlider->GetValueAt(1), 0.25f);
    // And the thumb's value goes into it.
    TQREvent right{};
    right.number = kQREventKeyDown;
    right.charCode = 29;
    fSlider->HandleKeyDown(right);
    EXPECT_FLOAT_EQ(entry->GetRealValue(), 26);
    // Drawn while it or the slider is the target, it stays.
    ASSERT_TRUE(entry->BecomeTarget());
    Redraw();
    EXPECT_EQ(fSlider->GetEntryField(), entry);
    // The focus goes elsewhere: the next draw drops it.
    TQRCountedPtr<THandler> other;
    other.Adopt(new THandler("other"));
    SetCurrentTarget(other.Get());
    Redraw();
    EXPECT_EQ(fSlider->GetEntryField(), nullptr);
    EXPECT_EQ(fSlider->GetChildCount(), 0u);
    SetCurrentTarget(nullptr);

    // Display mode 1 has no entry field.
    Slider({0, 0.5f, 1});
    fSlider->SetDisplayMode(1);
    ASSERT_TRUE(fSlider->BecomeTarget());
    EXPECT_EQ(fSlider->GetEntryField(), nullptr);
    SetCurrentTarget(nullptr);
}

// A click on the value text makes the slider the target and selects the whole entry; what is
// typed there, taken with Return, moves the thumb.
TEST_F(GWSliderWindoidTest, AValueTypedIntoTheEntryFieldAndTakenWithReturnMovesTheThumb)
{
    Slider({0, 0.5f, 1});
    fSlider->SetDisplayKind(kGWSliderFraction);
    fSlider->SetDecimals(1);
    fSlider->SetTargetable(true);
    const TQRPoint text = Screen(*fSlider.Get(), {fSlider->GetEntryRect().left - 20, 25});
    TQRScript script = Script().Click(text.x, text.y).Settle();
    Holds(*fBackEnd, script, [&] {
        return fSlider->GetEntryField() && GetCurrentTarget() == fSlider->GetEntryField();
    });
    RunScript(script.Type("25").Key("return").Settle());
    ASSERT_NE(fSlider->GetEntryField(), nullptr);
    EXPECT_FLOAT_EQ(fSlider->GetValueAt(1), 0.25f) << "the typed text replaced the selected 50";
    // The thumb is drawn at its new place.
    fSlider->PlaceAll();
    const TQRRect& thumb = fSlider->GetThumbRect(1);
    EXPECT_EQ((thumb.left + thumb.right) / 2, 10 + fSlider->ValueToOffset(0.25f).x);
}

// ---- Pictures ----------------------------------------------------------------------------------

// Linear sliders with their title and value texts: above the track (layout 0) and on one line
// (layout 2); then a slider that is the target, showing its entry field over the value text.
TEST_F(GWSliderWindoidTest, PictureOfTheLayoutsWithTheirTextsAndOfTheTargetsEntryField)
{
    struct Look {
        int32 mode;
        TQRRect bounds;
        std::vector<float> values;
        const char* title;
    };
    const Look looks[] = {
        {0, {20, 40, 300, 80}, {0, 40, 100}, "Opacity"},
        {0, {20, 90, 300, 130}, {0, 25, 75, 100}, "Range"},
        {2, {20, 150, 400, 180}, {0, 60, 100}, "Size"},
    };
    std::vector<TQRCountedPtr<TGWLinearSliderPart>> sliders;
    for (const Look& look : looks) {
        TQRCountedPtr<TGWLinearSliderPart> slider = Linear(look.bounds, look.values, look.mode);
        TQRHeapString title;
        title.AssignCString(look.title);
        slider->SetTitle(title);
        slider->LayoutSlider();
        sliders.push_back(slider);
    }
    Redraw();
    WriteShot("slider-layouts");
    for (const TQRCountedPtr<TGWLinearSliderPart>& slider : sliders) {
        SCOPED_TRACE(std::string(slider->GetTitle().Buffer(), size_t(slider->GetTitle().GetByteLength())));
        // The title and the value are written, and the thumbs stand where ValueToOffset puts them.
        EXPECT_GT(DarkPixels(*slider.Get(), slider->GetTitleRect()), 10);
        EXPECT_GT(DarkPixels(*slider.Get(), slider->GetValueRect()), 10);
        for (int32 i = 1; i <= slider->GetThumbCount(); ++i) {
            const TQRRect& rect = slider->GetThumbRect(i);
            const TQRPoint offset = slider->ValueToOffset(slider->GetValueAt(i));
            EXPECT_EQ((rect.left + rect.right) / 2, slider->GetThumbOrigin(i).x + offset.x) << i;
            const TQRPoint centre = Screen(*slider.Get(), {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
            EXPECT_TRUE(NearColor(ScreenPixel(centre), 0x4A7FC0, 40)) << std::hex << ScreenPixel(centre);
        }
    }
    // Layout 2: the title left of the track, the value right of it.
    const TGWLinearSliderPart& line = *sliders[2].Get();
    EXPECT_LE(line.GetTitleRect().right, line.GetTrackRect().left);
    EXPECT_GE(line.GetValueRect().left, line.GetTrackRect().right);

    // The first slider becomes the target: its entry field covers the value text, white, with
    // the value in it.
    TGWLinearSliderPart& target = *sliders[0].Get();
    ASSERT_TRUE(target.BecomeTarget());
    ASSERT_NE(target.GetEntryField(), nullptr);
    Redraw();
    WriteShot("slider-target-entry");
    const TQRRect entry = target.GetEntryRect();
    EXPECT_GT(DarkPixels(target, entry), 10) << "the value in the field";
    TQRRect inside = entry;
    inside.left += 2;
    inside.top += 2;
    const TQRPoint corner = Screen(target, {inside.left, inside.top});
    EXPECT_TRUE(NearColor(ScreenPixel(corner), 0xFFFFFF, 8)) << std::hex << ScreenPixel(corner);
    SetCurrentTarget(nullptr);
}

// Sliders of each scale with one, two and four thumbs, overlapping and not, and disabled.
TEST_F(GWSliderWindoidTest, PictureOfTheSliders)
{
    struct Look {
        std::vector<float> values;
        int32 scale;
        bool overlap;
        bool enabled;
    };
    const std::vector<Look> looks = {
        {{0, 40, 100}, kGWSliderScaleLinear, false, true},
        {{0, 20, 70, 100}, kGWSliderScaleFalling, false, true},
        {{0, 10, 30, 60, 90, 100}, kGWSliderScaleTwoSided, false, true},
        {{0, 50, 50, 50, 50, 100}, kGWSliderScaleRising, false, true},
        {{0, 60, 30, 100}, kGWSliderScaleLinear, true, true},
        {{0, 40, 100}, kGWSliderScaleLinear, false, false},
    };
    std::vector<TQRCountedPtr<TGWLinearSliderPart>> drawn;
    int32 top = 4;
    for (const Look& look : looks) {
        TQRCountedPtr<TGWLinearSliderPart> slider = Linear({10, top, 230, top + 30}, look.values, 1, look.overlap);
        slider->SetScaleKind(look.scale);
        slider->SetEnabled(look.enabled);
        drawn.push_back(slider);
        top += 34;
    }
    Redraw();
    WriteShot("linear-sliders");
    TQRScript probes;
    for (const TQRCountedPtr<TGWLinearSliderPart>& slider : drawn) {
        // Each thumb's centre shows the thumb's fill, where ValueToOffset puts it.
        for (int32 i = 1; i <= slider->GetThumbCount(); ++i) {
            const TQRRect& rect = slider->GetThumbRect(i);
            const TQRPoint offset = slider->ValueToOffset(slider->GetValueAt(i));
            const TQRPoint origin = slider->GetThumbOrigin(i);
            EXPECT_EQ((rect.left + rect.right) / 2, origin.x + offset.x) << i;
        }
        const int32 current = slider->GetCurrentThumb();
        const TQRRect& rect = slider->GetThumbRect(current);
        const TQRPoint centre = Screen(*slider.Get(), {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        probes.Probe(centre.x, centre.y, slider->IsEnabled() ? 0x4A7FC0 : 0xC8C8C8, 40);
    }
    RunScript(probes);
}

TEST_F(GWSliderWindoidTest, PictureOfTheCircularSliders)
{
    TQRCountedPtr<TGWCircularSliderPart> dial = Circular({0, 0.8f, 2.5f, 4.5f, kTurn}, 1, {20, 20});
    TQRCountedPtr<TGWCircularSliderPart> off = Circular({0, 2.0f, kTurn}, 1, {100, 20});
    off->SetEnabled(false);
    Redraw();
    WriteShot("circular-sliders");
    TQRScript probes;
    for (TGWCircularSliderPart* part : {dial.Get(), off.Get()}) {
        const int32 current = part->GetCurrentThumb();
        const TQRPoint centre = part->ValueToOffset(part->GetValueAt(current));
        const TQRRect& rect = part->GetThumbRect(current);
        EXPECT_EQ((rect.left + rect.right) / 2, centre.x);
        const TQRPoint screen = Screen(*part, centre);
        probes.Probe(screen.x, screen.y, part->IsEnabled() ? 0x4A7FC0 : 0xC8C8C8, 40);
    }
    RunScript(probes);
}

// Needles at 0, 90 and 180 degrees, a half disc, and a disabled dial of each kind.
TEST_F(GWSliderWindoidTest, PictureOfTheDials)
{
    struct Look {
        double degrees;
        bool needle;
        bool enabled;
    };
    std::vector<TQRCountedPtr<TGWDialPart>> dials;
    int32 x = 10;
    for (const Look& look : {Look{0, true, true}, Look{90, true, true}, Look{180, true, true}, Look{45, false, true},
                             Look{90, true, false}, Look{45, false, false}}) {
        TQRCountedPtr<TGWDialPart> dial = Add<TGWDialPart>({x, 10, x + 32, 42});
        dial->SetDrawsNeedle(look.needle);
        dial->SetValue(&look.degrees, kGWTypeDouble, false, false);
        dial->SetEnabled(look.enabled);
        dials.push_back(dial);
        x += 40;
    }
    Redraw();
    WriteShot("dials");
    const uint32 blue = 0x0000FF;
    const TQRRGB48 grey = QRGlobalColorScheme.GetColor(11);
    const uint32 disabled = (uint32(grey.red >> 8) << 16) | (uint32(grey.green >> 8) << 8) | (grey.blue >> 8);
    TQRScript probes;
    auto probe = [&](TGWDialPart& dial, TQRPoint local, uint32 rgb) {
        const TQRPoint screen = Screen(dial, local);
        probes.Probe(screen.x, screen.y, rgb, 24);
    };
    // Points of the needle just inside its tip and halfway along it.
    probe(*dials[0].Get(), {16, 5}, blue);
    probe(*dials[1].Get(), {27, 16}, blue);
    probe(*dials[2].Get(), {16, 27}, blue);
    probe(*dials[4].Get(), {27, 16}, disabled);
    probe(*dials[4].Get(), {21, 16}, disabled);
    probe(*dials[1].Get(), {21, 16}, blue);
    RunScript(probes);
    EXPECT_EQ(dials[4]->TakeClick({16, 16}, 0), kGWClickNotTaken);
    EXPECT_EQ(dials[1]->TakeClick({16, 16}, 0), kGWClickTaken);
}

} // namespace
