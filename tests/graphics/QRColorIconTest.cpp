/*
 * Builds colour icon records in memory, decodes them and checks the resulting pixels, then draws
 * icons into small test ports. A record is a 16-byte header followed by colour planes, and
 * decoding turns it into 0xAARRGGBB pixels or an error with an empty icon. The encoded bytes also
 * serve as fuzz seeds in two of the tests. One test loads an icon by resource ID instead, and the
 * drawing tests cover size matching, transparency, dimming and clipping.
 */
#include "QRColorIcon.h"
#include "QRException.h"
#include "QRRegion.h"
#include "common/QRResourceTestSupport.h"

#include "PortTestSupport.h"
#include "support/QRFuzzSeed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TBytes = std::vector<uint8>;

// Writes the four header fields as big-endian 32-bit words, then appends the planes as given.
// Nothing is checked against the plane size, which lets the malformed cases lie about their
// dimensions.
TBytes IconBytes(int32 flags, int32 width, int32 height, int32 channels, const TBytes& planes)
{
    TBytes bytes;
    bytes.reserve(16 + planes.size());
    for (int32 value : {flags, width, height, channels}) {
        // The cast to unsigned makes a negative field well defined: -4 is written as FF FF FF FC.
        for (int32 shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8(uint32(value) >> shift));
    }
    bytes.insert(bytes.end(), planes.begin(), planes.end());
    return bytes;
}

// Returns the icon's own status, 0 for success, so that tests can compare error codes.
int32 Decode(TQRColorIcon& icon, const TBytes& bytes)
{
    TQRResourceStream stream(static_cast<const void*>(bytes.data()), int32(bytes.size()));
    return icon.Decode(stream);
}

TEST(QRColorIcon, FourChannelsGiveTransparency)
{
    // Two pixels: red plane 10 20, green 30 40, blue 50 60, transparency 0 (opaque) and 255.
    TBytes bytes = IconBytes(0, 2, 1, 4, {10, 20, 30, 40, 50, 60, 0, 255});
    EXPECT_TRUE(QRWriteFuzzSeed("QRRecordFuzz", "cicn-alpha", std::string(bytes.begin(), bytes.end())));
    TQRColorIcon icon;
    ASSERT_EQ(Decode(icon, bytes), 0);
    EXPECT_TRUE(icon.IsLoaded());
    EXPECT_TRUE(icon.HasAlpha());
    EXPECT_EQ(icon.GetWidth(), 2);
    EXPECT_EQ(icon.GetHeight(), 1);
    ASSERT_NE(icon.GetPixels(), nullptr);
    // Pixel 0 takes the first byte of each plane: 10, 30, 50 become 0A 1E 32, and transparency 0
    // becomes alpha 255 - 0 = FF.
    EXPECT_EQ(icon.GetPixels()[0], 0xFF0A1E32u);
    // Transparency 255 gives alpha 0, yet the colour 20, 40, 60 is kept and not multiplied down to
    // black.
    EXPECT_EQ(icon.GetPixels()[1], 0x0014283Cu);
}

TEST(QRColorIcon, ThreeChannelsAreOpaque)
{
    // Rows from the top: 2 x 2 pixels; a fourth plane present is not read.
    TBytes planes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Four pixels in three planes need 12 bytes; the second record carries 16, and its extra 4
    // must not turn into alpha.
    for (const TBytes& bytes : {IconBytes(0, 2, 2, 3, planes), IconBytes(0, 2, 2, 3, TBytes(16, 200))}) {
        TQRColorIcon icon;
        ASSERT_EQ(Decode(icon, bytes), 0);
        EXPECT_FALSE(icon.HasAlpha());
        for (int32 i = 0; i < 4; ++i)
            EXPECT_EQ(icon.GetPixels()[i] >> 24, 0xFFu);
    }
    TQRColorIcon icon;
    ASSERT_EQ(Decode(icon, IconBytes(0, 2, 2, 3, planes)), 0);
    // Index 2 is the left pixel of the second row, so it takes the third byte of each plane: 3, 7
    // and 11.
    EXPECT_EQ(icon.GetPixels()[2], 0xFF03070Bu);
}

