/*
 * Finds the application's file and support folders, and reads and writes the preferences as a
 * stream of tagged values. TGWPreferencesFile handles the file on disk and passes an open stream
 * to TGWPreferencesRecord, whose WriteBody and ReadFrameworkTag must agree on tags and value
 * types. SetLocation has to come first: without it Read returns false, while Write and
 * RestoreDefaults throw. The executable's file object is shared through gExecutable until
 * GWFreeExecutableFile drops it.
 */
#include "GWPreferences.h"

#include "QRColorScheme.h"
#include "QRException.h"
#include "QRFileStream.h"
#include "QRSafeReplace.h"
#include "QRSystemServices.h"

namespace {

// Reports name the application's source and the place of each check, as the alerts of the
// framework's other failures do.
constexpr const char* kSource = "gwf/GWApplication";

constexpr TQRFourCC kTagLastOpenFolder = 'LsOD';
constexpr TQRFourCC kTagLastSaveFolder = 'LsSD';
constexpr TQRFourCC kTagColorScheme = 'CSch';
constexpr TQRFourCC kTagMaximized = 'Maxd';
constexpr TQRFourCC kTagScreensChanged = 'RWPs';

// The option flags in the order they are written; 'NDsk' is read but not written.
struct TFlag {
    // Exactly one of setting and uiFlag is set in each row, since FlagField uses uiFlag whenever
    // setting is null. A new row in kFlags is enough to have a flag both read and written.
    TQRFourCC tag;
    bool TGWAppSettings::*setting;
    bool TGWAppUIFlags::*uiFlag;
    bool written;
};
constexpr TFlag kFlags[] = {
    {'ShTT', &TGWAppSettings::showToolTips, nullptr, true},
    {'Dksk', &TGWAppSettings::dockingHintSkipped, nullptr, true},
    {'QTsk', &TGWAppSettings::quickTourSkipped, nullptr, true},
    {'ROsk', &TGWAppSettings::readMeSkipped, nullptr, true},
    {'NDsk', &TGWAppSettings::newDocumentSkipped, nullptr, false},
    {'LDrg', nullptr, &TGWAppUIFlags::liveDrag, true},
    {'WShw', nullptr, &TGWAppUIFlags::windoidShadows, true},
    {'UIAn', nullptr, &TGWAppUIFlags::interfaceAnimation, true},
    {'ShwL', nullptr, &TGWAppUIFlags::showL, true},
    {'DPGr', nullptr, &TGWAppUIFlags::desktopPictures, true},
    {'DMod', nullptr, &TGWAppUIFlags::dimWhenModal, true},
};

bool& FlagField(const TFlag& flag, TGWAppSettings& settings, TGWAppUIFlags& uiFlags)
{
    return flag.setting ? settings.*flag.setting : uiFlags.*flag.uiFlag;
}

// Filled by the first call of GWCopyExecutableFile and filled again if asked for after
// GWFreeExecutableFile.
TQRCountedPtr<TQRFileBase> gExecutable;

TQRCountedPtr<TQRFile> NewFile(const TQRString& path, bool folder)
{
    TQRCountedPtr<TQRFile> file;
    QRNewFile(file);
    file->SetPath(path, folder);
    return file;
}

// A folder that is missing is made for the user alone.
int32 MakeFolder(TQRFile& folder)
{
    return folder.Exists() ? kQRNoError : folder.CreatePrivate();
}

} // namespace

void GWCopyExecutableFile(TQRCountedPtr<TQRFileBase>& out)
{
    if (!gExecutable) {
        TQRHeapString path;
        if (QRGetApplicationPath(path) != kQRNoError)
            QRThrow(kQRErrInternal, kSource, 831);
        gExecutable = NewFile(path, false);
    }
    // Callers share this one object, so changing its path would change it for all of them.
    out = gExecutable;
}

void GWFreeExecutableFile() noexcept
{
    gExecutable = nullptr;
}

void GWGetApplicationFolderPath(TQRString& out)
{
    TQRCountedPtr<TQRFileBase> executable;
    GWCopyExecutableFile(executable);
    executable->GetFolderPath(out);
}

void GWGetExecutableSibling(const TQRString& extension, TQRCountedPtr<TQRFileBase>& out)
{
    TQRCountedPtr<TQRFileBase> executable;
    GWCopyExecutableFile(executable);
    // A separate file object is made because SetExtension alters the path, and the shared
    // executable must keep its own.
    out = NewFile(executable->GetPathText(), false);
    out->SetExtension(extension);
}

