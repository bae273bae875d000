/*
 * Draws into small memory bitmaps through GDI calls and checks the pixels, return codes and
 * handles that come back. A typical test makes a TMemoryDC, selects pens or brushes into its
 * context, draws, then reads single pixels with At or compares the whole grid, as rows of
 * characters, with Picture. Pen, brush, current position, clip and viewport origin stay in the
 * context between calls, so steps within a test build on the earlier ones. A selected object
 * cannot be deleted, which is why objects are swapped out before they are released.
 */
#include "QRRegion.h"
#include "ShimTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace ShimTest;

namespace {

// Pixels are compared as 32-bit words with alpha in the top byte, then red, green and blue.
constexpr uint32 kWhite = 0xFFFFFFFF;
constexpr uint32 kBlack = 0xFF000000;

// Selects a new solid pen, deleting the one it replaces unless that is a stock object.
void UsePen(HDC dc, int32 style, int32 width, COLORREF color)
{
    // SelectObject hands back the pen it displaces, so the deletion comes after the swap; the
    // other way round the old pen would still be selected and its deletion refused.
    DeleteObject(SelectObject(dc, CreatePen(style, width, color)));
}

void UseBrush(HDC dc, HGDIOBJ brush) { DeleteObject(SelectObject(dc, brush)); }

// Covers a handle already deleted, a handle of the wrong kind and a value that was never a handle;
// each must give the failing result of the call, not touch another object.
TEST(ShimDCTest, UnknownAndStaleHandlesAreRefused)
{
    // Counted before anything is created, so the equal count at the end shows that the refused
    // calls neither leaked an object nor released one too many.
    const int32 live = CountLiveObjects();
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    ASSERT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(SelectObject(dc, pen), nullptr);
    EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(pen)));
    auto* bogus = reinterpret_cast<HDC>(uintptr_t(0x1234));
    EXPECT_FALSE(LineTo(bogus, 1, 1));
    EXPECT_EQ(GetPixel(bogus, 0, 0), CLR_INVALID);
    EXPECT_EQ(IntersectClipRect(bogus, 0, 0, 1, 1), ERROR);
    // Stock objects and selected objects stay.
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
    HBRUSH brush = CreateSolidBrush(0);
    // The earlier brush is kept so that it can go back in. The same DeleteObject call fails while
    // the new brush is selected and succeeds once it is not.
    HGDIOBJ old = SelectObject(dc, brush);
    EXPECT_FALSE(DeleteObject(brush));
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(CountLiveObjects(), live);
}

// The bitmap already sits in the context of a, so a second context must refuse it, and it cannot
// be deleted either.
TEST(ShimDCTest, BitmapSitsInOneContextAtATime)
{
    TMemoryDC a(4, 4);
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, a.bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(a.bitmap));
    DeleteDC(other);
}

TEST(ShimDCTest, DIBSectionsRunTopDownOrBottomUp)
{
    TMemoryDC down(3, 2, true), up(3, 2, false);
    for (TMemoryDC* m : {&down, &up}) {
        SetPixel(m->dc, 1, 0, RGB(10, 20, 30));
        EXPECT_EQ(GetPixel(m->dc, 1, 0), RGB(10, 20, 30));
    }
    // Four bytes per pixel put (1, 0) at offset 4. RGB(10, 20, 30) is 0A, 14, 1E in hex, and
    // SetPixel adds a full alpha, giving 0xFF0A141E.
    uint32 first;
    std::memcpy(&first, down.bits + 4, 4);
    EXPECT_EQ(first, 0xFF0A141Eu);
    // Bottom-up: row 0 is the last row in memory.
    std::memcpy(&first, up.bits + 3 * 4 + 4, 4);
    EXPECT_EQ(first, 0xFF0A141Eu);
    EXPECT_EQ(GetDeviceCaps(down.dc, BITSPIXEL), 32);
}

