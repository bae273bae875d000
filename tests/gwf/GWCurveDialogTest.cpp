// The curve dialog opened from a curve part in a windoid of the layer window and driven by
// scripts through the application's event loop: keys and handles dragged within their limits,
// keys added, deleted and toggled with each tool and with backspace, the smooth box, Cancel
// giving back the curve exactly and OK keeping the edits, the desktop left undimmed while it
// runs and dimming again after; the ways the run does not start or ends early; and pictures of
// thumbnails and of the dialog with a selected key and its handles.
#include "GWCurveTestSupport.h"
#include "GWCurveToolChooser.h"
#include "GWDialogoidPart.h"
#include "GWMessages.h"
#include "GWWindoidAdornments.h"
#include "QRResourceChain.h"
#include "QRScript.h"

#include "common/QRResourceTestSupport.h"
#include "GWPartStreamSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace GWTest;

// A deep comparison of two curves, every field of every key.
void ExpectSameCurve(const TQRCurve& a, const TQRCurve& b)
{
    EXPECT_EQ(a.linear, b.linear);
    EXPECT_EQ(a.kind, b.kind);
    ASSERT_EQ(a.keys.GetCount(), b.keys.GetCount());
    for (uint32 i = 0; i < a.keys.GetCount(); ++i) {
        SCOPED_TRACE(i);
        const TQRCurvePoint& p = *a.keys[i];
        const TQRCurvePoint& q = *b.keys[i];
        EXPECT_EQ(p.position, q.position);
        EXPECT_EQ(p.inDirection, q.inDirection);
        EXPECT_EQ(p.outDirection, q.outDirection);
        EXPECT_EQ(p.inLength, q.inLength);
        EXPECT_EQ(p.outLength, q.outLength);
        EXPECT_EQ(p.tangentMode, q.tangentMode);
        EXPECT_EQ(p.points.GetCount(), q.points.GetCount());
    }
}

void ExpectNear(const TQRVec3& a, const TQRVec3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
    EXPECT_NEAR(a.z, b.z, 1e-3);
}

// Where the dialog's parts lie on the screen while it runs.
struct TPlaces {
    TQRRect display;
    TQRPoint ok;
    TQRPoint cancel;
    TQRPoint smooth;
    TQRPoint tools[4];
};

