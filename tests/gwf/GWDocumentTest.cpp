// Owners and documents on the headless shim with the application fake: window lists, saved
// window states, change counting, closing, titles, the untitled counter, reactivation and the
// save-changes question.
#include "GWDocumentTestSupport.h"

#include "GWFrameworkCommands.h"
#include "QRException.h"
#include "QRStream.h"

#include <optional>

namespace {

using namespace GWTest;

using GWOwnerTest = TDocumentTest;
using GWDocumentTest = TDocumentTest;

// Takes the bytes up to the stream's current position, which is the end of the text only while the
// stream has just been written and not moved back.
std::string Written(TQRMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetPosition()));
}

std::string StateOf(const TGWOwner& owner, TQRFourCC key)
{
    for (uint32 i = 0; i < owner.GetWindowStateCount(); ++i) {
        const TGWWindowState& state = owner.GetWindowStateAt(i);
        if (state.key == key)
            return std::string(static_cast<const char*>(state.data.get()), size_t(state.size));
    }
    return "<none>";
}

// Reads the 'wind' tag itself first, because ReadWindowStateTag expects a stream that already
// stands behind the tag. The stream works on the caller's text, which outlives it here. A failed
// ASSERT leaves only this helper, not the test that called it.
void ReadStates(TGWOwner& owner, const std::string& text)
{
    TQRMemoryStream stream;
    stream.InitOnBuffer(text.data(), int32(text.size()), kQRStreamRead);
    ASSERT_EQ(TokenReadTag(stream), kGWTagWindowStates);
    ASSERT_TRUE(owner.ReadWindowStateTag(kGWTagWindowStates, stream));
}

TEST_F(GWOwnerTest, WindowsAreListedOnceAndLeaveEveryList)
{
    auto owner = NewCounted<TGWOwner>();
    auto other = NewCounted<TGWOwner>();
    auto window = NewWindow();
    owner->AddWindow(window.Get());
    // A window can stand in several lists but has one owner, the last one that added it. Adding it
    // again to the first owner leaves that list at one entry and still moves the ownership back.
    other->AddWindow(window.Get());
    EXPECT_EQ(window->GetOwner(), other.Get());
    owner->AddWindow(window.Get());
    EXPECT_EQ(owner->GetWindowCount(), 1u);
    EXPECT_EQ(window->GetOwner(), owner.Get()) << "the owner is set every time";
    EXPECT_EQ(window->GetNextHandler(), owner.Get());
    // The code has to be looked at as well as the type, so the exception is caught by hand;
    // ADD_FAILURE reports the case where nothing is thrown.
    try {
        owner->AddWindow(nullptr);
        ADD_FAILURE();
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrInternal);
    }

    // Removing it from a document's owner takes it out of the application's list too.
    fApplication->owner->AddWindow(window.Get());
    owner->RemoveWindow(window.Get());
    EXPECT_EQ(owner->GetWindowCount(), 0u);
    EXPECT_EQ(fApplication->owner->GetWindowCount(), 0u);
    // Removing a window twice, or one that was never listed, has to pass without an exception.
    owner->RemoveWindow(window.Get());
    owner->RemoveWindow(NewWindow().Get());

    // 'CWin' is a window's closing.
    other->AddWindow(window.Get());
    // The closed window travels in the data pointer, and the owner answers true after taking it
    // out of its list. A message it doesn't know gives false.
    EXPECT_TRUE(other->HandleMessage(kGWMsgWindowClosed, nullptr, window.Get()));
    EXPECT_EQ(other->GetWindowCount(), 0u);
    EXPECT_FALSE(other->HandleMessage('XXXX', nullptr, nullptr));
    window->Detach();
}

