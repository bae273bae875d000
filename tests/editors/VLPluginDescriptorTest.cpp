// The part plug-ins: the list in its order with the two aliases, exact lookup, building once
// and emptying, the defaults of a new part of each plug-in as the part stream carries them,
// and the one-line text of each kind of part.
#include "VLPartEditorPlugin.h"
#include "VLPartTreeSupport.h"

#include "GWColorPart.h"
#include "GWDialogoidPart.h"
#include "GWWindoidPart.h"
#include "QRException.h"
#include "QRRGB48.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace VLPartTreeTest;

// Checks the descriptor list row by row against kTable, pairing the two by index, so the order of
// the rows is part of what is tested. The fixture fills the registry through its base class and
// then builds the descriptors, which the tests reach by index or by name. New parts are made by a
// descriptor, written to the part stream and read back before their values are compared, so a
// default that the stream loses fails just like a wrong one. Trees are held in TTree, which
// detaches them at the end of the test.
struct TRow {
    const char* display;
    const char* className;
    TQRPoint position;
    TQRPoint size;
    // What GetPartText says of the new part.
    const char* text;
    // Windows and dialogs keep the id, place and size their class gives them.
    bool placed = true;
    // The circular slider lays itself out to the size of its display mode, the stacking part to
    // its children's.
    bool sizedByLayout = false;
};

// A row's index must equal the index of its plug-in in the built list. Rows with placed false
// leave position and size empty, since the test then compares with a part the class makes; rows
// with sizedByLayout have only their position compared, so the 80 by 30 of the circular slider is
// not checked.
const std::vector<TRow> kTable = {
    {"Leaf Part", "TGWLeafPart", {10, 10}, {20, 20}, ""},
    {"Balloon", "TGWBallonPart", {10, 10}, {90, 60}, "Balloon"},
    {"Checkbox", "TGWCheckboxPart", {10, 14}, {75, 16}, "Checkbox"},
    {"Color Part", "TGWColorPart", {10, 10}, {30, 30}, ""},
    {"Hierarchical List", "TGWHierarchicalListPart", {10, 10}, {90, 60}, ""},
    {"Dial", "TGWDialPart", {10, 10}, {40, 40}, ""},
    {"Dialog", "TGWDialogoidPart", {}, {}, "", false},
    {"Edit Text", "TGWEditTextPart", {10, 10}, {60, 20}, "Edit Text"},
    {"Image Control", "TGWImageControlPart", {10, 10}, {50, 50}, ""},
    {"Image", "TGWImagePart", {10, 10}, {50, 50}, ""},
    {"Line", "TGWLinePart", {10, 10}, {100, 4}, ""},
    {"List", "TGWListPart", {10, 10}, {100, 16}, ""},
    {"Node Part", "TGWNodePart", {10, 10}, {50, 50}, ""},
    {"Node Reference", "TGWNodeReferencePart", {10, 10}, {50, 50}, ""},
    {"Radio Button", "TGWRadioPart", {10, 10}, {100, 16}, "Radio"},
    {"Radio Button Cluster", "TGWRadioCluster", {10, 10}, {50, 50}, ""},
    {"Rect", "TGWRectPart", {10, 10}, {50, 50}, ""},
    {"Scrollbar", "TGWScrollbarPart", {10, 10}, {100, 16}, ""},
    {"Scroll Part", "TGWScrollPart", {10, 10}, {100, 200}, ""},
    {"Slider (linear)", "TGWLinearSliderPart", {10, 10}, {140, 35}, ""},
    {"Dialog Button", "TGWDialogButtonPart", {10, 10}, {100, 16}, ""},
    {"Slider (Circular)", "TGWCircularSliderPart", {10, 10}, {80, 30}, "", true, true},
    {"Split Bar", "TGWSplitBarPart", {10, 10}, {3, 200}, ""},
    {"Static Text", "TGWStaticTextPart", {10, 10}, {80, 16}, "Static Text"},
    {"Text Button", "TGWTextButtonPart", {10, 10}, {50, 20}, "Button"},
    {"Text Popup", "TGWTextPopupPart", {10, 10}, {70, 20}, "Popup"},
    {"Stacking Part", "TGWStackingPart", {10, 10}, {50, 50}, "", true, true},
    {"Window", "TGWWindoidPart", {}, {}, "", false},
};

std::string PartText(TVLPluginDescriptor& descriptor, TGWLeafPart& part)
{
    // The text starts filled, so a descriptor that leaves it alone returns "stale" and fails
    // wherever the table expects an empty string.
    TQRHeapString text("stale");
    descriptor.GetPartText(part, text);
    return text.Buffer();
}

