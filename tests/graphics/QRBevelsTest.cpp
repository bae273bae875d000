/*
 * Draws etched lines, frames, colour wells, embossed text and gradients into tiny offscreens and
 * checks the resulting pixels. For the line, frame and well tests, Drawn runs the same drawing on
 * a software port and a graphics port, checks that pen and fill colours survive, and returns one
 * picture once the two have been compared. Picture turns pixels into letters by looking them up
 * among the colour scheme's colours and the ink, so the expected strings show shape and colour
 * together. The text and gradient tests work on targets directly and compare pixel counts and
 * channel values.
 */
#include "QRBevels.h"
#include "QRColorScheme.h"
#include "QRGradient.h"
#include "QRPort.h"

#include "ColorPrinters.h"
#include "PortTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using PortTest::TPortKind;
using PortTest::TTarget;

namespace {

// Each component divides by three, so the two-thirds shade that Picture prints as S is exact:
// 0x2000, 0x4000, 0x6000. The components differ, so swapped channels would show up as '?'.
constexpr TQRRGB48 kInk = {0x3000, 0x6000, 0x9000};

uint32 Pixel(const TQRRGB48& c)
{
    return QRPixelOfRGB48(c, 0xFF);
}

// The target as characters: . untouched, L light, M medium, D dark, I ink, S the ink's
// shade, ? anything else.
std::string Picture(const TTarget& target)
{
    // Built on each call from the current global scheme. The colours must differ from one another,
    // since two equal pixels would share one letter.
    const std::map<uint32, char> names = {
        {PortTest::kWhitePixel, '.'},
        {Pixel(QRGlobalColorScheme.GetColor(TQRColorScheme::kLight)), 'L'},
        {Pixel(QRGlobalColorScheme.GetColor(TQRColorScheme::kMedium)), 'M'},
        {Pixel(QRGlobalColorScheme.GetColor(TQRColorScheme::kDark)), 'D'},
        {Pixel(kInk), 'I'},
        {Pixel({0x2000, 0x4000, 0x6000}), 'S'},
    };
    std::string s;
    for (int32 y = 0; y < target.Height(); ++y) {
        for (int32 x = 0; x < target.Width(); ++x) {
            const auto name = names.find(target.At(x, y));
            s += name == names.end() ? '?' : name->second;
        }
        s += '\n';
    }
    return s;
}

// The picture on the software port, which must be the picture on the GDI port too.
std::string Drawn(int32 width, int32 height, const std::function<void(TQRPort&)>& draw)
{
    TTarget soft(width, height, TPortKind::kSoft), gdi(width, height, TPortKind::kGraphics);
    for (TTarget* target : {&soft, &gdi}) {
        // Colours that none of the drawings is asked to use, so a pen or fill colour left behind
        // shows up in the checks below.
        target->Port().SetPenColor({1, 2, 3});
        target->Port().SetFillColor({4, 5, 6});
        draw(target->Port());
        // The port's colours are as they were.
        TQRRGB48 pen, fill;
        target->Port().GetPenColor(pen);
        target->Port().GetFillColor(fill);
        EXPECT_EQ(pen, (TQRRGB48{1, 2, 3}));
        EXPECT_EQ(fill, (TQRRGB48{4, 5, 6}));
    }
    const std::string picture = Picture(soft);
    // A mismatch doesn't stop the test; the software picture is still returned and compared with
    // the expected one.
    EXPECT_EQ(Picture(gdi), picture);
    return picture;
}

} // namespace

TEST(QRBevels, EtchedLinesAndTwoToneFrames)
{
    // The end point is left out: x runs from 0 to 9. The ink goes one pixel below a horizontal
    // line, and to the right of a vertical one.
    EXPECT_EQ(Drawn(12, 8, [](TQRPort& p) { QRDrawEtchedLine(p, {0, 5}, {10, 5}, kInk); }),
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "LLLLLLLLLL..\n"
              "IIIIIIIIII..\n"
              "............\n");
    EXPECT_EQ(Drawn(5, 5, [](TQRPort& p) { QRDrawEtchedLine(p, {1, 0}, {1, 4}, kInk); }),
              ".LI..\n"
              ".LI..\n"
              ".LI..\n"
              ".LI..\n"
              ".....\n");
    // Right and bottom are exclusive, so {0, 0, 5, 4} leaves column 5 and row 4 untouched. The top
    // right corner goes to the ink, the bottom left one to the light colour.
    EXPECT_EQ(Drawn(6, 5, [](TQRPort& p) { QRDrawTwoToneFrame(p, {0, 0, 5, 4}, kInk); }),
              "LLLLI.\n"
              "L...I.\n"
              "L...I.\n"
              "LIIII.\n"
              "......\n");
}

