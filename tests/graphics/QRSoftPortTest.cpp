/*
 * Draws through software ports into small maps and checks the pixels that come out, by count, by
 * text picture or against a second target drawn another way. A target's arrow reaches the port
 * that draws, its dot the pixels underneath. Shapes are given in local coordinates; adding the
 * origin gives device coordinates, in which clip rects and regions are set, and subtracting the
 * target's device offset gives the map pixel that the checks name. Rects leave out their right and
 * bottom edges. Clip, pen, origin and transparency stay on the port between calls, so the order of
 * calls within a test matters.
 */
#include "PortTestSupport.h"
#include "QRException.h"
#include "QRPathDrawing.h"
#include "QRPngWriter.h"
#include "QRPolygon.h"
#include "QRString.h"
#include "RasterOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <random>

using namespace PortTest;

namespace {

// Shifts the red byte of an alpha, red, green, blue pixel down and drops the alpha with the cast.
// For black drawn on white it measures the cover: 255 is untouched, 128 about half, 0 full.
uint8 Red(uint32 p) { return uint8(p >> 16); }

TEST(SoftPortTest, OnePixelFrameDrawsEveryEdgePixelOnce)
{
    TTarget t(12, 12);
    // Half transparent, so that a pixel drawn twice comes out darker.
    t->SetTransparency(0.5f);
    t->SetPenColor(kQRBlack);
    t->FrameRect({0, 0, 10, 10});
    // Two full rows of 10 and two columns of the 8 pixels between them: 20 + 16 = 36.
    EXPECT_EQ(t.CountChanged(), 36);
    const uint32 once = t.At(0, 0);
    for (int32 y = 0; y < 12; ++y)
        for (int32 x = 0; x < 12; ++x) {
            const bool edge = x < 10 && y < 10 && (x == 0 || x == 9 || y == 0 || y == 9);
            EXPECT_EQ(t.At(x, y), edge ? once : kWhitePixel) << x << "," << y;
        }
    // Half of white's 255 remains, about 128. A second pass would halve it again to about 64, so
    // comparing all edge pixels with this one also catches doubled corners.
    EXPECT_NEAR(Red(once), 128, 1);
}

TEST(SoftPortTest, StraightLinesOfOtherPensAreFilledRects)
{
    TTarget t(12, 10);
    t->SetPen(kQRPenModeCopy, kQRPenSolid, 3, kQRBlack);
    t->DrawLine(0, 5, 9, 5);
    // The pen hangs down from the line instead of being centred on it: width 3 at y = 5 fills rows
    // 5 to 7. Both ends belong to the line, so x runs over 10 pixels and 10 * 3 = 30 change.
    EXPECT_TRUE(t.ChangesInside({0, 5, 10, 8}));
    EXPECT_EQ(t.CountChanged(), 30);
    // The inverting mode draws straight lines solid too.
    TTarget u(6, 4);
    u->SetPen(kQRPenModeInvert, kQRPenSolid, 1, kQRBlack);
    u->DrawLine(4, 1, 1, 1);
    // The line runs from right to left, from x = 4 to x = 1, and still includes both end pixels.
    EXPECT_EQ(u.Picture(), Rows({"......", ".####.", "......", "......"}));
    // White turned black with its alpha still 255: the inverting pen changes the colour bytes
    // only, whereas InvertRect flips the alpha as well.
    EXPECT_EQ(u.At(2, 1), 0xFF000000u);
}

TEST(SoftPortTest, SlopedLinesOfOtherPensGoThroughTheContext)
{
    TTarget t(10, 10);
    std::mt19937 random(5);
    // A different colour in each pixel makes a wrong or missed inversion visible, which a plain
    // background could hide.
    for (int32 y = 0; y < 10; ++y)
        for (int32 x = 0; x < 10; ++x)
            t.Put(x, y, random() | 0xFF000000);
    const std::vector<uint32> before = t.Pixels();
    t->SetPen(kQRPenModeInvert, kQRPenSolid, 1, kQRBlack);
    t->DrawLine(1, 1, 8, 6);
    EXPECT_NE(t.Pixels(), before);
    // Inverting the same pixels a second time must give back the first picture exactly. This holds
    // only if both passes touch the same pixels, and the check before it rules out a line that
    // draws nothing.
    t->DrawLine(1, 1, 8, 6);
    EXPECT_EQ(t.Pixels(), before);
    TQRPoint origin;
    // Drawing through the device context must not leave the port's origin moved, or later shapes
    // would land elsewhere.
    t->GetOrigin(origin);
    EXPECT_EQ(origin, kQRZeroPoint);
}

TEST(SoftPortTest, TransparencyWeighsEveryShape)
{
    TTarget t(20, 10);
    t->SetTransparency(0.25f);
    EXPECT_FLOAT_EQ(t->GetTransparency(), 0.25f);
    t->SetFillColor(kQRBlack);
    t->PaintRect({0, 0, 5, 5});
    t->PaintOval({8, 0, 18, 10});
    // Transparency is the share of the background that stays: 0.25 * 255 = 63.75, so about 64
    // remains under black. It is not the share of ink, which is 0.75 here.
    EXPECT_NEAR(Red(t.At(2, 2)), 64, 1);
    EXPECT_NEAR(Red(t.At(13, 5)), 64, 2);
}

TEST(SoftPortTest, RoundRectsTooSmallForTheirRadiusArePlainRects)
{
    TTarget round(12, 12), plain(12, 12);
    // Two corners of radius 6 need 12 pixels along a side and the rect has 10. Below, radius 3
    // needs only 6, so the corners fit.
    round->FillRoundRect({1, 1, 11, 11}, kQRBlue, 6);
    plain->FillRect({1, 1, 11, 11}, kQRBlue);
    EXPECT_EQ(round.Pixels(), plain.Pixels());
    // With room for the corners they are rounded.
    round->FillRoundRect({1, 1, 11, 11}, kQRRed, 3);
    // The red round rect is drawn over the blue one, so a corner pixel it leaves out still shows
    // the earlier blue.
    EXPECT_EQ(round.At(1, 1), 0xFF0000FFu);
    EXPECT_EQ(round.At(5, 5), 0xFFFF0000u);
}

TEST(SoftPortTest, OvalsMatchTheExactArea)
{
    TTarget t(12, 12);
    t->FillOval({0, 0, 10, 10}, kQRBlack);
    // The ellipse inscribed in the pixel centres (0.5, 0.5) to (10.5, 10.5), as the polygon
    // the oval edges make.
    const int32 n = QROvalEdgeCount(10);
    raster_oracle::Contour polygon;
    float angle = 0;
    // The angle is summed up in float steps, and the points lie on a circle of radius 5 around
    // (5.5, 5.5), half a pixel right of and below the middle of the rect.
    const float step = float(2 * std::numbers::pi / n);
    for (int32 k = 0; k < n; ++k, angle += step)
        polygon.push_back({5.5 + 5 * std::cos(angle), 5.5 + 5 * std::sin(angle)});
    // Gives the share of each pixel that the polygon covers, from 0 to 1, row by row, hence the
    // index y * 12 + x. Black on white leaves 255 minus that share, and 2.5 levels of difference
    // are allowed for rounding.
    const std::vector<double> cover = raster_oracle::ExactCoverage({polygon}, 12, 12);
    for (int32 y = 0; y < 12; ++y)
        for (int32 x = 0; x < 12; ++x)
            EXPECT_NEAR(255 - Red(t.At(x, y)), 255 * cover[size_t(y * 12 + x)], 2.5) << x << "," << y;
    // An empty rect draws nothing.
    TTarget e(4, 4);
    // Left and right are both 2, so the rect has a height but no width.
    e->FillOval({2, 2, 2, 4}, kQRBlack);
    EXPECT_EQ(e.CountChanged(), 0);
}

TEST(SoftPortTest, PixelsReadOnlyInsideTheMap)
{
    TTarget t(6, 4);
    t.Put(5, 3, 0xFF123456);
    TQRRGB48 c;
    ASSERT_TRUE(t->GetPixel(c, 5, 3));
    // Each 8-bit channel moves to the high byte and the low byte stays zero: 0x12 becomes 0x1200,
    // not 0x1212.
    EXPECT_EQ(c, (TQRRGB48{0x1200, 0x3400, 0x5600}));
    // x = 6 is the first column past a map 6 pixels wide, and y = -1 the row just above it. Both
    // must be refused by the return value.
    EXPECT_FALSE(t->GetPixel(c, 6, 0));
    EXPECT_FALSE(t->GetPixel(c, 0, -1));
}

TEST(SoftPortTest, HairlinesNeverLeaveTheClip)
{
    std::mt19937 random(11);
    // The range reaches 20 pixels past the map on either side, so many lines start, end or pass
    // wholly outside and have to be cut.
    std::uniform_int_distribution<int32> coordinate(-20, 60);
    const TQRRect clip = {10, 12, 30, 26};
    const TQRRegion region = RegionOf({{5, 5, 15, 15}, {20, 20, 35, 35}});
    for (int32 withRegion = 0; withRegion < 2; ++withRegion) {
        TTarget t(40, 40);
        t->ClipRect(clip);
        if (withRegion)
            t->SetClipRegion(&region);
        t->SetPenColor(kQRBlack);
        for (int32 i = 0; i < 300; ++i)
            t->DrawLine(coordinate(random), coordinate(random), coordinate(random), coordinate(random));
        for (int32 y = 0; y < 40; ++y) {
            for (int32 x = 0; x < 40; ++x) {
                // A pixel may change only if it lies in the clip rect and, in the second round,
                // also in the region, which is asked with a rect one pixel large. Setting the
                // region after the rect must therefore keep the rect in force.
                const bool inside = clip.Contains({x, y}) &&
                                    (!withRegion || region.RectInRegion({x, y, x + 1, y + 1}) == kQRRectInside);
                EXPECT_TRUE(inside || !t.Changed(x, y)) << x << "," << y << " region " << withRegion;
            }
        }
        // Without this a port that drew nothing would pass. With the region, 5 * 3 + 10 * 6 = 75
        // pixels remain open, so 20 is easily reached by 300 lines.
        EXPECT_GT(t.CountChanged(), 20);
    }
}

TEST(SoftPortTest, SlopedHairlinesAreTheSameDrawnInClipPieces)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int32> coordinate(-30, 70);
    // Drawn once whole, and once through each of four quadrants meeting at (17, 23), as a
    // partial redraw does.
    const TQRRect quadrants[] = {{0, 0, 17, 23}, {17, 0, 40, 23}, {0, 23, 17, 40}, {17, 23, 40, 40}};
    for (int32 i = 0; i < 200; ++i) {
        const TQRPoint a = {coordinate(random), coordinate(random)}, b = {coordinate(random), coordinate(random)};
        TTarget whole(40, 40), pieces(40, 40);
        whole->DrawLine(a.x, a.y, b.x, b.y);
        for (const TQRRect& quadrant : quadrants) {
            // ClipRect only narrows the clip already held. Without the reset the second quadrant
            // would be intersected with the first, which it does not overlap, and nothing more
            // would be drawn.
            pieces->ResetClip();
            pieces->ClipRect(quadrant);
            pieces->DrawLine(a.x, a.y, b.x, b.y);
        }
        // A line cut at a quadrant's edge must go on with the same steps as the uncut line. If the
        // cut restarted the slope from the clipped point, pixels near x = 17 or y = 23 would
        // shift.
        ASSERT_EQ(pieces.Pixels(), whole.Pixels()) << a.x << "," << a.y << " to " << b.x << "," << b.y;
    }
}

