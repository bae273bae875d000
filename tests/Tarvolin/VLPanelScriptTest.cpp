// The panels of the input controls driven as a user does, through the part editor window beside a
// visual editor: for each class (edit text, hierarchical list, image control, scroll bar, scroll
// part, linear and circular slider) every property typed or clicked in its panel (the column rows,
// the seven image rows and the update-members list among them), applied, checked in the part,
// undone and redone.
#include "VLPartEditorWindowFixture.h"

#include "editors/VLPartTreeSupport.h"

#include "GWCircularSliderPart.h"
#include "GWEditTextPart.h"
#include "GWHierarchicalListPart.h"
#include "GWImageControlPart.h"
#include "GWLinearSliderPart.h"
#include "GWPartSupport.h"
#include "GWScrollPart.h"
#include "GWScrollbarPart.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace VLPanelTest;
using TStep = TPanelDriver::TStep;

// Joins the ids with commas, each as the signed decimal number it holds, so that the result can be
// compared with the digits typed into a number field. An empty list gives the empty text.
std::string IDs(const TQRArray<TQRFourCC>& ids)
{
    std::string text;
    for (uint32 i = 0; i < ids.GetCount(); ++i)
        text += (i > 0 ? "," : "") + std::to_string(int32(ids[i]));
    return text;
}

// One of each class in a windoid; the list has five columns.
std::string ControlsTree()
{
    GWTest::TTree tree = VLPartTreeTest::BuildTree(
        {"TGWWindoidPart",
         'wind',
         {30, 40, 430, 400},
         {{kGWEditTextPartClassName, 'edit', {10, 10, 90, 30}},
          {kGWHierarchicalListPartClassName, 'hier', {10, 40, 200, 140}},
          {kGWImageControlPartClassName, 'imgc', {210, 40, 240, 70}},
          {kGWScrollbarPartClassName, 'bar ', {10, 150, 200, 166}},
          {kGWScrollPartClassName, 'scrl', {210, 150, 300, 250}},
          {kGWLinearSliderPartClassName, 'lsld', {10, 260, 200, 290}},
          {kGWCircularSliderPartClassName, 'csld', {210, 260, 260, 350}}}});
    IGWPart* list = tree->FindPartByID('hier');
    // The five starts go in before the tree is written, so they are part of the stream the editor
    // opens; the column test counts on 0, 40, 80, 120 and 160.
    TQRArray<int32> starts;
    starts.SetGrowth(8);
    for (int32 start : {0, 40, 80, 120, 160})
        starts.Append(start);
    static_cast<TGWHierarchicalListPart*>(list->GetLeafPart())->SetColumns(starts);
    static_cast<TGWEditTextPart*>(tree->FindPartByID('edit')->GetLeafPart())->SetStringValue(TQRHeapString("Hello"));
    return GWTest::WrittenPart(*tree.Get());
}

class VLPanelScriptTest : public TPartEditorWindowFixture {
protected:
    // Reads the box at the moment of the call and expects the opposite state, so the panel of the
    // part has to be on show by then. The tests therefore build such rows inside the function
    // handed to `Run` instead of ahead of it.
    static TStep Flipped(const TControlPath& path) { return TPanelDriver::Flipped(path); }
    // A member typed into 'UItm' (a number: the field takes integers) and added; the part's
    // member ids then.
    static TStep MemberAdded(const char* typed, const char* ids, TGWPartSupport& (*linked)(TGWLeafPart&))
    {
        // The input only fills the field and presses the add button; Apply is left to the check
        // that plays the row. The ids are read from the part through `linked`, not from the panel,
        // so a member that is merely listed there does not pass.
        return {std::string("member ") + typed + " added",
                [typed](TPanelDriver& driver) {
                    driver.Type({'UItm'}, typed);
                    driver.Click({'AddI'});
                },
                ids, [linked](TGWLeafPart& part) { return IDs(linked(part).GetMemberIDs()); }};
    }

    void SetUp() override
    {
        TPartEditorWindowFixture::SetUp();
        OpenEditor(kGWTypeWindow, ControlsTree());
    }
};

using D = TPanelDriver;

