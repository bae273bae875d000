// Tab parts: the strip's layout for text and icon tabs, the four sides, selection with its
// page, title and message, removals that select a neighbour, keys, hovering, disabled tabs,
// and tabs read from streams and 'TABS' resources, truncated or leading back to themselves.
#include "GWContainerTestSupport.h"
#include "GWPartStreamSupport.h"
#include "GWTabPart.h"
#include "QRException.h"
#include "QRFontSpec.h"
#include "QRPort.h"

#include "support/QRFuzzSeed.h"

#include <gtest/gtest.h>

#include <string>

using namespace GWTest;

namespace {

constexpr int16 kTabsID = 500;
constexpr int16 kPageID = 600;

// A 'TABS' record of (page id, name, icon id) entries, with a count of its own when given.
QRResourceTest::TRaw TabsResource(int16 id, const std::vector<std::tuple<int16, std::string, int16>>& tabs,
                                  int32 count = -1, size_t cut = 0)
{
    std::string data;
    const auto put16 = [&data](int32 v) {
        data.push_back(char((v >> 8) & 0xFF));
        data.push_back(char(v & 0xFF));
    };
    put16(count < 0 ? int32(tabs.size()) : count);
    for (const auto& [page, name, icon] : tabs) {
        put16(page);
        data.push_back(char(name.size()));
        data += name;
        put16(icon);
    }
    if (cut)
        data.resize(data.size() - cut);
    return {kGWTypeTabs, id, 0, std::nullopt, data};
}

QRResourceTest::TRaw NodeResource(int16 id, const std::string& text)
{
    return {kGWTypeNode, id, 0, std::nullopt, text};
}

class GWTabPartTest : public TContainerTest {
protected:
    void TearDown() override
    {
        for (TTree& tree : fTrees)
            if (tree && tree->GetParent())
                tree->RemoveFromParent();
        fTrees.clear();
        TContainerTest::TearDown();
    }

    // A tab part read from a stream, so that it makes its host and strip, in the window.
    TGWTabPart& TabPart(const TQRRect& bounds, TGWNodePart* parent = nullptr, const std::string& edit = "")
    {
        TQRCountedPtr<TGWTabPart> fresh;
        TGWTabPart::New(fresh);
        std::string text = WrittenPart(*fresh.Get());
        if (!edit.empty()) {
            const size_t at = text.find("TabA");
            text.insert(at, edit);
        }
        fTrees.push_back(ReadPartText(text));
        auto* part = dynamic_cast<TGWTabPart*>(fTrees.back().Get());
        EXPECT_NE(part, nullptr);
        (parent ? parent : fWindow.Get())->AddChild(part);
        part->SetBounds(bounds, false, true);
        return *part;
    }
    // Three tabs with pages 'pg1 ' to 'pg3 '.
    void ThreeTabs(TGWTabPart& tabs, const char* a = "First", const char* b = "Second", const char* c = "Third")
    {
        int32 n = 0;
        for (const char* name : {a, b, c}) {
            TQRCountedPtr<TGWNodePart> page;
            TGWNodePart::Create(page);
            page->SetID(TQRFourCC('pg1 ' + (n++ << 8)));
            page->SetBounds({0, 0, 10, 10}, false, false);
            tabs.AddTabWithPage(page.Get(), TQRString255(name), 0, true, true, false);
        }
    }
    static TGWLeafPart* Page(TGWTabPart& tabs, int32 id) { return tabs.FindTab(id) ? tabs.FindTab(id)->page.Get() : nullptr; }
    // The shown pages, by tab id.
    static std::vector<int32> ShownPages(TGWTabPart& tabs)
    {
        std::vector<int32> shown;
        for (int32 id = 1; id <= tabs.GetTabCount(); ++id)
            if (Page(tabs, id) && Page(tabs, id)->IsShownFlag())
                shown.push_back(id);
        return shown;
    }
    static std::string Title(TGWTabPart& tabs)
    {
        const TQRString& text = tabs.GetTitlePart()->GetText();
        return std::string(text.Buffer(), size_t(text.GetByteLength()));
    }

    std::vector<TTree> fTrees;
};

} // namespace

