// The rasteriser against FreeType's grey rasteriser and stroker on the same outlines.
#include "QRPathDrawing.h"
#include "RasterOracle.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

using namespace raster_oracle;

namespace {

// 1.0 in 16.16 fixed point, the format of the path coordinates.
constexpr TQRFixed kOne = 0x10000;
const TQRFixedMatrix kIdentity = {kOne, 0, 0, kOne, 0, 0};
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Created on the first call and kept for the whole run, so that outlines can be freed through it
// at any time.
FT_Library Library()
{
    static FT_Library library = [] {
        FT_Library l = nullptr;
        EXPECT_EQ(FT_Init_FreeType(&l), 0);
        return l;
    }();
    return library;
}

// Our coordinates run down from the grid's top; FreeType's up from the bitmap's bottom.
FT_Vector ToFreeType(const TQRFixedPoint& p, int height)
{
    // From 16.16 to FreeType's 26.6 is a division by 65536 / 64 = 1024. With height 64, y = 10
    // pixels is 655360, which gives 640 and, turned over, 4096 - 640 = 3456, or 54 pixels up.
    return {FT_Pos(std::llround(p.x / 1024.0)), FT_Pos(std::llround(height * 64 - p.y / 1024.0))};
}
// The way back is exact, since 16.16 has more fraction bits than 26.6.
TQRFixedPoint FromFreeType(const FT_Vector& v, int height) { return {TQRFixed(v.x * 1024), TQRFixed((height * 64 - v.y) * 1024)}; }

// An outline owned by FreeType, made from our path tree: every segment as a cubic, or every
// point on the curve when the path is straight.
struct TOutline {
    // Zeroed, so that the destructor finds no arrays to free if the outline was never allocated.
    FT_Outline outline = {};
    ~TOutline() { FT_Outline_Done(Library(), &outline); }
};

// Lists the contours depth first, each parent before its children. A path without points of its
// own, such as the root of a glyph, is left out but its children are still visited. The pointers
// are borrowed from the tree, which has to outlive the list.
void Collect(const TQRPath& path, std::vector<const TQRPath*>& out)
{
    if (path.count > 0)
        out.push_back(&path);
    for (const TQRPath* c = path.FirstChild(); c; c = path.NextChild(c))
        Collect(*c, out);
}

std::unique_ptr<TOutline> OutlineOf(const TQRPath& root, int height)
{
    std::vector<const TQRPath*> contours;
    Collect(root, contours);
    // An upper bound: each segment adds its start point and at most two controls.
    int points = 0;
    for (const TQRPath* c : contours)
        points += c->count * 3;
    auto out = std::make_unique<TOutline>();
    EXPECT_EQ(FT_Outline_New(Library(), points, int(contours.size()), &out->outline), 0);
    int n = 0, k = 0;
    for (const TQRPath* c : contours) {
        for (int i = 0; i < c->count; ++i) {
            const TQRPathPoint& p = c->points[i];
            // For the last segment this reads points[count], so a contour must carry one more
            // point than it counts. That point only ends the closing segment and is not written
            // out, as FreeType closes contours by itself.
            const TQRPathPoint& next = c->points[i + 1];
            out->outline.points[n] = ToFreeType(p.Position(), height);
            out->outline.tags[n++] = FT_CURVE_TAG_ON;
            // A segment is straight when each control lies on one of its ends; then the start
            // point alone is enough.
            const bool straight = (p.Control1() == p.Position() || p.Control1() == next.Position())
                                  && (p.Control2() == p.Position() || p.Control2() == next.Position());
            if (!straight) {
                out->outline.points[n] = ToFreeType(p.Control1(), height);
                out->outline.tags[n++] = FT_CURVE_TAG_CUBIC;
                out->outline.points[n] = ToFreeType(p.Control2(), height);
                out->outline.tags[n++] = FT_CURVE_TAG_CUBIC;
            }
        }
        // FreeType wants the index of a contour's last point here, not the number of its points.
        out->outline.contours[k++] = short(n - 1);
    }
    // FT_Outline_New set the count to the upper bound. It has to drop to the points really filled,
    // or the rasteriser would meet unset ones.
    out->outline.n_points = short(n);
    return out;
}

std::vector<uint8> FreeTypeCoverage(FT_Outline& outline, int width, int height, bool evenOdd)
{
    std::vector<uint8> bytes(size_t(width) * height, 0);
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.rows = unsigned(height);
    bitmap.width = unsigned(width);
    // A positive pitch means that the top row comes first in memory, which matches the top-down
    // mask in OurCoverage, so the two arrays compare index by index.
    bitmap.pitch = width;
    bitmap.buffer = bytes.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.num_grays = 256;
    // FreeType fills by the nonzero rule unless this flag is set. It is set in the caller's
    // outline and stays there.
    if (evenOdd)
        outline.flags |= FT_OUTLINE_EVEN_ODD_FILL;
    EXPECT_EQ(FT_Outline_Get_Bitmap(Library(), &outline, &bitmap), 0);
    return bytes;
}

// The mask starts at zero and the matrix is the identity, so path coordinates are pixel positions
// in the result.
std::vector<uint8> OurCoverage(TQRPath& path, int width, int height)
{
    std::vector<uint8> bytes(size_t(width) * height, 0);
    TQRPixelMap mask;
    mask.Set(bytes.data(), width, width, height, 8, 8, 1, true, kQRPixelFormatCoverage);
    QRFillPathMask(*QRScanConverterInstance(), path, kIdentity, mask, {0, 0, width, height});
    return bytes;
}

// The exact coverage of the path tree's true curves: every segment sampled densely into a
// polygon for the area oracle, as bytes.
std::vector<uint8> ExactCurveCoverage(const TQRPath& root, int width, int height)
{
    std::vector<const TQRPath*> contours;
    Collect(root, contours);
    Shape shape;
    for (const TQRPath* c : contours) {
        Contour dense;
        for (int i = 0; i < c->count; ++i) {
            const TQRPathPoint& p = c->points[i];
            const TQRPathPoint& q = c->points[i + 1];
            // The samples stop at 255/256, because t = 1 is the first sample of the next segment
            // and would appear twice.
            for (int k = 0; k < 256; ++k) {
                const double t = k / 256.0, u = 1 - t;
                // The weights of a cubic's four points, which add up to 1; at t = 0.5 they are
                // 1/8, 3/8, 3/8 and 1/8. Dividing by 65536 below turns fixed point into pixels.
                const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
                dense.push_back({(b0 * p.x + b1 * p.c1x + b2 * p.c2x + b3 * q.x) / 65536,
                                 (b0 * p.y + b1 * p.c1y + b2 * p.c2y + b3 * q.y) / 65536});
            }
        }
        shape.push_back(dense);
    }
    const std::vector<double> exact = ExactCoverage(shape, width, height);
    std::vector<uint8> bytes(exact.size());
    // The absolute value makes the result independent of the contours' direction, and the cap
    // keeps it within a byte. A coverage of 0.5 is 127.5 and rounds to 128.
    for (size_t i = 0; i < exact.size(); ++i)
        bytes[i] = uint8(std::lround(std::min(1.0, std::fabs(exact[i])) * 255));
    return bytes;
}

// The worst level difference for each of the two kinds of pixel, and the sums of all levels on
// each side.
struct TDifference {
    int edgeWorst = 0;
    int interiorWorst = 0;
    double ours = 0, theirs = 0;
};

// Interior pixels are those whose 3 x 3 neighbourhood FreeType covers fully or not at all.
TDifference Compare(const std::vector<uint8>& ours, const std::vector<uint8>& theirs, int width, int height)
{
    // The second array is the reference, either FreeType's coverage or the exact one, and it alone
    // decides which pixels are interior.
    TDifference d;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            bool flat = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // At the border the neighbourhood is clamped into the grid, so a corner pixel
                    // is judged by itself and its three neighbours.
                    const int nx = std::clamp(x + dx, 0, width - 1), ny = std::clamp(y + dy, 0, height - 1);
                    flat = flat && theirs[size_t(ny) * width + nx] == theirs[i] && (theirs[i] == 0 || theirs[i] == 255);
                }
            const int diff = std::abs(int(ours[i]) - int(theirs[i]));
            (flat ? d.interiorWorst : d.edgeWorst) = std::max(flat ? d.interiorWorst : d.edgeWorst, diff);
            d.ours += ours[i];
            d.theirs += theirs[i];
        }
    return d;
}

