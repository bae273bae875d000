/*
 * Fills the part registry for the visual editor in one run. A substitute may come several lines
 * after the call that registers its class; what matters is that it never comes before it. A new
 * support window needs both halves, in that order.
 */
#include "VLPartEditorClasses.h"

#include "GWDialogoidPart.h"
#include "GWNodePart.h"
#include "GWPartRegistry.h"
#include "GWWindoidPart.h"
#include "VLFontPalette.h"
#include "VLHierarchicalListPEP.h"
#include "VLImageInfoNode.h"
#include "VLPartEditorWindow.h"
#include "VLPartHierarchyWindow.h"
#include "VLPartIDDialog.h"
#include "VLUpdateMembersInterface.h"
#include "VLWindowPartEditor.h"

void RegisterPartEditorClasses()
{
    // Each class's own registrar comes with the class, before its substitute here.
    VLRegisterPartIDDialogParts();
    VLRegisterFontPaletteParts();
    VLRegisterUpdateMembersParts();
    VLRegisterHierarchicalListParts();
    VLRegisterImageInfoParts();
    // This class is registered directly instead of through a function of its own, so its two
    // halves stand together: false for the real class, true for the plain windoid.
    GWRegisterPart<TVLWindowPartEditorInterface>(kVLWindowPartEditorInterfaceClassName, false);
    GWRegisterSubstitute<TGWWindoidPart>(kVLWindowPartEditorInterfaceClassName, true);
    GWRegisterSubstitute<TGWDialogoidPart>(kVLPartIDDialogClassName, true);
    VLRegisterPartEditorWindow();
    GWRegisterSubstitute<TGWWindoidPart>(kVLPartEditorWindowClassName, true);
    VLRegisterPartHierarchyParts();
    GWRegisterSubstitute<TGWWindoidPart>(kVLPartHierarchyWindowClassName, true);
    GWRegisterSubstitute<TGWWindoidPart>(kVLFontPaletteClassName, true);
    GWRegisterSubstitute<TGWNodePart>(kVLImageInfoNodeClassName, true);
    GWRegisterSubstitute<TGWNodePart>(kVLColumnInfoNodeClassName, true);
}
