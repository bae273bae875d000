/*
 * Runs the resource build tool on small source folders and checks what comes out: the file's
 * bytes, the sorted listing, the exit status and the messages. Most tests write sources under a
 * folder name, build them to a `.rsr` or `.dta` file, then compare raw bytes, list the file or
 * open it with the framework's reader. Refused sources must name file and line and leave no output
 * file. The format's size limits are tested on resource lists made in memory, since files that
 * large need not be written. A build must have run before its output is listed or opened.
 */
#include "RCToolTestSupport.h"

#include "RCSource.h"

namespace {

using QRResourceTest::Hex;
using QRResourceTest::ReadBytes;

// Adds nothing to its base; it only gives the tests below their suite name.
class RCBuild : public TRCToolTest {};

// Pins the layout byte by byte. The first 16 bytes give data offset, map offset, data length and
// map length; 240 zero bytes fill the head up to 256 (0x100), where the data starts. The map
// repeats those 16 bytes.
TEST_F(RCBuild, GoldenBytesOfAnEmptyFolderAndOfOneStringList)
{
    // No data, so both offsets are 0x100. The map is 30 bytes (0x1E): 28 of header and a type
    // count. Counts are stored less one, so no types reads FFFF.
    TRCRun empty = BuildFrom("empty", {}, "empty.rsr");
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(ReadBytes(At("empty.rsr")),
              Hex("00000100 00000100 00000000 0000001E") + std::string(240, '\0') +
                  Hex("00000100 00000100 00000000 0000001E 00000000 0000 0000 001C 001E FFFF"));

    // The data takes 10 bytes: a length word of 6, then item count 1, length byte 3 and "abc". The
    // map therefore starts at 0x10A and takes 28 + 2 + 8 + 12 = 50 bytes (0x32). Id -128 is stored
    // as FF80, and FFFF in the name field means no name.
    TRCRun one = BuildFrom("one", {{"s.dsrc", "resource 'STR#' -128\n\"abc\"\n"}}, "one.dta");
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.err, "");
    EXPECT_EQ(ReadBytes(At("one.dta")),
              Hex("00000100 0000010A 0000000A 00000032") + std::string(240, '\0') +
                  Hex("00000006 0001 03 616263"
                      "00000100 0000010A 0000000A 00000032 00000000 0000 0000 001C 0032"
                      "0000 53545223 0000 000A FF80 FFFF 00 000000 00000000"));
}

TEST_F(RCBuild, BytesDependOnlyOnTheResources)
{
    // Each source holds two resources of different types, so the listing has to interleave the two
    // files: one 'STR#' comes from each.
    const std::string a = "resource 'STR#' 2 name \"two\"\n\"x\"\nresource 'Zzzz' -1 hex\n01 02\n";
    const std::string b = "resource 'STR#' 1 preload\n\"y\"\n\nresource 'ABCD' 7 hex\n\n";
    ASSERT_EQ(BuildFrom("first", {{"a.dsrc", a}, {"b.dsrc", b}}, "first.rsr").status, 0);
    ASSERT_EQ(BuildFrom("again", {{"a.dsrc", a}, {"b.dsrc", b}}, "again.rsr").status, 0);
    // The same resources split and ordered otherwise.
    ASSERT_EQ(BuildFrom("other", {{"z/1.dsrc", b}, {"y.dsrc", a}}, "other.rsr").status, 0);
    const std::string bytes = ReadBytes(At("first.rsr"));
    EXPECT_EQ(bytes, ReadBytes(At("again.rsr")));
    EXPECT_EQ(bytes, ReadBytes(At("other.rsr")));
    // Sorted by type, then id, whatever file a resource came from. The texts pass an explicit
    // length because their first byte is NUL, which would end a C string.
    EXPECT_EQ(List("first.rsr"),
              "'ABCD' 7 0x00 0 e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 -\n"
              "'STR#' 1 0x04 4 " + TRCSha256Text("\x00\x01\x01y", 4) + " -\n"
              "'STR#' 2 0x00 4 " + TRCSha256Text("\x00\x01\x01x", 4) + " \"two\"\n"
              "'Zzzz' -1 0x00 2 " + TRCSha256Text("\x01\x02", 2) + " -\n");
}

