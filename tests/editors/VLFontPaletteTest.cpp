// The font palette on the layer window with a fixed list of installed fonts: how it loads, the
// font menu it builds, what each control does to the composed font and when the font goes out
// to the listeners, which editor it serves, the font menu item's size and drawing, and a
// picture of the palette.
#include "VLFontPalette.h"

#include "VLDocument.h"
#include "VLEditorParts.h"
#include "VLPartEditorClasses.h"
#include "VLPartEditorServices.h"
#include "VLPreferences.h"
#include "VLWindowPartEditorDescriptor.h"

#include "GWCheckboxPart.h"
#include "GWEditTextPart.h"
#include "GWHandler.h"
#include "GWPartRegistry.h"
#include "GWSolidColorPart.h"
#include "GWStaticTextPart.h"
#include "GWTextPopupPart.h"
#include "QRFontList.h"

#include "gwf/GWLayerWindowFixture.h"
#include "gwf/GWPartStreamSupport.h"
#include "graphics/FontTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace GWTest;

// Installed fonts as a user may have them: a family with hyphenated variants, a plain one and
// the interface family. All are drawn from the interface files.
class TInstalledFonts : public TQRSystemFontCatalog {
public:
    // Reports five faces. Arial-Italic alone has the italic flag and the italic file; Arial-Bold
    // is left unflagged and uses the upright file, so its hyphenated name is what ties it to
    // Arial.
    void ListFaces(TQRArray<TQRSystemFontFace>& out) override
    {
        for (const char* name : {"Arial", "Arial-Bold", "Arial-Italic", "Courier", "DejaVu Sans"}) {
            TQRSystemFontFace face;
            face.name.AssignCString(name);
            face.fullName.AssignCString(name);
            face.italic = std::string(name) == "Arial-Italic";
            face.path.AssignCString((face.italic ? kItalicPath : kSansPath).c_str());
            out.Append(std::move(face));
        }
    }
    void GetGUIFamily(TQRString& out) override { out.AssignCString("DejaVu Sans"); }
};

// Records the fonts broadcast to it.
class TFontListener final : public TGWHandler {
public:
    // The data pointer is read as a font for kVLMsgApplyFont alone, since other messages may carry
    // something else or nothing. The font is copied, so a test can compare it after the palette
    // has changed, and every message still goes on to the base class.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        if (type == kVLMsgApplyFont)
            fonts.push_back(*static_cast<const TQRFontSpec*>(data));
        return TGWHandler::HandleMessage(type, sender, data);
    }
    // In order of arrival, so back() is the latest broadcast and the size is the total since the
    // last clear.
    std::vector<TQRFontSpec> fonts;
};

std::string SpecName(const TQRFontSpec& spec)
{
    TQRString63 name;
    spec.GetName(name);
    return name.Buffer();
}

std::string ItemText(const TGWMenu& item)
{
    return item.GetTextRef().Buffer();
}

