// Pictures for a person to look at: the edit text, scroll bar, scroll part, hierarchical list and
// image control panels, each loaded from a part and shown on the layer window; probes of the
// value fields, of the notified parts' rows, of the column rows and of the first state row; the
// two slider panels, probed at their titles and at the split slider's rail and thumbs; the window,
// dialog and dialog button panels, probed at the title, the dialog's button rows and the button's
// number; and a nested windoid's layer change on the layer window.
#include "VLDocument.h"
#include "VLEditorParts.h"
#include "VLPartEditorClasses.h"
#include "VLPartEditorPlugin.h"
#include "VLPropertyPanel.h"
#include "VLUpdateMembersInterface.h"

#include "GWEditTextPart.h"
#include "GWHierarchicalListPart.h"
#include "GWImageControlPart.h"
#include "GWListPart.h"
#include "GWPartSupport.h"
#include "GWScrollPart.h"
#include "GWScrollbarPart.h"
#include "GWCircularSliderPart.h"
#include "GWLinearSliderPart.h"
#include "GWDialogoidPart.h"
#include "GWTextButtonPart.h"
#include "GWWindoidPart.h"
#include "VLDialogPEP.h"
#include "VLWindowPEP.h"

#include "gwf/GWWindoidPartsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace GWTest;

class VLPanelShot : public TWindoidPartsTest {
protected:
    void SetUp() override
    {
        fScreens = {{fScreen, fScreen, true}};
        TWindoidPartsTest::SetUp();
        VLRegisterCoreParts();
        VLRegisterEditorParts();
        RegisterPartEditorClasses();
        VLBuildPluginDescriptors();
    }
    void TearDown() override
    {
        for (TQRCountedPtr<TGWLeafPart>& part : fParts)
            part->Detach();
        VLResetPluginDescriptors();
        TWindoidPartsTest::TearDown();
    }

    // The class's panel loaded from the part, on a windoid of its own at the column.
    TVLPartEditorPlugin& ShowPanel(const char* className, TGWLeafPart& part, int32 column)
    {
        TQRCountedPtr<TVLPartEditorPlugin> panel;
        VLFindPluginDescriptor(className)->NewPanel(1, panel);
        EXPECT_TRUE(panel);
        panel->LoadFromPart(part);
        TQRPoint size;
        panel->GetSize(size);
        const TQRRect bounds = {10 + column * 360, 10, 10 + column * 360 + size.x + 20, 10 + size.y + 20};
        MakeWindoid(bounds, {0xF0F0, 0xF0F0, 0xF0F0}, true);
        panel->SetPosition({10, 10}, false, false);
        fWindoid->AddChild(panel.Get());
        fParts.push_back(TQRCountedPtr<TGWLeafPart>(fWindoid.Get()));
        return *panel.Get();
    }
    TQRCountedPtr<TGWLeafPart> Part(const char* className)
    {
        TQRCountedPtr<TGWLeafPart> part;
        TGWPartRegistry::Create(TQRString63(className), 0, part, true);
        part->SetBounds({0, 0, 100, 100}, false, false);
        fParts.push_back(part);
        return part;
    }
    template <class T>
    static T& Control(TGWLeafPart& panel, TQRFourCC id)
    {
        IGWPart* found = panel.FindPartByID(id);
        T* part = found ? dynamic_cast<T*>(found->GetLeafPart()) : nullptr;
        EXPECT_NE(part, nullptr) << std::hex << id;
        return *part;
    }
    // Dark pixels in the rectangle of the part (its own coordinates).
    int32 Ink(TGWLeafPart& part, const TQRRect& rect)
    {
        int32 ink = 0;
        for (int32 y = rect.top; y < rect.bottom; ++y)
            for (int32 x = rect.left; x < rect.right; ++x)
                ink += (ScreenPixel(Screen(part, {x, y})) >> 8 & 0xFF) < 0x80;
        return ink;
    }
    int32 Ink(TGWLeafPart& part)
    {
        TQRPoint size;
        part.GetSize(size);
        return Ink(part, {2, 2, size.x - 2, size.y - 2});
    }

    std::vector<TQRCountedPtr<TGWLeafPart>> fParts;
    TQRRect fScreen = {0, 0, 1820, 1400};
};

// The linear slider's panel is taller than the others.
class VLSliderPanelShot : public VLPanelShot {
public:
    VLSliderPanelShot() { fScreen.bottom = 1900; }
};

