#include "QRShimPaint.h"

#include "QRShimMessages.h"
#include "QRShimState.h"
#include "QRShimWindow.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace QRShim {

namespace {

// What shows where no window is.
constexpr uint32 kDesktopPixel = 0xFF000000;
constexpr uint32 kWhitePixel = 0xFFFFFFFF;

TQRRect ClientArea(const TQRShimWindow& w)
{
    return {0, 0, w.client.Width(), w.client.Height()};
}

void DescribePixels(TQRPixelMap& map, std::vector<uint32>& pixels, int32 width, int32 height)
{
    map.Set(pixels.data(), width * 4, width, height, 32, 32, 4, true, kQRPixelFormatPlain);
}

// The window's pixels and its context, made on first use.
HDC WindowDC(TQRShimWindow& w)
{
    if (w.dc)
        return w.dc;
    TQRShimState& s = QRShimState();
    int32 width = s.desktop.Width();
    int32 height = s.desktop.Height();
    if (width <= 0 || height <= 0)
        return nullptr;
    w.pixels.assign(size_t(width) * size_t(height), kWhitePixel);
    DescribePixels(w.map, w.pixels, width, height);
    w.dc = CreateSurfaceDC(w.map);
    if (!w.dc) {
        w.pixels.clear();
        return nullptr;
    }
    QRShimClipWindowDC(w);
    return w.dc;
}

// Copies a window's own pixels into the screen's picture over the box (screen coordinates,
// within its client).
void ComposeOwnPixels(const TQRShimWindow& w, const TQRRect& client, const TQRRect& box)
{
    TQRShimState& s = QRShimState();
    int32 width = s.desktop.Width();
    for (int32 y = box.top; y < box.bottom; ++y) {
        uint32* to = &s.screen[size_t(y - s.desktop.top) * size_t(width) + size_t(box.left - s.desktop.left)];
        int32 row = y - client.top;
        int32 column = box.left - client.left;
        // Beyond what its pixels hold (a window larger than the desktop) it shows white.
        int32 held = w.pixels.empty() || row >= w.map.height ? 0 : std::clamp(w.map.width - column, 0, box.Width());
        if (held > 0)
            std::memcpy(to, w.map.Row32(row) + column, size_t(held) * sizeof(uint32));
        std::fill(to + held, to + box.Width(), kWhitePixel);
    }
}

// Copies a window's pixels into the screen's picture within the clip (screen coordinates),
// then its children's over them, back to front. A child writes every pixel of its client
// within the clip, so the window's own pixels go only where no shown child is: a frame whose
// client child covers it is not filled first only to be written over.
void Compose(const TQRShimWindow& w, TQRRect clip)
{
    TQRRect client = QRShimScreenClientRect(w);
    clip.Intersect(client);
    if (clip.IsEmpty())
        return;
    std::vector<const TQRShimWindow*> shown;
    TQRRegion own;
    own.SetRect(clip);
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
        const TQRShimWindow* child = QRShimFindWindow(*it);
        if (!child || !child->IsVisible())
            continue;
        shown.push_back(child);
        TQRRegion covered;
        covered.SetRect(QRShimScreenClientRect(*child));
        own.Subtract(covered);
    }
    for (int32 i = 0; i < own.BoxCount(); ++i)
        ComposeOwnPixels(w, client, own.Boxes()[i]);
    for (const TQRShimWindow* child : shown)
        Compose(*child, clip);
}

bool IsComposed(const TQRShimWindow* w)
{
    return w && w->IsVisible() && !w->IsMinimized();
}

// Surfaces are shown what the picture holds under them whenever it changes there.
bool IsPresented(const TQRShimWindow* w)
{
    return IsComposed(w) && w->hasSurface;
}