// Gives the tests a palette that depends on nothing installed on the machine: a fixed font
// catalog, two standard font files, preferences owned by the fixture and a listener that stands
// for an editor. The public helpers act as a user would on the controls; they are public because
// the steps of the table test are lambdas that get the fixture by reference.
class VLFontPaletteTest : public TLayerWindowTest {
protected:
    void SetUp() override
    {
        // The scope is opened before the catalog is swapped, and the font list is dropped after
        // it, so that the next request for the list is answered from the fixed catalog and not
        // from fonts listed earlier.
        fFontScope = std::make_unique<TQRFontListScope>();
        QRSetSystemFontCatalog(&fInstalled);
        QRFreeFontList();
        fStandardFonts.SetGrowByPercent();
        fStandardFonts.Append(LoadFont(kSansPath));
        fStandardFonts.Append(LoadFont(kItalicPath));
        QRSetStandardFontFamily(0, *fStandardFonts[0].Get());
        QRSetStandardFontFamily(1, *fStandardFonts[1].Get());
        // The palette works on this record by pointer: tests set the auto-apply preference here
        // before showing the palette and read back here what its box stored.
        VLSetPreferences(&fPreferences);
        TLayerWindowTest::SetUp();
        // The registry is emptied after the base class has set up and then filled with the
        // framework, core and editor parts, which the palette's resource needs to find its classes
        // by name.
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        VLRegisterCoreParts();
        VLRegisterEditorParts();
        RegisterPartEditorClasses();
        QRNewCounted<TFontListener>(fListener);
    }
    void TearDown() override
    {
        // The palette goes first, while its listener, the window layer and the registered classes
        // still exist. The graphics caches are then emptied before the fonts are released, and the
        // font scope, opened first in SetUp, ends last.
        VLCloseFontPalette();
        fListener = nullptr;
        TLayerWindowTest::TearDown();
        TGWPartRegistry::Reset();
        VLSetPreferences(nullptr);
        QRFreeGraphicsCaches();
        fStandardFonts.ReleaseAll();
        fFontScope.reset();
    }

public:
    // The palette shown for the listener.
    TVLFontPalette& Palette()
    {
        // Showing also adds the listener to those who hear the font. While a palette exists the
        // same one is returned; after VLCloseFontPalette a new one is loaded, which is how the
        // table test gets a fresh state for each case.
        TVLFontPalette* palette = VLShowFontPalette(*fListener.Get());
        EXPECT_NE(palette, nullptr);
        return *palette;
    }
    // Finds the part by its ID and casts its leaf part to the class the test needs, so a control
    // of the wrong class fails here just as a missing one does. Asking for TGWLeafPart accepts any
    // kind of control.
    template <class T>
    T& Control(TVLFontPalette& palette, TQRFourCC id)
    {
        IGWPart* part = palette.FindPartByID(id);
        T* found = part ? dynamic_cast<T*>(part->GetLeafPart()) : nullptr;
        EXPECT_NE(found, nullptr) << std::hex << id;
        return *found;
    }
    // What the user's choice in a control sends.
    void Tick(TVLFontPalette& palette, TQRFourCC id, bool on)
    {
        // The new value is put in place before the activation is sent, because the palette takes
        // the value from the control when it is notified. The same order holds in TypeSize and
        // ChooseFont.
        auto& box = Control<TGWCheckboxPart>(palette, id);
        box.SetBoolValue(on, false);
        box.NotifyActivated();
    }
    void TypeSize(TVLFontPalette& palette, int32 size)
    {
        // The number goes in as text, as typing would put it there, so sizes such as 0, -3 or
        // 100000 reach the palette and it has to refuse them.
        auto& field = Control<TGWEditTextPart>(palette, kVLPartFontSize);
        TQRString63 text;
        text.AssignNumber(size);
        field.SetStringValue(text);
        field.NotifyActivated();
    }
    void ChooseFont(TVLFontPalette& palette, int32 command)
    {
        // The command is set directly, without looking for a menu row, so a test can also send
        // commands that no row has.
        auto& popup = Control<TGWTextPopupPart>(palette, kVLPartFontName);
        popup.SetAction(command, false);
        popup.NotifyActivated();
    }
    void Press(TVLFontPalette& palette, TQRFourCC id) { Control<TGWLeafPart>(palette, id).NotifyActivated(); }
    std::string Sample(TVLFontPalette& palette)
    {
        return Control<TGWStaticTextPart>(palette, kVLPartFontSample).GetText().Buffer();
    }
    // Whether Italic, Bold and Size are enabled (they always go together).
    bool StyleControlsEnabled(TVLFontPalette& palette)
    {
        // Returns the state of Italic after checking that Bold and Size agree with it, so a caller
        // compares one value and a control out of step still fails the test.
        const bool italic = Control<TGWLeafPart>(palette, kVLPartFontItalic).IsEnabled();
        EXPECT_EQ(Control<TGWLeafPart>(palette, kVLPartFontBold).IsEnabled(), italic);
        EXPECT_EQ(Control<TGWLeafPart>(palette, kVLPartFontSize).IsEnabled(), italic);
        return italic;
    }
    // The dark pixels of the part on the screen.
    int32 InkIn(TGWLeafPart& part)
    {
        // Walks the part's own pixels and converts each to screen coordinates, so the result does
        // not depend on where the window stands. A pixel counts when its lowest colour byte is
        // below 0x60: black text does, a 0xF0 grey background does not. The screen must have been
        // redrawn before, and a part of size zero gives 0.
        TQRPoint size;
        part.GetSize(size);
        int32 ink = 0;
        for (int32 y = 0; y < size.y; ++y)
            for (int32 x = 0; x < size.x; ++x) {
                TQRPoint at = {x, y};
                part.LocalToScreenPoint(at);
                ink += (ScreenPixel(at) & 0xFF) < 0x60;
            }
        return ink;
    }
    int32 InstalledCommand(const char* family)
    {
        // Positions in the font list start at 1 and commands at kVLInstalledFontCommand, hence the
        // -1: the font at position 1 has the base command itself. A position of 0 or less means
        // the family was not found and fails the test. GetInstalledFontName goes the other way,
        // from command to name.
        TQRFontPtr font;
        const int32 position = QRGetFontList()->FindFontByName(TQRString63(family), font);
        EXPECT_GT(position, 0) << family;
        return kVLInstalledFontCommand + position - 1;
    }

protected:
    // Declared first and so destroyed last, because the font system is given its address in SetUp.
    TInstalledFonts fInstalled;
    std::unique_ptr<TQRFontListScope> fFontScope;
    TQRPtrArray<TQRFont> fStandardFonts;
    // Lent to the program by address; TearDown takes it back before the fixture is destroyed.
    TVLPreferencesRecord fPreferences;
    TQRCountedPtr<TFontListener> fListener;
};

