// 1 / sqrt(x) for vector normalisation; x must be positive.
#pragma once

double QRReciprocalSqrt(double x, double half = 0.5, double three = 3.0);
