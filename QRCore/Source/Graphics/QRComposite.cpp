#include "QRComposite.h"

#include "QRPixelBlend.h"
#include "QRPixelMap.h"
#include "QRSystemServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32 kFull = 0x10000;

int32 Channel(uint32 p, int shift) { return int32((p >> shift) & 0xFF); }
int32 Alpha(uint32 p) { return int32(p >> 24); }
int32 ClampByte(int32 v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
uint32 Pack(int32 a, int32 r, int32 g, int32 b)
{
    return uint32(a) << 24 | uint32(r) << 16 | uint32(g) << 8 | uint32(b);
}
// Cells above a full pixel (overlapping contours) read as full, negative ones as none.
int32 ClampCell(int32 c) { return c < 0 ? 0 : (c > kFull ? kFull : c); }

// v / 255 by a multiply-high; floors for negative v.
int32 Div255(int64 v) { return int32((v + ((v * -2139062143LL) >> 32)) >> 7); }

// d toward x by alpha: x whole above 0xFFFF, d at 0 or below; the colour channels move with
// rounding and d's alpha byte stays.
uint32 Mix(uint32 d, uint32 x, int32 alpha)
{
    if (alpha > 0xFFFF)
        return x;
    if (alpha <= 0)
        return d;
    const int32 w = alpha >> 1;
    const auto mix = [&](int shift) {
        const int32 dc = Channel(d, shift);
        return ClampByte(dc + (((Channel(x, shift) - dc) * w + 0x4000) >> 15));
    };
    return Pack(Alpha(d), mix(16), mix(8), mix(0));
}

// A colour channel moved toward the source by a 15-bit weight w (0 to 0x8000), with the
// rounding constant given; w = 0x8000 reaches the source exactly.
int32 Lerp(int32 d, int32 s, int32 w, int32 round) { return d + (((s - d) * w + round) >> 15); }

uint32 PerChannel(uint32 d, uint32 s, int32 (*op)(int32 d, int32 s))
{
    return Pack(Alpha(d), ClampByte(op(Channel(d, 16), Channel(s, 16))), ClampByte(op(Channel(d, 8), Channel(s, 8))),
                ClampByte(op(Channel(d, 0), Channel(s, 0))));
}

int32 Luminance(uint32 p) { return 30 * Channel(p, 16) + 59 * Channel(p, 8) + 11 * Channel(p, 0); }

int32 SoftLight(int32 d, int32 s)
{
    const int64 p = s >= 128 ? int64(255 - d) * (s - 128) : int64(d) * (s - 128);
    const int64 e = p + ((p * -2139062143LL) >> 32);
    return d + int32(e >> 8) + int32(e >> 15);
}

// The colour-space kinds: the target from the pixel's and the colour's components.
uint32 HSVTarget(int32 kind, uint32 d, uint32 sHSV)
{
    const uint32 dHSV = QRRGBToHSV(d);
    constexpr uint32 kH = 0xFF000000, kS = 0x00FF0000, kV = 0x0000FF00;
    const uint32 fromColour = kind == kQRBlendHue ? kH : kind == kQRBlendSaturation ? kS : kind == kQRBlendColorHSV ? kH | kS : kV;
    return QRHSVToRGB((sHSV & fromColour) | (dHSV & ~fromColour));
}

// Per-pixel weight of a coverage source, 0 to 0x10000 at opacity 1.0.
struct TCells {
    const int32* cells;
    TQRFixed opacity;
    int32 Weight(int32 i) const { return int32((int64(opacity >> 3) * (ClampCell(cells[i]) >> 1)) >> 12); }
    // What kind 19 adds to the alpha byte.
    int32 AlphaGain(int32, int32 weight) const { return (weight * 255) >> 16; }
    static constexpr bool kKeepsAlphaOnDissolve = false;
};

struct TBytes {
    const uint8* bytes;
    TQRFixed opacity;
    int32 Weight(int32 i) const { return int32((int64(opacity >> 3) * ((bytes[i] * 257) / 2)) >> 12); }
    int32 AlphaGain(int32 i, int32) const { return bytes[i]; }
    static constexpr bool kKeepsAlphaOnDissolve = true;
};

// Every pixel with a positive weight becomes target(d, weight).
template <class Coverage, class Target>
void Run(uint32* pixels, int32 count, const Coverage& coverage, Target target)
{
    for (int32 i = 0; i < count; ++i) {
        const int32 weight = coverage.Weight(i);
        if (weight > 0)
            pixels[i] = target(pixels[i], weight, i);
    }
}

template <class Coverage>
void MixToward(uint32* pixels, int32 count, const Coverage& coverage, uint32 (*target)(uint32 d, uint32 s), uint32 s)
{
    Run(pixels, count, coverage, [&](uint32 d, int32 w, int32) { return Mix(d, target(d, s), w); });
}

uint32 Multiply(uint32 d, uint32 s)
{
    return PerChannel(d, s, [](int32 dc, int32 sc) { return (dc * sc) >> 8; });
}
uint32 Screen(uint32 d, uint32 s)
{
    return PerChannel(d, s, [](int32 dc, int32 sc) { return 255 - Div255(int64(255 - dc) * (255 - sc)); });
}
// 511, not 510, in both light kinds.
uint32 Overlay(uint32 d, uint32 s)
{
    return PerChannel(d, s, [](int32 dc, int32 sc) {
        return dc >= 128 ? 255 - Div255(int64(511 - 2 * dc) * (255 - sc)) : Div255(int64(2) * dc * sc);
    });
}
uint32 HardLight(uint32 d, uint32 s)
{
    return PerChannel(d, s, [](int32 dc, int32 sc) {
        return sc >= 128 ? 255 - Div255(int64(511 - 2 * sc) * (255 - dc)) : Div255(int64(2) * dc * sc);
    });
}
uint32 SoftLightPixel(uint32 d, uint32 s) { return PerChannel(d, s, SoftLight); }
uint32 Darken(uint32 d, uint32 s)
{
    return PerChannel(d, s, [](int32 dc, int32 sc) { return std::min(dc, sc); });
}
uint32 Lighten(uint32 d, uint32 s)
{
    return PerChannel(d, s, [](int32 dc, int32 sc) { return std::max(dc, sc); });
}
uint32 Invert(uint32 d, uint32) { return ~d; }
uint32 ColorHSL(uint32 d, uint32 sHSL) { return QRHSLToRGB((sHSL & 0xFFFF0000) | (QRRGBToHSL(d) & 0x0000FFFF)); }
uint32 LightnessHue(uint32 d, uint32 sHSL)
{
    return QRHSLToRGB(((sHSL & 0x0000FF00) << 16) | (QRRGBToHSL(d) & 0x00FFFFFF));
}

// The kinds both compositors share; the direct opaque paths and kind 20 are handled by the
// callers.
template <class Coverage>
void Blend(int32 kind, uint32* pixels, uint32 s, const Coverage& coverage, int32 count)
{
    switch (kind) {
    case kQRBlendNormal:
        MixToward(pixels, count, coverage, [](uint32, uint32 colour) { return colour; }, s);
        break;
    case kQRBlendNormalAlpha:
        Run(pixels, count, coverage, [&](uint32 d, int32 w, int32 i) {
            const int32 a = std::min(255, Alpha(d) + coverage.AlphaGain(i, w));
            return (Mix(d, s, w) & 0x00FFFFFF) | uint32(a) << 24;
        });
        break;
    case kQRBlendColorHSL:
        MixToward(pixels, count, coverage, ColorHSL, QRRGBToHSL(s));
        break;
    case kQRBlendInvert:
        MixToward(pixels, count, coverage, Invert, s);
        break;
    case kQRBlendIfDarker: {
        const int32 limit = Luminance(s);
        Run(pixels, count, coverage, [&](uint32 d, int32 w, int32) { return Luminance(d) < limit ? Mix(d, s, w) : d; });
        break;
    }
    case kQRBlendLightnessHue:
        MixToward(pixels, count, coverage, LightnessHue, QRRGBToHSL(s));
        break;
    case kQRBlendDissolve:
        // The generator advances for every pixel of the run, covered or not.
        for (int32 i = 0; i < count; ++i) {
            const int32 threshold = (QRRandomNext() >> 12) & 0xFFFF;
            const int32 w = coverage.Weight(i);
            if (w > 0 && w >= threshold)
                pixels[i] = Coverage::kKeepsAlphaOnDissolve ? (s & 0x00FFFFFF) | (pixels[i] & 0xFF000000) : s;
        }
        break;
    case kQRBlendMultiply:
        MixToward(pixels, count, coverage, Multiply, s);
        break;
    case kQRBlendScreen:
        MixToward(pixels, count, coverage, Screen, s);
        break;
    case kQRBlendOverlay:
        MixToward(pixels, count, coverage, Overlay, s);
        break;
    case kQRBlendSoftLight:
        MixToward(pixels, count, coverage, SoftLightPixel, s);
        break;
    case kQRBlendHardLight:
        MixToward(pixels, count, coverage, HardLight, s);
        break;
    case kQRBlendDarken:
        MixToward(pixels, count, coverage, Darken, s);
        break;
    case kQRBlendLighten:
        MixToward(pixels, count, coverage, Lighten, s);
        break;
    case kQRBlendDifference:
        Run(pixels, count, coverage, [&](uint32 d, int32 w, int32) {
            const int32 weight = std::min(w, kFull);
            const auto difference = [&](int shift) {
                const int32 t = (Channel(s, shift) * weight + 0x8000) >> 16;
                const int32 dc = Channel(d, shift);
                return dc > t ? dc - t : t - dc;
            };
            return Pack(Alpha(d), difference(16), difference(8), difference(0));
        });
        break;
    case kQRBlendHue:
    case kQRBlendSaturation:
    case kQRBlendColorHSV:
    case kQRBlendValue: {
        const uint32 sHSV = QRRGBToHSV(s);
        if (kind == kQRBlendSaturation && (sHSV & 0x00FF0000) == 0)
            break;
        Run(pixels, count, coverage, [&](uint32 d, int32 w, int32) {
            return Mix(d, (HSVTarget(kind, d, sHSV) & 0x00FFFFFF) | (d & 0xFF000000), w);
        });
        break;
    }
    case kQRBlendAlphaOnly:
        Run(pixels, count, coverage, [](uint32 d, int32 w, int32) {
            const int32 a = std::min(255, Alpha(d) + (((w * 255) >> 16) & 0xFF));
            return (d & 0x00FFFFFF) | uint32(a) << 24;
        });
        break;
    default:
        break;
    }
}

// Opaque drawing of kinds 0 and 19: a full cell writes the colour whole (kind 19 with alpha
// 255), a partial one moves each channel by (s - d) x (c >> 1) >> 15, with no rounding
// constant, keeping the alpha (kind 19 adding c x 255 >> 16 to it). Interiors are long runs of
// full cells, so eight of them are plain stores; eight pixels with partial cells go through
// vector code, where a cell clamped to [0, full] gives what the branches would (a full one
// reaches the colour, an empty one leaves the pixel).
using TLanes = int32 __attribute__((vector_size(32)));

// What a full cell leaves in opaque drawing.
constexpr uint32 WholePixel(bool accumulate, uint32 colour) { return accumulate ? colour | 0xFF000000 : colour; }

template <bool kAccumulate>
[[gnu::always_inline]] inline void OpaqueRun(uint32* pixels, uint32 colour, const int32* cells, int32 count)
{
    const uint32 whole = WholePixel(kAccumulate, colour);
    const int32 sr = Channel(colour, 16), sg = Channel(colour, 8), sb = Channel(colour, 0);
    constexpr int32 kBlock = 8;
    const auto mix = [&](uint32* block, const TLanes& c) {
        TLanes d;
        std::memcpy(&d, block, sizeof d);
        const TLanes clamped = c < 0 ? 0 : (c > kFull ? kFull : c);
        const TLanes w = clamped >> 1;
        const TLanes dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
        TLanes a = (d >> 24) & 0xFF;
        if constexpr (kAccumulate) {
            a += (clamped * 255) >> 16;
            a = a > 255 ? 255 : a;
        }
        TLanes out = a << 24 | (dr + (((sr - dr) * w) >> 15)) << 16 | (dg + (((sg - dg) * w) >> 15)) << 8 |
                     (db + (((sb - db) * w) >> 15));
        // Without accumulating, a full cell also takes the colour's own alpha.
        if constexpr (!kAccumulate)
            out = c >= kFull ? TLanes{} + int32(whole) : out;
        std::memcpy(block, &out, sizeof out);
    };
    int32 i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        TLanes c;
        std::memcpy(&c, cells + i, sizeof c);
        int32 lowest = c[0], highest = c[0];
        for (int32 k = 1; k < kBlock; ++k) {
            lowest = std::min(lowest, c[k]);
            highest = std::max(highest, c[k]);
        }
        if (lowest >= kFull) {
            std::fill_n(pixels + i, kBlock, whole);
            continue;
        }
        if (highest <= 0)
            continue;
        mix(pixels + i, c);
    }
    // The last few pixels go through the same vector code from a copy, padded with empty cells
    // (which leave a pixel as it is): short spans at shapes' edges then take no branch per pixel.
    const int32 rest = count - i;
    if (rest == 0)
        return;
    TLanes c = {};
    uint32 block[kBlock] = {};
    for (int32 k = 0; k < rest; ++k) {
        c[k] = cells[i + k];
        block[k] = pixels[i + k];
    }
    mix(block, c);
    for (int32 k = 0; k < rest; ++k)
        pixels[i + k] = block[k];
}

