/*
 * Checks that string list resources decode to their texts and encode back to the same bytes. A
 * resource is a signed 16-bit count, high byte first, followed by strings that each start with a
 * length byte. Decode and Encode wrap the two codec calls in plain standard strings, so tables of
 * hand-written bytes and texts can be compared directly. Valid lists are tried both ways, damaged
 * ones by decoding alone, and the data file's own lists are also compared with the core's look-up.
 */
#include "VLStringEditor.h"

#include "QRResourceChain.h"
#include "VLCodecTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace VLCodecTest;

// The decoder reports no error, so damaged input shows just as fewer texts.
std::vector<std::string> Decode(const std::string& bytes)
{
    TQRStringArray list;
    VLDecodeStringList(Data(bytes), Size(bytes), list);
    std::vector<std::string> texts;
    for (uint32 i = 0; i < list.GetCount(); ++i)
        texts.push_back(Text(list[i]));
    return texts;
}

std::string Encode(const std::vector<std::string>& texts)
{
    TQRStringArray list;
    list.SetGrowByPercent();
    for (const std::string& t : texts)
        list.Append(TQRHeapString(t.data(), int32(t.size())));
    return Written([&](TQRBinaryStream& s) { VLEncodeStringList(list, s); });
}

std::string AllHighBytes()
{
    std::string s;
    // The counter is wider than a byte: an 8-bit one could never pass 0xFF and the loop would not
    // end.
    for (int32 c = 0x80; c <= 0xFF; ++c)
        s += char(c);
    return s;
}

// Valid resources: decoding gives the strings, encoding them gives the bytes back.
TEST(VLStringListCodec, RoundTripsEveryValidResource)
{
    // 255 is the most that one length byte can state.
    const std::string longest(255, 'x');
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> texts;
    } cases[] = {
        {"two", Hex("00 02 01 61 02 62 63"), {"a", "bc"}},
        {"none", Hex("00 00"), {}},
        {"empty-items", Hex("00 03 00 00 00"), {"", "", ""}},
        {"longest", Hex("00 01") + Counted(longest), {longest}},
        {"high-bytes", Hex("00 01") + Counted(AllHighBytes()), {AllHighBytes()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes), c.texts);
        EXPECT_EQ(Encode(c.texts), c.bytes);
        QRWriteFuzzSeed("StringListFuzz", c.name, c.bytes);
    }
}

// Damaged resources keep what is whole; the count is signed.
TEST(VLStringListCodec, DecodingStopsAtTheEndOfTheData)
{
    // 0x8000 is -32768 and 0xFFFF is -1 as signed counts, so the "a" that follows is not read. A
    // string whose length byte says 5 with two bytes left is dropped whole, not kept as "bc".
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> texts;
    } cases[] = {
        {"no bytes", "", {}},
        {"one byte", Hex("00"), {}},
        {"count 0x8000", Hex("80 00 01 61"), {}},
        {"count 0xFFFF", Hex("FF FF 01 61"), {}},
        {"count 5, two complete", Hex("00 05 01 61 02 62 63"), {"a", "bc"}},
        {"length byte missing", Hex("00 02 01 61"), {"a"}},
        {"string cut short", Hex("00 02 01 61 05 62 63"), {"a"}},
        {"bytes after the last", Hex("00 01 01 61 99 99"), {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes), c.texts);
    }
}

TEST(VLStringListCodec, TextsLongerThanACountedStringAreCutAndTheCountIsBounded)
{
    EXPECT_EQ(Encode({std::string(300, 'y')}), Hex("00 01") + Counted(std::string(255, 'y')));

    TQRStringArray many;
    // One string more than the limit, all left empty, so each costs just its length byte in the
    // output.
    many.SetCount(kVLMaxStringListCount + 1);
    const std::string bytes = Written([&](TQRBinaryStream& s) { VLEncodeStringList(many, s); });
    EXPECT_EQ(bytes.substr(0, 2), Hex("7F FF"));
    EXPECT_EQ(bytes.size(), 2u + kVLMaxStringListCount) << "32767 empty strings";
}

TEST(VLStringListCodec, TextsPassTheCharacterSetTableBothWays)
{
    TSwappingCharsetTable table;
    // The table swaps E9 and C9, so the stored E9 t C9 reads as C9 t E9.
    const std::string stored = Hex("00 01") + Counted("\xE9t\xC9");
    EXPECT_EQ(Decode(stored), std::vector<std::string>{"\xC9t\xE9"});
    EXPECT_EQ(Encode(Decode(stored)), stored);
    const std::string high = Hex("00 01") + Counted(AllHighBytes());
    EXPECT_EQ(Encode(Decode(high)), high);
}

// The program's own lists: each round-trips, and the core's look-up reads the same items.
TEST_F(TDataFileTest, EveryStringListOfTheDataFileRoundTripsAndReadsAsTheCoreReadsIt)
{
    const auto lists = Resources(*fData, kVLTypeStringList);
    // An empty or nearly empty result would let the loop below pass without testing anything.
    ASSERT_GT(lists.size(), 3u);
    for (const auto& [id, bytes] : lists) {
        SCOPED_TRACE(id);
        const std::vector<std::string> texts = Decode(bytes);
        EXPECT_EQ(Encode(texts), bytes);
        for (size_t i = 0; i < texts.size(); ++i) {
            TQRString255 item;
            // The core numbers the items from 1, the vector from 0.
            ASSERT_EQ(QRGetIndString(item, id, int32(i + 1)), kQRNoError);
            EXPECT_EQ(Text(item), texts[i]) << "item " << i + 1;
        }
    }
}

} // namespace
