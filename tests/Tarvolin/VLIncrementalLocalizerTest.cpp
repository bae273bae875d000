/*
 * Runs VLLocalizeIncrementally on small resource trees built on disk and compares the report, the
 * written files and the inputs with what is expected. The fixture lays out old English, new
 * English, old localized and output folders. A test fills them, takes a snapshot, calls Run, then
 * reads back the result object, the report text and the output contents. Folders must exist and
 * files must be in place before the snapshot, because input safety is judged by comparing it with
 * a later one. The free helpers build expected report text by hand, so the report's layout is
 * checked independently of the code that writes it.
 */
#include "VLBatchTestSupport.h"
#include "VLIncrementalLocalizer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace {

using namespace VLBatchTest;

constexpr TQRFourCC kStrings = 'STR#';
constexpr TQRFourCC kImage = 'UImg';

// The report's resource prefix, built by hand: tab, type, id right-aligned in 5, name cut or
// padded to 40, blank.
std::string Prefix(const char* type, int id, const std::string& name)
{
    // The id may take at most five characters, sign included: the padding below is an unsigned
    // subtraction, so a longer number would wrap round instead of giving no blanks. Id -1 gets
    // three blanks in front.
    std::string number = std::to_string(id);
    // Cutting first keeps the padding subtraction from going below zero. The 45-character name
    // used in the first test ends in "forty chara" here, with no padding, and then the separating
    // blank.
    std::string cut = name.substr(0, 40);
    return "\t" + std::string(type) + " " + std::string(5 - number.size(), ' ') + number + " " + cut +
           std::string(40 - cut.size(), ' ') + " ";
}

// The last line gets its CR LF too, so an empty string in the list stands for one blank line in
// the report.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The opening of every file's block in the report.
std::vector<std::string> Opening(const std::string& path)
{
    return {std::string(72, '_'), "Processing : @ROOT@" + path, ""};
}

// Shared ground for the tests: it fixes which folder plays which role and turns disk contents into
// values that can be compared with ==.
class VLIncrementalLocalizer : public TBatchFolder {
protected:
    // The new English folder is passed with a trailing slash and the others without, so both
    // spellings are exercised on each default run. The empty isOpen means that no test for open
    // documents is supplied.
    int32 Run(TVLBatchResult& result, const std::string& output = "out", const TVLOpenDocumentTest& isOpen = {})
    {
        return VLLocalizeIncrementally(Native("en-old"), Native("en-new/"), Native("loc-old"), Native(output),
                                       ResourceFilter(), result, isOpen);
    }
    // The report with the fixture's folder as @ROOT@.
    std::string Report()
    {
        // Replacing the root makes the expected text independent of where the fixture's folder
        // lies. The search restarts at the beginning each time and ends once no occurrence is
        // left. The expected text has "@ROOT@en-old", so the root is taken with its trailing
        // separator.
        std::string text = Get("out/report.txt");
        for (size_t at; (at = text.find(fRoot)) != std::string::npos;)
            text.replace(at, fRoot.size(), "@ROOT@");
        return text;
    }
    // The output folder is left out on purpose, so that two calls around a run are equal exactly
    // when the input trees kept their names and bytes. The folder name in the key keeps equal
    // relative paths in the three trees apart.
    std::map<std::string, std::string> Inputs() const
    {
        std::map<std::string, std::string> all;
        for (const char* folder : {"en-old", "en-new", "loc-old"})
            for (const auto& [name, bytes] : Snapshot(folder))
                all[std::string(folder) + "/" + name] = bytes;
        return all;
    }
    void MakeFolders()
    {
        // The output folder has to be made as well: a run into a missing one returns
        // kQRErrNotFound.
        for (const char* folder : {"en-old", "en-new", "loc-old", "out"})
            std::filesystem::create_directories(At(folder));
    }
    // One unchanged list in each of the three, under the relative path.
    void MakeSimpleFile(const std::string& relative)
    {
        // With equal English on both sides the localized "de" is what must come out, so a result
        // of "en" would show that the wrong source was taken.
        MakeResourceFile("en-old/" + relative, {{kStrings, 1, "en"}});
        MakeResourceFile("en-new/" + relative, {{kStrings, 1, "en"}});
        MakeResourceFile("loc-old/" + relative, {{kStrings, 1, "de"}});
    }
};

