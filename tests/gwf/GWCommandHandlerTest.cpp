// The command handler: the undo history with its limit and truncation, performing with its
// failure reports, committing and change counting, undo and redo through posted commands,
// and the undo and redo menu items.
#include "GWCommandHandler.h"

#include "GWTestSupport.h"
#include "manifest/DataFileFixture.h"

#include "QRMenu.h"
#include "QRResourceChain.h"
#include "QRStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

using namespace GWTest;

// The fixture's Edit menu has an item for 2000 but none for 2001, so a command numbered 2001 can't
// borrow its name from a menu. The failure and menu cases rely on that difference.
constexpr int32 kPaste = 2000;
constexpr int32 kUnnamed = 2001;

// A 'CMNU' with plain items {text, command}.
std::string MenuBytes(int16 id, const char* title, std::vector<std::pair<const char*, int32>> items)
{
    // Numbers go in with the high byte first, and texts as one length byte followed by their
    // characters, so a text may be at most 255 bytes long.
    std::string bytes;
    auto be = [&bytes](uint32 value, int n) {
        // Only the low n bytes of the value are written, highest first: 30 in two bytes becomes
        // 0x00 0x1E.
        for (int i = n - 1; i >= 0; --i)
            bytes.push_back(char(value >> (8 * i)));
    };
    auto counted = [&bytes](const char* text) {
        bytes.push_back(char(std::strlen(text)));
        bytes += text;
    };
    be(uint32(id), 2);
    be(0, 4);
    be(0, 2);
    be(0, 2);
    be(0, 4);
    counted(title);
    for (const auto& [text, command] : items) {
        counted(text);
        bytes.append(4, '\0');
        // The pad is measured from the start of the whole record, not of the item. With the title
        // "Edit" the header ends at 19 bytes. "Undo" and its four zeros bring that to 28, already
        // even, and its command ends at 32. "Redo" then reaches 41 and needs one zero before its
        // command.
        if (bytes.size() % 2)
            bytes.push_back('\0');
        be(uint32(command), 4);
    }
    // A zero byte where the next item's length would stand ends the list.
    bytes.push_back('\0');
    return bytes;
}

class GWCommandHandlerTest : public TFrameworkTest {
protected:
    void SetUp() override
    {
        TFrameworkTest::SetUp();
        fData = QROpenDataFile();
        application.Adopt(new TApplication);
        // What the handler does not take itself goes on to the application, whose queue and
        // recorded commands the tests inspect.
        handler->SetNextHandler(application.Get());
        // The Edit menu names undo, redo and one of two other commands.
        QRNewMenu(fMenu, true);
        // The item texts matter as well as the commands: "Undo" and "Paste Things" are expected
        // later as the names in failure alerts.
        std::string bytes = MenuBytes(30, "Edit", {{"Undo", kGWCmdUndo}, {"Redo", kGWCmdRedo}, {"Paste Things", kPaste}});
        TQRResourceStream stream(static_cast<const void*>(bytes.data()), int32(bytes.size()));
        fMenu->LoadMenu(stream, 0, false);
        QRRegisterMenu(fMenu.Get(), true);
    }
    void TearDown() override
    {
        // Detaching drops the handler's history and queued commands while the application is still
        // there. The steps in that history point at the fixture's log, so they must go before the
        // fixture's members are destroyed.
        handler->Detach();
        handler.ReleaseAndClear();
        context.ReleaseAndClear();
        // The queue is emptied before the application itself is let go.
        application->RunQueue();
        application.ReleaseAndClear();
        fMenu.ReleaseAndClear();
        fData.reset();
        QRResetResourceChain();
        TFrameworkTest::TearDown();
        // The count is taken last, after the base class has cleaned up. A test that leaves a
        // handler held somewhere, for instance by a step still alive, fails here.
        EXPECT_EQ(gLiveHandlers, 0);
    }

