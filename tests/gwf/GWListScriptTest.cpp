// Lists driven by scripts through the application's event loop: plain, Shift and Control
// clicks, sweeps, a double click, the arrow keys, a drag that reorders rows with its inverted
// line, a held press that starts a drag out of the list, the insertion cursor after a click,
// and editing a string list's row in place. Those that take pictures run in a windoid on the
// layer window.
#include "GWListTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace GWTest;

namespace {

constexpr int32 kRows = 8;
// The edit text's tracker of a press.
constexpr int32 kTextSelectionCommand = 3000;

template <class TBase>
class TListScriptTest : public TBase {
protected:
    // A list filling the host, taller than its rows.
    template <class TList = TGWListPart>
    TQRCountedPtr<TList> FillingList()
    {
        auto list = this->template MakeList<TList>({0, 0, 100, 100}, kRows);
        list->SetFillParent(true);
        list->FitHeight();
        this->fHost->Clear();
        return list;
    }
    // The click at the row's middle, with the modifier key held when one is named.
    static TQRScript& ClickWith(TQRScript& script, const char* key, const TQRPoint& at, int32 count = 1)
    {
        if (key)
            script.KeyDown(key);
        script.Click(at.x, at.y, count).Wait(2);
        if (key)
            script.KeyUp(key);
        return script;
    }
    TQRScript& Until(TQRScript& script, std::function<bool()> condition)
    {
        const std::string name = "condition-" + std::to_string(fConditions++);
        this->fBackEnd->SetPredicate(name, std::move(condition));
        return script.Until(name.c_str(), 60);
    }

    int32 fConditions = 0;
};

using GWListScriptTest = TListScriptTest<TListWindowTest>;

// In a windoid on the layer window; the pictures are the main screen's.
class GWListLayerScriptTest : public TListScriptTest<TListLayerTest> {
protected:
    std::vector<uint32> Screenshot()
    {
        std::vector<uint32> pixels;
        int32 width = 0, height = 0;
        EXPECT_TRUE(fBackEnd->ComposeScreen(0, pixels, width, height));
        return pixels;
    }
};

} // namespace

TEST_F(GWListScriptTest, ClicksSelectAsTheirModifiersSay)
{
    struct TCase {
        const char* name;
        std::vector<int32> before;
        const char* key;
        int32 row;
        std::vector<int32> after;
    };
    const TCase cases[] = {
        {"plain", {1, 5}, nullptr, 3, {3}},
        {"shift above the selection", {5, 6, 7}, "shift", 2, {2, 3, 4, 5, 6, 7}},
        {"shift inside a disjoint one", {5, 7}, "shift", 6, {5, 6}},
        {"shift on a selected row", {2, 3}, "shift", 3, {}},
        {"shift below the rows", {2, 3}, "shift", kRows + 2, {}},
        {"control toggles on", {1, 5}, "ctrl", 3, {1, 3, 5}},
        {"control toggles off", {1, 5}, "ctrl", 5, {1}},
        {"plain below the rows", {4}, nullptr, kRows + 2, {4}},
    };
    auto list = FillingList();
    list->SetMultipleSelection(true);
    list->SetDisjointSelection(true);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        list->SelectAll(false, false);
        for (int32 row : c.before)
            list->SetRowSelected(row, true, false);
        fHost->Clear();
        TQRScript script;
        ClickWith(script, c.key, RowPoint(*list.Get(), c.row)).Settle();
        RunScript(script);
        EXPECT_EQ(Selected(*list.Get()), c.after);
        EXPECT_EQ(fHost->Count(kGWMsgActivated), c.row < kRows || c.key ? 1 : 0);
        EXPECT_TRUE(list->IsCurrentTarget());
    }
}

