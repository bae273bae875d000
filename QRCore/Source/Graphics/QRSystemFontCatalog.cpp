// The system's fonts through fontconfig: TrueType outline faces, sorted by file and face index
// so that the list comes out the same on every run.
#include "QRCodePage.h"
#include "QRFontList.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// Lists the installed TrueType outline faces and finds the family that "sans-serif" resolves to,
// both through fontconfig. ReadPatterns queries the library and ReadFace copies each usable
// pattern into a plain record; ListFaces then sorts the records, picks one family name for each
// and converts the names to the native code page. The functions at the end use a replacement
// catalog while one is set and the fontconfig one otherwise. They also remember the interface font
// name until the catalog is set again.
TQRSystemFontCatalog::~TQRSystemFontCatalog() = default;

namespace {

// Holds its own copies of the strings, because the font set they come from is destroyed before
// ListFaces uses them. The defaults stand where a pattern lacks the property.
struct TPatternFace {
    std::vector<std::string> families;
    std::string fullName;
    double weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    bool normalWidth = true;
    std::string file;
    int index = 0;
};

// Integer and double values both occur for the numeric properties.
bool GetNumber(FcPattern* pattern, const char* object, double& out)
{
    FcValue value;
    // Every failing path leaves out untouched, which lets ReadFace pass a field that already holds
    // its default. A weight range, as variable fonts can have, is neither of the two types below
    // and so also keeps the default.
    if (FcPatternGet(pattern, object, 0, &value) != FcResultMatch)
        return false;
    if (value.type == FcTypeInteger)
        out = value.u.i;
    else if (value.type == FcTypeDouble)
        out = value.u.d;
    else
        return false;
    return true;
}

std::string GetString(FcPattern* pattern, const char* object, int n)
{
    FcChar8* text = nullptr;
    if (FcPatternGetString(pattern, object, n, &text) != FcResultMatch || !text)
        return {};
    // The text belongs to the pattern, so it is copied here and stays valid after the pattern is
    // destroyed.
    return reinterpret_cast<const char*>(text);
}

bool ReadFace(FcPattern* pattern, TPatternFace& face)
{
    if (GetString(pattern, FC_FONTFORMAT, 0) != "TrueType")
        return false;
    face.file = GetString(pattern, FC_FILE, 0);
    // A pattern can carry several family names, numbered from 0. The empty string that GetString
    // gives past the last one ends the loop.
    for (int n = 0;; ++n) {
        std::string family = GetString(pattern, FC_FAMILY, n);
        if (family.empty())
            break;
        face.families.push_back(std::move(family));
    }
    // ListFaces takes families.front() unchecked, so a face without a family must be dropped here.
    if (face.file.empty() || face.families.empty())
        return false;
    face.fullName = GetString(pattern, FC_FULLNAME, 0);
    GetNumber(pattern, FC_WEIGHT, face.weight);
    double number = 0;
    if (GetNumber(pattern, FC_SLANT, number))
        face.slant = int(number);
    if (GetNumber(pattern, FC_WIDTH, number))
        face.normalWidth = int(number) == FC_WIDTH_NORMAL;
    if (GetNumber(pattern, FC_INDEX, number))
        face.index = int(number);
    return true;
}

// A configuration of our own for each question, destroyed after it: the library's shared
// one is never released.
class TConfig {
public:
    // Loading can fail and leave null, so users test Get() before passing it on.
    TConfig() : fConfig(FcInitLoadConfigAndFonts()) {}
    ~TConfig()
    {
        if (fConfig)
            FcConfigDestroy(fConfig);
    }
    // A copy would destroy the same configuration twice.
    TConfig(const TConfig&) = delete;
    TConfig& operator=(const TConfig&) = delete;
    FcConfig* Get() const { return fConfig; }

private:
    FcConfig* fConfig;
};

bool ToNative(const std::string& utf8, TQRString& out)
{
    return QRUTF8ToNative(utf8.data(), int32(utf8.size()), out);
}

class TQRFontconfigCatalog final : public TQRSystemFontCatalog {
public:
    // Appends to out without clearing it, so entries already there stay.
    void ListFaces(TQRArray<TQRSystemFontFace>& out) override
    {
        std::vector<TPatternFace> faces = ReadPatterns();
        std::sort(faces.begin(), faces.end(), [](const TPatternFace& a, const TPatternFace& b) {
            return std::tie(a.file, a.index) < std::tie(b.file, b.index);
        });
        // Condensed and expanded faces usually list the plain family first; they take the
        // family of their own that no normal-width face shares, so that they do not pose as
        // the plain family.
        std::set<std::string> normalFamilies;
        // This pass must finish before any name is chosen: a condensed face may sort ahead of the
        // normal-width face whose family it lists.
        for (const TPatternFace& face : faces)
            if (face.normalWidth)
                normalFamilies.insert(face.families.begin(), face.families.end());
        for (const TPatternFace& face : faces) {
            const std::string* family = &face.families.front();
            if (!face.normalWidth) {
                // With the families "Foo" and "Foo Condensed", and "Foo" also used by a
                // normal-width face, this picks "Foo Condensed". If every name is shared, the
                // first one stays.
                auto own = std::find_if(face.families.begin(), face.families.end(),
                                        [&](const std::string& f) { return !normalFamilies.count(f); });
                if (own != face.families.end())
                    family = &*own;
            }
            TQRSystemFontFace entry;
            // Names the native code page cannot hold leave the face out.
            if (!ToNative(*family, entry.name))
                continue;
            if (face.fullName.empty() || !ToNative(face.fullName, entry.fullName))
                entry.fullName.Assign(entry.name);
            // Fontconfig has its own weight scale: its regular, 80, becomes 400 and its bold, 200,
            // becomes 700.
            entry.weight = FcWeightToOpenType(int(face.weight));
            // Oblique faces count as italic too.
            entry.italic = face.slant != FC_SLANT_ROMAN;
            entry.path.AssignCString(face.file.c_str());
            entry.faceIndex = face.index;
            out.Append(std::move(entry));
        }
    }

