// Zoom states, docking and the on-screen constraint of windoids on the headless layer window:
// the dock distance at every edge, the dock permissions, ConstrainMove's corrections, minimize,
// maximize and restore (the shown state kept, the work area on a layer window away from the
// screen's origin), and the maximized-documents arrangement.
#include "GWLayerWindowFixture.h"
#include "GWPartRegistry.h"
#include "GWPartStreamSupport.h"
#include "GWWindoidAdornments.h"
#include "GWWindoidPart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace GWTest;

// Counts its frame layouts.
class TLayoutCountingWindoid final : public TGWWindoidPart {
public:
    TLayoutCountingWindoid(const TQRWindowInfo& info, int32 layer) : TGWWindoidPart(info, layer) {}
    void LayoutFrameParts() override
    {
        ++layouts;
        TGWWindoidPart::LayoutFrameParts();
    }
    int32 layouts = 0;
};

// Asks for the arrangement again while the arrangement saves its state.
class TNestingWindoid final : public TGWWindoidPart {
public:
    TNestingWindoid(const TQRWindowInfo& info, int32 layer) : TGWWindoidPart(info, layer) {}
    void SaveRestoreState(TGWWindoidPart* kept) override
    {
        GWSetDocumentWindoidsMaximized(false, nullptr);
        TGWWindoidPart::SaveRestoreState(kept);
    }
};

class GWWindoidZoomTest : public TLayerWindowTest {
protected:
    void SetUp() override
    {
        TLayerWindowTest::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
    }
    void TearDown() override
    {
        GWSetDocumentWindoidsMaximized(false, nullptr);
        fWindoids.clear();
        TLayerWindowTest::TearDown();
        TGWPartRegistry::Reset();
    }

    // A windoid of the layer on the layer window, hidden, without adornments unless asked.
    template <class T = TGWWindoidPart>
    T& Windoid(int32 layer, const TQRRect& bounds = {200, 150, 400, 300})
    {
        TQRWindowInfo info;
        info.bounds = bounds;
        TQRCountedPtr<T> windoid;
        windoid.Adopt(new T(info, kGWLayerNone));
        windoid->SetForceOnScreen(false);
        windoid->SetLayer(layer);
        RemoveFrameParts(*windoid.Get());
        windoid->SetBounds(bounds, false, true);
        fWindoids.push_back(windoid);
        return *windoid.Get();
    }


    std::vector<TQRCountedPtr<TGWWindoidPart>> fWindoids;
};

// ---- Docking ---------------------------------------------------------------------------------------

// The layer window's frame is {0, 0, 800, 600}: a rectangle docks at a side whose edge lies
// less than 40 pixels from the frame's, on either side of it; sides are tried top, left,
// bottom, right, so top wins where two are near.
TEST_F(GWWindoidZoomTest, ARectangleDocksAtAnAllowedSideCloserThanFortyPixels)
{
    TGWWindoidPart& windoid = Windoid(kGWLayerFloating);
    for (int32 side = 1; side <= 4; ++side)
        windoid.AllowDockAt(side);
    struct TCase {
        int32 side;
        int32 distance;
        int32 expected;
    };
    std::vector<TCase> cases;
    for (int32 side = 1; side <= 4; ++side)
        for (int32 distance : {39, -39, 40, -40})
            cases.push_back({side, distance, distance == 39 || distance == -39 ? side : 0});
    for (const TCase& c : cases) {
        // A rectangle away from every side, then one edge moved to the distance.
        TQRRect rect = {300, 200, 500, 400};
        switch (c.side) {
        case 1: rect.Offset(0, 0 + c.distance - rect.top); break;
        case 2: rect.Offset(0 + c.distance - rect.left, 0); break;
        case 3: rect.Offset(0, 600 + c.distance - rect.bottom); break;
        default: rect.Offset(800 + c.distance - rect.right, 0); break;
        }
        EXPECT_EQ(windoid.GetDockSide(rect), c.expected) << "side " << c.side << " at " << c.distance;
    }
    EXPECT_EQ(windoid.GetDockSide({10, 10, 200, 200}), 1) << "top before left";
    windoid.DisallowDockAt(1);
    EXPECT_EQ(windoid.GetDockSide({10, 10, 200, 200}), 2);
    windoid.DisallowDockAt(2);
    EXPECT_EQ(windoid.GetDockSide({10, 10, 200, 200}), 0) << "the sides that do not allow it are no candidates";
}

