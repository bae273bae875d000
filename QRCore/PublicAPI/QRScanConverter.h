// The antialiasing engine: straight edges in 16.16 device coordinates become exact-area
// coverage for a grid of pixels, handed out one pixel row at a time.
#pragma once

#include "QRArray.h"
#include "QRFixed.h"

// (context, row, first column, count, coverage of the first column). A fully covered pixel
// carries 0x10000; under the non-zero rule overlapping contours can carry more, which
// consumers read as fully covered.
using TQRSpanProc = void (*)(void* context, int row, int firstColumn, int count, int32* coverage);

constexpr uint8 kQRFillEvenOdd = 0;
constexpr uint8 kQRFillNonZero = 1;

// Used strictly as Begin, any number of edges, Render.
class TQREdgeSink {
public:
    virtual ~TQREdgeSink();
    // The grid is [0, width) x [0, height).
    virtual bool Begin(uint8 fillRule, int16 width, int16 height);
    virtual bool AddEdgeFloat(float x0, float y0, float x1, float y1);
    // False when the edge lies wholly above or below the grid, or could not be stored.
    virtual bool AddEdge(TQRFixed x0, TQRFixed y0, TQRFixed x1, TQRFixed y1);
    // True when at least two edges were rendered.
    virtual bool Render(void* context, TQRSpanProc span);
};

class TQRScanConverter : public TQREdgeSink {
public:
    TQRScanConverter();
    ~TQRScanConverter() override = default;
    TQRScanConverter(const TQRScanConverter&) = delete;
    TQRScanConverter& operator=(const TQRScanConverter&) = delete;

    bool Begin(uint8 fillRule, int16 width, int16 height) override;
    bool AddEdgeFloat(float x0, float y0, float x1, float y1) override;
    bool AddEdge(TQRFixed x0, TQRFixed y0, TQRFixed x1, TQRFixed y1) override;
    bool Render(void* context, TQRSpanProc span) override;

    int32 EdgeCount() const { return fEdgeCount; }
    // Some array could not grow since the last Begin: what was handed out may lack edges.
    bool AllocationFailed() const { return fAllocationFailed; }

private:
    // Coordinates are halved on entry: signed 17.15, 0x8000 to the pixel.
    struct TEdge {
        int32 next;      // the next edge of the same bucket, later of the active list
        int32 startRow;  // y0 >> 15, unclamped
        int32 endRow;    // y1 >> 15
        int32 down;      // 1 when given toward larger y (or horizontal)
        int32 x0, y0, x1, y1;  // upper end first
        int32 xLow, xHigh;     // the edge's x-range, to which every crossing is clamped
        int64 slope;           // x movement per row
        int64 inverseSlope;    // y movement per pixel of x, with 32 more fraction bits; made on first use
        int64 xAtRowTop;       // where the edge's line crosses the current row's top
    };
    struct TBucket {
        int32 firstEdge;  // 0xFFFFFF for none
        int32 flag;       // some edge starts or ends in this row
    };

    // Columns [start, end) of the current row that some term touched.
    struct TRun {
        int32 start;
        int32 end;
    };

    bool Reserve(int32 height, int32 width) noexcept;
    void ResetBuckets();
    inline void Touch(int64 first, int64 end);
    void AddCrossing(int64 x, int32 winding);
    void AddPiece(int64 xa, int64 ya, int64 xb, int64 yb, int32 sign, TEdge& e);
    void AddWidePiece(int64 xa, int64 ya, int64 xb, int64 yb, int32 sign, TEdge& e);
    void AccumulateEdge(TEdge& e, int32 rowCase, int32 rowTop);
    template <bool kEvenOdd>
    void EmitRow(int32 row, void* context, TQRSpanProc span);

    TQRArray<TEdge> fEdges;
    int32 fEdgeCount = 0;
    TQRArray<TBucket> fBuckets;
    // Per column: the area terms, and the winding deltas that a prefix sum turns into the
    // full strips right of each crossing.
    TQRArray<int32> fCells;
    TQRArray<int32> fCover;
    int16 fWidth = 0;
    int16 fHeight = 0;
    uint8 fFillRule = kQRFillNonZero;
    bool fStarted = false;
    int32 fFirstRow = 0x7FFFFFFF;
    int32 fRowLimit = -0x7FFFFFFF - 1;
    TQRArray<TRun> fRuns;
    int32 fRunCount = 0;
    // When a run could not be stored the row is handed out whole.
    bool fRunsLost = false;
    bool fAllocationFailed = false;
};

// Null when memory is short.
TQRScanConverter* QRNewScanConverter() noexcept;
// The process-wide instance, made on first use; null when it cannot be made.
TQRScanConverter* QRScanConverterInstance() noexcept;
void QRFreeScanConverterInstance() noexcept;
