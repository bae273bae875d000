#include "QRReciprocalSqrt.h"

#include "QRTypes.h"

#include <cstring>

double QRReciprocalSqrt(double x, double half, double three)
{
    // Halving the exponent field (and re-biasing it) of the upper word approximates sqrt(x).
    uint64 bits;
    std::memcpy(&bits, &x, sizeof bits);
    const uint32 upper = (uint32(bits >> 32) >> 1) + 0x1FF80000;
    bits = (uint64(upper) << 32) | (bits & 0xFFFFFFFF);
    double guess;
    std::memcpy(&guess, &bits, sizeof guess);

    // One rational step turns the root into its reciprocal; two Newton steps refine it.
    const long double v = x, g = guess, h = half, t = three;
    const long double g2 = g * g;
    long double y = (v + t * g2) / (g * (g2 + t * v));
    y = y * (t - v * y * y) * h;
    y = y * (t - v * y * y) * h;
    return double(y);
}
