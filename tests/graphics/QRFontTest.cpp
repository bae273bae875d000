/*
 * Tests fonts from the bare outline walk up to glyphs and metrics read from real font files.
 * Drawing is observed through callbacks that write each step into a TRecorder as text, such as "M
 * 3,0; L 1,0; ", so a whole outline compares as one string. The walk is fed hand-made points,
 * while the font tests go through GetGlyphOutline with the same callbacks and also check the
 * advance it fills in. Where a reference is needed, FreeType opens the same file separately.
 * Failures are checked by their return codes and by what was left undrawn or unchanged.
 */
#include "QRException.h"
#include "QRFont.h"
#include "QRFontEngine.h"

#include "FontTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every callback appends its step; a step numbered stopAt answers stopCode instead of 0.
struct TRecorder {
    std::ostringstream steps;
    // Steps taken so far, the one that stopped the walk included.
    int32 count = 0;
    // Counted from 0; the initial -1 matches no step, so the walk runs to its end.
    int32 stopAt = -1;
    int32 stopCode = 0;
    // The range starts inverted so that the first point sets both ends. Curve control points count
    // too, so it can reach beyond the drawn shape.
    float minY = std::numeric_limits<float>::max();
    float maxY = std::numeric_limits<float>::lowest();

    int32 Step(const char* what, std::initializer_list<TQRFloatPoint> points)
    {
        steps << what;
        for (const TQRFloatPoint& p : points) {
            steps << " " << p.x << "," << p.y;
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        steps << "; ";
        // Compares the number before the increment: with stopAt 1 the second call answers
        // stopCode, after its text has been written.
        return count++ == stopAt ? stopCode : 0;
    }
};

TRecorder& Of(void* context)
{
    return *static_cast<TRecorder*>(context);
}

int32 Move(const TQRFloatPoint& p, int32 flag, void* c)
{
    // A move with a non-zero flag is recorded as "M?", which lets a test search the text for one.
    return Of(c).Step(flag == 0 ? "M" : "M?", {p});
}
int32 Line(const TQRFloatPoint& p, void* c)
{
    return Of(c).Step("L", {p});
}
int32 Conic(const TQRFloatPoint& q, const TQRFloatPoint& p, void* c)
{
    return Of(c).Step("Q", {q, p});
}
int32 Cubic(const TQRFloatPoint& c1, const TQRFloatPoint& c2, const TQRFloatPoint& p, void* c)
{
    return Of(c).Step("C", {c1, c2, p});
}
int32 Close(void* c)
{
    return Of(c).Step("Z", {});
}

constexpr TQROutlineCallbacks kRecord = {Move, Line, Conic, Cubic, Close};

std::string Walk(const std::vector<TQROutlinePoint>& points, const std::vector<int32>& ends, TRecorder& recorder)
{
    // A recorder set to stop must have its stopCode handed back unchanged, so stopAt has to name a
    // step the walk really reaches.
    EXPECT_EQ(QRWalkOutline(points.data(), int32(points.size()), ends.data(), int32(ends.size()), kRecord, &recorder),
              recorder.stopAt < 0 ? 0 : recorder.stopCode);
    return recorder.steps.str();
}

std::string Walk(const std::vector<TQROutlinePoint>& points, const std::vector<int32>& ends)
{
    TRecorder recorder;
    return Walk(points, ends, recorder);
}

// Points named by their x: on-curve at (x, 0), off-curve at (x, 1).
TQROutlinePoint On(float x)
{
    return {x, 0, true};
}
TQROutlinePoint Off(float x)
{
    return {x, 1, false};
}

int32 Outline(TQRFont& font, uint16 code, TRecorder& recorder, TQRGlyphAdvance& advance)
{
    return font.GetGlyphOutline(Move, Line, Conic, Cubic, Close, code, advance, &recorder);
}

// FreeType's own face of a file, for reference values.
class TReferenceFace {
public:
    explicit TReferenceFace(const std::string& path)
    {
        // ASSERT macros return from the function they stand in and cannot be used in a
        // constructor, hence EXPECT.
        EXPECT_EQ(FT_Init_FreeType(&fLibrary), 0);
        EXPECT_EQ(FT_New_Face(fLibrary, path.c_str(), 0, &fFace), 0);
    }
    ~TReferenceFace()
    {
        // The face goes first: closing the library also frees the faces it still owns, and the
        // face pointer would then be stale.
        FT_Done_Face(fFace);
        FT_Done_FreeType(fLibrary);
    }
    FT_Face operator->() const { return fFace; }
    FT_Face Get() const { return fFace; }

private:
    FT_Library fLibrary = nullptr;
    FT_Face fFace = nullptr;
};

} // namespace

