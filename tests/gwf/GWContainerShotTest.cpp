// Pictures of the containers for a person to look at, with probes of what they must show: a
// stack with tree lines, collapsible headers in each state, the checkerboard of an offscreen
// part, an html part over a coloured background, split bars both ways, tab strips on the four
// sides with icon tabs, and the monitor chooser on two screens. Scripts drive the same parts
// through the application's event loop: clicks, Shift-clicks, keys, hovering and drags.
#include "GWCollapsiblePart.h"
#include "GWContainerTestSupport.h"
#include "GWHtmlPart.h"
#include "GWMonitorChooserPart.h"
#include "GWPartStreamSupport.h"
#include "GWSolidColorPart.h"
#include "GWSplitBarPart.h"
#include "GWStackingPart.h"
#include "GWTabPart.h"
#include "QRColorScheme.h"
#include "QRCursor.h"
#include "QRRenderDelegate.h"
#include "QRScreenList.h"
#include "QRShimMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace GWTest;

namespace {

constexpr uint32 kBackground = 0x505A64;
constexpr uint32 kRed = 0xC03030;
constexpr uint32 kGreen = 0x30A040;
constexpr uint32 kBlue = 0x3050C0;
constexpr uint32 kYellow = 0xD0C040;

TQRIndexedColor Color(uint32 rgb)
{
    const auto channel = [rgb](int32 shift) { return uint16(((rgb >> shift) & 0xFF) * 0x101); };
    return {{channel(16), channel(8), channel(0)}, 0};
}

uint32 CheckerAt(int32 x, int32 y)
{
    return ((x ^ y) & 16) == 0 ? 0xFFFFFF : 0x808080;
}

class GWContainerShotTest : public TContainerTest {
protected:
    void SetUp() override
    {
        fWindowRect = {40, 40, 680, 520};
        TContainerTest::SetUp();
        OpenResources({SolidImage(900, 12, 12, 0xE04040), SolidImage(901, 12, 12, 0x40B040),
                       SolidImage(902, 12, 12, 0x4060E0)});
        fBack = Solid(*fWindow.Get(), {0, 0, 640, 480}, kBackground);
    }
    void TearDown() override
    {
        for (TTree& tree : fTrees)
            if (tree && tree->GetParent())
                tree->RemoveFromParent();
        fTrees.clear();
        fBack = nullptr;
        TContainerTest::TearDown();
    }

    TQRCountedPtr<TGWSolidColorPart> Solid(TGWNodePart& parent, const TQRRect& bounds, uint32 rgb, TQRFourCC id = 0)
    {
        auto part = Add<TGWSolidColorPart>(parent, bounds, id);
        part->SetColor(Color(rgb));
        return part;
    }
    TQRPoint At(TGWLeafPart& part, TQRPoint local)
    {
        part.LocalToRootPoint(local);
        return local;
    }
    // A tab part read from a stream, so that it makes its host and strip.
    TGWTabPart& TabPart(TGWNodePart& parent, const TQRRect& bounds)
    {
        TQRCountedPtr<TGWTabPart> fresh;
        TGWTabPart::New(fresh);
        fTrees.push_back(ReadPartText(WrittenPart(*fresh.Get())));
        auto* part = dynamic_cast<TGWTabPart*>(fTrees.back().Get());
        parent.AddChild(part);
        part->SetBounds(bounds, false, true);
        return *part;
    }
    void Pages(TGWTabPart& tabs, bool icons)
    {
        const char* names[] = {"General", "Colours", "Advanced"};
        const uint32 colours[] = {kRed, kGreen, kBlue};
        for (int32 i = 0; i < 3; ++i) {
            TQRCountedPtr<TGWSolidColorPart> page;
            TGWSolidColorPart::Create(page);
            page->SetColor(Color(colours[i]));
            page->SetBounds({0, 0, 10, 10}, false, false);
            tabs.AddTabWithPage(page.Get(), TQRString255(names[i]), icons ? int16(900 + i) : int16(0), true, true, false);
        }
    }
    // A collapsible header over a solid content part; selectable on asking.
    template <class TPart = TGWCollapsiblePart>
    TQRCountedPtr<TPart> Header(TGWNodePart& parent, const char* title, bool content, uint32 rgb = kYellow)
    {
        TQRCountedPtr<TPart> part;
        TPart::New(part);
        parent.AddChild(part.Get());
        TQRCountedPtr<TGWSolidColorPart> body;
        if (content) {
            TGWSolidColorPart::Create(body);
            body->SetColor(Color(rgb));
            body->SetBounds({0, 0, 180, 24}, false, false);
        }
        part->Setup(TQRString255(title), body.Get(), kGWExpanded);
        return part;
    }
    // A step that waits until the condition holds; the script fails when it never does.
    TQRScript& Until(TQRScript& script, std::function<bool()> condition)
    {
        const std::string name = "condition-" + std::to_string(fConditions++);
        fBackEnd->SetPredicate(name, std::move(condition));
        return script.Until(name.c_str(), 30);
    }
    TQRPoint ScreenOf(TGWLeafPart& part, const TQRPoint& local) { return Screen(part, local); }
    static TQRRect ScreenRectOf(TGWLeafPart& part)
    {
        TQRRect r;
        part.GetBounds(r);
        part.LocalToScreenRect(r);
        return r;
    }

