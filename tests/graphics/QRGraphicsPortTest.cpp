/*
 * Drives the port that draws through a device context and checks the pixels, clip bounds and
 * object counts it leaves. Most tests make a TTarget, whose arrow operator reaches the port and
 * whose own methods read the surface back; those that need a bare context or a window handle build
 * the port over a memory context instead. Window services are global to the shim, so a test that
 * installs its own releases its port and then resets them. The huge rect test runs the soft port
 * through the same steps for comparison.
 */
#include "PortTestSupport.h"
#include "QRPolygon.h"
#include "ShimTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>

#include <unistd.h>

using namespace PortTest;

namespace {

// The caller owns the target. With an origin of {10, 20}, the port's point {10, 20} is the
// surface's pixel {0, 0}.
TTarget* Gdi(int32 w, int32 h, TQRPoint origin = {0, 0}) { return new TTarget(w, h, TPortKind::kGraphics, origin); }

void Scramble(const TTarget& t, uint32 seed)
{
    // One seed gives one sequence, so two targets scrambled alike start out equal. The OR in the
    // loop keeps the top byte of each pixel at 0xFF.
    std::mt19937 random(seed);
    for (int32 y = 0; y < t.Height(); ++y)
        for (int32 x = 0; x < t.Width(); ++x)
            t.Put(x, y, random() | 0xFF000000);
}

TEST(GraphicsPortTest, InvertingPensAndFocusFramesEraseWhenDrawnTwice)
{
    std::unique_ptr<TTarget> t(Gdi(16, 12));
    Scramble(*t, 1);
    const std::vector<uint32> before = t->Pixels();
    (*t)->SetPen(kQRPenModeInvert, kQRPenSolid, 1, kQRBlack);
    // Inverting a pixel twice restores it, so both passes must touch exactly the same pixels.
    // LineTo goes on from the current pen position, which is why the DrawLine before it is
    // repeated in each pass.
    for (int32 pass = 0; pass < 2; ++pass) {
        (*t)->DrawLine(1, 1, 14, 9);
        (*t)->LineTo(3, 10);
        (*t)->FrameRect({2, 2, 12, 8});
    }
    EXPECT_EQ(t->Pixels(), before);
    // A dotted one-pixel pen frames as a focus rectangle.
    (*t)->SetPen(kQRPenModeInvert, kQRPenDotted, 1, kQRBlack);
    (*t)->FrameRect({1, 1, 15, 11});
    const std::vector<uint32> once = t->Pixels();
    // The rect is 14 by 10, so its border has 2 * 14 + 2 * 10 - 4 = 44 pixels.
    int32 changed = 0;
    for (size_t i = 0; i < once.size(); ++i)
        changed += once[i] != before[i] ? 1 : 0;
    // Every other pixel of the 44 of the frame.
    EXPECT_EQ(changed, 22);
    (*t)->FrameRect({1, 1, 15, 11});
    EXPECT_EQ(t->Pixels(), before);
}

TEST(GraphicsPortTest, FramesAndPaintsAreExact)
{
    std::unique_ptr<TTarget> t(Gdi(8, 7));
    (*t)->SetFillColor(kQRRed);
    (*t)->PaintRect({1, 1, 5, 4});
    // Right and bottom edges are exclusive: {1, 1, 5, 4} covers columns 1 to 4 and rows 1 to 3.
    EXPECT_EQ(t->Picture(), Rows({"........", ".####...", ".####...", ".####...", "........", "........",
                                  "........"}));
    EXPECT_EQ(t->At(1, 1), 0xFFFF0000u);
    // A wide pen frames inside the rect, solid whatever its kind.
    std::unique_ptr<TTarget> w(Gdi(8, 7));
    (*w)->SetPen(kQRPenModeCopy, kQRPenDashed, 2, kQRBlack);
    (*w)->FrameRect({1, 1, 7, 7});
    // The border grows inwards only: two pixels off each side of a 6 by 6 rect leave a 2 by 2 hole
    // at columns and rows 3 and 4.
    EXPECT_EQ(w->Picture(), Rows({"........", ".######.", ".######.", ".##..##.", ".##..##.", ".######.",
                                  ".######."}));
    // A dashed one-pixel pen leaves gaps.
    std::unique_ptr<TTarget> d(Gdi(12, 1));
    (*d)->SetPen(kQRPenModeCopy, kQRPenDashed, 1, kQRBlack);
    (*d)->DrawLine(0, 0, 12, 0);
    // The bounds leave the exact dash pattern open: more than half of the 12 pixels are drawn, but
    // not all.
    EXPECT_GT(d->CountChanged(), 6);
    EXPECT_LT(d->CountChanged(), 12);
}

TEST(GraphicsPortTest, PortStateKeepsThePaintColour)
{
    std::unique_ptr<TTarget> t(Gdi(6, 2));
    (*t)->SetFillColor(kQRRed);
    {
        // Its destructor puts the fill colour back at the end of the block. The getter and the
        // painted pixel are both checked afterwards, since the recorded colour and the brush in
        // the context have to agree.
        TQRPortState saved(t->Port());
        (*t)->SetFillColor(kQRGreen);
        (*t)->SetBackColor(kQRBlue);
    }
    TQRRGB48 c;
    (*t)->GetFillColor(c);
    EXPECT_EQ(c, kQRRed);
    (*t)->PaintRect({0, 0, 2, 2});
    EXPECT_EQ(t->At(0, 0), 0xFFFF0000u);
    // Erasing uses the back colour, without touching the Paint brush.
    (*t)->SetBackColor(kQRBlue);
    (*t)->EraseRect({2, 0, 4, 2});
    (*t)->PaintRect({4, 0, 6, 2});
    EXPECT_EQ(t->At(2, 0), 0xFF0000FFu);
    EXPECT_EQ(t->At(4, 0), 0xFFFF0000u);
}

TEST(GraphicsPortTest, ScrollingMovesPixelsAndInvalidatesTheWindow)
{
    // The callback captures nothing, so it reports through statics.
    static TQRRegion invalidated;
    static int32 calls = 0;
    QRShim::TWindowServices services;
    services.invalidateRgn = [](QRShim::HWND, QRShim::HRGN region, QRShim::BOOL erase) {
        ++calls;
        EXPECT_FALSE(erase);
        // The region is copied during the call, so the check further down does not depend on the
        // handle outliving it.
        invalidated = *QRShim::RegionOf(region);
        return QRShim::TRUE;
    };
    QRShim::SetWindowServices(services);
    ShimTest::TMemoryDC dc(30, 10);
    // Each pixel holds its own column number, so its value after a scroll tells which column it
    // came from.
    for (int32 y = 0; y < 10; ++y)
        for (int32 x = 0; x < 30; ++x)
            dc.Put(x, y, uint32(x));
    // A made-up value that serves only as an identity for the port to pass on.
    auto* window = reinterpret_cast<QRShim::HWND>(uintptr_t(0x5000));
    TQRPortPtr port;
    QRNewWindowGraphicsPort(port, dc.dc, window);
    port->SetOrigin({5, 0});
    TQRRect strip1, strip2;
    port->ScrollRect({0, 0, 20, 10}, 10, 0, strip1, strip2);
    // Strips come back in the port's coordinates, the invalidated region in device ones, 5 further
    // right. The rect lies at device columns 5 to 24; moved by 10, column 15 shows the old column
    // 5 and column 24 the old 14, while column 25 is outside the rect and keeps its value.
    EXPECT_EQ(strip1, (TQRRect{0, 0, 10, 10}));
    EXPECT_EQ(strip2.top, strip2.bottom);
    EXPECT_EQ(dc.At(15, 3), 5u);
    EXPECT_EQ(dc.At(24, 3), 14u);
    EXPECT_EQ(dc.At(25, 3), 25u);
    EXPECT_EQ(calls, 1);
    TQRRect bounds;
    invalidated.GetBounds(bounds);
    EXPECT_EQ(bounds, (TQRRect{5, 0, 15, 10}));
    // Moving left by 4 and up by 3 uncovers the last four columns and the bottom three rows. Each
    // strip has the full length of its side, so the two overlap in the corner.
    port->ScrollRect({0, 0, 20, 10}, -4, -3, strip1, strip2);
    EXPECT_EQ(strip1, (TQRRect{16, 0, 20, 10}));
    EXPECT_EQ(strip2, (TQRRect{0, 7, 20, 10}));
    // The port goes while its services are still installed; resetting them then keeps later tests
    // from reaching this test's callback.
    port.ReleaseAndClear();
    QRShim::SetWindowServices({});
}

TEST(GraphicsPortTest, ClipsAndTheirBounds)
{
    std::unique_ptr<TTarget> t(Gdi(10, 10));
    TQRRect bounds;
    (*t)->GetClipBounds(bounds);
    EXPECT_EQ(bounds, (TQRRect{0, 0, 10, 10}));
    (*t)->ClipRect({2, 2, 8, 8});
    (*t)->ExcludeRect({2, 2, 4, 8});
    (*t)->GetClipBounds(bounds);
    // Excluding the two left columns at full height leaves a plain rect, so the bounds describe
    // the clip exactly.
    EXPECT_EQ(bounds, (TQRRect{4, 2, 8, 8}));
    {
        TQRClipState saved(t->Port());
        (*t)->ClipRect({20, 20, 30, 30});
        (*t)->GetClipBounds(bounds);
        // The two clips do not meet, so nothing is left to draw in. The bounds are then this very
        // wide rect and not an empty one, so a caller cannot read emptiness from an empty result.
        EXPECT_EQ(bounds, (TQRRect{-0x7FFF, -0x7FFF, 0x7FFF, 0x7FFF}));
    }
    (*t)->FillRect({0, 0, 10, 10}, kQRBlack);
    // The clip of 4 by 6 pixels lets 24 through. That also shows the saved clip came back, as the
    // empty one would have let none through.
    EXPECT_EQ(t->CountChanged(), 24);
    EXPECT_TRUE(t->ChangesInside({4, 2, 8, 8}));
    (*t)->ResetClip();
    (*t)->GetClipBounds(bounds);
    EXPECT_EQ(bounds, (TQRRect{0, 0, 10, 10}));
}

TEST(GraphicsPortTest, OffscreenPortsDrawInDeviceCoordinates)
{
    std::unique_ptr<TTarget> t(Gdi(10, 10, {10, 20}));
    TQRPoint origin;
    (*t)->GetOrigin(origin);
    // The port reports a zero origin although the offscreen lies at {10, 20}; that shift is
    // applied apart from the port's own origin.
    EXPECT_EQ(origin, kQRZeroPoint);
    (*t)->SetPenColor(kQRBlack);
    (*t)->DrawLine(10, 20, 13, 20);
    // The first row is ten characters and a newline. The end point of a line is not drawn, so 10
    // to 13 gives three pixels.
    EXPECT_EQ(t->Picture().substr(0, 11), "###.......\n");
    TQRRGB48 c;
    EXPECT_TRUE((*t)->GetPixel(c, 10, 20));
    EXPECT_EQ(c, kQRBlack);
    // This point would be {-10, -20} on the surface, hence outside.
    EXPECT_FALSE((*t)->GetPixel(c, 0, 0));
    // Blits into the offscreen itself take the origin away as well.
    TQROffscreen* source = QRNewOffscreen(2, 2, 32, 0, 0, true, true);
    source->GetPixelMap()->Row32(0)[0] = 0xFF00FF00;
    TQRBlitter blitter;
    TQRRect everywhere;
    everywhere.SetInverted();
    (*t)->DrawPixelMap(*source->GetPixelMap(), {0, 0, 1, 1}, {15, 25, 16, 26}, everywhere, &blitter, false, false);
    // Destination {15, 25} less the origin {10, 20} is {5, 5}.
    EXPECT_EQ(t->At(5, 5), 0xFF00FF00u);
    source->Release();
}

TEST(GraphicsPortTest, ShapesStayInsideTheirRects)
{
    const TQRRect box = {2, 2, 14, 12};
    std::unique_ptr<TTarget> t(Gdi(16, 14));
    (*t)->SetFillColor(kQRBlue);
    (*t)->PaintOval(box);
    (*t)->FrameOval(box);
    (*t)->FrameRoundRect(box, 3);
    (*t)->PaintRoundRect(box, 3);
    (*t)->FillRoundRect(box, kQRGreen, 3);
    (*t)->FillOval(box, kQRRed);
    (*t)->PaintArc(box, 0, 90);
    (*t)->FrameArc(box, 45, 180);
    // The centre {8, 7} keeps the red of FillOval, and the corner {2, 2} lies outside all the
    // rounded shapes.
    EXPECT_TRUE(t->ChangesInside(box));
    EXPECT_EQ(t->At(8, 7), 0xFFFF0000u);
    EXPECT_FALSE(t->Changed(2, 2));
    TQRPolygon polygon(8);
    polygon.MoveTo(0, 0);
    polygon.LineTo(6, 0);
    polygon.LineTo(0, 6);
    std::unique_ptr<TTarget> p(Gdi(16, 14));
    (*p)->SetOrigin({4, 4});
    (*p)->FillPoly(polygon, kQRBlack);
    // The origin moves the triangle's corners to {4, 4}, {10, 4} and {4, 10}, so {5, 5} is inside
    // and {3, 3} is not.
    EXPECT_TRUE(p->Changed(5, 5));
    EXPECT_FALSE(p->Changed(3, 3));
    std::unique_ptr<TTarget> f(Gdi(16, 14));
    (*f)->SetOrigin({4, 4});
    (*f)->FramePoly(polygon);
    // {6, 4} lies on the top side, the first one added to the polygon.
    EXPECT_TRUE(f->Changed(6, 4));
    // Open: the closing side is not drawn.
    EXPECT_FALSE(f->Changed(4, 6));
}

TEST(GraphicsPortTest, GrayRectLightensAndInvertRectInverts)
{
    std::unique_ptr<TTarget> t(Gdi(2, 1));
    t->Fill(0xFF102030);
    (*t)->GrayRect({0, 0, 1, 1});
    (*t)->InvertRect({1, 0, 2, 1});
    // Graying raises each colour channel here by 0xC0, as 0x10 to 0xD0; inverting takes it from
    // 0xFF, as 0x10 to 0xEF. The top byte stays 0xFF in both.
    EXPECT_EQ(t->At(0, 0), 0xFFD0E0F0u);
    EXPECT_EQ(t->At(1, 0), 0xFFEFDFCFu);
}

// Kills the test program if the work in its scope hangs, which a walk over every row of an
// unclipped huge rect does (billions of rows).
class THangGuard {
public:
    // When the time runs out SIGALRM arrives, whose default action ends the process. A process has
    // a single alarm, so guards must not be nested: the inner one would replace the outer and then
    // cancel it.
    explicit THangGuard(unsigned seconds) { alarm(seconds); }
    // The destructor of a copy would cancel the alarm while the original's scope is still running.
    THangGuard(const THangGuard&) = delete;
    THangGuard& operator=(const THangGuard&) = delete;
    ~THangGuard() { alarm(0); }
};

// Under any origin, whether the port's own or its offscreen's, a huge rect still covers the
// whole surface: moving it must not wrap its edges round.
TEST(GraphicsPortTest, HugeRectsPaintTheSurfaceAtOnce)
{
    const THangGuard guard(20);
    struct TOperation {
        const char* name;
        std::function<void(TQRPort&, const TQRRect&)> run;
        bool soft; // the soft port has no gray
    };
    const TOperation operations[] = {
        {"erase", [](TQRPort& p, const TQRRect& r) { p.EraseRect(r); }, true},
        {"fill", [](TQRPort& p, const TQRRect& r) { p.FillRect(r, kQRGreen); }, true},
        {"invert", [](TQRPort& p, const TQRRect& r) { p.InvertRect(r); }, true},
        {"gray", [](TQRPort& p, const TQRRect& r) { p.GrayRect(r); }, false},
    };
    struct TPlace {
        TQRPoint offscreen;
        TQRPoint port;
    };
    // The pairs cover no shift, a port origin of either sign, an offscreen origin alone, and both
    // together.
    const TPlace places[] = {{{0, 0}, {0, 0}}, {{0, 0}, {3, -2}}, {{0, 0}, {-7, 4}}, {{10, 20}, {0, 0}},
                             {{-4, 1}, {2, 2}}};
    for (const TPortKind kind : {TPortKind::kGraphics, TPortKind::kSoft})
        for (const TPlace& place : places)
            for (const auto& [name, operation, soft] : operations) {
                if (kind == TPortKind::kSoft && !soft)
                    continue;
                SCOPED_TRACE(testing::Message() << name << (kind == TPortKind::kSoft ? " soft" : " gdi")
                                                << " origins " << place.offscreen.x << "," << place.offscreen.y
                                                << " " << place.port.x << "," << place.port.y);
                // Both targets get the same pixels and origins, so the rect passed to the
                // operation is the only difference between them.
                std::unique_ptr<TTarget> huge(new TTarget(9, 5, kind, place.offscreen)),
                    exact(new TTarget(9, 5, kind, place.offscreen));
                for (TTarget* t : {huge.get(), exact.get()}) {
                    Scramble(*t, 5);
                    (*t)->SetOrigin(place.port);
                    (*t)->SetBackColor(kQRRed);
                }
                const std::vector<uint32> before = exact->Pixels();
                operation(huge->Port(), kQRHugeRect);
                // Well beyond the surface wherever it lies, and cut to it.
                operation(exact->Port(), {-100, -100, 100, 100});
                // Without this an operation that did nothing would pass, as both targets would
                // simply keep their equal start.
                EXPECT_NE(exact->Pixels(), before);
                EXPECT_EQ(huge->Pixels(), exact->Pixels());
            }
}

TEST(GraphicsPortTest, PixelsAtTheEndOfTheCoordinateRangeAreOutside)
{
    std::unique_ptr<TTarget> t(Gdi(4, 3));
    // The right edge of a one-pixel rect at this column would be one more than int32 can hold,
    // which makes it a test of the range check's own arithmetic.
    constexpr int32 kLast = std::numeric_limits<int32>::max();
    TQRRGB48 c;
    EXPECT_FALSE((*t)->GetPixel(c, kLast, 1));
    (*t)->SetPixel(kLast, 1, kQRRed);
    EXPECT_EQ(t->CountChanged(), 0);
}

TEST(GraphicsPortTest, CopyFromPortReadsAtTheSourcesOrigin)
{
    ShimTest::TMemoryDC from(10, 10), to(10, 10);
    for (int32 y = 0; y < 10; ++y)
        for (int32 x = 0; x < 10; ++x)
            from.Put(x, y, uint32(y * 10 + x));
    TQRPortPtr source, destination;
    QRNewGraphicsPort(from.dc, source);
    QRNewGraphicsPort(to.dc, destination);
    source->SetOrigin({3, 3});
    destination->SetOrigin({1, 0});
    // The casts are unchecked; they hold because QRNewGraphicsPort made both ports.
    auto& gdi = static_cast<TQRGraphicsPort&>(*destination.Get());
    EXPECT_EQ(gdi.CopyFromPort(static_cast<TQRGraphicsPort&>(*source.Get()), {0, 0, 2, 2}), 1);
    // Values are y * 10 + x. The source's {0, 0} is its pixel {3, 3}, value 33, and lands at {1,
    // 0} under the destination's origin; {1, 1} is 44 and lands at {2, 1}.
    EXPECT_EQ(to.At(1, 0), 33u);
    EXPECT_EQ(to.At(2, 1), 44u);
}

TEST(GraphicsPortTest, WithoutAContextNothingHappens)
{
    TQRPortPtr port;
    QRNewGraphicsPort(nullptr, port);
    port->SetPen(kQRPenModeCopy, kQRPenSolid, 2, kQRRed);
    port->FillRect({0, 0, 5, 5}, kQRRed);
    port->DrawLine(0, 0, 5, 5);
    TQRRGB48 c;
    EXPECT_FALSE(port->GetPixel(c, 0, 0));
    EXPECT_EQ(port->GetDeviceContext(), nullptr);
    // The port keeps its pen settings itself, so they can be read back with no context to select a
    // pen into.
    int32 mode, kind, width;
    port->GetPen(mode, kind, width, c);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(c, kQRRed);
    // The screen port has no context without the window half.
    TQRPortPtr screen;
    QRGetScreenPort(screen);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->GetDeviceContext(), nullptr);
}

