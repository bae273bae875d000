/*
 * Checks that texts can be lifted out of binary resources as a plain list and put back without
 * disturbing the bytes around them. The small builders at the top compose resource bytes by hand,
 * and ValidResources joins them into one table of cases with the texts expected from them. The
 * round trip takes a case through an adapter in a fixed order: Parse, GetStrings, PutStrings, then
 * Write. Other tests cover fresh adapters, labels, short lists, refused data and character set
 * translation. Both accepted and refused inputs are also written out as fuzz seeds.
 */
#include "MappedStringResEditor.h"

#include "QRMemMgr.h"
#include "VLCodecTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace VLCodecTest;

// Negative values are turned into uint32 before Append16 gets them, so -1 arrives there as
// 0xFFFFFFFF.
std::string I16(int32 v)
{
    std::string s;
    QRResourceTest::Append16(s, uint32(v));
    return s;
}

// The int64 parameter takes signed values such as -9 and unsigned ones such as 0xCAFEF00D alike;
// the cast then keeps the low 32 bits.
std::string I32(int64 v)
{
    std::string s;
    QRResourceTest::Append32(s, uint32(v));
    return s;
}

std::string B(int32 v)
{
    return std::string(1, char(v));
}

// A 'TBAR' tool: command, name, key, second command, flag, kind, then the kind's values.
std::string Tool(int32 command, const std::string& name, int32 kind, int32 variants)
{
    std::string s = I32(command) + Counted(name) + I16(0x51) + I16(-1) + I16(1) + I16(kind);
    // Values count up from 3000 so that a changed order shows. The caller must pass the count that
    // belongs to the kind: the valid cases use seven for kind 0, three for kind 3, one for kinds
    // 1, 2, 4 and 5, and none for kind 7.
    for (int32 v = 0; v < variants; ++v)
        s += I16(3000 + v);
    return s;
}

// A 'Prop' panel and tab.
std::string Panel(int32 kind, const std::string& name = "")
{
    // After six bytes of header, kind 2 adds a name and five bytes, kind 4 adds four bytes, kinds
    // 1, 3 and 5 add fifteen (4 + 1 + 1 + 4 + 4 + 1), and another kind such as 9 adds nothing.
    std::string s = I32(70 + kind) + I16(kind);
    if (kind == 2)
        s += Counted(name) + I32(-7) + B(9);
    else if (kind == 4)
        s += I32(44);
    else if (kind == 1 || kind == 3 || kind == 5)
        s += I32(1) + B(2) + B(3) + I32(4) + I32(5) + B(6);
    return s;
}

// The rest has to fit the kind: a panel count and its panels for kind 1, four bytes for kind 3,
// seventeen for kinds 2, 4 and 5, nothing for kind 8.
std::string PropTab(const std::string& name, int32 kind, const std::string& rest)
{
    return Counted(name) + I32(0x01020304) + I16(12) + I16(kind) + rest;
}

// The name ends in a zero byte here instead of carrying its length in front, and both value lists
// start with a 16-bit count.
std::string MoviEntry(uint32 type, const std::string& name, const std::vector<int32>& first,
                      const std::vector<int32>& second)
{
    std::string s = I32(type) + name + '\0' + I16(int32(first.size()));
    for (int32 v : first)
        s += I32(v);
    s += I16(int32(second.size()));
    for (int32 v : second)
        s += I32(v);
    return s;
}

// An entry has a fixed size: 12 bytes of numbers, 32 for the name with its length byte and 256 for
// the info, 300 in total. The name may have at most 31 characters and the info 255, because a
// longer one would wrap the unsigned subtraction and make the padding string throw.
std::string PMapEntry(int32 n, const std::string& name, const std::string& info)
{
    std::string s = I32(n) + I32(-n) + I32(n * 1000);
    s += Counted(name) + std::string(31 - name.size(), '\0');
    s += Counted(info) + std::string(255 - info.size(), '\0');
    return s;
}

std::string HighBytes()
{
    std::string s;
    for (int32 c = 0x80; c <= 0xFF; ++c)
        s += char(c);
    return s;
}

// EXPECT is used because the fatal ASSERT macros need a function that returns void.
TQRCountedPtr<TVLMappedStringAdapter> Adapter(TQRFourCC type)
{
    TQRCountedPtr<TVLMappedStringAdapter> adapter;
    EXPECT_TRUE(VLNewMappedStringAdapter(type, adapter));
    return adapter;
}

// Write hands over a block that the caller releases with QRMemMgr::Free, so the bytes are copied
// out first. An empty resource must still give a non-null pointer, with length 0.
std::string Written(const TQRCountedPtr<TVLMappedStringAdapter>& adapter)
{
    int32 length = -1;
    uint8* bytes = adapter->Write(length);
    EXPECT_NE(bytes, nullptr);
    std::string s(reinterpret_cast<const char*>(bytes), size_t(length));
    QRMemMgr::Free(bytes);
    return s;
}

