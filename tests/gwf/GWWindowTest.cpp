// The platform-backed window on the headless back end: a part tree drawn in a second window
// and redrawn in part, the pending region and its updates, drawing failures, platform events,
// the first-show placement and feedback drawn on the screen port.
#include "GWFrameworkServices.h"
#include "GWTestWindow.h"
#include "QRPlatformEvent.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace GWTest;

// Fills its area in its colour; may fail.
class TColourPart final : public TGWLeafPart {
public:
    void Draw(TQRPort& port, const TQRRect& area) override
    {
        draws.push_back(area);
        if (fails)
            QRThrow(int32(0x80010077), "test", __LINE__);
        port.FillRect(area, color);
    }
    int32 TakeClick(const TQRPoint&, uint32) override
    {
        frontAtClick = GWCountBaseWindows() != 0 ? GWGetBaseWindowAt(0) : nullptr;
        return kGWClickTaken;
    }
    TQRRGB48 color = kQRBlue;
    bool fails = false;
    std::vector<TQRRect> draws;
    TGWBaseWindow* frontAtClick = nullptr;
};

// A second window, counting its placements, that may refuse clicks or fail to give a port.
class TProbeWindow final : public TGWWindow {
public:
    explicit TProbeWindow(const TQRWindowInfo& info) : TGWWindow(info) {}
    void PlaceOnOpen() override
    {
        ++placements;
        TGWWindow::PlaceOnOpen();
    }
    bool WantsCommand(int32 command) override { return acceptsClicks || command != 1; }
    void CopyDrawingPort(TQRPortPtr& out) override
    {
        if (invalidateWhileDrawing)
            InvalidateRect({0, 0, 10, 10});
        if (portFails)
            QRThrow(int32(0x80010055), "test", __LINE__);
        TGWWindow::CopyDrawingPort(out);
    }
    int32 placements = 0;
    bool acceptsClicks = true;
    bool portFails = false;
    bool invalidateWhileDrawing = false;
};

class GWWindowTest : public TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        TQRWindowInfo info;
        info.windowType = kQRWindowKindDialog;
        info.bounds = {500, 120, 800, 320};
        fSecond.Adopt(new TProbeWindow(info));
        fSecond->SetForceOnScreen(false);
        fLeft = AddTo(*fSecond.Get(), {0, 0, 150, 200}, kQRBlue);
        fRight = AddTo(*fSecond.Get(), {150, 0, 300, 200}, kQRRed);
        TQRCountedPtr<TGWNodePart> node;
        TGWNodePart::CreateIn(*fSecond.Get(), 'node', {40, 40, 260, 120}, node);
        fInner = AddTo(*node.Get(), {20, 20, 120, 60}, kQRGreen);
    }
    void TearDown() override
    {
        fSecond->Detach();
        fSecond = nullptr;
        TWindowTest::TearDown();
    }
    TQRCountedPtr<TColourPart> AddTo(TGWNodePart& parent, const TQRRect& bounds, const TQRRGB48& color)
    {
        TQRCountedPtr<TColourPart> part = Add<TColourPart>(parent, bounds);
        part->color = color;
        return part;
    }
    uint32 SecondPixel(TQRPoint point)
    {
        fSecond->LocalToScreenPoint(point);
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(point, rgb));
        return rgb;
    }
    static TQRRect Everything()
    {
        TQRRect rect;
        rect.SetInverted();
        return rect;
    }
    void InvalidateAll() { fSecond->InvalidateRect({0, 0, 300, 200}); }
    void Fill(TQREvent& event, int32 kind, TQRPoint local = {0, 0})
    {
        event.number = kind;
        fSecond->LocalToScreenPoint(local);
        event.screenPoint = local;
        event.target = static_cast<TQRPlatformWindow*>(fSecond->GetPlatformWindow());
        event.modifiers[kQRModifierLeftButton] = 1;
        event.clickCount = 1;
    }

    TQRCountedPtr<TProbeWindow> fSecond;
    TQRCountedPtr<TColourPart> fLeft;
    TQRCountedPtr<TColourPart> fRight;
    TQRCountedPtr<TColourPart> fInner;
};

