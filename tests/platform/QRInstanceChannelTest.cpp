/*
 * Checks how a later instance of the program hands file paths to the first one: the byte format of
 * the request, the socket channel that carries it, and the choice of the folder that holds the
 * socket. The format tests work on byte vectors alone. The channel tests keep the first instance
 * in the test process and mostly fork the others; the first makes progress only inside Poll, so a
 * helper has to keep polling while a child waits for its answer. Requests reach the test through
 * the callback given to Poll. Each test has a temporary folder of its own for lock and socket, and
 * the role that Open returns depends on who holds the lock there.
 */
#include "QRInstanceChannel.h"

#include "support/QRFuzzSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TPaths = std::vector<std::string>;

// A failed encoding marks the test as failed but still returns whatever bytes there are, so the
// caller goes on.
std::vector<uint8> Encode(const TPaths& paths)
{
    std::vector<uint8> bytes;
    EXPECT_TRUE(QREncodeHandOverRequest(paths, bytes));
    return bytes;
}

TQRHandOverParse Parse(const std::vector<uint8>& bytes, TPaths& paths)
{
    return QRParseHandOverRequest(bytes.data(), bytes.size(), paths);
}

// Writes the value with its highest byte first, over four bytes that must already exist: 1 becomes
// 0, 0, 0, 1. It never grows the vector. The tests use it to spoil the count at offset 5 or the
// first path's length at offset 9.
void PutU32(std::vector<uint8>& bytes, size_t at, uint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8(value >> (24 - 8 * i));
}

TEST(QRHandOverRequest, RoundTripsAndEveryShortPrefixIsIncomplete)
{
    const TPaths paths = {"/home/user/a.rsr", "/tmp/with space/b.rsr", std::string(4095, 'x')};
    std::vector<uint8> bytes = Encode(paths);
    EXPECT_TRUE(QRWriteFuzzSeed("QRHandOverFuzz", "three-paths", std::string(bytes.begin(), bytes.end())));
    std::vector<uint8> none = Encode({});
    EXPECT_TRUE(QRWriteFuzzSeed("QRHandOverFuzz", "no-paths", std::string(none.begin(), none.end())));
    // The header is 9 bytes: four of magic, one of version, four of count. Each path then takes a
    // four-byte length and its bytes, with no closing zero. Here that is 9 + 12 + 16 + 21 + 4095 =
    // 4153.
    ASSERT_EQ(bytes.size(), 9 + 3 * 4 + paths[0].size() + paths[1].size() + paths[2].size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "TRVH\x01");

    TPaths out;
    ASSERT_EQ(Parse(bytes, out), TQRHandOverParse::kComplete);
    EXPECT_EQ(out, paths);
    // Cuts the request at each possible place, also in the middle of a length field. A cut must
    // read as incomplete and not as malformed, or a slow sender would be refused, and no path may
    // show before the last byte is there.
    for (size_t size = 0; size < bytes.size(); ++size) {
        TPaths partial;
        ASSERT_EQ(QRParseHandOverRequest(bytes.data(), size, partial), TQRHandOverParse::kIncomplete) << size;
        EXPECT_TRUE(partial.empty());
    }
}

