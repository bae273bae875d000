// One window of image controls, checkboxes, radios and a cluster in their looks, written as a
// picture by the script's shot step for a person to look at, with probes of known pixels.
#include "GWCheckboxPart.h"
#include "GWImageControlTestSupport.h"
#include "GWRadioCluster.h"
#include "GWSolidColorPart.h"
#include "QRColorScheme.h"

#include "graphics/FontTestSupport.h"
#include "manifest/DataFileFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace GWTest;

namespace {

// The image of each state: a framed square in a colour of its own, the overlay a small mark.
constexpr uint32 kStateColor[kGWStateCount] = {0x5080C0, 0x40A050, 0x80B0E0, 0x80D090, 0x306030, 0x204870, 0xA0A0A0};
constexpr int16 kOverlay = 30;
constexpr uint32 kOverlayColor = 0xE04020;
// How far the darkest pixel of a title may be from its colour on each channel.
constexpr int32 kTextTolerance = 16;

uint32 StatePixel(int32 state, int32 x, int32 y)
{
    const bool frame = x == 0 || y == 0 || x == 23 || y == 23;
    return 0xFF000000u | (frame ? 0x202020u : kStateColor[state]);
}

class GWImageControlShotTest : public TControlWindowTest {
protected:
    void SetUp() override
    {
        fWindowRect = {40, 40, 520, 300};
        TControlWindowTest::SetUp();
        fData = QROpenDataFile();
        std::vector<QRResourceTest::TRaw> images;
        for (int32 state = 0; state < kGWStateCount; ++state)
            images.push_back(TestImage(int16(state + 1), 24, 24, [state](int32 x, int32 y) { return StatePixel(state, x, y); }));
        images.push_back(TestImage(kOverlay, 24, 24, [](int32 x, int32 y) {
            return x >= 8 && x < 16 && y >= 8 && y < 16 ? 0xFF000000u | kOverlayColor : 0u;
        }));
        OpenResources(images);
        fFonts = std::make_unique<TQRInterfaceFontScope>();
        fBack = Add<TGWSolidColorPart>(*fWindow.Get(), {0, 0, 480, 260});
        fBack->SetColor({{0xF4F4, 0xF4F4, 0xF4F4}, 0});
    }
    void TearDown() override
    {
        TControlWindowTest::TearDown();
        fData.reset();
        fFonts.reset();
    }
    template <class T>
    TQRCountedPtr<T> Titled(const TQRRect& bounds, const char* title)
    {
        auto part = Add<T>(*fBack.Get(), bounds);
        part->SetTitle(TQRString255(title));
        return part;
    }
    // The screen point of the darkest pixel of the part's title: where a stem covers a whole
    // pixel, the title's colour.
    TQRPoint DarkestInTitle(TGWTitledImageControlPart& part)
    {
        TQRRect box;
        part.GetImageBounds(box);
        TQRRect bounds;
        part.GetBounds(bounds);
        TQRPoint darkest = {-1, -1};
        int32 least = 3 * 256;
        for (int32 y = bounds.top; y < bounds.bottom; ++y)
            for (int32 x = box.right + 2; x < bounds.right; ++x) {
                const uint32 rgb = PixelOf(part, {x, y});
                const int32 sum = int32((rgb >> 16) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF));
                if (sum < least) {
                    least = sum;
                    darkest = {x, y};
                }
            }
        return darkest;
    }
    uint32 Scheme(int32 index) { return RGBOf(QRGlobalColorScheme.GetColor(index)); }

    std::unique_ptr<TQRResourceFile> fData;
    std::unique_ptr<TQRInterfaceFontScope> fFonts;
    TQRCountedPtr<TGWSolidColorPart> fBack;
};

} // namespace

