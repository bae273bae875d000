#include "RCToolTestSupport.h"

#include "RCSource.h"

#include <fstream>

namespace {

using QRResourceTest::BuildRaw;
using QRResourceTest::TRaw;
using QRResourceTest::TRawLayout;
using QRResourceTest::WriteBytes;

class RCRoundTrip : public TRCToolTest {
protected:
    std::string Source(const std::string& folder, const std::string& leaf) const { return Get(folder + "/" + leaf); }
    // The form unpack chose: the last word of the source's first line.
    std::string FormOf(const std::string& folder, const std::string& leaf) const
    {
        std::string text = Source(folder, leaf);
        std::string header = text.substr(0, text.find('\n'));
        return header.substr(header.rfind(' ') + 1);
    }
};

const std::string kFileTypes = std::string("\x00\x01" "rsr " "Resource File\x00" "\x00\x01" "rsr "
                                           "\x00\x01" "rsr\x00", 32);

// What other writers may leave: LF-only tagged text, bytes without a UTF-8 form, texts that
// do not parse as their type, empty data, every attribute bit, odd names.
std::vector<TRaw> ForeignResources()
{
    return {
        {'STR#', 1, 0x00, std::nullopt, std::string("\x00\x03\x02\r\t\x03\x81\n\"\x00", 10)},
        {'STR#', 2, 0x04, std::string("\x01\x9D\"\\ \x00", 6), std::string("\x00\x01\x01x" "tail", 8)},
        {'STR#', 3, 0xFD, std::string(), std::string()},
        {'Wind', 128, 0x20, std::string("window"),
         "PCls {\r\n ClsN \"TVLPartHierarchyPart\"\r\n PExt ''''\r\n RClN \"TGWWindoidPart\"\r\n Wind {\r\n"
         "  Titl \"a\rb\"\r\n  PVrs 1\r\n  }\r\n }\r\n"},
        {'Wind', 129, 0x00, std::nullopt, "PCls {\n Titl \"unix\"\n}\n"},
        {'Dlog', 5, 0x08, std::nullopt, "PCls {\r\n Titl \"\x81\"\r\n}\r\n"},
        {'Node', -7, 0x00, std::nullopt, std::string()},
        {'FTYP', 200, 0x00, std::nullopt, kFileTypes},
        {'FTYP', 201, 0x00, std::nullopt, std::string("\x00\x01" "rsr " "R\x00" "\x00\x00" "\x00\x01" "RSR ", 15)},
        {'\x01\'"\\', -32768, 0x51, std::string("\xFF"), std::string("\x00\xFF\x10", 3)},
        {'Text', 10, 0x00, std::nullopt, std::string("one\rtwo\x00", 8)},
        {'Text', 11, 0x00, std::nullopt, std::string("one\x00two\x00", 8)},
    };
}

TEST_F(RCRoundTrip, ForeignFilesListTheSameAfterUnpackAndBuild)
{
    const std::vector<TRawLayout> layouts = {
        {},
        {.dataOffset = 512, .padding = 3, .namesReversed = true, .reservedByte = 0xEE},
        {.dataOffset = 300, .mapFirst = true},
    };
    for (size_t i = 0; i < layouts.size(); ++i) {
        const std::string stem = "foreign" + std::to_string(i);
        WriteBytes(At(stem + ".rsr"), BuildRaw(ForeignResources(), layouts[i]));
        const std::string listing = List(stem + ".rsr");
        ASSERT_EQ(std::count(listing.begin(), listing.end(), '\n'), 12) << listing;
        EXPECT_EQ(RoundTrip(stem + ".rsr", stem), listing) << stem;
    }
    // Readable forms where the bytes allow, raw hex where they do not.
    const std::string src = "foreign0-src";
    EXPECT_EQ(FormOf(src, "STR#_1.dsrc"), "strings");
    EXPECT_EQ(FormOf(src, "STR#_2.dsrc"), "hex");      // bytes behind the last item
    EXPECT_EQ(FormOf(src, "Wind_128.dsrc"), "hex");    // a tree not as the framework writes it
    EXPECT_EQ(FormOf(src, "Wind_129.dsrc"), "hex");    // LF-only line ends
    EXPECT_EQ(FormOf(src, "Dlog_5.dsrc"), "hex");      // a byte without a UTF-8 form
    EXPECT_EQ(FormOf(src, "FTYP_200.dsrc"), "fields");
    EXPECT_EQ(FormOf(src, "FTYP_201.dsrc"), "hex");    // an extension not as authored
    EXPECT_EQ(FormOf(src, "%01%27%22%5C_-32768.dsrc"), "hex");
    EXPECT_EQ(FormOf(src, "Text_10.dsrc"), "fields");
    EXPECT_EQ(FormOf(src, "Text_11.dsrc"), "hex");     // two texts are no single C string
    EXPECT_EQ(Source(src, "Text_10.dsrc"), "resource 'Text' 10 fields\ncstring \"one\\rtwo\"\n");
    EXPECT_EQ(Source(src, "STR#_1.dsrc"), "resource 'STR#' 1 strings\n\"\\r\\t\"\n\"\\x81\\x0A\\\"\"\n\"\"\n");
    EXPECT_EQ(Source(src, "STR#_3.dsrc"),
              "resource 'STR#' 3 name \"\" preload protected purgeable attributes 0xD1 hex\n");
}

TEST_F(RCRoundTrip, FilesNoSourceCanRebuildAreRefused)
{
    WriteBytes(At("dup.rsr"), BuildRaw({{'STR#', 1, 0, std::nullopt, "a"}, {'STR#', 1, 0, std::nullopt, "b"}}));
    TRCRun dup = Run({"unpack", At("dup.rsr"), At("dup-src")});
    EXPECT_EQ(dup.status, 1);
    EXPECT_NE(dup.err.find("'STR#' 1 is in the file twice"), std::string::npos) << dup.err;
    EXPECT_FALSE(std::filesystem::exists(At("dup-src")));
    // The listing still shows both, in file order.
    EXPECT_EQ(List("dup.rsr"), "'STR#' 1 0x00 1 " + TRCSha256Text("a", 1) + " -\n'STR#' 1 0x00 1 " +
                                   TRCSha256Text("b", 1) + " -\n");

    // The core clears a stored changed bit as it reads the map, so such a file lists and
    // rebuilds without it.
    WriteBytes(At("changed.rsr"), BuildRaw({{'STR#', 1, 0x06, std::nullopt, ""}}));
    const std::string changed = List("changed.rsr");
    EXPECT_EQ(changed, "'STR#' 1 0x04 0 " + TRCSha256Text("", 0) + " -\n");
    EXPECT_EQ(RoundTrip("changed.rsr", "changed"), changed);

    WriteBytes(At("good.rsr"), BuildRaw({{'STR#', 1, 0, std::nullopt, std::string("\0\0", 2)}}));
    Put("full/keep.txt", "mine");
    TRCRun full = Run({"unpack", At("good.rsr"), At("full")});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("must be empty or not exist"), std::string::npos);
    EXPECT_EQ(Get("full/keep.txt"), "mine");
}

TEST_F(RCRoundTrip, TheDataFileUnpacksIntoReadableSourcesAndBuildsBack)
{
    std::filesystem::copy_file(QR_DATA_FILE, At("data.dta"));
    const std::string listing = List("data.dta");
    EXPECT_EQ(RoundTrip("data.dta", "data"), listing);
    for (const auto& entry : std::filesystem::directory_iterator(At("data-src")))
        EXPECT_NE(FormOf("data-src", entry.path().filename().string()), "hex") << entry.path();

    // The sources of the repository build the same bytes again.
    ASSERT_EQ(Run({"build", QR_DATA_SOURCES, At("again.dta")}).status, 0);
    EXPECT_EQ(QRResourceTest::ReadBytes(At("again.dta")), QRResourceTest::ReadBytes(QR_DATA_FILE));
}

} // namespace
