// The resource info and new-resource dialogs, loaded from the built data file and run modally
// on the layer window with scripted steps: what they show, what OK and Cancel give back, the
// id range they keep to, the type codes typed by hand, the rows of the type list, and their
// pictures.
#include "VLModalDialogTestSupport.h"

#include "GWCheckboxPart.h"
#include "GWEditTextPart.h"
#include "GWListPart.h"
#include "GWPartRegistry.h"
#include "VLDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace VLDocumentTest;

// The order pairs with the `values` array in `TickedBits`: index i names a box here and its bit
// there. A box added to one must be added to the other at the same place, or ticks are reported
// under the wrong bit.
constexpr TQRFourCC kBoxIDs[] = {kVLPartPurgeable, kVLPartPreload, kVLPartLocked, kVLPartProtected};

class VLDialogs : public TModalDialogFixture {
protected:
    void SetUp() override
    {
        TModalDialogFixture::SetUp();
        VLRegisterEditorDescriptors();
    }

public:
    // The value is read into a local buffer and copied out as a `std::string`, so the result
    // outlives the call. This helper, `SetText` and `Tick` are public because the edit steps of
    // the cases call them through a `VLDialogs&`, and a test class derived from the fixture cannot
    // reach protected members through a reference to the base.
    std::string TextOf(TQRFourCC id)
    {
        TQRString255 text;
        Part<TGWEditTextPart>(id)->GetStringValue(text);
        return text.Buffer();
    }
    void SetText(TQRFourCC id, const char* text) { Part<TGWEditTextPart>(id)->SetStringValue(TQRHeapString(text)); }
    // The bits of the ticked boxes.
    int32 TickedBits()
    {
        // Starts from nothing and adds the bit of each ticked box, so attribute bits that have no
        // box never appear in the result. Callers compare it with the attributes masked by 0x3C.
        int32 bits = 0;
        const int32 values[] = {kVLAttrPurgeable, kVLAttrPreload, kVLAttrLocked, kVLAttrProtected};
        for (size_t i = 0; i < std::size(kBoxIDs); ++i)
            if (Part<TGWCheckboxPart>(kBoxIDs[i])->GetBoolValue())
                bits |= values[i];
        return bits;
    }
    void Tick(TQRFourCC id, bool on) { Part<TGWCheckboxPart>(id)->SetBoolValue(on, true); }

protected:
    // The info dialog run over the values with the steps; answers what Run answered.
    bool RunInfo(const TQRScript& script, int32& id, TQRString& name, int32& attributes)
    {
        // The dialog takes the three values by reference in `Run`, which is called inside the
        // scripted run. `CloseDialog` comes after the run and before the counted pointer goes,
        // whether the dialog ended by OK or by Cancel.
        TQRCountedPtr<TVLInfoDlg> dialog;
        VLLoadInfoDialog(dialog);
        const bool changed = Run(script, [&]() { return dialog->Run(id, name, attributes); });
        dialog->CloseDialog();
        return changed;
    }

    // The new-resource dialog run with the steps, its results in the arguments (id shown first).
    bool RunNew(const TQRScript& script, TQRFourCC& type, int32& id, TQRString& name, int32& attributes)
    {
        // Unlike the info dialog, this one is given the caller's variables when it is loaded, and
        // `RunModal` takes only a result code. The variables must therefore live until the run is
        // over. The code itself is not looked at; the tests judge by the answer and the variables.
        TQRCountedPtr<TVLNewDlg> dialog;
        VLLoadNewDialog(type, id, name, attributes, dialog);
        int32 result = 0;
        const bool accepted = Run(script, [&]() { return dialog->RunModal(result); });
        dialog->CloseDialog();
        return accepted;
    }
};

