// Drag and drop: a drag item floats on the windoid layer window above every window and follows
// the pointer; the part under it may offer a drop target, which is highlighted while the item
// is over it; an inactive window the pointer rests on comes forward; at the release the item
// is dropped on the target or its outline slides back to where it came from.
//
// The drag item is a part that also carries IGWDragItem (the framework's delegating node parts
// do); the drop target is the object a part puts into the out reference of its
// CheckDropTarget, a TGWDropTarget.
#pragma once

#include "GWPartSupport.h"
#include "GWTracker.h"
#include "QRArray.h"
#include "QRPlatformEvent.h"

class TGWLeafPart;

// The cursor of a drag over no drop target.
constexpr int32 kGWNoDropCursor = 10025;
// A drag begins as the catch-all flavour.
constexpr TQRFourCC kGWAnyFlavor = '****';
// How long the pointer rests on an inactive window before it comes forward.
constexpr uint32 kGWDragHoverTicks = 90;
// The pause between the outlines of a slide-back.
constexpr uint32 kGWSlideBackPauseTicks = 3;

class IGWDragItem {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;

    // The data of the flavour for a drop with the move flag (set unless Control was down):
    // 0 when found, 1 when not.
    virtual int32 GetFlavorData(TQRFourCC flavor, bool move, void** out) = 0;
    // Where the drag started, or none.
    virtual void GetSource(TQRCountedPtr<IGWPart>& out) = 0;
    // The flavours the item offers.
    virtual void GetFlavors(TQRArray<TQRFourCC>& out) = 0;
    // Tracking begins: the item takes what it drags.
    virtual void PrepareDrag() = 0;
    // Tracking ended: the dragged parts go back where they came from; after a completed drop
    // (dropped) only when the item allows it.
    virtual void RestoreParts(bool dropped) = 0;
    // The button came up before the drag started: a click on the item.
    virtual void NotifyDelegate() = 0;

protected:
    ~IGWDragItem() = default;
};

// A drop target: a reference to the part that accepts the drop (so that it answers none once
// the part has gone), and what the drag does with it.
class TGWDropTarget : public TGWPartRef {
public:
    explicit TGWDropTarget(IGWPart* part) : TGWPartRef(part) {}

    // Shows or hides the target's highlight; nothing here.
    virtual void Highlight(bool on);
    // The same place: the same part here.
    virtual bool Equals(const TGWDropTarget& other);
    // Takes the item; the point is in the target part's coordinates. Answers the result.
    virtual int32 Drop(IGWDragItem& item, TQRFourCC flavor, bool move, const TQRPoint& point) = 0;
};

// What FindDropTarget and CheckDropTarget get as their drag values: the current target, the
// item and the flavour, which the part that offers a target may change.
struct TGWDragValues {
    TGWDropTarget* current = nullptr;
    IGWDragItem* item = nullptr;
    TQRFourCC flavor = kGWAnyFlavor;
};

class TGWDragTracker : public TGWTracker {
public:
    // The item (a part carrying IGWDragItem) is dragged from the start point; the drag starts
    // when the pointer leaves the start zone. Everything is in screen coordinates; the item is
    // shown at once when asked. The item becomes the top child of the layer window at the item
    // bounds. No item, an item without IGWDragItem, or no layer window: 0x80010005.
    TGWDragTracker(TGWLeafPart* item, const TQRPoint& start, const TQRRect& itemBounds, const TQRRect& startZone,
                   bool showAtOnce);
    // From the click's screen point.
    TGWDragTracker(TGWLeafPart* item, const TQREvent& click, const TQRRect& itemBounds, const TQRRect& startZone,
                   bool showAtOnce);
    // Ends the drag when it has not ended (the parts go back), then the item is invalidated
    // and taken out of the layer window.
    ~TGWDragTracker() override;

    // A failure ends the drag at once: the parts go back.
    void MarkFinal() override;
    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;
    // The item's click.
    virtual void ItemClicked(const TQRPoint& point);

    TGWLeafPart* GetItem() const noexcept { return fItem.Get(); }
    TGWDropTarget* GetDropTarget() const noexcept { return fDropTarget.Get(); }
    TQRFourCC GetFlavor() const noexcept { return fFlavor; }
    bool HasStarted() const noexcept { return fStarted; }
    bool HasEnded() const noexcept { return fEnded; }

private:
    // The item takes the new target's place when it is not the same; none: cursor 10025.
    void ChangeTarget(TGWDropTarget* found);
    void Hover(TGWLeafPart* window, const TQRPoint& point);
    // The item's RestoreParts exactly once, with the cursor back and no target highlighted.
    void EndDrag(bool dropped) noexcept;

    TQRRect fStartZone;
    TQRRect fItemStart;
    bool fStarted;
    TQRCountedPtr<TGWDropTarget> fDropTarget;
    TQRCountedPtr<TGWLeafPart> fItem;
    IGWDragItem* fDragItem = nullptr;
    TQRFourCC fFlavor = kGWAnyFlavor;
    TQRCountedPtr<TGWLeafPart> fHoverPart;
    uint32 fHoverDeadline = 0;
    TQRRect fHoverZone = kQRInvertedRect;
    bool fEnded = false;
    bool fCursorChanged = false;
};

// Outlines from the current rectangle back towards the start, each drawn twice with an
// inverting dotted pen so the second drawing erases the first, 3 ticks apart; then the pen is
// normal again. Nothing for an empty start rectangle.
void GWSlideBack(TQRPort& port, const TQRRect& current, const TQRRect& start);
