/*
 * Scales fixed-point vectors to unit length, composes matrices and finds the bounds of a
 * transformed rectangle.
 */
#include "QRFixed.h"

void TQRFixedPoint::Normalize()
{
    if (x == 0 && y == 0)
        return;
    if (x == 0) {
        y = y > 0 ? kQRFixedOne : -kQRFixedOne;
        return;
    }
    if (y == 0) {
        x = x > 0 ? kQRFixedOne : -kQRFixedOne;
        return;
    }
    const double fx = x;
    const double fy = y;
    // Both raw values carry the same scale, which cancels in the quotient: raw 3 and 4 have length
    // 5 and give 0.6 and 0.8.
    const double k = 1.0 / std::sqrt(fx * fx + fy * fy);
    x = QRFloatToFixed(fx * k);
    y = QRFloatToFixed(fy * k);
}

void TQRFixedMatrix::Concat(const TQRFixedMatrix& m)
{
    // Each product truncates on its own; all six are formed before any is stored.
    const auto dot = [](TQRFixed p, TQRFixed q, TQRFixed r, TQRFixed s) {
        return QRWrapAdd(QRFixedMultiply(p, q), QRFixedMultiply(r, s));
    };
    // The product applies m first: its translation passes through a, b, c and d before tx and ty
    // are added.
    const TQRFixedMatrix result = {dot(a, m.a, c, m.b),
                                   dot(b, m.a, d, m.b),
                                   dot(a, m.c, c, m.d),
                                   dot(b, m.c, d, m.d),
                                   QRWrapAdd(dot(a, m.tx, c, m.ty), tx),
                                   QRWrapAdd(dot(b, m.tx, d, m.ty), ty)};
    *this = result;
}

void TQRFixedMatrix::TransformRect(TQRFixedRect& r) const
{
    if (r.IsVoid())
        return;
    // The corners are copied out before r is overwritten to gather their bounds.
    const TQRFixedPoint corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}};
    r = {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF - 1, -0x7FFFFFFF - 1};
    for (const TQRFixedPoint& corner : corners) {
        TQRFixedPoint p;
        ApplyTo(corner, p);
        r.Union({p.x, p.y, p.x, p.y});
    }
}
