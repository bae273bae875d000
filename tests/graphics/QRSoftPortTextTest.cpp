// Text through the software port: widths, boxes, strings, clipping, transparency, the
// measuring functions, and a page of sample text written as a PNG to look at
// (text-sample.png under the test's working folder).
#include "FontTestSupport.h"
#include "PortTestSupport.h"
#include "QRGlyphCache.h"
#include "QRPngWriter.h"
#include "QRTextRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace PortTest;

namespace {

TQRFontSpec Named(const char* name, int16 size, int16 style = 0)
{
    TQRFontSpec spec;
    spec.InitNamed(TQRHeapString(name), size, style);
    return spec;
}

// The bounds of the changed pixels.
TQRRect Ink(const TTarget& target)
{
    TQRRect r = {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
    for (int32 y = 0; y < target.Height(); ++y)
        for (int32 x = 0; x < target.Width(); ++x)
            if (target.Changed(x, y))
                r.Union({x, y, x + 1, y + 1});
    return r.right < r.left ? kQRZeroRect : r;
}

// The darkest blue channel of the changed pixels.
int32 Darkest(const TTarget& target)
{
    int32 darkest = 255;
    for (int32 y = 0; y < target.Height(); ++y)
        for (int32 x = 0; x < target.Width(); ++x)
            darkest = std::min(darkest, int32(target.At(x, y) & 0xFF));
    return darkest;
}

// "Rows" in the default standard font over white, drawn by the target's port as it stands.
std::vector<uint32> DrawnRows(TTarget& target)
{
    target.Fill(kWhitePixel);
    target->SetFont(TQRFontSpec());
    target->DrawText({0, 0, 80, 24}, TQRHeapString("Rows"), kQRAlignLeft, kQRTextSingleLine);
    return target.Pixels();
}

using QRSoftPortText = TQRInterfaceFontFixture;

} // namespace

TEST_F(QRSoftPortText, WidthsAreTheRunWidthsRoundedUp)
{
    TTarget target(10, 10);
    const TQRHeapString text("Hello, World");
    const float exact = target->TextWidthFloat(text);
    EXPECT_GT(exact, 50.0f);
    EXPECT_EQ(target->TextWidth(text), int32(exact + 0.999999f));
    EXPECT_EQ(target->TextWidth(TQRHeapString("")), 0);
    // Another font measures differently, and the with-font form puts the font back.
    const TQRFontSpec big = Named("DejaVu Sans", 20);
    EXPECT_GT(target->TextWidthWithFont(text, big), 2 * target->TextWidth(text) - 2);
    EXPECT_EQ(QRMeasureText(text, TQRFontSpec()), target->TextWidth(text));
    TQRFontInfo info;
    QRGetTextMetrics(TQRFontSpec(), info);
    EXPECT_EQ(info, (TQRFontInfo{9, 2, 18, 0}));
}

TEST_F(QRSoftPortText, WrappedHeightMatchesWhatIsDrawn)
{
    const TQRHeapString text("Several words that will not fit on one line of a narrow box, and a "
                             "longwordthatmustbebrokenacrosslines too.");
    TTarget target(90, 200);
    const int32 height = target->WrappedTextHeight(text, TQRFontSpec(), 90, 0);
    EXPECT_EQ(QRMeasureTextHeight(text, TQRFontSpec(), 90, 0), height);
    EXPECT_EQ(height % 11, 0);
    EXPECT_GT(height, 4 * 11);
    target->DrawText({0, 0, 90, 200}, text, kQRAlignLeft, 0);
    const TQRRect ink = Ink(target);
    EXPECT_LE(ink.bottom, height + 1);
    EXPECT_GT(ink.bottom, height - 11);
    EXPECT_EQ(target->WrappedTextHeight(text, TQRFontSpec(), 90, kQRTextSingleLine), 11);
    EXPECT_EQ(target->WrappedTextHeight(TQRHeapString(""), TQRFontSpec(), 90, 0), 11);
    // The port's own font is kept.
    const TQRFontSpec big = Named("DejaVu Sans", 20);
    target->SetFont(big);
    target->WrappedTextHeight(text, TQRFontSpec(), 90, 0);
    TQRFontSpec now;
    target->GetFont(now);
    EXPECT_TRUE(now.Equals(big));
}

TEST_F(QRSoftPortText, SingleLinesAreTruncatedToTheBox)
{
    const TQRHeapString text("A long single line of text");
    for (int32 align : {kQRAlignLeft | kQRTruncateEnd, kQRAlignLeft | kQRTruncateMiddle, kQRAlignRight | kQRTruncateStart}) {
        TTarget boxed(80, 20), direct(80, 20);
        boxed->DrawText({0, 0, 50, 20}, text, align, kQRTextSingleLine);
        TQRHeapString shortened(text);
        direct->TruncateText(shortened, 50, align);
        EXPECT_LT(shortened.GetByteLength(), text.GetByteLength());
        EXPECT_LE(direct->TextWidth(shortened), 50);
        direct->DrawText({0, 0, 50, 20}, shortened, align & 0x0F, kQRTextSingleLine);
        EXPECT_EQ(boxed.Pixels(), direct.Pixels()) << align;
    }
    // Without a truncation bit the line is only clipped.
    TTarget clipped(80, 20);
    clipped->DrawText({0, 0, 50, 20}, text, kQRAlignLeft, kQRTextSingleLine);
    EXPECT_TRUE(clipped.ChangesInside({0, 0, 50, 20}));
    EXPECT_GT(Ink(clipped).right, 46);
}

// A single line that fits is measured once for the truncation test and placed by that width:
// the pixels of the same line drawn without a truncation mode, which the box measures itself.
TEST_F(QRSoftPortText, FittingSingleLinesDrawAsWithoutTruncation)
{
    const char* texts[] = {"1024", "225K", "Res 128", "W", "", "Il1 .,;", "A line just under"};
    const int32 aligns[] = {kQRAlignLeft, kQRAlignCenter, kQRAlignRight};
    const int32 truncations[] = {kQRTruncateEnd, kQRTruncateMiddle, kQRTruncateStart};
    const int32 flagSets[] = {kQRTextSingleLine, kQRTextSingleLine | kQRTextCenteredLine, kQRTextCenteredLine};
    const TQRFontSpec fonts[] = {TQRFontSpec(), Named("DejaVu Sans", 13), Named("DejaVu Sans", 7, kQRStyleItalic)};
    int32 compared = 0;
    for (const char* chars : texts)
        for (const TQRFontSpec& font : fonts)
            for (const int32 align : aligns)
                for (const int32 truncation : truncations)
                    for (const int32 flags : flagSets) {
                        const TQRHeapString text(chars);
                        TTarget measured(140, 24), plain(140, 24);
                        measured->SetFont(font);
                        plain->SetFont(font);
                        // Exactly as wide as the text, then wider: both fit.
                        const int32 width = measured->TextWidth(text);
                        for (const int32 room : {width, width + 17}) {
                            const TQRRect box = {3, 2, 3 + room, 22};
                            measured->DrawText(box, text, align | truncation, flags);
                            plain->DrawText(box, text, align, flags);
                            ASSERT_EQ(measured.Pixels(), plain.Pixels())
                                << '"' << chars << "\" size " << font.GetSize() << " align " << align << " truncation "
                                << truncation << " flags " << flags << " room " << room;
                            ++compared;
                        }
                    }
    EXPECT_EQ(compared, 7 * 3 * 3 * 3 * 3 * 2);
}

TEST_F(QRSoftPortText, StringsSitOnTheirBaselineFromTheOrigin)
{
    TTarget target(60, 40);
    target->SetOrigin({7, 5});
    target->DrawString(3.0f, 20.0f, TQRHeapString("H"), 0);
    const TQRRect ink = Ink(target);
    // 'H' stands on the baseline, its left side bearing about a pixel.
    EXPECT_EQ(ink.bottom, 25);
    EXPECT_NEAR(ink.left, 10 + 1, 1);
    // Cap height 7.3 pixels: the row above the seventh is partly covered.
    EXPECT_EQ(ink.top, 25 - 8);
    // Erasing first clears the text's box with the back colour.
    target->SetBackColor({0xFFFF, 0, 0});
    target->DrawString(3.0f, 20.0f, TQRHeapString("HH"), kQRTextErase);
    EXPECT_EQ(target.At(10, 25 - 9) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(QRSoftPortText, TextFollowsClipRegionTransparencyAndColour)
{
    TTarget target(80, 30);
    const TQRRegion region = RegionOf({{0, 0, 20, 30}, {40, 0, 60, 30}});
    target->SetClipRegion(&region);
    target->DrawText({0, 0, 80, 30}, TQRHeapString("WWWWWWWW"), kQRAlignLeft, kQRTextSingleLine);
    for (int32 y = 0; y < 30; ++y) {
        for (int32 x = 0; x < 80; ++x) {
            const bool inside = x < 20 || (x >= 40 && x < 60);
            EXPECT_TRUE(inside || !target.Changed(x, y)) << x << "," << y;
        }
    }
    EXPECT_GT(target.CountChanged(), 0);

    TTarget faded(40, 30);
    faded->SetTransparency(0.25f);
    faded->DrawText({0, 0, 40, 30}, TQRHeapString("WW"), kQRAlignLeft, kQRTextSingleLine);
    EXPECT_NEAR(Darkest(faded), 255 - 0.75 * 255, 3);

    TTarget red(40, 30);
    red->SetTextColor({0xFFFF, 0, 0});
    red->SetFont(Named("DejaVu Sans", 24));
    red->DrawText({0, 0, 40, 30}, TQRHeapString("WW"), kQRAlignLeft, kQRTextSingleLine);
    bool pureRed = false;
    for (int32 y = 0; y < 30; ++y)
        for (int32 x = 0; x < 40; ++x)
            pureRed = pureRed || (red.At(x, y) & 0xFFFFFF) == 0xFF0000u;
    EXPECT_TRUE(pureRed);
}

// A region of more pieces than the port keeps at hand, a port origin, shortened, aligned and
// wrapped text: the clipped drawing is the whole drawing cut to the region, pixel for pixel.
TEST_F(QRSoftPortText, ClipPiecesCutTheWholeDrawingExactly)
{
    TQRRegion stripes;
    for (int32 x = 0; x < 100; x += 4)
        stripes.UnionRect({x, 0, x + 3, 40});
    struct TCase {
        const char* text;
        int32 align;
        int32 flags;
    };
    const TCase cases[] = {
        {"Striped text", kQRAlignLeft, kQRTextSingleLine},
        {"Shortened at its end, as it will not fit", kQRAlignRight | kQRTruncateEnd,
         kQRTextSingleLine | kQRTextCenteredLine},
        {"Centred", kQRAlignCenter, kQRTextCenteredLine},
        {"Wrapped over the lines of the box", kQRAlignLeft, 0},
    };
    for (const TCase& c : cases) {
        TTarget whole(100, 40), striped(100, 40);
        whole->SetOrigin({5, 3});
        striped->SetOrigin({5, 3});
        striped->SetClipRegion(&stripes);
        const TQRHeapString text(c.text);
        whole->DrawText({-2, -1, 80, 34}, text, c.align, c.flags);
        striped->DrawText({-2, -1, 80, 34}, text, c.align, c.flags);
        EXPECT_GT(whole.CountChanged(), 40) << c.text;
        for (int32 y = 0; y < 40; ++y)
            for (int32 x = 0; x < 100; ++x)
                ASSERT_EQ(striped.At(x, y), x % 4 < 3 ? whole.At(x, y) : kWhitePixel) << c.text << " " << x << "," << y;
    }
}

TEST_F(QRSoftPortText, ExtremeSpecSizesDrawWithoutOverflow)
{
    for (int16 size : {int16(0), int16(-10), int16(2000), int16(32767)}) {
        TTarget target(64, 64);
        const TQRFontSpec spec = Named("DejaVu Sans", size);
        target->SetFont(spec);
        const TQRHeapString text("Wg\x85");
        target->DrawText({0, 0, 64, 64}, text, kQRAlignCenter | kQRTruncateEnd, kQRTextCenteredLine);
        target->DrawText({0, 0, 64, 64}, text, kQRAlignRight, 0);
        target->DrawText({0, 0, 64, 64}, text, kQRAlignLeft, kQRTextDownward);
        target->DrawString(-20.0f, 60.0f, text, kQRTextErase);
        target->DrawString(30.0f, 30.0f, text, kQRTextUpward);
        const int32 width = target->TextWidth(text);
        target->WrappedTextHeight(text, spec, 64, 0);
        // Sizes of 0 or less (a user's part tree may hold them) draw nothing and measure 0.
        if (size <= 0) {
            EXPECT_EQ(width, 0) << size;
            EXPECT_EQ(target->TextWidthFloat(text), 0.0f) << size;
            EXPECT_EQ(target.CountChanged(), 0) << size;
        }
    }
}

// A port that goes back to a font after another, as list rows do, finds the font the list
// holds at that moment: one added, or gone with its list, between two draws is seen.
TEST_F(QRSoftPortText, AFontAddedOrGoneBetweenTwoDrawsIsSeen)
{
    const TQRHeapString text("Rows");
    const TQRRect box = {0, 0, 80, 24};
    const auto drawn = [&](const TQRFontSpec& spec) {
        TTarget target(80, 24);
        target->SetFont(spec);
        target->DrawText(box, text, kQRAlignLeft, kQRTextSingleLine);
        return target.Pixels();
    };
    // A name the list never holds draws in the default font.
    const std::vector<uint32> upright = drawn(Named("Lumo Never", 14, kQRStyleItalic));
    const std::vector<uint32> italic = drawn(Named("DejaVu Sans", 14, kQRStyleItalic));
    ASSERT_NE(upright, italic);

    const TQRFontSpec late = Named("Lumo Late", 14, kQRStyleItalic);
    TTarget rows(80, 24);
    const auto drawnAfterAnother = [&] {
        rows->SetFont(Named("DejaVu Sans", 9));
        rows->DrawText(box, text, kQRAlignLeft, kQRTextSingleLine);
        rows.Fill(kWhitePixel);
        rows->SetFont(late);
        rows->DrawText(box, text, kQRAlignLeft, kQRTextSingleLine);
        return rows.Pixels();
    };
    EXPECT_EQ(drawnAfterAnother(), upright) << "not listed: the default font";
    EXPECT_EQ(drawnAfterAnother(), upright);
    TQRFontPtr font = LoadFont(kItalicPath);
    ASSERT_TRUE(font);
    font->SetName(TQRHeapString("Lumo Late"));
    font->SetStyle(kQRStyleItalic);
    QRGetFontList()->AddFont(font.Get());
    EXPECT_EQ(drawnAfterAnother(), italic) << "added";
    QRFreeFontList();
    EXPECT_EQ(drawnAfterAnother(), upright) << "gone with its list";
}

// A port that drew in a standard font draws in its new family once the family changes, though
// the spec it is given compares equal to the one it holds (the same index), as a port made
// after the change does.
TEST_F(QRSoftPortText, AStandardFontsNewFamilyIsSeenByAPortThatHeldIt)
{
    TTarget held(80, 24);
    const std::vector<uint32> upright = DrawnRows(held);
    for (const auto& [set, font] : {std::pair{"italic", 1}, std::pair{"upright again", 0}}) {
        QRSetStandardFontFamily(0, *fScope->fFonts[uint32(font)].Get());
        TTarget fresh(80, 24);
        const std::vector<uint32> expected = DrawnRows(fresh);
        EXPECT_EQ(expected == upright, font == 0) << set;
        EXPECT_EQ(DrawnRows(held), expected) << set;
    }
}

// A port that drew before the glyph caches were freed draws again from a new cache.
TEST_F(QRSoftPortText, APortOutlivesTheGlyphCaches)
{
    const TQRHeapString text("Rows");
    TTarget held(80, 24);
    const std::vector<uint32> first = DrawnRows(held);
    QRGlyphCacheList::Free();
    EXPECT_EQ(DrawnRows(held), first);
    EXPECT_EQ(held->TextWidth(text), QRMeasureText(text, TQRFontSpec()));
}

TEST_F(QRSoftPortText, SamplePage)
{
    constexpr int32 kWidth = 420, kHeight = 300;
    TTarget page(kWidth, kHeight);
    TQRPort& port = page.Port();
    port.FillRect({0, 0, kWidth, kHeight}, kQRWhite);
    int32 y = 14;
    for (int32 index = 0; index < kQRStandardFontCount; ++index) {
        port.SetFont(QRGetStandardFont(index));
        TQRFontInfo info;
        port.GetFontInfo(info);
        y += info.ascent;
        port.DrawString(8, float(y), TQRHeapString("The quick brown fox \x96 \x93jumps\x94 over 12 lazy dogs \x80\x85"),
                        0);
        y += info.descent + info.leading + 2;
    }
    port.SetFont(Named("DejaVu Sans", 9));
    const TQRHeapString paragraph("Text in a box wraps at word breaks; each line is aligned on its own. "
                                  "Averyveryverylongwordisbrokenwhereitreachestheedge.");
    const int32 aligns[] = {kQRAlignLeft, kQRAlignCenter, kQRAlignRight};
    for (int32 i = 0; i < 3; ++i) {
        const TQRRect box = {8 + i * 120, y + 6, 8 + i * 120 + 110, kHeight - 8};
        port.SetPenColor({0xB0B0, 0xB0B0, 0xFFFF});
        TQRRect frame = box;
        frame.Inset(-2, -2);
        port.FrameRect(frame);
        port.SetTextColor(i == 1 ? TQRRGB48{0x2020, 0x6060, 0x2020} : kQRBlack);
        port.DrawText(box, paragraph, aligns[i], 0);
    }
    port.SetTextColor(kQRBlack);
    port.DrawText({kWidth - 24, 8, kWidth - 8, 150}, TQRHeapString("Turned down"), kQRAlignLeft, kQRTextDownward);
    port.DrawText({kWidth - 44, 8, kWidth - 28, 150}, TQRHeapString("Turned up"), kQRAlignLeft, kQRTextUpward);
    EXPECT_GT(page.CountChanged(), 4000);
    EXPECT_EQ(QRSavePNG(TQRHeapString("text-sample.png"), page.Map(), false), kQRNoError);
}
