// The application as the owner at the top: new and opened documents with their failures and
// the recent entry they may add, the quit over documents and windows, removed windows taking
// their queued events along, the saved window placements in the preferences, the current
// owner of the run and the clipboard following the activation.
#include "GWApplication.h"
#include "GWFakeServices.h"
#include "GWFrameworkCommands.h"
#include "GWHomeFolder.h"
#include "GWWindow.h"
#include "QRException.h"
#include "QRFrameWindow.h"
#include "QRHeadlessBackEnd.h"
#include "QRPlatformWindow.h"
#include "QRScreenList.h"
#include "QRStream.h"
#include "QRShimBackEnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A document of the test file, writing what is asked of it into the fixture's log.
class TTestDocument final : public TGWDocument {
public:
    // Each document takes its own copy of this when made, so a change to the application's setup
    // reaches only documents made later. The quit test relies on it: one document of three refuses
    // to close. A recentType of 0 means the document asks for no recent entry.
    struct TSetup {
        TQRFourCC recentType = 0;
        bool failWindows = false;
        bool failOpen = false;
        bool refuses = false;
    };

    // The document keeps a file object of its own, set from the one passed in. For a new document
    // the file is null, fFile stays empty, and IsForFile answers false for whatever it is compared
    // with.
    TTestDocument(TQRFileBase* file, const TSetup& setup, std::vector<std::string>& log)
        : fSetup(setup), fLog(log)
    {
        if (file) {
            QRNewFile(fFile);
            fFile->SetFrom(*file);
        }
    }

    bool GetRecentFileType(int32, TQRFourCC& type) override
    {
        if (fSetup.recentType == 0)
            return false;
        type = fSetup.recentType;
        return true;
    }
    bool IsForFile(TQRFileBase& file) override { return fFile && fFile->IsSameFile(file); }
    void MakeWindows() override
    {
        // Noted before the failure is thrown, so the log shows the attempt even when no windows
        // come of it. OpenFile below keeps the same order.
        Note("windows");
        if (fSetup.failWindows)
            throw TQRException(kQRErrIO);
    }
    void OpenFile(int32 kind, bool asCopy) override
    {
        Note("read " + std::to_string(kind) + (asCopy ? " copy" : ""));
        if (fSetup.failOpen)
            throw TQRException(kQRErrIO);
    }
    void Reactivate(int32 command, TQRFileBase*) override { Note("reactivate " + std::to_string(command)); }
    bool CanClose() override { return !fSetup.refuses; }
    void Close() override
    {
        // The change count is logged before the base class closes, so the line tells what it stood
        // at when the close began. A failed open or a new document given up shows 0 here.
        Note("close count " + std::to_string(GetChangeCount()));
        TGWDocument::Close();
    }

private:
    // Each line starts with the document's name as it is at that moment. A document without a
    // name, as one made by NewDocument, logs ": windows" with nothing before the colon.
    void Note(const std::string& what)
    {
        TQRString255 name;
        GetName(name);
        fLog.push_back(std::string(name.Buffer()) + ": " + what);
    }

    TQRCountedPtr<TQRFileBase> fFile;
    TSetup fSetup;
    // A reference into the fixture, which must outlive the document; TearDown releases the open
    // documents while the log still exists.
    std::vector<std::string>& fLog;
};

// A window the application owns, with a platform window that is only compared.
class TOwnWindow final : public TGWBaseWindow {
public:
    TOwnWindow(TQRPlatformWindowBase* platform, std::vector<std::string>& log, const char* name)
        : fPlatform(platform), fLog(log), fName(name)
    {
    }
    // May be null. A window without a platform window is what the removal test needs to show that
    // queued commands, which aim at none either, are not taken for its own.
    TQRPlatformWindowBase* GetPlatformWindow() override { return fPlatform; }
    void Open() override {}
    void ClientSelect() override {}
    void ClientTakeFocus() override {}
    void GetFrameRect(TQRRect& out) override { GetBoundsToParent(out); }
    void SetFrameRect(const TQRRect& frame, bool invalidate, bool notify) override
    {
        SetBounds(frame, invalidate, notify);
    }
    void ShowFrame(bool, bool) override {}
    bool CanClose() override { return !refuses; }
    void Close() override
    {
        fLog.push_back(fName + " closed");
        TGWBaseWindow::Close();
    }
    // Read when the window is asked, so a test can turn it over between two quits. A refusal
    // leaves no line in the log, since only Close writes one.
    bool refuses = false;

private:
    TQRPlatformWindowBase* fPlatform;
    std::vector<std::string>& fLog;
    std::string fName;
};

