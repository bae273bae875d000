// Colour parts, colour gradients and edit buttons in a windoid of the layer window, driven by
// scripts through the application's event loop: an edit button pressed, dragged out and
// released; the colour well answered by the scripted chooser; a swatch press moved over the
// screen, the part and the palette windoid; and pictures of the parts, of a held edit button
// and of the palette open beside its part, with probes of the swatch zone and the gradients.
#include "GWColorGradientPart.h"
#include "GWColorPartsTestSupport.h"
#include "GWPartRegistry.h"
#include "GWSolidColorPart.h"
#include "GWWindoidPart.h"
#include "GWWindoidPartsFixture.h"
#include "QRBevels.h"
#include "QRColorScheme.h"
#include "QRScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace GWTest;

constexpr uint32 kFace = 0xE0E8F0;
constexpr uint32 kPatch = 0x20A0C0;
// The palette swatch's pixels (data/Images/Controls.dsrc): red at the top left, yellow at the
// bottom right, a dark line around.
constexpr uint32 kSwatchRed = 0xE04040;
constexpr uint32 kSwatchYellow = 0xE0D040;

class GWColorPartWindoidTest : public TWindoidPartsTest {
protected:
    void SetUp() override
    {
        TWindoidPartsTest::SetUp();
        MakeWindoid({40, 40, 560, 400}, {0xE0E0, 0xE8E8, 0xF0F0});
        fLog.Adopt(new TColorMessageLog);
    }
    void TearDown() override
    {
        for (const TQRCountedPtr<TGWLeafPart>& part : fListened)
            part->RemoveListener(fLog.Get());
        fListened.clear();
        fLog = nullptr;
        TWindoidPartsTest::TearDown();
    }

    // A colour part whose messages the log hears.
    TQRCountedPtr<TGWColorPart> Color(const TQRRect& bounds, uint32 rgb)
    {
        auto part = Add<TGWColorPart>(bounds);
        const TQRRGB48 color = {uint16((rgb >> 16 & 0xFF) << 8), uint16((rgb >> 8 & 0xFF) << 8), uint16((rgb & 0xFF) << 8)};
        part->SetValue(&color, kGWTypeColor, false, false);
        part->AddListener(fLog.Get());
        fListened.emplace_back(part.Get());
        return part;
    }
    TQRCountedPtr<TGWColorGradientPart> Gradient(const TQRRect& bounds, const std::vector<TQRGradientStop>& stops)
    {
        auto part = Add<TGWColorGradientPart>(bounds);
        TQRGradient list;
        for (const TQRGradientStop& stop : stops)
            EXPECT_TRUE(list.Append(stop));
        part->SetValue(&list, kGWTypeGradient, false, false);
        return part;
    }
    uint32 Scheme(int32 index) { return HighBytes(QRGlobalColorScheme.GetColor(index)); }
    std::vector<int32> Heard() const { return fLog->Types(); }

    TQRCountedPtr<TColorMessageLog> fLog;
    std::vector<TQRCountedPtr<TGWLeafPart>> fListened;
};

// Wells of several colours with their swatch, one disabled, one without a swatch, one that
// takes no clicks; gradients of three stops and of none; an edit button. The swatch takes the
// part's right end, as wide as its image; gradient columns show the stops' colours at x / w,
// opaque over the light face.
TEST_F(GWColorPartWindoidTest, ColourPartsAndGradientsInOnePicture)
{
    auto red = Color({20, 20, 80, 40}, 0xFF2020);
    auto green = Color({20, 50, 80, 70}, 0x30C040);
    auto disabled = Color({20, 80, 80, 100}, 0x3060F0);
    disabled->SetEnabled(false);
    auto plain = Color({100, 20, 160, 40}, 0xA05020);
    plain->SetPaletteSwatch(false);
    auto noChooser = Color({100, 50, 160, 70}, 0x808080);
    noChooser->SetChooser(false);
    auto three = Gradient({20, 130, 220, 160}, {{{1, 0, 0, 1}, 0.0f}, {{0, 1, 0, 1}, 0.5f}, {{0, 0, 1, 1}, 1.0f}});
    auto none = Gradient({20, 170, 220, 200}, {});
    auto button = Add<TGWEditButtonPart>({260, 20, 320, 50});
    Redraw();

    EXPECT_EQ(red->GetSwatchWidth(), 12);
    EXPECT_EQ(plain->GetSwatchWidth(), 0);
    EXPECT_EQ(noChooser->GetSwatchWidth(), 0) << "drawn over the well, no zone of its own";
    TQRScript script;
    script.Shot("colour-parts");
    auto probe = [&script](const TQRPoint& p, uint32 rgb, int32 tolerance = 0) {
        script.Probe(p.x, p.y, rgb, tolerance);
    };
    // The well left of the swatch, the swatch at the right end from the top.
    probe(Screen(*red.Get(), {24, 10}), 0xFF2020);
    probe(Screen(*red.Get(), {48 + 2, 2}), kSwatchRed);
    probe(Screen(*red.Get(), {48 + 9, 9}), kSwatchYellow);
    probe(Screen(*green.Get(), {24, 10}), 0x30C040);
    probe(Screen(*disabled.Get(), {24, 10}), Scheme(TQRColorScheme::kLight));
    // Without a swatch the well runs to the end.
    probe(Screen(*plain.Get(), {54, 10}), 0xA05020);
    // Columns at 0.25, 0.5 and 0.75 of the width: halfway mixes, and the pure middle stop.
    probe(Screen(*three.Get(), {50, 15}), 0x7F7F00, 1);
    probe(Screen(*three.Get(), {100, 15}), 0x00FF00);
    probe(Screen(*three.Get(), {150, 15}), 0x007F7F, 1);
    probe(Screen(*none.Get(), {100, 15}), 0x000000);
    // The raised bevel: light left edge.
    probe(Screen(*button.Get(), {0, 15}), Scheme(TQRColorScheme::kLight));
    RunScript(script);
    EXPECT_TRUE(Heard().empty());
}

