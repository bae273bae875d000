// The program's preference values: their lines after the framework's in the preferences
// record, what reading gives back (defaults, signed values, the screen mask), and the dialog
// that edits three of them, run modally on the layer window with scripted choices.
#include "VLModalDialogTestSupport.h"

#include "GWEditTextPart.h"
#include "GWPreferences.h"
#include "GWTextPopupPart.h"
#include "QRScreenList.h"
#include "QRStream.h"
#include "VLPreferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace VLDocumentTest;

// The framework's record with the program's values in its hooks, as the application has it.
class TProgramRecord final : public TGWPreferencesRecord {
public:
    // Keeps a reference, so the record passed in has to outlive this one; writes and reads go
    // straight to the caller's object.
    explicit TProgramRecord(TVLPreferencesRecord& own) : fOwn(own) {}
    std::vector<TQRFourCC> frameworkSaw;

protected:
    void WriteProgramTags(TQRStream& stream) override { fOwn.Write(stream); }
    // Passes on what the program's record answers for a tag; false leaves the tag to the
    // framework, which reads or skips it.
    bool ReadProgramTag(TQRFourCC tag, TQRStream& stream) override { return fOwn.ReadTag(tag, stream); }

private:
    TVLPreferencesRecord& fOwn;
};

// The stream position after writing gives the length of the text, so nothing in the buffer past
// the last byte written gets into the string.
std::string Written(TGWPreferencesRecord& record)
{
    TQRMemoryStream out;
    TokenSetDefaultState(out);
    record.Write(out);
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetPosition()));
}

// The stream is set up over the bytes of the text itself and put into the same token state that
// Written uses, so that text from one can be read by the other.
void ReadText(TGWPreferencesRecord& record, const std::string& text)
{
    TQRMemoryStream in;
    in.InitOnBuffer(text.data(), int32(text.size()), kQRStreamRead);
    TokenSetDefaultState(in);
    record.ReadRecord(in);
}

// Reading a mask changes process-wide screen state. Each test therefore starts with no listed
// screens and a cleared set flag, and the mask found at the start is put back afterwards.
class VLPreferencesRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        QRFreeScreenList();
        fMask = QRScreenMask;
        QRScreenMaskSet = 0;
    }
    void TearDown() override
    {
        QRFreeScreenList();
        QRScreenMask = fMask;
        QRScreenMaskSet = 0;
    }
    uint32 fMask = 0;
};

// Only the tail of the written text is compared, so the framework may change its own lines without
// breaking this test. The closing brace belongs to the tail, which proves that no line follows the
// program's five.
TEST_F(VLPreferencesRecord, TheFiveLinesFollowTheFrameworksInTheirOrderAndFormats)
{
    TVLPreferencesRecord own;
    own.storedChoice = 3;
    // Written as an unsigned number: -1 becomes 4294967295, and reading has to turn that back into
    // -1.
    own.editorCloseRule = -1;
    // 0x00010003 is 65536 + 3, the 65539 of the expected text.
    own.screenMask = 0x00010003;
    own.partEditorAutoApply = true;
    TProgramRecord record(own);
    const std::string text = Written(record);
    const std::string golden = " TvSt 3\r\n"
                               " TvSE 4294967295\r\n"
                               " Mont 65539\r\n"
                               " AppP 1\r\n"
                               " AppF 0\r\n"
                               " }\r\n";
    // Stops the test when the text is too short; otherwise the unsigned subtraction on the next
    // line would wrap and substr would throw.
    ASSERT_GE(text.size(), golden.size());
    EXPECT_EQ(text.substr(text.size() - golden.size()), golden) << text;
    // A missing framework tag fails here too, since find then gives npos, which is larger than any
    // position.
    EXPECT_LT(text.find("RWPs"), text.find("TvSt")) << "after the framework's last tag";

    // Read back, every value comes back equal, -1 among them.
    TVLPreferencesRecord read;
    TProgramRecord back(read);
    ReadText(back, text);
    EXPECT_EQ(read.storedChoice, 3);
    EXPECT_EQ(read.editorCloseRule, -1);
    EXPECT_EQ(read.screenMask, 0x00010003);
    EXPECT_TRUE(read.partEditorAutoApply);
    EXPECT_FALSE(read.fontPaletteAutoApply);
    EXPECT_FALSE(read.AsksBeforeKeepingChanges());
}