    // A new undoable step of the handler, numbered, final unless told.
    TCommand* Step(int32 number, bool final = true)
    {
        // The step goes straight into the history and is not performed, so neither its Do nor the
        // counting of a change is part of the setup.
        auto command = std::make_unique<TCommand>(number, handler.Get(), true, context.Get());
        command->log = &log;
        if (final)
            command->MarkFinal();
        // The history owns the command after the move. The returned pointer is good only until the
        // step is truncated, dropped or cleared.
        TCommand* raw = command.get();
        handler->AddToHistory(std::move(command));
        return raw;
    }
    std::vector<int32> Numbers() const
    {
        std::vector<int32> numbers;
        for (uint32 i = 0; i < handler->GetHistoryCount(); ++i)
            numbers.push_back(handler->GetHistoryStep(i)->number);
        return numbers;
    }
    // Gives the steps by identity rather than number, so a comparison also notices a step replaced
    // by another with the same number.
    std::vector<TGWCommand*> Steps() const
    {
        std::vector<TGWCommand*> steps;
        for (uint32 i = 0; i < handler->GetHistoryCount(); ++i)
            steps.push_back(handler->GetHistoryStep(i));
        return steps;
    }
    // Performs the command as its holder would, disposing of it afterwards; answers the code
    // of an exception that passed on.
    std::optional<int32> Perform(std::unique_ptr<TCommand> command, bool* adopted = nullptr)
    {
        std::optional<int32> passed;
        try {
            // The handler gets a plain pointer and answers whether it kept the command in its
            // history. If an exception passes on, adopted is not written and keeps the caller's
            // value.
            bool result = handler->PerformCommand(command.get());
            if (adopted)
                *adopted = result;
        } catch (const TQRException& exception) {
            passed = exception.GetCode();
        }
        // Disposal runs on every outcome, also after a caught exception. It spares a command that
        // the history has adopted and one that is not to be deleted when done, so callers may go
        // on using their raw pointer in those two cases.
        GWDisposeMessage(std::move(command));
        return passed;
    }

    std::unique_ptr<TQRResourceFile> fData;
    TQRCountedPtr<TQRMenuBase> fMenu;
    TQRCountedPtr<TApplication> application;
    TQRCountedPtr<THandler> handler = NewHandler("handler");
    TQRCountedPtr<THandler> context = NewHandler("context");
    TGWAlertRecorder alerts;
    std::vector<std::string> log;
};

struct THistoryCase {
    const char* name;
    int32 limit;
    // Numbered 1 up, oldest first: whether each is final.
    std::vector<bool> finals;
    // Steps undone before the new one is added; these are the redo steps that the addition must
    // cut off.
    int32 undos;
    std::vector<int32> expected;
    // The index expected for the newest step after the addition, counted from 0.
    int32 current;
};

TEST_F(GWCommandHandlerTest, AddingAStepTruncatesRedoStepsAndDropsOldFinalOnes)
{
    // Sixteen steps fill the history exactly to the limit of 16, so one more must push out the
    // oldest if that one is final.
    std::vector<bool> sixteen(16, true);
    std::vector<bool> oldestOpen = sixteen;
    oldestOpen[0] = false;
    std::vector<int32> twoToSeventeen;
    for (int32 i = 2; i <= 16; ++i)
        twoToSeventeen.push_back(i);
    // Step 99 takes the seventeenth place. The list is 2 to 16 and then 99, which is again sixteen
    // entries.
    twoToSeventeen.push_back(99);
    std::vector<int32> all17 = twoToSeventeen;
    all17.insert(all17.begin(), 1);

    // The limit bounds final steps only. With limit 3, steps 1 to 5 and 99 are three too many; of
    // the three oldest, 1 and 3 go but 2 is not final and stays, which leaves four. In the second
    // case the oldest stays for the same reason and no later step goes in its place, so seventeen
    // remain. After two undos of five, 4 and 5 are cut and 99 lands at index 3.
    const THistoryCase cases[] = {
        {"full, all final", 16, sixteen, 0, twoToSeventeen, 15},
        {"full, oldest not final", 16, oldestOpen, 0, all17, 16},
        {"over the limit", 3, {true, true, true, true, true}, 0, {4, 5, 99}, 2},
        {"a step not final stays", 3, {true, false, true, true, true}, 0, {2, 4, 5, 99}, 3},
        {"after two undos", 16, {true, true, true, true, true}, 2, {1, 2, 3, 99}, 3},
        {"after undoing everything", 16, {true, true, true}, 3, {99}, 0},
        {"a limit below 1 is 1", 0, {true, true, true}, 0, {99}, 0},
        {"empty", 16, {}, 0, {99}, 0},
    };
    for (const THistoryCase& c : cases) {
        handler->ClearHistory();
        for (size_t i = 0; i < c.finals.size(); ++i)
            Step(int32(i + 1), c.finals[i]);
        // The limit is lowered only once the steps are in. Set earlier, it would already drop
        // steps while the history is being built, and the single addition of 99 would not be what
        // is tested.
        SetUndoLimit(c.limit);
        for (int32 i = 0; i < c.undos; ++i)
            ASSERT_NE(handler->UndoRedo(kGWCmdUndo), nullptr) << c.name;
        Step(99);
        EXPECT_EQ(Numbers(), c.expected) << c.name;
        EXPECT_EQ(handler->GetCurrentIndex(), c.current) << c.name;
        // The new step is the one to undo next and nothing is left to redo, whatever was undone
        // before.
        EXPECT_EQ(handler->GetUndoCommand()->number, 99) << c.name;
        EXPECT_EQ(handler->GetRedoCommand(), nullptr) << c.name;
        // The limit is shared by all handlers and outlives ClearHistory, so it goes back to 16
        // before the next case builds its steps.
        SetUndoLimit(16);
    }
    EXPECT_EQ(GetUndoLimit(), 16);
}