TEST_F(VLFontPaletteTest, LoadsAsItsOwnClassOnlyThroughItsLoaderAndNeedsItsFiveControls)
{
    TQRCountedPtr<TVLFontPalette> palette;
    VLOpenFontPalette(palette);
    ASSERT_TRUE(palette);
    EXPECT_STREQ(palette->GetClassName(), kVLFontPaletteClassName);
    EXPECT_EQ(palette->GetLayer(), kGWLayerFloating);

    // Read for editing, the same resource is a plain windoid.
    {
        TQRCountedPtr<TGWLeafPart> plain;
        TGWPartRegistry::LoadPart(kGWTypeWindow, kVLFontPaletteWindowID, &plain, false);
        ASSERT_TRUE(plain);
        EXPECT_STREQ(plain->GetClassName(), kGWWindoidPartClassName);
        plain->Detach();
    }

    // Each of the five controls missing fails the read.
    for (TQRFourCC id : {kVLPartFontName, kVLPartFontItalic, kVLPartFontBold, kVLPartFontSize, kVLPartFontSample}) {
        SCOPED_TRACE(std::to_string(id));
        // A new palette for each ID, so that exactly one control is lacking in each round.
        TQRCountedPtr<TVLFontPalette> lacking;
        VLOpenFontPalette(lacking);
        // With its ID set to 0 the control is still there but can no longer be found by the ID the
        // palette looks for. Written out in this state and read again, the palette must fail with
        // an internal error.
        lacking->FindPartByID(id)->GetLeafPart()->SetID(0);
        const std::string text = WrittenPart(*lacking.Get());
        lacking->Detach();
        TGWRegistryGuard own(kVLFontPaletteClassName, true);
        EXPECT_EQ(ReadFailure(text), kQRErrInternal);
    }
    // Without the optional two it works.
    palette->FindPartByID(kVLPartFontAutoApply)->GetLeafPart()->SetID(0);
    palette->FindPartByID(kVLPartFontApply)->GetLeafPart()->SetID(0);
    const std::string text = WrittenPart(*palette.Get());
    palette->Detach();
    TGWRegistryGuard own(kVLFontPaletteClassName, true);
    EXPECT_EQ(ReadFailure(text), 0);
}

