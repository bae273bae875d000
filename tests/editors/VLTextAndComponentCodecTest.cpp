/*
 * Checks two codecs: one for zero-terminated text and one for component records. A component is
 * 432 bytes of big-endian numbers and fixed-size counted strings, with an optional tail behind
 * them. TComponent and Bytes build such resources without the codec under test, so an encoder and
 * decoder that share a mistake are still caught. The decoded values or re-encoded bytes are then
 * compared with what was built. Short data, wrong length bytes and an active character set table
 * are covered too.
 */
#include "VLCOMPEditor.h"
#include "VLTextualResourceEditor.h"

#include "VLCodecTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace VLCodecTest;

// A length-prefixed field of max: the length byte, the text, zeros up to max + 1 bytes.
std::string Field(int32 max, const std::string& text)
{
    // The text must not be longer than max. The resize would cut the bytes but leave the length
    // byte at the full length.
    std::string field = Counted(text);
    field.resize(size_t(max) + 1, '\0');
    return field;
}

// The high byte comes first: 0x01020304 gives 01 02 03 04.
std::string Number(uint32 value)
{
    return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

struct TComponent {
    TComponent(uint32 family_ = 0, uint32 class_ = 0, std::string name_ = "", std::string subFamily_ = "",
               uint32 version_ = 0, std::string versionText_ = "", std::string description_ = "",
               uint32 apiVersion_ = 0)
        : family(family_), componentClass(class_), name(std::move(name_)), subFamily(std::move(subFamily_)),
          version(version_), versionText(std::move(versionText_)), description(std::move(description_)),
          apiVersion(apiVersion_)
    {
    }

    uint32 family, componentClass;
    std::string name, subFamily;
    uint32 version;
    std::string versionText, description;
    uint32 apiVersion;
    // Bytes behind the fixed record. The constructor leaves this empty, so a test that wants a
    // tail sets it afterwards.
    std::string tail;
};

std::string Bytes(const TComponent& c)
{
    // The name starts at 8, the sub-family at 72, the version at 136, its text at 140, the
    // description at 172 and the last number at 428. Each text takes its maximum plus one byte.
    return Number(c.family) + Number(c.componentClass) + Field(63, c.name) + Field(63, c.subFamily) +
           Number(c.version) + Field(31, c.versionText) + Field(255, c.description) + Number(c.apiVersion) +
           c.tail;
}

std::string DecodeText(const std::string& bytes)
{
    // The string starts with old content, so a decoder that leaves it alone for empty input fails
    // the test.
    TQRHeapString text("stale");
    VLDecodeText(Data(bytes), Size(bytes), text);
    return Text(text);
}

std::string EncodeText(const std::string& text)
{
    return Written([&](TQRBinaryStream& s) { VLEncodeText(TQRHeapString(text.data(), Size(text)), s); });
}

std::string EncodeComponent(const TVLComponentData& component)
{
    return Written([&](TQRBinaryStream& s) { VLEncodeComponent(component, s); });
}

// Decoding then encoding gives every valid resource's bytes back; the cases seed the fuzzer.
TEST(VLTextAndComponentCodecs, RoundTripEveryValidResource)
{
    std::string allBytes;
    // Zero is left out because it would end the text early; the terminator is added in the table.
    for (int32 c = 1; c <= 0xFF; ++c)
        allBytes += char(c);
    // Each text fills its field to the last byte, and the numbers include values with the top bit
    // set, so a lost byte or a sign mistake changes the result.
    TComponent longest{0x7FFFFFFF, 0x80000000, std::string(63, 'n'), std::string(63, '\xFF'), 0xFFFFFFFF,
                       std::string(31, 'v'), std::string(255, '\x80'), 1};
    TComponent small{0, 'ABCD', "Na\x01me", "\x1F", 0x01020304, "1.0", "multi\rline", 7};
    // The numbers here have bytes below 32, which must come back as they are, like printable
    // four-character codes.
    TComponent lowFamily{0x00010203, 0x1F000000, "", "", 0, "", "", 0};
    TComponent withTail = small;
    withTail.tail = Hex("00 01 02 FF");
    const struct {
        const char* name;
        TQRFourCC type;
        std::string bytes;
    } cases[] = {
        {"text-empty", kVLTypeTextualEditor, Hex("00")},
        {"text-hi", kVLTypeTextualEditor, Hex("48 69 00")},
        {"text-every-byte", kVLTypeTextualEditor, allBytes + '\0'},
        {"comp-empty", kQRTypeComponent, std::string(432, '\0')},
        {"comp-longest", kQRTypeComponent, Bytes(longest)},
        {"comp-family-0-class-ABCD", kQRTypeComponent, Bytes(small)},
        {"comp-bytes-below-32", kQRTypeComponent, Bytes(lowFamily)},
        {"comp-tail", kQRTypeComponent, Bytes(withTail)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The resource type picks the codec. Both kinds go through decoding and encoding, and the
        // result has to equal the original bytes.
        if (c.type == kVLTypeTextualEditor) {
            EXPECT_EQ(EncodeText(DecodeText(c.bytes)), c.bytes);
        } else {
            TVLComponentData component;
            ASSERT_EQ(VLDecodeComponent(Data(c.bytes), Size(c.bytes), component), kQRNoError);
            EXPECT_EQ(EncodeComponent(component), c.bytes);
        }
        QRWriteFuzzSeed("StringListFuzz", c.name, c.bytes);
    }
}

TEST(VLTextCodec, TheTextEndsAtTheFirstZeroAndIsSavedWithOne)
{
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
        std::string saved;
    } cases[] = {
        {"bytes after the zero dropped", Hex("48 69 00 41"), "Hi", Hex("48 69 00")},
        {"no zero: all bytes", Hex("48 69"), "Hi", Hex("48 69 00")},
        {"zero first", Hex("00 41 42"), "", Hex("00")},
        {"no bytes", "", "", Hex("00")},
        {"new string list", Hex("00 00"), "", Hex("00")},
        {"no conversion", Hex("E9 80 0D 0A 00"), "\xE9\x80\r\n", Hex("E9 80 0D 0A 00")},
    };
    // The table is in force to show that this codec ignores it: E9 would come back as C9 if the
    // text were converted.
    TSwappingCharsetTable table;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeText(c.bytes), c.text);
        EXPECT_EQ(EncodeText(DecodeText(c.bytes)), c.saved);
    }
}