TEST(SoftPortTest, RegionsAndClipsWorkWithADeviceOffset)
{
    // Pixel (0, 0) is the device point (100, 50).
    TTarget t(30, 30, TPortKind::kSoft, {100, 50});
    TQRPoint origin;
    t->GetOrigin(origin);
    EXPECT_EQ(origin, (TQRPoint{100, 50}));
    t->SetOrigin({100, 50});
    TQRRect bounds;
    // Clip bounds come in device coordinates: the 30 x 30 map starts at (100, 50) and so ends at
    // (130, 80).
    t->GetClipBounds(bounds);
    EXPECT_EQ(bounds, (TQRRect{100, 50, 130, 80}));
    const TQRRegion region = RegionOf({{110, 60, 120, 70}});
    t->SetClipRegion(&region);
    t->GetClipBounds(bounds);
    EXPECT_EQ(bounds, (TQRRect{110, 60, 120, 70}));
    // Same clip, but in local coordinates: the region's left edge 110 minus the origin's 100 gives
    // 10.
    t->GetBounds(bounds);
    EXPECT_EQ(bounds, (TQRRect{10, 10, 20, 20}));
    t->PaintRect({0, 0, 1000, 1000});
    t->SetPenColor(kQRBlack);
    t->DrawLine(100, 65, 200, 65);
    // Map pixels again: the region's corner (110, 60) less the device offset (100, 50) is (10,
    // 10), and the region is 10 x 10, hence 100 pixels.
    EXPECT_TRUE(t.ChangesInside({10, 10, 20, 20}));
    EXPECT_EQ(t.CountChanged(), 100);
    // Local coordinates move with the origin; the clip rect is device coordinates.
    TTarget u(30, 30, TPortKind::kSoft, {100, 50});
    u->SetOrigin({90, 40});
    u->ClipRect({105, 55, 125, 75});
    // Adding the origin (90, 40) gives the device rect (110, 60) to (130, 80). The clip rect cuts
    // it to (110, 60) to (125, 75), which is 15 x 15 = 225 pixels starting at map pixel (10, 10).
    u->FillRect({20, 20, 40, 40}, kQRBlack);
    EXPECT_TRUE(u.ChangesInside({10, 10, 25, 25}));
    EXPECT_EQ(u.CountChanged(), 225);
}