TEST(QRHandOverRequest, MalformedRequestsAreRefusedWhole)
{
    // The offsets below rest on this layout of 22 bytes: count at 5, length of "/a" at 9, its
    // bytes at 13 and 14, length of "/bc" at 15, its bytes from 19 to 21. Other paths here would
    // move them.
    const std::vector<uint8> good = Encode({"/a", "/bc"});
    struct TCase {
        const char* name;
        std::vector<uint8> bytes;
    };
    std::vector<TCase> cases;
    // Each case starts from a fresh copy of the good request and changes one thing, so the refusal
    // can be put down to that change.
    auto changed = [&](const char* name, auto change) {
        std::vector<uint8> bytes = good;
        change(bytes);
        cases.push_back({name, bytes});
    };
    changed("magic", [](auto& b) { b[0] = 'X'; });
    changed("version", [](auto& b) { b[4] = 2; });
    changed("count too large", [](auto& b) { PutU32(b, 5, kQRHandOverMaxPaths + 1); });
    // With a count of 1 the request ends after "/a", and the record of "/bc" becomes surplus
    // bytes.
    changed("count past the paths", [](auto& b) { PutU32(b, 5, 1); });
    changed("empty path", [](auto& b) { PutU32(b, 9, 0); });
    changed("path too long", [](auto& b) { PutU32(b, 9, kQRHandOverMaxPathBytes + 1); });
    changed("zero byte", [](auto& b) { b[14] = 0; });
    changed("trailing byte", [](auto& b) { b.push_back('x'); });
    std::vector<uint8> huge(kQRHandOverMaxRequest + 1, 'x');
    // The good header is kept so that magic, version and count are not what refuses this one.
    std::copy(good.begin(), good.begin() + 9, huge.begin());
    cases.push_back({"over the size cap", huge});

    for (const TCase& c : cases) {
        // The entry put in beforehand shows that a refusal leaves the caller's list untouched
        // instead of clearing it.
        TPaths out = {"kept"};
        EXPECT_EQ(Parse(c.bytes, out), TQRHandOverParse::kMalformed) << c.name;
        EXPECT_EQ(out, TPaths{"kept"}) << c.name;
    }
    // A bad field is refused as soon as it arrives.
    std::vector<uint8> early = {'T', 'R', 'V', 'H', 1, 0xFF, 0xFF, 0xFF, 0xFF};
    TPaths out;
    EXPECT_EQ(Parse(early, out), TQRHandOverParse::kMalformed);

    std::vector<uint8> encoded;
    EXPECT_FALSE(QREncodeHandOverRequest({""}, encoded));
    // The length is given because a plain literal would end at the zero, and the encoder would see
    // an ordinary "a".
    EXPECT_FALSE(QREncodeHandOverRequest({std::string("a\0b", 3)}, encoded));
    EXPECT_FALSE(QREncodeHandOverRequest(TPaths(kQRHandOverMaxPaths + 1, "/a"), encoded));
}

TEST(QRHandOverRequest, BytesInAnySplitReadAsTheWhole)
{
    const TPaths paths = {"/home/user/a.rsr", std::string(904, 'y'), "/b"};
    std::vector<uint8> good = Encode(paths);
    std::vector<uint8> bad = good;
    // The second byte from the end is the slash of "/b", so two good paths have been read by the
    // time the fault turns up. GetPaths must still give none of them.
    bad[good.size() - 2] = 0;
    // The request is 943 bytes long. Steps of 1 and 3 split the length fields, 4 ends right after
    // the magic, 9 right after the header, 100 leaves a last piece of 43 bytes, and the full size
    // gives it all in one call.
    for (size_t step : {size_t(1), size_t(3), size_t(4), size_t(9), size_t(100), good.size()}) {
        TQRHandOverReader reader;
        TQRHandOverParse parse = TQRHandOverParse::kIncomplete;
        for (size_t at = 0; at < good.size(); at += step) {
            // Checked before each further piece, so a reader that reports completion or a fault
            // too early fails here.
            ASSERT_EQ(parse, TQRHandOverParse::kIncomplete) << step;
            parse = reader.Take(good.data() + at, std::min(step, good.size() - at));
        }
        EXPECT_EQ(parse, TQRHandOverParse::kComplete) << step;
        EXPECT_EQ(reader.GetPaths(), paths) << step;
        // Anything after the request spoils it.
        EXPECT_EQ(reader.Take(good.data(), 1), TQRHandOverParse::kMalformed) << step;

        TQRHandOverReader spoilt;
        // Goes on feeding to the end whatever Take answers, so a refusal has to hold through the
        // pieces that follow it.
        for (size_t at = 0; at < bad.size(); at += step)
            parse = spoilt.Take(bad.data() + at, std::min(step, bad.size() - at));
        EXPECT_EQ(parse, TQRHandOverParse::kMalformed) << step;
        EXPECT_TRUE(spoilt.GetPaths().empty()) << step;
    }
}

