/*
 * Opens, saves, reverts and closes documents kept in files, splitting the work between a document
 * and the saver it owns. The saver holds the current file and a flag telling whether the document
 * really lives there; the document supplies the hooks that read and write content. A save runs
 * from DoFileCommand through the saver's Save and SafeWrite back into the document's WriteFile,
 * and the saver moves to the new file only after that succeeded. Failures travel as exceptions, so
 * the steps after a failing one are skipped. A document may also sit on a temporary file, which is
 * deleted on closing or once it is saved elsewhere.
 */
#include "GWFileDocument.h"

#include "GWAlertService.h"
#include "QRException.h"
#include "QRFileDialog.h"
#include "QRFileStream.h"
#include "QRFileTypeList.h"
#include "QRMenuBase.h"
#include "QRSafeReplace.h"

namespace {

constexpr const char* kSource = "gwf\\GWFileDocument";
constexpr int32 kTempNameLimit = 250;
constexpr int32 kCutExtension = 4;

// Turns a result code into an exception; callers pass their own __LINE__ so that the error names
// the failing call and not this helper.
void Check(int32 code, int32 line)
{
    if (code != kQRNoError)
        QRThrow(code, kSource, line);
}

IGWApplication* Application() noexcept
{
    return GWGetCurrentApplication();
}

// The dialog hands back the untyped pointer given to it in Save, so that argument has to be a
// TGWFileDocument pointer; the cast cannot check it.
int32 OptionsThunk(int32 code, TQRFileTypeList*, TQRFourCC, void* document)
{
    return static_cast<TGWFileDocument*>(document)->DialogTypeHook(code);
}

bool ConfirmThunk(int32 code, const TQRString& name, void* document)
{
    return static_cast<TGWFileDocument*>(document)->ConfirmsSaveName(code, name);
}

} // namespace

// ---- Saver ---------------------------------------------------------------------------------

TGWFileDocumentSaver::TGWFileDocumentSaver(TGWFileDocument& document, TQRFileBase* file) : fDocument(document)
{
    // Without a file given, an empty file object is made, so a new saver can call through fFile at
    // once while fHasFile still says the document has no file.
    if (file)
        fFile = file;
    else
        QRNewFile(fFile);
}

TGWFileDocumentSaver::~TGWFileDocumentSaver()
{
    if (fFile)
        fFile->Close();
}

bool TGWFileDocumentSaver::IsForFile(TQRFileBase& file)
{
    // fHasFile is tested first: a blank file object never counts as a match, and fFile is not
    // touched after SetFile has been given null.
    return fHasFile && fFile->IsSameFile(file);
}

void TGWFileDocumentSaver::Open(TQRFourCC fileType)
{
    try {
        if (fDocument.HandlesFileItself(kQRFileRead, fileType)) {
            fDocument.ReadFileItself(*fFile.Get(), fileType);
            fHasFile = true;
        } else {
            // Set before loading, from whether the file is on disk; a document that reads the file
            // itself gets the flag only once its read has returned.
            fHasFile = fFile->Exists();
            Load(fileType);
        }
    } catch (...) {
        // The file is closed on failure as well as on success, so a failed open doesn't keep it
        // held.
        fFile->Close();
        throw;
    }
    fFile->Close();
}

void TGWFileDocumentSaver::Load(TQRFourCC fileType)
{
    TQRFileStream stream(*fFile.Get(), kQRFileRead, kQRFileStreamBufferSize);
    Check(stream.GetResult(), __LINE__);
    fDocument.ReadContent(stream, fileType);
    Check(stream.Close(), __LINE__);
}

void TGWFileDocumentSaver::CloseFile()
{
    fFile->Close();
}

