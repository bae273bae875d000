/*
 * Drives a tiny event-loop program with scripted input on the headless back end and checks what
 * the program saw and what the script reported. A test queues steps with SetScript and enters the
 * loop with Run; the steps are then played while the program waits for messages, on a virtual
 * clock. Finish, called after the loop has returned, tells whether the script came to its end, and
 * GetFailures holds the text of what went wrong. Further tests cover the script parser, the check
 * of step arguments and the start from environment variables, partly without any program running.
 */
#include "ShimTestSupport.h"

#include "QRDialogProvider.h"
#include "QRSystemServices.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace ShimTest;

// A small program on the shim: a frame with a main loop; a click opens a modal loop that
// Escape ends; closing the frame asks the program to quit.
class TProgram {
public:
    // The window list keeps the address of a member. The destructor's body runs before members are
    // destroyed, so the list is freed while fWindow still exists.
    explicit TProgram(HWND frame) : fWindow(frame) { QRAddToWindowList(&fWindow); }
    ~TProgram() { QRFreeWindowList(); }

    // Returns once fQuit is set by a quit request, or earlier when the back end unwinds the loops
    // after a failed step.
    void Run() { QRRunEventLoop(Main, this, &fQuit, nullptr); }

    std::vector<std::string> log;
    std::string chars;
    int32 idles = 0;
    // Run at each click of the main loop instead of the modal loop.
    std::function<void()> onClick;

private:
    // Static because the loop takes a plain function; the program itself comes back through the
    // data pointer.
    static void Main(TQRMessage* event, void* data)
    {
        auto* p = static_cast<TProgram*>(data);
        switch (event->number) {
        case kQREventNull:
            ++p->idles;
            break;
        case kQREventUpdate:
            // Marks the frame as painted. A window left invalid keeps asking for paint, and idle
            // rounds would not get their turn.
            ValidateRect(p->fWindow.GetHandle(), nullptr);
            break;
        case kQREventMouseDown:
            if (p->onClick) {
                p->onClick();
                break;
            }
            p->log.push_back("modal");
            // An earlier modal loop leaves the flag true, so a second click would otherwise open a
            // loop that is already told to end.
            p->fModalQuit = false;
            // Runs inside this call, so Main does not go on until Modal sets the flag or the run
            // unwinds. That is why "modal ended" is logged after everything the inner loop logs.
            QRRunEventLoop(Modal, p, &p->fModalQuit, &p->fWindow);
            p->log.push_back("modal ended");
            break;
        case kQREventKeyDown:
            // Narrowed to one byte, so the tests compare characters in the native code page and
            // not in UTF-8.
            p->chars.push_back(char(static_cast<TQREvent*>(event)->charCode));
            break;
        case kQREventQuitRequest:
            p->log.push_back("quit");
            p->fQuit = true;
            break;
        }
    }

    static void Modal(TQRMessage* event, void* data)
    {
        auto* p = static_cast<TProgram*>(data);
        if (event->number == kQREventUpdate)
            ValidateRect(p->fWindow.GetHandle(), nullptr);
        // 27 is the Escape character. Other keys are swallowed here and do not reach chars.
        if (event->number == kQREventKeyDown && static_cast<TQREvent*>(event)->charCode == 27) {
            p->log.push_back("escape");
            p->fModalQuit = true;
        }
    }

    TStubWindow fWindow;
    bool fQuit = false;
    bool fModalQuit = false;
};

// The frame turns a close request into a quit request, as the program's frame does.
LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Returning without EventProc keeps the frame alive: the close only becomes an event, and Main
    // decides to end the loop.
    if (message == WM_CLOSE) {
        TQREvent quit;
        quit.number = kQREventQuitRequest;
        QRDeliverEvent(&quit);
        return 0;
    }
    return EventProc(hwnd, message, wParam, lParam);
}

