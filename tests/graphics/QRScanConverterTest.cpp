#include "QRException.h"
#include "QRScanConverter.h"
#include "RasterOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>

using namespace raster_oracle;

namespace {

// What Render hands out, as a full grid, with the spans kept for the range checks.
struct TCapture {
    int width = 0;
    int height = 0;
    std::vector<int32> cells;
    struct TSpan {
        int row, x, count;
    };
    std::vector<TSpan> spans;

    TCapture(int w, int h) : width(w), height(h), cells(size_t(w) * h, 0) {}
    int32 At(int col, int row) const { return cells[size_t(row) * width + col]; }

    static void Collect(void* context, int row, int x, int count, int32* coverage)
    {
        auto* capture = static_cast<TCapture*>(context);
        capture->spans.push_back({row, x, count});
        for (int i = 0; i < count; ++i)
            capture->cells[size_t(row) * capture->width + x + i] = coverage[i];
    }
};

void AddShape(TQREdgeSink& sink, const Shape& shape, double dx = 0, double dy = 0)
{
    for (const Contour& c : shape)
        for (size_t i = 0; i < c.size(); ++i) {
            const Pt& a = c[i];
            const Pt& b = c[(i + 1) % c.size()];
            sink.AddEdge(ToFixed(a.x + dx), ToFixed(a.y + dy), ToFixed(b.x + dx), ToFixed(b.y + dy));
        }
}

TCapture Render(const Shape& shape, int width, int height, uint8 rule, TQRScanConverter& sc, double dx = 0,
                double dy = 0)
{
    TCapture capture(width, height);
    EXPECT_TRUE(sc.Begin(rule, int16(width), int16(height)));
    AddShape(sc, shape, dx, dy);
    sc.Render(&capture, TCapture::Collect);
    return capture;
}

// The bound of the oracle comparison, in 16.16 units: each edge that passes near the pixel
// may move it by the slope rounding of every row it has walked, plus the share rounding.
double PixelBound(const Shape& shape, int col, int row)
{
    double bound = 0;
    for (const Contour& c : shape)
        for (size_t i = 0; i < c.size(); ++i) {
            Pt a = c[i], b = c[(i + 1) % c.size()];
            if (a.y > b.y)
                std::swap(a, b);
            if (b.y < row || a.y >= row + 1)
                continue;
            const auto xAt = [&](double y) { return a.y == b.y ? a.x : a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y); };
            const double xa = xAt(std::max<double>(a.y, row)), xb = xAt(std::min<double>(b.y, row + 1));
            if (std::max(xa, xb) < col - 1 || std::min(xa, xb) > col + 2)
                continue;
            // An edge from above the grid starts at row 0 with its slope times the rows above.
            const double rowsWalked = row - std::floor(a.y);
            bound += 2 * (1 + rowsWalked) + 2;
        }
    return bound;
}

// Every pixel within its bound of the exact area, and the whole within the sum of the bounds.
void ExpectMatchesOracle(const Shape& shape, int width, int height, uint8 rule)
{
    TQRScanConverter sc;
    const TCapture got = Render(shape, width, height, rule, sc);
    const std::vector<double> exact = ExactCoverage(shape, width, height);
    double total = 0, exactTotal = 0, totalBound = 0;
    int failures = 0;
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            // Both rules fold a winding of -1 to full coverage.
            const double want = std::fabs(exact[size_t(row) * width + col]) * 65536;
            const double bound = PixelBound(shape, col, row);
            const int32 cell = got.At(col, row);
            total += cell;
            exactTotal += want;
            totalBound += bound;
            if (std::fabs(cell - want) > bound + 1e-6 && ++failures <= 5)
                ADD_FAILURE() << "pixel (" << col << ", " << row << "): cell " << cell << ", exact " << want
                              << ", bound " << bound;
        }
    EXPECT_LE(std::fabs(total - exactTotal), totalBound);
}