// Each chain of edges stops short of its last point, so the corner where an inner edge would
// end stays as it was.
TEST(QRBevels, RaisedAndSunkenFrames)
{
    EXPECT_EQ(Drawn(6, 5, [](TQRPort& p) { QRDrawRaisedFrame(p, {0, 0, 6, 5}, true); }),
              "LLLLL.\n"
              "L....D\n"
              "L...MD\n"
              "LMMMMD\n"
              "DDDDDD\n");
    // Without the flag the outer right and bottom edges turn from dark to light, while the inner
    // medium edge stays.
    EXPECT_EQ(Drawn(6, 5, [](TQRPort& p) { QRDrawRaisedFrame(p, {0, 0, 6, 5}, false); }),
              "LLLLL.\n"
              "L....L\n"
              "L...ML\n"
              "LMMMML\n"
              "LLLLLL\n");
    EXPECT_EQ(Drawn(6, 5, [](TQRPort& p) { QRDrawSunkenFrame(p, {0, 0, 6, 5}); }),
              "DDDDD.\n"
              "DMMM.L\n"
              "DM...L\n"
              "DM...L\n"
              "DLLLLL\n");
}

// Later edges draw over the corners of earlier ones.
TEST(QRBevels, ColorWells)
{
    EXPECT_EQ(Drawn(7, 6, [](TQRPort& p) { QRDrawColorWell(p, {0, 0, 7, 6}, kInk, true); }),
              "MMMMMM.\n"
              "MLLLL.D\n"
              "MLIIISD\n"
              "MLIIISD\n"
              "MLSSSSD\n"
              "MDDDDDD\n");
    // With false the inside and the outer right and bottom edges are light instead of ink and
    // dark; the shade edge remains.
    EXPECT_EQ(Drawn(7, 6, [](TQRPort& p) { QRDrawColorWell(p, {0, 0, 7, 6}, kInk, false); }),
              "MMMMMM.\n"
              "MLLLL.L\n"
              "MLLLLSL\n"
              "MLLLLSL\n"
              "MLSSSSL\n"
              "MLLLLLL\n");
    EXPECT_EQ(Drawn(7, 6, [](TQRPort& p) { QRDrawColorWellEdges(p, {0, 0, 7, 6}, kInk); }),
              "DDDDDD.\n"
              "DSSSS.M\n"
              "DSIIILM\n"
              "DSIIILM\n"
              "DSLLLLM\n"
              "MMMMMMM\n");
}

TEST(QRBevels, EmbossedTextDrawsTwiceOnlyWhenEmbossed)
{
    TTarget plain(40, 16), embossed(40, 16);
    // An empty string must leave no mark, even with embossing on.
    QRDrawEmbossedText(plain.Port(), TQRString255(""), kInk, {0, 0, 40, 16}, true, kQRAlignLeft, kQRTextSingleLine);
    EXPECT_EQ(plain.CountChanged(), 0);
    QRDrawEmbossedText(plain.Port(), TQRString255("Il"), kInk, {0, 0, 40, 16}, false, kQRAlignLeft, kQRTextSingleLine);
    QRDrawEmbossedText(embossed.Port(), TQRString255("Il"), kInk, {0, 0, 40, 16}, true, kQRAlignLeft,
                       kQRTextSingleLine);
    // Wherever the plain text drew, the embossed one drew too, and more beside it.
    EXPECT_GT(embossed.CountChanged(), plain.CountChanged());
    // The test sets no text colour, so black here shows that the ink was not left in the port.
    TQRRGB48 text;
    embossed->GetTextColor(text);
    EXPECT_EQ(text, kQRBlack);
}

TEST(QRPaintGradient, FillsTheAreaAcrossTheGradientRect)
{
    for (TPortKind kind : {TPortKind::kSoft, TPortKind::kGraphics}) {
        TTarget target(5, 5, kind);
        // The ramp spans the five rows of the second rect, but only the three rows of the first
        // are painted, so row 3 stays white.
        QRPaintGradient(target.Port(), {0, 0, 5, 3}, {0, 0, 5, 5}, {0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF}, 0, 0, true);
        EXPECT_EQ(target.At(2, 0) & 0xFFFFFF, 0u);
        EXPECT_LT(target.At(2, 1) & 0xFF, target.At(2, 2) & 0xFF);
        EXPECT_EQ(target.At(2, 3), PortTest::kWhitePixel);
        // Left to right, and a transparency from a file that is out of range counts as 1.
        TTarget across(5, 1, kind);
        // Both colours are black, so only the transparency can brighten the row: it starts at 0
        // and lets more of the white background through towards the right.
        QRPaintGradient(across.Port(), {0, 0, 5, 1}, {0, 0, 5, 1}, {0, 0, 0}, {0, 0, 0}, 0, 7.0f, false);
        EXPECT_EQ(across.At(0, 0) & 0xFFFFFF, 0u);
        EXPECT_GT(across.At(4, 0) & 0xFF, across.At(1, 0) & 0xFF);
    }
}
