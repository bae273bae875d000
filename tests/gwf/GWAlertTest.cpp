// Dialogoids and alerts on the layer window, run in the nested loop on scripted keys and
// clicks: the buttons they build, the keys, nested runs, clicks outside, an exception out of
// the loop, the close box, the don't-show-again row, the four alert kinds with their severity
// images over the dimmed desktop, the save-changes question, the messages and bad trees.
#include "GWAlert.h"
#include "GWAlertService.h"
#include "GWApplication.h"
#include "GWDocument.h"
#include "GWEditTextPart.h"
#include "GWFrameworkServices.h"
#include "GWImagePart.h"
#include "GWLayerWindowFixture.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWStaticTextPart.h"
#include "GWTestSupport.h"
#include "GWTextButtonPart.h"
#include "GWTypedValue.h"
#include "GWWindoidAdornments.h"
#include "GWWindoidTrackers.h"
#include "QRException.h"
#include "QRFontSpec.h"
#include "QRPort.h"
#include "QRResourceChain.h"
#include "QRScript.h"

#include "common/QRResourceTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using namespace GWTest;

// Runs dialogoids and alerts against a scripted back end and checks their answers, their parts and
// the state they leave behind. A test queues keys and waiting steps in a script, and the run's
// nested loop takes them; a step polls until a modal windoid is up on the layer window, acts on it
// and lets the script go on. After the run the helper checks that the script is used up and the
// modal state released. A second fixture further down posts the alert as a command instead and
// answers it with mouse presses, so the button trackers take part. Both fixtures empty and refill
// the part registry around each test.
class GWAlertTest : public TLayerWindowTest {
protected:
    void SetUp() override
    {
        TLayerWindowTest::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        fApplication = std::make_unique<TApplication>();
    }
    void TearDown() override
    {
        // The application and the test's own resource file go while the base fixture still stands;
        // the registry is emptied last, after the base has let go of its windows.
        fApplication.reset();
        fHead.reset();
        TLayerWindowTest::TearDown();
        TGWPartRegistry::Reset();
    }

    // The modal windoid's part of the id, none without one.
    TGWLeafPart* ModalPart(TQRFourCC id)
    {
        TGWLeafPart* modal = fLayer->GetModalPart();
        // Null comes back both when no windoid is modal and when its tree lacks the id, so a
        // caller has to check before using the part.
        IGWPart* part = modal ? modal->FindPartByID(id) : nullptr;
        return part ? part->GetLeafPart() : nullptr;
    }
    TQRRect OnScreen(TGWLeafPart& part)
    {
        TQRRect rect;
        part.GetBounds(rect);
        // The conversion works in place on the local bounds, so rectangles of parts with different
        // parents can be compared and used to pick screen pixels.
        part.LocalToScreenRect(rect);
        return rect;
    }
    // A script step that waits for the modal windoid, runs the action on it and goes on.
    TQRScript& When(TQRScript& script, std::function<void()> action)
    {
        // The running number gives step0, step1 and so on across all scripts of a test, so a new
        // predicate does not share its name with an earlier one.
        const std::string name = "step" + std::to_string(fSteps++);
        // The action is copied into the predicate because the predicate runs later, inside the
        // modal loop, when the caller's temporary is gone. What the action itself holds by
        // reference must live until the run has ended.
        fBackEnd->SetPredicate(name, [this, action]() {
            if (!fLayer->GetModalPart())
                return false;
            Draw();
            action();
            // The step counts as done even when an ASSERT in the action failed, since that leaves
            // the action alone. The script then goes on to its next key instead of waiting.
            return true;
        });
        return script.Until(name.c_str());
    }
    // The modal windoid's button of the id activated, as its click ends: it tells its chain.
    // (The test application runs no trackers, which a click on a button starts.)
    TQRScript& Press(TQRScript& script, TQRFourCC id)
    {
        return When(script, [this, id]() {
            TGWLeafPart* button = ModalPart(id);
            ASSERT_NE(button, nullptr) << id;
            EXPECT_TRUE(button->IsShownFlag()) << id;
            button->NotifyActivated();
        });
    }
    // Runs the call with the script as its input; the script must be used up.
    template <class TCall>
    auto Run(const TQRScript& script, TCall call)
    {
        // The script must be set before the call, because the call does not return until its
        // nested loop has ended. The call has to return a value, which is kept while the checks
        // below run.
        fBackEnd->SetScript(script);
        auto answer = call();
        EXPECT_TRUE(fBackEnd->Finish());
        EXPECT_EQ(fLayer->GetModalPart(), nullptr) << "the modal state is gone";
        return answer;
    }

    // The caller gets an open dialogoid and has to end it itself with Close or CloseDialog; a run
    // alone does not close it.
    static TQRCountedPtr<TGWDialogoidPart> Dialogoid(const TQRRect& bounds = {200, 200, 440, 300})
    {
        TQRWindowInfo info;
        info.bounds = bounds;
        TQRCountedPtr<TGWDialogoidPart> dialogoid;
        TGWDialogoidPart::CreateFromRecord(info, dialogoid);
        dialogoid->SetForceOnScreen(false);
        return dialogoid;
    }

