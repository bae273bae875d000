// Resource documents over files that the tests make with the core: opening, the tree, save,
// failures at every step of a save, save as, revert, the file commands and the fallback
// provider.
#include "VLDocumentTestSupport.h"

#include "support/QRAllocationSweep.h"

#include "QRScript.h"
#include "QRShimMessages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <cstring>
#include <sys/stat.h>

namespace {

using namespace VLDocumentTest;
using QRResourceTest::ReadBytes;

constexpr TQRFourCC kText = 'TEXT';
constexpr TQRFourCC kIcon = 'ICON';

// Seven resources in four types, given out of order so that sorting shows. Two types differ only
// in letter case, TEXT 129 has no name, and ICON 6 is protected. Many tests name these ids, and
// `Edited` spells out what the file holds after `Edit`, so a change here must be carried there and
// into the expected trees.
std::vector<TFixtureResource> Sample()
{
    return {{kText, 130, "c", "third"},
            {kText, 128, "a", "first", 0x20},
            {kText, 129, "b"},
            {kIcon, 5, "icon", nullptr, 0x04},
            {'body', 1, "lower"},
            {'BODY', 1, "upper"},
            {kIcon, 6, "locked", nullptr, 0x08}};
}

// The entry's bytes replaced, as an edit leaves them.
void SetBytes(TVLDBResource* entry, const std::string& bytes)
{
    // The old block is freed here before the entry gets the new one, and the size must be set
    // along with it. The document's change count is not touched; callers raise it themselves with
    // `CountChange`.
    QRMemMgr::Free(entry->GetData());
    entry->SetData(Block(bytes));
    entry->SetSize(int32(bytes.size()));
}

std::string Type(TQRFourCC code)
{
    TQRHeapString text;
    text.AssignType(int32(code), true);
    return text.Buffer();
}

// Every type and entry as "TYPE id stored name attributes size flags".
std::vector<std::string> Tree(TVLDBNode& root)
{
    // An entry reads, for example, "TEXT 128 128 first 32 1 4": attributes 0x20 printed as 32, one
    // byte of data, flags 4. A missing name is printed as "-". The walk asks every type for its
    // entries, so it also brings into being those of types not shown yet, which some tests rely
    // on.
    std::vector<std::string> lines;
    for (uint32 t = 0; t < root.CountChildren(); ++t) {
        TVLDBNode* node = root.ChildAt(t);
        for (uint32 i = 0; i < node->CountChildren(); ++i) {
            auto* e = static_cast<TVLDBResource*>(node->ChildAt(i));
            lines.push_back(Type(node->GetKind()) + " " + std::to_string(e->GetID()) + " " +
                            std::to_string(e->GetStoredID()) + " " + (e->GetName() ? e->GetName()->Buffer() : "-") +
                            " " + std::to_string(e->GetAttributes()) + " " + std::to_string(e->GetSize()) + " " +
                            std::to_string(e->GetFlags()));
        }
    }
    return lines;
}

// The lines are sorted, so tests compare what a file holds and not the order in which it was
// written. A line has no stored id or flags: "TEXT 128 32 first A!" is type, id, attributes, name
// and bytes. The sort goes by byte value, which puts "BODY" before "body".
std::vector<std::string> Raw(const std::vector<TRaw>& contents)
{
    std::vector<std::string> lines;
    for (const TRaw& r : contents)
        lines.push_back(Type(r.type) + " " + std::to_string(r.id) + " " + std::to_string(r.attributes) + " " +
                        r.name.value_or("-") + " " + r.data);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Adds two things to the open-documents fixture: a rebuild of the tree under failing allocations,
// and a fixed set of edits with its expected file. `Edit` and `Edited` belong together and both
// assume a document opened over `Sample`.
class VLResourceDocument : public TOpenDocumentsFixture {
protected:
    // The tree rebuilt with each allocation failing in turn (and, when asked, every one after
    // it): it holds the types whole, with the counts given, each entry as the file has it,
    // asked for after the failure; and all of it when nothing failed. The number of attempts.
    uint32 SweepRebuild(TVLDocument& document, bool alsoEveryLater, const std::map<TQRFourCC, uint32>& counts)
    {
        // Taken while memory is plentiful, so that it can serve as the measure for every attempt
        // that follows.
        const std::vector<std::string> whole = Tree(document.GetRoot());
        return QRSweepAllocationFailures(
            alsoEveryLater, [] {}, [&] { document.GetRoot().Revert(); },
            [&](bool complete) {
                TVLRootNode& root = document.GetRoot();
                // Listing the tree comes after the failure, so entries that a type had put off
                // making are made now and must still match the file.
                const std::vector<std::string> made = Tree(root);
                if (complete) {
                    EXPECT_EQ(made, whole);
                    return;
                }
                for (uint32 t = 0; t < root.CountChildren(); ++t) {
                    TVLDBNode* type = root.ChildAt(t);
                    SCOPED_TRACE(Type(type->GetKind()));
                    // `at` throws for a type that is missing from `counts`, so the caller's map
                    // has to name every type in the file. A type left out of the tree altogether
                    // is accepted; one with only part of its entries is not.
                    EXPECT_EQ(type->CountChildren(), counts.at(type->GetKind()));
                }
                for (const std::string& line : made)
                    EXPECT_NE(std::find(whole.begin(), whole.end(), line), whole.end()) << line;
            });
    }

    // Edits of every kind: new bytes, a renumbered and renamed entry, a deleted protected
    // resource, a deleted plain one, and a new entry; the count as an editor would leave it.
    void Edit(TVLDocument& document)
    {
        TVLRootNode& root = document.GetRoot();
        SetBytes(FindEntry(root, kText, 128), "A!");
        TQRHeapString name("renamed");
        // The entry's id becomes 200 while its stored id stays 129 until a save succeeds. That is
        // how the resource already in the file is still found under its old number; the tests of
        // failed saves check this value.
        FindEntry(root, kText, 129)->SetInfo(200, 0x20, &name);
        TVLDBNode* icons = root.FindChildByKind(kIcon);
        for (int32 id : {5, 6}) {
            TVLDBResource* gone = FindEntry(root, kIcon, id);
            // The order matters: the stored id is noted for deletion while the entry still exists,
            // then the entry is taken out of its type, and only then deleted. Without the note the
            // next save would not know that the resource has to leave the file.
            root.AddDeleted(kIcon, gone->GetStoredID());
            icons->RemoveChild(gone);
            delete gone;
        }
        // The size of 3 has to agree with the bytes of "new". The entry takes an id that `Sample`
        // does not use, so it is an addition and not a replacement of one of the deleted icons.
        icons->AddChild(new TVLDBResource(kIcon, 7, 7, 0x08, 3, Block("new"), nullptr, false));
        // The entries were changed directly, behind the document's back, so its count is raised by
        // hand. One call stands for all the edits: the tests expect a count of exactly 1 after
        // `Edit`.
        document.CountChange(23000);
    }
    std::vector<std::string> Edited() const
    {
        // Written in the order in which `Raw` sorts, because the lists are compared element by
        // element. Both old icons are gone, 129 appears as 200 with its bytes kept, and 128 keeps
        // its name and its attribute 0x20, printed as 32. The save-as test replaces the element at
        // index 3, so the order matters there too.
        return {"BODY 1 0 - upper", "ICON 7 8 - new",      "TEXT 128 32 first A!", "TEXT 130 0 third c",
                "TEXT 200 32 renamed b", "body 1 0 - lower"};
    }

};

TEST_F(VLResourceDocument, OpeningBuildsTheSortedTreeAndListsTheFile)
{
    std::string path = MakeFile("sample.rsr", Sample());
    TVLDocument& document = Open(path);
    TVLRootNode& root = document.GetRoot();
    EXPECT_STREQ(document.GetNameText().Buffer(), path.c_str());
    ASSERT_NE(root.GetName(), nullptr);
    EXPECT_STREQ(root.GetName()->Buffer(), path.c_str());
    EXPECT_FALSE(root.IsReadOnly());
    std::vector<std::string> tree = Tree(root);
    ASSERT_EQ(tree.size(), 7u);
    // 'body' and 'BODY' stay apart, in whichever order the sort leaves them.
    EXPECT_EQ(tree[0].substr(4), " 1 1 - 0 5 4");
    // `substr(4)` drops the four letters of the type, leaving id 1, stored id 1, no name,
    // attributes 0, five bytes and flags 4. Both entries look alike from there on, which is why
    // the whole lines are then checked to differ.
    EXPECT_EQ(tree[1].substr(4), " 1 1 - 0 5 4");
    EXPECT_NE(tree[0], tree[1]);
    EXPECT_EQ((std::vector<std::string>(tree.begin() + 2, tree.end())),
              (std::vector<std::string>{"ICON 5 5 - 4 4 4", "ICON 6 6 - 8 6 4", "TEXT 128 128 first 32 1 4",
                                        "TEXT 129 129 - 0 1 4", "TEXT 130 130 third 0 1 4"}));
    EXPECT_FALSE(root.IsModified(2));
    ASSERT_EQ(VLCountDocumentFiles(), 1u);
    EXPECT_EQ(VLGetDocumentFileAt(0), root.GetResourceFile());
    // The question is asked with a new file object made from the same path, so the answer has to
    // come from which file it is and not from comparing object pointers.
    EXPECT_TRUE(VLIsOpenDocumentFile(*QRResourceTest::FileObject(path).Get()));
    EXPECT_NE(QRGetResourceChainHead(), root.GetResourceFile()) << "a document's file is not on the chain";
    EXPECT_TRUE(fAlerts.alerts.empty());

    // An empty file and an untitled document have no types.
    TVLDocument& empty = Open(MakeFile("empty.rsr", {}));
    EXPECT_EQ(empty.GetRoot().CountChildren(), 0u);
    TVLDocument& untitled = Untitled();
    EXPECT_EQ(untitled.GetRoot().GetFile(), nullptr);
    EXPECT_EQ(untitled.GetRoot().CountChildren(), 0u);
    // Three documents are open, but the untitled one has no file and so adds nothing to the list.
    // After `document` closes, only the empty file's entry is left.
    EXPECT_EQ(VLCountDocumentFiles(), 2u);

    document.CloseAllWindows();
    EXPECT_EQ(VLCountDocumentFiles(), 1u);
    EXPECT_FALSE(VLIsOpenDocumentFile(*QRResourceTest::FileObject(path).Get()));
}

// Every entry's name is its own: a long name before a short, an empty one and none at all,
// up to the longest a file holds.
TEST_F(VLResourceDocument, EveryEntryTakesItsOwnNameWhateverItsLength)
{
    const std::string longest(255, 'n');
    const struct {
        int16 id;
        const char* name;
    } names[] = {{1, "a much longer name"}, {2, "ab"}, {3, ""}, {4, nullptr}, {5, "x"}, {6, longest.c_str()}, {7, "odd"}};
    std::vector<TFixtureResource> resources;
    for (const auto& n : names)
        resources.push_back({kText, n.id, "data", n.name});
    TVLDocument& document = Open(MakeFile("names.rsr", resources));
    for (const auto& n : names) {
        SCOPED_TRACE(n.id);
        const TQRString* name = FindEntry(document.GetRoot(), kText, n.id)->GetName();
        // No name and an empty name are different things: the first has to give a null pointer,
        // the second a string of length zero.
        if (!n.name) {
            EXPECT_EQ(name, nullptr);
            continue;
        }
        ASSERT_NE(name, nullptr);
        // The text is rebuilt from its reported byte length instead of being read up to the zero,
        // so a wrong length fails even when the characters before it are right. The names are
        // plain ASCII, hence the character count equals the byte count.
        EXPECT_EQ(std::string(name->Buffer(), size_t(name->GetByteLength())), n.name);
        EXPECT_EQ(name->GetCharCount(), int32(std::strlen(n.name)));
    }
}

// Entries come in ascending ids whatever order the file keeps them in, each with its own
// name, size and attributes: a type too long to sort by exchanges, one short whose ids differ
// in one byte only (the high or the low one, on both sides of zero), the ends of the id
// range, a type the file keeps in order already (negative ids first), one in order but for
// its last, negative id (in order if ids were unsigned), and spreads of ids on either side of
// 256 and of 4,096.
TEST_F(VLResourceDocument, EntriesFollowAscendingIdsWithTheirOwnListings)
{
    std::vector<int16> many;
    // Scatters 40 different ids between -2000 and 1999. For i = 1, 7919 modulo 4000 is 3919,
    // giving 1919; for i = 2 it is 3838, giving 1838. No id repeats, because 7919 shares no factor
    // with 4000. The two ends of the range are then added, 42 in all.
    for (int32 i = 0; i < 40; ++i)
        many.push_back(int16((i * 7919) % 4000 - 2000));
    many.push_back(-32768);
    many.push_back(32767);
    const struct {
        TQRFourCC type;
        std::vector<int16> ids;
    } types[] = {{kText, many},
                 {kIcon, {5, -1, 257, 3, -255, 1, 256, -256}},
                 {'STR#', {-32768, -256, -1, 0, 1, 255, 256, 32767}},
                 {'PICT', {0, 1, 2, 3, 4, 5, 6, -6}},
                 {'MENU', {100, 355, 101, 354, 200}},
                 {'CURS', {100, 356, 101, 355, 200}},
                 {'Wind', {-2048, 2047, 0, -1, 1}},
                 {'Dlog', {-2048, 2048, 0, -1, 1}}};
    std::vector<TFixtureResource> resources;
    std::vector<std::string> names;
    // The fixture keeps pointers to the names: no name moves once made.
    size_t total = 0;
    for (const auto& t : types)
        total += t.ids.size();
    names.reserve(total);
    for (const auto& t : types) {
        for (int16 id : t.ids) {
            names.push_back(std::to_string(id).insert(0, 1, 'n'));
            // Name, size and attributes all follow from the id, so the loop below can work them
            // out again and notice an entry that was sorted without its own listing. For example
            // 355 gets the name "n355", 355 & 0x1F = 3 bytes and the attribute 0x20; -1 gets 31
            // bytes and 0x20.
            resources.push_back({t.type, id, std::string(size_t(id & 0x1F), 'd'), names.back().c_str(), uint8(id & 0x20)});
        }
    }
    TVLDocument& document = Open(MakeFile("order.rsr", resources));
    for (const auto& t : types) {
        std::vector<int16> sorted = t.ids;
        std::sort(sorted.begin(), sorted.end());
        TVLDBNode* node = document.GetRoot().FindChildByKind(t.type);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->CountChildren(), sorted.size());
        for (uint32 i = 0; i < node->CountChildren(); ++i) {
            auto* entry = static_cast<TVLDBResource*>(node->ChildAt(i));
            const int16 id = sorted[i];
            SCOPED_TRACE(id);
            EXPECT_EQ(entry->GetID(), id);
            EXPECT_EQ(entry->GetStoredID(), id);
            ASSERT_NE(entry->GetName(), nullptr);
            EXPECT_STREQ(entry->GetName()->Buffer(), ("n" + std::to_string(id)).c_str());
            EXPECT_EQ(entry->GetSize(), id & 0x1F);
            EXPECT_EQ(entry->GetAttributes(), id & 0x20);
            EXPECT_EQ(entry->GetFlags(), kVLNodeInFile);
        }
    }

    // Only a damaged map holds one id twice: such entries keep the file's order, in a type out
    // of order, in one in order and in one whose ids spread wide.
    QRResourceTest::WriteBytes(At("twice.rsr"), QRResourceTest::BuildRaw({{kText, 2, 0, "b1", "x"},
                                                                          {kText, 1, 0, "a", "x"},
                                                                          {kText, 2, 0, "b2", "x"},
                                                                          {kText, 2, 0, "b3", "x"},
                                                                          {kIcon, 1, 0, "a", "x"},
                                                                          {kIcon, 2, 0, "b1", "x"},
                                                                          {kIcon, 2, 0, "b2", "x"},
                                                                          {'MENU', 300, 0, "c1", "x"},
                                                                          {'MENU', -5, 0, "a1", "x"},
                                                                          {'MENU', 300, 0, "c2", "x"},
                                                                          {'MENU', 7, 0, "b", "x"},
                                                                          {'MENU', -5, 0, "a2", "x"}}));
    TVLRootNode& twice = Open(At("twice.rsr")).GetRoot();
    // Entries with the same id have equal bytes and attributes too, so only the names can tell
    // them apart. The digits in the names number the twins in file order: for 'MENU', -5 comes as
    // a1 and a2, then 7, then 300 as c1 and c2.
    const struct {
        TQRFourCC type;
        std::vector<std::string> names;
    } kept[] = {{kText, {"a", "b1", "b2", "b3"}}, {kIcon, {"a", "b1", "b2"}}, {'MENU', {"a1", "a2", "b", "c1", "c2"}}};
    for (const auto& k : kept) {
        TVLDBNode* node = twice.FindChildByKind(k.type);
        ASSERT_NE(node, nullptr);
        std::vector<std::string> listed;
        for (uint32 i = 0; i < node->CountChildren(); ++i)
            listed.push_back(node->ChildAt(i)->GetName()->Buffer());
        EXPECT_EQ(listed, k.names);
    }
}

TEST_F(VLResourceDocument, AFileThatCannotBeOpenedShowsOneAlertAndMakesNoDocument)
{
    // Three ways to be unreadable: too short and not a resource file, no bytes at all, and 300
    // bytes that are long enough for a header whose four-byte fields all read as 0x7F7F7F7F, far
    // beyond the end of the file.
    const struct {
        const char* leaf;
        std::string bytes;
    } damaged[] = {{"short.rsr", "not a resource file"}, {"empty.rsr", ""}, {"map.rsr", std::string(300, '\x7F')}};
    for (const auto& d : damaged) {
        fAlerts.alerts.clear();
        QRResourceTest::WriteBytes(At(d.leaf), d.bytes);
        TQRCountedPtr<TVLDocument> document;
        try {
            document = OpenDocument(At(d.leaf));
            ADD_FAILURE() << d.leaf << " opened";
        } catch (const TQRException& e) {
            // The user has already seen the alert, so the exception carries the cancel code, and
            // the check below finds one alert and not two.
            EXPECT_EQ(e.GetCode(), kQRErrUserCancelled) << "reported already";
        }
        EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Could not continue because an error of type -2147418111 occured."})
            << d.leaf;
        EXPECT_EQ(VLCountDocumentFiles(), 0u);
        // A failed open must not have written to the file, not even to the empty one, which could
        // otherwise have been filled in as a new resource file.
        EXPECT_EQ(ReadBytes(At(d.leaf)), d.bytes);
    }
    // A missing file fails in reading its information, with that code (not found), not with
    // the failed opens' code.
    fAlerts.alerts.clear();
    EXPECT_THROW(OpenDocument(At("missing.rsr")), TQRException);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Could not continue because an error of type -2147418069 occured."});
    EXPECT_EQ(VLCountDocumentFiles(), 0u);
}

// A file that another program cuts short while the document lists it is refused with the
// listing's code, as a damaged one is, instead of ending the program.
TEST_F(VLResourceDocument, AFileCutShortWhileItIsListedIsRefused)
{
    std::vector<TFixtureResource> resources;
    for (int16 id = 1; id <= 40; ++id)
        resources.push_back({kText, id, std::string(1000, 'd')});
    const std::string path = MakeFile("cut.rsr", resources);
    TQRCountedPtr<TQRFileBase> file;
    // Each resource takes 1004 bytes in the file, its 1000 of data after a four-byte length, and
    // the data starts at 256. The cut at 256 + 20 * 1004 = 20336 therefore falls exactly after the
    // twentieth of the forty resources.
    QRNewCounted<QRResourceTest::TFileCutAtView>(file, true, 256 + 20 * 1004);
    file->SetFullPath(TQRHeapString(path.c_str()), false);
    TQRCountedPtr<TVLDocument> document;
    try {
        // The document is made from the file object directly and not by `OpenDocument`, because
        // the object itself does the cutting; one made anew from the path would not.
        TVLDocument::New(file.Get(), document);
        ADD_FAILURE() << "opened";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrIO);
    }
    EXPECT_EQ(VLCountDocumentFiles(), 0u);
    // Shows two things at once: that the file really was cut during the attempt, and that the
    // refused document wrote nothing back to it.
    EXPECT_EQ(std::filesystem::file_size(path), 256u + 20 * 1004);
}