QR_VECTOR_CLONES void OpaqueSpan(bool accumulate, uint32* pixels, uint32 colour, const int32* cells, int32 count)
{
    if (accumulate)
        OpaqueRun<true>(pixels, colour, cells, count);
    else
        OpaqueRun<false>(pixels, colour, cells, count);
}

int32 gRandomState = 0;

} // namespace

void QRCompositeSpan(int32 kind, TQRFixed opacity, uint32* pixels, uint32 colour, const int32* cells, int32 count)
{
    if (opacity == 0 || count <= 0)
        return;
    if ((kind == kQRBlendNormal || kind == kQRBlendNormalAlpha) && opacity == kFull) {
        OpaqueSpan(kind == kQRBlendNormalAlpha, pixels, colour, cells, count);
        return;
    }
    if (kind == kQRBlendAlphaProduct) {
        for (int32 i = 0; i < count; ++i) {
            const int32 c = ClampCell(cells[i]);
            if (c > 0) {
                const int32 a = int32((int64(opacity >> 3) * (c >> 1)) >> 30);
                pixels[i] = (pixels[i] & 0x00FFFFFF) | uint32(a & 0xFF) << 24;
            }
        }
        return;
    }
    Blend(kind, pixels, colour, TCells{cells, opacity}, count);
}