TEST(QRHandOverRequest, ALengthThatCannotFitTheCapIsRefusedAtOnce)
{
    // The most paths, each of the longest: 1023 fit under the size cap, and the length field of
    // the last one refuses the request before its bytes come.
    std::vector<uint8> bytes = Encode({});
    PutU32(bytes, 5, kQRHandOverMaxPaths);
    const std::string path(kQRHandOverMaxPathBytes, 'p');
    // One whole record, length field and path, built once and then appended many times.
    std::vector<uint8> one(4);
    PutU32(one, 0, uint32(path.size()));
    one.insert(one.end(), path.begin(), path.end());
    // Stops one short of the announced count, so the request is still waiting for its last path.
    for (uint32 i = 0; i + 1 < kQRHandOverMaxPaths; ++i)
        bytes.insert(bytes.end(), one.begin(), one.end());
    ASSERT_LE(bytes.size(), kQRHandOverMaxRequest);
    TPaths out;
    ASSERT_EQ(Parse(bytes, out), TQRHandOverParse::kIncomplete);
    // Only the length field of the last path is added. Its value alone shows that the whole would
    // pass the size cap.
    bytes.insert(bytes.end(), one.begin(), one.begin() + 4);
    EXPECT_EQ(Parse(bytes, out), TQRHandOverParse::kMalformed);
}

TEST(QRHandOverRequest, FNV1aNamesTheEndpoint)
{
    // An empty input leaves the offset basis of 64-bit FNV-1a as it is; the others are known
    // values of that hash. The socket's name is built from it, so instances that hashed
    // differently would not find each other.
    EXPECT_EQ(QRHashFNV1a64(""), 0xCBF29CE484222325ull);
    EXPECT_EQ(QRHashFNV1a64("a"), 0xAF63DC4C8601EC8Cull);
    EXPECT_EQ(QRHashFNV1a64("foobar"), 0x85944171F73967E8ull);
}

