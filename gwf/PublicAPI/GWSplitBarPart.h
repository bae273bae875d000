// The split bar: a leaf between two sibling parts, named by their ids, whose drag moves the
// border between them while each keeps a least size. When the parent is resized it lays the
// three out again, keeping the split in proportion or one of the parts at a fixed size. A bar
// wider than tall moves up and down, one taller than wide left and right, unless a direction
// is set.
#pragma once

#include "GWBody.h"
#include "GWLeafPart.h"
#include "GWTracker.h"
#include "QRRefCounted.h"

constexpr const char* kGWSplitBarPartClassName = "TGWSplitBarPart";

constexpr TQRInterfaceID kGWSplitBarInterfaceID = {
    0x9e4a6c17, 0x3b28, 0x4d51, {0xa0, 0x6f, 0x2e, 0x81, 0xd9, 0x47, 0x0c, 0xb3}};

// Directions: from the shape, moving vertically, moving horizontally.
constexpr int32 kGWSplitFromShape = 0;
constexpr int32 kGWSplitVertical = 1;
constexpr int32 kGWSplitHorizontal = 2;
// Modes: parts left to their edge bindings, in proportion; any other keeps the fixed part.
constexpr int32 kGWSplitBound = 0;
constexpr int32 kGWSplitProportional = 1;
constexpr int32 kGWSplitFixed = 2;

constexpr int32 kGWCursorResizeVertical = 10022;
constexpr int32 kGWCursorResizeHorizontal = 10023;
constexpr int16 kGWSplitGripBody = 13160;
constexpr int16 kGWSplitGripImage = 13161;

class IGWSplitBar {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;
    virtual int32 GetSplitBarVersion() = 0;
    // Lays the parts out in the parent's bounds; without a parent 0x80010005.
    virtual void Relayout() = 0;
    virtual TQRFourCC GetFirstPartID() = 0;
    virtual void SetFirstPartID(TQRFourCC id) = 0;
    virtual TQRFourCC GetSecondPartID() = 0;
    virtual void SetSecondPartID(TQRFourCC id) = 0;
    virtual int32 GetDirection() = 0;
    virtual void SetDirection(int32 direction) = 0;
    virtual int32 GetMode() = 0;
    virtual void SetMode(int32 mode) = 0;
    virtual float GetRatio() = 0;
    virtual void SetRatio(float ratio) = 0;
    virtual int32 GetFixedSize() = 0;
    virtual void SetFixedSize(int32 size) = 0;
    virtual TQRFourCC GetFixedPart() = 0;
    virtual void SetFixedPart(TQRFourCC id) = 0;

protected:
    ~IGWSplitBar() = default;
};

class TGWSplitBarPart : public TGWLeafPart, public IGWSplitBar {
public:
    TGWSplitBarPart();
    ~TGWSplitBarPart() override;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWSplitBarPart>& out);
    static void Create(TQRCountedPtr<TGWSplitBarPart>& out) { New(out); }

    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override { return TGWLeafPart::AddRef(); }
    int32 Release() override { return TGWLeafPart::Release(); }
    const char* GetClassName() const override;

    // ---- IGWSplitBar ---------------------------------------------------------------------------
    int32 GetSplitBarVersion() override { return 1; }
    void Relayout() override;
    TQRFourCC GetFirstPartID() override { return fFirstID; }
    void SetFirstPartID(TQRFourCC id) override { fFirstID = id; }
    TQRFourCC GetSecondPartID() override { return fSecondID; }
    void SetSecondPartID(TQRFourCC id) override { fSecondID = id; }
    int32 GetDirection() override { return fDirection; }
    void SetDirection(int32 direction) override { fDirection = direction; }
    int32 GetMode() override { return fMode; }
    void SetMode(int32 mode) override { fMode = mode; }
    float GetRatio() override { return fRatio; }
    void SetRatio(float ratio) override { fRatio = ratio; }
    int32 GetFixedSize() override { return fFixedSize; }
    void SetFixedSize(int32 size) override { fFixedSize = size; }
    TQRFourCC GetFixedPart() override { return fFixedID; }
    void SetFixedPart(TQRFourCC id) override { fFixedID = id; }

    int32 GetMinimumFirst() const noexcept { return fMinimumFirst; }
    int32 GetMinimumSecond() const noexcept { return fMinimumSecond; }
    void SetMinimums(int32 first, int32 second) noexcept
    {
        fMinimumFirst = first;
        fMinimumSecond = second;
    }
    // 'SptD' when set, else from the shape.
    int32 EffectiveDirection();
    // The cursor of the effective direction.
    int32 CursorForDirection();
    bool HasGrip() const noexcept { return fGripBody.Get() != nullptr; }

    // The first part grows by delta along the axis, the bar and the second part's near edge
    // move with it; the ratio and the fixed size follow. Without a parent 0x80010005; nothing
    // without both parts.
    void MoveBy(int32 delta);
    // The three parts laid out in the parent's rect.
    void Layout(const TQRRect& parentRect);

    // ---- Part ----------------------------------------------------------------------------------
    void Draw(TQRPort& port, const TQRRect& area) override;
    bool ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate) override;
    // Posts the drag's tracker; without a parent 0x80010005.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // A wide bar makes its grip, from 'Body' 13160 and 'UImg' 13161 (0x80010005 when either
    // is missing); a tall one lets it go.
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;
    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;
    void Detach() override;

    // 'spl1', 'spl2', 'minS', 'maxS', 'SptM' and 'SptD', always, before the leaf's fields.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;

private:
    void ReleaseGrip() noexcept;
    void MakeGrip();
    // Both parts from the parent, or false.
    bool FindParts(TQRCountedPtr<IGWPart>& first, TQRCountedPtr<IGWPart>& second);
    TGWNodePart& RequireParent(int32 line);

    TQRCountedPtr<TGWBody> fGripBody;
    TQRCountedPtr<TQRUIImage> fGripImage;
    int32 fGripHeight = 0;
    TQRRect fGripImageBounds = kQRZeroRect;
    TQRRect fGripImagePlace = kQRZeroRect;
    TQRFourCC fFirstID = 'spl1';
    TQRFourCC fSecondID = 'spl2';
    int32 fMinimumFirst = 20;
    int32 fMinimumSecond = 20;
    int32 fMode = kGWSplitBound;
    int32 fDirection = kGWSplitFromShape;
    float fRatio = 0.5f;
    int32 fFixedSize = 150;
    TQRFourCC fFixedID = 'spl1';
};

// Follows the mouse along the bar's axis, within the limits, moving the bar by each change;
// the parent's children hear 104 as it starts and 105 as it ends. Points are in the parent's
// coordinates.
class TGWSplitBarTracker final : public TGWTracker {
public:
    TGWSplitBarTracker(TGWSplitBarPart* bar, TGWNodePart* parent, const TQRPoint& start, int32 direction,
                       int32 lowest, int32 highest);

    bool ConstrainPoint(int32 phase, const TQRPoint& anchor, const TQRPoint& previous, TQRPoint& point,
                        bool changed) override;
    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;

    int32 GetLowest() const noexcept { return fLowest; }
    int32 GetHighest() const noexcept { return fHighest; }

private:
    int32 Along(const TQRPoint& point) const noexcept { return fDirection == kGWSplitVertical ? point.y : point.x; }

    TQRCountedPtr<TGWSplitBarPart> fBar;
    TQRCountedPtr<TGWNodePart> fParent;
    int32 fDirection;
    int32 fLowest;
    int32 fHighest;
    int32 fLast = 0;
};
