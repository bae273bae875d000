// The slider panels: their groups, each control applied, undone and redone on both sliders, the
// units typed values are read in, the thumb count, the travel limits, the thumbs beyond the
// third, and a new circular slider.
#include "VLPropertyPanelSupport.h"

#include "GWCircularSliderPart.h"
#include "GWEditTextPart.h"
#include "GWLinearSliderPart.h"
#include "GWRadioCluster.h"
#include "VLPartEditorPlugin.h"
#include "VLSlidersPEP.h"
#include "VLStaticTextPEP.h"

#include <cmath>
#include <sstream>

namespace VLPropertyPanelTest {
namespace {

// The fixture owns the slider under test in fPart, while the base class holds the panel in fPanel.
// MakeSlider has to run before a test uses either, since it builds the panel and the part together
// for one class name.
class SliderPanels : public TPropertyPanelTest {
protected:
    void TearDown() override
    {
        // The slider is let go before the base class tears down, so it does not outlive what the
        // base class set up.
        fPart = TTree();
        TPropertyPanelTest::TearDown();
    }

public:
    // A slider of the class with one thumb at 4 in 0 to 10.
    TGWBasicSliderPart& MakeSlider(const char* className)
    {
        // A second call replaces both panel and part, which lets one test loop over the two slider
        // classes.
        Panel(className);
        fPart = BuildTree({className, 'sldr', {0, 0, 140, 35}});
        TGWBasicSliderPart& slider = Slider(*fPart.Get());
        slider.InitValues(1, 0, 10, 0, kGWSliderPlain, 0);
        // The value 4 is neither end of the range, so a thumb wrongly moved to the minimum or
        // maximum shows in the text that Model gives.
        const float four = 4;
        slider.SetValue(&four, kGWTypeFloat, false, false);
        return slider;
    }
    // A cluster's value is the ID of its chosen radio. The activation is sent by hand after it, so
    // the panel also reacts as to a click, for example by opening the value fields of the added
    // thumbs.
    void Choose(TQRFourCC cluster, TQRFourCC radio)
    {
        SetInt(cluster, int32(radio));
        ControlOf(cluster).NotifyActivated();
    }
    // The cast is unchecked, here and in Linear: the caller must know that the part is of that
    // class.
    static TGWBasicSliderPart& Slider(TGWLeafPart& part) { return static_cast<TGWBasicSliderPart&>(part); }
    static TGWLinearSliderPart& Linear(TGWLeafPart& part) { return static_cast<TGWLinearSliderPart&>(part); }