    TQRCountedPtr<TGWSolidColorPart> fBack;
    std::vector<TTree> fTrees;
    int32 fConditions = 0;
};

class GWMonitorShotTest : public GWContainerShotTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QRShim::QRParseScreens("800x600@0,0;1024x768@800,0", fScreens));
        GWContainerShotTest::SetUp();
        QRScreenList.Clear();
        QREnumerateScreens();
    }
};

} // namespace

// The stacked children sit one below the other with the gap, and the tree lines run down the
// column's left with a tick towards each child.
TEST_F(GWContainerShotTest, AStackWithTreeLines)
{
    auto holder = Solid(*fWindow.Get(), {10, 10, 210, 200}, 0x283038);
    TQRCountedPtr<TGWStackingPart> stack;
    TGWStackingPart::New(stack);
    stack->SetLeftMargin(12);
    stack->SetTreeLines(true);
    holder->AddChild(stack.Get());
    Solid(*stack.Get(), {0, 0, 60, 10}, kRed);
    Solid(*stack.Get(), {0, 0, 80, 20}, kGreen);
    Solid(*stack.Get(), {0, 0, 100, 30}, kBlue);
    DrawWindow();
    WriteShot("containers-stack");
    EXPECT_EQ(PixelOf(*stack.Get(), {20, 6}), kRed);
    EXPECT_EQ(PixelOf(*stack.Get(), {20, 20}), kGreen);
    EXPECT_EQ(PixelOf(*stack.Get(), {20, 50}), kBlue);
    EXPECT_EQ(PixelOf(*stack.Get(), {20, 13}), 0x283038u);
    EXPECT_EQ(PixelOf(*stack.Get(), {1, 30}), 0xFFFFFFu);
    EXPECT_EQ(PixelOf(*stack.Get(), {6, 44}), 0xFFFFFFu);
    EXPECT_EQ(PixelOf(*stack.Get(), {6, 40}), 0x283038u);
    EXPECT_EQ(BoundsOf(*stack.Get()).Height(), 68);
}