// Three short names take the least width each: the 300-pixel strip spans 312 with the
// overlaps, shared out in proportion, the last tab ending at the strip's end. A longer name
// takes a larger share.
TEST_F(GWTabPartTest, TextTabsShareTheStripInProportionAndOverlap)
{
    TGWTabPart& tabs = TabPart({0, 0, 300, 200});
    ThreeTabs(tabs, "A", "B", "C");
    EXPECT_EQ(tabs.GetTabAt(0)->rect, (TQRRect{0, 0, 104, 20}));
    EXPECT_EQ(tabs.GetTabAt(1)->rect, (TQRRect{98, 0, 202, 20}));
    EXPECT_EQ(tabs.GetTabAt(2)->rect, (TQRRect{196, 0, 300, 20}));
    ASSERT_TRUE(tabs.GetTabAt(0)->normalSkin);
    ASSERT_TRUE(tabs.GetTabAt(0)->selectedSkin);

    tabs.SetTabName(2, "A much longer name than the others");
    TQRFontSpec font;
    font.SetStandardIndex(2);
    const int32 wide = QRMeasureText(TQRString255("A much longer name than the others"), font) + 11;
    const int32 total = 50 + wide + 50;
    EXPECT_EQ(tabs.GetTabAt(0)->rect, (TQRRect{0, 0, 50 * 312 / total, 20}));
    EXPECT_EQ(tabs.GetTabAt(1)->rect.Width(), wide * 312 / total);
    EXPECT_EQ(tabs.GetTabAt(2)->rect.right, 300);
}

// The strip takes a 20-pixel band on each side of the part and the host the rest; tabs on the
// left or right run down the strip.
TEST_F(GWTabPartTest, EachSideGivesTheStripItsBandAndTheHostTheRest)
{
    struct TCase {
        int32 side;
        TQRRect strip;
        TQRRect host;
    };
    const TCase cases[] = {
        {kGWTabsBottom, {0, 180, 300, 200}, {0, 0, 300, 180}},
        {kGWTabsLeft, {0, 0, 20, 200}, {20, 0, 300, 200}},
        {kGWTabsRight, {280, 0, 300, 200}, {0, 0, 280, 200}},
        {kGWTabsTop, {0, 0, 300, 20}, {0, 20, 300, 200}},
    };
    TGWTabPart& tabs = TabPart({10, 10, 310, 210});
    ASSERT_TRUE(tabs.MadeOwnParts());
    ThreeTabs(tabs, "A", "B", "C");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.side);
        tabs.SetTabSide(c.side);
        EXPECT_EQ(BoundsOf(*tabs.GetStrip()), c.strip);
        EXPECT_EQ(BoundsOf(*tabs.GetHost()), c.host);
        const bool sideways = c.side == kGWTabsLeft || c.side == kGWTabsRight;
        EXPECT_EQ(tabs.GetTabAt(2)->rect, sideways ? (TQRRect{0, 128, 20, 200}) : (TQRRect{196, 0, 300, 20}));
    }
}

// Icon tabs follow each other 5 pixels apart after a 16-pixel title band, or from the edge with
// the title after them; the title line is as wide as the widest name and turns on the sides.
TEST_F(GWTabPartTest, IconTabsLeaveABandForTheTitleOrPutItAfterThem)
{
    OpenResources({SolidImage(900, 8, 8, 0x3366CC)});
    TGWTabPart& tabs = TabPart({0, 0, 300, 200});
    tabs.SetIconTabs(true);
    for (const char* name : {"Red", "Green"})
        tabs.AddTab(-1, TQRString255(name), 900, true, true, false);
    TQRFontSpec font;
    font.SetStandardIndex(7);
    const int32 a = QRMeasureText(TQRString255("Green"), font);
    EXPECT_EQ(tabs.GetTitlePart()->GetParent(), tabs.GetStrip());
    EXPECT_EQ(tabs.GetTabAt(0)->rect, (TQRRect{6, 17, 14, 25}));
    EXPECT_EQ(tabs.GetTabAt(1)->rect, (TQRRect{19, 17, 27, 25}));
    EXPECT_EQ(BoundsOf(*tabs.GetTitlePart()), (TQRRect{0, 0, a, 16}));
    tabs.SetTitleAfterIcons(true);
    EXPECT_EQ(tabs.GetTabAt(0)->rect, (TQRRect{6, 1, 14, 9}));
    EXPECT_EQ(BoundsOf(*tabs.GetTitlePart()), (TQRRect{32, -3, 32 + a, 13}));
    tabs.SetTabSide(kGWTabsLeft);
    EXPECT_EQ(tabs.GetTabAt(1)->rect, (TQRRect{1, 19, 9, 27}));
    EXPECT_EQ(BoundsOf(*tabs.GetTitlePart()), (TQRRect{-3, 32, 13, 32 + a}));
    tabs.SetTitleAfterIcons(false);
    EXPECT_EQ(BoundsOf(*tabs.GetTitlePart()), (TQRRect{0, 5, 16, a + 5}));
    tabs.SetIconTabs(false);
    EXPECT_EQ(tabs.GetTitlePart()->GetParent(), nullptr);
}

