// Pictures of the buttons for a person to look at: text and dialog buttons with short and long
// titles, normal, disabled, as the target and pressed, and icon buttons off, on, disabled and
// pressed. The script's shot steps write them while the buttons are held down; its probes check
// the ring in the face's margin, the faces and the title colours. The skins' images are drawn
// as the data file holds them, grey, without the theme's tint.
#include "GWButtonTestSupport.h"
#include "GWSolidColorPart.h"
#include "QRColorScheme.h"
#include "QRScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace GWTest;

namespace {

constexpr uint32 kBackground = 0xF4F4F4;
// The pixels of the skins' images at known places: the ring, the face's body normal, pressed
// and disabled.
constexpr uint32 kRing = 0xC4C4C4;
constexpr uint32 kFaceBody = 0x979797;
constexpr uint32 kPressedBody = 0x7A7A7A;
constexpr uint32 kDisabledBody = 0xC8C8C8;
// How near a title's colour its nearest pixel comes: nearer than any other colour drawn there.
constexpr int32 kTitleTolerance = 24;

uint32 RGB(const TQRRGB48& c)
{
    return uint32(c.red >> 8) << 16 | uint32(c.green >> 8) << 8 | uint32(c.blue >> 8);
}

class GWButtonShotTest : public TButtonWindowTest {
protected:
    void SetUp() override
    {
        fWindowRect = {40, 40, 400, 260};
        TButtonWindowTest::SetUp();
        auto back = Add<TGWSolidColorPart>(*fHolder.Get(), {0, 0, 360, 220});
        back->SetColor({{0xF4F4, 0xF4F4, 0xF4F4}, 0});
        fShortText = TextButton({20, 20, 90, 42}, "OK");
        fLongText = TextButton({110, 20, 340, 42}, "Revert to the Saved Version");
        fShortDialog = TextButton<TGWDialogButtonPart>({20, 56, 90, 78}, "Cancel");
        fLongDialog = TextButton<TGWDialogButtonPart>({110, 56, 340, 78}, "Don't Save Any of the Changes");
        fShortDisabled = TextButton({20, 92, 90, 114}, "Apply");
        fLongDisabled = TextButton<TGWDialogButtonPart>({110, 92, 340, 114}, "Open the Document as a Copy");
        fShortDisabled->SetEnabled(false);
        fLongDisabled->SetEnabled(false);
        const uint8 on = 1;
        fIconOff = IconButton({20, 140});
        fIconOn = IconButton({50, 140});
        fIconOn->SetValue(&on, kGWTypeBoolean, false, false);
        fIconDisabledOff = IconButton({80, 140});
        fIconDisabledOn = IconButton({110, 140});
        fIconDisabledOn->SetValue(&on, kGWTypeBoolean, false, false);
        fIconDisabledOff->SetEnabled(false);
        fIconDisabledOn->SetEnabled(false);
    }

    // The pixel of the button's title nearest to the colour, in its middle band, and how far
    // it is (the largest channel difference): the glyphs are small and antialiased. The script
    // probes it again on the screen with that tolerance.
    struct TTitlePixel {
        TQRPoint at;
        int32 distance;
    };
    TTitlePixel TitlePixel(TGWTextButtonPart& button, uint32 rgb)
    {
        TQRRect box;
        button.GetBoundsToParent(box);
        TTitlePixel best = {Screen(0, 0), 256};
        for (int32 y = box.top + 6; y < box.bottom - 6; ++y)
            for (int32 x = box.left + 6; x < box.right - 6; ++x) {
                const uint32 pixel = PixelAt({x, y});
                int32 distance = 0;
                for (int32 shift : {0, 8, 16})
                    distance = std::max(distance, std::abs(int32((pixel >> shift) & 0xFF) - int32((rgb >> shift) & 0xFF)));
                if (distance < best.distance)
                    best = {Screen(x, y), distance};
            }
        EXPECT_LE(best.distance, kTitleTolerance) << button.GetTitle().Buffer() << std::hex << ": no pixel near " << rgb;
        return best;
    }
    void ProbeTitle(TQRScript& script, TGWTextButtonPart& button, uint32 rgb)
    {
        const TTitlePixel pixel = TitlePixel(button, rgb);
        script.Probe(pixel.at.x, pixel.at.y, rgb, pixel.distance);
    }

    // The face's body beside the title, the face's margin where the ring goes, and the corner
    // that both leave transparent.
    TQRPoint Body(TGWLeafPart& button) { return Screen(button, 5, 5); }
    TQRPoint Margin(TGWLeafPart& button) { return Screen(button, 0, 11); }
    TQRPoint Corner(TGWLeafPart& button) { return Screen(button, 0, 0); }

    TQRCountedPtr<TGWTextButtonPart> fShortText, fLongText, fShortDisabled;
    TQRCountedPtr<TGWDialogButtonPart> fShortDialog, fLongDialog, fLongDisabled;
    TQRCountedPtr<TGWIconButtonPart> fIconOff, fIconOn, fIconDisabledOff, fIconDisabledOn;
};

} // namespace