void QRCompositeRun(int32 kind, TQRFixed opacity, uint32* pixels, uint32 colour, int32 cell, int32 count)
{
    if ((kind == kQRBlendNormal || kind == kQRBlendNormalAlpha) && opacity == kFull && cell >= kFull) {
        std::fill_n(pixels, std::max(count, 0), WholePixel(kind == kQRBlendNormalAlpha, colour));
        return;
    }
    constexpr int32 kChunk = 64;
    int32 cells[kChunk];
    std::fill_n(cells, kChunk, cell);
    for (int32 i = 0; i < count; i += kChunk)
        QRCompositeSpan(kind, opacity, pixels + i, colour, cells, std::min(kChunk, count - i));
}

void QRCompositeMaskSpan(int32 kind, TQRFixed opacity, uint32* pixels, uint32 colour, const uint8* coverage,
                         int32 count)
{
    if (opacity == 0 || count <= 0)
        return;
    if ((kind == kQRBlendNormal || kind == kQRBlendNormalAlpha) && opacity == kFull) {
        // A byte b weighs b x 257, which at 255 reaches the colour exactly.
        const int32 sr = Channel(colour, 16), sg = Channel(colour, 8), sb = Channel(colour, 0);
        const bool accumulate = kind == kQRBlendNormalAlpha;
        for (int32 i = 0; i < count; ++i) {
            const int32 b = coverage[i];
            const int32 w = (b * 257) >> 1;
            const uint32 d = pixels[i];
            const int32 a = accumulate ? std::min(255, Alpha(d) + b) : Alpha(d);
            pixels[i] = Pack(a, Lerp(Channel(d, 16), sr, w, 0x4000), Lerp(Channel(d, 8), sg, w, 0x4000),
                             Lerp(Channel(d, 0), sb, w, 0x4000));
        }
        return;
    }
    if (kind == kQRBlendAlphaProduct)
        return;
    Blend(kind, pixels, colour, TBytes{coverage, opacity}, count);
}