// Gives a test a back end, a registered frame class, a frame window and the program on it. The
// order matters: the class must exist before the window, and the program takes the window's
// handle.
class QRScriptTest : public TShimTest {
protected:
    void SetUp() override
    {
        TShimTest::SetUp();
        WNDCLASS frame = {CS_DBLCLKS, FrameProc, 0, 0, nullptr, nullptr, kButtonFace, "Frame"};
        ASSERT_NE(RegisterClass(frame), 0);
        // WS_EX_ACCEPTFILES makes the frame a target for dropped files, which the drop test relies
        // on.
        QRFrameWindow = TopLevel({0, 0, 640, 480}, "Frame", WS_EX_ACCEPTFILES);
        QRShimSetMainWindow(QRFrameWindow);
        fProgram = std::make_unique<TProgram>(QRFrameWindow);
    }

    void TearDown() override
    {
        // The program goes before the base class takes the shim down, since its destructor still
        // works on the window list.
        fProgram.reset();
        QRFrameWindow = nullptr;
        // A hook may hold references to a test's local variables, which are gone by now.
        QRSetHandOverHook(nullptr);
        TShimTest::TearDown();
    }

    std::unique_ptr<TProgram> fProgram;
};

TEST_F(QRScriptTest, StepsRunInOrderThroughNestedLoops)
{
    fBackEnd->SetScript(Script().Click(50, 50).Key("Escape").Wait(10).Close().ExpectExit());
    fProgram->Run();
    EXPECT_EQ(fProgram->log, (std::vector<std::string>{"modal", "escape", "modal ended", "quit"}));
    EXPECT_TRUE(fBackEnd->Finish());
    // Zero shows that the modal loop and the main loop were both left, not just the inner one.
    EXPECT_EQ(QRLoopDepth, 0);
}

TEST_F(QRScriptTest, TimeJumpsToTheTimers)
{
    fBackEnd->SetScript(Script().Wait(625).Close().ExpectExit());
    uint64 start = fBackEnd->Now();
    auto realStart = std::chrono::steady_clock::now();
    fProgram->Run();
    uint64 elapsed = fBackEnd->Now() - start;
    // 625 ticks of 16 ms make 10,000 ms; the 20 ms above that leave room for the steps around the
    // wait.
    EXPECT_GE(elapsed, 10000u);
    EXPECT_LE(elapsed, 10020u);
    // Timer 1 gives about 100 idle rounds a second of virtual time.
    EXPECT_GE(fProgram->idles, 990);
    EXPECT_LE(fProgram->idles, 1002);
    // Ten virtual seconds pass in less than five real ones, so the clock is moved forward and not
    // slept through.
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(5));
    EXPECT_TRUE(fBackEnd->Finish());
}

TEST_F(QRScriptTest, SettleCountsIdleRoundsAfterTheLastInput)
{
    int32 idlesAtMove = -1;
    // The predicate serves as a probe: it notes the idle count right after the move and returns
    // true at once, so Until does not hold the script up.
    fBackEnd->SetPredicate("moved", [&]() {
        idlesAtMove = fProgram->idles;
        return true;
    });
    fBackEnd->SetScript(Script().Wait(3).Move(5, 5).Until("moved").Settle(7).Close().ExpectExit());
    fProgram->Run();
    // Still -1 if the predicate was never asked, which would make the differences below
    // meaningless.
    ASSERT_GE(idlesAtMove, 0);
    EXPECT_GE(fProgram->idles - idlesAtMove, 7);
    // One round more than asked for is accepted before the close takes effect.
    EXPECT_LE(fProgram->idles - idlesAtMove, 8);
    EXPECT_TRUE(fBackEnd->Finish());
}

