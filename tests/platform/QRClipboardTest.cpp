/*
 * Checks clipboard exchange from both ends: text and images are put through the QR calls, then
 * read back through those calls, through the Win32 clipboard functions, or from the back end that
 * holds the system's text. Setting the back end's text directly plays another program's copy. The
 * tests also pin down what a failure leaves behind: the caller's string is untouched and a refused
 * image puts no image on the clipboard. One test drives the Win32 functions alone, to fix the
 * order of open, empty, set and close and the lifetime of the memory blocks.
 */
#include "QRClipboard.h"

#include "QROffscreen.h"
#include "QRShimClipboard.h"
#include "QRStartup.h"
#include "ShimTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ShimTest;

// The length is passed along, so the copy does not depend on a terminating zero.
std::string Text(const TQRString& s)
{
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

// An offscreen of w x h whose pixel (x, y) is 0xFF000000 | y << 8 | x.
TQROffscreen* Numbered(int32 width, int32 height, bool topDown)
{
    TQROffscreen* offscreen = QRNewOffscreen(width, height, 32, 0, 0, topDown, true);
    TQRPixelMap& map = *offscreen->GetPixelMap();
    // Rows are reached by y through Row32, so both row orders get the same picture and one set of
    // expected values serves both.
    for (int32 y = 0; y < height; ++y)
        for (int32 x = 0; x < width; ++x)
            map.Row32(y)[x] = 0xFF000000u | uint32(y) << 8 | uint32(x);
    return offscreen;
}

// A pixel map far too large for the clipboard; nothing reads its pixels.
class THugeOffscreen : public TQROffscreenBase {
public:
    THugeOffscreen()
    {
        static uint8 pixel[4];
        // The sizes agree with each other: 0x1FFFFFFF pixels of 4 bytes make a row of 0x7FFFFFFC
        // bytes. With 0x40000000 rows the total is far beyond 32 bits.
        fMap.Set(pixel, 0x7FFFFFFC, 0x1FFFFFFF, 0x40000000, 32, 32, 4, true, kQRPixelFormatPlain);
    }
    TQRPixelMap* GetPixelMap() override { return &fMap; }

private:
    TQRPixelMap fMap;
};

class QRClipboardTest : public TShimTest {};

TEST_F(QRClipboardTest, FlavorsThatCross)
{
    TQRArray<TQRFourCC> flavors;
    flavors.SetGrowth(4);
    TQRFourCC found = 0;
    EXPECT_EQ(QRFindClipboardFlavor(flavors, found), kQRErrClipboard);
    for (TQRFourCC f : {TQRFourCC('PICT'), kQRFlavorImage, kQRFlavorText})
        flavors.Append(f);
    EXPECT_EQ(QRFindClipboardFlavor(flavors, found), kQRNoError);
    // 'PICT' is passed over though it comes first, and the image is taken before the text behind
    // it.
    EXPECT_EQ(found, kQRFlavorImage);
}

TEST_F(QRClipboardTest, TextGoesToTheSystemAndComesBack)
{
    // Starts as a non-null value that is no real window, so the comparison after the put shows
    // that the call stored the owner.
    HWND owner = reinterpret_cast<HWND>(uintptr_t(1));
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    TQRHeapString text("caf\xE9\r\nline\x80");
    ASSERT_EQ(QRPutClipboardText(text, owner), kQRNoError);
    EXPECT_EQ(owner, QRGetMarkerWindow());
    std::string system;
    ASSERT_TRUE(fBackEnd->GetClipboardText(system));
    // E9 and 80 are e acute and the euro sign in Windows-1252; the system gets them as UTF-8, and
    // CR LF becomes LF.
    EXPECT_EQ(system, "caf\xC3\xA9\nline\xE2\x82\xAC");
    TQRHeapString read("unchanged");
    ASSERT_EQ(QRGetClipboardText(read, owner), kQRNoError);
    EXPECT_EQ(Text(read), Text(text));
    EXPECT_TRUE(QRClipboardHasText());
    EXPECT_FALSE(QRClipboardHasImage());

    // Another program's text: lines end in CR LF, what the code page lacks is left out, and the
    // owner is no window of the program's.
    fBackEnd->SetClipboardText("x\ny\xD0\x96z\r\n");
    EXPECT_EQ(QRGetClipboardOwner(owner), kQRNoError);
    EXPECT_EQ(owner, kQRForeignClipboardOwner);
    ASSERT_EQ(QRGetClipboardText(read, owner), kQRNoError);
    // The lone LF gains a CR, the CR LF at the end is not doubled, and D0 96, a Cyrillic letter,
    // disappears.
    EXPECT_EQ(Text(read), "x\r\nyz\r\n");
    // Emptied elsewhere: nothing to read, and the string stays.
    fBackEnd->SetClipboardText("");
    EXPECT_FALSE(QRClipboardHasText());
    EXPECT_EQ(QRGetClipboardText(read, owner), kQRErrClipboard);
    EXPECT_EQ(Text(read), "x\r\nyz\r\n");
}

TEST_F(QRClipboardTest, TheStoreOwnsWhatItHolds)
{
    HWND window = TopLevel({0, 0, 10, 10});
    ASSERT_TRUE(OpenClipboard(window));
    // An open clipboard refuses a second open, even from the same window.
    EXPECT_FALSE(OpenClipboard(window));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), window);
    HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
    HGLOBAL second = GlobalAlloc(GMEM_MOVEABLE, 3);
    EXPECT_EQ(GlobalSize(first), 4u);
    // Three bytes: both letters and the terminating zero that ends CF_TEXT data.
    std::memcpy(GlobalLock(second), "ab", 3);
    EXPECT_EQ(SetClipboardData(CF_TEXT, first), first);
    // Putting a format again frees what it held; other formats are refused.
    EXPECT_EQ(SetClipboardData(CF_TEXT, second), second);
    EXPECT_EQ(GlobalLock(first), nullptr);
    EXPECT_EQ(SetClipboardData(99, second), nullptr);
    EXPECT_EQ(GetClipboardData(CF_TEXT), second);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    // Reading and emptying both need an open clipboard.
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_FALSE(EmptyClipboard());
    std::string system;
    fBackEnd->GetClipboardText(system);
    EXPECT_EQ(system, "ab");
    // GlobalFree returns null on success and the handle itself on failure, so the pair shows a
    // block that was still live and then is gone.
    EXPECT_EQ(GlobalFree(second), nullptr);
    EXPECT_EQ(GlobalFree(second), second);
}

