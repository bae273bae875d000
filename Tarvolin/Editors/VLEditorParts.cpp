#include "VLEditorParts.h"

#include "GWPartRegistry.h"
#include "VLBinaryDisplayPart.h"

void VLRegisterEditorParts()
{
    GWRegisterPart<TVLBinaryDisplayPart>(kVLBinaryDisplayPartClassName);
}