TEST_F(QRScriptTest, BuiltInPredicatesWaitForFilesAndTitles)
{
    std::string path = (std::filesystem::temp_directory_path() / "tarvolin-until-test").string();
    // A file left by an earlier run would satisfy the wait without the click.
    std::filesystem::remove(path);
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // click returns.
    fProgram->onClick = [&]() { std::ofstream(path) << "x"; };
    fBackEnd->SetScript(Script()
                            .Until("title:top")
                            .Click(30, 30)
                            .Until(("file:" + path).c_str())
                            .Close()
                            .ExpectExit());
    fProgram->Run();
    EXPECT_TRUE(fBackEnd->Finish());
    EXPECT_FALSE(fBackEnd->HasFailed()) << "the program's end status stays its own";
    std::filesystem::remove(path);
    // An unknown name fails the run.
    Start(QRDefaultScreens());
    fBackEnd->SetScript(Script().Until("nothing"));
    MSG msg;
    // No program is running here; a single look at the queue is enough to make the back end play
    // the step.
    PeekMessage(msg, nullptr, 0, 0, PM_REMOVE);
    ASSERT_EQ(fBackEnd->GetFailures().size(), 1u);
    EXPECT_EQ(fBackEnd->GetFailures()[0], "line 1 (until): no predicate is named nothing");
    EXPECT_TRUE(fBackEnd->HasFailed()) << "a failed step fails the program's run";
}

TEST_F(QRScriptTest, AnExhaustedBudgetUnwindsEveryLoopAndNamesTheStep)
{
    fBackEnd->SetPredicate("never", []() { return false; });
    fBackEnd->SetScript(Script().Click(50, 50).Until("never").Close());
    uint64 start = fBackEnd->Now();
    // Nothing sets fQuit in this run, as Close is never reached. Run returns because the failed
    // step ends both loops.
    fProgram->Run();
    // Both loops ended without the Escape that would have closed the modal one.
    EXPECT_EQ(fProgram->log, (std::vector<std::string>{"modal", "modal ended"}));
    ASSERT_EQ(fBackEnd->GetFailures().size(), 1u);
    EXPECT_EQ(fBackEnd->GetFailures()[0], "line 2 (until): the step did not finish in 625 ticks");
    EXPECT_GE(fBackEnd->Now() - start, 10000u);
    EXPECT_FALSE(fBackEnd->Finish());
    // A polling loop sees the button come up once the run unwinds.
    EXPECT_FALSE(QRMouseButtonDown());
}

TEST_F(QRScriptTest, AScriptLeftOverIsAFailure)
{
    fBackEnd->SetScript(Script().Close().Wait(5).Move(1, 1));
    fProgram->Run();
    EXPECT_FALSE(fBackEnd->Finish());
    ASSERT_EQ(fBackEnd->GetFailures().size(), 1u);
    // Wait and Move are both left over, yet one failure is reported, naming the first unfinished
    // step.
    EXPECT_EQ(fBackEnd->GetFailures()[0], "line 2 (wait): the program ended before the script did");
    // An exit that does not come in time.
    Start(QRDefaultScreens());
    fBackEnd->SetScript(Script().ExpectExit(5));
    MSG msg;
    // No one posts a quit here. The loop ends because the failed step makes GetMessage stop
    // returning a positive value.
    while (GetMessage(msg, nullptr, 0, 0) > 0) {
    }
    ASSERT_EQ(fBackEnd->GetFailures().size(), 1u);
    EXPECT_EQ(fBackEnd->GetFailures()[0], "line 1 (expect-exit): the program did not exit");
}

TEST_F(QRScriptTest, TypedTextFollowsTheUSLayoutAndDropsWhatTheCodePageLacks)
{
    fBackEnd->SetScript(
        Script().Type("aZ1!?\xC3\xA9\xE2\x82\xAC\xD0\x96\xFF").Key("shift+x").Key("ctrl+q").Settle(1).Close());
    fProgram->Run();
    // "Ж" has no native form and 0xFF is no UTF-8: both are left out, as typing leaves them;
    // ctrl+q makes a key-down of its own ('Q').
    EXPECT_EQ(fProgram->chars, "aZ1!?\xE9\x80XQ");
    EXPECT_TRUE(fBackEnd->Finish());
}

