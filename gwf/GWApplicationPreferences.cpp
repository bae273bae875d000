// The application's preferences: where the file lies, reading it at start-up (the defaults
// taking the place of a missing or damaged file), writing it while the program runs, the reset,
// and the option flags the framework's windows keep.
#include "GWApplication.h"

#include "GWApplicationSupport.h"
#include "GWCommandHandler.h"
#include "GWFrameworkCommands.h"
#include "GWFrameworkServices.h"
#include "GWPartRegistry.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRScreenList.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "gwf/GWApplication";
// The support folder that holds the preferences file.
constexpr int32 kPreferencesFolder = 1;
constexpr int32 kPreferencesFileName = 2;
constexpr int16 kResetDialogID = 10052;
constexpr int16 kCornerWindowID = 10040;

// A channel from 0 to 1 as 16 bits, rounded so that a colour read from the scheme comes back
// unchanged.
uint16 ChannelBits(float channel)
{
    // The conversion to uint16 truncates, so the added half does the rounding: 0.5 gives 32767.5 +
    // 0.5 = 32768. Clamping first keeps the result within 0 to 65535 for a channel outside its
    // range.
    return uint16(std::clamp(channel, 0.0f, 1.0f) * 65535.0f + 0.5f);
}

} // namespace

TQRFileBase& TGWApplication::GetSupportFolder(int32 index)
{
    // The lookup goes along as a callback, so the folder table can ask for an application string
    // by its selector.
    return fSupportFolders.Get(index, [this](int32 selector, TQRString& out) { GetAppString(selector, out); });
}

void TGWApplication::LoadPreferences()
{
    TQRString255 name;
    GetAppString(kPreferencesFileName, name);
    fPreferencesFile.SetLocation(GetSupportFolder(kPreferencesFolder), name);
    // Asked before anything is restored, because the answer tells a damaged file from a missing
    // one: only a file that was there but could not be read makes RestoreDefaultPreferences keep
    // the old one.
    bool existed = fPreferencesFile.GetFile()->Exists();
    bool read = ReadPreferencesFile();
    // This records the first read alone. After a fall back to the defaults it stays true, whatever
    // the second read returns.
    fPreferencesNeedSaving = !read;
    if (!read) {
        RestoreDefaultPreferences(existed);
        // Restoring works on the file, so a second read is needed to bring the defaults into
        // fPreferences and the key colours.
        ReadPreferencesFile();
    }
}

bool TGWApplication::ReadPreferencesFile()
{
    bool read = fPreferencesFile.Read(fPreferences);
    // Done even when the read failed, so that fKeyColors matches the colour scheme in either case.
    ReadKeyColors();
    return read;
}

void TGWApplication::ReadKeyColors()
{
    for (int32 i = 0; i < kGWPreferenceKeyColors; ++i) {
        const TQRRGB48& color = QRGlobalColorScheme.GetKeyColor(i);
        // Full strength, 65535, becomes 1.0. ApplyPreferences makes the opposite conversion when
        // it hands the colours back to the scheme.
        fKeyColors[i] = {float(color.red) / 65535.0f, float(color.green) / 65535.0f, float(color.blue) / 65535.0f};
    }
}

void TGWApplication::WriteAppPreferences(TQRStream& stream)
{
    fPreferences.Write(stream);
}

void TGWApplication::ReadAppPreferences(TQRStream& stream)
{
    fPreferences.ReadRecord(stream);
}

void TGWApplication::SavePreferencesFile()
{
    // Nothing is written before the program runs, nor after a confirmed reset has cleared
    // fSavePreferences.
    if (fRunning && fSavePreferences)
        fPreferencesFile.Write(fPreferences);
}

void TGWApplication::RestoreDefaultPreferences(bool keepOld)
{
    fPreferencesFile.RestoreDefaults(keepOld);
}

void TGWApplication::ResetPreferencesDialog()
{
    TQRCountedPtr<TGWLeafPart> dialog;
    TGWPartRegistry::LoadPart(kGWTypeDialog, kResetDialogID, &dialog, false);
    if (!dialog)
        QRThrow(kQRErrInternal, kSource, 5347);
    int32 answer = kGWDialogMissing;
    {
        // The inner scope ends before the answer is judged, so the dialog is already detached when
        // the code below throws, returns or resets. It is detached as well if running it throws.
        TGWDetachScope release(*dialog.Get());
        answer = GWFrameworkServices().RunModalDialog(*dialog.Get());
    }
    if (answer == kGWDialogMissing)
        QRThrow(kQRErrInternal, kSource, 5351);
    if (answer != kGWDialogConfirmed)
        return;
    RestoreDefaultPreferences(false);
    // fPreferences still holds the old values. With saving left on, a SavePreferencesFile call on
    // the way out would write them over the defaults just restored.
    fSavePreferences = false;
    PostCommand(std::make_unique<TGWQuitCommand>());
}