TEST(ShimDCTest, EveryLineRasterOperationFollowsItsTruthTable)
{
    std::mt19937 random(7);
    // A raster operation code less one is a four-bit truth table, indexed by pen bit times two
    // plus destination bit. R2_COPYPEN is 13, so its table is 12, binary 1100: the result is 1
    // just where the pen bit is 1.
    for (int32 code = R2_BLACK; code <= R2_WHITE; ++code) {
        TMemoryDC m(2, 1);
        // An alpha of 0x40 is neither empty nor full, so a kept alpha can be told from one that
        // was overwritten.
        const uint32 d = (random() & 0x00FFFFFF) | 0x40000000;
        const COLORREF pen = random() & 0xFFFFFF;
        m.Put(0, 0, d);
        UsePen(m.dc, PS_SOLID, 1, pen);
        SetROP2(m.dc, code);
        MoveToEx(m.dc, 0, 0, nullptr);
        LineTo(m.dc, 1, 0);
        // A COLORREF holds red in its low byte while the pixel holds it in bits 16 to 23, so the
        // channels are reordered before the bits are compared.
        const uint32 p = uint32(GetRValue(pen)) << 16 | uint32(GetGValue(pen)) << 8 | GetBValue(pen);
        uint32 expected = 0;
        for (int32 bit = 0; bit < 24; ++bit) {
            const uint32 pb = (p >> bit) & 1, db = (d >> bit) & 1;
            expected |= ((uint32(code - 1) >> (pb << 1 | db)) & 1) << bit;
        }
        // Only the plain copy makes the pixel opaque; the other fifteen codes leave the
        // destination's alpha as it was.
        const uint32 alpha = code == R2_COPYPEN ? 0xFF000000 : d & 0xFF000000;
        EXPECT_EQ(m.At(0, 0), alpha | expected) << "code " << code;
    }
}

// Random pixels make a leftover change visible. Applying not-xor with the same pen twice gives the
// old value back, even where the lines and the rectangle overlap, because both passes touch the
// same pixels equally often.
TEST(ShimDCTest, InvertingPenAndFocusRectangleEraseWhenDrawnTwice)
{
    TMemoryDC m(12, 10);
    std::mt19937 random(3);
    for (int32 y = 0; y < 10; ++y)
        for (int32 x = 0; x < 12; ++x)
            m.Put(x, y, random());
    const std::vector<uint32> before = m.Pixels();
    UsePen(m.dc, PS_SOLID, 1, RGB(0, 0, 0) | 0x02000000);
    SetROP2(m.dc, R2_NOTXORPEN);
    for (int32 pass = 0; pass < 2; ++pass) {
        MoveToEx(m.dc, 1, 1, nullptr);
        LineTo(m.dc, 10, 7);
        LineTo(m.dc, 2, 8);
        Rectangle(m.dc, 3, 2, 9, 6);
        // Without this check a drawing call that did nothing would also pass the comparison after
        // the second pass.
        if (pass == 0) {
            EXPECT_NE(m.Pixels(), before);
        }
    }
    EXPECT_EQ(m.Pixels(), before);
    // Right and bottom are exclusive, so the frame runs over columns 1 to 10 and rows 1 to 8: two
    // rows of 10 and two columns of 6 more, 32 pixels.
    const RECT focus = {1, 1, 11, 9};
    DrawFocusRect(m.dc, &focus);
    const std::vector<uint32> once = m.Pixels();
    int32 changed = 0;
    for (int32 y = 0; y < 10; ++y) {
        for (int32 x = 0; x < 12; ++x) {
            if (once[size_t(y * 12 + x)] == before[size_t(y * 12 + x)])
                continue;
            ++changed;
            EXPECT_TRUE(x == 1 || x == 10 || y == 1 || y == 8) << x << "," << y;
        }
    }
    // Every other pixel of the 32-pixel frame.
    EXPECT_EQ(changed, 16);
    DrawFocusRect(m.dc, &focus);
    EXPECT_EQ(m.Pixels(), before);
}

