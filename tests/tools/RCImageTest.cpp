/*
 * Tests the text forms for pictures and cursors by building small sources and comparing the result
 * with bytes or pixels worked out by hand. Build writes and compiles one source, leaves its
 * messages in fErr and returns the resource bytes; Pixels decodes such bytes through the library's
 * own reader. Other tests unpack a built file and build it again, or feed in faulty sources and
 * look for the message and its line. Since a build overwrites fErr, its messages must be read
 * before the next one.
 */
#include "RCToolTestSupport.h"

#include "RCImages.h"

#include "QRCursor.h"
#include "QRImageData.h"
#include "QRStream.h"

#include <cstdio>
#include <vector>

namespace {

using QRResourceTest::Hex;

class RCImage : public TRCToolTest {
protected:
    // Builds one source file; the bytes of (type, id), or nullopt with the messages in fErr.
    std::optional<std::string> Build(const std::string& source, TQRFourCC type, int16 id)
    {
        // Raised here and reused on the next line, so the first build uses src1 and out1.rsr.
        // Fresh names keep two builds in one test from sharing sources or output.
        const std::string out = "out" + std::to_string(++fBuilds) + ".rsr";
        TRCRun run = BuildFrom("src" + std::to_string(fBuilds), {{"i.dsrc", source}}, out);
        fErr = run.err;
        if (run.status != 0)
            return std::nullopt;
        std::unique_ptr<TQRResourceFile> file = QRResourceTest::Open(At(out), false);
        return QRResourceTest::Fetch(*file, type, id);
    }

    // The pixels of built 'UImg' or 'CICN' bytes, rows from the top.
    static std::vector<uint32> Pixels(const std::string& bytes, TQRImageHeader& header)
    {
        TQRBinaryStream stream;
        stream.InitOnBuffer(bytes.data(), int32(bytes.size()), kQRStreamRead);
        EXPECT_EQ(QRReadImageHeader(stream, header), kQRNoError);
        // Sized from the header just read, so the header has to be read before the map is set up.
        std::vector<uint32> pixels(size_t(header.PixelCount()));
        TQRPixelMap map;
        // Rows are 4 * width bytes with no padding, so pixel (x, y) is at index y * width + x of
        // the vector.
        map.Set(pixels.data(), 4 * header.width, header.width, header.height, 32, 32, 4, true, kQRPixelFormatPlain);
        EXPECT_EQ(QRReadImagePlanes(stream, header, map), kQRNoError);
        // The planes must use up the whole resource; leftover bytes count as a failure.
        EXPECT_EQ(stream.GetPosition(), int32(bytes.size()));
        return pixels;
    }

    std::string fErr;
    int32 fBuilds = 0;
};

// Three pixels wide and two high, with a transparent, a half-transparent and two opaque colours,
// so the alpha plane matters.
const std::string kArt = "color . none\n"
                         "color k #000000\n"
                         "color g #7A7A7A\n"
                         "color h #FFFFFF80\n"
                         "# a comment between\n"
                         "row .kg\n"
                         "row hgk\n";

} // namespace