TQRRect BoundsOf(TGWLeafPart& part)
{
    TQRRect bounds;
    part.GetBoundsToParent(bounds);
    return bounds;
}

class VLPluginDescriptors : public TPartEditorTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first: it resets and refills the part registry, which should
        // be complete before descriptors exist and make parts.
        TPartEditorTest::SetUp();
        VLBuildPluginDescriptors();
    }
    TVLPluginDescriptor& At(uint32 index) { return *VLGetPluginDescriptors()[index]; }
};

TEST_F(VLPluginDescriptors, TheListStandsInTableOrderAndLookupIsExactWithTwoAliases)
{
    const TQRArray<TVLPluginDescriptor*>& list = VLGetPluginDescriptors();
    // Fatal on purpose, because the loop below uses the list's index to read kTable and would run
    // past its end if the list were longer.
    ASSERT_EQ(list.GetCount(), kTable.size());
    for (uint32 i = 0; i < list.GetCount(); ++i) {
        SCOPED_TRACE(kTable[i].display);
        EXPECT_STREQ(list[i]->GetDisplayName().Buffer(), kTable[i].display);
        EXPECT_STREQ(list[i]->GetClassName().Buffer(), kTable[i].className);
        // Adding 1 to the pointer skips the leading T, so "TGWLeafPart" is expected to shorten to
        // "GWLeafPart".
        EXPECT_STREQ(list[i]->GetShortClassName().Buffer(), kTable[i].className + 1);
        EXPECT_EQ(VLFindPluginDescriptor(kTable[i].className), list[i]);
    }
    // The new-part menu's command of a plug-in is 22100 plus its index.
    EXPECT_STREQ(list[20]->GetDisplayName().Buffer(), "Dialog Button");

    // The first two names are the aliases. The others differ from a known name by case, by a
    // trailing blank, by being empty or by one letter more, and none of them may match.
    const struct {
        const char* name;
        const char* expected;  // display name, null for none
    } lookups[] = {
        {"TGWWindow", "Window"},  {"TGWDialog", "Dialog"}, {"tgwleafpart", nullptr},
        {"TGWLeafPart ", nullptr}, {"", nullptr},          {"TGWWindowX", nullptr},
    };
    for (const auto& l : lookups) {
        TVLPluginDescriptor* found = VLFindPluginDescriptor(TQRString255(l.name));
        // EXPECT_STREQ takes null pointers: two nulls are equal, and null differs from any string,
        // so a missing descriptor needs no branch of its own.
        EXPECT_STREQ(found ? found->GetDisplayName().Buffer() : nullptr, l.expected) << '"' << l.name << '"';
    }
    EXPECT_EQ(VLFindPluginDescriptor("TGWWindow"), VLFindPluginDescriptor(kGWWindoidPartClassName));
    EXPECT_EQ(VLFindPluginDescriptor("TGWDialog"), VLFindPluginDescriptor(kGWDialogoidPartClassName));
}

TEST_F(VLPluginDescriptors, BuildingAgainAddsNothingAndDestroyingEmptiesListAndAliases)
{
    const uint32 count = VLGetPluginDescriptors().GetCount();
    VLBuildPluginDescriptors();
    // At(0) is the leaf part's descriptor. If the second entry replaced the first, the lookup
    // below would answer "Leaf Part" instead of "Window".
    VLAddPluginAlias("TGWWindow", &At(0));
    EXPECT_EQ(VLGetPluginDescriptors().GetCount(), count);
    EXPECT_EQ(VLCountPluginAliases(), 2u);
    EXPECT_STREQ(VLFindPluginDescriptor("TGWWindow")->GetDisplayName().Buffer(), "Window")
        << "a name in the table keeps its first entry";

    VLDestroyPluginDescriptors();
    EXPECT_EQ(VLGetPluginDescriptors().GetCount(), 0u);
    EXPECT_EQ(VLCountPluginAliases(), 0u);
    // The aliases must go together with the list, or this lookup would still hand out a descriptor
    // that has been destroyed.
    EXPECT_EQ(VLFindPluginDescriptor("TGWWindow"), nullptr);
    VLBuildPluginDescriptors();
    EXPECT_EQ(VLGetPluginDescriptors().GetCount(), 0u) << "the build runs once in a process";

    // Destroying leaves the mark that the build has run; resetting clears it too, which is why the
    // fixture resets in TearDown and the next test can build again.
    VLResetPluginDescriptors();
    VLBuildPluginDescriptors();
    EXPECT_EQ(VLGetPluginDescriptors().GetCount(), count);
}

