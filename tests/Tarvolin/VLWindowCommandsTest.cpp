// The resource window's commands: what they are enabled for, the scrap between documents,
// duplicate, clear and its keys, re-encoding, the export, and the buttons through a real menu bar.
#include "VLDocumentTestSupport.h"

#include "GWEditTextPart.h"
#include "GWListPart.h"
#include "GWStaticTextPart.h"
#include "QRMenu.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

#include <map>
#include <set>

namespace {

using namespace VLDocumentTest;

constexpr TQRFourCC kStrings = 'STR#';

// Every command the window enables or leaves alone.
constexpr int32 kWindowCommands[] = {kGWCmdSave,         kGWCmdCut,         kGWCmdCopy,      kGWCmdPaste,
                                     kVLCmdClear,        kVLCmdSelectAll,   kVLCmdDuplicate, kVLCmdNewResource,
                                     kVLCmdResourceInfo, kVLCmdReencode,    kVLCmdExportStrings, kVLCmdNoEffect};

// An entry without a name has a null GetName(), which becomes an empty string here, so in the
// expectations an unnamed entry and one named "" read the same.
std::string Name(const TVLDBResource& entry)
{
    return entry.GetName() ? GWTest::Text(*entry.GetName()) : std::string();
}

// Scans from row 0 upwards, so the result is in ascending order and can be compared directly with
// a literal vector. An empty selection gives an empty vector.
std::vector<int32> SelectedRows(TGWListPart* list)
{
    std::vector<int32> rows;
    for (int32 row = 0; row < list->GetRowCount(); ++row)
        if (list->IsRowSelected(row))
            rows.push_back(row);
    return rows;
}

// Fixture for the window's commands. It adds two views of the state to the base fixture: Enabled()
// asks which commands a list would offer as the target, and Describe() turns the entries of one
// type into strings, so that a whole subtree is compared in one expectation.
class VLWindowCommands : public TOpenDocumentsFixture {
protected:
    void SetUp() override
    {
        TOpenDocumentsFixture::SetUp();
        // The documents' posted commands reach the application's queue.
        fApplication->owner->SetNextHandler(fApplication.get());
    }
    void TearDown() override
    {
        // The scrap is reached through a free function and not held by the fixture, so entries
        // left by one test would still be there in the next. The enabling test, for one, starts
        // from an empty scrap.
        VLGetResourceScrap().clear();
        TOpenDocumentsFixture::TearDown();
    }
    // The commands enabled with the list as the current target.
    std::set<int32> Enabled(TGWListPart* target)
    {
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(target->BecomeTarget());
        // Flags from an earlier call would otherwise still count as enabled; after this, what is
        // found set comes from the UpdateMenus() call below.
        Menu().enabled.clear();
        target->UpdateMenus();
        std::set<int32> on;
        for (int32 command : kWindowCommands)
            if (Menu().enabled[command])
                on.insert(command);
        return on;
    }
    // The ids, names, attributes and bytes of a type's entries, in tree order.
    std::vector<std::string> Describe(TVLDBNode& root, TQRFourCC type)
    {
        // Each string is id, name, attributes in decimal and bytes, separated by single spaces. An
        // empty name therefore leaves two spaces: "130  12 two" is id 130, no name, attributes 12,
        // bytes "two". Bytes that are not in memory leave a trailing space. A type missing from
        // the tree gives an empty vector, through the node test in the loop condition.
        std::vector<std::string> out;
        TVLDBNode* node = root.FindChildByKind(type);
        for (uint32 i = 0; node && i < node->CountChildren(); ++i) {
            auto* entry = static_cast<TVLDBResource*>(node->ChildAt(i));
            out.push_back(std::to_string(entry->GetID()) + " " + Name(*entry) + " " +
                          std::to_string(entry->GetAttributes()) + " " + Bytes(entry->GetData(), entry->GetSize()));
        }
        return out;
    }
};

TEST_F(VLWindowCommands, CommandsAreEnabledByTheTargetTheSelectionTheScrapAndTheLock)
{
    const std::string path = MakeFile("enable.rsr", {{kStrings, 128, "a"}, {kStrings, 129, "b"}});
    const std::string locked = MakeFile("locked.rsr", {{kStrings, 128, "a"}});
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    TVLWindow& window = *Open(path).GetWindow();
    // The answer has to be waiting before Open runs. The assertion on IsReadOnly() then makes sure
    // the window really came up locked, since the last part of the test would prove nothing
    // otherwise.
    fAlerts.answers = {1};
    TVLWindow& readOnly = *Open(locked).GetWindow();
    ASSERT_TRUE(readOnly.GetRoot().IsReadOnly());
    // What stays enabled on a writable window with nothing selected. Re-encoding is the one
    // command that a selected type row adds to it.
    const std::set<int32> always = {kVLCmdNewResource, kVLCmdExportStrings, kVLCmdNoEffect};

    EXPECT_EQ(Enabled(window.GetTypeList()),
              (std::set<int32>{kVLCmdNewResource, kVLCmdReencode, kVLCmdExportStrings, kVLCmdNoEffect}))
        << "the type list with its row selected";
    // Deselects the row and later selects it again by hand; SelectType() then brings the window
    // back in line with the type list before the resource list is examined.
    window.GetTypeList()->SetRowSelected(0, false, false);
    EXPECT_EQ(Enabled(window.GetTypeList()), always) << "no type row selected";
    window.GetTypeList()->SetRowSelected(0, true, false);
    window.SelectType();

    EXPECT_EQ(Enabled(window.GetResourceList()),
              (std::set<int32>{kVLCmdSelectAll, kVLCmdNewResource, kVLCmdExportStrings, kVLCmdNoEffect}))
        << "the resource list without a selection or a scrap";
    // Row 1 is 'STR#' 129. The selection adds cut, copy, clear, duplicate, info and re-encode.
    // Paste and save are still missing because the scrap is empty and no entry is modified.
    window.GetResourceList()->SetRowSelected(1, true, false);
    EXPECT_EQ(Enabled(window.GetResourceList()),
              (std::set<int32>{kGWCmdCut, kGWCmdCopy, kVLCmdClear, kVLCmdSelectAll, kVLCmdDuplicate,
                               kVLCmdNewResource, kVLCmdResourceInfo, kVLCmdReencode, kVLCmdExportStrings,
                               kVLCmdNoEffect}))
        << "a selected row";
    ASSERT_TRUE(window.GetResourceList()->DispatchCommand(kGWCmdCopy));
    ASSERT_EQ(VLGetResourceScrap().size(), 1u);
    // Copying filled the scrap and this flag makes an entry modified, so the next set differs from
    // the previous one by exactly paste and save.
    FindEntry(window.GetRoot(), kStrings, 128)->SetModified(true);
    std::set<int32> full = {kGWCmdSave, kGWCmdCut, kGWCmdCopy, kGWCmdPaste, kVLCmdClear, kVLCmdSelectAll,
                            kVLCmdDuplicate, kVLCmdNewResource, kVLCmdResourceInfo, kVLCmdReencode,
                            kVLCmdExportStrings, kVLCmdNoEffect};
    EXPECT_EQ(Enabled(window.GetResourceList()), full) << "a scrap and a modified entry";

    // The same on a read-only window: nothing that changes the file, and no save.
    readOnly.GetResourceList()->SetRowSelected(0, true, false);
    // The entry is modified and the scrap still holds the copied resource, so the lock alone
    // accounts for save and paste being absent. Copy, info, re-encode and export remain.
    FindEntry(readOnly.GetRoot(), kStrings, 128)->SetModified(true);
    EXPECT_EQ(Enabled(readOnly.GetResourceList()),
              (std::set<int32>{kGWCmdCopy, kVLCmdSelectAll, kVLCmdResourceInfo, kVLCmdReencode,
                               kVLCmdExportStrings, kVLCmdNoEffect}));
    EXPECT_FALSE(Menu().enabled[kGWCmdSave]) << "the document does not enable it again";

    // Select all, and the command of no effect.
    ASSERT_TRUE(window.GetResourceList()->DispatchCommand(kVLCmdSelectAll));
    EXPECT_EQ(SelectedRows(window.GetResourceList()), (std::vector<int32>{0, 1}));
    // Compared with the count so far and not with zero, so alerts raised earlier in the test do
    // not matter.
    const size_t alerts = fAlerts.alerts.size();
    EXPECT_TRUE(window.GetResourceList()->DispatchCommand(kVLCmdNoEffect));
    EXPECT_EQ(fAlerts.alerts.size(), alerts);
}

TEST_F(VLWindowCommands, CopyAndPasteCarryResourcesToAnotherDocumentAndAgainAtTheNextFreeIds)
{
    // The fields are type, id, bytes, name and attributes. The attributes reappear in decimal
    // below: 0x20 is 32, 0x08 | 0x04 is 12 and 0x10 is 16.
    TVLDocument& source = Open(MakeFile("source.rsr", {{kStrings, 128, "one", "One", 0x20},
                                                       {kStrings, 129, "two", nullptr, 0x08 | 0x04},
                                                       {kStrings, 130, "three", "Three", 0x10},
                                                       {'ICON', 1, "i"}}));
    const std::string targetPath = MakeFile("target.rsr", {{'ICON', 9, "x"}, {kStrings, 129, "kept", "Kept"}, {'TEXT', 1, "t"}});
    TVLDocument& target = Open(targetPath);
    TVLWindow& from = *source.GetWindow();
    TVLWindow& to = *target.GetWindow();
    // The changed bit stays behind.
    FindEntry(from.GetRoot(), kStrings, 130)->SetInfo(130, 0x10 | kVLAttrChanged, nullptr);
    // The paste must carry the entry as the window has it, not as the file does: the expected "131
    // 16 three" has no name although the file says "Three".
    FindEntry(from.GetRoot(), kStrings, 130)->SetName(nullptr);
    SelectResources(from, kStrings, {128, 129, 130});
    ASSERT_TRUE(from.GetResourceList()->DispatchCommand(kGWCmdCopy));
    ASSERT_EQ(VLGetResourceScrap().size(), 3u);

    // The target shows 'ICON'; the paste shows 'STR#' with the pasted rows selected.
    ASSERT_TRUE(to.GetResourceList()->BecomeTarget());
    ASSERT_TRUE(to.GetResourceList()->DispatchCommand(kGWCmdPaste));
    // Traced by id: 128 is free in the target and is kept; 129 is taken by "Kept", so "two" moves
    // to 130; that takes the id "three" came with, so it moves on to 131. The resource already
    // there is neither replaced nor renumbered.
    EXPECT_EQ(Describe(to.GetRoot(), kStrings),
              (std::vector<std::string>{"128 One 32 one", "129 Kept 0 ", "130  12 two", "131  16 three"}));
    EXPECT_EQ(to.GetSelectedType(), 1);
    EXPECT_EQ(SelectedRows(to.GetTypeList()), (std::vector<int32>{1}));
    EXPECT_EQ(to.GetResourceList()->GetRowCount(), 4);
    EXPECT_EQ(SelectedRows(to.GetResourceList()), (std::vector<int32>{0, 2, 3}));
    EXPECT_EQ(target.GetChangeCount(), 3);
    EXPECT_TRUE(to.GetRoot().IsModified(0));
    EXPECT_TRUE(FindEntry(to.GetRoot(), kStrings, 128)->IsModified(0));
    // A pasted entry lives in memory until the document is saved; the file has no copy to read it
    // from.
    EXPECT_FALSE(FindEntry(to.GetRoot(), kStrings, 128)->IsInFile());

    // The scrap stays for a second paste, which takes the next free ids.
    ASSERT_TRUE(to.GetResourceList()->DispatchCommand(kGWCmdPaste));
    EXPECT_EQ(Describe(to.GetRoot(), kStrings).size(), 7u);
    // Ids 128 to 131 are now taken, so the three resources become 132, 133 and 134, at indexes 4
    // to 6 of the seven entries.
    EXPECT_EQ(Describe(to.GetRoot(), kStrings)[4], "132 One 32 one");
    EXPECT_EQ(Describe(to.GetRoot(), kStrings)[6], "134  16 three");
    EXPECT_EQ(SelectedRows(to.GetResourceList()), (std::vector<int32>{4, 5, 6}));
    EXPECT_EQ(Describe(from.GetRoot(), kStrings).size(), 3u) << "the source keeps its resources";

    // A scrap of two types: a type new to the file sorts in before the shown one, whose row
    // moves down with the selection.
    TVLResourceScrap mixed(2);
    // The fields are type, id, attributes, name, block and byte count. The count is given
    // separately and must match the block: 5 for "again", 2 for "aa".
    mixed[0] = {kStrings, 128, 0, TQRString255("Again"), TQROwnedBlock(Block("again")), 5};
    mixed[1] = {'AAAA', 1, 0x20, TQRString255(""), TQROwnedBlock(Block("aa")), 2};
    // Pastes from a local scrap, so the shared one takes no part in this step.
    to.PasteScrap(mixed);
    EXPECT_EQ(to.GetTypeList()->GetRowCount(), 4);
    EXPECT_EQ(GWTest::Text(to.GetTypeCount()->GetText()), "4");
    EXPECT_EQ(to.GetSelectedType(), 2) << "'AAAA', 'ICON', 'STR#', 'TEXT'";
    EXPECT_EQ(SelectedRows(to.GetTypeList()), (std::vector<int32>{2}));
    EXPECT_EQ(to.GetResourceList()->GetRowCount(), 8);
    // Ids 128 to 134 are taken, so "again" gets 135 and lands in the last of eight rows. The
    // 'AAAA' resource was pasted too, but its row belongs to a type that is not shown.
    EXPECT_EQ(SelectedRows(to.GetResourceList()), (std::vector<int32>{7}));
    EXPECT_EQ(Describe(to.GetRoot(), 'AAAA'), (std::vector<std::string>{"1  32 aa"}));

    // Saved, the file holds what the window shows.
    target.DoFileCommand(kGWCmdSave);
    EXPECT_EQ(target.GetChangeCount(), 0);
    // Keyed by id, so the order of the resources in the saved file does not matter. Eight are
    // expected: the one the target had, three from each paste of the scrap and one from the mixed
    // scrap.
    std::map<std::string, std::string> saved;
    for (const TRaw& r : ContentsOf(targetPath))
        if (r.type == kStrings)
            saved[std::to_string(r.id)] = r.data;
    EXPECT_EQ(saved.size(), 8u);
    EXPECT_EQ(saved["129"], "kept");
    EXPECT_EQ(saved["131"], "three");
    EXPECT_EQ(saved["135"], "again");
}

TEST_F(VLWindowCommands, DuplicateCutAndTheRowsCopyCannotTake)
{
    // Kept for its counter of opened editors, which must still be 0 at the end: duplicating,
    // copying and cutting work on the bytes without going through an editor.
    auto* kind = new TTestDescriptor(kStrings);
    VLRegisterEditorDescriptors();
    const std::string path = MakeFile("dup.rsr", {{kStrings, 128, "hello", "Greeting", 0x20}, {kStrings, 130, "x"}});
    TVLDocument& document = Open(path);
    TVLWindow& window = *document.GetWindow();
    TGWListPart* list = window.GetResourceList();
    // A marker: if duplicate were done by way of the scrap, this entry with id 5 would be gone
    // afterwards.
    VLGetResourceScrap().push_back({kStrings, 5, 0, TQRString255("kept"), TQROwnedBlock(Block("k")), 1});

    SelectResources(window, kStrings, {128});
    ASSERT_TRUE(list->DispatchCommand(kVLCmdDuplicate));
    // 129 is the next free id after 128, so the duplicate sorts in between the two file entries
    // and the selection moves from row 0 to row 1.
    EXPECT_EQ(Describe(window.GetRoot(), kStrings),
              (std::vector<std::string>{"128 Greeting 32 ", "129 Greeting 32 hello", "130  0 "}))
        << "the copy's bytes are the duplicate's; the file's copy is let go";
    EXPECT_EQ(SelectedRows(list), (std::vector<int32>{1}));
    ASSERT_EQ(VLGetResourceScrap().size(), 1u);
    EXPECT_EQ(VLGetResourceScrap()[0].id, 5) << "duplicate leaves the scrap alone";

    // A new resource whose bytes only its editor holds is left out without a word.
    TVLDBResource* fresh = window.AddNewResource(kStrings, 200, 0, 0, nullptr, nullptr, false);
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(fresh->GetData(), nullptr);
    SelectResources(window, kStrings, {130, 200});
    ASSERT_TRUE(list->DispatchCommand(kGWCmdCopy));
    // Two rows were selected and one entry results: 130 was read from the file, 200 had no bytes
    // to give. The marker with id 5 is gone too, so a copy replaces the scrap and does not add to
    // it.
    ASSERT_EQ(VLGetResourceScrap().size(), 1u);
    EXPECT_EQ(VLGetResourceScrap()[0].id, 130);
    EXPECT_TRUE(fAlerts.alerts.empty());

    // Cut: copied, then gone from the tree.
    SelectResources(window, kStrings, {128});
    const int32 changes = document.GetChangeCount();
    ASSERT_TRUE(list->DispatchCommand(kGWCmdCut));
    ASSERT_EQ(VLGetResourceScrap().size(), 1u);
    EXPECT_EQ(VLGetResourceScrap()[0].id, 128);
    EXPECT_EQ(FindEntry(window.GetRoot(), kStrings, 128), nullptr);
    EXPECT_EQ(document.GetChangeCount(), changes + 1);

    // A read that fails: the alert, and the cut deletes nothing it could not copy.
    SelectResources(window, kStrings, {129, 130});
    // Built by hand with no counterpart in the file, so that reading its bytes fails.
    auto* missing = new TVLDBResource(kStrings, 300, 999, 0, 1, nullptr, nullptr, true);
    window.GetSelectedTypeNode()->AddChild(missing);
    // Adding a child to the tree does not go through the list, so the row is inserted by hand.
    // Both go at the end, which keeps row numbers and tree positions matching.
    ASSERT_EQ(list->InsertRows(list->GetRowCount(), 1, false), kQRNoError);
    list->SetRowSelected(list->GetRowCount() - 1, true, false);
    ASSERT_TRUE(list->DispatchCommand(kGWCmdCut));
    EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"Not all selected resources could be copied."}));
    ASSERT_EQ(VLGetResourceScrap().size(), 2u) << "the rows that could be read";
    EXPECT_EQ(Bytes(static_cast<const uint8*>(VLGetResourceScrap()[1].data.get()), VLGetResourceScrap()[1].size), "x");
    // Entry 129 was copied successfully and stays all the same: one failed read calls off the
    // whole deletion, while the scrap keeps the two resources that could be read.
    EXPECT_NE(FindEntry(window.GetRoot(), kStrings, 129), nullptr);
    EXPECT_NE(FindEntry(window.GetRoot(), kStrings, 300), nullptr);
    EXPECT_EQ(FindEntry(window.GetRoot(), kStrings, 130)->GetData(), nullptr)
        << "bytes read only for the copy are let go";
    EXPECT_EQ(kind->opened, 0);
}