void ComposeScreen(const TQRRect& area)
{
    TQRShimState& s = QRShimState();
    int32 width = s.desktop.Width();
    // A surface that is not presented again keeps what it showed.
    for (HWND h : s.topLevels) {
        const TQRShimWindow* w = QRShimFindWindow(h);
        if (w && w->hasSurface && !IsPresented(w))
            s.backEnd->KeepPresented(h);
    }
    // A window writes every pixel of its client within the area: the desktop is filled in
    // only where none is, so that no pixel is written twice under a window.
    TQRRegion desktop;
    desktop.SetRect(area);
    for (HWND h : s.topLevels) {
        const TQRShimWindow* w = QRShimFindWindow(h);
        if (IsComposed(w)) {
            TQRRegion client;
            client.SetRect(QRShimScreenClientRect(*w));
            desktop.Subtract(client);
        }
    }
    for (int32 i = 0; i < desktop.BoxCount(); ++i) {
        const TQRRect& box = desktop.Boxes()[i];
        for (int32 y = box.top; y < box.bottom; ++y) {
            uint32* row = &s.screen[size_t(y - s.desktop.top) * size_t(width) + size_t(box.left - s.desktop.left)];
            std::fill(row, row + box.Width(), kDesktopPixel);
        }
    }
    for (auto it = s.topLevels.rbegin(); it != s.topLevels.rend(); ++it) {
        const TQRShimWindow* w = QRShimFindWindow(*it);
        if (IsComposed(w))
            Compose(*w, area);
    }
}

// Shows the part of the screen's picture within the area on every surface it touches.
void PresentArea(const TQRRegion& area)
{
    TQRShimState& s = QRShimState();
    for (HWND h : std::vector<HWND>(s.topLevels)) {
        const TQRShimWindow* w = QRShimFindWindow(h);
        if (!IsPresented(w))
            continue;
        TQRRect surface = QRShimScreenClientRect(*w);
        TQRRegion shown(area);
        shown.IntersectRect(surface);
        if (shown.IsEmpty())
            continue;
        TQRRect bounds;
        shown.GetBounds(bounds);
        const uint32* first = &s.screen[size_t(bounds.top - s.desktop.top) * size_t(s.desktop.Width())
                                        + size_t(bounds.left - s.desktop.left)];
        bounds.Offset(-surface.left, -surface.top);
        s.backEnd->Present(h, bounds, first, s.desktop.Width());
        // The screen's context may draw over the picture at any time.
        if (s.screenInUse)
            s.backEnd->KeepPresented(h);
    }
}

BOOL InvalidateForPort(HWND hwnd, HRGN region, BOOL erase)
{
    return InvalidateRgn(hwnd, RegionOf(region), erase != FALSE) ? TRUE : FALSE;
}

void FlushAreaForPort(HWND hwnd, const TQRRect& area)
{
    QRShimMarkDirty(hwnd, area);
    QRShimPresentDirty();
}

// A port's flush shows everything the window drew at once.
void FlushForPort(HWND hwnd)
{
    if (TQRShimWindow* w = QRShimFindWindow(hwnd))
        FlushAreaForPort(hwnd, ClientArea(*w));
}

HDC ScreenForPort()
{
    return GetDC(nullptr);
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

HDC GetDC(HWND hwnd)
{
    if (!hwnd) {
        TQRShimState& s = QRShimState();
        if (!s.screenInUse && s.backEnd)
            s.backEnd->KeepPresented(nullptr);
        s.screenInUse = true;
        return s.screenDC;
    }
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    return w ? WindowDC(*w) : nullptr;
}

int32 ReleaseDC(HWND, HDC)
{
    return 1;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT& paint)
{
    paint = {};
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return nullptr;
    // Validated even without a context, so that WM_PAINT does not come back for ever.
    HDC dc = WindowDC(*w);
    w->update.IntersectRect(ClientArea(*w));
    w->update.GetBounds(paint.rcPaint);
    bool erase = w->erase;
    if (dc) {
        SetSystemClip(dc, &w->update);
        w->painting = true;
    }
    w->update.SetEmpty();
    w->erase = false;
    if (!dc)
        return nullptr;
    paint.hdc = dc;
    paint.fErase = erase && SendMessage(hwnd, WM_ERASEBKGND, WPARAM(dc), 0) == 0 ? TRUE : FALSE;
    return dc;
}

bool EndPaint(HWND hwnd, const PAINTSTRUCT& paint)
{
    TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w || !w->painting)
        return false;
    w->painting = false;
    QRShimClipWindowDC(*w);
    QRShimMarkDirty(hwnd, paint.rcPaint);
    QRShimPresentDirty();
    return true;
}