TEST_F(VLPanelScriptTest, EditText)
{
    // Starts from the plain typed row, which keeps `expected` at 42 and the reading of 'ETtl', and
    // swaps in an input that clicks 'IntT' first. The label is replaced along with it, as it names
    // the row in a failure.
    TStep kindAndValue = D::Typed({'ETtl'}, "42");
    kindAndValue.what = "IntT clicked and 42 typed";
    kindAndValue.input = [](TPanelDriver& driver) {
        driver.Click({'IntT'});
        driver.Type({'ETtl'}, "42");
    };
    Run('edit', [&] {
        // The two limits come back with two decimals, hence the third argument where the text
        // typed and the text read differ: -2.5 is read as -2.50. `Clicked` with true fixes the
        // expected state of 'JstR' instead of deriving it from what shows now.
        return std::vector<TStep>{D::Typed({'ETtl'}, "Bye"), D::Typed({'MaxL'}, "12"), Flipped({'Rang'}),
                                  D::Typed({'MinV'}, "-2.5", "-2.50"), D::Typed({'MaxV'}, "40.5", "40.50"),
                                  Flipped({'Mult'}), Flipped({'FilP'}), D::Clicked({'JstR'}, true), kindAndValue};
    });
}

TEST_F(VLPanelScriptTest, HierarchicalListWithItsColumnRows)
{
    // Reads the starts from the part itself: typing 2 over five columns keeps the first two, so
    // 0,40,80,120,160 becomes 0,40.
    TStep count = {"NumC typed 2", [](TPanelDriver& driver) { driver.Type({'NumC'}, "2"); }, "0,40",
                   [](TGWLeafPart& part) {
                       const TQRArray<int32>& starts = static_cast<TGWHierarchicalListPart&>(part).GetColumns();
                       std::string text;
                       for (uint32 i = 0; i < starts.GetCount(); ++i)
                           text += (i > 0 ? "," : "") + std::to_string(starts[i]);
                       return text;
                   }};
    // The copies take over the reader of `count` and change only label, input and expectation. Row
    // ids run from 1000, so 1002 is the third row, and the id has to lead the path because 'CSta'
    // occurs in more than one row.
    TStep start = count;
    start.what = "the first row's start typed";
    start.input = [](TPanelDriver& driver) { driver.Type({TQRFourCC(1000), 'CSta'}, "5"); };
    start.expected = "5,40,80,120,160";
    TStep third = start;
    third.what = "the third row's start typed";
    third.input = [](TPanelDriver& driver) { driver.Type({TQRFourCC(1002), 'CSta'}, "90"); };
    third.expected = "0,40,90,120,160";
    // The field takes a number, so the four characters are typed as the integer they make,
    // 1685217639 with the first character in the highest byte.
    const std::string drag = std::to_string(int32('drag'));
    Run('hier', [&] { return std::vector<TStep>{start, third, count, Flipped({'DrwL'}), D::Typed({'DrgF'}, drag)}; });
}

TEST_F(VLPanelScriptTest, ImageControlWithItsSevenImageRows)
{
    Run('imgc', [] {
        std::vector<TStep> steps = {Flipped({'Stik'}), Flipped({'Tggl'})};
        // Counts up row by row, from 300 for 'UPrs' to 306 for 'Disa', so no two rows are given
        // the same image number.
        int32 image = 300;
        for (TQRFourCC row : {'UPrs', 'UPMO', 'UPHi', 'Prsd', 'PRMO', 'PRHi', 'Disa'}) {
            steps.push_back(D::Typed({row, 'ImID'}, std::to_string(image++)));
            steps.push_back(D::Typed({row, 'ImgH'}, "3"));
        }
        steps.push_back(D::Typed({'Disa', 'ImgT'}, "25", "25.00"));
        return steps;
    });
}

TEST_F(VLPanelScriptTest, ScrollbarWithItsMembers)
{
    Run('bar ', [] {
        return std::vector<TStep>{D::Typed({'CurV'}, "60"), D::Typed({'MinV'}, "-20"), D::Typed({'MaxV'}, "300"),
                                  D::Typed({'PgeD'}, "33"), D::Typed({'ArwD'}, "7"), Flipped({'FixT'}),
                                  MemberAdded("1986622839", "1986622839", [](TGWLeafPart& part) -> TGWPartSupport& {
                                      return static_cast<TGWScrollbarPart&>(part).GetLinkedParts();
                                  })};
    });
}

