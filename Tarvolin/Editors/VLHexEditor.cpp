#include "VLHexEditor.h"

#include <charconv>

void VLSyncBinaryTwin(TVLBinaryDisplayPart& sender, TVLBinaryDisplayPart& twin)
{
    uint32 start = 0;
    uint32 end = 0;
    sender.GetSelection(start, end);
    twin.Select(start, end, true, false);
}

void VLFormatSelectionText(uint32 start, uint32 end, TQRString& out)
{
    char text[32];
    char* at = std::to_chars(text, text + 10, start).ptr;
    *at++ = ',';
    *at++ = ' ';
    at = std::to_chars(at, text + sizeof text, end).ptr;
    out.AssignBytes(text, int32(at - text));
}
