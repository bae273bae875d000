#include "VLPartEditorClasses.h"

#include "GWDialogoidPart.h"
#include "GWNodePart.h"
#include "GWPartRegistry.h"
#include "GWWindoidPart.h"
<<<<<<< HEAD
#include "VLFontPalette.h"
#include "VLHierarchicalListPEP.h"
#include "VLImageInfoNode.h"
#include "VLPartIDDialog.h"
#include "VLUpdateMembersInterface.h"
=======
#include "VLWindowPartEditor.h"
>>>>>>> s9-g

void RegisterPartEditorClasses()
{
    // Each class's own registrar comes with the class, before its substitute here.
<<<<<<< HEAD
    VLRegisterPartIDDialogParts();
    VLRegisterFontPaletteParts();
    VLRegisterUpdateMembersParts();
    VLRegisterHierarchicalListParts();
    VLRegisterImageInfoParts();
=======
    GWRegisterPart<TVLWindowPartEditorInterface>(kVLWindowPartEditorInterfaceClassName, false);
>>>>>>> s9-g
    GWRegisterSubstitute<TGWWindoidPart>(kVLWindowPartEditorInterfaceClassName, true);
    GWRegisterSubstitute<TGWDialogoidPart>(kVLPartIDDialogClassName, true);
    GWRegisterSubstitute<TGWWindoidPart>(kVLPartEditorWindowClassName, true);
    GWRegisterSubstitute<TGWWindoidPart>(kVLPartHierarchyWindowClassName, true);
    GWRegisterSubstitute<TGWWindoidPart>(kVLFontPaletteClassName, true);
    GWRegisterSubstitute<TGWNodePart>(kVLImageInfoNodeClassName, true);
    GWRegisterSubstitute<TGWNodePart>(kVLColumnInfoNodeClassName, true);
}
