// The list part without the mouse: its geometry and heights, the rows interface and its
// refusals, the typed value, the arrow keys, the blink and target changes, the 'list' records
// and the part stream.
#include "GWListTestSupport.h"
#include "GWPartStreamSupport.h"
#include "QRCursor.h"
#include "QRMemMgr.h"
#include "support/QRFuzzSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

using namespace GWTest;

namespace {

class GWListPartTest : public TListWindowTest {
protected:
    // Calls the list's handler directly and keeps its answer in fAnswer, so a test can check both
    // whether the key was taken and what it did.
    void Key(TGWListPart& list, int16 code, bool control = false)
    {
        TKeyEvent event(code);
        event.modifiers[kQRModifierControl] = control;
        fAnswer = list.HandleKeyDown(event);
    }
    // The back end's clock runs 16 units to a tick. The blink tests count in ticks and convert
    // here.
    void SetTick(uint64 tick) { fBackEnd->SetNow(tick * 16); }

    bool fAnswer = false;
};

// Builds the text of one part from a class name and a ready record, which goes just before the
// closing brace. Callers pass the result through Lines before reading it.
std::string Block(const char* className, const std::string& record)
{
    return std::string("PCls {\n ClsN \"") + className + "\"\n PExt ''''\n RClN \"" + className + "\"\n " + record +
           "}\n";
}

// The written text after the leaf's fields, which end with the format version.
std::string ListTail(const std::string& written)
{
    // Finds the first PVrs and returns what follows its line. If the tag or its line end is
    // missing the result is empty, which cannot match an expected tail.
    const size_t at = written.find("PVrs");
    const size_t next = at == std::string::npos ? at : written.find('\n', at);
    return next == std::string::npos ? std::string() : written.substr(next + 1);
}

} // namespace

TEST_F(GWListPartTest, RowsCellsAndGapsFollowThePitch)
{
    auto list = MakeList({10, 10, 210, 200}, 5);
    struct TCase {
        bool cursor;
        int32 y;
        int32 row;
        bool upper;
    };
    // Without the cursor a row is 16 pixels, so 47 is the last pixel of row 2 and 48 starts row 3.
    // With it a row is 19 pixels and the halves split at 9: pixel 8 is still upper and 9 is lower.
    const TCase cases[] = {{false, 0, 0, true}, {false, 7, 0, true}, {false, 8, 0, false}, {false, 47, 2, false},
                           {false, 48, 3, true}, {true, 0, 0, true},  {true, 8, 0, true},   {true, 9, 0, false},
                           {true, 19, 1, true},  {true, 57, 3, true}};
    for (const TCase& c : cases) {
        list->SetIdleEnabled(c.cursor);
        // Starts as the opposite of the expected answer, so a call that leaves it untouched fails.
        bool upper = !c.upper;
        EXPECT_EQ(list->RowAt(c.y, upper), c.row) << c.cursor << " y " << c.y;
        EXPECT_EQ(upper, c.upper) << c.cursor << " y " << c.y;
    }
    TQRRect cell, gap;
    list->SetIdleEnabled(false);
    EXPECT_EQ(list->GetPitch(), 16);
    list->GetRowRect(2, cell);
    EXPECT_EQ(cell, (TQRRect{0, 32, 200, 48}));
    list->SetIdleEnabled(true);
    EXPECT_EQ(list->GetPitch(), 19);
    list->GetRowRect(2, cell);
    // The cursor gap takes the first 3 pixels of the pitch and the cell the other 16. Row 2 starts
    // at 2 * 19 = 38, so its gap ends and its cell begins at 41.
    list->GetCursorGapRect(2, gap);
    EXPECT_EQ(cell, (TQRRect{0, 41, 200, 57}));
    EXPECT_EQ(gap, (TQRRect{0, 38, 200, 41}));
    // The gap after the last row, and any row number at all.
    list->GetCursorGapRect(5, gap);
    EXPECT_EQ(gap, (TQRRect{0, 95, 200, 98}));
    // The rectangle is plain arithmetic and is not cut to the rows there are: -19 + 3 = -16.
    // Whether a row exists is asked separately below.
    list->GetRowRect(-1, cell);
    EXPECT_EQ(cell, (TQRRect{0, -16, 200, 0}));
    for (int32 row : {-1, 5})
        EXPECT_FALSE(list->IsRowVisible(row)) << row;
    EXPECT_TRUE(list->IsRowVisible(4));
}

