// Text through the device context's fonts and the GDI port: the shared system fonts, named
// fonts, DrawTextA's formats and mnemonics, and the same glyphs as the software port draws.
#include "FontTestSupport.h"
#include "PortTestSupport.h"
#include "QRGraphicsPort.h"
#include "ShimTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace PortTest;
using namespace QRShim;

namespace {

LOGFONTA Description(HGDIOBJ font)
{
    LOGFONTA out = {};
    // GetObjectA returns the number of bytes it wrote. On failure the expectation is recorded and
    // the zeroed description is returned, so callers compare against blanks and not stray memory.
    EXPECT_EQ(GetObjectA(font, int32(sizeof out), &out), int32(sizeof out));
    return out;
}

TQRRect InkOf(const ShimTest::TMemoryDC& dc, uint32 background)
{
    // Starts inside out, so the first pixel that differs from the background sets all four edges.
    // If none differs, right stays below left and the zero rect is returned.
    TQRRect r = {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
    for (int32 y = 0; y < dc.Map().height; ++y)
        for (int32 x = 0; x < dc.Map().width; ++x)
            if (dc.At(x, y) != background)
                r.Union({x, y, x + 1, y + 1});
    return r.right < r.left ? kQRZeroRect : r;
}

using QRDeviceText = TQRInterfaceFontFixture;

} // namespace

TEST_F(QRDeviceText, SystemFontsAreSharedAndNeverDeleted)
{
    const LOGFONTA gui = Description(GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(std::string(gui.lfFaceName), "DejaVu Sans");
    // In GDI a negative height asks for the height of the characters, a positive one for that of
    // the whole cell.
    EXPECT_EQ(gui.lfHeight, -10);
    struct TCase {
        HFONT font;
        int32 weight;
        int32 italic;
    };
    for (const TCase& c : {TCase{QRGetSystemFont(), FW_NORMAL, 0}, TCase{QRGetSystemBoldFont(), FW_BOLD, 0},
                           TCase{QRGetSystemItalicFont(), FW_NORMAL, 1}}) {
        const LOGFONTA d = Description(c.font);
        EXPECT_EQ(d.lfWeight, c.weight);
        EXPECT_EQ(d.lfItalic, c.italic);
        EXPECT_EQ(d.lfHeight, -10);
        EXPECT_EQ(d.lfCharSet, 128);
        // Deleting a shared font has to fail, since other users hold the same handle.
        EXPECT_FALSE(DeleteObject(c.font));
    }
    // A spec inheriting standard font 2, here bold, gets the shared bold font, not owned, and
    // a port that used it leaves it alive.
    TQRFontSpec& standard = QRGetStandardFont(kQRDefaultStandardFont);
    standard.InitNamed(TQRHeapString("DejaVu Sans"), 10, kQRStyleBold);
    standard.SetStandardIndex(kQRDefaultStandardFont);
    const TQRFontSpec inheriting;
    ASSERT_EQ(inheriting.GetStyle(), kQRStyleBold);
    HFONT font = nullptr;
    // False means that the caller does not own the font and must not delete it; the font itself is
    // still handed out.
    EXPECT_FALSE(QRCreateFont(inheriting, font));
    EXPECT_EQ(font, QRGetSystemBoldFont());
    {
        TTarget target(8, 8, TPortKind::kGraphics);
        target->SetFont(inheriting);
        target->SetFont(TQRFontSpec());
    }
    // The target has been destroyed by now, so a readable description shows that closing a port
    // which had selected the shared font did not delete it.
    EXPECT_EQ(Description(QRGetSystemBoldFont()).lfWeight, FW_BOLD);
}

TEST_F(QRDeviceText, NamedFontsFollowTheSpec)
{
    struct TCase {
        const char* name;
        int16 size;
        int16 style;
        const char* face;
        int32 weight;
        int32 italic;
    };
    // The names "a" and "A" both give DejaVu Sans, while "Courier" arrives in the description
    // unchanged.
    const TCase cases[] = {
        {"a", 12, kQRStyleBold, "DejaVu Sans", FW_BOLD, 0},
        {"A", 9, kQRStyleItalic, "DejaVu Sans", FW_NORMAL, 1},
        {"Courier", 14, 0, "Courier", FW_NORMAL, 0},
    };
    for (const TCase& c : cases) {
        TQRFontSpec spec;
        // The name given first is replaced at once by SetName, so the font must follow the later
        // name and keep the size and style.
        spec.InitNamed(TQRHeapString("x"), c.size, c.style);
        spec.SetName(TQRHeapString(c.name));
        HFONT font = nullptr;
        ASSERT_TRUE(QRCreateFont(spec, font)) << c.name;
        const LOGFONTA d = Description(font);
        EXPECT_EQ(std::string(d.lfFaceName), c.face) << c.name;
        EXPECT_EQ(d.lfHeight, -c.size);
        EXPECT_EQ(d.lfWeight, c.weight);
        EXPECT_EQ(d.lfItalic, c.italic);
        EXPECT_EQ(d.lfCharSet, 129);
        // QRCreateFont returned true, so this font belongs to the test, which has to delete it.
        EXPECT_TRUE(DeleteObject(font));
    }
}

TEST_F(QRDeviceText, DrawTextFormats)
{
    const TQRHeapString words("one two three four five six");
    struct TCase {
        const char* what;
        UINT format;
        int32 lines;
    };
    // With no flags only line ends in the text start a new line, and this text has none, so it
    // stays on one line even where it is wider than the rect.
    const TCase cases[] = {
        {"word breaks", DT_WORDBREAK, 3},
        {"one line", DT_SINGLELINE, 1},
        {"returns only", 0, 1},
    };
    for (const TCase& c : cases) {
        ShimTest::TMemoryDC dc(60, 60);
        dc.Fill(0xFFFFFFFF);
        RECT r = {0, 0, 60, 60};
        // DrawTextA returns the height of the text, 11 pixels a line, so three lines give 33.
        EXPECT_EQ(DrawTextA(dc.dc, words.Buffer(), -1, &r, c.format), c.lines * 11) << c.what;
        const TQRRect ink = InkOf(dc, 0xFFFFFFFF);
        // The ink has to reach into the last line and may pass its end by one pixel: for three
        // lines the bottom lies between 23 and 34.
        EXPECT_GT(ink.bottom, c.lines * 11 - 11) << c.what;
        EXPECT_LE(ink.bottom, c.lines * 11 + 1) << c.what;
    }
    // Bitmaps stored bottom-up show the same text.
    ShimTest::TMemoryDC topDown(40, 20), bottomUp(40, 20, false);
    for (ShimTest::TMemoryDC* dc : {&topDown, &bottomUp}) {
        dc->Fill(0xFFFFFFFF);
        RECT box = {1, 1, 40, 20};
        DrawTextA(dc->dc, "Wgj", -1, &box, DT_SINGLELINE);
    }
    EXPECT_EQ(bottomUp.Pixels(), topDown.Pixels());
    // Two blank surfaces would be equal as well, so some ink is required.
    EXPECT_FALSE(InkOf(topDown, 0xFFFFFFFF).IsEmpty());

    // Vertical centring, right alignment, the viewport and the clip.
    ShimTest::TMemoryDC centred(60, 41);
    centred.Fill(0xFFFFFFFF);
    SetViewportOrgEx(centred.dc, 5, 0, nullptr);
    // The clip is given in logical coordinates, so the viewport origin set before it moves columns
    // 0 to 40 to device columns 5 to 45. In the other order the clip would stay at 0 to 40.
    IntersectClipRect(centred.dc, 0, 0, 40, 41);
    RECT r = {0, 0, 50, 41};
    DrawTextA(centred.dc, "WW", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    const TQRRect ink = InkOf(centred, 0xFFFFFFFF);
    // A line of 11 centred in 41 rows starts at (41 - 11) / 2 = 15 and ends at 26, within the 28
    // allowed. The text is aligned to 50 + 5 = 55, so its right part is cut off at 45.
    EXPECT_GE(ink.top, 15);
    EXPECT_LE(ink.bottom, 41 - 13);
    EXPECT_LE(ink.right, 45);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPointA(centred.dc, "WW", 2, &size));
    EXPECT_EQ(size.cy, 11);
    EXPECT_GT(ink.left, 45 - size.cx - 2);
}

TEST_F(QRDeviceText, MnemonicsUnderlineTheirCharacter)
{
    ShimTest::TMemoryDC marked(60, 20), plain(60, 20);
    marked.Fill(0xFFFFFFFF);
    plain.Fill(0xFFFFFFFF);
    RECT r = {2, 0, 60, 20};
    // "&F" draws an F with a mark and "&&" draws one "&", so both contexts show the same glyphs
    // and can differ only in the underline.
    DrawTextA(marked.dc, "&File && more", -1, &r, DT_SINGLELINE);
    DrawTextA(plain.dc, "File & more", -1, &r, DT_NOPREFIX | DT_SINGLELINE);
    // The row under the baseline holds the underline below 'F' only.
    int32 differing = 0, first = 60, last = 0;
    for (int32 y = 0; y < 20; ++y)
        for (int32 x = 0; x < 60; ++x)
            if (marked.At(x, y) != plain.At(x, y)) {
                ++differing;
                EXPECT_EQ(y, 9 + 1) << x;
                first = std::min(first, x);
                last = std::max(last, x);
            }
    EXPECT_GT(differing, 3);
    // The text starts at column 2, so these bounds keep the underline below the first letter.
    EXPECT_GE(first, 2);
    EXPECT_LE(last, 2 + 7);
    // "&&" without the prefix rule stays as it is.
    ShimTest::TMemoryDC raw(60, 20);
    raw.Fill(0xFFFFFFFF);
    DrawTextA(raw.dc, "File && more", -1, &r, DT_NOPREFIX | DT_SINGLELINE);
    EXPECT_NE(raw.Pixels(), plain.Pixels());
}

TEST_F(QRDeviceText, FontObjectsComeAndGo)
{
    const int32 live = CountLiveObjects();
    {
        ShimTest::TMemoryDC dc(4, 4);
        HFONT font = CreateFontA(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
        HGDIOBJ previous = SelectObject(dc.dc, font);
        EXPECT_EQ(previous, GetStockObject(DEFAULT_GUI_FONT));
        // A selected font stays.
        EXPECT_FALSE(DeleteObject(font));
        SIZE big, small;
        GetTextExtentPointA(dc.dc, "Hello", -1, &big);
        // Selecting the earlier font again frees the new one from the context, which is what lets
        // the second DeleteObject succeed where the first failed.
        SelectObject(dc.dc, previous);
        GetTextExtentPointA(dc.dc, "Hello", -1, &small);
        // Height 20 against 10 should about double the width; the factor of 1.8 leaves room for
        // widths rounded to whole pixels.
        EXPECT_GT(big.cx, small.cx * 18 / 10);
        EXPECT_TRUE(DeleteObject(font));
        LOGFONTA description = Description(GetStockObject(DEFAULT_GUI_FONT));
        description.lfItalic = 1;
        EXPECT_TRUE(DeleteObject(CreateFontIndirectA(&description)));
        EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
        // The handle is a bitmap's, so no font description is written and the result is 0.
        EXPECT_EQ(GetObjectA(dc.bitmap, int32(sizeof description), &description), 0);
    }
    EXPECT_EQ(CountLiveObjects(), live);
}

TEST_F(QRDeviceText, GDIPortDrawsTheSoftPortsGlyphs)
{
    const TQRHeapString text("Glyphs alike, 123");
    TQRFontSpec named;
    named.InitNamed(TQRHeapString("DejaVu Sans"), 13, 0);
    for (const TQRFontSpec& spec : {TQRFontSpec(), named}) {
        TTarget soft(140, 30), gdi(140, 30, TPortKind::kGraphics);
        // Each 16-bit colour component repeats one byte, so 0x2020 becomes 0x20 whether it is
        // shifted or scaled down, and rounding cannot make the ports differ.
        for (TTarget* t : {&soft, &gdi}) {
            (*t)->SetFont(spec);
            (*t)->SetTextColor({0x2020, 0x4040, 0x8080});
            (*t)->DrawText({3, 2, 140, 30}, text, kQRAlignLeft, kQRTextSingleLine);
        }
        EXPECT_EQ(gdi.Pixels(), soft.Pixels());
        // Rules out that the surfaces match merely because neither port drew anything.
        EXPECT_GT(soft.CountChanged(), 100);
        EXPECT_EQ(gdi->TextWidth(text), soft->TextWidth(text));
    }
}

TEST_F(QRDeviceText, GDIPortTruncatesAndTakesMnemonicsOnRequest)
{
    const TQRHeapString text("A rather long line of text");
    TTarget truncated(80, 20, TPortKind::kGraphics), direct(80, 20, TPortKind::kGraphics);
    truncated->DrawText({0, 0, 60, 20}, text, kQRAlignLeft | kQRTruncateEnd, kQRTextSingleLine);
    // A copy, because TruncateText shortens the string in place and text is what the other target
    // drew.
    TQRHeapString shortened(text);
    direct->TruncateText(shortened, 60, kQRTruncateEnd);
    // The original ends in "t", so a final dot shows that the text really was cut.
    EXPECT_EQ(shortened.Buffer()[shortened.GetByteLength() - 1], '.');
    direct->DrawText({0, 0, 60, 20}, shortened, kQRAlignLeft, kQRTextSingleLine);
    // Truncating while drawing has to give the same pixels as truncating first and drawing the
    // result plainly.
    EXPECT_EQ(truncated.Pixels(), direct.Pixels());

    TTarget marked(60, 20, TPortKind::kGraphics), plain(60, 20, TPortKind::kGraphics);
    marked->DrawText({0, 0, 60, 20}, TQRHeapString("&Open"), kQRAlignLeft, kQRTextSingleLine | kQRTextMnemonics);
    plain->DrawText({0, 0, 60, 20}, TQRHeapString("&Open"), kQRAlignLeft, kQRTextSingleLine);
    // Without the mnemonics flag the "&" is drawn as a character of its own.
    EXPECT_NE(marked.Pixels(), plain.Pixels());
    // Erasing first fills the rect with the back colour.
    TTarget erased(20, 20, TPortKind::kGraphics);
    erased->SetBackColor(kQRRed);
    erased->DrawText({0, 0, 10, 10}, TQRHeapString(""), kQRAlignLeft, kQRTextErase);
    // The mask drops the top byte, so only the colour is compared.
    EXPECT_EQ(erased.At(5, 5) & 0xFFFFFF, 0xFF0000u);
    // The rect ends at 10, so this pixel keeps the white it started with.
    EXPECT_EQ(erased.At(15, 15), kWhitePixel);
}
