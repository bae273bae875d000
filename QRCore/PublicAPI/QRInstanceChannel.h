// The single-instance channel: a Unix-domain socket in the user's runtime folder, named from the
// executable's path and guarded by a lock, through which a later instance hands its file paths
// to the first one. Only a peer of the same user is ever talked to, and every request is
// length-prefixed, size-capped and read against a deadline.
#pragma once

#include "QRTypes.h"

#include <functional>
#include <string>
#include <vector>

// The request, big-endian: magic, version byte, u32 count, then per path a u32 length and its
// UTF-8 bytes (no zero byte). The receiver answers one status byte.
constexpr uint32 kQRHandOverMagic = 'TRVH';
constexpr uint8 kQRHandOverVersion = 1;
constexpr uint32 kQRHandOverMaxPaths = 1024;
constexpr uint32 kQRHandOverMaxPathBytes = 4095;
constexpr size_t kQRHandOverMaxRequest = size_t(4) << 20;
constexpr uint8 kQRHandOverAccepted = 0;
constexpr uint8 kQRHandOverRefused = 1;

// Peers that the first instance reads from at once; later ones wait in the socket's backlog.
constexpr size_t kQRHandOverMaxPending = 8;

enum class TQRHandOverParse : uint8 { kIncomplete, kComplete, kMalformed };

// Reads one request as its bytes arrive, looking at each byte once. Each field is judged as
// soon as its bytes are there, so that a bad request is refused without waiting for the rest
// of it; a length that cannot fit the size cap with the paths still to come refuses it too.
class TQRHandOverReader {
public:
    // The bytes that came next. kComplete needs the exact request, nothing more; once judged
    // malformed a request stays so.
    TQRHandOverParse Take(const uint8* bytes, size_t size);
    // Whole only after kComplete.
    std::vector<std::string>& GetPaths() noexcept { return fPaths; }

private:
    enum class TStage : uint8 { kHeader, kLength, kPath, kDone, kBad };

    TQRHandOverParse Bad();

    TStage fStage = TStage::kHeader;
    // The bytes of the header or a length field read so far.
    uint8 fField[9] = {};
    size_t fFieldSize = 0;
    size_t fTotal = 0;
    uint32 fCount = 0;
    uint32 fLength = 0;
    std::string fPath;
    std::vector<std::string> fPaths;
};

// Reads a request from the bytes received so far. kComplete needs the exact request, nothing
// more; paths are filled only then.
TQRHandOverParse QRParseHandOverRequest(const uint8* bytes, size_t size, std::vector<std::string>& paths);
// False when the paths break the limits above.
bool QREncodeHandOverRequest(const std::vector<std::string>& paths, std::vector<uint8>& out);

// 64-bit FNV-1a, which names the endpoint.
uint64 QRHashFNV1a64(const std::string& bytes) noexcept;

enum class TQRInstanceRole : uint8 {
    // No channel: this process runs by itself.
    kAlone,
    // This process holds the lock and listens.
    kFirst,
    // Another process holds the lock: hand the paths over to it.
    kLater,
};

// Milliseconds; tests shorten them.
struct TQRInstanceTimes {
    // For the whole exchange of one request, on either side.
    uint32 deadline = 5000;
    // How long a later instance keeps trying while the socket is missing or refuses.
    uint32 connectWait = 2000;
};

enum class TQRHandOverResult : uint8 {
    kAccepted,
    // No running instance took the connection in time: nothing was sent.
    kUnreachable,
    // Sent, but refused, or not answered in time.
    kFailed,
};

class TQRInstanceChannel {
public:
    using TDeliver = std::function<void(const std::vector<std::string>& paths)>;

    TQRInstanceChannel() = default;
    TQRInstanceChannel(const TQRInstanceChannel&) = delete;
    TQRInstanceChannel& operator=(const TQRInstanceChannel&) = delete;
    ~TQRInstanceChannel();

    // TARVOLIN_RUNTIME_DIR, else XDG_RUNTIME_DIR: a real folder (not a link) of this user with
    // mode 0700. False, with the reason, when neither names one.
    static bool FindRuntimeFolder(std::string& folder, std::string& why);

    void SetTimes(const TQRInstanceTimes& times) noexcept { fTimes = times; }
    // Names the lock and the socket from the executable's canonical path and takes the lock.
    // kAlone comes with the reason.
    TQRInstanceRole Open(const std::string& folder, const std::string& executablePath, std::string& why);
    TQRInstanceRole GetRole() const noexcept { return fRole; }

    // A later instance: connects without blocking, while the socket is missing or refuses for
    // up to the connection wait and while the running instance is too busy to take it for up to
    // the deadline, sends the paths and waits for the answer. Anything but kAccepted comes with
    // the reason.
    TQRHandOverResult Send(const std::vector<std::string>& paths, std::string& why);

    // The first instance: takes waiting peers, at most kQRHandOverMaxPending at a time, and
    // reads what they sent without ever waiting. A complete request is answered first and then
    // delivered; a malformed or late one is refused whole. Not re-entered while a delivery runs.
    void Poll(const TDeliver& deliver);
    // What the caller waits on between polls: the open requests and, while another peer can be
    // taken, the listening socket; nothing when not first.
    std::vector<int> GetWaitDescriptors() const;
    // Closes the socket and unlinks it, then releases the lock.
    void Close();

private:
    struct TPending {
        int fd;
        uint64 deadline;
        TQRHandOverReader reader;
    };

    // A connected socket to the running instance, or -1 with the reason.
    int Connect(std::string& why);
    void Accept();
    // False when the request is finished with, answered or dropped.
    bool Read(TPending& pending, std::vector<std::vector<std::string>>& complete);

    TQRInstanceTimes fTimes;
    TQRInstanceRole fRole = TQRInstanceRole::kAlone;
    std::string fSocketPath;
    int fLock = -1;
    int fListen = -1;
    std::vector<TPending> fPending;
    bool fDelivering = false;
};
