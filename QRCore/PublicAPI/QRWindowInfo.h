// The window-info record: the kind, title, bounds, size limits and flags from which the
// framework builds a window. How each flag acts is the business of the windows that read it.
#pragma once

#include "QRRect.h"
#include "QRString.h"
#include "QRTypes.h"

class TQRStream;

// The tag under which windows write their record.
constexpr TQRFourCC kWindowInfoTag = 'WInf';

// Default construction gives the record a window starts from.
struct TQRWindowInfo {
    int32 windowType = 1;
    uint8 hasCloseBox = 0;
    uint8 resizable = 0;
    uint8 floating = 0;
    uint8 toggle = 0;
    uint8 hasZoomBox = 0;
    uint8 dockable = 0;
    uint8 clickFlag = 0;
    TQRString255 title;
    // Set with the title when the record is read; never written separately.
    TQRString255 baseTitle;
    TQRRect bounds = {20, 20, 500, 500};
    // Not carried by the tagged record.
    TQRRect limitRect = {-32768, -32768, 32767, 32767};
    TQRRect sizeLimits = {20, 20, 32767, 32767};
    int32 sizeState = 1;
    int32 docked = 0;
    int32 growStyle = 0;
    int32 initiallyVisible = 0;
};

// A block under the tag holding every field the record carries.
void TokenWriteWindowState(TQRStream& stream, TQRFourCC tag, const TQRWindowInfo& info);
// One block ('{' ... '}'): fields in any order; missing ones keep their values, unknown ones
// are skipped. A malformed number throws 0x80010024.
void TokenReadWindowState(TQRStream& stream, TQRWindowInfo& info);