TEST_F(GWWindoidZoomTest, DockPermissionsKnowOnlyTheFourSides)
{
    TGWWindoidPart& windoid = Windoid(kGWLayerFloating);
    windoid.AllowDockAt(7);
    windoid.AllowDockAt(0);
    EXPECT_EQ(windoid.GetDockSides(), 0);
    for (int32 side : {0, 5, -1})
        EXPECT_FALSE(windoid.CanDockAt(side)) << side;
    windoid.AllowDockAt(3);
    EXPECT_EQ(windoid.GetDockSides(), 4) << "bottom is bit 4";
    EXPECT_TRUE(windoid.CanDockAt(3));
    windoid.DisallowDockAt(5);
    EXPECT_EQ(windoid.GetDockSides(), 4);
}

// Dock enters the docked state against the side and lists the windoid; a second Dock is
// refused and changes nothing; Undock brings the normal bounds back and the windoid stays shown.
TEST_F(GWWindoidZoomTest, DockAndUndockMoveTheWindoidAgainstItsSideAndBack)
{
    TGWWindoidPart& windoid = Windoid(kGWLayerFloating);
    windoid.Show(true, true);
    windoid.AllowDockAt(2);
    windoid.AllowDockAt(4);
    const TQRRect frame = FrameOf(windoid);
    EXPECT_FALSE(windoid.Dock(1)) << "not allowed at the top";
    EXPECT_EQ(windoid.GetZoomState(), kGWZoomNormal);

    ASSERT_TRUE(windoid.Dock(4));
    EXPECT_EQ(windoid.GetZoomState(), kGWZoomDocked);
    EXPECT_EQ(windoid.GetDockSideValue(), 4);
    EXPECT_NE(windoid.GetWindowInfo().docked, 0);
    EXPECT_EQ(FrameOf(windoid).right, 800) << "against the right side";
    EXPECT_EQ(FrameOf(windoid).top, frame.top);
    TQRRect docked;
    windoid.GetDockedRect(docked);
    EXPECT_EQ(docked, FrameOf(windoid));

    EXPECT_FALSE(windoid.Dock(2)) << "docked already";
    EXPECT_EQ(windoid.GetDockSideValue(), 4);

    windoid.SetEdgeBinding(TGWEdgeBinding(false, false, true, false));
    ASSERT_TRUE(windoid.Undock());
    EXPECT_EQ(windoid.GetZoomState(), kGWZoomNormal);
    EXPECT_EQ(windoid.GetDockSideValue(), 0);
    EXPECT_EQ(windoid.GetWindowInfo().docked, 0);
    EXPECT_FALSE(windoid.GetEdgeBinding().IsAnyBound());
    EXPECT_EQ(FrameOf(windoid), frame);
    EXPECT_TRUE(windoid.IsShownFlag());
    EXPECT_FALSE(windoid.Undock()) << "not docked";
    windoid.GetDockedRect(docked);
    EXPECT_EQ(docked, BoundsOf(windoid)) << "undocked: the normal bounds";
}

