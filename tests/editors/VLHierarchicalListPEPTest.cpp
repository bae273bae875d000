// The hierarchical list panel: its group, the column rows it builds and rebuilds, the count typed
// into 'NumC' (with the counts it refuses), each property applied, undone and redone, and the
// row class outside the panel.
#include "VLPropertyPanelSupport.h"

#include "GWHierarchicalListPart.h"
#include "GWStaticTextPart.h"
#include "VLHierarchicalListPEP.h"

namespace VLPropertyPanelTest {
namespace {

// The cast is unchecked, so the part has to come from a tree built with
// kGWHierarchicalListPartClassName.
TGWHierarchicalListPart& List(TGWLeafPart& part)
{
    return static_cast<TGWHierarchicalListPart&>(part);
}

// Joins the column starts with commas, so starts 0 and 40 give "0,40" and a list without columns
// gives an empty string. Its signature is that of a property reader, which lets the round trip
// cases pass it by name.
std::string Columns(TGWLeafPart& part)
{
    std::string text;
    const TQRArray<int32>& starts = List(part).GetColumns();
    for (uint32 i = 0; i < starts.GetCount(); ++i) {
        if (i > 0)
            text += ',';
        text += Str(starts[i]);
    }
    return text;
}

class HierarchicalListPanel : public TPropertyPanelTest {
protected:
    // The base class is set up first, then the panel, then the part it will load. The five columns
    // stand 40 apart, so an added, lost or moved start shows in the joined text.
    void SetUp() override
    {
        TPropertyPanelTest::SetUp();
        Panel(kGWHierarchicalListPartClassName);
        fPart = BuildTree({kGWHierarchicalListPartClassName, 'hier', {0, 0, 90, 60}});
        SetColumns({0, 40, 80, 120, 160});
    }
    void TearDown() override
    {
        // The tree is released here because a member of this class would otherwise live on until
        // after the base class has been torn down.
        fPart = TTree();
        TPropertyPanelTest::TearDown();
    }

public:
    void SetColumns(const std::vector<int32>& starts)
    {
        TQRArray<int32> array;
        array.SetGrowth(8);
        for (int32 start : starts)
            array.Append(start);
        List(*fPart.Get()).SetColumns(array);
    }
    // The count as the user commits it.
    void TypeCount(int32 count)
    {
        // The value has to be in the control before the notification goes out, since the tests
        // expect the rows to follow the new count at once, before any apply.
        SetInt('NumC', count);
        ControlOf('NumC').NotifyActivated();
    }
    // Looked up afresh on each call, so a caller sees the children as they are after a rebuild and
    // holds no pointer to rows that are gone.
    TGWNodePart& Rows() { return static_cast<TGWNodePart&>(ControlOf('CSts')); }
    // Each row: its id, its label, its start and its top.
    std::vector<std::string> RowTexts()
    {
        std::vector<std::string> texts;
        for (uint32 i = 0; i < Rows().GetChildCount(); ++i) {
            // A child of another class becomes the text "not a row", so a wrong class shows up in
            // the comparison of the lists instead of being used as a row.
            auto* row = dynamic_cast<TVLColumnInfoNode*>(Rows().GetChildAt(i));
            if (!row) {
                texts.emplace_back("not a row");
                continue;
            }
            IGWPart* label = row->FindPartByID('ColN');
            TQRPoint position;
            row->GetPosition(position);
            // The second of five rows starting at 40 reads "1001 1 40 @24": id 1001, label 1,
            // start 40, top 24.
            texts.push_back(Str(row->GetID()) + " " +
                            static_cast<TGWStaticTextPart*>(label->GetLeafPart())->GetText().Buffer() + " " +
                            Str(row->GetStart()) + " @" + Str(position.y));
        }
        return texts;
    }
    void SetStart(int32 index, int32 start)
    {
        // The index must be below the current row count. Only the row changes here; the part gets
        // the new start with the next apply.
        static_cast<TVLColumnInfoNode*>(Rows().GetChildAt(uint32(index)))->SetStart(start);
    }

