// The application's file and window services with fake framework services and a scripted
// chooser: the open flow with its type choice and the options hook's final call, the save
// dialog, the types per command, the preferences applied, the about box, and the windows it
// asks the framework about.
#include "GWApplication.h"
#include "GWApplicationTrees.h"
#include "GWFakeServices.h"
#include "GWFrameworkCommands.h"
#include "GWHomeFolder.h"
#include "GWMessages.h"
#include "GWTestSupport.h"
#include "QRColorScheme.h"
#include "QRDialogProvider.h"
#include "QRFileTypeList.h"
#include "QRScreenList.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Answers in order; records the folder, name and filter each chooser showed.
class TChooser final : public TQRDialogProvider {
public:
    // The chooser installs itself for as long as it lives. Its destructor takes the pointer out
    // again and resets the file dialogs, so that what one test chose does not carry over to the
    // next.
    TChooser() { QRSetDialogProvider(this); }
    ~TChooser() override
    {
        QRSetDialogProvider(nullptr);
        QRResetFileDialogs();
    }

    TQRFileDialogResult Run(const TQRFileDialogRequest& request) override
    {
        // The request is recorded before an answer is looked for, so a cancelled chooser is in the
        // list too. With no answer queued the default result goes back, which the dialogs take as
        // cancelled.
        shown.push_back(request);
        if (answers.empty())
            return {};
        TQRFileDialogResult result = answers.front();
        answers.pop_front();
        return result;
    }
    // The fields are: chosen, the path, the filter the chooser ended on, and whether its options
    // box was checked. A filter of -1 stands for a chooser that cannot tell.
    void Choose(const std::string& path, int32 filter = -1) { answers.push_back({true, path, filter, true}); }

    std::deque<TQRFileDialogResult> answers;
    std::vector<TQRFileDialogRequest> shown;
};

// Builds one type entry; each extension is turned into its code and then into the form the list
// stores.
TQRFileTypeEntry Entry(TQRFourCC type, const char* name, std::initializer_list<const char*> extensions)
{
    TQRFileTypeEntry entry;
    entry.SetType(type);
    entry.name.AssignCString(name);
    for (const char* extension : extensions)
        entry.AddExtension(QRExtensionToListCode(QRExtensionToCode(extension)));
    return entry;
}

// Its types: resource files, which three entries open ("rsr"), and texts ("txt"). It writes
// into a log what the open flow asks of it.
class TFilesApplication final : public TGWApplication {
public:
    using TGWApplication::ResetPreferencesDialog;

    void GetOpenFileTypes(int32, TQRFileTypeList* list) override
    {
        // The order matters to the tests: the chooser's filter 1 is the first entry here and
        // filter 4 the last. Three entries share "rsr", so the extension alone cannot settle the
        // type and a choice is needed.
        list->Add(Entry('rsr ', "Resources", {"rsr"}));
        list->Add(Entry('Text', "Text", {"txt"}));
        list->Add(Entry('dta ', "Data", {"rsr"}));
        list->Add(Entry('Skin', "Skins", {"rsr"}));
    }
    bool ChooseFileType(int32 command, const TQRFileTypeList& types, TQRFourCC& type) override
    {
        // Logs how many types are left to choose from, then lets the framework make the real
        // choice.
        log.push_back("choose " + std::to_string(types.GetCount()));
        return TGWApplication::ChooseFileType(command, types, type);
    }
    int32 FileDialogHook(int32 code, int32 command, TQRFileTypeList* list, TQRFourCC type, bool final,
                         bool& wantFinal) override
    {
        // The framework's answer is kept, so its own request for a final call still works. Only a
        // final accept can be overruled, by turning the answer into 0.
        int32 answer = TGWApplication::FileDialogHook(code, command, list, type, final, wantFinal);
        if (code == kQROptionsAccept) {
            log.push_back(std::string("hook") + (final ? " final" : ""));
            if (final && refuseFinal)
                answer = 0;
        }
        return answer;
    }

    std::vector<std::string> log;
    bool refuseFinal = false;
};

class GWApplicationFiles : public TGWHomeFolder {
protected:
    void SetUp() override
    {
        TGWHomeFolder::SetUp();
        // The undo limit and the screen mask are globals that applying preferences changes, so
        // their values are kept here and put back in TearDown once the application is gone.
        fUndoLimit = GetUndoLimit();
        fScreenMask = QRScreenMask;
        fApp.Adopt(new TFilesApplication);
    }
    void TearDown() override
    {
        fApp = nullptr;
        SetUndoLimit(fUndoLimit);
        QRSetScreenMask(fScreenMask);
        QRFreeFileTypes();
        TGWHomeFolder::TearDown();
    }