TQRPoint CentreOnScreen(IGWPart* part)
{
    TQRRect rect;
    part->GetBounds(rect);
    part->LocalToScreenRect(rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

class GWCurveDialogTest : public TCurveTest {
protected:
    void SetUp() override
    {
        TCurveTest::SetUp();
        MakeCurve(fCurve, {{0, 0}, {0.5f, 0.5f}, {1, 1}});
        fCurvePart = Add<TGWCurvePart>({20, 20, 140, 80}, 'crve');
        fCurvePart->SetCurve(&fCurve);
        fListener = NewHandler();
        fCurvePart->AddListener(fListener.Get());
        TGWCurveDisplayPart::Create(fMapper);
        fMapper->SetSize({240, 240}, false, false);
        fMapper->UpdateMetrics();
        fPlaces = Places();
        Redraw();
    }
    void TearDown() override
    {
        fCurvePart->RemoveListener(fListener.Get());
        fCurvePart = nullptr;
        fApplication.reset();
        fHead.reset();
        TCurveTest::TearDown();
    }

    // The dialog placed as its run places it, then closed.
    TPlaces Places()
    {
        TQRCountedPtr<TGWLeafPart> tree;
        TGWPartRegistry::LoadPart(kGWTypeDialog, kGWCurveDialogID, &tree, false);
        auto* dialog = dynamic_cast<TGWDialogoidPart*>(tree.Get());
        TPlaces places{};
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return places;
        dialog->EnsureButtons();
        dialog->Centre(true, true);
        IGWPart* display = dialog->FindPartByID(kGWCurveDisplayID);
        display->GetBounds(places.display);
        display->LocalToScreenRect(places.display);
        places.ok = CentreOnScreen(dialog->GetButtonBar()->FindPartByID(kGWOKButtonID));
        places.cancel = CentreOnScreen(dialog->GetButtonBar()->FindPartByID(kGWCancelButtonID));
        places.smooth = CentreOnScreen(dialog->FindPartByID(kGWCurveSmoothID));
        int32 i = 0;
        for (TQRFourCC id : {kGWCurveMoveRadioID, kGWCurveAddRadioID, kGWCurveDeleteRadioID, kGWCurveToggleRadioID}) {
            // The radio's box, at its left.
            places.tools[i] = CentreOnScreen(dialog->FindPartByID(id));
            places.tools[i++].x -= 50;
        }
        dialog->CloseDialog();
        return places;
    }

    // The screen point of a curve point in the running dialog's display, offset by pixels.
    TQRPoint At(float x, float y, int32 dx = 0, int32 dy = 0) const
    {
        return {fPlaces.display.left + fMapper->ToPixelX(x) + dx, fPlaces.display.top + fMapper->ToPixelY(y) + dy};
    }
    TQRPoint AtHandle(uint32 key, int16 kind) const
    {
        const TQRVec3 end = fMapper->HandleEnd(*fCurve.keys[key], kind);
        return At(end.x, end.y);
    }
    static TQRScript& Press(TQRScript& script, const TQRPoint& p)
    {
        return script.Move(p.x, p.y).Down().Wait(2).Up().Wait(2);
    }
    static TQRScript& DragTo(TQRScript& script, const TQRPoint& from, const TQRPoint& to)
    {
        return script.Move(from.x, from.y).Down().Wait(2).Move(to.x, to.y).Wait(2).Up().Wait(2);
    }
    // A press on the curve part, then a step that waits for the dialog.
    TQRScript& Open(TQRScript& script)
    {
        Press(script, Screen(*fCurvePart.Get(), {60, 30}));
        return WaitForDialog(script);
    }
    // A step that waits until the dialog runs where Places put it.
    TQRScript& WaitForDialog(TQRScript& script)
    {
        return Holds(*fBackEnd, script, [this] {
            TGWLeafPart* modal = fLayer->GetModalPart();
            IGWPart* display = modal ? modal->FindPartByID(kGWCurveDisplayID) : nullptr;
            if (!display)
                return false;
            TQRRect rect;
            display->GetBounds(rect);
            display->LocalToScreenRect(rect);
            EXPECT_EQ(rect, fPlaces.display);
            EXPECT_FALSE(fLayer->DimsWhenModal()) << "this dialog leaves the desktop undimmed";
            return true;
        });
    }
    // A step that runs the checks on the curve as the dialog stands.
    TQRScript& Check(TQRScript& script, std::function<void()> checks)
    {
        return Holds(*fBackEnd, script, [checks] {
            checks();
            return true;
        });
    }
    int32 Activations() const
    {
        return int32(std::count(fListener->messages.begin(), fListener->messages.end(), kGWMsgActivated));
    }
    // After a run: the desktop dims again, the dialog is gone.
    void ExpectRunOver()
    {
        EXPECT_TRUE(fLayer->DimsWhenModal());
        EXPECT_EQ(fLayer->GetModalPart(), nullptr);
        EXPECT_EQ(fLayer->GetLayer(kGWLayerDialog)->GetChildCount(), 0u);
    }
    // A file heading the resource chain with the tree as 'Dlog' 10101; it goes with the test.
    void HeadDialog(TGWLeafPart& tree)
    {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("curve-head-" + std::to_string(::getpid()) + ".rsr");
        QRResourceTest::WriteBytes(path.string(), QRResourceTest::BuildRaw({{kGWTypeDialog, kGWCurveDialogID, 0,
                                                                             std::nullopt, WrittenPart(tree)}}));
        fHead = QRResourceTest::Open(path.string(), false);
        std::filesystem::remove(path);
    }

    TQRCurve fCurve;
    TQRCountedPtr<TGWCurvePart> fCurvePart;
    TQRCountedPtr<THandler> fListener;
    TQRCountedPtr<TGWCurveDisplayPart> fMapper;
    TPlaces fPlaces{};
    std::unique_ptr<TApplication> fApplication;
    std::unique_ptr<TQRResourceFile> fHead;
};

// The first and last key move only up and down, an inner key stays between its neighbours,
// and no key leaves [0, 1]; OK keeps it all.
TEST_F(GWCurveDialogTest, DraggedKeysKeepToTheirLimitsAndOKKeepsTheEdits)
{
    TQRScript script;
    Open(script);
    DragTo(script, At(0.5f, 0.5f), At(0.5f, 0.5f, 30, -60));
    Check(script, [this] { ExpectNear(fCurve.keys[1]->position, {0.65f, 0.8f, 0}); });
    DragTo(script, At(0, 0), At(0, 0, 40, -40));
    DragTo(script, At(1, 1), At(1, 1, -20, -20));
    DragTo(script, At(0.65f, 0.8f), At(0.65f, 0.8f, 150, 200));
    Check(script, [this] {
        ExpectNear(fCurve.keys[0]->position, {0, 0.2f, 0});
        ExpectNear(fCurve.keys[2]->position, {1, 1, 0});
        ExpectNear(fCurve.keys[1]->position, {1, 0, 0});
    });
    Press(script, fPlaces.ok);
    const int32 before = Activations();
    RunScript(script);
    ExpectRunOver();
    ASSERT_EQ(fCurve.keys.GetCount(), 3u);
    ExpectNear(fCurve.keys[0]->position, {0, 0.2f, 0});
    ExpectNear(fCurve.keys[1]->position, {1, 0, 0});
    EXPECT_GE(Activations() - before, 4) << "each drag is told as the curve part's";
}

// Handles turn only within their half, every tool and backspace edit the keys, and 'Smoo'
// switches the curve linear; OK keeps the edits, Cancel gives back the curve exactly and tells
// the curve part's owner.
TEST_F(GWCurveDialogTest, HandlesToolsAndTheSmoothBoxEditTheCurveUntilCancelPutsItBack)
{
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        MakeCurve(fCurve, {{0, 0}, {0.5f, 0.5f}, {1, 1}});
        TQRCurve before;
        before.Assign(fCurve);
        const float y = fCurve.Evaluate(0.25f);
        TQRScript script;
        Open(script);
        // Add at x 0.25, below the curve; delete misses the first key, then takes the new one,
        // which gives the middle key its tangents as they were.
        Press(script, fPlaces.tools[1]);
        Press(script, At(0.25f, 0.05f));
        Check(script, [this] { EXPECT_EQ(fCurve.keys.GetCount(), 4u); });
        Press(script, fPlaces.tools[2]);
        Press(script, At(0, 0));
        Check(script, [this] { EXPECT_EQ(fCurve.keys.GetCount(), 4u); });
        Press(script, At(0.25f, y));
        Check(script, [this] { EXPECT_EQ(fCurve.keys.GetCount(), 3u); });
        // Moving again; a press on the middle key selects it.
        Press(script, fPlaces.tools[0]);
        Press(script, At(0.5f, 0.5f));
        // Dragged right of its key, the in-handle turns upright.
        DragTo(script, AtHandle(1, kGWCurveHitInHandle), At(0.5f, 0.5f, 40, -60));
        Check(script, [this] {
            const TQRCurvePoint& key = *fCurve.keys[1];
            ExpectNear(key.inDirection, {0, 1, 0});
            ExpectNear(key.outDirection, {0, -1, 0});
            EXPECT_NEAR(key.inLength, 0.25f / 0.1f, 1e-3);
        });
        const float s = 1 / std::sqrt(5.0f);
        DragTo(script, At(0.5f, 0.4f), At(0.5f, 0.5f, 40, -20));
        Check(script, [this, s] {
            const TQRCurvePoint& key = *fCurve.keys[1];
            ExpectNear(key.outDirection, {2 * s, s, 0});
            ExpectNear(key.inDirection, {-2 * s, -s, 0});
            EXPECT_NEAR(key.outLength, 0.25f / (2 * s + 0.1f), 1e-3);
        });
        // Dragged left of its key, the out-handle turns upright.
        DragTo(script, At(0.5f + 0.2f * s, 0.5f + 0.1f * s), At(0.5f, 0.5f, -40, -20));
        Check(script, [this] { ExpectNear(fCurve.keys[1]->outDirection, {0, 1, 0}); });
        Press(script, fPlaces.tools[3]);
        Press(script, At(0.5f, 0.5f));
        Check(script, [this] { EXPECT_EQ(fCurve.keys[1]->tangentMode, kQRTangentCorner); });
        script.Key("BackSpace").Wait(2);
        Check(script, [this] { EXPECT_EQ(fCurve.keys.GetCount(), 2u); });
        Press(script, fPlaces.smooth);
        Check(script, [this] { EXPECT_TRUE(fCurve.linear); });
        Press(script, accept ? fPlaces.ok : fPlaces.cancel);
        fListener->messages.clear();
        RunScript(script);
        ExpectRunOver();
        if (accept) {
            EXPECT_EQ(fCurve.keys.GetCount(), 2u);
            EXPECT_TRUE(fCurve.linear);
        } else {
            ExpectSameCurve(fCurve, before);
            ASSERT_FALSE(fListener->messages.empty());
            EXPECT_EQ(fListener->messages.back(), kGWMsgActivated) << "the restored curve is told";
        }
    }
}

// The middle key selected: its handles stand out on both sides; the plot's corners are where
// its grid lines meet.
TEST_F(GWCurveDialogTest, PictureOfTheDialogWithASelectedKeyAndItsHandles)
{
    TQRScript script;
    Open(script);
    Press(script, At(0.5f, 0.5f));
    script.Settle().Shot("curve-editor");
    const auto probe = [&](int32 x, int32 y, uint32 rgb, int32 tolerance = 0) {
        script.Probe(fPlaces.display.left + x, fPlaces.display.top + y, rgb, tolerance);
    };
    // The first and the last key sit on two corners of the plot; on the other two the axes
    // cross the grid, drawn at half strength over the erased plot.
    probe(20, 220, SchemeRGB(4));
    probe(220, 20, SchemeRGB(4));
    probe(20, 20, 0x9696AF, 4);
    probe(220, 220, 0xABABC4, 4);
    probe(0, 0, SchemeRGB(8));
    probe(239, 239, SchemeRGB(8));
    // The selected key's handle ends, on a line over the key.
    probe(100, 120, SchemeRGB(14));
    probe(140, 120, SchemeRGB(14));
    probe(120, 120, SchemeRGB(5));
    Press(script, fPlaces.cancel);
    RunScript(script);
}

// The same keys as a smooth and as a linear curve: the area under each, filled at 30 %.
TEST_F(GWCurveDialogTest, PictureOfTheThumbnails)
{
    MakeCurve(fCurve, {{0, 0.1f}, {0.3f, 0.8f}, {0.7f, 0.3f}, {1, 0.9f}});
    TQRCurve linear;
    MakeCurve(linear, {{0, 0.1f}, {0.3f, 0.8f}, {0.7f, 0.3f}, {1, 0.9f}}, true);
    TQRCountedPtr<TGWCurvePart> straight = Add<TGWCurvePart>({160, 20, 280, 80});
    straight->SetCurve(&linear);
    Redraw();
    WriteShot("curve-thumbnails");
    const uint32 background = SchemeRGB(12), area = SchemeRGB(14);
    uint32 filled = 0;
    for (int32 shift = 0; shift < 24; shift += 8)
        filled |= uint32(std::lround(0.7 * ((area >> shift) & 0xFF) + 0.3 * ((background >> shift) & 0xFF))) << shift;
    TQRScript probes;
    for (TGWCurvePart* part : {fCurvePart.Get(), straight.Get()}) {
        // No key lies above 0.9 or below 0.1.
        for (const auto& [local, rgb] : {std::pair{TQRPoint{60, 4}, background}, std::pair{TQRPoint{60, 56}, filled},
                                         std::pair{TQRPoint{5, 56}, filled}, std::pair{TQRPoint{110, 4}, background}}) {
            const TQRPoint p = Screen(*part, local);
            probes.Probe(p.x, p.y, rgb, 3);
        }
    }
    RunScript(probes);
}

// Without a curve, without the dialog or with a dialog that has no editor, a press does
// nothing; a run that fails, or a curve taken away while the dialog runs, still gives the
// desktop its dimming back and closes the dialog.
TEST_F(GWCurveDialogTest, ARunThatCannotStartChangesNothingAndOneThatFailsIsUndone)
{
    fApplication = std::make_unique<TApplication>();
    const auto editNothing = [&](const char* what) {
        SCOPED_TRACE(what);
        fListener->messages.clear();
        fCurvePart->EditValue();
        EXPECT_TRUE(fListener->messages.empty());
        ExpectRunOver();
    };
    fCurvePart->SetCurve(nullptr);
    editNothing("no curve");
    fCurvePart->SetCurve(&fCurve);

    TQRCountedPtr<TGWLeafPart> tree;
    TGWPartRegistry::LoadPart(kGWTypeDialog, kGWCurveDialogID, &tree, false);
    ASSERT_TRUE(tree);
    tree->FindPartByID(kGWCurveEditorID)->SetID('none');
    HeadDialog(*tree.Get());
    dynamic_cast<IGWModalDialog*>(tree.Get())->CloseDialog();
    editNothing("no editor");
    fHead.reset();
    fData.reset();
    QRResetResourceChain();
    editNothing("no dialog");
    fData = QROpenDataFile();

    TQRCurve before;
    before.Assign(fCurve);
    fBackEnd->SetPredicate("fail", []() -> bool { throw TQRException(kQRErrFailed); });
    fBackEnd->SetScript(TQRScript().Until("fail"));
    EXPECT_EQ(ThrownCode([&] { fCurvePart->EditValue(); }), kQRErrFailed);
    ExpectRunOver();
    ExpectSameCurve(fCurve, before);

    fBackEnd->SetPredicate("forget", [this] {
        fCurvePart->SetCurve(nullptr);
        return true;
    });
    fBackEnd->SetScript(TQRScript().Until("forget").Key("Escape"));
    EXPECT_EQ(ThrownCode([&] { fCurvePart->EditValue(); }), kQRErrInternal) << "nothing to put the copy back into";
    ExpectRunOver();
}

// A dialog of a user's file whose display is no larger than its margins draws and takes
// clicks without dividing by zero.
TEST_F(GWCurveDialogTest, ATinyDisplayInADialogOfAUsersFileStillWorks)
{
    fApplication = std::make_unique<TApplication>();
    TQRCountedPtr<TGWLeafPart> tree;
    TGWPartRegistry::LoadPart(kGWTypeDialog, kGWCurveDialogID, &tree, false);
    ASSERT_TRUE(tree);
    tree->FindPartByID(kGWCurveDisplayID)->SetSize({30, 30}, false, false);
    HeadDialog(*tree.Get());
    dynamic_cast<IGWModalDialog*>(tree.Get())->CloseDialog();
    fPlaces = Places();
    TQRScript script;
    WaitForDialog(script);
    Press(script, fPlaces.tools[1]);
    Press(script, {fPlaces.display.left + 15, fPlaces.display.top + 15});
    script.Settle().Key("Escape");
    fBackEnd->SetScript(script);
    fCurvePart->EditValue();
    EXPECT_TRUE(fBackEnd->Finish());
    for (const std::string& failure : fBackEnd->GetFailures())
        ADD_FAILURE() << failure;
    ExpectRunOver();
    EXPECT_EQ(fCurve.keys.GetCount(), 3u) << "cancelled";
}

} // namespace
