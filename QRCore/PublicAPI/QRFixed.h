// Signed 16.16 fixed-point numbers, points, rectangles and the affine matrix: the internal
// currency of the rasteriser, the glyph caches and the software port.
//
// Rounding rules: a float becomes 16.16 by rounding to nearest (ties to even); a product of
// two 16.16 values is formed in double and truncated toward zero. Every conversion from
// floating point saturates at the target's limits and maps NaN to 0, so near-horizontal
// slopes, divisions by zero and degenerate geometry give defined, bounded values.
#pragma once

#include "QRRect.h"

#include <cmath>
#include <limits>

using TQRFixed = int32;

inline constexpr TQRFixed kQRFixedOne = 0x10000;

// An integral double to T, saturating; NaN becomes 0.
template <typename T>
constexpr T QRSaturateIntegral(double v)
{
    if (!(v == v))
        return 0;
    if (v >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (v <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return T(v);
}

inline int32 QRTruncToInt32(double v) { return QRSaturateIntegral<int32>(std::trunc(v)); }

// v * 65536 rounded to nearest, ties to even.
inline TQRFixed QRFloatToFixed(double v) { return QRSaturateIntegral<int32>(std::nearbyint(v * 65536.0)); }

// a / b in 16.16, rounded to nearest; b = 0 saturates by the sign of a (0 / 0 is 0).
inline TQRFixed QRFixedDivide(TQRFixed a, TQRFixed b) { return QRFloatToFixed(double(a) / double(b)); }

inline int16 QRRoundToShort(double v) { return QRSaturateIntegral<int16>(std::floor(v + 0.5)); }

// The product of two 16.16 values (or of a 16.16 value and a raw coordinate).
inline TQRFixed QRFixedMultiply(TQRFixed p, TQRFixed q) { return QRTruncToInt32(double(p) * double(q) / 65536.0); }

struct TQRFixedPoint {
    TQRFixed x;
    TQRFixed y;

    constexpr bool operator==(const TQRFixedPoint&) const = default;

    constexpr void Set(TQRFixed px, TQRFixed py)
    {
        x = px;
        y = py;
    }
    constexpr void Assign(const TQRFixedPoint& p) { *this = p; }
    constexpr void Add(const TQRFixedPoint& p)
    {
        x = QRWrapAdd(x, p.x);
        y = QRWrapAdd(y, p.y);
    }
    constexpr void Negated(TQRFixedPoint& out) const { out = {QRWrapNegate(x), QRWrapNegate(y)}; }
    // To length 1.0; axis vectors become exactly +-1.0, the zero vector stays.
    void Normalize();
};

constexpr void QRFixedPointAdd(TQRFixedPoint& out, const TQRFixedPoint& p, const TQRFixedPoint& q)
{
    out = {QRWrapAdd(p.x, q.x), QRWrapAdd(p.y, q.y)};
}
constexpr void QRFixedPointSub(TQRFixedPoint& out, const TQRFixedPoint& p, const TQRFixedPoint& q)
{
    out = {QRWrapSub(p.x, q.x), QRWrapSub(p.y, q.y)};
}

// The z of p x q in 16.16: formed in double and truncated once, so the last unit may
// differ from an exact integer evaluation.
inline TQRFixed QRFixedCross(const TQRFixedPoint& p, const TQRFixedPoint& q)
{
    return QRTruncToInt32((double(q.y) * p.x - double(p.y) * q.x) / 65536.0);
}

// Void only when left > right or top > bottom: zero-width or zero-height rects still count.
struct TQRFixedRect {
    TQRFixed left;
    TQRFixed top;
    TQRFixed right;
    TQRFixed bottom;

    constexpr bool operator==(const TQRFixedRect&) const = default;

    constexpr bool IsVoid() const { return left > right || top > bottom; }
    constexpr void SetBottomRight(const TQRFixedPoint& p)
    {
        right = p.x;
        bottom = p.y;
    }
    constexpr void Union(const TQRFixedRect& r)
    {
        left = left < r.left ? left : r.left;
        top = top < r.top ? top : r.top;
        right = right > r.right ? right : r.right;
        bottom = bottom > r.bottom ? bottom : r.bottom;
    }
    constexpr void Inset(TQRFixed dx, TQRFixed dy)
    {
        if (IsVoid())
            return;
        left = QRWrapAdd(left, dx);
        right = QRWrapSub(right, dx);
        top = QRWrapAdd(top, dy);
        bottom = QRWrapSub(bottom, dy);
    }
    constexpr TQRFixed Width() const { return right < left ? 0 : QRWrapSub(right, left); }
    constexpr TQRFixed Height() const { return bottom < top ? 0 : QRWrapSub(bottom, top); }
    // The integer rect covering this one: floor of left and top, ceiling of right and bottom.
    constexpr void ToRect(TQRRect& out) const
    {
        out = {left >> 16, top >> 16, int32((int64(right) + 0xFFFF) >> 16),
               int32((int64(bottom) + 0xFFFF) >> 16)};
    }
};

// Maps (x, y) to (a x + c y + tx, b x + d y + ty).
struct TQRFixedMatrix {
    TQRFixed a;
    TQRFixed b;
    TQRFixed c;
    TQRFixed d;
    TQRFixed tx;
    TQRFixed ty;

    constexpr bool operator==(const TQRFixedMatrix&) const = default;

    constexpr void Set(TQRFixed pa, TQRFixed pb, TQRFixed pc, TQRFixed pd, TQRFixed ptx, TQRFixed pty)
    {
        *this = {pa, pb, pc, pd, ptx, pty};
    }
    constexpr void Translate(const TQRFixedPoint& p)
    {
        tx = QRWrapAdd(tx, p.x);
        ty = QRWrapAdd(ty, p.y);
    }
    // A pure translation takes no rounding at all; a scale truncates each axis once; the
    // general case forms each sum in double before its one truncation.
    void ApplyTo(const TQRFixedPoint& src, TQRFixedPoint& dst) const
    {
        if (b == 0 && c == 0) {
            if (a == kQRFixedOne && d == kQRFixedOne)
                dst = {QRWrapAdd(src.x, tx), QRWrapAdd(src.y, ty)};
            else
                dst = {QRWrapAdd(QRFixedMultiply(src.x, a), tx), QRWrapAdd(QRFixedMultiply(src.y, d), ty)};
            return;
        }
        const double x = src.x;
        const double y = src.y;
        dst = {QRWrapAdd(QRTruncToInt32((a * x + c * y) / 65536.0), tx),
               QRWrapAdd(QRTruncToInt32((b * x + d * y) / 65536.0), ty)};
    }
    void Apply(TQRFixedPoint& p) const { ApplyTo(p, p); }
    // this = this x m: the result maps p to this(m(p)); m may be this matrix.
    void Concat(const TQRFixedMatrix& m);
    // The bounds of the transformed corners; a void rect is left as it is.
    void TransformRect(TQRFixedRect& r) const;
};