TEST(QRWalkOutline, StartsAndEndsByTheCurveFlagsOfTheEnds)
{
    struct TCase {
        const char* what;
        std::vector<TQROutlinePoint> points;
        // Index of the last point of each contour, itself included; the next contour starts one
        // further on.
        std::vector<int32> ends;
        const char* steps;
    };
    // With ends {2, 4} the second contour is points 3 and 4, only two, so it adds nothing to the
    // steps. With {2, 1, 9} the 1 goes back before the 2 and the 9 lies beyond the four points, so
    // just the first contour is drawn. Where two controls follow each other, as at x 2 and 4, the
    // first curve ends halfway, at x 3.
    const TCase cases[] = {
        {"two points draw nothing", {On(1), On(2)}, {1}, ""},
        {"last on-curve: move to it, walk from the first",
         {On(1), Off(2), On(3)},
         {2},
         "M 3,0; L 1,0; Q 2,1 3,0; Z; "},
        {"first on-curve: move to it, walk from the second, close by a conic",
         {On(1), On(2), Off(3)},
         {2},
         "M 1,0; L 2,0; Q 3,1 1,0; Z; "},
        // The start lies between the last and the first point; the conic from there back to
        // itself through the last point is left out, as it encloses nothing.
        {"all off-curve: start at the midpoint of first and last",
         {Off(0), Off(2), Off(4)},
         {2},
         "M 2,1; Q 0,1 1,1; Q 2,1 3,1; Q 4,1 2,1; Z; "},
        {"mixed: two controls in a row meet at their midpoint",
         {On(1), Off(2), Off(4), On(5)},
         {3},
         "M 5,0; L 1,0; Q 2,1 3,1; Q 4,1 5,0; Z; "},
        {"contours follow on from the previous end",
         {On(1), On(2), On(3), On(7), On(8)},
         {2, 4},
         "M 3,0; L 1,0; L 2,0; L 3,0; Z; "},
        {"ends that shrink or leave the points are skipped",
         {On(1), On(2), On(3), On(4)},
         {2, 1, 9},
         "M 3,0; L 1,0; L 2,0; L 3,0; Z; "},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Walk(c.points, c.ends), c.steps) << c.what;
}

TEST(QRWalkOutline, ANonZeroAnswerStopsTheWalk)
{
    TRecorder recorder;
    // The second step, as steps count from 0. The second contour given below is a valid one, so it
    // would show in the text if the walk went on.
    recorder.stopAt = 1;
    recorder.stopCode = 7;
    // Stops at the first line: neither the rest of the contour nor the next one follow.
    EXPECT_EQ(Walk({On(1), On(2), On(3), On(4), On(5), On(6)}, {2, 5}, recorder), "M 3,0; L 1,0; ");
}

TEST(QRFontEngine, ErrorsMapByTheirFreeTypeNames)
{
    // Trouble opening or recognising a file becomes an I/O error and lack of memory keeps a code
    // of its own; the glyph, table and argument errors share the general engine code.
    const std::pair<int, int32> cases[] = {
        {FT_Err_Ok, 0},
        {FT_Err_Cannot_Open_Resource, kQRErrIO},
        {FT_Err_Unknown_File_Format, kQRErrIO},
        {FT_Err_Invalid_File_Format, kQRErrIO},
        {FT_Err_Invalid_Offset, kQRErrIO},
        {FT_Err_Cannot_Open_Stream, kQRErrIO},
        {FT_Err_Invalid_Frame_Read, kQRErrIO},
        {FT_Err_Out_Of_Memory, kQRErrNoMemory},
        {FT_Err_Invalid_Glyph_Index, kQRErrFontEngine},
        {FT_Err_Invalid_Table, kQRErrFontEngine},
        {FT_Err_Invalid_Argument, kQRErrFontEngine},
    };
    for (const auto& [error, code] : cases)
        EXPECT_EQ(QRFontEngineErrorToCode(error), code) << error;
}

TEST(QRFont, WeightsGiveStyleBits)
{
    // Each weight has a bit of its own except 400, which gives none, and 950, which shares 0x8000
    // with 300. That value is the sign bit of an int16, hence the casts.
    const std::pair<int32, int16> cases[] = {{100, 0x4000}, {200, 0x0100}, {300, int16(0x8000)}, {400, 0},
                                             {500, 0x0400}, {600, 0x0800}, {700, 0x0001},         {800, 0x1000},
                                             {900, 0x2000}, {950, int16(0x8000)}};
    for (const auto& [weight, style] : cases)
        EXPECT_EQ(QRStyleOfWeight(weight), style) << weight;
}

