// Image controls, checkboxes and a radio cluster driven by scripts through the application's
// event loop: clicks, a double click, a press dragged away, hovering, and space on the target.
#include "GWCheckboxPart.h"
#include "GWImageControlTestSupport.h"
#include "GWRadioCluster.h"
#include "QRColorScheme.h"

#include "graphics/FontTestSupport.h"
#include "manifest/DataFileFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace GWTest;

namespace {

// A colour for each state's image, ids 1 to 7.
constexpr uint32 kStateColor[kGWStateCount] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x808080};
constexpr TQRPoint kInside = {4, 4};
// Inside the window, over no part.
constexpr TQRPoint kAway = {200, 180};

class GWControlScriptTest : public TControlWindowTest {
protected:
    void SetUp() override
    {
        TControlWindowTest::SetUp();
        fData = QROpenDataFile();
        std::vector<QRResourceTest::TRaw> images;
        for (int32 state = 0; state < kGWStateCount; ++state)
            images.push_back(SolidImage(int16(state + 1), 8, 8, kStateColor[state]));
        OpenResources(images);
        fFonts = std::make_unique<TQRInterfaceFontScope>();
    }
    void TearDown() override
    {
        for (auto& [part, listener] : fListened)
            part->RemoveListener(listener.Get());
        fListened.clear();
        TControlWindowTest::TearDown();
        fData.reset();
        fFonts.reset();
    }

    // An 8 x 8 control at the point showing a colour of its own in each state.
    TQRCountedPtr<TGWImageControlPart> Control(const TQRPoint& at)
    {
        auto control = Add<TGWImageControlPart>(*fWindow.Get(), {at.x, at.y, at.x + 8, at.y + 8});
        for (int32 state = kGWStateCount - 1; state >= 0; --state)
            control->SetStateImageID(state, int16(state + 1));
        return control;
    }
    // Records what the part sends until the test ends.
    TQRCountedPtr<TRecorder> Listen(TGWLeafPart& part)
    {
        TQRCountedPtr<TRecorder> listener;
        listener.Adopt(new TRecorder);
        part.AddListener(listener.Get());
        fListened.emplace_back(&part, listener);
        return listener;
    }
    TQRPoint Away()
    {
        TQRPoint p = kAway;
        fWindow->LocalToScreenPoint(p);
        return p;
    }
    // Probes the control's image after the loop has drawn what changed.
    TQRScript& Shows(TQRScript& script, TGWLeafPart& control, int32 state)
    {
        const TQRPoint p = Screen(control, kInside);
        return script.Settle().Probe(p.x, p.y, kStateColor[state]);
    }
    // A step that waits until the condition holds, and fails the script when it never does.
    TQRScript& Until(TQRScript& script, std::function<bool()> condition)
    {
        const std::string name = "condition-" + std::to_string(fConditions++);
        fBackEnd->SetPredicate(name, std::move(condition));
        return script.Until(name.c_str(), 30);
    }
    uint32 Scheme(int32 index) { return RGBOf(QRGlobalColorScheme.GetColor(index)); }

    std::unique_ptr<TQRResourceFile> fData;
    std::unique_ptr<TQRInterfaceFontScope> fFonts;
    std::vector<std::pair<TQRCountedPtr<TGWLeafPart>, TQRCountedPtr<TRecorder>>> fListened;
    int32 fConditions = 0;
};

} // namespace

// A click turns the control on and the next one off again, each sending message 5; the cursor
// resting on it shows the cursor-over look of its state.
TEST_F(GWControlScriptTest, AClickTogglesTheControl)
{
    auto control = Control({20, 20});
    auto listener = Listen(*control.Get());
    DrawWindow();
    const TQRPoint on = Screen(*control.Get(), kInside);
    const TQRPoint away = Away();
    TQRScript script;
    Shows(script.Click(on.x, on.y), *control.Get(), kGWStateOnHover).Move(away.x, away.y);
    Shows(script, *control.Get(), kGWStateOn).Click(on.x, on.y);
    Shows(script, *control.Get(), kGWStateOffHover).Move(away.x, away.y);
    Shows(script, *control.Get(), kGWStateOff);
    RunScript(script);
    EXPECT_EQ(control->GetState(), kGWStateOff);
    EXPECT_EQ(listener->Types(), (std::vector<int32>{kGWMsgActivated, kGWMsgActivated}));
}

