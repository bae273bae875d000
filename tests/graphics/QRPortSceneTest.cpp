// One scripted scene per port, written as a PNG to look at (port-scenes/ under the test's
// working folder) and compared with a golden picture, with some tolerance so that small
// changes of the antialiasing do not count. QR_UPDATE_GOLDENS=1 writes the goldens anew.
#include "PngTestSupport.h"
#include "PortTestSupport.h"
#include "QRException.h"
#include "QRGroupPort.h"
#include "QRPolygon.h"
#include "QRString.h"
#include "ShimTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

using namespace PortTest;

namespace {

constexpr int32 kWidth = 200;
constexpr int32 kHeight = 140;

// Built from the source file's own path, so the goldens are found whatever the working folder is,
// unlike port-scenes/, which is relative to it.
std::filesystem::path GoldenFolder() { return std::filesystem::path(__FILE__).parent_path() / "golden"; }

// A five-pointed star that the caller owns. Even steps lie on the outer radius and odd ones on the
// inner, 36 degrees apart from the top; step 10 repeats step 0 and closes the outline. Star(110,
// 100, 30, 12) starts at (110, 70) and goes on to (117, 90).
TQRPolygon* Star(int32 cx, int32 cy, int32 outer, int32 inner)
{
    auto* star = new TQRPolygon(16);
    for (int32 i = 0; i <= 10; ++i) {
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const int32 r = i % 2 ? inner : outer;
        const int32 x = cx + int32(std::lround(r * std::cos(a))), y = cy + int32(std::lround(r * std::sin(a)));
        if (i == 0)
            star->MoveTo(x, y);
        else
            star->LineTo(x, y);
    }
    return star;
}

// What every port can draw.
void DrawCommonScene(TQRPort& port)
{
    // Covers the whole picture first, so that nothing of the target's earlier contents can reach
    // the comparison.
    port.FillRect({0, 0, kWidth, kHeight}, {0xF4F4, 0xF0F0, 0xE8E8});
    port.SetFillColor({0x3030, 0x6060, 0xC0C0});
    port.PaintRoundRect({10, 10, 90, 60}, 10);
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 3, {0x8080, 0x2020, 0x2020});
    port.FrameRoundRect({10, 10, 90, 60}, 10);
    port.FillOval({100, 10, 190, 60}, {0xE0E0, 0xA0A0, 0x2020});
    // Drops the 3-pixel pen of the round rect, which would otherwise frame the oval as well.
    port.PenNormal();
    port.FrameOval({100, 10, 190, 60});
    port.SetFillColor({0x2020, 0x9090, 0x4040});
    port.PaintArc({10, 70, 70, 130}, -90, -180);
    port.SetPenColor(kQRBlack);
    port.FrameArc({10, 70, 70, 130}, 0, 0);
    std::unique_ptr<TQRPolygon> star(Star(110, 100, 30, 12));
    port.FillPoly(*star, {0xC0C0, 0x2020, 0x8080});
    port.FramePoly(*star);
    // A fan of lines from (150, 75) to points on an ellipse, 0.4 radians apart: the first ends at
    // (190, 75), the last, at 2.8 radians, at (113, 93).
    for (int32 i = 0; i < 8; ++i)
        port.DrawLine(150, 75, 150 + int32(40 * std::cos(i * 0.4)), 75 + int32(55 * std::sin(i * 0.4)));
    port.SetPen(kQRPenModeCopy, kQRPenDashed, 1, {0x4040, 0x4040, 0x4040});
    port.FrameRect({5, 5, 195, 135});
    port.PenNormal();
    port.InvertRect({80, 64, 120, 68});
}

void DrawSoftScene(TQRPort& port)
{
    DrawCommonScene(port);
    // Transparency, regions and a gradient are the software port's own.
    port.FillRectTransparent({60, 40, 140, 90}, kQRWhite, 0.5f);
    TQRRegion region;
    region.UnionRect({160, 100, 170, 130});
    region.UnionRect({175, 100, 185, 130});
    // The region is two bars, x 160 to 170 and 175 to 185, so the red fill below shows only there
    // and the gap between them keeps its colours.
    port.SetClipRegion(&region);
    port.FillRect({150, 95, 195, 135}, kQRRed);
    // The gradient's rectangle lies outside both bars, so the clip has to go before it is drawn.
    port.SetClipRegion(nullptr);
    TQRGradientRecord gradient;
    gradient.startColor = 0x2040FF;
    gradient.endColor = 0xFFFFFF;
    gradient.startWeight = 0;
    gradient.endWeight = 128;
    TQRBlitter blitter;
    port.ApplyBlitter(blitter, {120, 112, 148, 132}, {120, 112, 148, 132},
                      QRBlitterStep<TQRGradientRecord, &TQRBlitter::VerticalGradientSpan>, gradient);
}