TEST_F(VLFontPaletteTest, TheMenuListsTheStandardFontsThenTheInstalledFamiliesGroupedByTheirHyphen)
{
    TVLFontPalette& palette = Palette();
    TGWMenu* menu = Control<TGWTextPopupPart>(palette, kVLPartFontName).GetMenu();
    ASSERT_NE(menu, nullptr);
    // This counts the entries of the font list, variants included, and not the rows of the menu:
    // Arial-Bold has a command of its own although it appears only in a submenu.
    EXPECT_EQ(palette.GetInstalledFontCount(), QRGetFontList()->GetCount());
    // Ten standard fonts at 0 to 9, the separator at 10, and three rows for the installed families
    // at 11 to 13.
    ASSERT_EQ(menu->CountItems(), 14);
    for (int32 i = 0; i < kQRStandardFontCount; ++i) {
        EXPECT_EQ(ItemText(*menu->GetItem(i)), TVLFontPalette::StandardName(i));
        EXPECT_EQ(menu->GetItem(i)->GetOwnCommand(), kVLStandardFontCommand + i);
        // The standard names name no family: plain rows.
        EXPECT_TRUE(menu->GetItem(i)->GetPartClassName().IsEmpty());
    }
    EXPECT_TRUE(menu->GetItem(10)->IsSeparator());

    struct TRow {
        const char* text;
        const char* family;
        std::vector<const char*> variants;
    };
    // The plain Arial is followed by its variants: it titles their submenu and stays choosable
    // as the submenu's first row.
    const std::vector<TRow> rows = {
        {"Arial", "Arial", {"Arial", "Arial-Bold", "Arial-Italic"}},
        {"Courier", "Courier", {}},
        {"DejaVu Sans", "DejaVu Sans", {}},
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        TGWMenu* item = menu->GetItem(int32(11 + r));
        SCOPED_TRACE(rows[r].text);
        EXPECT_EQ(ItemText(*item), rows[r].text);
        EXPECT_STREQ(item->GetPartClassName().Buffer(), kVLFontMenuItemPartClassName);
        // Arial's row and the first row of its submenu carry the same command, so either one
        // chooses the plain family. A family without variants must have no submenu, which the
        // count of 0 checks.
        EXPECT_EQ(item->GetOwnCommand(), InstalledCommand(rows[r].family));
        ASSERT_EQ(item->CountItems(), int16(rows[r].variants.size()));
        for (size_t v = 0; v < rows[r].variants.size(); ++v) {
            EXPECT_EQ(ItemText(*item->GetItem(int32(v))), rows[r].variants[v]);
            EXPECT_EQ(item->GetItem(int32(v))->GetOwnCommand(), InstalledCommand(rows[r].variants[v]));
        }
    }
    // The popup shows the font the palette starts with.
    EXPECT_EQ(Control<TGWTextPopupPart>(palette, kVLPartFontName).GetActionValue(),
              kVLStandardFontCommand + kQRDefaultStandardFont);
    EXPECT_EQ(Sample(palette), "UIFont Medium");

    // Installed names are the names of the font list; commands outside it give none.
    TQRString63 name("kept");
    EXPECT_TRUE(palette.GetInstalledFontName(InstalledCommand("Courier"), name));
    EXPECT_STREQ(name.Buffer(), "Courier");
    // The cases are the values just outside the valid range, which runs from
    // kVLInstalledFontCommand up to the count minus 1 above it, and two far from it. A standard
    // font's command is refused too, since it names no installed family.
    for (int32 command : {-1, kVLStandardFontCommand, kVLInstalledFontCommand - 1,
                          kVLInstalledFontCommand + palette.GetInstalledFontCount()}) {
        TQRString63 untouched("kept");
        EXPECT_FALSE(palette.GetInstalledFontName(command, untouched)) << command;
        EXPECT_STREQ(untouched.Buffer(), "kept");
    }
}