TEST_F(VLIncrementalLocalizer, CarriesTheTranslationForwardAndReportsWhatChanged)
{
    MakeFolders();
    // Each component covers one case against its old English record. 5 differs in its last two
    // numbers, which are taken over without a remark; 6 has a new first name, to be relocalized; 7
    // differs in its first two numbers, which gives the family and class warnings. Both 8s are too
    // short to merge, so the new English bytes are kept and an error is reported.
    const std::string comp5 = ComponentBytes(10, 20, "Button", "Controls", 2, 102);
    const std::string comp6 = ComponentBytes(1, 2, "Fader", "Sliders", 1, 0);
    const std::string comp7 = ComponentBytes(3, 4, "Dial", "Knobs", 1, 0);
    const std::string shortNew = "short new record";
    // Image 1 changes from "img" to "img2" below and is replaced by the new English one, yet no
    // report line is expected for it, unlike the changed string list 2.
    MakeResourceFile("en-old/a.rsr", {{kStrings, 1, "en1", "one"},
                                      {kStrings, 2, "en2", "Strings"},
                                      {kStrings, 3, "en3"},
                                      {kImage, 1, "img"},
                                      {kImage, 2, "same"},
                                      {kQRTypeComponent, 5, ComponentBytes(10, 20, "Button", "Controls", 1, 101)},
                                      {kQRTypeComponent, 6, ComponentBytes(1, 2, "Slider", "Sliders", 1, 0)},
                                      {kQRTypeComponent, 7, ComponentBytes(1, 2, "Dial", "Knobs", 1, 0)},
                                      {kQRTypeComponent, 8, "short old record"}});
    // The new English map lists ids out of order: the report and the output sort them.
    MakeResourceFile("en-new/a.rsr", {{kStrings, 2, "en2 new", "Strings", kQRResPreload},
                                      {kStrings, -1, "brand new", "added"},
                                      {kStrings, 3, "en3"},
                                      {kStrings, 1, "en1", "one"},
                                      {kImage, 2, "same"},
                                      {kImage, 1, "img2"},
                                      {kQRTypeComponent, 8, shortNew},
                                      {kQRTypeComponent, 7, comp7},
                                      {kQRTypeComponent, 6, comp6, "A component name longer than forty characters"},
                                      {kQRTypeComponent, 5, comp5}});
    // String list 3 is left out here although both English files have it unchanged, so the output
    // has to fall back on the English text and say so.
    MakeResourceFile("loc-old/a.rsr", {{kStrings, 1, "de1", "eins"},
                                       {kStrings, 2, "de2", "Texte"},
                                       {kImage, 1, "bild"},
                                       {kImage, 2, "gleich", "gleich"},
                                       {kQRTypeComponent, 5, ComponentBytes(10, 20, "Knopf", "Steuerung", 1, 101)},
                                       {kQRTypeComponent, 6, ComponentBytes(1, 2, "Schieber", "Regler", 1, 0)},
                                       {kQRTypeComponent, 7, ComponentBytes(1, 2, "Drehknopf", "Knoepfe", 1, 0)},
                                       {kQRTypeComponent, 8, "short de record"}});
    // The walk follows the old English tree. This file has no new English counterpart and the next
    // has no localized one, so both are visited and get a remark but no output. A file found just
    // in the new English tree is not visited, and neither is notes.txt.
    MakeResourceFile("en-old/gone.rsr", {{kStrings, 1, "en"}});
    MakeResourceFile("en-old/nolocal.rsr", {{kStrings, 1, "en"}});
    MakeResourceFile("en-new/nolocal.rsr", {{kStrings, 1, "en"}});
    MakeSimpleFile("sub/deep.dta");
    MakeResourceFile("en-new/newonly.rsr", {{kStrings, 1, "en"}});
    MakeResourceFile("en-old/notes.txt", {{kStrings, 1, "en"}});
    // Links out of the old English tree, to a file and to a folder, are never followed.
    MakeSimpleFile("outside.rsr");
    MakeResourceFile("elsewhere/outside.rsr", {{kStrings, 1, "en"}});
    MakeResourceFile("elsewhere/folder/x.rsr", {{kStrings, 1, "en"}});
    // The regular file has to go first, because create_symlink fails when the name is already
    // taken. Its new English and localized counterparts stay, so following the link would produce
    // an output that the checks below would notice.
    std::filesystem::remove(At("en-old/outside.rsr"));
    std::filesystem::create_symlink(At("elsewhere/outside.rsr"), At("en-old/outside.rsr"));
    std::filesystem::create_symlink(At("elsewhere/folder"), At("en-old/folder"));
    // A link inside the tree leads to a file that is worked on once, under its own path.
    std::filesystem::create_symlink(At("en-old/a.rsr"), At("en-old/alias.rsr"));
    // These counterparts serve the same end for the linked folder: without them, following it
    // could give no more than a remark.
    MakeResourceFile("en-new/folder/x.rsr", {{kStrings, 1, "en"}});
    MakeResourceFile("loc-old/folder/x.rsr", {{kStrings, 1, "de"}});

    const auto before = Inputs();
    TVLBatchResult result;
    ASSERT_EQ(Run(result), kQRNoError);

    // The four are a.rsr, gone.rsr, nolocal.rsr and sub/deep.dta. A missing counterpart is a
    // remark in the report, not an entry in the skipped list.
    EXPECT_EQ(result.visited, 4);
    EXPECT_EQ(Written(result), (std::vector<std::string>{"out/a.rsr", "out/sub/deep.dta"}));
    EXPECT_TRUE(result.skipped.empty());
    EXPECT_EQ(Inputs(), before);

    std::vector<std::string> expected = Opening("en-old/a.rsr");
    // Types keep the order of the files, string lists before components, while ids are sorted as
    // signed numbers, so -1 leads. The error line for component 8 carries no prefix. Two blank
    // lines close a file's block.
    for (const std::string& line : {Prefix("STR#", -1, "added") + "NEW RESOURCE", Prefix("STR#", 2, "Strings") + "RELOCALIZE",
                                    Prefix("STR#", 3, "") +
                                        "This resource did not exist in the localised version, but was in the old english one...",
                                    Prefix("COMP", 6, "A component name longer than forty characters") + "Relocalize: Name ",
                                    Prefix("COMP", 7, "") + "Warning: Family has changed Warning: Class has changed ",
                                    std::string("\t Error in LocalizeCOMPResource"), std::string(), std::string()})
        expected.push_back(line);
    for (const auto& [path, remark] :
         std::vector<std::pair<std::string, std::string>>{{"en-old/gone.rsr", "\t This file does not exist anymore"},
                                                          {"en-old/nolocal.rsr",
                                                           "\t This file does not exist in the old localized version !!!"}}) {
        for (const std::string& line : Opening(path))
            expected.push_back(line);
        expected.insert(expected.end(), {remark, "", ""});
    }
    // A file in which nothing changed still gets its opening and closing lines, with nothing
    // between them.
    for (const std::string& line : Opening("en-old/sub/deep.dta"))
        expected.push_back(line);
    expected.insert(expected.end(), {"", ""});
    EXPECT_EQ(Report(), Lines(expected));
    // The exact form of one prefix, so that the hand-made ones above are the report's.
    EXPECT_NE(Report().find("\tSTR#     2 Strings                                  RELOCALIZE\r\n"), std::string::npos);

    // Unchanged resources come from the old localized file (names too), changed and new ones
    // from the new English one; records merge; attributes are what adding gives.
    EXPECT_EQ(ContentsOf("out/a.rsr"),
              (std::vector<TRaw>{
                  {kStrings, -1, 0, "added", "brand new"},
                  {kStrings, 1, 0, "eins", "de1"},
                  {kStrings, 2, 0, "Strings", "en2 new"},
                  {kStrings, 3, 0, std::nullopt, "en3"},
                  {kImage, 1, 0, std::nullopt, "img2"},
                  {kImage, 2, 0, "gleich", "gleich"},
                  {kQRTypeComponent, 5, 0, std::nullopt, ComponentBytes(10, 20, "Knopf", "Steuerung", 2, 102)},
                  {kQRTypeComponent, 6, 0, "A component name longer than forty characters",
                   ComponentBytes(1, 2, "Fader", "Regler", 1, 0)},
                  {kQRTypeComponent, 7, 0, std::nullopt, ComponentBytes(3, 4, "Drehknopf", "Knoepfe", 1, 0)},
                  {kQRTypeComponent, 8, 0, std::nullopt, shortNew},
              }));
    EXPECT_EQ(ContentsOf("out/sub/deep.dta"), (std::vector<TRaw>{{kStrings, 1, 0, std::nullopt, "de"}}));
    const auto outputs = Snapshot("out");
    // The exact count also proves that no temporary file is left behind.
    EXPECT_EQ(outputs.size(), 4u) << "a.rsr, report.txt, sub/ and sub/deep.dta, nothing else";
    EXPECT_EQ(outputs.count("sub/deep.dta"), 1u);

    // A second run replaces what the first wrote.
    ASSERT_EQ(Run(result), kQRNoError);
    EXPECT_EQ(Report(), Lines(expected));
    EXPECT_EQ(Snapshot("out"), outputs);
}

