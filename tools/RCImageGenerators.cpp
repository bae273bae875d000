// The generated pictures. Only exact arithmetic and square roots are used, so the pixels are
// the same on every build. Theme-tinted pictures are grey, laid out around the luminance of
// the theme colour they take.
#include "RCImageGenerators.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32 kSamples = 4;

constexpr uint32 Grey(int32 level, int32 alpha = 255)
{
    return uint32(alpha) << 24 | uint32(level) << 16 | uint32(level) << 8 | uint32(level);
}

int32 Channel(uint32 c, int32 shift)
{
    return int32((c >> shift) & 0xFF);
}

uint32 Mix(uint32 a, uint32 b, int32 step, int32 steps)
{
    uint32 out = 0;
    for (int32 shift = 0; shift < 32; shift += 8) {
        const int32 from = Channel(a, shift), to = Channel(b, shift);
        const int32 value = steps <= 0 ? from : from + ((to - from) * step * 2 + steps) / (2 * steps);
        out |= uint32(value) << shift;
    }
    return out;
}

// The desktop behind the windows, repeated: theme 4, luminance about 122, with a raised
// diamond lattice.
void DesktopTile(TRCCanvas& c)
{
    c.Fill(0, 0, c.Width(), c.Height(), Grey(122));
    const double w = c.Width(), h = c.Height();
    for (int32 y = 0; y < c.Height(); ++y) {
        for (int32 x = 0; x < c.Width(); ++x) {
            // Distance to the nearest lattice line, in units of the tile.
            const double u = std::fabs(std::fmod((x + 0.5) / w + (y + 0.5) / h, 0.5) - 0.25);
            const double v = std::fabs(std::fmod((x + 0.5) / w - (y + 0.5) / h + 1.0, 0.5) - 0.25);
            // Near a line: its lit crest, then its shaded flank.
            const double d = std::max(u, v);
            if (d > 0.242)
                c.At(x, y) = Grey(146);
            else if (d > 0.228)
                c.At(x, y) = Grey(106);
        }
    }
}

// A tall strip along the desktop's edge, lighter toward the outside; right mirrors left.
void SidePicture(TRCCanvas& c, bool right)
{
    for (int32 x = 0; x < c.Width(); ++x) {
        const int32 outside = right ? c.Width() - 1 - x : x;
        c.VerticalGradient(x, 0, x + 1, c.Height(), Mix(Grey(170), Grey(150), outside, c.Width()),
                           Mix(Grey(110), Grey(122), outside, c.Width()));
    }
    const int32 edge = right ? 0 : c.Width() - 2;
    c.Fill(edge, 0, edge + 2, c.Height(), Grey(right ? 190 : 80));
    for (int32 i = 0; i < 5; ++i)
        c.Disc(c.Width() / 2.0, c.Height() * (i + 1) / 6.0, c.Width() / 5.0, Grey(right ? 100 : 200, 180));
}

// The face of the circular slider: a raised disc for theme 2 (luminance about 151) with a
// sunken centre and twelve marks.
void Dial(TRCCanvas& c)
{
    const double cx = c.Width() / 2.0, cy = c.Height() / 2.0;
    const double r = std::min(cx, cy) - 0.5;
    c.Disc(cx, cy, r, Grey(90));
    c.Disc(cx - 0.6, cy - 0.6, r - 1.2, Grey(215));
    c.Disc(cx, cy, r - 2.2, Grey(151));
    c.Ring(cx, cy, r * 0.45, r * 0.45 - 1.2, Grey(110));
    for (int32 mark = 0; mark < 12; ++mark) {
        // The twelve positions of a clock face: multiples of 30 degrees.
        static const double kUnit[12][2] = {{0, -1},     {0.5, -0.866025403784}, {0.866025403784, -0.5},
                                            {1, 0},      {0.866025403784, 0.5},  {0.5, 0.866025403784},
                                            {0, 1},      {-0.5, 0.866025403784}, {-0.866025403784, 0.5},
                                            {-1, 0},     {-0.866025403784, -0.5}, {-0.5, -0.866025403784}};
        const double at = r * 0.75;
        c.Disc(cx + kUnit[mark][0] * at, cy + kUnit[mark][1] * at, mark % 3 ? 0.9 : 1.4, Grey(70));
    }
}

// A fully saturated colour of the hue circle: 0 red, 256 yellow, 512 green ... 1535 just
// below red again.
uint32 Hue(int32 hue)
{
    const int32 f = hue % 256;
    const int32 rgb[6][3] = {{255, f, 0},   {255 - f, 255, 0}, {0, 255, f},
                             {0, 255 - f, 255}, {f, 0, 255},   {255, 0, 255 - f}};
    const int32* c = rgb[(hue / 256) % 6];
    return 0xFF000000u | uint32(c[0]) << 16 | uint32(c[1]) << 8 | uint32(c[2]);
}

