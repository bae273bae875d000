/*
 * Checks the codec for UI images and the reader for clipboard bitmaps. An image starts with four
 * big-endian 32-bit numbers (flags, width, height, planes), followed by whole planes of red,
 * green, blue and transparency, either plain or packed in runs and literals. Decode and Encode
 * carry it to and from TPixels, whose words can be compared directly. Written images must read
 * back to the same pixels and bytes, and malformed headers must throw without producing a picture.
 * The clipboard tests build bitmaps byte by byte and check row order, padding, colour tables and
 * refusals.
 */
#include "VLUIImageEditor.h"

#include "QRException.h"
#include "VLCodecTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace VLCodecTest;
using QRResourceTest::Append16;
using QRResourceTest::Append32;

// Pixels as 0xAARRGGBB words, row after row from the top.
struct TPixels {
    int32 width = 0;
    int32 height = 0;
    std::vector<uint32> words;

    TQRPixelMap Map() const
    {
        TQRPixelMap map;
        // Rows follow each other without padding, so a row is 4 bytes times the width. The
        // const_cast is there because Set takes a writable pointer.
        map.Set(const_cast<uint32*>(words.data()), 4 * width, width, height, 32, 32, 4, true, kQRPixelFormatPlain);
        return map;
    }
    // The sizes are compared too, so 2 by 1 and 1 by 2 pixels with the same words are not equal.
    friend bool operator==(const TPixels&, const TPixels&) = default;
};

TPixels PixelsOf(TQROffscreen& picture)
{
    const TQRPixelMap* map = picture.GetPixelMap();
    TPixels pixels{map->width, map->height, {}};
    // Copying by rows keeps any padding between the picture's rows out of the comparison.
    for (int32 y = 0; y < map->height; ++y)
        pixels.words.insert(pixels.words.end(), map->Row32(y), map->Row32(y) + map->width);
    return pixels;
}

TPixels Decode(const std::string& bytes, bool* onePlane = nullptr)
{
    // The decoder works on a separate block of exactly the given size, so it has no spare bytes
    // behind the data to lean on.
    std::vector<uint8> block(bytes.begin(), bytes.end());
    bool form = false;
    TQRCountedPtr<TQROffscreen> picture;
    VLDecodeUIImage(block.data(), int32(block.size()), form, picture);
    if (onePlane)
        *onePlane = form;
    return PixelsOf(*picture.Get());
}

std::string Encode(const TPixels& pixels, bool onePlane)
{
    const TQRPixelMap map = pixels.Map();
    return Written([&](TQRBinaryStream& s) { VLEncodeUIImage(map, onePlane, s); });
}

std::string Header(int32 flags, int32 width, int32 height, int32 planes)
{
    std::string s;
    // A negative size is written as its two's complement bits, which is how the malformed headers
    // below get a height of -1.
    for (int32 v : {flags, width, height, planes})
        Append32(s, uint32(v));
    return s;
}

int32 Planes(const std::string& bytes)
{
    // The plane count is the fourth number, in bytes 12 to 15, high byte first. Its last byte is
    // enough for the small counts used here.
    return int32(uint8(bytes[15]));
}

TEST(VLUIImageCodec, TheNewResourceIsAWhiteOpaqueSquareInSixtyFourBytes)
{
    const std::string fresh = Written([](TQRBinaryStream& s) { VLNewUIImageData(s); });
    std::string expected = Header(2, 32, 32, 3);
    // 81 repeats the next byte 128 times. Three planes of 32 by 32 are 3072 bytes, which is 24
    // such runs; with the 16-byte header that makes 64 bytes.
    for (int32 run = 0; run < 24; ++run)
        expected += Hex("81 FF");
    EXPECT_EQ(fresh, expected);
    // Starts as the opposite of the expected answer, so a decoder that never sets the flag fails.
    bool onePlane = true;
    const TPixels pixels = Decode(fresh, &onePlane);
    EXPECT_FALSE(onePlane);
    EXPECT_EQ(pixels, (TPixels{32, 32, std::vector<uint32>(1024, 0xFFFFFFFF)}));
}

