// The message queue, window timers and the clock.
//
// Messages are taken in this order: sent messages from outside (delivered, never returned),
// posted messages, input, WM_QUIT, WM_PAINT, WM_TIMER. Input is resolved when it is taken:
// its window is the capture window or the one under the point at that moment, and the key
// state that GetKeyState reads becomes the one stored with the message.
#pragma once

#include "QRShimTypes.h"

#include <functional>

namespace QRShim {

// Work that stands for a message sent from outside the program (another instance's files, the
// system's close request): it runs where messages are taken, before anything is taken, never
// from a mere look at the keys or the mouse.
void QRShimSendFromOutside(std::function<void()> work);

// Waits for a message; answers 0 for WM_QUIT, 1 otherwise. Presents pending drawing before
// it waits.
int32 GetMessage(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Pumps the back end without waiting, then looks. A null window takes every window's
// messages; a range of 0, 0 takes every message.
bool PeekMessage(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT flags);
// A null window posts a message that belongs to no window. A stale handle fails.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A direct, re-entrant call of the window's procedure; 0 for a stale handle.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int32 exitCode);
// For a key-down: posts one WM_CHAR (WM_SYSCHAR for WM_SYSKEYDOWN) per byte of the text the
// key typed, with the key-down's lParam. Answers whether it posted any.
bool TranslateMessage(const MSG& msg);
LRESULT DispatchMessage(const MSG& msg);
// Of the last message taken.
uint32 GetMessageTime();
// The screen point of the last message taken, as packed words.
uint32 GetMessagePos();

// The period never goes below USER_TIMER_MINIMUM. At most one WM_TIMER of a timer waits, and
// only when nothing of higher priority does; the next one is due a period after it was taken.
// Setting an existing id again restarts it. Answers the id, 0 for a stale handle.
uintptr_t SetTimer(HWND hwnd, uintptr_t id, UINT milliseconds);
bool KillTimer(HWND hwnd, uintptr_t id);

// Milliseconds since the shim started, cut to 32 bits.
uint32 GetTickCount();
// Presents pending drawing first.
void Sleep(uint32 milliseconds);

} // namespace QRShim