TEST_F(GWWindoidZoomTest, DockingWithoutALayerWindowFails)
{
    TGWWindoidPart& windoid = Windoid(kGWLayerFloating);
    windoid.AllowDockAt(1);
    TQRCountedPtr<TGWWindoidPart> keep(&windoid);
    fLayer->RemoveWindoid(&windoid);
    fWindoids.clear();
    fLayer = nullptr;
    GWDestroyLayerWindow();
    EXPECT_THROW(keep->Dock(1), TQRException);
    EXPECT_THROW(keep->Undock(), TQRException);
    EXPECT_EQ(keep->GetDockSide({0, 0, 100, 100}), 0);
    keep->SetDockSideValue(1);
    TQRRect docked;
    EXPECT_THROW(keep->GetDockedRect(docked), TQRException) << "docked without a parent";
    keep->SetDockSideValue(0);
    keep->Detach();
}

// ---- ConstrainMove ---------------------------------------------------------------------------------

// The content rectangle's top-left is kept inside the limit (below the title bar); a side that
// allows docking is no limit; with keep-whole-on-screen the bottom-right is kept inside too,
// except on the right after the top-left was corrected horizontally.
TEST_F(GWWindoidZoomTest, ConstrainMoveKeepsTheContentInsideTheLimit)
{
    struct TCase {
        const char* name;
        TQRRect rect;
        int16 dockSides;
        bool keepWhole;
        TQRRect expected;
    };
    const TQRRect limit = {10, 20, 700, 500};
    const TCase cases[] = {
        {"inside", {100, 100, 200, 200}, 0, false, {100, 100, 200, 200}},
        {"above and left", {-50, -60, 50, 40}, 0, false, {10, 20, 110, 120}},
        {"past the right and bottom", {750, 550, 850, 650}, 0, false, {700, 500, 800, 600}},
        {"hanging over, kept partly", {650, 450, 750, 550}, 0, false, {650, 450, 750, 550}},
        {"hanging over, kept whole", {650, 450, 750, 550}, 0, true, {600, 400, 700, 500}},
        {"left corrected, right not", {-50, 100, 800, 200}, 0, true, {10, 100, 860, 200}},
        {"bottom docks", {100, 550, 200, 650}, 4, true, {100, 550, 200, 650}},
        {"top docks", {100, -30, 200, 70}, 1, false, {100, -30, 200, 70}},
        {"left docks", {-30, 100, 70, 200}, 2, false, {-30, 100, 70, 200}},
        {"right docks", {750, 100, 850, 200}, 8, true, {750, 100, 850, 200}},
    };
    for (const TCase& c : cases) {
        TGWWindoidPart& windoid = Windoid(kGWLayerFloating);
        for (int32 side = 1; side <= 4; ++side)
            if (c.dockSides & (1 << (side - 1)))
                windoid.AllowDockAt(side);
        windoid.SetKeepWholeOnScreen(c.keepWhole);
        TQRRect rect = c.rect;
        windoid.ConstrainMove(rect, limit, true);
        EXPECT_EQ(rect, c.expected) << c.name;
    }
}

TEST_F(GWWindoidZoomTest, TheTitleBarLowersTheLimit)
{
    TGWWindoidPart& windoid = Windoid(kGWLayerFloating);
    windoid.SetHasTitleBar(true);
    windoid.LayoutFrameParts();
    TQRCountedPtr<TGWLeafPart> titleBar;
    windoid.GetTitleBarPart(titleBar);
    ASSERT_TRUE(titleBar);
    TQRPoint size;
    titleBar->GetSize(size);
    ASSERT_GT(size.y, 0);
    TQRRect rect = {100, -40, 200, 60};
    windoid.ConstrainMove(rect, {0, 0, 800, 600}, true);
    EXPECT_EQ(rect.top, size.y) << "the title bar stays on the screen";
}

// ---- Zoom states ---------------------------------------------------------------------------------------