    TTree fPart;
};

TEST_F(HierarchicalListPanel, BuildsOneRowPerColumnAndExactlyThatManyAfterEveryLoad)
{
    EXPECT_EQ(GroupTitles(*fPanel.Get()), (std::vector<std::string>{"Leaf Part", "Hierarchical List"}));
    fPanel->LoadFromPart(*fPart.Get());
    EXPECT_EQ(IntOf('NumC'), 5);
    // Ids count up from 1000 and labels from 0, and each row is 24 below the one before, so row 4
    // stands at 4 * 24 = 96.
    const std::vector<std::string> five = {"1000 0 0 @0",    "1001 1 40 @24",  "1002 2 80 @48",
                                           "1003 3 120 @72", "1004 4 160 @96"};
    EXPECT_EQ(RowTexts(), five);
    // An apply is followed by a load: the rows are not doubled, and edits in them count.
    SetStart(1, 44);
    ASSERT_TRUE(Apply(*fPart.Get()));
    fPanel->LoadFromPart(*fPart.Get());
    // Five and not ten: a load replaces the rows of the earlier load. The edit that follows is
    // made in a row of the second load, and the joined starts must then hold both edits, 44 from
    // the first apply and 88 from the second.
    EXPECT_EQ(Rows().GetChildCount(), 5u);
    SetStart(2, 88);
    ASSERT_TRUE(Apply(*fPart.Get()));
    EXPECT_EQ(Columns(*fPart.Get()), "0,44,88,120,160");
    std::unique_ptr<TVLPropertyCommand> command = MakeCommand(*fPart.Get());
    ASSERT_TRUE(command);
    EXPECT_EQ(command->number, kVLCmdHierarchicalListProperties);
}

TEST_F(HierarchicalListPanel, ATypedCountAddsOrRemovesRowsAtOnceWithinItsBounds)
{
    // The rows field is the row count in the panel after typing, and applied is what the part
    // holds after the apply. Applied stays empty for the typed counts 0 and 64, which have checks
    // of their own in the loop.
    struct TCase {
        const char* what;
        std::vector<int32> columns;
        int32 typed;
        size_t rows;
        std::string applied;
    };
    const std::vector<TCase> cases = {
        {"3 of 5 removes the last two", {0, 40, 80, 120, 160}, 3, 3, "0,40,80"},
        {"7 of 5 adds two at 0", {0, 40, 80, 120, 160}, 7, 7, "0,40,80,120,160,0,0"},
        // 0 keeps the rows but applies no columns (the list then keeps its one default column).
        {"0 keeps the rows", {0, 40}, 0, 2, ""},
        {"a negative count changes nothing", {0, 40, 80}, -2, 3, "0,40,80"},
        {"a count above 64 changes nothing", {0, 40}, 100000, 2, "0,40"},
        {"64 is the most", {10}, 64, 64, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The same panel and part serve all the cases, so each one first sets its own columns and
        // loads them, which replaces the rows the previous case left.
        SetColumns(c.columns);
        fPanel->LoadFromPart(*fPart.Get());
        TypeCount(c.typed);
        // Checked before the apply, because the typed count has to act on the rows by itself.
        EXPECT_EQ(Rows().GetChildCount(), c.rows);
        ASSERT_TRUE(Apply(*fPart.Get()));
        if (c.typed == 0) {
            // What the list makes of an empty array is read from a second, untouched list, so the
            // expectation does not spell out the default column.
            TTree plain = BuildTree({kGWHierarchicalListPartClassName, 'hier'});
            List(*plain.Get()).SetColumns(TQRArray<int32>());
            EXPECT_EQ(Columns(*fPart.Get()), Columns(*plain.Get()));
        } else if (c.typed == 64) {
            // One column grown to 64 is checked by count only, as its joined text would be long
            // and say little more.
            EXPECT_EQ(List(*fPart.Get()).GetColumns().GetCount(), 64u);
        } else {
            EXPECT_EQ(Columns(*fPart.Get()), c.applied);
        }
        Undo();
    }

    // A list without columns given 2: rows 1000 and 1001 from the top.
    TTree empty = BuildTree({kGWHierarchicalListPartClassName, 'none'});
    fPanel->LoadFromPart(*empty.Get());
    TypeCount(0);
    TypeCount(2);
    // The rows of the default column are replaced by the count asked for.
    EXPECT_EQ(RowTexts().size(), 2u);
    // Six characters cover the id and the label, as in "1000 0"; the start and the top are left
    // out of the comparison.
    EXPECT_EQ(RowTexts()[0].substr(0, 6), "1000 0");
    EXPECT_EQ(RowTexts()[1].substr(0, 6), "1001 1");
}

TEST_F(HierarchicalListPanel, EachPropertyAppliesUndoesAndRedoes)
{
    // Each case holds a name, an edit made in the panel, a reader for the part and the text
    // expected after the edit. The edits receive the base fixture and cast it down to reach
    // SetStart and TypeCount, which is valid because the test passes itself in.
    const std::vector<TPropertyCase> cases = {
        {"a start", [](TPropertyPanelTest& t) { static_cast<HierarchicalListPanel&>(t).SetStart(0, 5); }, Columns,
         "5,40,80,120,160"},
        {"NumC", [](TPropertyPanelTest& t) { static_cast<HierarchicalListPanel&>(t).TypeCount(2); }, Columns,
         "0,40"},
        {"DrwL", [](TPropertyPanelTest& t) { t.SetBool('DrwL', true); },
         [](TGWLeafPart& p) { return Str(List(p).IsDrawingLines()); }, "1"},
        {"DrgF", [](TPropertyPanelTest& t) { t.SetInt('DrgF', 'drag'); },
         [](TGWLeafPart& p) { return Str(List(p).GetDragFlavor()); }, Str('drag')},
    };
    // The cases share one part. "NumC" expects "0,40" and not "5,40", so the start typed by the
    // first case must be gone again before the second one begins.
    ExpectRoundTrips(*this, *fPart.Get(), cases);
}

TEST_F(HierarchicalListPanel, TheRowClassIsAPlainNodeOutsideThePanel)
{
    TQRArray<TGWPartRegistrar*> registrars;
    registrars.SetGrowth(4);
    TGWPartRegistry::FindAll(TQRString63(kVLColumnInfoNodeClassName), registrars);
    // Two registrars share the class name. The first refuses while no panel is loading, which
    // leaves the second to answer for the row, and that is why the load below gives a plain node.
    ASSERT_EQ(registrars.GetCount(), 2u);
    EXPECT_FALSE(registrars[0]->IsCreatable()) << "the row itself, only while the panel loads it";
    EXPECT_TRUE(registrars[1]->IsCreatable());
    TQRCountedPtr<TGWLeafPart> row;
    TGWPartRegistry::LoadPart(kGWTypeNode, kVLColumnRowID, &row, false);
    ASSERT_TRUE(row);
    EXPECT_STREQ(row->GetClassName(), kGWNodePartClassName);
    row->Detach();
    // A row without its start field fails when its start is used.
    TQRCountedPtr<TVLColumnInfoNode> bare;
    TVLColumnInfoNode::Create(bare);
    try {
        bare->GetStart();
        // Reached only when GetStart returns normally, so a missing exception fails the test
        // instead of passing unnoticed.
        ADD_FAILURE() << "no failure";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrInternal);
    }
    bare->Detach();
}

} // namespace
} // namespace VLPropertyPanelTest