TEST_F(VLPanelShot, TheEditTextScrollListAndImagePanelsShowTheirParts)
{
    TQRCountedPtr<TGWLeafPart> edit = Part(kGWEditTextPartClassName);
    static_cast<TGWEditTextPart*>(edit.Get())->SetStringValue(TQRHeapString("Hello"));
    TVLPartEditorPlugin& editPanel = ShowPanel(kGWEditTextPartClassName, *edit.Get(), 0);

    TQRCountedPtr<TGWLeafPart> bar = Part(kGWScrollbarPartClassName);
    static_cast<TGWScrollbarPart*>(bar.Get())->SetCurrentValue(40);
    TQRArray<TQRFourCC> ids;
    ids.SetGrowth(4);
    ids.Append(TQRFourCC(5));
    ids.Append(TQRFourCC(777));
    static_cast<TGWScrollbarPart*>(bar.Get())->GetLinkedParts().Assign(ids);
    TVLPartEditorPlugin& barPanel = ShowPanel(kGWScrollbarPartClassName, *bar.Get(), 1);

    TQRCountedPtr<TGWLeafPart> scroll = Part(kGWScrollPartClassName);
    static_cast<TGWScrollPart*>(scroll.Get())->GetLinkedParts().Assign(ids);
    TVLPartEditorPlugin& scrollPanel = ShowPanel(kGWScrollPartClassName, *scroll.Get(), 2);

    TQRCountedPtr<TGWLeafPart> hierarchical = Part(kGWHierarchicalListPartClassName);
    TQRArray<int32> starts;
    starts.SetGrowth(4);
    for (int32 start : {0, 120, 240})
        starts.Append(start);
    static_cast<TGWHierarchicalListPart*>(hierarchical.Get())->SetColumns(starts);
    TVLPartEditorPlugin& listPanel = ShowPanel(kGWHierarchicalListPartClassName, *hierarchical.Get(), 3);

    TQRCountedPtr<TGWLeafPart> imageControl = Part(kGWImageControlPartClassName);
    static_cast<TGWImageControlPart*>(imageControl.Get())->SetStateImageID(0, 300);
    TVLPartEditorPlugin& imagePanel = ShowPanel(kGWImageControlPartClassName, *imageControl.Get(), 4);

    Redraw();
    WriteShot("edit-text-scroll-list-and-image-panels");
    // The first state row: its title and its image id.
    IGWPart* firstImageRow = imagePanel.FindPartByID('UPrs');
    ASSERT_NE(firstImageRow, nullptr);
    EXPECT_GT(Ink(Control<TGWLeafPart>(*firstImageRow->GetLeafPart(), 'Stat')), 10) << "Unpressed";
    EXPECT_GT(Ink(Control<TGWLeafPart>(*firstImageRow->GetLeafPart(), 'ImID')), 8) << "the image 300";
    // The first column row: its label and its start field.
    IGWPart* firstRow = listPanel.FindPartByID(1000);
    ASSERT_NE(firstRow, nullptr);
    EXPECT_GT(Ink(Control<TGWLeafPart>(*firstRow->GetLeafPart(), 'ColN')), 3) << "the index 0";
    IGWPart* secondRow = listPanel.FindPartByID(1001);
    ASSERT_NE(secondRow, nullptr);
    EXPECT_GT(Ink(Control<TGWLeafPart>(*secondRow->GetLeafPart(), 'CSta')), 8) << "the start 120";
    // The last row stands on the panel like the first: the scroll part's unused area starts below it.
    IGWPart* lastRow = listPanel.FindPartByID(1002);
    ASSERT_NE(lastRow, nullptr);
    for (const TQRPoint blank : {TQRPoint{85, 2}, TQRPoint{85, 21}})
        EXPECT_EQ(ScreenPixel(Screen(*lastRow->GetLeafPart(), blank)),
                  ScreenPixel(Screen(*firstRow->GetLeafPart(), blank)))
            << blank.y;

    EXPECT_GT(Ink(Control<TGWEditTextPart>(editPanel, 'ETtl')), 10) << "the value in its field";
    EXPECT_GT(Ink(Control<TGWEditTextPart>(barPanel, 'CurV')), 5) << "the bar's value";
    for (TVLPartEditorPlugin* panel : {&barPanel, &scrollPanel}) {
        auto& list = Control<TGWListPart>(*panel, kVLPartMemberList);
        TQRRect first, second, third;
        list.GetRowRect(0, first);
        list.GetRowRect(1, second);
        list.GetRowRect(2, third);
        EXPECT_GT(Ink(list, first), 3) << "the first member's row";
        EXPECT_GT(Ink(list, second), Ink(list, first)) << "777 has more ink than 5";
        EXPECT_EQ(Ink(list, third), 0) << "no third member";
    }
}