// Headers without content, collapsed, expanded and selected, in the filled and ruled styles.
TEST_F(GWContainerShotTest, CollapsibleHeadersInEachState)
{
    auto panel = Solid(*fWindow.Get(), {10, 10, 330, 330}, 0xE8E8E8);
    TQRCountedPtr<TGWCollapsibleListPart> list;
    TGWCollapsibleListPart::New(list);
    list->SetSpacing(6);
    panel->AddChild(list.Get());
    auto neutral = Header(*list.Get(), "No content", false);
    auto collapsed = Header(*list.Get(), "Collapsed", true, kRed);
    collapsed->SetState(kGWCollapsed, true);
    auto expanded = Header(*list.Get(), "Expanded", true, kGreen);
    auto selected = Header<TGWSelectableCollapsiblePart>(*list.Get(), "Selected", true, kBlue);
    list->AddEntry(selected.Get());
    selected->SetSelected(true);
    auto ruled = Header(*list.Get(), "Ruled", true, kYellow);
    ruled->SetHeaderStyle(kGWHeaderRuled);
    DrawWindow();
    WriteShot("containers-collapsible");
    EXPECT_EQ(neutral->DisclosureImage(), kGWDisclosureNeutral);
    EXPECT_EQ(collapsed->DisclosureImage(), kGWDisclosureCollapsed);
    EXPECT_EQ(expanded->DisclosureImage(), kGWDisclosureExpanded);
    // The expanded content shows below its header, the collapsed one not at all.
    EXPECT_EQ(PixelOf(*expanded.Get(), {20, 16 + 10}), kGreen);
    EXPECT_EQ(BoundsOf(*collapsed.Get()).Height(), 16);
    // The selected filled header is white beyond its title; the others darken to the right.
    EXPECT_EQ(PixelOf(*selected.Get(), {300, 8}), 0xFFFFFFu);
    EXPECT_NE(PixelOf(*expanded.Get(), {300, 8}), 0xE8E8E8u);
    EXPECT_NE(PixelOf(*expanded.Get(), {300, 8}), PixelOf(*expanded.Get(), {1, 8}));
    // The icons differ from state to state.
    const auto icon = [&](TGWCollapsiblePart& part) {
        std::vector<uint32> pixels;
        const TQRRect box = part.GetIconRect();
        for (int32 y = box.top; y < box.bottom; ++y)
            for (int32 x = box.left; x < box.right; ++x)
                pixels.push_back(PixelOf(part, {x, y}));
        return pixels;
    };
    EXPECT_NE(icon(*expanded.Get()), icon(*collapsed.Get()));
    EXPECT_NE(icon(*expanded.Get()), icon(*neutral.Get()));
    // The ruled header draws its rule at its top, in the line colour (black).
    EXPECT_EQ(PixelOf(*ruled.Get(), {ruled->GetTitleRect().left + 40, 0}), 0u);
}

