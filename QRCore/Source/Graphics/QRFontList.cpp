/*
 * Keeps the shared list of fonts, fills it from the system's catalogue and answers searches by
 * name, kind, style, pitch or id. QRGetFontList builds the list on first use, enumerating the
 * faces and then choosing a default font, which name and id searches hand out when nothing
 * matches. Font specs are resolved through a few kept look-ups stamped with the list's change
 * count, so adding a font makes them stale. Fonts from files are checked through FreeType before
 * they join the same list.
 */
#include "QRFontList.h"

#include "QRCodePage.h"
#include "QRException.h"
#include "QRFile.h"
#include "QRFontEngine.h"
#include "QRFontSpec.h"
#include "QRResourceChain.h"
#include "QRSpecFontLookup.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>

bool TQRFontList::GetFont(int32 index, TQRFontPtr& out) const
{
    out.ReleaseAndClear();
    if (index < 0 || index >= GetCount())
        return false;
    out = GetAt(index);
    return true;
}

// Returns the match's index plus one, so a font at index 0 gives 1, and -1 when none fits. A miss
// still sets out to the default font, so a caller that needs a true match has to test for a result
// above 0.
int32 TQRFontList::FindFont(const TQRString& name, int16 kind, int32 style, int32 pitchAndFamily,
                            TQRFontPtr& out) const
{
    // Names compare as the text before their first 0 byte: only a leading '_' needs a copy.
    TQRHeapString stripped;
    if (name.Buffer()[0] == '_')
        stripped.AssignCString(name.Buffer() + 1);
    const TQRString& key = name.Buffer()[0] == '_' ? stripped : name;
    for (int32 i = 0; i < GetCount(); ++i) {
        TQRFont* font = GetAt(i);
        const bool named = font->Name().EqualsIgnoreCase(key) ||
                           (font->GetKind() == kQRFontKindATM && font->AlternateName().EqualsIgnoreCase(key));
        if (!named)
            continue;
        if (kind != kQRAnyFontKind && font->GetKind() != kind)
            continue;
        // Only the wanted style is masked. The font's own style is taken whole, as 0 to 65535, so
        // a font with a bit outside the mask never matches a given style.
        if (style != kQRAnyFontStyle && (style & kQRFontMatchStyleMask) != int32(uint16(font->GetStyle())))
            continue;
        if (pitchAndFamily != kQRAnyPitchAndFamily && font->GetPitchAndFamily() != pitchAndFamily)
            continue;
        out = font;
        return i + 1;
    }
    out = fDefault;
    return -1;
}

int32 TQRFontList::FindFontByName(const TQRString& name, TQRFontPtr& out) const
{
    return FindFont(name, kQRAnyFontKind, kQRAnyFontStyle, kQRAnyPitchAndFamily, out);
}

int32 TQRFontList::FindSystemGUIFont(TQRFontPtr& out) const
{
    return FindFontByName(QRGetSystemGUIFontName(), out);
}

// The first font in list order wins, as ids can repeat: QRLoadFontFile gives each font -1. There
// is no result code to tell a match from the default font.
void TQRFontList::FindFontByID(int16 id, TQRFontPtr& out) const
{
    for (int32 i = 0; i < GetCount(); ++i) {
        if (GetAt(i)->GetID() == id) {
            out = GetAt(i);
            return;
        }
    }
    out = fDefault;
}

namespace {

// Shared by every list, so that a new list never answers an old list's count.
uint64 gFontListChanges = 0;

} // namespace

void TQRFontList::CountChange() noexcept
{
    // The counter moves before it is copied, so a stamp starts at 1 and differs from the 0 of an
    // empty look-up.
    fChangeCount = ++gFontListChanges;
}

// Keeps the list sorted by name and returns the new font's index. A TrueType font goes before
// fonts of the same name, another kind after them: with A, B, C listed, a TrueType B lands at 1
// and an ATM B at 2.
int32 TQRFontList::AddFont(TQRFont* font)
{
    const bool trueType = font->GetKind() == kQRFontKindTrueType;
    int32 at = 0;
    for (; at < GetCount(); ++at) {
        const TQRString& other = GetAt(at)->Name();
        if (other.IsGreater(font->Name()) || (trueType && other.Equals(font->Name())))
            break;
    }
    fFonts.InsertAt(uint32(at), TQRFontPtr(font));
    CountChange();
    return at;
}

void TQRFontList::CountEnumerated(int16 kind) noexcept
{
    if (kind == kQRFontKindATM)
        ++fATMCount;
    else
        ++fTrueTypeCount;
    ++fEnumeratedCount;
}

