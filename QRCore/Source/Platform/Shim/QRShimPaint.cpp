#include "QRShimPaint.h"

#include "QRShimMessages.h"
#include "QRShimState.h"
#include "QRShimWindow.h"

namespace QRShim {

namespace {

TQRRect ClientArea(const TQRShimWindow& w)
{
    return {0, 0, w.client.Width(), w.client.Height()};
}

} // namespace

bool InvalidateRect(HWND hwnd, const TQRRect* rect, bool erase)
{
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    TQRRect area = ClientArea(*w);
    if (rect)
        area.Intersect(*rect);
    w->update.UnionRect(area);
    if (erase && !area.IsEmpty())
        w->erase = true;
    return true;
}

bool InvalidateRgn(HWND hwnd, const TQRRegion* region, bool erase)
{
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    if (!region)
        return InvalidateRect(hwnd, nullptr, erase);
    TQRRegion area(*region);
    area.IntersectRect(ClientArea(*w));
    w->update.Union(area);
    if (erase && !area.IsEmpty())
        w->erase = true;
    return true;
}

bool ValidateRect(HWND hwnd, const TQRRect* rect)
{
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    if (!rect) {
        w->update.SetEmpty();
    } else {
        TQRRegion area;
        area.SetRect(*rect);
        w->update.Subtract(area);
    }
    if (w->update.IsEmpty())
        w->erase = false;
    return true;
}

bool GetUpdateRect(HWND hwnd, TQRRect* out)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    if (out)
        w->update.GetBounds(*out);
    return !w->update.IsEmpty();
}

bool GetUpdateRgn(HWND hwnd, TQRRegion& out)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    out = w->update;
    return !w->update.IsEmpty();
}

bool UpdateWindow(HWND hwnd)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return false;
    if (!w->update.IsEmpty() && IsWindowVisible(hwnd))
        SendMessage(hwnd, WM_PAINT, 0, 0);
    return true;
}

void QRShimMarkDirty(HWND hwnd, const TQRRect& clientArea)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    TQRRect inSurface;
    if (!w || !QRShimClientInSurface(*w, inSurface))
        return;
    TQRRect area = clientArea;
    area.Intersect(ClientArea(*w));
    area.Offset(inSurface.left, inSurface.top);
    TQRShimWindow* root = QRShimRootOf(hwnd);
    area.Intersect({0, 0, root->pixelWidth, root->pixelHeight});
    root->dirty.UnionNonEmpty(area);
}

void QRShimPresentDirty()
{
    TQRShimState& s = QRShimState();
    if (!s.backEnd)
        return;
    for (HWND h : std::vector<HWND>(s.topLevels)) {
        TQRShimWindow* w = QRShimFindWindow(h);
        if (!w || !w->hasSurface || !w->IsVisible() || w->dirty.IsEmpty())
            continue;
        TQRRect area = w->dirty;
        w->dirty = kQRZeroRect;
        s.backEnd->Present(h, w->pixels.data(), w->pixelWidth, w->pixelHeight, area);
    }
    s.lastPresent = QRShimNow();
}

} // namespace QRShim
