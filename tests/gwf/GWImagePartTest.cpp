#include "GWImagePart.h"
#include "GWNodePart.h"
#include "GWPartStreamSupport.h"
#include "GWTestWindow.h"
#include "QRCursor.h"
#include "QRResourceChain.h"

#include "graphics/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace GWTest;

namespace {

constexpr uint32 kOpaqueRed = 0xFFFF0000u;
constexpr uint32 kOpaqueBlue = 0xFF0000FFu;
constexpr uint32 kOpaqueGreen = 0xFF00FF00u;
constexpr uint32 kClear = 0x00000000u;

// Pixels of a w x h image from a function of the position.
template <class F>
std::vector<uint32> Pixels(int32 w, int32 h, F at)
{
    std::vector<uint32> pixels;
    for (int32 y = 0; y < h; ++y)
        for (int32 x = 0; x < w; ++x)
            pixels.push_back(at(x, y));
    return pixels;
}

// An image part that records what its image hooks are asked.
class TProbeImage final : public TGWImagePart {
public:
    bool TakeImageClick(bool hit, const TQRPoint& point, uint32) override
    {
        clicks.push_back({point, hit});
        return takes;
    }
    void ResetCursor(bool, const TQRPoint&, uint32) override { ++cursorResets; }
    void CursorLeftImage(uint32) override { ++cursorLefts; }
    void GetImageBounds(TQRRect& out) override
    {
        if (imageBounds)
            out = *imageBounds;
        else
            TGWImagePart::GetImageBounds(out);
    }

    struct TClick {
        TQRPoint point;
        bool hit;
    };
    std::vector<TClick> clicks;
    bool takes = false;
    int32 cursorResets = 0;
    int32 cursorLefts = 0;
    const TQRRect* imageBounds = nullptr;
};

// The test window, with resource files of images put on the chain.
class GWImagePartTest : public TResourceWindowTest {
protected:
    void OpenImages(const std::vector<QRResourceTest::TRaw>& images) { OpenResources(images); }
    // Draws the local area of the part now and shows it on the screen.
    void DrawArea(TGWLeafPart& part, const TQRRect& area)
    {
        TQRPortPtr port;
        fWindow->CopyDrawingPort(port);
        fWindow->UpdateRegions();
        part.DrawClipped(*port.Get(), area);
        port->Flush(false);
    }
    // The screen pixel at a local point of the part.
    uint32 PixelOf(TGWLeafPart& part, const TQRPoint& local)
    {
        TQRPoint p = local;
        part.LocalToRootPoint(p);
        return PixelAt(p);
    }
};

} // namespace

TEST_F(GWImagePartTest, ItsRecordFollowsTheLeafs)
{
    TQRCountedPtr<TGWImagePart> part;
    TGWImagePart::Create(part);
    TQRMemoryStream stream;
    TokenSetDefaultState(stream);
    part->Write(stream);
    EXPECT_EQ(QRWrittenText(stream),
              Lines("Imag {\n PInT {\n  }\n PPsT 0,0\n PSzT 0,0\n PVrs 0\n ImgT {\n  }\n tile 0\n }\n"));
    part->SetColor({1, 2, 3});
    part->SetTile(true);
    TQRMemoryStream again;
    TokenSetDefaultState(again);
    part->Write(again);
    std::string text = QRWrittenText(again);
    EXPECT_NE(text.find(" tile 1\r\n gcol {\r\n"), std::string::npos);

    // Read back through the registry, with a pending image id and an unknown tag kept.
    TGWPartRegistry::Reset();
    RegisterFrameworkParts();
    TTree back = ReadPartText("PCls { ClsN \"TGWImagePart\" RClN \"TGWImagePart\" " + text.substr(0, text.size() - 4) +
                              " ImgT { Imag 77 } Xtra 1 }\r\n }\r\n");
    auto& image = static_cast<TGWImagePart&>(*back.Get());
    EXPECT_TRUE(image.IsTiled());
    EXPECT_EQ(image.GetColorRef(), (TQRRGB48{1, 2, 3}));
    EXPECT_EQ(image.GetImageID(), 77);
    EXPECT_STREQ(image.GetUnknownChunks().Buffer(), "Xtra 1\r\n");
    image.SetColor(kQRWhite);
    EXPECT_EQ(WrittenPart(image).find("gcol"), std::string::npos);
    TGWPartRegistry::Reset();
}