void QRShimClipWindowDC(TQRShimWindow& window)
{
    if (!window.dc || window.painting)
        return;
    TQRRegion clip;
    clip.SetRect(ClientArea(window));
    SetSystemClip(window.dc, &clip);
}

void QRShimForgetWindowDC(TQRShimWindow& window)
{
    if (window.IsVisible())
        QRShimMarkScreenDirty(QRShimScreenClientRect(window));
    if (window.dc)
        DeleteDC(window.dc);
    window.dc = nullptr;
    window.pixels.clear();
    window.map = {};
}

void QRShimMarkDirty(HWND hwnd, const TQRRect& clientArea)
{
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return;
    TQRRect area = clientArea;
    area.Intersect(ClientArea(*w));
    TQRPoint origin = QRShimClientOrigin(*w);
    area.Offset(origin.x, origin.y);
    QRShimMarkScreenDirty(area);
}

void QRShimMarkScreenDirty(const TQRRect& screenArea)
{
    TQRShimState& s = QRShimState();
    TQRRect area = screenArea;
    area.Intersect(s.desktop);
    s.dirty.UnionRect(area);
}

void QRShimPresentDirty(bool polling)
{
    TQRShimState& s = QRShimState();
    s.lastPresent = QRShimNow();
    if (!s.backEnd || s.screen.empty())
        return;
    if (polling && s.screenInUse) {
        // The screen's context draws over the picture itself: show it as it is.
        TQRRegion all;
        all.SetRect(s.desktop);
        all.Subtract(s.dirty);
        TQRRegion drawn(std::move(s.dirty));
        s.dirty.SetEmpty();
        for (int32 i = 0; i < drawn.BoxCount(); ++i)
            ComposeScreen(drawn.Boxes()[i]);
        all.Union(drawn);
        PresentArea(all);
        return;
    }
    if (s.dirty.IsEmpty())
        return;
    TQRRegion drawn(std::move(s.dirty));
    s.dirty.SetEmpty();
    for (int32 i = 0; i < drawn.BoxCount(); ++i)
        ComposeScreen(drawn.Boxes()[i]);
    PresentArea(drawn);
}

void QRShimStartScreen()
{
    TQRShimState& s = QRShimState();
    TQRRect desktop = kQRInvertedRect;
    for (const TQRScreenInfo& screen : s.backEnd->GetScreens())
        desktop.Union(screen.bounds);
    if (desktop.IsEmpty())
        return;
    s.desktop = desktop;
    s.screen.assign(size_t(desktop.Width()) * size_t(desktop.Height()), kDesktopPixel);
    DescribePixels(s.screenMap, s.screen, desktop.Width(), desktop.Height());
    s.screenDC = CreateSurfaceDC(s.screenMap);
    if (s.screenDC)
        SetViewportOrgEx(s.screenDC, -desktop.left, -desktop.top, nullptr);
    TWindowServices services;
    services.invalidateRgn = InvalidateForPort;
    services.flush = FlushForPort;
    services.flushArea = FlushAreaForPort;
    services.screenDC = ScreenForPort;
    SetWindowServices(services);
}

void QRShimStopScreen()
{
    TQRShimState& s = QRShimState();
    // The picture goes with the shim; what the surfaces showed stays.
    if (s.backEnd)
        s.backEnd->KeepPresented(nullptr);
    SetWindowServices({});
    if (s.screenDC)
        DeleteDC(s.screenDC);
    s.screenDC = nullptr;
}

} // namespace QRShim
