#include "GWMenuItemPart.h"

#include "GWNodePart.h"
#include "GWTestSupport.h"
#include "QRBlitter.h"
#include "QROffscreen.h"
#include "QRPngWriter.h"
#include "QRResourceChain.h"
#include "QRSoftPort.h"
#include "graphics/FontTestSupport.h"
#include "manifest/DataFileFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TGWMenuPtr Item(const char* text, int32 command = -1)
{
    TGWMenuItemDescriptor descriptor;
    descriptor.text.AssignCString(text);
    descriptor.command = command;
    descriptor.separator = QRIsMenuSeparator(descriptor.text);
    TGWMenuPtr item;
    TGWMenu::CreateItem(descriptor, item);
    return item;
}

// The popup windoid as the item parts see it: a node holding the parts, with the popup
// windoid's styles; it records what the menu does with it.
class TFakeWindoid final : public TGWNodePart, public IGWMenuWindoid {
public:
    TFakeWindoid(TGWMenu& menu, TGWHandler* anchor, bool menuBar) : fMenu(&menu), fAnchor(anchor), fMenuBar(menuBar)
    {
        styles[0] = {{0x8888, 0x8888, 0x8888}, {0x8888, 0x8888, 0x8888}, 0.7f};
        styles[1] = {kQRWhite, {0x2222, 0x4444, 0xAAAA}, 0.0f};
        styles[2] = {kQRBlack, {0x8888, 0x8888, 0x8888}, 0.3f};
    }
    int32 AddRef() override { return TGWNodePart::AddRef(); }
    int32 Release() override { return TGWNodePart::Release(); }

    void AddItem(TGWMenu& item) override
    {
        TQRCountedPtr<TGWMenuItemPart> part;
        part.Adopt(new TGWMenuItemPart);
        part->SetMenuItem(TGWMenuPtr(&item));
        part->SetWindoid(this);
        part->SetTitle(fMenuBar);
        part->SetBounds({0, 20 * int32(rows.size()), 100, 20 * int32(rows.size()) + 20}, false, false);
        AddChild(part.Get());
        rows.push_back(part);
    }
    void FinishBuilding(int32 minimumWidth) override { this->minimumWidth = minimumWidth; }
    TGWHandler* GetAnchor() override { return fAnchor.Get(); }
    void SetAnchor(TGWHandler* anchor) override { fAnchor = anchor; }
    void SetDecorated(bool decorated) override { this->decorated = decorated; }
    void PopUpAt(const TQRPoint& point) override
    {
        shown = true;
        at.push_back(point);
    }
    void ShowMenuBar(int32 offset) override { barOffsets.push_back(offset); }
    void CloseMenu() override
    {
        ++closes;
        shown = false;
        Hilite(nullptr, true);
    }
    void Discard() override
    {
        discarded = true;
        fMenu = nullptr;
        CloseMenu();
        for (auto& row : rows)
            RemoveChild(row.Get());
        rows.clear();
        fAnchor = nullptr;
    }
    void Invalidate() override { ++invalidations; }
    bool IsMenuBar() override { return fMenuBar; }
    bool IsShown() override { return shown; }
    const TGWMenuColorStyle& GetColorStyle(int32 style) override { return styles[style - 1]; }
    bool GetNotify() override { return true; }
    bool GetPost() override { return post; }
    TGWMenu* GetMenu() override { return fMenu; }
    bool Hilite(TGWMenuItemPart* part, bool open) override
    {
        if (part == hilited.Get())
            return false;
        if (hilited)
            hilited->SetHilite(false, true);
        hilited = part;
        if (part)
            part->SetHilite(true, open);
        return true;
    }
    TGWMenu* GetHilitedItem() override { return hilited ? hilited->GetMenuItem() : nullptr; }
    void ShowWithFirstRow() override
    {
        shown = true;
        ++reshows;
        if (!rows.empty())
            Hilite(rows[0].Get(), false);
    }
    bool HandleKeyDown(TQREvent& event) override
    {
        keys.push_back(event.charCode);
        return false;
    }
    TGWNodePart* GetTitleParent() override { return this; }

    TGWMenuColorStyle styles[3];
    std::vector<TQRCountedPtr<TGWMenuItemPart>> rows;
    TQRCountedPtr<TGWMenuItemPart> hilited;
    std::vector<TQRPoint> at;
    std::vector<int32> barOffsets;
    std::vector<int16> keys;
    int32 minimumWidth = -1;
    int32 closes = 0;
    int32 reshows = 0;
    int32 invalidations = 0;
    bool shown = false;
    bool decorated = false;
    bool discarded = false;
    bool post = true;

private:
    TGWMenu* fMenu;
    TQRCountedPtr<TGWHandler> fAnchor;
    bool fMenuBar;
};

