/*
 * Runs platform startup and shutdown against a scratch runtime folder and records the application
 * events that result. Events reach the recorder through the global callback or the run loop, and
 * the tests compare their kinds, order and file lists. Files arrive in three ways: as the run's
 * own arguments, by a direct hand-over call, and from a forked process that acts as a later
 * instance. The remaining tests start with a runtime folder that is unusable or not named at all.
 */
#include "QRFrameWindow.h"
#include "QRPlatformEvent.h"
#include "QRPlatformWindow.h"
#include "QRRunLoop.h"
#include "QRStartup.h"

#include "ShimTestSupport.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace ShimTest;

// One recorded event. The list of files stays empty unless the event is an open-files event that
// carries a request.
struct TSeen {
    int32 kind;
    int32 messageClass;
    std::vector<std::string> files;
};

// Gives each test its own folder tree and points the runtime variable at it, so runs cannot meet
// each other's sockets. The callback holds a pointer to the fixture, which is why teardown clears
// it.
class QRStartupRunTest : public TShimTest {
protected:
    void SetUp() override
    {
        TShimTest::SetUp();
        QRClassesRegistered = 0;
        std::string pattern = (std::filesystem::temp_directory_path() / "qrstartup-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string and
        // afterwards holds the real name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // Symbolic links are resolved because the tests compare whole path strings.
        fRoot = std::filesystem::canonical(pattern).string();
        fRuntime = fRoot + "/runtime";
        std::filesystem::create_directory(fRuntime);
        // Sets exactly owner-only access whatever the process's umask; adding group read is enough
        // to lose the channel, as a later test shows.
        std::filesystem::permissions(fRuntime, std::filesystem::perms::owner_all);
        std::ofstream(fRoot + "/a.rsr") << "x";
        const char* saved = std::getenv("TARVOLIN_RUNTIME_DIR");
        // The value is copied since the setenv below may invalidate the pointer that getenv
        // returned.
        fSaved = saved ? std::optional<std::string>(saved) : std::nullopt;
        setenv("TARVOLIN_RUNTIME_DIR", fRuntime.c_str(), 1);
        QREventCallback = {Record, this};
    }
    void TearDown() override
    {
        // Some tests have already shut down by themselves, so this call must also work on a
        // startup that is shut down.
        QRPlatformShutdown(fStartup);
        QRPlatformFinish(fStartup);
        QREventCallback = {};
        QRFrameWindow = nullptr;
        QRFreeWindowList();
        QRFreeDeferredQueue();
        if (fSaved)
            setenv("TARVOLIN_RUNTIME_DIR", fSaved->c_str(), 1);
        else
            unsetenv("TARVOLIN_RUNTIME_DIR");
        std::error_code ignored;
        // The error_code form does not throw, so a leftover that cannot be removed does not stop
        // the base teardown.
        std::filesystem::remove_all(fRoot, ignored);
        TShimTest::TearDown();
    }

    // Serves both as the global callback and as the run loop's handler, so it is static and gets
    // the fixture through the data pointer. Paths are copied into strings, which lets the record
    // outlive the message.
    static void Record(TQRMessage* message, void* data)
    {
        auto* test = static_cast<QRStartupRunTest*>(data);
        TSeen seen = {message->number, message->messageClass, {}};
        if (message->number == kQREventOpenFiles)
            if (auto* request = static_cast<TQROpenFilesRequest*>(static_cast<TQREvent*>(message)->ownedObject))
                for (uint32 i = 0; i < request->files.GetCount(); ++i)
                    seen.files.push_back(request->files[i]->GetPathText().Buffer());
        test->fSeen.push_back(seen);
        // With a limit of 0 the flag stays false. With a limit of 2 it turns true at the second
        // event and stays so for later ones.
        test->fQuit = test->fQuitAfter && test->fSeen.size() >= test->fQuitAfter;
    }

    bool SocketExists() const
    {
        // Looks for the extension alone, so the tests need not know how the socket is named.
        for (const auto& entry : std::filesystem::directory_iterator(fRuntime))
            if (entry.path().extension() == ".sock")
                return true;
        return false;
    }

    std::string fRoot;
    std::string fRuntime;
    std::optional<std::string> fSaved;
    TQRStartup fStartup;
    std::vector<TSeen> fSeen;
    // The run loop's flag: set once so many events came.
    bool fQuit = false;
    size_t fQuitAfter = 0;
};

TEST_F(QRStartupRunTest, AFirstInstancesOwnFilesAreItsFirstEvent)
{
    fStartup.arguments = {fRoot + "/a.rsr", fRoot + "/missing.rsr"};
    ASSERT_TRUE(QRPlatformStart(fStartup));
    fSeen.clear();
    EXPECT_TRUE(SocketExists());
    ASSERT_NE(fStartup.markerWindow, nullptr);
    EXPECT_EQ(QRGetMarkerWindow(), fStartup.markerWindow);
    TQRPlatformWindow* client = QRCreateFrameWindow(TQRHeapString("Tarvolin"), true);
    // Something waits in the system queue already.
    PostMessage(QRFrameWindow, WM_APP + 1, 0, 0);
    // Drops whatever creating the window recorded, so that index 0 is the first event from the
    // loop itself.
    fSeen.clear();
    fQuitAfter = 2;
    QRRunEventLoop(Record, this, &fQuit, nullptr);
    ASSERT_GE(fSeen.size(), 2u);
    EXPECT_EQ(fSeen[0].kind, kQREventOpenFiles);
    EXPECT_EQ(fSeen[0].messageClass, kQRMessageClassCommand);
    // Existence is the application's business here.
    EXPECT_EQ(fSeen[0].files, (std::vector<std::string>{fRoot + "/a.rsr", fRoot + "/missing.rsr"}));
    // Both arguments came in a single event; one event for each file would show a second
    // open-files event here.
    EXPECT_NE(fSeen[1].kind, kQREventOpenFiles);
    delete client;

    QRPlatformShutdown(fStartup);
    EXPECT_FALSE(SocketExists());
    EXPECT_EQ(QRGetMarkerWindow(), nullptr);
}

TEST_F(QRStartupRunTest, HandedOverPathsReachTheMarkerOneByOne)
{
    ASSERT_TRUE(QRPlatformStart(fStartup));
    fSeen.clear();
    std::string tooLong = "/" + std::string(259, 'x');
    // Five paths give three open-files events: the existing file, the missing one, and the
    // existing one again, since duplicates are kept. The 260-character path and the one with the
    // character U+65E5 give none.
    QRDeliverHandOver({fRoot + "/a.rsr", fRoot + "/missing.rsr", tooLong, "/tmp/\xE6\x97\xA5.rsr",
                       fRoot + "/a.rsr"});
    // WM_APP first, then one open-files event a path; a missing file leaves its list empty.
    ASSERT_EQ(fSeen.size(), 4u);
    EXPECT_EQ(fSeen[0].kind, kQREventOther);
    EXPECT_EQ(fSeen[1].kind, kQREventOpenFiles);
    EXPECT_EQ(fSeen[1].files, std::vector<std::string>{fRoot + "/a.rsr"});
    EXPECT_EQ(fSeen[2].files, std::vector<std::string>{});
    EXPECT_EQ(fSeen[3].files, std::vector<std::string>{fRoot + "/a.rsr"});

    fSeen.clear();
    // A hand-over without paths still produces the leading event, but no open-files event.
    QRDeliverHandOver({});
    ASSERT_EQ(fSeen.size(), 1u);
    EXPECT_EQ(fSeen[0].kind, kQREventOther);
}

TEST_F(QRStartupRunTest, AHandOverWaitsForMessagesToBeTakenNotForALookAtTheKeysOrMouse)
{
    ASSERT_TRUE(QRPlatformStart(fStartup));
    fSeen.clear();
    TQRHeapString application, executable;
    QRGetApplicationPath(application);
    ASSERT_EQ(QRPathToSystem(application, executable), kQRNoError);
    // The child opens the channel with the same folder and program path as this run, which is how
    // it comes to find itself the later instance.
    std::string program = executable.Buffer();
    std::string file = fRoot + "/a.rsr";
    // The later instance is a process of its own; it ends once its request is answered.
    pid_t child = fork();
    if (child == 0) {
        TQRInstanceChannel later;
        std::string why;
        bool handed = later.Open(fRuntime, program, why) == TQRInstanceRole::kLater
                      && later.Send({file}, why) == TQRHandOverResult::kAccepted;
        // _exit skips the test framework's cleanup and the destructors inherited from the parent;
        // the exit code carries the result back.
        _exit(handed ? 0 : 1);
    }
    // Meanwhile a tracking loop only looks at the button and the mouse, until the later instance
    // ends; the bound only keeps a broken hand-over from hanging.
    int status = 0;
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ended && std::chrono::steady_clock::now() < until) {
        GetAsyncKeyState(VK_LBUTTON);
        TQRPoint point;
        GetCursorPos(point);
        // WNOHANG makes waitpid return 0 while the child still runs, so the loop keeps polling
        // until it gets the child's id.
        ended = waitpid(child, &status, WNOHANG) == child;
        usleep(1000);
    }
    ASSERT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child ended with 0, so its request has been accepted, yet no event has been delivered so
    // far.
    EXPECT_TRUE(fSeen.empty());
    // The files come where messages are taken.
    MSG msg;
    // A peek that removes nothing is already enough to deliver the waiting files.
    PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE);
    ASSERT_EQ(fSeen.size(), 2u);
    EXPECT_EQ(fSeen[0].kind, kQREventOther);
    EXPECT_EQ(fSeen[1].kind, kQREventOpenFiles);
    EXPECT_EQ(fSeen[1].files, std::vector<std::string>{file});
}