TEST_F(QRClipboardTest, AnImageGoesAsBitmapAndDeviceIndependentBitmap)
{
    TQRHeapString text("text first");
    HWND owner = nullptr;
    QRPutClipboardText(text, owner);
    for (bool topDown : {false, true}) {
        TQROffscreen* offscreen = Numbered(2, 3, topDown);
        ASSERT_EQ(QRPutClipboardImage(*offscreen, owner), kQRNoError);
        offscreen->Release();
        EXPECT_TRUE(QRClipboardHasImage());
        EXPECT_FALSE(QRClipboardHasText());
        std::string system = "not emptied";
        fBackEnd->GetClipboardText(system);
        EXPECT_EQ(system, "");
        TQRHeapString read("unchanged");
        EXPECT_EQ(QRGetClipboardText(read, owner), kQRErrClipboard);
        EXPECT_EQ(Text(read), "unchanged");

        ASSERT_TRUE(OpenClipboard(nullptr));
        auto block = static_cast<HGLOBAL>(GetClipboardData(CF_DIB));
        // A 40-byte header, then 2 x 3 pixels of 4 bytes, 24 in all, with no color table between.
        ASSERT_EQ(GlobalSize(block), 40u + 24u);
        const auto* bytes = static_cast<const uint8*>(GlobalLock(block));
        BITMAPINFOHEADER header;
        std::memcpy(&header, bytes, sizeof header);
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biWidth, 2);
        EXPECT_EQ(header.biHeight, 3);
        EXPECT_EQ(header.biPlanes, 1);
        EXPECT_EQ(header.biBitCount, 32);
        EXPECT_EQ(header.biCompression, BI_RGB);
        EXPECT_EQ(header.biSizeImage, 24u);
        EXPECT_EQ(header.biXPelsPerMeter, 3780);
        EXPECT_EQ(header.biYPelsPerMeter, 3780);
        uint32 rows[6];
        std::memcpy(rows, bytes + 40, sizeof rows);
        // The last row first.
        EXPECT_EQ(rows[0], 0xFF000200u);
        EXPECT_EQ(rows[1], 0xFF000201u);
        // With two pixels a row, index 4 starts the third stored row, which is the picture's row
        // 0.
        EXPECT_EQ(rows[4], 0xFF000000u);

        auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
        BITMAP description;
        ASSERT_EQ(GetObject(bitmap, sizeof description, &description), int32(sizeof description));
        EXPECT_EQ(description.bmWidth, 2);
        EXPECT_EQ(description.bmHeight, 3);
        EXPECT_EQ(description.bmBitsPixel, 32);
        BITMAPINFO info = {};
        // The negative height asks for top-down rows, unlike the block above.
        info.bmiHeader = {40, 2, -3, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        uint32 topRows[6] = {};
        // Five rows are asked for from row 1, but a height of 3 leaves two, and the result counts
        // those. Index 0 is then pixel (0, 1) and index 3 is pixel (1, 2).
        EXPECT_EQ(GetDIBits(GetDC(nullptr), bitmap, 1, 5, topRows, &info, DIB_RGB_COLORS), 2);
        EXPECT_EQ(topRows[0], 0xFF000100u);
        EXPECT_EQ(topRows[3], 0xFF000201u);
        // The next round opens the clipboard again, which would fail if it were still open.
        CloseClipboard();
    }
}

TEST_F(QRClipboardTest, AnImageTooLargeForEitherFormIsRefused)
{
    THugeOffscreen huge;
    HWND owner = nullptr;
    EXPECT_EQ(QRPutClipboardImage(huge, owner), kQRErrNoMemory);
    EXPECT_FALSE(QRClipboardHasImage());
}

} // namespace
