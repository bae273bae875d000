// Menu handles: a table of menus and their items, the menu of each window and its system
// menu. Menus here are never drawn.
#pragma once

#include "QRShimTypes.h"

namespace QRShim {

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
// What GetMenuItemID and GetMenuState answer for an item that is not there.
constexpr UINT kQRNoMenuItem = 0xFFFFFFFF;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu's pop-ups with it.
bool DestroyMenu(HMENU menu);
// With MF_POPUP the id is the pop-up's handle, which the menu then owns.
bool AppendMenu(HMENU menu, UINT flags, uintptr_t idOrPopup, const char* text);
// Before the item (by position, or by command through the pop-ups); a position past the end
// appends.
bool InsertMenu(HMENU menu, UINT item, UINT flags, uintptr_t idOrPopup, const char* text);
// Gives the item new flags, id or pop-up and text; a pop-up it had is destroyed unless it
// stays.
bool ModifyMenu(HMENU menu, UINT item, UINT flags, uintptr_t idOrPopup, const char* text);
// By command (searched through the pop-ups too) or by position. DeleteMenu destroys the
// item's pop-up, RemoveMenu hands it back to the caller.
bool DeleteMenu(HMENU menu, UINT item, UINT flags);
bool RemoveMenu(HMENU menu, UINT item, UINT flags);
// MF_GRAYED or MF_ENABLED, MF_CHECKED or MF_UNCHECKED: answer the item's state before
// (MF_GRAYED | MF_DISABLED, or MF_CHECKED), kQRNoMenuItem when it is not there.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Copies at most size - 1 bytes of the item's text and a zero; answers the bytes copied.
int32 GetMenuString(HMENU menu, UINT item, char* buffer, int32 size, UINT flags);
// The pop-up of the item at the position, or null.
HMENU GetSubMenu(HMENU menu, int32 position);
// -1 for a handle that is not a menu.
int32 GetMenuItemCount(HMENU menu);
// The command of the item at the position; 0 for a separator, kQRNoMenuItem for a pop-up or a
// position past the end.
UINT GetMenuItemID(HMENU menu, int32 position);
// The item's flags (MF_SEPARATOR, MF_POPUP, MF_GRAYED, MF_CHECKED), or kQRNoMenuItem.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The window's own copy, made on first use: restore, move, size, minimize, maximize, a
// separator and close, and for a child window a separator and next window as well. Revert
// drops the copy and answers null.
HMENU GetSystemMenu(HWND hwnd, bool revert);
// The menu bar of a window; the window does not own it.
bool SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
// Nothing is drawn: answers whether the window exists.
bool DrawMenuBar(HWND hwnd);

} // namespace QRShim