TEST_F(GWImagePartTest, TilesAreAnchoredAtTheOriginAndClippedToTheArea)
{
    // A 10 x 10 image: red, with a blue pixel at (5, 5).
    OpenImages({ImageTest::UImg(
        1, ImageTest::PlanarImage(10, 10, Pixels(10, 10, [](int32 x, int32 y) {
                                      return x == 5 && y == 5 ? kOpaqueBlue : kOpaqueRed;
                                  })))});
    auto part = Add<TGWImagePart>(*fWindow.Get(), {20, 20, 80, 60});
    part->SetImageID(1);
    part->SetTile(true);
    DrawArea(*part.Get(), {5, 5, 25, 15});
    // Columns 0 to 2 and rows 0 and 1: the blue pixel of each tile that the area reaches.
    for (TQRPoint p : {TQRPoint{5, 5}, {15, 5}, {5, 10}, {15, 10}})
        EXPECT_EQ(PixelOf(*part.Get(), p) & 0xFFFFFF, p.y == 5 ? 0x0000FFu : 0xFF0000u) << p.x << "," << p.y;
    EXPECT_EQ(PixelOf(*part.Get(), {24, 14}), 0xFF0000u);
    // Outside the area nothing is drawn.
    EXPECT_EQ(PixelOf(*part.Get(), {4, 4}), PixelOf(*part.Get(), {40, 30}));
    EXPECT_NE(PixelOf(*part.Get(), {4, 4}), 0xFF0000u);
}

TEST_F(GWImagePartTest, AStretchedImageFillsItsBoundsClippedToTheArea)
{
    // 16 x 16, left half red, right half green.
    OpenImages({ImageTest::UImg(
        2, ImageTest::PlanarImage(16, 16, Pixels(16, 16, [](int32 x, int32) { return x < 8 ? kOpaqueRed : kOpaqueGreen; })))});
    auto part = Add<TGWImagePart>(*fWindow.Get(), {20, 20, 52, 28});
    part->SetImageID(2);
    DrawArea(*part.Get(), {0, 0, 20, 8});
    EXPECT_EQ(PixelOf(*part.Get(), {2, 4}), 0xFF0000u);
    EXPECT_EQ(PixelOf(*part.Get(), {18, 4}), 0x00FF00u);
    // The area ended at x 20.
    EXPECT_NE(PixelOf(*part.Get(), {28, 4}), 0x00FF00u);
    DrawArea(*part.Get(), {0, 0, 32, 8});
    EXPECT_EQ(PixelOf(*part.Get(), {28, 4}), 0x00FF00u);
    EXPECT_EQ(PixelOf(*part.Get(), {14, 7}), 0xFF0000u);
}

TEST_F(GWImagePartTest, HitsFollowTheScaledImageAlpha)
{
    // 10 x 5, transparent but for the pixel (5, 2).
    OpenImages({ImageTest::UImg(
        3, ImageTest::PlanarImage(10, 5, Pixels(10, 5, [](int32 x, int32 y) {
                                      return x == 5 && y == 2 ? kOpaqueRed : kClear;
                                  })))});
    auto part = Add<TProbeImage>(*fWindow.Get(), {0, 0, 100, 50});
    part->SetImageID(3);
    EXPECT_TRUE(part->HitTestImage({55, 25}));
    EXPECT_FALSE(part->HitTestImage({45, 25}));
    EXPECT_TRUE(part->HasCursorAt({55, 25}, 0));
    EXPECT_FALSE(part->HasCursorAt({5, 5}, 0));
    // The cursor rests on the image only where it is hit.
    part->AdjustCursor({55, 25}, 0);
    part->AdjustCursor({5, 5}, 0);
    EXPECT_EQ(part->cursorResets, 1);
    // A cursor id makes the part its cursor's everywhere.
    part->SetCursorID(4);
    EXPECT_TRUE(part->HasCursorAt({5, 5}, 0));
    part->CursorLeave(0);
    EXPECT_EQ(part->cursorLefts, 1);

    // A part without area is hit nowhere and draws nothing.
    part->SetSize({0, 50}, false, false);
    EXPECT_FALSE(part->HitTestImage({0, 25}));
    TQRPortPtr port;
    fWindow->CopyDrawingPort(port);
    part->Draw(*port.Get(), {0, 0, 100, 50});
}

TEST_F(GWImagePartTest, AClickCountsOnlyInsideTheImageBounds)
{
    OpenImages({ImageTest::UImg(4, ImageTest::GreyImage(10, 10, 90))});
    auto part = Add<TProbeImage>(*fWindow.Get(), {0, 0, 100, 100});
    part->SetImageID(4);
    const TQRRect imageBounds = {20, 20, 40, 40};
    part->imageBounds = &imageBounds;
    EXPECT_EQ(part->TakeClick({10, 10}, 0), kGWClickNotTaken);
    EXPECT_TRUE(part->clicks.empty());
    EXPECT_EQ(part->TakeClick({25, 30}, 0), kGWClickNotTaken);
    ASSERT_EQ(part->clicks.size(), 1u);
    EXPECT_EQ(part->clicks[0].point, (TQRPoint{5, 10}));
    EXPECT_TRUE(part->clicks[0].hit);
    part->takes = true;
    EXPECT_EQ(part->TakeClick({25, 30}, 0), kGWClickTaken);
    // The base image part takes no clicks; neither do nodes.
    auto plain = Add<TGWImagePart>(*fWindow.Get(), {0, 0, 100, 100});
    plain->SetImageID(4);
    EXPECT_EQ(plain->TakeClick({5, 5}, 0), kGWClickNotTaken);
}

