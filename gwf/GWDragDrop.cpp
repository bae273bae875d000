/*
 * Carries a dragged item over the layer window until release, then gives it to a drop target or
 * animates an outline back to its start. The constructor parents the item to the layer; TrackMouse
 * then prepares the parts, looks for a target under the pointer on moves past the start zone, and
 * finishes the drag on release. ChangeTarget keeps cursor and highlight in step with fDropTarget,
 * while Hover brings a window forward when the pointer rests over it. EndDrag closes the drag from
 * release, MarkFinal or the destructor, and the first call decides.
 */
#include "GWDragDrop.h"

#include "GWFrameworkServices.h"
#include "GWLeafPart.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRRunLoop.h"
#include "QRSystemServices.h"

namespace {

constexpr const char* kSource = "gwf\\GWDragDrop";

IGWDragItem* DragItemOf(TGWLeafPart* item) noexcept
{
    return dynamic_cast<IGWDragItem*>(item);
}

// The handler of the part the drag started from owns the tracker.
TGWCommandHandler* SourceHandler(TGWLeafPart* item)
{
    IGWDragItem* dragItem = DragItemOf(item);
    // This runs while the base class is being initialised, before the constructor body checks the
    // item, so a wrong item gives a null handler here and the error comes later.
    if (!dragItem)
        return nullptr;
    TQRCountedPtr<IGWPart> source;
    dragItem->GetSource(source);
    return source ? source->GetLeafPart() : nullptr;
}

} // namespace

// ---- Drop targets ------------------------------------------------------------------------------

void TGWDropTarget::Highlight(bool) {}

bool TGWDropTarget::Equals(const TGWDropTarget& other)
{
    return TGWPartRef::Equals(other);
}

// ---- The drag tracker --------------------------------------------------------------------------

TGWDragTracker::TGWDragTracker(TGWLeafPart* item, const TQRPoint& start, const TQRRect& itemBounds,
                               const TQRRect& startZone, bool showAtOnce)
    : TGWTracker(0, SourceHandler(item), false, false, nullptr, nullptr, nullptr, start, false),
      fStartZone(startZone),
      fItemStart(itemBounds),
      fStarted(showAtOnce)
{
    fDragItem = DragItemOf(item);
    if (!fDragItem)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    if (!GWFrameworkServices().HasLayerWindow())
        QRThrow(kQRErrInternal, kSource, __LINE__);
    fItem = item;
    // The item alone: the parts it carries keep their own shown flags and go back with them.
    item->SetShown(showAtOnce, false);
    GWFrameworkServices().AddLayerTopChild(*item);
    // The destructor does not run for a constructor that throws, so the item must leave the layer
    // here.
    try {
        TQRRect bounds = itemBounds;
        GWLayerScreenToLocalRect(bounds);
        item->SetBounds(bounds, true, false);
    } catch (...) {
        item->RemoveFromParent();
        throw;
    }
}

TGWDragTracker::TGWDragTracker(TGWLeafPart* item, const TQREvent& click, const TQRRect& itemBounds,
                               const TQRRect& startZone, bool showAtOnce)
    : TGWDragTracker(item, click.screenPoint, itemBounds, startZone, showAtOnce)
{
}

TGWDragTracker::~TGWDragTracker()
{
    EndDrag(false);
    try {
        fItem->Invalidate();
        fItem->RemoveFromParent();
    } catch (...) {
        // A destructor lets nothing out; the item is let go all the same.
    }
}

void TGWDragTracker::MarkFinal()
{
    EndDrag(false);
    TGWTracker::MarkFinal();
}

void TGWDragTracker::EndDrag(bool dropped) noexcept
{
    if (fEnded)
        return;
    // Set before the work, so that later calls from MarkFinal and the destructor return at once
    // and cannot restore dropped parts as undropped.
    fEnded = true;
    try {
        if (fCursorChanged) {
            fCursorChanged = false;
            QRSetCursor(kQRCursorArrow);
        }
        if (TQRCountedPtr<TGWDropTarget> target = std::move(fDropTarget))
            target->Highlight(false);
    } catch (...) {
        // The parts go back whatever happened before.
    }
    try {
        fDragItem->RestoreParts(dropped);
    } catch (...) {
        // Nothing more can be done for them here.
    }
}

void TGWDragTracker::ItemClicked(const TQRPoint&)
{
    fDragItem->NotifyDelegate();
}

void TGWDragTracker::ChangeTarget(TGWDropTarget* found)
{
    if (found) {
        // A move may bring a new target object for the same place; an equal one is let go, and the
        // old one keeps its highlight without a flicker.
        if (fDropTarget && fDropTarget->Equals(*found))
            return;
        QRSetCursor(kQRCursorArrow);
        fCursorChanged = false;
        if (TQRCountedPtr<TGWDropTarget> old = std::move(fDropTarget))
            old->Highlight(false);
        // Stored before it is highlighted, so EndDrag can still turn the highlight off if the call
        // throws.
        fDropTarget = found;
        found->Highlight(true);
        return;
    }
    QRSetCursor(kGWNoDropCursor);
    fCursorChanged = true;
    if (TQRCountedPtr<TGWDropTarget> old = std::move(fDropTarget))
        old->Highlight(false);
}

