#include "QRInstanceChannel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Magic, version and count.
constexpr size_t kHeaderBytes = 9;
// Between two connection attempts of a later instance.
constexpr uint32 kConnectRetryMs = 20;

uint64 NowMs()
{
    using namespace std::chrono;
    return uint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32 ReadU32(const uint8* p)
{
    return uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | uint32(p[3]);
}

void WriteU32(std::vector<uint8>& out, uint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8(value >> shift));
}

std::string SystemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// The peer of a connected socket runs as this user.
bool PeerIsSameUser(int fd)
{
    struct ucred cred = {};
    socklen_t length = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return false;
    return cred.uid == geteuid();
}

// Waits until the descriptor is ready for the events or the deadline passes.
bool WaitFor(int fd, short events, uint64 deadline)
{
    for (;;) {
        uint64 now = NowMs();
        if (now >= deadline)
            return false;
        struct pollfd entry = {fd, events, 0};
        int ready = poll(&entry, 1, int(std::min<uint64>(deadline - now, INT_MAX)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

bool SendAll(int fd, const std::vector<uint8>& bytes, uint64 deadline)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

void Answer(int fd, uint8 status)
{
    // One byte into an empty socket buffer: it never waits.
    [[maybe_unused]] ssize_t ignored = send(fd, &status, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

TQRHandOverParse TQRHandOverReader::Bad()
{
    fStage = TStage::kBad;
    fPaths.clear();
    fPath.clear();
    return TQRHandOverParse::kMalformed;
}

TQRHandOverParse TQRHandOverReader::Take(const uint8* bytes, size_t size)
{
    if (fStage == TStage::kBad || size > kQRHandOverMaxRequest - fTotal)
        return Bad();
    fTotal += size;
    static const uint8 kMagic[4] = {uint8(kQRHandOverMagic >> 24), uint8(kQRHandOverMagic >> 16),
                                    uint8(kQRHandOverMagic >> 8), uint8(kQRHandOverMagic)};
    while (size > 0) {
        switch (fStage) {
        case TStage::kHeader: {
            size_t n = std::min(size, kHeaderBytes - fFieldSize);
            std::memcpy(fField + fFieldSize, bytes, n);
            size_t before = fFieldSize;
            fFieldSize += n;
            bytes += n;
            size -= n;
            for (size_t k = before; k < fFieldSize && k < 4; ++k)
                if (fField[k] != kMagic[k])
                    return Bad();
            if (before <= 4 && fFieldSize > 4 && fField[4] != kQRHandOverVersion)
                return Bad();
            if (fFieldSize < kHeaderBytes)
                break;
            fCount = ReadU32(fField + 5);
            if (fCount > kQRHandOverMaxPaths)
                return Bad();
            fFieldSize = 0;
            fStage = fCount ? TStage::kLength : TStage::kDone;
            break;
        }
        case TStage::kLength: {
            size_t n = std::min(size, 4 - fFieldSize);
            std::memcpy(fField + fFieldSize, bytes, n);
            fFieldSize += n;
            bytes += n;
            size -= n;
            if (fFieldSize < 4)
                break;
            fFieldSize = 0;
            fLength = ReadU32(fField);
            if (fLength == 0 || fLength > kQRHandOverMaxPathBytes)
                return Bad();
            // Each path still to come takes a length and at least one byte.
            size_t judged = fTotal - size;
            size_t rest = size_t(fCount - uint32(fPaths.size()) - 1) * 5;
            if (fLength + rest > kQRHandOverMaxRequest - judged)
                return Bad();
            fStage = TStage::kPath;
            break;
        }
        case TStage::kPath: {
            size_t n = std::min(size, size_t(fLength) - fPath.size());
            if (std::memchr(bytes, 0, n))
                return Bad();
            fPath.append(reinterpret_cast<const char*>(bytes), n);
            bytes += n;
            size -= n;
            if (fPath.size() < fLength)
                break;
            fPaths.push_back(std::move(fPath));
            fPath.clear();
            fStage = fPaths.size() < fCount ? TStage::kLength : TStage::kDone;
            break;
        }
        case TStage::kDone:
        case TStage::kBad:
            return Bad();
        }
    }
    return fStage == TStage::kDone ? TQRHandOverParse::kComplete : TQRHandOverParse::kIncomplete;
}

TQRHandOverParse QRParseHandOverRequest(const uint8* bytes, size_t size, std::vector<std::string>& paths)
{
    TQRHandOverReader reader;
    TQRHandOverParse parse = reader.Take(bytes, size);
    if (parse == TQRHandOverParse::kComplete)
        paths.swap(reader.GetPaths());
    return parse;
}

bool QREncodeHandOverRequest(const std::vector<std::string>& paths, std::vector<uint8>& out)
{
    if (paths.size() > kQRHandOverMaxPaths)
        return false;
    out.clear();
    WriteU32(out, kQRHandOverMagic);
    out.push_back(kQRHandOverVersion);
    WriteU32(out, uint32(paths.size()));
    for (const std::string& path : paths) {
        if (path.empty() || path.size() > kQRHandOverMaxPathBytes || path.find('\0') != std::string::npos)
            return false;
        WriteU32(out, uint32(path.size()));
        out.insert(out.end(), path.begin(), path.end());
    }
    return out.size() <= kQRHandOverMaxRequest;
}

uint64 QRHashFNV1a64(const std::string& bytes) noexcept
{
    uint64 hash = 0xCBF29CE484222325ull;
    for (char c : bytes) {
        hash ^= uint8(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

TQRInstanceChannel::~TQRInstanceChannel()
{
    Close();
}

bool TQRInstanceChannel::FindRuntimeFolder(std::string& folder, std::string& why)
{
    const char* variable = "TARVOLIN_RUNTIME_DIR";
    const char* value = std::getenv(variable);
    if (!value || !*value) {
        variable = "XDG_RUNTIME_DIR";
        value = std::getenv(variable);
    }
    if (!value || !*value) {
        why = "XDG_RUNTIME_DIR is not set";
        return false;
    }
    struct stat info = {};
    if (lstat(value, &info) != 0) {
        why = std::string(variable) + " " + value + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 07777) != 0700) {
        why = std::string(variable) + " " + value + " is not a folder of this user with mode 0700";
        return false;
    }
    folder = value;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return true;
}

TQRInstanceRole TQRInstanceChannel::Open(const std::string& folder, const std::string& executablePath,
                                         std::string& why)
{
    Close();
    std::string key = executablePath;
    if (char* canonical = realpath(executablePath.c_str(), nullptr)) {
        key = canonical;
        std::free(canonical);
    }
    char name[32];
    std::snprintf(name, sizeof name, "tarvolin-%016llx", static_cast<unsigned long long>(QRHashFNV1a64(key)));
    std::string base = folder + "/" + name;
    sockaddr_un address;
    if (!FillAddress(base + ".sock", address)) {
        why = "the runtime folder's path is too long for a socket";
        return TQRInstanceRole::kAlone;
    }

    fLock = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fLock < 0) {
        why = SystemError("cannot open the instance lock");
        return TQRInstanceRole::kAlone;
    }
    fSocketPath = base + ".sock";
    if (flock(fLock, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            why = SystemError("cannot take the instance lock");
            Close();
            return TQRInstanceRole::kAlone;
        }
        // The holder keeps the lock for its whole run; this process only needs the path.
        close(fLock);
        fLock = -1;
        fRole = TQRInstanceRole::kLater;
        return fRole;
    }

    // Holding the lock, any socket left here belongs to a run that ended without cleaning up.
    unlink(fSocketPath.c_str());
    fListen = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fListen < 0 || bind(fListen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fListen, 16) != 0) {
        why = SystemError("cannot listen for later instances");
        Close();
        return TQRInstanceRole::kAlone;
    }
    fRole = TQRInstanceRole::kFirst;
    return fRole;
}

TQRHandOverResult TQRInstanceChannel::Send(const std::vector<std::string>& paths, std::string& why)
{
    std::vector<uint8> request;
    if (fRole != TQRInstanceRole::kLater || !QREncodeHandOverRequest(paths, request)) {
        why = "nothing to hand over to";
        return TQRHandOverResult::kFailed;
    }
    int fd = Connect(why);
    if (fd < 0)
        return TQRHandOverResult::kUnreachable;

    TQRHandOverResult result = TQRHandOverResult::kFailed;
    uint64 deadline = NowMs() + fTimes.deadline;
    uint8 status = kQRHandOverRefused;
    if (!PeerIsSameUser(fd))
        why = "the running instance belongs to another user";
    else if (!SendAll(fd, request, deadline))
        why = "the running instance did not take the request in time";
    else if (!WaitFor(fd, POLLIN, deadline) || recv(fd, &status, 1, MSG_DONTWAIT) != 1)
        why = "the running instance did not answer in time";
    else if (status != kQRHandOverAccepted)
        why = "the running instance refused the request";
    else
        result = TQRHandOverResult::kAccepted;
    close(fd);
    return result;
}

int TQRInstanceChannel::Connect(std::string& why)
{
    sockaddr_un address;
    FillAddress(fSocketPath, address);
    uint64 start = NowMs();
    uint64 giveUp = start + fTimes.connectWait;
    uint64 deadline = start + fTimes.deadline;
    for (;;) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            why = SystemError("cannot make a socket");
            return -1;
        }
        int error = 0;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            error = errno;
        if (error == EINPROGRESS) {
            socklen_t length = sizeof error;
            if (!WaitFor(fd, POLLOUT, deadline))
                error = ETIMEDOUT;
            else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
        }
        if (error == 0)
            return fd;
        close(fd);
        // The first instance may hold the lock and not listen yet, or be too busy to take
        // another connection (its backlog is full).
        bool starting = error == ENOENT || error == ECONNREFUSED;
        bool busy = error == EAGAIN;
        uint64 now = NowMs();
        if (!(starting && now < giveUp) && !(busy && now < deadline)) {
            errno = error;
            why = SystemError("cannot reach the running instance");
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kConnectRetryMs));
    }
}

void TQRInstanceChannel::Accept()
{
    while (fPending.size() < kQRHandOverMaxPending) {
        int fd = accept4(fListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (!PeerIsSameUser(fd)) {
            close(fd);
            continue;
        }
        fPending.push_back({fd, NowMs() + fTimes.deadline, TQRHandOverReader()});
    }
}

bool TQRInstanceChannel::Read(TPending& pending, std::vector<std::vector<std::string>>& complete)
{
    uint8 chunk[16384];
    for (;;) {
        ssize_t n = recv(pending.fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // The peer went away, or failed, before the request was whole.
        if (n <= 0)
            return false;
        TQRHandOverParse parse = pending.reader.Take(chunk, size_t(n));
        if (parse == TQRHandOverParse::kMalformed) {
            Answer(pending.fd, kQRHandOverRefused);
            return false;
        }
        if (parse == TQRHandOverParse::kComplete) {
            Answer(pending.fd, kQRHandOverAccepted);
            complete.push_back(std::move(pending.reader.GetPaths()));
            return false;
        }
    }
    if (NowMs() >= pending.deadline) {
        Answer(pending.fd, kQRHandOverRefused);
        return false;
    }
    return true;
}

void TQRInstanceChannel::Poll(const TDeliver& deliver)
{
    if (fRole != TQRInstanceRole::kFirst || fDelivering)
        return;
    Accept();
    std::vector<std::vector<std::string>> complete;
    for (size_t i = 0; i < fPending.size();) {
        if (Read(fPending[i], complete)) {
            ++i;
            continue;
        }
        close(fPending[i].fd);
        fPending.erase(fPending.begin() + ptrdiff_t(i));
    }
    struct TDelivering {
        bool& flag;
        explicit TDelivering(bool& f) : flag(f) { flag = true; }
        ~TDelivering() { flag = false; }
    } delivering(fDelivering);
    for (const std::vector<std::string>& paths : complete)
        deliver(paths);
}

std::vector<int> TQRInstanceChannel::GetWaitDescriptors() const
{
    std::vector<int> descriptors;
    // At the cap, a waiting peer would wake the caller without ever being taken.
    if (fListen >= 0 && fPending.size() < kQRHandOverMaxPending)
        descriptors.push_back(fListen);
    for (const TPending& pending : fPending)
        descriptors.push_back(pending.fd);
    return descriptors;
}

void TQRInstanceChannel::Close()
{
    for (TPending& pending : fPending)
        close(pending.fd);
    fPending.clear();
    if (fListen >= 0) {
        close(fListen);
        fListen = -1;
        unlink(fSocketPath.c_str());
    }
    if (fLock >= 0) {
        close(fLock);
        fLock = -1;
    }
    fSocketPath.clear();
    fRole = TQRInstanceRole::kAlone;
}
