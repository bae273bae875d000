/*
 * Keeps a table of theme colours by index and passes each change on to the cached UI images bound
 * to that index. Beside it stand two tints, which read a pixel's low byte as its grey level and
 * keep its alpha, and two parsers that pull a word or a number following a key out of a name.
 */
#include "QRThemeColors.h"

#include "QRException.h"
#include "QRString.h"
#include "QRUIImage.h"

#include <algorithm>
#include <cstring>

TQRArray<TQRThemeColor>& QRThemeColors() noexcept
{
    // Entries that growing adds are constructed unset.
    static TQRArray<TQRThemeColor> table;
    return table;
}

bool QRGetThemeColor(int32 index, TQRRGB48& color) noexcept
{
    TQRArray<TQRThemeColor>& table = QRThemeColors();
    // The sign is tested first because a negative index cast to uint32 would become a huge one. On
    // false, color is left unchanged.
    if (index < 0 || uint32(index) >= table.GetCount() || !table[uint32(index)].set)
        return false;
    color = table[uint32(index)].color;
    return true;
}

void QRSetThemeColor(int32 index, const TQRRGB48& color)
{
    TQRArray<TQRThemeColor>& table = QRThemeColors();
    if (index < 0)
        return;
    try {
        // Setting index 5 in a table of 2 grows it to 6, with 2 to 4 left unset. If growing fails,
        // neither the table nor any image changes.
        if (uint32(index) >= table.GetCount() && !table.SetCount(uint32(index) + 1))
            return;
    } catch (const TQRException&) {
        return;
    }
    table[uint32(index)] = {true, color};
    // The callback captures nothing, so the index and colour travel through its void pointer.
    struct TBinding {
        int32 index;
        TQRRGB48 color;
    } binding = {index, color};
    QRForEachCachedResource(
        kQRTypeUIImage,
        [](TQRCachedResource& object, void* argument) {
            const auto& bound = *static_cast<const TBinding*>(argument);
            auto& image = static_cast<TQRUIImage&>(object);
            if (image.GetThemeIndex() == bound.index)
                image.ApplyThemeColor(bound.color);
        },
        &binding);
}

namespace {

int32 Channel(uint32 pixel, int32 shift)
{
    return int32((pixel >> shift) & 0xFF);
}

// Channels must lie in 0 to 255, or their bits would spill into the neighbouring ones.
uint32 Compose(uint32 alphaOf, int32 red, int32 green, int32 blue)
{
    return (alphaOf & 0xFF000000u) | uint32(red) << 16 | uint32(green) << 8 | uint32(blue);
}

} // namespace

// A grey equal to the colour's luminance gives the colour itself. For pure red, luminance 58.65,
// grey 0 gives black and grey 255 gives white. The branch conditions also keep both divisors above
// zero.
uint32 QRThemeTint(uint32 color, uint32 pixel)
{
    const int32 rgb[3] = {Channel(color, 16), Channel(color, 8), Channel(color, 0)};
    const double grey = Channel(pixel, 0);
    const double luminance = 0.23 * rgb[0] + 0.7 * rgb[1] + 0.07 * rgb[2];
    int32 out[3] = {rgb[0], rgb[1], rgb[2]};
    if (luminance > grey) {
        // Darker than the colour: every channel drops by the same amount, scaled so that
        // black reaches 0 in the brightest channel.
        const double k = (luminance - grey) / luminance * std::max({rgb[0], rgb[1], rgb[2]});
        for (int32& c : out)
            c = std::max(0, int32(c - k));
    } else if (luminance < 255.0) {
        const double k = (grey - luminance) / (255.0 - luminance) * (255 - std::min({rgb[0], rgb[1], rgb[2]}));
        for (int32& c : out)
            c = std::min(255, int32(c + k));
    }
    return Compose(pixel, out[0], out[1], out[2]);
}

uint32 QRChipTint(uint32 color, uint32 pixel)
{
    // The single-precision float of the bits 0x3B808080, 0.0039215684.
    constexpr uint32 kFactorBits = 0x3B808080u;
    float factor;
    std::memcpy(&factor, &kFactorBits, sizeof factor);
    // The factor is just under 1/255 and the conversions truncate, so grey 255 turns a channel of
    // 255 into 254.
    const float f = float(Channel(pixel, 0)) * factor;
    return Compose(pixel, int32(float(Channel(color, 16)) * f), int32(float(Channel(color, 8)) * f),
                   int32(float(Channel(color, 0)) * f));
}

// Takes the first occurrence of key, even inside a longer word. A key with nothing after it
// returns true with an empty word. Because word is cleared first, it must not be the same object
// as name.
bool QRFindNameKeyWord(const TQRString& name, const char* key, TQRString& word)
{
    word.AssignBytes("", 0);
    const char* text = name.Buffer();
    const char* found = std::strstr(text, key);
    if (!found)
        return false;
    const char* start = found + std::strlen(key);
    while (*start == ' ')
        ++start;
    const char* end = start;
    while (*end && *end != ' ')
        ++end;
    word.AssignBytes(start, int32(end - start));
    return true;
}

int32 QRNameKeyNumber(const TQRString& name, const char* key)
{
    TQRString255 word;
    if (!QRFindNameKeyWord(name, key, word))
        return -1;
    const char* p = word.Buffer();
    if (*p == '+')
        ++p;
    if (!*p)
        return -1;
    int64 value = 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9')
            return -1;
        value = value * 10 + (*p - '0');
        // Checked after each digit, so value never grows far enough to overflow 64 bits.
        if (value > INT32_MAX)
            return -1;
    }
    return int32(value);
}
