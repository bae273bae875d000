// A toolbar's tool in each of its six drawing states, and a set of alternates with its corner
// mark, written as a picture for a person to look at, with probes of the tool images.
#include "GWSolidColorPart.h"
#include "GWToolbarTestSupport.h"
#include "QRColorScheme.h"

#include <gtest/gtest.h>

using namespace GWTest;

namespace {

constexpr int16 kFirstBar = 300;

class GWToolbarShotTest : public TToolbarTest {};

TEST_F(GWToolbarShotTest, TheSixStatesShowTheirImagesAndASetItsCornerMark)
{
    // One command tool per toolbar, its six images in colours of their own, with a shadow.
    std::vector<QRResourceTest::TRaw> bars;
    for (int16 state = 0; state < kGWToolStateCount; ++state)
        bars.push_back(ToolbarResource(int16(kFirstBar + state),
                                       ToolbarBytes({{100 + state, "state", 0, int16(700 + state), 0, kGWToolPlain, 1,
                                                      {1, 2, 3, 4, 5, 6}}})));
    bars.push_back(ToolbarResource(kFirstBar + 10,
                                   ToolbarBytes({{kGWToolOpenSet},
                                                 {10, "first", 0, -1, 0, kGWToolPlain, 1, {7}},
                                                 {11, "second", 0, -1, 0, kGWToolPlain, 1, {8}},
                                                 {kGWToolCloseSet},
                                                 {12, "glowing", 0, -1, 0, kGWToolPlain, 0, {3}}})));
    Open(bars);
    auto back = Add<TGWSolidColorPart>(*fWindow.Get(), {0, 0, 600, 400});
    back->SetColor({{0xE8E8, 0xE8E8, 0xE8E8}, 0});
    struct TLook {
        bool hover, down, enabled;
        int32 image;
    };
    const TLook looks[kGWToolStateCount] = {{true, true, true, 4},  {true, false, true, 1},  {false, true, true, 3},
                                            {false, false, true, 0}, {false, true, false, 5}, {false, false, false, 2}};
    std::vector<TGWToolbarPart*> toolbars;
    for (int32 state = 0; state < kGWToolStateCount; ++state) {
        TGWToolbarPart& toolbar = Toolbar(int16(kFirstBar + state), false, {20 + 60 * state, 20});
        fWindow->RemoveChild(&toolbar);
        back->AddChild(&toolbar);
        const TLook& look = looks[state];
        toolbar.SetToolState(100 + state, look.enabled, look.down);
        if (look.hover)
            toolbar.CursorWithin(Middle(EntryAt(toolbar, 0, 0)), 0);
        EXPECT_EQ(EntryAt(toolbar, 0, 0).StateOf(look.hover, false, false), state);
        toolbars.push_back(&toolbar);
    }
    TGWToolbarPart& set = Toolbar(kFirstBar + 10, false, {20, 100});
    fWindow->RemoveChild(&set);
    back->AddChild(&set);
    set.SetAllToolsEnabled(true);
    set.CursorWithin(Middle(EntryAt(set, 0, 1)), 0);

    DrawWindow();
    WriteShot("toolbar-states");
    auto probe = [&](TGWToolbarPart& toolbar, const TQRPoint& local) {
        TQRPoint point = local;
        toolbar.LocalToRootPoint(point);
        return PixelAt(point);
    };
    for (int32 state = 0; state < kGWToolStateCount; ++state) {
        SCOPED_TRACE(state);
        TGWToolEntry& entry = EntryAt(*toolbars[size_t(state)], 0, 0);
        EXPECT_EQ(probe(*toolbars[size_t(state)], Middle(entry)), kToolColor[looks[state].image + 1]);
    }
    // The set shows its first tool, the current one: down without a down image, it is its glow
    // alone, with the white mark in its corner.
    TGWToolEntry& shown = EntryAt(set, 0, 0);
    const uint32 glow = RGBOf(QRGlobalColorScheme.GetColor(16));
    const uint32 face = probe(set, Middle(shown));
    for (int32 shift : {0, 8, 16})
        EXPECT_NEAR(int32((face >> shift) & 0xFF), int32((glow >> shift) & 0xFF), 16) << std::hex << face;
    const TQRRect& b = shown.GetBounds();
    EXPECT_EQ(probe(set, {b.right - 5, b.bottom - 3}), 0xFFFFFFu);
    // The hovered tool without a hover image glows around its face.
    TGWToolEntry& glowing = EntryAt(set, 0, 1);
    EXPECT_EQ(probe(set, Middle(glowing)), kToolColor[3]);
    const uint32 beside = probe(set, {glowing.GetBounds().left - 2, Middle(glowing).y});
    EXPECT_NE(beside, 0xE8E8E8u);
}

} // namespace