TEST_F(RCBuild, ListingEscapesOddBytesAndKeepsEmptyNamesApartFromNone)
{
    // The type holds a quote, a backslash and a control byte. The words and the number for
    // attributes add up: the result is 0x69, so the two words bring 0x28 to the 0x41.
    const std::string source = "resource 'a\\'\\\\\\x01' 3 name \"\" protected purgeable attributes 0x41 hex\n"
                               "resource '\\x80\\xFFzz' -32768 name \"q\\\"\\\\\\t\\x9D\" hex\nFF\n";
    ASSERT_EQ(BuildFrom("odd", {{"odd.dsrc", source}}, "odd.rsr").status, 0);
    // An empty name lists as "" and a missing one as -. Types compare as unsigned bytes: 0x80
    // comes after 'a' (0x61), where signed characters would put it first.
    EXPECT_EQ(List("odd.rsr"),
              "'a\\x27\\x5C\\x01' 3 0x69 0 e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 \"\"\n"
              "'\\x80\\xFFzz' -32768 0x00 1 " + TRCSha256Text("\xFF", 1) + " "
              "\"q\\x22\\x5C\\x09\\x9D\"\n");
}

TEST_F(RCBuild, TextsAreConvertedToWindows1252)
{
    // "é" and "€" have Windows-1252 forms (0xE9, 0x80); \r is a CR inside an item.
    ASSERT_EQ(BuildFrom("texts", {{"t.dsrc", "resource 'STR#' 5 name \"caf\xC3\xA9\"\n\"\xE2\x82\xAC 1\\r2\"\n"}},
                        "texts.rsr")
                  .status,
              0);
    std::unique_ptr<TQRResourceFile> file = QRResourceTest::Open(At("texts.rsr"), false);
    ASSERT_TRUE(file->IsOnChain());
    // Eight bytes: count 0001, length 05, then the five characters 0x80, space, 1, CR and 2. The
    // length counts converted bytes, not the three UTF-8 bytes of the euro sign.
    EXPECT_EQ(QRResourceTest::Fetch(*file, 'STR#', 5), std::string("\x00\x01\x05\x80 1\r2", 8));
    TQRResource* handle = nullptr;
    ASSERT_EQ(file->GetResource('STR#', 5, &handle, false), kQRNoError);
    EXPECT_STREQ(handle->GetName().Buffer(), "caf\xE9");
    handle->Release();
}

TEST_F(RCBuild, TaggedTextGetsTheWritersLineEndsAndCRInsideStrings)
{
    // The line break inside the quoted title must become a lone CR, while those between fields
    // become CR LF. Comments and indentation go into the resource as they stand.
    const std::string source = "resource 'XTag' 131 name \"Document\" purgeable tagged\n"
                               "# The document window.\n"
                               "PCls {\n"
                               " Titl \"two\n"
                               "lines\"\n"
                               " Kids {\n"
                               "  Kind Butn\n"
                               " }\n"
                               "}\n";
    TRCRun run = BuildFrom("tagged", {{"w.dsrc", source}}, "tagged.rsr");
    ASSERT_EQ(run.status, 0) << run.err;
    std::unique_ptr<TQRResourceFile> file = QRResourceTest::Open(At("tagged.rsr"), false);
    EXPECT_EQ(QRResourceTest::Fetch(*file, 'XTag', 131),
              "# The document window.\r\nPCls {\r\n Titl \"two\rlines\"\r\n Kids {\r\n  Kind Butn\r\n }\r\n}\r\n");
}

TEST_F(RCBuild, LongQuotedTextsAreWarnedAbout)
{
    // One character over 255. Unlike a name or a list item of that length, which is refused below,
    // this only warns and the build still succeeds.
    const std::string source = "resource 'XTag' 1 tagged\nPCls {\n Text \"" + std::string(256, 'x') + "\"\n}\n";
    TRCRun run = BuildFrom("long", {{"n.dsrc", source}}, "long.rsr");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("n.dsrc:3: warning: a quoted text of 256 characters"), std::string::npos) << run.err;
}

// One source that must not build, with the place and part of the wording of the expected error.
struct TRefusal {
    const char* what;
    // A string and not a `const char*`, because some cases are put together with a long run of
    // characters.
    std::string source;
    int32 line;
    const char* message;
};