// Pressed, the control shows its held look; dragged away it shows its own, and released there
// it changes nothing and sends nothing but the tracking broadcasts.
TEST_F(GWControlScriptTest, APressReleasedAwayChangesNothing)
{
    auto control = Control({20, 20});
    control->SetState(kGWStateOn);
    auto listener = Listen(*control.Get());
    DrawWindow();
    const TQRPoint on = Screen(*control.Get(), kInside);
    const TQRPoint away = Away();
    TQRScript script;
    script.Move(on.x, on.y).Settle().Down();
    // The press shows the held look of an on control over the cursor-over look it had.
    script.Wait(4).Probe(on.x, on.y, kStateColor[kGWStateOnHeld]).Move(away.x, away.y);
    script.Wait(4).Probe(on.x, on.y, kStateColor[kGWStateOnHover]).Move(on.x, on.y);
    script.Wait(4).Probe(on.x, on.y, kStateColor[kGWStateOnHeld]).Move(away.x, away.y).Wait(4).Up();
    Shows(script, *control.Get(), kGWStateOn);
    RunScript(script);
    EXPECT_EQ(control->GetState(), kGWStateOn);
    EXPECT_EQ(listener->Types(), std::vector<int32>{});
    const std::vector<int32> all = listener->Types(true);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), kGWMsgControlTrackBegins);
    EXPECT_EQ(all.back(), kGWMsgControlTrackEnds);
}

// The second press of a double click reaches the control with its click count: with 'SDCM' it
// sends message 13 in place of a second 5. The state toggles twice either way.
TEST_F(GWControlScriptTest, ADoubleClickSendsItsMessageWithSDCM)
{
    for (bool sdcm : {false, true}) {
        SCOPED_TRACE(sdcm ? "SDCM" : "no SDCM");
        auto control = Control({20, 20});
        control->SetSendsDoubleClick(sdcm);
        auto listener = Listen(*control.Get());
        DrawWindow();
        const TQRPoint on = Screen(*control.Get(), kInside);
        TQRScript script;
        Shows(script.Click(on.x, on.y, 2), *control.Get(), kGWStateOffHover);
        RunScript(script);
        EXPECT_EQ(control->GetState(), kGWStateOffHover);
        EXPECT_EQ(listener->Types(), (std::vector<int32>{kGWMsgActivated, sdcm ? kGWMsgDoubleClick : kGWMsgActivated}));
        control->RemoveFromParent();
    }
}

// The cursor over an off control and over an on one shows their cursor-over looks, and leaving
// gives the stored looks back, all without a message.
TEST_F(GWControlScriptTest, HoveringShowsTheCursorOverLook)
{
    auto off = Control({20, 20});
    auto on = Control({40, 20});
    on->SetState(kGWStateOn);
    auto offListener = Listen(*off.Get());
    auto onListener = Listen(*on.Get());
    DrawWindow();
    const TQRPoint overOff = Screen(*off.Get(), kInside);
    const TQRPoint overOn = Screen(*on.Get(), kInside);
    const TQRPoint away = Away();
    TQRScript script;
    script.Move(overOff.x, overOff.y);
    Shows(Shows(script, *off.Get(), kGWStateOffHover), *on.Get(), kGWStateOn).Move(overOn.x, overOn.y);
    Shows(Shows(script, *off.Get(), kGWStateOff), *on.Get(), kGWStateOnHover).Move(away.x, away.y);
    Shows(Shows(script, *off.Get(), kGWStateOff), *on.Get(), kGWStateOn);
    RunScript(script);
    EXPECT_EQ(off->GetState(), kGWStateOff);
    EXPECT_EQ(on->GetState(), kGWStateOn);
    EXPECT_TRUE(offListener->log.empty());
    EXPECT_TRUE(onListener->log.empty());
}