TEST_F(GWListPartTest, TheHeightFollowsTheRowsAndWithFillParentTheParent)
{
    TQRCountedPtr<TGWNodePart> parent = Add<TGWNodePart>(*fHost.Get(), {0, 0, 150, 200});
    struct TCase {
        bool fill;
        bool bindLeft, bindRight;
        TQRRect expected;
    };
    // The parent is 150 by 200. Filling gives the list that height, and that width too unless the
    // left or right edge is bound, in which case its own 60 pixels stay. Without filling, three
    // rows of 16 set the bottom at 5 + 48 = 53.
    const TCase cases[] = {{true, false, false, {5, 5, 155, 205}},
                           {true, true, false, {5, 5, 65, 205}},
                           {true, false, true, {5, 5, 65, 205}},
                           {false, false, false, {5, 5, 65, 53}}};
    for (const TCase& c : cases) {
        TQRCountedPtr<TGWListPart> list;
        list.Adopt(new TGWListPart);
        list->SetFillParent(c.fill);
        list->SetEdgeBinding(TGWEdgeBinding(c.bindLeft, false, c.bindRight, false));
        parent->AddChild(list.Get());
        list->SetBounds({5, 5, 65, 25}, false, false);
        // The rows come after the bounds, so the last case also shows that inserting refits the
        // height: 20 pixels were asked for and 48 are expected.
        ASSERT_EQ(list->InsertRows(0, 3, false), 0);
        TQRRect bounds;
        list->GetBoundsToParent(bounds);
        EXPECT_EQ(bounds, c.expected) << c.fill << c.bindLeft << c.bindRight;
        // Takes the list out again, so that the next case has the parent to itself.
        list->RemoveFromParent();
    }
    // Without a parent the height never drops below the one asked for; without rows it is
    // the one asked for.
    TQRCountedPtr<TGWListPart> alone;
    alone.Adopt(new TGWListPart);
    ASSERT_EQ(alone->InsertRows(0, 2, false), 0);
    alone->SetBounds({0, 0, 50, 100}, false, false);
    TQRPoint size;
    alone->GetSize(size);
    EXPECT_EQ(size, (TQRPoint{50, 100}));
    // With filling on, the 100 asked for won over the 32 that two rows need. With it off the rows
    // alone decide.
    alone->SetFillParent(false);
    alone->SetBounds({0, 0, 50, 100}, false, false);
    alone->GetSize(size);
    EXPECT_EQ(size, (TQRPoint{50, 32}));
    alone->RemoveRows(-1, -1, false);
    alone->SetBounds({0, 0, 50, 70}, false, false);
    alone->GetSize(size);
    EXPECT_EQ(size.y, 70);
}

TEST_F(GWListPartTest, CellHeightsAreKeptWithinTheirRange)
{
    auto list = MakeList({10, 10, 210, 200}, 4);
    struct TCase {
        int32 height, kept;
    };
    // Heights below 1 become 1 and huge ones the maximum, so a row's position can be found by
    // dividing by the height.
    const TCase cases[] = {{0, 1}, {-5, 1}, {INT32_MIN, 1}, {INT32_MAX, kGWListMaxCellHeight}, {20, 20}};
    for (const TCase& c : cases) {
        list->SetCellHeight(c.height);
        EXPECT_EQ(list->GetCellHeight(), c.kept) << c.height;
        bool upper = false;
        // At the largest height this also checks that row positions three cells down still come
        // out right.
        EXPECT_EQ(list->RowAt(3 * c.kept, upper), 3);
        list->SetCellHeight(16);
        // The same heights now arrive through the stream, where they must be held to the same
        // limits as through the setter.
        const std::string record = "List { CelH " + std::to_string(c.height) + " FilP 0 LCrs 1 }";
        TTree read = ReadPartText(Lines(Block("TGWRuledListPart", record)));
        ASSERT_TRUE(read);
        auto* ruled = static_cast<TGWListPart*>(read.Get());
        EXPECT_EQ(ruled->GetCellHeight(), c.kept) << c.height;
        ruled->SetBounds({0, 0, 40, 10}, false, false);
        ASSERT_EQ(ruled->InsertRows(0, 3, false), 0);
        // The test multiplies by the pitch and not by the cell height, so it holds whether or not
        // a cursor gap is added.
        EXPECT_EQ(ruled->RowAt(2 * ruled->GetPitch(), upper), 2);
        // The ruled list's rules end.
        TQRCountedPtr<TQRPort> port;
        fWindow->GetPlatformWindow()->CopyPort(port);
        ASSERT_TRUE(port);
        // Nothing is compared after this call. The check is that drawing returns, with cells of 1
        // pixel as well as with the largest ones.
        ruled->Draw(*port.Get(), {0, 0, 40, 10});
    }
}