TEST(ShimDCTest, RectanglesKeepTheEdgeRules)
{
    TMemoryDC m(8, 7);
    UsePen(m.dc, PS_SOLID, 1, RGB(255, 0, 0));
    UseBrush(m.dc, CreateSolidBrush(RGB(0, 0, 255)));
    // The rect covers columns 1 to 6 and rows 1 to 5, outline included, so (6, 5) is its last
    // pixel and (7, 6) stays empty.
    Rectangle(m.dc, 1, 1, 7, 6);
    EXPECT_EQ(m.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(m.At(6, 5), 0xFFFF0000u);
    EXPECT_EQ(m.At(2, 2), 0xFF0000FFu);
    EXPECT_EQ(m.At(7, 6), 0u);
    EXPECT_EQ(m.Picture(), Rows({"........", ".######.", ".######.", ".######.", ".######.", ".######.",
                                 "........"}));
    // Without a pen the fill stops one short on the right and bottom.
    TMemoryDC n(8, 7);
    SelectObject(n.dc, GetStockObject(NULL_PEN));
    SelectObject(n.dc, GetStockObject(WHITE_BRUSH));
    Rectangle(n.dc, 1, 1, 7, 6);
    EXPECT_EQ(n.Picture(), Rows({"........", ".#####..", ".#####..", ".#####..", ".#####..", "........",
                                 "........"}));
    // A wide pen stays inside the rect.
    TMemoryDC w(8, 7);
    UsePen(w.dc, PS_INSIDEFRAME, 2, RGB(255, 255, 255));
    SelectObject(w.dc, GetStockObject(NULL_BRUSH));
    // The 2-pixel frame takes columns 1, 2, 5 and 6, and the null brush leaves the 2 by 2 middle
    // untouched.
    Rectangle(w.dc, 1, 1, 7, 7);
    EXPECT_EQ(w.Picture(), Rows({"........", ".######.", ".######.", ".##..##.", ".##..##.", ".######.",
                                 ".######."}));
}

TEST(ShimDCTest, LinesLeaveOutTheirEndPoint)
{
    TMemoryDC m(6, 4);
    UsePen(m.dc, PS_SOLID, 1, RGB(255, 255, 255));
    MoveToEx(m.dc, 0, 0, nullptr);
    // Draws columns 0 to 3 only. The corner (4, 0) comes from the next line, which starts there,
    // and (4, 3) becomes the current position without being drawn.
    LineTo(m.dc, 4, 0);
    LineTo(m.dc, 4, 3);
    POINT at;
    GetCurrentPositionEx(m.dc, &at);
    EXPECT_EQ(at, (POINT{4, 3}));
    EXPECT_EQ(m.Picture(), Rows({"#####.", "....#.", "....#.", "......"}));
    const POINT chain[] = {{0, 3}, {3, 3}, {3, 1}};
    // The first segment draws columns 0 to 2 of row 3, the second (3, 3) and (3, 2); the last
    // point (3, 1) stays empty.
    Polyline(m.dc, chain, 3);
    EXPECT_EQ(m.Picture(), Rows({"#####.", "....#.", "...##.", "####.."}));
    // A dotted pen leaves gaps.
    TMemoryDC d(8, 1);
    UsePen(d.dc, PS_DOT, 1, RGB(255, 255, 255));
    MoveToEx(d.dc, 0, 0, nullptr);
    LineTo(d.dc, 8, 0);
    EXPECT_EQ(d.Picture(), Rows({"#.#.#.#."}));
    // A null pen draws nothing.
    SelectObject(d.dc, GetStockObject(NULL_PEN));
    d.Fill(0);
    // The current position is still (8, 0) from the dotted line, so a pen that drew would mark the
    // row here.
    LineTo(d.dc, 0, 0);
    EXPECT_EQ(d.Picture(), Rows({"........"}));
}

TEST(ShimDCTest, WideLinesCoverTheirWidth)
{
    TMemoryDC m(12, 9);
    UsePen(m.dc, PS_SOLID, 3, RGB(255, 255, 255));
    MoveToEx(m.dc, 2, 4, nullptr);
    LineTo(m.dc, 9, 4);
    // Three pixels centred on row 4 are rows 3 to 5. Unlike a one-pixel line, the wide one also
    // covers its end column 9.
    for (int32 x = 2; x <= 9; ++x)
        for (int32 y = 3; y <= 5; ++y)
            EXPECT_NE(m.At(x, y), 0u) << x << "," << y;
    EXPECT_EQ(m.At(5, 2), 0u);
    EXPECT_EQ(m.At(5, 6), 0u);
}

TEST(ShimDCTest, PolygonsFillByTheAlternateRule)
{
    TMemoryDC m(7, 7);
    SelectObject(m.dc, GetStockObject(NULL_PEN));
    SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
    const POINT square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    // Corners 1 and 5 across, 1 and 4 down, fill columns 1 to 4 and rows 1 to 3; the right and
    // bottom sides are left out.
    Polygon(m.dc, square, 4);
    EXPECT_EQ(m.Picture(), Rows({".......", ".####..", ".####..", ".####..", ".......", ".......", "......."}));
    // Going round twice leaves every crossing paired with itself.
    m.Fill(0);
    // A row now meets the left side twice and the right side twice. Sorted, the crossings are 1,
    // 1, 5, 5, and pairing them gives two spans of no width.
    const POINT twice[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}, {5, 1}, {5, 5}, {1, 5}};
    Polygon(m.dc, twice, 8);
    EXPECT_EQ(m.Picture(), Rows({".......", ".......", ".......", ".......", ".......", ".......", "......."}));
}

