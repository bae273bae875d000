// The scroll bar: a value between a minimum and a maximum shown as a thumb on a track with an
// arrow at each end, all drawn from 'Body' skins of the bar's orientation (vertical when it is
// at least as tall as wide). Arrows step by the arrow delta, track clicks by the page delta,
// the thumb drags, and keys step or jump. It exchanges scroll records with its linked parts
// (normally a scroll part) both ways.
//
// The skin ids are set after reading whatever the record held, so edits of them do not
// survive a reload: the visual part editor should not offer them as lasting.
#pragma once

#include "GWBody.h"
#include "GWLeafPart.h"
#include "GWPartSupport.h"
#include "GWScrollPart.h"
#include "GWTracker.h"

constexpr TQRFourCC kGWTagScrollbarPart = 'SBar';
constexpr const char* kGWScrollbarPartClassName = "TGWScrollbarPart";
constexpr int32 kGWCommandScrollbarTrack = 3006;

// The parts of a bar under a point.
enum : int32 {
    kGWBarNone = 0,
    kGWBarThumb = 1,
    kGWBarFirstArrow = 2,
    kGWBarSecondArrow = 3,
    kGWBarPageBefore = 4,
    kGWBarPageAfter = 5,
};

// Skin ids.
constexpr int16 kGWSkinThumbVertical = 10014;
constexpr int16 kGWSkinThumbHorizontal = 10015;
constexpr int16 kGWSkinArrowsVertical = 10016;
constexpr int16 kGWSkinArrowsHorizontal = 10017;
constexpr int16 kGWSkinTrackVertical = 10018;
constexpr int16 kGWSkinTrackHorizontal = 10019;
// Those of a bar made in code until it is read.
constexpr int16 kGWSkinCodeThumbVertical = 4000;
constexpr int16 kGWSkinCodeThumbHorizontal = 4001;
constexpr int16 kGWSkinCodeTrackVertical = 4010;
constexpr int16 kGWSkinCodeTrackHorizontal = 4011;
// Slice functions of the arrows body: the first arrow, the second.
constexpr uint16 kGWArrowFirstMask = 6;
constexpr uint16 kGWArrowSecondMask = 24;
constexpr int32 kGWMinimumThumb = 16;

class TGWScrollbarPart : public TGWLeafPart {
public:
    TGWScrollbarPart();
    ~TGWScrollbarPart() override;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWScrollbarPart>& out);

    const char* GetClassName() const override;
    void Draw(TQRPort& port, const TQRRect& area) override;
    bool HasCursorAt(const TQRPoint& point, uint32 modifiers) override;
    // The six skin ids become the framework's, whatever was read, and the bodies load.
    void AfterRead(TQRStream& stream) override;

    // ---- IGWPart ------------------------------------------------------------------------------
    // Parts 1 to 5 post a tracker (3); elsewhere the click is swallowed (1).
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;
    // 'in32': the current value; others go to the leaf.
    void GetValue(void* out, TQRFourCC type) override;
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;
    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;

    // ---- Handler side -------------------------------------------------------------------------
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    void Detach() override;
    // Home, End, Page Up and Page Down: plain on vertical bars, with the command key on
    // horizontal ones.
    bool HandleKeyDown(TQREvent& event) override;
    // The same keys on any bar.
    bool HandleCommandKey(TQREvent& event) override;

    // ---- Token handler: the 'SBar' block ------------------------------------------------------
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The leaf's body, then every tag of the bar, always.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagScrollbarPart; }

    // ---- The value ----------------------------------------------------------------------------
    // Clamped to the range; with redraw invalidated, with notify published.
    void SetValueClamped(int64 value, bool redraw, bool notify);
    // Published without redraw, then drawn at once.
    void SetCurrentValue(int32 value);
    void SetMinimum(int32 value);
    void SetMaximum(int32 value);
    void SetFixed(bool fixed);
    void SetArrowDelta(int32 delta) noexcept { fArrowDelta = delta; }
    void SetPageDelta(int32 delta);
    // A changed value is drawn at once and 'sbtk' goes to the listeners.
    void SetValueQuiet(int64 value);
    // The bar's axis, value, range and page to the linked parts, but those excluded.
    void PublishRange(const TQRArray<IGWPart*>* excluded = nullptr);

    int32 GetCurrentValue() const noexcept { return fValue; }
    int32 GetMinimum() const noexcept { return fMinimum; }
    int32 GetMaximum() const noexcept { return fMaximum; }
    int32 GetArrowDelta() const noexcept { return fArrowDelta; }
    int32 GetPageDelta() const noexcept { return fPageDelta; }
    bool IsFixed() const noexcept { return fFixed; }
    bool IsVertical() const noexcept { return fVertical; }
    int32 GetThumbLength() const noexcept { return fThumbLength; }
    int32 GetArrowLength() const noexcept { return fArrowLength; }
    // The bar's thickness when its track was laid out.
    int32 GetBreadth() const noexcept { return fBreadth; }
    int16 GetSkinID(int32 index) const noexcept { return fSkinIDs[index]; }
    TGWPartSupport& GetLinkedParts() noexcept { return fLinked; }

    // ---- Geometry (local coordinates) ---------------------------------------------------------
    int32 PartAt(const TQRPoint& point);
    // The thumb's near edge along the bar.
    int32 ThumbPosition();
    void GetThumbRect(TQRRect& out);
    void GetArrowRect(bool second, TQRRect& out);
    // The value for the thumb's centre at the coordinate along the bar, clamped.
    int32 ValueAt(int32 coordinate);
    void SetPressed(int32 part, bool pressed);
    bool IsPressed(int32 part) const noexcept;