TEST_F(VLWindowCommands, ClearDiscardsOpenEditorsRemembersStoredIdsAndKeepsTheTypeNode)
{
    auto* kind = new TTestDescriptor(kStrings);
    VLRegisterEditorDescriptors();
    const std::string path = MakeFile("clear.rsr", {{kStrings, 128, "a"}, {kStrings, 129, "b"}, {'ICON', 1, "i"}});
    TVLDocument& document = Open(path);
    TVLWindow& window = *document.GetWindow();
    TGWListPart* list = window.GetResourceList();
    TVLDBResource* edited = FindEntry(window.GetRoot(), kStrings, 128);
    ASSERT_EQ(edited->OpenEditor(&document, window.GetRoot().GetResourceFile(), kVLEditorOwn), kQRNoError);
    kind->last->Content() = "unsaved";
    kind->last->CountChange(31000);
    // A counted reference of the test's own keeps the editor object alive after clear has closed
    // it, so that its window and entry can still be asked for below.
    TQRCountedPtr<TTestEditor> editor = kind->last;
    // Renamed in the window: the file's copy is still under its stored id.
    FindEntry(window.GetRoot(), kStrings, 129)->SetInfo(500, 0, nullptr);

    // The keys obey clear's conditions: the type list as the target deletes nothing.
    SelectResources(window, kStrings, {128, 500});
    ASSERT_TRUE(window.GetTypeList()->BecomeTarget());
    TQREvent key;
    key.charCode = 8;
    // Both rows are selected, yet the key is refused, because the target decides and not the
    // selection. False means that the window did not handle the key.
    EXPECT_FALSE(window.HandleKeyDown(key));
    EXPECT_EQ(window.GetSelectedTypeNode()->CountChildren(), 2u);

    ASSERT_TRUE(list->BecomeTarget());
    const int32 changes = document.GetChangeCount();
    key.charCode = 27;
    EXPECT_TRUE(window.HandleKeyDown(key));
    EXPECT_TRUE(fAlerts.alerts.empty()) << "the editor's changes go without a question";
    EXPECT_EQ(editor->Window(), nullptr) << "its window closed";
    EXPECT_EQ(editor->GetEntry(), nullptr);
    EXPECT_EQ(document.GetChangeCount(), changes + 1);
    // The file's copies still have to be removed at the next save, so both are remembered. The
    // second is remembered as 129, although the window showed it as 500; looking for 500 in the
    // file would leave 129 behind.
    EXPECT_EQ(window.GetRoot().CountDeleted(), 2u);
    ASSERT_NE(window.GetRoot().FindChildByKind(kStrings), nullptr) << "the empty type stays";
    EXPECT_EQ(window.GetSelectedTypeNode()->CountChildren(), 0u);
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_EQ(window.GetTypeList()->GetRowCount(), 2);

    document.DoFileCommand(kGWCmdSave);
    std::vector<std::string> left;
    for (const TRaw& r : ContentsOf(path))
        left.push_back(std::to_string(r.id));
    EXPECT_EQ(left, (std::vector<std::string>{"1"})) << "both resources left the file under their stored ids";

    // A read-only window takes no delete key.
    const std::string locked = MakeFile("locked.rsr", {{kStrings, 128, "a"}});
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    fAlerts.answers = {1};
    TVLWindow& readOnly = *Open(locked).GetWindow();
    SelectResources(readOnly, kStrings, {128});
    key.charCode = 8;
    EXPECT_FALSE(readOnly.HandleKeyDown(key));
    EXPECT_EQ(readOnly.GetResourceList()->GetRowCount(), 1);
}

