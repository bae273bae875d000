// The platform-backed window on the headless back end: a part tree drawn in a second window
// and redrawn in part, the pending region and its updates, drawing failures, platform events,
// the first-show placement and feedback drawn on the screen port.
#include "GWFrameworkCommands.h"
#include "GWFrameworkServices.h"
#include "GWTabBehavior.h"
#include "GWToolTipWindow.h"
#include "GWTestWindow.h"
#include "QRMenu.h"
#include "QRPlatformEvent.h"

#include "support/QRMenuBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace GWTest;

// Fills its area in its colour; may fail.
class TColourPart final : public TGWLeafPart {
public:
    // The area is recorded before the hook, the failure and the fill, so a test can tell that the
    // part was reached even when it then hides the window or throws. The hook runs ahead of the
    // throw, which lets one part first remake the window and then fail.
    void Draw(TQRPort& port, const TQRRect& area) override
    {
        draws.push_back(area);
        if (onDraw)
            onDraw();
        if (fails)
            QRThrow(int32(0x80010077), "test", __LINE__);
        if (paints)
            port.FillRect(area, color);
    }
    int32 TakeClick(const TQRPoint&, uint32 modifiers) override
    {
        // Remembers which window led the list at the moment of the click, so a test can prove that
        // the window was raised before the hit test and not after it. With an empty list it is
        // null.
        frontAtClick = GWCountBaseWindows() != 0 ? GWGetBaseWindowAt(0) : nullptr;
        clickModifiers = modifiers;
        return kGWClickTaken;
    }
    // A part with an empty tip answers false, and the search then goes on to other parts. The
    // tip's point is left unwritten, which the caller sees as no placement of its own.
    bool GetToolTipText(const TQRPoint&, TQRString& out, TQRPoint&) override
    {
        out.AssignCString(tip.c_str());
        return !tip.empty();
    }
    TQRRGB48 color = kQRBlue;
    bool fails = false;
    bool paints = true;
    std::function<void()> onDraw;
    std::vector<TQRRect> draws;
    TGWBaseWindow* frontAtClick = nullptr;
    uint32 clickModifiers = 0;
    std::string tip;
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
    // Refuses nothing but command 1, and that only while acceptsClicks is false. The refused click
    // in PlatformEventsReachTheWindow depends on this.
    bool WantsCommand(int32 command) override { return acceptsClicks || command != 1; }
    bool GetToolTipText(const TQRPoint&, TQRString& out, TQRPoint&) override
    {
        out.AssignCString(tip.c_str());
        return !tip.empty();
    }
    // A drawing failure that the window does not contain: each escaping code in turn, for
    // areas left of x = 100.
    void DrawClipped(TQRPort& port, const TQRRect& area) override
    {
        if (area.left < 100 && !escaping.empty()) {
            const int32 code = escaping.front();
            // The code is taken off the list before the throw leaves the method, so the next area
            // at the left takes the next code. An empty list afterwards shows that as many areas
            // were tried as there were codes.
            escaping.erase(escaping.begin());
            QRThrow(code, "test", __LINE__);
        }
        TGWWindow::DrawClipped(port, area);
    }
    // The extra area is invalidated before the port is refused. With both flags set, an update
    // therefore fails while something new has just become pending, the case that the
    // drawing-failure test ends with.
    void CopyDrawingPort(TQRPortPtr& out) override
    {
        if (invalidateWhileDrawing)
            InvalidateRect({0, 0, 10, 10});
        if (portFails)
            QRThrow(int32(0x80010055), "test", __LINE__);
        TGWWindow::CopyDrawingPort(out);
    }
    int32 placements = 0;
    std::vector<int32> escaping;
    std::string tip;
    bool acceptsClicks = true;
    bool portFails = false;
    bool invalidateWhileDrawing = false;
};

