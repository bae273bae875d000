// The two option records the application holds by value: how the application behaves, and how
// the framework's windows look and feel. Most fields are kept in the preferences file under a
// tag of their own; the constructors give the values of a first start.
#pragma once

#include "QRTypes.h"

struct TGWAppSettings {
    // 'ShTT': tooltips are shown.
    bool showToolTips = true;
    // The corner windoid of the desktop is shown (not stored).
    bool showCornerWindow = true;
    // A new document is made at start-up when no file is opened (not stored).
    bool newDocumentAtStart = true;
    bool reserved = false;
    // Undo steps kept by every command handler (not stored).
    int32 undoLimit = 10;
    // The screens in use: bits 0 to 15 the screens, 16 to 31 the main one (not stored here).
    int32 screenMask = 0x1FFFF;
    // 'Dksk': the docking hint is not shown again.
    bool dockingHintSkipped = false;
    // 'QTsk' and 'ROsk': the first and second start-up notice files are not shown again.
    bool quickTourSkipped = false;
    bool readMeSkipped = false;
    // 'NDsk'.
    bool newDocumentSkipped = false;
};

struct TGWAppUIFlags {
    // 'LDrg': windoids move and resize as themselves, not as an outline.
    bool liveDrag = true;
    // 'WShw': windoids cast a shadow.
    bool windoidShadows = true;
    // 'UIAn': drawers slide instead of jumping.
    bool interfaceAnimation = true;
    // 'ShwL'.
    bool showL = true;
    // 'DPGr': the desktop shows its gradient and side pictures.
    bool desktopPictures = true;
    // 'DMod': the desktop is dimmed under a modal dialog.
    bool dimWhenModal = true;

    // The layer window's background flags: 3 for the desktop pictures, plus 4 for dimming.
    int32 GetBackgroundFlags() const noexcept { return (desktopPictures ? 3 : 0) | (dimWhenModal ? 4 : 0); }
};
