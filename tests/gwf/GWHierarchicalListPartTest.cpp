// The hierarchical list without a mouse: building the tree (ids in pre-order, the selection and
// the height kept), column layout, the hit zones, selection by clicks with their modifiers, the
// double click, icons of a list without a window, drop targets and drops with and without
// 'SlfD', the drag item, keys, and the 'CLst' record with its bounded column list.
#include "GWHierarchicalListTestSupport.h"
#include "GWPartDragItem.h"
#include "GWPartStreamSupport.h"

#include "support/QRFuzzSeed.h"

#include <gtest/gtest.h>

using namespace GWTest;

namespace {

constexpr int32 kRowHeight = kGWHierarchicalRowHeight;

// Drives the list by direct calls, with points in its own coordinates. The shared tree has ten
// nodes in pre-order: Root 0, Alpha 1, Alpha one 2, Alpha two 3, Deep 4, Beta 5, Beta one 6, Beta
// two 7, Gamma 8, Delta 9. Beta starts collapsed, which leaves eight rows, and Delta is expandable
// but empty. Ids are positions, so they shift whenever a node is added, removed or moved, and the
// expected numbers below follow those shifts.
class GWHierarchicalListPartTest : public TTreeWindowTest {
protected:
    int32 Height(TGWHierarchicalListPart& list)
    {
        TQRPoint size;
        list.GetSize(size);
        return size.y;
    }
    int32 Click(TGWHierarchicalListPart& list, const TQRPoint& point, uint32 modifiers = 0)
    {
        return list.TakeClick(point, modifiers);
    }
    // Packs the two modifier flags and the click count into the one number that TakeClick expects;
    // a count of 2 makes a double click.
    static uint32 Keys(bool shift, bool control, int16 clicks = 1)
    {
        uint8 bytes[8] = {};
        bytes[kQRModifierShift] = shift;
        bytes[kQRModifierControl] = control;
        return GWPackModifiers(bytes, clicks);
    }
    // The record the list offers for a drag of its own flavour at the local point, or none.
    TQRCountedPtr<TGWHierarchicalListDropTarget> TargetAt(TGWHierarchicalListPart& list, const TQRPoint& point,
                                                          IGWDragItem& item)
    {
        // The flavour starts as the wildcard, and a list that offers a target has to replace it
        // with its own, which the check below confirms.
        TGWDragValues values{nullptr, &item, kGWAnyFlavor};
        TQRCountedPtr<TGWPartRef> out;
        list.CheckDropTarget(point, &values, out);
        if (out) {
            EXPECT_EQ(values.flavor, list.GetDragFlavor());
        }
        // The cast gives null both for no record and for a record of another kind, so callers need
        // to test for null alone.
        return TQRCountedPtr<TGWHierarchicalListDropTarget>(dynamic_cast<TGWHierarchicalListDropTarget*>(out.Get()));
    }
    TQRCountedPtr<TGWHierarchicalListDragItem> Item(TGWHierarchicalListPart& list, std::vector<int32> ids)
    {
        TQRArray<int32> array;
        array.SetGrowth(4);
        for (int32 id : ids)
            array.Append(id);
        TQRCountedPtr<TGWHierarchicalListDragItem> item;
        // The item gets the ids in the order given, and the list's flavour as it is now. A later
        // change of the list's flavour does not reach an item already made.
        item.Adopt(new TGWHierarchicalListDragItem(&list, array, list.GetDragFlavor()));
        return item;
    }
};

// Wraps a list record in the part's envelope, so that the tests need to spell out nothing but the
// fields they are about.
std::string Block(const std::string& record)
{
    return "PCls {\n ClsN \"TGWHierarchicalListPart\"\n PExt ''''\n RClN \"TGWHierarchicalListPart\"\n " + record + "}\n";
}

// The written text after the leaf's fields, which end with the format version.
std::string Tail(const std::string& written)
{
    const size_t at = written.find("PVrs");
    const size_t next = at == std::string::npos ? at : written.find('\n', at);
    // The check matters: npos + 1 wraps to 0, and substr would then return the whole text instead
    // of none.
    return next == std::string::npos ? std::string() : written.substr(next + 1);
}

std::vector<int32> Starts(const TGWHierarchicalListPart& list)
{
    std::vector<int32> starts;
    for (uint32 i = 0; i < list.GetColumns().GetCount(); ++i)
        starts.push_back(list.GetColumns()[i]);
    return starts;
}

} // namespace

