// The hex editor's model: keeping its two display parts in step over their one buffer. The
// window that holds them comes with the editor window bases.
#pragma once

#include "QRString.h"
#include "VLBinaryDisplayPart.h"

// The twin takes the sender's selection, its typing run ended, without telling anyone: after
// an edit, an undo or a selection change in either part, so that the twin's offsets never lie
// past the buffer's length and its next edit opens a step of its own.
void VLSyncBinaryTwin(TVLBinaryDisplayPart& sender, TVLBinaryDisplayPart& twin);
// The selection text: start and end in decimal, "12, 12" for a caret at 12.
void VLFormatSelectionText(uint32 start, uint32 end, TQRString& out);