// Without an offscreen the part shows the checkerboard from its own corner, whatever part of it
// is drawn again; an html part draws nothing, so what lies behind it shows.
TEST_F(GWContainerShotTest, TheCheckerboardAndAnHtmlPartOverColour)
{
    TQRCountedPtr<TGWOffscreenPart> offscreen;
    TGWOffscreenPart::New(offscreen);
    offscreen->SetBounds({13, 7, 113, 77}, false, false);
    fWindow->AddChild(offscreen.Get());
    auto behind = Solid(*fWindow.Get(), {140, 10, 300, 110}, 0x33AA55);
    TQRCountedPtr<TGWHtmlPart> html;
    TGWHtmlPart::New(html);
    html->SetBounds({20, 20, 140, 80}, false, false);
    behind->AddChild(html.Get());
    EXPECT_EQ(html->GetDelegate(), nullptr);
    DrawWindow();
    const auto checker = [&](const TQRRect& area) {
        for (int32 y = area.top; y < area.bottom; y += 5)
            for (int32 x = area.left; x < area.right; x += 5)
                ASSERT_EQ(PixelOf(*offscreen.Get(), {x, y}), CheckerAt(x, y)) << x << "," << y;
    };
    checker({0, 0, 100, 70});
    for (const TQRRect& area : {TQRRect{17, 5, 40, 29}, TQRRect{3, 33, 97, 35}, TQRRect{50, 50, 51, 51}}) {
        offscreen->InvalidateRect(area);
        fWindow->DrawPending();
        checker(area);
    }
    EXPECT_EQ(PixelOf(*html.Get(), {10, 10}), 0x33AA55u);
    html->SetContent(nullptr);
    ASSERT_NE(html->GetDelegate(), nullptr);
    EXPECT_EQ(html->GetDelegate()->bounds, ScreenRectOf(*html.Get()));
    DrawWindow();
    WriteShot("containers-offscreen-html");
    EXPECT_EQ(PixelOf(*html.Get(), {60, 30}), 0x33AA55u);
    html->Detach();
    EXPECT_EQ(html->GetDelegate(), nullptr);

    // The offscreen's point mapping: scaled, the far edges on the size, outside answers false.
    offscreen->SetOffscreen(50, 35, 32);
    offscreen->FillChecker();
    TQRRect window;
    offscreen->GetBounds(window);
    offscreen->LocalToWindowRect(window);
    struct TCase {
        TQRPoint point;
        bool inside;
        TQRPoint mapped;
    };
    for (const TCase& c : {TCase{{window.left, window.top}, true, {0, 0}},
                           TCase{{window.right, window.bottom}, true, {50, 35}},
                           TCase{{window.left + 50, window.top + 35}, true, {25, 17}},
                           TCase{{window.left - 1, window.top}, false, {0, 0}},
                           TCase{{window.left, window.bottom + 1}, false, {0, 0}}}) {
        TQRPoint p = c.point;
        EXPECT_EQ(offscreen->ToOffscreenPoint(p), c.inside);
        EXPECT_EQ(p, c.mapped);
    }
    EXPECT_EQ(offscreen->GetOffscreenRect(), (TQRRect{0, 0, 50, 35}));
    DrawWindow();
    EXPECT_EQ(PixelOf(*offscreen.Get(), {2, 2}), 0xFFFFFFu);
    offscreen->SetBounds({13, 7, 13, 77}, false, false);
    TQRPoint thin = {window.left, window.top + 10};
    EXPECT_TRUE(offscreen->ToOffscreenPoint(thin));
    EXPECT_EQ(thin.x, 0);
    offscreen->ReleaseOffscreen();
    EXPECT_EQ(offscreen->GetOffscreenRect(), kQRZeroRect);
}

// A tall bar is a black line between its parts; a wide bar shows its grip band and mark.
TEST_F(GWContainerShotTest, SplitBarsInBothDirections)
{
    auto across = Add<TGWNodePart>(*fWindow.Get(), {10, 10, 310, 210});
    Solid(*across.Get(), {0, 0, 150, 200}, kRed, 'spl1');
    auto tall = Add<TGWSplitBarPart>(*across.Get(), {150, 0, 154, 200});
    Solid(*across.Get(), {154, 0, 300, 200}, kGreen, 'spl2');
    auto down = Add<TGWNodePart>(*fWindow.Get(), {330, 10, 630, 210});
    Solid(*down.Get(), {0, 0, 300, 90}, kBlue, 'spl1');
    auto wide = Add<TGWSplitBarPart>(*down.Get(), {0, 90, 300, 100});
    Solid(*down.Get(), {0, 100, 300, 200}, kYellow, 'spl2');
    tall->SetMode(kGWSplitProportional);
    tall->SetRatio(0.25f);
    tall->Relayout();
    DrawWindow();
    WriteShot("containers-splitbars");
    EXPECT_EQ(BoundsOf(*tall.Get()).left, 74);
    EXPECT_EQ(PixelOf(*across.Get(), {73, 100}), kRed);
    EXPECT_EQ(PixelOf(*across.Get(), {75, 100}), 0u);
    EXPECT_EQ(PixelOf(*across.Get(), {78, 100}), kGreen);
    EXPECT_TRUE(wide->HasGrip());
    EXPECT_FALSE(tall->HasGrip());
    const uint32 band = PixelOf(*down.Get(), {20, 92});
    EXPECT_NE(band, kBlue);
    EXPECT_NE(band, kYellow);
    EXPECT_EQ(PixelOf(*down.Get(), {20, 89}), kBlue);
    // The grip mark lies in the middle, over the band.
    EXPECT_NE(PixelOf(*down.Get(), {150 - 4 + 1, 95 - 4 + 1}), band);
}

