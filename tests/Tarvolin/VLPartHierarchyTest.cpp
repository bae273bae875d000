// The hierarchy window of a visual editor in the headless program, opened by the editor's
// command 22012 from 'Wind' 12000: its rows, triangles and columns, the trackers, the drop
// targets of row drags, the messages between window and editor, the 'PHry' record, and a
// scripted session that reorders the tree by dragging a row, selects by clicking one, and saves.
#include "VLPartSupportFixture.h"
#include "VLPartTreeComparer.h"
#include "VLWindowPartEditorFixture.h"

#include "editors/VLPartTreeSupport.h"

#include "GWApplication.h"
#include "GWCommandHandler.h"
#include "GWMessages.h"
#include "GWPartDragItem.h"
#include "GWPartRegistry.h"
#include "QRPlatformEvent.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "VLPartEditorClasses.h"
#include "VLPartEditorPlugin.h"
#include "VLPartEditorServices.h"
#include "VLPartHierarchyPart.h"
#include "VLPartHierarchyWindow.h"
#include "VLPartSelection.h"
#include "VLWindowPartEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace VLDocumentTest;
using VLPartTreeTest::BuildTree;
using VLPartTreeTest::TPartSpec;

// The literal offsets in the drop tests assume this is 20: row * kRow + 5 lies in a row's upper
// half and row * kRow + 15 in its lower half.
constexpr int32 kRow = kVLHierarchyRowHeight;

// A windoid holding two containers (one nested in the other), a leaf and an empty container.
// Rows, all expanded: 0 wind, 1 grp1, 2 sta1, 3 btn1, 4 grp2, 5 txt2, 6 leaf, 7 box1.
TPartSpec WindowSpec()
{
    // Rectangles are left, top, right, bottom inside the parent. The row and depth numbers written
    // out in the tests depend on the order and nesting here, so a part added or moved changes
    // them. 'grp2' inside 'grp1' gives the deepest row, 'txt2' at depth 3.
    return {"TGWWindoidPart",
            'wind',
            {30, 40, 330, 300},
            {{"TGWNodePart",
              'grp1',
              {5, 5, 200, 150},
              {{"TGWStaticTextPart", 'sta1', {2, 2, 60, 18}},
               {"TGWTextButtonPart", 'btn1', {2, 30, 60, 50}},
               {"TGWNodePart", 'grp2', {70, 2, 190, 100}, {{"TGWStaticTextPart", 'txt2', {2, 2, 60, 18}}}}}},
             {"TGWRectPart", 'leaf', {210, 5, 250, 45}},
             {"TGWNodePart", 'box1', {210, 60, 290, 200}}}};
}

std::string TreeText()
{
    return VLPartEditorTest::TextOf(WindowSpec());
}

// A 'Wind' 12000 whose windoid holds no outline.
std::string WindowWithoutOutline()
{
    // Built as an ordinary windoid and written out as text; then its class name is exchanged, so
    // the record names the hierarchy window but holds no child part. The replace needs the exact
    // spelling of the ClsN line: if find came back empty-handed, text.replace would throw
    // std::out_of_range.
    GWTest::TTree tree = BuildTree({"TGWWindoidPart", 'hwin', {0, 0, 360, 500}});
    std::string text = GWTest::WrittenPart(*tree.Get());
    const std::string plain = "ClsN \"TGWWindoidPart\"";
    text.replace(text.find(plain), plain.size(), "ClsN \"TVLPartHierarchyWindow\"");
    return text;
}

using VLPartSupportTest::TRows;
using TListener = VLPartSupportTest::THierarchyListener;

// The helpers work on Outline(), so a test opens the editor first and then the hierarchy window
// before it uses them. Those that look up a row do so at the time of the call and follow whatever
// is collapsed by then.
class VLPartHierarchyTest : public VLPartSupportTest::THierarchyFixture {
protected:
    // Gives the fixture's call this file's eight-row tree as its default, so a test passes text
    // when it needs another one.
    TVLWindowPartEditorInterface& OpenEditor(const std::string& text = TreeText())
    {
        return THierarchyFixture::OpenEditor(text);
    }
    // A click on the name of the row, released where it was pressed.
    void ClickRow(TQRFourCC id, uint32 modifiers = 0)
    {
        // Three indents plus 30 put the point past the start of the name even on the deepest row,
        // depth 3, and so to the right of the triangles. The height is the middle of the row: row
        // 3 gives 3 * 20 + 10 = 70.
        const TQRPoint point = {kVLHierarchyNameX + 30 + kVLHierarchyIndent * 3, RowOf(id) * kRow + kRow / 2};
        TQRScript release;
        release.Up();
        EXPECT_EQ(GWTest::TrackClickWithScript(*fBackEnd, Outline(), point, release, modifiers), kGWClickTaken);
        // Lets queued work finish, so that the caller can check the outline, the editor and the
        // listener's log as soon as this returns.
        fApplication->RunQueue();
    }
    // A drag of the rows of the ids from the source, as a row drag makes it.
    TQRCountedPtr<TVLHierarchyDragItem> RowsDrag(IGWPart* source, const std::vector<TQRFourCC>& ids)
    {
        // The source matters as much as the parts: the outline offers a target for a drag whose
        // source is its own window, and none for the same row with the editor as source.
        TQRPtrArray<TGWLeafPart> parts;
        for (TQRFourCC id : ids)
            VLAppend(parts, TQRCountedPtr<TGWLeafPart>(&Part(id)));
        TQRCountedPtr<TVLHierarchyDragItem> item;
        item.Adopt(new TVLHierarchyDragItem(source, parts, TQRHeapString("name"), kQRZeroRect, {},
                                            Outline().GetPartInfo().textStyle));
        return item;
    }
    // What the outline offers the drag at the height; null for nothing.
    TQRCountedPtr<TGWPartRef> TargetAt(TVLHierarchyDragItem& item, int32 y)
    {
        // The values hold a plain pointer to the item, so the item must outlive this call. A
        // temporary made in the argument list does, since it lives to the end of the full
        // expression.
        TGWDragValues values;
        values.item = &item;
        TQRCountedPtr<TGWPartRef> found;
        Outline().CheckDropTarget({60, y}, &values, found);
        return found;
    }
    void PressAndRun(const std::vector<TQRPoint>& points)
    {
        // The first point is the press and the last one the release; those between are moves with
        // the button down.
        GWTest::PressThenRunQueue(*fBackEnd, Outline(), points, [&] { fApplication->RunQueue(); });
    }
};