class TDocumentsApplication final : public TGWApplication {
public:
    explicit TDocumentsApplication(std::vector<std::string>& log) : fLog(log) {}

    using TGWApplication::LoadPreferences;

    void GetAppString(int32 selector, TQRString& out) override
    {
        // The selector indexes the table; one outside 0 to 4 gives an empty string. The
        // preferences test puts its file at config/Maker/App/App Preferences, a path built from
        // the first three of these.
        const char* texts[] = {"Maker", "App", "App Preferences", "App", "Shared"};
        out.AssignCString(selector >= 0 && selector < 5 ? texts[selector] : "");
    }
    void OpenFile(TQRCountedPtr<TGWDocument>& out, int32 command, TQRFileBase* file, TQRFourCC type) override
    {
        // Logged before anything is made, so an empty log proves that an open failed before it got
        // as far as asking for a document.
        fLog.push_back("make " + std::to_string(command) + " " + std::to_string(type));
        out = nullptr;
        if (makesNothing)
            return;
        TQRCountedPtr<TTestDocument> document;
        // Adopt takes over the reference the new object starts with. The file's name goes onto the
        // document before it is handed out, so the lines it logs from then on begin with, say,
        // "a.rsr: ".
        document.Adopt(new TTestDocument(file, setup, fLog));
        if (file) {
            TQRString255 name;
            file->GetName(name);
            document->SetName(name);
        }
        out = document.Get();
    }
    // Logs in place of writing, which lets the quit test see that the preferences are saved after
    // a refused quit as well as a completed one.
    void SavePreferencesFile() override { fLog.push_back("save preferences"); }

    TTestDocument::TSetup setup;
    bool makesNothing = false;

private:
    std::vector<std::string>& fLog;
};

class GWApplicationDocuments : public TGWHomeFolder {
protected:
    void SetUp() override
    {
        TGWHomeFolder::SetUp();
        // The back end is started before the application is made, and the application becomes the
        // current owner, which new documents then take as their parent. The two empty files exist
        // because opening a missing one fails early.
        fBackEnd = std::make_unique<QRShim::TQRHeadlessBackEnd>();
        QRShim::QRShimStart(fBackEnd.get());
        fApp.Adopt(new TDocumentsApplication(fLog));
        SetCurrentOwner(fApp.Get());
        Put("docs/a.rsr", "");
        Put("docs/b.rsr", "");
    }
    void TearDown() override
    {
        // Documents go first, while the application they are linked to is still alive, and the
        // owner is cleared before the application it points to is released.
        GWReleaseOpenDocuments();
        SetCurrentOwner(nullptr);
        // Counts down, so the index stays in range if the list shrinks as windows detach. The
        // index is unsigned: with two windows the test of i-- lets through 1 and then 0 and ends
        // there, where a plain i >= 0 would hold forever.
        for (uint32 i = fApp->GetWindowCount(); i-- > 0;)
            fApp->GetWindowAt(i)->Detach();
        fApp = nullptr;
        QRFreeScreenList();
        // The shim was given a bare pointer to the back end, so it is shut down before the back
        // end is destroyed.
        QRShim::QRShimShutdown();
        fBackEnd.reset();
        TGWHomeFolder::TearDown();
    }

    TQRCountedPtr<IGWDocument> Open(const char* leaf, bool show, bool asCopy = false)
    {
        TQRCountedPtr<IGWDocument> document;
        fApp->OpenDocument(document, kGWCmdOpenFirst, File(leaf).Get(), 'rsr ', show, asCopy);
        return document;
    }
    // Gives the code of the exception the open threw, or 0 when it threw none. Exceptions of other
    // kinds pass through and fail the test.
    int32 OpenFailure(const char* leaf, bool show = true)
    {
        try {
            Open(leaf, show);
        } catch (const TQRException& e) {
            return e.GetCode();
        }
        return 0;
    }
    bool Listed(const char* leaf) { return fApp->GetRecentFiles().Find(*File(leaf).Get()) >= 0; }

    std::unique_ptr<QRShim::TQRHeadlessBackEnd> fBackEnd;
    TGWFakeServices fServices;
    // Declared before fApp, since the application holds a reference to it and members are
    // destroyed in reverse order.
    std::vector<std::string> fLog;
    TQRCountedPtr<TDocumentsApplication> fApp;
};