// Gives each test its own folder, which stands in for the runtime folder, so that neither a
// running program nor another test can hold the same lock. The helpers come in two kinds: those
// that go through TQRInstanceChannel in a child, and raw peers that talk to the socket directly
// and can misbehave.
class QRInstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qrchannel-XXXXXX").string();
        // mkdtemp writes the final name over the X's in the string itself, which is why the
        // pattern is then taken as the folder.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
    }
    void TearDown() override
    {
        // With an error code the removal does not throw when a test has already taken things away.
        std::error_code ignored;
        std::filesystem::remove_all(fFolder, ignored);
    }

    // What the tests that watch a side give up use; the others are patient, so that a loaded
    // machine cannot make an exchange late.
    static constexpr TQRInstanceTimes kShortTimes = {300, 300};
    // One minute; the tests that time a failed Send show that these figures are milliseconds.
    static constexpr TQRInstanceTimes kPatientTimes = {60000, 60000};

    TQRInstanceRole OpenChannel(TQRInstanceChannel& channel, const std::string& executable = "/opt/tarvolin",
                                const TQRInstanceTimes& times = kPatientTimes)
    {
        // Set before Open, so the limits hold from the channel's first step.
        channel.SetTimes(times);
        std::string why;
        TQRInstanceRole role = channel.Open(fFolder, executable, why);
        return role;
    }

    // Other instances are processes of their own, as they are in use (the memory manager serves
    // one thread). The child's body gives its exit status.
    static pid_t Spawn(const std::function<int()>& body)
    {
        pid_t child = fork();
        // _exit ends the child without unwinding the stack. Otherwise the child's copy of the
        // first channel would be destroyed too, and that removes the socket file the parent still
        // serves. For the same reason a failed EXPECT inside the body is lost to the parent; only
        // the exit status counts.
        if (child == 0)
            _exit(body());
        return child;
    }

    // Polls the first instance, as its loop would, until the child ends; answers its status.
    static int PollUntilExit(pid_t child, TQRInstanceChannel& first, const TQRInstanceChannel::TDeliver& deliver)
    {
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            first.Poll(deliver);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One more round after the child has gone, for a request that came in between the last
        // poll and its exit.
        first.Poll(deliver);
        // A child ended by a signal gives -1, which no exit status can be.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Hands the paths over from a forked later instance and answers whether it was the later one
    // and was accepted. The parent has to poll meanwhile, because Send waits for an answer that
    // the first gives only while polling. The deliveries are gathered in the parent, as the
    // child's memory is its own.
    bool HandOver(TQRInstanceChannel& first, const TPaths& paths, std::vector<TPaths>& delivered)
    {
        pid_t child = Spawn([&] {
            TQRInstanceChannel later;
            std::string why;
            return OpenChannel(later) == TQRInstanceRole::kLater && later.Send(paths, why) == TQRHandOverResult::kAccepted
                       ? 0
                       : 1;
        });
        return PollUntilExit(child, first, [&](const TPaths& p) { delivered.push_back(p); }) == 0;
    }

    // A raw peer that sends the bytes and then, unless told to keep it open, closes its side.
    // Answers the status byte, or -1 when the first closed without one.
    int RawExchange(TQRInstanceChannel& first, const std::vector<uint8>& bytes, bool hold,
                    std::vector<TPaths>& delivered)
    {
        int fd = Dial(SocketPath());
        EXPECT_GE(fd, 0);
        // The peer is in the same thread as the receiver, and polling starts only after this. The
        // bytes therefore have to fit the socket's buffer, or the send would block for good; large
        // requests go through HandOver. MSG_NOSIGNAL turns a closed connection into an error
        // instead of a signal that ends the test.
        EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
        // Closes the sending direction only: the first sees the end of the request and can still
        // send its answer back.
        if (!hold)
            shutdown(fd, SHUT_WR);
        // The answer or the close ends it; the bound only keeps a broken channel from hanging.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        uint8 status = 0;
        int answer = -1;
        while (std::chrono::steady_clock::now() < until) {
            first.Poll([&](const TPaths& p) { delivered.push_back(p); });
            // Does not wait, since the answer can only come from the Poll above. One byte is the
            // answer, 0 means closed without one, and -1 means nothing yet, so another round
            // follows.
            ssize_t n = recv(fd, &status, 1, MSG_DONTWAIT);
            if (n == 1) {
                answer = status;
                break;
            }
            if (n == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        close(fd);
        // Lets the first notice that this peer has left, and picks up a delivery that was still
        // due.
        first.Poll([&](const TPaths& p) { delivered.push_back(p); });
        return answer;
    }

    // A raw peer's connection to the socket at the path; -1 when refused.
    static int Dial(const std::string& path, int flags = 0)
    {
        int fd = socket(AF_UNIX, SOCK_STREAM | flags, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        // For a Unix stream socket connect succeeds as soon as the connection is queued, before
        // anyone accepts it. That lets a test dial and poll from one thread.
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        close(fd);
        return -1;
    }

    // Connections that nobody takes, until the socket's backlog is full.
    std::vector<int> FillBacklog() const
    {
        std::vector<int> peers;
        // Non-blocking, so a full backlog makes Dial answer -1 where it would otherwise wait. The
        // bound of 256 keeps the loop finite, and a caller that gets 256 back knows the backlog
        // never filled. The descriptors are the caller's to close.
        for (int fd; peers.size() < 256 && (fd = Dial(SocketPath(), SOCK_NONBLOCK)) >= 0;)
            peers.push_back(fd);
        return peers;
    }

    // Looks for the extension because the name holds a hash of the executable's path. It returns
    // the first match, so it suits tests with one socket in the folder. With none it gives a path
    // that does not exist, on which dialling fails.
    std::string SocketPath() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(fFolder))
            if (entry.path().extension() == ".sock")
                return entry.path().string();
        return fFolder + "/none.sock";
    }

    std::string fFolder;
};

TEST_F(QRInstanceChannelTest, LaterInstanceHandsItsPathsToTheFirst)
{
    TQRInstanceChannel first;
    ASSERT_EQ(OpenChannel(first), TQRInstanceRole::kFirst);
    std::vector<TPaths> delivered;
    ASSERT_TRUE(HandOver(first, {"/x/one.rsr", "/x/two.rsr"}, delivered));
    // A request without paths still counts as a delivery and arrives as an empty list.
    ASSERT_TRUE(HandOver(first, {}, delivered));
    EXPECT_EQ(delivered, (std::vector<TPaths>{{"/x/one.rsr", "/x/two.rsr"}, {}}));

    std::string name = std::filesystem::path(SocketPath()).filename().string();
    char expected[64];
    // The hash is padded to 16 hex digits, so the name has the same length for any executable: 9 +
    // 16 + 5 = 30 characters.
    std::snprintf(expected, sizeof expected, "tarvolin-%016llx.sock",
                  static_cast<unsigned long long>(QRHashFNV1a64("/opt/tarvolin")));
    EXPECT_EQ(name, expected);
}

TEST_F(QRInstanceChannelTest, OtherExecutablesHaveTheirOwnChannel)
{
    TQRInstanceChannel first, other;
    EXPECT_EQ(OpenChannel(first, "/opt/tarvolin"), TQRInstanceRole::kFirst);
    EXPECT_EQ(OpenChannel(other, "/opt/other"), TQRInstanceRole::kFirst);
}

TEST_F(QRInstanceChannelTest, ExactlyOneOfManyStartersIsFirst)
{
    // All channels have to stay open until the last role is known. If the first one left early,
    // its lock would be free and a slow starter could become first as well.
    constexpr int kStarters = 8;
    // Each starter reports its role and keeps its channel until the go pipe closes.
    int roles[2], go[2];
    ASSERT_EQ(pipe(roles), 0);
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kStarters; ++i)
        children.push_back(Spawn([&] {
            // The child inherited the writing end too. Were it to keep it, its own read below
            // would never see the end of the pipe.
            close(go[1]);
            TQRInstanceChannel channel;
            uint8 role = uint8(OpenChannel(channel));
            if (write(roles[1], &role, 1) != 1)
                return 1;
            uint8 ignored;
            return read(go[0], &ignored, 1) == 0 ? 0 : 1;
        }));
    // With the parent's writing end closed, the read loop below ends even if a child dies before
    // it reports.
    close(roles[1]);
    close(go[0]);
    std::vector<TQRInstanceRole> seen;
    uint8 role;
    while (seen.size() < kStarters && read(roles[0], &role, 1) == 1)
        seen.push_back(TQRInstanceRole(role));
    // Lets the children go. This has to come before the waitpid loop, as each of them is blocked
    // on this pipe.
    close(go[1]);
    close(roles[0]);
    for (pid_t child : children)
        waitpid(child, nullptr, 0);
    ASSERT_EQ(seen.size(), size_t(kStarters));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), TQRInstanceRole::kFirst), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), TQRInstanceRole::kLater), kStarters - 1);
}