TEST_F(VLWindowCommands, ReencodingPassesEachChosenResourceThroughItsEditorAndReportsTheOnesThatFail)
{
    auto* kind = new TTestDescriptor(kStrings);
    VLRegisterEditorDescriptors();
    TVLDocument& document =
        Open(MakeFile("reencode.rsr", {{kStrings, 128, "a"}, {kStrings, 129, "b"}, {kStrings, 130, "c"}, {'ICON', 1, "i"}}));
    TVLWindow& window = *document.GetWindow();
    // An entry whose file copy is gone cannot be read: its alert, and the others go on.
    window.GetRoot().FindChildByKind(kStrings)->AddChild(new TVLDBResource(kStrings, 131, 999, 0, 1, nullptr, nullptr, true));

    // Nothing is selected in the resource list, and with the type list as the target the command
    // takes every resource of the selected type.
    SelectResources(window, kStrings, {});
    ASSERT_TRUE(window.GetTypeList()->BecomeTarget());
    const int32 changes = document.GetChangeCount();
    ASSERT_TRUE(window.GetTypeList()->DispatchCommand(kVLCmdReencode));
    // Four entries are tried and three editors opened: the read of 131 fails before an editor
    // comes into play. The failure costs one alert, and the whole run counts as one change.
    EXPECT_EQ(kind->opened, 3);
    for (int32 id : {128, 129, 130}) {
        TVLDBResource* entry = FindEntry(window.GetRoot(), kStrings, id);
        EXPECT_TRUE(entry->IsModified(0)) << id;
        EXPECT_EQ(entry->GetEditor(), nullptr) << id;
        EXPECT_EQ(entry->GetSize(), 1) << id;
    }
    ASSERT_EQ(fAlerts.alerts.size(), 1u);
    EXPECT_NE(AlertTexts()[0].find("STR# 131"), std::string::npos) << AlertTexts()[0];
    EXPECT_EQ(document.GetChangeCount(), changes + 1);
    EXPECT_FALSE(FindEntry(window.GetRoot(), 'ICON', 1)->IsModified(0)) << "other types stay";

    // With the resource list the target, only its selected rows.
    document.DoFileCommand(kGWCmdSave);
    SelectResources(window, kStrings, {129});
    ASSERT_TRUE(window.GetResourceList()->DispatchCommand(kVLCmdReencode));
    EXPECT_EQ(kind->opened, 4);
    EXPECT_TRUE(FindEntry(window.GetRoot(), kStrings, 129)->IsModified(0));
    EXPECT_FALSE(FindEntry(window.GetRoot(), kStrings, 128)->IsModified(0));
}