// Minimize: a 64 x 64 stub at the old top-left, the size limits lifted; Restore: the normal
// bounds and the limits again. A shown windoid stays shown through Maximize or Minimize and
// Restore; a hidden one stays hidden.
TEST_F(GWWindoidZoomTest, MinimizeAndMaximizeComeBackToTheNormalStateAsItWas)
{
    for (bool shown : {true, false}) {
        for (int32 zoom : {kGWZoomMinimized, kGWZoomMaximized}) {
            TGWWindoidPart& windoid = Windoid(kGWLayerFloating);
            windoid.SetSizeLimits({50, 40, 600, 500});
            windoid.Show(shown, false);
            const TQRRect normal = BoundsOf(windoid);
            windoid.SetZoomState(zoom);
            EXPECT_EQ(windoid.GetZoomState(), zoom);
            if (zoom == kGWZoomMinimized) {
                EXPECT_EQ(BoundsOf(windoid), (TQRRect{normal.left, normal.top, normal.left + 64, normal.top + 64}));
                EXPECT_EQ(windoid.GetWindowInfo().sizeLimits, (TQRRect{0, 0, 2147483647, 2147483647}));
            } else {
                TQRRect area;
                GWGetWorkAreaOnScreen(area);
                EXPECT_EQ(FrameOf(windoid), area);
            }
            EXPECT_EQ(windoid.IsShownFlag(), shown) << "zooming leaves the shown state";
            windoid.SetZoomState(kGWZoomNormal);
            EXPECT_EQ(BoundsOf(windoid), normal) << zoom;
            EXPECT_EQ(windoid.GetWindowInfo().sizeLimits, (TQRRect{50, 40, 600, 500})) << zoom;
            EXPECT_EQ(windoid.IsShownFlag(), shown) << "restored " << zoom << " shown " << shown;
        }
    }
}

// The saved shown state is used once: the restore after the arrangement's save gives it back,
// a later restore leaves the windoid as it is.
TEST_F(GWWindoidZoomTest, ASavedShownStateIsAppliedOnce)
{
    TGWWindoidPart& windoid = Windoid(kGWLayerFloating);
    windoid.Show(true, false);
    windoid.SaveRestoreState(&windoid);
    EXPECT_TRUE(windoid.HasSavedShown());
    windoid.Show(false, false);
    windoid.Restore();
    EXPECT_TRUE(windoid.IsShownFlag()) << "the saved state";
    EXPECT_FALSE(windoid.HasSavedShown());
    windoid.Show(false, false);
    windoid.Restore();
    EXPECT_FALSE(windoid.IsShownFlag()) << "nothing saved any more";
}

TEST_F(GWWindoidZoomTest, TheCurrentZoomStateChangesNothing)
{
    auto& windoid = Windoid<TLayoutCountingWindoid>(kGWLayerFloating);
    windoid.SetZoomState(kGWZoomMaximized);
    const int32 layouts = windoid.layouts;
    const TQRRect bounds = BoundsOf(windoid);
    TGWBody* skin = windoid.GetCurrentSkin();
    windoid.SetZoomState(kGWZoomMaximized);
    EXPECT_EQ(windoid.layouts, layouts);
    EXPECT_EQ(BoundsOf(windoid), bounds);
    EXPECT_EQ(windoid.GetCurrentSkin(), skin);
    windoid.SetZoomState(kGWZoomNormal);
    EXPECT_EQ(windoid.layouts, layouts + 1);
}

// A second screen left of the main one: the layer window starts at (-800, 0) on the screen,
// and the maximized content covers the work area on the main screen, not 800 pixels off.
class GWWindoidZoomOffsetTest : public GWWindoidZoomTest {
protected:
    void SetUp() override
    {
        const TQRRect main = {0, 0, 800, 600};
        const TQRRect left = {-800, 0, 0, 600};
        fScreens = {{main, main, true}, {left, left, false}};
        fScreenMask = 0x3;
        GWWindoidZoomTest::SetUp();
    }
};