TEST_F(VLPanelScriptTest, ScrollPartWithItsMembers)
{
    Run('scrl', [] {
        return std::vector<TStep>{Flipped({TQRFourCC(3)}), Flipped({TQRFourCC(4)}), Flipped({TQRFourCC(5)}),
                                  D::Typed({TQRFourCC(6)}, "4"), D::Typed({TQRFourCC(7)}, "9"),
                                  MemberAdded("1986622839", "1986622839", [](TGWLeafPart& part) -> TGWPartSupport& {
                                      return static_cast<TGWScrollPart&>(part).GetLinkedParts();
                                  })};
    });
}

// The slider group's rows, the same for both sliders.
std::vector<TStep> SliderSteps()
{
    // Each row is undone after its check, so the minimum of -10 and the maximum of 200 are never
    // in force together, and 'RDP3' does not stay chosen for the rows behind it.
    return {D::Typed({'SlTi'}, "Volume"), D::Typed({'SMin'}, "-10", "-10.00"), D::Typed({'SMax'}, "200", "200.00"),
            D::Typed({'SVa1'}, "30", "30.00"), D::Clicked({'RTh2'}, true), D::Typed({'ST1I'}, "10012"),
            D::Typed({'SSpV'}, "5", "5.00"), D::Clicked({'RDO2'}, true), D::Clicked({'RDP3'}, true),
            D::Typed({'NBDC'}, "2")};
}

TEST_F(VLPanelScriptTest, LinearSlider)
{
    Run('lsld', [] {
        std::vector<TStep> steps = SliderSteps();
        for (TStep step : {D::Typed({'SR1I'}, "10013"), D::Clicked({'RDS2'}, true), Flipped({'CstR'}),
                           D::Typed({'MnDp'}, "10", "10.00"), D::Typed({'MxDp'}, "90", "90.00")})
            steps.push_back(step);
        return steps;
    });
    // The split is open once the slider has the side-by-side layout.
    TPanelDriver driver = Driver();
    // Applied outside `Run`, so the layout stays; the 'RDP3' row above had already been undone
    // when its `Run` ended.
    driver.Click({'RDP3'});
    driver.Apply();
    Run('lsld', [] { return std::vector<TStep>{D::Clicked({'UTVR'}, true)}; });
}

TEST_F(VLPanelScriptTest, CircularSlider)
{
    Run('csld', SliderSteps);
}

// A member or drag flavour typed as a small number cannot be kept in the part's stream (it is
// written as four characters): the apply is refused with an alert and the part stays as it was.
TEST_F(VLPanelScriptTest, AMemberOrDragFlavourThePartCannotKeepIsRefused)
{
    struct TCase {
        TQRFourCC part;
        std::function<void(TPanelDriver&)> input;
    };
    const TCase cases[] = {
        {'bar ', [](TPanelDriver& driver) {
             driver.Type({'UItm'}, "5");
             driver.Click({'AddI'});
         }},
        {'hier', [](TPanelDriver& driver) { driver.Type({'DrgF'}, "12"); }},
    };
    for (const TCase& c : cases) {
        Select(c.part);
        const std::string before = GWTest::WrittenPart(Part(c.part));
        const size_t alerts = fAlerts.alerts.size();
        // Remembered by address, not by number, so a new command would show even if it were of the
        // same kind as the last.
        TGWCommand* last = fEditor->GetUndoCommand();
        TPanelDriver driver = Driver();
        c.input(driver);
        driver.Apply();
        EXPECT_EQ(fAlerts.alerts.size(), alerts + 1);
        EXPECT_EQ(fEditor->GetUndoCommand(), last) << "no command";
        EXPECT_EQ(GWTest::WrittenPart(Part(c.part)), before);
        // Clears the refused entry from the panel before the loop selects the next part.
        driver.Revert();
    }
}

} // namespace