    void GetGUIFamily(TQRString& out) override
    {
        // Set first, so that every early return leaves an empty name.
        out.AssignCString("");
        TConfig config;
        if (!config.Get())
            return;
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        if (!pattern)
            return;
        // FcFontMatch expects both substitutions to have been applied to the pattern, the
        // configuration's rules before the defaults.
        FcConfigSubstitute(config.Get(), pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(config.Get(), pattern, &result);
        if (match) {
            if (!ToNative(GetString(match, FC_FAMILY, 0), out))
                out.AssignCString("");
            // The match is a separate pattern owned by the caller, so it is destroyed as well as
            // the request.
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }

private:
    static std::vector<TPatternFace> ReadPatterns()
    {
        std::vector<TPatternFace> faces;
        TConfig config;
        if (!config.Get())
            return faces;
        FcPattern* pattern = FcPatternCreate();
        // The listed patterns carry only the properties named here, so one that ReadFace starts to
        // read must be added. The list is variadic and needs a null of pointer type at its end.
        FcObjectSet* objects =
            FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FILE, FC_INDEX, FC_FONTFORMAT,
                             static_cast<char*>(nullptr));
        FcFontSet* set = nullptr;
        if (pattern && objects && FcPatternAddBool(pattern, FC_OUTLINE, FcTrue) &&
            FcPatternAddBool(pattern, FC_SCALABLE, FcTrue))
            set = FcFontList(config.Get(), pattern, objects);
        if (set) {
            for (int i = 0; i < set->nfont; ++i) {
                TPatternFace face;
                if (ReadFace(set->fonts[i], face))
                    faces.push_back(std::move(face));
            }
            FcFontSetDestroy(set);
        }
        if (objects)
            FcObjectSetDestroy(objects);
        if (pattern)
            FcPatternDestroy(pattern);
        return faces;
    }
};

TQRFontconfigCatalog gFontconfigCatalog;
TQRSystemFontCatalog* gCatalog = nullptr;

TQRHeapString gGUIFontName;
// A flag of its own, since an empty name is a valid answer and must not cause a new query each
// time.
bool gGUIFontNameKnown = false;

} // namespace

TQRSystemFontCatalog& QRSystemFontCatalog()
{
    return gCatalog ? *gCatalog : gFontconfigCatalog;
}

// The catalog is only pointed to, so it must outlive its use here; null brings back the fontconfig
// one.
void QRSetSystemFontCatalog(TQRSystemFontCatalog* catalog)
{
    gCatalog = catalog;
    gGUIFontNameKnown = false;
}

const TQRString& QRGetSystemGUIFontName()
{
    if (!gGUIFontNameKnown) {
        QRSystemFontCatalog().GetGUIFamily(gGUIFontName);
        gGUIFontNameKnown = true;
    }
    return gGUIFontName;
}
