// The texts of part trees: collected in document order without the class names, and put back
// so that nothing but a changed text changes a byte, whatever the lengths, comments and
// escapes of the text around it; a short list changes nothing.
#include "VLPartTreeSupport.h"
#include "VLPartStrings.h"
#include "VLWindowPartEditorDescriptor.h"

#include "GWStaticTextPart.h"
#include "GWWindoidPart.h"
#include "QRException.h"

#include "support/QRFuzzSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace VLPartTreeTest;

// Gives null both when no part has the id and when the part found is of another class, so callers
// assert on the result before using it if the lookup itself is under test.
TGWStaticTextPart* StaticText(TGWLeafPart& root, TQRFourCC id)
{
    IGWPart* part = root.FindPartByID(id);
    return part ? dynamic_cast<TGWStaticTextPart*>(part->GetLeafPart()) : nullptr;
}

// A 'Wind' text as a person might have left it: a comment with quotes, an escaped title in a
// nested record, an empty text, a text, a list and hex data longer than a token, and a comment
// between a tag and its value.
std::string FixtureText()
{
    // The numbers 1 to 120 joined by commas without a space make one unbroken run of 371
    // characters.
    std::string longList = "1";
    for (int32 i = 2; i <= 120; ++i) {
        longList += ',';
        longList += std::to_string(i);
    }
    std::string text = "PCls {\n"
                       " ClsN \"TGWWindoidPart\"\n"
                       " PExt ''''\n"
                       " RClN \"TGWWindoidPart\"\n"
                       " # kept as written: \"not a text\"\n"
                       " Wind {\n"
                       "  WInf {\n"
                       "   Titl \"Main \\\"window\\\" C:\\\\x\"\n"
                       "   Bnds 0,0,100,100\n"
                       "  }\n"
                       "  Chld {\n"
                       "   PCls {\n"
                       "    ClsN \"TGWStaticTextPart\"\n"
                       "    RClN \"TGWStaticTextPart\"\n"
                       "    STxt {\n"
                       "     Titl \"\"\n";
    text += "     Long ";
    text += Quoted(std::string(600, 'x'));
    text += "\n     List ";
    text += longList;
    text += "\n"
            "     Note # the next line holds it\n"
            "      \"after a comment\"\n"
            "     Data ";
    text += std::string(300, 'A');
    text += "\n"
            "     Last \"end\"\n"
            "    }\n"
            "   }\n"
            "  }\n"
            " }\n"
            "}\n";
    return GWTest::Lines(text);
}

// The texts of FixtureText as a reader sees them, with quotes and escapes resolved. Tests address
// them by index, so the order must follow the fixture, and the empty text at index 1 counts as an
// entry like the others.
const std::vector<std::string> kFixtureTexts = {"Main \"window\" C:\\x", "", std::string(600, 'x'),
                                                "after a comment", "end"};

// Walks the text with the collector and copies each string by its byte length, so an empty text
// stays in the result as an empty string and keeps the later indexes in place.
std::vector<std::string> Collect(const std::string& text)
{
    TQRStringArray list;
    list.SetGrowth(8);
    VLCollectPartStrings collector(list);
    collector.Walk(reinterpret_cast<const uint8*>(text.data()), int32(text.size()));
    std::vector<std::string> out;
    for (uint32 i = 0; i < list.GetCount(); ++i)
        out.emplace_back(list[i].Buffer(), size_t(list[i].GetByteLength()));
    return out;
}

// Returns void because a fatal gtest assertion needs that. A failed append ends only this helper,
// not the test that called it.
void Fill(TQRStringArray& list, const std::vector<std::string>& strings)
{
    list.SetGrowth(8);
    for (const std::string& s : strings) {
        TQRHeapString string;
        string.AssignBytes(s.data(), int32(s.size()));
        ASSERT_TRUE(list.Append(std::move(string)));
    }
}

// The text put back through the 'Wind' descriptor's operation, with the block it hands back.
std::string PutBack(const std::string& text, const std::vector<std::string>& strings)
{
    TVLWindowPartEditorDescriptor descriptor;
    TQRStringArray list;
    Fill(list, strings);
    int32 size = int32(text.size());
    // The block comes from QRMemMgr, and PutStrings takes pointer and length by reference.
    // Whatever the two variables hold after the call is what gets read and freed, so no copy of
    // the old pointer may be used here.
    auto* data = static_cast<uint8*>(QRMemMgr::Allocate(text.size()));
    text.copy(reinterpret_cast<char*>(data), text.size());
    descriptor.PutStrings(data, size, list);
    std::string out = Text(data, size);
    QRMemMgr::Free(data);
    return out;
}

