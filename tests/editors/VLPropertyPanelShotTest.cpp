// Pictures for a person to look at: each plug-in's property panel, loaded from a new part of its
// class, in a windoid on the layer window; each probed at its last group's title, black letters
// on the face under the header's rule.
#include "VLPartEditorClasses.h"
#include "VLPartEditorPlugin.h"
#include "VLPropertyPanel.h"
#include "VLDocument.h"
#include "VLEditorParts.h"

#include "gwf/GWWindoidPartsFixture.h"

#include "GWCollapsiblePart.h"
#include "GWNodePart.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace GWTest;

// Takes sixteen part classes in turn and makes a panel and a new part from the same descriptor.
// The part is loaded into the panel, the panel is hung in the one windoid that SetUp made, and the
// picture is written before any pixel is probed. The probe then counts dark and light pixels in
// the title of the panel's last child. Each turn ends by taking its panel out again, so the next
// picture starts from an empty windoid.
constexpr int32 kScreenHeight = 1000;

class VLPropertyPanelShot : public TWindoidPartsTest {
protected:
    void SetUp() override
    {
        const TQRRect screen = {0, 0, 280, kScreenHeight};
        fScreens = {{screen, screen, true}};
        TWindoidPartsTest::SetUp();
        VLRegisterCoreParts();
        VLRegisterEditorParts();
        RegisterPartEditorClasses();
        VLBuildPluginDescriptors();
        // Three equal channels of 0xF0F0 are 240 in eight bits, so bare face counts as light
        // against the probe's limit of 200.
        MakeWindoid({0, 0, 260, kScreenHeight}, {0xF0F0, 0xF0F0, 0xF0F0}, true);
    }
    void TearDown() override
    {
        VLResetPluginDescriptors();
        TWindoidPartsTest::TearDown();
    }
};

TEST_F(VLPropertyPanelShot, EachPanelShowsItsGroupsUnderTheirTitles)
{
    struct TCase {
        const char* className;
        const char* shot;
    };
    const TCase cases[] = {
        {"TGWLeafPart", "panel-leaf-part"},         {"TGWImagePart", "panel-image"},
        {"TGWNodePart", "panel-node-part"},         {"TGWBallonPart", "panel-balloon"},
        {"TGWCheckboxPart", "panel-checkbox"},      {"TGWColorPart", "panel-color-part"},
        {"TGWListPart", "panel-list"},              {"TGWNodeReferencePart", "panel-node-reference"},
        {"TGWRadioPart", "panel-radio-button"},     {"TGWRadioCluster", "panel-radio-cluster"},
        {"TGWRectPart", "panel-rect"},              {"TGWSplitBarPart", "panel-split-bar"},
        {"TGWStackingPart", "panel-stacking-part"}, {"TGWStaticTextPart", "panel-static-text"},
        {"TGWTextButtonPart", "panel-text-button"}, {"TGWTextPopupPart", "panel-text-popup"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.className);
        TVLPluginDescriptor* descriptor = VLFindPluginDescriptor(c.className);
        ASSERT_TRUE(descriptor);
        TQRCountedPtr<TVLPartEditorPlugin> panel;
        descriptor->NewPanel(1, panel);
        TQRCountedPtr<TGWLeafPart> part;
        descriptor->NewPart('part', &part);
        panel->LoadFromPart(*part.Get());
        panel->SetBounds({0, 0, 260, 100}, false, false);
        fWindoid->AddChild(panel.Get());
        Redraw();
        WriteShot(c.shot);

        auto* last = dynamic_cast<TGWCollapsiblePart*>(panel->GetChildAt(panel->GetChildCount() - 1));
        ASSERT_TRUE(last);
        TQRRect bounds;
        panel->GetBounds(bounds);
        EXPECT_LE(bounds.bottom, kScreenHeight) << "the panel fits the picture";
        const TQRRect title = last->GetTitleRect();
        int32 ink = 0;
        int32 face = 0;
        for (int32 y = title.top; y < title.bottom; ++y) {
            for (int32 x = title.left; x < title.right; ++x) {
                const int32 l = Luminance(ScreenPixel(Screen(*last, {x, y})));
                // Values from 100 to 200 count as neither, so the soft edges of the letters weigh
                // on neither side.
                ink += l < 100;
                face += l > 200;
            }
        }
        EXPECT_GT(ink, 15) << "the title's letters";
        // A title filled with dark pixels would pass the check for ink but fail here.
        EXPECT_GT(face, ink) << "on the face";
        // The panel leaves the windoid before it is detached; the part was never a child there and
        // needs the detach alone.
        fWindoid->RemoveChild(panel.Get());
        panel->Detach();
        part->Detach();
    }
}

} // namespace