// Pressed, dragged out and let go outside, the edit button still opens its editor: message 3
// {'bool', true} first. While held it is sunken (dark left edge); let go, raised again.
TEST_F(GWColorPartWindoidTest, AnEditButtonPressedAndReleasedOutsideStillOpensItsEditor)
{
    auto button = Add<TLoggingEditButton>({260, 20, 320, 50});
    button->log = fLog.Get();
    button->AddListener(fLog.Get());
    fListened.emplace_back(button.Get());
    Redraw();
    const TQRPoint on = Screen(*button.Get(), {30, 15});
    const TQRPoint edge = Screen(*button.Get(), {0, 15});
    const TQRPoint away = Screen(*button.Get(), {120, 80});
    TQRScript script = Script().Move(on.x, on.y).Down().Wait(3);
    Holds(*fBackEnd, script, [&] { return button->IsPressed(); });
    script.Move(away.x, away.y).Wait(3).Shot("edit-button-held").Probe(edge.x, edge.y, Scheme(TQRColorScheme::kDark));
    script.Up().Wait(3);
    Holds(*fBackEnd, script, [&] { return !button->IsPressed(); });
    script.Probe(edge.x, edge.y, Scheme(TQRColorScheme::kLight));
    RunScript(script);
    ASSERT_EQ(Heard(), (std::vector<int32>{kGWMsgValueChanged, THeard::kEdited}));
    EXPECT_EQ(fLog->heard[0].valueType, kGWTypeBoolean);
    EXPECT_EQ(fLog->heard[0].boolean, 1);
    // A click whose button is up already, with the pointer away, counts for nothing; it is
    // taken all the same.
    EXPECT_EQ(button->TakeClick({30, 15}, 0), kGWClickTaken);
    EXPECT_EQ(fLog->heard.size(), 2u);
}

// The offscreen follows the part's size; detached, it is let go.
TEST_F(GWColorPartWindoidTest, AResizedEditButtonGetsANewOffscreen)
{
    auto button = Add<TLoggingEditButton>({20, 20, 80, 40});
    Redraw();
    ASSERT_NE(button->GetOffscreen(), nullptr);
    EXPECT_EQ(button->GetOffscreen()->GetWidth(), 60);
    button->SetBounds({20, 20, 140, 60}, true, false);
    Draw();
    ASSERT_NE(button->GetOffscreen(), nullptr);
    EXPECT_EQ(button->GetOffscreen()->GetWidth(), 120);
    EXPECT_EQ(button->GetOffscreen()->GetHeight(), 40);
    button->RemoveFromParent();
    button->Detach();
    EXPECT_EQ(button->GetOffscreen(), nullptr);
}

// A click on the well runs the chooser: the scripted answer becomes the colour (each byte
// shifted up by 8) and message 5 follows; a cancel changes and sends nothing. A well that
// takes no clicks lets the click through.
TEST_F(GWColorPartWindoidTest, TheWellAsksTheChooserWhichTheScriptAnswers)
{
    auto part = Color({20, 20, 80, 40}, 0x102030);
    Redraw();
    const TQRPoint well = Screen(*part.Get(), {30, 10});
    RunScript(Script().Answer("color", "#336699").Click(well.x, well.y).Settle());
    TQRRGB48 color;
    part->GetColorValue(color);
    EXPECT_EQ(color, (TQRRGB48{0x3300, 0x6600, 0x9900}));
    EXPECT_EQ(Heard(), std::vector<int32>{kGWMsgActivated});
    EXPECT_FALSE(part->IsWellPressed());

    fLog->heard.clear();
    RunScript(Script().Answer("cancel").Click(well.x, well.y).Settle());
    part->GetColorValue(color);
    EXPECT_EQ(color, (TQRRGB48{0x3300, 0x6600, 0x9900}));
    EXPECT_TRUE(Heard().empty());

    part->SetChooser(false);
    EXPECT_EQ(part->TakeClick({30, 10}, 0), kGWClickNotTaken);
}