// Edge pixels, interiors and totals; a total may also differ by one pixel's worth.
void ExpectClose(const TDifference& d, int edgeLimit, double totalLimit)
{
    EXPECT_LE(d.edgeWorst, edgeLimit);
    // No tolerance here: a pixel well inside or outside the shape must come out exactly full or
    // empty.
    EXPECT_EQ(d.interiorWorst, 0);
    // With a reference total of 100000 and a limit of 0.005, the sums may be 500 + 255 = 755
    // levels apart. The fixed 255 keeps very small shapes from failing over a few edge pixels.
    EXPECT_NEAR(d.ours, d.theirs, totalLimit * d.theirs + 255);
}

// Curves are flattened to a quarter pixel at each piece's midpoint, and the emitted midpoints
// bring the polyline within a sixteenth of a pixel of the curve: 16 levels at an edge pixel.
// FreeType flattens its own way; its coverage of the same cubics and conics was seen up to 33
// levels from the exact curve, so the two rasterisers are held to 40 levels of each other.
constexpr int kCurveEdge = 16;
constexpr int kFreeTypeCurveEdge = 40;

TQRFixedRect R(double l, double t, double r, double b) { return {ToFixed(l), ToFixed(t), ToFixed(r), ToFixed(b)}; }

bool FontPresent()
{
    return std::ifstream(kFontPath).good();
}

} // namespace