    // A file heading the resource chain with one 'STR#' list of the entries; it is closed and
    // removed with the test.
    void HeadList(int16 id, const std::vector<std::string>& entries)
    {
        std::string list;
        // The list is a 16-bit count followed by the entries, each a length byte and its
        // characters. {"Accept"} becomes the count 1, the byte 6 and six letters. One length byte
        // limits an entry to 255 characters.
        QRResourceTest::Append16(list, uint32(entries.size()));
        for (const std::string& e : entries)
            list += char(e.size()) + e;
        // The process id in the name keeps test programs running at the same time from writing
        // over each other's file.
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("alert-head-" + std::to_string(::getpid()) + ".rsr");
        QRResourceTest::WriteBytes(path.string(), QRResourceTest::BuildRaw({{'STR#', id, 0, std::nullopt, list}}));
        fHead = QRResourceTest::Open(path.string(), false);
        // The name goes as soon as the file is open, so a test that fails later leaves nothing
        // behind. The entries are reached through fHead, which therefore stays set until
        // tear-down.
        std::filesystem::remove(path);
    }

    std::unique_ptr<TApplication> fApplication;
    std::unique_ptr<TQRResourceFile> fHead;
    int32 fSteps = 0;
};

TEST_F(GWAlertTest, TheStandardButtonsStandOKRightmostAndCancelBesideIt)
{
    TQRCountedPtr<TGWDialogoidPart> dialogoid = Dialogoid();
    EXPECT_TRUE(dialogoid->UsesDefault());
    dialogoid->EnsureButtons();
    ASSERT_TRUE(dialogoid->AreButtonsBuilt());
    EXPECT_EQ(dialogoid->GetOKID(), int32(kGWOKButtonID));
    EXPECT_EQ(dialogoid->GetCancelID(), int32(kGWCancelButtonID));
    TGWNodePart* container = dialogoid->GetButtonBar()->GetContainer();
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->GetChildCount(), 2u);
    TGWLeafPart* ok = dialogoid->GetButtonBar()->FindPartByID(kGWOKButtonID)->GetLeafPart();
    TGWLeafPart* cancel = dialogoid->GetButtonBar()->FindPartByID(kGWCancelButtonID)->GetLeafPart();
    // In whole numbers this means left >= right: the two buttons may touch but not overlap.
    EXPECT_GT(OnScreen(*ok).left, OnScreen(*cancel).right - 1) << "OK rightmost";
    EXPECT_STREQ(dynamic_cast<TGWTextButtonPart*>(ok)->GetTitle().Buffer(), "OK");
    EXPECT_STREQ(dynamic_cast<TGWTextButtonPart*>(cancel)->GetTitle().Buffer(), "Cancel");
    dialogoid->EnsureButtons();
    EXPECT_EQ(container->GetChildCount(), 2u) << "built once";
    dialogoid->Close();

    // Listed buttons: the OK and cancel ids are the first two non-zero ids; a short id list
    // gives 0.
    TQRCountedPtr<TGWDialogoidPart> listed = Dialogoid();
    listed->SetUseDefault(false);
    // Ids pair with titles by position: First has 0, Second 'idA', Third 'idB', and Fourth lies
    // past the end of the id list. Second therefore plays the OK button and Third the cancel
    // button, while all four are still built. Unlike the standard buttons, these need no
    // EnsureButtons call.
    listed->SetButtons({TQRString255("First"), TQRString255("Second"), TQRString255("Third"), TQRString255("Fourth")},
                       {0, 'idA', 'idB'});
    EXPECT_TRUE(listed->AreButtonsBuilt());
    EXPECT_EQ(listed->GetOKID(), int32('idA'));
    EXPECT_EQ(listed->GetCancelID(), int32('idB'));
    EXPECT_EQ(listed->GetButtonBar()->GetContainer()->GetChildCount(), 4u);
    listed->Close();

    // Without 'STR#' 10004 there are no standard buttons, and the next run tries again.
    fData.reset();
    QRResetResourceChain();
    TQRCountedPtr<TGWDialogoidPart> bare = Dialogoid();
    bare->EnsureButtons();
    EXPECT_FALSE(bare->AreButtonsBuilt());
    EXPECT_EQ(bare->GetOKID(), 0);
    // The file comes back for the same dialogoid, so this shows that the failed attempt left it
    // unbuilt rather than marked as done with no buttons.
    fData = QROpenDataFile();
    bare->EnsureButtons();
    EXPECT_TRUE(bare->AreButtonsBuilt());
    bare->Close();
}

TEST_F(GWAlertTest, KeysEndTheRunThroughTheOKAndCancelButtons)
{
    struct TCase {
        const char* key;
        bool accepted;
        TQRFourCC result;
    };
    for (const TCase& c : {TCase{"Return", true, kGWOKButtonID}, TCase{"enter", true, kGWOKButtonID},
                           TCase{"Escape", false, kGWCancelButtonID}, TCase{"ctrl+.", false, kGWCancelButtonID}}) {
        SCOPED_TRACE(c.key);
        // Each key gets a new dialogoid, so neither the result id nor the hidden state of the run
        // before can pass for this one's.
        TQRCountedPtr<TGWDialogoidPart> dialogoid = Dialogoid();
        int32 result = 0;
        const bool accepted =
            Run(TQRScript().Key(c.key), [&]() { return dialogoid->RunModal(result); });
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(result, int32(c.result));
        // The end of a run hides the dialogoid but does not close it, which is why CloseDialog
        // follows.
        EXPECT_FALSE(dialogoid->IsShownFlag());
        dialogoid->CloseDialog();
    }
}

