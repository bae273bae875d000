// The edit text panel: its group, the kind and justification radios both ways, each control
// applied, undone and redone, a code value and a number's own text kept through an apply that
// does not touch them, the value shown again in a newly chosen kind, values no radio stands
// for, and the size of a field that fits its text.
#include "VLPropertyPanelSupport.h"

#include "GWEditTextPart.h"
#include "GWNodePart.h"
#include "GWRadioCluster.h"
#include "VLEditTextPEP.h"

namespace VLPropertyPanelTest {
namespace {

TGWEditTextPart& Edit(TGWLeafPart& part)
{
    return static_cast<TGWEditTextPart&>(part);
}

void SetKind(TGWLeafPart& part, int32 kind)
{
    TGWTextInfo info = Edit(part).GetInfo();
    info.kind = kind;
    Edit(part).SetTextInfo(info);
}

std::string TextAndKind(TGWLeafPart& part)
{
    return std::string(Edit(part).GetText().Buffer()) + " kind " + Str(Edit(part).GetInfo().kind);
}

class EditTextPanel : public TPropertyPanelTest {
protected:
    void SetUp() override
    {
        TPropertyPanelTest::SetUp();
        Panel(kGWEditTextPartClassName);
        fPart = BuildTree({kGWEditTextPartClassName, 'edit', {0, 0, 80, 20}});
        Edit(*fPart.Get()).SetStringValue(TQRHeapString("Hello"));
    }
    void TearDown() override
    {
        fPart = TTree();
        TPropertyPanelTest::TearDown();
    }

public:
    // The user's choice of a radio: the cluster tells the panel.
    void Choose(TQRFourCC cluster, TQRFourCC radio)
    {
        SetInt(cluster, int32(radio));
        ControlOf(cluster).NotifyActivated();
    }

