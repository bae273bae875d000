// A copy of some bytes that ends right where an unreadable page begins, so that a read one
// byte past them faults in every build, not only under the sanitizers.
#pragma once

#include "QRTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

class TQRGuardedBytes {
public:
    explicit TQRGuardedBytes(const std::string& bytes)
    {
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        fReadable = (bytes.size() + page - 1) / page * page;
        fLength = fReadable + page;
        void* base = ::mmap(nullptr, fLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(base, MAP_FAILED);
        fBase = static_cast<uint8*>(base);
        EXPECT_EQ(::mprotect(fBase + fReadable, page, PROT_NONE), 0);
        fBytes = fBase + fReadable - bytes.size();
        if (!bytes.empty())
            std::memcpy(fBytes, bytes.data(), bytes.size());
    }
    TQRGuardedBytes(const TQRGuardedBytes&) = delete;
    TQRGuardedBytes& operator=(const TQRGuardedBytes&) = delete;
    ~TQRGuardedBytes() { ::munmap(fBase, fLength); }

    const uint8* Get() const noexcept { return fBytes; }

private:
    uint8* fBase = nullptr;
    uint8* fBytes = nullptr;
    size_t fReadable = 0;
    size_t fLength = 0;
};
