/*
 * Reads and sets a window's show state together with the rect it comes back to, and stores the
 * regions given to windows. The placement calls work on the window's own record and leave moving
 * and showing to MoveWindow and ShowWindow. Regions sit in a table apart from the records, so
 * entries of destroyed windows are swept out here.
 */
#include "QRShimPlacement.h"

#include "QRRegion.h"
#include "QRShimState.h"
#include "QRShimPaint.h"
#include "QRShimWindow.h"

#include <map>

namespace QRShim {

namespace {

std::map<HWND, TQRRegion>& Regions()
{
    static std::map<HWND, TQRRegion> regions;
    return regions;
}

} // namespace

bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT& out)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    out = {};
    out.length = sizeof out;
    out.showCmd = w->IsMinimized() ? SW_SHOWMINIMIZED : w->IsMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // A maximized window's rect is the one it fills now, so the remembered rect is given instead.
    out.rcNormalPosition = (w->IsMinimized() || w->IsMaximized()) ? w->normal : w->rect;
    return true;
}

bool SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT& placement)
{
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    const TQRRect& r = placement.rcNormalPosition;
    // Stored without moving: a restoring command below applies it, and it stays remembered
    // otherwise.
    if (w->IsMinimized() || w->IsMaximized())
        w->normal = r;
    else
        MoveWindow(hwnd, r.left, r.top, r.Width(), r.Height(), true);
    ShowWindow(hwnd, int32(placement.showCmd));
    return true;
}

bool SetWindowRgn(HWND hwnd, const TQRRegion* region, bool redraw)
{
    std::map<HWND, TQRRegion>& regions = Regions();
    // Destroying a window does not touch this table, so stale entries go at the next call; erase
    // gives the following iterator.
    for (auto it = regions.begin(); it != regions.end();)
        it = IsWindow(it->first) ? std::next(it) : regions.erase(it);
    if (!IsWindow(hwnd))
        return false;
    if (region)
        regions[hwnd] = *region;
    else
        regions.erase(hwnd);
    if (redraw)
        InvalidateRect(hwnd, nullptr, true);
    return true;
}

bool GetWindowRgn(HWND hwnd, TQRRegion& out)
{
    auto it = Regions().find(hwnd);
    if (it == Regions().end() || !IsWindow(hwnd))
        return false;
    out = it->second;
    return true;
}

} // namespace QRShim
