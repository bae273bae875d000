// Text popups driven through the application's event loop: a press on the face opens the menu,
// a release on a row (its place read from the open popup windoid) chooses it; keys walk the
// open menu; a click elsewhere closes it without a choice.
#include "GWApplicationScript.h"
#include "GWTextPopupTestSupport.h"
#include "QRScript.h"

#include <gtest/gtest.h>

#include <string>

using namespace GWTest;

namespace {

class GWTextPopupScriptTest : public TTextPopupTest {
protected:
    void SetUp() override
    {
        TTextPopupTest::SetUp();
        SetCurrentTarget(fWindoid.Get());
    }

    TQRPoint FaceCentre(TGWTextPopupPart& popup)
    {
        TQRRect face;
        popup.GetFaceArea(face);
        popup.LocalToScreenRect(face);
        return Centre(face);
    }
    // The press on the face, then the wait for its menu.
    void PressFace(TQRScript& script, TGWTextPopupPart& popup, TGWMenu* menu = nullptr)
    {
        const TQRPoint at = FaceCentre(popup);
        script.Move(at.x, at.y).Down();
        TGWMenu* shown = menu ? menu : popup.GetMenu();
        Holds(*fBackEnd, script, [shown] { return OpenPopupOf(shown) != nullptr; });
    }
    // With the button held, the mouse onto the row of the open popup of the menu, then up.
    void ReleaseOnRow(TQRScript& script, TGWMenu* menu, int32 row)
    {
        Holds(*fBackEnd, script, [this, menu, row] {
            TQRPoint centre;
            if (!RowCentre(menu, row, centre))
                return false;
            fBackEnd->MoveMouse(centre);
            return true;
        });
        script.Wait(3).Up();
    }
    void WaitClosed(TQRScript& script, TGWTextPopupPart& popup)
    {
        Holds(*fBackEnd, script, [&popup] { return !popup.IsPopupOpen(); });
    }
    void Play(TQRScript& script) { fRun = RunScript(script); }

    TScriptRun fRun;
};

TEST_F(GWTextPopupScriptTest, AReleaseOnARowChoosesItTellsTheListenersAndPostsItsCommand)
{
    auto popup = Popup({20, 30, 220, 52}, {"Small", "Medium", "Large"}, "Size:");
    Redraw();
    TQRScript script;
    PressFace(script, *popup.Get());
    Holds(*fBackEnd, script, [&] { return !popup->IsShownFlag() && popup->GetProxy(); });
    ReleaseOnRow(script, popup->GetMenu(), 2);
    WaitClosed(script, *popup.Get());
    script.Settle();
    Play(script);

    EXPECT_EQ(popup->GetChosenIndex(), 2);
    EXPECT_EQ(popup->GetActionValue(), 102);
    EXPECT_EQ(fListener->types, std::vector<TQRFourCC>{kGWTypeLong});
    EXPECT_EQ(fListener->values, std::vector<int32>{2});
    EXPECT_EQ(fRecorder->messages, std::vector<int32>{kGWMsgActivated});
    EXPECT_EQ(fRun.Posted(102), 1) << "the menu posts the item's command";
    EXPECT_TRUE(popup->IsShownFlag());
    EXPECT_EQ(popup->GetProxy(), nullptr);
    EXPECT_EQ(OpenPopupOf(popup->GetMenu()), nullptr);
}

// The submenu item has no command: the popup shows that item, not the own menu's item at its
// index.
TEST_F(GWTextPopupScriptTest, AnItemWithoutCommandInASubmenuIsTheOneChosen)
{
    auto popup = Popup({20, 30, 220, 52}, {"Small", "Medium"});
    TGWMenu* sub = AddSubmenu(*popup.Get(), "More", 300, {"~Huge", "~Giant"}, 200);
    Redraw();
    TQRScript script;
    PressFace(script, *popup.Get());
    Holds(*fBackEnd, script, [&] {
        TGWPopupMenuWindoid* open = OpenPopupOf(popup->GetMenu());
        if (!open)
            return false;
        open->HiliteAt(2, true);
        return OpenPopupOf(sub) != nullptr;
    });
    ReleaseOnRow(script, sub, 1);
    WaitClosed(script, *popup.Get());
    Play(script);

    EXPECT_EQ(popup->GetChosenIndex(), 1);
    EXPECT_EQ(popup->GetChosenSubmenuID(), 300);
    EXPECT_EQ(popup->GetActionValue(), -1);
    ASSERT_NE(popup->GetChosenItem(), nullptr);
    EXPECT_EQ(popup->GetChosenItem(), sub->GetItem(1)) << "not Medium, the own item at index 1";
    EXPECT_EQ(fListener->values, std::vector<int32>{1});
}

// A press and release on the face leaves the menu open; a click on the desktop closes it: the
// part is shown again, nothing chosen, nobody told.
TEST_F(GWTextPopupScriptTest, ClosingTheMenuWithoutAChoiceShowsThePartAgain)
{
    auto popup = Popup({20, 30, 220, 52}, {"Small", "Medium", "Large"});
    popup->SetChosenIndex(1, false);
    Redraw();
    TQRScript script;
    PressFace(script, *popup.Get());
    script.Wait(3).Up().Wait(3);
    Holds(*fBackEnd, script, [&] { return popup->IsPopupOpen() && !popup->IsShownFlag(); });
    script.Click(700, 560);
    WaitClosed(script, *popup.Get());
    Play(script);

    EXPECT_TRUE(popup->IsShownFlag());
    EXPECT_EQ(popup->GetProxy(), nullptr);
    EXPECT_EQ(popup->GetChosenIndex(), 1);
    EXPECT_TRUE(fListener->values.empty());
    EXPECT_TRUE(fRecorder->messages.empty());
    for (int32 command : {100, 101, 102})
        EXPECT_EQ(fRun.Posted(command), 0) << command;
}

// An empty popup with a callback: the first click fills it and opens it; arrows move the hilite
// (s5-f routes the keys to the open popup), Return chooses, Escape closes without a choice.
TEST_F(GWTextPopupScriptTest, KeysWalkTheMenuTheFirstClickFilled)
{
    auto popup = Popup({20, 30, 220, 52}, {});
    TColourPopulator colours;
    popup->SetPopulateCallback(&colours);
    popup->SetEnableMode(kGWMenuKeepStates);
    Redraw();
    TQRScript script;
    PressFace(script, *popup.Get());
    script.Wait(3).Up().Wait(3);
    script.Key("down").Key("down").Key("down").Key("up").Key("return");
    WaitClosed(script, *popup.Get());
    Holds(*fBackEnd, script, [&] { return popup->GetChosenIndex() == 1; });
    PressFace(script, *popup.Get());
    script.Wait(3).Up().Wait(3).Key("down").Key("escape");
    WaitClosed(script, *popup.Get());
    Play(script);

    EXPECT_EQ(colours.calls, 1);
    EXPECT_EQ(popup->CountItems(), 3);
    EXPECT_EQ(popup->GetChosenIndex(), 1) << "down to the first, second and third, up to the second";
    EXPECT_EQ(fListener->values, std::vector<int32>{1}) << "once: Escape chose nothing";
    EXPECT_TRUE(popup->IsShownFlag());
}

} // namespace