class TFakeHost final : public TGWMenuHost {
public:
    TFakeHost() { host.Adopt(new TGWNodePart); }
    void CreatePopup(bool menuBar, TGWMenu& menu, TGWHandler* anchor, bool, bool,
                     TQRCountedPtr<IGWMenuWindoid>& out) override
    {
        TQRCountedPtr<TFakeWindoid> windoid;
        windoid.Adopt(new TFakeWindoid(menu, anchor, menuBar));
        made.push_back(windoid);
        out = windoid.Get();
    }
    void PostTracker(const TQRPoint& screenPoint) override { trackers.push_back(screenPoint); }
    TGWNodePart* GetHostPart() override { return host.Get(); }
    void CloseAllBut(IGWMenuWindoid&) override { ++closedOthers; }
    void MarkClickTaken() override { ++clicksTaken; }

    TQRCountedPtr<TGWNodePart> host;
    std::vector<TQRCountedPtr<TFakeWindoid>> made;
    std::vector<TQRPoint> trackers;
    int32 closedOthers = 0;
    int32 clicksTaken = 0;
};

struct TKey : TQREvent {
    explicit TKey(int16 c) { charCode = c; }
};

class GWMenuItemPartTest : public TQRInterfaceFontFixture {
protected:
    void SetUp() override
    {
        TQRInterfaceFontFixture::SetUp();
        fData = QROpenDataFile();
        GWSetMenuHost(&fHost);
    }
    void TearDown() override
    {
        GWSetMenuHost(nullptr);
        SetCurrentTarget(nullptr);
        for (auto& windoid : fHost.made)
            windoid->Detach();
        fHost.made.clear();
        fHost.host->Detach();
        GWFreeMenuItemGlobals();
        QRFreeMenus();
        fData.reset();
        QRResetResourceChain();
        TQRInterfaceFontFixture::TearDown();
    }

    // A menu with its popup built on a fake windoid.
    TFakeWindoid& Popped(TGWMenu& menu, TGWHandler* anchor = nullptr)
    {
        menu.PopUp(anchor, {10, 10}, -1, nullptr, kGWMenuKeepStates, true, true);
        EXPECT_TRUE(menu.GetPopup());
        return *static_cast<TFakeWindoid*>(menu.GetPopup());
    }

    TFakeHost fHost;
    std::unique_ptr<TQRResourceFile> fData;
};

