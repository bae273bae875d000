/*
 * Checks what a font spec answers when it holds its own values and when it reads them through a
 * standard font. Read() collects the four answers and ExpectRead() compares them, so a case is one
 * change to a spec plus one expected TRead. The standard fonts are shared state: tests overwrite a
 * slot, set whole families or resolve them against the font list, then read the result back
 * directly or through a new spec. The byte swapping helpers are checked at the end.
 */
#include "QRByteSwap.h"
#include "QRFont.h"
#include "QRFontList.h"
#include "QRFontSpec.h"

#include "FontTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Name(const TQRFontSpec& spec)
{
    TQRString63 name;
    spec.GetName(name);
    return name.Buffer();
}

struct TRead {
    std::string name;
    // An own size that is still 0 reads as -1, as the SetStyle case expects.
    int16 size;
    int16 style;
    // Number of the standard font the spec follows, or -1 for none; a new spec gives 2.
    int32 index;
};

TRead Read(const TQRFontSpec& spec)
{
    return {Name(spec), spec.GetSize(), spec.GetStyle(), spec.GetStandardIndex()};
}

void ExpectRead(const TQRFontSpec& spec, const TRead& expected, const char* what)
{
    const TRead got = Read(spec);
    // EXPECT rather than ASSERT, so that one wrong field does not hide the others.
    EXPECT_EQ(got.name, expected.name) << what;
    EXPECT_EQ(got.size, expected.size) << what;
    EXPECT_EQ(got.style, expected.style) << what;
    EXPECT_EQ(got.index, expected.index) << what;
}

using QRFontSpecTest = TQRFontListFixture;

} // namespace

TEST_F(QRFontSpecTest, StandardFontsAreFiveSizesPlainAndItalic)
{
    constexpr int16 kSizes[] = {8, 9, 10, 14, 16};
    for (int32 i = 0; i < kQRStandardFontCount; ++i) {
        const TQRFontSpec& spec = QRGetStandardFont(i);
        EXPECT_TRUE(spec.HasOwnValues());
        // Index 8 gives 8 % 5 = 3, so size 14, and lies past the first five, so italic.
        ExpectRead(spec, {i < 5 ? "LumoFont" : "LumoFont Italic", kSizes[i % 5], int16(i < 5 ? 0 : kQRStyleItalic), i},
                   "standard");
    }
}

TEST_F(QRFontSpecTest, InheritanceAndSetters)
{
    struct TCase {
        const char* what;
        void (*change)(TQRFontSpec&);
        TRead expected;
    };
    const TCase cases[] = {
        {"new spec reads standard font 2", [](TQRFontSpec&) {}, {"LumoFont", 10, 0, 2}},
        // Own fields are still the initial "" and 0.
        {"SetSize", [](TQRFontSpec& s) { s.SetSize(12); }, {"", 12, 0, -1}},
        {"SetStyle", [](TQRFontSpec& s) { s.SetStyle(kQRStyleBold); }, {"", -1, kQRStyleBold, -1}},
        {"SetName A keeps the index", [](TQRFontSpec& s) { s.SetName(TQRString63("A")); }, {"LumoFont", 10, 0, 2}},
        {"SetName a after a name",
         [](TQRFontSpec& s) {
             // "Courier" has already moved the index to -1, so the "a" that follows cannot fall
             // back on standard font 2 as "A" does on a new spec; the name reads empty instead.
             s.SetName(TQRString63("Courier"));
             s.SetName(TQRString63("a"));
         },
         {"", -1, 0, -1}},
        {"SetName other", [](TQRFontSpec& s) { s.SetName(TQRString63("Courier")); }, {"Courier", -1, 0, -1}},
        {"SetName empty inherits the default",
         [](TQRFontSpec& s) {
             s.InitNamed(TQRString63("Courier"), 12, kQRStyleBold);
             s.SetName(TQRString63(""));
         },
         // Own values stay set, so the own (now empty) name is read.
         {"", 12, kQRStyleBold, 2}},
        {"SetStandardIndex copies the standard spec",
         [](TQRFontSpec& s) {
             // The 30 must not survive: standard font 8 brings its own size 14.
             s.SetSize(30);
             s.SetStandardIndex(8);
         },
         {"LumoFont Italic", 14, kQRStyleItalic, 8}},
        {"SetStandardIndex -1 keeps the fields",
         [](TQRFontSpec& s) {
             s.InitNamed(TQRString63("Courier"), 12, 0);
             s.SetStandardIndex(-1);
         },
         {"Courier", 12, 0, -1}},
    };
    for (const TCase& c : cases) {
        TQRFontSpec spec;
        c.change(spec);
        ExpectRead(spec, c.expected, c.what);
    }
}

