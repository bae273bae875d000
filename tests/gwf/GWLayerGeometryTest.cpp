// The layer window's geometry over one screen, two overlapping ones and a screen left of the
// main one, where layer-window (0, 0) is not screen (0, 0).
#include "GWLayerWindowFixture.h"

#include "GWFrameworkServices.h"
#include "GWSolidColorPart.h"

#include <gtest/gtest.h>

namespace {

using namespace GWTest;

// Edges are left, top, right, bottom, with right and bottom exclusive: (799, 599) is on this
// screen and (800, 100) is not.
constexpr TQRRect kMain = {0, 0, 800, 600};

// The answer GetMonitorRect is expected to give for a point that lies on no monitor.
TQRRect Inverted()
{
    TQRRect rect;
    rect.SetInverted();
    return rect;
}

// The screens, the first the main one.
class TScreensTest : public TLayerWindowTest {
protected:
    // The list has to be set in the constructor, because SetUp builds the back end from fScreens
    // and starts the layer window over it.
    explicit TScreensTest(const std::vector<TQRRect>& screens) { fScreens = ScreensOf(screens); }
};

// A screen point and the monitor GetMonitorRect should answer for it.
struct TPointCase {
    TQRPoint point;
    TQRRect monitor;
};

// A screen rectangle and the monitor GetBestMonitorRect should put in its place; the text names
// the case when it fails.
struct TRectCase {
    const char* what;
    TQRRect rect;
    TQRRect best;
};

class GWLayerOneScreenTest : public TScreensTest {
protected:
    GWLayerOneScreenTest() : TScreensTest({kMain}) {}
};

TEST_F(GWLayerOneScreenTest, MonitorsAreTheDesktop)
{
    TQRRect desktop;
    fLayer->GetDesktopRect(desktop);
    EXPECT_EQ(desktop, kMain);
    const TPointCase points[] = {
        {{0, 0}, kMain},
        {{799, 599}, kMain},
        {{800, 100}, Inverted()},
        {{-1, 100}, Inverted()},
    };
    for (const TPointCase& c : points) {
        TQRRect monitor;
        fLayer->GetMonitorRect(monitor, c.point);
        EXPECT_EQ(monitor, c.monitor) << c.point.x << "," << c.point.y;
    }
    // The rectangle is both question and answer. One that touches no monitor still gets a monitor
    // back, unlike a point, which gets the inverted rectangle.
    TQRRect far = {2000, 2000, 2100, 2100};
    fLayer->GetBestMonitorRect(far);
    EXPECT_EQ(far, kMain);
}

TEST_F(GWLayerOneScreenTest, TheUsableAreaStartsBelowTheMenuBarWindoid)
{
    TQRRect usable;
    fLayer->GetUsableRect(usable);
    EXPECT_EQ(usable, kMain);
    TQRCountedPtr<TGWSolidColorPart> bar;
    TGWSolidColorPart::Create(bar);
    // With a height of 22, the bar should move the top of the usable area from 0 to 22 and leave
    // the other three edges alone.
    bar->SetBounds({0, 0, 800, 22}, false, false);
    fLayer->GetLayer(kGWLayerMenu)->InsertWindoid(bar.Get(), true);
    fLayer->SetMenuBarWindoid(bar.Get());
    fLayer->GetUsableRect(usable);
    EXPECT_EQ(usable, (TQRRect{0, 22, 800, 600}));
    TQRRect below;
    fLayer->GetRectBelowMenuBar(below);
    EXPECT_EQ(below, usable);
    // The framework's placement asks the same through its services.
    TQRRect asked;
    ASSERT_TRUE(GWFrameworkServices().GetLayerUsableRect(asked));
    EXPECT_EQ(asked, usable);
    // The bar is unregistered before it leaves its layer, so the layer window never has a menu bar
    // windoid that is no longer in it.
    fLayer->SetMenuBarWindoid(nullptr);
    bar->RemoveFromParent();
}

class GWLayerOverlappingScreensTest : public TScreensTest {
protected:
    // Shares the strip from x 600 to 800 with the main screen, so a point or rectangle there has
    // two candidates.
    static constexpr TQRRect kRight = {600, 0, 1400, 600};
    GWLayerOverlappingScreensTest() : TScreensTest({kMain, kRight}) {}
};

TEST_F(GWLayerOverlappingScreensTest, TheLastMonitorHoldingThePointAndTheLargestOverlap)
{
    // (700, 100) is on both screens and goes to the later one in the list. The last two points sit
    // exactly on an exclusive right and bottom edge.
    const TPointCase points[] = {
        {{100, 100}, kMain},
        {{700, 100}, kRight},
        {{1300, 100}, kRight},
        {{1400, 100}, Inverted()},
        {{100, 600}, Inverted()},
    };
    for (const TPointCase& c : points) {
        TQRRect monitor;
        fLayer->GetMonitorRect(monitor, c.point);
        EXPECT_EQ(monitor, c.monitor) << c.point.x << "," << c.point.y;
        TQRRect asked;
        GWFrameworkServices().GetLayerMonitorRect(c.point, asked);
        EXPECT_EQ(asked, monitor);
    }
    // Overlaps with main and right: 200 against 400 wide, then 400 against 100, then 100 each. The
    // tie goes to the first screen, whereas a point on both goes to the last.
    const TRectCase rects[] = {
        {"mostly on the right", {600, 100, 1000, 200}, kRight},
        {"mostly on the main", {300, 100, 700, 200}, kMain},
        {"a tie goes to the first", {650, 100, 750, 200}, kMain},
        {"on none", {100, 700, 200, 800}, kMain},
    };
    for (const TRectCase& c : rects) {
        TQRRect rect = c.rect;
        fLayer->GetBestMonitorRect(rect);
        EXPECT_EQ(rect, c.best) << c.what;
    }
}

class GWLayerLeftScreenTest : public TScreensTest {
protected:
    // Starts 60 below the main screen's top and ends 60 above its bottom, so the rectangle
    // enclosing both screens has areas that no monitor covers.
    static constexpr TQRRect kLeft = {-640, 60, 0, 540};
    GWLayerLeftScreenTest() : TScreensTest({kMain, kLeft}) {}