TEST_F(GWMenuItemPartTest, MeasuresRowsSeparatorsAndTitles)
{
    TQRFontSpec row;
    row.SetStandardIndex(2);
    row.SetSize(10);
    TQRFontSpec caption;
    caption.SetStandardIndex(7);
    TQRFontInfo rowInfo, captionInfo;
    QRGetTextMetrics(row, rowInfo);
    QRGetTextMetrics(caption, captionInfo);

    TGWMenuPtr withAll = Item("Open/O");
    withAll->AppendItem(Item("Inner"));
    TGWMenuItemPart part;
    part.SetMenuItem(withAll);
    int32 w = 0, h = 0;
    part.Measure(w, h);
    EXPECT_EQ(w, 10 + QRMeasureText(TQRString15("Open"), row) + 5 + QRMeasureText(TQRString15("Ctrl+O "), row) + 5 +
                     7 + 3);
    EXPECT_EQ(h, rowInfo.ascent + rowInfo.descent + 4);

    TGWMenuItemPart bare, captioned;
    bare.SetMenuItem(Item("-"));
    bare.Measure(w, h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    captioned.SetMenuItem(Item("-Tools"));
    captioned.Measure(w, h);
    EXPECT_EQ(w, QRMeasureText(TQRString15("Tools"), caption) + 3);
    EXPECT_EQ(h, captionInfo.ascent + captionInfo.descent + 4);

    TGWMenuItemPart title;
    title.SetTitle(true);
    title.SetMenuItem(Item("File"));
    title.Measure(w, h);
    TQRFontSpec titleFont;
    titleFont.SetStandardIndex(3);
    EXPECT_EQ(w, 10 + QRMeasureText(TQRString15("File"), titleFont) + 3);
    EXPECT_EQ(h, 20);
    TQRCountedPtr<TGWBody> skin;
    TGWBody::Create(skin);
    skin->Load(kGWTitleHiliteBody);
    title.SetTitleSkin(skin);
    title.Measure(w, h);
    EXPECT_EQ(h, 20 + 5) << "the skin image is 20 high";

    // An icon alone: its width, and at least its height.
    TGWMenuPtr iconOnly = Item("");
    iconOnly->SetIconNumber(13083);
    TGWMenuItemPart icon;
    icon.SetTitle(true);
    icon.SetMenuItem(iconOnly);
    icon.Measure(w, h);
    EXPECT_EQ(w, 24 + 3);
    EXPECT_EQ(h, 20);
}

TEST_F(GWMenuItemPartTest, ReleasingChoosesOnlyEnabledRowsUnderThePoint)
{
    GWTest::TApplication application;
    TQRCountedPtr<GWTest::THandler> target = GWTest::NewHandler("target");
    SetCurrentTarget(target.Get());
    TGWMenuPtr menu = Item("Menu");
    TGWMenuPtr disabled = Item("Off", 5), bare = Item("Bare"), live = Item("Live", 6);
    menu->SetMenuID(300);
    menu->AppendItem(disabled);
    menu->AppendItem(bare);
    menu->AppendItem(live);
    menu->SetAllEnabled(true);
    disabled->SetEnabled(false);
    TFakeWindoid& popup = Popped(*menu.Get());
    ASSERT_EQ(popup.rows.size(), 3u);
    EXPECT_FALSE(popup.rows[0]->TrackRelease({50, 10}));
    EXPECT_TRUE(popup.rows[1]->TrackRelease({50, 30}));
    EXPECT_TRUE(application.queue.empty()) << "an item without a command posts nothing";
    EXPECT_FALSE(popup.rows[2]->TrackRelease({50, 30})) << "outside the row";
    EXPECT_TRUE(popup.rows[2]->TrackRelease({50, 50}));
    ASSERT_EQ(application.queue.size(), 1u);
    EXPECT_EQ(application.queue.front()->number, 6);
}

TEST_F(GWMenuItemPartTest, ArrowsOpenAndCloseSubmenusAndReturnClosesTheCascade)
{
    GWTest::TApplication application;
    TQRCountedPtr<GWTest::THandler> target = GWTest::NewHandler("target");
    SetCurrentTarget(target.Get());
    TGWMenuPtr menu = Item("Menu");
    TGWMenuPtr more = Item("More"), leaf = Item("Leaf", 7), off = Item("Off", 8);
    more->AppendItem(Item("Inner", 9));
    menu->AppendItem(more);
    menu->AppendItem(leaf);
    menu->AppendItem(off);
    menu->SetAllEnabled(true);
    off->SetEnabled(false);
    TFakeWindoid& popup = Popped(*menu.Get());
    TGWMenuItemPart& moreRow = *popup.rows[0].Get();
    TKey right(29), left(28), enter(13);

    EXPECT_FALSE(moreRow.HandleKeyDown(right)) << "not hilited";
    popup.Hilite(&moreRow, false);
    EXPECT_EQ(more->GetPopup(), nullptr);
    EXPECT_TRUE(moreRow.HandleKeyDown(right));
    ASSERT_NE(more->GetPopup(), nullptr);
    auto& sub = *static_cast<TFakeWindoid*>(more->GetPopup());
    ASSERT_EQ(sub.at.size(), 1u);
    EXPECT_EQ(sub.at[0].x, 100) << "at the row's top-right corner";
    EXPECT_EQ(sub.at[0].y, 0);
    EXPECT_TRUE(moreRow.HandleKeyDown(right)) << "already shown";
    EXPECT_EQ(sub.at.size(), 1u);
    EXPECT_EQ(sub.keys, (std::vector<int16>{29})) << "the open submenu hears the key first";
    EXPECT_TRUE(moreRow.HandleKeyDown(left));
    EXPECT_FALSE(sub.IsShown());
    EXPECT_FALSE(moreRow.HandleKeyDown(left));
    EXPECT_TRUE(moreRow.HandleKeyDown(right));
    EXPECT_EQ(sub.reshows, 1) << "the built popup is shown again";

    popup.Hilite(popup.rows[2].Get(), true);
    EXPECT_TRUE(popup.rows[2]->HandleKeyDown(enter)) << "a disabled row takes Return too";
    EXPECT_TRUE(application.queue.empty());
    EXPECT_TRUE(popup.IsShown());
    popup.Hilite(popup.rows[1].Get(), true);
    EXPECT_FALSE(popup.rows[1]->HandleKeyDown(right)) << "no submenu";
    EXPECT_TRUE(popup.rows[1]->HandleKeyDown(enter));
    ASSERT_EQ(application.queue.size(), 1u);
    EXPECT_EQ(application.queue.front()->number, 7);
    EXPECT_FALSE(popup.IsShown());
}

TEST_F(GWMenuItemPartTest, AnOpenTitleMovesIntoTheHostAndBackInPlace)
{
    TGWMenu bar(true);
    bar.AddRef();
    TGWMenuPtr file = Item("File");
    file->AppendItem(Item("Open", 3));
    bar.AppendItem(Item("Apple"));
    bar.AppendItem(file);
    bar.InstallMenuBar();
    auto& windoid = *static_cast<TFakeWindoid*>(bar.GetPopup());
    EXPECT_EQ(windoid.barOffsets, std::vector<int32>{0});
    EXPECT_TRUE(file->IsEnabled()) << "titles are enabled when the bar is built";
    windoid.SetBounds({100, 50, 400, 120}, false, false);
    TGWMenuItemPart& title = *windoid.rows[1].Get();
    EXPECT_TRUE(title.IsTitle());

    // With no menu open the mouse only brightens a title.
    title.MouseOver({1, 1});
    EXPECT_TRUE(title.IsHovered());
    EXPECT_EQ(windoid.GetHilitedItem(), nullptr);
    title.MouseLeft();
    EXPECT_FALSE(title.IsHovered());

    TQRPoint before = {0, 0};
    title.LocalToScreenPoint(before);
    EXPECT_EQ(title.TakeClick({2, 2}, 0), 3);
    EXPECT_EQ(fHost.clicksTaken, 1);
    ASSERT_EQ(fHost.trackers.size(), 1u);
    EXPECT_EQ(fHost.trackers[0].x, before.x + 2);
    EXPECT_EQ(title.GetParent(), fHost.host.Get());
    TQRPoint inHost = {0, 0};
    title.LocalToScreenPoint(inHost);
    EXPECT_EQ(inHost.x, before.x);
    EXPECT_EQ(inHost.y, before.y);
    auto& menu = *static_cast<TFakeWindoid*>(file->GetPopup());
    ASSERT_EQ(menu.at.size(), 1u);
    EXPECT_EQ(menu.at[0].y, before.y + 20 - 2) << "below the title, 2 pixels up";

    EXPECT_EQ(title.TakeClick({2, 2}, 0), 3) << "a click on the open title closes it";
    EXPECT_EQ(windoid.GetHilitedItem(), nullptr);
    EXPECT_EQ(title.GetParent(), &windoid);
    TQRPoint after = {0, 0};
    title.LocalToScreenPoint(after);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_FALSE(menu.IsShown());
    bar.ClosePopups(true);
}

TEST_F(GWMenuItemPartTest, PoppingUpBuildsUpdatesAndDiscardsPopups)
{
    GWTest::TApplication application;
    TQRCountedPtr<GWTest::THandler> anchor = GWTest::NewHandler("anchor");
    TGWMenuPtr empty = Item("Empty");
    TQRPoint from = {4, 5};
    empty->PopUp(anchor.Get(), {1, 1}, -1, &from, kGWMenuUpdate, true, true);
    EXPECT_EQ(empty->GetPopup(), nullptr);
    ASSERT_EQ(fHost.trackers.size(), 1u) << "the tracker runs also without a popup";

    TGWMenuPtr menu = Item("Menu");
    TGWMenuPtr a = Item("A", 1), sub = Item("Sub");
    sub->AppendItem(Item("Deep", 2));
    menu->AppendItem(a);
    menu->AppendItem(Item("-"));
    menu->AppendItem(sub);
    menu->SetDecorated(false);
    menu->PopUp(anchor.Get(), {30, 40}, -1, nullptr, kGWMenuEnableAll, true, true);
    auto& popup = *static_cast<TFakeWindoid*>(menu->GetPopup());
    EXPECT_EQ(popup.minimumWidth, kGWMenuDefaultMinimumWidth);
    EXPECT_FALSE(popup.decorated);
    EXPECT_EQ(popup.rows.size(), 3u);
    EXPECT_TRUE(sub->GetItem(0)->IsEnabled());
    EXPECT_FALSE(menu->GetItem(1)->IsEnabled());

    anchor->menuSetups.clear();
    menu->PopUp(anchor.Get(), {30, 40}, -1, nullptr, kGWMenuUpdate, true, true);
    EXPECT_EQ(fHost.made.size(), 1u) << "the built popup is used again";
    EXPECT_FALSE(a->IsEnabled()) << "the update disabled what nobody enabled";
    EXPECT_EQ(anchor->menuSetups.size(), 1u);

    menu->AppendItem(Item("New"));
    EXPECT_TRUE(popup.discarded) << "new items need a new popup";
    EXPECT_EQ(menu->GetPopup(), nullptr);
}

TEST_F(GWMenuItemPartTest, DrawsRowsIntoAnOffscreen)
{
    constexpr int32 kWidth = 240;
    constexpr int32 kRow = 22;
    TGWMenuPtr menu = Item("Menu");
    TGWMenuPtr open = Item("Open\tCtrl+O"), checked = Item("Checked"), icon = Item("Icon"), more = Item("More");
    TGWMenuPtr off = Item("Disabled"), hilited = Item("Hilited/H");
    checked->SetChecked(true);
    icon->SetIconNumber(13083);
    more->AppendItem(Item("Inner"));
    for (const TGWMenuPtr& item : {open, checked, icon, Item("-"), Item("-Tools"), more, off, hilited})
        menu->AppendItem(item);
    menu->SetAllEnabled(true);
    off->SetEnabled(false);
    TFakeWindoid& popup = Popped(*menu.Get());
    popup.Hilite(popup.rows[7].Get(), false);

    TQRCountedPtr<TQROffscreen> canvas;
    canvas.Adopt(QRNewOffscreen(kWidth, kRow * 8, 32, 0, 0, true, true));
    ASSERT_TRUE(canvas && canvas->IsCreated());
    TQRBlitter().FillRect(*canvas->GetPixelMap(), nullptr, 0xFFDDDDDD);
    TQRPortPtr port;
    QRNewSoftPort(*canvas.Get(), port);
    for (int32 i = 0; i < 8; ++i) {
        TGWMenuItemPart& row = *popup.rows[size_t(i)].Get();
        row.SetBounds({0, i * kRow, kWidth, (i + 1) * kRow}, false, false);
        TQRRect local = {0, 0, kWidth, kRow};
        port->SetOrigin({0, i * kRow});
        row.Draw(*port.Get(), local);
    }
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwf-shots";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(QRSavePNG(TQRHeapString((folder / "gwf-menu-rows.png").c_str()), *canvas->GetPixelMap(), false),
              kQRNoError);

    auto pixel = [&](int32 x, int32 y) { return canvas->GetPixelMap()->Row32(y)[x] & 0xFFFFFF; };
    auto dark = [&](uint32 p) { return ((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80; };
    // The check mark: 3 pixels in, its lower stroke in the row's middle.
    int32 markTop = kRow + (kRow - 6) / 2;
    bool markFound = false;
    for (int32 y = markTop; y < markTop + 6; ++y)
        for (int32 x = 3; x < 10; ++x)
            markFound = markFound || dark(pixel(x, y));
    EXPECT_TRUE(markFound);
    EXPECT_FALSE(dark(pixel(1, kRow + kRow / 2))) << "nothing left of the mark";
    // The hilite bar fills the last row in style 2's second colour.
    uint32 bar = pixel(kWidth - 2, 7 * kRow + 2);
    EXPECT_NEAR(int32((bar >> 16) & 0xFF), 0x22, 3);
    EXPECT_NEAR(int32(bar & 0xFF), 0xAA, 4);
    // The label, which ends in a blank, ends at the arrow room and 3 more pixels from the right
    // edge.
    TQRFontSpec row;
    row.SetStandardIndex(2);
    row.SetSize(10);
    int32 blank = QRMeasureText(TQRString15(" "), row);
    int32 lastInk = -1;
    for (int32 x = 0; x < kWidth; ++x)
        for (int32 y = 2; y < kRow - 2; ++y)
            if (dark(pixel(x, y)))
                lastInk = x;
    EXPECT_LE(lastInk, kWidth - 7 - 3 - blank);
    EXPECT_GE(lastInk, kWidth - 7 - 3 - blank - 3);
    // The disabled row's text is grey, the normal one's black.
    bool black = false, greyOnly = true;
    for (int32 x = 10; x < 60; ++x)
        for (int32 y = 0; y < kRow; ++y) {
            black = black || dark(pixel(x, y));
            greyOnly = greyOnly && !dark(pixel(x, 6 * kRow + y));
        }
    EXPECT_TRUE(black);
    EXPECT_TRUE(greyOnly);
}

} // namespace