TEST_F(VLPreferencesRecord, ReadingKeepsDefaultsForMissingTagsAndLeavesOthersToTheFramework)
{
    struct TCase {
        const char* what;
        std::string body;
        int32 stored, rule, mask;
        bool partApply, paletteApply;
        bool maskSet;
        bool toolTips;
    };
    // An untouched record reads as 2, 1 and 0x00010001, so each row differs from that only where
    // its body names a tag. Any nonzero number counts as true (AppP 7), and 196610 is 0x00030002.
    // In the last row the value of the unknown tag must be skipped with it, or the tags after it
    // would be misread.
    const std::vector<TCase> cases = {
        {"nothing", "", 2, 1, 0x00010001, false, false, false, true},
        {"only the rule", "TvSE 2", 2, 2, 0x00010001, false, false, false, true},
        {"signed forms", "TvSt -5 TvSE -1", -5, -1, 0x00010001, false, false, false, true},
        {"auto-apply as numbers", "AppP 7 AppF 0", 2, 1, 0x00010001, true, false, false, true},
        {"the mask", "Mont 196610", 2, 1, 0x00030002, false, false, true, true},
        {"unknown tags skipped, the framework's read", "Zzzz 5 ShTT 0 AppF 1", 2, 1, 0x00010001, false, true, false,
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        QRScreenMaskSet = 0;
        // A value that no row expects as its mask, so a write to the global without a Mont tag
        // would show.
        QRScreenMask = 0x1FFFF;
        TVLPreferencesRecord own;
        TProgramRecord record(own);
        ReadText(record, "MApP { " + c.body + " }");
        EXPECT_EQ(own.storedChoice, c.stored);
        EXPECT_EQ(own.editorCloseRule, c.rule);
        EXPECT_EQ(own.screenMask, c.mask);
        EXPECT_EQ(own.partEditorAutoApply, c.partApply);
        EXPECT_EQ(own.fontPaletteAutoApply, c.paletteApply);
        EXPECT_EQ(QRScreenMaskSet != 0, c.maskSet) << "the mask goes to the screen set-up";
        EXPECT_EQ(QRScreenMask, c.maskSet ? uint32(c.mask) : 0x1FFFFu);
        EXPECT_EQ(record.settings.showToolTips, c.toolTips);
    }
}

// The low half of the mask holds one bit for each screen. With two screens listed, 2 selects the
// second and 3 both, while 4 asks for a third that does not exist. Bits in the high half select
// nothing, so 0x7FFF0000 falls back to the default as well.
TEST_F(VLPreferencesRecord, AMaskThatSelectsNoListedScreenIsReadAsTheDefault)
{
    struct TCase {
        int32 written;
        int32 read;
    };
    // Two screens listed.
    const TCase withScreens[] = {{0x00020002, 0x00020002}, {0x00010003, 0x00010003}, {0x00010004, 0x00010001},
                                 {0x00010000, 0x00010001}, {0x7FFF0000, 0x00010001}};
    QRScreenList.SetGrowth(4);
    ASSERT_TRUE(QRScreenList.Append(TQRRect{0, 0, 800, 600}));
    ASSERT_TRUE(QRScreenList.Append(TQRRect{800, 0, 1600, 600}));
    for (const TCase& c : withScreens) {
        TVLPreferencesRecord own;
        TProgramRecord record(own);
        ReadText(record, "MApP { Mont " + std::to_string(c.written) + " }");
        EXPECT_EQ(own.screenMask, c.read) << std::hex << c.written;
        // The screen set-up gets the corrected mask, not the one that was written.
        EXPECT_EQ(QRScreenMask, uint32(c.read)) << std::hex << c.written;
    }
    // Before the screens are listed any screen may exist; none at all is never kept.
    QRFreeScreenList();
    // With the list empty, the bit for a third screen is accepted, though it was refused above
    // with two listed.
    EXPECT_TRUE(VLMaskSelectsAScreen(0x00010004));
    EXPECT_FALSE(VLMaskSelectsAScreen(0x00010000));
}

// The installed record is held by pointer: changes made to it after VLSetPreferences show at once
// in VLEditorCloseAsks. With none installed the answer is to ask.
TEST(VLPreferencesGlobal, TheCloseRuleComesFromTheInstalledRecordOrAsks)
{
    EXPECT_EQ(VLGetPreferences(), nullptr);
    EXPECT_TRUE(VLEditorCloseAsks());
    TVLPreferencesRecord record;
    VLSetPreferences(&record);
    EXPECT_EQ(VLGetPreferences(), &record);
    EXPECT_TRUE(VLEditorCloseAsks());
    record.editorCloseRule = kVLEditorCloseKeeps;
    EXPECT_FALSE(VLEditorCloseAsks());
    record.editorCloseRule = 7;
    EXPECT_FALSE(VLEditorCloseAsks()) << "any value but the first keeps without asking";
    // The record is a local of this test, so the global pointer has to be cleared before it goes
    // out of scope.
    VLSetPreferences(nullptr);
    EXPECT_TRUE(VLEditorCloseAsks());
}

// ---- The dialog ------------------------------------------------------------------------------

class VLPreferencesDialog : public TModalDialogFixture {
protected:
    // Tests install records that live on their own stack. Clearing the pointer here also covers a
    // test that ends early, and comes before the base fixture takes its things down.
    void TearDown() override
    {
        VLSetPreferences(nullptr);
        TModalDialogFixture::TearDown();
    }

    // Runs the dialog modally while the script plays, then closes it whether it was confirmed or
    // cancelled, so that a loop over cases starts each one with a fresh dialog.
    bool Exchange(const TQRScript& script, TVLPreferencesRecord& record)
    {
        TQRCountedPtr<TVLPreferences> dialog;
        VLLoadPreferencesDialog(dialog);
        const bool confirmed = Run(script, [&]() { return dialog->Exchange(record); });
        dialog->CloseDialog();
        return confirmed;
    }
};

// The class's creatable flags are the same before and after loading, so the loader leaves no
// lasting change in the registry. The same resource loaded the ordinary way comes out as the plain
// dialog class.
TEST_F(VLPreferencesDialog, LoadsAsItsOwnClassOnlyThroughItsLoader)
{
    const std::vector<bool> plain = {false, true};
    EXPECT_EQ(CreatableFlags(kVLPreferencesClassName), plain);
    TQRCountedPtr<TVLPreferences> dialog;
    VLLoadPreferencesDialog(dialog);
    ASSERT_TRUE(dialog);
    EXPECT_STREQ(dialog->GetClassName(), kVLPreferencesClassName);
    EXPECT_EQ(CreatableFlags(kVLPreferencesClassName), plain);
    dialog->Detach();
    TQRCountedPtr<TGWLeafPart> other;
    TGWPartRegistry::LoadPart(kGWTypeDialog, kVLPreferencesDialogID, &other, false);
    ASSERT_TRUE(other);
    EXPECT_STREQ(other->GetClassName(), kGWDialogoidPartClassName);
    other->Detach();
}

TEST_F(VLPreferencesDialog, ExchangeShowsTheRecordAndTakesTheChoicesOnlyWhenConfirmed)
{
    struct TCase {
        const char* what;
        TVLPreferencesRecord before;
        std::function<void(VLPreferencesDialog&)> edit;
        const char* key;
        bool confirmed;
        int32 stored, rule, mask;
    };
    auto choose = [](TQRFourCC id, int32 index) {
        // Captures by value, because the returned function runs long after choose has returned.
        // The index counts from 0 while the stored values start at 1: index 1 of the close rule
        // stores 2.
        return [id, index](VLPreferencesDialog& t) { t.Part<TGWTextPopupPart>(id)->SetChosenIndex(index, true); };
    };
    // Neither 9 nor 5 belongs to a popup item. The popups then report -1, and confirming must keep
    // the old numbers instead of storing that -1.
    TVLPreferencesRecord odd;
    odd.storedChoice = 9;
    odd.editorCloseRule = 5;
    const std::vector<TCase> cases = {
        {"untouched", {}, nullptr, "Return", true, 2, 1, 0x00010001},
        {"keep without asking", {}, choose(kVLPartEditorCloseRule, 1), "Return", true, 2, 2, 0x00010001},
        {"the first stored choice", {}, choose(kVLPartStoredChoice, 0), "Return", true, 1, 1, 0x00010001},
        {"a new mask",
         {},
         [](VLPreferencesDialog& t) { t.Part<TGWEditTextPart>(kVLPartScreenMask)->SetStringValue(TQRHeapString("65537")); },
         "Return", true, 2, 1, 65537},
        {"values no item carries are kept", odd, nullptr, "Return", true, 9, 5, 0x00010001},
        {"cancelled after choices", {}, choose(kVLPartEditorCloseRule, 1), "Escape", false, 2, 1, 0x00010001},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TVLPreferencesRecord record = c.before;
        // Set away from its default of false, so that a dialog that rebuilt the whole record would
        // be caught.
        record.partEditorAutoApply = true;
        int32 shownStored = 0, shownRule = 0, shownMask = 0;
        TQRScript script;
        When(script, [&]() {
            // The shown values are taken before the edit runs in the same step; afterwards they
            // would be the new choices.
            shownStored = Part<TGWTextPopupPart>(kVLPartStoredChoice)->GetActionValue();
            shownRule = Part<TGWTextPopupPart>(kVLPartEditorCloseRule)->GetActionValue();
            shownMask = Part<TGWEditTextPart>(kVLPartScreenMask)->GetIntValue();
            // Rows without an edit hold an empty function, and calling one would throw.
            if (c.edit)
                c.edit(*this);
        });
        script.Key(c.key);
        EXPECT_EQ(Exchange(script, record), c.confirmed);
        // One flag serves both popups, since the only row with an unknown stored choice has an
        // unknown close rule too.
        const bool known = c.before.storedChoice <= 3;
        EXPECT_EQ(shownStored, known ? c.before.storedChoice : -1);
        EXPECT_EQ(shownRule, known ? c.before.editorCloseRule : -1);
        EXPECT_EQ(shownMask, c.before.screenMask);
        EXPECT_EQ(record.storedChoice, c.stored);
        EXPECT_EQ(record.editorCloseRule, c.rule);
        EXPECT_EQ(record.screenMask, c.mask);
        EXPECT_TRUE(record.partEditorAutoApply) << "the dialog has nothing for it";
    }
    EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(VLPreferencesDialog, AMaskWithoutAScreenIsRefused)
{
    TVLPreferencesRecord record;
    bool stayed = false;
    TQRScript script;
    // 65536 is 0x00010000, with no screen bit set. The later 131073 is 0x00020001, which selects
    // the first screen.
    When(script, [&]() { Part<TGWEditTextPart>(kVLPartScreenMask)->SetStringValue(TQRHeapString("65536")); });
    script.Key("Return");
    When(
        script,
        [&]() {
            stayed = true;
            Part<TGWEditTextPart>(kVLPartScreenMask)->SetStringValue(TQRHeapString("131073"));
        },
        [&]() { return !fAlerts.alerts.empty(); });
    script.Key("Return");
    EXPECT_TRUE(Exchange(script, record));
    EXPECT_TRUE(stayed);
    // Exactly one alert: the second mask went through without another.
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"The screen mask selects no screen in use."});
    EXPECT_EQ(record.screenMask, 131073);
}