TEST_F(GWWindowTest, APartTreeInASecondWindowAndAPartialRedraw)
{
    fSecond->Open();
    InvalidateAll();
    ASSERT_TRUE(fSecond->HasPendingArea());
    EXPECT_TRUE(fSecond->Update(true, Everything()));
    EXPECT_FALSE(fSecond->HasPendingArea()) << "everything drawn";
    std::cout << "[ shot ] " << WriteShot("window-tree") << "\n";
    EXPECT_EQ(SecondPixel({20, 180}), 0x0000FFu);
    EXPECT_EQ(SecondPixel({280, 180}), 0xFF0000u);
    EXPECT_EQ(SecondPixel({100, 80}), 0x00FF00u) << "the node's child";
    EXPECT_EQ(SecondPixel({200, 80}), 0xFF0000u) << "the node draws nothing of its own";

    // New colours everywhere, but only the left half updated.
    fLeft->color = {0xFFFF, 0xFFFF, 0};
    fRight->color = {0xFFFF, 0, 0xFFFF};
    fInner->color = {0, 0xFFFF, 0xFFFF};
    InvalidateAll();
    EXPECT_TRUE(fSecond->Update(true, {0, 0, 150, 200}));
    std::cout << "[ shot ] " << WriteShot("window-tree-left") << "\n";
    EXPECT_EQ(SecondPixel({20, 180}), 0xFFFF00u);
    EXPECT_EQ(SecondPixel({100, 80}), 0x00FFFFu);
    EXPECT_EQ(SecondPixel({280, 180}), 0xFF0000u) << "the right half is not drawn yet";
    EXPECT_EQ(SecondPixel({200, 80}), 0xFF0000u);
    TQRRegion pending;
    fSecond->CopyPendingRegion(pending);
    TQRRect left;
    pending.GetBounds(left);
    EXPECT_EQ(left, (TQRRect{150, 0, 300, 200})) << "the other half stays pending";
    GWUpdateAllWindows();
    EXPECT_EQ(SecondPixel({280, 180}), 0xFF00FFu);
    EXPECT_FALSE(fSecond->HasPendingArea());
}

TEST_F(GWWindowTest, InvalidationStaysInsideTheBoundsAndNothingPendingDrawsNothing)
{
    fSecond->Open();
    fSecond->InvalidateRect({400, 300, 500, 400});
    EXPECT_FALSE(fSecond->HasPendingArea()) << "outside the bounds";
    fLeft->draws.clear();
    EXPECT_TRUE(fSecond->Update(true, Everything()));
    GWUpdateAllWindows();
    EXPECT_TRUE(fLeft->draws.empty());
    fSecond->InvalidateRect({0, 0, 40, 40});
    fSecond->ValidateArea({0, 0, 40, 40});
    EXPECT_FALSE(fSecond->HasPendingArea());

    // Without deferred update the platform window keeps the area.
    fSecond->SetDeferredUpdate(false);
    fSecond->InvalidateRect({0, 0, 40, 40});
    EXPECT_FALSE(fSecond->HasPendingArea());
    EXPECT_TRUE(fSecond->GetPlatformWindow()->NeedsUpdate());
}

TEST_F(GWWindowTest, DrawingFailuresAreRethrownAfterEveryRectangleWasDrawn)
{
    fSecond->Open();
    fLeft->fails = true;
    fSecond->InvalidateRect({0, 0, 100, 200});
    fSecond->InvalidateRect({200, 0, 300, 200});
    try {
        fSecond->Update(true, Everything());
        ADD_FAILURE() << "the recorded failure is thrown";
    } catch (const TQRException& e) {
        EXPECT_EQ(uint32(e.GetCode()), 0x80010077u);
    }
    EXPECT_FALSE(fRight->draws.empty()) << "the other rectangle was drawn";
    EXPECT_FALSE(fSecond->HasPendingArea());

    // A port that cannot be had: what became pending meanwhile is dropped, the code thrown.
    fLeft->fails = false;
    fSecond->portFails = true;
    fSecond->invalidateWhileDrawing = true;
    InvalidateAll();
    try {
        fSecond->Update(true, Everything());
        ADD_FAILURE() << "the port failure is thrown";
    } catch (const TQRException& e) {
        EXPECT_EQ(uint32(e.GetCode()), 0x80010055u);
    }
    EXPECT_FALSE(fSecond->HasPendingArea());
}

