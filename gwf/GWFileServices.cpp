/*
 * Helpers for choosing a file type, loading interface fonts, and placing windows. A type choice
 * goes from a type list through the caller's chooser to one type code. An interface font starts as
 * an index, becomes a file in the application folder, and is then registered from a file. The rest
 * is plain rectangle arithmetic.
 */
#include "GWFileServices.h"

#include "GWPreferences.h"
#include "QRException.h"
#include "QRFileTypeList.h"
#include "QRFont.h"
#include "QRFontList.h"
#include "QRFontSpec.h"

namespace {

constexpr const char* kInterfaceFontNames[] = {"LumoSans.ttf", "LumoSansItalic.ttf"};
// The corner windoid keeps this far from the desktop's lower right corner.
constexpr int32 kCornerRight = 10;
constexpr int32 kCornerBottom = 55;

} // namespace

TQRFourCC TGWDefaultFileTypes::Get(int32 command) const noexcept
{
    for (const TPair& pair : fPairs) {
        if (pair.command == command)
            return pair.type;
    }
    return kQRAnyType;
}

void TGWDefaultFileTypes::Set(int32 command, TQRFourCC type)
{
    // Replacing in place keeps one pair per command, so the first match in Get is the one last
    // set.
    for (TPair& pair : fPairs) {
        if (pair.command == command) {
            pair.type = type;
            return;
        }
    }
    fPairs.push_back({command, type});
}

bool GWChooseFileType(const TQRFileTypeList* types, const TGWTypeChooser& choose, TQRFourCC& out)
{
    out = kQRAnyType;
    if (!types || types->GetCount() == 0)
        return false;
    if (types->GetCount() == 1) {
        out = types->GetAt(0).GetType();
        return true;
    }
    int32 chosen = choose(*types);
    // Tested before the range check: a chooser that could not be shown yields the first type,
    // while any other index outside the list returns false with out left at kQRAnyType.
    if (chosen == kGWChoiceUnavailable)
        chosen = 0;
    if (chosen < 0 || uint32(chosen) >= types->GetCount())
        return false;
    out = types->GetAt(uint32(chosen)).GetType();
    return true;
}

int32 GWFileDialogHook(int32 code, bool final, bool& wantFinal) noexcept
{
    if (code != 1)
        return 1;
    if (!final)
        wantFinal = true;
    return 2;
}

bool GWGetInterfaceFontFile(int32 index, TQRCountedPtr<TQRFileBase>& out)
{
    if (index < 0 || index >= int32(std::size(kInterfaceFontNames)))
        return false;
    TQRHeapString path;
    GWGetApplicationFolderPath(path);
    path.Append(TQRHeapString(kInterfaceFontNames[index]));
    QRNewFile(out);
    out->SetPath(path, false);
    return true;
}

bool GWRegisterInterfaceFont(const TQRFileBase& file, int32 index)
{
    TQRPtrArray<TQRFont> fonts;
    fonts.SetGrowByPercent();
    QRAddFontFile(file, fonts);
    if (fonts.GetCount() == 0)
        return false;
    // Any other index still registers the font and returns true, but sets no standard family.
    if (index == 0 || index == 1)
        QRSetStandardFontFamily(index, *fonts[0].Get());
    return true;
}

TQRRect GWCornerWindowBounds(const TQRRect& desktop, const TQRRect& bounds) noexcept
{
    // With a desktop right of 1024 and a bounds right of 200, dx is 814 and the right edge lands
    // at 1014. Both edges move alike, so the size stays.
    int32 dx = desktop.right - bounds.right - kCornerRight;
    int32 dy = desktop.bottom - bounds.bottom - kCornerBottom;
    return {bounds.left + dx, bounds.top + dy, bounds.right + dx, bounds.bottom + dy};
}

void TGWScreenSize::Change(int32 width, int32 height, TQRRect& oldRect, TQRRect& newRect) noexcept
{
    oldRect = {0, 0, fWidth, fHeight};
    newRect = {0, 0, width, height};
    // An unchanged width is stored one larger: 800 after 800 stores 801, though newRect still says
    // 800. The next call then reports 801 as the old width.
    fWidth = width == oldRect.right ? width + 1 : width;
    fHeight = height;
}