TEST_F(GWApplicationDocuments, ANewDocumentIsMadeNamedShownAndListed)
{
    TQRCountedPtr<IGWDocument> document;
    fApp->NewDocument(document, kGWCmdNewFirst);
    ASSERT_TRUE(document);
    // The static casts hold because the application's OpenFile makes no other class of document
    // than TTestDocument.
    auto* made = static_cast<TGWDocument*>(static_cast<TTestDocument*>(document.Get()));
    EXPECT_EQ(made->GetNextHandler(), fApp.Get());
    EXPECT_EQ(made->GetDocumentKind(), kGWCmdNewFirst);
    EXPECT_EQ(made->GetParentOwner(), fApp.Get()) << "the application is the current owner";
    EXPECT_EQ(GWCountOpenDocuments(), 1u);
    // No "read" line stands between the two: a new document has no file, so it goes straight from
    // being made to its windows.
    EXPECT_EQ(fLog, (std::vector<std::string>{"make 1010 " + std::to_string(int32('****')), ": windows"}));

    // A failure closes what was made, unasked, and passes on.
    fLog.clear();
    fApp->setup.failWindows = true;
    EXPECT_THROW(fApp->NewDocument(document, kGWCmdNewFirst), TQRException);
    EXPECT_FALSE(document);
    EXPECT_EQ(fLog.back(), ": close count 0");
    // The one left is the first document, made before failWindows was set; the failed one is no
    // longer counted.
    EXPECT_EQ(GWCountOpenDocuments(), 1u);
    // With makesNothing the application returns before it makes a document, so the failWindows
    // still set plays no part. The error must come from NewDocument finding nothing in its hands.
    fApp->makesNothing = true;
    try {
        fApp->NewDocument(document, kGWCmdNewFirst);
        ADD_FAILURE();
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrInternal);
    }
}

TEST_F(GWApplicationDocuments, OpeningAFileThatIsOpenShowsItsDocumentOnlyWhenAskedTo)
{
    fApp->setup.recentType = 'rsr ';
    TQRCountedPtr<IGWDocument> first = Open("docs/a.rsr", true);
    ASSERT_TRUE(first);
    EXPECT_TRUE(Listed("docs/a.rsr"));
    EXPECT_EQ(fLog, (std::vector<std::string>{"make 1020 " + std::to_string(int32('rsr ')), "a.rsr: read 1020",
                                              "a.rsr: windows"}));
    fLog.clear();
    // The open document is found by comparing files, so the same object comes back. The log shows
    // neither "make" nor "read", just the reactivation with the open command's number.
    EXPECT_EQ(Open("docs/a.rsr", true).Get(), first.Get());
    EXPECT_EQ(fLog, std::vector<std::string>{"a.rsr: reactivate 1020"});
    EXPECT_EQ(GWCountOpenDocuments(), 1u);
    // Without showing it, a second document is made, and it makes no windows.
    fLog.clear();
    EXPECT_NE(Open("docs/a.rsr", false).Get(), first.Get());
    EXPECT_EQ(GWCountOpenDocuments(), 2u);
    EXPECT_EQ(fLog.back(), "a.rsr: read 1020");

    // As a copy the file never enters the recent files.
    EXPECT_TRUE(Open("docs/b.rsr", true, true));
    // The setup still gives 'rsr ' as the recent type, so it is the copy flag that keeps the file
    // out.
    EXPECT_FALSE(Listed("docs/b.rsr"));
}

