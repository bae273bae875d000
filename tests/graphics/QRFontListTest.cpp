/*
 * Exercises the font list in three settings: lists filled by hand, a shared list built from a
 * fixture catalogue, and a shared list built from the machine's own fonts. The hand-filled lists
 * pin insertion order, name matching, filters and change counts. File loading is tested on copies
 * of a TrueType file that are patched in memory, written to a temporary path and removed in
 * TearDown. Tests that replace the catalogue do so before their first QRGetFontList call.
 * Positions come in two forms: GetAt, GetFont and AddFont count from zero, while FindFont counts
 * from one and answers -1 for no match.
 */
#include "QRFont.h"
#include "QRFontList.h"
#include "QRResourceChain.h"

#include "common/QRResourceTestSupport.h"

#include "FontTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Callers hand the raw pointer of the returned temporary to AddFont and read the font from the
// list later, so the list must take its own hold on it.
TQRFontPtr MakeFont(const char* name, int16 kind, int16 style = 0, int16 id = 0)
{
    TQRFontPtr font;
    QRNewFont(font);
    font->SetName(TQRHeapString(name));
    font->SetKind(kind);
    font->SetStyle(style);
    font->SetID(id);
    return font;
}

std::string Names(const TQRFontList& list)
{
    std::string names;
    for (int32 i = 0; i < list.GetCount(); ++i) {
        const TQRFont* font = list.GetAt(i);
        names += std::string(font->Name().Buffer()) + (font->GetKind() == kQRFontKindATM ? "(atm)" : "") + ";";
    }
    return names;
}

// The position FindFont answers, and the name of the font it hands out ("" for none).
std::pair<int32, std::string> Find(const TQRFontList& list, const char* name, int16 kind, int32 style,
                                   int32 pitch = 0)
{
    TQRFontPtr font;
    // The two answers are independent: a failed search gives -1 yet can still hand out the default
    // font.
    const int32 at = list.FindFont(TQRHeapString(name), kind, style, pitch, font);
    return {at, font ? std::string(font->Name().Buffer()) : ""};
}

// ---- Patching copies of a TrueType file ----

uint16 Get16(const std::string& b, size_t at)
{
    // TrueType numbers are big-endian. The uint8 casts matter where char is signed: a low byte of
    // 0xF4 would otherwise widen to a negative value and turn the high byte into 0xFF.
    return uint16(uint8(b[at]) << 8 | uint8(b[at + 1]));
}
uint32 Get32(const std::string& b, size_t at)
{
    return uint32(Get16(b, at)) << 16 | Get16(b, at + 2);
}
void Put16(std::string& b, size_t at, uint16 v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

// The offset of a table in the font's directory.
size_t TableOffset(const std::string& font, const char* tag)
{
    // The table count is at byte 4 and the 16-byte records start at byte 12. Within a record the
    // tag comes first and the table's offset is at byte 8.
    const uint16 count = Get16(font, 4);
    for (size_t i = 0; i < count; ++i) {
        const size_t record = 12 + 16 * i;
        if (font.compare(record, 4, tag) == 0)
            return Get32(font, record + 8);
    }
    ADD_FAILURE() << "no table " << tag;
    return 0;
}

// Every name record of the Windows platform becomes a Macintosh one.
void MacNamesOnly(std::string& font)
{
    // The record count is at byte 2 of the table, and the 12-byte records start at byte 6 with
    // platform and encoding. Relabelling leaves the strings and the file length untouched, so a
    // loader sees a difference in these labels alone.
    const size_t name = TableOffset(font, "name");
    for (size_t i = 0; i < Get16(font, name + 2); ++i) {
        const size_t record = name + 6 + 12 * i;
        if (Get16(font, record) == 3) {
            Put16(font, record, 1);
            Put16(font, record + 2, 0);
        }
    }
}

// The Unicode map of the Windows platform becomes its symbol map.
void NoUnicodeMap(std::string& font)
{
    // Character map records are 8 bytes long and start at byte 4. Encoding 1 becomes 0 under
    // platform 3, while the subtable the record points to stays as it was.
    const size_t cmap = TableOffset(font, "cmap");
    for (size_t i = 0; i < Get16(font, cmap + 2); ++i) {
        const size_t record = cmap + 4 + 8 * i;
        if (Get16(font, record) == 3 && Get16(font, record + 2) == 1)
            Put16(font, record + 2, 0);
    }
}

void SetMacStyle(std::string& font, uint16 style)
{
    // The style word is 44 bytes into the head table. The table's checksum is not recalculated, so
    // HeaderStyleWordGivesStyleBits needs a loader that accepts a stale one.
    Put16(font, TableOffset(font, "head") + 44, style);
}

using QRFontListTest = TQRFontListFixture;

// Remembers the temporary files a test writes and deletes them before the base fixture tears down,
// even when an assertion has ended the test early.
class QRFontFileTest : public TQRFontListFixture {
protected:
    void TearDown() override
    {
        for (const std::string& path : fWritten)
            std::remove(path.c_str());
        TQRFontListFixture::TearDown();
    }

    // A copy of the plain interface file, changed by patch.
    std::string Patched(const std::function<void(std::string&)>& patch)
    {
        std::ifstream in(kSansPath, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        patch(bytes);
        // The process ID keeps parallel runs apart, and the number of files already written keeps
        // the copies within one test apart. This relies on the push_back that follows the write.
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("qrfont-" + std::to_string(::getpid()) + "-" + std::to_string(fWritten.size())))
                                     .string();
        // The unnamed stream is closed at the end of this statement, so the bytes are written out
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        fWritten.push_back(path);
        return path;
    }

    std::vector<std::string> fWritten;
};

} // namespace

