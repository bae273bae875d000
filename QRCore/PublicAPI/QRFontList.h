// The font list: every font the system can draw, kept sorted by name. It holds the interface
// font files loaded through the TrueType engine and the system's TrueType fonts, listed through
// fontconfig. The outline service for Type 1 fonts is absent on this platform, so the list
// behaves as it does when that service is missing; its fonts can still be added by hand.
#pragma once

#include "QRArray.h"
#include "QRFont.h"
#include "QRRefCounted.h"
#include "QRString.h"

class TQRFileBase;
class TQRFontSpec;

// 'STR#' list of family names tried for the default font when the system's list named none.
constexpr int16 kQRDefaultFontNamesListID = 12001;

// Filters of FindFont that match anything.
constexpr int16 kQRAnyFontKind = -1;
constexpr int32 kQRAnyFontStyle = -1;
constexpr int32 kQRAnyPitchAndFamily = 0;
// The style bits FindFont compares: bold, italic and the weight bits.
constexpr int32 kQRFontMatchStyleMask = 0xFF03;

class TQRFontList : public TQRRefCounted {
public:
    TQRFontList()
    {
        fFonts.SetGrowByPercent();
        CountChange();
    }

    int32 GetCount() const noexcept { return int32(fFonts.GetCount()); }
    // The font at a 0-based index, not checked.
    TQRFont* GetAt(int32 index) const noexcept { return fFonts[uint32(index)].Get(); }
    // False, and out empty, beyond the count.
    bool GetFont(int32 index, TQRFontPtr& out) const;
    void GetDefaultFont(TQRFontPtr& out) const { out = fDefault; }
    TQRFont* DefaultFont() const noexcept { return fDefault.Get(); }
    void SetDefaultFont(TQRFont* font)
    {
        fDefault = font;
        CountChange();
    }
    // Moves on with every font added and every default set, and no two lists ever share one:
    // a look-up made at a count still holds while the list answers that count.
    uint64 GetChangeCount() const noexcept { return fChangeCount; }

    // The first font, in list order, whose name equals name ignoring case (one leading '_'
    // dropped), or whose alternate name does for a Type 1 font, and that passes every filter
    // given: kind, (style & 0xFF03) equal to the font's style bits, pitch and family. Answers
    // its 1-based position; otherwise -1, and out receives the default font (which may be none).
    int32 FindFont(const TQRString& name, int16 kind, int32 style, int32 pitchAndFamily, TQRFontPtr& out) const;
    int32 FindFontByName(const TQRString& name, TQRFontPtr& out) const;
    // By the system's GUI face name (QRGetSystemGUIFontName).
    int32 FindSystemGUIFont(TQRFontPtr& out) const;
    // The first font with the id, else the default font.
    void FindFontByID(int16 id, TQRFontPtr& out) const;

    // Inserted before the first font whose name is greater ignoring case, or, for a TrueType
    // font, before the first font of byte-wise the same name; otherwise at the end. The list
    // takes a reference. Answers the index.
    int32 AddFont(TQRFont* font);

    // Counters of the enumerations: Type 1 fonts, system TrueType fonts, and both.
    int16 GetATMCount() const noexcept { return fATMCount; }
    int16 GetTrueTypeCount() const noexcept { return fTrueTypeCount; }
    int16 GetEnumeratedCount() const noexcept { return fEnumeratedCount; }
    void CountEnumerated(int16 kind) noexcept;

private:
    void CountChange() noexcept;

    uint64 fChangeCount = 0;
    int16 fATMCount = 0;
    int16 fTrueTypeCount = 0;
    int16 fEnumeratedCount = 0;
    TQRPtrArray<TQRFont> fFonts;
    TQRFontPtr fDefault;
};

// One face the system offers, as its catalogue describes it.
struct TQRSystemFontFace {
    TQRHeapString name;      // the family, native code page
    TQRHeapString fullName;  // native code page
    int32 weight = 400;      // OpenType weight, 100 to 900
    bool italic = false;
    TQRHeapString path;      // UTF-8
    int32 faceIndex = 0;
};

// Where the system's fonts come from: fontconfig, or a fixed list in tests.
class TQRSystemFontCatalog {
public:
    virtual ~TQRSystemFontCatalog();
    // TrueType outline faces, in a fixed order, appended to out (which must be able to grow).
    virtual void ListFaces(TQRArray<TQRSystemFontFace>& out) = 0;
    // The family of the interface's default face, native code page.
    virtual void GetGUIFamily(TQRString& out) = 0;
};

// The installed catalogue; fontconfig's until one is set. The caller keeps ownership; null
// puts fontconfig's back. The system GUI face name is asked again of a new catalogue.
TQRSystemFontCatalog& QRSystemFontCatalog();
void QRSetSystemFontCatalog(TQRSystemFontCatalog* catalog);

// The family of the system's default GUI font, asked once of the catalogue.
const TQRString& QRGetSystemGUIFontName();

// Adds the catalogue's faces to the list: kind 0, id = the count so far, style bits from the
// weight and the italic flag, engine record opened from the file when first needed. The GUI
// family's regular upright face becomes the default font.
void QREnumerateSystemFonts(TQRFontList& list);

// The font the list hands out for a spec: FindFont with its name, any kind and its style, so
// the default font for a name it lacks; none only when the list has no default. The last few
// answers are kept with the list's change count.
void QRFindSpecFont(const TQRFontSpec& spec, TQRFontPtr& out);
// That font's metrics at the spec's size; false without a font. The font's size is set back
// truncated, as it was.
bool QRGetSpecMetrics(const TQRFontSpec& spec, TQRFontMetrics& out);

// The process-wide list, made on first use with the system's fonts and a default font.
TQRFontList* QRGetFontList();
void QRFreeFontList();

// Opens a TrueType font file as a font: its family name from the Unicode name record
// (platform 3, encoding 1, name 1), its Unicode character map (3, 1), size 68, style from the
// header's style word. False, with out empty, for a file the engine cannot open, that is not
// TrueType, or that lacks either record.
bool QRLoadFontFile(const TQRFileBase& file, TQRFontPtr& out);
// QRLoadFontFile, then the font goes into the font list and is appended to fonts. Nothing is
// reported: a file that does not load is skipped.
void QRAddFontFile(const TQRFileBase& file, TQRPtrArray<TQRFont>& fonts);
