// File documents in a temporary folder: every save goes through a safe replacement, so a
// failure at any step leaves the user's file byte for byte as it was.
#include "GWDocumentTestSupport.h"

#include "GWFileDocument.h"
#include "QRDialogProvider.h"
#include "QRException.h"
#include "QRFileStream.h"
#include "QRStream.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

namespace {

using namespace GWTest;
namespace fs = std::filesystem;

// A document of plain bytes, through a stream or through the file object itself.
class TBytesDocument final : public TGWFileDocument {
public:
    // The flag picks the pair of overrides a save and an open go through: ReadContent and
    // WriteContent when false, ReadFileItself and WriteFileItself when true.
    explicit TBytesDocument(TQRFileBase* file = nullptr, bool itself = false) : TGWFileDocument(file), fItself(itself)
    {
    }

    bool HandlesFileItself(int32, TQRFourCC) override { return fItself; }
    void WriteContent(TQRStream& stream, TQRFourCC, int32) override
    {
        // Thrown before the first byte, so this stands for content that cannot be produced, as
        // opposed to a disk that refuses it.
        if (writeFailure)
            throw TQRException(writeFailure);
        stream.WriteBytes(content.data(), int32(content.size()));
    }
    void WriteFileItself(TQRFileBase& file, TQRFourCC) override
    {
        // Noted before the write, so the path is known even when the write fails.
        written.push_back(file.GetPathText().Buffer());
        // Write reports failure by a nonzero code, which has to become an exception here or the
        // save would take the file as written.
        if (int32 code = file.Write(content.data(), int32(content.size()), nullptr))
            throw TQRException(code);
    }
    void ReadContent(TQRStream& stream, TQRFourCC) override
    {
        // Without this a revert would append the file's bytes to the edited content instead of
        // replacing it.
        content.clear();
        char c;
        while (stream.ReadChar(c))
            content.push_back(c);
    }
    void ReadFileItself(TQRFileBase& file, TQRFourCC) override
    {
        // A failed assertion leaves only this function: the test goes on with the content it had.
        ASSERT_EQ(file.Open(), kQRNoError);
        char buffer[256];
        int32 read = 0;
        // A single read of at most 256 bytes, so files used with this mode must stay within that
        // size.
        file.Read(buffer, sizeof buffer, &read);
        content.assign(buffer, size_t(read));
    }
    void AfterWrite(TQRFileBase& file, TQRFourCC, int32) override
    {
        // Recorded before the throw, so a test can see which file was passed even for a failing
        // step.
        afterWrite.push_back(file.GetPathText().Buffer());
        if (afterWriteFailure)
            throw TQRException(afterWriteFailure);
    }
    bool GetRecentFileType(int32, TQRFourCC& type) override
    {
        // The save test looks for this type beside the path in the application's recent files.
        type = 'RCNT';
        return true;
    }

    std::string content;
    // In both failure fields zero means no failure, and another value is the code that is thrown.
    int32 writeFailure = 0;
    int32 afterWriteFailure = 0;
    std::vector<std::string> afterWrite;
    std::vector<std::string> written;

private:
    bool fItself;
};

// The save chooser: answers from the test, remembers what it was asked.
class TChooser final : public TQRDialogProvider {
public:
    TQRFileDialogResult Run(const TQRFileDialogRequest& request) override
    {
        requests.push_back(request);
        TQRFileDialogResult result;
        // An empty answer, the initial state, acts as the user cancelling the chooser.
        result.chosen = !answer.empty();
        result.path = answer;
        return result;
    }
    std::string answer;
    std::vector<TQRFileDialogRequest> requests;
};

// Gives each test a new folder of its own, so a test can compare the complete list of names in it
// and notice a leftover temporary file. Helpers take bare names and work below that folder.
class GWFileDocumentTest : public TDocumentTest {
protected:
    void SetUp() override
    {
        TDocumentTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "gwdoc-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why the pattern is a modifiable
        // string and is used as the folder's path below.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Links in the temporary path are resolved because tests compare paths as text. The
        // closing slash lets At simply join the folder and the name.
        fRoot = fs::canonical(pattern).string() + "/";
        fApplication->lastFolder = fRoot;
        // After the shim, which installs its own.
        QRSetDialogProvider(&fChooser);
    }
    void TearDown() override
    {
        // Disarms all four faults, since one that was armed but not reached would otherwise strike
        // in a later test.
        for (auto fault : {TQRFileFault::kCreate, TQRFileFault::kWrite, TQRFileFault::kSync, TQRFileFault::kRename})
            QRInjectFileFault(fault, 0, 0);
        // The chooser is a member of the fixture, so the global pointer to it has to go before the
        // fixture does.
        QRSetDialogProvider(nullptr);
        TDocumentTest::TearDown();
        std::error_code ignored;
        // The owner needs write and search rights on the folder for its entries to be removed.
        // Errors are ignored so that cleaning up cannot throw.
        fs::permissions(fRoot, fs::perms::owner_all, ignored);
        fs::remove_all(fRoot, ignored);
    }