TEST(QRFontList, FindMatchesNamesIgnoringCaseAndOneUnderscore)
{
    TQRFontList list;
    list.AddFont(MakeFont("Courier", kQRFontKindTrueType).Get());
    list.AddFont(MakeFont("Helvetica", kQRFontKindTrueType).Get());
    // Kind -1 and style -1 switch those filters off. One leading underscore is dropped, so
    // "__Helvetica" is still left with one and fails; a prefix such as "Cour" is no match either.
    EXPECT_EQ(Find(list, "courier", -1, -1), std::pair(1, std::string("Courier")));
    EXPECT_EQ(Find(list, "_HELVETICA", -1, -1), std::pair(2, std::string("Helvetica")));
    EXPECT_EQ(Find(list, "__Helvetica", -1, -1).first, -1);
    EXPECT_EQ(Find(list, "Cour", -1, -1).first, -1);
}

TEST(QRFontList, TypeOneFontsMatchByTheirFaceNameToo)
{
    TQRFontList list;
    TQRFontPtr atm = MakeFont("Adobe Garamond", kQRFontKindATM);
    atm->SetAlternateName(TQRHeapString("AGaramond"));
    list.AddFont(atm.Get());
    TQRFontPtr trueType = MakeFont("Other", kQRFontKindTrueType);
    trueType->SetAlternateName(TQRHeapString("Second"));
    list.AddFont(trueType.Get());
    EXPECT_EQ(Find(list, "agaramond", -1, -1).second, "Adobe Garamond");
    // Only Type 1 fonts are matched by the alternate name.
    EXPECT_EQ(Find(list, "Second", -1, -1).first, -1);
}

