// The colour scheme: seven key colours, each spread into shades by a luminance ramp, give the
// twenty-four scheme colours the interface draws with. Kept in the preferences under 'CSch'.
#pragma once

#include "QRRGB48.h"
#include "QRToken.h"
#include "QRTypes.h"

class TQRColorScheme : public TQRTokenHandler {
public:
    static constexpr int32 kKeyColorCount = 7;
    static constexpr int32 kSchemeColorCount = 24;

    // Scheme colours with a role of their own.
    static constexpr int32 kLight = 6;
    static constexpr int32 kMedium = 7;
    static constexpr int32 kDark = 10;
    static constexpr int32 kEmboss = 13;

    // The default key colours and ramp, with the scheme colours computed.
    TQRColorScheme();

    void SetKeyColor0(const TQRRGB48& color) { SetKeyColor(0, color); }
    void SetKeyColor1(const TQRRGB48& color) { SetKeyColor(1, color); }
    void SetKeyColor2(const TQRRGB48& color) { SetKeyColor(2, color); }
    void SetKeyColor3(const TQRRGB48& color) { SetKeyColor(3, color); }
    void SetKeyColor4(const TQRRGB48& color) { SetKeyColor(4, color); }
    void SetKeyColor5(const TQRRGB48& color) { SetKeyColor(5, color); }
    void SetKeyColor6(const TQRRGB48& color) { SetKeyColor(6, color); }
    // Stores the key colour (index 0 to 6) and recomputes the scheme colours.
    void SetKeyColor(int32 index, const TQRRGB48& color);
    // Index 0 to 23; recomputes the scheme colours.
    void SetRampWeight(int32 index, float weight);

    const TQRRGB48& GetKeyColor(int32 index) const noexcept { return fKeyColors[index]; }
    const TQRRGB48& GetColor(int32 index) const noexcept { return fColors[index]; }
    float GetRampWeight(int32 index) const noexcept { return fRamp[index]; }

    // The seven key colours under their tags, then 'Ramp' as 24 floats. The record has no tag
    // of its own: its owner writes it under one.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;

private:
    void Recompute() noexcept;

    TQRRGB48 fKeyColors[kKeyColorCount];
    TQRRGB48 fColors[kSchemeColorCount];
    float fRamp[kSchemeColorCount];
};

// The scheme of the whole program.
extern TQRColorScheme QRGlobalColorScheme;

// Moves a colour to the luminance (0.23 R + 0.7 G + 0.07 B) of the weight (0 black, 1 white),
// keeping its hue. A weight outside 0 to 1 counts as the nearer end, NaN as 0.
TQRRGB48 QRColorAtLuminance(const TQRRGB48& base, float weight) noexcept;
