// Text fields driven by scripts through the application's event loop: typing (a letter
// outside ASCII gives its Windows-1252 byte, one outside Windows-1252 is dropped), arrows,
// Home, End and page keys with and without Shift, word moves, double clicks and a drag, the
// clipboard commands with undo and redo, Enter out of range; and the spin arrows held and
// dragged on the virtual clock.
#include "GWEditTextTestSupport.h"

#include "GWSpinArrowsPart.h"
#include "QRColorScheme.h"
#include "QRScript.h"
#include "QRSystemServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace GWTest;

namespace {

// Remembers the tick and the value of every step that is validated.
class TSteppedField final : public TGWEditTextPart {
public:
    bool CheckRange(TQRHeapString& message, TGWRangeParams& params, float* clamped) override
    {
        const bool out = TGWEditTextPart::CheckRange(message, params, clamped);
        steps.emplace_back(QRTickCount(), GetRealValue());
        return out;
    }
    std::vector<std::pair<uint32, float>> steps;
};

class GWEditTextScriptTest : public TEditTextTest {
protected:
    void SetUp() override
    {
        TEditTextTest::SetUp();
        fCommandsToApplication = true;
    }
    // A step that waits until the condition holds, and fails the script when it never does.
    TQRScript& Until(TQRScript& script, std::function<bool()> condition)
    {
        const std::string name = "condition-" + std::to_string(fConditions++);
        fBackEnd->SetPredicate(name, std::move(condition));
        return script.Until(name.c_str(), 30);
    }
    // The command performed by the current target, as its menu item would.
    TQRScript& Command(TQRScript& script, int32 command)
    {
        return Until(script, [command] {
            GetCurrentTarget()->DispatchCommand(command);
            return true;
        });
    }
    TQRScript& Expect(TQRScript& script, TGWEditTextPart& field, std::string text, std::vector<uint32> selection)
    {
        return Until(script, [&field, text, selection] {
            return Text(field) == text && Selection(field) == selection;
        });
    }
    // The screen point of the character boundary at a position of a single-line field.
    TQRPoint At(TGWEditTextPart& field, uint32 position)
    {
        TQRPortPtr port;
        fWindow->CopyDrawingPort(port);
        TQRRect box;
        field.GetLineRect(*port.Get(), 1, box, nullptr, &position);
        return Screen(field, {box.right, (box.top + box.bottom) / 2});
    }
    TQRCountedPtr<TSteppedField> SpinField(float value)
    {
        auto field = Add<TSteppedField>(*fWindow.Get(), {20, 20, 100, 40});
        SetInfo(*field.Get(), [](TGWTextInfo& info) {
            info.kind = kGWTextKindReal;
            info.rangeCheck = true;
            info.minimum = -10000;
            info.maximum = 10000;
        });
        field->SetRealValue(value);
        field->ShowSpinArrows();
        return field;
    }
    // The screen point of the arrows at an offset from their vertical middle.
    TQRPoint ArrowPoint(TGWEditTextPart& field, int32 fromMiddle)
    {
        TGWSpinArrowsPart& arrows = *field.GetSpinArrows();
        TQRRect bounds;
        arrows.GetBounds(bounds);
        return Screen(arrows, {bounds.left + bounds.Width() / 2, bounds.top + bounds.Height() / 2 + fromMiddle});
    }
    int32 TrackArrows(TGWEditTextPart& field, int32 fromMiddle, const TQRScript& script)
    {
        TGWSpinArrowsPart& arrows = *field.GetSpinArrows();
        TQRPoint local = ArrowPoint(field, fromMiddle);
        arrows.ScreenToLocalPoint(local);
        return TrackWithScript(arrows, local, script);
    }

    int32 fConditions = 0;
};

} // namespace

TEST_F(GWEditTextScriptTest, TypingAndMovingTheCaret)
{
    auto field = Field({20, 20, 260, 40});
    SetCurrentTarget(field.Get());
    DrawWindow();
    TQRScript script;
    // é is 0xE9 in Windows-1252; ā has no byte there and is dropped.
    script.Type("abc d\xC3\xA9" "f\xC4\x81");
    Expect(script, *field.Get(), "abc d\xE9" "f", {7, 7, 7});
    script.Key("home").Key("shift+end");
    Expect(script, *field.Get(), "abc d\xE9" "f", {0, 7, 7});
    // At the end, right collapses the selection.
    script.Key("right");
    Expect(script, *field.Get(), "abc d\xE9" "f", {7, 7, 7});
    script.Key("ctrl+left");
    Expect(script, *field.Get(), "abc d\xE9" "f", {4, 4, 4});
    script.Key("shift+ctrl+right");
    Expect(script, *field.Get(), "abc d\xE9" "f", {4, 7, 7});
    script.Key("backspace");
    Expect(script, *field.Get(), "abc ", {4, 4, 4});
    script.Key("shift+left").Key("shift+left").Type("X");
    Expect(script, *field.Get(), "abX", {3, 3, 3});
    RunScript(script);
}