TEST_F(VLSliderPanelShot, TheSliderPanelsShowTheirSliders)
{
    TQRCountedPtr<TGWLeafPart> linear = Part(kGWLinearSliderPartClassName);
    auto& line = static_cast<TGWLinearSliderPart&>(*linear.Get());
    line.SetTitle(TQRHeapString("Volume"));
    line.SetDisplayMode(2);
    line.SetTitleSplit(true, 30, 70);
    TVLPartEditorPlugin& linearPanel = ShowPanel(kGWLinearSliderPartClassName, *linear.Get(), 0);

    TQRCountedPtr<TGWLeafPart> circular = Part(kGWCircularSliderPartClassName);
    static_cast<TGWCircularSliderPart&>(*circular.Get()).SetTitle(TQRHeapString("Angle"));
    TVLPartEditorPlugin& circularPanel = ShowPanel(kGWCircularSliderPartClassName, *circular.Get(), 1);

    Redraw();
    WriteShot("slider-panels");
    EXPECT_GT(Ink(Control<TGWLeafPart>(linearPanel, 'SlTi')), 10) << "Volume";
    EXPECT_GT(Ink(Control<TGWLeafPart>(circularPanel, 'SlTi')), 10) << "Angle";
    // The split slider is open: the split layout with its own split.
    EXPECT_TRUE(Control<TGWLeafPart>(linearPanel, 'TVRa').IsEnabled());
    // Its rail and both thumbs are drawn inside it: the middle rail between the thumbs, a thumb
    // unlike the rail and the panel, the upper rail after the second thumb.
    auto& split = Control<TGWLinearSliderPart>(linearPanel, 'TVRa');
    const TQRRect& first = split.GetThumbRect(1);
    const TQRRect& second = split.GetThumbRect(2);
    TQRRect bounds;
    split.GetBounds(bounds);
    ASSERT_TRUE(bounds.Contains(TQRPoint{first.left, first.top}) && bounds.Contains(TQRPoint{second.right - 1, second.bottom - 1}))
        << "the thumbs lie inside the slider";
    const int32 railY = split.GetRailStart().y;
    const uint32 panel = ScreenPixel(Screen(split, {1, 1}));
    const uint32 middle = ScreenPixel(Screen(split, {(first.right + second.left) / 2, railY}));
    const uint32 thumb = ScreenPixel(Screen(split, {(first.left + first.right) / 2, (first.top + first.bottom) / 2}));
    EXPECT_NE(middle, panel) << "the rail between the thumbs";
    EXPECT_NE(thumb, panel) << "the first thumb";
    EXPECT_NE(thumb, middle);
    EXPECT_NE(ScreenPixel(Screen(split, {second.right + 8, railY})), panel) << "the rail after the second thumb";
}

// The window and dialog panels are the tallest.
class VLWindowPanelShot : public VLPanelShot {
public:
    VLWindowPanelShot() { fScreen.bottom = 1600; }
};

TEST_F(VLWindowPanelShot, TheWindowDialogAndDialogButtonPanelsShowTheirValues)
{
    TQRCountedPtr<TGWLeafPart> windoid = Part(kGWWindoidPartClassName);
    static_cast<TGWWindoidPart&>(*windoid.Get()).SetTitle(TQRHeapString("Palette"));
    TVLPartEditorPlugin& windowPanel = ShowPanel(kGWWindoidPartClassName, *windoid.Get(), 0);

    TQRCountedPtr<TGWLeafPart> dialogPart = Part(kGWDialogoidPartClassName);
    auto& dialog = static_cast<TGWDialogoidPart&>(*dialogPart.Get());
    dialog.SetUseDefault(false);
    dialog.SetButtons({TQRString255("Save"), TQRString255("Don't save")}, {int32('save'), 7});
    TVLPartEditorPlugin& dialogPanel = ShowPanel(kGWDialogoidPartClassName, dialog, 1);

    TQRCountedPtr<TGWLeafPart> button = Part(kGWDialogButtonPartClassName);
    static_cast<TGWDialogButtonPart&>(*button.Get()).SetDialogButtonID(12345);
    TVLPartEditorPlugin& buttonPanel = ShowPanel(kGWDialogButtonPartClassName, *button.Get(), 2);

    Redraw();
    WriteShot("window-dialog-and-dialog-button-panels");
    EXPECT_GT(Ink(Control<TGWEditTextPart>(windowPanel, 'WTtl')), 10) << "Palette";
    EXPECT_GT(Ink(Control<TGWLeafPart>(windowPanel, 'WndK')), 10) << "the layer";
    EXPECT_GT(Ink(Control<TGWEditTextPart>(buttonPanel, 'RsID')), 10) << "12345";
    // The dialog's rows: a title at the left, its id at the right; no third row.
    auto& list = Control<TGWListPart>(dialogPanel, 'BtnL');
    TQRRect first, third;
    list.GetRowRect(0, first);
    list.GetRowRect(2, third);
    const int32 middle = (first.left + first.right) / 2;
    EXPECT_GT(Ink(list, {first.left, first.top, first.left + 40, first.bottom}), 8) << "Save";
    EXPECT_GT(Ink(list, {first.right - 40, first.top, first.right, first.bottom}), 8) << "save";
    EXPECT_EQ(Ink(list, {middle - 20, first.top, middle + 20, first.bottom}), 0);
    EXPECT_EQ(Ink(list, third), 0);
    EXPECT_GT(Ink(Control<TGWEditTextPart>(dialogPanel, 'OkID')), 10) << "save, the first id";
}