TEST(QRFont, NewFontsAndClones)
{
    TQRFontPtr font;
    QRNewFont(font);
    EXPECT_EQ(font->GetKind(), kQRFontKindNone);
    EXPECT_EQ(font->GetSize(), 72.0f);
    EXPECT_EQ(font->GetWeight(), 400);

    TQRFontPtr loaded = LoadFont(kSansPath);
    ASSERT_TRUE(loaded);
    // The alternate name and the character set must not reach the clone, while the weight must.
    // All three are moved off their defaults so that a copy and a reset can be told apart.
    loaded->SetAlternateName(TQRString63("Face"));
    loaded->SetCharSet(2);
    loaded->SetWeight(300);
    TQRFontPtr clone;
    loaded->Clone(clone);
    EXPECT_EQ(std::string(clone->Name().Buffer()), "DejaVu Sans");
    // The size of the loaded font, not the 72 a new font starts with.
    EXPECT_EQ(clone->GetSize(), 68.0f);
    EXPECT_EQ(clone->GetWeight(), 300);
    EXPECT_EQ(clone->GetID(), -1);
    EXPECT_TRUE(clone->AlternateName().IsEmpty());
    EXPECT_EQ(clone->GetCharSet(), 0);
    // The engine record is shared: the clone draws the same glyphs.
    TRecorder a, b;
    TQRGlyphAdvance advanceA, advanceB;
    EXPECT_EQ(Outline(*loaded.Get(), 'g', a, advanceA), 0);
    EXPECT_EQ(Outline(*clone.Get(), 'g', b, advanceB), 0);
    EXPECT_EQ(a.steps.str(), b.steps.str());
    EXPECT_EQ(advanceA.advanceX, advanceB.advanceX);

    // CopyFrom into a font without engine record gives it one.
    font->CopyFrom(*loaded.Get());
    TRecorder c;
    EXPECT_EQ(Outline(*font.Get(), 'g', c, advanceB), 0);
    EXPECT_EQ(c.steps.str(), a.steps.str());
}

TEST(QRFont, WithoutEngineRecordNothingIsDrawn)
{
    TQRFontPtr font;
    QRNewFont(font);
    // Setting the kind alone is not enough to draw: without a record the calls still answer 0, and
    // the caller's advance and metrics keep their values.
    font->SetKind(kQRFontKindTrueType);
    TRecorder recorder;
    TQRGlyphAdvance advance{1, 2, 3};
    EXPECT_EQ(Outline(*font.Get(), 'A', recorder, advance), 0);
    EXPECT_EQ(recorder.count, 0);
    EXPECT_EQ(advance.advanceX, 2);
    TQRFontMetrics metrics{1, 2, 3, 4};
    EXPECT_EQ(font->GetFontInfo(metrics), 0);
    EXPECT_EQ(metrics, (TQRFontMetrics{1, 2, 3, 4}));
}

TEST(QRFont, MissingFileAnswersTheEngineError)
{
    TQRFontPtr font;
    QRNewFont(font);
    TQRCountedPtr<TQRFontEngineRecord> record;
    record.Adopt(new TQRFontEngineRecord("/nonexistent/font.ttf", 0));
    font->SetEngineRecord(record.Get());
    TRecorder recorder;
    TQRGlyphAdvance advance;
    // The bad path comes to light when the font is used, and the two calls report it differently:
    // the outline gives the I/O error, the metrics the general failure.
    EXPECT_EQ(Outline(*font.Get(), 'A', recorder, advance), kQRErrIO);
    TQRFontMetrics metrics;
    EXPECT_EQ(font->GetFontInfo(metrics), kQRErrFailed);
}

TEST(QRFont, MetricsScaleWithTheSize)
{
    struct TCase {
        const std::string& path;
        float size;
        // Design units times size / 2048, cut down to whole numbers rather than rounded: 3838 x 10
        // / 2048 = 18.74 gives 18. At size 32767 the widest advance is 61406, which a signed
        // 16-bit field could not hold.
        TQRFontMetrics metrics;
    };
    // hhea 1901 / -483 / 0 in 2048 units; widest advances 3838 and 3461.
    const TCase cases[] = {
        {kSansPath, 10, {9, 2, 18, 0}},
        {kSansPath, 68, {63, 16, 127, 0}},
        {kItalicPath, 10, {9, 2, 16, 0}},
        {kSansPath, 32767, {30415, 7727, 61406, 0}},
    };
    for (const TCase& c : cases) {
        TQRFontPtr font = LoadFont(c.path);
        ASSERT_TRUE(font);
        font->SetSize(c.size);
        TQRFontMetrics metrics;
        EXPECT_EQ(font->GetFontInfo(metrics), 0);
        EXPECT_EQ(metrics, c.metrics) << c.size;
    }
}