// Selecting shows the tab's page with its handler enabled, names it in the title line and
// sends message 36 up; an id that names no tab changes nothing.
TEST_F(GWTabPartTest, SelectingShowsThePageNamesItAndTellsTheOwner)
{
    auto owner = HolderNode(*fWindow.Get(), {0, 0, 320, 240});
    TGWTabPart& tabs = TabPart({0, 0, 300, 200}, owner.Get());
    ThreeTabs(tabs);
    EXPECT_EQ(ShownPages(tabs), std::vector<int32>{});
    tabs.SelectTab(2);
    EXPECT_EQ(ShownPages(tabs), std::vector<int32>{2});
    EXPECT_TRUE(Page(tabs, 2)->TGWHandler::IsEnabled());
    EXPECT_EQ(Title(tabs), "Second");
    EXPECT_TRUE(tabs.FindTab(2)->selected);
    TQRPoint size;
    Page(tabs, 2)->GetSize(size);
    EXPECT_EQ(size, (TQRPoint{300, 180}));
    tabs.SelectTab(3);
    EXPECT_FALSE(Page(tabs, 2)->TGWHandler::IsEnabled());
    EXPECT_FALSE(tabs.FindTab(2)->selected);
    tabs.SelectTab(7);
    EXPECT_EQ(tabs.GetSelectedTab(), 3);
    EXPECT_EQ(owner->tabs, (std::vector<int32>{2, 3}));

    int32 id = 0;
    tabs.FindTabOfPage('pg2 ', id);
    EXPECT_EQ(id, 2);
    EXPECT_FALSE(tabs.LookupTabOfPage('none', id));
    try {
        tabs.FindTabOfPage('none', id);
        ADD_FAILURE() << "no exception";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), 0);
    }
    TQRString63 name;
    EXPECT_TRUE(tabs.GetTabName(1, name));
    EXPECT_TRUE(name.Equals(TQRString255("First")));
    EXPECT_FALSE(tabs.GetTabName(9, name));
}

// Removing the selected tab selects its neighbour as a click would: the flag, the page shown
// and enabled, the title and message 36 with the id after renumbering. Renumbering keeps the
// selection on its tab; removing the last tab leaves none selected.
TEST_F(GWTabPartTest, RemovingTheSelectedTabSelectsANeighbourFully)
{
    struct TCase {
        int32 selected;
        int32 removed;
        int32 after;
        const char* title;
    };
    for (const TCase& c : {TCase{2, 2, 1, "First"}, TCase{1, 1, 1, "Second"}, TCase{3, 1, 2, "Third"},
                           TCase{3, 3, 2, "Second"}}) {
        SCOPED_TRACE(c.removed);
        auto owner = HolderNode(*fWindow.Get(), {0, 0, 320, 240});
        TGWTabPart& tabs = TabPart({0, 0, 300, 200}, owner.Get());
        ThreeTabs(tabs);
        tabs.SelectTab(c.selected);
        owner->tabs.clear();
        tabs.RemoveTab(c.removed, true, true);
        EXPECT_EQ(tabs.GetTabCount(), 2);
        EXPECT_EQ(tabs.GetSelectedTab(), c.after);
        EXPECT_TRUE(tabs.FindTab(c.after)->selected);
        EXPECT_EQ(ShownPages(tabs), std::vector<int32>{c.after});
        EXPECT_TRUE(Page(tabs, c.after)->TGWHandler::IsEnabled());
        EXPECT_EQ(Title(tabs), c.title);
        EXPECT_EQ(owner->tabs, c.selected == c.removed ? std::vector<int32>{c.after} : std::vector<int32>{});
        owner->RemoveFromParent();
    }
    TGWTabPart& tabs = TabPart({0, 0, 300, 200});
    ThreeTabs(tabs);
    tabs.SelectTab(1);
    tabs.RemoveTab(1, true, true);
    tabs.RemoveTab(1, true, true);
    tabs.RemoveTab(1, true, true);
    EXPECT_EQ(tabs.GetTabCount(), 0);
    EXPECT_EQ(Title(tabs), "");
    ThreeTabs(tabs);
    tabs.SelectTab(2);
    tabs.RemoveAllTabs();
    EXPECT_EQ(tabs.GetSelectedTab(), kGWNoTab);
    EXPECT_EQ(tabs.GetHost()->GetChildCount(), 0u);
}

