#include "VLEditorParts.h"

#include "GWPartRegistry.h"
#include "VLBinaryDisplayPart.h"
#include "VLBodyPartEditor.h"
#include "VLBodyPartImageDisplay.h"
#include "VLCOMPEditor.h"
#include "VLStringEditor.h"
#include "VLTextualResourceEditor.h"

void VLRegisterEditorParts()
{
    GWRegisterPart<TVLBinaryDisplayPart>(kVLBinaryDisplayPartClassName);
    GWRegisterPart<TVLBodyPartImageDisplay>(kVLBodyPartImageDisplayClassName);
    VLRegisterBodyPartEditorParts();
    VLRegisterStringEditorParts();
    VLRegisterTextualEditorParts();
    VLRegisterCOMPEditorParts();
}