class VLPartStrings : public TPartEditorTest {};

TEST_F(VLPartStrings, TextsComeInDocumentOrderWithoutClassNamesCommentsOrBareValues)
{
    EXPECT_EQ(Collect(FixtureText()), kFixtureTexts);
    QRWriteFuzzSeed("PartStringsFuzz", "fixture", FixtureText());
    // Only class names: nothing to collect.
    EXPECT_EQ(Collect(GWTest::Lines("PCls {\n ClsN \"TGWNodePart\"\n RClN \"TGWNodePart\"\n}\n")),
              std::vector<std::string>{});
}

TEST_F(VLPartStrings, PuttingTextsBackChangesTheirBytesAloneAndTheUnchangedListNone)
{
    const std::string text = FixtureText();
    EXPECT_EQ(PutBack(text, kFixtureTexts), text) << "the unchanged list gives back the same bytes";

    const struct {
        const char* what;
        size_t index;
        std::string replacement;
        // The quoted and escaped form, which the byte comparison needs; the replacement is the
        // plain form that goes into the list.
        std::string written;  // as it stands in the new text
    } cases[] = {
        {"quotes and backslashes are escaped", 0, "say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {"an empty text gets a value", 1, "filled", "\"filled\""},
        {"a long text is written whole", 2, std::string(700, 'y'), Quoted(std::string(700, 'y'))},
        {"a text after a comment", 3, "moved", "\"moved\""},
        {"the last text", 4, "", "\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> strings = kFixtureTexts;
        strings[c.index] = c.replacement;
        const std::string result = PutBack(text, strings);
        // Reading the result back proves the values, but would miss damage to comments, spacing or
        // bare data. The byte comparison below covers those.
        EXPECT_EQ(Collect(result), strings) << "read again, the texts are the new ones";
        // Everything else is the old text byte for byte.
        const std::string old = Quoted(std::string(600, 'x'));
        // The quoted forms in the fixture, in the same order as kFixtureTexts, so that one index
        // picks the old bytes, the list entry and the case.
        const std::string olds[] = {"\"Main \\\"window\\\" C:\\\\x\"", "\"\"", old, "\"after a comment\"", "\"end\""};
        // Two bare quotes are too weak a pattern to search for from the start, so the search for
        // the empty text begins at its own tag. The other quoted forms are distinct enough to be
        // found from the beginning.
        const size_t at = text.find(olds[c.index], c.index == 1 ? text.find("Titl \"\"") : 0);
        ASSERT_NE(at, std::string::npos);
        std::string expected = text;
        // The lengths may differ: for index 1 the two quote characters give way to the eight bytes
        // of "filled" with its quotes, and everything behind them moves by six.
        expected.replace(at, olds[c.index].size(), c.written);
        EXPECT_EQ(result, expected);
    }
}

TEST_F(VLPartStrings, ATooShortListChangesNothingAndALongerOneLeavesItsRestUnused)
{
    const std::string text = FixtureText();
    TVLWindowPartEditorDescriptor descriptor;
    TQRStringArray shortList;
    Fill(shortList, {"a", "b", "c", "d"});
    int32 size = int32(text.size());
    auto* data = static_cast<uint8*>(QRMemMgr::Allocate(text.size()));
    text.copy(reinterpret_cast<char*>(data), text.size());
    // Kept to show after the exception that the caller still holds the very same block, not merely
    // one with equal contents.
    uint8* const before = data;
    // A try block instead of EXPECT_THROW, because the code inside the exception is checked as
    // well.
    try {
        descriptor.PutStrings(data, size, shortList);
        ADD_FAILURE() << "four strings for five texts";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrInternal);
    }
    EXPECT_EQ(data, before);
    EXPECT_EQ(Text(data, size), text) << "the caller's block and length are unchanged";
    QRMemMgr::Free(data);

    // Six strings for five texts: the fifth is put in place, and the sixth must not turn up when
    // the result is read again.
    std::vector<std::string> longer = kFixtureTexts;
    longer[4] = "changed";
    longer.push_back("unused");
    std::vector<std::string> expected = kFixtureTexts;
    expected[4] = "changed";
    EXPECT_EQ(Collect(PutBack(text, longer)), expected);
}