TEST(RasterFreeType, PolygonsAgreeWithinTwoLevels)
{
    // The fixed seed repeats the same stars on every run, so the index in a failure message is
    // enough to find the case again.
    std::mt19937 rng(23);
    for (int i = 0; i < 40; ++i) {
        TQRPath path;
        // Odd rounds fill by the even-odd rule, even ones by the nonzero rule. FreeTypeCoverage
        // below gets the same choice as i & 1, and the two must agree.
        path.flags |= (i & 1) ? TQRPath::kEvenOdd : 0;
        const Contour outer = Star(rng, 32, 32, 6, 30, 6 + i);
        path.BeginPoints();
        path.MoveTo({ToFixed(outer[0].x), ToFixed(outer[0].y)});
        for (size_t k = 1; k < outer.size(); ++k)
            path.LineTo({ToFixed(outer[k].x), ToFixed(outer[k].y)});
        path.Finish();
        auto* hole = new TQRPath;
        const Contour inner = Star(rng, 32, 32, 1, 5, 5, false);
        hole->BeginPoints();
        hole->MoveTo({ToFixed(inner[0].x), ToFixed(inner[0].y)});
        for (size_t k = 1; k < inner.size(); ++k)
            hole->LineTo({ToFixed(inner[k].x), ToFixed(inner[k].y)});
        hole->Finish();
        // Nothing here deletes the hole once it is attached. The bounds are computed after this,
        // when the tree is complete.
        path.AddChild(hole);
        path.ComputeBounds();
        auto outline = OutlineOf(path, 64);
        const TDifference d = Compare(OurCoverage(path, 64, 64), FreeTypeCoverage(outline->outline, 64, 64, i & 1), 64, 64);
        // Straight edges need no flattening, so the limit can be far tighter than the ones for
        // curves.
        EXPECT_LE(d.edgeWorst, 2) << i;
        EXPECT_EQ(d.interiorWorst, 0) << i;
    }
}

