/*
 * Checks the menu bar codec against bytes written out by hand and against the data file's own menu
 * bars. Decode and Encode wrap the codec so that the tests compare plain vectors and strings.
 * Intact cases run both ways, while damaged blocks are only decoded.
 */
#include "VLMenubarEditor.h"

#include "VLCodecTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace VLCodecTest;

std::vector<int16> Decode(const std::string& bytes)
{
    std::vector<uint8> block(bytes.begin(), bytes.end());
    TQRArray<int16> ids;
    // A leftover id goes in first: no expected list holds 99, so decoding has to drop the old
    // contents, even for an empty block.
    ids.Append(int16(99));
    VLDecodeMenuBar(block.data(), int32(block.size()), ids);
    return std::vector<int16>(ids.GetStorage(), ids.GetStorage() + ids.GetCount());
}

std::string Encode(const std::vector<int16>& values)
{
    TQRArray<int16> ids;
    ids.SetGrowByPercent();
    for (int16 id : values)
        ids.Append(id);
    return Written([&](TQRBinaryStream& s) { VLEncodeMenuBar(ids, s); });
}

TEST(VLMenuBarCodec, IdsInBarOrderBothWays)
{
    const struct {
        const char* name;
        std::string bytes;
        std::vector<int16> ids;
    } cases[] = {
        {"three", Hex("00 03 00 80 00 81 00 82"), {128, 129, 130}},
        {"none", Hex("00 00"), {}},
        {"signed", Hex("00 02 FF 80 7F FF"), {-128, 32767}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes), c.ids);
        EXPECT_EQ(Encode(c.ids), c.bytes);
        QRWriteFuzzSeed("MenuResourceFuzz", std::string("mbar-").append(c.name), c.bytes);
    }
}

TEST(VLMenuBarCodec, DamagedDataKeepsTheIdsRead)
{
    // A count with its top bit set yields no ids, even with an id behind it. Otherwise reading
    // stops at the last whole id: "short" promises three but ends one byte into the second, so
    // only 128 remains.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<int16> ids;
    } cases[] = {
        {"empty", "", {}},
        {"count 0x8000", Hex("80 00 00 80"), {}},
        {"count 0xFFFF", Hex("FF FF 00 80"), {}},
        {"short", Hex("00 03 00 80 00"), {128}},
        {"huge count", Hex("7F FF 00 01 00 02"), {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes), c.ids);
    }
}

TEST_F(TDataFileTest, EveryMenuBarOfTheDataFileRoundTrips)
{
    const auto bars = Resources(*fData, kVLTypeMenuBar);
    // With no bars the loop below would pass without checking anything.
    ASSERT_FALSE(bars.empty());
    for (const auto& [id, bytes] : bars) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Encode(Decode(bytes)), bytes);
    }
}

} // namespace