TEST_F(GWEditTextScriptTest, PageKeysMoveByTheWindowsHeight)
{
    // Taller than the window, whose height makes the page.
    auto field = Field({0, 0, 320, 1000});
    SetInfo(*field.Get(), [](TGWTextInfo& info) { info.multiLine = true; });
    std::string many;
    for (int32 i = 0; i < 60; ++i)
        many += "row\r";
    field->SetStringValue(TQRHeapString(many.c_str()));
    SetCurrentTarget(field.Get());
    field->SetSelection(0, 0, 0);
    TQRPortPtr port;
    fWindow->CopyDrawingPort(port);
    const uint32 page = uint32(240 / field->GetLineHeight(*port.Get()));
    DrawWindow();
    TQRScript script;
    script.Key("pagedown");
    Expect(script, *field.Get(), many, {page * 4, page * 4, page * 4});
    script.Key("shift+pagedown");
    Expect(script, *field.Get(), many, {page * 4, page * 8, page * 8});
    script.Key("pageup");
    Expect(script, *field.Get(), many, {page * 4, page * 4, page * 4});
    script.Key("down").Key("shift+up");
    Expect(script, *field.Get(), many, {page * 4, page * 4, page * 4 + 4});
    script.Key("ctrl+end").Key("shift+up");
    Expect(script, *field.Get(), many, {uint32(many.size()) - 4, uint32(many.size()) - 4, uint32(many.size())});
    RunScript(script);
}

// A double click selects the word in a text field and everything in a numeric one; a drag
// selects what it passes over, and Shift extends the selection from its anchor.
TEST_F(GWEditTextScriptTest, ClicksAndDragsSelect)
{
    auto text = Field({20, 20, 260, 40});
    text->SetStringValue(TQRHeapString("one two three"));
    auto number = Field({20, 60, 260, 80}, kGWTextKindInteger);
    number->SetIntValue(12345);
    DrawWindow();
    const TQRPoint inTwo = At(*text.Get(), 5);
    const TQRPoint inNumber = At(*number.Get(), 2);
    const TQRPoint from = At(*text.Get(), 1);
    const TQRPoint to = At(*text.Get(), 6);
    const TQRPoint extend = At(*text.Get(), 11);
    TQRScript script;
    script.Click(inTwo.x - 1, inTwo.y, 2);
    Until(script, [&text] { return Selection(*text.Get()) == std::vector<uint32>{4, 7, 7}; });
    script.Wait(40).Click(inNumber.x, inNumber.y, 2);
    Until(script, [&number] { return Selection(*number.Get()) == std::vector<uint32>{0, 5, 5}; });
    script.Wait(40).Drag(from.x - 1, from.y, to.x - 1, to.y);
    Until(script, [&text] { return Selection(*text.Get()) == std::vector<uint32>{1, 6, 6}; });
    script.Wait(40).KeyDown("shift").Click(extend.x - 1, extend.y).KeyUp("shift");
    Until(script, [&text] { return Selection(*text.Get()) == std::vector<uint32>{1, 11, 11}; });
    RunScript(script);
}

TEST_F(GWEditTextScriptTest, CutCopyPasteUndoAndRedo)
{
    auto field = Field({20, 20, 260, 40});
    field->SetUndoable(true);
    SetCurrentTarget(field.Get());
    DrawWindow();
    TQRScript script;
    script.Type("hello world");
    script.Key("shift+ctrl+left");
    Expect(script, *field.Get(), "hello world", {6, 6, 11});
    Command(script, kGWCmdCut);
    Expect(script, *field.Get(), "hello ", {6, 6, 6});
    // Keys are taken in the loop: each is waited for before a command runs.
    script.Key("home");
    Expect(script, *field.Get(), "hello ", {0, 0, 0});
    Command(script, kGWCmdPaste);
    Expect(script, *field.Get(), "worldhello ", {5, 5, 5});
    Command(script, kGWCmdUndo);
    Expect(script, *field.Get(), "hello ", {0, 0, 0});
    Command(script, kGWCmdRedo);
    Expect(script, *field.Get(), "worldhello ", {0, 5, 5});
    script.Key("end").Key("shift+home");
    Expect(script, *field.Get(), "worldhello ", {0, 0, 11});
    Command(script, kGWCmdCopy);
    script.Key("end");
    Expect(script, *field.Get(), "worldhello ", {11, 11, 11});
    Command(script, kGWCmdPaste);
    Expect(script, *field.Get(), "worldhello worldhello ", {22, 22, 22});
    RunScript(script);
}

