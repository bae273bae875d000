// Fonts and text of the software device context: font objects are descriptions that the outline
// font list resolves when text is drawn, through the same glyph caches and text runs as the
// software port, so that both ports draw the same glyphs.
#include "QRShimDCObjects.h"

#include "QRComposite.h"
#include "QRFontList.h"
#include "QRFontSpec.h"
#include "QRGlyphCache.h"
#include "QRTextRun.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace QRShim {

namespace {

// The sign makes no difference to the size: SpecOf takes the absolute value, so -10 gives an em
// size of 10.
constexpr int32 kGUIFontHeight = -10;
// Two 16-bit halves packed into one value: 16 in the high word, 8 in the low word.
constexpr LONG kDialogBaseUnits = 16 << 16 | 8;

// Both creation calls and the stock font come through here. The last face byte is forced to zero
// because a caller's LOGFONTA may fill the whole array, and later readers treat the face as a
// terminated string.
HFONT NewFont(const LOGFONTA& description, bool stock)
{
    return CreateOrNull<HFONT>([&] {
        auto font = std::make_unique<TShimFont>();
        font->font = description;
        font->font.lfFaceName[LF_FACESIZE - 1] = 0;
        font->stock = stock;
        return AddObject(std::move(font));
    });
}

// An empty face is the system's GUI family, asked only when it is needed.
void FillFace(LOGFONTA& font)
{
    // The copy stops one byte short, so the zero that NewFont put at the end still terminates a
    // long name.
    if (!font.lfFaceName[0])
        std::strncpy(font.lfFaceName, QRGetSystemGUIFontName().Buffer(), LF_FACESIZE - 1);
}

// The font list's spec for a description: the face, the em size, bold from weight 600 up.
TQRFontSpec SpecOf(LOGFONTA font)
{
    // The parameter is a copy, so the stored description keeps its empty face and the system
    // family is asked for again at the next use.
    FillFace(font);
    TQRFontSpec spec;
    const int16 style = int16((font.lfWeight >= 600 ? kQRStyleBold : 0) | (font.lfItalic ? kQRStyleItalic : 0));
    // Heights of -12 and 12 both give size 12. Going through double keeps the absolute value of
    // the most negative height from overflowing before it is narrowed to 16 bits.
    spec.InitNamed(TQRString63(font.lfFaceName), QRSaturateIntegral<int16>(std::abs(double(font.lfHeight))), style);
    return spec;
}

// The selected font as a text face; false when the list has no font at all.
bool FaceOf(TShimDC& dc, TQRTextFace& face)
{
    const TShimFont* font = FindFont(dc.font);
    if (!font)
        return false;
    const TQRFontSpec spec = SpecOf(font->font);
    TQRFontMetrics metrics;
    TQRGlyphCache* cache = QRGlyphCacheList::CacheFor(spec);
    if (!cache || !QRGetSpecMetrics(spec, metrics))
        return false;
    // Written only once every lookup has succeeded; on failure the caller's face is left
    // untouched.
    face = {cache, spec.GetSize(), metrics.ascent, metrics.descent, metrics.leading};
    return true;
}

// A negative count means zero-terminated text, otherwise exactly count bytes are taken. Null text
// gives an empty string.
TQRHeapString TextOf(const char* text, int32 count)
{
    TQRHeapString s;
    if (text)
        s.AssignBytes(text, count < 0 ? int32(std::strlen(text)) : count);
    return s;
}

// "&x" marks x, "&&" is one '&', a '&' at the end is dropped.
void TakeMnemonics(TQRString& text, std::vector<int32>& marked)
{
    // Marks are byte offsets into the stripped text, not the original: "&a&&b&" becomes "a&b" with
    // the single mark 0.
    TQRHeapString shown;
    const char* bytes = text.Buffer();
    const int32 n = text.GetByteLength();
    for (int32 i = 0; i < n; ++i) {
        if (bytes[i] == '&') {
            if (++i == n)
                break;
            if (bytes[i] != '&')
                marked.push_back(shown.GetByteLength());
        }
        shown.AppendBytes(bytes + i, 1);
    }
    // Assigned only after the loop, since bytes points into text's own buffer until then.
    text.Assign(shown);
}

} // namespace