TEST_F(VLDialogs, EachLoadsAsItsOwnClassOnlyThroughItsLoaderAndAMissingPartIsAFailure)
{
    // Two registrations are expected under each name, the first with its flag off and the second
    // with it on, while the string dialog has a single one with it on. The same comparison is made
    // again after both loaders have run, so a loader that left a flag switched would be noticed.
    const std::vector<bool> plain = {false, true};
    for (const char* className : {kVLInfoDialogClassName, kVLNewDialogClassName})
        EXPECT_EQ(CreatableFlags(className), plain) << className;
    EXPECT_EQ(CreatableFlags(kVLStringInfoDialogClassName), std::vector<bool>{true});

    TQRCountedPtr<TVLInfoDlg> info;
    VLLoadInfoDialog(info);
    ASSERT_TRUE(info);
    EXPECT_STREQ(info->GetClassName(), kVLInfoDialogClassName);
    TQRFourCC type = 0;
    int32 id = 128, attributes = 0;
    TQRString255 name;
    TQRCountedPtr<TVLNewDlg> created;
    VLLoadNewDialog(type, id, name, attributes, created);
    ASSERT_TRUE(created);
    EXPECT_STREQ(created->GetClassName(), kVLNewDialogClassName);
    for (const char* className : {kVLInfoDialogClassName, kVLNewDialogClassName})
        EXPECT_EQ(CreatableFlags(className), plain) << className;

    // Any other load of the two gives plain dialogoids.
    for (int16 dialogID : {kVLInfoDialogID, kVLNewDialogID}) {
        // The part is loaded by dialog id through the registry instead of the dialog's own loader,
        // and never run. It is let go with `Detach`, as `info` and `created` are below, since no
        // modal run ends it.
        TQRCountedPtr<TGWLeafPart> other;
        TGWPartRegistry::LoadPart(kGWTypeDialog, dialogID, &other, false);
        ASSERT_TRUE(other) << dialogID;
        EXPECT_STREQ(other->GetClassName(), kGWDialogoidPartClassName) << dialogID;
        other->Detach();
    }
    info->Detach();
    created->Detach();

    // A dialog of the class without its parts fails before it shows, and nothing is stored.
    TQRCountedPtr<TVLInfoDlg> bare;
    TVLInfoDlg::Create(bare);
    TQRHeapString kept("kept");
    int32 keptID = 5, keptAttributes = 0x20;
    try {
        // The next line is reached only when `Run` returns, so a dialog that came up without its
        // parts would be reported there. The values set above are recognisable, which lets the
        // checks after the catch show that none was overwritten.
        bare->Run(keptID, kept, keptAttributes);
        ADD_FAILURE() << "no failure";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrInternal);
    }
    EXPECT_EQ(keptID, 5);
    EXPECT_EQ(keptAttributes, 0x20);
    EXPECT_STREQ(kept.Buffer(), "kept");
    EXPECT_EQ(fLayer->GetModalPart(), nullptr);
    bare->Detach();

    // Without the classes' own registrars the loads make plain dialogoids, which are let go.
    TGWPartRegistry::Reset();
    RegisterFrameworkParts();
    // Both names are registered again after the reset, but for plain dialogoids. The loads below
    // therefore find a class under the name and get an object that is not of the loader's own
    // class, which has to end in `kQRErrInternal`.
    GWRegisterSubstitute<TGWDialogoidPart>(kVLInfoDialogClassName, true);
    GWRegisterSubstitute<TGWDialogoidPart>(kVLNewDialogClassName, true);
    // Counted after every earlier dialog has been detached, so a different count at the end can
    // only come from the two failing loads, which would then have left a window behind.
    const uint32 windows = GWCountBaseWindows();
    // Answers true for the one expected code. A load that succeeds and one that fails with another
    // code both answer false, so either fails the expectation around the call.
    auto failsInternally = [](const std::function<void()>& load) {
        try {
            load();
        } catch (const TQRException& e) {
            return e.GetCode() == kQRErrInternal;
        }
        return false;
    };
    EXPECT_TRUE(failsInternally([]() {
        TQRCountedPtr<TVLInfoDlg> plainInfo;
        VLLoadInfoDialog(plainInfo);
    }));
    EXPECT_TRUE(failsInternally([&]() {
        TQRCountedPtr<TVLNewDlg> plainNew;
        VLLoadNewDialog(type, id, name, attributes, plainNew);
    }));
    EXPECT_EQ(GWCountBaseWindows(), windows);
}

