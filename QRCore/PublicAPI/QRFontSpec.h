// Font specifications: a family name, a point size and style bits, or the index of one of
// the ten process-wide standard fonts to inherit from.
#pragma once

#include "QRString.h"
#include "QRTypes.h"

constexpr int32 kQRStandardFontCount = 10;
constexpr int32 kQRNoStandardFont = -1;
// The standard font (10 point plain) that new specs inherit.
constexpr int32 kQRDefaultStandardFont = 2;

// Style bits.
constexpr int16 kQRStyleBold = 0x0001;
constexpr int16 kQRStyleItalic = 0x0002;
constexpr int16 kQRStyleUnderline = 0x0004;
constexpr int16 kQRStyleShadow = 0x0008;
constexpr int16 kQRStyleOutline = 0x0010;
constexpr int16 kQRStyleCondensed = 0x0020;
constexpr int16 kQRStyleExtended = 0x0040;

// The line-break character of text drawing and text editing.
constexpr uint8 kQRLineBreakChar = 13;

class TQRFont;

class TQRFontSpec {
public:
    TQRFontSpec() = default;

    void Assign(const TQRFontSpec& other) { *this = other; }
    // Own values: the name, size and style, inheriting nothing.
    void InitNamed(const TQRString& name, int16 size, int16 style);

    // A spec with own values, or one inheriting nothing, answers its own fields; otherwise
    // those of its standard font when that one has own values, else "", 11 and 0.
    void GetName(TQRString& out) const;
    // The text GetName copies out, held by this spec or its standard font.
    const char* GetNameText() const;
    int16 GetSize() const;
    int16 GetStyle() const;

    // "a" or "A" clear the own name only; "" clears it and inherits the default standard
    // font; any other name is the own name and inherits nothing.
    void SetName(const TQRString& name);
    // Store the value and inherit nothing.
    void SetSize(int16 size);
    void SetStyle(int16 style);
    // For an index other than kQRNoStandardFont the whole standard spec is copied in (its
    // index too) and own values become true. The index must be -1 or a standard font.
    void SetStandardIndex(int32 index);

    int32 GetStandardIndex() const noexcept { return fStandardIndex; }
    bool HasOwnValues() const noexcept { return fOwnValues; }
    bool InheritsDefault() const noexcept { return fStandardIndex == kQRDefaultStandardFont; }
    bool IsPlainStyle() const noexcept { return fStyle == 0; }

    // Equal standard indexes other than -1; else equal sizes, styles and names (byte-wise).
    bool Equals(const TQRFontSpec& other) const;

private:
    const TQRFontSpec* Inherited() const;

    int32 fStandardIndex = kQRDefaultStandardFont;
    bool fOwnValues = false;
    int16 fStyle = 0;
    int16 fSize = -1;
    TQRString63 fName;
};

// The standard font at an index from 0 to 9 (not checked).
TQRFontSpec& QRGetStandardFont(int32 index);
// Counts the changes of the standard fonts' values: a spec that inherits one keeps its index
// through a change, so that what was found for it must be found again.
uint32 QRStandardFontChanges() noexcept;
// Set 0 gives standard fonts 0 to 4 the font's name and style bits, set 1 fonts 5 to 9.
void QRSetStandardFontFamily(int32 set, const TQRFont& font);
// Each standard font takes the name and style of the font the font list finds for it (or of
// the list's default font) when that name differs; with neither it stays as it is.
void QRResolveStandardFonts();