void TGWDragTracker::Hover(TGWLeafPart* window, const TQRPoint& point)
{
    uint32 now = QRTickCount();
    if (window && window == fHoverPart.Get() && fHoverZone.Contains(point)) {
        // Compared through the difference: the tick wraps.
        if (!window->IsActive() && int32(now - fHoverDeadline) > 0) {
            GWFrameworkServices().BringWindowForward(*window);
            window->InvalidateRectUpward(kQRInvertedRect);
        }
        return;
    }
    if (!window)
        return;
    // The sum may wrap. A deadline of 0xFFFFFFFB and a tick of 5 differ by 10 as int32, so the
    // wait counts as over.
    fHoverDeadline = now + kGWDragHoverTicks;
    fHoverPart = window;
    // A pointer leaving this small square restarts the wait: from (100, 40) it spans 98 to 102 and
    // 38 to 42.
    fHoverZone = {point.x - 2, point.y - 2, point.x + 2, point.y + 2};
}

TGWCommand* TGWDragTracker::TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint&, TQRPoint& current, bool changed)
{
    switch (phase) {
    case kGWTrackBegin:
        fDragItem->PrepareDrag();
        return this;
    case kGWTrackMove: {
        if (!fStarted) {
            if (fStartZone.Contains(current))
                return this;
            fStarted = true;
            fItem->SetShown(true, false);
        }
        TQRCountedPtr<TGWLeafPart> window;
        GWFrameworkServices().FindLayerWindowAt(current, window);
        TQRCountedPtr<TGWDropTarget> found;
        if (window) {
            TQRPoint point = current;
            window->ScreenToLocalPoint(point);
            TQRArray<TQRFourCC> flavors;
            flavors.SetGrowth(4);
            fDragItem->GetFlavors(flavors);
            window->DragHover(point, flavors);
            // The window sees the current target and flavor and may change the flavor, which is
            // kept for the next move and for Drop.
            TGWDragValues values{fDropTarget.Get(), fDragItem, fFlavor};
            TQRCountedPtr<TGWPartRef> offered;
            window->FindDropTarget(point, &values, offered);
            fFlavor = values.flavor;
            found = dynamic_cast<TGWDropTarget*>(offered.Get());
        }
        // Called even when the pointer has not changed, since it is the resting pointer that
        // brings a window forward.
        Hover(window.Get(), current);
        if (changed) {
            // The item keeps its offset from the pointer: with left 80, anchor 100 and current 130
            // it goes to 110, in screen coordinates.
            TQRPoint position = {current.x + fItemStart.left - anchor.x, current.y + fItemStart.top - anchor.y};
            fItem->ScreenToLocalPoint(position);
            fItem->LocalToParentPoint(position);
            fItem->SetPosition(position, true, false);
            fItem->InvalidateRectUpward(kQRInvertedRect);
            ChangeTarget(found.Get());
        }
        return this;
    }
    default:
        break;
    }
    QRSetCursor(kQRCursorArrow);
    fCursorChanged = false;
    bool dropped = false;
    if (fStarted && fDropTarget) {
        TQRCountedPtr<TGWDropTarget> target = std::move(fDropTarget);
        target->Highlight(false);
        bool move = !QRKeyModifiers().control;
        TQRPoint point = current;
        if (TQRCountedPtr<IGWPart> part = TQRCountedPtr<IGWPart>(target->GetPart()))
            part->ScreenToLocalPoint(point);
        fItem->SetShown(false, false);
        target->Drop(*fDragItem, fFlavor, move, point);
        // Reached only if Drop returned; after a throw the drag is still open, and a later
        // EndDrag(false) puts the parts back as not dropped.
        dropped = true;
    } else if (fStarted && !fItemStart.IsEmpty()) {
        TQRRect from = fItemStart;
        from.Offset(current.x - anchor.x, current.y - anchor.y);
        TQRRect to = fItemStart;
        GWLayerScreenToLocalRect(from);
        GWLayerScreenToLocalRect(to);
        TQRPortPtr port;
        CopyFeedbackPort(port);
        if (port)
            GWSlideBack(*port.Get(), from, to);
    } else if (!fStarted) {
        ItemClicked(current);
    }
    EndDrag(dropped);
    return nullptr;
}

// ---- Slide-back --------------------------------------------------------------------------------

namespace {

struct TFraction {
    int32 numerator;
    int32 denominator;
};

// Every coordinate moved the fraction of the way from the current rectangle to the start.
TQRRect Between(const TQRRect& current, const TQRRect& start, TFraction f)
{
    // Multiplied before the division, which would otherwise cut the fraction to zero: one tenth of
    // the way from 300 to 100 is 300 + 1 * -200 / 10 = 280.
    auto at = [f](int32 from, int32 to) { return from + f.numerator * (to - from) / f.denominator; };
    return {at(current.left, start.left), at(current.top, start.top), at(current.right, start.right),
            at(current.bottom, start.bottom)};
}

} // namespace

void GWSlideBack(TQRPort& port, const TQRRect& current, const TQRRect& start)
{
    if (start.IsEmpty())
        return;
    constexpr TFraction kSteps[] = {{1, 10}, {1, 4}, {1, 2}, {3, 4}, {9, 10}};
    port.SetPen(kQRPenModeInvert, kQRPenDotted, 1, kQRBlack);
    // Each outline is drawn, then erased by its second drawing one step later.
    port.FrameRect(Between(current, start, kSteps[0]));
    QRDelayTicks(kGWSlideBackPauseTicks);
    // The next outline is drawn before the last is erased, so one is on screen throughout;
    // inverting twice restores the pixels beneath.
    for (size_t i = 1; i < std::size(kSteps); ++i) {
        port.FrameRect(Between(current, start, kSteps[i]));
        port.FrameRect(Between(current, start, kSteps[i - 1]));
        QRDelayTicks(kGWSlideBackPauseTicks);
    }
    port.FrameRect(Between(current, start, kSteps[std::size(kSteps) - 1]));
    port.PenNormal();
}
