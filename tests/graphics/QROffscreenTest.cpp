/*
 * Checks offscreen bitmaps of 8 and 32 bits, top-down and bottom-up, with and without a device
 * context of their own. Pixels are written through the pixel map or through GDI and read back the
 * other way, so the two views of the memory must agree. Allocation failures are armed with
 * QRMemMgr::FailAllocation and have to be switched off again with 0 before a test goes on. Counts
 * of live objects taken before and after show whether contexts and bitmaps were given back.
 */
#include "QRMemMgr.h"
#include "QROffscreen.h"
#include "ShimTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace ShimTest;

namespace {

// The creation reference, released at the end of the scope.
struct TOffscreenRef {
    // Takes over the caller's reference without adding one. Null is accepted, since the destructor
    // checks for it; copying is deleted because two holders would release the same reference
    // twice.
    explicit TOffscreenRef(TQROffscreen* o) : offscreen(o) {}
    TOffscreenRef(const TOffscreenRef&) = delete;
    TOffscreenRef& operator=(const TOffscreenRef&) = delete;
    ~TOffscreenRef()
    {
        if (offscreen)
            offscreen->Release();
    }
    TQROffscreen* operator->() const { return offscreen; }
    TQROffscreen& operator*() const { return *offscreen; }
    TQROffscreen* offscreen;
};

// Rows are counted from the top of the picture, also when the bitmap is stored bottom-up.
uint32 PixelAt(TQROffscreenBase& o, int32 x, int32 y) { return o.GetPixelMap()->Row32(y)[x]; }

// Calls f once for each pixel. It is a plain function pointer, so only lambdas without captures
// can be passed.
void Paint(TQROffscreenBase& o, uint32 (*f)(int32 x, int32 y))
{
    for (int32 y = 0; y < o.GetHeight(); ++y)
        for (int32 x = 0; x < o.GetWidth(); ++x)
            o.GetPixelMap()->Row32(y)[x] = f(x, y);
}

TEST(OffscreenTest, DescribesItsBitmap)
{
    for (bool topDown : {true, false}) {
        // A depth of 0 gives 32 bits, so a row of 5 pixels takes 5 * 4 = 20 bytes.
        TOffscreenRef o(QRNewOffscreen(5, 3, 0, 0, 0, topDown, true));
        ASSERT_TRUE(o->IsCreated());
        EXPECT_EQ(o->GetDepth(), 32);
        const TQRPixelMap& map = *o->GetPixelMap();
        EXPECT_TRUE(map.valid);
        EXPECT_EQ(map.width, 5);
        EXPECT_EQ(map.height, 3);
        EXPECT_EQ(map.rowBytes, 20);
        EXPECT_EQ(map.topDown, topDown ? 1 : 0);
        EXPECT_EQ(map.owner, &*o);
        // In a Windows bitmap header a negative height marks rows stored from the top down.
        EXPECT_EQ(o->GetBitmapInfo()->bmiHeader.biHeight, topDown ? -3 : 3);
        TQRRect bounds;
        o->GetBounds(bounds);
        EXPECT_EQ(bounds, (TQRRect{0, 0, 5, 3}));
    }
    // Rows of 8 bits round up to whole words; the colour table runs from white to black.
    TOffscreenRef grey(QRNewOffscreen(5, 2, 8, 0, 0, true, true));
    // 5 pixels of one byte are padded to the next multiple of 4, which is 8.
    EXPECT_EQ(grey->GetPixelMap()->rowBytes, 8);
    const RGBQUAD* table = grey->GetBitmapInfo()->bmiColors;
    EXPECT_EQ(table[0].rgbRed, 255);
    EXPECT_EQ(table[255].rgbRed, 0);
    EXPECT_EQ(grey->GetBitmapInfo()->bmiHeader.biClrUsed, 256u);
}

// Masks are drawn into new offscreens as they come: their pixels start cleared, also where a
// released one of the same size, painted, left its memory.
TEST(OffscreenTest, NewPixelsStartCleared)
{
    for (const int32 depth : {8, 32})
        for (const bool dibSection : {true, false})
            for (const bool topDown : {true, false})
                for (int32 round = 0; round < 2; ++round) {
                    // The painted offscreen of round 0 is released at the end of its scope, just
                    // before round 1 asks for the same size, so round 1 may well be given that
                    // dirty memory.
                    TOffscreenRef o(QRNewOffscreen(37, 11, depth, 0, 0, topDown, dibSection));
                    ASSERT_TRUE(o->IsCreated());
                    const TQRPixelMap& map = *o->GetPixelMap();
                    // Only the bytes that hold pixels are compared: 37 of a row at 8 bits, not the
                    // padding behind them.
                    const size_t row = size_t(map.width) * size_t(map.bytesPerPixel);
                    for (int32 y = 0; y < map.height; ++y) {
                        const uint8* bytes = map.Row(y);
                        EXPECT_TRUE(std::all_of(bytes, bytes + row, [](uint8 b) { return b == 0; }))
                            << "depth " << depth << " dib " << dibSection << " row " << y << " round " << round;
                        std::memset(map.Row(y), 0xA5, row);
                    }
                }
}

TEST(OffscreenTest, DeviceContextsNestAndRestore)
{
    TOffscreenRef o(QRNewOffscreen(4, 4, 32, 10, 20, true, true));
    HDC first = o->GetDC();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(o->GetDC(), first);
    EXPECT_EQ(o->GetDCUseCount(), 2);
    // One of two uses ends here, so the context stays alive and keeps its viewport, which is the
    // negated origin.
    o->ReleaseDC();
    POINT viewport;
    EXPECT_TRUE(GetViewportOrgEx(first, &viewport));
    EXPECT_EQ(viewport, (POINT{-10, -20}));
    // Drawing at the origin lands on pixel (0, 0).
    SetPixel(first, 10, 20, RGB(1, 2, 3));
    // Logical (10, 20) less the origin (10, 20) is pixel (0, 0). The pixel holds red above green
    // above blue, the reverse of the order in a COLORREF.
    EXPECT_EQ(PixelAt(*o, 0, 0), 0xFF010203u);
    o->ReleaseDC();
    EXPECT_EQ(o->GetDCUseCount(), 0);
    EXPECT_FALSE(GetViewportOrgEx(first, &viewport));
    // A release too many leaves the count at 0 instead of taking it below.
    o->ReleaseDC();
    EXPECT_EQ(o->GetDCUseCount(), 0);
    // Moving the origin moves a live context's viewport.
    HDC dc = o->GetDC();
    o->SetOrigin(1, 2);
    GetViewportOrgEx(dc, &viewport);
    EXPECT_EQ(viewport, (POINT{-1, -2}));
    o->ReleaseDC();
}

TEST(OffscreenTest, PlacementsFollowTheAnchor)
{
    // The odd sizes show how centring rounds: half of 5 counts as 2 and half of 3 as 1, so the
    // centre anchor at (10, 10) starts at (8, 9). Anchors 9 and -1 ignore the point and place the
    // bitmap at (0, 0), still answering true.
    TOffscreenRef o(QRNewOffscreen(5, 3, 32, 0, 0, true, true));
    const struct {
        int32 anchor;
        TQRRect placement;
    } cases[] = {
        {kQRAnchorTopLeft, {10, 10, 15, 13}},     {kQRAnchorTopCenter, {8, 10, 13, 13}},
        {kQRAnchorTopRight, {5, 10, 10, 13}},     {kQRAnchorLeftCenter, {10, 9, 15, 12}},
        {kQRAnchorCenter, {8, 9, 13, 12}},        {kQRAnchorRightCenter, {5, 9, 10, 12}},
        {kQRAnchorBottomLeft, {10, 7, 15, 10}},   {kQRAnchorBottomCenter, {8, 7, 13, 10}},
        {kQRAnchorBottomRight, {5, 7, 10, 10}},   {9, {0, 0, 5, 3}},
        {-1, {0, 0, 5, 3}},
    };
    for (const auto& c : cases) {
        TQRRect placement;
        EXPECT_TRUE(o->ComputePlacement({10, 10}, c.anchor, placement));
        EXPECT_EQ(placement, c.placement) << c.anchor;
    }
}

TEST(OffscreenTest, DrawsIntoContextsOneToOneAndStretched)
{
    TOffscreenRef source(QRNewOffscreen(2, 2, 32, 0, 0, true, true));
    // The low byte numbers the pixels 1 to 4 row by row, so a target pixel tells which source
    // pixel it came from and none looks like the empty target.
    Paint(*source, [](int32 x, int32 y) { return uint32(0xFF000000 | (y * 2 + x + 1)); });
    TMemoryDC target(4, 4);
    ASSERT_TRUE(source->DrawToDC(target.dc, {1, 1, 3, 3}, {0, 0, 2, 2}));
    EXPECT_EQ(target.At(1, 1), 0xFF000001u);
    EXPECT_EQ(target.At(2, 2), 0xFF000004u);
    EXPECT_EQ(target.At(0, 0), 0u);
    ASSERT_TRUE(source->DrawToDC(target.dc, {0, 0, 4, 4}, {0, 0, 2, 2}));
    EXPECT_EQ(target.At(1, 0), 0xFF000001u);
    EXPECT_EQ(target.At(2, 0), 0xFF000002u);
    EXPECT_EQ(target.At(3, 3), 0xFF000004u);
    // While its own context is in use the bitmap still draws, and is back in it afterwards.
    HDC own = source->GetDC();
    target.Fill(0);
    EXPECT_TRUE(source->DrawToDC(target.dc, {0, 0, 2, 2}, {0, 0, 2, 2}));
    EXPECT_EQ(target.At(1, 1), 0xFF000004u);
    SetPixel(own, 0, 0, RGB(9, 9, 9));
    EXPECT_EQ(PixelAt(*source, 0, 0), 0xFF090909u);
    source->ReleaseDC();
}

TEST(OffscreenTest, OffscreensDrawIntoEachOther)
{
    TOffscreenRef source(QRNewOffscreen(3, 3, 32, 0, 0, true, true));
    Paint(*source, [](int32 x, int32 y) { return uint32(0xFF000000 | (y * 3 + x + 1)); });
    // With its origin at (100, 100), the point (103, 103) is pixel (3, 3), and the 3 x 3 source
    // ends exactly at (5, 5).
    TOffscreenRef target(QRNewOffscreen(6, 6, 32, 100, 100, false, true));
    // The target's context takes its origin into account.
    ASSERT_TRUE(source->DrawAt(*target, {103, 103}, kQRAnchorTopLeft));
    EXPECT_EQ(PixelAt(*target, 3, 3), 0xFF000001u);
    EXPECT_EQ(PixelAt(*target, 5, 5), 0xFF000009u);
    ASSERT_TRUE(source->StretchIntoOffscreen(*target));
    // This pixel was still clear after DrawAt, so its value shows that stretching filled the whole
    // target.
    EXPECT_EQ(PixelAt(*target, 0, 0), 0xFF000001u);
    EXPECT_EQ(PixelAt(*target, 5, 5), 0xFF000009u);
    // A copy keeps the description and the pixels.
    TOffscreenRef copy(QRCopyOffscreen(*target));
    ASSERT_TRUE(copy->IsCreated());
    EXPECT_EQ(copy->GetOrigin(), (TQRPoint{100, 100}));
    EXPECT_FALSE(copy->IsTopDown());
    EXPECT_EQ(PixelAt(*copy, 5, 5), 0xFF000009u);
}

TEST(OffscreenTest, VideoDrawingNeedsABottomUpBitmap)
{
    TOffscreenRef down(QRNewOffscreen(2, 2, 32, 0, 0, true, true));
    EXPECT_FALSE(down->SetDrawMode(kQRDrawModeVideo));
    EXPECT_EQ(down->GetDrawMode(), kQRDrawModeCopy);
    TOffscreenRef up(QRNewOffscreen(2, 2, 32, 0, 0, false, true));
    ASSERT_TRUE(up->SetDrawMode(kQRDrawModeVideo));
    Paint(*up, [](int32 x, int32) { return x == 0 ? 0xFF000000u : 0xFFFFFFFFu; });
    TMemoryDC target(4, 1);
    EXPECT_TRUE(up->DrawToDC(target.dc, {0, 0, 4, 1}, {0, 0, 2, 1}));
    EXPECT_EQ(target.At(0, 0), 0xFF000000u);
    EXPECT_EQ(target.At(3, 0), 0xFFFFFFFFu);
    // Other modes draw nothing.
    up->TQROffscreenBase::SetDrawMode(7);
    EXPECT_FALSE(up->DrawToDC(target.dc, {0, 0, 4, 1}, {0, 0, 2, 1}));
}

TEST(OffscreenTest, EightBitOffscreensShowIndexZeroAsWhite)
{
    for (bool section : {true, false}) {
        TOffscreenRef grey(QRNewOffscreen(2, 1, 8, 0, 0, true, section));
        ASSERT_TRUE(grey->IsCreated());
        // Pixel 0 keeps its cleared value 0 and must come out white, pixel 1 gets 255 and must
        // come out black.
        grey->GetPixelMap()->Row(0)[1] = 255;
        TMemoryDC target(2, 1);
        ASSERT_TRUE(grey->DrawToDC(target.dc, {0, 0, 2, 1}, {0, 0, 2, 1})) << section;
        EXPECT_EQ(target.At(0, 0), 0xFFFFFFFFu) << section;
        EXPECT_EQ(target.At(1, 0), 0xFF000000u) << section;
    }
}

TEST(OffscreenTest, PackedBitmapsHaveNoContext)
{
    TOffscreenRef packed(QRNewOffscreen(3, 2, 32, 0, 0, false, false));
    ASSERT_TRUE(packed->IsCreated());
    EXPECT_EQ(packed->GetDC(), nullptr);
    EXPECT_EQ(packed->GetBitmap(), nullptr);
    Paint(*packed, [](int32 x, int32 y) { return uint32(0xFF000000 | (y * 3 + x + 1)); });
    // Bottom-up bits: the source rows still count from the top.
    TMemoryDC target(3, 2);
    ASSERT_TRUE(packed->DrawToDC(target.dc, {0, 0, 3, 2}, {0, 0, 3, 2}));
    // Taking the rows in memory order would put 4 here instead of 1.
    EXPECT_EQ(target.At(0, 0), 0xFF000001u);
    EXPECT_EQ(target.At(2, 1), 0xFF000006u);
}

TEST(OffscreenTest, FailingToGetMemoryLeavesItNotCreated)
{
    // Armed just before the constructor and switched off right after it, so that the later steps
    // can allocate. A constructor cannot answer null, so the failure has to show in IsCreated.
    QRMemMgr::FailAllocation(1, true);
    TQROffscreen failing(4, 4, 32, 0, 0, true, true);
    QRMemMgr::FailAllocation(0);
    EXPECT_FALSE(failing.IsCreated());
    EXPECT_EQ(failing.GetDC(), nullptr);
    TMemoryDC target(4, 4);
    EXPECT_FALSE(failing.DrawToDC(target.dc, {0, 0, 4, 4}, {0, 0, 4, 4}));
    // A copy of it has the same description and is not created either.
    TOffscreenRef copy(QRCopyOffscreen(failing));
    ASSERT_NE(copy.offscreen, nullptr);
    EXPECT_EQ(copy->GetWidth(), 4);
    EXPECT_EQ(copy->GetHeight(), 4);
    EXPECT_EQ(copy->GetDepth(), 32);
    EXPECT_FALSE(copy->IsCreated());
    // A width of 0 ends in the same state without any allocation failing.
    TQROffscreen empty(0, 4, 32, 0, 0, true, true);
    EXPECT_FALSE(empty.IsCreated());
    TOffscreenRef emptyCopy(QRCopyOffscreen(empty));
    EXPECT_FALSE(emptyCopy->IsCreated());
}

TEST(OffscreenTest, MemoryRunningOutAtAnyStepLeavesItNotCreated)
{
    const int32 live = CountLiveObjects();
    // Each round lets a later allocation fail, so that the steps of creating the bitmap and its
    // context are reached one after the other. A round may end with no object, an object without a
    // context, or both, and what did come out is released.
    for (uint32 n = 1; n < 40; ++n) {
        QRMemMgr::FailAllocation(n);
        TQROffscreen* o = nullptr;
        HDC dc = nullptr;
        EXPECT_NO_THROW({
            o = QRNewOffscreen(6, 6, 32, 0, 0, true, true);
            dc = o ? o->GetDC() : nullptr;
        }) << n;
        QRMemMgr::FailAllocation(0);
        if (dc)
            o->ReleaseDC();
        if (o)
            o->Release();
    }
    EXPECT_LE(CountLiveObjects(), live + 1);  // the video service, opened once
}

TEST(OffscreenTest, PixelsReadAsBytesAndWriteHighBytes)
{
    TOffscreenRef o(QRNewOffscreen(2, 2, 32, 0, 0, false, true));
    o->SetPixel(1, 0, {0x80FF, 0x1234, 0x5678, 0x9ABC});
    EXPECT_EQ(PixelAt(*o, 1, 0), 0x8012569Au);
    TQRPixelColor c = {};
    // Reading gives bytes in the low half of each component while writing takes the high byte, so
    // a colour that was read must be shifted up by 8 before it is written back.
    o->GetPixel(1, 0, c);
    EXPECT_EQ(c.alpha, 0x80);
    EXPECT_EQ(c.red, 0x12);
    EXPECT_EQ(c.green, 0x56);
    EXPECT_EQ(c.blue, 0x9A);
    // Outside the bitmap nothing is read or written.
    const TQRPixelColor untouched = {1, 2, 3, 4};
    for (const TQRPoint p : {TQRPoint{-1, 0}, TQRPoint{2, 0}, TQRPoint{0, 2}, TQRPoint{0, -1}}) {
        c = untouched;
        o->GetPixel(p.x, p.y, c);
        EXPECT_EQ(c.alpha, 1);
        EXPECT_EQ(c.blue, 4);
        o->SetPixel(p.x, p.y, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    }
    EXPECT_EQ(PixelAt(*o, 0, 0), 0u);
    EXPECT_EQ(PixelAt(*o, 0, 1), 0u);
}

TEST(OffscreenTest, LeavesNoObjectsBehind)
{
    // Taken before the inner scope, whose end releases both offscreens; each GetDC in it is paired
    // with a ReleaseDC.
    const int32 live = CountLiveObjects();
    {
        TOffscreenRef o(QRNewOffscreen(8, 8, 32, 0, 0, true, true));
        o->GetDC();
        o->GetDC();
        o->ReleaseDC();
        o->ReleaseDC();
        TOffscreenRef copy(QRCopyOffscreen(*o));
    }
    EXPECT_EQ(CountLiveObjects(), live);
}

} // namespace