TEST(QRFontList, Filters)
{
    TQRFontList list;
    // Later TrueType fonts go in front of earlier ones, so positions 1 to 5 end up as the plain
    // font with pitch 34, condensed, weight 200, bold and Type 1.
    list.AddFont(MakeFont("Sans", kQRFontKindATM, 0).Get());
    list.AddFont(MakeFont("Sans", kQRFontKindTrueType, kQRStyleBold).Get());
    list.AddFont(MakeFont("Sans", kQRFontKindTrueType, kQRStyleWeight200).Get());
    list.AddFont(MakeFont("Sans", kQRFontKindTrueType, kQRStyleCondensed).Get());
    TQRFontPtr pitched = MakeFont("Sans", kQRFontKindTrueType, 0);
    pitched->SetPitchAndFamily(34);
    list.AddFont(pitched.Get());
    list.SetDefaultFont(list.GetAt(0));
    // Order: the TrueType fonts, latest first, then the Type 1 font.
    struct TCase {
        int16 kind;
        int32 style;
        int32 pitch;
        int32 expected;
    };
    // Pitch 0 means no filter: the plain font has 34 and still matches. A filter of 35 finds
    // nothing.
    const TCase cases[] = {
        {-1, -1, 0, 1},
        {kQRFontKindATM, -1, 0, 5},
        // Underline, shadow and outline are not compared; bold, italic and weights are.
        {kQRFontKindTrueType, kQRStyleBold | kQRStyleUnderline | kQRStyleShadow, 0, 4},
        {kQRFontKindTrueType, kQRStyleWeight200 | kQRStyleOutline, 0, 3},
        {kQRFontKindTrueType, kQRStyleItalic, 0, -1},
        // The filter's condensed bit is masked off, so the plain font matches.
        {kQRFontKindTrueType, kQRStyleCondensed, 0, 1},
        {kQRFontKindTrueType, 0, 0, 1},
        {kQRFontKindTrueType, 0, 35, -1},
        {-1, -1, 34, 1},
    };
    for (const TCase& c : cases) {
        const auto [at, name] = Find(list, "Sans", c.kind, c.style, c.pitch);
        EXPECT_EQ(at, c.expected) << c.kind << " " << c.style << " " << c.pitch;
        // No match hands out the default font.
        EXPECT_EQ(name, "Sans");
    }
    // A font carrying the condensed bit never passes a style filter.
    TQRFontList condensed;
    // The filter loses its condensed bit before the comparison but the font keeps its own, so the
    // two styles cannot be equal. Style -1 skips the comparison.
    condensed.AddFont(MakeFont("Sans", kQRFontKindTrueType, kQRStyleCondensed).Get());
    EXPECT_EQ(Find(condensed, "Sans", -1, kQRStyleCondensed).first, -1);
    EXPECT_EQ(Find(condensed, "Sans", -1, -1).first, 1);

    TQRFontPtr none;
    EXPECT_EQ(TQRFontList().FindFont(TQRHeapString("Sans"), -1, -1, 0, none), -1);
    EXPECT_FALSE(none);
}

TEST(QRFontList, InsertionOrder)
{
    struct TCase {
        const char* what;
        std::vector<std::pair<const char*, int16>> fonts;
        const char* order;
    };
    // Kinds are written as numbers here: 0 is TrueType and 1 is Type 1, shown as "(atm)". In the
    // last row the names tie when case is ignored, but going in front needs an exact match, so
    // SANS lands behind Sans.
    const TCase cases[] = {
        {"by name, ignoring case", {{"beta", 0}, {"Alpha", 0}, {"Gamma", 0}}, "Alpha;beta;Gamma;"},
        {"TrueType before Type 1, Type 1 added last", {{"Sans", 0}, {"Sans", 1}}, "Sans;Sans(atm);"},
        {"TrueType before Type 1, Type 1 added first", {{"Sans", 1}, {"Sans", 0}}, "Sans;Sans(atm);"},
        {"Type 1 fonts keep their order", {{"Sans", 1}, {"Sans", 1}, {"Mono", 1}}, "Mono(atm);Sans(atm);Sans(atm);"},
        // Byte-wise equality: another letter case does not go in front.
        {"case variants", {{"Sans", 0}, {"SANS", 0}}, "Sans;SANS;"},
    };
    for (const TCase& c : cases) {
        TQRFontList list;
        for (const auto& [name, kind] : c.fonts)
            list.AddFont(MakeFont(name, kind).Get());
        EXPECT_EQ(Names(list), c.order) << c.what;
    }

    // A later TrueType font goes before the earlier ones of its name.
    TQRFontList list;
    list.AddFont(MakeFont("Sans", kQRFontKindTrueType, 0, 1).Get());
    EXPECT_EQ(list.AddFont(MakeFont("Sans", kQRFontKindTrueType, 0, 2).Get()), 0);
    EXPECT_EQ(list.GetAt(0)->GetID(), 2);
}

