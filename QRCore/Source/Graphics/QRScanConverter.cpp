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

// Round to nearest, ties to even, for |v| < 2^51: adding 1.5 x 2^52 leaves no fraction bits,
// so the addition itself rounds (and needs no library call).
int64 RoundEven(double v)
{
    constexpr double kShift = 6755399441055744.0;
    return int64((v + kShift) - kShift);
}

// a / b as 16.16, rounded to nearest as QRFixedDivide rounds, without its int32 limit.
int64 WideFixedDivide(int64 a, int64 b) { return RoundEven(double(a) / double(b) * 65536.0); }

// Not yet computed: most edges never need it.
constexpr int64 kUnknownInverse = INT64_MIN;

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
    fRuns.Init(0, 64, 64, false);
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
    // Each array is checked on its own: a growth that failed half way leaves them unequal.
    const uint32 cells = uint32(width) + 1;
    if (cells > fCells.GetCount() && !Try([&] { return fCells.SetCount(cells); }))
        return false;
    if (cells > fCover.GetCount() && !Try([&] { return fCover.SetCount(cells); }))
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

bool TQRScanConverter::Begin(uint8 fillRule, int16 width, int16 height)
{
    // Buckets of a rendering that never ran still hold their chains.
    if (!fStarted && fEdgeCount > 0)
        ResetBuckets();
    fEdgeCount = 0;
    fStarted = false;
    fAllocationFailed = false;
    fFirstRow = 0x7FFFFFFF;
    fRowLimit = -0x7FFFFFFF - 1;
    fFillRule = fillRule;
    fWidth = width < 0 ? 0 : width;
    fHeight = height < 0 ? 0 : height;
    if (!Reserve(fHeight, fWidth)) {
        fAllocationFailed = true;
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
    // Without a grid (Begin failed) there may be no bucket even for row 0.
    if (y1 < 0 || fHeight == 0)
        return false;
    const int32 startRow = y0 >> 15;
    if (startRow >= fHeight)
        return false;
    const int32 endRow = y1 >> 15;
    const int32 bucketRow = y0 < 0 ? 0 : startRow;

    if (uint32(fEdgeCount) == fEdges.GetCount() && !Try([&] { return fEdges.GrowBy(1); })) {
        fAllocationFailed = true;
        return false;
    }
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
    e.xLow = std::min(x0, x1);
    e.xHigh = std::max(x0, x1);
    // An edge within one row never crosses a row's top line: it needs no slope.
    if (startRow == endRow) {
        e.slope = 0;
        e.xAtRowTop = x0;
    } else {
        e.slope = WideFixedDivide(2 * (int64(x1) - x0), 2 * (int64(y1) - y0)) >> 1;
        // The line's x at the top of the bucket row; formed in 128 bits, since a steep
        // start far above the grid times a large slope leaves 64 bits before the division.
        const int64 above = (int64(bucketRow) * kPixel - y0) << 1;
        e.xAtRowTop = x0 + (int64(__int128(above) * (2 * e.slope) / 65536) >> 1);
    }
    e.inverseSlope = kUnknownInverse;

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
    // Neighbouring edges of a contour mostly touch overlapping columns.
    if (fRunCount > 0) {
        TRun& last = fRuns[uint32(fRunCount - 1)];
        if (first <= last.end && end >= last.start) {
            last.start = std::min<int32>(last.start, int32(first));
            last.end = std::max<int32>(last.end, int32(end));
            return;
        }
    }
    if (uint32(fRunCount) == fRuns.GetCount() && !Try([&] { return fRuns.GrowBy(1); })) {
        fRunsLost = true;
        fAllocationFailed = true;
        return;
    }
    fRuns[uint32(fRunCount++)] = {int32(first), int32(end)};
}

void TQRScanConverter::AddCrossing(int64 x, int32 winding)
{
    // Beyond the grid's right side a crossing changes nothing inside it; the winding the row
    // carries there runs on to the last column.
    const int64 column = x >> 15;
    if (column >= fWidth)
        return;
    if (column < 0) {
        fCover[0] += winding * kPixel;
        return;
    }
    fCells[column] += winding * (kPixel - int32(x & (kPixel - 1)));
    if (column + 1 < fWidth)
        fCover[column + 1] += winding * kPixel;
}

// The signed area between the piece (xa, ya) -> (xb, yb) and the row's bottom line, column
// by column; ya and yb are offsets within the row, 0 to 0x8000. sign is +1 for a piece
// travelled from a to b, -1 for one travelled from b to a.
inline void TQRScanConverter::AddPiece(int64 xa, int64 ya, int64 xb, int64 yb, int32 sign, TEdge& e)
{
    if (xa == xb)
        return;
    if (xb < xa) {
        std::swap(xa, xb);
        std::swap(ya, yb);
        sign = -sign;
    }
    const int64 firstColumn = xa >> 15;
    if (firstColumn != (xb - 1) >> 15) {
        AddWidePiece(xa, ya, xb, yb, sign, e);
        return;
    }
    if (firstColumn < 0 || firstColumn >= fWidth)
        return;
    const int64 share = ((xb - xa) * (2 * kPixel - ya - yb) + kPixel) >> 16;
    fCells[uint32(firstColumn)] += sign * int32(share);
}

// A piece across several columns, xa < xb.
void TQRScanConverter::AddWidePiece(int64 xa, int64 ya, int64 xb, int64 yb, int32 sign, TEdge& e)
{
    const int64 limit = int64(fWidth) << 15;
    if (xb <= 0 || xa >= limit)
        return;
    const int64 firstColumn = xa >> 15;
    const int64 lastColumn = (xb - 1) >> 15;

    // Across several columns: y at each column boundary from the inverse slope, kept with 32
    // extra fraction bits and clamped to the piece, so that no rounding accumulates.
    if (e.inverseSlope == kUnknownInverse) {
        constexpr double kLimit = 4611686018427387904.0;  // 2^62
        const double inverse = (double(e.y1) - e.y0) / (double(e.x1) - e.x0) * double(int64(1) << (15 + kInverseFraction));
        e.inverseSlope = int64(std::clamp(inverse, -kLimit, kLimit));
    }
    const int64 inverseSlope = e.inverseSlope;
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
    const bool crosses = (rowCase & 1) == 0;
    const int64 xa = crosses ? Clamp(e.xAtRowTop, e.xLow, e.xHigh) : e.x0;
    const int64 ya = crosses ? 0 : e.y0 - rowTop;
    const bool ends = (rowCase & 2) != 0;
    const int64 xb = ends ? e.x1 : Clamp(e.xAtRowTop + e.slope, e.xLow, e.xHigh);
    const int64 yb = ends ? e.y1 - rowTop : kPixel;
    if (crosses)
        AddCrossing(xa, e.down ? -1 : 1);
    AddPiece(xa, ya, xb, yb, e.down ? 1 : -1, e);

    // The columns touched: the piece's, and a crossing's own column with the next one, whose
    // delta starts its strip (column 0 for a crossing left of the grid).
    if (!crosses && xa == xb)
        return;
    int64 first = std::min(xa, xb) >> 15;
    int64 end = xa == xb ? (xa >> 15) + 1 : ((std::max(xa, xb) - 1) >> 15) + 1;
    if (crosses)
        end = std::max(end, xa < 0 ? 1 : (xa >> 15) + 2);
    first = std::max<int64>(first, 0);
    end = std::min<int64>(end, fWidth);
    if (first < end)
        Touch(first, end);
}

// Hands out the row's coverage: the touched runs in column order, with the crossings' strips
// summed into them, doubled into 16.16 and passed through the fill rule. Between runs the row
// is either empty (the winding is 0: the span ends there) or a constant interior. Each span's
// cells are cleared once the callback has them, so every row starts from clean cells.
template <bool kEvenOdd>
void TQRScanConverter::EmitRow(int32 row, void* context, TQRSpanProc span)
{
    const auto rule = [](int32 area) {
        const int32 v = 2 * area;
        if (kEvenOdd) {
            const int32 folded = v & 0x1FFFF;
            return folded > 0x10000 ? 0x20000 - folded : folded;
        }
        return v < 0 ? -v : v;
    };
    TRun whole = {0, fWidth};
    TRun* runs = fRunsLost ? &whole : fRuns.GetStorage();
    const int32 count = fRunsLost ? 1 : fRunCount;
    for (int32 k = 1; k < count; ++k)
        for (int32 m = k; m > 0 && runs[m - 1].start > runs[m].start; --m)
            std::swap(runs[m - 1], runs[m]);

    int32* cells = fCells.GetStorage();
    int32* deltas = fCover.GetStorage();
    int32 cover = 0;
    int32 first = -1;
    int32 at = 0;
    const auto flush = [&](int32 end) {
        span(context, row, first, end - first, cells + first);
        std::fill(cells + first, cells + end, 0);
    };
    for (int32 k = 0; k < count; ++k) {
        const int32 start = runs[k].start, end = runs[k].end;
        if (first < 0) {
            first = at = start;
        } else if (start > at) {
            if (cover == 0) {
                flush(at);
                first = at = start;
            } else {
                std::fill(cells + at, cells + start, rule(cover));
                at = start;
            }
        }
        for (; at < end; ++at) {
            cover += deltas[at];
            deltas[at] = 0;
            cells[at] = rule(cells[at] + cover);
        }
    }
    if (first < 0)
        return;
    if (cover != 0 && at < fWidth) {
        std::fill(cells + at, cells + fWidth, rule(cover));
        at = fWidth;
    }
    flush(at);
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
        fRunCount = 0;
        fRunsLost = false;
        TBucket& bucket = fBuckets[row];
        const bool flagged = bucket.flag != 0;
        const int32 starting = bucket.firstEdge;
        bucket = {kNoEdge, 0};

        // One pass over the edges starting in this row and the active ones: each adds its
        // terms, and goes on down a row unless it ends here. The list is rebuilt as it goes;
        // its order does not matter.
        const int32 rowTop = row << 15;
        int32 kept = kNoEdge;
        for (int32 list : {starting, active}) {
            for (int32 i = list; i != kNoEdge;) {
                TEdge& e = fEdges[uint32(i)];
                const int32 next = e.next;
                const int32 rowCase = flagged ? (e.startRow == row ? 1 : 0) | (e.endRow == row ? 2 : 0) : 0;
                AccumulateEdge(e, rowCase, rowTop);
                if (!flagged || e.endRow > row) {
                    e.xAtRowTop += e.slope;
                    e.next = kept;
                    kept = i;
                }
                i = next;
            }
        }
        active = kept;

        if (fFillRule == kQRFillEvenOdd)
            EmitRow<true>(row, context, span);
        else
            EmitRow<false>(row, context, span);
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