class GWWindowTest : public TWindowTest {
protected:
    // The frame is 300 by 200, so the left and right parts each cover one half. The node is added
    // after them and straddles the seam at x = 150. Its child, at {20, 20, 120, 60} inside a node
    // at {40, 40}, covers {60, 60, 160, 100} of the window. The window is not shown here: each
    // test opens or shows it when it needs to.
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
    // The window is detached and released before the base fixture takes down its own state. The
    // three part pointers still hold their references until the fixture object itself is
    // destroyed.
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
    // Takes a point local to the second window and reads the back end's screen there, so it sees
    // what was presented, not what is merely pending. The result is 0xRRGGBB. A failed probe is
    // recorded in the test and leaves 0, which is also the value of black.
    uint32 SecondPixel(TQRPoint point)
    {
        fSecond->LocalToScreenPoint(point);
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(point, rgb));
        return rgb;
    }
    // An inverted rectangle serves as an update area without limits: updating with it leaves
    // nothing pending, whatever the window's size.
    static TQRRect Everything()
    {
        TQRRect rect;
        rect.SetInverted();
        return rect;
    }
    void InvalidateAll() { fSecond->InvalidateRect({0, 0, 300, 200}); }
    // The code that updating the whole window throws; 0 when it throws none.
    uint32 UpdateFailure()
    {
        try {
            fSecond->Update(true, Everything());
        } catch (const TQRException& e) {
            // Converted to unsigned so that the tests can compare with literals such as
            // 0x80010077u, which are negative as an int32.
            return uint32(e.GetCode());
        }
        return 0;
    }
    // Makes an event of any kind aimed at the second window. The point is passed by value, turned
    // into screen coordinates and stored. The left button and a click count of 1 are set for every
    // kind, so a test that needs other values changes them afterwards. The target is read at the
    // time of the call, so an event filled before the platform window is remade must not be used
    // after it.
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

// Each channel of a blended pixel within 2 of the expected one.
::testing::AssertionResult Near(uint32 rgb, uint32 expected)
{
    // The shifts pick red, green and blue in turn, and the mask applies after the shift. 0x8685EB
    // is near 0x8585EB, as red differs by 1; 0x8885EB is not, as it differs by 3. Bits above the
    // low 24 are ignored.
    for (int32 shift : {16, 8, 0})
        if (std::abs(int32(rgb >> shift & 0xFF) - int32(expected >> shift & 0xFF)) > 2)
            return ::testing::AssertionFailure() << std::hex << rgb << " is not near " << expected;
    return ::testing::AssertionSuccess();
}

// The probes are chosen by what lies on top: {100, 80} is inside the node's child, while {200, 80}
// is inside the node but right of the child, so the right part must show through there.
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
    // Drops the records of the first, full update. Without this the loop below would meet presents
    // that reach past x = 150.
    fBackEnd->ClearPresents();
    // The child reaches from x = 60 to 160, so the limit cuts through it: only its columns before
    // 150 are drawn in the new colour, and the probe at x = 100 is among them.
    EXPECT_TRUE(fSecond->Update(true, {0, 0, 150, 200}));
    ASSERT_FALSE(fBackEnd->GetPresents().empty());
    for (const QRShim::TQRPresentRecord& present : fBackEnd->GetPresents())
        EXPECT_LE(present.area.right, 150) << "only what was drawn is shown again";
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
    // Nothing is invalidated again here, so the new colour on the right can only come from the
    // area that the partial update left pending.
    GWUpdateAllWindows();
    EXPECT_EQ(SecondPixel({280, 180}), 0xFF00FFu);
    EXPECT_FALSE(fSecond->HasPendingArea());
}

