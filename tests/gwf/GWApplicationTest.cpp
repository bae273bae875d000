// The application on the headless back end with fake framework services: its queue, error
// reports, start-up and run, event dispatch, idle step, memory watch, menus and their texts.
#include "GWApplication.h"
#include "GWApplicationTrees.h"
#include "GWDocumentTestSupport.h"
#include "GWFakeServices.h"
#include "GWFrameworkCommands.h"
#include "GWLeafPart.h"
#include "GWTestSupport.h"

#include "QRFileTypeList.h"
#include "QRFrameWindow.h"
#include "QRMenuBase.h"
#include "QRPlatformWindow.h"
#include "QRResourceChain.h"
#include "QRScript.h"
#include "QRSystemServices.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace GWTest;

// An application whose start-up steps write into the services' log, with the data file the
// build made, "Tarvolin" as its name and the program's open types.
class TTestApplication final : public TGWApplication {
public:
    explicit TTestApplication(TGWFakeServices& services) : fServices(services) {}

    using TGWApplication::OpenDataFile;

    void GetAppString(int32 selector, TQRString& out) override
    {
        // Selector 1 asks for the program's name; another selector gets an empty text. The name
        // comes back in the stderr lines and in the About item that the tests compare.
        out.AssignCString(selector == 1 ? "Tarvolin" : "");
    }
    void OpenDocument(TQRCountedPtr<IGWDocument>& out, int32 command, TQRFileBase* file, TQRFourCC type, bool show,
                      bool asCopy) override
    {
        // An entry reads as command, path and type number, then the words for the flags that are
        // set, as in "1020 /tmp/one.rsr", the type's number and "show". A null file leaves the
        // path empty, so two spaces follow each other.
        opened.push_back(std::to_string(command) + " " + (file ? file->GetPathText().Buffer() : "") + " " +
                         std::to_string(type) + (show ? " show" : "") + (asCopy ? " copy" : ""));
        // No document is made: the tests check what was asked for, not what an open does.
        out = nullptr;
    }
    void GetHelpEntries(TQRArray<TQRHeapString>& out) override
    {
        // With no entries set by the test, the framework's own are used, so a test that leaves
        // helpEntries alone sees the help items of the data file.
        if (helpEntries.empty())
            return TGWApplication::GetHelpEntries(out);
        out.SetGrowByPercent();
        for (const std::string& entry : helpEntries)
            out.Append(TQRHeapString(entry.c_str()));
    }

    // One entry per OpenDocument call, in the order of the calls.
    std::vector<std::string> opened;
    std::vector<std::string> helpEntries;
    std::string dataFile = QR_DATA_FILE;
    // Taken on entry to the main loop, because the running state can only be seen from inside the
    // run and the tests look at it after Run has returned.
    bool runningAtLoop = false;
    bool canRun = true;

protected:
    // The comma operator notes the step first and then answers canRun.
    bool CanRun() override { return Note("can run"), canRun; }
    void GetDataFileSpec(TQRCountedPtr<TQRFileBase>& out) override
    {
        QRNewFile(out);
        out->SetFullPath(TQRHeapString(dataFile.c_str()), false);
    }
    void GetOpenFileTypes(int32 command, TQRFileTypeList* list) override
    {
        Note("open types " + std::to_string(command));
        // The list is read through the resource chain, so the data file has to be open before this
        // is asked for. What is loaded here is what the fixture's TearDown frees.
        QRLoadFileTypes(11000, *list);
    }
    void LoadPreferences() override { Note("load preferences"); }
    void SavePreferencesFile() override { Note("save preferences"); }
    void ApplyStartupPreferences() override
    {
        Note("start-up preferences");
        TGWApplication::ApplyStartupPreferences();
    }
    void CreateBehaviors() override
    {
        Note("behaviours");
        TGWApplication::CreateBehaviors();
    }
    void RegisterInterfaceFonts() override { Note("fonts"); }
    void MainLoop() override
    {
        // Both lines stand before the base call, which does not return until the loop has ended.
        runningAtLoop = IsRunning();
        Note("main loop");
        TGWApplication::MainLoop();
    }
    void Shutdown() override
    {
        Note("shut-down");
        TGWApplication::Shutdown();
    }

public:
    void InitHandlers() override
    {
        Note("handlers");
        TGWApplication::InitHandlers();
    }
    void OpenSplash() override
    {
        Note("splash");
        TGWApplication::OpenSplash();
    }
    void InstallMenuBar() override
    {
        Note("menu bar");
        TGWApplication::InstallMenuBar();
    }
    void PostMenuBarCommand() override
    {
        Note("post menu bar");
        TGWApplication::PostMenuBarCommand();
    }

private:
    // The steps go into the log that the fake services write to as well, so one list shows the
    // order of the application's steps and the services' steps together.
    void Note(const std::string& what) { fServices.Note(what); }

    // Held by reference: the services must outlive the application. The fixture sees to that by
    // dropping the application in TearDown, while its own members still stand.
    TGWFakeServices& fServices;
};

// An event with nothing set but its kind; a test fills in the other fields it needs before it
// sends the event.
struct TKindEvent final : TQREvent {
    explicit TKindEvent(int32 kind) { number = kind; }
};

// Counts its deletions, so that a message deleted twice or never shows.
class TCountedEvent final : public TQREvent {
public:
    explicit TCountedEvent(int32 kind, int32& deletions) : fDeletions(deletions) { number = kind; }
    ~TCountedEvent() override { ++fDeletions; }

private:
    int32& fDeletions;
};

// A message that answers no when asked whether it may be posted, and counts its deletions. It
// shows who deletes a message that the queue turns away.
class TUnpostable final : public TQRMessage {
public:
    explicit TUnpostable(int32& deletions) : TQRMessage(5), fDeletions(deletions) {}
    ~TUnpostable() override { ++fDeletions; }
    bool IsPostable() override { return false; }

private:
    int32& fDeletions;
};

class Application : public TFrameworkTest {
protected:
    void SetUp() override
    {
        TFrameworkTest::SetUp();
        // These counters are globals and keep their values from one test to the next. The idle
        // count decides on which step the hover is refreshed, so a left-over value would shift
        // that step.
        QRClassesRegistered = 0;
        GWIdleCount = 0;
        fApp.Adopt(new TTestApplication(fServices));
        SetDefaultTarget(fApp.Get());
    }
    void TearDown() override
    {
        // The targets are cleared before the application is let go, so that neither global still
        // names it while it is being destroyed or after.
        SetDefaultTarget(nullptr);
        SetCurrentTarget(nullptr);
        fApp = nullptr;
        QRFreeFileTypes();
        TFrameworkTest::TearDown();
        // The frame window and the resource chain are globals too; they are reset last, once the
        // application and the base fixture have finished with them.
        QRFrameWindow = nullptr;
        QRResetResourceChain();
    }

    // The data file on the chain and the menu bar made from it.
    void InstallMenus()
    {
        // The order matters: the menu bar is built from resources in the data file, which must be
        // on the chain first.
        fApp->OpenDataFile();
        fApp->InstallMenuBar();
    }
    // Makes a command for the application that writes "do" and its number into fLog when it is
    // performed, so the log shows the order of a run. A lower priority value runs earlier; 64 is
    // the middle ground that most tests here leave as it is.
    std::unique_ptr<TCommand> Command(int32 number, int32 priority = 64)
    {
        auto command = std::make_unique<TCommand>(number, fApp.Get(), false);
        command->priority = priority;
        command->log = &fLog;
        return command;
    }
    std::string MenuText(int32 command)
    {
        TQRString255 text;
        QRGetMenuCommandText(command, text);
        return text.Buffer();
    }

