// The theme colours that tint the interface's grey images, the two tints, and the name keys
// that bind an image to a theme colour.
#pragma once

#include "QRArray.h"
#include "QRRGB48.h"
#include "QRTypes.h"

class TQRString;

struct TQRThemeColor {
    bool set = false;
    TQRRGB48 color = {0, 0, 0};
};

// The process-wide table, indexed by theme index; entries are only ever set, never cleared.
TQRArray<TQRThemeColor>& QRThemeColors() noexcept;
// The colour of a set entry; false for an unset entry or an index outside the table.
bool QRGetThemeColor(int32 index, TQRRGB48& color) noexcept;
// Grows the table to index + 1 when needed (new entries unset), stores the colour and re-tints
// every cached image bound to that index. Nothing happens when the table cannot grow.
void QRSetThemeColor(int32 index, const TQRRGB48& color);

// Both are transfer functions of a fill: the colour is the fill colour 0xAARRGGBB, the pixel
// the grey pixel tinted (its blue byte is the grey level); the answer keeps the pixel's alpha.
//
// Moves the colour toward black or white so that its luminance (0.23 R + 0.7 G + 0.07 B)
// becomes the grey's: a grey equal to the colour's luminance gives the colour itself.
uint32 QRThemeTint(uint32 color, uint32 pixel);
// Scales the colour by the grey, with a factor just below 1/255.
uint32 QRChipTint(uint32 color, uint32 pixel);

// Resource-name keys of images.
inline constexpr const char* kQRThemeKey = "{T}";
inline constexpr const char* kQRChipTintKey = "{TChp}";

// The word after the first occurrence of the key: spaces after the key are skipped and the
// word runs to the next space or the end. False, with the word empty, without the key.
bool QRFindNameKeyWord(const TQRString& name, const char* key, TQRString& word);
// The key's word read as a decimal number of 0 to 2^31 - 1 (an optional '+' and digits only);
// -1 when the key is missing or its word is anything else, an overflowing number included.
int32 QRNameKeyNumber(const TQRString& name, const char* key);