TEST_F(GWHierarchicalListPartTest, BuildingTheTreeKeepsPreOrderIdsTheSelectionAndTheHeight)
{
    TGWHierarchicalListPart& list = MakeTree(*fHost.Get(), {10, 10, 310, 200});
    // Ids 6 and 7 are missing because their parent, Beta, is collapsed; a node without a row still
    // keeps its id.
    EXPECT_EQ(RowIDs(list), (std::vector<int32>{0, 1, 2, 3, 4, 5, 8, 9}));
    EXPECT_EQ(Height(list), 8 * kRowHeight);
    Select(list, {3, 8});

    // A new first child of Alpha: everything after it moves up by one id.
    EXPECT_EQ(list.InsertNode(1, 0, Texts({"First"})), 2);
    // The insertion at id 2 moves old 3 to 4 and old 8 to 9. The selection has to follow in both
    // places that hold it, the list's ids and the flag on the node.
    EXPECT_EQ(PreOrder(list)[2], "First");
    EXPECT_EQ(Selection(list), (std::vector<int32>{4, 9}));
    EXPECT_TRUE(list.GetNode(4)->selected);
    EXPECT_EQ(Height(list), 9 * kRowHeight);
    // Under the collapsed Beta the rows stay.
    EXPECT_EQ(list.AppendNode(6, Texts({"Beta three"})), 9);
    // Beta is 6 by now, with children 7 and 8, so the new child becomes 9. It has no row, hence
    // the same height, but Gamma still moves from 9 to 10 in the selection.
    EXPECT_EQ(Height(list), 9 * kRowHeight);
    EXPECT_EQ(Selection(list), (std::vector<int32>{4, 10}));

    struct TBad {
        int32 parent, index;
    };
    // Two parents that do not exist and two positions outside Alpha's children. Alpha has three by
    // now, so 3 would still append and 4 is the first index refused.
    for (const TBad& bad : {TBad{99, 0}, TBad{-1, 0}, TBad{1, 4}, TBad{1, -1}})
        EXPECT_EQ(list.InsertNode(bad.parent, bad.index, Texts({"x"})), -1) << bad.parent << "," << bad.index;
    EXPECT_EQ(list.AppendNode(42, Texts({"x"})), -1);
    // Ten nodes as built and two added; the refused calls left nothing behind.
    EXPECT_EQ(list.GetNodeCount(), 12);

    // Alpha goes with its subtree and the selected Alpha two with it.
    EXPECT_TRUE(list.RemoveNode(1));
    EXPECT_EQ(PreOrder(list),
              (std::vector<std::string>{"Root", "Beta", "Beta one", "Beta two", "Beta three", "Gamma", "Delta"}));
    // Alpha's subtree was five nodes, ids 1 to 5. The selected 4 went with it and Gamma moved from
    // 10 to 5.
    EXPECT_EQ(Selection(list), (std::vector<int32>{5}));
    EXPECT_EQ(Height(list), 4 * kRowHeight);
    // Seven nodes are left, ids 0 to 6, so 7 is the first id past the end.
    EXPECT_FALSE(list.RemoveNode(7));

    // Beta is 1 now. Opening it adds its three children to the four rows.
    EXPECT_TRUE(list.SetExpanded(1, true));
    EXPECT_EQ(RowIDs(list), (std::vector<int32>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Height(list), 7 * kRowHeight);
    EXPECT_FALSE(list.SetExpanded(99, true));
    EXPECT_FALSE(list.SetExpandable(-3, true));
    EXPECT_EQ(list.GetNode(99), nullptr);

    // Without its root the list is empty and takes no click.
    EXPECT_TRUE(list.RemoveNode(0));
    EXPECT_EQ(list.GetRoot(), nullptr);
    EXPECT_EQ(list.GetNodeCount(), 0);
    EXPECT_TRUE(Selection(list).empty());
    EXPECT_EQ(Height(list), 0);
    EXPECT_EQ(Click(list, {40, 9}), kGWClickNotTaken);
    // With no root there is no node 0 to append to; SetRoot has to come first, and its node gets
    // id 0 again.
    EXPECT_EQ(list.AppendNode(0, Texts({"x"})), -1);
    EXPECT_EQ(list.SetRoot(Texts({"Again"})), 0);
    EXPECT_EQ(Height(list), kRowHeight);
}

TEST_F(GWHierarchicalListPartTest, ColumnsStartAtTheirStartsAndEndWhereTheNextTextBegins)
{
    TGWHierarchicalListPart& list = MakeTree(*fHost.Get(), {10, 10, 310, 200});
    TQRArray<int32> starts;
    starts.SetGrowth(4);
    for (int32 start : {25, 150, 300})
        starts.Append(start);
    list.SetColumns(starts);
    list.AppendNode(8, Texts({"Four", "b", "c", "d"}));
    // Gamma has to be open, or its new child would have no row to measure. That child takes id 9
    // and stands in row 7, so its top is 7 * 18 = 126.
    list.SetExpanded(8, true);
    struct TCase {
        int32 id, column;
        TQRRect rect;
    };
    // Alpha two (depth 2) has three texts, Root two, Deep (depth 3) one; the node under Gamma
    // has four, one more than the list has starts.
    const TCase cases[] = {
        {0, 0, {25, 0, 150, 18}},     {0, 1, {150, 0, 300, 18}},    {3, 0, {45, 54, 150, 72}},
        {3, 1, {150, 54, 300, 72}},   {3, 2, {300, 54, 300, 72}},   {4, 0, {55, 72, 300, 90}},
        {9, 0, {45, 126, 150, 144}},  {9, 2, {300, 126, 300, 144}},
    };
    for (const TCase& c : cases) {
        const TGWHierarchicalListNode& node = *list.GetNode(c.id);
        TQRRect rect;
        // The first column moves right by 10 for each level of depth: 25 for Root, 45 at depth 2,
        // 55 at depth 3. A cell ends at the next start if the node has a text for it, otherwise at
        // the list's right edge, 300. The third start is 300 as well, so cells there are empty.
        list.GetColumnRect(node, c.column, list.RowOf(node), rect);
        EXPECT_EQ(rect, c.rect) << c.id << " column " << c.column;
    }
    // An empty array keeps one column; more than 64 starts are cut.
    list.SetColumns(TQRArray<int32>());
    EXPECT_EQ(Starts(list), std::vector<int32>{25});
    TQRArray<int32> many;
    many.SetGrowth(16);
    // Eighty starts are offered, more than the limit, and the count must stop at it.
    for (int32 i = 0; i < 80; ++i)
        many.Append(10 * i);
    list.SetColumns(many);
    EXPECT_EQ(list.GetColumns().GetCount(), uint32(kGWHierarchicalMaxColumns));
}

TEST_F(GWHierarchicalListPartTest, PointsFallInTheIconTheIndentATextOrTheRestOfTheRow)
{
    TGWHierarchicalListPart& list = DrawnTree();
    TQRArray<int32> starts;
    starts.SetGrowth(4);
    for (int32 start : {25, 150})
        starts.Append(start);
    list.SetColumns(starts);
    // Drawn again after the columns change, before the text widths are read from the node.
    DrawWindow();
    const TGWHierarchicalListNode& alphaOne = *list.GetNode(2);
    ASSERT_EQ(alphaOne.textWidths.size(), 1u);
    const int32 width = alphaOne.textWidths[0];
    // The width depends on the font, so the points below are computed from it; the asserts end the
    // test early if no usable width was measured.
    ASSERT_GT(width, 10);
    const TQRPoint alphaIcon = IconPoint(list, 1), deltaIcon = IconPoint(list, 9);
    struct TCase {
        const char* name;
        TQRPoint point;
        int32 id;
        int32 part;
        int32 number;
    };
    // For depth 2 the text begins after x 45 and ends before 45 + width, so 45 itself is still
    // indent. In the indent the number counts whole levels of 10 to the left of the text: x 20
    // gives (45 - 20) / 10 = 2. In a text it is the column. Row 2 answers from y 37 to 53, since
    // 36 and 54 lie between rows.
    const TCase cases[] = {
        {"the icon of a node with children", alphaIcon, 1, kGWNodeIcon, 0},
        {"the icon of an expandable node without children", deltaIcon, 9, kGWNodeIcon, 0},
        // Gamma has neither children nor the flag: its icon place is indent.
        {"where a leaf has no icon", {alphaIcon.x, 6 * kRowHeight + 9}, 8, kGWNodeIndent, 2},
        // At depth 2 the indent ends at 45.
        {"the indent's last pixel at depth 2", {45, 2 * kRowHeight + 9}, 2, kGWNodeIndent, 0},
        {"two levels left at depth 2", {20, 2 * kRowHeight + 9}, 2, kGWNodeIndent, 2},
        {"the text's first pixel", {46, 2 * kRowHeight + 9}, 2, kGWNodeText, 0},
        {"the text's last pixel", {45 + width - 1, 2 * kRowHeight + 9}, 2, kGWNodeText, 0},
        {"just past the text", {45 + width, 2 * kRowHeight + 9}, 2, kGWNodeElsewhere, 0},
        {"the second column's text", TextPoint(list, 0, 1), 0, kGWNodeText, 1},
        {"the row's first pixel", {60, 2 * kRowHeight + 1}, 2, kGWNodeText, 0},
        {"the row's last pixel", {60, 3 * kRowHeight - 1}, 2, kGWNodeText, 0},
    };
    for (const TCase& c : cases) {
        const TGWNodeHit hit = list.FindNodeAt(c.point);
        ASSERT_NE(hit.node, nullptr) << c.name;
        EXPECT_EQ(hit.node->id, c.id) << c.name;
        EXPECT_EQ(hit.part, c.part) << c.name;
        EXPECT_EQ(hit.number, c.number) << c.name;
    }
    // A y on a multiple of 18 lies between two rows; below the last row is no node.
    for (const TQRPoint& none : {TQRPoint{60, 0}, TQRPoint{60, 36}, TQRPoint{60, 8 * kRowHeight},
                                 TQRPoint{60, 8 * kRowHeight + 9}, TQRPoint{60, -5}}) {
        EXPECT_EQ(list.FindNodeAt(none).node, nullptr) << none.y;
        EXPECT_EQ(Click(list, none), kGWClickNotTaken) << none.y;
    }
    // Clicks on the indent and past the text are taken and select nothing.
    for (const TQRPoint& idle : {TQRPoint{45, 2 * kRowHeight + 9}, TQRPoint{45 + width + 2, 2 * kRowHeight + 9}}) {
        EXPECT_EQ(Click(list, idle), kGWClickTaken);
        EXPECT_TRUE(Selection(list).empty());
    }
    // Not one of the clicks above reached a text or an icon, so the host heard of no change.
    EXPECT_EQ(fHost->Count(kGWMsgActivated), 0);
}

TEST_F(GWHierarchicalListPartTest, ClicksOnTextsSelectAsTheirModifiersSay)
{
    TGWHierarchicalListPart& list = DrawnTree();
    struct TCase {
        const char* name;
        std::vector<int32> before;
        bool shift, control;
        int32 id;
        // Order counts here: the last id is the anchor from which a shift click spans.
        std::vector<int32> after;
        int32 activations;
    };
    // A shift click toggles what lies between the anchor and the clicked node and leaves the
    // anchor itself alone. With {2, 3} and a click on 1 the span is 1 and 2: 1 comes on, 2 goes
    // off, and the result is {1, 3}. Control wins over shift: from {1} a click on 4 adds 4 and not
    // the span. A plain click on a selected node changes nothing and sends nothing.
    const TCase cases[] = {
        {"plain on another node", {2, 5}, false, false, 3, {3}, 1},
        {"plain on a selected node", {2, 5}, false, false, 5, {2, 5}, 0},
        // Nodes 6 and 7 lie hidden under the collapsed Beta and are toggled too; the anchor
        // stays the last.
        {"shift from the anchor down", {3}, true, false, 8, {4, 5, 6, 7, 8, 3}, 1},
        {"shift toggles what it spans", {2, 3}, true, false, 1, {1, 3}, 1},
        {"shift on the anchor", {1, 3}, true, false, 3, {1}, 1},
        {"shift without an anchor", {}, true, false, 5, {5}, 1},
        {"control toggles on", {2}, false, true, 5, {2, 5}, 1},
        {"control toggles off", {2, 5}, false, true, 2, {5}, 1},
        {"control with shift toggles", {1}, true, true, 4, {1, 4}, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The selection is set first and the messages cleared after it, so that what Select itself
        // may send is not counted for the click.
        Select(list, c.before);
        ClearMessages();
        EXPECT_EQ(Click(list, TextPoint(list, c.id), Keys(c.shift, c.control)), kGWClickTaken);
        EXPECT_EQ(Selection(list), c.after);
        // The flag on the node and the list of ids hold the same fact twice and must agree for all
        // nodes, hidden ones included.
        for (int32 id = 0; id < list.GetNodeCount(); ++id)
            EXPECT_EQ(list.GetNode(id)->selected, std::find(c.after.begin(), c.after.end(), id) != c.after.end()) << id;
        EXPECT_EQ(fHost->Count(kGWMsgActivated), c.activations);
        EXPECT_EQ(fListener->Count(kGWMsgActivated), c.activations);
    }
    // The notes' case through the selection itself: from anchor 3 to the hidden 7.
    Select(list, {3});
    // Node 7 has no row while Beta is collapsed, so no click can reach it and SelectNode is called
    // directly. The cast is needed because GetNode returns a const node.
    EXPECT_TRUE(list.SelectNode(*const_cast<TGWHierarchicalListNode*>(list.GetNode(7)), true, false));
    EXPECT_EQ(Selection(list), (std::vector<int32>{4, 5, 6, 7, 3}));
}

TEST_F(GWHierarchicalListPartTest, ADoubleClickOnATextWithoutModifiersSendsMessageTwenty)
{
    TGWHierarchicalListPart& list = DrawnTree();
    struct TCase {
        bool shift, control;
        int32 doubleClicks;
    };
    for (const TCase& c : {TCase{false, false, 1}, TCase{true, false, 0}, TCase{false, true, 0}}) {
        Select(list, {});
        ClearMessages();
        Click(list, TextPoint(list, 5), Keys(c.shift, c.control, 2));
        ASSERT_EQ(fHost->Count(kGWMsgHierarchicalDoubleClick), c.doubleClicks) << c.shift << c.control;
        EXPECT_EQ(fListener->Count(kGWMsgHierarchicalDoubleClick), c.doubleClicks);
        if (c.doubleClicks) {
            // Looks at the last message, since selecting the node may have sent one before it. The
            // 5 is the id of the node clicked.
            EXPECT_EQ(fHost->messages.back(), (TTreeMessage{kGWMsgHierarchicalDoubleClick, 5, {}, 0, false}));
        }
    }
    // A double click on the icon or the indent sends nothing.
    ClearMessages();
    Click(list, {20, 2 * kRowHeight + 9}, Keys(false, false, 2));
    EXPECT_TRUE(fHost->messages.empty());
}

TEST_F(GWHierarchicalListPartTest, WithoutAWindowAnIconClickTogglesAndControlTogglesTheSubtree)
{
    TQRCountedPtr<TGWNodePart> loose;
    loose.Adopt(new TGWNodePart);
    loose->SetBounds({0, 0, 300, 400}, false, false);
    TGWHierarchicalListPart& list = MakeTree(*loose.Get(), {0, 0, 300, 10});
    // The case depends on there being no window: the click must then switch the node within
    // TakeClick itself, as the checks right after it expect.
    ASSERT_EQ(list.GetNativeWindowHandle(), nullptr);
    EXPECT_EQ(Click(list, IconPoint(list, 5)), kGWClickTaken);
    EXPECT_TRUE(list.GetNode(5)->expanded);
    // Beta's two children join the eight rows.
    EXPECT_EQ(Height(list), 10 * kRowHeight);
    // Control on the root's icon: the root and every node with children below it close; the
    // expandable Delta, which has none, keeps its state.
    list.SetExpanded(9, true);
    EXPECT_EQ(Click(list, IconPoint(list, 0), Keys(false, true)), kGWClickTaken);
    for (int32 id : {0, 1, 3, 5})
        EXPECT_FALSE(list.GetNode(id)->expanded) << id;
    EXPECT_TRUE(list.GetNode(9)->expanded);
    // All of the tree below Root is hidden, which leaves its one row.
    EXPECT_EQ(Height(list), kRowHeight);
    EXPECT_EQ(Click(list, IconPoint(list, 0), Keys(false, true)), kGWClickTaken);
    for (int32 id : {0, 1, 3, 5})
        EXPECT_TRUE(list.GetNode(id)->expanded) << id;
    // The second control click opens the same four nodes again, so all ten nodes have rows. Delta
    // is open too but has no child to add.
    EXPECT_EQ(Height(list), 10 * kRowHeight);
    EXPECT_TRUE(Selection(list).empty());
    loose->Detach();
}

TEST_F(GWHierarchicalListPartTest, DropTargetsFollowTheZoneUnderThePoint)
{
    TGWHierarchicalListPart& list = DrawnTree();
    TQRCountedPtr<TGWHierarchicalListDragItem> item = Item(list, {2});
    struct TCase {
        const char* name;
        TQRPoint point;
        int32 target;
        bool into;
        TQRRect highlight;
        int32 line;
    };
    // The line lies at 21 below the top of the row under the point: 7 * 18 + 21 = 147 for Delta.
    // It stays with that row even when the indent picks an ancestor: x 40 is one level left of 55,
    // so the target is Alpha two, while the line remains at Deep's 4 * 18 + 21 = 93. Root has no
    // parent row and is highlighted itself.
    const TCase cases[] = {
        // Into an expandable node's row; otherwise the parent's row.
        {"the text of an expandable node", TextPoint(list, 9), 9, true, {0, 126, 300, 144}, 147},
        {"the text of a leaf", TextPoint(list, 8), 8, false, {0, 0, 300, 18}, 129},
        {"the icon", IconPoint(list, 3), 3, false, {0, 18, 300, 36}, 75},
        {"past the text", {200, 3 * kRowHeight + 9}, 3, false, {0, 18, 300, 36}, 75},
        // One level up from Deep (depth 3, indent to 55) at x 40, and never past the root.
        {"the indent one level up", {40, 4 * kRowHeight + 9}, 3, false, {0, 18, 300, 36}, 93},
        {"the indent far left", {-200, 4 * kRowHeight + 9}, 0, false, {0, 0, 300, 18}, 93},
        {"the root's text", TextPoint(list, 0), 0, false, {0, 0, 300, 18}, 21},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TQRCountedPtr<TGWHierarchicalListDropTarget> target = TargetAt(list, c.point, *item.Get());
        ASSERT_TRUE(target);
        EXPECT_EQ(target->GetTargetID(), c.target);
        EXPECT_EQ(target->IsInto(), c.into);
        EXPECT_EQ(target->GetHighlightRect(), c.highlight);
        EXPECT_EQ(target->GetLineY(), c.line);
    }
    // Between rows and below them a record of no node.
    for (int32 y : {36, 8 * kRowHeight + 4}) {
        TQRCountedPtr<TGWHierarchicalListDropTarget> target = TargetAt(list, {60, y}, *item.Get());
        ASSERT_TRUE(target);
        EXPECT_EQ(target->GetTargetID(), -1);
    }
    // Records are equal by list, node and into flag.
    auto a = TargetAt(list, TextPoint(list, 8), *item.Get());
    auto b = TargetAt(list, {250, 6 * kRowHeight + 9}, *item.Get());
    auto c = TargetAt(list, TextPoint(list, 9), *item.Get());
    auto d = TargetAt(list, IconPoint(list, 9), *item.Get());
    // Both points lie in Gamma's row, one on the text and one past it, and mean the same drop.
    // Delta's text and icon name the same node too, but differ in the into flag, so those records
    // are unequal.
    EXPECT_TRUE(a->Equals(*b.Get()));
    EXPECT_FALSE(a->Equals(*c.Get()));
    EXPECT_FALSE(c->Equals(*d.Get()));
    // An item that does not offer the list's flavour gets none.
    list.SetDragFlags('Othr');
    // The item keeps the flavour it was made with, so the list finds nothing in it that it takes.
    EXPECT_FALSE(TargetAt(list, TextPoint(list, 8), *item.Get()));
}

TEST_F(GWHierarchicalListPartTest, DropsMoveTheDraggedNodesOnlyWithSelfDropAndNeverIntoThemselves)
{
    struct TCase {
        const char* name;
        bool selfDrop;
        std::vector<int32> dragged;
        int32 target;
        // True places the nodes as first children of the target, false places them right after it
        // as siblings.
        bool into;
        bool move;
        bool message;
        std::vector<std::string> order;
        std::vector<int32> selection;
        int32 rows;
    };
    const std::vector<std::string> asBuilt = {"Root", "Alpha", "Alpha one", "Alpha two", "Deep",
                                              "Beta", "Beta one",  "Beta two",  "Gamma", "Delta"};
    // Refused drops, a copy or a target inside the dragged nodes, keep the selection and send no
    // message. Once the message goes out the old selection is gone: it holds the moved nodes under
    // their new ids, or nothing if none moved. Several nodes land in the item's order and not in
    // tree order, so {8, 2} after Delta gives Delta, Gamma, Alpha one.
    const TCase cases[] = {
        {"without self drop only the message", false, {3}, 8, false, true, true, asBuilt, {}, 8},
        {"onto a dragged node's child", true, {1}, 2, false, true, false, asBuilt, {1}, 8},
        {"onto the dragged node itself", true, {5}, 5, true, true, false, asBuilt, {5}, 8},
        {"a copy drop", true, {8}, 9, true, false, false, asBuilt, {8}, 8},
        // Into the collapsed Delta: Gamma's row goes, and the height with it.
        {"into a collapsed node",
         true,
         {8},
         9,
         true,
         true,
         true,
         {"Root", "Alpha", "Alpha one", "Alpha two", "Deep", "Beta", "Beta one", "Beta two", "Delta", "Gamma"},
         {9},
         7},
        // Hidden nodes dropped in an open place add rows.
        {"hidden nodes after a visible one",
         true,
         {6, 7},
         8,
         false,
         true,
         true,
         {"Root", "Alpha", "Alpha one", "Alpha two", "Deep", "Beta", "Gamma", "Beta one", "Beta two", "Delta"},
         {7, 8},
         10},
        // Deep rides inside Alpha and is not placed again on its own.
        {"a node with its descendant",
         true,
         {1, 4},
         8,
         false,
         true,
         true,
         {"Root", "Beta", "Beta one", "Beta two", "Gamma", "Alpha", "Alpha one", "Alpha two", "Deep", "Delta"},
         {5},
         8},
        {"in the order of the ids",
         true,
         {8, 2},
         9,
         false,
         true,
         true,
         {"Root", "Alpha", "Alpha two", "Deep", "Beta", "Beta one", "Beta two", "Delta", "Gamma", "Alpha one"},
         {8, 9},
         8},
        {"first child of an open node",
         true,
         {9},
         1,
         true,
         true,
         true,
         {"Root", "Alpha", "Delta", "Alpha one", "Alpha two", "Deep", "Beta", "Beta one", "Beta two", "Gamma"},
         {2},
         8},
        // Nothing can stand beside the root.
        {"after the root", true, {8}, 0, false, true, true, asBuilt, {}, 8},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases change the tree, so the list of the previous case leaves the host and a new one is
        // built.
        if (fList)
            fList->RemoveFromParent();
        TGWHierarchicalListPart& list = DrawnTree();
        list.SetSelfDrop(c.selfDrop);
        Select(list, c.dragged);
        TQRCountedPtr<TGWHierarchicalListDragItem> item = Item(list, c.dragged);
        // The record is made by hand, without a highlight or a line, so the case depends on node
        // and flag alone and on no point.
        TGWHierarchicalListDropTarget record(&list, c.target, c.into, kQRZeroRect, -1);
        ClearMessages();
        // The answer is 0 for refused drops as well, so it does not tell whether anything moved.
        EXPECT_EQ(record.Drop(*item.Get(), list.GetDragFlavor(), c.move, {0, 0}), 0);
        EXPECT_EQ(PreOrder(list), c.order);
        EXPECT_EQ(Selection(list), c.selection);
        EXPECT_EQ(Height(list), c.rows * kRowHeight);
        // Message 21 reaches the listeners only.
        EXPECT_TRUE(fHost->messages.empty());
        if (c.message) {
            ASSERT_EQ(fListener->messages.size(), 1u);
            // The ids are those from before the move, exactly as dragged; a listener cannot look
            // them up in the changed tree.
            EXPECT_EQ(fListener->messages[0], (TTreeMessage{kGWMsgHierarchicalDrop, 0, c.dragged, c.target, c.into}));
        } else {
            EXPECT_TRUE(fListener->messages.empty());
        }
    }
    // A record of no node, as on an empty list, takes the drop and changes nothing.
    TGWHierarchicalListPart& list = *fList.Get();
    TQRCountedPtr<TGWHierarchicalListDragItem> item = Item(list, {2});
    TGWHierarchicalListDropTarget nowhere(&list, -1, false, kQRZeroRect, -1);
    ClearMessages();
    EXPECT_EQ(nowhere.Drop(*item.Get(), list.GetDragFlavor(), true, {0, 0}), 0);
    EXPECT_TRUE(fListener->messages.empty());
}

TEST_F(GWHierarchicalListPartTest, TheDragItemAnswersItsFlavourAndPassesTheOthersOn)
{
    TGWHierarchicalListPart& list = MakeTree(*fHost.Get(), {10, 10, 310, 200});
    TQRCountedPtr<TGWHierarchicalListDragItem> item = Item(list, {3, 1});
    void* data = nullptr;
    ASSERT_EQ(item->GetFlavorData(kGWTagHierarchicalList, true, &data), kGWFlavorFound);
    const auto& ids = *static_cast<TQRArray<int32>*>(data);
    // Asserted, because the next lines index the array. The order 3, 1 shows that the ids are not
    // sorted.
    ASSERT_EQ(ids.GetCount(), 2u);
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], 1);
    TQRCountedPtr<IGWPart> source;
    item->GetSource(source);
    EXPECT_EQ(source.Get(), static_cast<IGWPart*>(&list));
    TQRArray<TQRFourCC> flavors;
    item->GetFlavors(flavors);
    ASSERT_EQ(flavors.GetCount(), 1u);
    EXPECT_EQ(flavors[0], kGWTagHierarchicalList);
    EXPECT_EQ(item->GetFlavorData(kGWFlavorParts, true, &data), kGWFlavorNotFound);
    // A delegate answers the flavours the item has not.
    TQRCountedPtr<TGWPartDragItem> delegate;
    delegate.Adopt(new TGWPartDragItem({}, nullptr));
    item->SetDelegate(delegate.Get());
    // Cleared so that the pointer compared below must come from this call.
    data = nullptr;
    EXPECT_EQ(item->GetFlavorData(kGWFlavorParts, true, &data), kGWFlavorFound);
    EXPECT_EQ(data, &delegate->GetParts());
    // The item's own flavour still comes from the item when a delegate is set, and the pointer
    // leads to its own array, not to a copy; it is good as long as the item lives.
    EXPECT_EQ(item->GetFlavorData(kGWTagHierarchicalList, true, &data), kGWFlavorFound);
    EXPECT_EQ(data, &item->GetIDs());
    item->SetDelegate(nullptr);
}