TEST_F(VLWindowCommands, TheExportCommandWritesBesideTheFileAndAnUntitledDocumentShowsOneAlert)
{
    new TTestDescriptor(kStrings);
    VLRegisterEditorDescriptors();
    // The length is given explicitly because the bytes contain a zero; built from the bare
    // literal, the string would end after "A".
    const std::string path = MakeFile("export.rsr", {{kStrings, 128, std::string("A\0B", 3)}});
    TVLWindow& window = *Open(path).GetWindow();
    ASSERT_TRUE(window.GetTypeList()->DispatchCommand(kVLCmdExportStrings));
    // The zero byte separates the strings, so the three bytes give two lines, numbered 0 for "A"
    // and 1 for "B". Lines end in a carriage return, and the output's name is the document's path
    // with ".strings" appended.
    EXPECT_EQ(QRResourceTest::ReadBytes(path + ".strings"),
              "Strings forexport.rsr\rSTR# resources.\rRes ID #128\t0\tA\t \rRes ID #128\t1\tB\t \r");
    EXPECT_TRUE(fAlerts.alerts.empty());

    TVLWindow& untitled = *Untitled().GetWindow();
    ASSERT_TRUE(untitled.GetTypeList()->DispatchCommand(kVLCmdExportStrings));
    EXPECT_EQ(fAlerts.alerts.size(), 1u) << "the export's own alert only";

    // A failed replace reports its code.
    QRInjectFileFault(TQRFileFault::kCreate, 1, EACCES);
    ASSERT_TRUE(window.GetTypeList()->DispatchCommand(kVLCmdExportStrings));
    ASSERT_EQ(fAlerts.alerts.size(), 2u);
    // rfind with position 0 matches at the very start or not at all, which makes it a prefix test.
    // The error code that follows is left open.
    EXPECT_EQ(AlertTexts()[1].rfind("Could not continue because an error of type ", 0), 0u) << AlertTexts()[1];
}

