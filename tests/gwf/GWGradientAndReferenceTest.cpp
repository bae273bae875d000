// Gradients over their images and tiles, and node references loading their trees.
#include "GWGradientPart.h"
#include "GWNodeReferencePart.h"
#include "GWPartRegistry.h"
#include "GWPartStreamSupport.h"
#include "GWTestWindow.h"
#include "QRGroupPort.h"

#include "graphics/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace GWTest;

namespace {

constexpr int16 kTileID = 30;
constexpr int16 kGreyTileID = 31;
constexpr uint32 kTileColor = 0xFF80C040u;

class GWGradientAndReferenceTest : public TResourceWindowTest {
protected:
    void SetUp() override
    {
        TResourceWindowTest::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
    }
    void TearDown() override
    {
        TResourceWindowTest::TearDown();
        TGWPartRegistry::Reset();
    }
    void OpenTiles()
    {
        OpenResources({ImageTest::UImg(kTileID, ImageTest::PlanarImage(16, 16, std::vector<uint32>(256, kTileColor))),
                       ImageTest::UImg(kGreyTileID, ImageTest::GreyImage(16, 16, 90))});
    }
    TQRCountedPtr<TGWGradientPart> AddGradient(const TQRRect& bounds)
    {
        TQRCountedPtr<TGWGradientPart> gradient;
        TGWGradientPart::Create(gradient);
        gradient->SetBounds(bounds, false, false);
        fWindow->AddChild(gradient.Get());
        return gradient;
    }
    static QRResourceTest::TRaw Node(int16 id, const std::string& record)
    {
        return {kGWTypeNode, id, 0, std::nullopt, record};
    }
};

// The pixel a colour blended over the source by the weight gives, as the blitter blends.
uint32 Blend(uint32 source, uint32 color, int32 weight)
{
    uint32 out = 0;
    for (int32 shift : {0, 8, 16}) {
        const int32 s = int32((source >> shift) & 0xFF), c = int32((color >> shift) & 0xFF);
        out |= uint32(c + (((s - c) * weight) >> 8)) << shift;
    }
    return out;
}

std::string Reference(int16 target)
{
    return "PCls { ClsN \"TGWNodeReferencePart\" RClN \"TGWNodeReferencePart\" NRef { PSzT 10,10 NRes " +
           std::to_string(target) + " CInN 1 } }";
}

} // namespace

TEST_F(GWGradientAndReferenceTest, TheRampWeightFollowsTheTransparenciesDownThePart)
{
    EXPECT_EQ(GWGradientRampWeight(0.25f, 0.75f, 0, 100), 64);
    EXPECT_EQ(GWGradientRampWeight(0.25f, 0.75f, 100, 100), 192);
    EXPECT_EQ(GWGradientRampWeight(0.25f, 0.75f, 33, 100), 106);  // trunc(106.24)
    // Out of range and NaN from a file count as the nearer end, or as 0.
    EXPECT_EQ(GWGradientRampWeight(-1.0f, 2.0f, 50, 100), 128);
    EXPECT_EQ(GWGradientRampWeight(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0, 100), 0);
}

TEST_F(GWGradientAndReferenceTest, TheBlendedTilePathRunsOnlyWhenAllFourConditionsHold)
{
    OpenTiles();
    auto gradient = AddGradient({0, 0, 100, 100});
    TQRPortPtr window;
    fWindow->CopyDrawingPort(window);
    TQRPortPtr group;
    QRNewGroupPort(group);
    gradient->SetGradient({}, {}, 0.25f, 0.75f, true);
    gradient->SetImageID(kTileID);
    gradient->SetTile(true);
    EXPECT_TRUE(gradient->BlendsTiles(*window.Get()));
    // A port without a 32-bit pixel map.
    EXPECT_FALSE(gradient->BlendsTiles(*group.Get()));
    // Not vertical, not tiled, a tile that is not 32-bit.
    gradient->SetGradient({}, {}, 0.25f, 0.75f, false);
    EXPECT_FALSE(gradient->BlendsTiles(*window.Get()));
    gradient->SetGradient({}, {}, 0.25f, 0.75f, true);
    gradient->SetTile(false);
    EXPECT_FALSE(gradient->BlendsTiles(*window.Get()));
    gradient->SetTile(true);
    gradient->SetImageID(kGreyTileID);
    const TQRPixelMap* grey = gradient->GetImageRef().GetImage()->GetPixelMap();
    EXPECT_EQ(gradient->BlendsTiles(*window.Get()), grey->depth == 32);
}