    // Declared before fApp, which keeps a reference to it: members are destroyed in reverse order,
    // so the services go after the application.
    TGWFakeServices fServices;
    TGWAlertRecorder fAlerts;
    TQRCountedPtr<TTestApplication> fApp;
    // The commands hold this vector's address, so a command that may still be performed must not
    // outlive the fixture.
    std::vector<std::string> fLog;
};

// The queue is sorted by priority value, lowest first, and equal values keep the order of posting.
// Posted as 1 (64), 2 (32), 3 (64) and 4 (-5), the commands run as 4, 2, 1, 3.
TEST_F(Application, QueueRunsByPriorityThenPostingOrder)
{
    fApp->PostCommand(Command(1, 64));
    fApp->PostCommand(Command(2, 32));
    fApp->PostCommand(Command(3, 64));
    fApp->PostCommand(Command(4, -5));
    ASSERT_EQ(fApp->CountQueued(), 4u);
    fApp->RunQueuedCommands();
    EXPECT_EQ(fLog, (std::vector<std::string>{"do 4", "do 2", "do 1", "do 3"}));
    EXPECT_EQ(fApp->CountQueued(), 0u);
    EXPECT_EQ(gLiveCommands, 0);
}

// Two commands of one number are merged as their coalesce value says: 4 keeps the newer, 1 keeps
// the older. A message that refuses to be posted is deleted by the post itself.
TEST_F(Application, QueueCoalescesAndRefuses)
{
    struct TCase {
        int32 coalesce;
        const char* kept;
    };
    for (const TCase& c : {TCase{4, "newer"}, TCase{1, "older"}}) {
        auto older = Command(3101);
        older->coalesce = c.coalesce;
        auto newer = Command(3101);
        newer->coalesce = c.coalesce;
        // The raw addresses are taken before ownership moves into the queue; they tell afterwards
        // which of the two was kept. They are compared and not followed, since one of them is
        // dangling by then.
        TQRMessage* olderAt = older.get();
        TQRMessage* newerAt = newer.get();
        fApp->PostCommand(std::move(older));
        fApp->PostCommand(Command(7));
        fApp->PostCommand(std::move(newer));
        // Three were posted, 3101 twice and 7 once, so two remain after the merge.
        ASSERT_EQ(fApp->CountQueued(), 2u) << c.kept;
        EXPECT_EQ(gLiveCommands, 2) << "the dropped one is deleted at once";
        // The kept command may stand before or after number 7, depending on which of the pair
        // survived, so both places are looked at.
        TQRMessage* kept = fApp->GetQueued(0)->number == 3101 ? fApp->GetQueued(0) : fApp->GetQueued(1);
        EXPECT_EQ(kept, std::string(c.kept) == "newer" ? newerAt : olderAt);
        // Empties the queue, so that the second case starts with no 3101 to merge with.
        fApp->RunQueuedCommands();
    }
    int32 deletions = 0;
    fApp->PostCommand(std::make_unique<TUnpostable>(deletions));
    EXPECT_EQ(fApp->CountQueued(), 0u);
    EXPECT_EQ(deletions, 1);
}

// A command posted while the queue runs waits for the next run, so that commands which post others
// cannot hold up the loop. Once the quit flag is set there may be no next run, and the same run
// goes on until the queue is empty.
TEST_F(Application, QuittingDrainsTheQueueAndLaterPostsWaitOtherwise)
{
    auto first = Command(1);
    first->duringDo = [this] { fApp->PostCommand(Command(2)); };
    fApp->PostCommand(std::move(first));
    fApp->RunQueuedCommands();
    EXPECT_EQ(fLog, (std::vector<std::string>{"do 1"}));
    EXPECT_EQ(fApp->CountQueued(), 1u);
    // Performs command 2, which waited, so that the second half starts with an empty queue.
    fApp->RunQueuedCommands();

    fLog.clear();
    auto quitting = Command(3);
    // The flag is set before the post; command 4 then runs in the same call as 3, where command 2
    // above had to wait.
    quitting->duringDo = [this] {
        fApp->SetQuitFlag(true);
        fApp->PostCommand(Command(4));
    };
    fApp->PostCommand(std::move(quitting));
    fApp->RunQueuedCommands();
    EXPECT_EQ(fLog, (std::vector<std::string>{"do 3", "do 4"}));
    EXPECT_EQ(gLiveCommands, 0);
}

// The queue holds events as well as commands. Either is deleted once, whether it was performed or
// was removed because its handler goes away.
TEST_F(Application, QueuedEventsAndRemovedCommandsAreDeletedOnce)
{
    int32 deletions = 0;
    fApp->PostCommand(std::make_unique<TCountedEvent>(kGWEventHoverRefresh, deletions));
    fApp->RunQueuedCommands();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(fServices.hovers.size(), 1u) << "the refresh tracks the hover";

    TQRCountedPtr<THandler> other = NewHandler("other");
    // Command 2 has the other handler as its target and command 3 names it in a further argument.
    // Removing for that handler must find both, and must leave 1 and 4 in their order.
    fApp->PostCommand(Command(1));
    fApp->PostCommand(std::make_unique<TCommand>(2, other.Get(), false));
    fApp->PostCommand(std::make_unique<TCommand>(3, fApp.Get(), false, other.Get()));
    fApp->PostCommand(Command(4));
    fApp->RemoveQueuedCommands(other.Get());
    // Counts live objects rather than queue entries: the two removed commands were deleted, not
    // merely unlinked.
    EXPECT_EQ(gLiveCommands, 2);
    ASSERT_EQ(fApp->CountQueued(), 2u);
    EXPECT_EQ(fApp->GetQueued(0)->number, 1);
    EXPECT_EQ(fApp->GetQueued(1)->number, 4);
    fApp->RunQueuedCommands();
}

// A command whose work throws must still be deleted once and lead to a single alert. Which alert
// depends on whether the command has a name. Both cases carry the same error: -2147418069 is
// 0x8001002B as a signed number, whose low 16 bits are 43 and whose next bits give the 1.
TEST_F(Application, AFailedCommandIsReportedAndDeletedOnce)
{
    struct TCase {
        const char* name;
        int32 index;
        const char* text1;
        const char* text2;
    };
    // Without a name the queue reports the code's words; with one the command's own report
    // names it.
    for (const TCase& c : {TCase{"", kGWAlertErrorReport, "1", "43"},
                           TCase{"Move", kGWAlertCommandFailed, "Move", "-2147418069"}}) {
        fAlerts.alerts.clear();
        auto failing = std::make_unique<TCommand>(9, fApp.Get(), false, nullptr, c.name);
        failing->doFailure = std::make_unique<TQRException>(kQRErrNotFound);
        fApp->PostCommand(std::move(failing));
        // The queue is run by a null event sent through the callback, as the event loop does it,
        // because the callback belongs to the path on which a failure is reported.
        TKindEvent idle(kQREventNull);
        TGWApplication::EventCallback(&idle, fApp.Get());
        EXPECT_EQ(gLiveCommands, 0) << c.name;
        ASSERT_EQ(fAlerts.alerts.size(), 1u) << c.name;
        EXPECT_EQ(fAlerts.alerts[0].index, c.index) << c.name;
        EXPECT_EQ(fAlerts.alerts[0].texts[1], c.text1) << c.name;
        EXPECT_EQ(fAlerts.alerts[0].texts[2], c.text2) << c.name;
        // Only a failure that reached the queue marks the menus.
        EXPECT_EQ(fApp->AreMenusDirty(), c.index == kGWAlertErrorReport) << c.name;
        // Clears the mark that the unnamed case left. Without this the named case would find the
        // menus dirty from before, and its check for an unmarked state would fail.
        fApp->UpdateMenusIfNeeded();
    }
}