// Look-ups remembered with a count hold only while the list answers it.
TEST(QRFontList, EveryAddAndDefaultMovesTheChangeCountAndNoTwoListsShareOne)
{
    TQRFontList list;
    std::vector<uint64> counts = {list.GetChangeCount()};
    list.AddFont(MakeFont("A", kQRFontKindTrueType).Get());
    counts.push_back(list.GetChangeCount());
    list.AddFont(MakeFont("A", kQRFontKindTrueType).Get());
    counts.push_back(list.GetChangeCount());
    list.SetDefaultFont(list.GetAt(1));
    counts.push_back(list.GetChangeCount());
    TQRFontList other;
    counts.push_back(other.GetChangeCount());
    // Sorting brings equal counts together, so adjacent_find detects a repeat anywhere among the
    // samples without demanding an order or step size.
    std::vector<uint64> sorted = counts;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    TQRFontPtr font;
    list.FindFont(TQRHeapString("A"), kQRAnyFontKind, kQRAnyFontStyle, kQRAnyPitchAndFamily, font);
    EXPECT_EQ(list.GetChangeCount(), counts[3]) << "finding changes nothing";
}

TEST(QRFontList, AccessByIndexAndID)
{
    TQRFontList list;
    list.AddFont(MakeFont("A", kQRFontKindTrueType, 0, 7).Get());
    list.AddFont(MakeFont("B", kQRFontKindTrueType, 0, 9).Get());
    list.SetDefaultFont(list.GetAt(0));
    TQRFontPtr font;
    EXPECT_TRUE(list.GetFont(1, font));
    EXPECT_EQ(font->GetID(), 9);
    // An index past the end must also clear the pointer, so that the font from the call before is
    // not taken for the answer.
    EXPECT_FALSE(list.GetFont(2, font));
    EXPECT_FALSE(font);
    list.FindFontByID(9, font);
    EXPECT_EQ(std::string(font->Name().Buffer()), "B");
    list.FindFontByID(3, font);
    EXPECT_EQ(font.Get(), list.DefaultFont());
}

TEST_F(QRFontListTest, SystemFontsComeFromTheCatalogue)
{
    TQRFontList* list = QRGetFontList();
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetTrueTypeCount(), 2);
    EXPECT_EQ(list->GetEnumeratedCount(), 2);
    EXPECT_EQ(list->GetATMCount(), 0);
    // Equal names: the later one goes first.
    EXPECT_EQ(list->GetAt(0)->GetStyle(), kQRStyleItalic);
    // IDs follow catalogue order, plain 0 and oblique 1, while the list reverses equal names. An
    // ID is therefore not a list index.
    EXPECT_EQ(list->GetAt(0)->GetID(), 1);
    EXPECT_EQ(std::string(list->GetAt(0)->FullName().Buffer()), "DejaVu Sans Oblique");
    EXPECT_EQ(list->GetAt(1)->GetStyle(), 0);
    EXPECT_EQ(list->GetAt(1)->GetID(), 0);
    EXPECT_EQ(list->DefaultFont(), list->GetAt(1));
    EXPECT_TRUE(list->DefaultFont()->HasEngineRecord());
    // Their size is the font object's default.
    EXPECT_EQ(list->DefaultFont()->GetSize(), 72.0f);
    TQRFontMetrics metrics;
    EXPECT_EQ(list->DefaultFont()->GetFontInfo(metrics), 0);
    EXPECT_EQ(metrics.ascent, 66);
    TQRFontPtr gui;
    EXPECT_EQ(list->FindSystemGUIFont(gui), 1);
}

TEST_F(QRFontListTest, DefaultFallsBackToTheFirstFont)
{
    // No font in the list has this family name, so the default cannot be found by name and falls
    // to index 0.
    class TNoGUI : public TQRFixedFontCatalog {
        void GetGUIFamily(TQRString& out) override { out.AssignCString("Missing"); }
    } catalog;
    QRSetSystemFontCatalog(&catalog);
    EXPECT_EQ(QRGetFontList()->DefaultFont(), QRGetFontList()->GetAt(0));
}

