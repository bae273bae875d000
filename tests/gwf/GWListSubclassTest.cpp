// The name list's typed value over its selected span, and the string list's strings and its
// in-place editor: beginning, ending and moving an edit as rows change, Return on a selected
// row, the strings copied in and out, and detaching.
#include "GWListTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace GWTest;

namespace {

class GWListSubclassTest : public TListWindowTest {
protected:
    // The array holds the texts after what it held.
    static TQRArray<TQRHeapString>& Fill(TQRArray<TQRHeapString>& strings, std::initializer_list<const char*> texts)
    {
        strings.SetGrowth(8);
        for (const char* text : texts)
            strings.Append(TQRHeapString(text));
        return strings;
    }
    static std::vector<std::string> Texts(const TGWStringListPart& list)
    {
        TQRArray<TQRHeapString> out;
        out.SetGrowth(8);
        list.GetStrings(out);
        std::vector<std::string> texts;
        for (uint32 i = 0; i < out.GetCount(); ++i)
            texts.emplace_back(out[i].Buffer(), size_t(out[i].GetByteLength()));
        return texts;
    }
    TQRCountedPtr<TGWStringListPart> Letters()
    {
        auto list = MakeList<TGWStringListPart>({10, 10, 210, 200}, 0);
        TQRArray<TQRHeapString> letters;
        list->SetStrings(Fill(letters, {"a", "b", "c", "d", "e", "f", "g"}), false);
        fHost->Clear();
        return list;
    }
    static std::string EditorText(TGWStringListPart& list)
    {
        TQRHeapString text;
        list.GetEditor()->GetStringValue(text);
        return std::string(text.Buffer(), size_t(text.GetByteLength()));
    }
    static void Type(TGWEditTextPart& editor, char c)
    {
        TKeyEvent key(c);
        editor.HandleKeyDown(key);
    }
    // The editor stands over the row's cell, in the host's coordinates.
    static void ExpectEditorOver(TGWStringListPart& list, int32 row)
    {
        TQRRect cell, bounds;
        list.GetRowRect(row, cell);
        list.LocalToParentRect(cell);
        list.GetEditor()->GetBoundsToParent(bounds);
        EXPECT_EQ(bounds, cell);
        EXPECT_EQ(list.GetEditedRow(), row);
    }
};

} // namespace

TEST_F(GWListSubclassTest, TheNameListValueCoversTheSelectedSpan)
{
    auto list = MakeList<TGWNameListPart>({10, 10, 210, 200}, 7);
    for (int32 row = 0; row < 7; ++row)
        list->SetName(row, TQRHeapString(std::string(1, char('a' + row)).c_str()));
    list->SetMultipleSelection(true);
    Select(*list.Get(), {2, 5});
    const TQRHeapString x("x");
    fWindow->invalidated.clear();
    list->SetValue(&x, kGWTypeString, true, true);
    std::string names;
    for (int32 row = 0; row < 7; ++row)
        names += list->GetName(row).Buffer();
    EXPECT_EQ(names, "abxxxxg");
    EXPECT_EQ(fHost->Count(kGWMsgActivated), 1);
    EXPECT_FALSE(fWindow->invalidated.empty());
    TQRHeapString got("untouched");
    list->GetValue(&got, kGWTypeString);
    EXPECT_STREQ(got.Buffer(), "x");

    // Nothing selected: the value is neither set nor got, and nothing is redrawn or sent.
    list->SelectAll(false, false);
    fHost->Clear();
    fWindow->invalidated.clear();
    const TQRHeapString y("y");
    list->SetValue(&y, kGWTypeString, true, true);
    EXPECT_TRUE(fWindow->invalidated.empty());
    EXPECT_EQ(fHost->Count(kGWMsgActivated), 0);
    list->GetValue(&got, kGWTypeString);
    EXPECT_STREQ(got.Buffer(), "x");
    for (int32 row = 0; row < 7; ++row)
        EXPECT_STRNE(list->GetName(row).Buffer(), "y");

    // Rows come and go with their names.
    ASSERT_EQ(list->InsertRows(1, 2, false), 0);
    EXPECT_EQ(list->GetName(1).GetByteLength(), 0);
    EXPECT_STREQ(list->GetName(3).Buffer(), "b");
    ASSERT_EQ(list->RemoveRows(0, 3, false), 0);
    EXPECT_STREQ(list->GetName(0).Buffer(), "b");
    EXPECT_EQ(list->GetRowCount(), 6);
}

