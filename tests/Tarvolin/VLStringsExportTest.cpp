// The strings export: the bytes it writes beside the document, the entries as they were after
// it, the old file kept by a failed export, and the untitled document that has nothing to name.
#include "VLDocumentTestSupport.h"

#include "VLStringsExport.h"

#include <gtest/gtest.h>

namespace {

using namespace VLDocumentTest;
using QRResourceTest::ReadBytes;

// Each case builds a resource file in the fixture's folder, opens it as a document, hands the
// document's root to VLExportStrings and compares the bytes of the file written beside it. The
// other cases look at what the export must leave alone: the entries and their open editors, an
// older export when a file step fails, and the folder when the document has no file. The test kind
// for kText is created before VLRegisterEditorDescriptors runs, in the cases that need one.
constexpr TQRFourCC kText = 'TSTx';

using VLStringsExport = TOpenDocumentsFixture;

// The expected bytes follow one pattern: a headline, then for each type a return, the type's line
// and one line per text. That is why a blank line stands between two types and the empty file's
// export ends without a return. Types and ids come out in ascending order whatever the file's
// order: 129 is listed before 128 here and MENU before CMNU. "A\0B" gives text 0 "A" and text 1
// "B".
TEST_F(VLStringsExport, WritesATitleAHeaderPerTypeAndALinePerText)
{
    new TTestDescriptor(kText);
    VLRegisterEditorDescriptors();
    const struct {
        const char* leaf;
        std::vector<TFixtureResource> resources;
        std::string expected;
    } cases[] = {
        {"sample.rsr",
         {{'UImg', 1, "img"}, {kText, 129, std::string(1, '\0')}, {kText, 128, std::string("A\0B", 3), "first"}},
         "Strings forsample.rsr\rTSTx resources.\rRes ID #128\t0\tA\t \rRes ID #128\t1\tB\t \r"
         "Res ID #129\t0\t\t \r\rUImg resources.\r"},
        {"images.rsr", {{'UImg', 1, "img"}, {'UImg', 2, "img"}}, "Strings forimages.rsr\rUImg resources.\r"},
        {"empty.rsr", {}, "Strings forempty.rsr"},
        {"tab.rsr", {{kText, -5, "a\tb\rc"}}, "Strings fortab.rsr\rTSTx resources.\rRes ID #-5\t0\ta\tb\rc\t \r"},
        // A menu's title and item texts, each kind walked in its own layout.
        {"menus.rsr",
         {{'MENU', 128, std::string("\0\x80\0\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF\4File\4Open\0\0\0\0\4Save\0\0\0\0\0", 38)},
          {'CMNU', 5, std::string("\0\5\0\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF\4Edit\3Cut\0\0\0\0\0\0\0\0\x0A\0\0", 34)}},
         "Strings formenus.rsr\rCMNU resources.\rRes ID #5\t0\tEdit\t \rRes ID #5\t1\tCut\t \r\r"
         "MENU resources.\rRes ID #128\t0\tFile\t \rRes ID #128\t1\tOpen\t \rRes ID #128\t2\tSave\t \r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leaf);
        std::string path = MakeFile(c.leaf, c.resources);
        TVLDocument& document = Open(path);
        EXPECT_EQ(VLExportStrings(document.GetRoot()), kQRNoError);
        EXPECT_EQ(ReadBytes(path + ".strings"), c.expected);
        EXPECT_TRUE(fAlerts.alerts.empty());
    }
}

TEST_F(VLStringsExport, LeavesEveryEntryAsItWasAlsoWithAnEditorOpen)
{
    auto* kind = new TTestDescriptor(kText);
    VLRegisterEditorDescriptors();
    std::string path = MakeFile("editor.rsr", {{kText, 128, "saved"}, {kText, 129, "other"}});
    TVLDocument& document = Open(path);
    TVLRootNode& root = document.GetRoot();
    TVLDBResource* open = FindEntry(root, kText, 128);
    ASSERT_EQ(open->OpenEditor(&document, root.GetResourceFile(), kVLEditorOwn), kQRNoError);
    // This edit stays in the editor alone, so finding "saved" in the export for entry 128 shows
    // that the text came from the file's bytes.
    kind->last->Content() = "not taken";
    kind->last->CountChange(31000);
    // A new entry that only its editor holds: the export makes its new content and drops it.
    auto* fresh = new TVLDBResource(kText, 300, 300, 0, 0, nullptr, nullptr, false);
    root.FindChildByKind(kText)->AddChild(fresh);
    ASSERT_EQ(fresh->OpenEditor(&document, root.GetResourceFile(), kVLEditorOwn), kQRNoError);
    ASSERT_EQ(fresh->GetData(), nullptr);
    // Read after both editors are open and the edit is counted, so the later comparison covers the
    // export alone.
    const bool modifiedBefore = root.IsModified(2);

    EXPECT_EQ(VLExportStrings(root), kQRNoError);
    EXPECT_EQ(ReadBytes(path + ".strings"), "Strings foreditor.rsr\rTSTx resources.\rRes ID #128\t0\tsaved\t \r"
                                            "Res ID #129\t0\tother\t \rRes ID #300\t0\tnew\t \r");
    for (int32 id : {128, 129, 300}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(FindEntry(root, kText, id)->GetData(), nullptr) << "only what the export loaded went";
    }
    EXPECT_FALSE(FindEntry(root, kText, 129)->IsModified(2));
    EXPECT_EQ(root.IsModified(2), modifiedBefore);
    // The second OpenEditor call moved last on to the editor of entry 300, so this is not the
    // editor that counted the edit above.
    EXPECT_EQ(kind->last->GetChangeCount(), 1) << "the new entry's editor is untouched";
}

TEST_F(VLStringsExport, AFailedExportKeepsTheOldFile)
{
    VLRegisterEditorDescriptors();
    std::string path = MakeFile("fail.rsr", {{'UImg', 1, "img"}});
    const std::string target = path + ".strings";
    QRResourceTest::WriteBytes(target, "old export");
    TVLDocument& document = Open(path);
    // Armed in turn for creating, writing and renaming; each fault is cleared before the next
    // round, so the export after the loop succeeds.
    for (TQRFileFault fault : {TQRFileFault::kCreate, TQRFileFault::kWrite, TQRFileFault::kRename}) {
        SCOPED_TRACE(int(fault));
        QRInjectFileFault(fault, 1, EIO);
        EXPECT_NE(VLExportStrings(document.GetRoot()), kQRNoError);
        QRInjectFileFault(fault, 0, 0);
        EXPECT_EQ(ReadBytes(target), "old export");
    }
    EXPECT_EQ(VLExportStrings(document.GetRoot()), kQRNoError);
    EXPECT_EQ(ReadBytes(target), "Strings forfail.rsr\rUImg resources.\r");
    // The two are fail.rsr and fail.rsr.strings.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fRoot), std::filesystem::directory_iterator()), 2)
        << "no temporary file is left";
}

TEST_F(VLStringsExport, AnUntitledDocumentWritesNothingAndSaysSo)
{
    EXPECT_EQ(VLExportStrings(Untitled().GetRoot()), kQRErrDocFileNotFound);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"This document has no file to export beside."});
    EXPECT_TRUE(std::filesystem::is_empty(fRoot));
}

} // namespace