class TRefusing final : public TGWDialogoidPart {
public:
    // The old value is compared and then lowered. Starting from 1, the first call tests 1 <= 0 and
    // refuses, the second tests 0 <= 0 and accepts.
    bool CanAccept() override { return refuse-- <= 0; }
    int32 refuse = 1;
};

TEST_F(GWAlertTest, ARefusedAcceptKeepsItRunningAndWithoutIdsTheKeysDoNothing)
{
    TQRWindowInfo info;
    info.bounds = {200, 200, 440, 300};
    TQRCountedPtr<TRefusing> refusing;
    refusing.Adopt(new TRefusing);
    refusing->SetForceOnScreen(false);
    int32 result = 0;
    // The first Return is refused, the second accepted.
    EXPECT_TRUE(Run(TQRScript().Key("Return").Key("Return"), [&]() { return refusing->RunModal(result); }));
    refusing->CloseDialog();

    // Listed buttons without ids: Return and Escape send nothing; a button ends the run.
    TQRCountedPtr<TGWDialogoidPart> dialogoid = Dialogoid();
    dialogoid->SetUseDefault(false);
    dialogoid->SetButtons({TQRString255("Only")}, {});
    EXPECT_EQ(dialogoid->GetOKID(), 0);
    TQRScript script;
    script.Key("Return").Key("Escape");
    // Dismiss ends the run from inside the loop with an id that belongs to no button. The run
    // reports not accepted, yet the id still comes back as the result.
    When(script, [&]() { dialogoid->Dismiss('done'); });
    EXPECT_FALSE(Run(script, [&]() { return dialogoid->RunModal(result); }));
    EXPECT_EQ(result, int32('done'));
    dialogoid->CloseDialog();
}

// Its first accept runs another dialogoid from within its own run and refuses.
class TNesting final : public TGWDialogoidPart {
public:
    bool CanAccept() override
    {
        if (!inner)
            return true;
        // Moving the pointer out empties the member, so the next accept finds no inner dialogoid
        // and goes through. Without that the outer run could not be ended by Return.
        TQRCountedPtr<TGWDialogoidPart> run = std::move(inner);
        int32 result = 0;
        innerAccepted = run->RunModal(result);
        // Read after the inner run has ended but before it is closed, so it shows that RunModal
        // itself hands the modal state back and does not leave that to CloseDialog.
        modalAfterInner = GWGetLayerWindow()->GetModalPart();
        run->CloseDialog();
        return false;
    }
    TQRCountedPtr<TGWDialogoidPart> inner;
    // Starts as true so that the test's check for false can pass only once the inner run has
    // written its answer.
    bool innerAccepted = true;
    TGWLeafPart* modalAfterInner = nullptr;
};

TEST_F(GWAlertTest, ANestedRunGivesTheOuterDialogoidBackItsModalStateAndTheTargetComesBack)
{
    TQRCountedPtr<TNesting> outer;
    outer.Adopt(new TNesting);
    outer->SetForceOnScreen(false);
    outer->inner = Dialogoid({150, 150, 350, 250});
    TQRCountedPtr<TGWWindoidPart> document;
    TQRWindowInfo info;
    info.bounds = {20, 20, 120, 80};
    TGWWindoidPart::CreateFromRecord(info, kGWLayerNone, document);
    document->SetForceOnScreen(false);
    document->SetLayer(kGWLayerFloating);
    // The target is set before the outer run, so that the check after two nested runs has
    // something to compare with.
    SetCurrentTarget(document.Get());

    // Return opens the inner run, which Escape ends; a click outside the outer one changes
    // nothing; Return then ends it.
    int32 result = 0;
    // The inner loop reads on in the same script. Escape therefore reaches the inner dialogoid
    // while the outer one is still inside CanAccept, handling the first Return.
    EXPECT_TRUE(Run(TQRScript().Key("Return").Key("Escape").Click(790, 590).Key("Return"),
                    [&]() { return outer->RunModal(result); }));
    EXPECT_FALSE(outer->innerAccepted);
    EXPECT_EQ(outer->modalAfterInner, outer.Get()) << "the outer one is modal again";
    EXPECT_EQ(GetCurrentTarget(), document.Get()) << "the target comes back";
    outer->CloseDialog();
    document->Close();
}

TEST_F(GWAlertTest, AnExceptionOutOfTheLoopGivesTheModalStateBack)
{
    TQRCountedPtr<TGWDialogoidPart> dialogoid = Dialogoid();
    // The predicate is polled by the modal loop, so the exception starts inside the loop and has
    // to pass through RunModal on its way out.
    fBackEnd->SetPredicate("throw", []() -> bool { throw TQRException(kQRErrFailed); });
    fBackEnd->SetScript(TQRScript().Until("throw"));
    int32 result = 0;
    // The Run helper is left out here, because the exception would skip its checks; the modal
    // state is looked at by hand instead.
    EXPECT_THROW(dialogoid->RunModal(result), TQRException);
    EXPECT_EQ(fLayer->GetModalPart(), nullptr);
    EXPECT_FALSE(dialogoid->IsShownFlag());
    dialogoid->CloseDialog();
}

