/*
 * Opens windows in a stagger, working in screen coordinates. Each placement shifts the running
 * point clear of the left dock, tests whether the window's corner still falls on a monitor, and
 * then either starts a new column or takes the window's real position as the point. The step is
 * added last, so the stored point is already the next window's.
 */
#include "VLStagger.h"

#include "GWDesktopWindow.h"
#include "GWFrameworkServices.h"
#include "GWWindoidPart.h"

#include <algorithm>
#include <vector>

namespace {

constexpr TQRPoint kStaggerStep = {15, 30};
constexpr int32 kColumnStep = 30;
constexpr int32 kLeftDockSide = 2;

// The point, moved right by the width of what is open docked at the layer's left side (an open
// palette) when a window there would lie under it: the stagger goes on beside the dock.
TQRPoint ClearOfLeftDock(TGWDesktopWindow& layer, TQRPoint point)
{
    TQRRect usable;
    layer.GetUsableRect(usable);
    layer.LocalToScreenRect(usable);
    int32 clear = usable.left;
    std::vector<TGWWindoidPart*> docked;
    layer.CopyDockList(kLeftDockSide, docked);
    for (TGWWindoidPart* windoid : docked) {
        TQRRect frame;
        windoid->GetFrameRect(frame);
        if (windoid->IsShownFlag() && !frame.IsEmpty())
            clear = std::max(clear, frame.right);
    }
    // With usable.left 0, a palette ending at 80 and a point at 15, x becomes 15 + 80 = 95, so the
    // stagger's own offset is kept.
    if (point.x < clear)
        point.x += clear - usable.left;
    return point;
}

} // namespace

void TVLStagger::Place(TGWWindoidPart& window)
{
    TGWDesktopWindow* layer = GWGetLayerWindow();
    window.SetFramePosition(layer ? ClearOfLeftDock(*layer, fPoint) : fPoint);
    if (layer) {
        TQRRect frame;
        window.GetFrameRect(frame);
        TQRRect monitor;
        // Right and bottom are exclusive, so minus 1 gives the last pixel inside the window; an
        // empty rect counts as having left the monitors.
        layer->GetMonitorRect(monitor, {frame.right - 1, frame.bottom - 1});
        if (monitor.IsEmpty()) {
            StartColumn();
            window.SetFramePosition(ClearOfLeftDock(*layer, fPoint));
            window.Show(true, true);
        } else {
            window.Show(true, true);
            // Read back after showing, so a dock shift carries into the next point.
            fPoint = window.GetFramePosition();
            TQRRect bounds;
            layer->GetBounds(bounds);
            layer->LocalToScreenRect(bounds);
            if (fPoint.x > bounds.right - fColumnMargin)
                StartColumn();
            if (fBase > bounds.right - fBaseMargin)
                fBase = fBaseStart;
        }
    }
    fPoint.x += kStaggerStep.x;
    fPoint.y += kStaggerStep.y;
}

void TVLStagger::Reset() noexcept
{
    fPoint = fStart;
    fBase = fBaseStart;
}

void TVLStagger::StartColumn() noexcept
{
    // A first base of 40 gives columns at 40, 70, 100.
    fPoint = {fBase, fStart.y};
    fBase += kColumnStep;
}
