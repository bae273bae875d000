// One window holding every decoration class, labels, group boxes and gradients, written as a
// picture by the script's shot step for a person to look at, with probes of known pixels.
#include "GWBallonPart.h"
#include "GWClockPart.h"
#include "GWFramePart.h"
#include "GWGradientPart.h"
#include "GWLinePart.h"
#include "GWRectPart.h"
#include "GWScalableImagePart.h"
#include "GWSolidColorPart.h"
#include "GWMessages.h"
#include "GWStaticTextPart.h"
#include "GWSkinTestSupport.h"
#include "GWTestWindow.h"
#include "QRColorScheme.h"

#include "graphics/FontTestSupport.h"
#include "graphics/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace GWTest;

namespace {

// The resource ID under which SetUp opens the tile and by which the blended gradient asks for it,
// so both uses must agree.
constexpr int16 kTileID = 40;

// Keeps the high byte of each 16-bit component: 0xC000 becomes 0xC0 and 0xF4F4 becomes 0xF4, the
// form in which pixels are compared.
uint32 RGB(const TQRRGB48& c)
{
    return uint32(c.red >> 8) << 16 | uint32(c.green >> 8) << 8 | uint32(c.blue >> 8);
}

// The tile of the blended gradient: a soft checker.
uint32 TilePixel(int32 x, int32 y)
{
    // Squares are 8 pixels wide, so the pattern repeats every 16 and a position in a tiled part
    // needs no reduction: for (0, 169), 0 + 21 is odd and gives 0xFFB0C4DE. The top byte is masked
    // off before probing.
    return ((x / 8 + y / 8) & 1) ? 0xFFB0C4DEu : 0xFF8FA8C8u;
}

class GWDecorationShotTest : public TResourceWindowTest {
protected:
    void SetUp() override
    {
        // 640 by 480, the size of the background part the test lays over the window.
        fWindowRect = {40, 40, 680, 520};
        TResourceWindowTest::SetUp();
        fFonts = std::make_unique<TQRInterfaceFontScope>();
        // The zone is pinned so that the clock face does not depend on the machine's own; tzset
        // makes the C library read TZ again.
        setenv("TZ", "UTC", 1);
        tzset();
        fBackEnd->SetWallClock(1709211909);  // 13:05:09
        std::vector<uint32> tile;
        // Row by row, so pixel (x, y) sits at index y * 16 + x.
        for (int32 y = 0; y < 16; ++y)
            for (int32 x = 0; x < 16; ++x)
                tile.push_back(TilePixel(x, y));
        OpenResources({ImageTest::UImg(kTileID, ImageTest::PlanarImage(16, 16, tile))});
        OpenResources(SkinResources());
    }
    void TearDown() override
    {
        // The reverse of SetUp: the font scope outlives the base class's teardown.
        TResourceWindowTest::TearDown();
        fFonts.reset();
    }
    // Script probes take screen coordinates, while PixelAt and the part bounds here use the
    // window's. The conversion changes p in place.
    TQRPoint Screen(int32 x, int32 y)
    {
        TQRPoint p = {x, y};
        fWindow->LocalToScreenPoint(p);
        return p;
    }
    TQRCountedPtr<TGWStaticTextPart> Label(const TQRRect& bounds, const char* text, int32 justification)
    {
        auto label = Add<TGWStaticTextPart>(*fWindow.Get(), bounds);
        label->SetText(TQRString255(text));
        label->SetJustification(justification);
        return label;
    }

    std::unique_ptr<TQRInterfaceFontScope> fFonts;
};

} // namespace