TEST_F(GWApplicationDocuments, AFailedOpenTakesOutOnlyTheRecentEntryItMade)
{
    // A missing file leaves the recent files.
    fApp->AddRecentFile(*File("docs/gone.rsr").Get(), 'rsr ');
    EXPECT_EQ(OpenFailure("docs/gone.rsr"), kQRErrNotFound);
    EXPECT_FALSE(Listed("docs/gone.rsr"));
    // Nothing logged means the missing file was noticed before a document was asked for.
    EXPECT_TRUE(fLog.empty());

    fApp->setup.recentType = 'rsr ';
    fApp->setup.failOpen = true;
    EXPECT_EQ(OpenFailure("docs/a.rsr"), kQRErrIO);
    EXPECT_FALSE(Listed("docs/a.rsr")) << "the entry this open made";
    EXPECT_EQ(fLog.back(), "a.rsr: close count 0");
    fApp->AddRecentFile(*File("docs/b.rsr").Get(), 'Text');
    EXPECT_EQ(OpenFailure("docs/b.rsr"), kQRErrIO);
    ASSERT_TRUE(Listed("docs/b.rsr")) << "listed before: it keeps its place";
    // The entry was added as 'Text', and the failed open leaves it with the type the document
    // gave. It sits at index 0 because the entry for a.rsr was taken out again.
    EXPECT_EQ(fApp->GetRecentFiles().GetAt(0).type, TQRFourCC('rsr '));
    EXPECT_EQ(GWCountOpenDocuments(), 0u);

    fApp->makesNothing = true;
    // The same empty answer that is an internal error for a new document is reported here as a
    // file of no known kind.
    EXPECT_EQ(OpenFailure("docs/a.rsr"), kQRErrDocNoKind);
}

TEST_F(GWApplicationDocuments, QuitClosesFromTheLastAndStopsAtARefusal)
{
    TQRCountedPtr<TOwnWindow> windows[2];
    for (int32 i = 0; i < 2; ++i) {
        windows[i].Adopt(new TOwnWindow(nullptr, fLog, i == 0 ? "window 0" : "window 1"));
        fApp->AddWindow(windows[i].Get());
    }
    Put("docs/c.rsr", "");
    Open("docs/a.rsr", true);
    // The flag is set for b.rsr alone, because each document copies the setup as it is made. The
    // quit therefore closes c.rsr, stops at b.rsr and leaves a.rsr open.
    fApp->setup.refuses = true;
    Open("docs/b.rsr", true);
    fApp->setup.refuses = false;
    Open("docs/c.rsr", true);
    fLog.clear();
    EXPECT_FALSE(fApp->Quit());
    // No window line appears: the windows are not closed while a document refuses. The preferences
    // are saved all the same.
    EXPECT_EQ(fLog, (std::vector<std::string>{"c.rsr: close count 0", "save preferences"}));
    EXPECT_EQ(GWCountOpenDocuments(), 2u) << "the refusing one and the one before it stay";
    EXPECT_EQ(fApp->GetWindowCount(), 2u);

    // Once every document closed, the application's own windows close from the last.
    GWReleaseOpenDocuments();
    windows[0]->refuses = true;
    fLog.clear();
    EXPECT_FALSE(fApp->Quit());
    EXPECT_EQ(fLog, (std::vector<std::string>{"window 1 closed", "save preferences"}));
    windows[0]->refuses = false;
    fLog.clear();
    EXPECT_TRUE(fApp->Quit());
    // Window 1 had already left the application's list in the quit before, so only window 0 closes
    // now.
    EXPECT_EQ(fLog, (std::vector<std::string>{"window 0 closed", "save preferences"}));
}

struct TTargetEvent final : TQREvent {
    TTargetEvent(int32 kind, TQRPlatformWindow* window)
    {
        number = kind;
        target = window;
    }
};

// A shown framework window on the headless screen.
TQRCountedPtr<TGWWindow> NewShownWindow()
{
    TQRWindowInfo info;
    info.windowType = kQRWindowKindDialog;
    info.bounds = {100, 80, 420, 320};
    TQRCountedPtr<TGWWindow> window;
    window.Adopt(new TGWWindow(info));
    return window;
}