    std::string At(const std::string& name) const { return fRoot + name; }
    void Put(const std::string& name, const std::string& bytes, fs::perms mode = fs::perms(0640)) const
    {
        // The stream is a temporary and closes at the end of this statement. The mode follows
        // after that, so even a file meant to be 0444 can be filled first, and the umask has no
        // say in the result.
        std::ofstream(At(name), std::ios::binary) << bytes;
        fs::permissions(At(name), mode);
    }
    std::string Get(const std::string& name) const
    {
        std::ifstream in(At(name), std::ios::binary);
        // A file that cannot be opened also reads as an empty string, so use Names or fs::exists
        // to tell a missing file from an empty one.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Keeps the nine read, write and execute bits, so 0640 compares directly with the mode given
    // to Put.
    uint32 Mode(const std::string& name) const { return uint32(fs::status(At(name)).permissions()) & 0777; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fRoot))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified, and the tests compare the list with one in alphabetical
        // order.
        std::sort(names.begin(), names.end());
        return names;
    }
    TQRCountedPtr<TQRFileBase> File(const std::string& name) const
    {
        TQRCountedPtr<TQRFileBase> file;
        QRNewFile(file);
        // Only the path is set, so the file need not exist yet.
        file->SetFullPath(TQRHeapString(At(name).c_str()), false);
        return file;
    }
    // A document opened on the file, modified to hold the content.
    TQRCountedPtr<TBytesDocument> Opened(const std::string& name, const std::string& content, bool itself = false)
    {
        auto document = NewCounted<TBytesDocument>(File(name).Get(), itself);
        document->OpenFile(kGWCmdOpenFirst, false);
        // Has to follow OpenFile, which reads the disk's bytes into content and would overwrite
        // the edit.
        document->content = content;
        document->SetChangeCount(1);
        return document;
    }
    // The code the save throws, 1 when it throws none.
    static int32 Save(TGWFileDocument& document, int32 command)
    {
        try {
            document.DoFileCommand(command);
        } catch (const TQRException& e) {
            // A cancelled chooser arrives here as code 0, so success needs a value of its own, the
            // 1 below.
            return e.GetCode();
        }
        return 1;
    }

    std::string fRoot;
    TChooser fChooser;
};