TEST_F(VLIncrementalLocalizer, RefusesAnOutputFolderThatOverlapsAnInput)
{
    MakeFolders();
    MakeSimpleFile("a.rsr");
    std::filesystem::create_directories(At("en-new/inner"));
    // The link gives an input folder a second spelling, so comparing path texts alone would not
    // notice the overlap.
    std::filesystem::create_directory_symlink(At("en-old"), At("link-to-en-old"));
    // The whole fixture folder is compared here, outputs included, so a refused run may not leave
    // even a report behind.
    const auto before = Snapshot();
    for (const char* output : {"loc-old", "en-new/inner", "", "link-to-en-old/", "en-old"}) {
        SCOPED_TRACE(output);
        TVLBatchResult result;
        EXPECT_EQ(Run(result, output), kQRErrBadArgument);
        EXPECT_EQ(result.visited, 0);
        EXPECT_EQ(Snapshot(), before);
    }
    // A folder that is not there is no choice either.
    TVLBatchResult result;
    // The output folder is not created on demand; the unchanged snapshot confirms it.
    EXPECT_EQ(Run(result, "missing"), kQRErrNotFound);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(VLIncrementalLocalizer, NeverWritesThroughWhatStandsInTheOutputFolder)
{
    MakeFolders();
    for (const char* name : {"a.rsr", "b.rsr", "c.rsr", "d.rsr", "sub/deep.rsr"})
        MakeSimpleFile(name);
    // The damage is in the localized file, so the English pair can be read and the failure must be
    // reported under the loc-old path.
    QRResourceTest::WriteBytes(At("loc-old/d.rsr"), "damaged");
    // Earlier outputs that are a link to an input, a second name of an input, and a folder
    // that leads into an input tree.
    std::filesystem::create_symlink(At("en-old/a.rsr"), At("out/a.rsr"));
    std::filesystem::create_hard_link(At("loc-old/b.rsr"), At("out/b.rsr"));
    std::filesystem::create_directory_symlink(At("loc-old/sub"), At("out/sub"));
    // Taken after the links are made, so the comparison covers what the run does and not the
    // setup. For b.rsr it matters most: writing into the existing output would change
    // loc-old/b.rsr, which shares its bytes.
    const auto before = Inputs();

    TVLBatchResult result;
    const std::string open = At("out/c.rsr");
    // The callback reports a document as open for out/c.rsr alone, so the other files show that
    // one open output does not stop the run.
    ASSERT_EQ(Run(result, "out", [&](TQRFileBase& file) { return Text(file.GetPathText()) == open; }), kQRNoError);

    EXPECT_EQ(Inputs(), before);
    EXPECT_EQ(Written(result), (std::vector<std::string>{"out/a.rsr", "out/b.rsr"}));
    const std::vector<std::string> skipped = {"Open as a document: out/c.rsr -2147418065",
                                              "Could not open: loc-old/d.rsr -2147418073",
                                              "Outside the chosen folder: out/sub/deep.rsr -2147418067"};
    EXPECT_EQ(Skipped(result), skipped);
    // The report has the same text behind a tab and a blank, with the full path. The line is split
    // after its first ": " to insert the root, giving for example "Could not open:
    // @ROOT@loc-old/d.rsr -2147418073".
    for (const std::string& line : skipped)
        EXPECT_NE(Report().find("\t " + line.substr(0, line.find(": ") + 2) + "@ROOT@" + line.substr(line.find(": ") + 2) + "\r\n"),
                  std::string::npos)
            << line;
    // This looks at the directory entry itself. ContentsOf would follow a link, so the content
    // check alone could not tell a replaced link from one written through.
    EXPECT_FALSE(std::filesystem::is_symlink(At("out/a.rsr")));
    EXPECT_EQ(ContentsOf("out/a.rsr"), (std::vector<TRaw>{{kStrings, 1, 0, std::nullopt, "de"}}));
    EXPECT_EQ(ContentsOf("out/b.rsr"), (std::vector<TRaw>{{kStrings, 1, 0, std::nullopt, "de"}}));
    EXPECT_FALSE(std::filesystem::exists(At("out/c.rsr")));
    EXPECT_FALSE(std::filesystem::exists(At("out/d.rsr")));
}

TEST_F(VLIncrementalLocalizer, InputsStayWhateverWriteFails)
{
    MakeFolders();
    MakeSimpleFile("a.rsr");
    MakeSimpleFile("sub/b.rsr");
    const auto before = Inputs();
    // Each kind of file operation is made to fail in turn, at its first to twelfth occurrence.
    // Outputs of earlier rounds stay in place, so later rounds also cover replacing existing
    // files.
    for (TQRFileFault fault : {TQRFileFault::kCreate, TQRFileFault::kWrite, TQRFileFault::kSync, TQRFileFault::kRename}) {
        int32 failures = 0;
        for (uint32 nth = 1; nth <= 12; ++nth) {
            SCOPED_TRACE(testing::Message() << int(fault) << " #" << nth);
            QRInjectFileFault(fault, nth, EIO);
            TVLBatchResult result;
            const int32 code = Run(result);
            // The fault is switched off before anything is checked, so that it cannot carry over
            // into the checks or the next round.
            QRInjectFileFault(fault, 0, 0);
            EXPECT_EQ(Inputs(), before);
            // A failure may end the run with an error code or merely put a file on the skipped
            // list; either counts.
            if (code != kQRNoError || !result.skipped.empty())
                ++failures;
            // Whatever was reported written is a whole resource file.
            for (const TQRHeapString& path : result.written)
                EXPECT_EQ(ContentsOf(Relative(path)), (std::vector<TRaw>{{kStrings, 1, 0, std::nullopt, "de"}}));
        }
        // Guards the loop itself: if a kind of fault never took effect, the checks above would
        // pass without having tested anything.
        EXPECT_GT(failures, 0) << int(fault);
    }
}

TEST_F(VLIncrementalLocalizer, NamesWhatItCannotRead)
{
    MakeFolders();
    MakeResourceFile("en-old/a.rsr", {{kStrings, 1, "one"}, {kStrings, 2, "two"}});
    MakeResourceFile("loc-old/a.rsr", {{kStrings, 1, "eins"}, {kStrings, 2, "zwei"}});
    // The new English list 1 has a length word that runs past the end of its file.
    std::string broken = QRResourceTest::BuildRaw({{kStrings, 1, 0, std::nullopt, "one"}, {kStrings, 2, 0, std::nullopt, "two"}});
    // The word at offset 256 is the length of list 1. The value poked in asks for 16777200 bytes,
    // far beyond this small file, while list 2 stays readable.
    QRResourceTest::Poke32(broken, 256, 0x00FFFFF0);
    Put("en-new/a.rsr", broken);
    // A name that the native code page cannot hold is passed over and counted.
    Put("en-old/\xE6\x97\xA5.rsr", "");
    TVLBatchResult result;
    ASSERT_EQ(Run(result), kQRNoError);
    EXPECT_EQ(result.unreadableNames, 1);
    // One unreadable resource costs its own line, not the file or the run. The count of unreadable
    // names comes once, after the last file's block, and the file with such a name gets no block.
    EXPECT_EQ(Report(), Lines({std::string(72, '_'), "Processing : @ROOT@en-old/a.rsr", "",
                               "\t error in GetIndResource: -2147418076", "", "",
                               "\t Names that cannot be read: 1"}));
    // List 1 is missing from the output: the old localized "eins" is not used in place of the new
    // English list that could not be read.
    EXPECT_EQ(ContentsOf("out/a.rsr"), (std::vector<TRaw>{{kStrings, 2, 0, std::nullopt, "zwei"}}));
}

TEST_F(VLIncrementalLocalizer, MergedRecordsAndNamesSurviveACharsetTable)
{
    // A table that swaps 'a' and 'b' both ways, stored transposed as the loader reads it.
    std::string table(514, '\0');
    for (int d = 0; d < 2; ++d)
        for (int c = 0; c < 256; ++c) {
            // The swap is its own inverse, so both directions hold the same table. Transposed
            // means that the two hex digits of the code change places in the index: 'a' is 0x61,
            // so its entry lies at 16 * 1 + 6 = 22, and that of 'b', 0x62, at 38.
            int mapped = c == 'a' ? 'b' : c == 'b' ? 'a' : c;
            table[size_t(256 * d + 16 * (c % 16) + c / 16)] = char(mapped);
        }
    MakeFolders();
    // The names are full of a and b, so a single stray conversion in either direction would show
    // in the bytes. Old and new English differ just in the last two numbers, which makes the
    // record merge without a remark.
    const std::string english = ComponentBytes(1, 2, "abacus", "bab", 1, 100);
    const std::string fresh = ComponentBytes(1, 2, "abacus", "bab", 2, 102);
    const std::string localized = ComponentBytes(1, 2, "baobab", "abba", 1, 100);
    MakeResourceFile("en-old/a.rsr", {{kQRTypeComponent, 1, english, "abc"}});
    MakeResourceFile("en-new/a.rsr", {{kQRTypeComponent, 1, fresh, "abc"}, {kStrings, 1, "ab", "ba"}});
    MakeResourceFile("loc-old/a.rsr", {{kQRTypeComponent, 1, localized, "cab"}});
    // The table stays loaded outside this object until it is freed, so it is loaded after the
    // input files are made and freed before the output is read back. Thus the run alone works
    // under it.
    ASSERT_EQ(QRLoadCharsetTable(reinterpret_cast<const uint8*>(table.data()), int32(table.size())), kQRNoError);
    TVLBatchResult result;
    // The code is kept and asserted after the table is freed, since a failing ASSERT_EQ leaves the
    // test at once and would leave the table loaded for later tests.
    const int32 code = Run(result);
    QRFreeCharsetTable();
    ASSERT_EQ(code, kQRNoError);

    // The new numbers with the localized name fields, byte for byte.
    std::string merged = fresh;
    // Bytes 8 to 135 hold both name fields; what lies before and after them comes from the new
    // English record.
    merged.replace(8, 128, localized.substr(8, 128));
    // The merged component keeps its new English resource name "abc", not the localized "cab": the
    // translation goes into the record's fields, not its resource name.
    EXPECT_EQ(ContentsOf("out/a.rsr"), (std::vector<TRaw>{{kQRTypeComponent, 1, 0, "abc", merged},
                                                          {kStrings, 1, 0, "ba", "ab"}}));
    EXPECT_EQ(Report(), Lines({std::string(72, '_'), "Processing : @ROOT@en-old/a.rsr", "",
                               Prefix("STR#", 1, "ba") + "NEW RESOURCE", "", ""}));
}

} // namespace