// Works on a separate file object, chosen, and leaves fFile alone until the write is committed; an
// exception before that keeps the document attached to its old file.
void TGWFileDocumentSaver::Save(int32 command, bool askName, bool copy)
{
    TQRFourCC type = kQRAnyType;
    TQRCountedPtr<TQRFileBase> chosen;
    QRNewFile(chosen);
    TQRFileTypeList types;
    fDocument.GetSaveTypes(command, types, type);

    IGWApplication* application = Application();
    TQRHeapString proposed;
    if (application)
        application->GetLastOpenFolder(proposed);
    // The name is appended directly to the folder text, and no separator is put between them here.
    proposed.Append(fDocument.GetNameText());
    chosen->SetFullPath(proposed, false);

    if (askName) {
        if (!QRSaveFileDialog(TQRHeapString(), TQRHeapString(), chosen.Get(), &types, type, OptionsThunk, &fDocument,
                              ConfirmThunk, &fDocument))
            QRThrow(kQRNoError, kSource, __LINE__);
    } else {
        if (!fFile)
            QRThrow(kQRErrInternal, kSource, __LINE__);
        // Saving without a question takes over the current file, replacing the proposed path, and
        // prefers the type that file reports to the document's own.
        Check(chosen->SetFrom(*fFile.Get()), __LINE__);
        TQRFourCC fileType = 0;
        if (chosen->GetFileType(fileType) == kQRNoError)
            type = fileType;
    }
    fDocument.SetFileType(command, type);

    if (chosen->Exists()) {
        TQRFileInfo info;
        Check(chosen->ReadInfo(info), __LINE__);
        // A read-only target needs the user's consent; unless they cancel, the flag is cleared on
        // disk before the write begins.
        if (info.readOnly) {
            TQRString255 name;
            chosen->GetName(name);
            if (GWErrorAlert(kGWAlertStrings, kGWAlertLockedFile, name, TQRHeapString(), TQRHeapString())
                == kGWLockedFileCancel)
                QRThrow(kQRErrUserCancelled, kSource, __LINE__);
            info.readOnly = 0;
            Check(chosen->SetInfo(info), __LINE__);
        }
    }
    Check(chosen->SetAccessMode(kQRFileWrite), __LINE__);
    fDocument.PrepareWrite(command, *chosen.Get(), type, copy);
    // PrepareWrite still sees the caller's own copy flag; a copy forced by the document only
    // counts from here on.
    copy = copy || fDocument.ForcesCopy(command, type);
    SafeWrite(*chosen.Get(), type, command);

    // A copy skips this block, so the document keeps its file, name and change count, and the last
    // open folder stays as it was.
    if (!copy) {
        fFile->Close();
        fFile = chosen;
        fHasFile = true;
        TQRString255 name;
        chosen->GetName(name);
        fDocument.FileSaved(name);
        if (application) {
            TQRHeapString folderPath;
            chosen->GetFolderPath(folderPath);
            TQRCountedPtr<TQRFileBase> folder;
            QRNewFile(folder);
            if (folder->SetFullPath(folderPath, true) == kQRNoError)
                application->SetLastOpenFolder(*folder.Get());
        }
    }
    // Reached for copies too; the document may refuse the entry or give it another type.
    TQRFourCC recentType = type;
    if (application && fDocument.GetRecentFileType(command, recentType))
        application->AddRecentFile(*chosen.Get(), recentType);
}

// Content goes to the replacement's file, not to target, and AfterWrite also works on it before
// Commit. If either throws, Commit is not reached.
void TGWFileDocumentSaver::SafeWrite(TQRFileBase& target, TQRFourCC type, int32 command)
{
    // The replacement deletes its temporary file on every way out short of Commit.
    TQRSafeReplace replace;
    Check(replace.Begin(target.GetPathText()), __LINE__);
    fDocument.WriteFile(replace.GetFile(), type, command);
    fDocument.AfterWrite(replace.GetFile(), type, command);
    Check(replace.Commit(), __LINE__);
}

// Passing the file already held changes nothing, not even fHasFile. Any other file clears the
// flag, so the next save asks for a name until an open or save sets it again.
void TGWFileDocumentSaver::SetFile(TQRFileBase* file)
{
    if (file == fFile.Get())
        return;
    if (fFile)
        fFile->Close();
    fFile = file;
    fHasFile = false;
}

void TGWFileDocumentSaver::GetFileName(TQRString& out) const
{
    fFile->GetName(out);
}

void TGWFileDocumentSaver::SetFilePath(const TQRString& path)
{
    Check(fFile->SetFullPath(path, false), __LINE__);
}

void TGWFileDocumentSaver::MakeTempName(const TQRFileBase* file, TQRString& out)
{
    if (!file)
        QRThrow(-1, kSource, __LINE__);
    TQRHeapString name;
    file->GetName(name);
    // The search runs backwards, so only the last dot counts: "plan.v2.doc" gives "plan.v2.tmp".
    int32 dot = name.ReverseFind('.', name.GetCharCount() - 1);
    if (dot >= 0)
        name.Delete(dot, kCutExtension);
    // Cuts from the front and keeps the end: a name of 260 characters loses its first 10, leaving
    // 250 before ".tmp" is added.
    if (name.GetCharCount() > kTempNameLimit)
        name.Delete(0, name.GetCharCount() - kTempNameLimit);
    TQRHeapString path;
    file->GetFolderPath(path);
    path.Append(name);
    path.Append(TQRString15(".tmp"));
    out.Assign(path);
}