// Text tabs on the four sides with the second selected, and icon tabs whose title line names
// the hovered tab.
TEST_F(GWContainerShotTest, TabStripsOnFourSidesAndIconTabs)
{
    const TQRRect places[] = {{10, 10, 300, 150}, {320, 10, 610, 150}, {10, 170, 300, 310}, {320, 170, 610, 310}};
    std::vector<TGWTabPart*> parts;
    for (int32 side = 0; side < 4; ++side) {
        TGWTabPart& tabs = TabPart(*fWindow.Get(), places[side]);
        tabs.SetTabSide(side);
        Pages(tabs, false);
        tabs.SelectTab(2);
        parts.push_back(&tabs);
    }
    TGWTabPart& icons = TabPart(*fWindow.Get(), {10, 330, 300, 470});
    icons.SetIconTabs(true);
    icons.SetTitleAfterIcons(true);
    Pages(icons, true);
    icons.SelectTab(1);
    const TQRPoint hovered = icons.GetTabAt(2)->rect.GetCenter();
    icons.GetStrip()->AdjustCursor(hovered, 0);
    DrawWindow();
    WriteShot("containers-tabs");
    for (TGWTabPart* tabs : parts) {
        // The selected page fills the host; the selected tab looks unlike the others.
        EXPECT_EQ(PixelOf(*tabs->GetHost(), {40, 40}), kGreen);
        const TQRRect first = tabs->GetTabAt(0)->rect;
        const TQRRect second = tabs->GetTabAt(1)->rect;
        const TQRPoint inFirst = {first.left + 10, first.top + 10};
        const TQRPoint inSecond = {second.left + 10, second.top + 10};
        EXPECT_NE(PixelOf(*tabs->GetStrip(), inFirst), PixelOf(*tabs->GetStrip(), inSecond)) << tabs->GetTabSide();
    }
    EXPECT_EQ(PixelOf(*icons.GetHost(), {40, 40}), kRed);
    EXPECT_TRUE(icons.GetTitlePart()->GetText().Equals(TQRString255("Advanced")));
    EXPECT_EQ(PixelOf(*icons.GetStrip(), hovered), 0x4060E0u);
    // The idle icon shows faded over the oval.
    EXPECT_NE(PixelOf(*icons.GetStrip(), icons.GetTabAt(1)->rect.GetCenter()), 0x40B040u);
}

// Two screens side by side: frames, the chosen screens filled, the main one with its band.
TEST_F(GWMonitorShotTest, TheChooserOnTwoScreens)
{
    TQRCountedPtr<TGWMonitorChooserPart> chooser;
    TGWMonitorChooserPart::New(chooser);
    chooser->SetBounds({20, 20, 384, 200}, false, false);
    fWindow->AddChild(chooser.Get());
    const int32 both = 0x00020003;
    chooser->SetValue(&both, kGWTypeLong, false, false);
    DrawWindow();
    WriteShot("containers-monitors");
    const uint32 fill = RGBOf(QRGlobalColorScheme.GetColor(17));
    const uint32 band = RGBOf(QRGlobalColorScheme.GetColor(20));
    TQRRect first;
    TQRRect second;
    ASSERT_TRUE(chooser->ScaledScreenRect(0, first));
    ASSERT_TRUE(chooser->ScaledScreenRect(1, second));
    EXPECT_EQ(PixelOf(*chooser.Get(), first.GetCenter()), fill);
    EXPECT_EQ(PixelOf(*chooser.Get(), {first.left + 10, first.top + 3}), fill);
    EXPECT_EQ(PixelOf(*chooser.Get(), {second.left + 10, second.top + 3}), band);
    EXPECT_EQ(PixelOf(*chooser.Get(), second.GetCenter()), fill);
    EXPECT_EQ(PixelOf(*chooser.Get(), {second.left, second.top + 40}), 0u);
    EXPECT_EQ(PixelOf(*chooser.Get(), {second.left + 10, second.bottom + 2}), kBackground);
}

// ---- Scripts ---------------------------------------------------------------------------------

