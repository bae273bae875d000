// Ghost menus on the headless layer window: reading 'ghmn' text from the file at the chain
// head (hostile values bounded), the tiles' measure and grid, tool tiles, the fallback of
// context menus to the plain menu, and a picture of a grid with one tile hilited.
#include "GWGhostMenu.h"

#include "GWGhostMenuPart.h"
#include "GWLayerWindowFixture.h"
#include "GWMenuItemPart.h"
#include "GWPopupMenuWindoid.h"
#include "GWTestSupport.h"
#include "GWToolbarTestSupport.h"
#include "QRFontSpec.h"
#include "QRMenu.h"
#include "GWPartRegistry.h"
#include "common/QRResourceTestSupport.h"
#include "graphics/FontTestSupport.h"
#include "support/QRMenuBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace GWTest;

// The ghost menu and the plain menu of the tests share this id, which is what lets one stand in
// for the other.
constexpr int16 kGhostID = 300;
constexpr int16 kCheckMark = 13082;

// Builds the text of one tile record. The arguments run command, tool, image, but the record holds
// them as image, tool, command. Entry(0, 0, "Open", 500) writes ires -1, tool -1 and Actn 500. The
// title goes between quotes as it is, so it must not contain a quote itself.
std::string Entry(int32 row, int32 column, const std::string& title, int32 command = -1, int32 tool = -1,
                  int32 image = -1)
{
    return "TblE {\r\n irow " + std::to_string(row) + "\r\n icol " + std::to_string(column) + "\r\n ires " +
           std::to_string(image) + "\r\n tool " + std::to_string(tool) + "\r\n Actn " + std::to_string(command) +
           "\r\n Titl \"" + title + "\"\r\n}\r\n";
}