TEST_F(GWAlertTest, TheCloseBoxEndsTheRunNotAcceptedWithTheResultIdItHeld)
{
    TQRCountedPtr<TGWDialogoidPart> dialogoid = Dialogoid();
    dialogoid->SetResultID('keep');
    TQRScript script;
    // What the close box's command does: asks, then closes.
    When(script, [&]() {
        if (dialogoid->CanClose())
            dialogoid->Close();
    });
    int32 result = 0;
    EXPECT_FALSE(Run(script, [&]() { return dialogoid->RunModal(result); }));
    // No button took part, so the id set before the run comes back and not the cancel button's.
    EXPECT_EQ(result, int32('keep'));
    EXPECT_TRUE(dialogoid->IsClosed());
    // Closed already: CloseDialog leaves it alone.
    EXPECT_TRUE(dialogoid->IsClosing());
    dialogoid->CloseDialog();
}

TEST_F(GWAlertTest, ShouldSkipAsksOnceAndKeepsTheBoxOfTheRow)
{
    TQRCountedPtr<TGWDialogoidPart> dialogoid = Dialogoid();
    bool skip = true;
    int32 result = 0;
    // With the flag already set the answer is that of an accepted run, true with the OK id, so a
    // caller need not tell the two cases apart.
    EXPECT_TRUE(dialogoid->ShouldSkip(result, skip));
    EXPECT_EQ(result, int32(kGWOKButtonID));
    EXPECT_EQ(fApplication->modalLoops, 0) << "nothing shown";

    skip = false;
    TQRScript script;
    When(script, [&]() {
        IGWPart* box = dialogoid->FindPartByID(kGWSkipBoxID);
        ASSERT_NE(box, nullptr) << "the row is added";
        const uint8 on = 1;
        // A boolean value is handed over as the address of one byte, hence the uint8 and not a
        // bool.
        box->SetValue(&on, kGWTypeBoolean, true, false);
    });
    script.Key("Return");
    EXPECT_TRUE(Run(script, [&]() { return dialogoid->ShouldSkip(result, skip); }));
    // Return accepted the run, and the state of the box has been carried over to the caller's
    // flag, which was false before.
    EXPECT_TRUE(skip);
    dialogoid->CloseDialog();
}

TEST_F(GWAlertTest, EachKindAnswersItsButtonsAndKind2ItsThirdOne)
{
    // 7 lies beyond the four kinds the other tests show; it must still bring up an alert that
    // Return answers with 0 and Escape with 1.
    for (int32 kind : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(kind);
        for (const auto& [key, answer] : {std::pair{"Return", 0}, std::pair{"Escape", 1}}) {
            const int32 result = Run(TQRScript().Key(key), [&]() {
                return GWShowAlertButtons(kind, 0, {}, TQRHeapString("Continue?"), {});
            });
            EXPECT_EQ(result, answer) << key;
        }
    }
    TQRScript script;
    Press(script, kGWAlertNoButtonID);
    // Without titles of its own the call shows kind 2's standard buttons, and the third of them
    // answers 2, after 0 for OK and 1 for cancel.
    EXPECT_EQ(Run(script, [&]() { return GWShowAlertButtons(2, 0, {}, TQRHeapString("Save?"), {}); }), 2);

    // Four titles: the fourth answers 3, the second 1.
    const TQRHeapString a("One"), b("Two"), c("Three"), d("Four");
    const TQRString* const titles[] = {&a, &b, &c, &d};
    for (const auto& [index, id] : {std::pair{3, GWAlertButtonID(3)}, std::pair{1, GWAlertButtonID(1)}}) {
        TQRScript press;
        Press(press, id);
        // The answer is the index of the title in the caller's list, so the button made for
        // titles[3] gives 3.
        EXPECT_EQ(Run(press, [&]() { return GWShowAlertButtons(2, 1, titles, TQRHeapString("Pick"), {}); }), index);
    }
    // The last character counts from the third button, as the first two places belong to OK and
    // cancel: index 2 gives '0' and index 3 gives '1'.
    EXPECT_EQ(GWAlertButtonID(2), TQRFourCC('ExB0'));
    EXPECT_EQ(GWAlertButtonID(3), TQRFourCC('ExB1'));
}