// Runs tables of user actions and compares the whole visible state after each one: sample text,
// enabled controls, composed font, Bold box and number of broadcasts. Steps within a case build on
// each other, while each case starts from a newly loaded palette.
TEST_F(VLFontPaletteTest, EachControlComposesTheFontAndAutoApplyDecidesWhatGoesOut)
{
    struct TStep {
        std::function<void(VLFontPaletteTest&, TVLFontPalette&)> act;
        const char* sample;
        bool enabled;
        // The index of the chosen standard font, or kQRNoStandardFont once an installed family is
        // chosen.
        int32 standardIndex;
        int16 style;
        int16 size;
        size_t broadcasts;  // in total, after the step
        // What the Bold box shows, kept apart from the style because the two may differ: choosing
        // a font clears the composed style but leaves the box as it was.
        bool boldShown = false;
    };
    struct TCase {
        const char* what;
        bool autoApply;
        std::vector<TStep> steps;
    };
    // Each of these helpers returns an action that runs later. The arguments are captured by
    // value, as the helper has returned by then, and the family's command is looked up when the
    // step runs, against the fixture passed in.
    auto choose = [](const char* family) {
        return [family](VLFontPaletteTest& t, TVLFontPalette& p) { t.ChooseFont(p, t.InstalledCommand(family)); };
    };
    auto chooseStandard = [](int32 index) {
        return [index](VLFontPaletteTest& t, TVLFontPalette& p) { t.ChooseFont(p, kVLStandardFontCommand + index); };
    };
    auto tick = [](TQRFourCC id, bool on) {
        return [id, on](VLFontPaletteTest& t, TVLFontPalette& p) { t.Tick(p, id, on); };
    };
    auto size = [](int32 points) {
        return [points](VLFontPaletteTest& t, TVLFontPalette& p) { t.TypeSize(p, points); };
    };
    auto press = [](TQRFourCC id) { return [id](VLFontPaletteTest& t, TVLFontPalette& p) { t.Press(p, id); }; };
    auto command = [](int32 c) { return [c](VLFontPaletteTest& t, TVLFontPalette& p) { t.ChooseFont(p, c); }; };
    // The expected sizes are read from the standard fonts, so the table holds whatever sizes those
    // have. Index 2 is the font a new palette starts with, so medium is also the size an installed
    // family gets when it is chosen first.
    const int16 medium = QRGetStandardFont(2).GetSize();
    const int16 small = QRGetStandardFont(1).GetSize();
    // The second case shows how the parts of the font carry over. Bold is ticked for Courier, then
    // a standard font clears the style and sets its own size. Back on Courier the size stays small
    // and the style stays 0, although the Bold box is still ticked. Ticking Italic therefore gives
    // italic alone, and Bold joins in when its box is activated again. With auto-apply on, each of
    // these seven steps sends once; in the cases for bad sizes and foreign commands the count
    // stands still, as nothing was composed.
    const std::vector<TCase> cases = {
        {"a standard font disables the style controls and goes out at once",
         true,
         {{chooseStandard(1), "UIFont Small", false, 1, 0, small, 1}}},
        {"an installed family enables them again; the values shown are not applied again",
         true,
         {{choose("Courier"), "Courier", true, kQRNoStandardFont, 0, medium, 1},
          {tick(kVLPartFontBold, true), "Courier", true, kQRNoStandardFont, kQRStyleBold, medium, 2, true},
          {chooseStandard(1), "UIFont Small", false, 1, 0, small, 3, true},
          {choose("Courier"), "Courier", true, kQRNoStandardFont, 0, small, 4, true},
          {tick(kVLPartFontItalic, true), "Courier", true, kQRNoStandardFont, kQRStyleItalic, small, 5, true},
          {tick(kVLPartFontBold, true), "Courier", true, kQRNoStandardFont, kQRStyleBold | kQRStyleItalic, small, 6,
           true},
          {size(18), "Courier", true, kQRNoStandardFont, kQRStyleBold | kQRStyleItalic, 18, 7, true}}},
        {"a submenu's variant and the plain family in it",
         true,
         {{choose("Arial-Bold"), "Arial-Bold", true, kQRNoStandardFont, 0, medium, 1},
          {choose("Arial"), "Arial", true, kQRNoStandardFont, 0, medium, 2}}},
        {"sizes outside 1 to 512 are refused and the old size comes back",
         true,
         {{choose("Courier"), "Courier", true, kQRNoStandardFont, 0, medium, 1},
          {size(0), "Courier", true, kQRNoStandardFont, 0, medium, 1},
          {size(-3), "Courier", true, kQRNoStandardFont, 0, medium, 1},
          {size(100000), "Courier", true, kQRNoStandardFont, 0, medium, 1},
          {size(513), "Courier", true, kQRNoStandardFont, 0, medium, 1},
          {size(1), "Courier", true, kQRNoStandardFont, 0, 1, 2},
          {size(512), "Courier", true, kQRNoStandardFont, 0, 512, 3}}},
        {"menu commands outside the palette's ranges change nothing",
         true,
         {{command(-1), "UIFont Medium", false, 2, 0, medium, 0},
          {command(kVLStandardFontCommand + kQRStandardFontCount), "UIFont Medium", false, 2, 0, medium, 0},
          {command(kVLInstalledFontCommand + QRGetFontList()->GetCount()), "UIFont Medium", false, 2, 0, medium,
           0}}},
        {"without auto-apply only the apply button sends",
         false,
         {{choose("Courier"), "Courier", true, kQRNoStandardFont, 0, medium, 0},
          {tick(kVLPartFontBold, true), "Courier", true, kQRNoStandardFont, kQRStyleBold, medium, 0, true},
          {press(kVLPartFontApply), "Courier", true, kQRNoStandardFont, kQRStyleBold, medium, 1, true}}},
        {"the auto-apply box never sends and keeps the preference",
         false,
         {{tick(kVLPartFontAutoApply, true), "UIFont Medium", false, 2, 0, medium, 0},
          {chooseStandard(4), "UIFont Very Large", false, 4, 0, QRGetStandardFont(4).GetSize(), 1},
          {tick(kVLPartFontAutoApply, false), "UIFont Very Large", false, 4, 0, QRGetStandardFont(4).GetSize(), 1},
          {chooseStandard(0), "UIFont Very Small", false, 0, 0, QRGetStandardFont(0).GetSize(), 1}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Closing drops the composed font of the case before. The preference has to be set before
        // the palette is shown, because the palette takes it over while loading.
        VLCloseFontPalette();
        fListener->fonts.clear();
        fPreferences.fontPaletteAutoApply = c.autoApply;
        TVLFontPalette& palette = Palette();
        EXPECT_EQ(palette.IsAutoApply(), c.autoApply);
        EXPECT_EQ(Control<TGWCheckboxPart>(palette, kVLPartFontAutoApply).GetBoolValue(), c.autoApply);
        EXPECT_TRUE(fListener->fonts.empty()) << "reading the palette sends nothing";
        for (size_t s = 0; s < c.steps.size(); ++s) {
            SCOPED_TRACE("step " + std::to_string(s));
            const TStep& step = c.steps[s];
            // The expected counts are totals for the case, so the earlier count is needed to tell
            // whether this step sent anything and the last entry is worth comparing.
            const size_t before = fListener->fonts.size();
            step.act(*this, palette);
            const TQRFontSpec& spec = palette.GetFontSpec();
            EXPECT_EQ(Sample(palette), step.sample);
            EXPECT_EQ(StyleControlsEnabled(palette), step.enabled);
            EXPECT_EQ(spec.GetStandardIndex(), step.standardIndex);
            EXPECT_EQ(spec.GetStyle(), step.style);
            EXPECT_EQ(spec.GetSize(), step.size);
            EXPECT_EQ(Control<TGWCheckboxPart>(palette, kVLPartFontBold).GetBoolValue(), step.boldShown);
            // The sample must carry the composed font as its text style as well as its name as
            // text.
            EXPECT_TRUE(Control<TGWStaticTextPart>(palette, kVLPartFontSample).GetPartInfo().textStyle.Equals(spec));
            // An assertion, because with a wrong total the steps after it would fail too and hide
            // the one that caused it.
            ASSERT_EQ(fListener->fonts.size(), step.broadcasts);
            if (fListener->fonts.size() > before) {
                EXPECT_TRUE(fListener->fonts.back().Equals(spec)) << "what goes out is the composed font";
            }
        }
        // The box writes through to the preference. The last case switches it on and off again, so
        // the record must have followed both changes.
        EXPECT_EQ(fPreferences.fontPaletteAutoApply, palette.IsAutoApply());
    }
}

// The table test watches the composed font; this one also watches the field, which must go back to
// 24 after each refused entry and not keep the bad number.
TEST_F(VLFontPaletteTest, ARefusedSizeShowsTheComposedSizeAgain)
{
    fPreferences.fontPaletteAutoApply = true;
    TVLFontPalette& palette = Palette();
    ChooseFont(palette, InstalledCommand("Courier"));
    TypeSize(palette, 24);
    auto& field = Control<TGWEditTextPart>(palette, kVLPartFontSize);
    for (int32 bad : {0, -3, 100000}) {
        TypeSize(palette, bad);
        EXPECT_EQ(field.GetIntValue(), 24) << bad;
        EXPECT_EQ(palette.GetFontSpec().GetSize(), 24) << bad;
    }
    // One broadcast for Courier and one for size 24; the three refused sizes add none.
    ASSERT_EQ(fListener->fonts.size(), 2u);
    EXPECT_EQ(SpecName(fListener->fonts.back()), "Courier");
}

// Follows two editors through the life of one shared palette. Three things are kept apart here:
// who hears the font, which is each editor that showed or updated the palette and has not closed;
// who is served, which is the one whose selection was shown last; and the palette's two fonts, the
// selection's style and the font composed in the controls.
TEST_F(VLFontPaletteTest, OnlyTheEditorWhoseSelectionItShowsIsServedAndAClosedEditorIsForgotten)
{
    TQRCountedPtr<TFontListener> first, second;
    QRNewCounted<TFontListener>(first);
    QRNewCounted<TFontListener>(second);
    EXPECT_EQ(VLGetShownFontPalette(), nullptr);
    // Updates before the palette is shown do nothing.
    TQRFontSpec bold;
    bold.InitNamed(TQRString63("Courier"), 14, kQRStyleBold);
    int32 rootPanels = 0;
    // Tried with and without a selection: with no palette shown, even the request for the root's
    // panel is not made.
    VLUpdateFontPalette(*first.Get(), &bold, [&]() { ++rootPanels; });
    VLUpdateFontPalette(*first.Get(), nullptr, [&]() { ++rootPanels; });
    EXPECT_EQ(rootPanels, 0);

    TVLFontPalette* palette = VLShowFontPalette(*first.Get());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(VLGetShownFontPalette(), palette);
    EXPECT_EQ(VLShowFontPalette(*second.Get()), palette) << "one palette for every editor";
    // Showing the palette makes an editor a listener but not the served one; that takes an update
    // with a selection.
    EXPECT_FALSE(VLFontPaletteServes(*first.Get()));

    // The last editor to update it with a selection is served; the palette takes the style.
    VLUpdateFontPalette(*second.Get(), &bold, nullptr);
    EXPECT_TRUE(palette->GetPartInfo().textStyle.Equals(bold));
    EXPECT_TRUE(VLFontPaletteServes(*second.Get()));
    EXPECT_FALSE(VLFontPaletteServes(*first.Get()));
    VLUpdateFontPalette(*first.Get(), &bold, nullptr);
    EXPECT_TRUE(VLFontPaletteServes(*first.Get()));
    EXPECT_FALSE(VLFontPaletteServes(*second.Get()));
    // With nothing selected the root's panel is asked for and nothing else changes.
    VLUpdateFontPalette(*second.Get(), nullptr, [&]() { ++rootPanels; });
    EXPECT_EQ(rootPanels, 1);
    EXPECT_TRUE(VLFontPaletteServes(*first.Get()));

    // Every editor that showed or updated it hears the font, once each.
    ChooseFont(*palette, kVLStandardFontCommand + 3);
    Press(*palette, kVLPartFontApply);
    // Both editors have joined more than once by now, by showing the palette and by updating it,
    // so a count of 1 shows that an editor is not entered twice.
    EXPECT_EQ(first->fonts.size(), 1u);
    EXPECT_EQ(second->fonts.size(), 1u);

    // The served editor closes: it hears nothing more and no one is served.
    VLFontPaletteEditorClosed(*first.Get());
    EXPECT_FALSE(VLFontPaletteServes(*first.Get()));
    // The second broadcast reaches the second editor alone: its total goes to 2 while the closed
    // editor stays at 1.
    Press(*palette, kVLPartFontApply);
    EXPECT_EQ(first->fonts.size(), 1u);
    EXPECT_EQ(second->fonts.size(), 2u);

    // The editors reach the same palette through their service.
    TVLFontPaletteService& service = VLService<TVLFontPaletteService>();
    EXPECT_EQ(service.GetShown(), static_cast<IGWHandler*>(palette));
    TQRFontSpec italic;
    italic.InitNamed(TQRString63("Arial"), 9, kQRStyleItalic);
    // Has the effect of an update with a selection: the palette takes the style and the second
    // editor becomes the served one.
    service.ShowStyle(*second.Get(), italic);
    EXPECT_TRUE(palette->GetPartInfo().textStyle.Equals(italic));
    EXPECT_TRUE(service.Serves(*second.Get())) << "the editor whose style it shows";
    EXPECT_FALSE(service.Serves(*first.Get()));

    // Hidden, it is not the shown palette; showing it again keeps the same object.
    palette->Show(false, false);
    EXPECT_EQ(VLGetShownFontPalette(), nullptr);
    EXPECT_EQ(service.GetShown(), nullptr);
    EXPECT_EQ(VLShowFontPalette(*second.Get()), palette);
    EXPECT_EQ(VLGetShownFontPalette(), palette);
    // The selection's styles shown since, Courier and Arial, went into the palette's own text
    // style and left the composed font alone; so did hiding and showing it.
    EXPECT_EQ(palette->GetFontSpec().GetStandardIndex(), 3) << "the composed font stays";

    // The program's end closes it through the part editor's quit step.
    ASSERT_TRUE(bool(VLPartEditorQuitSteps().closeFontPalette));
    VLPartEditorQuitSteps().closeFontPalette();
    EXPECT_EQ(VLGetShownFontPalette(), nullptr);
    EXPECT_FALSE(VLFontPaletteServes(*second.Get()));
    // An editor may close after the palette is gone, as can happen at the program's end, and this
    // must pass without a palette to tell.
    VLFontPaletteEditorClosed(*second.Get());
}

TEST_F(VLFontPaletteTest, AFontRowMeasuresAndDrawsItsTextInItsOwnFamilyAndAnEmptyRowNothing)
{
    TVLFontPalette& palette = Palette();
    TGWMenu* menu = Control<TGWTextPopupPart>(palette, kVLPartFontName).GetMenu();
    ASSERT_NE(menu, nullptr);
    // Ten standard fonts, the separator and Arial come first, so Courier is at 12.
    TGWMenu* courier = menu->GetItem(12);
    ASSERT_EQ(ItemText(*courier), "Courier");
    // Rows made by code are enabled when their menu opens.
    courier->SetEnabled(true);
    // A row of the font class with no text, made from a descriptor in which just the class is
    // filled in.
    TGWMenuItemDescriptor blank;
    blank.partClassName.AssignCString(kVLFontMenuItemPartClassName);
    TGWMenuPtr empty;
    TGWMenu::CreateItem(blank, empty);

    // Builds a row's part as the menu would, by class name through the registry, and ties it to
    // the given item. The returned pointer takes its own reference before the local one lets go,
    // so the part survives the return.
    auto row = [](TGWMenu* item) {
        TQRCountedPtr<TGWLeafPart> made;
        TGWPartRegistry::Create(TQRString63(kVLFontMenuItemPartClassName), 0, made, true);
        auto* part = dynamic_cast<TGWFontMenuItemPart*>(made.Get());
        EXPECT_NE(part, nullptr);
        part->SetMenuItem(TGWMenuPtr(item));
        return TQRCountedPtr<TGWFontMenuItemPart>(part);
    };
    TQRCountedPtr<TGWFontMenuItemPart> shown = row(courier);
    TQRCountedPtr<TGWFontMenuItemPart> none = row(empty.Get());
    // Started at -1 so that the zeros below must have been written by Measure.
    int32 width = -1, height = -1;
    none->Measure(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    TQRFontSpec font;
    // The row is expected to use its own family at 9 points without style, whatever font the
    // palette has composed.
    font.InitNamed(TQRString63("Courier"), 9, 0);
    TQRFontInfo info;
    QRGetTextMetrics(font, info);
    // Without real metrics for the font the comparison of heights would prove little.
    ASSERT_GT(info.ascent, 0);
    shown->Measure(width, height);
    // A plain row reserves 7 pixels for the submenu arrow.
    EXPECT_EQ(width, 7 + 18 + QRMeasureText(TQRString63("Courier"), font));
    EXPECT_EQ(height, info.ascent + info.descent + 4);

    // Both rows on a windoid of their own, drawn: the text in the first, nothing in the second.
    TQRWindowInfo record;
    // Room for two rows of equal size, one below the other, with a margin of 10 pixels all round.
    record.bounds = {300, 300, 300 + width + 20, 300 + 2 * height + 20};
    TQRCountedPtr<TGWWindoidPart> windoid;
    TGWWindoidPart::CreateFromRecord(record, kGWLayerNone, windoid);
    windoid->SetForceOnScreen(false);
    windoid->SetLayer(kGWLayerFloating);
    RemoveFrameParts(*windoid.Get());
    windoid->Show(true, true);
    // A light grey face over the whole windoid, added before the rows so that they are drawn on
    // top of it. Its 0xF0 lies above the limit of 0x60 in InkIn, so the background never counts as
    // ink.
    TQRCountedPtr<TGWSolidColorPart> face;
    TGWSolidColorPart::Create(face);
    face->SetBounds({0, 0, width + 20, 2 * height + 20}, false, false);
    face->SetColor({{0xF0F0, 0xF0F0, 0xF0F0}, 0});
    windoid->AddChild(face.Get());
    shown->SetBounds({10, 10, 10 + width, 10 + height}, false, false);
    // The empty row gets the size of the full one although it measures 0 by 0. With its own size
    // InkIn would look at no pixel, and the check for no ink would pass whatever was drawn.
    none->SetBounds({10, 10 + height, 10 + width, 10 + 2 * height}, false, false);
    windoid->AddChild(shown.Get());
    windoid->AddChild(none.Get());
    // InkIn reads the screen, so the rows must be drawn before it is asked.
    Redraw();
    WriteShot("font-menu-rows");
    EXPECT_GT(InkIn(*shown.Get()), 20);
    EXPECT_EQ(InkIn(*none.Get()), 0);
    windoid->Detach();
}

TEST_F(VLFontPaletteTest, APictureOfThePaletteWithABoldInstalledFamily)
{
    fPreferences.fontPaletteAutoApply = true;
    TVLFontPalette& palette = Palette();
    palette.SetPosition({40, 40}, true, false);
    ChooseFont(palette, InstalledCommand("DejaVu Sans"));
    Tick(palette, kVLPartFontBold, true);
    TypeSize(palette, 20);
    Redraw();
    WriteShot("font-palette");
    // The sample is drawn in the composed font: dark letters in the middle band of 'FDis'.
    auto& sample = Control<TGWStaticTextPart>(palette, kVLPartFontSample);
    EXPECT_GT(InkIn(sample), 150) << "a 20 point bold sample";
    EXPECT_EQ(Sample(palette), "DejaVu Sans");
    // One each for the family, the Bold box and the size, since auto-apply is on.
    EXPECT_EQ(fListener->fonts.size(), 3u);
}

} // namespace