TEST_F(GWImagePartTest, ChangingTheImageInvalidatesOnlyOnChangeAndAStretchedOneRedrawsWhole)
{
    OpenImages({ImageTest::UImg(5, ImageTest::GreyImage(4, 4, 90)), ImageTest::UImg(6, ImageTest::GreyImage(4, 4, 30))});
    auto part = Add<TGWImagePart>(*fWindow.Get(), {10, 10, 50, 50});
    part->SetTile(true);
    part->SetImageID(5);
    EXPECT_FALSE(part->GetPartInfo().wholeInvalidation);
    EXPECT_EQ(fWindow->invalidated.size(), 1u);
    fWindow->invalidated.clear();
    part->SetImageID(5);
    EXPECT_TRUE(fWindow->invalidated.empty());
    // Tiling and colour change nothing on the screen by themselves.
    part->SetTile(false);
    part->SetColor({0, 0, 0});
    EXPECT_TRUE(fWindow->invalidated.empty());
    EXPECT_TRUE(part->GetPartInfo().wholeInvalidation);

    // A reference equal to the part's invalidates nothing; another one does.
    TQRImageRef same(part->GetImageRef());
    part->SetImageRef(same);
    EXPECT_TRUE(fWindow->invalidated.empty());
    TQRImageRef other;
    other.SetImage(6);
    part->SetImageRef(other);
    EXPECT_EQ(fWindow->invalidated.size(), 1u);
    EXPECT_EQ(part->GetImageID(), 6);
}

TEST_F(GWImagePartTest, APendingImageIsDrawnOnceItsFileIsOpen)
{
    auto part = Add<TGWImagePart>(*fWindow.Get(), {20, 20, 40, 40});
    part->SetImageID(7);
    EXPECT_EQ(part->GetImageRef().GetImage(), nullptr);
    EXPECT_FALSE(part->GetPartInfo().wholeInvalidation);
    DrawArea(*part.Get(), {0, 0, 20, 20});
    uint32 before = PixelOf(*part.Get(), {10, 10});
    OpenImages({ImageTest::UImg(7, ImageTest::PlanarImage(2, 2, Pixels(2, 2, [](int32, int32) { return kOpaqueBlue; })))});
    DrawArea(*part.Get(), {0, 0, 20, 20});
    EXPECT_NE(before, 0x0000FFu);
    EXPECT_EQ(PixelOf(*part.Get(), {10, 10}), 0x0000FFu);
    EXPECT_NE(part->GetImageRef().GetImage(), nullptr);
    EXPECT_TRUE(part->GetPartInfo().wholeInvalidation);
}

TEST_F(GWImagePartTest, APictureOfANodeWithTiledAndStretchedImages)
{
    OpenImages({ImageTest::UImg(
                    10, ImageTest::PlanarImage(8, 8, Pixels(8, 8, [](int32 x, int32 y) {
                                                   return (x < 4) == (y < 4) ? 0xFF3050C0u : 0xFFE0E0F0u;
                                               }))),
                ImageTest::UImg(
                    11, ImageTest::PlanarImage(4, 4, Pixels(4, 4, [](int32 x, int32) {
                                                   return x < 2 ? 0xFFD02020u : 0xFF20A040u;
                                               })))});
    TQRCountedPtr<TGWNodePart> node;
    TGWNodePart::CreateIn(*fWindow.Get(), 'node', {10, 10, 310, 230}, node);
    node->SetImageID(10);
    node->SetTile(true);
    auto stretched = Add<TGWImagePart>(*node.Get(), {40, 40, 200, 120});
    stretched->SetImageID(11);
    auto tiled = Add<TGWImagePart>(*node.Get(), {220, 30, 280, 200});
    tiled->SetImageID(11);
    tiled->SetTile(true);
    DrawWindow();
    WriteShot("gwf-image-node");
    // The node's checker tiles from its origin; the stretched image in two wide bands; the
    // tiled one repeats every four pixels.
    EXPECT_EQ(PixelOf(*node.Get(), {1, 1}), 0x3050C0u);
    EXPECT_EQ(PixelOf(*node.Get(), {5, 1}), 0xE0E0F0u);
    EXPECT_EQ(PixelOf(*node.Get(), {9, 9}), 0x3050C0u);
    EXPECT_EQ(PixelOf(*stretched.Get(), {70, 40}), 0xD02020u);
    EXPECT_EQ(PixelOf(*stretched.Get(), {90, 40}), 0x20A040u);
    EXPECT_EQ(PixelOf(*tiled.Get(), {1, 100}), 0xD02020u);
    EXPECT_EQ(PixelOf(*tiled.Get(), {3, 100}), 0x20A040u);
    EXPECT_EQ(PixelOf(*tiled.Get(), {5, 100}), 0xD02020u);
}