TEST_F(QRScriptTest, DropsAndHandOversReachTheProgram)
{
    std::vector<std::string> handedOver;
    // The hook assigns and does not append, so finding both paths shows that they came in one
    // call.
    QRSetHandOverHook([&](const std::vector<std::string>& paths) { handedOver = paths; });
    fBackEnd->SetScript(Script().Drop(100, 100, {"/tmp/tarvolin-missing-a", "/tmp/tarvolin-missing-\xC3\xA9"})
                            .HandOver({"/x/a.rsr", "/x/b.rsr"})
                            .Wait(1)
                            .Close());
    fProgram->Run();
    EXPECT_EQ(handedOver, (std::vector<std::string>{"/x/a.rsr", "/x/b.rsr"}));
    std::vector<UINT> drops = Messages({WM_DROPFILES}, QRFrameWindow);
    // Two paths make one message, not one each.
    EXPECT_EQ(drops, std::vector<UINT>{WM_DROPFILES});
    EXPECT_TRUE(fBackEnd->Finish());
    // Without a receiver a hand-over fails the run.
    Start(QRDefaultScreens());
    QRSetHandOverHook(nullptr);
    fBackEnd->SetScript(Script().HandOver({"/x/a.rsr"}));
    MSG msg;
    // The step fails while the queue is looked at, and no message comes out of it.
    EXPECT_FALSE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_EQ(fBackEnd->GetFailures().size(), 1u);
    EXPECT_EQ(fBackEnd->GetFailures()[0], "line 1 (handover): nothing receives a hand-over");
}

TEST_F(QRScriptTest, ChoosersTakeTheScriptedAnswersInOrder)
{
    std::vector<std::string> results;
    std::vector<int32> typeChanges;
    int32 confirmations = 0;
    // The choosers run one after another inside the click, so their answers must be queued before
    // the Click step; a chooser finding none fails the run.
    fProgram->onClick = [&]() {
        TQRDialogProvider* provider = QRGetDialogProvider();
        // In a lambda this leaves just the lambda, not the test; the results would then stay empty
        // and fail below.
        ASSERT_NE(provider, nullptr);
        TQRFileDialogRequest save;
        save.kind = TQRFileDialogKind::kSave;
        save.name = "report.rsr";
        save.filters = {{"Resource file", {"*.rsr"}}, {"Text", {"*.txt"}}};
        save.typeChanged = [&](int32 index, std::string&, std::string&, TQROptionsBox&) { typeChanges.push_back(index); };
        // The first name is refused: the chooser shows again.
        save.nameConfirmed = [&](const std::string&) { return ++confirmations > 1; };
        TQRFileDialogResult r = provider->Run(save);
        results.push_back(r.chosen ? r.path + " " + std::to_string(r.filterIndex) + (r.optionsChecked ? " +" : " -") : "cancel");
        TQRFileDialogRequest open;
        r = provider->Run(open);
        results.push_back(r.chosen ? r.path : "cancel");
        uint8 rgb[3] = {};
        // The colour comes from the same queue of answers, though it is asked for through another
        // service. #102030 gives the bytes 16, 32 and 48.
        bool chosen = QRSystemServices().ChooseColor(nullptr, rgb);
        results.push_back(chosen ? std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," + std::to_string(rgb[2]) : "cancel");
    };
    fBackEnd->SetScript(Script()
                            .Answer("save", "/tmp/first.rsr")
                            .Options(true)
                            .Answer("save", "/tmp/second.txt", 1)
                            .Answer("cancel")
                            .Answer("color", "#102030")
                            .Click(20, 20)
                            .Close());
    fProgram->Run();
    EXPECT_EQ(results, (std::vector<std::string>{"/tmp/second.txt 1 +", "cancel", "16,32,48"}));
    // Only the second save answer names a filter, index 1, so the first causes no type change.
    EXPECT_EQ(typeChanges, std::vector<int32>{1});
    EXPECT_EQ(confirmations, 2);
    EXPECT_TRUE(fBackEnd->Finish());

    // A chooser with no answer queued fails the run and is cancelled.
    Start(QRDefaultScreens());
    TQRFileDialogRequest folder;
    folder.kind = TQRFileDialogKind::kFolder;
    EXPECT_FALSE(QRGetDialogProvider()->Run(folder).chosen);
    ASSERT_EQ(fBackEnd->GetFailures().size(), 1u);
    EXPECT_EQ(fBackEnd->GetFailures()[0], "a folder chooser opened with no answer queued");
}

TEST_F(QRScriptTest, MessageBoxesAreLoggedAndChecked)
{
    fProgram->onClick = []() { QRSystemServices().ShowMessage("Saved"); };
    fBackEnd->SetScript(Script().Click(20, 20).ExpectMessageBox("Saved").Close());
    fProgram->Run();
    EXPECT_TRUE(fBackEnd->Finish());
    EXPECT_EQ(fBackEnd->GetMessageBoxes(), std::vector<std::string>{"Saved"});

    Start(QRDefaultScreens());
    fBackEnd->SetScript(Script().ExpectMessageBox("Never shown"));
    MSG msg;
    // The expectation does not wait for a box to come: one look at the queue is enough for it to
    // fail.
    PeekMessage(msg, nullptr, 0, 0, PM_REMOVE);
    ASSERT_EQ(fBackEnd->GetFailures().size(), 1u);
    EXPECT_EQ(fBackEnd->GetFailures()[0], "line 1 (expect msgbox): no message box said \"Never shown\"");
}

TEST(QRScriptText, LinesBecomeSteps)
{
    TQRScript script;
    std::string error;
    ASSERT_TRUE(TQRScript::Parse("# a comment\n\nclick 40 10 2\ntype \"say \\\"hi\\\" # not a comment\"\r\n"
                                 "expect msgbox \"Done\"\nexpect-exit\n  # indented\nprobe 1 2 #102030 3\n"
                                 "answer color #A0B0C0",
                                 script, error))
        << error;
    const std::vector<TQRScriptStep>& steps = script.Steps();
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[0].verb, "click");
    EXPECT_EQ(steps[0].args, (std::vector<std::string>{"40", "10", "2"}));
    EXPECT_EQ(steps[1].args, std::vector<std::string>{"say \"hi\" # not a comment"});
    // The verb here is two words, while expect-exit is one.
    EXPECT_EQ(steps[2].verb, "expect msgbox");
    EXPECT_EQ(steps[2].args, std::vector<std::string>{"Done"});
    EXPECT_EQ(steps[3].line, 6);
    // A '#' that does not start the line is a word: colours can be written.
    EXPECT_EQ(steps[4].line, 8);
    EXPECT_EQ(steps[4].args, (std::vector<std::string>{"1", "2", "#102030", "3"}));
    EXPECT_EQ(steps[5].args, (std::vector<std::string>{"color", "#A0B0C0"}));
    EXPECT_FALSE(TQRScript::Parse("move 1 2\nshot \"open", script, error));
    EXPECT_EQ(error, "line 2: a text has no closing quote");
}

