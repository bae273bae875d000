/*
 * Writes colour and font records as token text, compares the exact text where the layout matters,
 * and reads it back. A tag and the record behind it are read by separate calls, so a reader must
 * have consumed the tag before the record function runs. Record readers change an object that
 * already has values, which is why several tests start from non-default ones.
 */
#include "QRColorRecord.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRFontRecord.h"
#include "QRFontSpec.h"
#include "QRStream.h"
#include "QRToken.h"

#include "support/QRFuzzSeed.h"
#include "support/QRTokenText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Gives 0 when the action finishes without throwing, so a test expecting an error code also fails
// if nothing was thrown. Exceptions of other types pass through to the test framework.
int32 ThrownCode(const std::function<void()>& action)
{
    try {
        action();
    } catch (const TQRException& e) {
        return e.GetCode();
    }
    return 0;
}

std::string WrittenFont(const TQRFontSpec& spec)
{
    TQRMemoryStream stream;
    TokenWriteFontSpec(stream, 'TxtS', spec);
    return QRWrittenText(stream);
}

// The starting spec is taken by value and read over, so fields absent from the text keep what the
// caller passed in. The tag has to go first, because the record reader expects to stand at the
// brace.
TQRFontSpec ReadFont(const std::string& text, TQRFontSpec spec = {})
{
    TQRTextReader reader(text);
    EXPECT_EQ(TokenReadTag(reader.stream), 'TxtS');
    TokenReadFontSpec(reader.stream, spec);
    return spec;
}

std::string Name(const TQRFontSpec& spec)
{
    TQRString63 name;
    spec.GetName(name);
    return name.Buffer();
}

} // namespace

TEST(QRColorRecord, WritesChannelsUnsignedAndReadsThemBack)
{
    TQRMemoryStream stream;
    TokenWriteColor(stream, 'Colr', TQRRGB48{65535, 65535, 65535});
    const std::string text = QRWrittenText(stream);
    EXPECT_EQ(text, "Colr {\r\n RedT 65535\r\n GrnT 65535\r\n BluT 65535\r\n }\r\n");
    EXPECT_TRUE(QRWriteFuzzSeed("TokenFuzz", "color-white", text));

    TQRTextReader reader(text);
    EXPECT_EQ(TokenReadTag(reader.stream), 'Colr');
    TQRRGB48 color = {1, 2, 3};
    TokenReadColor(reader.stream, color);
    EXPECT_EQ(color, (TQRRGB48{65535, 65535, 65535}));
}

TEST(QRColorRecord, MissingChannelsKeepTheirValues)
{
    // A channel written signed reads back as its unsigned value.
    TQRTextReader reader("{ GrnT -1 CInd 4 }");
    // GrnT -1 keeps its low 16 bits and becomes 65535, while red and blue stay at 10 and 30. CInd
    // means nothing to a plain colour and is passed over without an error.
    TQRRGB48 color = {10, 20, 30};
    TokenReadColor(reader.stream, color);
    EXPECT_EQ(color, (TQRRGB48{10, 65535, 30}));

    TQRTextReader bad("{ RedT red }");
    EXPECT_EQ(ThrownCode([&] { TokenReadColor(bad.stream, color); }), kQRErrIO);
}

TEST(QRColorRecord, IndexedRecordWritesTheIndexAfterTheChannels)
{
    TQRMemoryStream stream;
    TokenWriteIndexedColor(stream, 'Fill', TQRIndexedColor{{65535, 32768, 0}, 17});
    const std::string text = QRWrittenText(stream);
    EXPECT_EQ(text, "Fill {\r\n RedT 65535\r\n GrnT 32768\r\n BluT 0\r\n CInd 17\r\n }\r\n");
    EXPECT_TRUE(QRWriteFuzzSeed("TokenFuzz", "color-indexed", text));

    TQRTextReader reader(text);
    EXPECT_EQ(TokenReadTag(reader.stream), 'Fill');
    TQRIndexedColor color;
    TokenReadIndexedColor(reader.stream, color);
    EXPECT_EQ(color, (TQRIndexedColor{{65535, 32768, 0}, 17}));
}