void QRAccumulateMask(TQRFixed opacity, uint8* bytes, const int32* cells, int32 count)
{
    if (opacity == kFull) {
        for (int32 i = 0; i < count; ++i) {
            const int32 m = bytes[i];
            bytes[i] = uint8(std::min(255, m + (((255 - m) * ClampCell(cells[i]) + 0x8000) >> 16)));
        }
        return;
    }
    if (opacity == 0)
        return;
    for (int32 i = 0; i < count; ++i) {
        const int32 w = int32((int64(opacity >> 1) * (ClampCell(cells[i]) >> 1)) >> 14);
        const int32 m = bytes[i];
        if (w > 0xFFFF)
            bytes[i] = 255;
        else if (w > 0)
            bytes[i] = uint8(std::min(255, m + ((((w >> 1) * (255 - m)) + 0x4000) >> 15)));
    }
}

uint32 QRRGBToHSV(uint32 pixel)
{
    const int32 r = Channel(pixel, 16), g = Channel(pixel, 8), b = Channel(pixel, 0);
    const int32 high = std::max({r, g, b});
    const int32 low = std::min({r, g, b});
    const int32 delta = high - low;
    // Black has no saturation (and no division by its zero maximum).
    const int32 s = high == 0 ? 0 : delta * 255 / high;
    int32 h = 0;
    if (s != 0) {
        if (r == high)
            h = ((g - b) * 256) / (6 * delta) + 85;
        else if (g == high)
            h = ((b - r) * 256) / (6 * delta) + 171;
        else
            h = ((r - g) * 256) / (6 * delta);
    }
    return uint32(h & 0xFF) << 24 | uint32(s) << 16 | uint32(high) << 8 | (pixel >> 24);
}

