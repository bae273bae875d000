/*
 * Checks the functions that tint one pixel and the ones that read a key's number or word out of a
 * resource name. The inputs are packed 32-bit pixels, alpha in the top byte and blue in the
 * lowest, and the results are compared bit for bit, so a change of rounding shows at once.
 */
#include "QRString.h"
#include "QRThemeColors.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

constexpr uint32 Grey(uint32 g, uint32 alpha = 0xFF)
{
    return alpha << 24 | g << 16 | g << 8 | g;
}

constexpr uint32 Rgb(uint32 r, uint32 g, uint32 b, uint32 alpha = 0xFF)
{
    return alpha << 24 | r << 16 | g << 8 | b;
}

} // namespace

// Below the colour's luminance the channels scale down: for grey 58, 255 * 58 / 58.65 = 252.2,
// stored as 252. Above it they move towards white: for grey 128, (128 - 58.65) / (255 - 58.65) =
// 0.353, which lifts green and blue from 0 to 90.
TEST(QRThemeTint, MovesTheColourToTheGreysLuminance)
{
    // Red has luminance 58.65; white 255.
    const std::vector<std::tuple<uint32, uint32, uint32>> cases = {
        {Rgb(255, 0, 0), 58, Rgb(252, 0, 0)},     {Rgb(255, 0, 0), 59, Rgb(255, 0, 0)},
        {Rgb(255, 0, 0), 128, Rgb(255, 90, 90)},  {Rgb(255, 0, 0), 0, Rgb(0, 0, 0)},
        {Rgb(255, 0, 0), 255, Rgb(255, 255, 255)}, {Rgb(255, 255, 255), 254, Rgb(254, 254, 254)},
        {Rgb(255, 255, 255), 255, Rgb(255, 255, 255)}, {Rgb(0, 0, 0), 77, Rgb(77, 77, 77)},
    };
    for (const auto& [color, grey, expected] : cases)
        EXPECT_EQ(QRThemeTint(color, Grey(grey)), expected) << std::hex << color << " grey " << std::dec << grey;
}

TEST(QRThemeTint, AGreyAtTheColoursLuminanceGivesTheColourAndAlphaComesFromThePixel)
{
    // Default theme colour 1 (194, 182, 141) has luminance 181.89: grey 181 is just darker,
    // grey 182 just lighter; both stay within a step of the colour.
    EXPECT_EQ(QRThemeTint(Rgb(194, 182, 141), Grey(182, 0x40)), Rgb(194, 182, 141, 0x40));
    EXPECT_EQ(QRThemeTint(Rgb(194, 182, 141), Grey(181, 0)) & 0xFF000000u, 0u);
    // Only the blue byte of the pixel counts.
    EXPECT_EQ(QRThemeTint(Rgb(255, 0, 0), Rgb(1, 2, 128)), Rgb(255, 90, 90));
}

TEST(QRChipTint, ScalesByAFactorJustBelowOneOver255)
{
    // Results are cut, not rounded: 200 times full grey comes out a hair under 200 and is stored
    // as 199. Zero stays zero.
    EXPECT_EQ(QRChipTint(Rgb(200, 100, 0), Grey(255)), Rgb(199, 99, 0));
    EXPECT_EQ(QRChipTint(Rgb(200, 100, 0), Grey(0, 0x80)), Rgb(0, 0, 0, 0x80));
    EXPECT_EQ(QRChipTint(Rgb(255, 255, 255), Grey(128)), Rgb(127, 127, 127));
}

TEST(QRNameKeys, ThemeIndexAndChipTintFromTheResourceName)
{
    // A number counts only if it directly follows its key, spaces aside, ends at a space or the
    // end of the name, and fits an int32. Otherwise the answer is -1, also for negative numbers.
    const std::vector<std::pair<const char*, int32>> themes = {
        {"{T} 3", 3},
        {"Button face {T}   7 more words", 7},
        {"{T}0", 0},
        {"{T}+12", 12},
        {"{T} 2147483647", 2147483647},
        {"{T}", -1},
        {"{T} ", -1},
        {"{T}3x", -1},
        {"{T}x3", -1},
        {"no key 3", -1},
        {"{T} -5", -1},
        {"{T} 99999999999", -1},
        {"{T} 2147483648", -1},
        {"{T} 3.5", -1},
        {"{TChp} 1", -1},
    };
    for (const auto& [name, index] : themes)
        EXPECT_EQ(QRNameKeyNumber(TQRString255(name), kQRThemeKey), index) << name;

    EXPECT_EQ(QRNameKeyNumber(TQRString255("{TChp} 1 {T} 2"), kQRChipTintKey), 1);
    EXPECT_EQ(QRNameKeyNumber(TQRString255("{TChp} 1 {T} 2"), kQRThemeKey), 2);
    EXPECT_EQ(QRNameKeyNumber(TQRString255("{TChp} yes"), kQRChipTintKey), -1);

    // The word starts out filled, so the calls must overwrite it; a failed lookup has to empty it
    // too.
    TQRString255 word("left");
    EXPECT_TRUE(QRFindNameKeyWord(TQRString255("a {T}  word rest"), kQRThemeKey, word));
    EXPECT_STREQ(word.Buffer(), "word");
    EXPECT_FALSE(QRFindNameKeyWord(TQRString255("a b"), kQRThemeKey, word));
    EXPECT_STREQ(word.Buffer(), "");
}