TEST_F(VLDialogs, InfoShowsTheValuesAndReportsAChangeOnlyWhenSomethingDiffers)
{
    // Each case starts from id 128 and the name "Greeting" with its own `attributes`. `edit` may
    // be null for no edit, `key` ends the dialog, and the last four fields are the answer and the
    // values the caller must hold afterwards.
    struct TCase {
        const char* what;
        int32 attributes;
        std::function<void(VLDialogs&)> edit;
        const char* key;
        bool changed;
        int32 id;
        const char* name;
        int32 after;
    };
    // Bits outside 0x3C have no box and must pass through. For example 0xC1 shows no box ticked;
    // ticking the purgeable one adds 0x20 and gives 0xE1. With 0x52 the locked box is ticked by
    // 0x10, and clearing it leaves 0x42.
    const std::vector<TCase> cases = {
        {"untouched, system heap and changed bits", 0x42, nullptr, "Return", false, 128, "Greeting", 0x42},
        {"untouched, every box ticked", 0x3C, nullptr, "Return", false, 128, "Greeting", 0x3C},
        {"only the letter case of the name", 0x00, [](VLDialogs& t) { t.SetText(kVLPartInfoName, "GREETING"); },
         "Return", true, 128, "GREETING", 0x00},
        {"a box ticked keeps the bits without a box", 0xC1,
         [](VLDialogs& t) { t.Tick(kVLPartPurgeable, true); }, "Return", true, 128, "Greeting", 0xE1},
        {"a box cleared keeps the changed bit", 0x52, [](VLDialogs& t) { t.Tick(kVLPartLocked, false); }, "Return",
         true, 128, "Greeting", 0x42},
        {"a new id", 0x08, [](VLDialogs& t) { t.SetText(kVLPartResourceID, "-200"); }, "Return", true, -200,
         "Greeting", 0x08},
        {"an emptied name", 0x00, [](VLDialogs& t) { t.SetText(kVLPartInfoName, ""); }, "Return", true, 128, "", 0},
        {"cancelled after edits", 0x04,
         [](VLDialogs& t) {
             // All three values are edited before Escape, so a dialog that stored even one of them
             // on Cancel would fail the checks.
             t.SetText(kVLPartResourceID, "300");
             t.SetText(kVLPartInfoName, "Other");
             t.Tick(kVLPartPreload, false);
         },
         "Escape", false, 128, "Greeting", 0x04},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        int32 id = 128, attributes = c.attributes;
        TQRHeapString name("Greeting");
        // These starting values differ from what every case expects to see, so a script step that
        // never ran is caught by the checks after the run.
        int32 shownID = 0, shownBits = -1;
        std::string shownName;
        TQRScript script;
        // The step runs while the dialog is up. It reads what the dialog shows before making the
        // edit, and it writes to locals of this loop by reference, which works because `RunInfo`
        // returns before they go out of scope.
        When(script, [&]() {
            shownID = Part<TGWEditTextPart>(kVLPartResourceID)->GetIntValue();
            shownName = TextOf(kVLPartInfoName);
            shownBits = TickedBits();
            if (c.edit)
                c.edit(*this);
        });
        script.Key(c.key);
        EXPECT_EQ(RunInfo(script, id, name, attributes), c.changed);
        EXPECT_EQ(shownID, 128);
        EXPECT_EQ(shownName, "Greeting");
        EXPECT_EQ(shownBits, c.attributes & 0x3C);
        EXPECT_EQ(id, c.id);
        EXPECT_STREQ(name.Buffer(), c.name);
        EXPECT_EQ(attributes, c.after);
    }
    EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(VLDialogs, BothDialogsKeepIdsToSixteenBits)
{
    // 32768 and -32769 lie one past each end of the range. 4294967296 is 2 to the 32nd, which
    // would turn into an acceptable 0 if the text were cut to 32 bits before the check.
    for (const char* bad : {"70000", "32768", "-32769", "4294967296"}) {
        SCOPED_TRACE(bad);
        // The counts below are per value: one alert after the info dialog, two after the
        // new-resource dialog. Alerts left from the previous value would satisfy the waits too
        // early.
        fAlerts.alerts.clear();
        // Info: refused with an alert, the dialog stays, a good id then ends it.
        int32 id = 128, attributes = 0;
        TQRHeapString name("n");
        bool stayed = false;
        TQRScript script;
        When(script, [&]() { SetText(kVLPartResourceID, bad);  });
        script.Key("Return");
        // The OK button ends the run a few ticks after Return: the refusal is awaited.
        auto refused = [&]() { return !fAlerts.alerts.empty(); };
        When(
            script,
            [&]() {
                stayed = true;
                SetText(kVLPartResourceID, "32767");
            },
            refused);
        script.Key("Return");
        EXPECT_TRUE(RunInfo(script, id, name, attributes));
        EXPECT_TRUE(stayed);
        EXPECT_EQ(id, 32767);
        ASSERT_EQ(AlertTexts().size(), 1u);
        EXPECT_EQ(AlertTexts()[0], "The ID must lie between -32768 and 32767.");

        // New: the same, the low end accepted.
        TQRFourCC type = 0;
        int32 newID = 128, bits = 0;
        TQRString255 newName;
        TQRScript second;
        When(second, [&]() { SetText(kVLPartResourceID, bad); });
        second.Key("Return");
        // The alerts are not cleared between the two dialogs, so the info dialog's refusal is
        // already the first. Waiting for a second one makes this step follow the new dialog's own
        // refusal.
        When(second, [&]() { SetText(kVLPartResourceID, "-32768"); }, [&]() { return fAlerts.alerts.size() == 2; });
        second.Key("Return");
        EXPECT_TRUE(RunNew(second, type, newID, newName, bits));
        EXPECT_EQ(newID, -32768);
        EXPECT_EQ(AlertTexts().size(), 2u);
    }
}

TEST_F(VLDialogs, NewOffersTheCreatableTypesAndGivesTheCodeTypedLast)
{
    TQRArray<int32> creatable;
    creatable.SetGrowth(8);
    VLGetCreatableTypes(creatable);
    // The cases below choose rows up to 3, which needs at least four types. Asserting it here
    // stops the test before `creatable[3]` is read out of range.
    ASSERT_GT(creatable.GetCount(), 3u);
    // Takes the code apart from its high byte down, so 'ABCD' gives "ABCD". The fifth character is
    // the zero that ends the text.
    auto codeText = [](int32 code) {
        const char chars[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
        return std::string(chars);
    };

    struct TCase {
        const char* what;
        int32 row;             // chosen in the list, -1 for none
        const char* typed;     // then typed into 'RKnd', null for nothing
        TQRFourCC type;        // 0: the row's type
    };
    const std::vector<TCase> cases = {
        {"the first row as given", -1, nullptr, 0},
        {"a row chosen", 3, nullptr, 0},
        {"a row chosen, then a code typed", 2, "ZZZZ", 'ZZZZ'},
        {"a short code is padded with spaces", -1, "AB", 'AB  '},
        {"a long text gives its first four", -1, "ABCDEF", 'ABCD'},
        {"a code no descriptor serves", -1, "q1 !", 'q1 !'},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TQRFourCC type = 0;
        // Every bit is set at the start, while the result must be just the two bits ticked in the
        // script. This shows that the boxes alone decide the attributes and nothing is merged in
        // from the caller's old value.
        int32 id = 128, attributes = -1;
        TQRString255 name;
        std::string shownCode, shownID, chosenCode;
        int32 rows = 0, selected = 0;
        TQRScript script;
        When(script, [&]() {
            TGWListPart* list = Part<TGWListPart>(kVLPartNewTypeList);
            rows = list->GetRowCount();
            list->FindNextSelected(selected);
            shownCode = TextOf(kVLPartNewTypeCode);
            shownID = TextOf(kVLPartResourceID);
            if (c.row >= 0) {
                // The row selected at opening is cleared first, so that the chosen row is the only
                // one. The code field is read after the list has announced the choice and before
                // any typing, because typed text replaces it.
                list->SelectAll(false, false);
                list->SetRowSelected(c.row, true, true);
                list->NotifyActivated();
                chosenCode = TextOf(kVLPartNewTypeCode);
            }
            if (c.typed)
                SetText(kVLPartNewTypeCode, c.typed);
            SetText(kVLPartNewName, "Fresh");
            Tick(kVLPartPreload, true);
            Tick(kVLPartProtected, true);
        });
        script.Key("Return");
        EXPECT_TRUE(RunNew(script, type, id, name, attributes));
        EXPECT_EQ(rows, int32(creatable.GetCount()));
        EXPECT_EQ(selected, 0);
        EXPECT_EQ(shownCode, codeText(creatable[0]));
        EXPECT_EQ(shownID, "128");
        if (c.row >= 0) {
            EXPECT_EQ(chosenCode, codeText(creatable[uint32(c.row)]));
        }
        // A typed code wins over the row, as it came last: row 2 followed by "ZZZZ" expects
        // 'ZZZZ'. Without typing the row decides, and row -1 means the first one, since the list
        // opens with row 0 selected.
        const TQRFourCC expected = c.type ? c.type : creatable[uint32(c.row < 0 ? 0 : c.row)];
        // Compared as text, so that a failure prints readable characters instead of two large
        // numbers.
        EXPECT_EQ(codeText(type), codeText(expected));
        EXPECT_EQ(id, 128);
        EXPECT_STREQ(name.Buffer(), "Fresh");
        EXPECT_EQ(attributes, kVLAttrPreload | kVLAttrProtected);
    }
    EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(VLDialogs, NewRefusesAnEmptyCodeAndCancelStoresNothing)
{
    TQRFourCC type = 'keep';
    int32 id = 200, attributes = 0x55;
    TQRHeapString name("keep");
    bool stayed = false;
    TQRScript script;
    When(script, [&]() {
        SetText(kVLPartNewTypeCode, "");
        // The id is changed as well, so that the 200 found after Escape shows an edit thrown away
        // and not merely a field left alone.
        SetText(kVLPartResourceID, "5");
    });
    script.Key("Return");
    // The step has nothing to edit. It waits for the refusal alert, so that Escape is sent to a
    // dialog that has already turned down OK, and it records that the dialog was still running.
    When(script, [&]() { stayed = true; }, [&]() { return !fAlerts.alerts.empty(); });
    script.Key("Escape");
    EXPECT_FALSE(RunNew(script, type, id, name, attributes));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"The type needs at least one character."});
    EXPECT_EQ(id, 200);
    EXPECT_EQ(attributes, 0x55);
    EXPECT_STREQ(name.Buffer(), "keep");
}

TEST_F(VLDialogs, PicturesOfBothDialogs)
{
    // Info over a resource with two boxes ticked.
    int32 id = 128, attributes = kVLAttrPurgeable | kVLAttrProtected;
    TQRHeapString name("Greeting");
    TQRScript script;
    When(script, [&]() {
        Shoot("resource-info-dialog");
        TGWLeafPart& dialog = *fLayer->GetModalPart();
        TQRPoint size;
        dialog.GetSize(size);
        EXPECT_EQ(PixelOf(*Part<TGWLeafPart>('back'), 4, size.y / 2), 0xEDEDEDu) << "the dialog's background";
        EXPECT_TRUE(HasInk(*Part<TGWEditTextPart>(kVLPartInfoName), 2, 60)) << "the name is drawn in its field";
    });
    script.Key("Escape");
    RunInfo(script, id, name, attributes);

    // New, its type list with the first row chosen.
    TQRFourCC type = 0;
    int32 newID = 128, bits = 0;
    TQRString255 newName;
    TQRScript second;
    When(second, [&]() {
        Shoot("new-resource-dialog");

        TGWListPart* list = Part<TGWListPart>(kVLPartNewTypeList);
        TQRRect first, other;
        list->GetRowRect(0, first);
        list->GetRowRect(1, other);
        // Sampled near the right edge and just under the top of the row, away from the code at the
        // left, so the pixel shows the row's fill and not a letter. The second row is sampled at
        // the same place to show that the fill marks the selection only.
        EXPECT_EQ(PixelOf(*list, first.right - 4, first.top + 2), 0x35359Bu) << "the chosen row";
        EXPECT_NE(PixelOf(*list, other.right - 4, other.top + 2), 0x35359Bu) << "a row not chosen";
        // The code's letters are looked for over a strip of each row instead of at fixed pixels,
        // so their exact shape does not matter. One pixel with all three channels above 0xC0 is
        // enough in the chosen row, and one dark pixel in the other.
        bool white = false, black = false;
        for (int32 x = 5; x < 40; ++x)
            for (int32 y = 1; y < first.Height() - 1; ++y) {
                const uint32 rgb = PixelOf(*list, first.left + x, first.top + y);
                white = white || ((rgb >> 16 & 0xFF) > 0xC0 && (rgb >> 8 & 0xFF) > 0xC0 && (rgb & 0xFF) > 0xC0);
                black = black || PixelOf(*list, other.left + x, other.top + y) < 0x404040u;
            }
        EXPECT_TRUE(white) << "the chosen row's code";
        EXPECT_TRUE(black) << "another row's code";
    });
    second.Key("Escape");
    EXPECT_FALSE(RunNew(second, type, newID, newName, bits));
}

} // namespace