TEST_F(RCImage, PixelArtBecomesAPackedImageOrAnUnpackedIcon)
{
    // Alpha is written last in the source but sits in the top byte of a pixel: h, #FFFFFF80,
    // becomes 0x80FFFFFF, and g, with no alpha given, becomes 0xFF7A7A7A.
    const std::vector<uint32> expected = {0x00000000, 0xFF000000, 0xFF7A7A7A, 0x80FFFFFF, 0xFF7A7A7A, 0xFF000000};
    const auto image = Build("resource 'UImg' 10 name \"x {T} 2\" purgeable image\n" + kArt, 'UImg', 10);
    ASSERT_TRUE(image) << fErr;
    TQRImageHeader header;
    EXPECT_EQ(Pixels(*image, header), expected);
    EXPECT_EQ(header.flags, kQRImagePacked);
    EXPECT_EQ(header.width, 3);
    EXPECT_EQ(header.channels, 4);

    const auto icon = Build("resource 'CICN' 11 image\n" + kArt, 'CICN', 11);
    ASSERT_TRUE(icon) << fErr;
    // Four header fields of 4 bytes, then four planes of 3 * 2 = 6 bytes: 40 in all.
    EXPECT_EQ(icon->size(), size_t(16 + 4 * 6));
    EXPECT_EQ(Pixels(*icon, header), expected);
    EXPECT_EQ(header.flags, 0);

    // Opaque art keeps three planes in an image; an icon always has four, the count says 3.
    const std::string opaque = "color k #102030\nrow kk\n";
    // The header holds flags, width, height and channel count; the planes follow as red, green,
    // blue. In the packed image FF 10 is a PackBits run, 10 twice. The icon stores 10 10 plainly
    // and ends with a fourth plane of zeros.
    EXPECT_EQ(Build("resource 'UImg' 1 image\n" + opaque, 'UImg', 1),
              Hex("00000002 00000002 00000001 00000003 FF10 FF20 FF30"));
    EXPECT_EQ(Build("resource 'CICN' 1 image\n" + opaque, 'CICN', 1),
              Hex("00000000 00000002 00000001 00000003 1010 2020 3030 0000"));
    // Codes of two characters, and planes stored plainly.
    EXPECT_EQ(Build("resource 'UImg' 1 image\nunpacked\ncolor k1 #102030\ncolor k2 #405060\nrow k1k2k1\n", 'UImg', 1),
              Hex("00000000 00000003 00000001 00000003 104010 205020 306030"));
}

TEST_F(RCImage, ImagesAndCursorsUnpackAsArtThatBuildsTheSameBytes)
{
    // 150 colours are more than the 95 printable ASCII characters, so one-character names cannot
    // cover them. The red value is i itself, so no two colours are equal.
    std::string many = "resource 'UImg' 2 image\n";
    std::string row = "row ";
    for (int32 i = 0; i < 150; ++i) {
        char code[3] = {char('A' + i / 26), char('a' + i % 26), 0};
        char line[40];
        std::snprintf(line, sizeof line, "color %s #%02X%02X%02X\n", code, i, 255 - i, i / 2);
        many += line;
        row += code;
    }
    many += row + "\n";
    std::vector<std::string> cursor(16, "........IIII....");
    // The comma puts a transparent hot spot at x 9, y 3, which the unpacked text must keep.
    cursor[3] = "BBBBBWWWW,......";
    std::string cursorSource = "resource 'CURS' 3 cursor\n";
    for (const std::string& r : cursor)
        cursorSource += r + "\n";
    const std::vector<std::pair<std::string, std::string>> sources = {
        {"a.dsrc", "resource 'UImg' 1 name \"x {T} 1\" image\n" + kArt},
        {"b.dsrc", many},
        {"c.dsrc", "resource 'UImg' 3 image\nmask\ncolor . none\ncolor x #00000040\nrow .xx.\n"},
        {"d.dsrc", "resource 'UImg' 4 image\nunpacked\n" + kArt},
        {"e.dsrc", "resource 'UImg' 5 image\ngenerate dial 20 20\n"},
        {"f.dsrc", "resource 'CICN' 6 image\n" + kArt},
        {"g.dsrc", cursorSource},
        // Bytes the image writer would not make: four planes of an opaque image.
        {"h.dsrc", "resource 'UImg' 7 hex\n00000000 00000001 00000001 00000004 01 02 03 00\n"},
    };
    ASSERT_EQ(BuildFrom("art", sources, "art.rsr").status, 0);
    // Runs before the reads below, which look at the sources it unpacks into art-src.
    EXPECT_EQ(RoundTrip("art.rsr", "art"), List("art.rsr"));
    const std::string unpacked = QRResourceTest::ReadBytes(At("art-src/UImg_2.dsrc"));
    // The unpacker picks its own names: the second colour, Ab in the source above, comes back as
    // .a with the same value 01FE00.
    EXPECT_NE(unpacked.find("\ncolor .a #01FE00\n"), std::string::npos) << unpacked;
    EXPECT_EQ(QRResourceTest::ReadBytes(At("art-src/CURS_3.dsrc")), cursorSource);
    // Position 0 means the file starts with the hex form, the one that can keep these bytes as
    // they are.
    EXPECT_EQ(QRResourceTest::ReadBytes(At("art-src/UImg_7.dsrc")).find("resource 'UImg' 7 hex"), 0u);
    EXPECT_NE(QRResourceTest::ReadBytes(At("art-src/UImg_3.dsrc")).find("\nmask\n"), std::string::npos);
}

