/*
 * Tests the TQRPort base class through a small subclass that measures text by a simple rule and
 * records calls instead of drawing, so that expected results can be worked out by hand. The tests
 * call the base's own methods, which come back into the overrides, and then check results,
 * restored state or reference counts. The font info tests use a fixture with a font catalog
 * instead and read real metrics of DejaVu Sans. The one that switches catalogs frees the font list
 * before each switch and puts the fixture's catalog back at the end.
 */
#include "FontTestSupport.h"
#include "QRException.h"
#include "QRPort.h"
#include "QRString.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Characters 10 pixels wide, '.' 4; it keeps its font and transparency and can be made to
// throw from TextWidth.
class TMeasuringPort : public TQRPort {
public:
    // Sums over bytes, so "ab" is 20 wide and "a." 14. The ellipsis byte 0x85 counts 10 like a
    // letter.
    int32 TextWidth(const TQRString& text) override
    {
        if (throwOnMeasure)
            QRThrow(kQRErrFailed);
        int32 w = 0;
        for (int32 i = 0; i < text.GetByteLength(); ++i)
            w += text.Buffer()[i] == '.' ? 4 : 10;
        return w;
    }
    // Passes the font on to the base too, so that whatever the base does on a change of font still
    // happens.
    void SetFont(const TQRFontSpec& font) override
    {
        fFont.Assign(font);
        TQRPort::SetFont(font);
    }
    void SetTransparency(float t) override { transparency = t; }
    float GetTransparency() override { return transparency; }
    // Draws nothing but notes the transparency in force at the moment of the call, which is what
    // FillRectTransparent has to have changed by then.
    void FillRect(const TQRRect&, const TQRRGB48&) override { filledAt = transparency; }
    // Stores the pen in inherited fields, from which GetPen reads it back.
    void SetPen(int32 mode, int32 kind, int32 width, const TQRRGB48& color) override
    {
        fPenMode = mode;
        fPenKind = kind;
        fPenWidth = width;
        fPenColor = color;
    }
    const TQRRegion* Region() const { return fClipRegion.get(); }

    bool throwOnMeasure = false;
    float transparency = 0;
    // Starts at a value no test sets as transparency, so a FillRect that never came is noticed.
    float filledAt = -1;
};