std::vector<std::string> Strings(const TQRCountedPtr<TVLMappedStringAdapter>& adapter)
{
    TQRStringArray list;
    adapter->GetStrings(list);
    std::vector<std::string> texts;
    for (uint32 i = 0; i < list.GetCount(); ++i)
        texts.push_back(Text(list[i]));
    return texts;
}

// Pairs each label with the greatest length of its text. The two arrays run in parallel, which is
// why their counts are compared before they are read by the same index.
std::vector<std::pair<std::string, int32>> Labels(const TQRCountedPtr<TVLMappedStringAdapter>& adapter)
{
    TQRStringArray labels;
    TQRArray<int32> maxima;
    adapter->GetLabels(labels, maxima);
    EXPECT_EQ(labels.GetCount(), maxima.GetCount());
    std::vector<std::pair<std::string, int32>> all;
    for (uint32 i = 0; i < labels.GetCount(); ++i)
        all.emplace_back(Text(labels[i]), maxima[i]);
    return all;
}

// The name doubles as the seed's name and as the key by which the label test finds its case; texts
// holds what GetStrings must return, in order.
struct TMappedCase {
    const char* name;
    TQRFourCC type;
    std::string bytes;
    std::vector<std::string> texts;
};

std::vector<TMappedCase> ValidResources()
{
    // These lengths are the maxima that the label test expects: 63 for a toolbar title, 255 for
    // most names, 31 for tab and file type names.
    const std::string title63(63, 'T'), name255(255, 'N'), name31(31, 'm');
    return {
        {"tbar", kVLTypeToolbar,
         Counted(title63) + I16(-4) + I16(7) + Tool(1, "Zero", 0, 7) + Tool(-1, name255, 3, 3) + Tool(2, "One", 1, 1) +
             Tool(-2, "Two", 2, 1) + Tool(-3, "Four", 4, 1) + Tool(5, HighBytes(), 5, 1) + Tool(7, "", 7, 0),
         {title63, "Zero", name255, "One", "Two", "Four", HighBytes(), ""}},
        {"tbar-empty", kVLTypeToolbar, Counted("") + I16(0) + I16(0), {""}},
        {"tabs", kVLTypeTabSet, I16(3) + I16(200) + Counted(name31) + I16(300) + I16(0) + Counted("") + I16(0) +
                                    I16(-5) + Counted("\xE9t\xE9") + I16(-1),
         {name31, "", "\xE9t\xE9"}},
        {"prop-1", kVLTypeTabPanelSet,
         I16(1) + I16(6) +
             PropTab("Panels", 1,
                     I16(7) + Panel(2, "First") + Panel(4) + Panel(1) + Panel(3) + Panel(5) + Panel(9) +
                         Panel(2, name255)) +
             PropTab("H", 3, I32(-9)) + PropTab("I", 2, I32(1) + I32(2) + B(3) + I32(4) + I32(5)) +
             PropTab("J", 4, I32(6) + I32(7) + B(8) + I32(9) + I32(10)) +
             PropTab("K", 5, I32(11) + I32(12) + B(13) + I32(14) + I32(15)) + PropTab("Other", 8, ""),
         {"Panels", "First", name255, "H", "I", "J", "K", "Other"}},
        {"prop-2", kVLTypeTabPanelSet, I16(2) + I32(0x12345678), {}},
        {"prop-7", kVLTypeTabPanelSet, I16(7), {}},
        {"dboo", kVLTypeFamilySet,
         I16(2) + Counted(name255) + I16(3) + I32(1) + I32(-2) + I32(0x7FFFFFFF) + Counted("Empty") + I16(0),
         {name255, "Empty"}},
        {"room", kVLTypeRoom, Counted(HighBytes()) + I16(-1) + I16(-1) + I16(1000) + I16(0), {HighBytes()}},
        {"movi", kQRTypeMovi,
         I32(0xCAFEF00D) + I16(2) + MoviEntry('MooV', name31, {1, 2}, {3}) + MoviEntry('TEXT', "", {}, {-1, -2, -3}),
         {name31, ""}},
        {"pmap", kQRTypePMap, PMapEntry(1, name31, name255) + PMapEntry(2, "", "i"), {name31, name255, "", "i"}},
    };
}

