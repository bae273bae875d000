// The scroll part: a container whose children live in a content area larger than the part,
// of which it shows a window at its scroll position. It keeps the content rectangle (the
// union of its shown children), clamps the position to it, exchanges scroll records with its
// linked scroll bars, reveals rectangles that parts inside ask for, follows the wheel, lets
// the content be dragged by hand while the space bar is held, and paints what the content
// leaves uncovered.
//
// Coordinates: a local point is the parent's point less the part's position plus the scroll
// position, so the local bounds run from the scroll position for the part's size.
#pragma once

#include "GWNodePart.h"
#include "GWPartSupport.h"
#include "GWTracker.h"

constexpr TQRFourCC kGWTagScrollPart = 'Scrl';
constexpr const char* kGWScrollPartClassName = "TGWScrollPart";
constexpr int32 kGWCommandHandScroll = 1122;
// Over the background while hand scrolling is possible, and over a scroll bar's thumb.
constexpr int32 kGWCursorHandScroll = 10017;

// What scroll parts and scroll bars tell each other (message 15, as the object of a typed
// value of type 'sinf'). Index 0 is horizontal, 1 vertical; values are in scroll units.
struct TGWScrollInfo {
    TQRFourCC tag = kGWTypeScrollInfo;
    uint8 valid[2] = {0, 0};
    int32 value[2] = {0, 0};
    int32 minimum[2] = {0, 0};
    int32 maximum[2] = {0, 0};
    int32 page[2] = {0, 0};
};

// The data of message 8: a rectangle in root coordinates, owned by the sender, and whether
// each axis prefers showing the rectangle's far (right, bottom) end.
struct TGWRevealRequest {
    const TQRRect* rect = nullptr;
    int32 endFirstHorizontal = 0;
    int32 endFirstVertical = 0;
};

class TGWScrollPart : public TGWNodePart, public IGWAutoScroll {
public:
    TGWScrollPart();
    ~TGWScrollPart() override;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWScrollPart>& out);

    const char* GetClassName() const override;
    // The node's drawing, then, with 'ErUn', the area outside the content in 'EClr'.
    void Draw(TQRPort& port, const TQRRect& area) override;
    void CopyScrollPart(TQRCountedPtr<TGWLeafPart>& out, bool flag) override;
    void ChildResized(const TQRRect& oldBounds, const TQRRect& newBounds, bool invalidate) override;
    // While the space bar is down the part itself is hit, not its children.
    bool FindClickTarget(const TQRPoint& point, uint32 modifiers, int32 clickValue) override;
    void HitTest(int32& result, const TQRPoint& point, uint32 modifiers) override;
    bool HasCursorAt(const TQRPoint& point, uint32 modifiers) override;
    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;
    void AddChild(TGWLeafPart* child) override;
    void InsertChild(TGWLeafPart* child, TGWLeafPart* sibling) override;
    bool RemoveChild(TGWLeafPart* child) override;

    // ---- IGWPart ------------------------------------------------------------------------------
    // A click no child took starts hand scrolling.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;
    // Without a cursor of its own, the hand.
    int32 GetCursorID() override;
    // Drawing at local points: the origin takes the scroll position into account.
    void FocusPort(TQRPort* port) override;
    // The scroll position enters every conversion through these four.
    void LocalToParentPoint(TQRPoint& point) override;
    void LocalToParentRect(TQRRect& rect) override;
    void ParentToLocalPoint(TQRPoint& point) override;
    void ParentToLocalRect(TQRRect& rect) override;

    // ---- Handler side -------------------------------------------------------------------------
    // 8 reveals, 15 with 'sinf' follows a bar (not handled), 61 is the wheel (handled).
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    void Detach() override;

    // ---- Token handler: the 'Scrl' block ------------------------------------------------------
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The node's body, then 'SInc', 'CHrz', 'CVrt', 'ErUn', 'EClr' and 'AUMb', always.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagScrollPart; }

    // ---- Scrolling ----------------------------------------------------------------------------
    // The content becomes the union of the shown children; the position is clamped to it.
    // The scroll info goes out when either changed, or always with notify. (The
    // "update-scrolling operation".)
    virtual void UpdateContentBounds(bool notify);
    // IGWAutoScroll, in pixels: the "scroll operation".
    bool ScrollBy(const TQRPoint& delta, bool updateNow) override;
    // The "position notice".
    void PublishScrollInfo() override;
    // The "reveal-distance": pixels rounded to the increment, limited to the content.
    void AutoScrollDelta(const TQRPoint& point, TQRPoint& delta) override;

    void SetContentRect(const TQRRect& content);
    // Local coordinates of the part; the rectangle arrives in root coordinates.
    void RevealRect(const TQRRect& rootRect, bool endFirstHorizontal, bool endFirstVertical);
    // Increments below 1 become 1.
    void SetScrollSettings(const TQRPoint& increment, bool fixedHorizontally, bool fixedVertically);
    void GetScrollSettings(TQRPoint& increment, bool& fixedHorizontally, bool& fixedVertically) const;
    void SetEraseUnused(bool erase) noexcept { fEraseUnused = erase; }
    bool GetEraseUnused() const noexcept { return fEraseUnused; }
    void SetEraseColor(const TQRRGB48& color) noexcept { fEraseColor = color; }
    const TQRRGB48& GetEraseColor() const noexcept { return fEraseColor; }
    const TQRRect& GetContentRect() const noexcept { return fContent; }
    const TQRPoint& GetScrollPosition() const noexcept { return fPosition; }
    TGWPartSupport& GetLinkedParts() noexcept { return fLinked; }

private:
    // The wheel: 120 a notch scrolls 40 pixels.
    void Wheel(int32 value);
    // A bar's record: the valid axes move to its values.
    void FollowBar(const TGWScrollInfo& info);
    // Hand scrolling is asked for.
    static bool SpaceBarDown();

    TGWPartSupport fLinked;
    TQRPoint fIncrement = {1, 1};
    bool fFixedHorizontally = false;
    bool fFixedVertically = false;
    bool fEraseUnused = true;
    TQRRGB48 fEraseColor;
    TQRRect fContent = {0, 0, 0, 0};
    TQRPoint fPosition = {0, 0};
};

// Hand scrolling: every move of the mouse scrolls the part by the move, backwards, so that
// the content follows the mouse. Points are in screen coordinates, which scrolling leaves be.
class TGWScrollTracker final : public TGWTracker {
public:
    TGWScrollTracker(TGWScrollPart& part, const TQRPoint& screenPoint);

    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;
};