uint32 QRHSVToRGB(uint32 hsv)
{
    const int32 h = int32(hsv >> 24);
    const int32 s = Channel(hsv, 16);
    const int32 v = Channel(hsv, 8);
    const int32 alpha = Channel(hsv, 0);
    if (s == 0)
        return Pack(alpha, v, v, v);
    const int32 delta = (s * v + 127) / 255;
    const int32 low = v - delta;
    // The channel between the two others: its distance from the lower one, the inverse of
    // the hue formula around the sector's primary (blue 0, red 85, green 171). That formula
    // truncates toward zero, so a distance k >= 1 stands for [k, k + 1) and is taken at its
    // middle.
    const auto between = [&](int32 distance) {
        const int32 twice = distance == 0 ? 0 : 2 * distance + 1;
        return std::clamp(low + (twice * 6 * delta + 256) / 512, low, v);
    };
    if (h < 43)
        return Pack(alpha, between(h), low, v);
    if (h < 85)
        return Pack(alpha, v, low, between(85 - h));
    if (h < 128)
        return Pack(alpha, v, between(h - 85), low);
    if (h < 171)
        return Pack(alpha, between(171 - h), v, low);
    if (h < 213)
        return Pack(alpha, low, v, between(h - 171));
    return Pack(alpha, low, between(256 - h), v);
}