TEST_F(GWWindowTest, PlatformEventsReachTheWindow)
{
    fSecond->Open();
    fWindow->MoveToFrontOfList();
    ASSERT_EQ(GWGetBaseWindowAt(0), fWindow.Get());

    // A click on a window behind another: to the front, then hit-tested.
    TQREvent click;
    Fill(click, kQREventMouseDown, {20, 20});
    EXPECT_TRUE(GWFrameworkServices().HandleWindowEvent(click));
    EXPECT_EQ(fLeft->frontAtClick, fSecond.Get());

    fWindow->MoveToFrontOfList();
    fSecond->acceptsClicks = false;
    fLeft->frontAtClick = nullptr;
    EXPECT_TRUE(fSecond->HandlePlatformEvent(click)) << "refused input counts as handled";
    EXPECT_EQ(fLeft->frontAtClick, nullptr) << "no hit test";
    EXPECT_EQ(GWGetBaseWindowAt(0), fWindow.Get());

    TQREvent activated;
    Fill(activated, kQREventActivate);
    EXPECT_TRUE(fSecond->HandlePlatformEvent(activated));
    EXPECT_EQ(GWGetBaseWindowAt(0), fSecond.Get());
    EXPECT_TRUE(fSecond->IsActive());
    TQREvent deactivated;
    Fill(deactivated, kQREventDeactivate);
    EXPECT_TRUE(fSecond->HandlePlatformEvent(deactivated));
    EXPECT_FALSE(fSecond->IsActive());

    TQREvent other;
    Fill(other, kQREventKeyDown);
    EXPECT_FALSE(fSecond->HandlePlatformEvent(other));
    EXPECT_TRUE(GWFrameworkServices().HasFrameworkWindow(click.target));
    TQRCountedPtr<TGWWindow> found;
    TGWWindow::FromPlatformWindow(fWindow->GetPlatformWindow(), found);
    EXPECT_EQ(found.Get(), fWindow.Get());
    TGWWindow::FromPlatformWindow(nullptr, found);
    EXPECT_EQ(found.Get(), nullptr);

    // An exposed area is drawn from the tree.
    fLeft->color = {0x1111, 0x2222, 0x3333};
    fSecond->GetPlatformWindow()->InvalidateRect({0, 0, 150, 200});
    TQREvent update;
    Fill(update, kQREventUpdate);
    EXPECT_TRUE(fSecond->HandlePlatformEvent(update));
    EXPECT_EQ(SecondPixel({20, 180}), 0x112233u);
    EXPECT_FALSE(fSecond->GetPlatformWindow()->NeedsUpdate());
}

TEST_F(GWWindowTest, ThePlacementRunsAtTheFirstShowAndAgainAfterANewRecord)
{
    fSecond->ShowFrame(true, false);
    fSecond->ShowFrame(false, false);
    fSecond->ShowFrame(true, false);
    EXPECT_EQ(fSecond->placements, 1);
    TQRWindowInfo info = fSecond->GetWindowInfo();
    fSecond->SetWindowInfo(info);
    fSecond->ShowFrame(true, false);
    EXPECT_EQ(fSecond->placements, 2);

    // 'Bnds' follows the frame in screen coordinates.
    fSecond->SetFrameRect({520, 140, 820, 340}, true, true);
    TQREvent moved;
    Fill(moved, kQREventWindowMoved);
    fSecond->HandlePlatformEvent(moved);
    TQRRect frame;
    fSecond->GetFrameRect(frame);
    EXPECT_EQ(fSecond->GetWindowInfo().bounds, frame);
}

TEST_F(GWWindowTest, AnOutlineDrawnTwiceOnTheScreenPortLeavesTheScreenAsItWas)
{
    TQRPortPtr port;
    GWGetScreenDrawingPort(port);
    ASSERT_TRUE(port);
    port->FillRect({500, 100, 720, 280}, {0x1234, 0x5678, 0x9ABC});
    const TQRRect outline = {520, 140, 700, 260};
    const std::vector<TQRPoint> probes = {{520, 140}, {699, 200}, {600, 259}, {600, 200}};
    auto pixels = [&port, &probes] {
        std::vector<TQRRGB48> out;
        for (const TQRPoint& p : probes) {
            TQRRGB48 color;
            EXPECT_TRUE(port->GetPixel(color, p.x, p.y));
            out.push_back(color);
        }
        return out;
    };
    const std::vector<TQRRGB48> before = pixels();
    port->SetPen(kQRPenModeInvert, 0, 1, kQRBlack);
    port->FrameRect(outline);
    const std::vector<TQRRGB48> drawn = pixels();
    EXPECT_FALSE(drawn[0] == before[0]) << "the outline shows";
    EXPECT_TRUE(drawn[3] == before[3]) << "inside the outline nothing changes";
    port->FrameRect(outline);
    const std::vector<TQRRGB48> after = pixels();
    for (size_t i = 0; i < probes.size(); ++i)
        EXPECT_TRUE(after[i] == before[i]) << i;
}

} // namespace