// Takes the length from the string itself, so a zero byte inside it would not cut the result
// short.
std::string Text(const TQRString& s)
{
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

// Hands a newly made object to a counted pointer in one expression, so that members and lists can
// be filled without a raw pointer left to release.
template <class T>
TQRCountedPtr<T> Adopted(T* object)
{
    TQRCountedPtr<T> held;
    held.Adopt(object);
    return held;
}


// Records what the menu sends its anchor.
class TAnchor final : public THandler {
public:
    TAnchor() : THandler("anchor") {}
};

// The usual path of a test is OpenGhost to put menu text in a file at the chain head, ReadGhost to
// build the menu from it, and PopUp to lay it out in a windoid whose tiles can be measured. The
// fixture keeps the files and the menu alive meanwhile.
class GWGhostMenuTest : public TLayerWindowTest {
protected:
    void SetUp() override
    {
        // The font scope is made before the window and dropped last in TearDown, so the interface
        // fonts are there for as long as anything can measure or draw text.
        fFonts = std::make_unique<TQRInterfaceFontScope>();
        TLayerWindowTest::SetUp();
        // The registry is emptied before the framework's parts are registered and again after the
        // test, so registrations don't carry over from one test to another.
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        std::string pattern = (std::filesystem::temp_directory_path() / "ghost-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why it is given the string's
        // own buffer and why the folder is taken from it afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
        SetCurrentTarget(fTarget.Get());
    }
    void TearDown() override
    {
        // The current target is cleared while the handler still exists, as the fixture's members
        // are destroyed after TearDown.
        SetCurrentTarget(nullptr);
        QRFreeMenus();
        // The files are closed before their folder is removed. Removal uses the overload with an
        // error code, so a failure there does not throw out of TearDown.
        fFiles.clear();
        std::error_code ignored;
        std::filesystem::remove_all(fFolder, ignored);
        TLayerWindowTest::TearDown();
        TGWPartRegistry::Reset();
        fFonts.reset();
    }

    // A file at the head of the chain, above the data file, holding the resources.
    void OpenFile(const std::vector<QRResourceTest::TRaw>& resources)
    {
        // Numbered by the files now open, so two open at once get parts0 and parts1. After fFiles
        // is cleared, parts0 is written afresh.
        const std::string path = fFolder + "/parts" + std::to_string(fFiles.size()) + ".rsr";
        // The stream is a temporary that closes at the end of this statement, so all the bytes are
        // in the file before it is opened below.
        std::ofstream(path, std::ios::binary) << QRResourceTest::BuildRaw(resources);
        fFiles.push_back(QRResourceTest::Open(path, false));
        ASSERT_TRUE(fFiles.back()->IsOnChain());
    }
    void OpenGhost(const std::string& text) { OpenFile({{kGWTypeGhostMenu, kGhostID, 0, std::nullopt, text}}); }

    // The menu is owned by fMenu and the result is a borrowed pointer, good until fMenu changes.
    // It is null if the menu is of another class; failing input throws from New instead.
    TGWGhostMenu* ReadGhost()
    {
        TGWMenuPtr menu;
        TGWGhostMenu::New(kGhostID, menu);
        fMenu = menu;
        return dynamic_cast<TGWGhostMenu*>(menu.Get());
    }

    // Needs a successful ReadGhost first, because it works on fMenu. The enable mode matters:
    // items are read disabled, and this is what enables them.
    TGWPopupMenuWindoid* PopUp(const TQRPoint& at)
    {
        fMenu->PopUp(fAnchor.Get(), at, -1, nullptr, kGWMenuEnableAll, true, true);
        return dynamic_cast<TGWPopupMenuWindoid*>(fMenu->GetPopup());
    }

    // The rectangle is in the parent's coordinates, so it has to be converted before it is
    // compared with screen pixels.
    static TQRRect Bounds(TGWLeafPart& part)
    {
        TQRRect bounds;
        part.GetBoundsToParent(bounds);
        return bounds;
    }

    std::unique_ptr<TQRInterfaceFontScope> fFonts;
    std::string fFolder;
    std::vector<std::unique_ptr<TQRResourceFile>> fFiles;
    TGWMenuPtr fMenu;
    TQRCountedPtr<THandler> fTarget{Adopted(new THandler("target"))};
    TQRCountedPtr<TAnchor> fAnchor{Adopted(new TAnchor)};
};

TEST_F(GWGhostMenuTest, ReadsTheTilesInOrderAndSkipsOtherRecords)
{
    // The unknown record is skipped with everything nested in it, and the unknown tag zzzz with
    // its value. Reading must pick up again at the right place after each, or the second tile
    // would be lost or misread.
    OpenGhost(Entry(0, 0, "Open", 500) + "Note {\r\n Text \"not a tile\"\r\n Deep { Deeper { x 1\r\n }\r\n }\r\n}\r\n" +
              "TblE {\r\n irow 1\r\n icol 2\r\n zzzz 9\r\n tool 7\r\n Actn 600\r\n Titl \"Pen\"\r\n}\r\n");
    TGWGhostMenu* ghost = ReadGhost();
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(ghost->GetEntries(), nullptr);
    const TGWGhostMenuEntries& entries = *ghost->GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].row, 1);
    EXPECT_EQ(entries[1].column, 2);
    EXPECT_EQ(entries[1].image, -1) << "the default of a missing tag";
    EXPECT_EQ(entries[1].tool, 7);
    EXPECT_EQ(entries[1].command, 600);
    ASSERT_EQ(ghost->CountItems(), 2);
    for (int32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        TGWMenu* item = ghost->GetItem(i);
        // The index ties an entry to its menu item. The skipped record between the two tiles uses
        // up no index, so the second tile has 1.
        EXPECT_EQ(entries[size_t(i)].itemIndex, i);
        EXPECT_EQ(Text(item->GetPartClassName()), kGWGhostMenuItemPartClassName);
        EXPECT_FALSE(item->IsEnabled()) << "the pop-up's enable mode enables them";
        EXPECT_EQ(item->GetSourceFile(), fFiles[0]->GetRegistryIndex());
    }
    EXPECT_EQ(Text(ghost->GetItem(0)->GetTextRef()), "Open");
    EXPECT_EQ(ghost->GetItem(0)->GetCommand(), 500);
    EXPECT_EQ(dynamic_cast<TGWGhostMenuItem*>(ghost->GetItem(1))->GetToolID(), 7);
}