uint32 QRRGBToHSL(uint32 pixel)
{
    const double r = Channel(pixel, 16) / 255.0, g = Channel(pixel, 8) / 255.0, b = Channel(pixel, 0) / 255.0;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    const double delta = high - low;
    const double l = (high + low) / 2;
    double s = 0;
    double h = 0;
    // Greys, black and white included, have no saturation and no hue.
    if (delta > 0) {
        s = std::min(1.0, l > 0.5 ? delta / (2 - (high + low)) : delta / (high + low));
        if (r == high)
            h = ((g - b) + 2 * delta) / (6 * delta);
        else if (g == high)
            h = ((b - r) + 4 * delta) / (6 * delta);
        else
            h = (r - g) / (6 * delta);
    }
    return uint32(QRRoundToShort(h * 256) & 0xFF) << 24 | uint32(QRRoundToShort(s * 255) & 0xFF) << 16
           | uint32(QRRoundToShort(l * 255) & 0xFF) << 8 | (pixel >> 24);
}

uint32 QRHSLToRGB(uint32 hsl)
{
    const double h = (hsl >> 24) / 256.0;
    const double s = Channel(hsl, 16) / 255.0;
    const double l = Channel(hsl, 8) / 255.0;
    const int32 alpha = Channel(hsl, 0);
    const auto byte = [](double v) { return ClampByte(int32(std::floor(std::min(v, 1.0) * 255 + 0.5))); };
    if (s == 0)
        return Pack(alpha, byte(l), byte(l), byte(l));
    const double high = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double low = 2 * l - high;
    const auto channel = [&](double t) {
        t -= std::floor(t);
        if (t < 1.0 / 6)
            return low + (high - low) * 6 * t;
        if (t < 0.5)
            return high;
        if (t < 2.0 / 3)
            return low + (high - low) * (2.0 / 3 - t) * 6;
        return low;
    };
    return Pack(alpha, byte(channel(h)), byte(channel(h - 1.0 / 3)), byte(channel(h - 2.0 / 3)));
}

int32 QRRandomNext()
{
    if (gRandomState <= 0) {
        const int32 tick = int32(QRTickCount());
        gRandomState = tick > 0 ? tick : 19088743;
    }
    int32 s = 16807 * (gRandomState % 127773) - 2836 * (gRandomState / 127773);
    if (s <= 0)
        s += 2147483647;
    gRandomState = s;
    return s;
}

void QRRandomSeed(int32 seed) { gRandomState = seed; }

void QRSpanToPixels(void* context, int row, int x, int count, int32* cells)
{
    const auto* c = static_cast<const TQRSpanContext*>(context);
    if (c->opacity == 0)
        return;
    QRCompositeSpan(c->blendKind, c->opacity, c->window->Row32(row) + x, c->colour, cells, count);
}

void QRSpanToMask(void* context, int row, int x, int count, int32* cells)
{
    const auto* c = static_cast<const TQRSpanContext*>(context);
    QRAccumulateMask(c->opacity, c->window->Row(row) + x, cells, count);
}

void QRCompositeMask(const TQRPixelMap& mask, TQRPixelMap& target, int32 kind, TQRFixed opacity, uint32 colour)
{
    const int32 rows = std::min(mask.height, target.height);
    const int32 columns = std::min(mask.width, target.width);
    for (int32 y = 0; y < rows; ++y)
        QRCompositeMaskSpan(kind, opacity, target.Row32(y), colour, mask.Row(y), columns);
}
