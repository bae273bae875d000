// Where the framework's clipboard meets the system's: who owns it, whether text or an image is
// there, reading text, and putting text or an image. Only the 'text' and 'imag' flavours cross.
// The clipboard is opened for the marker window, the program's main window.
#pragma once

#include "QRArray.h"
#include "QRShimTypes.h"
#include "QRString.h"

class TQROffscreenBase;

constexpr TQRFourCC kQRFlavorText = 'text';
constexpr TQRFourCC kQRFlavorImage = 'imag';

// A device-independent bitmap put on the clipboard: the header, then the rows from the bottom.
constexpr int32 kQRClipboardImageHeaderSize = 40;
constexpr int32 kQRClipboardImageResolution = 3780;
// Larger image blocks are not made.
constexpr int64 kQRClipboardImageLimit = int64(1) << 30;

// Always answers 0.
int32 QRGetClipboardOwner(QRShim::HWND& owner);
// The first 'text' or 'imag' in the list; 0x80010066 when it has neither.
int32 QRFindClipboardFlavor(const TQRArray<TQRFourCC>& flavors, TQRFourCC& out);
bool QRClipboardHasText();
bool QRClipboardHasImage();
// 0x80010066, leaving the string as it was, when the clipboard cannot be opened or holds no
// text; otherwise the text up to its zero byte.
int32 QRGetClipboardText(TQRString& out, QRShim::HWND& owner);
// 0x80010066 when the clipboard cannot be opened; 0x80010002 when the block cannot be had
// (the clipboard is then empty).
int32 QRPutClipboardText(const TQRString& text, QRShim::HWND& owner);
// The 32-bit offscreen as a device-independent bitmap and as a bitmap of the screen;
// 0x80010002 only when neither can be made.
int32 QRPutClipboardImage(TQROffscreenBase& offscreen, QRShim::HWND& owner);