TEST_F(VLResourceDocument, ADamagedByteEitherRefusesTheFileOrGivesADocumentThatSaves)
{
    std::string valid = ReadBytes(MakeFile("valid.rsr", {{kText, 128, "ab", "x"}, {kIcon, -2, "", nullptr, 0x08}}));
    std::string path = At("damaged.rsr");
    int32 refused = 0;
    for (size_t at = 0; at < valid.size(); ++at) {
        std::string bytes = valid;
        // Flipping the highest and the lowest bit changes every byte, whatever it holds: 0x00
        // becomes 0x81 and 0xFF becomes 0x7E. As one byte is damaged at a time, each offset,
        // length and count in the file is hit in turn.
        bytes[at] = char(bytes[at] ^ 0x81);
        QRResourceTest::WriteBytes(path, bytes);
        fAlerts.alerts.clear();
        TQRCountedPtr<TVLDocument> document;
        try {
            document = OpenDocument(path);
        } catch (const TQRException& e) {
            // A map that cannot be opened is reported here; one that cannot be listed
            // passes its code on to the framework's alert.
            ASSERT_NE(e.GetCode(), kQRNoError) << "at " << at;
            ASSERT_EQ(fAlerts.alerts.size(), e.GetCode() == kQRErrUserCancelled ? 1u : 0u) << "at " << at;
            ASSERT_EQ(VLCountDocumentFiles(), 0u) << "at " << at;
            ASSERT_EQ(ReadBytes(path), bytes) << "a refused file is left alone";
            ++refused;
            continue;
        }
        // Whatever it read, every entry loads or answers a code, and a save writes a file
        // that opens again.
        TVLRootNode& root = document->GetRoot();
        for (uint32 t = 0; t < root.CountChildren(); ++t) {
            TVLDBNode* node = root.ChildAt(t);
            for (uint32 i = 0; i < node->CountChildren(); ++i) {
                auto* entry = static_cast<TVLDBResource*>(node->ChildAt(i));
                bool loaded = false;
                bool created = false;
                // Entries that load are marked as modified, so that the save has to write them
                // from memory. An entry whose bytes cannot be read stays as it is; that is an
                // accepted outcome for a damaged file.
                if (entry->LoadData(root.GetResourceFile(), loaded, created) == kQRNoError)
                    entry->SetModified(true);
            }
        }
        document->CountChange(23000);
        document->DoFileCommand(kGWCmdSave);
        // The save itself may fail on what the damage left. Only when it reports success, with the
        // count back at 0, does the file have to open again, and `ContentsOf` does that.
        if (document->GetChangeCount() == 0)
            ContentsOf(path);
        document->CloseAllWindows();
    }
    // Guards the test itself: if no damaged byte were ever refused, the checks in the catch block
    // would never have run.
    EXPECT_GT(refused, 0);
}

