// Two instances of a program that runs the real start-up: the second hands its files to the
// first through the channel, and the first receives them as one open-files event.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One run of the program with its output on a pipe.
class TInstance {
public:
    TInstance(const std::vector<std::string>& arguments, const std::string& runtime, const std::string& folder,
              int runMilliseconds)
    {
        std::string run = std::to_string(runMilliseconds);
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        fPid = fork();
        if (fPid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            if (chdir(folder.c_str()) != 0)
                _exit(120);
            setenv("TARVOLIN_PLATFORM", "headless", 1);
            setenv("TARVOLIN_RUNTIME_DIR", runtime.c_str(), 1);
            setenv("TARVOLIN_TEST_RUN_MS", run.c_str(), 1);
            setenv("TARVOLIN_TEST_CHANNEL_MS", "1500", 1);
            std::vector<char*> argv = {const_cast<char*>(QR_HANDOVER_PROGRAM)};
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(QR_HANDOVER_PROGRAM, argv.data());
            _exit(121);
        }
        close(out[1]);
        fOutput = out[0];
    }
    ~TInstance()
    {
        if (fPid > 0 && !fExited) {
            kill(fPid, SIGKILL);
            waitpid(fPid, nullptr, 0);
        }
        close(fOutput);
    }

    // The next line of output; empty at its end or after ten seconds.
    std::string Line()
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            size_t end = fBuffer.find('\n');
            if (end != std::string::npos) {
                std::string line = fBuffer.substr(0, end);
                fBuffer.erase(0, end + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd entry = {fOutput, POLLIN, 0};
            if (left.count() <= 0 || poll(&entry, 1, int(left.count())) <= 0)
                return {};
            char chunk[512];
            ssize_t n = read(fOutput, chunk, sizeof chunk);
            if (n <= 0)
                return {};
            fBuffer.append(chunk, size_t(n));
        }
    }

    // The exit status, or -1 when it did not end within ten seconds.
    int Wait()
    {
        for (int i = 0; i < 1000; ++i) {
            int status = Poll();
            if (status >= 0)
                return status;
            usleep(10000);
        }
        return -1;
    }

    // The exit status once it has ended, else -1.
    int Poll()
    {
        int status = 0;
        if (fExited || waitpid(fPid, &status, WNOHANG) != fPid)
            return fExited ? fStatus : -1;
        fExited = true;
        fStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return fStatus;
    }

private:
    pid_t fPid = -1;
    int fOutput = -1;
    bool fExited = false;
    int fStatus = -1;
    std::string fBuffer;
};

class QRHandOverProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qrhandover-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fRoot = std::filesystem::canonical(pattern).string();
        fRuntime = fRoot + "/runtime";
        std::filesystem::create_directory(fRuntime);
        std::filesystem::permissions(fRuntime, std::filesystem::perms::owner_all);
        std::filesystem::create_directory(fRoot + "/docs");
        for (const char* name : {"a.rsr", "b.rsr"})
            std::ofstream(fRoot + "/docs/" + name) << "x";
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(fRoot, ignored);
    }

    std::unique_ptr<TInstance> Start(const std::vector<std::string>& arguments, int runMilliseconds = 8000)
    {
        return std::make_unique<TInstance>(arguments, fRuntime, fRoot + "/docs", runMilliseconds);
    }

    std::string SocketPath() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(fRuntime))
            if (entry.path().extension() == ".sock")
                return entry.path().string();
        return fRuntime + "/none.sock";
    }

    // The lines about opened files, until the first instance is done.
    static std::vector<std::string> Opened(TInstance& first)
    {
        std::vector<std::string> lines;
        for (std::string line = first.Line(); !line.empty(); line = first.Line())
            if (line.rfind("open", 0) == 0 || line == "time is up")
                lines.push_back(line);
        return lines;
    }

    std::string fRoot;
    std::string fRuntime;
};

TEST_F(QRHandOverProcessTest, TheSecondInstanceHandsItsFilesToTheFirst)
{
    auto first = Start({});
    ASSERT_EQ(first->Line(), "ready");
    // A relative path is completed against the second instance's folder; one too long for
    // the hand-over buffer is left out, and the others still go.
    std::string tooLong = fRoot + "/" + std::string(260 - fRoot.size() - 1, 'x');
    auto second = Start({"a.rsr", tooLong, fRoot + "/docs/b.rsr"});
    EXPECT_EQ(second->Wait(), 255);
    EXPECT_EQ(Opened(*first), (std::vector<std::string>{"open " + fRoot + "/docs/a.rsr", "opened",
                                                         "open " + fRoot + "/docs/b.rsr", "opened"}));
    EXPECT_EQ(first->Wait(), 0);
}

TEST_F(QRHandOverProcessTest, ASecondInstanceWithoutFilesOnlyWakesTheFirst)
{
    auto first = Start({}, 2000);
    ASSERT_EQ(first->Line(), "ready");
    auto second = Start({});
    EXPECT_EQ(second->Wait(), 255);
    // No open-files event: the first runs until its time is up.
    EXPECT_EQ(Opened(*first), std::vector<std::string>{"time is up"});
    EXPECT_EQ(first->Wait(), 0);
}

TEST_F(QRHandOverProcessTest, AFirstInstanceHearsOfItsOwnFilesFirst)
{
    auto first = Start({fRoot + "/docs/a.rsr", "b.rsr"});
    ASSERT_EQ(first->Line(), "ready");
    EXPECT_EQ(first->Line(), "first 33");
    EXPECT_EQ(first->Line(), "open " + fRoot + "/docs/a.rsr");
    EXPECT_EQ(first->Line(), "open " + fRoot + "/docs/b.rsr");
    EXPECT_EQ(first->Line(), "opened");
    EXPECT_EQ(first->Wait(), 0);
}

TEST_F(QRHandOverProcessTest, ASecondInstanceThatReachesNobodyRunsByItself)
{
    // The lock is held, but nothing listens: nothing is sent, so the second runs its own files.
    auto first = Start({});
    ASSERT_EQ(first->Line(), "ready");
    std::string socketPath = SocketPath();
    std::filesystem::remove(socketPath);
    auto second = Start({"a.rsr"});
    EXPECT_EQ(second->Line(), "ready");
    EXPECT_EQ(second->Line(), "first 33");
    EXPECT_EQ(second->Line(), "open " + fRoot + "/docs/a.rsr");
    EXPECT_EQ(second->Wait(), 0);
}

TEST_F(QRHandOverProcessTest, AHandOverNobodyAnswersEndsWithStatusOne)
{
    // Something takes the connection in the first's place and closes it without an answer:
    // the files may or may not have arrived, so the second does not run them itself.
    auto first = Start({});
    ASSERT_EQ(first->Line(), "ready");
    std::string socketPath = SocketPath();
    std::filesystem::remove(socketPath);
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    auto second = Start({"a.rsr"});
    int status = -1;
    for (int i = 0; i < 1000 && status < 0; ++i) {
        int peer = accept(listener, nullptr, nullptr);
        if (peer >= 0)
            close(peer);
        status = second->Poll();
        usleep(10000);
    }
    close(listener);
    EXPECT_EQ(status, 1);
}

} // namespace
