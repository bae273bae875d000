// The clipboard: an in-process store of blocks by format (text, device-independent bitmap,
// bitmap) with the memory blocks it takes. Text is mirrored to the back end's text clipboard
// both ways: text another program put there replaces what the store holds.
#pragma once

#include "QRShimTypes.h"

#include <cstddef>

namespace QRShim {

struct TQRGlobalBlock;
using HGLOBAL = TQRGlobalBlock*;
// A memory block or a bitmap.
using HANDLE = void*;

constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_DIB = 8;

// The owner of text that another program put on the clipboard: never a window.
inline const HWND kQRForeignClipboardOwner = reinterpret_cast<HWND>(uintptr_t(0xC11B));

// Null when the memory cannot be had. Blocks are zero-filled with GMEM_ZEROINIT.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// Blocks never move: the lock answers the same bytes every time.
void* GlobalLock(HGLOBAL block);
bool GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// Null once freed; the block itself for a handle that is none.
HGLOBAL GlobalFree(HGLOBAL block);

// Fails while the clipboard is open.
bool OpenClipboard(HWND hwnd);
bool CloseClipboard();
// The window that opened the clipboard becomes its owner; what it held is freed.
bool EmptyClipboard();
// The store takes the block (CF_TEXT, CF_DIB) or bitmap (CF_BITMAP); null when the clipboard
// is not open or the format is none of these.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The store keeps what it answers.
HANDLE GetClipboardData(UINT format);
bool IsClipboardFormatAvailable(UINT format);
// Null when nothing was ever put.
HWND GetClipboardOwner();

} // namespace QRShim