TEST_F(GWImageControlShotTest, EveryLookInOneWindow)
{
    // The seven states, then an overlay control.
    std::vector<TQRCountedPtr<TGWImageControlPart>> states;
    for (int32 state = 0; state < kGWStateCount; ++state) {
        auto control = Add<TGWImageControlPart>(*fBack.Get(), {10 + 34 * state, 10, 34 + 34 * state, 34});
        for (int32 s = kGWStateCount - 1; s >= 0; --s)
            control->SetStateImageID(s, int16(s + 1));
        control->SetState(state);
        states.push_back(control);
    }
    auto overlay = Add<TGWOverlayImageControlPart>(*fBack.Get(), {260, 10, 284, 34});
    overlay->SetStateImageID(kGWStateOff, 1);
    overlay->GetOverlay(kGWStateOff).SetImage(kOverlay);
    overlay->InitStateImages();
    overlay->SetState(kGWStateOn);

    // Checkboxes: unchecked, checked, held, focused, disabled.
    auto unchecked = Titled<TGWCheckboxPart>({10, 50, 150, 70}, "Unchecked");
    auto checked = Titled<TGWCheckboxPart>({10, 72, 150, 92}, "Checked");
    checked->SetBoolValue(true, false);
    auto held = Titled<TGWCheckboxPart>({10, 94, 150, 114}, "Held");
    auto focused = Titled<TGWCheckboxPart>({10, 116, 150, 136}, "Focused");
    auto disabled = Titled<TGWCheckboxPart>({10, 138, 150, 158}, "Disabled");
    disabled->SetEnabled(false);
    // Radios: off, on, hovered; a cluster of three.
    auto off = Titled<TGWRadioPart>({170, 50, 310, 70}, "Off");
    auto on = Titled<TGWRadioPart>({170, 72, 310, 92}, "On");
    on->SetBoolValue(true);
    auto hovered = Titled<TGWRadioPart>({170, 94, 310, 114}, "Hovered");
    TQRCountedPtr<TGWRadioCluster> cluster;
    TGWRadioCluster::New(cluster);
    cluster->SetBounds({330, 50, 470, 114}, false, false);
    fBack->AddChild(cluster.Get());
    for (int32 i = 0; i < 3; ++i) {
        auto radio = Titled<TGWRadioPart>({0, 22 * i, 140, 22 * i + 20}, i == 0 ? "Small" : i == 1 ? "Medium" : "Large");
        radio->SetID('Sz1 ' + (i << 8));
        cluster->AddChild(radio.Get());
    }
    int32 medium = 'Sz2 ';
    cluster->SetValue(&medium, kGWTypeLong, false, false);

    SetCurrentTarget(focused.Get());
    DrawWindow();
    // The images are in place once drawn: the cursor comes to rest on the radio.
    TQRPoint over = {6, 10};
    hovered->LocalToRootPoint(over);
    TGWLeafPart::TrackCursor(fWindow.Get(), over, 0);
    EXPECT_EQ(hovered->GetState(), kGWStateOffHover);
    DrawWindow();
    held->ShowPressed(fWindow->GetPlatformWindow(), true);

    // Title colours: scheme colour 23, and 21 when disabled.
    const TQRPoint enabledTitle = Screen(*unchecked.Get(), DarkestInTitle(*unchecked.Get()));
    const TQRPoint disabledTitle = Screen(*disabled.Get(), DarkestInTitle(*disabled.Get()));

    TQRScript script;
    script.Shot("image-controls");
    for (int32 state = 0; state < kGWStateCount; ++state) {
        TQRPoint p = Screen(*states[size_t(state)].Get(), {12, 12});
        script.Probe(p.x, p.y, kStateColor[state]);
    }
    const TQRPoint mark = Screen(*overlay.Get(), {12, 12});
    const TQRPoint beside = Screen(*overlay.Get(), {4, 4});
    script.Probe(mark.x, mark.y, kOverlayColor).Probe(beside.x, beside.y, kStateColor[kGWStateOff]);
    // The focus fill inside the focused box, and none in the box beside it.
    const TQRPoint fill = Screen(*focused.Get(), {6, 10});
    script.Probe(fill.x, fill.y, Scheme(16));
    script.Probe(enabledTitle.x, enabledTitle.y, Scheme(23), kTextTolerance)
        .Probe(disabledTitle.x, disabledTitle.y, Scheme(21), kTextTolerance);
    PlayScript(script);
    EXPECT_NE(PixelOf(*unchecked.Get(), {6, 10}), Scheme(16));

    // Each look shows its image: the held checkbox the check mark of the checked one, while
    // its state stays off.
    const TQRPoint markPixel = {3, 9};
    EXPECT_EQ(PixelOf(*held.Get(), markPixel), PixelOf(*checked.Get(), markPixel));
    EXPECT_NE(PixelOf(*held.Get(), markPixel), PixelOf(*unchecked.Get(), markPixel));
    EXPECT_EQ(held->GetState(), kGWStateOff);
    auto imageOf = [](TGWImageControlPart& part) { return part.GetImageID(); };
    EXPECT_EQ(imageOf(*checked.Get()), kGWCheckboxOnImage);
    EXPECT_EQ(imageOf(*unchecked.Get()), kGWCheckboxOffImage);
    EXPECT_EQ(imageOf(*on.Get()), kGWRadioOnImage);
    EXPECT_EQ(imageOf(*off.Get()), kGWRadioOffImage);
    EXPECT_EQ(cluster->GetChosenID(), medium);
    SetCurrentTarget(nullptr);
}