void QREnumerateSystemFonts(TQRFontList& list)
{
    TQRArray<TQRSystemFontFace> faces;
    faces.SetGrowByPercent();
    QRSystemFontCatalog().ListFaces(faces);
    const TQRString& guiName = QRGetSystemGUIFontName();
    for (uint32 i = 0; i < faces.GetCount(); ++i) {
        const TQRSystemFontFace& face = faces[i];
        TQRFontPtr font;
        TQRCountedPtr<TQRFontEngineRecord> record;
        try {
            QRNewFont(font);
            record.Adopt(new TQRFontEngineRecord(face.path.Buffer(), face.faceIndex));
        } catch (const TQRException&) {
            // A face whose objects cannot be made is passed over, so that the remaining faces
            // still get listed.
            continue;
        }
        font->SetName(face.name);
        font->SetFullName(face.fullName);
        // The count before insertion: ids follow the catalogue's order, not the sorted positions,
        // so the third face added to an empty list gets 2.
        font->SetID(int16(list.GetCount()));
        font->SetKind(kQRFontKindTrueType);
        font->SetWeight(face.weight);
        font->SetStyle(int16(QRStyleOfWeight(face.weight) | (face.italic ? kQRStyleItalic : 0)));
        font->SetEngineRecord(record.Get());
        list.AddFont(font.Get());
        list.CountEnumerated(kQRFontKindTrueType);
        // Only the GUI family's regular upright face: the family's other styles share its name.
        if (!list.DefaultFont() && font->GetStyle() == 0 && font->Name().Equals(guiName))
            list.SetDefaultFont(font.Get());
    }
}

namespace {

TQRFontList* gFontList = nullptr;

// A default font when the system's list named none: the names of the data file's list, then
// the GUI face, then the first font.
void ChooseDefaultFont(TQRFontList& list)
{
    if (list.DefaultFont())
        return;
    TQRFontPtr font;
    int32 count = 0;
    QRCountIndStrings(&count, kQRDefaultFontNamesListID);
    for (int32 i = 1; i <= count; ++i) {
        TQRString255 name;
        // The string indexes start at 1. Style 0 asks for a plain face, and the result is tested
        // because a miss writes to font too.
        if (QRGetIndString(name, kQRDefaultFontNamesListID, i) == 0 &&
            list.FindFont(name, kQRAnyFontKind, 0, kQRAnyPitchAndFamily, font) > 0) {
            list.SetDefaultFont(font.Get());
            return;
        }
    }
    if (list.FindFont(QRGetSystemGUIFontName(), kQRAnyFontKind, 0, kQRAnyPitchAndFamily, font) > 0)
        list.SetDefaultFont(font.Get());
    else if (list.GetCount() > 0)
        list.SetDefaultFont(list.GetAt(0));
}

// The family name of a UTF-16BE name record; units the native code page lacks are dropped.
void NameFromUTF16(const FT_SfntName& record, TQRString& out)
{
    out.AssignCString("");
    // The length is in bytes, high byte first: 0x00, 0x41 gives 0x41. An odd last byte is ignored.
    for (FT_UInt i = 0; i + 1 < record.string_len; i += 2) {
        uint8 native = 0;
        if (QRUnicodeToNative(uint32(record.string[i]) << 8 | record.string[i + 1], native))
            out.AppendChar(native);
    }
}

bool FindFamilyName(FT_Face face, TQRString& out)
{
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName record;
        if (FT_Get_Sfnt_Name(face, i, &record) != 0)
            continue;
        // Platform 3 with encoding 1 is Windows Unicode, and name 1 is the family. The first such
        // record wins, whatever its language.
        if (record.platform_id == 3 && record.encoding_id == 1 && record.name_id == 1) {
            NameFromUTF16(record, out);
            return true;
        }
    }
    return false;
}

// A font whose only map is the Windows symbol one, platform 3 with encoding 0, gives false.
bool HasUnicodeMap(FT_Face face)
{
    for (FT_Int i = 0; i < face->num_charmaps; ++i)
        if (face->charmaps[i]->platform_id == 3 && face->charmaps[i]->encoding_id == 1)
            return true;
    return false;
}

// The header's style word: bold, italic, underline, outline, shadow, condensed, extended.
int16 StyleOfMacStyle(uint16 macStyle)
{
    constexpr struct {
        uint16 mac;
        int16 style;
    } kBits[] = {{0x01, kQRStyleBold},     {0x02, kQRStyleItalic},    {0x04, kQRStyleUnderline},
                 {0x08, kQRStyleOutline},  {0x10, kQRStyleShadow},    {0x20, kQRStyleCondensed},
                 {0x40, kQRStyleExtended}};
    int16 style = 0;
    for (const auto& bit : kBits)
        if (macStyle & bit.mac)
            style = int16(style | bit.style);
    return style;
}