TEST_F(VLResourceDocument, ALockedFileIsOfferedForUnlockingAndOtherwiseOpensReadOnly)
{
    // Answer 1 leaves the file locked and opens it read-only; answer 0 unlocks it. The read-only
    // round comes first, so that its document is `fDocuments[0]` in the part after the loop.
    for (int32 answer : {1, 0}) {
        std::string path = MakeFile("locked" + std::to_string(answer) + ".rsr", Sample());
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        fAlerts.alerts.clear();
        fAlerts.answers = {answer};
        TVLDocument& document = Open(path);
        ASSERT_EQ(fAlerts.alerts.size(), 1u);
        EXPECT_EQ(fAlerts.alerts[0].listID, kGWAlertStrings);
        EXPECT_EQ(fAlerts.alerts[0].index, kGWAlertLockedFile);
        EXPECT_EQ(fAlerts.alerts[0].texts[0], "locked" + std::to_string(answer) + ".rsr");
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The owner's write permission is read from the file system, so the unlocking is seen on
        // the file itself and not just in what the document says of it.
        EXPECT_EQ((info.st_mode & S_IWUSR) != 0, answer == 0);
        EXPECT_EQ(document.GetRoot().IsReadOnly(), answer != 0);
        EXPECT_EQ(document.GetRoot().CountChildren(), 4u);

        Menu().enabled.clear();
        // A document without changes might have Save off for that reason alone. With the count
        // raised, only the lock can explain the difference between the two rounds.
        document.CountChange(23000);
        document.SetupMenus();
        EXPECT_EQ(Menu().enabled[kGWCmdSave], answer == 0) << "no save for a read-only file";
        EXPECT_FALSE(Menu().enabled[kGWCmdSaveCopy]);
        EXPECT_TRUE(Menu().enabled[kGWCmdRevert]);
    }
    // Read-only, a save fails and leaves the file.
    TVLDocument& readOnly = *fDocuments[0].Get();
    std::string before = ReadBytes(At("locked1.rsr"));
    SetBytes(FindEntry(readOnly.GetRoot(), kText, 128), "x");
    fAlerts.alerts.clear();
    readOnly.DoFileCommand(kGWCmdSave);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Save failed with errror# -2147418067"});
    EXPECT_EQ(ReadBytes(At("locked1.rsr")), before);
    EXPECT_GT(readOnly.GetChangeCount(), 0);
}