// Rows and columns index fixed tables and images are int16 ids: whatever the text of a user's
// file says, the grid stays inside them (the sanitizer run watches the layout).
TEST_F(GWGhostMenuTest, HostileRowsColumnsAndImagesAreBounded)
{
    struct TCase {
        // Written as both the row and the column of one tile.
        int32 value;
        int32 cell;
        int32 image;
    };
    // Rows and columns are clamped to 0 to 63: -1 becomes 0, and 64 becomes 63. An image outside
    // int16 is not clamped but dropped, so 32767 stays while 32768 becomes -1. Several rows end in
    // the same cell, and each still has to give an entry of its own.
    const TCase cases[] = {
        {-1, 0, -1},         {-2147483647, 0, -1}, {63, 63, 32767}, {64, 63, 32768},
        {2147483647, 63, -1}, {5, 5, -32768},       {0, 0, -32769},
    };
    std::string text;
    for (const TCase& c : cases)
        text += "TblE {\r\n irow " + std::to_string(c.value) + "\r\n icol " + std::to_string(c.value) + "\r\n ires " +
                std::to_string(c.image) + "\r\n Titl \"T\"\r\n}\r\n";
    OpenGhost(text);
    TGWGhostMenu* ghost = ReadGhost();
    ASSERT_NE(ghost, nullptr);
    const TGWGhostMenuEntries& entries = *ghost->GetEntries();
    ASSERT_EQ(entries.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].value);
        EXPECT_EQ(entries[i].row, cases[i].cell);
        EXPECT_EQ(entries[i].column, cases[i].cell);
        const bool inRange = cases[i].image >= -32768 && cases[i].image <= 32767;
        EXPECT_EQ(entries[i].image, inRange ? cases[i].image : -1);
    }
    TGWPopupMenuWindoid* popup = PopUp({400, 300});
    ASSERT_NE(popup, nullptr);
    // Laying out the extreme cells must not push a tile left of or above its parent's origin.
    for (const auto& tile : popup->GetRows()) {
        const TQRRect bounds = Bounds(*tile.Get());
        EXPECT_GE(bounds.left, 0);
        EXPECT_GE(bounds.top, 0);
    }
}

