/*
 * Draws the screens to scale inside the part and lets clicks choose several of them and mark one
 * as main. The first drawing reads the layout and keeps it, so until then a click hits no screen.
 * Drawing and hit testing scale the same stored rects, which keeps them in step. Choice and main
 * mark share fSelection, which is also the value that GetValue and SetValue exchange.
 */
#include "GWMonitorChooserPart.h"

#include "GWTypedValue.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRPlatformEvent.h"
#include "QRPort.h"
#include "QRScreenList.h"

#include <algorithm>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWMonitorChooserPart";
constexpr int32 kFillColorIndex = 17;
constexpr int32 kBandColorIndex = 20;
// The low half has a bit for each chosen screen, the high half the bit of the main one. Screens 0
// and 2 chosen with 2 as main give 0x00040005.
constexpr uint32 kChosenMask = 0x0000FFFF;
constexpr int32 kMainShift = 16;

TQRRect Scaled(const TQRRect& r, float s) noexcept
{
    // Edges are scaled, not widths, so screens that share an edge still share it after the
    // fractions are cut off.
    return {int32(float(r.left) * s), int32(float(r.top) * s), int32(float(r.right) * s), int32(float(r.bottom) * s)};
}

} // namespace

TGWMonitorChooserPart::TGWMonitorChooserPart()
    : fFillColor(QRGlobalColorScheme.GetColor(kFillColorIndex)), fBandColor(QRGlobalColorScheme.GetColor(kBandColorIndex))
{
    fScreens.SetGrowByPercent();
    fScreens.SetZeroFill(true);
    SetCursorID(-1);
}

TGWMonitorChooserPart::~TGWMonitorChooserPart() = default;

void TGWMonitorChooserPart::New(TQRCountedPtr<TGWMonitorChooserPart>& out)
{
    TGWMonitorChooserPart* part = new (std::nothrow) TGWMonitorChooserPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWMonitorChooserPart::GetClassName() const
{
    return kGWMonitorChooserPartClassName;
}

bool TGWMonitorChooserPart::Scale(float& out)
{
    if (fScreens.GetCount() == 0 || fLayoutWidth <= 0 || fLayoutHeight <= 0)
        return false;
    TQRRect bounds;
    GetBounds(bounds);
    // The smaller ratio lets both directions fit: a layout of 3840 by 1080 in a part of 200 by 100
    // takes 200 / 3840, not 100 / 1080.
    out = std::min(float(bounds.Width()) / float(fLayoutWidth), float(bounds.Height()) / float(fLayoutHeight));
    return true;
}

bool TGWMonitorChooserPart::ScaledScreenRect(uint32 index, TQRRect& out)
{
    float s = 0;
    if (index >= fScreens.GetCount() || !Scale(s))
        return false;
    out = Scaled(fScreens[index], s);
    return true;
}

void TGWMonitorChooserPart::Draw(TQRPort& port, const TQRRect& area)
{
    TGWNodePart::Draw(port, area);
    if (fScreens.GetCount() == 0) {
        TQRArray<TQRRect> screens;
        QRGetScreenRects(screens, true);
        TQRRect all = kQRInvertedRect;
        // Capped because a screen's index serves as its bit number in fSelection.
        const uint32 count = std::min(screens.GetCount(), kMaxScreens);
        for (uint32 i = 0; i < count; ++i)
            all.Union(screens[i]);
        for (uint32 i = 0; i < count; ++i) {
            TQRRect r = screens[i];
            // Moves the layout's top left corner to 0,0. With one screen at -1920 and one at 0,
            // they end up at 0 and 1920.
            r.Offset(-all.left, -all.top);
            if (!fScreens.Append(r))
                QRThrow(kQRErrNoMemory, kSource, __LINE__);
        }
        if (count > 0) {
            fLayoutWidth = all.Width();
            fLayoutHeight = all.Height();
        }
    }
    float s = 0;
    if (!Scale(s))
        return;
    TQRPortState state(port);
    port.SetFillColor(fFillColor);
    port.SetBackColor(fBandColor);
    for (uint32 i = 0; i < fScreens.GetCount(); ++i) {
        TQRRect r = Scaled(fScreens[i], s);
        port.FrameRect(r);
        // The inset leaves the frame visible around the fill and the band.
        r.Inset(1, 1);
        if (fSelection & (1u << i))
            port.PaintRect(r);
        if (fSelection & (1u << (kMainShift + i)))
            port.EraseRect({r.left, r.top, r.right, r.top + kBandHeight});
    }
}

int32 TGWMonitorChooserPart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    uint32 index = 0;
    TQRRect r;
    // Past the last screen ScaledScreenRect fails and ends the loop, so a click beside the screens
    // is taken but changes nothing.
    while (ScaledScreenRect(index, r) && !r.Contains(point))
        ++index;
    if (index >= fScreens.GetCount())
        return kGWClickTaken;
    const uint32 m = 1u << index;
    const bool shift = (modifiers & (1u << kQRModifierShift)) != 0;
    if (!(fSelection & m)) {
        fSelection |= m;
        if (shift)
            fSelection = (fSelection & kChosenMask) | m << kMainShift;
    } else if (shift) {
        // Shift on a chosen screen makes it the main one and does not unchoose it; clearing the
        // high half first keeps the main mark single.
        fSelection = (fSelection & kChosenMask) | m << kMainShift;
    } else {
        fSelection &= ~m;
        const bool wasMain = (fSelection & (m << kMainShift)) != 0;
        if ((fSelection & kChosenMask) == 0) {
            // The choice never ends up empty through a click: unchoosing the last screen brings
            // back the initial selection.
            fSelection = kInitialSelection;
        } else if (wasMain) {
            // A number ANDed with its negative keeps its lowest set bit: with screens 1 and 2
            // left, 6 gives 2, so screen 1 becomes main.
            const uint32 lowest = fSelection & kChosenMask & (~(fSelection & kChosenMask) + 1);
            fSelection = (fSelection & kChosenMask) | lowest << kMainShift;
        }
    }
    Invalidate();
    return kGWClickTaken;
}

void TGWMonitorChooserPart::GetValue(void* out, TQRFourCC type)
{
    if (type != kGWTypeLong) {
        TGWNodePart::GetValue(out, type);
        return;
    }
    *static_cast<int32*>(out) = int32(fSelection);
}

void TGWMonitorChooserPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    if (type != kGWTypeLong) {
        TGWNodePart::SetValue(value, type, redraw, notify);
        return;
    }
    // Takes both halves at once, in the form GetValue hands out, and so replaces the main mark
    // too.
    fSelection = uint32(*static_cast<const int32*>(value));
    if (redraw)
        Invalidate();
    if (notify)
        NotifyActivated();
}