// ---- Document ------------------------------------------------------------------------------

TGWFileDocument::TGWFileDocument(TQRFileBase* file)
{
    if (IGWApplication* application = Application())
        fFileType = application->GetDefaultDocumentType();
    fSaver = MakeSaver(file);
}

TGWFileDocument::~TGWFileDocument()
{
    DropFiles();
}

// Shared by Close and the destructor. After Close the temporary flag is down and both pointers are
// empty, so the second run finds nothing to do.
void TGWFileDocument::DropFiles()
{
    if (IsTemporary())
        DeleteTemporaryFile();
    fSaver.reset();
    fTemporaryFile = nullptr;
}

// Throws on a closed document; code that may run after Close, such as IsForFile and SetupMenus,
// tests fSaver itself instead.
TGWFileDocumentSaver& TGWFileDocument::Saver()
{
    // A closed document has none.
    if (!fSaver)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    return *fSaver;
}

std::unique_ptr<TGWFileDocumentSaver> TGWFileDocument::MakeSaver(TQRFileBase* file)
{
    return std::make_unique<TGWFileDocumentSaver>(*this, file);
}

bool TGWFileDocument::ForcesCopy(int32, TQRFourCC)
{
    return false;
}

bool TGWFileDocument::OpensAsCopy(int32)
{
    return false;
}

void TGWFileDocument::PrepareWrite(int32, TQRFileBase&, TQRFourCC, bool) {}

// A document that handles the type itself gets the bare file and no stream is opened on it.
void TGWFileDocument::WriteFile(TQRFileBase& file, TQRFourCC type, int32 command)
{
    if (HandlesFileItself(kQRFileWrite, type)) {
        WriteFileItself(file, type);
        return;
    }
    TQRFileStream stream(file, kQRFileWrite, kQRFileStreamBufferSize);
    Check(stream.GetResult(), __LINE__);
    WriteContent(stream, type, command);
    // Closing is checked too, so an error that shows up only then still stops SafeWrite before
    // Commit.
    Check(stream.Close(), __LINE__);
}

void TGWFileDocument::AfterWrite(TQRFileBase&, TQRFourCC, int32) {}

bool TGWFileDocument::ConfirmsSaveName(int32, const TQRString&)
{
    return false;
}

void TGWFileDocument::FileSaved(const TQRString& name)
{
    // A successful save to the document's own file is what marks it unchanged; the name is set
    // only when it differs.
    SetChangeCount(0);
    if (!name.Equals(GetNameText()))
        SetName(name);
}

void TGWFileDocument::FillSaveTypes(int32, TQRFileTypeList&) {}

void TGWFileDocument::GetSaveTypes(int32 command, TQRFileTypeList& list, TQRFourCC& type)
{
    FillSaveTypes(command, list);
    type = fFileType;
}

int32 TGWFileDocument::DialogTypeHook(int32 code)
{
    // Only the accept code is answered with acceptance; every other code reports the options box
    // as disabled.
    return code == kQROptionsAccept ? kQROptionsAccepted : kQROptionsBoxDisabled;
}

int32 TGWFileDocument::CheckFile(int16, int32, int32)
{
    return kQRNoError;
}

void TGWFileDocument::CloseFile()
{
    Saver().CloseFile();
}

bool TGWFileDocument::HandlesFileItself(int32, TQRFourCC)
{
    return false;
}

void TGWFileDocument::WriteContent(TQRStream&, TQRFourCC, int32) {}

void TGWFileDocument::WriteFileItself(TQRFileBase&, TQRFourCC) {}

// The default takes one string from the stream and drops it, so nothing reaches the document
// unless this is overridden.
void TGWFileDocument::ReadContent(TQRStream& stream, TQRFourCC)
{
    TQRHeapString dropped;
    stream.Read(dropped);
}

void TGWFileDocument::ReadFileItself(TQRFileBase&, TQRFourCC) {}

void TGWFileDocument::SetFileType(int32, TQRFourCC type)
{
    fFileType = type;
}