TEST_F(GWListScriptTest, SweepsGiveThePassedRowsOneState)
{
    auto list = FillingList();
    list->SetMultipleSelection(true);
    list->SetDisjointSelection(true);
    struct TCase {
        const char* name;
        std::vector<int32> before;
        const char* key;
        int32 from, to;
        std::vector<int32> after;
    };
    const TCase cases[] = {
        // Control from an unselected row selects what it passes, from a selected one clears it.
        {"control on", {6}, "ctrl", 1, 4, {1, 2, 3, 4, 6}},
        {"control off", {1, 2, 3, 6}, "ctrl", 1, 3, {6}},
        // Shift from the anchor: moving back over the anchor keeps only the new span.
        {"shift", {3}, "shift", 5, 1, {1, 2, 3}},
        // Without a modifier the selection follows the mouse.
        {"plain", {6}, nullptr, 1, 4, {4}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        list->SelectAll(false, false);
        for (int32 row : c.before)
            list->SetRowSelected(row, true, false);
        fHost->Clear();
        const TQRPoint from = RowPoint(*list.Get(), c.from), to = RowPoint(*list.Get(), c.to);
        TQRScript script;
        if (c.key)
            script.KeyDown(c.key);
        script.Move(from.x, from.y).Down().Wait(2);
        for (int32 step = 1; step <= 4; ++step)
            script.Move(from.x, from.y + (to.y - from.y) * step / 4).Wait(2);
        script.Up().Wait(2);
        if (c.key)
            script.KeyUp(c.key);
        RunScript(script.Settle());
        EXPECT_EQ(Selected(*list.Get()), c.after);
        EXPECT_GE(fHost->Count(kGWMsgActivated), 1);
    }
}

TEST_F(GWListScriptTest, ADoubleClickSendsKindThreeAndKeepsTheSelection)
{
    auto list = FillingList();
    const TQRPoint at = RowPoint(*list.Get(), 4);
    TQRScript script;
    RunScript(script.Click(at.x, at.y, 2).Settle());
    EXPECT_EQ(Selected(*list.Get()), std::vector<int32>{4});
    const std::vector<TListRecord> edits = fHost->Of(kGWListDoubleClick);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].row, 4);
    // The first click's selection and the double click's own message 5.
    EXPECT_EQ(fHost->Count(kGWMsgActivated), 2);
}

TEST_F(GWListScriptTest, ArrowHomeAndEndKeysReachTheTargetList)
{
    auto list = FillingList();
    Select(*list.Get(), {2});
    ASSERT_TRUE(list->BecomeTarget());
    fHost->Clear();
    TQRScript script;
    script.Key("down").Key("down").Key("up").Key("home").Key("end").Settle();
    RunScript(script);
    EXPECT_EQ(Selected(*list.Get()), std::vector<int32>{3});
    EXPECT_EQ(fHost->Count(kGWMsgActivated), 3);
    EXPECT_EQ(fHost->reveals.size(), 3u);
}

TEST_F(GWListLayerScriptTest, ADragReordersWithALineThatLeavesNoTrace)
{
    auto list = FillingList();
    list->SetDragChange(true);
    const uint32 back = RGBOf(list->GetBackColor());
    struct TCase {
        int32 from, to;
        // The line's row in the target's cell: its top moving up, two above its bottom moving down.
        bool up;
    };
    for (const TCase& c : {TCase{5, 2, true}, TCase{1, 4, false}}) {
        SCOPED_TRACE(c.from);
        Select(*list.Get(), {c.from});
        DrawWindow();
        const std::vector<uint32> before = Screenshot();
        TQRRect cell;
        list->GetRowRect(c.to, cell);
        const TQRPoint line = Screen(*list.Get(), {200, c.up ? cell.top : cell.bottom - 2});
        const TQRPoint from = RowPoint(*list.Get(), c.from), to = RowPoint(*list.Get(), c.to, 200);
        TQRScript script;
        script.Move(from.x, from.y).Down().Wait(2).Move((from.x + to.x) / 2, (from.y + to.y) / 2).Wait(2);
        script.Move(to.x, to.y).Wait(3).Probe(line.x, line.y, ~back & 0xFFFFFF).Probe(line.x, line.y + 1, ~back & 0xFFFFFF);
        if (c.up)
            script.Shot("list-drag-line");
        script.Up().Settle();
        if (c.up)
            script.Shot("list-drag-line-erased");
        RunScript(script);
        const std::vector<TListRecord> moves = fHost->Of(kGWListMoveRow);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].row, c.from);
        EXPECT_EQ(moves[0].destination, c.to);
        EXPECT_EQ(Screenshot(), before);
        EXPECT_EQ(ScreenPixel(line), back);
        fHost->Clear();
    }
    // Dropped on itself, the row is not moved.
    const TQRPoint three = RowPoint(*list.Get(), 3), four = RowPoint(*list.Get(), 4);
    TQRScript script;
    script.Move(three.x, three.y).Down().Wait(2).Move(four.x, four.y).Wait(2).Move(three.x, three.y).Wait(2).Up();
    RunScript(script.Settle());
    EXPECT_TRUE(fHost->Of(kGWListMoveRow).empty());
}