    // The windoids are taken out while the layer window still exists; the base TearDown then lets
    // go of it.
    void TearDown() override
    {
        for (TQRCountedPtr<TGWSolidColorPart>& part : fParts)
            part->RemoveFromParent();
        fParts.clear();
        TScreensTest::TearDown();
    }

    // A filled part of the bounds (layer coordinates) in a layer.
    void Fill(int32 layer, const TQRRect& bounds, uint32 rgb)
    {
        TQRCountedPtr<TGWSolidColorPart> part;
        TGWSolidColorPart::Create(part);
        // Multiplying by 0x101 widens a byte to 16 bits: 0x20 becomes 0x2020 and 0xFF becomes
        // 0xFFFF. Shifting right by 8 gives the byte back, which the colour checks rely on.
        part->SetColor({{uint16(((rgb >> 16) & 0xFF) * 0x101), uint16(((rgb >> 8) & 0xFF) * 0x101),
                         uint16((rgb & 0xFF) * 0x101)},
                        0});
        part->SetBounds(bounds, false, false);
        fLayer->GetLayer(layer)->InsertWindoid(part.Get(), true);
        fParts.push_back(part);
    }

    // Keeps a reference to each filled part so that TearDown can remove it.
    std::vector<TQRCountedPtr<TGWSolidColorPart>> fParts;
};

TEST_F(GWLayerLeftScreenTest, TheLayerWindowsOriginIsTheLeftScreensCorner)
{
    TQRPoint origin = {0, 0};
    fLayer->LocalToScreenPoint(origin);
    EXPECT_EQ(origin, (TQRPoint{-640, 0}));
    TQRRect desktop;
    fLayer->GetDesktopRect(desktop);
    // The main screen in layer coordinates: 0 + 640 to 800 + 640. GetMonitorRect below takes and
    // answers screen coordinates instead.
    EXPECT_EQ(desktop, (TQRRect{640, 0, 1440, 600}));
    // The framework's conversions and the layer's place on the screen go the same way.
    TQRPoint point = {700, 100};
    GWFrameworkServices().LayerLocalToScreen(point);
    EXPECT_EQ(point, (TQRPoint{60, 100}));
    GWFrameworkServices().LayerScreenToLocal(point);
    EXPECT_EQ(point, (TQRPoint{700, 100}));
    TQRRect content;
    ASSERT_TRUE(GWFrameworkServices().GetLayerContentRect(content));
    EXPECT_EQ(content, (TQRRect{-640, 0, 800, 600}));
    TQRRect monitor;
    fLayer->GetMonitorRect(monitor, {-100, 100});
    EXPECT_EQ(monitor, kLeft);
    // Inside the layer window but above the left screen's top of 60, so no monitor holds it.
    fLayer->GetMonitorRect(monitor, {-100, 20});
    EXPECT_EQ(monitor, Inverted());

    // One windoid on each screen, drawn through one buffer per monitor.
    Fill(kGWLayerDocument, {700, 100, 900, 300}, 0x2060C0);
    Fill(kGWLayerFloating, {100, 100, 300, 200}, 0xE0A020);
    Draw();
    WriteShot("layer-two-screens");
    EXPECT_EQ(ScreenPixel({100, 150}), 0x2060C0u);
    EXPECT_EQ(ScreenPixel({-500, 150}), 0xE0A020u);
    EXPECT_NE(ScreenPixel({300, 150}), 0x2060C0u);
    EXPECT_NE(ScreenPixel({-200, 150}), 0xE0A020u);
    TQRRGB48 color;
    ASSERT_TRUE(fLayer->GetScreenPixel({100, 150}, color));
    EXPECT_EQ(color.red >> 8, 0x20);
    EXPECT_EQ(color.blue >> 8, 0xC0);
    ASSERT_TRUE(fLayer->GetScreenPixel({-500, 150}, color));
    EXPECT_EQ(color.red >> 8, 0xE0);
}

// Only the right one of two screens in use: the one monitor lies right of the window's corner.
class GWLayerMaskedScreenTest : public GWLayerLeftScreenTest {
protected:
    static constexpr TQRRect kRight = {800, 0, 1600, 600};
    GWLayerMaskedScreenTest()
    {
        // Replaces the list the base constructor set; only the helpers and TearDown are wanted
        // from the base.
        fScreens = {{kMain, kMain, true}, {kRight, kRight, false}};
        // The low half has one bit per screen in list order, so 0x2 leaves only the second in use.
        fScreenMask = 0x2 | (0x2 << 16);
    }
};

TEST_F(GWLayerMaskedScreenTest, TheOneMonitorInUseIsDrawnWhereItIs)
{
    TQRRect desktop;
    fLayer->GetDesktopRect(desktop);
    EXPECT_EQ(desktop, kRight);
    // Layer and screen coordinates agree here, since the window still begins at the unused main
    // screen's corner. The fill starts 100 into the monitor, so a buffer presented without the
    // monitor's offset of 800 would miss the probe at x 1000.
    Fill(kGWLayerDocument, {900, 100, 1100, 300}, 0x2060C0);
    Draw();
    WriteShot("layer-masked-screen");
    EXPECT_EQ(ScreenPixel({1000, 200}), 0x2060C0u);
    EXPECT_NE(ScreenPixel({1200, 200}), 0x2060C0u);
    TQRRGB48 color;
    ASSERT_TRUE(fLayer->GetScreenPixel({1000, 200}, color));
    EXPECT_EQ(color.blue >> 8, 0xC0);
}

// Three screens with the left one out of use: the monitors in use start right of the window's
// corner, at layer-window (640, 0).
class GWLayerTwoOfThreeScreensTest : public GWLayerLeftScreenTest {
protected:
    static constexpr TQRRect kRight = {800, 0, 1600, 600};
    GWLayerTwoOfThreeScreensTest()
    {
        fScreens = {{kMain, kMain, true}, {kLeft, kLeft, false}, {kRight, kRight, false}};
        // 0x5 sets bits 0 and 2, the main and right screens, and leaves out bit 1, the left one.
        fScreenMask = 0x5 | (0x1 << 16);
    }
};

TEST_F(GWLayerTwoOfThreeScreensTest, EachMonitorInUseIsDrawnWhereItIs)
{
    TQRPoint origin = {0, 0};
    fLayer->LocalToScreenPoint(origin);
    // The unused left screen still sets the window's corner, so layer x remains screen x plus 640.
    EXPECT_EQ(origin, (TQRPoint{-640, 0}));
    Fill(kGWLayerDocument, {700, 100, 900, 300}, 0x2060C0);
    // Screen x 860 to 1060, across the right screen's left part; the document windoid lands at 60
    // to 260 on the main one.
    Fill(kGWLayerFloating, {1500, 100, 1700, 300}, 0xE0A020);
    Draw();
    WriteShot("layer-two-of-three-screens");
    EXPECT_EQ(ScreenPixel({100, 200}), 0x2060C0u);
    EXPECT_EQ(ScreenPixel({900, 200}), 0xE0A020u);
    EXPECT_NE(ScreenPixel({300, 200}), 0x2060C0u);
    EXPECT_NE(ScreenPixel({1200, 200}), 0xE0A020u);
    TQRRGB48 color;
    ASSERT_TRUE(fLayer->GetScreenPixel({100, 200}, color));
    EXPECT_EQ(color.blue >> 8, 0xC0);
    ASSERT_TRUE(fLayer->GetScreenPixel({900, 200}, color));
    EXPECT_EQ(color.red >> 8, 0xE0);
}

} // namespace
