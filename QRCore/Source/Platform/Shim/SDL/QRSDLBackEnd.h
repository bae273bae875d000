// The desktop back end on SDL2: one SDL window per top-level surface, SDL's events as the
// shim's device events (through TQRSDLTranslator), framebuffers copied to the window surfaces,
// cursors, the text clipboard, the monitors and a monotonic clock. It installs the zenity
// choosers as the dialog provider.
#pragma once

#include "QRShimBackEnd.h"

#include <memory>
#include <string>

namespace QRShim {

// Starts SDL's video; null with the reason when it cannot (no display).
std::unique_ptr<TQRShimBackEnd> QRNewSDLBackEnd(std::string& error);
// The X11 id of a surface's window, 0 when it has none (another video driver).
uint64 QRSDLNativeWindow(HWND window);

} // namespace QRShim
