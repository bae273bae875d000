// Readable failure messages for the geometry value types.
#pragma once

#include "QRFixed.h"

#include <ostream>

// GoogleTest picks these overloads by argument type; plain points and rectangles print their
// numbers as they stand, fixed ones in hexadecimal.
inline void PrintTo(const TQRPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const TQRRect& r, std::ostream* os)
{
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
// std::hex stays set on a stream, so without the closing std::dec later integers would print in
// hexadecimal too.
inline void PrintTo(const TQRFixedPoint& p, std::ostream* os)
{
    *os << std::hex << "(0x" << p.x << ", 0x" << p.y << ")" << std::dec;
}
inline void PrintTo(const TQRFixedRect& r, std::ostream* os)
{
    *os << std::hex << "{0x" << r.left << ", 0x" << r.top << ", 0x" << r.right << ", 0x" << r.bottom << "}"
        << std::dec;
}