TEST_F(VLResourceDocument, AnUnlockThatDoesNotTakeOpensReadOnlyWithTheLockedAlert)
{
    std::string path = MakeFile("stuck.rsr", Sample());
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    fAlerts.answers = {0};
    // The answer asks for unlocking, but the first file operation of this kind is made to fail
    // with EPERM. The document must still open, read-only, with a second alert after the question.
    QRInjectFileFault(TQRFileFault::kInfo, 1, EPERM);
    TVLDocument& document = Open(path);
    EXPECT_TRUE(document.GetRoot().IsReadOnly());
    ASSERT_EQ(fAlerts.alerts.size(), 2u);
    EXPECT_EQ(fAlerts.alerts[0].index, kGWAlertLockedFile);
    EXPECT_EQ(AlertTexts()[1], "This file is locked you will not be able to save any changes!");
    EXPECT_EQ(document.GetRoot().CountChildren(), 4u);
}

TEST_F(VLResourceDocument, SaveWritesEveryEditAndTheEntriesTakeTheirSavedState)
{
    std::string path = MakeFile("save.rsr", Sample());
    TVLDocument& document = Open(path);
    Edit(document);
    TVLRootNode& root = document.GetRoot();
    EXPECT_TRUE(root.IsModified(2));
    document.DoFileCommand(kGWCmdSave);
    EXPECT_TRUE(fAlerts.alerts.empty()) << AlertTexts()[0];
    EXPECT_EQ(document.GetChangeCount(), 0);
    EXPECT_EQ(Raw(ContentsOf(path)), Edited()) << "protected resources are replaced and deleted too";
    EXPECT_EQ(root.CountDeleted(), 0u);
    EXPECT_FALSE(root.IsModified(2));
    // All three entries end with stored id equal to id: 128 had its bytes replaced, 200 was stored
    // as 129 before the save, and 7 is new. The icon is the only one outside TEXT, hence the
    // choice of type by id.
    for (const auto& [id, stored] : {std::pair{128, 128}, {200, 200}, {7, 7}}) {
        TVLDBResource* entry = FindEntry(root, id == 7 ? kIcon : kText, id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->GetStoredID(), stored);
        EXPECT_EQ(entry->GetFlags(), kVLNodeInFile);
        EXPECT_EQ(entry->GetData(), nullptr) << "bytes are read from the file again when needed";
    }
    // The saved entries read their bytes from the new file; a second save writes nothing.
    bool loaded = false;
    bool created = false;
    TVLDBResource* a = FindEntry(root, kText, 128);
    ASSERT_EQ(a->LoadData(root.GetResourceFile(), loaded, created), kQRNoError);
    EXPECT_EQ(Bytes(a->GetData(), a->GetSize()), "A!");
    // The bytes loaded for the check are dropped again, so the entry is back in its saved state
    // before the second save is tested.
    a->FreeLoadedData();
    std::string saved = ReadBytes(path);
    document.DoFileCommand(kGWCmdSave);
    EXPECT_EQ(ReadBytes(path), saved);

    // 1033 saves nothing and keeps the count; 1036 and 1031 save.
    for (int32 command : {kGWCmdSaveCopy, kVLCmdQuitSave, kVLCmdCloseSave}) {
        // The command's number serves as the new bytes, so each round writes something different
        // and the bytes found in the file show which command put them there.
        SetBytes(FindEntry(root, kText, 130), std::to_string(command));
        document.CountChange(23000);
        document.DoFileCommand(command);
        EXPECT_EQ(document.GetChangeCount(), command == kGWCmdSaveCopy ? 1 : 0) << command;
        // The file is opened afresh for each look. After the first command it still has the "c"
        // from `Sample`; the edit stays in memory, the count goes on to 2 in the next round, and
        // that round's save brings it to 0.
        EXPECT_EQ(*QRResourceTest::Fetch(*QRResourceTest::Open(path, false), kText, 130),
                  command == kGWCmdSaveCopy ? "c" : std::to_string(command));
    }
}

