// Readable failure messages for colours.
#pragma once

#include "QRGradient.h"
#include "QRRGB48.h"

#include <ostream>

// GoogleTest finds these overloads by argument-dependent lookup, so a failed colour comparison
// shows its channels instead of raw bytes.
inline void PrintTo(const TQRRGB48& c, std::ostream* os)
{
    *os << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}
inline void PrintTo(const TQRGradientColor& c, std::ostream* os)
{
    *os << "(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
}
