// The image control panel: its group and its seven state rows in reading order, each row put
// into the state of its own title, transparency in percent, the flags applied, undone and
// redone, and the row class outside the panel.
#include "VLPropertyPanelSupport.h"

#include "GWImageControlPart.h"
#include "GWStaticTextPart.h"
#include "VLImageControlPEP.h"
#include "VLImageInfoNode.h"

namespace VLPropertyPanelTest {
namespace {

// Unchecked cast: the part must have been built from kGWImageControlPartClassName.
TGWImageControlPart& Control(TGWLeafPart& part)
{
    return static_cast<TGWImageControlPart&>(part);
}

// The state images' ids, by state index.
std::string StateIDs(TGWLeafPart& part)
{
    // The order is that of the state index, not that of the panel's rows, which differ for states
    // 1, 2 and 3.
    std::string text;
    for (int32 state = 0; state < kVLStateImageCount; ++state) {
        if (state > 0)
            text += ',';
        text += Str(Control(part).GetStateImageID(state));
    }
    return text;
}

class ImageControlPanel : public TPropertyPanelTest {
protected:
    void SetUp() override
    {
        TPropertyPanelTest::SetUp();
        Panel(kGWImageControlPartClassName);
        fPart = BuildTree({kGWImageControlPartClassName, 'ictl', {0, 0, 50, 50}});
        // Ids no file holds stay pending, each state its own.
        for (int32 state = 0; state < kVLStateImageCount; ++state)
            Control(*fPart.Get()).SetStateImageID(state, int16(31000 + state));
        // The flags start as the opposite of what the tests set later, sticky off and toggles on,
        // so that setting each one is a real change that undo can be seen to take back.
        Control(*fPart.Get()).SetSticky(false);
        Control(*fPart.Get()).SetToggles(true);
    }
    void TearDown() override
    {
        // Released before the base class is torn down; as a member it would otherwise outlive that
        // step.
        fPart = TTree();
        TPropertyPanelTest::TearDown();
    }

public:
    // The index is the row's place in the panel, not a state: row 3 belongs to state 1. The row
    // table turns the place into the id of the control.
    TGWLeafPart& Row(int32 index) { return ControlOf(kVLStateImageRows[index].id); }
    TGWLeafPart& RowControl(int32 index, TQRFourCC id)
    {
        // The search starts at the row because every row holds a control with the same id, 'ImID'
        // for example, and only the row tells them apart.
        IGWPart* found = Row(index).FindPartByID(id);
        EXPECT_TRUE(found) << index << " " << id;
        return *found->GetLeafPart();
    }

