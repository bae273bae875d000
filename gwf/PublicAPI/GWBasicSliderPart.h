// The base of the sliders: a value range with one or more thumbs in it, a title and the current
// value as text, thumbs dragged by the mouse and stepped by keys, thumbs optionally added and
// removed. The value list holds the minimum at index 0, the thumbs at 1 to the thumb count and
// the maximum after them; the three per-index lists always have thumb count + 2 entries.
// Where a value lies on screen is the subclasses' business: the geometry operations throw
// 0x80010003 here.
//
// The thumb skin ids are set after reading by the subclasses, whatever the record held: the
// visual part editor reloads the thumbs (LoadThumbImages) after its own changes.
#pragma once

#include "GWBody.h"
#include "GWEditTextPart.h"
#include "GWNodePart.h"
#include "GWPartSupport.h"
#include "GWTracker.h"
#include "GWTypedValue.h"
#include "QRString.h"

#include <cmath>
#include <vector>

class TGWSliderEditTextPart;

constexpr TQRFourCC kGWTagBasicSliderPart = 'TSld';
constexpr int32 kGWCommandSliderTrack = 3007;
// What the stream may ask for: more thumbs than this are refused.
constexpr int32 kGWSliderMaxThumbs = 64;
constexpr int32 kGWSliderMaxDecimals = 15;
// The value texts' suffixes and separator.
constexpr int16 kGWSliderStringsID = 10002;
// The thumb skin of the linear sliders and of the circular slider's second thumb.
constexpr int16 kGWSkinSliderThumb = 10011;

// Display kinds.
enum : int32 {
    kGWSliderPlain = 0,
    kGWSliderFraction = 1,
    kGWSliderRadians = 2,
    kGWSliderRangePercent = 3,
};

class IGWSliderValues {
public:
    // The smaller end becomes the minimum, the larger the maximum and, with all thumbs, every
    // thumb's value. Nothing is clamped or redrawn.
    virtual void SetRange(float a, float b, bool allThumbs) = 0;
    virtual float GetSnap() = 0;
    // Outside [0, 100] stores 0.
    virtual void SetSnap(float snap) = 0;
    virtual int32 GetThumbCount() = 0;
    // At the value-list index, which becomes the current thumb.
    virtual void InsertThumb(int32 index, float value) = 0;
    // Never the last thumb; the current thumb becomes the one before, never a range end unless
    // the ends are thumbs.
    virtual void RemoveThumb(int32 index) = 0;
    virtual IGWPart* GetPart() = 0;

protected:
    ~IGWSliderValues() = default;
};

class TGWBasicSliderPart : public TGWNodePart, public IGWSliderValues {
public:
    TGWBasicSliderPart();
    ~TGWBasicSliderPart() override;

    // ---- The value model ----------------------------------------------------------------------
    // Resets everything but the title to n thumbs (1 to 64) at the maximum of the range.
    void InitValues(int32 thumbCount, float minimum, float maximum, float snap, int32 displayKind, int32 decimals);
    // n thumbs (1 to 64), the values kept; added thumbs stand at the maximum. The thumb skins
    // are loaded again.
    void SetThumbCount(int32 n);
    // Minimum, thumbs, maximum: k >= 2 entries. None throws 0x80010005.
    virtual void SetValueList(const float* values, int32 count);
    // Values for the thumbs from first on, snapped and held by the range and, without overlap,
    // by their neighbours. First -1 adds one thumb in order; a range end only becomes
    // current; a span outside the thumb indices is ignored. Send: message 5 after.
    virtual void SetThumbValues(int32 first, const float* values, int32 count, bool redraw, bool notify, bool send);
    void ClampThumbs();

    // ---- Geometry, the subclasses' ------------------------------------------------------------
    // The offset of a thumb centre holding the value from its origin.
    virtual TQRPoint ValueToOffset(float value);
    virtual float OffsetToValue(const TQRPoint& offset);
    virtual TQRPoint GetThumbOrigin(int32 index);
    // Sets the four rectangles and the part's size.
    virtual void LayoutSlider();
    // The value text: one value with its suffix, or two around the separator.
    virtual void FormatValue(TQRString& out, TQRPort& port);

    // ---- IGWSliderValues ----------------------------------------------------------------------
    void SetRange(float a, float b, bool allThumbs) override;
    float GetSnap() override { return fSnap; }
    void SetSnap(float snap) override;
    int32 GetThumbCount() override { return fThumbCount; }
    void InsertThumb(int32 index, float value) override;
    void RemoveThumb(int32 index) override;
    IGWPart* GetPart() override { return this; }