// The window's visibility is asked once for all its parts as they draw: a part that hides the
// window while it draws, or changes its kind so that the platform window is made anew (hidden
// until shown), leaves the parts after it undrawn, as they see the window hidden and must leave
// the old window's pixels alone. Shown again, they draw.
TEST_F(GWWindowTest, APartThatHidesTheWindowAsItDrawsLeavesThePartsAfterItUndrawn)
{
    // The part that remakes the window paints nothing after: its port is the old window's.
    // One that fails after the remake leaves the old window's pixels alone too: its failure is
    // recorded, and nothing is erased in their place.
    struct TCase {
        const char* what;
        std::function<void()> change;
        bool paints;
        bool fails;
    };
    // The order matters. The fixture makes a dialog, the second case turns it into a floating
    // window and the third turns it back, so both remaking cases are real changes of kind.
    const TCase cases[] = {
        {"hides", [&] { fSecond->ShowFrame(false, false); }, true, false},
        {"remakes", [&] { fSecond->SetWindowType(kQRWindowKindFloating); }, false, false},
        {"remakes and fails", [&] { fSecond->SetWindowType(kQRWindowKindDialog); }, false, true},
    };
    fSecond->Open();
    for (const TCase& c : cases) {
        fLeft->onDraw = c.change;
        fLeft->paints = c.paints;
        fLeft->fails = c.fails;
        // The draws of the round before must go, since the checks below tell a drawn part from an
        // undrawn one only by whether its list is empty.
        for (TColourPart* part : {fLeft.Get(), fRight.Get(), fInner.Get()})
            part->draws.clear();
        InvalidateAll();
        GWClearDrawErrors();
        if (c.fails) {
            EXPECT_THROW(fSecond->Update(true, Everything()), TQRException) << c.what;
            // Exactly one recorded code: neither the window nor a part after the failing one added
            // another. The list is cleared again so that the next round starts from nothing.
            EXPECT_EQ(GWGetDrawErrors(), std::vector<int32>{int32(0x80010077)}) << c.what;
            GWClearDrawErrors();
        } else {
            EXPECT_TRUE(fSecond->Update(true, Everything())) << c.what;
        }
        EXPECT_FALSE(fLeft->draws.empty()) << c.what;
        EXPECT_TRUE(fRight->draws.empty()) << c.what;
        EXPECT_TRUE(fInner->draws.empty()) << c.what;
        EXPECT_FALSE(fSecond->IsVisible()) << c.what;
        // The hook has to be gone before the window is shown and updated again, or the left part
        // would hide or remake it once more and the right part would stay undrawn.
        fLeft->onDraw = nullptr;
        fLeft->fails = false;
        fSecond->ShowFrame(true, false);
        InvalidateAll();
        EXPECT_TRUE(fSecond->Update(true, Everything())) << c.what;
        EXPECT_FALSE(fRight->draws.empty()) << c.what;
    }
}

TEST_F(GWWindowTest, InvalidationStaysInsideTheBoundsAndNothingPendingDrawsNothing)
{
    fSecond->Open();
    fSecond->InvalidateRect({400, 300, 500, 400});
    EXPECT_FALSE(fSecond->HasPendingArea()) << "outside the bounds";
    // Throws away whatever opening the window may have recorded, so that the check below covers
    // the next two update calls alone.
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
    // The two rectangles leave a gap from x = 100 to 200, so they cannot merge into one. The left
    // part fails in the first, and the right part is touched by the second alone, which makes its
    // draws proof that the update went on.
    fSecond->InvalidateRect({0, 0, 100, 200});
    fSecond->InvalidateRect({200, 0, 300, 200});
    EXPECT_EQ(UpdateFailure(), 0x80010077u) << "the recorded failure is thrown";
    EXPECT_FALSE(fRight->draws.empty()) << "the other rectangle was drawn";
    EXPECT_FALSE(fSecond->HasPendingArea());

    // Codes that escape the window's drawing: the first one is thrown, over the recorded one,
    // and the rectangles after it are still drawn.
    fSecond->escaping = {int32(0x80010061), int32(0x80010062)};
    fSecond->InvalidateRect({0, 0, 50, 20});
    fSecond->InvalidateRect({0, 100, 50, 120});
    fSecond->InvalidateRect({200, 0, 300, 200});
    fRight->draws.clear();
    EXPECT_EQ(UpdateFailure(), 0x80010061u) << "the escaped failure is thrown";
    EXPECT_TRUE(fSecond->escaping.empty()) << "both failing rectangles were tried";
    EXPECT_FALSE(fRight->draws.empty());

    // A paint request whose drawing fails still ends the paint cycle and puts the port back.
    TQRPortPtr screen;
    // The same port is kept from before the failing paint until after it, so comparing its origin
    // shows whether the handler restored what it had moved.
    fSecond->GetPlatformWindow()->CopyPort(screen);
    TQRPoint origin;
    screen->GetOrigin(origin);
    // This marks the area on the platform window itself, as an exposed area would be, and not in
    // the framework window's pending region. The update event then has something to paint.
    fSecond->GetPlatformWindow()->InvalidateRect({0, 0, 100, 200});
    TQREvent update;
    Fill(update, kQREventUpdate);
    EXPECT_THROW(fSecond->HandlePlatformEvent(update), TQRException);
    EXPECT_FALSE(fSecond->GetPlatformWindow()->NeedsUpdate()) << "the paint cycle is closed";
    TQRPoint after;
    screen->GetOrigin(after);
    EXPECT_EQ(after, origin);

    // A port that cannot be had: what became pending meanwhile is dropped, the code thrown.
    fLeft->fails = false;
    // By now the list of escaping codes is empty and the left part no longer fails, so the port's
    // code is the only one that can be thrown.
    fSecond->portFails = true;
    fSecond->invalidateWhileDrawing = true;
    InvalidateAll();
    EXPECT_EQ(UpdateFailure(), 0x80010055u) << "the port failure is thrown";
    EXPECT_FALSE(fSecond->HasPendingArea());
}