TEST_F(QRInstanceChannelTest, AStaleSocketDoesNotStopTheNextStarter)
{
    // What a killed first instance leaves: the socket's file, with nobody listening or locking.
    std::string stale;
    {
        // Opened only to learn the socket's path. The end of the block gives up the lock and
        // removes the file, so that the bind below can create it anew.
        TQRInstanceChannel probe;
        ASSERT_EQ(OpenChannel(probe), TQRInstanceRole::kFirst);
        stale = SocketPath();
    }
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, stale.c_str(), stale.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Closing a bound socket leaves its file behind, which is the state a killed process leaves.
    close(fd);
    ASSERT_TRUE(std::filesystem::exists(stale));

    TQRInstanceChannel first;
    ASSERT_EQ(OpenChannel(first), TQRInstanceRole::kFirst);
    std::vector<TPaths> delivered;
    EXPECT_TRUE(HandOver(first, {"/f.rsr"}, delivered));
    EXPECT_EQ(delivered, std::vector<TPaths>{{"/f.rsr"}});
}

TEST_F(QRInstanceChannelTest, CloseUnlinksTheSocketAndReleasesTheLock)
{
    TQRInstanceChannel first;
    ASSERT_EQ(OpenChannel(first), TQRInstanceRole::kFirst);
    // Read before Close, because afterwards SocketPath would find nothing and return its stand-by
    // name.
    std::string socketPath = SocketPath();
    first.Close();
    EXPECT_FALSE(std::filesystem::exists(socketPath));
    TQRInstanceChannel next;
    EXPECT_EQ(OpenChannel(next), TQRInstanceRole::kFirst);
}