TEST_F(QRScriptTest, StepsThatCannotBeReadFailAtOnce)
{
    const struct {
        const char* text;
        const char* failure;
    } cases[] = {
        {"jump 1 2", "line 1 (jump): no such step"},
        {"move 1", "line 1 (move): wrong number of arguments"},
        {"move 1 x", "line 1 (move): x is no number"},
        {"click 1 2 0", "line 1 (click): a click count starts at 1"},
        {"click 1 1 1000000", "line 1 (click): at most 1000 clicks"},
        {"drag 1 1 9 9 1000000", "line 1 (drag): a drag takes at most 1000 steps"},
        {"down sideways", "line 1 (down): no button sideways"},
        {"key ctrl+nothing", "line 1 (key): no key nothing"},
        {"key a+b", "line 1 (key): a is no modifier"},
        {"probe 1 2 red", "line 1 (probe): red is no #RRGGBB colour"},
        {"answer maybe", "line 1 (answer): answer open, save, folder, color or cancel"},
        {"options maybe", "line 1 (options): options on or off"},
        {"drop 1 2", "line 1 (drop): a drop needs a point and a path"},
    };
    for (const auto& c : cases) {
        Start(QRDefaultScreens());
        TQRScript script;
        std::string error;
        // Parsing succeeds for all these texts, as it just splits lines into words. Verbs and
        // arguments are judged by SetScript, before any message is asked for.
        ASSERT_TRUE(TQRScript::Parse(c.text, script, error));
        fBackEnd->SetScript(script);
        ASSERT_EQ(fBackEnd->GetFailures().size(), 1u) << c.text;
        EXPECT_EQ(fBackEnd->GetFailures()[0], c.failure);
    }
}