TEST(ShimDCTest, EllipsesStayInsideTheirBoxAndAreSymmetric)
{
    TMemoryDC m(16, 12);
    UsePen(m.dc, PS_SOLID, 1, RGB(255, 0, 0));
    UseBrush(m.dc, CreateSolidBrush(RGB(0, 255, 0)));
    Ellipse(m.dc, 2, 1, 14, 11);
    for (int32 y = 0; y < 12; ++y) {
        for (int32 x = 0; x < 16; ++x) {
            const bool inside = x >= 2 && x < 14 && y >= 1 && y < 11;
            if (!inside) {
                EXPECT_EQ(m.At(x, y), 0u) << x << "," << y;
            }
            // The box holds columns 2 to 13 and rows 1 to 10, so mirrored columns add up to 15 and
            // mirrored rows to 11.
            EXPECT_EQ(m.At(x, y), m.At(15 - x, y)) << x << "," << y;
            EXPECT_EQ(m.At(x, y), m.At(x, 11 - y)) << x << "," << y;
        }
    }
    EXPECT_EQ(m.At(7, 5), 0xFF00FF00u);
    EXPECT_EQ(m.At(2, 5), 0xFFFF0000u);
    EXPECT_EQ(m.At(7, 1), 0xFFFF0000u);
    EXPECT_EQ(m.At(2, 1), 0u);
    // The outline is closed: every row of the box that is not the top or bottom has an
    // outline pixel on its left end.
    for (int32 y = 1; y < 11; ++y) {
        int32 x = 0;
        // Skips the empty pixels left of the curve; the first lit one must have the pen's colour,
        // since a fill pixel there would mean a gap in the outline.
        while (x < 16 && m.At(x, y) == 0)
            ++x;
        EXPECT_EQ(m.At(x, y), 0xFFFF0000u) << y;
    }
}

TEST(ShimDCTest, PiesAndArcsRunCounterClockwise)
{
    TMemoryDC m(20, 20);
    SelectObject(m.dc, GetStockObject(NULL_PEN));
    SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
    // From the right end to the top: the upper right quarter.
    Pie(m.dc, 0, 0, 21, 21, 20, 10, 10, 0);
    EXPECT_NE(m.At(14, 6), 0u);
    EXPECT_EQ(m.At(6, 6), 0u);
    EXPECT_EQ(m.At(14, 14), 0u);
    EXPECT_EQ(m.At(6, 14), 0u);
    // From the top to the right end: the other three quarters.
    m.Fill(0);
    // Swapping the two points selects the complement of the previous pie.
    Pie(m.dc, 0, 0, 21, 21, 10, 0, 20, 10);
    EXPECT_EQ(m.At(14, 6), 0u);
    EXPECT_NE(m.At(6, 6), 0u);
    EXPECT_NE(m.At(14, 14), 0u);
    EXPECT_NE(m.At(6, 14), 0u);
    // Equal points: the whole ellipse.
    TMemoryDC a(12, 12);
    UsePen(a.dc, PS_SOLID, 1, RGB(255, 255, 255));
    Arc(a.dc, 0, 0, 12, 12, 12, 6, 12, 6);
    int32 lit = 0;
    for (int32 y = 0; y < 12; ++y) {
        int32 row = 0;
        for (int32 x = 0; x < 12; ++x)
            row += a.At(x, y) ? 1 : 0;
        EXPECT_GE(row, 1) << y;
        lit += row;
    }
    // About the circumference, 2 pi x 5.5.
    EXPECT_GT(lit, 28);
    EXPECT_LT(lit, 48);
    EXPECT_EQ(a.At(6, 6), 0u);
}