TEST_F(GWOwnerTest, WindowStatesRoundTripUnderTheirKeys)
{
    TGWOwner& application = *fApplication->owner.Get();
    auto keyed = NewWindow("", 'abcd');
    // The rectangle is given as left, top, right, bottom, but the saved text has top, left,
    // bottom, right: {10, 20, 110, 220} becomes "20,10,220,110".
    keyed->SetBounds({10, 20, 110, 220}, false, false);
    keyed->SetPlacement(3, {4, 5});
    // A key with a zero byte in the middle. The text shows that byte as an apostrophe, and the key
    // must still be found with its zero after reading, which is checked further down.
    auto second = NewWindow("", 'wx\0z');
    second->SetBounds({0, 0, 50, 60}, false, false);
    auto unkeyed = NewWindow();
    auto ownKept = NewWindow("", 'mine');
    ownKept->SetStateKeptByApplication(false);
    for (auto* w : {keyed.Get(), second.Get(), unkeyed.Get()})
        application.AddWindow(w);
    auto document = NewCounted<TGWOwner>();
    document->AddWindow(ownKept.Get());

    TQRMemoryStream first;
    // No state was saved by hand before this call, yet two are there after it: 'abcd' and the key
    // with the zero byte. The window without a key adds nothing, and ownKept is in another owner's
    // list.
    application.WriteWindowStates(first);
    EXPECT_EQ(application.GetWindowStateCount(), 2u) << "only keyed windows whose state it keeps";
    EXPECT_EQ(Written(first), "wind {\r\n abcd {\r\n bnds 20,10,220,110\r\n dfps 3\r\n dpof 4,5\r\n }\r\n"
                              " wx'z {\r\n bnds 0,0,60,50\r\n }\r\n }\r\n");

    // Read into another owner and written again: the same bytes.
    auto copy = NewCounted<TGWOwner>();
    ReadStates(*copy.Get(), Written(first));
    TQRMemoryStream again;
    // This owner has no windows at all, so what it writes is only what it read. States of windows
    // that aren't open therefore survive a read and a write.
    copy->WriteWindowStates(again);
    EXPECT_EQ(Written(again), Written(first));
    EXPECT_EQ(StateOf(*copy.Get(), 'wx\0z'), "{\r\n bnds 0,0,60,50\r\n }");

    // A window placed from its saved state.
    auto reopened = NewWindow("", 'abcd');
    // The window is matched by its key alone; it is a new one that was never in this owner's list.
    copy->RestoreWindowState(reopened.Get());
    TQRRect bounds;
    reopened->GetBoundsToParent(bounds);
    EXPECT_EQ(bounds, (TQRRect{10, 20, 110, 220}));
    EXPECT_EQ(reopened->GetPlacementFlags(), 3);
    EXPECT_EQ(reopened->GetPlacementOffset(), (TQRPoint{4, 5}));
    // A window without a key has no state to find, and asking for it must do no harm.
    copy->RestoreWindowState(unkeyed.Get());

    // Saving twice under one key keeps one entry, the newer one; a doubled key in a file
    // keeps the later block.
    keyed->SetBounds({1, 1, 31, 41}, false, false);
    application.SaveWindowState(keyed.Get());
    application.SaveWindowState(keyed.Get());
    EXPECT_EQ(application.GetWindowStateCount(), 2u);
    EXPECT_NE(StateOf(application, 'abcd').find("bnds 1,1,41,31"), std::string::npos);
    auto doubled = NewCounted<TGWOwner>();
    ReadStates(*doubled.Get(), "wind {\r\n abcd { bnds 1,2,3,4 }\r\n abcd { bnds 5,6,7,8 }\r\n}\r\n");
    EXPECT_EQ(doubled->GetWindowStateCount(), 1u);
    // The block is kept as it was written, on one line and with its braces, and isn't laid out
    // anew.
    EXPECT_EQ(StateOf(*doubled.Get(), 'abcd'), "{ bnds 5,6,7,8 }");
    EXPECT_FALSE(doubled->ReadWindowStateTag('WInf', first));

    // A closing window saves its state through its state owner.
    auto closing = NewWindow("", 'clos');
    application.AddWindow(closing.Get());
    // Closing does both steps: the state goes to the application under 'clos', and the window
    // leaves the list.
    closing->Close();
    EXPECT_NE(StateOf(application, 'clos'), "<none>");
    EXPECT_FALSE(application.HasWindow(closing.Get()));
    for (auto* w : {keyed.Get(), second.Get(), unkeyed.Get(), ownKept.Get(), reopened.Get()})
        w->Detach();
}

