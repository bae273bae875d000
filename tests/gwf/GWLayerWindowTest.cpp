// The layer window on the headless desktop: its background, the activation within its layers,
// the monitors, the modal dimming, the menu layer and the drag item above everything.
#include "GWLayerWindowFixture.h"

#include "GWFrameworkServices.h"
#include "GWGradientPart.h"
#include "GWImagePart.h"
#include "GWMenuWindoid.h"
#include "GWMessages.h"
#include "GWSolidColorPart.h"
#include "GWWindoidPart.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRMemMgr.h"
#include "QRRegion.h"

#include <gtest/gtest.h>

namespace {

using namespace GWTest;

// A window living in a layer without a platform window of its own, filled with one colour.
class TStandInWindoid final : public TGWBaseWindow {
public:
    // Opening, selecting and taking the focus are empty because there is no platform window to act
    // on, so the tests can activate the windoid and watch only its own state.
    void Open() override {}
    void ClientSelect() override {}
    void ClientTakeFocus() override {}
    // Without a platform frame there is no border to add, so the frame is simply the bounds in
    // root coordinates.
    void GetFrameRect(TQRRect& out) override { GetBoundsInRoot(out); }
    void SetFrameRect(const TQRRect&, bool, bool) override {}
    // Names the leaf part's SetShown explicitly, so showing the frame changes the part's state
    // without going through an override that expects a platform window.
    void ShowFrame(bool show, bool) override { TGWLeafPart::SetShown(show, false); }
    // Only a click inside the windoid is counted and taken, so the counter tells a test exactly
    // which windoid a hit test reached.
    int32 TakeClick(const TQRPoint& point, uint32) override
    {
        if (!ContainsPoint(point))
            return kGWClickNotTaken;
        ++clicks;
        return kGWClickTaken;
    }

    // Counts each drawing before passing it on, which lets a test prove that the screen was
    // restored without the part tree being drawn.
    void DrawClipped(TQRPort& port, const TQRRect& area) override
    {
        ++draws;
        TGWBaseWindow::DrawClipped(port, area);
    }

    int32 clicks = 0;
    int32 draws = 0;
};

// Spreads 0xRRGGBB over 16-bit channels. Multiplying by 0x101 repeats the byte, so 0x2060C0
// becomes 0x2020, 0x6060, 0xC0C0 and 0xFF reaches the full 0xFFFF.
TQRRGB48 Channels(uint32 rgb)
{
    return {uint16(((rgb >> 16) & 0xFF) * 0x101), uint16(((rgb >> 8) & 0xFF) * 0x101), uint16((rgb & 0xFF) * 0x101)};
}

// The inverse of Channels: it keeps the high byte of each channel, so 0xC0C0 gives 0xC0 and a
// colour survives the round trip exactly. Low bytes are dropped, not rounded.
uint32 Rgb(const TQRRGB48& color)
{
    return uint32(color.red >> 8) << 16 | uint32(color.green >> 8) << 8 | uint32(color.blue >> 8);
}

class GWLayerWindowTest : public TLayerWindowTest {
protected:
    void TearDown() override
    {
        // The windoids are detached while the layer window of the base fixture is still there, so
        // the base TearDown has to run last.
        for (TQRCountedPtr<TStandInWindoid>& windoid : fWindoids)
            windoid->Detach();
        fWindoids.clear();
        TLayerWindowTest::TearDown();
    }

    // A part of the bounds filled with the colour.
    static TQRCountedPtr<TGWSolidColorPart> SolidPart(const TQRRect& bounds, uint32 rgb)
    {
        // The part belongs to no parent yet. The caller either adds it to a windoid or puts it
        // directly on the layer window, and has to keep the pointer while it needs the part.
        TQRCountedPtr<TGWSolidColorPart> part;
        TGWSolidColorPart::Create(part);
        part->SetColor({Channels(rgb), 0});
        part->SetBounds(bounds, false, false);
        return part;
    }

    // A windoid of the bounds (layer coordinates) filled with the colour, at the back of its
    // layer or in front.
    TStandInWindoid& Windoid(int32 layer, const TQRRect& bounds, uint32 rgb, bool front = false)
    {
        TQRCountedPtr<TStandInWindoid> windoid;
        windoid.Adopt(new TStandInWindoid);
        windoid->SetBounds(bounds, false, false);
        // The child's bounds are relative to the windoid, hence the origin 0, 0: a windoid at
        // {100, 100, 400, 300} gets a child of {0, 0, 300, 200}.
        windoid->AddChild(SolidPart({0, 0, bounds.Width(), bounds.Height()}, rgb).Get());
        // Inserted only once it has its bounds and its filling. Inserting in front also makes the
        // windoid active, which several tests build on.
        fLayer->GetLayer(layer)->InsertWindoid(windoid.Get(), front);
        fWindoids.push_back(windoid);
        // The reference stays good until TearDown or an explicit clear, because fWindoids holds a
        // counted pointer. Growth of the vector moves the pointers, not the windoids.
        return *windoid.Get();
    }