TEST(ShimDCTest, ClipsCombineWithTheViewport)
{
    TMemoryDC m(10, 8);
    SetViewportOrgEx(m.dc, 2, 1, nullptr);
    // Logical {0, 0, 4, 3} is device {2, 1, 6, 4}.
    EXPECT_EQ(IntersectClipRect(m.dc, 0, 0, 4, 3), SIMPLEREGION);
    RECT box;
    EXPECT_EQ(GetClipBox(m.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 4, 3}));
    // Logical (1, 1) is device (3, 2), the one hole in the picture below. GetPixel answers
    // CLR_INVALID there, just as it does off the bitmap.
    EXPECT_EQ(ExcludeClipRect(m.dc, 1, 1, 2, 2), COMPLEXREGION);
    const RECT all = {-5, -5, 20, 20};
    FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(m.Picture(), Rows({"..........", "..####....", "..#.##....", "..####....", "..........",
                                 "..........", "..........", ".........."}));
    EXPECT_EQ(GetPixel(m.dc, 1, 1), CLR_INVALID);
    EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(m.dc, 50, 0), CLR_INVALID);
    // An empty clip.
    EXPECT_EQ(IntersectClipRect(m.dc, 8, 8, 9, 9), NULLREGION);
    EXPECT_EQ(GetClipBox(m.dc, &box), NULLREGION);
    // Back to no clip at all; the clip region handle is copied, not kept.
    HRGN region = CreateRectRgn(0, 0, 3, 3);
    SelectClipRgn(m.dc, region);
    DeleteObject(region);
    // GetClipRgn fills a region that already exists, so an empty one is made first. It answers 1
    // when a clip is set and 0 when there is none.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(m.dc, copy), 1);
    RECT bounds;
    GetRgnBox(copy, &bounds);
    // The clip region is in device units: the box comes back unshifted although the viewport
    // origin is (2, 1).
    EXPECT_EQ(bounds, (RECT{0, 0, 3, 3}));
    SelectClipRgn(m.dc, nullptr);
    EXPECT_EQ(GetClipRgn(m.dc, copy), 0);
    DeleteObject(copy);
    EXPECT_EQ(GetClipBox(m.dc, &box), SIMPLEREGION);
    // With no clip the box is the 10 by 8 bitmap in logical units, moved by (-2, -1).
    EXPECT_EQ(box, (RECT{-2, -1, 8, 7}));
}

