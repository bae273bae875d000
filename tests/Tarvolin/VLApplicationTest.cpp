// The program's application: its batch commands and their folder choosers, its credits, and the
// whole program started for real on the headless back end: splash, menu bar, main loop, a new
// document and the question when quitting with unsaved changes.
#include "VLBatchTestSupport.h"
#include "VLDocumentTestSupport.h"

#include "gwf/GWApplicationScript.h"
#include "gwf/GWFakeServices.h"
#include "support/QRScopedEnv.h"

#include "GWAlertService.h"
#include "GWPartRegistry.h"
#include "QRDialogProvider.h"
#include "QRFrameWindow.h"
#include "QRMenuBase.h"
#include "QRResourceChain.h"
#include "QRScript.h"
#include "VLApplication.h"
#include "VLComponentResaver.h"
#include "VLDocument.h"
#include "VLEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace VLDocumentTest;
using GWTest::Text;

constexpr TQRFourCC kText = 'TEXT';

// What the batch commands handed on.
struct TBatchLog {
    std::vector<std::string> resaved;
    std::vector<std::vector<std::string>> localized;
};

// Batch tools and the folder chooser are replaced by recorders, so a command can be run without
// touching any folder. Both replacements are global and point into this fixture, so TearDown has
// to take them out before the members go.
class VLApplication : public GWTest::TDocumentTest {
protected:
    void SetUp() override
    {
        GWTest::TDocumentTest::SetUp();
        QRSetDialogProvider(&fChooser);
        // The first tool logs the single folder, the second adds one list for each call. The
        // lambdas hold `this`, so they must not stay installed after the test.
        VLSetBatchTools({[this](const TQRString& folder) { fBatch.resaved.push_back(Text(folder)); },
                         [this](const TQRString* folders) {
                             fBatch.localized.push_back({});
                             // The folders arrive as a bare pointer without a count. Four is the
                             // number of localizer choosers, one for each title.
                             for (int32 i = 0; i < 4; ++i)
                                 fBatch.localized.back().push_back(Text(folders[i]));
                         }});
        TVLApplication::Create(fApp);
    }
    void TearDown() override
    {
        // The application goes first, while the tools and the chooser it was made with are still
        // in place. The globals are then reset in the reverse order of SetUp.
        fApp = nullptr;
        VLSetBatchTools({});
        QRSetDialogProvider(nullptr);
        GWTest::TDocumentTest::TearDown();
    }

    TScriptedChooser fChooser;
    TBatchLog fBatch;
    TQRCountedPtr<TGWApplication> fApp;
};

