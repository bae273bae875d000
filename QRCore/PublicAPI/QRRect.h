// Integer points and rectangles: the shared currency of layout, hit testing, invalidation,
// clipping and blitting.
//
// Coordinates are int32 and the operations have no overflow checks. Sums that leave the
// int32 range wrap as two's complement (done in uint32, so the behaviour is defined); centres
// are formed in 64 bits and are therefore exact.
#pragma once

#include "QRTypes.h"

// Two's-complement int32 arithmetic without undefined behaviour.
constexpr int32 QRWrapAdd(int32 a, int32 b) { return int32(uint32(a) + uint32(b)); }
constexpr int32 QRWrapSub(int32 a, int32 b) { return int32(uint32(a) - uint32(b)); }
constexpr int32 QRWrapNegate(int32 a) { return int32(0u - uint32(a)); }

struct TQRPoint {
    int32 x;
    int32 y;

    constexpr void Assign(const TQRPoint& p) { *this = p; }
    // Moves the point back by p, wrapping as rectangles do.
    constexpr void OffsetByNegative(const TQRPoint& p) { x = QRWrapSub(x, p.x); y = QRWrapSub(y, p.y); }
    constexpr bool operator==(const TQRPoint&) const = default;
};

// Right and bottom are exclusive: a part at (x, y) of size (w, h) covers {x, y, x + w, y + h}.
struct TQRRect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;

    constexpr bool operator==(const TQRRect&) const = default;

    constexpr void Set(int32 l, int32 t, int32 r, int32 b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    constexpr void Assign(const TQRRect& r) { *this = r; }
    constexpr void SetFromPoints(const TQRPoint& topLeft, const TQRPoint& bottomRight)
    {
        Set(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    // Arguments in top, left, bottom, right order, as the glyph code keeps them.
    constexpr void SetTLBR(int32 t, int32 l, int32 b, int32 r) { Set(l, t, r, b); }
    constexpr void Clear() { Set(0, 0, 0, 0); }
    // Right and bottom one above the minimum, unlike kQRInvertedRect; callers test for
    // "not yet computed" as right < left or bottom < top, never against either value.
    constexpr void SetInverted() { Set(0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF); }

    constexpr bool IsEmpty() const { return top >= bottom || left >= right; }
    constexpr bool Equals(const TQRRect& r) const { return *this == r; }
    constexpr int32 Width() const { return QRWrapSub(right, left); }
    constexpr int32 Height() const { return QRWrapSub(bottom, top); }
    constexpr bool IsSameSize(const TQRRect& r) const
    {
        return Width() == r.Width() && Height() == r.Height();
    }
    // No emptiness test: an inverted rect has a positive area.
    constexpr int32 Area() const { return int32(uint32(Height()) * uint32(Width())); }

    constexpr void Offset(int32 dx, int32 dy)
    {
        Set(QRWrapAdd(left, dx), QRWrapAdd(top, dy), QRWrapAdd(right, dx), QRWrapAdd(bottom, dy));
    }
    constexpr void OffsetBy(const TQRPoint& p) { Offset(p.x, p.y); }
    constexpr void OffsetByNegative(const TQRPoint& p) { Offset(QRWrapNegate(p.x), QRWrapNegate(p.y)); }
    // A zero-size rect still moves; only an inverted one stays.
    constexpr void OffsetIfNotEmpty(const TQRPoint& p)
    {
        if (right >= left && bottom >= top)
            OffsetBy(p);
    }
    // Positive values shrink the rect, negative ones grow it.
    constexpr void Inset(int32 dx, int32 dy)
    {
        Set(QRWrapAdd(left, dx), QRWrapAdd(top, dy), QRWrapSub(right, dx), QRWrapSub(bottom, dy));
    }

    constexpr void ClipTo(const TQRRect& r)
    {
        left = left > r.left ? left : r.left;
        top = top > r.top ? top : r.top;
        right = right < r.right ? right : r.right;
        bottom = bottom < r.bottom ? bottom : r.bottom;
    }
    // An empty result becomes the zero rect when clearIfEmpty is true, the inverted value
    // otherwise; answers whether the result is not empty.
    constexpr bool Intersect(const TQRRect& r, bool clearIfEmpty = true)
    {
        if (!IsEmpty()) {
            ClipTo(r);
            if (!IsEmpty())
                return true;
        }
        if (clearIfEmpty)
            Clear();
        else
            SetInverted();
        return false;
    }
    // The bounds of both, with no emptiness test on either side: start from kQRInvertedRect
    // to accumulate.
    constexpr void Union(const TQRRect& r)
    {
        left = left < r.left ? left : r.left;
        top = top < r.top ? top : r.top;
        right = right > r.right ? right : r.right;
        bottom = bottom > r.bottom ? bottom : r.bottom;
    }
    // The union for callers that start from the zero rect: an empty rect on either side
    // counts as none.
    constexpr void UnionNonEmpty(const TQRRect& r)
    {
        if (r.IsEmpty())
            return;
        if (IsEmpty())
            *this = r;
        else
            Union(r);
    }
    // The point itself becomes the edge, not x + 1.
    constexpr void IncludePoint(const TQRPoint& p)
    {
        left = left < p.x ? left : p.x;
        right = right > p.x ? right : p.x;
        top = top < p.y ? top : p.y;
        bottom = bottom > p.y ? bottom : p.y;
    }

    constexpr bool Contains(const TQRPoint& p) const
    {
        return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
    }
    // An empty r that starts inside counts as contained; one starting on the right or
    // bottom edge does not.
    constexpr bool ContainsRect(const TQRRect& r) const
    {
        if (IsEmpty() || r.left > r.right || r.top > r.bottom)
            return false;
        return r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom
               && r.left < right && r.top < bottom;
    }
    constexpr bool Overlaps(const TQRRect& r) const
    {
        return left < r.right && r.left < right && top < r.bottom && r.top < bottom;
    }
    constexpr uint8 Intersects(const TQRRect& r) const { return Overlaps(r) ? 1 : 0; }
    constexpr bool IsDisjoint(const TQRRect& r) const { return !Overlaps(r); }

    // The nearest point inside; the left and top edges win over right and bottom.
    constexpr void ClampPoint(const TQRPoint& p, TQRPoint& out) const
    {
        out.x = p.x > left ? p.x : left;
        out.y = p.y > top ? p.y : top;
        if (out.x >= right)
            out.x = QRWrapSub(right, 1);
        if (out.y >= bottom)
            out.y = QRWrapSub(bottom, 1);
    }

    // Rounds toward minus infinity; the edge centres below round toward zero.
    constexpr TQRPoint GetCenter() const { return {Floor2(left, right), Floor2(top, bottom)}; }
    constexpr TQRPoint LeftCenter() const { return {left, Trunc2(top, bottom)}; }
    constexpr TQRPoint RightCenter() const { return {right, Trunc2(top, bottom)}; }
    constexpr TQRPoint BottomCenter() const { return {Trunc2(left, right), bottom}; }

    // Keeps the size and centres in r; vertically the bottom edge is placed first.
    void CenterIn(const TQRRect& r);
    // The largest rect of size's aspect ratio (size.x wide, size.y high) inside r, centred.
    void FitCentered(const TQRPoint& size, const TQRRect& r);
    // Every coordinate becomes floor(coordinate * s + 0.5).
    void Scale(float s);

private:
    static constexpr int32 Floor2(int32 a, int32 b) { return int32((int64(a) + b) >> 1); }
    static constexpr int32 Trunc2(int32 a, int32 b) { return int32((int64(a) + b) / 2); }
};

inline constexpr TQRPoint kQRZeroPoint = {0, 0};
inline constexpr TQRRect kQRZeroRect = {0, 0, 0, 0};
// The start of a bounds accumulation: any union or included point replaces it.
inline constexpr TQRRect kQRInvertedRect = {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF - 1, -0x7FFFFFFF - 1};
inline constexpr TQRRect kQRHugeRect = {-0x7FFFFFFF - 1, -0x7FFFFFFF - 1, 0x7FFFFFFF, 0x7FFFFFFF};
