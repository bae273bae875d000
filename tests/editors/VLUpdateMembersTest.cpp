// The update-members list read from a part stream and shown on the layer window: what its
// buttons and its list do to the member ids and the rows, SetMembers, the parts it needs, and
// the rows it draws.
#include "VLUpdateMembersInterface.h"

#include "VLPartEditorClasses.h"

#include "GWEditTextPart.h"
#include "GWListPart.h"
#include "GWTextButtonPart.h"

#include "gwf/GWPartStreamSupport.h"
#include "gwf/GWWindoidPartsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace GWTest;

// Eight whole rows of 18 fit the 160 high list (8 * 18 = 144), so rows 0 to 2, the ones whose
// pixels are read, are in view without scrolling.
constexpr int32 kCell = 18;

// A test calls Show first: the helpers below reach the parts through fMembers, which stays null
// until then. TypeItem, Press and SelectRow act as a user would, while Members, Rows and Item read
// the result back.
class VLUpdateMembers : public TWindoidPartsTest {
protected:
    void SetUp() override
    {
        TWindoidPartsTest::SetUp();
        RegisterPartEditorClasses();
        MakeWindoid({40, 40, 300, 220}, {0xF0F0, 0xF0F0, 0xF0F0}, true);
    }
    void TearDown() override
    {
        // The counted reference is dropped before the base class takes its fixture down.
        fMembers = nullptr;
        TWindoidPartsTest::TearDown();
    }

