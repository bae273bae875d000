// Which panel each plug-in's part class is edited in. Classes without a row use the base panel.
#include "VLPropertyPanel.h"

#include "GWEditTextPart.h"
#include "GWHierarchicalListPart.h"
#include "GWImageControlPart.h"
#include "GWImagePart.h"
#include "GWNodePart.h"
#include "GWRadioCluster.h"
#include "GWScrollPart.h"
#include "GWScrollbarPart.h"
#include "GWStackingPart.h"
#include "VLEditTextPEP.h"
#include "VLHierarchicalListPEP.h"
#include "VLImageControlPEP.h"
#include "VLImagePEP.h"
#include "VLScrollPEP.h"

#include <cstring>

namespace {

struct TPanelRow {
    const char* className;
    TVLPanelMaker make;
};

constexpr TPanelRow kPanels[] = {
    {kGWImagePartClassName, &TVLPartEditorPlugin::NewOf<TVLImagePEP>},
    // Containers without a group of their own.
    {kGWNodePartClassName, &TVLPartEditorPlugin::NewOf<TVLNodePEP>},
    {kGWRadioClusterClassName, &TVLPartEditorPlugin::NewOf<TVLNodePEP>},
    {kGWStackingPartClassName, &TVLPartEditorPlugin::NewOf<TVLNodePEP>},
    {kGWEditTextPartClassName, &TVLPartEditorPlugin::NewOf<TVLEditTextPEP>},
    {kGWHierarchicalListPartClassName, &TVLPartEditorPlugin::NewOf<TVLHierarchicalListPEP>},
    {kGWImageControlPartClassName, &TVLPartEditorPlugin::NewOf<TVLImageControlPEP>},
    {kGWScrollbarPartClassName, &TVLPartEditorPlugin::NewOf<TVLScrollbarPEP>},
    {kGWScrollPartClassName, &TVLPartEditorPlugin::NewOf<TVLScrollPEP>},
};

} // namespace

TVLPanelMaker VLFindPanelMaker(const char* className) noexcept
{
    for (const TPanelRow& row : kPanels) {
        if (std::strcmp(row.className, className) == 0)
            return row.make;
    }
    return nullptr;
}