// Parse, the texts taken out and put back unchanged, then Write: the same bytes.
TEST(VLMappedStringAdapter, ValidResourcesRoundTripThroughTheirTexts)
{
    for (const TMappedCase& c : ValidResources()) {
        SCOPED_TRACE(c.name);
        auto adapter = Adapter(c.type);
        ASSERT_EQ(adapter->Parse(Data(c.bytes), Size(c.bytes)), kQRNoError);
        EXPECT_EQ(Strings(adapter), c.texts);
        TQRStringArray list;
        adapter->GetStrings(list);
        // Handing back the same list must not alter lengths or padding, or the byte comparison
        // below fails.
        adapter->PutStrings(list);
        EXPECT_EQ(Written(adapter), c.bytes);
        EXPECT_EQ(Labels(adapter).size(), c.texts.size());
        QRWriteFuzzSeed("MappedRecordFuzz", c.name, c.bytes);
    }
}

// The expected bytes read field by field: a new room is an empty name (00), -1, -1, 1000 (03 E8)
// and 0, while a new tab panel set is just its version, 7F FF.
TEST(VLMappedStringAdapter, FreshAdaptersWriteTheNewResources)
{
    const struct {
        TQRFourCC type;
        std::string bytes;
    } cases[] = {
        {kVLTypeToolbar, Hex("00 00 00 00 00")}, {kVLTypeTabSet, Hex("00 00")},
        {kVLTypeTabPanelSet, Hex("7F FF")},      {kVLTypeFamilySet, Hex("00 00")},
        {kVLTypeRoom, Hex("00 FF FF FF FF 03 E8 00 00")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Written(Adapter(c.type)), c.bytes);
    }
    EXPECT_EQ(Written(Adapter(kQRTypePMap)), "") << "no entries";
    TQRCountedPtr<TVLMappedStringAdapter> none;
    // A type without an adapter is answered with false and leaves the pointer null.
    EXPECT_FALSE(VLNewMappedStringAdapter('STR#', none));
    EXPECT_EQ(none.Get(), nullptr);
}

TEST(VLMappedStringAdapter, LabelsAndMaximaFollowTheTexts)
{
    using TLabels = std::vector<std::pair<std::string, int32>>;
    // One title entry and one tool entry, repeated below: the "tbar" case has a title and seven
    // tools, so eight labels.
    const TLabels tool = {{"Tool Bar Title :", 63}, {"    Tool Name :", 255}};
    const struct {
        const char* name;
        TLabels labels;
    } expected[] = {
        {"tbar", {tool[0], tool[1], tool[1], tool[1], tool[1], tool[1], tool[1], tool[1]}},
        {"tabs", TLabels(3, {"Tab Name:", 31})},
        {"prop-1",
         {{"Tab name :", 255}, {"    Panel name :", 255}, {"    Panel name :", 255}, {"Tab name :", 255},
          {"Tab name :", 255}, {"Tab name :", 255}, {"Tab name :", 255}, {"Tab name :", 255}}},
        {"prop-2", {}},
        {"dboo", TLabels(2, {"Family Name:", 255})},
        {"room", {{"Room Name:", 255}}},
        {"movi", TLabels(2, {"File Type Name:", 31})},
        {"pmap", {{"Name:", 31}, {"    Info:", 255}, {"Name:", 31}, {"    Info:", 255}}},
    };
    // Expectations are matched to cases by name, so a name below must be spelled as in
    // ValidResources to be checked.
    const std::vector<TMappedCase> resources = ValidResources();
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        for (const TMappedCase& c : resources) {
            if (std::string(c.name) != e.name)
                continue;
            auto adapter = Adapter(c.type);
            ASSERT_EQ(adapter->Parse(Data(c.bytes), Size(c.bytes)), kQRNoError);
            EXPECT_EQ(Labels(adapter), e.labels);
        }
    }
}

