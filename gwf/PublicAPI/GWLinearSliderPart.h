// The horizontal slider: thumbs travel along a rail drawn from four skins (a groove, the rail
// below the first thumb, between the thumbs and above the last), with a linear or one of three
// exponential scales, optionally over a sub-range of the values only, and three layouts of the
// title and the value text.
//
// The rail and thumb skin ids are the framework's again after reading, whatever the record
// held: the visual part editor calls LoadBodies and LoadThumbImages after its own changes.
#pragma once

#include "GWBasicSliderPart.h"

constexpr TQRFourCC kGWTagLinearSliderPart = 'LnSl';
constexpr const char* kGWLinearSliderPartClassName = "TGWLinearSliderPart";
// Older names of the class that streams may carry.
constexpr const char* kGWSliderPartAlias = "TGWSliderPart";
constexpr const char* kGWLinearSliderAlias = "TGWLinearSlider";

constexpr int16 kGWSkinRailGroove = 10009;
constexpr int16 kGWSkinRailOuter = 10012;
constexpr int16 kGWSkinRailMiddle = 10013;

// Scale kinds.
enum : int32 {
    kGWSliderScaleLinear = 0,
    kGWSliderScaleFalling = 1,
    kGWSliderScaleTwoSided = 2,
    kGWSliderScaleRising = 3,
};

class TGWLinearSliderPart : public TGWBasicSliderPart {
public:
    TGWLinearSliderPart();
    ~TGWLinearSliderPart() override;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWLinearSliderPart>& out);

    const char* GetClassName() const override;

    // ---- Geometry -----------------------------------------------------------------------------
    TQRPoint ValueToOffset(float value) override;
    float OffsetToValue(const TQRPoint& offset) override;
    // Thumbs of one value stand side by side around it.
    TQRPoint GetThumbOrigin(int32 index) override;
    void LayoutSlider() override;
    // The rail's ends inside the track, leaving room for thumbs pushed against its ends.
    virtual void ComputeRail();
    // The four rail skins from their ids, then laid out.
    void LoadBodies();
    void LayoutRails();

    // ---- Part ---------------------------------------------------------------------------------
    void Draw(TQRPort& port, const TQRRect& area) override;
    void AfterRead(TQRStream& stream) override;
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;
    bool SetProperty(const TGWPropertyRecord& record) override;
    bool GetProperty(TGWPropertyRecord& record) override;
    // With the sub-range and no Shift, Home, End and Page keep to the sub-range.
    bool HandleKeyDown(TQREvent& event) override;

    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagLinearSliderPart; }

    // ---- Fields -------------------------------------------------------------------------------
    const TQRPoint& GetRailStart() const noexcept { return fRailStart; }
    const TQRPoint& GetRailEnd() const noexcept { return fRailEnd; }
    int32 GetScaleKind() const noexcept { return fScaleKind; }
    void SetScaleKind(int32 kind) noexcept;
    bool HasSubRange() const noexcept { return fSubRangeOn; }
    void SetSubRange(bool on, float minimum, float maximum) noexcept;
    float GetSubRangeMinimum() const noexcept { return fSubMinimum; }
    float GetSubRangeMaximum() const noexcept { return fSubMaximum; }
    bool HasTitleSplit() const noexcept { return fSplitGiven; }
    // Whether the split of title and value is the part's own, and the two percentages.
    void SetTitleSplit(bool given, float start, float end) noexcept;
    void GetTitleSplit(float& start, float& end) const noexcept
    {
        start = fSplit[0];
        end = fSplit[1];
    }
    int16 GetRailSkinID(int32 index) const noexcept { return fRailIDs[index]; }
    TGWBody* GetRailSkin(int32 index) const noexcept { return fRails[index].Get(); }
    // Index 1 to 3: the rails below, between and above the thumbs; LoadBodies shows them.
    void SetRailSkinID(int32 index, int16 id) noexcept { fRailIDs[index] = id; }

private:
    enum { kGroove, kLower, kMiddle, kUpper, kRailCount };
    // Half the width of thumb kind k, none for k < 0.
    int32 HalfWidth(int32 kind) const noexcept;
    // The value range the rail covers.
    void Span(float& lo, float& hi) const noexcept;
    void ResetSkinIDs() noexcept;

    TQRPoint fRailStart;
    TQRPoint fRailEnd;
    TQRPoint fTrackSize;
    bool fSubRangeOn = false;
    float fSubMinimum = 0;
    float fSubMaximum = 100;
    int32 fScaleKind = kGWSliderScaleLinear;
    int32 fRailHalfHeights[kRailCount] = {};
    bool fSplitGiven = false;
    float fSplit[2] = {20.0f, 80.0f};
    int16 fRailIDs[kRailCount] = {};
    TQRCountedPtr<TGWBody> fRails[kRailCount];
};