TEST_F(GWGradientAndReferenceTest, BlendedTilesTakeTheRampFromTopToBottom)
{
    OpenTiles();
    auto gradient = AddGradient({10, 10, 110, 110});
    gradient->SetImageID(kTileID);
    gradient->SetTile(true);
    gradient->SetGradient({{0, 0, 0}, 0}, {{0, 0, 0}, 0}, 0.25f, 0.75f, true);
    DrawWindow();
    // The colour over the tile: at the top a weight of trunc(0.25 x 256) of the tile. The last
    // tile row starts 96 down, at trunc((0.25 + 0.5 x 0.96) x 256) = 186, and its 4 rows step
    // toward trunc(0.75 x 256) = 192 at the bottom edge: 191 on the last row.
    const uint32 tile = kTileColor & 0xFFFFFF;
    EXPECT_EQ(PixelAt({50, 10}), Blend(tile, 0, 64));
    EXPECT_EQ(PixelAt({50, 106}), Blend(tile, 0, 186));
    EXPECT_EQ(PixelAt({50, 109}), Blend(tile, 0, 191));
    // Without the blend: the image part's tiles, then the painted gradient over them.
    gradient->SetGradient({{0, 0, 0}, 0}, {{0xFFFF, 0xFFFF, 0xFFFF}, 0}, 0.0f, 0.0f, false);
    DrawWindow();
    EXPECT_EQ(PixelAt({10, 50}), 0x000000u);
    EXPECT_GT(PixelAt({109, 50}) & 0xFF, 0xF0u);
}

TEST_F(GWGradientAndReferenceTest, ANodeReferenceLoadsItsTreeAndReplacesItOnANewId)
{
    OpenResources({Node(5, "PCls { ClsN \"TGWNodePart\" RClN \"TGWNodePart\" Node { PIDT 1 PSzT 4,4 CInN 1 } }"),
                   Node(6, "PCls { ClsN \"TGWLeafPart\" RClN \"TGWLeafPart\" Part { PIDT 2 } }")});
    TQRCountedPtr<TGWNodeReferencePart> reference;
    TGWNodeReferencePart::Create(reference);
    TTree tree(TQRCountedPtr<TGWLeafPart>(reference.Get()));
    reference->SetNodeID(5);
    ASSERT_EQ(reference->GetChildCount(), 1u);
    EXPECT_EQ(reference->GetChildAt(0)->GetID(), 1);
    reference->SetNodeID(6);
    ASSERT_EQ(reference->GetChildCount(), 1u);
    EXPECT_EQ(reference->GetChildAt(0)->GetID(), 2);
    // A missing tree leaves no child, as id 0 does.
    reference->SetNodeID(99);
    EXPECT_EQ(reference->GetChildCount(), 0u);

    // Read from a stream, stored children give way to the tree of the id.
    TTree read = ReadPartText(
        "PCls { ClsN \"TGWNodeReferencePart\" RClN \"TGWNodeReferencePart\" NRef { NRes 6 Chld { PCls { ClsN "
        "\"TGWLeafPart\" RClN \"TGWLeafPart\" Part { PIDT 7 } } } CInN 1 } }");
    auto& node = static_cast<TGWNodeReferencePart&>(*read.Get());
    ASSERT_EQ(node.GetChildCount(), 1u);
    EXPECT_EQ(node.GetChildAt(0)->GetID(), 2);
}

TEST_F(GWGradientAndReferenceTest, ATreeThatReferencesItselfLoadsOnceAndStops)
{
    // 'Node' 8 holds a reference to itself; 'Node' 9 and 10 refer to each other.
    OpenResources({Node(8, Reference(8)), Node(9, Reference(10)), Node(10, Reference(9))});
    for (int16 id : {8, 9}) {
        SCOPED_TRACE(id);
        TQRCountedPtr<TGWNodeReferencePart> reference;
        TGWNodeReferencePart::Create(reference);
        TTree tree(TQRCountedPtr<TGWLeafPart>(reference.Get()));
        reference->SetNodeID(id);
        // The outer reference holds the loaded tree; the reference inside it, which would load
        // a tree already being loaded, stays empty.
        int32 depth = 0;
        TGWNodePart* at = reference.Get();
        while (at->GetChildCount() == 1) {
            at = static_cast<TGWNodePart*>(at->GetChildAt(0));
            ++depth;
        }
        EXPECT_EQ(depth, id == 8 ? 1 : 2);
    }
}