    TTree fPart;
};

TEST_F(EditTextPanel, BuildsItsGroupAndMakesItsCommand)
{
    EXPECT_EQ(GroupTitles(*fPanel.Get()), (std::vector<std::string>{"Leaf Part", "Edit Text"}));
    fPanel->LoadFromPart(*fPart.Get());
    std::unique_ptr<TVLPropertyCommand> command = MakeCommand(*fPart.Get());
    ASSERT_TRUE(command);
    EXPECT_EQ(command->number, kVLCmdEditTextProperties);
}

TEST_F(EditTextPanel, KindsAndJustificationsMapToTheirRadiosBothWays)
{
    struct TKind {
        int32 kind;
        TQRFourCC radio;
        bool code;
    };
    const TKind kinds[] = {
        {kGWTextKindText, kVLRadioAnyText, false},
        {kGWTextKindInteger, kVLRadioInteger, false},
        {kGWTextKindReal, kVLRadioReal, false},
        {kGWTextKindCode, kVLRadioInteger, true},
    };
    for (const TKind& k : kinds) {
        SCOPED_TRACE(k.kind);
        // Shown: from a part of each kind.
        SetKind(*fPart.Get(), k.kind);
        SetBool('Four', false);
        fPanel->LoadFromPart(*fPart.Get());
        EXPECT_EQ(IntOf('TxtT'), int32(k.radio));
        EXPECT_EQ(BoolOf('Four'), k.code);
        // Applied: from the radios onto a part of another kind.
        SetKind(*fPart.Get(), k.kind == kGWTextKindReal ? kGWTextKindText : kGWTextKindReal);
        ASSERT_TRUE(Apply(*fPart.Get()));
        EXPECT_EQ(Edit(*fPart.Get()).GetInfo().kind, k.kind);
        Undo();
    }
    struct TJustify {
        int32 value;
        TQRFourCC radio;
    };
    const TJustify justifications[] = {
        {1, kVLRadioJustifyLeft},
        {kGWTextJustifyCenter, kVLRadioJustifyCenter},
        {kGWTextJustifyRight, kVLRadioJustifyRight},
        {8, kVLRadioJustifyDefault},
    };
    for (const TJustify& j : justifications) {
        SCOPED_TRACE(j.value);
        TGWTextInfo info = Edit(*fPart.Get()).GetInfo();
        info.justification = j.value;
        Edit(*fPart.Get()).SetTextInfo(info);
        fPanel->LoadFromPart(*fPart.Get());
        EXPECT_EQ(IntOf('Just'), int32(j.radio));
        info.justification = j.value == 1 ? 8 : 1;
        Edit(*fPart.Get()).SetTextInfo(info);
        ASSERT_TRUE(Apply(*fPart.Get()));
        EXPECT_EQ(Edit(*fPart.Get()).GetInfo().justification, j.value);
        Undo();
    }
}

TEST_F(EditTextPanel, EachPropertyAppliesUndoesAndRedoes)
{
    auto info = [](TGWLeafPart& p) { return Edit(p).GetInfo(); };
    const std::vector<TPropertyCase> cases = {
        {"ETtl", [](TPropertyPanelTest& t) { t.SetText('ETtl', "Bye"); }, TextAndKind, "Bye kind 0"},
        {"MaxL", [](TPropertyPanelTest& t) { t.SetInt('MaxL', 12); },
         [info](TGWLeafPart& p) { return Str(info(p).maxLength); }, "12"},
        {"Rang", [](TPropertyPanelTest& t) { t.SetBool('Rang', true); },
         [info](TGWLeafPart& p) { return Str(info(p).rangeCheck); }, "1"},
        {"MinV", [](TPropertyPanelTest& t) { t.SetReal('MinV', -2.5f); },
         [info](TGWLeafPart& p) { return Str(int64_t(info(p).minimum * 10)); }, "-25"},
        {"MaxV", [](TPropertyPanelTest& t) { t.SetReal('MaxV', 40.5f); },
         [info](TGWLeafPart& p) { return Str(int64_t(info(p).maximum * 10)); }, "405"},
        {"Mult", [](TPropertyPanelTest& t) { t.SetBool('Mult', true); },
         [info](TGWLeafPart& p) { return Str(info(p).multiLine); }, "1"},
        {"FilP", [](TPropertyPanelTest& t) { t.SetBool('FilP', true); },
         [](TGWLeafPart& p) { return Str(Edit(p).IsFitToText()); }, "1"},
        {"Just", [](TPropertyPanelTest& t) { t.SetInt('Just', int32(kVLRadioJustifyRight)); },
         [info](TGWLeafPart& p) { return Str(info(p).justification); }, Str(kGWTextJustifyRight)},
        // Text and kind together; undo gives back both.
        {"TxtT and ETtl",
         [](TPropertyPanelTest& t) {
             static_cast<EditTextPanel&>(t).Choose('TxtT', kVLRadioInteger);
             t.SetText('ETtl', "42");
         },
         TextAndKind, "42 kind 1"},
        {"a code", [](TPropertyPanelTest& t) {
             t.SetInt('TxtT', int32(kVLRadioInteger));
             t.SetBool('Four', true);
             t.SetText('ETtl', "'Titl'");
         },
         TextAndKind, "'Titl' kind 3"},
    };
    ExpectRoundTrips(*this, *fPart.Get(), cases);
}

TEST_F(EditTextPanel, ACodeValueSurvivesAnApplyThatDoesNotTouchIt)
{
    SetKind(*fPart.Get(), kGWTextKindCode);
    Edit(*fPart.Get()).SetIntValue(int32('Titl'));
    ASSERT_EQ(TextAndKind(*fPart.Get()), "'Titl' kind 3");
    struct TCase {
        const char* what;
        const char* typed;  // into 'ETtl', or nothing
        int32 value;
    };
    const TCase cases[] = {
        {"only the length changed", nullptr, int32('Titl')},
        {"another code typed", "'Wind'", int32('Wind')},
        {"digits typed", "1234", 1234},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        fPanel->LoadFromPart(*fPart.Get());
        EXPECT_EQ(TextOf('ETtl'), "'Titl'");
        SetInt('MaxL', 40);
        if (c.typed)
            SetText('ETtl', c.typed);
        ASSERT_TRUE(Apply(*fPart.Get()));
        EXPECT_EQ(Edit(*fPart.Get()).GetIntValue(), c.value);
        EXPECT_EQ(Edit(*fPart.Get()).GetInfo().kind, kGWTextKindCode);
        Undo();
        EXPECT_EQ(Edit(*fPart.Get()).GetIntValue(), int32('Titl'));
    }
}

// A number's own spelling ("" or "007" in an integer or real field) stays through an apply that
// leaves the value alone, and every undo gives the exact text back.
TEST_F(EditTextPanel, ANumbersOwnTextSurvivesAnApplyThatDoesNotTouchItAndEveryUndo)
{
    struct TCase {
        int32 kind;
        const char* text;
        const char* typed;
        const char* applied;
    };
    const TCase cases[] = {
        {kGWTextKindInteger, "", nullptr, ""},
        {kGWTextKindInteger, "007", nullptr, "007"},
        {kGWTextKindReal, "", nullptr, ""},
        {kGWTextKindInteger, "", "12", "12"},
        {kGWTextKindInteger, "007", "8", "8"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " kind " + Str(c.kind));
        SetKind(*fPart.Get(), c.kind);
        Edit(*fPart.Get()).SetStringValue(TQRHeapString(c.text));
        const std::string before = WrittenPart(*fPart.Get());
        fPanel->LoadFromPart(*fPart.Get());
        SetInt('MaxL', 40);
        if (c.typed)
            SetText('ETtl', c.typed);
        ASSERT_TRUE(Apply(*fPart.Get()));
        EXPECT_EQ(std::string(Edit(*fPart.Get()).GetText().Buffer()), c.applied);
        Undo();
        EXPECT_EQ(WrittenPart(*fPart.Get()), before) << "undone exactly";
    }
}

TEST_F(EditTextPanel, AnEmptyNumberFieldStaysEmptyThroughAnApplyThatDoesNotTouchIt)
{
    // An empty text reads as 0; setting 0 again would write "0" (or "0.00") over it when
    // another property is applied.
    for (int32 kind : {kGWTextKindInteger, kGWTextKindReal}) {
        SCOPED_TRACE(kind);
        SetKind(*fPart.Get(), kind);
        Edit(*fPart.Get()).SetStringValue(TQRHeapString(""));
        const std::string before = WrittenPart(*fPart.Get());
        fPanel->LoadFromPart(*fPart.Get());
        SetInt('PosX', 7);
        ASSERT_TRUE(Apply(*fPart.Get()));
        EXPECT_EQ(Edit(*fPart.Get()).GetText().GetByteLength(), 0);
        Undo();
        EXPECT_EQ(WrittenPart(*fPart.Get()), before);
        // A typed number still applies, and its undo gives the empty text back.
        fPanel->LoadFromPart(*fPart.Get());
        SetText('ETtl', "12");
        ASSERT_TRUE(Apply(*fPart.Get()));
        EXPECT_EQ(TextAndKind(*fPart.Get()).substr(0, 2), "12");
        Undo();
        EXPECT_EQ(Edit(*fPart.Get()).GetText().GetByteLength(), 0);
        Redo();
        EXPECT_EQ(TextAndKind(*fPart.Get()).substr(0, 2), "12");
    }
}

TEST_F(EditTextPanel, LinesGoOnlyWithTextAndANewKindReformatsTheValueBeforeAnyApply)
{
    // Lines checked with an integer kind store no lines.
    fPanel->LoadFromPart(*fPart.Get());
    SetBool('Mult', true);
    SetInt('TxtT', int32(kVLRadioInteger));
    ASSERT_TRUE(Apply(*fPart.Get()));
    EXPECT_FALSE(Edit(*fPart.Get()).GetInfo().multiLine);
    Undo();

    // Real chosen: 'ETtl' shows its number as a real at once, the part keeps its text.
    Edit(*fPart.Get()).SetStringValue(TQRHeapString("3"));
    fPanel->LoadFromPart(*fPart.Get());
    Choose('TxtT', kVLRadioReal);
    const std::string shown = TextOf('ETtl');
    EXPECT_NE(shown, "3");
    EXPECT_EQ(std::stof(shown), 3.0f);
    EXPECT_EQ(TextAndKind(*fPart.Get()), "3 kind 0");
    ASSERT_TRUE(Apply(*fPart.Get()));
    EXPECT_EQ(Edit(*fPart.Get()).GetInfo().kind, kGWTextKindReal);
    EXPECT_EQ(Edit(*fPart.Get()).GetRealValue(), 3.0f);
    Undo();
    EXPECT_EQ(TextAndKind(*fPart.Get()), "3 kind 0");
    // Integer chosen after a real text: shown as an integer.
    SetText('ETtl', "7.0");
    Choose('TxtT', kVLRadioInteger);
    EXPECT_EQ(TextOf('ETtl'), "7");
}

TEST_F(EditTextPanel, AKindOrJustificationNoRadioStandsForIsKeptUntilARadioIsChosen)
{
    TGWTextInfo info = Edit(*fPart.Get()).GetInfo();
    info.kind = 5;
    info.justification = 3;
    Edit(*fPart.Get()).SetTextInfo(info);
    fPanel->LoadFromPart(*fPart.Get());
    SetInt('MaxL', 9);
    ASSERT_TRUE(Apply(*fPart.Get()));
    EXPECT_EQ(Edit(*fPart.Get()).GetInfo().kind, 5);
    EXPECT_EQ(Edit(*fPart.Get()).GetInfo().justification, 3);
    EXPECT_EQ(Edit(*fPart.Get()).GetInfo().maxLength, 9);
    Undo();
    // A radio chosen then counts.
    fPanel->LoadFromPart(*fPart.Get());
    const TQRFourCC otherKind = IntOf('TxtT') == int32(kVLRadioReal) ? kVLRadioAnyText : kVLRadioReal;
    const TQRFourCC otherJustify =
        IntOf('Just') == int32(kVLRadioJustifyLeft) ? kVLRadioJustifyRight : kVLRadioJustifyLeft;
    SetInt('TxtT', int32(otherKind));
    SetInt('Just', int32(otherJustify));
    ASSERT_TRUE(Apply(*fPart.Get()));
    EXPECT_EQ(VLKindRadio(Edit(*fPart.Get()).GetInfo().kind), otherKind);
    EXPECT_EQ(VLJustifyRadio(Edit(*fPart.Get()).GetInfo().justification), otherJustify);
}

// A field that fits its text is set no smaller than its parent, yet a read one may be smaller
// (as in several of the data file's panels). The command gives it the size it records, applied
// and undone alike.
TEST_F(EditTextPanel, AFieldThatFitsItsTextKeepsItsReadSizeThroughApplyUndoAndRedo)
{
    TTree tree = BuildTree({"TGWNodePart", 'node', {0, 0, 236, 554},
                            {{kGWEditTextPartClassName, 'edit', {4, 22, 232, 60}}}});
    TGWLeafPart& field = *static_cast<TGWNodePart&>(*tree.Get()).GetChildAt(0);
    TGWTextInfo info = Edit(field).GetInfo();
    info.multiLine = 1;
    Edit(field).SetTextInfo(info);
    Edit(field).SetFitToText(true);
    auto size = [&] {
        TQRPoint at, extent;
        field.GetPosition(at);
        field.GetSize(extent);
        return Str(at.x) + "," + Str(at.y) + " " + Str(extent.x) + "x" + Str(extent.y);
    };
    ASSERT_EQ(size(), "4,22 228x38");
    struct TCase {
        const char* what;
        std::function<void(EditTextPanel&)> set;
        std::string applied;
    };
    const std::vector<TCase> cases = {
        {"another property", [](EditTextPanel& t) { t.SetInt('MaxL', 40); }, "4,22 228x38"},
        {"a new text", [](EditTextPanel& t) { t.SetText('ETtl', "Two\rlines"); }, "4,22 228x38"},
        {"fitting turned off", [](EditTextPanel& t) { t.SetBool('FilP', false); }, "4,22 228x38"},
        {"a smaller size typed",
         [](EditTextPanel& t) {
             t.SetInt('SizX', 100);
             t.SetInt('SizY', 30);
         },
         "4,22 100x30"},
        {"a new place", [](EditTextPanel& t) { t.SetInt('PosX', 30); }, "30,22 228x38"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = WrittenPart(*tree.Get());
        fPanel->LoadFromPart(field);
        c.set(*this);
        ASSERT_TRUE(Apply(field));
        EXPECT_EQ(size(), c.applied);
        const std::string applied = WrittenPart(*tree.Get());
        Undo();
        EXPECT_EQ(WrittenPart(*tree.Get()), before);
        EXPECT_TRUE(Edit(field).IsFitToText());
        Redo();
        EXPECT_EQ(WrittenPart(*tree.Get()), applied);
        Undo();
    }
    // The framework's own rule still holds outside the command.
    field.SetSize({228, 38}, false, false);
    EXPECT_EQ(size(), "4,22 236x554");
}

} // namespace
} // namespace VLPropertyPanelTest
