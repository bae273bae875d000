/*
 * Builds menus and checks that items can be found by command or position, changed and removed, and
 * who destroys a menu afterwards. Items looked up by command are also found inside pop-ups, so
 * calls on the bar reach items of the File menu. A count of -1 from GetMenuItemCount is how the
 * tests tell that a menu handle is dead.
 */
#include "QRShimMenu.h"

#include "ShimTestSupport.h"

#include <string>
#include <vector>

namespace {

using namespace ShimTest;

// A separator comes out as an empty string; texts longer than 31 characters would be cut.
std::vector<std::string> Texts(HMENU menu)
{
    std::vector<std::string> texts;
    for (int32 i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[32];
        GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        texts.push_back(text);
    }
    return texts;
}

class QRShimMenuTest : public TShimTest {};

TEST_F(QRShimMenuTest, InsertingAndChangingItems)
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(file, MF_STRING, 10, "Open"));
    ASSERT_TRUE(AppendMenu(file, MF_STRING, 30, "Close"));
    ASSERT_TRUE(AppendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(file), "File"));
    // Before a command found through the pop-ups, at a position, and past the end.
    EXPECT_TRUE(InsertMenu(bar, 30, MF_BYCOMMAND, 20, "Save"));
    EXPECT_TRUE(InsertMenu(file, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    EXPECT_TRUE(InsertMenu(file, 99, MF_BYPOSITION, 40, "Quit"));
    EXPECT_FALSE(InsertMenu(file, 99, MF_BYCOMMAND, 50, "Nowhere"));
    // The separator went in front, Save before Close, and position 99 simply appended Quit; the
    // failed insertion left no trace.
    EXPECT_EQ(Texts(file), (std::vector<std::string>{"", "Open", "Save", "Close", "Quit"}));
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    EXPECT_EQ(GetSubMenu(file, 1), nullptr);

    // The state bits answer what they were; an item that is not there answers kQRNoMenuItem.
    EXPECT_EQ(EnableMenuItem(bar, 20, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(bar, 20, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    // Position 4 is Quit, the item looked up again below by its command 40.
    EXPECT_EQ(CheckMenuItem(file, 4, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(file, 40, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(bar, 77, MF_BYCOMMAND | MF_GRAYED), kQRNoMenuItem);
    EXPECT_EQ(CheckMenuItem(file, 9, MF_BYPOSITION | MF_CHECKED), kQRNoMenuItem);

    EXPECT_TRUE(ModifyMenu(file, 2, MF_BYPOSITION | MF_GRAYED, 21, "Save As"));
    EXPECT_EQ(GetMenuItemID(file, 2), 21u);
    EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), MF_GRAYED);
    char shortText[4];
    // Four bytes leave room for three characters and the terminator.
    EXPECT_EQ(GetMenuString(file, 21, shortText, sizeof shortText, MF_BYCOMMAND), 3);
    EXPECT_STREQ(shortText, "Sav");

    // RemoveMenu hands the pop-up back; DeleteMenu and ModifyMenu destroy the one they drop.
    EXPECT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(bar), 0);
    // All five items are still there, so the removed pop-up lives on and can be appended again
    // below.
    EXPECT_EQ(GetMenuItemCount(file), 5);
    HMENU edit = CreatePopupMenu();
    AppendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(file), "File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(edit), "Edit");
    EXPECT_TRUE(ModifyMenu(bar, 1, MF_BYPOSITION | MF_STRING, 60, "Plain"));
    EXPECT_EQ(GetMenuItemCount(edit), -1);
    EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(file), -1);
    EXPECT_EQ(Texts(bar), std::vector<std::string>{"Plain"});
    // edit was destroyed by the ModifyMenu above, so its handle is refused as a pop-up.
    EXPECT_FALSE(ModifyMenu(bar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<uintptr_t>(edit), "Stale"));
    DestroyMenu(bar);
}

TEST_F(QRShimMenuTest, AWindowsMenuBarGoesWithTheWindow)
{
    HWND top = TopLevel({0, 0, 100, 100});
    HMENU bar = CreateMenu();
    EXPECT_EQ(GetMenu(top), nullptr);
    EXPECT_TRUE(SetMenu(top, bar));
    EXPECT_EQ(GetMenu(top), bar);
    EXPECT_TRUE(DrawMenuBar(top));
    EXPECT_TRUE(SetMenu(top, nullptr));
    EXPECT_EQ(GetMenu(top), nullptr);
    // Set again so that the window still has the bar when it is destroyed.
    SetMenu(top, bar);
    DestroyWindow(top);
    EXPECT_EQ(GetMenu(top), nullptr);
    EXPECT_FALSE(SetMenu(top, bar));
    EXPECT_FALSE(DrawMenuBar(top));
    // The menu stays its owner's to destroy.
    EXPECT_EQ(GetMenuItemCount(bar), 0);
    DestroyMenu(bar);
    EXPECT_FALSE(SetMenu(TopLevel({0, 0, 10, 10}), bar));
}

} // namespace
