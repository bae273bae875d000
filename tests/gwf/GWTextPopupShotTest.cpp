// Pictures of text popups for a person to look at, with probes: titled and untitled popups
// showing their chosen item, a disabled one, a separator and an icon item chosen, one open with
// its menu over the control and its proxy above the menu layer, and an icon popup hovered and
// not.
#include "GWApplicationScript.h"
#include "GWColorPartsTestSupport.h"
#include "GWTextPopupTestSupport.h"
#include "QRColorScheme.h"
#include "QRScript.h"

#include <gtest/gtest.h>

#include <string>

using namespace GWTest;

namespace {

constexpr uint32 kArrowInk = 0x1E1E1E;
constexpr uint32 kFaceRGB = 0xE8E8E8;
// The palette swatch (data/Images/Controls.dsrc): red at its top left.
constexpr int16 kSwatchImage = 10054;
constexpr uint32 kSwatchRed = 0xE04040;
// An image of the data file for the icon item.
constexpr int16 kIconItemImage = 10002;

class GWTextPopupShotTest : public TTextPopupTest {
protected:
    TQRRect ScreenFace(TGWTextPopupPart& popup)
    {
        TQRRect face;
        popup.GetFaceArea(face);
        popup.LocalToScreenRect(face);
        return face;
    }
    // The arrow's top row ends 8 pixels inside the face: its last dark pixel, then the face.
    void ProbeArrow(TQRScript& script, TGWTextPopupPart& popup)
    {
        const TQRRect face = ScreenFace(popup);
        const int32 top = face.top + (face.Height() - 4) / 2;
        script.Probe(face.right - 9, top, kArrowInk, 4);
        script.Probe(face.right - 15, top, kArrowInk, 4);
        script.Probe(face.right - 9, top + 3, kFaceRGB, 255);
    }
    // The darkest pixel of the chosen item's text rectangle.
    uint32 Ink(TGWTextPopupPart& popup)
    {
        TQRRect text;
        popup.GetTextRect(text);
        popup.LocalToScreenRect(text);
        uint32 darkest = 0xFFFFFF;
        for (int32 y = text.top; y < text.bottom; ++y)
            for (int32 x = text.left; x < text.right - 12; ++x) {
                const uint32 rgb = ScreenPixel({x, y});
                if (Luminance(rgb) < Luminance(darkest))
                    darkest = rgb;
            }
        return darkest;
    }
    uint32 Scheme(int32 index) { return HighBytes(QRGlobalColorScheme.GetColor(index)); }
};

TEST_F(GWTextPopupShotTest, PopupsShowTheirChosenItemTitleArrowAndState)
{
    auto titled = Popup({20, 20, 240, 42}, {"Small", "Medium", "Large"}, "Size:");
    titled->SetChosenIndex(1, false);
    auto plain = Popup({20, 60, 200, 82}, {"Left", "Centre", "Right"});
    plain->SetChosenIndex(2, false);
    auto disabled = Popup({20, 100, 200, 122}, {"Locked choice"}, "Mode:");
    disabled->SetEnabled(false);
    auto separator = Popup({20, 140, 200, 162}, {"One", "-", "Two"});
    separator->SetChosenIndex(1, false);
    auto icon = Popup({20, 180, 200, 202}, {"Text", "~ "});
    icon->GetMenu()->GetItem(1)->SetIconNumber(kIconItemImage);
    icon->SetChosenIndex(1, false);
    Redraw();

    TQRScript script;
    script.Shot("text-popups");
    for (TGWTextPopupPart* popup : {titled.Get(), plain.Get(), disabled.Get()})
        ProbeArrow(script, *popup);
    // The title stands left of the face, in black; the face starts right of it.
    const TQRRect titledFace = ScreenFace(*titled.Get());
    EXPECT_EQ(titledFace.left - ScreenRect(*titled.Get()).left, titled->GetTitleWidth());
    // A separator: a line across the text rectangle's middle.
    TQRRect text;
    separator->GetTextRect(text);
    separator->LocalToScreenRect(text);
    script.Probe(text.left + 20, (text.top + text.bottom) / 2, Scheme(kGWPopupSeparatorColor), 8);
    // The icon item shows its image at the text rectangle's top left, no text.
    icon->GetTextRect(text);
    icon->LocalToScreenRect(text);
    RunScript(script);

    EXPECT_TRUE(NearColor(Ink(*plain.Get()), Scheme(kGWPopupTextColor), 40))
        << std::hex << Ink(*plain.Get()) << " " << Scheme(kGWPopupTextColor);
    EXPECT_TRUE(NearColor(Ink(*disabled.Get()), Scheme(kGWPopupDisabledTextColor), 40))
        << std::hex << Ink(*disabled.Get()) << " " << Scheme(kGWPopupDisabledTextColor);
    EXPECT_GT(Luminance(Ink(*disabled.Get())), Luminance(Ink(*plain.Get())) + 20) << "disabled text is lighter";
    ASSERT_NE(disabled->GetSkin(), nullptr);
    EXPECT_EQ(disabled->GetSkin()->GetCurrentImage(), kGWPopupFaceDisabled);
    EXPECT_EQ(plain->GetSkin()->GetCurrentImage(), kGWPopupFaceEnabled);
    // The disabled face is lighter than the enabled one at the same place.
    const TQRRect plainFace = ScreenFace(*plain.Get());
    const TQRRect disabledFace = ScreenFace(*disabled.Get());
    EXPECT_GT(Luminance(ScreenPixel({disabledFace.right - 30, disabledFace.bottom - 5})),
              Luminance(ScreenPixel({plainFace.right - 30, plainFace.bottom - 5})));
    TQRCountedPtr<TQRUIImage> image;
    QRGetUIImageFromFile(kIconItemImage, -1, image);
    ASSERT_TRUE(image);
    int32 inked = 0;
    for (int32 x = text.left; x < text.left + 12; ++x)
        inked += Luminance(ScreenPixel({x, text.top + 6})) < 0x90 ? 1 : 0;
    EXPECT_GT(inked, 0) << "the icon's dark ring at the text rectangle's left";
}

// Open, the menu lies over the lower part of the control; the proxy draws the control above it,
// so the arrow, whose rows the menu covers, still shows.
TEST_F(GWTextPopupShotTest, AnOpenPopupStaysVisibleAboveItsMenu)
{
    auto popup = Popup({20, 30, 240, 52}, {"Small", "Medium", "Large", "Extra large"}, "Size:");
    popup->SetChosenIndex(1, false);
    Redraw();
    ASSERT_EQ(ClickFace(*popup.Get()), kGWClickTaken);
    TGWPopupMenuWindoid* open = OpenPopupOf(popup->GetMenu());
    ASSERT_NE(open, nullptr);
    open->HiliteAt(2, false);
    Draw();
    TQRRect frame;
    open->GetFrameRect(frame);
    const TQRRect face = ScreenFace(*popup.Get());
    const int32 arrowTop = face.top + (face.Height() - 4) / 2;
    ASSERT_LT(frame.top, arrowTop) << "the menu covers the arrow's rows";
    TQRScript script;
    script.Shot("text-popup-open");
    ProbeArrow(script, *popup.Get());
    RunScript(script);
    EXPECT_FALSE(popup->IsShownFlag());
    popup->GetMenu()->ClosePopup();
    Draw();
    EXPECT_TRUE(popup->IsShownFlag());
}

// Hovered through the cursor tracking, the image is opaque; left, it is drawn at transparency
// 0.3 over the face.
TEST_F(GWTextPopupShotTest, AnIconPopupIsOpaqueOnlyWhileHovered)
{
    auto icon = Popup<TGWIconPopupPart>({300, 30, 312, 42}, {"Red", "Green"});
    icon->SetImageID(kSwatchImage);
    Redraw();
    const TQRPoint over = Screen(*icon.Get(), {3, 3});
    const uint32 idle = (0xE0 * 7 + 0xE8 * 3) / 10 << 16 | (0x40 * 7 + 0xE8 * 3) / 10 << 8 | (0x40 * 7 + 0xE8 * 3) / 10;
    TQRScript script;
    script.Probe(over.x, over.y, idle, 6);
    script.Move(over.x, over.y + 2);
    Holds(*fBackEnd, script, [&] { return icon->IsHovered(); });
    script.Probe(over.x, over.y, kSwatchRed, 2).Shot("icon-popup-hovered");
    script.Move(over.x + 100, over.y + 100);
    Holds(*fBackEnd, script, [&] { return !icon->IsHovered(); });
    script.Probe(over.x, over.y, idle, 6).Shot("icon-popup");
    RunScript(script);
    EXPECT_FALSE(icon->IsHovered());
}

} // namespace