TEST_F(QRFontFileTest, DefaultFromTheDataFileNamesComesFirst)
{
    using namespace QRResourceTest;
    // A big-endian 16-bit count of 2 is followed by two strings, each led by its length: 7, and
    // octal 13, which is 11. The explicit length for the count is needed because its first byte is
    // zero and would end a C string.
    const std::string names = std::string("\0\2", 2) + "\7Missing" + "\13dejavu sans";
    // The patch discards the font bytes and stores a resource file instead, which reuses the
    // naming and clean-up of Patched.
    const std::string path = Patched([&](std::string& b) { b = BuildRaw({{'STR#', 12001, 0, std::nullopt, names}}); });
    QRResetResourceChain();
    auto data = Open(path, false);
    class TNoGUI : public TQRFixedFontCatalog {
        void GetGUIFamily(TQRString& out) override { out.AssignCString("Missing"); }
    } catalog;
    QRSetSystemFontCatalog(&catalog);
    TQRFontList* list = QRGetFontList();
    // The plain face, not the first font: the names are found with style 0.
    ASSERT_TRUE(list->DefaultFont());
    // "Missing" matches no font, and "dejavu sans" matches despite its case. Index 1 shows that
    // the names were used: the fallback for an unknown interface family would have given index 0.
    EXPECT_EQ(list->DefaultFont()->GetStyle(), 0);
    EXPECT_EQ(list->DefaultFont(), list->GetAt(1));
}

TEST_F(QRFontListTest, NamedFontsAreTypeOneWithTheListCount)
{
    TQRFontPtr font;
    QRNewNamedFont(TQRHeapString("Minion"), font);
    EXPECT_EQ(font->GetKind(), kQRFontKindATM);
    // The shared list holds two system fonts, with IDs 0 and 1, so the next ID is 2.
    EXPECT_EQ(font->GetID(), 2);
    EXPECT_EQ(std::string(font->FullName().Buffer()), "Minion");
}

TEST_F(QRFontFileTest, InterfaceFilesLoadWithFamilyAndStyle)
{
    TQRPtrArray<TQRFont> fonts;
    fonts.SetGrowByPercent();
    QRAddFontFile(*FontFile(kSansPath).Get(), fonts);
    QRAddFontFile(*FontFile(kItalicPath).Get(), fonts);
    ASSERT_EQ(fonts.GetCount(), 2u);
    for (uint32 i = 0; i < 2; ++i) {
        TQRFont* font = fonts[i].Get();
        EXPECT_EQ(std::string(font->Name().Buffer()), "DejaVu Sans");
        EXPECT_EQ(font->GetStyle(), i == 0 ? 0 : kQRStyleItalic);
        EXPECT_EQ(font->GetKind(), kQRFontKindTrueType);
        EXPECT_EQ(font->GetID(), -1);
        EXPECT_EQ(font->GetSize(), 68.0f);
    }
    // Both went into the list ahead of the system fonts of their name.
    TQRFontList* list = QRGetFontList();
    // Each added file goes in front of its equals, giving italic file, plain file, then the two
    // system faces. A search for style 0 passes over the italic and stops at position 2.
    EXPECT_EQ(list->GetCount(), 4);
    EXPECT_EQ(list->GetAt(0), fonts[1].Get());
    EXPECT_EQ(list->GetAt(1), fonts[0].Get());
    TQRFontPtr found;
    EXPECT_EQ(list->FindFont(TQRHeapString("DejaVu Sans"), -1, 0, 0, found), 2);
    EXPECT_EQ(found.Get(), fonts[0].Get());
}

TEST_F(QRFontFileTest, FilesWithoutWhatTheListNeedsAreSkipped)
{
    struct TCase {
        const char* what;
        std::function<void(std::string&)> patch;
    };
    // Resizing to 200 bytes keeps the 12-byte header and at most eleven whole directory records,
    // so tables lie past the end of the file.
    const TCase cases[] = {
        {"Macintosh name records only", MacNamesOnly},
        {"no Unicode character map", NoUnicodeMap},
        {"truncated", [](std::string& b) { b.resize(200); }},
        {"not a font", [](std::string& b) { b.assign(5000, 'x'); }},
        {"empty", [](std::string& b) { b.clear(); }},
    };
    TQRPtrArray<TQRFont> fonts;
    fonts.SetGrowByPercent();
    for (const TCase& c : cases) {
        const std::string path = Patched(c.patch);
        TQRFontPtr font;
        EXPECT_FALSE(QRLoadFontFile(*FontFile(path).Get(), font)) << c.what;
        QRAddFontFile(*FontFile(path).Get(), fonts);
    }
    QRAddFontFile(*FontFile("/nonexistent/LumoSans.ttf").Get(), fonts);
    EXPECT_EQ(fonts.GetCount(), 0u);
    EXPECT_EQ(QRGetFontList()->GetCount(), 2);
}