TEST_F(GWCommandHandlerTest, TruncatingAndClearingSetTheCurrentStep)
{
    struct TCase {
        const char* name;
        int32 undos;
        std::function<void()> clear;
        std::vector<int32> expected;
        int32 current;
    };
    // The argument of TruncateHistory is the number of steps kept: 2 leaves steps 1 and 2 with
    // index 1 current. A negative count empties the history and one past the end changes nothing.
    // ClearRedo keeps just the steps still done, so after four undos of four it leaves none. An
    // index of -1 means there is nothing to undo.
    const TCase cases[] = {
        {"truncate at 2", 0, [&] { handler->TruncateHistory(2); }, {1, 2}, 1},
        {"truncate before the start", 0, [&] { handler->TruncateHistory(-3); }, {}, -1},
        {"truncate past the end", 0, [&] { handler->TruncateHistory(9); }, {1, 2, 3, 4}, 3},
        {"clear redo after two undos", 2, [&] { handler->ClearRedo(); }, {1, 2}, 1},
        {"clear redo with nothing to undo", 4, [&] { handler->ClearRedo(); }, {}, -1},
        {"clear", 1, [&] { handler->ClearHistory(); }, {}, -1},
    };
    for (const TCase& c : cases) {
        handler->ClearHistory();
        for (int32 i = 1; i <= 4; ++i)
            Step(i);
        for (int32 i = 0; i < c.undos; ++i)
            handler->UndoRedo(kGWCmdUndo);
        c.clear();
        EXPECT_EQ(Numbers(), c.expected) << c.name;
        EXPECT_EQ(handler->GetCurrentIndex(), c.current) << c.name;
    }
    handler->ClearHistory();
    // On an empty history both directions answer null instead of failing.
    EXPECT_EQ(handler->UndoRedo(kGWCmdUndo), nullptr);
    EXPECT_EQ(handler->UndoRedo(kGWCmdRedo), nullptr);
}

// How a failing Do is reported.
struct TFailureCase {
    const char* name;
    // The command number, which is looked up among the menu items when the command has no name of
    // its own.
    int32 number;
    const char* commandName;
    TQRException failure;
    // The code that passes on to the caller, if any.
    std::optional<int32> passes;
    // The alert shown: none, or its kind and texts.
    std::optional<TGWAlertRecorder::TKind> alert;
    // For an error alert these are the message, the command's name and the code in decimal, in
    // that order; for a plain message it is the message alone.
    std::vector<std::string> texts;
};

