// A picture for a person to look at: a new part of every plug-in but the window and the dialog,
// each in a cell of its own, in a windoid on the layer window; probes of the checkbox placed at
// (10, 14) of its cell and of the static text's letters.
#include "VLPartEditorPlugin.h"

#include "gwf/GWWindoidPartsFixture.h"

#include "GWNodePart.h"
#include "GWRectPart.h"
#include "manifest/DataFileFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace GWTest;

constexpr TQRPoint kCell = {150, 230};
constexpr int32 kColumns = 9;
constexpr uint32 kFace = 0xF0F0F0;

class VLPluginShot : public TWindoidPartsTest {
protected:
    void SetUp() override
    {
        const TQRRect screen = {0, 0, 1400, 760};
        fScreens = {{screen, screen, true}};
        TWindoidPartsTest::SetUp();
        VLBuildPluginDescriptors();
        MakeWindoid({20, 20, 20 + kColumns * kCell.x, 20 + 3 * kCell.y}, {0xF0F0, 0xF0F0, 0xF0F0}, true);
    }
    void TearDown() override
    {
        VLResetPluginDescriptors();
        TWindoidPartsTest::TearDown();
    }
};

TEST_F(VLPluginShot, EveryPlugInsNewPartDrawsInItsCell)
{
    const TQRArray<TVLPluginDescriptor*>& list = VLGetPluginDescriptors();
    TGWNodePart* checkboxCell = nullptr;
    TGWNodePart* staticTextCell = nullptr;
    int32 placed = 0;
    for (uint32 i = 0; i < list.GetCount(); ++i) {
        const std::string name = list[i]->GetDisplayName().Buffer();
        if (name == "Window" || name == "Dialog")
            continue;
        const TQRPoint at = {(placed % kColumns) * kCell.x, (placed / kColumns) * kCell.y};
        ++placed;
        auto cell = Add<TGWNodePart>({at.x, at.y, at.x + kCell.x, at.y + kCell.y});
        // The cell's outline, for the eye.
        auto outline = TQRCountedPtr<TGWRectPart>();
        TGWRectPart::Create(outline);
        outline->SetBounds({0, 0, kCell.x, kCell.y}, false, false);
        cell->AddChild(outline.Get());
        TQRCountedPtr<TGWLeafPart> part;
        list[i]->NewPart(TQRFourCC('c000' + placed), &part);
        cell->AddChild(part.Get());
        if (name == "Checkbox")
            checkboxCell = cell.Get();
        if (name == "Static Text")
            staticTextCell = cell.Get();
    }
    EXPECT_EQ(placed, 26);
    Redraw();
    WriteShot("plug-in-new-parts");

    ASSERT_NE(checkboxCell, nullptr);
    // The box starts 14 pixels down: the rows above it are the face, its middle is not.
    for (int32 x : {12, 16, 20})
        EXPECT_TRUE(NearColor(ScreenPixel(Screen(*checkboxCell, {x, 11})), kFace)) << x;
    int32 boxPixels = 0;
    for (int32 y = 14; y < 30; ++y)
        for (int32 x = 10; x < 26; ++x)
            boxPixels += !NearColor(ScreenPixel(Screen(*checkboxCell, {x, y})), kFace, 12);
    EXPECT_GT(boxPixels, 40) << "the box is drawn at (10, 14)";

    ASSERT_NE(staticTextCell, nullptr);
    int32 ink = 0;
    for (int32 y = 10; y < 26; ++y)
        for (int32 x = 10; x < 90; ++x)
            ink += Luminance(ScreenPixel(Screen(*staticTextCell, {x, y}))) < 128;
    EXPECT_GT(ink, 60) << "the letters of \"Static Text\"";
    int32 beside = 0;
    for (int32 y = 10; y < 26; ++y)
        for (int32 x = 95; x < 140; ++x)
            beside += Luminance(ScreenPixel(Screen(*staticTextCell, {x, y}))) < 128;
    EXPECT_EQ(beside, 0) << "nothing past the text's 80 pixels";
}

} // namespace
