/*
 * Registers the resource editors' part classes in one call: two display parts directly, the others
 * through their editors' own functions.
 */
#include "VLEditorParts.h"

#include "GWPartRegistry.h"
#include "MappedStringResEditor.h"
#include "VLBinaryDisplayPart.h"
#include "VLBodyPartEditor.h"
#include "VLBodyPartImageDisplay.h"
#include "VLCOMPEditor.h"
#include "VLFileTypeEditor.h"
#include "VLHexEditor.h"
#include "VLMenuEditor.h"
#include "VLMenubarEditor.h"
#include "VLStringEditor.h"
#include "VLTextualResourceEditor.h"
#include "VLUIImageEditor.h"

void VLRegisterEditorParts()
{
    GWRegisterPart<TVLBinaryDisplayPart>(kVLBinaryDisplayPartClassName);
    GWRegisterPart<TVLBodyPartImageDisplay>(kVLBodyPartImageDisplayClassName);
    // Each of these functions keeps an editor's registrations beside its code, as
    // VLRegisterCOMPEditorParts does; a new editor needs its call added here.
    VLRegisterBodyPartEditorParts();
    VLRegisterUIImageEditorParts();
    VLRegisterHexEditorParts();
    VLRegisterMappedStringEditorParts();
    VLRegisterFileTypeEditorParts();
    VLRegisterMenubarEditorParts();
    VLRegisterMenuEditorParts();
    VLRegisterStringEditorParts();
    VLRegisterTextualEditorParts();
    VLRegisterCOMPEditorParts();
}
