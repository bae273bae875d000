#include "VLStagger.h"

#include "GWDesktopWindow.h"
#include "GWFrameworkServices.h"
#include "GWWindoidPart.h"

namespace {

constexpr TQRPoint kStaggerStep = {15, 30};
constexpr int32 kColumnStep = 30;

} // namespace

void TVLStagger::Place(TGWWindoidPart& window)
{
    window.SetFramePosition(fPoint);
    if (TGWDesktopWindow* layer = GWGetLayerWindow()) {
        TQRRect frame;
        window.GetFrameRect(frame);
        TQRRect monitor;
        layer->GetMonitorRect(monitor, {frame.right - 1, frame.bottom - 1});
        if (monitor.IsEmpty()) {
            StartColumn();
            window.SetFramePosition(fPoint);
            window.Show(true, true);
        } else {
            window.Show(true, true);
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
    fPoint = {fBase, fStart.y};
    fBase += kColumnStep;
}