    // The group as a panel resource holds it, read back from its stream so that it binds its
    // parts; the ones named in lacking get the id 0.
    TTree ReadGroup(std::vector<TQRFourCC> lacking = {})
    {
        TQRCountedPtr<TVLUpdateMembersInterface> group;
        TVLUpdateMembersInterface::Create(group);
        group->SetID(kVLPartUpdateMembers);
        group->SetBounds({0, 0, 240, 160}, false, false);
        // The list and the number field take their ids through this. A part given 0 is still in
        // the tree, but a search for its own id no longer finds it.
        auto idOf = [&](TQRFourCC id) {
            return std::find(lacking.begin(), lacking.end(), id) == lacking.end() ? id : TQRFourCC(0);
        };
        // The list fills its parent, as it does in a scroll part.
        TQRCountedPtr<TGWNodePart> box;
        TGWNodePart::Create(box);
        box->SetBounds({0, 0, 100, 160}, false, false);
        group->AddChild(box.Get());
        TQRCountedPtr<TGWListPart> list;
        TGWListPart::Create(list);
        list->SetID(idOf(kVLPartMemberList));
        list->SetBounds({0, 0, 100, 160}, false, false);
        list->SetCellHeight(kCell);
        box->AddChild(list.Get());
        TQRCountedPtr<TGWEditTextPart> item;
        TGWEditTextPart::Create(item);
        item->SetID(idOf(kVLPartMemberItem));
        item->SetBounds({110, 0, 200, 22}, false, false);
        // The info is read, changed in its kind alone and set again, so the other text settings
        // stay as created.
        TGWTextInfo info = item->GetInfo();
        info.kind = kGWTextKindInteger;
        item->SetTextInfo(info);
        group->AddChild(item.Get());
        int32 top = 30;
        for (TQRFourCC id : {kVLPartAddMember, kVLPartChangeMember, kVLPartRemoveMember}) {
            TQRCountedPtr<TGWTextButtonPart> button;
            TGWTextButtonPart::Create(button);
            button->SetID(id);
            button->SetBounds({110, top, 200, top + 22}, false, false);
            group->AddChild(button.Get());
            top += 30;
        }
        // The returned tree is a second one, read from this text. The group built above serves to
        // write it and is let go afterwards.
        const std::string text = WrittenPart(*group.Get());
        group->Detach();
        return ReadPartText(text);
    }
    // The group of the full set, on the windoid.
    void Show()
    {
        fTree = ReadGroup();
        // ASSERT needs a function returning void, and a failure ends Show, not the test that
        // called it.
        ASSERT_TRUE(fTree);
        // The cast gives null when the root read back is of another class, which the next check
        // catches.
        fMembers = dynamic_cast<TVLUpdateMembersInterface*>(fTree.Get());
        ASSERT_TRUE(fMembers);
        fWindoid->AddChild(fMembers.Get());
    }
public:
    // The id must belong to a part of the group whose leaf part is a T. A failed lookup is
    // reported with the id in hex.
    template <class T>
    T& Child(TQRFourCC id)
    {
        IGWPart* part = fMembers->FindPartByID(id);
        T* found = part ? dynamic_cast<T*>(part->GetLeafPart()) : nullptr;
        EXPECT_NE(found, nullptr) << std::hex << id;
        return *found;
    }
    // Typing alone activates nothing, so the members change with the Press that follows.
    void TypeItem(int32 value) { Child<TGWEditTextPart>(kVLPartMemberItem).SetIntValue(value); }
    void Press(TQRFourCC id) { Child<TGWLeafPart>(id).NotifyActivated(); }
    void SelectRow(int32 row) { Child<TGWListPart>(kVLPartMemberList).SetRowSelected(row, true, true); }
    // A copy, so that a result kept by a test does not follow later edits of the group's own
    // array.
    std::vector<int32> Members()
    {
        const TQRArray<int32>& members = fMembers->GetMembers();
        std::vector<int32> ids;
        for (uint32 i = 0; i < members.GetCount(); ++i)
            ids.push_back(members[i]);
        return ids;
    }
    int32 Rows() { return Child<TGWListPart>(kVLPartMemberList).GetRowCount(); }
    int32 Item() { return Child<TGWEditTextPart>(kVLPartMemberItem).GetIntValue(); }
    // The screen pixels of a row, as a string to compare.
    std::string RowPixels(int32 row)
    {
        auto& list = Child<TGWListPart>(kVLPartMemberList);
        TQRRect rect;
        list.GetRowRect(row, rect);
        // The comma after each value keeps 1,23 apart from 12,3, so equal strings mean equal
        // pixels in the same order.
        std::string pixels;
        for (int32 y = rect.top; y < rect.bottom; ++y)
            for (int32 x = rect.left; x < rect.right; ++x)
                pixels += std::to_string(ScreenPixel(Screen(list, {x, y}))) + ",";
        return pixels;
    }
    // Counts the dark pixels of a row: one whose lowest byte is below 0xB0 is ink, so 0x20 counts
    // and 0xF0 does not.
    int32 RowInk(int32 row)
    {
        auto& list = Child<TGWListPart>(kVLPartMemberList);
        TQRRect rect;
        list.GetRowRect(row, rect);
        int32 ink = 0;
        for (int32 y = rect.top; y < rect.bottom; ++y)
            for (int32 x = rect.left; x < rect.right; ++x)
                ink += (ScreenPixel(Screen(list, {x, y})) & 0xFF) < 0xB0;
        return ink;
    }

protected:
    // Both hold the same part: fTree as the root that was read, fMembers under its own class.
    TTree fTree;
    TQRCountedPtr<TVLUpdateMembersInterface> fMembers;
};