// Space typed with the checkbox as the target checks and unchecks it, message 5 each time; the
// box shows the check mark, then the focus fill where the mark was.
TEST_F(GWControlScriptTest, SpaceTogglesTheFocusedCheckbox)
{
    auto checkbox = Add<TGWCheckboxPart>(*fWindow.Get(), {20, 60, 160, 80});
    checkbox->SetTitle(TQRString255("Remember"));
    auto reference = Add<TGWCheckboxPart>(*fWindow.Get(), {20, 90, 160, 110});
    reference->SetTitle(TQRString255("Checked"));
    reference->SetBoolValue(true, false);
    auto listener = Listen(*checkbox.Get());
    SetCurrentTarget(checkbox.Get());
    DrawWindow();
    const TQRPoint markPixel = {3, 9};
    const uint32 checkedMark = PixelOf(*reference.Get(), markPixel);
    const uint32 uncheckedMark = PixelOf(*checkbox.Get(), markPixel);
    ASSERT_NE(checkedMark, uncheckedMark);
    const TQRPoint mark = Screen(*checkbox.Get(), markPixel);
    const TQRPoint fill = Screen(*checkbox.Get(), {6, 10});
    TQRScript script;
    script.Key("space");
    Until(script, [&] { return checkbox->GetBoolValue(); }).Settle();
    script.Probe(mark.x, mark.y, checkedMark).Key("space");
    Until(script, [&] { return !checkbox->GetBoolValue(); }).Settle();
    script.Probe(mark.x, mark.y, uncheckedMark).Probe(fill.x, fill.y, Scheme(16));
    RunScript(script);
    EXPECT_EQ(listener->Types(), (std::vector<int32>{kGWMsgActivated, kGWMsgActivated}));
    SetCurrentTarget(nullptr);
}

// Space typed with the cluster as the target moves the choice to the next radio and wraps.
TEST_F(GWControlScriptTest, SpaceCyclesTheCluster)
{
    TQRCountedPtr<TGWRadioCluster> cluster;
    TGWRadioCluster::New(cluster);
    cluster->SetBounds({20, 20, 160, 80}, false, false);
    fWindow->AddChild(cluster.Get());
    std::vector<TQRCountedPtr<TGWRadioPart>> radios;
    for (int32 i = 0; i < 3; ++i) {
        TQRCountedPtr<TGWRadioPart> radio;
        TGWRadioPart::New(radio);
        radio->SetID('R1  ' + (i << 24));
        radio->SetTitle(TQRString255(i == 0 ? "First" : i == 1 ? "Second" : "Third"));
        radio->SetBounds({0, 20 * i, 140, 20 * i + 18}, false, false);
        cluster->AddChild(radio.Get());
        radios.push_back(radio);
    }
    int32 first = 'R1  ';
    cluster->SetValue(&first, kGWTypeLong, false, false);
    auto listener = Listen(*cluster.Get());
    SetCurrentTarget(cluster.Get());
    DrawWindow();
    const TQRPoint dotPixel = {6, 9};
    const uint32 onDot = PixelOf(*radios[0].Get(), dotPixel);
    const uint32 offDot = PixelOf(*radios[1].Get(), dotPixel);
    ASSERT_NE(onDot, offDot);
    TQRScript script;
    for (int32 chosen : {1, 2, 0}) {
        script.Key("space");
        Until(script, [&cluster, chosen] { return cluster->GetChosenID() == int32('R1  ' + (chosen << 24)); }).Settle();
        for (size_t i = 0; i < radios.size(); ++i) {
            const TQRPoint dot = Screen(*radios[i].Get(), dotPixel);
            script.Probe(dot.x, dot.y, int32(i) == chosen ? onDot : offDot);
        }
    }
    RunScript(script);
    EXPECT_EQ(listener->Types(), (std::vector<int32>{kGWMsgActivated, kGWMsgActivated, kGWMsgActivated}));
    for (size_t i = 0; i < radios.size(); ++i)
        EXPECT_EQ(radios[i]->GetBoolValue(), i == 0) << i;
    SetCurrentTarget(nullptr);
}