TEST_F(GWApplicationDocuments, ARemovedWindowTakesItsQueuedEventsAndTheTrackedWindow)
{
    // Zeroed first so that the classes are registered again, with the back end this test started.
    QRClassesRegistered = 0;
    QRRegisterWindowClasses();
    TQRCountedPtr<TGWWindow> window = NewShownWindow();
    TQRCountedPtr<TGWWindow> another = NewShownWindow();
    auto* mine = dynamic_cast<TQRPlatformWindow*>(window->GetPlatformWindow());
    auto* other = dynamic_cast<TQRPlatformWindow*>(another->GetPlatformWindow());
    ASSERT_TRUE(mine && other);
    TQRCountedPtr<TOwnWindow> bare;
    bare.Adopt(new TOwnWindow(nullptr, fLog, "bare"));
    fApp->AddWindow(window.Get());
    fApp->AddWindow(bare.Get());
    EXPECT_EQ(window->GetOwner(), fApp.Get());
    fApp->SetTrackedWindow(mine);
    // Four events are queued, two aimed at the window to be removed, one at the other window and
    // one at none. Removing the window must take the first and the last and leave the two between
    // in their order.
    fApp->PostCommand(std::make_unique<TTargetEvent>(kQREventUpdate, mine));
    fApp->PostCommand(std::make_unique<TGWQuitCommand>());
    fApp->PostCommand(std::make_unique<TTargetEvent>(kQREventUpdate, other));
    fApp->PostCommand(std::make_unique<TTargetEvent>(kQREventActivate, mine));

    // Commands aim at no platform window: a window without one takes nothing.
    fApp->RemoveWindow(bare.Get());
    // The bare window has a null platform window and the quit command a null target. Matching null
    // with null would take the quit out, and the count would drop to 3.
    EXPECT_EQ(fApp->CountQueued(), 4u);
    fApp->RemoveWindow(window.Get());
    EXPECT_EQ(fApp->GetWindowCount(), 0u);
    EXPECT_EQ(fApp->GetTrackedWindow(), nullptr);
    ASSERT_EQ(fApp->CountQueued(), 2u);
    EXPECT_EQ(fApp->GetQueued(0)->number, kGWCmdQuit);
    EXPECT_EQ(fApp->GetQueued(1)->target, other);
    fApp->RemoveQueuedCommands(fApp.Get());
    // The windows are detached and the framework ones released before the platform's window list
    // is freed.
    window->Detach();
    another->Detach();
    bare->Detach();
    window = nullptr;
    another = nullptr;
    QRFreeWindowList();
}

TEST_F(GWApplicationDocuments, SavedPlacementsTravelWithThePreferences)
{
    // The ShTT tag stands after the nested wind group, so reading it as 0 shows that the reader
    // came out of the group at the right place.
    Put("config/Maker/App/App Preferences", "MApP {\r\n wind {\r\n abcd { bnds 1,2,3,4 }\r\n}\r\n ShTT 0\r\n}\r\n");
    fApp->LoadPreferences();
    ASSERT_EQ(fApp->GetWindowStateCount(), 1u);
    EXPECT_EQ(fApp->GetWindowStateAt(0).key, TQRFourCC('abcd'));
    EXPECT_FALSE(fApp->GetPreferences().settings.showToolTips) << "the tags after it are read";
    TQRMemoryStream stream;
    TokenSetDefaultState(stream);
    fApp->WriteAppPreferences(stream);
    // The stream's data has no terminating zero to rely on, so the position reached by writing
    // serves as the length.
    std::string written(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetPosition()));
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and ignores what follows the opening of the LstF group.
    EXPECT_EQ(written.rfind("MApP {\r\n wind {\r\n  abcd { bnds 1,2,3,4 }\r\n  }\r\n LstF {", 0), 0u) << written;
}

TEST_F(GWApplicationDocuments, TheRunsOwnerAndTheClipboardFollowTheApplication)
{
    EXPECT_EQ(fApp->GetApplicationOwner(), fApp.Get());
    IGWClipboard* clipboard = fApp->GetClipboard();
    ASSERT_NE(clipboard, nullptr);
    TQRCountedPtr<IGWFlavorData> text;
    TGWTextData::New(text, TQRString255("ours"));
    clipboard->SetFlavor(text.Get());
    fApp->SetActive(false, true);
    std::string system;
    ASSERT_TRUE(fBackEnd->GetClipboardText(system));
    EXPECT_EQ(system, "ours") << "published on going to the back";

    // The run makes the application the current owner, and lets both go at its end.
    static TGWOwner* ownerDuringRun = nullptr;
    // Cleared so that an owner seen during the run can only have been set by the run itself.
    SetCurrentOwner(nullptr);
    GWApplicationMainRun([](TQRCountedPtr<TGWApplication>& out) {
        class TRefusing final : public TGWApplication {
        protected:
            void OpenDataFile() override {}
            bool CanRun() override
            {
                // Notes the owner and then refuses, which ends the run here. A local class can
                // reach ownerDuringRun only because that variable is static.
                ownerDuringRun = GetCurrentOwner();
                return false;
            }
        };
        out.Adopt(new TRefusing);
    });
    EXPECT_NE(ownerDuringRun, nullptr);
    EXPECT_EQ(GetCurrentOwner(), nullptr);
    // The run put its own application in place and let it go, so the fixture's is set again before
    // TearDown.
    SetApplication(fApp.Get());
}

} // namespace