TEST_F(QRFontFileTest, HeaderStyleWordGivesStyleBits)
{
    const std::pair<uint16, int16> cases[] = {
        {0x01, kQRStyleBold},     {0x02, kQRStyleItalic},    {0x04, kQRStyleUnderline},
        {0x08, kQRStyleOutline},  {0x10, kQRStyleShadow},    {0x20, kQRStyleCondensed},
        {0x40, kQRStyleExtended}, {0x7F, 0x7F},
    };
    for (const auto& [mac, style] : cases) {
        TQRFontPtr font;
        ASSERT_TRUE(QRLoadFontFile(*FontFile(Patched([&](std::string& b) { SetMacStyle(b, mac); })).Get(), font));
        EXPECT_EQ(font->GetStyle(), style) << mac;
    }
}

// The machine's own fonts through fontconfig.
TEST(QRSystemFonts, FontconfigListsDejaVuSans)
{
    constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";
    if (SystemFontsMissing("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf"))
        GTEST_SKIP() << "DejaVu fonts are not installed";
    // This test has no fixture, so it drops any list left by an earlier test itself. It also drops
    // its own at the end, so that the machine's fonts do not reach later tests.
    QRFreeFontList();
    TQRFontList* list = QRGetFontList();
    EXPECT_EQ(std::string(QRGetSystemGUIFontName().Buffer()), "DejaVu Sans");

    TQRArray<TQRSystemFontFace> faces;
    faces.SetGrowByPercent();
    QRSystemFontCatalog().ListFaces(faces);
    EXPECT_EQ(list->GetEnumeratedCount(), int16(faces.GetCount()));
    // Compares the full path, so a file of the same name in another directory is not taken. The
    // pointer refers into faces, which must not change while it is in use; a missing face is
    // reported and gives null.
    auto face = [&](const std::string& file) -> const TQRSystemFontFace* {
        for (uint32 i = 0; i < faces.GetCount(); ++i)
            if (faces[i].path.Buffer() == kDejaVu + file)
                return &faces[i];
        ADD_FAILURE() << file << " not listed";
        return nullptr;
    };
    struct TCase {
        const char* file;
        const char* name;
        int32 weight;
        bool italic;
    };
    const TCase cases[] = {
        {"DejaVuSans.ttf", "DejaVu Sans", 400, false},
        {"DejaVuSans-Bold.ttf", "DejaVu Sans", 700, false},
        {"DejaVuSans-Oblique.ttf", "DejaVu Sans", 400, true},
        {"DejaVuSans-ExtraLight.ttf", "DejaVu Sans", 200, false},
        {"DejaVuSansCondensed.ttf", "DejaVu Sans Condensed", 400, false},
        {"DejaVuSansCondensed-Bold.ttf", "DejaVu Sans Condensed", 700, false},
    };
    for (const TCase& c : cases) {
        if (const TQRSystemFontFace* f = face(c.file)) {
            EXPECT_EQ(std::string(f->name.Buffer()), c.name) << c.file;
            EXPECT_EQ(f->weight, c.weight) << c.file;
            EXPECT_EQ(f->italic, c.italic) << c.file;
        }
    }
    // Styles from weights: bold and extra-light faces of the family.
    TQRFontPtr found;
    // Exact positions depend on what is installed, so these checks ask for more than 0, which
    // rules out the -1 of a failed search.
    EXPECT_GT(list->FindFont(TQRHeapString("DejaVu Sans"), 0, kQRStyleBold, 0, found), 0);
    EXPECT_GT(list->FindFont(TQRHeapString("DejaVu Sans"), 0, kQRStyleWeight200, 0, found), 0);
    EXPECT_GT(list->FindFont(TQRHeapString("DejaVu Sans Condensed"), 0, kQRStyleBold | kQRStyleItalic, 0, found), 0);
    // The default is the regular upright face.
    ASSERT_TRUE(list->DefaultFont());
    EXPECT_EQ(std::string(list->DefaultFont()->Name().Buffer()), "DejaVu Sans");
    EXPECT_EQ(list->DefaultFont()->GetStyle(), 0);
    EXPECT_EQ(list->DefaultFont()->FullName().Buffer(), std::string("DejaVu Sans"));
    QRFreeFontList();
}
