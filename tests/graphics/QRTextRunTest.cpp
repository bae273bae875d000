/*
 * Checks text breaking, measuring and drawing on a bare pixel map, with no port in between. The
 * fixture loads one font, builds a glyph cache on it and derives a 10 point face, which holds a
 * pointer to that cache and the line metrics. Tests pass the face to the breaking, width and
 * height functions, or draw with it on a white canvas and look at which pixels changed. Expected
 * positions are worked out from the same face's widths and its line height of 11. The last test
 * instead rebuilds the drawing glyph by glyph from a second cache and compares whole canvases.
 */
#include "QRComposite.h"
#include "QRGlyphCache.h"
#include "QRTextRun.h"

#include "FontTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The background of a new canvas. Ink is whatever differs from it in any of the 32 bits, so a
// change of alpha alone counts too.
constexpr uint32 kWhite = 0xFFFFFFFF;

// A white pixel buffer with a text canvas set up to draw on it. The map points into the vector,
// and the canvas points at the map and at the clip rectangle of this same object, so an instance
// must not be copied or moved, nor its vector resized.
struct TCanvas {
    std::vector<uint32> pixels;
    TQRPixelMap map;
    TQRRect whole;
    TQRTextCanvas canvas;

    TCanvas(int32 width, int32 height) : pixels(size_t(width) * size_t(height), kWhite), whole{0, 0, width, height}
    {
        // Rows are width * 4 bytes with no padding, which is what lets the tests index the vector
        // as y * width + x.
        map.Set(pixels.data(), width * 4, width, height, 32, 32, 4, true, kQRPixelFormatPlain);
        canvas.target = &map;
        // One clip piece, the whole canvas; a test with other pieces replaces both the pointer and
        // the count.
        canvas.clips = &whole;
        canvas.clipCount = 1;
        canvas.colour = 0x000000;
        canvas.blendKind = kQRBlendNormal;
    }
    bool Inked(int32 x, int32 y) const { return pixels[size_t(y * map.width + x)] != kWhite; }
    // The bounds of every changed pixel; empty when none.
    TQRRect Ink() const
    {
        // Starts inside out, so the first changed pixel sets all four edges.
        TQRRect r = {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
        for (int32 y = 0; y < map.height; ++y)
            for (int32 x = 0; x < map.width; ++x)
                if (Inked(x, y))
                    r.Union({x, y, x + 1, y + 1});
        // Without ink the right edge is still below the left one; the zero rectangle returned then
        // is what IsEmpty and the edge comparisons see.
        return r.right < r.left ? TQRRect{0, 0, 0, 0} : r;
    }
    // The mean row of the ink, weighted by darkness.
    double InkCentreY() const
    {
        double sum = 0, weight = 0;
        for (int32 y = 0; y < map.height; ++y)
            for (int32 x = 0; x < map.width; ++x) {
                // The low byte stands for the darkness, as the text is black on white: a pixel of
                // 0x40 there weighs 255 - 64 = 191, an untouched one 0.
                const double w = 255 - (pixels[size_t(y * map.width + x)] & 0xFF);
                sum += w * y;
                weight += w;
            }
        // No ink gives -1, a row that no drawing can have, instead of a division by zero.
        return weight > 0 ? sum / weight : -1;
    }
};

class QRTextRunTest : public TQRFontListFixture {
protected:
    void SetUp() override
    {
        TQRFontListFixture::SetUp();
        fFont = LoadFont(kSansPath);
        // A fatal failure here leaves SetUp and skips the test body; going on would dereference a
        // null font.
        ASSERT_TRUE(fFont);
        fCache = std::make_unique<TQRGlyphCache>(*fFont.Get());
        fFace = Face(10);
    }

    // Measures the font at the given size and pairs the metrics with the shared cache. The face
    // only borrows the cache, so it must not be used after the fixture is gone.
    TQRTextFace Face(int32 size)
    {
        TQRFontMetrics metrics;
        fFont->SetSize(float(size));
        fFont->GetFontInfo(metrics);
        // The cache was built on this same font object, so the size set for measuring does not
        // stay: the font is left at 68 whatever size was asked for.
        fFont->SetSize(68);
        return {fCache.get(), size, metrics.ascent, metrics.descent, metrics.leading};
    }

