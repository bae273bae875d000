/*
 * Ties the program's editors, documents and preferences to the framework's application object. The
 * constructor installs the descriptors, the document factories and the preferences record, and the
 * destructor takes them away again. In between, the framework's calls come in through the
 * overrides: commands, menus, the about box, strings, fonts and opening files. The factories,
 * batch tools, preferences and resource chain head live in file-level variables, which the free
 * functions set and read. The two batch commands ask for folders and then run either an installed
 * tool or the built-in one.
 */
#include "VLApplication.h"

#include "GWAlertService.h"
#include "GWDialogoidPart.h"
#include "GWFrameworkServices.h"
#include "QRException.h"
#include "QRFileDialog.h"
#include "QRFileTypeList.h"
#include "QRMenuBase.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "VLComponentResaver.h"
#include "VLDocument.h"
#include "VLEditor.h"
#include "VLEditorParts.h"
#include "VLIncrementalLocalizer.h"
#include "VLPartEditorClasses.h"
#include "VLPartEditorWindow.h"
#include "VLPartHierarchyWindow.h"
#include "VLPartPalette.h"
#include "VLPreferences.h"
#include "VLTextEditor.h"

#include <memory>
#include <utility>

// The order is fixed: DoCommand stores the answers under the same indexes, and VLRunLocalizer
// passes them on by position.
const char* const kVLLocalizerFolderTitles[4] = {
    "@@Select the OLD english folder", "@@Select the NEW english folder", "@@Select the old localized folder",
    "@@Select the output folder"};

namespace {

constexpr int16 kApplicationStrings = 128;
constexpr int16 kOpenFileTypes = 11000;
// The framework's alert of kind 0 with the information image: a note, not a stop.
constexpr int32 kNoteAlertKind = 0;
constexpr int32 kNoteSeverity = 0;

// While this is empty, VLMakeDocument makes nothing and leaves its result null.
TVLDocumentFactories gFactories;
// Set while OpenFile makes a document and put back afterwards.
TQRResourceFile* gOpeningChainHead = nullptr;
// A tool that is not set here means the built-in one, VLRunComponentResave or VLRunLocalizer.
TVLBatchTools gBatchTools;
// Made by the application, read by the editors through VLGetPreferences.
std::unique_ptr<TVLPreferencesRecord> gPreferences;

// The files the tools visit, from the global file-type list.
void BatchFilter(TQRFileTypeEntry& filter)
{
    TQRFileTypeList* types = QRGetFileTypes();
    // Without a list the filter stays as the caller made it.
    if (types)
        VLGetBatchFilter(*types, filter);
}

} // namespace

void RegisterProgramParts()
{
    VLRegisterCoreParts();
    VLRegisterEditorParts();
    RegisterPartEditorClasses();
    VLInstallPartEditorWindow();
    VLInstallPartHierarchyWindow();
    VLInstallPartPalette();
}

void TVLApplication::Create(TQRCountedPtr<TGWApplication>& out)
{
    out.Adopt(new TVLApplication);
    ApplyThemeColors();
}

TVLApplication::TVLApplication()
{
    VLRegisterEditorDescriptors();
    // The text document for 'Text' files; the resource document for files of every other type,
    // and for new documents.
    VLSetDocumentFactories({VLNewTextDocument, VLNewResourceDocument});
    gPreferences = std::make_unique<TVLPreferencesRecord>();
    // The editors get a bare pointer; gPreferences keeps the ownership.
    VLSetPreferences(gPreferences.get());
}

TVLApplication::~TVLApplication()
{
    // The pointer is withdrawn before the record is freed, so that the editors are not left with
    // one to freed memory.
    VLSetPreferences(nullptr);
    gPreferences.reset();
    // After a successful Quit this is the second call, so VLDestroyEditorDescriptors must bear
    // being repeated.
    VLDestroyEditorDescriptors();
    VLSetDocumentFactories({});
}

