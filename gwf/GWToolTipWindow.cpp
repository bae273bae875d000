/*
 * Shows a short help text in a small window near the cursor after a delay, and hides it once the
 * cursor leaves the area it belongs to. ShowToolTip loads the window when there is none yet,
 * places it, sets its text and marks it pending; DoIdle later makes it visible, then watches
 * fStayRect to know when to hide it. The window sends its placements through KeepClear, which
 * steers the frame off the cursor and towards the inside of a monitor. The task keeps the window
 * between tips and closes it when destroyed.
 */
#include "GWToolTipWindow.h"

#include "GWPartRegistry.h"
#include "GWStaticTextPart.h"
#include "QRCountedPtrHelper.h"
#include "QRPort.h"
#include "QRRunLoop.h"
#include "QRSystemServices.h"

#include <algorithm>

namespace {

// MonitorForToolTip takes an inverted rectangle to mean that no monitor was found. The tests are
// strict, so an empty rectangle, with left equal to right, still counts as found.
bool IsInvertedRect(const TQRRect& rect)
{
    return rect.left > rect.right || rect.top > rect.bottom;
}

// One coordinate equal to the marker is enough to make the whole point count as not given.
bool IsNoPoint(const TQRPoint& point)
{
    return point.x == kGWNoToolTipPoint || point.y == kGWNoToolTipPoint;
}

// The monitor the tooltip belongs on: the cursor's, else the one of either corner of the
// frame, else the whole desktop.
TQRRect MonitorForToolTip(TGWDesktopWindow& layer, const TQRRect& frame, const TQRPoint& hotSpot)
{
    TQRRect monitor;
    for (const TQRPoint& point : {hotSpot, TQRPoint{frame.left, frame.top}, TQRPoint{frame.right, frame.bottom}}) {
        layer.GetMonitorRect(monitor, point);
        if (!IsInvertedRect(monitor))
            return monitor;
    }
    layer.GetDesktopRect(monitor);
    layer.LocalToScreenRect(monitor);
    return monitor;
}

// The measured size of a text as the tooltip shows it: at most kMaxTextWidth wide, wrapped
// there.
TQRPoint MeasureToolTipText(const TQRString& text, const TQRFontSpec& font)
{
    const int32 width = std::min(QRMeasureText(text, font), TGWToolTipWindow::kMaxTextWidth);
    return {width, QRMeasureTextHeight(text, font, TGWToolTipWindow::kMaxTextWidth, 0)};
}

} // namespace

// ---- Window --------------------------------------------------------------------------------------

TGWToolTipWindow::TGWToolTipWindow() : TGWWindoidPart(kGWLayerDocument) {}

TGWToolTipWindow::~TGWToolTipWindow() = default;

void TGWToolTipWindow::Create(TQRCountedPtr<TGWToolTipWindow>& out)
{
    QRNewCounted<TGWToolTipWindow>(out);
}

const char* TGWToolTipWindow::GetClassName() const
{
    return kGWToolTipWindowClassName;
}

// Without a static text part under this id fTextPart is null, and SetText then does nothing.
void TGWToolTipWindow::AfterRead(TQRStream& stream)
{
    TGWWindoidPart::AfterRead(stream);
    IGWPart* found = FindPartByID(kGWToolTipTextID);
    fTextPart = found ? dynamic_cast<TGWStaticTextPart*>(found->GetLeafPart()) : nullptr;
}

void TGWToolTipWindow::PlaceFrame(TQRRect& frame)
{
    KeepClear(frame);
    SetFrameRect(frame, true, true);
}

