// The framework's own commands, performed by the application from its queue.
#include "GWFrameworkCommands.h"

#include "GWTestSupport.h"

#include "QRFile.h"

#include <gtest/gtest.h>

namespace {

using namespace GWTest;

// Gives every test a live application that performs the commands, and a recorder for the alerts
// they raise. Most tests go through Run and then read what the application noted down.
class GWFrameworkCommandsTest : public TFrameworkTest {
protected:
    void SetUp() override
    {
        TFrameworkTest::SetUp();
        application.Adopt(new TApplication);
    }
    void TearDown() override
    {
        // The queue is emptied while the application still exists, and the application is released
        // before the base class takes down what it set up.
        application->RunQueue();
        application.ReleaseAndClear();
        TFrameworkTest::TearDown();
    }

    // Posted and run as the menus would.
    void Run(std::unique_ptr<TGWCommand> command)
    {
        // The queue takes ownership of the command, so a caller must not touch it afterwards. It
        // is performed before Run returns, which lets tests check the results at once.
        application->PostCommand(std::move(command));
        application->RunQueue();
    }

    TQRCountedPtr<TApplication> application;
    TGWAlertRecorder alerts;
};

TEST_F(GWFrameworkCommandsTest, CommandsCarryTheirNumbersAndQueueSettings)
{
    struct TCase {
        std::unique_ptr<TGWCommand> command;
        int32 number;
        uint8 changesMenus;
        int32 coalesce;
    };
    // The commands are built but never posted, so the table checks just what their constructors
    // set. Two of them have a coalesce value other than 0: the menu bar command with 4 and the
    // window update with 1.
    TCase cases[] = {
        {std::make_unique<TGWNewDocumentCommand>(1012), 1012, 1, 0},
        {std::make_unique<TGWOpenFileCommand>(1020, nullptr, 'rsr ', false, false), 1020, 1, 0},
        {std::make_unique<TGWCloseCommand>(kGWCmdClose, nullptr), kGWCmdClose, 1, 0},
        {std::make_unique<TGWQuitCommand>(), kGWCmdQuit, 0, 0},
        {std::make_unique<TGWAboutCommand>(), kGWCmdAbout, 0, 0},
        {std::make_unique<TGWMenuBarCommand>(), kGWCmdMenuBar, 1, 4},
        {std::make_unique<TGWUpdateWindowsCommand>(), kGWCmdUpdateWindows, 0, 1},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(c.command->number, c.number);
        EXPECT_EQ(c.command->messageClass, kQRMessageClassCommand) << c.number;
        EXPECT_EQ(c.command->changesMenus, c.changesMenus) << c.number;
        EXPECT_EQ(c.command->coalesce, c.coalesce) << c.number;
        EXPECT_EQ(c.command->priority, 64) << c.number;
        EXPECT_EQ(c.command->GetOwner(), application.Get()) << c.number;
        EXPECT_FALSE(c.command->CanUndo()) << c.number;
    }
}

TEST_F(GWFrameworkCommandsTest, ApplicationCommandsReachTheApplication)
{
    Run(std::make_unique<TGWNewDocumentCommand>(kGWCmdNewOther));
    EXPECT_EQ(application->newDocuments, std::vector<int32>{kGWCmdNewOther});
    ASSERT_TRUE(application->document);
    // Making a document through a command must not leave it counted as changed.
    EXPECT_EQ(application->document->GetChangeCount(), 0);

    Run(std::make_unique<TGWAboutCommand>());
    Run(std::make_unique<TGWMenuBarCommand>());
    Run(std::make_unique<TGWUpdateWindowsCommand>());
    EXPECT_EQ(application->aboutBoxes, 1);
    EXPECT_EQ(application->menuBars, 1);
    EXPECT_EQ(application->windowUpdates, 1);

    // This reference keeps the document alive whatever closing does to the application's own one,
    // so that its count of closes can still be read.
    TQRCountedPtr<IGWDocument> document(application->document);
    Run(std::make_unique<TGWCloseCommand>(kGWCmdClose, document.Get()));
    EXPECT_EQ(static_cast<TDocument*>(document.Get())->closes, 1);

    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    ASSERT_EQ(file->SetFullPath(TQRHeapString("/tmp/folder/a.rsr"), false), kQRNoError);
    // The two commands differ in number, type and both flags, so a value that was swapped or
    // carried over from the first would show in the second record.
    Run(std::make_unique<TGWOpenFileCommand>(1021, file.Get(), 'rsr ', true, true));
    Run(std::make_unique<TGWOpenFileCommand>(1022, file.Get(), 'Text', false, false));
    ASSERT_EQ(application->opened.size(), 2u);
    EXPECT_EQ(application->opened[0].command, 1021);
    EXPECT_EQ(application->opened[0].type, 'rsr ');
    EXPECT_TRUE(application->opened[0].show);
    EXPECT_TRUE(application->opened[0].asCopy);
    EXPECT_FALSE(application->opened[1].asCopy);
    // Two files opened from the same folder leave one entry, which is the path up to and including
    // the last slash.
    EXPECT_EQ(application->lastFolders, std::vector<std::string>{"/tmp/folder/"});
    EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(GWFrameworkCommandsTest, QuittingClearsTheQuitFlagWhenRefusedOrFailing)
{
    Run(std::make_unique<TGWQuitCommand>());
    // The application logs each value the quit flag is given. An accepted quit raises it and
    // leaves it up; a refused one logs true and then false.
    EXPECT_EQ(application->quitFlags, std::vector<bool>{true});

    // The log is emptied so that the next comparison sees this attempt alone.
    application->quitFlags.clear();
    application->quitAnswer = false;
    Run(std::make_unique<TGWQuitCommand>());
    EXPECT_EQ(application->quitFlags, (std::vector<bool>{true, false}));

    // The failure passes on to the report after the flag is cleared.
    application->quitFlags.clear();
    application->quitFailure = kQRErrIO;
    TGWQuitCommand quit;
    // The command lives on the stack, so the application must not delete it once it is done.
    quit.SetDeleteWhenDone(false);
    // Unnamed, its failure goes on to the queue's report.
    EXPECT_THROW(application->PerformCommand(&quit), TQRException);
    EXPECT_EQ(application->quitFlags, (std::vector<bool>{true, false}));
    EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(GWFrameworkCommandsTest, WithoutAnApplicationTheyHaveNoOwner)
{
    application->RunQueue();
    // The command below must be built after the application has gone, since its owner is the
    // application.
    application.ReleaseAndClear();
    TGWAboutCommand about;
    EXPECT_EQ(about.GetOwner(), nullptr);
    // Without an owner Process returns quietly, while calling Do directly throws.
    about.Process();
    EXPECT_THROW(about.Do(), TQRException);
    // TearDown runs the queue through this pointer, so it needs an application again.
    application.Adopt(new TApplication);
}

} // namespace