// Ctrl+Tab and Ctrl+Shift+Tab wrap; the arrows of the strip's side move, the other two are
// taken without moving; without keyboard navigation keys pass on.
TEST_F(GWTabPartTest, KeysCycleThroughTheTabsAndWrap)
{
    TGWTabPart& tabs = TabPart({0, 0, 300, 200});
    ThreeTabs(tabs);
    tabs.SelectTab(3);
    const auto key = [&](int16 character, bool control, bool shift) {
        TKeyEvent event(character);
        event.modifiers[kQRModifierControl] = control;
        event.modifiers[kQRModifierShift] = shift;
        return tabs.HandleKeyDown(event);
    };
    EXPECT_TRUE(key(9, true, false));
    EXPECT_EQ(tabs.GetSelectedTab(), 1);
    EXPECT_TRUE(key(9, true, true));
    EXPECT_EQ(tabs.GetSelectedTab(), 3);
    EXPECT_TRUE(key(29, false, false));
    EXPECT_EQ(tabs.GetSelectedTab(), 1);
    EXPECT_TRUE(key(28, false, false));
    EXPECT_EQ(tabs.GetSelectedTab(), 3);
    EXPECT_TRUE(key(31, false, false));
    EXPECT_EQ(tabs.GetSelectedTab(), 3);
    tabs.SetTabSide(kGWTabsLeft);
    EXPECT_TRUE(key(28, false, false));
    EXPECT_EQ(tabs.GetSelectedTab(), 3);
    EXPECT_TRUE(key(30, false, false));
    EXPECT_EQ(tabs.GetSelectedTab(), 2);
    // Tab without Ctrl is no tab key: it goes on to the node's handling.
    key(9, false, false);
    EXPECT_EQ(tabs.GetSelectedTab(), 2);
    tabs.SetKeyboardNavigation(false);
    EXPECT_FALSE(key(30, false, false));
    EXPECT_EQ(tabs.GetSelectedTab(), 2);
}

// The strip selects only enabled tabs, by click and by a drag resting on them; hovering names
// the tab in the title line and leaving names the selected one again.
TEST_F(GWTabPartTest, TheStripSelectsEnabledTabsAndShowsTheHoveredName)
{
    TGWTabPart& tabs = TabPart({0, 0, 300, 200});
    ThreeTabs(tabs);
    tabs.SelectTab(1);
    tabs.SetTabEnabled(2, false);
    TGWTabArea& strip = *tabs.GetStrip();
    const TQRPoint second = tabs.GetTabAt(1)->rect.GetCenter();
    const TQRPoint third = tabs.GetTabAt(2)->rect.GetCenter();
    EXPECT_EQ(strip.TakeClick(second, 0), kGWClickNotTaken);
    EXPECT_EQ(tabs.GetSelectedTab(), 1);
    TQRArray<TQRFourCC> flavors;
    EXPECT_TRUE(strip.DragHover(third, flavors));
    EXPECT_EQ(tabs.GetSelectedTab(), 3);
    tabs.SetTabEnabled(2, true);
    EXPECT_EQ(strip.TakeClick(second, 0), kGWClickTaken);
    EXPECT_EQ(tabs.GetSelectedTab(), 2);

    strip.AdjustCursor(third, 0);
    EXPECT_TRUE(tabs.GetTabAt(2)->hovered);
    EXPECT_EQ(Title(tabs), "Third");
    strip.AdjustCursor(second, 0);
    EXPECT_FALSE(tabs.GetTabAt(2)->hovered);
    strip.CursorLeave(0);
    EXPECT_FALSE(tabs.GetTabAt(1)->hovered);
    EXPECT_EQ(Title(tabs), "Second");
    EXPECT_FALSE(strip.HasCursorAt(second, 1u << kQRModifierControl));
    EXPECT_TRUE(strip.HasCursorAt(second, 1u << kQRModifierShift));
}