// ---- Rows --------------------------------------------------------------------------------------

TEST_F(VLPartHierarchyTest, RowsFollowTheTreeDepthFirstAndCollapsedNodesHideTheirRowsAndHeight)
{
    OpenEditor();
    TVLPartHierarchyWindow& window = OpenHierarchy();
    EXPECT_STREQ(window.GetClassName(), "TVLPartHierarchyWindow") << "the real class, not the substitute";
    TVLPartHierarchyPart& outline = Outline();
    EXPECT_EQ(outline.GetID(), kVLPartHierarchyID) << "the outline of 'Wind' 12000";
    EXPECT_EQ(outline.GetRoot(), fEditor->GetRoot());
    // Each entry is an ID and its depth, with the root at 0. 'txt2' has 3 because it lies under
    // 'wind', 'grp1' and 'grp2'.
    const TRows all = {{'wind', 0}, {'grp1', 1}, {'sta1', 2}, {'btn1', 2},
                       {'grp2', 2}, {'txt2', 3}, {'leaf', 1}, {'box1', 1}};
    EXPECT_EQ(Rows(), all) << "a windoid's rows are its content's parts, never its frame";
    // Asks the outline anew at each call, because its size changes with the number of shown rows.
    auto height = [&] {
        TQRPoint size;
        outline.GetSize(size);
        return size.y;
    };
    EXPECT_EQ(height(), 8 * kRow);

    // PartAtRow and RowOfPart invert each other on every row; none past the last.
    int32 depth = 0;
    for (int32 row = 0; row < 8; ++row) {
        TGWLeafPart* part = outline.PartAtRow(row, depth);
        ASSERT_NE(part, nullptr) << row;
        // Starts at -1, which is no row, so a RowOfPart that returned true without filling in its
        // results would fail the checks below.
        int32 back = -1;
        int32 backDepth = -1;
        EXPECT_TRUE(outline.RowOfPart(part, back, backDepth));
        EXPECT_EQ(back, row);
        EXPECT_EQ(backDepth, depth);
    }
    EXPECT_EQ(outline.PartAtRow(8, depth), nullptr);

    // The steps build on each other. Collapsing 'grp2' leaves 7 rows, collapsing 'grp1' around it
    // leaves 4, and opening 'grp1' again brings back 7 and not 8, as the inner node keeps its own
    // collapsed state. Opening 'grp2' at last gives all 8. Reordering the steps would make the
    // expected rows wrong.
    struct TStep {
        TQRFourCC toggled;
        TRows rows;
    } steps[] = {
        {'grp2', {{'wind', 0}, {'grp1', 1}, {'sta1', 2}, {'btn1', 2}, {'grp2', 2}, {'leaf', 1}, {'box1', 1}}},
        {'grp1', {{'wind', 0}, {'grp1', 1}, {'leaf', 1}, {'box1', 1}}},
        {'grp1', {{'wind', 0}, {'grp1', 1}, {'sta1', 2}, {'btn1', 2}, {'grp2', 2}, {'leaf', 1}, {'box1', 1}}},
        {'grp2', all},
    };
    for (const TStep& step : steps) {
        outline.ToggleCollapsed(&Part(step.toggled));
        EXPECT_EQ(Rows(), step.rows);
        EXPECT_EQ(height(), int32(step.rows.size()) * kRow) << "20 a shown row";
    }
    // A part under a collapsed node is not shown.
    outline.ToggleCollapsed(&Part('grp2'));
    int32 row = 0;
    EXPECT_FALSE(outline.RowOfPart(&Part('txt2'), row, depth));
    // The editor's rebuild after a change keeps what is collapsed.
    TQRPtrArray<TGWLeafPart> collapsed;
    // The order counts: the state is taken into the array before the rows are rebuilt and put back
    // afterwards. With 'grp2' still collapsed, 'txt2' stays hidden, which gives the 7 rows checked
    // below.
    fEditor->SaveHierarchyState(collapsed);
    fEditor->RefreshHierarchy();
    fEditor->RestoreHierarchyState(collapsed);
    EXPECT_TRUE(outline.IsCollapsed(&Part('grp2')));
    EXPECT_EQ(height(), 7 * kRow);
}