TEST_F(GWAlertTest, TheFourKindsShowTheirSeverityAndButtonsOverTheDimmedDesktop)
{
    const TQRPoint outside = {30, 30};
    Redraw();
    // Taken before any alert is up, as the measure for the dimming check. The point has to stay
    // clear of the alert's frame, or the check would compare the alert with the desktop.
    const uint32 undimmed = ScreenPixel(outside);
    struct TCase {
        int32 kind;
        int32 severity;
        const char* shot;
        uint32 mark;
        // A point of the mark's colour clear of its glyph, in the image.
        TQRPoint probe;
    };
    // Kind and severity are separate arguments. Kinds 0 and 2 both pass severity 0 and so expect
    // the same colour at the same probe, while kinds 1 and 3 pass 2 and 1.
    for (const TCase& c : {TCase{0, 0, "alert-kind-0", 0x2D6CC0, {6, 16}}, TCase{1, 2, "alert-kind-1", 0xC8322D, {6, 16}},
                           TCase{2, 0, "alert-kind-2", 0x2D6CC0, {6, 16}},
                           TCase{3, 1, "alert-kind-3", 0xF2B632, {9, 26}}}) {
        SCOPED_TRACE(c.shot);
        TQRScript script;
        When(script, [&]() {
            Redraw();
            WriteShot(c.shot);
            TGWLeafPart* severity = ModalPart(kGWAlertSeverityID);
            ASSERT_NE(severity, nullptr);
            const TQRRect image = OnScreen(*severity);
            // The probe counts from the image's top left corner: {6, 16} reads the pixel 6 to the
            // right of and 16 below it. A tolerance of 10 lets small colour differences pass.
            EXPECT_TRUE(NearColor(ScreenPixel({image.left + c.probe.x, image.top + c.probe.y}), c.mark, 10));
            TGWLeafPart* ok = ModalPart(kGWOKButtonID);
            ASSERT_NE(ok, nullptr);
            TQRRect frame;
            dynamic_cast<TGWWindoidPart*>(fLayer->GetModalPart())->GetFrameRect(frame);
            const TQRRect button = OnScreen(*ok);
            EXPECT_GT(button.top, frame.top + 40) << "below the message";
            EXPECT_GT(button.left, (frame.left + frame.right) / 2) << "at the right";
            // A pixel just inside the button's top edge is set against one of the bare frame; were
            // they equal, the button would not have been painted.
            EXPECT_NE(ScreenPixel({(button.left + button.right) / 2, button.top + 3}),
                      ScreenPixel({frame.left + 4, frame.top + 60}));
            EXPECT_LT(Luminance(ScreenPixel(outside)), Luminance(undimmed)) << "the desktop is dimmed";
        });
        // The Return stands outside the step, so the alert is answered even when an ASSERT above
        // cut the step short.
        script.Key("Return");
        const TQRHeapString text("The resource file could not be saved because the disk is full.");
        EXPECT_EQ(Run(script, [&]() { return GWShowAlertButtons(c.kind, c.severity, {}, text, {}); }), 0);
    }
}

TEST_F(GWAlertTest, TheSaveQuestionAnswersEachOfItsThreeButtons)
{
    TQRCountedPtr<TGWDocument> document;
    document.Adopt(new TGWDocument);
    document->SetName(TQRHeapString("Interface.rsr"));
    document->SetChangeCount(1);
    struct TCase {
        TQRFourCC button;
        int32 answer;
    };
    // Save and cancel sit on the OK and cancel ids. Discard is the third title the document
    // passes, so its id is that of index 2 and not the standard third button's.
    for (const TCase& c : {TCase{kGWOKButtonID, kGWSaveAnswerSave}, TCase{kGWCancelButtonID, kGWSaveAnswerCancel},
                           TCase{GWAlertButtonID(2), kGWSaveAnswerDiscard}}) {
        TQRScript script;
        When(script, [&]() {
            TGWLeafPart* no = ModalPart(kGWAlertNoButtonID);
            // Either form will do: the standard third button may be absent from the tree or merely
            // hidden.
            EXPECT_TRUE(!no || !no->IsShownFlag()) << "the caller's buttons take the place of 'NoBt'";
            TGWStaticTextPart* message = dynamic_cast<TGWStaticTextPart*>(ModalPart(kGWAlertMessageID));
            ASSERT_NE(message, nullptr);
            EXPECT_NE(std::string(message->GetText().Buffer()).find("Interface.rsr"), std::string::npos);
        });
        Press(script, c.button);
        EXPECT_EQ(Run(script, [&]() { return document->AskSaveChanges(); }), c.answer);
    }
    // The same document is asked three times, so no answer may close it or clear its name. It is
    // let go here.
    document->Detach();
}

TEST_F(GWAlertTest, TheMessageIsFittedToItsTextAndNeverShorterThan40)
{
    TQRCountedPtr<TGWAlert> alert;
    GWLoadAlert(alert, 1);
    TGWStaticTextPart* message = dynamic_cast<TGWStaticTextPart*>(alert->FindPartByID(kGWAlertMessageID)->GetLeafPart());
    ASSERT_NE(message, nullptr);
    const TQRFontSpec& font = message->GetPartInfo().textStyle;
    for (const char* text : {"Short.", "A much longer message that wraps over several lines of the message part, "
                                       "so that the alert has to grow to hold all of it: the user reads every word "
                                       "of it before answering, and nothing is cut off at the bottom."}) {
        SCOPED_TRACE(text);
        TQRRect before;
        // Both texts go into the same alert, so the second pass starts from the size the first one
        // left. That is why the growth is measured from a fresh reading and not from a fixed
        // height.
        alert->GetFrameRect(before);
        TQRPoint size;
        message->GetSize(size);
        const TQRHeapString t(text);
        // The text is measured at the message part's present width. If the part is 40 high and the
        // text measures 90, expected is 90 and the frame's bottom must move down by 50. A text
        // that measures less than the minimum gets the minimum.
        const int32 expected = std::max(kGWAlertMinimumMessageHeight, QRMeasureTextHeight(t, font, size.x, 0));
        alert->SetMessage(t);
        TQRRect after;
        alert->GetFrameRect(after);
        EXPECT_EQ(after.bottom - before.bottom, expected - size.y);
        // The check above still needed the old height in size, so it may be read again only now.
        message->GetSize(size);
        EXPECT_EQ(size.y, expected);
    }
    alert->CloseDialog();

    // The error alert without its entry joins the texts with blanks; the list alert puts the
    // text for the first marker only.
    TQRScript script;
    std::string shown;
    // The text is copied out while the alert is up, so the comparison after the run does not
    // depend on the message part.
    When(script, [&]() { shown = dynamic_cast<TGWStaticTextPart*>(ModalPart(kGWAlertMessageID))->GetText().Buffer(); });
    script.Key("Return");
    Run(script, [&]() {
        // The list has no entry 999, so there is no pattern with markers to fill in and the three
        // texts have to stand on their own.
        return GWErrorAlert(kGWAlertStrings, 999, TQRHeapString("a"), TQRHeapString("b"), TQRHeapString("c"));
    });
    EXPECT_EQ(shown, "a b c");
    TQRScript listed;
    When(listed, [&]() { shown = dynamic_cast<TGWStaticTextPart*>(ModalPart(kGWAlertMessageID))->GetText().Buffer(); });
    listed.Key("Return");
    Run(listed, [&]() { return GWListAlert(kGWAlertStrings, kGWAlertReactivate, TQRHeapString("Report")); });
    EXPECT_EQ(shown, "\"Report\" is already open.");
}

