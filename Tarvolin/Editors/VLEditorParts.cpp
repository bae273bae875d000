#include "VLEditorParts.h"

#include "GWPartRegistry.h"
#include "VLBinaryDisplayPart.h"
#include "VLBodyPartEditor.h"
#include "VLBodyPartImageDisplay.h"
#include "VLFileTypeEditor.h"
#include "VLMenuEditor.h"
#include "VLMenubarEditor.h"

void VLRegisterEditorParts()
{
    GWRegisterPart<TVLBinaryDisplayPart>(kVLBinaryDisplayPartClassName);
    GWRegisterPart<TVLBodyPartImageDisplay>(kVLBodyPartImageDisplayClassName);
    VLRegisterBodyPartEditorParts();
    VLRegisterFileTypeEditorParts();
    VLRegisterMenubarEditorParts();
    VLRegisterMenuEditorParts();
}
