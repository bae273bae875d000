// The round slider: thumbs run round a dial image, their values angles in radians (0 points
// right, angles grow anticlockwise). A drag across the 0 / 2 pi seam goes on smoothly.
//
// The thumb skin ids and the dial image are the framework's again after reading, whatever the
// record held: the visual part editor calls LoadThumbImages after its own changes.
#pragma once

#include "GWBasicSliderPart.h"
#include "QRImageRef.h"

constexpr TQRFourCC kGWTagCircularSliderPart = 'CiSl';
constexpr const char* kGWCircularSliderPartClassName = "TGWCircularSliderPart";
constexpr const char* kGWCircularSliderAlias = "TGWCircularSlider";

constexpr int16 kGWSkinRoundThumb = 13092;
constexpr int16 kGWDialImage = 13090;

class TGWCircularSliderPart : public TGWBasicSliderPart {
public:
    TGWCircularSliderPart();
    ~TGWCircularSliderPart() override;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWCircularSliderPart>& out);

    const char* GetClassName() const override;

    // The thumb centre itself: every origin is (0, 0).
    TQRPoint ValueToOffset(float value) override;
    // The angle of the point nearest to the current thumb's value.
    float OffsetToValue(const TQRPoint& offset) override;
    TQRPoint GetThumbOrigin(int32 index) override;
    // Sized to the dial image, with the title above and the value below unless in mode 1.
    void LayoutSlider() override;

    void Draw(TQRPort& port, const TQRRect& area) override;
    void AfterRead(TQRStream& stream) override;
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;

    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // 'Zero', then the basic slider's body.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagCircularSliderPart; }

    const TQRPoint& GetCentre() const noexcept { return fCentre; }
    int32 GetRadius() const noexcept { return fRadius; }
    float GetZeroAngle() const noexcept { return fZeroAngle; }
    void SetZeroAngle(float angle) noexcept { fZeroAngle = angle; }
    TQRImageRef& GetDialImage() noexcept { return fDial; }

private:
    void ResetSkins();

    int32 fRadius = 0;
    TQRPoint fCentre;
    float fZeroAngle = 0;
    TQRImageRef fDial;
};