    // The open command's dialog; its file's path, or "none".
    std::string Open(TQRFourCC& type)
    {
        TQRCountedPtr<TQRFileBase> file;
        // A file comes back only when the whole flow went through; a cancel at either dialog or a
        // refusal by the hook leaves it empty and gives "none".
        fApp->ShowOpenDialog(kGWCmdOpenFirst, file, type, QREmptyString);
        return file ? std::string(file->GetPathText().Buffer()) : "none";
    }

    GWTest::TThemeColorsSnapshot fTheme;
    // The services and the chooser are declared before the application, so they are still there
    // whenever it is destroyed.
    TGWFakeServices fServices;
    TChooser fChooser;
    TQRCountedPtr<TFilesApplication> fApp;
    int32 fUndoLimit = 0;
    uint32 fScreenMask = 0;
};

TEST_F(GWApplicationFiles, TheOpenFlowChoosesAmongTheMatchingTypesThenAsksTheHookOnceMore)
{
    Put("docs/a.rsr", "");
    Put("docs/b.txt", "");
    // Takes a file and remembers the folder it lies in, which is why every chooser below is
    // expected to start in docs/.
    fApp->SetLastOpenFolder(*File("docs/a.rsr").Get());
    // The chooser's filters: every readable type, then 'rsr ', 'Text', 'dta ' and 'Skin'.
    struct TCase {
        // The answer, filter and choice are what the user does; the path, type and log are what
        // must come of it. The choice counts from 0 within the matching types, not within the
        // application's whole list.
        const char* what;
        std::string answer;
        int32 filter;
        int32 choice;
        bool refuseFinal;
        std::string path;
        TQRFourCC type;
        std::vector<std::string> log;
    };
    const std::vector<std::string> choseOfThree = {"hook", "choose 3", "hook final"};
    // With filter 0, a.rsr matches 'rsr ', 'dta ' and 'Skin' but not 'Text', so three are offered
    // and choice 1 is 'dta '. With filter 3 only the third entry, 'dta ', is left and the count is
    // 1. The order of the cases matters too: the last one shows what the one before it left
    // behind.
    const TCase cases[] = {
        // The hook, asked when the chooser closed with its box checked, asks to see the type.
        {"three types, the second chosen", At("docs/a.rsr"), 0, 1, false, At("docs/a.rsr"), 'dta ', choseOfThree},
        {"no choice dialog: the first", At("docs/a.rsr"), 0, kGWChoiceUnavailable, false, At("docs/a.rsr"), 'rsr ',
         choseOfThree},
        {"the choice cancelled", At("docs/a.rsr"), 0, kGWChoiceCancelled, false, "none", '****',
         {"hook", "choose 3"}},
        {"one type", At("docs/b.txt"), 0, 0, false, At("docs/b.txt"), 'Text', {"hook", "choose 1", "hook final"}},
        {"no type", At("docs/c.png"), 0, 0, false, "none", '****', {"hook", "choose 0"}},
        {"the final call refuses", At("docs/a.rsr"), 0, 0, true, "none", '****', choseOfThree},
        {"the chooser's filter", At("docs/a.rsr"), 3, 0, false, At("docs/a.rsr"), 'dta ',
         {"hook", "choose 1", "hook final"}},
        {"cancelled", "", 0, 0, false, "none", '****', {}},
    };
    for (const TCase& c : cases) {
        fApp->log.clear();
        fApp->refuseFinal = c.refuseFinal;
        fServices.typeChoice = c.choice;
        // The cancelled case queues nothing, and the empty queue is what makes the chooser report
        // a cancel.
        if (!c.answer.empty())
            fChooser.Choose(c.answer, c.filter);
        // Starts at 0, so a '****' after a failed flow must have been written by the flow and is
        // not left over.
        TQRFourCC type = 0;
        EXPECT_EQ(Open(type), c.path) << c.what;
        EXPECT_EQ(type, c.type) << c.what;
        EXPECT_EQ(fApp->log, c.log) << c.what;
        EXPECT_EQ(fChooser.shown.back().folder, At("docs/")) << c.what;
    }
    // The filter the chooser ended on is the command's default: the cancelled chooser began
    // with it.
    EXPECT_EQ(fChooser.shown.back().filterIndex, 3);
    // Filter 3 is the third type, 'dta '. The default is kept per command, so the next command
    // still has none and gives '****'.
    EXPECT_EQ(fApp->GetDefaultFileType(kGWCmdOpenFirst), TQRFourCC('dta '));
    EXPECT_EQ(fApp->GetDefaultFileType(kGWCmdOpenFirst + 1), TQRFourCC('****'));
}