TEST_F(VLPartHierarchyTest, IdsShowInDecimalBelowAAAAOrWhenNotPrintableElseAsTheirCharacters)
{
    // The comparison with 'AAAA' is a signed one, so -7 shows as a number. 'AAAA' - 1 ends in '@',
    // which is printable, yet it shows in decimal because it is below the limit. 0x61620163 is
    // above the limit but has the byte 0x01 in it, so it shows in decimal too.
    const struct {
        TQRFourCC id;
        const char* text;
    } cases[] = {
        {1, "1"},           {'Hier', "Hier"},      {0, "0"},         {TQRFourCC('AAAA' - 1), "1094795584"},
        {'AAAA', "AAAA"},   {TQRFourCC(-7), "-7"}, {TQRFourCC(0x61620163), "1633812835"},
    };
    for (const auto& c : cases) {
        TQRHeapString text;
        VLHierarchyIDText(c.id, text);
        EXPECT_STREQ(text.Buffer(), c.text) << c.text;
    }
}

// ---- Trackers ----------------------------------------------------------------------------------

TEST_F(VLPartHierarchyTest, ATriangleTogglesOnlyWhenTheButtonComesUpInsideIt)
{
    OpenEditor();
    OpenHierarchy();
    // Taken once for all cases. 'grp1' stays at row 1 whether it is collapsed or not, since just
    // the root is above it.
    const TQRRect triangle = Outline().TriangleRect(RowOf('grp1'));
    // Stops the test here, as the points below would mean nothing if worked out from an empty
    // rectangle.
    ASSERT_FALSE(triangle.IsEmpty()) << "the disclosure image of 'UImg' 12102";
    EXPECT_EQ(triangle.left, kVLHierarchyDisclosureX);
    const TQRPoint inside = {(triangle.left + triangle.right) / 2, (triangle.top + triangle.bottom) / 2};
    // 100 to the right and 30 down leaves the triangle and also its row, which is 20 high.
    const TQRPoint outside = {inside.x + 100, inside.y + 30};
    const struct {
        const char* what;
        std::vector<TQRPoint> points;
        bool toggles;
    } cases[] = {
        {"released inside", {inside, inside}, true},
        {"released outside", {inside, outside}, false},
        {"out and back in", {inside, outside, inside}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The state carries over from case to case, so each is compared with what it found: the
        // first case collapses 'grp1', the second leaves it so, and the third opens it again.
        const bool was = Outline().IsCollapsed(&Part('grp1'));
        PressAndRun(c.points);
        EXPECT_EQ(Outline().IsCollapsed(&Part('grp1')) != was, c.toggles);
        EXPECT_EQ(Outline().GetPressedRow(), -1) << "nothing stays pressed";
    }
}

TEST_F(VLPartHierarchyTest, AColumnSeparatorStopsAtThePreviousOneAndTakesTheLaterOnesAlong)
{
    OpenEditor();
    OpenHierarchy();
    // The columns each case starts from; a separator is pressed one pixel to the left of its
    // column's value.
    const std::vector<int32> fromData = {25, 180, 240};
    // A column moved to the left stops at the one before it, so column 2 dragged to 100 stays at
    // 180. The later ones move by the same distance: column 1 from 180 to 200 takes column 2 from
    // 240 to 260, and column 1 dragged to 10 stops at 25, a move of -155, which takes column 2 to
    // 85.
    const struct {
        uint32 column;
        int32 to;
        std::vector<int32> columns;
    } cases[] = {
        {2, 300, {25, 180, 300}},
        {2, 100, {25, 180, 180}},
        {1, 200, {25, 200, 260}},
        {1, 10, {25, 25, 85}},
    };
    auto columns = [&] {
        std::vector<int32> out;
        for (uint32 i = 0; i < Outline().GetColumns().GetCount(); ++i)
            out.push_back(Outline().GetColumns()[i]);
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        // Each case sets the columns back, as the drag before has moved them and the press point
        // is worked out from the starting values.
        TQRArray<int32> reset;
        for (int32 x : fromData)
            VLAppend(reset, x);
        Outline().SetColumns(reset);
        const int32 x = fromData[c.column] - 1;
        // A press at 239 released at 300 leaves the column at 300: it takes the pointer's own x,
        // not the distance moved added to 240. The height 5 is inside row 0, so the press could
        // also have been taken for a click on that row.
        PressAndRun({{x, 5}, {(x + c.to) / 2, 5}, {c.to, 5}});
        EXPECT_EQ(columns(), c.columns);
    }
    EXPECT_EQ(Rows().size(), 8u) << "a separator press selects and toggles nothing";
    EXPECT_TRUE(SelectedInOutline().empty());
}

// ---- Drops -------------------------------------------------------------------------------------

TEST_F(VLPartHierarchyTest, RowDropsAreAcceptedBelowTheirRowOrIntoAContainerAndNeverOnThemselves)
{
    OpenEditor();
    TVLPartHierarchyWindow& window = OpenHierarchy();
    TVLPartHierarchyPart& outline = Outline();
    // The insertion line lies under the given row and is drawn for the given depth. With into set,
    // the parts go into the target as its first children; otherwise they go right after it.
    struct TAccepted {
        int32 row;
        int32 depth;
        bool into;
        TQRFourCC target;
    };
    // In the upper half of a row the place is decided by the row above. At y 125, the upper half
    // of 'leaf' (row 6, depth 1), the row above is 'txt2' at depth 3; its ancestor at depth 1 is
    // 'grp1', so the drop goes after 'grp1' while the line lies under row 5. At y 85 the row above
    // 'grp2' is the dragged 'btn1', and nothing is offered.
    const struct {
        const char* what;
        std::vector<TQRFourCC> dragged;
        int32 y;
        std::optional<TAccepted> accepted;
    } cases[] = {
        {"lower half of a leaf: after it", {'btn1'}, 6 * kRow + 15, TAccepted{6, 1, false, 'leaf'}},
        {"lower half of a container: its first child", {'btn1'}, 4 * kRow + 15, TAccepted{4, 3, true, 'grp2'}},
        {"upper half under a leaf of the same depth: after the leaf", {'txt2'}, 3 * kRow + 5,
         TAccepted{2, 2, false, 'sta1'}},
        {"upper half under a deeper leaf: after its ancestor at this depth", {'btn1'}, 6 * kRow + 5,
         TAccepted{5, 1, false, 'grp1'}},
        {"upper half under a container: into it", {'btn1'}, 2 * kRow + 5, TAccepted{1, 2, true, 'grp1'}},
        {"upper half of the root: into it", {'btn1'}, 5, TAccepted{0, 1, true, 'wind'}},
        {"on the dragged row", {'grp2'}, 4 * kRow + 15, std::nullopt},
        {"upper half under the dragged row", {'btn1'}, 4 * kRow + 5, std::nullopt},
        {"on a descendant of a dragged row", {'grp2'}, 5 * kRow + 15, std::nullopt},
        {"with the root dragged", {'wind'}, 6 * kRow + 15, std::nullopt},
        {"below the last row", {'btn1'}, 8 * kRow + 5, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TQRCountedPtr<TVLHierarchyDragItem> item = RowsDrag(&window, c.dragged);
        TQRCountedPtr<TGWPartRef> found = TargetAt(*item.Get(), c.y);
        // A cast of a null pointer gives null, so one test covers both outcomes. The refused cases
        // end at the continue; the accepted ones go on to a real drop.
        auto* acceptor = dynamic_cast<TVLHierarchyDropAcceptor*>(found.Get());
        ASSERT_EQ(acceptor != nullptr, c.accepted.has_value());
        if (!acceptor)
            continue;
        EXPECT_EQ(acceptor->GetRow(), c.accepted->row);
        EXPECT_EQ(acceptor->GetDepth(), c.accepted->depth);
        EXPECT_EQ(acceptor->IsInto(), c.accepted->into);
        // Highlighting hands the row and depth to the outline, and switching it off sets its
        // insertion row back to -1.
        acceptor->Highlight(true);
        EXPECT_EQ(outline.GetInsertionRow(), c.accepted->row);
        EXPECT_EQ(outline.GetInsertionDepth(), c.accepted->depth);
        acceptor->Highlight(false);
        EXPECT_EQ(outline.GetInsertionRow(), -1);

        // The drop goes up as 23236 and out to the listeners as 20002, with a copy of the parts.
        fListener->log.clear();
        // Kept to show that the drop changed the tree and that the undo brought it back. The undo
        // also matters for the cases after it, whose heights and rows are worked out for the
        // untouched tree.
        const std::string before = Tree();
        acceptor->Drop(*item.Get(), kGWFlavorParts, true, {60, c.y});
        // The listener has its message as soon as Drop returns; the queue is run before the tree
        // is compared.
        ASSERT_EQ(fListener->Types(), std::vector<int32>{kVLMsgReorderParts});
        EXPECT_EQ(fListener->log[0].parts, c.dragged);
        EXPECT_EQ(fListener->log[0].target, c.accepted->target);
        EXPECT_EQ(fListener->log[0].flag, c.accepted->into ? 1 : 0);
        fApplication->RunQueue();
        EXPECT_TRUE(Tree() != before) << "the editor reordered its tree";
        EXPECT_TRUE(fEditor->DispatchCommand(kGWCmdUndo));
        fApplication->RunQueue();
        EXPECT_TRUE(Tree() == before) << "undone";
    }

    // A drag from another window, or without parts, is no drag of these rows.
    EXPECT_FALSE(TargetAt(*RowsDrag(fEditor.Get(), {'btn1'}).Get(), 6 * kRow + 15));
    // 23236 from another sender changes nothing.
    fListener->log.clear();
    TQRPtrArray<TGWLeafPart> parts;
    VLAppend(parts, TQRCountedPtr<TGWLeafPart>(&Part('btn1')));
    // The request is a good one in itself: 'btn1' after 'leaf' is the first accepted case above.
    // What differs is the sender, here a part and not the outline. The message still counts as
    // handled, but nothing goes out to the listeners.
    TVLReorderRequest request = {&parts, &Part('leaf'), 0};
    EXPECT_TRUE(window.HandleMessage(kVLMsgHierarchyDrop, &Part('leaf'), &request));
    EXPECT_TRUE(fListener->log.empty());
}

TEST_F(VLPartHierarchyTest, WithANodeCollapsedAboveThePointerTheLineLiesUnderThePointedRow)
{
    OpenEditor();
    TVLPartHierarchyWindow& window = OpenHierarchy();
    TVLPartHierarchyPart& outline = Outline();
    outline.ToggleCollapsed(&Part('grp2'));
    const int32 leafRow = RowOf('leaf');
    // With 'grp2' collapsed, 'txt2' has no row and 'leaf' moves up from 6 to 5. The height used
    // below, 5 * 20 + 15 = 115, would lie on 'txt2' in the expanded tree, so the insertion row has
    // to be counted in shown rows.
    ASSERT_EQ(leafRow, 5);
    TQRCountedPtr<TGWPartRef> found = TargetAt(*RowsDrag(&window, {'sta1'}).Get(), leafRow * kRow + 15);
    auto* acceptor = dynamic_cast<TVLHierarchyDropAcceptor*>(found.Get());
    ASSERT_NE(acceptor, nullptr);
    acceptor->Highlight(true);
    EXPECT_EQ(outline.GetInsertionRow(), leafRow);
    acceptor->Highlight(false);
}

// ---- Messages ----------------------------------------------------------------------------------

TEST_F(VLPartHierarchyTest, RowClicksSelectInTheEditorAndTheEditorsSelectionShowsInTheRows)
{
    OpenEditor();
    TVLPartHierarchyWindow& window = OpenHierarchy();
    // Each click starts from the selection the one before it left. Shift adds a row, or takes it
    // out when it is already selected; a plain click on an unselected row replaces the selection.
    // The fourth click hits the one selected row and so sends no message.
    const struct {
        TQRFourCC row;
        bool shift;
        std::vector<TQRFourCC> selected;
        bool told;
    } clicks[] = {
        {'sta1', false, {'sta1'}, true},
        {'btn1', true, {'sta1', 'btn1'}, true},
        {'sta1', true, {'btn1'}, true},
        {'btn1', false, {'btn1'}, false},
        {'grp2', false, {'grp2'}, true},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(VLPartTreeTest::IDText(c.row));
        fListener->log.clear();
        // The constant is a bit number, not a mask, so it has to be shifted.
        ClickRow(c.row, c.shift ? 1u << kQRModifierShift : 0);
        EXPECT_EQ(SelectedInOutline(), c.selected);
        if (c.told) {
            ASSERT_EQ(fListener->Types(), std::vector<int32>{kVLMsgSelectParts});
            // The message carries the whole new selection, not just the clicked part.
            EXPECT_EQ(fListener->log[0].parts, c.selected);
        } else {
            EXPECT_TRUE(fListener->log.empty()) << "a click on a selected row keeps the selection";
        }
        EXPECT_EQ(SelectedInEditor(), c.selected) << "the editor follows";
    }
    // The editor's own selection goes into the rows, in its order.
    fEditor->SelectPart(&Part('leaf'), false);
    fEditor->SelectPart(&Part('sta1'), true);
    // Compared with the editor's own answer, order included, so the outline must neither sort nor
    // drop what it is given.
    EXPECT_EQ(SelectedInOutline(), SelectedInEditor());
    // The arrows are the outline's while it has the keys; other keys are not.
    for (int16 key : {int16(28), int16(29), int16(30), int16(31), int16('a'), int16(8)}) {
        TQREvent event;
        event.number = kQREventKeyDown;
        event.charCode = key;
        // The result says whether the outline took the key. 28 to 31 are the character codes of
        // the four arrows; the letter and the backspace, 8, are left to others.
        EXPECT_EQ(Outline().HandleKeyDown(event), key >= 28 && key <= 31) << key;
    }
    // Message 5 of another part is the windoid's.
    fListener->log.clear();
    window.HandleMessage(kGWMsgActivated, &Part('leaf'), nullptr);
    EXPECT_TRUE(fListener->log.empty());
}

TEST_F(VLPartHierarchyTest, TheWindowAnswersItsEditorUntilClosedAndTheCommandThenOpensANewOne)
{
    OpenEditor();
    TVLPartHierarchyWindow& first = OpenHierarchy();
    TQRRect frame;
    first.GetFrameRect(frame);
    // At x 400, 500 high; y 400 would run past the 800-high screen, so it is moved up onto it.
    TQRRect screen;
    // The usable rectangle comes in the layer's coordinates and the window's frame in screen ones,
    // so it is converted before the two are compared.
    fLayer->GetUsableRect(screen);
    fLayer->LocalToScreenRect(screen);
    EXPECT_EQ(frame.left, 400);
    EXPECT_LT(frame.top, 400);
    EXPECT_LE(frame.bottom, screen.bottom);
    EXPECT_EQ(frame.Height(), 500);
    const int32 top = frame.top;
    TQRHeapString title;
    first.CopyTitle(title);
    // An rfind that may start no later than position 0 is a test for the prefix; what follows it
    // is not checked.
    EXPECT_EQ(std::string(title.Buffer()).rfind("Hierarchy for ", 0), 0u) << title.Buffer();
    EXPECT_TRUE(first.IsShownFlag());

    EXPECT_TRUE(fEditor->DoCommand(kVLCmdShowHierarchy));
    EXPECT_EQ(fEditor->FindHierarchyWindow(), &first) << "one window for the editor";
    IVLPartHierarchyView* answered = nullptr;
    // The answer comes back through the third argument: the window writes itself into the pointer
    // whose address is passed.
    EXPECT_TRUE(first.HandleMessage(kVLMsgFindHierarchy, fEditor.Get(), &answered));
    EXPECT_EQ(answered, static_cast<IVLPartHierarchyView*>(&first));

    fListener->log.clear();
    // Holds a count on the window beyond its closing. Without it the reference could dangle in the
    // checks below, and a new window might be given the same address, which would spoil the
    // comparison of the two.
    const TQRCountedPtr<TVLPartHierarchyWindow> kept(&first);
    first.Close();
    fApplication->RunQueue();
    EXPECT_EQ(fListener->Types(), std::vector<int32>{kVLMsgHierarchyClosed});
    EXPECT_TRUE(first.IsClosed());
    // Cleared first, or the answer from the open window would still be there and the check for
    // null would fail.
    answered = nullptr;
    EXPECT_TRUE(first.HandleMessage(kVLMsgFindHierarchy, fEditor.Get(), &answered)) << "answered as handled";
    EXPECT_EQ(answered, nullptr) << "but no longer with itself";
    EXPECT_EQ(fEditor->FindHierarchyWindow(), nullptr);

    first.RemoveListener(fListener.Get());
    // The fixture's pointer to the closed window is let go before the next one is opened.
    // Outline() below has to mean the new window's outline.
    fHierarchyWindow = nullptr;
    TVLPartHierarchyWindow& second = OpenHierarchy();
    EXPECT_NE(&second, kept.Get());
    second.GetFrameRect(frame);
    EXPECT_EQ(frame.left, 400);
    EXPECT_EQ(frame.top, top);
    EXPECT_EQ(Outline().GetRoot(), fEditor->GetRoot());
}

TEST_F(VLPartHierarchyTest, AWindowWithoutAnOutlineMakesOne340WideWithTheDefaultColumns)
{
    // The resource has the type and ID of the hierarchy window, so opening that window while this
    // file is open builds it from the text without an outline.
    const std::string path = MakeFile("hierarchy.rsr", {{kGWTypeWindow, kVLPartHierarchyWindowID, WindowWithoutOutline()}});
    OpenEditor();
    {
        // Declared before the file, so it is destroyed after it: locals go in reverse order. The
        // file is open just for the opening of the window.
        RestoreResourceChainTop chain;
        auto file = QRResourceTest::Open(path, false);
        OpenHierarchy();
    }
    TVLPartHierarchyPart& outline = Outline();
    // The window is the outline's grandparent; the part between them is the content.
    EXPECT_EQ(outline.GetParent() ? outline.GetParent()->GetParent() : nullptr, fHierarchyWindow.Get())
        << "in the window's content";
    TQRPoint size;
    outline.GetSize(size);
    EXPECT_EQ(size.x, kVLDefaultHierarchySize.x);
    EXPECT_EQ(size.y, 8 * kRow) << "as high as its rows";
    ASSERT_EQ(outline.GetColumns().GetCount(), 3u);
    EXPECT_EQ(outline.GetColumns()[0], 25);
    EXPECT_EQ(outline.GetColumns()[1], 180);
    EXPECT_EQ(outline.GetColumns()[2], 240);
    EXPECT_EQ(Rows().size(), 8u);
}

// ---- The record --------------------------------------------------------------------------------

TEST_F(VLPartHierarchyTest, TheRecordsColumnsAreCheckedAndTooFewLeaveTheDefaultOnes)
{
    // Puts the fields of one case into an otherwise fixed record, so the cases differ in their
    // column and line fields alone.
    auto record = [](const std::string& fields) {
        return GWTest::Lines("PCls {\n ClsN \"TVLPartHierarchyPart\"\n PExt ''''\n RClN \"TVLPartHierarchyPart\"\n "
                             "PHry { PSzT 300,20 " +
                             fields + " }\n}\n");
    };
    // Three columns or more are taken as given. With fewer, or with no count, the part has 0, 150,
    // 170 and says that none were given; the values that were read, such as the 7, are dropped.
    // DrwL is independent of this: it is kept when the columns are not, and lines are drawn when
    // it is absent.
    const struct {
        const char* fields;
        bool given;
        std::vector<int32> columns;
        bool lines;
    } cases[] = {
        {"NClm 3 CSrt 25,150,300 DrwL 1", true, {25, 150, 300}, true},
        {"NClm 4 CSrt 25,150,300,320 DrwL 0", true, {25, 150, 300, 320}, false},
        {"NClm 0 CSrt 7 DrwL 1", false, {0, 150, 170}, true},
        {"NClm 1 CSrt 30 DrwL 1", false, {0, 150, 170}, true},
        {"NClm 2 CSrt 30,40", false, {0, 150, 170}, true},
        {"CSrt 25 DrwL 0", false, {0, 150, 170}, false},
        {"DrwL 1", false, {0, 150, 170}, true},
    };
    OpenEditor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        GWTest::TTree read = GWTest::ReadPartText(record(c.fields));
        auto* outline = dynamic_cast<TVLPartHierarchyPart*>(read.Get());
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->AreColumnsGiven(), c.given);
        EXPECT_EQ(outline->DrawsLines(), c.lines);
        std::vector<int32> columns;
        for (uint32 i = 0; i < outline->GetColumns().GetCount(); ++i)
            columns.push_back(outline->GetColumns()[i]);
        EXPECT_EQ(columns, c.columns);
        // Drawn with the editor's tree: every column read stays inside what was read.
        outline->SetRoot(fEditor->GetRoot());
        TQRPortPtr port;
        fLayer->CopyPlatformPort(port);
        ASSERT_TRUE(port);
        outline->Draw(*port.Get(), {0, 0, 400, 400});
        // The root is the editor's and was lent for the drawing. It is taken away before the
        // outline is written and goes out of scope.
        outline->SetRoot(nullptr);
        // Written and read again, the same.
        const std::string written = GWTest::WrittenPart(*outline);
        // Compares the text of two writings, so a field lost or altered on the way through the
        // reader would show.
        EXPECT_EQ(GWTest::WrittenPart(*GWTest::ReadPartText(written).Get()), written);
    }
    // Unlike too few columns, these fail the whole read: a negative count, or a count larger than
    // the number of values that follow. 'NClm 3' with two values is such a case, and the largest
    // int32 has no values at all.
    for (const char* bad : {"NClm -1 CSrt 5", "NClm 100000 CSrt 1,2", "NClm 3 CSrt 25,150 DrwL 1", "NClm 2147483647"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(GWTest::ReadFailure(record(bad)), kQRErrIO);
    }
}

// ---- The look ----------------------------------------------------------------------------------

TEST_F(VLPartHierarchyTest, TheWindowShowsRowsTrianglesColumnsAndTheSelectedRow)
{
    OpenEditor();
    TVLPartHierarchyWindow& window = OpenHierarchy();
    TVLPartHierarchyPart& outline = Outline();
    // Set up before drawing, so that one picture shows an open node, a collapsed one, a selected
    // row and rows after it.
    outline.ToggleCollapsed(&Part('grp2'));
    fEditor->SelectPart(&Part('btn1'), false);
    fLayer->Invalidate();
    fLayer->DrawPending();
    WriteShot("part-hierarchy-window");

    // Takes a point in the outline's coordinates and changes its own copy to screen ones, as the
    // back end is asked for screen pixels.
    auto pixel = [&](TQRPoint local) {
        outline.LocalToScreenPoint(local);
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(local, rgb));
        return rgb;
    };
    // True at the first pixel that passes the test; right and bottom are excluded. The exact
    // pixels of a text depend on the font, so the checks ask for some ink in an area, not for a
    // shape.
    auto anyInk = [&](const TQRRect& rect, auto test) {
        for (int32 y = rect.top; y < rect.bottom; ++y)
            for (int32 x = rect.left; x < rect.right; ++x)
                if (test(pixel({x, y})))
                    return true;
        return false;
    };
    // Looks at red and green alone, so the selection blue 0x0000FF counts as dark as well as black
    // does.
    const auto dark = [](uint32 rgb) { return ((rgb >> 16) & 0xFF) < 0x80 && ((rgb >> 8) & 0xFF) < 0x80; };
    // The selected row's name on the selection blue, white text in it.
    const int32 btnRow = RowOf('btn1');
    // 'btn1' is at depth 2, hence two indents. One pixel in and three down is still the
    // selection's background; the text is looked for from 4 to 16 below the row's top, as pixels
    // with every channel at 0xE0 or more, which the blue is not.
    const TQRPoint nameStart = {kVLHierarchyNameX + 2 * kVLHierarchyIndent, btnRow * kRow};
    EXPECT_EQ(pixel({nameStart.x + 1, nameStart.y + 3}), 0x0000FFu) << "selection colour";
    EXPECT_TRUE(anyInk({nameStart.x, nameStart.y + 4, nameStart.x + 60, nameStart.y + 16},
                       [](uint32 rgb) { return (rgb & 0xE0E0E0) == 0xE0E0E0; }))
        << "the name's white text";
    // Expanded and collapsed triangles on the rows' ground, and no triangle on a leaf.
    const uint32 ground = pixel({2, 2});
    const auto drawn = [ground](uint32 rgb) { return rgb != ground; };
    EXPECT_TRUE(anyInk(outline.TriangleRect(RowOf('grp1')), drawn)) << "expanded";
    EXPECT_TRUE(anyInk(outline.TriangleRect(RowOf('grp2')), drawn)) << "collapsed";
    const int32 leafRow = RowOf('leaf');
    EXPECT_FALSE(
        anyInk({kVLHierarchyDisclosureX, leafRow * kRow + 2, kVLHierarchyNameX - 1, leafRow * kRow + 18}, drawn));
    // The rows after the selected one are written in the normal ink again.
    EXPECT_TRUE(anyInk({kVLHierarchyNameX + kVLHierarchyIndent, leafRow * kRow + 3, kVLHierarchyNameX + 60,
                        leafRow * kRow + 17},
                       dark))
        << "a later row's name";
    // Column lines left of the id and text columns, over the rows and below them.
    for (int32 column : {180, 240})
        for (int32 y : {5, leafRow * kRow + 10})
            EXPECT_TRUE(dark(pixel({column - 2, y}))) << column << " at " << y;
    // The id column shows the id's characters.
    EXPECT_TRUE(anyInk({182, btnRow * kRow + 3, 236, btnRow * kRow + 17}, dark)) << "id text";
    EXPECT_TRUE(window.IsShownFlag());

    // The window's bottom edge is on the screen: its white rows' ground above it, not below.
    TQRRect frame, screen;
    window.GetFrameRect(frame);
    fLayer->GetUsableRect(screen);
    fLayer->LocalToScreenRect(screen);
    EXPECT_LE(frame.bottom, screen.bottom);
    // The seven shown rows take 140 of the window's 500, so the bottom edge has empty ground above
    // it and no text can disturb the probe. Two pixels on either side keep clear of the edge
    // itself.
    const int32 x = frame.left + frame.Width() / 2;
    uint32 inside = 0, below = 0;
    EXPECT_TRUE(fBackEnd->ProbePixel({x, frame.bottom - 2}, inside));
    EXPECT_TRUE(fBackEnd->ProbePixel({x, frame.bottom + 2}, below));
    EXPECT_EQ(inside, 0xFFFFFFu) << "the rows' ground at the bottom edge";
    EXPECT_NE(below, inside) << "the screen below the edge";
}

