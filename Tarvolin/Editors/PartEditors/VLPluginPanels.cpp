// Which panel each plug-in's part class is edited in. Classes without a row use the base panel.
#include "VLPropertyPanel.h"

#include "GWDialogoidPart.h"
#include "GWEditTextPart.h"
#include "GWHierarchicalListPart.h"
#include "GWImageControlPart.h"
#include "GWCircularSliderPart.h"
#include "GWLinearSliderPart.h"
#include "GWBallonPart.h"
#include "GWCheckboxPart.h"
#include "GWColorPart.h"
#include "GWImagePart.h"
#include "GWListPart.h"
#include "GWNodeReferencePart.h"
#include "GWStaticTextPart.h"
#include "GWTextButtonPart.h"
#include "GWTextPopupPart.h"
#include "GWWindoidPart.h"
#include "GWNodePart.h"
#include "GWRadioCluster.h"
#include "GWScrollPart.h"
#include "GWScrollbarPart.h"
#include "GWStackingPart.h"
#include "VLDialogPEP.h"
#include "VLEditTextPEP.h"
#include "VLHierarchicalListPEP.h"
#include "VLImageControlPEP.h"
#include "VLImagePEP.h"
#include "VLScrollPEP.h"
#include "VLSlidersPEP.h"
#include "VLColorPEP.h"
#include "VLListPEP.h"
#include "VLNodeReferencePEP.h"
#include "VLStaticTextPEP.h"
#include "VLTextButtonPEP.h"
#include "VLTextPopupPEP.h"
#include "VLTitledPEP.h"
#include "VLWindowPEP.h"

#include <cstring>

namespace {

// One part class and the function that makes its panel. Both members point at static things, so
// the table needs no construction or clean-up at run time.
struct TPanelRow {
    const char* className;
    // An instance of NewOf for one panel class: it constructs that panel, has its groups added and
    // hands it out only when they are all built.
    TVLPanelMaker make;
};

// Searched from the top, so of two rows with the same name the first would win; otherwise the
// order has no effect. Several classes may share a maker, as the three TVLNodePEP rows do.
constexpr TPanelRow kPanels[] = {
    {kGWBallonPartClassName, &TVLPartEditorPlugin::NewOf<TVLBalloonPEP>},
    {kGWCheckboxPartClassName, &TVLPartEditorPlugin::NewOf<TVLCheckboxPEP>},
    {kGWColorPartClassName, &TVLPartEditorPlugin::NewOf<TVLColorPEP>},
    {kGWImagePartClassName, &TVLPartEditorPlugin::NewOf<TVLImagePEP>},
    {kGWListPartClassName, &TVLPartEditorPlugin::NewOf<TVLListPEP>},
    {kGWNodeReferencePartClassName, &TVLPartEditorPlugin::NewOf<TVLNodeReferencePEP>},
    {kGWRadioPartClassName, &TVLPartEditorPlugin::NewOf<TVLRadioPEP>},
    {kGWStaticTextPartClassName, &TVLPartEditorPlugin::NewOf<TVLStaticTextPEP>},
    {kGWTextButtonPartClassName, &TVLPartEditorPlugin::NewOf<TVLTextButtonPEP>},
    {kGWTextPopupPartClassName, &TVLPartEditorPlugin::NewOf<TVLTextPopupPEP>},
    // Containers without a group of their own.
    {kGWNodePartClassName, &TVLPartEditorPlugin::NewOf<TVLNodePEP>},
    {kGWRadioClusterClassName, &TVLPartEditorPlugin::NewOf<TVLNodePEP>},
    {kGWStackingPartClassName, &TVLPartEditorPlugin::NewOf<TVLNodePEP>},
    {kGWEditTextPartClassName, &TVLPartEditorPlugin::NewOf<TVLEditTextPEP>},
    {kGWHierarchicalListPartClassName, &TVLPartEditorPlugin::NewOf<TVLHierarchicalListPEP>},
    {kGWImageControlPartClassName, &TVLPartEditorPlugin::NewOf<TVLImageControlPEP>},
    {kGWScrollbarPartClassName, &TVLPartEditorPlugin::NewOf<TVLScrollbarPEP>},
    {kGWScrollPartClassName, &TVLPartEditorPlugin::NewOf<TVLScrollPEP>},
    {kGWLinearSliderPartClassName, &TVLPartEditorPlugin::NewOf<TVLLinearSliderPEP>},
    {kGWCircularSliderPartClassName, &TVLPartEditorPlugin::NewOf<TVLCircularSliderPEP>},
    {kGWWindoidPartClassName, &TVLPartEditorPlugin::NewOf<TVLWindowPEP>},
    {kGWDialogoidPartClassName, &TVLPartEditorPlugin::NewOf<TVLDialogPEP>},
    {kGWDialogButtonPartClassName, &TVLPartEditorPlugin::NewOf<TVLDialogButtonPEP>},
};

} // namespace

// The name must not be null, since strcmp reads it at once. Null as the answer is no failure: it
// tells the caller to make the base panel, so it has to be tested before it is called.
TVLPanelMaker VLFindPanelMaker(const char* className) noexcept
{
    // A plain scan does for a table of this size.
    for (const TPanelRow& row : kPanels) {
        // The characters are compared, not the addresses, so a name held in another buffer still
        // matches; case counts.
        if (std::strcmp(row.className, className) == 0)
            return row.make;
    }
    // Reached for a class that uses the base panel and for an unknown name alike.
    return nullptr;
}