TEST_F(GWCommandHandlerTest, AFailedCommandIsReportedAndLeavesHistoryAndChangesAlone)
{
    TQRString255 ioText;
    QRErrorText(kQRErrIO, ioText);
    TQRString255 unknownText;
    QRErrorText(kQRErrUnknown, unknownText);
    // An empty error text would let the expected alerts match without showing that a text was
    // found.
    ASSERT_FALSE(ioText.IsEmpty());
    auto message = std::make_shared<const std::string>("The disk went away.");
    const std::string ioCode = std::to_string(kQRErrIO);

    // The order of the checks shows in the cases: code 0 passes on even for a named command, and a
    // cancel is silent even for a nameless one. Other failures need a name, first the command's
    // own, then its menu item's; with neither, the exception passes to the caller. A known source
    // file and line are put before the error text.
    const TFailureCase cases[] = {
        {"code 0 passes on", kPaste, "Frob", TQRException(kQRNoError), kQRNoError, std::nullopt, {}},
        {"cancelled is silent", kPaste, "Frob", TQRException(kQRErrUserCancelled), std::nullopt, std::nullopt, {}},
        {"unknown with a message shows it", kPaste, "Frob", TQRException(kQRErrUnknown, 0, "", 0, message),
         std::nullopt, TGWAlertRecorder::TKind::kShow, {"The disk went away."}},
        {"unknown without a message", kPaste, "Frob", TQRException(kQRErrUnknown), std::nullopt,
         TGWAlertRecorder::TKind::kError, {unknownText.Buffer(), "Frob", std::to_string(kQRErrUnknown)}},
        {"an error with its source", kPaste, "Frob", TQRException(kQRErrIO, 0, "gwf/GWThing.cpp", 12),
         std::nullopt, TGWAlertRecorder::TKind::kError,
         {std::string("File: gwf/GWThing.cpp\rLine: 12\r\r") + ioText.Buffer(), "Frob", ioCode}},
        {"named by its menu item", kPaste, "", TQRException(kQRErrIO), std::nullopt, TGWAlertRecorder::TKind::kError,
         {ioText.Buffer(), "Paste Things", ioCode}},
        {"without any name it passes on", kUnnamed, "", TQRException(kQRErrIO), kQRErrIO, std::nullopt, {}},
        {"without any name even cancelled is silent", kUnnamed, "", TQRException(kQRErrUserCancelled), std::nullopt,
         std::nullopt, {}},
    };
    for (const TFailureCase& c : cases) {
        for (bool undoable : {true, false}) {
            for (bool deletes : {true, false}) {
                std::string name = std::string(c.name) + (undoable ? ", undoable" : "") + (deletes ? "" : ", kept");
                handler->ClearHistory();
                context->changes.clear();
                alerts.alerts.clear();
                // Steps 1 to 16, two of them undone, the oldest not final: adding would
                // truncate two and, at a limit of 12, drop old final steps.
                Step(1, false);
                for (int32 i = 2; i <= 16; ++i)
                    Step(i);
                handler->UndoRedo(kGWCmdUndo);
                handler->UndoRedo(kGWCmdUndo);
                SetUndoLimit(12);
                // Both the steps and the current index are remembered, since a failed command must
                // neither cut off the undone steps nor drop old ones.
                std::vector<TGWCommand*> before = Steps();
                int32 current = handler->GetCurrentIndex();
                // Counted before the failing command is made, so afterwards the count is the same
                // if it was deleted and one higher if it was kept.
                int32 live = gLiveCommands;

                auto command = std::make_unique<TCommand>(c.number, handler.Get(), undoable, context.Get(),
                                                          c.commandName);
                // Each command gets its own copy, because one case serves four runs: undoable or
                // not, deleted or kept.
                command->doFailure = std::make_unique<TQRException>(c.failure);
                command->SetDeleteWhenDone(deletes);
                TCommand* raw = command.get();
                // Starts as true so that the check below proves the handler answered false. When
                // the exception passes on nothing is written, which is why the check is skipped
                // then.
                bool adopted = true;
                EXPECT_EQ(Perform(std::move(command), &adopted), c.passes) << name;
                if (!c.passes) {
                    EXPECT_FALSE(adopted) << name;
                }

                EXPECT_EQ(Steps(), before) << name;
                EXPECT_EQ(handler->GetCurrentIndex(), current) << name;
                // The undos made in the setup call UndoRedo directly and count no change, so the
                // list stays empty unless the failed command adds to it.
                EXPECT_TRUE(context->changes.empty()) << name;
                EXPECT_TRUE(handler->performed.empty()) << name;
                EXPECT_EQ(gLiveCommands, deletes ? live : live + 1) << name;
                if (!deletes) {
                    // Even a failed command is marked final. Being outside the history, a kept one
                    // belongs to the test, which deletes it.
                    EXPECT_TRUE(raw->IsFinal()) << name;
                    EXPECT_FALSE(raw->IsInHistory()) << name;
                    delete raw;
                }
                if (!c.alert) {
                    EXPECT_TRUE(alerts.alerts.empty()) << name;
                    continue;
                }
                ASSERT_EQ(alerts.alerts.size(), 1u) << name;
                const TGWAlertRecorder::TAlert& alert = alerts.alerts[0];
                EXPECT_EQ(alert.kind, *c.alert) << name;
                EXPECT_EQ(alert.texts, c.texts) << name;
                if (alert.kind == TGWAlertRecorder::TKind::kError) {
                    EXPECT_EQ(alert.listID, kGWAlertStrings) << name;
                    EXPECT_EQ(alert.index, kGWAlertCommandFailed) << name;
                }
                SetUndoLimit(16);
            }
        }
    }
}