TEST_F(GWButtonShotTest, TextButtonsNormalDisabledAndAsTheTarget)
{
    const uint32 target = RGB(QRGlobalColorScheme.GetColor(kGWButtonTitleTarget));
    const uint32 enabled = RGB(QRGlobalColorScheme.GetColor(kGWButtonTitleEnabled));
    const uint32 disabled = RGB(QRGlobalColorScheme.GetColor(kGWButtonTitleDisabled));
    for (TGWTextButtonPart* targeted : {static_cast<TGWTextButtonPart*>(fShortText.Get()),
                                        static_cast<TGWTextButtonPart*>(fLongDialog.Get())}) {
        SCOPED_TRACE(targeted->GetTitle().Buffer());
        SetCurrentTarget(targeted);
        DrawWindow();
        TGWTextButtonPart* normal =
            targeted == fShortText.Get() ? static_cast<TGWTextButtonPart*>(fLongText.Get()) : fShortText.Get();
        const TQRPoint ring = Margin(*targeted), noRing = Margin(*normal), corner = Corner(*targeted);
        const TQRPoint face = Body(*normal), disabledFace = Body(*fLongDisabled.Get());
        const TQRPoint disabledMargin = Margin(*fShortDisabled.Get());
        TQRScript script = Script()
                               .Shot(targeted == fShortText.Get() ? "gwf-buttons-target-short" : "gwf-buttons-target-long")
                               .Probe(ring.x, ring.y, kRing)
                               .Probe(noRing.x, noRing.y, kBackground)
                               .Probe(corner.x, corner.y, kBackground)
                               .Probe(face.x, face.y, kFaceBody)
                               .Probe(disabledFace.x, disabledFace.y, kDisabledBody)
                               .Probe(disabledMargin.x, disabledMargin.y, kBackground);
        ProbeTitle(script, *targeted, target);
        ProbeTitle(script, *normal, enabled);
        ProbeTitle(script, *fShortDisabled.Get(), disabled);
        ProbeTitle(script, *fLongDisabled.Get(), disabled);
        PlayScript(script);
    }
}

TEST_F(GWButtonShotTest, ButtonsHeldDown)
{
    SetCurrentTarget(fLongText.Get());
    DrawWindow();
    struct TCase {
        TGWButtonPart* button;
        const char* shot;
        // A pixel of the pressed look and its colour.
        TQRPoint at;
        uint32 rgb;
    };
    const TCase cases[] = {
        {fShortText.Get(), "gwf-buttons-pressed-short", Body(*fShortText.Get()), kPressedBody},
        {fLongDialog.Get(), "gwf-buttons-pressed-long", Body(*fLongDialog.Get()), kPressedBody},
        {fIconOn.Get(), "gwf-buttons-icon-pressed-on", Screen(*fIconOn.Get(), 8, 8), kIconPressedOnColor},
        {fIconOff.Get(), "gwf-buttons-icon-pressed-off", Screen(*fIconOff.Get(), 8, 8), kIconPressedOffColor},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.shot);
        const TQRPoint in = Screen(*c.button, 8, 8);
        TQRScript script = Script().Move(in.x, in.y).Down().Wait(3).Shot(c.shot).Probe(c.at.x, c.at.y, c.rgb);
        // A pressed text button is the target: its ring shows and its title takes the
        // target's colour.
        if (auto* text = dynamic_cast<TGWTextButtonPart*>(c.button)) {
            const TQRPoint ring = Margin(*text);
            script.Probe(ring.x, ring.y, kRing);
        }
        // The icon buttons: off, on, and dimmed while disabled, halfway to white.
        const TQRPoint off = Screen(*fIconOff.Get(), 8, 8), on = Screen(*fIconOn.Get(), 8, 8);
        const TQRPoint dimOff = Screen(*fIconDisabledOff.Get(), 8, 8), dimOn = Screen(*fIconDisabledOn.Get(), 8, 8);
        auto dimmed = [](uint32 rgb) {
            uint32 out = 0;
            for (int32 shift : {0, 8, 16}) {
                const uint32 channel = (rgb >> shift) & 0xFF;
                out |= (channel + (255 - channel) / 2) << shift;
            }
            return out;
        };
        if (c.button != fIconOff.Get())
            script.Probe(off.x, off.y, kIconOffColor);
        if (c.button != fIconOn.Get())
            script.Probe(on.x, on.y, kIconOnColor);
        script.Probe(dimOff.x, dimOff.y, dimmed(kIconOffColor)).Probe(dimOn.x, dimOn.y, dimmed(kIconOnColor));
        // The icons' transparent corners show what lies below.
        const TQRPoint corner = Corner(*c.button), dimCorner = Corner(*fIconDisabledOn.Get());
        script.Probe(dimCorner.x, dimCorner.y, kBackground);
        if (c.button == fIconOn.Get() || c.button == fIconOff.Get())
            script.Probe(corner.x, corner.y, kBackground);
        RunScript(script.Wait(2).Up());
        EXPECT_FALSE(c.button->IsHilited());
    }
    // The pressed text buttons show the target's title colour while held; afterwards the last
    // one pressed keeps the target and the first is back to normal.
    DrawWindow();
    const uint32 target = RGB(QRGlobalColorScheme.GetColor(kGWButtonTitleTarget));
    const uint32 enabled = RGB(QRGlobalColorScheme.GetColor(kGWButtonTitleEnabled));
    const TQRPoint face = Body(*fShortText.Get());
    TQRScript script = Script().Probe(face.x, face.y, kFaceBody);
    ProbeTitle(script, *fLongDialog.Get(), target);
    ProbeTitle(script, *fShortText.Get(), enabled);
    PlayScript(script);
}