TEST_F(VLApplication, BatchCommandsAskEveryChooserAndRunOnlyWithAllFolders)
{
    using TAnswers = std::vector<std::optional<std::string>>;
    // Taken from the program's own table, so the test requires the choosers to be asked in the
    // order of that table.
    const std::vector<std::string> localizerTitles(std::begin(kVLLocalizerFolderTitles),
                                                   std::end(kVLLocalizerFolderTitles));
    struct TCase {
        int32 command;
        TAnswers answers;
        std::vector<std::string> titles;
        TBatchLog ran;
    };
    const std::vector<std::string> four = {"/old/en/", "/new/en/", "/old/fr/", "/out/"};
    // An answer of nullopt is a cancel. Only rows with every folder given expect a log entry: the
    // first row expects one localizer call with all four paths, while the second, cancelled at its
    // first chooser, still expects four titles but an empty log.
    const TCase cases[] = {
        {kVLCmdLocalizeIncrementally, {four[0], four[1], four[2], four[3]}, localizerTitles, {{}, {four}}},
        {kVLCmdLocalizeIncrementally, {std::nullopt, four[1], four[2], four[3]}, localizerTitles, {}},
        {kVLCmdLocalizeIncrementally, {four[0], four[1], std::nullopt, four[3]}, localizerTitles, {}},
        {kVLCmdLocalizeIncrementally, {four[0], four[1], four[2], std::nullopt}, localizerTitles, {}},
        {kVLCmdResaveComponents, {"/components/"}, {""}, {{"/components/"}, {}}},
        {kVLCmdResaveComponents, {std::nullopt}, {""}, {}},
    };
    for (const TCase& c : cases) {
        // `&c - cases` is the row's index. It works only because `c` is a reference into the
        // array; a copy would have an unrelated address.
        SCOPED_TRACE(std::to_string(c.command) + " after " + std::to_string(&c - cases));
        // One chooser and one log serve all rows, so answers, requests and log are set anew.
        // Otherwise a cancelled row would still show the calls of the row before.
        fChooser.answers.assign(c.answers.begin(), c.answers.end());
        fChooser.requests.clear();
        fBatch = {};
        // True is expected for the cancelled rows too: a cancel stops the tool, but the command
        // still counts as handled.
        EXPECT_TRUE(fApp->DoCommand(c.command));
        std::vector<std::string> titles;
        for (const TQRFileDialogRequest& request : fChooser.requests) {
            EXPECT_EQ(request.kind, TQRFileDialogKind::kFolder);
            titles.push_back(request.title);
        }
        EXPECT_EQ(titles, c.titles) << "every chooser is asked, in order, also after a cancel";
        // Whole logs are compared, so a second call of a tool, or a call of the other one, fails
        // as well as a wrong path.
        EXPECT_EQ(fBatch.resaved, c.ran.resaved);
        EXPECT_EQ(fBatch.localized, c.ran.localized);
    }
}

TEST_F(VLApplication, BatchCommandsStayEnabledWithNoDocumentButNotUnderAModalWindoid)
{
    ASSERT_EQ(GWCountOpenDocuments(), 0u);
    Menu();
    for (bool modal : {false, true}) {
        SCOPED_TRACE(modal);
        // Made anew for each pass and gone at its end, so the modal state of one pass does not
        // reach the next.
        TGWFakeServices services;
        services.modalWindoid = modal;
        // Cleared so that the flags read below come from this pass's SetupMenus and not from the
        // one before.
        Menu().enabled.clear();
        fApp->SetupMenus();
        EXPECT_EQ(Menu().enabled[kVLCmdResaveComponents], !modal);
        EXPECT_EQ(Menu().enabled[kVLCmdLocalizeIncrementally], !modal);
        EXPECT_EQ(Menu().enabled[kGWCmdQuit], !modal) << "the framework's own set-up ran first";
    }
}

TEST_F(VLApplication, TheSplashAndTheAboutBoxShowTheCreditsBesideTheVersion)
{
    TGWPartRegistry::Reset();
    RegisterFrameworkParts();
    OpenData();
    TQRResource* credits = nullptr;
    ASSERT_EQ(QRGetResource('Text', kVLCreditsTextID, &credits, true), kQRNoError);
    // The text is copied by the resource's own size, terminator included, so the string stays
    // valid after the Release below.
    std::string expected(reinterpret_cast<const char*>(credits->data), size_t(credits->size));
    credits->Release();
    // The stored zero byte is part of the resource but not of the shown text. It is checked and
    // then removed, or the comparison with the part's value would fail by one character.
    ASSERT_EQ(expected.back(), '\0');
    expected.pop_back();
    ASSERT_NE(expected.find('\r'), std::string::npos) << "lines broken by CR";
    TQRString255 version;
    fApp->GetVersionString(version);
    // The splash window and the about dialog are separate resources filled by the same
    // PrepareAboutBox, so both go through the same checks.
    for (auto [type, id] : {std::pair{kGWTypeWindow, int16(10500)}, std::pair{kGWTypeDialog, int16(10501)}}) {
        SCOPED_TRACE(id);
        TQRCountedPtr<TGWLeafPart> window;
        TGWPartRegistry::LoadPart(type, id, &window, false);
        ASSERT_TRUE(window);
        fApp->PrepareAboutBox(*window.Get());
        // A missing part gives an empty string instead of a crash, and the comparison with the
        // credits then fails.
        auto textOf = [&](TQRFourCC part) {
            TQRHeapString text;
            IGWPart* found = window->FindPartByID(part);
            if (found)
                found->GetValue(&text, kGWTypeString);
            return Text(text);
        };
        EXPECT_EQ(textOf(kGWPartCredits), expected);
        EXPECT_EQ(textOf(kGWPartVersion), Text(version));
        window->Detach();
    }
    TGWPartRegistry::Reset();
}

