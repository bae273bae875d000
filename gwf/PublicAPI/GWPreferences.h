// The preferences: one 'MApP' record in the tagged text format, in a support folder under the
// user's application-data folder. It carries the recent files, the last folders, the colour
// scheme, the option records and the window placements from one run to the next; when it is
// missing or cannot be read, the defaults file beside the executable takes its place.
#pragma once

#include "GWAppOptions.h"
#include "GWRecentFiles.h"
#include "QRCountedPtr.h"
#include "QRFile.h"
#include "QRToken.h"

#include <functional>

constexpr TQRFourCC kGWTagPreferences = 'MApP';

// The extension that turns the executable's name into the defaults file's.
constexpr const char* kGWDefaultsExtension = "Priv";

// The executable's file object, made on first use and kept until it is freed at shut-down.
// No executable path throws 0x80010005.
void GWCopyExecutableFile(TQRCountedPtr<TQRFileBase>& out);
void GWFreeExecutableFile() noexcept;
// The executable's folder, with its separator; 0x80010005 without an executable.
void GWGetApplicationFolderPath(TQRString& out);
// The file beside the executable with its name and the extension replaced ("name.ext" for a
// name without one); 0x80010005 without an executable.
void GWGetExecutableSibling(const TQRString& extension, TQRCountedPtr<TQRFileBase>& out);

// The system folder of the kind (QRGetSpecialFolder) followed by each name in turn. A system
// folder that is missing is made; the executable's folder stands in for one without a path or
// that cannot be made. Each missing sub-folder is made; every folder made is the user's alone.
// A name that is not plain throws 0x80010005; a sub-folder that cannot be made throws its code.
void GWMakeSupportFolder(int32 systemKind, const TQRString* const* names, int32 count, TQRCountedPtr<TQRFileBase>& out);

// The application's three support folders, each made on the first request for its index:
// 0 Documents/first/second, 1 application data/first/second (the preferences' folder),
// 2 Documents/first/third. The names come from the application's texts: selector 0 the first,
// 3 the second and 4 the third.
class TGWSupportFolders {
public:
    using TNameSource = std::function<void(int32 selector, TQRString& out)>;
    static constexpr int32 kCount = 3;

    // An index outside 0 to 2 throws 0x80010005.
    TQRFileBase& Get(int32 index, const TNameSource& names);
    void Release() noexcept;

private:
    TQRCountedPtr<TQRFileBase> fFolders[kCount];
};

// The 'MApP' record: the framework's fields, and hooks through which the application adds the
// window placements, the program's own tags and the framework's window flags. Written in a
// fixed order: the window placements, 'LstF', 'LsOD', 'LsSD', 'CSch', the option flags, 'Maxd',
// 'RWPs', then the program's tags. Read in any order: the program's reader sees every tag
// first, then the framework's, then the window placements'; the rest is skipped.
class TGWPreferencesRecord : public TQRTokenHandler {
public:
    TGWAppSettings settings;
    TGWAppUIFlags uiFlags;
    TGWRecentFiles recentFiles;
    // The screen mask when the record was last read: 'RWPs' says whether it has changed.
    int32 screenMaskAtLoad = 0x1FFFF;

    TQRFourCC GetTag() const override { return kGWTagPreferences; }
    void WriteBody(TQRStream& stream) override;
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // One whole record, its tag and block; then the screen mask at load is the current one.
    void ReadRecord(TQRStream& stream);

    // The folders of the last open and save dialogs. Setting keeps a folder only when it
    // exists. Getting falls back to the Documents folder, then the application's folder, and
    // answers a copy.
    void SetLastOpenFolder(const TQRString& path) { SetFolder(fLastOpenFolder, path); }
    void SetLastSaveFolder(const TQRString& path) { SetFolder(fLastSaveFolder, path); }
    void GetLastOpenFolder(TQRCountedPtr<TQRFileBase>& out) { GetFolder(fLastOpenFolder, out); }
    void GetLastSaveFolder(TQRCountedPtr<TQRFileBase>& out) { GetFolder(fLastSaveFolder, out); }
    void ReleaseFolders() noexcept;

protected:
    // The owner's 'wind' block.
    virtual void WriteWindowStates(TQRStream&) {}
    virtual bool ReadWindowStates(TQRFourCC, TQRStream&) { return false; }
    // The program's tags, written last and offered every tag first.
    virtual void WriteProgramTags(TQRStream&) {}
    virtual bool ReadProgramTag(TQRFourCC, TQRStream&) { return false; }
    // The framework's maximized-documents flag ('Maxd').
    virtual bool IsMaximized() { return false; }
    virtual void SetMaximized(bool) {}
    // 'RWPs' read: window positions are restored unless the screens changed.
    virtual void SetRestoreWindowPositions(bool) {}
    // The screen mask in use now; the program keeps its own.
    virtual int32 GetCurrentScreenMask() { return settings.screenMask; }

private:
    static void SetFolder(TQRCountedPtr<TQRFileBase>& slot, const TQRString& path);
    static void GetFolder(TQRCountedPtr<TQRFileBase>& slot, TQRCountedPtr<TQRFileBase>& out);
    bool ReadFrameworkTag(TQRFourCC tag, TQRStream& stream);

    TQRCountedPtr<TQRFileBase> fLastOpenFolder;
    TQRCountedPtr<TQRFileBase> fLastSaveFolder;
};

// The preferences file and its defaults file.
class TGWPreferencesFile {
public:
    // The file named name in the folder. A name that is not plain throws 0x80010005, so that
    // the folder itself is never taken for the file.
    void SetLocation(TQRFileBase& folder, const TQRString& name);
    TQRFileBase* GetFile() const noexcept { return fFile.Get(); }
    void SetDefaultsFile(TQRFileBase* defaults) { fDefaults = defaults; }
    TQRFileBase* GetDefaultsFile() const noexcept { return fDefaults.Get(); }

    // True only when the file exists and its record was read whole.
    bool Read(TGWPreferencesRecord& record);
    // The record replaces the file through a temporary file, so that a failure leaves the old
    // file whole. A failure is silent: the answer says whether it was written. No location
    // throws 0x80010005.
    bool Write(TGWPreferencesRecord& record);
    // The file becomes a copy of the defaults file, or an empty file when there is none.
    // With keepOld the file it replaces is kept beside it as "<name>.bad" (one generation).
    // No location throws 0x80010005.
    void RestoreDefaults(bool keepOld);

    void Release() noexcept;

private:
    TQRCountedPtr<TQRFileBase> fFile;
    TQRCountedPtr<TQRFileBase> fDefaults;
};