TEST_F(GWHierarchicalListPartTest, TheListTakesNoKey)
{
    TGWHierarchicalListPart& list = MakeTree(*fHost.Get(), {10, 10, 310, 200});
    Select(list, {2});
    for (int16 key : {int16(30), int16(31), int16('a'), int16(13)}) {
        TKeyEvent event(key);
        // False leaves the key to whoever is asked next, and the selection must stay as it was.
        EXPECT_FALSE(list.HandleKeyDown(event)) << key;
    }
    EXPECT_EQ(Selection(list), std::vector<int32>{2});
}

TEST_F(GWHierarchicalListPartTest, EveryFieldIsWrittenAndReadsBack)
{
    TQRCountedPtr<TGWLeafPart> made;
    TGWPartRegistry::Create(TQRString255(kGWHierarchicalListPartClassName), 0, made, true);
    ASSERT_TRUE(made);
    // A list made by the registry with nothing set shows the defaults: one column at 25, no lines,
    // its own flavour and no self drop.
    EXPECT_EQ(Tail(WrittenPart(*made.Get())),
              Lines("  NClm 1\n  CSrt 25\n  DrwL 0\n  DrgF CLst\n  SlfD 0\n  }\n }\n"));
    made->Detach();

    const std::string text = Lines(Block("CLst { NClm 3 CSrt 25,150,300 DrwL 1 DrgF Node SlfD 1 }"));
    // The same record is also stored as a seed for the stream fuzzer, so a change to this text
    // changes that seed.
    EXPECT_TRUE(QRWriteFuzzSeed("PartStreamFuzz", "TGWHierarchicalListPart", text));
    TTree read = ReadPartText(text);
    ASSERT_TRUE(read);
    auto& list = static_cast<TGWHierarchicalListPart&>(*read.Get());
    EXPECT_EQ(Starts(list), (std::vector<int32>{25, 150, 300}));
    EXPECT_TRUE(list.IsDrawingLines());
    EXPECT_TRUE(list.IsSelfDrop());
    EXPECT_EQ(list.GetDragFlavor(), TQRFourCC('Node'));
    const std::string written = WrittenPart(list);
    EXPECT_EQ(Tail(written), Lines("  NClm 3\n  CSrt 25,150,300\n  DrwL 1\n  DrgF Node\n  SlfD 1\n  }\n }\n"));
    // Reads the written text and writes it once more. This compares the whole text, the leaf's
    // fields included, where Tail above looks at the list's part alone.
    EXPECT_EQ(WrittenPart(*ReadPartText(written).Get()), written);
}