// Runs one save per row with a single failing step, then checks the bytes, mode, folder and change
// count. The rows share the name doc.txt, so each starts by writing the old file again.
TEST_F(GWFileDocumentTest, AFailedSaveLeavesTheFileAndTheDocumentAsTheyWere)
{
    struct TCase {
        const char* step;
        bool itself;
        std::function<void(TBytesDocument&)> arrange;
        int32 code;
    };
    // An injected errno comes out as the framework's own code, EACCES as kQRErrAccessDenied and
    // EIO as kQRErrIO, while the codes thrown by the document itself pass through unchanged.
    const TCase cases[] = {
        {"creating the temporary file", false,
         [](TBytesDocument&) { QRInjectFileFault(TQRFileFault::kCreate, 1, EACCES); }, kQRErrAccessDenied},
        {"writing", false, [](TBytesDocument&) { QRInjectFileFault(TQRFileFault::kWrite, 1, EIO); }, kQRErrIO},
        {"writing the file itself", true, [](TBytesDocument&) { QRInjectFileFault(TQRFileFault::kWrite, 1, EIO); },
         kQRErrIO},
        {"the content", false, [](TBytesDocument& d) { d.writeFailure = kQRErrFailed; }, kQRErrFailed},
        {"after writing", false, [](TBytesDocument& d) { d.afterWriteFailure = kQRErrFailed; }, kQRErrFailed},
        {"flushing", false, [](TBytesDocument&) { QRInjectFileFault(TQRFileFault::kSync, 1, EIO); }, kQRErrIO},
        {"renaming", false, [](TBytesDocument&) { QRInjectFileFault(TQRFileFault::kRename, 1, EIO); }, kQRErrIO},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.step);
        Put("doc.txt", "old bytes\r\n");
        auto document = Opened("doc.txt", "new", c.itself);
        ASSERT_EQ(document->GetChangeCount(), 1);
        // Armed only after the file is written and opened, so that the fault meets the save and
        // not the preparation.
        c.arrange(*document.Get());
        int32 code = Save(*document.Get(), kGWCmdSave);
        // Here 1 means that the save went through, so the armed fault was never met; this gets a
        // message of its own instead of a bare mismatch of codes.
        if (c.itself && code == 1)
            ADD_FAILURE() << "the write fault did not reach the file";
        else
            EXPECT_EQ(code, c.code);
        // The carriage return and line feed would show up a conversion of line ends as well as
        // lost bytes.
        EXPECT_EQ(Get("doc.txt"), "old bytes\r\n");
        EXPECT_EQ(Mode("doc.txt"), 0640u);
        EXPECT_EQ(Names(), (std::vector<std::string>{"doc.txt"})) << "no temporary file left";
        EXPECT_EQ(document->GetChangeCount(), 1);
        EXPECT_TRUE(document->IsForFile(*File("doc.txt").Get()));

        // Still modified: closing asks again (and the user cancels here).
        fAlerts.alerts.clear();
        // Set afresh for each row, with the alerts cleared, so the count of one below belongs to
        // this CanClose alone.
        fAlerts.answers = {1};
        EXPECT_FALSE(document->CanClose());
        EXPECT_EQ(fAlerts.alerts.size(), 1u);
        // Disarms whatever the row left armed before the next row writes and opens its file.
        for (auto fault : {TQRFileFault::kCreate, TQRFileFault::kWrite, TQRFileFault::kSync, TQRFileFault::kRename})
            QRInjectFileFault(fault, 0, 0);
    }
}

TEST_F(GWFileDocumentTest, ASaveReplacesTheFileKeepingItsModeAndLinks)
{
    // 0604 is not what a new file gets under the usual umask of 022, which would be 0644, so
    // finding it after the save shows that the mode was carried over.
    Put("doc.txt", "old", fs::perms(0604));
    fs::create_symlink(At("doc.txt"), At("link.txt"));
    // Opened through the link: the save has to replace doc.txt behind it, because renaming over
    // link.txt would turn the link into a plain file and leave doc.txt old.
    auto document = Opened("link.txt", "new contents");
    EXPECT_EQ(Text(document->GetNameText()), "link.txt");
    EXPECT_EQ(Save(*document.Get(), kGWCmdSave), 1);
    EXPECT_EQ(Get("doc.txt"), "new contents");
    EXPECT_TRUE(fs::is_symlink(At("link.txt")));
    EXPECT_EQ(Mode("doc.txt"), 0604u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"doc.txt", "link.txt"}));
    EXPECT_EQ(document->GetChangeCount(), 0);
    // AfterWrite ran on the temporary file, never on the target.
    ASSERT_EQ(document->afterWrite.size(), 1u);
    EXPECT_NE(document->afterWrite[0], At("doc.txt"));
    EXPECT_NE(document->afterWrite[0], At("link.txt"));
    EXPECT_TRUE(fChooser.requests.empty()) << "a document with a file saves without asking";

    // A document that writes the file object itself writes the temporary file too.
    Put("self.txt", "old");
    auto itself = NewCounted<TBytesDocument>(File("self.txt").Get(), true);
    itself->OpenFile(kGWCmdOpenFirst, false);
    // Shows that opening went through ReadFileItself too, since this document was built with the
    // flag set.
    EXPECT_EQ(itself->content, "old");
    itself->content = "by itself";
    EXPECT_EQ(Save(*itself.Get(), kGWCmdSave), 1);
    EXPECT_EQ(Get("self.txt"), "by itself");
    ASSERT_EQ(itself->written.size(), 1u);
    EXPECT_NE(itself->written[0], At("self.txt"));
}