TEST_F(QRInstanceChannelTest, BadRequestsDeliverNothingAndTheReceiverSurvives)
{
    TQRInstanceChannel first;
    // The short limits are for the stalled peer below, which is refused only when the deadline has
    // passed.
    ASSERT_EQ(OpenChannel(first, "/opt/tarvolin", kShortTimes), TQRInstanceRole::kFirst);
    std::vector<TPaths> delivered;

    std::vector<uint8> badMagic = Encode({"/a"});
    badMagic[0] = 'X';
    EXPECT_EQ(RawExchange(first, badMagic, false, delivered), kQRHandOverRefused);
    std::vector<uint8> tooMany = Encode({"/a"});
    PutU32(tooMany, 5, kQRHandOverMaxPaths + 1);
    EXPECT_EQ(RawExchange(first, tooMany, false, delivered), kQRHandOverRefused);
    // Truncated: the peer closes before the request is whole.
    std::vector<uint8> truncated = Encode({"/abc"});
    // One byte short is incomplete and not malformed, so what happens next depends on the peer:
    // here it ends its side and gets no answer.
    truncated.resize(truncated.size() - 1);
    EXPECT_EQ(RawExchange(first, truncated, false, delivered), -1);
    // Stalled: the peer keeps the connection open past the deadline.
    EXPECT_EQ(RawExchange(first, truncated, true, delivered), kQRHandOverRefused);
    EXPECT_TRUE(delivered.empty());
    first.SetTimes(kPatientTimes);

    EXPECT_TRUE(HandOver(first, {"/after.rsr"}, delivered));
    EXPECT_EQ(delivered, std::vector<TPaths>{{"/after.rsr"}});
}

