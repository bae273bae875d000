// Text popups driven through the application's event loop: a press on the face opens the menu,
// a release on a row (its place read from the open popup windoid) chooses it; keys walk the
// open menu; a click elsewhere closes it without a choice.
#include "GWApplication.h"
#include "GWApplicationScript.h"
#include "GWFrameworkCommands.h"
#include "GWFrameworkServices.h"
#include "GWTextPopupTestSupport.h"
#include "QRFileTypeList.h"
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

// The file-type choice runs in the dialogoid with one item per type: the second is chosen by
// mouse and OK answers it; Cancel answers no type.
TEST_F(GWTextPopupScriptTest, TheFileTypeChoiceDialogAnswersTheChosenType)
{
    TQRFileTypeList types;
    for (const auto& [code, name] : {std::pair{TQRFourCC('rsr '), "Resource file"},
                                     std::pair{TQRFourCC('dta '), "Data file"}, std::pair{TQRFourCC('Text'), "Text"}}) {
        TQRFileTypeEntry entry;
        entry.SetType(code);
        entry.name.AssignCString(name);
        types.Add(entry);
    }
    auto dialogPopup = [this]() -> TGWTextPopupPart* {
        TGWLeafPart* modal = fLayer->GetModalPart();
        IGWPart* found = modal && modal->IsVisible() ? modal->FindPartByID(kGWTypeChoicePopupID) : nullptr;
        return found ? dynamic_cast<TGWTextPopupPart*>(found->GetLeafPart()) : nullptr;
    };
    struct TCase {
        const char* answerKey;
        bool chosen;
        TQRFourCC type;
    };
    for (const TCase& c : {TCase{"Return", true, 'dta '}, TCase{"Escape", false, TQRFourCC(kQRAnyType)}}) {
        SCOPED_TRACE(c.answerKey);
        bool done = false;
        bool chosen = !c.chosen;
        TQRFourCC type = 0;
        std::vector<std::string> items;
        TQRScript script;
        Holds(*fBackEnd, script, [&] {
            GetApplication()->PostCommand(std::make_unique<TCallCommand>([&] {
                chosen = GetApplication()->ChooseFileType(kGWCmdOpenFirst, types, type);
                done = true;
            }));
            return true;
        });
        Holds(*fBackEnd, script, [&] {
            TGWTextPopupPart* popup = dialogPopup();
            if (!popup)
                return false;
            Draw();
            for (int32 i = 0; i < popup->CountItems(); ++i) {
                TQRString255 text;
                popup->GetItemText(i, text);
                items.emplace_back(text.Buffer());
            }
            const TQRPoint at = FaceCentre(*popup);
            fBackEnd->MoveMouse(at);
            fBackEnd->Button(QRShim::TQRMouseButton::kLeft, true);
            return true;
        });
        Holds(*fBackEnd, script, [&] {
            TGWTextPopupPart* popup = dialogPopup();
            TQRPoint centre;
            if (!popup || !RowCentre(popup->GetMenu(), 1, centre))
                return false;
            fBackEnd->MoveMouse(centre);
            return true;
        });
        script.Wait(3).Up();
        Holds(*fBackEnd, script, [&] {
            if (!dialogPopup() || dialogPopup()->GetChosenIndex() != 1 || !dialogPopup()->IsVisible())
                return false;
            Draw();
            return true;
        });
        script.Shot(c.chosen ? "file-type-choice" : "file-type-choice-cancelled").Key(c.answerKey);
        Holds(*fBackEnd, script, [&] { return done; });
        Play(script);
        EXPECT_EQ(items, (std::vector<std::string>{"Resource file", "Data file", "Text"}));
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(fLayer->GetModalPart(), nullptr);
    }
}

} // namespace