TEST_F(GWFileDocumentTest, TemporaryNamesAreNeverWritten)
{
    // "x.tmp" would name itself as its temporary file; "a.rsr" would name the user's "a.tmp".
    Put("x.tmp", "x old");
    Put("a.rsr", "a old");
    Put("a.tmp", "unrelated");
    auto x = Opened("x.tmp", "x new");
    auto a = Opened("a.rsr", "a new");
    EXPECT_EQ(Save(*x.Get(), kGWCmdSave), 1);
    EXPECT_EQ(Save(*a.Get(), kGWCmdSave), 1);
    EXPECT_EQ(Get("x.tmp"), "x new");
    EXPECT_EQ(Get("a.rsr"), "a new");
    EXPECT_EQ(Get("a.tmp"), "unrelated");
    // The full list proves both that a.tmp survived and that neither save left a temporary file of
    // another name.
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.rsr", "a.tmp", "x.tmp"}));

    // Only names are worked out here, so the folder /d need not exist. The results are fixed
    // literally: readme has no extension and gains .tmp, while notes.text becomes notest.tmp, with
    // a t kept before the dot.
    struct {
        const char* path;
        std::string temporary;
    } const names[] = {
        {"/d/notes.text", "/d/notest.tmp"},
        {"/d/readme", "/d/readme.tmp"},
        {"/d/x.tmp", "/d/x.tmp"},
        {"/d/a.rsr", "/d/a.tmp"},
        {"/d/a.b", "/d/a.tmp"},
    };
    for (const auto& n : names) {
        TQRCountedPtr<TQRFileBase> file;
        QRNewFile(file);
        file->SetPath(TQRHeapString(n.path), false);
        TQRHeapString temporary;
        TGWFileDocumentSaver::MakeTempName(file.Get(), temporary);
        EXPECT_EQ(Text(temporary), n.temporary) << n.path;
    }
    // The 300 characters are cut to 250, and with .tmp the name has 254, which stays under the
    // common limit of 255 bytes for a file name.
    std::string longName(300, 'n');
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    file->SetPath(TQRHeapString(("/d/" + longName).c_str()), false);
    TQRHeapString temporary;
    TGWFileDocumentSaver::MakeTempName(file.Get(), temporary);
    EXPECT_EQ(Text(temporary), "/d/" + std::string(250, 'n') + ".tmp");
    try {
        // A null file is refused by an exception with code -1, not by an empty name.
        TGWFileDocumentSaver::MakeTempName(nullptr, temporary);
        ADD_FAILURE();
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), -1);
    }
}

TEST_F(GWFileDocumentTest, SaveAsCopyAndTheChooser)
{
    // A document without a file asks for a name even for Save; a cancel is silent.
    auto fresh = NewCounted<TBytesDocument>();
    fresh->SetName(TQRHeapString("Untitled 7"));
    fresh->content = "fresh";
    fresh->SetChangeCount(2);
    // The chooser has no answer yet, so it reports a cancel, which the save passes on as code 0.
    EXPECT_EQ(Save(*fresh.Get(), kGWCmdSave), 0);
    ASSERT_EQ(fChooser.requests.size(), 1u);
    EXPECT_EQ(fChooser.requests[0].kind, TQRFileDialogKind::kSave);
    EXPECT_EQ(fChooser.requests[0].folder, fRoot) << "the last folder";
    EXPECT_EQ(fresh->GetChangeCount(), 2);
    // Nothing may be created in the folder before the user has chosen a name.
    EXPECT_TRUE(Names().empty());

    fChooser.answer = At("fresh.txt");
    EXPECT_EQ(Save(*fresh.Get(), kGWCmdSave), 1);
    EXPECT_EQ(Get("fresh.txt"), "fresh");
    // The first save to a chosen name ties the document to that file: the count of 2 drops to 0,
    // and the name changes from "Untitled 7" to the file's own.
    EXPECT_EQ(fresh->GetChangeCount(), 0);
    EXPECT_EQ(Text(fresh->GetNameText()), "fresh.txt");
    EXPECT_TRUE(fresh->IsForFile(*File("fresh.txt").Get()));
    ASSERT_FALSE(fApplication->lastFolders.empty());
    EXPECT_EQ(fApplication->lastFolders.back(), fRoot);
    ASSERT_EQ(fApplication->recentFiles.size(), 1u);
    // The path comes from the chooser and the type from GetRecentFileType, and the single entry
    // shows that the cancelled attempt added none.
    EXPECT_EQ(fApplication->recentFiles[0], (std::pair<std::string, TQRFourCC>{At("fresh.txt"), 'RCNT'}));

    // A copy is written, and the document stays modified and tied to its own file.
    fresh->content = "changed";
    fresh->SetChangeCount(1);
    fChooser.answer = At("copy.txt");
    EXPECT_EQ(Save(*fresh.Get(), kGWCmdSaveCopy), 1);
    EXPECT_EQ(Get("copy.txt"), "changed");
    // The copy holds the new content while the document's own file still has the old, which is why
    // the document must stay modified.
    EXPECT_EQ(Get("fresh.txt"), "fresh");
    EXPECT_EQ(fresh->GetChangeCount(), 1);
    EXPECT_EQ(Text(fresh->GetNameText()), "fresh.txt");
    EXPECT_TRUE(fresh->IsForFile(*File("fresh.txt").Get()));
    EXPECT_FALSE(fresh->IsForFile(*File("copy.txt").Get()));

    // Save As moves the document to the new file.
    fChooser.answer = At("moved.txt");
    EXPECT_EQ(Save(*fresh.Get(), kGWCmdSaveAs), 1);
    EXPECT_TRUE(fresh->IsForFile(*File("moved.txt").Get()));
    EXPECT_EQ(fresh->GetChangeCount(), 0);
}