void TGWFileDocument::DeleteFile()
{
    if (Saver().HasFile())
        Check(Saver().GetFile()->Delete(), __LINE__);
}

void TGWFileDocument::DeleteTemporaryFile()
{
    if (!fTemporaryFile)
        return;
    // The result of Delete is not checked, as this also runs from the destructor, where an
    // exception would end the program.
    fTemporaryFile->Delete();
    SetTemporary(false);
}

bool TGWFileDocument::IsForFile(TQRFileBase& file)
{
    return fSaver && fSaver->IsForFile(file);
}

void TGWFileDocument::OpenFile(int32 kind, bool asCopy)
{
    if (OpensAsCopy(kind) || asCopy) {
        // The content is read from the original first, then the saver is given a blank file, so a
        // later save cannot land on the original unasked. The change count of 1 marks the new
        // untitled document as unsaved.
        Saver().Open(fFileType);
        TQRCountedPtr<TQRFileBase> blank;
        QRNewFile(blank);
        Saver().SetFile(blank.Get());
        SetChangeCount(1);
        TQRString255 name;
        MakeUntitledName(name);
        SetName(name);
        return;
    }
    TQRCountedPtr<TQRFileBase> file;
    Saver().CopyFile(file);
    if (!file)
        return;
    TQRString255 name;
    file->GetName(name);
    SetName(name);
    Saver().Open(fFileType);
    // Reached only when reading succeeded; a failed open leaves the change count alone.
    SetChangeCount(0);
}

void TGWFileDocument::DoFileCommand(int32 command)
{
    // Plain save and close commands go without a question only if the document has a file that
    // isn't temporary. With a temporary file even kGWCmdSave asks, and kGWCmdSaveCopy always does.
    bool askName = !Saver().HasFile() || IsTemporary() || (command != kGWCmdSave && command != kGWCmdClose);
    bool copy = command == kGWCmdSaveCopy;
    if (!askName && !copy)
        CheckFile(kGWFrameworkStrings, kGWStringCheckSave, 0);
    Saver().Save(command, askName, copy);
    // A copy leaves the document on its temporary file, which then still holds its data; so
    // does a save onto the temporary file's own path.
    if (!IsTemporary() || copy)
        return;
    // Saving onto the temporary file's own path makes it the real document, so only the temporary
    // status is dropped; otherwise the file is no longer needed and is deleted.
    if (Saver().GetFile()->IsSameFile(*fTemporaryFile.Get()))
        SetTemporary(false);
    else
        DeleteTemporaryFile();
}

void TGWFileDocument::Close()
{
    DropFiles();
    TGWDocument::Close();
}

void TGWFileDocument::Revert()
{
    CheckFile(kGWFrameworkStrings, kGWStringCheckRevert, 1);
    BeforeRevert();
    try {
        if (Saver().HasFile()) {
            TQRFourCC type = fFileType;
            Saver().GetFile()->GetFileType(type);
            SetDocumentKind(kGWKindReverted);
            Saver().Open(type);
        }
    } catch (const TQRException& exception) {
        // A missing file is reported under a code specific to documents, with the original error
        // data kept; other errors pass on unchanged.
        if (exception.GetCode() == kQRErrNotFound)
            QRThrow(kQRErrDocFileNotFound, kSource, __LINE__, exception.GetData());
        throw;
    }
    SetChangeCount(0);
}

void TGWFileDocument::SetupMenus()
{
    TGWDocument::SetupMenus();
    if (GetChangeCount() != 0)
        QREnableMenuCommand(kGWCmdRevert, fSaver && fSaver->HasFile());
}

// Turning the state on needs a real file. A separate file object is made from its path, so the
// temporary file can still be found after the saver has moved to another one.
void TGWFileDocument::SetTemporary(bool temporary)
{
    if (!temporary) {
        fTemporaryFile = nullptr;
        SetTemporaryFlag(false);
        return;
    }
    if (!Saver().HasFile())
        QRThrow(kQRErrInternal, kSource, __LINE__);
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    Check(file->SetFullPath(Saver().GetFile()->GetPathText(), false), __LINE__);
    fTemporaryFile = file;
    SetTemporaryFlag(true);
    // A temporary file shouldn't be offered for reopening, so it is taken off the recent files.
    if (IGWApplication* application = Application())
        application->RemoveRecentFile(*file.Get());
}