TEST_F(GWApplicationFiles, TheOptionsHookIsNotAskedWhenTheBoxIsUnchecked)
{
    Put("docs/a.rsr", "");
    // The last field is the options box, unchecked here. The hook then gets no call at all, not
    // even the final one, while the choice among the three types still takes place; index 2 is
    // 'Skin'.
    fChooser.answers.push_back({true, At("docs/a.rsr"), 0, false});
    TQRFourCC type = 0;
    fServices.typeChoice = 2;
    EXPECT_EQ(Open(type), At("docs/a.rsr"));
    EXPECT_EQ(type, TQRFourCC('Skin'));
    EXPECT_EQ(fApp->log, std::vector<std::string>{"choose 3"});
}

TEST_F(GWApplicationFiles, TheCommandsDefaultTypeStandsOnlyWhenItsListHasIt)
{
    TQRFileTypeList list;
    TQRFourCC type = 0;
    for (TQRFourCC given : {TQRFourCC('Text'), TQRFourCC('PICT'), TQRFourCC('****')}) {
        fApp->SetDefaultFileType(1021, given);
        // GetOpenFileTypes only adds to the list it is given, so the list is emptied in each round
        // for the four entries to be counted afresh.
        list.RemoveAll();
        fApp->GetFileTypeFor(1021, list, type);
        EXPECT_EQ(list.GetCount(), 4u);
        // 'PICT' is not among the application's types, so it falls back to '****', while 'Text' is
        // kept as given.
        EXPECT_EQ(type, given == 'PICT' ? TQRFourCC('****') : given);
    }
    // The framework's own types need a list to go into.
    TGWApplication plain;
    EXPECT_THROW(plain.GetOpenFileTypes(1020, nullptr), TQRException);
}

TEST_F(GWApplicationFiles, ANewFileObjectStartsInTheLastOpenFolderOrTheDocuments)
{
    TQRCountedPtr<TQRFileBase> file;
    // No folder has been remembered yet, so the file object starts in the home's Documents, which
    // is made first. Once a last open folder is set it takes precedence.
    fs::create_directories(At("home/Documents"));
    fApp->NewFileObject(kGWCmdOpenFirst, file);
    EXPECT_EQ(std::string(file->GetPathText().Buffer()), At("home/Documents/"));
    Put("docs/a.rsr", "");
    fApp->SetLastOpenFolder(*File("docs/a.rsr").Get());
    fApp->NewFileObject(kGWCmdOpenFirst, file);
    EXPECT_EQ(std::string(file->GetPathText().Buffer()), At("docs/"));
}

