// Byte order reversal for the big-endian data of resource and font files.
#pragma once

#include "QRTypes.h"

// Swaps the two bytes in place and answers the result.
constexpr uint16 QRSwap16(uint16& value) noexcept
{
    value = uint16(value >> 8 | value << 8);
    return value;
}

// Reverse the four bytes in place.
constexpr void QRSwap32U(uint32& value) noexcept
{
    value = value >> 24 | (value >> 8 & 0xFF00) | (value << 8 & 0xFF0000) | value << 24;
}
constexpr void QRSwap32(int32& value) noexcept
{
    uint32 bits = uint32(value);
    QRSwap32U(bits);
    value = int32(bits);
}
