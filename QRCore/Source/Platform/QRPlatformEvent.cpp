/*
 * Turns Windows messages into the program's own events. The TQRPlatformEvent constructor copies
 * the message, finds the target window and calls QRMessageToEvent, which first picks the event
 * number from the message and then fills in the points for mouse events. Keyboard handling spans
 * several messages: key-down, character and key-up share the global repeat and lead-byte state, so
 * messages must be converted once each and in the order they arrive. Dropped or handed-over files
 * become a request object that the event owns and deletes.
 */
#include "QRPlatformEvent.h"

#include "QRCodePage.h"
#include "QRFrameWindow.h"
#include "QRPlatformWindow.h"
#include "QRRunLoop.h"
#include "QRShimInput.h"
#include "QRShimMessages.h"
#include "QRShimWindow.h"
#include "QRSystemServices.h"

#include <vector>

using namespace QRShim;

// The byte of an earlier character message, kept until the next one; zero means none is waiting.
uint8 QRPendingLeadByte = 0;
uint8 QRLastKeyChar = 0;
// Needed beside QRLastKeyChar because zero is itself a possible character value there.
uint8 QRLastKeyValid = 0;
uint8 QRAutoRepeat = 0;
uint8 QRTextEntryActive = 0;

namespace {

constinit TQRMenuKeyTranslator gMenuKeyTranslator = nullptr;

// Windows-1252 has no lead bytes: every character completes at once.
bool IsLeadByte(uint8)
{
    return !QRIsCodePage1252();
}

// GetKeyState sets the top bit of its 16-bit result while a key is down, which makes it negative.
// It reflects the key state as of the messages taken from the queue, not the present moment.
bool IsDown(int32 virtualKey)
{
    return GetKeyState(virtualKey) < 0;
}

// The keys that make a key-down event at once; the others come back as characters.
bool IsSpecialKeyChar(int16 c)
{
    switch (c) {
    case 1:   // home
    case 4:   // end
    case 5:   // help
    case 11:  // page up
    case 12:  // page down
    case 16:  // function key
    case 28:  // left
    case 29:  // right
    case 30:  // up
    case 31:  // down
    case 127: // forward delete
        return true;
    }
    return false;
}

// The macros keep the sign, which points left of or above the primary monitor need.
TQRPoint LParamPoint(LPARAM lParam)
{
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// A file object for a native path, when the file exists.
void AddExistingFile(const char* path, int32 length, TQRPtrArray<TQRFileBase>& list)
{
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    // A path that is refused or names no existing file is left out silently, so the request can
    // hold fewer files than were handed over, or none.
    if (file->SetFullPath(TQRHeapString(path, length), false) == kQRNoError && file->Exists())
        list.Append(file);
}

// The files of a drop or a hand-over become the event's request; the frame comes forward.
void MakeOpenFilesEvent(TQRPlatformEvent& event, const TQRPtrArray<TQRFileBase>& list)
{
    event.number = kQREventOpenFiles;
    event.result = 0;
    event.defaultProcessing = 0;
    event.messageClass = kQRMessageClassCommand;
    // The event owns the request from here on; the TQREvent destructor deletes it.
    event.ownedObject = new TQROpenFilesRequest(list);
    if (QRFrameWindow)
        SetForegroundWindow(QRFrameWindow);
}

void CopyDataToEvent(TQRPlatformEvent& event)
{
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(event.message.lParam);
    if (!data || data->cbData == 0 || !data->lpData)
        return;
    // The path ends at its zero byte, which must lie within the record.
    const char* bytes = static_cast<const char*>(data->lpData);
    int32 length = 0;
    while (uint32(length) < data->cbData && bytes[length] != 0)
        ++length;
    // No zero byte was found: four bytes without one bring length to 4, equal to cbData. The event
    // then stays kQREventOther. With the zero as fourth byte, length is 3 and the path is used.
    if (uint32(length) == data->cbData)
        return;
    TQRPtrArray<TQRFileBase> list;
    list.SetGrowByPercent();
    AddExistingFile(bytes, length, list);
    MakeOpenFilesEvent(event, list);
}

void DropToEvent(TQRPlatformEvent& event)
{
    HDROP drop = reinterpret_cast<HDROP>(event.message.wParam);
    TQRPtrArray<TQRFileBase> list;
    list.SetGrowByPercent();
    // The index 0xFFFFFFFF asks for the number of files instead of a path.
    uint32 count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    for (uint32 i = 0; i < count; ++i) {
        // Each path whole: a cut one could name another file.
        uint32 length = DragQueryFile(drop, i, nullptr, 0);
        // The length reported leaves out the closing zero: a path of 10 characters needs a buffer
        // of 11.
        std::vector<char> path(length + 1);
        if (DragQueryFile(drop, i, path.data(), length + 1) == length)
            AddExistingFile(path.data(), int32(length), list);
    }
    // Frees the memory behind the drop handle, so it has to follow the last DragQueryFile.
    DragFinish(drop);
    MakeOpenFilesEvent(event, list);
}

// A menu shortcut comes first and ends the handling. Otherwise the character is worked out, from
// the Control branch if that yields one and else from QRTranslateVirtualKey. Keys that make no
// event here keep kQREventOther, and their key-down event comes with the character message.
void KeyDownToEvent(TQRPlatformEvent& event)
{
    if (gMenuKeyTranslator) {
        TQRMenuKeyCommand shortcut = {};
        if (gMenuKeyTranslator(event, shortcut)) {
            event.defaultProcessing = 0;
            if (shortcut.message == WM_COMMAND) {
                event.number = kQREventMenuCommand;
                event.command = LOWORD(uint32(shortcut.command));
            } else {
                // Window commands go straight to their target and are handled before SendMessage
                // returns; the event itself stays kQREventOther.
                SendMessage(shortcut.target, WM_SYSCOMMAND, WPARAM(uint32(shortcut.command)), 0);
            }
            return;
        }
    }
    uint8 key = uint8(event.message.wParam);
    event.SetModifiers(true);
    event.charCode = 0;
    if (IsDown(VK_CONTROL)) {
        bool alt = IsDown(VK_MENU);
        if (alt)
            QRCheckKeyboardLayout();
        // Windows reports AltGr as Control plus Alt. While text is being entered on a layout with
        // AltGr, that pair is left to arrive as a typed character instead of becoming a Control
        // key.
        if (!(QRGetAltGrFlag() && QRTextEntryActive && alt)) {
            event.charCode = int16(MapVirtualKey(key, MAPVK_VK_TO_CHAR));
            if (event.charCode != 0) {
                event.number = kQREventKeyDown;
                event.defaultProcessing = 0;
            }
        }
    }
    if (event.charCode == 0)
        QRTranslateVirtualKey(key, IsDown(VK_SHIFT), event.charCode, event.keyCode, false);
    if (IsSpecialKeyChar(event.charCode))
        event.number = kQREventKeyDown;
    // The same character again with no key-up in between means the key is being held, since
    // KeyUpToEvent clears QRLastKeyValid.
    if (QRLastKeyValid && uint8(event.charCode) == QRLastKeyChar) {
        QRAutoRepeat = 1;
    } else {
        QRLastKeyChar = uint8(event.charCode);
        QRLastKeyValid = 1;
        QRAutoRepeat = 0;
    }
    QRPendingLeadByte = 0;
}

void KeyUpToEvent(TQRPlatformEvent& event)
{
    uint8 key = uint8(event.message.wParam);
    event.number = kQREventKeyUp;
    QRTranslateVirtualKey(key, IsDown(VK_SHIFT), event.charCode, event.keyCode, false);
    // Keys without a character report their key code, sign-extended from eight bits: 0x70 gives
    // 112, but 0xBA gives -70.
    if (event.charCode == 0)
        event.charCode = int16(int8(key));
    QRLastKeyValid = 0;
    QRAutoRepeat = 0;
    event.SetModifiers(true);
}

void CharToEvent(TQRPlatformEvent& event)
{
    SetActiveWindow(event.message.hwnd);
    event.number = kQREventKeyDown;
    event.charCode = int16(uint8(event.message.wParam));
    // The number must be set before this call, which may turn it back to kQREventOther. The cast
    // to uint16 keeps a two-byte character such as 0x889F from being sign-extended in wParam.
    event.message.wParam = WPARAM(uint16(event.AssembleDoubleByteChar()));
    // A first byte still waiting for its second has no event yet, so it must not become an auto
    // key.
    if (event.number != kQREventOther && (event.message.lParam & KF_REPEAT_BIT)) {
        event.number = kQREventAutoKey;
        QRAutoRepeat = 1;
    }
    event.changesMenus = 1;
    event.SetModifiers(true);
}

} // namespace

TQRMessage::~TQRMessage() = default;

bool TQRMessage::DeleteWhenDone()
{
    return true;
}

bool TQRMessage::IsPostable()
{
    return true;
}

void TQRMessage::Process()
{
}

TQREventObject::~TQREventObject() = default;

TQROpenFilesRequest::TQROpenFilesRequest(const TQRPtrArray<TQRFileBase>& list)
{
    files.Assign(list);
}

// Code that wants to keep the object longer than the event must clear this pointer first.
TQREvent::~TQREvent()
{
    delete ownedObject;
}

TQRPlatformEvent::TQRPlatformEvent(const MSG& record) : message(record)
{
    // The message time is in milliseconds, so the shift gives units of 16 ms: 1000 becomes 62.
    time = int32(record.time >> 4);
    // Has to be set before QRMessageToEvent, which ignores several messages when no target was
    // found.
    target = QRFindPlatformWindow(record.hwnd);
    screenPoint = record.pt;
    QRMessageToEvent(*this);
}

void TQRPlatformEvent::SetModifiers(bool keyEvent)
{
    modifiers[kQRModifierLeftButton] = IsDown(VK_LBUTTON);
    modifiers[kQRModifierRightButton] = IsDown(VK_RBUTTON);
    modifiers[kQRModifierControl] = IsDown(VK_CONTROL);
    modifiers[kQRModifierShift] = IsDown(VK_SHIFT);
    modifiers[kQRModifierCapsLock] = 0;
    modifiers[kQRModifierOption] = IsDown(VK_MENU);
    modifiers[6] = 0;
    modifiers[kQRModifierAutoRepeat] = keyEvent && QRAutoRepeat;
}

// Joins two character messages into one: a waiting 0x88 followed by 0x9F gives 0x889F, which is
// negative as int16. A first byte is stored, turns the event into kQREventOther and returns 0.
// When IsLeadByte says no, the character is returned at once.
int16 TQRPlatformEvent::AssembleDoubleByteChar()
{
    uint8 byte = uint8(charCode);
    if (QRPendingLeadByte && IsLeadByte(QRPendingLeadByte)) {
        charCode = int16(uint16(QRPendingLeadByte) << 8 | byte);
        QRPendingLeadByte = 0;
        return charCode;
    }
    QRPendingLeadByte = byte;
    if (!IsLeadByte(byte))
        return charCode;
    number = kQREventOther;
    return 0;
}

void QRMessageToEvent(TQRPlatformEvent& event)
{
    const MSG& m = event.message;
    bool window = event.target != nullptr;
    event.number = kQREventOther;
    switch (m.message) {
    case WM_MOVE:
        if (window) {
            event.number = kQREventWindowMoved;
            event.screenPoint = LParamPoint(m.lParam);
        }
        break;
    case WM_SIZE:
        if (window) {
            event.number = kQREventWindowResized;
            // Here screenPoint carries the new client width and height, not a position.
            event.screenPoint = {LOWORD(uintptr_t(m.lParam)), HIWORD(uintptr_t(m.lParam))};
        }
        break;
    case WM_ACTIVATE:
    case WM_NCACTIVATE: {
        // WM_ACTIVATE's high word is the minimized flag: only the low word tells.
        bool active = m.message == WM_ACTIVATE ? LOWORD(m.wParam) != WA_INACTIVE : m.wParam != 0;
        event.number = active ? kQREventActivate : kQREventDeactivate;
        if (active)
            event.changesMenus = 1;
        break;
    }
    case WM_PAINT:
        if (window) {
            event.number = kQREventUpdate;
            event.defaultProcessing = 0;
        }
        break;
    case WM_CLOSE:
        if (window) {
            event.number = kQREventClose;
            event.changesMenus = 1;
        }
        break;
    case WM_ACTIVATEAPP:
        event.charCode = 1;
        event.number = m.wParam == 1 ? kQREventResume : kQREventSuspend;
        break;
    case WM_MOUSEACTIVATE:
        if (QRModalWindow && window && event.target != QRModalWindow) {
            event.number = kQREventClickRefused;
            // Tells Windows neither to activate the window nor to pass the click on, so windows
            // behind the modal one stay inactive.
            event.result = int32(MA_NOACTIVATEANDEAT);
            event.defaultProcessing = 0;
        }
        break;
    case WM_COPYDATA:
        CopyDataToEvent(event);
        break;
    case WM_DROPFILES:
        DropToEvent(event);
        break;
    // Windows sends the WM_SYS forms while Alt is held; sharing one path keeps the repeat state in
    // step.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        KeyDownToEvent(event);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        KeyUpToEvent(event);
        break;
    // Control together with Alt is let through, because AltGr characters arrive with both keys
    // down.
    case WM_CHAR:
        // Control characters were made at the key-down.
        if (!(IsDown(VK_CONTROL) && !IsDown(VK_MENU)))
            CharToEvent(event);
        break;
    case WM_SYSCHAR:
        CharToEvent(event);
        break;
    case WM_COMMAND:
        // Controls put their window handle in lParam and accelerators put 1 in the high word, so
        // only real menu choices pass, and wParam is then the bare command.
        if (m.lParam == 0 && HIWORD(m.wParam) == 0) {
            event.number = kQREventMenuCommand;
            event.command = int32(m.wParam);
        }
        break;
    case WM_TIMER:
        event.number = kQREventNull;
        break;
    case WM_INITMENU:
        event.number = kQREventMenuSetup;
        break;
    case WM_MOUSEMOVE:
        event.number = kQREventMouseMoved;
        event.clickCount = 1;
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (window) {
            // With the mouse captured, the button-up still arrives when the pointer has left the
            // window.
            SetCapture(QRFrameWindow);
            event.number = m.message == WM_LBUTTONDOWN ? kQREventMouseDown : kQREventRightMouseDown;
            event.clickCount = 1;
        }
        break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        if (window) {
            event.number = kQREventMouseDown;
            event.clickCount = 2;
            event.changesMenus = 1;
        }
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // Gives up the capture only if the frame holds it, so one taken by another window is not
        // disturbed.
        if (QRFrameWindow && GetCapture() == QRFrameWindow)
            ReleaseCapture();
        event.number = kQREventMouseUp;
        event.clickCount = 1;
        event.changesMenus = 0;
        break;
    case WM_MOUSEWHEEL:
        event.number = kQREventWheel;
        event.wheelDelta = GET_WHEEL_DELTA_WPARAM(m.wParam);
        break;
    }
    // Goes by the event number and not the message, so a button press without a target window gets
    // no points.
    switch (event.number) {
    case kQREventMouseDown:
    case kQREventRightMouseDown:
    case kQREventMouseUp:
    case kQREventMouseMoved:
        event.localPoint = LParamPoint(m.lParam);
        // ClientToScreen converts in place, so it starts from a copy of the client point.
        event.screenPoint = event.localPoint;
        ClientToScreen(m.hwnd, event.screenPoint);
        event.SetModifiers(false);
        break;
    case kQREventWheel:
        // The wheel's point is a screen point already.
        event.screenPoint = LParamPoint(m.lParam);
        event.localPoint = event.screenPoint;
        ScreenToClient(m.hwnd, event.localPoint);
        break;
    }
}

// Holds one translator at a time; nullptr turns shortcut handling in KeyDownToEvent off.
void QRSetMenuKeyTranslator(TQRMenuKeyTranslator translator) noexcept
{
    gMenuKeyTranslator = translator;
}