TEST_F(GWApplicationFiles, TheSaveDialogKeepsItsFolderAndGivesAFileItsOwnType)
{
    fs::create_directories(At("out"));
    // This is the global list of types, filled here by hand and freed in TearDown.
    TQRFileTypeList& types = *QRGetFileTypes();
    fApp->GetOpenFileTypes(1020, &types);
    TQRCountedPtr<TQRFileBase> file = File("out/untitled");
    TQRFourCC type = '****';
    // No answer is queued, so the dialog is cancelled. The last save folder is then still the home
    // folder and not out/, where the file lies: only a completed save moves it.
    EXPECT_FALSE(fApp->SaveFileDialog(file.Get(), &types, type, nullptr, nullptr, nullptr, nullptr));
    TQRCountedPtr<TQRFileBase> folder;
    fApp->GetLastSaveFolder(folder);
    EXPECT_EQ(std::string(folder->GetPathText().Buffer()), At("home/"));

    // A chooser that cannot tell its filter leaves '****': the name's extension decides.
    fChooser.answers.push_back({true, At("out/notes.txt"), -1, false});
    // The type is still '****' and the filter is -1, so 'Text' can only come from the ".txt" in
    // the chosen name.
    EXPECT_TRUE(fApp->SaveFileDialog(file.Get(), nullptr, type, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(std::string(file->GetPathText().Buffer()), At("out/notes.txt"));
    EXPECT_EQ(type, TQRFourCC('Text'));
    fApp->GetLastSaveFolder(folder);
    EXPECT_EQ(std::string(folder->GetPathText().Buffer()), At("out/"));
}

TEST_F(GWApplicationFiles, ApplyingThePreferences)
{
    TGWAppSettings& settings = fApp->GetPreferences().settings;
    settings.undoLimit = 3;
    settings.screenMask = 0x10003;
    settings.showCornerWindow = false;
    fApp->GetPreferences().uiFlags.desktopPictures = false;
    // The key colours as read stay as they are; a changed one is applied.
    std::vector<TQRRGB48> before;
    // Taken before anything is applied, to show that only the colour changed below differs
    // afterwards, and to put that one back at the end.
    for (int32 i = 0; i < kGWPreferenceKeyColors; ++i)
        before.push_back(QRGlobalColorScheme.GetKeyColor(i));
    fApp->GetKeyColors()[2] = {1.0f, 0.5f, 0.0f};

    fApp->ApplyPreferences();
    EXPECT_EQ(GetUndoLimit(), 3);
    EXPECT_EQ(QRScreenMask, 0x10003u);
    EXPECT_EQ(fServices.corner, std::vector<bool>{false});
    EXPECT_TRUE(fServices.backgroundFlags.empty()) << "no layer window";
    ASSERT_EQ(fApp->CountQueued(), 1u);
    EXPECT_EQ(fApp->GetQueued(0)->number, kGWCmdMenuBar);
    for (int32 i = 0; i < kGWPreferenceKeyColors; ++i) {
        if (i != 2) {
            EXPECT_EQ(QRGlobalColorScheme.GetKeyColor(i), before[size_t(i)]) << i;
        }
    }
    // The components go from 0 to 1 onto 0 to 65535 with rounding: 0.5 gives 32767.5, which
    // becomes 32768.
    EXPECT_EQ(QRGlobalColorScheme.GetKeyColor(2), (TQRRGB48{65535, 32768, 0}));

    // The desktop flags are passed on only when there is a layer window, so the first round
    // recorded none and this one records a single value.
    fServices.layerWindow = true;
    fApp->ApplyPreferences();
    EXPECT_EQ(fServices.backgroundFlags, std::vector<int32>{4});
    // The colour scheme is global and outlives the application, so the changed colour is restored.
    QRGlobalColorScheme.SetKeyColor(2, before[2]);
}

TEST_F(GWApplicationFiles, TheAboutBoxShowsTheVersionAndRunsModally)
{
    fApp->LoadDialog();
    EXPECT_TRUE(fServices.log.empty()) << "no about box in the data file";

    // Puts the dialog's tree in place for the rest of the test; before that, the same call found
    // no dialog and did nothing.
    GWTest::TApplicationTrees trees({{kGWTypeDialog, 10501}});
    fApp->LoadDialog();
    EXPECT_EQ(fServices.log, std::vector<std::string>{"modal 1"});
    TQRString255 version;
    fApp->GetVersionString(version);
    // One text is expected, and it must equal the string GetVersionString gives, so the version is
    // not written out here.
    EXPECT_EQ(GWTest::TRecordingText::texts, std::vector<std::string>{version.Buffer()});
}

// Answers which window holds the target, for windows or document windows as it is told.
class TWindowFinder final : public TGWCommandHandler {
public:
    // The window is made along with the handler and detached in the destructor, before the
    // reference to it is dropped.
    explicit TWindowFinder(int32 answers) : fAnswers(answers) { TGWLeafPart::Create(window); }
    ~TWindowFinder() override { window->Detach(); }
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        // Answers the one message it was told to and leaves the others to the base class. For that
        // message the data must point to a counted pointer to a leaf part, which is filled in
        // without a check of its type.
        if (type != fAnswers)
            return TGWCommandHandler::HandleMessage(type, sender, data);
        *static_cast<TQRCountedPtr<TGWLeafPart>*>(data) = window;
        return true;
    }
    TQRCountedPtr<TGWLeafPart> window;

private:
    int32 fAnswers;
};

TEST_F(GWApplicationFiles, WindowsAreAskedOfTheTargetsChainAndTheFramework)
{
    TQRCountedPtr<TGWLeafPart> found;
    fApp->GetFrontWindow(found, false);
    EXPECT_FALSE(found);
    TQRCountedPtr<TWindowFinder> documents;
    documents.Adopt(new TWindowFinder(kGWMsgFindTargetDocumentWindow));
    // The finder stands before the application in the chain, as a target would. It answers for
    // document windows only, so asking for the front window without that flag still finds none.
    documents->SetNextHandler(fApp.Get());
    SetCurrentTarget(documents.Get());
    fApp->GetFrontWindow(found, false);
    EXPECT_FALSE(found);
    fApp->GetFrontWindow(found, true);
    EXPECT_EQ(found.Get(), documents->window.Get());
    // The target is cleared and the link to the application undone before the finder goes out of
    // scope, so neither is left pointing at something destroyed.
    SetCurrentTarget(nullptr);
    documents->SetNextHandler(nullptr);

    fApp->InvalidateWindows(false);
    fApp->GetFirstWindow(found);
    // The fake has no window to give, and its log shows that the invalidation was passed on to the
    // framework.
    EXPECT_FALSE(found);
    EXPECT_EQ(fServices.log, std::vector<std::string>{"invalidate windows"});

    // A document windoid coming to the front rebuilds the menu bar.
    EXPECT_TRUE(fApp->WantsDocumentActivation());
    EXPECT_EQ(fApp->GetWindowStateKey(), 0);
    fApp->DocumentActivated();
    ASSERT_EQ(fApp->CountQueued(), 1u);
    EXPECT_EQ(fApp->GetQueued(0)->number, kGWCmdMenuBar);
}

} // namespace