TEST_F(GWListSubclassTest, StringsAreCopiedInAndOut)
{
    auto list = Letters();
    EXPECT_EQ(Texts(*list.Get()), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"}));
    TQRArray<TQRHeapString> source;
    list->SetStrings(Fill(source, {"one", "two"}), true);
    source[0].AssignCString("changed");
    EXPECT_EQ(Texts(*list.Get()), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(list->GetRowCount(), 2);
    // Appended after what the array held.
    TQRArray<TQRHeapString> out;
    list->GetStrings(Fill(out, {"kept"}));
    ASSERT_EQ(out.GetCount(), 3u);
    EXPECT_STREQ(out[0].Buffer(), "kept");
    out[1].AssignCString("changed");
    EXPECT_STREQ(list->GetString(0).Buffer(), "one");
    // An array that cannot grow takes no copies.
    TQRArray<TQRHeapString> fixed;
    EXPECT_THROW(list->GetStrings(fixed), TQRException);
}

TEST_F(GWListSubclassTest, AnEditFollowsItsRowAndEndsWithIt)
{
    auto list = Letters();
    list->BeginEdit(5);
    ASSERT_NE(list->GetEditor(), nullptr);
    EXPECT_TRUE(list->GetEditor()->IsShownFlag());
    EXPECT_TRUE(list->GetEditor()->IsCurrentTarget());
    EXPECT_EQ(EditorText(*list.Get()), "f");
    // Drawn over the list: right after it among the host's children.
    ASSERT_EQ(fHost->GetChildCount(), 2u);
    EXPECT_EQ(fHost->GetChildAt(1), list->GetEditor());
    ExpectEditorOver(*list.Get(), 5);

    ASSERT_EQ(list->RemoveRows(0, 3, true), 0);
    ExpectEditorOver(*list.Get(), 2);
    list->GetEditor()->SetStringValue(TQRHeapString("F"));
    ASSERT_EQ(list->InsertRows(0, 1, true), 0);
    ExpectEditorOver(*list.Get(), 3);
    // Its text is committed into the row it follows.
    list->BeginEdit(0);
    EXPECT_STREQ(list->GetString(3).Buffer(), "F");
    EXPECT_EQ(fHost->Count(kGWMsgListStringEdited), 1);
    ExpectEditorOver(*list.Get(), 0);

    // Removing the edited row ends the edit.
    ASSERT_EQ(list->RemoveRows(0, 1, true), 0);
    EXPECT_EQ(list->GetEditedRow(), -1);
    EXPECT_FALSE(list->GetEditor()->IsShownFlag());
    EXPECT_FALSE(list->GetEditor()->IsCurrentTarget());
}

TEST_F(GWListSubclassTest, SelectingAnotherRowEndsTheEdit)
{
    auto list = Letters();
    list->BeginEdit(1);
    Type(*list->GetEditor(), 'Z');
    list->SetRowSelected(3, true, true);
    EXPECT_EQ(list->GetEditedRow(), -1);
    EXPECT_FALSE(list->GetEditor()->IsShownFlag());
    EXPECT_FALSE(list->GetEditor()->IsCurrentTarget());
    // The edit text commits what was typed as it resigns: it reached its row, once.
    EXPECT_NE(std::string(list->GetString(1).Buffer()).find('Z'), std::string::npos);
    EXPECT_EQ(fHost->Count(kGWMsgListStringEdited), 1);
}

TEST_F(GWListSubclassTest, ReturnOnASelectedRowEditsItWithItsTextSelected)
{
    auto list = Letters();
    TKeyEvent enter(13);
    EXPECT_FALSE(list->HandleKeyDown(enter));
    EXPECT_EQ(list->GetEditor(), nullptr);
    Select(*list.Get(), {4});
    EXPECT_TRUE(list->HandleKeyDown(enter));
    ExpectEditorOver(*list.Get(), 4);
    uint32 start = 9, caret = 9, end = 9;
    list->GetEditor()->GetSelection(start, caret, end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 1u);
    EXPECT_EQ(EditorText(*list.Get()), "e");
    // Other keys are the list's.
    TKeyEvent down(31);
    list->BecomeTarget();
    EXPECT_TRUE(list->HandleKeyDown(down));
    EXPECT_EQ(Selected(*list.Get()), std::vector<int32>{5});
}

TEST_F(GWListSubclassTest, AnEditNeedsAParent)
{
    TQRCountedPtr<TGWStringListPart> alone;
    alone.Adopt(new TGWStringListPart);
    TQRArray<TQRHeapString> one;
    alone->SetStrings(Fill(one, {"a"}), false);
    try {
        alone->BeginEdit(0);
        ADD_FAILURE() << "an edit without a parent";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrInternal);
    }
    EXPECT_EQ(alone->GetEditedRow(), -1);
    EXPECT_EQ(alone->GetEditor(), nullptr);
    alone->Detach();
}

TEST_F(GWListSubclassTest, DetachingLetsTheEditorGo)
{
    auto list = Letters();
    list->BeginEdit(2);
    TQRCountedPtr<TGWEditTextPart> editor(list->GetEditor());
    ASSERT_EQ(editor->GetListeners().GetCount(), 1u);
    list->Detach();
    EXPECT_EQ(editor->GetListeners().GetCount(), 0u);
    EXPECT_EQ(editor->GetParent(), nullptr);
    EXPECT_EQ(list->GetEditor(), nullptr);
    EXPECT_EQ(list->GetEditedRow(), -1);
}