TEST_F(GWDocumentTest, ChangesAreCountedAndTheParentHearsTheTurns)
{
    auto parent = NewCounted<TRecordingOwner>();
    // Has to come before the document is made, since a new document takes the current owner as its
    // parent.
    SetCurrentOwner(parent.Get());
    auto document = NewCounted<TGWDocument>();
    EXPECT_EQ(document->GetParentOwner(), parent.Get());
    // Both parentHeard and menuUpdates are running totals, not the effect of one step. They grow
    // only when the count leaves 0 or comes back to it: the step from 1 to 2 and the undo from 2
    // to 1 change neither.
    struct {
        int32 command;
        int32 count;
        std::vector<int32> parentHeard;
        int32 menuUpdates;
    } const steps[] = {
        {kGWCmdUndo, 0, {}, 0},           // an undo at 0 stays 0, tells nobody
        {3001, 1, {3001}, 1},             // modified: the parent hears it once
        {3002, 2, {3001}, 1},             // not again
        {kGWCmdUndo, 1, {3001}, 1},       //
        {kGWCmdUndo, 0, {3001, kGWCmdUndo}, 2},  // clean again by an undo
    };
    for (const auto& step : steps) {
        document->CountChange(step.command);
        EXPECT_EQ(document->GetChangeCount(), step.count) << step.command;
        EXPECT_EQ(parent->changes, step.parentHeard);
        EXPECT_EQ(fApplication->menuInvalidations, step.menuUpdates);
    }
    document->SetChangeCount(0);
    EXPECT_EQ(fApplication->menuInvalidations, 2) << "no turn, no menu update";
    // From 0 to 4 is one turn and MarkUnmodified back to 0 is another, so the two menu updates
    // from before become four.
    document->SetChangeCount(4);
    document->MarkUnmodified();
    EXPECT_EQ(fApplication->menuInvalidations, 4);

    // The menus: save as and save a copy always, save and revert when modified.
    TRecordingMenu& menu = Menu();
    document->SetupMenus();
    // The whole map is compared, so this also shows that save and revert aren't enabled while the
    // document is clean.
    EXPECT_EQ(menu.enabled, (std::map<int32, bool>{{kGWCmdSaveAs, true}, {kGWCmdSaveCopy, true}}));
    document->SetChangeCount(1);
    document->SetupMenus();
    EXPECT_TRUE(menu.enabled[kGWCmdSave]);
    EXPECT_TRUE(menu.enabled[kGWCmdRevert]);
}

TEST_F(GWDocumentTest, ClosingRunsOnceAndOnlyDocumentWindowsCloseTheDocument)
{
    auto document = NewCounted<TGWDocument>();
    // The close command is posted through the handler chain, so the document needs the application
    // behind it for the queue to get it.
    document->SetNextHandler(fApplication.get());
    document->RegisterOpenDocument();
    // The last argument says whether closing the window closes its document: false here, true for
    // the next window.
    auto plain = NewWindow("", 0, false);
    auto main = NewWindow("", 0, true);
    document->AddWindow(plain.Get());
    document->AddWindow(main.Get());
    EXPECT_EQ(main->GetNextHandler(), document.Get());

    plain->Close();
    EXPECT_TRUE(document->IsRegistered());
    EXPECT_TRUE(fApplication->queue.empty()) << "a window without 'CDoc' leaves the document open";
    EXPECT_EQ(document->GetWindowCount(), 1u);

    // The document isn't closed from within its window's closing. The window only posts a close
    // command, and the document unregisters when the queue runs.
    main->Close();
    ASSERT_EQ(fApplication->queue.size(), 1u);
    EXPECT_EQ(fApplication->queue.front()->number, kGWCmdClose);
    fApplication->RunQueue();
    EXPECT_FALSE(document->IsRegistered());
    EXPECT_EQ(main->destroys, 1);

    // Closing twice runs the windows' closing and the unregistering once.
    auto twice = NewCounted<TGWDocument>();
    // Registered twice on purpose. Closing twice takes out one registration, so one of the two is
    // left and the count below is 1; the first document has already removed its own.
    twice->RegisterOpenDocument();
    twice->RegisterOpenDocument();
    auto w1 = NewWindow();
    auto w2 = NewWindow("", 0, false);
    twice->AddWindow(w1.Get());
    twice->AddWindow(w2.Get());
    twice->Close();
    twice->Close();
    // Closing the document closes all its windows, also the one that would not have closed the
    // document.
    EXPECT_EQ(w1->destroys, 1);
    EXPECT_EQ(w2->destroys, 1);
    EXPECT_EQ(twice->GetWindowCount(), 0u);
    EXPECT_EQ(GWCountOpenDocuments(), 1u) << "one registration taken out";
    fApplication->RunQueue();

    try {
        document->CheckDocument(0, twice.Get());
        ADD_FAILURE();
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrDocWrongDocument);
    }
    // The same document passes, which shows by the absence of an exception.
    document->CheckDocument(0, document.Get());
}