TEST(VLComponentCodec, TheFieldsSitAtTheirOffsets)
{
    // Every field has its own content, so two fields read from each other's offsets cannot go
    // unnoticed.
    const TComponent c{'fmly', 'clss', "Name", "Sub", 0x00020001, "2.1", "About it", 0x0105};
    TVLComponentData component;
    const std::string bytes = Bytes(c);
    ASSERT_EQ(VLDecodeComponent(Data(bytes), Size(bytes), component), kQRNoError);
    const TQRComponentRecord& r = component.record;
    // Both sides are made unsigned so that the comparison does not depend on the signedness of the
    // field or of the character constant.
    EXPECT_EQ(uint32(r.family), uint32('fmly'));
    EXPECT_EQ(uint32(r.componentClass), uint32('clss'));
    EXPECT_EQ(Text(r.name), "Name");
    EXPECT_EQ(Text(r.subFamilyName), "Sub");
    EXPECT_EQ(r.version, 0x00020001);
    EXPECT_EQ(Text(r.versionText), "2.1");
    EXPECT_EQ(Text(r.description), "About it");
    EXPECT_EQ(r.interfaceVersion, 0x0105);
    // The data is exactly 432 bytes long, so nothing is left over for the tail.
    EXPECT_EQ(component.tail.GetCount(), 0u);

    EXPECT_EQ(EncodeComponent(TVLComponentData()), std::string(432, '\0')) << "a new resource";
}

TEST(VLComponentCodec, ShortDataIsRefusedAndLeavesTheRecordAlone)
{
    // 431 is one byte short of a record. With 4 bytes the family is complete, which would tempt a
    // decoder that stores fields as it reads them.
    for (int32 size : {0, 1, 4, 431}) {
        SCOPED_TRACE(size);
        const std::string bytes = Bytes(TComponent{1, 2, "x"}).substr(0, size_t(size));
        TVLComponentData component;
        // The data holds family 1, so 99 surviving shows that nothing was written before the size
        // was checked.
        component.record.family = 99;
        EXPECT_EQ(VLDecodeComponent(Data(bytes), Size(bytes), component), kQRErrIO);
        EXPECT_EQ(component.record.family, 99);
        EXPECT_EQ(component.record.componentClass, 0);
    }
}

// Field contents the form could not have written settle to what it would write.
TEST(VLComponentCodec, LengthBytesBeyondTheirFieldAreClampedWithoutReadingOn)
{
    std::string bytes = Bytes(TComponent{0, 0, std::string(63, 'n'), "sub", 0, std::string(31, 'v')});
    // Offset 8 is the name's length byte, after two 4-byte numbers. 200 claims far more than the
    // 63 characters the field holds.
    bytes[8] = char(200);   // name
    bytes[140] = char(255); // version text
    TVLComponentData component;
    ASSERT_EQ(VLDecodeComponent(Data(bytes), Size(bytes), component), kQRNoError);
    EXPECT_EQ(Text(component.record.name), std::string(63, 'n'));
    EXPECT_EQ(Text(component.record.subFamilyName), "sub") << "the next field is where it was";
    EXPECT_EQ(Text(component.record.versionText), std::string(31, 'v'));
    const std::string saved = EncodeComponent(component);
    // The clamped length is what gets saved, so the wrong length byte does not survive an edit.
    EXPECT_EQ(uint8(saved[8]), 63);
    EXPECT_EQ(uint8(saved[140]), 31);

    // The description's length byte is at 172, which is 140 plus the 32 bytes of the version text.
    component.record.description = TQRString255(std::string(300, 'd').c_str());
    EXPECT_EQ(uint8(EncodeComponent(component)[172]), 255) << "a text longer than its field is cut";
}

TEST(VLComponentCodec, TextsPassTheCharacterSetTableBothWays)
{
    TSwappingCharsetTable table;
    // The description fills its whole field, so conversion is checked up to the last character.
    const std::string bytes = Bytes(TComponent{0, 0, "\xE9t\xC9", "", 0, "\xE9", std::string(255, '\xC9')});
    TVLComponentData component;
    ASSERT_EQ(VLDecodeComponent(Data(bytes), Size(bytes), component), kQRNoError);
    EXPECT_EQ(Text(component.record.name), "\xC9t\xE9");
    EXPECT_EQ(Text(component.record.versionText), "\xC9");
    EXPECT_EQ(EncodeComponent(component), bytes);
}

} // namespace