// Enter out of range shows the alert (answered), selects everything and goes no further; in
// range it commits and goes on.
TEST_F(GWEditTextScriptTest, EnterValidatesTheEntry)
{
    auto field = Field({20, 20, 260, 40}, kGWTextKindInteger);
    SetInfo(*field.Get(), [](TGWTextInfo& info) {
        info.rangeCheck = true;
        info.maximum = 50;
    });
    auto listener = Listen(*field.Get());
    SetCurrentTarget(field.Get());
    field->SelectAll(false);
    DrawWindow();
    fAlerts->answers.push_back(0);
    TQRScript script;
    script.Type("75").Key("return");
    Expect(script, *field.Get(), "50", {0, 2, 2});
    Until(script, [this] { return fAlerts->alerts.size() == 1; });
    script.Type("42").Key("return");
    Expect(script, *field.Get(), "42", {0, 2, 2});
    RunScript(script);
    EXPECT_EQ(fAlerts->alerts.size(), 1u);
    EXPECT_EQ(field->GetCommittedValue(), 42.0f);
    const std::vector<int32> types = listener->Types();
    EXPECT_EQ(std::count(types.begin(), types.end(), kGWMsgActivated), 1);
    field->RemoveListener(listener.Get());
}

// Holding the up arrow steps at once and then again every 18 ticks, faster every 35 ticks,
// down to every tick; the arrows show their pressed looks.
TEST_F(GWEditTextScriptTest, HeldArrowsRepeatFasterAndFaster)
{
    auto field = SpinField(1.0f);
    auto listener = Listen(*field.Get());
    DrawWindow();
    TQRScript script;
    script.Wait(2).Shot("edit-text-spin-up-pressed").Wait(400).Up();
    TrackArrows(*field.Get(), -4, script);
    ASSERT_GE(field->steps.size(), 10u);
    EXPECT_FLOAT_EQ(field->steps[0].second, 1.05f);
    EXPECT_FLOAT_EQ(field->steps[1].second, 1.10f);
    std::vector<uint32> intervals;
    for (size_t i = 1; i < field->steps.size(); ++i)
        intervals.push_back(field->steps[i].first - field->steps[i - 1].first);
    EXPECT_EQ(intervals.front(), 18u);
    EXPECT_EQ(intervals.back(), 1u);
    std::vector<uint32> distinct;
    for (uint32 i : intervals) {
        EXPECT_TRUE(distinct.empty() || i <= distinct.back()) << i;
        if (distinct.empty() || distinct.back() != i)
            distinct.push_back(i);
    }
    EXPECT_EQ(distinct, (std::vector<uint32>{18, 15, 12, 9, 6, 3, 1}));
    // One commit at the release.
    const std::vector<int32> types = listener->Types();
    EXPECT_EQ(std::count(types.begin(), types.end(), kGWMsgActivated), 1);

    auto down = SpinField(1500.0f);
    DrawWindow();
    TQRScript downScript;
    downScript.Wait(2).Shot("edit-text-spin-down-pressed").Up();
    TrackArrows(*down.Get(), 4, downScript);
    ASSERT_FALSE(down->steps.empty());
    EXPECT_FLOAT_EQ(down->steps[0].second, 1400.0f);
    TQRScript rest;
    rest.Shot("edit-text-spin-at-rest");
    DrawWindow();
    PlayScript(rest);
    field->RemoveListener(listener.Get());
}

// Dragging up from the middle changes the value by the step per pixel; with warps that leave
// the mouse where it is, each move is measured from where the mouse really stands.
TEST_F(GWEditTextScriptTest, DraggingFromTheMiddle)
{
    auto field = SpinField(10.0f);
    DrawWindow();
    const TQRPoint middle = ArrowPoint(*field.Get(), 0);
    TQRScript script;
    script.Move(middle.x, middle.y - 5).Wait(2).Up();
    TrackArrows(*field.Get(), 0, script);
    EXPECT_FLOAT_EQ(field->GetRealValue(), 11.0f);

    fBackEnd->SetWarpsMoveMouse(false);
    field->SetRealValue(10.0f);
    TQRScript far;
    for (int32 dy = 1; dy <= 15; ++dy)
        far.Move(middle.x, middle.y - dy).Wait(1);
    far.Up();
    const size_t warps = fBackEnd->GetCursor().warps.size();
    TrackArrows(*field.Get(), 0, far);
    EXPECT_GT(fBackEnd->GetCursor().warps.size(), warps + 1);
    EXPECT_NEAR(field->GetRealValue(), 13.0f, 1e-4);
}

// A drag out of the up arrow never takes the value below what the arrow reached; a press
// that steps nothing commits nothing.
TEST_F(GWEditTextScriptTest, ADragOutOfAnArrowKeepsItsDirection)
{
    auto field = SpinField(1.0f);
    auto listener = Listen(*field.Get());
    DrawWindow();
    const TQRPoint middle = ArrowPoint(*field.Get(), 0);
    TQRScript script;
    script.Wait(2);
    for (int32 dy = 2; dy <= 40; dy += 2)
        script.Move(middle.x, middle.y + dy).Wait(1);
    script.Up();
    TrackArrows(*field.Get(), -4, script);
    ASSERT_FALSE(field->steps.empty());
    for (const auto& step : field->steps)
        EXPECT_GE(step.second, 1.05f - 1e-6f);

    listener->log.clear();
    TQRScript still;
    still.Wait(2).Up();
    TrackArrows(*field.Get(), 0, still);
    EXPECT_EQ(listener->Types(), std::vector<int32>{});
    field->RemoveListener(listener.Get());
}
