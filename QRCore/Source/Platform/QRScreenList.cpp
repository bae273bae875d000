/*
 * Keeps the list of screen work areas, cutting wide or upright ones in two, and answers which
 * entries a bit mask selects. QREnumerateScreens feeds the monitors through QRAddScreen into the
 * shared list; the low 16 bits of the mask pick entries for QRGetScreenRects, the high 16 the main
 * one for QRGetMainScreenRect. Enumerating appends without clearing, so QRFreeScreenList has to
 * come before a second enumeration.
 */
#include "QRScreenList.h"

#include "QRFrameWindow.h"
#include "QRPlatformWindow.h"
#include "QRRegion.h"
#include "QRShimSystem.h"
#include "QRShimWindow.h"

using namespace QRShim;

TQRArray<TQRRect> QRScreenList;
uint32 QRScreenMask = kQRInitialScreenMask;
uint8 QRScreenMaskSet = 0;
uint8 QRSplitWideScreens = 1;

namespace {

void Append(const TQRRect& rect)
{
    if (QRScreenList.GrowthAmount() == 0)
        QRScreenList.SetGrowth(4);
    QRScreenList.Append(rect);
}

} // namespace

void QRAddScreen(const TQRRect& rect, bool)
{
    // 5120 by 1440 becomes two halves 2560 wide; 2560 by 1440 stays whole, since 2560 is not above
    // 2880. The halves share the split coordinate, so no column is lost.
    if (QRSplitWideScreens && rect.Width() > 2 * rect.Height()) {
        int32 split = (rect.left + rect.right) >> 1;
        Append({rect.left, rect.top, split, rect.bottom});
        Append({split, rect.top, rect.right, rect.bottom});
    } else if (QRSplitWideScreens && rect.Height() > rect.Width()) {
        int32 split = (rect.top + rect.bottom) >> 1;
        Append({rect.left, rect.top, rect.right, split});
        Append({rect.left, split, rect.right, rect.bottom});
    } else {
        Append(rect);
    }
}

void QREnumerateScreens()
{
    EnumDisplayMonitors(
        [](HMONITOR monitor, const TQRRect&, LPARAM) {
            MONITORINFO info = {sizeof info, {}, {}, 0};
            if (GetMonitorInfo(monitor, info))
                QRAddScreen(info.rcWork, (info.dwFlags & MONITORINFOF_PRIMARY) != 0);
            return true;
        },
        0);
}

void QRSetScreenMask(uint32 mask)
{
    QRScreenMask = mask;
    QRScreenMaskSet = 1;
}

void QRGetMainScreenRect(TQRRect& out)
{
    if (!QRScreenList.GetCount()) {
        QRGetDesktopRect(out, true);
        return;
    }
    uint32 main = 0;
    // The lowest set bit of the upper half wins: 0x00040000 has bit 18 set and gives entry 2. An
    // index past the list falls back to entry 0.
    for (uint32 bit = 16; bit < 32; ++bit)
        if (QRScreenMask & (1u << bit)) {
            main = bit - 16;
            break;
        }
    out = QRScreenList[main < QRScreenList.GetCount() ? main : 0];
}

void QRGetScreenRects(TQRArray<TQRRect>& out, bool all)
{
    out.SetCount(0);
    if (out.GrowthAmount() == 0)
        out.SetGrowth(4);
    // Entries from index 16 on have no mask bit, so they are given only when all is set.
    for (uint32 i = 0; i < QRScreenList.GetCount(); ++i)
        if (all || (i < 16 && (QRScreenMask & (1u << i))))
            out.Append(QRScreenList[i]);
}

void QRFreeScreenList()
{
    QRFreeWindowList();
    QRScreenList.Free();
    QRScreenMask = kQRInitialScreenMask;
    QRScreenMaskSet = 0;
}

bool QRGetDesktopRect(TQRRect& out, bool wholeDesktop)
{
    out = kQRZeroRect;
    if (wholeDesktop)
        out = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    else if (QRFrameWindow)
        GetClientRect(QRFrameWindow, out);
    return out.Width() != 0 && out.Height() != 0;
}

bool QRFullScreenPlacement(const TQRArray<TQRRect>& screens, const TQRRect& workArea, TQRRect& bounds,
                           TQRRegion& region)
{
    region.SetEmpty();
    if (screens.GetCount() <= 1) {
        bounds = screens.GetCount() ? screens[0] : workArea;
        return false;
    }
    for (uint32 i = 0; i < screens.GetCount(); ++i)
        region.UnionRect(screens[i]);
    region.GetBounds(bounds);
    // The region is made relative to its own corner while bounds keeps the desktop position: with
    // bounds.left at -1920 the region moves right by 1920.
    region.Offset(-bounds.left, -bounds.top);
    return true;
}
