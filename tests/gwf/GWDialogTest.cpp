// The modal dialog window run in the nested event loop on scripted keys and clicks: OK and
// cancel by Return, Escape and Control-'.', a dialog without an OK part, one that refuses to
// be accepted, other parts activated, a default dialog button telling its number, and its 'Dlog' block.
#include "GWDialog.h"
#include "GWMessages.h"
#include "GWTextButtonPart.h"
#include "GWTestSupport.h"
#include "GWTestWindow.h"
#include "QRScript.h"
#include "QRToken.h"

#include "support/QRTokenText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace GWTest;

// Activated by message 5 from outside or by a click; tells its chain.
class TButton final : public TGWLeafPart {
public:
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        // A message that the button sent itself goes to the base class, so its own notice can't
        // count as a second activation or start NotifyActivated again.
        if (type == kGWMsgActivated && sender != this) {
            ++activations;
            NotifyActivated();
            return true;
        }
        return TGWLeafPart::HandleMessage(type, sender, data);
    }
    // Counts the click here, since HandleMessage leaves out messages whose sender is the button
    // itself.
    int32 TakeClick(const TQRPoint&, uint32) override
    {
        ++activations;
        NotifyActivated();
        return kGWClickTaken;
    }
    int32 activations = 0;
};

class TRefusingDialog final : public TGWDialog {
public:
    // Holds back accepting only; cancelling still ends the loop.
    bool CanAccept() override { return false; }
};

class GWDialogTest : public TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        fApplication = std::make_unique<TApplication>();
    }
    // Takes down in the reverse order of SetUp: the dialog is detached and released while the
    // application and the window fixture still exist.
    void TearDown() override
    {
        if (fDialog)
            fDialog->Detach();
        fDialog = nullptr;
        fApplication.reset();
        TWindowTest::TearDown();
    }
    // Builds the dialog with three buttons and makes it the current target, so that scripted keys
    // reach it. All three are added whatever the IDs are; passing 0 only means that the dialog has
    // no part in that role.
    template <class TDialog = TGWDialog>
    void MakeDialog(int32 okID, int32 cancelID)
    {
        fDialog.Adopt(new TDialog);
        fDialog->SetForceOnScreen(false);
        // Scripted clicks count on this origin: a part's place in the script is 300 plus its place
        // in the dialog, both across and down.
        fDialog->GetPlatformWindow()->SetBounds({300, 300, 500, 400});
        fDialog->SetPartIDs(okID, cancelID);
        fOK = Add<TButton>(*fDialog.Get(), {10, 10, 60, 40}, 'okay');
        fCancel = Add<TButton>(*fDialog.Get(), {70, 10, 120, 40}, 'cncl');
        fOther = Add<TButton>(*fDialog.Get(), {130, 10, 180, 40}, 'othr');
        SetCurrentTarget(fDialog.Get());
    }
    // Runs the script through one modal loop and returns whether the dialog was accepted. It
    // expects the dialog to end the loop itself, so a script that runs dry has to call RunModal
    // directly.
    bool Run(const TQRScript& script)
    {
        fBackEnd->SetScript(script);
        const bool accepted = fDialog->RunModal();
        EXPECT_TRUE(fDialog->IsDone());
        EXPECT_FALSE(fDialog->GetPlatformWindow()->IsVisible()) << "hidden after the loop";
        return accepted;
    }

    std::unique_ptr<TApplication> fApplication;
    TQRCountedPtr<TGWDialog> fDialog;
    TQRCountedPtr<TButton> fOK;
    TQRCountedPtr<TButton> fCancel;
    TQRCountedPtr<TButton> fOther;
};

TEST_F(GWDialogTest, ReturnAcceptsAndEscapeCancels)
{
    MakeDialog('okay', 'cncl');
    EXPECT_TRUE(Run(TQRScript().Key("Return")));
    EXPECT_EQ(fOK->activations, 1);
    EXPECT_TRUE(fBackEnd->Finish());

    // IsDone is still true from the first run. Both flags are cleared so that the next result
    // comes from the Escape key alone.
    fDialog->SetDone(false);
    fDialog->SetAccepted(false);
    EXPECT_FALSE(Run(TQRScript().Key("Escape")));
    EXPECT_EQ(fCancel->activations, 1);

    fDialog->SetDone(false);
    EXPECT_FALSE(Run(TQRScript().Key("ctrl+.")));
    EXPECT_EQ(fCancel->activations, 2);
    EXPECT_EQ(fApplication->modalLoops, 3);
    EXPECT_TRUE(fBackEnd->Finish());
}

TEST_F(GWDialogTest, WithoutAnOKPartReturnDoesNothing)
{
    MakeDialog(0, 'cncl');
    // Return passes without effect, and the Escape after it is what ends the loop.
    EXPECT_FALSE(Run(TQRScript().Key("Return").Key("Escape")));
    EXPECT_EQ(fOK->activations, 0);
    EXPECT_EQ(fCancel->activations, 1);
    EXPECT_TRUE(fBackEnd->Finish());
}