TEST_F(VLResourceDocument, SavingAnEntryWhoseEditorHasChangesWritesTheEditorsBytes)
{
    auto* kind = new TTestDescriptor(kText);
    VLRegisterEditorDescriptors();
    std::string path = MakeFile("editor.rsr", Sample());
    TVLDocument& document = Open(path);
    TVLDBResource* entry = FindEntry(document.GetRoot(), kText, 129);
    ASSERT_EQ(entry->OpenEditor(&document, document.GetRoot().GetResourceFile(), kVLEditorOwn), kQRNoError);
    // Only the editor's content is changed, not the entry's bytes. A save that wrote the entry as
    // it stands would put "b" back into the file.
    kind->last->Content() = "from the editor";
    kind->last->CountChange(31000);
    // The test raised the count of the editor only, so the 1 found here shows that an editor's
    // change is passed on to its document.
    EXPECT_EQ(document.GetChangeCount(), 1);
    document.DoFileCommand(kGWCmdSave);
    EXPECT_EQ(*QRResourceTest::Fetch(*QRResourceTest::Open(path, false), kText, 129), "from the editor");
    EXPECT_EQ(kind->last->GetChangeCount(), 0);
    EXPECT_EQ(document.GetChangeCount(), 0);
    EXPECT_FALSE(entry->IsModified(2));
}

TEST_F(VLResourceDocument, EveryInjectedFileFaultLeavesTheFileAndTheNextSaveSucceeds)
{
    const struct {
        TQRFileFault fault;
        int error;
    } faults[] = {{TQRFileFault::kCreate, EACCES}, {TQRFileFault::kWrite, ENOSPC}, {TQRFileFault::kSync, EIO},
                  {TQRFileFault::kRename, EXDEV}};
    int32 index = 0;
    for (const auto& f : faults) {
        int32 failedSaves = 0;
        // The nth operation of the given kind fails, so each kind is tried at its first, second
        // and third use during a save. A save with fewer uses succeeds, which the branch below
        // allows for.
        for (uint32 nth = 1; nth <= 3; ++nth) {
            SCOPED_TRACE(testing::Message() << "fault " << int(f.fault) << " call " << nth);
            std::string path = MakeFile("fault" + std::to_string(index++) + ".rsr", Sample());
            std::string before = ReadBytes(path);
            TVLDocument& document = Open(path);
            Edit(document);
            fAlerts.alerts.clear();
            QRInjectFileFault(f.fault, nth, f.error);
            document.DoFileCommand(kGWCmdSave);
            // Switched off right after the save, so that a failure not yet used up does not hit
            // the checks or the second save.
            QRInjectFileFault(f.fault, 0, 0);
            if (document.GetChangeCount() == 0) {
                // The fault fell after the save's last call of that kind.
                EXPECT_EQ(Raw(ContentsOf(path)), Edited());
                document.CloseAllWindows();
                continue;
            }
            ++failedSaves;
            ASSERT_EQ(fAlerts.alerts.size(), 1u);
            EXPECT_EQ(AlertTexts()[0].rfind("Save failed with errror# -", 0), 0u) << AlertTexts()[0];
            EXPECT_EQ(ReadBytes(path), before);
            TVLRootNode& root = document.GetRoot();
            // A failed save must leave every edit ready for another try: the new bytes still in
            // memory, both deletions still noted, and the renumbered entry still tied to the 129
            // that the file holds.
            EXPECT_TRUE(root.IsModified(2));
            EXPECT_EQ(root.CountDeleted(), 2u);
            EXPECT_EQ(Bytes(FindEntry(root, kText, 128)->GetData(), 2), "A!");
            EXPECT_EQ(FindEntry(root, kText, 200)->GetStoredID(), 129);
            ASSERT_NE(root.GetResourceFile(), nullptr);
            // The contents are read once through the document's own file and once from a fresh
            // open of the path. Their agreement shows that the document did not keep a
            // half-changed map after the failure.
            EXPECT_EQ(Raw(QRResourceTest::Contents(*root.GetResourceFile())), Raw(ContentsOf(path)))
                << "the map is the file's again";

            document.DoFileCommand(kGWCmdSave);
            EXPECT_EQ(document.GetChangeCount(), 0);
            EXPECT_EQ(Raw(ContentsOf(path)), Edited());
            document.CloseAllWindows();
        }
        // A kind of operation that the save never performs would pass all three rounds without
        // testing anything; this makes such a case fail.
        EXPECT_GT(failedSaves, 0) << "fault " << int(f.fault) << " never reached the save";
    }
}

TEST_F(VLResourceDocument, EveryFailedAllocationOfASaveLeavesTheFileAndTheNextSaveSucceeds)
{
    std::string path = At("memory.rsr");
    // The loop has no end condition of its own. Each round lets a later allocation fail, and the
    // first round in which none failed means that the save makes fewer than `nth` allocations, so
    // all have been covered.
    for (uint32 nth = 1;; ++nth) {
        SCOPED_TRACE(testing::Message() << "allocation " << nth);
        MakeFile("memory.rsr", Sample());
        std::string before = ReadBytes(path);
        TVLDocument& document = Open(path);
        Edit(document);
        fAlerts.alerts.clear();
        QRMemMgr::FailAllocation(nth);
        document.DoFileCommand(kGWCmdSave);
        // Asked before the next line switches the failing off, and kept in a variable because the
        // loop's end depends on it.
        bool failed = QRMemMgr::AllocationFailed();
        QRMemMgr::FailAllocation(0);
        if (!failed) {
            EXPECT_EQ(document.GetChangeCount(), 0);
            EXPECT_EQ(Raw(ContentsOf(path)), Edited());
            break;
        }
        // A failed allocation need not make the save fail. If the count is still above 0, the file
        // has to be as it was, an alert has to have been shown, and a second save is made. If the
        // count is 0, the checks below demand the complete result at once.
        if (document.GetChangeCount() > 0) {
            EXPECT_EQ(ReadBytes(path), before);
            EXPECT_FALSE(fAlerts.alerts.empty());
            document.DoFileCommand(kGWCmdSave);
        }
        EXPECT_EQ(document.GetChangeCount(), 0);
        EXPECT_EQ(Raw(ContentsOf(path)), Edited());
        document.CloseAllWindows();
        // The documents are let go before the next round writes the same path again, so that no
        // earlier document still stands for the file.
        fDocuments.clear();
        ASSERT_LT(nth, 2000u) << "the sweep does not end";
    }
}