void GWMakeSupportFolder(int32 systemKind, const TQRString* const* names, int32 count, TQRCountedPtr<TQRFileBase>& out)
{
    // All names are checked before any folder is made, so a bad name leaves nothing half built on
    // disk.
    for (int32 i = 0; i < count; ++i) {
        if (!QRIsPlainFileName(*names[i]))
            QRThrow(kQRErrInternal, kSource, 4955);
    }
    TQRHeapString path;
    QRGetSpecialFolder(systemKind, path);
    TQRCountedPtr<TQRFile> folder;
    if (!path.IsEmpty()) {
        folder = NewFile(path, true);
        if (MakeFolder(*folder.Get()) != kQRNoError)
            folder = nullptr;
    }
    // Falls back to the application's folder when the system folder has no path or cannot be made.
    // Failures further down are not covered by this and throw.
    if (!folder) {
        GWGetApplicationFolderPath(path);
        folder = NewFile(path, true);
    }
    for (int32 i = 0; i < count; ++i) {
        // Each name goes below the folder made in the turn before: names A and B give A, then B
        // inside A.
        folder->GetPath(path);
        path.Append(*names[i]);
        folder = NewFile(path, true);
        int32 code = MakeFolder(*folder.Get());
        if (code != kQRNoError)
            QRThrow(code, kSource, 4955);
    }
    out = folder;
}

TQRFileBase& TGWSupportFolders::Get(int32 index, const TNameSource& names)
{
    // The system folder and the selectors of the names under it, per index.
    static constexpr struct {
        int32 kind;
        int32 selectors[2];
    } kLayout[kCount] = {
        {kQRFolderDocuments, {0, 3}},
        {kQRFolderApplicationData, {0, 3}},
        {kQRFolderDocuments, {0, 4}},
    };
    if (index < 0 || index >= kCount)
        QRThrow(kQRErrInternal, kSource, 4955);
    // A folder is made on first use and then kept, so names is asked only once per index. If
    // making it throws, the slot stays empty and the next call tries again. Index 1, for example,
    // uses the application data folder with the names for selectors 0 and 3.
    if (!fFolders[index]) {
        TQRString255 first, second;
        names(kLayout[index].selectors[0], first);
        names(kLayout[index].selectors[1], second);
        const TQRString* const parts[] = {&first, &second};
        GWMakeSupportFolder(kLayout[index].kind, parts, 2, fFolders[index]);
    }
    return *fFolders[index].Get();
}

void TGWSupportFolders::Release() noexcept
{
    for (TQRCountedPtr<TQRFileBase>& folder : fFolders)
        folder = nullptr;
}

void TGWPreferencesRecord::WriteBody(TQRStream& stream)
{
    WriteWindowStates(stream);
    recentFiles.Write(stream);
    // An unset folder is written as empty text, which SetFolder ignores on reading.
    TokenWriteString(stream, kTagLastOpenFolder, fLastOpenFolder ? fLastOpenFolder->GetPathText() : QREmptyString);
    TokenWriteString(stream, kTagLastSaveFolder, fLastSaveFolder ? fLastSaveFolder->GetPathText() : QREmptyString);
    QRGlobalColorScheme.WriteTagged(kTagColorScheme, stream);
    for (const TFlag& flag : kFlags) {
        if (flag.written)
            TokenWriteBoolean(stream, flag.tag, FlagField(flag, settings, uiFlags));
    }
    TokenWriteBoolean(stream, kTagMaximized, IsMaximized());
    // True if the screens differ from those at loading. Loaded with mask 1 and written with mask
    // 3, the file says true, and the next reading turns off restoring window positions.
    TokenWriteBoolean(stream, kTagScreensChanged, GetCurrentScreenMask() != screenMaskAtLoad);
    WriteProgramTags(stream);
}

void TGWPreferencesRecord::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    // The program's own tags come first, so a program can take over a tag the framework also
    // knows. Tags that nobody claims go to the base class.
    if (ReadProgramTag(tag, stream) || ReadFrameworkTag(tag, stream) || ReadWindowStates(tag, stream))
        return;
    TQRTokenHandler::ReadTag(tag, stream);
}

// False is returned only before anything has been read, so the next reader finds the stream at the
// tag's value.
bool TGWPreferencesRecord::ReadFrameworkTag(TQRFourCC tag, TQRStream& stream)
{
    for (const TFlag& flag : kFlags) {
        if (flag.tag == tag) {
            FlagField(flag, settings, uiFlags) = TokenReadBoolean(stream);
            return true;
        }
    }
    switch (tag) {
    case kGWTagRecentFiles:
        recentFiles.Read(stream);
        return true;
    case kTagLastOpenFolder:
    case kTagLastSaveFolder: {
        TQRHeapString path;
        TokenReadQuotedText(stream, path, true);
        SetFolder(tag == kTagLastOpenFolder ? fLastOpenFolder : fLastSaveFolder, path);
        return true;
    }
    case kTagColorScheme: {
        // Read into a local scheme first, so an exception midway leaves the global colors
        // unchanged.
        TQRColorScheme scheme;
        scheme.ReadBlock(stream);
        QRGlobalColorScheme = scheme;
        return true;
    }
    case kTagMaximized:
        SetMaximized(TokenReadBoolean(stream));
        return true;
    case kTagScreensChanged:
        SetRestoreWindowPositions(!TokenReadBoolean(stream));
        return true;
    default:
        return false;
    }
}

