// Exact-area scan conversion.
//
// Each pixel row is a strip of height 1. By Green's theorem the area of a shape inside one
// column of the strip is the sum, over its boundary, of the integral of (1 - y) dx, with y
// measured down from the strip's top. The boundary inside the strip has two kinds of piece:
//
//  - where an edge crosses the strip's top line, the shape's part of that line: a crossing
//    at x with winding w adds w times the full-height strip from x to the right. These are
//    kept as deltas per column and summed once per row.
//  - the piece of every edge inside the strip, which adds the signed trapezoid between the
//    piece and the strip's bottom line, column by column.
//
// The bottom line contributes nothing (1 - y = 0), and neither do vertical cuts, so clipping
// to the grid's sides is free. The sum is winding-weighted area; the fill rule is applied to
// it per pixel, which makes the result independent of contour orientation and correct for
// overlapping contours. Areas accumulate in 17.15 units (0x8000 to the pixel) and are doubled
// into 16.16 coverage before they are handed out.

#include "QRScanConverter.h"

#include "QRException.h"

#include <algorithm>

namespace {

constexpr int32 kNoEdge = 0xFFFFFF;
constexpr int32 kPixel = 0x8000;
constexpr int32 kInitialEdges = 8;
constexpr int32 kEdgeGrowth = 8;
// Bits below the 17.15 unit kept by the inverse slope.
constexpr int kInverseFraction = 32;

// a / b as 16.16, rounded to nearest as QRFixedDivide rounds, without its int32 limit.
int64 WideFixedDivide(int64 a, int64 b) { return int64(std::nearbyint(double(a) / double(b) * 65536.0)); }

int64 Clamp(int64 v, int64 lo, int64 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Array growth without letting exhaustion out of the scan converter.
template <typename Grow>
bool Try(Grow grow) noexcept
{
    try {
        return grow();
    } catch (const TQRException&) {
        return false;
    }
}

TQRScanConverter* gInstance = nullptr;

} // namespace

TQREdgeSink::~TQREdgeSink() = default;

bool TQREdgeSink::Begin(uint8, int16, int16) { QRAbstractCall(); }
bool TQREdgeSink::AddEdgeFloat(float, float, float, float) { QRAbstractCall(); }
bool TQREdgeSink::AddEdge(TQRFixed, TQRFixed, TQRFixed, TQRFixed) { QRAbstractCall(); }
bool TQREdgeSink::Render(void*, TQRSpanProc) { QRAbstractCall(); }

TQRScanConverter::TQRScanConverter()
{
    fEdges.Init(0, kInitialEdges, kEdgeGrowth, false);
    fBuckets.Init(0, 0, 1, false);
    fCells.Init(0, 0, 1, true);
    fCover.Init(0, 0, 1, true);
}

// The arrays only grow, so that steady-state rendering allocates nothing. New buckets are
// empty and new cells zero; the old ones already are, since rendering leaves them so.
bool TQRScanConverter::Reserve(int32 height, int32 width) noexcept
{
    const uint32 buckets = fBuckets.GetCount();
    if (uint32(height) > buckets) {
        if (!Try([&] { return fBuckets.SetCount(uint32(height)); }))
            return false;
        std::fill(&fBuckets[buckets], &fBuckets[uint32(height)], TBucket{kNoEdge, 0});
    }
    // One cell more than the width, so that a crossing in the last column may write its
    // delta without a test.
    const uint32 cells = uint32(width) + 1;
    if (cells > fCells.GetCount()
        && !Try([&] { return fCells.SetCount(cells) && fCover.SetCount(cells); }))
        return false;
    return true;
}

void TQRScanConverter::ResetBuckets()
{
    for (int32 row = std::max(fFirstRow, 0); row < fRowLimit; ++row)
        fBuckets[row] = {kNoEdge, 0};
    fFirstRow = 0x7FFFFFFF;
    fRowLimit = -0x7FFFFFFF - 1;
}

void TQRScanConverter::ClearDirty()
{
    if (fDirtyStart < fDirtyEnd)
        std::fill(&fCells[uint32(fDirtyStart)], &fCells[uint32(fDirtyEnd)], 0);
    fDirtyStart = fWidth;
    fDirtyEnd = 0;
}

bool TQRScanConverter::Begin(uint8 fillRule, int16 width, int16 height)
{
    ClearDirty();
    // Buckets of a rendering that never ran still hold their chains.
    if (!fStarted && fEdgeCount > 0)
        ResetBuckets();
    fEdgeCount = 0;
    fStarted = false;
    fFirstRow = 0x7FFFFFFF;
    fRowLimit = -0x7FFFFFFF - 1;
    fFillRule = fillRule;
    fWidth = width < 0 ? 0 : width;
    fHeight = height < 0 ? 0 : height;
    fDirtyStart = fWidth;
    fDirtyEnd = 0;
    if (!Reserve(fHeight, fWidth)) {
        fWidth = fHeight = 0;
        return false;
    }
    return true;
}

bool TQRScanConverter::AddEdgeFloat(float x0, float y0, float x1, float y1)
{
    return AddEdge(QRFloatToFixed(x0), QRFloatToFixed(y0), QRFloatToFixed(x1), QRFloatToFixed(y1));
}

bool TQRScanConverter::AddEdge(TQRFixed fx0, TQRFixed fy0, TQRFixed fx1, TQRFixed fy1)
{
    int32 x0 = fx0 >> 1;
    int32 y0 = fy0 >> 1;
    int32 x1 = fx1 >> 1;
    int32 y1 = fy1 >> 1;
    int32 down = 1;
    if (y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        down = 0;
    }
    if (y1 < 0)
        return false;
    const int32 startRow = y0 >> 15;
    if (startRow >= fHeight)
        return false;
    const int32 endRow = y1 >> 15;
    const int32 bucketRow = y0 < 0 ? 0 : startRow;

    if (uint32(fEdgeCount) == fEdges.GetCount() && !Try([&] { return fEdges.GrowBy(1); }))
        return false;
    fFirstRow = std::min(fFirstRow, bucketRow);
    fRowLimit = std::max(fRowLimit, std::min<int32>(fHeight, endRow + 1));

    TEdge& e = fEdges[fEdgeCount];
    e.startRow = startRow;
    e.endRow = endRow;
    e.down = down;
    e.x0 = x0;
    e.y0 = y0;
    e.x1 = x1;
    e.y1 = y1;
    const int64 dx = int64(x1) - x0;
    const int64 dy = int64(y1) - y0;
    if (dy == 0) {
        e.slope = 0;
        e.xAtRowTop = x0;
    } else {
        e.slope = WideFixedDivide(2 * dx, 2 * dy) >> 1;
        // The line's x at the top of the bucket row; formed in 128 bits, since a steep
        // start far above the grid times a large slope leaves 64 bits before the division.
        const int64 above = (int64(bucketRow) * kPixel - y0) << 1;
        e.xAtRowTop = x0 + (int64(__int128(above) * (2 * e.slope) / 65536) >> 1);
    }
    if (dx == 0) {
        e.inverseSlope = 0;
    } else {
        constexpr double kLimit = 4611686018427387904.0;  // 2^62
        const double inverse = double(dy) / double(dx) * double(int64(1) << (15 + kInverseFraction));
        e.inverseSlope = int64(std::clamp(inverse, -kLimit, kLimit));
    }

    TBucket& bucket = fBuckets[bucketRow];
    e.next = bucket.firstEdge;
    bucket.firstEdge = fEdgeCount;
    bucket.flag = 1;
    if (endRow < fHeight)
        fBuckets[endRow].flag = 1;
    ++fEdgeCount;
    return true;
}

void TQRScanConverter::Touch(int64 first, int64 end)
{
    fDirtyStart = std::min<int32>(fDirtyStart, int32(first));
    fDirtyEnd = std::max<int32>(fDirtyEnd, int32(end));
}

void TQRScanConverter::AddCrossing(int64 x, int32 winding)
{
    const int64 column = x >> 15;
    if (column >= fWidth) {
        // Whatever winding the row carries runs on to the grid's right side.
        fDirtyEnd = fWidth;
        return;
    }
    if (column < 0) {
        fCover[0] += winding * kPixel;
        Touch(0, 1);
        return;
    }
    fCells[column] += winding * (kPixel - int32(x & (kPixel - 1)));
    fCover[column + 1] += winding * kPixel;
    Touch(column, std::min<int64>(column + 2, fWidth));
}

// The signed area between the piece (xa, ya) -> (xb, yb) and the row's bottom line, column
// by column; ya and yb are offsets within the row, 0 to 0x8000. sign is +1 for a piece
// travelled from a to b, -1 for one travelled from b to a.
void TQRScanConverter::AddPiece(int64 xa, int64 ya, int64 xb, int64 yb, int32 sign, int64 inverseSlope)
{
    if (xa == xb)
        return;
    if (xb < xa) {
        std::swap(xa, xb);
        std::swap(ya, yb);
        sign = -sign;
    }
    const int64 limit = int64(fWidth) << 15;
    if (xb <= 0 || xa >= limit)
        return;
    const int64 firstColumn = xa >> 15;
    const int64 lastColumn = (xb - 1) >> 15;
    if (firstColumn == lastColumn) {
        const int64 share = ((xb - xa) * (2 * kPixel - ya - yb) + kPixel) >> 16;
        fCells[firstColumn] += sign * int32(share);
        Touch(firstColumn, firstColumn + 1);
        return;
    }

    // Across several columns: y at each column boundary from the inverse slope, kept with 32
    // extra fraction bits and clamped to the piece, so that no rounding accumulates.
    const int64 yLow = std::min(ya, yb) << kInverseFraction;
    const int64 yHigh = std::max(ya, yb) << kInverseFraction;
    const int64 yStart = ya << kInverseFraction;
    const auto yAt = [&](int64 x) {
        return Clamp(yStart + int64((__int128(x - xa) * inverseSlope) >> 15), yLow, yHigh);
    };
    int64 column = std::max<int64>(firstColumn, 0);
    const int64 endColumn = std::min<int64>(lastColumn, fWidth - 1);
    int64 x = column == firstColumn ? xa : column << 15;
    int64 y = column == firstColumn ? yStart : yAt(x);
    Touch(column, endColumn + 1);
    for (; column <= endColumn; ++column) {
        int64 xNext;
        int64 yNext;
        if (column == lastColumn) {
            xNext = xb;
            yNext = yb << kInverseFraction;
        } else {
            xNext = (column + 1) << 15;
            yNext = yAt(xNext);
        }
        // (width in the column) x (1 - mean y), with y kept to 8 fraction bits here.
        const int64 ySum = (y + yNext) >> (kInverseFraction - 8);
        const int64 share = ((xNext - x) * ((int64(2 * kPixel) << 8) - ySum) + (int64(1) << 23)) >> 24;
        fCells[column] += sign * int32(share);
        x = xNext;
        y = yNext;
    }
}

// rowCase: bit 0 the edge starts inside this row, bit 1 it ends inside it.
void TQRScanConverter::AccumulateEdge(TEdge& e, int32 rowCase, int32 rowTop)
{
    const int64 xLow = std::min(e.x0, e.x1);
    const int64 xHigh = std::max(e.x0, e.x1);
    int64 xa;
    int64 ya;
    if (rowCase & 1) {
        xa = e.x0;
        ya = e.y0 - rowTop;
    } else {
        xa = Clamp(e.xAtRowTop, xLow, xHigh);
        ya = 0;
        AddCrossing(xa, e.down ? -1 : 1);
    }
    int64 xb;
    int64 yb;
    if (rowCase & 2) {
        xb = e.x1;
        yb = e.y1 - rowTop;
    } else {
        xb = Clamp(e.xAtRowTop + e.slope, xLow, xHigh);
        yb = kPixel;
    }
    AddPiece(xa, ya, xb, yb, e.down ? 1 : -1, e.inverseSlope);
}

// Sums the crossings' strips into the cells, doubles the areas into 16.16 and applies the
// fill rule to the winding-weighted result.
void TQRScanConverter::ResolveRow()
{
    int32 cover = 0;
    int32* cells = fCells.GetStorage();
    int32* deltas = fCover.GetStorage();
    if (fFillRule == kQRFillNonZero) {
        for (int32 i = fDirtyStart; i < fDirtyEnd; ++i) {
            cover += deltas[i];
            deltas[i] = 0;
            const int32 v = 2 * (cells[i] + cover);
            cells[i] = v < 0 ? -v : v;
        }
    } else {
        for (int32 i = fDirtyStart; i < fDirtyEnd; ++i) {
            cover += deltas[i];
            deltas[i] = 0;
            const int32 v = (2 * (cells[i] + cover)) & 0x1FFFF;
            cells[i] = v > 0x10000 ? 0x20000 - v : v;
        }
    }
    deltas[fDirtyEnd] = 0;
}

bool TQRScanConverter::Render(void* context, TQRSpanProc span)
{
    if (fEdgeCount < 2) {
        ResetBuckets();
        return false;
    }
    fStarted = true;
    int32 active = kNoEdge;
    for (int32 row = fFirstRow; row < fRowLimit; ++row) {
        ClearDirty();
        TBucket& bucket = fBuckets[row];
        const bool flagged = bucket.flag != 0;
        if (bucket.firstEdge != kNoEdge) {
            int32 tail = bucket.firstEdge;
            while (fEdges[tail].next != kNoEdge)
                tail = fEdges[tail].next;
            fEdges[tail].next = active;
            active = bucket.firstEdge;
        }
        bucket = {kNoEdge, 0};

        const int32 rowTop = row << 15;
        for (int32 i = active; i != kNoEdge; i = fEdges[i].next) {
            TEdge& e = fEdges[i];
            const int32 rowCase = flagged ? (e.startRow == row ? 1 : 0) | (e.endRow == row ? 2 : 0) : 0;
            AccumulateEdge(e, rowCase, rowTop);
        }

        // Ended edges leave only in rows where some edge ends; the others move down a row.
        int32* link = &active;
        while (*link != kNoEdge) {
            TEdge& e = fEdges[*link];
            if (flagged && e.endRow <= row) {
                *link = e.next;
                continue;
            }
            e.xAtRowTop += e.slope;
            link = &e.next;
        }

        if (fDirtyStart < fDirtyEnd) {
            ResolveRow();
            span(context, row, fDirtyStart, fDirtyEnd - fDirtyStart, fCells.GetStorage() + fDirtyStart);
        }
    }
    fFirstRow = 0x7FFFFFFF;
    fRowLimit = -0x7FFFFFFF - 1;
    return true;
}

TQRScanConverter* QRNewScanConverter() noexcept
{
    try {
        return new TQRScanConverter;
    } catch (const TQRException&) {
        return nullptr;
    }
}

TQRScanConverter* QRScanConverterInstance() noexcept
{
    if (!gInstance)
        gInstance = QRNewScanConverter();
    return gInstance;
}

void QRFreeScanConverterInstance() noexcept
{
    delete gInstance;
    gInstance = nullptr;
}