TEST_F(VLApplication, NamesComeFromTheProgramsStringList)
{
    OpenData();
    const std::pair<int32, const char*> cases[] = {
        {0, "Tarvolin Software"}, {1, "Tarvolin"}, {2, "Tarvolin Preferences"}, {3, "Tarvolin"}, {4, "Shared"}, {5, ""}};
    for (auto [selector, expected] : cases) {
        // The text starts filled so that selector 5, which has no name, must actively empty it.
        // With an empty start, a call that left the text alone would pass too.
        TQRString255 text("left over");
        fApp->GetAppString(selector, text);
        EXPECT_EQ(Text(text), expected) << selector;
    }
}

// The head of the resource chain while the application opened the document, and after.
TQRResourceFile* gHeadWhileMaking = nullptr;

TEST_F(VLApplication, OpeningRecordsTheChainHeadForTheDocumentOnlyWhileItIsMade)
{
    OpenData();
    TQRResourceFile* head = QRGetResourceChainHead();
    ASSERT_NE(head, nullptr);
    // The factory notes the opening head before it changes the chain, which shows that the head
    // was recorded before the factory was called.
    auto record = [](TQRFileBase*, TQRCountedPtr<TGWDocument>& out) {
        gHeadWhileMaking = VLGetOpeningChainHead();
        // A document opening its own file puts that file at the head meanwhile.
        QRSetResourceChainHead(nullptr);
        out.Adopt(new TGWDocument);
    };
    auto failing = [](TQRFileBase*, TQRCountedPtr<TGWDocument>&) {
        gHeadWhileMaking = VLGetOpeningChainHead();
        throw TQRException(kQRErrCannotOpen);
    };
    // The first factory is expected to take the call with a file of type 'Text', the second the
    // call without file or type. One opening thus succeeds and the other throws.
    VLSetDocumentFactories({record, failing});
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    TQRCountedPtr<TGWDocument> document;
    fApp->OpenFile(document, kGWCmdOpenFirst, file.Get(), 'Text');
    EXPECT_TRUE(document);
    EXPECT_EQ(gHeadWhileMaking, head);
    EXPECT_EQ(VLGetOpeningChainHead(), nullptr);
    // The factory left the chain without a head. It is put back so that the second opening has the
    // same head to record.
    QRSetResourceChainHead(head);
    // Emptied so that the check after the throw can only be met by the failing factory's own note.
    gHeadWhileMaking = nullptr;
    EXPECT_THROW(fApp->OpenFile(document, kGWCmdOpenFirst, nullptr, 0), TQRException);
    EXPECT_EQ(gHeadWhileMaking, head);
    EXPECT_EQ(VLGetOpeningChainHead(), nullptr) << "a failed opening leaves no head behind";
}