void TGWPreferencesRecord::ReadRecord(TQRStream& stream)
{
    ReadTaggedBlock(stream);
    // Taken after the block has been read; WriteBody compares against it later.
    screenMaskAtLoad = GetCurrentScreenMask();
}

void TGWPreferencesRecord::SetFolder(TQRCountedPtr<TQRFileBase>& slot, const TQRString& path)
{
    // An empty path or a folder that no longer exists leaves the slot as it was.
    if (path.IsEmpty())
        return;
    TQRCountedPtr<TQRFileBase> folder = NewFile(path, true);
    if (folder->Exists())
        slot = folder;
}

void TGWPreferencesRecord::GetFolder(TQRCountedPtr<TQRFileBase>& slot, TQRCountedPtr<TQRFileBase>& out)
{
    // An empty slot is filled with the documents folder or, failing that, the application's
    // folder. The choice stays in the slot and is therefore also written with the preferences.
    if (!slot) {
        TQRHeapString path;
        QRGetSpecialFolder(kQRFolderDocuments, path);
        TQRCountedPtr<TQRFileBase> documents;
        if (!path.IsEmpty())
            documents = NewFile(path, true);
        if (documents && documents->Exists()) {
            slot = documents;
        } else {
            GWGetApplicationFolderPath(path);
            slot = NewFile(path, true);
        }
    }
    // The caller gets its own file object and can change its path without touching the slot.
    out = NewFile(slot->GetPathText(), true);
}

void TGWPreferencesRecord::ReleaseFolders() noexcept
{
    fLastOpenFolder = nullptr;
    fLastSaveFolder = nullptr;
}

void TGWPreferencesFile::SetLocation(TQRFileBase& folder, const TQRString& name)
{
    if (!QRIsPlainFileName(name))
        QRThrow(kQRErrInternal, kSource, 4955);
    TQRHeapString path;
    folder.GetPath(path);
    path.Append(name);
    fFile = NewFile(path, false);
}

// No location, no file, a failed opening and an exception while reading all give false. After an
// exception, values read up to then remain in the record, so false does not mean an untouched
// record.
bool TGWPreferencesFile::Read(TGWPreferencesRecord& record)
{
    if (!fFile || !fFile->Exists())
        return false;
    try {
        TQRFileStream stream(*fFile.Get(), kQRFileRead);
        if (stream.GetResult() != kQRNoError)
            return false;
        record.ReadRecord(stream);
        return true;
    } catch (const TQRException&) {
        return false;
    }
}

bool TGWPreferencesFile::Write(TGWPreferencesRecord& record)
{
    if (!fFile)
        QRThrow(kQRErrInternal, kSource, 4893);
    try {
        // The new contents go to a replacement file that takes the old one's place only at Commit.
        // The earlier returns leave without committing.
        TQRSafeReplace replacement;
        if (replacement.Begin(fFile->GetPathText()) != kQRNoError)
            return false;
        {
            // The inner block ends the stream's life before Commit. Close is checked because data
            // still held back may fail to be written only then.
            TQRFileStream stream(replacement.GetFile(), kQRFileWrite);
            if (stream.GetResult() != kQRNoError)
                return false;
            TokenSetDefaultState(stream);
            record.Write(stream);
            if (stream.Close() != kQRNoError)
                return false;
        }
        return replacement.Commit() == kQRNoError;
    } catch (const TQRException&) {
        return false;
    }
}

void TGWPreferencesFile::RestoreDefaults(bool keepOld)
{
    if (!fFile)
        QRThrow(kQRErrInternal, kSource, 4978);
    if (fFile->Exists()) {
        // Keeps the old file under its name with .bad added, so Prefs becomes Prefs.bad, after
        // removing an earlier one of that name. If the renaming fails, the old file is deleted, as
        // the new one needs its place.
        bool kept = false;
        if (keepOld) {
            TQRHeapString name;
            fFile->GetName(name);
            name.Append(TQRHeapString(".bad"));
            // Renamed through a second object, so fFile goes on naming the original path.
            TQRCountedPtr<TQRFileBase> old = NewFile(fFile->GetPathText(), false);
            TQRHeapString badPath;
            fFile->GetFolderPath(badPath);
            badPath.Append(name);
            TQRCountedPtr<TQRFileBase> bad = NewFile(badPath, false);
            if (bad->Exists())
                bad->Delete();
            kept = old->Rename(badPath) == kQRNoError;
        }
        if (!kept)
            fFile->Delete();
    }
    if (!fDefaults)
        GWGetExecutableSibling(TQRHeapString(kGWDefaultsExtension), fDefaults);
    fFile->Create();
    // Without a defaults file beside the executable, the newly created file stays empty.
    if (fDefaults->Exists())
        fDefaults->CopyTo(*fFile.Get());
}

void TGWPreferencesFile::Release() noexcept
{
    fFile = nullptr;
    fDefaults = nullptr;
}