TEST_F(GWDocumentTest, NamesTitlesAndTheWindowMenu)
{
    OpenData();
    auto document = NewCounted<TGWDocument>();
    TQRString255 first;
    TQRString255 second;
    document->MakeUntitledName(first);
    document->MakeUntitledName(second);
    // The number starts behind the nine characters of "Untitled ". Where the counter stands
    // depends on what ran before in this process, so the test reads the first number and checks
    // only the steps from it.
    ASSERT_EQ(Text(first).rfind("Untitled ", 0), 0u);
    int n = std::stoi(Text(first).substr(9));
    EXPECT_EQ(Text(second), "Untitled " + std::to_string(n + 1));
    fData.reset();
    // Filled beforehand, so the empty result shows that the name was cleared and not just left
    // alone. The failed call doesn't use up a number: after "Untitled 1" and "Untitled 2" the next
    // name is "Untitled 3".
    TQRString255 none("x");
    document->MakeUntitledName(none);
    EXPECT_EQ(Text(none), "");
    OpenData();
    document->MakeUntitledName(none);
    EXPECT_EQ(Text(none), "Untitled " + std::to_string(n + 2)) << "no placeholder, no step";

    // Titles: the base title's span takes the name; a title without one stays.
    auto titled = NewWindow("Doc <<<name>>> end");
    auto fixed = NewWindow("Inspector");
    document->AddWindow(titled.Get());
    document->AddWindow(fixed.Get());
    // Setting the name updates the titles of the windows already in the list. The brackets go
    // together with the word between them, and the text on both sides stays.
    document->SetName(TQRHeapString("-a/b\\c"));
    EXPECT_EQ(titled->Title(), "Doc -a/b\\c end");
    EXPECT_EQ(fixed->Title(), "Inspector");
    // The window menu: the name as it stands, no separator, no command key; a document
    // without windows adds nothing.
    TRecordingMenu& menu = Menu();
    auto windowless = NewCounted<TGWDocument>();
    windowless->SetName(TQRHeapString("-lonely"));
    windowless->AddToWindowMenu(8);
    EXPECT_TRUE(menu.items[8].empty());
    document->AddToWindowMenu(8);
    // One item stands for the document although it has two windows.
    EXPECT_EQ(menu.items[8], (std::vector<std::string>{"-a/b\\c"}));
    EXPECT_EQ(menu.separators, 0);
    // The item's index, counted from 0, is kept in the document's first window.
    EXPECT_EQ(titled->GetWindowMenuIndex(), 0);

    // The span is found as the undo texts find theirs: an unclosed one runs to the end.
    auto unclosed = NewWindow("Doc <<<name");
    auto empty = NewWindow("");
    document->AddWindow(unclosed.Get());
    document->AddWindow(empty.Get());
    document->SetName(TQRHeapString("x"));
    EXPECT_EQ(unclosed->Title(), "Doc x");
    EXPECT_EQ(empty->Title(), "") << "an empty base title has no span";

    document->CloseAllWindows();
}