TEST_F(VLApplication, TheComponentResaveEndsWithOneAlertOfItsCountsAndTheFilesLeftAlone)
{
    OpenData();
    ASSERT_EQ(QRLoadFileTypes(11000, *QRGetFileTypes()), kQRNoError);
    // mkdtemp replaces the six X's in place, so the name has to be a writable string and not a
    // temporary.
    std::string root = (std::filesystem::temp_directory_path() / "vlapp-XXXXXX").string();
    ASSERT_NE(::mkdtemp(root.data()), nullptr);
    // Symbolic links are resolved because the alert's text is compared with a path built from this
    // root. The closing slash lets leaf names be appended directly.
    root = std::filesystem::canonical(root).string() + "/";
    auto make = [&](const std::string& leaf, const std::string& component) {
        TQRCountedPtr<TQRFileBase> file = QRResourceTest::FileObject(root + leaf);
        ASSERT_EQ(QRCreateResourceFile(file.Get(), kQRCreatorTarvolin, kQRTypeResourceFile, true), kQRNoError);
        // Declared before the resource file, so it is destroyed after it: the chain's top is
        // restored once the file object is gone.
        RestoreResourceChainTop chain;
        TQRResourceFile resourceFile(file.Get(), true, false);
        ASSERT_EQ(QRResourceTest::Add(resourceFile, 'COMP', 128, component), kQRNoError);
        ASSERT_EQ(resourceFile.Close(), kQRNoError);
    };
    // One file holds a complete component and the other a record of 40 bytes, too short for one.
    // That gives the two counts of the summary, one re-saved and one left alone.
    make("good.rsr", VLBatchTest::ComponentBytes(1, 2, "Good", "Sub", 3, 100));
    make("short.rsr", std::string(40, 'x'));
    // An empty set takes the fixture's recorders out, so the command below runs the real re-save
    // and changes the files on disk.
    VLSetBatchTools({});
    fChooser.answers = {root};
    fApp->DoCommand(kVLCmdResaveComponents);
    ASSERT_EQ(fAlerts.alerts.size(), 1u);
    // The expected line goes through the program's own formatter. The test therefore fixes the
    // path, reason, error code and resource id of the skipped file, not the wording.
    TVLSkippedFile skip;
    skip.path.AssignCString((root + "short.rsr").c_str());
    skip.reason = TVLSkipReason::kShortRecord;
    skip.code = kQRErrEndOfData;
    skip.id = 128;
    TQRHeapString line;
    VLDescribeSkip(skip, line);
    // A note (kind 0, the information image) with OK alone, not the stop alert with Cancel.
    const TGWAlertRecorder::TAlert& alert = fAlerts.alerts[0];
    EXPECT_EQ(alert.kind, TGWAlertRecorder::TKind::kButtons);
    EXPECT_EQ(alert.alertKind, 0);
    EXPECT_EQ(alert.options, 0);
    EXPECT_EQ(alert.labels, std::vector<std::string>{"OK"});
    EXPECT_EQ(alert.listID, kVLResaveSummaryStrings);
    // These fill ^0, ^1 and ^2 of the summary string in that order. The third starts with a CR, so
    // the skipped file's line begins below the counts; the pattern itself has no break before ^2.
    EXPECT_EQ(alert.texts, (std::vector<std::string>{"1", "1", "\r" + Text(line)}));
    TQRHeapString summary;
    ASSERT_EQ(QRGetIndString(summary, alert.listID, alert.index), kQRNoError);
    EXPECT_EQ(Text(summary), "Files re-saved: ^0. Files left as they were: ^1.^2");
    // The overload with an error code does not throw, so trouble in removing the folder cannot
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

// The program as it starts: its own application made by the framework's main run, with the
// data file beside the test program, the user's folders in a folder of the test's own.
class VLProgramRun : public TDocumentFixture {
protected:
    void SetUp() override
    {
        TDocumentFixture::SetUp();
        // The run opens the data file and the file types itself.
        fData.reset();
        QRFreeFileTypes();
        QRResetResourceChain();
        RegisterProgramParts();
        std::filesystem::create_directories(At("home"));
        std::filesystem::create_directories(At("runtime"));
        // The variables must be set before the run, since the program finds its folders through
        // them. The preferences are later read below the config folder named here.
        fHome = std::make_unique<TQRScopedEnv>("HOME", At("home").c_str());
        fConfig = std::make_unique<TQRScopedEnv>("XDG_CONFIG_HOME", At("config").c_str());
        fRuntime = std::make_unique<TQRScopedEnv>("TARVOLIN_RUNTIME_DIR", At("runtime").c_str());
        const std::filesystem::path shots = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwf-shots";
        std::filesystem::create_directories(shots);
        fBackEnd->SetShotFolder(shots.string());
        // Each test's shim is new: the window classes are registered with it again.
        QRClassesRegistered = 0;
        // The framework's application is the one that runs.
        SetCurrentOwner(nullptr);
        fApplication.reset();
        // Without a scripted chooser or a recording alert service, the save question comes up as a
        // real window, which the scripts can probe, click and answer by key.
        QRSetDialogProvider(nullptr);
        GWSetAlertService(nullptr);
    }
    void TearDown() override
    {
        fRuntime.reset();
        fConfig.reset();
        fHome.reset();
        TDocumentFixture::TearDown();
        QRFrameWindow = nullptr;
    }

    // The script has to be complete and handed over before the main run starts, because the call
    // returns only when the program has quit. Failures met on the way are reported afterwards,
    // each as its own test failure.
    int32 Run(TQRScript script)
    {
        fBackEnd->SetScript(script);
        const int32 status = GWApplicationMainRun(TVLApplication::Create);
        EXPECT_TRUE(fBackEnd->Finish());
        for (const std::string& failure : fBackEnd->GetFailures())
            ADD_FAILURE() << failure;
        return status;
    }
    // Null unless exactly one document is open and it is the program's own class, so a caller's
    // null check covers none, several and a foreign kind.
    TVLDocument* OpenedDocument() const
    {
        return GWCountOpenDocuments() == 1 ? dynamic_cast<TVLDocument*>(GWGetOpenDocumentAt(0)) : nullptr;
    }

    std::unique_ptr<TQRScopedEnv> fHome, fConfig, fRuntime;
};

constexpr uint32 kSplashColour = 0x2C3B50;
constexpr uint32 kDesktopColour = 0x4D4D5E;
// The stem of the first title's "T", and the bar beside the titles.
constexpr TQRPoint kFirstTitleStem = {29, 14};
constexpr uint32 kTitleColour = 0xD1D1D6;
constexpr TQRPoint kBarBeside = {800, 14};
constexpr uint32 kBarColour = 0x30303A;
// The save question's third button.
constexpr TQRPoint kDontSaveButton = {572, 470};

TEST_F(VLProgramRun, StartsWithItsSplashMenuBarAndLoopMakesAnUntitledDocumentAndQuits)
{
    // Filled by a step of the script while the program runs. The document is gone when Run
    // returns, so its names are copied out here and compared afterwards.
    std::string name, title;
    TQRScript script;
    // These calls only record steps; nothing is played until Run. The middle of the screen is
    // probed before and after the space key, and the change from splash to desktop colour shows
    // that the splash has closed.
    script.Settle().Shot("program-splash").Probe(640, 400, kSplashColour, 2).Key("space").Settle();
    script.Probe(640, 400, kDesktopColour, 2)
        .Shot("program-started")
        .Probe(kFirstTitleStem.x, kFirstTitleStem.y, kTitleColour, 24)
        .Probe(kBarBeside.x, kBarBeside.y, kBarColour, 12);
    // The check is run during the script, with the program up: 20 editor descriptors then, against
    // 0 after the quit.
    GWTest::Holds(*fBackEnd, script, [&] { return VLCountEditorDescriptors() == 20; });
    script.Key("ctrl+n").Settle();
    GWTest::Holds(*fBackEnd, script, [&] {
        TVLDocument* document = OpenedDocument();
        if (!document)
            return false;
        name = document->GetNameText().Buffer();
        title = Text(*document->GetRoot().GetName());
        return true;
    });
    // The new document has no changes, so no answer to a save question is scripted: the key alone
    // must end the program.
    script.Key("ctrl+q").ExpectExit(100);
    EXPECT_EQ(Run(script), 0);
    EXPECT_EQ(name, "Untitled 1");
    EXPECT_EQ(title, name) << "the window's root keeps the document's name";
    EXPECT_EQ(VLCountEditorDescriptors(), 0u) << "the quit let the descriptors go";
    // The program's five values close the framework's record, in their order and forms.
    const std::string preferences =
        QRResourceTest::ReadBytes(At("config/Tarvolin Software/Tarvolin/Tarvolin Preferences"));
    // Only the start and the end of the record are fixed; the framework's own values in between
    // may differ.
    ASSERT_TRUE(preferences.starts_with("MApP {\r\n")) << preferences;
    EXPECT_TRUE(preferences.ends_with("\r\n TvSt 2\r\n TvSE 1\r\n Mont 65537\r\n AppP 0\r\n AppF 0\r\n }\r\n"))
        << preferences;
}

enum class TSaveAnswer { kSave, kDontSave, kCancelFirst };

class VLProgramQuit : public VLProgramRun, public testing::WithParamInterface<TSaveAnswer> {};

TEST_P(VLProgramQuit, WithUnsavedChangesAsksAndDoesWhatTheAnswerSays)
{
    const TSaveAnswer answer = GetParam();
    // Resource 129 has no name, so the saved file also shows that a missing name stays missing.
    const std::string path = MakeFile("edited.rsr", {{kText, 128, "a", "first"}, {kText, 129, "b"}});
    // Read before the run, as the reference for the answers that must leave the file untouched.
    const std::string before = QRResourceTest::ReadBytes(path);
    TQRScript script;
    script.Settle().Key("space").Settle().Drop(640, 400, {path}).Settle();
    GWTest::Holds(*fBackEnd, script, [&] {
        TVLDocument* document = OpenedDocument();
        if (!document)
            return false;
        // The edit is made directly on the document, without the editor's windows. CountChange
        // then marks it as changed, which is what makes the quit ask.
        TQRHeapString renamed("renamed");
        FindEntry(document->GetRoot(), kText, 128)->SetInfo(128, 0, &renamed);
        document->CountChange(23000);
        return true;
    });
    // The question comes up in the middle of the screen.
    script.Key("ctrl+q").Settle().Shot("program-save-question").Probe(640, 400, 0xEDEDED, 8);
    // After the cancel the document must still be open with its changes, and all 20 descriptors
    // present: a quit that is called off may not have let anything go. The second quit must then
    // ask again.
    if (answer == TSaveAnswer::kCancelFirst) {
        script.Key("Escape").Settle();
        GWTest::Holds(*fBackEnd, script, [&] {
            return OpenedDocument() && OpenedDocument()->GetChangeCount() != 0 && VLCountEditorDescriptors() == 20;
        });
        script.Probe(640, 400, kDesktopColour, 40).Key("ctrl+q").Settle().Probe(640, 400, 0xEDEDED, 8);
    }
    // Return takes the question's default, Save. The cancel case comes through the other branch,
    // so its second question is answered with Don't Save and it too expects an unchanged file.
    if (answer == TSaveAnswer::kSave)
        script.Key("Return");
    else
        script.Click(kDontSaveButton.x, kDontSaveButton.y);
    script.ExpectExit(100);
    EXPECT_EQ(Run(script), 0);
    if (answer == TSaveAnswer::kSave) {
        std::vector<std::string> names;
        // An absent name is written as "-", which keeps it apart from an empty one. The sort below
        // makes the check independent of the order in which the file stores its resources.
        for (const TRaw& r : ContentsOf(path))
            names.push_back(std::to_string(r.id) + " " + r.name.value_or("-"));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"128 renamed", "129 -"}));
    } else {
        EXPECT_EQ(QRResourceTest::ReadBytes(path), before) << "the file stays as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, VLProgramQuit,
                         testing::Values(TSaveAnswer::kSave, TSaveAnswer::kDontSave, TSaveAnswer::kCancelFirst));

} // namespace