TEST(GraphicsPortTest, FlushPresentsTheWindow)
{
    static QRShim::HWND flushed = nullptr;
    QRShim::TWindowServices services;
    services.flush = [](QRShim::HWND window) { flushed = window; };
    QRShim::SetWindowServices(services);
    ShimTest::TMemoryDC dc(2, 2);
    auto* window = reinterpret_cast<QRShim::HWND>(uintptr_t(0x7000));
    TQRPortPtr port;
    QRNewWindowGraphicsPort(port, dc.dc, window);
    port->Flush(false);
    EXPECT_EQ(flushed, window);
    port.ReleaseAndClear();
    QRShim::SetWindowServices({});
}

TEST(GraphicsPortTest, PortsSharingAContextLeaveNoObjectsBehind)
{
    const int32 live = QRShim::CountLiveObjects();
    {
        TQROffscreen* offscreen = QRNewOffscreen(4, 4, 32, 0, 0, true, true);
        TQRPortPtr first, second;
        QRNewOffscreenPort(*offscreen, first);
        QRNewOffscreenPort(*offscreen, second);
        // The test gives up its reference while both ports still draw, so the ports have to keep
        // the offscreen alive themselves.
        offscreen->Release();
        first->SetPen(kQRPenModeCopy, kQRPenSolid, 1, kQRRed);
        second->SetPen(kQRPenModeCopy, kQRPenSolid, 1, kQRGreen);
        first->SetFillColor(kQRRed);
        second->SetFillColor(kQRGreen);
        EXPECT_EQ(first->GetDeviceContext(), second->GetDeviceContext());
        // The first port leaves while the second, with its own pen and brush, still uses the same
        // context. Cleaning up in this order must neither leak an object nor count one off twice.
        first.ReleaseAndClear();
    }
    EXPECT_EQ(QRShim::CountLiveObjects(), live);
}