TEST_F(GWCommandHandlerTest, DoRedoAndUndoCountChangesAndTellTheHandler)
{
    bool adopted = false;
    auto command = std::make_unique<TCommand>(kPaste, handler.Get(), true, context.Get());
    command->log = &log;
    TCommand* raw = command.get();
    EXPECT_EQ(Perform(std::move(command), &adopted), std::nullopt);
    EXPECT_TRUE(adopted);
    EXPECT_TRUE(raw->IsDone());
    EXPECT_TRUE(raw->IsFinal());
    EXPECT_EQ(handler->GetUndoCommand(), raw);
    EXPECT_EQ(context->changes, std::vector<int32>{kPaste});

    // Undo and redo are posted to the application's queue and performed from it.
    EXPECT_TRUE(handler->DispatchCommand(kGWCmdUndo));
    // Only the first Do is in the log: dispatching has posted the undo but not yet run it.
    EXPECT_TRUE(log.size() == 1u);
    application->RunQueue();
    EXPECT_FALSE(raw->IsDone());
    EXPECT_EQ(handler->GetCurrentIndex(), -1);
    EXPECT_TRUE(handler->DispatchCommand(kGWCmdRedo));
    application->RunQueue();
    EXPECT_TRUE(raw->IsDone());
    EXPECT_EQ(log, (std::vector<std::string>{"do 2000", "undo 2000", "do 2000"}));
    // An undo counts as a change under the undo command's number, but a redo counts under the
    // step's own. The handler, in contrast, is told of the redo as kGWCmdRedo, as the next check
    // shows.
    EXPECT_EQ(context->changes, (std::vector<int32>{kPaste, kGWCmdUndo, kPaste}));
    EXPECT_EQ(handler->performed, (std::vector<int32>{kPaste, kGWCmdUndo, kGWCmdRedo}));

    // Nothing to redo: 1102 goes up to the application.
    EXPECT_FALSE(handler->DispatchCommand(kGWCmdRedo));
    EXPECT_EQ(application->commands, std::vector<int32>{kGWCmdRedo});
    EXPECT_TRUE(application->queue.empty());

    // A command that turns out not to be undoable leaves the history and is deleted.
    auto once = std::make_unique<TCommand>(kPaste, handler.Get(), true, context.Get());
    // The command is made undoable and loses that only through its Do, so the handler has to ask
    // again after performing it.
    once->undoableAfterDo = false;
    EXPECT_EQ(Perform(std::move(once), &adopted), std::nullopt);
    EXPECT_FALSE(adopted);
    EXPECT_EQ(Steps(), std::vector<TGWCommand*>{raw});
    EXPECT_EQ(handler->GetCurrentIndex(), 0);
    // The change still counts although no step was kept: do, undo, redo and this one make four.
    EXPECT_EQ(context->changes.size(), 4u);
}