TEST_F(QRInstanceChannelTest, ADeliveryIsNotReentered)
{
    TQRInstanceChannel first;
    ASSERT_EQ(OpenChannel(first), TQRInstanceRole::kFirst);
    pid_t child = Spawn([&] {
        TQRInstanceChannel later;
        std::string why;
        OpenChannel(later);
        // The second request is sent only after the first was accepted, so it can arrive while the
        // first one's delivery is still in its loop.
        bool both = later.Send({"/one"}, why) == TQRHandOverResult::kAccepted
                    && later.Send({"/two"}, why) == TQRHandOverResult::kAccepted;
        return both ? 0 : 1;
    });
    std::vector<TPaths> delivered;
    std::vector<TPaths> nested;
    int status = PollUntilExit(child, first, [&](const TPaths& p) {
        delivered.push_back(p);
        // A nested loop polls too; it must not deliver the next request meanwhile.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        while (std::chrono::steady_clock::now() < until)
            first.Poll([&](const TPaths& q) { nested.push_back(q); });
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(nested.empty());
    EXPECT_EQ(delivered, (std::vector<TPaths>{{"/one"}, {"/two"}}));
}

TEST_F(QRInstanceChannelTest, ALaterInstanceGivesUpWhenNobodyListens)
{
    TQRInstanceChannel first;
    ASSERT_EQ(OpenChannel(first), TQRInstanceRole::kFirst);
    // Removes the file but not the lock, so the next Open still takes the later role and then has
    // nothing to connect to.
    std::filesystem::remove(SocketPath());
    TQRInstanceChannel later;
    ASSERT_EQ(OpenChannel(later, "/opt/tarvolin", kShortTimes), TQRInstanceRole::kLater);
    auto start = std::chrono::steady_clock::now();
    std::string why;
    EXPECT_EQ(later.Send({"/a"}, why), TQRHandOverResult::kUnreachable);
    // Measures that Send kept trying until the limit and did not give up at the first failed
    // connection, as a first instance may still be starting up.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_NE(why.find("cannot reach"), std::string::npos) << why;
}

TEST_F(QRInstanceChannelTest, ALaterInstanceDoesNotWaitForeverOnABusyFirst)
{
    // The first instance holds the lock and listens, but is too busy to take anyone.
    TQRInstanceChannel first;
    ASSERT_EQ(OpenChannel(first), TQRInstanceRole::kFirst);
    std::vector<int> peers = FillBacklog();
    // Fewer than 256 means that a connection was turned away, so the backlog is full and not
    // merely long.
    ASSERT_LT(peers.size(), 256u);
    pid_t child = Spawn([&] {
        // A connection that blocks without limit ends here instead.
        alarm(10);
        TQRInstanceChannel later;
        std::string why;
        // Each step has its own exit status, which is how the parent can tell them apart: 2 for
        // the role, 3 for the result, 4 for giving up too soon.
        if (OpenChannel(later, "/opt/tarvolin", kShortTimes) != TQRInstanceRole::kLater)
            return 2;
        auto start = std::chrono::steady_clock::now();
        if (later.Send({"/a"}, why) != TQRHandOverResult::kUnreachable || why.find("cannot reach") == std::string::npos)
            return 3;
        // It kept trying for the channel's deadline.
        return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(300) ? 0 : 4;
    });
    int status = 0;
    // Waits without polling, on purpose: a Poll would take peers from the backlog and make room
    // for the later instance.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "the later instance hung in connect";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    for (int fd : peers)
        close(fd);
}

TEST_F(QRInstanceChannelTest, OnlyAFewPeersAreReadAtOnceAndTheRestWait)
{
    TQRInstanceChannel first;
    ASSERT_EQ(OpenChannel(first), TQRInstanceRole::kFirst);
    std::vector<int> silent;
    // Six more than the first reads at once, so some are left in the backlog after the first Poll.
    for (size_t i = 0; i < kQRHandOverMaxPending + 6; ++i) {
        silent.push_back(Dial(SocketPath()));
        ASSERT_GE(silent.back(), 0);
    }
    std::vector<TPaths> delivered;
    first.Poll([&](const TPaths& p) { delivered.push_back(p); });
    // At the cap the listening socket is not waited on: it would wake the caller for nothing.
    EXPECT_EQ(first.GetWaitDescriptors().size(), kQRHandOverMaxPending);
    // Those taken go as their peers leave; those left waiting are taken then, and a real
    // request after them is served.
    for (int fd : silent)
        close(fd);
    // The first rounds drop the peers that left and take the six that waited, which are closed as
    // well and have to be dropped in turn; the remaining rounds are slack.
    for (int i = 0; i < 4; ++i)
        first.Poll([&](const TPaths& p) { delivered.push_back(p); });
    // What is left is the listening socket, waited on again now that there is room.
    EXPECT_EQ(first.GetWaitDescriptors().size(), 1u);
    EXPECT_TRUE(HandOver(first, {"/served.rsr"}, delivered));
    EXPECT_EQ(delivered, std::vector<TPaths>{{"/served.rsr"}});
}

TEST_F(QRInstanceChannelTest, ALargeRequestArrivesInManyReads)
{
    TQRInstanceChannel first;
    ASSERT_EQ(OpenChannel(first), TQRInstanceRole::kFirst);
    TPaths paths;
    // A thousand of the longest paths stay within the size cap, which 1023 of them still fit.
    for (int i = 0; i < 1000; ++i) {
        std::string path(kQRHandOverMaxPathBytes, 'z');
        // Numbers the paths so that a lost or swapped one shows. The size of 6 covers five
        // characters and the closing zero: for 7 it writes "/0007" and a zero at index 5.
        std::snprintf(path.data(), 6, "/%04d", i);
        // Replaces that zero, since the encoder refuses a path with a zero byte in it.
        path[5] = '/';
        paths.push_back(path);
    }
    std::vector<TPaths> delivered;
    ASSERT_TRUE(HandOver(first, paths, delivered));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], paths);
}

TEST_F(QRInstanceChannelTest, ALaterInstanceDoesNotTalkToAnotherUsersSocket)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    // This process holds the lock; another user listens where the first instance would.
    TQRInstanceChannel first;
    ASSERT_EQ(OpenChannel(first), TQRInstanceRole::kFirst);
    std::string socketPath = SocketPath();
    std::filesystem::remove(socketPath);
    // Lets the other user create a socket here. It comes after Open, so the first channel was
    // opened while the folder was still private.
    chmod(fFolder.c_str(), 0777);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = Spawn([&] {
        close(ready[0]);
        // The group goes first: once the user is no longer root, setgid would be refused.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            return 2;
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0)
            return 3;
        uint8 go = 1;
        // Reported only after listen has succeeded, so the parent's connection cannot come too
        // early.
        if (write(ready[1], &go, 1) != 1)
            return 4;
        // Takes the connection and whatever comes; a refused sender closes without a byte.
        int peer = accept(fd, nullptr, nullptr);
        uint8 byte = 0;
        // A recv of 0 means that the sender closed without a single byte, so the paths did not
        // reach the other user.
        return peer >= 0 && recv(peer, &byte, 1, 0) == 0 ? 0 : 5;
    });
    // With its own writing end closed, the parent's read returns 0 if the child gave up before
    // listening, and does not hang.
    close(ready[1]);
    uint8 go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);
    TQRInstanceChannel later;
    ASSERT_EQ(OpenChannel(later), TQRInstanceRole::kLater);
    std::string why;
    // kFailed and not kUnreachable: somebody was reached, but the wrong user.
    EXPECT_EQ(later.Send({"/mine"}, why), TQRHandOverResult::kFailed);
    EXPECT_NE(why.find("another user"), std::string::npos) << why;
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

