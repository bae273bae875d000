// The string-list editor: its descriptor, rows made, numbered and removed by New and Delete at
// the targeted row, edits undone and redone through the window's commands, rows as tall as their
// lines, revert leaving nothing to undo, a row being typed in when the window closes, the new
// 'STR#' after the used ids and the strings export through the real descriptor.
#include "VLResourceEditorFixture.h"

#include "GWStaticTextPart.h"
#include "QRPlatformEvent.h"
#include "VLDocument.h"
#include "VLStringEditor.h"
#include "VLStringsExport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace VLDocumentTest;

constexpr int16 kListID = 128;

// Builds the bytes of a string list: a two-byte count, high byte first, then each string after a
// byte holding its length. List({"a", "bc"}) gives 0, 2, 1, 'a', 2, 'b', 'c'. A string may have at
// most 255 bytes, since a longer one would not fit its length byte and the rest of the list would
// be misread.
std::string List(const std::vector<std::string>& strings)
{
    std::string bytes = {char(strings.size() >> 8), char(strings.size() & 0xFF)};
    for (const std::string& s : strings)
        bytes += char(s.size()) + s;
    return bytes;
}

// Strings() reads what the window holds, and ExpectRowsInStep() checks the parts on screen against
// it. The tests call both after a change, because the strings can be right while a row is stale,
// missing or left over.
class VLStringEditorTest
    : public TEditorWindowFixture<TVLStringEditor, &TVLStringEditor::GetStringWindow, kVLTypeStringList, kListID> {
protected:
    // Copies each string up to its first zero byte, because Buffer() is taken as a C string. A
    // test on strings with embedded zeros would have to compare the saved bytes instead.
    std::vector<std::string> Strings()
    {
        std::vector<std::string> strings;
        for (uint32 i = 0; i < fWindow->CountStrings(); ++i)
            strings.push_back(fWindow->GetString(i).Buffer());
        return strings;
    }
    // Every row shows its string, carries 2000 + its position and its 1-based number.
    void ExpectRowsInStep()
    {
        // Asking for the row one past the last string catches a row left behind by a delete or an
        // undo. A failed ASSERT here leaves only this helper, and the calling test goes on.
        ASSERT_EQ(fWindow->RowAt(fWindow->CountStrings()), nullptr) << "a row per string";
        for (uint32 i = 0; i < fWindow->CountStrings(); ++i) {
            TGWLeafPart* row = fWindow->RowAt(i);
            ASSERT_NE(row, nullptr);
            // Ids and numbers follow the position, not the string. When the middle of three rows
            // is deleted, the last one goes from id 2002 and number 3 to id 2001 and number 2.
            EXPECT_EQ(int32(row->GetID()), kVLFirstStringRowID + int32(i));
            EXPECT_STREQ(fWindow->FieldOf(i)->GetText().Buffer(), fWindow->GetString(i).Buffer()) << i;
            auto* number = dynamic_cast<TGWStaticTextPart*>(row->FindPartByID(kVLPartStringIndex)->GetLeafPart());
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(GWTest::Text(number->GetText()), std::to_string(i + 1));
        }
    }
    bool DeleteEnabled() { return fWindow->FindPartByID(kVLPartDeleteString)->GetLeafPart()->IsEnabled(); }
    int32 RowHeight(uint32 i)
    {
        TQRPoint size;
        fWindow->RowAt(i)->GetSize(size);
        return size.y;
    }
};

TEST_F(VLStringEditorTest, ANewListOpensEmptyAndNewMakesRowOneWhichUndoTakesAway)
{
    TVLEditorDescriptor* descriptor = VLFindEditorDescriptor(kVLTypeStringList);
    ASSERT_NE(dynamic_cast<TVLStringEditorDescriptor*>(descriptor), nullptr);
    EXPECT_TRUE(descriptor->CanCreate());
    EXPECT_FALSE(descriptor->NeedsDocumentResources());
    int32 size = 0;
    // The block is the caller's to free, through QRMemMgr, so its bytes are copied into a string
    // first.
    uint8* data = descriptor->NewResourceData(size);
    const std::string fresh = Bytes(data, size);
    QRMemMgr::Free(data);
    // An empty list is still two bytes long: a count of zero.
    EXPECT_EQ(fresh, std::string(2, '\0'));

    TVLStringWindow& window = Open(fresh);
    EXPECT_EQ(window.CountStrings(), 0u);
    EXPECT_FALSE(DeleteEnabled());
    Press(window, kVLPartNewString);
    // One empty string, which is not the same as no strings: the row exists although its text is
    // empty.
    EXPECT_EQ(Strings(), std::vector<std::string>{""});
    ExpectRowsInStep();
    EXPECT_TRUE(DeleteEnabled());
    EXPECT_EQ(window.GetTargetHandler(), window.FieldOf(0)) << "the new row's field is the target";
    EXPECT_EQ(Changes(), 1);

    // Undo takes the document's change count back down as well as removing the row, and redo
    // raises it again.
    EXPECT_TRUE(Step(window, kGWCmdUndo));
    EXPECT_EQ(window.CountStrings(), 0u);
    ExpectRowsInStep();
    EXPECT_FALSE(DeleteEnabled());
    EXPECT_EQ(Changes(), 0);
    EXPECT_TRUE(Step(window, kGWCmdRedo));
    EXPECT_EQ(Strings(), std::vector<std::string>{""});
    EXPECT_EQ(Changes(), 1);
    EXPECT_EQ(Saved(window), List({""}));
    // Delete with no rows does nothing.
    window.RemoveString(0);
    // The direct call took the only row, so the press that follows meets an empty list.
    EXPECT_EQ(window.CountStrings(), 0u);
    Press(window, kVLPartDeleteString);
    EXPECT_EQ(window.CountStrings(), 0u);
    EXPECT_FALSE(DeleteEnabled());
}

