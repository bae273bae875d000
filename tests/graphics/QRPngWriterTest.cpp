/*
 * Encodes pixel maps as PNG into a memory stream or a file, decodes the bytes again and compares
 * the result with the source pixels. The round trip covers 32-bit maps with and without alpha and
 * an 8-bit coverage map, while other tests check the two checksums alone, maps the writer turns
 * down and a path that cannot be opened. PngTest::Decode reports through a string, and an empty
 * one means that the picture was decoded.
 */
#include "PngTestSupport.h"
#include "QRException.h"
#include "QRStream.h"
#include "QRString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// The stream's position after the write marks the end of the PNG, so it serves as the length here.
std::vector<uint8> Written(const TQRPixelMap& map, bool withAlpha)
{
    TQRMemoryStream stream;
    EXPECT_TRUE(QRWritePNG(stream, map, withAlpha));
    return std::vector<uint8>(stream.GetData(), stream.GetData() + stream.GetPosition());
}

TEST(PngWriterTest, ChecksumsMatchTheirKnownValues)
{
    const char* text = "123456789";
    const auto* bytes = reinterpret_cast<const uint8*>(text);
    EXPECT_EQ(QRCRC32(bytes, 9), 0xCBF43926u);
    EXPECT_EQ(QRAdler32(bytes, 9), 0x091E01DEu);
    // Running sums continue.
    EXPECT_EQ(QRCRC32(bytes + 4, 5, QRCRC32(bytes, 4)), 0xCBF43926u);
    EXPECT_EQ(QRAdler32(bytes + 4, 5, QRAdler32(bytes, 4)), 0x091E01DEu);
}

TEST(PngWriterTest, PixelsRoundTripInEveryLayout)
{
    // Bottom-up, and wide enough to need several stored blocks.
    const int32 width = 200, height = 90;
    std::vector<uint32> pixels(size_t(width) * height);
    // Multiplying by a large odd number varies all four bytes of the pixels, so that swapped
    // channels or rows show up.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32(i * 2654435761u);
    TQRPixelMap map;
    map.Set(pixels.data(), width * 4, width, height, 32, 32, 4, false, kQRPixelFormatPlain);
    for (bool withAlpha : {true, false}) {
        PngTest::TImage image;
        ASSERT_EQ(PngTest::Decode(Written(map, withAlpha), image), "");
        EXPECT_EQ(image.width, uint32(width));
        EXPECT_EQ(image.height, uint32(height));
        EXPECT_EQ(image.channels, withAlpha ? 4 : 3);
        for (int32 y = 0; y < height; y += 7)
            for (int32 x = 0; x < width; x += 5) {
                // PNG rows run from the top down, so this also checks that the writer turns a
                // bottom-up map the right way round.
                const uint32 p = map.Row32(y)[x];
                const uint8* q = &image.pixels[(size_t(y) * width + x) * size_t(image.channels)];
                EXPECT_EQ(q[0], uint8(p >> 16));
                EXPECT_EQ(q[1], uint8(p >> 8));
                EXPECT_EQ(q[2], uint8(p));
                // Without alpha a pixel has only three samples, and q[3] would belong to the next
                // pixel or lie past the end; the test of withAlpha keeps it from being read.
                EXPECT_TRUE(!withAlpha || q[3] == uint8(p >> 24));
            }
    }
    std::vector<uint8> grey = {0, 10, 20, 30, 40, 50};
    TQRPixelMap mask;
    // Rows of 3 bytes without padding, so the decoded samples can be compared with grey as a
    // whole. Asking for alpha still gives one channel.
    mask.Set(grey.data(), 3, 3, 2, 8, 8, 1, true, kQRPixelFormatCoverage);
    PngTest::TImage image;
    ASSERT_EQ(PngTest::Decode(Written(mask, true), image), "");
    EXPECT_EQ(image.channels, 1);
    EXPECT_EQ(image.pixels, grey);
}

TEST(PngWriterTest, RefusesWhatItCannotWrite)
{
    TQRMemoryStream stream;
    TQRPixelMap invalid;
    EXPECT_FALSE(QRWritePNG(stream, invalid, true));
    uint16 pixels[4] = {};
    TQRPixelMap sixteen;
    sixteen.Set(pixels, 4, 2, 2, 16, 16, 2, true, kQRPixelFormat555);
    EXPECT_FALSE(QRWritePNG(stream, sixteen, true));
}

TEST(PngWriterTest, SavesFilesAndReportsFailures)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qr-png-writer-test";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "one.png").string();
    uint32 pixel = 0xFF112233;
    TQRPixelMap map;
    map.Set(&pixel, 4, 1, 1, 32, 32, 4, true, kQRPixelFormatPlain);
    ASSERT_EQ(QRSavePNG(TQRHeapString(path.c_str()), map, false), kQRNoError);
    PngTest::TImage image;
    ASSERT_EQ(PngTest::Decode(PngTest::ReadFile(path), image), "");
    EXPECT_EQ(image.pixels, (std::vector<uint8>{0x11, 0x22, 0x33}));
    // The folder "missing" is never created, so the file cannot be opened. Any code but kQRNoError
    // will do.
    EXPECT_NE(QRSavePNG(TQRHeapString((folder / "missing" / "two.png").string().c_str()), map, false), kQRNoError);
    std::filesystem::remove_all(folder);
}

} // namespace