std::string Truncated(const char* text, int16 width, int32 flags)
{
    TMeasuringPort port;
    TQRString255 s(text);
    port.TruncateText(s, width, flags);
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

TEST(PortTest, TruncateTextShortensToTheWidthWithAMark)
{
    const std::string ellipsis = "\x85";
    // With width 45, "abcd." is 44 wide and fits, while "abcde." would be 54. The ellipsis takes
    // 10, so "ab", the mark and "f" make 40 and one more letter would make 50. The result need not
    // fit: for width 5, "ab" still becomes "a.", 14 wide. Without a truncation flag the text stays
    // as it is, even at 60 against 10.
    const struct {
        const char* text;
        int16 width;
        int32 flags;
        std::string expected;
    } cases[] = {
        {"abcdef", 10, 0, "abcdef"},
        {"abc", 40, kQRTruncateEnd, "abc"},
        // A text that fits exactly stays whole.
        {"abc", 30, kQRTruncateEnd, "abc"},
        {"abcdef", 45, kQRTruncateEnd, "abcd."},
        {"ab", 5, kQRTruncateEnd, "a."},
        {"a", 5, kQRTruncateEnd, "."},
        {"abcdef", 45, kQRTruncateMiddle, "ab" + ellipsis + "f"},
        {"ab", 5, kQRTruncateMiddle, "a" + ellipsis},
        {"a", 5, kQRTruncateMiddle, ellipsis},
        {"abcdef", 45, kQRTruncateStart, ellipsis + "def"},
        // Several bits keep deleting where the last one did, from the start.
        {"abcdef", 45, kQRTruncateMiddle | kQRTruncateEnd, ellipsis + "def"},
        {"abcdef", 45, kQRAlignCenter | kQRTruncateEnd, "abcd."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Truncated(c.text, c.width, c.flags), c.expected) << c.text << " " << c.width << " " << c.flags;
}

TEST(PortTest, CharIndexAtFindsTheNearestBoundary)
{
    TMeasuringPort port;
    const TQRString255 text("abcd");
    // Letters are 10 wide, so the index changes past their middles: 5 still gives 0 and 6 gives 1,
    // 15 gives 1 and 16 gives 2. Positions left of the text give 0, and those beyond it give the
    // last character, 3, not the length 4.
    const struct {
        int32 x;
        int32 index;
    } cases[] = {{-5, 0}, {0, 0}, {4, 0}, {5, 0}, {6, 1}, {14, 1}, {15, 1}, {16, 2}, {29, 3}, {500, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(port.CharIndexAt(c.x, text), c.index) << c.x;
    EXPECT_EQ(port.CharIndexAt(12, TQRString255("")), 0);
}

TEST(PortTest, WithFontWrappersRestoreTheFontEvenWhenTheCallThrows)
{
    TMeasuringPort port;
    TQRFontSpec before;
    port.GetFont(before);
    // Set after the first font was read, so the later colour must survive the wrapper too; it is
    // checked separately at the end.
    port.SetTextColor(kQRRed);
    TQRFontSpec other;
    other.InitNamed(TQRString255("Other"), 30, kQRStyleBold);
    EXPECT_EQ(port.TextWidthWithFont(TQRString255("ab"), other), 20);
    port.throwOnMeasure = true;
    // The exception leaves TextWidth while the other font is in place, so only clean-up during
    // unwinding can bring the old one back.
    EXPECT_THROW(port.TextWidthWithFont(TQRString255("ab"), other), TQRException);
    TQRFontSpec after;
    port.GetFont(after);
    EXPECT_TRUE(after.Equals(before));
    TQRRGB48 color;
    port.GetTextColor(color);
    EXPECT_EQ(color, kQRRed);
}

class FontInfoTest : public TQRFontListFixture {};

TEST_F(FontInfoTest, StandardFontsShareOneSlotEachUntilTheyChange)
{
    TMeasuringPort a, b;
    TQRFontInfo ia, ib;
    a.GetFontInfo(ia);
    b.GetFontInfo(ib);
    EXPECT_EQ(ia, ib);
    // DejaVu Sans at 10 points.
    EXPECT_EQ(ia, (TQRFontInfo{9, 2, 18, 0}));
    // A standard font that changes is measured again.
    QRGetStandardFont(kQRDefaultStandardFont).SetSize(20);
    QRGetStandardFont(kQRDefaultStandardFont).SetStandardIndex(kQRNoStandardFont);
    // This spec names only the standard slot, so its size of 20 comes from the slot changed above.
    TQRFontSpec twenty;
    twenty.SetStandardIndex(kQRDefaultStandardFont);
    a.SetFont(twenty);
    a.GetFontInfo(ia);
    // The ascent was 9 before the change, so a value above 15 cannot be the earlier result used
    // again.
    EXPECT_GT(ia.ascent, 15);
}

TEST_F(FontInfoTest, NamedFontsAreComputedPerPortAfterEverySetFont)
{
    TMeasuringPort port;
    TQRFontSpec named;
    named.InitNamed(TQRString255("DejaVu Sans"), 10, 0);
    port.SetFont(named);
    TQRFontInfo small;
    port.GetFontInfo(small);
    EXPECT_EQ(small, (TQRFontInfo{9, 2, 18, 0}));
    named.SetSize(40);
    // The port already holds metrics for size 10; setting the font again must make it drop them.
    port.SetFont(named);
    TQRFontInfo large;
    port.GetFontInfo(large);
    EXPECT_GT(large.ascent, 3 * small.ascent);
    // The measuring functions answer the same through the measuring port.
    TQRFontInfo measured;
    QRGetTextMetrics(named, measured);
    EXPECT_EQ(measured, large);
}

// Lists no faces, so a font list built from it stays empty.
class EmptyCatalog : public TQRSystemFontCatalog {
public:
    void ListFaces(TQRArray<TQRSystemFontFace>&) override {}
    void GetGUIFamily(TQRString& out) override { out.AssignCString("None"); }
};

TEST_F(FontInfoTest, WithoutAnyFontNothingIsWritten)
{
    EmptyCatalog empty;
    QRFreeFontList();
    QRSetSystemFontCatalog(&empty);
    TMeasuringPort port;
    TQRFontSpec named;
    named.InitNamed(TQRString255("DejaVu Sans"), 10, 0);
    port.SetFont(named);
    // Sevens stand out from real metrics, so any write to the record would show.
    TQRFontInfo info = {7, 7, 7, 7};
    port.GetFontInfo(info);
    EXPECT_EQ(info, (TQRFontInfo{7, 7, 7, 7}));
    // Nothing was cached: with fonts it is computed.
    QRFreeFontList();
    // The empty catalog is a local object, so the fixture's must be back in place before the test
    // ends. The checks above are EXPECTs, which let the test go on to this line even when they
    // fail.
    QRSetSystemFontCatalog(&fScope->catalog);
    port.GetFontInfo(info);
    EXPECT_EQ(info, (TQRFontInfo{9, 2, 18, 0}));
}

TEST(PortTest, ClipRegionsAreOwnedCopies)
{
    TMeasuringPort port;
    TQRRegion region;
    region.SetRect({0, 0, 5, 5});
    port.SetClipRegion(&region);
    const TQRRegion* held = port.Region();
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, &region);
    // Setting the region the port already holds must not free it before it is read; the same copy
    // stays in place.
    port.SetClipRegion(held);
    EXPECT_EQ(port.Region(), held);
    port.SetClipRegion(nullptr);
    EXPECT_EQ(port.Region(), nullptr);
}

TEST(PortTest, FillRectTransparentRestoresTheTransparency)
{
    TMeasuringPort port;
    port.SetTransparency(0.25f);
    port.FillRectTransparent({0, 0, 1, 1}, kQRBlue, 0.75f);
    // 0.75 and 0.25 are exact in binary, so the floats can be compared for equality.
    EXPECT_EQ(port.filledAt, 0.75f);
    EXPECT_EQ(port.GetTransparency(), 0.25f);
}

TEST(PortTest, PenStateRestoresThePenAndHoldsThePort)
{
    auto* port = new TMeasuringPort;
    {
        port->SetPen(kQRPenModeInvert, kQRPenDotted, 3, kQRGreen);
        port->SetTransparency(0.5f);
        TQRPenState saved(*port);
        // One reference from new, one held by saved, and this one makes 3. The Release below takes
        // it back to 2, the end of the scope to 1, and the last Release of the test to 0.
        EXPECT_EQ(port->AddRef(), 3);
        port->Release();
        port->PenNormal();
        port->SetTransparency(0);
        int32 mode, kind, width;
        TQRRGB48 color;
        port->GetPen(mode, kind, width, color);
        EXPECT_EQ(mode, kQRPenModeCopy);
        EXPECT_EQ(color, kQRBlack);
    }
    int32 mode, kind, width;
    TQRRGB48 color;
    port->GetPen(mode, kind, width, color);
    EXPECT_EQ(mode, kQRPenModeInvert);
    EXPECT_EQ(kind, kQRPenDotted);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(color, kQRGreen);
    EXPECT_EQ(port->GetTransparency(), 0.5f);
    EXPECT_EQ(port->Release(), 0);
}

TEST(PortTest, BaseOperationsKeepTheirContracts)
{
    TMeasuringPort port;
    try {
        // The qualified name bypasses virtual dispatch, so the base's own version runs.
        port.TQRPort::Reserved3();
        ADD_FAILURE() << "no exception";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrAbstractCall);
    }
    TQRCountedPtr<TQRSharedObject> held(new TMeasuringPort);
    // Gives up the reference from new, leaving the port to the counted pointer alone, which
    // ReleaseHeld then has to empty.
    held->Release();
    EXPECT_EQ(port.ReleaseHeld(0, 0, held), 0);
    EXPECT_FALSE(held);
    TQRRGB48 c;
    port.GetFillColor(c);
    EXPECT_EQ(c, kQRGrey);
    port.GetBackColor(c);
    EXPECT_EQ(c, kQRGrey);
    EXPECT_EQ(port.TextWidthFloat(TQRString255("ab")), 20.0f);
    EXPECT_EQ(port.GetOffscreen(), nullptr);
    // A pointer that is not null and is never followed; it shows that GetPixelMap really writes
    // null.
    TQRPixelMap* map = reinterpret_cast<TQRPixelMap*>(1);
    port.GetPixelMap(map);
    EXPECT_EQ(map, nullptr);
    EXPECT_EQ(port.CopyBits(port, {0, 0, 1, 1}, {0, 0, 1, 1}, nullptr, false, false), 0);
}

TEST(PortTest, ColoursConvertByTheirHighBytes)
{
    // Each 16-bit channel keeps its high byte without rounding: 0x12FF becomes 0x12 and 0x56AB
    // becomes 0x56. The second argument becomes the top byte.
    EXPECT_EQ(QRPixelOfRGB48({0x12FF, 0x3400, 0x56AB}, 0xFF), 0xFF123456u);
    EXPECT_EQ(QRPixelOfRGB48(kQRGrey, 0), 0x00DDDDDDu);
    EXPECT_EQ(QRColorRefOfRGB48({0x12FF, 0x3400, 0x56AB}), 0x563412u);
    // A COLORREF holds red in its lowest byte. Going back, each byte becomes the high half and the
    // low half is zero, so 0x12FF would return as 0x1200.
    EXPECT_EQ(QRRGB48OfColorRef(0x563412), (TQRRGB48{0x1200, 0x3400, 0x5600}));
}

} // namespace
