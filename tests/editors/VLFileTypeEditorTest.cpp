/*
 * Checks the codec that turns a list of file types into resource bytes and back, by comparing its
 * output with bytes laid out by hand. TypeBytes builds one record and Types puts the 16-bit count
 * in front of the joined records, so the expected bytes do not depend on the encoder under test.
 * Encode runs the encoder into a string, and most tests decode, encode again and compare. The
 * others cover what encoding shortens, which damaged blocks are refused, whether the core's own
 * reader accepts the output, and the lists of the real data file.
 */
#include "VLFileTypeEditor.h"

#include "QRFileTypeList.h"
#include "VLCodecTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace VLCodecTest;
using QRResourceTest::Append16;
using QRResourceTest::Append32;

// One file type laid out by hand.
std::string TypeBytes(uint32 key, const std::string& name, const std::vector<uint32>& codes,
                      const std::vector<uint32>& extensions)
{
    // The name ends with one zero byte and is not padded, so the two counts after it may start at
    // an odd offset. Both lists are a 16-bit count followed by 32-bit entries.
    std::string bytes;
    Append32(bytes, key);
    bytes += name;
    bytes += '\0';
    Append16(bytes, uint32(codes.size()));
    for (uint32 c : codes)
        Append32(bytes, c);
    Append16(bytes, uint32(extensions.size()));
    for (uint32 e : extensions)
        Append32(bytes, e);
    return bytes;
}

std::string Types(const std::vector<std::string>& types)
{
    std::string bytes;
    Append16(bytes, uint32(types.size()));
    for (const std::string& t : types)
        bytes += t;
    return bytes;
}

std::string Encode(const TVLFileTypeList& types)
{
    return Written([&](TQRBinaryStream& s) { VLEncodeFileTypes(types, s); });
}

TEST(VLFileTypeCodec, TheNewResourceIsItsThirtyFourBytesBothWays)
{
    TVLFileTypeList types;
    VLNewFileTypes(types);
    const std::string fresh = Encode(types);
    EXPECT_EQ(fresh, Types({TypeBytes('****', "Empty file type", {'****'}, {0x74787400})}));
    // 2 for the count of types, 4 for the key, 16 for the 15 letters and their zero, then 2 + 4
    // for the one type code and 2 + 4 for the one extension.
    EXPECT_EQ(fresh.size(), 34u);
    TVLFileTypeList back;
    ASSERT_EQ(VLDecodeFileTypes(Data(fresh), Size(fresh), back), kQRNoError);
    ASSERT_EQ(back.GetCount(), 1u);
    EXPECT_EQ(back[0]->key, TQRFourCC('****'));
    EXPECT_EQ(Text(back[0]->name), "Empty file type");
    EXPECT_EQ(Encode(back), fresh);
}

TEST(VLFileTypeCodec, ValidResourcesRoundTrip)
{
    const std::string name31(31, 'n');
    // The cases sit at the edges of the format: no types at all, a name of the full 31 characters,
    // empty lists and an empty name, and bytes above 0x7F in key, name and code, which sign
    // extension would spoil.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"none", Types({})},
        {"longest-name", Types({TypeBytes('rsrc', name31, {'rsrc', 'RSRC', 0}, {'rsr\0', 'dta\0'})})},
        {"several", Types({TypeBytes('TEXT', "Text", {}, {'txt\0'}), TypeBytes(1, "", {'****'}, {}),
                           TypeBytes(0xFFFFFFFF, "\xE9t\xE9", {0x80818283}, {'a\0\0\0', 0})})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TVLFileTypeList types;
        ASSERT_EQ(VLDecodeFileTypes(Data(c.bytes), Size(c.bytes), types), kQRNoError);
        EXPECT_EQ(Encode(types), c.bytes);
        QRWriteFuzzSeed("MenuResourceFuzz", std::string("ftyp-").append(c.name), c.bytes);
    }
}

TEST(VLFileTypeCodec, ExtensionsKeepThreeCharactersAndNamesThirtyOne)
{
    TVLFileTypeList types;
    VLNewFileTypes(types);
    // The fourth character is replaced by zero on writing, so 'html' goes out as 'htm' and a zero
    // byte.
    types[0]->extensions[0] = int32('html');
    types[0]->name.AssignCString(std::string(40, 'x').c_str());
    EXPECT_EQ(Encode(types), Types({TypeBytes('****', std::string(31, 'x'), {'****'}, {'htm\0'})}));
}