// Clicks on the icons close and open sections; clicks on titles select, Shift adding to the
// selection.
TEST_F(GWContainerShotTest, ScriptedClicksOpenCloseAndSelectSections)
{
    TQRCountedPtr<TGWCollapsibleListPart> list;
    TGWCollapsibleListPart::New(list);
    list->SetBounds({10, 10, 330, 20}, false, false);
    fWindow->AddChild(list.Get());
    auto first = Header<TGWSelectableCollapsiblePart>(*list.Get(), "First", true, kRed);
    auto second = Header<TGWSelectableCollapsiblePart>(*list.Get(), "Second", true, kGreen);
    list->AddEntry(first.Get());
    list->AddEntry(second.Get());
    DrawWindow();
    const TQRPoint icon = ScreenOf(*first.Get(), first->GetIconRect().GetCenter());
    const TQRPoint firstTitle = ScreenOf(*first.Get(), first->GetTitleRect().GetCenter());
    const TQRPoint content = ScreenOf(*first.Get(), {30, 26});
    TQRScript script;
    script.Probe(content.x, content.y, kRed).Click(icon.x, icon.y);
    Until(script, [&] { return first->GetState() == kGWCollapsed; }).Settle();
    script.Click(icon.x, icon.y);
    Until(script, [&] { return first->GetState() == kGWExpanded; }).Settle().Probe(content.x, content.y, kRed);
    script.Click(firstTitle.x, firstTitle.y);
    Until(script, [&] { return first->IsSelected(); });
    // The second section lies where it is after the first opened again.
    const TQRPoint secondTitle = ScreenOf(*second.Get(), second->GetTitleRect().GetCenter());
    script.KeyDown("shift").Click(secondTitle.x, secondTitle.y).KeyUp("shift");
    Until(script, [&] { return second->IsSelected() && first->IsSelected(); });
    script.Click(secondTitle.x, secondTitle.y);
    Until(script, [&] { return !second->IsSelected() && !first->IsSelected(); });
    RunScript(script);
    EXPECT_EQ(first->GetState(), kGWExpanded);
}

// Clicks on tabs, Ctrl+Tab wrapping, arrows and hovering the icon tabs.
TEST_F(GWContainerShotTest, ScriptedClicksKeysAndHoverOnTabs)
{
    TGWTabPart& tabs = TabPart(*fWindow.Get(), {10, 10, 310, 210});
    Pages(tabs, false);
    TGWTabPart& icons = TabPart(*fWindow.Get(), {330, 10, 630, 210});
    icons.SetIconTabs(true);
    icons.SetTitleAfterIcons(true);
    Pages(icons, true);
    icons.SelectTab(1);
    DrawWindow();
    const auto tabAt = [&](TGWTabPart& part, uint32 index) {
        return ScreenOf(*part.GetStrip(), part.GetTabAt(index)->rect.GetCenter());
    };
    const TQRPoint third = tabAt(tabs, 2);
    const TQRPoint hostPoint = ScreenOf(*tabs.GetHost(), {50, 50});
    TQRScript script;
    script.Click(third.x, third.y);
    Until(script, [&] { return tabs.GetSelectedTab() == 3; }).Settle().Probe(hostPoint.x, hostPoint.y, kBlue);
    script.Key("ctrl+tab");
    Until(script, [&] { return tabs.GetSelectedTab() == 1; }).Settle().Probe(hostPoint.x, hostPoint.y, kRed);
    script.Key("ctrl+shift+tab");
    Until(script, [&] { return tabs.GetSelectedTab() == 3; });
    script.Key("right");
    Until(script, [&] { return tabs.GetSelectedTab() == 1; });
    script.Key("left").Key("up");
    Until(script, [&] { return tabs.GetSelectedTab() == 3; });
    const TQRPoint hovered = tabAt(icons, 1);
    script.Move(hovered.x, hovered.y);
    Until(script, [&] { return icons.GetTitlePart()->GetText().Equals(TQRString255("Colours")); });
    script.Move(hostPoint.x, hostPoint.y);
    Until(script, [&] { return icons.GetTitlePart()->GetText().Equals(TQRString255("General")); });
    SetCurrentTarget(&tabs);
    RunScript(script);
    SetCurrentTarget(nullptr);
    EXPECT_EQ(icons.GetSelectedTab(), 1);
}

