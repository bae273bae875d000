// A small round indicator of an angle, 32 by 32: a needle or a half disc whose straight edge
// turns with it. It takes no mouse input; the angle comes as 're64' degrees or from a linked
// part's message 15, and goes on to its own linked parts when set with notification.
// 'CmpA' is only stored. Callers of SetBounds should expect it to stay 32 by 32.
#pragma once

#include "GWLeafPart.h"
#include "GWPartSupport.h"

constexpr TQRFourCC kGWTagDialPart = 'Dial';
constexpr const char* kGWDialPartClassName = "TGWDialPart";
constexpr int32 kGWDialSize = 32;

class TGWDialPart : public TGWLeafPart {
public:
    TGWDialPart();
    ~TGWDialPart() override;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWDialPart>& out);

    const char* GetClassName() const override;
    void Draw(TQRPort& port, const TQRRect& area) override;
    // Taken (3) while enabled, else 0; nothing else happens.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // 're64': degrees.
    void GetValue(void* out, TQRFourCC type) override;
    // 're64' degrees, never snapped; with notify message 5, then the angle to the linked parts.
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;
    // 15 with 'in32' or 're32': the number times 'DatS' in degrees, cut to the snap angle.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    void Detach() override;

    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagDialPart; }

    // Radians; 0 points up, positive angles turn clockwise.
    double GetAngle() const noexcept { return fAngle; }
    void SetAngle(double angle) noexcept { fAngle = angle; }
    double GetSnapAngle() const noexcept { return fSnap; }
    void SetSnapAngle(double snap) noexcept { fSnap = snap; }
    bool DrawsNeedle() const noexcept { return fNeedle; }
    void SetDrawsNeedle(bool needle) noexcept { fNeedle = needle; }
    const TQRRGB48& GetColor() const noexcept { return fColor; }
    void SetColor(const TQRRGB48& color) noexcept { fColor = color; }
    TGWPartSupport& GetLinkedParts() noexcept { return fSupport; }
    // The needle's tip, in local coordinates.
    TQRPoint NeedleTip() const noexcept;

private:
    TGWPartSupport fSupport;
    TQRRGB48 fColor = {0, 0, 65535};
    double fAngle = 0;
    double fSnap = 0;
    bool fNeedle = false;
    bool fCmpA = false;
};