    TTree fPart;
};

TEST_F(ImageControlPanel, ShowsSevenRowsInReadingOrderUnderEachOther)
{
    // The titles and rows are checked before any part is loaded, as they come with the panel
    // itself.
    EXPECT_EQ(GroupTitles(*fPanel.Get()), (std::vector<std::string>{"Leaf Part", "Image Control"}));
    auto& list = static_cast<TGWNodePart&>(ControlOf('ImgL'));
    ASSERT_EQ(list.GetChildCount(), uint32(kVLStateImageCount));
    // Holds the bottom edge of the previous row once there is one; -1 means that there is none
    // yet, so the first row's y is not compared.
    int32 top = -1;
    for (int32 i = 0; i < kVLStateImageCount; ++i) {
        SCOPED_TRACE(kVLStateImageRows[i].title);
        // The cast succeeds only for the panel's own row class. A plain node, which the same row
        // resource gives outside the panel, would come out as null.
        auto* row = dynamic_cast<TVLImageInfoNode*>(list.GetChildAt(uint32(i)));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetID(), kVLStateImageRows[i].id);
        IGWPart* title = row->FindPartByID('Stat');
        ASSERT_TRUE(title);
        EXPECT_STREQ(static_cast<TGWStaticTextPart*>(title->GetLeafPart())->GetText().Buffer(),
                     kVLStateImageRows[i].title);
        TQRPoint position, size;
        row->GetPosition(position);
        row->GetSize(size);
        EXPECT_EQ(position.x, 0);
        if (top >= 0) {
            EXPECT_EQ(position.y, top) << "directly under the row before";
        }
        top = position.y + size.y;
    }
    fPanel->LoadFromPart(*fPart.Get());
    std::unique_ptr<TVLPropertyCommand> command = MakeCommand(*fPart.Get());
    ASSERT_TRUE(command);
    EXPECT_EQ(command->number, kVLCmdImageControlProperties);
}

TEST_F(ImageControlPanel, EachRowShowsAndSetsTheStateOfItsTitleAndUndoRestoresAllSeven)
{
    fPanel->LoadFromPart(*fPart.Get());
    // The rows, in panel order, show states 0, 2, 3, 1, 4, 5, 6.
    const int32 states[kVLStateImageCount] = {0, 2, 3, 1, 4, 5, 6};
    for (int32 i = 0; i < kVLStateImageCount; ++i) {
        // The literal list is a second source for the table's order, so a table changed by mistake
        // is caught here. Row 3 has state 1 and must therefore show id 31001.
        EXPECT_EQ(kVLStateImageRows[i].state, states[i]);
        EXPECT_EQ(VLPanel::IntOf(&RowControl(i, 'ImID')), 31000 + states[i]) << kVLStateImageRows[i].title;
    }
    const std::string before = StateIDs(*fPart.Get());
    // Each row given the id 32000 + its row index: state s takes it from the row titled for s.
    for (int32 i = 0; i < kVLStateImageCount; ++i)
        VLPanel::ShowInt(&RowControl(i, 'ImID'), 32000 + i);
    // Both flags are changed together with the seven ids, so one apply carries all nine changes
    // and one undo has to take them all back.
    SetBool('Stik', true);
    SetBool('Tggl', false);
    ASSERT_TRUE(Apply(*fPart.Get()));
    // Listed by state: state 1 takes 32003 from row 3, state 2 takes 32001 from row 1 and state 3
    // takes 32002 from row 2. The other states have the same number as their row. If rows were
    // matched to states by position, the ids would simply count up.
    const std::string applied = "32000,32003,32001,32002,32004,32005,32006";
    EXPECT_EQ(StateIDs(*fPart.Get()), applied);
    EXPECT_TRUE(Control(*fPart.Get()).IsSticky());
    EXPECT_FALSE(Control(*fPart.Get()).Toggles());
    Undo();
    EXPECT_EQ(StateIDs(*fPart.Get()), before);
    EXPECT_FALSE(Control(*fPart.Get()).IsSticky());
    EXPECT_TRUE(Control(*fPart.Get()).Toggles());
    Redo();
    EXPECT_EQ(StateIDs(*fPart.Get()), applied);
}

TEST_F(ImageControlPanel, EachRowPropertyAndFlagAppliesUndoesAndRedoes)
{
    // State 6 is also row 6, so the fraction 0.5 stored there must appear in that row as 50.
    Control(*fPart.Get()).SetStateTransparency(6, 0.5f);
    fPanel->LoadFromPart(*fPart.Get());
    EXPECT_EQ(VLPanel::RealOf(&RowControl(6, 'ImgT')), 50.0f) << "percent";
    // Takes a state index and gives back a reader for that state. The return type is written out
    // because plain deduction would drop the reference and copy the image.
    auto image = [](int32 s) {
        return [s](TGWLeafPart& p) -> TQRImageRef& { return Control(p).GetStateImage(s); };
    };
    // Builds an edit for one control of one row. Row, id and setter are captured by value, since
    // the edit is stored in the case list and runs after this call has returned.
    auto rowSet = [](int32 row, TQRFourCC id, auto set) {
        return [row, id, set](TPropertyPanelTest& t) { set(&static_cast<ImageControlPanel&>(t).RowControl(row, id)); };
    };
    // Row edits are read back through the state and not the row: row 3 from state 1, row 2 from
    // state 3, row 6 from state 6. The transparency reader adds 0.5 before cutting to a whole
    // number, so a stored value a hair under 0.25 still reads as 25.
    const std::vector<TPropertyCase> cases = {
        {"Stik", [](TPropertyPanelTest& t) { t.SetBool('Stik', true); },
         [](TGWLeafPart& p) { return Str(Control(p).IsSticky()); }, "1"},
        {"Tggl", [](TPropertyPanelTest& t) { t.SetBool('Tggl', false); },
         [](TGWLeafPart& p) { return Str(Control(p).Toggles()); }, "0"},
        // Typed 25 in percent is stored as 0.25.
        {"ImgT of Pressed", rowSet(3, 'ImgT', [](TGWLeafPart* c) { VLPanel::ShowReal(c, 25.0f); }),
         [image](TGWLeafPart& p) { return Str(int64_t(image(1)(p).GetTransparency() * 100 + 0.5f)); }, "25"},
        {"ImgC of Unpressed Hilite", rowSet(2, 'ImgC', [](TGWLeafPart* c) { VLPanel::ShowInt(c, 4); }),
         [image](TGWLeafPart& p) { return Str(image(3)(p).GetTransferKind()); }, "4"},
        {"ImgH of Disabled", rowSet(6, 'ImgH', [](TGWLeafPart* c) { VLPanel::ShowInt(c, 31500); }),
         [image](TGWLeafPart& p) { return Str(image(6)(p).GetHitImageID()); }, "31500"},
    };
    ExpectRoundTrips(*this, *fPart.Get(), cases);
}

TEST_F(ImageControlPanel, TheRowClassIsAPlainNodeOutsideThePanel)
{
    TQRArray<TGWPartRegistrar*> registrars;
    registrars.SetGrowth(4);
    TGWPartRegistry::FindAll(TQRString63(kVLImageInfoNodeClassName), registrars);
    // As no panel is loading a row, the first registrar refuses and the second one takes the class
    // name; the part loaded below is therefore a plain node.
    ASSERT_EQ(registrars.GetCount(), 2u);
    EXPECT_FALSE(registrars[0]->IsCreatable());
    EXPECT_TRUE(registrars[1]->IsCreatable());
    TQRCountedPtr<TGWLeafPart> row;
    TGWPartRegistry::LoadPart(kGWTypeNode, kVLImageInfoRowID, &row, false);
    ASSERT_TRUE(row);
    EXPECT_STREQ(row->GetClassName(), kGWNodePartClassName);
    row->Detach();
    TQRCountedPtr<TVLImageInfoNode> bare;
    // Created directly and not from the row resource, so it has none of the controls ReadImage
    // takes its values from, and the call has to throw.
    TVLImageInfoNode::Create(bare);
    TQRImageRef image;
    try {
        bare->ReadImage(image);
        ADD_FAILURE() << "no failure";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrInternal);
    }
    bare->Detach();
}

} // namespace
} // namespace VLPropertyPanelTest