TEST(GraphicsPortTest, SurfaceContextsDrawIntoTheCallersPixels)
{
    uint32 pixels[6] = {};
    TQRPixelMap surface;
    // Rows are 12 bytes, three pixels of four bytes, so {1, 1} is pixels[1 * 3 + 1] = pixels[4],
    // and pixels[3] is the untouched one left of the rect.
    surface.Set(pixels, 12, 3, 2, 32, 32, 4, true, kQRPixelFormatPlain);
    QRShim::HDC dc = QRShim::CreateSurfaceDC(surface);
    TQRPortPtr port;
    QRNewGraphicsPort(dc, port);
    port->FillRect({1, 1, 3, 2}, kQRBlue);
    EXPECT_EQ(pixels[4], 0xFF0000FFu);
    EXPECT_EQ(pixels[3], 0u);
    // A surface context takes no bitmap.
    ShimTest::TMemoryDC other(2, 2);
    // GDI lets a bitmap be selected into one context at a time. It is taken out of its own first,
    // so that the refusal below can only come from the surface context; afterwards it is put back.
    QRShim::SelectObject(other.dc, other.previous);
    EXPECT_EQ(QRShim::SelectObject(dc, other.bitmap), nullptr);
    QRShim::SelectObject(other.dc, other.bitmap);
    // The port uses the context, so it is released before the context is deleted.
    port.ReleaseAndClear();
    QRShim::DeleteDC(dc);
}

TEST(GraphicsPortTest, ContextsGetTheirObjectsBack)
{
    const int32 live = QRShim::CountLiveObjects();
    ShimTest::TMemoryDC dc(4, 4);
    QRShim::HGDIOBJ pen = QRShim::SelectObject(dc.dc, QRShim::GetStockObject(QRShim::WHITE_PEN));
    {
        TQRPortPtr port;
        QRNewGraphicsPort(dc.dc, port);
        port->SetPen(kQRPenModeCopy, kQRPenSolid, 1, kQRRed);
        port->SetPen(kQRPenModeCopy, kQRPenSolid, 1, kQRGreen);
        port->SetFillColor(kQRBlue);
    }
    // SelectObject returns the object it replaces, which shows that the port had put the white pen
    // back.
    EXPECT_EQ(QRShim::SelectObject(dc.dc, pen), QRShim::GetStockObject(QRShim::WHITE_PEN));
    EXPECT_EQ(QRShim::GetROP2(dc.dc), QRShim::R2_COPYPEN);
    // The count was taken before dc existed; the two extra objects are the context and bitmap that
    // dc still holds.
    EXPECT_EQ(QRShim::CountLiveObjects(), live + 2);
}

} // namespace