    // ---- Display ------------------------------------------------------------------------------
    float ToDisplayValue(float value) const;
    float FromDisplayValue(float display) const;
    // The key step: the snap, else one display unit.
    float StepSize() const;
    void LoadThumbImages();
    // Lays the skin of the index out where its value puts it.
    void PlaceThumb(int32 index);
    void DrawThumbs(TQRPort& port, const TQRRect& area);
    // Index to skin kind 0, 1 or 2.
    int32 ThumbKind(int32 index) const noexcept;

    // ---- Part ---------------------------------------------------------------------------------
    // The value text; an entry field whose focus has gone is hidden here and dropped once the
    // children are drawn, so the child walk never loses a child.
    void Draw(TQRPort& port, const TQRRect& area) override;
    void DrawClipped(TQRPort& port, const TQRRect& area) override;
    void AfterRead(TQRStream& stream) override;
    // On the track: the thumb under the point, tracked; Control removes it with 'AdRe'.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;
    void GetValue(void* out, TQRFourCC type) override;
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;
    bool SetProperty(const TGWPropertyRecord& record) override;
    bool GetProperty(TGWPropertyRecord& record) override;
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    void Detach() override;
    bool HandleKeyDown(TQREvent& event) override;
    // Gaining the target makes the entry field, unless in display mode 1.
    void TargetChanged(bool becameTarget) override;
    // Invalidates the slider unless it is the target: its next draw drops an entry field whose
    // focus has gone elsewhere.
    void RefreshUnlessTarget();
    TGWSliderEditTextPart* GetEntryField() const noexcept { return fEntry.Get(); }

    // ---- Token handler: the 'TSld' block ------------------------------------------------------
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagBasicSliderPart; }

    // ---- Fields -------------------------------------------------------------------------------
    float GetValueAt(int32 index) const noexcept { return fValues[size_t(index)]; }
    float GetMinimum() const noexcept { return fValues.front(); }
    float GetMaximum() const noexcept { return fValues.back(); }
    int32 GetCurrentThumb() const noexcept { return fCurrent; }
    void SetCurrentThumb(int32 index) noexcept;
    int32 GetFirstThumbIndex() const noexcept { return fFirstIndex; }
    int32 GetLastThumbIndex() const noexcept { return fLastIndex; }
    const TQRRect& GetThumbRect(int32 index) const noexcept { return fThumbRects[size_t(index)]; }
    TGWBody* GetThumbSkin(int32 index) const noexcept { return fSkins[size_t(index)].Get(); }
    const TQRPoint& GetHalfSize(int32 kind) const noexcept { return fHalfSizes[kind]; }
    int32 GetWidestHalfWidth() const noexcept { return fWidestHalfWidth; }
    const TQRRect& GetTitleRect() const noexcept { return fTitleRect; }
    const TQRRect& GetTrackRect() const noexcept { return fTrackRect; }
    const TQRRect& GetValueRect() const noexcept { return fValueRect; }
    const TQRRect& GetEntryRect() const noexcept { return fEntryRect; }
    int16 GetSkinID(int32 kind) const noexcept { return fSkinIDs[kind]; }
    void SetSkinID(int32 kind, int16 id) noexcept { fSkinIDs[kind] = id; }
    const TQRString& GetTitle() const noexcept { return fTitle; }
    void SetTitle(const TQRString& title) { fTitle.Assign(title); }
    int32 GetDisplayKind() const noexcept { return fDisplayKind; }
    void SetDisplayKind(int32 kind) noexcept { fDisplayKind = kind; }
    int32 GetDecimals() const noexcept { return fDecimals; }
    void SetDecimals(int32 decimals) noexcept;
    int32 GetDisplayMode() const noexcept { return fDisplayMode; }
    void SetDisplayMode(int32 mode) noexcept { fDisplayMode = mode; }
    float GetValueFactor() const noexcept { return fValueFactor; }
    void SetValueFactor(float factor) noexcept { fValueFactor = factor; }
    bool IsDisplayOnly() const noexcept { return fDisplayOnly; }
    void SetDisplayOnly(bool on) noexcept { fDisplayOnly = on; }
    bool AddsAndRemoves() const noexcept { return fAddRemove; }
    void SetAddsAndRemoves(bool on) noexcept { fAddRemove = on; }
    bool AllowsOverlap() const noexcept { return fAllowOverlap; }
    void SetAllowsOverlap(bool on) noexcept { fAllowOverlap = on; }
    bool RangeEndsAreThumbs() const noexcept { return fEndsAsThumbs; }
    // Recomputes the thumb indices.
    void SetRangeEndsAreThumbs(bool on);
    int32 GetSeparatorPosition() const noexcept { return fSeparatorPosition; }
    bool IsLayoutDirty() const noexcept { return fLayoutDirty; }
    TGWPartSupport& GetLinkedParts() noexcept { return fSupport; }