TEST_F(GWAlertTest, AListEntryWithTheMarkerTwiceGetsTheTextForTheFirstOnly)
{
    // The new list hides the data file's list of the same id because it heads the chain. The four
    // fillers put the text under test in fifth place, the one kGWAlertReactivate picks.
    HeadList(kGWAlertStrings, {"one", "two", "three", "four", "^0 is open; close ^0 first."});
    TQRScript script;
    std::string shown;
    When(script, [&]() { shown = dynamic_cast<TGWStaticTextPart*>(ModalPart(kGWAlertMessageID))->GetText().Buffer(); });
    script.Key("Return");
    Run(script, [&]() { return GWListAlert(kGWAlertStrings, kGWAlertReactivate, TQRHeapString("Report")); });
    EXPECT_EQ(shown, "Report is open; close ^0 first.");
}

TEST_F(GWAlertTest, AStandardButtonListWithoutItsSecondEntryGivesOKAlone)
{
    HeadList(kGWDefaultButtonStrings, {"Accept"});
    TQRCountedPtr<TGWDialogoidPart> dialogoid = Dialogoid();
    dialogoid->EnsureButtons();
    ASSERT_TRUE(dialogoid->AreButtonsBuilt());
    EXPECT_EQ(dialogoid->GetOKID(), int32(kGWOKButtonID));
    EXPECT_EQ(dialogoid->GetCancelID(), 0);
    ASSERT_EQ(dialogoid->GetButtonBar()->GetContainer()->GetChildCount(), 1u);
    auto* ok = dynamic_cast<TGWTextButtonPart*>(dialogoid->GetButtonBar()->FindPartByID(kGWOKButtonID)->GetLeafPart());
    ASSERT_NE(ok, nullptr);
    EXPECT_STREQ(ok->GetTitle().Buffer(), "Accept");
    EXPECT_EQ(dialogoid->GetButtonBar()->FindPartByID(kGWCancelButtonID), nullptr);
    // Escape has no button to go to; Return ends the run.
    int32 result = 0;
    // Had Escape ended the run, the answer would be false and the Return would be left unread in
    // the script, which Run reports as well.
    EXPECT_TRUE(Run(TQRScript().Key("Escape").Key("Return"), [&]() { return dialogoid->RunModal(result); }));
    EXPECT_EQ(result, int32(kGWOKButtonID));
    dialogoid->CloseDialog();
}

TEST_F(GWAlertTest, ABadAlertTreeGivesTheInternalError)
{
    // A tree whose root is no alert: the reset question's is a plain dialogoid.
    TQRCountedPtr<TGWLeafPart> tree;
    TGWPartRegistry::LoadPart(kGWTypeDialog, 10052, &tree, false);
    ASSERT_TRUE(tree);
    // The registry loads the tree without complaint; the cast shows that its root cannot serve as
    // an alert. It is still a window, so it is closed through the base class.
    EXPECT_EQ(dynamic_cast<TGWAlert*>(tree.Get()), nullptr);
    dynamic_cast<TGWBaseWindow*>(tree.Get())->Close();
    // An alert without its message or severity parts.
    TQRCountedPtr<TGWAlert> alert;
    // Created directly and not loaded from a resource, so the alert has none of the parts that its
    // message and severity setters look up.
    TGWAlert::Create(alert);
    for (const auto& use : std::vector<std::function<void()>>{[&]() { alert->SetMessage(TQRHeapString("x")); },
                                                              [&]() { alert->SetSeverity(1); }}) {
        // Set anew for each call, so that both have to throw: a call that returns normally leaves
        // 0 and fails the comparison.
        int32 code = 0;
        try {
            use();
        } catch (const TQRException& e) {
            code = e.GetCode();
        }
        EXPECT_EQ(code, kQRErrInternal);
    }
    alert->Close();
}