    // Breaks the text with the fixture's face and returns the lines as strings. A line is a byte
    // offset and a length into the text, so characters that belong to no line, such as a return or
    // hanging blanks, are missing from the result.
    std::vector<std::string> Lines(const char* text, int32 width, TQRLineBreaks breaks = TQRLineBreaks::kWrap)
    {
        std::vector<TQRTextLine> lines;
        const TQRHeapString s(text);
        QRBreakLines(fFace, s, width, breaks, lines);
        std::vector<std::string> out;
        for (const TQRTextLine& line : lines)
            out.emplace_back(text + line.start, size_t(line.length));
        return out;
    }

    // Rounded up, so that a box of this width holds the text; rounded down it could be a fraction
    // of a pixel too narrow and wrap.
    int32 Width(const char* text) { return int32(std::ceil(QRTextWidth(fFace, TQRHeapString(text)))); }

    // Declared before the cache that is built on it: members are destroyed in reverse order, so
    // the cache goes first.
    TQRFontPtr fFont;
    std::unique_ptr<TQRGlyphCache> fCache;
    TQRTextFace fFace;
};

using TLines = std::vector<std::string>;

} // namespace

TEST_F(QRTextRunTest, WidthIsTheSumOfAdvancesAtTheSize)
{
    // 10 points: 9 ascent, 2 descent, no leading.
    EXPECT_EQ(fFace.LineHeight(), 11);
    const TQRHeapString text("Hello, World");
    int64 em = 0;
    for (int32 i = 0; i < text.GetByteLength(); ++i)
        em += fCache->Glyph(uint8(text.Buffer()[i]))->advanceX;
    // Advances are 16.16 fractions of an em. A sum of 393216, or 6 ems, at 10 points gives 3932160
    // in fixed point, which is 60 pixels. The cut to a whole fixed-point value is made once, on
    // the sum.
    EXPECT_FLOAT_EQ(QRTextWidth(fFace, text), float(std::trunc(10.0 * 65536.0 * double(em) / 65536.0) / 65536.0));
    EXPECT_EQ(QRTextWidth(fFace, TQRHeapString("")), 0.0f);
    EXPECT_EQ(QRWrappedTextHeight(fFace, TQRHeapString(""), 100, 0), 11);
    // Characters 2 and 3 take no room.
    EXPECT_EQ(QRTextWidth(fFace, TQRHeapString("a\2b\3")), QRTextWidth(fFace, TQRHeapString("ab")));
}