TEST_F(VLPanelShot, ALayerChangeKeepsANestedWindoidsPlaceAndMovesALayersWindoidToItsNewLayer)
{
    // On the layer window, whose layers take a windoid that enters one.
    TQRCountedPtr<TGWLeafPart> node = Part(kGWNodePartClassName);
    auto& parent = static_cast<TGWNodePart&>(*node.Get());
    TQRCountedPtr<TGWLeafPart> before = Part(kGWNodePartClassName);
    TQRCountedPtr<TGWLeafPart> nested = Part(kGWWindoidPartClassName);
    TQRCountedPtr<TGWLeafPart> after = Part(kGWNodePartClassName);
    for (TGWLeafPart* child : {before.Get(), nested.Get(), after.Get()})
        parent.AddChild(child);
    TQRCountedPtr<TVLPartEditorPlugin> panel;
    VLFindPluginDescriptor(kGWWindoidPartClassName)->NewPanel(1, panel);
    ASSERT_TRUE(panel);
    fParts.push_back(TQRCountedPtr<TGWLeafPart>(panel.Get()));
    TQRCountedPtr<TGWLeafPart> handler;
    TGWLeafPart::Create(handler);
    fParts.push_back(handler);
    auto& handlerPart = static_cast<TGWCommandHandler&>(*handler.Get());
    panel->LoadFromPart(*nested.Get());
    VLPanel::ShowInt(&Control<TGWLeafPart>(*panel.Get(), 'WndK'), VLLayerToMenuItem(kGWLayerFloating));
    std::unique_ptr<TVLPropertyCommand> command;
    panel->MakePropertyCommand(*nested.Get(), &handlerPart, command);
    ASSERT_TRUE(command);
    ASSERT_TRUE(handlerPart.PerformCommand(command.get()));
    command.release();
    auto& windoid = static_cast<TGWWindoidPart&>(*nested.Get());
    EXPECT_EQ(windoid.GetLayer(), kGWLayerFloating);
    ASSERT_EQ(windoid.GetParent(), &parent);
    EXPECT_EQ(parent.GetChildAt(1), nested.Get());
    EXPECT_EQ(fLayer->FindLayer(nested.Get()), -1) << "in no layer of the layer window";
    ASSERT_TRUE(handlerPart.UndoRedo(kGWCmdUndo));
    EXPECT_EQ(windoid.GetLayer(), kGWLayerDocument);
    ASSERT_EQ(windoid.GetParent(), &parent);
    EXPECT_EQ(parent.GetChildAt(1), nested.Get());
    ASSERT_TRUE(handlerPart.UndoRedo(kGWCmdRedo));
    EXPECT_EQ(parent.GetChildAt(1), nested.Get());

    // A windoid that sits in a layer goes into the new one at once, and back with the undo.
    TQRCountedPtr<TGWLeafPart> top = Part(kGWWindoidPartClassName);
    auto& topWindoid = static_cast<TGWWindoidPart&>(*top.Get());
    fLayer->AddToLayer(kGWLayerDocument, &topWindoid);
    ASSERT_EQ(fLayer->FindLayer(&topWindoid), kGWLayerDocument);
    panel->LoadFromPart(topWindoid);
    VLPanel::ShowInt(&Control<TGWLeafPart>(*panel.Get(), 'WndK'), VLLayerToMenuItem(kGWLayerFloating));
    panel->MakePropertyCommand(topWindoid, &handlerPart, command);
    ASSERT_TRUE(handlerPart.PerformCommand(command.get()));
    command.release();
    EXPECT_EQ(fLayer->FindLayer(&topWindoid), kGWLayerFloating);
    ASSERT_TRUE(handlerPart.UndoRedo(kGWCmdUndo));
    EXPECT_EQ(fLayer->FindLayer(&topWindoid), kGWLayerDocument);
    fLayer->RemoveWindoid(&topWindoid);
}

} // namespace