TEST_F(GWFileDocumentTest, ALockedFileIsSavedOnlyWhenTheUserAgrees)
{
    // Write permission is missing for the owner too, which is what makes the file count as locked.
    Put("locked.txt", "kept", fs::perms(0444));
    auto document = Opened("locked.txt", "replaced");
    fAlerts.answers = {kGWLockedFileCancel};
    // Refusing the alert gives kQRErrUserCancelled, unlike a cancelled chooser, which gives 0.
    EXPECT_EQ(Save(*document.Get(), kGWCmdSave), kQRErrUserCancelled);
    ASSERT_EQ(fAlerts.alerts.size(), 1u);
    EXPECT_EQ(fAlerts.alerts[0].index, kGWAlertLockedFile);
    EXPECT_EQ(fAlerts.alerts[0].texts[0], "locked.txt");
    EXPECT_EQ(Get("locked.txt"), "kept");
    EXPECT_EQ(document->GetChangeCount(), 1);

    // Any answer is queued before the save, as the recorder replies during it. Here 0 is the one
    // that agrees to replace the file.
    fAlerts.answers = {0};
    EXPECT_EQ(Save(*document.Get(), kGWCmdSave), 1);
    EXPECT_EQ(Get("locked.txt"), "replaced");
    // Unlike an ordinary save, this one does not keep the mode: the owner's write bit, absent from
    // 0444, is set afterwards.
    EXPECT_NE(Mode("locked.txt") & 0200, 0u) << "unlocked";
}

TEST_F(GWFileDocumentTest, RevertOpenAsCopyAndMenus)
{
    Put("doc.txt", "on disk");
    auto document = Opened("doc.txt", "edited");
    TRecordingMenu& menu = Menu();
    document->SetupMenus();
    EXPECT_TRUE(menu.enabled[kGWCmdRevert]);
    // Reads the file again through ReadContent, so the edit is dropped and the count goes from 1
    // to 0.
    document->Revert();
    EXPECT_EQ(document->content, "on disk");
    EXPECT_EQ(document->GetChangeCount(), 0);
    EXPECT_EQ(document->GetDocumentKind(), kGWKindReverted);

    // Takes the file away behind the document's back, so the next revert has nothing to read.
    fs::remove(At("doc.txt"));
    document->SetChangeCount(1);
    try {
        document->Revert();
        ADD_FAILURE();
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrDocFileNotFound);
    }
    // The failed revert must leave the document modified, or closing it would lose the edits
    // without asking.
    EXPECT_EQ(document->GetChangeCount(), 1);

    // Without a file a revert only marks the document clean, and revert stays disabled.
    auto fresh = NewCounted<TBytesDocument>();
    fresh->content = "mine";
    fresh->SetChangeCount(3);
    fresh->SetupMenus();
    // The same recorder showed revert enabled for the first document, so the false comes from this
    // second SetupMenus.
    EXPECT_FALSE(menu.enabled[kGWCmdRevert]);
    fresh->Revert();
    EXPECT_EQ(fresh->GetChangeCount(), 0);
    EXPECT_EQ(fresh->content, "mine");

    // Opened as a copy: the content, no file, modified, untitled.
    OpenData();
    Put("template.txt", "template");
    auto copy = NewCounted<TBytesDocument>(File("template.txt").Get());
    // The second argument asks for a copy: the file is read but the document is not tied to it.
    copy->OpenFile(kGWCmdOpenFirst, true);
    EXPECT_EQ(copy->content, "template");
    EXPECT_EQ(copy->GetChangeCount(), 1);
    // rfind from position 0 gives 0 only when the text starts with the prefix, so the number after
    // "Untitled " is left open.
    EXPECT_EQ(Text(copy->GetNameText()).rfind("Untitled ", 0), 0u);
    EXPECT_FALSE(copy->GetSaver()->HasFile());
    EXPECT_FALSE(copy->IsForFile(*File("template.txt").Get()));
}

