/*
 * Compares QRReciprocalSqrt exactly at three perfect squares, then by relative error with a long
 * double reference at steps of the exponent from -100 to 100.
 */
#include "QRReciprocalSqrt.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(QRReciprocalSqrt, AccurateToDoublePrecision)
{
    EXPECT_EQ(QRReciprocalSqrt(25.0), 0.2);
    EXPECT_EQ(QRReciprocalSqrt(1.0), 1.0);
    EXPECT_EQ(QRReciprocalSqrt(4.0), 0.5);
    for (double e = -100.0; e <= 100.0; e += 0.0137) {
        const double x = std::pow(10.0, e);
        const long double exact = 1.0L / std::sqrt((long double)x);
        ASSERT_LE(std::fabs((QRReciprocalSqrt(x) - exact) / exact), 1e-15L) << "x = " << x;
    }
}