// The pointer over a tall bar shows cursor 10023; a drag moves the border, stopping at the
// second part's least size when dragged past it.
TEST_F(GWContainerShotTest, ScriptedDragOfASplitBar)
{
    auto across = Add<TGWNodePart>(*fWindow.Get(), {10, 10, 310, 210});
    auto first = Solid(*across.Get(), {0, 0, 150, 200}, kRed, 'spl1');
    auto bar = Add<TGWSplitBarPart>(*across.Get(), {150, 0, 154, 200});
    auto second = Solid(*across.Get(), {154, 0, 300, 200}, kGreen, 'spl2');
    DrawWindow();
    QRSetCursor(kGWCursorResizeHorizontal);
    const std::vector<uint8> horizontal = fBackEnd->GetCursor().xorPlane;
    QRSetCursor(kQRCursorArrow);
    const TQRPoint over = ScreenOf(*bar.Get(), {2, 100});
    TQRScript hover;
    hover.Move(over.x - 40, over.y).Move(over.x, over.y).Settle();
    RunScript(hover);
    EXPECT_EQ(fBackEnd->GetCursor().xorPlane, horizontal);

    for (const int32 by : {-60, 400}) {
        QRShim::MSG message;
        while (QRShim::PeekMessage(message, nullptr, QRShim::WM_MOUSEFIRST, QRShim::WM_MOUSELAST, QRShim::PM_REMOVE)) {
        }
        EXPECT_EQ(bar->TakeClick({2, 100}, 0), kGWClickTaken);
        const TQRPoint from = ScreenOf(*bar.Get(), {2, 100});
        fBackEnd->SetScript(TQRScript().Drag(from.x, from.y, from.x + by, from.y, 8));
        fQueue->RunQueue();
        EXPECT_TRUE(fBackEnd->Finish());
    }
    EXPECT_EQ(BoundsOf(*second.Get()).Width(), 20);
    EXPECT_EQ(BoundsOf(*first.Get()).Width(), 276);
    DrawWindow();
    EXPECT_EQ(PixelOf(*across.Get(), {275, 100}), kRed);
    EXPECT_EQ(PixelOf(*across.Get(), {277, 100}), 0u);
    EXPECT_EQ(PixelOf(*across.Get(), {285, 100}), kGreen);
}

// Clicks choose screens, Shift makes the main one.
TEST_F(GWMonitorShotTest, ScriptedClicksOnTheScreens)
{
    TQRCountedPtr<TGWMonitorChooserPart> chooser;
    TGWMonitorChooserPart::New(chooser);
    chooser->SetBounds({20, 20, 384, 200}, false, false);
    fWindow->AddChild(chooser.Get());
    DrawWindow();
    TQRRect first;
    TQRRect second;
    ASSERT_TRUE(chooser->ScaledScreenRect(0, first));
    ASSERT_TRUE(chooser->ScaledScreenRect(1, second));
    const TQRPoint a = ScreenOf(*chooser.Get(), first.GetCenter());
    const TQRPoint b = ScreenOf(*chooser.Get(), second.GetCenter());
    const uint32 fill = RGBOf(QRGlobalColorScheme.GetColor(17));
    TQRScript script;
    script.Click(b.x, b.y);
    Until(script, [&] { return chooser->GetSelection() == 0x00010003u; }).Settle().Probe(b.x, b.y, fill);
    script.KeyDown("shift").Click(b.x, b.y).KeyUp("shift");
    Until(script, [&] { return chooser->GetSelection() == 0x00020003u; });
    script.Click(b.x, b.y);
    Until(script, [&] { return chooser->GetSelection() == 0x00010001u; }).Settle();
    script.Probe(b.x, b.y, kBackground).Click(a.x, a.y);
    Until(script, [&] { return chooser->GetSelection() == 0x00010001u; });
    RunScript(script);
}