TEST_F(VLWindowCommands, TheButtonsSaveAndRevertWhenTheProgramsMenuBarEnablesThem)
{
    TQRCountedPtr<TQRMenuBase> bar;
    QRNewMenu(bar, true);
    ASSERT_EQ(bar->LoadMenuBar(128, 0), kQRNoError);
    QRRegisterMenu(bar.Get(), true);
    for (int32 command : kWindowCommands) {
        if (command == kVLCmdNoEffect)
            continue;
        // Set to 0 for each command, so that a lookup that finds nothing and leaves them untouched
        // fails the check below.
        int16 menu = 0;
        int32 item = 0;
        QRFindMenuCommand(command, menu, item);
        EXPECT_NE(menu, 0) << "the menu bar has " << command;
    }

    const std::string path = MakeFile("buttons.rsr", {{kStrings, 128, "a"}});
    const std::string before = QRResourceTest::ReadBytes(path);
    TVLDocument& document = Open(path);
    TVLWindow& window = *document.GetWindow();
    auto* save = window.FindPartByID(kVLPartSave)->GetLeafPart();
    auto* revert = window.FindPartByID(kVLPartRevert)->GetLeafPart();
    // Unmodified: neither button does anything.
    EXPECT_TRUE(window.HandleMessage(kGWMsgActivated, save, nullptr));
    EXPECT_TRUE(window.HandleMessage(kGWMsgActivated, revert, nullptr));
    // HandleMessage returns true for a press that does nothing, so the result alone shows little.
    // The empty queue shows that no command was posted.
    EXPECT_TRUE(fApplication->queue.empty());
    EXPECT_EQ(QRResourceTest::ReadBytes(path), before);

    VLGetResourceScrap().push_back({kStrings, 128, 0, TQRString255("New"), TQROwnedBlock(Block("n")), 1});
    ASSERT_TRUE(window.GetResourceList()->BecomeTarget());
    window.PasteScrap(VLGetResourceScrap());
    ASSERT_EQ(document.GetChangeCount(), 1);
    EXPECT_TRUE(window.HandleMessage(kGWMsgActivated, revert, nullptr));
    // The button only posts its command; revert happens when the queue runs. The change count and
    // the tree are therefore checked after this call.
    fApplication->RunQueue();
    EXPECT_EQ(document.GetChangeCount(), 0);
    EXPECT_EQ(Describe(window.GetRoot(), kStrings), (std::vector<std::string>{"128  0 "}));
    EXPECT_EQ(window.GetResourceList()->GetRowCount(), 1);

    // The revert did not touch the scrap, so the same entry can be pasted again. Its id 128 is
    // taken by the file's own resource, which is why it is saved as 129.
    window.PasteScrap(VLGetResourceScrap());
    EXPECT_TRUE(window.HandleMessage(kGWMsgActivated, save, nullptr));
    fApplication->RunQueue();
    EXPECT_EQ(document.GetChangeCount(), 0);
    std::vector<std::string> saved;
    for (const TRaw& r : ContentsOf(path))
        saved.push_back(std::to_string(r.id) + " " + r.data);
    EXPECT_EQ(saved, (std::vector<std::string>{"128 a", "129 n"}));
    // Saved, the enabling the save left behind does not let a second one through.
    EXPECT_TRUE(window.HandleMessage(kGWMsgActivated, save, nullptr));
    EXPECT_TRUE(fApplication->queue.empty());

    // A read-only window's button saves nothing, modified or not.
    const std::string locked = MakeFile("locked.rsr", {{kStrings, 128, "a"}});
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    fAlerts.answers = {1};
    TVLDocument& readOnly = Open(locked);
    // Calling PasteScrap directly passes by the enabling of commands and really does modify the
    // read-only document, as the count of 1 confirms. The empty queue below is then due to the
    // lock and not to a lack of changes.
    readOnly.GetWindow()->PasteScrap(VLGetResourceScrap());
    ASSERT_EQ(readOnly.GetChangeCount(), 1);
    EXPECT_TRUE(readOnly.GetWindow()->HandleMessage(kGWMsgActivated,
                                                    readOnly.GetWindow()->FindPartByID(kVLPartSave)->GetLeafPart(), nullptr));
    EXPECT_TRUE(fApplication->queue.empty());
    // Undoes the registration made at the start of the test, before the local reference to the bar
    // goes out of scope.
    QRRegisterMenu(bar.Get(), false);
}

} // namespace

