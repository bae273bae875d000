#include "VLEditorParts.h"

#include "GWPartRegistry.h"
#include "VLBinaryDisplayPart.h"
#include "VLBodyPartImageDisplay.h"

void VLRegisterEditorParts()
{
    GWRegisterPart<TVLBinaryDisplayPart>(kVLBinaryDisplayPartClassName);
    GWRegisterPart<TVLBodyPartImageDisplay>(kVLBodyPartImageDisplayClassName);
}