TEST_F(QRStartupRunTest, WithoutAUsableRuntimeFolderTheRunGoesOnAlone)
{
    // Group read access makes the folder unusable for the channel. Startup still succeeds and
    // creates the marker window, but says so on stderr and leaves no socket.
    std::filesystem::permissions(fRuntime, std::filesystem::perms::owner_all | std::filesystem::perms::group_read);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(QRPlatformStart(fStartup));
    std::string complaint = testing::internal::GetCapturedStderr();
    EXPECT_NE(complaint.find("without the single-instance channel"), std::string::npos) << complaint;
    EXPECT_NE(fStartup.markerWindow, nullptr);
    EXPECT_FALSE(SocketExists());
}

TEST_F(QRStartupRunTest, AHeadlessRunToldOfNoFolderUsesAPrivateOne)
{
    unsetenv("TARVOLIN_RUNTIME_DIR");
    std::string temporary = fRoot + "/tmp";
    std::filesystem::create_directory(temporary);
    const char* saved = std::getenv("TMPDIR");
    std::string savedTemporary = saved ? saved : "";
    // The temporary folder is a fresh, empty one, so an entry counted in it can only come from
    // this run.
    setenv("TMPDIR", temporary.c_str(), 1);
    // The listing is opened anew at each call because a directory iterator can be walked only
    // once.
    auto entries = [&] {
        auto listing = std::filesystem::directory_iterator(temporary);
        return std::distance(begin(listing), end(listing));
    };
    testing::internal::CaptureStderr();
    EXPECT_TRUE(QRPlatformStart(fStartup));
    // Unlike the unusable folder above, a missing setting is no cause for complaint.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(entries(), 1);
    QRPlatformShutdown(fStartup);
    // Shutdown removes the private folder as well as what was in it.
    EXPECT_EQ(entries(), 0);
    if (saved)
        setenv("TMPDIR", savedTemporary.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

} // namespace