// Focus as the parts do: a drawing region, then the clip rect.
void Focus(TTarget& t, const TQRRegion& region, const TQRRect& rect)
{
    // The reset has to come first, since the rect can only narrow what is there and an older,
    // smaller clip would otherwise remain in effect.
    t->ResetClip();
    t->SetClipRegion(&region);
    t->ClipRect(rect);
}

// A list narrows the clip to each row's cell and puts it back: the region it puts back is the
// saved one however the port's own region was narrowed or emptied meanwhile.
TEST(SoftPortTest, PuttingTheClipBackOverANarrowedRegion)
{
    const TQRRegion region = RegionOf({{2, 2, 6, 6}, {10, 2, 14, 6}});
    TTarget t(16, 8);
    // The rect cuts the second piece, columns 10 to 13, at 12. That is why the final picture shows
    // only two columns there.
    Focus(t, region, {0, 0, 12, 8});
    TQRSavedClip saved;
    t->SaveClip(saved);
    // The first cell lies inside a piece, the second in the gap between the pieces and so empties
    // the clip, and the last covers the whole map. One saved clip serves all three restores, so
    // restoring must not use it up.
    for (const TQRRect& cell : {TQRRect{3, 3, 4, 4}, TQRRect{7, 0, 9, 8}, TQRRect{0, 0, 16, 8}}) {
        t->ClipRect(cell);
        t->RestoreClip(saved);
    }
    t->FillRect({0, 0, 16, 8}, kQRBlue);
    EXPECT_EQ(t.Picture(), Rows({"................", "................", "..####....##....", "..####....##....",
                                 "..####....##....", "..####....##....", "................", "................"}));
}

