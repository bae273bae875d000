#include "QRBezierFlattener.h"

#include "QRBlockOps.h"
#include "QRException.h"

#include <cassert>
#include <cmath>

namespace {

// Halving in 64 bits: the sum of two coordinates near the 16.16 limits leaves 32.
TQRFixedPoint Half(const TQRFixedPoint& a, const TQRFixedPoint& b)
{
    return {int32((int64(a.x) + b.x) >> 1), int32((int64(a.y) + b.y) >> 1)};
}

// Whether m lies tolerance or more from the line through p0 and p1 (never for a degenerate
// chord): |chord x (m - p0)| >= tolerance |chord|, squared. Formed in double, since the
// differences of far-apart coordinates leave int32.
bool FarFromChord(const TQRFixedPoint& p0, const TQRFixedPoint& p1, const TQRFixedPoint& m, TQRFixed tolerance)
{
    const double cx = double(p1.x) - p0.x;
    const double cy = double(p1.y) - p0.y;
    const double length2 = cx * cx + cy * cy;
    if (length2 == 0)
        return false;
    const double cross = cx * (double(m.y) - p0.y) - cy * (double(m.x) - p0.x);
    return cross * cross >= double(tolerance) * double(tolerance) * length2;
}

TQRBezierFlattener* gInstance = nullptr;

} // namespace

TQRBezierFlattener::~TQRBezierFlattener()
{
    QRFreeSized(fPoints);
    QRFreeSized(fStack);
}

bool TQRBezierFlattener::Init(int32 depth) noexcept
{
    if (depth < 2 || depth > 16)
        return false;
    // 2^depth points and 48 bytes more: room for the 2^(depth - 1) x 2 + 1 points emitted.
    auto* points = static_cast<TQRFixedPoint*>(QRAllocSized((int32(1) << depth) * int32(sizeof(TQRFixedPoint)) + 48));
    auto* stack = static_cast<TPiece*>(QRAllocSized(depth * int32(sizeof(TPiece))));
    if (!points || !stack) {
        QRFreeSized(points);
        QRFreeSized(stack);
        return false;
    }
    QRFreeSized(fPoints);
    QRFreeSized(fStack);
    fPoints = points;
    fStack = stack;
    fDepth = depth;
    fCount = 0;
    return true;
}

int32 TQRBezierFlattener::Flatten(const TQRFixedPoint& p0, const TQRFixedPoint& c1, const TQRFixedPoint& c2,
                                  const TQRFixedPoint& p1, TQRFixed tolerance) noexcept
{
    fCount = 0;
    if (!fPoints)
        return 0;
    fPoints[fCount++] = p0;
    if ((c1 == p0 && c2 == p1) || (c1 == p1 && c2 == p0)) {
        fPoints[fCount++] = p1;
        return fCount;
    }
    const int32 deepest = fDepth - 1;
    // Most curves of small shapes are flat after the first halving: emit the two halves'
    // midpoints and ends straight away.
    {
        const TQRFixedPoint l1 = Half(p0, c1), m12 = Half(c1, c2), r2 = Half(c2, p1);
        const TQRFixedPoint l2 = Half(l1, m12), r1 = Half(m12, r2), mid = Half(l2, r1);
        const TQRFixedPoint leftMid = Half(Half(Half(p0, l1), Half(l1, l2)), Half(Half(l1, l2), Half(l2, mid)));
        const TQRFixedPoint rightMid = Half(Half(Half(mid, r1), Half(r1, r2)), Half(Half(r1, r2), Half(r2, p1)));
        if (deepest >= 1 && !FarFromChord(p0, mid, leftMid, tolerance) && !FarFromChord(mid, p1, rightMid, tolerance)) {
            fPoints[fCount++] = leftMid;
            fPoints[fCount++] = mid;
            fPoints[fCount++] = rightMid;
            fPoints[fCount++] = p1;
            return fCount;
        }
    }
    [[maybe_unused]] const int32 room = QRSizedBlockSize(fPoints) / int32(sizeof(TQRFixedPoint));
    int32 pending = 0;
    fStack[pending++] = {{p0, c1, c2, p1}, 0};
    while (pending > 0) {
        const TPiece piece = fStack[--pending];
        const TQRFixedPoint* p = piece.p;
        const TQRFixedPoint l1 = Half(p[0], p[1]);
        const TQRFixedPoint m12 = Half(p[1], p[2]);
        const TQRFixedPoint r2 = Half(p[2], p[3]);
        const TQRFixedPoint l2 = Half(l1, m12);
        const TQRFixedPoint r1 = Half(m12, r2);
        const TQRFixedPoint mid = Half(l2, r1);
        const bool split = piece.level == 0 || (piece.level < deepest && FarFromChord(p[0], p[3], mid, tolerance));
        if (!split) {
            assert(fCount + 2 <= room);
            fPoints[fCount++] = mid;
            fPoints[fCount++] = p[3];
            continue;
        }
        // Right half below the left, so that the left is taken first.
        fStack[pending++] = {{mid, r1, r2, p[3]}, piece.level + 1};
        fStack[pending++] = {{p[0], l1, l2, mid}, piece.level + 1};
    }
    return fCount;
}

TQRBezierFlattener* QRFlattenerInstance() noexcept
{
    if (!gInstance) {
        try {
            auto* flattener = new TQRBezierFlattener;
            if (!flattener->Init(TQRBezierFlattener::kDefaultDepth)) {
                delete flattener;
                return nullptr;
            }
            gInstance = flattener;
        } catch (const TQRException&) {
            return nullptr;
        }
    }
    return gInstance;
}

void QRFreeFlattenerInstance() noexcept
{
    delete gInstance;
    gInstance = nullptr;
}