// Damaged resources are refused whole; nothing is read past the block.
TEST(VLFileTypeCodec, NamesWithoutTheirZeroByteAndCountsBeyondTheDataAreRefused)
{
    const std::string good = Types({TypeBytes('TEXT', "Text", {'TEXT'}, {'txt\0'})});
    std::string codesPastEnd = good;
    // Index 12 is the low byte of the type code count, after the type count, the key and "Text"
    // with its zero. With 2 there, the second code swallows the extension count and 'tx', and the
    // remaining 't' and zero are read as a count of 0x7400 with no data behind it.
    codesPastEnd[2 + 4 + 5 + 1] = 2;
    std::string typesPastEnd = good;
    // The low byte of the type count now promises a second record, but the data ends after the
    // first.
    typesPastEnd[1] = 2;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"name without zero", good.substr(0, 2 + 4 + 4)},
        {"type codes past the end", codesPastEnd},
        {"extensions past the end", good.substr(0, good.size() - 1)},
        {"types past the end", typesPastEnd},
        {"huge count", Hex("7F FF") + TypeBytes('TEXT', "T", {}, {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The vector holds exactly the case's bytes, so a read beyond them leaves the allocation,
        // where a memory checker can notice it.
        std::vector<uint8> block(c.bytes.begin(), c.bytes.end());
        TVLFileTypeList types;
        // The list starts with one type, so the count of 0 below shows that a refusal empties it.
        VLNewFileTypes(types);
        EXPECT_EQ(VLDecodeFileTypes(block.data(), int32(block.size()), types), kQRErrIO);
        EXPECT_EQ(types.GetCount(), 0u);
    }
    TVLFileTypeList none;
    EXPECT_EQ(VLDecodeFileTypes(Data(Hex("FF FF")), 2, none), kQRNoError) << "a negative count is none";
    EXPECT_EQ(none.GetCount(), 0u);
}

// The core's reader, which skips the type codes, takes what the codec writes.
TEST(VLFileTypeCodec, TheCoreReaderTakesKeysNamesAndExtensions)
{
    TVLFileTypeList types;
    VLNewFileTypes(types);
    auto second = std::make_unique<TVLFileTypeRecord>();
    second->key = 'rsrc';
    second->name.AssignCString(std::string(31, 'r').c_str());
    second->typeCodes.Append(int32('RSRC'));
    // Two type codes make the reader skip 8 bytes here; a wrong skip would garble the extension
    // count that follows.
    second->typeCodes.Append(int32('rsrc'));
    second->extensions.Append(int32('rsr\0'));
    second->extensions.Append(int32('dtaX'));
    types.Append(std::move(second));
    const std::string bytes = Encode(types);

    TQRResourceStream stream(static_cast<const void*>(bytes.data()), Size(bytes));
    TQRFileTypeList list;
    QRReadFileTypes(stream, list);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAt(0).GetType(), TQRFourCC('****'));
    EXPECT_EQ(Text(list.GetAt(0).name), "Empty file type");
    EXPECT_TRUE(list.GetAt(0).HasExtension('txt\0'));
    EXPECT_EQ(list.GetAt(1).GetType(), TQRFourCC('rsrc'));
    EXPECT_EQ(Text(list.GetAt(1).name), std::string(31, 'r'));
    EXPECT_TRUE(list.GetAt(1).HasExtension('rsr\0'));
    EXPECT_TRUE(list.GetAt(1).HasExtension('dta\0'));
}

TEST_F(TDataFileTest, EveryFileTypeListOfTheDataFileRoundTrips)
{
    const auto lists = Resources(*fData, kVLTypeFileTypes);
    // Without any list the loop would pass having checked nothing.
    ASSERT_FALSE(lists.empty());
    for (const auto& [id, bytes] : lists) {
        SCOPED_TRACE(id);
        TVLFileTypeList types;
        ASSERT_EQ(VLDecodeFileTypes(Data(bytes), Size(bytes), types), kQRNoError);
        EXPECT_GT(types.GetCount(), 0u);
        EXPECT_EQ(Encode(types), bytes);
    }
}

} // namespace