TEST_F(GWFileDocumentTest, OpenDocumentsAreFoundByTheirFile)
{
    Put("one.txt", "1");
    Put("two.txt", "2");
    // A hard link is a second name for the same file on disk, so comparing paths alone would miss
    // it.
    fs::create_hard_link(At("one.txt"), At("alias.txt"));
    auto one = Opened("one.txt", "1");
    auto two = Opened("two.txt", "2");
    // Carries the path of one.txt but is never opened on it. It is registered like the others, so
    // that the search has a candidate it must pass over.
    auto unsaved = NewCounted<TBytesDocument>(File("one.txt").Get());
    unsaved->RegisterOpenDocument();
    one->RegisterOpenDocument();
    two->RegisterOpenDocument();
    TQRCountedPtr<TGWDocument> found;
    TGWDocument::FindOpenDocument(*File("two.txt").Get(), found);
    EXPECT_EQ(found.Get(), two.Get());
    TGWDocument::FindOpenDocument(*File("alias.txt").Get(), found);
    EXPECT_EQ(found.Get(), one.Get()) << "the same file on disk; a document not tied to it does not count";
    // This relies on a temporary folder whose file system tells case apart; elsewhere ONE.TXT
    // would reach the same file as one.txt.
    TGWDocument::FindOpenDocument(*File("ONE.TXT").Get(), found);
    EXPECT_EQ(found.Get(), nullptr) << "names differing in case are other files";
}

TEST_F(GWFileDocumentTest, TemporaryFiles)
{
    auto fileless = NewCounted<TBytesDocument>();
    try {
        // A document with no file has nothing to delete on closing, so the flag is refused with
        // kQRErrInternal.
        fileless->SetTemporary(true);
        ADD_FAILURE();
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrInternal);
    }

    // Closing deletes the temporary file, which leaves the recent files.
    Put("scratch.txt", "scratch");
    auto scratch = Opened("scratch.txt", "scratch");
    scratch->SetTemporary(true);
    EXPECT_TRUE(scratch->IsTemporary());
    // The entry goes as soon as the document is marked temporary, before it is closed.
    EXPECT_EQ(fApplication->removedRecentFiles, (std::vector<std::string>{At("scratch.txt")}));
    scratch->Close();
    EXPECT_FALSE(fs::exists(At("scratch.txt")));
    // A command still queued for a closed document finds no file to save into.
    EXPECT_EQ(Save(*scratch.Get(), kGWCmdSave), kQRErrInternal);
    EXPECT_FALSE(scratch->IsForFile(*File("scratch.txt").Get()));

    // A save puts the data into a file of its own (asking for its name); the temporary file
    // goes then. A copy leaves the document on its temporary file, which is kept.
    Put("held.txt", "held");
    auto held = Opened("held.txt", "edited");
    held->SetTemporary(true);
    fChooser.answer = At("copy.txt");
    // The copy has to come before the real save, which ends the temporary state and deletes
    // held.txt.
    EXPECT_EQ(Save(*held.Get(), kGWCmdSaveCopy), 1);
    EXPECT_TRUE(fs::exists(At("held.txt")));
    fChooser.answer = At("saved.txt");
    EXPECT_EQ(Save(*held.Get(), kGWCmdSave), 1);
    // One request for the copy and one for the save, although the document had a file both times.
    EXPECT_EQ(fChooser.requests.size(), 2u) << "a temporary document always asks";
    EXPECT_FALSE(fs::exists(At("held.txt")));
    EXPECT_FALSE(held->IsTemporary());
    EXPECT_EQ(Get("saved.txt"), "edited");

    // Saved onto its own temporary path, the file stays.
    Put("same.txt", "same");
    auto same = Opened("same.txt", "same again");
    same->SetTemporary(true);
    // The chosen path is the temporary file itself, so deleting the old file after the save would
    // delete the data just written.
    fChooser.answer = At("same.txt");
    EXPECT_EQ(Save(*same.Get(), kGWCmdSave), 1);
    EXPECT_EQ(Get("same.txt"), "same again");
}

} // namespace
