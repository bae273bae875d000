/*
 * Checks how a colour scheme derives its palette from key colours and ramp weights, and how it is
 * saved as tagged text and read back. Changing a key colour or weight updates the derived colours
 * at once, with no separate call. Expected values are exact 16-bit channels, so a change in
 * rounding will show here.
 */
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRStream.h"

#include "ColorPrinters.h"
#include "support/QRTokenText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Written(TQRColorScheme& scheme)
{
    TQRMemoryStream stream;
    scheme.WriteTagged('CSch', stream);
    return QRWrittenText(stream);
}

} // namespace

TEST(QRColorScheme, DefaultSchemeColoursWithRoles)
{
    TQRColorScheme scheme;
    EXPECT_EQ(scheme.GetColor(TQRColorScheme::kLight), (TQRRGB48{65535, 65535, 56425}));
    EXPECT_EQ(scheme.GetColor(TQRColorScheme::kMedium), (TQRRGB48{59925, 56841, 46304}));
    EXPECT_EQ(scheme.GetColor(TQRColorScheme::kDark), (TQRRGB48{28678, 25594, 15057}));
    EXPECT_EQ(scheme.GetColor(TQRColorScheme::kEmboss), (TQRRGB48{33833, 39744, 44113}));
    EXPECT_EQ(scheme.GetColor(0), (TQRRGB48{0, 0, 0}));
}

TEST(QRColorScheme, TheEightThemeColoursTheApplicationTakes)
{
    // Scheme colours 3, 8, 13, 16, 17, 18, 1 and 2 become theme colours 0 to 7.
    const int32 sources[8] = {3, 8, 13, 16, 17, 18, 1, 2};
    // Colours 1, 2 and 3 are one key moved in brightness by equal steps per channel: from 1 to 2,
    // red falls 56903 - 42296 = 14607 and blue 63328 - 48721 = 14607.
    const TQRRGB48 expected[8] = {
        {31009, 31009, 37434}, {49804, 46720, 36183}, {33833, 39744, 44113}, {0, 65535, 65535},
        {30840, 30840, 37265}, {0, 65535, 0},         {56903, 56903, 63328}, {42296, 42296, 48721},
    };
    TQRColorScheme scheme;
    for (int32 theme = 0; theme < 8; ++theme)
        EXPECT_EQ(scheme.GetColor(sources[theme]), expected[theme]) << "theme " << theme;
}

TEST(QRColorScheme, TheTextRampFixesLuminanceWhateverTheTextColour)
{
    // The greys are 65535 times 1, 0.75, 0.5, 0.25 and 0 with the fraction dropped: 49151.25
    // becomes 49151.
    const TQRRGB48 ramp[5] = {{65535, 65535, 65535}, {49151, 49151, 49151}, {32767, 32767, 32767},
                              {16383, 16383, 16383}, {0, 0, 0}};
    for (TQRRGB48 text : {TQRRGB48{0, 0, 0}, TQRRGB48{65535, 65535, 65535}}) {
        TQRColorScheme scheme;
        scheme.SetKeyColor6(text);
        for (int32 i = 0; i < 5; ++i)
            EXPECT_EQ(scheme.GetColor(19 + i), ramp[i]) << "colour " << 19 + i;
    }
    TQRColorScheme scheme;
    scheme.SetKeyColor6({65535, 0, 0});
    // A coloured key keeps its tint: red stays at the ceiling while green and blue rise equally.
    EXPECT_EQ(scheme.GetColor(21), (TQRRGB48{65535, 22979, 22979}));
}

TEST(QRColorScheme, KeyColoursThreeToFiveAreCopiedAndWeightsRecompute)
{
    TQRColorScheme scheme;
    scheme.SetKeyColor3({1, 2, 3});
    scheme.SetKeyColor5({4, 5, 6});
    EXPECT_EQ(scheme.GetColor(16), (TQRRGB48{1, 2, 3}));
    EXPECT_EQ(scheme.GetColor(18), (TQRRGB48{4, 5, 6}));
    scheme.SetRampWeight(19, 0.5f);
    EXPECT_EQ(scheme.GetColor(19), (TQRRGB48{32767, 32767, 32767}));
    // Weights from a preferences file may be anything: beyond the ends they give the ends,
    // NaN gives black.
    scheme.SetRampWeight(19, 7.0f);
    EXPECT_EQ(scheme.GetColor(19), (TQRRGB48{65535, 65535, 65535}));
    scheme.SetRampWeight(19, -3.0f);
    EXPECT_EQ(scheme.GetColor(19), (TQRRGB48{0, 0, 0}));
    scheme.SetRampWeight(19, __builtin_nanf(""));
    EXPECT_EQ(scheme.GetColor(19), (TQRRGB48{0, 0, 0}));
}

TEST(QRColorScheme, TaggedFormRoundTripsKeyColoursAndTheWholeRamp)
{
    TQRColorScheme scheme;
    scheme.SetKeyColor1({1000, 2000, 3000});
    // Multiples of 1/32 are exact in binary and short in decimal, so the weights can be compared
    // for equality after the trip through text.
    for (int32 i = 0; i < TQRColorScheme::kSchemeColorCount; ++i)
        scheme.SetRampWeight(i, float(i) / 32.0f);
    const std::string text = Written(scheme);
    EXPECT_EQ(text.find("CSch {\r\n MajB {\r\n"), 0u) << text;
    const size_t ramp = text.find(" Ramp ");
    // Must stop here on failure: npos is the largest size_t and would let the order check below
    // pass for nearly any position.
    ASSERT_NE(ramp, std::string::npos);
    EXPECT_LT(text.find(" Text {"), ramp);

    TQRColorScheme read;
    TQRTextReader reader(text);
    read.ReadTaggedBlock(reader.stream);
    for (int32 key = 0; key < TQRColorScheme::kKeyColorCount; ++key)
        EXPECT_EQ(read.GetKeyColor(key), scheme.GetKeyColor(key)) << key;
    for (int32 i = 0; i < TQRColorScheme::kSchemeColorCount; ++i) {
        EXPECT_EQ(read.GetRampWeight(i), scheme.GetRampWeight(i)) << i;
        // Reading must also bring the derived colours up to date with the keys and weights.
        EXPECT_EQ(read.GetColor(i), scheme.GetColor(i)) << i;
    }
    EXPECT_EQ(Written(read), text);
}

TEST(QRColorScheme, AMalformedRampLeavesTheRampAsItWas)
{
    TQRColorScheme scheme;
    TQRTextReader reader("{ Ramp 0.5,0.5,oops }");
    // Two good weights come before the bad one, and neither may be stored: weight 0 stays 0.0
    // instead of becoming 0.5.
    EXPECT_THROW(scheme.ReadBlock(reader.stream), TQRException);
    EXPECT_EQ(scheme.GetRampWeight(0), 0.0f);
    EXPECT_EQ(scheme.GetRampWeight(1), 0.87f);
    EXPECT_EQ(scheme.GetColor(TQRColorScheme::kLight), (TQRRGB48{65535, 65535, 56425}));
}