TEST_F(QRTextRunTest, LineBreaking)
{
    // The width is rounded up, so ab - 1 is less than the exact width and must force a break,
    // while ab must not.
    const int32 ab = Width("aaaa bbbb");
    struct TCase {
        const char* what;
        const char* text;
        int32 width;
        TLines lines;
    };
    // The last case also guards progress: a line takes at least one character even if the box is
    // narrower, as otherwise breaking could not move on.
    const TCase cases[] = {
        {"fits", "aaaa bbbb", ab, {"aaaa bbbb"}},
        {"a short word wraps whole", "aaaa bbbb", ab - 1, {"aaaa", "bbbb"}},
        {"blanks between words hang", "aaaa    aaaa  ", Width("aaaa"), {"aaaa", "aaaa"}},
        {"leading blanks stay", "  aa", 100, {"  aa"}},
        {"returns break", "ab\rcd", 100, {"ab", "cd"}},
        {"a final return gives an empty line", "ab\r", 100, {"ab", ""}},
        {"the empty text is one line", "", 100, {""}},
        {"a word wider than the box breaks at the edge", "wwwwwwww", Width("www"), {"www", "www", "ww"}},
        // Wider than half the box: it fills the rest of the line instead of wrapping.
        {"a long word fills the line", "ab wwwwww", Width("ab www"), {"ab www", "www"}},
        {"a character alone overflows", "WW", 3, {"W", "W"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Lines(c.text, c.width), c.lines) << c.what;
    // A width of 1 would break after every character if it counted. Breaking at returns only
    // ignores it, and a single line also keeps the return as an ordinary character of the line.
    EXPECT_EQ(Lines("ab cd\ref", 1, TQRLineBreaks::kReturns), (TLines{"ab cd", "ef"}));
    EXPECT_EQ(Lines("ab cd\ref", 1, TQRLineBreaks::kSingleLine), (TLines{"ab cd\ref"}));
}

TEST_F(QRTextRunTest, WrappedHeightIsTheDrawnLineCountTimesTheLineHeight)
{
    const TQRHeapString text("The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor "
                             "jugs.\rSphinx of black quartz, judge my vow");
    for (int32 width : {40, 75, 120, 300}) {
        const int32 height = QRWrappedTextHeight(fFace, text, width, 0);
        std::vector<TQRTextLine> lines;
        QRBreakLines(fFace, text, width, TQRLineBreaks::kWrap, lines);
        EXPECT_EQ(height, int32(lines.size()) * 11) << width;
        // The 40 rows below the measured height give room for a line too many to show up as ink
        // instead of being clipped away.
        TCanvas drawn(width, height + 40);
        QRDrawTextBox(fFace, drawn.canvas, {0, 0, width, height + 40}, text, 1, 0);
        const TQRRect ink = drawn.Ink();
        // The last line has ink and nothing lies below the measured height (but the part of
        // a descender that the truncated descent leaves out).
        EXPECT_LE(ink.bottom, height + 1) << width;
        // Together with the check above this puts the end of the ink in the last line: for 4
        // lines, 44 rows high, the bottom edge must lie from 34 to 45.
        EXPECT_GT(ink.bottom, height - 11) << width;
        EXPECT_LE(ink.right, width) << width;
    }
    EXPECT_EQ(QRWrappedTextHeight(fFace, text, 40, kQRRunSingleLine), 11);
}

TEST_F(QRTextRunTest, AlignmentInTheBox)
{
    const TQRHeapString text("Mm");
    const int32 w = Width("Mm");
    struct TCase {
        const char* what;
        int32 boxWidth;
        int32 align;
        int32 expectedLeft;  // where the pen starts
    };
    // Alignment is a set of bits: 6 is centre and right together. If the text were 17 wide, it
    // would start at (60 - 17) / 2 = 21 when centred and at 43 when at the right.
    const TCase cases[] = {
        {"left", 60, 1, 0},       {"left too", 60, 8, 0},           {"centred", 60, 2, (60 - w) / 2},
        {"right", 60, 4, 60 - w}, {"centre wins over right", 60, 6, (60 - w) / 2},
        {"centred never before the start", w - 4, 2, 0},
    };
    TCanvas reference(80, 20);
    QRDrawTextBox(fFace, reference.canvas, {0, 0, 80, 20}, text, 1, kQRRunSingleLine);
    // Ink does not begin at the pen but after the first glyph's side bearing, so the bearing is
    // measured once at pen 0 and added to each expected start.
    const int32 bearing = reference.Ink().left;
    for (const TCase& c : cases) {
        TCanvas drawn(80, 20);
        QRDrawTextBox(fFace, drawn.canvas, {10, 0, 10 + c.boxWidth, 20}, text, c.align, kQRRunSingleLine);
        EXPECT_NEAR(drawn.Ink().left, 10 + c.expectedLeft + bearing, 1) << c.what;
    }
    // Vertical centring: the line's ascent + descent + leading sits in the middle.
    TCanvas top(40, 41), centred(40, 41);
    QRDrawTextBox(fFace, top.canvas, {0, 0, 40, 41}, text, 1, kQRRunSingleLine);
    QRDrawTextBox(fFace, centred.canvas, {0, 0, 40, 41}, text, 1, kQRRunCenteredLine);
    EXPECT_EQ(centred.Ink().top - top.Ink().top, (41 - 11) / 2);
    // Drawing stays inside the box.
    TCanvas clipped(80, 20);
    // The box is 10 wide and 7 high, less than the text's width and the line's 11 rows, so it has
    // to cut in both directions.
    QRDrawTextBox(fFace, clipped.canvas, {5, 2, 15, 9}, TQRHeapString("Wide text"), 1, kQRRunSingleLine);
    const TQRRect ink = clipped.Ink();
    // This also fails if nothing was drawn, since the bounds are then all 0.
    EXPECT_GE(ink.left, 5);
    EXPECT_LE(ink.right, 15);
    EXPECT_GE(ink.top, 2);
    EXPECT_LE(ink.bottom, 9);
}

TEST_F(QRTextRunTest, TurnedTextRunsUpOrDown)
{
    // A heavy glyph then a light one: the ink's centre lies toward where the text starts.
    const TQRHeapString heavyFirst("W..."), lightFirst("...W");
    for (int32 flags : {kQRRunDownward, kQRRunUpward}) {
        TCanvas a(20, 60), b(20, 60);
        QRDrawTextBox(fFace, a.canvas, {0, 0, 20, 60}, heavyFirst, 1, flags | kQRRunSingleLine);
        QRDrawTextBox(fFace, b.canvas, {0, 0, 20, 60}, lightFirst, 1, flags | kQRRunSingleLine);
        const TQRRect ink = a.Ink();
        EXPECT_GT(ink.Height(), ink.Width()) << flags;
        if (flags == kQRRunDownward) {
            // Both canvases hold the same glyphs in opposite order, so only the direction of the
            // text decides which centre is higher. Running down, the leading W is at the top.
            EXPECT_LT(a.InkCentreY(), b.InkCentreY());
            // Left alignment starts at the top; the glyphs' tops face right.
            EXPECT_LT(ink.top, 4);
            EXPECT_GT(ink.right, 20 - 4);
        } else {
            EXPECT_GT(a.InkCentreY(), b.InkCentreY());
            // Left alignment ends at the top; the glyphs' tops face left.
            EXPECT_LT(ink.top, 4);
            EXPECT_LT(ink.left, 4);
        }
    }
    // Strings run the same way from their start point.
    TCanvas down(20, 60), up(20, 60);
    // Start points are 16.16 fixed point: column 10, row 5 for the text going down and row 55 for
    // the one going up. The checks below allow one pixel behind the start, and row 30 is the
    // middle of the canvas.
    QRDrawString(fFace, down.canvas, {10 << 16, 5 << 16}, heavyFirst, kQRRunDownward);
    QRDrawString(fFace, up.canvas, {10 << 16, 55 << 16}, heavyFirst, kQRRunUpward);
    EXPECT_GE(down.Ink().top, 4);
    EXPECT_LE(up.Ink().bottom, 56);
    EXPECT_LT(down.InkCentreY(), 30);
    EXPECT_GT(up.InkCentreY(), 30);
}

TEST_F(QRTextRunTest, StringsStartNewLinesAtReturns)
{
    TCanvas one(60, 40), two(60, 40);
    QRDrawString(fFace, one.canvas, {2 << 16, 12 << 16}, TQRHeapString("ab"), 0);
    QRDrawString(fFace, two.canvas, {2 << 16, 12 << 16}, TQRHeapString("ab\rab"), 0);
    EXPECT_EQ(two.Ink().top, one.Ink().top);
    // The same word on both lines makes the bounds grow by exactly one line height, from baseline
    // 12 to 23. The unchanged left edge shows that the pen went back to its starting column.
    EXPECT_EQ(two.Ink().bottom, one.Ink().bottom + 11);
    EXPECT_EQ(two.Ink().left, one.Ink().left);
    // 10 moves the pen without drawing; 2 and 3 are skipped.
    TCanvas moved(60, 40), plain(60, 40);
    // The octal escape ends before the b; a hexadecimal one would take the b as a further digit.
    QRDrawString(fFace, moved.canvas, {2 << 16, 12 << 16}, TQRHeapString("a\2\3b"), 0);
    QRDrawString(fFace, plain.canvas, {2 << 16, 12 << 16}, TQRHeapString("ab"), 0);
    EXPECT_EQ(moved.pixels, plain.pixels);
}

TEST_F(QRTextRunTest, Windows1252PunctuationDraws)
{
    for (const char* text : {"\x85", "\x80", "\x93", "\x94", "\x96", "\x97"}) {
        TCanvas drawn(30, 20);
        QRDrawString(fFace, drawn.canvas, {2 << 16, 14 << 16}, TQRHeapString(text), 0);
        // Through uint8, as a signed char would report 0x85 as -123.
        EXPECT_FALSE(drawn.Ink().IsEmpty()) << int(uint8(text[0]));
        EXPECT_GT(QRTextWidth(fFace, TQRHeapString(text)), 3.0f);
    }
}

TEST_F(QRTextRunTest, ExtremeSizesStayInBounds)
{
    const TQRHeapString text("Wide text\rsecond line");
    // Only size 300 has an expected result, some ink; for the other sizes the calls just have to
    // return.
    for (int32 size : {0, -10, 300, 2000, 32767}) {
        const TQRTextFace face = Face(size);
        TCanvas drawn(64, 64);
        QRDrawTextBox(face, drawn.canvas, {0, 0, 64, 64}, text, 2, kQRRunCenteredLine);
        QRDrawTextBox(face, drawn.canvas, {0, 0, 64, 64}, text, 4, 0);
        QRDrawTextBox(face, drawn.canvas, {0, 0, 64, 64}, text, 1, kQRRunDownward);
        // Starts left of the canvas and near its bottom, so glyphs are cut at the edges; the
        // return in the text starts a second line as well.
        QRDrawString(face, drawn.canvas, {-5 << 16, 60 << 16}, text, 0);
        QRDrawString(face, drawn.canvas, {30 << 16, 30 << 16}, text, kQRRunUpward);
        QRWrappedTextHeight(face, text, 64, 0);
        if (size == 300) {
            EXPECT_FALSE(drawn.Ink().IsEmpty());
        }
    }
}

// Upright text goes to the cache in runs with one set-up; every pixel must be what each glyph's
// coverage composited in turn gives, clip piece by clip piece, the underlines in between.
TEST_F(QRTextRunTest, RunsDrawWhatEachGlyphCompositedInTurnGives)
{
    const TQRHeapString shortText("ffj/jWg@ il._x_y");
    std::string longText;
    // Steps through the 94 characters from '!' to '~'. As 37 and 94 share no factor, the first 94
    // are all different (!, F, k, 2 and so on) before the sequence repeats, and neither a blank
    // nor a zero byte occurs.
    for (int32 i = 0; i < 150; ++i)
        longText += char('!' + (i * 37) % 94);
    const TQRHeapString manyGlyphs(longText.c_str());
    const std::vector<TQRRect> onePiece = {{0, 0, 400, 40}};
    // Pieces cut through glyphs, one lies off the box and one off the target.
    const std::vector<TQRRect> pieces = {{0, 0, 400, 14}, {0, 14, 23, 40}, {31, 14, 400, 40}, {0, 38, 5, 90}};
    struct TCase {
        const char* what;
        const TQRHeapString* text;
        const std::vector<TQRRect>* clips;
        int32 kind;
        TQRFixed opacity;
        int32 pool;  // bitmaps the drawing cache keeps
        std::vector<int32> underlined;
    };
    const TCase cases[] = {
        {"plain", &shortText, &onePiece, kQRBlendNormal, kQRFixedOne, TQRGlyphCache::kDefaultPoolLimit, {}},
        {"accumulating alpha", &shortText, &onePiece, kQRBlendNormalAlpha, kQRFixedOne,
         TQRGlyphCache::kDefaultPoolLimit, {}},
        {"clip pieces", &shortText, &pieces, kQRBlendNormal, kQRFixedOne, TQRGlyphCache::kDefaultPoolLimit, {}},
        {"half opacity", &shortText, &pieces, kQRBlendNormal, kQRFixedOne / 2, TQRGlyphCache::kDefaultPoolLimit, {}},
        {"multiply", &shortText, &onePiece, kQRBlendMultiply, kQRFixedOne, TQRGlyphCache::kDefaultPoolLimit, {}},
        // The order shows where a glyph's edge over the next character's underline changes it:
        // multiplied, not blended toward the colour the underline already has.
        {"underlined", &shortText, &onePiece, kQRBlendMultiply, kQRFixedOne, TQRGlyphCache::kDefaultPoolLimit,
         {0, 3, 5, 9, 13, 15}},
        {"longer than a run", &manyGlyphs, &pieces, kQRBlendNormalAlpha, kQRFixedOne,
         TQRGlyphCache::kDefaultPoolLimit, {}},
        // Each new bitmap takes over the node of one drawn a few glyphs before.
        {"a pool of three", &manyGlyphs, &onePiece, kQRBlendNormal, kQRFixedOne, 3, {}},
    };
    const TQRRect box = {2, 3, 400, 40};
    // A fixed seed with wrapping unsigned arithmetic gives the same pixels on each run, so a
    // failure can be repeated. The sequence carries on from case to case.
    uint32 seed = 99;
    const auto random = [&] {
        seed = seed * 1103515245 + 12345;
        return seed;
    };
    // Kept apart from the cache under test, so that a small pool there cannot affect the expected
    // pixels.
    TQRGlyphCache reference(*fFont.Get());
    for (const TCase& c : cases) {
        TQRGlyphCache drawing(*fFont.Get(), c.pool);
        TQRTextFace face = fFace;
        face.cache = &drawing;
        TCanvas drawn(400, 60), expected(400, 60);
        // Both canvases get the same random pixels, alpha included. On plain white, multiplying
        // would just give the text colour, and a wrong blend could go unnoticed.
        for (size_t i = 0; i < drawn.pixels.size(); ++i)
            drawn.pixels[i] = expected.pixels[i] = random();
        drawn.canvas.clips = c.clips->data();
        drawn.canvas.clipCount = int32(c.clips->size());
        drawn.canvas.colour = random() & 0xFFFFFF;
        drawn.canvas.opacity = c.opacity;
        drawn.canvas.blendKind = c.kind;
        QRDrawTextBox(face, drawn.canvas, box, *c.text, 1, kQRRunSingleLine,
                      c.underlined.empty() ? nullptr : &c.underlined);

        const TQRFixed size = fFace.FixedSize();
        const uint8* bytes = reinterpret_cast<const uint8*>(c.text->Buffer());
        // Taken by value, because Intersect cuts the piece down in place and the list is shared
        // between cases.
        for (TQRRect piece : *c.clips) {
            if (!piece.Intersect(box) || !piece.Intersect(expected.whole))
                continue;
            // The pen starts again for each piece at column 2 and baseline 3 + 9 = 12, since the
            // whole text is drawn through one piece after another.
            TQRFixedPoint pen = {box.left << 16, (box.top + fFace.ascent) << 16};
            for (int32 i = 0; i < c.text->GetByteLength(); ++i) {
                // Advancing from 0 yields the glyph's own advance, which the underline needs
                // before the pen moves.
                const TQRFixed advance = QRAdvancedPen(0, size, reference.Glyph(bytes[i])->advanceX);
                // The underline goes in before its own glyph and after the previous one, so the
                // order of compositing matters where they overlap. It is written opaque, whatever
                // the blend kind.
                if (std::find(c.underlined.begin(), c.underlined.end(), i) != c.underlined.end()) {
                    const int32 baseline = pen.y >> 16;
                    // One row high, just under the baseline row, and widened to whole pixels: a
                    // pen at 2.0 with an advance of 3.5 covers columns 2 to 5, as the right edge
                    // 5.5 rounds up to 6.
                    TQRRect line = {pen.x >> 16, baseline + 1, (pen.x + advance + 0xFFFF) >> 16, baseline + 2};
                    if (line.Intersect(piece))
                        for (int32 x = line.left; x < line.right; ++x)
                            expected.pixels[size_t(line.top * 400 + x)] = 0xFF000000 | drawn.canvas.colour;
                }
                int32 pixelX = 0;
                // The cache gets the pen with its fraction and hands back in pixelX the whole
                // column that the bitmap's bounds are relative to.
                TQRGlyphBitmap* bitmap = bytes[i] != ' ' ? reference.Bitmap(bytes[i], size, pen.x, pixelX) : nullptr;
                if (bitmap) {
                    TQRRect placed = bitmap->bounds;
                    placed.Offset(pixelX, pen.y >> 16);
                    // The uncut rectangle is still needed to find the coverage bytes: a glyph
                    // placed at column 29 and cut by a piece starting at 31 is read from 2 bytes
                    // into each row.
                    TQRRect visible = placed;
                    if (visible.Intersect(piece))
                        for (int32 y = visible.top; y < visible.bottom; ++y)
                            QRCompositeMaskSpan(c.kind, c.opacity, expected.map.Row32(y) + visible.left,
                                                drawn.canvas.colour,
                                                bitmap->Bytes() + (y - placed.top) * bitmap->rowBytes +
                                                    (visible.left - placed.left),
                                                visible.Width());
                }
                // Blanks and glyphs outside the piece move the pen too, or the characters after
                // them would shift.
                pen.x += advance;
            }
        }
        EXPECT_EQ(drawn.pixels, expected.pixels) << c.what;
        // The limit must hold after drawing too, even for 3 bitmaps and a text of 94 different
        // characters.
        EXPECT_LE(drawing.PoolCount(), c.pool) << c.what;
    }
}
