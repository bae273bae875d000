// The menu form: bytes as the menu reader reads them, keys, round trips, and the checks that
// tie bars, menus and the links together.
#include "RCToolTestSupport.h"

#include "RCForms.h"
#include "RCSource.h"

#include "QRMenuBase.h"

namespace {

// Runs the parser alone on text in memory. An empty result stands for a refusal: there were
// errors, or the source did not give exactly one resource. Messages are appended, so the caller
// passes an empty string to see those of one run.
std::vector<uint8> Compile(const std::string& source, std::string* messages = nullptr)
{
    TRCDiagnostics diagnostics;
    std::vector<TRCSourceResource> resources;
    RCParseSource("menus.dsrc", source, diagnostics, resources);
    if (messages)
        for (const std::string& m : diagnostics.GetMessages())
            *messages += m + "\n";
    return resources.size() == 1 && !diagnostics.HasErrors() ? resources[0].bytes : std::vector<uint8>();
}

std::vector<uint8> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8> bytes;
    for (int v : values)
        bytes.push_back(uint8(v));
    return bytes;
}

TEST(RCMenuForm, MenuBytesPadTheCommandToAnEvenOffset)
{
    // Header 14 bytes + title "F" (2) = 16; item "Ab" (3) + 4 bytes = 23: one pad byte.
    std::vector<uint8> bytes = Compile("resource 'CMNU' 5\ntitle \"F\"\nitem \"Ab\" key ctrl+Q command 1036\n"
                                       "separator\nsubmenu \"More\" 7\n");
    // After an item's title come icon, key, mark and style, one byte each, a pad byte if the
    // offset is odd, then the 4-byte command; 1036 is 0x040C. The separator's command starts at
    // offset 34 and needs no pad. A submenu has 27 as its key byte and the submenu's number, 7, as
    // its mark.
    std::vector<uint8> expected = Bytes({0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'F',
                                         2, 'A', 'b', 0, 'Q', 0, 0, 0, 0, 0, 0x04, 0x0C,
                                         1, '-', 0, 0, 0, 0, 0, 0, 0, 0,
                                         4, 'M', 'o', 'r', 'e', 0, 27, 7, 0, 0, 0, 0, 0, 0});
    // A zero where the next title's length would stand ends the items.
    expected.push_back(0);
    EXPECT_EQ(bytes, expected);
}

TEST(RCMenuForm, KeysTakeTheirModifierOffsets)
{
    struct TCase {
        const char* key;
        int byte;
    };
    // Shift adds 64, alt 128, both 192, kept to one byte: A is 65 + 192 = 257, stored as 1.
    // Letters are stored as capitals.
    const TCase cases[] = {{"ctrl+q", 'Q'}, {"ctrl+shift+S", 'S' + 64}, {"ctrl+alt+X", 'X' + 128},
                           {"ctrl+alt+shift+A", ('A' + 192) & 0xFF}, {"ctrl+,", ','}};
    for (const TCase& c : cases) {
        std::vector<uint8> bytes =
            Compile(std::string("resource 'CMNU' 1\ntitle \"T\"\nitem \"I\" key ") + c.key + " command 1\n");
        ASSERT_GT(bytes.size(), 20u) << c.key;
        // Header 14, title "T" 2, item "I" 2 and the icon byte 1 put the key at offset 19. The
        // size check above keeps this index inside the bytes.
        EXPECT_EQ(bytes[14 + 2 + 2 + 1], c.byte) << c.key;
    }
    // With alt and shift, [ would give 91 + 192 = 283, stored as 27, the same key byte that marks
    // a submenu.
    for (const char* bad : {"Q", "shift+Q", "ctrl+", "ctrl+~", "ctrl+alt+shift+[", "ctrl+meta+Q"}) {
        std::string messages;
        EXPECT_TRUE(Compile(std::string("resource 'CMNU' 1\ntitle \"T\"\nitem \"I\" key ") + bad + "\n", &messages)
                        .empty())
            << bad;
        EXPECT_NE(messages.find("menus.dsrc:3"), std::string::npos) << messages;
    }
}

TEST(RCMenuForm, BadMenusAreRefusedWithTheirLine)
{
    // An empty item title would have length 0, which reads as the end of the items, and 300 does
    // not fit the one byte a submenu number gets.
    for (const char* source : {"resource 'CMNU' 1\nitem \"I\"\n", "resource 'CMNU' 1\ntitle \"T\"\nitem \"\"\n",
                               "resource 'CMNU' 1\ntitle \"T\"\nitem \"I\" colour 3\n",
                               "resource 'CMNU' 1\ntitle \"T\"\nsubmenu \"S\" 300\n",
                               "resource 'MBAR' 1\nmenus\n", "resource 'STR#' 1 menu\nmenus 1\n"}) {
        std::string messages;
        EXPECT_TRUE(Compile(source, &messages).empty()) << source;
        EXPECT_FALSE(messages.empty()) << source;
    }
}

class RCMenuBuild : public TRCToolTest {};

TEST_F(RCMenuBuild, UnpacksToTheMenuFormAndBuildsTheSameBytes)
{
    // Z with all modifiers gives 90 + 192 = 282, stored as 26, just below the submenu mark.
    // Submenu 2 has no menu here, and the build accepts that; the bar's two menus both exist.
    const std::string menus = "resource 'MBAR' 128\nmenus 1 -2\n"
                              "resource 'CMNU' 1\ntitle \"&File\"\nitem \"&Quit\" key ctrl+Q command 1036\n"
                              "item \"Odd\" key ctrl+alt+shift+Z command -5 icon 3 style 1 mark 18\nseparator\n"
                              "submenu \"Sub\" 2\n"
                              "resource 'CMNU' -2\ntitle \"x\"\n";
    TRCRun build = BuildFrom("src", {{"menus.dsrc", menus}}, "menus.rsr");
    ASSERT_EQ(build.status, 0) << build.err;
    TRCRun unpack = Run({"unpack", At("menus.rsr"), At("unpacked")});
    ASSERT_EQ(unpack.status, 0) << unpack.err;
    EXPECT_NE(Get("unpacked/CMNU_1.dsrc").find("item \"&Quit\" key ctrl+Q command 1036"), std::string::npos)
        << Get("unpacked/CMNU_1.dsrc");
    EXPECT_NE(Get("unpacked/MBAR_128.dsrc").find("menus 1 -2"), std::string::npos);
    EXPECT_EQ(RoundTrip("menus.rsr", "again"), List("menus.rsr"));
}

TEST_F(RCMenuBuild, ABarNamesOnlyMenusThatExistAndLinksStayBelowTheHelpItems)
{
    // Menu 1 exists and 9 does not, so the message must name 9.
    TRCRun missing = BuildFrom("a", {{"m.dsrc", "resource 'MBAR' 128\nmenus 1 9\nresource 'CMNU' 1\ntitle \"F\"\n"}},
                               "a.rsr");
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("'CMNU' 9"), std::string::npos) << missing.err;

    std::string links = "resource 'STR#' 10011\n";
    // Tests both sides of the limit: 29 links build, and the same list with one more is refused.
    for (int i = 0; i < 29; ++i)
        links += "\"Link{}https://example.org/\"\n";
    EXPECT_EQ(BuildFrom("b", {{"l.dsrc", links}}, "b.rsr").status, 0);
    TRCRun tooMany = BuildFrom("c", {{"l.dsrc", links + "\"One more{}https://example.org/\"\n"}}, "c.rsr");
    EXPECT_NE(tooMany.status, 0);
    EXPECT_NE(tooMany.err.find("more than 29 links"), std::string::npos) << tooMany.err;
}

} // namespace