void DrawGdiScene(TQRPort& port)
{
    DrawCommonScene(port);
    // Inverting feedback and the grey pattern are the GDI port's own.
    port.SetPen(kQRPenModeInvert, kQRPenDotted, 1, kQRBlack);
    port.FrameRect({60, 40, 140, 90});
    port.SetPen(kQRPenModeInvert, kQRPenSolid, 1, kQRBlack);
    port.DrawLine(60, 40, 140, 90);
    port.GrayRect({150, 100, 190, 130});
}

bool UpdatingGoldens()
{
    const char* update = std::getenv("QR_UPDATE_GOLDENS");
    // Only the first character counts; an unset or empty variable leaves the goldens alone.
    return update && *update == '1';
}

// Writes the picture for a person to look at and compares it with its golden.
void CheckScene(const std::string& name, const TQRPixelMap& map)
{
    std::filesystem::create_directories("port-scenes");
    const std::string shown = "port-scenes/" + name + ".png";
    // Saved before the comparison, so that the picture is there to look at when the comparison
    // fails.
    ASSERT_EQ(QRSavePNG(TQRHeapString(shown.c_str()), map, false), kQRNoError);
    const std::string golden = (GoldenFolder() / (name + ".png")).string();
    if (UpdatingGoldens()) {
        std::filesystem::create_directories(GoldenFolder());
        ASSERT_EQ(QRSavePNG(TQRHeapString(golden.c_str()), map, false), kQRNoError);
        // Nothing is compared in this mode, so a run that updates the goldens says nothing about
        // the drawing.
        return;
    }
    PngTest::TImage expected;
    ASSERT_EQ(PngTest::Decode(PngTest::ReadFile(golden), expected), "") << golden;
    ASSERT_EQ(expected.width, uint32(map.width));
    ASSERT_EQ(expected.height, uint32(map.height));
    int32 different = 0;
    for (int32 y = 0; y < map.height; ++y)
        for (int32 x = 0; x < map.width; ++x) {
            const uint32 p = map.Row32(y)[x];
            // Goldens are saved without alpha, hence three samples a pixel.
            const uint8* q = &expected.pixels[(size_t(y) * map.width + x) * 3];
            const int32 d = std::max({std::abs(int32((p >> 16) & 0xFF) - q[0]), std::abs(int32((p >> 8) & 0xFF) - q[1]),
                                      std::abs(int32(p & 0xFF) - q[2])});
            // The worst of the three channels decides: a difference of 24 levels is still
            // tolerated, 25 counts the pixel as different.
            different += d > 24 ? 1 : 0;
        }
    // One pixel in a hundred may differ, 280 of the 28000 in a 200 x 140 scene.
    EXPECT_LE(different, map.width * map.height / 100) << name << ": compare " << shown << " with " << golden;
}

TEST(PortSceneTest, SoftwarePort)
{
    TTarget t(kWidth, kHeight);
    DrawSoftScene(t.Port());
    CheckScene("soft-port", t.Map());
}

TEST(PortSceneTest, GraphicsPort)
{
    TTarget t(kWidth, kHeight, TPortKind::kGraphics);
    DrawGdiScene(t.Port());
    CheckScene("graphics-port", t.Map());
}

TEST(PortSceneTest, GroupOfTwoSoftwarePorts)
{
    // Two screens side by side, shown together through a window port.
    TTarget left(kWidth / 2, kHeight), right(kWidth / 2, kHeight);
    // Declared after both targets, so this pointer is destroyed before the ports that were added
    // to the group.
    TQRPortPtr group;
    QRNewGroupPort(group);
    auto& g = static_cast<TQRGroupPort&>(*group.Get());
    g.AddPort(left.Port(), {0, 0, kWidth / 2, kHeight});
    // The areas meet at x = 100. The background and the star, which reaches from x = 81 to 139,
    // cross that seam, so a shift between the two halves would show.
    g.AddPort(right.Port(), {kWidth / 2, 0, kWidth, kHeight});
    group->SetOrigin({0, 0});
    DrawSoftScene(*group.Get());
    ShimTest::TMemoryDC window(kWidth, kHeight);
    TQRPortPtr windowPort;
    QRNewGraphicsPort(window.dc, windowPort);
    // The golden is compared with what arrives in the window, so the drawing into both halves and
    // the copy out of them are tested together.
    group->CopyBits(*windowPort.Get(), {0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}, nullptr, false, false);
    CheckScene("group-port", window.Map());
}

} // namespace