// Held on the well it is pressed exactly while the pointer is over the well (dark outer top
// and left, else medium); let go away from it, no chooser opens and nothing is sent.
TEST_F(GWColorPartWindoidTest, TheWellIsPressedWhileThePointerIsOverIt)
{
    auto part = Color({20, 20, 80, 40}, 0x102030);
    Redraw();
    const TQRPoint well = Screen(*part.Get(), {30, 10});
    const TQRPoint edge = Screen(*part.Get(), {0, 10});
    const TQRPoint away = Screen(*part.Get(), {30, 60});
    const TQRPoint overSwatch = Screen(*part.Get(), {54, 10});
    TQRScript script = Script().Move(well.x, well.y).Down().Wait(3).Probe(edge.x, edge.y, Scheme(TQRColorScheme::kDark));
    script.Move(away.x, away.y).Wait(3).Probe(edge.x, edge.y, Scheme(TQRColorScheme::kMedium));
    script.Move(overSwatch.x, overSwatch.y).Wait(3).Probe(edge.x, edge.y, Scheme(TQRColorScheme::kMedium));
    script.Move(well.x, well.y).Wait(3).Probe(edge.x, edge.y, Scheme(TQRColorScheme::kDark));
    script.Move(away.x, away.y).Wait(3).Up().Settle();
    RunScript(script);
    EXPECT_FALSE(part->IsWellPressed());
    EXPECT_TRUE(Heard().empty());
}

// With the swatch 12 pixels wide on a part 60 wide, x 30 is the well, x 50 the swatch: a
// press released there at once shows and closes the palette, picking the colour under the
// pointer (the part's own, its starting colour).
TEST_F(GWColorPartWindoidTest, TheSwatchZoneIsAsWideAsTheSwatchImage)
{
    auto part = Color({20, 20, 80, 40}, 0x102030);
    Redraw();
    const TQRPoint swatch = Screen(*part.Get(), {50, 10});
    RunScript(Script().Click(swatch.x, swatch.y).Settle());
    EXPECT_EQ(Heard(), (std::vector<int32>{kGWMsgValueChangeBegin, kGWMsgValueChangeEnd, kGWMsgActivated}));
    EXPECT_EQ(fLayer->GetTopWindoid(kGWLayerMenu), nullptr) << "the palette is gone";
}

// Held on the swatch, the palette shows at the part's right; moved over the screen the colour
// is the pixel under the pointer, back over the part its starting colour, over the palette the
// palette's pixel. Messages 2, 3 for each change and 4 carry the colours; at the release the
// palette is hidden and closed, and message 5 follows.
TEST_F(GWColorPartWindoidTest, ASwatchPressPicksThePixelUnderThePointer)
{
    auto part = Color({20, 20, 80, 40}, 0x102030);
    auto patch = Add<TGWSolidColorPart>({300, 200, 360, 260});
    patch->SetColor({{0x2020, 0xA0A0, 0xC0C0}, 0});
    Redraw();
    const TQRPoint swatch = Screen(*part.Get(), {54, 10});
    const TQRPoint overPatch = Screen(*patch.Get(), {30, 30});
    const TQRPoint overPart = Screen(*part.Get(), {20, 10});
    TQRRect bounds;
    part->GetBounds(bounds);
    part->LocalToScreenRect(bounds);
    TGWLeafPart* palette = nullptr;
    TQRRect paletteFrame;
    uint32 palettePixel = 0;
    TQRPoint overPalette;

    TQRScript script = Script().Move(swatch.x, swatch.y).Down().Wait(3);
    Holds(*fBackEnd, script, [&] {
        palette = fLayer->GetTopWindoid(kGWLayerMenu);
        if (!palette || !palette->IsShownFlag())
            return false;
        static_cast<TGWWindoidPart*>(palette)->GetFrameRect(paletteFrame);
        overPalette = {paletteFrame.left + 40, paletteFrame.top + 30};
        return true;
    });
    script.Move(overPatch.x, overPatch.y).Wait(3).Shot("palette-open");
    script.Move(overPart.x, overPart.y).Wait(3);
    Holds(*fBackEnd, script, [&] {
        palettePixel = ScreenPixel(overPalette);
        return true;
    });
    // The palette's point is known only once it shows: the move is made by a predicate.
    Holds(*fBackEnd, script, [&] {
        fBackEnd->MoveMouse(overPalette);
        return true;
    });
    script.Wait(3).Up().Settle();
    RunScript(script);

    EXPECT_EQ(paletteFrame.left, bounds.right) << "beside the part";
    EXPECT_EQ(paletteFrame.top, bounds.top);
    EXPECT_EQ(Heard(), (std::vector<int32>{kGWMsgValueChangeBegin, kGWMsgValueChanged, kGWMsgValueChanged,
                                           kGWMsgValueChanged, kGWMsgValueChangeEnd, kGWMsgActivated}));
    ASSERT_EQ(fLog->heard.size(), 6u);
    EXPECT_EQ(fLog->heard[0].RGB(), 0x102030u);
    EXPECT_EQ(fLog->heard[1].RGB(), kPatch);
    EXPECT_EQ(fLog->heard[2].RGB(), 0x102030u) << "back over the part: the starting colour";
    EXPECT_EQ(fLog->heard[3].RGB(), palettePixel);
    EXPECT_EQ(fLog->heard[4].RGB(), palettePixel);
    for (int32 i = 0; i < 5; ++i)
        EXPECT_EQ(fLog->heard[size_t(i)].valueType, kGWTypeRGBColor);
    TQRRGB48 color;
    part->GetColorValue(color);
    EXPECT_EQ(HighBytes(color), palettePixel);
    EXPECT_NE(palettePixel, kFace);
    EXPECT_EQ(fLayer->GetTopWindoid(kGWLayerMenu), nullptr) << "hidden and closed";
}