TEST_F(GWCommandHandlerTest, AFailedUndoIsReportedUnderTheMenuTextAndKeepsTheStep)
{
    TCommand* step = Step(kPaste);
    step->undoFailure = std::make_unique<TQRException>(kQRErrIO);
    handler->DispatchCommand(kGWCmdUndo);
    application->RunQueue();
    // A failed undo leaves the step current, so it can be tried again, and no change is counted.
    EXPECT_EQ(handler->GetCurrentIndex(), 0);
    EXPECT_EQ(handler->GetCommandInUndoRedo(), nullptr);
    EXPECT_TRUE(context->changes.empty());
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].texts[1], "Undo");

    // The step being undone is known while it runs.
    step->undoFailure.reset();
    TGWCommand* seen = nullptr;
    // Looks at its owner from inside Undo, the only moment at which the command being undone can
    // be seen, and stores what it finds in the test's variable.
    struct TWatcher final : TCommand {
        using TCommand::TCommand;
        TGWCommand** seen = nullptr;
        void Undo() override { *seen = GetOwner()->GetCommandInUndoRedo(); }
    };
    auto watcher = std::make_unique<TWatcher>(kPaste, handler.Get());
    watcher->seen = &seen;
    // Taken before the move, as the unique pointer is empty afterwards.
    TGWCommand* raw = watcher.get();
    handler->AddToHistory(std::move(watcher));
    EXPECT_EQ(handler->UndoRedo(kGWCmdUndo), raw);
    EXPECT_EQ(seen, raw);
    EXPECT_EQ(handler->GetCommandInUndoRedo(), nullptr);
}

TEST_F(GWCommandHandlerTest, AStepOfAnotherHandlerIsNotUndoneHere)
{
    TQRCountedPtr<THandler> other = NewHandler("other");
    // The step sits in this handler's history but names the other handler as its owner. Undo is
    // then neither taken nor posted.
    handler->AddToHistory(std::make_unique<TCommand>(kPaste, other.Get()));
    EXPECT_FALSE(handler->DispatchCommand(kGWCmdUndo));
    EXPECT_TRUE(application->queue.empty());
    // The step refers to the other handler, so it is removed before that handler is detached and
    // released at the end of the scope.
    handler->ClearHistory();
    other->Detach();
}

TEST_F(GWCommandHandlerTest, TheInnermostHandlerWithStepsNamesTheUndoItems)
{
    TQRCountedPtr<THandler> part = NewHandler("part");
    part->SetNextHandler(handler.Get());
    // Everything starts disabled, so an item found enabled afterwards was enabled by UpdateMenus.
    QRDisableAllMenus();
    part->UpdateMenus();
    EXPECT_FALSE(QRIsMenuCommandEnabled(kGWCmdUndo));
    EXPECT_TRUE(application->undoRedoTexts.empty());

    Step(kPaste);
    Step(kPaste + 5);
    // Leaves 2000 to undo and 2005 to redo in the outer handler, while the part will have only
    // 2001 to undo and nothing to redo, written as 0.
    handler->UndoRedo(kGWCmdUndo);
    part->AddToHistory(std::make_unique<TCommand>(kUnnamed, part.Get()));
    QRDisableAllMenus();
    part->UpdateMenus();
    EXPECT_TRUE(QRIsMenuCommandEnabled(kGWCmdUndo));
    EXPECT_TRUE(QRIsMenuCommandEnabled(kGWCmdRedo));
    // The outer handler finishes first; the part's answer comes last.
    EXPECT_EQ(application->undoRedoTexts,
              (std::vector<std::pair<int32, int32>>{{kPaste, kPaste + 5}, {kUnnamed, 0}}));

    // Detaching drops its queued commands and its history, which breaks the steps' hold on it.
    part->Detach();
    EXPECT_EQ(application->removedFor, std::vector<TGWHandler*>{part.Get()});
    EXPECT_EQ(part->GetHistoryCount(), 0u);
    int32 live = gLiveHandlers;
    part.ReleaseAndClear();
    // The part goes away with this last reference, which shows that no step or queued command
    // still holds it.
    EXPECT_EQ(gLiveHandlers, live - 1);
}

} // namespace
