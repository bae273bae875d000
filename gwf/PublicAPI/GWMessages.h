// The message vocabulary of the framework: what parts, windows, owners and the application
// tell each other through the handler chain (HandleOrPass), to listeners (Broadcast) and down
// the part tree (BroadcastToChildren). Data layouts are those of the senders named here.
#pragma once

#include "QRTypes.h"

enum : int32 {
    // {int32 group, uint8 enable}: windows to their parts, on kGWMsgEnableRequest.
    kGWMsgEnableGroup = 1,
    // A typed value {type code, value}: controls, up and to listeners.
    kGWMsgValueChangeBegin = 2,
    kGWMsgValueChanged = 3,
    kGWMsgValueChangeEnd = 4,
    // No data: a control was clicked or committed its value.
    kGWMsgActivated = 5,
    // {int32 message to spread, pointer to {int32 group, uint8 enable}, uint8 handled}: up.
    kGWMsgEnableRequest = 6,
    // {counted part, out}: the application asks which window holds the target.
    kGWMsgFindTargetWindow = 7,
    // {pointer to a rectangle in root coordinates, uint8, uint8}: up to scroll parts.
    kGWMsgRevealRect = 8,
    // As kGWMsgActivated, relayed out of a window to its owner.
    kGWMsgActivationRelayed = 9,
    // {int32 kind, int32 modifiers, int32 x, int32 y}: adornments to their windoid.
    kGWMsgAdornmentAction = 10,
    // Named by the leaf part, given no meaning yet: parts answer false.
    kGWMsgCollect = 11,
    // As kGWMsgFindTargetWindow, for windows of the document layer.
    kGWMsgFindTargetDocumentWindow = 12,
    // The tracking record: image controls, up and to listeners.
    kGWMsgDoubleClick = 13,
    // A typed value or 'sinf': to each update member.
    kGWMsgValueUpdate = 15,
    // {array of counted parts out, array of ids, uint8 done}: up to the window.
    kGWMsgCollectPartsByID = 16,
    kGWMsgListRowEvent = 20,
    kGWMsgListRowEvent2 = 21,
    kGWMsgToolbarNotice1 = 26,
    kGWMsgToolbarNotice2 = 27,
    kGWMsgMenuClosing = 28,
    kGWMsgToolbarNotice3 = 29,
    // No data: a window to its owner.
    kGWMsgWindowBecameTarget = 30,
    // The data argument is the tab index itself.
    kGWMsgTabSelected = 36,
    // {int16 item, int32 command or -1}: framework menus to their target.
    kGWMsgMenuItemChosen = 41,
    kGWMsgMenuClosed = 42,
    // Window geometry for the controller part; the windows' side calls it the skin change.
    kGWMsgWindowGeometry = 46,
    kGWMsgSkinChange = kGWMsgWindowGeometry,
    // Pointer to the button's value.
    kGWMsgDialogButton = 51,
    // No data: to every descendant of a child being removed (the child is the sender).
    kGWMsgRemoved = 54,
    kGWMsgListStringEdited = 55,
    kGWMsgEditBegins = 56,
    // Pointer to a byte, set when the text changed.
    kGWMsgEditEnds = 57,
    // Typed value 'in32' holding the click value.
    kGWMsgClick = 61,
    kGWMsgResizeStarted = 100,
    kGWMsgResized = 101,
    kGWMsgMoveStarted = 102,
    kGWMsgMoved = 103,
    kGWMsgAnimationBegins = 104,
    kGWMsgAnimationEnds = 105,
    kGWMsgButtonWillActivate = 126,
    // No data: a handler that became the current target, to its next handler.
    kGWMsgBecameTarget = 'BFRe',
    kGWMsgCloseWindow = 'CWin',
    kGWMsgListRow = 'list',
    kGWMsgScrollInfoTaken = 'sbtk',
    kGWMsgControlTrackBegins = 'CTrB',
    kGWMsgControlTrackInside = 'CTrI',
    kGWMsgControlTrackOutside = 'CTrO',
    kGWMsgControlTrackEnds = 'CTrE',
};