Shape RandomShape(std::mt19937& rng, int kind, int size)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const double c = size / 2.0;
    switch (kind % 6) {
    case 0:  // convex-ish or concave star
        return {Star(rng, c, c, size * 0.05, size * 0.45, 3 + int(unit(rng) * 30))};
    case 1: {  // with a hole, strictly nested and counter-clockwise
        return {Star(rng, c, c, size * 0.3, size * 0.45, 5 + int(unit(rng) * 20)),
                Star(rng, c + unit(rng), c - unit(rng), size * 0.05, size * 0.25, 3 + int(unit(rng) * 12), false)};
    }
    case 2: {  // a rectangle at fractional offsets
        const double x0 = Snap(unit(rng) * size / 2), y0 = Snap(unit(rng) * size / 2);
        const double x1 = Snap(x0 + 0.1 + unit(rng) * size / 2), y1 = Snap(y0 + 0.1 + unit(rng) * size / 2);
        return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
    }
    case 3: {  // a thin sliver, near horizontal or near vertical
        const double x0 = Snap(unit(rng) * size), y0 = Snap(unit(rng) * size);
        const double len = size * 0.8 * unit(rng);
        if (unit(rng) < 0.5)
            return {{{x0, y0}, {Snap(x0 + len), Snap(y0 + 1.0 / 64)}, {Snap(x0 + len), Snap(y0 + 3.0 / 64)}}};
        return {{{x0, y0}, {Snap(x0 - 2.0 / 64), Snap(y0 + len)}, {Snap(x0 - 1.0 / 64), Snap(y0 + len)}}};
    }
    case 4:  // leaving the grid on every side
        return {Star(rng, c + (unit(rng) - 0.5) * size, c + (unit(rng) - 0.5) * size, size * 0.2, size * 0.9, 12)};
    default: {  // two disjoint shapes side by side
        return {Star(rng, size * 0.25, c, 1, size * 0.2, 8), Star(rng, size * 0.75, c, 1, size * 0.2, 8)};
    }
    }
}

} // namespace

