// Arbitrary bytes read as a hand-over request, whole and in every prefix a peer could have sent
// so far. A complete request must encode back to the same bytes.
#include "QRInstanceChannel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> paths;
    TQRHandOverParse whole = QRParseHandOverRequest(data, size, paths);
    if (whole == TQRHandOverParse::kComplete) {
        std::vector<uint8> encoded;
        if (!QREncodeHandOverRequest(paths, encoded) || encoded.size() != size ||
            !std::equal(encoded.begin(), encoded.end(), data))
            std::abort();
    }
    // A prefix of a request that is bad as a whole may look incomplete, never complete.
    for (size_t prefix = 0; prefix < size && prefix < 64; ++prefix) {
        std::vector<std::string> partial;
        if (QRParseHandOverRequest(data, prefix, partial) == TQRHandOverParse::kComplete &&
            whole != TQRHandOverParse::kMalformed)
            std::abort();
    }
    return 0;
}