TEST_F(GWListPartTest, RowsKeepTheirSelectionAcrossInsertionAndRemoval)
{
    auto list = MakeList({10, 10, 210, 200}, 6);
    list->SetMultipleSelection(true);
    Select(*list.Get(), {1, 4});
    IGWListRows* rows = nullptr;
    ASSERT_EQ(list->QueryInterface(kGWListRowsInterfaceID, reinterpret_cast<void**>(&rows)), kQRNoError);
    ASSERT_EQ(rows, static_cast<IGWListRows*>(list.Get()));
    EXPECT_EQ(rows->InsertRows(2, 3, true), 0);
    // Gives back the reference that QueryInterface handed out; the list itself is still held by
    // its counted pointer.
    rows->Release();
    // Row 1 lies before the insertion and stays, while row 4 moves down by the three new rows to
    // 7.
    EXPECT_EQ(Selected(*list.Get()), (std::vector<int32>{1, 7}));
    EXPECT_EQ(list->GetRowCount(), 9);
    for (int32 row = 2; row < 5; ++row)
        EXPECT_TRUE(list->IsRowSelectable(row));
    // Removing rows 0 and 1 takes the selected row 1 with them, and the selection on 7 slides up
    // to 5.
    EXPECT_EQ(list->RemoveRows(0, 2, true), 0);
    EXPECT_EQ(Selected(*list.Get()), (std::vector<int32>{5}));
    // A count past the end is cut to the rows there are.
    EXPECT_EQ(list->RemoveRows(5, 4, true), 0);
    EXPECT_EQ(list->GetRowCount(), 5);
    EXPECT_EQ(Selected(*list.Get()), std::vector<int32>{});
    TQRPoint size;
    list->GetSize(size);
    // Five rows of 16 pixels: the removals above have refitted the height.
    EXPECT_EQ(size.y, 80);

    // -1, or a count not less than the rows, empties the list wherever it starts.
    struct TCase {
        int32 position, n;
    };
    // The list has five rows each time. The count is judged before the position, so even -7 is
    // accepted when the count covers all the rows.
    for (const TCase& c : {TCase{3, -1}, TCase{0, 5}, TCase{-7, 5}, TCase{4, 9}}) {
        list->RemoveRows(-1, -1, false);
        ASSERT_EQ(list->InsertRows(0, 5, false), 0);
        EXPECT_EQ(list->RemoveRows(c.position, c.n, false), 0) << c.position << " " << c.n;
        EXPECT_EQ(list->GetRowCount(), 0) << c.position << " " << c.n;
    }
}

TEST_F(GWListPartTest, RowOperationsOutOfRangeAreRefusedAndChangeNothing)
{
    auto list = MakeList({10, 10, 210, 200}, 4);
    Select(*list.Get(), {2});
    struct TCase {
        bool insert;
        int32 position, n;
    };
    // The list has four rows. Inserting is refused at 5, beyond the end, and removing is refused
    // at 4, which is no row. A negative count other than the -1 for removal is no request at all.
    const TCase cases[] = {{true, -1, 1}, {true, 5, 1},  {true, 2, -1},  {true, 0, -3},
                           {false, -1, 1}, {false, 4, 1}, {false, 1, -2}, {false, 9, 2}};
    for (const TCase& c : cases) {
        const int32 answer = c.insert ? list->InsertRows(c.position, c.n, true) : list->RemoveRows(c.position, c.n, true);
        EXPECT_EQ(answer, kQRErrFailed) << c.insert << " " << c.position << " " << c.n;
        EXPECT_EQ(list->GetRowCount(), 4);
        EXPECT_EQ(Selected(*list.Get()), std::vector<int32>{2});
    }
    // The name and string lists refuse the same positions before touching their strings.
    auto names = MakeList<TGWNameListPart>({10, 10, 210, 200}, 2);
    auto strings = MakeList<TGWStringListPart>({10, 10, 210, 200}, 2);
    for (TGWListPart* l : {static_cast<TGWListPart*>(names.Get()), static_cast<TGWListPart*>(strings.Get())}) {
        EXPECT_EQ(l->InsertRows(3, 1, false), kQRErrFailed);
        // The count 1 is less than the two rows, so it does not mean emptying the list and the bad
        // position is refused.
        EXPECT_EQ(l->RemoveRows(-2, 1, false), kQRErrFailed);
        EXPECT_EQ(l->GetRowCount(), 2);
    }

    // A growth that fails answers the manager's error; the list is as it was.
    // The name list makes room for its strings first, then for the rows.
    struct TFailure {
        TGWListPart* list;
        uint32 nth;
    };
    for (const TFailure& f : {TFailure{list.Get(), 1}, TFailure{names.Get(), 1}, TFailure{names.Get(), 2}}) {
        TGWListPart* l = f.list;
        const int32 before = l->GetRowCount();
        // Armed just before the call and disarmed just after it, so the failure hits the insertion
        // and not the test's own allocations. The 64 rows force the storage to grow.
        QRMemMgr::FailAllocation(f.nth);
        const int32 answer = l->InsertRows(0, 64, true);
        QRMemMgr::FailAllocation(0);
        EXPECT_EQ(answer, kQRErrNoMemory);
        EXPECT_EQ(l->GetRowCount(), before);
    }
    EXPECT_EQ(Selected(*list.Get()), std::vector<int32>{2});
    // The second allocation of the name list fails after its strings have already got room, so the
    // old names must still be readable.
    EXPECT_EQ(names->GetName(1).GetByteLength(), 0);
}

