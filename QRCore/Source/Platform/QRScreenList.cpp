#include "QRScreenList.h"

#include "QRRegion.h"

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

void QRSetScreenMask(uint32 mask)
{
    QRScreenMask = mask;
    QRScreenMaskSet = 1;
}

void QRGetScreenRects(TQRArray<TQRRect>& out, bool all)
{
    out.SetCount(0);
    if (out.GrowthAmount() == 0)
        out.SetGrowth(4);
    for (uint32 i = 0; i < QRScreenList.GetCount(); ++i)
        if (all || (i < 16 && (QRScreenMask & (1u << i))))
            out.Append(QRScreenList[i]);
}

void QRFreeScreenList()
{
    QRScreenList.Free();
    QRScreenMask = kQRInitialScreenMask;
    QRScreenMaskSet = 0;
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
    region.Offset(-bounds.left, -bounds.top);
    return true;
}