TEST_F(RCBuild, BadSourcesAreRefusedWithTheirFileAndLine)
{
    const std::string longName(256, 'n');
    // To add a case, count the lines of its source, leading blank ones included, and keep the
    // message to a fragment that tells it from other faults.
    const std::vector<TRefusal> cases = {
        {"name of 256 bytes", "resource 'STR#' 1 name \"" + longName + "\"\n", 1, "a name holds at most 255"},
        {"item of 256 bytes", "resource 'STR#' 1\n\"a\"\n\"" + std::string(256, 'i') + "\"\n", 3,
         "an item holds at most 255"},
        {"character outside Windows-1252", "resource 'STR#' 1\n\"\xCE\xA9\"\n", 2, "Windows-1252 cannot hold"},
        {"bytes that are not UTF-8", "\n\nresource 'STR#' 1 name \"\xFF\"\n", 3, "not UTF-8"},
        {"unclosed quote", "resource 'Wind' 1\nPCls {\n Titl \"abc\n}\n", 3, "no closing quote"},
        {"unbalanced braces", "resource 'Wind' 1\nPCls {\n Kids {\n  Kind Butn\n}\n", 5, "block(s) open"},
        {"'}' too many", "resource 'Dlog' 1\nPCls {\n}\n}\n", 4, "without its '{'"},
        {"comment between tag and value", "resource 'Wind' 1\nPCls {\n Titl\n# no\n \"x\"\n}\n", 5,
         "between a field's tag and its value"},
        {"comment after a value", "resource 'Wind' 1\nPCls {\n WndT 1 # kind\n}\n", 3, "a line of its own"},
        {"value run into a brace", "resource 'Wind' 1\nPCls {\n Kind Tx}\n", 3, "must follow a value"},
        {"field without value", "resource 'Wind' 1\nPCls {\n WndT\n}\n", 4, "has no value"},
        {"binary block", "resource 'Wind' 1\nPCls {\n Data $00000000 x$\n}\n", 3, "binary blocks"},
        {"two records", "resource 'Node' 1 tagged\nPCls {\n}\nPCls {\n}\n", 4, "only one record"},
        {"not a part record", "resource 'Node' 1\nWInf {\n}\n", 2, "one 'PCls' record"},
        {"no line end at the end", "resource 'XTag' 1 tagged\nWInf {\n}", 3, "end with '}' and a line end"},
        {"control byte in a string", "resource 'Wind' 1\nPCls {\n Titl \"a\x01\"\n}\n", 3, "control character"},
        {"4-character extension",
         "resource 'FTYP' 1\nint16 1\ncode 'html'\ncstring \"Web\"\nint16 0\nint16 1\ncode 'html'\n", 7,
         "at most three characters"},
        {"32-character file-type name",
         "resource 'FTYP' 1\nint16 1\ncode 'Text'\ncstring \"" + std::string(32, 'c') + "\"\nint16 0\nint16 0\n", 4,
         "at most 31 characters"},
        {"file-type list cut short", "resource 'FTYP' 1\nint16 2\ncode 'Text'\ncstring \"T\"\nint16 0\nint16 0\n", 6,
         "ends inside entry 2"},
        {"value too large for its field", "resource 'XFld' 1 fields\nuint8 256\n", 2, "does not fit uint8"},
        {"undefined constant", "define kA 1\nresource 'XFld' 1 fields\nint16 kA kB\n", 3, "no constant"},
        {"unknown field kind", "resource 'XFld' 1 fields\nint64 1\n", 2, "unknown field kind"},
        {"odd hex digits", "resource 'XHex' 1 hex\n0A0\n", 2, "pairs of hex digits"},
        {"id out of range", "resource 'STR#' 32768\n", 1, "-32768 to 32767"},
        {"type of three bytes", "resource 'STR' 1\n", 1, "exactly four bytes"},
        {"changed bit", "resource 'STR#' 1 attributes 0x02\n", 1, "never stored"},
        {"unknown option", "resource 'STR#' 1 locked\n", 1, "unknown option locked"},
        {"text outside a resource", "# fine\n\"stray\"\n", 2, "expected a line"},
        {"empty preferences file name", "\nresource 'STR#' 128\n\"App\"\n\"\"\n\"Shared\"\n", 2,
         "'STR#' 128 item 2 names a file or folder"},
        {"folder name with a separator", "resource 'STR#' 10014\n\"a/b\"\n", 1, "item 1 names a file or folder"},
        {"'..' as a notice file", "resource 'STR#' 10009\n\"x\"\n\"..\"\n", 1, "item 2 names a file or folder"},
        {"support-folder name missing", "resource 'STR#' 128\n\"App\"\n\"Prefs\"\n", 1, "needs item 3"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const TRefusal& c = cases[i];
        // A folder and output file of its own for each case, so that the check for a leftover file
        // cannot see another case's output.
        const std::string folder = "bad" + std::to_string(i);
        TRCRun run = BuildFrom(folder, {{"src.dsrc", c.source}}, folder + ".rsr");
        EXPECT_NE(run.status, 0) << c.what;
        // The message must carry the full path of the source, the line and the word error; a
        // warning at the same place would not match.
        const std::string where = At(folder) + "/src.dsrc:" + std::to_string(c.line) + ": error: ";
        EXPECT_NE(run.err.find(where), std::string::npos) << c.what << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << "\n" << run.err;
        // A refused source must not leave even a partial file.
        EXPECT_FALSE(std::filesystem::exists(At(folder + ".rsr"))) << c.what;
    }
}

TEST_F(RCBuild, DuplicatesNameBothPlaces)
{
    TRCRun run = BuildFrom("dup", {{"a.dsrc", "\nresource 'STR#' 4\n"}, {"b.dsrc", "resource 'STR#' 4 hex\n0000\n"}},
                           "dup.rsr");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find(At("dup") + "/b.dsrc:1: error: 'STR#' 4 is declared twice; first at " + At("dup") +
                           "/a.dsrc:2"),
              std::string::npos)
        << run.err;
}