TEST(ScanConverter, RectangleCoverage)
{
    TQRScanConverter sc;
    const TCapture got = Render({{{1.5, 0.5}, {3.5, 0.5}, {3.5, 2.5}, {1.5, 2.5}}}, 5, 3, kQRFillNonZero, sc);
    const int32 expected[3][5] = {
        {0, 0x4000, 0x8000, 0x4000, 0}, {0, 0x8000, 0x10000, 0x8000, 0}, {0, 0x4000, 0x8000, 0x4000, 0}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(got.At(col, row), expected[row][col]) << col << ", " << row;
}

TEST(ScanConverter, MatchesExactAreaOnRandomShapes)
{
    std::mt19937 rng(20261221);
    for (int i = 0; i < 120; ++i) {
        SCOPED_TRACE(i);
        const Shape shape = RandomShape(rng, i, 48);
        ExpectMatchesOracle(shape, 48, 48, kQRFillNonZero);
        ExpectMatchesOracle(shape, 48, 48, kQRFillEvenOdd);
    }
}

TEST(ScanConverter, EitherOrientationGivesTheSameCoverage)
{
    std::mt19937 rng(7);
    TQRScanConverter sc;
    for (int i = 0; i < 20; ++i) {
        Shape shape = {Star(rng, 20, 20, 3, 18, 20)};
        const TCapture clockwise = Render(shape, 40, 40, kQRFillNonZero, sc);
        std::reverse(shape[0].begin(), shape[0].end());
        const TCapture counter = Render(shape, 40, 40, kQRFillNonZero, sc);
        EXPECT_EQ(clockwise.cells, counter.cells);
    }
}

TEST(ScanConverter, WholePixelShiftsGiveShiftedCells)
{
    std::mt19937 rng(11);
    TQRScanConverter sc;
    for (int i = 0; i < 30; ++i) {
        const Shape shape = {Star(rng, 12, 12, 2, 10, 16)};
        const TCapture base = Render(shape, 40, 40, kQRFillNonZero, sc);
        const int dx = 1 + i % 13, dy = 1 + i % 11;
        const TCapture moved = Render(shape, 40, 40, kQRFillNonZero, sc, dx, dy);
        for (int row = 0; row + dy < 40; ++row)
            for (int col = 0; col + dx < 40; ++col)
                ASSERT_EQ(base.At(col, row), moved.At(col + dx, row + dy)) << i;
    }
}

TEST(ScanConverter, MirrorImagesAgreeWithinTheOracleBound)
{
    std::mt19937 rng(13);
    TQRScanConverter sc;
    for (int i = 0; i < 30; ++i) {
        const Shape shape = {Star(rng, 20, 20, 2, 18, 24)};
        Shape mirrored = shape;
        for (Pt& p : mirrored[0])
            p.x = 40 - p.x;
        const TCapture a = Render(shape, 40, 40, kQRFillNonZero, sc);
        const TCapture b = Render(mirrored, 40, 40, kQRFillNonZero, sc);
        for (int row = 0; row < 40; ++row)
            for (int col = 0; col < 40; ++col)
                ASSERT_LE(std::abs(a.At(col, row) - b.At(39 - col, row)),
                          PixelBound(shape, col, row) + PixelBound(mirrored, 39 - col, row));
    }
}

TEST(ScanConverter, NestedSquares)
{
    // Outer 1..9, inner 3.5..6.5 (partial top and bottom rows); both rules and orientations.
    const Contour outer = {{1, 1}, {9, 1}, {9, 9}, {1, 9}};
    Contour inner = {{3.5, 3.5}, {6.5, 3.5}, {6.5, 6.5}, {3.5, 6.5}};
    Contour innerReversed(inner.rbegin(), inner.rend());
    TQRScanConverter sc;
    for (const uint8 rule : {kQRFillNonZero, kQRFillEvenOdd}) {
        // A counter-clockwise hole is empty under either rule, its partial rows included.
        const TCapture hole = Render({outer, innerReversed}, 10, 10, rule, sc);
        EXPECT_EQ(hole.At(4, 4), 0);
        EXPECT_EQ(hole.At(4, 3), 0x8000);
        EXPECT_EQ(hole.At(4, 6), 0x8000);
        EXPECT_EQ(hole.At(3, 3), 0x10000 - 0x4000);
        EXPECT_EQ(hole.At(2, 5), 0x10000);
    }
    // A hole of the same orientation: non-zero fills it, its partial rows carrying more than
    // a full pixel; even-odd leaves its fully covered rows empty.
    const TCapture nonZero = Render({outer, inner}, 10, 10, kQRFillNonZero, sc);
    EXPECT_EQ(nonZero.At(4, 4), 0x20000);
    EXPECT_EQ(nonZero.At(4, 3), 0x18000);
    EXPECT_EQ(nonZero.At(4, 6), 0x18000);
    const TCapture evenOdd = Render({outer, inner}, 10, 10, kQRFillEvenOdd, sc);
    EXPECT_EQ(evenOdd.At(4, 4), 0);
    EXPECT_EQ(evenOdd.At(5, 5), 0);
    EXPECT_EQ(evenOdd.At(4, 3), 0x8000);
    EXPECT_EQ(evenOdd.At(4, 6), 0x8000);
}

TEST(ScanConverter, FewerThanTwoEdgesRenderNothing)
{
    TQRScanConverter sc;
    TCapture capture(8, 8);
    ASSERT_TRUE(sc.Begin(kQRFillNonZero, 8, 8));
    EXPECT_FALSE(sc.Render(&capture, TCapture::Collect));
    ASSERT_TRUE(sc.Begin(kQRFillNonZero, 8, 8));
    EXPECT_TRUE(sc.AddEdge(ToFixed(1), ToFixed(1), ToFixed(5), ToFixed(6)));
    EXPECT_FALSE(sc.Render(&capture, TCapture::Collect));
    EXPECT_TRUE(capture.spans.empty());
    // The dropped edge's bucket does not leak into the next rendering.
    const TCapture square = Render({{{2, 2}, {4, 2}, {4, 4}, {2, 4}}}, 8, 8, kQRFillNonZero, sc);
    EXPECT_EQ(square.At(2, 2), 0x10000);
    EXPECT_EQ(square.At(1, 1), 0);
}

TEST(ScanConverter, DropsEdgesOutsideTheRows)
{
    TQRScanConverter sc;
    ASSERT_TRUE(sc.Begin(kQRFillNonZero, 8, 8));
    EXPECT_FALSE(sc.AddEdge(ToFixed(1), ToFixed(-3), ToFixed(5), ToFixed(-0.01)));
    EXPECT_FALSE(sc.AddEdge(ToFixed(1), ToFixed(8), ToFixed(5), ToFixed(12)));
    EXPECT_TRUE(sc.AddEdge(ToFixed(1), ToFixed(7.99), ToFixed(5), ToFixed(12)));
    EXPECT_TRUE(sc.AddEdge(ToFixed(1), ToFixed(-3), ToFixed(5), ToFixed(0)));
    EXPECT_EQ(sc.EdgeCount(), 2);
}

TEST(ScanConverter, EdgesLeftOfTheGridFillFromColumnZero)
{
    TQRScanConverter sc;
    const TCapture got = Render({{{-5, 1}, {3.25, 1}, {3.25, 3}, {-5, 3}}}, 6, 4, kQRFillNonZero, sc);
    for (int row = 1; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(got.At(col, row), 0x10000);
        EXPECT_EQ(got.At(3, row), 0x4000);
        EXPECT_EQ(got.At(4, row), 0);
    }
    // Beyond the right side the winding runs on to the last column.
    const TCapture wide = Render({{{2.5, 1}, {50, 1}, {50, 2}, {2.5, 2}}}, 6, 4, kQRFillNonZero, sc);
    EXPECT_EQ(wide.At(2, 1), 0x8000);
    EXPECT_EQ(wide.At(5, 1), 0x10000);
}

TEST(ScanConverter, ReportsOnlyTouchedColumns)
{
    std::mt19937 rng(17);
    TQRScanConverter sc;
    for (int i = 0; i < 40; ++i) {
        const Shape shape = {Star(rng, 30, 15, 2, 12, 10)};
        const TCapture got = Render(shape, 60, 30, kQRFillNonZero, sc);
        for (const TCapture::TSpan& span : got.spans) {
            // The span lies within the shape's columns in that row (widened by the slope
            // rounding of a crossing), one cell more at the right for a crossing's delta.
            double lo = 1e9, hi = -1e9;
            const Contour band = ClipToBox(shape[0], -1e9, span.row, 1e9, span.row + 1);
            for (const Pt& p : band) {
                lo = std::min(lo, p.x);
                hi = std::max(hi, p.x);
            }
            EXPECT_GE(span.x, int(std::floor(lo - 0.01)));
            EXPECT_LE(span.x + span.count, int(std::floor(hi + 0.01)) + 2);
        }
        // Every covered cell was reported.
        for (int row = 0; row < 30; ++row)
            for (int col = 0; col < 60; ++col) {
                if (got.At(col, row) != 0) {
                    EXPECT_TRUE(std::any_of(got.spans.begin(), got.spans.end(), [&](const TCapture::TSpan& s) {
                        return s.row == row && col >= s.x && col < s.x + s.count;
                    }));
                }
            }
    }
}

TEST(ScanConverter, NextBeginClearsTheLastRow)
{
    TQRScanConverter sc;
    Render({{{0.5, 0.5}, {7.5, 0.5}, {7.5, 3.5}, {0.5, 3.5}}}, 8, 4, kQRFillNonZero, sc);
    const TCapture after = Render({{{5, 3}, {6, 3}, {6, 4}, {5, 4}}}, 8, 4, kQRFillNonZero, sc);
    TQRScanConverter fresh;
    const TCapture alone = Render({{{5, 3}, {6, 3}, {6, 4}, {5, 4}}}, 8, 4, kQRFillNonZero, fresh);
    EXPECT_EQ(after.cells, alone.cells);
    ASSERT_EQ(after.spans.size(), alone.spans.size());
}

TEST(ScanConverter, ExtremeEdgesStayBounded)
{
    // Near-horizontal edges moving tens of thousands of pixels per row, coordinates near the
    // 16.16 limits, zero-length edges, and a grid 32767 pixels wide.
    struct TCase {
        const char* name;
        Shape shape;
        int width, height;
    };
    const TCase cases[] = {
        {"long thin", {{{-40000, 10.25}, {40000, 10.75}, {40000, 11}, {-40000, 10.5}}}, 64, 32},
        {"steep across a row", {{{-30000, 4.999}, {30000, 5.001}, {30000, 9}, {-30000, 9}}}, 64, 16},
        {"near the limits", {{{-32767, -32767}, {32767, -32767}, {32767, 32767}, {-32767, 32767}}}, 16, 16},
        {"zero length", {{{2, 2}, {2, 2}, {6, 2}, {6, 6}, {6, 6}, {2, 6}}}, 8, 8},
        {"wide grid", {{{0.5, 0.5}, {32766.5, 0.5}, {32766.5, 1.5}, {0.5, 1.5}}}, 32767, 2},
    };
    TQRScanConverter sc;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TCapture got = Render(c.shape, c.width, c.height, kQRFillNonZero, sc);
        const std::vector<double> exact = ExactCoverage(c.shape, c.width, c.height);
        double total = 0, exactTotal = 0;
        for (size_t i = 0; i < got.cells.size(); ++i) {
            EXPECT_GE(got.cells[i], 0);
            EXPECT_LE(got.cells[i], 0x10000 + 2);
            total += got.cells[i];
            exactTotal += std::fabs(exact[i]) * 65536;
        }
        EXPECT_NEAR(total, exactTotal, 0.002 * exactTotal + 64);
    }
}

