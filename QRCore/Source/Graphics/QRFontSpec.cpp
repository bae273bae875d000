#include "QRFontSpec.h"

#include "QRFont.h"
#include "QRFontList.h"

namespace {

constexpr int16 kFallbackSize = 11;

TQRFontSpec* gStandardFonts = nullptr;

// Moves on with every refresh below: each change this file makes to the table ends with one.
uint32 gStandardFontChanges = 0;

// Each standard font inherits itself, with its own values.
void RefreshStandardIndexes()
{
    for (int32 i = 0; i < kQRStandardFontCount; ++i)
        gStandardFonts[i].SetStandardIndex(i);
    ++gStandardFontChanges;
}

// Five sizes, plain and italic, of the interface family, named as on the newer platform.
void MakeStandardFonts()
{
    constexpr int16 kSizes[] = {8, 9, 10, 14, 16};
    const TQRString63 plain("LumoFont");
    const TQRString63 italic("LumoFont Italic");
    for (int32 i = 0; i < kQRStandardFontCount; ++i) {
        bool isItalic = i >= 5;
        gStandardFonts[i].InitNamed(isItalic ? italic : plain, kSizes[i % 5], isItalic ? kQRStyleItalic : 0);
    }
    RefreshStandardIndexes();
}

// Made on first use; the table is reachable before it is filled, since filling it asks for
// its own entries.
[[gnu::noinline]] TQRFontSpec* FirstStandardFonts()
{
    static TQRFontSpec fonts[kQRStandardFontCount];
    gStandardFonts = fonts;
    MakeStandardFonts();
    return gStandardFonts;
}

// Specs that inherit ask for their standard font for each field they answer: the table is at
// hand without a call.
[[gnu::always_inline]] inline TQRFontSpec& StandardFont(int32 index)
{
    TQRFontSpec* fonts = gStandardFonts;
    if (!fonts) [[unlikely]]
        fonts = FirstStandardFonts();
    return fonts[index];
}

} // namespace

TQRFontSpec& QRGetStandardFont(int32 index)
{
    return StandardFont(index);
}

uint32 QRStandardFontChanges() noexcept
{
    return gStandardFontChanges;
}

void QRSetStandardFontFamily(int32 set, const TQRFont& font)
{
    for (int32 i = set * 5; i < set * 5 + 5; ++i) {
        TQRFontSpec& spec = QRGetStandardFont(i);
        spec.SetName(font.Name());
        spec.SetStyle(font.GetStyle());
    }
    RefreshStandardIndexes();
}

void QRResolveStandardFonts()
{
    TQRFontList* list = QRGetFontList();
    for (int32 i = 0; i < kQRStandardFontCount; ++i) {
        TQRFontSpec& spec = QRGetStandardFont(i);
        TQRString63 name;
        spec.GetName(name);
        TQRFontPtr font;
        list->FindFont(name, kQRAnyFontKind, spec.GetStyle(), kQRAnyPitchAndFamily, font);
        // No match and no default font: the spec keeps its name.
        if (font && !font->Name().Equals(name)) {
            spec.SetName(font->Name());
            spec.SetStyle(font->GetStyle());
        }
    }
    RefreshStandardIndexes();
}

void TQRFontSpec::InitNamed(const TQRString& name, int16 size, int16 style)
{
    SetName(name);
    fSize = size;
    fStyle = style;
    fStandardIndex = kQRNoStandardFont;
    fOwnValues = true;
}

const TQRFontSpec* TQRFontSpec::Inherited() const
{
    if (fOwnValues || fStandardIndex == kQRNoStandardFont)
        return this;
    const TQRFontSpec& standard = StandardFont(fStandardIndex);
    return standard.fOwnValues ? &standard : nullptr;
}

void TQRFontSpec::GetName(TQRString& out) const
{
    out.AssignCString(GetNameText());
}

const char* TQRFontSpec::GetNameText() const
{
    const TQRFontSpec* source = Inherited();
    return source ? source->fName.Buffer() : "";
}

int16 TQRFontSpec::GetSize() const
{
    const TQRFontSpec* source = Inherited();
    return source ? source->fSize : kFallbackSize;
}

int16 TQRFontSpec::GetStyle() const
{
    const TQRFontSpec* source = Inherited();
    return source ? source->fStyle : 0;
}

void TQRFontSpec::SetName(const TQRString& name)
{
    const char* text = name.Buffer();
    bool isPlaceholder = (text[0] == 'a' || text[0] == 'A') && text[1] == 0;
    if (isPlaceholder || name.IsEmpty()) {
        fName.AssignCString("");
        if (name.IsEmpty())
            fStandardIndex = kQRDefaultStandardFont;
        return;
    }
    fName.Assign(name);
    fStandardIndex = kQRNoStandardFont;
}

void TQRFontSpec::SetSize(int16 size)
{
    fSize = size;
    fStandardIndex = kQRNoStandardFont;
}

void TQRFontSpec::SetStyle(int16 style)
{
    fStyle = style;
    fStandardIndex = kQRNoStandardFont;
}

void TQRFontSpec::SetStandardIndex(int32 index)
{
    fStandardIndex = index;
    if (index == kQRNoStandardFont)
        return;
    const TQRFontSpec& standard = QRGetStandardFont(index);
    if (&standard != this)
        *this = standard;
    fOwnValues = true;
}

bool TQRFontSpec::Equals(const TQRFontSpec& other) const
{
    if (fStandardIndex == other.fStandardIndex && fStandardIndex != kQRNoStandardFont)
        return true;
    return fSize == other.fSize && fStyle == other.fStyle && fName.Equals(other.fName);
}