TEST_F(GWDocumentTest, ReactivationAndInitialWindows)
{
    auto document = NewCounted<TGWDocument>();
    document->SetName(TQRHeapString("Notes"));
    auto shown = NewWindow();
    auto hidden = NewWindow();
    hidden->SetShown(false, false);
    // The info is a copy, so the changed flag has no effect until it is put back with
    // SetWindowInfo.
    TQRWindowInfo info = shown->GetWindowInfo();
    info.initiallyVisible = 1;
    shown->SetWindowInfo(info);
    document->AddWindow(shown.Get());
    document->AddWindow(hidden.Get());

    // Opening goes by the initial visibility in the window info.
    document->ShowWindows();
    EXPECT_EQ(shown->opens, 1);
    EXPECT_EQ(hidden->opens, 0);

    // Selecting goes by what is shown now, so the hidden window is passed over. The alert comes on
    // top of the selecting and doesn't replace it: the second call selects the window again.
    document->Reactivate(0, nullptr);
    EXPECT_TRUE(fAlerts.alerts.empty());
    EXPECT_EQ(shown->selects, 1);
    EXPECT_EQ(hidden->selects, 0);
    document->SetReactivationAlert(true);
    document->Reactivate(0, nullptr);
    ASSERT_EQ(fAlerts.alerts.size(), 1u);
    EXPECT_EQ(fAlerts.alerts[0].listID, kGWAlertStrings);
    EXPECT_EQ(fAlerts.alerts[0].index, kGWAlertReactivate);
    EXPECT_EQ(fAlerts.alerts[0].texts[0], "Notes");
    EXPECT_EQ(shown->selects, 2);
    document->CloseAllWindows();
}

// Marks itself clean when asked to save, unless told to fail.
class TSavingDocument final : public TGWDocument {
public:
    // The command is noted before the failure is thrown, so a save that fails still counts as
    // asked for.
    void DoFileCommand(int32 command) override
    {
        saves.push_back(command);
        if (failure)
            throw TQRException(*failure);
        if (savesClean)
            MarkUnmodified();
    }
    std::vector<int32> saves;
    bool savesClean = true;
    // Optional because 0 is itself a code the tests throw; an empty value means that the save
    // doesn't fail.
    std::optional<int32> failure;
};