// The colour palette of colour wells, in colour, never tinted: a grid of swatches, the hue
// circle left to right, from pale at the top through the pure hues to dark at the bottom, the
// last two columns greys from white to black; a dark line around. Few enough colours that the
// picture unpacks as pixel art.
void ColourPalette(TRCCanvas& c)
{
    constexpr int32 kColumns = 24, kRows = 10, kGreyColumns = 2, kPure = 4;
    const int32 cellW = std::max((c.Width() - 2) / kColumns, 1), cellH = std::max((c.Height() - 2) / kRows, 1);
    for (int32 column = 0; column < kColumns; ++column) {
        for (int32 row = 0; row < kRows; ++row) {
            uint32 color;
            if (column >= kColumns - kGreyColumns) {
                const int32 step = row * kGreyColumns + column - (kColumns - kGreyColumns);
                color = Mix(Grey(255), Grey(0), step, kRows * kGreyColumns - 1);
            } else {
                const uint32 pure = Hue(column * 1536 / (kColumns - kGreyColumns));
                color = row <= kPure ? Mix(Grey(255), pure, row + 1, kPure + 1)
                                     : Mix(pure, Grey(0), row - kPure, kRows - kPure);
            }
            c.Fill(1 + column * cellW, 1 + row * cellH, 1 + (column + 1) * cellW, 1 + (row + 1) * cellH, color);
        }
    }
    c.Bevel(0, 0, c.Width(), c.Height(), 1, Grey(64), Grey(64));
}

struct TGenerator {
    const char* name;
    void (*draw)(TRCCanvas& canvas);
};

constexpr TGenerator kGenerators[] = {
    {"desktop-tile", DesktopTile},
    {"side-picture-left", [](TRCCanvas& c) { SidePicture(c, false); }},
    {"side-picture-right", [](TRCCanvas& c) { SidePicture(c, true); }},
    {"dial", Dial},
    {"colour-palette", ColourPalette},
};

} // namespace

TRCCanvas::TRCCanvas(int32 width, int32 height)
    : fWidth(width), fHeight(height), fPixels(size_t(width) * size_t(height), 0)
{
}

void TRCCanvas::Fill(int32 left, int32 top, int32 right, int32 bottom, uint32 color)
{
    for (int32 y = std::max(top, 0); y < std::min(bottom, fHeight); ++y)
        for (int32 x = std::max(left, 0); x < std::min(right, fWidth); ++x)
            At(x, y) = color;
}

void TRCCanvas::VerticalGradient(int32 left, int32 top, int32 right, int32 bottom, uint32 topColor,
                                 uint32 bottomColor)
{
    for (int32 y = top; y < bottom; ++y)
        Fill(left, y, right, y + 1, Mix(topColor, bottomColor, y - top, bottom - top - 1));
}

void TRCCanvas::Bevel(int32 left, int32 top, int32 right, int32 bottom, int32 width, uint32 light, uint32 dark)
{
    for (int32 i = 0; i < width; ++i) {
        Fill(left + i, top + i, right - i, top + i + 1, light);
        Fill(left + i, top + i, left + i + 1, bottom - i, light);
        Fill(left + i, bottom - i - 1, right - i, bottom - i, dark);
        Fill(right - i - 1, top + i + 1, right - i, bottom - i, dark);
    }
}

template <class Inside>
void TRCCanvas::Cover(double left, double top, double right, double bottom, uint32 color, Inside inside)
{
    const int32 x0 = std::max(0, int32(std::floor(left))), x1 = std::min(fWidth, int32(std::ceil(right)));
    const int32 y0 = std::max(0, int32(std::floor(top))), y1 = std::min(fHeight, int32(std::ceil(bottom)));
    for (int32 y = y0; y < y1; ++y) {
        for (int32 x = x0; x < x1; ++x) {
            int32 hits = 0;
            for (int32 sy = 0; sy < kSamples; ++sy)
                for (int32 sx = 0; sx < kSamples; ++sx)
                    hits += inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples) ? 1 : 0;
            if (hits)
                Blend(x, y, color, hits * 255 / (kSamples * kSamples));
        }
    }
}

void TRCCanvas::RoundRect(double left, double top, double right, double bottom, double radius, uint32 color)
{
    Cover(left, top, right, bottom, color, [=](double x, double y) {
        if (x < left || x >= right || y < top || y >= bottom)
            return false;
        const double dx = std::max({left + radius - x, x - (right - radius), 0.0});
        const double dy = std::max({top + radius - y, y - (bottom - radius), 0.0});
        return dx * dx + dy * dy <= radius * radius;
    });
}

void TRCCanvas::Disc(double centreX, double centreY, double radius, uint32 color)
{
    Ring(centreX, centreY, radius, -1, color);
}

void TRCCanvas::Ring(double centreX, double centreY, double outer, double inner, uint32 color)
{
    Cover(centreX - outer, centreY - outer, centreX + outer, centreY + outer, color, [=](double x, double y) {
        const double d = (x - centreX) * (x - centreX) + (y - centreY) * (y - centreY);
        return d <= outer * outer && (inner < 0 || d > inner * inner);
    });
}

void TRCCanvas::Blend(int32 x, int32 y, uint32 color, int32 coverage)
{
    // Source over, with the colour's own alpha scaled by the coverage.
    uint32& pixel = At(x, y);
    const int32 a = Channel(color, 24) * coverage / 255;
    const int32 under = Channel(pixel, 24) * (255 - a) / 255;
    const int32 alpha = a + under;
    uint32 out = uint32(alpha) << 24;
    for (int32 shift = 0; shift < 24; shift += 8) {
        const int32 value = alpha ? (Channel(color, shift) * a + Channel(pixel, shift) * under) / alpha : 0;
        out |= uint32(value) << shift;
    }
    pixel = out;
}

bool RCGenerateImage(const std::string& name, TRCCanvas& canvas)
{
    for (const TGenerator& generator : kGenerators) {
        if (name == generator.name) {
            generator.draw(canvas);
            return true;
        }
    }
    return false;
}

std::string RCImageGeneratorNames()
{
    std::string names;
    for (const TGenerator& generator : kGenerators)
        names += (names.empty() ? "" : ", ") + std::string(generator.name);
    return names;
}
