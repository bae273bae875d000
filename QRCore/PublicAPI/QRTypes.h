// Fixed-width integer names used throughout the core, and the four-character code.
#pragma once

#include <cstddef>
#include <cstdint>

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;

// A four-character code: an int32 whose bytes, high byte first, are the characters.
// Written as multi-character literals ('Wind'), which the compiler packs the same way.
using TQRFourCC = int32;