TEST(RasterFreeType, CurvedShapesAgree)
{
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 30; ++i) {
        TQRPath path;
        // The left and top lie between 2 and 22 and the sides between 10 and 70, so a shape ends
        // at 92 at the latest and stays inside the 96 x 96 grid.
        const double l = 2 + 20 * unit(rng), t = 2 + 20 * unit(rng);
        const double w = 10 + 60 * unit(rng), h = 10 + 60 * unit(rng);
        // Radii of 5 pixels and more; round rects no narrower than their corners, as the ports
        // draw them.
        if (i % 2)
            QRBuildOvalPath(path, R(l, t, l + w, t + h));
        else
            QRBuildRoundRectPath(path, R(l, t, l + w, t + h), std::min(5 + i % 7, int(std::min(w, h) / 2) - 1));
        auto outline = OutlineOf(path, 96);
        const std::vector<uint8> ours = OurCoverage(path, 96, 96);
        // Measured against the exact area first, with the tight limits. If only the comparison
        // with FreeType fails, the difference is more likely to come from how the two flatten
        // curves.
        ExpectClose(Compare(ours, ExactCurveCoverage(path, 96, 96), 96, 96), kCurveEdge, 0.005);
        ExpectClose(Compare(ours, FreeTypeCoverage(outline->outline, 96, 96, false), 96, 96), kFreeTypeCurveEdge, 0.01);
    }
}

