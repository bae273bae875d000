// The application's preferences: where the file lies, reading it at start-up (the defaults
// taking the place of a missing or damaged file), writing it while the program runs, the reset,
// and the option flags the framework's windows keep.
#include "GWApplication.h"

#include "GWFrameworkCommands.h"
#include "GWFrameworkServices.h"
#include "QRException.h"

namespace {

constexpr const char* kSource = "gwf/GWApplication";
// The support folder that holds the preferences file.
constexpr int32 kPreferencesFolder = 1;
constexpr int32 kPreferencesFileName = 2;
constexpr int16 kResetDialogID = 10052;
constexpr int16 kCornerWindowID = 10040;

} // namespace

TQRFileBase& TGWApplication::GetSupportFolder(int32 index)
{
    return fSupportFolders.Get(index, [this](int32 selector, TQRString& out) { GetAppString(selector, out); });
}

void TGWApplication::LoadPreferences()
{
    TQRString255 name;
    GetAppString(kPreferencesFileName, name);
    fPreferencesFile.SetLocation(GetSupportFolder(kPreferencesFolder), name);
    bool existed = fPreferencesFile.GetFile()->Exists();
    bool read = ReadPreferencesFile();
    fPreferencesNeedSaving = !read;
    if (!read) {
        RestoreDefaultPreferences(existed);
        ReadPreferencesFile();
    }
}

bool TGWApplication::ReadPreferencesFile()
{
    return fPreferencesFile.Read(fPreferences);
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
    if (fRunning && fSavePreferences)
        fPreferencesFile.Write(fPreferences);
}

void TGWApplication::RestoreDefaultPreferences(bool keepOld)
{
    fPreferencesFile.RestoreDefaults(keepOld);
}

void TGWApplication::ResetPreferencesDialog()
{
    int32 answer = GWFrameworkServices().RunConfirmDialog(kResetDialogID);
    if (answer == kGWDialogMissing)
        QRThrow(kQRErrInternal, kSource, 5347);
    if (answer != kGWDialogConfirmed)
        return;
    RestoreDefaultPreferences(false);
    fSavePreferences = false;
    PostCommand(std::make_unique<TGWQuitCommand>());
}

void TGWApplication::ApplyStartupPreferences()
{
    InvalidateMenus();
    GWFrameworkServices().ShowCornerWindow(kCornerWindowID, fPreferences.settings.showCornerWindow);
}

void TGWApplication::RegisterInterfaceFonts()
{
    TQRCountedPtr<TQRFileBase> file;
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
    fPreferences.GetLastOpenFolder(folder);
    if (folder)
        folder->GetPath(out);
    else
        out.SetLength(0);
}

bool TGWApplication::ChooseFileType(const TQRFileTypeList& types, TQRFourCC& type)
{
    return GWChooseFileType(&types, [](const TQRFileTypeList& choices) {
        return GWFrameworkServices().RunTypeChoiceDialog(kGWFileTypeChoiceID, choices);
    }, type);
}

bool TGWApplication::TPreferencesRecord::IsMaximized()
{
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