TEST_F(RCImage, MasksTakeTheCoverageFromTheAlpha)
{
    const auto mask = Build("resource 'UImg' 3 image\nmask\ncolor . none\ncolor x #00000040\ncolor X #000000\n"
                            "row .xX\n",
                            'UImg', 3);
    ASSERT_TRUE(mask) << fErr;
    // The single plane holds 255 minus alpha: none gives FF, alpha 40 gives BF (255 - 64 = 191),
    // opaque gives 00. The 02 before them is a PackBits count for three literal bytes. Flags 6 is
    // the packed flag 2 plus 4.
    EXPECT_EQ(*mask, Hex("00000006 00000003 00000001 00000001 02 FF BF 00"));
}

TEST_F(RCImage, GeneratedImagesHaveTheirSizeAndTheSameBytesEveryTime)
{
    for (const char* name : {"desktop-tile", "side-picture-left", "side-picture-right", "dial"}) {
        const std::string source = std::string("resource 'UImg' 5 image\ngenerate ") + name + " 40 30\n";
        const auto first = Build(source, 'UImg', 5), second = Build(source, 'UImg', 5);
        // Checked first because two failed builds would compare equal, and *first below needs a
        // value.
        ASSERT_TRUE(first) << fErr;
        EXPECT_EQ(first, second) << name;
        TQRImageHeader header;
        // The grey test compares the low three bytes of a pixel and leaves alpha out. It asserts,
        // so a coloured picture stops at its first bad pixel instead of reporting up to 1200.
        const std::vector<uint32> pixels = Pixels(*first, header);
        EXPECT_EQ(header.width, 40);
        EXPECT_EQ(header.height, 30);
        // Generated pictures are grey, for the theme tint.
        for (uint32 p : pixels)
            ASSERT_TRUE((p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == ((p >> 16) & 0xFF)) << name << std::hex << p;
    }
}

TEST_F(RCImage, FaultsAreReportedWithTheirLine)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"color k #000000\nrow kk\nrow k\n", "i.dsrc:4: error: this row has 1 pixels, the first 2"},
        {"color k #000000\nrow kx\n", "i.dsrc:3: error: no colour is named x"},
        {"color k #000000\ncolor k #FFFFFF\nrow k\n", "i.dsrc:3: error: the colour k is named twice"},
        {"color k #00000\nrow k\n", "i.dsrc:2: error: a colour is none, #RRGGBB or #RRGGBBAA"},
        {"color kkk #000000\n", "i.dsrc:2: error: a colour is named by one character, or by two in every"},
        {"color k #000000\ncolor kk #000000\n", "i.dsrc:3: error: a colour is named by one character, or by two"},
        {"color k #000000\nrow k\ngenerate dial 4 4\n", "i.dsrc:2: error: 'UImg': an image has either rows or"},
        {"generate dial 0 4\n", "i.dsrc:2: error: the size is a width and a height of 1 to 2048"},
        {"generate nothing 4 4\n", "i.dsrc:2: error: 'UImg': no generator is named nothing"},
        {"\n", "i.dsrc:2: error: 'UImg': an image has either rows or a generate line"},
        {"pixels\n", "i.dsrc:2: error: write color C VALUE"},
    };
    for (const auto& [body, message] : cases) {
        EXPECT_FALSE(Build("resource 'UImg' 1 image\n" + body, 'UImg', 1)) << body;
        EXPECT_NE(fErr.find(message), std::string::npos) << fErr;
    }
    // Tried outside the table because the loop fixes the type at 'UImg', and these faults depend
    // on the type.
    EXPECT_FALSE(Build("resource 'CICN' 1 image\nmask\ncolor k #000000\nrow k\n", 'CICN', 1));
    EXPECT_NE(fErr.find("only a 'UImg' can be a mask or unpacked"), std::string::npos) << fErr;
    EXPECT_FALSE(Build("resource 'PICT' 1 image\ncolor k #000000\nrow k\n", 'PICT', 1));
    EXPECT_NE(fErr.find("the image form makes 'UImg' and 'CICN' resources"), std::string::npos) << fErr;
}