bool TVLApplication::DoCommand(int32 command)
{
    switch (command) {
    case kVLCmdResaveComponents: {
        TQRHeapString folder;
        // A cancelled chooser runs nothing, but the command still counts as handled.
        if (QRBrowseForFolder(QREmptyString, folder))
            (gBatchTools.resave ? gBatchTools.resave : VLRunComponentResave)(folder);
        return true;
    }
    case kVLCmdLocalizeIncrementally: {
        TQRHeapString folders[4];
        // Every chooser is shown, also after a cancel: the user sees the whole question.
        bool all = true;
        for (int32 i = 0; i < 4; ++i)
            all = QRBrowseForFolder(TQRHeapString(kVLLocalizerFolderTitles[i]), folders[i]) && all;
        if (all)
            (gBatchTools.localize ? gBatchTools.localize : VLRunLocalizer)(folders);
        return true;
    }
    default:
        return TGWApplication::DoCommand(command);
    }
}

void TVLApplication::SetupMenus()
{
    // The framework sets its menus first, so that its set-up cannot undo the two commands enabled
    // below.
    TGWApplication::SetupMenus();
    // A modal windoid leaves every command off, as the framework's own set-up does.
    if (GWFrameworkServices().HasModalWindoid())
        return;
    QREnableMenuCommand(kVLCmdResaveComponents, true);
    QREnableMenuCommand(kVLCmdLocalizeIncrementally, true);
}

bool TVLApplication::Quit()
{
    // When the framework refuses to quit, the program goes on and still needs its descriptors.
    if (!TGWApplication::Quit())
        return false;
    // Last: nothing looks a descriptor up once every document has closed.
    VLDestroyEditorDescriptors();
    return true;
}

void TVLApplication::PrepareAboutBox(TGWLeafPart& window)
{
    TGWApplication::PrepareAboutBox(window);
    TQRResource* credits = nullptr;
    // Without the credits text the box is shown as the framework prepared it.
    if (QRGetResource(kVLTypeText, kVLCreditsTextID, &credits, true) != kQRNoError || !credits)
        return;
    TQRHeapString text;
    const uint8* bytes = credits->data;
    int32 size = credits->size;
    // Stored as a C string: the terminating zero is no character of the text.
    while (size > 0 && bytes[size - 1] == 0)
        --size;
    text.AssignBytes(bytes, size);
    // Given back only after the text has been taken, because bytes points into the resource.
    credits->Release();
    text.ExternalToNative();
    SetPartText(&window, kGWPartCredits, text);
}

void TVLApplication::ShowPreferences()
{
    VLShowPreferences();
}

void TVLApplication::WriteProgramPreferences(TQRStream& stream)
{
    // Relies on the record that exists from the constructor to the destructor; there is no test
    // for null.
    gPreferences->Write(stream);
}

bool TVLApplication::ReadProgramPreference(TQRFourCC tag, TQRStream& stream)
{
    return gPreferences->ReadTag(tag, stream);
}

void TVLApplication::GetAppString(int32 selector, TQRString& out)
{
    // Cleared first, so that an unknown selector gives an empty text and not what the caller had
    // there.
    out.SetByteLength(0);
    switch (selector) {
    case 0:
        QRGetIndString(out, kGWSupportStrings, 1);
        return;
    case 1:
    case 3:
        QRGetIndString(out, kApplicationStrings, 1);
        return;
    case 2:
        QRGetIndString(out, kApplicationStrings, 2);
        return;
    case 4:
        QRGetIndString(out, kApplicationStrings, 3);
        return;
    default:
        return;
    }
}

namespace {

// The file of the name in the executable's folder; the path's result.
int32 FileBesideExecutable(const char* name, TQRCountedPtr<TQRFileBase>& out)
{
    TQRHeapString path;
    QRGetApplicationFolder(path);
    // No separator is added, so the folder's path has to end with one.
    path.Append(TQRHeapString(name));
    QRNewFile(out);
    return out->SetFullPath(path, false);
}

} // namespace