    // In order of creation, so a test may address a windoid by index.
    std::vector<TQRCountedPtr<TStandInWindoid>> fWindoids;
};

// ---- The process's layer window ----------------------------------------------------------------

TEST_F(GWLayerWindowTest, TheProcesssLayerWindowFromStartToShutDown)
{
    EXPECT_EQ(GWGetLayerWindow(), fLayer.Get());
    TQRCountedPtr<TGWDesktopWindow> copy;
    GWCopyLayerWindow(copy);
    EXPECT_EQ(copy.Get(), fLayer.Get());
    EXPECT_TRUE(GWFrameworkServices().HasLayerWindow());
    EXPECT_TRUE(fClient->IsVisible());
    EXPECT_STREQ(fLayer->GetClassName(), "TGWWindow");
    // The desktop is not a window the user can close, so it refuses.
    EXPECT_FALSE(fLayer->CanCloseNow());
    // The first drawing makes the back buffer; the desktop was invalidated at the start.
    EXPECT_TRUE(fLayer->HasPendingArea());
    Draw();
    EXPECT_NE(fLayer->GetBackBuffer(), nullptr);

    // The fixture still holds fLayer; what goes away here is the process's access to it, which the
    // following calls check one by one.
    GWDestroyLayerWindow();
    EXPECT_EQ(GWGetLayerWindow(), nullptr);
    GWCopyLayerWindow(copy);
    // Copying when there is no layer window clears the pointer instead of leaving the earlier
    // reference in it.
    EXPECT_FALSE(copy);
    TGWFrameworkServices& services = GWFrameworkServices();
    EXPECT_FALSE(services.HasLayerWindow());
    TQRRect rect;
    EXPECT_FALSE(services.GetLayerUsableRect(rect));
    services.GetLayerMonitorRect({10, 10}, rect);
    // With no layer window the monitor rectangle comes back inverted, left beyond right, so a
    // caller can tell it from a real one.
    EXPECT_GT(rect.left, rect.right);
    TQRPoint point = {10, 20};
    services.LayerScreenToLocal(point);
    // With no layer window there is no origin to convert by, and the point stays as it was.
    EXPECT_EQ(point, (TQRPoint{10, 20}));
}

// ---- Background ----------------------------------------------------------------------------------

TEST_F(GWLayerWindowTest, GradientOverTheTextureWithSidePictures)
{
    Draw();
    WriteShot("layer-desktop");
    TGWGradientPart* gradient = fLayer->GetGradientBackground();
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->GetImageID(), kGWDesktopTextureID);
    // Child 0 is the backmost part, so everything else on the desktop is drawn over the gradient.
    EXPECT_EQ(fLayer->GetChildAt(0), gradient);
    EXPECT_EQ(fLayer->GetSolidBackground(), nullptr);
    ASSERT_NE(fLayer->GetLeftPicture(), nullptr);
    ASSERT_NE(fLayer->GetRightPicture(), nullptr);
    TQRRect left;
    TQRRect right;
    fLayer->GetLeftPicture()->GetBoundsToParent(left);
    fLayer->GetRightPicture()->GetBoundsToParent(right);
    // The side pictures are 48 pixels wide, span the full height and sit against the edges of the
    // 800 by 600 desktop: 800 - 48 = 752.
    EXPECT_EQ(left, (TQRRect{0, 0, 48, 600}));
    EXPECT_EQ(right, (TQRRect{752, 0, 800, 600}));

    // The texture repeats every 128 pixels; the ramp darkens the top more than the bottom.
    const int32 top = Luminance(LayerPixel({300, 2}));
    // Row 514 is exactly four texture repeats below row 2, so both pixels show the same spot of
    // the texture and any difference in brightness comes from the ramp.
    const int32 bottom = Luminance(LayerPixel({300, 2 + 4 * 128}));
    EXPECT_GT(bottom, top + 10) << top << " " << bottom;

    // Without the pictures the edges show the textured desktop as the middle does.
    const uint32 withPicture = LayerPixel({20, 300});
    // Leaving out the pictures flag takes the pictures off the desktop but keeps the parts, which
    // is why GetLeftPicture can still be asked for its parent below.
    fLayer->SetupBackground(kGWBackgroundGradient);
    Redraw();
    EXPECT_EQ(fLayer->GetLeftPicture()->GetParent(), nullptr);
    // Columns 20 and 660 are five repeats apart on the same row, so the texture and the ramp
    // agree, and column 660 lies clear of where the right picture was.
    EXPECT_EQ(LayerPixel({20, 300}), LayerPixel({20 + 5 * 128, 300}));
    EXPECT_NE(LayerPixel({20, 300}), withPicture);
}

TEST_F(GWLayerWindowTest, PlainSchemeColourWithoutTheGradient)
{
    // Remembered before the switch, to show later that the gradient part is parked and reused, not
    // made anew.
    TGWGradientPart* gradient = fLayer->GetGradientBackground();
    fLayer->SetupBackground(kGWBackgroundPictures);
    Redraw();
    WriteShot("layer-plain");
    ASSERT_NE(fLayer->GetSolidBackground(), nullptr);
    EXPECT_EQ(fLayer->GetSolidBackground()->GetColor().index, kGWDesktopColorIndex);
    EXPECT_EQ(gradient->GetParent(), nullptr);
    EXPECT_EQ(fLayer->GetChildAt(0), fLayer->GetSolidBackground());
    // The expected colour is looked up in the scheme instead of written out, so the test holds
    // whatever the scheme's desktop colour is.
    const uint32 scheme = Rgb(QRGlobalColorScheme.GetColor(kGWDesktopColorIndex));
    EXPECT_TRUE(NearColor(LayerPixel({400, 10}), scheme, 1)) << std::hex << LayerPixel({400, 10});
    EXPECT_TRUE(NearColor(LayerPixel({400, 590}), scheme, 1));
    // SetupBackground replaces the whole set of flags: a call without the dimming flag turns
    // dimming off.
    EXPECT_FALSE(fLayer->DimsWhenModal());

    // The gradient comes back as the same part, at the back again.
    fLayer->SetupBackground(kGWBackgroundGradient | kGWBackgroundDimModal);
    EXPECT_EQ(fLayer->GetGradientBackground(), gradient);
    EXPECT_EQ(fLayer->GetChildAt(0), gradient);
    EXPECT_EQ(fLayer->GetSolidBackground()->GetParent(), nullptr);
    EXPECT_TRUE(fLayer->DimsWhenModal());
}

// ---- Windoids in layers --------------------------------------------------------------------------