// ---- A scripted session ------------------------------------------------------------------------

TEST_F(VLPartHierarchyTest, ASessionDragsRowsOntoContainersInTheRowsAndInTheEditorClicksARowUndoesRedoesAndSaves)
{
    using VLPartTreeTest::ChangedParts;
    using VLPartTreeTest::PathOf;
    OpenEditorByDoubleClick("session.rsr", TreeText());
    OpenHierarchy();
    fLayer->DrawPending();
    TGWLeafPart& root = *fEditor->GetRoot();
    // Worked out before the first drag, because the paths are read from the tree as it stands: the
    // lines with a minus need the old places of the two parts.
    const std::vector<std::string> moved = {"+ " + PathOf(Part('box1'), root) + "/btn1",
                                            "+ " + PathOf(Part('box1'), root) + "/sta1",
                                            "- " + PathOf(Part('sta1'), root),
                                            "- " + PathOf(Part('btn1'), root)};
    // Both lists get an entry after each reorder, so index n holds the state after n of them and
    // index 0 the start. The undo and redo loops rely on this.
    std::vector<std::string> trees = {Tree()};
    std::vector<TRows> rows = {Rows()};

    // 'btn1' dragged in the rows onto the lower half of the empty container 'box1'.
    Drag(RowPoint('btn1', kRow / 2), RowPoint('box1', 15));
    EXPECT_EQ(Part('btn1').GetParent(), &Part('box1')) << "reordered into the container";
    EXPECT_EQ(Rows()[size_t(RowOf('btn1'))].second, 2) << "the row follows under box1";
    trees.push_back(Tree());
    rows.push_back(Rows());

    // 'sta1' dragged from its row into the editor, onto 'box1' there: the same reorder.
    TQRPoint inEditor = {60, 100};
    // The point is inside 'box1', which is 80 wide and 140 high, and is converted because the drag
    // is given in screen coordinates.
    Part('box1').LocalToScreenPoint(inEditor);
    Drag(RowPoint('sta1', kRow / 2), inEditor);
    EXPECT_EQ(Part('sta1').GetParent(), &Part('box1')) << "the editor took the row";
    trees.push_back(Tree());
    rows.push_back(Rows());
    // The closing return keeps the search from matching a longer number that begins with the same
    // digits.
    const std::string staID = "PIDT " + std::to_string(int32('sta1')) + "\r";
    ASSERT_NE(trees[2].find(staID), std::string::npos);
    EXPECT_EQ(trees[2].find(staID), trees[2].rfind(staID)) << "moved, not copied";

    // A row click selects in the editor.
    const TQRPoint leaf = RowPoint('leaf', kRow / 2);
    TQRScript click;
    click.Click(leaf.x, leaf.y).Settle();
    PlayHere(click);
    EXPECT_EQ(SelectedInEditor(), std::vector<TQRFourCC>{'leaf'});

    // Each reorder is undone and redone, and the rows follow.
    for (size_t step = trees.size() - 1; step > 0; --step) {
        EXPECT_TRUE(fEditor->DispatchCommand(kGWCmdUndo));
        fApplication->RunQueue();
        EXPECT_TRUE(Tree() == trees[step - 1]) << "undo " << step;
        EXPECT_EQ(Rows(), rows[step - 1]);
    }
    // Leaves the tree with both reorders done again, which is the state that is saved below.
    for (size_t step = 1; step < trees.size(); ++step) {
        EXPECT_TRUE(fEditor->DispatchCommand(kGWCmdRedo));
        fApplication->RunQueue();
        EXPECT_TRUE(Tree() == trees[step]) << "redo " << step;
        EXPECT_EQ(Rows(), rows[step]);
    }

    // Saved as the user's Save does it; the tree read back differs by the two moves alone.
    const std::vector<TRaw> saved = SaveAndReadBack(*fDocument, fPath);
    ASSERT_EQ(saved.size(), 1u);
    std::vector<std::string> expected = moved;
    // Sorted to match the list it is compared with, since the entries above are written in the
    // order that reads best.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ChangedParts(TreeText(), saved[0].data), expected);
}

} // namespace