TEST(QRScriptEnvironment, AScriptFileRunsOnTheHeadlessBackEnd)
{
    std::string path = (std::filesystem::temp_directory_path() / "tarvolin-script-test.txt").string();
    std::ofstream(path) << "# from a file\nmove 10 20\nwait 2\n";
    setenv("TARVOLIN_PLATFORM", "headless", 1);
    setenv("TARVOLIN_SCRIPT", path.c_str(), 1);
    setenv("TARVOLIN_SCREENS", "800x600@0,0/0,0,800,560;1024x768@800,0", 1);
    // The start reads the variables, so they must all be set before it. The second screen is 1024
    // wide from x 800, hence its right edge at 1824.
    ASSERT_TRUE(QRShimStartFromEnvironment());
    TQRHeadlessBackEnd* backEnd = QRGetHeadlessBackEnd();
    ASSERT_NE(backEnd, nullptr);
    std::vector<TQRScreenInfo> screens = QRShimGetScreens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].workArea, (TQRRect{0, 0, 800, 560}));
    EXPECT_EQ(screens[1].bounds, (TQRRect{800, 0, 1824, 768}));
    EXPECT_TRUE(screens[0].primary);
    EXPECT_FALSE(screens[1].primary);
    TQRPoint p;
    // There is no message loop; sleeping and asking for the cursor are enough to move the script
    // on. Forty rounds of 1 ms outlast "wait 2", which is 32 ms.
    for (int32 i = 0; i < 40; ++i)
        QRShim::Sleep(1), QRShim::GetCursorPos(p);
    EXPECT_EQ(p, (TQRPoint{10, 20}));
    EXPECT_TRUE(backEnd->Finish());
    QRShimShutdown();

    // A bad setting or script says why.
    setenv("TARVOLIN_SCREENS", "800 by 600", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(QRShimStartFromEnvironment());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("TARVOLIN_SCREENS"), std::string::npos);
    // Left in place, the bad screens setting could fail the next start before the script is read.
    unsetenv("TARVOLIN_SCREENS");
    std::ofstream(path) << "move 1 2\ntype \"unclosed\n";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(QRShimStartFromEnvironment());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("line 2: "), std::string::npos);
    unsetenv("TARVOLIN_SCRIPT");
    std::filesystem::remove(path);
    // The desktop back end is named when nothing is set; other names are refused.
    setenv("TARVOLIN_PLATFORM", "console", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(QRShimStartFromEnvironment());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("TARVOLIN_PLATFORM"), std::string::npos);
    // The environment belongs to the whole process, so a later test would otherwise start with the
    // refused name.
    setenv("TARVOLIN_PLATFORM", "headless", 1);
}

// A setting is taken whole or not at all: "800x600;" begins with a good screen but must give none,
// and a trailing blank or half a position is refused as well. A position may be negative: 640x480
// at (-640, -10) ends at (0, 470).
TEST(QRScriptEnvironment, ScreensSettingsAreReadStrictly)
{
    const struct {
        const char* text;
        bool valid;
        std::vector<TQRRect> bounds;
    } cases[] = {
        {"1280x800", true, {{0, 0, 1280, 800}}},
        {"1920x1080@0,0/0,0,1920,1040;1280x1024@1920,0", true, {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}}},
        {"640x480@-640,-10", true, {{-640, -10, 0, 470}}},
        {"", false, {}},
        {"0x600", false, {}},
        {"800x600;", false, {}},
        {"800x600@1", false, {}},
        {"800x600/0,0,0,0", false, {}},
        {"800x600 ", false, {}},
    };
    for (const auto& c : cases) {
        std::vector<TQRScreenInfo> screens;
        EXPECT_EQ(QRParseScreens(c.text, screens), c.valid) << c.text;
        std::vector<TQRRect> bounds;
        for (const TQRScreenInfo& s : screens)
            bounds.push_back(s.bounds);
        // Compared for refused texts too, so a failed call must leave no partly read screens
        // behind.
        EXPECT_EQ(bounds, c.bounds) << c.text;
    }
}

} // namespace