TEST_F(GWLayerWindowTest, WindoidsOfSeveralLayersDrawInLayerOrder)
{
    // The document and the floating windoid overlap in {300, 200, 400, 300}, where the front one
    // must show. The deco windoid touches neither, so its colour proves only that its layer is
    // drawn.
    Windoid(kGWLayerDocument, {100, 100, 400, 300}, 0x2060C0);
    Windoid(kGWLayerFloating, {300, 200, 500, 400}, 0xE0A020);
    Windoid(kGWLayerDeco, {50, 350, 250, 450}, 0x30A050);
    Redraw();
    WriteShot("layer-windoids");
    EXPECT_EQ(LayerPixel({150, 150}), 0x2060C0u);
    EXPECT_EQ(LayerPixel({450, 350}), 0xE0A020u);
    // Where both lie, the floating layer is in front of the documents.
    EXPECT_EQ(LayerPixel({350, 250}), 0xE0A020u);
    EXPECT_EQ(LayerPixel({100, 400}), 0x30A050u);
    // Beside them the desktop.
    const uint32 desktop = LayerPixel({600, 150});
    EXPECT_NE(desktop, 0x2060C0u);
    EXPECT_NE(desktop, 0xE0A020u);
    EXPECT_EQ(fLayer->FindLayer(fWindoids[1].Get()), kGWLayerFloating);
    EXPECT_EQ(fLayer->GetTopWindoid(kGWLayerDocument), fWindoids[0].Get());
    // An empty layer and an index beyond the last layer both answer null here, whereas AddToLayer
    // throws for such an index.
    EXPECT_EQ(fLayer->GetTopWindoid(kGWLayerMenu), nullptr);
    EXPECT_EQ(fLayer->GetTopWindoid(6), nullptr);
}

TEST_F(GWLayerWindowTest, AClickBesideEveryWindoidReachesTheBackground)
{
    TStandInWindoid& windoid = Windoid(kGWLayerDocument, {100, 100, 400, 300}, 0x2060C0);
    // No layer may claim a point where it has no windoid; otherwise the click would stop at an
    // empty layer and never get to the background.
    for (int32 i = 0; i < kGWLayerCount; ++i)
        EXPECT_FALSE(fLayer->GetLayer(i)->ContainsPoint({600, 500}));
    int32 result = kGWClickNotTaken;
    fLayer->HitTest(result, {600, 500}, 0);
    // Only the lowest bit says whether the click was taken, so the checks mask it and leave open
    // what else the background puts in the result.
    EXPECT_EQ(result & 1, 0);
    fLayer->HitTest(result, {150, 150}, 0);
    EXPECT_EQ(result & 1, 1);
    EXPECT_EQ(windoid.clicks, 1);

    TQRCountedPtr<TGWLeafPart> found;
    fLayer->FindWindoidAt({150, 150}, found);
    EXPECT_EQ(found.Get(), &windoid);
    fLayer->FindWindoidAt({600, 500}, found);
    EXPECT_FALSE(found);
    TQRCountedPtr<IGWPart> part;
    fLayer->FindPartAt({150, 150}, part, true);
    ASSERT_TRUE(part);
    // FindPartAt goes on to the innermost part, here the colour part filling the windoid, while
    // FindWindoidAt above stops at the windoid itself.
    EXPECT_EQ(part->GetLeafPart()->GetParent(), &windoid);
}

// ---- Activation ----------------------------------------------------------------------------------

TEST_F(GWLayerWindowTest, ActivationWithinALayer)
{
    // Inserted in front, the windoid becomes active at once, with no separate call to Activate.
    TStandInWindoid& a = Windoid(kGWLayerDocument, {10, 10, 100, 100}, 0x102030, true);
    EXPECT_TRUE(a.IsActive());
    // At the back: nothing changes.
    TStandInWindoid& b = Windoid(kGWLayerDocument, {20, 20, 110, 110}, 0x203040);
    EXPECT_EQ(fLayer->GetLayer(kGWLayerDocument)->GetChildAt(0), &b);
    EXPECT_TRUE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    // To the front: the old front goes inactive.
    EXPECT_TRUE(fLayer->GetLayer(kGWLayerDocument)->MoveChild(&b, true));
    EXPECT_TRUE(b.IsActive());
    EXPECT_FALSE(a.IsActive());
    EXPECT_EQ(fLayer->GetTopWindoid(kGWLayerDocument), &b);
    // A single windoid brought forward is made active.
    TStandInWindoid& c = Windoid(kGWLayerTool, {30, 30, 50, 50}, 0x304050);
    // Being alone in the layer is not enough: a windoid inserted at the back stays inactive until
    // an activation pass or a move to the front.
    EXPECT_FALSE(c.IsActive());
    // The result says whether the order changed. With a single child there is nothing to reorder,
    // so it is false although the windoid is activated.
    EXPECT_FALSE(fLayer->GetLayer(kGWLayerTool)->MoveChild(&c, true));
    EXPECT_TRUE(c.IsActive());
    // Layer windoids enter only through the layer's own insertion.
    TQRCountedPtr<TGWLeafPart> stray;
    TGWLeafPart::Create(stray);
    fLayer->GetLayer(kGWLayerTool)->AddChild(stray.Get());
    EXPECT_EQ(stray->GetParent(), nullptr);
}