// The one message that the limit check gives for the resources, or "" when it accepts them.
std::string LimitFault(const std::vector<TRCSourceResource>& resources)
{
    TRCDiagnostics diagnostics;
    RCCheckLimits(resources, diagnostics);
    // Callers see only the first message, so a second one would go unnoticed without this check.
    EXPECT_LE(diagnostics.GetMessages().size(), 1u);
    return diagnostics.GetMessages().empty() ? "" : diagnostics.GetMessages()[0];
}

// A resource of the given size made without any source text. `named` is separate from `name`
// because an empty name still counts as a name.
TRCSourceResource Sized(TQRFourCC type, int16 id, size_t size, const std::string& name = "", bool named = false)
{
    TRCSourceResource r;
    r.type = type;
    r.id = id;
    r.bytes.resize(size);
    r.named = named;
    r.name = name;
    r.file = "limits.dsrc";
    r.line = id + 1;
    return r;
}

TEST_F(RCBuild, FormatLimitsAreCheckedBeforeWriting)
{
    // 4 + 8388603 twice is 16777214: one more block's length word passes 16777215.
    std::vector<TRCSourceResource> data = {Sized('DATA', 0, 8388603), Sized('DATA', 1, 8388603)};
    // Each limit is tried from both sides: the largest list that fits, then the same list with one
    // resource more.
    EXPECT_EQ(LimitFault(data), "");
    data.push_back(Sized('DATA', 2, 0));
    // `rfind` from position 0 can match only at the start, so this tests for a prefix. The added
    // resource is empty; its 4-byte length word alone takes the area to 16777218.
    EXPECT_EQ(LimitFault(data).rfind("limits.dsrc:3: error: with 'DATA' 2 the data area passes", 0), 0u);

    // 30 + 8 + 12 * 2727 = 32762 fits; 2728 resources pass 32767.
    std::vector<TRCSourceResource> many;
    for (int16 id = 0; id < 2727; ++id)
        many.push_back(Sized('MANY', id, 0));
    EXPECT_EQ(LimitFault(many), "");
    many.push_back(Sized('MANY', 2727, 0));
    // The 30 is the size of an empty map, the 8 the type's entry and the 12 each resource's. One
    // more entry makes 32774, and the resource that crosses the limit is the one named.
    EXPECT_EQ(LimitFault(many).rfind("limits.dsrc:2728: error:", 0), 0u);

    // Names of 255 bytes take 256 each: the 129th starts at 32768.
    std::vector<TRCSourceResource> named;
    for (int16 id = 0; id < 128; ++id)
        named.push_back(Sized('NAME', id, 0, std::string(255, 'n'), true));
    // The 128th name starts at 127 * 256 = 32512, which still fits; what counts is where a name
    // starts, not where it ends.
    EXPECT_EQ(LimitFault(named), "");
    // An empty name is enough to fail, since its start is already too far.
    named.push_back(Sized('NAME', 128, 0, "", true));
    EXPECT_EQ(LimitFault(named).rfind("limits.dsrc:129: error: the name of 'NAME' 128", 0), 0u);
}

