// The program's application: its start-up registrations, its data file, its texts, the file
// types it opens, the documents it makes and its two batch commands.
#pragma once

#include "GWApplication.h"
#include "GWDocument.h"

#include <functional>

class TQRResourceFile;

// Re-saves the component records of a folder tree.
constexpr int32 kVLCmdResaveComponents = 10000;
// Carries a translation forward to a new English release.
constexpr int32 kVLCmdLocalizeIncrementally = 10001;

class TVLApplication final : public TGWApplication {
public:
    // The application, with the framework's theme colours set.
    static void Create(TQRCountedPtr<TGWApplication>& out);

    // The twenty editor descriptors, the resource document's factory and the program's
    // preferences record.
    TVLApplication();
    // The descriptors of a run that ended without a confirmed quit.
    ~TVLApplication() override;

    // 10000 and 10001 run the batch tools over chosen folders.
    bool DoCommand(int32 command) override;
    // The framework's, with 10000 and 10001 enabled also without a document (while no modal
    // windoid runs).
    void SetupMenus() override;
    // The framework's; once every document agreed, the descriptors go.
    bool Quit() override;

    // The framework's version, then 'Text' 10500 in 'Cred'.
    void PrepareAboutBox(TGWLeafPart& window) override;
    // The program's preferences dialog over its record.
    void ShowPreferences() override;

    // 1 and 3: the application's name; 2: the preferences file; 4: the third support-folder
    // name; 0: the framework's first support-folder name.
    void GetAppString(int32 selector, TQRString& out) override;

    // 'FTYP' 11000 for every command.
    void GetOpenFileTypes(int32 command, TQRFileTypeList* list) override;
    // The document through the factories, with the chain head of this moment recorded for it.
    void OpenFile(TQRCountedPtr<TGWDocument>& out, int32 command, TQRFileBase* file, TQRFourCC type) override;

protected:
    // The framework's two, then the hex editor's monospace face, all beside the executable.
    bool GetInterfaceFontFile(TQRCountedPtr<TQRFileBase>& out, int32 index) override;
    // "Tarvolin.dta" beside the executable.
    void GetDataFileSpec(TQRCountedPtr<TQRFileBase>& out) override;
    // The program's five values follow the framework's in its preferences record.
    void WriteProgramPreferences(TQRStream& stream) override;
    bool ReadProgramPreference(TQRFourCC tag, TQRStream& stream) override;
};

// The program's own part classes, after the framework's; the resource compiler calls it too.
void RegisterProgramParts();

// The name of the data file beside the executable.
constexpr const char* kVLDataFileName = "Tarvolin.dta";
// The monospace face the build puts beside the executable.
constexpr const char* kVLMonospaceFontFileName = "DejaVuSansMono.ttf";

constexpr TQRFourCC kVLTypeText = 'Text';
// The credits shown in the splash and the about box.
constexpr int16 kVLCreditsTextID = 10500;

// Makes the document of a file, or a new, empty one without a file.
using TVLDocumentFactory = void (*)(TQRFileBase* file, TQRCountedPtr<TGWDocument>& out);

// The plain text document for files of type 'Text', the resource document for every other
// type and for a new document.
struct TVLDocumentFactories {
    TVLDocumentFactory text = nullptr;
    TVLDocumentFactory resource = nullptr;
};

void VLSetDocumentFactories(const TVLDocumentFactories& factories) noexcept;
// While the application opens a file: the head of the resource chain when it began (the data
// file's chain, which documents load their windows with). Null at any other time.
TQRResourceFile* VLGetOpeningChainHead() noexcept;
// The document through the factory for the type; out stays empty while that factory is missing.
void VLMakeDocument(TQRFileBase* file, TQRFourCC type, TQRCountedPtr<TGWDocument>& out);

// The titles of the localizer's four folder choosers, in the order they are asked.
extern const char* const kVLLocalizerFolderTitles[4];

// What the batch commands run once their folders are chosen. An empty member runs the real tool.
struct TVLBatchTools {
    std::function<void(const TQRString& folder)> resave;
    // Old English, new English, old localized, output.
    std::function<void(const TQRString* folders)> localize;
};
void VLSetBatchTools(TVLBatchTools tools);

// The re-save's summary, a note with OK: ^0 the files re-saved, ^1 those left, ^2 their lines.
constexpr int16 kVLResaveSummaryStrings = 129;
// The real tools over the open document files: the re-save ends with one note of its counts and
// every file it left alone; a run refused as a whole throws its code.
void VLRunComponentResave(const TQRString& folder);
void VLRunLocalizer(const TQRString* folders);