TEST_F(GWGhostMenuTest, WhatCannotBeReadIsThrownAndNothingIsHandedOut)
{
    struct TCase {
        const char* what;
        std::vector<QRResourceTest::TRaw> resources;
    };
    // Four hundred levels opened and none closed, so the reader meets both deep nesting and the
    // end of the text inside it.
    const std::string deep = std::string(400, '{');
    const TCase cases[] = {
        {"no resource", {}},
        {"no bytes", {{kGWTypeGhostMenu, kGhostID, 0, std::nullopt, ""}}},
        {"text ends inside a record", {{kGWTypeGhostMenu, kGhostID, 0, std::nullopt, "TblE {\r\n irow 1\r\n"}}},
        {"a bad number", {{kGWTypeGhostMenu, kGhostID, 0, std::nullopt, "TblE {\r\n irow 1x\r\n}\r\n"}}},
        {"a brace for a tag", {{kGWTypeGhostMenu, kGhostID, 0, std::nullopt, "{ TblE {\r\n}\r\n"}}},
        {"unbalanced nesting", {{kGWTypeGhostMenu, kGhostID, 0, std::nullopt, "Note " + deep}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFile(c.resources);
        TGWMenuPtr menu;
        EXPECT_THROW(TGWGhostMenu::New(kGhostID, menu), TQRException);
        // The pointer passed in stays empty after a failure, so a caller can't be left with a
        // partly read menu.
        EXPECT_FALSE(menu);
        // Closing the file takes it off the chain, so the next case is not answered by this one's
        // resource.
        fFiles.clear();
    }
    EXPECT_EQ(fLayer->GetMenuHost()->CountOpenMenus(), 0u);
}

TEST_F(GWGhostMenuTest, OnlyTheChainHeadIsAskedAndContextMenusFallBackToThePlainMenu)
{
    // The plain menu has the same id and a different command, 700 against 500, so the command
    // tells which of the two was built.
    const std::string plain = QRResourceTest::TMenuBytes(kGhostID, "Tools").Add("Plain", 700).End();
    OpenFile({{kGWTypeGhostMenu, kGhostID, 0, std::nullopt, Entry(0, 0, "Ghost", 500)},
              {kQRTypeMenu, kGhostID, 0, std::nullopt, plain}});
    TGWPopupContextMenus service;
    TQRCountedPtr<TQRMenuBase> built;
    // The flag decides whether a ghost menu is looked for. With false the plain menu is built
    // although a ghost menu of that id is at the chain head.
    service.BuildMenu(kGhostID, true, built);
    EXPECT_NE(dynamic_cast<TGWGhostMenu*>(built.Get()), nullptr);
    service.BuildMenu(kGhostID, false, built);
    EXPECT_EQ(dynamic_cast<TGWGhostMenu*>(built.Get()), nullptr);

    // A file opened above the one with the ghost menu hides it; the plain menu is found below.
    OpenFile({{'STR#', 128, 0, std::nullopt, std::string(2, '\0')}});
    service.BuildMenu(kGhostID, true, built);
    TGWMenu* menu = TGWMenu::FromInterface(built.Get());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(dynamic_cast<TGWGhostMenu*>(menu), nullptr);
    ASSERT_EQ(menu->CountItems(), 1);
    EXPECT_EQ(menu->GetItem(0)->GetCommand(), 700);
    EXPECT_EQ(fLayer->GetMenuHost()->CountOpenMenus(), 0u) << "no half-built popup";
}

TEST_F(GWGhostMenuTest, AToolTileSelectsItsToolEverywhereAndPostsNothing)
{
    // Posted commands collect in this application's queue and are not run, so the queue shows
    // exactly what choosing a tile posted.
    GWTest::TApplication application;
    // Two global toolbars sharing tool 7, and one that is not global.
    OpenFile({SolidImage(1, 20, 20, 0xC03030), SolidImage(2, 20, 20, 0x30A040),
              ToolbarResource(400, ToolbarBytes({{7, "pen", 0, kGWSelectableTool, 0, kGWToolPlain, 0, {1}},
                                                 {8, "brush", 0, kGWSelectableTool, 0, kGWToolPlain, 0, {2}}})),
              ToolbarResource(401, ToolbarBytes({{7, "pen", 0, kGWSelectableTool, 0, kGWToolPlain, 0, {1}}}))});
    std::vector<TQRCountedPtr<TGWToolbarPart>> toolbars;
    // Resource 400 is loaded twice, once global and once not, so the two toolbars differ in
    // nothing but that setting.
    for (auto [id, global] : {std::pair<int16, bool>{400, true}, {401, true}, {400, false}}) {
        toolbars.push_back(Adopted(new TGWToolbarPart));
        toolbars.back()->SetGlobal(global);
        toolbars.back()->LoadToolbar(id);
        toolbars.back()->SetAllToolsEnabled(true);
    }
    // Both copies of 400 are moved to tool 8 first, so that following to 7 and staying at 8 can be
    // told apart. Resource 401 has just tool 7.
    toolbars[0]->SelectTool(8, false);
    toolbars[2]->SelectTool(8, false);
    OpenGhost(Entry(0, 0, "Pen", 600, 7) + Entry(0, 1, "Open", 500));
    TGWGhostMenu* ghost = ReadGhost();
    ASSERT_NE(ghost, nullptr);
    // No pop-up is opened here, so the items, which are read disabled, are enabled by hand before
    // they are chosen.
    ghost->SetAllEnabled(true);
    // The tile still returns its command, 600, but choosing it changes the tool and posts nothing.
    EXPECT_EQ(ghost->GetItem(0)->ChooseItem(true), 600);
    EXPECT_EQ(toolbars[0]->GetCurrentTool(), 7);
    EXPECT_EQ(toolbars[1]->GetCurrentTool(), 7);
    EXPECT_EQ(toolbars[2]->GetCurrentTool(), 8) << "only the global toolbars follow";
    EXPECT_EQ(GWGetCurrentTool(), 7);
    EXPECT_TRUE(application.queue.empty());
    // This tile names no tool, so its command is posted and the current tool stays as it was.
    ghost->GetItem(1)->ChooseItem(true);
    ASSERT_EQ(application.queue.size(), 1u);
    EXPECT_EQ(application.queue.front()->number, 500);
    EXPECT_EQ(GWGetCurrentTool(), 7);
}

TEST_F(GWGhostMenuTest, TilesMeasureFromTheirIconAndTitle)
{
    // The four tiles cover a title alone, an image alone, both together, and neither.
    OpenGhost(Entry(0, 0, "Open") + Entry(0, 1, "", -1, -1, kCheckMark) + Entry(0, 2, "Mark", -1, -1, kCheckMark) +
              Entry(0, 3, ""));
    TGWGhostMenu* ghost = ReadGhost();
    ASSERT_NE(ghost, nullptr);
    TGWPopupMenuWindoid* popup = PopUp({400, 300});
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetRows().size(), 4u);
    for (const auto& row : popup->GetRows())
        EXPECT_NE(dynamic_cast<TGWGhostMenuItemPart*>(row.Get()), nullptr) << "made through the registry";

    // Has to match the font the tiles use, standard font 2 at size 11, or the expected widths and
    // line height below would be off.
    TQRFontSpec font;
    font.SetStandardIndex(2);
    font.SetSize(11);
    TQRFontInfo info;
    QRGetTextMetrics(font, info);
    const int32 line = info.ascent + info.descent;
    // A title without an image starts 4 from the left; beside the check mark it starts at 7 - 1 =
    // 6. Each then adds 4 and 3 on the right, so a title 30 wide gives 41 and 43. An image alone
    // takes exactly its own size, and an empty tile takes no room.
    struct TExpected {
        int32 width;
        int32 height;
    };
    // The check mark is 7 x 6: the title starts at its width less 1 and never above 2.
    const TExpected expected[] = {
        {4 + QRMeasureText(TQRString255("Open"), font) + 4 + 3, 2 + line + 2 + 3},
        {7, 6},
        {6 + QRMeasureText(TQRString255("Mark"), font) + 4 + 3, 2 + line + 2 + 3},
        {0, 0},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        // Starting at -1 shows that Measure really writes the zeros of the empty tile.
        int32 width = -1, height = -1;
        popup->GetRows()[i]->Measure(width, height);
        EXPECT_EQ(width, expected[i].width);
        EXPECT_EQ(height, expected[i].height);
    }
}

TEST_F(GWGhostMenuTest, TheGridHasColumnsAndRowsOfTheirLargestTilesCentredOnThePoint)
{
    OpenGhost(Entry(0, 0, "Open") + Entry(1, 2, "Close all windows"));
    TGWGhostMenu* ghost = ReadGhost();
    ASSERT_NE(ghost, nullptr);
    TGWPopupMenuWindoid* popup = PopUp({400, 300});
    ASSERT_NE(popup, nullptr);
    const auto& tiles = popup->GetRows();
    ASSERT_EQ(tiles.size(), 2u);
    int32 w0, h0, w2, h1;
    tiles[0]->Measure(w0, h0);
    tiles[1]->Measure(w2, h1);

    // Column 1 is named by no entry: 0 wide, with both gaps.
    const int32 x2 = w0 + 4 + 0 + 4;
    // A row is as tall as its tallest tile plus 6, and a column as wide as its widest plus 4. A
    // tile sits 2 in from the sides of its cell and 3 from the top and bottom. With w0 = 40 and w2
    // = 100 the columns are 44, 4 and 104 wide, so the second tile's cell starts at 48 and the
    // frame is 152 wide.
    const int32 y1 = h0 + 6;
    EXPECT_EQ(Bounds(*tiles[0].Get()), (TQRRect{2, 3, w0 + 4 - 2, h0 + 6 - 3}));
    EXPECT_EQ(Bounds(*tiles[1].Get()), (TQRRect{x2 + 2, y1 + 3, x2 + w2 + 4 - 2, y1 + h1 + 6 - 3}));

    TQRRect frame;
    popup->GetFrameRect(frame);
    EXPECT_EQ(frame.Width(), x2 + w2 + 4);
    EXPECT_EQ(frame.Height(), y1 + h1 + 6);
    // One pixel of slack allows for halving an odd width, as 153 / 2 gives 76.
    EXPECT_LE(std::abs(frame.left + frame.Width() / 2 - 400), 1);
    EXPECT_LE(std::abs(frame.top + frame.Height() / 2 - 300), 1);
    EXPECT_FALSE(popup->IsDecorated()) << "no frame skin";
    EXPECT_FALSE(popup->HasShadow());
}

TEST_F(GWGhostMenuTest, PictureOfAGridWithOneTileHilited)
{
    // The severity images of alerts stand in for tool icons.
    OpenGhost(Entry(0, 0, "Inform", 500, -1, 10830) + Entry(0, 1, "Caution", 501, -1, 10831) +
              Entry(1, 0, "Stop", 502, -1, 10832) + Entry(1, 1, "Other", 503));
    TGWGhostMenu* ghost = ReadGhost();
    ASSERT_NE(ghost, nullptr);
    TGWPopupMenuWindoid* popup = PopUp({400, 300});
    ASSERT_NE(popup, nullptr);
    // Done after the windoid is up and before Redraw, so the picture and the pixels read below
    // show the hilited state.
    popup->HiliteAt(1, false);
    Redraw();
    WriteShot("gwf-ghost-grid");

    // A tile's middle shows its plate: light, or dark while hilited; the shadow darkens the
    // desktop right of and below a tile.
    auto middle = [&](size_t index) {
        TQRRect bounds = Bounds(*popup->GetRows()[index].Get());
        // Converts the rectangle in place. The sample point is then 8 in from the left and 5 up
        // from the bottom edge.
        popup->GetTitleParent()->LocalToScreenRect(bounds);
        return TQRPoint{bounds.left + 8, bounds.bottom - 5};
    };
    EXPECT_TRUE(NearColor(ScreenPixel(middle(0)), 0xD8D8D8, 10)) << std::hex << ScreenPixel(middle(0));
    EXPECT_TRUE(NearColor(ScreenPixel(middle(1)), 0x404040, 10)) << std::hex << ScreenPixel(middle(1));
    TQRRect frame;
    popup->GetFrameRect(frame);
    // Twenty pixels beyond the frame on both axes, to read the desktop where no tile's shadow
    // reaches.
    const TQRPoint outside = {frame.right + 20, frame.bottom + 20};
    TQRRect last = Bounds(*popup->GetRows()[3].Get());
    popup->GetTitleParent()->LocalToScreenRect(last);
    // Just inside the lower right corner of the last tile's bounds, where the shadow shows and not
    // the plate. It must be darker than the open desktop by more than 10, so a faint difference
    // does not pass.
    const TQRPoint shadow = {last.right - 2, last.bottom - 1};
    EXPECT_LT(Luminance(ScreenPixel(shadow)), Luminance(ScreenPixel(outside)) - 10);
}

} // namespace
