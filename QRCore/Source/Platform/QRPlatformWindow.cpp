#include "QRPlatformWindow.h"

TQRArray<TQRPlatformWindow*>* QRWindowList = nullptr;

TQRPlatformWindow::~TQRPlatformWindow() = default;

void QRAddToWindowList(TQRPlatformWindow* window)
{
    if (!QRWindowList) {
        QRWindowList = new TQRArray<TQRPlatformWindow*>;
        QRWindowList->SetGrowByPercent();
    }
    QRWindowList->Append(window);
}

void QRRemoveFromWindowList(TQRPlatformWindow* window) noexcept
{
    if (!QRWindowList)
        return;
    for (uint32 i = 0; i < QRWindowList->GetCount(); ++i)
        if ((*QRWindowList)[i] == window) {
            QRWindowList->RemoveRange(i, 1);
            return;
        }
}

void QRFreeWindowList() noexcept
{
    delete QRWindowList;
    QRWindowList = nullptr;
}

TQRPlatformWindow* QRFindPlatformWindow(QRShim::HWND handle) noexcept
{
    if (!QRWindowList || !handle)
        return nullptr;
    for (uint32 i = 0; i < QRWindowList->GetCount(); ++i)
        if ((*QRWindowList)[i]->GetHandle() == handle)
            return (*QRWindowList)[i];
    return nullptr;
}