TEST(QRColorIcon, TheFormsSharedWithImagesDecodeAsImagesDo)
{
    // Packed planes (runs across planes), three and four channels.
    TQRColorIcon icon;
    // 0xFB is -5 as a signed byte, a PackBits run of 6. The six sevens fill two pixels in three
    // planes, so one run crosses plane borders.
    ASSERT_EQ(Decode(icon, IconBytes(TQRColorIcon::kPackedPlanes, 2, 1, 3, {0xFB, 7})), 0);
    EXPECT_FALSE(icon.HasAlpha());
    EXPECT_EQ(icon.GetPixels()[1], 0xFF070707u);
    // The same run fills the colour planes, then count byte 1 introduces two literal bytes, 0 and
    // 255, for the transparency plane. Reusing the icon also shows that HasAlpha is refreshed by a
    // new decode.
    ASSERT_EQ(Decode(icon, IconBytes(TQRColorIcon::kPackedPlanes, 2, 1, 4, {0xFB, 7, 1, 0, 255})), 0);
    EXPECT_TRUE(icon.HasAlpha());
    EXPECT_EQ(icon.GetPixels()[0], 0xFF070707u);
    EXPECT_EQ(icon.GetPixels()[1], 0x00070707u);
    // A mask: black at the coverage.
    ASSERT_EQ(Decode(icon, IconBytes(6, 3, 1, 1, {2, 0, 255, 127})), 0);
    EXPECT_TRUE(icon.HasAlpha());
    EXPECT_EQ(icon.GetPixels()[0], 0xFF000000u);
    EXPECT_EQ(icon.GetPixels()[1], 0x00000000u);
    // The mask byte is inverted like a transparency byte: 255 - 127 = 128, or 0x80.
    EXPECT_EQ(icon.GetPixels()[2], 0x80000000u);
}

TEST(QRColorIcon, MalformedIconsStayEmpty)
{
    // Several sizes sit one step from valid: 4 x 4 x 4 needs 64 bytes and gets 63, 4 x 4 x 3 needs
    // 48 and gets 47. In 32 bits 0x10000 squared wraps to 0 and 0x7FFFFFFF squared wraps to 1, so
    // a wrapped pixel count would pass a check against the 64 bytes supplied.
    const struct {
        const char* name;
        TBytes bytes;
    } cases[] = {
        {"zero-width", IconBytes(0, 0, 4, 4, TBytes(64, 1))},
        {"negative-height", IconBytes(0, 4, -4, 4, TBytes(64, 1))},
        {"overflowing-size", IconBytes(0, 0x10000, 0x10000, 4, TBytes(64, 1))},
        {"negative-product", IconBytes(0, 0x7FFFFFFF, 0x7FFFFFFF, 4, TBytes(64, 1))},
        {"more-pixels-than-bytes", IconBytes(0, 4, 4, 4, TBytes(63, 1))},
        {"three-channels-short", IconBytes(0, 4, 4, 3, TBytes(47, 1))},
        {"packed-short", IconBytes(TQRColorIcon::kPackedPlanes, 1, 1, 4, TBytes(4, 1))},
        {"packed-two-channels", IconBytes(TQRColorIcon::kPackedPlanes, 1, 1, 2, TBytes{0xFE, 9})},
        {"one-plane-short", IconBytes(6, 4, 4, 1, TBytes{0xFE, 9})},
        {"short-header", TBytes{0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"nothing", TBytes{}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(QRWriteFuzzSeed("QRRecordFuzz", std::string("cicn-") + c.name,
                                    std::string(c.bytes.begin(), c.bytes.end())));
        TQRColorIcon icon;
        // A decoded icon first: a failed decode leaves nothing of it.
        ASSERT_EQ(Decode(icon, IconBytes(0, 1, 1, 4, {1, 2, 3, 4})), 0);
        EXPECT_EQ(Decode(icon, c.bytes), kQRErrIO) << c.name;
        EXPECT_FALSE(icon.IsLoaded()) << c.name;
        EXPECT_EQ(icon.GetPixels(), nullptr) << c.name;
        EXPECT_EQ(icon.GetWidth(), 0) << c.name;
        EXPECT_EQ(icon.GetHeight(), 0) << c.name;
    }
}

} // namespace

namespace {

class QRColorIconResources : public QRResourceTest::TScratch {};

TEST_F(QRColorIconResources, LoadsThroughTheResourceChain)
{
    TBytes bytes = IconBytes(0, 1, 1, 4, {9, 8, 7, 0});
    auto file = QRResourceTest::Open(
        MakeFile("icons.rsr", {{kQRTypeColorIcon, 11030, 0, std::nullopt, std::string(bytes.begin(), bytes.end())}}),
        false);
    // The icon is asked for by ID alone, so the file has to be opened before this line.
    TQRColorIcon check(11030);
    EXPECT_TRUE(check.IsLoaded());
    ASSERT_NE(check.GetPixels(), nullptr);
    EXPECT_EQ(check.GetPixels()[0], 0xFF090807u);
    // An ID that is not found leaves an empty icon, which callers detect through IsLoaded.
    TQRColorIcon missing(11031);
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.GetPixels(), nullptr);
}

} // namespace