TEST_F(VLPluginDescriptors, ANewPartOfEachPlugInReadsBackWithTheTableDefaults)
{
    for (uint32 i = 0; i < kTable.size(); ++i) {
        const TRow& row = kTable[i];
        SCOPED_TRACE(row.display);
        TQRCountedPtr<TGWLeafPart> made;
        At(i).NewPart('np01', &made);
        ASSERT_TRUE(made);
        TTree tree(made);
        // The comparisons use the copy read back, not the part just made.
        TTree back = ReadPartText(WrittenPart(*tree.Get()));
        ASSERT_TRUE(back);
        EXPECT_STREQ(back->GetClassName(), row.className);
        if (row.placed) {
            // Right and bottom are position plus size: the checkbox at 10, 14 with size 75 by 16
            // must come back as 10, 14, 85, 30.
            const TQRRect expected = {row.position.x, row.position.y, row.position.x + row.size.x,
                                      row.position.y + row.size.y};
            EXPECT_EQ(back->GetID(), TQRFourCC('np01'));
            const TQRRect bounds = BoundsOf(*back.Get());
            if (row.sizedByLayout)
                EXPECT_EQ((TQRPoint{bounds.left, bounds.top}), row.position);
            else
                EXPECT_EQ(bounds, expected);
        } else {
            // As one the class makes, through the stream as well.
            TQRCountedPtr<TGWLeafPart> plain;
            TGWPartRegistry::Create(TQRString255(row.className), 0, plain, true);
            TTree blank(plain);
            TTree blankBack = ReadPartText(WrittenPart(*blank.Get()));
            EXPECT_EQ(back->GetID(), blankBack->GetID());
            EXPECT_EQ(BoundsOf(*back.Get()), BoundsOf(*blankBack.Get()));
        }
        EXPECT_EQ(PartText(At(i), *back.Get()), row.text);
        // The size the descriptor announces must be exactly the number of bytes the stream writes.
        EXPECT_EQ(At(i).GetWrittenSize(*tree.Get()), int32(WrittenPart(*tree.Get()).size()));
    }
    TQRCountedPtr<TGWLeafPart> color;
    VLFindPluginDescriptor(kGWColorPartClassName)->NewPart('colr', &color);
    TTree back = ReadPartText(WrittenPart(*color.Get()));
    TTree drop(color);
    TQRRGB48 value;
    static_cast<TGWColorPart*>(back.Get())->GetColorValue(value);
    // Channels have 16 bits, so a new color part starts as full red.
    EXPECT_EQ(value, (TQRRGB48{65535, 0, 0}));

    try {
        // Without a holder the call must throw. The failure line is reached only if it returns
        // normally.
        At(0).NewPart('none', nullptr);
        ADD_FAILURE() << "a new part needs a holder";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrInternal);
    }
}

TEST_F(VLPluginDescriptors, APartTextIsTheTitleOrTextOfItsOwnKindAndEmptyForAnyOther)
{
    TQRCountedPtr<TGWWindoidPart> windoid;
    TGWWindoidPart::Create(windoid);
    windoid->SetTitle(TQRString255("Inspector"));
    TQRCountedPtr<TGWDialogoidPart> dialog;
    TGWDialogoidPart::Create(dialog);
    dialog->SetTitle(TQRString255("Find"));
    TTree window(TQRCountedPtr<TGWLeafPart>(windoid.Get())), dialogTree(TQRCountedPtr<TGWLeafPart>(dialog.Get()));
    TQRCountedPtr<TGWLeafPart> leaf;
    TGWLeafPart::Create(leaf);
    TTree leafTree(leaf);

    // Both are fetched by alias, so the aliases are shown to lead to working descriptors.
    TVLPluginDescriptor& windowPlugin = *VLFindPluginDescriptor("TGWWindow");
    TVLPluginDescriptor& dialogPlugin = *VLFindPluginDescriptor("TGWDialog");
    EXPECT_EQ(PartText(windowPlugin, *window.Get()), "Inspector");
    EXPECT_EQ(PartText(dialogPlugin, *dialogTree.Get()), "Find");
    // A part of the wrong kind must clear the text, not leave the "stale" that PartText put there.
    EXPECT_EQ(PartText(windowPlugin, *leafTree.Get()), "");
    // Titled and text plug-ins say nothing of a part of another class.
    for (const char* name : {"TGWCheckboxPart", "TGWStaticTextPart", "TGWEditTextPart", "TGWTextPopupPart"})
        EXPECT_EQ(PartText(*VLFindPluginDescriptor(name), *leafTree.Get()), "") << name;
}

} // namespace
