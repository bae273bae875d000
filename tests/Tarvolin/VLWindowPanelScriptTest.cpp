// The window, dialog and dialog button panels driven as a user does, through the part editor
// window beside a visual editor: every property chosen, typed or clicked in its panel, applied,
// checked in the part, undone and redone. A nested windoid keeps its place among its siblings
// through a layer change, its undo and redo.
#include "VLPartEditorWindowFixture.h"

#include "editors/VLPartTreeSupport.h"
#include "editors/VLWindowPartValues.h"

#include "GWDialogoidPart.h"
#include "GWStaticTextPart.h"
#include "GWTextButtonPart.h"
#include "GWWindoidPart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace VLPanelTest;
using TStep = TPanelDriver::TStep;
using D = TPanelDriver;
using namespace VLWindowPartValues;

// The layer, and the place among the siblings.
std::string LayerAndPlace(TGWLeafPart& part)
{
    // The part must have a parent, since the result is dereferenced unchecked; a tree's root has
    // no place among siblings to report.
    TGWNodePart& parent = *part.GetParent();
    uint32 at = 0;
    // The place counts from zero. A part its parent does not list would end the loop at the child
    // count, one past the last valid place.
    while (at < parent.GetChildCount() && parent.GetChildAt(at) != &part)
        ++at;
    return Joined(Windoid(part).GetLayer(), "at", at);
}

// Turns a four-character code into signed decimal text, the form in which the expected button
// lines hold their ids. With the first character packed highest, 'yes ' becomes 2036691744.
std::string Code(TQRFourCC code)
{
    return std::to_string(int32(code));
}

// A windoid between two texts in the edited windoid.
std::string WindowTree()
{
    // 'nest' starts at place 1 with a sibling on each side, so a move to either end shows: the
    // front would read 0 and the back 2.
    return GWTest::WrittenPart(*VLPartTreeTest::BuildTree({kGWWindoidPartClassName,
                                                           'wind',
                                                           {30, 40, 430, 400},
                                                           {{kGWStaticTextPartClassName, 'stat', {10, 10, 90, 30}},
                                                            {kGWWindoidPartClassName, 'nest', {20, 40, 220, 160}},
                                                            {kGWStaticTextPartClassName, 'last', {10, 200, 90, 220}}}})
                                    .Get());
}

// A dialog with two buttons of its own and a dialog button, in the edited windoid.
std::string DialogTree()
{
    GWTest::TTree tree = VLPartTreeTest::BuildTree(
        {kGWWindoidPartClassName,
         'wind',
         {30, 40, 430, 400},
         {{kGWDialogoidPartClassName,
           'dlog',
           {20, 40, 320, 240},
           {{kGWDialogButtonPartClassName, 'dbtn', {10, 10, 110, 30}}}}}});
    // The cast relies on the spec above, which builds 'dlog' as a dialogoid. The settings go in
    // before the tree is written, so the opened resource already holds them.
    auto& dialog = static_cast<TGWDialogoidPart&>(*tree->FindPartByID('dlog')->GetLeafPart());
    dialog.SetUseDefault(false);
    // Titles and ids pair up by position: "Yes" with 'yes ', "No" with 'no  '. Codes have four
    // characters, so the trailing spaces belong to them.
    dialog.SetButtons({TQRString255("Yes"), TQRString255("No")}, {int32('yes '), int32('no  ')});
    // Both ids name a button in the list. The step that deletes "No" depends on this when it
    // expects the cancel id to fall to 0.
    dialog.SetButtonIDs('yes ', 'no  ');
    return GWTest::WrittenPart(*tree.Get());
}

class VLWindowPanelScriptTest : public TPartEditorWindowFixture {
protected:
    // The box that gives the field its meaning checked first ('HasM' for the menu bar's id).
    static TStep WithBox(const TControlPath& box, TStep typed)
    {
        typed.what = TPanelDriver::PathText(box) + " clicked, " + typed.what;
        // The capture copies the old typing before the assignment replaces it, so the new input
        // calls the original and not itself. The box is copied too, since the step is run after
        // this call returns.
        typed.input = [box, input = typed.input](TPanelDriver& driver) {
            driver.Click(box);
            input(driver);
        };
        return typed;
    }
};