TEST_F(GWHierarchicalListPartTest, TheColumnListIsBoundedAndTakesTheValuesThatStandThere)
{
    std::string seventy = "1";
    std::vector<int32> firstSixtyFour = {1};
    for (int32 i = 2; i <= 70; ++i) {
        seventy.push_back(',');
        seventy.append(std::to_string(i));
        // Seventy values go into the text, but the list is expected to keep the first 64, here 1
        // to 64.
        if (i <= kGWHierarchicalMaxColumns)
            firstSixtyFour.push_back(i);
    }
    struct TCase {
        const char* name;
        std::string record;
        std::vector<int32> starts;
    };
    const std::vector<int32> one25 = {25};
    // A count alone keeps the first start and adds zeros.
    std::vector<int32> sixtyFour(kGWHierarchicalMaxColumns, 0);
    sixtyFour[0] = 25;
    // The count matters only where no values stand: 100000 is cut to 64 and -5 raised to 1. With
    // values present their number decides, whether the count is larger, smaller or comes after
    // them, so NClm 3 with 25,150 gives two columns.
    const TCase cases[] = {
        {"a huge count alone", "NClm 100000", sixtyFour},
        {"a negative count alone", "NClm -5", one25},
        {"fewer values than the count", "NClm 3 CSrt 25,150", {25, 150}},
        {"more values than the count", "NClm 2 CSrt 10,20,30,40", {10, 20, 30, 40}},
        {"the count after the values", "CSrt 25,150,300 NClm 1", {25, 150, 300}},
        {"more values than any list holds", "CSrt " + seventy, firstSixtyFour},
        {"one value", "NClm 5 CSrt 40", {40}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // DrwL follows the columns in each record as a marker: it reads as 1 only if the reader
        // stopped at the right place in the list.
        TTree read = ReadPartText(Lines(Block("CLst { " + c.record + " DrwL 1 }")));
        ASSERT_TRUE(read);
        auto& list = static_cast<TGWHierarchicalListPart&>(*read.Get());
        EXPECT_EQ(Starts(list), c.starts);
        // What follows the list is read as it stands.
        EXPECT_TRUE(list.IsDrawingLines());
    }
    for (const char* bad : {"CSrt 25,x", "CSrt 25,", "CSrt ,25", "NClm x"}) {
        SCOPED_TRACE(bad);
        // A value that is no number, an empty place at either end of the list or a count that is
        // no number fails the whole read, rather than giving a shorter list.
        EXPECT_EQ(ReadFailure(Lines(Block(std::string("CLst { ") + bad + " }"))), kQRErrIO);
    }
}