TEST(RasterFreeType, GlyphOutlinesAgree)
{
    if (!FontPresent()) {
        // A missing font is a failure where the CI variable is set and a skip elsewhere, so the
        // automatic runs cannot quietly lose this test.
        if (std::getenv("CI"))
            FAIL() << kFontPath << " is missing";
        GTEST_SKIP() << kFontPath << " is missing";
    }
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(Library(), kFontPath, 0, &face), 0);
    // The 68-pixel hinted outline, scaled to the size and shifted by the sub-pixel phase.
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 68), 0);
    const char* text = "AgB@e8%&W$Qx";
    const int size = 40;
    for (const double pixels : {8.0, 12.0, 16.0, 24.0})
        for (const int phases : {8, 4, 2, 1})
            for (const char* c = text; *c; ++c) {
                // FT_LOAD_NO_BITMAP makes sure that an outline arrives even if the font has
                // embedded bitmaps for the size.
                ASSERT_EQ(FT_Load_Char(face, FT_ULong(*c), FT_LOAD_NO_BITMAP), 0);
                FT_Outline outline;
                // FT_Outline_Copy needs a target with the same numbers of points and contours. The
                // copy is what gets scaled, since the glyph slot belongs to the face and is
                // overwritten by the next load.
                ASSERT_EQ(FT_Outline_New(Library(), face->glyph->outline.n_points, face->glyph->outline.n_contours, &outline), 0);
                FT_Outline_Copy(&face->glyph->outline, &outline);
                // The factor is in 16.16: for 12 pixels, 12 / 68 * 65536 gives 11565.
                FT_Matrix scale = {FT_Fixed(pixels / 68 * 65536), 0, 0, FT_Fixed(pixels / 68 * 65536)};
                FT_Outline_Transform(&outline, &scale);
                // Taken from the letter's place in the text, so the letters run through the phases
                // in turn. With 8 phases, "g" at place 1 is shifted by 64 / 8 = 8 units, an eighth
                // of a pixel; with one phase the shift is zero.
                const int phase = int(c - text) % phases;
                // Moves the glyph 4 pixels right and its baseline 10 pixels up, which leaves room
                // for descenders and for parts left of the origin.
                FT_Outline_Translate(&outline, 4 * 64 + 64 * phase / phases, 10 * 64);
                // Our contours from the same outline, conics raised to cubics as the glyph
                // builder raises them.
                TQRPath root;
                // The state shared by the callbacks below. It travels through the user pointer,
                // because FreeType takes plain functions and the lambdas therefore cannot capture
                // anything.
                struct TBuild {
                    TQRPath* root;
                    TQRPath* current = nullptr;
                    // The current point, which FreeType does not pass on but conic_to needs as the
                    // start of its curve.
                    TQRFixedPoint last = {0, 0};
                    int height;
                } build{&root, nullptr, {0, 0}, size};
                // Zeroing also sets shift and delta to 0, so the coordinates reach the callbacks
                // unchanged.
                FT_Outline_Funcs funcs = {};
                // A new contour begins, which is the only sign that the one before is complete.
                // Returning 0 lets the decomposition go on.
                funcs.move_to = [](const FT_Vector* to, void* user) {
                    auto* b = static_cast<TBuild*>(user);
                    if (b->current)
                        b->current->Finish();
                    b->current = new TQRPath;
                    b->root->AddChild(b->current);
                    b->current->BeginPoints();
                    b->last = FromFreeType(*to, b->height);
                    b->current->MoveTo(b->last);
                    return 0;
                };
                funcs.line_to = [](const FT_Vector* to, void* user) {
                    auto* b = static_cast<TBuild*>(user);
                    b->last = FromFreeType(*to, b->height);
                    b->current->LineTo(b->last);
                    return 0;
                };
                funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
                    auto* b = static_cast<TBuild*>(user);
                    const TQRFixedPoint q = FromFreeType(*control, b->height), p = FromFreeType(*to, b->height);
                    // Each cubic control lies two thirds of the way from an end point to the
                    // conic's control. From 0 to 6 with the control at 3, they are 2 and 4.
                    const auto third = [](TQRFixed a, TQRFixed v) { return TQRFixed(a + 2.0 / 3 * (v - a)); };
                    b->current->CurveTo({third(b->last.x, q.x), third(b->last.y, q.y)}, {third(p.x, q.x), third(p.y, q.y)}, p);
                    b->last = p;
                    return 0;
                };
                funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
                    auto* b = static_cast<TBuild*>(user);
                    b->last = FromFreeType(*to, b->height);
                    b->current->CurveTo(FromFreeType(*c1, b->height), FromFreeType(*c2, b->height), b->last);
                    return 0;
                };
                ASSERT_EQ(FT_Outline_Decompose(&outline, &funcs, &build), 0);
                // No move_to follows the last contour, so it is finished here. The pointer is
                // still null if the glyph had no contours.
                if (build.current)
                    build.current->Finish();
                root.ComputeBounds();
                const std::vector<uint8> theirs = FreeTypeCoverage(outline, size, size, false);
                // The outline can go now: theirs is already drawn and root holds its own points.
                FT_Outline_Done(Library(), &outline);
                SCOPED_TRACE(std::string(1, *c) + " at " + std::to_string(pixels) + " px, phase "
                             + std::to_string(phase) + "/" + std::to_string(phases));
                const std::vector<uint8> ours = OurCoverage(root, size, size);
                ExpectClose(Compare(ours, ExactCurveCoverage(root, size, size), size, size), kCurveEdge, 0.005);
                ExpectClose(Compare(ours, theirs, size, size), kFreeTypeCurveEdge, 0.01);
            }
    FT_Done_Face(face);
}