// A huge rect under a viewport origin still reaches every pixel, as clip, fill and pattern.
TEST(ShimDCTest, HugeRectsStayWholeUnderAViewport)
{
    // A positive origin pushes the right and bottom edges further out, a negative one the left and
    // top, so an overflow at either end would show as missing pixels.
    for (const POINT viewport : {POINT{2, 1}, POINT{-3, -5}}) {
        SCOPED_TRACE(testing::Message() << viewport.x << "," << viewport.y);
        TMemoryDC m(6, 4);
        SetViewportOrgEx(m.dc, viewport.x, viewport.y, nullptr);
        EXPECT_EQ(IntersectClipRect(m.dc, kQRHugeRect.left, kQRHugeRect.top, kQRHugeRect.right, kQRHugeRect.bottom),
                  SIMPLEREGION);
        FillRect(m.dc, &kQRHugeRect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EXPECT_EQ(m.Picture(), Rows({"######", "######", "######", "######"}));
        const uint32 white = m.At(0, 0);
        PatBlt(m.dc, kQRHugeRect.left, kQRHugeRect.top, kQRHugeRect.Width(), kQRHugeRect.Height(), DSTINVERT);
        // Picture marks pixels that differ from its argument, so a pixel the inversion missed
        // would show as a dot.
        EXPECT_EQ(m.Picture(white), Rows({"######", "######", "######", "######"}));
    }
}

TEST(ShimDCTest, SystemClipCutsTheApplicationClip)
{
    TMemoryDC m(6, 3);
    TQRRegion system;
    system.SetRect({0, 0, 3, 3});
    SetSystemClip(m.dc, &system);
    // The system clip allows columns 0 to 2 and this one 2 to 5, leaving column 2. Lifting the
    // system clip later brings back columns 2 to 5, so the two must be kept apart and combined
    // only for drawing.
    IntersectClipRect(m.dc, 2, 0, 6, 3);
    const RECT all = {0, 0, 6, 3};
    FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(m.Picture(), Rows({"..#...", "..#...", "..#..."}));
    SetSystemClip(m.dc, nullptr);
    FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(m.Picture(), Rows({"..####", "..####", "..####"}));
}

TEST(ShimDCTest, PatternOperationsAndFillsFollowTheAlphaPolicy)
{
    TMemoryDC m(4, 1);
    m.Fill(0x80102030);
    SelectObject(m.dc, GetStockObject(LTGRAY_BRUSH));
    PatBlt(m.dc, 0, 0, 1, 1, DSTINVERT);
    // The expected value shows brush or destination: 0xC0 with 0x10, 0x20 and 0x30 gives 0xD0,
    // 0xE0 and 0xF0. Operations that read the destination keep its alpha of 0x80, while plain
    // fills write 0xFF.
    PatBlt(m.dc, 1, 0, 1, 1, 0x00FA0089);
    const RECT r = {2, 0, 3, 1};
    FillRect(m.dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    PatBlt(m.dc, 3, 0, 1, 1, PATCOPY);
    EXPECT_EQ(m.At(0, 0), 0x80EFDFCFu);
    EXPECT_EQ(m.At(1, 0), 0x80D0E0F0u);
    EXPECT_EQ(m.At(2, 0), 0xFFC0C0C0u);
    EXPECT_EQ(m.At(3, 0), 0xFFC0C0C0u);
    // PatBlt has no source bitmap, so an operation that needs one is refused.
    EXPECT_FALSE(PatBlt(m.dc, 0, 0, 1, 1, SRCCOPY));
}

TEST(ShimDCTest, ScrollingMovesPixelsAndAnswersTheUncoveredPart)
{
    TMemoryDC m(6, 4);
    for (int32 y = 0; y < 4; ++y)
        for (int32 x = 0; x < 6; ++x)
            m.Put(x, y, uint32(y * 6 + x + 1));
    IntersectClipRect(m.dc, 0, 0, 5, 4);
    const RECT scroll = {0, 0, 6, 4};
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    RECT bounds;
    ASSERT_TRUE(ScrollDC(m.dc, 2, 1, &scroll, nullptr, update, &bounds));
    // Inside the clip {0, 0, 5, 4}: pixels move by (2, 1); column 5 is outside and stays.
    EXPECT_EQ(m.At(2, 1), 1u);
    EXPECT_EQ(m.At(4, 3), uint32(2 * 6 + 2 + 1));
    EXPECT_EQ(m.At(0, 0), 1u);
    EXPECT_EQ(m.At(5, 2), uint32(2 * 6 + 5 + 1));
    TQRRegion expected;
    expected.SetRect({0, 0, 5, 4});
    TQRRegion moved;
    moved.SetRect({2, 1, 5, 4});
    // What remains is the top row and the two left columns of the clip. Their bounding box is
    // still the whole clip, which is why the boxes are compared as well.
    expected.Subtract(moved);
    const TQRRegion* got = RegionOf(update);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->BoxCount(), expected.BoxCount());
    for (int32 i = 0; i < got->BoxCount(); ++i)
        EXPECT_EQ(got->Boxes()[i], expected.Boxes()[i]);
    EXPECT_EQ(bounds, (RECT{0, 0, 5, 4}));
    DeleteObject(update);
}

TEST(ShimDCTest, BlitsClipTheSourceToItsBitmap)
{
    TMemoryDC source(4, 4), target(8, 8);
    for (int32 y = 0; y < 4; ++y)
        for (int32 x = 0; x < 4; ++x)
            source.Put(x, y, uint32(0x10000000 * (x + 1) + y));
    target.Fill(kWhite);
    // Half of the source rect lies left of the bitmap: those destination pixels stay.
    ASSERT_TRUE(BitBlt(target.dc, 1, 1, 4, 2, source.dc, -2, 1, SRCCOPY));
    EXPECT_EQ(target.At(1, 1), kWhite);
    EXPECT_EQ(target.At(2, 1), kWhite);
    EXPECT_EQ(target.At(3, 1), 0x10000001u);
    EXPECT_EQ(target.At(4, 2), 0x20000002u);
    // Alpha is copied as it is.
    EXPECT_EQ(target.At(4, 1) >> 24, 0x20u);
    // Stretched: nearest source pixels, here each doubled.
    target.Fill(kWhite);
    ASSERT_TRUE(StretchBlt(target.dc, 0, 0, 8, 8, source.dc, 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(target.At(0, 0), source.At(0, 0));
    EXPECT_EQ(target.At(1, 1), source.At(0, 0));
    EXPECT_EQ(target.At(2, 1), source.At(1, 0));
    EXPECT_EQ(target.At(7, 7), source.At(3, 3));
    // The destination clip holds.
    target.Fill(kWhite);
    IntersectClipRect(target.dc, 0, 0, 2, 2);
    BitBlt(target.dc, 0, 0, 4, 4, source.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(target.At(1, 1), source.At(1, 1));
    EXPECT_EQ(target.At(2, 2), kWhite);
    EXPECT_FALSE(BitBlt(target.dc, 0, 0, 4, 4, source.dc, 0, 0, PATCOPY));
}

TEST(ShimDCTest, EightBitSourcesGoThroughTheirColourTable)
{
    TMemoryDC grey(2, 1, true, 8), target(2, 1);
    grey.bits[0] = 0;
    grey.bits[1] = 255;
    ASSERT_TRUE(BitBlt(target.dc, 0, 0, 2, 1, grey.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(target.At(0, 0), kWhite);
    EXPECT_EQ(target.At(1, 0), kBlack);
    // The same from bits and a header.
    std::vector<uint8> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    info->bmiHeader = {40, 2, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
    // RGBQUAD stores blue first, so entry 0 is red and entry 1 blue.
    info->bmiColors[0] = {0, 0, 255, 0};
    info->bmiColors[1] = {255, 0, 0, 0};
    // Rows of a DIB are padded to four bytes; only the first two are pixels, with indexes 1 and 0,
    // hence blue and then red.
    const uint8 bits[4] = {1, 0, 0, 0};
    target.Fill(0);
    EXPECT_EQ(StretchDIBits(target.dc, 0, 0, 2, 1, 0, 0, 2, 1, bits, info, DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(target.At(0, 0), 0xFF0000FFu);
    EXPECT_EQ(target.At(1, 0), 0xFFFF0000u);
}

TEST(ShimDCTest, DrawDibScalesSmoothly)
{
    TMemoryDC target(4, 1);
    const uint32 pixels[2] = {0xFF000000, 0xFFFFFFFF};
    const BITMAPINFOHEADER header = {40, 2, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDRAWDIB drawDib = DrawDibOpen();
    ASSERT_TRUE(DrawDibDraw(drawDib, target.dc, 0, 0, 4, 1, &header, pixels, 0, 0, 2, 1, 0));
    EXPECT_EQ(target.At(0, 0), 0xFF000000u);
    EXPECT_EQ(target.At(3, 0), 0xFFFFFFFFu);
    // Between the two ends the colour is interpolated rather than copied.
    const uint32 middle = target.At(1, 0) & 0xFF;
    EXPECT_GT(middle, 0u);
    EXPECT_LT(middle, 255u);
    EXPECT_TRUE(DrawDibClose(drawDib));
}

} // namespace