bool TVLApplication::GetInterfaceFontFile(TQRCountedPtr<TQRFileBase>& out, int32 index)
{
    constexpr int32 kFrameworkFonts = 2;
    // Indexes below 2 are the framework's to answer, 2 is the program's own monospace font, and
    // from 3 on false says there are no more.
    if (index != kFrameworkFonts)
        return index < kFrameworkFonts && TGWApplication::GetInterfaceFontFile(out, index);
    FileBesideExecutable(kVLMonospaceFontFileName, out);
    return true;
}

void TVLApplication::GetDataFileSpec(TQRCountedPtr<TQRFileBase>& out)
{
    // A null result tells the caller that there is no data file, whether the path was refused or
    // nothing lies there.
    if (FileBesideExecutable(kVLDataFileName, out) != kQRNoError || !out->Exists())
        out = nullptr;
}

void TVLApplication::GetOpenFileTypes(int32, TQRFileTypeList* list)
{
    if (!list)
        throw TQRException(kQRErrInternal);
    QRLoadFileTypes(kOpenFileTypes, *list);
}

void TVLApplication::OpenFile(TQRCountedPtr<TGWDocument>& out, int32, TQRFileBase* file, TQRFourCC type)
{
    TQRResourceFile* outer = gOpeningChainHead;
    // Taken before the document is made, so it shows the chain as it was before the opening could
    // add to it.
    gOpeningChainHead = QRGetResourceChainHead();
    try {
        VLMakeDocument(file, type, out);
    } catch (...) {
        // An opening inside another gets its own head; the outer one comes back here as well as on
        // the normal way out, so a failed opening leaves nothing behind.
        gOpeningChainHead = outer;
        throw;
    }
    gOpeningChainHead = outer;
}

// Null while no document is being opened through OpenFile.
TQRResourceFile* VLGetOpeningChainHead() noexcept
{
    return gOpeningChainHead;
}

void VLSetDocumentFactories(const TVLDocumentFactories& factories) noexcept
{
    gFactories = factories;
}

void VLMakeDocument(TQRFileBase* file, TQRFourCC type, TQRCountedPtr<TGWDocument>& out)
{
    out = nullptr;
    // Without a file the resource factory is used even for the text type, which is how new
    // documents become resource documents.
    TVLDocumentFactory factory = file && type == kVLTypeText ? gFactories.text : gFactories.resource;
    if (factory)
        factory(file, out);
}

void VLSetBatchTools(TVLBatchTools tools)
{
    gBatchTools = std::move(tools);
}

void VLRunComponentResave(const TQRString& folder)
{
    TQRFileTypeEntry filter;
    BatchFilter(filter);
    TVLBatchResult result;
    // The exception carries the error kept in the result; the returned code only tells success
    // from failure.
    if (VLResaveComponents(folder, filter, result, VLIsOpenDocumentFile) != kQRNoError)
        throw TQRException(result.error);
    TQRHeapString written, skipped, lines;
    written.AssignNumber(int32(result.written.size()));
    skipped.AssignNumber(int32(result.skipped.size()));
    for (const TVLSkippedFile& skip : result.skipped) {
        TQRHeapString line;
        VLDescribeSkip(skip, line);
        // The return goes before each line, so that the list starts below the text it follows.
        // With nothing skipped, lines stays empty.
        lines.AppendChar('\r');
        lines.Append(line);
    }
    // A note with OK alone: the summary reports, it asks nothing.
    TQRHeapString ok;
    QRGetIndString(ok, kGWDefaultButtonStrings, 1);
    const TQRString* const labels[] = {&ok};
    GWListAlertButtons(kNoteAlertKind, kNoteSeverity, labels, kVLResaveSummaryStrings, 1, written, skipped, lines);
}

// Needs four folders in the order of kVLLocalizerFolderTitles. Success shows no summary, unlike
// the resave; a failure is thrown.
void VLRunLocalizer(const TQRString* folders)
{
    TQRFileTypeEntry filter;
    BatchFilter(filter);
    TVLBatchResult result;
    if (VLLocalizeIncrementally(folders[0], folders[1], folders[2], folders[3], filter, result, VLIsOpenDocumentFile) !=
        kQRNoError)
        throw TQRException(result.error);
}