TEST_F(VLStringEditorTest, NewAndDeleteWorkAtTheTargetedRowAndUndoPutsTheStringBackAtItsPlace)
{
    // With no row targeted, New appends and Delete takes the last string. With a row targeted, New
    // inserts right after it and Delete removes it. The target then moves to the new row, or to
    // the row now at the deleted one's position: deleting "a" targets "b" at 0. Deleting the last
    // targets the new last, 1.
    const struct {
        const char* what;
        int32 targetRow;  // -1: the window itself
        TQRFourCC button;
        std::vector<std::string> after;
        int32 newTarget;
    } cases[] = {
        {"new, no row targeted", -1, kVLPartNewString, {"a", "b", "c", ""}, 3},
        {"delete, no row targeted", -1, kVLPartDeleteString, {"a", "b"}, 1},
        {"new after the first", 0, kVLPartNewString, {"a", "", "b", "c"}, 1},
        {"new after the last", 2, kVLPartNewString, {"a", "b", "c", ""}, 3},
        {"delete the first", 0, kVLPartDeleteString, {"b", "c"}, 0},
        {"delete the middle", 1, kVLPartDeleteString, {"a", "c"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TVLStringWindow& window = Open(List({"a", "b", "c"}));
        ExpectRowsInStep();
        EXPECT_TRUE(DeleteEnabled());
        if (c.targetRow < 0)
            window.SetTargetHandler(&window);
        else
            window.SetTargetHandler(window.FieldOf(uint32(c.targetRow)));
        Press(window, c.button);
        EXPECT_EQ(Strings(), c.after);
        ExpectRowsInStep();
        EXPECT_EQ(window.GetTargetHandler(), window.FieldOf(uint32(c.newTarget)));
        // The string has to come back at its old position and not at the end, which the cases
        // deleting the first and the middle row would show.
        EXPECT_TRUE(Step(window, kGWCmdUndo));
        EXPECT_EQ(Strings(), (std::vector<std::string>{"a", "b", "c"}));
        ExpectRowsInStep();
        EXPECT_EQ(Changes(), 0);
        EXPECT_TRUE(Step(window, kGWCmdRedo));
        EXPECT_EQ(Strings(), c.after);
        // Each case starts from a newly opened list, so the editor is closed and the queued work
        // run before the next pass.
        fEntry->GetEditor()->CloseAllWindows();
        fApplication->RunQueue();
    }
}

TEST_F(VLStringEditorTest, AnEditIsUndoneAndRedoneAndARowIsAsTallAsItsLines)
{
    TVLStringWindow& window = Open(List({"a", "b", "c"}));
    // The height of a one-line row is the unit for the checks below, so they don't depend on the
    // font's measurements.
    const int32 line = RowHeight(0);
    ASSERT_GT(line, 0);
    // A return separates lines, so two returns make three lines and the row must grow to three
    // times the unit.
    Commit(*window.FieldOf(1), "x\ry\rz");
    EXPECT_EQ(Strings(), (std::vector<std::string>{"a", "x\ry\rz", "c"}));
    EXPECT_EQ(RowHeight(1), 3 * line);
    EXPECT_EQ(Changes(), 1);
    EXPECT_TRUE(Step(window, kGWCmdUndo));
    EXPECT_EQ(Strings(), (std::vector<std::string>{"a", "b", "c"}));
    ExpectRowsInStep();
    EXPECT_EQ(RowHeight(1), line);
    EXPECT_EQ(Changes(), 0);
    EXPECT_TRUE(Step(window, kGWCmdRedo));
    ExpectRowsInStep();
    EXPECT_EQ(RowHeight(1), 3 * line);
    EXPECT_EQ(Changes(), 1);

    // A return as the first character adds no line; one past 255 characters is cut.
    Commit(*window.FieldOf(2), "\rq");
    EXPECT_EQ(RowHeight(2), line);
    Commit(*window.FieldOf(0), std::string(300, 'w'));
    // 255 is the most that the length byte in the resource can express.
    EXPECT_EQ(window.GetString(0).GetByteLength(), 255);
    // The leading return counts for no height but is still part of the string, and is written out.
    EXPECT_EQ(Saved(window), List({std::string(255, 'w'), "x\ry\rz", "\rq"}));
    // Taking the bytes clears the history: nothing is left to undo.
    EXPECT_EQ(window.GetUndoCommand(), nullptr);
}

TEST_F(VLStringEditorTest, TheWindowShowsExactlyTheDecodedStringsAndWritesThemBack)
{
    // The bytes are given as lists of characters because a literal would end at the first zero. In
    // the second case the third string claims 4 bytes and has one, so it is dropped and the saved
    // count becomes 2 instead of 5. A count of 0x8000 gives no strings even though a whole one
    // follows it, and no bytes at all are saved as a zero count.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> strings;
        std::string saved;
    } cases[] = {
        {"two strings", {0, 2, 1, 'a', 2, 'b', 'c'}, {"a", "bc"}, {0, 2, 1, 'a', 2, 'b', 'c'}},
        {"five counted, two complete", {0, 5, 1, 'a', 2, 'b', 'c', 4, 'd'}, {"a", "bc"}, {0, 2, 1, 'a', 2, 'b', 'c'}},
        {"a count of 0x8000", {char(0x80), 0, 1, 'a'}, {}, {0, 0}},
        {"nothing", {}, {}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TVLStringWindow& window = Open(c.bytes);
        EXPECT_EQ(Strings(), c.strings);
        ExpectRowsInStep();
        EXPECT_EQ(Saved(window), c.saved);
        // Decoding again replaces the rows.
        window.SetResourceData(reinterpret_cast<const uint8*>("\0\1\1z"), 4);
        // The four bytes are a count of 1, a length of 1 and 'z'. Their length is passed
        // separately because the first byte is zero.
        EXPECT_EQ(Strings(), std::vector<std::string>{"z"});
        ExpectRowsInStep();
        fEntry->GetEditor()->CloseAllWindows();
        fApplication->RunQueue();
    }
    // The descriptor decodes the same format without a window.
    std::vector<std::string> rows = {"q", "r"};
    TQRStringArray strings;
    const std::string bytes = List(rows);
    VLFindEditorDescriptor(kVLTypeStringList)
        ->GetStrings(reinterpret_cast<const uint8*>(bytes.data()), int32(bytes.size()), strings);
    ASSERT_EQ(strings.GetCount(), 2u);
    EXPECT_STREQ(strings[1].Buffer(), "r");
}

TEST_F(VLStringEditorTest, RevertShowsTheStoredStringsAndLeavesNothingToUndo)
{
    TVLStringWindow& window = Open(List({"a", "b", "c"}));
    // The target decides which string Delete takes, here "b".
    window.SetTargetHandler(window.FieldOf(1));
    Press(window, kVLPartDeleteString);
    EXPECT_EQ(Strings(), (std::vector<std::string>{"a", "c"}));
    fEntry->GetEditor()->Revert();
    EXPECT_EQ(Strings(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Changes(), 0);
    // The undone delete would put "b" in a second time.
    EXPECT_FALSE(Step(window, kGWCmdUndo));
    EXPECT_EQ(Strings(), (std::vector<std::string>{"a", "b", "c"}));
    ExpectRowsInStep();
    EXPECT_EQ(Changes(), 0);
}

TEST_F(VLStringEditorTest, ClosingWhileARowIsTypedInKeepsTheTextAndMarksTheResourceModified)
{
    TVLStringWindow& window = Open(List({"a", "b"}));
    TGWEditTextPart& field = *window.FieldOf(0);
    Focus(window, field);
    // The insertion point goes after "a", so that typing "yz" gives "ayz".
    field.SetSelection(1, 1, 1);
    Type(field, "yz");
    EXPECT_EQ(Changes(), 0) << "nothing is committed while typing";
    // Closing has to commit the text still in the field. The editor is looked for only after the
    // queue has run.
    EXPECT_TRUE(window.DoCommand(kGWCmdClose));
    fApplication->RunQueue();
    EXPECT_EQ(fEntry->GetEditor(), nullptr) << "closed";
    EXPECT_TRUE(fEntry->IsModified(0));
    EXPECT_EQ(Bytes(fEntry->GetData(), fEntry->GetSize()), List({"ayz", "b"}));
    // Saving afterwards shows that the typed text reaches the file and not just the entry in
    // memory.
    EXPECT_EQ(SaveAndReadBack(*fDocument, fPath)[0].data, List({"ayz", "b"}));
}

TEST_F(VLStringEditorTest, ANewListAfterTheUsedIdsGetsTheNextAndOpensInThisEditor)
{
    TVLDocument& document =
        OpenFile({{kVLTypeStringList, 128, List({"a"})}, {kVLTypeStringList, 129, List({})}, {kVLTypeStringList, 130, List({"b"})}});
    TVLWindow& window = *document.GetWindow();
    // With the resource list as the target, New takes a free id without asking. 128 to 130 are
    // used, so the new list gets 131.
    SelectResources(window, kVLTypeStringList, {130});
    ASSERT_TRUE(window.GetResourceList()->BecomeTarget());
    ASSERT_TRUE(window.GetResourceList()->DispatchCommand(kVLCmdNewResource));
    fApplication->RunQueue();
    fEntry = FindEntry(document.GetRoot(), kVLTypeStringList, 131);
    ASSERT_NE(fEntry, nullptr);
    TVLStringWindow* strings = Editor<TVLStringEditor>().GetStringWindow();
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->CountStrings(), 0u);
    EXPECT_EQ(Saved(*strings), std::string(2, '\0'));
}

TEST_F(VLStringEditorTest, TheStringsExportWritesEachListsStringsByIndex)
{
    TVLDocument& document = OpenFile({{kVLTypeStringList, 128, List({"One", "", "T\two"})},
                                      {kVLTypeStringList, -3, List({"x"})},
                                      {kVLTypeStringList, 200, {char(0x80), 0}}});
    // The expected text fixes several rules: -3 comes before 128 although the file was given them
    // the other way round, indexes start at 0, an empty string still gets its line, and a tab
    // inside a string is written as it is. List 200, whose count is 0x8000, adds no line.
    EXPECT_EQ(VLExportStrings(document.GetRoot()), kQRNoError);
    EXPECT_EQ(QRResourceTest::ReadBytes(fPath + ".strings"),
              "Strings foredited.rsr\rSTR# resources.\rRes ID #-3\t0\tx\t \rRes ID #128\t0\tOne\t \r"
              "Res ID #128\t1\t\t \rRes ID #128\t2\tT\two\t \r");
}

TEST_F(VLStringEditorTest, TheWindowShowsNumberedRowsOneThreeLinesTall)
{
    TVLStringWindow& window = Open(List({"First", "Second\rline two\rline three", "Third"}));
    window.SetActive(true);
    fLayer->Invalidate();
    fLayer->DrawPending();
    WriteShot("string-list-window");
    const int32 line = RowHeight(0);
    EXPECT_EQ(RowHeight(1), 3 * line);
    // True as soon as one pixel in the part's own coordinates is dark, with red, green and blue
    // all below 0x60. The right and bottom limits are excluded. The colour starts as white, so a
    // failed probe fails the test but never passes for ink.
    auto inked = [&](TGWLeafPart& part, int32 left, int32 right, int32 top, int32 bottom) {
        for (int32 y = top; y < bottom; ++y) {
            for (int32 x = left; x < right; ++x) {
                TQRPoint point = {x, y};
                part.LocalToScreenPoint(point);
                uint32 rgb = 0xFFFFFF;
                EXPECT_TRUE(fBackEnd->ProbePixel(point, rgb));
                if ((rgb >> 16) < 0x60 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60)
                    return true;
            }
        }
        return false;
    };
    TGWLeafPart& third = *window.RowAt(2);
    // The number is looked for in columns 20 to 35 and must leave columns 0 to 15 empty, which a
    // left-aligned number would not.
    EXPECT_TRUE(inked(third, 20, 36, 2, line - 2)) << "row 3's number, right-aligned";
    EXPECT_FALSE(inked(third, 0, 16, 2, line - 2)) << "nothing left of it";
    EXPECT_TRUE(inked(*window.FieldOf(1), 2, 60, 2 * line + 2, 3 * line)) << "the second row's third line";
    EXPECT_TRUE(inked(*window.FieldOf(2), 2, 30, 2, line - 2)) << "the third row right below it";
    TQRRect bounds;
    third.GetBoundsToParent(bounds);
    // One line for the first row and three for the second put the third row's top at four lines.
    EXPECT_EQ(bounds.top, 4 * line);
    // A field fills its holder beside the number, not the whole row, so it ends at the row's edge.
    for (uint32 i = 0; i < 3; ++i) {
        // Row and field each have their own coordinates, so both are converted to the screen's
        // before their edges are compared. The number takes the first 40 columns.
        TQRRect row, field;
        window.RowAt(i)->GetBounds(row);
        window.RowAt(i)->LocalToScreenRect(row);
        window.FieldOf(i)->GetBounds(field);
        window.FieldOf(i)->LocalToScreenRect(field);
        EXPECT_EQ(field.left, row.left + 40) << i;
        EXPECT_EQ(field.right, row.right) << i;
    }
}

} // namespace