TEST_F(VLUpdateMembers, TheButtonsAndTheListEditTheMembersAndTheirRows)
{
    // The members and item are what must hold after act. The expected row count is the size of
    // members.
    struct TStep {
        const char* what;
        std::function<void(VLUpdateMembers&)> act;
        std::vector<int32> members;
        int32 item;
    };
    // The steps share one group and each starts from the state the last one left, so their order
    // matters. Removing row 0 of {9, 7}, for example, gives {7} while the field still holds 9.
    const std::vector<TStep> steps = {
        {"5 added", [](VLUpdateMembers& t) { t.TypeItem(5); t.Press(kVLPartAddMember); }, {5}, 5},
        {"7 added", [](VLUpdateMembers& t) { t.TypeItem(7); t.Press(kVLPartAddMember); }, {5, 7}, 7},
        {"change and remove without a selection do nothing",
         [](VLUpdateMembers& t) {
             // The two adds left no row selected, so the 1 stays in the field and {5, 7} stays in
             // the list.
             t.TypeItem(1);
             t.Press(kVLPartChangeMember);
             t.Press(kVLPartRemoveMember);
         },
         {5, 7}, 1},
        {"the second row chosen shows its member", [](VLUpdateMembers& t) { t.SelectRow(1); }, {5, 7}, 7},
        {"the first row chosen", [](VLUpdateMembers& t) { t.SelectRow(0); }, {5, 7}, 5},
        {"the chosen row changed", [](VLUpdateMembers& t) { t.TypeItem(9); t.Press(kVLPartChangeMember); }, {9, 7}, 9},
        {"the chosen row removed", [](VLUpdateMembers& t) { t.Press(kVLPartRemoveMember); }, {7}, 9},
        {"the only row removed keeps the field",
         [](VLUpdateMembers& t) {
             // Selecting puts 7 into the field and typing replaces it with 3. The 3 that remains
             // shows that the removal goes by the row and leaves the field alone.
             t.SelectRow(0);
             t.TypeItem(3);
             t.Press(kVLPartRemoveMember);
         },
         {}, 3},
    };
    Show();
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(*this);
        EXPECT_EQ(Members(), step.members);
        EXPECT_EQ(Rows(), int32(step.members.size()));
        EXPECT_EQ(Item(), step.item);
    }
}

TEST_F(VLUpdateMembers, SetMembersGivesOneRowPerIdAndAMissingPartIsAFailure)
{
    Show();
    // The counts go 3, 1, 0, 2, so rows left over from a longer list would show, as would a
    // failure to fill an emptied one.
    for (const std::vector<int32>& ids : std::vector<std::vector<int32>>{{4, 8, 15}, {16}, {}, {23, 42}}) {
        TQRArray<int32> given;
        given.SetGrowth(4);
        for (int32 id : ids)
            given.Append(id);
        fMembers->SetMembers(given);
        EXPECT_EQ(Members(), ids);
        EXPECT_EQ(Rows(), int32(ids.size()));
    }
    // Its own array given back keeps it.
    fMembers->SetMembers(fMembers->GetMembers());
    // GetMembers returns a reference, so SetMembers was handed the very array it replaces.
    // Emptying that before copying would have lost the 23 and 42.
    EXPECT_EQ(Members(), (std::vector<int32>{23, 42}));

    for (TQRFourCC lacking : {kVLPartMemberList, kVLPartMemberItem}) {
        try {
            ReadGroup({lacking});
            // Reached when ReadGroup returns normally, which it must not do without the list or
            // the field.
            ADD_FAILURE() << "no failure";
        } catch (const TQRException& e) {
            EXPECT_EQ(e.GetCode(), kQRErrInternal);
        }
    }
    // The buttons are found through their messages only.
    EXPECT_TRUE(bool(ReadGroup({kVLPartAddMember, kVLPartChangeMember, kVLPartRemoveMember})));
}

TEST_F(VLUpdateMembers, EachRowDrawsItsMemberAndAChangedRowIsRedrawnAtOnce)
{
    Show();
    TypeItem(5);
    Press(kVLPartAddMember);
    TypeItem(77);
    Press(kVLPartAddMember);
    Redraw();
    WriteShot("update-members-list");
    EXPECT_GT(RowInk(0), 5) << "5";
    EXPECT_GT(RowInk(1), RowInk(0)) << "77 has more ink than 5";
    EXPECT_EQ(RowInk(2), 0) << "no member, no text";

    SelectRow(0);
    Draw();
    // Taken with the row already selected, so the highlight is in both strings and the difference
    // comes from 5 turning into 888.
    const std::string chosen = RowPixels(0);
    TypeItem(888);
    Press(kVLPartChangeMember);
    Draw();
    EXPECT_NE(RowPixels(0), chosen) << "drawn again without a full redraw";
    // The selection is removed first because RowInk counts dark pixels whatever drew them. Both
    // rows are then compared in the same state.
    Child<TGWListPart>(kVLPartMemberList).SetRowSelected(0, false, true);
    Draw();
    EXPECT_GT(RowInk(0), RowInk(1)) << "888 has more ink than 77";
}

} // namespace