TEST_F(GWDialogTest, ARefusedAcceptKeepsTheDialogOpen)
{
    MakeDialog<TRefusingDialog>('okay', 'cncl');
    EXPECT_FALSE(fDialog->CanClose()) << "the close box too";
    TQREvent close;
    close.number = kQREventClose;
    // The close event counts as handled although the close is refused, and it leaves the dialog
    // neither done nor closing.
    EXPECT_TRUE(fDialog->HandlePlatformEvent(close));
    EXPECT_FALSE(fDialog->IsDone());
    EXPECT_FALSE(fDialog->IsClosing());
    EXPECT_FALSE(Run(TQRScript().Key("Return").Key("Escape")));
    EXPECT_EQ(fOK->activations, 1) << "OK was told, the dialog stayed";
    EXPECT_TRUE(fBackEnd->Finish());
}

TEST_F(GWDialogTest, ActivatingAnotherPartDoesNotEndTheLoop)
{
    MakeDialog('okay', 'cncl');
    // The click lands at (155, 25) in the dialog, inside the 'othr' button at {130, 10, 180, 40}.
    // Its activation climbs the chain like the others, but its ID is neither the OK nor the cancel
    // ID, so Escape is still needed.
    EXPECT_FALSE(Run(TQRScript().Click(455, 325).Key("Escape")));
    EXPECT_EQ(fOther->activations, 1);
    EXPECT_EQ(fCancel->activations, 1);
    EXPECT_TRUE(fBackEnd->Finish());
}

TEST_F(GWDialogTest, AScriptThatRunsDryUnwindsTheLoop)
{
    // With both IDs 0 no key can end the loop; it stops only when the script has nothing left, and
    // the result is then false.
    MakeDialog(0, 0);
    fBackEnd->SetScript(TQRScript().Key("Return"));
    EXPECT_FALSE(fDialog->RunModal());
    EXPECT_FALSE(fBackEnd->GetFailures().empty()) << "the failure is recorded";
}

TEST_F(GWDialogTest, TheDlogBlockAlwaysCarriesBothIDs)
{
    MakeDialog(0, 'cncl');
    TQRMemoryStream stream;
    TokenSetDefaultState(stream);
    fDialog->WriteBody(stream);
    const std::string body = QRWrittenText(stream);
    EXPECT_NE(body.find("OkID 0"), std::string::npos) << body;
    // The ID is written as a decimal number: the bytes of 'cncl' are 99, 110, 99 and 108, and
    // 0x636E636C is 1668178796.
    EXPECT_NE(body.find("CnID 1668178796"), std::string::npos);
    EXPECT_EQ(std::string(fDialog->GetClassName()), "TGWDialog");
    TQRTextReader reader("{\r\n OkID 7\r\n CnID 9\r\n Frce 0\r\n CInN 0\r\n }\r\n");
    fDialog->ReadBlock(reader.stream);
    EXPECT_EQ(fDialog->GetOKID(), 7);
    EXPECT_EQ(fDialog->GetCancelID(), 9);
    EXPECT_FALSE(fDialog->ForcesOnScreen()) << "other tags reach the window";
}

// Records the dialog button numbers that reach it.
class TNumberedDialog final : public TGWDialog {
public:
    // For this message the data points to an int32 button number. It is noted before the base
    // class sees the message, and the message is still passed on.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        if (type == kGWMsgDialogButton)
            numbers.push_back(*static_cast<int32*>(data));
        return TGWDialog::HandleMessage(type, sender, data);
    }
    std::vector<int32> numbers;
};

TEST_F(GWDialogTest, ADefaultDialogButtonActivatesItsDialogAndTellsItsNumber)
{
    TQRCountedPtr<TNumberedDialog> dialog;
    dialog.Adopt(new TNumberedDialog);
    // The fixture's pointer shares the dialog, so Run works on it and TearDown detaches it.
    fDialog = dialog;
    dialog->SetForceOnScreen(false);
    dialog->GetPlatformWindow()->SetBounds({300, 300, 500, 400});
    dialog->SetPartIDs('okay', 'cncl');
    TQRCountedPtr<TGWDialogButtonPart> ok = Add<TGWDialogButtonPart>(*dialog.Get(), {10, 10, 90, 34}, 'okay');
    // The button number is separate from the part ID: 'okay' ties the part to the dialog's OK
    // role, 1 is what the dialog is told.
    ok->SetDialogButtonID(1);
    TQRCountedPtr<TGWDialogButtonPart> cancel = Add<TGWDialogButtonPart>(*dialog.Get(), {100, 10, 180, 34}, 'cncl');
    cancel->SetDialogButtonID(2);
    SetCurrentTarget(dialog.Get());

    // Return reaches the default button, whose activation accepts the dialog and then tells it
    // the button's number (51).
    EXPECT_TRUE(Run(TQRScript().Key("Return")));
    EXPECT_EQ(dialog->numbers, (std::vector<int32>{1}));
    dialog->SetDone(false);
    dialog->SetAccepted(false);
    EXPECT_FALSE(Run(TQRScript().Key("Escape")));
    // The list grows over both runs, so this also shows that Escape told the number 2 exactly
    // once.
    EXPECT_EQ(dialog->numbers, (std::vector<int32>{1, 2}));
    EXPECT_TRUE(fBackEnd->Finish());
}

} // namespace