// When the last dialog leaves, the front floating windoid is made active if there is one and it is
// shown; failing that, the front document is. A hidden floating windoid must not swallow the
// activation.
TEST_F(GWLayerWindowTest, RemovingTheLastDialogFallsBackToFloatingThenDocuments)
{
    struct TCase {
        const char* what;
        bool floating;
        bool hiddenFloating;
    };
    const TCase cases[] = {
        {"floating windoid shown", true, false},
        {"floating windoid hidden", true, true},
        {"no floating windoid", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TStandInWindoid& document = Windoid(kGWLayerDocument, {10, 10, 100, 100}, 0x102030);
        TStandInWindoid* floating = nullptr;
        if (c.floating) {
            floating = &Windoid(kGWLayerFloating, {20, 20, 110, 110}, 0x203040);
            floating->TGWLeafPart::SetShown(!c.hiddenFloating, false);
        }
        TStandInWindoid& dialog = Windoid(kGWLayerDialog, {30, 30, 120, 120}, 0x304050, true);
        // Deactivated by hand so that an active document after the removal can only come from the
        // fallback.
        document.Activate(false);
        EXPECT_TRUE(dialog.IsActive());
        fLayer->GetLayer(kGWLayerDialog)->RemoveChild(&dialog);
        EXPECT_FALSE(dialog.IsActive());
        // The expected winner: a shown floating windoid gives true, a hidden or absent one gives
        // false, and then the document has to be active instead.
        const bool floatingActive = floating && !c.hiddenFloating;
        if (floating) {
            EXPECT_EQ(floating->IsActive(), floatingActive);
        }
        EXPECT_EQ(document.IsActive(), !floatingActive);
        // Emptied after every case, so that a windoid of one case cannot be the one the next case
        // falls back to.
        for (TQRCountedPtr<TStandInWindoid>& windoid : fWindoids) {
            windoid->RemoveFromParent();
            windoid->Detach();
        }
        fWindoids.clear();
    }
}

// Activating the layer window makes the front windoid of each layer active. The windoids inserted
// at the back of the floating and tool layers start inactive, so the first round already shows the
// pass at work.
TEST_F(GWLayerWindowTest, TheFramesActivationRunsThePassInEveryLayer)
{
    TStandInWindoid& back = Windoid(kGWLayerDocument, {10, 10, 100, 100}, 0x102030);
    TStandInWindoid& document = Windoid(kGWLayerDocument, {20, 20, 110, 110}, 0x203040, true);
    TStandInWindoid& palette = Windoid(kGWLayerFloating, {30, 30, 120, 120}, 0x304050);
    TStandInWindoid& tool = Windoid(kGWLayerTool, {40, 40, 130, 130}, 0x405060);
    // The pass ignores the flag: even Activate(false) leaves the front windoids active.
    for (bool flag : {false, true}) {
        fLayer->Activate(flag);
        EXPECT_TRUE(document.IsActive());
        EXPECT_TRUE(palette.IsActive());
        EXPECT_TRUE(tool.IsActive());
        EXPECT_FALSE(back.IsActive());
    }
}

// ---- Windoids entering and leaving layers, and docking ---------------------------------------------

class GWLayerWindoidTest : public GWLayerWindowTest {
protected:
    // Makes a windoid meant for the layer but does not insert it; entering, leaving and docking
    // are what the tests do themselves.
    TGWWindoidPart& NewWindoid(int32 layer)
    {
        TQRCountedPtr<TGWWindoidPart> windoid;
        windoid.Adopt(new TGWWindoidPart(layer));
        fRealWindoids.push_back(windoid);
        return *windoid.Get();
    }
    void TearDown() override
    {
        for (TQRCountedPtr<TGWWindoidPart>& windoid : fRealWindoids) {
            // Taken out of the parent before being detached, and both before the base fixture
            // takes down the layer window.
            windoid->RemoveFromParent();
            windoid->Detach();
        }
        fRealWindoids.clear();
        GWLayerWindowTest::TearDown();
    }
    std::vector<TQRCountedPtr<TGWWindoidPart>> fRealWindoids;
};

TEST_F(GWLayerWindoidTest, WindoidsEnterAtTheBackAndLeaveTheirLayer)
{
    TGWWindoidPart& first = NewWindoid(kGWLayerFloating);
    TGWWindoidPart& second = NewWindoid(kGWLayerFloating);
    fLayer->AddToLayer(kGWLayerFloating, &first);
    fLayer->AddToLayer(kGWLayerFloating, &second);
    TGWLayerPart* layer = fLayer->GetLayer(kGWLayerFloating);
    ASSERT_EQ(layer->GetChildCount(), 2u);
    // AddToLayer inserts at the back: the second windoid becomes child 0, and the first one, now
    // child 1, stays on top.
    EXPECT_EQ(layer->GetChildAt(0), &second);
    EXPECT_EQ(first.GetLayerNode(), layer);
    EXPECT_EQ(fLayer->FindLayer(&second), kGWLayerFloating);
    EXPECT_EQ(fLayer->GetTopWindoid(kGWLayerFloating), &first);

    fLayer->RemoveWindoid(&first);
    EXPECT_EQ(first.GetParent(), nullptr);
    EXPECT_EQ(first.GetLayerNode(), nullptr);
    EXPECT_EQ(fLayer->FindLayer(&first), -1);
    // Between layers nothing happens; a layer that does not exist is refused.
    fLayer->AddToLayer(-1, &first);
    fLayer->RemoveFromLayer(-1, &second);
    EXPECT_EQ(first.GetParent(), nullptr);
    EXPECT_EQ(second.GetParent(), layer);
    try {
        // kGWLayerCount is one past the last layer, the smallest index that must be refused. The
        // check after the catch shows that the refusal left the windoid unparented.
        fLayer->AddToLayer(kGWLayerCount, &first);
        ADD_FAILURE() << "no layer 6";
    } catch (const TQRException& e) {
        EXPECT_EQ(uint32(e.GetCode()), 0x80010005u);
    }
    EXPECT_EQ(first.GetParent(), nullptr);
}

TEST_F(GWLayerWindoidTest, DockListsPerSide)
{
    TGWWindoidPart& palette = NewWindoid(kGWLayerFloating);
    // Side 2 is the only one allowed, so in the table below side 4 fails because of the windoid,
    // while 0 and 5 are refused as sides.
    palette.AllowDockAt(2);
    struct TCase {
        const char* what;
        int32 side;
        bool docks;
    };
    const TCase cases[] = {
        {"side 0", 0, false}, {"side 5", 5, false}, {"a side it may not dock at", 4, false}, {"its side", 2, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(fLayer->Dock(&palette, c.side), c.docks) << c.what;
    std::vector<TGWWindoidPart*> list;
    fLayer->CopyDockList(2, list);
    EXPECT_EQ(list, (std::vector<TGWWindoidPart*>{&palette}));
    // The list still holds the palette from the call before, so its being empty shows that an
    // unknown side clears the caller's list.
    fLayer->CopyDockList(7, list);
    EXPECT_TRUE(list.empty());

    // Docked already (its dock side set): refused; undocked from the side it holds.
    palette.SetDockSideValue(2);
    EXPECT_FALSE(fLayer->Dock(&palette, 2));
    EXPECT_TRUE(fLayer->Undock(&palette));
    // The value still says side 2, but the list no longer holds the windoid, so there is nothing
    // to undock. With the value at 0 below there is not even a list to look in.
    EXPECT_FALSE(fLayer->Undock(&palette));
    palette.SetDockSideValue(0);
    EXPECT_FALSE(fLayer->Undock(&palette));
    EXPECT_FALSE(fLayer->Undock(nullptr));
    try {
        // Unlike Undock, which answers false for null, Dock treats it as an error and throws.
        fLayer->Dock(nullptr, 1);
        ADD_FAILURE() << "docked nothing";
    } catch (const TQRException& e) {
        EXPECT_EQ(uint32(e.GetCode()), 0x80010005u);
    }

    // Detaching the layer window leaves no windoid in its lists.
    EXPECT_TRUE(fLayer->Dock(&palette, 2));
    fLayer->Detach();
    fLayer->CopyDockList(2, list);
    EXPECT_TRUE(list.empty());
}

// ---- The drag item ---------------------------------------------------------------------------------

TEST_F(GWLayerWindowTest, TheDragItemIsDrawnAboveEveryLayer)
{
    Windoid(kGWLayerMenu, {100, 100, 300, 300}, 0x2060C0);
    TQRCountedPtr<TGWSolidColorPart> item = SolidPart({150, 150, 250, 250}, 0xC03030);
    GWFrameworkServices().AddLayerTopChild(*item.Get());
    EXPECT_EQ(fLayer->GetLastChild(), item.Get());
    // The item is a child of the layer window itself, after all the layers, so it counts as being
    // in none of them.
    EXPECT_EQ(fLayer->FindLayer(item.Get()), -1);
    Redraw();
    WriteShot("layer-drag-item");
    EXPECT_EQ(LayerPixel({200, 200}), 0xC03030u);
    EXPECT_EQ(LayerPixel({120, 120}), 0x2060C0u);
    // Removed by hand because TearDown looks only after the windoids in fWindoids.
    item->RemoveFromParent();
}

TEST_F(GWLayerWindowTest, ADragItemMovedInStepsLeavesWhatAWholeRedrawDraws)
{
    Windoid(kGWLayerDocument, {100, 100, 400, 300}, 0x2060C0);
    Windoid(kGWLayerFloating, {250, 150, 350, 350}, 0x30A050);
    TQRCountedPtr<TGWSolidColorPart> item = SolidPart({120, 120, 180, 180}, 0xC03030);
    GWFrameworkServices().AddLayerTopChild(*item.Get());
    Redraw();
    // Each step recomputes the regions only where the item was and is.
    for (int32 step = 1; step < 10; ++step) {
        // The item is 60 by 60 and moves 20 right and 10 down each step. After step 9 it covers
        // {300, 210, 360, 270}, partly over the floating windoid and partly over the document.
        item->MoveTo({120 + 20 * step, 120 + 10 * step}, true, false);
        Draw();
    }
    WriteShot("layer-drag-item-moved");
    EXPECT_EQ(LayerPixel({330, 240}), 0xC03030u) << "the item's new place, over the floating windoid";
    EXPECT_EQ(LayerPixel({150, 150}), 0x2060C0u) << "its first place";
    EXPECT_EQ(LayerPixel({300, 320}), 0x30A050u) << "the floating windoid below its path";
    std::vector<uint32> stepped;
    int32 width = 0;
    int32 height = 0;
    ASSERT_TRUE(fBackEnd->ComposeScreen(0, stepped, width, height));
    // Marks all regions for recomputing, so the second picture owes nothing to the regions updated
    // step by step and can serve as the reference.
    fLayer->SetRegionsDirty();
    Redraw();
    std::vector<uint32> whole;
    ASSERT_TRUE(fBackEnd->ComposeScreen(0, whole, width, height));
    // Has to stop the test on a mismatch, since the loop below indexes both pictures by the size
    // of one.
    ASSERT_EQ(stepped.size(), whole.size());
    size_t differing = 0;
    for (size_t i = 0; i < whole.size(); ++i)
        differing += stepped[i] != whole[i];
    EXPECT_EQ(differing, 0u);
    item->RemoveFromParent();
}

// ---- The back buffer --------------------------------------------------------------------------------

TEST_F(GWLayerWindowTest, APaintRequestIsAnsweredFromTheBuffer)
{
    TStandInWindoid& windoid = Windoid(kGWLayerDocument, {100, 100, 300, 300}, 0x2060C0);
    Draw();
    ASSERT_NE(fLayer->GetBackBuffer(), nullptr);
    TQRPortPtr buffer;
    fLayer->GetBackBuffer()->CopyCurrentPort(buffer);
    TQRPortPtr snapshot;
    fLayer->CopyScreenSnapshotPort(snapshot);
    // The snapshot is the back buffer's own port, not a copy of its picture.
    EXPECT_EQ(buffer.Get(), snapshot.Get());
    // Something else drew on the screen; the platform's paint request puts the buffer's
    // picture back without drawing the tree.
    TQRPortPtr screen;
    // Drawing through the client's port goes round the back buffer, so the screen and the buffer
    // now differ.
    fClient->CopyPort(screen);
    screen->FillRect({150, 150, 250, 250}, Channels(0xC03030));
    screen->Flush(false);
    // Makes sure the foreign colour really arrived; without this the check after the update could
    // pass with nothing restored.
    ASSERT_EQ(LayerPixel({200, 200}), 0xC03030u);
    const int32 draws = windoid.draws;
    TQRRect area = {0, 0, 800, 600};
    // Invalidates the platform window, not the layer window. The tree has no pending area of its
    // own, so the update needs only the buffer.
    fClient->InvalidateRect(area);
    fLayer->HandleUpdateEvent();
    EXPECT_EQ(LayerPixel({200, 200}), 0x2060C0u);
    EXPECT_EQ(windoid.draws, draws);
    EXPECT_FALSE(fLayer->HasPendingArea());
}

// An update that runs out of memory at any step, however far it came, leaves no context or
// bitmap behind and the next one shows the window whole.
TEST_F(GWLayerWindowTest, AnUpdateThatRunsOutOfMemoryLeavesTheNextOneWhole)
{
    TStandInWindoid& windoid = Windoid(kGWLayerDocument, {100, 100, 300, 300}, 0x2060C0);
    // Draws once beforehand, so that the back buffer and whatever else outlives an update are
    // already part of the count taken next.
    Redraw();
    const int32 objects = QRShim::CountLiveObjects();
    bool failed = true;
    // Fails the first allocation, then the second, and so on, until an update finishes before the
    // nth is reached. With five allocations, rounds 1 to 5 fail and round 6 ends the loop.
    for (uint32 nth = 1; failed; ++nth) {
        SCOPED_TRACE(nth);
        windoid.Invalidate();
        QRMemMgr::FailAllocation(nth);
        try {
            Draw();
        } catch (const TQRException&) {
        }
        failed = QRMemMgr::AllocationFailed();
        // Switched off after the outcome is read and before the recovery drawing, which must not
        // fail itself.
        QRMemMgr::FailAllocation(0);
        Redraw();
        // The count is compared in every round, so a context or bitmap left behind shows up at the
        // very step that leaked it, which the trace names.
        ASSERT_EQ(QRShim::CountLiveObjects(), objects);
        ASSERT_EQ(LayerPixel({200, 200}), 0x2060C0u);
        ASSERT_FALSE(fLayer->HasPendingArea());
    }
}

// ---- Modal dimming ---------------------------------------------------------------------------------

TEST_F(GWLayerWindowTest, TheFirstModalPartDimsOnceAndNestedOnesDoNot)
{
    TStandInWindoid& dialog = Windoid(kGWLayerDialog, {300, 200, 500, 400}, 0xE0E0E0, true);
    Windoid(kGWLayerMenu, {600, 50, 700, 150}, 0x20A020);
    Draw();
    TQRRGB48 before;
    ASSERT_TRUE(fLayer->GetScreenPixel({100, 100}, before));
    const uint32 desktop = Rgb(before);

    // Setting the modal part dims the screen at once; the pixel is read back with no drawing asked
    // for in between.
    fLayer->SetModalPart(&dialog);
    TQRRGB48 dimmed;
    ASSERT_TRUE(fLayer->GetScreenPixel({100, 100}, dimmed));
    // Dimming halves each channel. The mask removes the bit that the shift carries in from the
    // channel above: 0x018040 shifts to 0x00C020 and is masked to 0x004020. A deviation of 2 is
    // allowed.
    EXPECT_TRUE(NearColor(Rgb(dimmed), (desktop >> 1) & 0x7F7F7F, 2)) << std::hex << Rgb(dimmed);
    // Redrawn, everything below the dialogs stays dimmed, the dialogs and the menus do not.
    Redraw();
    WriteShot("layer-modal");
    EXPECT_LT(Luminance(LayerPixel({100, 100})), Luminance(desktop) - 20);
    EXPECT_EQ(LayerPixel({400, 300}), 0xE0E0E0u);
    EXPECT_EQ(LayerPixel({650, 100}), 0x20A020u);

    // A nested modal part does not dim again.
    TStandInWindoid& inner = Windoid(kGWLayerDialog, {350, 250, 450, 350}, 0xA0A0A0, true);
    // The desktop is already dimmed for the outer dialog. Dimming again would halve the pixel a
    // second time, so it has to equal the first dimmed value exactly.
    fLayer->SetModalPart(&inner);
    Draw();
    TQRRGB48 again;
    ASSERT_TRUE(fLayer->GetScreenPixel({100, 100}, again));
    EXPECT_EQ(Rgb(again), Rgb(dimmed));
    EXPECT_EQ(fLayer->GetModalPart(), &inner);

    fLayer->ClearModalPart();
    // Clearing the modal part brings back the exact original colour, although a nested part was
    // set last and the outer one was never restored separately.
    EXPECT_EQ(LayerPixel({100, 100}), desktop);
    EXPECT_EQ(fLayer->GetModalPart(), nullptr);
}

TEST_F(GWLayerWindowTest, WithoutDimmingAModalPartChangesNothingOutsideItself)
{
    // The same desktop as usual but without the dimming flag.
    fLayer->SetupBackground(kGWBackgroundGradient | kGWBackgroundPictures);
    TStandInWindoid& dialog = Windoid(kGWLayerDialog, {300, 200, 500, 400}, 0xE0E0E0, true);
    Redraw();
    const uint32 desktop = LayerPixel({100, 100});
    fLayer->SetModalPart(&dialog);
    Redraw();
    EXPECT_EQ(LayerPixel({100, 100}), desktop);
    EXPECT_EQ(LayerPixel({400, 300}), 0xE0E0E0u);
    fLayer->ClearModalPart();
}

TEST_F(GWLayerWindowTest, OutsideTheWindowThereIsNoPixel)
{
    Draw();
    // Recognisable values, to show that a failed read leaves the caller's colour untouched. Column
    // 900 lies beyond the 800 pixel wide window.
    TQRRGB48 color = {1, 2, 3};
    EXPECT_FALSE(fLayer->GetScreenPixel({900, 100}, color));
    EXPECT_EQ(color, (TQRRGB48{1, 2, 3}));
}

// A part whose invalidation fails, as a modal part of a failing run does.
class TFailingPart final : public TGWLeafPart {
public:
    // SetModalPart invalidates the part it is given, so this throws from the middle of that call.
    void Invalidate() override { throw TQRException(kQRErrInternal); }
};

// An area waiting to be drawn must still be waiting after SetModalPart, whichever way the call
// goes, or that part of the screen would stay stale.
TEST_F(GWLayerWindowTest, PendingAreasSurviveEveryModalPath)
{
    struct TCase {
        const char* what;
        bool drawnFirst;
        bool nested;
        bool failing;
        bool dims;
    };
    const TCase cases[] = {
        {"dimming the drawn desktop", true, false, false, true},
        {"dimming before the first drawing", false, false, false, true},
        {"a nested modal part", true, true, false, true},
        {"without dimming", true, false, false, false},
        {"a failing modal part", true, false, true, true},
    };
    const TQRRect waiting = {40, 40, 60, 60};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        fLayer->SetDimsWhenModal(c.dims);
        if (c.drawnFirst)
            Draw();
        TQRCountedPtr<TGWLeafPart> outer;
        TGWLeafPart::Create(outer);
        if (c.nested)
            fLayer->SetModalPart(outer.Get());
        // Invalidated after the outer modal part and just before the one under test, so only that
        // second call could lose the area.
        fLayer->InvalidateRect(waiting);
        TQRCountedPtr<TGWLeafPart> modal;
        if (c.failing)
            modal.Adopt(new TFailingPart);
        else
            TGWLeafPart::Create(modal);
        try {
            fLayer->SetModalPart(modal.Get());
            // Reached only when nothing was thrown, so together with the check in the catch it
            // demands an exception in the failing case and in no other.
            EXPECT_FALSE(c.failing);
        } catch (const TQRException& e) {
            EXPECT_TRUE(c.failing);
        }
        TQRRegion pending;
        fLayer->CopyPendingRegion(pending);
        TQRRegion missing;
        missing.SetRect(waiting);
        // What remains is the part of the waiting area that is no longer pending. The pending
        // region may be larger, even the whole window, but it must cover all of the waiting
        // rectangle.
        missing.Subtract(pending);
        EXPECT_TRUE(missing.IsEmpty());
        // Also needed after the failing case, so that the next one does not begin as a nested
        // modal run.
        fLayer->ClearModalPart();
    }
}

TEST_F(GWLayerWindowTest, AModalRunHitTestsTheMenusFirstThenTheModalPartOnly)
{
    TStandInWindoid& document = Windoid(kGWLayerDocument, {10, 10, 200, 200}, 0x102030);
    TStandInWindoid& dialog = Windoid(kGWLayerDialog, {300, 200, 500, 400}, 0xE0E0E0, true);
    TStandInWindoid& menu = Windoid(kGWLayerMenu, {100, 100, 150, 150}, 0x20A020);
    fLayer->SetModalPart(&dialog);
    int32 result = kGWClickNotTaken;
    fLayer->HitTest(result, {50, 50}, 0);
    EXPECT_EQ(result & 1, 0);
    EXPECT_EQ(document.clicks, 0);
    // The point lies in the document as well as in the menu. The menu gets the click although it
    // is not the modal part, which keeps menus usable during a modal run.
    fLayer->HitTest(result, {120, 120}, 0);
    EXPECT_EQ(result, kGWClickTaken);
    EXPECT_EQ(menu.clicks, 1);
    fLayer->HitTest(result, {350, 250}, 0);
    EXPECT_EQ(dialog.clicks, 1);
    fLayer->ClearModalPart();
    // The same point that was refused during the modal run reaches the document again.
    fLayer->HitTest(result, {50, 50}, 0);
    EXPECT_EQ(document.clicks, 1);
}

// ---- The menu layer ----------------------------------------------------------------------------------

// An open popup menu: records that it was asked to close, takes releases and keys when told.
class TFakeMenu final : public TGWNodePart, public IGWMenuWindoid {
public:
    // Both bases declare the reference counting, so one override serves both, and pointers of
    // either type share the node part's single count.
    int32 AddRef() override { return TGWNodePart::AddRef(); }
    int32 Release() override { return TGWNodePart::Release(); }
    void AddItem(TGWMenu&) override {}
    void FinishBuilding(int32) override {}
    TGWHandler* GetAnchor() override { return anchor.Get(); }
    void SetAnchor(TGWHandler* handler) override { anchor = handler; }
    void SetDecorated(bool) override {}
    void PopUpAt(const TQRPoint&) override {}
    void ShowMenuBar(int32) override {}
    // Only counts and leaves the menu registered as open, so later requests to close reach it
    // again and the counts add up.
    void CloseMenu() override { ++closes; }
    void Discard() override {}
    void Invalidate() override { TGWNodePart::Invalidate(); }
    bool IsMenuBar() override { return false; }
    bool IsShown() override { return TGWNodePart::IsShown(); }
    const TGWMenuColorStyle& GetColorStyle(int32) override { return fStyle; }
    bool GetNotify() override { return false; }
    bool GetPost() override { return false; }
    TGWMenu* GetMenu() override { return nullptr; }
    bool Hilite(TGWMenuItemPart*, bool) override { return false; }
    TGWMenu* GetHilitedItem() override { return nullptr; }
    void ShowWithFirstRow() override {}
    TGWNodePart* GetTitleParent() override { return nullptr; }
    // The comma counts the key first and then returns the prepared answer, so a menu that refuses
    // still shows that it was asked. MouseUp does the same.
    bool HandleKeyDown(TQREvent&) override { return ++keys, takesKeys; }
    bool MouseUp(TQREvent&) override { return ++releases, takesRelease; }
    void CloseCascade() override { ++cascades; }
    int32 TakeClick(const TQRPoint&, uint32) override
    {
        // Raises the flag that tells the layer window a menu took the click; without it the open
        // popups would be closed.
        GWSetMenuTookClick(true);
        return kGWClickTaken;
    }

    TQRCountedPtr<TGWHandler> anchor;
    int32 closes = 0;
    int32 keys = 0;
    int32 releases = 0;
    int32 cascades = 0;
    bool takesKeys = false;
    bool takesRelease = false;

private:
    TGWMenuColorStyle fStyle;
};

// Remembers the messages it gets.
class TRecordingHandler final : public TGWHandler {
public:
    // Returns true for every message, so each one counts as handled here.
    bool HandleMessage(int32 type, IGWHandler*, void*) override
    {
        messages.push_back(type);
        return true;
    }
    std::vector<int32> messages;
};

class GWMenuLayerTest : public GWLayerWindowTest {
protected:
    TFakeMenu& Menu(const TQRRect& bounds)
    {
        TQRCountedPtr<TFakeMenu> menu;
        menu.Adopt(new TFakeMenu);
        menu->SetBounds(bounds, false, false);
        // Two separate steps: the first makes the menu a child of the menu layer, the second
        // registers it as open. Only registered menus are asked about releases and keys and told
        // to close.
        fLayer->GetMenuHost()->InsertWindoid(menu.Get(), true);
        fLayer->GetMenuHost()->AddOpenMenu(menu.Get());
        fMenus.push_back(menu);
        return *menu.Get();
    }
    void TearDown() override
    {
        // The menus are detached before the plain windoids and the layer window, which the base
        // classes take down.
        for (TQRCountedPtr<TFakeMenu>& menu : fMenus)
            menu->Detach();
        fMenus.clear();
        GWLayerWindowTest::TearDown();
    }
    std::vector<TQRCountedPtr<TFakeMenu>> fMenus;
};

TEST_F(GWMenuLayerTest, OtherWindoidsStayInFrontOfTheOpenMenus)
{
    TGWMenuLayer& host = *fLayer->GetMenuHost();
    // The tip and the bar sit in the menu layer without being registered as open, which is what
    // makes them plain windoids to it.
    TStandInWindoid& tip = Windoid(kGWLayerMenu, {0, 0, 10, 10}, 0x101010, true);
    TFakeMenu& first = Menu({20, 20, 60, 60});
    TStandInWindoid& bar = Windoid(kGWLayerMenu, {0, 0, 800, 20}, 0x202020);
    TFakeMenu& second = Menu({40, 40, 80, 80});
    EXPECT_EQ(host.CountOpenMenus(), 2u);
    // Bringing the first menu forward puts the plain windoids back in front of both menus.
    EXPECT_TRUE(host.MoveChild(&first, false));
    ASSERT_EQ(host.GetChildCount(), 4u);
    EXPECT_EQ(host.GetChildAt(0), &second);
    EXPECT_EQ(host.GetChildAt(1), &first);
    const TGWLeafPart* front[] = {host.GetChildAt(2), host.GetChildAt(3)};
    // Only their place in front of both menus is fixed; the order between the tip and the bar is
    // left open.
    EXPECT_TRUE((front[0] == &tip && front[1] == &bar) || (front[0] == &bar && front[1] == &tip));
    // A menu taken off the list is no longer skipped.
    host.RemoveOpenMenu(&second);
    EXPECT_FALSE(host.IsOpenMenu(&second));
    EXPECT_EQ(host.CountOpenMenus(), 1u);
}

TEST_F(GWMenuLayerTest, AClickNoMenuTookClosesTheOpenPopups)
{
    TFakeMenu& first = Menu({20, 20, 60, 60});
    TFakeMenu& second = Menu({100, 20, 140, 60});
    int32 result = kGWClickNotTaken;
    fLayer->HitTest(result, {30, 30}, 0);
    EXPECT_EQ(result, kGWClickTaken);
    EXPECT_EQ(first.closes + second.closes, 0);
    // The flag is down again after the hit test, so a menu's click cannot keep the popups open at
    // the next one.
    EXPECT_FALSE(GWMenuTookClick());
    // The point is outside both menus, so nobody raises the flag and each open menu is asked to
    // close once.
    fLayer->HitTest(result, {400, 400}, 0);
    EXPECT_EQ(first.closes, 1);
    EXPECT_EQ(second.closes, 1);
    // A right click nothing takes closes them too; all but one on request.
    fLayer->GetMenuHost()->ShowContextMenu({400, 400}, 0);
    EXPECT_EQ(first.closes, 2);
    // The fake menus stay registered, so the counts run on: both stand at 2 after the right click,
    // and now only the second goes to 3.
    fLayer->GetMenuHost()->CloseOpenMenusExcept(&first);
    EXPECT_EQ(first.closes, 2);
    EXPECT_EQ(second.closes, 3);
}

TEST_F(GWMenuLayerTest, ReleasesAndKeysGoToTheOpenPopups)
{
    TGWMenuLayer& host = *fLayer->GetMenuHost();
    TFakeMenu& first = Menu({20, 20, 60, 60});
    TFakeMenu& second = Menu({100, 20, 140, 60});
    TQRCountedPtr<TRecordingHandler> anchor;
    anchor.Adopt(new TRecordingHandler);
    first.SetAnchor(anchor.Get());
    TQREvent event;
    // As long as no menu takes the release, every open one is asked, hence two in total.
    EXPECT_FALSE(host.MouseUp(event));
    EXPECT_EQ(first.releases + second.releases, 2);
    // The last registered is asked first; the one that takes it closes its cascade.
    first.takesRelease = true;
    second.takesRelease = true;
    // Both menus would take the release and the second would be asked first. Hidden, it is passed
    // over and the first one gets it.
    second.TGWLeafPart::SetShown(false, false);
    EXPECT_TRUE(host.MouseUp(event));
    EXPECT_EQ(first.cascades, 1);
    // The anchor of the menu that took the release is told once that the menu is closing.
    EXPECT_EQ(anchor->messages, (std::vector<int32>{kGWMsgMenuClosing}));

    // Keys are offered to the hidden second menu too, unlike releases.
    EXPECT_FALSE(host.DispatchKeyDown(event));
    EXPECT_EQ(first.keys, 1);
    EXPECT_EQ(second.keys, 1);
    first.takesKeys = true;
    EXPECT_TRUE(host.DispatchKeyDown(event));
    // Still 1: the first menu took the key, so the dispatch stopped before the second. Keys thus
    // start with the menu registered first.
    EXPECT_EQ(second.keys, 1);
}

} // namespace