TEST_F(VLResourceDocument, ClosingAfterAFailedSaveWritesNothing)
{
    std::string path = MakeFile("discard.rsr", Sample());
    std::string before = ReadBytes(path);
    TVLDocument& document = Open(path);
    Edit(document);
    // The failure is placed on the rename. The edits are still in memory with the count above 0
    // when the windows close, and closing must discard them instead of trying the save once more.
    QRInjectFileFault(TQRFileFault::kRename, 1, EIO);
    document.DoFileCommand(kGWCmdSave);
    QRInjectFileFault(TQRFileFault::kRename, 0, 0);
    ASSERT_GT(document.GetChangeCount(), 0);
    document.CloseAllWindows();
    fDocuments.clear();
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(VLResourceDocument, SaveAsCopiesTheFileRetitlesAndLeavesTheOldOne)
{
    std::string path = MakeFile("old.rsr", Sample());
    std::string before = ReadBytes(path);
    TVLDocument& document = Open(path);
    // Made in advance so that the name is already taken when the chooser gives it; the second part
    // of the test depends on that.
    MakeFile("other.rsr", {});
    Edit(document);

    // Cancelled: silent, nothing changes.
    fChooser.answers = {std::nullopt};
    // One answer without a path stands for Cancel. A single request and a count still at 1 show
    // that the command ended there.
    document.DoFileCommand(kGWCmdSaveAs);
    EXPECT_TRUE(fAlerts.alerts.empty());
    EXPECT_EQ(document.GetChangeCount(), 1);
    ASSERT_EQ(fChooser.requests.size(), 1u);
    EXPECT_EQ(fChooser.requests[0].title, "Save Resource File");
    EXPECT_EQ(fChooser.requests[0].kind, TQRFileDialogKind::kSave);
    EXPECT_EQ(fChooser.requests[0].name, "old.rsr");

    // "other.txt" becomes "other.rsr", an existing file: the chooser is shown again with that
    // name.
    fChooser.requests.clear();
    fChooser.answers = {At("other.txt"), At("other.rsr")};
    document.DoFileCommand(kGWCmdSaveAs);
    EXPECT_TRUE(fAlerts.alerts.empty()) << AlertTexts()[0];
    ASSERT_EQ(fChooser.requests.size(), 2u);
    EXPECT_EQ(fChooser.requests[1].name, "other.rsr");
    EXPECT_EQ(document.GetChangeCount(), 0);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(Raw(ContentsOf(At("other.rsr"))), Edited());
    EXPECT_STREQ(document.GetNameText().Buffer(), At("other.rsr").c_str());
    EXPECT_STREQ(document.GetRoot().GetName()->Buffer(), At("other.rsr").c_str());
    // There is still one file in the list: the new one has taken the place of the old one and was
    // not added beside it.
    ASSERT_EQ(VLCountDocumentFiles(), 1u);
    EXPECT_EQ(VLGetDocumentFileAt(0), document.GetRoot().GetResourceFile());
    EXPECT_TRUE(VLIsOpenDocumentFile(*QRResourceTest::FileObject(At("other.rsr")).Get()));

    // The document's own file chosen again is a plain save.
    SetBytes(FindEntry(document.GetRoot(), kText, 130), "own");
    document.CountChange(23000);
    // A single answer is enough here although the file exists: choosing the document's own file
    // does not bring the chooser up again, as choosing another existing file does.
    fChooser.answers = {At("other.rsr")};
    document.DoFileCommand(kGWCmdSaveAs);
    EXPECT_EQ(document.GetChangeCount(), 0);
    std::vector<std::string> expected = Edited();
    // Index 3 is TEXT 130, whose bytes were changed from "c" to "own" above; everything else is as
    // the earlier save left it.
    expected[3] = "TEXT 130 0 third own";
    EXPECT_EQ(Raw(ContentsOf(At("other.rsr"))), expected);
}

TEST_F(VLResourceDocument, AFailedSaveAsKeepsTheOldFileAsTheDocumentsAndTheRetryWorks)
{
    // A folder that does not exist: the copy fails.
    std::string path = MakeFile("kept.rsr", Sample());
    std::string before = ReadBytes(path);
    TVLDocument& document = Open(path);
    Edit(document);
    fChooser.answers = {At("missing/copy.rsr")};
    document.DoFileCommand(kGWCmdSaveAs);
    ASSERT_EQ(fAlerts.alerts.size(), 1u);
    // Only the beginning of the message is compared, since `rfind` with position 0 finds the text
    // nowhere but at the start. The error's number is left open.
    EXPECT_EQ(AlertTexts()[0].rfind("Save failed with errror# -", 0), 0u);
    EXPECT_GT(document.GetChangeCount(), 0);
    EXPECT_STREQ(document.GetNameText().Buffer(), path.c_str());
    // The document has to have its old file open again after the failed copy, and the list of
    // document files has to hold that same object. The plain save below then goes to the old path.
    ASSERT_NE(document.GetRoot().GetResourceFile(), nullptr);
    EXPECT_EQ(VLGetDocumentFileAt(0), document.GetRoot().GetResourceFile());
    EXPECT_EQ(ReadBytes(path), before);
    document.DoFileCommand(kGWCmdSave);
    EXPECT_EQ(document.GetChangeCount(), 0);
    EXPECT_EQ(Raw(ContentsOf(path)), Edited());
}

TEST_F(VLResourceDocument, EveryFailedAllocationOfASaveAsLeavesTheOldFileAndTheRetryWorks)
{
    std::string path = At("source.rsr");
    std::string copy = At("copy.rsr");
    for (uint32 nth = 1;; ++nth) {
        SCOPED_TRACE(testing::Message() << "allocation " << nth);
        MakeFile("source.rsr", Sample());
        // The copy from the previous round is removed, so that each round begins with a free name
        // and the one scripted answer is enough.
        std::filesystem::remove(copy);
        std::string before = ReadBytes(path);
        TVLDocument& document = Open(path);
        Edit(document);
        fChooser.answers = {copy};
        QRMemMgr::FailAllocation(nth);
        document.DoFileCommand(kGWCmdSaveAs);
        bool failed = QRMemMgr::AllocationFailed();
        QRMemMgr::FailAllocation(0);
        // Checked before any retry and again after it, because a save-as must never write to the
        // old file, whether it succeeds or fails.
        EXPECT_EQ(ReadBytes(path), before);
        // When the failure stopped the save-as, it is asked for once more with memory available.
        // When it did not, the checks that follow apply to the first attempt, so every round ends
        // with the same demands.
        if (document.GetChangeCount() > 0) {
            fChooser.answers = {copy};
            document.DoFileCommand(kGWCmdSaveAs);
        }
        EXPECT_EQ(document.GetChangeCount(), 0);
        EXPECT_EQ(Raw(ContentsOf(copy)), Edited());
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_STREQ(document.GetNameText().Buffer(), copy.c_str());
        if (!failed)
            break;
        document.CloseAllWindows();
        fDocuments.clear();
        ASSERT_LT(nth, 3000u) << "the sweep does not end";
    }
}

TEST_F(VLResourceDocument, SaveAsTakesTheHeadlessBackEndsScriptedAnswers)
{
    std::string path = MakeFile("scripted.rsr", Sample());
    TVLDocument& document = Open(path);
    Edit(document);
    ASSERT_NE(fBackEndChooser, nullptr);
    // The back end's own chooser replaces the fixture's, so the answers come from the script:
    // first a cancel, then a path. The path has no extension, and the file is expected as
    // "scripted copy.rsr".
    QRSetDialogProvider(fBackEndChooser);
    fBackEnd->SetScript(TQRScript().Answer("cancel").Answer("save", At("scripted copy").c_str()));
    QRShim::MSG message;
    QRShim::PeekMessage(message, nullptr, 0, 0, QRShim::PM_REMOVE);
    document.DoFileCommand(kGWCmdSaveAs);
    EXPECT_EQ(document.GetChangeCount(), 1) << "cancelled";
    document.DoFileCommand(kGWCmdSaveAs);
    EXPECT_EQ(document.GetChangeCount(), 0);
    EXPECT_EQ(Raw(ContentsOf(At("scripted copy.rsr"))), Edited());
    EXPECT_TRUE(fBackEnd->Finish());
    EXPECT_TRUE(fAlerts.alerts.empty());
}

TEST_F(VLResourceDocument, AnUntitledDocumentIsSavedAsEvenBySave)
{
    auto* kind = new TTestDescriptor(kText);
    VLRegisterEditorDescriptors();
    TVLDocument& document = Untitled();
    auto* node = new TVLDBNode(kText);
    document.GetRoot().AddChild(node);
    // The entry starts with size 0 and no bytes. The "new" found in the file at the end therefore
    // comes from the editor opened on it.
    auto* entry = new TVLDBResource(kText, 128, 128, 0, 0, nullptr, nullptr, false);
    node->AddChild(entry);
    ASSERT_EQ(entry->OpenEditor(&document, nullptr, kVLEditorOwn), kQRNoError);
    // Nothing has been typed and `CountChange` has not been called here: opening the editor on the
    // empty entry is by itself a change to the document.
    EXPECT_EQ(document.GetChangeCount(), 1);

    Menu().enabled.clear();
    document.SetupMenus();
    EXPECT_FALSE(Menu().enabled[kGWCmdRevert]) << "nothing to revert to";

    // The plain Save command needs an answer from the chooser, since the document has no file to
    // write to. The name "fresh" gets its extension and becomes "fresh.rsr".
    fChooser.answers = {At("fresh")};
    document.DoFileCommand(kGWCmdSave);
    EXPECT_TRUE(fAlerts.alerts.empty()) << AlertTexts()[0];
    EXPECT_EQ(document.GetChangeCount(), 0);
    EXPECT_EQ(Raw(ContentsOf(At("fresh.rsr"))), std::vector<std::string>{"TEXT 128 0 - new"});
    EXPECT_STREQ(document.GetNameText().Buffer(), At("fresh.rsr").c_str());
    EXPECT_EQ(kind->last->GetChangeCount(), 0);
    EXPECT_EQ(VLCountDocumentFiles(), 1u);
}

TEST_F(VLResourceDocument, RevertGivesBackTheFileAndClosesEditorsWithoutTheirChanges)
{
    auto* kind = new TTestDescriptor(kText);
    VLRegisterEditorDescriptors();
    std::string path = MakeFile("revert.rsr", Sample());
    std::string before = ReadBytes(path);
    TVLDocument& document = Open(path);
    std::vector<std::string> original = Tree(document.GetRoot());
    TVLDBResource* entry = FindEntry(document.GetRoot(), kText, 130);
    ASSERT_EQ(entry->OpenEditor(&document, document.GetRoot().GetResourceFile(), kVLEditorOwn), kQRNoError);
    // A counted pointer keeps the editor object alive after the revert has closed it, so that its
    // missing window can still be checked further down.
    TQRCountedPtr<TTestEditor> editor = kind->last;
    editor->Content() = "discarded";
    editor->CountChange(31000);
    // The document now has two sorts of changes to lose: those held in an open editor and those
    // already made to the tree.
    Edit(document);

    document.Revert();
    EXPECT_EQ(document.GetChangeCount(), 0);
    EXPECT_EQ(Tree(document.GetRoot()), original);
    EXPECT_EQ(document.GetRoot().CountDeleted(), 0u);
    EXPECT_FALSE(document.GetRoot().IsModified(2));
    EXPECT_EQ(editor->GetWindow(), nullptr) << "the editor closed";
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(VLGetDocumentFileAt(0), document.GetRoot().GetResourceFile());
    // A save right after the revert shows that no edit or noted deletion survived out of sight:
    // the file's bytes have to stay exactly the same.
    document.DoFileCommand(kGWCmdSave);
    EXPECT_EQ(ReadBytes(path), before) << "nothing left to write";
}

// A tree rebuilt short of memory holds each type whole or not at all: names too long to be
// kept in place make every entry allocate, also in the middle of a type.
TEST_F(VLResourceDocument, ATreeRebuiltShortOfMemoryHoldsOnlyWholeTypes)
{
    const std::string longName(40, 'n');
    std::vector<TFixtureResource> resources;
    // TEXT is given out of order and ICON in order, so that a failure can fall into the building
    // of both sorts of type.
    for (int16 id : {3, 1, 2})
        resources.push_back({kText, id, "t", longName.c_str()});
    for (int16 id : {1, 2, 3, 4})
        resources.push_back({kIcon, id, "i", longName.c_str()});
    TVLDocument& document = Open(MakeFile("short.rsr", resources));
    const std::vector<std::string> whole = Tree(document.GetRoot());
    // False means that a single allocation fails in each attempt and later ones succeed, so the
    // types after the failure can still be built.
    const uint32 attempts = SweepRebuild(document, false, {{kText, 3}, {kIcon, 4}});
    // The file has 3 + 4 = 7 entries. If each allocates at least once for its long name, the sweep
    // needs more than seven attempts before one runs through.
    EXPECT_GT(attempts, 7u) << "every entry allocates";
    document.GetRoot().Revert();
    EXPECT_EQ(Tree(document.GetRoot()), whole);
}

// A file whose types the window shows one at a time: ICON first; STR# holds the longest name an
// entry keeps in place, PICT a longer one.
std::vector<TFixtureResource> SeveralTypes()
{
    // Both names are static because the resources keep only pointers to their characters, and
    // those are read after this function has returned.
    static const std::string longest(23, 'l');
    static const std::string longer(30, 'L');
    return {{kText, 130, "c", "third"},  {kText, 128, "a", "first", 0x20}, {kText, 129, "b"},
            {kIcon, 6, "six", "i6", 0x08}, {kIcon, 5, "five"},                {'STR#', 2, "s2", longest.c_str()},
            {'STR#', 1, "s1", ""},         {'PICT', 9, "p9", longer.c_str()},  {'PICT', 3, "p3", "p"}};
}

// Whatever is done first to a type the window never showed, the document, its rows and its file
// end as they do when every type was made whole at the open.
TEST_F(VLResourceDocument, ATypeNeverShownActsAsOneMadeWhole)
{
    using TOperation = std::function<std::string(TVLDocument&)>;
    auto save = [](TVLDocument& d) {
        d.DoFileCommand(kGWCmdSave);
        return std::to_string(d.GetChangeCount());
    };
    // Each operation answers a short text, such as the change count after a save. The loop below
    // runs it on two like documents and compares the texts, so an operation needs no expected
    // values of its own.
    const struct {
        const char* what;
        TOperation run;
    } operations[] = {
        {"nothing", [](TVLDocument& d) { return std::to_string(d.GetRoot().IsModified(2)); }},
        {"the type rows drawn", [](TVLDocument& d) {
             TVLDBNode* strings = d.GetRoot().FindChildByKind('STR#');
             // The number of entries and their total size are asked for without touching any
             // entry, as drawing a type's row does. Both must be right before the entries have
             // been made.
             return std::to_string(strings->CountChildren()) + " " + std::to_string(strings->ChildSizeTotal());
         }},
        {"a shown type edited and saved", [&](TVLDocument& d) {
             SetBytes(FindEntry(d.GetRoot(), kIcon, 5), "new five");
             d.CountChange(23000);
             return save(d);
         }},
        {"another type edited and saved", [&](TVLDocument& d) {
             TQRHeapString name("renamed");
             FindEntry(d.GetRoot(), kText, 129)->SetInfo(200, 0x20, &name);
             d.CountChange(23000);
             return save(d);
         }},
        {"an entry added to a type never shown, saved", [&](TVLDocument& d) {
             TVLDBNode* strings = d.GetRoot().FindChildByKind('STR#');
             // The new id is chosen while the type's own entries, 1 and 2, may not have been made
             // yet. If the choice overlooked them, the two runs would end with different trees or
             // files.
             strings->AddChild(new TVLDBResource('STR#', strings->UniqueId(1, 0, 0x7FFF), 0, 0, 3, Block("new"),
                                                 nullptr, false));
             d.CountChange(23000);
             return save(d);
         }},
        {"an entry deleted from a type never shown, saved", [&](TVLDocument& d) {
             TVLDBResource* gone = FindEntry(d.GetRoot(), 'PICT', 9);
             d.GetRoot().AddDeleted('PICT', gone->GetStoredID());
             d.GetRoot().FindChildByKind('PICT')->RemoveChild(gone);
             delete gone;
             d.CountChange(23000);
             return save(d);
         }},
        {"saved as", [&](TVLDocument& d) {
             SetBytes(FindEntry(d.GetRoot(), kIcon, 6), "new six");
             d.CountChange(23000);
             // The name is built from the document's own path, so the two runs write to separate
             // copies and each finds its target free.
             const std::string copy = d.GetNameText().Buffer() + std::string(".copy.rsr");
             fChooser.answers = {copy};
             d.DoFileCommand(kGWCmdSaveAs);
             // The copy's contents become part of the answer, because the loop below looks only at
             // the original file.
             return std::to_string(d.GetChangeCount()) + " " + ::testing::PrintToString(Raw(ContentsOf(copy)));
         }},
        {"reverted", [&](TVLDocument& d) {
             SetBytes(FindEntry(d.GetRoot(), kText, 128), "gone");
             d.CountChange(23000);
             d.Revert();
             return std::to_string(d.GetChangeCount());
         }},
        {"another type shown", [&](TVLDocument& d) {
             SelectResources(*d.GetWindow(), 'STR#', {1});
             return std::to_string(d.GetWindow()->GetResourceList()->GetRowCount());
         }},
    };
    for (const auto& op : operations) {
        SCOPED_TRACE(op.what);
        std::string results[2];
        std::vector<std::string> trees[2];
        std::vector<std::string> files[2];
        // Round 0 leaves the types as the open made them; round 1 first walks the whole tree,
        // which makes every entry. That walk's result is not needed, only its effect.
        for (int whole = 0; whole < 2; ++whole) {
            const std::string path = MakeFile(whole ? "whole.rsr" : "lazy.rsr", SeveralTypes());
            TVLDocument& document = Open(path);
            if (whole)
                Tree(document.GetRoot());
            // The operation has to come before `Tree` is called for the results, since listing the
            // tree makes every type whole and would remove the difference being tested.
            results[whole] = op.run(document);
            EXPECT_FALSE(document.GetRoot().IsModified(2));
            trees[whole] = Tree(document.GetRoot());
            files[whole] = Raw(ContentsOf(path));
            document.CloseAllWindows();
            fDocuments.clear();
        }
        EXPECT_EQ(results[0], results[1]);
        EXPECT_EQ(trees[0], trees[1]);
        EXPECT_EQ(files[0], files[1]);
        // The file has nine entries; the comparisons count as 0 or 1, giving 8 after the deletion
        // and 10 after the addition. They look for the words "deleted" and "added" in the case's
        // description, so rewording a case can change the expected number.
        EXPECT_EQ(trees[0].size(), 9u - (std::string(op.what).find("deleted") != std::string::npos) +
                                       (std::string(op.what).find("added") != std::string::npos));
    }
}

// A tree built short of memory at any step holds whole types only, those that keep their listing
// too: asked for after the failure, their entries are the file's.
TEST_F(VLResourceDocument, ATreeBuiltShortOfMemoryKeepsWholeListings)
{
    TVLDocument& document = Open(MakeFile("several.rsr", SeveralTypes()));
    // True makes every allocation after the failing one fail as well, so nothing later in the
    // rebuild can make up for it. The counts add up to the nine resources of the file.
    const uint32 attempts = SweepRebuild(document, true, {{kText, 3}, {kIcon, 2}, {'STR#', 2}, {'PICT', 2}});
    // Three allocations for each of the four types make 12, so a complete sweep takes more
    // attempts than that.
    EXPECT_GT(attempts, 12u) << "each type takes its array, its listing and its block";
}

TEST_F(VLResourceDocument, TheFallbackProviderAsksOpenDocumentsInOpeningOrder)
{
    // Both files hold PICT 5, which shows whose turn comes first, and each has one id that the
    // other lacks, which shows that the search goes on to the next document.
    TVLDocument& first = Open(MakeFile("first.rsr", {{'PICT', 5, "first"}, {'PICT', 6, "only first"}}));
    Open(MakeFile("second.rsr", {{'PICT', 5, "second"}, {'PICT', 7, "only second"}}));
    EXPECT_NE(QRFallbackResourceProvider, nullptr);
    const auto fetch = [](int16 id) -> std::string {
        TQRResource* handle = nullptr;
        // Documents' files are not on the resource chain, so a resource found here was supplied by
        // the fallback provider. The bytes are copied out before the handle is released.
        if (QRGetResource('PICT', id, &handle, true) != kQRNoError)
            return "<none>";
        std::string bytes = Bytes(handle->data, handle->size);
        handle->Release();
        return bytes;
    };
    EXPECT_EQ(fetch(5), "first");
    EXPECT_EQ(fetch(6), "only first");
    EXPECT_EQ(fetch(7), "only second");
    EXPECT_EQ(fetch(8), "<none>");
    // With the first document gone, 5 is answered by the second one, and 6, which only the first
    // one had, is no longer found.
    first.CloseAllWindows();
    EXPECT_EQ(fetch(5), "second");
    EXPECT_EQ(fetch(6), "<none>");
}

} // namespace