// Each of the three parts is removed in turn, so a failure must leave the whole record alone
// whichever part is missing, and no modal part may remain on the layer.
TEST_F(VLPreferencesDialog, AMissingPartFailsAndLeavesTheRecord)
{
    for (TQRFourCC id : {kVLPartStoredChoice, kVLPartEditorCloseRule, kVLPartScreenMask}) {
        SCOPED_TRACE(id);
        TQRCountedPtr<TVLPreferences> dialog;
        VLLoadPreferencesDialog(dialog);
        IGWPart* part = dialog->FindPartByID(id);
        ASSERT_NE(part, nullptr);
        part->RemoveFromParent();
        TVLPreferencesRecord record;
        // Values other than the defaults, so that a record reset by the failed exchange would
        // differ from them.
        record.storedChoice = 3;
        record.screenMask = 0x00010002;
        try {
            dialog->Exchange(record);
            ADD_FAILURE() << "no failure";
        } catch (const TQRException& e) {
            EXPECT_EQ(e.GetCode(), kQRErrInternal);
        }
        EXPECT_EQ(fLayer->GetModalPart(), nullptr);
        EXPECT_EQ(record.storedChoice, 3);
        EXPECT_EQ(record.editorCloseRule, 1);
        EXPECT_EQ(record.screenMask, 0x00010002);
        dialog->Detach();
    }
}