TEST(RasterFreeType, StrokesAgreeWithFreeTypesStroker)
{
    struct TStyle {
        uint8 ours;
        FT_Stroker_LineCap cap;
        FT_Stroker_LineJoin join;
    };
    // Each row pairs our cap and join flags with FreeType's. MITER_FIXED is the variant that falls
    // back to a bevel past the limit.
    const TStyle styles[] = {
        {TQRPath::kCapRound | TQRPath::kJoinRound, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND},
        {TQRPath::kCapButt | TQRPath::kJoinBevel, FT_STROKER_LINECAP_BUTT, FT_STROKER_LINEJOIN_BEVEL},
        {TQRPath::kCapSquare | TQRPath::kJoinMiter, FT_STROKER_LINECAP_SQUARE, FT_STROKER_LINEJOIN_MITER_FIXED},
    };
    FT_Stroker stroker = nullptr;
    ASSERT_EQ(FT_Stroker_New(Library(), &stroker), 0);
    std::mt19937 rng(31);
    // Points keep 12 pixels away from the border, more than half of the widest stroke.
    std::uniform_real_distribution<double> coord(12, 84);
    for (int i = 0; i < 24; ++i) {
        const TStyle& style = styles[i % 3];
        // Widths run through 2, 4.5, 7, 9.5 and 12 pixels.
        const double width = 2 + (i % 5) * 2.5;
        std::vector<Pt> points;
        for (int k = 0; k < 4 + i % 3; ++k)
            points.push_back({Snap(coord(rng)), Snap(coord(rng))});
        TQRPath path;
        path.BeginPoints();
        path.MoveTo({ToFixed(points[0].x), ToFixed(points[0].y)});
        for (size_t k = 1; k < points.size(); ++k)
            path.LineTo({ToFixed(points[k].x), ToFixed(points[k].y)});
        // Finish is not called here, as the line has to stay open and get caps at its two ends.
        path.ComputeBounds();
        path.strokeWidth = ToFixed(width);
        path.lineStyle = style.ours;
        path.miterLimit = 4 * kOne;
        path.strokeColor = 0xFFFFFFFF;
        // A white stroke on opaque black leaves the coverage in every colour channel, so the low
        // byte of a pixel can be summed like a byte of FreeType's grey bitmap.
        std::vector<uint32> pixels(96 * 96, 0xFF000000);
        TQRPixelMap target;
        target.Set(pixels.data(), 96 * 4, 96, 96, 32, 32, 4, true, kQRPixelFormatPlain);
        QRStrokePath(*QRScanConverterInstance(), path, kQRBlendNormal, kIdentity, target, {0, 0, 96, 96});
        double ours = 0;
        for (uint32 p : pixels)
            ours += p & 0xFF;

        // The same polyline, open, through FreeType's stroker.
        FT_Outline line;
        ASSERT_EQ(FT_Outline_New(Library(), int(points.size()), 1, &line), 0);
        for (size_t k = 0; k < points.size(); ++k) {
            line.points[k] = ToFreeType({ToFixed(points[k].x), ToFixed(points[k].y)}, 96);
            line.tags[k] = FT_CURVE_TAG_ON;
        }
        line.contours[0] = short(points.size() - 1);
        // The stroker takes a radius in 26.6, so half the width: 7 pixels give 3.5 * 64 = 224. The
        // miter limit is in 16.16, the same 4 as in the path. This call also rewinds the stroker,
        // so one object can serve all the rounds.
        FT_Stroker_Set(stroker, FT_Fixed(width / 2 * 64), style.cap, style.join, 4 * 65536);
        // The last argument marks the outline as open, which gives it caps instead of a closing
        // segment.
        FT_Stroker_ParseOutline(stroker, &line, 1);
        FT_UInt nPoints = 0, nContours = 0;
        FT_Stroker_GetCounts(stroker, &nPoints, &nContours);
        FT_Outline stroked;
        ASSERT_EQ(FT_Outline_New(Library(), FT_Int(nPoints), FT_Int(nContours), &stroked), 0);
        // FT_Outline_New sets the counts to the full capacity, and the export appends after the
        // points already counted. Without the two zeros it would write past the arrays.
        stroked.n_points = 0;
        stroked.n_contours = 0;
        FT_Stroker_Export(stroker, &stroked);
        // The nonzero rule counts overlapping parts of the stroke once; by the even-odd rule they
        // could turn into holes.
        const std::vector<uint8> theirs = FreeTypeCoverage(stroked, 96, 96, false);
        double total = 0;
        for (uint8 b : theirs)
            total += b;
        // Only the totals are compared, not single pixels, to within one percent and one full
        // pixel.
        EXPECT_NEAR(ours, total, 0.01 * total + 255) << "stroke " << i;
        FT_Outline_Done(Library(), &stroked);
        FT_Outline_Done(Library(), &line);
    }
    FT_Stroker_Done(stroker);
}