TEST(ScanConverter, RowBottomCrossingsStayWithinTheEdgesColumns)
{
    // Long edges from far above the grid to a column boundary, closed by a vertical edge
    // there: the slope's rounding over tens of thousands of rows moves the computed row-bottom
    // crossings past the edge's end, and nothing may land in the columns right of it.
    struct TCase {
        TQRFixed x0, y0, x1, y1;
    };
    const TCase cases[] = {
        {879972, -1748107264, 19 << 16, 336124},
        {1433979, -818610176, 23 << 16, 246665},
        {365402, -1795883008, 13 << 16, 217401},
    };
    TQRScanConverter sc;
    for (const TCase& c : cases) {
        constexpr int kWidth = 32, kHeight = 8;
        TCapture got(kWidth, kHeight);
        ASSERT_TRUE(sc.Begin(kQRFillNonZero, kWidth, kHeight));
        sc.AddEdge(c.x0, c.y0, c.x1, c.y1);
        sc.AddEdge(c.x1, c.y1, c.x1, c.y0);
        sc.Render(&got, TCapture::Collect);
        for (int row = 0; row < kHeight; ++row)
            for (int col = c.x1 >> 16; col < kWidth; ++col)
                EXPECT_EQ(got.At(col, row), 0) << "end " << (c.x1 >> 16) << " at (" << col << ", " << row << ")";
    }
}

TEST(ScanConverter, AbstractSinkFails)
{
    TQREdgeSink sink;
    try {
        sink.Begin(kQRFillNonZero, 1, 1);
        FAIL();
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrAbstractCall);
    }
}