TEST_F(GWWindowTest, PlatformEventsReachTheWindow)
{
    fSecond->Open();
    // Puts the other window in front, so that the click below has something to change: without
    // this the second window might already lead the list.
    fWindow->MoveToFrontOfList();
    ASSERT_EQ(GWGetBaseWindowAt(0), fWindow.Get());

    // A click on a window behind another: to the front, then hit-tested.
    TQREvent click;
    Fill(click, kQREventMouseDown, {20, 20});
    EXPECT_TRUE(GWFrameworkServices().HandleWindowEvent(click));
    EXPECT_EQ(fLeft->frontAtClick, fSecond.Get());

    fWindow->MoveToFrontOfList();
    fSecond->acceptsClicks = false;
    // Cleared so that a null afterwards proves that TakeClick was not called. The same click event
    // can be used again because the window has neither moved nor been remade since it was filled.
    fLeft->frontAtClick = nullptr;
    EXPECT_TRUE(fSecond->HandlePlatformEvent(click)) << "refused input counts as handled";
    EXPECT_EQ(fLeft->frontAtClick, nullptr) << "no hit test";
    EXPECT_EQ(GWGetBaseWindowAt(0), fWindow.Get());

    // Activation brings the window to the front of the list as well as making it active, which is
    // why the other window was left in front just above.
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
    // The pointer still holds the first window from the lookup before, so this also checks that a
    // lookup with no platform window clears the caller's result.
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
    // Hiding and showing the window does not place it again: three calls give one placement, since
    // only the first show counts.
    fSecond->ShowFrame(true, false);
    EXPECT_EQ(fSecond->placements, 1);
    TQRWindowInfo info = fSecond->GetWindowInfo();
    // The record goes back unchanged, so it is the act of setting it, not a difference in its
    // values, that makes the next show place the window once more.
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

TEST_F(GWWindowTest, WithoutALayerWindowTheDesktopHoldsTheWindow)
{
    TQRRect desktop;
    ASSERT_TRUE(QRGetDesktopRect(desktop, true));
    // The frame is 300 by 200 and hangs over the right edge by 250 and over the bottom by 160.
    // Fitting keeps the size and leaves 10 free at both edges: the left becomes right - 10 - 300
    // and the top bottom - 10 - 200, which are the 310 and 210 expected below.
    fSecond->SetFrameRect({desktop.right - 50, desktop.bottom - 40, desktop.right + 250, desktop.bottom + 160}, true,
                          true);
    fSecond->FitToScreen(true, false, false);
    TQRRect frame;
    fSecond->GetFrameRect(frame);
    EXPECT_EQ(frame,
              (TQRRect{desktop.right - 310, desktop.bottom - 210, desktop.right - 10, desktop.bottom - 10}));
}

TEST_F(GWWindowTest, AClickCarriesItsModifiersAndItsClickCount)
{
    fSecond->Open();
    struct Case {
        int16 clickCount;
        bool control;
    } const cases[] = {{1, false}, {2, false}, {2, true}};
    for (const Case& c : cases) {
        TQREvent click;
        Fill(click, kQREventMouseDown, {20, 20});
        click.clickCount = c.clickCount;
        click.modifiers[kQRModifierControl] = c.control;
        EXPECT_TRUE(GWFrameworkServices().HandleWindowEvent(click));
        // The click count and the modifier flags travel in the same 32-bit word. GWClickCount
        // takes the count out of it, and each modifier is the bit whose number is its index in the
        // event's array, so the checks also show that the two do not disturb each other.
        EXPECT_EQ(GWClickCount(fLeft->clickModifiers), c.clickCount) << "a double click arrives as one";
        EXPECT_EQ((fLeft->clickModifiers & (1u << kQRModifierControl)) != 0, c.control);
        EXPECT_NE(fLeft->clickModifiers & (1u << kQRModifierLeftButton), 0u);
    }
}

TEST_F(GWWindowTest, AnInactiveDocumentWindowIsWashedInLightGrey)
{
    fSecond->Open();
    TQREvent activated;
    Fill(activated, kQREventActivate);
    fSecond->HandlePlatformEvent(activated);
    fSecond->SetDocumentLook(true);
    EXPECT_TRUE(fSecond->Update(true, Everything()));
    EXPECT_EQ(SecondPixel({20, 180}), 0x0000FFu) << "active: no wash";

    // 0.6 of the grey 0xDD over 0.4 of the part's own colour.
    TQREvent deactivated;
    Fill(deactivated, kQREventDeactivate);
    // The test invalidates nothing between here and the next update, so the washed pixels also
    // show that losing activation makes the window's area pending by itself.
    fSecond->HandlePlatformEvent(deactivated);
    EXPECT_TRUE(fSecond->Update(true, Everything()));
    std::cout << "[ shot ] " << WriteShot("window-document-look") << "\n";
    // For the blue part, red and green are 0.6 * 221 + 0.4 * 0 = 132.6, about 0x85, and blue is
    // 132.6 + 0.4 * 255 = 234.6, about 0xEB. Near allows for rounding.
    EXPECT_TRUE(Near(SecondPixel({20, 180}), 0x8585EB));
    EXPECT_TRUE(Near(SecondPixel({280, 180}), 0xEB8585));
    EXPECT_TRUE(Near(SecondPixel({100, 80}), 0x85EB85)) << "the node's child is washed too";

    // Only the area drawn is washed, once.
    fSecond->SetDocumentLook(false);
    // With the look off, this update puts the plain colours back over the whole window. The pure
    // red found on the right at the end depends on it.
    EXPECT_TRUE(fSecond->Update(true, Everything()));
    fSecond->SetDocumentLook(true);
    EXPECT_TRUE(fSecond->Update(true, {0, 0, 150, 200}));
    // Washing the same pixel twice would give about 0xBABAE3, far beyond the tolerance of 2, so
    // this value shows that one wash was applied.
    EXPECT_TRUE(Near(SecondPixel({20, 180}), 0x8585EB));
    EXPECT_EQ(SecondPixel({280, 180}), 0xFF0000u) << "the right half is not drawn yet";
}

TEST_F(GWWindowTest, TheWindowInfoRecordReachesThePlatformWindow)
{
    TQRString255 title;
    title.AssignCString("Renamed");
    fSecond->SetTitle(title);
    TQRString255 shown;
    fSecond->GetPlatformWindow()->GetTitle(shown);
    EXPECT_TRUE(shown.Equals(title));

    TQRWindowInfo info = fSecond->GetWindowInfo();
    // The new frame is 260 by 140, on purpose unlike the 300 by 200 of the part's own bounds, so
    // that the two cannot be confused in the checks below.
    info.bounds = {540, 160, 800, 300};
    fSecond->SetWindowInfo(info);
    TQRRect frame;
    fSecond->GetFrameRect(frame);
    EXPECT_EQ(frame, info.bounds) << "the platform window takes the new 'Bnds'";
    TQRRect bounds;
    fSecond->GetBounds(bounds);
    EXPECT_EQ(bounds, (TQRRect{0, 0, 300, 200})) << "the part's own bounds stay";

    fSecond->SetGrowStyle(3);
    EXPECT_EQ(fSecond->GetPlatformWindow()->GetInfo().growStyle, 3);
    fSecond->SetClkS(true);
    EXPECT_EQ(fSecond->GetWindowInfo().clickFlag, 1);

    // Another kind makes the native window again; the framework window stays its client.
    fSecond->SetWindowType(kQRWindowKindFloating);
    // The platform window is fetched anew after the change of kind. A pointer taken before it
    // would refer to the old native window.
    EXPECT_EQ(fSecond->GetPlatformWindow()->GetKind(), kQRWindowKindFloating);
    TQRCountedPtr<TGWWindow> found;
    TGWWindow::FromPlatformWindow(fSecond->GetPlatformWindow(), found);
    EXPECT_EQ(found.Get(), fSecond.Get());

    fSecond->SetSizeState(kQRSizeMaximized, false);
    EXPECT_EQ(fSecond->GetWindowInfo().sizeState, kQRSizeMaximized);
    EXPECT_FALSE(fSecond->HasPendingArea());
    fSecond->Open();
    fSecond->SetSizeState(kQRSizeNormal, true);
    TQRRegion pending;
    // The pending area is measured in the window's own bounds, which stayed 300 by 200 although
    // the frame was made smaller above.
    fSecond->CopyPendingRegion(pending);
    TQRRect all;
    pending.GetBounds(all);
    EXPECT_EQ(all, (TQRRect{0, 0, 300, 200})) << "drawn again whole";
}

TEST_F(GWWindowTest, AReplacedPendingRegionIsACopyAndPostsAnUpdate)
{
    fSecond->Open();
    // The queue is connected after opening, so commands posted by opening are not counted, but
    // before the invalidation. The single command found below therefore covers both the
    // invalidation and the replacement.
    fSecond->SetNextHandler(fQueue.Get());
    InvalidateAll();
    TQRRegion region;
    region.UnionRect({10, 10, 50, 50});
    fSecond->ReplacePendingRegion(region);
    // Changes the caller's region after it was handed over. A shared region would now have the
    // bounds {10, 10, 200, 150}, and one united with the earlier invalidation {0, 0, 300, 200}.
    region.UnionRect({100, 100, 200, 150});
    TQRRegion pending;
    fSecond->CopyPendingRegion(pending);
    TQRRect bounds;
    pending.GetBounds(bounds);
    EXPECT_EQ(bounds, (TQRRect{10, 10, 50, 50})) << "replaced, not united, and not shared";
    ASSERT_EQ(fQueue->queued.size(), 1u);
    EXPECT_EQ(fQueue->queued.front()->number, kGWCmdUpdateWindows);

    // An empty region clears what is pending and posts nothing, so the queue still holds the one
    // command from before.
    fSecond->ReplacePendingRegion(TQRRegion());
    EXPECT_FALSE(fSecond->HasPendingArea());
    EXPECT_EQ(fQueue->queued.size(), 1u) << "nothing to update";
}

TEST_F(GWWindowTest, TheTooltipComesFromTheFirstChildUnderThePoint)
{
    fSecond->Open();
    fInner->tip = "inner";
    fRight->tip = "right";
    fSecond->tip = "window";
    // Lies over the lower left corner of the left part, which has no tip. At {10, 170} the hidden
    // part would answer if it were not passed over, so the window's own tip proves that it was.
    TQRCountedPtr<TColourPart> hidden = AddTo(*fSecond.Get(), {0, 150, 50, 200}, kQRBlack);
    hidden->tip = "hidden";
    hidden->SetShown(false, false);
    struct Case {
        TQRPoint local;
        TGWLeafPart* part;
        const char* text;
        TQRRect bounds;
    } const cases[] = {
        // The left part gives none; the node is searched and its child gives one.
        {{100, 80}, fInner.Get(), "inner", {60, 60, 160, 100}},
        {{280, 180}, fRight.Get(), "right", {150, 0, 300, 200}},
        // A hidden part is passed over: the window itself answers.
        {{10, 170}, fSecond.Get(), "window", {0, 0, 300, 200}},
        {{400, 300}, nullptr, "", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TQRPoint screen = c.local;
        fSecond->LocalToScreenPoint(screen);
        TQRString255 text;
        TQRCountedPtr<TGWLeafPart> part;
        TQRRect rect = {0, 0, 0, 0};
        // Starts at a value other than the expected marker, so the check below shows that the
        // lookup writes the marker itself, even where it finds no tip.
        TQRPoint tip = {0, 0};
        EXPECT_EQ(fSecond->GetToolTipAt(screen, text, part, rect, tip), c.part != nullptr) << c.text;
        // Parts that do not place their tips themselves leave it under the part.
        EXPECT_EQ(tip, (TQRPoint{kGWNoToolTipPoint, kGWNoToolTipPoint})) << c.text;
        EXPECT_EQ(part.Get(), c.part) << c.text;
        EXPECT_EQ(std::string(text.Buffer(), size_t(text.GetByteLength())), c.text);
        if (!c.part)
            continue;
        TQRRect expected = c.bounds;
        // The table holds window coordinates, while GetToolTipAt takes a screen point and answers
        // with a screen rectangle.
        fSecond->LocalToScreenRect(expected);
        EXPECT_EQ(rect, expected) << "the part's bounds on the screen";
    }
}

TEST_F(GWWindowTest, TabWalksTheWindowAndARemovedPartLeavesTheWalk)
{
    fSecond->Open();
    for (TColourPart* part : {fLeft.Get(), fRight.Get(), fInner.Get()})
        part->SetTargetable(true);
    // Sends one tab character, 9, through the window's key dispatch and returns the part that is
    // the target afterwards, so each call is one step of the walk.
    auto press = [this] {
        TQREvent tab;
        tab.charCode = 9;
        EXPECT_TRUE(fSecond->DispatchKeyDown(tab));
        return GetCurrentTarget();
    };
    EXPECT_EQ(press(), fLeft.Get());
    EXPECT_EQ(press(), fRight.Get());
    EXPECT_EQ(press(), fInner.Get()) << "into the node";
    auto* tab = dynamic_cast<TGWTabBehavior*>(fSecond->FindBehavior(kGWTabBehaviorID));
    ASSERT_NE(tab, nullptr);
    // The start stays at the part where the walk began, while the current part moves with each
    // step. Both refer to parts of the tree, so both must be dropped when their part leaves it.
    EXPECT_EQ(tab->GetStartPart(), fLeft.Get());
    EXPECT_EQ(tab->GetCurrentPart(), fInner.Get());

    SetCurrentTarget(nullptr);
    // This reference keeps the node alive once the window has let go of it, so that it can still
    // be detached below. The removed child is the node, not the current part, so the behaviour has
    // to recognise a part deeper inside it.
    TQRCountedPtr<TGWLeafPart> node(fInner->GetParent());
    fSecond->RemoveChild(node.Get());
    EXPECT_EQ(tab->GetCurrentPart(), nullptr) << "the part inside the removed node is dropped";
    EXPECT_EQ(tab->GetStartPart(), fLeft.Get());
    node->Detach();
    fSecond->RemoveChild(fLeft.Get());
    EXPECT_EQ(tab->GetStartPart(), nullptr);
}

TEST_F(GWWindowTest, AnOutlineDrawnTwiceOnTheScreenPortLeavesTheScreenAsItWas)
{
    TQRPortPtr port;
    GWGetScreenDrawingPort(port);
    ASSERT_TRUE(port);
    port->FillRect({500, 100, 720, 280}, {0x1234, 0x5678, 0x9ABC});
    const TQRRect outline = {520, 140, 700, 260};
    // The right and bottom edges of a rectangle are exclusive, so the outline's last column is 699
    // and its last row 259. The first three probes lie on the outline and the fourth in its
    // middle.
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
    // Inverting is its own undoing: a channel byte 0x12 becomes 0xED and then 0x12 again. Feedback
    // can thus be removed by drawing it once more, with no saved pixels, provided that nothing
    // else draws there in between.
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

// Windows that bring their own menus.
class GWWindowMenuBarTest : public TResourceWindowTest {
protected:
    void TearDown() override
    {
        // The menu bar is global, so it is freed here, ahead of the base fixture's clean-up, and
        // the next test starts without one.
        QRFreeMenus();
        TResourceWindowTest::TearDown();
    }
};

TEST_F(GWWindowMenuBarTest, AWindowWithItsOwnMenusInstallsThemAsTheMenuBar)
{
    std::string menuBar;
    // The menu bar resource is written as a count of 1 followed by the ID of its one menu, 301,
    // each in 16 bits.
    QRResourceTest::Append16(menuBar, 1);
    QRResourceTest::Append16(menuBar, 301);
    OpenResources({{kQRTypeMenuBar, 300, 0, std::nullopt, menuBar},
                   {kQRTypeMenu, 301, 0, std::nullopt,
                    QRResourceTest::TMenuBytes(301, "Tools").Add("Sort", 4100).End()}});
    fWindow->SetMenuBarID(300);
    // The menu bar ID alone is not enough: without the flag the call answers false and the current
    // menu bar stays null.
    EXPECT_FALSE(fWindow->InstallMenuBar()) << "without 'HasM'";
    EXPECT_EQ(QRCurrentMenuBar(), nullptr);

    fWindow->SetHasMenuBar(true);
    EXPECT_TRUE(fWindow->InstallMenuBar());
    TQRMenuBase* bar = QRCurrentMenuBar();
    ASSERT_NE(bar, nullptr);
    int16 menuID = 0;
    int32 item = 0;
    EXPECT_TRUE(bar->FindCommand(4100, menuID, item));
    EXPECT_EQ(menuID, 301);
    // Item numbers start at 1: "Sort" is the first and only item of the menu.
    EXPECT_EQ(item, 1);
}

} // namespace