TEST_F(VLWindowPanelScriptTest, Window)
{
    OpenEditor(kGWTypeWindow, WindowTree());
    // A choice in 'WndK' also sets the frame flags of the layer.
    TStep tool = D::Chosen({'WndK'}, 2, Joined(1, "at", 1) + "frame " + Joined(false, false, false, false),
                           [](TGWLeafPart& part) { return LayerAndPlace(part) + "frame " + Frame(part); });
    // Item 4 of 'WndK' stands for layer 3, as the first step of the list also expects. The choice
    // is made again here because that earlier step has been undone by now.
    TStep docking = {"flot chosen, DLft clicked",
                     [](TPanelDriver& driver) {
                         driver.Choose({'WndK'}, 4);
                         driver.Click({'DLft'});
                     },
                     Joined(3, 1, false, true, false, false, "TGWDrawerPart"), Docking};
    // Only the third of the four image numbers is expected to change, so an id written to the
    // wrong slot fails the comparison.
    TStep image = {"MinB chosen, 13050 typed",
                   [](TPanelDriver& driver) {
                       driver.Choose({'WImT'}, 2);
                       driver.Type({'WImg'}, "13050");
                   },
                   Joined(0, 0, 13050, 0), Images};
    // Without 'Wiod' the images stay, whatever 'WImg' shows.
    TStep keptImages = {"Wiod cleared, 13050 typed and a title",
                        [](TPanelDriver& driver) {
                            driver.Click({'Wiod'});
                            driver.Type({'WImg'}, "13050");
                            // The title is the visible sign that the apply happened. Zeros alone
                            // would also come from a panel that applied nothing.
                            driver.Type({'WTtl'}, "Kept");
                        },
                        "Kept " + Joined(0, 0, 0, 0),
                        [](TGWLeafPart& part) {
                            return std::string(Windoid(part).GetWindowInfo().title.Buffer()) + " " + Images(part);
                        }};
    Run('nest', [&] {
        std::vector<TStep> steps = {D::Chosen({'WndK'}, 4, Joined(3, "at", 1), LayerAndPlace),
                                    tool,
                                    D::Typed({'WTtl'}, "Palette"),
                                    WithBox({'HasM'}, D::Typed({'MbID'}, "700")),
                                    WithBox({'HRsp'}, D::Typed({'FRsp'}, "12")),
                                    D::Typed({'PosX'}, "60"),
                                    docking,
                                    image,
                                    keptImages};
        // 'HasM' and 'HRsp' come up again here by themselves, without the number that the earlier
        // steps type after clicking them.
        for (TQRFourCC box : {'HasM', 'HRsp', 'HCls', 'GAwy', 'Rsiz', 'ClkS', 'IVis', 'HTtl', 'HSBr', 'HFrm', 'HShd'})
            steps.push_back(D::Flipped({box}));
        // The limits are four separate steps, so each starts with the other three as the resource
        // set them.
        for (TQRFourCC limit : {'MinW', 'MinH', 'MaxW', 'MaxH'})
            steps.push_back(D::Typed({limit}, "300"));
        return steps;
    });
    // 2 is the layer 'nest' is built with. The steps above put it on layers 3 and 1, so an undo
    // that misses the layer or the place is caught here.
    EXPECT_EQ(LayerAndPlace(Part('nest')), Joined(2, "at", 1)) << "every row undone";
}

TEST_F(VLWindowPanelScriptTest, DialogAndDialogButton)
{
    OpenEditor(kGWTypeWindow, DialogTree());
    // The expected text puts Maybe ahead of Yes, so the new button goes in front of the clicked
    // row. The ok and cancel ids stay the same, as they name buttons by id and not by row.
    TStep add = {"Maybe added at the first row",
                 [](TPanelDriver& driver) {
                     driver.Click({'BtnL'});
                     driver.Type({'BTtl'}, "Maybe");
                     driver.Type({'BtID'}, "'mayb'");
                     driver.Click({'AddB'});
                 },
                 Joined(false, "ok", Code('yes '), "cancel", Code('no  ')) + ": Maybe=" + Code('mayb') +
                     " Yes=" + Code('yes ') + " No=" + Code('no  '),
                 Buttons};
    // No row is clicked first, and the button that goes is the last one, "No". Its id was the
    // cancel id, which therefore reads 0, while ok still names "Yes".
    TStep remove = {"the last deleted",
                    [](TPanelDriver& driver) { driver.Click({'DelB'}); },
                    Joined(false, "ok", Code('yes '), "cancel", 0) + ": Yes=" + Code('yes '), Buttons};
    // Shared by the steps that change the ids or the default flag. The dialog's own list must come
    // through them unchanged, even when 'DefB' switches ok and cancel to the standard ids.
    const std::string ownButtons = ": Yes=" + Code('yes ') + " No=" + Code('no  ');
    Run('dlog', [&] {
        return std::vector<TStep>{
            {"OkID typed", [](TPanelDriver& driver) { driver.Type({'OkID'}, "'go  '"); },
             Joined(false, "ok", Code('go  '), "cancel", Code('no  ')) + ownButtons, Buttons},
            {"CnID typed", [](TPanelDriver& driver) { driver.Type({'CnID'}, "'stop'"); },
             Joined(false, "ok", Code('yes '), "cancel", Code('stop')) + ownButtons, Buttons},
            {"DefB clicked", [](TPanelDriver& driver) { driver.Click({'DefB'}); },
             Joined(true, "ok", Code(kGWOKButtonID), "cancel", Code(kGWCancelButtonID)) + ownButtons, Buttons},
            add, remove, D::Typed({'WTtl'}, "Question")};
    });
    // Runs in the same editor once the dialog's steps are over. The second path picks its control
    // by number instead of by code.
    Run('dbtn', [] {
        return std::vector<TStep>{D::Typed({'RsID'}, "12"), D::Typed({1}, "Later")};
    });
}

} // namespace