TEST_F(GWDocumentTest, TheSaveQuestionNeverDiscardsUnasked)
{
    auto document = NewCounted<TSavingDocument>();
    document->SetName(TQRHeapString("Report"));
    EXPECT_EQ(document->AskSaveChanges(), kGWSaveAnswerDiscard) << "clean: nothing to ask";
    EXPECT_TRUE(fAlerts.alerts.empty());

    // Without the data file the labels are the built-in ones, and the question is asked.
    document->SetChangeCount(2);
    fAlerts.answers = {2};
    EXPECT_EQ(document->AskSaveChanges(), kGWSaveAnswerDiscard);
    ASSERT_EQ(fAlerts.alerts.size(), 1u);
    EXPECT_EQ(fAlerts.alerts[0].labels, (std::vector<std::string>{"Save", "Cancel", "Don't Save"}));

    OpenData();
    // The application's name and its quitting state go into the question's text as the second and
    // third inserts.
    fApplication->name = "Tarvolin";
    fApplication->quitting = true;
    // The pressed number is the label's place: 0 is Save, 1 Cancel, 2 Don't Save. Numbers that
    // belong to no button, such as 7 and -1, count as cancel, so an unclear answer never loses
    // changes.
    struct {
        int32 pressed;
        int32 answer;
    } const answers[] = {{0, kGWSaveAnswerSave}, {1, kGWSaveAnswerCancel}, {2, kGWSaveAnswerDiscard},
                         {7, kGWSaveAnswerCancel}, {-1, kGWSaveAnswerCancel}};
    for (const auto& a : answers) {
        fAlerts.alerts.clear();
        fAlerts.answers = {a.pressed};
        EXPECT_EQ(document->AskSaveChanges(), a.answer) << a.pressed;
        ASSERT_EQ(fAlerts.alerts.size(), 1u);
        const auto& alert = fAlerts.alerts[0];
        EXPECT_EQ(alert.alertKind, kGWAlertThreeButtons);
        EXPECT_EQ(alert.listID, kGWSaveQuestionStrings);
        EXPECT_EQ(alert.index, kGWSaveQuestion);
        EXPECT_EQ(alert.texts, (std::vector<std::string>{"Report", "quitting", "Tarvolin"}));
        EXPECT_EQ(alert.labels, (std::vector<std::string>{"Save", "Cancel", "Don't Save"}));
    }

    // CanClose: saved clean, saved but still modified, discarded, cancelled, not understood.
    struct {
        int32 pressed;
        bool savesClean;
        std::optional<int32> failure;
        bool canClose;
        int32 countAfter;
    } const closes[] = {
        {0, true, {}, true, 0},   {0, false, {}, false, 3}, {0, true, 0, false, 3},
        {2, true, {}, true, 0},   {1, true, {}, false, 3},  {9, true, {}, false, 3},
        {0, true, kQRErrUserCancelled, false, 3},
    };
    for (const auto& c : closes) {
        document->SetChangeCount(3);
        document->savesClean = c.savesClean;
        document->failure = c.failure;
        document->saves.clear();
        fAlerts.answers = {c.pressed};
        EXPECT_EQ(document->CanClose(), c.canClose) << c.pressed << " " << c.savesClean;
        EXPECT_EQ(document->GetChangeCount(), c.countAfter) << c.pressed;
        // The save is asked for with the close command, not with kGWCmdSave, and only when the
        // first button was pressed.
        EXPECT_EQ(document->saves, c.pressed == 0 ? std::vector<int32>{kGWCmdClose} : std::vector<int32>{});
    }
    // Unlike a cancelled save, a full disk is thrown on to the caller, and the change count stays
    // as it was.
    document->failure = int32(kQRErrDiskFull);
    document->SetChangeCount(1);
    fAlerts.answers = {0};
    EXPECT_THROW(document->CanClose(), TQRException) << "a failed save is reported, not swallowed";
    EXPECT_EQ(document->GetChangeCount(), 1);
}

TEST_F(GWDocumentTest, DocumentCommandsArePosted)
{
    auto document = NewCounted<TSavingDocument>();
    document->SetNextHandler(fApplication.get());
    document->SetName(TQRHeapString("Draft"));
    for (int32 command : {kGWCmdSave, kGWCmdSaveAs, kGWCmdSaveCopy})
        EXPECT_TRUE(document->DoCommand(command));
    // The posted commands run here, and they reach DoFileCommand in the order in which they were
    // given.
    fApplication->RunQueue();
    EXPECT_EQ(document->saves, (std::vector<int32>{kGWCmdSave, kGWCmdSaveAs, kGWCmdSaveCopy}));

    // Revert asks first; the first button reverts.
    class TReverting final : public TGWDocument {
    public:
        void Revert() override { ++reverts; }
        int32 reverts = 0;
    };
    auto reverting = NewCounted<TReverting>();
    reverting->SetNextHandler(fApplication.get());
    reverting->SetName(TQRHeapString("Old"));
    // Answers for two questions: button 1 declines the first revert and button 0 confirms the
    // second, so two alerts lead to one revert.
    fAlerts.answers = {1, 0};
    reverting->DoCommand(kGWCmdRevert);
    reverting->DoCommand(kGWCmdRevert);
    fApplication->RunQueue();
    EXPECT_EQ(reverting->reverts, 1);
    ASSERT_EQ(fAlerts.alerts.size(), 2u);
    EXPECT_EQ(fAlerts.alerts[0].index, kGWAlertRevert);
    EXPECT_EQ(fAlerts.alerts[0].texts[0], "Old");
}

} // namespace