// 'TABS' lists load their pages; 'Page' selects after reading and is written back; a name of
// 70 characters keeps 63; a missing list adds nothing; a count beyond the data stops at the
// data's end.
TEST_F(GWTabPartTest, TabsLoadFromTheirResourceAndTheStreamKeepsThePage)
{
    TQRCountedPtr<TGWNodePart> page;
    TGWNodePart::Create(page);
    page->SetID('page');
    const std::string pageText = WrittenPart(*page.Get());
    const std::string longName(70, 'n');
    OpenResources({TabsResource(kTabsID, {{kPageID, "Pictures", 0}, {kPageID, longName, 0}, {-1, "Empty", 0}}),
                   TabsResource(501, {{-1, "One", 0}, {-1, "Two", 0}, {-1, "Cut", 0}}, 9, 3),
                   TabsResource(502, {}, 30000), NodeResource(kPageID, pageText)});
    TGWTabPart& tabs = TabPart({0, 0, 300, 200}, nullptr, "TABS 500\r\n Page 2\r\n ");
    ASSERT_EQ(tabs.GetTabCount(), 3);
    EXPECT_EQ(tabs.GetSelectedTab(), 2);
    ASSERT_NE(Page(tabs, 1), nullptr);
    EXPECT_EQ(Page(tabs, 1)->GetID(), TQRFourCC('page'));
    EXPECT_EQ(Page(tabs, 1)->GetParent(), tabs.GetHost());
    EXPECT_EQ(Page(tabs, 3), nullptr);
    EXPECT_EQ(ShownPages(tabs), std::vector<int32>{2});
    TQRString63 name;
    tabs.GetTabName(2, name);
    EXPECT_EQ(name.GetByteLength(), 63);
    const std::string written = WrittenPart(tabs);
    EXPECT_NE(written.find("Page 2"), std::string::npos) << written;
    EXPECT_TRUE(QRWriteFuzzSeed("PartStreamFuzz", "tabs-with-pages", written));

    TGWTabPart& cut = TabPart({0, 0, 300, 200}, nullptr, "TABS 501\r\n ");
    EXPECT_EQ(cut.GetTabCount(), 2);
    TGWTabPart& huge = TabPart({0, 0, 300, 200}, nullptr, "TABS 502\r\n ");
    EXPECT_EQ(huge.GetTabCount(), 0);
    TGWTabPart& missing = TabPart({0, 0, 300, 200}, nullptr, "TABS 777\r\n ");
    EXPECT_EQ(missing.GetTabCount(), 0);
    EXPECT_EQ(missing.GetSelectedTab(), kGWNoTab);
    EXPECT_EQ(WrittenPart(missing).find("Page"), std::string::npos);
}

// A tab part that sizes itself to its children places its own strip and host once, however
// they resize it.
TEST_F(GWTabPartTest, ATabPartSizedToItsChildrenPlacesItsPartsOnce)
{
    TQRCountedPtr<TGWTabPart> fresh;
    TGWTabPart::New(fresh);
    std::string text = WrittenPart(*fresh.Get());
    const size_t dyn = text.find("DynS 0");
    ASSERT_NE(dyn, std::string::npos) << text;
    text.replace(dyn, 6, "DynS 1");
    TTree tree = ReadPartText(text);
    auto* tabs = dynamic_cast<TGWTabPart*>(tree.Get());
    ASSERT_NE(tabs, nullptr);
    fWindow->AddChild(tabs);
    tabs->SetBounds({0, 0, 300, 200}, true, true);
    tabs->SetTabSide(kGWTabsLeft);
    EXPECT_EQ(BoundsOf(*tabs->GetStrip()).Width(), 20);
    tabs->RemoveFromParent();
}

// A tab part whose own id is the host's finds itself by that id: it makes its own host instead,
// since holding itself would keep it alive for ever (the sanitizer run reports that leak).
TEST_F(GWTabPartTest, ATabPartWithTheHostsIdMakesItsOwnHost)
{
    TQRCountedPtr<TGWTabPart> fresh;
    TGWTabPart::New(fresh);
    fresh->SetID('Host');
    TTree tree = ReadPartText(WrittenPart(*fresh.Get()));
    auto* tabs = dynamic_cast<TGWTabPart*>(tree.Get());
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(tabs->MadeOwnParts());
    EXPECT_NE(tabs->GetHost(), tabs);
}

// A page that holds a tab part of the same list would load itself again: it gets no page, and
// loading ends.
TEST_F(GWTabPartTest, APageLeadingBackToItsOwnListGetsNoPage)
{
    TQRCountedPtr<TGWTabPart> fresh;
    TGWTabPart::New(fresh);
    std::string text = WrittenPart(*fresh.Get());
    text.insert(text.find("TabA"), "TABS 500\r\n ");
    OpenResources({TabsResource(kTabsID, {{kPageID, "Loop", 0}}), NodeResource(kPageID, text)});
    TQRCountedPtr<TGWLeafPart> loaded;
    TGWPartRegistry::LoadPart(kGWTypeNode, kPageID, &loaded, false);
    TTree tree(loaded);
    auto* outer = dynamic_cast<TGWTabPart*>(tree.Get());
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->GetTabCount(), 1);
    EXPECT_EQ(Page(*outer, 1), nullptr);
    EXPECT_TRUE(outer->GetHost()->GetChildCount() == 0);
}