TEST_F(QRInstanceChannelTest, APeerOfAnotherUserIsNotServed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a peer as another user";
    TQRInstanceChannel first;
    ASSERT_EQ(OpenChannel(first), TQRInstanceRole::kFirst);
    // Let the other user reach the socket at all; the folder check has been passed already.
    chmod(fFolder.c_str(), 0777);
    // Connecting to a Unix socket on Linux needs write permission on its file as well as access to
    // the folder.
    chmod(SocketPath().c_str(), 0777);
    std::vector<uint8> request = Encode({"/theirs"});
    std::string socketPath = SocketPath();
    pid_t child = Spawn([&] {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            return 2;
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return 3;
        // The result is not looked at, because the first may close the connection before or during
        // the send.
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        uint8 status = 0;
        // Closed without an answer.
        return recv(fd, &status, 1, 0) <= 0 ? 0 : 4;
    });
    std::vector<TPaths> delivered;
    EXPECT_EQ(PollUntilExit(child, first, [&](const TPaths& p) { delivered.push_back(p); }), 0);
    EXPECT_TRUE(delivered.empty());
}

// Runs the folder search with both environment variables cleared, so the machine's own settings
// have no say, and puts them back afterwards.
class QRRuntimeFolderTest : public QRInstanceChannelTest {
protected:
    void SetUp() override
    {
        QRInstanceChannelTest::SetUp();
        for (const char* name : {"TARVOLIN_RUNTIME_DIR", "XDG_RUNTIME_DIR"}) {
            const char* value = std::getenv(name);
            // Keeps an unset variable apart from an empty one, so that TearDown unsets it again
            // and does not leave it set to nothing.
            fSaved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override
    {
        for (const auto& [name, value] : fSaved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        QRInstanceChannelTest::TearDown();
    }

    bool Find(std::string& folder)
    {
        std::string why;
        bool found = TQRInstanceChannel::FindRuntimeFolder(folder, why);
        // Checks on each call that a reason is given exactly when no folder is found.
        EXPECT_EQ(found, why.empty()) << why;
        return found;
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
};

TEST_F(QRRuntimeFolderTest, OnlyAPrivateFolderOfThisUserServes)
{
    std::string folder;
    EXPECT_FALSE(Find(folder));

    // mkdtemp makes the folder with access for its owner alone, so it qualifies. The slash at the
    // end must be gone from the answer, as the comparison below is with the bare path.
    setenv("XDG_RUNTIME_DIR", (fFolder + "/").c_str(), 1);
    ASSERT_TRUE(Find(folder));
    EXPECT_EQ(folder, fFolder);

    // The test's own folder goes first.
    std::string own = fFolder + "/own";
    mkdir(own.c_str(), 0700);
    setenv("TARVOLIN_RUNTIME_DIR", own.c_str(), 1);
    ASSERT_TRUE(Find(folder));
    EXPECT_EQ(folder, own);

    chmod(own.c_str(), 0755);
    // XDG_RUNTIME_DIR still names a good folder here, so this also shows that an unfit first
    // choice is an error and does not fall back to the second.
    EXPECT_FALSE(Find(folder));
    chmod(own.c_str(), 0700);

    std::string link = fFolder + "/link";
    // The target is private again and would serve under its own name; it is the link itself that
    // gets refused.
    symlink(own.c_str(), link.c_str());
    setenv("TARVOLIN_RUNTIME_DIR", link.c_str(), 1);
    EXPECT_FALSE(Find(folder));

    setenv("TARVOLIN_RUNTIME_DIR", (fFolder + "/missing").c_str(), 1);
    EXPECT_FALSE(Find(folder));
}

} // namespace