void TGWApplication::ApplyStartupPreferences()
{
    InvalidateMenus();
    ShowCornerWindow(fPreferences.settings.showCornerWindow);
}

void TGWApplication::ShowCornerWindow(bool show)
{
    GWFrameworkServices().ShowCornerWindow(kCornerWindowID, show);
}

void TGWApplication::ApplyPreferences()
{
    PostMenuBarCommand();
    ShowCornerWindow(fPreferences.settings.showCornerWindow);
    SetUndoLimit(fPreferences.settings.undoLimit);
    QRSetScreenMask(uint32(GetCurrentScreenMask()));
    // The key colours go into the scheme before ApplyThemeColors runs, so that it finds the new
    // ones there.
    for (int32 i = 0; i < kGWPreferenceKeyColors; ++i) {
        const TGWColorChannels& color = fKeyColors[i];
        QRGlobalColorScheme.SetKeyColor(
            i, TQRRGB48{ChannelBits(color.red), ChannelBits(color.green), ChannelBits(color.blue)});
    }
    ApplyThemeColors();
    TGWFrameworkServices& services = GWFrameworkServices();
    if (services.HasLayerWindow())
        services.SetLayerBackgroundFlags(fPreferences.uiFlags.GetBackgroundFlags());
}

void TGWApplication::RegisterInterfaceFonts()
{
    TQRCountedPtr<TQRFileBase> file;
    // The first index without a file ends the loop, so the font files must be numbered from 0
    // without a gap.
    for (int32 i = 0; GetInterfaceFontFile(file, i); ++i)
        GWRegisterInterfaceFont(*file.Get(), i);
}

bool TGWApplication::GetInterfaceFontFile(TQRCountedPtr<TQRFileBase>& out, int32 index)
{
    return GWGetInterfaceFontFile(index, out);
}

void TGWApplication::GetDataFileSpec(TQRCountedPtr<TQRFileBase>& out)
{
    GWGetExecutableSibling(TQRHeapString("dta"), out);
}

void TGWApplication::AddRecentFile(TQRFileBase& file, TQRFourCC type)
{
    fPreferences.recentFiles.Add(file, type);
}

void TGWApplication::RemoveRecentFile(TQRFileBase& file)
{
    fPreferences.recentFiles.Remove(file);
}

void TGWApplication::SetLastOpenFolder(TQRFileBase& folder)
{
    TQRHeapString path;
    folder.GetFolderPath(path);
    fPreferences.SetLastOpenFolder(path);
}

void TGWApplication::GetLastOpenFolder(TQRString& out)
{
    TQRCountedPtr<TQRFileBase> folder;
    GetLastOpenFolder(folder);
    folder->GetPath(out);
}

void TGWApplication::SetLastSaveFolder(TQRFileBase& folder)
{
    TQRHeapString path;
    folder.GetFolderPath(path);
    fPreferences.SetLastSaveFolder(path);
}

void TGWApplication::GetLastOpenFolder(TQRCountedPtr<TQRFileBase>& out)
{
    fPreferences.GetLastOpenFolder(out);
}

void TGWApplication::GetLastSaveFolder(TQRCountedPtr<TQRFileBase>& out)
{
    fPreferences.GetLastSaveFolder(out);
}

bool TGWApplication::ChooseFileType(int32, const TQRFileTypeList& types, TQRFourCC& type)
{
    return GWChooseFileType(&types, [](const TQRFileTypeList& choices) {
        return GWFrameworkServices().RunTypeChoiceDialog(kGWFileTypeChoiceID, choices);
    }, type);
}

bool TGWApplication::TPreferencesRecord::IsMaximized()
{
    // The record keeps no copy of this state: the getter asks the framework services at the moment
    // of the call, and the setters hand the value straight on to them.
    return GWFrameworkServices().AreDocumentsMaximized();
}

void TGWApplication::TPreferencesRecord::SetMaximized(bool maximized)
{
    GWFrameworkServices().SetDocumentsMaximized(maximized);
}

void TGWApplication::TPreferencesRecord::SetRestoreWindowPositions(bool restore)
{
    GWFrameworkServices().SetRestoreWindowPositions(restore);
}