TEST_F(GWListScriptTest, AHeldPressStartsADragOutOfTheListOnce)
{
    auto list = FillingList();
    list->SetDragDrop(true);
    const TQRPoint at = RowPoint(*list.Get(), 2);
    struct TCase {
        const char* name;
        int32 wait;
        TQRPoint move;
        int32 drags;
    };
    // 30 ticks after the press; the box reaches 8 pixels round it.
    const TCase cases[] = {{"held still", 40, {0, 0}, 1},
                           {"released early", 20, {0, 0}, 0},
                           {"moved inside the box", 20, {7, -7}, 0},
                           {"moved out of the box", 5, {9, 0}, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        fHost->Clear();
        TQRScript script;
        script.Move(at.x, at.y).Down().Wait(2);
        if (c.move.x || c.move.y)
            script.Move(at.x + c.move.x, at.y + c.move.y);
        script.Wait(c.wait).Up();
        RunScript(script.Settle());
        const std::vector<TListRecord> drags = fHost->Of(kGWListDragBegins);
        ASSERT_EQ(int32(drags.size()), c.drags);
        if (c.drags) {
            EXPECT_EQ(drags[0].row, 2);
            TQRRect cell;
            list->GetRowRect(2, cell);
            EXPECT_EQ(drags[0].rect, cell);
            TQRPoint local = {at.x + c.move.x, at.y + c.move.y};
            list->ScreenToLocalPoint(local);
            EXPECT_EQ(drags[0].point, local);
        }
    }
}

TEST_F(GWListScriptTest, TheCursorRowFollowsTheHalfOfTheRowReleasedOn)
{
    auto list = FillingList();
    list->SetIdleEnabled(true);
    list->FitHeight();
    struct TCase {
        int32 dy;
        int32 cursor;
    };
    // Row 3's cell is 3 x 19 + 3 to 4 x 19; its middle lies at 66.5.
    for (const TCase& c : {TCase{-5, 3}, TCase{5, 4}}) {
        TQRRect cell;
        list->GetRowRect(3, cell);
        const TQRPoint at = Screen(*list.Get(), {40, (cell.top + cell.bottom) / 2 + c.dy});
        TQRScript script;
        RunScript(script.Click(at.x, at.y).Settle());
        EXPECT_EQ(list->GetCursorRow(), c.cursor) << c.dy;
        EXPECT_EQ(Selected(*list.Get()), std::vector<int32>{3});
    }
    // Below the rows the cursor goes after the last one and the selection stays.
    const TQRPoint below = Screen(*list.Get(), {40, 19 * kRows + 20});
    TQRScript script;
    RunScript(script.Click(below.x, below.y).Settle());
    EXPECT_EQ(list->GetCursorRow(), kRows);
    EXPECT_EQ(Selected(*list.Get()), std::vector<int32>{3});
}

TEST_F(GWListLayerScriptTest, EditingAStringListRowSendsOneChangeWhenItChanged)
{
    auto list = FillingList<TGWStringListPart>();
    TQRArray<TQRHeapString> strings;
    strings.SetGrowth(8);
    for (const char* text : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"})
        strings.Append(TQRHeapString(text));
    list->SetStrings(strings, true);
    struct TCase {
        const char* typed;
        const char* result;
        int32 changes;
    };
    for (const TCase& c : {TCase{"", "beta", 0}, TCase{"x", "betax", 1}}) {
        SCOPED_TRACE(c.typed);
        fHost->Clear();
        const TQRPoint at = RowPoint(*list.Get(), 1);
        TQRScript script;
        script.Click(at.x, at.y, 2).Wait(2);
        Until(script, [&] { return list->GetEditedRow() == 1; });
        if (*c.typed)
            script.Key("end").Type(c.typed).Wait(2);
        // The layer window shows the typed text a few ticks later, at its next update.
        if (*c.typed)
            script.Wait(4).Shot("list-string-editing");
        script.Key("return").Settle();
        RunScript(script);
        EXPECT_STREQ(list->GetString(1).Buffer(), c.result);
        EXPECT_EQ(fHost->Count(kGWMsgListStringEdited), c.changes);
        EXPECT_EQ(list->GetEditedRow(), -1);
        ASSERT_NE(list->GetEditor(), nullptr);
        EXPECT_FALSE(list->GetEditor()->IsShownFlag());
        EXPECT_TRUE(list->IsCurrentTarget());
        // The press that began the edit went on to the editor, which posted its selection
        // tracker; the test's queue keeps it unrun.
        ASSERT_FALSE(fQueue->queued.empty());
        EXPECT_EQ(fQueue->queued.back()->number, kTextSelectionCommand);
        fQueue->queued.clear();
    }
}