// Ports hand the clip regions they drop to the next ones set, and set a region over the one
// they hold: each port still clips to its own copy of the region it was given last.
TEST(SoftPortTest, ClipRegionsSetAndDroppedStayEachPortsOwn)
{
    TTarget a(8, 4);
    TTarget b(8, 4);
    TQRRegion given = RegionOf({{0, 0, 2, 4}, {6, 0, 8, 4}});
    a->SetClipRegion(&given);
    // Drops the region that a was holding, just before b takes one. If b then shared storage with
    // a, the later changes to a would show in b.
    a->ResetClip();
    b->SetClipRegion(&given);
    // Changes the caller's region after b was given it. b must keep clipping to columns 0 to 1 and
    // 6 to 7.
    given.SetRect({3, 0, 5, 4});
    a->SetClipRegion(&given);
    // Sets the same region again over the one already held, which must neither lose it nor narrow
    // it.
    a->SetClipRegion(&given);
    b->ClipRect({0, 1, 8, 3});
    // Empties the caller's region before anything is drawn, so a port that kept a pointer to it
    // would draw nothing.
    given.SetEmpty();
    a->FillRect({0, 0, 8, 4}, kQRBlue);
    b->FillRect({0, 0, 8, 4}, kQRBlue);
    EXPECT_EQ(a.Picture(), Rows({"...##...", "...##...", "...##...", "...##..."}));
    EXPECT_EQ(b.Picture(), Rows({"........", "##....##", "##....##", "........"}));
    // The rect narrowed the region alone: without it the port draws everywhere.
    b->SetClipRegion(nullptr);
    b->FillRect({0, 0, 8, 4}, kQRBlue);
    EXPECT_EQ(b.Picture(), Rows({"########", "########", "########", "########"}));

    // Savers nested over both ports, their saved regions dropped as their scopes end while
    // the other port takes regions meanwhile: each port gets its own clip back.
    TTarget c(8, 4);
    TTarget d(8, 4);
    const TQRRegion left = RegionOf({{0, 0, 3, 4}});
    const TQRRegion right = RegionOf({{5, 0, 8, 4}});
    c->SetClipRegion(&left);
    {
        TQRPortState outer(c.Port());
        c->SetClipRegion(&right);
        {
            TQRClipState inner(c.Port());
            // The inner saver holds c's right region at this point. Port d takes a region while c
            // has none, and the end of this scope must still give the right region back to c.
            c->ResetClip();
            d->SetClipRegion(&right);
        }
        d->ResetClip();
        d->SetClipRegion(&left);
        c->FillRect({0, 0, 8, 4}, kQRBlue);
    }
    EXPECT_EQ(c.Picture(), Rows({".....###", ".....###", ".....###", ".....###"}));
    // The outer saver has ended, so c clips to the left region again: red reaches columns 0 to 2,
    // column 4 stays white and column 6 keeps the blue from inside the scope.
    c->FillRect({0, 0, 8, 4}, kQRRed);
    d->FillRect({0, 0, 8, 4}, kQRBlue);
    EXPECT_EQ(c.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(c.At(4, 0), 0xFFFFFFFFu);
    EXPECT_EQ(c.At(6, 0), 0xFF0000FFu);
    EXPECT_EQ(d.Picture(), Rows({"###.....", "###.....", "###.....", "###....."}));
}

TEST(SoftPortTest, ScopedSaversKeepTheWholeClip)
{
    const TQRRegion region = RegionOf({{2, 2, 6, 6}, {10, 2, 14, 6}});
    TTarget t(16, 8);
    Focus(t, region, {0, 0, 12, 8});
    TQROffscreen* picture = QRNewOffscreen(16, 8, 32, 0, 0, false, true);
    {
        TQRClipState saved(t.Port());
        // The reset and the wider rect are undone when the saver leaves its scope. If they were
        // not, the picture below would be filled over its full 16 x 8 pixels.
        t->ResetClip();
        t->ClipRect({0, 0, 16, 8});
    }
    {
        // As a colour icon draws itself: the area copied out, then drawn back through the
        // device context, which carries the clip.
        TQRPortState saved(t.Port());
        t->CopyToOffscreen(*picture, {0, 0, 16, 8}, {0, 0, 16, 8});
        picture->SetDrawMode(kQRDrawModeVideo);
        for (int32 y = 0; y < 8; ++y)
            for (int32 x = 0; x < 16; ++x)
                picture->GetPixelMap()->Row32(y)[x] = 0xFF000000;
        // Each source pixel is now black, so only the port's clip can keep the rest of the map
        // white. The zero rect adds no limit here, while DrawPixelMap draws nothing when given
        // one.
        t->DrawOffscreen(*picture, {0, 0, 16, 8}, {0, 0, 16, 8}, kQRZeroRect, nullptr, false, false);
    }
    const std::string clipped = Rows({"................", "................", "..####....##....", "..####....##....",
                                      "..####....##....", "..####....##....", "................", "................"});
    EXPECT_EQ(t.Picture(), clipped);
    EXPECT_EQ(t.At(3, 3), 0xFF000000u);
    // A different colour over the same picture shows that the clip still holds after the draw, and
    // not just that the old pixels are there.
    t->FillRect({0, 0, 16, 8}, kQRBlue);
    EXPECT_EQ(t.Picture(), clipped);
    EXPECT_EQ(t.At(3, 3), 0xFF0000FFu);
    // The offscreen draw restored the clip too.
    TQRRect bounds;
    t->GetClipBounds(bounds);
    // This is the box around both pieces including the gap: from column 2 to 12, where the focus
    // rect cut the second piece.
    EXPECT_EQ(bounds, (TQRRect{2, 2, 12, 6}));
    // The port state restores colours, origin and clip.
    t->SetFillColor(kQRRed);
    // Fill colour and origin are set away from their starting values before saving, so a saver
    // that merely put back defaults would fail below.
    t->SetOrigin({3, 3});
    {
        TQRPortState saved(t.Port());
        t->SetFillColor(kQRGreen);
        t->SetBackColor(kQRGreen);
        t->SetPenColor(kQRGreen);
        t->SetOrigin({0, 0});
        t->ResetClip();
    }
    TQRRGB48 color;
    t->GetFillColor(color);
    EXPECT_EQ(color, kQRRed);
    t->GetBackColor(color);
    EXPECT_EQ(color, kQRGrey);
    t->GetPenColor(color);
    EXPECT_EQ(color, kQRBlack);
    TQRPoint origin;
    t->GetOrigin(origin);
    EXPECT_EQ(origin, (TQRPoint{3, 3}));
    // The bounds match those read before the origin moved to (3, 3), because the clip is held in
    // device coordinates.
    t->GetClipBounds(bounds);
    EXPECT_EQ(bounds, (TQRRect{2, 2, 12, 6}));
    picture->Release();
}

TEST(SoftPortTest, DeviceContextsCarryThePortsClip)
{
    const TQRRegion region = RegionOf({{12, 12, 16, 16}});
    TTarget t(10, 10, TPortKind::kSoft, {10, 10});
    t->ClipRect({10, 10, 15, 15});
    t->SetClipRegion(&region);
    QRShim::HDC dc = t->GetDeviceContext();
    ASSERT_NE(dc, nullptr);
    const TQRRect all = {0, 0, 100, 100};
    // The brush fill asks for far more than the map. Clip rect and region meet in (12, 12) to (15,
    // 15), which is map pixels 2 to 4 both ways, so 9 pixels change.
    QRShim::FillRect(dc, &all, static_cast<QRShim::HBRUSH>(QRShim::GetStockObject(QRShim::BLACK_BRUSH)));
    EXPECT_TRUE(t.ChangesInside({2, 2, 5, 5}));
    EXPECT_EQ(t.CountChanged(), 9);
}

TEST(SoftPortTest, PixelMapsDrawOncePerRegionPiece)
{
    TQROffscreen* source = QRNewOffscreen(20, 10, 32, 0, 0, true, true);
    for (int32 y = 0; y < 10; ++y)
        for (int32 x = 0; x < 20; ++x)
            source->GetPixelMap()->Row32(y)[x] = 0xFF000000;
    const TQRRegion region = RegionOf({{0, 0, 4, 4}, {6, 6, 10, 10}});
    TQRBlitter blitter;
    blitter.transparency = 0.5f;
    TTarget t(20, 10);
    t->SetClipRegion(&region);
    TQRRect everywhere;
    // An inverted rect as the clip argument means no limit, unlike the zero rect used further
    // down.
    everywhere.SetInverted();
    t->DrawPixelMap(*source->GetPixelMap(), {0, 0, 20, 10}, {0, 0, 20, 10}, everywhere, &blitter, false, false);
    // Two pieces of 4 x 4 pixels. At half transparency a piece drawn twice would come out near 64
    // rather than 128, which the next check would notice.
    EXPECT_EQ(t.CountChanged(), 32);
    EXPECT_NEAR(Red(t.At(1, 1)), 128, 1);
    EXPECT_EQ(t.At(1, 1), t.At(8, 8));
    // A zero clip draws nothing here.
    TTarget z(20, 10);
    z->DrawPixelMap(*source->GetPixelMap(), {0, 0, 20, 10}, {0, 0, 20, 10}, kQRZeroRect, &blitter, false, false);
    z->DrawPixelMap(*source->GetPixelMap(), {0, 0, 20, 10}, {0, 0, 20, 10}, kQRZeroRect, nullptr, false, false);
    EXPECT_EQ(z.CountChanged(), 0);
    // The clip argument and the clip rect limit the pieces as well.
    TTarget c(20, 10);
    c->SetClipRegion(&region);
    c->ClipRect({0, 0, 20, 10});
    // The clip argument starts at column 2 and cuts the first piece to 2 x 4 = 8 pixels. The
    // second piece lies wholly inside and keeps its 16.
    c->DrawPixelMap(*source->GetPixelMap(), {0, 0, 20, 10}, {0, 0, 20, 10}, {2, 0, 20, 10}, &blitter, false, false);
    EXPECT_EQ(c.CountChanged(), 8 + 16);
    source->Release();
}

TEST(SoftPortTest, BlitterDrawsKeepToTheClipRectAndTheRegion)
{
    TQROffscreen* source = QRNewOffscreen(10, 10, 32, 0, 0, true, true);
    for (int32 y = 0; y < 10; ++y)
        for (int32 x = 0; x < 10; ++x)
            source->GetPixelMap()->Row32(y)[x] = 0xFF000000;
    // A fully covering mask: inverted coverage 0, one run of 100 bytes.
    uint8 packed[2] = {uint8(257 - 100), 0};
    // The count byte is 257 - 100 = 157, and the zero after it is repeated 100 times, enough for
    // all 10 x 10 mask pixels. The last member is the packed size in bytes, not the unpacked one.
    const TQRPackedMask mask = {10, 10, packed, 2};
    const TQRRegion region = RegionOf({{0, 0, 3, 10}, {6, 0, 10, 10}});
    // Round 0 copies a black offscreen and round 1 paints black through the full mask. Both must
    // give the same picture: columns 0 to 2 and 6 to 9 of the region, in rows 2 to 7 of the clip
    // rect.
    for (int32 operation = 0; operation < 2; ++operation) {
        TTarget t(10, 10);
        t->SetClipRegion(&region);
        t->ClipRect({0, 2, 10, 8});
        TQRBlitter blitter;
        if (operation == 0)
            t->DrawOffscreen(*source, {0, 0, 10, 10}, {0, 0, 10, 10}, kQRZeroRect, &blitter, false, false);
        else
            t->DrawPackedMask(mask, {0, 0, 10, 10}, {0, 0, 10, 10}, kQRBlack, blitter, kQRZeroRect);
        EXPECT_EQ(t.Picture(), Rows({"..........", "..........", "###...####", "###...####", "###...####",
                                     "###...####", "###...####", "###...####", "..........", ".........."}))
            << operation;
    }
    source->Release();
}

TEST(SoftPortTest, ApplyBlitterHandsEveryVisiblePieceToTheOperation)
{
    // Adds the test's own fields to the record that ApplyBlitter passes along. The step casts back
    // to this type, so Run may only be used together with a TRecord.
    struct TRecord : TQRBlitterRecord {
        std::vector<TQRRect> pieces;
        TQRPixelMap* seenMap = nullptr;
        TQRRect seenDestination = kQRZeroRect;
    };
    struct TStep {
        static void Run(TQRBlitter& blitter, TQRBlitterRecord& record)
        {
            auto& r = static_cast<TRecord&>(record);
            // The piece arrives as a pointer, so the rect itself is copied out and the list does
            // not depend on what the pointer refers to after the call.
            r.pieces.push_back(*r.piece);
            r.seenMap = r.map;
            r.seenDestination = *r.destination;
            // The blitter's clip has to be set to the current piece before each call, since the
            // drawing step keeps within it.
            EXPECT_EQ(blitter.clip, *r.piece);
        }
    };
    TTarget t(20, 20);
    const TQRRegion region = RegionOf({{0, 0, 5, 5}, {10, 10, 20, 20}});
    t->SetClipRegion(&region);
    t->SetOrigin({1, 1});
    TQRBlitter blitter;
    TRecord record;
    t->ApplyBlitter(blitter, {0, 0, 15, 15}, {2, 2, 12, 12}, TStep::Run, record);
    EXPECT_EQ(record.seenMap, t.offscreen->GetPixelMap());
    // The origin (1, 1) is already added, and the rect is whole, not cut to the piece. The pieces
    // are this rect intersected with the region: 3 to 5 from the first part and 10 to 13 from the
    // second.
    EXPECT_EQ(record.seenDestination, (TQRRect{3, 3, 13, 13}));
    ASSERT_EQ(record.pieces.size(), 2u);
    EXPECT_EQ(record.pieces[0], (TQRRect{3, 3, 5, 5}));
    EXPECT_EQ(record.pieces[1], (TQRRect{10, 10, 13, 13}));
    // The gradient spans fit as operations.
    TQRGradientRecord gradient;
    gradient.startColor = 0x000000;
    gradient.endColor = 0xFFFFFF;
    t->ResetClip();
    t->ApplyBlitter(blitter, {0, 0, 10, 10}, {0, 0, 10, 10},
                    QRBlitterStep<TQRGradientRecord, &TQRBlitter::HorizontalGradientSpan>, gradient);
    // The blend runs from black at the left to white at the right. With the origin still at (1, 1)
    // the rect starts at map column 1, so column 1 must be darker than column 9.
    EXPECT_LT(Red(t.At(1, 5)), Red(t.At(9, 5)));
}

TEST(SoftPortTest, CopiesReadTheSourceAtItsOrigin)
{
    TTarget from(10, 10), to(10, 10);
    for (int32 y = 0; y < 10; ++y)
        for (int32 x = 0; x < 10; ++x)
            from.Put(x, y, 0xFF000000 | uint32(y * 10 + x));
    from->SetOrigin({5, 5});
    to->SetOrigin({2, 0});
    // The source rect starts at pixel (5, 5), whose value is 5 * 10 + 5 = 55. The destination (1,
    // 1) plus the origin (2, 0) is pixel (3, 1).
    EXPECT_TRUE(from->CopyBits(to.Port(), {0, 0, 2, 2}, {1, 1, 3, 3}, nullptr, false, false));
    // Source pixels (5, 5) on, written at (1, 1) + the destination's origin.
    EXPECT_EQ(to.At(3, 1), 0xFF000000u | 55);
    EXPECT_EQ(to.At(4, 2), 0xFF000000u | 66);
    EXPECT_EQ(to.CountChanged(), 4);
    TQROffscreen* target = QRNewOffscreen(4, 4, 32, 0, 0, true, true);
    // An offscreen has no origin, so the destination rect names its pixels directly: 55 lands at
    // (2, 2) and 66 at (3, 3).
    from->CopyToOffscreen(*target, {0, 0, 2, 2}, {2, 2, 4, 4});
    EXPECT_EQ(target->GetPixelMap()->Row32(2)[2], 0xFF000000u | 55);
    EXPECT_EQ(target->GetPixelMap()->Row32(3)[3], 0xFF000000u | 66);
    target->Release();
    // With alpha the copy blends through the destination's offscreen.
    TTarget blend(10, 10);
    from->SetOrigin({0, 0});
    // One pixel with alpha 0 and one with alpha 255: the first must leave the white below
    // untouched and the second replace it.
    from.Put(0, 0, 0x00000000);
    from.Put(1, 0, 0xFF000000);
    TQRBlitter blitter;
    from->CopyBits(blend.Port(), {0, 0, 2, 1}, {0, 0, 2, 1}, &blitter, false, true);
    EXPECT_EQ(blend.At(0, 0), kWhitePixel);
    EXPECT_EQ(blend.At(1, 0), 0xFF000000u);
}

TEST(SoftPortTest, ArcsRunCounterClockwiseFromTheirStart)
{
    TTarget t(24, 24);
    t->SetFillColor(kQRBlack);
    // The dial's half disc: from the top over -180 degrees, the left half.
    t->PaintArc({2, 2, 22, 22}, -90, -180);
    // Angles are in degrees, with the top at -90. Half of the sweep gives -90 - 90 = -180, the
    // left side, so the left is filled and the right stays white.
    EXPECT_LT(Red(t.At(6, 12)), 10);
    EXPECT_EQ(t.At(18, 12), kWhitePixel);
    TTarget full(24, 24);
    full->SetPenColor(kQRBlack);
    // A sweep of 0 draws the full ring, not an empty arc. It passes through column 22 and row 22,
    // the rect's right and bottom edges.
    full->FrameArc({2, 2, 22, 22}, 0, 0);
    for (const TQRPoint p : {TQRPoint{12, 2}, TQRPoint{2, 12}, TQRPoint{22, 12}, TQRPoint{12, 22}})
        EXPECT_LT(Red(full.At(p.x, p.y)), 200) << p.x << "," << p.y;
    EXPECT_EQ(full.At(12, 12), kWhitePixel);
    // FillArc stays reserved.
    TTarget none(8, 8);
    none->FillArc({0, 0, 8, 8}, kQRBlack, 0, 90);
    EXPECT_EQ(none.CountChanged(), 0);
}

TEST(SoftPortTest, AlphaOnlyPensAccumulateAlpha)
{
    TTarget t(4, 1, TPortKind::kSoft, {0, 0}, 0x40123456);
    t->SetPen(kQRPenModeCopy, kQRPenAlphaOnly, 1, kQRBlack);
    t->FillRect({0, 0, 2, 1}, kQRWhite);
    t->SetTransparency(0.5f);
    t->FillRect({1, 0, 3, 1}, kQRWhite);
    // The colour bytes stay 0x123456 although the fill is white: this pen only adds to the alpha,
    // and 0x40 plus full cover stops at 0xFF.
    EXPECT_EQ(t.At(0, 0), 0xFF123456u);
    EXPECT_EQ(t.At(1, 0), 0xFF123456u);
    // Half transparency adds about half of 255: 64 + 127 = 191, which is 0xBF. Blending towards
    // 255 would have given about 160 instead.
    EXPECT_EQ(t.At(2, 0), 0xBF123456u);
    EXPECT_EQ(t.At(3, 0), 0x40123456u);
}

TEST(SoftPortTest, PolygonsFillAndFrame)
{
    TQRPolygon triangle(8);
    triangle.MoveTo(2, 2);
    triangle.LineTo(17, 2);
    triangle.LineTo(2, 17);
    TTarget t(20, 20);
    // The polygon has just two drawn sides. Filling closes it from (2, 17) back to (2, 2), whereas
    // framing does so only for wider pens.
    t->FillPoly(triangle, kQRBlack);
    EXPECT_LT(Red(t.At(4, 4)), 5);
    EXPECT_EQ(t.At(16, 16), kWhitePixel);
    // A one-pixel frame is open: no closing side.
    TTarget f(20, 20);
    f->FramePoly(triangle);
    EXPECT_NE(f.At(10, 2), kWhitePixel);
    EXPECT_EQ(f.At(2, 10), kWhitePixel);
    // Wider frames close.
    TTarget w(20, 20);
    w->SetPen(kQRPenModeCopy, kQRPenSolid, 2, kQRBlack);
    w->FramePoly(triangle);
    EXPECT_NE(w.At(2, 10), kWhitePixel);
}

TEST(SoftPortTest, HugeShapesAreClampedOrLeftOut)
{
    TTarget t(20, 20);
    t->SetPen(kQRPenModeCopy, kQRPenSolid, 3, kQRBlack);
    // Left and right lie far outside while top and bottom are visible. Clamping may shift the far
    // sides but must leave the two visible ones in rows 5 and 15 across the map.
    t->FrameRect({-100000, 5, 100000, 15});
    for (int32 x = 0; x < 20; ++x) {
        EXPECT_NE(t.At(x, 5), kWhitePixel) << x;
        EXPECT_NE(t.At(x, 15), kWhitePixel) << x;
    }
    EXPECT_EQ(t.At(10, 10), kWhitePixel);
    TTarget o(20, 20);
    o->FillOval({-100000, -100000, 100000, 100000}, kQRBlack);
    o->FrameOval({-100000, -100000, 100000, 100000});
    o->PaintRoundRect({-70000, -70000, 70000, 70000}, 20);
    // Ovals and round rects of this size are left out completely, although the whole map lies
    // inside them.
    EXPECT_EQ(o.CountChanged(), 0);
    // Rects themselves fill whatever their size.
    o->FillRect({-0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}, kQRBlack);
    // The rect is 4294967294 wide, more than an int32 holds, so its size cannot be computed by
    // plain subtraction. All 20 * 20 pixels must still be filled.
    EXPECT_EQ(o.CountChanged(), 400);
}

TEST(SoftPortTest, PenWidthsAreClampedToWhatStrokesHold)
{
    const std::pair<int32, int32> cases[] = {
        {3, 3}, {-5, 0}, {std::numeric_limits<int32>::min(), 0}, {1 << 30, 0x7FFF},
        {std::numeric_limits<int32>::max(), 0x7FFF},
    };
    for (const auto& [width, kept] : cases) {
        TTarget t(20, 20);
        t->SetPen(kQRPenModeCopy, kQRPenSolid, width, kQRBlack);
        int32 mode, kind, stored;
        TQRRGB48 color;
        // Reads back what the port stored: negative widths become 0 and anything above 0x7FFF
        // becomes 0x7FFF, also at both ends of the int32 range.
        t->GetPen(mode, kind, stored, color);
        EXPECT_EQ(stored, kept) << width;
        // The four shapes are drawn with each stored width, zero included, so every clamped value
        // also goes through the drawing code.
        t->FrameRect({4, 4, 16, 16});
        t->FrameRoundRect({4, 4, 16, 16}, 3);
        t->FrameOval({4, 4, 16, 16});
        t->DrawLine(2, 3, 17, 11);
        // The widest pen covers the whole map.
        if (kept == 0x7FFF) {
            EXPECT_EQ(t.CountChanged(), 400) << width;
        }
    }
}

// A 36 x 30 frame target of the frame tests: the background, the origin at (98, 47), the
// region and a clip rect through it when given, the pen and the transparency.
void SetUpFrameTarget(TTarget& t, const std::vector<uint32>& background, const TQRRegion* region, int32 mode,
                      int32 kind, int32 width, float transparency)
{
    for (int32 i = 0; i < 36 * 30; ++i)
        t.Put(i % 36, i / 36, background[size_t(i)]);
    // Origin and device offset differ on purpose: local (2, 3) is map pixel (0, 0). Mixing up the
    // two would move a shape by two columns and three rows.
    t->SetOrigin({98, 47});
    if (region) {
        t->SetClipRegion(region);
        // In map pixels the rect runs from (1, 1) to (33, 28), so it cuts the region's outer
        // pieces a little inside the map's edges.
        t->ClipRect({101, 51, 133, 78});
    }
    t->SetPen(mode, kind, width, {0x2000, 0x9000, 0xC000});
    t->SetTransparency(transparency);
}

// One-pixel frames and outlines take every side in one walk of the clip pieces: the pixels of
// drawing the sides one by one, and the pen left where the last side ends.
TEST(SoftPortTest, OnePixelFramesAndOutlinesDrawAsTheirSidesOneByOne)
{
    struct TPen {
        int32 mode, kind;
    };
    const TPen pens[] = {{kQRPenModeCopy, kQRPenSolid}, {kQRPenModeCopy, kQRPenDotted}, {kQRPenModeInvert, kQRPenSolid}};
    // Roomy, a row's frame, one pixel wide, one high, a single pixel, empty, inside out, past
    // the map, and at the ends of the coordinates.
    const TQRRect rects[] = {{4, 4, 24, 18}, {2, 9, 30, 15}, {9, 3, 10, 20}, {3, 12, 31, 13}, {7, 7, 8, 8},
                             {7, 7, 7, 7},   {20, 15, 6, 5}, {-400, 6, 900, 20}, {-2147483647 - 1, 2, 2147483647, 25}};
    const TQRRegion region = RegionOf({{100, 50, 107, 57}, {110, 50, 140, 59}, {103, 61, 125, 90}});
    std::mt19937 random(5);
    std::vector<uint32> background(36 * 30);
    for (uint32& p : background)
        p = random();
    for (const TPen& pen : pens)
        for (const float transparency : {0.0f, 0.35f, 1.0f})
            for (const TQRRect& rect : rects)
                for (const bool clipped : {false, true}) {
                    // Two pairs of equal targets: FrameRect against four LineTo calls, and
                    // FramePoly against four DrawLine calls. All start from the same background,
                    // clip and pen.
                    TTarget frame(36, 30, TPortKind::kSoft, {100, 50}), sides(36, 30, TPortKind::kSoft, {100, 50});
                    TTarget outline(36, 30, TPortKind::kSoft, {100, 50}), edges(36, 30, TPortKind::kSoft, {100, 50});
                    for (TTarget* t : {&frame, &sides, &outline, &edges})
                        SetUpFrameTarget(*t, background, clipped ? &region : nullptr, pen.mode, pen.kind, 1, transparency);
                    // The last pixel of a side lies one before the rect's edge: {4, 4, 24, 18} has
                    // its corners at 4 and 23 across and at 4 and 17 down. For the single pixel at
                    // (7, 7) all five points coincide.
                    const int32 right = QRWrapSub(rect.right, 1), bottom = QRWrapSub(rect.bottom, 1);
                    const TQRPoint corners[] = {{rect.left, rect.top}, {right, rect.top}, {right, bottom},
                                                {rect.left, bottom}, {rect.left, rect.top}};
                    frame->FrameRect(rect);
                    sides->MoveTo(corners[0].x, corners[0].y);
                    TQRPolygon polygon(8);
                    polygon.MoveTo(corners[0].x, corners[0].y);
                    for (int32 i = 1; i < 5; ++i) {
                        sides->LineTo(corners[i].x, corners[i].y);
                        polygon.LineTo(corners[i].x, corners[i].y);
                        edges->DrawLine(corners[i - 1].x, corners[i - 1].y, corners[i].x, corners[i].y);
                    }
                    outline->FramePoly(polygon);
                    // Draws on from the current pen position. If FrameRect left the pen anywhere
                    // but where the last side ends, these lines would differ and the comparison of
                    // the first pair would fail.
                    for (TTarget* t : {&frame, &sides})
                        (*t)->Line(5, 3);
                    const std::string what = "mode " + std::to_string(pen.mode) + " kind " + std::to_string(pen.kind) +
                                             " transparency " + std::to_string(transparency) + " rect " +
                                             std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                                             std::to_string(rect.right) + "," + std::to_string(rect.bottom) +
                                             (clipped ? " clipped" : "");
                    ASSERT_EQ(frame.Pixels(), sides.Pixels()) << what;
                    ASSERT_EQ(outline.Pixels(), edges.Pixels()) << what;
                }
}

TEST(SoftPortTest, WideFramesDrawAsTheirClosedOutlines)
{
    // A polygon frame strokes the same closed contour through the general stroker: a frame must
    // match it pixel for pixel whatever the pen, the transparency, the origin and the clip.
    struct TPen {
        int32 mode, kind;
    };
    const TPen pens[] = {{kQRPenModeCopy, kQRPenSolid},
                         {kQRPenModeInvert, kQRPenDotted},
                         {kQRPenModeCopy, kQRPenDashed},
                         {kQRPenModeCopy, kQRPenAlphaOnly}};
    // A frame with room inside, one of 3 x 3 pixels, one narrower than most pens and one
    // reaching far past the map's sides.
    const TQRRect rects[] = {{4, 4, 24, 18}, {9, 7, 12, 10}, {5, 5, 7, 16}, {-400, 6, 900, 20}};
    // Device coordinates: the map's pixel (0, 0) is (100, 50). The pieces cut through bands,
    // corners and the hole.
    const TQRRegion region = RegionOf({{100, 50, 107, 57}, {110, 50, 140, 59}, {103, 61, 125, 90}});
    std::mt19937 random(3);
    std::vector<uint32> background(36 * 30);
    for (uint32& p : background)
        p = random();
    int32 drawn = 0;
    for (const int32 width : {2, 3, 4, 5})
        for (const TPen& pen : pens)
            for (const float transparency : {0.0f, 0.35f})
                for (const TQRRect& rect : rects)
                    for (const bool clipped : {false, true}) {
                        TTarget frame(36, 30, TPortKind::kSoft, {100, 50}), outline(36, 30, TPortKind::kSoft, {100, 50});
                        for (TTarget* t : {&frame, &outline})
                            SetUpFrameTarget(*t, background, clipped ? &region : nullptr, pen.mode, pen.kind, width,
                                             transparency);
                        frame->FrameRect(rect);
                        TQRPolygon polygon(8);
                        // Unlike the one-pixel case, the contour runs through the rect's own right
                        // and bottom values, because a wide pen is centred on it and reaches to
                        // both sides.
                        polygon.MoveTo(rect.left, rect.top);
                        polygon.LineTo(rect.right, rect.top);
                        polygon.LineTo(rect.right, rect.bottom);
                        polygon.LineTo(rect.left, rect.bottom);
                        polygon.LineTo(rect.left, rect.top);
                        outline->FramePoly(polygon);
                        ASSERT_EQ(frame.Pixels(), outline.Pixels())
                            << "pen " << width << " mode " << pen.mode << " kind " << pen.kind << " transparency "
                            << transparency << " rect " << rect.left << ", " << rect.top << (clipped ? " clipped" : "");
                        // Counts the cases that changed at least one pixel, since two targets left
                        // blank would also compare equal.
                        drawn += frame.Pixels() != background ? 1 : 0;
                    }
    // Four widths, four pens, two transparencies, four rects, and with or without clip: 256 cases,
    // and each one must have drawn something.
    EXPECT_EQ(drawn, 4 * 4 * 2 * 4 * 2);
}

TEST(SoftPortTest, FramesOfTheEditorsPens)
{
    // The part editor's drop target (3 pixels, solid) and a drag item's frame (2 pixels): the
    // odd pen's sides are whole pixels, the even pen's sides straddle pixel edges; corners are
    // bevelled.
    TTarget t(60, 24);
    t->SetPen(kQRPenModeCopy, kQRPenSolid, 3, {0, 0x8888, 0xAAAA});
    t->FrameRect({4, 4, 24, 18});
    t->SetPen(kQRPenModeInvert, kQRPenDotted, 2, kQRBlack);
    t->FrameRect({34, 4, 54, 18});
    // The folder is made relative to the working directory, and one that exists already is no
    // error. The saved picture is for looking at; the checks below read the map itself.
    std::filesystem::create_directories("soft-port");
    EXPECT_EQ(QRSavePNG(TQRHeapString("soft-port/editor-frames.png"), t.Map(), false), kQRNoError);
    const uint32 target = 0xFF0088AA;
    // The 3-pixel frame covers columns 3 to 5 whole; the corner pixel keeps only an eighth.
    EXPECT_EQ(t.At(2, 10), kWhitePixel);
    EXPECT_EQ(t.At(3, 10), target);
    EXPECT_EQ(t.At(5, 10), target);
    EXPECT_EQ(t.At(6, 10), kWhitePixel);
    EXPECT_EQ(t.At(14, 3), target);
    // An eighth of cover with a red of 0 leaves 255 * 7 / 8, about 223. A square corner would be
    // covered fully and give 0.
    EXPECT_GT(Red(t.At(3, 3)), 200);
    // The 2-pixel frame: half, whole, half.
    EXPECT_NEAR(Red(t.At(33, 10)), 128, 1);
    // The pen is centred on 34.5 and reaches from 33.5 to 35.5, so it covers half of column 33,
    // all of 34 and half of 35.
    EXPECT_EQ(t.At(34, 10), 0xFF000000u);
    EXPECT_NEAR(Red(t.At(35, 10)), 128, 1);
    EXPECT_EQ(t.At(36, 10), kWhitePixel);
    EXPECT_EQ(t.At(33, 3), kWhitePixel);
    // The pen covers the lower half of this pixel and the bevel takes an eighth of it away. That
    // leaves 3/8 covered, and 255 * 5 / 8 is about 159.
    EXPECT_NEAR(Red(t.At(34, 3)), 160, 1);
}

TEST(SoftPortTest, InvertRectInvertsColourAndAlpha)
{
    TTarget t(4, 2, TPortKind::kSoft, {0, 0}, 0x80102030);
    t->InvertRect({1, 0, 3, 1});
    // All 32 bits are flipped: 0x80 becomes 0x7F, 0x10 becomes 0xEF, and so on.
    EXPECT_EQ(t.At(1, 0), 0x7FEFDFCFu);
    EXPECT_EQ(t.At(0, 0), 0x80102030u);
    // HiliteRect inverts in the same way, so over an already inverted pixel it brings the first
    // value back.
    t->HiliteRect({1, 0, 2, 1});
    EXPECT_EQ(t.At(1, 0), 0x80102030u);
}

TEST(SoftPortTest, PortsKeepTheirOffscreenAlive)
{
    // Taken before anything is created, so the last check can tell whether the offscreen or its
    // drawing context outlived the port.
    const int32 live = QRShim::CountLiveObjects();
    TQRPortPtr port;
    {
        TQROffscreen* offscreen = QRNewOffscreen(8, 8, 32, 0, 0, true, true);
        QRNewSoftPort(*offscreen, port);
        // Gives up the creator's reference. From here only the port's own keeps the offscreen, and
        // the drawing below depends on it.
        offscreen->Release();
    }
    port->FillRect({0, 0, 8, 8}, kQRRed);
    port->SetPen(kQRPenModeInvert, kQRPenSolid, 1, kQRBlack);
    // A sloped line with the inverting pen makes the port take the offscreen's device context,
    // which the use count of 1 then shows. Releasing the port must let go of that context too.
    port->DrawLine(0, 0, 7, 3);
    EXPECT_EQ(port->GetOffscreen()->GetDCUseCount(), 1);
    port.ReleaseAndClear();
    EXPECT_EQ(QRShim::CountLiveObjects(), live);
}

} // namespace