TEST(QRColorRecord, IndexedRecordReadsOverTheCurrentOne)
{
    struct Case {
        const char* text;
        TQRIndexedColor expected;
    };
    const Case cases[] = {
        // Without 'CInd' the index stays; signed channels read as unsigned.
        {"{ RedT -1 GrnT 2 BluT 3 }", {{65535, 2, 3}, 7}},
        {"{ CInd 0 }", {{10, 20, 30}, 0}},
        // A short widened: the sign stays.
        {"{ CInd -2 }", {{10, 20, 30}, -2}},
        {"{ BluT 40000 CInd 23 }", {{10, 20, 40000}, 23}},
    };
    for (const Case& c : cases) {
        TQRTextReader reader(c.text);
        // Made anew for each case, so that a channel or index left out of the text shows the
        // starting value and not one from the case before.
        TQRIndexedColor color{{10, 20, 30}, 7};
        TokenReadIndexedColor(reader.stream, color);
        EXPECT_EQ(color, c.expected) << c.text;
    }
    TQRTextReader bad("{ CInd blue }");
    TQRIndexedColor color;
    EXPECT_EQ(ThrownCode([&] { TokenReadIndexedColor(bad.stream, color); }), kQRErrIO);
}

TEST(QRColorRecord, IndexedColorResolvesThroughTheScheme)
{
    // Index 0 means the record's own channels; 7 and 23 take the scheme's entry and ignore them.
    const TQRRGB48 own = {1000, 2000, 3000};
    EXPECT_EQ((TQRIndexedColor{own, 0}).Resolve(), own);
    EXPECT_EQ((TQRIndexedColor{own, 7}).Resolve(), QRGlobalColorScheme.GetColor(7));
    EXPECT_EQ((TQRIndexedColor{own, 23}).Resolve(), QRGlobalColorScheme.GetColor(23));
    // Out of the scheme's range: the own colour, never a read past its table.
    for (int32 index : {-1, 24, 32767})
        EXPECT_EQ((TQRIndexedColor{own, index}).Resolve(), own) << index;
}

TEST(QRFontRecord, DefaultSpecWritesNothing)
{
    // Nothing at all is written here, not even the tag, so code that reads such a record back must
    // cope with its absence.
    EXPECT_EQ(WrittenFont(TQRFontSpec()), "");
    // Inheriting another standard font, or a style of its own, is written.
    TQRFontSpec italic;
    italic.SetStandardIndex(7);
    EXPECT_NE(WrittenFont(italic), "");
}

TEST(QRFontRecord, WritesResolvedValuesInOrder)
{
    TQRFontSpec spec;
    // Face 5 in the text is the style, bold and underline combined. A font set by name inherits
    // from no standard font, which is written as UISt -1.
    spec.InitNamed(TQRString63("Courier"), 12, kQRStyleBold | kQRStyleUnderline);
    const std::string text = WrittenFont(spec);
    EXPECT_EQ(text, "TxtS {\r\n Face 5\r\n LogS 12\r\n FntN \"Courier\"\r\n UISt -1\r\n }\r\n");
    EXPECT_TRUE(QRWriteFuzzSeed("TokenFuzz", "font-courier", text));
    TQRFontSpec read = ReadFont(text);
    EXPECT_TRUE(read.Equals(spec));
    EXPECT_EQ(read.GetStyle(), 5);
    EXPECT_EQ(Name(read), "Courier");
}

TEST(QRFontRecord, SpecsReadBackAsWritten)
{
    TQRFontSpec standard;
    standard.SetStandardIndex(5);
    TQRFontSpec styled;
    // The top bit makes the int16 negative (0x8000 alone is -32768), so this spec also shows that
    // the sign survives the trip through text.
    styled.SetStyle(int16(0x8000 | kQRStyleItalic));
    TQRFontSpec sized;
    sized.SetSize(18);
    for (const TQRFontSpec& spec : {standard, styled, sized}) {
        // ReadFont expects a tag, so each of the three specs must differ enough from the default
        // to be written.
        TQRFontSpec read = ReadFont(WrittenFont(spec));
        EXPECT_EQ(read.GetStandardIndex(), spec.GetStandardIndex());
        EXPECT_EQ(read.GetStyle(), spec.GetStyle());
        EXPECT_EQ(read.GetSize(), spec.GetSize());
        EXPECT_EQ(Name(read), Name(spec));
    }
}

TEST(QRFontRecord, MalformedFields)
{
    TQRFontSpec spec;
    // A standard index of 10 or -2 is refused, although -1 is a value the writer itself produces.
    // The other two have a word where a number belongs and a name without its string.
    for (const char* text : {"TxtS { UISt 10 }", "TxtS { UISt -2 }", "TxtS { LogS big }", "TxtS { FntN }"}) {
        TQRTextReader reader(text);
        // Read outside the checked call, so that the error code can only come from the record
        // reader.
        TokenReadTag(reader.stream);
        EXPECT_EQ(ThrownCode([&] { TokenReadFontSpec(reader.stream, spec); }), kQRErrIO) << text;
    }
}