namespace {

using PortTest::TPortKind;
using PortTest::TTarget;

} // namespace

TEST(QRColorIconDrawing, TransparentPixelsShowWhatIsThereAndOnlyTheIconsSizeDraws)
{
    for (TPortKind kind : {TPortKind::kSoft, TPortKind::kGraphics}) {
        TTarget target(6, 4, kind, {0, 0}, 0xFF123456);
        // Opaque red and a fully transparent pixel.
        TQRColorIcon icon;
        // The second pixel is green underneath its full transparency, so a draw that ignored alpha
        // would be noticed.
        ASSERT_EQ(Decode(icon, IconBytes(0, 2, 1, 4, {255, 0, 0, 255, 0, 0, 0, 255})), 0);
        // The icon is 2 x 1. This rectangle is 3 x 1 and the next 2 x 2, and neither is scaled to
        // or partly filled: nothing is drawn.
        icon.Draw(target.Port(), {1, 1, 4, 2}, false);
        icon.Draw(target.Port(), {1, 1, 3, 3}, false);
        EXPECT_EQ(target.CountChanged(), 0);
        icon.DrawAtPoint(target.Port(), 2, 1, false);
        EXPECT_EQ(target.At(2, 1) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(target.At(3, 1) & 0xFFFFFF, 0x123456u);
        EXPECT_EQ(target.CountChanged(), 1);
    }
}

TEST(QRColorIconDrawing, DimmedColoursMoveHalfwayToWhite)
{
    TTarget target(2, 1, TPortKind::kSoft, {0, 0}, 0xFF808080);
    TQRColorIcon icon;
    // The planes describe one black and one white pixel.
    ASSERT_EQ(Decode(icon, IconBytes(0, 2, 1, 3, {0, 255, 0, 255, 0, 255})), 0);
    icon.Draw(target.Port(), {0, 0, 2, 1}, true);
    // Black moves to 255 / 2 = 127, or 7F, whatever the background; white has nowhere further to
    // go.
    EXPECT_EQ(target.At(0, 0) & 0xFFFFFF, 0x7F7F7Fu);
    EXPECT_EQ(target.At(1, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(QRColorIconDrawing, ThePortsClipAndRegionHold)
{
    TQRColorIcon icon;
    TBytes red(16 * 3, 0);
    std::fill(red.begin(), red.begin() + 16, 255);
    ASSERT_EQ(Decode(icon, IconBytes(0, 4, 4, 3, red)), 0);
    TTarget target(8, 8);
    TQRRegion region;
    // The region is an L shape: three columns at full height joined with the top two rows.
    region.SetRect({0, 0, 3, 8});
    region.UnionRect({0, 0, 8, 2});
    target->SetClipRegion(&region);
    target->ClipRect({0, 0, 8, 7});
    // The icon covers columns and rows 1 to 4. Row 1 lies in the wide part and shows four pixels;
    // rows 2 to 4 keep just columns 1 and 2.
    icon.Draw(target.Port(), {1, 1, 5, 5}, false);
    EXPECT_EQ(target.Picture(), "........\n"
                                ".####...\n"
                                ".##.....\n"
                                ".##.....\n"
                                ".##.....\n"
                                "........\n"
                                "........\n"
                                "........\n");
    // Drawing still keeps to the region afterwards.
    target->FillRect({0, 0, 8, 8}, {0, 0, 0});
    EXPECT_EQ(target.At(5, 5), PortTest::kWhitePixel);
    EXPECT_NE(target.At(1, 5), PortTest::kWhitePixel);
}