private:
    // Skin slots in the order of the ids.
    enum { kThumbV, kThumbH, kTrackV, kTrackH, kArrowsV, kArrowsH, kSkinCount };
    void RecomputeThumbLength();
    // The bodies of the current orientation that are missing, from its ids.
    void LoadBodies();
    void ReleaseBodies() noexcept;
    // A new body loaded from the id, or none for id 0.
    static void LoadBody(int16 id, TQRCountedPtr<TGWBody>& out);
    // Length along the bar, and the near edge.
    int32 Length();
    int32 NearEdge();
    bool KeyAction(const TQREvent& event);
    void DrawNowAll();

    TGWPartSupport fLinked;
    int32 fValue = 0;
    int32 fMinimum = 0;
    int32 fMaximum = 100;
    int32 fArrowDelta = 5;
    int32 fPageDelta = 15;
    bool fFixed = false;
    int32 fThumbLength = kGWMinimumThumb;
    bool fVertical = true;
    int16 fSkinIDs[kSkinCount];
    TQRCountedPtr<TGWBody> fThumb;
    TQRCountedPtr<TGWBody> fTrack;
    TQRCountedPtr<TGWBody> fArrows;
    int32 fBreadth = 16;
    int32 fArrowLength = 16;
    bool fThumbPressed = false;
    bool fFirstPressed = false;
    bool fSecondPressed = false;
    // While the stream's own fields are read: SetBounds loads no skins then; AfterRead loads
    // the framework's skins, whatever ids the stream held, for the bounds it ends with.
    bool fReadingFields = false;
};

// Follows a press on a bar part: the thumb on every move, arrows and pages every 10 ticks
// while the mouse stays in the tracking rectangle.
class TGWScrollbarTracker final : public TGWTracker {
public:
    TGWScrollbarTracker(TGWScrollbarPart& bar, const TQRRect& trackingRect, const TQRPoint& point, bool vertical,
                        bool delayed, int32 part);

    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;

    int32 GetStartValue() const noexcept { return fStartValue; }

private:
    // One step at the point: the thumb follows it inside the rectangle and goes back outside;
    // arrows and pages step only inside.
    void StepAt(const TQRPoint& point);
    int32 Along(const TQRPoint& point) const noexcept { return fVertical ? point.y : point.x; }

    TQRCountedPtr<TGWScrollbarPart> fBar;
    TQRRect fRect;
    bool fVertical;
    bool fDelayed;
    int32 fPart;
    int32 fStartValue = 0;
    int32 fGrabOffset = 0;
    uint32 fLastTick = 0;
};