// Changed texts go back into their places and nothing else moves; a short list changes the
// first texts only.
TEST(VLMappedStringAdapter, PutStringsChangesOnlyTheTexts)
{
    const std::string bytes = Counted("Bar") + I16(9) + I16(2) + Tool(1, "A", 0, 7) + Tool(2, "B", 3, 3);
    auto adapter = Adapter(kVLTypeToolbar);
    ASSERT_EQ(adapter->Parse(Data(bytes), Size(bytes)), kQRNoError);
    TQRStringArray list;
    adapter->GetStrings(list);
    list[2].AssignCString("Second tool");
    adapter->PutStrings(list);
    // PutStrings must leave the caller's list as it was.
    EXPECT_EQ(Text(list[2]), "Second tool");
    EXPECT_EQ(Written(adapter), Counted("Bar") + I16(9) + I16(2) + Tool(1, "A", 0, 7) + Tool(2, "Second tool", 3, 3));

    // With one text in the list, the title alone changes; "A" and "Second tool" keep their places.
    TQRStringArray shorter;
    shorter.SetGrowByPercent();
    shorter.Append(TQRHeapString("Title"));
    adapter->PutStrings(shorter);
    EXPECT_EQ(Strings(adapter), (std::vector<std::string>{"Title", "A", "Second tool"}));

    // A 'Prop' tab of kind 2 writes no panels, and its panels have no texts.
    auto prop = Adapter(kVLTypeTabPanelSet);
    // The cast is valid because the adapter was created for this very type. It opens the record so
    // that a state can be built which parsing would not give.
    auto& record = static_cast<TVLMappedStringAdapterOf<kVLTypeTabPanelSet>&>(*prop.Get()).GetRecord();
    // A fresh record writes nothing but its version; version 1 is what brings the tabs into the
    // output.
    record.version = 1;
    record.tabs.SetCount(1);
    record.tabs[0] = std::make_unique<TVLTabPanelTabRecord>();
    record.tabs[0]->kind = 2;
    record.tabs[0]->name.AssignCString("Tab");
    record.tabs[0]->panels.SetCount(1);
    record.tabs[0]->panels[0].kind = 2;
    record.tabs[0]->panels[0].name.AssignCString("Hidden");
    EXPECT_EQ(Strings(prop), std::vector<std::string>{"Tab"});
    // The seventeen zero bytes are the kind 2 values left at zero: 4 + 4 + 1 + 4 + 4. Neither the
    // panel nor its name "Hidden" appears.
    EXPECT_EQ(Written(prop), I16(1) + I16(1) + Counted("Tab") + I32(0) + I16(0) + I16(2) + std::string(17, '\0'));
}

// Counts that the bytes cannot hold are refused at once; data ending inside a record too.
TEST(VLMappedStringAdapter, HostileCountsAndShortDataAreRefused)
{
    // A complete toolbar; dropping its last byte below cuts the final tool value in half.
    const std::string tbar = Counted("T") + I16(0) + I16(1) + Tool(1, "A", 0, 7);
    const struct {
        const char* name;
        TQRFourCC type;
        std::string bytes;
    } cases[] = {
        {"tbar tools", kVLTypeToolbar, Counted("") + I16(0) + I16(32767) + Tool(1, "A", 7, 0)},
        {"tbar cut", kVLTypeToolbar, tbar.substr(0, tbar.size() - 1)},
        {"tbar empty", kVLTypeToolbar, ""},
        {"tabs", kVLTypeTabSet, I16(32767) + I16(1) + Counted("") + I16(0)},
        {"prop tabs", kVLTypeTabPanelSet, I16(1) + I16(32767) + PropTab("", 8, "")},
        {"prop panels", kVLTypeTabPanelSet, I16(1) + I16(1) + PropTab("", 1, I16(32767) + Panel(9))},
        {"prop cut", kVLTypeTabPanelSet, I16(2) + I16(1)},
        {"dboo families", kVLTypeFamilySet, I16(32767) + Counted("") + I16(32767)},
        {"dboo values", kVLTypeFamilySet, I16(1) + Counted("") + I16(32767) + I32(1)},
        {"room cut", kVLTypeRoom, Counted("Room") + I16(1)},
        {"movi entries", kQRTypeMovi, I32(0) + I16(32767) + MoviEntry('TEXT', "", {}, {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy has exactly the length of the data, so nothing valid follows it that could hide
        // a read past the end.
        std::vector<uint8> block(c.bytes.begin(), c.bytes.end());
        auto adapter = Adapter(c.type);
        EXPECT_EQ(adapter->Parse(block.data(), int32(block.size())), kQRErrIO);
        // c refers into the array, so the subtraction gives its index: "hostile-0" to
        // "hostile-10".
        QRWriteFuzzSeed("MappedRecordFuzz", std::string("hostile-").append(std::to_string(&c - cases)), c.bytes);
    }
}

TEST(VLMappedStringAdapter, TextsPassTheCharacterSetTableBothWays)
{
    // The table has to stay alive for the whole test, since parsing and writing both translate
    // through it.
    TSwappingCharsetTable table;
    for (const TMappedCase& c : ValidResources()) {
        SCOPED_TRACE(c.name);
        auto adapter = Adapter(c.type);
        ASSERT_EQ(adapter->Parse(Data(c.bytes), Size(c.bytes)), kQRNoError);
        TQRStringArray list;
        adapter->GetStrings(list);
        adapter->PutStrings(list);
        EXPECT_EQ(Written(adapter), c.bytes);
    }
    // Parsing turns the file's E9 into C9. In the loop above the same exchange on writing brings
    // the file's bytes back.
    const std::string room = Counted("\xE9") + I16(1) + I16(2) + I16(3) + I16(4);
    auto adapter = Adapter(kVLTypeRoom);
    ASSERT_EQ(adapter->Parse(Data(room), Size(room)), kQRNoError);
    EXPECT_EQ(Strings(adapter), std::vector<std::string>{"\xC9"});
}

} // namespace
