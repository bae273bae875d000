// The stored and passed form of every colour: three 16-bit channels, 0 to 65535.
#pragma once

#include "QRTypes.h"

struct TQRRGB48 {
    uint16 red;
    uint16 green;
    uint16 blue;

    constexpr bool operator==(const TQRRGB48&) const = default;
};