TEST_F(GWAlertTest, TheResetQuestionAndTheAboutBoxRunForReal)
{
    for (const auto& [id, key, answer] : {std::tuple{int16(10052), "Return", kGWDialogConfirmed},
                                          std::tuple{int16(10052), "Escape", kGWDialogCancelled},
                                          std::tuple{int16(10501), "Return", kGWDialogConfirmed}}) {
        SCOPED_TRACE(id);
        TQRCountedPtr<TGWLeafPart> dialog;
        TGWPartRegistry::LoadPart(kGWTypeDialog, id, &dialog, false);
        ASSERT_TRUE(dialog);
        if (id == 10501) {
            EXPECT_NE(dialog->FindPartByID(kGWPartVersion), nullptr) << "the version's place";
        }
        // The dialog goes through the framework's service interface, so its own answer values are
        // expected here and not the accepted flag and result id of RunModal.
        EXPECT_EQ(Run(TQRScript().Key(key), [&]() { return GWFrameworkServices().RunModalDialog(*dialog.Get()); }),
                  answer);
        dialog->Detach();
    }
    // A part that is no dialog answers "missing".
    TQRCountedPtr<TGWLeafPart> plain;
    TGWLeafPart::Create(plain);
    // Called outside Run and with no input queued: the answer has to come back at once, without a
    // loop being started.
    EXPECT_EQ(GWFrameworkServices().RunModalDialog(*plain.Get()), kGWDialogMissing);
}

TEST_F(GWAlertTest, TheSkippableAlertShowsNothingWithTheFlagSet)
{
    bool skip = true;
    // A skipped alert answers 0, the same as one ended with Return, so callers need no branch of
    // their own for it.
    EXPECT_EQ(GWShowAlertSkippable(0, TQRHeapString("Hint"), skip), 0);
    EXPECT_EQ(fApplication->modalLoops, 0);
    skip = false;
    TQRScript script;
    When(script, [&]() {
        const uint8 on = 1;
        ModalPart(kGWSkipBoxID)->SetValue(&on, kGWTypeBoolean, true, false);
    });
    script.Key("Return");
    // This form takes a string list and an entry where the call above took the text itself; the
    // box's state still ends up in the caller's flag.
    EXPECT_EQ(Run(script, [&]() { return GWShowAlertSkippable(0, kGWDockingStrings, kGWDockingHint, skip); }), 0);
    EXPECT_TRUE(skip) << "the trackers' hint goes through the framework's alert";
}

} // namespace

namespace {

using namespace GWTest;

// Alerts run from a command in the application's event loop, answered by real presses and
// releases on their buttons: the button's tracker runs in the loop, as the program's does.
class GWAlertClickTest : public TLayerWindowTest {
protected:
    // No application is made here, unlike in the first fixture: Play posts to the one
    // GetApplication gives.
    void SetUp() override
    {
        TLayerWindowTest::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
    }
    void TearDown() override
    {
        TLayerWindowTest::TearDown();
        TGWPartRegistry::Reset();
    }

    // The screen centre of the modal windoid's part of the id, once it is shown.
    bool ModalCentre(TQRFourCC id, TQRPoint& centre)
    {
        TGWLeafPart* modal = fLayer->GetModalPart();
        IGWPart* found = modal ? modal->FindPartByID(id) : nullptr;
        TGWLeafPart* part = found ? found->GetLeafPart() : nullptr;
        // A hidden part counts as missing, so Click keeps waiting until the button can be hit.
        if (!part || !part->IsShownFlag())
            return false;
        TQRRect rect;
        part->GetBounds(rect);
        part->LocalToScreenRect(rect);
        centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        return true;
    }
    // Waits for the modal windoid's button, moves the mouse onto it and presses; releases a
    // few ticks later.
    TQRScript& Click(TQRScript& script, TQRFourCC id)
    {
        Holds(*fBackEnd, script, [this, id] {
            // The predicate returns false without touching the mouse until the button is there, so
            // it can be polled any number of times and presses once. The id is captured by value
            // because the script runs after Click has returned.
            TQRPoint centre;
            if (!ModalCentre(id, centre))
                return false;
            Draw();
            fBackEnd->MoveMouse(centre);
            fBackEnd->Button(QRShim::TQRMouseButton::kLeft, true);
            return true;
        });
        // The ticks between press and release give the loop time to start the button's tracker and
        // let it see the button held down.
        script.Wait(4);
        return Holds(*fBackEnd, script, [this] {
            fBackEnd->Button(QRShim::TQRMouseButton::kLeft, false);
            return true;
        });
    }
    // Plays the script in the application's loop with the alert shown by the first command it
    // performs; the answer of the alert, -1 when it never ended.
    int32 Play(std::function<int32()> show, std::function<void(TQRScript&)> answer)
    {
        // -1 marks an alert that has not ended yet, and the last step waits for it to change. An
        // alert that could answer -1 would not work with this helper.
        int32 result = -1;
        TQRScript script;
        Holds(*fBackEnd, script, [&] {
            // The step only posts the command and is done. The alert then opens from the
            // application's loop and not from inside the predicate, which leaves the script free
            // to play the steps that answer it.
            GetApplication()->PostCommand(std::make_unique<TCallCommand>([&] { result = show(); }));
            return true;
        });
        answer(script);
        Holds(*fBackEnd, script, [&] { return result != -1; });
        // The steps above were merely collected; they run here. They hold show and result by
        // reference, which works because RunScript returns before Play does.
        RunScript(script);
        EXPECT_EQ(fLayer->GetModalPart(), nullptr) << "the modal state is gone";
        return result;
    }
};

TEST_F(GWAlertClickTest, PressAndReleaseOnEachButtonAnswersIt)
{
    const TQRHeapString a("One"), b("Two"), c("Three"), d("Four");
    const TQRString* const titles[] = {&a, &b, &c, &d};
    struct TCase {
        const char* name;
        bool listed;
        TQRFourCC button;
        int32 answer;
    };
    for (const TCase& t : {TCase{"OK", false, kGWOKButtonID, 0}, TCase{"Cancel", false, kGWCancelButtonID, 1},
                           TCase{"NoBt", false, kGWAlertNoButtonID, 2}, TCase{"fourth", true, GWAlertButtonID(3), 3},
                           TCase{"second", true, GWAlertButtonID(1), 1}}) {
        SCOPED_TRACE(t.name);
        // An empty span asks for the kind's standard buttons. With titles given, the same kind 2
        // shows four buttons of the caller's, which is how an answer of 3 becomes possible.
        std::span<const TQRString* const> given;
        if (t.listed)
            given = titles;
        EXPECT_EQ(Play([&] { return GWShowAlertButtons(2, 0, given, TQRHeapString("Save?"), {}); },
                       [&](TQRScript& script) { Click(script, t.button); }),
                  t.answer);
    }
}

TEST_F(GWAlertClickTest, AClickOutsideTheAlertIsSwallowedAndReturnAndEscapeAnswerThroughTheLoop)
{
    for (const auto& [key, answer] : {std::pair{"Return", 0}, std::pair{"Escape", 1}}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Play([&] { return GWShowAlertButtons(0, 0, {}, TQRHeapString("Continue?"), {}); },
                       [&](TQRScript& script) {
                           // Without this wait the click could arrive before the alert is up and
                           // would then test nothing about clicks outside it.
                           Holds(*fBackEnd, script, [this] { return fLayer->GetModalPart() != nullptr; });
                           script.Click(790, 590).Wait(4).Key(key);
                       }),
                  answer);
    }
}

