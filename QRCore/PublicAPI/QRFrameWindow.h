// The program's window classes and their procedures, the one real main window (an MDI frame,
// made a borderless popup over every screen) and the hand-over of an event to the current
// callback. Every procedure funnels its messages through one shared handler that turns them
// into platform events.
#pragma once

#include "QRShimTypes.h"
#include "QRString.h"

class TQRMessage;
class TQRPlatformWindow;

constexpr const char* kQRMDIClientClass = "QRMDIClient";
constexpr const char* kQRDialogWindowClass = "QRDialogWindowClass";
constexpr const char* kQRFloatingPaletteClass = "QRFloatingPaletteClass";
constexpr const char* kQRDocumentWindowClass = "QRDocumentWindowClass";
constexpr const char* kQREmbeddedWindowClass = "QREmbededWindowClass";
constexpr const char* kQRMenuWindowClass = "QRMenuWindowClass";
constexpr const char* kQRFrameClass = "QRMDIFRAME";

// The id of a frame's MDI client and the first id of its document windows.
constexpr uintptr_t kQRMDIClientId = 1;
constexpr uint32 kQRFirstDocumentId = 30000;

struct TQRSavedPlacement {
    TQRRect normal = kQRZeroRect;
    uint32 showCommand = 0;
};

// The module instance every class and window is made with.
extern QRShim::HINSTANCE QRInstanceHandle;
extern uint8 QRClassesRegistered;
// The MDI client's procedure before subclassing; the last client made wins.
extern QRShim::WNDPROC QRMDIClientOldProc;
// The graphics-context probe makes nothing here: it stays null.
extern void* QROpenGLProbeContext;
// The frame's normal placement, saved when it became full-screen.
extern TQRSavedPlacement QRSavedFramePlacement;

// Null until the frame is made; exactly one is made per process.
extern QRShim::HWND QRFrameWindow;

void QRRegisterWindowClasses();
// Null when a frame exists already or cannot be made. Full screen: the frame becomes a
// borderless popup over the screens and the answer wraps its MDI client (null without one);
// otherwise it is shown and the answer is null.
TQRPlatformWindow* QRCreateFrameWindow(const TQRString& title, bool fullScreen);
// Turns the frame into a borderless popup over all screens, for good.
void QRSetFullScreen(bool fullScreen);

QRShim::LRESULT QRFrameWindowProc(QRShim::HWND hwnd, QRShim::UINT message, QRShim::WPARAM wParam,
                                  QRShim::LPARAM lParam);
QRShim::LRESULT QRMDIClientWindowProc(QRShim::HWND hwnd, QRShim::UINT message, QRShim::WPARAM wParam,
                                      QRShim::LPARAM lParam);
QRShim::LRESULT QRDocumentWindowProc(QRShim::HWND hwnd, QRShim::UINT message, QRShim::WPARAM wParam,
                                     QRShim::LPARAM lParam);
QRShim::LRESULT QRDefaultWindowProc(QRShim::HWND hwnd, QRShim::UINT message, QRShim::WPARAM wParam,
                                    QRShim::LPARAM lParam);
// The shared handler: true when the caller is to pass the message to its default procedure.
// The translation alone decides that; the event's receiver sets only the result.
bool QRDispatchWindowMessage(QRShim::LRESULT& result, QRShim::HWND hwnd, QRShim::UINT message,
                             QRShim::WPARAM wParam, QRShim::LPARAM lParam);
// Floating palettes show the frame's activation state.
void QRSyncPaletteActivation(bool active);
void QRMinimizeFrameWindow();
void QRRestoreFrameWindow();
// A task-modal error box without owner; answers 0.
int32 QRMessageBox(const char* text);

// Calls the current event callback with the event and the callback's data; nothing when no
// callback is installed.
void QRDeliverEvent(TQRMessage* event);