TEST_F(RCBuild, ListingOrdersIdsAsSignedNumbers)
{
    // Declared with 128 first, so source order cannot pass the test. Taken as unsigned, -128 would
    // be 65408 and come last.
    ASSERT_EQ(BuildFrom("ids", {{"s.dsrc", "resource 'STR#' 128\n\"b\"\n\"c\"\n\"d\"\nresource 'STR#' -128\n\"a\"\n"}}, "ids.rsr").status, 0);
    const std::string listing = List("ids.rsr");
    EXPECT_EQ(listing.find("'STR#' -128 "), 0u) << listing;
    EXPECT_NE(listing.find("\n'STR#' 128 "), std::string::npos) << listing;
    // The file holds them in the same order.
    std::unique_ptr<TQRResourceFile> file = QRResourceTest::Open(At("ids.rsr"), false);
    TQRResource* first = nullptr;
    // The index counts from 1.
    ASSERT_EQ(file->GetIndResource('STR#', 1, &first, false), kQRNoError);
    EXPECT_EQ(first->GetID(), -128);
    first->Release();
}

TEST_F(RCBuild, AByteOrderMarkIsNoPartOfTheSource)
{
    const std::string source = "resource 'STR#' 1 name \"n\"\n\"text\"\n";
    ASSERT_EQ(BuildFrom("plain", {{"s.dsrc", source}}, "plain.rsr").status, 0);
    // Three bytes of mark before the same text must give the same file, byte for byte.
    TRCRun marked = BuildFrom("marked", {{"s.dsrc", "\xEF\xBB\xBF" + source}}, "marked.rsr");
    ASSERT_EQ(marked.status, 0) << marked.err;
    EXPECT_EQ(ReadBytes(At("marked.rsr")), ReadBytes(At("plain.rsr")));
    // Elsewhere the same bytes are text like any other.
    TRCRun inside = BuildFrom("inside", {{"s.dsrc", "resource 'STR#' 1\n\xEF\xBB\xBF\"text\"\n"}}, "inside.rsr");
    EXPECT_NE(inside.status, 0);
}

TEST_F(RCBuild, HelpGoesToStandardOutput)
{
    TRCRun help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* word : {"build SRC_DIR OUT_FILE", "list FILE", "unpack FILE DIR", ".rsr", ".dta", "data/README.md"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    // Without a command the same text goes to the error output.
    TRCRun none = Run({});
    // Status 2 stands for a command line that names no command; failures of a command itself give
    // 1, as the next test shows.
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, help.out);
}

TEST_F(RCBuild, CommandLineFaultsAreReported)
{
    EXPECT_EQ(Run({}).status, 2);
    EXPECT_EQ(Run({"build", At("missing"), At("x.rsr")}).status, 1);
    // An empty folder is a valid source, so in the next two runs only the output path can be at
    // fault.
    std::filesystem::create_directories(At("src"));
    TRCRun wrongType = Run({"build", At("src"), At("x.bin")});
    EXPECT_EQ(wrongType.status, 1);
    EXPECT_NE(wrongType.err.find("must end in .rsr or .dta"), std::string::npos);
    // The output's parent folder does not exist, and the tool reports that instead of making it.
    TRCRun noFolder = Run({"build", At("src"), At("no/such/x.rsr")});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_NE(noFolder.err.find("error: "), std::string::npos);
    TRCRun notAFile = Run({"list", At("src")});
    EXPECT_EQ(notAFile.status, 1);
    // 19 bytes, too short for even the 256-byte head of a resource file. Nothing may reach
    // standard output before the fault is found.
    Put("short.rsr", "not a resource file");
    TRCRun bad = Run({"list", At("short.rsr")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("short.rsr: "), std::string::npos);
}

} // namespace