TEST_F(VLPreferencesDialog, ShowingRunsOverTheInstalledRecordAndClosesTheDialog)
{
    EXPECT_THROW(VLShowPreferences(), TQRException) << "no record installed";
    TVLPreferencesRecord record;
    VLSetPreferences(&record);
    TQRScript script;
    When(script, [&]() {
        Part<TGWTextPopupPart>(kVLPartEditorCloseRule)->SetChosenIndex(1, true);
        // The picture, probed at the two popups and the field.
        fLayer->Invalidate();
        // Draws at once, since the picture and the ink probes below read what is already on the
        // layer.
        fLayer->DrawPending();
        Shoot("preferences-dialog");
        for (TQRFourCC id : {kVLPartStoredChoice, kVLPartEditorCloseRule}) {
            auto* popup = Part<TGWTextPopupPart>(id);
            TQRRect text;
            popup->GetTextRect(text);
            // Probes only the first 40 units of the popup's text area, where the chosen item's
            // text begins.
            EXPECT_TRUE(HasInk(*popup, text.left, text.left + 40)) << std::hex << id << " shows its chosen item";
        }
        EXPECT_TRUE(HasInk(*Part<TGWEditTextPart>(kVLPartScreenMask), 2, 40)) << "the mask's digits";
    });
    script.Key("Return");
    // Counted before the dialog exists, to compare with the number left after it has closed.
    const uint32 windows = GWCountBaseWindows();
    // The callback returns true regardless, so the outcome is judged by the installed record and
    // not by the result of Run.
    Run(script, []() {
        VLShowPreferences();
        return true;
    });
    EXPECT_EQ(record.editorCloseRule, kVLEditorCloseKeeps);
    EXPECT_FALSE(VLEditorCloseAsks());
    EXPECT_LE(GWCountBaseWindows(), windows) << "the dialog is closed";
}

} // namespace