TEST_F(GWWindoidZoomOffsetTest, AMaximizedWindoidCoversTheWorkAreaOnTheScreen)
{
    TGWWindoidPart& windoid = Windoid(kGWLayerDocument);
    windoid.Show(true, true);
    TQRPoint origin = {0, 0};
    fLayer->LocalToScreenPoint(origin);
    ASSERT_EQ(origin.x, -800);
    windoid.SetZoomState(kGWZoomMaximized);
    TQRRect work;
    GWGetWorkArea(work);
    fLayer->LocalToScreenRect(work);
    EXPECT_EQ(FrameOf(windoid), work);
    TQRRect inLayer;
    GWGetWorkArea(inLayer);
    EXPECT_EQ(BoundsOf(windoid), inLayer) << "in the layer's own coordinates";
    EXPECT_GE(FrameOf(windoid).left, 0) << "on the main screen";
    Redraw();
    WriteShot("windoid-maximized-offset");
}

// ---- The maximized documents ----------------------------------------------------------------------------

// On without a windoid: the front document stays, every other shown document hides and is
// marked hidden by the arrangement; a palette is left alone. Off: they come back, and the mode
// is off. A nested call while the arrangement runs is ignored. The kept document going makes
// the next one the visible one.
TEST_F(GWWindoidZoomTest, TheMaximizedDocumentsKeepOneDocumentVisible)
{
    TGWWindoidPart& back = Windoid(kGWLayerDocument);
    back.Show(true, true);
    TGWWindoidPart& hidden = Windoid(kGWLayerDocument);
    hidden.Show(false, false);
    TGWWindoidPart& palette = Windoid(kGWLayerFloating);
    palette.Show(true, false);
    TGWWindoidPart& front = Windoid(kGWLayerDocument);
    front.Show(true, true);
    const TQRRect frontBounds = BoundsOf(front);

    GWSetDocumentWindoidsMaximized(true, nullptr);
    EXPECT_TRUE(GWAreDocumentWindoidsMaximized());
    EXPECT_EQ(GWGetMaximizedDocumentWindoid(0), &front);
    EXPECT_TRUE(front.IsShownFlag());
    EXPECT_EQ(BoundsOf(front), frontBounds) << "kept at its own bounds";
    EXPECT_FALSE(back.IsShownFlag());
    EXPECT_TRUE(back.IsHiddenByMaximize(0));
    EXPECT_FALSE(hidden.IsShownFlag());
    EXPECT_FALSE(hidden.IsHiddenByMaximize(0)) << "it was not shown";
    EXPECT_TRUE(palette.IsShownFlag());

    GWSetDocumentWindoidsMaximized(false, nullptr);
    EXPECT_FALSE(GWAreDocumentWindoidsMaximized()) << "off is off";
    EXPECT_TRUE(back.IsShownFlag());
    EXPECT_FALSE(back.IsHiddenByMaximize(0));
    EXPECT_FALSE(hidden.IsShownFlag());
    EXPECT_TRUE(front.IsShownFlag());

    GWSetDocumentWindoidsMaximized(true, &back);
    EXPECT_EQ(GWGetMaximizedDocumentWindoid(0), &back);
    EXPECT_FALSE(front.IsShownFlag());
    back.Close();
    EXPECT_TRUE(front.IsShownFlag()) << "the next document is the visible one";
    EXPECT_EQ(GWGetMaximizedDocumentWindoid(0), &front);
}

TEST_F(GWWindoidZoomTest, ANestedArrangementIsIgnored)
{
    auto& nesting = Windoid<TNestingWindoid>(kGWLayerDocument);
    nesting.Show(true, true);
    TGWWindoidPart& front = Windoid(kGWLayerDocument);
    front.Show(true, true);
    GWSetDocumentWindoidsMaximized(true, nullptr);
    EXPECT_TRUE(GWAreDocumentWindoidsMaximized()) << "the nested off did nothing";
    EXPECT_FALSE(nesting.IsShownFlag());
    EXPECT_TRUE(front.IsShownFlag());
}

} // namespace