// An entry out of range brings the real validation alert up in the loop; a click on either
// button answers it, and the field holds the clamped value, all of it selected, and takes the
// next entry.
TEST_F(GWAlertClickTest, TheFieldsValidationAlertComesUpAndItsButtonsAreClicked)
{
    TQRWindowInfo info;
    info.bounds = {40, 40, 340, 140};
    TQRCountedPtr<TGWWindoidPart> windoid;
    TGWWindoidPart::CreateFromRecord(info, kGWLayerNone, windoid);
    windoid->SetForceOnScreen(false);
    windoid->SetLayer(kGWLayerFloating);
    windoid->Show(true, true);
    TQRCountedPtr<TGWEditTextPart> field;
    field.Adopt(new TGWEditTextPart);
    windoid->AddChild(field.Get());
    field->SetBounds({20, 20, 260, 40}, true, false);
    TGWTextInfo textInfo;
    field->GetTextInfo(textInfo);
    // The field takes whole numbers from 1 to 50, so the typed 75 is clamped to 50 and the typed 0
    // to 1.
    textInfo.kind = kGWTextKindInteger;
    textInfo.rangeCheck = true;
    textInfo.minimum = 1;
    textInfo.maximum = 50;
    field->SetTextInfo(textInfo);
    // Typed keys go to the current target, and selecting all first makes the typed digits replace
    // what the field holds.
    SetCurrentTarget(field.Get());
    field->SelectAll(false);
    Draw();

    const auto text = [&field] { return std::string(field->GetText().Buffer()); };
    std::vector<std::string> messages;
    TQRScript script;
    // Above the range answered with Cancel, below it with OK: each button ends the alert.
    for (const auto& [typed, clamped, button] : {std::tuple{"75", "50", kGWCancelButtonID},
                                                 std::tuple{"0", "1", kGWOKButtonID}}) {
        script.Type(typed).Key("return");
        // Waits for the alert's message part and notes its text before Click answers the alert;
        // afterwards the text could no longer be found through the modal windoid.
        Holds(*fBackEnd, script, [&] {
            TGWLeafPart* modal = fLayer->GetModalPart();
            IGWPart* part = modal ? modal->FindPartByID(kGWAlertMessageID) : nullptr;
            if (!part)
                return false;
            messages.push_back(dynamic_cast<TGWStaticTextPart*>(part->GetLeafPart())->GetText().Buffer());
            if (messages.size() == 1) {
                Redraw();
                WriteShot("edit-text-validation-alert");
            }
            return true;
        });
        Click(script, button);
        // The loop only builds the script, which runs further down, so the expected text is copied
        // into the step by value. A reference to it would dangle once this pass is over.
        const std::string expected = clamped;
        Holds(*fBackEnd, script, [&, expected] {
            uint32 start = 0, caret = 0, end = 0;
            field->GetSelection(start, caret, end);
            // All four conditions must hold at the same time. For 75 that is no modal windoid, the
            // text 50 and a selection from 0 to 2, and that selection is what lets the next typed
            // number replace the clamped one.
            return !fLayer->GetModalPart() && text() == expected && start == 0 && end == expected.size();
        });
    }
    script.Type("42").Key("return");
    Holds(*fBackEnd, script, [&] { return text() == "42" && field->GetCommittedValue() == 42.0f; });
    RunScript(script);
    const std::string range = "Please enter an integer between 1 and 50 .";
    // Exactly two messages are expected, one for each entry out of range; 42 lies within it and
    // must bring up no alert.
    EXPECT_EQ(messages, (std::vector<std::string>{range, range}));
    EXPECT_EQ(field->GetCommittedValue(), 42.0f);
    EXPECT_EQ(fLayer->GetModalPart(), nullptr);
    // The target is cleared first, since the field it points to belongs to the windoid being
    // closed.
    SetCurrentTarget(nullptr);
    windoid->Close();
}

} // namespace
