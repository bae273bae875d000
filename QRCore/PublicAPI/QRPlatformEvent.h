// Events and commands share one base record, so that the application can queue and order
// them alike. A platform event is built from one window message: what happened (its kind),
// where, with which modifier keys and when.
#pragma once

#include "QRArray.h"
#include "QRFile.h"
#include "QRShimTypes.h"

class TQRPlatformWindow;

// Event kinds.
constexpr int32 kQREventNull = 0;
constexpr int32 kQREventMouseDown = 1;
constexpr int32 kQREventRightMouseDown = 2;
constexpr int32 kQREventMenuCommand = 4;
constexpr int32 kQREventWindowMoved = 6;
constexpr int32 kQREventWindowResized = 7;
constexpr int32 kQREventClose = 8;
constexpr int32 kQREventMouseUp = 17;
constexpr int32 kQREventKeyDown = 18;
constexpr int32 kQREventKeyUp = 19;
constexpr int32 kQREventAutoKey = 20;
constexpr int32 kQREventUpdate = 21;
constexpr int32 kQREventActivate = 23;
constexpr int32 kQREventDeactivate = 24;
constexpr int32 kQREventMouseMoved = 25;
constexpr int32 kQREventResume = 27;
constexpr int32 kQREventSuspend = 28;
constexpr int32 kQREventQuitRequest = 29;
constexpr int32 kQREventClickRefused = 31;
constexpr int32 kQREventOpenFiles = 33;
constexpr int32 kQREventWheel = 34;
constexpr int32 kQREventMenuSetup = 37;
constexpr int32 kQREventOther = 38;

// Message classes.
constexpr int32 kQRMessageClassEvent = 1;
constexpr int32 kQRMessageClassCommand = 2;

class TQRMessage {
public:
    explicit TQRMessage(int32 kind) noexcept : number(kind) {}
    TQRMessage(const TQRMessage&) = delete;
    TQRMessage& operator=(const TQRMessage&) = delete;
    virtual ~TQRMessage();

    virtual bool DeleteWhenDone();
    // A message that answers false is not queued.
    virtual bool IsPostable();
    // Commands perform themselves here.
    virtual void Process();

    // The event kind or the command number.
    int32 number;
    // An event's platform window, or null.
    TQRPlatformWindow* target = nullptr;
    // Handling it may have changed what the menus show.
    uint8 changesMenus = 0;
    // Queued messages are ordered by it, lower first.
    int32 priority = 64;
    int32 messageClass = 0;
    // 1: an equal message queued already keeps its place and the new one goes; 4: the new one
    // replaces it; anything else: no coalescing.
    int32 coalesce = 0;
};

// What an event may own: deleted with the event.
class TQREventObject {
public:
    TQREventObject() = default;
    TQREventObject(const TQREventObject&) = delete;
    TQREventObject& operator=(const TQREventObject&) = delete;
    virtual ~TQREventObject();
};

// The owned object of a quit request: the receiver clears allow to refuse.
class TQRQuitReply final : public TQREventObject {
public:
    uint8 allow = 1;
};

// The owned object of an open-files event: a reference to every file.
class TQROpenFilesRequest final : public TQREventObject {
public:
    explicit TQROpenFilesRequest(const TQRPtrArray<TQRFileBase>& list);

    TQRPtrArray<TQRFileBase> files;
};

// Modifier bytes, each 0 or 1.
constexpr int32 kQRModifierLeftButton = 0;
constexpr int32 kQRModifierRightButton = 1;
constexpr int32 kQRModifierControl = 2;
constexpr int32 kQRModifierShift = 3;
constexpr int32 kQRModifierCapsLock = 4;
constexpr int32 kQRModifierOption = 5;
constexpr int32 kQRModifierAutoRepeat = 7;

class TQREvent : public TQRMessage {
public:
    TQREvent() noexcept : TQRMessage(kQREventNull) { messageClass = kQRMessageClassEvent; }
    // Deletes the owned object.
    ~TQREvent() override;

    // Ticks: the message's milliseconds shifted right by 4.
    int32 time = 0;
    // In the client coordinates of the message's window.
    TQRPoint localPoint = {0, 0};
    // In screen coordinates; a move puts the window's new position here, a resize the new
    // client size.
    TQRPoint screenPoint = {0, 0};
    uint8 modifiers[8] = {};
    // A double-byte character holds its lead byte in the high byte.
    int16 charCode = 0;
    int16 keyCode = 0;
    int16 clickCount = 0;
    int32 command = 0;
    TQREventObject* ownedObject = nullptr;
    // 120 a notch, positive away from the user.
    int16 wheelDelta = 0;
};

class TQRPlatformEvent : public TQREvent {
public:
    // Copies the record and translates it.
    explicit TQRPlatformEvent(const QRShim::MSG& record);

    // From the key state stored with the message being handled; the auto-repeat byte is set
    // for key events while a held key repeats.
    void SetModifiers(bool keyEvent);
    // Combines a pending lead byte with the character; answers the character, or 0 when a
    // lead byte waits for its second byte.
    int16 AssembleDoubleByteChar();

    QRShim::MSG message;
    // 0 when the window procedure must not pass the message on.
    uint8 defaultProcessing = 1;
    // What the window procedure answers when it does not pass the message on.
    int32 result = 0;
};

// Sets kind and fields from the event's message record.
void QRMessageToEvent(TQRPlatformEvent& event);

// Keyboard bookkeeping across messages.
extern uint8 QRPendingLeadByte;
extern uint8 QRLastKeyChar;
extern uint8 QRLastKeyValid;
extern uint8 QRAutoRepeat;
// Set by a text-entry part while it is the target: Control with Alt then types characters on
// a layout with AltGr.
extern uint8 QRTextEntryActive;

// A key-down that matches a platform-menu shortcut becomes a menu command (WM_COMMAND) or a
// system command (WM_SYSCOMMAND) for a window; the platform menus install the test.
struct TQRMenuKeyCommand {
    QRShim::UINT message;
    int32 command;
    QRShim::HWND target;
};
using TQRMenuKeyTranslator = bool (*)(const TQRPlatformEvent& keyDown, TQRMenuKeyCommand& out);
void QRSetMenuKeyTranslator(TQRMenuKeyTranslator translator) noexcept;