// One row of the error report table: the exception to report and the alert it should lead to.
struct TReportCase {
    const char* what;
    int32 code;
    uintptr_t data;
    const char* message;
    // -1: nothing shown.
    int32 kind;
    // Compared by position with the alert's texts. An empty entry means that the text is not
    // checked.
    std::vector<std::string> texts;
};

// Walks the errors that show nothing, the one that shows its own message and the one that shows
// the numbered report. After the table come an error that knows its place in the source and a null
// error.
TEST_F(Application, ReportErrorTable)
{
    const TReportCase cases[] = {
        {"code 0", 0, 0, nullptr, -1, {}},
        {"cancelled", kQRErrUserCancelled, 0, nullptr, -1, {}},
        {"silent data", kQRErrNotFound, 0x820000, nullptr, -1, {}},
        {"owned message", kQRErrUnknown, 0, "The disk is on fire.", int32(TGWAlertRecorder::TKind::kShow),
         {"The disk is on fire."}},
        {"error report", kQRErrNotFound, 0, nullptr, int32(TGWAlertRecorder::TKind::kError), {"", "1", "43"}},
    };
    for (const TReportCase& c : cases) {
        fAlerts.alerts.clear();
        TQRException exception(c.code, c.data, "", 0,
                               c.message ? std::make_shared<const std::string>(c.message) : TQRException::TMessage());
        fApp->ReportError(&exception);
        if (c.kind < 0) {
            EXPECT_TRUE(fAlerts.alerts.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(fAlerts.alerts.size(), 1u) << c.what;
        EXPECT_EQ(int32(fAlerts.alerts[0].kind), c.kind) << c.what;
        for (size_t i = 0; i < c.texts.size(); ++i)
            if (!c.texts[i].empty()) {
                EXPECT_EQ(fAlerts.alerts[0].texts[i], c.texts[i]) << c.what;
            }
    }

    fAlerts.alerts.clear();
    TQRException placed(kQRErrNotFound, 0, "gwf/GWThing.cpp", 77);
    fApp->ReportError(&placed);
    ASSERT_EQ(fAlerts.alerts.size(), 1u);
    EXPECT_EQ(fAlerts.alerts[0].listID, kGWAlertStrings);
    EXPECT_EQ(fAlerts.alerts[0].index, kGWAlertErrorReport);
    // A search for the prefix that may match at position 0 alone, so this asks whether the text
    // starts with the file and the line. What follows the two returns is left open.
    EXPECT_EQ(fAlerts.alerts[0].texts[0].rfind("File: gwf/GWThing.cpp\rLine: 77\r\r", 0), 0u)
        << fAlerts.alerts[0].texts[0];

    fAlerts.alerts.clear();
    // A null exception is still reported, with 1 and 1 as its numbers, rather than being passed
    // over like code 0.
    fApp->ReportError(nullptr);
    ASSERT_EQ(fAlerts.alerts.size(), 1u);
    EXPECT_EQ(fAlerts.alerts[0].texts[1], "1");
    EXPECT_EQ(fAlerts.alerts[0].texts[2], "1");
}

// Reports again from inside its alert, or fails to show it.
class TAwkwardAlerts final : public TGWAlertService {
public:
    // The object is the alert service for as long as it lives. Its destructor sets no service at
    // all instead of putting back the one before, so two of these must not overlap.
    TAwkwardAlerts(TGWApplication& application, bool fail) : fApplication(application), fFail(fail)
    {
        GWSetAlertService(this);
    }
    ~TAwkwardAlerts() override { GWSetAlertService(nullptr); }
    int32 ErrorAlert(int16, int32, const TQRString&, const TQRString&, const TQRString&) override
    {
        // Counted before anything can throw or report again, so that an attempt which fails is
        // counted too.
        ++shown;
        if (fFail)
            throw TQRException(kQRErrNoMemory);
        // Reports while the first report is still showing its alert. If the application took this
        // one up, the alert would be called again from within itself without end.
        TQRException again(kQRErrIO);
        fApplication.ReportError(&again);
        return 0;
    }
    int32 shown = 0;

private:
    TGWApplication& fApplication;
    bool fFail;
};

// Covers the two ways in which reporting an error can go wrong: an alert that causes another
// report, and an alert that itself throws.
TEST_F(Application, AReportWhileReportingIsIgnoredAndAFailingOneBeeps)
{
    {
        // The inner block ends the first service before the second is made. Were both alive, the
        // destructor of the first would take the second out of service.
        TAwkwardAlerts alerts(*fApp.Get(), false);
        TQRException exception(kQRErrNotFound);
        fApp->ReportError(&exception);
        EXPECT_EQ(alerts.shown, 1);
    }
    TAwkwardAlerts failing(*fApp.Get(), true);
    // An event whose handling throws: the report fails, the callback beeps.
    class TThrowing final : public TGWCommandHandler {
    public:
        // Throws while the command is still being offered around, so the error comes out of the
        // event dispatch and not out of a queued command.
        bool WantsCommand(int32) override { throw TQRException(kQRErrNotFound); }
    };
    TQRCountedPtr<TThrowing> target;
    target.Adopt(new TThrowing);
    SetCurrentTarget(target.Get());
    TKindEvent command(kQREventMenuCommand);
    // The chain is: the target throws, the callback reports, the alert throws as well, and the
    // callback falls back to a single beep. Nothing may escape the callback, and the menus are
    // left dirty.
    TGWApplication::EventCallback(&command, fApp.Get());
    EXPECT_EQ(failing.shown, 1);
    EXPECT_EQ(fBackEnd->GetBeeps(), std::vector<uint32>{160});
    EXPECT_TRUE(fApp->AreMenusDirty());
    // The target is a local of this test; the global must stop naming it before it goes.
    SetCurrentTarget(nullptr);
}

class ApplicationRun : public Application {
protected:
    std::string RunCapturingErrors(int32& status)
    {
        // A start that fails has no window or alert to speak through and writes to stderr, so that
        // is caught for the length of the run.
        testing::internal::CaptureStderr();
        status = fApp->Run();
        return testing::internal::GetCapturedStderr();
    }
};

// Two starts that must fail early, each with status 1, one line that names the step and the code,
// and no frame window.
TEST_F(ApplicationRun, AMissingDataFileOrLowMemoryEndsTheStartWithOneLine)
{
    fApp->dataFile = "/nonexistent/Tarvolin.dta";
    int32 status = 0;
    std::string errors = RunCapturingErrors(status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(errors, "Tarvolin: the start-up failed at the data file (error 0x8001002B)\n");
    EXPECT_EQ(QRFrameWindow, nullptr);
    EXPECT_TRUE(fAlerts.alerts.empty());

    // A new application has the path of the built data file again, so this start gets past the
    // first failure and reaches the memory check.
    fApp = nullptr;
    fApp.Adopt(new TTestApplication(fServices));
    // One below the 20000000 with which the next test starts successfully, so the two tests
    // together pin the limit.
    fBackEnd->SetMemoryStatus(1ull << 33, 19999999);
    errors = RunCapturingErrors(status);
    EXPECT_EQ(status, 1);
    // The code is printed as its 32 bits: 0xFFFF8ACD is the negative number -30003.
    EXPECT_EQ(errors, "Tarvolin: the start-up failed at the memory check (error 0xFFFF8ACD)\n");
    EXPECT_EQ(QRFrameWindow, nullptr);
    // The log covers both starts: neither got as far as making the layer window, which in a full
    // start follows the first loading of the preferences.
    EXPECT_EQ(std::count(fServices.log.begin(), fServices.log.end(), "layer window"), 0);
}

// A whole run from start to end. The head of the log must match the start-up order and its last
// six entries the order of the tear-down; what lies between, such as idle work, is not compared.
TEST_F(ApplicationRun, StartsInOrderRunsAndTearsDownOnCtrlQ)
{
    fBackEnd->SetMemoryStatus(1ull << 33, 20000000);
    fBackEnd->SetScript(Script().Settle().Key("ctrl+q").ExpectExit(100));
    int32 status = -1;
    std::string errors = RunCapturingErrors(status);
    EXPECT_EQ(status, 0) << errors;
    EXPECT_TRUE(fBackEnd->Finish());
    EXPECT_TRUE(fApp->runningAtLoop);
    // Repeated entries are meant: the open types are asked for and the preferences loaded more
    // than once, at different points of the start.
    const std::vector<std::string> expected = {
        "can run", "open types 1002", "load preferences", "layer window", "behaviours", "fonts", "splash",
        "handlers", "open types 1002", "menu bar", "load preferences", "start-up preferences", "load preferences",
        "post menu bar", "main loop",
        // The menu bar command.
        "add minimize"};
    std::vector<std::string> steps;
    // These entries come from updates of the menus and the corner window, which can fall between
    // the steps, so they are left out before the order is compared.
    for (const std::string& entry : fServices.log)
        if (entry != "begin toolbars" && entry != "end toolbars" && entry != "corner 10040")
            steps.push_back(entry);
    // At least 16 entries for the start and 6 for the end. The check must stop the test, because
    // the indexing and the iterator arithmetic below would otherwise run outside the vector.
    ASSERT_GE(steps.size(), expected.size() + 6);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(steps[i], expected[i]) << "step " << i;
    // Saving comes first and the windows are freed last. The layer window is destroyed after the
    // shut-down step, so that step can still rely on it.
    std::vector<std::string> tail(steps.end() - 6, steps.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"save preferences", "release minimize", "close popups", "shut-down",
                                               "destroy layer window", "free windows"}));
    EXPECT_EQ(QRCurrentMenuBar(), nullptr);
    EXPECT_EQ(gLiveCommands, 0);
}

// The splash depends on its window tree, takes the version text when it opens, and goes away on a
// key press or with time.
TEST_F(Application, TheSplashClosesOnAKeyOrAfter360Ticks)
{
    // Without its tree there is no splash, and no timer to close it.
    fApp->OpenSplash();
    EXPECT_FALSE(fApp->HasSplash());

    // Supplies the window tree that the first OpenSplash lacked; from here on a splash can be
    // made.
    TApplicationTrees trees({{kGWTypeWindow, 10500}});
    fApp->OpenSplash();
    ASSERT_TRUE(fApp->HasSplash());
    TQRString255 version;
    fApp->GetVersionString(version);
    EXPECT_EQ(TRecordingText::texts, std::vector<std::string>{version.Buffer()}) << "the version in 'VerT'";
    fApp->SetPartNumber(nullptr, kGWPartCredits, 7);
    // The splash has no part with this ID. The request is dropped without an error, and the list
    // of texts keeps its single entry.
    fApp->SetPartText(nullptr, 'none', version);
    EXPECT_EQ(TRecordingText::numbers, std::vector<int32>{7}) << "null stands for the splash";
    EXPECT_EQ(TRecordingText::texts.size(), 1u) << "a part the window lacks takes nothing";
    TKindEvent key(kQREventKeyDown);
    fApp->ProcessEvent(key);
    EXPECT_FALSE(fApp->HasSplash());

    fApp->OpenSplash();
    TKindEvent idle(kQREventNull);
    // Ticks count from 1000 here. At 359 the idle event leaves the splash open; at 362, past the
    // limit of 360, the next one closes it. The clock alone does nothing: an event has to come for
    // the time to be looked at.
    SetTick(1000 + 359);
    fApp->ProcessEvent(idle);
    EXPECT_TRUE(fApp->HasSplash());
    SetTick(1000 + 362);
    fApp->ProcessEvent(idle);
    EXPECT_FALSE(fApp->HasSplash());
    // Two, not three: the first call, without a tree, showed nothing. One of the two was closed by
    // the key and one by the time.
    EXPECT_EQ(std::count(fServices.log.begin(), fServices.log.end(), "show splash"), 2);
    EXPECT_EQ(std::count(fServices.log.begin(), fServices.log.end(), "close splash"), 2);
}

// Refuses every command.
class TRefusing final : public TGWCommandHandler {
public:
    bool WantsCommand(int32) override { return false; }
    bool DoCommand(int32 command) override
    {
        // Recorded although it should not happen: an empty list proves that a handler which does
        // not want a command is not asked to do it.
        done.push_back(command);
        return true;
    }
    std::vector<int32> done;
};

// Sends one event of each kind and checks where it ends up: in the queue, in the services, at the
// current target or in the application's own state.
TEST_F(Application, DispatchEventTable)
{
    // A request to quit is posted as the quit command and not acted on inside the dispatch, so it
    // takes its turn in the queue.
    TKindEvent quit(kQREventQuitRequest);
    fApp->DispatchEvent(quit);
    ASSERT_EQ(fApp->CountQueued(), 1u);
    EXPECT_EQ(fApp->GetQueued(0)->number, kGWCmdQuit);
    // The quit command is taken out unperformed, so that the rest of the test goes on with an
    // application that is not quitting.
    fApp->RemoveQueuedCommands(fApp.Get());

    // The corner window follows the activation, unless it was turned off.
    TKindEvent suspend(kQREventSuspend);
    fApp->DispatchEvent(suspend);
    EXPECT_FALSE(fApp->IsActive());
    TKindEvent resume(kQREventResume);
    fApp->DispatchEvent(resume);
    EXPECT_TRUE(fApp->IsActive());
    fApp->GetPreferences().settings.showCornerWindow = false;
    fApp->DispatchEvent(resume);
    // The entries in order: hidden on suspend, shown on resume, and hidden on the second resume
    // because the preference was turned off in between.
    EXPECT_EQ(fServices.corner, (std::vector<bool>{false, true, false}));

    TKindEvent arrange(30);
    // The event's point carries the screen's size: 1600 by 900 reaches the services as a rectangle
    // from 0, 0 to 1600, 900.
    arrange.screenPoint = {1600, 900};
    fApp->DispatchEvent(arrange);
    ASSERT_EQ(fServices.screenChanges.size(), 1u);
    EXPECT_EQ(fServices.screenChanges[0].second, (TQRRect{0, 0, 1600, 900}));

    TKindEvent refused(kQREventClickRefused);
    fApp->DispatchEvent(refused);
    EXPECT_EQ(fBackEnd->GetBeeps(), std::vector<uint32>{160});

    fApp->InvalidateMenus();
    TKindEvent setup(kQREventMenuSetup);
    // Set beforehand to show that the dispatch answers through the event: it brings the menus up
    // to date and sets the field back to 0.
    setup.changesMenus = 1;
    fApp->DispatchEvent(setup);
    EXPECT_FALSE(fApp->AreMenusDirty());
    EXPECT_EQ(setup.changesMenus, 0);

    // The handler stands in front of the application in the chain and is the current target, so a
    // menu command reaches it first.
    TQRCountedPtr<THandler> wanting = NewHandler("wanting");
    wanting->SetNextHandler(fApp.Get());
    SetCurrentTarget(wanting.Get());
    TKindEvent command(kQREventMenuCommand);
    command.command = 5000;
    EXPECT_TRUE(fApp->HandleEvent(command));
    EXPECT_EQ(wanting->commands, std::vector<int32>{5000});
    TQRCountedPtr<TRefusing> refusing;
    refusing.Adopt(new TRefusing);
    SetCurrentTarget(refusing.Get());
    TKindEvent refusedCommand(kQREventMenuCommand);
    refusedCommand.command = 5000;
    // The target does not want the command and has no next handler, so nobody takes it and the
    // event comes back as not handled.
    EXPECT_FALSE(fApp->HandleEvent(refusedCommand));
    EXPECT_TRUE(refusing->done.empty());
    SetCurrentTarget(nullptr);

    // Never drawn into: only compared.
    auto* tracked = reinterpret_cast<TQRPlatformWindow*>(&fServices);
    fApp->SetTrackedWindow(tracked);
    TKindEvent close(kQREventClose);
    close.target = tracked;
    fApp->DispatchEvent(close);
    // The application must forget a window that closes, or its pointer to it would be left
    // dangling. The event still goes on to the window service.
    EXPECT_EQ(fApp->GetTrackedWindow(), nullptr);
    EXPECT_EQ(fServices.windowEvents, std::vector<int32>{kQREventClose});
}

TEST_F(Application, OpenFilesPostsAnOpenForEachFileWithAType)
{
    // The types of files are looked up in a list that comes from the data file; without it neither
    // file would have a type.
    fApp->OpenDataFile();
    TQRPtrArray<TQRFileBase> files;
    files.SetGrowByPercent();
    for (const char* path : {"/tmp/one.rsr", "/tmp/two.unknown"}) {
        TQRCountedPtr<TQRFileBase> file;
        QRNewFile(file);
        file->SetFullPath(TQRHeapString(path), false);
        files.Append(file);
    }
    TKindEvent open(kQREventOpenFiles);
    open.ownedObject = new TQROpenFilesRequest(files);
    fApp->DispatchEvent(open);
    // The second file's ending is not in the list, so it is passed over and the first one is
    // posted alone.
    ASSERT_EQ(fApp->CountQueued(), 1u);
    fApp->RunQueuedCommands();
    ASSERT_EQ(fApp->opened.size(), 1u);
    EXPECT_EQ(fApp->opened[0], "1020 /tmp/one.rsr " + std::to_string(int32('rsr ')) + " show");
}

// The idle step hands its phase down the chain from the current target. The phase depends on the
// events before: a null event continues the idling, while another event, here a key-up, ends it
// and lets the next null event begin it again.
TEST_F(Application, IdleRunsWhileActiveWithItsPhasesAndHoverRefresh)
{
    TQRCountedPtr<THandler> target = NewHandler("target");
    target->SetIdleFrequency(0);
    target->SetNextHandler(fApp.Get());
    SetCurrentTarget(target.Get());
    EXPECT_EQ(fApp->GetIdleState(), kGWIdleEnd);
    TKindEvent idle(kQREventNull);
    TKindEvent keyUp(kQREventKeyUp);
    fApp->ProcessEvent(idle);
    fApp->ProcessEvent(idle);
    fApp->ProcessEvent(keyUp);
    EXPECT_EQ(fApp->GetIdleState(), kGWIdleBegin);
    fApp->ProcessEvent(idle);
    EXPECT_EQ(fApp->GetIdleState(), kGWIdleThrottled);
    // Traced: the first null event passes on the initial end phase, the second the throttled one,
    // the key-up ends the idling, and the last null event begins it again. The state read after
    // each event is the phase that the next null event will pass on.
    EXPECT_EQ(target->idles, (std::vector<int32>{kGWIdleEnd, kGWIdleThrottled, kGWIdleEnd, kGWIdleBegin}));

    // Key-ups refresh the hover too: count only the idle steps from here.
    fServices.hovers.clear();
    // The refresh is due by this global count, so it is set to 0 to make the ninth call below the
    // ninth step.
    GWIdleCount = 0;
    for (int32 i = 0; i < 9; ++i)
        fApp->IdleHandlers(kGWIdleThrottled);
    EXPECT_EQ(fServices.hovers, std::vector<TQRPlatformWindow*>{nullptr}) << "on the ninth step";

    target->idles.clear();
    // An application in the background passes no idle time on, even when the step is called
    // directly.
    fApp->SetActive(false, true);
    fApp->IdleHandlers(kGWIdleThrottled);
    EXPECT_TRUE(target->idles.empty());
    SetCurrentTarget(nullptr);
}

// A new application starts with dirty menus, so the first update does its work without being asked
// for. An update while inactive does nothing and keeps the mark, so the work is done once the
// application is active again.
TEST_F(Application, MenusUpdateOnlyWhenDirtyAndActive)
{
    // Each real update begins the toolbars once, so this entry in the log counts the updates.
    auto updates = [this] { return std::count(fServices.log.begin(), fServices.log.end(), "begin toolbars"); };
    fApp->UpdateMenusIfNeeded();
    EXPECT_EQ(updates(), 1);
    fApp->UpdateMenusIfNeeded();
    EXPECT_EQ(updates(), 1);
    fApp->InvalidateMenus();
    fApp->SetActive(false, true);
    fApp->UpdateMenusIfNeeded();
    EXPECT_EQ(updates(), 1);
    fApp->SetActive(true, true);
    fApp->UpdateMenusIfNeeded();
    EXPECT_EQ(updates(), 2);
}

// The idle step watches the free memory. It alerts at most once per interval, the answer to an
// alert sets the next interval, and while memory is low the commands that would need more of it
// are disabled.
TEST_F(Application, LowMemoryAlertsAreSpacedAndDisableCommands)
{
    InstallMenus();
    fApp->UpdateMenusIfNeeded();
    EXPECT_TRUE(QRIsMenuCommandEnabled(kGWCmdAbout));
    fBackEnd->SetMemoryStatus(1ull << 33, 3000000);
    auto alertsAt = [this](uint64 tick) {
        SetTick(tick);
        fApp->IdleHandlers(kGWIdleThrottled);
        return fAlerts.alerts.size();
    };
    // Answers to the alerts in turn: 1 keeps the normal interval of 1800 ticks, 0 asks for the
    // long one of 9000.
    fAlerts.answers = {1, 0, 1};
    EXPECT_EQ(alertsAt(1001), 1u);
    EXPECT_EQ(fAlerts.alerts[0].index, kGWAlertLowMemory);
    // Nothing here marks the menus as dirty: the watch has to do that itself when the memory runs
    // low, or this update would change nothing.
    fApp->UpdateMenusIfNeeded();
    for (int32 command : {kGWCmdAbout, kGWCmdPreferences, kGWCmdResetPreferences, kGWCmdNewFirst, kGWCmdOpenFirst})
        EXPECT_FALSE(QRIsMenuCommandEnabled(command)) << command;
    EXPECT_TRUE(QRIsMenuCommandEnabled(kGWCmdQuit));
    // The interval must be exceeded and not just reached: the alert at 1001 is followed by none at
    // 2801 and by the next at 2802.
    EXPECT_EQ(alertsAt(1001 + 1800), 1u);
    // The second answer snoozes: 9000 ticks to the next.
    EXPECT_EQ(alertsAt(1001 + 1801), 2u);
    // Counted from the second alert at 2802: 11802 is still too early, 11803 brings the third.
    EXPECT_EQ(alertsAt(2802 + 9000), 2u);
    // The lower level has its own alert, but it waits for the interval like the other.
    fBackEnd->SetMemoryStatus(1ull << 33, 2499999);
    EXPECT_EQ(alertsAt(2802 + 9001), 3u);
    EXPECT_EQ(fAlerts.alerts[2].index, kGWAlertVeryLowMemory);

    fBackEnd->SetMemoryStatus(1ull << 33, 5000000);
    alertsAt(20000);
    // With enough memory the interval goes back to -1, so a later shortage is treated as a new
    // one, and the commands come back with the next update.
    EXPECT_EQ(fApp->GetLowMemoryInterval(), -1);
    fApp->UpdateMenusIfNeeded();
    EXPECT_TRUE(QRIsMenuCommandEnabled(kGWCmdAbout));
}

// A command's name is put into the text of the Undo or Redo item. A command without a name borrows
// the menu text of its number, which is why the quit command gives "Redo Quit".
TEST_F(Application, UndoAndRedoTextsNameTheCommand)
{
    InstallMenus();
    TCommand move(1, fApp.Get(), true, nullptr, "Move");
    TCommand unnamed(kGWCmdQuit, fApp.Get());
    fApp->SetUndoRedoText(1, kGWCmdQuit, &move, &unnamed);
    EXPECT_EQ(MenuText(kGWCmdUndo), "Undo Move");
    EXPECT_EQ(MenuText(kGWCmdRedo), "Redo Quit");
    // Here -1 means that there is nothing to undo: the text says so and the item is disabled.
    fApp->SetUndoRedoText(-1, 0, nullptr, nullptr);
    EXPECT_EQ(MenuText(kGWCmdUndo), "Can't Undo");
    EXPECT_FALSE(QRIsMenuCommandEnabled(kGWCmdUndo));
    EXPECT_EQ(MenuText(kGWCmdRedo), "Redo Quit") << "0 leaves the item alone";
}

// Finding and replacing are checked together, since the positions that the first gives are the
// input of the second. An empty title counts as one that is all placeholder, and a missing closing
// mark lets the placeholder run to the end of the text.
TEST(ApplicationTexts, TitlePlaceholders)
{
    struct TCase {
        const char* text;
        bool found;
        int32 start;
        int32 rest;
        const char* replaced;
    };
    const TCase cases[] = {
        {"", true, 0, 0, "Move"},
        {"Plain title", false, -1, 0, "Plain title"},
        {"Undo <<<x", true, 5, 5, "Undo Move"},
        {"Undo <<<x>>> now", true, 5, 9, "Undo Move now"},
        {"<<<x>>>", true, 0, 0, "Move"},
    };
    for (const TCase& c : cases) {
        TQRString255 text(c.text);
        // Starting at 99 shows whether the call wrote the values. Without a placeholder the start
        // must become -1, and the rest is not looked at.
        int32 start = 99, rest = 99;
        EXPECT_EQ(GWFindTitlePlaceholder(text, start, rest), c.found) << c.text;
        EXPECT_EQ(start, c.start) << c.text;
        if (c.found) {
            EXPECT_EQ(rest, c.rest) << c.text;
        }
        EXPECT_EQ(GWReplaceTitlePlaceholder(text, TQRString15("Move"), start, rest), c.found) << c.text;
        if (c.found) {
            EXPECT_STREQ(text.Buffer(), c.replaced) << c.text;
        }
    }
    // Each ampersand is removed, a doubled one included. Nothing is left between the two spaces,
    // which is why there are two of them in the result.
    TQRString255 mnemonics("&Save && &Quit");
    StripMnemonics(mnemonics);
    EXPECT_STREQ(mnemonics.Buffer(), "Save  Quit");
}

// The limit counts all characters, the dots included. Whole folders are dropped from the front for
// as long as the path is too long: with a limit of 20, "folder/and/name.rsr" behind the dots would
// take 23, so "and/name.rsr" with 16 is kept. If the file name alone is too long, its beginning is
// cut.
TEST(ApplicationTexts, ShortenPath)
{
    struct TCase {
        const char* path;
        int32 n;
        bool keepFirst;
        const char* shortened;
    };
    const TCase cases[] = {
        {"/home/ann/projects/sample.rsr", 30, true, "/home/ann/projects/sample.rsr"},     // 29
        {"/home/anna/projects/sample.rsr", 30, true, "/home/anna/projects/sample.rsr"},   // 30
        {"/home/annie/projects/sample.rsr", 30, true, "/.../annie/projects/sample.rsr"},  // 31
        {"/home/ann/a/very/deep/folder/tree/sample.rsr", 30, true, "/.../folder/tree/sample.rsr"},
        {"/home/ann/an-extremely-long-file-name.rsr", 30, true, "/...tremely-long-file-name.rsr"},
        {"relative/folder/and/name.rsr", 20, false, ".../and/name.rsr"},
    };
    for (const TCase& c : cases) {
        TQRHeapString path(c.path);
        GWShortenPath(path, c.n, c.keepFirst);
        EXPECT_STREQ(path.Buffer(), c.shortened) << c.path;
        EXPECT_LE(path.GetCharCount(), c.n) << c.path;
    }
}

// The split is at the last pair of braces, and what stands inside that pair is dropped. An entry
// without braces serves as both text and target.
TEST(ApplicationTexts, MenuEntriesSplitAtTheirBraces)
{
    struct TCase {
        const char* entry;
        const char* text;
        const char* target;
    };
    const TCase cases[] = {{"Home{the site}https://a.example/", "Home", "https://a.example/"},
                           {"Plain", "Plain", "Plain"},
                           {"A{b}{c}d", "A{b}", "d"}};
    for (const TCase& c : cases) {
        TQRString255 text, target;
        GWSplitMenuEntry(TQRString255(c.entry), text, target);
        EXPECT_STREQ(text.Buffer(), c.text) << c.entry;
        EXPECT_STREQ(target.Buffer(), c.target) << c.entry;
    }
}

TEST_F(Application, TheMenuBarComesFromTheDataFile)
{
    InstallMenus();
    fApp->UpdateMenusIfNeeded();
    // Each of these must be found in some menu of the bar that was built; the menu and the item it
    // is found at do not matter here.
    for (int32 command : {kGWCmdAbout, kGWCmdNewFirst, kGWCmdOpenFirst, 1030, 1031, 1032, 1033, 1034, kGWCmdQuit,
                          kGWCmdUndo, kGWCmdRedo, kGWCmdPreferences, kGWCmdResetPreferences, 10000, 10001, 1069}) {
        int16 menu = 0;
        int32 item = 0;
        EXPECT_TRUE(QRCurrentMenuBar()->FindCommand(command, menu, item)) << command;
    }
    EXPECT_EQ(MenuText(kGWCmdAbout), "About Tarvolin...");
    EXPECT_NE(fApp->GetPlatformMenu(), nullptr);
    EXPECT_TRUE(QRIsMenuCommandEnabled(kGWCmdQuit));
    // The ends are one past the last item in use, so first plus 1 means that the data file gives
    // one link and one help page.
    EXPECT_EQ(fApp->GetLinkItemsEnd(), kGWCmdLinkItems + 1);
    EXPECT_EQ(fApp->GetHelpItemsEnd(), kGWCmdHelpItems + 1);
    EXPECT_TRUE(QRIsMenuCommandEnabled(kGWCmdLinkItems));
}

// Two states that hold commands back: a modal windoid disables even Quit, and Quit is also
// disabled while a command is being performed, since quitting from there would pull the
// application away under it.
TEST_F(Application, AModalWindoidEnablesNothingAndQuitNeedsTheOuterDepth)
{
    InstallMenus();
    fServices.modalWindoid = true;
    fApp->UpdateMenusIfNeeded();
    EXPECT_FALSE(QRIsMenuCommandEnabled(kGWCmdAbout));
    EXPECT_FALSE(QRIsMenuCommandEnabled(kGWCmdQuit));
    fServices.modalWindoid = false;

    // Starts as true, so that the test fails if the command is never performed.
    bool enabledInside = true;
    auto command = Command(1);
    command->duringDo = [&] {
        // The menus must be marked first, or the update would be skipped and the old state read.
        fApp->InvalidateMenus();
        fApp->UpdateMenusIfNeeded();
        enabledInside = QRIsMenuCommandEnabled(kGWCmdQuit);
    };
    fApp->PostCommand(std::move(command));
    fApp->RunQueuedCommands();
    EXPECT_FALSE(enabledInside) << "depth 2 inside a command run from depth 1";
    fApp->InvalidateMenus();
    fApp->UpdateMenusIfNeeded();
    EXPECT_TRUE(QRIsMenuCommandEnabled(kGWCmdQuit));
}

// The list keeps nine files, newest first, and they are put into the File menu in front of Quit.
// Of the ten added here, number 0 falls out, number 9 stands first and number 1 last.
TEST_F(Application, RecentFilesShowBeforeQuitAndOpenTheirFile)
{
    InstallMenus();
    int16 fileMenu = 0;
    int32 quitItem = 0;
    ASSERT_TRUE(QRCurrentMenuBar()->FindCommand(kGWCmdQuit, fileMenu, quitItem));
    const int32 itemsBefore = QRCountMenuItems(fileMenu);
    for (int32 i = 0; i < 10; ++i) {
        TQRCountedPtr<TQRFileBase> file;
        QRNewFile(file);
        // The last path has characters that can have a meaning in menu text: a backslash, a
        // leading dash and an ampersand. They must come through as plain text.
        std::string path = "/home/ann/documents/" + std::to_string(i) + (i == 9 ? "/a\\b/-c&d.rsr" : "/file.rsr");
        file->SetFullPath(TQRHeapString(path.c_str()), false);
        fApp->AddRecentFile(*file.Get(), 'rsr ');
    }
    ASSERT_EQ(fApp->GetRecentFiles().GetCount(), 9u);
    fApp->UpdateMenusIfNeeded();
    // Nine files and one more item that sets them apart.
    EXPECT_EQ(QRCountMenuItems(fileMenu), itemsBefore + 9 + 1);
    const int32 first = fApp->GetRecentFilesFirstItem();
    // The value is the item just before the files, so the newest file stands at first + 1, the
    // place Quit had before, and the ninth at first + 9.
    EXPECT_EQ(first, quitItem - 1);
    TQRString255 shown;
    QRCurrentMenuBar()->GetCommandText(QRGetMenuItemCommand(fileMenu, first + 1), shown);
    // Shortened and parsed back whole: '/' and '\' stay; '&' is a mnemonic mark, as in every
    // menu text.
    EXPECT_STREQ(shown.Buffer(), "/.../documents/9/a\\b/-c&d.rsr");
    EXPECT_TRUE(QRIsMenuCommandEnabled(QRGetMenuItemCommand(fileMenu, first + 9)));

    // Choosing an item posts the open, so nothing is opened until the queue runs. The file is
    // opened by its full path and not by the shortened text in the menu.
    EXPECT_TRUE(fApp->DoCommand(QRGetMenuItemCommand(fileMenu, first + 1)));
    EXPECT_TRUE(fApp->DoCommand(QRGetMenuItemCommand(fileMenu, first + 9)));
    fApp->RunQueuedCommands();
    const std::string type = std::to_string(int32('rsr '));
    EXPECT_EQ(fApp->opened, (std::vector<std::string>{"1043 /home/ann/documents/9/a\\b/-c&d.rsr " + type + " show",
                                                      "1043 /home/ann/documents/1/file.rsr " + type + " show"}));

    // Rebuilding replaces the items.
    fApp->AddRecentFile(*fApp->GetRecentFiles().GetAt(3).file.Get(), 'TEXT');
    // The file added again is already in the list and this one is new. The list stays at nine
    // either way, so the rebuilt menu must have as many items as before.
    TQRCountedPtr<TQRFileBase> another;
    QRNewFile(another);
    another->SetFullPath(TQRHeapString("/tmp/another.rsr"), false);
    fApp->AddRecentFile(*another.Get(), 'rsr ');
    fApp->InvalidateMenus();
    fApp->UpdateMenusIfNeeded();
    EXPECT_EQ(QRCountMenuItems(fileMenu), itemsBefore + 9 + 1);
}

// Behind the menu's own items come the windows that the services name and then the open documents,
// each group after a separator. Choosing one brings its window to the front.
TEST_F(Application, TheWindowMenuListsWindowsAndDocumentsAndBringsThemForward)
{
    InstallMenus();
    fApp->InitHandlers();
    // The menu's fixed items, counted before the first update; the positions used below are
    // relative to this number.
    const int32 own = QRCountMenuItems(kGWWindowMenuID);
    TQRCountedPtr<TFakeWindow> tools = NewWindow("Tools"), log = NewWindow("-Log/a\\b");
    fServices.windowMenu = {{tools.Get(), '1', true}, {log.Get(), 0, false}};
    TQRCountedPtr<TGWDocument> document = NewCounted<TGWDocument>();
    // The title is all placeholder, so the window takes the document's name and appears as
    // "Report".
    TQRCountedPtr<TFakeWindow> page = NewWindow("<<<>>>");
    document->AddWindow(page.Get());
    document->SetName(TQRString255("Report"));
    // The menu lists registered documents, so without this the last group would be missing.
    document->RegisterOpenDocument();
    auto items = [&] {
        std::vector<std::string> texts;
        for (int32 item = own + 1; item <= QRCountMenuItems(kGWWindowMenuID); ++item) {
            TQRString255 text;
            QRCurrentMenuBar()->GetCommandText(QRGetMenuItemCommand(kGWWindowMenuID, item), text);
            texts.push_back(text.Buffer());
        }
        return texts;
    };

    fApp->UpdateMenusIfNeeded();
    // Titles are shown as they are: never a separator or a key of their own.
    const std::vector<std::string> expected = {"", "Tools", "-Log/a\\b", "", "Report"};
    EXPECT_EQ(items(), expected);
    EXPECT_TRUE(QRIsMenuCommandEnabled(kGWCmdMaximizedWindows));
    // A rebuild replaces the items.
    fApp->InvalidateWindowMenu();
    fApp->InvalidateMenus();
    fApp->UpdateMenusIfNeeded();
    EXPECT_EQ(items(), expected);

    // Counted with the separators: own + 1 is the first separator, + 3 the second window and + 5
    // the document.
    fApp->DispatchCommand(QRGetMenuItemCommand(kGWWindowMenuID, own + 3));
    fApp->DispatchCommand(QRGetMenuItemCommand(kGWWindowMenuID, own + 5));
    EXPECT_EQ(fServices.log.back(), "forward Report");
    EXPECT_EQ(*(fServices.log.end() - 2), "forward -Log/a\\b");
    fApp->DispatchCommand(kGWCmdMaximizedWindows);
    EXPECT_TRUE(fServices.maximized);

    // The registered documents are kept outside the fixture, so the list is emptied here before
    // the document and the windows are detached.
    GWReleaseOpenDocuments();
    document->Detach();
    for (TFakeWindow* window : {tools.Get(), log.Get(), page.Get()})
        window->Detach();
}

// A link is handed to the system as it stands. A help entry must name a file that is present
// directly in the application's folder; otherwise an alert names the entry's target and nothing is
// opened.
TEST_F(Application, LinksAndHelpOpenTheirTargets)
{
    InstallMenus();
    EXPECT_TRUE(fApp->DoCommand(kGWCmdLinkItems));
    EXPECT_EQ(fBackEnd->GetOpenedDocuments(),
              std::vector<std::string>{"https://tarvolin.example/"});

    TQRHeapString folder;
    QRGetApplicationFolder(folder);
    const std::string page = std::string(folder.Buffer()) + "gwf-test-help.html";
    // The stream is a temporary, so the file is written and closed by the end of this statement.
    std::ofstream(page) << "<html></html>";
    fApp->helpEntries = {"Manual{}gwf-test-help.html", "Missing{}gwf-test-missing.html", "Escape{}../gwf-test-help.html",
                         "Below{}sub/gwf-test-help.html"};
    // The help items are made together with the menu bar, so it is installed again to pick up the
    // new entries.
    fApp->InstallMenuBar();
    EXPECT_EQ(fApp->GetHelpItemsEnd(), kGWCmdHelpItems + 4);
    // The command counts as done even when the page cannot be opened: the alert is the answer to
    // it.
    for (int32 i = 0; i < 4; ++i)
        EXPECT_TRUE(fApp->DoCommand(kGWCmdHelpItems + i));
    // Removed before the checks, so that a failed assertion does not leave the file in the folder.
    std::filesystem::remove(page);
    EXPECT_EQ(fBackEnd->GetOpenedDocuments().back(), page);
    // One alert each for the absent page, the path that leads out of the folder and the path that
    // leads below it. The first entry opened its page and gave none.
    ASSERT_EQ(fAlerts.alerts.size(), 3u);
    const char* names[] = {"gwf-test-missing.html", "../gwf-test-help.html", "sub/gwf-test-help.html"};
    for (int32 i = 0; i < 3; ++i) {
        EXPECT_EQ(fAlerts.alerts[size_t(i)].index, kGWAlertHelpMissing);
        EXPECT_EQ(fAlerts.alerts[size_t(i)].texts[0], names[i]);
    }
}

// Every part's activation leaves its window as the same message: only the minimize button's
// minimizes the frame.
TEST_F(Application, TheMinimizeButtonMinimizesTheFrameAndNoOtherActivatedPart)
{
    // Creating the window also sets the global frame window, which is the one that the message
    // minimizes.
    std::unique_ptr<TQRPlatformWindow> client(QRCreateFrameWindow(TQRHeapString("Frame"), true));
    ASSERT_NE(QRFrameWindow, nullptr);
    const QRShim::TQRHeadlessSurface* surface = fBackEnd->FindSurface(QRFrameWindow);
    ASSERT_NE(surface, nullptr);
    TQRCountedPtr<TGWLeafPart> other;
    other.Adopt(new TGWLeafPart);
    other->SetID('butn');
    TQRCountedPtr<THandler> handler = NewHandler("not a part");
    // The three senders that must be turned away: a part with another ID, a handler that is not a
    // part, and no sender at all. The last two check that the sender is tested before its ID is
    // read.
    for (IGWHandler* sender : {static_cast<IGWHandler*>(other.Get()), static_cast<IGWHandler*>(handler.Get()),
                               static_cast<IGWHandler*>(nullptr)}) {
        EXPECT_FALSE(fApp->HandleMessage(kGWMsgMinimizeFrame, sender, nullptr));
        EXPECT_FALSE(surface->minimized);
    }
    TQRCountedPtr<TGWLeafPart> button;
    button.Adopt(new TGWLeafPart);
    button->SetID(kGWMinimizeButtonID);
    EXPECT_TRUE(fApp->HandleMessage(kGWMsgMinimizeFrame, button.Get(), nullptr));
    EXPECT_TRUE(surface->minimized);
}

// The text is built from the numbers that GetVersion gives: 5, 0 and 0 make "5.0", while 5, 0 and
// 2 make "5.0.2".
TEST(ApplicationVersion, TextHasTheFixOnlyWhenSet)
{
    class TVersioned final : public TGWApplication {
    public:
        TVersioned(int32 fix) : fFix(fix) {}
        void GetVersion(int32& major, int32& minor, int32& fix, uint8& stage, int32& build) override
        {
            major = 5;
            minor = 0;
            fix = fFix;
            // Stage and build are 0, so the expected texts depend on the first three numbers
            // alone.
            stage = 0;
            build = 0;
        }

    private:
        int32 fFix;
    };
    for (auto [fix, text] : {std::pair{0, "5.0"}, std::pair{2, "5.0.2"}}) {
        TQRCountedPtr<TVersioned> application;
        application.Adopt(new TVersioned(fix));
        TQRString15 version;
        application->GetVersionString(version);
        EXPECT_STREQ(version.Buffer(), text);
    }
}

} // namespace