// Where the palette would leave the screen at the right it moves left, under the part; when it
// would then leave it at the bottom too, above the part.
TEST_F(GWColorPartWindoidTest, ThePaletteStaysOnTheMonitor)
{
    struct TCase {
        TQRPoint windoidAt;
        TQRRect part;
        bool above;
    };
    const TCase cases[] = {{{270, 40}, {440, 20, 500, 40}, false}, {{270, 230}, {440, 320, 500, 340}, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.above ? "above" : "below");
        fWindoid->SetPosition(c.windoidAt, true, false);
        auto part = Color(c.part, 0x102030);
        Redraw();
        TQRRect bounds;
        part->GetBounds(bounds);
        part->LocalToScreenRect(bounds);
        const TQRPoint swatch = Screen(*part.Get(), {54, 10});
        TQRRect frame = kQRZeroRect;
        TQRScript script = Script().Move(swatch.x, swatch.y).Down().Wait(3);
        Holds(*fBackEnd, script, [&] {
            TGWLeafPart* palette = fLayer->GetTopWindoid(kGWLayerMenu);
            if (!palette || !palette->IsShownFlag())
                return false;
            static_cast<TGWWindoidPart*>(palette)->GetFrameRect(frame);
            return true;
        });
        RunScript(script.Up().Settle());
        EXPECT_EQ(frame.right, 800);
        EXPECT_EQ(frame.Width(), 194);
        if (c.above)
            EXPECT_EQ(frame.bottom, bounds.top);
        else
            EXPECT_EQ(frame.top, bounds.bottom);
        part->RemoveFromParent();
    }
}

// Value listeners (update members) hear a set with notify as message 15, whose 'RGBc' record
// holds three floats; a set without notify tells them nothing.
TEST_F(GWColorPartWindoidTest, ANotifyingSetTellsTheValueListenersTheFloats)
{
    auto part = Color({20, 20, 80, 40}, 0);
    auto member = Add<TLoggingPart>({20, 100, 40, 120});
    member->SetID('lstn');
    member->log = fLog.Get();
    TQRArray<TQRFourCC> ids;
    ids.SetGrowByPercent();
    ASSERT_TRUE(ids.Append('lstn'));
    ASSERT_TRUE(part->GetValueListeners().Assign(ids));
    const TQRRGB48 quiet = {1, 2, 3};
    part->SetValue(&quiet, kGWTypeColor, true, false);
    EXPECT_TRUE(fLog->heard.empty());
    part->SetColorValue({65535, 0, 32767});
    ASSERT_EQ(Heard(), std::vector<int32>{kGWMsgValueUpdate});
    EXPECT_EQ(fLog->heard[0].valueType, kGWTypeRGBColor);
    EXPECT_FLOAT_EQ(fLog->heard[0].floats[0], 1.0f);
    EXPECT_FLOAT_EQ(fLog->heard[0].floats[1], 0.0f);
    EXPECT_FLOAT_EQ(fLog->heard[0].floats[2], 32767.0f / 65535.0f);
}

} // namespace