// Resizes by the difference between the old and new text sizes, so the margin around the text is
// kept. The old text has to be measured before it is replaced. From 50 to 55 wide, dw is 5: left
// moves by -2 and right by +3. Going back, dw is -5 and they move by +2 and -3.
void TGWToolTipWindow::SetText(const TQRString& text)
{
    if (!fTextPart)
        return;
    const TQRFontSpec& font = fTextPart->GetPartInfo().textStyle;
    const TQRPoint before = MeasureToolTipText(fTextPart->GetText(), font);
    const TQRPoint after = MeasureToolTipText(text, font);
    // Grown around the centre; an odd change puts its extra pixel on the right and bottom, so
    // that growing and shrinking again gives the same frame back.
    const int32 dw = after.x - before.x;
    const int32 dh = after.y - before.y;
    TQRRect frame;
    GetFrameRect(frame);
    frame.left -= dw / 2;
    frame.right += dw - dw / 2;
    frame.top -= dh / 2;
    frame.bottom += dh - dh / 2;
    PlaceFrame(frame);
    fTextPart->SetText(text);
}

// Hangs the frame under the rectangle, centred on it. The first offset lines up the right edges,
// the second moves by half the difference in width: for a rectangle from 100 to 140 and a frame
// 100 wide, the frame goes to 40..140 and then to 70..170.
void TGWToolTipWindow::PlaceBelow(const TQRRect& rect)
{
    TQRRect frame;
    GetFrameRect(frame);
    frame.Offset(rect.right - frame.right, rect.bottom - frame.top);
    frame.Offset(frame.Width() / 2 - rect.Width() / 2, 0);
    PlaceFrame(frame);
}

void TGWToolTipWindow::PlaceAt(const TQRPoint& point)
{
    TQRRect frame;
    GetFrameRect(frame);
    frame.Offset(point.x - frame.left - frame.Width() / 2, point.y - frame.top);
    PlaceFrame(frame);
}

// Moves the frame without resizing it. The cursor is avoided first, then the monitor's edges are
// applied, and as that may push the frame back over the cursor, the cursor is tested once more.
// Right is applied after left, so a frame wider than the monitor sticks out on the left.
void TGWToolTipWindow::KeepClear(TQRRect& frame)
{
    TQRRect cursor;
    TQRPoint hotSpot;
    QRGetCursorRect(cursor, hotSpot);
    const auto moveTopTo = [&](int32 y) { frame.Offset(0, y - frame.top); };
    const auto moveBottomTo = [&](int32 y) { frame.Offset(0, y - frame.bottom); };
    if (frame.Overlaps(cursor) && frame.top < cursor.bottom)
        moveTopTo(cursor.bottom);
    TGWDesktopWindow* layer = GWGetLayerWindow();
    if (!layer)
        return;
    const TQRRect monitor = MonitorForToolTip(*layer, frame, hotSpot);
    bool movedUp = false;
    if (!monitor.ContainsRect(frame)) {
        if (frame.top < monitor.top)
            moveTopTo(monitor.top);
        if (frame.left < monitor.left)
            frame.Offset(monitor.left - frame.left, 0);
        if (frame.bottom > monitor.bottom) {
            moveBottomTo(monitor.bottom);
            movedUp = true;
        }
        if (frame.right > monitor.right)
            frame.Offset(monitor.right - frame.right, 0);
    }
    if (!frame.Overlaps(cursor))
        return;
    // Pushed up from the bottom edge, the tip has no room below the cursor and goes above it. With
    // a monitor ending at 1080, a cursor from 1050 to 1070 and a tip 30 high, the tip goes to
    // 1070..1100, then 1050..1080, and ends at 1020..1050.
    if (movedUp && frame.bottom > cursor.top) {
        moveBottomTo(cursor.top);
    } else if (frame.top < cursor.bottom) {
        moveTopTo(cursor.bottom);
        if (!monitor.ContainsRect(frame))
            moveBottomTo(cursor.top);
    }
}

// ---- Task ----------------------------------------------------------------------------------------

TGWToolTipTask::TGWToolTipTask()
{
    SetID(kGWToolTipBehaviorID);
    SetIdleFrequency(kIdleTicks);
    fStayRect.SetInverted();
}

TGWToolTipTask::~TGWToolTipTask()
{
    if (fWindow)
        fWindow->Close();
}