    TTree fPart;
};

// Default stream formatting drops trailing zeros, so 4.0f gives "4" and 2.5f gives "2.5", and the
// expected texts can be written by hand.
std::string Num(float value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// The value model as one line: range, thumbs, snap, kind, layout and decimals.
std::string Model(TGWLeafPart& part)
{
    TGWBasicSliderPart& slider = SliderPanels::Slider(part);
    std::ostringstream text;
    text << slider.GetMinimum() << ".." << slider.GetMaximum() << " thumbs";
    // Thumbs are numbered from 1, and the loop follows the part's own count, so a lost or added
    // thumb changes the text.
    for (int32 i = 1; i <= slider.GetThumbCount(); ++i)
        text << ' ' << slider.GetValueAt(i);
    text << " snap " << slider.GetSnap() << " kind " << slider.GetDisplayKind() << " layout "
         << slider.GetDisplayMode() << " decimals " << slider.GetDecimals();
    return text.str();
}

// The limits are printed even when they are not in force, so a test can see that undo brings back
// stored limits as well as the flag.
std::string Travel(TGWLeafPart& part)
{
    TGWLinearSliderPart& slider = SliderPanels::Linear(part);
    return std::string(slider.HasSubRange() ? "kept to " : "free ") + Num(slider.GetSubRangeMinimum()) + ".." +
           Num(slider.GetSubRangeMaximum());
}

// The control and value are captured by copy because the edit runs later, inside ExpectRoundTrips,
// when these parameters are gone.
auto TypeReal(TQRFourCC control, float value)
{
    return [control, value](TPropertyPanelTest& t) { t.SetReal(control, value); };
}
auto TypeInt(TQRFourCC control, int32 value)
{
    return [control, value](TPropertyPanelTest& t) { t.SetInt(control, value); };
}
auto ChooseRadio(TQRFourCC cluster, TQRFourCC radio)
{
    // The downcast holds only when the running test uses the SliderPanels fixture, so this edit
    // cannot go into another fixture's table.
    return [cluster, radio](TPropertyPanelTest& t) { static_cast<SliderPanels&>(t).Choose(cluster, radio); };
}

TEST_F(SliderPanels, BuildWithTheirGroupsInOrderAndRefuseOtherParts)
{
    struct TCase {
        const char* className;
        std::vector<std::string> groups;
    };
    const TCase cases[] = {
        {kGWLinearSliderPartClassName, {"Leaf Part", "Slider", "Linear Sld"}},
        {kGWCircularSliderPartClassName, {"Leaf Part", "Slider", "Circular Sld"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.className);
        MakeSlider(c.className);
        EXPECT_EQ(GroupTitles(*fPanel.Get()), c.groups);
        // The matching class must load without an exception before the refusals below mean
        // anything.
        fPanel->LoadFromPart(*fPart.Get());
        std::unique_ptr<TVLPropertyCommand> command = MakeCommand(*fPart.Get());
        ASSERT_TRUE(command);
        EXPECT_EQ(command->number, kVLCmdSliderProperties);
        // The other slider class is refused as much as a plain node.
        const char* other = c.className == kGWLinearSliderPartClassName ? kGWCircularSliderPartClassName
                                                                         : kGWLinearSliderPartClassName;
        for (const char* className : {other, kGWNodePartClassName}) {
            TTree part = BuildTree({className, 'othr'});
            // Loading and making a command are tried separately, since each has to check the class
            // of the part by itself.
            for (bool load : {true, false}) {
                try {
                    if (load)
                        fPanel->LoadFromPart(*part.Get());
                    else
                        MakeCommand(*part.Get());
                    // This is reached only if nothing was thrown. An exception of another type
                    // passes the handler below and fails the test too.
                    ADD_FAILURE() << className << " taken";
                } catch (const TQRException& e) {
                    EXPECT_EQ(e.GetCode(), kQRErrInternal);
                }
            }
        }
    }
}

TEST_F(SliderPanels, EachSliderPropertyAppliesUndoesAndRedoesOnBothSliders)
{
    // Each case gives a name, an edit of the panel, a reader of the part and the text expected
    // after applying. Most read the whole Model, so a side effect on a neighbouring property fails
    // as well. The radios count from one and the stored values from zero: 'RDO4' gives kind 3 and
    // 'RDP3' gives layout 2.
    const std::vector<TPropertyCase> cases = {
        {"SlTi", [](TPropertyPanelTest& t) { t.SetText('SlTi', "Volume"); },
         [](TGWLeafPart& p) { return std::string(Slider(p).GetTitle().Buffer()); }, "Volume"},
        {"SMin", TypeReal('SMin', -5), Model, "-5..10 thumbs 4 snap 0 kind 0 layout 0 decimals 0"},
        {"SMax", TypeReal('SMax', 20), Model, "0..20 thumbs 4 snap 0 kind 0 layout 0 decimals 0"},
        {"SVa1", TypeReal('SVa1', 7), Model, "0..10 thumbs 7 snap 0 kind 0 layout 0 decimals 0"},
        // The added thumbs stand at the new maximum before the typed values reach them.
        {"RTh3 with values and a wider range",
         [](TPropertyPanelTest& t) {
             // 15 and 18 lie above the old maximum of 10, so this case passes only if the range is
             // widened to 20 before the thumbs are placed. 'SVa1' is not typed, and the first
             // thumb stays at 4.
             static_cast<SliderPanels&>(t).Choose('SNbT', kVLRadioThreeThumbs);
             t.SetReal('SMax', 20);
             t.SetReal('SVa2', 15);
             t.SetReal('SVa3', 18);
         },
         Model, "0..20 thumbs 4 15 18 snap 0 kind 0 layout 0 decimals 0"},
        {"RTh2 keeps the typed second value", [](TPropertyPanelTest& t) {
             // Without the typed 6, the added thumb would stand at the maximum, 10.
             static_cast<SliderPanels&>(t).Choose('SNbT', kVLRadioTwoThumbs);
             t.SetReal('SVa2', 6);
         },
         Model, "0..10 thumbs 4 6 snap 0 kind 0 layout 0 decimals 0"},
        {"SSpV", TypeReal('SSpV', 2), Model, "0..10 thumbs 4 snap 2 kind 0 layout 0 decimals 0"},
        {"ST2I", TypeInt('ST2I', kGWSkinRoundThumb), [](TGWLeafPart& p) { return Str(Slider(p).GetSkinID(1)); },
         Str(kGWSkinRoundThumb)},
        {"RDO4", ChooseRadio('DOpt', 'RDO4'), Model, "0..10 thumbs 4 snap 0 kind 3 layout 0 decimals 0"},
        {"RDP3", ChooseRadio('RDPO', 'RDP3'), Model, "0..10 thumbs 4 snap 0 kind 0 layout 2 decimals 0"},
        {"NBDC", TypeInt('NBDC', 3), Model, "0..10 thumbs 4 snap 0 kind 0 layout 0 decimals 3"},
    };
    for (const char* className : {kGWLinearSliderPartClassName, kGWCircularSliderPartClassName}) {
        SCOPED_TRACE(className);
        MakeSlider(className);
        ExpectRoundTrips(*this, *fPart.Get(), cases);
        // After the last case the slider must be as MakeSlider left it, or an undo has left
        // something behind.
        EXPECT_EQ(Model(*fPart.Get()), "0..10 thumbs 4 snap 0 kind 0 layout 0 decimals 0");
    }
}

TEST_F(SliderPanels, EachLinearPropertyAppliesUndoesAndRedoes)
{
    TGWLinearSliderPart& slider = Linear(MakeSlider(kGWLinearSliderPartClassName));
    // The limits are stored while the flag is off. The 'CstR' case can then tick the box alone and
    // expect "kept to 1..9".
    slider.SetSubRange(false, 1, 9);
    auto rail = [](int32 index) {
        // The index is captured by value, since the inner lambda is called after the outer one has
        // returned.
        return [index](TGWLeafPart& p) { return Str(Linear(p).GetRailSkinID(index)); };
    };
    auto split = [](TGWLeafPart& p) {
        float start = 0, end = 0;
        Linear(p).GetTitleSplit(start, end);
        return std::string(Linear(p).HasTitleSplit() ? "own " : "none ") + Num(start) + "-" + Num(end);
    };
    // The box is ticked along with both limits, because Travel would otherwise report the pair as
    // "free".
    auto travel = [](float from, float to) {
        return [from, to](TPropertyPanelTest& t) {
            t.SetBool('CstR', true);
            t.SetReal('MnDp', from);
            t.SetReal('MxDp', to);
        };
    };
    const std::vector<TPropertyCase> cases = {
        {"SR1I", TypeInt('SR1I', kGWSkinRailMiddle), rail(1), Str(kGWSkinRailMiddle)},
        {"SR3I", TypeInt('SR3I', kGWSkinRailGroove), rail(3), Str(kGWSkinRailGroove)},
        {"RDS3", ChooseRadio('SDSc', 'RDS3'), [](TGWLeafPart& p) { return Str(Linear(p).GetScaleKind()); }, "2"},
        {"CstR", [](TPropertyPanelTest& t) { t.SetBool('CstR', true); }, Travel, "kept to 1..9"},
        {"MnDp and MxDp", travel(2, 8), Travel, "kept to 2..8"},
        // Limits outside the range are the range's ends; a reversed pair is the whole range.
        {"MnDp below the minimum", travel(-5, 8), Travel, "kept to 0..8"},
        {"MxDp above the maximum", travel(2, 30), Travel, "kept to 2..10"},
        {"reversed travel", travel(8, 2), Travel, "kept to 0..10"},
        {"UTVR and TVRa",
         [](TPropertyPanelTest& t) {
             // The slider has layout 0 here, for which the next test finds both split controls
             // closed, and the flag and pair are still applied. The one control takes its two
             // numbers together as a vector.
             t.SetBool('UTVR', true);
             const float pair[2] = {30, 70};
             VLPanel::ShowTypedValue(&t.ControlOf('TVRa'), kGWTypeVector2, pair);
         },
         split, "own 30-70"},
    };
    ExpectRoundTrips(*this, *fPart.Get(), cases);
    // Both the flag and the stored limits are back where the set-up put them.
    EXPECT_EQ(Travel(*fPart.Get()), "free 1..9");
}

TEST_F(SliderPanels, TheSplitControlsAreOpenOnlyForTheSplitLayout)
{
    TGWLinearSliderPart& slider = Linear(MakeSlider(kGWLinearSliderPartClassName));
    struct TCase {
        int32 layout;
        bool own;
        bool useOpen, splitOpen;
    };
    // 'UTVR' is open for layout 2 alone, and 'TVRa' needs the part's own split as well: layout 2
    // with no own split opens the first and leaves the second closed.
    const TCase cases[] = {
        {0, true, false, false}, {1, true, false, false}, {2, false, true, false}, {2, true, true, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(Str(c.layout) + (c.own ? " own" : " none"));
        slider.SetDisplayMode(c.layout);
        slider.SetTitleSplit(c.own, 25, 75);
        // The part was changed directly, so the panel must be loaded again before its controls can
        // show the new state.
        fPanel->LoadFromPart(*fPart.Get());
        EXPECT_EQ(ControlOf('UTVR').IsEnabled(), c.useOpen);
        // The box shows the part's flag even while it is closed.
        EXPECT_EQ(BoolOf('UTVR'), c.own);
        EXPECT_EQ(ControlOf('TVRa').IsEnabled(), c.splitOpen);
    }
    float pair[2] = {};
    ControlOf('TVRa').GetValue(pair, kGWTypeVector2);
    EXPECT_EQ(Num(pair[0]) + "-" + Num(pair[1]), "25-75");
}

TEST_F(SliderPanels, TypedValuesAreReadInTheUnitsThePartShows)
{
    TGWBasicSliderPart& slider = MakeSlider(kGWLinearSliderPartClassName);
    // Shown as times 100: 10 shows as 1000, and a typed 500 is 5.
    slider.SetDisplayKind(kGWSliderFraction);
    fPanel->LoadFromPart(*fPart.Get());
    EXPECT_FLOAT_EQ(VLPanel::RealOf(&ControlOf('SMax')), 1000);
    EXPECT_FLOAT_EQ(VLPanel::RealOf(&ControlOf('SVa1')), 400);
    // With the factor of 100, the typed 500 becomes a maximum of 5 and 250 a thumb at 2.5.
    SetReal('SMax', 500);
    SetReal('SVa1', 250);
    ASSERT_TRUE(Apply(*fPart.Get()));
    EXPECT_EQ(Model(*fPart.Get()), "0..5 thumbs 2.5 snap 0 kind 1 layout 0 decimals 0");
    // A new kind chosen with typed values: they are still read with the kind the part had.
    fPanel->LoadFromPart(*fPart.Get());
    Choose('DOpt', 'RDO1');
    // 800 is stored as 8 because the part still has the fraction kind when the text is read; read
    // as plain it would be 800. The untouched thumb stays at 2.5.
    SetReal('SMax', 800);
    ASSERT_TRUE(Apply(*fPart.Get()));
    EXPECT_EQ(Model(*fPart.Get()), "0..8 thumbs 2.5 snap 0 kind 0 layout 0 decimals 0");
    // Two commands were applied, so two undos are needed. The kind ends as 1, not 0, because
    // SetDisplayKind was called directly on the part and is not a command.
    Undo();
    Undo();
    EXPECT_EQ(Model(*fPart.Get()), "0..10 thumbs 4 snap 0 kind 1 layout 0 decimals 0");
}

TEST_F(SliderPanels, TheThumbCountOpensTheValueFieldsOfItsThumbs)
{
    MakeSlider(kGWLinearSliderPartClassName);
    fPanel->LoadFromPart(*fPart.Get());
    // One thumb in 0 to 10: the other two show the maximum, closed.
    EXPECT_FLOAT_EQ(VLPanel::RealOf(&ControlOf('SVa2')), 10);
    EXPECT_FLOAT_EQ(VLPanel::RealOf(&ControlOf('SVa3')), 10);
    struct TCase {
        TQRFourCC radio;
        bool second, third;
    };
    // The counts go down from three to one, so the second and third steps each have to close a
    // field the step before left open.
    const TCase cases[] = {{kVLRadioThreeThumbs, true, true},
                           {kVLRadioTwoThumbs, true, false},
                           {kVLRadioOneThumb, false, false}};
    EXPECT_FALSE(ControlOf('SVa2').IsEnabled());
    for (const TCase& c : cases) {
        Choose('SNbT', c.radio);
        EXPECT_EQ(ControlOf('SVa2').IsEnabled(), c.second) << c.radio;
        EXPECT_EQ(ControlOf('SVa3').IsEnabled(), c.third) << c.radio;
    }
    // The snap is stored as none when above 100.
    Slider(*fPart.Get()).SetSnap(5);
    // The snap of 5 was set on the part itself. It gives undo a value to return to that differs
    // from the 0 stored for 150.
    fPanel->LoadFromPart(*fPart.Get());
    SetReal('SSpV', 150);
    ASSERT_TRUE(Apply(*fPart.Get()));
    EXPECT_EQ(Num(Slider(*fPart.Get()).GetSnap()), "0");
    Undo();
    EXPECT_EQ(Num(Slider(*fPart.Get()).GetSnap()), "5");
}

TEST_F(SliderPanels, ThumbsBeyondTheThirdAreKeptWhileTheCountIsLeftAlone)
{
    TGWBasicSliderPart& slider = MakeSlider(kGWLinearSliderPartClassName);
    // The list holds the minimum, the thumbs in order and the maximum. Its 7 numbers thus make
    // five thumbs, at 1 to 5, in the range 0 to 10.
    const float values[] = {0, 1, 2, 3, 4, 5, 10};
    slider.SetValueList(values, 7);
    fPanel->LoadFromPart(*fPart.Get());
    // No radio stands for five thumbs, so none is chosen and the cluster reports 0. This is how
    // the panel can tell an untouched count from a chosen one.
    EXPECT_EQ(VLChosenRadio(ControlAs<TGWRadioCluster>('SNbT')), 0u);
    EXPECT_TRUE(ControlOf('SVa3').IsEnabled());
    // Changing just the title must not cut the thumbs to the three that have fields.
    SetText('SlTi', "Five");
    ASSERT_TRUE(Apply(*fPart.Get()));
    EXPECT_EQ(Model(*fPart.Get()), "0..10 thumbs 1 2 3 4 5 snap 0 kind 0 layout 0 decimals 0");
    // A count chosen is the count; undo gives the five thumbs back.
    fPanel->LoadFromPart(*fPart.Get());
    Choose('SNbT', kVLRadioTwoThumbs);
    ASSERT_TRUE(Apply(*fPart.Get()));
    EXPECT_EQ(Model(*fPart.Get()), "0..10 thumbs 1 2 snap 0 kind 0 layout 0 decimals 0");
    // One undo takes back the count alone; the title from the earlier command stays applied.
    Undo();
    EXPECT_EQ(Model(*fPart.Get()), "0..10 thumbs 1 2 3 4 5 snap 0 kind 0 layout 0 decimals 0");
}

TEST_F(SliderPanels, ANewCircularSliderHasThreeThumbsAtTheTopOfItsHalfCircle)
{
    TVLPluginDescriptor* descriptor = VLFindPluginDescriptor(kGWCircularSliderPartClassName);
    ASSERT_TRUE(descriptor);
    TQRCountedPtr<TGWLeafPart> made;
    descriptor->NewPart('circ', &made);
    ASSERT_TRUE(made);
    TTree part(made);
    TGWBasicSliderPart& slider = Slider(*part.Get());
    ASSERT_EQ(slider.GetThumbCount(), 3);
    // The range runs from minus to plus half of pi, a half circle in radians.
    EXPECT_FLOAT_EQ(slider.GetMinimum(), -1.5707964f);
    // The loop goes one past the three thumbs on purpose: index 4 gives the maximum, so the thumbs
    // are checked to stand exactly at it.
    for (int32 i = 1; i <= 4; ++i)
        EXPECT_FLOAT_EQ(slider.GetValueAt(i), 1.5707964f) << i;
    // The linear slider is as its class makes it.
    TQRCountedPtr<TGWLeafPart> line;
    VLFindPluginDescriptor(kGWLinearSliderPartClassName)->NewPart('line', &line);
    TTree linear(line);
    EXPECT_EQ(Slider(*line.Get()).GetThumbCount(), 1);
}

} // namespace
} // namespace VLPropertyPanelTest