protected:
    void SetLayoutDirty(bool dirty) noexcept { fLayoutDirty = dirty; }
    void SetRects(const TQRRect& title, const TQRRect& track, const TQRRect& value, const TQRRect& entry) noexcept;
    bool WasDisplayModeRead() const noexcept { return fDisplayModeRead; }

private:
    // Every list n + 2 long, new entries at the old maximum; the count and the indices follow.
    void ResizeThumbs(int32 n);
    void ResetIndices() noexcept;
    // The value of the current thumb to the listeners, over the data scale.
    void NotifyListeners();
    // The thumb under the local point, -1 for none: the current first, then index 2, then all.
    int32 ThumbAt(const TQRPoint& point) const;
    // The legacy range and value tags, once the block is read.
    void ApplyLegacyValues();
    // Entry i of the five 'Vals' floats.
    float StoredValue(int32 i) const;
    // The entry field shows the current thumb's display value.
    void ShowInEntry();
    void DropEntry();

    bool fLayoutDirty = true;
    bool fDisplayOnly = false;
    bool fAddRemove = false;
    bool fAllowOverlap = false;
    bool fEndsAsThumbs = false;
    int32 fThumbCount = 1;
    int32 fCurrent = 1;
    int32 fFirstIndex = 1;
    int32 fLastIndex = 1;
    TQRPoint fHalfSizes[3] = {};
    int32 fWidestHalfWidth = 0;
    TQRRect fTitleRect;
    TQRRect fTrackRect;
    TQRRect fValueRect;
    TQRRect fEntryRect;
    std::vector<float> fValues;
    int16 fSkinIDs[3] = {};
    std::vector<TQRCountedPtr<TGWBody>> fSkins;
    std::vector<TQRRect> fThumbRects;
    TQRHeapString fTitle;
    float fSnap = 0;
    int32 fDisplayKind = kGWSliderPlain;
    int32 fDecimals = 0;
    int32 fDisplayMode = 0;
    bool fDisplayModeRead = false;
    bool fThumbCountRead = false;
    int32 fSeparatorPosition = 0;
    float fValueFactor = 1.0f;
    TGWPartSupport fSupport;
    TQRCountedPtr<TGWSliderEditTextPart> fEntry;
    bool fDropEntry = false;
    // Legacy tags wait for the end of the block: bit 0 minimum, 1 maximum, 2 current.
    uint32 fLegacyRead = 0;
    float fLegacy[3] = {};
};

// Follows a press on a slider's track: the tracked thumb follows the mouse (grab offset kept);
// with b = -1 a thumb is added where the mouse is released.
class TGWSliderTracker final : public TGWTracker {
public:
    // No slider: 0x80010005.
    TGWSliderTracker(TGWBasicSliderPart* slider, const TQRPoint& point, const TQRPoint& grabOffset, int32 tracked,
                     float startValue, int32 oldCurrent);

    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;

    float GetCurrentValue() const noexcept { return fValue; }

private:
    // The tracked value applied, and change messages as the part wants them.
    void Apply();
    // What the change messages carry once the value is applied: where the thumb went, which
    // its neighbours, the range or the snap may keep short of the mouse.
    TGWTypedValue ThumbValue() const;

    TQRCountedPtr<TGWBasicSliderPart> fSlider;
    TQRPoint fGrabOffset;
    int32 fTracked;
    int32 fOldCurrent;
    float fStartValue;
    float fLastValue;
    float fValue;
};

// The slider's entry field: a real-number field that tells its slider when it gains or loses
// the target. It is never written with its slider.
class TGWSliderEditTextPart final : public TGWEditTextPart {
public:
    explicit TGWSliderEditTextPart(TGWBasicSliderPart& slider);
    void Detach() override;

protected:
    void TargetChangeDone(bool becameTarget) override;

private:
    TQRCountedPtr<TGWBasicSliderPart> fSlider;
};

// The value as an int32: truncated, held to the int32 range, NaN as 0.
inline int32 GWSliderTruncate(double value) noexcept
{
    return GWRoundToInt32(std::trunc(value));
}
