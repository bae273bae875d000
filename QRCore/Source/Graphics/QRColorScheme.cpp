/*
 * Derives the full set of scheme colours from a few key colours and a ramp of luminance weights.
 * The setters and ReadTag change these inputs and then run Recompute, which rebuilds the whole
 * table; any new code that changes fKeyColors or fRamp must do the same. Streams carry the inputs
 * and not the derived colours. QRGlobalColorScheme is the instance that indexed colours are
 * resolved against.
 */
#include "QRColorScheme.h"

#include "QRColorRecord.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// Its constructor reads just constexpr tables, so it doesn't depend on the initialization order of
// other globals.
TQRColorScheme QRGlobalColorScheme;

namespace {

// The position of a tag is the index of its key colour, for reading and writing alike.
constexpr TQRFourCC kKeyTags[TQRColorScheme::kKeyColorCount] = {'MajB', 'MinB', 'CtrB', 'HilB',
                                                                 'BckB', 'DnDB', 'Text'};
constexpr TQRFourCC kTagRamp = 'Ramp';

constexpr TQRRGB48 kDefaultKeyColors[TQRColorScheme::kKeyColorCount] = {
    {30840, 30840, 37265}, {49344, 46260, 35723}, {33667, 39578, 43947}, {0, 65535, 65535},
    {30840, 30840, 37265}, {0, 65535, 0},         {0, 0, 0},
};

// Target luminance for each scheme colour, matched by position with kRampBase. The three entries
// for key colours 3 to 5 have no effect, because Recompute overwrites their results.
constexpr float kDefaultRamp[TQRColorScheme::kSchemeColorCount] = {
    0.0f,                                // black
    0.87f, 0.65f, 0.48f, 0.27f, 0.18f,   // key colour 0
    0.91f, 0.81f, 0.71f, 0.51f, 0.41f,   // key colour 1
    0.91f, 0.79f, 0.59f, 0.4f,  0.2f,    // key colour 2
    0.0f,  0.0f,  0.0f,                  // key colours 3 to 5, copied
    1.0f,  0.75f, 0.5f,  0.25f, 0.0f,    // key colour 6
};

// The key colour each scheme colour derives from; -1 is black.
constexpr int32 kRampBase[TQRColorScheme::kSchemeColorCount] = {
    -1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 4, 5, 6, 6, 6, 6, 6,
};

} // namespace

// Shifts the three channels by one common amount toward black or white, so their differences last
// until a channel clamps. From black, a weight of 0.5 gives a target of 32767.5, and every channel
// becomes 32767 once the fraction is cut off.
TQRRGB48 QRColorAtLuminance(const TQRRGB48& base, float weight) noexcept
{
    // Beyond 0 and 1 every channel clamps anyway, so the ends give the same colours; clamping
    // the weight keeps the arithmetic finite for any value a preferences file holds.
    const double w = std::isnan(weight) ? 0.0 : std::clamp(double(weight), 0.0, 1.0);
    const double target = w * 65535;
    const double channels[3] = {double(base.red), double(base.green), double(base.blue)};
    // The factors add up to 1, so a grey's luminance equals its channel value.
    const double luminance = 0.23 * channels[0] + 0.7 * channels[1] + 0.07 * channels[2];
    double out[3] = {channels[0], channels[1], channels[2]};
    if (target < luminance) {
        // The luminance is above a target of at least 0 here, so the division is by a positive
        // number. Scaling by the largest channel makes weight 0 reach black exactly: the shift is
        // then that channel's full value.
        const double k = (luminance - target) / luminance * std::max({channels[0], channels[1], channels[2]});
        for (double& c : out)
            c = std::max(0.0, c - k);
    } else if (luminance < 65535.0) {
        // Scaling by the distance of the smallest channel from 65535 makes weight 1 reach white.
        // The condition above keeps a white base from dividing by zero.
        const double k = (target - luminance) / (65535.0 - luminance) *
                         (65535.0 - std::min({channels[0], channels[1], channels[2]}));
        for (double& c : out)
            c = std::min(65535.0, c + k);
    }
    return {uint16(out[0]), uint16(out[1]), uint16(out[2])};
}

TQRColorScheme::TQRColorScheme()
{
    std::copy(std::begin(kDefaultKeyColors), std::end(kDefaultKeyColors), fKeyColors);
    std::copy(std::begin(kDefaultRamp), std::end(kDefaultRamp), fRamp);
    Recompute();
}

void TQRColorScheme::SetKeyColor(int32 index, const TQRRGB48& color)
{
    if (index < 0 || index >= kKeyColorCount)
        return;
    fKeyColors[index] = color;
    Recompute();
}

void TQRColorScheme::SetRampWeight(int32 index, float weight)
{
    if (index < 0 || index >= kSchemeColorCount)
        return;
    // Stored as given, even when out of range or not a number; QRColorAtLuminance clamps it on
    // use, and WriteBody writes it unchanged.
    fRamp[index] = weight;
    Recompute();
}

void TQRColorScheme::Recompute() noexcept
{
    for (int32 i = 0; i < kSchemeColorCount; ++i) {
        const int32 base = kRampBase[i];
        fColors[i] = QRColorAtLuminance(base < 0 ? TQRRGB48{0, 0, 0} : fKeyColors[base], fRamp[i]);
    }
    // The highlight, background and drag colours are used as they are.
    for (int32 key = 3; key <= 5; ++key)
        fColors[13 + key] = fKeyColors[key];
}

void TQRColorScheme::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    if (tag == kTagRamp) {
        // A malformed list throws and leaves the ramp as it was.
        float ramp[kSchemeColorCount];
        // Reading goes into a copy because the calls below may throw midway; fRamp changes after
        // the value has been checked.
        std::copy(std::begin(fRamp), std::end(fRamp), ramp);
        TokenReadFloatArray(stream, kSchemeColorCount, ramp);
        TokenCheckValue(stream);
        std::copy(std::begin(ramp), std::end(ramp), fRamp);
        Recompute();
        return;
    }
    for (int32 key = 0; key < kKeyColorCount; ++key) {
        if (tag == kKeyTags[key]) {
            // Starting from the present colour keeps the channels that the block leaves out.
            // SetKeyColor then stores the result and recomputes, so a throw while reading leaves
            // the scheme unchanged.
            TQRRGB48 color = fKeyColors[key];
            TokenReadColor(stream, color);
            SetKeyColor(key, color);
            return;
        }
    }
    TQRTokenHandler::ReadTag(tag, stream);
}

void TQRColorScheme::WriteBody(TQRStream& stream)
{
    // Writes the key colours in tag order and then the ramp; ReadTag goes by tag and accepts them
    // in any order.
    for (int32 key = 0; key < kKeyColorCount; ++key)
        TokenWriteColor(stream, kKeyTags[key], fKeyColors[key]);
    TokenWriteFloatArray(stream, kTagRamp, kSchemeColorCount, fRamp);
}
