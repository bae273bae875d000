#include "VLEditorParts.h"

#include "GWPartRegistry.h"
#include "MappedStringResEditor.h"
#include "VLBinaryDisplayPart.h"
#include "VLBodyPartEditor.h"
#include "VLBodyPartImageDisplay.h"
#include "VLHexEditor.h"
#include "VLUIImageEditor.h"

void VLRegisterEditorParts()
{
    GWRegisterPart<TVLBinaryDisplayPart>(kVLBinaryDisplayPartClassName);
    GWRegisterPart<TVLBodyPartImageDisplay>(kVLBodyPartImageDisplayClassName);
    VLRegisterBodyPartEditorParts();
    VLRegisterUIImageEditorParts();
    VLRegisterHexEditorParts();
    VLRegisterMappedStringEditorParts();
}