void TGWToolTipTask::LoadWindow()
{
    TQRCountedPtr<TGWLeafPart> loaded;
    {
        // Only the class's own registrar makes a tooltip window; read plainly, the name makes
        // a windoid.
        TGWRegistryGuard own(kGWToolTipWindowClassName, true);
        TGWPartRegistry::LoadPart(kGWTypeWindow, kGWToolTipWindowID, &loaded, false);
    }
    // A loaded part of another class is taken out of its parent again, and fWindow stays null, so
    // the next ShowToolTip tries to load once more.
    fWindow = dynamic_cast<TGWToolTipWindow*>(loaded.Get());
    if (!fWindow && loaded)
        loaded->RemoveFromParent();
}

void TGWToolTipTask::HideWindow()
{
    if (fWindow)
        fWindow->Show(false, false);
}

void TGWToolTipTask::ShowToolTip(const TQRString& text, uint32 startTick, TGWLeafPart* part, const TQRPoint& point)
{
    // Repeated calls for the part already shown must not restart the delay or make the window
    // flicker.
    if (part && part == fShownPart && (IsNoPoint(point) || point == fAnchor))
        return;
    if (fWindow && fWindow->IsShownFlag())
        HideWindow();
    if (!fWindow)
        LoadWindow();
    if (!fWindow)
        return;
    fStartTick = startTick;
    fText.Assign(text);
    fShownPart = nullptr;
    if (part) {
        fShownPart = part;
        part->GetBounds(fStayRect);
        part->LocalToScreenRect(fStayRect);
    }
    if (part && IsNoPoint(point)) {
        // With a part and no point, the part's own screen bounds are the area the cursor must stay
        // in.
        fWindow->PlaceBelow(fStayRect);
    } else if (point.x == 0 && point.y == 0) {
        // The point (0, 0) stands for the mouse position, and a square of kStayMargin to each side
        // of it replaces the part's bounds.
        QRGetMousePosition(fAnchor);
        fWindow->PlaceAt(fAnchor);
        fStayRect.Set(fAnchor.x - kStayMargin, fAnchor.y - kStayMargin, fAnchor.x + kStayMargin,
                      fAnchor.y + kStayMargin);
    } else {
        fAnchor = point;
        fWindow->PlaceAt(point);
    }
    fWindow->SetText(text);
    if (startTick != 0) {
        fPending = true;
    } else {
        HideWindow();
        fShownPart = nullptr;
    }
}

// The bounds are read while the window is still visible, because that area of the desktop layer is
// updated after hiding. Recording the tick makes a pending tip wait its full delay again.
void TGWToolTipTask::HideToolTip(bool recordTick)
{
    if (fWindow && fWindow->IsShownFlag()) {
        TQRRect bounds;
        fWindow->GetBoundsInRoot(bounds);
        HideWindow();
        if (TGWDesktopWindow* layer = GWGetLayerWindow())
            layer->Update(true, bounds);
    }
    if (recordTick)
        fStartTick = QRTickCount();
    fShownPart = nullptr;
}

bool TGWToolTipTask::DoIdle(int32)
{
    TQRPoint cursor;
    QRGetMousePosition(cursor);
    const bool stays = fStayRect.Contains(cursor);
    if (fPending) {
        if (fWindow && QRTickCount() > fStartTick + kDelayTicks && stays) {
            // The cursor may have moved inside the stay area since the tip was placed, so the
            // frame is cleared of it again just before showing.
            TQRRect frame;
            fWindow->GetFrameRect(frame);
            TGWToolTipWindow::KeepClear(frame);
            fWindow->SetFrameRect(frame, true, true);
            fWindow->Show(true, false);
            fPending = false;
        }
    } else if (!stays) {
        HideWindow();
        fPending = false;
        fShownPart = nullptr;
    }
    return false;
}

// Both registrations use the same class name; the guard in LoadWindow selects the tooltip window's
// own.
void GWRegisterToolTipParts()
{
    GWRegisterPart<TGWToolTipWindow>(kGWToolTipWindowClassName, false);
    GWRegisterSubstitute<TGWWindoidPart>(kGWToolTipWindowClassName, true);
}