// File fonts are made at 68 points.
constexpr float kFileFontSize = 68.0f;

} // namespace

TQRFontList* QRGetFontList()
{
    if (!gFontList) {
        gFontList = new TQRFontList;
        QREnumerateSystemFonts(*gFontList);
        ChooseDefaultFont(*gFontList);
    }
    return gFontList;
}

// The next QRGetFontList builds a new list. The kept look-ups need no clearing, since changes to
// the new list get stamps that none of them holds.
void QRFreeFontList()
{
    ReleaseAndClear(gFontList);
}

namespace {

// A look-up of QRFindSpecFont. The font is one the list holds while its count is the same
// (listed fonts keep their names and styles), so it is not referenced. Count 0: empty.
struct TSpecLookup {
    uint64 changes = 0;
    int16 style = 0;
    TQRString63 name;
    TQRFont* font = nullptr;
};

// Text alternates among a few fonts (a list's rows between its own and a standard one).
constexpr uint32 kSpecLookups = 4;
TSpecLookup gSpecLookups[kSpecLookups];
// The entry to overwrite next: they are replaced in turn, 0, 1, 2, 3, 0, however recently they
// were used.
uint32 gNextSpecLookup = 0;

} // namespace

// The pointer carries no reference and is good while the list holds the font. A caller that keeps
// it needs its own reference, as QRFindSpecFont takes through out.
TQRFont* QRFindSpecFontHeld(const TQRFontSpec& spec)
{
    // The names are copied up to their first 0 byte, so comparing the texts is exact.
    const char* text = spec.GetNameText();
    const int16 style = spec.GetStyle();
    TQRFontList* list = QRGetFontList();
    const uint64 changes = list->GetChangeCount();
    for (const TSpecLookup& lookup : gSpecLookups) {
        if (lookup.changes == changes && lookup.style == style && std::strcmp(lookup.name.Buffer(), text) == 0)
            return lookup.font;
    }
    TQRString63 name;
    name.AssignCString(text);
    TQRFontPtr found;
    list->FindFont(name, kQRAnyFontKind, style, kQRAnyPitchAndFamily, found);
    TSpecLookup& kept = gSpecLookups[gNextSpecLookup];
    gNextSpecLookup = (gNextSpecLookup + 1) % kSpecLookups;
    // A miss is kept as well, with the default font or null as its answer, so repeating an unknown
    // name does not search the list again.
    kept = {changes, style, name, found.Get()};
    return found.Get();
}

void QRFindSpecFont(const TQRFontSpec& spec, TQRFontPtr& out)
{
    out = QRFindSpecFontHeld(spec);
}

bool QRGetSpecMetrics(const TQRFontSpec& spec, TQRFontMetrics& out)
{
    TQRFontPtr font;
    QRFindSpecFont(spec, font);
    if (!font)
        return false;
    const float size = font->GetSize();
    // One listed font serves specs of every size, so the spec's size has to be set before
    // measuring.
    font->SetSize(spec.GetSize());
    font->GetFontInfo(out);
    font->SetSize(std::trunc(size));
    return true;
}

bool QRLoadFontFile(const TQRFileBase& file, TQRFontPtr& out)
{
    out.ReleaseAndClear();
    TQRHeapString path;
    if (!QRNativeToUTF8(file.GetPathText(), path))
        return false;
    TQRCountedPtr<TQRFontEngineRecord> record;
    record.Adopt(new TQRFontEngineRecord(path.Buffer(), 0));
    if (record->Open() != 0)
        return false;
    FT_Face face = record->Face();
    const char* format = FT_Get_Font_Format(face);
    TQRHeapString family;
    // The null test has to come before strcmp, and FindFamilyName also fills family, which names
    // the font below. FreeType calls fonts with CFF outlines "CFF", so those are refused.
    if (!format || std::strcmp(format, "TrueType") != 0 || !FindFamilyName(face, family) || !HasUnicodeMap(face))
        return false;
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));

    TQRFontPtr font;
    QRNewFont(font);
    font->SetName(family);
    font->SetEngineRecord(record.Get());
    font->SetKind(kQRFontKindTrueType);
    font->SetID(-1);
    font->SetSize(kFileFontSize);
    // A face without a head table counts as plain.
    font->SetStyle(head ? StyleOfMacStyle(head->Mac_Style) : 0);
    out = std::move(font);
    return true;
}

void QRAddFontFile(const TQRFileBase& file, TQRPtrArray<TQRFont>& fonts)
{
    TQRFontPtr font;
    if (!QRLoadFontFile(file, font))
        return;
    // Being TrueType, the font goes ahead of others of its name, so a search that both satisfy
    // finds it first. It is not added to the enumerated counts.
    QRGetFontList()->AddFont(font.Get());
    fonts.Append(font);
}