TEST_F(QRFontSpecTest, InheritingAStandardFontWithoutOwnValuesFallsBack)
{
    // The default slot now holds a spec that itself has no own values. A new spec reading through
    // it gets the fallback size 11 instead of the slot's usual 10.
    QRGetStandardFont(kQRDefaultStandardFont) = TQRFontSpec();
    ExpectRead(TQRFontSpec(), {"", 11, 0, 2}, "fallback");
}

TEST_F(QRFontSpecTest, Equality)
{
    TQRFontSpec a, b;
    EXPECT_TRUE(a.Equals(b));
    // Equal indexes other than -1 are enough, whatever the fields say.
    a.SetStandardIndex(3);
    b.SetStandardIndex(3);
    EXPECT_TRUE(a.Equals(b));
    b.SetStandardIndex(4);
    EXPECT_FALSE(a.Equals(b));

    TQRFontSpec named, same, other;
    named.InitNamed(TQRString63("Courier"), 12, kQRStyleBold);
    same.InitNamed(TQRString63("Courier"), 12, kQRStyleBold);
    EXPECT_TRUE(named.Equals(same));
    // The unary plus turns each lambda into a plain function pointer; without it the three would
    // have different types and the list could not be deduced. Each differs from named in one
    // value, the first only in the case of the name.
    for (auto change : {+[](TQRFontSpec& s) { s.InitNamed(TQRString63("courier"), 12, kQRStyleBold); },
                        +[](TQRFontSpec& s) { s.InitNamed(TQRString63("Courier"), 13, kQRStyleBold); },
                        +[](TQRFontSpec& s) { s.InitNamed(TQRString63("Courier"), 12, 0); }}) {
        change(other);
        EXPECT_FALSE(named.Equals(other));
    }
}

TEST_F(QRFontSpecTest, StandardFamilyComesFromTheInterfaceFiles)
{
    TQRFontPtr plain = LoadFont(kSansPath);
    TQRFontPtr italic = LoadFont(kItalicPath);
    ASSERT_TRUE(plain && italic);
    // Family 0 covers standard fonts 0 to 4 and family 1 covers 5 to 9. Both files carry the same
    // family name, so the style alone tells the halves apart below.
    QRSetStandardFontFamily(0, *plain.Get());
    QRSetStandardFontFamily(1, *italic.Get());
    for (int32 i = 0; i < kQRStandardFontCount; ++i) {
        const TQRFontSpec& spec = QRGetStandardFont(i);
        EXPECT_EQ(Name(spec), "DejaVu Sans");
        EXPECT_EQ(spec.GetStyle(), i < 5 ? 0 : kQRStyleItalic);
        EXPECT_EQ(spec.GetStandardIndex(), i);
        EXPECT_TRUE(spec.HasOwnValues());
    }
    // A spec inheriting one reads the new family.
    EXPECT_EQ(Name(TQRFontSpec()), "DejaVu Sans");
}

TEST_F(QRFontSpecTest, ResolvingTakesTheFoundOrDefaultFont)
{
    // "LumoFont" is not in the list: the default font (regular DejaVu Sans) replaces it, its
    // plain style replacing the italic one too.
    QRResolveStandardFonts();
    for (int32 i = 0; i < kQRStandardFontCount; ++i) {
        EXPECT_EQ(Name(QRGetStandardFont(i)), "DejaVu Sans");
        EXPECT_EQ(QRGetStandardFont(i).GetStyle(), 0);
        EXPECT_EQ(QRGetStandardFont(i).GetStandardIndex(), i);
    }
}

TEST_F(QRFontSpecTest, ResolvingWithoutAnyFontKeepsTheSpecs)
{
    class TEmpty : public TQRSystemFontCatalog {
        void ListFaces(TQRArray<TQRSystemFontFace>&) override {}
        void GetGUIFamily(TQRString& out) override { out.AssignCString(""); }
    } empty;
    QRSetSystemFontCatalog(&empty);
    QRResolveStandardFonts();
    // Establishes the premise: with no default font there is nothing to put in place of the
    // missing "LumoFont".
    ASSERT_EQ(QRGetFontList()->DefaultFont(), nullptr);
    EXPECT_EQ(Name(QRGetStandardFont(0)), "LumoFont");
    EXPECT_EQ(Name(QRGetStandardFont(9)), "LumoFont Italic");
}

TEST(QRByteSwap, ReversesBytesInPlace)
{
    uint16 half = 0x1234;
    EXPECT_EQ(QRSwap16(half), 0x3412);
    EXPECT_EQ(half, 0x3412);
    uint32 word = 0x12345678;
    QRSwap32U(word);
    EXPECT_EQ(word, 0x78563412u);
    // The top bit is set, so a swap that shifts the signed value would smear sign bits into the
    // result. Bytes 80 FF 00 01 must come back as 01 00 FF 80.
    int32 negative = int32(0x80FF0001);
    QRSwap32(negative);
    EXPECT_EQ(uint32(negative), 0x0100FF80u);
}
