// SHA-256 digests of resource data, for the listing that compares two files resource by
// resource.
#pragma once

#include "QRTypes.h"

#include <array>
#include <string>

class TRCSha256 {
public:
    TRCSha256() noexcept;

    void Add(const uint8* bytes, size_t count) noexcept;
    // Ends the message; the object then starts over.
    std::array<uint8, 32> Finish() noexcept;

    // The digest of bytes in lower-case hex.
    static std::string HexDigest(const uint8* bytes, size_t count);

private:
    void Reset() noexcept;
    void Compress(const uint8* block) noexcept;

    uint32 fState[8];
    uint8 fBlock[64];
    size_t fBlockFill;
    uint64 fTotalBytes;
};