namespace {

std::string CursorSource(const std::vector<std::string>& rows)
{
    std::string source = "resource 'CURS' 10016 cursor\n";
    for (const std::string& row : rows)
        source += row + "\n";
    return source;
}

} // namespace

TEST_F(RCImage, CursorsFromMarksWithTheHotSpotStoredYFirst)
{
    std::vector<std::string> rows(16, "................");
    rows[0] = "BW.I............";
    rows[2] = "...............b";
    rows[15] = "WWWWWWWWIIIIIIII";
    const auto cursor = Build(CursorSource(rows), 'CURS', 10016);
    ASSERT_TRUE(cursor) << fErr;
    ASSERT_EQ(cursor->size(), size_t(kQRCursorResourceSize));
    std::string image(32, '\0'), mask(32, '\0');
    image[0] = char(0x90);
    mask[0] = char(0xC0);
    // Row 2 starts at byte 4, and its last pixel is the low bit of byte 5. The lower-case b draws
    // like B and also sets the hot spot, y 2 and x 15.
    image[5] = 0x01;
    mask[5] = 0x01;
    image[31] = char(0xFF);
    mask[30] = char(0xFF);
    EXPECT_EQ(*cursor, image + mask + Hex("0002 000F"));

    // A transparent hot spot.
    rows[2] = "................";
    rows[7] = "...,............";
    const auto clear = Build(CursorSource(rows), 'CURS', 10016);
    ASSERT_TRUE(clear) << fErr;
    // The hot spot follows 32 bytes of image and 32 of mask.
    EXPECT_EQ(clear->substr(64), Hex("0007 0003"));
}

TEST_F(RCImage, CursorFaults)
{
    // Sixteen good rows, so the missing hot spot is the one fault. The later steps replace row 0
    // to bring in one fault at a time.
    std::vector<std::string> rows(16, "................");
    EXPECT_FALSE(Build(CursorSource(rows), 'CURS', 10016));
    EXPECT_NE(fErr.find("a cursor has 16 rows of 16 marks and one hot spot"), std::string::npos) << fErr;
    rows[0] = "b..............w";
    EXPECT_FALSE(Build(CursorSource(rows), 'CURS', 10016));
    EXPECT_NE(fErr.find("i.dsrc:2: error: the hot spot is marked twice"), std::string::npos) << fErr;
    rows[0] = "b..............X";
    EXPECT_FALSE(Build(CursorSource(rows), 'CURS', 10016));
    EXPECT_NE(fErr.find("a cursor mark is B, W, I or . (the hot spot b, w, i or ,), not X"), std::string::npos);
    rows[0] = "b...";
    EXPECT_FALSE(Build(CursorSource(rows), 'CURS', 10016));
    EXPECT_NE(fErr.find("i.dsrc:2: error: a cursor row has 16 marks"), std::string::npos) << fErr;
    rows[0] = "b...............";
    rows.push_back("................");
    EXPECT_FALSE(Build(CursorSource(rows), 'CURS', 10016));
    EXPECT_NE(fErr.find("i.dsrc:18: error: a cursor has 16 rows"), std::string::npos) << fErr;
}
