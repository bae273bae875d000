// The scroll bar and scroll part panels: their groups, each control applied, undone and redone,
// the order in which the bar takes its value and range, the inverted direction boxes, and the
// notified parts edited through the update-members list.
#include "VLPropertyPanelSupport.h"

#include "gwf/GWAlertRecorder.h"

#include "GWListPart.h"
#include "GWScrollPart.h"
#include "GWScrollbarPart.h"
#include "VLScrollPEP.h"
#include "VLUpdateMembersInterface.h"

namespace VLPropertyPanelTest {
namespace {

class ScrollPanels : public TPropertyPanelTest {
public:
    // The member typed into 'UItm' and added.
    void AddMember(int32 id)
    {
        SetInt(kVLPartMemberItem, id);
        ControlOf(kVLPartAddMember).NotifyActivated();
    }
};

TGWScrollbarPart& Bar(TGWLeafPart& part)
{
    return static_cast<TGWScrollbarPart&>(part);
}

TGWScrollPart& Scroll(TGWLeafPart& part)
{
    return static_cast<TGWScrollPart&>(part);
}

std::string MembersOf(TGWPartSupport& linked)
{
    std::string text;
    const TQRArray<TQRFourCC>& ids = linked.GetMemberIDs();
    for (uint32 i = 0; i < ids.GetCount(); ++i) {
        if (i > 0)
            text += ',';
        text += Str(ids[i]);
    }
    return text;
}

std::string BarState(TGWLeafPart& part)
{
    TGWScrollbarPart& bar = Bar(part);
    return Str(bar.GetCurrentValue()) + " in " + Str(bar.GetMinimum()) + "-" + Str(bar.GetMaximum());
}

std::string ScrollState(TGWLeafPart& part)
{
    TQRPoint increment;
    bool fixedAcross = false, fixedDown = false;
    Scroll(part).GetScrollSettings(increment, fixedAcross, fixedDown);
    return Str(increment.x) + "x" + Str(increment.y) + (fixedAcross ? " fixed across" : "") +
           (fixedDown ? " fixed down" : "") + (Scroll(part).GetEraseUnused() ? " erases" : "");
}

TEST_F(ScrollPanels, BuildWithTheirGroupsInOrderAndMakeTheirCommands)
{
    struct TCase {
        const char* className;
        std::vector<std::string> groups;
        int32 command;
    };
    const TCase cases[] = {
        {kGWScrollbarPartClassName, {"Leaf Part", "Scrollbar"}, kVLCmdScrollbarProperties},
        {kGWScrollPartClassName, {"Leaf Part", "Image", "Node", "Scroll Part"}, kVLCmdScrollProperties},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_EQ(GroupTitles(Panel(c.className)), c.groups);
        TTree part = BuildTree({c.className, 'scrl', {0, 0, 100, 100}});
        fPanel->LoadFromPart(*part.Get());
        std::unique_ptr<TVLPropertyCommand> command = MakeCommand(*part.Get());
        ASSERT_TRUE(command);
        EXPECT_EQ(command->number, c.command);
        // The panel refuses a part of another class.
        TTree other = BuildTree({kGWNodePartClassName, 'node'});
        try {
            fPanel->LoadFromPart(*other.Get());
            ADD_FAILURE() << "no failure";
        } catch (const TQRException& e) {
            EXPECT_EQ(e.GetCode(), kQRErrInternal);
        }
    }
}

TEST_F(ScrollPanels, EachScrollbarPropertyAppliesUndoesAndRedoes)
{
    Panel(kGWScrollbarPartClassName);
    TTree part = BuildTree({kGWScrollbarPartClassName, 'bar ', {0, 0, 100, 16}});
    Bar(*part.Get()).SetCurrentValue(40);
    auto setInt = [](TQRFourCC control, int32 value) {
        return [control, value](TPropertyPanelTest& t) { t.SetInt(control, value); };
    };
    const std::vector<TPropertyCase> cases = {
        {"CurV", setInt('CurV', 60), BarState, "60 in 0-100"},
        {"MinV", setInt('MinV', -20), BarState, "40 in -20-100"},
        {"MaxV", setInt('MaxV', 300), BarState, "40 in 0-300"},
        // The value follows a range that leaves it out; undo gives back value and range.
        {"MinV above the value raises it", setInt('MinV', 70), BarState, "70 in 70-100"},
        {"MaxV below the value lowers it", setInt('MaxV', 10), BarState, "10 in 0-10"},
        // The value is set under the new range, not cut by the old one.
        {"CurV 150 with MaxV 200",
         [](TPropertyPanelTest& t) {
             t.SetInt('CurV', 150);
             t.SetInt('MaxV', 200);
         },
         BarState, "150 in 0-200"},
        {"PgeD", setInt('PgeD', 33), [](TGWLeafPart& p) { return Str(Bar(p).GetPageDelta()); }, "33"},
        {"ArwD", setInt('ArwD', 7), [](TGWLeafPart& p) { return Str(Bar(p).GetArrowDelta()); }, "7"},
        {"FixT", [](TPropertyPanelTest& t) { t.SetBool('FixT', true); },
         [](TGWLeafPart& p) { return std::string(Bar(p).IsFixed() ? "fixed" : "free"); }, "fixed"},
        {"UMBN", [](TPropertyPanelTest& t) { static_cast<ScrollPanels&>(t).AddMember('view'); },
         [](TGWLeafPart& p) { return MembersOf(Bar(p).GetLinkedParts()); }, Str('view')},
    };
    ExpectRoundTrips(*this, *part.Get(), cases);
    EXPECT_EQ(BarState(*part.Get()), "40 in 0-100");
}

TEST_F(ScrollPanels, EachScrollPartPropertyAppliesUndoesAndRedoes)
{
    Panel(kGWScrollPartClassName);
    TTree part = BuildTree({kGWScrollPartClassName, 'scrl', {0, 0, 100, 200}});
    Scroll(*part.Get()).SetScrollSettings({4, 8}, false, false);
    ASSERT_EQ(ScrollState(*part.Get()), "4x8 erases");
    auto setInt = [](TQRFourCC control, int32 value) {
        return [control, value](TPropertyPanelTest& t) { t.SetInt(control, value); };
    };
    auto setBool = [](TQRFourCC control, bool value) {
        return [control, value](TPropertyPanelTest& t) { t.SetBool(control, value); };
    };
    const std::vector<TPropertyCase> cases = {
        // Boxes 3 and 4 say whether the part scrolls: the inverse of its fixed flags.
        {"3 off", setBool(3, false), ScrollState, "4x8 fixed across erases"},
        {"4 off", setBool(4, false), ScrollState, "4x8 fixed down erases"},
        {"5 off", setBool(5, false), ScrollState, "4x8"},
        {"6", setInt(6, 12), ScrollState, "12x8 erases"},
        {"7", setInt(7, 30), ScrollState, "4x30 erases"},
        // A step of 0 is taken as 1.
        {"6 and 7 at 0",
         [](TPropertyPanelTest& t) {
             t.SetInt(6, 0);
             t.SetInt(7, 0);
         },
         ScrollState, "1x1 erases"},
        {"UMBN",
         [](TPropertyPanelTest& t) {
             static_cast<ScrollPanels&>(t).AddMember('itm5');
             static_cast<ScrollPanels&>(t).AddMember('itm7');
         },
         [](TGWLeafPart& p) { return MembersOf(Scroll(p).GetLinkedParts()); }, Str('itm5') + "," + Str('itm7')},
    };
    ExpectRoundTrips(*this, *part.Get(), cases);

    // A member the part's stream cannot hold (a small number, not four characters) is refused
    // with an alert, and nothing is applied.
    TGWAlertRecorder alerts;
    const std::string before = WrittenPart(*part.Get());
    fPanel->LoadFromPart(*part.Get());
    SetInt(6, 21);
    AddMember(5);
    EXPECT_FALSE(Apply(*part.Get()));
    EXPECT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(WrittenPart(*part.Get()), before);

    // The boxes show the part as it is.
    Scroll(*part.Get()).SetScrollSettings({2, 3}, true, false);
    fPanel->LoadFromPart(*part.Get());
    EXPECT_FALSE(BoolOf(3));
    EXPECT_TRUE(BoolOf(4));
    EXPECT_EQ(IntOf(6), 2);
    EXPECT_EQ(IntOf(7), 3);
}

TEST_F(ScrollPanels, TheNotifiedPartsAreLoadedIntoTheListAndRemovedThroughIt)
{
    Panel(kGWScrollbarPartClassName);
    TTree part = BuildTree({kGWScrollbarPartClassName, 'bar ', {0, 0, 100, 16}});
    TQRArray<TQRFourCC> ids;
    ids.SetGrowth(4);
    ids.Append(TQRFourCC('list'));
    ids.Append(TQRFourCC('itm9'));
    ASSERT_TRUE(Bar(*part.Get()).GetLinkedParts().Assign(ids));
    fPanel->LoadFromPart(*part.Get());
    auto& members = static_cast<TVLUpdateMembersInterface&>(ControlOf(kVLPartUpdateMembers));
    ASSERT_EQ(members.GetMembers().GetCount(), 2u);
    // The first row chosen and removed, then applied: only 'itm9' is left; undo brings both back.
    static_cast<TGWListPart&>(ControlOf(kVLPartMemberList)).SetRowSelected(0, true, true);
    ControlOf(kVLPartRemoveMember).NotifyActivated();
    ASSERT_TRUE(Apply(*part.Get()));
    EXPECT_EQ(MembersOf(Bar(*part.Get()).GetLinkedParts()), Str('itm9'));
    Undo();
    EXPECT_EQ(MembersOf(Bar(*part.Get()).GetLinkedParts()), Str('list') + "," + Str('itm9'));
    // Loading again shows the part's list, not the rows left from before.
    fPanel->LoadFromPart(*part.Get());
    EXPECT_EQ(members.GetMembers().GetCount(), 2u);
    EXPECT_EQ(static_cast<TGWListPart&>(ControlOf(kVLPartMemberList)).GetRowCount(), 2);
}

} // namespace
} // namespace VLPropertyPanelTest