// What the writer makes decodes to the same pixels and encodes to the same bytes again.
TEST(VLUIImageCodec, WrittenImagesReadBackToTheirPixelsAndBytes)
{
    TPixels wide{300, 2, {}};
    // The three colours exercise the packer differently: red changes with every pixel, green every
    // third pixel, and blue never, which gives runs longer than one packet can hold.
    for (int32 i = 0; i < 600; ++i)
        wide.words.push_back(0xFF000000 | uint32(i % 7) << 16 | uint32(i / 3 % 256) << 8 | 0x40);
    // An image with full opacity throughout is written with 3 planes, one pixel below FF makes it
    // 4, and the one-plane form has just 1.
    const struct {
        const char* name;
        TPixels pixels;
        bool onePlane;
        int32 planes;
    } cases[] = {
        {"opaque", {2, 2, {0xFF102030, 0xFFFFFFFF, 0xFF000000, 0xFF0000FF}}, false, 3},
        {"transparent", {2, 1, {0x80FF0000, 0xFF00FF00}}, false, 4},
        {"clear", {3, 1, {0x00000000, 0x00000000, 0x7F000000}}, false, 4},
        {"one-plane", {2, 2, {0xFF000000, 0x00000000, 0x80000000, 0x01000000}}, true, 1},
        {"one-pixel", {1, 1, {0xFFABCDEF}}, false, 3},
        {"wide", wide, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Encode(c.pixels, c.onePlane);
        EXPECT_EQ(Planes(bytes), c.planes);
        // The flags are 2 for a packed colour image and 6 for a packed one-plane image.
        EXPECT_EQ(uint8(bytes[3]), c.onePlane ? 6 : 2);
        bool onePlane = !c.onePlane;
        const TPixels back = Decode(bytes, &onePlane);
        EXPECT_EQ(onePlane, c.onePlane);
        EXPECT_EQ(back, c.pixels);
        EXPECT_EQ(Encode(back, onePlane), bytes);
        QRWriteFuzzSeed("UIImageEditorFuzz", c.name, bytes);
    }
}

TEST(VLUIImageCodec, TheOnePlaneFormDropsTheColours)
{
    // Just the top byte of each word is kept, so 0x40ABCDEF comes back as 0x40000000.
    const TPixels coloured{2, 1, {0xFF123456, 0x40ABCDEF}};
    EXPECT_EQ(Decode(Encode(coloured, true)), (TPixels{2, 1, {0xFF000000, 0x40000000}}));
}

// In packed data a byte n below 0x80 is followed by n + 1 literal bytes, so 07 covers the 8 bytes
// of four planes. A byte above 0x80 repeats the next one 257 - n times, so FB gives 6 copies, two
// pixels in three planes. Packets may cross from one plane into the next.
TEST(VLUIImageCodec, PlainAndPackedPlanesDecodeAlike)
{
    // Two pixels: red planes 10 20, green 30 40, blue 50 60, transparency 0 255.
    const std::string plain = Header(0, 2, 1, 4) + Hex("0A14 1E28 323C 00FF");
    // Transparency is the inverse of alpha: 0 gives FF and 255 gives 00. The colours of the fully
    // clear pixel are still kept.
    const TPixels expected{2, 1, {0xFF0A1E32, 0x0014283C}};
    EXPECT_EQ(Decode(plain), expected);
    // One literal packet over every plane.
    EXPECT_EQ(Decode(Header(2, 2, 1, 4) + Hex("07 0A14 1E28 323C 00FF")), expected);
    // One run crossing from the red plane through green into blue.
    EXPECT_EQ(Decode(Header(2, 2, 1, 3) + Hex("FB 7F")), (TPixels{2, 1, {0xFF7F7F7F, 0xFF7F7F7F}}));
    // Planes past the fourth are read and dropped, as the core's loader does.
    EXPECT_EQ(Decode(Header(0, 2, 1, 5) + Hex("0A14 1E28 323C 00FF 9999")), expected);
}

// Headers the core's check refuses fail before anything is allocated or read past the block.
TEST(VLUIImageCodec, HostileHeadersFailWithTheInternalError)
{
    // 0x10000 by 0x10000 wraps to 0 in 32 bits. 16 by 16 in three planes is 768 bytes, at best six
    // packets of two bytes. The "ends early" case has those 12 bytes, but each packet yields a
    // single byte, so the shortage shows only while unpacking. In "packed literal cut", 05
    // promises six bytes and two follow.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header cut", Header(2, 1, 1, 3).substr(0, 15)},
        {"width 0", Header(0, 0, 1, 3) + Hex("000000")},
        {"height negative", Header(0, 1, -1, 3) + Hex("000000")},
        {"planes overflow", Header(2, 0x10000, 0x10000, 4) + Hex("81FF")},
        {"beyond the image limit", Header(2, 16384, 4097, 3) + Hex("81FF")},
        {"no planes", Header(0, 1, 1, 0) + Hex("000000")},
        {"one plane in colour", Header(0, 1, 1, 1) + Hex("000000")},
        {"two planes in colour", Header(0, 1, 1, 2) + Hex("000000")},
        {"packed data too short", Header(2, 16, 16, 3) + Hex("81FF")},
        // Enough bytes for the check of the header, but packets that give too little.
        {"packed data ends early", Header(2, 16, 16, 3) + Hex("0001 0001 0001 0001 0001 0001")},
        {"packed literal cut", Header(2, 2, 1, 3) + Hex("05 0102")},
        {"plain data short", Header(0, 2, 2, 3) + std::string(11, '\x7F')},
        {"one-plane data short", Header(6, 64, 64, 1) + Hex("81FF")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8> block(c.bytes.begin(), c.bytes.end());
        bool onePlane = false;
        TQRCountedPtr<TQROffscreen> picture;
        try {
            VLDecodeUIImage(block.data(), int32(block.size()), onePlane, picture);
            ADD_FAILURE() << "decoded";
        } catch (const TQRException& e) {
            EXPECT_EQ(e.GetCode(), kQRErrInternal);
        }
        // A picture must not be handed out on failure, not even a partly filled one.
        EXPECT_EQ(picture.Get(), nullptr);
        // The seeds are numbered by the case's index in the table, since the case names contain
        // spaces.
        QRWriteFuzzSeed("UIImageEditorFuzz", std::string("hostile-").append(std::to_string(&c - cases)), c.bytes);
    }
}

TEST_F(TDataFileTest, EveryImageOfTheDataFileDecodesAndEncodesToItsOwnBytes)
{
    const auto images = Resources(*fData, kQRTypeUIImage);
    ASSERT_GT(images.size(), 10u);
    int32 packed = 0;
    for (const auto& [id, bytes] : images) {
        SCOPED_TRACE(id);
        // The encoder writes packed data, so a plain image could not come back as its own bytes
        // and is passed over.
        if ((uint8(bytes[3]) & kQRImagePacked) == 0)
            continue;
        ++packed;
        bool onePlane = false;
        const TPixels pixels = Decode(bytes, &onePlane);
        EXPECT_EQ(Encode(pixels, onePlane), bytes);
    }
    // Counts the images really compared, so the test cannot pass by skipping them.
    EXPECT_GT(packed, 10);
}

// ---- Clipboard bitmaps -------------------------------------------------------------------------

std::string DIB(int32 width, int32 height, int32 bits, const std::string& rest, uint32 headerSize = 40,
                uint32 colorsUsed = 0, int32 planes = 1, uint32 compression = 0)
{
    // The header is built at its normal 40 bytes and then given the wanted size: the size field is
    // overwritten and the header cut or filled up with 0x55. With 124, a reader that looks for
    // rows right after byte 40 finds filler in place of the pixels.
    QRShim::BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = QRShim::WORD(planes);
    h.biBitCount = QRShim::WORD(bits);
    h.biCompression = compression;
    h.biClrUsed = colorsUsed;
    std::string s(reinterpret_cast<const char*>(&h), sizeof h);
    std::memcpy(s.data(), &headerSize, 4);
    s.resize(headerSize, '\x55');
    return s + rest;
}

bool ReadDIB(const std::string& bytes, TPixels* pixels = nullptr)
{
    std::vector<uint8> block(bytes.begin(), bytes.end());
    TQRCountedPtr<TQROffscreen> picture;
    const bool taken = VLReadClipboardDIB(block.data(), block.size(), picture);
    // The returned flag and the picture must agree for every input, taken or refused.
    EXPECT_EQ(taken, picture.Get() != nullptr);
    if (taken && pixels)
        *pixels = PixelsOf(*picture.Get());
    return taken;
}

TEST(VLClipboardDIB, RowsOfEachDepthAndOrientation)
{
    // Colours are stored blue, green, red. In the first case a row of two pixels is 6 bytes padded
    // to 8, and the stored 01 02 03 becomes 0xFF030201 at the left of the lower row.
    TPixels pixels;
    // 24 bits, bottom-up: the first row stored is the bottom one; rows padded to 4 bytes.
    ASSERT_TRUE(ReadDIB(DIB(2, 2, 24, Hex("010203 040506 0000  0A0B0C 0D0E0F 0000")), &pixels));
    EXPECT_EQ(pixels, (TPixels{2, 2, {0xFF0C0B0A, 0xFF0F0E0D, 0xFF030201, 0xFF060504}}));
    // 32 bits, top-down: the fourth byte is kept.
    ASSERT_TRUE(ReadDIB(DIB(1, -2, 32, Hex("11223344 55667788")), &pixels));
    EXPECT_EQ(pixels, (TPixels{1, 2, {0x44332211, 0x88776655}}));
    // A larger header: table and rows start after it.
    ASSERT_TRUE(ReadDIB(DIB(1, 1, 32, Hex("01020304"), 124), &pixels));
    EXPECT_EQ(pixels, (TPixels{1, 1, {0x04030201}}));
    // 8 bits with biClrUsed 0: a table of 256 entries, opaque colours.
    std::string table(256 * 4, '\0');
    // Entry 255 is the last of the full table, so an index of FF proves that a colour count of 0
    // means 256 entries. The fourth byte of an entry is 0 and is not taken as alpha.
    table.replace(255 * 4, 4, Hex("102030 00"));
    table.replace(1 * 4, 4, Hex("AABBCC 00"));
    ASSERT_TRUE(ReadDIB(DIB(3, 1, 8, table + Hex("FF 01 00 00")), &pixels));
    EXPECT_EQ(pixels, (TPixels{3, 1, {0xFF302010, 0xFFCCBBAA, 0xFF000000}}));
    // A short table: indexes past it read black.
    ASSERT_TRUE(ReadDIB(DIB(2, 1, 8, Hex("112233 00") + Hex("00 07 0000"), 40, 1), &pixels));
    EXPECT_EQ(pixels, (TPixels{2, 1, {0xFF332211, 0xFF000000}}));
    QRWriteFuzzSeed("UIImageEditorFuzz", "dib-8", DIB(3, 1, 8, table + Hex("FF 01 00 00")));
    QRWriteFuzzSeed("UIImageEditorFuzz", "dib-24", DIB(2, 2, 24, Hex("010203 040506 0000  0A0B0C 0D0E0F 0000")));
}

TEST(VLClipboardDIB, BitmapsTheirBytesCannotHoldAreNotUsed)
{
    // Several cases carry enough bytes, so that just the named reason can refuse them: 160000
    // bytes hold 40000 rows of one pixel, and 1204 bytes hold 300 table entries and a row. INT_MIN
    // has no positive counterpart, so it cannot be negated as other top-down heights are. Two by
    // two pixels of 32 bits need 16 bytes and get 12.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"shorter than its header", DIB(1, 1, 32, "").substr(0, 39)},
        {"header size below 40", DIB(1, 1, 32, Hex("00000000"), 36)},
        {"header size past the data", DIB(1, 1, 32, "", 40) + Hex("0000")},
        {"rows past the data", DIB(2, 2, 32, std::string(12, '\0'))},
        {"table past the data", DIB(1, 1, 8, std::string(100, '\0'))},
        {"height INT_MIN", DIB(1, INT_MIN, 32, Hex("00000000"))},
        {"height too large", DIB(1, 40000, 32, std::string(160000, '\0'))},
        {"width 0", DIB(0, 1, 32, Hex("00000000"))},
        {"width overflowing", DIB(INT_MAX, 1, 32, Hex("00000000"))},
        {"two planes", DIB(1, 1, 32, Hex("00000000"), 40, 0, 2)},
        {"bit fields", DIB(1, 1, 32, Hex("00000000"), 40, 0, 1, 3)},
        {"16 bits", DIB(2, 1, 16, Hex("00000000"))},
        {"table over 256", DIB(1, 1, 8, std::string(300 * 4 + 4, '\0'), 40, 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadDIB(c.bytes));
    }
    // With no bytes at all the block's pointer may be null, and the size has to be checked before
    // the header is read.
    EXPECT_FALSE(ReadDIB(""));
}

} // namespace