TEST_F(VLPartStrings, MalformedTextIsRefusedWithTheReadersCodeAndTheBlockKept)
{
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a block that never ends", GWTest::Lines("PCls {\n Titl \"x\"\n")},
        {"a text that never ends", GWTest::Lines("PCls {\n Titl \"x\n}\n")},
        {"a brace where a tag belongs", GWTest::Lines("PCls {\n { \"x\"\n}\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TVLWindowPartEditorDescriptor descriptor;
        TQRStringArray list;
        // One string for the one quoted value in each input, so that a list that is too short
        // cannot be what raises the exception.
        Fill(list, {"y"});
        int32 size = int32(c.text.size());
        auto* data = static_cast<uint8*>(QRMemMgr::Allocate(c.text.size()));
        c.text.copy(reinterpret_cast<char*>(data), c.text.size());
        EXPECT_THROW(descriptor.PutStrings(data, size, list), TQRException);
        // After the exception the block is still the caller's: it must hold the old bytes at the
        // old length, and it is freed here.
        EXPECT_EQ(Text(data, size), c.text);
        QRMemMgr::Free(data);
        TQRStringArray texts;
        texts.SetGrowth(4);
        // Collecting has to refuse the same inputs, not just putting back.
        EXPECT_THROW(descriptor.GetStrings(reinterpret_cast<const uint8*>(c.text.data()), int32(c.text.size()), texts),
                     TQRException);
    }
}

TEST_F(VLPartStrings, AWrittenTreeReadsBackWithItsPartsAndTheNewTexts)
{
    // The second text sits inside a node, one level deeper than the first, so collecting and
    // replacing have to go through nested children as well.
    TTree tree = BuildTree({kGWWindoidPartClassName, 0, {0, 0, 200, 120},
                            {{kGWStaticTextPartClassName, 'one ', {10, 10, 90, 26}},
                             {kGWNodePartClassName, 'node', {10, 40, 190, 110},
                              {{kGWStaticTextPartClassName, 'two ', {0, 0, 80, 16}}}}}});
    static_cast<TGWWindoidPart*>(tree.Get())->SetTitle(TQRString255("Window title"));
    StaticText(*tree.Get(), 'one ')->SetText(TQRString255("First"));
    StaticText(*tree.Get(), 'two ')->SetText(TQRString255("Second"));
    const std::string text = WrittenPart(*tree.Get());
    QRWriteFuzzSeed("PartStringsFuzz", "window", text);

    // The list is kept whole, with any other texts the written tree may hold, because it is handed
    // back to PutBack later and has to match the tree's texts one for one.
    std::vector<std::string> texts = Collect(text);
    // Ours come in the order the text holds them, the title in the window's record among them.
    std::vector<std::string> ours;
    for (const std::string& t : texts)
        if (t == "Window title" || t == "First" || t == "Second")
            ours.push_back(t);
    std::vector<std::string> inText = {"Window title", "First", "Second"};
    // Sorting by where each quoted text stands in the written bytes gives the expected order
    // without fixing whether the window's title is written before or after its children.
    std::sort(inText.begin(), inText.end(),
              [&](const std::string& a, const std::string& b) { return text.find(Quoted(a)) < text.find(Quoted(b)); });
    EXPECT_EQ(ours, inText);
    // The class names do stand in the written tree, so a count of zero means the collector left
    // them out.
    for (const char* name : {kGWWindoidPartClassName, kGWStaticTextPartClassName, kGWNodePartClassName})
        EXPECT_EQ(std::count(texts.begin(), texts.end(), name), 0) << name;

    // Gives texts.size() for a string that is not there. The assertion below rules that out before
    // the result is used as an index.
    const auto position = [&](const std::string& s) { return size_t(std::find(texts.begin(), texts.end(), s) - texts.begin()); };
    ASSERT_LT(position("Second"), texts.size());
    // Only this entry changes. The new text has the same length as the old one, six letters, but
    // lengths that differ are covered by the fixture cases.
    texts[position("Second")] = "Zweite";
    // Reading the result into parts shows that it is still a valid tree, which comparing strings
    // alone would not.
    TTree back = ReadPartText(PutBack(text, texts));
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->GetClassName(), kGWWindoidPartClassName);
    auto* second = StaticText(*back.Get(), 'two ');
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetText().Buffer(), "Zweite");
    // The neighbour that was not replaced must keep its text, which would fail if the strings were
    // put back one place off.
    auto* first = StaticText(*back.Get(), 'one ');
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetText().Buffer(), "First");
}

} // namespace