TEST_F(GWListPartTest, TheTypedValueSelectsARowLoudlyOrQuietly)
{
    auto list = MakeList({10, 10, 210, 200}, 6);
    struct TCase {
        int32 row;
        bool notify;
        std::vector<int32> selected;
        int32 activations;
    };
    // The list has rows 0 to 5, so 6, -1 and -2 are refused and row 1 stays selected. Rows 3 and 4
    // are both selected, but just the loud call sends an activation.
    const TCase cases[] = {{3, true, {3}, 1}, {4, false, {4}, 0}, {6, true, {1}, 0}, {-1, false, {1}, 0}, {-2, true, {1}, 0}};
    for (const TCase& c : cases) {
        Select(*list.Get(), {1});
        // Cleared after the selection is set up, so what is recorded comes from SetValue alone.
        fWindow->invalidated.clear();
        list->SetValue(&c.row, kGWTypeLong, true, c.notify);
        EXPECT_EQ(Selected(*list.Get()), c.selected) << c.row;
        EXPECT_EQ(fHost->Count(kGWMsgActivated), c.activations) << c.row;
        if (c.notify && c.activations) {
            EXPECT_EQ(list->GetCursorRow(), c.row);
        }
        // A quiet selection redraws the whole list.
        if (!c.notify && c.row >= 0 && c.row < 6) {
            ASSERT_FALSE(fWindow->invalidated.empty());
            // Six rows of 16 pixels from the list's top at 10 end at 106, in window coordinates.
            EXPECT_EQ(fWindow->invalidated.back(), (TQRRect{10, 10, 210, 106}));
        }
    }
    // Selecting in single mode deselects the others; an unselectable row or a bit that already
    // has the state sends nothing.
    Select(*list.Get(), {0, 2});
    list->SetRowSelected(5, true, true);
    EXPECT_EQ(Selected(*list.Get()), std::vector<int32>{5});
    // Rows 0 and 2 lost their selection in the same call, yet there is one message, not one for
    // each changed row.
    EXPECT_EQ(fHost->Count(kGWMsgActivated), 1);
    list->SetRowSelected(5, true, true);
    list->SetRowSelected(-1, true, true);
    EXPECT_EQ(fHost->Count(kGWMsgActivated), 1);
    int32 value = 99;
    list->GetValue(&value, kGWTypeLong);
    // The typed read leaves the caller's variable alone, so the 99 put there is still present.
    EXPECT_EQ(value, 99);
    // The search for selected rows, and a negative start, which is no row.
    Select(*list.Get(), {2, 4});
    struct TFind {
        int32 start;
        bool found;
        int32 at;
    };
    // The position goes in as the start and comes out as the row found. With no match it keeps the
    // value it came with, as 5 and -1 do here.
    for (const TFind& f : {TFind{0, true, 2}, TFind{3, true, 4}, TFind{5, false, 5}, TFind{-1, false, -1}}) {
        int32 position = f.start;
        EXPECT_EQ(list->FindNextSelected(position), f.found) << f.start;
        EXPECT_EQ(position, f.at) << f.start;
    }
    int32 first = 0, last = 0;
    list->GetSelectionRange(first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 4);
    list->SelectAll(false, false);
    list->GetSelectionRange(first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
}

TEST_F(GWListPartTest, ArrowKeysMoveTheSelectionOverUnselectableRows)
{
    auto list = MakeList<TPickyList>({10, 10, 210, 200}, 6);
    struct TCase {
        std::vector<int32> before;
        int16 key;
        std::vector<int32> after;
    };
    // Nothing selected: the first press selects row 0 whichever way it goes.
    const TCase cases[] = {{{1}, 31, {4}}, {{4}, 30, {1}}, {{}, 30, {0}},    {{}, 31, {0}},
                           {{0}, 30, {0}}, {{5}, 31, {5}}, {{0, 4}, 31, {1}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " from " << (c.before.empty() ? -1 : c.before[0]));
        // Multiple mode is on just for the setup, as selecting in single mode would drop the
        // earlier rows. The keys then act in single mode.
        list->SetMultipleSelection(true);
        list->SelectAll(false, false);
        for (int32 row : c.before)
            list->SetRowSelected(row, true, false);
        list->SetMultipleSelection(false);
        const int32 cursor = list->GetCursorRow();
        fHost->Clear();
        Key(*list.Get(), c.key);
        EXPECT_TRUE(fAnswer);
        EXPECT_EQ(Selected(*list.Get()), c.after);
        const bool moved = c.after != c.before;
        EXPECT_EQ(fHost->Count(kGWMsgActivated), moved ? 1 : 0);
        ASSERT_EQ(fHost->reveals.size(), moved ? 1u : 0u);
        if (moved) {
            // The cursor row moves by one step even when the selection skips rows, so it is
            // compared with its own earlier value and not with the row selected.
            EXPECT_EQ(list->GetCursorRow(), cursor + (c.key == 30 ? -1 : 1));
            // The reveal request carries the new row's cell in root coordinates.
            TQRRect cell;
            list->GetRowRect(c.after[0], cell);
            list->LocalToRootRect(cell);
            EXPECT_EQ(fHost->reveals[0], cell);
        }
    }
}

TEST_F(GWListPartTest, TheCursorRowLeavesTheEndsWhenTheSearchRunsOff)
{
    auto list = MakeList({10, 10, 210, 200}, 4);
    // The cursor row is the last row whose bit changed: row 0 selected, the cursor on 1.
    Select(*list.Get(), {0});
    list->SetMultipleSelection(true);
    // Selecting and deselecting row 1 leaves the cursor there while row 0 keeps the selection.
    // That is the one way here to have the cursor off the selected row.
    list->SetRowSelected(1, true, false);
    list->SetRowSelected(1, false, false);
    list->SetMultipleSelection(false);
    ASSERT_EQ(list->GetCursorRow(), 1);
    Key(*list.Get(), 30);
    // Nothing lies above row 0, so the selection stays, but the cursor moves from 1 to 0. The
    // second press finds it at 0 and leaves it.
    EXPECT_EQ(list->GetCursorRow(), 0);
    // Elsewhere a search that runs off leaves it alone.
    Key(*list.Get(), 30);
    EXPECT_EQ(list->GetCursorRow(), 0);
    EXPECT_EQ(Selected(*list.Get()), std::vector<int32>{0});
    // count - 1 becomes count at the bottom.
    Select(*list.Get(), {3});
    ASSERT_EQ(list->GetCursorRow(), 3);
    Key(*list.Get(), 31);
    // The cursor may stand at 4, one past the last row, which is the gap below it. A further press
    // does not take it beyond.
    EXPECT_EQ(list->GetCursorRow(), 4);
    Key(*list.Get(), 31);
    EXPECT_EQ(list->GetCursorRow(), 4);
    EXPECT_EQ(Selected(*list.Get()), std::vector<int32>{3});
}

TEST_F(GWListPartTest, HomeEndAndCommandKeysChangeNothing)
{
    auto list = MakeList({10, 10, 210, 200}, 4);
    Select(*list.Get(), {2});
    // Both keys are answered as taken although they do nothing, so they are not passed on.
    for (int16 code : {int16(1), int16(4)}) {
        Key(*list.Get(), code);
        EXPECT_TRUE(fAnswer) << code;
        EXPECT_EQ(Selected(*list.Get()), std::vector<int32>{2});
    }
    // The window's chain has nobody who takes them.
    Key(*list.Get(), 31, true);
    EXPECT_FALSE(fAnswer);
    Key(*list.Get(), 'a');
    EXPECT_FALSE(fAnswer);
    EXPECT_EQ(Selected(*list.Get()), std::vector<int32>{2});
    // Without single or multiple selection the arrows are taken and change nothing.
    list->SetSingleSelection(false);
    // The list still takes the arrow when no selection mode is on; only an empty list lets it go
    // by.
    Key(*list.Get(), 31);
    EXPECT_TRUE(fAnswer);
    EXPECT_EQ(Selected(*list.Get()), std::vector<int32>{2});
    // An empty list passes every key on.
    auto empty = MakeList({10, 120, 210, 200}, 0);
    Key(*empty.Get(), 31);
    EXPECT_FALSE(fAnswer);
    EXPECT_EQ(fHost->Count(kGWMsgActivated), 0);
}

TEST_F(GWListPartTest, TheCursorBlinksOnlyWhileEnabledShownAndActive)
{
    // The clock is set before the list is built, because the blink cycle counts from construction.
    SetTick(1000);
    auto list = MakeList({10, 10, 210, 200}, 4);
    list->SetIdleEnabled(true);
    EXPECT_EQ(list->GetIdleFrequency(), kGWListBlinkIdle);
    // An inactive window stops the blinking, as the stops further down show.
    fWindow->SetActive(true);
    struct TCase {
        uint64 tick;
        bool shown;
    };
    // The cycle started at construction, on tick 1000.
    for (const TCase& c : {TCase{1000, true}, TCase{1031, true}, TCase{1032, false}, TCase{1063, false},
                           TCase{1064, false}, TCase{1070, true}, TCase{1102, false}}) {
        SetTick(c.tick);
        fWindow->invalidated.clear();
        EXPECT_TRUE(list->DoIdle(kGWIdleThrottled));
        EXPECT_EQ(list->IsCursorShown(), c.shown) << c.tick;
    }
    // The restart at 1064 drew nothing; the others invalidate the cursor gap.
    SetTick(1110);
    fWindow->invalidated.clear();
    list->DoIdle(kGWIdleThrottled);
    ASSERT_FALSE(fWindow->invalidated.empty());
    // The gap of row 0, 3 pixels high, moved by the list's place in the window.
    EXPECT_EQ(fWindow->invalidated.front(), (TQRRect{10, 10, 210, 13}));

    struct TStop {
        const char* what;
        // Called with false it applies the stop, and with true it lifts it again for the next one.
        std::function<void(bool)> set;
    };
    const TStop stops[] = {{"disabled", [&](bool on) { list->SetEnabled(on); }},
                           {"hidden", [&](bool on) { list->SetShown(on, true); }},
                           {"inactive", [&](bool on) { fWindow->SetActive(on); }},
                           {"no cursor", [&](bool on) { list->SetIdleEnabled(on); }}};
    for (const TStop& stop : stops) {
        // The clock goes back to 6 ticks into the cycle begun at 1064, so each stop starts with
        // the cursor shown. At 1100, 36 ticks in, a running blink would have hidden it.
        SetTick(1070);
        list->DoIdle(kGWIdleThrottled);
        ASSERT_TRUE(list->IsCursorShown());
        stop.set(false);
        SetTick(1100);
        list->DoIdle(kGWIdleThrottled);
        EXPECT_TRUE(list->IsCursorShown()) << stop.what;
        stop.set(true);
    }
    // The end phase does nothing.
    SetTick(1100);
    list->DoIdle(kGWIdleEnd);
    EXPECT_TRUE(list->IsCursorShown());
    EXPECT_EQ(list->GetIdleFrequency(), kGWListBlinkIdle);
    list->SetIdleEnabled(false);
    EXPECT_EQ(list->GetIdleFrequency(), kGWNoIdle);
}

TEST_F(GWListPartTest, TargetChangesRedrawWhatShowsTheFocus)
{
    auto list = MakeList({10, 10, 210, 200}, 4);
    list->SetIdleEnabled(true);
    // Four rows with the cursor's pitch of 19 make 76 pixels, which is why the whole list ends at
    // 86 below.
    list->FitHeight();
    Select(*list.Get(), {2});
    fWindow->invalidated.clear();
    ASSERT_TRUE(list->BecomeTarget());
    ASSERT_FALSE(fWindow->invalidated.empty());
    EXPECT_EQ(fWindow->invalidated.front(), (TQRRect{10, 10, 210, 86}));
    EXPECT_EQ(list->GetIdleFrequency(), kGWListBlinkIdle);

    // Losing it in single mode: the selected row's cell and the cursor gap; the cursor hides.
    TKeyEvent down(1);
    // This key leaves the selection alone, and after it the cursor must be showing, so that hiding
    // it on losing the target can be seen.
    list->HandleKeyDown(down);
    ASSERT_TRUE(list->IsCursorShown());
    fWindow->invalidated.clear();
    list->ResignTarget();
    EXPECT_FALSE(list->IsCursorShown());
    // Row 2 starts at 10 + 38 = 48. The gap covers 48 to 51 and the cell 51 to 67.
    const TQRRect row2 = {10, 10 + 2 * 19 + 3, 210, 10 + 3 * 19}, gap = {10, 10 + 2 * 19, 210, 10 + 2 * 19 + 3};
    const TQRRect whole = {10, 10, 210, 86};
    // Looks through all the recorded areas, since neither their order nor further ones matter.
    // That the whole list is absent is what proves the narrow redraw.
    auto has = [&](const TQRRect& r) {
        return std::find(fWindow->invalidated.begin(), fWindow->invalidated.end(), r) != fWindow->invalidated.end();
    };
    EXPECT_TRUE(has(row2));
    EXPECT_TRUE(has(gap));
    EXPECT_FALSE(has(whole));
    // In multiple mode the whole list.
    list->SetSingleSelection(false);
    list->SetMultipleSelection(true);
    list->BecomeTarget();
    fWindow->invalidated.clear();
    list->ResignTarget();
    EXPECT_TRUE(has(whole));
}

TEST_F(GWListPartTest, RecordsCarryTheirKindsFields)
{
    auto list = MakeList({10, 10, 210, 200}, 3);
    list->SetIdleEnabled(true);
    fWindow->SetActive(true);
    Select(*list.Get(), {1});
    list->BecomeTarget();
    fHost->Clear();
    DrawWindow();
    // The window may draw its pending area in more than one piece: the first record of each row.
    std::vector<TListRecord> draws;
    for (const TListRecord& r : fHost->Of(kGWListDrawRow))
        if (r.row == int32(draws.size()))
            draws.push_back(r);
    ASSERT_EQ(draws.size(), 3u);
    for (int32 row = 0; row < 3; ++row) {
        const TListRecord& r = draws[size_t(row)];
        EXPECT_EQ(r.partID, int32('list'));
        EXPECT_EQ(r.list, list.Get());
        EXPECT_EQ(r.row, row);
        EXPECT_EQ(r.selected, row == 1);
        EXPECT_TRUE(r.hasPort);
        EXPECT_TRUE(r.windowActive);
        EXPECT_TRUE(r.focused);
        TQRRect cell;
        list->GetRowRect(row, cell);
        EXPECT_EQ(r.rect, cell);
    }
    // Without the custom setting the list sends no highlight record, even though row 1 is
    // selected.
    EXPECT_TRUE(fHost->Of(kGWListDrawHilite).empty());
    // With 'Cust' the receiver draws the selected row's highlight.
    list->SetCustom(true);
    fHost->Clear();
    DrawWindow();
    const std::vector<TListRecord> hilites = fHost->Of(kGWListDrawHilite);
    ASSERT_EQ(hilites.size(), 1u);
    EXPECT_EQ(hilites[0].row, 1);
    EXPECT_TRUE(hilites[0].selected);
    EXPECT_TRUE(hilites[0].hasPort);

    fHost->Clear();
    list->ResignTarget();
    fWindow->SetActive(false);
    list->MoveRow(2, 0);
    list->ClickRow({0, 19, 200, 35}, 1, {12, 30});
    list->EditRow({4, 5}, 0);
    // Exactly three records, so giving up the target and deactivating the window sent none of
    // their own.
    ASSERT_EQ(fHost->records.size(), 3u);
    const TListRecord& move = fHost->records[0];
    EXPECT_EQ(move.kind, kGWListMoveRow);
    EXPECT_EQ(move.row, 2);
    EXPECT_EQ(move.destination, 0);
    // These records are sent outside drawing, so they carry no port, and the two calls above have
    // cleared the window and focus states.
    EXPECT_FALSE(move.hasPort);
    EXPECT_FALSE(move.windowActive);
    EXPECT_FALSE(move.focused);
    const TListRecord& drag = fHost->records[1];
    EXPECT_EQ(drag.kind, kGWListDragBegins);
    EXPECT_EQ(drag.rect, (TQRRect{0, 19, 200, 35}));
    EXPECT_EQ(drag.point, (TQRPoint{12, 30}));
    EXPECT_EQ(fHost->records[2].kind, kGWListDoubleClick);
    EXPECT_EQ(fHost->records[2].row, 0);
}

TEST_F(GWListPartTest, TheCursorShowsOverVisibleRowsOnly)
{
    auto list = MakeList({10, 10, 210, 200}, 3);
    list->AdjustCursor({20, 20}, 0);
    EXPECT_FALSE(fBackEnd->GetCursor().system);
    // Three rows end at 48, so 60 is below them and -3 above. Both points bring back the system's
    // arrow.
    for (TQRPoint away : {TQRPoint{20, 60}, TQRPoint{20, -3}}) {
        list->AdjustCursor(away, 0);
        EXPECT_TRUE(fBackEnd->GetCursor().system) << away.y;
        EXPECT_EQ(fBackEnd->GetCursor().kind, TQRStandardCursor::kArrow);
    }
    EXPECT_TRUE(list->HasCursorAt({20, 40}, 0));
    EXPECT_FALSE(list->HasCursorAt({20, 50}, 0));
    // With single selection off, even a point over a row gives no cursor of the list's own.
    list->SetSingleSelection(false);
    EXPECT_FALSE(list->HasCursorAt({20, 20}, 0));
}

TEST_F(GWListPartTest, RevealRowRefitsAndAsksToBeShown)
{
    auto list = MakeList({10, 10, 210, 200}, 40);
    list->RevealRow(30, true);
    ASSERT_EQ(fHost->reveals.size(), 1u);
    // Row 30 starts at 30 * 16 = 480. The request is in root coordinates, hence the added 10.
    EXPECT_EQ(fHost->reveals[0], (TQRRect{10, 10 + 480, 210, 10 + 496}));
    fHost->Clear();
    for (int32 row : {-1, 40})
        list->RevealRow(row, true);
    EXPECT_TRUE(fHost->reveals.empty());
}

TEST_F(GWListPartTest, TagsAreWrittenOnlyWhenTheyDifferFromTheirDefaults)
{
    const char* record = "List { BClr { RedT 4096 GrnT 8192 BluT 12288 } SClr { RedT 1 GrnT 2 BluT 3 } CelH 20 Sngl 0 Mult 1 Disj 1 Cust 1 DrgC 1 DDrp 1 "
                         "FilP 0 LCrs 1 }";
    for (const char* className : {"TGWListPart", "TGWNameListPart", "TGWRuledListPart", "TGWStringListPart"}) {
        SCOPED_TRACE(className);
        const std::string text = Lines(Block(className, record));
        // The same text is also stored as a seed for the part stream fuzzer, one for each class,
        // so the test fails if it cannot be written.
        EXPECT_TRUE(QRWriteFuzzSeed("PartStreamFuzz", className, text));
        TTree read = ReadPartText(text);
        ASSERT_TRUE(read);
        EXPECT_STREQ(read->GetClassName(), className);
        const std::string written = WrittenPart(*read.Get());
        // An exact comparison, so it fixes the order and indentation of the tags as well as their
        // values.
        EXPECT_EQ(ListTail(written),
                  Lines("  BClr {\n   RedT 4096\n   GrnT 8192\n   BluT 12288\n   }\n  SClr {\n   RedT 1\n   GrnT 2\n   BluT 3\n   }\n  CelH 20\n  Sngl 0\n  Mult 1\n  Disj 1\n"
                        "  Cust 1\n  DrgC 1\n  DDrp 1\n  FilP 0\n  LCrs 1\n  }\n }\n"));
        TTree again = ReadPartText(written);
        ASSERT_TRUE(again);
        // Writing what was read a second time must give the same text, so nothing drifts from one
        // round to the next.
        EXPECT_EQ(WrittenPart(*again.Get()), written);
        TQRCountedPtr<TGWLeafPart> made;
        TGWPartRegistry::Create(TQRString255(className), 0, made, true);
        ASSERT_TRUE(made);
        // A part fresh from the registry has its defaults, and its list record holds no tags, just
        // the closing braces.
        EXPECT_EQ(ListTail(WrittenPart(*made.Get())), Lines("  }\n }\n"));
        made->Detach();
    }
    // A word where a number belongs makes the whole read fail with an I/O error instead of falling
    // back to a default.
    EXPECT_EQ(ReadFailure(Lines(Block("TGWListPart", "List { CelH x }"))), kQRErrIO);
}

TEST_F(GWListPartTest, TheBackColourIsComparedWithTheSchemeAsItIsWhenWritten)
{
    TQRCountedPtr<TGWListPart> list;
    list.Adopt(new TGWListPart);
    EXPECT_EQ(ListTail(WrittenPart(*list.Get())).find("BClr"), std::string::npos);
    const float saved = QRGlobalColorScheme.GetRampWeight(1);
    const TQRRGB48 before = QRGlobalColorScheme.GetColor(1);
    // Picks whichever weight lies at least 0.4 from the present one, so the colour can be expected
    // to change whatever the scheme was.
    QRGlobalColorScheme.SetRampWeight(1, saved > 0.5f ? 0.1f : 0.9f);
    const bool changed = !(QRGlobalColorScheme.GetColor(1) == before);
    // Written while the altered scheme is in force. The list still holds the colour it was built
    // with, which no longer matches, so the tag appears.
    const std::string written = ListTail(WrittenPart(*list.Get()));
    // The scheme is global, so it is put back before the assertions: a failing ASSERT returns at
    // once and would leave the change to later tests.
    QRGlobalColorScheme.SetRampWeight(1, saved);
    ASSERT_TRUE(changed);
    EXPECT_NE(written.find("BClr"), std::string::npos);
    list->Detach();
}
