// The program's object for one native window, and the list of all of them, through which a
// message finds the window it belongs to. What the event translation needs of a platform
// window is its handle; the window layer builds the rest on this class.
#pragma once

#include "QRArray.h"
#include "QRShimTypes.h"

class TQRPlatformWindow {
public:
    TQRPlatformWindow() = default;
    TQRPlatformWindow(const TQRPlatformWindow&) = delete;
    TQRPlatformWindow& operator=(const TQRPlatformWindow&) = delete;
    virtual ~TQRPlatformWindow();

    virtual QRShim::HWND GetHandle() const = 0;
};

// Every platform window whose native window exists, in creation order; not owning. Made at
// the first addition.
extern TQRArray<TQRPlatformWindow*>* QRWindowList;
void QRAddToWindowList(TQRPlatformWindow* window);
// Its first occurrence.
void QRRemoveFromWindowList(TQRPlatformWindow* window) noexcept;
void QRFreeWindowList() noexcept;
// Null for a handle no listed window has.
TQRPlatformWindow* QRFindPlatformWindow(QRShim::HWND handle) noexcept;