HFONT DefaultFont()
{
    static HFONT font = nullptr;
    // A failed creation leaves null here, so the next call tries again.
    if (!font) {
        LOGFONTA description = {};
        description.lfHeight = kGUIFontHeight;
        description.lfWeight = FW_NORMAL;
        font = NewFont(description, true);
    }
    return font;
}

HFONT CreateFontA(int32 height, int32 width, int32 escapement, int32 orientation, int32 weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, const char* face)
{
    // The whole description is stored and GetObjectA hands it back, but SpecOf reads only face,
    // height, weight and italic when text is drawn or measured.
    LOGFONTA description = {height,
                            width,
                            escapement,
                            orientation,
                            weight,
                            BYTE(italic != 0),
                            BYTE(underline != 0),
                            BYTE(strikeOut != 0),
                            BYTE(charSet),
                            BYTE(outPrecision),
                            BYTE(clipPrecision),
                            BYTE(quality),
                            BYTE(pitchAndFamily),
                            {}};
    if (face)
        std::strncpy(description.lfFaceName, face, LF_FACESIZE - 1);
    return NewFont(description, false);
}

HFONT CreateFontIndirectA(const LOGFONTA* font)
{
    return font ? NewFont(*font, false) : nullptr;
}

// Answers for fonts only; other objects and short buffers give 0. An empty face is reported as the
// system family, filled into a copy.
int32 GetObjectA(HGDIOBJ object, int32 size, void* out)
{
    const TShimFont* font = FindFont(static_cast<HFONT>(object));
    if (!font || !out || size < int32(sizeof(LOGFONTA)))
        return 0;
    LOGFONTA description = font->font;
    FillFace(description);
    std::memcpy(out, &description, sizeof(LOGFONTA));
    return int32(sizeof(LOGFONTA));
}

LONG GetDialogBaseUnits()
{
    return kDialogBaseUnits;
}

int32 DrawTextA(HDC handle, const char* text, int32 count, RECT* rect, UINT format)
{
    TShimDC* dc = FindDC(handle);
    TQRTextFace face;
    if (!dc || !rect || !FaceOf(*dc, face))
        return 0;
    TQRHeapString shown = TextOf(text, count);
    std::vector<int32> marked;
    if (!(format & DT_NOPREFIX))
        TakeMnemonics(shown, marked);

    // DT_SINGLELINE wins over DT_WORDBREAK, and DT_VCENTER counts only together with
    // DT_SINGLELINE.
    int32 flags = kQRRunReturnsOnly;
    if (format & DT_SINGLELINE)
        flags = (format & DT_VCENTER) ? kQRRunCenteredLine : kQRRunSingleLine;
    else if (format & DT_WORDBREAK)
        flags = 0;
    int32 align = 0;
    if (format & DT_CENTER)
        align = kQRRunAlignCenter;
    else if (format & DT_RIGHT)
        align = kQRRunAlignRight;

    // The clip boxes are in device pixels, so the box is moved by the viewport too; the caller's
    // rect stays as it was.
    TQRRect box = *rect;
    box.OffsetBy(dc->viewport);
    const TQRRegion& clip = EffectiveClip(*dc);
    TQRPixelMap* surface = DrawableSurface(*dc);
    TQRTextCanvas canvas;
    canvas.target = surface;
    canvas.clips = clip.Boxes();
    // Without a drawable surface the run gets no clip boxes, yet QRDrawTextBox is still called and
    // supplies the result.
    canvas.clipCount = surface ? clip.BoxCount() : 0;
    canvas.colour = PixelOf(dc->textColor);
    canvas.blendKind = kQRBlendNormalAlpha;
    return QRDrawTextBox(face, canvas, box, shown, align, flags, marked.empty() ? nullptr : &marked);
}

BOOL GetTextExtentPointA(HDC handle, const char* text, int32 count, SIZE* size)
{
    TShimDC* dc = FindDC(handle);
    TQRTextFace face;
    if (!dc || !size || !FaceOf(*dc, face))
        return FALSE;
    // Mnemonics are not stripped here, so each '&' adds to the width. A fractional width rounds
    // up: 41.2 gives 42.
    const float width = QRTextWidth(face, TextOf(text, count));
    *size = {LONG(std::ceil(width)), face.LineHeight()};
    return TRUE;
}

} // namespace QRShim