TEST_F(GWDecorationShotTest, EveryDecorationInOneWindow)
{
    // Added first, so the other parts lie over it. Its 0xF4F4F4 is what the noTop and wholeInside
    // probes expect.
    auto back = Add<TGWSolidColorPart>(*fWindow.Get(), {0, 0, 640, 480});
    back->SetColor({{0xF4F4, 0xF4F4, 0xF4F4}, 0});

    // Frames, lines and rects.
    auto sides = Add<TGWFramePart>(*fWindow.Get(), {10, 10, 110, 70});
    // Without a top edge, the pixel at (60, 10) keeps the background colour, while columns 10 and
    // 109 turn red.
    sides->SetEdges(kGWFrameLeft | kGWFrameRight);
    sides->SetColor({0xC000, 0, 0});
    auto whole = Add<TGWFramePart>(*fWindow.Get(), {120, 10, 220, 70});
    whole->SetWidth(2);
    auto flat = Add<TGWLinePart>(*fWindow.Get(), {230, 20, 330, 23});
    flat->SetEmbossed(false);
    // The longer side decides the direction: 100 by 6 gives a horizontal line, and the next part,
    // 6 by 60, a vertical one.
    Add<TGWLinePart>(*fWindow.Get(), {230, 40, 330, 46});
    Add<TGWLinePart>(*fWindow.Get(), {340, 10, 346, 70});
    auto thick3 = Add<TGWRectPart>(*fWindow.Get(), {360, 10, 430, 70});
    thick3->SetThickBevel(true);
    thick3->SetThickness(3);
    auto thick4 = Add<TGWRectPart>(*fWindow.Get(), {440, 10, 510, 70});
    thick4->SetThickBevel(true);
    thick4->SetThickness(4);
    Add<TGWRectPart>(*fWindow.Get(), {520, 10, 575, 70});
    auto raised = Add<TGWRectPart>(*fWindow.Get(), {585, 10, 630, 70});
    raised->SetSunken(false);
    raised->SetColor({0x4000, 0x4000, 0x4000});

    // Solid colours, the clock, group boxes.
    auto own = Add<TGWSolidColorPart>(*fWindow.Get(), {10, 90, 90, 150});
    own->SetColor({{0x2000, 0x8000, 0x4000}, 0});
    auto indexed = Add<TGWSolidColorPart>(*fWindow.Get(), {100, 90, 180, 150});
    // The same RGB as the part before, but a nonzero index selects scheme colour 7 and the RGB is
    // not used.
    indexed->SetColor({{0x2000, 0x8000, 0x4000}, 7});
    auto dark = Add<TGWSolidColorPart>(*fWindow.Get(), {190, 90, 330, 150});
    dark->SetColor({{0x3000, 0x4000, 0x6000}, 0});
    // A child of the dark part, so its bounds count from that part's corner: (10, 15) lands at
    // (200, 105) in the window.
    auto clock = Add<TGWClockPart>(*dark.Get(), {10, 15, 130, 45});
    clock->SetShowSeconds(true);
    Add<TGWBallonPart>(*fWindow.Get(), {340, 90, 480, 170});
    auto titled = Add<TGWBallonPart>(*fWindow.Get(), {490, 90, 630, 170});
    titled->SetTitle(TQRString255("Options"));
    titled->SetCheckRoom(true);
    // Lies within the titled box but is added to the window, so its bounds are window coordinates.
    Label({500, 120, 620, 140}, "Inside the box", kQRAlignCenter);

    // Labels.
    Label({10, 180, 200, 200}, "Left", kQRAlignLeftToo);
    Label({210, 180, 400, 200}, "Centred", kQRAlignCenter);
    Label({410, 180, 630, 200}, "Right", kQRAlignRight);
    auto wrapped = Label({10, 210, 200, 280},
                         "A longer label that wraps at word boundaries over several lines of its box.", kQRAlignLeftToo);
    wrapped->SetWrap(true);
    auto disabled = Label({210, 210, 400, 240}, "Disabled", kQRAlignLeftToo);
    TQRFontSpec big;
    // Large type gives stems that cover whole pixels, which the exact colour search after drawing
    // depends on.
    big.InitNamed(TQRString255("DejaVu Sans"), 24, 1);
    disabled->SetTextStyle(big);
    // Red should not show: a disabled label draws in scheme colour 23, whatever its fill colour.
    disabled->SetFillColor(0xFFFF, 0, 0);
    disabled->SetEnabled(false);
    auto coloured = Label({410, 210, 630, 240}, "Scheme colour 17", kQRAlignLeftToo);
    coloured->SetFillIndex(17);

    // A skin at two sizes, and a window controller drawing the window's title in its skin.
    auto small = Add<TGWScalableImagePart>(*fWindow.Get(), {10, 245, 70, 295});
    small->SetImageID(kSkin);
    auto large = Add<TGWScalableImagePart>(*fWindow.Get(), {80, 245, 240, 295});
    large->SetImageID(kSkin);
    auto controller = Add<TGWWindowControllerPart>(*fWindow.Get(), {250, 245, 400, 295});
    TGWSkinChange skin;
    TGWBody::Create(skin.body);
    skin.body->Load(kSkin);
    controller->HandleMessage(kGWMsgSkinChange, nullptr, &skin);
    // The bounds are those given at creation, so nothing moves; the call comes after the message
    // has delivered the skin.
    controller->SetBounds({250, 245, 400, 295}, false, true);

    // Gradients: painted, and blended into tiles.
    auto painted = Add<TGWGradientPart>(*fWindow.Get(), {10, 300, 310, 470});
    // The colours run from left to right here: the probe at the left edge, 80 rows down, still
    // expects the first colour.
    painted->SetGradient({{0x1000, 0x2000, 0x8000}, 0}, {{0xFFFF, 0xFFFF, 0xFFFF}, 0}, 0.0f, 0.0f, false);
    auto blended = Add<TGWGradientPart>(*fWindow.Get(), {320, 300, 630, 470});
    blended->SetImageID(kTileID);
    blended->SetTile(true);
    // With both colours black, each result is just the tile darkened by its row's weight, which
    // the blend lambda below reproduces.
    blended->SetGradient({{0, 0, 0}, 0}, {{0, 0, 0}, 0}, 0.4f, 0.9f, true);

    // Must come before the search, since PixelAt reads what has been drawn.
    DrawWindow();

    // A fully covered pixel of the disabled label's stems, to probe in scheme colour 23.
    const uint32 disabledColor = RGB(QRGlobalColorScheme.GetColor(23));
    // A negative x means not found. Both loops test it, so the first match ends them together, and
    // the assertion stops the test before a probe could use a bad point.
    TQRPoint stem = {-1, -1};
    for (int32 y = 210; y < 240 && stem.x < 0; ++y)
        for (int32 x = 210; x < 400 && stem.x < 0; ++x)
            if (PixelAt({x, y}) == disabledColor)
                stem = {x, y};
    ASSERT_GE(stem.x, 0) << "no pixel of the disabled label is in scheme colour 23";

    // The blended gradient's first and last rows: black over the tile at the ramp's weights.
    auto blend = [](uint32 source, int32 weight) {
        // Each channel is scaled by weight / 256 and rounded down: 200 at weight 128 gives 100.
        // Black adds nothing.
        uint32 out = 0;
        for (int32 shift : {0, 8, 16})
            out |= uint32((int32((source >> shift) & 0xFF) * weight) >> 8) << shift;
        return out;
    };
    // 170 high, tiles of 16: the last tile row starts 160 down and has 10 rows.
    const int32 top = GWGradientRampWeight(0.4f, 0.9f, 0, 170);
    const int32 lastStart = GWGradientRampWeight(0.4f, 0.9f, 160, 170);
    const int32 lastEnd = GWGradientRampWeight(0.4f, 0.9f, 170, 170);
    // The blitter steps a rect's rows evenly from its top weight toward its bottom one.
    const int32 change = lastEnd - lastStart;
    // Row 9 of 10 gets nine tenths of the change. Adding 10 before dividing by 20 rounds a
    // positive remainder to nearest: a change of 24 gives 18 + 82 / 20 = 22, for an exact 21.6.
    const int32 lastRow = lastStart + change / 10 * 9 + (2 * (change % 10) * 9 + 10) / 20;

    // Right and bottom bounds are exclusive, so the frame ending at 110 has its last column at
    // 109.
    const TQRPoint leftEdge = Screen(10, 40), rightEdge = Screen(109, 40), noTop = Screen(60, 10);
    const TQRPoint wholeTop = Screen(170, 10), wholeInside = Screen(170, 40);
    const TQRPoint disabledAt = Screen(stem.x, stem.y);
    const TQRPoint firstRow = Screen(320, 300), last = Screen(320, 469);
    const TQRPoint paintedLeft = Screen(10, 380);
    // Inside the large skin part these are (10, 10) and (120, 48). The first matches the skin's
    // own pixel; the second falls in the stretched width and expects skin column 30.
    const TQRPoint closeBox = Screen(90, 255), stretchedEdge = Screen(200, 293);
    // The painted gradient's probe alone passes a fourth argument, a tolerance of 2, as its colour
    // is already part of a ramp; the others give just a colour.
    PlayScript(Script()
                   .Shot("gwf-decorations")
                   .Probe(leftEdge.x, leftEdge.y, 0xC00000)
                   .Probe(rightEdge.x, rightEdge.y, 0xC00000)
                   .Probe(noTop.x, noTop.y, 0xF4F4F4)
                   .Probe(wholeTop.x, wholeTop.y, 0x000000)
                   .Probe(wholeInside.x, wholeInside.y, 0xF4F4F4)
                   .Probe(disabledAt.x, disabledAt.y, disabledColor)
                   .Probe(firstRow.x, firstRow.y, blend(TilePixel(0, 0) & 0xFFFFFF, top))
                   .Probe(last.x, last.y, blend(TilePixel(0, 169) & 0xFFFFFF, lastRow))
                   .Probe(paintedLeft.x, paintedLeft.y, 0x102080, 2)
                   .Probe(closeBox.x, closeBox.y, SkinPixel(10, 10) & 0xFFFFFF)
                   .Probe(stretchedEdge.x, stretchedEdge.y, SkinPixel(30, 48) & 0xFFFFFF));
}
