// A 32-bit flag word addressed by bit number; parts keep their hit-test flags in one.
#pragma once

#include "QRTypes.h"

class TQRBitSet {
public:
    constexpr TQRBitSet() noexcept = default;
    constexpr explicit TQRBitSet(uint32 bits) noexcept : fBits(bits) {}

    // Bit numbers are taken modulo 32.
    constexpr void Set(int32 bit, bool on) noexcept
    {
        uint32 mask = Mask(bit);
        fBits = on ? fBits | mask : fBits & ~mask;
    }
    constexpr bool Test(int32 bit) const noexcept { return (fBits & Mask(bit)) != 0; }
    constexpr uint32 GetBits() const noexcept { return fBits; }

private:
    static constexpr uint32 Mask(int32 bit) noexcept { return 1u << (uint32(bit) & 31); }

    uint32 fBits = 0;
};