// The tolerance allows for hinting: moving an edge by half a point at size 68 shifts it by 0.5 /
// 68 x 10 = 0.074 at size 10, just inside the 0.08.
TEST(QRFont, OutlinesAreInPointsAtTheFontSize)
{
    TQRFontPtr font = LoadFont(kSansPath);
    ASSERT_TRUE(font);
    TRecorder recorder;
    TQRGlyphAdvance advance;
    ASSERT_EQ(Outline(*font.Get(), 'H', recorder, advance), 0);
    // Cap height 1493 of 2048 units: 7.29 points of a 10-point 'H', hinted at 68 points.
    EXPECT_NEAR(recorder.maxY / font->GetSize() * 10, 7.29, 0.08);
    EXPECT_NEAR(recorder.minY, 0, 0.01);
    EXPECT_EQ(recorder.steps.str().find("M?"), std::string::npos);
    // TrueType outlines are built from lines and conics, so no cubic step may appear. The blank in
    // "C " is the one Step() puts before a point.
    EXPECT_EQ(recorder.steps.str().find("C "), std::string::npos);
}

TEST(QRFont, AdvancesAgreeWithTheDesignAdvancesWithinHinting)
{
    for (const std::string& path : {kSansPath, kItalicPath}) {
        TReferenceFace face(path);
        TQRFontPtr font = LoadFont(path);
        ASSERT_TRUE(font);
        // Printable ASCII, where the native code and the Unicode code point are the same number,
        // so c can be given to both sides.
        for (uint16 c = 32; c < 127; ++c) {
            // Unscaled loading leaves the advance in font units, free of hinting; divided by
            // units_per_EM it becomes a fraction of the size, comparable at any size.
            ASSERT_EQ(FT_Load_Char(face.Get(), c, FT_LOAD_NO_SCALE), 0);
            const double design = double(face->glyph->metrics.horiAdvance) / face->units_per_EM;
            TRecorder recorder;
            TQRGlyphAdvance advance;
            ASSERT_EQ(Outline(*font.Get(), c, recorder, advance), 0) << c;
            // Hinted at 68 points, advances fall on whole points there.
            EXPECT_NEAR(advance.advanceX / font->GetSize(), design, 0.5 / 68 + 1e-6) << c;
            EXPECT_EQ(advance.advanceY, 0);
        }
    }
}

TEST(QRFont, NativeCharactersMapThroughWindows1252)
{
    TQRFontPtr font = LoadFont(kSansPath);
    ASSERT_TRUE(font);
    // The ellipsis, the euro sign and the curly double quotes.
    for (uint16 c : {0x85, 0x80, 0x93, 0x94}) {
        TRecorder recorder;
        TQRGlyphAdvance advance;
        EXPECT_EQ(Outline(*font.Get(), c, recorder, advance), 0);
        // Even the simplest contour takes a move, a line or curve and a close, so more than two
        // steps means that something was drawn.
        EXPECT_GT(recorder.count, 2) << c;
        EXPECT_GT(advance.advanceX, 0) << c;
    }
    // A byte without a code point and a code beyond a byte are unmapped: no callbacks, and
    // the advance stays as the caller set it.
    for (uint16 c : {0x81, 0x2026}) {
        TRecorder recorder;
        // 0x2026 is the Unicode number of the ellipsis, which as a native character is 0x85; it is
        // not accepted here. The values 5, 6 and 7 are arbitrary but distinct, so a write to any
        // one field shows.
        TQRGlyphAdvance advance{5, 6, 7};
        EXPECT_EQ(Outline(*font.Get(), c, recorder, advance), 0);
        EXPECT_EQ(recorder.count, 0) << c;
        EXPECT_EQ(advance.bearingX, 5);
        EXPECT_EQ(advance.advanceX, 6);
        EXPECT_EQ(advance.advanceY, 7);
    }
}

TEST(QRFont, ImpossibleSizesFailWithoutDrawing)
{
    TQRFontPtr font = LoadFont(kSansPath);
    ASSERT_TRUE(font);
    // The last size is finite but far too large: in FreeType's units of 1/64 point it is 6.4e10,
    // beyond 32 bits. The other two cannot be turned into a whole number at all.
    for (float size : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e9f}) {
        font->SetSize(size);
        TRecorder recorder;
        TQRGlyphAdvance advance;
        EXPECT_EQ(Outline(*font.Get(), 'A', recorder, advance), kQRErrFontEngine) << size;
        // The error has to come before the first callback, so that a caller is not left with part
        // of a glyph.
        EXPECT_EQ(recorder.count, 0);
    }
}
