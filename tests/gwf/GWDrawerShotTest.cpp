// Pictures of drawers docked on every side of the headless layer window, closed, open and
// extended, and of one step in the middle of a slide, each probed at the grip, the tab and the
// edge skins. The PNGs go to "gwf-shots" beside the test program.
#include "GWDrawerTestSupport.h"
#include "GWMessages.h"
#include "GWSolidColorPart.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace GWTest;

// The handle's colours (not tinted by the theme).
constexpr uint32 kGripFace = 0xB0B0B0;
constexpr uint32 kTabFace = 0x8A8A8A;
// Of the edge skins: outside the content, and the 5 pixels inside it.
constexpr uint32 kSkinOutside = 0xA8A8A8;
constexpr uint32 kSkinInside = 0xD4D4D4;
constexpr TQRRGB48 kContentColour = {0x2020, 0x6060, 0xC0C0};
constexpr uint32 kContent = 0x2060C0;

// Runs the action at the broadcast after a slide step is drawn.
class TAtSlideStep final : public TGWLeafPart {
public:
    explicit TAtSlideStep(std::function<void()> action) : fAction(std::move(action)) {}
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        if (type == kGWMsgDrawerAnimated && fAction)
            fAction();
        return TGWLeafPart::HandleMessage(type, sender, data);
    }

private:
    std::function<void()> fAction;
};

class GWDrawerShotTest : public TDrawerTest {
protected:
    // A type-2 drawer filled with one colour, docked at the side.
    TGWDrawerPart& Coloured(int32 side)
    {
        const bool horizontal = side == 1 || side == 3;
        TGWDrawerPart& drawer = Drawer(kGWDrawerTypeExtended, horizontal ? TQRRect{250, 200, 550, 300}
                                                                         : TQRRect{200, 160, 300, 420});
        TQRCountedPtr<TGWSolidColorPart> fill;
        TGWSolidColorPart::Create(fill);
        fill->SetColor({kContentColour, 0});
        const TQRRect frame = Frame(drawer);
        fill->SetBounds({0, 0, frame.Width(), frame.Height()}, false, false);
        fill->SetEdgeBinding(TGWEdgeBinding(true, true, true, true));
        drawer.AddChild(fill.Get());
        drawer.Show(true, false);
        EXPECT_TRUE(drawer.Dock(side));
        return drawer;
    }

    uint32 Pixel(int32 x, int32 y) { return ScreenPixel({x, y}); }

    // The grip, the tab or the skins of a drawer where they belong for its state.
    void ProbeHandle(TGWDrawerPart& drawer, const std::string& what)
    {
        const int32 side = drawer.GetDockSideValue();
        const bool horizontal = side == 1 || side == 3;
        TGWDrawerHandlePart& handle = *drawer.GetHandle();
        TQRRect grip = handle.GetGripRect();
        handle.LocalToScreenRect(grip);
        EXPECT_TRUE(NearColor(Pixel(grip.left + 2, grip.top + 2), kGripFace))
            << what << " side " << side << " grip " << std::hex << Pixel(grip.left + 2, grip.top + 2);
        const TQRRect frame = Frame(drawer);
        const int32 edge = side == 1 ? frame.bottom : side == 2 ? frame.right : side == 3 ? frame.top : frame.left;
        const int32 out = side <= 2 ? 1 : -1;
        const auto at = [&](int32 along, int32 across) {
            return horizontal ? Pixel(along, across) : Pixel(across, along);
        };
        const int32 start = horizontal ? frame.left : frame.top;
        const int32 length = horizontal ? frame.Width() : frame.Height();
        if (drawer.GetState() == kGWDrawerClosed) {
            TQRRect tab = handle.GetTabRect();
            handle.LocalToScreenRect(tab);
            const int32 tabStart = horizontal ? tab.left : tab.top;
            EXPECT_TRUE(NearColor(at(tabStart + 4, edge + out * 6), kTabFace))
                << what << " side " << side << " tab " << std::hex << at(tabStart + 4, edge + out * 6);
            return;
        }
        // A quarter and three quarters along: the first skin and the second.
        for (int32 along : {start + length / 4, start + 3 * length / 4}) {
            EXPECT_TRUE(NearColor(at(along, edge + out * 3), kSkinOutside))
                << what << " side " << side << " skin outside at " << along << ": " << std::hex
                << at(along, edge + out * 3);
            EXPECT_TRUE(NearColor(at(along, edge - out * 3), kSkinInside))
                << what << " side " << side << " skin inside at " << along << ": " << std::hex
                << at(along, edge - out * 3);
        }
        // The content beyond the skins.
        EXPECT_TRUE(NearColor(at(start + length / 4, edge - out * 12), kContent)) << what << " side " << side;
    }
};

TEST_F(GWDrawerShotTest, DrawersOnEverySideClosedOpenAndExtended)
{
    fApplication->GetPreferences().uiFlags.interfaceAnimation = false;
    TGWDrawerPart* drawers[4];
    for (int32 side = 1; side <= 4; ++side)
        drawers[side - 1] = &Coloured(side);
    const struct {
        int32 state;
        const char* name;
    } states[] = {{kGWDrawerClosed, "drawers-closed"}, {kGWDrawerOpen, "drawers-open"},
                  {kGWDrawerExtended, "drawers-extended"}};
    for (const auto& s : states) {
        for (TGWDrawerPart* drawer : drawers)
            drawer->SetState(s.state);
        Redraw();
        WriteShot(s.name);
        for (TGWDrawerPart* drawer : drawers)
            ProbeHandle(*drawer, s.name);
    }
}

TEST_F(GWDrawerShotTest, OneStepInTheMiddleOfASlide)
{
    TGWDrawerPart& drawer = Coloured(2);
    drawer.SetState(kGWDrawerClosed);
    Redraw();
    bool seen = false;
    TQRCountedPtr<TAtSlideStep> step;
    step.Adopt(new TAtSlideStep([&] {
        seen = true;
        WriteShot("drawer-slide-step");
        EXPECT_EQ(Frame(drawer).Width(), 25) << "a quarter of the open depth";
        ProbeHandle(drawer, "slide step");
    }));
    drawer.AddChild(step.Get());
    drawer.ToggleOpen();
    EXPECT_TRUE(seen);
    EXPECT_EQ(drawer.GetState(), kGWDrawerOpen);
}

} // namespace
